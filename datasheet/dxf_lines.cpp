// DXF line import (see dxf_lines.h).
#include "datasheet/dxf_lines.h"

#include <cmath>
#include <filesystem>
#include <fstream>
#include <system_error>

#include "commands/program_routines.h"
#include "core/error_report.h"
#include "core/io_error.h"
#include "core/number_text.h"
#include "core/run_context.h"
#include "core/datasheet_grid.h"
#include "datasheet/routine_ids.h"

namespace {

// A DXF coordinate: "." whatever the locale, as DXF writes them; a text
// that is not a finite number gives the undefined value.
double dxf_line_coordinate(const std::string& text)
{
    double value = undefined_value;
    return read_file_real(text, value) ? value : undefined_value;
}

std::string dxf_line_without_blanks(const std::string& line)
{
    std::string out;
    out.reserve(line.size());
    for (char c : line)
        if (c != ' ' && c != '\t') out += c;
    return out;
}

// Lines of the drawing with LF or CR LF ends.
class dxf_segment_source {
public:
    explicit dxf_segment_source(std::istream& in) : in_(in) {}
    bool next(std::string& line)
    {
        if (!std::getline(in_, line)) return false;
        if (!line.empty() && line.back() == '\r') line.pop_back();
        return true;
    }
    // The next line with its blanks removed.
    bool next_code(std::string& line)
    {
        if (!next(line)) return false;
        line = dxf_line_without_blanks(line);
        return true;
    }

private:
    std::istream& in_;
};

class dxf_segment_writer {
public:
    dxf_segment_writer(datasheet_grid& grid, const dxf_lines_options& o, run_context& context)
        : grid_(grid), o_(o), context_(context)
    {
    }
    void write(const std::string& x1, const std::string& y1, const std::string& x2, const std::string& y2)
    {
        ++rows_;
        if (rows_ >= grid_.RowCount()) {
            const int first_new = grid_.RowCount();
            grid_.SetRowCount(first_new + 100);
            // Only the new rows get their numbers: renumbering the whole
            // sheet at every growth would cost a pass per 100 segments.
            for (int r = first_new; r < grid_.RowCount(); ++r) grid_.SetCell(0, r, int_to_text_grouped(r));
            context_.status("Number of rows increased to " + int_to_text(grid_.RowCount()) + ".");
        }
        const int row = static_cast<int>(rows_);
        grid_.SetCell(o_.x1_column, row, format_real(6, dxf_line_coordinate(x1)));
        grid_.SetCell(o_.y1_column, row, format_real(6, dxf_line_coordinate(y1)));
        grid_.SetCell(o_.x2_column, row, format_real(6, dxf_line_coordinate(x2)));
        grid_.SetCell(o_.y2_column, row, format_real(6, dxf_line_coordinate(y2)));
    }
    int64_t rows() const { return rows_; }

private:
    datasheet_grid& grid_;
    const dxf_lines_options& o_;
    run_context& context_;
    int64_t rows_ = 0;
};

// A LINE entity up to its end y (code 21); the end of the file ends it
// without a row.
void read_dxf_line_entity(dxf_segment_source& in, dxf_segment_writer& out)
{
    std::string line, x1, y1, x2;
    while (in.next_code(line)) {
        if (line == "10") {
            if (!in.next(x1)) return;
        } else if (line == "20") {
            if (!in.next(y1)) return;
        } else if (line == "11") {
            if (!in.next(x2)) return;
        } else if (line == "21") {
            std::string y2;
            if (!in.next(y2)) return;
            out.write(x1, y1, x2, y2);
            return;
        }
    }
}

// A POLYLINE entity: its header up to the first VERTEX, then vertices up
// to SEQEND, one row from each vertex to the next.
void read_dxf_polyline_entity(dxf_segment_source& in, dxf_segment_writer& out)
{
    std::string line;
    bool vertices = false;
    while (in.next_code(line))
        if (line == "VERTEX") {
            vertices = true;
            break;
        }
    if (!vertices) return;
    bool first = true;
    std::string x, y, previous_x, previous_y;
    while (in.next_code(line)) {
        if (line == "SEQEND") return;
        if (line == "10") {
            if (!in.next(x)) return;
        } else if (line == "20") {
            if (!in.next(y)) return;
            if (first) first = false;
            else out.write(previous_x, previous_y, x, y);
            previous_x = x;
            previous_y = y;
        }
    }
}

} // namespace

io_result<int64_t> import_dxf_lines(datasheet_grid& grid, const dxf_lines_options& options, run_context& context)
{
    context.status("Extracting lineation endpoints from " + options.file_name + " file ...");
    std::error_code ec;
    std::ifstream file;
    if (!options.file_name.empty() && !std::filesystem::is_directory(options.file_name, ec))
        file.open(options.file_name, std::ios::binary);
    if (!file.is_open())
        return io_error{io_error_code::cannot_open, error_screen_text(1026, "File Name = \"" + options.file_name + "\"")};
    dxf_segment_source in(file);
    dxf_segment_writer out(grid, options, context);
    std::string line;
    while (in.next(line)) {
        if (line == "LINE") read_dxf_line_entity(in, out);
        else if (line == "POLYLINE") read_dxf_polyline_entity(in, out);
    }
    return out.rows();
}

void register_dxf_lines_routine()
{
    register_routine(routine::e3_object::dxf_lines,
                     [](const dxf_lines_options& options, datasheet_grid& grid, run_context& context) {
                         return import_dxf_lines(grid, options, context).error;
                     });
}
