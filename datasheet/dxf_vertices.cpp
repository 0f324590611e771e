// DXF vertex extraction (see dxf_vertices.h).
#include "datasheet/dxf_vertices.h"

#include <cmath>
#include <cstdio>
#include <system_error>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <algorithm>
#include <string>

#include "core/error_object.h"
#include "core/error_report.h"
#include "core/io_error.h"
#include "core/number_text.h"
#include "core/run_context.h"
#include "core/datasheet_grid.h"
#include "datasheet/result_file.h"

namespace {

// Lines of a file read in blocks. A line longer than the cap is cut
// there (the rest of it is dropped), so a file without line ends never
// grows a line without bound.
class dxf_line_reader {
public:
    // The buffer starts uninitialised. at_ and end_ are both 0, so the first call of next fills it
    // before a byte is looked at.
    explicit dxf_line_reader(std::FILE* file) : file_(file), buffer_(new char[block]) {}
    bool next(std::string& line)
    {
        line.clear();
        // Tells an empty line from the end of the file: it turns true once a byte of this line is
        // seen, so a last line without a line end is still returned and the call after it gives
        // false.
        bool any = false;
        while (true) {
            if (at_ == end_) {
                end_ = std::fread(buffer_.get(), 1, block, file_);
                at_ = 0;
                if (end_ == 0) {
                    if (any && !line.empty() && line.back() == '\r') line.pop_back();
                    return any;
                }
            }
            any = true;
            const char* start = buffer_.get() + at_;
            const void* nl = std::memchr(start, '\n', end_ - at_);
            const size_t n = nl ? static_cast<size_t>(static_cast<const char*>(nl) - start) : end_ - at_;
            // With 4000 characters held and 200 more found, 96 are kept. at_ still moves past all
            // 200, so the next call does not start inside this line.
            if (line.size() < line_cap) line.append(start, std::min(n, line_cap - line.size()));
            at_ += n;
            if (nl) {
                ++at_;
                // The CR is taken off once the LF is found, not while copying, because the two may
                // fall in different blocks.
                if (!line.empty() && line.back() == '\r') line.pop_back();
                return true;
            }
        }
    }

private:
    static constexpr size_t block = 1 << 16;
    static constexpr size_t line_cap = 4096;
    std::FILE* file_;
    std::unique_ptr<char[]> buffer_;
    size_t at_ = 0, end_ = 0;
};

// A number of the file: "." whatever the locale, as DXF writes them.
bool dxf_number(const std::string& text, double& value)
{
    // Infinities and NaNs are no coordinates.
    return read_file_real(text, value);
}

// A group code or value of an entity: every blank removed.
std::string dxf_without_blanks(const std::string& line)
{
    // Group codes are often padded on the left, as in "  0", while the scan compares them with
    // bare texts such as "0".
    std::string out;
    out.reserve(line.size());
    for (char c : line)
        if (c != ' ' && c != '\t') out += c;
    return out;
}

// Walks the drawing once and hands its vertices to emit_point, which filters and writes them. The
// last point, the decimation counter and the next row carry over from entity to entity.
class dxf_scan {
public:
    // With out given the points go there and the grid and columns are unused; otherwise grid must
    // not be null. counter_ starts one short of the interval so that the first point is written:
    // with interval 3 it starts at 2, and points 1, 4 and 7 are written.
    dxf_scan(datasheet_grid* grid, std::ostream* out, int interval, int first_row, int x_column, int y_column,
             int z_column, char delimiter, run_context& context)
        : grid_(grid), out_(out), interval_(interval < 1 ? 1 : interval), counter_(interval_ - 1),
          row_(first_row < 1 ? 1 : first_row), x_column_(x_column), y_column_(y_column), z_column_(z_column),
          delimiter_(delimiter), context_(context)
    {
    }

    void run(dxf_line_reader& in);
    int64_t written = 0;
    int64_t unreadable = 0;

private:
    // The next code and value of an entity; false at the end of the file.
    bool pair(dxf_line_reader& in, std::string& code, std::string& value)
    {
        // Must start on a group code line. run calls it right after an entity name, which is
        // itself a value; one line more or less in between would swap codes and values from there
        // on.
        std::string line;
        if (!in.next(line)) return false;
        code = dxf_without_blanks(line);
        if (!in.next(line)) return false;
        value = dxf_without_blanks(line);
        return true;
    }
    void emit_point(const std::string& x, const std::string& y, const std::string& z);

