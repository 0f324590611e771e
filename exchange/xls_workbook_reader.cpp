#include "exchange/xls_workbook_reader.h"

#include <freexl.h>

#include <charconv>
#include <new>

#if defined(__SANITIZE_ADDRESS__)
#define OV_XLS_LEAK_CHECKED 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define OV_XLS_LEAK_CHECKED 1
#endif
#endif
#ifdef OV_XLS_LEAK_CHECKED
#include <sanitizer/lsan_interface.h>
#endif

namespace {

// libfreexl 1.0.6 loses one 64-byte block inside freexl_open on a
// workbook record longer than the format allows (the open succeeds; the
// close does not free it). In this program's own process that costs
// nothing, since it ends after the one file; under the leak checker only
// what that one call allocates is left out, so every other allocation of
// the reader and the library (the sheets, the cells, the close) is still
// checked.
int open_workbook(const std::string& file, const void** handle)
{
#ifdef OV_XLS_LEAK_CHECKED
    __lsan_disable();
    const int code = freexl_open(file.c_str(), handle);
    __lsan_enable();
    return code;
#else
    return freexl_open(file.c_str(), handle);
#endif
}

struct freexl_handle {
    const void* handle = nullptr;
    ~freexl_handle()
    {
        if (handle) freexl_close(handle);
    }
};

std::string xls_real_text(double value)
{
    char buffer[32];
    const auto r = std::to_chars(buffer, buffer + sizeof buffer, value);
    return std::string(buffer, r.ptr);
}

xls_read_result refuse(int code, std::string& reason, const char* what)
{
    if (code == FREEXL_INSUFFICIENT_MEMORY) {
        reason = "needs more memory than the reader may use";
        return xls_read_result::out_of_memory;
    }
    reason = what;
    return xls_read_result::refused;
}

} // namespace

xls_read_result read_xls_workbook(const std::string& file, std::vector<xls_wire_sheet>& sheets, std::string& reason)
{
    sheets.clear();
    reason.clear();
    try {
        freexl_handle xls;
        int code = open_workbook(file, &xls.handle);
        if (code != FREEXL_OK) return refuse(code, reason, "cannot be read as an .xls file");
        // The library gives success without a workbook when an allocation
        // of its own failed (a sheet declared larger than the memory left).
        if (!xls.handle) return refuse(FREEXL_INSUFFICIENT_MEMORY, reason, "");
        unsigned int count = 0;
        code = freexl_get_info(xls.handle, FREEXL_BIFF_SHEET_COUNT, &count);
        if (code != FREEXL_OK) return refuse(code, reason, "lists no worksheets");
        if (count > xls_wire_max_sheets) count = static_cast<unsigned int>(xls_wire_max_sheets);
        sheets.resize(count);
        for (unsigned int i = 0; i < count; ++i) {
            const char* name = nullptr;
            code = freexl_get_worksheet_name(xls.handle, static_cast<unsigned short>(i), &name);
            if (code != FREEXL_OK) {
                sheets.clear();
                return refuse(code, reason, "has a damaged worksheet list");
            }
            sheets[i].name = name ? name : "";
        }
        for (unsigned int i = 0; i < count; ++i) {
            xls_wire_sheet& sheet = sheets[i];
            unsigned int rows = 0;
            unsigned short columns = 0;
            code = freexl_select_active_worksheet(xls.handle, static_cast<unsigned short>(i));
            if (code == FREEXL_OK) code = freexl_worksheet_dimensions(xls.handle, &rows, &columns);
            if (code == FREEXL_INSUFFICIENT_MEMORY) {
                sheets.clear();
                return refuse(code, reason, "");
            }
            if (code != FREEXL_OK) {
                sheet.readable = false;
                continue;
            }
            if (rows > static_cast<unsigned>(xls_wire_max_rows)) rows = xls_wire_max_rows;
            if (columns > xls_wire_max_columns) columns = xls_wire_max_columns;
            for (unsigned int r = 0; r < rows; ++r)
                for (unsigned short c = 0; c < columns; ++c) {
                    FreeXL_CellValue value;
                    if (freexl_get_cell_value(xls.handle, r, c, &value) != FREEXL_OK) continue;
                    xls_wire_cell cell;
                    cell.row = static_cast<int>(r) + 1;
                    cell.column = c + 1;
                    switch (value.type) {
                    case FREEXL_CELL_NULL: continue;
                    case FREEXL_CELL_INT:
                        cell.kind = 'i';
                        cell.text = std::to_string(value.value.int_value);
                        break;
                    case FREEXL_CELL_DOUBLE:
                        cell.kind = 'd';
                        cell.text = xls_real_text(value.value.double_value);
                        break;
                    default:
                        cell.kind = 't';
                        cell.text = value.value.text_value ? value.value.text_value : "";
                        break;
                    }
                    sheet.cells.push_back(std::move(cell));
                }
        }
    } catch (const std::bad_alloc&) {
        sheets.clear();
        reason = "needs more memory than the reader may use";
        return xls_read_result::out_of_memory;
    }
    return xls_read_result::ok;
}
