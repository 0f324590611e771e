#include "exchange/las_bulk_import.h"

#include <QString>
#include <QStringList>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <stdexcept>

#include "core/file_routines.h"
#include "core/run_context.h"
#include "core/status.h"
#include "boreholemanager/project_maintenance.h"
#include "exchange/las_reader.h"
#include "exchange/routine_ids.h"
#include "platform/database.h"

namespace {

bool las_same_name(const std::string& a, const std::string& b)
{
    return QString::fromStdString(a).compare(QString::fromStdString(b), Qt::CaseInsensitive) == 0;
}

// Point type names are stored and matched on their first 31 characters.
std::string las_point_type_name(const std::string& name)
{
    return QString::fromStdString(name).left(31).toStdString();
}

// The database was held by another program past the busy timeout: the
// log's transaction is rolled back whole and tried again.
struct las_db_busy : std::runtime_error {
    using std::runtime_error::runtime_error;
};

void las_raise_db(db_connection& db)
{
    if (db.busy()) throw las_db_busy("LAS import: " + db.last_error());
    throw std::runtime_error("LAS import: " + db.last_error());
}

db_statement las_prepared(db_connection& db, const std::string& sql)
{
    db_statement s = db.prepare(sql);
    if (!s.valid()) las_raise_db(db);
    return s;
}

void las_run(db_connection& db, db_statement& s)
{
    if (!s.run()) las_raise_db(db);
    s.reset();
}

std::string las_without_trailing_delimiter(std::string folder)
{
    while (folder.size() > 1 && (folder.back() == '/' || folder.back() == '\\')) folder.pop_back();
    return folder;
}

// The value of a ~W or ~P item, or "".
std::string get_las_param_value(const TLASReader& reader, const std::string& mnemonic)
{
    const TLASVar* item = reader.FindHeaderItem(mnemonic);
    return item ? item->DataText : std::string();
}

// The API text of a file: API, replaced by APIN when that one has a value.
std::string las_api_text(const TLASReader& reader)
{
    const std::string apin = get_las_param_value(reader, "APIN");
    return apin.empty() ? get_las_param_value(reader, "API") : apin;
}

// The borehole of that name or API (compared without regard to case, as
// the borehole list does), flagged for the XYZ computation; -1 when the
// key is empty or nothing matches.
int64_t find_las_borehole(db_connection& db, bool by_name, const std::string& key)
{
    if (key.empty()) return -1;
    db_statement s = las_prepared(db, by_name ? "SELECT BhId, NeedXYZCalc FROM [Location] WHERE [Name] = ?1 COLLATE NOCASE "
                                            "ORDER BY BhId"
                                          : "SELECT BhId, NeedXYZCalc FROM [Location] WHERE [API] = ?1 COLLATE NOCASE "
                                            "ORDER BY BhId");
    s.bind(1, key);
    if (!s.next_row()) {
        if (s.failed()) las_raise_db(db);
        return -1;
    }
    const int64_t id = s.integer(0);
    db_statement flag = las_prepared(db, "UPDATE [Location] SET NeedXYZCalc = 1 WHERE BhId = ?1");
    flag.bind(1, id);
    las_run(db, flag);
    return id;
}

int64_t find_or_add_las_borehole(db_connection& db, bool by_name, bool add_wells, const std::string& well,
                                 const std::string& api)
{
    const std::string& key = by_name ? well : api;
    int64_t id = find_las_borehole(db, by_name, key);
    if (id >= 0 || !add_wells || key.empty()) return id;
    db_statement add = las_prepared(db, "INSERT INTO [Location] ([Name], Easting, Northing, Elevation, TotalDepth, API, "
                                    "Enabled, NeedXYZCalc) VALUES (?1, 0, 0, 0, 0, ?2, ?3, 1)");
    add.bind(1, QString::fromStdString(well).left(80).toStdString()).bind(2, api).bind(3, int64_t{1});
    las_run(db, add);
    return find_las_borehole(db, by_name, key);
}

void delete_las_curve_points(db_statement& s, db_connection& db, int64_t bh_id, int64_t type_id)
{
    s.bind(1, bh_id).bind(2, type_id);
    las_run(db, s);
}

// Point rows go to the database in batches of this many through one
// multi-row INSERT (the rest of a log through the one-row statement):
// each statement's start, cursors and end are paid once a batch instead
// of once a row. The rows, their order and their keys are the same.
constexpr int las_insert_batch = 128;

std::string las_insert_sql(int rows)
{
    std::string sql = "INSERT INTO Point ( [BhId], [PointTypeId], [Depth], [Value] ) VALUES ";
    for (int r = 0; r < rows; ++r) sql += r == 0 ? "(?,?,?,?)" : ",(?,?,?,?)";
    return sql;
}

struct las_point_row {
    int64_t bh_id;
    int64_t type_id;
    double depth;
    double value;
};

// The rows of a log waiting for their batch, in the order they were made.
class las_point_batch {
public:
    las_point_batch(db_statement one, db_statement many) : one_(std::move(one)), many_(std::move(many))
    {
        rows_.reserve(las_insert_batch);
    }
    void add(db_connection& db, const las_point_row& row)
    {
        rows_.push_back(row);
        if (rows_.size() < static_cast<size_t>(las_insert_batch)) return;
        int at = 1;
        for (const las_point_row& r : rows_) {
            many_.bind(at, r.bh_id).bind(at + 1, r.type_id).bind(at + 2, r.depth).bind(at + 3, r.value);
            at += 4;
        }
        rows_.clear();
        las_run(db, many_);
    }
    // The rows short of a batch, each through the one-row statement.
    void flush(db_connection& db)
    {
        for (const las_point_row& r : rows_) {
            one_.bind(1, r.bh_id).bind(2, r.type_id).bind(3, r.depth).bind(4, r.value);
            las_run(db, one_);
        }
        rows_.clear();
    }
    // After a rolled-back try: nothing waits, the statements are ready.
    void reset()
    {
        rows_.clear();
        one_.reset();
        many_.reset();
    }

private:
    db_statement one_, many_;
    std::vector<las_point_row> rows_;
};

struct las_requested_curve {
    std::string name;
    int64_t type_id = -1;
    // Some file of the folder holds a curve of that name.
    bool found = false;
};

// The P-Data types of the database, by number and name.
struct las_type_row {
    int64_t id;
    std::string name;
};

// The requested names, one per line of the caller's texts, with the
// P-Data type of the same name where there is one. Missing types are made
// only when a file holds the curve (las_type_for).
std::vector<las_requested_curve> las_requested_curves(db_connection& db, const std::vector<std::string>& texts)
{
    std::vector<las_requested_curve> out;
    for (const std::string& text : texts) {
        // One requested name per line; a blank line names nothing.
        for (const QString& line : QString::fromStdString(text).split(QChar('\n'))) {
            const std::string name = line.trimmed().toStdString();
            if (!name.empty()) out.push_back({name, -1});
        }
    }
    std::vector<las_type_row> types;
    db_statement q = las_prepared(db, "SELECT PointTypeId, [Name] FROM PointType ORDER BY PointTypeId");
    while (q.next_row()) types.push_back({q.integer(0), q.text(1)});
    if (q.failed()) las_raise_db(db);
    for (las_requested_curve& c : out) {
        const std::string key = las_point_type_name(c.name);
        for (const las_type_row& t : types)
            if (las_same_name(las_point_type_name(t.name), key)) {
                c.type_id = t.id;
                break;
            }
    }
    return out;
}

// The type of a requested curve that a file holds: made now when missing
// and allowed. Names that differ only in case share one type.
int64_t las_type_for(db_connection& db, std::vector<las_requested_curve>& requested, las_requested_curve& curve,
                     bool add_curves)
{
    if (curve.type_id >= 0 || !add_curves) return curve.type_id;
    const std::string key = las_point_type_name(curve.name);
    db_statement add = las_prepared(db, "INSERT INTO PointType ([Name], RangeChecking) VALUES (?1, 0)");
    add.bind(1, key);
    las_run(db, add);
    const int64_t id = db.last_insert_rowid();
    for (las_requested_curve& r : requested)
        if (las_same_name(las_point_type_name(r.name), key)) r.type_id = id;
    return id;
}

// One log's writes, from finding or adding its borehole to its last
// Point row, as one transaction: rolled back unless committed. Outside a
// caller's transaction it takes the write lock at its start (BEGIN
// IMMEDIATE, waiting the busy timeout), so another program importing into
// the same project waits for it whole: it never fails half-way on a lock
// and never adds the same borehole again.
class las_file_transaction {
public:
    explicit las_file_transaction(db_connection& db) : db_(db), nested_(db.in_transaction())
    {
        if (!db_.execute(nested_ ? "SAVEPOINT las_file" : "BEGIN IMMEDIATE")) las_raise_db(db_);
    }
    ~las_file_transaction()
    {
        if (!open_) return;
        if (nested_) {
            db_.execute("ROLLBACK TO las_file");
            db_.execute("RELEASE las_file");
        } else {
            db_.execute("ROLLBACK");
        }
    }
    void commit()
    {
        if (!db_.execute(nested_ ? "RELEASE las_file" : "COMMIT")) las_raise_db(db_);
        open_ = false;
    }

private:
    db_connection& db_;
    const bool nested_;
    bool open_ = true;
};

// For the run, the write-ahead log is copied into the database file every
// 200 MB instead of every 4 MB (each copy waits for the disk, and a run
// commits one transaction a log), and the connection keeps 32 MB of pages
// in place of 2 MB. The connection's own values come back at the end of
// the run; the rows written are the same.
class las_checkpoint_spacing {
public:
    explicit las_checkpoint_spacing(db_connection& db) : db_(db)
    {
        db_statement q = db_.prepare("PRAGMA wal_autocheckpoint");
        if (q.valid() && q.next_row()) previous_ = q.integer(0);
        if (previous_ > 0 && previous_ < 50000) db_.execute("PRAGMA wal_autocheckpoint = 50000");
        else previous_ = -1;
        db_statement c = db_.prepare("PRAGMA cache_size");
        if (c.valid() && c.next_row()) cache_ = c.integer(0);
        if (cache_ < 0 && cache_ > -32768) db_.execute("PRAGMA cache_size = -32768");
        else cache_ = 0;
    }
    ~las_checkpoint_spacing()
    {
        if (previous_ > 0) db_.execute("PRAGMA wal_autocheckpoint = " + std::to_string(previous_));
        if (cache_ != 0) db_.execute("PRAGMA cache_size = " + std::to_string(cache_));
    }

private:
    db_connection& db_;
    int64_t previous_ = -1;
    int64_t cache_ = 0;
};

class las_monitor_done {
public:
    explicit las_monitor_done(TStatusMonitor* m) : m_(m) {}
    ~las_monitor_done()
    {
        if (m_) m_->SetState(TStatusState::done);
    }

private:
    TStatusMonitor* m_;
};

// The message names what the borehole was looked up by: the well name
// or the API text.
std::string las_file_message(bool by_name, const std::string& well, const std::string& api, const std::string& file,
                             const char* what)
{
    return (by_name ? "Well: >" + well : "API: >" + api) + "< [" + file + "] " + what;
}

// The statements every log of the run uses.
struct las_statements {
    db_statement delete_points;
    las_point_batch insert_points;
    // Whether a borehole holds any Point row: a borehole without one has
    // nothing to delete.
    db_statement any_point;
    void reset()
    {
        delete_points.reset();
        insert_points.reset();
        any_point.reset();
    }
};

} // namespace

