/*
 * Turns the rows of one borehole into the text of a log file: a date line, a SETUP line, the
 * location fields, then one block per kind of down-hole data. Export walks the location rows and
 * hands each chosen one to write_borehole, which settles the file name, has borehole_text build
 * the whole text in memory and then writes it. For each kind, write_section pairs a section, which
 * formats the current row, with a write algorithm, which steps the same query and places headers
 * and end lines. A picture that cannot be copied is remembered in copy_failed_ while the run goes
 * on, and fails the export at its end; database and file write errors are thrown.
 */
#include "exchange/sx_dat_writer.h"

#include <ctime>
#include <filesystem>
#include <fstream>
#include <functional>
#include <stdexcept>
#include <vector>

#include "boreholedb/data_module.h"
#include "boreholemanager/data_checks.h"
#include "boreholemanager/frame_rules.h"
#include "core/error_object.h"
#include "core/file_routines.h"
#include "core/global_obj.h"
#include "core/message_box.h"
#include "core/number_text.h"
#include "exchange/borehole_text_file.h"
#include "platform/database.h"
#include "platform/record_set.h"
#include "platform/safe_file_write.h"
#include "exchange/routine_ids.h"
#include "commands/program_routines.h"

namespace {

// Lines end in CR LF whatever the platform's own convention; the breaks inside a record use it
// too.
constexpr const char* sx_line_end = "\r\n";

struct sx_keyword_row {
    sx_line_kind kind;
    const char* keyword;
};
// Read in both directions, by sx_keyword and sx_kind_of_keyword, so a keyword must stay unique
// here. The spellings carry no colon, unlike the headers the sections write.
constexpr sx_keyword_row sx_keywords[] = {
    {sx_line_kind::lith, "LITH"},
    {sx_line_kind::histogram, "HISTOGRAM"},
    {sx_line_kind::curve, "CURVE"},
    {sx_line_kind::symbol_column, "SYMBOL-COLUMN"},
    {sx_line_kind::text_column, "TEXT-COLUMN"},
    {sx_line_kind::well_column, "WELL-COLUMN"},
    {sx_line_kind::bitmap, "BITMAP"},
    {sx_line_kind::orientation, "ORIENTATION"},
    {sx_line_kind::edit_text, "EDIT-TEXT"},
    {sx_line_kind::tadpole, "TADPOLE"},
    {sx_line_kind::multicurve, "MULTICURVE"},
    {sx_line_kind::multihistogram, "MULTIHISTOGRAM"},
    {sx_line_kind::end_log, "END-LOG"},
    {sx_line_kind::end_data, "END-DATA"},
    {sx_line_kind::setup, "SETUP"},
};

// A folder without trailing separators (the root stays "/").
std::string sx_writer_plain_folder(std::string folder)
{
    while (folder.size() > 1 && (folder.back() == '/' || folder.back() == '\\')) folder.pop_back();
    // "/data//" comes back as "/data", so two spellings that differ just in trailing separators
    // compare equal in bitmap_field.
    return folder;
}

// ---- Sections ----

class TSxCurveSection : public TSxSection {
public:
    TSxCurveSection(std::string name, db_statement& q) : TSxSection("CURVE:", std::move(name), q) {}
    std::string row_line() const override { return negated(0) + "\t" + text(1); }
};

// The section is made without a name for interval data; TSxWriteAlgorIP sets the type name before
// each header.
class TSxHistSection : public TSxSection {
public:
    TSxHistSection(std::string name, db_statement& q) : TSxSection("HISTOGRAM:", std::move(name), q) {}
    std::string row_line() const override { return negated(0) + "\t" + negated(1) + "\t" + text(2); }
};

// The row ends in a TAB with nothing after it. The caption in column 2 is left to
// TSxWriteAlgorDual, which puts it in the companion text column.
class TSxFillBarSection : public TSxSection {
public:
    TSxFillBarSection(std::string name, db_statement& q) : TSxSection("FILLBAR:", std::move(name), q) {}
    std::string row_line() const override { return negated(0) + "\t" + negated(1) + "\t"; }
};

// Shared by lithology and stratigraphy, whose queries both give top, base, type name and comment
// in this order.
class TSxLithSection : public TSxSection {
public:
    TSxLithSection(std::string name, db_statement& q, char end_of_text)
        : TSxSection("LITH:", std::move(name), q), end_of_text_(end_of_text) {}
    std::string row_line() const override
    {
        std::string line = negated(0) + "\t" + negated(1) + "\t" + text(2);
        // A comment goes on a line of its own inside the record, so the end mark, not the line
        // end, closes the record. With mark '^', name Sand and comment wet, the row ends "Sand",
        // CR LF, "wet^"; with a null comment it ends "Sand^".
        if (!query().is_null(3)) line += sx_line_end + text(3);
        return line + end_of_text_;
    }

private:
    char end_of_text_;
};

// Formatting a row here can copy the picture file and report errors, because file_ is the writer's
// bitmap_field. Call row_line once per row, as TSxWriteAlgor does.
class TSxBitmapSection : public TSxSection {
public:
    TSxBitmapSection(std::string name, db_statement& q, std::function<std::string(const std::string&)> file)
        : TSxSection("BITMAP:", std::move(name), q), file_(std::move(file)) {}
    std::string row_line() const override { return negated(0) + "\t" + negated(1) + "\t" + file_(text(2)); }

private:
    std::function<std::string(const std::string&)> file_;
};

class TSxOrientationSection : public TSxSection {
public:
    TSxOrientationSection(std::string name, db_statement& q) : TSxSection("ORIENTATION:", std::move(name), q) {}
    std::string row_line() const override { return negated(0) + "\t" + text(1) + "\t" + text(2); }
};

// Used for fractures and vectors: both queries must give depth, azimuth, inclination, colour and
// one value as columns 0 to 4.
class TSxTadpoleSection : public TSxSection {
public:
    TSxTadpoleSection(std::string name, db_statement& q) : TSxSection("TADPOLE:", std::move(name), q) {}
    std::string row_line() const override
    {
        return negated(0) + "\t" + text(1) + "\t" + text(2) + "\t" + text(3) + "\t" + text(4);
    }
};

// The base (field 1) is written as stored, not negated.
class TSxWellSection : public TSxSection {
public:
    TSxWellSection(std::string name, db_statement& q) : TSxSection("WELL-COLUMN:", std::move(name), q) {}
    std::string row_line() const override
    {
        // Five of the query's seven columns are written. The offset is left out, and the caption,
        // which is last, reaches the file through TSxWriteAlgorDual.
        return negated(0) + "\t" + text(1) + "\t" + text(2) + "\t" + text(3) + "\t" + text(4);
    }
};

class TSxSymbolSection : public TSxSection {
public:
    TSxSymbolSection(std::string name, db_statement& q, double size)
        : TSxSection("SYMBOL-COLUMN:", std::move(name), q), size_(size) {}
    std::string row_line() const override
    {
        // Type and colour are joined by a single backslash, so type 7 with colour 255 gives
        // "7\255". The size is the writer's one setting, the same for every row, not a value of
        // the row.
        return negated(0) + "\t" + text(1) + "\\" + text(2) + "\t" + format_file_fixed(2, size_) + "\t";
    }

private:
    double size_;
};

class TSxTextSection : public TSxSection {
public:
    TSxTextSection(std::string name, db_statement& q, char end_of_text)
        : TSxSection("TEXT-COLUMN:", std::move(name), q), end_of_text_(end_of_text) {}
    std::string row_line() const override { return negated(0) + "\t" + text(1) + end_of_text_; }

private:
    char end_of_text_;
};

// ---- Write algorithms ----

class TSxWriteAl {
public:
    virtual ~TSxWriteAl() = default;
    // Expects a bound query that has not been stepped yet, and the section must read that same
    // query, since row_line formats whatever row the query stands on.
    virtual void Write(std::string& out, TSxSection& section, db_statement& query) = 0;

protected:
    static void line(std::string& out, const std::string& text) { out += text + sx_line_end; }
};

// One section of every row, when there is at least one.
class TSxWriteAlgor : public TSxWriteAl {
public:
    void Write(std::string& out, TSxSection& section, db_statement& query) override
    {
        // The first row is fetched before anything is written, so a borehole without such data
        // leaves no empty section. The loop below tests at its end because that row is already at
        // hand.
        if (!query.next_row()) return;
        line(out, section.header_line());
        do line(out, section.row_line());
        while (query.next_row());
        line(out, "END-DATA:");
        line(out, "");
    }
};

// One section per type: the rows come ordered by their type name (the
// column "Name"), each type's rows together.
class TSxWriteAlgorIP : public TSxWriteAl {
public:
    void Write(std::string& out, TSxSection& section, db_statement& query) override
    {
        // The query must have a "Name" column, since the index stays -1 without one. With no rows
        // the search is skipped and the loop below never reads it.
        int name_column = -1;
        bool more = query.next_row();
        for (int c = 0; more && c < query.column_count(); ++c)
            if (same_text_ci(query.column_name(c), "Name")) name_column = c;
        while (more) {
            // Copied before the query moves on, because the inner loop compares each following row
            // with it. Rows named A, A, B give two sections; unsorted rows A, B, A would give
            // three, with A's header twice.
            const std::string name = query.text(name_column);
            section.set_name(name);
            line(out, section.header_line());
            do {
                line(out, section.row_line());
                // The row that ends the inner loop has been fetched but not written; the outer
                // loop starts the next section with it. At the end of the rows, more is false and
                // both loops stop.
                more = query.next_row();
            } while (more && query.text(name_column) == name);
            line(out, "END-DATA:");
            line(out, "");
        }
    }
};

// The section and, when a row's last column is not blank, a companion
// text column of those descriptions at the row's (negated) depth.
class TSxWriteAlgorDual : public TSxWriteAl {
public:
    explicit TSxWriteAlgorDual(char end_of_text) : end_of_text_(end_of_text) {}
    void Write(std::string& out, TSxSection& section, db_statement& query) override
    {
        if (!query.next_row()) return;
        line(out, section.header_line());
        // Descriptions are collected while the rows go by, since the query is read through once
        // and the main section must be closed before the companion starts.
        std::vector<std::string> descriptions{"TEXT-COLUMN:\t" + section.name() + " Description"};
        const int last = query.column_count() - 1;
        do {
            line(out, section.row_line());
            // The caption must be the last column of the query and the depth the first. Trimming
            // serves just the blank test; the caption is written as stored.
            const std::string caption = query.text(last);
            if (!bh_trimmed(caption).empty())
                descriptions.push_back(format_file_fixed(2, -query.real(0)) + "\t" + caption + end_of_text_);
        } while (query.next_row());
        line(out, "END-DATA:");
        line(out, "");
        // The list starts with its header, so a size of 1 means that no row had a caption and no
        // companion section is written.
        if (descriptions.size() < 2) return;
        descriptions.push_back("END-DATA:");
        descriptions.push_back("");
        for (const std::string& d : descriptions) line(out, d);
    }

private:
    char end_of_text_;
};

std::string sx_today_line()
{
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    // The C library counts years from 1900 and months from 0, so tm_year 100 and tm_mon 2 give
    // "2000/3". Month and day are not padded with zeros.
    return ":Last Modified - " + std::to_string(local.tm_year + 1900) + "/" + std::to_string(local.tm_mon + 1) +
           "/" + std::to_string(local.tm_mday);
}

// A record-set field's text on one line: line breaks become blanks.
std::string sx_one_line(std::string text)
{
    // Each break character becomes one blank, so a CR LF pair leaves two. An EDIT-TEXT value has
    // no end mark and must fit on the single line under its header.
    for (char& ch : text)
        if (ch == '\r' || ch == '\n') ch = ' ';
    return text;
}

} // namespace

