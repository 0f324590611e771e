// The grid file (".grd"): text, CR LF line ends, one value per line.
//   1 xmin          2 ymin          3 ncols - 1      4 nrows - 1
//   5 xspacing      6 yspacing
//   then the nodes column by column: node (i, j) on line 7 + i * nrows + j
//   then, when the grid has faults, "<FAULTS>", four lines x1 y1 x2 y2 per
//   segment, and "</FAULTS>".
// Reals are in the 23-character long real form, integers plain digits;
// both are read with "." whatever the locale.
#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <limits>
#include <memory>
#include <new>
#include <sstream>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

#include "core/error_object.h"
#include "core/geometry.h"
#include "core/message_box.h"
#include "core/number_text.h"
#include "core/settings_store.h"
#include "core/status.h"
#include "core/text_file_reader.h"
#include "core/grid_object.h"
#include "core/loaded_grid_scope.h"
#include "platform/safe_file_write.h"
#include "platform/system_info.h"
#include "platform/thread_policy.h"
#include "platform/text_encoding.h"

namespace {

constexpr std::string_view faults_begin = "<FAULTS>";
constexpr std::string_view faults_end = "</FAULTS>";

bool is_blank(char c) { return c == ' ' || c == '\t'; }

std::string_view trim_blanks(std::string_view text)
{
    while (!text.empty() && is_blank(text.front())) text.remove_prefix(1);
    while (!text.empty() && is_blank(text.back())) text.remove_suffix(1);
    return text;
}

// A real in "." notation, blanks around it allowed.
bool parse_grid_real(std::string_view text, double& value)
{
    text = trim_blanks(text);
    if (!text.empty() && text.front() == '+') text.remove_prefix(1);
    if (text.empty()) return false;
    const auto r = std::from_chars(text.data(), text.data() + text.size(), value, std::chars_format::general);
    return r.ec == std::errc() && r.ptr == text.data() + text.size();
}

bool parse_grid_integer(std::string_view text, int64_t& value)
{
    text = trim_blanks(text);
    if (!text.empty() && text.front() == '+') text.remove_prefix(1);
    if (text.empty()) return false;
    const auto r = std::from_chars(text.data(), text.data() + text.size(), value);
    return r.ec == std::errc() && r.ptr == text.data() + text.size();
}

// The lines of the file without their line ends (LF, CR LF or CR).
std::vector<std::string_view> file_lines(std::string_view bytes)
{
    std::vector<std::string_view> lines;
    std::size_t start = 0;
    while (start < bytes.size()) {
        const std::size_t end = find_line_end(bytes, start);
        lines.push_back(bytes.substr(start, end - start));
        start = end + line_end_length(bytes, end);
    }
    return lines;
}

std::string shown_line(std::string_view line)
{
    constexpr std::size_t limit = 60;
    std::string text(line.substr(0, limit));
    for (char& c : text)
        if (static_cast<unsigned char>(c) < 32) c = ' ';
    if (line.size() > limit) text += "...";
    return text;
}

io_error bad_line(const std::string& file_name, std::size_t index, std::string_view line, const char* what)
{
    return {io_error_code::bad_format, "Line " + int_to_text_grouped(int64_t(index) + 1) + " of grid file \"" +
                                           file_name + "\" is not " + what + ": \"" + shown_line(line) + "\"."};
}

} // namespace

