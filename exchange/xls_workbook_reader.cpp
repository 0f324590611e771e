#include "exchange/xls_workbook_reader.h"

#include <freexl.h>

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

xls_call outcome(int code)
{
    if (code == FREEXL_OK) return xls_call::ok;
    return code == FREEXL_INSUFFICIENT_MEMORY ? xls_call::out_of_memory : xls_call::failed;
}

// The library's calls on one workbook file.
class freexl_session final : public xls_library_session {
public:
    explicit freexl_session(const std::string& file) : file_(file) {}
    ~freexl_session() override
    {
        if (handle_) freexl_close(handle_);
    }
    freexl_session(const freexl_session&) = delete;
    freexl_session& operator=(const freexl_session&) = delete;

    xls_call open() override
    {
        const int code = open_workbook(file_, &handle_);
        if (code != FREEXL_OK) return outcome(code);
        // The library gives success without a workbook when an allocation
        // of its own failed (a sheet declared larger than the memory left).
        return handle_ ? xls_call::ok : xls_call::out_of_memory;
    }
    xls_call sheet_count(unsigned int& count) override
    {
        return outcome(freexl_get_info(handle_, FREEXL_BIFF_SHEET_COUNT, &count));
    }
    xls_call sheet_name(unsigned int sheet, const char*& name) override
    {
        return outcome(freexl_get_worksheet_name(handle_, static_cast<unsigned short>(sheet), &name));
    }
    xls_call select_sheet(unsigned int sheet) override
    {
        return outcome(freexl_select_active_worksheet(handle_, static_cast<unsigned short>(sheet)));
    }
    xls_call dimensions(unsigned int& rows, unsigned int& columns) override
    {
        unsigned short narrow = 0;
        const int code = freexl_worksheet_dimensions(handle_, &rows, &narrow);
        columns = narrow;
        return outcome(code);
    }
    xls_call cell(unsigned int row, unsigned int column, xls_library_cell& value) override
    {
        FreeXL_CellValue v;
        const int code = freexl_get_cell_value(handle_, row, static_cast<unsigned short>(column), &v);
        if (code != FREEXL_OK) return outcome(code);
        using kind = xls_library_cell::kind;
        switch (v.type) {
        case FREEXL_CELL_NULL: value.type = kind::empty; break;
        case FREEXL_CELL_INT:
            value.type = kind::whole;
            value.whole = v.value.int_value;
            break;
        case FREEXL_CELL_DOUBLE:
            value.type = kind::real;
            value.real = v.value.double_value;
            break;
        // Dates and times come as the library's text.
        case FREEXL_CELL_TEXT:
        case FREEXL_CELL_SST_TEXT:
        case FREEXL_CELL_DATE:
        case FREEXL_CELL_DATETIME:
        case FREEXL_CELL_TIME:
            value.type = kind::text;
            value.text = v.value.text_value;
            break;
        default: value.type = kind::unknown; break;
        }
        return xls_call::ok;
    }

private:
    std::string file_;
    const void* handle_ = nullptr;
};

} // namespace

xls_read_result read_xls_workbook(const std::string& file, std::vector<xls_wire_sheet>& sheets, std::string& reason)
{
    freexl_session session(file);
    return convert_xls_workbook(session, sheets, reason);
}
