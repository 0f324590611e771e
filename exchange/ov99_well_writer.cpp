/*
 * Loads tab-separated table and zone files of one well, and a list of stratigraphic units, into a
 * project database through TdmLoad. TSaveWell inserts the Location row in the first import that
 * finds BhId at -1, so coordinates, total depth and symbol must be set before then. Table lines
 * are split into fields, their leading columns become depths, and a writer chosen by table name
 * stores the rest; zone lines become symbol or pattern rows directly. A depth that cannot be read
 * travels as ov99_no_value, so test it with ov99_has_value before storing it.
 */
#include "exchange/ov99_well_writer.h"

#include <cmath>
#include <filesystem>
#include <sstream>

#include "boreholedb/borehole_queries.h"
#include "boreholemanager/project_maintenance.h"
#include "core/globals.h"
#include "core/message_box.h"
#include "core/services.h"
#include "core/number_text.h"
#include "platform/text_encoding.h"
#include "platform/safe_file_write.h"

namespace {

// The limit lies one percent inside the marker, so ov99_no_value itself fails the test without
// relying on an exact comparison of reals.
bool ov99_has_value(double depth) { return depth > ov99_no_value * 0.99; }

// Whether text holds key, ignoring case.
bool ov99_holds(const std::string& text, const std::string& key)
{
    // Only the text is converted to capitals, so key must be passed in capitals or it can never
    // match. The key may stand anywhere in the text.
    return upper_case(text).find(key) != std::string::npos;
}

// A whole number, or the fallback when the text is not one.
int32_t ov99_whole_number(const std::string& text, int32_t fallback)
{
    std::string t = text;
    trim_text(t);
    if (t.empty()) return fallback;
    return str_to_int_def(t, fallback);
}

std::string ov99_folder_of(const std::string& file)
{
    const size_t separator = file.find_last_of("/\\");
    return separator == std::string::npos ? std::string() : file.substr(0, separator);
}

std::string ov99_extension_of(const std::string& file)
{
    const std::string name = std::filesystem::path(file).filename().string();
    // Searching the file name alone keeps a dot in a folder name from being taken for the
    // extension. The dot is part of the result: "well.v2.txt" gives ".txt".
    const size_t dot = name.find_last_of('.');
    return dot == std::string::npos ? std::string() : name.substr(dot);
}

} // namespace

// Turns a field into a depth below the top of the hole. With an elevation of 500, the text "480"
// in ov99_elevation mode gives 500 - 480 = 20, and "-20" in ov99_negative_depth mode also gives
// 20. Empty, unreadable or non-finite text gives ov99_no_value in every mode, before any sign
// change or subtraction could disguise it.
double ov99_to_depth(const std::string& text, int mode, double elevation)
{
    std::string t = text;
    trim_text(t);
    double value = 0;
    if (t.empty() || !try_str_to_real(t, value) || !std::isfinite(value)) return ov99_no_value;
    switch (mode) {
    case ov99_elevation: return elevation - value;
    case ov99_negative_depth: return -value;
    default: return value;
    }
}

// An index outside the fields gives an empty string instead of failing. Callers depend on this
// because split_ov99_line removes trailing empty fields, so a short line may lack the column they
// ask for.
const std::string& ov99_fields::at(int i) const
{
    static const std::string empty;
    return i >= 0 && i < static_cast<int>(fields.size()) ? fields[static_cast<size_t>(i)] : empty;
}

// Splits at tabs and keeps inner empty fields, so that a column keeps its position. Trailing empty
// fields are dropped: "10", "20" and two empty columns give a count of 2, and a blank line gives
// 0. Text after the first max_fields fields is ignored.
ov99_fields split_ov99_line(const std::string& line, int max_fields)
{
    ov99_fields out;
    size_t start = 0;
    while (static_cast<int>(out.fields.size()) < max_fields) {
        const size_t tab = line.find('\t', start);
        out.fields.push_back(line.substr(start, tab == std::string::npos ? std::string::npos : tab - start));
        if (tab == std::string::npos) break;
        start = tab + 1;
    }
    for (auto& field : out.fields) trim_text(field);
    out.count = static_cast<int>(out.fields.size());
    while (out.count > 0 && out.fields[static_cast<size_t>(out.count - 1)].empty()) --out.count;
    out.fields.resize(static_cast<size_t>(out.count));
    return out;
}

