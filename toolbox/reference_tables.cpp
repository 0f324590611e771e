/*
 * Holds the catalogue of table types and the editor that loads, edits and saves one table as
 * tab-separated text. show() must run before the other grid operations, as it builds the grid and
 * loads the file. Numbers pass through two conversions: into the locale's form after loading, and
 * back into the file's form in a copy just before writing. Cell edits, pastes and row changes set
 * modified_, and the save paths clear it only when save_table() reports success. Opening, starting
 * anew and closing look at modified_ first and offer to save.
 */
#include "toolbox/reference_tables.h"

#include <algorithm>
#include <map>
#include <string_view>

#include "core/global_obj.h"
#include "core/globals.h"
#include "core/message_box.h"
#include "core/number_text.h"
#include "core/settings_store.h"
#include "core/status.h"
#include "datasheet/grid_operations.h"
#include "datasheet/tab_text.h"
#include "core/table_numbers.h"

namespace {
using F = table_folder;
using P = table_picker;
// Type 9 has no catalogue columns: 100 untitled ones.
constexpr int endpoint_table_type = 9;
constexpr int editor_columns = 100;

// The columns (from 1) of a table type that hold numbers. The file holds
// them in the file form, which their readers take whatever the locale;
// the editor shows and takes them in the locale's form, as a person reads
// and types them.
std::vector<int> number_columns(const reference_table_type* type)
{
    static const std::map<std::string_view, std::vector<int>> columns = {
        {"IDATA_1_SCALE_TABLE", {1, 2, 3}},
        {"COLORFILL_TABLE", {1, 2}},
        {"CONTOUR_LINE_TABLE", {1}},
        {"DENSITY_TABLE", {2, 3, 4}},
        {"BOREHOLE_SURVEY_TABLE", {1, 2, 3}},
        {"FAULT_TABLE", {1, 2, 3, 4}},
        {"IDWTB_SECTOR_TABLE", {1, 2, 3, 4, 5}},
        {"LAND_GRID_TABLE", {4, 5, 6, 7, 8, 9, 10, 11, 12}},
        {"SYMBOL_RANGE_TABLE", {1, 2, 4}},
        {"POLYGON_TABLE", {1, 2}},
        {"XY_TABLE", {1, 2}},
        {"XY_PAIR_TABLE", {1, 2, 3, 4}},
    };
    if (type == nullptr || type->keys.empty()) return {};
    // Only the first key of a type is looked up, so the four IDATA tables share one entry. A type
    // without an entry, such as the endpoint table, is not converted at all.
    const auto found = columns.find(type->keys.front());
    return found == columns.end() ? std::vector<int>() : found->second;
}

// The columns whose cells hold a list of numbers separated by blanks (the
// land grid's point stream), converted number by number.
std::vector<int> number_list_columns(const reference_table_type* type)
{
    if (type == nullptr || type->keys.empty() || std::string_view(type->keys.front()) != "LAND_GRID_TABLE") return {};
    return {14};
}

// Each blank-separated piece of the text through convert; the blanks stay.
template <class Convert>
std::string convert_pieces(const std::string& text, Convert convert)
{
    std::string out, piece;
    // Runs one step past the end so that the last piece, which no blank follows, is converted too.
    // Two blanks in a row stay two: the empty piece between them is skipped but each blank is
    // copied.
    for (size_t i = 0; i <= text.size(); ++i) {
        if (i == text.size() || text[i] == ' ') {
            if (!piece.empty()) out += convert(piece);
            piece.clear();
            if (i < text.size()) out += ' ';
        } else {
            piece += text[i];
        }
    }
    return out;
}

std::string number_in_locale_form(const std::string& text)
{
    double value = 0;
    // Text that does not read as exactly one number is returned untouched, so a word in a number
    // column is not lost.
    if (read_table_number_field(text, value) != table_number_field::number) return text;
    double plain = 0;
    std::string t = text;
    trim_text(t);
    // Digits already in the file form are kept as written, so 1.50 does not lose its zero; another
    // spelling of a number is first rewritten from its value.
    return localize_separators(read_file_real(t, plain) ? t : format_file_real_exact(value));
}

std::string number_in_file_form(const std::string& text)
{
    std::string t = text;
    trim_text(t);
    std::string plain;
    // Falls back to the untrimmed original, so a cell that is no number reaches the file form as
    // it was typed.
    return typed_number_as_file_text(t, plain) ? plain : text;
}

// The numbers of a loaded table in the locale's form; a field that is no
// number, or reads as two, is shown as the file holds it.
void show_numbers_in_locale_form(datasheet_grid& grid, const reference_table_type* type)
{
    const std::vector<int> single = number_columns(type), lists = number_list_columns(type);
    for (int r = 1; r < grid.RowCount(); ++r) {
        for (const int c : single)
            if (c < grid.ColCount()) grid.SetCell(c, r, number_in_locale_form(grid.Cell(c, r)));
        for (const int c : lists)
            if (c < grid.ColCount()) grid.SetCell(c, r, convert_pieces(grid.Cell(c, r), number_in_locale_form));
    }
}

// The grid with its numbers as typed in the file form; other cells as
// they are. False when the table has no numbers.
bool with_numbers_in_file_form(const datasheet_grid& grid, const reference_table_type* type,
                               datasheet_grid& file_form)
{
    const std::vector<int> single = number_columns(type), lists = number_list_columns(type);
    // file_form stays untouched here, and the caller writes its own grid.
    if (single.empty() && lists.empty()) return false;
    file_form = grid;
    file_form.Visible = false;
    for (int r = 1; r < file_form.RowCount(); ++r) {
        for (const int c : single)
            if (c < file_form.ColCount()) file_form.SetCell(c, r, number_in_file_form(file_form.Cell(c, r)));
        for (const int c : lists)
            if (c < file_form.ColCount())
                file_form.SetCell(c, r, convert_pieces(file_form.Cell(c, r), number_in_file_form));
    }
    return true;
}
}  // namespace

