/*
 * Cuts fixed-column well lines into 26 text fields, turns those into typed values and writes
 * chosen ones into a datasheet. load_file hands its lines to load_lines, which resets the position
 * and flags; read_next_record then steps through them and calls decode for a well line. The
 * decoded values live in the reader's public members and are overwritten by the next record, so a
 * caller must use them before reading on. tobin_wcs_to_datasheet is such a caller: it loads,
 * writes the titles, then alternates reading a record and copying its values into a row.
 */
#include "datasheet/tobin_wcs.h"

#include <QDate>
#include <QLocale>

#include <filesystem>

#include "commands/program_routines.h"
#include "core/general_routines.h"
#include "core/map_projections.h"
#include "core/number_text.h"
#include "core/run_context.h"
#include "core/settings_store.h"
#include "core/status.h"
#include "core/datasheet_grid.h"
#include "datasheet/routine_ids.h"
#include "core/utilities_datasheet.h"
#include "platform/text_encoding.h"
#include "platform/safe_file_write.h"

namespace {

// First and last column of each of the 26 fields, counted from 1.
constexpr int wcs_columns[tobin_wcs_object::field_count][2] = {
    {2, 3},     {4, 6},     {7, 11},    {12, 13},   {14, 14},   {15, 44},   {45, 74},   {75, 80},   {81, 110},
    {111, 116}, {117, 119}, {120, 120}, {121, 139}, {140, 145}, {146, 150}, {151, 153}, {154, 154}, {155, 155},
    {156, 163}, {164, 165}, {166, 175}, {176, 185}, {186, 192}, {193, 200}, {201, 201}, {202, 206}};

// Blanks and control characters off both ends.
std::string trim_wcs(std::string_view text)
{
    // The cast matters: where char is signed, a byte from 0x80 up would be negative, compare as
    // less than a blank and be trimmed away with accented letters. Text made up only of blanks
    // ends with a equal to b and gives an empty string.
    size_t a = 0, b = text.size();
    while (a < b && static_cast<unsigned char>(text[a]) <= ' ') ++a;
    while (b > a && static_cast<unsigned char>(text[b - 1]) <= ' ') --b;
    return std::string(text.substr(a, b - a));
}

// Text of one field, trimmed and as UTF-8. Bytes that already form valid UTF-8, plain ASCII
// included, are kept; otherwise the field is taken as Windows-1252. The choice is made per field,
// so one line may mix both.
std::string wcs_field_text(std::string_view bytes)
{
    const std::string t = trim_wcs(bytes);
    return is_valid_utf8(t) ? t : cp1252_to_utf8(t);
}

// True only for exactly count characters, all 0 to 9. Signs, inner blanks and decimal points fail,
// which is what lets the callers use std::stoi on the pieces without it throwing.
bool wcs_all_digits(const std::string& text, size_t count)
{
    if (text.size() != count) return false;
    for (char c : text)
        if (c < '0' || c > '9') return false;
    return true;
}

// A YYMMDD field with the century chosen by the caller; false for a
// field that is not six digits of a valid date.
bool wcs_decode_date(const std::string& text, int century_of_yy, wcs_date& date)
{
    if (!wcs_all_digits(text, 6)) return false;
    const int yy = std::stoi(text.substr(0, 2));
    const int month = std::stoi(text.substr(2, 2));
    const int day = std::stoi(text.substr(4, 2));
    // century_of_yy is a base year, 1900 or 2000, not a century number: "120305" with 2000 gives 5
    // March 2012. The validity check needs the full year because of leap days. The output date is
    // left untouched on failure.
    const int year = century_of_yy + yy;
    if (!QDate::isValid(year, month, day)) return false;
    date = {year, month, day};
    return true;
}

std::string wcs_quoted(const std::string& file) { return "\"" + file + "\""; }

} // namespace

// Sortable text independent of the locale; 5 March 2012 gives "2012-03-05 00:00:00". The zeros in
// the pattern are no format letters, so QDate copies them as they stand.
std::string wcs_date::stored_text() const
{
    if (!defined()) return {};
    return QDate(year, month, day).toString("yyyy-MM-dd 00:00:00").toStdString();
}

