/*
 * Places down-hole records along their borehole's path and stores the resulting coordinates,
 * either for whole boreholes or for one record being posted. For a whole borehole,
 * calculate_borehole_xyz builds the path and hands it to one updater per table, which reads the
 * depths and writes the positions back, all inside one savepoint. calculate_xyz repeats that over
 * the borehole list with one shared set of updaters, which must be gone before the database is
 * closed. CalculateRowXYZ takes another way: it reads the stored path rows, or failing those the
 * collar and first survey row, and only sets fields of the record. Cancellation is looked at
 * between records, tables and boreholes, and is not treated as a failure.
 */
#include "boreholedb/computed_coordinates.h"

#include <cmath>
#include <optional>
#include <stdexcept>

#include "boreholedb/borehole_path.h"
#include "boreholedb/data_module.h"
#include "core/number_text.h"
#include "core/run_context.h"
#include "core/services.h"
#include "platform/record_set.h"

xyz_calculation_services& xyz_calculation_hooks() { return layer_services<xyz_calculation_services>(); }

namespace {

// Tables of more records than this show their name and move the gauge.
constexpr int long_table_records = 200;
// The gauge of a long table moves every this many records.
constexpr int gauge_step = 50;

// Runs a statement that returns no rows and resets it on both outcomes, so the same prepared
// statement can be bound again for the next record.
void run_or_raise(db_connection& connection, db_statement& statement)
{
    if (!statement.run()) {
        // Copied before the reset, so the reason raised is the one this run left on the
        // connection.
        const std::string why = connection.last_error();
        statement.reset();
        throw database_failure(why);
    }
    statement.reset();
}

// Fills three consecutive parameters starting at `first`. An empty position binds nulls, which
// overwrites coordinates stored earlier instead of leaving them in place.
void bind_position(db_statement& statement, int first, const std::optional<TPathStation>& at)
{
    if (!at) {
        statement.bind_null(first).bind_null(first + 1).bind_null(first + 2);
        return;
    }
    statement.bind(first, at->X).bind(first + 1, at->Y).bind(first + 2, at->Z);
}

// One borehole's changes as one transaction, kept when it ends well and
// taken back when it does not (a savepoint, so that it also nests in a
// transaction of the caller).
class borehole_transaction {
public:
    // When the savepoint is refused the constructor throws, so the destructor never runs and
    // nothing is rolled back that was not begun.
    explicit borehole_transaction(db_connection& connection) : connection_(connection)
    {
        if (!connection_.execute("SAVEPOINT borehole_xyz")) throw database_failure(connection_.last_error());
        open_ = true;
    }
    // Takes the changes back when an exception leaves the scope; after a successful commit() open_
    // is false and this does nothing.
    ~borehole_transaction() { roll_back(); }
    void commit()
    {
        if (!open_) return;
        // open_ stays true when the release is refused, so the destructor still takes the changes
        // back.
        if (!connection_.execute("RELEASE borehole_xyz")) throw database_failure(connection_.last_error());
        open_ = false;
    }
    void roll_back()
    {
        if (!open_) return;
        // Cleared before the statements run, so a second call cannot roll back a savepoint of the
        // caller.
        open_ = false;
        // Rolling back to a savepoint undoes the changes but leaves the savepoint itself standing;
        // the release after it removes it.
        connection_.execute("ROLLBACK TO borehole_xyz");
        connection_.execute("RELEASE borehole_xyz");
    }

private:
    db_connection& connection_;
    bool open_ = false;
};

} // namespace

// ---- The updaters ----

TUpdateQueryCustom::TUpdateQueryCustom(db_connection& connection, std::string key_field, std::string table)
    : connection_(&connection), table_name_(std::move(table)), key_field_name_(std::move(key_field))
{
}

// Loads the whole result into rows_ and resets the select before any update runs, so no row is
// changed under an open cursor. Column 0 must be the key and the depths must follow from column 1;
// depth_columns may be at most 2, the size of the arrays in record_row.
void TUpdateQueryCustom::read_rows(int64_t borehole, int depth_columns)
{
    rows_.clear();
    select_.reset();
    select_.bind(1, borehole);
    while (select_.next_row()) {
        record_row row;
        row.key = select_.integer(0);
        for (int d = 0; d < depth_columns; ++d) {
            row.has_depth[d] = !select_.is_null(1 + d);
            row.depth[d] = select_.real(1 + d);
        }
        rows_.push_back(row);
    }
    // The loop ends in the same way after the last row and on a failure; this flag tells the two
    // apart.
    const bool failed = select_.failed();
    select_.reset();
    if (failed) throw database_failure(connection_->last_error());
}