const char* sx_keyword(sx_line_kind kind)
{
    for (const sx_keyword_row& row : sx_keywords)
        if (row.kind == kind) return row.keyword;
    // Reached for a kind without a table row, such as other.
    return "";
}

// The whole trimmed word must match, in any case: "curve" gives curve, while a word that merely
// begins with a keyword gives other.
sx_line_kind sx_kind_of_keyword(const std::string& keyword)
{
    const std::string k = bh_trimmed(keyword);
    for (const sx_keyword_row& row : sx_keywords)
        if (same_text_ci(k, row.keyword)) return row.kind;
    return sx_line_kind::other;
}

// Depths are stored as positive downward and written as negative, with two decimals: 12.5 is
// written from -12.5.
std::string TSxSection::negated(int column) const { return format_file_fixed(2, -query_.real(column)); }

std::string TSxSection::text(int column) const { return bh_cell_text(query_, column); }

// ---- TSxDatWriter ----

TSxDatWriter::TSxDatWriter(run_context& context) : context_(&context) { SetFolder(project_folder()); }

void TSxDatWriter::SetFolder(const std::string& folder)
{
    // Compared with the stored, already tidied folder, so this is a shortcut for an unchanged
    // setting.
    if (folder == folder_) return;
    std::string f = folder;
    trim_text(f);
    // No folder means the project folder, never the current one.
    if (f.empty()) f = project_folder();
    // Takes off one trailing separator and leaves a bare "/" alone. bitmap_field strips further
    // ones itself before it compares or joins folders.
    if (!f.empty() && (f.back() == '/' || f.back() == '\\') && f.size() > 1) f.pop_back();
    folder_ = f;
}

