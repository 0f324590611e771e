/*
 * Holds the main menu, the tool bar and the experimental items as constant tables and gives
 * read-only access to them, together with help addresses and drawn icons. The menu is written as
 * text; the first call of main_menu_tree() has menu_text_reader turn it into nested menu_node
 * values, and later calls return the same tree. Reading checks each bare action name against the
 * table of the window's own actions, while names with a frame prefix are taken over unchecked.
 * Plain items carry just a caption, and find_experimental_item() looks such a caption up. A syntax
 * error in the text throws std::logic_error.
 */
#include "core/ui/main_menu.h"

#include <QFont>
#include <QIcon>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <cctype>
#include <stdexcept>

#include "core/globals.h"
#include "core/ui/version_check.h"

namespace {
using R = window_action_run;

// The window's own actions, in the order of its action list.
const std::vector<window_action_def> g_window_actions = {
    {"tools_", "Tools", "Tools", ":Configure", R::heading},
    {"borehole_manager_", "Mode", "Borehole Manager", ":Borehole-Manager"},
    {"quenmark_utilities_", "Mode", "Quenmark Utilities", ":Geological-Utilities"},
    {"main_menu_wizard_", "Tools", "Main Menu Configuration Wizard ...", ""},
    {"general_preferences_", "Tools", "General Preferences ...", ":View/General"},
    {"import_settings_", "Tools", "Import Menu Settings ...", ":configure/import", R::options_run, "MENU_IMPORT",
     "MENU_IMPORT"},
    {"export_settings_", "Tools", "Export Menu Settings  ...", ":Configure/Export", R::options_run, "MENU_EXPORT",
     "MENU_EXPORT"},
    {"restore_settings_", "Tools", "Restore Menu Settings", ":View/Restore"},
    {"view_", "View", "View", "", R::disabled},
    {"project_dimensions_", "Edit", "Project Dimensions ...", "Project Dimensions", R::disabled},
    {"window_", "Window", "Window", "", R::heading},
    {"window_tile_", "Window", "Tile", ""},
    {"window_cascade_", "Window", "Cascade", ""},
    {"open_project_", "File", "Open Project ...", "Project Folder"},
    {"vistral_2d_", "File", "Vistral/2D", "Vistral/2D"},
    {"vistral_3d_", "File", "Vistral/3D", "Vistral/3D"},
    {"folioset_", "File", "Folioset", "Folioset"},
    {"compile_kcl_", "File", "Compile KCL ...", "Compile KCL", R::options_run, "KCL", "KCL"},
    {"close_", "File", "Close", "Close"},
    {"help_", "Help", "Help", "Help", R::heading},
    {"help_contents_", "Help", "Contents ...", "Help Contents"},
    {"TutorialsAction", "Help", "Tutorials ...", "Tutorials"},
    {"help_online_", "Help", "Online Information", ":Help/Online", R::heading},
    {"VersionCheckAction", "Help", "Check For Updates ...", "Check Quenmark website for more recent version."},
    {"help_home_page_", "Help", "Quenmark Home Page ...", ":Help/Online/Home"},
    {"help_support_", "Help", "Orvane Support Page ...", ":Help/Online/Support"},
    {"help_revisions_", "Help", "Revisions List ...", ":Help/Online/Revisions"},
    {"help_download_", "Help", "Download", "", R::heading},
    {"download_help_", "Help", "Searchable Help ", ":Help/Online/Download/Searchable", R::disabled},
    {"download_html_help_", "Help", "HTML Help", ":Help/Online/Download/Html", R::disabled},
    {"download_orvane_", "Help", "Orvane - Latest Version", ":Help/Online/Download/OV"},
    {"download_manual_", "Help", "User Manual (Printable)", ":Help/Online/Download/Manual"},
    {"download_sx_import_", "Help", "Strivex Import Utility", ":Help/Online/Download/SX2OV"},
    {"execution_history_", "Help", "Execution History", ":Help/History", R::run, "", "HISTORY"},
    {"about_", "Help", "About", ":Help/About"},
    {"project_settings_expand_", "", "project_settings_expand_", "", R::disabled},
    {"project_folder_collapse_", "", "project_folder_collapse_", "Click here to hide Project Folder.", R::disabled},
    {"extract_idata_", "", "Extract ...", "", R::options_run, "EXTRACT_IDATA", "EXTRACT_IDATA"},
    {"logs_to_rose_", "", "Rose Diagram ...", "Create rose diagram based on all logs.", R::options_run, "LOGS2ROSE",
     "LOGS2ROSE"},
    {"rose_map_", "", "&Rose Map ...", "Create map of rose diagrams.", R::options_run, "ROSE_MAP", "ROSE_MAP"},
    {"logs_to_piper_", "", "&Piper Diagram ...", "Generate piper diagram based on I-Data ...", R::options_run,
     "LOGS2PIPER", "LOGS2PIPER"},
    {"idata_surface_", "", "&Surface Map ...", "", R::options_run, "IDATA_SURFACE", "IDATA_SURFACE"},
    {"pdata_surface_", "", "&Surface Map ...", "", R::options_run, "PDATA_SURFACE", "PDATA_SURFACE"},
    {"striplog_2d_", "Striplogs", "&Single Log (2D) ...", "Striplog/2D", R::designer_2d, "", "STRIPLOG_2D"},
    {"striplog_3d_", "Striplogs", "&Single Log (3D) ...", "Striplog/3D", R::designer_3d, "", "STRIPLOG_3D"},
    {"MultiLog3dAction", "Striplogs", "Multi-Log 3D ...", "Multi-Log/3D", R::designer_3d, "", "LOG_FENCE"},
};

// The captions are the link to the menu: each one must match its quoted item under E&xperimental
// character for character, since find_experimental_item() compares them exactly and the menu
// reader does not check them. R::options_run items give two names, which may differ, as
// RANDOM_QUARRY_LOG and BOGUS_SAND_GRAVEL do; R::run leaves the first empty, and R::own and
// R::nothing give neither.
const std::vector<experimental_item_def> g_experimental_items = {
    {"Cluster", R::options_run, "CLUSTER", "CLUSTER"},
    {"Depit", R::options_run, "DEPIT", "DEPIT"},
    {"Drainage Grid", R::run, "", "DRAINAGE_GRID"},
    {"Drawdown KT3D", R::options_run, "DRAWDOWN_KT3D", "DRAWDOWN_KT3D"},
    {"EM-38", R::options_run, "EM38", "EM38"},
    {"Expenses", R::options_run, "EXPENSES", "EXPENSES"},
    {"Fabric Analysis", R::options_run, "FABRIC_ANALYSIS", "FABRIC_ANALYSIS"},
    {"GeoStat", R::options_run, "GEOSTAT", "GEOSTAT"},
    {"Grid Morph", R::options_run, "GRID_MORPH", "GRID_MORPH"},
    {"Hypack", R::options_run, "HYPACK", "HYPACK"},
    {"InfoBase", R::run, "", "INFOBASE"},
    {"Log Plan", R::options_run, "LOG_PLAN", "LOG_PLAN"},
    {"Import Logger", R::options_run, "LOGGER_IMPORT", "LOGGER_IMPORT"},
    {"Multilog Plan", R::options_run, "MULTILOG_PLAN", "MULTILOG_PLAN"},
    {"Scintrex", R::options_run, "SCINTREX", "SCINTREX"},
    {"Update VS2D", R::options_run, "UPDATE_VS2D", "UPDATE_VS2D"},
    {"XLS -> BM XYZ", R::options_run, "XLS2BMXYZ", "XLS2BMXYZ"},
    {"Mapette", R::own},
    {"Cubette", R::nothing},
    {"Bogus Sand/Gravel Logs", R::options_run, "RANDOM_QUARRY_LOG", "BOGUS_SAND_GRAVEL"},
    {"Calibrate Image", R::own},
    {"Raise Exception", R::nothing},
    {"JeffGrid", R::own},
    {"Bench Cutout", R::own},
};

// The owner is part of the key: cut_, copy_, paste_ and delete_ occur under both BM. and QU. in
// the menu text, and the entries here pick the utilities frame's. Names are written without the
// prefix, and nothing here checks them, so a renamed action has to be changed in this table as
// well as in the menu text.
const std::vector<tool_button_def> g_tool_buttons = {
    {action_owner::window, "open_project_"},
    {action_owner::borehole_manager, "new_log_"},
    {action_owner::borehole_manager, "erase_log_"},
    {action_owner::borehole_manager, "Backup_"},
    {action_owner::borehole_manager, "CheckDatabase_"},
    {action_owner::borehole_manager, "enable_all_"},
    {action_owner::borehole_manager, "disable_all_"},
    {action_owner::borehole_manager, "CalculateXYZValues_"},
    {action_owner::borehole_manager, "EditData_"},
    {action_owner::borehole_manager, "BhSummary_"},
    {action_owner::borehole_manager, "SelectByLocation_"},
    {action_owner::borehole_manager, "ShowXYZValues_"},
    {action_owner::utilities, "new_"},
    {action_owner::utilities, "open_"},
    {action_owner::utilities, "recent_", true},
    {action_owner::utilities, "save_"},
    {action_owner::utilities, "save_as_"},
    {action_owner::utilities, "print_"},
    {action_owner::utilities, "cut_"},
    {action_owner::utilities, "copy_"},
    {action_owner::utilities, "paste_"},
    {action_owner::utilities, "delete_"},
    {action_owner::utilities, "cut_all_"},
    {action_owner::utilities, "copy_all_"},
    {action_owner::utilities, "view_columns_"},
    {action_owner::utilities, "view_find_"},
    {action_owner::window, "vistral_2d_"},
    {action_owner::window, "vistral_3d_"},
    {action_owner::window, "folioset_"},
    {action_owner::window, "compile_kcl_"},
    {action_owner::window, "close_"},
};

// The main menu, one top-level menu a line (continued on indented lines)
// ending with ";": its heading action and the caption to show when the
// heading gives none, then its items. An item is an action (BM. and QU.
// name the frames' actions, a bare name one of the window's own), "-"
// for a divider or a quoted caption for a plain item; ="..." gives an
// item a caption of its own, and a list in parentheses after an item
// makes it a submenu. "!" is a heading without an action.
constexpr const char* main_menu_text = R"tree(
BM.file_ "File": BM.new_project_, open_project_, -, BM.new_log_, -, BM.erase_log_, -, BM.import_
    (BM.import_ascii_, BM.import_gINT_, BM.import_ihs_, BM.import_las_, BM.import_bulk_las_,
    BM.import_strivex_, BM.import_penetrometer_, BM.import_orvane99_, BM.import_bh_files_,
    BM.import_tobin_wcs_, BM.import_xls_), BM.export_ (BM.export_ascii_, BM.export_sxDat_,
    BM.export_excel_, BM.export_bh_), BM.transfer_ (BM.transfer_locations_, BM.transfer_stratigraphy_,
    BM.transfer_boreholes_), -, BM.Backup_, BM.RestoreDatabase_, BM.CheckDatabase_, BM.CheckData_,
    BM.RefreshDatabase, -, vistral_2d_, vistral_3d_, folioset_, -, compile_kcl_, -, close_;
BM.edit_ "Edit": BM.cut_, BM.copy_, BM.paste_, BM.delete_, -, BM.enable_all_, BM.disable_all_, -,
    BM.AdjustTDs_, BM.CalculateXYZValues_, BM.CalculateXYZValuesCurrent_, -, BM.EditData_;
BM.view_ "View": BM.FilterByLocation, BM.SelectByLocation_, -, BM.BhSummary_, -, BM.ShowXYZValues_, -,
    BM.ClosestPoint_, -, BM.TabSettings, BM.ViewOptionalFields;
BM.map_ "Map": BM.borehole_map_, -, BM.adjust_coordinates_ (BM.rts_to_lonlat_, BM.lonlat_to_rts_);
BM.striplogs_ "Striplogs": striplog_2d_, striplog_3d_, -, BM.striplog_profile_, BM.striplog_section_,
    MultiLog3dAction;
BM.lithology_ "Lithology": BM.lith_model_, BM.lith_profile_, BM.lith_section_, BM.lith_fence_,
    BM.lith_surface_map_, BM.lith_plan_map_, -, BM.lith_volumetrics_, -, BM.lith_import_
    (BM.lith_import_fugro_), BM.lith_export_ (BM.lith_export_ascii_, BM.lith_export_idata_);
BM.strat_ "Stratigraphy": BM.strat_structural_ (BM.strat_2d_structure_, BM.strat_3d_structure_
    (BM.strat_3d_single_, BM.strat_3d_multiple_)), BM.strat_isopach_ (BM.strat_2d_isopach_,
    BM.strat_3d_isopach_), -, BM.strat_model_, BM.strat_profile_, BM.strat_section_
    (BM.strat_modeled_section_, BM.strat_straight_section_), BM.strat_fence_ (BM.strat_modeled_fence_,
    BM.strat_straight_fence_), BM.strat_fence_esri_ (BM.strat_modeled_esri_, BM.strat_straight_esri_),
    BM.strat_surface_map_, BM.strat_plan_map_, -, BM.strat_pick_, BM.strat_fill_, -,
    BM.strat_volumetrics_, -, BM.strat_export_ (BM.strat_export_ascii_);
BM.idata_ "I-Data": BM.idata_model_, BM.idata_profile_, BM.idata_section_, BM.idata_fence_,
    idata_surface_, BM.idata_plan_map_, -, BM.idata_stats_, BM.idata_histogram_, -,
    BM.idata_volumetrics_, -, BM.idata_export_, -, extract_idata_;
BM.pdata_ "P-Data": BM.pdata_model_, BM.pdata_profile_, BM.pdata_section_, BM.pdata_fence_,
    pdata_surface_, BM.pdata_plan_map_, -, BM.pdata_stats_, BM.pdata_histogram_, -, BM.pdata_import_
    (BM.pdata_import_colog_, BM.pdata_import_fugro_), BM.pdata_export_;
BM.fractures_ "Fractures": BM.fracture_model_, BM.fracture_profile_, BM.fracture_section_,
    BM.fracture_fence_, BM.fracture_surface_map_, BM.fracture_plan_map_, BM.fracture_export_
    (BM.fracture_export_ascii_, BM.fracture_export_qu_);
BM.aquifers_ "Aquifers": BM.aquifer_model_, BM.aquifer_profile_, BM.aquifer_section_, BM.aquifer_fence_,
    BM.aquifer_plan_, -, BM.aquifer_export (BM.aquifer_export_ascii_);
QU.file_ "File": open_project_, -, QU.new_, -, QU.open_, QU.recent_ (-), -, QU.save_, QU.save_as_, -,
    QU.print_, -, QU.import_ (QU.import_ascii_, QU.import_dbf_, QU.import_dxf_ (QU.import_dxf_ascii_,
    QU.import_dxf_datasheet_), QU.import_garmin_, QU.import_geonics_em38_, QU.import_gpl_,
    QU.import_gsm19, QU.import_laser_atlanta_, QU.import_modpath_, QU.import_neic_,
    QU.import_drillnest_, QU.import_segp1_, QU.import_wcs_, QU.import_xls_), QU.export_
    (QU.export_ascii_, QU.export_dbf_, QU.export_xls_), QU.transfer_ (QU.transfer_locations_,
    QU.transfer_stratigraphy_), -, vistral_2d_, vistral_3d_, folioset_, -, compile_kcl_, -, close_;
QU.edit_ "Edit": project_dimensions_, -, QU.cut_, QU.copy_, QU.paste_, QU.delete_, -, QU.cut_all_,
    QU.copy_all_, -, QU.columns_ (QU.column_insert_, QU.column_delete_, QU.column_math_
    (QU.column_absolute_, QU.column_column_math_, QU.column_constant_math_), QU.column_merge_,
    QU.column_increment_, -, QU.column_combine_ (QU.combine_lines_colors_, QU.combine_symbols_colors_),
    QU.column_statistics_, QU.column_filter_, QU.column_fix_), QU.rows_ (QU.row_insert_, QU.row_delete_,
    QU.goto_ (QU.goto_first_, QU.goto_last_, QU.goto_specific_), QU.row_sort_), -, QU.digitize_
    (QU.digitize_points_, QU.digitize_lines_), -, QU.filter_, -, QU.refresh_;
QU.view_ "View": QU.view_columns_, -, QU.view_find_;
QU.map_ "Map": QU.ez_map_, QU.grid_map_, QU.multivariate_maps_ (QU.bar_chart_map_, QU.pie_chart_map_,
    QU.spider_map_, QU.starburst_map_), QU.land_grid_ (QU.section_map_, QU.lease_map_), QU.shotpoints_,
    QU.sphere_plot_ (QU.sphereplot_2d_, QU.sphereplot_3d_);
QU.grid_ "Grid": QU.grid_stats_ (QU.grid_stats_report_, QU.grid_stats_histogram_, QU.grid_stats_kgram_,
    QU.grid_stats_residuals_, QU.grid_stats_multivar_, QU.grid_stats_normalize_,
    QU.grid_stats_standardize_), QU.grid_math_ (QU.grid_math_grid_, QU.grid_math_constant_,
    QU.grid_math_density_, QU.grid_math_absolute_, QU.grid_resample_), QU.grid_filters_
    (QU.grid_filters_boolean_, QU.grid_filters_limit_, QU.grid_filters_min_area_,
    QU.grid_filters_polyclip_, QU.grid_filters_range_, QU.grid_filters_round_, QU.grid_filters_smooth_),
    QU.grid_edit_, QU.grid_dirstat_ (QU.grid_slope_aspect_, QU.grid_dirmaps_ (QU.grid_downgradient_,
    QU.grid_upgradient_, QU.grid_strikedip_, QU.grid_flowmap_, QU.grid_flow_diagram_),
    QU.movement_analysis_), QU.grid_trend_ (QU.grid_trend_report_, QU.grid_trend_residuals_),
    QU.grid_initialize_, -, QU.grid_import_, QU.grid_export_, -, QU.grid_profile_, QU.grid_fence_, -,
    QU.grids_2_strat_fence_, QU.grids_2_strat_model_, QU.grids_2_stack_, QU.grids_2_strat_logs_;
QU.solid_ "Solid": QU.solid_model_, QU.solid_profile_, QU.solid_section_, QU.solid_fence_,
    QU.solid_plan_, -, QU.solid_stats_ (QU.solid_stats_report_, QU.solid_stats_histogram_,
    QU.solid_stats_kgram_, QU.solid_stats_residuals_), QU.solid_math_ (QU.solid_math_constant_,
    QU.solid_math_model_, QU.solid_resample_), QU.solid_filter_ (QU.solid_filter_distance_,
    QU.solid_filter_grid_ (QU.solid_gfilter_, QU.solid_gfilter1_, QU.solid_gfilter2_),
    QU.solid_filter_polygon_, QU.solid_filter_range_, QU.solid_filter_round_, QU.solid_filter_smooth_,
    QU.solid_tube_filter_), QU.solid_boolean_ (QU.solid_boolean_convert_, QU.solid_min_ore_thick_,
    QU.solid_min_tot_ore_, QU.solid_max_waste_, QU.solid_stripping_ratio_, QU.solid_boolean_density_),
    QU.solid_convert_ (QU.solid_convert_ore2grid_, QU.solid_convert_ob2grid_, QU.solid_convert_extract_,
    QU.solid_convert_insert_), -, QU.solid_edit_, QU.solid_fracmod_, QU.solid_morph_,
    QU.solid_initialize_, -, QU.solid_import_, QU.solid_export_;
QU.volume_ "Volumetrics": QU.volume_ez_, QU.volume_grid_, QU.volume_extract_;
QU.hydrology_ "Hydrology": QU.drawdown_well_, QU.drawdown_surface_, QU.flowlines_, QU.hydrograph_;
QU.hydrochem_ "Hydrochemistry": QU.ion_balance_, QU.piper_, QU.stiff_, QU.tds_;
QU.linears_ "Linears": QU.arrow_map_, QU.lineation_gridding_, QU.lineation_map_,
    QU.lineation_properties_, QU.rose_, QU.linears_import_ (QU.import_dxf_linears_);
QU.planes_ "Planes": QU.pts_to_planes_ (QU.three_pts_2_plane_, QU.multipts_2_plane_),
    QU.beta_intersections_, QU.beta_pairs_, QU.rotate_planes_, QU.stereonet_, QU.strike2dipdir_,
    QU.strike_dip_map_, QU.planes_import_ (QU.polylines_to_planes_);
QU.stats_ "Stats": QU.univariate_stats_, QU.histogram_ (QU.histogram_single_, QU.histogram_multiple_),
    QU.scattergram_, QU.ternary_, QU.normalize_, QU.standardize_, QU.random_ (QU.random_complete_,
    QU.random_normal_), QU.point_distance_stats_;
QU.geostatistics_ "GeoStatistics": QU.gs2d_, QU.gs3d_="&3-Dimensional ...";
QU.survey_ "Survey": QU.pace_and_compass_ (QU.pace_and_compass_xyz_, QU.pace_and_compass_2d_,
    QU.pace_and_compass_3d_), QU.triangulation_, QU.setup_xy_, QU.interpolate_xy_, QU.borehole_survey_;
QU.coords_ "Coords": QU.lon_lat_to_utm_, QU.utm_to_lon_lat_, -, QU.lon_lat_offset_to_utm_, -,
    QU.decimal_to_dms_, QU.dms_to_decimal_, -, QU.polar_to_xy_, QU.xy_to_polar_, QU.xyz_to_polar_, -,
    QU.azimuth_to_quadrant_, QU.quadrant_to_azimuth_, -, QU.rescale_xy_, QU.rotate_xy_, QU.shift_xy_, -,
    QU.rts_points_to_xy_, QU.rts_poly_to_xy_, -, QU.dates_to_stardates_, QU.time_merge_;
QU.grafix_ "Grafix": QU.graphics_2d_ (QU.append_2d_, QU.clip_2d_, QU.montage_2d_, QU.rescale_,
    QU.import_2d_ (QU.agl_import_, QU.import_2d_dxf_, QU.import_shape_), QU.export_2d_ (QU.export_bmp_,
    QU.export_dxf_, QU.export_emf_, QU.export_jpeg_, QU.export_png_, QU.export_vistral3d_,
    QU.export_tiff_, QU.export_wmf_)), QU.graphics_3d_ (QU.discs_, QU.images_ (QU.cubes_, QU.drape_,
    QU.float_, QU.panels_ (QU.vertical_panels_, QU.horizontal_panels_)), QU.oriented_objects_,
    QU.perimeter_, QU.spheres_, QU.storage_tanks_ (QU.horizontal_tanks_, QU.vertical_tanks_),
    QU.surface_objects_, QU.triangles_, QU.tubes_, QU.urchingram_, QU.prismgram_, -, QU.append_3d_,
    QU.montage_3d_, QU.cage_), QU.imagery_ (QU.picshow_, QU.raster_conversions_, QU.append_raster_,
    QU.raster_to_vsk_="Raster -> Vistral2D ...", "R&otate Bitmap ...", QU.digitize_bitmap_);
tools_ "Tools": main_menu_wizard_, -, general_preferences_, -, import_settings_, export_settings_,
    restore_settings_;
window_ "Window": window_tile_, window_cascade_, -;
! "E&xperimental": "Cluster", "Depit", "Drainage Grid", "Drawdown KT3D", "EM-38", "Expenses",
    "Fabric Analysis", "GeoStat", "Grid Morph", "Hypack", "InfoBase", "Log Plan", "Import Logger",
    "Multilog Plan", "Scintrex", "Update VS2D", "XLS -> BM XYZ", "Mapette", "Cubette",
    "Bogus Sand/Gravel Logs", "Calibrate Image", -, "Raise Exception", logs_to_rose_, rose_map_,
    logs_to_piper_, "JeffGrid", "Bench Cutout";
help_ "Help": help_contents_, TutorialsAction, -, help_online_ (VersionCheckAction, help_home_page_,
    help_support_, help_revisions_), help_download_ (download_orvane_, download_manual_), -,
    execution_history_, -, about_;
)tree";