// The first field decides the kind of row, and the first matching keyword wins. A line with none
// of the keywords keeps the row's initial kind, which ImportZone passes over. Depths are converted
// here but not checked, so the caller must test them before inserting.
ov99_zone_row parse_ov99_zone_line(const std::string& line, int mode, double elevation)
{
    const ov99_fields f = split_ov99_line(line, 6);
    ov99_zone_row row;
    const std::string& key = f.at(0);
    if (ov99_holds(key, "SYMBOL:")) {
        row.what = ov99_zone_row::kind::symbol;
        row.symbol.Depth = ov99_to_depth(f.at(1), mode, elevation);
        row.symbol.SymbolTypeId = ov99_whole_number(f.at(2), 1);
        row.symbol.Color = 0;
        row.symbol.Comment = first_characters(f.at(3), 80);
    } else if (ov99_holds(key, "TEXT:")) {
        row.what = ov99_zone_row::kind::symbol;
        row.symbol.Depth = ov99_to_depth(f.at(1), mode, elevation);
        // A text line is stored as a symbol row with type 0; its words are in the third field, as
        // there is no symbol number between depth and text.
        row.symbol.SymbolTypeId = 0;
        row.symbol.Color = 0;
        row.symbol.Comment = first_characters(f.at(2), 80);
    } else if (ov99_holds(key, "PATTERN:")) {
        row.what = ov99_zone_row::kind::pattern;
        row.pattern.Depth1 = ov99_to_depth(f.at(1), mode, elevation);
        row.pattern.Depth2 = ov99_to_depth(f.at(2), mode, elevation);
        row.pattern.Pattern.number = ov99_whole_number(f.at(3), 2);
        std::string size = f.at(4);
        double density = 0;
        // A missing, unreadable or non-finite size falls back to 3.0, just as an unreadable
        // pattern number above falls back to 2, so the row is still written.
        row.pattern.Pattern.density = !size.empty() && try_str_to_real(size, density) && std::isfinite(density)
                                          ? density
                                          : 3.0;
        row.pattern.Pattern.background = 16776960;
        row.pattern.Pattern.foreground = 0;
        row.pattern.Pattern.thickness = 1;
        row.pattern.Comment = first_characters(f.at(5), 80);
    }
    return row;
}

// Asks the Borehole Manager's file dialog first and the exchange dialog only when that hook is not
// set. An empty result means either that nothing was chosen or that neither hook is installed;
// callers cannot tell the two apart.
std::string exchange_choose_open_file(const std::string& title, const std::string& filter,
                                      const std::string& folder, const std::string& file)
{
    if (const auto& choose = boreholemanager_hooks().choose_open_files) {
        const std::vector<std::string> chosen = choose(title, filter, folder, false, file);
        return chosen.empty() ? std::string() : chosen.front();
    }
    if (const auto& choose = exchange_dialog_hooks().choose_open_file) return choose(title, filter, folder, file);
    return {};
}

exchange_dialog_services& exchange_dialog_hooks() { return layer_services<exchange_dialog_services>(); }

// ---- The table writers ----

void ov99_line_origin::tell(const std::string& text) const
{
    if (context) context->status(text);
}

