#pragma once
// The program routines that the commands run, and the registry through
// which the subsystems that build them make them known at start-up.
//
// The dispatcher sits below nearly every routine it runs, so it links
// none of them. Each routine has an id here: its name and its signature.
// The subsystem that builds a routine registers it under that id when the
// program starts (object methods as a callable that makes the program
// object, calls the method and frees it); the commands find it through
// the same id. A registration and a call that disagree on the signature
// do not compile. A command whose routine is not registered ends with
// "<command> is not available in this build."
//
// The ids are grouped by the subsystem folder that builds the routines.
#include <any>
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "core/style_records.h"

class datasheet_grid;   // the utilities datasheet's string grid
class db_connection;    // the project database connection
class TAbstractDbWex;   // the database sheet of a Borehole Manager page
class TStatusMonitor;

// The name and signature of one routine.
template <class Signature>
struct routine_id {
    std::string_view name;
};

using grid_routine = routine_id<void(datasheet_grid& grid)>;
using plain_routine = routine_id<void()>;

// ---- The registry ----

void register_routine_any(std::string_view name, std::any routine);
const std::any* find_routine_any(std::string_view name);
void unregister_routine(std::string_view name);
bool routine_registered(std::string_view name);
// Forgets every registration (tests start from an empty registry).
void clear_registered_routines();

// Registers the routine under its id; an empty callable removes it.
template <class Signature>
void register_routine(const routine_id<Signature>& id, std::type_identity_t<std::function<Signature>> routine)
{
    if (routine)
        register_routine_any(id.name, std::any(std::move(routine)));
    else
        unregister_routine(id.name);
}

// The registered routine, or null.
template <class Signature>
const std::function<Signature>* find_routine(const routine_id<Signature>& id)
{
    const std::any* held = find_routine_any(id.name);
    return held ? std::any_cast<std::function<Signature>>(held) : nullptr;
}

// Shows "<name> is not available in this build." and writes it to the
// execution log.
void report_not_available(const std::string& name);

// ---- Values handed to the routines ----

// A row of the borehole list, to come back to after a command.
using borehole_bookmark = int64_t;

// The per-column kind codes of the utilities datasheet, columns 0 to 250.
using datasheet_column_kinds = std::array<int32_t, 251>;

// The exchange data module (the Borehole data exchange subsystem).
class exchange_data_module {
public:
    virtual ~exchange_data_module() = default;
    virtual bool connection_open() const = 0;
    virtual void close_connection() = 0;
    virtual void set_connection_string(const std::string& text) = 0;
    virtual void ImportBhFiles(const std::vector<std::string>& file_names) = 0;
    // scope 0: one borehole (borehole_id, or the whole set with id 0), 1: all.
    virtual void ExportAscii(const std::string& file, bool one_file, int scope, bool include_xyz,
                             int borehole_id) = 0;
    virtual void ExportExcel(int scope, bool include_xyz, int borehole_id) = 0;
    virtual void ExportBhFiles(const std::string& folder) = 0;
    virtual void ImportGint() = 0;
    virtual void ImportIhs() = 0;
    // kind 0 one ASCII exchange file, 1 a multi-file set in a folder, 2 an
    // Excel workbook, 3 a penetrometer file.
    virtual void ImportExchange(int kind, const std::string& file_or_folder) = 0;
};

// The settings a PRISMGRAM scene is drawn with (section PRISMGRAM).
struct prismgram_options {
    int color_column = 0, min_inclination_column = 0, max_inclination_column = 0;
    int min_azimuth_column = 0, max_azimuth_column = 0, length_column = 0;
    std::string group_name;
    double multiplier = 0;
    bool fixed_color = false;
    int color = 0;
    bool automatic_color = false, bidirectional = false, bevel_top = false;
    double bevel_factor = 0;
};

// The settings an URCHINGRAM scene is drawn with (section URCHINGRAM).
struct urchingram_options {
    int color_column = 0, direction_column = 0, inclination_column = 0, length_column = 0;
    std::string group_name;
    double multiplier = 0;
    bool fixed_color = false;
    int color = 0;
    bool automatic_color = false;
    double tube_radius = 0, cone_radius = 0, cone_height = 0;
    bool bidirectional = false;
};

// The variogram plots of both geostatistics commands (section VGRAM).
struct variogram_plot_options {
    bool plot_variograms = false, omnigram = false, plot_points = false;
    double symbol_size = 0;
    bool symbol_perimeter = false, plot_curve = false;
    TLineTypeRec curve_ltype{};
    int smoothing_factor = 0;
    double caption_size = 0, tick_size = 0, label_size = 0, title_size = 0;
    std::string h_axis_title;
    bool h_axis_auto_interval = false;
    double h_axis_tick_interval = 0, h_axis_label_interval = 0;
    std::string v_axis_title;
    bool v_axis_auto_interval = false;
    double v_axis_tick_interval = 0, v_axis_label_interval = 0;
    int max_columns = 0;
    double diagram_height = 0, horizontal_spacing = 0, vertical_spacing = 0;
};

