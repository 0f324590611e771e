#pragma once
// The check the .xls fuzz targets share: sheets written as the reader
// program's output stream read back to the same sheets.
#include <string>
#include <vector>

#include "exchange/xls_wire.h"

inline bool xls_wire_round_trips(const std::vector<xls_wire_sheet>& sheets)
{
    std::string stream;
    write_xls_wire(sheets, stream);
    std::vector<xls_wire_sheet> back;
    std::string error;
    return read_xls_wire(stream, back, error) && sheets == back;
}
