#pragma once
// The .xls reader of the program ov_xls_reader (libfreexl): a workbook's
// sheet names and the cells of every sheet, in the form that the program
// writes on its standard output (xls_wire.h). OV2006 never links this; it
// starts the program for the one file (workbook_file.h). The fuzz target
// links it to run the same code in its own process; the conversion of the
// library's answers is xls_workbook_conversion.h.
#include <string>
#include <vector>

#include "exchange/xls_workbook_conversion.h"

// Reads the workbook file into sheets; a sheet the library cannot select
// is kept, not readable. reason gets the text of a refusal, to follow
// "The workbook NAME " ("cannot be read as an .xls file").
xls_read_result read_xls_workbook(const std::string& file, std::vector<xls_wire_sheet>& sheets, std::string& reason);