    datasheet_grid* grid_;
    std::ostream* out_;
    // counter_ is initialised from interval_, and members are initialised in the order declared,
    // so interval_ must stay ahead of it.
    int interval_, counter_, row_;
    int x_column_, y_column_, z_column_;
    char delimiter_;
    run_context& context_;
    std::string last_x_, last_y_;
    bool any_written_ = false;
};

// The order of the tests matters: an unreadable point is counted even when it repeats, and a
// repeated point returns before it can move the decimation counter.
void dxf_scan::emit_point(const std::string& x, const std::string& y, const std::string& z)
{
    double vx = 0, vy = 0, vz = 0;
    if (!dxf_number(x, vx) || !dxf_number(y, vy) || !dxf_number(z, vz)) {
        ++unreadable;
        return;
    }
    // A repeated point (same x and y texts) is no new vertex.
    if (any_written_ && x == last_x_ && y == last_y_) return;
    // A point passed over here leaves last_x_ and last_y_ alone, so later points are still
    // compared with the last one written.
    if (++counter_ < interval_) return;
    counter_ = 0;
    if (out_) {
        *out_ << format_file_real(6, vx) << delimiter_ << format_file_real(6, vy) << delimiter_ << format_file_real(6, vz)
              << "\r\n";
    } else {
        // Rows count from 0, so RowCount() itself is already one past the last row.
        if (row_ >= grid_->RowCount()) {
            grid_->SetRowCount(grid_->RowCount() + 100);
            context_.status("Number of rows increased to " + int_to_text_grouped(grid_->RowCount()) + ".");
        }
        grid_->SetCell(x_column_, row_, format_real(6, vx));
        grid_->SetCell(y_column_, row_, format_real(6, vy));
        grid_->SetCell(z_column_, row_, format_real(6, vz));
        ++row_;
    }
    ++written;
    any_written_ = true;
    last_x_ = x;
    last_y_ = y;
}

void dxf_scan::run(dxf_line_reader& in)
{
    std::string line, code, value;
    // The entity name an LWPOLYLINE's end read, to be looked at next.
    bool pending = false;
    while (pending || in.next(line)) {
        pending = false;
        if (line == "GEO_POINT") {
            std::string v[6];
            int n = 0;
            while (n < 6 && in.next(v[n])) ++n;
            // The file ended inside the point, so there is nothing left to scan.
            if (n < 6) return;
            emit_point(dxf_without_blanks(v[1]), dxf_without_blanks(v[3]), dxf_without_blanks(v[5]));
        } else if (line == "LINE") {
            std::string x, y, z, x2, y2, z2;
            while (pair(in, code, value)) {
                if (code == "10") x = value;
                else if (code == "20") y = value;
                else if (code == "30") z = value;
                else if (code == "11") x2 = value;
                else if (code == "21") y2 = value;
                else if (code == "31") {
                    z2 = value;
                    emit_point(x, y, z);
                    emit_point(x2, y2, z2);
                    break;
                }
            }
        } else if (line == "POLYLINE") {
            // The header can carry codes 10, 20 and 30 of its own; passing over it keeps them from
            // being emitted as a vertex. When no VERTEX turns up, the pairs have run to the end of
            // the file.
            bool vertices = false;
            while (pair(in, code, value))
                if (code == "0" && value == "VERTEX") {
                    vertices = true;
                    break;
                }
            if (!vertices) return;
            std::string x, y;
            while (pair(in, code, value)) {
                if (code == "0" && value == "SEQEND") break;
                if (code == "10") x = value;
                else if (code == "20") y = value;
                else if (code == "30") emit_point(x, y, value);
            }
        } else if (line == "LWPOLYLINE") {
            // The elevation is 0 unless the entity gives one.
            std::string x, z = "0";
            while (pair(in, code, value)) {
                // Code 0 opens the next entity, and its name has just been consumed as the value.
                // Handing it to the outer loop through line and pending keeps, for example, a LINE
                // directly after this entity from being lost.
                if (code == "0") {
                    line = value;
                    pending = true;
                    break;
                }
                if (code == "38") z = value;
                else if (code == "10") x = value;
                else if (code == "20") emit_point(x, value, z);
            }
        }
    }
}

} // namespace

// Takes the columns in the order z, y, x while dxf_scan takes x, y, z; all are int, so a swap
// compiles unnoticed. ok is set at the very end, so an early return means failure; a null grid in
// grid mode gives one without a message.
dxf_extraction_result extract_dxf_vertices(datasheet_grid* grid, const std::string& input_file, bool to_file,
                                           int decimation_interval, int first_row, int z_column, int y_column,
                                           int x_column, char delimiter, const std::string& output_file,
                                           run_context& context)
{
    dxf_extraction_result result;
    context.status("Extracting lineation endpoints from " + input_file + " file ...");
    std::error_code ec;
    // On some platforms fopen succeeds on a directory, hence the test first. A missing file passes
    // the test and fails in fopen; ec keeps the test from throwing.
    std::FILE* f = std::filesystem::is_directory(input_file, ec) ? nullptr : std::fopen(input_file.c_str(), "rb");
    if (!f) {
        context.error(error_screen_text(1026, "File Name = \"" + input_file + "\""));
        return result;
    }
    std::unique_ptr<std::FILE, int (*)(std::FILE*)> closer(f, std::fclose);
    dxf_line_reader in(f);
    if (to_file) {
        replacing_text_file file(output_file);
        if (!file.is_open()) {
            context.error(file.open_failure());
            return result;
        }
        // The row and column numbers only fill the parameters here, as a scan with a stream does
        // not use them.
        dxf_scan scan(nullptr, &file.stream(), decimation_interval, 1, 1, 2, 3, delimiter, context);
        scan.run(in);
        result.written = scan.written;
        result.unreadable = scan.unreadable;
        // The failure comes back as text, empty on success. The counts are already in the result,
        // so written can be above 0 while ok is false.
        const std::string failure = file.commit();
        if (!failure.empty()) {
            context.error(failure);
            return result;
        }
    } else {
        if (!grid) return result;
        dxf_scan scan(grid, nullptr, decimation_interval, first_row, x_column, y_column, z_column, ' ', context);
        scan.run(in);
        result.written = scan.written;
        result.unreadable = scan.unreadable;
    }
    if (result.unreadable > 0)
        context.status(int_to_text_grouped(result.unreadable) +
                       " vertices whose coordinates do not read were skipped.");
    result.ok = true;
    return result;
}
