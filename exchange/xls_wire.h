#pragma once
// The cells of an .xls workbook as the reader program ov_xls_reader hands
// them to OV2006 on its standard output, and the strict reading of that
// stream. Plain C++ with no libraries, so that the reader program, the
// main program and the fuzz target share one form.
//
// The stream: "OVXLS 1\n", the sheet count "N <n>\n", every sheet's name
// "T <bytes>\n<name>\n", then for every sheet either "X\n" (the sheet
// cannot be read) or "R <cells>\n" and each cell as
// "<row> <column> <kind> <bytes>\n<text>\n" (rows and columns from 1;
// kind i: a whole number, d: a real in its shortest form, t: text), and
// "END\n".
#include <cstddef>
#include <string>
#include <vector>

// The largest sheet of the older format (BIFF8): 65,536 rows, 256 columns.
inline constexpr int xls_wire_max_rows = 65536;
inline constexpr int xls_wire_max_columns = 256;
inline constexpr size_t xls_wire_max_sheets = 65535;

struct xls_wire_cell {
    int row = 0, column = 0;
    char kind = 't';
    std::string text;
    bool operator==(const xls_wire_cell&) const = default;
};

struct xls_wire_sheet {
    std::string name;
    bool readable = true;
    std::vector<xls_wire_cell> cells;
    bool operator==(const xls_wire_sheet&) const = default;
};

// Appends the stream of sheets to out.
void write_xls_wire(const std::vector<xls_wire_sheet>& sheets, std::string& out);
// Reads a whole stream into sheets; false with a reason in error when it
// is not one (short, a count beyond what remains, a cell beyond a sheet).
bool read_xls_wire(const std::string& bytes, std::vector<xls_wire_sheet>& sheets, std::string& error);
