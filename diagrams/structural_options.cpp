/*
 * Maps settings, by section and key, to members of the structural diagrams' option structures and
 * reads them into one structure per command. The same constant tables serve twice: the
 * registration objects list their keys as declared, and the read functions fill the structures
 * from them, so a new row takes effect in both places. Each command's reader first fills its flat
 * members, then adds nested parts such as the rose, the statistics legend or the point layer
 * through other readers, some of them only when a flag just read asks for them.
 */
#include "diagrams/structural_options.h"

#include <vector>

#include "commands/declared_options.h"

namespace {

using rose_row = option_field<rose_options>;

// Kept apart from rose_fields because read_rose_options reads it only on request. The key is
// declared in either case.
constexpr rose_row rose_endpoint_fields[] = {
    {"ROSE", "ENDPOINT_BASED", &rose_options::endpoint},
};

// Has a row for each member of rose_options except endpoint. Switches and their values are
// separate rows, so a filter's limits are read even while the filter is off, and whoever uses them
// must test the switch first.
constexpr rose_row rose_fields[] = {
    {"ROSE", "FREQUENCY_DIAGRAM", &rose_options::frequency},
    {"ROSE", "FULL_DIAGRAM", &rose_options::full},
    {"AZIMUTH_FILTER", "FILTER_1", &rose_options::filter1},
    {"AZIMUTH_FILTER", "FILTER_1_MIN", &rose_options::filter1_min},
    {"AZIMUTH_FILTER", "FILTER_1_MAX", &rose_options::filter1_max},
    {"AZIMUTH_FILTER", "FILTER_2", &rose_options::filter2},
    {"AZIMUTH_FILTER", "FILTER_2_MIN", &rose_options::filter2_min},
    {"AZIMUTH_FILTER", "FILTER_2_MAX", &rose_options::filter2_max},
    {"LENGTH_FILTER", "MIN_LENGTH_FILTER", &rose_options::min_length_on},
    {"LENGTH_FILTER", "MIN_LENGTH", &rose_options::min_length},
    {"LENGTH_FILTER", "MAX_LENGTH_FILTER", &rose_options::max_length_on},
    {"LENGTH_FILTER", "MAX_LENGTH", &rose_options::max_length},
    {"ROSE", "ROTATE_DATA", &rose_options::rotate},
    {"ROSE", "ROTATION_AMOUNT", &rose_options::rotation},
    {"ROSE", "BIDIRECTIONAL", &rose_options::bidirectional},
    {"ROSE", "PLOT_CIRCLES", &rose_options::circles},
    {"ROSE", "CIRCLE_COLOR", &rose_options::circle_colour},
    {"ROSE", "MANUAL_CIRCLE_SPACING", &rose_options::manual_spacing},
    {"ROSE", "CIRCLE_SPACING", &rose_options::spacing},
    {"ROSE", "PLOT_AXIS_LABELS", &rose_options::axis_labels},
    {"ROSE", "AXIS_LABEL_COLOR", &rose_options::axis_label_colour},
    {"ROSE", "AXIS_LABEL_SIZE", &rose_options::axis_label_size},
    {"ROSE", "PERCENT_LABELS", &rose_options::percent_labels},
    {"ROSE", "PLOT_RAYS", &rose_options::rays},
    {"ROSE", "RAY_COLOR", &rose_options::ray_colour},
    {"ROSE", "RAY_SPACING", &rose_options::ray_spacing},
    {"ROSE", "PLOT_RAY_LABELS", &rose_options::ray_labels},
    {"ROSE", "RADIAL_RAY_LABELS", &rose_options::radial_ray_labels},
    {"ROSE", "RAY_LABEL_FONT", &rose_options::ray_label_font},
    {"ROSE", "RAY_LABEL_SPACING", &rose_options::ray_label_spacing},
    {"ROSE", "PLOT_PETALS", &rose_options::petals},
    {"ROSE", "PETAL_OUTLINE_COLOR", &rose_options::petal_outline_colour},
    {"ROSE", "PETAL_OUTLINE_THICKNESS", &rose_options::petal_outline_thickness},
    {"ROSE", "TRANSPARENT_PETALS", &rose_options::transparent_petals},
    {"ROSE", "FILL_COLOR", &rose_options::fill_colour},
    {"ROSE", "CELL_WIDTH", &rose_options::cell_width},
    {"ROSE", "PLOT_MEAN_RAY", &rose_options::mean_ray},
    {"ROSE", "MEAN_RAY_COLOR", &rose_options::mean_ray_colour},
    {"ROSE", "MEAN_RAY_THICKNESS", &rose_options::mean_ray_thickness},
    {"ROSE", "PLOT_MEAN_ARC", &rose_options::mean_arc},
    {"ROSE", "MEAN_ARC_COLOR", &rose_options::mean_arc_colour},
    {"ROSE", "MEAN_ARC_THICKNESS", &rose_options::mean_arc_thickness},
    {"ROSE", "CONFIDENCE_INTERVAL", &rose_options::confidence_level},
    {"ROSE", "PLOT_TITLE", &rose_options::title},
    {"ROSE", "TITLE", &rose_options::title_text},
    {"ROSE", "TITLE_FONT", &rose_options::title_font},
    {"ROSE", "MINIMUM_RADIUS", &rose_options::minimum_radius},
    {"ROSE", "PLOT_LEGEND", &rose_options::legend},
};

// A member of the text table's styles, as a member of the legend options.
template <class M>
constexpr M statistics_legend_options::*table_style(M text_table_fields::*member)
{
    // A pointer to a base class member converts implicitly to a pointer to a derived class member,
    // and the return type makes that happen here. It is needed because
    // &statistics_legend_options::Title would still have the type of a text_table_fields member,
    // the class that declares it.
    return member;
}

// Read from the section of the diagram.
constexpr option_field<statistics_legend_options> statistics_legend_fields[] = {
    {"LEGEND_WIDTH", &statistics_legend_options::width},
    {"LEGEND_HEIGHT", &statistics_legend_options::height},
    {"LEGEND_X_OFFSET", &statistics_legend_options::x_offset},
    {"LEGEND_Y_OFFSET", &statistics_legend_options::y_offset},
    {"LEGEND_BORDER_LTYPE", table_style(&text_table_fields::BorderLtype)},
    {"LEGEND_PLOT_TITLE", table_style(&text_table_fields::PlotTitle)},
    {"LEGEND_TITLE", table_style(&text_table_fields::Title)},
    {"LEGEND_TITLE_COLOR", table_style(&text_table_fields::TitleColor)},
    {"LEGEND_PLOT_HOR_DIVIDERS", table_style(&text_table_fields::PlotHorzDividers)},
    {"LEGEND_HOR_DIVIDER_LTYPE", table_style(&text_table_fields::HorzDividerLtype)},
    {"LEGEND_PLOT_VERT_DIVIDER", table_style(&text_table_fields::PlotVertDividers)},
    {"LEGEND_VERT_DIVIDER_LTYPE", table_style(&text_table_fields::VertDividerLtype)},
    {"LEFT_JUSTIFICATION", table_style(&text_table_fields::LeftJustify)},
    {"LEFT_COLOR", table_style(&text_table_fields::LeftColor)},
    {"RIGHT_JUSTIFICATION", table_style(&text_table_fields::RightJustify)},
    {"RIGHT_COLOR", table_style(&text_table_fields::RightColor)},
    {"LEGEND_PLOT_BORDER", table_style(&text_table_fields::PlotBorder)},
};
// The sections whose legend keys are declared. read_statistics_legend_options takes whatever
// section it is given, so a further diagram with this legend needs its section added here too, or
// its keys are read without being declared.
constexpr const char* statistics_legend_sections[] = {"ROSE", "STEREO", "3POINT_CONTOUR"};

// Covers the flat members only; rose and legend in the same structure come from their own readers.
constexpr option_field<rose_command_options> rose_column_fields[] = {
    {"ROSE", "STRIKE_COLUMN", &rose_command_options::strike_column},
    {"ROSE", "X1_COLUMN", &rose_command_options::x1_column},
    {"ROSE", "Y1_COLUMN", &rose_command_options::y1_column},
    {"ROSE", "X2_COLUMN", &rose_command_options::x2_column},
    {"ROSE", "Y2_COLUMN", &rose_command_options::y2_column},
};

// Used by read_rose_map_options alone. The other fracture rose reader leaves these three members
// at zero and false.
constexpr option_field<fracture_rose_options> rose_map_fields[] = {
    {"ROSE_MAP", "ROSE_WIDTH", &fracture_rose_options::rose_width},
    {"ROSE_MAP", "ROSE_HEIGHT", &fracture_rose_options::rose_height},
    {"MAP_BORDER", "PLOT_BORDER", &fracture_rose_options::plot_border},
};

// The object is not used again by name; it exists for what its constructor does with the title and
// the key list. It declares the legend keys for all three sections, those of the stereonet and the
// three-point map included, so the registrations further down leave them out.
const option_table_registration rose_tables("rose diagrams", [] {
    std::vector<declared_key> keys;
    append_declared_keys(keys, rose_endpoint_fields);
    append_declared_keys(keys, rose_fields);
    for (const char* section : statistics_legend_sections) append_declared_keys(keys, statistics_legend_fields, section);
    append_declared_keys(keys, rose_column_fields);
    append_declared_keys(keys, rose_map_fields);
    return keys;
});

using contour_row = option_field<three_point_contour_options>;
// The rows name no section, so it has to be passed along both when the keys are declared and when
// they are read. The symbol's number and colour are missing here because they come together from
// one setting, through three_point_symbol_fields.
constexpr contour_row three_point_contour_fields[] = {
    {"X1", &three_point_contour_options::x1},
    {"Y1", &three_point_contour_options::y1},
    {"Z1", &three_point_contour_options::z1},
    {"X2", &three_point_contour_options::x2},
    {"Y2", &three_point_contour_options::y2},
    {"Z2", &three_point_contour_options::z2},
    {"X3", &three_point_contour_options::x3},
    {"Y3", &three_point_contour_options::y3},
    {"Z3", &three_point_contour_options::z3},
    {"CONTOUR_INTERVAL", &three_point_contour_options::contour_interval},
    {"CONTOUR_STYLE", &three_point_contour_options::contour_style},
    {"LABEL_INTERVAL", &three_point_contour_options::label_interval},
    {"LABELED_CONTOUR_STYLE", &three_point_contour_options::labeled_contour_style},
    {"CONTOUR_LABEL_SIZE", &three_point_contour_options::contour_label_size},
    {"PLOT_SYMBOLS", &three_point_contour_options::plot_symbols},
    {"SYMBOL_SIZE", &three_point_contour_options::symbol_size},
    {"PLOT_ELEVATIONS", &three_point_contour_options::plot_elevations},
    {"ELEVATION_COLOR", &three_point_contour_options::elevation_colour},
    {"ELEVATION_SIZE", &three_point_contour_options::elevation_size},
    {"PLOT_STATISTICS", &three_point_contour_options::plot_statistics},
};
// The symbol setting holds the number and the colour the map draws with.
struct symbol_option {
    // A temporary holder: a table row fills one member, while the map's options keep the number
    // and the colour in two. read_three_point_contour_options splits it.
    symbol_value symbol;
};
constexpr option_field<symbol_option> three_point_symbol_fields[] = {
    {"SYMBOL_NUMBER", &symbol_option::symbol},
};
// Must stay equal to the matching entry of statistics_legend_sections, since the legend is
// declared under that entry but read under this name.
constexpr const char* three_point_contour_section = "3POINT_CONTOUR";

// Both tables need the section argument, as their rows carry none.
const option_table_registration three_point_contour_tables("three-point contours", [] {
    std::vector<declared_key> keys;
    append_declared_keys(keys, three_point_contour_fields, three_point_contour_section);
    append_declared_keys(keys, three_point_symbol_fields, three_point_contour_section);
    return keys;
});

using stereo_row = option_field<stereo_options>;
// Draws on several sections besides STEREO. Members without a row are filled by
// read_stereo_options: the interval confirmation, the point layer with its plot_points flag, the
// legend blocks and the overlay's libraries.
constexpr stereo_row stereo_fields[] = {
    {"STEREO", "DATA_TYPE", &stereo_options::data_type},
    {"STEREO", "RIGHT_HAND_RULE", &stereo_options::right_hand_rule},
    {"STEREO", "STRIKE_COLUMN", &stereo_options::strike_column},
    {"STEREO", "DIP_COLUMN", &stereo_options::dip_column},
    {"STEREO", "RAKE_COLUMN", &stereo_options::rake_column},
    {"STEREO", "EQUAL_AREA", &stereo_options::equal_area},
    {"STEREO", "PLOT_GREAT_CIRCLES", &stereo_options::plot_great_circles},
    {"STEREO", "GREAT_CIRCLE_STYLE", &stereo_options::great_circle_style},
    {"STEREO", "GREAT_CIRCLE_LTYPE", &stereo_options::great_circle_line},
    {"STEREO", "GREAT_CIRCLE_LTYPE_COLUMN", &stereo_options::great_circle_line_column},
    {"CONTOURS", "INCLUDE_CONTOURS", &stereo_options::include_contours},
    {"COLORFILL", "INCLUDE_COLORFILL", &stereo_options::include_colorfill},
    {"COLORFILL", "SKIP_LOW_VALUES", &stereo_options::skip_low_values},
    {"COLORFILL", "LOW_CUTOFF", &stereo_options::low_cutoff},
    {"2D_COLOR_LEGEND", "ACTIVE", &stereo_options::colour_legend},
    {"STEREO", "PLOT_MEAN", &stereo_options::plot_mean},
    {"STEREO", "MEAN_SYMBOL", &stereo_options::mean_symbol},
    {"STEREO", "MEAN_SYMBOL_SIZE", &stereo_options::mean_symbol_size},
    {"STEREO", "MEAN_LABEL", &stereo_options::mean_label},
    {"STEREO", "MEAN_LABEL_COLOR", &stereo_options::mean_label_colour},
    {"STEREO", "MEAN_LABEL_SIZE", &stereo_options::mean_label_size},
    {"STEREO", "BEST_FIT_CIRCLE", &stereo_options::best_fit_circle},
    {"STEREO", "BEST_FIT_CIRCLE_STYLE", &stereo_options::best_fit_line},
    {"STEREO", "PLOT_TITLE", &stereo_options::plot_title},
    {"STEREO", "TITLE", &stereo_options::title},
    {"STEREO", "TITLE_COLOR", &stereo_options::title_colour},
    {"STEREO", "TITLE_SIZE", &stereo_options::title_size},
    {"STEREO", "TITLE_POSITION", &stereo_options::title_position},
    {"STEREO", "PLOT_SYMBOL_INDEX", &stereo_options::plot_symbol_index},
    {"STEREO", "PLOT_STATISTICS", &stereo_options::plot_statistics},
    {"STEREO", "BACKGROUND_LTYPE", &stereo_options::background_line},
    {"STEREO", "PLOT_PERIMETER", &stereo_options::plot_perimeter},
    {"STEREO", "PLOT_TICK_MARKS", &stereo_options::plot_tick_marks},
    {"STEREO", "PLOT_NORTH_LABEL", &stereo_options::plot_north_label},
    {"STEREO", "PLOT_AZIMUTH_LINES", &stereo_options::plot_azimuth_lines},
    {"STEREO", "AZIMUTH_LINE_SPACING", &stereo_options::azimuth_line_spacing},
    {"STEREO", "PLOT_DIP_CIRCLES", &stereo_options::plot_dip_circles},
    {"STEREO", "DIP_CIRCLE_SPACING", &stereo_options::dip_circle_spacing},
    {"STEREO", "STEP_FUNCTION", &stereo_options::step_function},
    {"STEREO", "STEP_FUNCTION_SEARCH_AREA", &stereo_options::search_area},
    {"STEREO", "GAUSSIAN_WEIGHTING_FACTOR", &stereo_options::gaussian_factor},
    {"STEREO", "GAUSSIAN_MIN_VALUE", &stereo_options::gaussian_min},
    {"STEREO", "STD_UNITS", &stereo_options::std_units},
    {"STEREO", "EXPECTED_POINTS", &stereo_options::expected_points},
    {"COLORFILL", "FALSE_COLOR", &stereo_options::fill_false_colour},
    {"COLORFILL", "TRUE_COLOR", &stereo_options::fill_true_colour},
    {"TABLES", "COLORFILL_TABLE", &stereo_options::fill_table},
    {"COLORFILL", "COLOR_SCHEME", &stereo_options::fill_scheme},
    {"STEREO", "PLOT_SMALL_CIRCLES", &stereo_options::plot_small_circles},
    {"STEREO", "SMALL_CIRCLE_SPACING", &stereo_options::small_circle_spacing},
    {"STEREO", "OVERLAY_AGL", &stereo_options::overlay},
    {"STEREO", "AGL_FILE_NAME", &stereo_options::overlay_file},
};
// The points are drawn when either layer is on.
struct stereo_point_layers {
    // Lives only while the options are read; what the stereonet receives is the two flags joined
    // into plot_points.
    bool symbols = false, labels = false;
};
constexpr option_field<stereo_point_layers> stereo_point_layer_fields[] = {
    {"SYMAP", "PLOT_SYMBOLS", &stereo_point_layers::symbols},
    {"RADLAB", "PLOT_LABELS", &stereo_point_layers::labels},
};

// Lists just the tables of this file. The keys behind the nested readers, such as those of the
// point map, are not added here.
const option_table_registration stereo_tables("stereonet", [] {
    std::vector<declared_key> keys;
    append_declared_keys(keys, stereo_fields);
    append_declared_keys(keys, stereo_point_layer_fields);
    return keys;
});

} // namespace

