/*
 * Imports boreholes from a datasheet of the older version, one well per grid row. run_ov99_import
 * picks and loads the sheet, loads the stratigraphy table and opens the dialog step; FormShow
 * supplies that dialog's lists and defaults, btnOKClick turns the choices into usage bits on the
 * columns, and ImportRows reads those bits to fill a TSaveWell for each row. The order matters:
 * the bits exist only after btnOKClick has accepted a selection, and ImportRows does nothing
 * without a name column. Database errors travel as exceptions up to run_ov99_import.
 */
#include "datasheet/ov99_import.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <stdexcept>
#include <memory>

#include "boreholedb/routine_ids.h"
#include "boreholemanager/routine_ids.h"
#include "commands/program_routines.h"
#include "core/general_routines.h"
#include "core/global_obj.h"
#include "core/message_box.h"
#include "core/run_context.h"
#include "core/settings_store.h"
#include "core/ini_store.h"
#include "datasheet/datasheet_file.h"
#include "core/utilities_datasheet.h"
#include "core/number_text.h"
#include "core/services.h"
#include "core/datasheet_grid.h"
#include "exchange/load_data_module.h"
#include "exchange/ov99_well_writer.h"

namespace {

std::string ov99_trimmed(const std::string& text)
{
    std::string t = text;
    trim_text(t);
    return t;
}

bool ov99_same(const std::string& a, const std::string& b) { return same_text_ci(a, b); }

// The first match wins, ignoring case; -1 means the title is not in the list.
int ov99_index_of(const std::vector<std::string>& list, const std::string& title)
{
    for (size_t i = 0; i < list.size(); ++i)
        if (ov99_same(list[i], title)) return static_cast<int>(i);
    return -1;
}

// Without an input_query hook this returns false, which the callers treat like a cancelled prompt,
// so their retry loops end.
bool ov99_input(const std::string& caption, const std::string& prompt, std::string& text)
{
    const auto& query = ov99_import_hooks().input_query;
    return query && query(caption, prompt, text);
}

std::vector<std::string> ov99_names_of(TdmLoad& module, const std::string& sql)
{
    std::vector<std::string> names;
    db_connection& db = module.connection();
    db_statement s = db.prepare(sql);
    // The exception is caught in run_ov99_import, which closes the connection and shows the text.
    if (!s.valid()) throw std::runtime_error(db.last_error());
    while (s.next_row()) names.push_back(s.is_null(0) ? std::string() : s.text(0));
    return names;
}

} // namespace

ov99_import_services& ov99_import_hooks() { return layer_services<ov99_import_services>(); }

std::vector<std::string> ov99_strat_type_names(TdmLoad& module)
{
    // The order is significant: FormShow takes the first name as the default elevation column and
    // the last as the default total depth column.
    return ov99_names_of(module, "Select Name from StratType order by [G-Value], StratTypeId");
}

std::vector<std::string> ov99_borehole_names(TdmLoad& module)
{
    return ov99_names_of(module, "Select Name from Location");
}

ov99_import_state::ov99_import_state(const datasheet_grid& grid, const std::string& folder)
    : grid_(grid), folder_(folder)
{
    // The slash lets data_file join by plain concatenation. An empty folder stays empty, so that
    // names remain relative instead of starting at the root.
    if (!folder_.empty() && folder_.back() != '/') folder_ += '/';
}

