/*
 * Builds text reports about a borehole database as lists of lines, and fills gaps in the
 * stratigraphy. The reports and checks run SQL through the data module's connection, with
 * prepare_or_raise in front of a query and check_stepped after its rows, so database failures
 * surface as exceptions. The stratigraphy check and the fill both walk rows sorted by borehole and
 * G-Value and carry state from one layer to the next, so they depend on that sort order.
 * BoreholeReport describes the current row of the shared qLocation record set, so that set must be
 * open and positioned first. FillStratigraphy writes to the database, and turns exceptions into an
 * io_error.
 */
#include "boreholedb/database_reports.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <optional>

#include "boreholedb/borehole_path.h"
#include "boreholedb/borehole_queries.h"
#include "boreholedb/data_module.h"
#include "boreholedb/project_dimensions.h"
#include "boreholedb/routine_ids.h"
#include "boreholedb/sheet_queries.h"
#include "core/geometry.h"
#include "core/number_text.h"
#include "platform/database.h"
#include "platform/record_set.h"

namespace {

// Width handed to pad_with_dots for every label. The indent is part of the label text, so it uses
// up some of this width at deeper levels.
constexpr int label_width = 25;

// Pads on the left only. Text already as wide as the column is returned whole, so a large number
// pushes the line wider instead of losing digits.
std::string right_aligned(const std::string& text, size_t width)
{
    return text.size() >= width ? text : std::string(width - text.size(), ' ') + text;
}

std::string labelled(const std::string& label, const std::string& value)
{
    return pad_with_dots(label, label_width) + value;
}

// The label gets 15 characters and each number 12. The statistics queries pass type names of any
// length here, and a name over 15 characters shifts the rest of its line to the right.
std::string range_line(const std::string& label, double minimum, double maximum)
{
    return right_aligned(label, 15) + " : Min = " + right_aligned(format_fixed(6, minimum), 12) +
           ", Max = " + right_aligned(format_fixed(6, maximum), 12);
}

// A statement that fails to compile comes back as an invalid object, not as an exception. Turning
// that into database_error here lets callers bind and step without testing validity themselves.
db_statement prepare_or_raise(Tdm& data, const std::string& sql)
{
    db_statement q = data.connection().prepare(sql);
    if (!q.valid()) throw database_error(data.connection().last_error());
    return q;
}

// A false result from next_row can mean the end of the rows or an error. Call this once a loop has
// ended, otherwise a read that broke off halfway would look like a complete result.
void check_stepped(Tdm& data, const db_statement& q)
{
    if (q.failed()) throw database_error(data.connection().last_error());
}

bool is_null(const db_statement& q, int c) { return q.stored_as(c) == db_statement::storage::null; }

// Keeps a null depth distinct from a depth of 0. The stratigraphy code needs this, because a null
// is skipped or passed on as null while 0 is a real depth at the collar.
std::optional<double> optional_real(const db_statement& q, int c)
{
    if (is_null(q, c)) return std::nullopt;
    return q.real(c);
}

// Judges by the column's declared type, not by the stored value, since a single value in a real
// column may be stored as an integer or as null. The search is for fragments, so "DOUBLE
// PRECISION" and "float" both qualify.
bool real_column(const db_statement& q, int c)
{
    std::string declared = upper_case(q.declared_type(c));
    return declared.find("REAL") != std::string::npos || declared.find("FLOA") != std::string::npos ||
           declared.find("DOUB") != std::string::npos;
}

// A value of a report row: reals with six decimals ("undefined" when null),
// integers as digits, anything else as its text.
std::string cell_text(const db_statement& q, int c)
{
    // The stored kind is looked at first and the declared type settles the unclear cases. A 5
    // stored as an integer prints as "5.000000" in a real column and as "5" elsewhere, and a null
    // prints as "undefined" in a real column and as empty text elsewhere.
    switch (q.stored_as(c)) {
    case db_statement::storage::real: return format_fixed(6, q.real(c));
    case db_statement::storage::integer:
        return real_column(q, c) ? format_fixed(6, static_cast<double>(q.integer(c)))
                                 : std::to_string(q.integer(c));
    case db_statement::storage::null: return real_column(q, c) ? "undefined" : "";
    default: return q.text(c);
    }
}

// A table name of the dictionary's tables, checked before it goes into SQL.
std::string checked_table(Tdm& data, const std::string& table)
{
    // A table name cannot be bound as a parameter, so it has to be joined into the SQL text.
    // Requiring an existing table and then bracketing the name limits what can get in that way.
    if (!data.connection().has_table(table)) throw database_error("Table '" + table + "' does not exist.");
    return bracketed_sql_name(table);
}

// Gives an empty string when no location has this id. The step check is needed only on the path
// without a row, because there a failure and a missing borehole look the same.
std::string borehole_name(Tdm& data, int64_t borehole)
{
    db_statement q = prepare_or_raise(data, "SELECT [Name] FROM [Location] WHERE BhId= ?1");
    q.bind(1, borehole);
    if (q.next_row()) return q.text(0);
    check_stepped(data, q);
    return {};
}

} // namespace