// The flat table has to be read first, since its flags decide which of the larger nested groups
// are read at all. A group that was skipped holds no settings, so test plot_points,
// plot_symbol_index or overlay before using the matching member.
stereo_options read_stereo_options()
{
    stereo_options o = read_table(stereo_fields);
    // A cutoff left in the settings must not act while its switch is off. With LOW_CUTOFF at 2 and
    // SKIP_LOW_VALUES off, the 2 read a moment ago is replaced by this far negative value.
    if (!o.skip_low_values) o.low_cutoff = -9.99999e26;
    o.intervals = read_interval_confirmation_options();
    const stereo_point_layers layers = read_table(stereo_point_layer_fields);
    // Labels without symbols still need the point layer: symbols false and labels true give true,
    // and the point map's options are read.
    o.plot_points = layers.symbols || layers.labels;
    if (o.plot_points) o.point_layer = read_pointmap_options();
    if (o.plot_symbol_index) o.legend_block = read_legend_options();
    if (o.overlay) o.overlay_libraries = read_plot_library_tables();
    // Read even when plot_statistics is off, unlike the groups above.
    o.legend = read_statistics_legend_options("STEREO");
    return o;
}

// Combines three reads of the same section: the flat members, the symbol and the statistics
// legend.
three_point_contour_options read_three_point_contour_options()
{
    three_point_contour_options o = read_table(three_point_contour_fields, three_point_contour_section);
    const symbol_option symbol = read_table(three_point_symbol_fields, three_point_contour_section);
    // One SYMBOL_NUMBER setting supplies both values; no separate key for the symbol's colour is
    // read.
    o.symbol_number = symbol.symbol.number;
    o.symbol_colour = symbol.symbol.colour;
    o.legend = read_statistics_legend_options(three_point_contour_section);
    return o;
}

