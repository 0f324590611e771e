// Fuzz target of the lithology value table reader of LITH_2_IDATA: any
// bytes give entries with distinct names (compared without regard to
// case), each found again under its own name and holding a finite value
// when it has one, on a line of the input in line order; no more entries,
// and no more problems, than lines.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "diagramprograms/sheet_transfers.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const lith_value_table table = parse_lith_value_table(bytes);
    size_t lines = 1;
    for (const char c : bytes) lines += c == '\n' || c == '\r';
    if (table.entries.size() > lines || table.problems.size() > lines) std::abort();
    int previous_line = 0;
    for (const lith_value_entry& e : table.entries) {
        if (table.find(e.name) != &e) std::abort();
        if (e.has_value && !std::isfinite(e.value)) std::abort();
        if (e.line <= previous_line || static_cast<size_t>(e.line) > lines) std::abort();
        previous_line = e.line;
    }
    return 0;
}
