// The borehole text file: TdmLoad::ExportBhFiles writes one tagged text
// file per borehole, TdmLoad::CompileBhFile reads one back in two passes
// (a tag scan that fills the header and the block ranges, then the
// database writes), with the row parsers, depth validators and the error
// log entries of the reader.
#include "exchange/borehole_text_file.h"

#include <QString>

#include <algorithm>
#include <array>
#include <cmath>
#include <filesystem>
#include <stdexcept>

#include "boreholedb/borehole_queries.h"
#include "core/error_object.h"
#include "core/globals.h"
#include "core/message_box.h"
#include "core/run_context.h"
#include "core/number_text.h"
#include "core/settings_store.h"
#include "core/status.h"
#include "platform/database.h"
#include "platform/safe_file_write.h"

namespace {

constexpr const char* crlf = "\r\n";

// A tolerance test instead of equality: with a negative marker, the scaled bound lies slightly
// above it, so the marker still counts as blank after small rounding, as does anything below it.
// Ordinary negative depths such as -5 must stay above the bound, because the validators treat them
// differently from blanks.
bool is_blank(double value) { return value <= exchange_blank_real * 0.999999; }

// The next TAB field as a real: the blank marker when it is missing or
// not a number.
double take_real(std::string& rest)
{
    // The field is cut from rest even when it does not parse, so the next call reads the next
    // column. The row parsers rely on this: their calls must stay in the column order of the file.
    std::string field;
    take_token(rest, '\t', field);
    double value = 0;
    return bh_read_real(field, value) ? value : exchange_blank_real;
}

// Cuts the next TAB field from rest and turns it into a colour. A missing or blank field gives 0,
// so a row without a colour is still accepted.
int32_t take_colour(std::string& rest)
{
    std::string field;
    take_token(rest, '\t', field);
    field = bh_trimmed(field);
    return field.empty() ? 0 : exchange_colour(field);
}

// The blocks of the reader, in the order of its state.
enum bh_block {
    bComments, bSurvey, bLithology, bStratigraphy, bGeochemistry, bElogs, bWater, bFractures, bSymbols,
    bPatterns, bBitmaps, bText, bVectors, block_count
};
// Indexed by bh_block, so both lists must keep the same order and length. The words are in upper
// case because the scan compares them with an upper-cased line.
const char* const block_words[block_count] = {"COMMENTS", "SURVEY",    "LITHOLOGY", "STRATIGRAPHY", "GEOCHEMISTRY",
                                              "ELOGS",    "WATER",     "FRACTURES", "SYMBOLS",      "PATTERNS",
                                              "BITMAPS",  "TEXT",      "VECTORS"};

// The header tags, in the order the scan tests them.
enum header_tag { hEnabled, hId, hRange, hTownship, hLegal, hSection, hLongitude, hLatitude, hEasting,
                  hNorthing, hElevation, hTd, hSymbol, header_count };
// Indexed by header_tag. The scan searches for the whole text with both brackets, so a closing tag
// such as </ID> does not match <ID> and is passed over.
const char* const header_tags[header_count] = {"<ENABLED>",  "<ID>",       "<RANGE>",    "<TOWNSHIP>", "<LEGAL>",
                                               "<SECTION>",  "<LONGITUDE>", "<LATITUDE>", "<EASTING>",  "<NORTHING>",
                                               "<ELEVATION>", "<TD>",      "<SYMBOL>"};

// ---- Writer ----

// A date as the file writes it: ISO 8601.
std::string iso_date(const std::string& stored)
{
    // Position 10 is the gap between date and time: "2001-05-04 13:20:00" has 19 characters and
    // becomes "2001-05-04T13:20:00". A shorter text, such as a date alone, is written as it
    // stands.
    std::string text = stored;
    if (text.size() >= 19 && text[10] == ' ') text[10] = 'T';
    return text;
}

struct bh_writer_type {
    int id;
    std::string name;
};

// Reads id and name pairs in the order of the query. That order becomes the column order of the
// value blocks and the line order of the title files, so the two agree only while both use the
// same list.
std::vector<bh_writer_type> writer_types(db_connection& db, const char* sql)
{
    db_statement s = db.prepare(sql);
    if (!s.valid()) throw database_error(db.last_error());
    std::vector<bh_writer_type> types;
    while (s.next_row()) types.push_back({static_cast<int>(s.integer(0)), s.text(1)});
    // next_row gives false at the end of the rows and also on a failure, so the loop alone cannot
    // tell a complete list from a broken one.
    if (s.failed()) throw database_error(db.last_error());
    return types;
}

// Describes one block that is a plain dump of a query. separators holds the character between
// neighbouring columns, so it must be one shorter than the number of fields: the seven pattern
// fields take six characters, "\t\t///\t", which pack type, size and the two colours into one TAB
// field.
struct bh_table_block {
    const char* word;
    const char* fields;
    const char* from;
    const char* separators;
    // The blocks that join a type table give the column with its table alias here, because the
    // name goes unchanged into the WHERE clause.
    const char* bh_column = "BhId";
};

// The blocks written by write_table_block, in file order around the
// geochemistry and elog walks.
const bh_table_block bitmap_block = {"Bitmaps", "Depth1, Depth2, Header, Footer, Filename", "Bitmap", "\t\t\t\t"};
// Lithology and stratigraphy rows carry the type's name instead of its id, since the reader looks
// types up by name and makes the ones it does not find. The inner join leaves out rows whose type
// id has no entry in the type table.
const bh_table_block later_blocks[] = {
    {"Fractures", "Depth, Azimuth, Inclination, Color, Radius, Aperture", "Fracture", "\t\t\t\t\t"},
    {"Lithology", "l.Depth1, l.Depth2, lt.Name",
     "Lithology l inner join LithType lt on (l.LithTypeId=lt.LithTypeId)", "\t\t", "l.BhId"},
    {"Patterns", "Depth1, Depth2, PatternTypeId, PatternSize, Background, Foreground, Comment", "Pattern",
     "\t\t///\t"},
    {"Stratigraphy", "s.Depth1, s.Depth2, st.Name",
     "Stratigraphy s inner join StratType st on (s.StratTypeId=st.StratTypeId)", "\t\t", "s.BhId"},
    {"Survey", "Depth, Azimuth, Inclination", "Orientation", "\t\t"},
    {"Symbols", "Depth, SymbolTypeId, Color, Comment", "Symbol", "\t/\t"},
    {"Vectors", "Depth, Azimuth, Inclination, Color, [Value]", "Vector", "\t\t\t\t"},
    {"Water", "[Date], Depth1, Depth2", "Aquifer", "\t\t"},
};

std::string upper_word(const char* word) { return upper_case(word); }

void write_table_block(db_connection& db, std::string& out, const bh_table_block& block, int bh_id)
{
    db_statement s = db.prepare(std::string("SELECT ") + block.fields + " FROM " + block.from + " WHERE " +
                                block.bh_column + "=" + std::to_string(bh_id));
    if (!s.valid()) throw database_error(db.last_error());
    const std::string word = upper_word(block.word);
    out += "<" + word + ">" + crlf;
    // Only the water block starts with a date. It is recognised by its table name, so renaming
    // that table in later_blocks without changing this test would write the date in its stored
    // form.
    const bool is_water = std::string(block.from) == "Aquifer";
    while (s.next_row()) {
        for (int c = 0; c < s.column_count(); ++c) {
            if (c > 0) out += block.separators[c - 1];
            const std::string text = bh_cell_text(s, c);
            out += is_water && c == 0 ? iso_date(text) : text;
        }
        out += crlf;
    }
    if (s.failed()) throw database_error(db.last_error());
    // Both tags are written even when the borehole has no rows. The reader then finds two adjacent
    // tags and takes the block as empty without logging anything.
    out += "</" + word + ">" + crlf + crlf;
}

// One line per depth (pair), one column per type of the list; a line
// carries at most one value per type, and a row whose type is not in the
// list is passed over.
void write_value_block(db_connection& db, std::string& out, const char* word, const std::string& sql, int depths,
                       const std::vector<bh_writer_type>& types)
{
    // The query must return the depths first (one or two columns, as depths says), then the value,
    // then the type id. Its rows must be sorted by depth and then by type id, and types must be in
    // ascending id order, or values of one depth would be spread over several lines.
    db_statement s = db.prepare(sql);
    if (!s.valid()) throw database_error(db.last_error());
    struct row {
        std::string d1, d2, value;
        int type;
    };
    // All rows are read before any is written, because building a line looks ahead to see whether
    // the next row still belongs to it. Depths are kept as the text that is written, so two rows
    // share a line only when their depths print alike.
    std::vector<row> rows;
    while (s.next_row()) {
        row r;
        r.d1 = bh_cell_text(s, 0);
        if (depths == 2) r.d2 = bh_cell_text(s, 1);
        r.value = bh_cell_text(s, depths);
        r.type = static_cast<int>(s.integer(depths + 1));
        rows.push_back(std::move(r));
    }
    if (s.failed()) throw database_error(db.last_error());
    // A sorted copy of the ids for the binary search; the order of types itself decides the
    // columns and is left alone.
    std::vector<int> known;
    for (const bh_writer_type& t : types) known.push_back(t.id);
    std::sort(known.begin(), known.end());
    const auto listed = [&](int type) { return std::binary_search(known.begin(), known.end(), type); };

    out += std::string("<") + word + ">" + crlf;
    size_t i = 0;
    // Each pass writes one line. With types 1, 2 and 3 and the rows (10, 20, type 1, 5) and (10,
    // 20, type 3, 7), the line is 10, 20, 5, an empty field, 7. A second type 1 value at the same
    // depths finds its column already passed and opens another line with those depths. Each pass
    // takes at least its first row, so the loop ends.
    while (true) {
        while (i < rows.size() && !listed(rows[i].type)) ++i;
        if (i >= rows.size()) break;
        const std::string d1 = rows[i].d1, d2 = rows[i].d2;
        std::string line = depths == 2 ? d1 + "\t" + d2 : d1;
        for (const bh_writer_type& t : types) {
            // The TAB is written for each type, with or without a value. The reader assigns values
            // by column position, so leaving it out would shift the later values to the wrong
            // type.
            line += '\t';
            while (i < rows.size() && !listed(rows[i].type)) ++i;
            if (i < rows.size() && rows[i].type == t.id && rows[i].d1 == d1 && rows[i].d2 == d2) {
                line += rows[i].value;
                ++i;
            }
        }
        out += line + crlf;
    }
    out += std::string("</") + word + ">" + crlf + crlf;
}

// Writes a tag, its value on a line of its own and the closing tag. An empty value still gets its
// line, which the reader takes as the value line after the tag.
void write_element(std::string& out, const char* word, const std::string& value, bool empty_line = true)
{
    out += std::string("<") + word + ">" + crlf + value + crlf + "</" + word + ">" + crlf;
    if (empty_line) out += crlf;
}

// The comment text with CR LF line ends.
std::string comment_lines(const std::string& text)
{
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\r') {
            out += crlf;
            // A CR LF pair is taken as one line end; without this step the LF would add a second
            // one. "a\rb\r\nc\nd" comes out as four lines, each break a CR LF.
            if (i + 1 < text.size() && text[i + 1] == '\n') ++i;
        } else if (text[i] == '\n') {
            out += crlf;
        } else {
            out += text[i];
        }
    }
    return out;
}