// GEOSTAT_2D: the 2D variography and kriging settings.
struct geostat_2d_options {
    bool datasheet_source = false;
    int x_column = 0, y_column = 0, z_column = 0;
    std::string ascii_file;
    int ascii_x_column = 0, ascii_y_column = 0, ascii_z_column = 0, ascii_delimiter = 0;
    bool convert_to_log10 = false;
    std::string variopair_file_name, variolag_file_name, variomodel_file_name;
    double azimuth_increment = 0, azimuth_tolerance = 0, distance_increment = 0, distance_tolerance = 0;
    double max_distance = 0;
    int minimum_pairs_per_lag = 0;
    bool compute_variopairs = false, compute_variolags = false, compute_variomodel = false;
    bool smooth_variomodel = false;
    int smoothing_size = 0, smoothing_passes = 0;
    variogram_plot_options plots;
    bool plot_variosurface = false, full_variosurface = false, plot_spoke_labels = false;
    TFont3DRec spoke_font{};
    bool plot_pair_spheres = false;
    int pair_sphere_interval = 0;
    bool plot_lag_spheres = false, plot_lag_lines = false, plot_adjusted_variograms = false;
    bool plot_variogram_surface = false;
    std::string variogram_surface_grid;
    bool flat_variosurface = false, krig_grid_model = false;
    std::string kriged_grid_file_name;
    double minimum_exponent = 0, maximum_exponent = 0;
    bool sector_search = false;
    int search_wedges = 0, search_neighbors = 0;
    bool add_perimeter_points = false;
    int perimeter_points = 0;
    bool densify = false;
    int densify_passes = 0;
    bool densify_save_points = false;
    std::string densify_file_name;
};

// GEOSTAT_3D: the 3D variography settings.
struct geostat_3d_options {
    bool datasheet_source = false;
    int x_column = 0, y_column = 0, z_column = 0, g_column = 0;
    std::string ascii_file;
    int ascii_x_column = 0, ascii_y_column = 0, ascii_z_column = 0, ascii_g_column = 0;
    int ascii_delimiter = 0;
    bool convert_to_log10 = false;
    std::string variopair_file_name, variolag_file_name;
    double inclination_increment = 0, inclination_tolerance = 0;
    double azimuth_increment = 0, azimuth_tolerance = 0;
    double distance_increment = 0, distance_tolerance = 0, max_distance = 0;
    int minimum_pairs_per_lag = 0;
    bool compute_variopairs = false;
    int sampling_interval = 0;
    bool compute_variolags = false;
    variogram_plot_options plots;
    bool create_range_table = false;
    std::string range_table_name;
};

// The fields of the Strivex data writer (section BM_2_SX).
struct sx_dat_writer_fields {
    uint8_t fraction_field = 0;  // FRACT_FIELD - 1
    bool bitmap_copy = false;
    double symbol_size = 0;
    char text_end = '\0';        // first character of TEXT_END; 0 when it is empty
};

// The fields of the plot montage (section MONTAGE).
struct montage_fields {
    int file_column = 0, x_min_column = 0, y_min_column = 0, x_max_column = 0, y_max_column = 0;
    bool error_notification = false;
};

// The fields of the scene montage (section MONTAGE_3D).
struct montage_3d_fields {
    int file_column = 0;
    std::string output_file;
    bool error_notification = false;
};

// The 3D scene being written (v3d_object, Striplogs and 3D scene output).
// Made the current scene writer when created; destroying it frees the
// writer through that reference, which finishes the scene document and
// starts the 3D viewer on it.
class scene_output {
public:
    virtual ~scene_output() = default;
    virtual void begin_group(const std::string& name) = 0;
    virtual void end_group(const std::string& name) = 0;
    virtual void plot_prismgram(datasheet_grid& grid, const prismgram_options& options) = 0;
    virtual void plot_urchingram(datasheet_grid& grid, const urchingram_options& options) = 0;
    virtual void write_stratigraphy_legend() = 0;
};

