// Fuzz target of the column template file reader: any bytes give
// templates whose tree levels start at 0 and deepen by one at most, whose
// memo has the two heading lines and one line a field, and that set up a
// grid with one column a field.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "datasheet/layouts.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string text(reinterpret_cast<const char*>(data), size);
    const std::vector<column_template> templates = parse_column_templates(text);
    int previous = -1;
    size_t index = 0;
    for (const column_template& t : templates) {
        if (t.level < 0 || t.level > previous + 1) std::abort();
        previous = t.level;
        if (t.match_name.find(':') != std::string::npos) std::abort();
        const size_t memo = template_memo_lines(t).size();
        if (memo != (t.fields.empty() ? 0 : t.fields.size() + 2)) std::abort();
        // The lookup is linear: checked for the first templates only.
        if (++index <= 100 && find_column_template(templates, t.match_name) == nullptr) std::abort();
        // Wide templates are capped here: each column costs a whole grid column.
        if (t.fields.size() > 1000) continue;
        datasheet_grid grid(3, 3);
        apply_column_template(grid, &t);
        if (grid.ColCount() != int(t.fields.size()) + 1) std::abort();
        for (size_t k = 0; k < t.fields.size(); ++k)
            if (grid.Cell(int(k) + 1, 0) != t.fields[k].name) std::abort();
    }
    return 0;
}