ov99_lists ov99_import_state::FormShow(const std::vector<std::string>& strat_type_names)
{
    ov99_lists lists;
    // Each is overwritten as the columns go by, so the rightmost column of a letter becomes the
    // default for its file type.
    std::string last_r, last_i, last_u, last_z;
    for (int c = 1; c <= ov99_columns; ++c) {
        columns[c].title = grid_.Cell(c, 0);
        columns[c].usage = 0;
        const std::string& title = columns[c].title;
        // toupper needs a value in the unsigned char range; a negative char would be undefined
        // behaviour.
        const char letter = static_cast<char>(std::toupper(static_cast<unsigned char>(datasheet_column_letter(c))));
        if (title.empty()) continue;
        switch (letter) {
        case 'T': lists.text_columns.push_back(title); break;
        case 'S': lists.symbol_columns.push_back(title); break;
        case 'F': case 'I': case 'R': case 'U': case 'Z':
            lists.file_columns.push_back(title);
            if (letter == 'I') last_i = title;
            if (letter == 'R') last_r = title;
            if (letter == 'U') last_u = title;
            if (letter == 'Z') last_z = title;
            break;
        default: break;
        }
    }
    // The check marks are made before the "none" item is appended, so they match the real text
    // columns one to one and the list ends up one entry longer than strat_checked.
    for (const std::string& title : lists.text_columns)
        lists.strat_checked.push_back(ov99_index_of(strat_type_names, title) >= 0);
    lists.text_columns.push_back(ov99_none_item);
    lists.symbol_columns.push_back(ov99_none_item);
    lists.file_columns.push_back(ov99_none_item);

    // The count includes the "none" item. With the text columns Name, X and Y it is 4, and the
    // defaults are the items 0, 1 and 2.
    const int texts = static_cast<int>(lists.text_columns.size());
    lists.name = 0;
    lists.easting = texts < 2 ? 0 : 1;
    lists.northing = texts < 3 ? 0 : 2;
    // A unit name that is not among the text columns gives -1, which max turns into item 0.
    lists.elevation = strat_type_names.empty()
                          ? 0
                          : std::max(0, ov99_index_of(lists.text_columns, strat_type_names.front()));
    lists.total_depth = strat_type_names.empty()
                            ? 0
                            : std::max(0, ov99_index_of(lists.text_columns, strat_type_names.back()));
    lists.symbol = 0;
    // Here -1 is kept and means no selection, when no column carries the letter.
    const auto file_item = [&](const std::string& title) {
        return title.empty() ? -1 : ov99_index_of(lists.file_columns, title);
    };
    lists.lithology = file_item(last_r);
    lists.zone = file_item(last_z);
    lists.geochem = file_item(last_i);
    lists.geophys = file_item(last_u);
    return lists;
}

std::string ov99_import_state::btnOKClick(const ov99_selection& s)
{
    marks = 0;
    name_column = 0;
    // Sets the bit of one use on the first column with exactly this title; text that matches no
    // title is ignored. Bits are added with OR, so one column can serve several uses: marking it
    // for both name and strat sets two bits and raises marks by 2.
    const auto mark = [&](const std::string& text, int use) {
        if (text.empty()) return;
        for (int c = 1; c <= ov99_columns; ++c)
            if (columns[c].title == text) {
                columns[c].usage = static_cast<uint16_t>(columns[c].usage | (1u << use));
                if (use == ov99_use_name) name_column = c;
                ++marks;
                return;
            }
    };
    mark(s.name, ov99_use_name);
    mark(s.easting, ov99_use_easting);
    mark(s.northing, ov99_use_northing);
    mark(s.elevation, ov99_use_elevation);
    mark(s.total_depth, ov99_use_total_depth);
    mark(s.symbol, ov99_use_symbol);
    mark(s.lithology, ov99_use_lithology);
    mark(s.zone, ov99_use_zone);
    mark(s.geochem, ov99_use_geochem);
    mark(s.geophys, ov99_use_geophys);
    for (const std::string& unit : s.strat_units) mark(unit, ov99_use_strat);
    std::string warning;
    if (marks == 0) warning = "No columns have been selected for import.";
    else if (name_column == 0) warning = "A \"Borehole Name\" column must be selected to import.";
    // A refused selection is undone completely, so ImportRows finds no name column and no usage
    // bits left from it.
    if (!warning.empty()) {
        for (auto& c : columns) c.usage = 0;
        marks = 0;
        name_column = 0;
    }
    return warning;
}