// For display only: the text follows the default QLocale, so it differs between machines and
// should not be parsed back or stored. Use stored_text for that.
std::string wcs_date::short_text() const
{
    if (!defined()) return {};
    return QLocale().toString(QDate(year, month, day), QLocale::ShortFormat).toStdString();
}

// An empty or non-numeric field falls back to 0 and so reads as the original well. Numbers above 2
// come back as the field's own text, so "03" stays "03".
std::string wcs_generation_text(const std::string& field4)
{
    const int code = str_to_int_def(field4, 0);
    switch (code) {
    case 0: return "Original Well";
    case 1: return "1st Sidetrack";
    case 2: return "2nd Sidetrack";
    default: return field4;
    }
}

// Here an empty field has a meaning of its own, while an unlisted letter gives empty text. Only
// the first character counts, and case matters.
std::string wcs_location_type_text(const std::string& field12)
{
    if (field12.empty()) return "Texas Survey";
    switch (field12[0]) {
    case 'B': return "Block Survey";
    case 'C': return "Carter TSP";
    case 'J': return "Jeffersonian (Outside Gulf Coast)";
    case 'T': return "Jeffersonian (Gulf Coast)";
    default: return {};
    }
}

// The fallback of -1 keeps a non-numeric field apart from code 0. Code 8 has no entry and gives
// empty text like any other unlisted number.
std::string wcs_data_source_text(const std::string& field17)
{
    if (field17.empty()) return {};
    switch (str_to_int_def(field17, -1)) {
    case 0: return "HIS";
    case 1: return "Dwights";
    case 2: return "PI (Petroleum Information)";
    case 3: return "State";
    case 4: return "Historical Ticket";
    case 5: return "Client Data";
    case 6: return "Offshore Scout";
    case 7: return "HPDI";
    case 9: return "Unknown";
    default: return {};
    }
}

// Looks up the first character of the field in a table scanned from the top; further characters
// are ignored. The codes mix digits and letters, so they are compared as characters, not as
// numbers.
std::string wcs_location_method_text(const std::string& field18)
{
    static const char* const methods[][2] = {
        {"0", "Well site on USGS quad"},
        {"1", "Well site evidence on orthophoto"},
        {"2", "Location calculated from a monument"},
        {"3", "Location calculated from other wells"},
        {"4", "Location calculated from lease tract"},
        {"5", "Location calculated from ownership or subdivision"},
        {"6", "Location determined by ground survey"},
        {"7", "Incomplete description. Placed in center of survey"},
        {"8", "Location falls outside county specified in API"},
        {"9", "Acceptable location within method"},
        {"A", "Location description per XY or Latitude Longitude"},
        {"B", "Location determined by interpretation of plat"},
        {"C", "In lake, river or bay. Description from nearest survey"},
        {"D", "In accretion. Description from nearest survey"},
        {"E", "In lot. Description from nearest survey"},
        {"F", "Location calculated from unit"},
        {"G", "Stack lateral same location different depths"},
        {"H", "No bottom hole reported"},
        {"I", "Location within 25FT of another well"},
        {"J", "Platform"},
        {"K", "Outside polygon within 25FT of another well"},
        {"a", "Differential GPS"},
        {"b", "Best location with unverifiable resources"},
        {"c", "Location determined with minimal information"},
        {"d", "Same location with other well"},
        {"y", "Incomplete description. Placed at center of lease"},
        {"z", "Location from projected survey"},
    };
    if (field18.empty()) return {};
    // Upper and lower case letters are different codes.
    for (const auto& m : methods)
        if (field18[0] == m[0][0]) return m[1];
    return {};
}

tobin_wcs_object::tobin_wcs_object(run_context& context) : context_(&context) { set_up_fields(); }

// Copies the column table into the fields and empties their text. Both ends are inclusive, hence
// the + 1: columns 15 to 44 make a length of 30.
void tobin_wcs_object::set_up_fields()
{
    for (int i = 0; i < field_count; ++i) {
        fields_[static_cast<size_t>(i)].first = wcs_columns[i][0];
        fields_[static_cast<size_t>(i)].last = wcs_columns[i][1];
        fields_[static_cast<size_t>(i)].length = wcs_columns[i][1] - wcs_columns[i][0] + 1;
        fields_[static_cast<size_t>(i)].text.clear();
    }
}

