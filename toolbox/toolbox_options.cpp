/*
 * Ties six GEOTRIG settings to the coordinates of two points; one field table feeds both the key
 * declaration and the read, so a key added there reaches both.
 */
#include "toolbox/toolbox_options.h"

#include <vector>

#include "commands/declared_options.h"

namespace {

constexpr option_field<two_point_inputs> two_point_input_fields[] = {
    {"GEOTRIG", "X1", &two_point_inputs::x1}, {"GEOTRIG", "Y1", &two_point_inputs::y1},
    {"GEOTRIG", "Z1", &two_point_inputs::z1}, {"GEOTRIG", "X2", &two_point_inputs::x2},
    {"GEOTRIG", "Y2", &two_point_inputs::y2}, {"GEOTRIG", "Z2", &two_point_inputs::z2},
};

// The field table is constexpr, so it is ready before this object is constructed.
const option_table_registration two_point_input_table("two-points calculator", [] {
    std::vector<declared_key> keys;
    append_declared_keys(keys, two_point_input_fields);
    return keys;
});

} // namespace

two_point_inputs read_two_point_inputs() { return read_table(two_point_input_fields); }