// Finds a column of the current row by name, without regard to case, because the location query
// selects all columns and their positions are not fixed. A column that the table lacks gives empty
// text, so the export goes on with an empty element.
std::string column_text(db_statement& s, const char* column)
{
    for (int c = 0; c < s.column_count(); ++c)
        if (same_text_ci(s.column_name(c), column)) return bh_cell_text(s, c);
    return {};
}

// One type name per line, in the order of the value columns. The import assigns titles to columns
// by line position, so the order matters as much as the names.
bool write_title_file(const std::string& file, const std::vector<bh_writer_type>& types)
{
    std::string out;
    for (const bh_writer_type& t : types) out += t.name + crlf;
    return write_file_safely(file, out).empty();
}

} // namespace

// Decides whether a borehole name can be used as a file name inside the export folder. It refuses
// an empty name, control characters, the listed separators and wildcards, and two dots in a row
// anywhere, so "A..1" is refused as well as "../A".
bool bh_safe_file_name(const std::string& name)
{
    if (name.empty() || name.find("..") != std::string::npos) return false;
    // The character is unsigned so that bytes above 0x7F, as in UTF-8 letters, do not turn
    // negative and fail the control character test.
    for (unsigned char c : name)
        if (c < 0x20 || c == 0x7F || std::string("\"*/:<>\\|").find(static_cast<char>(c)) != std::string::npos)
            return false;
    return true;
}

