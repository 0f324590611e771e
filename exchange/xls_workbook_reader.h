#pragma once
// The .xls reader of the program ov_xls_reader (libfreexl): a workbook's
// sheet names and the cells of every sheet, in the form that the program
// writes on its standard output (xls_wire.h). OV2006 never links this; it
// starts the program for the one file (workbook_file.h). The fuzz target
// links it to run the same code in its own process.
#include <string>
#include <vector>

#include "exchange/xls_wire.h"

enum class xls_read_result {
    ok,
    refused,       // not an .xls workbook, or one too damaged to list its sheets
    out_of_memory  // the library could not allocate what the file declares
};

// Reads the workbook file into sheets; a sheet the library cannot select
// is kept, not readable. reason gets the text of a refusal, to follow
// "The workbook NAME " ("cannot be read as an .xls file").
xls_read_result read_xls_workbook(const std::string& file, std::vector<xls_wire_sheet>& sheets, std::string& reason);
