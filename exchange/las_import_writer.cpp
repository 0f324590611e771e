/*
 * Writes one LAS log from the reader into the project: the borehole's Location row, the P-Data
 * types of the selected curves and their Point rows. ImportLAS sets the order, which matters: the
 * data are read first, missing Location columns are added before the record set is opened, and the
 * borehole must be stored before its BhId can key the Point rows. The header items' targets decide
 * whether a value goes to a column or into the comments. Values that do not fit their column are
 * reported to the context and skipped, while database failures raise std::runtime_error.
 */
#include "exchange/las_import_writer.h"

#include <QString>
#include <QStringList>

#include <stdexcept>

#include "boreholedb/data_dictionary.h"
#include "boreholedb/data_module.h"
#include "boreholedb/value_sheets.h"
#include "core/number_text.h"
#include "core/run_context.h"
#include "core/status.h"
#include "exchange/las_reader.h"
#include "platform/database.h"
#include "platform/record_set.h"

namespace {

// QString compares Unicode text, so letters outside ASCII also match without regard to case.
bool las_same_field(const std::string& a, const std::string& b)
{
    return QString::fromStdString(a).compare(QString::fromStdString(b), Qt::CaseInsensitive) == 0;
}

// Types are stored and compared by their first 31 characters, so two longer names that agree that
// far are the same type.
std::string las_type_key(const std::string& name) { return QString::fromStdString(name).left(31).toStdString(); }

const char* las_kind_text(db_field_kind kind)
{
    switch (kind) {
    case db_field_kind::integer: return "Integer";
    case db_field_kind::real: return "Float";
    case db_field_kind::boolean: return "Boolean";
    case db_field_kind::date_time: return "DateTime";
    case db_field_kind::blob: return "Blob";
    case db_field_kind::text: break;
    }
    return "String";
}

// The value text in the field's type; false when it does not convert.
bool las_field_value(db_field_kind kind, const std::string& text, db_value& value)
{
    // Only the conversions use the trimmed text; a text or date column gets the value with its
    // blanks, and a date is not parsed.
    const std::string t = QString::fromStdString(text).trimmed().toStdString();
    switch (kind) {
    case db_field_kind::integer: {
        int64_t v = 0;
        if (!read_file_integer64(t, v)) return false;
        value = v;
        return true;
    }
    case db_field_kind::real: {
        double v = 0;
        if (!las_text_to_number(t, v)) return false;
        value = v;
        return true;
    }
    case db_field_kind::boolean: {
        // Truth values are stored as the integers 1 and 0; a word outside these lists counts as a
        // wrong type.
        const QString u = QString::fromStdString(t).toUpper();
        if (u == "TRUE" || u == "T" || u == "YES" || u == "Y" || u == "1") value = int64_t{1};
        else if (u == "FALSE" || u == "F" || u == "NO" || u == "N" || u == "0") value = int64_t{0};
        else return false;
        return true;
    }
    case db_field_kind::blob: return false;
    case db_field_kind::text:
    case db_field_kind::date_time: break;
    }
    value = text;
    return true;
}

// Reads the connection's last error, so it must be called straight after the call that failed.
void las_raise(db_connection& db) { throw std::runtime_error("LAS import: " + db.last_error()); }

// The borehole rows of the Point table in one transaction that is always
// committed: an abort or an error keeps the rows written so far.
class las_point_transaction {
public:
    explicit las_point_transaction(db_connection& db) : db_(db)
    {
        // Outside a transaction SQLite's SAVEPOINT begins one, so the inserts share one commit
        // instead of paying for one each.
        if (!db_.execute("SAVEPOINT las_points")) las_raise(db_);
    }
    // Runs when an exception unwinds as well, which is what keeps the rows already written.
    ~las_point_transaction() { db_.execute("RELEASE las_points"); }

private:
    db_connection& db_;
};

// On success the record set stands on the row found, and the caller edits or reads it there. With
// a repeated name the first row wins.
bool las_locate_name(db_record_set& q, const std::string& name)
{
    for (q.first(); !q.eof(); q.next())
        if (las_same_field(q.field("Name").as_text(), name)) return true;
    return false;
}

} // namespace