// Writes one file per Location row and then the two title files. The folder is put directly in
// front of the file names, so it must end with a separator. Files appear one by one: an exception
// or a cancel leaves those already written in place.
void TdmLoad::ExportBhFiles(const std::string& folder, run_context& context)
{
    db_connection& db = connection();
    const std::vector<bh_writer_type> interval_types =
        writer_types(db, "SELECT IntervalTypeId, Name FROM IntervalType  ORDER BY IntervalTypeId");
    const std::vector<bh_writer_type> point_types =
        writer_types(db, "SELECT PointTypeId, Name FROM PointType  ORDER BY PointTypeId");

    // The count serves the progress fraction only. The inner block ends the counting statement
    // before the main query is prepared.
    int row_count = 0;
    {
        db_statement count = db.prepare("Select count(*) from Location");
        if (!count.valid() || !count.next_row()) throw database_error(db.last_error());
        row_count = static_cast<int>(count.integer(0));
    }
    db_statement location = db.prepare("Select * from Location");
    if (!location.valid()) throw database_error(db.last_error());
    bool yes_to_all = false;
    int written = 0;
    std::vector<std::string> refused;
    while (location.next_row()) {
        // Counts the visited rows, including those that are refused or that the user declines to
        // overwrite, so the fraction stays in step with row_count.
        ++written;
        const std::string name = column_text(location, "Name");
        int bh_id = 0;
        for (int c = 0; c < location.column_count(); ++c)
            if (same_text_ci(location.column_name(c), "BhId")) bh_id = static_cast<int>(location.integer(c));
        // Names come from imported data: only a plain file name stays
        // inside the folder.
        if (!bh_safe_file_name(name)) {
            // One unusable name does not stop the export: the names are collected and reported
            // together after the last file.
            refused.push_back(name);
            continue;
        }
        const std::string file = folder + name + ".bh";
        std::error_code ec;
        if (!yes_to_all && std::filesystem::exists(file, ec)) {
            const dialog_result answer = message_dialog(
                dialog_kind::confirmation, "File: " + name + ".bh" + " exists.  Delete it?",
                dialog_button::yes | dialog_button::no | dialog_button::cancel | dialog_button::yes_to_all,
                dialog_result::yes);
            // Cancel ends the whole export here, before the title files and the warning about
            // refused names. No skips just this borehole, and yes to all silences the question for
            // the rest of the run.
            if (answer == dialog_result::cancel) return;
            if (answer == dialog_result::no) continue;
            if (answer == dialog_result::yes_to_all) yes_to_all = true;
        }
        context.status("Saving Borehole " + name + " to bh file.");

        // The whole file is built in memory first. A database error halfway through the blocks
        // therefore throws before the file of this borehole is touched.
        std::string out;
        write_element(out, "ENABLED", column_text(location, "Enabled") == "1" ? "YES" : "NO");
        write_element(out, "ID", name);
        write_element(out, "RANGE", column_text(location, "Range"));
        write_element(out, "TOWNSHIP", column_text(location, "Township"));
        write_element(out, "SECTION", column_text(location, "Section"));
        write_element(out, "LEGAL", column_text(location, "Legal"));
        write_element(out, "LONGITUDE", column_text(location, "Longitude"));
        write_element(out, "LATITUDE", column_text(location, "Latitude"));
        write_element(out, "EASTING", column_text(location, "Easting"));
        write_element(out, "NORTHING", column_text(location, "Northing"));
        write_element(out, "ELEVATION", column_text(location, "Elevation"));
        write_element(out, "TD", column_text(location, "TotalDepth"));
        // Symbol type and colour share one line as "type/colour", the form that parse_symbol_text
        // reads back.
        write_element(out, "SYMBOL", column_text(location, "SymbolTypeId") + "/" + column_text(location, "Color"),
                      false);
        write_element(out, "COMMENTS", comment_lines(bh_trimmed(column_text(location, "Comments"))));
        write_table_block(db, out, bitmap_block, bh_id);
        // The sort order of this query and the next one is what write_value_block depends on:
        // depths first, then the type id in the same ascending order as the type lists.
        write_value_block(db, out, "GEOCHEMISTRY",
                          "SELECT Depth1, Depth2, Value, IntervalTypeId  FROM [Interval]  WHERE (BhId=" +
                              std::to_string(bh_id) + ")" + "  ORDER BY Depth1, Depth2, IntervalTypeId ",
                          2, interval_types);
        write_value_block(db, out, "ELOGS",
                          "SELECT Depth, Value, PointTypeId  FROM [Point]  WHERE (BhId=" + std::to_string(bh_id) +
                              ")" + "  ORDER BY Depth, PointTypeId",
                          1, point_types);
        for (const bh_table_block& block : later_blocks) write_table_block(db, out, block, bh_id);

        // write_file_safely gives an empty text on success and the reason on failure, so a text
        // that is not empty ends the export.
        if (const std::string why = write_file_safely(file, out); !why.empty())
            throw std::runtime_error("Cannot create the file " + file + ". " + why);
        if (row_count > 0) context.progress(static_cast<double>(written) / row_count);
    }
    if (location.failed()) throw database_error(db.last_error());

    // The pairs hold pointers so that the type lists are not copied. These files are needed with
    // the boreholes: the value blocks carry no type names, only columns.
    for (const auto& [name, types] : {std::pair{"IData_Column_Titles.txt", &interval_types},
                                      std::pair{"PData_Column_Titles.txt", &point_types}}) {
        if (!write_title_file(folder + name, *types))
            throw std::runtime_error("Cannot write the file " + folder + name + ".");
    }
    if (!refused.empty()) {
        std::string text = "These boreholes were not written: their names cannot be file names:";
        for (const std::string& name : refused) text += "\r\n\"" + name + "\"";
        context.warn(text);
    }
}

// ---- Reader ----