// Gives the file name to write in a bitmap row, and copies the picture when the settings ask for
// it. An export into the project folder keeps the stored name, since the picture is already there.
std::string TSxDatWriter::bitmap_field(const std::string& file_name) const
{
    const std::string project = sx_writer_plain_folder(project_folder());
    // On this platform folder names are case-sensitive: two spellings are
    // two folders.
    if (sx_writer_plain_folder(folder_) == project) return file_name;
    // Without copying, the row points back to the picture in the project folder by its full path.
    if (!copy_bitmaps) return project + "/" + file_name;
    // A copy lands directly beside the log file, without its subfolder: "maps/a.bmp" becomes
    // "a.bmp".
    const std::string base = std::filesystem::path(file_name).filename().string();
    // Such a name is written unchanged with a status message; it does not count as a failed copy
    // and does not fail the export.
    if (file_name.find("..") != std::string::npos || base.empty()) {
        context_->status("Not copied: " + file_name);
        return file_name;
    }
    const io_error copied = copy_file(project + "/" + file_name, sx_writer_plain_folder(folder_) + "/" + base);
    if (copied.code != io_error_code::none) {
        context_->error(copied);
        // The row is still written with the copy's name and the export continues. Export looks at
        // this flag once all boreholes are done.
        copy_failed_ = true;
    }
    return base;
}

