/*
 * Gives the datasheet commands typed names, so that a caller can reach one without including the
 * header that defines it. A constant joins a text to a call signature, and the signature is part
 * of the constant's type. The texts of the ids in TQU and e3_object start with the name of their
 * namespace. Results follow a few patterns: an io_error carries the failure back to the caller, a
 * bool tells only whether the command went through, and two of the analyses return an outcome
 * record of their own.
 */
#pragma once
// The utilities datasheet.
// The ids of the program routines this folder builds and registers at
// start-up, and the records their signatures take.
#include <array>
#include <string>

#include "commands/program_routines.h"
#include "core/io_error.h"

// Forward declarations are enough here, because a function type may name an incomplete type, even
// as its return type. Code that makes the call needs the full definition from the record's own
// header. datasheet_grid and datasheet_column_kinds are not declared in this list, so the headers
// included above have to bring them in.
struct arrow_map_options;
struct ascii_import_options;
struct barmap_options;
struct borehole_survey_options;
struct burstmap_options;
struct cluster_options;
// Returned by value in the signature of cluster_analysis, so a caller must include its definition
// before making the call.
struct cluster_outcome;
struct datasheet_file_options;
struct conversion_options;
struct drillnest_options;
struct dxf_lines_options;
struct hypack_options;
struct linestat_options;
struct neic_options;
struct normalize_column_options;
struct piemap_options;
struct random_column_options;
struct random_normal_column_options;
// Declared as a class, unlike the option records around it.
class run_context;
struct scene_options;
struct sd_map_options;
struct segp1_options;
struct solid_gfilter_options;
struct solid_init_options;
struct spidermap_options;
struct standardize_column_options;
struct text_export_options;
struct tobin_import_options;
struct tube_filter_options;
struct univariate_options;
struct univariate_outcome;
struct xls_exchange_options;

