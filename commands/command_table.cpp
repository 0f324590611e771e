/*
 * Maps command names to their checks and to the routines that carry them out, and turns a
 * routine's result into the command's success or failure. The fixed table gives each name a
 * routine id; subsystems register functions under those ids at run time, so a name can be known
 * while its routine is absent. A lookup therefore takes two steps, find_command for the entry and
 * find_command_routine for the function its id names. The take functions and
 * report_command_not_available mark the running command as failed where needed. The command_call
 * methods at the top give routines their settings by section and key.
 */
#include "commands/command_table.h"

#include <map>
#include <unordered_map>

#include "commands/dispatcher.h"
#include "commands/menu_definition.h"
#include "core/run_context.h"
#include "core/settings_store.h"

namespace R = routine;

// These readers go to the settings store on every call and keep no copy, so a routine sees a
// setting changed during its run.
bool command_call::b(const std::string& section, const std::string& key) { return read_setting_boolean(section, key); }
int command_call::i(const std::string& section, const std::string& key) { return read_setting_integer(section, key); }
double command_call::r(const std::string& section, const std::string& key) { return read_setting_real(section, key); }
std::string command_call::s(const std::string& section, const std::string& key)
{
    return read_setting_string(section, key);
}
TLineTypeRec command_call::t(const std::string& section, const std::string& key)
{
    // The reader fills the record through a reference. Starting from a value-initialised record
    // means that fields it leaves alone are zero rather than indeterminate.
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
    // The location query is reached through the routine table, so this code needs no direct link
    // to the database. If no bookmark routine is registered, bookmark_ keeps its earlier value.
    if (const auto* get = find_routine(R::qLocation::GetBookmark)) bookmark_ = (*get)();
}