// Reads main_menu_text.
class menu_text_reader {
public:
    // Keeps a view, not a copy, so the text must outlive the reader; main_menu_text is a literal
    // and lasts for the whole run.
    explicit menu_text_reader(std::string_view text) : text_(text) {}

    // Skipping blanks before each test of the end lets the newline after the last ";" finish the
    // loop instead of being taken for another heading. A reader serves for one pass: pos_ is not
    // reset, so a second read() would return an empty list.
    std::vector<menu_node> read()
    {
        std::vector<menu_node> menus;
        for (skip_blanks(); pos_ < text_.size(); skip_blanks()) {
            menu_node menu = heading();
            // A top-level menu has no parenthesis to mark it, so the flag that items() sets at "("
            // is set by hand here.
            menu.submenu = true;
            skip_blanks();
            expect(':');
            menu.children = items(';');
            menus.push_back(std::move(menu));
        }
        return menus;
    }

private:
    // Newlines count as blanks, so a menu may run over several lines. The cast is needed because
    // std::isspace is undefined for negative char values.
    void skip_blanks()
    {
        while (pos_ < text_.size() && std::isspace(static_cast<unsigned char>(text_[pos_]))) ++pos_;
    }
    // The offset counts bytes from the start of the literal, whose first character is the newline
    // after the opening delimiter: BM.file_ begins at offset 1.
    [[noreturn]] void fail(const std::string& what) const
    {
        throw std::logic_error("main menu text, offset " + std::to_string(pos_) + ": " + what);
    }
    void expect(char c)
    {
        skip_blanks();
        if (pos_ >= text_.size() || text_[pos_] != c) fail(std::string("expected '") + c + "'");
        ++pos_;
    }
    // Reads a caption and returns it without its quotes. There is no escape character, so a
    // caption cannot contain a quote, and it has to end on the line where it starts; an empty one
    // is accepted.
    std::string quoted()
    {
        expect('"');
        // Searching for a newline too catches a forgotten quote on its own line; otherwise the
        // caption would run on to the opening quote of the next one. The npos test has to precede
        // the use of text_[end].
        const size_t end = text_.find_first_of("\"\n", pos_);
        if (end == std::string_view::npos || text_[end] != '"') fail("unterminated caption");
        std::string s(text_.substr(pos_, end - pos_));
        pos_ = end + 1;
        return s;
    }
    // Takes the longest run of letters, digits, underscores and dots, so a frame prefix comes back
    // as part of the name: "BM.cut_, BM.copy_" yields BM.cut_ and stops at the comma.
    std::string name()
    {
        skip_blanks();
        const size_t start = pos_;
        while (pos_ < text_.size() &&
               (std::isalnum(static_cast<unsigned char>(text_[pos_])) || text_[pos_] == '_' || text_[pos_] == '.'))
            ++pos_;
        // An empty run means that the character here cannot start a name, as after a trailing
        // comma or in "()", so a list needs at least one item.
        if (pos_ == start) fail("expected an action name");
        return std::string(text_.substr(start, pos_ - start));
    }
    // An action reference: "BM.x", "QU.x" or a window action's name.
    menu_node action_item()
    {
        menu_node node;
        std::string n = name();
        if (n.rfind("BM.", 0) == 0) {
            node.owner = action_owner::borehole_manager;
            // Drops the three characters of the prefix, so BM.new_log_ becomes new_log_ with the
            // frame as its owner. owner_prefix() gives the prefix back.
            n.erase(0, 3);
        } else if (n.rfind("QU.", 0) == 0) {
            node.owner = action_owner::utilities;
            n.erase(0, 3);
        } else {
            node.owner = action_owner::window;
            // A misspelt name of the window's own stops the reading here. The test also catches a
            // forgotten prefix, unless the window happens to have an action of that name. The
            // frames' names have no table here to be checked against.
            if (!find_window_action(n)) fail("unknown window action " + n);
        }
        node.action = std::move(n);
        return node;
    }
    // After "!" the node keeps its default action and owner, and the caption is all it has. The
    // caption is compulsory in both cases: quoted() fails when no quote follows.
    menu_node heading()
    {
        skip_blanks();
        menu_node node;
        if (pos_ < text_.size() && text_[pos_] == '!') {
            ++pos_;
        } else {
            node = action_item();
        }
        skip_blanks();
        node.caption = quoted();
        return node;
    }
    // Reads items up to and including close, calling itself for each submenu. In strat_structural_
    // the innermost call takes strat_3d_single_, strat_3d_multiple_ and the first ")", the middle
    // call then takes the second ")", and the outermost goes on at the comma. The list may not be
    // empty, because an item is read before close is looked for.
    std::vector<menu_node> items(char close)
    {
        std::vector<menu_node> out;
        for (;;) {
            skip_blanks();
            // Reached when the text stops after a comma, a colon or an opening parenthesis; a text
            // that stops after an item fails in expect(close) instead.
            if (pos_ >= text_.size()) fail("unexpected end");
            menu_node node;
            if (text_[pos_] == '-') {
                ++pos_;
                node.divider = true;
            } else if (text_[pos_] == '"') {
                node.caption = quoted();
            } else {
                node = action_item();
                skip_blanks();
                if (pos_ < text_.size() && text_[pos_] == '=') {
                    ++pos_;
                    skip_blanks();
                    node.caption = quoted();
                }
            }
            skip_blanks();
            if (pos_ < text_.size() && text_[pos_] == '(') {
                ++pos_;
                // The flag is kept apart from the children: QU.recent_ (-) is a submenu whose list
                // holds nothing but a divider.
                node.submenu = true;
                node.children = items(')');
                // The comma test below looks at one character without skipping, so blanks behind
                // the ")" have to go first.
                skip_blanks();
            }
            out.push_back(std::move(node));
            if (pos_ < text_.size() && text_[pos_] == ',') {
                ++pos_;
                continue;
            }
            // No comma means the list must end here, so a missing comma is reported as a missing
            // closing character.
            expect(close);
            return out;
        }
    }

