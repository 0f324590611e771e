#pragma once
// IMPORT_DXFLIN: the LINE and POLYLINE entities of a DXF drawing as
// straight segments, one datasheet row each (start X, start Y, end X,
// end Y), options in section DXF2LINES.
#include <cstdint>
#include <string>

#include "core/io_error.h"
#include "core/run_context.h"

class datasheet_grid;

struct dxf_lines_options {
    int x1_column = 0, y1_column = 0, x2_column = 0, y2_column = 0;
    std::string file_name;
};

// X1_COLUMN, Y1_COLUMN, X2_COLUMN, Y2_COLUMN and FILE_NAME of DXF2LINES.
dxf_lines_options read_dxf_lines_options();

// Writes the segments from row 1 down, growing the grid by 100 rows
// when it runs out. The file's lines are read as they come: any line
// that is 10, 20, 11 or 21 without its blanks is a group code. The
// number of rows written; the failure when the file does not open. The
// modified flag is left alone.
io_result<int64_t> import_dxf_lines(datasheet_grid& grid, const dxf_lines_options& options, run_context& context);

void register_dxf_lines_routine();
