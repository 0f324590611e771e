/*
 * Answers questions about a borehole project by building SQL, running it over the module's
 * connection and handing back record sets, single values or plain structs. Helpers in the unnamed
 * namespace prepare and open the queries and turn a refusal into database_error; the Tdm members
 * mostly supply SQL text, parameters and a set name. Some sets are detached from the connection
 * once loaded, while others stay attached to it. The module's borehole list, qLocation, is shared
 * state: the project extents, the enable-all update and the location walk post its pending edit
 * before they go on. ProjectInfo values are stored as text, so the typed getters and setters
 * convert on top of one read and one write function.
 */
#include "boreholedb/borehole_queries.h"

#include <cmath>
#include <limits>

#include "boreholedb/data_module.h"
#include "boreholedb/routine_ids.h"
#include "commands/strat_type_cache.h"
#include "core/geometry.h"
#include "core/number_text.h"
#include "core/project_dimensions.h"

namespace R = routine;

namespace {

// Strips spaces only; tabs and line breaks stay in the text. A text of nothing but spaces comes
// back empty.
std::string blank_trimmed(const std::string& text)
{
    const auto first = text.find_first_not_of(' ');
    if (first == std::string::npos) return {};
    // For "  12 " the first non-blank is at 2 and the last at 3, so 3 - 2 + 1 = 2 characters are
    // kept.
    return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

// A record set of the caller's over the module's connection, opened. The
// boolean columns read as booleans whatever their stored form.
std::unique_ptr<db_record_set> open_new_query(db_connection& db, const std::string& name, const std::string& sql,
                                              const db_parameters& params = {})
{
    auto query = std::make_unique<db_record_set>(name, sql);
    // The set is given the address of the connection, so an attached set must not be used after
    // that connection is gone.
    query->set_connection(&db);
    query->params() = params;
    // The kinds are defined before the open. The same four names are given to each query opened
    // here, also to those that select none of these columns.
    for (const char* field : {"ShowInLegend", "Enabled", "NeedXYZCalc", "DataOk"})
        query->define_field(field, db_field_kind::boolean);
    // The set's name leads the message, so the name a caller passes is what tells one failing
    // query from another.
    if (!query->open()) throw database_error(name + ": " + query->last_error());
    return query;
}

// The same, then cut from the connection: it keeps its rows whatever
// happens to the database afterwards.
std::unique_ptr<db_record_set> open_detached(db_connection& db, const std::string& name, const std::string& sql,
                                             const db_parameters& params = {})
{
    auto query = open_new_query(db, name, sql, params);
    // Must follow the open, which needs the connection to fetch the rows.
    query->set_connection(nullptr);
    return query;
}

// The values of one data type in one borehole.
std::unique_ptr<db_record_set> open_type_values(db_connection& db, const std::string& name, const std::string& sql,
                                                int64_t borehole, int64_t type_id)
{
    db_parameters params;
    params.set("BhId", borehole);
    params.set("TypeId", type_id);
    return open_new_query(db, name, sql, params);
}

// A detached set over one borehole, or all of them for a negative BhId.
std::unique_ptr<db_record_set> open_for_boreholes(db_connection& db, const std::string& name, std::string sql,
                                                  int64_t borehole, const std::string& order)
{
    db_parameters params;
    // An identifier of 0 or more filters. A negative one leaves out both the condition and its
    // parameter, so the statement holds no placeholder without a value.
    if (borehole >= 0) {
        // The condition is appended to the text, so the SQL passed in may not have a WHERE or
        // ORDER BY of its own; the sort order comes separately and goes last.
        sql += " WHERE BhId = :BhId";
        params.set("BhId", borehole);
    }
    return open_detached(db, name, sql + order, params);
}

// Lets a caller build a single-value parameter list inside an expression, as OpenLocationRow does.
db_parameters one_parameter(const std::string& name, db_value value)
{
    db_parameters params;
    params.set(name, std::move(value));
    return params;
}

// Bad SQL is caught here, so callers of the returned statement only have to deal with failures
// while it runs.
db_statement prepare_or_throw(db_connection& db, const std::string& sql)
{
    db_statement statement = db.prepare(sql);
    if (!statement.valid()) throw database_error(db.last_error());
    return statement;
}

// Doubles any quote inside the name, so a"b becomes "a""b". Quoting is also what lets a name like
// G-Value stand as one column and not as G minus Value.
std::string quoted_column(const std::string& name)
{
    std::string quoted = "\"";
    for (const char c : name) quoted += c == '"' ? std::string("\"\"") : std::string(1, c);
    return quoted + "\"";
}

// The order column as the table spells it, quoted; "Name" when empty. A
// column the table does not have is refused before any SQL is built.
std::string order_column_sql(db_connection& db, const std::string& table, const std::string& column)
{
    // The comparison ignores case and the table's own spelling is returned, so "g-value" yields
    // "G-Value" in quotes and the caller's text never enters the SQL. The check matters because
    // SQLite can take a double-quoted name it does not know as a string constant, which would
    // leave the rows unsorted without an error.
    const std::string wanted = column.empty() ? std::string("Name") : column;
    for (const std::string& name : db.column_names(table)) {
        if (upper_case(name) == upper_case(wanted)) return quoted_column(name);
    }
    throw database_error("The table " + table + " has no column \"" + wanted + "\" to order by.");
}

std::unique_ptr<db_record_set> open_type_list(db_connection& db, const std::string& table, uint8_t all_types,
                                              const std::string& order_column, bool detach)
{
    std::string sql = "SELECT * FROM [" + table + "] ";
    db_parameters params;
    // Only the value 1 lists all types; any other value, 0 and 2 alike, keeps just the rows with
    // ShowInLegend set.
    if (all_types != 1) {
        sql += "WHERE ShowInLegend = :val ";
        params.set("val", int64_t{1});
    }
    sql += "ORDER BY " + order_column_sql(db, table, order_column);
    // The set is named after its table: LithType gives qLithTypes, which is the name seen in error
    // messages.
    return detach ? open_detached(db, "q" + table + "s", sql, params)
                  : open_new_query(db, "q" + table + "s", sql, params);
}

// Closes the module's type query, sets its identifier and opens it: true
// when it holds a row.
bool open_type_by_id(db_record_set& query, int64_t id)
{
    // The query is closed first so that the open below runs again with the new identifier. It is
    // left open on the row found, for the caller to read.
    query.close();
    query.set_param("Id", id);
    if (!query.open()) throw database_error(query.name() + ": " + query.last_error());
    return !query.empty();
}

// Walks the type list from its first row to the row of the identifier.
void type_name_of(db_record_set& list, int64_t id, std::string& name)
{
    // Cleared before the search, so an identifier that is not in the list gives an empty name and
    // not the previous one.
    name.clear();
    // The list is opened on first use and stays open; later calls walk it again from the top.
    if (!list.active() && !list.open()) throw database_error(list.name() + ": " + list.last_error());
    for (list.first(); !list.eof(); list.next()) {
        // Relies on the identifier being the first column of the list. The walk moves the list's
        // current row, which ends on the match or past the last row.
        if (list.field(0).as_integer() != id) continue;
        name = list.field("Name").as_text();
        return;
    }
}

void type_range(db_connection& db, const std::string& table, const std::string& type_table,
                const std::string& id_column, int64_t id, std::string& name, double& minimum, double& maximum)
{
    name.clear();
    init_min_max(minimum, maximum);
    // Filtering on one identifier and grouping by Name gives at most one row. With GROUP BY, a
    // type without values yields no row at all, where a bare Min and Max would yield a row of
    // nulls.
    db_statement q = prepare_or_throw(db, " SELECT Name, Min([Value]) AS MinOfValue, Max([Value]) AS MaxOfValue "
                                  "  FROM [" + table + "] t1 INNER JOIN [" + type_table + "] t2 ON t1." +
                                      id_column + " = t2." + id_column + " " + " WHERE t1." + id_column +
                                      " = ?1 GROUP BY Name");
    q.bind(1, id);
    if (!q.next_row()) {
        // next_row is false both at the end and on an error; only the error is raised. A plain end
        // returns with an empty name and the start range.
        if (q.failed()) throw database_error(db.last_error());
        return;
    }
    name = q.text(0);
    // A type whose rows hold no value keeps the empty range.
    if (!q.is_null(1)) minimum = q.real(1);
    if (!q.is_null(2)) maximum = q.real(2);
}

void post_pending_edit(db_record_set& list)
{
    // SQL run next reads the table, not the list's edit buffer, so an edit still open would be
    // missing from its result.
    if (list.editing() && !list.post())
        throw database_error(list.last_error().empty() ? list.name() + ": the edit was not saved" : list.last_error());
}

// The columns of the table declared as long text (memo): a data set of
// one row does not carry them.
bool is_memo_column(db_connection& db, const std::string& table, const std::string& column)
{
    db_statement q = prepare_or_throw(db, "SELECT type FROM pragma_table_info(?1) WHERE name = ?2 COLLATE NOCASE");
    q.bind(1, table).bind(2, column);
    if (!q.next_row()) return false;
    const std::string type = upper_case(q.text(0));
    // The declared type is compared whole, so TEXT counts as a memo while VARCHAR(50) does not.
    return type == "TEXT" || type == "MEMO" || type == "LONGTEXT" || type == "NTEXT";
}

// An extent statement, with the enabled-only condition and its value when
// not every borehole counts.
db_statement extent_statement(db_connection& db, const std::string& sql, bool all, const char* enabled_condition)
{
    // The condition text holds the ?1 placeholder, so the value is bound only when the condition
    // was added.
    db_statement q = prepare_or_throw(db, all ? sql : sql + enabled_condition);
    if (!all) q.bind(1, int64_t{1});
    return q;
}

void widen_extents(xyz_point& minimum, xyz_point& maximum, const xyz_point& p)
{
    update_min_max(minimum.x, maximum.x, p.x);
    update_min_max(minimum.y, maximum.y, p.y);
    update_min_max(minimum.z, maximum.z, p.z);
}

// One corner value of an aggregate row: null keeps the start value.
void take_extent_value(db_statement& q, int col, double& into)
{
    if (!q.is_null(col)) into = q.real(col);
}

} // namespace

// ---- The ProjectInfo store ----

std::string read_project_info(db_connection& db, const std::string& category, const std::string& item)
{
    // Should an item be stored twice, the row with the lowest ProjectInfoId wins.
    // write_project_info picks its row the same way, so a value written is the one read back.
    db_statement q = prepare_or_throw(db, "SELECT [Value] FROM [ProjectInfo] WHERE Item = ?1 and Category = ?2 "
                                  "ORDER BY ProjectInfoId LIMIT 1");
    q.bind(1, item).bind(2, category);
    // A null value and a missing row both read as empty text; callers cannot tell them apart.
    if (q.next_row()) return q.is_null(0) ? std::string() : q.text(0);
    if (q.failed()) throw database_error(db.last_error());
    return {};
}

void write_project_info(db_connection& db, const std::string& category, const std::string& item,
                        const std::string& value)
{
    db_statement find = prepare_or_throw(db, "SELECT ProjectInfoId FROM [ProjectInfo] WHERE Item = ?1 and Category = ?2 "
                                     "ORDER BY ProjectInfoId LIMIT 1");
    find.bind(1, item).bind(2, category);
    db_statement write;
    if (find.next_row()) {
        write = prepare_or_throw(db, "UPDATE [ProjectInfo] SET [Value] = ?1 WHERE ProjectInfoId = ?2");
        // The identifier is taken from the row that find stands on, so find must not be stepped
        // again before this.
        write.bind(1, value).bind(2, find.integer(0));
    } else {
        // A failed lookup must not pass for a missing row, or the insert below could add a second
        // row for the same item.
        if (find.failed()) throw database_error(db.last_error());
        write = prepare_or_throw(db, "Insert into ProjectInfo ( Item, Category, [Value] ) VALUES( ?1, ?2, ?3 )");
        write.bind(1, item).bind(2, category).bind(3, value);
    }
    if (!write.run()) throw database_error(db.last_error());
}

double project_info_real(const std::string& text, double default_value)
{
    double value = default_value;
    // On a failed read the default is returned explicitly, whatever the reader left in value.
    return read_file_real(blank_trimmed(text), value) ? value : default_value;
}

int32_t project_info_integer(const std::string& text, int32_t default_value)
{
    // Only truly empty text takes the default; text made of blanks goes on to the reader.
    if (text.empty()) return default_value;
    int32_t value = 0;
    if (!read_file_integer(blank_trimmed(text), value))
        throw conversion_error("'" + text + "' is not a valid integer value");
    return value;
}

// ---- Type lists and type rows ----

std::unique_ptr<db_record_set> Tdm::OpenLithTypes(uint8_t all_types, const std::string& order_column)
{
    // Unlike the three lists below, this set stays attached to the connection.
    return open_type_list(ADOConnection1, "LithType", all_types, order_column, false);
}

std::unique_ptr<db_record_set> Tdm::OpenStratTypes(uint8_t all_types, const std::string& order_column)
{
    // Detached, so the list can still be read after the database is closed.
    return open_type_list(ADOConnection1, "StratType", all_types, order_column, true);
}

std::unique_ptr<db_record_set> Tdm::OpenHydroStratTypes(uint8_t all_types, const std::string& order_column)
{
    return open_type_list(ADOConnection1, "HydroStratType", all_types, order_column, true);
}

std::unique_ptr<db_record_set> Tdm::OpenWellConstructionTypes(uint8_t all_types, const std::string& order_column)
{
    return open_type_list(ADOConnection1, "WellConstructionType", all_types, order_column, true);
}

// Each of the four lookups has its own query, so finding a stratigraphy type leaves a lithology
// type found earlier in place. On true, that query stands on the row.
bool Tdm::LocateLithType(int64_t id) { return open_type_by_id(qLithTypeValues, id); }
bool Tdm::LocateStratType(int64_t id) { return open_type_by_id(qStratTypeValues, id); }
bool Tdm::LocateHydroStratType(int64_t id) { return open_type_by_id(qHydroStratTypeValues, id); }
bool Tdm::LocateWellConstType(int64_t id) { return open_type_by_id(qWellConstTypeValues, id); }

// ---- Data types, values and ranges ----

std::vector<data_type_name> data_type_names(Tdm& module, bool interval)
{
    // These are the same lists that GetIntervalTypeName and GetPointTypeName search, so the walk
    // below changes their current row and leaves them at the end.
    db_record_set& list = interval ? module.qIntervalNames : module.qPointNames;
    if (!list.active() && !list.open()) throw database_error(list.name() + ": " + list.last_error());
    std::vector<data_type_name> out;
    for (list.first(); !list.eof(); list.next()) out.push_back({list.field(0).as_integer(), list.field("Name").as_text()});
    return out;
}

void Tdm::GetIntervalTypeName(int64_t id, std::string& name) { type_name_of(qIntervalNames, id, name); }
void Tdm::GetPointTypeName(int64_t id, std::string& name) { type_name_of(qPointNames, id, name); }

std::unique_ptr<db_record_set> Tdm::OpenIntervalValues(int64_t borehole, int64_t interval_type_id)
{
    // The join supplies the type's Name. Intervals that start at the same depth are ordered by
    // where they end.
    return open_type_values(ADOConnection1, "qIntervalValues",
                            "SELECT Name, Depth1, Depth2, [Value], X1, Y1, Z1, X2, Y2, Z2   FROM [Interval] I INNER "
                            "JOIN IntervalType IT ON I.IntervalTypeId=IT.IntervalTypeId WHERE (BhId = :BhId) and "
                            "(I.IntervalTypeId = :TypeId)  ORDER BY Depth1, Depth2 ",
                            borehole, interval_type_id);
}

std::unique_ptr<db_record_set> Tdm::OpenPointValues(int64_t borehole, int64_t point_type_id)
{
    return open_type_values(ADOConnection1, "qPointValues",
                            "SELECT Name, Depth, [Value], X, Y, Z   FROM [Point] P INNER JOIN PointType PT ON "
                            "P.PointTypeId=PT.PointTypeId WHERE (BhId = :BhId) and (P.PointTypeId = :TypeId)  ORDER "
                            "BY Depth ",
                            borehole, point_type_id);
}

void Tdm::GetIntervalTypeRange(int64_t id, std::string& name, double& minimum, double& maximum)
{
    type_range(ADOConnection1, "Interval", "IntervalType", "IntervalTypeId", id, name, minimum, maximum);
}

void Tdm::GetPointTypeRange(int64_t id, std::string& name, double& minimum, double& maximum)
{
    type_range(ADOConnection1, "Point", "PointType", "PointTypeId", id, name, minimum, maximum);
}

// ---- Whole-project and picked data sets ----

std::unique_ptr<db_record_set> Tdm::OpenPickedLocations()
{
    // The join with WellPick does the picking: a borehole without a row there is left out.
    return open_detached(ADOConnection1, "qPickedLocations",
                         "SELECT L.BhId, Name, Easting, Northing, Elevation, TotalDepth, Orientation "
                         " FROM [Location] L INNER JOIN WellPick W ON L.BhId=W.BhId ORDER BY L.BhId");
}

std::unique_ptr<db_record_set> Tdm::OpenPickedStratigraphy()
{
    // BhId needs its prefix because both Stratigraphy and WellPick have one. The second join
    // provides G-Value for the sort, though it is not selected, and drops layers whose type is not
    // in StratType.
    return open_detached(ADOConnection1, "qPickedStratigraphy",
                         "SELECT S.BhId, Depth1, Depth2, S.StratTypeId, x1, y1, z1, x2, y2, z2 "
                         " FROM ([Stratigraphy] S INNER JOIN WellPick W ON S.BhId=W.BhId)  "
                         " INNER JOIN StratType ST ON S.StratTypeId=ST.StratTypeId  "
                         " ORDER BY S.BhId, [G-Value]");
}

std::unique_ptr<db_record_set> Tdm::OpenAllStratigraphy()
{
    // The same columns in the same sequence as the picked set, so a reader can take either;
    // without WellPick there is only one BhId and no prefix is needed.
    return open_detached(ADOConnection1, "qAllStratigraphy",
                         "SELECT BhId, Depth1, Depth2, S.StratTypeId, x1, y1, z1, x2, y2, z2 "
                         " FROM [Stratigraphy] S "
                         " INNER JOIN StratType ST ON S.StratTypeId=ST.StratTypeId  "
                         " ORDER BY BhId, [G-Value]");
}

std::unique_ptr<db_record_set> Tdm::OpenAllHydroStratigraphy()
{
    return open_detached(ADOConnection1, "qAllHydroStratigraphy",
                         "SELECT BhId, Depth1, Depth2, S.HydroStratTypeId, x1, y1, z1, x2, y2, z2 "
                         " FROM [HydroStratigraphy] S "
                         " INNER JOIN HydroStratType ST ON S.HydroStratTypeId=ST.HydroStratTypeId  "
                         " ORDER BY BhId, [G-Value]");
}

std::unique_ptr<db_record_set> Tdm::OpenLithologyIntervals(int64_t borehole)
{
    // The sort order is passed apart from the SQL because the borehole condition has to go between
    // them.
    return open_for_boreholes(ADOConnection1, "qLithologyIntervals",
                              "SELECT BhId, Depth1, Depth2, [G-Value] FROM [Lithology] L INNER JOIN [LithType] LT on "
                              "L.LithTypeId=LT.LithTypeId",
                              borehole, " ORDER BY BhId, Depth1, Depth2");
}

std::unique_ptr<db_record_set> Tdm::OpenWellConstruction(int64_t borehole)
{
    // No sort order is given, so callers may not count on the rows coming by borehole or depth.
    return open_for_boreholes(ADOConnection1, "qWellConstruction",
                              "SELECT BhId, Depth1, Depth2, Diameter1, Diameter2, Offset, WellConstTypeId, Comment, x1, "
                              "y1, z1, x2, y2, z2  FROM [WellConstruction] ",
                              borehole, "");
}

// ---- One Location row, counts and searches ----

std::unique_ptr<db_record_set> Tdm::OpenLocationRow(int64_t borehole)
{
    // The open list's fields decide which columns the single row gets, so a closed list has
    // nothing to offer.
    if (!qLocation.active()) throw database_error("qLocation: the borehole list is not open");
    std::string columns;
    for (int i = 0; i < qLocation.field_count(); ++i) {
        const std::string& name = qLocation.field_def(i).name;
        if (is_memo_column(ADOConnection1, "Location", name)) continue;
        columns += quoted_column(name) + ", ";
    }
    if (columns.empty()) throw database_error("qLocation: the borehole list has no columns");
    // Cuts the ", " left after the last column.
    columns.resize(columns.size() - 2);
    auto row = open_new_query(ADOConnection1, "qLocationRow",
                              "SELECT " + columns + " FROM [Location] WHERE BhId = :BhId ",
                              one_parameter("BhId", borehole));
    // An unknown borehole gives a null pointer, not an empty set; the caller has to test for it.
    if (row->empty()) return nullptr;
    return row;
}

// Counts the rows of the list, whereas EnabledBoreholeCount asks the table and so does not see an
// edit not yet posted.
int Tdm::BoreholeCount() const { return qLocation.record_count(); }

int Tdm::EnabledBoreholeCount()
{
    db_statement q = prepare_or_throw(ADOConnection1, "SELECT Count(*) FROM [Location] WHERE Enabled = ?1");
    q.bind(1, int64_t{1});
    // A count without grouping yields one row even for an empty table, so having no row here means
    // the statement failed.
    if (!q.next_row()) throw database_error(ADOConnection1.last_error());
    return static_cast<int>(q.integer(0));
}

int64_t Tdm::FindNearestBorehole(bool enabled_only, std::string& name, double easting, double northing)
{
    name.clear();
    // The squared distance as products; a borehole without coordinates has
    // no distance and is never the nearest.
    std::string sql = "SELECT BhId, Name, (([Easting]-?1)*([Easting]-?1)+([Northing]-?2)*([Northing]-?2)) "
                      "FROM Location WHERE Easting IS NOT NULL AND Northing IS NOT NULL";
    if (enabled_only) sql += " AND Enabled = ?3";
    // Sorts by the third selected column, the squared distance. The root is not needed for the
    // order: boreholes at (3,4) and (6,0) seen from (0,0) give 25 and 36, and the first is nearer.
    // Which of two equally near ones is returned is not fixed.
    sql += " ORDER BY 3 LIMIT 1";
    db_statement q = prepare_or_throw(ADOConnection1, sql);
    // Each coordinate appears twice in the SQL under the same number, so one bind fills both
    // places.
    q.bind(1, easting).bind(2, northing);
    if (enabled_only) q.bind(3, int64_t{1});
    if (!q.next_row()) {
        if (q.failed()) throw database_error(ADOConnection1.last_error());
        // No candidate gives -1 and an empty name. The routine registered in commands.cpp turns
        // this into 0, the value its caller tests for.
        return -1;
    }
    name = q.text(1);
    return q.integer(0);
}

void Tdm::GetProjectExtents(xyz_point& maximum, xyz_point& minimum, uint8_t all_boreholes)
{
    const bool all = all_boreholes == 1;
    // The computed coordinates of flagged boreholes are brought up to date
    // first, when the recomputation is available.
    if (const auto* calculate = find_routine(R::Tdm::CalculateXYZ)) (*calculate)(true);
    // The statements below read the Location table itself, so an edit still open in the list has
    // to be saved first.
    post_pending_edit(qLocation);

    // The corners start inverted, so the first real value replaces them on either side; if they
    // are still inverted at the end, nothing was found.
    minimum = {1e27, 1e27, 1e27};
    maximum = {-1e27, -1e27, -1e27};

    // Vertical boreholes.
    {
        // The bottom of a vertical hole is its elevation less its depth: 250 with a depth of 40
        // gives 210. A null depth makes the difference null, which Min passes over.
        db_statement q = extent_statement(ADOConnection1,
                                          " SELECT Min([Easting]) AS MinX, Max([Easting]) AS MaxX, "
                                          "Min([Northing]) AS MinY, Max(Northing) AS MaxY, "
                                          "Min([Elevation]-[TotalDepth]) AS MinZ, Max([Elevation]) AS MaxZ "
                                          "FROM [Location] WHERE Orientation=1 ",
                                          all, "AND Enabled = ?1 ");
        if (!q.next_row()) throw database_error(ADOConnection1.last_error());
        // The aggregate row comes even when no borehole matches, with nulls in it.
        if (!q.is_null(0)) {
            // These values overwrite the corners instead of widening them, which is right only
            // because this source is read first.
            take_extent_value(q, 0, minimum.x);
            take_extent_value(q, 1, maximum.x);
            take_extent_value(q, 2, minimum.y);
            take_extent_value(q, 3, maximum.y);
            take_extent_value(q, 4, minimum.z);
            take_extent_value(q, 5, maximum.z);
        }
    }
    // Resampled paths.
    {
        // The base text has no WHERE, so the added part here is an alias, a join to Location for
        // its Enabled column and the condition itself.
        db_statement q = extent_statement(ADOConnection1,
                                          " SELECT Min([X]) AS MinX, Max([X]) AS MaxX, "
                                          "Min([Y]) AS MinY, Max([Y]) AS MaxY, "
                                          "Min([Z]) AS MinZ, Max([Z]) AS MaxZ "
                                          "FROM [Ouroboros] ",
                                          all, "O INNER JOIN [Location] L ON O.BhId=L.BhId WHERE Enabled = ?1 ");
        if (!q.next_row()) throw database_error(ADOConnection1.last_error());
        if (!q.is_null(0)) {
            for (int axis = 0; axis < 3; ++axis) {
                double* low = axis == 0 ? &minimum.x : axis == 1 ? &minimum.y : &minimum.z;
                double* high = axis == 0 ? &maximum.x : axis == 1 ? &maximum.y : &maximum.z;
                // Columns come in pairs of low and high for each axis: axis 1 compares columns 2
                // and 3 with the y values. A value only replaces a corner that it lies beyond.
                if (!q.is_null(2 * axis) && q.real(2 * axis) < *low) *low = q.real(2 * axis);
                if (!q.is_null(2 * axis + 1) && q.real(2 * axis + 1) > *high) *high = q.real(2 * axis + 1);
            }
        }
    }
    // Straight boreholes: the collar and the bottom along each survey row.
    {
        db_statement q = extent_statement(ADOConnection1,
                                          " SELECT [Easting], [Northing], [Elevation], [TotalDepth], O.[Azimuth], "
                                          "O.[Inclination] "
                                          "FROM [Location] L INNER JOIN [Orientation] O ON O.BhId=L.BhId "
                                          "WHERE L.[Orientation] = 2 ",
                                          all, "AND Enabled = ?1 ");
        while (q.next_row()) {
            // Without a full collar position there is no point to measure from, so the row is
            // skipped.
            if (q.is_null(0) || q.is_null(1) || q.is_null(2)) continue;
            const xyz_point collar{q.real(0), q.real(1), q.real(2)};
            // A null total depth counts as a length of 0.
            const xyz_point bottom = offset_point_3d(collar, q.real(4), q.real(5), q.is_null(3) ? 0.0 : q.real(3));
            widen_extents(minimum, maximum, bottom);
            widen_extents(minimum, maximum, collar);
        }
        // The loop also ends on an error, which would otherwise pass for extents taken from only
        // some of the rows.
        if (q.failed()) throw database_error(ADOConnection1.last_error());
    }
    // Testing x is enough to see that no source gave a position. The project then gets a cube from
    // 0 to 100; a single vertical borehole has equal low and high x and keeps its own values.
    if (minimum.x > maximum.x) {
        minimum = {0, 0, 0};
        maximum = {100, 100, 100};
    }
}

void Tdm::SetProjectLimits()
{
    xyz_point maximum, minimum;
    // The maximum is the first argument and the minimum the second. The 1 takes in disabled
    // boreholes too, and the call may recompute coordinates and post a pending edit before the
    // limits are stored.
    GetProjectExtents(maximum, minimum, 1);
    SetProjectInfoReal("Dimensions", "Xmin", minimum.x);
    SetProjectInfoReal("Dimensions", "Ymin", minimum.y);
    SetProjectInfoReal("Dimensions", "Zmin", minimum.z);
    SetProjectInfoReal("Dimensions", "Xmax", maximum.x);
    SetProjectInfoReal("Dimensions", "Ymax", maximum.y);
    SetProjectInfoReal("Dimensions", "Zmax", maximum.z);
}

// ---- ProjectInfo items ----

void Tdm::GetProjectInfo(const std::string& category, const std::string& item, std::string& value)
{
    value = read_project_info(ADOConnection1, category, item);
}

void Tdm::SetProjectInfo(const std::string& category, const std::string& item, const std::string& value)
{
    write_project_info(ADOConnection1, category, item, value);
}

double Tdm::GetProjectInfoReal(const std::string& category, const std::string& item, double default_value)
{
    // A missing item reads as empty text and so ends in the default, as does text that is not a
    // number.
    return project_info_real(read_project_info(ADOConnection1, category, item), default_value);
}

void Tdm::SetProjectInfoReal(const std::string& category, const std::string& item, double value)
{
    write_project_info(ADOConnection1, category, item, format_long_real(value));
}

int32_t Tdm::GetProjectInfoInteger(const std::string& category, const std::string& item, int32_t default_value)
{
    // Stricter than the real getter: text that is there but is no integer raises conversion_error
    // and does not fall back to the default.
    return project_info_integer(read_project_info(ADOConnection1, category, item), default_value);
}

void Tdm::SetProjectInfoInteger(const std::string& category, const std::string& item, int32_t value)
{
    write_project_info(ADOConnection1, category, item, std::to_string(value));
}

// ---- Writes ----

void Tdm::EnableAllBoreholes(bool enable)
{
    // The list is closed further down, so an open edit is saved while it still can be.
    post_pending_edit(qLocation);
    db_command update("qEnableAll", enable ? "UPDATE [Location] SET [Enabled] = 1" : "UPDATE [Location] SET [Enabled] = 0");
    update.set_connection(&ADOConnection1);
    if (!update.execute()) throw database_error(update.last_error());
    // The update went straight to the table; re-opening makes the list show the new flags.
    qLocation.close();
    if (!qLocation.open()) throw database_error(qLocation.name() + ": " + qLocation.last_error());
}

void Tdm::ClearFences()
{
    // The set is closed before its rows are deleted and is left closed; whoever needs the fences
    // next has to open it.
    qFence.close();
    if (!qDeleteFence.execute()) throw database_error(qDeleteFence.last_error());
}

void Tdm::ClearSections()
{
    // The same order as for the fences: close, then delete, with the set left closed.
    qSection.close();
    if (!qDeleteSection.execute()) throw database_error(qDeleteSection.last_error());
}

// ---- The borehole rows of the dimensions scans ----

std::vector<borehole_location> borehole_location_rows(Tdm& module)
{
    db_record_set& list = module.qLocation;
    if (!list.active()) module.RefreshDatabase();
    std::vector<borehole_location> rows;
    // The refresh may leave the list closed, for instance with no database to open; the caller
    // then gets no rows and no error.
    if (!list.active()) return rows;
    post_pending_edit(list);
    // Taken after the post and before the walk, so it marks the row the user was on.
    const int64_t kept = list.bookmark();
    list.disable_controls();
    // The positions are looked up once for the whole walk; a negative one means the list has no
    // such column.
    const int enabled = list.field_index("Enabled"), easting = list.field_index("Easting"),
              northing = list.field_index("Northing");
    for (list.first(); !list.eof(); list.next()) {
        borehole_location row;
        // A list without an Enabled column treats its boreholes as enabled, and a missing
        // coordinate column reads as 0.
        row.enabled = enabled < 0 || list.field(enabled).as_boolean();
        row.easting = easting < 0 ? 0.0 : list.field(easting).as_real();
        row.northing = northing < 0 ? 0.0 : list.field(northing).as_real();
        rows.push_back(row);
    }
    // Falls back to the first row when the marked one can no longer be reached, so the list is not
    // left past its end. The controls come back on only after the move.
    if (!list.goto_bookmark(kept)) list.first();
    list.enable_controls();
    return rows;
}

std::vector<StratTypeRecord> strat_type_records(Tdm& module)
{
    std::vector<StratTypeRecord> out;
    // The 1 also takes in types hidden from the legend. The set is detached, so the rows below are
    // read without the connection.
    const std::unique_ptr<db_record_set> types = module.OpenStratTypes(1, "G-Value");
    if (!types) return out;
    // Both readers take the current row of types, so they are of use only inside the walk. A
    // column the table lacks reads as 0.
    const auto integer = [&](const char* name) {
        const int i = types->field_index(name);
        return i < 0 ? int32_t(0) : int32_t(types->field(i).as_integer());
    };
    const auto real = [&](const char* name) {
        const int i = types->field_index(name);
        return i < 0 ? 0.0 : types->field(i).as_real();
    };
    for (types->first(); !types->eof(); types->next()) {
        StratTypeRecord t;
        t.id = integer("StratTypeId");
        // Name is read without the check for a missing column that the numeric fields get, so the
        // table must have it.
        t.name = types->field("Name").as_text();
        t.pattern = make_pattern(integer("PatternTypeId"), integer("Background"), integer("Foreground"),
                                 real("PatternSize"), integer("PatternThick"));
        t.fill_percent = integer("FillPercent");
        t.density = real("Density");
        t.g_value = real("G-Value");
        out.push_back(std::move(t));
    }
    return out;
}
