/*
 * Builds an UPDATE on Location that enables or disables the boreholes meeting the user's criteria,
 * describes those criteria in words, and runs the statement. build_filter_statement collects
 * conditions, joins and bound values through statement_builder, whose order of values must follow
 * the order of the question marks. run_filter_statement then binds them in that order inside one
 * transaction. filter_summary goes through the same criteria separately, so a new criterion has to
 * be added to both. Bad numbers are remembered while building and returned as an error in place of
 * a statement.
 */
#include "boreholemanager/borehole_filter.h"


#include "core/number_text.h"
#include "platform/database.h"

namespace {

struct operator_entry {
    const char* caption;
    const char* symbol;
};
// The position is the operator's number in optional_condition, used for caption and symbol alike,
// so reordering the entries changes the meaning of existing numbers.
constexpr operator_entry operators[condition_operator_count] = {
    {"equal to", "="},
    {"less than", "<"},
    {"greater than", ">"},
    {"less than or equal to", "<="},
    {"greater than or equal to", ">="},
    {"does not equal", "<>"},
    {"LIKE", "LIKE"},
};

std::string trimmed(std::string text)
{
    trim_text(text);
    return text;
}

// Doubles each single quote, so O'Brien becomes 'O''Brien'. Used here for text that is shown; the
// statement that runs binds its values instead.
std::string quoted_text(const std::string& text)
{
    std::string out = "'";
    for (char c : text) {
        out += c;
        if (c == '\'') out += '\'';
    }
    return out + "'";
}

// Column names cannot be bound as values, so they are written into the SQL in double quotes, with
// a quote inside the name doubled.
std::string quoted_name(const std::string& name)
{
    std::string out = "\"";
    for (char c : name) {
        out += c;
        if (c == '"') out += '"';
    }
    return out + "\"";
}

std::string not_a_number(const std::string& text)
{
    return "The value '" + text + "' is not a valid number.";
}

// Collects the conditions and their values while the statement is built.
struct statement_builder {
    filter_statement statement;
    std::string negation;
    io_error error;

    bool number(const std::string& text, filter_value& value)
    {
        double v = 0;
        if (!try_str_to_real(text, v)) {
            // The first bad value is the one reported; later ones do not replace it.
            if (!error) error = io_error(io_error_code::bad_value, not_a_number(text));
            return false;
        }
        value.is_number = true;
        value.number = v;
        return true;
    }

    // The parentheses keep a condition whole when sql() joins it to others with AND. The values
    // must come in the order of the question marks in the condition, one for each mark.
    void add(const std::string& condition, std::vector<filter_value> values)
    {
        statement.conditions.push_back("(" + condition + ")");
        for (auto& v : values) statement.values.push_back(std::move(v));
    }

    // Before a join is added, an expression that already holds one is
    // enclosed so that the joins nest.
    void join(const std::string& clause)
    {
        // The bare "[Location] L" has 12 characters and stays as it is for the first join. Once a
        // join is in, the text is longer than 15, so the second gives "( [Location] L INNER JOIN
        // ... ) INNER JOIN ...". A longer starting text would upset this test.
        if (statement.tables.size() > 15) statement.tables = "( " + statement.tables + " )";
        statement.tables += clause;
    }

