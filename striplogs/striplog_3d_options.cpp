// The declared options of the 3D striplog: one table of the layout's own
// keys, and the rows of each column and each data track, made from the
// column's or the track's key prefix.
#include <span>
#include <string>
#include <vector>

#include "commands/declared_options.h"
#include "striplogs/striplog_3d.h"

namespace {

// Ties option keys to the members of striplog_3d_options and fills that structure from them. The
// layout's keys stand in a constant table, while the rows of the columns and data tracks are
// generated from a prefix, once for the whole run. The same rows serve both to declare the keys
// and to read them, so the two cannot drift apart. What links a generated row set to its member is
// its position in the list alone, so the list of prefixes and the lookup of columns must keep the
// same order.
const char* const log3d = "LOG3D";

using log3d_row = option_field<striplog_3d_options>;
// Rows with one key text belong to LOG3D, which is passed along wherever this table is used. The
// LOG_CLIP rows carry their own first key instead, since the clip window is kept outside LOG3D.
constexpr log3d_row layout_fields[] = {
    {"PLOT_TITLE", &striplog_3d_options::plot_title},
    {"TITLE_FONT", &striplog_3d_options::title_font},
    {"TITLE_AUTO_OFFSET", &striplog_3d_options::title_auto_offset},
    {"TITLE_OFFSET", &striplog_3d_options::title_offset},
    {"PLOT_AXIS", &striplog_3d_options::plot_axis},
    {"AXIS_RADIUS", &striplog_3d_options::axis_radius},
    {"AXIS_COLOR", &striplog_3d_options::axis_colour},
    {"AXIS_POLYLINE", &striplog_3d_options::axis_polyline},
    {"AXIS_POLYLINE_THICKNESS", &striplog_3d_options::axis_polyline_thickness},
    {"AUTOMATIC_DEPTHBAR", &striplog_3d_options::automatic_depth_bar},
    {"DEPTHBAR_INTERVAL", &striplog_3d_options::depth_bar_interval},
    {"DEPTHBAR_TICK_WIDTH", &striplog_3d_options::tick_width},
    {"DEPTHBAR_FONT", &striplog_3d_options::depth_bar_font},
    {"DEPTHBAR_OFFSET", &striplog_3d_options::depth_bar_label_offset},
    {"LITH_PLOT_COMMENTS", &striplog_3d_options::lithology_comments},
    {"FIXED_FRACTURE_DIMENSIONS", &striplog_3d_options::fixed_fracture_dimensions},
    {"FRACTURE_THICKNESS", &striplog_3d_options::fracture_thickness},
    {"AQUIFER_COLOR", &striplog_3d_options::aquifer_colour},
    {"PLOT_AQUIFER_CAPTIONS", &striplog_3d_options::aquifer_captions},
    {"VECTOR_FIXED_LENGTH", &striplog_3d_options::vector_fixed_length},
    {"VECTOR_PERCENTAGE_BASED", &striplog_3d_options::vector_percentage_based},
    {"VECTOR_TUBE_RADIUS", &striplog_3d_options::vector_tube_radius},
    {"VECTOR_CONE_RADIUS", &striplog_3d_options::vector_cone_radius},
    {"VECTOR_CONE_HEIGHT", &striplog_3d_options::vector_cone_height},
    {"VECTOR_FIXED_COLOR", &striplog_3d_options::vector_fixed_colour},
    {"VECTOR_COLOR", &striplog_3d_options::vector_colour},
    {"VECTOR_AUTOMATIC_COLOR", &striplog_3d_options::vector_automatic_colour},
    {"VECTOR_VARIABLE_INCLINATION", &striplog_3d_options::vector_variable_inclination},
    {"BITMAP_BORDER", &striplog_3d_options::image_border},
    {"BITMAP_BORDER_COLOR", &striplog_3d_options::image_border_colour},
    {"BITMAP_BORDER_RADIUS", &striplog_3d_options::image_border_radius},
    {"PLOT_PATTERN_CAPTIONS", &striplog_3d_options::pattern_captions},
    {"PLOT_SYMBOL_CAPTIONS", &striplog_3d_options::symbol_captions},
    {"PLOT_COLUMN_AXES", &striplog_3d_options::column_axes},
    {"COLUMN_AXIS_COLOR", &striplog_3d_options::column_axis_colour},
    {"PLOT_COLUMN_BORDERS", &striplog_3d_options::column_borders},
    {"COLUMN_BORDER_LINE_STYLE", &striplog_3d_options::column_border_line_type},
    {"PLOT_HORIZONTAL_DIVIDERS", &striplog_3d_options::horizontal_dividers},
    {"HORIZONTAL_DIVIDER_LTYPE", &striplog_3d_options::horizontal_divider_line_type},
    {"PLOT_VERTICAL_DIVIDERS", &striplog_3d_options::vertical_dividers},
    {"VERTICAL_DIVIDER_LTYPE", &striplog_3d_options::vertical_divider_line_type},
    {"VERTICAL_DIVIDER_SUBDIVISIONS", &striplog_3d_options::vertical_subdivisions},
    {"COLUMN_TITLE_FONT", &striplog_3d_options::column_title_font},
    {"COLUMN_TITLE_OFFSET", &striplog_3d_options::column_title_offset},
    {"PLOT_COLUMN_TITLE_LEADERS", &striplog_3d_options::column_title_leaders},
    {"ENTITY_LABEL_FONT", &striplog_3d_options::entity_label_font},
    {"ENTITY_LABEL_OFFSET", &striplog_3d_options::entity_label_offset},
    {"ENTITY_LABEL_PLOT_LEADERS", &striplog_3d_options::entity_label_leaders},
    {"LOG_CLIP", "ACTIVE", &striplog_3d_options::log_clip_active},
    {"LOG_CLIP", "TOP_ELEVATION", &striplog_3d_options::top_elevation},
    {"LOG_CLIP", "BASE_ELEVATION", &striplog_3d_options::base_elevation},
};

// The columns in the order they are read, each with its key prefix and
// whether it has a title and interval labels.
struct column_spec {
    std::string prefix;
    // These decide whether the title and label keys exist for a column at all. A column without
    // the flag has no such key declared and none read.
    bool has_title = false, has_labels = false;
};

// The order is a contract with column_of, which finds the member by index: 0 to 3 are the fixed
// columns, 4 to 7 I-Data, 8 to 11 P-Data and 12 to 17 the rest. A prefix added or moved here needs
// the same change there, or options land in the wrong column.
std::vector<column_spec> column_specs()
{
    std::vector<column_spec> specs{{"DEPTHBAR", true, false}, {"LITH", true, true}, {"STRAT", true, true},
                                   {"CONSTRUCTION", true, true}};
    for (int i = 1; i <= 4; ++i) specs.push_back({"IDATA_" + std::to_string(i), true, true});
    for (int i = 1; i <= 4; ++i) specs.push_back({"PDATA_" + std::to_string(i), true, false});
    for (const char* p : {"FRACTURE", "AQUIFER", "VECTOR"}) specs.push_back({p, true, false});
    specs.push_back({"BITMAP", false, false});
    specs.push_back({"PATTERN", true, false});
    specs.push_back({"SYMBOL", false, false});
    return specs;
}

// The column of the n-th spec.
log_type& column_of(striplog_3d_options& o, size_t n)
{
    log_type* const fixed[] = {&o.depth_bar, &o.lithology, &o.stratigraphy, &o.construction};
    if (n < 4) return *fixed[n];
    if (n < 8) return o.idata[n - 4].column;
    if (n < 12) return o.pdata[n - 8].column;
    log_type* const rest[] = {&o.fracture, &o.aquifer, &o.vector, &o.image, &o.pattern, &o.symbol};
    // n is not checked and must be below 18, the number of specs. Index 15, for example, is the
    // prefix BITMAP and gives rest[3], the image column.
    return *rest[n - 12];
}

// Makes the rows for the settings that columns have in common, whatever they draw. The prefix LITH
// gives LITH_PLOT, LITH_OFFSET_DIRECTION and so on, each bound to a member of log_type.
generated_option_fields<log_type> column_rows(const column_spec& c)
{
    generated_option_fields<log_type> f;
    f.add(log3d, c.prefix + "_PLOT", &log_type::plot);
    f.add(log3d, c.prefix + "_OFFSET_DIRECTION", &log_type::offset_direction);
    f.add(log3d, c.prefix + "_OFFSET_DISTANCE", &log_type::offset_distance);
    f.add(log3d, c.prefix + "_COLUMN_RADIUS", &log_type::radius);
    if (c.has_title) f.add(log3d, c.prefix + "_COLUMN_TITLE", &log_type::title);
    if (c.has_labels) f.add(log3d, c.prefix + "_LABEL_INTERVALS", &log_type::label_intervals);
    return f;
}

// The cutoffs and the resampling that both data kinds share.
template <class Data>
void add_cutoff_rows(generated_option_fields<Data>& f, const std::string& p)
{
    // The member pointers are taken from Data, so idata_type and pdata_type must both keep these
    // members under the same names. ldata_set_up depends on the same names when it passes them to
    // the track handlers.
    f.add(log3d, p + "_FILTER_DATA", &Data::filter_data);
    f.add(log3d, p + "_REMOVE_LOWS", &Data::remove_lows);
    f.add(log3d, p + "_LOW_CUTOFF", &Data::low_cutoff);
    f.add(log3d, p + "_LOW_REPLACEMENT", &Data::low_replacement);
    f.add(log3d, p + "_REMOVE_HIGHS", &Data::remove_highs);
    f.add(log3d, p + "_HIGH_CUTOFF", &Data::high_cutoff);
    f.add(log3d, p + "_HIGH_REPLACEMENT", &Data::high_replacement);
    f.add(log3d, p + "_RESAMPLE", &Data::resample);
    f.add(log3d, p + "_RESAMPLE_INTERVAL", &Data::resample_interval);
    f.add(log3d, p + "_WEIGHTED_AVERAGE", &Data::weighted_average);
}

// The rows of I-Data track n (1 to 4).
generated_option_fields<idata_type> idata_rows(int n)
{
    // The same prefix as in column_specs, so a track's keys and its column's keys sit side by
    // side: IDATA_2_PLOT goes to the column and IDATA_2_TRACK to the data. The key endings of the
    // two sets must stay different.
    const std::string p = "IDATA_" + std::to_string(n);
    generated_option_fields<idata_type> f;
    f.add(log3d, p + "_TRACK", &idata_type::track);
    f.add(log3d, p + "_DECIMALS", &idata_type::decimals);
    add_cutoff_rows(f, p);
    f.add(log3d, p + "_SCALE_TYPE", &idata_type::scale_type);
    f.add(log3d, p + "_MIN", &idata_type::min);
    f.add(log3d, p + "_MAX", &idata_type::max);
    f.add(log3d, p + "_CLIP", &idata_type::clip);
    // The one row here that is not under LOG3D: the scaling table's file name is looked up under
    // TABLES, for example as IDATA_3_SCALE_TABLE. It matters for scale type 2.
    f.add("TABLES", p + "_SCALE_TABLE", &idata_type::scale_table);
    f.add(log3d, p + "_FILL_STYLE", &idata_type::fill_style);
    f.add(log3d, p + "_FILL_COLOR", &idata_type::fill_colour);
    f.add(log3d, p + "_SHAPE", &idata_type::shape);
    f.add(log3d, p + "_TUBE_LEFT_TO_RIGHT", &idata_type::tube_left_to_right);
    return f;
}

// The rows of P-Data track n (1 to 4).
generated_option_fields<pdata_type> pdata_rows(int n)
{
    const std::string p = "PDATA_" + std::to_string(n);
    generated_option_fields<pdata_type> f;
    f.add(log3d, p + "_TRACK", &pdata_type::track);
    add_cutoff_rows(f, p);
    f.add(log3d, p + "_AUTOSCALE", &pdata_type::autoscale);
    f.add(log3d, p + "_MIN", &pdata_type::min);
    f.add(log3d, p + "_MAX", &pdata_type::max);
    f.add(log3d, p + "_LTYPE", &pdata_type::line_type);
    // Fill, line and discs are separate switches and not a choice of one; write_pdata_column draws
    // whichever are set, in the order fill, line, discs.
    f.add(log3d, p + "_FILL", &pdata_type::fill);
    f.add(log3d, p + "_FILL_COLOR", &pdata_type::fill_colour);
    f.add(log3d, p + "_LINE", &pdata_type::line);
    f.add(log3d, p + "_DISCS", &pdata_type::discs);
    f.add(log3d, p + "_DISC_MONOCHROME", &pdata_type::disc_monochrome);
    f.add(log3d, p + "_DISC_COLOR", &pdata_type::disc_colour);
    return f;
}

// Every generated table, made once.
struct striplog_3d_rows {
    std::vector<generated_option_fields<log_type>> columns;
    std::vector<generated_option_fields<idata_type>> idata;
    std::vector<generated_option_fields<pdata_type>> pdata;
};

// The static is built on the first call and stays until the program ends. That makes the rows
// available to whichever comes first, the key registration or the reading of options, without
// depending on the order in which global objects are set up.
const striplog_3d_rows& generated_rows()
{
    static const striplog_3d_rows rows = [] {
        striplog_3d_rows r;
        for (const column_spec& c : column_specs()) r.columns.push_back(column_rows(c));
        for (int n = 1; n <= 4; ++n) r.idata.push_back(idata_rows(n));
        for (int n = 1; n <= 4; ++n) r.pdata.push_back(pdata_rows(n));
        return r;
    }();
    return rows;
}

// Collects the keys from the very rows that read_striplog_3d_options reads, in the same sequence:
// columns, layout, I-Data, P-Data. A row set added to one of the two has to be added to the other.
const option_table_registration striplog_3d_tables("striplog 3d", [] {
    std::vector<declared_key> keys;
    const striplog_3d_rows& rows = generated_rows();
    for (const auto& c : rows.columns) append_declared_keys(keys, c.fields());
    append_declared_keys(keys, layout_fields, log3d);
    for (const auto& d : rows.idata) append_declared_keys(keys, d.fields());
    for (const auto& d : rows.pdata) append_declared_keys(keys, d.fields());
    return keys;
});

} // namespace

striplog_3d_options read_striplog_3d_options()
{
    striplog_3d_options o;
    const striplog_3d_rows& rows = generated_rows();
    // n runs over the rows in the order of column_specs, which is what lets column_of pick the
    // matching member.
    for (size_t n = 0; n < rows.columns.size(); ++n) read_options(column_of(o, n), rows.columns[n].fields());
    read_options(o, layout_fields, log3d);
    // Index 0 holds track 1, because generated_rows numbers the tracks from 1. The column half of
    // the same element was already filled by the first loop; this fills its data half.
    for (size_t n = 0; n < rows.idata.size(); ++n) read_options(o.idata[n].data, rows.idata[n].fields());
    for (size_t n = 0; n < rows.pdata.size(); ++n) read_options(o.pdata[n].data, rows.pdata[n].fields());
    o.diagram_size_scheme = read_diagram_size_options();
    return o;
}