std::vector<std::string> las_file_names(const std::string& folder)
{
    namespace fs = std::filesystem;
    std::vector<std::string> names;
    std::error_code ec;
    for (fs::directory_iterator it(fs::path(folder), ec), end; !ec && it != end; it.increment(ec)) {
        if (it->is_directory(ec)) continue;
        const std::string name = it->path().filename().string();
        if (name.size() > 4 && las_same_name(name.substr(name.size() - 4), ".LAS")) names.push_back(name);
    }
    std::sort(names.begin(), names.end());
    return names;
}

namespace {

// One log of a LAS file whose header the reader holds: its borehole, its
// requested curves and its rows, in the one transaction work. The number
// of Point rows written.
int64_t import_las_log_once(TLASReader& reader, const std::string& name, bool by_name, bool add_wells,
                            bool add_curves, std::vector<las_requested_curve>& requested,
                            std::vector<std::string>* messages, db_connection& db, TStatusMonitor* monitor,
                            las_statements& statements, las_file_transaction& work)
{
    const std::string well = reader.WellName;
    const std::string api = las_api_text(reader);
    const int64_t bh_id = find_or_add_las_borehole(db, by_name, add_wells, well, api);
    if (bh_id < 0) {
        if (messages) messages->push_back(las_file_message(by_name, well, api, name, "borehole not found."));
        work.commit();
        return 0;
    }
    // The curves after the depth that match a requested name with a type.
    std::vector<int64_t> types;
    for (size_t i = 1; i < reader.CurveItems.size(); ++i) {
        TLASColVar& curve = *reader.CurveItems[i];
        curve.IsSelected = false;
        curve.PointTypeId = -1;
        for (las_requested_curve& r : requested)
            if (las_same_name(curve.Mnemonic, r.name)) {
                const int64_t type = las_type_for(db, requested, r, add_curves);
                if (type < 0) break;
                curve.IsSelected = true;
                curve.PointTypeId = static_cast<int32_t>(type);
                types.push_back(type);
                break;
            }
    }
    std::vector<double> rows;
    const int64_t n = reader.ReadData(rows);
    if (messages) messages->insert(messages->end(), reader.DataMessages.begin(), reader.DataMessages.end());
    // Data that cannot be read (the error is shown) change nothing: the
    // transaction goes back, with a borehole or type added for them.
    if (reader.DataReadFailed && n == 0) return -1;
    if (types.empty()) {
        if (messages) messages->push_back(las_file_message(by_name, well, api, name, "no requested curve(s) found."));
        work.commit();
        return 0;
    }
    int64_t written = 0;
    // A borehole's earlier rows of the types go; a borehole without rows
    // (new, or never imported into) needs no delete.
    statements.any_point.bind(1, bh_id);
    const bool has_points = statements.any_point.next_row();
    if (statements.any_point.failed()) las_raise_db(db);
    statements.any_point.reset();
    if (has_points)
        for (const int64_t type : types) delete_las_curve_points(statements.delete_points, db, bh_id, type);
    const size_t k = types.size() + 1;
    for (int64_t d = 0; d < n; ++d) {
        const double* row = rows.data() + static_cast<size_t>(d) * k;
        for (size_t j = 0; j < types.size(); ++j)
            if (row[j + 1] != reader.NullValue) {
                statements.insert_points.add(db, {bh_id, types[j], row[0], row[j + 1]});
                ++written;
            }
        const int p = static_cast<int>(static_cast<double>(d + 1) / static_cast<double>(n) * 100);
        if (monitor && p % 5 == 0) monitor->SetProgress(p);
    }
    statements.insert_points.flush(db);
    work.commit();
    return written;
}

// Tries of one log when another program holds the database past the busy
// timeout each time.
constexpr int las_busy_tries = 6;

// The Point rows written, or -1 when the log's data could not be read
// (nothing of it is kept).
int64_t import_las_log(TLASReader& reader, const std::string& name, bool by_name, bool add_wells, bool add_curves,
                       std::vector<las_requested_curve>& requested, std::vector<std::string>* messages,
                       db_connection& db, TStatusMonitor* monitor, las_statements& statements, run_context& context)
{
    // The requested names this file holds count as found, whether or not
    // its borehole is.
    for (size_t i = 1; i < reader.CurveItems.size(); ++i)
        for (las_requested_curve& r : requested)
            if (las_same_name(reader.CurveItems[i]->Mnemonic, r.name)) r.found = true;
    for (int attempt = 1;; ++attempt) {
        // What a rolled-back try made (types, messages) goes with it.
        const std::vector<las_requested_curve> kept = requested;
        const size_t kept_messages = messages ? messages->size() : 0;
        try {
            las_file_transaction work(db);
            const int64_t written = import_las_log_once(reader, name, by_name, add_wells, add_curves, requested,
                                                        messages, db, monitor, statements, work);
            if (written < 0) requested = kept;
            return written;
        } catch (const las_db_busy&) {
            requested = kept;
            if (messages) messages->resize(kept_messages);
            statements.reset();
            if (attempt == las_busy_tries) throw;
            context.status("The project database is busy; the import of " + name + " is tried again.");
            wait_ms(100 * attempt);
        }
    }
}

} // namespace