namespace {

// The node lines of a grid, column by column, formatted by up to eight
// threads, each a slice of whole columns of about 2 MB into a buffer of
// its own, and written in the file's order; the next batch of slices is
// formatted while the calling thread writes the last, and each batch
// written is sent on to disk while the next is written. The z range is
// widened by the defined nodes as get_node widens it: each slice takes
// its own lowest and highest (the first of equal ones), and these widen
// the grid's in the file's order, the same range and the same bits as
// node by node.
void write_node_lines_of(grid_object& grid, std::FILE* out, bool& written)
{
    const std::size_t cols = std::size_t(std::max(grid.ncols, 0)), rows = std::size_t(std::max(grid.nrows, 0));
    if (cols == 0 || rows == 0) return;
    constexpr std::size_t line = long_real_width + 2, slice_bytes = std::size_t(2) << 20;
    const std::size_t per_slice = std::max<std::size_t>(1, slice_bytes / (rows * line));
    const std::size_t slices_needed = (cols + per_slice - 1) / per_slice;
    const std::size_t workers = std::min(std::size_t(std::clamp(usable_cores(), 1, 8)), slices_needed);
    const std::size_t step = per_slice * workers;
    struct range {
        double low = 1e300, high = -1e300;
        bool any = false;
    };
    std::vector<range> ranges(slices_needed);
    // Runs job on a thread of its own, or here when none can be started.
    const auto start = [](std::vector<std::thread>& threads, const auto& job) {
        try {
            threads.emplace_back(job);
        } catch (const std::system_error&) {
            job();
        }
    };
    // The slices' texts, of one batch or, where there are more, of two,
    // in one block of memory that is not cleared first (every byte of a
    // slice is written before it is sent), asked for in huge pages.
    struct slice_text {
        char* bytes = nullptr;
        std::size_t size = 0;
    };
    const std::size_t capacity = per_slice * rows * line, batches_held = cols > step ? 2 : 1;
    const std::unique_ptr<char[]> block(new char[batches_held * workers * capacity]);
    ask_huge_pages(block.get(), batches_held * workers * capacity);
    const auto format_batch = [&](std::size_t first, std::vector<slice_text>& slices) {
        const auto format_slice = [&](std::size_t w) {
            const std::size_t c0 = std::min(cols, first + w * per_slice), c1 = std::min(cols, c0 + per_slice);
            slice_text& text = slices[w];
            text.size = (c1 - c0) * rows * line;
            char* at = text.bytes;
            range r;
            for (std::size_t i = c0; i < c1; ++i) {
                // The nodes a column holds, then 0 for any it lacks.
                const double* column = i < grid.nodes.size() ? grid.nodes[i].data() : nullptr;
                const std::size_t held = column ? std::min(rows, grid.nodes[i].size()) : 0;
                for (std::size_t j = 0; j < held; ++j) {
                    const double v = column[j];
                    if (widens_z_range(v)) {
                        if (!r.any) {
                            r = {v, v, true};
                        } else {
                            if (v < r.low) r.low = v;
                            if (v > r.high) r.high = v;
                        }
                    }
                    at = write_long_real(at, v);
                    *at++ = '\r';
                    *at++ = '\n';
                }
                for (std::size_t j = held; j < rows; ++j) {
                    at = write_long_real(at, 0.0);
                    *at++ = '\r';
                    *at++ = '\n';
                }
            }
            if (c0 < c1) ranges[c0 / per_slice] = r;
        };
        std::vector<std::thread> helpers;
        for (std::size_t w = 1; w < workers; ++w) start(helpers, [&format_slice, w] { format_slice(w); });
        format_slice(0);
        for (std::thread& t : helpers) t.join();
    };
    std::vector<slice_text> ready(workers), ahead(workers);
    for (std::size_t w = 0; w < workers; ++w) {
        ready[w].bytes = block.get() + w * capacity;
        ahead[w].bytes = block.get() + ((batches_held - 1) * workers + w) * capacity;
    }
    format_batch(0, ready);
    long long sent = 0;
    for (std::size_t first = 0; first < cols; first += step) {
        std::vector<std::thread> next;
        if (first + step < cols) start(next, [&] { format_batch(first + step, ahead); });
        for (const slice_text& text : ready)
            if (written && text.size > 0 && std::fwrite(text.bytes, 1, text.size, out) != text.size)
                written = false;
        if (written && std::fflush(out) == 0) {
            const long long end = ftello(out);
            if (end > sent) start_writing_back(fileno(out), sent, end - sent);
            sent = end;
        }
        for (std::thread& t : next) t.join();
        std::swap(ready, ahead);
    }
    for (const range& r : ranges)
        if (r.any) {
            update_min_max(grid.zmin, grid.zmax, r.low);
            update_min_max(grid.zmin, grid.zmax, r.high);
        }
}

} // namespace