// Built on the first call and kept for the life of the program, so pointers to its entries, such
// as the editor's type_, stay valid. The type number is a label and not an index: 13 is followed
// by 16, so lookups have to search. The picker column counts from 1, and 0 means that the table
// has none.
const std::vector<reference_table_type>& reference_table_types()
{
    static const std::vector<reference_table_type> types = {
        {0, {"IDATA_1_SCALE_TABLE", "IDATA_2_SCALE_TABLE", "IDATA_3_SCALE_TABLE", "IDATA_4_SCALE_TABLE"},
         "Bargraph Scale Table", "Bargraph Scale Table", "Bargraph Scale Table",
         {{"Minimum", 50}, {"Maximum", 50}, {"Size", 30}}, 0, P::none, false, 0, F::project_setting,
         F::project_setting, true},
        {1, {"COLOR_INDEX_TABLE"}, "Color Index Table", "Color Index", "Color Index",
         {{"Color", 40}, {"Caption", 150}}, 1, P::colour, true, 2, F::user, F::user, true},
        {2, {"COLOR_NAME_TABLE"}, "Color Name Table", "Color Name Table", "Color Name Table",
         {{"Name", 150}, {"Color", 40}}, 2, P::colour, true, 2, F::user, F::user, true},
        {3, {"COLORFILL_TABLE"}, "Colorfill Table", "Colorfill Table", "Colorfill Table",
         {{"Min", 60}, {"Max", 60}, {"Color", 60}}, 3, P::colour, false, 3, F::user, F::user, true},
        {4, {"CONTOUR_LINE_TABLE"}, "Contour Table", "Contour Table", "Contour Table",
         {{"Level", 60}, {"Style", 60}, {"Label", 60}}, 2, P::line_type, true, 0, F::user, F::user, true},
        {5, {"DENSITY_TABLE"}, "Rock Densities", "Density Table", "Density Table",
         {{"Rock Type", 140}, {"Grams/Cubic-Centimeter", 120}, {"Tons/Cubic-Foot", 85}, {"Tons/Cubic-Meter", 90}},
         0, P::none, true, 0, F::user, F::user, true},
        {6, {"DESCRIPTOR_TABLE"}, "Descriptor Table", "Descriptor Table", "Descriptor Table",
         {{"Menu Caption", 150}, {"Term(s)", 100}, {"Hyperlink", 100}}, 0, P::none, false, 0, F::descriptors,
         F::descriptors, true},
        {7, {"BOREHOLE_SURVEY_TABLE"}, "Down-Hole Survey Data", "Downhole Survey Table", "Survey Data",
         {{"Depth", 60}, {"Bearing", 60}, {"Inclination", 60}}, 0, P::none, false, 3, F::none, F::none, false},
        {8, {"DLG_TABLE"}, "DLG Attribute Table", "DLG Table", "DLG Table",
         {{"Major", 30}, {"Minor/Min", 60}, {"Minor/Max", 60}, {"Line Style", 50}, {"Description", 150}}, 4,
         P::line_type, false, 0, F::user, F::user, true},
        {endpoint_table_type, {"ENDPOINT_TABLE"}, "Endpoint Table", "Endpoint Table", "Endpoint Table", {}, 0,
         P::none, false, 0, F::user, F::user, false},
        {10, {"FAULT_TABLE"}, "Fault Segment Endpoints", "Fault Data", "Fault Data",
         {{"X1", 60}, {"Y1", 60}, {"X2", 60}, {"Y2", 60}}, 0, P::none, false, 4, F::user, F::user, false},
        {11, {"IDWTB_SECTOR_TABLE"}, "IDW Solid-Modeling Sector Table", "IDW Solid Modeling Sector Table",
         "IDW Solid Modeling Sector Table",
         {{"Min.Inc.", 50}, {"Max.Inc.", 50}, {"Min.Azi.", 50}, {"Max.Azi.", 50}, {"Max.Dist", 50}}, 0, P::none,
         false, 0, F::user, F::user, false},
        {12, {"LAND_GRID_TABLE"}, "Land Grid Table", "Landgrid Table", "Landgrid Table",
         {{"Range", 40}, {"Township", 50}, {"Section", 40}, {"SW Lon", 70}, {"SW Lat", 60}, {"NW Lon", 70},
          {"NW Lat", 60}, {"NE Lon", 70}, {"NE Lat", 60}, {"SE Lon", 70}, {"SE Lat", 60}, {"Acreage", 45},
          {"Points", 40}, {"Point Stream", 200}},
         0, P::none, false, 0, F::user, F::user, true},
        {13, {"LINE_STYLE_INDEX_TABLE"}, "Line Style Index Table", "Line Index", "Line Index",
         {{"Style", 40}, {"Caption", 150}}, 1, P::line_type, true, 2, F::user, F::user, true},
        {16, {"PATTERN_INDEX_TABLE"}, "Pattern Index Table", "Pattern Index", "Pattern Index",
         {{"Pattern", 40}, {"Caption", 150}}, 1, P::pattern, true, 2, F::user, F::user, true},
        {17, {"SYMBOL_RANGE_TABLE"}, "Point Map Range Table", "Range Table", "Range Table",
         {{"Minimum", 50}, {"Maximum", 50}, {"Symbol", 40}, {"Size", 30}}, 3, P::symbol, false, 4, F::user,
         F::user, true},
        {18, {"POLYGON_TABLE"}, "Polygon Table", "Polygon Table", "Polygon Table",
         {{"X(Easting)", 60}, {"Y(Northing)", 60}}, 0, P::none, false, 2, F::user, F::user, true},
        {21, {"SYMBOL_INDEX_TABLE"}, "Symbol Index Table", "Symbol Index", "Symbol Index",
         {{"Symbol", 40}, {"Caption", 150}}, 1, P::symbol, true, 2, F::user, F::user, true},
        {23, {"WELL_STATUS_TABLE"}, "Well Status Symbol Table", "Well Status Table", "Well Status Table",
         {{"Term", 60}, {"Symbol", 60}, {"Comment(s)", 100}}, 2, P::symbol, true, 2, F::user, F::user, true},
        {24, {"XY_TABLE"}, "XY Coordinate Table", "XY Table", "XY Table", {{"X(Easting)", 60}, {"Y(Northing)", 60}},
         0, P::none, false, 2, F::project, F::user, false},
        {25, {"XY_PAIR_TABLE"}, "XY Pair Table", "XY Pair Table", "XY Pair Table",
         {{"X1(Easting)", 60}, {"Y1(Northing)", 60}, {"X2(Easting)", 60}, {"Y2(Northing)", 60}}, 0, P::none, false,
         4, F::project, F::user, false},
    };
    return types;
}

