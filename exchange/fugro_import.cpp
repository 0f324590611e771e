/*
 * Reads a cone-penetration text file record by record and stores it in the project database,
 * either as lithology intervals or as point values of the current borehole. TFugro is a
 * forward-only reader: its header must be read before its records, and NextRecord does that itself
 * when the caller has not. Both imports take the same path: find the borehole, open the file,
 * begin a transaction, delete the rows to be replaced, insert the new ones, commit, then set
 * NeedXYZCalc on the borehole. A return between the begin and the commit rolls the deletes and
 * inserts back through the destructor of fugro_transaction.
 */
#include "exchange/fugro_import.h"

#include <QDateTime>

#include "boreholedb/data_module.h"
#include "commands/program_routines.h"
#include "core/date_text.h"
#include "core/error_object.h"
#include "core/number_text.h"
#include "core/real_conversion.h"
#include "core/run_context.h"
#include "exchange/exchange_options.h"
#include "exchange/routine_ids.h"
#include "platform/database.h"
#include "platform/text_encoding.h"

namespace {

// Drops every byte up to the space at both ends, so tabs and a trailing carriage return go too.
// Without the cast, bytes from 0x80 up would be negative where char is signed and would count as
// blanks. A text of blanks only gives an empty string.
std::string fugro_trimmed(const std::string& text)
{
    size_t a = 0, b = text.size();
    while (a < b && static_cast<unsigned char>(text[a]) <= ' ') ++a;
    while (b > a && static_cast<unsigned char>(text[b - 1]) <= ' ') --b;
    return text.substr(a, b - a);
}

// The text after the first ':' of a header line, trimmed.
std::string fugro_header_value(const std::string& line)
{
    // Later colons belong to the value: "Date: 12-03-1998 10:30" gives "12-03-1998 10:30". A line
    // without a colon gives an empty text.
    const size_t colon = line.find(':');
    return colon == std::string::npos ? std::string() : fugro_trimmed(line.substr(colon + 1));
}

// Rolled back unless committed.
struct fugro_transaction {
    db_connection& connection;
    bool open;
    // BEGIN IMMEDIATE asks for the write lock at once, so a database held by another writer is
    // refused here, before any row is touched. Callers must test open, which is then false and
    // also keeps the destructor from rolling back.
    explicit fugro_transaction(db_connection& c) : connection(c), open(c.execute("BEGIN IMMEDIATE")) {}
    bool commit()
    {
        if (!open) return false;
        open = false;
        return connection.execute("COMMIT");
    }
    ~fugro_transaction()
    {
        if (open) connection.execute("ROLLBACK");
    }
};

// Callers build this in their return expression, which is evaluated before the transaction's
// destructor runs ROLLBACK, so last_error() still tells of the statement that failed.
io_error fugro_database_failure(db_connection& connection, const std::string& file)
{
    return {io_error_code::cannot_write,
            "The data of \"" + file + "\" could not be stored: " + connection.last_error()};
}

// The current borehole's id, or -1.
int64_t fugro_current_borehole(Tdm& data)
{
    db_record_set& location = data.qLocation;
    if (!location.active() || location.empty() || location.field("BhId").is_null()) return -1;
    return location.field("BhId").as_integer();
}

io_error fugro_flag_borehole(Tdm& data)
{
    db_record_set& location = data.qLocation;
    location.edit();
    location.field("NeedXYZCalc").set_boolean(true);
    if (location.post()) return {};
    // Copied before cancel(), so the message does not depend on what cancel() does to the last
    // error.
    const std::string reason = location.last_error();
    location.cancel();
    return reason.empty() ? io_error{} : io_error{io_error_code::cannot_write, reason};
}

} // namespace

TFugro::TFugro(const std::string& file_name) { SetFile(file_name); }

