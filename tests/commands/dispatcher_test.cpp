/*
 * Runs commands by name through the dispatcher and checks what happens around and inside them. A
 * fixture gives each test an empty settings store, the program's routines and a status panel; a
 * test replaces the routines it cares about with fakes. Fakes and panel write into one shared
 * journal, so the order of steps can be compared as a list, while a recorder keeps the messages
 * and questions. The tests go from the common frame through the command table and the
 * project-dimension questions to branches with steps of their own. Routines, hooks, store and
 * batch flag are global, so the fixture sets and clears them.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <set>
#include <stdexcept>

#include "app/ov2006/program_wiring.h"
#include "boreholedb/routine_ids.h"
#include "boreholemanager/routine_ids.h"
#include "commands/command_table.h"
#include "commands/declared_options.h"
#include "commands/dispatcher.h"
#include "commands/program_routines.h"
#include "core/globals.h"
#include "core/project_dimensions.h"
#include "core/services.h"
#include "core/settings_store.h"
#include "core/status.h"
#include "core/datasheet_grid.h"
#include "datasheet/cluster_analysis.h"
#include "datasheet/column_statistics.h"
#include "datasheet/computation_options.h"
#include "datasheet/import_options.h"
#include "datasheet/routine_ids.h"
#include "diagramprograms/routine_ids.h"
#include "diagrams/routine_ids.h"
#include "exchange/routine_ids.h"
#include "gridtools/routine_ids.h"
#include "plotwindow/routine_ids.h"
#include "tests/support/test_env.h"

namespace R = routine;

namespace {

// The name a message gives a command: the caption of the header line
// "[NAME] caption,topic" of the installed menus, read here line by line,
// else the command's own name.
std::string shown_command_name(const std::string& command)
{
    // If the file cannot be opened the first read fails, the loop does not run and the command's
    // own name is given.
    std::ifstream menus(program_folder + "Tables/menus.txt");
    const std::string header = "[" + command + "]";
    for (std::string line; std::getline(menus, line);)
        if (line.rfind(header, 0) == 0) {
            // The count is the distance from the bracket to the first comma: "[AB] Some Map,12"
            // has a header of 4 characters and the comma at 13, so 9 characters, " Some Map", are
            // taken. Without a comma the rest of the line is taken.
            std::string caption = line.substr(header.size(), line.find(',') - header.size());
            // Removes the blanks between the bracket and the caption; a caption of blanks alone
            // becomes empty.
            caption.erase(0, caption.find_first_not_of(' '));
            return caption;
        }
    return command;
}

// Every command name of the command table, as the table lists them.
const char* const all_command_names[] = {
    "2D_STRUCTURE", "3POINT", "3POINT_CONTOUR", "3D_CONTACTS", "3D_STRUCTURE", "AGL2VSK",
    "ANOMALY_MAP", "APPEND_2D", "APPEND_3D", "APPEND_RASTER", "AQ_EXPORT", "AQ_FENCE",
    "AQ_MODEL", "AQ_PLAN", "AQ_PROFILE", "AQ_SECTION", "ARROW_MAP", "ASCII2ATD",
    "AZIMUTH_TO_QUADRANT", "BARMAP", "BETA_INTERSECTIONS", "BETA_PAIRS", "BH_2_BM", "BH_SUMMARY",
    "BITMAP_2_VSK", "BM_2_GU", "BM_2_SX", "BM_2_TEXT", "BM_2_XLS", "BM_2_BH",
    "BM_LOC_2_GU", "BM_TAB_2_GU", "BOGUS_SAND_GRAVEL", "BOREHOLE_MAP", "BOREHOLE_SURVEY", "BURSTMAP",
    "CAGE", "CLIP", "CLUSTER", "DBF_2_GU", "DECIMAL_TO_DMS", "DELORME",
    "DIG_BITMAP", "DISC_PLOT", "DEPIT", "DISCMOD", "DMS_TO_DECIMAL", "DOWNHILL_MAP",
    "DRAINAGE_GRID", "DRAPE", "DRAWDOWN_CALC", "DRAWDOWN_GRID", "DRAWDOWN_KT3D", "DXF_2_XYZA",
    "DXF_2_XYZB", "DXFIMPORT", "EDIT_SOLID", "EM38", "EXPENSES", "EXTRACT_IDATA",
    "EXTRACT_SOLID", "EXTRACT_GRID", "EZ_VOLUME", "EZMAP", "FABRIC_ANALYSIS", "FLOAT",
    "FLOW_DIAGRAM", "FLOW_MAP", "FLOWLINES", "FRAC_FENCE", "FRAC_MODEL", "FRAC_PLAN",
    "FRAC_PROFILE", "FRAC_SECTION", "FRAC_SURFACE", "FRAC2TXT", "FRAC2GU", "FUGRO2LITH",
    "FUGRO2PDATA", "GARMIN_TXT", "GEONICS_EM38", "GINT_2_BM", "GEOSTAT", "GRID_ABSOLUTE",
    "GRID_BOOL", "GRID_CMATH", "GRID_FENCE", "GRID_DENSITY", "GRID_EDIT", "GRID_EXPORT",
    "GRID_GMATH", "GRID_HIST", "GRID_IMPORT", "GRID_INIT", "GRID_KGRAM", "GRID_LIMIT",
    "GRID_MIN_AREA", "GRID_MORPH", "GRID_NORM", "GRID_POLYFILT", "GRID_PROFILE", "GRID_RESAMPLE",
    "GRID_RESID", "GRID_RNGFILT", "GRID_ROUND", "GRID_SLOPE", "GRID_SMOOTH", "GRID_STAN",
    "GRID_STATS", "GRIDMAP", "GRIDS_2_FENCE", "GRIDS_2_LOGS", "GRIDS_2_STACK", "GRIDS_2_STRAT",
    "GSM19_IMP", "GU_2_BM", "GU_2_DBF", "GU_2_XLS", "GU_LOC_2_BM", "H_PANELS",
    "H_TANKS", "HISTOGRAM", "HISTORY", "HYDROGRAPH", "HYPACK", "IDATA_EXPORT",
    "IDATA_FENCE", "IDATA_HISTGRM", "IDATA_MODEL", "IDATA_PLAN", "IDATA_PROFILE", "IDATA_SECTION",
    "IDATA_STATS", "IDATA_SURFACE", "IDATA_VOLUME", "IHS_2_BM", "IMPORT_DXFLIN", "INFOBASE",
    "INSERT_GRID", "IONBAL", "ISOPACH", "ISOPACH_3D", "LAS_BULK_IMP", "LASER_IMP",
    "LEASE_MAP", "LINESTAT", "LINGRID", "LINMAP", "LITH_2_IDATA", "LITH_2_TEXT",
    "LITH_FENCE", "LOGS2ROSE", "LON_LAT_TO_UTM", "LITH_MODEL", "LITH_PLAN", "LITH_PROFILE",
    "LITH_SECTION", "LITH_SURFACE", "LITH_VOLUME", "LOCATE_HOLE", "LOCATE_POINT", "LOG_FENCE",
    "LOG_PLAN", "LOG_PROFILE", "LOG_SECTION", "LOGGER_IMPORT", "LON_LAT_OFFSET_TO_UTM", "LON_LAT_TO_UTM_BOREHOLES",
    "MENU_EXPORT", "MENU_IMPORT", "MODSTATS", "MODPATH_IMP", "MONTAGE", "MONTAGE_3D",
    "MORPH_SOLIDS", "MOVEMENT_ANALYSIS", "MULTIHIST", "MULTILOG_PLAN", "NEIC_IMPORT", "NORMALIZE",
    "PDATA_COLOG", "PDATA_EXPORT", "PDATA_HISTGRM", "PDATA_MODEL", "PDATA_FENCE", "PDATA_PLAN",
    "PDATA_PROFILE", "PDATA_SECTION", "PDATA_STATS", "PDATA_SURFACE", "PEN_IMPORT", "PERIMETER_3D",
    "PIC_CUBE", "PICK_STRAT", "PICSHOW", "PIEMAP", "PIPER", "POINT_DISTANCE_STATS",
    "POINTERS", "POLAR_TO_XY", "POLYPRO", "PRISMGRAM", "QUADRANT_TO_AZIMUTH", "RANDOM_COL",
    "RANDOM_N_COL", "KCL", "RESCALE_2D", "RESCALE_XY", "RESERVES_2D", "VSK2BMP",
    "VSK2DXF", "VSK2JPG", "VSK2PNG", "VSK2TIFF", "DNEST_IMP", "ROSE",
    "ROSE_MAP", "ROTATE_PLANES", "ROTATE_XY", "VS2D_EMF", "VS2D_VS3D", "VS2D_WMF",
    "QU2TXT", "STRIVEX_2_BM", "OV99_2_BM", "SCAN_ENABLED", "SCAN_ALL", "SCAN_DATA",
    "SCATTERGRAM", "SCINTREX", "SD_GRID_MAP", "SD_MAP", "SECTION_MAP", "SEGP1_IMP",
    "SEISMAP", "SHAPE2VSK", "SHIFT_XY", "SHOTPOINTS", "SOLID_BOOLFLT", "SOLID_CMATH",
    "SOLID_DENSITY", "SOLID_DISTFLT", "SOLID_EXPORT", "SOLID_FENCE", "SOLID_GFILT0", "SOLID_GFILT1",
    "SOLID_GFILT2", "SOLID_HIST", "SOLID_IMPORT", "SOLID_INIT", "SOLID_KGRAM", "SOLID_MAXWSTE",
    "SOLID_MINORE", "SOLID_MINTORE", "SOLID_MODEL", "SOLID_MORPH", "SOLID_OREGRID", "SOLID_PLAN",
    "SOLID_POLYFLT", "SOLID_PROFILE", "SOLID_RESAMPLE", "SOLID_RESID", "SOLID_RNGFILT", "SOLID_ROUND",
    "SOLID_SECTION", "SOLID_SMATH", "SOLID_SMOOTH", "SOLID_STATS", "SOLID_STRPRAT", "SOLID_WSTGRID",
    "SPHERE2D", "SPHERE3D", "SPHERES", "SPIDERMAP", "SPOT_LEASE", "SPOT_POINTS",
    "SPOT_WELLS", "STANDARDIZE", "STARDATE", "STEREO", "STIFF", "STRAT_2_TEXT",
    "STRAT_FILL", "STRAT_FENCE", "STRAT_XFENCE", "STRAT_EFENCE", "STRAT_EXFENCE", "STRAT_MODEL",
    "STRAT_PLAN", "STRAT_PROFILE", "STRAT_SECTION", "STRAT_SURFACE", "STRAT_VOLUME", "STRAT_XSECT",
    "STRAT2ASCII", "STRIKE_TO_DIP_DIRECTION", "STRIPLOG_2D", "STRIPLOG_3D", "SURFACEOBJ", "SURVEY_2D",
    "SURVEY_3D", "SURVEY2XYZ", "TDS", "TERNARY", "TEXT_2_BM", "TIME_MERGE",
    "TOBIN2DB", "TOBIN2GU", "TREND_REPORT", "TREND_RESID", "TRIANGLES_3D", "TRISURV",
    "TUBE_FILTER", "TUBES", "UNIVARIATE", "UPDATE_VS2D", "UPHILL_MAP", "URCHINGRAM",
    "UTM_TO_LON_LAT", "V_PANELS", "V_TANKS", "XLS_2_BM", "XLS_2_GU", "XLS2BMXYZ",
    "XY_SETUP", "XY_TO_POLAR", "XYZ_TO_POLAR", "GEOSTAT_2D", "GEOSTAT_3D",
};

// The commands that ask the project-dimension question first.
const char* const guarded_commands[] = {
    "2D_STRUCTURE", "3D_CONTACTS", "3D_STRUCTURE", "ANOMALY_MAP", "AQ_EXPORT", "AQ_FENCE",
    "AQ_MODEL", "AQ_PLAN", "AQ_PROFILE", "AQ_SECTION", "ARROW_MAP", "BARMAP",
    "BOREHOLE_MAP", "BURSTMAP", "CAGE", "DISC_PLOT", "DISCMOD", "DOWNHILL_MAP",
    "DRAINAGE_GRID", "DRAPE", "DRAWDOWN_GRID", "DRAWDOWN_KT3D", "EZ_VOLUME", "EZMAP",
    "FLOW_DIAGRAM", "FLOW_MAP", "FLOWLINES", "FRAC_FENCE", "FRAC_PLAN", "FRAC_PROFILE",
    "FRAC_SECTION", "FRAC_SURFACE", "GRIDMAP", "GRIDS_2_FENCE", "GRIDS_2_LOGS", "GRIDS_2_STACK",
    "GRIDS_2_STRAT", "IDATA_FENCE", "IDATA_MODEL", "IDATA_PLAN", "IDATA_PROFILE", "IDATA_SECTION",
    "IDATA_SURFACE", "IDATA_VOLUME", "ISOPACH", "ISOPACH_3D", "LEASE_MAP", "LINGRID",
    "LINMAP", "LITH_FENCE", "LITH_MODEL", "LITH_PROFILE", "LITH_SECTION", "LITH_SURFACE",
    "LITH_VOLUME", "LOG_FENCE", "LOG_PROFILE", "LOG_SECTION", "PDATA_MODEL", "PDATA_FENCE",
    "PDATA_PLAN", "PDATA_PROFILE", "PDATA_SECTION", "PDATA_SURFACE", "PERIMETER_3D", "PIC_CUBE",
    "PIEMAP", "POINTERS", "RESERVES_2D", "SD_MAP", "SECTION_MAP", "SEISMAP",
    "SOLID_MODEL", "SOLID_OREGRID", "SOLID_PLAN", "SOLID_POLYFLT", "SOLID_PROFILE", "SOLID_SECTION",
    "SPHERES", "SPIDERMAP", "STRAT_FENCE", "STRAT_XFENCE", "STRAT_EFENCE", "STRAT_EXFENCE",
    "STRAT_MODEL", "STRAT_PLAN", "STRAT_PROFILE", "STRAT_SECTION", "STRAT_SURFACE", "STRAT_XSECT",
    "STRIPLOG_2D", "STRIPLOG_3D", "TRIANGLES_3D", "TUBES", "UPHILL_MAP", "V_PANELS",
    "V_TANKS",
};

// The commands that offer the update of the project dimensions after the
// import, and those that ask the dimension question after it.
const std::set<std::string> offering_commands = {
    "ASCII2ATD", "BH_2_BM", "DELORME", "DXF_2_XYZA", "DXF_2_XYZB", "EM38", "GARMIN_TXT", "GSM19_IMP",
    "GU_2_BM", "GU_LOC_2_BM", "LAS_BULK_IMP", "LASER_IMP", "MODPATH_IMP", "NEIC_IMPORT", "PEN_IMPORT",
    "DNEST_IMP", "STRIVEX_2_BM", "SCINTREX", "SEGP1_IMP", "TIME_MERGE", "TOBIN2DB", "TOBIN2GU", "XLS_2_GU",
    "XLS2BMXYZ",
};
const std::set<std::string> asking_after_commands = {"GINT_2_BM", "IHS_2_BM", "TEXT_2_BM", "XLS_2_BM", "OV99_2_BM"};

// Compared as a whole with what the dialog gets, the two carriage returns included.
const std::string dimensions_question =
    "The project dimensions have not been defined.\r\rDo you want to set the project dimensions before continuing "
    "with the next step?";
const std::string update_offer = "Do you want to update the project dimensions based on this new data?";

// The status line, each text it shows recorded in a journal that the
// fakes below share, so that the order of the steps can be checked.
struct journal_panel : status_panel {
    // A reference, so the journal has to outlive the panel.
    std::vector<std::string>& journal;
    std::string text;
    explicit journal_panel(std::vector<std::string>& j) : journal(j) {}
    void set_caption(const std::string& t) override
    {
        text = t;
        // An empty text is recorded too, as "status:". That entry shows the line being cleared at
        // the end of a command.
        journal.push_back("status:" + t);
    }
    std::string caption() const override { return text; }
    // Nothing is drawn in a test, so there is nothing to repaint.
    void repaint_now() override {}
};

// A borehole list of three boreholes whose ids are their bookmarks.
struct fake_borehole_list {
    std::vector<std::string>& journal;
    std::vector<int> rows{11, 12, 13};
    // The list starts on the middle row, id 12, so that going back to it differs from landing on
    // the first row and from staying on the last.
    size_t current = 1;
    bool active = true;
    // Counts disables minus enables. Anything but 0 after a command means that the list's controls
    // were left switched off or were switched on too often.
    int disabled = 0;

    // Registers the list's operations under the ids the dispatcher looks up. The lambdas hold this
    // object, so it has to live as long as commands run. Making another list registers the same
    // ids again and so replaces these.
    explicit fake_borehole_list(std::vector<std::string>& j) : journal(j)
    {
        register_routine(R::Tdm::PostAllEdits, [this] { journal.push_back("post edits"); });
        // A refresh makes a closed list active again, which is how the reopening test sees that it
        // happened.
        register_routine(R::Tdm::RefreshDatabase, [this] {
            journal.push_back("refresh");
            active = true;
            return 1;
        });
        register_routine(R::qLocation::Active, [this] { return active; });
        // The bookmark is the id of the current row. at() throws if the index is past the end, so
        // a wrong position does not go unnoticed.
        register_routine(R::qLocation::GetBookmark, [this]() -> borehole_bookmark { return rows.at(current); });
        // The attempt is recorded before it is known to succeed, and a bookmark whose row is gone
        // gives false.
        register_routine(R::qLocation::GotoBookmark, [this](borehole_bookmark b) {
            journal.push_back("go to " + std::to_string(b));
            return locate(static_cast<int>(b));
        });
        register_routine(R::qLocation::First, [this] {
            journal.push_back("first");
            current = 0;
        });
        register_routine(R::qLocation::DisableControls, [this] {
            journal.push_back("disable");
            ++disabled;
        });
        register_routine(R::qLocation::EnableControls, [this] {
            journal.push_back("enable");
            --disabled;
        });
        // Another field name than BhId finds nothing and leaves the row as it is.
        register_routine(R::qLocation::Locate, [this](const std::string& field, int value) {
            return field == "BhId" && locate(value);
        });
    }
    // Moves to the row with this id. An id that is not in the list gives false and keeps the
    // current row.
    bool locate(int id)
    {
        const auto it = std::find(rows.begin(), rows.end(), id);
        if (it == rows.end()) return false;
        current = static_cast<size_t>(it - rows.begin());
        return true;
    }
    int current_id() const { return rows.at(current); }
};

// Every key that the named option tables read, with a plain value of its
// kind, as the program's store holds every menu key: a branch that reads
// its options as the command starts then reports no undefined setting.
void write_declared_keys(std::initializer_list<const char*> tables)
{
    for (const declared_option_table& table : declared_option_tables()) {
        // Tables that were not asked for are skipped, so a test states which options its command
        // reads.
        if (std::find_if(tables.begin(), tables.end(), [&](const char* t) { return table.name == t; }) ==
            tables.end())
            continue;
        for (const declared_key& k : table.keys()) {
            // The value is written in the form the getter of that kind reads. Kinds without a case
            // of their own get an empty text, so their key exists.
            switch (k.kind) {
            case option_kind::boolean: settings_store->write_bool(k.section, k.key, false); break;
            case option_kind::integer: settings_store->write_integer(k.section, k.key, 0); break;
            case option_kind::real: settings_store->write_float(k.section, k.key, 0); break;
            case option_kind::line_type:
                // A line type's colour may be a name, looked up in the colour name table.
                settings_store->write_string("TABLES", "COLOR_NAME_TABLE", "");
                settings_store->write_string(k.section, k.key, "SOLID/1/0");
                break;
            default: settings_store->write_string(k.section, k.key, ""); break;
            }
        }
    }
}

// ROSE_MAP's routine doing `body`, with no error.
template <class F>
auto rose_map_doing(F body)
{
    // The lambda has the signature ROSE_MAP's routine is registered with. It keeps its own copy of
    // the body, since it is called long after this function has returned.
    return [body](const fracture_rose_options&, run_context&) -> io_error {
        body();
        return {};
    };
}

// The ground each dispatcher test stands on: the program's routines freshly registered, an empty
// store, and a status line and recorder that can be read back. The test suites below are aliases
// of it and differ in name alone.
struct dispatcher_fixture : ::testing::Test {
    void SetUp() override
    {
        // Clearing comes first, so that fakes of the previous test are gone before the program's
        // own routines are registered. A test may then replace one simply by registering its id
        // again.
        clear_registered_routines();
        register_program_commands();
        test_env::fresh_user_folder();
        open_execution_log();
        // The previous store is kept and comes back in TearDown, so the values written by a test
        // stay its own.
        saved_store_ = std::move(settings_store);
        settings_store = std::make_unique<ini_store>();
        // ROSE_MAP, the frame's plain command, reads its options first,
        // the project's diagram size (GENERAL) among them.
        write_declared_keys({"rose diagrams", "borehole database"});
        monitor.SetPanel(&panel);
        current_status_monitor = &monitor;
        batch_mode = false;
        // Entries made while the fixture was set up are dropped, because some tests compare the
        // whole journal.
        journal.clear();
    }
    void TearDown() override
    {
        // The monitor is a member of the fixture, so the global pointer to it is cleared before
        // the fixture goes.
        current_status_monitor = nullptr;
        test_env::reset_services();
        // Fakes may refer to locals of the finished test and must not be called again.
        clear_registered_routines();
        settings_store = std::move(saved_store_);
    }
    void set(const std::string& section, const std::string& key, const std::string& value)
    {
        settings_store->write_string(section, key, value);
    }
    // Installs a project with these dimensions. The hook gives a pointer to the fixture's copy, so
    // a later call changes what the guard sees without another hook.
    void set_extents(const project_dimension_values& extents)
    {
        dimensions = extents;
        core_hooks().project_dimensions.current = [this] { return &dimensions; };
    }
    // Journal entries written by the routines, not the frame.
    void note(const std::string& entry) { journal.push_back(entry); }
    bool journal_has(const std::string& entry) const
    {
        return std::find(journal.begin(), journal.end(), entry) != journal.end();
    }
    // Reads the log from disk at each call, so a test that wants to compare before and after has
    // to keep the text.
    std::string log() const { return test_env::read_file(execution_log_path()); }
    // The datasheet the utilities frame would hold.
    void install_datasheet()
    {
        // Grid and column kinds are given by reference, so a test can check by address that a
        // routine got this very datasheet and not a copy.
        register_routine(R::TQU::Grid, [this]() -> datasheet_grid& { return grid; });
        register_routine(R::TQU::column_kinds, [this]() -> datasheet_column_kinds& { return kinds; });
        register_routine(R::TQU::new_datasheet, [this](int flag) { note("new datasheet " + std::to_string(flag)); });
        register_routine(R::TQU::encode_column_types, [this] { note("encode column types"); });
        // The modified flag lands in the grid's Tag, where the tests read it.
        register_routine(R::TQU::set_modified_flag, [this](int flag) { grid.Tag = flag; });
        register_routine(R::TOV::switch_to_quenmark_utilities, [this] { note("utilities mode"); });
    }

    // Declared before the panel, which binds a reference to it: members are made in this order and
    // destroyed in the reverse one.
    std::vector<std::string> journal;
    journal_panel panel{journal};
    TStatusMonitor monitor;
    // Collects messages and questions for the whole test and gives the answer set in it. A
    // question is entered in both lists, which matters where messages are counted.
    message_scope recorder;
    datasheet_grid grid;
    datasheet_column_kinds kinds{};
    project_dimension_values dimensions;

private:
    std::unique_ptr<ini_store> saved_store_;
};

// An exchange data module that records what it is asked to do.
struct fake_exchange_module : exchange_data_module {
    std::vector<std::string>& journal;
    // Starts as open, so an import that does not close the connection before giving it a new
    // string shows in the journal.
    bool open = true;
    bool fail = false;
    explicit fake_exchange_module(std::vector<std::string>& j) : journal(j) {}
    // Records the moment of destruction, which proves that the module is released also when an
    // import throws.
    ~fake_exchange_module() override { journal.push_back("module freed"); }
    bool connection_open() const override { return open; }
    void close_connection() override
    {
        journal.push_back("close connection");
        open = false;
    }
    void set_connection_string(const std::string& text) override { journal.push_back("connect " + text); }
    io_error ImportBhFiles(const std::vector<std::string>& names, const bh_import_options&, run_context&) override
    {
        std::string all;
        for (const std::string& n : names) all += " " + n;
        // The entry is made before the failure, so a failed import still shows which files it was
        // handed.
        journal.push_back("import bh files" + all);
        if (fail) throw std::runtime_error("file locked");
        return {};
    }
    void ExportAscii(const std::string& file, bool one_file, int scope, bool xyz, int id, const exchange_export_options&,
                     run_context&) override
    {
        // Flags are written as 0 or 1, in the order file, one file, scope, coordinates, borehole
        // id. With one file, scope 0, coordinates and id 42 the entry ends in "1 0 1 42".
        journal.push_back("export ascii " + file + " " + std::to_string(one_file) + " " + std::to_string(scope) +
                          " " + std::to_string(xyz) + " " + std::to_string(id));
    }
    void ExportExcel(int, bool, int, const exchange_export_options&, run_context&) override {}
    void ExportBhFiles(const std::string&, run_context&) override {}
    io_error ImportGint(const exchange_import_options&, run_context&) override { return {}; }
    io_error ImportIhs(const ihs_options&, run_context&) override
    {
        journal.push_back("import ihs");
        return {};
    }
    io_error ImportExchange(int, const std::string&, const exchange_import_options&, run_context&) override
    {
        return {};
    }
};

} // namespace

// ---- The frame around every command ----

using DispatcherFrame = dispatcher_fixture;

// The plain case against which the later tests are read: edits posted, list disabled, status
// shown, routine run, list put back and enabled, status cleared.
TEST_F(DispatcherFrame, RunsTheStepsAroundACommandInOrder)
{
    fake_borehole_list list(journal);
    register_routine(R::run_rose_map, rose_map_doing([this] { note("rose map"); }));
    execute_subroutine("ROSE_MAP");
    // The list returns to row 12 while its controls are still disabled, and the status is cleared
    // after that. The comparison is exact, so an added step in the frame has to be entered here.
    const std::vector<std::string> expected = {
        "post edits", "disable", "status:Executing Subroutine: ROSE_MAP", "rose map", "go to 12", "enable", "status:",
    };
    EXPECT_EQ(journal, expected);
    EXPECT_EQ(list.disabled, 0);
    EXPECT_EQ(monitor.GetState(), TStatusState::done);
    EXPECT_NE(log().find("Executing Subroutine: ROSE_MAP"), std::string::npos);
    EXPECT_TRUE(recorder.messages.empty());
}

// A name is looked up as it stands: other case, a trailing blank or an empty text gives the
// message for an unknown command, and the frame still finishes.
TEST_F(DispatcherFrame, NamesMatchExactlyWithRegardToCase)
{
    struct {
        std::string name;
        std::string message;
    } cases[] = {
        {"lith_profile", "Unrecognized Primary Command: lith_profile"},
        {"Lith_Profile", "Unrecognized Primary Command: Lith_Profile"},
        {"LITH_PROFILE ", "Unrecognized Primary Command: LITH_PROFILE "},
        {"", "Unrecognized Primary Command: "},
        {"NO_SUCH_COMMAND", "Unrecognized Primary Command: NO_SUCH_COMMAND"},
        // Known names whose branch does nothing show nothing.
        {"LOG_PLAN", ""},
        {"LOGGER_IMPORT", ""},
        {"MULTILOG_PLAN", ""},
    };
    for (const auto& c : cases) {
        recorder.messages.clear();
        execute_subroutine(c.name);
        // The word after the name makes the end of the name visible, so the trailing blank and the
        // empty name can be told from their neighbours in the log.
        EXPECT_NE(log().find("Executing Subroutine: " + c.name + " MemLoad"), std::string::npos) << c.name;
        EXPECT_EQ(monitor.GetState(), TStatusState::done) << c.name;
        if (c.message.empty()) {
            EXPECT_TRUE(recorder.messages.empty()) << c.name;
        } else {
            // The next lines index the first message, so the count is asserted and not just
            // expected.
            ASSERT_EQ(recorder.messages.size(), 1u) << c.name;
            EXPECT_EQ(recorder.messages[0].first, dialog_kind::custom);
            EXPECT_EQ(recorder.messages[0].second, c.message);
        }
    }
}

TEST_F(DispatcherFrame, AnUnbuiltRoutineEndsItsCommandWithTheBuildMessage)
{
    // Every command is built now: PICK_STRAT's routine is taken away to
    // stand for one that is not.
    unregister_routine("e2_object.pick_strat");
    execute_subroutine("PICK_STRAT");
    ASSERT_EQ(recorder.messages.size(), 1u);
    EXPECT_EQ(recorder.messages[0].first, dialog_kind::information);
    // A command whose routine is gone ends with information and not with an error, and the same
    // sentence goes to the log.
    EXPECT_EQ(recorder.messages[0].second, "PICK_STRAT is not available in this build.");
    EXPECT_NE(log().find("PICK_STRAT is not available in this build."), std::string::npos);
    EXPECT_EQ(monitor.GetState(), TStatusState::done);

    // Unattended the message goes to the log once, and the run goes on.
    // STRAT_PLAN is built too: its routine is taken away likewise.
    unregister_routine("e1_object.strat_plan");
    batch_mode = true;
    execute_subroutine("STRAT_PLAN");
    // Cleared before the checks, so that an early end of the test could not leave the global flag
    // set.
    batch_mode = false;
    const std::string text = log();
    EXPECT_NE(text.find("INFORMATION: STRAT_PLAN is not available in this build."), std::string::npos);
    // The first and the last place where the text occurs are the same, so it was logged once.
    EXPECT_EQ(text.find("STRAT_PLAN is not available"), text.rfind("STRAT_PLAN is not available"));
}

TEST_F(DispatcherFrame, ClosingStepsRunAfterAnExceptionWhichIsReportedNotRaised)
{
    fake_borehole_list list(journal);
    register_routine(R::run_rose_map, rose_map_doing([&] {
        // Moves the list to id 13 before failing, so that the return to 12 is the frame's work and
        // not just an unmoved row.
        list.current = 2;
        throw std::runtime_error("disk full");
    }));
    // The exception ends inside the dispatcher. The caller sees a message with the command's name
    // in front of the exception's text.
    EXPECT_NO_THROW(execute_subroutine("ROSE_MAP"));
    EXPECT_EQ(list.current_id(), 12) << "back on the row that was current";
    EXPECT_EQ(list.disabled, 0);
    EXPECT_EQ(monitor.GetState(), TStatusState::done);
    ASSERT_EQ(recorder.messages.size(), 1u);
    EXPECT_EQ(recorder.messages[0].first, dialog_kind::error);
    EXPECT_EQ(recorder.messages[0].second, "ROSE_MAP: disk full");
    EXPECT_NE(log().find("ROSE_MAP: disk full"), std::string::npos);
    // The error is reported after the list was put back.
    const auto enabled = std::find(journal.begin(), journal.end(), "enable");
    const auto reported = std::find(journal.begin(), journal.end(), "status:ROSE_MAP: disk full");
    // Compares positions in the journal. Had "enable" not been recorded, its position would be the
    // end and the check would fail.
    EXPECT_LT(enabled - journal.begin(), reported - journal.begin());
}

// Every way a command can fail gives false, so that a command file counts
// its line as failed; each reports once why it failed, and the frame
// still closes. A routine that gives false has shown its own message.
TEST_F(DispatcherFrame, EveryKindOfFailureFailsTheCommandAndSuccessDoesNot)
{
    // Dimensions of their own: the guarded commands ask nothing first.
    project_dimension_values extents;
    // 200 instead of the default maximum of 100 counts as dimensions that were set. LITH_SECTION
    // is guarded and would otherwise ask, and its question would stand among the messages compared
    // below.
    extents.Xmax = 200;
    set_extents(extents);
    const std::string damage = "Line 15 of solid model file \"/p/lith.mod\" is not a number: \"1,5\".";
    struct {
        const char* kind;
        std::string command;
        // Prepares the failure or success just before the command runs, by writing settings and by
        // replacing or removing routines.
        std::function<void()> arrange;
        bool succeeds;
        // Empty means that no message at all is expected, be it that the command succeeded, showed
        // its own or ran unattended.
        std::string message;
    } cases[] = {
        {"a branch error", "ROSE_MAP",
         [] { register_routine(R::run_rose_map, rose_map_doing([] { throw std::runtime_error("disk full"); })); },
         false,
         "ROSE_MAP: disk full"},
        {"an unknown command", "NO_SUCH_COMMAND", [] {}, false, "Unrecognized Primary Command: NO_SUCH_COMMAND"},
        {"a command not built", "ROSE_MAP", [] { unregister_routine(R::run_rose_map.name); }, false,
         shown_command_name("ROSE_MAP") + " is not available in this build."},
        {"a routine that gives false", "FLOAT",
         [] { register_routine(R::e3_object::float_image, [] { return false; }); }, false, ""},
        {"a routine that gives an error", "LITH_SECTION",
         [&damage] {
             // LITH_SECTION reads its options before it calls the routine, so their keys have to
             // exist or reports of undefined settings would join the messages.
             write_declared_keys({"diagram frame", "section locator", "lith model source", "borehole database"});
             register_routine(R::e2_object::lith_section,
                              [&damage](lith_program_options&, const project_dimension_values&, run_context&) {
                                  // An error that is returned is shown like one that is thrown,
                                  // with the command's name in front.
                                  return io_error(io_error_code::bad_format, damage);
                              });
         },
         false, "LITH_SECTION: " + damage},
        {"a failed posting of the edits", "ROSE_MAP",
         [] { register_routine(R::Tdm::PostAllEdits, [] { throw std::runtime_error("record locked"); }); }, false,
         "ROSE_MAP: record locked"},
        // The command file runs unattended: the inner message goes to the
        // log alone.
        {"a command run inside it that failed", "KCL",
         [] {
             // The command file itself reports success, yet KCL fails because a command run inside
             // it failed.
             register_routine(R::run_kcl_command_file, [](const std::string&, bool) {
                 execute_subroutine("NO_SUCH_COMMAND");
                 return true;
             });
         },
         false, ""},
        {"a command file that stopped on a failed line", "KCL",
         [] { register_routine(R::run_kcl_command_file, [](const std::string&, bool) { return false; }); }, false,
         ""},
        {"a routine that gives nothing", "BH_SUMMARY", [] { register_routine(R::TBM::BhSummary_Execute, [] {}); },
         true, ""},
        {"a routine that gives true", "FLOAT",
         [] { register_routine(R::e3_object::float_image, [] { return true; }); }, true, ""},
        {"a routine that gives no error", "LITH_SECTION",
         [] {
             write_declared_keys({"diagram frame", "section locator", "lith model source", "borehole database"});
             register_routine(R::e2_object::lith_section,
                              [](lith_program_options&, const project_dimension_values&, run_context&) {
                                  return io_error{};
                              });
         },
         true, ""},
        {"a command file whose lines all ran", "KCL",
         [] {
             // LOG_PLAN is known and does nothing, which counts as success, so its result can
             // stand for a file whose lines ran.
             register_routine(R::run_kcl_command_file, [](const std::string&, bool) {
                 return execute_subroutine("LOG_PLAN");
             });
         },
         true, ""},
    };
    for (const auto& c : cases) {
        // Made before the case is arranged, because one case replaces the list's posting of edits
        // with a failing one. The list of the next turn registers the working one again, so that
        // failure does not spread.
        fake_borehole_list list(journal);
        recorder.messages.clear();
        // What a case registers or removes stays for the cases after it. ROSE_MAP's routine is
        // still gone when the failed posting is tried, which does no harm since the command stops
        // before it would need the routine.
        c.arrange();
        EXPECT_EQ(execute_subroutine(c.command), c.succeeds) << c.kind;
        // Compares the whole list of texts, so a failure reported twice is noticed as well as one
        // reported not at all.
        EXPECT_EQ(recorder.texts(), c.message.empty() ? std::vector<std::string>{}
                                                       : std::vector<std::string>{c.message})
            << c.kind;
        // Whatever the outcome, the list's controls are enabled again and the status is back to
        // done.
        EXPECT_EQ(list.disabled, 0) << c.kind;
        EXPECT_EQ(monitor.GetState(), TStatusState::done) << c.kind;
    }
}

TEST_F(DispatcherFrame, TheListLandsOnItsFirstRowWhenTheSavedOneIsGone)
{
    fake_borehole_list list(journal);
    // Removes id 12 while the command runs. Of 11, 12 and 13 the rows 11 and 13 remain, the saved
    // bookmark finds nothing and the list goes to its first row, 11.
    register_routine(R::run_rose_map, rose_map_doing([&] { list.rows.erase(list.rows.begin() + 1); }));
    execute_subroutine("ROSE_MAP");
    EXPECT_EQ(list.current_id(), 11);
    EXPECT_TRUE(recorder.messages.empty()) << "the failed move is no error";
}

// A routine may leave the list closed. The frame then refreshes the database, and moves to the
// saved row after that, as a closed list has no rows to move in.
TEST_F(DispatcherFrame, AClosedListIsReopenedBeforeItIsPutBack)
{
    fake_borehole_list list(journal);
    // Closes the list from inside the command, as a routine working on the database might.
    register_routine(R::run_rose_map, rose_map_doing([&] { list.active = false; }));
    execute_subroutine("ROSE_MAP");
    EXPECT_TRUE(list.active);
    const auto refresh = std::find(journal.begin(), journal.end(), "refresh");
    const auto go_to = std::find(journal.begin(), journal.end(), "go to 12");
    ASSERT_NE(refresh, journal.end());
    EXPECT_LT(refresh, go_to);
}

TEST_F(DispatcherFrame, AFailedPostingRunsNothing)
{
    fake_borehole_list list(journal);
    // Registered after the list was made, so it takes the place of the list's own posting.
    register_routine(R::Tdm::PostAllEdits, [] { throw std::runtime_error("record locked"); });
    bool ran = false;
    register_routine(R::run_rose_map, rose_map_doing([&] { ran = true; }));
    execute_subroutine("ROSE_MAP");
    EXPECT_FALSE(ran);
    // The edits are posted before the list is disabled and before the start is logged, so a
    // failure there leaves no trace of a started command.
    EXPECT_FALSE(journal_has("disable"));
    EXPECT_EQ(log().find("Executing Subroutine: ROSE_MAP"), std::string::npos);
    ASSERT_EQ(recorder.messages.size(), 1u);
    EXPECT_EQ(recorder.messages[0].second, "ROSE_MAP: record locked");
}

// ---- The command table ----

using DispatcherTable = dispatcher_fixture;

// Checks the table in both directions: no row is listed twice or has no routine, and the names
// equal the list above. Adding or removing a command means changing that list and the count.
TEST_F(DispatcherTable, KnowsEveryCommandOnceAndNoOther)
{
    std::set<std::string> expected(std::begin(all_command_names), std::end(all_command_names));
    // A name entered twice in the list would shrink the set, so this number guards the test's own
    // data.
    ASSERT_EQ(expected.size(), 329u);
    std::set<std::string> known;
    for (const command_entry& entry : command_table()) {
        // insert gives false when the name is already there, which is how a repeated row shows.
        EXPECT_TRUE(known.insert(std::string(entry.name)).second) << "listed twice: " << entry.name;
        EXPECT_NE(find_command_routine(entry.routine), nullptr) << entry.name;
    }
    EXPECT_EQ(known, expected);
    for (const std::string& name : expected) {
        const command_entry* entry = find_command(name);
        ASSERT_NE(entry, nullptr) << name;
        EXPECT_EQ(entry->name, name);
        std::string lower = name;
        std::transform(lower.begin(), lower.end(), lower.begin(), ::tolower);
        // A name without capitals would be its own lower-case form and would rightly be found, so
        // such a name is not looked up again.
        if (lower != name) {
            EXPECT_EQ(find_command(lower), nullptr) << lower;
        }
    }
}

// Each flag is compared with membership in its set, so a row that carries a flag it should not
// have fails just as one that lacks it.
TEST_F(DispatcherTable, ChecksAfterTheImportAreTheListedOnes)
{
    for (const command_entry& entry : command_table()) {
        const std::string name(entry.name);
        EXPECT_EQ((entry.checks & check_offer_after) != 0, offering_commands.count(name) == 1) << name;
        EXPECT_EQ((entry.checks & check_ask_after) != 0, asking_after_commands.count(name) == 1) << name;
    }
}

// ---- The project dimensions ----

using DispatcherDimensions = dispatcher_fixture;

// The question is asked while all the extents are at their defaults or undefined; Cancel then
// gives false, No and Yes give true, and Yes opens the form as well. Batch mode asks nothing and
// goes on.
TEST_F(DispatcherDimensions, TheGuardAsksOnlyWhileTheDimensionsAreTheDefaults)
{
    const double undefined = -1.7e308;
    // Builds a set of extents from its six limits. The defaults are 0 to 100 on each axis, so a
    // case can change a single limit.
    auto box = [](double x_min, double x_max, double y_min, double y_max, double z_min, double z_max) {
        project_dimension_values d;
        d.Xmin = x_min;
        d.Xmax = x_max;
        d.Ymin = y_min;
        d.Ymax = y_max;
        d.Zmin = z_min;
        d.Zmax = z_max;
        return d;
    };
    struct {
        const char* what;
        project_dimension_values extents;
        bool batch;
        dialog_result answer;
        // What is expected: whether the question comes, what the guard returns, and whether the
        // dimensions form opens.
        bool asks, result, shows_form;
    } cases[] = {
        {"defaults, Cancel", {}, false, dialog_result::cancel, true, false, false},
        {"defaults, No", {}, false, dialog_result::no, true, true, false},
        {"defaults, Yes", {}, false, dialog_result::yes, true, true, true},
        {"X maximum off by 1e-6", box(0, 100.000001, 0, 100, 0, 100), false, dialog_result::cancel, false, true, false},
        {"X maximum off by 1e-8", box(0, 100.00000001, 0, 100, 0, 100), false, dialog_result::cancel, true, false,
         false},
        {"Y minimum set", box(0, 100, -1, 100, 0, 100), false, dialog_result::cancel, false, true, false},
        {"Z maximum set", box(0, 100, 0, 100, 0, 250), false, dialog_result::cancel, false, true, false},
        {"still undefined", box(undefined, undefined, undefined, undefined, undefined, undefined), false,
         dialog_result::cancel, true, false, false},
        {"batch mode", {}, true, dialog_result::cancel, false, true, false},
    };
    int shown = 0;
    register_routine(R::show_project_dimensions, [&] { ++shown; });
    for (const auto& c : cases) {
        set_extents(c.extents);
        // The recorder gathers over the whole test, so it is emptied to let each case count its
        // own questions.
        recorder.questions.clear();
        recorder.answer = c.answer;
        shown = 0;
        batch_mode = c.batch;
        EXPECT_EQ(confirm_project_dimensions(), c.result) << c.what;
        // Put back before the assertion below, which may end the test.
        batch_mode = false;
        ASSERT_EQ(recorder.questions.size(), c.asks ? 1u : 0u) << c.what;
        if (c.asks) {
            EXPECT_EQ(recorder.questions[0].text, dimensions_question);
            // Three buttons are needed here, as Cancel stops the command while No goes on without
            // dimensions.
            EXPECT_EQ(recorder.questions[0].buttons, dialog_button::yes | dialog_button::no | dialog_button::cancel);
        }
        EXPECT_EQ(shown, c.shows_form ? 1 : 0) << c.what;
    }
}

// The offer after an import has two buttons: the import is already done, so there is nothing left
// to cancel.
TEST_F(DispatcherDimensions, TheOfferOpensTheFormOnYesAndIsSilentInBatchMode)
{
    int shown = 0;
    register_routine(R::show_project_dimensions, [&] { ++shown; });
    recorder.answer = dialog_result::yes;
    offer_dimensions_update();
    ASSERT_EQ(recorder.questions.size(), 1u);
    EXPECT_EQ(recorder.questions[0].text, update_offer);
    EXPECT_EQ(recorder.questions[0].buttons, dialog_button::yes | dialog_button::no);
    EXPECT_EQ(shown, 1);
    batch_mode = true;
    offer_dimensions_update();
    // Both counts stay at 1, so in batch mode neither the question nor the form appeared a second
    // time.
    EXPECT_EQ(recorder.questions.size(), 1u);
    EXPECT_EQ(shown, 1);
}

// Runs the whole command list with the built routines taken away, so that what a command asks
// before its work can be seen without the work being done.
TEST_F(DispatcherDimensions, GuardedCommandsAskFirstAndCancelRunsNothing)
{
    const std::set<std::string> guarded(std::begin(guarded_commands), std::end(guarded_commands));
    // FRAC_MODEL and LITH_PLAN are not among the 97. They ask under a setting alone, and the two
    // settings written next keep them silent here.
    ASSERT_EQ(guarded.size(), 97u);
    set("FRAC_SOLID", "NEW_MODEL", "0");
    set("LITHOMOD", "CREATE_NEW_MODEL", "0");
    // The guard is what is checked here: routines that are built stand
    // aside, so that every guarded command ends as an unbuilt one does.
    unregister_routine("run_grid_map");
    // The imports into the project database: there is no data module
    // here, so they would run on an empty connection.
    unregister_routine("TdmLoad");
    // Routines are removed by their registered names, which are plain text. A newly built routine
    // of a guarded command has to be added here, or the command would run instead of ending with
    // the build message.
    unregister_routine("e1_object.cage");
    unregister_routine("lith_to_text");
    unregister_routine("strat_to_text");
    unregister_routine("extract_idata_object.run");
    unregister_routine("extract_solid_slice_to_grid");
    unregister_routine("run_anomaly_map");
    unregister_routine("ez_volume");
    unregister_routine("run_borehole_map");
    unregister_routine("run_lineation_map");
    unregister_routine("run_lineation_grid");
    unregister_routine("planes_from_polylines");
    unregister_routine("run_ternary");
    unregister_routine("run_sphere_2d");
    unregister_routine("run_sphere_3d");
    unregister_routine("run_downhill_map");
    unregister_routine("run_drainage_grid");
    unregister_routine("run_flow_diagram");
    unregister_routine("run_flow_map");
    unregister_routine("run_uphill_map");
    unregister_routine("disc_model");
    unregister_routine("run_drawdown_grid");
    unregister_routine("run_drawdown_kt3d");
    unregister_routine("run_section_map");
    unregister_routine("run_lease_map");
    unregister_routine("time_merge_positions");
    unregister_routine("run_survey_to_xyz");
    unregister_routine("run_seismic_map");
    unregister_routine("solid_morph");
    unregister_routine("e4_object.morph_solids");
    unregister_routine("report_strat_volumes");
    unregister_routine("report_lith_volumes");
    unregister_routine("run_extract_solid");
    unregister_routine("run_reserves_2d");
    unregister_routine("run_idata_volume");
    for (const char* routine_name : {"e3_object.arrow_map", "e3_object.bar_map", "e3_object.burst_map",
                                     "e3_object.pie_map", "e3_object.spider_map", "e3_object.strike_dip_map"})
        unregister_routine(routine_name);
    // The utility runners: scenes, grids and models written from the
    // settings and the datasheet.
    for (const char* routine_name :
         {"e3_object.disc_plot", "e3_object.drape", "e3_object.ez_map", "e3_object.float_image",
          "e3_object.flowlines", "e3_object.h_panels", "e3_object.v_panels", "e3_object.h_tanks",
          "e3_object.v_tanks", "e3_object.perimeter_3d", "e3_object.picture_cube", "e3_object.pointers",
          "e3_object.spheres", "e3_object.triangles_3d", "e3_object.tubes", "e3_object.solid_ore_to_grid",
          "e3_object.solid_polygon_filter"})
        unregister_routine(routine_name);
    // These write into the shared utilities datasheet, which the commands
    // after them read.
    for (const char* routine_name : {"normalize_columns", "standardize_columns", "random_column", "random_n_column",
                                     "run_line_statistics", "univariate_statistics", "locate_point", "run_histogram",
                                     "run_multi_histogram", "run_datasheet_conversion", "import_neic", "import_segp1",
                                     "run_dnest_import", "run_xls_to_datasheet", "run_trend_report",
                                     "trend_residuals"})
        unregister_routine(routine_name);
    // The datasheet imports and transfers, which offer the dimension update
    // after them.
    for (const char* routine_name : {"import_ascii_to_datasheet", "e1_object.delorme_import", "import_em38_lines",
                                     "e1_object.garmin_text_import", "import_gsm19", "import_laser_survey",
                                     "import_modpath", "import_scintrex", "e1_object.sheet_to_boreholes",
                                     "e1_object.sheet_to_locations"})
        unregister_routine(routine_name);
    // These write report files in the current folder.
    for (const char* routine_name : {"cluster_analysis", "expenses_report", "idata_histogram", "idata_statistics",
                                     "pdata_histogram", "pdata_statistics", "run_datasheet_to_xls"})
        unregister_routine(routine_name);
    // The borehole diagram programs, which write plots and scenes from the
    // settings and the project.
    for (const char* routine_name :
        {"e1_object.aquifer_export", "e1_object.aquifer_plan", "e1_object.contacts_3d", "e1_object.grids_to_fence",
         "e1_object.grids_to_logs", "e1_object.grids_to_stack", "e1_object.grids_to_strat_model",
         "e1_object.idata_plan", "e1_object.isopach", "e1_object.isopach_3d", "e1_object.lith_plan",
         "e1_object.lith_surface", "e1_object.pdata_plan", "e1_object.strat_plan", "e1_object.strat_surface",
         "e1_object.structure_map", "e2_object.aquifer_fence", "e2_object.aquifer_model",
         "e2_object.aquifer_profile", "e2_object.aquifer_section", "e2_object.fracture_fence",
         "e2_object.fracture_model", "e2_object.fracture_plan", "e2_object.fracture_profile",
         "e2_object.fracture_section", "e2_object.fracture_surface", "e2_object.fractures_to_sheet",
         "e2_object.fractures_to_text", "e2_object.grid_fence", "e2_object.grid_profile", "e2_object.idata_fence",
         "e2_object.idata_model", "e2_object.idata_profile", "e2_object.idata_section", "e2_object.idata_surface",
         "e2_object.lith_fence", "e2_object.lith_model", "e2_object.lith_profile", "e2_object.lith_section",
         "e2_object.log_fence", "e2_object.log_profile", "e2_object.log_section", "e2_object.pdata_fence",
         "e2_object.pdata_model", "e2_object.pdata_profile", "e2_object.pdata_section", "e2_object.pdata_surface",
         "e2_object.pick_strat", "e2_object.solid_fence", "e2_object.solid_model", "e2_object.solid_profile",
         "e2_object.solid_section", "e2_object.strat_efence", "e2_object.strat_exfence", "e2_object.strat_fence",
         "e2_object.strat_model", "e2_object.strat_profile", "e2_object.strat_section", "e2_object.strat_xfence",
         "e2_object.strat_xsect", "e2_object.striplog_2d", "e2_object.striplog_3d"})
        unregister_routine(routine_name);
    // Each command starts with empty lists and the answer Cancel. A guarded one is run a second
    // time with No.
    for (const char* name : all_command_names) {
        const std::string command = name;
        // These two run the settings export and import of the real store.
        if (command == "MENU_IMPORT" || command == "MENU_EXPORT") continue;
        recorder.messages.clear();
        recorder.questions.clear();
        recorder.answer = dialog_result::cancel;
        execute_subroutine(command);
        if (guarded.count(command)) {
            // The one message is the question itself, as the recorder enters questions among the
            // messages. Nothing follows it, so the command did not reach its routine.
            ASSERT_EQ(recorder.messages.size(), 1u) << command << ": Cancel ends the command at once";
            EXPECT_EQ(recorder.messages[0].second, dimensions_question) << command;
            recorder.messages.clear();
            recorder.answer = dialog_result::no;
            execute_subroutine(command);
            // With No the command goes past the guard: the question comes first and the build
            // message second.
            ASSERT_EQ(recorder.messages.size(), 2u) << command;
            EXPECT_EQ(recorder.messages[1].second, shown_command_name(command) + " is not available in this build.");
        } else {
            // The commands that offer or ask after an import are silent too, since a command that
            // is not available ends before those steps. The streamed question is read on failure
            // alone, when the list is not empty.
            EXPECT_TRUE(recorder.questions.empty()) << command << " asks " << recorder.questions[0].text;
        }
    }
}

// For these two the guard depends on whether a new model is to be made: with the setting at 0 no
// question comes, with 1 it does.
TEST_F(DispatcherDimensions, TwoCommandsAreGuardedOnlyUnderTheirSetting)
{
    struct {
        const char* command;
        const char* section;
        const char* key;
    } cases[] = {{"FRAC_MODEL", "FRAC_SOLID", "NEW_MODEL"}, {"LITH_PLAN", "LITHOMOD", "CREATE_NEW_MODEL"}};
    recorder.answer = dialog_result::cancel;
    for (const auto& c : cases) {
        for (const char* flag : {"0", "1"}) {
            set(c.section, c.key, flag);
            recorder.questions.clear();
            execute_subroutine(c.command);
            // The first character of the flag gives the expected number of questions, one for "1"
            // and none for "0".
            EXPECT_EQ(recorder.questions.size(), flag[0] == '1' ? 1u : 0u) << c.command << " " << flag;
        }
    }
}

// ---- Branches of several steps ----

using DispatcherBranch = dispatcher_fixture;

// On the location page the table command hands over to the location command, so both must leave
// the same steps. On another page it needs the current page's sheet.
TEST_F(DispatcherBranch, TableToSheetOnTheLocationPageIsTheLocationCommand)
{
    fake_borehole_list list(journal);
    install_datasheet();
    // Captured by reference, so the test can change the page between two runs without registering
    // anew.
    bool location_page = true;
    register_routine(R::TBM::location_page_is_current, [&] { return location_page; });
    register_routine(R::TfrmEditGrid::load_locations, [this](datasheet_grid& g, datasheet_column_kinds& k, int n) {
        // Compares addresses, so the entry says whether the routine was given the fixture's grid
        // and kinds.
        note(std::string("load locations ") + (&g == &grid && &k == &kinds ? "into the datasheet " : "elsewhere ") +
             std::to_string(n));
        return io_error{};
    });
    const std::vector<std::string> location_steps = {"utilities mode", "new datasheet 0",
                                                     "load locations into the datasheet 250", "encode column types"};
    // Runs a command and gives what its branch did. Entries of the frame and the status line are
    // filtered out and the rest keep their order.
    auto steps_of = [this](const std::string& command) {
        journal.clear();
        execute_subroutine(command);
        std::vector<std::string> steps;
        for (const std::string& e : journal)
            if (e.rfind("status:", 0) != 0 && e != "post edits" && e != "disable" && e != "enable" &&
                e.rfind("go to", 0) != 0)
                steps.push_back(e);
        return steps;
    };
    EXPECT_EQ(steps_of("BM_LOC_2_GU"), location_steps);
    EXPECT_EQ(steps_of("BM_TAB_2_GU"), location_steps);
    // The nested command has its own frame inside the outer one.
    EXPECT_EQ(std::count(journal.begin(), journal.end(), "disable"), 2);
    EXPECT_EQ(std::count(journal.begin(), journal.end(), "enable"), 2);
    EXPECT_TRUE(journal_has("status:Executing Subroutine: BM_LOC_2_GU"));

    // On another page the current page's sheet is copied.
    location_page = false;
    EXPECT_EQ(steps_of("BM_TAB_2_GU").size(), 0u) << "no Borehole Manager gives its sheet here";
    EXPECT_EQ(recorder.messages.back().second, "BM_TAB_2_GU is not available in this build.");
}

TEST_F(DispatcherBranch, BoreholeFileImportHandsTheFolderFilesToAFreshModule)
{
    const std::string folder = test_env::make_folder("bh");
    // Files that end in ".bh" are taken whatever their case, the hidden one included. "notes.txt"
    // and "c.bhx" have other endings.
    for (const char* f : {"b.bh", "A.BH", ".hidden.bh", "notes.txt", "c.bhx"}) test_env::write_file(folder + f, "x");
    // A folder with a matching name, which must not be handed over as a file.
    std::filesystem::create_directory(folder + "sub.bh");
    set("BM_EXCHANGE", "BH_IMPORT_FOLDER", folder);
    // The other keys the import's options are read from.
    settings_store->write_bool("BM_EXCHANGE", "BH_IMPORT_DIMENSIONS", true);
    settings_store->write_integer("GENERAL", "NEGATIVE_BEHAVIOR", 0);
    settings_store->write_float("GENERAL", "NEGATIVE_REPLACEMENT", 0);
    register_routine(R::Tdm::ConnectionString, [] { return std::string("project.sqlite"); });
    bool fail = false;
    // Called at the start of each import, so a command gets a module of its own. The failure flag
    // is read at that moment, so changing it affects the next run.
    register_routine(R::TdmLoad, [&]() -> std::unique_ptr<exchange_data_module> {
        journal.push_back("module made");
        auto m = std::make_unique<fake_exchange_module>(journal);
        m->fail = fail;
        return m;
    });
    // The offer is to be counted and not followed, so the form does not come into it.
    recorder.answer = dialog_result::no;
    execute_subroutine("BH_2_BM");
    // The module's connection is closed before it is pointed at the project, and the module is
    // gone when the import ends. The files come sorted, "." before "A" before "b". No borehole
    // list is registered in this test, so its steps do not appear.
    const std::vector<std::string> expected = {
        "module made", "close connection", "connect project.sqlite", "import bh files .hidden.bh A.BH b.bh",
        "module freed",
    };
    std::vector<std::string> steps;
    for (const std::string& e : journal)
        if (e.rfind("status:", 0) != 0) steps.push_back(e);
    EXPECT_EQ(steps, expected);
    ASSERT_EQ(recorder.questions.size(), 1u);
    EXPECT_EQ(recorder.questions[0].text, update_offer);

    // A failing import frees the module too, and makes no offer.
    journal.clear();
    recorder.questions.clear();
    recorder.messages.clear();
    fail = true;
    execute_subroutine("BH_2_BM");
    EXPECT_TRUE(journal_has("module freed"));
    // The offer belongs to new data, and an import that threw is treated as having brought none.
    EXPECT_TRUE(recorder.questions.empty());
    ASSERT_EQ(recorder.messages.size(), 1u);
    EXPECT_EQ(recorder.messages[0].second, "BH_2_BM: file locked");

    // Unattended the offer is left out.
    journal.clear();
    fail = false;
    batch_mode = true;
    execute_subroutine("BH_2_BM");
    // The import itself runs as before, so batch mode takes away the question and not the work.
    EXPECT_TRUE(journal_has("import bh files .hidden.bh A.BH b.bh"));
    EXPECT_TRUE(recorder.questions.empty());
}

// The export choice decides which boreholes go out and the one-file switch decides the name. The
// fake module writes its arguments into one line, so a case is checked by a single text.
TEST_F(DispatcherBranch, AsciiExportScopeFollowsTheChoice)
{
    register_routine(R::Tdm::ConnectionString, [] { return std::string("p.sqlite"); });
    register_routine(R::TdmLoad, [&]() -> std::unique_ptr<exchange_data_module> {
        return std::make_unique<fake_exchange_module>(journal);
    });
    // The id shows up in the export line for the choice of the current borehole and is 0 for the
    // others.
    register_routine(R::TBM::current_borehole_id, [] { return 42; });
    set("BM_EXCHANGE", "ASCII_FILE_NAME", "/data/all.txt");
    set("BM_EXCHANGE", "DATA_FOLDER", "/data");
    set("BM_EXCHANGE", "ROOT_NAME", "hole");
    set("BM_EXCHANGE", "INCLUDE_XYZ", "1");
    // The export's own options, as the menus leave them.
    set("BM_EXCHANGE", "INCLUDE_COLUMN_TITLES", "1");
    set("BM_EXCHANGE", "EDIT_FILE", "0");
    // Writes a switch for each data block from the export's own list, so a block added there needs
    // no change here.
    for (const exchange_block_switch& s : exchange_block_switches) set("BM_EXCHANGE", s.key, "1");
    struct {
        const char* choice;
        const char* one_file;
        // Choice 1 exports with scope 0 and the current id, choice 2 with scope 0 and no id,
        // choice 3 with scope 1. With one file the name is ASCII_FILE_NAME; otherwise it is
        // DATA_FOLDER and ROOT_NAME joined, "/data/hole". Empty means no export.
        std::string exported;
    } cases[] = {
        {"1", "1", "export ascii /data/all.txt 1 0 1 42"},
        {"2", "0", "export ascii /data/hole 0 0 1 0"},
        {"3", "1", "export ascii /data/all.txt 1 1 1 0"},
        {"0", "1", ""},
        {"4", "1", ""},
    };
    for (const auto& c : cases) {
        set("BM_EXCHANGE", "EXPORT_ALL_LOGS", c.choice);
        set("BM_EXCHANGE", "EXPORT_TO_ONE_FILE", c.one_file);
        journal.clear();
        recorder.messages.clear();
        execute_subroutine("BM_2_TEXT");
        std::vector<std::string> exports;
        for (const std::string& e : journal)
            if (e.rfind("export", 0) == 0) exports.push_back(e);
        if (c.exported.empty()) {
            EXPECT_TRUE(exports.empty()) << c.choice;
            // The module would record its own destruction, so the absence of that entry shows that
            // a choice outside 1 to 3 ends before one is made.
            EXPECT_FALSE(journal_has("module freed")) << "no module is made for nothing";
        } else {
            EXPECT_EQ(exports, std::vector<std::string>{c.exported}) << c.choice;
        }
        // An unknown choice is passed over in silence and is not reported as an error.
        EXPECT_TRUE(recorder.messages.empty()) << c.choice;
    }
}

// The same refused layout stops the NEIC import and is passed over by the SEGP1 import. Giving
// both one common layout step would change one of them.
TEST_F(DispatcherBranch, TheLayoutStepEndsOneImportButNotTheOther)
{
    install_datasheet();
    register_routine(R::setup_datasheet_layout, [this](datasheet_grid&, const std::string& layout, run_context&) {
        note("layout " + layout);
        // The layout is refused for both commands.
        return false;
    });
    register_routine(R::import_neic, [this](const neic_options&, datasheet_grid&, run_context&) {
        note("import neic");
        return io_error();
    });
    register_routine(R::import_segp1, [this](const segp1_options&, datasheet_grid&, run_context&) {
        note("import segp1");
        return io_error();
    });
    recorder.answer = dialog_result::no;

    execute_subroutine("NEIC_IMPORT");
    EXPECT_TRUE(journal_has("layout NEIC"));
    EXPECT_FALSE(journal_has("import neic"));
    // The switch to the utilities comes after the layout, so a refused layout leaves the user
    // where he was.
    EXPECT_FALSE(journal_has("utilities mode"));
    EXPECT_TRUE(recorder.questions.empty()) << "no offer after a refused layout";

    execute_subroutine("SEGP1_IMP");
    EXPECT_TRUE(journal_has("layout SEG1"));
    EXPECT_TRUE(journal_has("import segp1"));
    // The questions were not cleared in between, so the single one comes from the second import.
    ASSERT_EQ(recorder.questions.size(), 1u);
    EXPECT_EQ(recorder.questions[0].text, update_offer);
}

// Both commands write a plot and then open it. The window must not open on a file whose writing
// failed.
TEST_F(DispatcherBranch, PlotWindowOpensOnlyAfterASuccessfulTransformation)
{
    for (const char* key : {"X_ORIGIN", "X_SCALER", "Y_ORIGIN", "Y_SCALER"}) set("RESCALE_2D", key, "1");
    for (const char* key : {"X_MIN", "Y_MIN", "X_MAX", "Y_MAX"}) set("RECTANGLE_DIMENSIONS", key, "2");
    set("RESCALE_2D", "INPUT_FILE", "in.vs6");
    set("RESCALE_2D", "OUTPUT_FILE", "out.vs6");
    set("RESCALE_2D", "SCALE_BASED", "1");
    set("UPDATE_VS2D", "INPUT_FILE", "old.vs6");
    set("UPDATE_VS2D", "OUTPUT_FILE", "new.vs6");
    // Flag and error are captured by reference: changing them between runs turns the same fakes
    // from failing to succeeding.
    bool transformed = false;
    register_routine(R::transform_plot_file, [&](const std::string& in, const std::string& out, bool scale_based,
                                                 double, double, double, double, double, double, double, double) {
        note("transform " + in + " " + out + (scale_based ? " scaled" : ""));
        return transformed;
    });
    io_error update_failure;
    register_routine(R::update_plot_file, [&](const plot_update_options& o, run_context&) {
        note("update " + o.input_file + " " + o.output_file);
        return update_failure;
    });
    register_routine(R::show_plot_window, [this](const std::string& file, double w, double h, double scale) {
        // The numbers are compared here and turned into a fixed text, so the entry does not depend
        // on how a floating-point value is printed.
        note("show " + file + (w == 0.9 && h == 0.9 && scale == 1.0 ? " at 0.9 0.9 1" : " elsewhere"));
    });
    execute_subroutine("RESCALE_2D");
    EXPECT_TRUE(journal_has("transform in.vs6 out.vs6 scaled"));
    // A transformation that gives false leaves out the window without ending the test in an error.
    EXPECT_FALSE(journal_has("show out.vs6 at 0.9 0.9 1"));
    transformed = true;
    execute_subroutine("RESCALE_2D");
    EXPECT_TRUE(journal_has("show out.vs6 at 0.9 0.9 1"));
    update_failure = {io_error_code::bad_format, "old.vs6 is no older plot."};
    execute_subroutine("UPDATE_VS2D");
    EXPECT_TRUE(journal_has("update old.vs6 new.vs6"));
    EXPECT_FALSE(journal_has("show new.vs6 at 0.9 0.9 1"));
    ASSERT_EQ(recorder.messages.size(), 1u);
    // The routine's text is shown as it stands, without the command's name in front, unlike the
    // error of LITH_SECTION above.
    EXPECT_EQ(recorder.messages[0].second, "old.vs6 is no older plot.");
    recorder.messages.clear();
    update_failure = {};
    execute_subroutine("UPDATE_VS2D");
    EXPECT_TRUE(journal_has("show new.vs6 at 0.9 0.9 1"));
    EXPECT_TRUE(recorder.messages.empty());
}

// A command file sets batch mode for its duration. The mode and the borehole list have to come
// back even when the file ends in an exception and a command ran inside it.
TEST_F(DispatcherBranch, CommandFileRunsUnattendedAndItsCommandsNest)
{
    fake_borehole_list list(journal);
    set("KCL", "FILE_NAME", "/jobs/run.kcl");
    set("KCL", "IGNORE_PROMPTS", "1");
    // The return type is written out because the body ends in a throw and has no return to deduce
    // it from. The note records the batch flag as seen from inside.
    register_routine(R::run_kcl_command_file, [this](const std::string& file, bool ignore_prompts) -> bool {
        note("kcl " + file + (ignore_prompts ? " ignoring prompts" : "") + (batch_mode ? " unattended" : ""));
        execute_subroutine("LOG_PLAN");
        throw std::runtime_error("HALT");
    });
    execute_subroutine("KCL");
    EXPECT_FALSE(batch_mode) << "cleared again, also after an error";
    EXPECT_TRUE(journal_has("kcl /jobs/run.kcl ignoring prompts unattended"));
    EXPECT_TRUE(journal_has("status:Executing Subroutine: LOG_PLAN"));
    // The nested command and the failed one have each closed their frame, so the count is back at
    // 0 and the list is on its starting row.
    EXPECT_EQ(list.disabled, 0);
    EXPECT_EQ(list.current_id(), 12);
}

// The frame normally puts the list back on the row it came from. This command's purpose is to move
// it, so its new row has to survive the closing steps.
TEST_F(DispatcherBranch, LocatingABoreholeLeavesTheListOnIt)
{
    fake_borehole_list list(journal);
    set("LOCATE_BOREHOLE", "EASTING", "1500");
    set("LOCATE_BOREHOLE", "NORTHING", "2500");
    // The id the search gives; 0 means that no borehole was found.
    int nearest = 13;
    register_routine(R::Tdm::FindNearestBorehole,
                     [&](bool enabled_only, std::string&, double easting, double northing) {
                         // The coordinates are cut to whole numbers, as to_string would add six
                         // decimals to a double.
                         note("nearest " + std::to_string(enabled_only) + " " + std::to_string(int(easting)) + " " +
                              std::to_string(int(northing)));
                         return nearest;
                     });
    execute_subroutine("LOCATE_HOLE");
    EXPECT_TRUE(journal_has("nearest 1 1500 2500"));
    EXPECT_EQ(list.current_id(), 13);
    nearest = 0;
    // The first run left the list on 13, so it is set back to id 12 to show that a search without
    // a result does not move it.
    list.current = 1;
    execute_subroutine("LOCATE_HOLE");
    EXPECT_EQ(list.current_id(), 12) << "no borehole found: nothing changes";
}

// The import is followed by two questions: whether to edit the order of the stratigraphy types,
// and then the one about the project dimensions.
TEST_F(DispatcherBranch, StratigraphyImportOffersToEditTheTypeOrder)
{
    register_routine(R::Tdm::ConnectionString, [] { return std::string("p.sqlite"); });
    register_routine(R::TdmLoad, [&]() -> std::unique_ptr<exchange_data_module> {
        return std::make_unique<fake_exchange_module>(journal);
    });
    register_routine(R::edit_reference_table,
                     [this](const std::string& key, int flag) { note("edit " + key + " " + std::to_string(flag)); });
    // One answer serves both questions, and Yes to the first opens the type table.
    recorder.answer = dialog_result::yes;
    execute_subroutine("IHS_2_BM");
    EXPECT_TRUE(journal_has("import ihs"));
    EXPECT_TRUE(journal_has("edit STRATIGRAPHY_TYPE_TABLE 1"));
    ASSERT_EQ(recorder.questions.size(), 2u);
    EXPECT_EQ(recorder.questions[0].text,
              "Stratigraphy appears in the Borehole Manager sorted \r\nby the Order field in the Stratigraphy Type "
              "Table. \r\nWe recommend that you edit the Stratigraphy order.  \r\nDo you wish to do that now?");
    EXPECT_EQ(recorder.questions[1].text, dimensions_question) << "the dimension question after the import";
}

// These commands share one routine and differ in the code they pass, so a wrong code would run
// another conversion without an error.
TEST_F(DispatcherBranch, ConversionsPassTheirCodeAndTheDatasheet)
{
    install_datasheet();
    const std::pair<const char*, int> cases[] = {
        {"AZIMUTH_TO_QUADRANT", 2}, {"BETA_INTERSECTIONS", 3}, {"BETA_PAIRS", 4}, {"DECIMAL_TO_DMS", 6},
        {"DMS_TO_DECIMAL", 7}, {"DXF_2_XYZB", 8}, {"DXF_2_XYZA", 9}, {"LON_LAT_TO_UTM", 10},
        {"LON_LAT_OFFSET_TO_UTM", 11}, {"POLAR_TO_XY", 12}, {"QUADRANT_TO_AZIMUTH", 13}, {"RESCALE_XY", 14},
        {"ROTATE_PLANES", 15}, {"ROTATE_XY", 16}, {"STARDATE", 17}, {"STRIKE_TO_DIP_DIRECTION", 18},
        {"UTM_TO_LON_LAT", 19}, {"XY_TO_POLAR", 21}, {"XYZ_TO_POLAR", 22}, {"SHIFT_XY", 23},
    };
    write_declared_keys({"datasheet conversions"});
    int code = 0;
    const datasheet_grid* passed = nullptr;
    register_routine(R::run_datasheet_conversion,
                     [&](int c, const conversion_options&, datasheet_grid& g, run_context&) -> io_error {
                         code = c;
                         passed = &g;
                         return {};
                     });
    // DXF_2_XYZA and DXF_2_XYZB offer the dimension update afterwards, and No lets the loop go on.
    recorder.answer = dialog_result::no;
    for (const auto& [command, expected] : cases) {
        // Code and address are reset, so a command that does not reach the routine cannot pass on
        // what the one before it left.
        code = 0;
        passed = nullptr;
        execute_subroutine(command);
        EXPECT_EQ(code, expected) << command;
        EXPECT_EQ(passed, &grid) << command;
    }
    // Every option of a conversion is read as its command starts.
    for (const auto& m : recorder.messages) EXPECT_EQ(m.second.find("undefined"), std::string::npos) << m.second;
}

// The shell is asked to open the output file when the outcome has no error and says that the file
// was written. The two other cases open nothing.
TEST_F(DispatcherBranch, ClusterShowsTheFileItWroteAndNoneAfterAFailure)
{
    install_datasheet();
    write_declared_keys({"cluster analysis"});
    // Written after the plain values of the table, which would otherwise replace the name with an
    // empty text.
    settings_store->write_string("CLUSTER", "OUTPUT_FILE", "cluster.txt");
    std::vector<std::string> opened;
    register_routine(R::open_with_shell, [&](const std::string& f) { opened.push_back(f); });
    // An outcome holds an error and whether the file was written, with the files expected to be
    // opened beside it.
    const std::pair<cluster_outcome, std::vector<std::string>> cases[] = {
        {{{}, true}, {"cluster.txt"}},
        // Declined before writing: nothing to show.
        {{{}, false}, {}},
        {{told_failure(), false}, {}},
    };
    for (const auto& [outcome, shown] : cases) {
        opened.clear();
        // Registered anew in each turn, since the lambda refers to that turn's outcome.
        register_routine(R::cluster_analysis,
                         [&](const cluster_options& o, datasheet_grid&, run_context&) -> cluster_outcome {
                             EXPECT_EQ(o.output_file, "cluster.txt");
                             return outcome;
                         });
        execute_subroutine("CLUSTER");
        EXPECT_EQ(opened, shown);
    }
}

TEST_F(DispatcherBranch, UnivariateShowsTheReportItWroteAndNoneAfterAFailure)
{
    install_datasheet();
    write_declared_keys({"column statistics"});
    std::vector<std::string> opened;
    register_routine(R::open_with_shell, [&](const std::string& f) { opened.push_back(f); });
    // Here the routine itself names the report it wrote, so the name comes from the outcome and
    // not from a setting. A failure brings no name.
    const std::pair<univariate_outcome, std::vector<std::string>> cases[] = {
        {{{}, "Untitled.txt"}, {"Untitled.txt"}},
        {{told_failure(), {}}, {}},
    };
    for (const auto& [outcome, shown] : cases) {
        opened.clear();
        register_routine(R::univariate_statistics,
                         [&](const univariate_options&, datasheet_grid& g, run_context&) -> univariate_outcome {
                             // The statistics have to run on the datasheet itself, which is
                             // checked by address.
                             EXPECT_EQ(&g, &grid);
                             return outcome;
                         });
        execute_subroutine("UNIVARIATE");
        EXPECT_EQ(opened, shown);
    }
}

TEST_F(DispatcherBranch, LocatePointSwitchesToTheUtilitiesAndSaysItSearches)
{
    install_datasheet();
    write_declared_keys({"column statistics"});
    // The coordinates go in after the plain values of the table, so that a zero does not replace
    // them.
    settings_store->write_float("LOCATE_POINT", "EASTING", 101);
    settings_store->write_float("LOCATE_POINT", "NORTHING", 999);
    double easting = 0, northing = 0;
    register_routine(R::locate_point, [&](datasheet_grid& g, int, int, double e, double n) {
        EXPECT_EQ(&g, &grid);
        // Checked inside the routine because the order matters: the switch and the status text
        // must already be there when the search starts.
        EXPECT_TRUE(journal_has("utilities mode"));
        EXPECT_TRUE(journal_has("status:Searching ..."));
        easting = e;
        northing = n;
    });
    execute_subroutine("LOCATE_POINT");
    // Both start at 0, so these checks also fail if the routine was not called.
    EXPECT_EQ(easting, 101);
    EXPECT_EQ(northing, 999);
}

TEST_F(DispatcherBranch, FieldImportsMarkTheDatasheetModified)
{
    install_datasheet();
    recorder.answer = dialog_result::no;
    // Also a failed import marks it, which may have filled part of it.
    const std::pair<const char*, routine_id<bool(datasheet_grid&)>> outcome_cases[] = {
        {"DELORME", R::e1_object::delorme_import}, {"GARMIN_TXT", R::e1_object::garmin_text_import},
        {"GEONICS_EM38", R::e1_object::em38_import}, {"GSM19_IMP", R::import_gsm19},
        {"LASER_IMP", R::import_laser_survey}, {"MODPATH_IMP", R::import_modpath}};
    for (const auto& [command, id] : outcome_cases)
        for (const bool done : {true, false}) {
            // -1 is a value the flag does not take here, so it shows a routine that was not
            // called.
            int tag_during_import = -1;
            register_routine(id, [&tag_during_import, done](datasheet_grid& g) {
                tag_during_import = g.Tag;
                return done;
            });
            grid.Tag = 0;
            execute_subroutine(command);
            // The flag is still 0 while the import runs and 1 afterwards, so the mark is made by
            // the command and not by the routine.
            EXPECT_EQ(tag_during_import, 0) << command << done;
            // Expected for both results of the import, the failed one included.
            EXPECT_EQ(grid.Tag, 1) << command << done;
        }
    // A plain datasheet routine leaves the flag to the routine itself.
    register_routine(R::run_rose_diagram,
                     [](const rose_command_options&, datasheet_grid&, run_context&) { return io_error(); });
    grid.Tag = 0;
    execute_subroutine("ROSE");
    // The fake does not touch the flag, so 0 shows that the frame does not set it for this
    // command.
    EXPECT_EQ(grid.Tag, 0);
}

// ---- Command routines registered by their subsystems ----

using DispatcherRoutines = dispatcher_fixture;

// A command routine registered from here takes the place of the one its
// row names: the frame and the row's checks run around it, its settings
// come from the command's section, and false leaves out the steps after
// it. Without a routine the command is not available.
TEST_F(DispatcherRoutines, ARowRunsTheCommandRoutineRegisteredUnderItsId)
{
    fake_borehole_list list(journal);
    set("ASCII2ATD", "INPUT_FILE", "wells.txt");
    recorder.answer = dialog_result::no;
    // Captured by reference: the same routine finishes in the first run and ends early in the
    // second.
    bool finish = true;
    register_command_routine("ASCII2ATD", [&](const command_call& c) {
        // The key is given without a section, and "wells.txt" in the entry shows that it was
        // looked up under the command's name.
        note("branch " + c.name() + " " + c.s("INPUT_FILE"));
        return finish;
    });
    execute_subroutine("ASCII2ATD");
    const std::vector<std::string> expected = {
        "post edits", "disable", "status:Executing Subroutine: ASCII2ATD", "branch ASCII2ATD wells.txt",
        "go to 12", "enable", "status:",
    };
    // The steps are those of a built-in command, with the registered routine in the middle.
    EXPECT_EQ(journal, expected);
    ASSERT_EQ(recorder.questions.size(), 1u);
    EXPECT_EQ(recorder.questions[0].text, update_offer);

    finish = false;
    execute_subroutine("ASCII2ATD");
    EXPECT_EQ(recorder.questions.size(), 1u) << "no offer after a branch that ended early";

    // A null routine takes the entry away, and the lookup then gives null instead of an empty
    // function.
    register_command_routine("ASCII2ATD", nullptr);
    EXPECT_EQ(find_command_routine("ASCII2ATD"), nullptr);
    // The caption comes from the installed menus (the fixture's program
    // state goes back at its end).
    program_folder = test_env::source_root();
    // The journal still holds the entries of the two runs above, which would hide whether the
    // branch ran again.
    journal.clear();
    recorder.messages.clear();
    recorder.questions.clear();
    execute_subroutine("ASCII2ATD");
    EXPECT_FALSE(journal_has("branch ASCII2ATD wells.txt"));
    EXPECT_TRUE(recorder.questions.empty());
    ASSERT_EQ(recorder.messages.size(), 1u);
    // The message names the command by its dialog's caption.
    EXPECT_EQ(recorder.messages[0].second, "Import Delimited Text into the Datasheet is not available in this build.");
    // Puts the program's own routine back under the name that was emptied above.
    register_program_commands();
}

// Two names of one branch run the same program routine.
TEST_F(DispatcherRoutines, NamesSharingABranchRunTheSameRoutine)
{
    int statistics = 0, strat_texts = 0;
    register_routine(R::run_solid_statistics, [&](const solid_statistics_options&, run_context&) {
        ++statistics;
        return io_error{};
    });
    register_routine(R::strat_to_text, [&](const strat_export_options&, run_context&) {
        ++strat_texts;
        return io_error{};
    });
    // Both routines get options read from the store, so their keys are written to keep reports of
    // undefined settings out of the last check.
    write_declared_keys({"point exports", "solid statistics"});
    for (const char* name : {"MODSTATS", "SOLID_STATS"}) execute_subroutine(name);
    for (const char* name : {"STRAT2ASCII", "STRAT_2_TEXT"}) execute_subroutine(name);
    // Two names each ran the one registered routine, so each counter stands at 2; a name with a
    // branch of its own would leave it at 1.
    EXPECT_EQ(statistics, 2);
    EXPECT_EQ(strat_texts, 2);
    EXPECT_TRUE(recorder.messages.empty());
}