// Depends on rows_, so read_rows() has to come first. A table of 200 records stays silent, one of
// 201 is named.
void TUpdateQueryCustom::begin_progress(const std::string& caption, run_context& context)
{
    if (static_cast<int>(rows_.size()) <= long_table_records) return;
    context.status(caption + ".. " + table_name_ + " values");
    context.progress(0);
}

// record_number counts from 1. With 400 records the gauge first moves at record 50, to 0.125, then
// at 100, to 0.25.
void TUpdateQueryCustom::record_done(int record_number, run_context& context)
{
    const int count = static_cast<int>(rows_.size());
    if (count <= long_table_records || record_number % gauge_step != 0) return;
    context.progress(static_cast<double>(record_number) / count);
}

void TUpdateQueryCustom::end_progress(const std::string& caption, run_context& context)
{
    // Only a long table changed the text.
    if (static_cast<int>(rows_.size()) <= long_table_records || context.cancelled()) return;
    context.status(caption);
}

TUpdateQueryPoint::TUpdateQueryPoint(const std::string& key_field, const std::string& table,
                                     db_connection& connection)
    : TUpdateQueryCustom(connection, key_field, table)
{
    // Key first and depth second is the column order read_rows() counts on. The table and field
    // names are joined into the text because SQL parameters can stand only for values.
    select_ = prepare_or_raise(connection, "SELECT [" + key_field + "], [Depth], [X], [Y], [Z]  FROM [" + table +
                                               "] WHERE [BhId] = :BhId ORDER BY [Depth] ");
    update_ = prepare_or_raise(connection, "UPDATE [" + table + "] SET [X] = ?1, [Y] = ?2, [Z] = ?3 WHERE [" +
                                               key_field + "] = ?4");
}

void TUpdateQueryPoint::Update(int64_t borehole, const TWorm& path, const std::string& caption,
                               run_context& context)
{
    // Leaves before the select is run, so the tables still to come cost nothing once a run is
    // cancelled.
    if (context.cancelled()) return;
    read_rows(borehole, 1);
    begin_progress(caption, context);
    TPathStation at;
    for (size_t i = 0; i < rows_.size() && !context.cancelled(); ++i) {
        // A record without a depth is placed at the collar.
        path.PositionAtDepth(at, rows_[i].has_depth[0] ? rows_[i].depth[0] : 0.0);
        bind_position(update_, 1, at);
        update_.bind(4, rows_[i].key);
        run_or_raise(*connection_, update_);
        record_done(static_cast<int>(i) + 1, context);
    }
    end_progress(caption, context);
}

TUpdateQueryRange::TUpdateQueryRange(const std::string& key_field, const std::string& table,
                                     db_connection& connection)
    : TUpdateQueryCustom(connection, key_field, table)
{
    select_ = prepare_or_raise(connection, "SELECT [" + key_field +
                                               "], [Depth1], [Depth2], [X1], [Y1], [Z1], [X2], [Y2], [Z2]  FROM [" +
                                               table + "]  WHERE [BhId] = :BhId ORDER BY [Depth1], [Depth2]");
    update_ = prepare_or_raise(connection, "UPDATE [" + table +
                                               "] SET [X1] = ?1, [Y1] = ?2, [Z1] = ?3, [X2] = ?4, [Y2] = ?5, "
                                               "[Z2] = ?6 WHERE [" + key_field + "] = ?7");
}

// Works like the point updater, but each record has two ends placed independently: a record with
// only Depth1 gets a top position and a null base.
void TUpdateQueryRange::Update(int64_t borehole, const TWorm& path, const std::string& caption,
                               run_context& context)
{
    if (context.cancelled()) return;
    read_rows(borehole, 2);
    begin_progress(caption, context);
    for (size_t i = 0; i < rows_.size() && !context.cancelled(); ++i) {
        // An end without a depth gets no coordinates.
        for (int end = 0; end < 2; ++end) {
            // Made anew for each end, so a missing depth cannot inherit the position of the other
            // end or of the previous record.
            std::optional<TPathStation> at;
            if (rows_[i].has_depth[end]) path.PositionAtDepth(at.emplace(), rows_[i].depth[end]);
            // The top (end 0) takes parameters 1 to 3 and the base (end 1) takes 4 to 6, which
            // leaves 7 for the key.
            bind_position(update_, 1 + 3 * end, at);
        }
        update_.bind(7, rows_[i].key);
        run_or_raise(*connection_, update_);
        record_done(static_cast<int>(i) + 1, context);
    }
    end_progress(caption, context);
}

