// Fuzz target of the line parsers of the previous-generation datasheet
// import: every line of any text splits into at most 49 fields with the
// count at the last non-empty one, and parses as a zone line in each
// depth mode without a crash and with its texts within their widths.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "exchange/ov99_well_writer.h"
#include "platform/text_encoding.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    for (const std::string& line : split_lines(decode_file_text(bytes))) {
        const ov99_fields f = split_ov99_line(line, ov99_max_fields);
        if (f.count < 0 || f.count > ov99_max_fields || static_cast<int>(f.fields.size()) != f.count) std::abort();
        if (f.count > 0 && f.fields.back().empty()) std::abort();
        for (int mode = 0; mode < 3; ++mode) {
            const ov99_zone_row row = parse_ov99_zone_line(line, mode, 100.0);
            if (row.symbol.Comment.size() > 80 * 4 || row.pattern.Comment.size() > 80 * 4) std::abort();
            (void)ov99_to_depth(f.at(1), mode, 100.0);
        }
    }
    return 0;
}