namespace routine {

namespace TQU {
// The routine returns a reference, so a caller that binds it to a reference works on the record
// itself, while one that stores it in a plain variable gets a copy. As inline constexpr, this and
// the other ids can sit in a header included in many places and still be one object each.
inline constexpr routine_id<datasheet_column_kinds&()> column_kinds{"TQU.column_kinds"};
// The flag is an int, not a bool, and nothing is returned, so a caller learns of no failure from
// this call.
inline constexpr routine_id<void(int layout_flag)> new_datasheet{"TQU.new_datasheet"};
inline constexpr plain_routine clear_rows{"TQU.clear_rows"};
inline constexpr plain_routine decode_column_types{"TQU.decode_column_types"};
inline constexpr plain_routine encode_column_types{"TQU.encode_column_types"};
// Loads the datasheet file into the sheet: false when it cannot be read,
// the reason told through the context.
inline constexpr routine_id<bool(const datasheet_file_options& options, run_context& context)> load_datasheet{
    "TQU.load_datasheet"};
}
// The "Import Old Template Data ..." dialog: the sheet's new column count,
// 0 when cancelled.
inline constexpr routine_id<int(datasheet_grid& grid, bool strat_flag)> show_template_import_form{
    "TTemplateImportForm.show"};
// The outcome comes back as a record of its own instead of a bare io_error; the sheet is passed as
// non-const, so the routine is free to change it.
inline constexpr routine_id<cluster_outcome(const cluster_options& options, datasheet_grid& grid, run_context& context)>
    cluster_analysis{"cluster_analysis"};
// The layout is an array of exactly 11 doubles, and its length is part of the signature: an array
// of another size does not convert to it. The two centre coordinates are plain doubles side by
// side, so swapping them still compiles. No sheet is passed.
inline constexpr routine_id<io_error(int kind, double centre_x, double centre_y, const std::array<double, 11>& layout,
                                     run_context& context)>
    create_sample_boreholes{"create_sample_boreholes"};
// The GU_2_DBF dialog: false when its table could not be written (the
// reason shown); a cancelled dialog is no failure.
inline constexpr routine_id<bool(datasheet_grid& grid)> datasheet_to_dbf{"datasheet_to_dbf"};
// The sheet is non-const here although the text goes out of it.
inline constexpr routine_id<io_error(const text_export_options& options, datasheet_grid& grid, run_context& context)>
    datasheet_to_text{"datasheet_to_text"};
inline constexpr grid_routine dbf_to_datasheet{"dbf_to_datasheet"};
namespace e3_object {
// The utility runners (datasheet/utility_runners.h): false when the
// command failed, its reason shown.
using runner_routine = routine_id<bool(datasheet_grid& grid)>;
using plain_runner_routine = routine_id<bool()>;
// The six symbol maps (arrow, bar, burst, pie, spider, strike and dip) share this shape: options,
// sheet, context, and an io_error back. The functions in datasheet/point_symbol_maps.h return a
// symbol_map_outcome, which also names the plot file; a caller that goes through these ids gets
// the failure alone and not the file name.
inline constexpr routine_id<io_error(const arrow_map_options& options, datasheet_grid& grid, run_context& context)> arrow_map{
    "e3_object.arrow_map"};
inline constexpr routine_id<io_error(const barmap_options& options, datasheet_grid& grid, run_context& context)> bar_map{
    "e3_object.bar_map"};
inline constexpr routine_id<io_error(const burstmap_options& options, datasheet_grid& grid, run_context& context)> burst_map{
    "e3_object.burst_map"};
// A runner's signature has room for the sheet only. Options and context are not passed, so the
// routine has to obtain them itself.
inline constexpr runner_routine disc_plot{"e3_object.disc_plot"};
// False when the picture cannot be read: no scene is begun.
inline constexpr routine_id<bool()> drape{"e3_object.drape"};
// Takes its options from the caller and returns the error, unlike the runners around it, which
// take the sheet alone and return a bool.
inline constexpr routine_id<io_error(const dxf_lines_options& options, datasheet_grid& grid, run_context& context)>
    dxf_lines{"e3_object.dxf_lines"};
inline constexpr runner_routine ez_map{"e3_object.ez_map"};
// Written out in full, but the same type as plain_runner_routine.
inline constexpr routine_id<bool()> float_image{"e3_object.float_image"};
inline constexpr runner_routine flowlines{"e3_object.flowlines"};
inline constexpr runner_routine grid_constant_math{"e3_object.grid_constant_math"};
inline constexpr runner_routine grid_grid_math{"e3_object.grid_grid_math"};
inline constexpr runner_routine grid_normalize{"e3_object.grid_normalize"};
inline constexpr runner_routine grid_polygon_filter{"e3_object.grid_polygon_filter"};
inline constexpr runner_routine grid_range_filter{"e3_object.grid_range_filter"};
inline constexpr runner_routine grid_resample{"e3_object.grid_resample"};
inline constexpr runner_routine grid_rounding{"e3_object.grid_rounding"};
inline constexpr runner_routine grid_smoothing{"e3_object.grid_smoothing"};
inline constexpr runner_routine grid_standardize{"e3_object.grid_standardize"};
inline constexpr runner_routine grid_to_boolean{"e3_object.grid_to_boolean"};
inline constexpr runner_routine h_panels{"e3_object.h_panels"};
inline constexpr runner_routine h_tanks{"e3_object.h_tanks"};
inline constexpr runner_routine perimeter_3d{"e3_object.perimeter_3d"};
inline constexpr runner_routine picture_cube{"e3_object.picture_cube"};
inline constexpr routine_id<io_error(const piemap_options& options, datasheet_grid& grid, run_context& context)> pie_map{
    "e3_object.pie_map"};
inline constexpr runner_routine pointers{"e3_object.pointers"};
// The plain runners take no argument at all, so the caller hands them no sheet to work on.
inline constexpr plain_runner_routine solid_boolean_filter{"e3_object.solid_boolean_filter"};
inline constexpr plain_runner_routine solid_constant_math{"e3_object.solid_constant_math"};
inline constexpr plain_runner_routine solid_density{"e3_object.solid_density"};
// Takes the sheet, unlike most of its solid neighbours; solid_ore_to_grid and solid_waste_to_grid
// do so as well.
inline constexpr runner_routine solid_distance_filter{"e3_object.solid_distance_filter"};
// Of the three g filters, this one takes an options record and a context and returns an io_error,
// while 1 and 2 take nothing and return a bool. The three therefore cannot be called through one
// common signature.
inline constexpr routine_id<io_error(const solid_gfilter_options& options, run_context& context)> solid_g_filter_0{
    "e3_object.solid_g_filter_0"};
inline constexpr plain_runner_routine solid_g_filter_1{"e3_object.solid_g_filter_1"};
inline constexpr plain_runner_routine solid_g_filter_2{"e3_object.solid_g_filter_2"};
// Has the same shape as solid_g_filter_0: options and context, but no sheet.
inline constexpr routine_id<io_error(const solid_init_options& options, run_context& context)> solid_initialize{
    "e3_object.solid_initialize"};
inline constexpr plain_runner_routine solid_max_waste_filter{"e3_object.solid_max_waste_filter"};
inline constexpr plain_runner_routine solid_min_ore_filter{"e3_object.solid_min_ore_filter"};
inline constexpr plain_runner_routine solid_min_total_ore{"e3_object.solid_min_total_ore"};
inline constexpr runner_routine solid_ore_to_grid{"e3_object.solid_ore_to_grid"};
inline constexpr plain_runner_routine solid_polygon_filter{"e3_object.solid_polygon_filter"};
inline constexpr plain_runner_routine solid_range_filter{"e3_object.solid_range_filter"};
inline constexpr plain_runner_routine solid_resample{"e3_object.solid_resample"};
inline constexpr plain_runner_routine solid_rounding_filter{"e3_object.solid_rounding_filter"};
inline constexpr plain_runner_routine solid_smooth{"e3_object.solid_smooth"};
inline constexpr plain_runner_routine solid_solid_math{"e3_object.solid_solid_math"};
inline constexpr plain_runner_routine solid_stripping_ratio{"e3_object.solid_stripping_ratio"};
inline constexpr runner_routine solid_waste_to_grid{"e3_object.solid_waste_to_grid"};
inline constexpr runner_routine spheres{"e3_object.spheres"};
inline constexpr routine_id<io_error(const spidermap_options& options, datasheet_grid& grid, run_context& context)> spider_map{
    "e3_object.spider_map"};
inline constexpr routine_id<io_error(const sd_map_options& options, datasheet_grid& grid, run_context& context)> strike_dip_map{
    "e3_object.strike_dip_map"};
inline constexpr runner_routine triangles_3d{"e3_object.triangles_3d"};
// Takes options and a context, whereas tubes below is a runner that takes only the sheet.
inline constexpr routine_id<io_error(const tube_filter_options& options, datasheet_grid& grid, run_context& context)>
    tube_filter{"e3_object.tube_filter"};
inline constexpr runner_routine tubes{"e3_object.tubes"};
inline constexpr runner_routine v_panels{"e3_object.v_panels"};
inline constexpr runner_routine v_tanks{"e3_object.v_tanks"};
}
// No options record is passed, only the sheet and the context.
inline constexpr routine_id<io_error(datasheet_grid& grid, run_context& context)> expenses_report{"expenses_report"};
inline constexpr routine_id<io_error(const ascii_import_options& options, datasheet_grid& grid, run_context& context)>
    import_ascii_to_datasheet{"import_ascii_to_datasheet"};
// Both file names are strings, so exchanging them compiles without complaint: the geonics file
// comes first, the line file second. There is no context parameter, so the caller has to look at
// the returned io_error to learn of a failure.
inline constexpr routine_id<io_error(const std::string& geonics_file, const std::string& line_file,
                                     datasheet_grid& grid)>
    import_em38_lines{"import_em38_lines"};
// Returns only a bool, so the caller can tell that the import did not go through but gets no
// reason from the call.
inline constexpr routine_id<bool(datasheet_grid& grid)> import_gsm19{"import_gsm19"};
inline constexpr routine_id<io_error(const hypack_options& options, datasheet_grid& grid, run_context& context)>
    import_hypack{"import_hypack"};
// False when the import failed, its reason shown.
inline constexpr routine_id<bool(datasheet_grid& grid)> import_laser_survey{"import_laser_survey"};
inline constexpr routine_id<bool(datasheet_grid& grid)> import_modpath{"import_modpath"};
inline constexpr routine_id<io_error(const neic_options& options, datasheet_grid& grid, run_context& context)>
    import_neic{"import_neic"};
inline constexpr routine_id<bool(datasheet_grid& grid)> import_scintrex{"import_scintrex"};
inline constexpr routine_id<io_error(const segp1_options& options, datasheet_grid& grid, run_context& context)>
    import_segp1{"import_segp1"};
// The column numbers come before the coordinates, x ahead of y and easting ahead of northing. An
// int converts to double silently, so a wrong order may still compile. Nothing is returned, so the
// call itself reports no failure.
inline constexpr routine_id<void(datasheet_grid& grid, int x_column, int y_column, double easting, double northing)>
    locate_point{"locate_point"};
// NORMALIZE, RANDOM_COL, RANDOM_N_COL and STANDARDIZE: a failure has
// been told through the context.
inline constexpr routine_id<io_error(const normalize_column_options& options, datasheet_grid& grid,
                                     run_context& context)>
    normalize_columns{"normalize_columns"};
inline constexpr routine_id<io_error(const random_column_options& options, datasheet_grid& grid,
                                     run_context& context)>
    random_column{"random_column"};
inline constexpr routine_id<io_error(const random_normal_column_options& options, datasheet_grid& grid,
                                     run_context& context)>
    random_n_column{"random_n_column"};
// Needs two records, the survey's own options and the scene's, both read-only.
inline constexpr routine_id<io_error(const borehole_survey_options& options, const scene_options& scene,
                                     datasheet_grid& grid, run_context& context)>
    run_borehole_survey{"run_borehole_survey"};
// The code travels beside the options record and not in it, so a caller has to supply both.
inline constexpr routine_id<io_error(int code, const conversion_options& options, datasheet_grid& grid,
                                     run_context& context)>
    run_datasheet_conversion{"run_datasheet_conversion"};
// Has exactly the signature of run_xls_to_datasheet below, down to the options record. The
// compiler cannot tell the two directions apart, so picking the wrong id overwrites or exports
// without a type error.
inline constexpr routine_id<io_error(const xls_exchange_options& options, datasheet_grid& grid, run_context& context)>
    run_datasheet_to_xls{"run_datasheet_to_xls"};
inline constexpr routine_id<io_error(const drillnest_options& options, datasheet_grid& grid, run_context& context)>
    run_dnest_import{"run_dnest_import"};
inline constexpr routine_id<io_error(const linestat_options& options, datasheet_grid& grid, run_context& context)>
    run_line_statistics{"run_line_statistics"};
inline constexpr routine_id<io_error(const xls_exchange_options& options, datasheet_grid& grid, run_context& context)>
    run_xls_to_datasheet{"run_xls_to_datasheet"};
// False when the user keeps the current datasheet.
inline constexpr routine_id<bool(datasheet_grid& grid, const std::string& layout, run_context& context)>
    setup_datasheet_layout{"setup_datasheet_layout"};
// Takes no sheet in its call, unlike the import commands above.
inline constexpr plain_routine show_map_digitizer{"show_map_digitizer"};
inline constexpr routine_id<io_error(const standardize_column_options& options, datasheet_grid& grid,
                                     run_context& context)>
    standardize_columns{"standardize_columns"};
inline constexpr routine_id<io_error(const tobin_import_options& options, datasheet_grid& grid, run_context& context)>
    tobin_wcs_to_datasheet{"tobin_wcs_to_datasheet"};
// Returns its outcome record by value, as cluster_analysis does, so a caller needs the full
// definition of univariate_outcome.
inline constexpr routine_id<univariate_outcome(const univariate_options& options, datasheet_grid& grid,
                                               run_context& context)>
    univariate_statistics{"univariate_statistics"};

} // namespace routine