xyz_updater_list CreateXYZUpdaters(db_connection& connection)
{
    struct table {
        const char* name;
        const char* key;
        bool interval;
    };
    // The flag chooses between the Depth and the Depth1/Depth2 statements, so it must match the
    // table's columns. Statements are prepared as the list is built: one row that does not fit its
    // table raises and no list is returned.
    static const table tables[] = {
        {"Fracture", "FractureId", false},
        {"Symbol", "SymbolId", false},
        {"Vector", "VectorId", false},
        {"Aquifer", "AquiferId", true},
        {"Bitmap", "BitmapId", true},
        {"Lithology", "LithId", true},
        {"Stratigraphy", "StratId", true},
        {"HydroStratigraphy", "HydroStratId", true},
        {"Pattern", "PatternId", true},
        {"WellConstruction", "WellConstructionId", true},
        {"Interval", "IntervalId", true},
        {"Point", "PointId", false},
    };
    xyz_updater_list list;
    for (const table& t : tables) {
        if (t.interval) list.push_back(std::make_unique<TUpdateQueryRange>(t.key, t.name, connection));
        else list.push_back(std::make_unique<TUpdateQueryPoint>(t.key, t.name, connection));
    }
    return list;
}

// ---- Recomputation ----

namespace {

void tell_recomputation_error(const std::exception& failure, run_context& context)
{
    // The pointer form of the cast gives null for other exceptions instead of throwing, so a
    // missing borehole is told as "*Could not find borehole Id = 12".
    const bool from_database = dynamic_cast<const database_failure*>(&failure) != nullptr;
    context.error(from_database ? std::string(failure.what()) + "\r" : "*" + std::string(failure.what()));
}

} // namespace

// Uses data.qLocOne for the borehole's own row, so the position of qLocation is not moved. A run
// already cancelled on entry returns an outcome without failure.
io_error calculate_borehole_xyz(Tdm& data, int64_t borehole, xyz_updater_list* updaters, run_context& context)
{
    if (context.cancelled()) return {};
    db_record_set& one = data.qLocOne;
    const bool opened = data.OpenForBorehole(one, borehole);
    const std::string caption =
        "Updating XYZ Values for '" + (opened ? one.field("Name").as_text() : std::string()) + "'.";
    context.status(caption);
    db_connection& connection = data.connection();
    io_error outcome;
    try {
        // Checked inside the try block, so a refused open is told in the same way as every later
        // failure; until here it has only left the name in the caption empty.
        if (!opened) throw database_failure(one.last_error());
        if (one.empty()) throw std::runtime_error("Could not find borehole Id = " + int_to_text(borehole));
        // Declared outside the if block because `updaters` may point at it until the loop has
        // ended.
        xyz_updater_list own;
        if (!updaters) {
            own = CreateXYZUpdaters(connection);
            updaters = &own;
        }
        // Opened before the path is stored, so that stored path, coordinates and flag are kept or
        // taken back together.
        borehole_transaction transaction(connection);
        const double total_depth = one.field("TotalDepth").as_real();
        TWorm path(PathIncrement(total_depth), one.field("Easting").as_real(), one.field("Northing").as_real(),
                   one.field("Elevation").as_real(), total_depth);
        // Has to come before the loop, since the updaters place their records by this same path
        // object.
        RebuildPathTable(connection, borehole, path);
        size_t done = 0;
        for (const auto& updater : *updaters) {
            updater->Update(borehole, path, caption, context);
            ++done;
            // Counts finished tables: after the third of twelve the gauge stands at 0.25, whatever
            // a long table set it to meanwhile.
            if (!context.cancelled())
                context.progress(static_cast<double>(done) / static_cast<double>(updaters->size()));
        }
        // A cancelled borehole keeps its flag: some of its tables were
        // left as they were.
        if (!context.cancelled()) {
            db_statement clear = prepare_or_raise(connection, "UPDATE [Location] SET NeedXYZCalc = 0 WHERE BhId = ?1");
            clear.bind(1, borehole);
            run_or_raise(connection, clear);
        }
        // Also reached after a cancellation: the records written so far are kept, and the flag
        // that is still set has the borehole recomputed by the next flagged run.
        transaction.commit();
    } catch (const std::exception& failure) {
        // The transaction object is already destroyed when the handler starts, so the changes have
        // been rolled back before the error is told.
        tell_recomputation_error(failure, context);
        outcome = told_failure();
    }
    one.close();
    return outcome;
}

