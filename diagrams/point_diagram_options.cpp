/*
 * Binds stored settings to three option records by constant tables that pair a key with a pointer
 * to member. The same tables serve twice: the registration lists their keys as declared, and the
 * readers fill a record from them. Keys that repeat per label item or axis side are kept once with
 * a '*' and expanded when needed. The ternary and scattergram readers call the point-map reader
 * for their nested record. A section name passed beside a table has to be the same in the
 * registration and in the reader.
 */
#include "diagrams/point_diagram_options.h"

#include <iterator>
#include <string>
#include <vector>

#include "commands/declared_options.h"

namespace {

using pointmap_row = option_field<pointmap_options>;
using P = pointmap_options;
// Rows of this table name their own section, so neither the registration nor the reader passes one
// with it. The compiler checks the member but not the key text: a misspelt key still builds and
// misses the stored setting.
constexpr pointmap_row pointmap_fields[] = {
    {"MAP", "X_COLUMN", &P::x_column},
    {"MAP", "Y_COLUMN", &P::y_column},
    {"MAP", "Z_COLUMN", &P::z_column},
    {"SYMAP", "PLOT_SYMBOLS", &P::plot_symbols},
    {"SYMAP", "PLOT_UNISYM", &P::plot_unisym},
    {"SYMAP", "UNISYM_SYMBOL", &P::unisym_symbol},
    {"SYMAP", "UNISYM_FIXED", &P::unisym_fixed},
    {"SYMAP", "UNISYM_FIXED_SIZE", &P::unisym_fixed_size},
    {"SYMAP", "UNISYM_Z_COLUMN", &P::unisym_z_column},
    {"SYMAP", "UNISYM_LINEAR", &P::unisym_linear},
    {"SYMAP", "UNISYM_SCALER", &P::unisym_scaler},
    {"SYMAP", "UNISYM_MIN", &P::unisym_min},
    {"SYMAP", "UNISYM_MAX", &P::unisym_max},
    {"SYMAP", "PLOT_COLMSYM", &P::plot_colmsym},
    {"SYMAP", "COLMSYM_SYMBOL_COLUMN", &P::colmsym_symbol_column},
    {"SYMAP", "COLMSYM_FIXED", &P::colmsym_fixed},
    {"SYMAP", "COLMSYM_FIXED_SIZE", &P::colmsym_fixed_size},
    {"SYMAP", "COLMSYM_Z_COLUMN", &P::colmsym_z_column},
    {"SYMAP", "COLMSYM_LINEAR", &P::colmsym_linear},
    {"SYMAP", "COLMSYM_SCALER", &P::colmsym_scaler},
    {"SYMAP", "COLMSYM_MIN", &P::colmsym_min},
    {"SYMAP", "COLMSYM_MAX", &P::colmsym_max},
    {"SYMAP", "PLOT_CIRCSYM", &P::plot_circsym},
    {"SYMAP", "CIRCSYM_PERIMETER_THICKNESS", &P::circsym_perimeter_thickness},
    {"SYMAP", "FILL_CIRCSYM", &P::fill_circsym},
    {"SYMAP", "MONOCHROME_CIRCSYM", &P::monochrome_circsym},
    {"SYMAP", "MONOCHROME_CIRCSYM_COLOR", &P::monochrome_circsym_color},
    {"SYMAP", "CIRCSYM_COLOR_COLUMN", &P::circsym_color_column},
    {"SYMAP", "CIRCSYM_FIXED", &P::circsym_fixed},
    {"SYMAP", "CIRCSYM_FIXED_SIZE", &P::circsym_fixed_size},
    {"SYMAP", "CIRCSYM_Z_COLUMN", &P::circsym_z_column},
    {"SYMAP", "CIRCSYM_LINEAR", &P::circsym_linear},
    {"SYMAP", "CIRCSYM_SCALER", &P::circsym_scaler},
    {"SYMAP", "CIRCSYM_MIN", &P::circsym_min},
    {"SYMAP", "CIRCSYM_MAX", &P::circsym_max},
    {"SYMAP", "PLOT_TABSYM", &P::plot_tabsym},
    {"SYMAP", "TABSYM_Z_COLUMN", &P::tabsym_z_column},
    {"TABLES", "SYMBOL_RANGE_TABLE", &P::symbol_range_table},
    {"RADLAB", "PLOT_LABELS", &P::plot_labels},
    {"RADLAB", "AUTO_OFFSET", &P::auto_offset},
    {"RADLAB", "ORIENTATION", &P::orientation},
    {"RADLAB", "FONT_SIZE", &P::font_size},
    {"RADLAB", "OFFSET", &P::offset},
    {"RADLAB", "PERIMETER_POINTER", &P::perimeter_pointer},
    {"RADLAB", "PERIMETER_FRAME", &P::perimeter_frame},
    {"RADLAB", "FRAME_COLOR", &P::frame_color},
    {"RADLAB", "FRAME_THICKNESS", &P::frame_thickness},
    {"RADLAB", "PERIMETER_LEADER", &P::perimeter_leader},
    {"RADLAB", "LEADER_COLOR", &P::leader_color},
    {"RADLAB", "LEADER_THICKNESS", &P::leader_thickness},
};

// The keys of one label item, '*' standing for its number.
using label_row = option_field<pointmap_options::label_item>;
using L = pointmap_options::label_item;
constexpr label_row label_item_fields[] = {
    {"PLOT_*", &L::plot},           {"COLUMN_*", &L::column}, {"FOREGROUND_*", &L::foreground},
    {"OPAQUE_*", &L::opaque},       {"BACKGROUND_*", &L::background}, {"PREFIX_*", &L::prefix},
    {"SUFFIX_*", &L::suffix},
};

// Expands the label rows for one item: with 3, COLUMN_* becomes COLUMN_3. Callers use fields()
// within the expression that makes the temporary, which dies at the end of it, so do not keep a
// pointer or reference into it.
generated_option_fields<L> label_item_rows(int item)
{
    generated_option_fields<L> rows;
    rows.add_stemmed(std::to_string(item), label_item_fields);
    return rows;
}

using ternary_row = option_field<ternary_options>;
using T = ternary_options;
// A row of two parts takes the section passed with the table, TERNARY; one of three parts names
// its own. So PLOT_LABELS can stand here twice: under TERNARY it fills plot_labels, under RADLAB
// plot_point_labels.
constexpr ternary_row ternary_fields[] = {
    {"UPPER_COLUMN", &T::upper_column},
    {"LEFT_COLUMN", &T::left_column},
    {"RIGHT_COLUMN", &T::right_column},
    {"PRIMARY_TITLE", &T::primary_title},
    {"PRIMARY_TITLE_FONT", &T::primary_title_font},
    {"SECONDARY_TITLE", &T::secondary_title},
    {"SECONDARY_TITLE_FONT", &T::secondary_title_font},
    {"LEFT_TITLE", &T::left_title},
    {"RIGHT_TITLE", &T::right_title},
    {"UPPER_TITLE", &T::upper_title},
    {"VERTEX_TITLE_FONT", &T::vertex_title_font},
    {"DIVISION_INTERVAL", &T::division_interval},
    {"PLOT_LABELS", &T::plot_labels},
    {"LABEL_COLOR", &T::label_color},
    {"PLOT_PERIMETER", &T::plot_perimeter},
    {"PERIMETER_LTYPE", &T::perimeter_ltype},
    {"PLOT_TICKS", &T::plot_ticks},
    {"TICK_COLOR", &T::tick_color},
    {"PLOT_MAJOR_GRID", &T::plot_major_grid},
    {"MAJOR_GRID_LTYPE", &T::major_grid_ltype},
    {"PLOT_MINOR_GRID", &T::plot_minor_grid},
    {"MINOR_GRID_LTYPE", &T::minor_grid_ltype},
    {"GRID_DENSITY", &T::grid_density},
    {"CONTOURS", "INCLUDE_CONTOURS", &T::include_contours},
    {"COLORFILL", "INCLUDE_COLORFILL", &T::include_colorfill},
    {"2D_COLOR_LEGEND", "ACTIVE", &T::color_legend},
    {"SMOOTH_GRID", &T::smooth_grid},
    {"SMOOTHING_PASSES", &T::smoothing_passes},
    {"SMOOTHING_FILTER_SIZE", &T::smoothing_filter_size},
    {"SYMAP", "PLOT_SYMBOLS", &T::plot_symbols},
    {"RADLAB", "PLOT_LABELS", &T::plot_point_labels},
};

using axis_row = option_field<scatter_axis_settings>;
using A = scatter_axis_settings;
// The keys of one side, '*' standing for WEST, EAST, SOUTH or NORTH.
constexpr axis_row axis_fields[] = {
    {"PLOT_*_AXIS", &A::plot_axis},     {"*_PLOT_TICKS", &A::plot_ticks},   {"*_TICK_SIZE", &A::tick_size},
    {"*_TICK_COLOR", &A::tick_color},   {"*_PLOT_LABELS", &A::plot_labels}, {"*_LABEL_FONT", &A::label_font},
    {"*_PLOT_TITLE", &A::plot_title},   {"*_TITLE_FONT", &A::title_font},   {"*_TITLE", &A::title},
};
constexpr const char* axis_sides[] = {"WEST", "EAST", "SOUTH", "NORTH"};

// The '*' may stand inside a key or at its front: with WEST, PLOT_*_AXIS gives PLOT_WEST_AXIS and
// *_TITLE gives WEST_TITLE.
generated_option_fields<A> axis_rows(const char* side)
{
    generated_option_fields<A> rows;
    rows.add_stemmed(side, axis_fields);
    return rows;
}

using scattergram_row = option_field<scattergram_options>;
using S = scattergram_options;
// The four sides and the points have no row, as the reader fills them separately. fixed_symbols,
// symbol_number, symbol_color and symbol_size have none either, so a record read here keeps their
// defaults: false, 14, 255 and 2.5.
constexpr scattergram_row scattergram_fields[] = {
    {"X_COLUMN", &S::x_column},
    {"Y_COLUMN", &S::y_column},
    {"LOG_X", &S::log_x},
    {"LOG_Y", &S::log_y},
    {"PLOT_CONNECTORS", &S::plot_connectors},
    {"CONNCETOR_LTYPE", &S::connector_ltype},  // the key as stored files spell it
    {"PLOT_SMOOTHIE", &S::plot_smoothie},
    {"SMOOTHING_FACTOR", &S::smoothing_factor},
    {"SMOOTHIE_LTYPE", &S::smoothie_ltype},
    {"PLOT_REGRESSION", &S::plot_regression},
    {"REGRESSION_LTYPE", &S::regression_ltype},
    {"SHOW_REGRESSION_REPORT", &S::show_regression_report},
    {"PLOT_BORDER_ANNOTATION", &S::plot_border_annotation},
    {"PLOT_MAJOR_HORS", &S::plot_major_hors},
    {"MAJOR_HOR_LTYPE", &S::major_hor_ltype},
    {"PLOT_MAJOR_VERTS", &S::plot_major_verts},
    {"MAJOR_VERT_LTYPE", &S::major_vert_ltype},
    {"PLOT_MINOR_HORS", &S::plot_minor_hors},
    {"MINOR_HOR_LTYPE", &S::minor_hor_ltype},
    {"PLOT_MINOR_VERTS", &S::plot_minor_verts},
    {"MINOR_VERT_LTYPE", &S::minor_vert_ltype},
    {"DIAGRAM_WIDTH", &S::diagram_width},
    {"DIAGRAM_HEIGHT", &S::diagram_height},
    {"MANUAL_RANGE", &S::manual_range},
    {"X_MIN_RANGE", &S::x_min_range},
    {"X_MAX_RANGE", &S::x_max_range},
    {"Y_MIN_RANGE", &S::y_min_range},
    {"Y_MAX_RANGE", &S::y_max_range},
    {"MANUAL_SUBDIVISIONS", &S::manual_subdivisions},
    {"X_MINOR_SUBDIVISIONS", &S::x_minor_subdivisions},
    {"X_MAJOR_SUBDIVISIONS", &S::x_major_subdivisions},
    {"Y_MINOR_SUBDIVISIONS", &S::y_minor_subdivisions},
    {"Y_MAJOR_SUBDIVISIONS", &S::y_major_subdivisions},
    {"PLOT_POLYNOMIAL", &S::plot_polynomial},
    {"POLYNOMIAL_ORDER", &S::polynomial_order},
    {"POLYNOMIAL_LTYPE", &S::polynomial_ltype},
    {"SHOW_POLYNOMIAL_REPORT", &S::show_polynomial_report},
    {"SYMAP", "PLOT_SYMBOLS", &S::plot_symbols},
    {"RADLAB", "PLOT_LABELS", &S::plot_labels},
};

// Entry k belongs to axis_sides[k]: index 2 pairs SOUTH with south_axis. Change both arrays
// together; a swapped pair would still compile and load one side's settings into another.
scatter_axis_settings scattergram_options::* const axis_members[] = {
    &S::west_axis, &S::east_axis, &S::south_axis, &S::north_axis};

// Constructed with the program's static objects, so no function here calls it. A table or section
// added to a reader below has to be added here too, or its keys are read without being declared.
const option_table_registration point_diagram_tables("point diagrams", [] {
    std::vector<declared_key> keys;
    append_declared_keys(keys, pointmap_fields);
    // Eight items of seven keys give 56 keys, PLOT_1 to SUFFIX_8; there is no item 0.
    for (int item = 1; item <= 8; ++item) append_declared_keys(keys, label_item_rows(item).fields(), "RADLAB");
    append_declared_keys(keys, ternary_fields, "TERNARY");
    append_declared_keys(keys, scattergram_fields, "SCATTERGRAM");
    for (const char* side : axis_sides) append_declared_keys(keys, axis_rows(side).fields(), "SCATTERGRAM");
    return keys;
});

} // namespace