// A type can answer to several keys: each of the four IDATA keys gives type 0. An unknown key
// gives null.
const reference_table_type* reference_table_type_for_key(const std::string& key)
{
    for (const reference_table_type& t : reference_table_types())
        for (const char* k : t.keys)
            if (key == k) return &t;
    return nullptr;
}

// Null for a number the catalogue skips, such as 14; the editor accepts that and works without
// titles, picker or checks.
const reference_table_type* reference_table_type_by_number(int type)
{
    for (const reference_table_type& t : reference_table_types())
        if (t.type == type) return &t;
    return nullptr;
}

const std::vector<lookup_table_key>& lookup_table_keys()
{
    static const std::vector<lookup_table_key> keys = {
        {"CONSTRUCTION_TYPE_TABLE", "WellConstructionType", "WellConstruction", "Well Construction Types"},
        {"HYDROSTRATIGRAPHY_TYPE_TABLE", "HydroStratType", "Hydrostratigraphy", "Hydrostratigraphy Types"},
        {"LITHOLOGY_TYPE_TABLE", "LithType", "Lithology", "Lithology Types"},
        {"STRATIGRAPHY_TYPE_TABLE", "StratType", "Stratigraphy", "Stratigraphy Types"},
    };
    return keys;
}

// The four keys searched here are not in the catalogue above, so a key is found by this function
// or by reference_table_type_for_key(), not by both.
const lookup_table_key* lookup_table_for_key(const std::string& key)
{
    for (const lookup_table_key& k : lookup_table_keys())
        if (key == k.key) return &k;
    return nullptr;
}