void TFugro::SetFile(const std::string& file_name)
{
    // Setting the same name again changes nothing: the reading position, the record and any error
    // stay. An empty name always goes through the reset.
    if (file_name == file_name_ && !file_name_.empty()) return;
    if (file_.is_open()) file_.close();
    open_ = false;
    end_of_file_ = false;
    file_name_ = file_name;
    Date = 0;
    Text2.clear();
    Text3.clear();
    Depth = Tip = Sleeve = FrictionRatio = Piezo = 0;
    Description.clear();
    error_ = {};
    has_pending_ = false;
    line_number_ = 0;
}

io_error TFugro::ReadHeader()
{
    if (file_.is_open()) file_.close();
    // Drops the end-of-file and failure flags of an earlier pass, so the test after open() speaks
    // of this opening only.
    file_.clear();
    open_ = false;
    has_pending_ = false;
    line_number_ = 0;
    file_.open(file_name_, std::ios::binary);
    if (!file_) return {io_error_code::not_found, "Cannot open the Fugro CPT file \"" + file_name_ + "\"."};
    std::string line;
    // The count is tested before the read, so the eighth line stays in the stream as the first
    // record. A file with fewer lines is no error here.
    for (int i = 1; i <= 7 && read_text_line(file_, line); ++i) {
        ++line_number_;
        line = decode_file_text(line);
        if (i == 1) {
            // The date of the test; "-" stands for the date separator.
            std::string text = fugro_header_value(line);
            QDateTime when;
            std::string with_slashes = text;
            for (char& c : with_slashes)
                if (c == '-') c = '/';
            // "12-03-1998" is tried as "12/03/1998" first, and as it stands only when that is
            // refused.
            if (read_date_time_text(with_slashes, when) || read_date_time_text(text, when))
                Date = date_time_to_days(when);
            else
                Date = 0;
        } else if (i == 2) {
            Text2 = fugro_header_value(line);
        } else if (i == 3) {
            Text3 = fugro_header_value(line);
        }
    }
    open_ = true;
    return {};
}

bool TFugro::next_data_line(std::string& line)
{
    // The line read ahead by NextRecord goes out first. It was counted when it was read, so
    // line_number_ must not advance again.
    if (has_pending_) {
        line = pending_;
        has_pending_ = false;
        return true;
    }
    while (read_text_line(file_, line)) {
        // Blank lines are skipped but still counted, which keeps the numbers in messages equal to
        // those of the file.
        ++line_number_;
        if (!fugro_trimmed(line).empty()) return true;
    }
    return false;
}

bool TFugro::NextRecord()
{
    if (end_of_file_ || error_.failed()) return false;
    if (!open_) {
        error_ = ReadHeader();
        if (error_.failed()) return false;
    }
    std::string line;
    if (!next_data_line(line)) {
        end_of_file_ = true;
        if (file_.bad()) error_ = {io_error_code::cannot_read, "Cannot read the Fugro CPT file \"" + file_name_ + "\"."};
        return false;
    }
    // Right for a pending line too, since that was the last line read.
    const int record_line = line_number_;
    double values[5];
    size_t i = 0;
    // "0.50 1.2 0.01 0.8 0.02 SAND, fine" fills the five values and leaves i behind "0.02", so the
    // rest of the line, blanks included, is the description.
    for (double& value : values) {
        while (i < line.size() && (line[i] == ' ' || line[i] == '\t')) ++i;
        size_t end = i;
        while (end < line.size() && line[end] != ' ' && line[end] != '\t') ++end;
        // The values go into a local array first, so a bad line leaves the fields of the previous
        // record untouched.
        if (!convert_real_with_separator(line.substr(i, end - i), ".", value)) {
            error_ = {io_error_code::bad_format, "Line " + std::to_string(record_line) + " of \"" + file_name_ +
                                                     "\" does not start with five numbers: " + fugro_trimmed(line)};
            return false;
        }
        i = end;
    }
    Depth = values[0];
    Tip = values[1];
    Sleeve = values[2];
    FrictionRatio = values[3];
    Piezo = values[4];
    Description = fugro_trimmed(decode_file_text(line.substr(i)));
    // Whether a record follows.
    std::string next;
    // Reading ahead makes end_of_file_ true already while the last record is being returned. Loop
    // on the result of NextRecord, not on end_of_file(), or that record is lost.
    if (next_data_line(next)) {
        pending_ = next;
        has_pending_ = true;
    } else {
        end_of_file_ = true;
    }
    return !Description.empty();
}