namespace routine {

// ---- core/ and commands/: the shell and the command framework ----
inline constexpr routine_id<void(const std::string& file, bool ignore_prompts)> run_kcl_command_file{"run_kcl_command_file"};
inline constexpr routine_id<bool(const std::string& topic_list_path)> show_topic_browser{"show_topic_browser"};
inline constexpr routine_id<void(const std::string& file)> open_with_shell{"open_with_shell"};
inline constexpr plain_routine show_project_dimensions{"show_project_dimensions"};
inline constexpr plain_routine scan_enabled_boreholes_dimensions{"scan_enabled_boreholes_dimensions"};
inline constexpr plain_routine scan_all_boreholes_dimensions{"scan_all_boreholes_dimensions"};
inline constexpr plain_routine scan_datasheet_dimensions{"scan_datasheet_dimensions"};
namespace TOV {
inline constexpr plain_routine define_project_folder{"TOV.define_project_folder"};
inline constexpr plain_routine switch_to_quenmark_utilities{"TOV.switch_to_quenmark_utilities"};
}

// ---- boreholedb/: the project data module and the borehole list ----
namespace Tdm {
inline constexpr plain_routine PostAllEdits{"Tdm.PostAllEdits"};
inline constexpr plain_routine CloseDatabase{"Tdm.CloseDatabase"};
inline constexpr routine_id<int()> RefreshDatabase{"Tdm.RefreshDatabase"};
inline constexpr routine_id<void(bool only_flagged_rows)> CalculateXYZ{"Tdm.CalculateXYZ"};
// The BhId of the nearest (enabled) borehole, 0 when there is none.
inline constexpr routine_id<int(bool enabled_only, std::string& name, double easting, double northing)>
    FindNearestBorehole{"Tdm.FindNearestBorehole"};
inline constexpr routine_id<void(bool report, std::vector<std::string>& report_lines)> FillStratigraphy{
    "Tdm.FillStratigraphy"};
inline constexpr routine_id<std::string()> ConnectionString{"Tdm.ConnectionString"};
inline constexpr routine_id<db_connection&()> ADOConnection1{"Tdm.ADOConnection1"};
}
namespace qLocation {
inline constexpr routine_id<bool()> Active{"qLocation.Active"};
inline constexpr routine_id<borehole_bookmark()> GetBookmark{"qLocation.GetBookmark"};
// False when the row no longer exists.
inline constexpr routine_id<bool(borehole_bookmark bookmark)> GotoBookmark{"qLocation.GotoBookmark"};
inline constexpr plain_routine First{"qLocation.First"};
inline constexpr plain_routine DisableControls{"qLocation.DisableControls"};
inline constexpr plain_routine EnableControls{"qLocation.EnableControls"};
inline constexpr routine_id<bool(const std::string& field, int value)> Locate{"qLocation.Locate"};
}
namespace TfrmEditGrid {
inline constexpr routine_id<void(datasheet_grid& grid, datasheet_column_kinds& kinds, int max_columns)>
    load_locations{"TfrmEditGrid.load_locations"};
}

// ---- gridding/: grid and solid models and gridding ----
inline constexpr grid_routine edit_solid_slice{"edit_solid_slice"};
inline constexpr routine_id<void(const std::string& input_file, const std::string& output_file, int orientation)>
    extract_solid_slice_to_grid{"extract_solid_slice_to_grid"};
inline constexpr routine_id<void(const geostat_2d_options& options)> geostat_2d{"geostat_2d"};
inline constexpr routine_id<void(const geostat_3d_options& options)> geostat_3d{"geostat_3d"};
inline constexpr routine_id<void(const std::string& input_grid, datasheet_grid& grid)> grid_fabric_analysis{
    "grid_fabric_analysis"};
inline constexpr routine_id<void(const std::string& input_file, bool compute_deviation, bool directional_analyses)>
    grid_statistics_report{"grid_statistics_report"};
inline constexpr plain_routine import_solid_model{"import_solid_model"};
inline constexpr routine_id<void(const std::string& grid_name, bool horizontal, int mode, double default_z,
                                 double dip_direction, double dip_amount, double reference_x, double reference_y,
                                 double reference_z)>
    initialize_grid{"initialize_grid"};
inline constexpr plain_routine insert_grid_into_solid{"insert_grid_into_solid"};
namespace point_distance_stats_object {
inline constexpr routine_id<void(int x_column, int y_column, int z_column, bool include_z)> run{
    "point_distance_stats_object.run"};
}
inline constexpr grid_routine run_geostat{"run_geostat"};
inline constexpr plain_routine run_grid_histogram{"run_grid_histogram"};
inline constexpr grid_routine run_grid_kgram{"run_grid_kgram"};
inline constexpr grid_routine run_grid_map{"run_grid_map"};
inline constexpr routine_id<void(datasheet_grid& grid, int mode)> show_grid_editor{"show_grid_editor"};
inline constexpr routine_id<void(datasheet_grid& grid, bool two_d, const std::string& grid_file)> show_grid_map{
    "show_grid_map"};

// ---- gridtools/: grid maps and grid and solid utilities ----
inline constexpr routine_id<void(const std::string& input_grid, const std::string& output_grid)> depit_grid{
    "depit_grid"};
inline constexpr grid_routine disc_model{"disc_model"};
namespace e4_object {
inline constexpr grid_routine morph_solids{"e4_object.morph_solids"};
}
inline constexpr grid_routine ez_volume{"ez_volume"};
inline constexpr grid_routine grid_absolute{"grid_absolute"};
inline constexpr plain_routine grid_density{"grid_density"};
inline constexpr plain_routine grid_export{"grid_export"};
inline constexpr grid_routine grid_import{"grid_import"};
inline constexpr grid_routine grid_limit_filter{"grid_limit_filter"};
inline constexpr grid_routine grid_min_area_filter{"grid_min_area_filter"};
inline constexpr grid_routine grid_residuals{"grid_residuals"};
inline constexpr plain_routine grid_slope_aspect{"grid_slope_aspect"};
inline constexpr grid_routine make_grid_morph{"make_grid_morph"};
inline constexpr grid_routine movement_analysis{"movement_analysis"};
inline constexpr grid_routine report_lith_volumes{"report_lith_volumes"};
inline constexpr grid_routine report_strat_volumes{"report_strat_volumes"};
inline constexpr grid_routine run_anomaly_map{"run_anomaly_map"};
inline constexpr plain_routine run_borehole_map{"run_borehole_map"};
inline constexpr plain_routine run_downhill_map{"run_downhill_map"};
inline constexpr plain_routine run_drainage_grid{"run_drainage_grid"};
inline constexpr plain_routine run_extract_solid{"run_extract_solid"};
inline constexpr plain_routine run_flow_diagram{"run_flow_diagram"};
inline constexpr plain_routine run_flow_map{"run_flow_map"};
inline constexpr routine_id<void(datasheet_grid& grid, int track, const std::string& solid_model)> run_idata_volume{
    "run_idata_volume"};
inline constexpr grid_routine run_reserves_2d{"run_reserves_2d"};
inline constexpr plain_routine run_sd_grid_map{"run_sd_grid_map"};
inline constexpr plain_routine run_solid_histogram{"run_solid_histogram"};
inline constexpr grid_routine run_solid_kgram{"run_solid_kgram"};
inline constexpr plain_routine run_solid_statistics{"run_solid_statistics"};
inline constexpr grid_routine run_trend_report{"run_trend_report"};
inline constexpr plain_routine run_uphill_map{"run_uphill_map"};
inline constexpr plain_routine solid_export{"solid_export"};
inline constexpr grid_routine solid_morph{"solid_morph"};
inline constexpr grid_routine solid_residuals{"solid_residuals"};
inline constexpr grid_routine trend_residuals{"trend_residuals"};

// ---- diagramprograms/: borehole diagram programs ----
namespace e1_object {
inline constexpr routine_id<void(const std::string& host, const std::string& parasite, const std::string& output)>
    append_2d{"e1_object.append_2d"};
inline constexpr plain_routine append_3d{"e1_object.append_3d"};
inline constexpr plain_routine aquifer_export{"e1_object.aquifer_export"};
inline constexpr plain_routine aquifer_plan{"e1_object.aquifer_plan"};
inline constexpr plain_routine cage{"e1_object.cage"};
inline constexpr routine_id<void(bool all_points)> contacts_3d{"e1_object.contacts_3d"};
inline constexpr grid_routine delorme_import{"e1_object.delorme_import"};
inline constexpr plain_routine dxf_import{"e1_object.dxf_import"};
inline constexpr grid_routine em38_import{"e1_object.em38_import"};
inline constexpr grid_routine garmin_text_import{"e1_object.garmin_text_import"};
// Writes into the current scene.
inline constexpr routine_id<void(datasheet_grid& grid, int title_column, int superface_column, int subface_column,
                                 int color_column, int smoothing)>
    grids_to_fence{"e1_object.grids_to_fence"};
inline constexpr grid_routine grids_to_logs{"e1_object.grids_to_logs"};
// Writes into the current scene.
inline constexpr routine_id<void(datasheet_grid& grid, int grid_column, double top_elevation, double spacing)>
    grids_to_stack{"e1_object.grids_to_stack"};
// Writes into the current scene.
inline constexpr routine_id<void(datasheet_grid& grid, int title_column, int superface_column, int subface_column,
                                 int color_column, int cutoff_column, int offset_column, bool explode,
                                 bool uniform_spacing, double separation_distance)>
    grids_to_strat_model{"e1_object.grids_to_strat_model"};
inline constexpr grid_routine idata_plan{"e1_object.idata_plan"};
inline constexpr routine_id<void(int superface, int subface)> isopach{"e1_object.isopach"};
inline constexpr routine_id<void(int superface, int subface, bool peekaboo_active, double peekaboo_cutoff)>
    isopach_3d{"e1_object.isopach_3d"};
inline constexpr plain_routine lith_plan{"e1_object.lith_plan"};
inline constexpr plain_routine lith_surface{"e1_object.lith_surface"};
inline constexpr plain_routine lith_to_idata{"e1_object.lith_to_idata"};
inline constexpr grid_routine pdata_plan{"e1_object.pdata_plan"};
inline constexpr plain_routine plot_to_3d{"e1_object.plot_to_3d"};
inline constexpr plain_routine plot_to_bmp{"e1_object.plot_to_bmp"};
inline constexpr plain_routine plot_to_emf{"e1_object.plot_to_emf"};
inline constexpr plain_routine plot_to_jpg{"e1_object.plot_to_jpg"};
inline constexpr plain_routine plot_to_png{"e1_object.plot_to_png"};
inline constexpr plain_routine plot_to_tiff{"e1_object.plot_to_tiff"};
inline constexpr plain_routine plot_to_wmf{"e1_object.plot_to_wmf"};
inline constexpr plain_routine shape_to_plot{"e1_object.shape_to_plot"};
inline constexpr grid_routine sheet_to_boreholes{"e1_object.sheet_to_boreholes"};
inline constexpr grid_routine sheet_to_locations{"e1_object.sheet_to_locations"};
inline constexpr plain_routine show_history{"e1_object.show_history"};
inline constexpr plain_routine strat_plan{"e1_object.strat_plan"};
inline constexpr plain_routine strat_surface{"e1_object.strat_surface"};
inline constexpr grid_routine strat_to_sheet{"e1_object.strat_to_sheet"};
// dimension 0 draws the 3D structure, 1 the 2D map.
inline constexpr routine_id<void(int dimension, int strat_unit, bool superface, const std::string& grid_name)>
    structure_map{"e1_object.structure_map"};
inline constexpr routine_id<void(datasheet_grid& grid, datasheet_column_kinds& kinds, TAbstractDbWex& sheet)>
    table_to_sheet{"e1_object.table_to_sheet"};
}
namespace e2_object {
inline constexpr plain_routine aquifer_fence{"e2_object.aquifer_fence"};
inline constexpr plain_routine aquifer_model{"e2_object.aquifer_model"};
inline constexpr plain_routine aquifer_profile{"e2_object.aquifer_profile"};
inline constexpr plain_routine aquifer_section{"e2_object.aquifer_section"};
inline constexpr plain_routine fracture_fence{"e2_object.fracture_fence"};
inline constexpr plain_routine fracture_model{"e2_object.fracture_model"};
inline constexpr plain_routine fracture_plan{"e2_object.fracture_plan"};
inline constexpr plain_routine fracture_profile{"e2_object.fracture_profile"};
inline constexpr plain_routine fracture_section{"e2_object.fracture_section"};
inline constexpr plain_routine fracture_surface{"e2_object.fracture_surface"};
inline constexpr grid_routine fractures_to_sheet{"e2_object.fractures_to_sheet"};
inline constexpr plain_routine fractures_to_text{"e2_object.fractures_to_text"};
inline constexpr plain_routine grid_fence{"e2_object.grid_fence"};
inline constexpr plain_routine grid_profile{"e2_object.grid_profile"};
inline constexpr plain_routine idata_fence{"e2_object.idata_fence"};
inline constexpr plain_routine idata_model{"e2_object.idata_model"};
inline constexpr plain_routine idata_profile{"e2_object.idata_profile"};
inline constexpr plain_routine idata_section{"e2_object.idata_section"};
inline constexpr plain_routine idata_surface{"e2_object.idata_surface"};
inline constexpr plain_routine lith_fence{"e2_object.lith_fence"};
inline constexpr plain_routine lith_model{"e2_object.lith_model"};
inline constexpr plain_routine lith_profile{"e2_object.lith_profile"};
inline constexpr plain_routine lith_section{"e2_object.lith_section"};
inline constexpr plain_routine log_fence{"e2_object.log_fence"};
inline constexpr plain_routine log_profile{"e2_object.log_profile"};
inline constexpr plain_routine log_section{"e2_object.log_section"};
inline constexpr plain_routine pdata_fence{"e2_object.pdata_fence"};
inline constexpr plain_routine pdata_model{"e2_object.pdata_model"};
inline constexpr plain_routine pdata_profile{"e2_object.pdata_profile"};
inline constexpr plain_routine pdata_section{"e2_object.pdata_section"};
inline constexpr plain_routine pdata_surface{"e2_object.pdata_surface"};
inline constexpr plain_routine pick_strat{"e2_object.pick_strat"};
inline constexpr plain_routine solid_fence{"e2_object.solid_fence"};
inline constexpr grid_routine solid_model{"e2_object.solid_model"};
inline constexpr plain_routine solid_profile{"e2_object.solid_profile"};
inline constexpr plain_routine solid_section{"e2_object.solid_section"};
inline constexpr plain_routine strat_efence{"e2_object.strat_efence"};
inline constexpr plain_routine strat_exfence{"e2_object.strat_exfence"};
inline constexpr plain_routine strat_fence{"e2_object.strat_fence"};
inline constexpr plain_routine strat_model{"e2_object.strat_model"};
inline constexpr plain_routine strat_profile{"e2_object.strat_profile"};
inline constexpr plain_routine strat_section{"e2_object.strat_section"};
inline constexpr plain_routine strat_xfence{"e2_object.strat_xfence"};
inline constexpr plain_routine strat_xsect{"e2_object.strat_xsect"};
inline constexpr plain_routine striplog_2d{"e2_object.striplog_2d"};
inline constexpr plain_routine striplog_3d{"e2_object.striplog_3d"};
}
namespace extract_idata_object {
inline constexpr routine_id<void(int track, const std::string& upper_surface_grid,
                                 const std::string& lower_surface_grid, int decimals, datasheet_grid& grid)>
    run{"extract_idata_object.run"};
}
inline constexpr plain_routine lith_to_text{"lith_to_text"};
inline constexpr plain_routine strat_to_text{"strat_to_text"};

// ---- striplogs/: striplogs and 3D scene output ----
inline constexpr routine_id<void(const std::string& input, bool warp, const std::string& surface, double elevation)>
    build_surface_objects{"build_surface_objects"};
namespace idata_handler_object {
inline constexpr plain_routine write_datasheet{"idata_handler_object.write_datasheet"};
inline constexpr plain_routine write_report{"idata_handler_object.write_report"};
}
namespace pdata_handler_object {
inline constexpr plain_routine write_datasheet{"pdata_handler_object.write_datasheet"};
inline constexpr plain_routine write_report{"pdata_handler_object.write_report"};
}
namespace v3d_object {
// Makes a new scene writer and makes it the current one.
inline constexpr routine_id<std::unique_ptr<scene_output>()> create{"v3d_object.create"};
}

// ---- plotwindow/: the 2D plot window and plot tools ----
namespace append_raster_object {
inline constexpr routine_id<void(const std::string& host, const std::string& parasite, const std::string& output,
                                 bool plot_raster_first, double x_min, double y_min, double x_max, double y_max)>
    run{"append_raster_object.run"};
}
inline constexpr grid_routine bitmap_to_plot_file{"bitmap_to_plot_file"};
inline constexpr routine_id<void(const std::string& input_file, const std::string& output_file, double x_min,
                                 double y_min, double x_max, double y_max)>
    clip_plot_file{"clip_plot_file"};
// False when the input does not exist and nothing was written.
inline constexpr routine_id<bool(const std::string& input_file, const std::string& output_file)> compile_kgl_file{
    "compile_kgl_file"};
inline constexpr plain_routine plot_file_to_dxf{"plot_file_to_dxf"};
inline constexpr grid_routine show_picture_slide_show{"show_picture_slide_show"};
inline constexpr routine_id<void(const std::string& file, double width_fraction, double height_fraction, double scale)>
    show_plot_window{"show_plot_window"};
// True on success.
inline constexpr routine_id<bool(const std::string& input_file, const std::string& output_file, bool scale_based,
                                 double x_origin, double x_scaler, double y_origin, double y_scaler, double x_min,
                                 double y_min, double x_max, double y_max)>
    transform_plot_file{"transform_plot_file"};
inline constexpr routine_id<void(const std::string& input_file, const std::string& output_file)> update_plot_file{
    "update_plot_file"};
namespace VSK_montage_object {
inline constexpr routine_id<void(datasheet_grid& grid, const montage_fields& fields)> run{"VSK_montage_object.run"};
}
namespace VSK_montage_3D_object {
inline constexpr routine_id<void(datasheet_grid& grid, const montage_3d_fields& fields)> run{
    "VSK_montage_3D_object.run"};
}

// ---- boreholemanager/: the Borehole Manager frame ----
namespace TBM {
inline constexpr plain_routine show_location_page{"TBM.show_location_page"};
inline constexpr routine_id<bool()> location_page_is_current{"TBM.location_page_is_current"};
inline constexpr routine_id<void(bool visible)> set_borehole_list_visible{"TBM.set_borehole_list_visible"};
inline constexpr routine_id<TAbstractDbWex&()> current_sheet{"TBM.current_sheet"};
inline constexpr routine_id<int()> current_borehole_id{"TBM.current_borehole_id"};
inline constexpr routine_id<void(bool report)> AdjustTotalDepths{"TBM.AdjustTotalDepths"};
inline constexpr plain_routine BhSummary_Execute{"TBM.BhSummary_Execute"};
}

// ---- exchange/: borehole data exchange ----
inline constexpr plain_routine import_colog{"import_colog"};
inline constexpr plain_routine import_fugro_lithology{"import_fugro_lithology"};
inline constexpr plain_routine import_fugro_pdata{"import_fugro_pdata"};
inline constexpr routine_id<void(bool link_name, bool add_wells, int mode, const std::string& data_folder,
                                 const std::vector<std::string>& curves, std::vector<std::string>& messages,
                                 db_connection& connection, TStatusMonitor* monitor)>
    import_las_folder{"import_las_folder"};
inline constexpr plain_routine import_ov99_data{"import_ov99_data"};
// True when data were imported.
inline constexpr routine_id<bool()> run_strivex_import{"run_strivex_import"};
inline constexpr plain_routine run_xls_locations_import{"run_xls_locations_import"};
// Makes the exchange data module (no owner).
inline constexpr routine_id<std::unique_ptr<exchange_data_module>()> TdmLoad{"TdmLoad"};
// Makes a TSxDatWriter, stores the fields, runs SetFolder (folder) and
// Export (scope: 0 the current borehole, 1 the enabled ones, 2 all) and
// frees it.
inline constexpr routine_id<void(const sx_dat_writer_fields& fields, const std::string& folder, int scope)>
    TSxDatWriter{"TSxDatWriter"};
namespace TTobin2Db {
inline constexpr routine_id<void(const std::string& input_file)> Run{"TTobin2Db.Run"};
}

// ---- diagrams/: diagrams and statistics ----
inline constexpr plain_routine idata_histogram{"idata_histogram"};
inline constexpr plain_routine idata_statistics{"idata_statistics"};
inline constexpr plain_routine logs_to_rose{"logs_to_rose"};
inline constexpr grid_routine make_scattergram{"make_scattergram"};
inline constexpr plain_routine pdata_histogram{"pdata_histogram"};
inline constexpr plain_routine pdata_statistics{"pdata_statistics"};
inline constexpr grid_routine planes_from_polylines{"planes_from_polylines"};
inline constexpr grid_routine run_histogram{"run_histogram"};
inline constexpr grid_routine run_lineation_grid{"run_lineation_grid"};
inline constexpr grid_routine run_lineation_map{"run_lineation_map"};
inline constexpr grid_routine run_multi_histogram{"run_multi_histogram"};
inline constexpr grid_routine run_rose_diagram{"run_rose_diagram"};
inline constexpr plain_routine run_rose_map{"run_rose_map"};
inline constexpr grid_routine run_sphere_2d{"run_sphere_2d"};
inline constexpr grid_routine run_sphere_3d{"run_sphere_3d"};
inline constexpr grid_routine run_stereonet{"run_stereonet"};
inline constexpr grid_routine run_ternary{"run_ternary"};
inline constexpr grid_routine run_three_point{"run_three_point"};
inline constexpr plain_routine run_three_point_contour{"run_three_point_contour"};

// ---- datasheet/: the utilities datasheet ----
namespace TQU {
inline constexpr routine_id<datasheet_grid&()> Grid{"TQU.Grid"};
inline constexpr routine_id<datasheet_column_kinds&()> column_kinds{"TQU.column_kinds"};
inline constexpr routine_id<void(int layout_flag)> new_datasheet{"TQU.new_datasheet"};
inline constexpr plain_routine clear_rows{"TQU.clear_rows"};
inline constexpr plain_routine decode_column_types{"TQU.decode_column_types"};
inline constexpr plain_routine encode_column_types{"TQU.encode_column_types"};
inline constexpr routine_id<void(int flag)> set_modified_flag{"TQU.set_modified_flag"};
}
inline constexpr routine_id<void(datasheet_grid& grid, int id_column, int start_column, int end_column,
                                 const std::string& output_file, int width, double tolerance)>
    cluster_analysis{"cluster_analysis"};
inline constexpr routine_id<void(int kind, double centre_x, double centre_y, const std::array<double, 11>& layout)>
    create_sample_boreholes{"create_sample_boreholes"};
inline constexpr grid_routine datasheet_to_dbf{"datasheet_to_dbf"};
inline constexpr routine_id<void(datasheet_grid& grid, const std::string& output_file, int delimiter,
                                 bool export_titles, bool remove_commas, bool edit_file)>
    datasheet_to_text{"datasheet_to_text"};
inline constexpr grid_routine dbf_to_datasheet{"dbf_to_datasheet"};
namespace e3_object {
inline constexpr grid_routine arrow_map{"e3_object.arrow_map"};
inline constexpr grid_routine bar_map{"e3_object.bar_map"};
inline constexpr grid_routine burst_map{"e3_object.burst_map"};
inline constexpr grid_routine disc_plot{"e3_object.disc_plot"};
inline constexpr plain_routine drape{"e3_object.drape"};
inline constexpr grid_routine dxf_lines{"e3_object.dxf_lines"};
inline constexpr grid_routine ez_map{"e3_object.ez_map"};
inline constexpr plain_routine float_image{"e3_object.float_image"};
inline constexpr grid_routine flowlines{"e3_object.flowlines"};
inline constexpr grid_routine grid_constant_math{"e3_object.grid_constant_math"};
inline constexpr grid_routine grid_grid_math{"e3_object.grid_grid_math"};
inline constexpr grid_routine grid_normalize{"e3_object.grid_normalize"};
inline constexpr grid_routine grid_polygon_filter{"e3_object.grid_polygon_filter"};
inline constexpr grid_routine grid_range_filter{"e3_object.grid_range_filter"};
inline constexpr grid_routine grid_resample{"e3_object.grid_resample"};
inline constexpr grid_routine grid_rounding{"e3_object.grid_rounding"};
inline constexpr grid_routine grid_smoothing{"e3_object.grid_smoothing"};
inline constexpr grid_routine grid_standardize{"e3_object.grid_standardize"};
inline constexpr grid_routine grid_to_boolean{"e3_object.grid_to_boolean"};
inline constexpr grid_routine h_panels{"e3_object.h_panels"};
inline constexpr grid_routine h_tanks{"e3_object.h_tanks"};
inline constexpr grid_routine perimeter_3d{"e3_object.perimeter_3d"};
inline constexpr grid_routine picture_cube{"e3_object.picture_cube"};
inline constexpr grid_routine pie_map{"e3_object.pie_map"};
inline constexpr grid_routine pointers{"e3_object.pointers"};
inline constexpr plain_routine solid_boolean_filter{"e3_object.solid_boolean_filter"};
inline constexpr plain_routine solid_constant_math{"e3_object.solid_constant_math"};
inline constexpr plain_routine solid_density{"e3_object.solid_density"};
inline constexpr grid_routine solid_distance_filter{"e3_object.solid_distance_filter"};
inline constexpr plain_routine solid_g_filter_0{"e3_object.solid_g_filter_0"};
inline constexpr plain_routine solid_g_filter_1{"e3_object.solid_g_filter_1"};
inline constexpr plain_routine solid_g_filter_2{"e3_object.solid_g_filter_2"};
inline constexpr plain_routine solid_initialize{"e3_object.solid_initialize"};
inline constexpr plain_routine solid_max_waste_filter{"e3_object.solid_max_waste_filter"};
inline constexpr plain_routine solid_min_ore_filter{"e3_object.solid_min_ore_filter"};
inline constexpr plain_routine solid_min_total_ore{"e3_object.solid_min_total_ore"};
inline constexpr grid_routine solid_ore_to_grid{"e3_object.solid_ore_to_grid"};
inline constexpr plain_routine solid_polygon_filter{"e3_object.solid_polygon_filter"};
inline constexpr plain_routine solid_range_filter{"e3_object.solid_range_filter"};
inline constexpr plain_routine solid_resample{"e3_object.solid_resample"};
inline constexpr plain_routine solid_rounding_filter{"e3_object.solid_rounding_filter"};
inline constexpr plain_routine solid_smooth{"e3_object.solid_smooth"};
inline constexpr plain_routine solid_solid_math{"e3_object.solid_solid_math"};
inline constexpr plain_routine solid_stripping_ratio{"e3_object.solid_stripping_ratio"};
inline constexpr grid_routine solid_waste_to_grid{"e3_object.solid_waste_to_grid"};
inline constexpr grid_routine spheres{"e3_object.spheres"};
inline constexpr grid_routine spider_map{"e3_object.spider_map"};
inline constexpr grid_routine strike_dip_map{"e3_object.strike_dip_map"};
inline constexpr grid_routine triangles_3d{"e3_object.triangles_3d"};
inline constexpr grid_routine tube_filter{"e3_object.tube_filter"};
inline constexpr grid_routine tubes{"e3_object.tubes"};
inline constexpr grid_routine v_panels{"e3_object.v_panels"};
inline constexpr grid_routine v_tanks{"e3_object.v_tanks"};
}
inline constexpr grid_routine expenses_report{"expenses_report"};
inline constexpr grid_routine import_ascii_to_datasheet{"import_ascii_to_datasheet"};
inline constexpr routine_id<void(const std::string& geonics_file, const std::string& line_file, datasheet_grid& grid)>
    import_em38_lines{"import_em38_lines"};
inline constexpr grid_routine import_gsm19{"import_gsm19"};
inline constexpr grid_routine import_hypack{"import_hypack"};
inline constexpr grid_routine import_laser_survey{"import_laser_survey"};
inline constexpr grid_routine import_modpath{"import_modpath"};
inline constexpr grid_routine import_neic{"import_neic"};
inline constexpr grid_routine import_scintrex{"import_scintrex"};
inline constexpr grid_routine import_segp1{"import_segp1"};
inline constexpr routine_id<void(datasheet_grid& grid, int x_column, int y_column, double easting, double northing)>
    locate_point{"locate_point"};
inline constexpr grid_routine normalize_columns{"normalize_columns"};
inline constexpr grid_routine random_column{"random_column"};
inline constexpr grid_routine random_n_column{"random_n_column"};
inline constexpr grid_routine refresh_grid{"refresh_grid"};
inline constexpr grid_routine run_borehole_survey{"run_borehole_survey"};
inline constexpr routine_id<void(int code, datasheet_grid& grid)> run_datasheet_conversion{
    "run_datasheet_conversion"};
inline constexpr grid_routine run_datasheet_to_xls{"run_datasheet_to_xls"};
inline constexpr grid_routine run_dnest_import{"run_dnest_import"};
inline constexpr grid_routine run_line_statistics{"run_line_statistics"};
inline constexpr grid_routine run_xls_to_datasheet{"run_xls_to_datasheet"};
// False when the user keeps the current datasheet.
inline constexpr routine_id<bool(datasheet_grid& grid, const std::string& layout)> setup_datasheet_layout{
    "setup_datasheet_layout"};
inline constexpr plain_routine show_map_digitizer{"show_map_digitizer"};
inline constexpr grid_routine standardize_columns{"standardize_columns"};
inline constexpr routine_id<void(const std::string& input_file, datasheet_grid& grid)> tobin_wcs_to_datasheet{
    "tobin_wcs_to_datasheet"};
inline constexpr grid_routine univariate_statistics{"univariate_statistics"};

// ---- hydrosurvey/: hydrology, survey and land grids ----
inline constexpr plain_routine drawdown_calculator{"drawdown_calculator"};
inline constexpr grid_routine ion_balance{"ion_balance"};
inline constexpr plain_routine locate_boreholes_from_land_grid{"locate_boreholes_from_land_grid"};
inline constexpr grid_routine run_drawdown_grid{"run_drawdown_grid"};
inline constexpr grid_routine run_drawdown_kt3d{"run_drawdown_kt3d"};
inline constexpr grid_routine run_hydrograph{"run_hydrograph"};
inline constexpr grid_routine run_lease_map{"run_lease_map"};
inline constexpr plain_routine run_lon_lat_to_utm_boreholes{"run_lon_lat_to_utm_boreholes"};
inline constexpr grid_routine run_piper_diagram{"run_piper_diagram"};
inline constexpr grid_routine run_section_map{"run_section_map"};
inline constexpr grid_routine run_seismic_map{"run_seismic_map"};
inline constexpr grid_routine run_shotpoints{"run_shotpoints"};
inline constexpr grid_routine run_spot_lease{"run_spot_lease"};
inline constexpr grid_routine run_spot_points{"run_spot_points"};
inline constexpr grid_routine run_stiff_diagrams{"run_stiff_diagrams"};
inline constexpr grid_routine run_survey_2d{"run_survey_2d"};
inline constexpr grid_routine run_survey_3d{"run_survey_3d"};
inline constexpr grid_routine run_survey_to_xyz{"run_survey_to_xyz"};
inline constexpr grid_routine run_tri_survey{"run_tri_survey"};
inline constexpr grid_routine survey_xy_setup{"survey_xy_setup"};
inline constexpr routine_id<void(const std::string& time_coord_file, int time_column, int x_column, int y_column,
                                 int decimals, int hour_offset, int minute_offset, double second_offset,
                                 datasheet_grid& grid)>
    time_merge_positions{"time_merge_positions"};
inline constexpr grid_routine total_dissolved_solids{"total_dissolved_solids"};

// ---- toolbox/: calculators and reference tables ----
inline constexpr routine_id<void(const std::string& tables_key, int flag)> edit_reference_table{
    "edit_reference_table"};

} // namespace routine
