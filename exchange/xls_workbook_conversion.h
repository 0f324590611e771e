#pragma once
// The conversion of what an .xls library answers into the sheets and cells
// that the reader program ov_xls_reader writes (xls_wire.h): the library
// is reached through xls_library_session, one call at a time, so that the
// program drives libfreexl through it (xls_workbook_reader.cpp) and the
// fuzz target drives it with answers made up from its input, whatever a
// damaged workbook could make the library say.
#include <string>
#include <vector>

#include "exchange/xls_wire.h"

enum class xls_read_result {
    ok,
    refused,       // not an .xls workbook, or one too damaged to list its sheets
    out_of_memory  // the library could not allocate what the file declares
};

// The outcome of one library call.
enum class xls_call {
    ok,
    failed,        // the library refused the call
    out_of_memory  // the library could not allocate what the call needed
};

// One cell's value as the library gives it; text points into the
// library's own memory (or is null) and is copied before the next call.
struct xls_library_cell {
    enum class kind { empty, whole, real, text, unknown };
    kind type = kind::empty;
    long long whole = 0;
    double real = 0;
    const char* text = nullptr;
};

// One open workbook of the library. open() comes first; the sheets are
// numbered from 0; dimensions() and cell() answer for the sheet that
// select_sheet() made current.
class xls_library_session {
public:
    virtual ~xls_library_session() = default;
    virtual xls_call open() = 0;
    virtual xls_call sheet_count(unsigned int& count) = 0;
    virtual xls_call sheet_name(unsigned int sheet, const char*& name) = 0;
    virtual xls_call select_sheet(unsigned int sheet) = 0;
    virtual xls_call dimensions(unsigned int& rows, unsigned int& columns) = 0;
    virtual xls_call cell(unsigned int row, unsigned int column, xls_library_cell& value) = 0;
};

// Reads the session's workbook into sheets (at most xls_wire_max_sheets,
// each cut to the older format's rows and columns); a sheet the library
// cannot select or measure is kept, not readable; an empty cell or one
// the library cannot give is left out. reason gets the text of a refusal,
// to follow "The workbook NAME " ("cannot be read as an .xls file").
xls_read_result convert_xls_workbook(xls_library_session& library, std::vector<xls_wire_sheet>& sheets,
                                     std::string& reason);

// The text of a real in a cell: its shortest form that reads back to the
// same value.
std::string xls_real_text(double value);