// Expects two depth columns, then the lithology name in field 2 and a comment in field 3. The type
// is saved before the row because the row needs its id.
void TSaveLitho::Write(int bh_id, const std::vector<double>& depths, int count,
                       const std::vector<std::string>& fields)
{
    (void)count;
    if (depths.size() < 2) return;
    // GeoType serves as the template for the type's pattern and other settings; working on a copy
    // keeps one line's name out of the next.
    TGeoTypeRec type = GeoType;
    type.Name = first_characters(fields.size() > 2 ? fields[2] : std::string(), 80);
    if (type.Name.empty()) {
        origin.tell("No lithology name in " + origin.file + " line " + std::to_string(origin.line) +
                       "; the line is passed over.");
        return;
    }
    const int id = module_.SaveGeoType(type, load_type_table::lith, false);
    TLithRowRec row;
    row.Depth1 = depths[0];
    row.Depth2 = depths[1];
    row.Comment = fields.size() > 3 ? fields[3] : std::string();
    module_.InsertLithRow(bh_id, id, row);
}

// Writes a row only for a unit whose type already exists; unlike the lithology writer it adds no
// types, and an unknown name is skipped without a message.
void TSaveStrata::Write(int bh_id, const std::vector<double>& depths, int count,
                        const std::vector<std::string>& fields)
{
    (void)count;
    if (fields.empty() || depths.size() < 2) return;
    const int id = module_.FindTypeId(load_type_table::strat, first_characters(fields[0], 80));
    if (id < 0) return;
    TStratRowRec row;
    // A missing depth is passed on as a cleared flag with 0 beside it, so the marker value never
    // reaches the database.
    row.HasDepth1 = ov99_has_value(depths[0]);
    row.Depth1 = row.HasDepth1 ? depths[0] : 0;
    row.HasDepth2 = ov99_has_value(depths[1]);
    row.Depth2 = row.HasDepth2 ? depths[1] : 0;
    module_.InsertStratRow(bh_id, id, row);
}

// Reads the ids of the existing types in ascending order. Value columns are matched to types by
// this position, not by a heading or name. The list is read once, when the writer is made.
TSaveName::TSaveName(TdmLoad& module, load_type_table table) : TSaveTableAlgo(module), table_(table)
{
    const std::string key = load_type_key_name(table);
    db_connection& db = module_.connection();
    db_statement s = db.prepare("Select " + exchange_quoted_name(key) + " from " +
                                exchange_quoted_name(load_type_table_name(table)) + " order by " +
                                exchange_quoted_name(key));
    if (!s.valid()) throw database_error(db.last_error());
    while (s.next_row()) ids_.push_back(static_cast<int32_t>(s.integer(0)));
}

// Extends the list until position i exists. With two types present, i = 3 adds "Track 3" and
// "Track 4" and returns the id of the latter. The index must not be negative.
int32_t TSaveName::type_for(int i)
{
    while (static_cast<int>(ids_.size()) <= i)
        ids_.push_back(module_.FindOrAddType("Track " + std::to_string(ids_.size() + 1), table_));
    return ids_[static_cast<size_t>(i)];
}

// An empty field is normal and skipped silently, while text that is not a finite number is
// reported with its file and line. The caller must keep i within fields, as it is not checked
// here.
bool TSaveName::value_of(const std::vector<std::string>& fields, int i, double& value) const
{
    const std::string& text = fields[static_cast<size_t>(i)];
    if (text.empty()) return false;
    if (try_str_to_real(text, value) && std::isfinite(value)) return true;
    origin.tell("'" + text + "' is not a number in " + origin.file + " line " + std::to_string(origin.line) +
                   "; the value is passed over.");
    return false;
}

void TSaveInterval::Write(int bh_id, const std::vector<double>& depths, int count,
                          const std::vector<std::string>& fields)
{
    if (depths.size() < 2) return;
    // Values start after the two depth columns, so column 2 uses the first type. An empty column
    // still holds its place: with only column 3 filled, the value goes to the second type.
    for (int i = 2; i < count && i < static_cast<int>(fields.size()); ++i) {
        double value = 0;
        if (!value_of(fields, i, value)) continue;
        TIntervalRowRec row;
        row.Depth1 = depths[0];
        row.Depth2 = depths[1];
        row.Value = value;
        module_.InsertIntervalRow(bh_id, type_for(i - 2), row);
    }
}