std::string ov99_import_state::clean_name(const std::string& name, int row) const
{
    // "Well:1" becomes "Well1"; if that name is taken in any case, "Well1_a" is tried, then
    // "Well1_a_a". A name with nothing left on row 12 becomes "BH12". The comparison relies on
    // names_ holding lower-case text.
    std::string cleaned = name;
    remove_chars(cleaned, "\"*/:<>\\|");
    trim_text(cleaned);
    if (cleaned.empty()) cleaned = "BH" + std::to_string(row);
    while (names_.count(lower_case(cleaned))) cleaned += "_a";
    return cleaned;
}

bool ov99_import_state::row_name(int row, std::string& name, run_context& context)
{
    name = ov99_trimmed(grid_.Cell(name_column, row));
    if (!name.empty()) {
        name = clean_name(name, row);
        return true;
    }
    // A missing name matters only when the row holds other data; wholly blank rows are passed over
    // without a question.
    bool blank_row = true;
    for (int c = 1; c < grid_.ColCount() && blank_row; ++c)
        blank_row = ov99_trimmed(grid_.Cell(c, row)).empty();
    if (blank_row) return false;
    if (message_dialog(dialog_kind::warning,
                       "The Borehole ID on line " + std::to_string(row) + " is blank.\r\n\r\n"
                       "Enter OK to enter a name or Ignore to skip this data.",
                       dialog_button::ok | dialog_button::ignore, dialog_result::ignore) != dialog_result::ok)
        return false;
    std::string typed;
    // A typed name needs at least four characters after cleaning, otherwise the prompt returns
    // with "invalid" as its text. Names taken from the sheet do not go through this length test.
    // Cancelling skips the row.
    for (;;) {
        if (!ov99_input("Borehole Name", "Name", typed)) return false;
        const std::string cleaned = clean_name(typed, row);
        if (cleaned.size() > 3) {
            if (cleaned != typed)
                context.inform("The Borehole ID on row " + std::to_string(row) + ", \"" + typed +
                               "\", is an invalid name and has been replaced by \"" + cleaned + "\".");
            name = cleaned;
            return true;
        }
        typed = "invalid";
    }
}

bool ov99_import_state::row_elevation(int row, double& elevation, run_context& context)
{
    if (message_dialog(dialog_kind::warning,
                       "The Elevation(KB) for row " + std::to_string(row) + " is invalid and\r\n"
                       "is needed to convert elevations to depth.\r\n\r\n"
                       "Press OK to enter an elevation or Ignore to skip this row.",
                       dialog_button::ok | dialog_button::ignore, dialog_result::ignore) != dialog_result::ok)
        return false;
    // The prompt repeats until it gets a finite number or is cancelled. A typed 0 is accepted
    // here, although a 0 in the sheet is what brings up the question.
    std::string typed = "0";
    for (;;) {
        if (!ov99_input("Enter Elevation", "Elevation", typed)) return false;
        double value = 0;
        if (try_str_to_real(ov99_trimmed(typed), value) && std::isfinite(value)) {
            elevation = value;
            return true;
        }
        context.error(typed + " is not a valid elevation.");
    }
}

std::string ov99_import_state::data_file(const std::string& cell) const
{
    const std::string name = ov99_trimmed(cell);
    // A leading slash marks a full path, which is used as it is; other names are looked for in the
    // datasheet's folder.
    return !name.empty() && name.front() == '/' ? name : folder_ + name;
}