io_error grid_object::save_to_file(const std::string& file_name)
{
    loaded_grid_scope::forget(file_name);
    status_message("Saving grid within " + file_name + " file ...");
    const auto failed = [&file_name](const std::string& why) {
        return io_error{io_error_code::cannot_write, why + " - Unable to save grid file \"" + file_name + "\""};
    };
    // The lines go through buffers of a few megabytes into the temporary
    // that replaces the file, so a grid of any size needs no text of its
    // own in memory; the old file stays whole until the rename.
    file_replacement replacement(file_name);
    if (!replacement.ready()) return failed(replacement.failure());
    std::FILE* out = std::fopen(replacement.temporary().c_str(), "wb");
    if (!out) return failed(std::strerror(errno));
    constexpr std::size_t block = std::size_t(1) << 20, longest_line = 64;
    std::vector<char> buffer(block + longest_line);
    char* at = buffer.data();
    bool written = true;
    const auto flush = [&] {
        const std::size_t n = static_cast<std::size_t>(at - buffer.data());
        if (written && n > 0 && std::fwrite(buffer.data(), 1, n, out) != n) written = false;
        at = buffer.data();
    };
    const auto end_line = [&] {
        *at++ = '\r';
        *at++ = '\n';
        if (static_cast<std::size_t>(at - buffer.data()) >= block) flush();
    };
    const auto real = [&](double value) {
        at = write_long_real(at, value);
        end_line();
    };
    const auto text = [&](std::string_view s) {
        at = std::copy(s.begin(), s.end(), at);
        end_line();
    };
    real(xmin);
    real(ymin);
    text(std::to_string(int64_t(ncols) - 1));
    text(std::to_string(int64_t(nrows) - 1));
    real(xspacing);
    real(yspacing);
    flush();
    write_node_lines_of(*this, out, written);
    if (has_faults) {
        text(faults_begin);
        for (const fault_segment& f : faults) {
            real(f.x1);
            real(f.y1);
            real(f.x2);
            real(f.y2);
        }
        text(faults_end);
    }
    flush();
    const int write_error = errno;
    if (std::fclose(out) != 0 && written) return failed(std::strerror(errno));
    if (!written) return failed(std::strerror(write_error));
    const std::string failure = replacement.commit();
    if (!failure.empty()) return failed(failure);
    return {};
}

namespace {
loaded_grid_scope* innermost_scope = nullptr;
} // namespace

loaded_grid_scope::loaded_grid_scope(std::string file_name) : file_name_(std::move(file_name)), outer_(innermost_scope)
{
    innermost_scope = this;
}

loaded_grid_scope::~loaded_grid_scope() { innermost_scope = outer_; }

const grid_object* loaded_grid_scope::held(const std::string& file_name)
{
    for (const loaded_grid_scope* s = innermost_scope; s; s = s->outer_)
        if (s->grid_ && s->file_name_ == file_name) return s->grid_.get();
    return nullptr;
}

void loaded_grid_scope::keep(const std::string& file_name, const grid_object& grid)
{
    if (held(file_name)) return;
    for (loaded_grid_scope* s = innermost_scope; s; s = s->outer_)
        if (s->file_name_ == file_name) {
            s->grid_ = std::make_unique<grid_object>(grid);
            return;
        }
}

void loaded_grid_scope::forget(const std::string& file_name)
{
    for (loaded_grid_scope* s = innermost_scope; s; s = s->outer_)
        if (s->file_name_ == file_name) s->grid_.reset();
}