// Appends one kind of data to out. The number kind is the index into the table below and also
// selects the section and the algorithm, so a new or moved entry must be changed in all three
// places. The column order of each query is what the section's row_line reads by position.
void TSxDatWriter::write_section(std::string& out, db_connection& connection, int64_t bh_id, int kind)
{
    struct section_sql {
        const char* sql;
        const char* name;
    };
    // The rows of each kind; the project schema names the description
    // column Comment.
    static const section_sql kinds[] = {
        {"SELECT Depth, Azimuth, Inclination FROM [Orientation] WHERE ( BhId = ?1 ) ORDER BY 1", "Orientation"},
        {"SELECT Depth1, Depth2, Name, Comment FROM [Lithology] L INNER JOIN [LithType] LT "
         "ON L.LithTypeId=LT.LithTypeId WHERE ( BhId = ?1 ) ORDER BY 1,2",
         "Lithology"},
        {"SELECT Depth1, Depth2, Name, Comment FROM [Stratigraphy] S INNER JOIN [StratType] ST "
         "ON S.StratTypeId=ST.StratTypeId WHERE ( BhId = ?1 ) ORDER BY [G-Value]",
         "Stratigraphy"},
        {nullptr, nullptr},
        {"SELECT Depth1, Depth2, Value, Name FROM [Interval] A INNER JOIN [IntervalType] Tp "
         "ON A.IntervalTypeId=Tp.IntervalTypeId WHERE ( BhId = ?1 ) ORDER BY 4,1,2",
         ""},
        {"SELECT Depth, Value, Name FROM [Point] A INNER JOIN [PointType] Tp ON A.PointTypeId=Tp.PointTypeId "
         "WHERE ( BhId = ?1 ) ORDER BY 3,1,2",
         ""},
        {"SELECT Depth, Azimuth, Inclination, Color, %s FROM [Fracture] WHERE ( BhId = ?1 ) ORDER BY 1",
         "Fractures"},
        {"SELECT Depth1, [Date] FROM [Aquifer] WHERE ( BhId = ?1 ) ORDER BY 1,2", "Water Levels"},
        {"SELECT Depth, SymbolTypeId, Color, Comment AS Caption FROM [Symbol] WHERE ( BhId = ?1 ) ORDER BY 1,2",
         "Symbols"},
        {"SELECT Depth1, Depth2, Comment AS Caption FROM [Pattern] WHERE ( BhId = ?1 ) ORDER BY 1,2", "Patterns"},
        {"SELECT Depth1, Depth2, Filename FROM [Bitmap] WHERE ( BhId = ?1 ) ORDER BY 1,2", "Bitmaps"},
        {"SELECT Depth, Azimuth, Inclination, Color, Value FROM [Vector] WHERE ( BhId = ?1 ) ORDER BY 1",
         "Vectors"},
        {"SELECT Depth1, Depth2, Diameter2, Diameter1, Name, Offset, Comment AS Caption FROM [WellConstruction] A "
         "INNER JOIN [WellConstructionType] Tp ON A.WellConstTypeId=Tp.WellConstTypeId WHERE ( BhId = ?1 ) "
         "ORDER BY 1,2",
         "Well Construction"},
    };
    if (kind < 0 || kind > 12) {
        context_->error("Unknown type");
        return;
    }
    // Kind 3 has no query and writes nothing; its entry keeps the later numbers in place.
    if (!kinds[kind].sql) return;
    std::string sql = kinds[kind].sql;
    if (kind == 6) {
        // The fracture query needs a fifth column in every case, because the tadpole row reads
        // column 4. Setting 1 gives "Color, Radius FROM", 2 gives Aperture, and other values
        // select a constant column instead.
        const char* value = fracture_field == 1 ? "Radius" : fracture_field == 2 ? "Aperture" : "'' AS [None]";
        sql.replace(sql.find("%s"), 2, value);
    }
    db_statement query = connection.prepare(sql);
    if (!query.valid()) throw std::runtime_error(connection.last_error());
    query.bind(1, bh_id);
    const std::string name = kinds[kind].name;
    // Declared after the query, so both objects are destroyed before the statement they work on.
    std::unique_ptr<TSxSection> section;
    std::unique_ptr<TSxWriteAl> algorithm;
    switch (kind) {
    case 0: section = std::make_unique<TSxOrientationSection>(name, query); break;
    case 1:
    case 2: section = std::make_unique<TSxLithSection>(name, query, end_of_text); break;
    case 4: section = std::make_unique<TSxHistSection>(name, query); break;
    case 5: section = std::make_unique<TSxCurveSection>(name, query); break;
    case 6:
    case 11: section = std::make_unique<TSxTadpoleSection>(name, query); break;
    case 7: section = std::make_unique<TSxTextSection>(name, query, end_of_text); break;
    case 8: section = std::make_unique<TSxSymbolSection>(name, query, symbol_size); break;
    case 9: section = std::make_unique<TSxFillBarSection>(name, query); break;
    case 10:
        section = std::make_unique<TSxBitmapSection>(name, query,
                                                     [this](const std::string& f) { return bitmap_field(f); });
        break;
    case 12: section = std::make_unique<TSxWellSection>(name, query); break;
    }
    // Values and points need one section per type, and their queries sort by type name first for
    // that. Symbols, patterns and well construction end in a Caption column, which the dual
    // algorithm needs. The rest get one plain section.
    if (kind == 4 || kind == 5)
        algorithm = std::make_unique<TSxWriteAlgorIP>();
    else if (kind == 8 || kind == 9 || kind == 12)
        algorithm = std::make_unique<TSxWriteAlgorDual>(end_of_text);
    else
        algorithm = std::make_unique<TSxWriteAlgor>();
    algorithm->Write(out, *section, query);
    // The write loops stop as soon as next_row gives false and do not ask why. Without this test a
    // read that broke off would pass for a complete, shorter section.
    if (query.failed()) throw std::runtime_error(connection.last_error());
}