void ov99_import_state::ImportRows(TdmLoad& module, const ov99_selection& s, const std::vector<std::string>& existing,
                                   run_context& context)
{
    // The set starts with the database's names and grows with each imported well, so clean_name
    // also keeps two rows of the same sheet from sharing a name.
    names_.clear();
    for (const std::string& n : existing) names_.insert(lower_case(n));
    if (name_column == 0) return;
    for (int row = 1; row < grid_.RowCount(); ++row) {
        std::string name;
        if (!row_name(row, name, context)) continue;
        context.status("Importing borehole '" + name + "'.");
        TSaveWell well(module, name, s.depth_decimals, context);
        std::vector<std::string> units;
        std::vector<double> depths;
        bool skipped = false;
        // Single values and data files are handled as their columns come up, while the unit depths
        // are only collected and are written after the last column.
        for (int c = 1; c <= ov99_columns && !skipped; ++c) {
            const column& col = columns[c];
            if (col.usage == 0) continue;
            const std::string& cell = grid_.Cell(c, row);
            // Symbol, coordinates and total depth exclude one another in this chain, in that
            // order: a column marked for both symbol and easting sets only the symbol. The file
            // and strat tests further down are separate, so they also apply to a column handled
            // here.
            if (col.has(ov99_use_symbol)) {
                well.Symbol = ov99_trimmed(cell);
            } else if (col.has(ov99_use_easting) || col.has(ov99_use_northing) || col.has(ov99_use_elevation)) {
                double value = 0;
                // Text that is not a finite number counts as 0. For easting and northing that 0 is
                // stored; for the elevation it leads to the question below.
                if (!try_str_to_real(ov99_trimmed(cell), value) || !std::isfinite(value)) value = 0;
                if (col.has(ov99_use_easting)) well.Easting = value;
                if (col.has(ov99_use_northing)) well.Northing = value;
                if (col.has(ov99_use_elevation)) {
                    // An elevation of practically 0 is taken as missing. If the user declines to
                    // give one, skipped ends the column loop through its condition.
                    if (std::fabs(value) < 1e-7 && !row_elevation(row, value, context)) {
                        skipped = true;
                        continue;
                    }
                    well.Elevation = value;
                }
            } else if (col.has(ov99_use_total_depth)) {
                const double depth = well.ToDepth(cell, s.total_depth_mode);
                // A result not above 99 percent of ov99_no_value means that there is no depth, and
                // 0 is stored instead.
                well.TotalDepth = depth > ov99_no_value * 0.99 ? depth : 0;
            }
            // Without this test an empty cell would make data_file return the bare folder.
            const bool has_cell = !ov99_trimmed(cell).empty();
            if (has_cell && col.has(ov99_use_lithology))
                well.ImportTable("Lithology", data_file(cell), 2, s.lithology_mode);
            if (has_cell && col.has(ov99_use_geochem))
                well.ImportTable("Geochemistry", data_file(cell), 2, s.geochem_mode);
            if (has_cell && col.has(ov99_use_geophys))
                well.ImportTable("ELogs", data_file(cell), 1, s.geophys_mode);
            if (has_cell && col.has(ov99_use_zone)) well.ImportZone(data_file(cell), s.zone_mode);
            if (col.has(ov99_use_strat)) {
                // Both lists grow together, even for a blank cell, because ImportStratigraphy
                // receives them as parallel lists; include_blank goes along with them.
                units.push_back(col.title);
                depths.push_back(well.ToDepth(cell, ov99_elevation));
            }
        }
        if (skipped) {
            // A BhId other than -1 shows that the well already has an id when the row is given up,
            // so its name has to count as taken for the rows below.
            if (well.BhId != -1) names_.insert(lower_case(well.Name));
            continue;
        }
        well.ImportStratigraphy(units, depths, s.include_blank);
        names_.insert(lower_case(well.Name));
    }
}

