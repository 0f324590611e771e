#include "commands/command_table.h"

#include <algorithm>
#include <filesystem>
#include <unordered_map>

#include "commands/dispatcher.h"
#include "core/file_routines.h"
#include "core/globals.h"
#include "core/message_box.h"
#include "core/number_text.h"
#include "core/project_dimensions.h"
#include "core/settings_store.h"
#include "core/variable_table.h"
#include "platform/safe_file_write.h"

namespace R = routine;

bool command_call::b(const std::string& section, const std::string& key) { return read_setting_boolean(section, key); }
int command_call::i(const std::string& section, const std::string& key) { return read_setting_integer(section, key); }
double command_call::r(const std::string& section, const std::string& key) { return read_setting_real(section, key); }
std::string command_call::s(const std::string& section, const std::string& key)
{
    return read_setting_string(section, key);
}
TLineTypeRec command_call::t(const std::string& section, const std::string& key)
{
    TLineTypeRec value{};
    read_setting_line_type(section, key, value);
    return value;
}
TFont3DRec command_call::f(const std::string& section, const std::string& key)
{
    TFont3DRec value{};
    read_setting_font_3d(section, key, value);
    return value;
}

void command_call::keep_current_row() const
{
    if (const auto* get = find_routine(R::qLocation::GetBookmark)) bookmark_ = (*get)();
}