    // The equal, Between, from-only and to-only forms of a range; false
    // when it gives no condition. Only Between is negated.
    bool range(const std::string& column, const range_texts& range, bool is_date = false)
    {
        const std::string from = trimmed(range.from);
        const std::string to = trimmed(range.to);
        if (from.empty() && to.empty()) return false;
        filter_value a, b;
        auto read = [&](const std::string& text, filter_value& value) {
            // Dates are passed on as typed, without a check, so a date range cannot set error.
            if (is_date) {
                value.text = text;
                return true;
            }
            return number(text, value);
        };
        if (!from.empty() && !read(from, a)) return false;
        if (!to.empty() && !read(to, b)) return false;
        // Both being empty is ruled out above, so equal means one value given twice. The trimmed
        // texts are compared, not the numbers: 5 and 5.0 take the BETWEEN form.
        if (from == to) {
            add(column + " = ?", {a});
        } else if (!from.empty() && !to.empty()) {
            // NOT binds more loosely than BETWEEN in SQL, so "NOT L.[Easting] BETWEEN ? AND ?"
            // negates the whole range test.
            add(negation + column + " BETWEEN ? AND ?", {a, b});
        } else if (!from.empty()) {
            add(column + " >= ?", {a});
        } else {
            add(column + " <= ?", {b});
        }
        return true;
    }
};

// Matches without regard to case and hands back the table's own spelling in exact, which is left
// untouched when nothing matches.
bool has_column(const std::vector<std::string>& columns, const std::string& name, std::string& exact)
{
    const std::string wanted = lower_case(name);
    for (const auto& c : columns) {
        if (lower_case(c) == wanted) {
            exact = c;
            return true;
        }
    }
    return false;
}

// "values equal to 5", "values inside the range from 1 to 2", ...; empty
// when the range gives no condition.
std::string range_summary(const std::string& subject, const range_texts& range, const std::string& inside)
{
    const std::string from = trimmed(range.from);
    const std::string to = trimmed(range.to);
    if (from.empty() && to.empty()) return "";
    if (from == to) return subject + " equal to " + from;
    if (!from.empty() && !to.empty()) return subject + " " + inside + " the range from " + from + " to " + to;
    if (!from.empty()) return subject + " greater than or equal to " + from;
    return subject + " less than or equal to " + to;
}

} // namespace

const char* condition_operator_caption(int index)
{
    return index >= 0 && index < condition_operator_count ? operators[index].caption : "";
}

const char* condition_operator_symbol(int index)
{
    // An index outside the table falls back to "=", which keeps the SQL complete, while the
    // caption above falls back to an empty text.
    return index >= 0 && index < condition_operator_count ? operators[index].symbol : "=";
}

std::string optional_condition_text(const optional_condition& condition)
{
    std::string value = condition.value;
    // For reading only: a text appears in single quotes, a date between # signs and a number as
    // typed, as in "Name is equal to 'North'".
    if (condition.kind == condition_value_kind::text) value = quoted_text(value);
    if (condition.kind == condition_value_kind::date) value = "#" + value + "#";
    return condition.caption + " is " + condition_operator_caption(condition.op) + " " + value;
}

std::string optional_condition_problem(const optional_condition& condition)
{
    // An empty result means the condition can be used. Only numbers are parsed; a date or text
    // just has to be non-empty.
    if (condition.value.empty()) return "Enter a value";
    double v = 0;
    if (condition.kind == condition_value_kind::number && !try_str_to_real(trimmed(condition.value), v))
        return "The value for '" + condition.caption + "' should be a number.";
    return "";
}

std::string filter_statement::sql() const
{
    std::string text = "UPDATE Location SET Enabled = " + std::to_string(enabled);
    // Without a WHERE clause this would change every borehole, which is why run_filter_statement
    // turns away a statement without conditions.
    if (conditions.empty()) return text;
    // A borehole with several matching rows in a joined table comes out of the inner query several
    // times; IN makes that harmless, since each Location row is still updated once.
    text += " WHERE BhId IN (SELECT L.BhId FROM " + tables + " WHERE ";
    for (size_t i = 0; i < conditions.size(); ++i) text += (i ? " AND " : "") + conditions[i];
    return text + ")";
}

std::string filter_statement::display_text() const
{
    const std::string text = sql();
    std::string out;
    size_t next = 0;
    // Replaces the question marks from left to right with the values in their stored order, the
    // same pairing that binding uses. Marks beyond the last value stay as they are.
    for (char c : text) {
        if (c == '?' && next < values.size()) {
            const auto& v = values[next++];
            out += v.is_number ? format_file_real_exact(v.number) : quoted_text(v.text);
        } else {
            out += c;
        }
    }
    return out;
}