    std::string_view text_;
    // Index of the next unread character; it only moves forward and equals text_.size() at the
    // end.
    size_t pos_ = 0;
};

// A small picture on a rounded tile: the tool buttons' and menu items'
// images of the window's own actions.
QIcon tile_icon(const QColor& tile, const std::function<void(QPainter&)>& draw)
{
    QPixmap pixmap(24, 24);
    // A new pixmap has undefined contents, and the corners outside the rounded tile stay
    // unpainted, so they must be cleared first.
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    // darker(150) divides the colour's brightness by 1.5: the blue tile's 164 becomes about 109 at
    // the edge.
    p.setPen(QPen(tile.darker(150), 1));
    p.setBrush(tile);
    // The half-pixel offset lines the one-pixel edge up with whole pixels: it covers 1 to 2 and 22
    // to 23, which leaves a clear margin of one pixel.
    p.drawRoundedRect(QRectF(1.5, 1.5, 21, 21), 4, 4);
    // Sets the state that draw starts from: white lines and no fill. Without clearing the brush,
    // rectangles and ellipses would be filled with the tile colour and could cover lines drawn
    // before.
    p.setPen(QPen(Qt::white, 1.6));
    p.setBrush(Qt::NoBrush);
    draw(p);
    // The painter has to release the pixmap before QIcon takes it; its destructor would run after
    // the return value is built.
    p.end();
    return QIcon(pixmap);
}

