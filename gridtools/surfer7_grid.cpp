// The Surfer 7 binary grid reader and writer (see surfer7_grid.h).
#include "gridtools/surfer7_grid.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <new>
#include <vector>

#include "core/geometry.h"
#include "platform/thread_policy.h"
#include "platform/safe_file_write.h"

// Where the reader takes the file's bytes from: the bytes in memory, or
// the file itself read at offsets, so that a large file is never held
// whole beside its nodes.
class s7_source {
public:
    virtual ~s7_source() = default;
    virtual std::size_t size() const = 0;
    // Copies the count bytes at offset into out; false when they cannot
    // be read. Several threads may read at once.
    virtual bool read(std::size_t offset, void* out, std::size_t count) const = 0;
    // The count bytes at offset where they lie in memory already, else null.
    virtual const char* view(std::size_t, std::size_t) const { return nullptr; }
};

namespace {

class s7_memory_source final : public s7_source {
public:
    explicit s7_memory_source(std::string_view bytes) : bytes_(bytes) {}
    std::size_t size() const override { return bytes_.size(); }
    bool read(std::size_t offset, void* out, std::size_t count) const override
    {
        const char* at = view(offset, count);
        if (at) std::memcpy(out, at, count);
        return at != nullptr;
    }
    const char* view(std::size_t offset, std::size_t count) const override
    {
        return offset <= bytes_.size() && count <= bytes_.size() - offset ? bytes_.data() + offset : nullptr;
    }

private:
    std::string_view bytes_;
};

class s7_file_source final : public s7_source {
public:
    explicit s7_file_source(const file_at_offsets& file) : file_(file) {}
    std::size_t size() const override { return file_.size(); }
    bool read(std::size_t offset, void* out, std::size_t count) const override
    {
        return file_.read(offset, out, count);
    }

private:
    const file_at_offsets& file_;
};

constexpr uint32_t tag_word(const char (&t)[5])
{
    return uint32_t(uint8_t(t[0])) | uint32_t(uint8_t(t[1])) << 8 | uint32_t(uint8_t(t[2])) << 16 |
           uint32_t(uint8_t(t[3])) << 24;
}

constexpr uint32_t tag_dsrb = tag_word("DSRB");
constexpr uint32_t tag_grid = tag_word("GRID");
constexpr uint32_t tag_data = tag_word("DATA");
constexpr uint32_t tag_flti = tag_word("FLTI");
constexpr int32_t grid_section_length = 72;

// A little-endian cursor over the file's bytes. A read that fails leaves
// the position and the value as they were.
struct s7_cursor {
    const s7_source& bytes;
    bool& failed;  // set when a read within the file's size fails
    std::size_t pos = 0;

    std::size_t left() const { return bytes.size() - pos; }
    template <class T>
    bool get(T& v)
    {
        if (left() < sizeof(T)) return false;
        if (!bytes.read(pos, &v, sizeof(T))) {
            failed = true;
            return false;
        }
        pos += sizeof(T);
        return true;
    }
};

// Grids of fewer nodes are read on one thread.
constexpr int64_t threaded_nodes = int64_t(1) << 16;

// The failure with the place it was found.
// The failure with the place it was found; file_name for the texts that
// do not begin with it.
io_error s7_failure(const std::string& text, std::size_t offset, const std::string& file_name = {})
{
    return {io_error_code::bad_format,
            text + " (" + (file_name.empty() ? "" : file_name + ", ") + "at byte offset " + std::to_string(offset) + ")"};
}

template <class T>
void put_le(std::string& out, T v)
{
    char b[sizeof(T)];
    std::memcpy(b, &v, sizeof(T));
    out.append(b, sizeof(T));
}

} // namespace

io_result<bool> TSurfer7_grid::read_file(const std::string& file_name)
{
    std::error_code ec;
    if (!std::filesystem::is_regular_file(file_name, ec)) return false;
    file_at_offsets file;
    const io_error unreadable{io_error_code::cannot_read, "Unable to read the file " + file_name + "."};
    if (!file.open(file_name)) return unreadable;
    bool failed = false;
    io_result<bool> read = read_sections(s7_file_source(file), file_name, failed);
    if (failed) {
        nodes.clear();
        return unreadable;
    }
    return read;
}

io_result<bool> TSurfer7_grid::read_bytes(std::string_view bytes, const std::string& file_name)
{
    bool failed = false;
    return read_sections(s7_memory_source(bytes), file_name, failed);
}

