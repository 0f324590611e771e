#pragma once
// The vertices of a DXF drawing's points, lines and polylines, to the
// columns of a datasheet grid or to a delimited text file.
//
// The scanner looks for the entity names GEO_POINT (six lines follow:
// label, x, label, y, label, z), LINE (both ends, emitted at its group
// code 31), POLYLINE (every VERTEX up to SEQEND, emitted at code 30) and
// LWPOLYLINE (codes 38, 10 and 20 up to the entity's end, emitted at 20
// with the last elevation). Inside an entity lines are read as group
// code and value pairs, so that a value (a handle, a colour) is never
// taken for a group code.
//
// A point whose x and y texts equal those of the last point written is
// dropped; of the others every interval-th is written, the first always.
// A vertex whose coordinates do not read as numbers is skipped and
// counted.
#include <cstdint>
#include <string>

class datasheet_grid;
class run_context;

struct dxf_extraction_result {
    bool ok = false;           // false: the input or output file failed (told)
    int64_t written = 0;       // points written
    int64_t unreadable = 0;    // vertices skipped for coordinates that do not read
};

// To the grid (to_file false): the values go to the columns from
// first_row down, growing the grid by 100 rows when it is full. To the
// file: one line x, delimiter, y, delimiter, z per point, the file
// replaced. Its status lines and a file that fails go to the context.
dxf_extraction_result extract_dxf_vertices(datasheet_grid* grid, const std::string& input_file, bool to_file,
                                           int decimation_interval, int first_row, int z_column, int y_column,
                                           int x_column, char delimiter, const std::string& output_file,
                                           run_context& context);