void TdmLoad::LogImportError(TBhFileState& file, int line_index, bool is_error, const std::string& message)
{
    TErrorObj& errors = error_obj();
    // The log is opened by the first problem of a run, so a run without problems never switches
    // it. The previous log file must be remembered before SetLogFile replaces it, since
    // ImportBhFiles puts that name back at the end.
    if (!file.run.error_log_open) {
        file.run.previous_log_file = errors.LogFileName();
        errors.SetLogFile(user_folder + bh_error_log_name);
        errors.SetMode(TErrorMode::log_file);
        errors.ResetErrorCount();
        errors.WriteLog(TErrorSeverity::information, std::string("Borehole File Compilation Errors & Warnings") + crlf,
                        "");
        file.run.error_log_open = true;
    }
    // An index outside the file gives empty line contents. This happens with -1 when the file
    // could not be read, and with an index one past the last line when a header tag ends the file
    // without a value.
    const std::string line =
        line_index >= 0 && line_index < static_cast<int>(file.lines.size()) ? file.lines[line_index] : std::string();
    std::string text = std::string(crlf) + "   File = " + file.path + crlf + "   Line Number = " +
                       std::to_string(line_index) + crlf + "   Line Contents = \"" + line + "\"";
    if (!message.empty()) text += crlf + message;
    errors.Report(is_error ? TErrorSeverity::error : TErrorSeverity::warning, text);
    // Only errors set this flag, which makes ImportBhFiles report a failure. Warnings are counted
    // and logged but leave the result of the run alone.
    if (is_error) file.run.error_logged = true;
    // The import's summary shows the first few.
    ++file.run.problem_count;
    // Keeps the first three problems in short form for the summary. Without a message the line
    // itself is quoted, so the entry still says something.
    if (file.run.first_problems.size() < 3)
        file.run.first_problems.push_back(std::filesystem::path(file.path).filename().string() + ", line " +
                                          std::to_string(line_index) + ": " +
                                          (message.empty() ? "\"" + line + "\"" : message));
}

// Accepts depths from 0 to td, both ends included, and sets the message only on refusal. The blank
// test comes first because a negative blank marker would otherwise be reported as a point above
// the top of the log.
bool TdmLoad::ValidatePointDepth(double depth, std::string& message, double td)
{
    if (is_blank(depth)) message = "Depth is blank";
    else if (depth > td) message = "Point is below log total depth";
    else if (depth < 0) message = "Point is above top of log";
    else return true;
    return false;
}

// Checks an interval and also adjusts it, so callers must store the depths as they are after the
// call. With td 100, the interval 80 to 120 becomes 80 to 100 and -5 to 10 becomes 0 to 10, while
// 110 to 120 is refused.
bool TdmLoad::ValidateIntervalDepths(double& depth1, double& depth2, std::string& message, bool allow_negative_top,
                                     double td)
{
    if (is_blank(depth1)) {
        message = "Starting depth is blank";
        return false;
    }
    if (is_blank(depth2)) {
        message = "Ending depth is blank";
        return false;
    }
    // The ordering must come before the range tests, which take depth1 as the top and depth2 as
    // the bottom. It must come after the blank tests, or a blank marker could be swapped into the
    // other place.
    order_depth_pair(depth1, depth2);
    if (depth1 > td) {
        message = "Interval is below log total depth";
        return false;
    }
    if (depth2 > td) depth2 = td;
    // With allow_negative_top the part above the top is kept as given; the water rows use this.
    // Otherwise an interval that only crosses the top is cut at 0, and one that lies wholly above
    // it is refused.
    if (!allow_negative_top && depth1 < 0) {
        if (depth2 < 0) {
            message = "Interval is above log top";
            return false;
        }
        depth1 = 0;
    }
    return true;
}

// Unlike other intervals, a stratigraphy row may have just one of its two depths. Each test
// therefore looks at the HasDepth flags first, and the pair is ordered only when both are present.
// The flags must be set before this call.
bool TdmLoad::ValidateStratDepths(TStratRowRec& row, std::string& message, double td)
{
    if (!row.HasDepth1 && !row.HasDepth2) {
        message = "Starting depth is blank";
        return false;
    }
    if (row.HasDepth1 && row.HasDepth2) order_depth_pair(row.Depth1, row.Depth2);
    if (row.HasDepth1 && row.Depth1 > td) {
        message = "Interval is below log total depth";
        return false;
    }
    if (row.HasDepth2 && row.Depth2 > td) row.Depth2 = td;
    if (row.HasDepth1 && row.Depth1 < 0) {
        if (row.HasDepth2 && row.Depth2 < 0) {
            message = "Second depth is above log top";
            return false;
        }
        row.Depth1 = 0;
    }
    return true;
}

// The line is taken by value because reading uses it up. All three numbers are required, and the
// depth is not compared with the total depth.
bool TdmLoad::ParseSurveyLine(std::string line, TSurveyRowRec& row, std::string& message)
{
    row.Depth = take_real(line);
    row.Azimuth = take_real(line);
    row.Inclination = take_real(line);
    if (is_blank(row.Depth) || is_blank(row.Azimuth) || is_blank(row.Inclination)) {
        message = "Invalid survey point";
        return false;
    }
    return true;
}

namespace {

// The type of a lithology or stratigraphy row: its place in the index
// list, or a new type made from the name alone (and added to the list).
int geo_type_of(TdmLoad& load, const std::string& field, type_name_list& index, load_type_table table)
{
    // The name is trimmed and cut to the stored width before the lookup, so the same text is used
    // for finding a type and for making one. An empty name gives -1, which the callers report as
    // an invalid type.
    const std::string name = first_characters(bh_trimmed(field), exchange_name_width);
    if (name.empty()) return -1;
    const int at = index.find(name);
    if (at >= 0) return index.id(at);
    TGeoTypeRec record;
    TdmLoad::ParseTypeLine(name, record);
    const int id = load.SaveGeoType(record, table, false);
    // A new type joins the list at once, so the next row with this name finds it instead of saving
    // it again. A negative id means that the type could not be saved, and it stays out of the
    // list.
    if (id >= 0) index.add(name, id);
    return id;
}

// The name of a type that the index list just gained, kept for the summary.
void note_new_type(const type_name_list& index, int type_id, std::vector<std::string>& names)
{
    // Called after the list has grown. The name is taken from the list rather than from the row,
    // so the summary shows it as it was entered there.
    for (int i = 0; i < index.size(); ++i)
        if (index.id(i) == type_id) {
            names.push_back(index.name(i));
            return;
        }
}

} // namespace

