// The symbol range table reader (see symbol_range_table.h).
#include "diagrams/symbol_range_table.h"

#include "core/number_text.h"
#include "core/settings_store.h"
#include "platform/text_encoding.h"

// Takes up to four tab-separated fields per line: minimum, maximum, symbol and size. Further
// fields are ignored, missing ones stay empty, and a line with an empty first field is skipped.
symbol_ranges read_symbol_range_table(std::string_view bytes)
{
    // Stands in for a number that cannot be read; the entry is still added, so users of the table
    // must expect it.
    constexpr double unreadable = -1.7e308;
    symbol_ranges table;
    for (const std::string& line : split_lines(decode_file_text(bytes))) {
        std::string f[4];
        size_t start = 0;
        for (int i = 0; i < 4; ++i) {
            const size_t tab = line.find('\t', start);
            f[i] = line.substr(start, tab == std::string::npos ? std::string::npos : tab - start);
            if (tab == std::string::npos) break;
            start = tab + 1;
        }
        if (f[0].empty()) continue;
        // Tested only once another entry turns up, so a file with exactly max_entries is not
        // marked as cut.
        if (table.entries.size() == symbol_ranges::max_entries) {
            table.cut = true;
            break;
        }
        symbol_range_entry e;
        const auto number = [](const std::string& text) {
            double v = unreadable;
            return read_file_real(text, v) ? v : unreadable;
        };
        e.minimum = number(f[0]);
        e.maximum = number(f[1]);
        parse_symbol(f[2], e.symbol, e.colour);
        e.size = number(f[3]);
        table.entries.push_back(e);
    }
    return table;
}
