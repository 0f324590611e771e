// Fuzz target of the stream OV2006 reads from the .xls reader program's
// standard output (what a damaged, crashing or foreign program may hand
// it): the bytes are read as one stream; what reads must write back to a
// stream that reads to the same sheets, and a refusal must have a text.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "exchange/xls_wire.h"
#include "fuzz/xls_wire_round_trip.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    std::vector<xls_wire_sheet> sheets;
    std::string error;
    if (!read_xls_wire(bytes, sheets, error)) {
        if (error.empty()) __builtin_trap();
        return 0;
    }
    for (const xls_wire_sheet& sheet : sheets)
        for (const xls_wire_cell& cell : sheet.cells)
            if (cell.row < 1 || cell.row > xls_wire_max_rows || cell.column < 1 || cell.column > xls_wire_max_columns)
                __builtin_trap();
    if (!xls_wire_round_trips(sheets)) __builtin_trap();
    return 0;
}