std::string table_dialog_folder(table_folder folder)
{
    switch (folder) {
    case F::user: return user_folder;
    case F::descriptors: return user_folder + "Descriptors/";
    case F::project_setting:
        // The settings store can be null; the folder is then empty, as it is for none.
        return settings_store ? settings_store->read_string("GENERAL", "PROJECT_FOLDER", "") : std::string();
    case F::project: return project_folder();
    case F::none: break;
    }
    return {};
}

// Only records the type and the file; the grid is built and the file loaded in show(). type_ is
// null for an unknown type number.
data_editor::data_editor(int table_type, std::string table_file)
    : table_type_(table_type), type_(reference_table_type_by_number(table_type)), table_file_(std::move(table_file))
{
}

std::string data_editor::column_title(int column) const
{
    // Tables without catalogue columns, such as the endpoint table, fall back to the grid's own
    // header cell.
    if (!type_ || column < 1 || column > static_cast<int>(type_->columns.size())) return grid_.Cell(column, 0);
    return type_->columns[static_cast<size_t>(column - 1)].title;
}

void data_editor::show()
{
    // Starts with 100 data columns beside the row-number column and one data row under the titles,
    // then narrows to the type's own columns: the density table, with four, ends at a column count
    // of 5.
    grid_ = datasheet_grid(editor_columns + 1, 2);
    for (int c = 0; c <= editor_columns; ++c) grid_.SetColWidth(c, 50);
    grid_.SetCell(0, 0, "Row#");
    grid_.SetColWidth(0, 35);
    if (type_ && !type_->columns.empty()) {
        grid_.SetColCount(static_cast<int>(type_->columns.size()) + 1);
        for (size_t i = 0; i < type_->columns.size(); ++i) {
            grid_.SetCell(static_cast<int>(i + 1), 0, type_->columns[i].title);
            grid_.SetColWidth(static_cast<int>(i + 1), type_->columns[i].width);
        }
    }
    // The order matters: the conversion needs the loaded cells, and the numbering needs the row
    // count that loading leaves.
    load_tab_text_into_grid(grid_, table_file_);
    show_numbers_in_locale_form(grid_, type_);
    renumber_grid_rows(grid_);
    column_ = row_ = last_col_ = last_row_ = 1;
    grid_.Selection = {1, 1, 1, 1};
    set_caption();
    modified_ = false;
}

void data_editor::set_caption()
{
    const std::string file = table_file_.empty() ? std::string("Untitled") : table_file_;
    caption_ = std::string(type_ ? type_->title : "") + ": " + file;
}