// Reads depths, type name and comment. The depths are checked before the type is looked up,
// because the lookup can create a type; a row refused for its depths therefore leaves no new type
// behind.
bool TdmLoad::ParseLithLine(std::string line, double td, type_name_list& lith_index, TLithRowRec& row, int& type_id,
                            std::string& message)
{
    row = TLithRowRec{};
    row.Depth1 = take_real(line);
    row.Depth2 = take_real(line);
    if (!ValidateIntervalDepths(row.Depth1, row.Depth2, message, false, td)) return false;
    std::string field;
    take_token(line, '\t', field);
    type_id = geo_type_of(*this, field, lith_index, load_type_table::lith);
    if (type_id < 0) {
        message = "Invalid Lithology type.";
        return false;
    }
    row.TypeIndex = lith_index.find(bh_trimmed(field));
    // The comment is whatever remains after the third field, so TABs inside it are kept up to the
    // width limit.
    row.Comment = first_characters(line, exchange_comment_width);
    return true;
}

bool TdmLoad::ParseStratLine(std::string line, double td, type_name_list& strat_index, TStratRowRec& row,
                             int& type_id, std::string& message)
{
    row = TStratRowRec{};
    row.Depth1 = take_real(line);
    row.Depth2 = take_real(line);
    // The flags record which depths the file gave, and ValidateStratDepths relies on them. A blank
    // depth still holds the marker value in its field, so it must be read together with its flag.
    row.HasDepth1 = !is_blank(row.Depth1);
    row.HasDepth2 = !is_blank(row.Depth2);
    if (!ValidateStratDepths(row, message, td)) return false;
    std::string field;
    take_token(line, '\t', field);
    type_id = geo_type_of(*this, field, strat_index, load_type_table::strat);
    if (type_id < 0) {
        message = "Invalid Stratigraphy type.";
        return false;
    }
    row.TypeIndex = strat_index.find(bh_trimmed(field));
    return true;
}

namespace {

// The depth, azimuth, inclination and colour that fracture and vector
// rows begin with: a depth inside the log and an azimuth are required, a
// blank inclination is 0.
bool take_oriented_point(std::string& line, double td, double& depth, double& azimuth, double& inclination,
                         int32_t& colour, std::string& message)
{
    depth = take_real(line);
    if (!TdmLoad::ValidatePointDepth(depth, message, td)) return false;
    azimuth = take_real(line);
    if (is_blank(azimuth)) {
        message = "Azimuth is blank.";
        return false;
    }
    inclination = take_real(line);
    if (is_blank(inclination)) inclination = 0;
    colour = take_colour(line);
    return true;
}

// The next real, or the default when it is blank.
double take_real_or(std::string& line, double default_value)
{
    // Missing and unreadable fields are treated alike: both give the default, and nothing is
    // logged.
    const double value = take_real(line);
    return is_blank(value) ? default_value : value;
}

} // namespace

// Depth and azimuth are required; radius and aperture fall back to 1 when they are blank, so a
// shorter row is still accepted.
bool TdmLoad::ParseFractureLine(std::string line, double td, TFractureRowRec& row, std::string& message)
{
    row = TFractureRowRec{};
    if (!take_oriented_point(line, td, row.Depth, row.Azimuth, row.Inclination, row.Color, message)) return false;
    row.Radius = take_real_or(line, 1.0);
    row.Aperture = take_real_or(line, 1.0);
    return true;
}

bool TdmLoad::ParseVectorLine(std::string line, double td, TVectorRowRec& row, std::string& message)
{
    row = TVectorRowRec{};
    if (!take_oriented_point(line, td, row.Depth, row.Azimuth, row.Inclination, row.Color, message)) return false;
    row.Value = take_real_or(line, 0);
    return true;
}

bool TdmLoad::ParseAquiferLine(std::string line, double td, TAquiferRowRec& row, std::string& message)
{
    row = TAquiferRowRec{};
    std::string field;
    take_token(line, '\t', field);
    row.DateText = first_characters(field, 40);
    std::string stored;
    // The conversion serves only as a test here: the row keeps the text of the date, cut to 40
    // characters, and not the converted form.
    if (!exchange_date_text(row.DateText, stored)) {
        message = "Invalid date [" + row.DateText + "]";
        return false;
    }
    // Tested on the whole remainder, so a row that ends after its date gets this message instead
    // of the one about a blank starting depth.
    if (bh_trimmed(line).empty()) {
        message = "Depths are blank.";
        return false;
    }
    row.Depth1 = take_real(line);
    row.Depth2 = take_real(line);
    return ValidateIntervalDepths(row.Depth1, row.Depth2, message, true, td);
}

bool TdmLoad::ParseSymbolLine(std::string line, double td, TSymbolRowRec& row, std::string& message)
{
    row = TSymbolRowRec{};
    row.Depth = take_real(line);
    if (!ValidatePointDepth(row.Depth, message, td)) return false;
    // The symbol text is taken from the line itself, and what it leaves behind becomes the
    // comment. The order of these two statements matters.
    parse_symbol_text(line, row.SymbolTypeId, row.Color);
    row.Comment = first_characters(line, exchange_name_width);
    return true;
}

bool TdmLoad::ParsePatternLine(std::string line, double td, TPatternRowRec& row, std::string& message)
{
    row = TPatternRowRec{};
    row.Depth1 = take_real(line);
    row.Depth2 = take_real(line);
    if (!ValidateIntervalDepths(row.Depth1, row.Depth2, message, false, td)) return false;
    std::string field;
    take_token(line, '\t', field);
    // Type, size, background and foreground stand in one TAB field with slashes between them, as
    // the pattern block of the writer lays them out; the rest of the line is the comment.
    parse_pattern_text(bh_trimmed(field), row.Pattern);
    row.Comment = first_characters(line, exchange_name_width);
    return true;
}