// AddNewLocationFields and WriteHeaderItem both take the column name from here, so the column
// defined is the one written.
std::string las_import_writer::location_field_name(const std::string& target) { return identifier_chars_only(target); }

// Defines a Location column for each selected header item whose target has none, as a String of
// 50. It may close and refresh the database, so it must run before ImportLAS places qLocation on a
// row.
int las_import_writer::AddNewLocationFields()
{
    db_connection& db = dm_.connection();
    const std::vector<std::string> columns = db.column_names("Location");
    TdmDict& dict = get_data_dictionary();
    int defined = 0;
    std::vector<std::string> added;
    for (const auto& item : reader_.HeaderItems) {
        if (!item->IsSelected || las_same_field(item->ImportTarget, "Comments")) continue;
        const std::string field = location_field_name(item->ImportTarget);
        if (field.empty()) continue;
        bool known = false;
        for (const std::string& c : columns) known = known || las_same_field(c, field);
        // The column list was read before the loop, so this second list stops two items with the
        // same new target from defining it twice.
        for (const std::string& c : added) known = known || las_same_field(c, field);
        if (known) continue;
        if (dict.AddFieldDefinition("Location", field, item->DescText, item->DescText, "String", true, 50) == 1) {
            ++defined;
            added.push_back(field);
        }
    }
    if (defined > 0) {
        TdmDict::CheckDatabaseStructure(db);
        dm_.CloseDatabase();
        dm_.RefreshDatabase();
    }
    return defined;
}

// Needs qLocation in edit or append state; the values are only set here, and ImportLAS posts them
// together.
void las_import_writer::WriteHeaderItem(const TLASVar& item, std::vector<std::string>& comments)
{
    if (!item.IsSelected) return;
    if (las_same_field(item.ImportTarget, "Comments")) {
        // Description "Well Location" with mnemonic "LOC" gives "Well Location [LOC]", filled with
        // dots to 30 before the data and unit.
        const std::string label = item.DescText.empty() ? item.Mnemonic : item.DescText + " [" + item.Mnemonic + "]";
        comments.push_back(pad_with_dots(label, 30) + item.DataText + " " + item.UnitText);
        return;
    }
    // An empty value is skipped, so a borehole found in the project keeps what it has in that
    // column.
    if (item.DataText.empty()) return;
    db_record_set& q = dm_.qLocation;
    const std::string name = location_field_name(item.ImportTarget);
    const int index = name.empty() ? -1 : q.field_index(name);
    if (index < 0) {
        context_->error("The field '" + item.ImportTarget + "' is not a field of the borehole table.");
        return;
    }
    const db_field_def& def = q.field_def(index);
    db_value value;
    if (!las_field_value(def.kind, item.DataText, value)) {
        context_->error("The data '" + item.DataText + "' is of the wrong type for the field '" + def.name +
                        "'.\r\nExpected type is " + las_kind_text(def.kind) + ".");
        return;
    }
    q.field(index).set(std::move(value));
}

void las_import_writer::InsertPointRow(int64_t bh_id, int64_t point_type_id, double depth, double value)
{
    db_connection& db = dm_.connection();
    db_statement s = db.prepare(
        "INSERT INTO Point ( [BhId], [PointTypeId], [Depth], [Value] ) VALUES ( ?1, ?2, ?3, ?4 ) ");
    if (!s.valid()) las_raise(db);
    s.bind(1, bh_id).bind(2, point_type_id).bind(3, depth).bind(4, value);
    if (!s.run()) las_raise(db);
}