namespace {

// ---- Rows ----

// A row whose command routine has the command's name, or the one named.
constexpr command_entry row(std::string_view name, uint8_t checks, std::string_view routine = {})
{
    // The two empty fields are the section and key that only guard_if_row fills. row("CLIP",
    // check_none) gets the routine id CLIP, while row("MODSTATS", check_none, "SOLID_STATS") gets
    // SOLID_STATS. The names are kept as views, so the arguments must outlive the table; string
    // literals do.
    return {name, checks, {}, {}, routine.empty() ? name : routine};
}

// The guard only when a boolean setting is true.
constexpr command_entry guard_if_row(std::string_view name, std::string_view section, std::string_view key)
{
    // The checks field stays check_none because the guard hangs on the setting. FRAC_MODEL, for
    // example, carries section FRAC_SOLID and key NEW_MODEL, and is guarded only when that setting
    // is true. The routine id is the command's own name.
    return {name, check_none, section, key, name};
}

// The rows in the dispatcher's order. The command routines they name are
// registered by the subsystems whose routines they run.
std::vector<command_entry> make_command_table()
{
    // Check flags are combined with the bitwise or, and check_none stands alone. Several names may
    // share a routine while keeping their own checks: STRAT_2_TEXT and STRAT2ASCII both run
    // STRAT_2_TEXT, and LOG_PLAN, LOGGER_IMPORT and MULTILOG_PLAN all run FRAME_ONLY. A new
    // command needs a row here and a routine registered under the row's routine id; with the row
    // alone, the name is found but its routine lookup returns null. Lookup by name does not depend
    // on the order of the rows.
    return {
    row("2D_STRUCTURE", check_guard),
    row("3POINT", check_none),
    row("3POINT_CONTOUR", check_none),
    row("3D_CONTACTS", check_guard),
    row("3D_STRUCTURE", check_guard),
    row("AGL2VSK", check_none),
    row("ANOMALY_MAP", check_guard),
    row("APPEND_2D", check_none),
    row("APPEND_3D", check_none),
    row("APPEND_RASTER", check_none),
    row("AQ_EXPORT", check_guard),
    row("AQ_FENCE", check_guard),
    row("AQ_MODEL", check_guard),
    row("AQ_PLAN", check_guard),
    row("AQ_PROFILE", check_guard),
    row("AQ_SECTION", check_guard),
    row("ARROW_MAP", check_guard),
    row("ASCII2ATD", check_offer_after),
    row("AZIMUTH_TO_QUADRANT", check_none),
    row("BARMAP", check_guard),
    row("BETA_INTERSECTIONS", check_none),
    row("BETA_PAIRS", check_none),
    row("BH_2_BM", check_offer_after | check_not_in_batch),
    row("BH_SUMMARY", check_none),
    row("BITMAP_2_VSK", check_none),
    row("BM_2_GU", check_none),
    row("BM_2_SX", check_none),
    row("BM_2_TEXT", check_none),
    row("BM_2_XLS", check_none),
    row("BM_2_BH", check_none),
    row("BM_LOC_2_GU", check_none),
    row("BM_TAB_2_GU", check_none),
    row("BOGUS_SAND_GRAVEL", check_none),
    row("BOREHOLE_MAP", check_guard),
    row("BOREHOLE_SURVEY", check_none),
    row("BURSTMAP", check_guard),
    row("CAGE", check_guard),
    row("CLIP", check_none),
    row("CLUSTER", check_none),
    row("DBF_2_GU", check_none),
    row("DECIMAL_TO_DMS", check_none),
    row("DELORME", check_offer_after),
    row("DIG_BITMAP", check_none),
    row("DISC_PLOT", check_guard),
    row("DEPIT", check_none),
    row("DISCMOD", check_guard),
    row("DMS_TO_DECIMAL", check_none),
    row("DOWNHILL_MAP", check_guard),
    row("DRAINAGE_GRID", check_guard),
    row("DRAPE", check_guard),
    row("DRAWDOWN_CALC", check_none),
    row("DRAWDOWN_GRID", check_guard),
    row("DRAWDOWN_KT3D", check_guard),
    row("DXF_2_XYZA", check_offer_after),
    row("DXF_2_XYZB", check_offer_after),
    row("DXFIMPORT", check_none),
    row("EDIT_SOLID", check_none),
    row("EM38", check_offer_after),
    row("EXPENSES", check_none),
    row("EXTRACT_IDATA", check_none),
    row("EXTRACT_SOLID", check_none),
    row("EXTRACT_GRID", check_none),
    row("EZ_VOLUME", check_guard),
    row("EZMAP", check_guard),
    row("FABRIC_ANALYSIS", check_none),
    row("FLOAT", check_none),
    row("FLOW_DIAGRAM", check_guard),
    row("FLOW_MAP", check_guard),
    row("FLOWLINES", check_guard),
    row("FRAC_FENCE", check_guard),
    guard_if_row("FRAC_MODEL", "FRAC_SOLID", "NEW_MODEL"),
    row("FRAC_PLAN", check_guard),
    row("FRAC_PROFILE", check_guard),
    row("FRAC_SECTION", check_guard),
    row("FRAC_SURFACE", check_guard),
    row("FRAC2TXT", check_none),
    row("FRAC2GU", check_none),
    row("FUGRO2LITH", check_none),
    row("FUGRO2PDATA", check_none),
    row("GARMIN_TXT", check_offer_after),
    row("GEONICS_EM38", check_none),
    row("GINT_2_BM", check_ask_after | check_not_in_batch),
    row("GEOSTAT", check_none),
    row("GRID_ABSOLUTE", check_none),
    row("GRID_BOOL", check_none),
    row("GRID_CMATH", check_none),
    row("GRID_FENCE", check_none),
    row("GRID_DENSITY", check_none),
    row("GRID_EDIT", check_none),
    row("GRID_EXPORT", check_none),
    row("GRID_GMATH", check_none),
    row("GRID_HIST", check_none),
    row("GRID_IMPORT", check_none),
    row("GRID_INIT", check_none),
    row("GRID_KGRAM", check_none),
    row("GRID_LIMIT", check_none),
    row("GRID_MIN_AREA", check_none),
    row("GRID_MORPH", check_none),
    row("GRID_NORM", check_none),
    row("GRID_POLYFILT", check_none),
    row("GRID_PROFILE", check_none),
    row("GRID_RESAMPLE", check_none),
    row("GRID_RESID", check_none),
    row("GRID_RNGFILT", check_none),
    row("GRID_ROUND", check_none),
    row("GRID_SLOPE", check_none),
    row("GRID_SMOOTH", check_none),
    row("GRID_STAN", check_none),
    row("GRID_STATS", check_none),
    row("GRIDMAP", check_guard),
    row("GRIDS_2_FENCE", check_guard),
    row("GRIDS_2_LOGS", check_guard),
    row("GRIDS_2_STACK", check_guard),
    row("GRIDS_2_STRAT", check_guard),
    row("GSM19_IMP", check_offer_after),
    row("GU_2_BM", check_offer_after),
    row("GU_2_DBF", check_none),
    row("GU_2_XLS", check_none),
    row("GU_LOC_2_BM", check_offer_after),
    row("H_PANELS", check_none),
    row("H_TANKS", check_none),
    row("HISTOGRAM", check_none),
    row("HISTORY", check_none),
    row("HYDROGRAPH", check_none),
    row("HYPACK", check_none),
    row("IDATA_EXPORT", check_none),
    row("IDATA_FENCE", check_guard),
    row("IDATA_HISTGRM", check_none),
    row("IDATA_MODEL", check_guard),
    row("IDATA_PLAN", check_guard),
    row("IDATA_PROFILE", check_guard),
    row("IDATA_SECTION", check_guard),
    row("IDATA_STATS", check_none),
    row("IDATA_SURFACE", check_guard),
    row("IDATA_VOLUME", check_guard),
    row("IHS_2_BM", check_ask_after | check_not_in_batch),
    row("IMPORT_DXFLIN", check_none),
    row("INFOBASE", check_none),
    row("INSERT_GRID", check_none),
    row("IONBAL", check_none),
    row("ISOPACH", check_guard),
    row("ISOPACH_3D", check_guard),
    row("LAS_BULK_IMP", check_offer_after | check_not_in_batch),
    row("LASER_IMP", check_offer_after),
    row("LEASE_MAP", check_guard),
    row("LINESTAT", check_none),
    row("LINGRID", check_guard),
    row("LINMAP", check_guard),
    row("LITH_2_IDATA", check_none),
    row("LITH_2_TEXT", check_none),
    row("LITH_FENCE", check_guard),
    row("LOGS2ROSE", check_none),
    row("LON_LAT_TO_UTM", check_none),
    row("LITH_MODEL", check_guard),
    guard_if_row("LITH_PLAN", "LITHOMOD", "CREATE_NEW_MODEL"),
    row("LITH_PROFILE", check_guard),
    row("LITH_SECTION", check_guard),
    row("LITH_SURFACE", check_guard),
    row("LITH_VOLUME", check_guard),
    row("LOCATE_HOLE", check_none),
    row("LOCATE_POINT", check_none),
    row("LOG_FENCE", check_guard),
    // Known names whose branch does nothing: only the frame runs.
    row("LOG_PLAN", check_none, "FRAME_ONLY"),
    row("LOG_PROFILE", check_guard),
    row("LOG_SECTION", check_guard),
    row("LOGGER_IMPORT", check_none, "FRAME_ONLY"),
    row("LON_LAT_OFFSET_TO_UTM", check_none),
    row("LON_LAT_TO_UTM_BOREHOLES", check_none),
    row("MENU_EXPORT", check_none),
    row("MENU_IMPORT", check_none),
    row("MODSTATS", check_none, "SOLID_STATS"),
    row("MODPATH_IMP", check_offer_after),
    row("MONTAGE", check_none),
    row("MONTAGE_3D", check_none),
    row("MORPH_SOLIDS", check_none),
    row("MOVEMENT_ANALYSIS", check_none),
    row("MULTIHIST", check_none),
    row("MULTILOG_PLAN", check_none, "FRAME_ONLY"),
    row("NEIC_IMPORT", check_offer_after),
    row("NORMALIZE", check_none),
    row("PDATA_COLOG", check_none),
    row("PDATA_EXPORT", check_none),
    row("PDATA_HISTGRM", check_none),
    row("PDATA_MODEL", check_guard),
    row("PDATA_FENCE", check_guard),
    row("PDATA_PLAN", check_guard),
    row("PDATA_PROFILE", check_guard),
    row("PDATA_SECTION", check_guard),
    row("PDATA_STATS", check_none),
    row("PDATA_SURFACE", check_guard),
    row("PEN_IMPORT", check_offer_after | check_not_in_batch),
    row("PERIMETER_3D", check_guard),
    row("PIC_CUBE", check_guard),
    row("PICK_STRAT", check_none),
    row("PICSHOW", check_none),
    row("PIEMAP", check_guard),
    row("PIPER", check_none),
    row("POINT_DISTANCE_STATS", check_none),
    row("POINTERS", check_guard),
    row("POLAR_TO_XY", check_none),
    row("POLYPRO", check_none),
    row("PRISMGRAM", check_none),
    row("QUADRANT_TO_AZIMUTH", check_none),
    row("RANDOM_COL", check_none),
    row("RANDOM_N_COL", check_none),
    row("KCL", check_none),
    row("RESCALE_2D", check_none),
    row("RESCALE_XY", check_none),
    row("RESERVES_2D", check_guard),
    row("VSK2BMP", check_none),
    row("VSK2DXF", check_none),
    row("VSK2JPG", check_none),
    row("VSK2PNG", check_none),
    row("VSK2TIFF", check_none),
    row("DNEST_IMP", check_offer_after),
    row("ROSE", check_none),
    row("ROSE_MAP", check_none),
    row("ROTATE_PLANES", check_none),
    row("ROTATE_XY", check_none),
    row("VS2D_EMF", check_none),
    row("VS2D_VS3D", check_none),
    row("VS2D_WMF", check_none),
    row("QU2TXT", check_none),
    row("STRIVEX_2_BM", check_offer_after | check_in_branch),
    row("OV99_2_BM", check_ask_after | check_in_branch),
    row("SCAN_ENABLED", check_none),
    row("SCAN_ALL", check_none),
    row("SCAN_DATA", check_none),
    row("SCATTERGRAM", check_none),
    row("SCINTREX", check_offer_after),
    row("SD_GRID_MAP", check_none),
    row("SD_MAP", check_guard),
    row("SECTION_MAP", check_guard),
    row("SEGP1_IMP", check_offer_after),
    row("SEISMAP", check_guard),
    row("SHAPE2VSK", check_none),
    row("SHIFT_XY", check_none),
    row("SHOTPOINTS", check_none),
    row("SOLID_BOOLFLT", check_none),
    row("SOLID_CMATH", check_none),
    row("SOLID_DENSITY", check_none),
    row("SOLID_DISTFLT", check_none),
    row("SOLID_EXPORT", check_none),
    row("SOLID_FENCE", check_none),
    row("SOLID_GFILT0", check_none),
    row("SOLID_GFILT1", check_none),
    row("SOLID_GFILT2", check_none),
    row("SOLID_HIST", check_none),
    row("SOLID_IMPORT", check_none),
    row("SOLID_INIT", check_none),
    row("SOLID_KGRAM", check_none),
    row("SOLID_MAXWSTE", check_none),
    row("SOLID_MINORE", check_none),
    row("SOLID_MINTORE", check_none),
    row("SOLID_MODEL", check_guard),
    row("SOLID_MORPH", check_none),
    row("SOLID_OREGRID", check_guard),
    row("SOLID_PLAN", check_guard),
    row("SOLID_POLYFLT", check_guard),
    row("SOLID_PROFILE", check_guard),
    row("SOLID_RESAMPLE", check_none),
    row("SOLID_RESID", check_none),
    row("SOLID_RNGFILT", check_none),
    row("SOLID_ROUND", check_none),
    row("SOLID_SECTION", check_guard),
    row("SOLID_SMATH", check_none),
    row("SOLID_SMOOTH", check_none),
    row("SOLID_STATS", check_none),
    row("SOLID_STRPRAT", check_none),
    row("SOLID_WSTGRID", check_none),
    row("SPHERE2D", check_none),
    row("SPHERE3D", check_none),
    row("SPHERES", check_guard),
    row("SPIDERMAP", check_guard),
    row("SPOT_LEASE", check_none),
    row("SPOT_POINTS", check_none),
    row("SPOT_WELLS", check_none),
    row("STANDARDIZE", check_none),
    row("STARDATE", check_none),
    row("STEREO", check_none),
    row("STIFF", check_none),
    row("STRAT_2_TEXT", check_none),
    row("STRAT_FILL", check_none),
    row("STRAT_FENCE", check_guard),
    row("STRAT_XFENCE", check_guard),
    row("STRAT_EFENCE", check_guard),
    row("STRAT_EXFENCE", check_guard),
    row("STRAT_MODEL", check_guard),
    row("STRAT_PLAN", check_guard),
    row("STRAT_PROFILE", check_guard),
    row("STRAT_SECTION", check_guard),
    row("STRAT_SURFACE", check_guard),
    row("STRAT_VOLUME", check_none),
    row("STRAT_XSECT", check_guard),
    row("STRAT2ASCII", check_none, "STRAT_2_TEXT"),
    row("STRIKE_TO_DIP_DIRECTION", check_none),
    row("STRIPLOG_2D", check_guard),
    row("STRIPLOG_3D", check_guard),
    row("SURFACEOBJ", check_none),
    row("SURVEY_2D", check_none),
    row("SURVEY_3D", check_none),
    row("SURVEY2XYZ", check_none),
    row("TDS", check_none),
    row("TERNARY", check_none),
    row("TEXT_2_BM", check_ask_after | check_not_in_batch),
    row("TIME_MERGE", check_offer_after),
    row("TOBIN2DB", check_offer_after),
    row("TOBIN2GU", check_offer_after),
    row("TREND_REPORT", check_none),
    row("TREND_RESID", check_none),
    row("TRIANGLES_3D", check_guard),
    row("TRISURV", check_none),
    row("TUBE_FILTER", check_none),
    row("TUBES", check_guard),
    row("UNIVARIATE", check_none),
    row("UPDATE_VS2D", check_none),
    row("UPHILL_MAP", check_guard),
    row("URCHINGRAM", check_none),
    row("UTM_TO_LON_LAT", check_none),
    row("V_PANELS", check_guard),
    row("V_TANKS", check_guard),
    row("XLS_2_BM", check_ask_after | check_not_in_batch),
    row("XLS_2_GU", check_offer_after),
    row("XLS2BMXYZ", check_offer_after),
    row("XY_SETUP", check_none),
    row("XY_TO_POLAR", check_none),
    row("XYZ_TO_POLAR", check_none),
    row("GEOSTAT_2D", check_none),
    row("GEOSTAT_3D", check_none),
    };
}

// The registry of routines by id. The transparent comparison std::less<> lets it be searched with
// a string_view without building a string.
std::map<std::string, command_routine, std::less<>>& command_routines()
{
    // Created on the first call, so a registration made while other static objects are still being
    // set up already finds a working map.
    static std::map<std::string, command_routine, std::less<>> routines;
    return routines;
}

} // namespace