io_error grid_object::load_from_file(const std::string& file_name)
{
    if (const grid_object* held = loaded_grid_scope::held(file_name)) {
        status_message("Loading grid from " + file_name + " file ...");
        // Every field a load sets; the fault multiplier is not the file's.
        const double multiplier = idw_fault_multiplier;
        *this = *held;
        idw_fault_multiplier = multiplier;
        status_message("Done loading grid.");
        return {};
    }
    std::error_code ec;
    if (!std::filesystem::is_regular_file(file_name, ec))
        return {io_error_code::not_found, "Unable to locate grid file (" + file_name + ")."};
    // One read into one buffer of the file's size (a grid file can run to
    // hundreds of megabytes).
    std::string bytes;
    if (!read_whole_file(file_name, bytes)) {
        if (!std::ifstream(file_name, std::ios::binary))
            return {io_error_code::cannot_open, "Unable to open grid file (" + file_name + ")."};
        return {io_error_code::cannot_read, "Unable to read grid file (" + file_name + ")."};
    }
    io_error loaded = load_from_text(bytes, file_name);
    if (!loaded) loaded_grid_scope::keep(file_name, *this);
    return loaded;
}

namespace {

// The next line from pos without its line end, pos moved past the end;
// false when no line starts at pos.
bool next_line(std::string_view bytes, std::size_t& pos, std::string_view& line)
{
    if (pos >= bytes.size()) return false;
    const std::size_t end = find_line_end(bytes, pos);
    line = bytes.substr(pos, end - pos);
    pos = end + line_end_length(bytes, end);
    return true;
}

// The first line start at or after p, where from is a line start at or
// before p: every LF ends a line, and so does a CR that no LF follows.
std::size_t line_start_from(std::string_view bytes, std::size_t from, std::size_t p)
{
    if (p <= from) return from;
    if (p >= bytes.size()) return bytes.size();
    const char before = bytes[p - 1];
    if (before == '\n' || (before == '\r' && bytes[p] != '\n')) return p;
    const std::size_t end = find_line_end(bytes, p);
    return end + line_end_length(bytes, end);
}

// Runs job(k) for k = 0 .. count - 1, each on a thread of its own but the
// first, which runs here (as does a job whose thread cannot be started).
template <class Job>
void run_on_threads(std::size_t count, const Job& job)
{
    std::vector<std::thread> helpers;
    for (std::size_t k = 1; k < count; ++k) {
        try {
            helpers.emplace_back([&job, k] { job(k); });
        } catch (const std::system_error&) {
            job(k);
        }
    }
    if (count > 0) job(0);
    for (std::thread& t : helpers) t.join();
}

// One slice of the lines after the header: its bytes, its line count,
// and what parsing its node lines found.
struct node_slice {
    std::size_t begin = 0, end = 0;
    std::size_t lines = 0;
    std::size_t first_line = 0;  // of the lines after the header
    double zmin = 1e27, zmax = -1e27;
    bool null_nodes = false;
    bool failed = false;
    std::size_t failed_line = 0;
    std::string_view failed_text;
    std::size_t nodes_end = 0;  // the byte after the slice's last node line
};

} // namespace