las_folder_outcome import_las_folder(bool by_name, bool add_wells, bool add_curves, const std::string& folder_in,
                                     const std::vector<std::string>& curves, std::vector<std::string>* messages,
                                     db_connection& db, TStatusMonitor* monitor, run_context& context)
{
    las_monitor_done done(monitor);
    if (monitor) monitor->SetText("Initializing...");
    const std::string folder = las_without_trailing_delimiter(folder_in);
    std::vector<las_requested_curve> requested = las_requested_curves(db, curves);
    const las_checkpoint_spacing spacing(db);
    TLASReader reader;
    las_folder_outcome outcome;
    // The unary plus keeps the planner off the type index, which would
    // walk every earlier file's rows of the curve: the borehole's index
    // holds only this well's rows, so the import stays linear in files.
    las_statements statements{
        las_prepared(db, "DELETE FROM Point WHERE BhId = ?1 AND +PointTypeId = ?2"),
        las_point_batch(las_prepared(db, las_insert_sql(1)), las_prepared(db, las_insert_sql(las_insert_batch))),
        las_prepared(db, "SELECT 1 FROM Point WHERE BhId = ?1 LIMIT 1")};
    for (const std::string& name : las_file_names(folder)) {
        if (monitor) {
            monitor->SetState(TStatusState::reset);
            monitor->SetText(" Working on file: " + name);
        }
        // Each log of the file in turn; a file that cannot be read is
        // reported with the reader's text (file and line) and the run goes
        // on with the next.
        for (int32_t log = 1;; ++log) {
            try {
                reader.ReadHeader(folder + "/" + name, log);
            } catch (const ELASException& e) {
                if (messages) messages->push_back("[" + name + "] " + e.what());
                ++outcome.unread_logs;
                break;
            } catch (const las_file_error& e) {
                if (messages) messages->push_back("[" + name + "] " + e.what());
                ++outcome.unread_logs;
                break;
            }
            const int64_t written = import_las_log(reader, name, by_name, add_wells, add_curves, requested, messages,
                                                   db, monitor, statements, context);
            if (written < 0) ++outcome.unread_logs;
            else outcome.written += written;
            if (reader.NextLogLine() == 0) break;
        }
    }
    for (const las_requested_curve& r : requested)
        if (!r.found && messages)
            messages->push_back("Curve >" + r.name + "< is in no LAS file of the folder: no P-Data type made.");
    return outcome;
}