std::string data_editor::status_text() const
{
    return "Column = " + int_to_text_grouped(column_) + ", Row = " + int_to_text_grouped(row_) +
           ", Total Rows = " + int_to_text_grouped(grid_.RowCount() - 1);
}

// Keeps the titles in row 0, the row numbers in column 0 and the number of rows.
void data_editor::clear_cells()
{
    for (int r = 1; r < grid_.RowCount(); ++r)
        for (int c = 1; c < grid_.ColCount(); ++c) grid_.SetCell(c, r, std::string());
}

void data_editor::start_new_file()
{
    if (modified_) {
        const dialog_result answer =
            message_dialog(dialog_kind::error, "Do you want to save the current table before starting a new one?",
                           dialog_button::yes | dialog_button::no | dialog_button::cancel, dialog_result::cancel,
                           std::nullopt, "Warning!");
        if (answer == dialog_result::cancel || answer == dialog_result::none) return;
        if (answer == dialog_result::yes) {
            save_option();
            if (modified_) return;  // the save did not write: the edits stay
        }
    }
    status_message("Initializing all cells ...");
    clear_cells();
    modified_ = true;
    // Without a file name the next save goes through save_as_option(), so the emptied table does
    // not silently overwrite the file it came from.
    table_file_.clear();
    set_caption();
}

std::string data_editor::dialog_name(bool save) const
{
    if (!type_) return {};
    return save ? type_->save_name : type_->open_name;
}

bool data_editor::confirm_default_change()
{
    // Types that need no confirmation pass without a question. Opening and saving under a chosen
    // name come through here; save_option() with a known file does not ask.
    if (!type_ || !type_->confirm) return true;
    const std::string name = dialog_name(false);
    return message_dialog(dialog_kind::confirmation,
                          "This operation will change the default " + name + " file. Continue?",
                          dialog_button::yes | dialog_button::no, dialog_result::no) == dialog_result::yes;
}

void data_editor::open_table()
{
    if (modified_) {
        const dialog_result answer = message_dialog(dialog_kind::confirmation, "Do you want to save the modified data?",
                                                    dialog_button::yes | dialog_button::no | dialog_button::cancel,
                                                    dialog_result::cancel);
        if (answer == dialog_result::cancel || answer == dialog_result::none) return;
        if (answer == dialog_result::yes) {
            save_option();
            // Still modified means that the save was refused, failed or was cancelled; loading now
            // would discard the edits.
            if (modified_) return;
        }
    }
    if (!confirm_default_change()) return;
    const std::string name = dialog_name(false);
    std::string chosen;
    // An editor without a file dialog behaves as if the user had cancelled.
    if (!dialogs.choose_file ||
        !dialogs.choose_file(false, "Open " + name + " ...", table_dialog_folder(type_ ? type_->open_folder : F::none),
                             name + " (*.tab)", "", chosen))
        return;
    table_file_ = chosen;
    file_chosen_ = true;
    // Emptied first so that nothing of the old table stays where a smaller file has no cells.
    clear_cells();
    load_tab_text_into_grid(grid_, table_file_);
    show_numbers_in_locale_form(grid_, type_);
    renumber_grid_rows(grid_);
    set_caption();
}

void data_editor::save_option()
{
    if (table_file_.empty()) {
        save_as_option();
        return;
    }
    modified_ = !save_table();
}

void data_editor::save_as_option()
{
    // Returning here or at the file dialog leaves modified_ as it was, which is how
    // start_new_file(), open_table() and close_query() learn that nothing was saved.
    if (!confirm_default_change()) return;
    const std::string name = dialog_name(true);
    std::string chosen;
    if (!dialogs.choose_file ||
        !dialogs.choose_file(true, "Save " + name + " as ...", table_dialog_folder(type_ ? type_->save_folder : F::none),
                             name + " (*.tab)", table_file_, chosen))
        return;
    table_file_ = chosen;
    modified_ = !save_table();
    set_caption();
}

