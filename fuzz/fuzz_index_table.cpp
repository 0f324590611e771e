// Fuzz target of the legend's index tables: any bytes give rows of at most
// two fields without line ends, and every sample reads as a symbol, a
// pattern, a colour number and a line type without failing.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "core/number_text.h"
#include "core/settings_store.h"
#include "core/style_records.h"
#include "diagrams/legend_block.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string text(reinterpret_cast<const char*>(data), size);
    for (const auto& [sample, description] : parse_index_table(text)) {
        if (sample.find('\t') != std::string::npos || description.find('\t') != std::string::npos) std::abort();
        if (sample.find('\n') != std::string::npos || description.find('\n') != std::string::npos) std::abort();
        int32_t number = 0, colour = 0;
        parse_symbol(sample, number, colour);
        TPatternFillRec pattern;
        parse_pattern(sample, pattern);
        (void)str_to_int_def(sample, 0);
        TLineTypeRec line;
        parse_line_type(sample, line);
    }
    return 0;
}