void TSavePoint::Write(int bh_id, const std::vector<double>& depths, int count,
                       const std::vector<std::string>& fields)
{
    if (depths.empty()) return;
    // A point has one depth column, so values start at column 1 and that column uses the first
    // type.
    for (int i = 1; i < count && i < static_cast<int>(fields.size()); ++i) {
        double value = 0;
        if (!value_of(fields, i, value)) continue;
        TPointRowRec row;
        row.Depth = depths[0];
        row.Value = value;
        module_.InsertPointRow(bh_id, type_for(i - 1), row);
    }
}

// ---- The well ----

TSaveWell::TSaveWell(TdmLoad& module, const std::string& name, int depth_decimals, run_context& context)
    : Name(name), DepthDecimals(depth_decimals), module_(module), context_(context)
{
}

void TSaveWell::CreateBorehole()
{
    // The borehole is stored as enabled only when all four values differ from zero.
    const bool enabled = std::fabs(Easting) > 1e-7 && std::fabs(Northing) > 1e-7 && std::fabs(Elevation) > 1e-7 &&
                         std::fabs(TotalDepth) > 1e-7;
    // Symbol holds "number/colour": "5/255" gives symbol 5 and colour 255. Without a slash the
    // whole text is the number and the colour is 0; an unreadable number becomes 14.
    const size_t slash = Symbol.find('/');
    const int32_t symbol = ov99_whole_number(Symbol.substr(0, slash), 14);
    const int32_t colour =
        slash == std::string::npos ? 0 : ov99_whole_number(remove_thousand_separators(Symbol.substr(slash + 1)), 0);
    BhId = module_.InsertBorehole(Name, enabled, Easting, Northing, Elevation, TotalDepth, symbol, colour);
    // BhId also serves as the "not created yet" mark, so carrying on with -1 would attach rows to
    // no borehole and make the next import insert again.
    if (BhId == -1)
        throw database_error("Could not locate the new borehole '" + Name + "' to continue with the import.");
}

// On success, file holds the path actually read, which may be one the user picked, so that later
// messages name the right file. On false, lines is left untouched and the caller gives up this
// file; refusing or cancelling the search adds no status line.
bool TSaveWell::LoadTableFile(const std::string& table_name, std::string& file, std::vector<std::string>& lines)
{
    namespace fs = std::filesystem;
    // With the error code, a file system error counts as "not found" and leads to the question
    // below instead of throwing.
    std::error_code ec;
    if (!fs::is_regular_file(fs::path(file), ec)) {
        if (message_dialog(dialog_kind::error,
                           "Unable to find the file [" + file + "]. Do you want to browse for the file?",
                           dialog_button::yes | dialog_button::no, dialog_result::no) != dialog_result::yes)
            return false;
        const std::string extension = ov99_extension_of(file);
        // For the table LITHOLOGY and a file ending in ".txt" this gives "LITHOLOGY
        // *.txt|*.txt|All Files (*.*)|*.*".
        const std::string filter =
            table_name + " *" + extension + "|*" + extension + "|All Files (*.*)|*.*";
        const std::string chosen =
            exchange_choose_open_file("Open", filter, ov99_folder_of(file), fs::path(file).filename().string());
        if (chosen.empty()) return false;
        file = chosen;
        if (!fs::is_regular_file(fs::path(file), ec)) return false;
    }
    std::string bytes;
    if (!read_whole_file(file, bytes)) {
        context_.status("The file " + file + " cannot be read.");
        return false;
    }
    lines = split_lines(decode_file_text(bytes));
    return true;
}