io_error grid_object::load_from_text(std::string_view bytes, const std::string& file_name)
{
    status_message("Loading grid from " + file_name + " file ...");
    nodes.clear();
    faults.clear();
    fault_count = 0;
    has_faults = false;
    has_null_nodes = false;
    std::string_view head[6];
    std::size_t body = 0, head_lines = 0;
    while (head_lines < 6 && next_line(bytes, body, head[head_lines])) ++head_lines;

    // The lines after the header in slices of whole lines, one a thread:
    // first counted, then parsed into the nodes they stand for.
    const std::size_t rest = bytes.size() - std::min(body, bytes.size());
    constexpr std::size_t least_slice = std::size_t(1) << 20;
    const std::size_t slice_count =
        std::clamp<std::size_t>(rest / least_slice, 1, std::size_t(std::clamp(usable_cores(), 1, 8)));
    std::vector<node_slice> slices(slice_count);
    for (std::size_t k = 0; k < slice_count; ++k) {
        slices[k].begin = k == 0 ? body : slices[k - 1].end;
        slices[k].end = k + 1 == slice_count ? bytes.size()
                                             : line_start_from(bytes, slices[k].begin, body + rest / slice_count * (k + 1));
    }
    run_on_threads(slice_count, [&](std::size_t k) {
        node_slice& s = slices[k];
        std::string_view line;
        for (std::size_t pos = s.begin; pos < s.end && next_line(bytes, pos, line);) ++s.lines;
    });
    std::size_t line_count = head_lines;
    for (std::size_t k = 0; k < slice_count; ++k) {
        slices[k].first_line = line_count - head_lines;
        line_count += slices[k].lines;
    }
    if (line_count < 6)
        return {io_error_code::bad_format, "Grid file \"" + file_name + "\" ends at line " +
                                               int_to_text_grouped(int64_t(line_count)) +
                                               "; its header needs 6 lines."};

    double header[4];
    const std::size_t real_lines[4] = {0, 1, 4, 5};
    for (int k = 0; k < 4; ++k) {
        const std::size_t n = real_lines[k];
        if (!parse_grid_real(head[n], header[k]) || !std::isfinite(header[k]))
            return bad_line(file_name, n, head[n], "a number");
    }
    int64_t counts[2];
    for (int k = 0; k < 2; ++k) {
        const std::size_t n = 2 + k;
        if (!parse_grid_integer(head[n], counts[k])) return bad_line(file_name, n, head[n], "an integer");
        if (counts[k] < 0 || counts[k] >= std::numeric_limits<int32_t>::max())
            return {io_error_code::bad_format,
                    "Line " + int_to_text(int64_t(n) + 1) + " of grid file \"" + file_name + "\" gives " +
                        (k == 0 ? "a column" : "a row") + " count of " + int_to_text(counts[k] + 1) +
                        "; a grid has at least one and fewer than 2,147,483,647."};
    }
    // The node lines must be there before the nodes are allocated.
    const int64_t cols = counts[0] + 1, rows = counts[1] + 1;
    const int64_t available = int64_t(line_count) - 6;
    if (cols > available / rows)
        return {io_error_code::bad_format, "Grid file \"" + file_name + "\" is short: its header asks for " +
                                               int_to_text_grouped(cols) + " x " + int_to_text_grouped(rows) +
                                               " nodes, and " + int_to_text_grouped(available) +
                                               " lines follow it."};

    xmin = header[0];
    ymin = header[1];
    xspacing = header[2];
    yspacing = header[3];
    ncols = static_cast<int32_t>(cols);
    nrows = static_cast<int32_t>(rows);
    status_message("Required Memory = " + int_to_text_grouped(cols * rows * 8));
    try {
        allocate_nodes();
    } catch (const std::bad_alloc& e) {
        nodes.clear();
        return {io_error_code::out_of_memory, std::string(e.what()) + " - loading grid file \"" + file_name + "\""};
    }

    const std::size_t node_lines = std::size_t(cols) * std::size_t(rows);
    run_on_threads(slice_count, [&](std::size_t k) {
        node_slice& s = slices[k];
        std::size_t n = s.first_line;
        if (n >= node_lines) return;
        std::size_t i = n / std::size_t(rows), j = n % std::size_t(rows);
        std::string_view line;
        for (std::size_t pos = s.begin; n < node_lines && pos < s.end && next_line(bytes, pos, line); ++n) {
            double value = 0;
            if (!parse_grid_real(line, value)) {
                s.failed = true;
                s.failed_line = n + 6;
                s.failed_text = line;
                return;
            }
            if (value <= -9.99999e26) s.null_nodes = true;
            nodes[i][j] = value;
            if (value > -1e26) update_min_max(s.zmin, s.zmax, value);  // as set_node counts it
            if (++j == std::size_t(rows)) j = 0, ++i;
            s.nodes_end = pos;
        }
    });
    // The range and the first bad line in the file's order.
    zmin = 1e27;
    zmax = -1e27;
    std::size_t tail = body;
    for (const node_slice& s : slices) {
        if (s.failed) {
            nodes.clear();
            return bad_line(file_name, s.failed_line, s.failed_text, "a number");
        }
        if (s.zmin < zmin) zmin = s.zmin;
        if (s.zmax > zmax) zmax = s.zmax;
        has_null_nodes = has_null_nodes || s.null_nodes;
        if (s.first_line < node_lines && s.lines > 0) tail = std::max(tail, s.nodes_end);
    }
    xmax = xmin + (ncols - 1) * xspacing;
    ymax = ymin + (nrows - 1) * yspacing;

    // The fault block begins after the last "<FAULTS>" line; only the
    // lines after the nodes can be one.
    const std::vector<std::string_view> lines = file_lines(bytes.substr(tail));
    const std::size_t first = 6 + node_lines;
    std::size_t cursor = lines.size();
    for (std::size_t k = lines.size(); k-- > 0;) {
        if (lines[k] == faults_begin) {
            cursor = k + 1;
            has_faults = true;
            break;
        }
    }
    if (has_faults) {
        while (cursor + 1 < lines.size() && lines[cursor] != faults_end) {
            if (cursor + 4 > lines.size()) {
                nodes.clear();
                return {io_error_code::bad_format, "The fault segment on line " +
                                                       int_to_text_grouped(int64_t(first + cursor) + 1) +
                                                       " of grid file \"" + file_name +
                                                       "\" is cut short: it needs four lines."};
            }
            double v[4];
            for (int k = 0; k < 4; ++k) {
                if (!parse_grid_real(lines[cursor + k], v[k])) {
                    nodes.clear();
                    faults.clear();
                    return bad_line(file_name, first + cursor + k, lines[cursor + k], "a number");
                }
            }
            faults.push_back({v[0], v[1], v[2], v[3]});
            cursor += 4;
        }
        fault_count = static_cast<int32_t>(faults.size());
    }
    status_message("Done loading grid.");
    return {};
}