io_result<filter_statement> build_filter_statement(const borehole_criteria& criteria,
                                                   const std::vector<std::string>& location_columns)
{
    statement_builder b;
    b.statement.tables = "[Location] L";
    // Filter mode enables the matches whatever criteria.enable says, because run_filter_statement
    // disables all boreholes first in that mode.
    b.statement.enabled = criteria.filter_mode || criteria.enable ? 1 : 0;
    b.negation = criteria.outside ? "NOT " : "";

    if (criteria.surface) {
        if (!criteria.circle) {
            b.range("L.[Easting]", criteria.easting);
            b.range("L.[Northing]", criteria.northing);
        } else {
            const std::string e = trimmed(criteria.east_origin), n = trimmed(criteria.north_origin),
                              r = trimmed(criteria.radius);
            filter_value ev, nv, rv;
            // A circle with one of its three entries empty gives no condition and no error. The
            // tests stop at the first number that cannot be read.
            if (!e.empty() && !n.empty() && !r.empty() && b.number(e, ev) && b.number(n, nv) && b.number(r, rv)) {
                // A square is written as a product: SQLite has no power operator.
                b.add(b.negation +
                          "((L.[Easting] - ?) * (L.[Easting] - ?) + (L.[Northing] - ?) * (L.[Northing] - ?) <= ? * ?)",
                      {ev, ev, nv, nv, rv, rv});
            }
        }
    }
    if (criteria.optional) {
        for (const auto& c : criteria.conditions) {
            std::string column;
            // The name goes into the SQL text, so it must be one of the table's columns; an
            // unknown one ends the build at once.
            if (!has_column(location_columns, c.field_name, column))
                return io_error(io_error_code::bad_value, "Location has no field '" + c.field_name + "'.");
            filter_value v;
            if (c.kind == condition_value_kind::number) {
                // The error is already recorded, so the remaining conditions need no look; the
                // check at the end returns it.
                if (!b.number(trimmed(c.value), v)) break;
            } else {
                v.text = c.value;
            }
            const std::string place = c.kind == condition_value_kind::date ? "date(?)" : "?";
            // date() on both sides drops the time of day, so a stored "2006-05-01 13:45:00" equals
            // the day 2006-05-01.
            const std::string left =
                c.kind == condition_value_kind::date ? "date(L." + quoted_name(column) + ")" : "L." + quoted_name(column);
            b.add(left + " " + condition_operator_symbol(c.op) + " " + place, {v});
        }
    }
    if (criteria.vertical) {
        b.range("L.[Elevation]", criteria.elevation);
        b.range("L.[TotalDepth]", criteria.total_depth);
    }
    struct type_join {
        const type_criterion& criterion;
        const char* clause;
        const char* column;
    };
    for (const type_join& t : {type_join{criteria.litho, " INNER JOIN [Lithology] Lt ON L.BhId=Lt.BhId ", "Lt.LithTypeId"},
                               type_join{criteria.strata, " INNER JOIN [Stratigraphy] S ON L.BhId=S.BhId ",
                                         "S.StratTypeId"},
                               type_join{criteria.hydro, " INNER JOIN [HydroStratigraphy] HS ON L.BhId=HS.BhId ",
                                         "HS.HydroStratTypeId"}}) {
        // A negative id counts as no type chosen, even when the box is checked.
        if (!t.criterion.checked || t.criterion.type_id < 0) continue;
        b.join(t.clause);
        // The id is an integer written straight into the condition, so there is no value to bind.
        // The outside setting does not apply to types.
        b.add(std::string(t.column) + "=" + std::to_string(t.criterion.type_id), {});
    }
    struct value_join {
        const value_criterion& criterion;
        const char* clause;
        const char* value_column;
        const char* type_column;
    };
    for (const value_join& v : {value_join{criteria.idata, " INNER JOIN [Interval] I ON L.BhId=I.BhId ", "I.[Value]",
                                           "I.IntervalTypeId"},
                                value_join{criteria.pdata, " INNER JOIN [Point] P ON L.BhId=P.BhId ", "P.[Value]",
                                           "P.PointTypeId"}}) {
        if (!v.criterion.checked || v.criterion.type_id < 0) continue;
        // The join is added only when the range gives a condition; the
        // range's condition then follows the join.
        statement_builder probe;
        probe.negation = b.negation;
        // A trial run on a builder that is thrown away: it shows whether the range yields a
        // condition before the join is made. False without an error means an empty range, and the
        // type is then ignored too.
        if (!probe.range(v.value_column, v.criterion.values)) {
            if (probe.error && !b.error) b.error = probe.error;
            continue;
        }
        b.join(v.clause);
        b.range(v.value_column, v.criterion.values);
        // Value and type are tested on the same joined row, so a borehole matches only if a single
        // row has both, not one row with the value and another with the type.
        b.add(std::string(v.type_column) + "=" + std::to_string(v.criterion.type_id), {});
    }
    if (criteria.water) {
        statement_builder probe;
        probe.negation = b.negation;
        const range_texts dates{criteria.date_from, criteria.date_to};
        // No error needs copying from this trial, since date ranges do not parse their texts.
        if (probe.range("date(A.[Date])", dates, true)) {
            b.join(" INNER JOIN [Aquifer] A ON L.BhId=A.BhId ");
            b.range("date(A.[Date])", dates, true);
        }
    }
    if (b.error) return b.error;
    return b.statement;
}