io_error run_fugro_lithology_import(Tdm& data, const fugro_lithology_options& options, run_context& context)
{
    const std::string& file = options.file;
    TFugro reader(file);
    context.status("Importing data from " + file + " ...");
    const int64_t bh_id = fugro_current_borehole(data);
    if (bh_id < 0) return {io_error_code::bad_value, "There is no current borehole to import \"" + file + "\" into."};
    // The file is read before anything is removed: a missing file keeps the old rows.
    if (io_error opened = reader.ReadHeader(); opened.failed()) return opened;

    db_connection& connection = data.connection();
    fugro_transaction transaction(connection);
    if (!transaction.open) return fugro_database_failure(connection, file);
    db_statement remove = connection.prepare("DELETE FROM [Lithology] WHERE BhId = ?1");
    if (!remove.valid() || !remove.bind(1, bh_id).run()) return fugro_database_failure(connection, file);
    db_statement insert =
        connection.prepare("INSERT INTO [Lithology] (BhId, LithTypeId, Depth1, Depth2) VALUES (?1, ?2, ?3, ?4)");
    if (!insert.valid()) return fugro_database_failure(connection, file);

    // The type named by a description (compared without regard to case),
    // added when there is none; -1 when it cannot be found after that.
    auto type_id = [&](const std::string& name) -> int64_t {
        // The second pass looks up the id of the type added by the first. The addition belongs to
        // the open transaction, so a failed import takes it back as well.
        for (int attempt = 0; attempt < 2; ++attempt) {
            db_statement find = connection.prepare("SELECT LithTypeId, Name FROM LithType ORDER BY 2");
            const std::string wanted = upper_case(name);
            // Result columns count from 0, bound parameters from 1. Of names that differ only in
            // case, the first in name order wins.
            while (find.valid() && find.next_row())
                if (upper_case(find.text(1)) == wanted) return find.integer(0);
            if (attempt == 0) {
                db_statement add = connection.prepare("INSERT INTO LithType (Name) VALUES (?1)");
                if (!add.valid() || !add.bind(1, name).run()) return -1;
            }
        }
        return -1;
    };

    bool unit_open = false;
    std::string description;
    double top = 0, last = 0;
    io_error failure;
    // A unit begins where the one before it ended; the first begins at depth 0.
    auto start_unit = [&] {
        unit_open = true;
        description = reader.Description;
        top = last;
        last = reader.Depth;
    };
    // Puts the boundary halfway between the unit's last record and the reader's present one. With
    // sand at 0.5 and 1.0 and clay at 1.5 and 2.0, sand is stored as 0 to 1.25. Clay then starts
    // at 1.25 and, closed at the end of the file, has its bottom at (2.0 + 2.0) / 2 = 2.0.
    auto close_unit = [&]() -> bool {
        if (!unit_open) return true;
        last = (last + reader.Depth) / 2;
        const int64_t id = type_id(description);
        if (id < 0) {
            failure = {io_error_code::bad_value,
                       "Geo type incorrectly added, could not be indexed. [" + description + "]"};
            return false;
        }
        insert.reset();
        insert.bind(1, bh_id).bind(2, id).bind(3, top).bind(4, last);
        if (!insert.run()) {
            failure = fugro_database_failure(connection, file);
            return false;
        }
        top = last;
        unit_open = false;
        return true;
    };

    // The first record without a description is passed over.
    if (reader.NextRecord()) start_unit();
    while (!reader.error().failed() && reader.NextRecord()) {
        if (!unit_open) {
            start_unit();
        } else if (reader.Description != description) {
            // Must come before start_unit, which overwrites the description and depths of the unit
            // being stored.
            if (!close_unit()) return failure;
            start_unit();
        } else {
            last = reader.Depth;
        }
    }
    // Tested before the last unit is closed: a bad line anywhere gives up the whole import, and
    // the rollback brings the deleted rows back.
    if (reader.error().failed()) return reader.error();
    if (!close_unit()) return failure;
    if (!transaction.commit()) return fugro_database_failure(connection, file);
    if (io_error flagged = fugro_flag_borehole(data); flagged.failed()) return flagged;
    data.CloseDatabase();
    data.RefreshDatabase();
    return {};
}

