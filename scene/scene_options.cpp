/*
 * Fills a scene_options value from stored settings, using tables that pair a section and key with
 * the struct member that receives the value. The same tables serve two paths: a namespace-scope
 * registration lists their keys under the name "scene", and read_scene_options reads through them
 * into one result returned by value. Because both paths share the tables, a row added to one is
 * declared and read alike. A new table or section, however, has to be wired into both paths by
 * hand.
 */
#include "scene/scene_options.h"

#include "commands/declared_options.h"

namespace {

using cage_row = option_field<cage_settings>;
// These rows carry no section, so "CAGE" is passed wherever the table is used, and the declaring
// and the reading call must pass the same name. The minimum, maximum and spacing rows are read
// whatever DIMENSION_METHOD holds; choosing between them is left to the user of the settings.
constexpr cage_row cage_fields[] = {
    {"PLOT_CAGE", &cage_settings::plot_cage},       {"PLOT_PANELS", &cage_settings::plot_panels},
    {"PANEL_COLOR", &cage_settings::panel_colour},  {"PLOT_LINES", &cage_settings::plot_lines},
    {"LINE_LTYPE", &cage_settings::line_type},      {"PLOT_LABELS", &cage_settings::plot_labels},
    {"FONT", &cage_settings::font},                 {"LABEL_OFFSET", &cage_settings::label_offset},
    {"PLOT_LEADERS", &cage_settings::plot_leaders}, {"NORTH", &cage_settings::north},
    {"SOUTH", &cage_settings::south},               {"WEST", &cage_settings::west},
    {"EAST", &cage_settings::east},                 {"BASE", &cage_settings::base},
    {"TOP", &cage_settings::top},                   {"DIMENSION_METHOD", &cage_settings::dimension_method},
    {"X_MIN", &cage_settings::x_min},               {"X_MAX", &cage_settings::x_max},
    {"X_SPACING", &cage_settings::x_spacing},       {"Y_MIN", &cage_settings::y_min},
    {"Y_MAX", &cage_settings::y_max},               {"Y_SPACING", &cage_settings::y_spacing},
    {"Z_MIN", &cage_settings::z_min},               {"Z_MAX", &cage_settings::z_max},
    {"Z_SPACING", &cage_settings::z_spacing},
};

using scene_legend_row = option_field<scene_legend_settings>;
// Each row names its own section here, so the calls using this table pass none.
constexpr scene_legend_row scene_legend_fields[] = {
    {"LEGEND_3D", "FONT", &scene_legend_settings::font},
    {"LEGEND_3D", "SCALER", &scene_legend_settings::scaler},
    {"LEGEND_3D", "AUTO_DECIMALS", &scene_legend_settings::auto_decimals},
    {"LEGEND_3D", "MANUAL_DECIMALS", &scene_legend_settings::manual_decimals},
    {"LEGEND_3D", "AUTOMATIC_INTERVALS", &scene_legend_settings::automatic_intervals},
    {"LEGEND_3D", "MANUAL_INTERVAL", &scene_legend_settings::manual_interval},
};

using legend_place_row = option_field<scene_legend_place>;
// Shared by four sections that keep a legend's place under the same three keys: the two pattern
// legends and the two data legends. The caller supplies the section.
constexpr legend_place_row place_fields[] = {
    {"POSITION", &scene_legend_place::location},
    {"X_OFFSET", &scene_legend_place::horizontal_offset},
    {"Y_OFFSET", &scene_legend_place::vertical_offset},
};
// The interval-data legend's place is kept under LEGEND_3D.
constexpr legend_place_row idata_place_fields[] = {
    {"LEGEND_3D", "IDATA_POSITION", &scene_legend_place::location},
    {"LEGEND_3D", "IDATA_X_OFFSET", &scene_legend_place::horizontal_offset},
    {"LEGEND_3D", "IDATA_Y_OFFSET", &scene_legend_place::vertical_offset},
};

// The lithology legend's horizontal offset is a whole number in its menu.
struct lithology_legend_row {
    bool include = false;
    int32_t position = 0;
    // A member pointer must match the type of its member, and scene_legend_place holds this offset
    // as a double. The whole number is therefore read into this intermediate struct and converted
    // afterwards.
    int32_t x_offset = 0;
    double y_offset = 0;
};
using lithology_legend_field = option_field<lithology_legend_row>;
constexpr lithology_legend_field lithology_legend_fields[] = {
    {"3D_LITH_LEGEND", "INCLUDE", &lithology_legend_row::include},
    {"3D_LITH_LEGEND", "POSITION", &lithology_legend_row::position},
    {"3D_LITH_LEGEND", "X_OFFSET", &lithology_legend_row::x_offset},
    {"3D_LITH_LEGEND", "Y_OFFSET", &lithology_legend_row::y_offset},
};

using pattern_legend_row = option_field<pattern_legend_settings>;
// Only INCLUDE is listed because a member pointer of pattern_legend_settings cannot reach inside
// its nested place. The place is read separately through place_fields, with the same section name.
constexpr pattern_legend_row pattern_include_field[] = {{"INCLUDE", &pattern_legend_settings::include}};
// The order is significant: read_scene_options pairs these names by index with its patterns array,
// so entry 0 fills stratigraphy and entry 1 well_construction. Swapping them here alone would
// exchange the two legends' settings.
constexpr const char* pattern_legend_sections[] = {"3D_STRAT_LEGEND", "3D_WELL_CONST_LEGEND"};

using data_legend_row = option_field<data_legend_settings>;
constexpr data_legend_row data_legend_fields[] = {
    {"INCLUDE", &data_legend_settings::include},
    {"AUTO_DECIMALS", &data_legend_settings::auto_decimals},
    {"MANUAL_DECIMALS", &data_legend_settings::manual_decimals},
    {"SIZE", &data_legend_settings::size},
    {"FONT", &data_legend_settings::font},
    {"FRAME", &data_legend_settings::frame},
};
// Paired by index with the data array in read_scene_options: entry 0 fills idata, entry 1 pdata.
constexpr const char* data_legend_sections[] = {"IDATA_LEGEND", "PDATA_LEGEND"};

using surface_row = option_field<grid_surface_settings>;
// Two sections feed one struct, so the section stands in each row: the perimeter's colour and
// radius come from GRID_PERIMETER, the faults and the skirt from GRIDMAP.
constexpr surface_row surface_fields[] = {
    {"GRIDMAP", "PLOT_3D_FAULTS", &grid_surface_settings::plot_faults},
    {"GRIDMAP", "3D_FAULT_PANEL_COLOR", &grid_surface_settings::fault_colour},
    {"GRIDMAP", "3D_FAULT_LINE_WIDTH", &grid_surface_settings::fault_line_width},
    {"GRID_PERIMETER", "COLOR", &grid_surface_settings::perimeter_colour},
    {"GRID_PERIMETER", "RADIUS", &grid_surface_settings::perimeter_radius},
    {"GRIDMAP", "SKIRT_AUTOBASE", &grid_surface_settings::skirt_autobase},
    {"GRIDMAP", "SKIRT_BASE_ELEVATION", &grid_surface_settings::skirt_base_elevation},
    {"GRIDMAP", "SKIRT_FILL_BACKGROUND", &grid_surface_settings::skirt_fill_background},
    {"GRIDMAP", "SKIRT_BACKGROUND_COLOR", &grid_surface_settings::skirt_background_colour},
    {"GRIDMAP", "SKIRT_FILL_BASE", &grid_surface_settings::skirt_fill_base},
    {"GRIDMAP", "SKIRT_BASE_COLOR", &grid_surface_settings::skirt_base_colour},
    {"GRIDMAP", "SKIRT_FRAME", &grid_surface_settings::skirt_frame},
    {"GRIDMAP", "SKIRT_FRAME_CORNERS", &grid_surface_settings::skirt_frame_corners},
    {"GRIDMAP", "SKIRT_FRAME_TOP", &grid_surface_settings::skirt_frame_top},
    {"GRIDMAP", "SKIRT_FRAME_BASE", &grid_surface_settings::skirt_frame_base},
    {"GRIDMAP", "SKIRT_FRAME_COLOR", &grid_surface_settings::skirt_frame_colour},
    {"GRIDMAP", "SKIRT_FRAME_RADIUS", &grid_surface_settings::skirt_frame_radius},
    {"GRIDMAP", "SKIRT_DIVIDERS", &grid_surface_settings::skirt_dividers},
    {"GRIDMAP", "SKIRT_DIVIDER_COLOR", &grid_surface_settings::skirt_divider_colour},
    {"GRIDMAP", "SKIRT_DIVIDER_RADIUS", &grid_surface_settings::skirt_divider_radius},
    {"GRIDMAP", "SKIRT_BEVEL", &grid_surface_settings::skirt_bevel},
    {"GRIDMAP", "SKIRT_BEVEL_OFFSET", &grid_surface_settings::skirt_bevel_offset},
};

using scene_row = option_field<scene_options>;
// Covers just the direct members of scene_options; its nested legends, cage and surfaces are
// filled through their own tables.
constexpr scene_row scene_fields[] = {
    {"TABLES", "SYMBOL_TABLE", &scene_options::symbol_table},
    {"GENERAL", "3D_OUTPUT", &scene_options::batch_output},
    {"GENERAL", "3D_DISPLAY", &scene_options::batch_display},
};

// This object is constructed during static initialization. The tables it lists are constexpr, so
// they are ready by then whatever the order in which source files are initialized.
const option_table_registration scene_tables("scene", [] {
    std::vector<declared_key> keys;
    append_declared_keys(keys, cage_fields, "CAGE");
    append_declared_keys(keys, scene_legend_fields);
    append_declared_keys(keys, idata_place_fields);
    append_declared_keys(keys, place_fields, "PDATA_LEGEND");
    append_declared_keys(keys, lithology_legend_fields);
    // A section added to the array is declared by this loop without further change, but the
    // reading loop counts to a fixed 2 and needs its own edit.
    for (const char* section : pattern_legend_sections) {
        append_declared_keys(keys, pattern_include_field, section);
        append_declared_keys(keys, place_fields, section);
    }
    for (const char* section : data_legend_sections) {
        append_declared_keys(keys, data_legend_fields, section);
        append_declared_keys(keys, place_fields, section);
    }
    append_declared_keys(keys, surface_fields);
    append_declared_keys(keys, scene_fields);
    return keys;
});

} // namespace

