// Fuzz target of the .xls reader of the program ov_xls_reader (libfreexl
// behind read_xls_workbook), in this process: the bytes are one workbook,
// written to a scratch file and read whole; what it gives must pass
// through the program's output stream and back unchanged, and a refusal
// must have a text.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "exchange/xls_wire.h"
#include "exchange/xls_workbook_reader.h"
#include "fuzz/fuzz_scratch.h"
#include "fuzz/xls_wire_round_trip.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > (1u << 18)) return 0;
    // The library reads from a named file.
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
    std::vector<xls_wire_sheet> sheets;
    std::string reason;
    if (read_xls_workbook(path, sheets, reason) != xls_read_result::ok) {
        if (reason.empty()) __builtin_trap();
        return 0;
    }
    if (!xls_wire_round_trips(sheets)) __builtin_trap();
    return 0;
}