io_error run_fugro_pdata_import(Tdm& data, const fugro_pdata_options& options, run_context& context)
{
    const std::string& file = options.file;
    struct track {
        bool included;
        int64_t type_id;
    } tracks[4];
    // A copy, because included is switched off below for unknown types while the options are
    // const.
    for (int i = 0; i < 4; ++i) tracks[i] = {options.tracks[i].included, options.tracks[i].type_id};
    TFugro reader(file);
    context.status("Importing data from " + file + " ...");
    const int64_t bh_id = fugro_current_borehole(data);
    if (bh_id < 0) return {io_error_code::bad_value, "There is no current borehole to import \"" + file + "\" into."};
    if (io_error opened = reader.ReadHeader(); opened.failed()) return opened;

    db_connection& connection = data.connection();
    // A track id that names no P-Data type leaves its value out.
    for (track& t : tracks) {
        if (!t.included) continue;
        db_statement q = connection.prepare("SELECT Count(*) FROM PointType WHERE PointTypeId = ?1");
        if (!q.valid() || !q.bind(1, t.type_id).next_row() || q.integer(0) == 0) t.included = false;
    }
    fugro_transaction transaction(connection);
    if (!transaction.open) return fugro_database_failure(connection, file);
    // Planned on the borehole's index, not the type's (see the LAS import).
    db_statement remove = connection.prepare("DELETE FROM [Point] WHERE +PointTypeId = ?1 AND BhId = ?2");
    db_statement insert =
        connection.prepare("INSERT INTO [Point] (PointTypeId, BhId, Depth, [Value]) VALUES (?1, ?2, ?3, ?4)");
    if (!remove.valid() || !insert.valid()) return fugro_database_failure(connection, file);
    // All deletes run before the first insert, so two tracks with the same type do not remove each
    // other's new rows. Point rows of types not imported stay.
    for (const track& t : tracks) {
        if (!t.included) continue;
        remove.reset();
        if (!remove.bind(1, t.type_id).bind(2, bh_id).run()) return fugro_database_failure(connection, file);
    }
    while (reader.NextRecord()) {
        // The order must match options.tracks: track 0 takes the tip, 1 the sleeve, 2 the friction
        // ratio, 3 the pore pressure.
        const double values[4] = {reader.Tip, reader.Sleeve, reader.FrictionRatio, reader.Piezo};
        for (int i = 0; i < 4; ++i) {
            if (!tracks[i].included) continue;
            insert.reset();
            insert.bind(1, tracks[i].type_id).bind(2, bh_id).bind(3, reader.Depth).bind(4, values[i]);
            if (!insert.run()) return fugro_database_failure(connection, file);
        }
    }
    // The loop also ends on a bad line, so this test has to precede the commit, or a partly read
    // file would be stored.
    if (reader.error().failed()) return reader.error();
    if (!transaction.commit()) return fugro_database_failure(connection, file);
    return fugro_flag_borehole(data);
}

// The handlers look at dm when they run, not when they are registered, so this may be called
// before a project is open.
void register_fugro_imports()
{
    // Without a project database there is nothing to import into.
    register_routine(routine::import_fugro_lithology,
                     [](const fugro_lithology_options& options, run_context& context) {
                         return dm ? run_fugro_lithology_import(*dm, options, context) : io_error{};
                     });
    register_routine(routine::import_fugro_pdata, [](const fugro_pdata_options& options, run_context& context) {
        return dm ? run_fugro_pdata_import(*dm, options, context) : io_error{};
    });
}