// ---- Summaries ----

namespace {

// The count and depth range of the borehole's rows of the table: the
// statement's columns after the count are minimum and maximum depths
// (two pairs for intervals).
void table_summary(Tdm& data, const std::string& columns, const std::string& table, int64_t borehole,
                   bool interval, double& maximum_depth, double& minimum_depth, int& count)
{
    // The GROUP BY matters for a borehole without rows. With it the query returns no row at all,
    // while a bare aggregate would return one row with a zero count and null depths.
    db_statement q = prepare_or_raise(data, "SELECT Count(*) AS Population, " + columns + " FROM " +
                                                checked_table(data, table) + " WHERE [BhId]= ?1  GROUP BY BhId ");
    q.bind(1, borehole);
    count = 0;
    // These zeros are what the caller receives for a borehole without rows, so count has to be
    // tested before the depths mean anything.
    minimum_depth = maximum_depth = 0;
    if (q.next_row()) {
        count = static_cast<int>(q.integer(0));
        // Either end of an interval may be the shallower one, so both columns are compared.
        // Intervals 10 to 20 and 30 to 25 give Depth1 from 10 to 30 and Depth2 from 20 to 25,
        // hence a minimum of 10 and a maximum of 30.
        minimum_depth = interval ? std::min(q.real(1), q.real(3)) : q.real(1);
        maximum_depth = interval ? std::max(q.real(2), q.real(4)) : q.real(2);
    }
    check_stepped(data, q);
}

} // namespace

// For tables with a single Depth column. The maximum comes before the minimum in the parameter
// list, and as both are double references the compiler will not notice a swap.
void PointTableSummary(Tdm& data, const std::string& table, int64_t borehole, double& maximum_depth,
                       double& minimum_depth, int& count)
{
    table_summary(data, "Min(Depth) AS MinDepth, Max(Depth) AS MaxDepth ", table, borehole, false, maximum_depth,
                  minimum_depth, count);
}

// For tables with Depth1 and Depth2. The four aggregates must stay in this order, because
// table_summary reads them by position. As in PointTableSummary, the maximum is passed before the
// minimum.
void IntervalTableSummary(Tdm& data, const std::string& table, int64_t borehole, double& maximum_depth,
                          double& minimum_depth, int& count)
{
    table_summary(data, " Min(Depth1) AS MinOfD1, Max(Depth1) AS MaxOfD1, Min(Depth2) AS MinOfD2, Max(Depth2) AS MaxOfD2",
                  table, borehole, true, maximum_depth, minimum_depth, count);
}

// ---- Statistics ----

report_lines StatisticsReport(Tdm& data)
{
    report_lines lines;
    xyz_point maximum, minimum;
    // The maximum corner is the first argument, as in the table summaries.
    data.GetProjectExtents(maximum, minimum, 1);
    lines.push_back("Project Dimensions");
    lines.push_back(range_line("X (Easting)  ", minimum.x, maximum.x));
    lines.push_back(range_line("Y (Northing) ", minimum.y, maximum.y));
    lines.push_back(range_line("Z (Elevation)", minimum.z, maximum.z));
    // This is a distance in plan: only x and y enter it. Extents of 300 by 400 give 500 whatever
    // the range of elevations.
    lines.push_back("Diagonal Distance = " + format_fixed(6, std::hypot(maximum.x - minimum.x, maximum.y - minimum.y)));
    // Each pair is a heading and its query. The queries must return name, minimum and maximum in
    // that order, as the loop reads columns 0 to 2. The inner joins leave out types that have no
    // values.
    const char* const sections[][2] = {
        {"Interval Data", " SELECT Name, Min(Value) AS MinOfValue, Max(Value) AS MaxOfValue  FROM [Interval] t1 INNER "
                          "JOIN [IntervalType] t2 ON t1.IntervalTypeId = t2.IntervalTypeId  GROUP BY Name"},
        {"Point Data", " SELECT Name, Min(Value) AS MinOfValue, Max(Value) AS MaxOfValue  FROM [Point] t1 INNER JOIN "
                       "[PointType] t2 ON t1.PointTypeId = t2.PointTypeId GROUP BY Name"}};
    for (const auto& section : sections) {
        lines.push_back("");
        lines.push_back(section[0]);
        db_statement q = prepare_or_raise(data, section[1]);
        while (q.next_row()) lines.push_back(range_line(q.text(0), q.real(1), q.real(2)));
        check_stepped(data, q);
    }
    return lines;
}

// ---- Integrity checks ----