const std::vector<command_entry>& command_table()
{
    // Built once and then constant, so references and pointers to its entries stay good for the
    // rest of the run. find_command relies on this.
    static const std::vector<command_entry> table = make_command_table();
    return table;
}

// Finds the entry by exact, case-sensitive name: "CLIP" is found, "clip" is not. The result is
// null for an unknown name, and otherwise points into the table, so the caller must not free it.
const command_entry* find_command(std::string_view name)
{
    // The index is made on the first lookup and reused, which spares later calls a walk through
    // several hundred rows.
    static const std::unordered_map<std::string_view, const command_entry*> by_name = [] {
        std::unordered_map<std::string_view, const command_entry*> index;
        // The loop variable must be a reference: the index stores the address of the entry, and a
        // copy would be gone after each pass. emplace keeps an existing key, so if a name stood in
        // the table twice the first row would win.
        for (const command_entry& entry : command_table()) index.emplace(entry.name, &entry);
        return index;
    }();
    const auto it = by_name.find(name);
    return it == by_name.end() ? nullptr : it->second;
}

// ---- The command routines ----

void register_command_routine(std::string_view id, command_routine routine)
{
    // Adds, replaces or removes, depending on what is passed. An empty routine removes the id, and
    // removing an id that is not there does nothing.
    auto& routines = command_routines();
    if (routine) {
        // A later registration replaces the earlier one. The map stores its own string for the id,
        // so the caller's text need not outlive the call.
        routines.insert_or_assign(std::string(id), std::move(routine));
        return;
    }
    // Found first and erased by iterator, because std::map takes a string_view as an erase key
    // only from C++23 on.
    const auto it = routines.find(id);
    if (it != routines.end()) routines.erase(it);
}

