// Fuzz target of the .xls reader (libfreexl behind workbook_file): the
// bytes are one workbook, written to a scratch file, opened, and every
// sheet read as its used range. Every failure must be an io_error with a
// text.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "exchange/workbook_file.h"
#include "fuzz/fuzz_scratch.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > (1u << 18)) return 0;
    // libfreexl tells the format by the name.
    static const std::string& path = *new std::string([] {
        const std::string scratch = fuzz_scratch_path("xls_workbook");
        const std::string named = scratch + ".xls";
        std::rename(scratch.c_str(), named.c_str());
        return named;
    }());
    static const bool removed_at_exit = [] { return std::atexit([] { std::remove(path.c_str()); }) == 0; }();
    (void)removed_at_exit;
    if (std::FILE* f = std::fopen(path.c_str(), "wb")) {
        std::fwrite(data, 1, size, f);
        std::fclose(f);
    }
    workbook_file book;
    if (const io_error e = book.open(path); e.failed()) {
        if (e.text.empty()) __builtin_trap();
        return 0;
    }
    for (size_t i = 0; i < book.sheet_names().size() && i < 64; ++i) {
        workbook_range range;
        if (const io_error e = book.read_sheet(i, range); e.failed()) {
            if (e.text.empty()) __builtin_trap();
            continue;
        }
        volatile size_t cells = 0;
        for (const auto& row : range.rows) cells = cells + row.size();
    }
    return 0;
}
