/*
 * Walks a workbook through an xls_library_session and copies what it answers into wire sheets. It
 * opens the workbook, takes all the sheet names, then selects and measures each sheet before
 * asking for its cells. Failure to open or list the sheets refuses the workbook, while a sheet
 * that fails otherwise is only marked unreadable. Running out of memory in those calls, or in this
 * code's own allocations, ends the conversion with no sheets.
 */
#include "exchange/xls_workbook_conversion.h"

#include <charconv>
#include <new>

namespace {

const char* const memory_reason = "needs more memory than the reader may use";

// Memory failures get the same text wherever they happen; what is used for the other failures
// alone.
xls_read_result refuse(xls_call outcome, std::string& reason, const char* what)
{
    if (outcome == xls_call::out_of_memory) {
        reason = memory_reason;
        return xls_read_result::out_of_memory;
    }
    reason = what;
    return xls_read_result::refused;
}

// The cell as the reader hands it on; false for one that is left out.
bool wire_cell(const xls_library_cell& value, xls_wire_cell& cell)
{
    switch (value.type) {
    case xls_library_cell::kind::whole:
        cell.kind = 'i';
        cell.text = std::to_string(value.whole);
        return true;
    case xls_library_cell::kind::real:
        cell.kind = 'd';
        cell.text = xls_real_text(value.real);
        return true;
    case xls_library_cell::kind::text:
        cell.kind = 't';
        // A text cell with a null pointer is kept as an empty text, unlike an empty cell, which is
        // left out.
        cell.text = value.text ? value.text : "";
        return true;
    case xls_library_cell::kind::empty:
    case xls_library_cell::kind::unknown: break;
    }
    return false;
}

} // namespace

// Independent of the locale: 0.5 gives "0.5" and 2.0 gives "2", so the cell's kind is what still
// marks it as a real. The longest shortest form of a double, 24 characters, fits the buffer.
std::string xls_real_text(double value)
{
    char buffer[32];
    const auto r = std::to_chars(buffer, buffer + sizeof buffer, value);
    return std::string(buffer, r.ptr);
}

xls_read_result convert_xls_workbook(xls_library_session& library, std::vector<xls_wire_sheet>& sheets,
                                     std::string& reason)
{
    sheets.clear();
    reason.clear();
    try {
        xls_call outcome = library.open();
        if (outcome != xls_call::ok) return refuse(outcome, reason, "cannot be read as an .xls file");
        unsigned int count = 0;
        outcome = library.sheet_count(count);
        if (outcome != xls_call::ok) return refuse(outcome, reason, "lists no worksheets");
        if (count > xls_wire_max_sheets) count = static_cast<unsigned int>(xls_wire_max_sheets);
        sheets.resize(count);
        for (unsigned int i = 0; i < count; ++i) {
            const char* name = nullptr;
            outcome = library.sheet_name(i, name);
            if (outcome != xls_call::ok) {
                sheets.clear();
                return refuse(outcome, reason, "has a damaged worksheet list");
            }
            // Copied at once, so the pointer is not needed after the next library call.
            sheets[i].name = name ? name : "";
        }
        for (unsigned int i = 0; i < count; ++i) {
            xls_wire_sheet& sheet = sheets[i];
            unsigned int rows = 0, columns = 0;
            outcome = library.select_sheet(i);
            if (outcome == xls_call::ok) outcome = library.dimensions(rows, columns);
            // Tested before the general failure below, which would turn a lack of memory into a
            // merely unreadable sheet. The empty text is not used for this outcome.
            if (outcome == xls_call::out_of_memory) {
                sheets.clear();
                return refuse(outcome, reason, "");
            }
            if (outcome != xls_call::ok) {
                sheet.readable = false;
                continue;
            }
            // Cut before the loops, so every place stored lies within what read_xls_wire accepts.
            if (rows > static_cast<unsigned int>(xls_wire_max_rows)) rows = xls_wire_max_rows;
            if (columns > static_cast<unsigned int>(xls_wire_max_columns)) columns = xls_wire_max_columns;
            for (unsigned int r = 0; r < rows; ++r)
                for (unsigned int c = 0; c < columns; ++c) {
                    xls_library_cell value;
                    if (library.cell(r, c, value) != xls_call::ok) continue;
                    xls_wire_cell cell;
                    // The library counts from 0 and the wire from 1: its cell (0, 0) becomes row
                    // 1, column 1.
                    cell.row = static_cast<int>(r) + 1;
                    cell.column = static_cast<int>(c) + 1;
                    if (wire_cell(value, cell)) sheet.cells.push_back(std::move(cell));
                }
        }
    } catch (const std::bad_alloc&) {
        // Also reached when the vectors or strings here cannot grow; dropping the cells first
        // gives memory back before the reason is stored.
        sheets.clear();
        reason = memory_reason;
        return xls_read_result::out_of_memory;
    }
    return xls_read_result::ok;
}