scene_options read_scene_options()
{
    scene_options o;
    // A reference into the result, so everything read through it lands in the object returned at
    // the end.
    scene_legend_settings& l = o.legends;
    read_options(l, scene_legend_fields);
    lithology_legend_row lithology;
    read_options(lithology, lithology_legend_fields);
    // The braces follow member order: include, then the place as location, horizontal and vertical
    // offset. An X_OFFSET of 3 arrives as 3.0; without the explicit cast the int32_t to double
    // conversion would be a narrowing one, which braces reject.
    l.lithology = {lithology.include, {lithology.position, double(lithology.x_offset), lithology.y_offset}};
    pattern_legend_settings* patterns[] = {&l.stratigraphy, &l.well_construction};
    // The bound must equal the length of both patterns and pattern_legend_sections, since k
    // indexes the two together.
    for (int k = 0; k < 2; ++k) {
        read_options(*patterns[k], pattern_include_field, pattern_legend_sections[k]);
        read_options(patterns[k]->place, place_fields, pattern_legend_sections[k]);
    }
    // Distinct from idata.place: this one comes from the IDATA_ keys of LEGEND_3D, while
    // idata.place is read from IDATA_LEGEND below.
    read_options(l.idata_place, idata_place_fields);
    // The loop below reads the same three keys into pdata.place, so both members receive the same
    // place.
    read_options(l.pdata_place, place_fields, "PDATA_LEGEND");
    data_legend_settings* data[] = {&l.idata, &l.pdata};
    for (int k = 0; k < 2; ++k) {
        // With k = 1, for example, PDATA_LEGEND supplies both the fields of l.pdata and, in the
        // next call, its place.
        read_options(*data[k], data_legend_fields, data_legend_sections[k]);
        read_options(data[k]->place, place_fields, data_legend_sections[k]);
    }
    read_options(o.cage, cage_fields, "CAGE");
    read_options(o.surfaces, surface_fields);
    read_options(o, scene_fields);
    return o;
}