void CheckStratigraphyOrder(Tdm& data, report_lines& lines)
{
    lines.push_back("");
    db_statement q = prepare_or_raise(
        data, "SELECT L.BhId, L.Name, Depth1, Depth2, T.Name AS Strat FROM [Location] L INNER JOIN ([Stratigraphy] S "
              "  INNER JOIN [StratType] T ON S.StratTypeId=T.StratTypeId) ON L.BhId=S.BhId  ORDER BY L.Name, "
              "[G-Value] ");
    std::optional<int64_t> borehole;
    double depth = 0;
    std::string unit;
    bool header = false;
    std::string name;
    // Writes the borehole's heading just before its first problem, so a borehole in order leaves
    // no trace in the report.
    auto write_header = [&] {
        if (!header) lines.push_back("BoreHole: " + name);
        header = true;
    };
    while (q.next_row()) {
        // A new borehole id starts the comparison afresh at depth 0 with no unit, so the depths of
        // one hole are never held against the next.
        if (!borehole || *borehole != q.integer(0)) {
            borehole = q.integer(0);
            name = q.text(1);
            depth = 0;
            unit.clear();
            header = false;
        }
        const std::string strat = q.text(4);
        const std::optional<double> depth1 = optional_real(q, 2);
        const std::optional<double> depth2 = optional_real(q, 3);
        if (depth1) {
            // A rejected depth does not replace the running one. Later layers are still measured
            // against the deepest accepted depth, so one bad value does not hide the problems
            // below it.
            if (*depth1 >= depth) {
                depth = *depth1;
                unit = strat;
            } else {
                write_header();
                lines.push_back("  The Stratigraphy \"" + strat + "\" Depth-to-top (" +
                                format_fixed_grouped(2, *depth1) +
                                ") is lower than the overlying (younger) Stratigraphy \"" + unit + "\" (" +
                                format_fixed_grouped(2, depth) + ").");
            }
        }
        // The base is checked after the top, so a top accepted just above is already the running
        // depth here, and the base is compared with its own layer's top.
        if (depth2) {
            if (*depth2 >= depth) {
                depth = *depth2;
                unit = strat;
            } else {
                write_header();
                // Tells two cases apart. If another unit holds the running depth, the base lies
                // above an overlying layer. If the names match, the conflict is inside the layer:
                // with a top of 30 and a base of 25, the top sets the depth to 30 and the base
                // fails against it.
                if (strat != unit)
                    lines.push_back("  The Stratigraphy \"" + strat + "\" Depth-to-base (" +
                                    format_fixed_grouped(2, *depth2) +
                                    ") is lower than the overlying (younger) Stratigraphy \"" + unit + "\" (" +
                                    format_fixed_grouped(2, depth) + ").");
                else
                    lines.push_back("  The Stratigraphy \"" + unit + "\" Depth-to-top (" +
                                    format_fixed_grouped(2, depth1.value_or(0)) + ") is lower than Depth-to-base (" +
                                    format_fixed_grouped(2, *depth2) + ").");
            }
        }
    }
    check_stepped(data, q);
}

void ReportDuplicateIntervals(Tdm& data, report_lines& lines)
{
    // Rows count as duplicates when borehole, type and both depths agree. The measured value is
    // not part of the key, so rows with different values at the same depths are reported too, and
    // a group gives one message however many copies it holds.
    db_statement q = prepare_or_raise(data, "SELECT BhId, IntervalTypeId, Depth1, Depth2 FROM [Interval] GROUP BY "
                                            "BhId, IntervalTypeId, Depth1, Depth2 HAVING (Count(*)>1) ORDER BY BhId, "
                                            "IntervalTypeId");
    while (q.next_row()) {
        std::string type;
        data.GetIntervalTypeName(q.integer(1), type);
        lines.push_back("");
        lines.push_back("Borehole: " + borehole_name(data, q.integer(0)) + " has a duplicate value for " + type +
                        " (at " + format_fixed(6, q.real(2)) + " to " + format_fixed(6, q.real(3)) + ")");
    }
    check_stepped(data, q);
}

void ReportDuplicatePoints(Tdm& data, report_lines& lines)
{
    // The same test as for intervals, with a single depth in the key. Nothing is deleted or
    // changed; the check only adds lines.
    db_statement q = prepare_or_raise(data, "SELECT BhId, PointTypeId, Depth FROM [Point] GROUP BY BhId, PointTypeId, "
                                            "Depth HAVING (Count(*)>1)  ORDER BY BhId, PointTypeId");
    while (q.next_row()) {
        std::string type;
        data.GetPointTypeName(q.integer(1), type);
        lines.push_back("");
        lines.push_back("Borehole: " + borehole_name(data, q.integer(0)) + " has a duplicate value for " + type +
                        " (at " + format_fixed(6, q.real(2)) + " )");
    }
    check_stepped(data, q);
}