namespace {

// ---- Rows of the common shapes ----

command_entry row(std::string_view name, uint8_t checks, std::function<bool(const command_call&)> run)
{
    return {name, checks, {}, {}, std::move(run)};
}

// One routine over the utilities datasheet.
command_entry grid_row(std::string_view name, uint8_t checks, const grid_routine& id)
{
    return row(name, checks, [id](const command_call& c) {
        if (!c.require(id, R::TQU::Grid)) return false;
        c(id, c.grid());
        return true;
    });
}

// One routine without arguments.
command_entry plain_row(std::string_view name, uint8_t checks, const plain_routine& id)
{
    return row(name, checks, [id](const command_call& c) {
        if (!c.require(id)) return false;
        c(id);
        return true;
    });
}

// The guard only when a boolean setting is true.
command_entry guard_if_row(std::string_view name, std::string_view section, std::string_view key,
                           const plain_routine& id)
{
    command_entry entry = plain_row(name, check_none, id);
    entry.guard_section = section;
    entry.guard_key = key;
    return entry;
}

// One conversion of the datasheet's columns, selected by its code.
command_entry conversion_row(std::string_view name, uint8_t checks, int code)
{
    return row(name, checks, [code](const command_call& c) {
        if (!c.require(R::run_datasheet_conversion, R::TQU::Grid)) return false;
        c(R::run_datasheet_conversion, code, c.grid());
        return true;
    });
}

// A datasheet import, after which the datasheet counts as modified so
// that closing or replacing it offers to save it.
command_entry import_row(std::string_view name, uint8_t checks, const grid_routine& id)
{
    return row(name, checks, [id](const command_call& c) {
        if (!c.require(id, R::TQU::Grid, R::TQU::set_modified_flag)) return false;
        c(id, c.grid());
        c(R::TQU::set_modified_flag, 1);
        return true;
    });
}

// A known name whose branch does nothing: only the frame runs.
command_entry nothing_row(std::string_view name)
{
    return row(name, check_none, [](const command_call&) { return true; });
}

// ---- Steps shared by several branches ----

struct rectangle {
    double x_min, y_min, x_max, y_max;
};

rectangle rectangle_dimensions()
{
    rectangle box{};
    box.x_min = command_call::r("RECTANGLE_DIMENSIONS", "X_MIN");
    box.y_min = command_call::r("RECTANGLE_DIMENSIONS", "Y_MIN");
    box.x_max = command_call::r("RECTANGLE_DIMENSIONS", "X_MAX");
    box.y_max = command_call::r("RECTANGLE_DIMENSIONS", "Y_MAX");
    return box;
}

void show_plot(const command_call& c, const std::string& file) { c(R::show_plot_window, file, 0.9, 0.9, 1.0); }

// The folder part of a file name, with its trailing separator.
std::string folder_part(const std::string& file)
{
    const size_t separator = file.find_last_of("/\\");
    return separator == std::string::npos ? std::string() : file.substr(0, separator + 1);
}

// The names (without folder) of the borehole files in a folder, hidden
// ones included, in name order; none when the folder cannot be read.
std::vector<std::string> bh_file_names(const std::string& folder)
{
    namespace fs = std::filesystem;
    std::vector<std::string> names;
    std::error_code ec;
    for (fs::directory_iterator it(fs::path(folder), ec), end; !ec && it != end; it.increment(ec)) {
        if (it->is_directory(ec)) continue;
        const std::string name = it->path().filename().string();
        if (name.size() >= 3 && same_text_ci(name.substr(name.size() - 3), ".bh")) names.push_back(name);
    }
    std::sort(names.begin(), names.end());
    return names;
}

// The program-wide reference to the exchange data module; empty between
// commands.
std::unique_ptr<exchange_data_module> g_exchange_module;

// Runs one operation on the exchange data module over the project's
// database, and frees the module afterwards, also when the operation
// fails.
template <class Operation>
void with_exchange_module(const command_call& c, Operation operation)
{
    struct release {
        ~release() { g_exchange_module.reset(); }
    } freed_afterwards;
    if (!g_exchange_module) g_exchange_module = c(R::TdmLoad);
    if (!g_exchange_module) throw std::runtime_error("The exchange data module could not be created.");
    if (g_exchange_module->connection_open()) g_exchange_module->close_connection();
    g_exchange_module->set_connection_string(c(R::Tdm::ConnectionString));
    operation(*g_exchange_module);
}

// Runs the steps that fill a new 3D scene; the scene is finished (and
// handed to the viewer) when they are done.
template <class Steps>
void in_new_scene(const command_call& c, Steps steps)
{
    const std::unique_ptr<scene_output> scene = c(R::v3d_object::create);
    if (!scene) throw std::runtime_error("The 3D scene could not be created.");
    steps(*scene);
}

// The export scope of BM_2_TEXT and BM_2_XLS: 1 the current borehole,
// 2 the whole set of one file per borehole, 3 all in one; any other
// choice exports nothing.
bool export_scope(const command_call& c, int choice, int& scope, int& borehole)
{
    switch (choice) {
    case 1: scope = 0; borehole = c(R::TBM::current_borehole_id); return true;
    case 2: scope = 0; borehole = 0; return true;
    case 3: scope = 1; borehole = 0; return true;
    default: return false;
    }
}

// The report of a stratigraphy fill: the changes are written to a text
// file and opened; no change is said so.
void show_stratigraphy_report(const std::vector<std::string>& report)
{
    if (report.empty()) {
        message_box(dialog_kind::information, "No change to the stratigraphy was made.");
        return;
    }
    std::string text;
    for (const std::string& line : report) text += line + "\n";
    const std::string file = user_folder + "Untitled.txt";
    const std::string failure = write_file_safely(file, text);
    if (!failure.empty()) {
        message_box(dialog_kind::error, "Cannot create file \"" + file + "\". " + failure);
        return;
    }
    if (const auto* open = find_routine(R::open_with_shell)) (*open)(file);
}

variogram_plot_options read_variogram_plot_options()
{
    const std::string v = "VGRAM";
    using C = command_call;
    return {
        .plot_variograms = C::b(v, "PLOT_VARIOGRAMS"),
        .omnigram = C::b(v, "OMNIGRAM"),
        .plot_points = C::b(v, "PLOT_POINTS"),
        .symbol_size = C::r(v, "SYMBOL_SIZE"),
        .symbol_perimeter = C::b(v, "SYMBOL_PERIMETER"),
        .plot_curve = C::b(v, "PLOT_CURVE"),
        .curve_ltype = C::t(v, "CURVE_LTYPE"),
        .smoothing_factor = C::i(v, "SMOOTHING_FACTOR"),
        .caption_size = C::r(v, "CAPTION_SIZE"),
        .tick_size = C::r(v, "TICK_SIZE"),
        .label_size = C::r(v, "LABEL_SIZE"),
        .title_size = C::r(v, "TITLE_SIZE"),
        .h_axis_title = C::s(v, "H_AXIS_TITLE"),
        .h_axis_auto_interval = C::b(v, "H_AXIS_AUTO_INTERVAL"),
        .h_axis_tick_interval = C::r(v, "H_AXIS_TICK_INTERVAL"),
        .h_axis_label_interval = C::r(v, "H_AXIS_LABEL_INTERVAL"),
        .v_axis_title = C::s(v, "V_AXIS_TITLE"),
        .v_axis_auto_interval = C::b(v, "V_AXIS_AUTO_INTERVAL"),
        .v_axis_tick_interval = C::r(v, "V_AXIS_TICK_INTERVAL"),
        .v_axis_label_interval = C::r(v, "V_AXIS_LABEL_INTERVAL"),
        .max_columns = C::i(v, "MAX_COLUMNS"),
        .diagram_height = C::r(v, "DIAGRAM_HEIGHT"),
        .horizontal_spacing = C::r(v, "HORIZONTAL_SPACING"),
        .vertical_spacing = C::r(v, "VERTICAL_SPACING"),
    };
}

geostat_2d_options read_geostat_2d_options(const command_call& c)
{
    return {
        .datasheet_source = c.b("DATASHEET_SOURCE"),
        .x_column = c.i("X_COLUMN"),
        .y_column = c.i("Y_COLUMN"),
        .z_column = c.i("Z_COLUMN"),
        .ascii_file = c.s("ASCII_FILE"),
        .ascii_x_column = c.i("ASCII_X_COLUMN"),
        .ascii_y_column = c.i("ASCII_Y_COLUMN"),
        .ascii_z_column = c.i("ASCII_Z_COLUMN"),
        .ascii_delimiter = c.i("ASCII_DELIMITER"),
        .convert_to_log10 = c.b("CONVERT_TO_LOG10"),
        .variopair_file_name = c.s("VARIOPAIR_FILE_NAME"),
        .variolag_file_name = c.s("VARIOLAG_FILE_NAME"),
        .variomodel_file_name = c.s("VARIOMODEL_FILE_NAME"),
        .azimuth_increment = c.r("AZIMUTH_INCREMENT"),
        .azimuth_tolerance = c.r("AZIMUTH_TOLERANCE"),
        .distance_increment = c.r("DISTANCE_INCREMENT"),
        .distance_tolerance = c.r("DISTANCE_TOLERANCE"),
        .max_distance = c.r("MAX_DISTANCE"),
        .minimum_pairs_per_lag = c.i("MINIMUM_PAIRS_PER_LAG"),
        .compute_variopairs = c.b("COMPUTE_VARIOPAIRS"),
        .compute_variolags = c.b("COMPUTE_VARIOLAGS"),
        .compute_variomodel = c.b("COMPUTE_VARIOMODEL"),
        .smooth_variomodel = c.b("SMOOTH_VARIOMODEL"),
        .smoothing_size = c.i("SMOOTHING_SIZE"),
        .smoothing_passes = c.i("SMOOTHING_PASSES"),
        .plots = read_variogram_plot_options(),
        .plot_variosurface = c.b("PLOT_VARIOSURFACE"),
        .full_variosurface = c.b("FULL_VARIOSURFACE"),
        .plot_spoke_labels = c.b("PLOT_SPOKE_LABELS"),
        .spoke_font = c.f("SPOKE_FONT"),
        .plot_pair_spheres = c.b("PLOT_PAIR_SPHERES"),
        .pair_sphere_interval = c.i("PAIR_SPHERE_INTERVAL"),
        .plot_lag_spheres = c.b("PLOT_LAG_SPHERES"),
        .plot_lag_lines = c.b("PLOT_LAG_LINES"),
        .plot_adjusted_variograms = c.b("PLOT_ADJUSTED_VARIOGRAMS"),
        .plot_variogram_surface = c.b("PLOT_VARIOGRAM_SURFACE"),
        .variogram_surface_grid = c.s("VARIOGRAM_SURFACE_GRID"),
        .flat_variosurface = c.b("FLAT_VARIOSURFACE"),
        .krig_grid_model = c.b("KRIG_GRID_MODEL"),
        .kriged_grid_file_name = c.s("KRIGED_GRID_FILE_NAME"),
        .minimum_exponent = c.r("MINIMUM_EXPONENT"),
        .maximum_exponent = c.r("MAXIMUM_EXPONENT"),
        .sector_search = c.b("SECTOR_SEARCH"),
        .search_wedges = c.i("SEARCH_WEDGES"),
        .search_neighbors = c.i("SEARCH_NEIGHBORS"),
        .add_perimeter_points = c.b("ADD_PERIMETER_POINTS"),
        .perimeter_points = c.i("PERIMETER_POINTS"),
        .densify = c.b("DENSIFY"),
        .densify_passes = c.i("DENSIFY_PASSES"),
        .densify_save_points = c.b("DENSIFY_SAVE_POINTS"),
        .densify_file_name = c.s("DENSIFY_FILE_NAME"),
    };
}

geostat_3d_options read_geostat_3d_options(const command_call& c)
{
    return {
        .datasheet_source = c.b("DATASHEET_SOURCE"),
        .x_column = c.i("X_COLUMN"),
        .y_column = c.i("Y_COLUMN"),
        .z_column = c.i("Z_COLUMN"),
        .g_column = c.i("G_COLUMN"),
        .ascii_file = c.s("ASCII_FILE"),
        .ascii_x_column = c.i("ASCII_X_COLUMN"),
        .ascii_y_column = c.i("ASCII_Y_COLUMN"),
        .ascii_z_column = c.i("ASCII_Z_COLUMN"),
        .ascii_g_column = c.i("ASCII_G_COLUMN"),
        .ascii_delimiter = c.i("ASCII_DELIMITER"),
        .convert_to_log10 = c.b("CONVERT_TO_LOG10"),
        .variopair_file_name = c.s("VARIOPAIR_FILE_NAME"),
        .variolag_file_name = c.s("VARIOLAG_FILE_NAME"),
        .inclination_increment = c.r("INCLINATION_INCREMENT"),
        .inclination_tolerance = c.r("INCLINATION_TOLERANCE"),
        .azimuth_increment = c.r("AZIMUTH_INCREMENT"),
        .azimuth_tolerance = c.r("AZIMUTH_TOLERANCE"),
        .distance_increment = c.r("DISTANCE_INCREMENT"),
        .distance_tolerance = c.r("DISTANCE_TOLERANCE"),
        .max_distance = c.r("MAX_DISTANCE"),
        .minimum_pairs_per_lag = c.i("MINIMUM_PAIRS_PER_LAG"),
        .compute_variopairs = c.b("COMPUTE_VARIOPAIRS"),
        .sampling_interval = c.i("SAMPLING_INTERVAL"),
        .compute_variolags = c.b("COMPUTE_VARIOLAGS"),
        .plots = read_variogram_plot_options(),
        .create_range_table = c.b("CREATE_RANGE_TABLE"),
        .range_table_name = c.s("RANGE_TABLE_NAME"),
    };
}

std::vector<command_entry> make_command_table()
{
    return {
    row("2D_STRUCTURE", check_guard,
        [](const command_call& c) {
            if (!c.require(R::e1_object::structure_map)) return false;
            const int unit = c.i("STRAT_UNIT");
            const bool superface = c.b("SUPERFACE");
            const std::string grid_name = c.s("GRID_NAME");
            c(R::e1_object::structure_map, 1, unit, superface, grid_name);
            return true;
        }),
    grid_row("3POINT", check_none, R::run_three_point),
    plain_row("3POINT_CONTOUR", check_none, R::run_three_point_contour),
    row("3D_CONTACTS", check_guard,
        [](const command_call& c) {
            if (!c.require(R::e1_object::contacts_3d)) return false;
            c(R::e1_object::contacts_3d, c.b("3DCONTACTS", "ALL_POINTS"));
            return true;
        }),
    row("3D_STRUCTURE", check_guard,
        [](const command_call& c) {
            if (!c.require(R::e1_object::structure_map)) return false;
            const int unit = c.i("STRAT_UNIT");
            const bool superface = c.b("SUPERFACE");
            const std::string grid_name = c.s("GRID_NAME");
            c(R::e1_object::structure_map, 0, unit, superface, grid_name);
            return true;
        }),
    row("AGL2VSK", check_none,
        [](const command_call& c) {
            if (!c.require(R::compile_kgl_file, R::show_plot_window)) return false;
            const std::string input = c.s("INPUT_FILE_NAME");
            const std::string output = c.s("OUTPUT_FILE_NAME");
            if (c(R::compile_kgl_file, input, output)) show_plot(c, c.s("OUTPUT_FILE_NAME"));
            return true;
        }),
    grid_row("ANOMALY_MAP", check_guard, R::run_anomaly_map),
    row("APPEND_2D", check_none,
        [](const command_call& c) {
            if (!c.require(R::e1_object::append_2d)) return false;
            const std::string host = c.s("HOST");
            const std::string parasite = c.s("PARASITE");
            const std::string output = c.s("OUTPUT");
            c(R::e1_object::append_2d, host, parasite, output);
            return true;
        }),
    plain_row("APPEND_3D", check_none, R::e1_object::append_3d),
    row("APPEND_RASTER", check_none,
        [](const command_call& c) {
            if (!c.require(R::append_raster_object::run)) return false;
            const std::string host = c.s("HOST");
            const std::string parasite = c.s("PARASITE");
            const std::string output = c.s("OUTPUT");
            const bool raster_first = c.b("PLOT_RASTER_FIRST");
            const rectangle box = rectangle_dimensions();
            c(R::append_raster_object::run, host, parasite, output, raster_first, box.x_min, box.y_min, box.x_max,
              box.y_max);
            return true;
        }),
    plain_row("AQ_EXPORT", check_guard, R::e1_object::aquifer_export),
    plain_row("AQ_FENCE", check_guard, R::e2_object::aquifer_fence),
    plain_row("AQ_MODEL", check_guard, R::e2_object::aquifer_model),
    plain_row("AQ_PLAN", check_guard, R::e1_object::aquifer_plan),
    plain_row("AQ_PROFILE", check_guard, R::e2_object::aquifer_profile),
    plain_row("AQ_SECTION", check_guard, R::e2_object::aquifer_section),
    grid_row("ARROW_MAP", check_guard, R::e3_object::arrow_map),
    grid_row("ASCII2ATD", check_offer_after, R::import_ascii_to_datasheet),
    conversion_row("AZIMUTH_TO_QUADRANT", check_none, 2),
    grid_row("BARMAP", check_guard, R::e3_object::bar_map),
    conversion_row("BETA_INTERSECTIONS", check_none, 3),
    conversion_row("BETA_PAIRS", check_none, 4),
    row("BH_2_BM", check_offer_after | check_not_in_batch,
        [](const command_call& c) {
            if (!c.require(R::TdmLoad, R::Tdm::ConnectionString)) return false;
            const std::vector<std::string> files = bh_file_names(c.s("BM_EXCHANGE", "BH_IMPORT_FOLDER"));
            with_exchange_module(c, [&](exchange_data_module& m) { m.ImportBhFiles(files); });
            return true;
        }),
    plain_row("BH_SUMMARY", check_none, R::TBM::BhSummary_Execute),
    grid_row("BITMAP_2_VSK", check_none, R::bitmap_to_plot_file),
    row("BM_2_GU", check_none,
        [](const command_call& c) {
            if (!c.require(R::TQU::Grid, R::TQU::new_datasheet, R::TQU::clear_rows, R::e1_object::strat_to_sheet,
                           R::TOV::switch_to_quenmark_utilities, R::TBM::set_borehole_list_visible))
                return false;
            c(R::TQU::new_datasheet, 2);
            c(R::TQU::clear_rows);
            c(R::e1_object::strat_to_sheet, c.grid());
            // The borehole list is hidden while the mode changes, so it is
            // not redrawn in between.
            c(R::TBM::set_borehole_list_visible, false);
            struct show_again {
                const command_call& c;
                ~show_again() { c(R::TBM::set_borehole_list_visible, true); }
            } restore{c};
            c(R::TOV::switch_to_quenmark_utilities);
            return true;
        }),
    row("BM_2_SX", check_none,
        [](const command_call& c) {
            if (!c.require(R::TSxDatWriter)) return false;
            sx_dat_writer_fields fields;
            fields.fraction_field = static_cast<uint8_t>(c.i("FRACT_FIELD") - 1);
            fields.bitmap_copy = c.b("BITMAP_CPY");
            fields.symbol_size = c.r("SYMBOL_SIZE");
            const std::string text_end = c.s("TEXT_END");
            fields.text_end = text_end.empty() ? '\0' : text_end.front();
            const std::string folder = c.s("DATA_FOLDER");
            c(R::TSxDatWriter, fields, folder, c.i("ALL_LOGS") - 1);
            return true;
        }),
    row("BM_2_TEXT", check_none,
        [](const command_call& c) {
            if (!c.require(R::TdmLoad, R::Tdm::ConnectionString, R::TBM::current_borehole_id)) return false;
            int scope = 0, borehole = 0;
            if (!export_scope(c, c.i("BM_EXCHANGE", "EXPORT_ALL_LOGS"), scope, borehole)) return true;
            const bool one_file = c.b("BM_EXCHANGE", "EXPORT_TO_ONE_FILE");
            const std::string file = one_file ? c.s("BM_EXCHANGE", "ASCII_FILE_NAME")
                                              : c.s("BM_EXCHANGE", "DATA_FOLDER") + "/" + c.s("BM_EXCHANGE", "ROOT_NAME");
            const bool include_xyz = c.b("BM_EXCHANGE", "INCLUDE_XYZ");
            with_exchange_module(
                c, [&](exchange_data_module& m) { m.ExportAscii(file, one_file, scope, include_xyz, borehole); });
            return true;
        }),
    row("BM_2_XLS", check_none,
        [](const command_call& c) {
            if (!c.require(R::TdmLoad, R::Tdm::ConnectionString, R::TBM::current_borehole_id)) return false;
            int scope = 0, borehole = 0;
            if (!export_scope(c, c.i("ALL_LOGS"), scope, borehole)) return true;
            const bool include_xyz = c.b("INCLUDE_XYZ");
            with_exchange_module(c, [&](exchange_data_module& m) { m.ExportExcel(scope, include_xyz, borehole); });
            return true;
        }),
    row("BM_2_BH", check_none,
        [](const command_call& c) {
            if (!c.require(R::TdmLoad, R::Tdm::ConnectionString)) return false;
            const std::string folder = folder_part(c.s("BM_EXCHANGE", "ASCII_FILE_NAME"));
            with_exchange_module(c, [&](exchange_data_module& m) { m.ExportBhFiles(folder); });
            return true;
        }),
    row("BM_LOC_2_GU", check_none,
        [](const command_call& c) {
            if (!c.require(R::TOV::switch_to_quenmark_utilities, R::TQU::new_datasheet, R::TQU::Grid,
                           R::TQU::column_kinds, R::TfrmEditGrid::load_locations, R::TQU::encode_column_types))
                return false;
            c(R::TOV::switch_to_quenmark_utilities);
            c(R::TQU::new_datasheet, 0);
            c(R::TfrmEditGrid::load_locations, c.grid(), c(R::TQU::column_kinds), 250);
            c(R::TQU::encode_column_types);
            return true;
        }),
    row("BM_TAB_2_GU", check_none,
        [](const command_call& c) {
            if (!c.require(R::TBM::location_page_is_current)) return false;
            if (c(R::TBM::location_page_is_current)) {
                execute_subroutine("BM_LOC_2_GU");
                return true;
            }
            if (!c.require(R::TOV::switch_to_quenmark_utilities, R::TQU::new_datasheet, R::TQU::Grid,
                           R::TQU::column_kinds, R::TBM::current_sheet, R::e1_object::table_to_sheet,
                           R::TQU::encode_column_types))
                return false;
            c(R::TOV::switch_to_quenmark_utilities);
            c(R::TQU::new_datasheet, 0);
            c(R::e1_object::table_to_sheet, c.grid(), c(R::TQU::column_kinds), c(R::TBM::current_sheet));
            c(R::TQU::encode_column_types);
            return true;
        }),
    row("BOGUS_SAND_GRAVEL", check_none,
        [](const command_call& c) {
            if (!c.require(R::create_sample_boreholes)) return false;
            const project_dimension_values* current = current_project_dimensions();
            const project_dimension_values d = current ? *current : project_dimension_values{};
            c(R::create_sample_boreholes, 3, (d.Xmin + d.Xmax) * 0.5, (d.Ymin + d.Ymax) * 0.5,
              std::array<double, 11>{5, 50, 100, 5, 50, 40, 100, 5, 50, 40, 100});
            return true;
        }),
    plain_row("BOREHOLE_MAP", check_guard, R::run_borehole_map),
    grid_row("BOREHOLE_SURVEY", check_none, R::run_borehole_survey),
    grid_row("BURSTMAP", check_guard, R::e3_object::burst_map),
    plain_row("CAGE", check_guard, R::e1_object::cage),
    row("CLIP", check_none,
        [](const command_call& c) {
            if (!c.require(R::clip_plot_file)) return false;
            const std::string input = c.s("INPUT_FILE");
            const std::string output = c.s("OUTPUT_FILE");
            const rectangle box = rectangle_dimensions();
            c(R::clip_plot_file, input, output, box.x_min, box.y_min, box.x_max, box.y_max);
            return true;
        }),
    row("CLUSTER", check_none,
        [](const command_call& c) {
            if (!c.require(R::cluster_analysis, R::TQU::Grid)) return false;
            const int id_column = c.i("ID_COLUMN");
            const int start_column = c.i("START_COLUMN");
            const int end_column = c.i("END_COLUMN");
            const std::string output = c.s("OUTPUT_FILE");
            const int width = c.i("WIDTH");
            const double tolerance = c.r("TOLERANCE");
            c(R::cluster_analysis, c.grid(), id_column, start_column, end_column, output, width, tolerance);
            return true;
        }),
    grid_row("DBF_2_GU", check_none, R::dbf_to_datasheet),
    conversion_row("DECIMAL_TO_DMS", check_none, 6),
    import_row("DELORME", check_offer_after, R::e1_object::delorme_import),
    plain_row("DIG_BITMAP", check_none, R::show_map_digitizer),
    grid_row("DISC_PLOT", check_guard, R::e3_object::disc_plot),
    row("DEPIT", check_none,
        [](const command_call& c) {
            if (!c.require(R::depit_grid)) return false;
            const std::string input = c.s("INPUT_GRID");
            const std::string output = c.s("OUTPUT_GRID");
            c(R::depit_grid, input, output);
            return true;
        }),
    grid_row("DISCMOD", check_guard, R::disc_model),
    conversion_row("DMS_TO_DECIMAL", check_none, 7),
    plain_row("DOWNHILL_MAP", check_guard, R::run_downhill_map),
    plain_row("DRAINAGE_GRID", check_guard, R::run_drainage_grid),
    plain_row("DRAPE", check_guard, R::e3_object::drape),
    plain_row("DRAWDOWN_CALC", check_none, R::drawdown_calculator),
    grid_row("DRAWDOWN_GRID", check_guard, R::run_drawdown_grid),
    grid_row("DRAWDOWN_KT3D", check_guard, R::run_drawdown_kt3d),
    conversion_row("DXF_2_XYZA", check_offer_after, 9),
    conversion_row("DXF_2_XYZB", check_offer_after, 8),
    plain_row("DXFIMPORT", check_none, R::e1_object::dxf_import),
    grid_row("EDIT_SOLID", check_none, R::edit_solid_slice),
    row("EM38", check_offer_after,
        [](const command_call& c) {
            if (!c.require(R::import_em38_lines, R::TQU::Grid)) return false;
            const std::string geonics = c.s("GEONICS_FILE");
            const std::string lines = c.s("LINE_FILE");
            c(R::import_em38_lines, geonics, lines, c.grid());
            return true;
        }),
    grid_row("EXPENSES", check_none, R::expenses_report),
    row("EXTRACT_IDATA", check_none,
        [](const command_call& c) {
            if (!c.require(R::TQU::clear_rows, R::TQU::new_datasheet, R::TOV::switch_to_quenmark_utilities,
                           R::extract_idata_object::run, R::TQU::Grid))
                return false;
            c(R::TQU::clear_rows);
            c(R::TQU::new_datasheet, 0);
            c(R::TOV::switch_to_quenmark_utilities);
            const int track = c.i("TRACK");
            const std::string upper = c.s("UPPER_SURFACE_GRID");
            const std::string lower = c.s("LOWER_SURFACE_GRID");
            const int decimals = c.i("DECIMALS");
            c(R::extract_idata_object::run, track, upper, lower, decimals, c.grid());
            return true;
        }),
    plain_row("EXTRACT_SOLID", check_none, R::run_extract_solid),
    row("EXTRACT_GRID", check_none,
        [](const command_call& c) {
            if (!c.require(R::extract_solid_slice_to_grid, R::show_grid_map, R::TQU::Grid)) return false;
            const std::string input = c.s("EXTRACT_GRID_FROM_SOLID", "INPUT_FILE");
            const std::string output = c.s("EXTRACT_GRID_FROM_SOLID", "OUTPUT_FILE");
            const int orientation = c.i("SLICE", "ORIENTATION");
            c(R::extract_solid_slice_to_grid, input, output, orientation);
            const bool map = c.b("EXTRACT_GRID_FROM_SOLID", "2D_MAP");
            if (map) c(R::show_grid_map, c.grid(), map, c.s("EXTRACT_GRID_FROM_SOLID", "OUTPUT_FILE"));
            return true;
        }),
    grid_row("EZ_VOLUME", check_guard, R::ez_volume),
    grid_row("EZMAP", check_guard, R::e3_object::ez_map),
    row("FABRIC_ANALYSIS", check_none,
        [](const command_call& c) {
            if (!c.require(R::grid_fabric_analysis, R::TQU::Grid)) return false;
            c(R::grid_fabric_analysis, c.s("INPUT_GRID"), c.grid());
            return true;
        }),
    plain_row("FLOAT", check_none, R::e3_object::float_image),
    plain_row("FLOW_DIAGRAM", check_guard, R::run_flow_diagram),
    plain_row("FLOW_MAP", check_guard, R::run_flow_map),
    grid_row("FLOWLINES", check_guard, R::e3_object::flowlines),
    plain_row("FRAC_FENCE", check_guard, R::e2_object::fracture_fence),
    guard_if_row("FRAC_MODEL", "FRAC_SOLID", "NEW_MODEL", R::e2_object::fracture_model),
    plain_row("FRAC_PLAN", check_guard, R::e2_object::fracture_plan),
    plain_row("FRAC_PROFILE", check_guard, R::e2_object::fracture_profile),
    plain_row("FRAC_SECTION", check_guard, R::e2_object::fracture_section),
    plain_row("FRAC_SURFACE", check_guard, R::e2_object::fracture_surface),
    plain_row("FRAC2TXT", check_none, R::e2_object::fractures_to_text),
    row("FRAC2GU", check_none,
        [](const command_call& c) {
            if (!c.require(R::TQU::new_datasheet, R::e2_object::fractures_to_sheet, R::TQU::Grid,
                           R::TOV::switch_to_quenmark_utilities))
                return false;
            c(R::TQU::new_datasheet, 1);
            c(R::e2_object::fractures_to_sheet, c.grid());
            c(R::TOV::switch_to_quenmark_utilities);
            return true;
        }),
    plain_row("FUGRO2LITH", check_none, R::import_fugro_lithology),
    plain_row("FUGRO2PDATA", check_none, R::import_fugro_pdata),
    import_row("GARMIN_TXT", check_offer_after, R::e1_object::garmin_text_import),
    import_row("GEONICS_EM38", check_none, R::e1_object::em38_import),
    row("GINT_2_BM", check_ask_after | check_not_in_batch,
        [](const command_call& c) {
            if (!c.require(R::TdmLoad, R::Tdm::ConnectionString)) return false;
            with_exchange_module(c, [](exchange_data_module& m) { m.ImportGint(); });
            return true;
        }),
    grid_row("GEOSTAT", check_none, R::run_geostat),
    grid_row("GRID_ABSOLUTE", check_none, R::grid_absolute),
    grid_row("GRID_BOOL", check_none, R::e3_object::grid_to_boolean),
    grid_row("GRID_CMATH", check_none, R::e3_object::grid_constant_math),
    plain_row("GRID_FENCE", check_none, R::e2_object::grid_fence),
    plain_row("GRID_DENSITY", check_none, R::grid_density),
    row("GRID_EDIT", check_none,
        [](const command_call& c) {
            if (!c.require(R::show_grid_editor, R::TQU::Grid)) return false;
            c(R::show_grid_editor, c.grid(), 0);
            return true;
        }),
    plain_row("GRID_EXPORT", check_none, R::grid_export),
    grid_row("GRID_GMATH", check_none, R::e3_object::grid_grid_math),
    plain_row("GRID_HIST", check_none, R::run_grid_histogram),
    grid_row("GRID_IMPORT", check_none, R::grid_import),
    row("GRID_INIT", check_none,
        [](const command_call& c) {
            if (!c.require(R::initialize_grid, R::show_grid_map, R::TQU::Grid)) return false;
            const std::string grid_name = c.s("GRID_NAME");
            const bool horizontal = c.b("HORIZONTAL");
            const double default_z = c.r("DEFAULT_Z");
            const double dip_direction = c.r("DIP_DIRECTION");
            const double dip_amount = c.r("DIP_AMOUNT");
            const double reference_x = c.r("REFERENCE_X");
            const double reference_y = c.r("REFERENCE_Y");
            const double reference_z = c.r("REFERENCE_Z");
            c(R::initialize_grid, grid_name, horizontal, 1, default_z, dip_direction, dip_amount, reference_x,
              reference_y, reference_z);
            if (c.b("GRIDMAP", "CREATE_DIAGRAM")) {
                const bool two_d = c.b("GRIDMAP", "2D");
                c(R::show_grid_map, c.grid(), two_d, c.s("GRID_NAME"));
            }
            return true;
        }),
    grid_row("GRID_KGRAM", check_none, R::run_grid_kgram),
    grid_row("GRID_LIMIT", check_none, R::grid_limit_filter),
    grid_row("GRID_MIN_AREA", check_none, R::grid_min_area_filter),
    grid_row("GRID_MORPH", check_none, R::make_grid_morph),
    grid_row("GRID_NORM", check_none, R::e3_object::grid_normalize),
    grid_row("GRID_POLYFILT", check_none, R::e3_object::grid_polygon_filter),
    plain_row("GRID_PROFILE", check_none, R::e2_object::grid_profile),
    grid_row("GRID_RESAMPLE", check_none, R::e3_object::grid_resample),
    grid_row("GRID_RESID", check_none, R::grid_residuals),
    grid_row("GRID_RNGFILT", check_none, R::e3_object::grid_range_filter),
    grid_row("GRID_ROUND", check_none, R::e3_object::grid_rounding),
    plain_row("GRID_SLOPE", check_none, R::grid_slope_aspect),
    grid_row("GRID_SMOOTH", check_none, R::e3_object::grid_smoothing),
    grid_row("GRID_STAN", check_none, R::e3_object::grid_standardize),
    row("GRID_STATS", check_none,
        [](const command_call& c) {
            if (!c.require(R::grid_statistics_report)) return false;
            const std::string input = c.s("INPUT_FILE");
            const bool deviation = c.b("COMPUTE_DEVIATION");
            const bool directional = c.b("DIRECTIONAL_ANALYSES");
            c(R::grid_statistics_report, input, deviation, directional);
            return true;
        }),
    grid_row("GRIDMAP", check_guard, R::run_grid_map),
    row("GRIDS_2_FENCE", check_guard,
        [](const command_call& c) {
            if (!c.require(R::v3d_object::create, R::e1_object::grids_to_fence, R::TQU::Grid)) return false;
            const int title = c.i("GRIDS_TO_STRAT", "TITLE_COLUMN");
            const int superface = c.i("GRIDS_TO_STRAT", "SUPERFACE_COLUMN");
            const int subface = c.i("GRIDS_TO_STRAT", "SUBFACE_COLUMN");
            const int colour = c.i("GRIDS_TO_STRAT", "COLOR_COLUMN");
            const int smoothing = c.i("GRIDS_TO_FENCE", "SMOOTHING");
            in_new_scene(c, [&](scene_output& scene) {
                c(R::e1_object::grids_to_fence, c.grid(), title, superface, subface, colour, smoothing);
                scene.write_stratigraphy_legend();
            });
            return true;
        }),
    grid_row("GRIDS_2_LOGS", check_guard, R::e1_object::grids_to_logs),
    row("GRIDS_2_STACK", check_guard,
        [](const command_call& c) {
            if (!c.require(R::v3d_object::create, R::e1_object::grids_to_stack, R::TQU::Grid)) return false;
            const int grid_column = c.i("GRIDS_TO_STACK", "GRID_COLUMN");
            const double top = c.r("GRIDS_TO_STACK", "TOP_ELEVATION");
            const double spacing = c.r("GRIDS_TO_STACK", "SPACING");
            in_new_scene(c, [&](scene_output& scene) {
                scene.begin_group("Stack");
                c(R::e1_object::grids_to_stack, c.grid(), grid_column, top, spacing);
                scene.end_group("Stack");
            });
            return true;
        }),
    row("GRIDS_2_STRAT", check_guard,
        [](const command_call& c) {
            if (!c.require(R::v3d_object::create, R::e1_object::grids_to_strat_model, R::TQU::Grid)) return false;
            const int title = c.i("GRIDS_TO_STRAT", "TITLE_COLUMN");
            const int superface = c.i("GRIDS_TO_STRAT", "SUPERFACE_COLUMN");
            const int subface = c.i("GRIDS_TO_STRAT", "SUBFACE_COLUMN");
            const int colour = c.i("GRIDS_TO_STRAT", "COLOR_COLUMN");
            const int cutoff = c.i("GRIDS_TO_STRAT", "CUTOFF_COLUMN");
            const int offset = c.i("GRIDS_TO_STRAT", "OFFSET_COLUMN");
            const bool explode = c.b("GRIDS_TO_STRAT", "EXPLODE");
            const bool uniform = c.b("GRIDS_TO_STRAT", "UNIFORM_SPACING");
            const double separation = c.r("GRIDS_TO_STRAT", "SEPARATION_DISTANCE");
            in_new_scene(c, [&](scene_output& scene) {
                c(R::e1_object::grids_to_strat_model, c.grid(), title, superface, subface, colour, cutoff, offset,
                  explode, uniform, separation);
                scene.write_stratigraphy_legend();
            });
            return true;
        }),
    import_row("GSM19_IMP", check_offer_after, R::import_gsm19),
    row("GU_2_BM", check_offer_after,
        [](const command_call& c) {
            if (!c.require(R::e1_object::sheet_to_boreholes, R::TQU::Grid, R::Tdm::CalculateXYZ)) return false;
            c(R::e1_object::sheet_to_boreholes, c.grid());
            c(R::Tdm::CalculateXYZ, true);
            return true;
        }),
    grid_row("GU_2_DBF", check_none, R::datasheet_to_dbf),
    grid_row("GU_2_XLS", check_none, R::run_datasheet_to_xls),
    row("GU_LOC_2_BM", check_offer_after,
        [](const command_call& c) {
            if (!c.require(R::e1_object::sheet_to_locations, R::TQU::Grid, R::Tdm::CalculateXYZ)) return false;
            c(R::e1_object::sheet_to_locations, c.grid());
            c(R::Tdm::CalculateXYZ, true);
            return true;
        }),
    grid_row("H_PANELS", check_none, R::e3_object::h_panels),
    grid_row("H_TANKS", check_none, R::e3_object::h_tanks),
    grid_row("HISTOGRAM", check_none, R::run_histogram),
    plain_row("HISTORY", check_none, R::e1_object::show_history),
    grid_row("HYDROGRAPH", check_none, R::run_hydrograph),
    grid_row("HYPACK", check_none, R::import_hypack),
    row("IDATA_EXPORT", check_none,
        [](const command_call& c) {
            if (!c.require(R::idata_handler_object::write_datasheet, R::idata_handler_object::write_report,
                           R::TOV::switch_to_quenmark_utilities, R::TQU::new_datasheet))
                return false;
            if (c.i("OUTPUT_TYPE") == 1) {
                c(R::TOV::switch_to_quenmark_utilities);
                c(R::TQU::new_datasheet, 0);
                c(R::idata_handler_object::write_datasheet);
            } else {
                c(R::idata_handler_object::write_report);
            }
            return true;
        }),
    plain_row("IDATA_FENCE", check_guard, R::e2_object::idata_fence),
    plain_row("IDATA_HISTGRM", check_none, R::idata_histogram),
    plain_row("IDATA_MODEL", check_guard, R::e2_object::idata_model),
    grid_row("IDATA_PLAN", check_guard, R::e1_object::idata_plan),
    plain_row("IDATA_PROFILE", check_guard, R::e2_object::idata_profile),
    plain_row("IDATA_SECTION", check_guard, R::e2_object::idata_section),
    plain_row("IDATA_STATS", check_none, R::idata_statistics),
    plain_row("IDATA_SURFACE", check_guard, R::e2_object::idata_surface),
    row("IDATA_VOLUME", check_guard,
        [](const command_call& c) {
            if (!c.require(R::run_idata_volume, R::TQU::Grid)) return false;
            const int track = c.i("TRACK");
            const std::string model = c.s("SOLID_MODEL");
            c(R::run_idata_volume, c.grid(), track, model);
            return true;
        }),
    row("IHS_2_BM", check_ask_after | check_not_in_batch,
        [](const command_call& c) {
            if (!c.require(R::TdmLoad, R::Tdm::ConnectionString, R::edit_reference_table)) return false;
            with_exchange_module(c, [](exchange_data_module& m) { m.ImportIhs(); });
            if (!batch_mode &&
                message_dialog(dialog_kind::information,
                               "Stratigraphy appears in the Borehole Manager sorted \r\n"
                               "by the Order field in the Stratigraphy Type Table. \r\n"
                               "We recommend that you edit the Stratigraphy order.  \r\n"
                               "Do you wish to do that now?",
                               dialog_button::yes | dialog_button::no, dialog_result::no) == dialog_result::yes)
                c(R::edit_reference_table, "STRATIGRAPHY_TYPE_TABLE", 1);
            return true;
        }),
    grid_row("IMPORT_DXFLIN", check_none, R::e3_object::dxf_lines),
    row("INFOBASE", check_none,
        [](const command_call& c) {
            if (!c.require(R::show_topic_browser)) return false;
            // The topic list lives in the installation's Help folder.
            c(R::show_topic_browser, find_file_ignoring_case(program_folder, "Help/InfoBase.txt"));
            return true;
        }),
    plain_row("INSERT_GRID", check_none, R::insert_grid_into_solid),
    grid_row("IONBAL", check_none, R::ion_balance),
    row("ISOPACH", check_guard,
        [](const command_call& c) {
            if (!c.require(R::e1_object::isopach)) return false;
            const int superface = c.i("SUPERFACE");
            const int subface = c.i("SUBFACE");
            c(R::e1_object::isopach, superface, subface);
            return true;
        }),
    row("ISOPACH_3D", check_guard,
        [](const command_call& c) {
            if (!c.require(R::e1_object::isopach_3d)) return false;
            const int superface = c.i("ISOPACH", "SUPERFACE");
            const int subface = c.i("ISOPACH", "SUBFACE");
            const bool active = c.b("PEEKABOO_MODE", "ACTIVE");
            const double cutoff = c.r("PEEKABOO_MODE", "CUTOFF");
            c(R::e1_object::isopach_3d, superface, subface, active, cutoff);
            return true;
        }),
    row("LAS_BULK_IMP", check_offer_after | check_not_in_batch,
        [](const command_call& c) {
            if (!c.require(R::import_las_folder, R::Tdm::ADOConnection1)) return false;
            const bool link_name = c.b("LAS_BIMPORT", "LINK_NAME");
            const bool add_wells = c.b("LAS_BIMPORT", "ADD_WELLS");
            const std::string folder = c.s("LAS_BIMPORT", "DATA_FOLDER");
            const std::vector<std::string> curves{c.s("LAS_BIMPORT", "CURVE")};
            // The importer's messages are collected and dropped unshown.
            std::vector<std::string> messages;
            c(R::import_las_folder, link_name, add_wells, 1, folder, curves, messages, c(R::Tdm::ADOConnection1),
              nullptr);
            return true;
        }),
    import_row("LASER_IMP", check_offer_after, R::import_laser_survey),
    grid_row("LEASE_MAP", check_guard, R::run_lease_map),
    grid_row("LINESTAT", check_none, R::run_line_statistics),
    grid_row("LINGRID", check_guard, R::run_lineation_grid),
    grid_row("LINMAP", check_guard, R::run_lineation_map),
    plain_row("LITH_2_IDATA", check_none, R::e1_object::lith_to_idata),
    plain_row("LITH_2_TEXT", check_none, R::lith_to_text),
    plain_row("LITH_FENCE", check_guard, R::e2_object::lith_fence),
    plain_row("LOGS2ROSE", check_none, R::logs_to_rose),
    conversion_row("LON_LAT_TO_UTM", check_none, 10),
    plain_row("LITH_MODEL", check_guard, R::e2_object::lith_model),
    guard_if_row("LITH_PLAN", "LITHOMOD", "CREATE_NEW_MODEL", R::e1_object::lith_plan),
    plain_row("LITH_PROFILE", check_guard, R::e2_object::lith_profile),
    plain_row("LITH_SECTION", check_guard, R::e2_object::lith_section),
    plain_row("LITH_SURFACE", check_guard, R::e1_object::lith_surface),
    row("LITH_VOLUME", check_guard,
        [](const command_call& c) {
            if (!c.require(R::setup_datasheet_layout, R::TQU::Grid, R::TQU::new_datasheet, R::report_lith_volumes,
                           R::TOV::switch_to_quenmark_utilities))
                return false;
            c(R::setup_datasheet_layout, c.grid(), "GENERIC");
            c(R::TQU::new_datasheet, 0);
            c(R::report_lith_volumes, c.grid());
            c(R::TOV::switch_to_quenmark_utilities);
            return true;
        }),
    row("LOCATE_HOLE", check_none,
        [](const command_call& c) {
            if (!c.require(R::Tdm::FindNearestBorehole, R::qLocation::Locate)) return false;
            const double easting = c.r("LOCATE_BOREHOLE", "EASTING");
            const double northing = c.r("LOCATE_BOREHOLE", "NORTHING");
            std::string name;
            const int borehole = c(R::Tdm::FindNearestBorehole, true, name, easting, northing);
            if (borehole != 0 && c(R::qLocation::Locate, "BhId", borehole)) c.keep_current_row();
            return true;
        }),
    row("LOCATE_POINT", check_none,
        [](const command_call& c) {
            if (!c.require(R::locate_point, R::TQU::Grid)) return false;
            const int x_column = c.i("X_COLUMN");
            const int y_column = c.i("Y_COLUMN");
            const double easting = c.r("EASTING");
            const double northing = c.r("NORTHING");
            c(R::locate_point, c.grid(), x_column, y_column, easting, northing);
            return true;
        }),
    plain_row("LOG_FENCE", check_guard, R::e2_object::log_fence),
    nothing_row("LOG_PLAN"),
    plain_row("LOG_PROFILE", check_guard, R::e2_object::log_profile),
    plain_row("LOG_SECTION", check_guard, R::e2_object::log_section),
    nothing_row("LOGGER_IMPORT"),
    conversion_row("LON_LAT_OFFSET_TO_UTM", check_none, 11),
    plain_row("LON_LAT_TO_UTM_BOREHOLES", check_none, R::run_lon_lat_to_utm_boreholes),
    row("MENU_EXPORT", check_none, [](const command_call&) { export_settings(); return true; }),
    row("MENU_IMPORT", check_none, [](const command_call&) { import_settings(); return true; }),
    plain_row("MODSTATS", check_none, R::run_solid_statistics),
    import_row("MODPATH_IMP", check_offer_after, R::import_modpath),
    row("MONTAGE", check_none,
        [](const command_call& c) {
            if (!c.require(R::VSK_montage_object::run, R::TQU::Grid)) return false;
            const montage_fields fields{
                .file_column = c.i("FILE_COLUMN"),
                .x_min_column = c.i("X_MIN_COLUMN"),
                .y_min_column = c.i("Y_MIN_COLUMN"),
                .x_max_column = c.i("X_MAX_COLUMN"),
                .y_max_column = c.i("Y_MAX_COLUMN"),
                .error_notification = c.b("ERROR_NOTIFICATION"),
            };
            c(R::VSK_montage_object::run, c.grid(), fields);
            return true;
        }),
    row("MONTAGE_3D", check_none,
        [](const command_call& c) {
            if (!c.require(R::VSK_montage_3D_object::run, R::TQU::Grid)) return false;
            const montage_3d_fields fields{
                .file_column = c.i("FILE_COLUMN"),
                .output_file = c.s("OUTPUT_FILE"),
                .error_notification = c.b("ERROR_NOTIFICATION"),
            };
            c(R::VSK_montage_3D_object::run, c.grid(), fields);
            return true;
        }),
    grid_row("MORPH_SOLIDS", check_none, R::e4_object::morph_solids),
    grid_row("MOVEMENT_ANALYSIS", check_none, R::movement_analysis),
    grid_row("MULTIHIST", check_none, R::run_multi_histogram),
    nothing_row("MULTILOG_PLAN"),
    row("NEIC_IMPORT", check_offer_after,
        [](const command_call& c) {
            if (!c.require(R::setup_datasheet_layout, R::TQU::Grid, R::import_neic,
                           R::TOV::switch_to_quenmark_utilities))
                return false;
            if (!c(R::setup_datasheet_layout, c.grid(), "NEIC")) return false;
            c(R::import_neic, c.grid());
            c(R::TOV::switch_to_quenmark_utilities);
            return true;
        }),
    grid_row("NORMALIZE", check_none, R::normalize_columns),
    plain_row("PDATA_COLOG", check_none, R::import_colog),
    row("PDATA_EXPORT", check_none,
        [](const command_call& c) {
            if (!c.require(R::pdata_handler_object::write_datasheet, R::pdata_handler_object::write_report,
                           R::TOV::switch_to_quenmark_utilities, R::TQU::new_datasheet))
                return false;
            if (c.i("OUTPUT_TYPE") == 1) {
                c(R::TOV::switch_to_quenmark_utilities);
                c(R::TQU::new_datasheet, 0);
                c(R::pdata_handler_object::write_datasheet);
            } else {
                c(R::pdata_handler_object::write_report);
            }
            return true;
        }),
    plain_row("PDATA_HISTGRM", check_none, R::pdata_histogram),
    plain_row("PDATA_MODEL", check_guard, R::e2_object::pdata_model),
    plain_row("PDATA_FENCE", check_guard, R::e2_object::pdata_fence),
    grid_row("PDATA_PLAN", check_guard, R::e1_object::pdata_plan),
    plain_row("PDATA_PROFILE", check_guard, R::e2_object::pdata_profile),
    plain_row("PDATA_SECTION", check_guard, R::e2_object::pdata_section),
    plain_row("PDATA_STATS", check_none, R::pdata_statistics),
    plain_row("PDATA_SURFACE", check_guard, R::e2_object::pdata_surface),
    row("PEN_IMPORT", check_offer_after | check_not_in_batch,
        [](const command_call& c) {
            if (!c.require(R::TdmLoad, R::Tdm::ConnectionString)) return false;
            const std::string file = c.s("SC9000_IMPORT", "INPUT_FILE");
            with_exchange_module(c, [&](exchange_data_module& m) { m.ImportExchange(3, file); });
            return true;
        }),
    grid_row("PERIMETER_3D", check_guard, R::e3_object::perimeter_3d),
    grid_row("PIC_CUBE", check_guard, R::e3_object::picture_cube),
    plain_row("PICK_STRAT", check_none, R::e2_object::pick_strat),
    grid_row("PICSHOW", check_none, R::show_picture_slide_show),
    grid_row("PIEMAP", check_guard, R::e3_object::pie_map),
    grid_row("PIPER", check_none, R::run_piper_diagram),
    row("POINT_DISTANCE_STATS", check_none,
        [](const command_call& c) {
            if (!c.require(R::point_distance_stats_object::run)) return false;
            const int x_column = c.i("X_COLUMN");
            const int y_column = c.i("Y_COLUMN");
            const int z_column = c.i("Z_COLUMN");
            const bool include_z = c.b("INCLUDE_Z");
            c(R::point_distance_stats_object::run, x_column, y_column, z_column, include_z);
            return true;
        }),
    grid_row("POINTERS", check_guard, R::e3_object::pointers),
    conversion_row("POLAR_TO_XY", check_none, 12),
    row("POLYPRO", check_none,
        [](const command_call& c) {
            if (!c.require(R::setup_datasheet_layout, R::TQU::Grid, R::planes_from_polylines)) return false;
            if (!c(R::setup_datasheet_layout, c.grid(), "POLYPRO")) return false;
            c(R::planes_from_polylines, c.grid());
            return true;
        }),
    row("PRISMGRAM", check_none,
        [](const command_call& c) {
            if (!c.require(R::v3d_object::create, R::TQU::Grid)) return false;
            const prismgram_options options{
                .color_column = c.i("COLOR_COLUMN"),
                .min_inclination_column = c.i("MIN_INCLINATION_COLUMN"),
                .max_inclination_column = c.i("MAX_INCLINATION_COLUMN"),
                .min_azimuth_column = c.i("MIN_AZIMUTH_COLUMN"),
                .max_azimuth_column = c.i("MAX_AZIMUTH_COLUMN"),
                .length_column = c.i("LENGTH_COLUMN"),
                .group_name = c.s("GROUP_NAME"),
                .multiplier = c.r("MULTIPLIER"),
                .fixed_color = c.b("FIXED_COLOR"),
                .color = c.i("COLOR"),
                .automatic_color = c.b("AUTOMATIC_COLOR"),
                .bidirectional = c.b("BIDIRECTIONAL"),
                .bevel_top = c.b("BEVEL_TOP"),
                .bevel_factor = c.r("BEVEL_FACTOR"),
            };
            in_new_scene(c, [&](scene_output& scene) { scene.plot_prismgram(c.grid(), options); });
            return true;
        }),
    conversion_row("QUADRANT_TO_AZIMUTH", check_none, 13),
    grid_row("RANDOM_COL", check_none, R::random_column),
    grid_row("RANDOM_N_COL", check_none, R::random_n_column),
    row("KCL", check_none,
        [](const command_call& c) {
            if (!c.require(R::run_kcl_command_file)) return false;
            // Unattended for the file's run; a command file that runs
            // another leaves batch mode as its own run found it.
            struct batch_scope {
                bool was = batch_mode;
                batch_scope() { batch_mode = true; }
                ~batch_scope() { batch_mode = was; }
            } unattended;
            const std::string file = c.s("FILE_NAME");
            const bool ignore_prompts = c.b("IGNORE_PROMPTS");
            c(R::run_kcl_command_file, file, ignore_prompts);
            return true;
        }),
    row("RESCALE_2D", check_none,
        [](const command_call& c) {
            if (!c.require(R::transform_plot_file, R::show_plot_window)) return false;
            const std::string input = c.s("INPUT_FILE");
            const std::string output = c.s("OUTPUT_FILE");
            const bool scale_based = c.b("SCALE_BASED");
            const double x_origin = c.r("X_ORIGIN");
            const double x_scaler = c.r("X_SCALER");
            const double y_origin = c.r("Y_ORIGIN");
            const double y_scaler = c.r("Y_SCALER");
            const rectangle box = rectangle_dimensions();
            if (c(R::transform_plot_file, input, output, scale_based, x_origin, x_scaler, y_origin, y_scaler,
                  box.x_min, box.y_min, box.x_max, box.y_max))
                show_plot(c, c.s("OUTPUT_FILE"));
            return true;
        }),
    conversion_row("RESCALE_XY", check_none, 14),
    grid_row("RESERVES_2D", check_guard, R::run_reserves_2d),
    plain_row("VSK2BMP", check_none, R::e1_object::plot_to_bmp),
    plain_row("VSK2DXF", check_none, R::plot_file_to_dxf),
    plain_row("VSK2JPG", check_none, R::e1_object::plot_to_jpg),
    plain_row("VSK2PNG", check_none, R::e1_object::plot_to_png),
    plain_row("VSK2TIFF", check_none, R::e1_object::plot_to_tiff),
    grid_row("DNEST_IMP", check_offer_after, R::run_dnest_import),
    grid_row("ROSE", check_none, R::run_rose_diagram),
    plain_row("ROSE_MAP", check_none, R::run_rose_map),
    conversion_row("ROTATE_PLANES", check_none, 15),
    conversion_row("ROTATE_XY", check_none, 16),
    plain_row("VS2D_EMF", check_none, R::e1_object::plot_to_emf),
    plain_row("VS2D_VS3D", check_none, R::e1_object::plot_to_3d),
    plain_row("VS2D_WMF", check_none, R::e1_object::plot_to_wmf),
    row("QU2TXT", check_none,
        [](const command_call& c) {
            if (!c.require(R::datasheet_to_text, R::TQU::Grid)) return false;
            const std::string output = c.s("OUTPUT_FILE");
            const int delimiter = c.i("DELIMITER");
            const bool titles = c.b("EXPORT_TITLES");
            const bool remove_commas = c.b("REMOVE_COMMAS");
            const bool edit = c.b("EDIT_FILE");
            c(R::datasheet_to_text, c.grid(), output, delimiter, titles, remove_commas, edit);
            return true;
        }),
    row("STRIVEX_2_BM", check_offer_after | check_in_branch,
        [](const command_call& c) {
            if (!c.require(R::TBM::show_location_page, R::TOV::define_project_folder, R::run_strivex_import,
                           R::Tdm::CloseDatabase, R::Tdm::RefreshDatabase, R::Tdm::CalculateXYZ))
                return false;
            c(R::TBM::show_location_page);
            c(R::TOV::define_project_folder);
            if (!c(R::run_strivex_import)) return false;
            c(R::Tdm::CloseDatabase);
            c(R::Tdm::RefreshDatabase);
            offer_dimensions_update();
            c(R::Tdm::CalculateXYZ, true);
            c.keep_current_row();
            return true;
        }),
    row("OV99_2_BM", check_ask_after | check_in_branch,
        [](const command_call& c) {
            if (!c.require(R::TBM::show_location_page, R::import_ov99_data, R::Tdm::CloseDatabase,
                           R::Tdm::RefreshDatabase, R::TBM::AdjustTotalDepths, R::Tdm::CalculateXYZ))
                return false;
            c(R::TBM::show_location_page);
            c(R::import_ov99_data);
            c(R::Tdm::CloseDatabase);
            c(R::Tdm::RefreshDatabase);
            c(R::TBM::AdjustTotalDepths, false);
            c(R::Tdm::CalculateXYZ, true);
            if (!confirm_project_dimensions()) return false;
            c.keep_current_row();
            return true;
        }),
    plain_row("SCAN_ENABLED", check_none, R::scan_enabled_boreholes_dimensions),
    plain_row("SCAN_ALL", check_none, R::scan_all_boreholes_dimensions),
    plain_row("SCAN_DATA", check_none, R::scan_datasheet_dimensions),
    grid_row("SCATTERGRAM", check_none, R::make_scattergram),
    grid_row("SCINTREX", check_offer_after, R::import_scintrex),
    plain_row("SD_GRID_MAP", check_none, R::run_sd_grid_map),
    grid_row("SD_MAP", check_guard, R::e3_object::strike_dip_map),
    grid_row("SECTION_MAP", check_guard, R::run_section_map),
    row("SEGP1_IMP", check_offer_after,
        [](const command_call& c) {
            if (!c.require(R::setup_datasheet_layout, R::TQU::Grid, R::import_segp1)) return false;
            c(R::setup_datasheet_layout, c.grid(), "SEG1");
            c(R::import_segp1, c.grid());
            return true;
        }),
    grid_row("SEISMAP", check_guard, R::run_seismic_map),
    plain_row("SHAPE2VSK", check_none, R::e1_object::shape_to_plot),
    conversion_row("SHIFT_XY", check_none, 23),
    grid_row("SHOTPOINTS", check_none, R::run_shotpoints),
    plain_row("SOLID_BOOLFLT", check_none, R::e3_object::solid_boolean_filter),
    plain_row("SOLID_CMATH", check_none, R::e3_object::solid_constant_math),
    plain_row("SOLID_DENSITY", check_none, R::e3_object::solid_density),
    grid_row("SOLID_DISTFLT", check_none, R::e3_object::solid_distance_filter),
    plain_row("SOLID_EXPORT", check_none, R::solid_export),
    plain_row("SOLID_FENCE", check_none, R::e2_object::solid_fence),
    plain_row("SOLID_GFILT0", check_none, R::e3_object::solid_g_filter_0),
    plain_row("SOLID_GFILT1", check_none, R::e3_object::solid_g_filter_1),
    plain_row("SOLID_GFILT2", check_none, R::e3_object::solid_g_filter_2),
    plain_row("SOLID_HIST", check_none, R::run_solid_histogram),
    plain_row("SOLID_IMPORT", check_none, R::import_solid_model),
    plain_row("SOLID_INIT", check_none, R::e3_object::solid_initialize),
    grid_row("SOLID_KGRAM", check_none, R::run_solid_kgram),
    plain_row("SOLID_MAXWSTE", check_none, R::e3_object::solid_max_waste_filter),
    plain_row("SOLID_MINORE", check_none, R::e3_object::solid_min_ore_filter),
    plain_row("SOLID_MINTORE", check_none, R::e3_object::solid_min_total_ore),
    grid_row("SOLID_MODEL", check_guard, R::e2_object::solid_model),
    grid_row("SOLID_MORPH", check_none, R::solid_morph),
    grid_row("SOLID_OREGRID", check_guard, R::e3_object::solid_ore_to_grid),
    row("SOLID_PLAN", check_guard,
        [](const command_call& c) {
            if (!c.require(R::extract_solid_slice_to_grid, R::show_grid_map, R::TQU::Grid)) return false;
            const std::string model = c.s("MODEL_NAME");
            const std::string grid_name = c.s("GRID_NAME");
            c(R::extract_solid_slice_to_grid, model, grid_name, 1);
            if (c.b("GRIDMAP", "CREATE_DIAGRAM")) c(R::show_grid_map, c.grid(), true, c.s("GRID_NAME"));
            return true;
        }),
    plain_row("SOLID_POLYFLT", check_guard, R::e3_object::solid_polygon_filter),
    plain_row("SOLID_PROFILE", check_guard, R::e2_object::solid_profile),
    plain_row("SOLID_RESAMPLE", check_none, R::e3_object::solid_resample),
    grid_row("SOLID_RESID", check_none, R::solid_residuals),
    plain_row("SOLID_RNGFILT", check_none, R::e3_object::solid_range_filter),
    plain_row("SOLID_ROUND", check_none, R::e3_object::solid_rounding_filter),
    plain_row("SOLID_SECTION", check_guard, R::e2_object::solid_section),
    plain_row("SOLID_SMATH", check_none, R::e3_object::solid_solid_math),
    plain_row("SOLID_SMOOTH", check_none, R::e3_object::solid_smooth),
    plain_row("SOLID_STATS", check_none, R::run_solid_statistics),
    plain_row("SOLID_STRPRAT", check_none, R::e3_object::solid_stripping_ratio),
    grid_row("SOLID_WSTGRID", check_none, R::e3_object::solid_waste_to_grid),
    grid_row("SPHERE2D", check_none, R::run_sphere_2d),
    grid_row("SPHERE3D", check_none, R::run_sphere_3d),
    grid_row("SPHERES", check_guard, R::e3_object::spheres),
    grid_row("SPIDERMAP", check_guard, R::e3_object::spider_map),
    grid_row("SPOT_LEASE", check_none, R::run_spot_lease),
    grid_row("SPOT_POINTS", check_none, R::run_spot_points),
    plain_row("SPOT_WELLS", check_none, R::locate_boreholes_from_land_grid),
    grid_row("STANDARDIZE", check_none, R::standardize_columns),
    conversion_row("STARDATE", check_none, 17),
    grid_row("STEREO", check_none, R::run_stereonet),
    grid_row("STIFF", check_none, R::run_stiff_diagrams),
    plain_row("STRAT_2_TEXT", check_none, R::strat_to_text),
    row("STRAT_FILL", check_none,
        [](const command_call& c) {
            if (!c.require(R::Tdm::FillStratigraphy, R::Tdm::CloseDatabase, R::Tdm::RefreshDatabase,
                           R::Tdm::CalculateXYZ))
                return false;
            std::vector<std::string> report;
            c(R::Tdm::FillStratigraphy, true, report);
            if (!batch_mode) show_stratigraphy_report(report);
            c(R::Tdm::CloseDatabase);
            c(R::Tdm::RefreshDatabase);
            c(R::Tdm::CalculateXYZ, true);
            c.keep_current_row();
            return true;
        }),
    plain_row("STRAT_FENCE", check_guard, R::e2_object::strat_fence),
    plain_row("STRAT_XFENCE", check_guard, R::e2_object::strat_xfence),
    plain_row("STRAT_EFENCE", check_guard, R::e2_object::strat_efence),
    plain_row("STRAT_EXFENCE", check_guard, R::e2_object::strat_exfence),
    plain_row("STRAT_MODEL", check_guard, R::e2_object::strat_model),
    plain_row("STRAT_PLAN", check_guard, R::e1_object::strat_plan),
    plain_row("STRAT_PROFILE", check_guard, R::e2_object::strat_profile),
    plain_row("STRAT_SECTION", check_guard, R::e2_object::strat_section),
    plain_row("STRAT_SURFACE", check_guard, R::e1_object::strat_surface),
    row("STRAT_VOLUME", check_none,
        [](const command_call& c) {
            if (!c.require(R::TQU::new_datasheet, R::report_strat_volumes, R::TQU::Grid,
                           R::TOV::switch_to_quenmark_utilities))
                return false;
            c(R::TQU::new_datasheet, 0);
            c(R::report_strat_volumes, c.grid());
            c(R::TOV::switch_to_quenmark_utilities);
            return true;
        }),
    plain_row("STRAT_XSECT", check_guard, R::e2_object::strat_xsect),
    plain_row("STRAT2ASCII", check_none, R::strat_to_text),
    conversion_row("STRIKE_TO_DIP_DIRECTION", check_none, 18),
    plain_row("STRIPLOG_2D", check_guard, R::e2_object::striplog_2d),
    plain_row("STRIPLOG_3D", check_guard, R::e2_object::striplog_3d),
    row("SURFACEOBJ", check_none,
        [](const command_call& c) {
            if (!c.require(R::build_surface_objects)) return false;
            const std::string input = c.s("INPUT");
            const bool warp = c.b("WARP");
            const std::string surface = c.s("SURFACE");
            const double elevation = c.r("ELEVATION");
            c(R::build_surface_objects, input, warp, surface, elevation);
            return true;
        }),
    grid_row("SURVEY_2D", check_none, R::run_survey_2d),
    grid_row("SURVEY_3D", check_none, R::run_survey_3d),
    grid_row("SURVEY2XYZ", check_none, R::run_survey_to_xyz),
    grid_row("TDS", check_none, R::total_dissolved_solids),
    grid_row("TERNARY", check_none, R::run_ternary),
    row("TEXT_2_BM", check_ask_after | check_not_in_batch,
        [](const command_call& c) {
            if (!c.require(R::TdmLoad, R::Tdm::ConnectionString)) return false;
            const bool one_file = c.b("BM_EXCHANGE", "IMPORT_ONE_FILE");
            const std::string name = c.s("BM_EXCHANGE", one_file ? "ASCII_FILE_NAME" : "DATA_FOLDER");
            with_exchange_module(c, [&](exchange_data_module& m) { m.ImportExchange(one_file ? 0 : 1, name); });
            return true;
        }),
    row("TIME_MERGE", check_offer_after,
        [](const command_call& c) {
            if (!c.require(R::time_merge_positions, R::TQU::Grid, R::TQU::set_modified_flag)) return false;
            const std::string file = c.s("TIME_COORD_FILE");
            const int time_column = c.i("TIME_COLUMN");
            const int x_column = c.i("X_COLUMN");
            const int y_column = c.i("Y_COLUMN");
            const int decimals = c.i("DECIMALS");
            const int hours = c.i("HOUR_OFFSET");
            const int minutes = c.i("MINUTE_OFFSET");
            const double seconds = c.r("SECOND_OFFSET");
            c(R::time_merge_positions, file, time_column, x_column, y_column, decimals, hours, minutes, seconds,
              c.grid());
            c(R::TQU::set_modified_flag, 1);
            return true;
        }),
    row("TOBIN2DB", check_offer_after,
        [](const command_call& c) {
            if (!c.require(R::TBM::show_location_page, R::TTobin2Db::Run)) return false;
            c(R::TBM::show_location_page);
            c(R::TTobin2Db::Run, c.s("INPUT_FILE"));
            return true;
        }),
    row("TOBIN2GU", check_offer_after,
        [](const command_call& c) {
            if (!c.require(R::tobin_wcs_to_datasheet, R::TQU::Grid, R::TQU::set_modified_flag,
                           R::TQU::decode_column_types, R::TOV::switch_to_quenmark_utilities, R::refresh_grid))
                return false;
            c(R::tobin_wcs_to_datasheet, c.s("INPUT_FILE"), c.grid());
            c(R::TQU::set_modified_flag, 1);
            c(R::TQU::decode_column_types);
            c(R::TOV::switch_to_quenmark_utilities);
            c(R::refresh_grid, c.grid());
            return true;
        }),
    grid_row("TREND_REPORT", check_none, R::run_trend_report),
    grid_row("TREND_RESID", check_none, R::trend_residuals),
    grid_row("TRIANGLES_3D", check_guard, R::e3_object::triangles_3d),
    grid_row("TRISURV", check_none, R::run_tri_survey),
    grid_row("TUBE_FILTER", check_none, R::e3_object::tube_filter),
    grid_row("TUBES", check_guard, R::e3_object::tubes),
    grid_row("UNIVARIATE", check_none, R::univariate_statistics),
    row("UPDATE_VS2D", check_none,
        [](const command_call& c) {
            if (!c.require(R::update_plot_file, R::show_plot_window)) return false;
            const std::string input = c.s("INPUT_FILE");
            const std::string output = c.s("OUTPUT_FILE");
            c(R::update_plot_file, input, output);
            show_plot(c, c.s("OUTPUT_FILE"));
            return true;
        }),
    plain_row("UPHILL_MAP", check_guard, R::run_uphill_map),
    row("URCHINGRAM", check_none,
        [](const command_call& c) {
            if (!c.require(R::v3d_object::create, R::TQU::Grid)) return false;
            const urchingram_options options{
                .color_column = c.i("COLOR_COLUMN"),
                .direction_column = c.i("DIRECTION_COLUMN"),
                .inclination_column = c.i("INCLINATION_COLUMN"),
                .length_column = c.i("LENGTH_COLUMN"),
                .group_name = c.s("GROUP_NAME"),
                .multiplier = c.r("MULTIPLIER"),
                .fixed_color = c.b("FIXED_COLOR"),
                .color = c.i("COLOR"),
                .automatic_color = c.b("AUTOMATIC_COLOR"),
                .tube_radius = c.r("TUBE_RADIUS"),
                .cone_radius = c.r("CONE_RADIUS"),
                .cone_height = c.r("CONE_HEIGHT"),
                .bidirectional = c.b("BIDIRECTIONAL"),
            };
            in_new_scene(c, [&](scene_output& scene) { scene.plot_urchingram(c.grid(), options); });
            return true;
        }),
    conversion_row("UTM_TO_LON_LAT", check_none, 19),
    grid_row("V_PANELS", check_guard, R::e3_object::v_panels),
    grid_row("V_TANKS", check_guard, R::e3_object::v_tanks),
    row("XLS_2_BM", check_ask_after | check_not_in_batch,
        [](const command_call& c) {
            if (!c.require(R::TdmLoad, R::Tdm::ConnectionString)) return false;
            const std::string file = c.s("XLS_TO_BM", "XLS_FILE_NAME");
            with_exchange_module(c, [&](exchange_data_module& m) { m.ImportExchange(2, file); });
            return true;
        }),
    grid_row("XLS_2_GU", check_offer_after, R::run_xls_to_datasheet),
    plain_row("XLS2BMXYZ", check_offer_after, R::run_xls_locations_import),
    grid_row("XY_SETUP", check_none, R::survey_xy_setup),
    conversion_row("XY_TO_POLAR", check_none, 21),
    conversion_row("XYZ_TO_POLAR", check_none, 22),
    row("GEOSTAT_2D", check_none,
        [](const command_call& c) {
            if (!c.require(R::geostat_2d)) return false;
            c(R::geostat_2d, read_geostat_2d_options(c));
            return true;
        }),
    row("GEOSTAT_3D", check_none,
        [](const command_call& c) {
            if (!c.require(R::geostat_3d)) return false;
            c(R::geostat_3d, read_geostat_3d_options(c));
            return true;
        }),
    };
}

} // namespace

const std::vector<command_entry>& command_table()
{
    static const std::vector<command_entry> table = make_command_table();
    return table;
}

const command_entry* find_command(std::string_view name)
{
    static const std::unordered_map<std::string_view, const command_entry*> by_name = [] {
        std::unordered_map<std::string_view, const command_entry*> index;
        for (const command_entry& entry : command_table()) index.emplace(entry.name, &entry);
        return index;
    }();
    const auto it = by_name.find(name);
    return it == by_name.end() ? nullptr : it->second;
}