namespace {

// The scan list's row of the log whose header the reader holds.
las_scan_row las_scan_log(const TLASReader& reader, const std::string& name, bool by_name, bool list_curves,
                          db_connection& db, std::vector<std::string>* curve_names)
{
    las_scan_row row;
    row.file_name = name;
    row.well_name = reader.WellName;
    row.api = las_api_text(reader);
    for (size_t i = 1; i < reader.CurveItems.size(); ++i) {
        const std::string& mnemonic = reader.CurveItems[i]->Mnemonic;
        row.curves += (i > 1 ? ", " : "") + mnemonic;
        // add_scanned_curve_name
        if (list_curves && curve_names &&
            std::find(curve_names->begin(), curve_names->end(), mnemonic) == curve_names->end())
            curve_names->push_back(mnemonic);
    }
    const std::string key = by_name ? row.well_name : row.api;
    if (!key.empty()) {
        db_statement s = las_prepared(db, by_name ? "SELECT [BhId], [Name], [API] FROM [Location] WHERE [Name] = ?1 "
                                                "COLLATE NOCASE ORDER BY BhId"
                                              : "SELECT [BhId], [Name], [API] FROM [Location] WHERE [API] = ?1 "
                                                "COLLATE NOCASE ORDER BY BhId");
        s.bind(1, key);
        if (s.next_row()) {
            row.bh_id = std::to_string(s.integer(0));
            row.borehole = s.text(1);
            row.borehole_api = s.text(2);
        } else if (s.failed()) {
            las_raise_db(db);
        }
    }
    return row;
}

} // namespace