// Shared by the three commands that draw roses. With endpoint_from_settings false the
// ENDPOINT_BASED setting is ignored, so a value meant for the ROSE command cannot switch the
// fracture roses to end points.
rose_options read_rose_options(bool endpoint_from_settings)
{
    rose_options o = read_table(rose_fields);
    // Fills the one extra member in the existing structure; a second read_table would return a new
    // one instead.
    if (endpoint_from_settings) read_options(o, rose_endpoint_fields);
    return o;
}

// The section decides whose legend is read, as the key names are the same for each diagram.
statistics_legend_options read_statistics_legend_options(const std::string& section)
{
    return read_table(statistics_legend_fields, section);
}

rose_command_options read_rose_command_options()
{
    // This assignment sets the whole structure, so it has to come before rose and legend are
    // filled, or it would overwrite them.
    rose_command_options o = read_table(rose_column_fields);
    o.rose = read_rose_options(true);
    o.legend = read_statistics_legend_options("ROSE");
    return o;
}

// Leaves the rose size, the map border and the diagram size at their defaults, as these belong to
// the map.
fracture_rose_options read_fracture_rose_options()
{
    fracture_rose_options o;
    o.rose = read_rose_options(false);
    o.legend = read_statistics_legend_options("ROSE");
    return o;
}

// Adds to the fracture rose the members that place roses on a map. The rose and its legend still
// come from the ROSE section, so both commands share those settings.
fracture_rose_options read_rose_map_options()
{
    fracture_rose_options o = read_table(rose_map_fields);
    o.diagram_size = read_diagram_size_options();
    o.rose = read_rose_options(false);
    o.legend = read_statistics_legend_options("ROSE");
    return o;
}