// Unlike the other row parsers, this one does not stop at bad data. An unreadable depth becomes 0
// and clears DataOk, and the remaining fields are still read, so the caller can store the row with
// its mark.
bool TdmLoad::ParseBitmapLine(std::string line, const std::string& folder, TBitmapRowRec& row, std::string& message)
{
    row = TBitmapRowRec{};
    std::string field;
    bool depths_ok = true;
    take_token(line, '\t', field);
    if (!bh_read_real(field, row.Depth1)) {
        row.Depth1 = 0;
        depths_ok = false;
    }
    take_token(line, '\t', field);
    if (!bh_read_real(field, row.Depth2)) {
        row.Depth2 = 0;
        depths_ok = false;
    }
    take_token(line, '\t', field);
    row.Header = str_to_int_def(bh_trimmed(field), 0);
    take_token(line, '\t', field);
    row.Footer = str_to_int_def(bh_trimmed(field), -1);
    row.Filename = first_characters(line, exchange_comment_width);
    const bool clean = CheckBitmapRow(folder, message, row);
    // Either test can clear DataOk: the check of the row or the depths read above. The return
    // value covers the row check alone, so a caller who wants to know about bad depths must look
    // at DataOk.
    row.DataOk = row.DataOk && depths_ok;
    return clean;
}