// Fills the plain fields first, then the numbered label items inside the same record. labels[0] is
// not read and keeps its defaults, so its plot flag stays false.
pointmap_options read_pointmap_options()
{
    pointmap_options o = read_table(pointmap_fields);
    for (int item = 1; item <= 8; ++item) read_options(o.labels[item], label_item_rows(item).fields(), "RADLAB");
    return o;
}

// SYMAP PLOT_SYMBOLS and RADLAB PLOT_LABELS reach the result twice, in this record and in points,
// so code that changes one copy has to consider the other.
ternary_options read_ternary_options()
{
    // This comes first because it makes the whole record; nested records assigned earlier would be
    // replaced.
    ternary_options o = read_table(ternary_fields, "TERNARY");
    o.points = read_pointmap_options();
    o.intervals = read_interval_confirmation_options();
    o.contour_lines = read_contour_layer_options();
    return o;
}

scattergram_options read_scattergram_options()
{
    scattergram_options o = read_table(scattergram_fields, "SCATTERGRAM");
    // For k = 1 the keys are built with EAST, as in EAST_TICK_SIZE, and o.*axis_members[1] is
    // o.east_axis.
    for (size_t k = 0; k < std::size(axis_sides); ++k)
        read_options(o.*axis_members[k], axis_rows(axis_sides[k]).fields(), "SCATTERGRAM");
    o.points = read_pointmap_options();
    return o;
}