// ---- The stratigraphy fill ----

namespace {

// Merges the ordered list of types with each borehole's layers and inserts the types that are
// absent. With types A, B, C, D and layers A 0 to 10 and C 10 to 30, B is added at 10, the top of
// C, and D at 30, the base of the last layer. Boreholes without any stratigraphy row do not come
// out of the join and stay untouched.
void fill_missing_strat_layers(Tdm& data, bool all_types, report_lines& lines)
{
    struct strat_type {
        int64_t id;
        std::string name;
        bool in_legend;
    };
    std::vector<strat_type> types;
    {
        // The types must come in the G-Value order used for the layers below. The merge moves
        // through both lists in one direction only.
        std::unique_ptr<db_record_set> list = data.OpenStratTypes(all_types ? 1 : 0, "G-Value");
        for (list->first(); !list->eof(); list->next())
            types.push_back({list->field("StratTypeId").as_integer(), list->field("Name").as_text(),
                             list->field("ShowInLegend").as_boolean()});
    }
    struct layer {
        int64_t borehole;
        std::string name;
        std::optional<double> depth1, depth2;
        int64_t type;
    };
    // All layers are read into memory before the first insert, so the new rows cannot turn up in
    // the query that is being walked.
    std::vector<layer> layers;
    {
        // BhId stands between name and G-Value so that two boreholes with the same name are not
        // mixed. The loop below treats a run of equal ids as one borehole.
        db_statement q = prepare_or_raise(
            data, "SELECT L.BhId, L.Name, Depth1, Depth2, T.StratTypeId FROM [Location] L INNER JOIN ([Stratigraphy] "
                  "S   INNER JOIN [StratType] T ON S.StratTypeId=T.StratTypeId) ON L.BhId=S.BhId  ORDER BY L.Name, "
                  "L.BhId, [G-Value] ");
        while (q.next_row())
            layers.push_back({q.integer(0), q.text(1), optional_real(q, 2), optional_real(q, 3), q.integer(4)});
        check_stepped(data, q);
    }
    // Both statements are prepared once and reused, so they are reset and bound again before each
    // run.
    db_statement insert = prepare_or_raise(data, "INSERT INTO Stratigraphy ( BhId, Depth1, Depth2, StratTypeId ) "
                                                 "VALUES ( ?1, ?2, ?3, ?4 ) ");
    db_statement flag = prepare_or_raise(data, "UPDATE [Location] SET NeedXYZCalc = ?1 WHERE BhId = ?2");

    const size_t type_count = types.size();
    size_t i = 0;
    while (i < layers.size()) {
        const int64_t borehole = layers[i].borehole;
        const std::string name = layers[i].name;
        bool header = false, added = false;
        auto write_header = [&] {
            if (!header) lines.push_back("BoreHole: " + name);
            header = true;
        };
        // Adds a layer of zero thickness: the one depth goes into both Depth1 and Depth2, and an
        // unknown depth is stored as null in both.
        auto add = [&](const strat_type& type, const std::optional<double>& depth) {
            // Without all_types, a type kept out of the legend is neither inserted nor reported.
            // The caller still steps past it, which keeps the merge aligned.
            if (!all_types && !type.in_legend) return;
            insert.reset();
            insert.bind(1, borehole);
            for (int p = 2; p <= 3; ++p) {
                if (depth)
                    insert.bind(p, *depth);
                else
                    insert.bind_null(p);
            }
            insert.bind(4, type.id);
            if (!insert.run()) throw database_error(data.connection().last_error());
            write_header();
            lines.push_back("  \"" + type.name + "\" stratigraphic layer added with depth = " +
                            (depth ? format_real_shortest(*depth) : std::string("null")) + ".");
            added = true;
        };
        // t is the next type expected in this borehole, previous the type handled last, and
        // last_base the base of the latest layer. They start anew for each borehole, while i
        // carries on through the whole list.
        size_t t = 0;
        std::optional<int64_t> previous;
        std::optional<double> last_base;
        for (; i < layers.size() && layers[i].borehole == borehole; ++i) {
            const layer& row = layers[i];
            // Advances t until it meets the type of this layer, adding each type passed over at
            // the top of this layer. It ends on a match, on a repeat of the previous type, or when
            // the types run out.
            for (;;) {
                if (t < type_count && types[t].id == row.type) break;
                if (previous && row.type == *previous) {
                    // A second layer of the type just met: no gap before it.
                    std::string type_name = std::to_string(row.type);
                    // The type's number stands in for its name when the lookup finds nothing.
                    if (data.LocateStratType(row.type)) type_name = data.qStratTypeValues.field("Name").as_text();
                    write_header();
                    lines.push_back("  Duplicate stratigraphic layer \"" + type_name + "\"");
                    // Steps back because t already points past the repeated type, and the
                    // increment after the loop moves it forward again. For a second A in A, B, C,
                    // t goes from 1 to 0 and back to 1, so B is still expected next.
                    if (t > 0) --t;
                    break;
                }
                if (t >= type_count) break;
                add(types[t], row.depth1);
                ++t;
            }
            // t can equal type_count here once the list is used up, so the index is held at the
            // last type. The outer test is needed because type_count - 1 would wrap around to a
            // huge value for an empty list.
            if (type_count > 0) previous = types[std::min(t, type_count - 1)].id;
            if (t < type_count) ++t;
            last_base = row.depth2;
        }
        // Types left over lie below the last existing layer, so they are placed at its base, or at
        // null if that base is unknown.
        for (; t < type_count; ++t) add(types[t], last_base);
        // Only a borehole that really gained a layer is marked, so unchanged ones keep their
        // NeedXYZCalc value.
        if (added) {
            flag.reset();
            flag.bind(1, int64_t{1});
            flag.bind(2, borehole);
            if (!flag.run()) throw database_error(data.connection().last_error());
        }
    }
}

} // namespace