// Joins the lines into one paragraph in sentence case. "DRILLED BY CREW 2." and "NO LOSSES" become
// "Drilled by crew 2. No losses".
std::string las_import_writer::FormatComments(const std::vector<std::string>& lines)
{
    QString text = QString::fromStdString([&] {
                       std::string joined;
                       for (size_t i = 0; i < lines.size(); ++i) joined += (i ? "\r\n" : "") + lines[i];
                       return joined;
                   }())
                       .toLower();
    QString out;
    bool capital = true;
    for (QChar c : text) {
        if (c == '\t' || c == '\n' || c == '\r') c = ' ';
        // The line break between two lines is two characters, both turned into blanks; this drops
        // the second.
        if (c == ' ' && out.endsWith(' ')) continue;
        // Only a letter from a to z uses up the pending capital, so blanks and digits after a
        // point leave it waiting.
        if (capital && c >= 'a' && c <= 'z') {
            c = c.toUpper();
            capital = false;
        }
        if (c == '.') capital = true;
        out += c;
    }
    return out.toStdString();
}

bool las_import_writer::ImportLAS()
{
    // The data are read before anything is written: a file whose data
    // cannot be read (the error is shown) leaves no empty borehole, no new
    // types and the rows of an earlier import as they were.
    std::vector<double> rows;
    const int64_t n = reader_.ReadData(rows);
    // A read that failed part way still goes on with the rows it delivered; only a failure without
    // rows ends the import.
    if (reader_.DataReadFailed && n == 0) return false;

    AddNewLocationFields();
    db_record_set& q = dm_.qLocation;
    if (!q.active() && !q.open()) throw std::runtime_error("LAS import: " + q.last_error());

    // The borehole row.
    std::vector<std::string> comments;
    const bool found = las_locate_name(q, reader_.WellName);
    if (found) {
        q.edit();
        // The borehole's present comments are taken in first, so the new lines follow them instead
        // of replacing them.
        const QString old = QString::fromStdString(q.field("Comments").as_text());
        if (!old.isEmpty())
            for (const QString& line : old.split(QChar('\n'))) {
                QString l = line;
                // The text is split at line feeds but joined with "\r\n" below; a carriage return
                // left here would be doubled.
                if (l.endsWith('\r')) l.chop(1);
                comments.push_back(l.toStdString());
            }
    } else {
        q.append();
    }
    for (const auto& item : reader_.HeaderItems) WriteHeaderItem(*item, comments);
    // Set after the header items, so the reader's well name wins over an item aimed at "Name".
    q.field("Name").set(reader_.WellName);
    q.field("NeedXYZCalc").set_boolean(true);
    if (!reader_.OtherLines.empty()) {
        if (format_comments)
            comments.push_back(FormatComments(reader_.OtherLines));
        else
            comments.insert(comments.end(), reader_.OtherLines.begin(), reader_.OtherLines.end());
    }
    std::string text;
    for (size_t i = 0; i < comments.size(); ++i) text += (i ? "\r\n" : "") + comments[i];
    q.field("Comments").set(text);
    if (!q.post()) {
        // The reason is copied before cancel() is called, so that the message tells of the failed
        // post.
        const std::string reason = q.last_error();
        q.cancel();
        throw std::runtime_error("LAS import: " + reason);
    }
    // A new row's BhId is read from the database: the record set is opened again and the row
    // looked up by its name.
    if (!found) {
        q.close();
        if (!q.open()) throw std::runtime_error("LAS import: " + q.last_error());
        if (!las_locate_name(q, reader_.WellName)) throw std::runtime_error("LAS import: the new borehole is not found.");
    }
    bh_id_ = q.field("BhId").as_integer();

    // The P-Data types of the selected curves.
    db_connection& db = dm_.connection();
    struct type_row {
        int64_t id;
        std::string name;
    };
    std::vector<type_row> types;
    auto load_types = [&] {
        types.clear();
        db_statement s = db.prepare("SELECT PointTypeId, [Name] FROM PointType ORDER BY PointTypeId");
        if (!s.valid()) las_raise(db);
        while (s.next_row()) types.push_back({s.integer(0), s.text(1)});
        // The loop also ends on an error, and an incomplete list would make types that already
        // exist.
        if (s.failed()) las_raise(db);
    };
    auto type_of = [&](const std::string& name) -> int64_t {
        const std::string key = las_type_key(name);
        for (const type_row& t : types)
            if (las_same_field(las_type_key(t.name), key)) return t.id;
        return -1;
    };
    load_types();
    for (size_t i = 1; i < reader_.CurveItems.size(); ++i) {
        TLASColVar& c = *reader_.CurveItems[i];
        if (!c.IsSelected) continue;
        // A selected curve without a target is filed under its own mnemonic.
        if (c.ImportTarget == " none") c.ImportTarget = c.Mnemonic;
        if (type_of(c.ImportTarget) >= 0) continue;
        // A missing target gives way to an existing type with the curve's mnemonic: target "Gamma"
        // is unknown but "GR" exists, so the values go to "GR". A new type is made only when both
        // are missing.
        if (type_of(c.Mnemonic) >= 0) {
            c.ImportTarget = c.Mnemonic;
            continue;
        }
        db_statement add = db.prepare("INSERT INTO PointType ([Name], [Desc], Units, MinValue, MaxValue, "
                                      "RangeChecking, DetectionLimit) VALUES (?1, ?2, ?3, ?4, ?5, 0, 1e-27)");
        if (!add.valid()) las_raise(db);
        add.bind(1, las_type_key(c.ImportTarget)).bind(2, c.DescText).bind(3, c.UnitText).bind(4, c.CurveMin)
            .bind(5, c.CurveMax);
        if (!add.run()) las_raise(db);
        // Added to the list in memory so that a later curve, and the loop that collects the type
        // numbers, find it.
        types.push_back({db.last_insert_rowid(), las_type_key(c.ImportTarget)});
    }
    if (dm_.qPointNames.active()) {
        dm_.qPointNames.close();
        dm_.qPointNames.open();
    }

    // The borehole row and the types are already stored outside this transaction, which covers
    // only the Point rows.
    las_point_transaction work(db);
    // One type number per selected curve after the depth, in curve order.
    std::vector<int64_t> column_types;
    for (size_t i = 1; i < reader_.CurveItems.size(); ++i) {
        const TLASColVar& c = *reader_.CurveItems[i];
        if (!c.IsSelected) continue;
        const int64_t id = type_of(c.ImportTarget);
        // Earlier rows of the type are replaced. All deletes come before the first insert, so none
        // of them can remove rows of this import.
        if (id >= 0) DeletePointColumn(dm_, bh_id_, id);
        column_types.push_back(id);
    }
    context_->status("  Writing data...");
    // Each row holds the depth and one value per selected curve. With three curves k is 4, so row
    // 2 starts at index 8 with its depth, and its values are at 9 to 11.
    const size_t k = column_types.size() + 1;
    for (int64_t r = 0; r < n; ++r) {
        const double* row = rows.data() + static_cast<size_t>(r) * k;
        for (size_t j = 0; j < column_types.size(); ++j)
            if (column_types[j] >= 0 && row[j + 1] != reader_.NullValue)
                InsertPointRow(bh_id_, column_types[j], row[0], row[j + 1]);
        // Handling events every 50 rows lets a user's cancel arrive. The break keeps the rows
        // written so far, and the method still returns true.
        if ((r + 1) % 50 == 0) pump_events();
        if (context_->cancelled()) break;
        context_->progress(static_cast<double>(r + 1) / static_cast<double>(n));
    }
    // What the reader left out, and a further log that this borehole did
    // not take, are said once the rows are in.
    std::string notes;
    for (const std::string& m : reader_.DataMessages) notes += (notes.empty() ? "" : "\n") + m;
    if (const int32_t next = reader_.NextLogLine(); next > 0)
        notes += (notes.empty() ? "" : "\n") + std::string("The file holds a further log from line ") +
                 std::to_string(next) + " on; only the first was imported (LAS Bulk Import reads every log).";
    if (!notes.empty()) context_->warn(notes);
    return true;
}