io_error tobin_wcs_object::load_file(const std::string& file)
{
    std::error_code ec;
    if (file.empty() || !std::filesystem::is_regular_file(file, ec))
        return {io_error_code::not_found, "Error: Unable to find " + wcs_quoted(file) + " file."};
    begin_busy();
    context_->status("Loading " + file + " file into memory ...");
    std::string bytes;
    const bool read = read_whole_file(file, bytes);
    // Ends the busy state before the result is tested, so that a failed read does not leave it on.
    end_busy();
    if (!read) return {io_error_code::cannot_read, "Error: Unable to read " + wcs_quoted(file) + " file."};
    // Lines are kept as bytes: the fields are cut by column before any
    // decoding, so a Windows-1252 letter does not shift the columns after it.
    load_lines(split_lines(bytes), file);
    return {};
}

// Starts a fresh pass over the lines: position, end_flag and error_text are all reset, so one
// reader can be loaded again. The decoded values of an earlier file stay in the members until the
// first record is read.
void tobin_wcs_object::load_lines(std::vector<std::string> lines, const std::string& file_name)
{
    set_up_fields();
    lines_ = std::move(lines);
    file_name_ = file_name;
    context_->status("Parsing " + std::to_string(lines_.size()) + " lines of text ...");
    context_->progress(0.0);
    next_line_ = 0;
    end_flag = false;
    error_text.clear();
}

bool tobin_wcs_object::read_next_record()
{
    error_text.clear();
    while (next_line_ < line_count()) {
        const std::string& line = lines_[static_cast<size_t>(next_line_)];
        // The blank test has to come first: it short-circuits, so line[0] is not looked at for an
        // empty line.
        if (trim_wcs(line).empty() || line[0] == '1' || line[0] == '4') {
            ++next_line_;
            continue;
        }
        if (line[0] != '2' && line[0] != '3') {
            error_text = "Unknown record kind '" + wcs_field_text(line.substr(0, 1)) + "' in " + wcs_quoted(file_name_) +
                         " line " + std::to_string(next_line_ + 1) + ".";
            return false;
        }
        // On failure next_line_ is not advanced, so calling again would meet the same line and the
        // same error. A caller has to stop on false instead of retrying. The number passed on
        // counts from 1 for the message.
        if (!decode(line, next_line_ + 1)) return false;
        context_->progress(static_cast<double>(next_line_) / line_count());
        ++next_line_;
        // end_flag goes up together with the last record when nothing follows it, so true with
        // end_flag set still means a record to use. If blank lines or a trailer follow, the flag
        // is raised only by the next call, which returns false.
        if (next_line_ >= line_count()) end_flag = true;
        return true;
    }
    end_flag = true;
    return false;
}