// Builds the complete text for the row the location set stands on, without moving that set. An
// exception from a section leaves before write_borehole has touched the output file.
std::string TSxDatWriter::borehole_text(db_record_set& location, db_connection& connection)
{
    std::string out;
    auto line = [&out](const std::string& text) { out += text + sx_line_end; };
    // A field that the location set lacks counts as 0 here, so SETUP keeps its number of columns.
    auto real_of = [&location](const char* field) {
        const int i = location.field_index(field);
        return i < 0 ? 0.0 : location.field(i).as_real();
    };
    line(sx_today_line());
    line("");
    // The depth range runs from 0 down to the negated total depth: a total of 120 gives 0 and
    // -120. Easting, northing and elevation keep their sign.
    line("SETUP:\t0\t" + format_file_fixed(2, -real_of("TotalDepth")) + "\t" +
         format_file_fixed(2, real_of("Easting")) + "\t" + format_file_fixed(2, real_of("Northing")) + "\t" +
         format_file_fixed(2, real_of("Elevation")) + "\t");
    line("");
    for (const location_field_definition& f : location_field_definitions()) {
        // Passes over a field just when both flags are set; the next test then requires the field
        // to be both displayed and editable.
        if (f.IsRequired && f.IsOV) continue;
        if (!f.IsDisplayed || !f.IsEditable) continue;
        // The comments have their own block below.
        if (same_text_ci(f.FieldName, "Comments")) continue;
        const int i = location.field_index(f.FieldName);
        // Custom definitions may name a field the set does not have; that and a null value leave
        // out the whole block, header included.
        if (i < 0 || location.field(i).is_null()) continue;
        line("EDIT-TEXT:\t" + f.ShortDesc);
        line(sx_one_line(location.field(i).as_text()));
        line("");
    }
    const int comments = location.field_index("Comments");
    if (comments >= 0 && !location.field(comments).is_null()) {
        line("NOTE-TEXT:\tBorehole Comments");
        // Comments keep their line breaks, so the end mark is what closes the text.
        line(location.field(comments).as_text() + end_of_text);
        line("");
    }
    const int64_t bh_id = location.field("BhId").as_integer();
    // The order of the sections in the file is the order of the table in write_section.
    for (int kind = 0; kind <= 12; ++kind) write_section(out, connection, bh_id, kind);
    line("");
    out += "END-LOG:";
    out += sx_line_end;
    return out;
}

