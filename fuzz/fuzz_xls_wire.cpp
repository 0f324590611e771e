// Fuzz target of the stream OV2006 reads from the .xls reader program's
// standard output (what a damaged, crashing or foreign program may hand
// it): the bytes are read as one stream; what reads must write back to a
// stream that reads to the same sheets, and a refusal must have a text.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "exchange/xls_wire.h"

namespace {

bool same_wire_sheets(const std::vector<xls_wire_sheet>& a, const std::vector<xls_wire_sheet>& b)
{
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        if (a[i].name != b[i].name || a[i].readable != b[i].readable || a[i].cells.size() != b[i].cells.size())
            return false;
        for (size_t c = 0; c < a[i].cells.size(); ++c) {
            const xls_wire_cell& x = a[i].cells[c];
            const xls_wire_cell& y = b[i].cells[c];
            if (x.row != y.row || x.column != y.column || x.kind != y.kind || x.text != y.text) return false;
        }
    }
    return true;
}

} // namespace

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
    std::string again;
    write_xls_wire(sheets, again);
    std::vector<xls_wire_sheet> back;
    std::string second_error;
    if (!read_xls_wire(again, back, second_error) || !same_wire_sheets(sheets, back)) __builtin_trap();
    return 0;
}