void register_command_routines(std::initializer_list<command_registration> routines)
{
    // Entries are taken in list order, so of two with the same id the later one stays, and one
    // with an empty routine removes its id. The elements of an initializer list are const, so each
    // routine is copied.
    for (const command_registration& r : routines) register_command_routine(r.id, r.routine);
}

// Takes the routine id of a table entry, which may differ from the command name: for STRAT2ASCII
// the id to ask for is STRAT_2_TEXT. Null means that nothing is registered under the id.
const command_routine* find_command_routine(std::string_view id)
{
    const auto& routines = command_routines();
    const auto it = routines.find(id);
    // Map nodes do not move when others are added or removed, so the pointer holds until this id
    // is removed. If the id is registered again, the same pointer leads to the new routine.
    return it == routines.end() ? nullptr : &it->second;
}

// For routines that answer only yes or no. A false marks the command as failed without giving a
// text, so the routine must have told the user the reason itself. The value is passed through, so
// a caller can return the call directly.
bool take_routine_outcome(bool done)
{
    if (!done) fail_command_reported();
    return done;
}

// For errors that the run context is to show. The text goes there, and the failure is then
// recorded through the bool overload, which adds no text; the io_error overload would hand the
// same reason over a second time.
bool take_shown_outcome(const io_error& failure)
{
    program_run_context().error(failure);
    return take_routine_outcome(!failure.failed());
}

// For errors nobody has shown yet: the text goes along with the failure as its reason. Success
// returns at once and leaves the command's state alone.
bool take_routine_outcome(const io_error& error)
{
    if (!error.failed()) return true;
    // An error without a text still fails the command, with a reason.
    fail_command(error.text.empty() ? std::string("the command failed.") : error.text);
    return false;
}

void report_command_not_available(std::string_view command)
{
    // The command made nothing: it failed, and says why here.
    fail_command_reported();
    // Starts as the command's name and is replaced only if a menu caption turns up, so the message
    // has something to show in every case.
    std::string shown(command);
    try {
        // The menu file is read anew on each call, which only happens when a command cannot be
        // run.
        const std::string caption =
            menu_block_caption(menu_definition_file::read(menu_definition_file_name()), shown);
        // An empty caption leaves the command name in place.
        if (!caption.empty()) shown = caption;
    } catch (const std::exception&) {
        // Without the menu file the command keeps its name.
    }
    // Outside the try block, so the message is given whether or not the menu file could be read.
    report_not_available(shown);
}