// Works in three steps: cut all fields, check both dates, then assign the values. Only a bad date
// makes it fail; other unreadable fields become undefined, empty or default values.
bool tobin_wcs_object::decode(const std::string& line, int line_number)
{
    for (field& f : fields_) {
        const size_t from = static_cast<size_t>(f.first - 1);
        // A line may be shorter than the layout. The test keeps substr from throwing when a field
        // starts beyond the end, and substr itself clips a field that is cut off halfway.
        f.text = from < line.size() ? wcs_field_text(std::string_view(line).substr(from, static_cast<size_t>(f.length)))
                                    : std::string();
    }
    // Takes field numbers counted from 1, as in the column table's order: text(14) is fields_[13],
    // columns 140 to 145.
    auto text = [this](int i) -> const std::string& { return fields_[static_cast<size_t>(i - 1)].text; };
    auto bad_date = [&](const char* what, int i) {
        error_text = "'" + text(i) + "' is not a valid date for the " + what + " in " + wcs_quoted(file_name_) +
                     " line " + std::to_string(line_number) + ".";
        return false;
    };

    // The dates first: a record that cannot be read leaves the values of
    // the one before as they were.
    wcs_date completion, update;
    // An empty date is allowed and stays undefined. The century comes from field 5: "A" means
    // 1900, anything else 2000, so "850312" is 1985 with "A" and 2085 without it.
    if (!text(14).empty() && !wcs_decode_date(text(14), text(5) == "A" ? 1900 : 2000, completion))
        return bad_date("completion date", 14);
    if (!text(10).empty()) {
        // Here the two-digit year picks the century itself: 85 to 99 fall in the 1900s, 00 to 84
        // in the 2000s. The digit check guards std::stoi; a malformed field gets 0 and is then
        // refused by wcs_decode_date.
        const int yy = wcs_all_digits(text(10), 6) ? std::stoi(text(10).substr(0, 2)) : 0;
        if (!wcs_decode_date(text(10), yy > 84 ? 1900 : 2000, update)) return bad_date("last update", 10);
    }
    // From here on nothing fails, so the values change as a whole. The raw cuts were already
    // replaced above: after a bad date, cut() shows the refused line while these members still
    // hold the previous record.
    completion_date = completion;
    last_update = update;

    api_number = text(3);
    operator_name = text(6);
    lease = text(7);
    well_number = text(8);
    well_name = lease + " " + well_number;
    field_name = text(9);
    county = text(2);
    // Cleared first so that the previous record's state cannot carry over, whatever the lookup
    // does with an unknown code.
    state.clear();
    us_state_name(str_to_int_def(text(1), 0), state);
    total_depth = str_to_real_def(text(15), undefined_value);
    easting = str_to_real_def(text(21), undefined_value);
    northing = str_to_real_def(text(22), undefined_value);
    const double lat = str_to_real_def(text(23), undefined_value);
    const double lon = str_to_real_def(text(24), undefined_value);
    // The field holds degrees times 100000 without a decimal point: "2951234" gives 29.51234.
    // Undefined is tested before scaling, because a divided marker would no longer compare equal
    // to undefined_value.
    latitude = lat == undefined_value ? undefined_value : lat / 100000.0;
    // The file's longitude is unsigned west, so the sign is turned: "9512345" gives -95.12345.
    longitude = lon == undefined_value ? undefined_value : -(lon / 100000.0);
    // 99999 marks an unknown elevation; so does a field that is not a number.
    const double elev = str_to_real_def(text(26), undefined_value);
    elevation_defined = text(26) != "99999" && elev != undefined_value;
    // An unknown elevation is stored as 0, not as undefined_value, so users must look at
    // elevation_defined to tell it from a real 0.
    elevation = elevation_defined ? elev : 0.0;
    status = text(16);
    std::string description;
    // Symbol and colour follow from the status code in field 16; the description is not kept in
    // the record.
    well_status_symbol(status, description, symbol_number, colour);
    generation = wcs_generation_text(text(4));
    location_type = wcs_location_type_text(text(12));
    data_source = wcs_data_source_text(text(17));
    metadata = wcs_location_method_text(text(18));
    tobin_grid = text(19);
    ground_flag = text(25) == "G" ? "Ground Only" : "n/a";
    field_11 = text(11);
    return true;
}

// ------------------------------------------------------------ TOBIN2GU