QIcon text_tile(const QColor& tile, const QString& text)
{
    return tile_icon(tile, [text](QPainter& p) {
        QFont f = p.font();
        f.setBold(true);
        // Longer texts get the smaller size to fit the tile: KCL is drawn at 8 pixels, 2D and ? at
        // 10.
        f.setPixelSize(text.size() > 2 ? 8 : 10);
        p.setFont(f);
        p.drawText(QRectF(1, 1, 22, 22), Qt::AlignCenter, text);
    });
}
} // namespace

// The reference stays valid for the whole run, but the table is filled during static
// initialisation, so another file's static initialisers cannot rely on it yet.
const std::vector<window_action_def>& window_actions() { return g_window_actions; }

// Goes through the table in order and returns the first entry with exactly this name, so names
// have to be unique. The name carries no frame prefix. The pointer refers to the table itself and
// is not to be deleted; nullptr means no such action.
const window_action_def* find_window_action(std::string_view name)
{
    for (const window_action_def& a : g_window_actions)
        if (a.name == name) return &a;
    return nullptr;
}

const std::vector<menu_node>& main_menu_tree()
{
    // Built on the first call, by which time g_window_actions, which action_item() searches, must
    // be filled. If reading throws, the static stays uninitialised and the next call reads the
    // text again.
    static const std::vector<menu_node> tree = menu_text_reader(main_menu_text).read();
    return tree;
}

