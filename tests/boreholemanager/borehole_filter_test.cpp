// Selecting boreholes by criteria: the statement's text for each kind of
// criterion, the summary, and on random projects the boreholes it
// enables against a brute-force evaluator in python3.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <random>
#include <sstream>

#include "boreholemanager/borehole_filter.h"
#include "platform/database.h"
#include "tests/boreholemanager/maintenance_test_support.h"

using maintenance_test::sqlite_rows;
using strings = std::vector<std::string>;

namespace {

// Every statement these tests build is checked against this one list. The conditions expected to
// be accepted name API or Latitude from it.
const strings location_columns = {"BhId", "Name", "Easting", "Northing", "Elevation", "TotalDepth", "API", "Latitude"};

// Uses EXPECT rather than ASSERT because gtest's ASSERT macros only compile in functions returning
// void. After a refused criterion the caller therefore goes on with whatever value the result
// holds, next to the recorded failure.
filter_statement build(const borehole_criteria& c)
{
    auto r = build_filter_statement(c, location_columns);
    EXPECT_TRUE(r.ok()) << r.error.text;
    return r.value;
}

// Joins the conditions with " AND " so that a test can compare their number, order and text in one
// string. A statement without conditions gives the empty string.
std::string where_of(const filter_statement& s)
{
    std::string text;
    for (size_t i = 0; i < s.conditions.size(); ++i) text += (i ? " AND " : "") + s.conditions[i];
    return text;
}

// The values are listed in the order of the question marks in the condition, since binding goes by
// position.
struct range_case {
    std::string from, to;
    bool outside;
    std::string condition;  // "" for none
    std::vector<double> values;
};

TEST(FilterStatement, RangeFormsOnEasting)
{
    // Only a range with two different bounds is turned around by the outside flag. Equal bounds
    // become a plain equality, and a single bound stays >= or <= even with the flag set. The last
    // row shows that a lone space counts as an empty edit, not as a bad number.
    const std::vector<range_case> cases = {
        {"100", "100", false, "(L.[Easting] = ?)", {100}},
        {"100", "100", true, "(L.[Easting] = ?)", {100}},  // equality is never negated
        {"1.5", "7", false, "(L.[Easting] BETWEEN ? AND ?)", {1.5, 7}},
        {"1.5", "7", true, "(NOT L.[Easting] BETWEEN ? AND ?)", {1.5, 7}},
        {"3", "", true, "(L.[Easting] >= ?)", {3}},
        {"", "-4", true, "(L.[Easting] <= ?)", {-4}},
        {" ", "", false, "", {}},
    };
    for (const auto& c : cases) {
        borehole_criteria k;
        k.surface = true;
        k.outside = c.outside;
        k.easting = {c.from, c.to};
        const auto s = build(k);
        EXPECT_EQ(where_of(s), c.condition) << c.from << "/" << c.to;
        // Stops the test on a wrong count, because the loop below indexes s.values by the expected
        // size.
        ASSERT_EQ(s.values.size(), c.values.size());
        for (size_t i = 0; i < c.values.size(); ++i) {
            EXPECT_TRUE(s.values[i].is_number);
            EXPECT_EQ(s.values[i].number, c.values[i]);
        }
        // Easting is a column of Location itself, so no join appears in any of the cases,
        // including the one without a condition.
        EXPECT_EQ(s.tables, "[Location] L");
    }
}

TEST(FilterStatement, CircleIsNegatedOutsideAndNeedsAllThreeEdits)
{
    borehole_criteria k;
    k.surface = true;
    k.circle = true;
    k.outside = true;
    k.east_origin = "10";
    k.north_origin = "20";
    k.radius = "5";
    k.easting = {"1", "2"};  // the rectangle's edits do not count with the circle
    auto s = build(k);
    EXPECT_EQ(where_of(s),
              "(NOT ((L.[Easting] - ?) * (L.[Easting] - ?) + (L.[Northing] - ?) * (L.[Northing] - ?) <= ? * ?))");
    // The display text reveals the binding order of the six places: each origin twice, then the
    // radius twice, here 10, 10, 20, 20, 5, 5.
    EXPECT_EQ(s.display_text(), "UPDATE Location SET Enabled = 1 WHERE BhId IN (SELECT L.BhId FROM [Location] L WHERE "
                                "(NOT ((L.[Easting] - 10) * (L.[Easting] - 10) + (L.[Northing] - 20) * (L.[Northing] - "
                                "20) <= 5 * 5)))");
    // Without a radius the circle yields no condition, and the easting range of 1 to 2 still does
    // not step in for it, so nothing is left to select by.
    k.radius = "";
    EXPECT_FALSE(build(k).has_conditions());
}

TEST(FilterStatement, JoinsNestOnceTheExpressionHoldsOne)
{
    borehole_criteria k;
    k.litho = {true, 4, "Sand"};
    k.idata = {true, 7, "Porosity", {"0.1", "0.3"}};
    auto s = build(k);
    // The first join stands bare after Location. Adding a second one wraps everything so far in
    // parentheses, and each further join adds another level.
    EXPECT_EQ(s.tables, "( [Location] L INNER JOIN [Lithology] Lt ON L.BhId=Lt.BhId  ) INNER JOIN [Interval] I ON "
                        "L.BhId=I.BhId ");
    // Picking a named value type takes two conditions, one on the value and one on the type id.
    // Lithology needs only its id, so the name "Sand" never reaches the SQL.
    EXPECT_EQ(where_of(s), "(Lt.LithTypeId=4) AND (I.[Value] BETWEEN ? AND ?) AND (I.IntervalTypeId=7)");

    // Stratigraphy is filled in after the other two, yet its join is expected between Lithology
    // and Interval: the order follows the kind of criterion, not the order of assignment.
    k.strata = {true, 2, "Upper"};
    k.pdata = {true, 3, "pH", {"", "7"}};
    s = build(k);
    EXPECT_EQ(s.tables,
              "( ( ( [Location] L INNER JOIN [Lithology] Lt ON L.BhId=Lt.BhId  ) INNER JOIN [Stratigraphy] S ON "
              "L.BhId=S.BhId  ) INNER JOIN [Interval] I ON L.BhId=I.BhId  ) INNER JOIN [Point] P ON L.BhId=P.BhId ");
}

TEST(FilterStatement, NamesWithoutAChoiceOrValuesAddNothing)
{
    // Each criterion here is incomplete in its own way: no values, not checked, or no chosen id
    // (-1). None may leave a join behind either, since an inner join alone would already drop
    // boreholes that have no rows in the joined table.
    borehole_criteria k;
    k.idata = {true, 7, "Porosity", {"", ""}};  // a name, no values
    k.pdata = {false, 3, "pH", {"1", "2"}};     // not checked
    k.litho = {true, -1, "- none -"};
    k.vertical = true;  // checked, every edit empty
    const auto s = build(k);
    EXPECT_EQ(s.tables, "[Location] L");
    EXPECT_FALSE(s.has_conditions());
    // With no WHERE part this text would apply to every borehole. The random test below expects
    // run_filter_statement to refuse such a statement instead of executing it.
    EXPECT_EQ(s.sql(), "UPDATE Location SET Enabled = 1");
}

TEST(FilterStatement, OptionalConditionsUseEveryOperatorAndQuoteTheColumn)
{
    // Indexed by operator number, so the order must match the operators' numbering and there must
    // be an entry for each of condition_operator_count, or symbols[op] reads past the end.
    const strings symbols = {"=", "<", ">", "<=", ">=", "<>", "LIKE"};
    for (int op = 0; op < condition_operator_count; ++op) {
        borehole_criteria k;
        k.optional = true;
        // The value holds both a question mark and a quote, the two characters that could upset a
        // text with places in it. Bound, it stays as typed; shown inline, its quote is doubled.
        k.conditions = {{"api", "API", op, condition_value_kind::text, "4?2'x"}};
        const auto s = build(k);
        EXPECT_EQ(where_of(s), "(L.\"API\" " + symbols[op] + " ?)");
        ASSERT_EQ(s.values.size(), 1u);
        EXPECT_FALSE(s.values[0].is_number);
        EXPECT_EQ(s.values[0].text, "4?2'x");
        // The shown text puts the value inline; a "?" inside it is not a place.
        EXPECT_NE(s.display_text().find("(L.\"API\" " + symbols[op] + " '4?2''x')"), std::string::npos);
    }
}

TEST(FilterStatement, RefusesWhatCannotBeBound)
{
    borehole_criteria k;
    k.surface = true;
    k.northing = {"12,5x", ""};
    auto r = build_filter_statement(k, location_columns);
    // The error text is only meaningful for a refused criterion, so the test ends here if the
    // statement was built after all.
    ASSERT_FALSE(r.ok());
    EXPECT_EQ(r.error.text, "The value '12,5x' is not a valid number.");

    borehole_criteria o;
    o.optional = true;
    // A column name becomes part of the SQL text and cannot be bound like a value. This one closes
    // its own quotes and is not in location_columns, so building must fail.
    o.conditions = {{"Name\"; DROP TABLE Location; --", "x", 0, condition_value_kind::text, "a"}};
    EXPECT_FALSE(build_filter_statement(o, location_columns).ok());
    // Here the column is known but the value does not convert to the number its kind demands.
    o.conditions = {{"Latitude", "Lat", 1, condition_value_kind::number, "north"}};
    EXPECT_FALSE(build_filter_statement(o, location_columns).ok());
}

TEST(FilterStatement, WaterDatesAreBoundAndJoinAquifer)
{
    borehole_criteria k;
    k.water = true;
    k.outside = true;
    k.date_from = "2001-02-03";
    k.date_to = "2004-05-06";
    auto s = build(k);
    EXPECT_EQ(s.tables, "[Location] L INNER JOIN [Aquifer] A ON L.BhId=A.BhId ");
    // Wrapping the column in date() drops the time of day, so a reading taken at any hour counts
    // for its day. The resulting year-month-day texts sort chronologically, which lets BETWEEN
    // compare them.
    EXPECT_EQ(where_of(s), "(NOT date(A.[Date]) BETWEEN ? AND ?)");
    ASSERT_EQ(s.values.size(), 2u);
    EXPECT_EQ(s.values[1].text, "2004-05-06");
    // The dates travel only as bound values; the SQL text to be executed must not contain them.
    EXPECT_EQ(s.sql().find("2004"), std::string::npos);
    // The outside flag is still set, but with one bound left the NOT disappears, as it does for
    // numeric ranges.
    k.date_from.clear();
    EXPECT_EQ(where_of(build(k)), "(date(A.[Date]) <= ?)");
}

TEST(FilterStatement, DisablingSetsZeroButFilterModeAlwaysEnables)
{
    borehole_criteria k;
    k.enable = false;
    EXPECT_EQ(build(k).enabled, 0);
    // The enable flag is still false here, so filter mode has to override it.
    k.filter_mode = true;
    EXPECT_EQ(build(k).enabled, 1);
}

TEST(FilterSummary, LinesInTheirOrder)
{
    borehole_criteria k;
    EXPECT_EQ(filter_summary(k), strings{"No criteria has been selected."});
    // The criteria are set in a different order from the expected lines, which run surface,
    // vertical, optional, lithology, interval values, water.
    k.vertical = true;
    k.elevation = {"5", "5"};
    k.total_depth = {"", "90"};
    k.surface = true;
    k.easting = {"1", "9"};
    // Set for the whole summary, but only the easting line says "outside". Elevation with equal
    // bounds and the ranges with one bound read the same as without it.
    k.outside = true;
    k.enable = false;
    k.litho = {true, 1, "Sand"};
    k.optional = true;
    k.conditions = {{"API", "API No", 5, condition_value_kind::text, "O'Neil"}};
    k.idata = {true, 2, "Porosity", {"0.1", ""}};
    k.water = true;
    k.date_from = k.date_to = "2001-02-03";
    EXPECT_EQ(filter_summary(k), (strings{"Boreholes will be Disabled for the following criteria:", "",
                                          "Easting values outside the range from 1 to 9", "Elevation values equal to 5",
                                          "Total Depth values less than or equal to 90",
                                          "API No is does not equal 'O''Neil'", "Lithology contains Sand",
                                          "Porosity values greater than or equal to 0.1",
                                          "Water Level dates equal to 2001-02-03"}));
    // Starts from defaults: the heading "Enabled" and the word "inside" come from flags this block
    // never touches.
    borehole_criteria c;
    c.surface = true;
    c.circle = true;
    c.east_origin = "1";
    c.north_origin = "2";
    c.radius = "3";
    EXPECT_EQ(filter_summary(c), (strings{"Boreholes will be Enabled for the following criteria:", "",
                                          "Values inside the circle of radius 3", "   centered at 1, 2"}));
}

TEST(OptionalCondition, ValueChecksAndListText)
{
    // An empty value is reported before its kind is considered, so the message does not mention
    // the number that is expected here.
    optional_condition c{"Latitude", "Latitude", 2, condition_value_kind::number, ""};
    EXPECT_EQ(optional_condition_problem(c), "Enter a value");
    // Starting with a digit is not enough; the entire text has to be a number.
    c.value = "4x";
    EXPECT_EQ(optional_condition_problem(c), "The value for 'Latitude' should be a number.");
    c.value = "45.5";
    EXPECT_EQ(optional_condition_problem(c), "");
    EXPECT_EQ(optional_condition_text(c), "Latitude is greater than 45.5");
    // Only the kind and value change. The kind decides how the value is written: numbers bare,
    // dates between # signs, text in quotes as in the summary test.
    c.kind = condition_value_kind::date;
    c.value = "2020-01-01";
    EXPECT_EQ(optional_condition_text(c), "Latitude is greater than #2020-01-01#");
}

// Random projects: each run of a random statement is checked against
// python3 evaluating the same criteria row by row.
struct RandomFilter : maintenance_test::ProjectFrame {};

// Takes hundredths and prints two decimals: 5 gives 0.05 and -150 gives -1.50. The sign is written
// separately because -50 / 100 is 0 in integer division and would lose it. Rows, criteria and JSON
// all use this same text, so equal values stay exactly equal on both sides.
std::string cents(int v)
{
    std::ostringstream s;
    s << (v < 0 ? "-" : "") << std::abs(v) / 100 << "." << (std::abs(v) % 100 < 10 ? "0" : "") << std::abs(v) % 100;
    return s.str();
}

// Prints one line per round with "BhId|Enabled" pairs in BhId order. A null value fails any range
// that has a bound, negated or not, as a comparison with NULL does in SQL. For intervals and water
// dates one passing row is enough, and negation applies row by row: a borehole with values both
// inside and outside a range passes the outside test. In filter mode boreholes that fail get 0;
// otherwise they keep the flag read at the start.
const char* evaluator = R"PY(
import json, sqlite3, sys
rounds = json.loads(open(sys.argv[2]).read())
db = sqlite3.connect('file:' + sys.argv[1] + '?mode=ro', uri=True)
before = dict(db.execute('SELECT BhId, Enabled FROM Location'))
def rng(v, r, neg):
    f, t = r
    if f is None and t is None: return True
    if v is None: return False
    if f is not None and t is not None and f == t: return v == f
    if f is not None and t is not None: return (not (f <= v <= t)) if neg else (f <= v <= t)
    if f is not None: return v >= f
    return v <= t
def has(r): return r[0] is not None or r[1] is not None
def evaluate(c):
  neg = c['outside']
  out = []
  for bh, e, n, z, td in db.execute('SELECT BhId, Easting, Northing, Elevation, TotalDepth FROM Location ORDER BY BhId'):
      ok = True
      if c['circle'] is not None:
          x, y, r = c['circle']
          inside = (e - x) ** 2 + (n - y) ** 2 <= r * r
          ok = ok and (not inside if neg else inside)
      else:
          ok = ok and rng(e, c['easting'], neg) and rng(n, c['northing'], neg)
      ok = ok and rng(z, c['elevation'], neg) and rng(td, c['depth'], neg)
      if c['litho'] >= 0:
          ok = ok and db.execute('SELECT 1 FROM Lithology WHERE BhId=? AND LithTypeId=?', (bh, c['litho'])).fetchone() is not None
      if c['idata'] >= 0 and has(c['ivalues']):
          vals = [v for (v,) in db.execute('SELECT Value FROM Interval WHERE BhId=? AND IntervalTypeId=?', (bh, c['idata']))]
          ok = ok and any(rng(v, c['ivalues'], neg) for v in vals)
      if c['water'] is not None and has(c['water']):
          dates = [d[:10] for (d,) in db.execute('SELECT Date FROM Aquifer WHERE BhId=?', (bh,))]
          ok = ok and any(rng(d, c['water'], neg) for d in dates)
      if c['filter']:
          out.append((bh, 1 if ok else 0))
      else:
          out.append((bh, c['enabled'] if ok else before[bh]))
  return out
for c in rounds:
    print(' '.join('%d|%d' % (bh, v) for bh, v in evaluate(c)))
)PY";