std::vector<std::string> filter_summary(const borehole_criteria& criteria)
{
    const std::string inside = criteria.outside ? "outside" : "inside";
    std::vector<std::string> lines;
    auto add = [&](const std::string& line) {
        // range_summary returns an empty text for a range without limits, and dropping it here
        // lets the emptiness test below see whether anything was selected.
        if (!line.empty()) lines.push_back(line);
    };
    if (criteria.surface) {
        if (!criteria.circle) {
            add(range_summary("Easting values", criteria.easting, inside));
            add(range_summary("Northing values", criteria.northing, inside));
        } else if (!trimmed(criteria.east_origin).empty() && !trimmed(criteria.north_origin).empty() &&
                   !trimmed(criteria.radius).empty()) {
            add("Values " + inside + " the circle of radius " + trimmed(criteria.radius));
            add("   centered at " + trimmed(criteria.east_origin) + ", " + trimmed(criteria.north_origin));
        }
    }
    if (criteria.vertical) {
        add(range_summary("Elevation values", criteria.elevation, inside));
        add(range_summary("Total Depth values", criteria.total_depth, inside));
    }
    if (criteria.optional)
        for (const auto& c : criteria.conditions) add(optional_condition_text(c));
    if (criteria.litho.checked && criteria.litho.type_id >= 0) add("Lithology contains " + criteria.litho.name);
    if (criteria.strata.checked && criteria.strata.type_id >= 0) add("Stratigraphy contains " + criteria.strata.name);
    if (criteria.hydro.checked && criteria.hydro.type_id >= 0)
        add("Hydro Stratigraphy contains " + criteria.hydro.name);
    if (criteria.idata.checked && criteria.idata.type_id >= 0)
        add(range_summary(criteria.idata.name + " values", criteria.idata.values, inside));
    if (criteria.pdata.checked && criteria.pdata.type_id >= 0)
        add(range_summary(criteria.pdata.name + " values", criteria.pdata.values, inside));
    if (criteria.water) add(range_summary("Water Level dates", {criteria.date_from, criteria.date_to}, inside));
    if (lines.empty()) return {"No criteria has been selected."};
    const bool enables = criteria.filter_mode || criteria.enable;
    // The heading goes in last, after that test, and its blank second line is inserted directly
    // because add would drop it.
    lines.insert(lines.begin(), {std::string("Boreholes will be ") + (enables ? "Enabled" : "Disabled") +
                                     " for the following criteria:",
                                 ""});
    return lines;
}

// filter_mode should be the one the statement was built with, as that choice also decided whether
// matches are set to 1. Both updates share one transaction, so a failure after the first does not
// leave all boreholes disabled.
io_error run_filter_statement(db_connection& connection, const filter_statement& statement, bool filter_mode)
{
    if (!statement.has_conditions()) return io_error(io_error_code::bad_value, "No criteria selected.");
    auto fail = [&] {
        // The message is taken before ROLLBACK, which is itself a command on the connection and
        // could replace the last error.
        io_error e(io_error_code::cannot_write, connection.last_error());
        connection.execute("ROLLBACK");
        return e;
    };
    // When BEGIN fails no transaction is open, so this returns without the rollback in fail.
    if (!connection.execute("BEGIN")) return io_error(io_error_code::cannot_write, connection.last_error());
    if (filter_mode && !connection.execute("UPDATE Location SET Enabled = 0")) return fail();
    db_statement update = connection.prepare(statement.sql());
    if (!update.valid()) return fail();
    // SQLite numbers its parameters from 1.
    int index = 1;
    for (const auto& v : statement.values) {
        if (v.is_number)
            update.bind(index++, v.number);
        else
            update.bind(index++, v.text);
    }
    if (!update.run()) return fail();
    // Puts an empty statement in its place, so the finished UPDATE is let go before COMMIT.
    update = db_statement();
    if (!connection.execute("COMMIT")) return fail();
    return {};
}

std::string filter_number_text(double value) { return format_real_shortest(value); }