// Gives back the path written, or an empty string when the user declines to overwrite. Raises an
// exception when the data cannot be read or the file cannot be written.
std::string TSxDatWriter::write_borehole(db_record_set& location, db_connection& connection)
{
    const std::string file = make_file_name(folder_, location.field("Name").as_text(), "", "dat");
    std::error_code ec;
    // With ec given, a failed check does not throw but counts as no existing file, and any real
    // problem shows up at the write.
    if (std::filesystem::exists(file, ec) && !overwrite_all) {
        const dialog_result answer =
            message_dialog(dialog_kind::information, "The file: " + file + "  exists, overwrite it?",
                           dialog_button::yes | dialog_button::cancel | dialog_button::yes_to_all, dialog_result::yes);
        // Cancel passes over this one borehole; Export does not look at the result and goes on to
        // the next.
        if (answer == dialog_result::cancel) return {};
        // Kept in the writer, so later boreholes of the same run are overwritten without a
        // question.
        if (answer == dialog_result::yes_to_all) overwrite_all = true;
        else if (answer != dialog_result::yes) return {};
    }
    context_->status("Writing " + file);
    const std::string text = borehole_text(location, connection);
    // Written beside the final name and renamed over it, so that a failed
    // write leaves an older file as it was.
    if (const std::string failure = write_file_safely(file, text); !failure.empty())
        throw std::runtime_error("Cannot write the file " + file + ". " + failure);
    return file;
}