// Compares names without regard to the case of A to Z and skips blank ones. With Shale in row 2,
// sand in 3, shale in 4 and Sand in 5, the map yields sand (3, 5) before shale (2, 4); the smaller
// first row wins, so the message names rows 2 + 4.
bool data_editor::check_duplicate_names()
{
    // The first row with a later duplicate, and its first later duplicate:
    // the pair a comparison of every row with every later row meets first.
    std::map<std::string, std::vector<int>> rows_by_name;
    for (int r = 1; r < grid_.RowCount(); ++r) {
        const std::string& text = grid_.Cell(1, r);
        if (text.empty()) continue;
        std::string key = text;
        for (char& ch : key)
            if (ch >= 'A' && ch <= 'Z') ch = static_cast<char>(ch - 'A' + 'a');
        rows_by_name[key].push_back(r);
    }
    int first = 0, second = 0;
    for (const auto& [name, rows] : rows_by_name)
        if (rows.size() > 1 && (first == 0 || rows[0] < first)) {
            first = rows[0];
            second = rows[1];
        }
    if (first == 0) return true;
    message_dialog(dialog_kind::warning,
                   "Cannot save a Stratigraphy table with a duplicate formation name:\n\n  Row = " +
                       std::to_string(first) + " + " + std::to_string(second) + ": " + grid_.Cell(1, first),
                   dialog_button::ok, dialog_result::ok);
    return false;
}

// A row with a blank first column counts as unused and passes. In the other rows the first blank
// cell among the leading columns stops the save: with columns = 2, a colour index without a
// caption is reported.
bool data_editor::check_blank_fields(int columns)
{
    for (int r = 1; r < grid_.RowCount(); ++r) {
        if (grid_.Cell(1, r).empty()) continue;
        for (int c = 1; c <= columns; ++c)
            if (grid_.Cell(c, r).empty()) {
                message_dialog(dialog_kind::warning,
                               "Cannot have a blank field.\n\nRow = " + int_to_text_grouped(r) +
                                   ", Column = " + column_title(c),
                               dialog_button::ok, dialog_result::ok);
                return false;
            }
    }
    return true;
}

// True only when the file was written. Both checks run before the writer is called, so a refused
// table leaves the file on disk as it was.
bool data_editor::save_table()
{
    if (type_ && type_->duplicate_check && !check_duplicate_names()) return false;
    if (type_ && type_->blank_check > 0 && !check_blank_fields(type_->blank_check)) return false;
    datasheet_write_report report;
    io_error error;
    datasheet_grid file_form;
    if (with_numbers_in_file_form(grid_, type_, file_form)) {
        // The numbers as typed go into the file in its own form; the grid
        // keeps showing them as the person typed them.
        error = save_grid_as_tab_text(file_form, table_file_, report);
        // The writer was given the copy, so the Tag of the grid on screen has to be reset here.
        if (!error) grid_.Tag = 0;
    } else {
        error = save_grid_as_tab_text(grid_, table_file_, report);
    }
    if (error) {
        message_box(dialog_kind::error, error.text);
        saved_ = false;
        return false;
    }
    saved_ = true;
    file_chosen_ = true;
    return true;
}

// Tells whether the editor may close: yes when nothing is unsaved, when the user gives up the
// edits, or when the save went through. A file dialog left without a choice keeps modified_ set
// and so keeps the editor open.
bool data_editor::close_query()
{
    if (!modified_) return true;
    const dialog_result answer = message_dialog(dialog_kind::confirmation, "Do you want to save the modified data?",
                                                dialog_button::yes | dialog_button::no | dialog_button::cancel,
                                                dialog_result::cancel);
    if (answer == dialog_result::no) return true;
    if (answer != dialog_result::yes) return false;
    // Cleared first, since a save stopped by the checks or at the file dialog does not touch
    // saved_.
    saved_ = false;
    if (table_file_.empty()) save_as_option();
    else modified_ = !save_table();
    return !modified_;
}

// Moves the cursor and the one-cell selection together. The titles in row 0 and the row numbers in
// column 0 cannot be selected; a position outside the data returns false and changes nothing.
bool data_editor::select_cell(int column, int row)
{
    if (column < 1 || row < 1 || column >= grid_.ColCount() || row >= grid_.RowCount()) return false;
    column_ = column;
    row_ = row;
    last_col_ = column;
    last_row_ = row;
    grid_.Selection = {column, row, column, row};
    return true;
}

