// Fuzz target of the .xlsx reader: the bytes are one workbook, opened from
// memory (its relationships, sheet list and shared strings) and every
// sheet read as its used range. Every failure must be an io_error.
#include <cstddef>
#include <cstdint>
#include <string>

#include "exchange/workbook_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > (1u << 20)) return 0;
    workbook_file book;
    // Parts of a few MiB inflate and parse well under a second even under
    // the sanitizers; the reader's own limit is for real workbooks.
    book.set_part_limit(size_t{4} << 20);
    if (book.open_xlsx_bytes(std::string(reinterpret_cast<const char*>(data), size), "fuzz.xlsx").failed()) return 0;
    for (size_t i = 0; i < book.sheet_names().size() && i < 64; ++i) {
        workbook_range range;
        if (book.read_sheet(i, range).failed()) continue;
        volatile size_t cells = 0;
        for (const auto& row : range.rows) cells = cells + row.size();
    }
    return 0;
}