// The boundary where exceptions become a returned error carrying the exception's text. Lines
// written before a failure stay in the list, so the caller can still show how far the fill got.
io_error FillStratigraphy(Tdm& data, bool all_types, report_lines& lines)
{
    try {
        fill_missing_strat_layers(data, all_types, lines);
    } catch (const std::exception& e) {
        return {io_error_code::cannot_write, e.what()};
    }
    return {};
}

// ---- The borehole report ----

namespace {

// Writes a title, the population and depth range, then every row as label and value pairs. The SQL
// must take the borehole as ?1, and its column names, aliases included, become the labels. The
// interval flag must match the table, since it decides whether Depth or Depth1 and Depth2 are
// queried.
void summarised_section(Tdm& data, int64_t borehole, const std::string& title, const std::string& sql,
                        const std::string& table, bool interval, report_lines& lines)
{
    lines.push_back(title);
    lines.push_back("");
    db_statement q = prepare_or_raise(data, sql);
    q.bind(1, borehole);
    // The first row is fetched early to find out whether the section is empty. The loop further
    // down prints this row before it steps again, so no other next_row call may come in between.
    bool any = q.next_row();
    check_stepped(data, q);
    if (!any) {
        lines.push_back(labelled("   Population", "0"));
        lines.push_back("");
        return;
    }
    double maximum = 0, minimum = 0;
    int count = 0;
    if (interval)
        IntervalTableSummary(data, table, borehole, maximum, minimum, count);
    else
        PointTableSummary(data, table, borehole, maximum, minimum, count);
    lines.push_back(labelled("   Population", std::to_string(count)));
    lines.push_back(labelled("   Minimum Depth", format_fixed(2, minimum)));
    lines.push_back(labelled("   Maximum Depth", format_fixed(2, maximum)));
    lines.push_back("");
    for (; any; any = q.next_row()) {
        for (int c = 0; c < q.column_count(); ++c)
            lines.push_back(labelled("   " + q.column_name(c), cell_text(q, c)));
        lines.push_back("");
    }
    check_stepped(data, q);
}

// Walks two statements side by side: one row per type with its totals, and the single
// measurements. Both must select the same rows and sort by name first, because the detail rows are
// consumed in one pass and are not searched.
void per_type_section(Tdm& data, int64_t borehole, const std::string& title, const std::string& grouped_sql,
                      const std::string& detail_sql, bool interval, report_lines& lines)
{
    lines.push_back(title);
    lines.push_back("");
    db_statement grouped = prepare_or_raise(data, grouped_sql);
    grouped.bind(1, borehole);
    db_statement detail = prepare_or_raise(data, detail_sql);
    detail.bind(1, borehole);
    // The pending detail row lives outside the group loop. The row that ends one type's listing is
    // the first row of the next type and must not be lost.
    bool detail_row = detail.next_row();
    while (grouped.next_row()) {
        const std::string name = grouped.text(0);
        lines.push_back("   " + name);
        lines.push_back("");
        lines.push_back(labelled("      Population", std::to_string(grouped.integer(1))));
        // Columns 0 to 3 are name, count, minimum value and maximum value. Depths start at column
        // 4, as one minimum and maximum pair for points and two for intervals.
        const double minimum = interval ? std::min(grouped.real(4), grouped.real(6)) : grouped.real(4);
        const double maximum = interval ? std::max(grouped.real(5), grouped.real(7)) : grouped.real(5);
        lines.push_back(labelled("      Minimum Depth", format_fixed(2, minimum)));
        lines.push_back(labelled("      Maximum Depth", format_fixed(2, maximum)));
        lines.push_back(labelled("      Minimum Value", format_fixed(6, grouped.real(2))));
        lines.push_back(labelled("      Maximum Value", format_fixed(6, grouped.real(3))));
        lines.push_back("");
        for (; detail_row && detail.text(0) == name; detail_row = detail.next_row()) {
            // Column 0 holds the type name, which is used for matching and already printed as the
            // heading, so the listing starts at column 1.
            const int last = detail.column_count() - 1;
            for (int c = 1; c < last; ++c)
                lines.push_back(labelled("      " + detail.column_name(c), cell_text(detail, c)));
            lines.push_back(labelled("      " + detail.column_name(last), cell_text(detail, last)));
            lines.push_back("");
        }
    }
    check_stepped(data, grouped);
    check_stepped(data, detail);
}

} // namespace

