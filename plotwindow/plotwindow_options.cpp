/*
 * Maps settings to the option structures of the plot window's commands. Each constexpr table pairs
 * a section and key with a member of one structure and serves twice: the registration object lists
 * its keys under "plot window", and a read function fills a structure from it. Structures with
 * nested parts are put together from several tables, chiefly the shared library tables and the
 * shared rectangle. Nothing read is kept here between calls. A new option needs a member and a
 * row; a new table also needs its line in the registration.
 */
#include "plotwindow/plotwindow_options.h"

#include <iterator>
#include <type_traits>
#include <vector>

#include "commands/declared_options.h"
#include "core/globals.h"

namespace {

// Read on its own and also as the nested tables member of the compile, DXF export and scene
// options, so a changed key here reaches all of them.
constexpr option_field<plot_library_tables> plot_library_table[] = {
    {"TABLES", "PATTERN_TABLE", &plot_library_tables::pattern_table},
    {"TABLES", "SYMBOL_TABLE", &plot_library_tables::symbol_table},
};

// The structure's tables member has no row here, because its values come from another section;
// read_kgl_compile_options adds them after this table is read.
constexpr option_field<kgl_compile_options> kgl_compile_table[] = {
    {"AGL2VSK", "INPUT_FILE_NAME", &kgl_compile_options::input_file},
    {"AGL2VSK", "OUTPUT_FILE_NAME", &kgl_compile_options::output_file},
};

constexpr option_field<plot_update_options> plot_update_table[] = {
    {"UPDATE_VS2D", "INPUT_FILE", &plot_update_options::input_file},
    {"UPDATE_VS2D", "OUTPUT_FILE", &plot_update_options::output_file},
};

// One set of keys serves the append, raster, clip and rescale commands, so a rectangle stored for
// one of them is also what the others read.
constexpr option_field<plot_rectangle> rectangle_table[] = {
    {"RECTANGLE_DIMENSIONS", "X_MIN", &plot_rectangle::x_min},
    {"RECTANGLE_DIMENSIONS", "Y_MIN", &plot_rectangle::y_min},
    {"RECTANGLE_DIMENSIONS", "X_MAX", &plot_rectangle::x_max},
    {"RECTANGLE_DIMENSIONS", "Y_MAX", &plot_rectangle::y_max},
};

// The rows mix integer columns and a flag: a table is tied to one structure, not to one type of
// value.
constexpr option_field<montage_fields> montage_table[] = {
    {"MONTAGE", "FILE_COLUMN", &montage_fields::file_column},
    {"MONTAGE", "X_MIN_COLUMN", &montage_fields::x_min_column},
    {"MONTAGE", "Y_MIN_COLUMN", &montage_fields::y_min_column},
    {"MONTAGE", "X_MAX_COLUMN", &montage_fields::x_max_column},
    {"MONTAGE", "Y_MAX_COLUMN", &montage_fields::y_max_column},
    {"MONTAGE", "ERROR_NOTIFICATION", &montage_fields::error_notification},
};

// show_scene is left out on purpose. It has a table of its own below, so that
// read_montage_3d_options can read the rest without it.
constexpr option_field<montage_3d_fields> montage_3d_table[] = {
    {"MONTAGE_3D", "FILE_COLUMN", &montage_3d_fields::file_column},
    {"MONTAGE_3D", "OUTPUT_FILE", &montage_3d_fields::output_file},
    {"MONTAGE_3D", "ERROR_NOTIFICATION", &montage_3d_fields::error_notification},
};
// Read as the command starts; it decides only in a command-file run.
constexpr option_field<montage_3d_fields> display_3d_table[] = {
    {"GENERAL", "3D_DISPLAY", &montage_3d_fields::show_scene},
};

// The box member is not listed here or in the raster, clip and rescale tables; read_table_and_box
// fills it from rectangle_table.
constexpr option_field<append_raster_options> append_raster_table[] = {
    {"APPEND_RASTER", "HOST", &append_raster_options::host_file},
    {"APPEND_RASTER", "PARASITE", &append_raster_options::raster_file},
    {"APPEND_RASTER", "OUTPUT", &append_raster_options::output_file},
    {"APPEND_RASTER", "PLOT_RASTER_FIRST", &append_raster_options::raster_first},
};

// The column keys and INPUT_FILE are all read whatever SINGLE_FILE holds; choosing between them is
// left to the code that receives the options.
constexpr option_field<raster_to_plot_options> raster_to_plot_table[] = {
    {"RASTER2VSK", "INPUT_COLUMN", &raster_to_plot_options::input_column},
    {"RASTER2VSK", "MIN_X_COLUMN", &raster_to_plot_options::min_x_column},
    {"RASTER2VSK", "MIN_Y_COLUMN", &raster_to_plot_options::min_y_column},
    {"RASTER2VSK", "MAX_X_COLUMN", &raster_to_plot_options::max_x_column},
    {"RASTER2VSK", "MAX_Y_COLUMN", &raster_to_plot_options::max_y_column},
    {"RASTER2VSK", "SINGLE_FILE", &raster_to_plot_options::single_file},
    {"RASTER2VSK", "INPUT_FILE", &raster_to_plot_options::input_file},
};

constexpr option_field<plot_clip_options> plot_clip_table[] = {
    {"CLIP", "INPUT_FILE", &plot_clip_options::input_file},
    {"CLIP", "OUTPUT_FILE", &plot_clip_options::output_file},
};

// Origins and scalers are read even when SCALE_BASED selects the rectangle, and the rectangle even
// when it selects the scales, so both sets are filled in the result.
constexpr option_field<plot_rescale_options> plot_rescale_table[] = {
    {"RESCALE_2D", "INPUT_FILE", &plot_rescale_options::input_file},
    {"RESCALE_2D", "OUTPUT_FILE", &plot_rescale_options::output_file},
    {"RESCALE_2D", "SCALE_BASED", &plot_rescale_options::scale_based},
    {"RESCALE_2D", "X_ORIGIN", &plot_rescale_options::x_origin},
    {"RESCALE_2D", "X_SCALER", &plot_rescale_options::x_scaler},
    {"RESCALE_2D", "Y_ORIGIN", &plot_rescale_options::y_origin},
    {"RESCALE_2D", "Y_SCALER", &plot_rescale_options::y_scaler},
};

// The export's keys are split over three tables. A row can only point to a direct member of its
// structure, and the layer settings of the entity kinds sit inside the elements of the kinds
// array, so they need rows of type dxf_kind_option.
constexpr option_field<dxf_export_options> dxf_export_table[] = {
    {"VSK2DXF", "INPUT_FILE", &dxf_export_options::input_file},
    {"VSK2DXF", "OUTPUT_FILE", &dxf_export_options::output_file},
    {"VSK2DXF", "RESCALE", &dxf_export_options::rescale},
    {"VSK2DXF", "HORIZONTAL_SCALE", &dxf_export_options::horizontal_scale},
    {"VSK2DXF", "VERTICAL_SCALE", &dxf_export_options::vertical_scale},
    {"VSK2DXF", "X_ORIGIN", &dxf_export_options::x_origin},
    {"VSK2DXF", "Y_ORIGIN", &dxf_export_options::y_origin},
    {"VSK2DXF", "EXAGGERATION", &dxf_export_options::exaggeration},
    {"VSK2DXF", "EXPORT_ELEVATIONS", &dxf_export_options::export_elevations},
    {"VSK2DXF", "DEFAULT_ELEVATION", &dxf_export_options::default_elevation},
    {"VSK2DXF", "SEPARATE_LAYERS", &dxf_export_options::layer_mode},
    {"VSK2DXF", "LAYER_NAME", &dxf_export_options::layer_name},
    {"VSK2DXF", "ROOT_NAME", &dxf_export_options::root_name},
    {"VSK2DXF", "EXPORT_COMMENTS", &dxf_export_options::export_comments},
    {"VSK2DXF", "EXPORT_EXTENTS", &dxf_export_options::export_extents},
};
// The keys of each entity kind, in the order of dxf_export_options::kinds.
constexpr option_field<dxf_kind_option> dxf_kind_table[][2] = {
    {{"VSK2DXF", "EXPORT_ARCS", &dxf_kind_option::exported}, {"VSK2DXF", "ARC_LAYER", &dxf_kind_option::layer}},
    {{"VSK2DXF", "EXPORT_LINES", &dxf_kind_option::exported}, {"VSK2DXF", "LINE_LAYER", &dxf_kind_option::layer}},
    {{"VSK2DXF", "EXPORT_PATTERNS", &dxf_kind_option::exported},
     {"VSK2DXF", "PATTERN_LAYER", &dxf_kind_option::layer}},
    {{"VSK2DXF", "EXPORT_POLYLINES", &dxf_kind_option::exported},
     {"VSK2DXF", "POLYLINE_LAYER", &dxf_kind_option::layer}},
    {{"VSK2DXF", "EXPORT_SOLIDS", &dxf_kind_option::exported}, {"VSK2DXF", "SOLID_LAYER", &dxf_kind_option::layer}},
    {{"VSK2DXF", "EXPORT_SYMBOLS", &dxf_kind_option::exported},
     {"VSK2DXF", "SYMBOL_LAYER", &dxf_kind_option::layer}},
    {{"VSK2DXF", "EXPORT_TEXT", &dxf_kind_option::exported}, {"VSK2DXF", "TEXT_LAYER", &dxf_kind_option::layer}},
};
// The reader uses one index for both arrays, so a missing or extra row would leave a kind unread
// or write past the end of kinds. Only the count is checked here; the order of the rows has to be
// kept right by hand.
static_assert(std::size(dxf_kind_table) == std::extent_v<decltype(dxf_export_options::kinds)>);
// A separate table keeps these keys behind those of the entity kinds, both when the keys are
// declared and when they are read.
constexpr option_field<dxf_export_options> dxf_export_tail_table[] = {
    {"VSK2DXF", "PEN_COLOR", &dxf_export_options::pen_colour},
    {"VSK2DXF", "ERROR_REPORT", &dxf_export_options::error_report},
    {"VSK2DXF", "PROCESS_OUTPUT", &dxf_export_options::process_output},
};

// LINE_STYLE points to a whole TLineTypeRec, so this one row fills a record and not a single
// number.
constexpr option_field<shape_to_plot_options> shape_to_plot_table[] = {
    {"SHAPE2VSK", "2D_OUTPUT", &shape_to_plot_options::output_file},
    {"SHAPE2VSK", "SHP_NAME", &shape_to_plot_options::shp_name},
    {"SHAPE2VSK", "SYMBOL_COLOR", &shape_to_plot_options::symbol_colour},
    {"SHAPE2VSK", "SYMBOL_NUMBER", &shape_to_plot_options::symbol_number},
    {"SHAPE2VSK", "SYMBOL_SIZE", &shape_to_plot_options::symbol_size},
    {"SHAPE2VSK", "LINE_STYLE", &shape_to_plot_options::line},
    {"SHAPE2VSK", "POLY_BACKGROUND", &shape_to_plot_options::background},
    {"SHAPE2VSK", "POLY_FOREGROUND", &shape_to_plot_options::foreground},
    {"SHAPE2VSK", "FILL_TYPE", &shape_to_plot_options::fill_type},
    {"SHAPE2VSK", "FILL_PATTERN", &shape_to_plot_options::fill_pattern},
    {"SHAPE2VSK", "FILL_DENSITY", &shape_to_plot_options::fill_density},
};

constexpr option_field<dxf_import_options> dxf_import_table[] = {
    {"DXF_IMPORT", "FILE_NAME", &dxf_import_options::dxf_file},
    {"DXF_IMPORT", "VSK_FILE", &dxf_import_options::plot_file},
    {"DXF_IMPORT", "SHOW_WARNINGS", &dxf_import_options::show_warnings},
    {"DXF_IMPORT", "DXF_LAYERS", &dxf_import_options::dxf_layers},
};

// Two sections are involved: the input file is stored under VSD_TO_VS3D and the other keys under
// VS2D_TO_VS3D. Both spellings are part of the stored settings' names, so making them alike would
// lose touch with values already saved.
constexpr option_field<plot_to_scene_options> plot_to_scene_table[] = {
    {"VSD_TO_VS3D", "INPUT_FILE", &plot_to_scene_options::input_file},
    {"VS2D_TO_VS3D", "FLOAT", &plot_to_scene_options::floating},
    {"VS2D_TO_VS3D", "ELEVATION", &plot_to_scene_options::elevation},
    {"VS2D_TO_VS3D", "GRID_NAME", &plot_to_scene_options::grid_name},
    {"VS2D_TO_VS3D", "OFFSET", &plot_to_scene_options::offset},
    {"VS2D_TO_VS3D", "FONT", &plot_to_scene_options::font},
    {"VS2D_TO_VS3D", "GROUP_TITLE", &plot_to_scene_options::group_title},
};

// A namespace-scope object, so the registration happens during static initialisation without any
// call from the commands. The lambda gathers the keys table by table; a table missing from it
// could still be read, but its keys would not be among those declared here.
const option_table_registration plotwindow_tables("plot window", [] {
    std::vector<declared_key> keys;
    append_declared_keys(keys, plot_library_table);
    append_declared_keys(keys, kgl_compile_table);
    append_declared_keys(keys, plot_update_table);
    append_declared_keys(keys, rectangle_table);
    append_declared_keys(keys, montage_table);
    append_declared_keys(keys, montage_3d_table);
    append_declared_keys(keys, display_3d_table);
    append_declared_keys(keys, append_raster_table);
    append_declared_keys(keys, raster_to_plot_table);
    append_declared_keys(keys, plot_clip_table);
    append_declared_keys(keys, plot_rescale_table);
    append_declared_keys(keys, dxf_export_table);
    // Each element is itself an array of two rows, the export flag and the layer name, and is
    // passed on like a small table.
    for (const auto& kind : dxf_kind_table) append_declared_keys(keys, kind);
    append_declared_keys(keys, dxf_export_tail_table);
    append_declared_keys(keys, shape_to_plot_table);
    append_declared_keys(keys, dxf_import_table);
    append_declared_keys(keys, plot_to_scene_table);
    return keys;
});

// The options of one table and the RECTANGLE_DIMENSIONS rectangle.
template <class O, std::size_t N>
O read_table_and_box(const option_field<O> (&rows)[N])
{
    // O is deduced from the table and must have a box member that takes a plot_rectangle; for
    // plot_clip_table it is plot_clip_options with N = 2.
    O o = read_table(rows);
    o.box = read_table(rectangle_table);
    return o;
}

} // namespace