io_error calculate_xyz(Tdm& data, bool only_flagged, run_context& context, const xyz_run_frame& frame)
{
    db_record_set& list = data.qLocation;
    // Filled only when the list was already open, since only then is there a current borehole to
    // go back to.
    std::optional<int64_t> kept;
    if (list.active()) {
        if (list.empty()) return {};
        if (!list.field("BhId").is_null()) kept = list.field("BhId").as_integer();
    } else if (!list.open() || list.empty()) {
        return {};
    }
    if (list.field("BhId").is_null()) return {};

    xyz_updater_list updaters;
    // Prepared before the frame and the disabled controls, so a failure here can return with
    // nothing to undo.
    try {
        updaters = CreateXYZUpdaters(data.connection());
    } catch (const std::exception& failure) {
        tell_recomputation_error(failure, context);
        return told_failure();
    }

    if (frame.begin) frame.begin();
    list.disable_controls();
    list.first();

    io_error outcome;
    // Shared by the normal and the exceptional end. The steps are ordered: statements are dropped
    // before the close, and the former borehole is looked up only after the database has been
    // refreshed, just before the change is announced.
    auto finish = [&] {
        list.enable_controls();
        // The updaters' statements go before the connection closes.
        updaters.clear();
        data.CloseDatabase();
        data.RefreshDatabase();
        if (frame.end) frame.end();
        // Falls back to the first row when there was no borehole to keep or its id is no longer
        // found.
        if (!kept || !list.locate("BhId", db_value{*kept})) list.first();
        data.NotifyBoreholeChanged();
    };
    try {
        const int count = list.record_count();
        int visited = 0;
        while (!list.eof() && !context.cancelled()) {
            if (!only_flagged || list.field("NeedXYZCalc").as_boolean()) {
                const io_error failure =
                    calculate_borehole_xyz(data, list.field("BhId").as_integer(), &updaters, context);
                // Only a failure is stored, so a later borehole that succeeds does not hide it; of
                // several failures the last is returned.
                if (failure.failed()) outcome = failure;
            }
            // Skipped boreholes count too, because the gauge is a share of the whole list: the
            // third of four puts it at 0.75 even if it was not flagged.
            ++visited;
            if (!context.cancelled()) context.progress(static_cast<double>(visited) / count);
            list.next();
        }
    } catch (...) {
        finish();
        throw;
    }
    finish();
    return outcome;
}

void CalculateBoreholeXYZ(Tdm& data, int64_t borehole, xyz_updater_list* updaters)
{
    // The outcome can be dropped because a failure has already been told through the run context.
    calculate_borehole_xyz(data, borehole, updaters, program_run_context());
}

// ---- The record being posted ----

void interpolate_path_table(const std::vector<path_table_row>& rows, double depth, double& x, double& y,
                            double& z)
{
    // Without stations x, y and z keep the values the caller gave them.
    if (rows.empty()) return;
    // Extends the path from one station along its own direction. The length is negative above the
    // station: a first station at 10 and a depth of 4 give a step of -6.
    auto step_from = [&](const path_table_row& r) {
        TPathStation from{r.x, r.y, r.z, r.depth, r.azimuth, r.inclination};
        TPathStation to;
        step_along_station(from, to, depth - r.depth);
        x = to.X;
        y = to.Y;
        z = to.Z;
    };
    // Finds the first station at or below the depth. None means the depth lies past the last
    // station; index 0 means it lies at or above the first.
    size_t stop = 0;
    while (stop < rows.size() && rows[stop].depth < depth) ++stop;
    if (stop == rows.size()) {
        step_from(rows.back());
        return;
    }
    if (stop == 0) {
        step_from(rows.front());
        return;
    }
    // Linear between the stations around the depth, by its share of the
    // distance between them (the stations of one path lie one increment
    // apart, so this is where the path itself puts the depth).
    const path_table_row& previous = rows[stop - 1];
    const path_table_row& next = rows[stop];
    // The search ensures previous.depth < depth <= next.depth, so the divisor is positive even if
    // stations share a depth, and f lies above 0 and at most 1. Depth 12.5 between stations at 10
    // and 20 gives 0.25, so x running from 100 to 104 becomes 101.
    const double f = (depth - previous.depth) / (next.depth - previous.depth);
    // A depth within a thousandth of the spacing below a station takes that station's position:
    // 10.005 between 10 and 20 gives 0.0005, hence 0.
    const double share = std::fabs(f) < 0.001 ? 0.0 : f;
    x = previous.x + share * (next.x - previous.x);
    y = previous.y + share * (next.y - previous.y);
    z = previous.z + share * (next.z - previous.z);
    snap_to_zero(x);
    snap_to_zero(y);
    snap_to_zero(z);
}

