/*
 * Ties the settings keys of the drawdown calculator and of its diagram to the members of their two
 * option structs. Each field table serves twice: the reader at the end of the code fills a struct
 * from it, and a registration object hands the same rows over as declared keys, so the keys read
 * and the keys declared cannot drift apart.
 */
#include "hydrosurvey/drawdown_calc_options.h"

#include <vector>

#include "commands/declared_options.h"

namespace {

// Both keys lie in sections other than DRAWDOWN, which is why the diagram has a table and a
// registration apart from the calculator's.
constexpr option_field<drawdown_diagram_options> drawdown_diagram_fields[] = {
    {"MAP_BORDER", "PLOT_BORDER", &drawdown_diagram_options::plot_border},
    {"BORDER", "DIMENSIONING", &drawdown_diagram_options::border_dimensioning},
};

using drawdown_calculator_row = option_field<drawdown_calculator_options>;
// A new value needs a member in the struct and a row here; reader and registration then both pick
// it up.
constexpr drawdown_calculator_row drawdown_calculator_fields[] = {
    {"DRAWDOWN", "IMPERIAL_UNITS", &drawdown_calculator_options::imperial},
    {"DRAWDOWN", "PUMPING_RATE", &drawdown_calculator_options::pumping_rate},
    {"DRAWDOWN", "WELL_RADIUS", &drawdown_calculator_options::well_radius},
    {"DRAWDOWN", "TRANSMISIVITY", &drawdown_calculator_options::transmissivity},
    {"DRAWDOWN", "STORATIVITY", &drawdown_calculator_options::storativity},
    {"DRAWDOWN", "THICKNESS", &drawdown_calculator_options::thickness},
    {"DRAWDOWN", "DURATION", &drawdown_calculator_options::duration},
    {"DRAWDOWN", "DISTANCE_INCREMENTS", &drawdown_calculator_options::increments},
};

const option_table_registration drawdown_calculator_table("drawdown calculator", [] {
    std::vector<declared_key> keys;
    append_declared_keys(keys, drawdown_calculator_fields);
    return keys;
});

const option_table_registration drawdown_diagram_table("drawdown calculator diagram", [] {
    std::vector<declared_key> keys;
    append_declared_keys(keys, drawdown_diagram_fields);
    return keys;
});

} // namespace

drawdown_diagram_options read_drawdown_diagram_options() { return read_table(drawdown_diagram_fields); }

drawdown_calculator_options read_drawdown_calculator_options() { return read_table(drawdown_calculator_fields); }