plot_library_tables read_plot_library_tables() { return read_table(plot_library_table); }

kgl_compile_options read_kgl_compile_options()
{
    kgl_compile_options o = read_table(kgl_compile_table);
    // Assigned after read_table, which returns a complete structure and would otherwise replace
    // the nested tables.
    o.tables = read_plot_library_tables();
    return o;
}

plot_update_options read_plot_update_options() { return read_table(plot_update_table); }
plot_rectangle read_plot_rectangle() { return read_table(rectangle_table); }
montage_fields read_montage_options() { return read_table(montage_table); }

montage_3d_fields read_montage_3d_options()
{
    montage_3d_fields o = read_table(montage_3d_table);
    // Set before the optional read, so that a run with a window always shows the scene, while in
    // batch mode the stored key can still switch it off.
    o.show_scene = true;
    if (batch_mode) read_options(o, display_3d_table);
    return o;
}

append_raster_options read_append_raster_options() { return read_table_and_box(append_raster_table); }
raster_to_plot_options read_raster_to_plot_options() { return read_table_and_box(raster_to_plot_table); }
plot_clip_options read_plot_clip_options() { return read_table_and_box(plot_clip_table); }
plot_rescale_options read_plot_rescale_options() { return read_table_and_box(plot_rescale_table); }

dxf_export_options read_dxf_export_options()
{
    // Several tables fill this one object, so it is created first and passed to read_options each
    // time; read_table would return a new object for each table.
    dxf_export_options o;
    o.tables = read_plot_library_tables();
    read_options(o, dxf_export_table);
    // Row k belongs to kinds[k]: k = 2 reads EXPORT_PATTERNS and PATTERN_LAYER into the third
    // kind, patterns.
    for (size_t k = 0; k < std::size(dxf_kind_table); ++k) read_options(o.kinds[k], dxf_kind_table[k]);
    read_options(o, dxf_export_tail_table);
    return o;
}

shape_to_plot_options read_shape_to_plot_options() { return read_table(shape_to_plot_table); }

dxf_import_options read_dxf_import_options() { return read_table(dxf_import_table); }

plot_to_scene_options read_plot_to_scene_options()
{
    plot_to_scene_options o = read_table(plot_to_scene_table);
    o.tables = read_plot_library_tables();
    return o;
}