// Sets the coordinate fields but does not post the record; that stays with the caller. Everything
// is read before the first field is set, so a refused query leaves the record as it was.
void CalculateRowXYZ(Tdm& data, db_record_set& records)
{
    db_record_set& list = data.qLocation;
    if (!list.active() || list.field("BhId").is_null()) throw std::runtime_error("There is no active borehole");
    const int64_t borehole = list.field("BhId").as_integer();
    db_connection& connection = data.connection();

    std::vector<path_table_row> stations;
    {
        db_statement q = prepare_or_raise(connection, "SELECT [Depth], [Azimuth], [Inclination], [X], [Y], [Z]  "
                                                      "FROM [Ouroboros] WHERE [BhId] = ?1 ORDER BY [Depth] ");
        q.bind(1, borehole);
        // The row struct begins with the coordinates while the query begins with the depth, so
        // columns 3 to 5 are passed before 0 to 2.
        while (q.next_row())
            stations.push_back({q.real(3), q.real(4), q.real(5), q.real(0), q.real(1), q.real(2)});
        if (q.failed()) throw database_failure(connection.last_error());
    }
    // Without stored stations: the collar, pointing along the first survey
    // row when that row lies at the collar (the path's own rule: a single
    // row deeper down leaves the hole vertical).
    TPathStation collar{list.field("Easting").as_real(), list.field("Northing").as_real(),
                        list.field("Elevation").as_real(), 0, 0, -90};
    // True means that a survey row exists, not that the hole is vertical; its direction is held in
    // `collar`.
    bool straight = false;
    if (stations.empty()) {
        db_statement q = prepare_or_raise(connection, "SELECT [Depth], [Azimuth], [Inclination]   FROM "
                                                      "[Orientation] WHERE [BhId] = ?1 ORDER BY [Depth] ");
        q.bind(1, borehole);
        if (q.next_row()) {
            straight = true;
            // Only the first row is looked at. One at depth 0 replaces the collar's direction; one
            // at depth 5 leaves the inclination at -90, straight down.
            if (std::fabs(q.real(0)) <= 1e-7) {
                collar.Azimuth = q.real(1);
                collar.Inclination = q.real(2);
            }
        } else if (q.failed()) {
            throw database_failure(connection.last_error());
        }
    }

    // Places one end of the record from its depth field. A null depth clears all three
    // coordinates, so none remain from a depth the record had before.
    auto place = [&](const char* depth_field, const char* x_field, const char* y_field, const char* z_field) {
        const db_field depth_value = records.field(depth_field);
        if (depth_value.is_null()) {
            records.field(x_field).clear();
            records.field(y_field).clear();
            records.field(z_field).clear();
            return;
        }
        const double depth = depth_value.as_real();
        double x = 0, y = 0, z = 0;
        if (!stations.empty()) {
            interpolate_path_table(stations, depth, x, y, z);
        } else if (straight) {
            TPathStation at;
            step_along_station(collar, at, depth);
            x = at.X;
            y = at.Y;
            z = at.Z;
        } else {
            // With neither stations nor survey rows the hole runs straight down: a collar at Z 250
            // puts depth 40 at 210.
            x = collar.X;
            y = collar.Y;
            z = collar.Z - depth;
        }
        records.field(x_field).set(x);
        records.field(y_field).set(y);
        records.field(z_field).set(z);
    };
    // The record set's own fields decide its kind, so no table name is needed; the two ends of an
    // interval are placed separately and either may be null.
    if (records.field_index("Depth1") < 0) {
        place("Depth", "X", "Y", "Z");
    } else {
        place("Depth1", "X1", "Y1", "Z1");
        place("Depth2", "X2", "Y2", "Z2");
    }
}
