// Fuzz target of the symbol range table reader: any bytes give at most 25
// entries, each with a symbol number of at least 1, no more entries than
// lines with a first field, and a table cut only when a further such line
// was there.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "diagrams/symbol_range_table.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const symbol_ranges table = read_symbol_range_table(bytes);
    if (table.entries.size() > symbol_ranges::max_entries) std::abort();
    if (table.cut && table.entries.size() != symbol_ranges::max_entries) std::abort();
    for (const symbol_range_entry& e : table.entries)
        if (e.symbol < 1) std::abort();
    // Every entry and every cut needs a line of its own: the bytes hold at
    // least that many line ends or a last line without one.
    size_t lines = 1;
    for (const char c : bytes) lines += c == '\n' || c == '\r';
    if (table.entries.size() + (table.cut ? 1 : 0) > lines) std::abort();
    return 0;
}