// Replaces the contents of lines with the full description of the current borehole. The path
// geometry is worked out before the coordinates at total depth are printed, since both the bottom
// position and the coordinate range depend on the kind of survey.
void BoreholeReport(Tdm& data, const std::vector<std::pair<std::string, std::string>>& optional_fields,
                    report_lines& lines)
{
    lines.clear();
    db_record_set& location = data.qLocation;
    if (!location.active() || location.empty())
        throw database_error(location.name() + ": Cannot perform this operation on a closed or empty dataset");
    const int64_t borehole = location.field("BhId").as_integer();
    const double collar_x = location.field("Easting").as_real();
    const double collar_y = location.field("Northing").as_real();
    const double collar_z = location.field("Elevation").as_real();
    const double total_depth = location.field("TotalDepth").as_real();
    auto real = [](double v) { return right_aligned(format_fixed(6, v), 14); };

    lines.push_back(labelled("Key Value", std::to_string(borehole)));
    lines.push_back(labelled("Status", location.field("Enabled").as_boolean() ? "Enabled" : "Disabled"));
    lines.push_back(labelled("Well Name", location.field("Name").as_text()));
    lines.push_back("");
    lines.push_back("Collar Location");
    lines.push_back("");
    lines.push_back(labelled("   X (Easting)", real(collar_x)));
    lines.push_back(labelled("   Y (Northing)", real(collar_y)));
    lines.push_back(labelled("   Z (Elevation)", real(collar_z)));
    lines.push_back("");
    lines.push_back(labelled("Total Depth", real(total_depth)));
    lines.push_back("");

    double survey_max = 0, survey_min = 0;
    int survey_rows = 0;
    PointTableSummary(data, "Orientation", borehole, survey_max, survey_min, survey_rows);
    std::string kind;
    double bearing = 0, inclination = -90;
    // The starting assumption is a straight vertical hole: the bottom has the collar's x and y and
    // lies total depth lower. A collar at 120.5 with a depth of 100 ends at 20.5. Without survey
    // rows these values are printed as they are.
    TPathStation bottom{collar_x, collar_y, collar_z - total_depth, total_depth, 0, -90};
    double min_x = collar_x, max_x = collar_x, min_y = collar_y, max_y = collar_y;
    double min_z = bottom.Z, max_z = collar_z;
    std::optional<double> resolution;
    if (survey_rows == 0) {
        kind = "Vertical";
    } else if (survey_rows == 1) {
        kind = "Inclined";
        db_statement q = prepare_or_raise(data, "SELECT Depth, Azimuth, Inclination FROM [Orientation] WHERE BhId = ?1");
        q.bind(1, borehole);
        // A single survey row sets the direction only if it lies at depth 0, within a small
        // tolerance for rounding. Otherwise bearing 0 and inclination -90 remain in force.
        if (q.next_row() && std::fabs(q.real(0)) <= 1e-7) {
            bearing = q.real(1);
            inclination = q.real(2);
        }
        check_stepped(data, q);
        const TPathStation collar{collar_x, collar_y, collar_z, 0, bearing, inclination};
        // One direction holds for the whole hole, so a single step over the total depth gives the
        // bottom, and the collar and bottom alone span the x and y range.
        step_along_station(collar, bottom, total_depth);
        min_x = std::min(collar_x, bottom.X);
        max_x = std::max(collar_x, bottom.X);
        min_y = std::min(collar_y, bottom.Y);
        max_y = std::max(collar_y, bottom.Y);
        min_z = bottom.Z;
        max_z = collar_z;
    } else {
        kind = "Deviated";
        std::unique_ptr<TWorm> path = CreateBoreholePath(data, -1);
        path->PositionAtDepth(bottom, total_depth);
        bearing = path->collar().Azimuth;
        inclination = path->collar().Inclination;
        // A curved hole can swing out beyond both of its ends, so the range comes from the corners
        // of the whole path and not from the collar and bottom.
        path->GetMinCorner(min_x, min_y, min_z);
        path->GetMaxCorner(max_x, max_y, max_z);
        // Only a path built from several surveys has a step size. In the other two cases this
        // stays empty and the report shows "n/a".
        resolution = path->increment();
    }

    lines.push_back("   Coordinates at TD");
    lines.push_back("");
    lines.push_back(labelled("      X (Easting)", real(bottom.X)));
    lines.push_back(labelled("      Y (Northing)", real(bottom.Y)));
    lines.push_back(labelled("      Z (Elevation)", real(bottom.Z)));
    lines.push_back("");
    lines.push_back("Symbol");
    lines.push_back("");
    lines.push_back(labelled("   Number", std::to_string(location.field("SymbolTypeId").as_integer())));
    lines.push_back(labelled("   Color", std::to_string(location.field("Color").as_integer())));
    lines.push_back("");
    lines.push_back("Optional Fields");
    lines.push_back("");
    // Each pair is a field name and the label to print for it. Names that the location table does
    // not have are skipped, so a list made for another project does no harm.
    for (const auto& [field_name, label] : optional_fields) {
        if (location.field_index(field_name) < 0) continue;
        const db_field field = location.field(field_name);
        lines.push_back(labelled("   " + label,
                                 field.def().kind == db_field_kind::real ? real(field.as_real()) : field.as_text()));
    }
    lines.push_back("");
    lines.push_back(labelled("Orientation", kind));
    lines.push_back("");
    lines.push_back(labelled("   Bearing", right_aligned(format_fixed(2, bearing), 6)));
    lines.push_back(labelled("   Inclination", right_aligned(format_fixed(2, inclination), 6)));
    lines.push_back("");
    // Shared by the borehole's range and the project's range so both blocks have the same layout.
    // Arguments go minimum then maximum for each axis, the reverse of the summary functions.
    auto range = [&](double xmin, double xmax, double ymin, double ymax, double zmin, double zmax) {
        lines.push_back("   X (Easting)");
        lines.push_back(labelled("      Min (West)", real(xmin)));
        lines.push_back(labelled("      Max (East)", real(xmax)));
        lines.push_back("   Y (Northing)");
        lines.push_back(labelled("      Min (South)", real(ymin)));
        lines.push_back(labelled("      Max (North)", real(ymax)));
        lines.push_back("   Z (Elevation)");
        lines.push_back(labelled("      Min (Base)", real(zmin)));
        lines.push_back(labelled("      Max (Top)", real(zmax)));
        lines.push_back("");
    };
    lines.push_back("Coordinate Range");
    lines.push_back("");
    range(min_x, max_x, min_y, max_y, min_z, max_z);
    lines.push_back(labelled("Resolution", resolution ? format_fixed(6, *resolution) : std::string("n/a")));
    lines.push_back("");
    lines.push_back("Project Coordinates");
    lines.push_back("");
    // Without project data the block is still printed, from default-constructed dimensions, so the
    // report keeps its shape.
    const project_dimension_values dims = project_data ? static_cast<const project_dimension_values&>(*project_data)
                                                       : project_dimension_values{};
    range(dims.Xmin, dims.Xmax, dims.Ymin, dims.Ymax, dims.Zmin, dims.Zmax);

    // The sql lists the rows and the table is what the depth summary is taken from, so the two
    // must name the same data. Set interval for tables with Depth1 and Depth2, and clear it for
    // those with Depth.
    struct section {
        const char* title;
        const char* sql;
        const char* table;
        bool interval;
    };
    // Stratigraphy and hydrostratigraphy are listed by G-Value, so layers appear in sequence even
    // where a depth is null or out of order. The other lists sort by depth.
    const section first_sections[] = {
        {"Downhole Survey Data",
         "SELECT Depth, Azimuth, Inclination    FROM [Orientation] WHERE BhId = ?1  ORDER BY 1", "Orientation", false},
        {"Lithology Data",
         "SELECT Depth1 AS [Depth at Top], Depth2 AS [Depth at Base], Name AS Lithology, Comment AS Description    FROM "
         "[Lithology] l INNER JOIN LithType lt on l.LithTypeId=lt.LithTypeId  WHERE BhId = ?1  ORDER BY 1, 2",
         "Lithology", true},
        {"Stratigraphy Data",
         "SELECT Depth1 AS [Depth at Top], Depth2 AS [Depth at Base], Name AS Stratigraphy   FROM [Stratigraphy] s INNER "
         "JOIN StratType st ON s.StratTypeId=st.StratTypeId  WHERE BhId = ?1  ORDER BY [G-Value]",
         "Stratigraphy", true},
        {"HydroStratigraphy Data",
         "SELECT Depth1 AS [Depth at Top], Depth2 AS [Depth at Base], Name AS HydroStratigraphy   FROM "
         "[HydroStratigraphy] s INNER JOIN HydroStratType st ON s.HydroStratTypeId=st.HydroStratTypeId  WHERE BhId = "
         "?1  ORDER BY [G-Value]",
         "HydroStratigraphy", true},
    };
    // Kept apart from the first array because the I-Data and P-Data sections are printed between
    // them. ORDER BY uses column positions here, so moving a column changes the sort: in the well
    // construction query, 4 and 5 are the two depths.
    const section last_sections[] = {
        {"Fracture Data",
         "SELECT Depth, Azimuth AS Direction, Inclination AS Dip, Color, Radius, Aperture    FROM [Fracture] WHERE BhId "
         "= ?1  ORDER BY 1",
         "Fracture", false},
        {"Water Level Data",
         "SELECT Date, Depth1 AS [Depth at Top], Depth2 AS [Depth at Base]   FROM [Aquifer] WHERE BhId = ?1  ORDER BY "
         "1, 2",
         "Aquifer", true},
        {"Symbols Data",
         "SELECT Depth, SymbolTypeId AS Symbol, Color, Comment   FROM [Symbol] WHERE BhId = ?1  ORDER BY 1", "Symbol",
         false},
        {"Pattern Data",
         "SELECT Depth1 AS [Depth at Top], Depth2 AS [Depth at Base],   PatternTypeId AS Pattern, PatternSize AS "
         "Density, Background AS [Background Color],  Foreground AS [Foreground Color], PatternThick AS [Line "
         "Thickness], Comment  FROM [Pattern] WHERE BhId = ?1  ORDER BY 1, 2",
         "Pattern", true},
        {"Vector Data",
         "SELECT Depth, Azimuth AS Direction, Inclination, Color, Value AS Magnitude   FROM [Vector] WHERE BhId = ?1  "
         "ORDER BY 1",
         "Vector", false},
        {"Well Construction Data",
         "SELECT Diameter2 AS [Outer Diameter], Diameter1 AS [Inner Diameter], Offset, Depth1 AS [Depth at Top], Depth2 "
         "AS [Depth at Base], Name AS Material   FROM [WellConstruction] w INNER JOIN WellConstructionType wt ON "
         "w.WellConstTypeId=wt.WellConstTypeId  WHERE BhId = ?1  ORDER BY 4, 5",
         "WellConstruction", true},
    };
    for (const section& s : first_sections)
        summarised_section(data, borehole, s.title, s.sql, s.table, s.interval, lines);
    // The eight columns of the grouped query are read by position in per_type_section, so their
    // order is fixed. The point version has six, with only one pair of depths.
    per_type_section(data, borehole, "I-Data (e.g. Geochemistry)",
                     "SELECT Name, Count(*) AS Population,  Min(Value) AS MinOfValue, Max(Value) AS MaxOfValue, "
                     "Min(Depth1) AS MinOfD1, Max(Depth1) AS MaxOfD1, Min(Depth2) AS MinOfD2, Max(Depth2) AS MaxOfD2  "
                     "FROM [Interval] t1 INNER JOIN IntervalType t2 ON t1.IntervalTypeId=t2.IntervalTypeId  WHERE BhId "
                     "= ?1  GROUP BY Name ORDER BY 1",
                     "SELECT Name, Depth1 AS [Depth at Top], Depth2 AS [Depth at Base], Value AS Magnitude  FROM "
                     "[Interval] t1 INNER JOIN IntervalType t2 ON t1.IntervalTypeId=t2.IntervalTypeId  WHERE BhId = ?1 "
                     " ORDER BY 1, 2, 3",
                     true, lines);
    per_type_section(data, borehole, "P-Data (e.g. Geophysics)",
                     "SELECT Name, Count(*) AS Population,  Min(Value) AS MinOfValue, Max(Value) AS MaxOfValue, "
                     "Min(Depth) AS MinOfD, Max(Depth) AS MaxOfD  FROM [Point] t1 INNER JOIN PointType t2 ON "
                     "t1.PointTypeId=t2.PointTypeId  WHERE BhId = ?1  GROUP BY Name ORDER BY 1",
                     "SELECT Name, Depth, Value as Magnitude  FROM [Point] t1 INNER JOIN PointType t2 ON "
                     "t1.PointTypeId=t2.PointTypeId  WHERE BhId = ?1  ORDER BY 1, 2",
                     false, lines);
    for (const section& s : last_sections)
        summarised_section(data, borehole, s.title, s.sql, s.table, s.interval, lines);
    lines.push_back("");
    lines.push_back(pad_with_dots("", label_width));
}

// Has to run before the fill can be reached through the routine table. The data module is looked
// up on every call and not at registration, so the order in which the two are set up does not
// matter.
void register_report_routines()
{
    // Without a data module there is nothing to fill and nothing to report.
    register_routine(routine::Tdm::FillStratigraphy, [](bool all_types, std::vector<std::string>& lines) {
        Tdm* m = current_data_module();
        return m ? FillStratigraphy(*m, all_types, lines) : io_error{};
    });
}