// The reverse of what action_item() strips: owner_prefix(node.owner) followed by node.action gives
// the name as the menu text writes it.
std::string_view owner_prefix(action_owner owner)
{
    switch (owner) {
    case action_owner::borehole_manager: return "BM.";
    case action_owner::utilities: return "QU.";
    default: return "";
    }
}

const std::vector<experimental_item_def>& experimental_items() { return g_experimental_items; }

// Compares whole captions, case and punctuation included. nullptr is an ordinary result: "R&otate
// Bitmap ..." is a plain item of the menu text but has no entry, so callers have to test for it.
const experimental_item_def* find_experimental_item(std::string_view caption)
{
    for (const experimental_item_def& item : g_experimental_items)
        if (item.caption == caption) return &item;
    return nullptr;
}

// The path is joined without a separator, so program_folder must end with one.
std::string calibration_sample_image() { return program_folder + "Samples/tank_farm_airphoto.bmp"; }

const std::vector<tool_button_def>& tool_bar_buttons() { return g_tool_buttons; }

// Takes a bare action name. An empty result means the action has no page, as for help_online_,
// which is a heading, or about_.
std::string help_page_address(std::string_view action)
{
    if (action == "help_home_page_") return "https://www.quenmark.example/";
    if (action == "help_support_") return "https://www.quenmark.example/orvane2006/support.htm";
    if (action == "help_revisions_") return revision_history_address();
    if (action == "download_orvane_") return download_page_address();
    if (action == "download_manual_") return "https://www.quenmark.example/orvane2006/orvane2006_manual.zip";
    if (action == "download_sx_import_") return "https://www.quenmark.example/orvane2006/sx2ov.htm";
    return {};
}