void TSxDatWriter::WriteBorehole()
{
    // Without an open location set standing on a row there is nothing to write, and the call
    // returns quietly.
    if (!dm || !dm->qLocation.active() || dm->qLocation.eof()) return;
    write_borehole(dm->qLocation, dm->connection());
}

io_error TSxDatWriter::Export(int scope)
{
    // Cleared first, so a failed copy in an earlier run does not fail this one.
    copy_failed_ = false;
    if (!dm) return {};
    db_record_set& location = dm->qLocation;
    location.disable_controls();
    // Switches the controls back on at every way out, including the early returns and an exception
    // from write_borehole.
    struct restore {
        db_record_set& set;
        ~restore() { set.enable_controls(); }
    } restored{location};
    if (!location.active()) return {};
    if (scope == 0) {
        if (!location.eof()) write_borehole(location, dm->connection());
        return copy_failed_ ? told_failure() : io_error{};
    }
    // Any other scope writes nothing and counts as success.
    if (scope != 1 && scope != 2) return {};
    // The loop moves the shared location set, so the user's current borehole is noted and gone
    // back to afterwards. An empty set gives -1, which skips that step.
    const int64_t current = location.empty() ? -1 : location.bookmark();
    const int count = location.record_count();
    int record = 0;
    for (location.first(); !location.eof(); location.next()) {
        ++record;
        // Boreholes passed over as not enabled count too: the third of 12 rows reports 0.25. A
        // count of 0 reports 1.0 instead of dividing by zero.
        context_->progress(count > 0 ? static_cast<double>(record) / count : 1.0);
        if (scope == 2 || location.field("Enabled").as_boolean()) write_borehole(location, dm->connection());
    }
    if (current >= 0) location.goto_bookmark(current);
    // The copy errors were reported when they happened, so the result just marks the run as
    // failed.
    return copy_failed_ ? told_failure() : io_error{};
}

void register_sx_dat_writer()
{
    register_routine(routine::TSxDatWriter,
                     [](const sx_dat_writer_fields& fields, const std::string& folder, int scope,
                        run_context& context) {
                         // The writer lives for one call, so an answer of yes to all ends with the
                         // run.
                         TSxDatWriter writer(context);
                         // The field is unsigned, so testing the upper bound is enough: 3 or 255
                         // falls back to 0, which selects no fracture value.
                         writer.fracture_field = fields.fraction_field <= 2 ? fields.fraction_field : 0;
                         writer.copy_bitmaps = fields.bitmap_copy;
                         writer.symbol_size = fields.symbol_size;
                         // An empty end-of-text setting takes the default.
                         writer.end_of_text = fields.text_end ? fields.text_end : '^';
                         // An empty folder sends the files to the project folder, by SetFolder's
                         // own rule.
                         writer.SetFolder(folder);
                         return writer.Export(scope);
                     });
}
