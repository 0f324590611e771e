#include "hydrosurvey/drawdown_calc_options.h"

#include <vector>

#include "commands/declared_options.h"

namespace {

constexpr option_field<drawdown_diagram_options> drawdown_diagram_fields[] = {
    {"MAP_BORDER", "PLOT_BORDER", &drawdown_diagram_options::plot_border},
    {"BORDER", "DIMENSIONING", &drawdown_diagram_options::border_dimensioning},
};

const option_table_registration drawdown_diagram_table("drawdown calculator diagram", [] {
    std::vector<declared_key> keys;
    append_declared_keys(keys, drawdown_diagram_fields);
    return keys;
});

} // namespace

drawdown_diagram_options read_drawdown_diagram_options() { return read_table(drawdown_diagram_fields); }