TEST_F(RandomFilter, EnablesExactlyWhatABruteForceEvaluatorPicks)
{
    // The fixed seed repeats the same sequence on each run, so a failing round can be reproduced.
    std::mt19937 rng(4711);
    auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
    // Values on a coarse grid (twenty steps over the range), so that
    // bounds often meet stored values exactly.
    auto grid = [&](int lo, int hi) { return lo + pick(0, 20) * ((hi - lo) / 20); };
    std::ostringstream rows;
    const int boreholes = 40;
    rows << "INSERT INTO IntervalType (IntervalTypeId, Name) VALUES (1, 'Porosity'), (2, 'Clay');"
            "INSERT INTO LithType (LithTypeId, Name) VALUES (1, 'Sand'), (2, 'Silt'), (3, 'Gravel');";
    // Ids run from 1 to 40 without gaps, which restore() relies on. About one elevation in ten is
    // NULL, to exercise ranges over missing values.
    for (int i = 1; i <= boreholes; ++i) {
        rows << "INSERT INTO Location (BhId, Name, Easting, Northing, Elevation, TotalDepth, Enabled, NeedXYZCalc) "
                "VALUES ("
             << i << ", 'B" << i << "', " << cents(grid(0, 100000)) << ", " << cents(grid(0, 100000)) << ", "
             << (pick(0, 9) == 0 ? std::string("NULL") : cents(grid(-2000, 8000))) << ", " << cents(grid(1000, 30000))
             << ", "
             << pick(0, 1) << ", 0);";
        // Zero to two rows per borehole, so the joins meet boreholes without a match as well as
        // boreholes that appear more than once.
        for (int k = pick(0, 2); k > 0; --k)
            rows << "INSERT INTO Lithology (BhId, LithTypeId, Depth1, Depth2) VALUES (" << i << ", " << pick(1, 3)
                 << ", 0, 10);";
        for (int k = pick(0, 3); k > 0; --k)
            rows << "INSERT INTO Interval (BhId, IntervalTypeId, Depth1, Depth2, Value) VALUES (" << i << ", "
                 << pick(1, 2) << ", 0, 1, " << cents(grid(0, 5000)) << ");";
        // Times are stored along with the dates, so a bound only matches if the time is cut off.
        // Days stop at 28 to be valid in every month.
        for (int k = pick(0, 2); k > 0; --k) {
            char date[32];
            std::snprintf(date, sizeof date, "%04d-%02d-%02d %02d:00:00", pick(1998, 2003), pick(1, 12), pick(1, 28),
                          pick(0, 23));
            rows << "INSERT INTO Aquifer (BhId, Date, Depth1, Depth2) VALUES (" << i << ", '" << date << "', 1, 2);";
        }
    }
    sql(rows.str());
    const std::string json_file = test_env::home() + "/criteria.json";
    const std::string script = test_env::home() + "/evaluate.py";
    test_env::write_file(script, evaluator);
    db_connection& db = dm->connection();
    // Must produce exactly the evaluator's line format, for example "1|0 2|1", because the two are
    // compared as strings.
    auto enabled_state = [&] {
        std::string state;
        db_statement q = db.prepare("SELECT BhId, Enabled FROM Location ORDER BY BhId");
        while (q.next_row()) state += (state.empty() ? "" : " ") + q.text(0) + "|" + q.text(1);
        return state;
    };
    std::vector<int64_t> initial;
    {
        db_statement q = db.prepare("SELECT Enabled FROM Location ORDER BY BhId");
        while (q.next_row()) initial.push_back(q.integer(0));
    }
    // Entry i belongs to BhId i + 1, given the ordered query above and the gapless ids. The ASSERT
    // leaves only this lambda, not the test.
    auto restore = [&] {
        for (size_t i = 0; i < initial.size(); ++i) {
            db_statement u = db.prepare("UPDATE Location SET Enabled = ? WHERE BhId = ?");
            u.bind(1, initial[i]).bind(2, int64_t(i + 1));
            ASSERT_TRUE(u.run());
        }
    };
    // Criteria are collected into one JSON array so that python3 starts once, after all rounds,
    // instead of once per round.
    std::string all_rounds = "[";
    strings outcomes, shown;
    for (int round = 0; round < 150; ++round) {
        borehole_criteria k;
        std::ostringstream js;
        // One bound in three is left open: an empty edit for the C++ side and null for the
        // evaluator. Otherwise both get the same decimal text.
        auto bound = [&](int lo, int hi, std::string& text) {
            const int kind = pick(0, 2);
            if (kind == 0) {
                text.clear();
                return std::string("null");
            }
            const int v = grid(lo, hi);
            text = cents(v);
            return cents(v);
        };
        auto range = [&](int lo, int hi, range_texts& r) {
            const std::string a = bound(lo, hi, r.from);
            std::string b = bound(lo, hi, r.to);
            // In about one case in six the upper bound copies a lower one that is set, so equality
            // gets tested often. The JSON text b has to follow, or the two sides would judge
            // different ranges. Bounds drawn separately may also come out reversed, and then
            // neither side finds a value between them.
            if (pick(0, 5) == 0 && !r.from.empty()) {
                r.to = r.from;
                b = a;
            }
            return "[" + a + ", " + b + "]";
        };
        k.outside = pick(0, 1);
        k.enable = pick(0, 1);
        k.filter_mode = pick(0, 3) == 0;
        js << "{\"outside\": " << (k.outside ? "true" : "false") << ", \"enabled\": " << (k.enable ? 1 : 0)
           << ", \"filter\": " << (k.filter_mode ? "true" : "false");
        k.surface = pick(0, 1);
        k.circle = k.surface && pick(0, 2) == 0;
        if (k.circle) {
            // Drawn to the hundredth rather than on the grid, unlike the range bounds.
            const int x = pick(0, 100000), y = pick(0, 100000), r = pick(1000, 50000);
            k.east_origin = cents(x);
            k.north_origin = cents(y);
            k.radius = cents(r);
            js << ", \"circle\": [" << cents(x) << ", " << cents(y) << ", " << cents(r) << "]"
               << ", \"easting\": [null, null], \"northing\": [null, null]";
        } else if (k.surface) {
            js << ", \"circle\": null, \"easting\": " << range(0, 100000, k.easting)
               << ", \"northing\": " << range(0, 100000, k.northing);
        } else {
            js << ", \"circle\": null, \"easting\": [null, null], \"northing\": [null, null]";
        }
        k.vertical = pick(0, 1);
        if (k.vertical)
            js << ", \"elevation\": " << range(-2000, 8000, k.elevation) << ", \"depth\": " << range(1000, 30000, k.total_depth);
        else
            js << ", \"elevation\": [null, null], \"depth\": [null, null]";
        const int litho = pick(0, 1) ? pick(1, 3) : -1;
        k.litho = {litho >= 0, litho, "L"};
        js << ", \"litho\": " << litho;
        const int idata = pick(0, 1) ? pick(1, 2) : -1;
        k.idata = {idata >= 0, idata, "I", {}};
        // Values are drawn even when no interval type is chosen. The evaluator ignores them then,
        // so the statement must ignore them too.
        js << ", \"idata\": " << idata << ", \"ivalues\": " << range(0, 5000, k.idata.values);
        k.water = pick(0, 2) == 0;
        if (k.water) {
            // Fills the edit and returns its JSON form, null or a quoted string, keeping both
            // sides in step.
            auto date = [&](std::string& text) {
                if (pick(0, 2) == 0) {
                    text.clear();
                    return std::string("null");
                }
                char d[16];
                std::snprintf(d, sizeof d, "%04d-%02d-%02d", pick(1998, 2003), pick(1, 12), pick(1, 28));
                text = d;
                return "\"" + text + "\"";
            };
            const std::string a = date(k.date_from), b = date(k.date_to);
            js << ", \"water\": [" << a << ", " << b << "]";
        } else {
            js << ", \"water\": null";
        }
        js << "}";

        auto built = build_filter_statement(k, location_columns);
        ASSERT_TRUE(built.ok()) << built.error.text;
        // Each round has to start from the initial flags, because the evaluator measures every
        // round against that one state and knows nothing of earlier rounds.
        restore();
        const std::string before = enabled_state();
        const io_error e = run_filter_statement(db, built.value, k.filter_mode);
        if (!built.value.has_conditions()) {
            // Not run: nothing changes, not even in filter mode. The
            // evaluator gets a criterion that keeps every flag.
            EXPECT_EQ(e.text, "No criteria selected.");
            EXPECT_EQ(enabled_state(), before);
            // Skips both the JSON and the outcome, so that entry n of outcomes still corresponds
            // to line n of the evaluator's output.
            continue;
        }
        EXPECT_FALSE(e.failed()) << e.text << "\n" << built.value.sql();
        all_rounds += (all_rounds.size() > 1 ? ", " : "") + js.str();
        outcomes.push_back(enabled_state());
        shown.push_back(js.str() + "\n" + built.value.display_text());
    }
    all_rounds += "]";
    // The evaluator reads the starting flags from the database file, so the last round's changes
    // must be undone before it runs.
    restore();
    test_env::write_file(json_file, all_rounds);
    int status = 0;
    // Error output is merged in, so a python traceback shows up in the failure message below.
    const std::string out = test_env::command_output(
        "/usr/bin/python3 '" + script + "' '" + database() + "' '" + json_file + "' 2>&1", &status);
    ASSERT_EQ(status, 0) << out;
    std::istringstream lines(out);
    size_t round = 0;
    for (std::string line; std::getline(lines, line); ++round) {
        // Guards the indexing on the next line if the evaluator prints more lines than there were
        // rounds. Too few lines are caught by the count after the loop.
        ASSERT_LT(round, outcomes.size()) << out;
        EXPECT_EQ(outcomes[round], line) << shown[round];
    }
    EXPECT_EQ(round, outcomes.size());
    // Rounds without conditions are skipped, so this makes sure that more than 100 of the 150 were
    // really compared.
    EXPECT_GT(outcomes.size(), 100u);
}

TEST_F(RandomFilter, ARefusedStatementInFilterModeDisablesNothing)
{
    add_boreholes();
    sql("UPDATE Location SET Enabled = 1");
    // Assembled by hand to get past the check for empty conditions and fail only when the database
    // rejects the unknown column.
    filter_statement s;
    s.tables = "[Location] L";
    s.conditions = {"(L.NoSuchColumn = 1)"};
    EXPECT_TRUE(run_filter_statement(dm->connection(), s, true).failed());
    // Filter mode also clears the flag of boreholes that do not match. Both must still be enabled,
    // so no such clearing may remain after the failure.
    EXPECT_EQ(sqlite_rows(database(), "SELECT Enabled FROM Location ORDER BY BhId"), (strings{"1", "1"}));
}

} // namespace