io_result<bool> TSurfer7_grid::read_sections(const s7_source& bytes, const std::string& file_name, bool& failed)
{
    const std::string named_corrupt = file_name + " - The data in this Surfer 7/8 file has been corrupted.";
    s7_cursor in{bytes, failed};
    uint32_t tag = 0;
    if (!in.get(tag) || tag != tag_dsrb)
        return s7_failure(file_name + " - This is not a Surfer 7/8 grid file.", 0);
    int32_t header_length = 0;
    if (!in.get(header_length) || !in.get(version)) return s7_failure(named_corrupt, in.pos);
    if (version != 1) return s7_failure(file_name + " - Only reads Version 1 of Surfer 7/8 grid file.", 8);

    bool have_grid = false;
    bool have_data = false;
    while (!(have_grid && have_data) && in.left() > 0) {
        const std::size_t at = in.pos;
        if (!in.get(tag)) return s7_failure(named_corrupt, at);
        if (tag == tag_grid) {
            int32_t length = 0;
            if (!in.get(length) || length != grid_section_length || std::size_t(length) > in.left())
                return s7_failure("ERROR: Invalid Grid Section.", at, file_name);
            in.get(nrows);
            in.get(ncols);
            in.get(xmin);
            in.get(ymin);
            in.get(xspacing);
            in.get(yspacing);
            in.get(zmin);
            in.get(zmax);
            in.get(rotation);
            in.get(blank_value);
            // Counts below 1 describe no lattice.
            if (nrows < 1 || ncols < 1) return s7_failure("ERROR: Invalid Grid Section.", at, file_name);
            xmax = xmin + (ncols - 1) * xspacing;
            ymax = ymin + (nrows - 1) * yspacing;
            have_grid = true;
        } else if (tag == tag_data) {
            if (!have_grid)
                return s7_failure(file_name + " - The Grid Section must precede the Data Section.", at);
            int32_t length = 0;
            // At most 2^62 nodes, so the count itself cannot overflow; a
            // section's length is a 32-bit count of bytes, so more nodes than
            // it can hold describe no section this file can have.
            const int64_t node_count = int64_t(ncols) * nrows;
            const int64_t expected = node_count <= INT32_MAX / 8 ? node_count * 8 : -1;
            // The section must hold exactly the nodes the GRID section
            // counts: a shorter one would read past its end.
            if (!in.get(length) || expected < 0 || int64_t(length) != expected || std::size_t(expected) > in.left())
                return s7_failure("ERROR: Invalid Data Section.", at, file_name);
            if (!allocate_columns()) {
                nodes.clear();
                return io_error{io_error_code::out_of_memory,
                                "Not enough memory for the " + std::to_string(ncols) + " x " +
                                    std::to_string(nrows) + " nodes of " + file_name + "."};
            }
            if (!read_nodes(bytes, in.pos)) {
                failed = true;
                return false;
            }
            in.pos += std::size_t(expected);
            have_data = true;
        } else if (tag == tag_flti) {
            int32_t length = 0;
            if (!in.get(length) || length < 0 || std::size_t(length) > in.left()) return s7_failure(named_corrupt, at);
            in.pos += std::size_t(length);
        } else {
            return s7_failure(named_corrupt, at);
        }
    }
    return have_grid && have_data;
}

bool TSurfer7_grid::allocate_columns()
{
    const std::size_t columns = std::size_t(ncols);
    const std::size_t rows = std::size_t(nrows);
    try {
        nodes.clear();
        nodes.resize(columns);
    } catch (const std::bad_alloc&) {
        nodes.clear();
        return false;
    }
    // Each thread allocates and clears its own columns, so that the
    // operating system's first touch of the pages is shared out too.
    bool short_of_memory = false;
    const bool threaded = int64_t(columns) * int64_t(rows) >= threaded_nodes;
#pragma omp parallel for schedule(static) num_threads(usable_cores()) if (threaded)
    for (std::size_t i = 0; i < columns; ++i) {
        try {
            nodes[i].resize(rows);
        } catch (const std::bad_alloc&) {
#pragma omp atomic write
            short_of_memory = true;
        }
    }
    if (short_of_memory) {
        nodes.clear();
        return false;
    }
    return true;
}