std::vector<las_scan_row> scan_las_folder(bool by_name, bool list_curves, const std::string& folder_in,
                                          TStatusMonitor* monitor, db_connection& db,
                                          std::vector<std::string>* curve_names)
{
    las_monitor_done done(monitor);
    if (monitor) monitor->SetText("Initializing...");
    const std::string folder = las_without_trailing_delimiter(folder_in);
    std::vector<las_scan_row> out;
    TLASReader reader;
    for (const std::string& name : las_file_names(folder)) {
        if (monitor) monitor->SetText(" Working on file: " + name);
        // One row per log; a file that cannot be read shows why in its
        // row's curve column.
        for (int32_t log = 1;; ++log) {
            std::string refusal;
            try {
                reader.ReadHeader(folder + "/" + name, log);
            } catch (const ELASException& e) {
                refusal = e.what();
            } catch (const las_file_error& e) {
                refusal = e.what();
            }
            if (!refusal.empty()) {
                las_scan_row row;
                row.file_name = name;
                row.curves = refusal;
                out.push_back(std::move(row));
                break;
            }
            out.push_back(las_scan_log(reader, name, by_name, list_curves, db, curve_names));
            if (reader.NextLogLine() == 0) break;
        }
    }
    return out;
}

void register_las_bulk_import()
{
    // The command's import: every curve it names is made a type when a
    // file holds it; a log that could not be read fails it (the messages
    // name the file and the line).
    register_routine(routine::import_las_folder, [](const las_bulk_options& options, std::vector<std::string>& messages,
                                                    db_connection& connection, run_context& context) {
        const las_folder_outcome outcome = import_las_folder(options.link_name, options.add_wells, true, options.folder,
                                                             {options.curves}, &messages, connection, nullptr, context);
        return outcome.unread_logs > 0 ? told_failure() : io_error{};
    });
}

void install_las_manager_runs()
{
    boreholemanager_hooks().las_bulk_import = [](bool by_name, bool add_wells, bool add_curves,
                                                 const std::string& folder, const std::vector<std::string>& curves,
                                                 std::vector<std::string>& messages, db_connection& connection,
                                                 TStatusMonitor* monitor) {
        return import_las_folder(by_name, add_wells, add_curves, folder, curves, &messages, connection, monitor,
                                 program_run_context())
            .written;
    };
    boreholemanager_hooks().las_scan_folder = [](bool by_name, bool list_curves, const std::string& folder,
                                                 TStatusMonitor* monitor, db_connection& connection,
                                                 std::vector<std::string>& curve_names) {
        std::vector<std::vector<std::string>> rows;
        for (const las_scan_row& r : scan_las_folder(by_name, list_curves, folder, monitor, connection, &curve_names))
            rows.push_back({r.file_name, r.well_name, r.api, r.curves, r.borehole, r.borehole_api, r.bh_id});
        return rows;
    };
}