io_error run_ov99_import(const ov99_run_steps& steps, const ov99_options& options, run_context& context)
{
    namespace R = routine;
    context.status("Choose a Orvane project folder");
    if (const auto* define = find_routine(R::TOV::define_project_folder)) (*define)();

    context.status("Choose the datasheet file of the older version to import");
    std::string file = options.datasheet_file;
    if (!steps.choose_file || !steps.choose_file(file)) return {};
    datasheet_grid& grid = utilities_datasheet();
    // The modified sheet is saved under its own name, before the chosen
    // file's name replaces it: saved afterwards it would overwrite the
    // file to be imported.
    if (grid.Tag == 1) {
        const dialog_result answer = message_dialog(dialog_kind::confirmation, "Do you want to save the modified data?",
                                                    dialog_button::yes | dialog_button::no | dialog_button::cancel,
                                                    dialog_result::no);
        if (answer == dialog_result::cancel) return {};
        // The save has shown why it failed; the sheet stays.
        if (answer == dialog_result::yes && !save_datasheet_file_reporting(grid)) return told_failure();
    }
    // The name is stored before the load, which is called without a path. It also has to come
    // after the save above.
    if (settings_store) settings_store->write_string("GENERAL", "ATD_FILE_NAME", file);
    if (const auto* utilities = find_routine(R::TOV::switch_to_quenmark_utilities)) (*utilities)();

    std::string folder = project_folder();
    while (!folder.empty() && folder.back() == '/') folder.pop_back();
    const std::string strat_table = folder + "/Stratigraphy.tab";
    // The project folder's table is the user's: the setting is put back
    // afterwards and the file is left in place.
    const bool had_setting = settings_store && settings_store->value_exists("TABLES", "STRATIGRAPHY_TABLE");
    const std::string old_setting =
        had_setting ? settings_store->read_string("TABLES", "STRATIGRAPHY_TABLE", "") : std::string();
    struct setting_back {
        bool had;
        std::string value;
        // As a destructor this runs on each return below and when an exception passes through. It
        // is declared before module, so the setting is put back only after module is destroyed.
        ~setting_back()
        {
            if (!settings_store) return;
            if (had) settings_store->write_string("TABLES", "STRATIGRAPHY_TABLE", value);
            else settings_store->delete_key("TABLES", "STRATIGRAPHY_TABLE");
        }
    } put_back{had_setting, old_setting};
    if (settings_store) settings_store->write_string("TABLES", "STRATIGRAPHY_TABLE", strat_table);

    TdmLoad module;
    if (const auto* connection = find_routine(R::Tdm::ConnectionString)) module.set_connection_string((*connection)());
    std::string file_folder = file;
    const size_t slash = file_folder.find_last_of('/');
    // The folder is cut without its slash, which the ov99_import_state constructor adds again. A
    // bare file name gives an empty folder.
    file_folder = slash == std::string::npos ? std::string() : file_folder.substr(0, slash);

    // The load shows why a datasheet could not be read.
    const bool loaded = load_datasheet_file(grid, false);
    // The column types are decoded and the sheet repainted even after a failed load, so that the
    // display follows whatever the grid now holds.
    decode_column_types(utilities_column_kinds());
    repaint_utilities_datasheet();
    if (!loaded) {
        reset_datasheet_file_name();
        module.close_connection();
        return told_failure();
    }
    try {
        // The table is loaded before the unit names are queried for FormShow; keep this order, as
        // the names decide the check marks and defaults.
        module.LoadStratTab(strat_table, false);
        ov99_import_state state(grid, file_folder);
        const ov99_lists lists = state.FormShow(ov99_strat_type_names(module));
        ov99_selection selection;
        // The borehole names are read only after the dialog closes. Without a dialog step, or when
        // it is cancelled, no rows are imported, but the sheet is still marked unmodified and the
        // run ends without an error.
        if (steps.show_dialog && steps.show_dialog(state, module, lists, selection))
            state.ImportRows(module, selection, ov99_borehole_names(module), context);
        grid.Tag = 0;
    } catch (const std::exception& e) {
        module.close_connection();
        context.error(e.what());
        return told_failure();
    }
    module.close_connection();
    if (const auto* manager = find_routine(R::TBM::show_location_page)) (*manager)();
    return {};
}