io_error read_fault_polylines(const std::string& file_name, std::vector<fault_segment>& segments)
{
    bool aborted = false;
    askii_object reader([&aborted](const std::string& message) {
        aborted = ask_to_abort(message);
        return aborted;
    });
    if (io_error e = reader.open_file(file_name)) return e;
    try {
        status_message("Reading commands ...");
        reader.read_line();
        std::string field;
        while (!reader.end_of_file() && !aborted) {
            reader.read_field_upper(field);
            status_message("Processing " + field);
            if (field == "POLYLINE:") {
                bool first = true;
                double px = 0, py = 0;
                for (;;) {
                    reader.read_line();
                    if (reader.end_of_file()) break;
                    if (upper_case(std::string(reader.current_line())).find("END-POLYLINE:") != std::string::npos)
                        break;
                    const double x = reader.read_real();
                    const double y = reader.read_real();
                    if (aborted) break;
                    if (!first) segments.push_back({px, py, x, y});
                    first = false;
                    px = x;
                    py = y;
                    pump_events();
                }
            }
            if (!aborted && !reader.end_of_file()) reader.read_line();
            pump_events();
        }
    } catch (const std::exception& e) {
        return {io_error_code::cannot_read, e.what()};
    }
    if (aborted)
        return {io_error_code::bad_format, "Reading the fault file [" + file_name + "] was stopped at line " +
                                               int_to_text_grouped(reader.line_number()) + "."};
    reader.close_file();
    return {};
}

io_error grid_object::load_fault_file(bool mlr_section)
{
    fault_count = 0;
    const std::string file_name = read_setting_string(mlr_section ? "MLR" : "IDW", "FAULT_FILE");
    std::error_code ec;
    if (file_name.empty() || !std::filesystem::is_regular_file(file_name, ec))
        return {io_error_code::not_found, "The fault file [" + file_name + "] does not exist."};
    if (settings_store) settings_store->write_string("GENERAL", "FAULT_FILE", "");
    idw_fault_multiplier = read_setting_real("GRIDDING", "IDW_FAULT_MULTIPLIER");
    status_message("Opening input file [" + file_name + "]...");
    faults.clear();
    if (io_error e = read_fault_polylines(file_name, faults)) return e;
    fault_count = static_cast<int32_t>(faults.size());
    if (faults.empty()) {
        message_box(dialog_kind::error, "Fault file does not contain any data.");
        return {};
    }
    status_message("Done loading fault segments.");
    return {};
}