void TSaveWell::ImportTable(const std::string& table_name, const std::string& file_name, int depth_columns,
                            int mode)
{
    context_.status("Importing " + table_name + " table '" + file_name + "' ...");
    if (depth_columns != 1 && depth_columns != 2) return;
    // The borehole is inserted before the table name and file are checked, so it is created even
    // when no table row follows.
    if (BhId == -1) CreateBorehole();
    std::unique_ptr<TSaveTableAlgo> writer;
    if (same_text_ci(table_name, "GEOCHEMISTRY")) writer = std::make_unique<TSaveInterval>(module_);
    else if (same_text_ci(table_name, "LITHOLOGY")) writer = std::make_unique<TSaveLitho>(module_);
    else if (same_text_ci(table_name, "ELOGS")) writer = std::make_unique<TSavePoint>(module_);
    else return;

    std::string file = file_name;
    std::vector<std::string> lines;
    if (!LoadTableFile(table_name, file, lines)) return;
    writer->origin.file = file;
    writer->origin.context = &context_;
    for (size_t n = 0; n < lines.size(); ++n) {
        const ov99_fields f = split_ov99_line(lines[n], ov99_max_fields);
        // Lines are counted from 1, and blank ones count too, so the number agrees with what a
        // text editor shows.
        writer->origin.line = static_cast<int>(n + 1);
        if (f.count > 0) {
            std::vector<double> depths;
            bool depths_ok = true;
            for (int d = 0; d < depth_columns; ++d) {
                depths.push_back(ToDepth(f.at(d), mode));
                depths_ok = depths_ok && ov99_has_value(depths.back());
            }
            // A heading line, or a line whose depths cannot be read, would
            // give rows at no depth: it is reported and passed over.
            if (!depths_ok)
                context_.status("No depth in " + file + " line " + std::to_string(n + 1) +
                               "; the line is passed over.");
            else
                writer->Write(BhId, depths, f.count, f.fields);
        }
        context_.progress(static_cast<double>(n + 1) / static_cast<double>(lines.size()));
    }
}

void TSaveWell::ImportZone(const std::string& file_name, int mode)
{
    context_.status("Importing zone '" + file_name + "' ...");
    if (BhId == -1) CreateBorehole();
    std::string file = file_name;
    std::vector<std::string> lines;
    if (!LoadTableFile("Zone", file, lines)) return;
    for (size_t n = 0; n < lines.size(); ++n) {
        const ov99_zone_row row = parse_ov99_zone_line(lines[n], mode, Elevation);
        // For a line of no known kind this result has no meaning; the test below checks the kind
        // first, so such lines are passed over without a message.
        const bool depths_ok =
            row.what == ov99_zone_row::kind::symbol
                ? ov99_has_value(row.symbol.Depth)
                : ov99_has_value(row.pattern.Depth1) && ov99_has_value(row.pattern.Depth2);
        if (row.what != ov99_zone_row::kind::none && !depths_ok)
            context_.status("No depth in " + file + " line " + std::to_string(n + 1) +
                           "; the line is passed over.");
        else if (row.what == ov99_zone_row::kind::symbol)
            module_.InsertSymbolRow(BhId, row.symbol);
        else if (row.what == ov99_zone_row::kind::pattern)
            module_.InsertPatternRow(BhId, row.pattern);
        context_.progress(static_cast<double>(n + 1) / static_cast<double>(lines.size()));
    }
}

// Each unit runs from its own depth down to the next depth given, and the last one to TotalDepth.
// With depths 10, none and 30 and a total depth of 100, the units get 10 to 30, 30 to 30 and 30 to
// 100; the middle one is written only with include_blank.
void TSaveWell::ImportStratigraphy(const std::vector<std::string>& units, const std::vector<double>& depths,
                                   bool include_blank)
{
    context_.status("Importing stratigraphy ...");
    if (BhId == -1) CreateBorehole();
    TSaveStrata writer(module_);
    // A first unit without a depth starts at the top of the hole.
    double top = 0;
    // Units and depths are paired by position; extra entries in the longer list are ignored.
    const size_t n = std::min(units.size(), depths.size());
    for (size_t i = 0; i < n; ++i) {
        const bool has_depth = ov99_has_value(depths[i]);
        if (has_depth) top = depths[i];
        double base = TotalDepth;
        for (size_t j = i + 1; j < n; ++j)
            if (ov99_has_value(depths[j])) {
                base = depths[j];
                break;
            }
        if (has_depth || include_blank) writer.Write(BhId, {top, base}, 1, {units[i]});
        // A following unit without a depth starts where this one ended, even if this one was not
        // written.
        top = base;
    }
}