bool TSurfer7_grid::read_nodes(const s7_source& bytes, std::size_t offset)
{
    // The file holds rows, the nodes columns: bands of 64 rows are read
    // (or seen in memory) one at a time on each thread and written column
    // by column: a column's 64 nodes are one run, and the 64 cache lines
    // of the band that it reads serve the next 7 columns too.
    constexpr int32_t band = 64;
    const std::size_t row_bytes = std::size_t(ncols) * 8;
    const int32_t bands = (nrows + band - 1) / band;
    bool unreadable = false;
    const bool threaded = int64_t(ncols) * nrows >= threaded_nodes;
#pragma omp parallel num_threads(usable_cores()) if (threaded)
    {
        std::vector<char> buffer;
#pragma omp for schedule(dynamic)
        for (int32_t k = 0; k < bands; ++k) {
            const int32_t j0 = k * band;
            const int32_t rows = std::min(band, nrows - j0);
            const std::size_t at = offset + std::size_t(j0) * row_bytes;
            const std::size_t length = std::size_t(rows) * row_bytes;
            const char* from = bytes.view(at, length);
            if (!from) {
                buffer.resize(length);
                if (!bytes.read(at, buffer.data(), length)) {
#pragma omp atomic write
                    unreadable = true;
                    continue;
                }
                from = buffer.data();
            }
            for (int32_t i = 0; i < ncols; ++i) {
                double* column = nodes[std::size_t(i)].data() + j0;
                const char* node = from + std::size_t(i) * 8;
                for (int32_t b = 0; b < rows; ++b) std::memcpy(column + b, node + std::size_t(b) * row_bytes, 8);
            }
        }
    }
    return !unreadable;
}

void TSurfer7_grid::blank_to_null(double null_value)
{
    const int64_t count = nodes.empty() ? 0 : int64_t(nodes.size()) * int64_t(nodes.front().size());
    const double blank = blank_value;
#pragma omp parallel for schedule(static) num_threads(usable_cores()) if (count >= threaded_nodes)
    for (std::size_t i = 0; i < nodes.size(); ++i)
        for (double& v : nodes[i])
            if (v == blank) v = null_value;
}

void TSurfer7_grid::write_pieces(const TGridData& values, const std::function<void(std::string_view)>& put) const
{
    if (values.empty() || ncols < 1 || nrows < 1) return;
    std::string out;
    out.reserve(std::max<std::size_t>(100, std::size_t(ncols) * 8));
    put_le(out, tag_dsrb);
    put_le(out, int32_t(4));
    put_le(out, int32_t(1));
    put_le(out, tag_grid);
    put_le(out, grid_section_length);
    put_le(out, nrows);
    put_le(out, ncols);
    put_le(out, xmin);
    put_le(out, ymin);
    put_le(out, xspacing);
    put_le(out, yspacing);
    put_le(out, zmin);
    put_le(out, zmax);
    put_le(out, 0.0);
    put_le(out, SURFER_BLANK);
    put_le(out, tag_data);
    put_le(out, int32_t(int64_t(ncols) * nrows * 8));
    put(out);
    // 64 rows at a time: the nodes are held by column, so each column is
    // read as one run of 512 bytes for the 64 rows instead of one node a
    // row, which keeps the memory reads in sequence.
    constexpr int32_t band = 64;
    for (int32_t j0 = 0; j0 < nrows; j0 += band) {
        const int32_t rows = std::min(band, nrows - j0);
        out.resize(std::size_t(rows) * std::size_t(ncols) * 8);
        char* bytes = out.data();
        for (int32_t i = 0; i < ncols; ++i) {
            const std::vector<double>* column = i < int32_t(values.size()) ? &values[std::size_t(i)] : nullptr;
            for (int32_t b = 0; b < rows; ++b) {
                const int32_t j = j0 + b;
                const double v = column && j < int32_t(column->size()) ? (*column)[std::size_t(j)] : NULL_NODE;
                const double w = is_null_value(v) ? SURFER_BLANK : v;
                std::memcpy(bytes + (std::size_t(b) * std::size_t(ncols) + std::size_t(i)) * 8, &w, 8);
            }
        }
        put(out);
    }
}

std::string TSurfer7_grid::file_bytes() const
{
    std::string out;
    if (nodes.empty() || ncols < 1 || nrows < 1) return out;
    out.reserve(100 + std::size_t(ncols) * std::size_t(nrows) * 8);
    write_pieces(nodes, [&out](std::string_view piece) { out.append(piece); });
    return out;
}

io_result<bool> TSurfer7_grid::write_file(const std::string& file_name) const
{
    if (nodes.empty()) return false;
    if (int64_t(ncols) * nrows * 8 > INT32_MAX)
        return io_error{io_error_code::too_large, "The grid is too large for a Surfer 7 file: " + file_name + "."};
    std::string bytes;
    try {
        bytes = file_bytes();
    } catch (const std::bad_alloc&) {
        return io_error{io_error_code::out_of_memory, "Not enough memory to write " + file_name + "."};
    }
    if (bytes.empty()) return false;
    const std::string failure = write_file_safely(file_name, bytes);
    if (!failure.empty())
        return io_error{io_error_code::cannot_write, "Unable to write " + file_name + ": " + failure};
    return true;
}