namespace {

// One datasheet item: key identifies its switch in the settings, title is the heading written to
// row 0 of its column.
struct tobin_item {
    const char* key;
    const char* title;
};

// The items of the TOBIN2GU section in the order their values are written.
constexpr tobin_item tobin_items[] = {
    {"API_NUMBER", "API#"},    {"COMPLETION_DATE", "Completed"}, {"COUNTY", "County"},
    {"DATA_SOURCE", "Source"}, {"EASTING", "Easting"},           {"ELEVATION", "Elevation"},
    {"FIELD", "Field"},        {"GENERATION", "Generation"},     {"LAST_UPDATE", "Last Update"},
    {"LATITUDE", "Latitude"},  {"LEASE", "Lease"},               {"LOCATION_TYPE", "Loc.Type"},
    {"LONGITUDE", "Longitude"}, {"METADATA", "Metadata"},        {"NORTHING", "Northing"},
    {"OPERATOR", "Operator"},  {"STATE", "State"},               {"STATUS", "Status"},
    {"SYMBOL", "Symbol"},      {"TOTAL_DEPTH", "TD"},            {"WELL_NAME", "Well Name"},
    {"WELL_NUMBER", "Well Number"},
};
// The position in the table is the item's identity: options.items, the included and column arrays
// and the cases of wcs_item_text all use it. Inserting or moving an entry means renumbering those
// cases.
constexpr int tobin_item_count = static_cast<int>(std::size(tobin_items));

// Leaves the cell blank for an undefined number, so the huge negative marker does not reach the
// datasheet.
std::string wcs_number_cell(int decimals, double value)
{
    return value == undefined_value ? std::string() : format_real(decimals, value);
}

// Text of one item of the current record, by its index in tobin_items. Eastings, northings,
// elevation and depth are written without decimals; latitude and longitude get six, enough for the
// five the file carries.
std::string wcs_item_text(const tobin_wcs_object& r, int item)
{
    switch (item) {
    case 0: return r.api_number;
    case 1: return r.completion_date.short_text();
    case 2: return r.county;
    case 3: return r.data_source;
    case 4: return wcs_number_cell(0, r.easting);
    case 5: return r.elevation_defined ? wcs_number_cell(0, r.elevation) : "n/a";
    case 6: return r.field_name;
    case 7: return r.generation;
    case 8: return r.last_update.short_text();
    case 9: return wcs_number_cell(6, r.latitude);
    case 10: return r.lease;
    case 11: return r.location_type;
    case 12: return wcs_number_cell(6, r.longitude);
    case 13: return r.metadata;
    case 14: return wcs_number_cell(0, r.northing);
    case 15: return r.operator_name;
    case 16: return r.state;
    case 17: return r.status;
    case 18: return ints_to_slash_text(r.symbol_number, r.colour);
    case 19: return wcs_number_cell(0, r.total_depth);
    case 20: return r.well_name;
    case 21: return r.well_number;
    default: return {};
    }
}

} // namespace

std::vector<std::string> tobin_wcs_item_keys()
{
    std::vector<std::string> keys;
    for (const tobin_item& item : tobin_items) keys.emplace_back(item.key);
    return keys;
}

io_error tobin_wcs_to_datasheet(const tobin_import_options& options, datasheet_grid& grid, run_context& context)
{
    bool included[tobin_item_count];
    int column[tobin_item_count];
    for (int i = 0; i < tobin_item_count; ++i) {
        const std::size_t k = static_cast<std::size_t>(i);
        // A shorter options.items is accepted: items without an entry get the default choice,
        // which is not included.
        const tobin_item_choice choice = k < options.items.size() ? options.items[k] : tobin_item_choice{};
        included[i] = choice.included;
        column[i] = choice.column;
        // Column 0 holds the row numbers: an item set to it (or to no column) is left out.
        if (column[i] < 1) included[i] = false;
    }
    tobin_wcs_object reader(context);
    // Loaded before the grid is touched, so a missing or unreadable file leaves the datasheet as
    // it was.
    if (io_error e = reader.load_file(options.input_file)) return e;

    // Every column but the row numbers is set to 'T' first, chosen or not. The symbol column gets
    // its 'S' in the loop below, so swapping the two loops would lose it.
    for (int c = 1; c < grid.ColCount(); ++c) set_datasheet_column_letter(c, 'T');
    for (int i = 0; i < tobin_item_count; ++i) {
        if (!included[i]) continue;
        grid.SetCell(column[i], 0, tobin_items[i].title);
        if (std::string(tobin_items[i].key) == "SYMBOL") set_datasheet_column_letter(column[i], 'S');
    }
    int row = 1;
    // The flag is tested before reading, not after, because the last record may arrive with
    // end_flag already set and still needs its row. The break covers both an unreadable line and a
    // file that ends in skipped lines; error_text tells them apart afterwards.
    while (!reader.end_flag) {
        if (!reader.read_next_record()) break;
        if (row >= grid.RowCount()) grow_datasheet_rows(grid);
        // If two items name the same column, the later one in the table overwrites the earlier
        // one, in the heading as well as in the rows.
        for (int i = 0; i < tobin_item_count; ++i)
            if (included[i]) grid.SetCell(column[i], row, wcs_item_text(reader, i));
        ++row;
    }
    // A line that cannot be read ends the import; the rows written stay.
    if (!reader.error_text.empty()) return {io_error_code::bad_format, reader.error_text};
    return {};
}

void register_tobin_wcs_routines() { register_routine(routine::tobin_wcs_to_datasheet, tobin_wcs_to_datasheet); }