// Numbering from the current row is enough, as it is the last one when edit_current_cell() calls.
// With one data row, the row count goes from 2 to 102 and the rows are numbered 1 to 101.
void data_editor::grow_rows()
{
    const int column = column_, row = row_;
    const int first = grid_.RowCount();
    grid_.SetRowCount(first + 100);
    for (int r = row; r < grid_.RowCount(); ++r) grid_.SetCell(0, r, int_to_text_grouped(r));
    select_cell(column, row);
}

// A typed character replaces the whole cell before the editor opens on it, while 0 opens the
// editor on the present text. Returns true when a text editor is open, false for a tab or a picker
// column.
bool data_editor::key_in_grid(char ch)
{
    if (ch == '\t') return false;
    if (ch != 0) grid_.SetCell(column_, row_, std::string(1, ch));
    const bool editor = edit_current_cell();
    modified_ = true;
    return editor;
}

bool data_editor::edit_current_cell()
{
    // Editing the last row grows the grid first, so there is a row below to move on to.
    if (row_ == grid_.RowCount() - 1) grow_rows();
    modified_ = true;
    if (type_ && type_->picker_column > 0 && column_ == type_->picker_column) {
        std::string text = grid_.Cell(column_, row_);
        // The picker works on a copy of the cell text, so a cancelled choice leaves the cell
        // alone.
        if (dialogs.pick_cell && dialogs.pick_cell(type_->picker, text)) grid_.SetCell(column_, row_, text);
        editor_open_ = false;
        return false;
    }
    editor_open_ = true;
    return true;
}

// Does nothing unless an editor is open, so a late call cannot overwrite what a picker put into
// the cell. Committing an unchanged text does not mark the table as modified.
void data_editor::commit_editor(const std::string& text)
{
    if (!editor_open_) return;
    if (grid_.Cell(column_, row_) != text) modified_ = true;
    grid_.SetCell(column_, row_, text);
    editor_open_ = false;
}

// Tab goes right, then to column 1 of the next row, and from the last row back to row 1: in the
// two-column XY table, column 2 of row 5 leads to column 1 of row 6. Down also wraps to row 1,
// while up stops there.
void data_editor::editor_key_up(editor_key key, const std::string& editor_text)
{
    const int last_column = grid_.ColCount() - 1, last_row = grid_.RowCount() - 1;
    switch (key) {
    case editor_key::tab:
        commit_editor(editor_text);
        if (column_ < last_column) select_cell(column_ + 1, row_);
        else select_cell(1, row_ < last_row ? row_ + 1 : 1);
        break;
    case editor_key::up:
        commit_editor(editor_text);
        if (row_ > 1) select_cell(column_, row_ - 1);
        break;
    case editor_key::down:
        commit_editor(editor_text);
        select_cell(column_, row_ < last_row ? row_ + 1 : 1);
        break;
    case editor_key::other:
        // The cell follows the editor key by key. A later commit then finds no difference, so
        // modified_ has to be set here.
        if (grid_.Cell(column_, row_) != editor_text) {
            grid_.SetCell(column_, row_, editor_text);
            modified_ = true;
        }
        break;
    }
}

std::string data_editor::cut()
{
    modified_ = true;
    // The text has to be taken before the selection is blanked.
    std::string text = grid_block_text(grid_);
    blank_grid_selection(grid_);
    return text;
}

std::string data_editor::copy() const { return grid_block_text(grid_); }

void data_editor::paste(const std::string& text)
{
    paste_text_into_grid(grid_, text);
    modified_ = true;
}

void data_editor::delete_block()
{
    blank_grid_selection(grid_);
    modified_ = true;
}

void data_editor::insert_rows(int first_row, int count)
{
    insert_grid_rows(grid_, first_row, count);
    modified_ = true;
}

void data_editor::delete_rows()
{
    // A selection made upwards can have its Top below its Bottom, so the two are ordered first: 7
    // and 3 delete rows 3 to 7.
    delete_grid_rows(grid_, std::min(grid_.Selection.Top, grid_.Selection.Bottom),
                     std::max(grid_.Selection.Top, grid_.Selection.Bottom));
    modified_ = true;
}