void TdmLoad::CompileBhFile(const std::string& file, TBhImportRun& run)
{
    // The upper-cased path is for messages and the status line; the file is opened by the name as
    // given, which matters where file names are case-sensitive.
    TBhFileState state{run, upper_case(file), {}};
    state.run.context->status("Processing " + state.path + " ...");

    TBhHeaderRec header;
    std::string stem = std::filesystem::path(file).filename().string();
    stem = upper_case(stem);
    if (const auto at = stem.find(".BH"); at != std::string::npos) stem.erase(at, 3);
    // The file name without its extension stands in for the borehole's name until an <ID> tag
    // replaces it: "well7.bh" gives WELL7.
    header.FileStem = stem;
    header.Name = stem;
    header.Enabled = false;
    header.SymbolTypeId = 14;
    header.Color = 0;
    header.Easting = header.Northing = header.Elevation = header.TotalDepth = header.Longitude = header.Latitude = 0;
    header.Section = 0;
    // These start as false, so a missing tag disables the borehole just as a bad value does. Only
    // a readable value sets a flag, and a total depth must also be at least 1e-6.
    bool easting_ok = false, northing_ok = false, elevation_ok = false, td_ok = false;
    std::array<int, block_count> start_line, end_line;
    start_line.fill(-1);
    end_line.fill(-1);

    if (!load_exchange_lines(file, state.lines)) {
        LogImportError(state, -1, true, "The file cannot be read.");
        return;
    }
    const std::vector<std::string>& lines = state.lines;
    const int count = static_cast<int>(lines.size());

    // Pass 1: the tags.
    for (int i = 0; i < count; ++i) {
        // A stop during the scan leaves the database untouched for this file, because the first
        // write comes after both the scan and the block ranges.
        if (state.run.context->cancelled()) return;
        std::string line = lines[i];
        trim_leading_blanks(line);
        if (line.empty() || line.front() != '<') continue;
        const std::string tag_line = upper_case(line);
        // Moves the scan on to the line after the tag and gives it as the value. A line that
        // starts with '<' means that the value was left out, so </ID> directly after <ID> gives an
        // empty name. The index may reach count when the tag is the last line.
        const auto next_value = [&]() -> std::string {
            ++i;
            if (i >= count) return {};
            const std::string& value = lines[i];
            return value.empty() || value.front() == '<' ? std::string() : value;
        };
        int tag = -1;
        for (int t = 0; t < header_count && tag < 0; ++t)
            if (tag_line.find(header_tags[t]) != std::string::npos) tag = t;
        if (tag >= 0) {
            const std::string value = next_value();
            const int value_line = i;
            double number = 0;
            // Reads up to the first TAB only, so text after the number is ignored. A bad value is
            // logged and clears the flag, but the scan goes on: the borehole is imported as
            // disabled.
            const auto coordinate = [&](double& target, bool& flag, const char* what) {
                std::string first = value;
                std::string field;
                take_token(first, '\t', field);
                if (bh_read_real(field, number)) {
                    target = number;
                    flag = true;
                } else {
                    LogImportError(state, value_line, true,
                                   std::string("\"") + what + "\" is bad.  Borehole will be disabled.");
                    flag = false;
                }
            };
            switch (tag) {
            case hEnabled:
                header.Enabled = value.find('Y') != std::string::npos;
                // Counts what the file asks for. The saved counts further down use the final
                // state, so a file with YES and a bad total depth counts as enabled here and as
                // disabled there.
                ++(header.Enabled ? run.enabled_count : run.disabled_count);
                break;
            case hId: header.Name = first_characters(value, exchange_name_width); break;
            case hRange: header.Range = first_characters(value, exchange_name_width); break;
            case hTownship: header.Township = first_characters(value, exchange_name_width); break;
            case hLegal: header.Legal = first_characters(value, exchange_name_width); break;
            case hSection: header.Section = str_to_int_def(bh_trimmed(value), 0); break;
            case hLongitude:
            case hLatitude: {
                // Longitude and latitude are optional: a blank value gives 0 and an unreadable one
                // the blank marker. Neither is logged or disables the borehole.
                double& target = tag == hLongitude ? header.Longitude : header.Latitude;
                if (bh_trimmed(value).empty()) target = 0;
                else target = bh_read_real(value, number) ? number : exchange_blank_real;
                break;
            }
            case hEasting: coordinate(header.Easting, easting_ok, "Easting"); break;
            case hNorthing: coordinate(header.Northing, northing_ok, "Northing"); break;
            case hElevation: coordinate(header.Elevation, elevation_ok, "Elevation"); break;
            case hTd: {
                std::string first = value, field;
                take_token(first, '\t', field);
                if (!bh_read_real(field, number)) {
                    LogImportError(state, value_line, true, "\"TD\" (Total Depth) is bad.  Borehole will be disabled.");
                    td_ok = false;
                } else {
                    // The number is kept even when it disables the borehole, and the row
                    // validators use it as the lower limit. With a total depth of 0, whether read
                    // or left from a missing tag, a point at depth 5 is refused as below the log.
                    header.TotalDepth = number;
                    td_ok = true;
                    if (number < 0) {
                        LogImportError(state, value_line, true,
                                       "\"TD\" (Total Depth) is less than zero.  Borehole will be disabled.");
                        td_ok = false;
                    } else if (number < 1e-6) {
                        LogImportError(state, value_line, false,
                                       "\"TD\" (Total Depth) is zero.  Borehole will be disabled.");
                        td_ok = false;
                    }
                }
                break;
            }
            case hSymbol: {
                std::string text = value;
                parse_symbol_text(text, header.SymbolTypeId, header.Color);
                break;
            }
            default: break;
            }
            continue;
        }
        bool matched = false;
        // The start tags are tested first, and a closing tag cannot match one because of its
        // slash. If a tag occurs more than once, the last line found is the one that counts.
        for (int b = 0; b < block_count && !matched; ++b)
            if (tag_line.find(std::string("<") + block_words[b] + ">") != std::string::npos) {
                start_line[b] = i;
                matched = true;
            }
        for (int b = 0; b < block_count && !matched; ++b)
            if (tag_line.find(std::string("</") + block_words[b] + ">") != std::string::npos) {
                end_line[b] = i;
                matched = true;
            }
    }

    // The rows of each block: from its start tag to its end tag. A block
    // with only one of its tags, or with them in the wrong order, is
    // empty and logged.
    std::array<int, block_count> first_row, last_row;
    // With the start tag at index 20 and the end tag at 25, the rows run from 21 to 24. Adjacent
    // tags at 20 and 21 give 21 to 20, an empty range. Setting last_row to one less than first_row
    // empties a block in the same way.
    for (int b = 0; b < block_count; ++b) {
        first_row[b] = start_line[b] + 1;
        last_row[b] = end_line[b] - 1;
        // A block with neither tag is simply absent from the file, which is allowed and not
        // logged.
        if (start_line[b] < 0 && end_line[b] < 0) {
            last_row[b] = first_row[b] - 1;
            continue;
        }
        const std::string word = block_words[b];
        if (start_line[b] < 0) {
            LogImportError(state, end_line[b], true, "</" + word + "> has no start tag: the block was not read.");
            last_row[b] = first_row[b] - 1;
        } else if (end_line[b] < 0) {
            LogImportError(state, start_line[b], true, "<" + word + "> has no end tag: the block was not read.");
            last_row[b] = first_row[b] - 1;
        } else if (end_line[b] < start_line[b]) {
            LogImportError(state, end_line[b], true,
                           "</" + word + "> comes before <" + word + ">: the block was not read.");
            last_row[b] = first_row[b] - 1;
        }
    }

    // Applied after the scan so that the position of the <ENABLED> tag does not matter: a YES
    // further down cannot enable a borehole with a bad coordinate or depth.
    if (!easting_ok || !northing_ok || !elevation_ok || !td_ok) header.Enabled = false;

    // Pass 2: the database, in one transaction per file: the rows go in
    // at the speed of one commit, and a database error takes the whole
    // file back. An abort keeps what was written so far.
    transaction work(*this);
    // The writes sit in a lambda that is called at once, so that its returns lead to the commit
    // below instead of leaving the method. An exception does pass the commit by.
    [&] {
        bool proceed = false;
        // Must come first, since the rows below are stored under the id it gives. When proceed is
        // false nothing more is written for this file, and it is left out of the saved counts.
        const int bh_id = SaveBhLocation(header, proceed);
        if (!proceed) return;
        ++(header.Enabled ? run.saved_enabled : run.saved_disabled);

        std::string comments;
        for (int i = first_row[bComments]; i <= last_row[bComments]; ++i) {
            // The line end goes between lines, not after the last one. The trim in the save then
            // removes blank lines at either end of the comment.
            if (i > first_row[bComments]) comments += crlf;
            comments += bh_trimmed(lines[i]);
        }
        SaveBhComment(bh_id, bh_trimmed(comments));

        const double td = header.TotalDepth;
        std::string message;
        // Runs the handler over the rows of one block. The message is cleared before each row
        // because the parsers set it only when something is wrong; a leftover text would make the
        // bitmap step log a good row. The result is false when the handler asked to stop.
        const auto rows = [&](int b, auto&& each) {
            for (int i = first_row[b]; i <= last_row[b]; ++i) {
                message.clear();
                if (!each(i, lines[i])) return false;
            }
            return true;
        };

        // The old rows of a table are cleared before its block is read, also when the file lacks
        // that block. Importing a file again therefore replaces the borehole's data instead of
        // adding to it.
        ClearBoreholeRows("Orientation", bh_id);
        rows(bSurvey, [&](int i, const std::string& line) {
            TSurveyRowRec row;
            if (ParseSurveyLine(line, row, message)) {
                InsertSurveyRow(bh_id, row);
                ++run.row_count;
            } else {
                LogImportError(state, i, true, "Orientation: Invalid survey point, could not add it.");
            }
            return true;
        });
        ClearBoreholeRows("Lithology", bh_id);
        rows(bLithology, [&](int i, const std::string& line) {
            TLithRowRec row;
            int type_id = -1;
            // The size must be taken before parsing: a longer list afterwards is the only sign
            // that the row created a type, which the summary then names.
            const int known = run.lith_index.size();
            const bool parsed = ParseLithLine(line, td, run.lith_index, row, type_id, message);
            if (run.lith_index.size() > known) note_new_type(run.lith_index, type_id, run.new_lith_types);
            if (parsed) {
                InsertLithRow(bh_id, type_id, row);
                ++run.row_count;
            } else {
                LogImportError(state, i, true, "Lithology:" + message);
            }
            return true;
        });
        ClearBoreholeRows("Stratigraphy", bh_id);
        rows(bStratigraphy, [&](int i, const std::string& line) {
            TStratRowRec row;
            int type_id = -1;
            const int known = run.strat_index.size();
            const bool parsed = ParseStratLine(line, td, run.strat_index, row, type_id, message);
            if (run.strat_index.size() > known) note_new_type(run.strat_index, type_id, run.new_strat_types);
            if (parsed) {
                InsertStratRow(bh_id, type_id, row);
                ++run.row_count;
            } else {
                LogImportError(state, i, true, "Stratigraphy: " + message);
            }
            return true;
        });

        // The value columns of geochemistry and elog rows, matched to the
        // column titles by position; titles grow with the columns.
        const auto value_columns = [&](int i, std::string rest, bool interval, double d1, double d2) {
            type_name_list& titles = interval ? run.interval_titles : run.point_titles;
            const char* kind = interval ? "I-Data: " : "P-Data: ";
            int c = -1;
            while (!rest.empty()) {
                ++c;
                // The titles belong to the run, so a column added by one file keeps its type for
                // the files that follow.
                if (c >= titles.size()) {
                    const std::string title =
                        (interval ? "Interval Type " : "Point Type ") + std::to_string(c + 1);
                    titles.add(title, FindOrAddType(title, interval ? load_type_table::interval : load_type_table::point));
                }
                std::string field;
                take_token(rest, '\t', field);
                if (bh_trimmed(field).empty()) continue;
                double value = 0;
                if (!bh_read_real(field, value)) {
                    // A bad value costs only its own column; the other values of the row are still
                    // stored.
                    LogImportError(state, i, true, std::string(kind) + "Invalid value for " + titles.name(c));
                    continue;
                }
                // Behaviour 1 drops the value and 2 stores the replacement, both with a warning;
                // with any other setting the negative value is stored as read. With behaviour 2
                // and a replacement of 0, a value of -3 is stored as 0.
                if (value < 0) {
                    if (run.negative_behavior == 1) {
                        LogImportError(state, i, false, std::string(kind) + "Negative value discarded for " + titles.name(c));
                        continue;
                    }
                    if (run.negative_behavior == 2) {
                        LogImportError(state, i, false,
                                       std::string(kind) + "Negative value replaced with " +
                                           format_file_real_exact(run.negative_replacement));
                        value = run.negative_replacement;
                    }
                }
                // Interval rows are inserted directly, while point rows are queued and reach the
                // database only with FlushPointRows below.
                if (interval) InsertIntervalRow(bh_id, titles.id(c), TIntervalRowRec{d1, d2, value});
                else QueuePointRow(bh_id, titles.id(c), TPointRowRec{d1, value});
                ++run.row_count;
            }
        };

        ClearBoreholeRows("Interval", bh_id);
        const bool intervals_done = rows(bGeochemistry, [&](int i, const std::string& line) {
            std::string rest = line;
            // The two reads happen from left to right, because each declarator is completed before
            // the next begins. Putting both calls into one argument list would lose that order.
            double d1 = take_real(rest), d2 = take_real(rest);
            if (!ValidateIntervalDepths(d1, d2, message, false, td)) LogImportError(state, i, true, "Interval: " + message);
            else value_columns(i, rest, true, d1, d2);
            // Asked after the row has been handled, so a stop never cuts a row in half.
            return !state.run.context->cancelled();
        });
        // Stopping here leaves the tables below uncleared, so they keep the rows they had, while
        // the interval rows read so far are committed.
        if (!intervals_done) return;
        ClearBoreholeRows("Point", bh_id);
        const bool points_done = rows(bElogs, [&](int i, const std::string& line) {
            std::string rest = line;
            const double depth = take_real(rest);
            if (!ValidatePointDepth(depth, message, td)) LogImportError(state, i, true, "P-Data: " + message);
            else value_columns(i, rest, false, depth, 0);
            return !state.run.context->cancelled();
        });
        // What was read goes in, also when the run was stopped here.
        FlushPointRows();
        // Must stay after the flush, or the queued points of a stopped run would not be written
        // for this borehole.
        if (!points_done) return;

        ClearBoreholeRows("Fracture", bh_id);
        rows(bFractures, [&](int i, const std::string& line) {
            TFractureRowRec row;
            if (ParseFractureLine(line, td, row, message)) {
                InsertFractureRow(bh_id, row);
                ++run.row_count;
            } else {
                LogImportError(state, i, true, "Fracture: " + message);
            }
            return true;
        });
        ClearBoreholeRows("Aquifer", bh_id);
        rows(bWater, [&](int i, const std::string& line) {
            TAquiferRowRec row;
            if (ParseAquiferLine(line, td, row, message)) {
                InsertAquiferRow(bh_id, row);
                ++run.row_count;
            } else {
                LogImportError(state, i, true, "Aquifer: " + message);
            }
            return true;
        });
        ClearBoreholeRows("Symbol", bh_id);
        rows(bSymbols, [&](int i, const std::string& line) {
            TSymbolRowRec row;
            if (ParseSymbolLine(line, td, row, message)) {
                InsertSymbolRow(bh_id, row);
                ++run.row_count;
            } else {
                LogImportError(state, i, true, "Symbol: " + message);
            }
            return true;
        });
        ClearBoreholeRows("Pattern", bh_id);
        rows(bPatterns, [&](int i, const std::string& line) {
            TPatternRowRec row;
            if (ParsePatternLine(line, td, row, message)) {
                InsertPatternRow(bh_id, row);
                ++run.row_count;
            } else {
                LogImportError(state, i, true, "Pattern: " + message);
            }
            return true;
        });
        ClearBoreholeRows("Bitmap", bh_id);
        rows(bBitmaps, [&](int i, const std::string& line) {
            TBitmapRowRec row;
            ParseBitmapLine(line, run.folder, row, message);
            // A row that is not in order is logged as an error, and one with only a message as a
            // warning. If just a depth was bad the message may be empty, and the log entry then
            // shows the line alone.
            if (!row.DataOk || !message.empty()) LogImportError(state, i, !row.DataOk, message);
            // Bitmap rows are inserted whatever the checks said, and they count as imported.
            InsertBitmapRow(bh_id, row);
            ++run.row_count;
            return true;
        });
        ClearBoreholeRows("Vector", bh_id);
        rows(bVectors, [&](int i, const std::string& line) {
            TVectorRowRec row;
            if (ParseVectorLine(line, td, row, message)) {
                InsertVectorRow(bh_id, row);
                ++run.row_count;
            } else {
                LogImportError(state, i, true, "Vector: " + message);
            }
            return true;
        });
    }();
    // Reached after each normal return of the lambda, including the stops, so a partly imported
    // borehole is kept. The saved counts are raised before this point.
    work.commit();
}