// Draws a new icon at each matching call, so a caller that needs one often should keep it. The
// name comes without an owner: recent_ is the utilities frame's action, the others belong to the
// window. The callbacks draw on the 24 by 24 pixmap, whose tile spans 1.5 to 22.5.
QIcon window_action_icon(std::string_view action)
{
    const QColor blue(52, 101, 164), green(78, 154, 6), brown(143, 89, 2), red(164, 0, 0), grey(85, 87, 83),
        purple(92, 53, 102);
    if (action == "open_project_")
        return tile_icon(brown, [](QPainter& p) {
            QPainterPath folder;
            folder.moveTo(5, 17);
            folder.lineTo(5, 7);
            folder.lineTo(10, 7);
            folder.lineTo(12, 9);
            folder.lineTo(19, 9);
            folder.lineTo(19, 17);
            folder.closeSubpath();
            p.drawPath(folder);
        });
    if (action == "vistral_2d_") return text_tile(blue, "2D");
    if (action == "vistral_3d_")
        return tile_icon(green, [](QPainter& p) {
            // The front face is a square from 5, 9 to 14, 18; the back edges join the same corners
            // shifted by 4 to the right and 4 up, so 14, 9 goes to 18, 5.
            p.drawRect(QRectF(5, 9, 9, 9));
            p.drawPolyline(QPolygonF({QPointF(5, 9), QPointF(9, 5), QPointF(18, 5), QPointF(18, 14), QPointF(14, 18)}));
            p.drawLine(QPointF(14, 9), QPointF(18, 5));
        });
    if (action == "folioset_")
        return tile_icon(purple, [](QPainter& p) {
            p.drawRect(QRectF(6, 4, 12, 16));
            // y takes 8, 12 and 16: three lines inside a page that spans 4 to 20.
            for (int y = 8; y <= 16; y += 4) p.drawLine(QPointF(8.5, y), QPointF(15.5, y));
        });
    if (action == "compile_kcl_") return text_tile(grey, "KCL");
    if (action == "close_")
        return tile_icon(red, [](QPainter& p) {
            p.drawLine(QPointF(7, 7), QPointF(17, 17));
            p.drawLine(QPointF(17, 7), QPointF(7, 17));
        });
    if (action == "recent_")
        return tile_icon(brown, [](QPainter& p) {
            // A circle of radius 7 about 12, 12, with two hands that meet at that centre.
            p.drawEllipse(QRectF(5, 5, 14, 14));
            p.drawPolyline(QPolygonF({QPointF(12, 8), QPointF(12, 12), QPointF(15, 14)}));
        });
    if (action == "borehole_manager_")
        return tile_icon(brown, [](QPainter& p) {
            p.drawLine(QPointF(12, 4), QPointF(12, 20));
            p.drawLine(QPointF(8, 4), QPointF(16, 4));
            for (int y = 9; y <= 17; y += 4) p.drawLine(QPointF(10, y), QPointF(14, y));
        });
    if (action == "quenmark_utilities_")
        return tile_icon(blue, [](QPainter& p) {
            // x takes 6, 12 and 18 and y takes 5, 12 and 19, which gives a grid of two by two
            // cells; both loops meet their limits exactly, so the outer lines are drawn.
            for (int x = 6; x <= 18; x += 6) p.drawLine(QPointF(x, 5), QPointF(x, 19));
            for (int y = 5; y <= 19; y += 7) p.drawLine(QPointF(6, y), QPointF(18, y));
        });
    if (action == "about_" || action == "help_contents_") return text_tile(blue, "?");
    // A null icon, for which QIcon::isNull() is true; most of the window's actions have none drawn
    // here.
    return {};
}
