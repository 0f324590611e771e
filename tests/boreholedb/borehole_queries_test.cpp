/*
 * Runs the data module's queries and writes against a project database made afresh for each test.
 * Rows go in as plain SQL through sql(), which then refreshes the module; add_boreholes() lays
 * down a set of holes with hand-worked extents that many tests share. Results are read through the
 * record sets the module returns or, where the stored form matters, by running sqlite3 on the
 * project file outside the module. The last test drives the same operations through a command
 * file.
 */
#include "boreholedb/borehole_queries.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "boreholedb/commands.h"
#include "boreholedb/data_dictionary.h"
#include "boreholedb/data_module.h"
#include "commands/strat_type_cache.h"
#include "boreholedb/project_dimensions.h"
#include "boreholedb/routine_ids.h"
#include "commands/kcl_processor.h"
#include "core/error_object.h"
#include "core/geometry.h"
#include "core/global_obj.h"
#include "core/number_text.h"
#include "core/project_dimensions.h"
#include "core/globals.h"
#include "core/settings_store.h"
#include "platform/database.h"
#include "tests/boreholedb/project_test_support.h"
#include "tests/support/test_env.h"

namespace R = routine;

namespace {

// The collar of the straight hole at x 100 and its bottom 100 along
// azimuth 90 and inclination -30: x 100 + 100 cos 30 degrees, z 50 - 50.
constexpr double straight_bottom_x = 186.60254037844386;

// A data module over a new project made from the dictionary.
struct BoreholeQueries : ::testing::Test {
    void SetUp() override
    {
        project_test::prepare_user_folder();
        project_test::start_data_module(project_test::new_project_folder("Queries"));
    }
    void TearDown() override { project_test::end_data_module(); }
    // Runs the text on the module's own connection and then refreshes, so that the module's lists
    // take in the change. A failed ASSERT in here returns from this helper only; the calling test
    // goes on.
    void sql(const std::string& text)
    {
        ASSERT_TRUE(dm->connection().execute(text)) << dm->connection().last_error();
        ASSERT_EQ(dm->RefreshDatabase(), 1);
    }
    // Five boreholes: two vertical, one straight (east of the others), one
    // disabled vertical far west, one disabled resampled path reaching
    // north and deep; one without coordinates.
    void add_boreholes()
    {
        // Orientation 1 rows need only the collar and the total depth, the 2 row also its
        // direction record, and the 3 row its stations in Ouroboros. E has total depth 0, yet its
        // path goes down to Z -40, so its extents can only come from the stations.
        sql("INSERT INTO Location (BhId, Name, Easting, Northing, Elevation, TotalDepth, Enabled, Orientation) VALUES "
            "(1, 'A', 0, 0, 10, 20, 1, 1), (2, 'B', 50, 80, 30, 5, 1, 1), (3, 'C', 100, 0, 50, 100, 1, 2), "
            "(4, 'D', -500, 20, 5, 10, 0, 1), (5, 'E', 10, 10, 0, 0, 0, 3);"
            "INSERT INTO Orientation (BhId, Depth, Azimuth, Inclination) VALUES (3, 0, 90, -30);"
            "INSERT INTO Ouroboros (BhId, X, Y, Z, Depth) VALUES (5, 10, 10, 0, 0), (5, 10, 300, -40, 300);"
            // The stored paths are the fixture: the extents' recomputation
            // of flagged boreholes leaves them as they are.
            "UPDATE Location SET NeedXYZCalc = 0;");
    }
    std::vector<std::string> column(db_record_set& set, const std::string& field)
    {
        std::vector<std::string> values;
        // Starts from the first row whatever the current one is, and leaves the set past its last
        // row. A caller that needs a current row must move back to one.
        for (set.first(); !set.eof(); set.next()) values.push_back(set.field(field).as_text());
        return values;
    }
};

using strings = std::vector<std::string>;

// Takes the minimum first, while GetProjectExtents takes the maximum first.
void expect_box(const xyz_point& minimum, const xyz_point& maximum, const xyz_point& want_minimum,
                const xyz_point& want_maximum)
{
    EXPECT_NEAR(minimum.x, want_minimum.x, 1e-9);
    EXPECT_NEAR(minimum.y, want_minimum.y, 1e-9);
    EXPECT_NEAR(minimum.z, want_minimum.z, 1e-9);
    EXPECT_NEAR(maximum.x, want_maximum.x, 1e-9);
    EXPECT_NEAR(maximum.y, want_maximum.y, 1e-9);
    EXPECT_NEAR(maximum.z, want_maximum.z, 1e-9);
}

// ---- Type lists and type rows ----

TEST_F(BoreholeQueries, TypeListsFilterByLegendAndOrderByACheckedColumn)
{
    // Bedrock is hidden from the legend and has the largest G-Value, while by name it would come
    // second. A wrong filter and a wrong order therefore give different lists.
    sql("INSERT INTO StratType (StratTypeId, Name, [G-Value], ShowInLegend) VALUES "
        "(1, 'Till', 3, 1), (2, 'Bedrock', 9, 0), (3, 'Alluvium', 1, 1), (4, 'Clay', 2, 1)");
    {
        // A first argument of 0 keeps only the legend types, and an empty order column falls back
        // to Name.
        auto shown = dm->OpenStratTypes(0, "");
        EXPECT_EQ(column(*shown, "Name"), (strings{"Alluvium", "Clay", "Till"})) << "only legend types, by Name";
        EXPECT_EQ(shown->connection(), nullptr) << "detached";
    }
    {
        // The order column is given in lower case and still finds G-Value, so its name is matched
        // without regard to case.
        auto all = dm->OpenStratTypes(1, "g-value");
        EXPECT_EQ(column(*all, "Name"), (strings{"Alluvium", "Clay", "Till", "Bedrock"})) << "all types, by G-Value";
        EXPECT_TRUE(all->field("ShowInLegend").def().kind == db_field_kind::boolean);
        // A detached set keeps its rows when the database closes.
        dm->CloseDatabase();
        EXPECT_EQ(column(*all, "Name").size(), 4u);
        // Opens the database again for the statements that follow, which run on the module's
        // connection.
        dm->RefreshDatabase();
    }
    sql("INSERT INTO LithType (LithTypeId, Name, ShowInLegend) VALUES (1, 'Sand', 1), (2, 'Gravel', 1)");
    auto lith = dm->OpenLithTypes(0, "Name");
    EXPECT_EQ(column(*lith, "Name"), (strings{"Gravel", "Sand"}));
    EXPECT_EQ(lith->connection(), &dm->connection()) << "the lithology list stays connected";
    // A table without rows gives an open set with no rows, not a null pointer, so it can be walked
    // like any other.
    EXPECT_EQ(column(*dm->OpenHydroStratTypes(1, ""), "Name"), strings{});
    EXPECT_EQ(column(*dm->OpenWellConstructionTypes(1, ""), "Name"), strings{});

    // An order column that is not a column of the table never reaches SQL.
    for (const char* bad : {"Name]; DROP TABLE StratType; --", "Nome", "Name\" DESC"})
        EXPECT_THROW(dm->OpenStratTypes(1, bad), database_error) << bad;
    // The first of the refused names carries a DROP statement. The table still being there shows
    // that no part of it was run.
    EXPECT_TRUE(dm->connection().has_table("StratType"));
}

TEST_F(BoreholeQueries, StratTypeRecordsHoldEveryTypeByGValue)
{
    sql("INSERT INTO StratType (StratTypeId, Name, [G-Value], Background, Foreground, PatternTypeId, PatternSize, "
        "PatternThick, FillPercent, Density, ShowInLegend) VALUES (1, 'Till', 3, 255, 65280, 4, 2.5, 2, 40, 2.1, 1), "
        "(2, 'Bedrock', 9, 0, 0, 1, 1, 1, 0, 2.7, 0), (3, 'Alluvium', 1, 16711680, 0, 1, 1, 1, 0, 1.9, 1)");
    // G-Values 1, 3 and 9 put the types in the order 3, 1, 2 of their ids, so neither the id order
    // nor the name order would pass.
    const std::vector<StratTypeRecord> types = strat_type_records(*dm);
    ASSERT_EQ(types.size(), 3u);
    // Hidden from the legend or not, by G-Value.
    EXPECT_EQ(types[0].name, "Alluvium");
    EXPECT_EQ(types[1].name, "Till");
    EXPECT_EQ(types[2].name, "Bedrock");
    EXPECT_EQ(types[1].id, 1);
    EXPECT_EQ(types[1].g_value, 3);
    EXPECT_EQ(types[1].density, 2.1);
    EXPECT_EQ(types[1].fill_percent, 40);
    // Till has different background and foreground numbers, so exchanging the two would be
    // noticed.
    EXPECT_EQ(types[1].pattern.background, 255);
    EXPECT_EQ(types[1].pattern.foreground, 65280);
    EXPECT_EQ(types[1].pattern.number, 4);
}

TEST_F(BoreholeQueries, TypeLookupsLeaveTheModuleQueryOnTheRow)
{
    sql("INSERT INTO LithType (LithTypeId, Name, Density) VALUES (7, 'Shale', 2.6);"
        "INSERT INTO StratType (StratTypeId, Name) VALUES (3, 'Till');"
        "INSERT INTO HydroStratType (HydroStratTypeId, Name) VALUES (4, 'Aquitard');"
        "INSERT INTO WellConstructionType (WellConstTypeId, Name) VALUES (5, 'Screen')");
    struct {
        // Each lookup is paired with the module query it is expected to leave on the found row.
        // Both are member pointers, so one loop can check the four kinds of type.
        bool (Tdm::*locate)(int64_t);
        db_record_set Tdm::*query;
        int64_t id;
        const char* name;
    } cases[] = {
        {&Tdm::LocateLithType, &Tdm::qLithTypeValues, 7, "Shale"},
        {&Tdm::LocateStratType, &Tdm::qStratTypeValues, 3, "Till"},
        {&Tdm::LocateHydroStratType, &Tdm::qHydroStratTypeValues, 4, "Aquitard"},
        {&Tdm::LocateWellConstType, &Tdm::qWellConstTypeValues, 5, "Screen"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The smart pointer has no ->* operator, hence the raw pointer from get().
        EXPECT_TRUE((dm.get()->*c.locate)(c.id));
        EXPECT_EQ(((*dm).*c.query).field("Name").as_text(), c.name);
        // No type has an id 100 higher, so the lookup must report failure and also leave the row
        // found just before.
        EXPECT_FALSE((dm.get()->*c.locate)(c.id + 100));
    }
    // The field can still be read after the failure, but gives 0 and not the 2.6 of the Shale row
    // found earlier.
    EXPECT_DOUBLE_EQ(dm->qLithTypeValues.field("Density").as_real(), 0) << "no row after a failed lookup";
}

// ---- Data types, values and ranges ----

TEST_F(BoreholeQueries, TypeNamesValuesAndRanges)
{
    add_boreholes();
    // Type 2 has a single row whose value is NULL, and type 3 is in neither table. Rows are
    // inserted against the order of their depths so that the sorting shows.
    sql("INSERT INTO IntervalType (IntervalTypeId, Name) VALUES (1, 'Gamma'), (2, 'Empty');"
        "INSERT INTO PointType (PointTypeId, Name) VALUES (1, 'Ph');"
        "INSERT INTO Interval (BhId, IntervalTypeId, Depth1, Depth2, Value) VALUES "
        "(1, 1, 5, 6, 12.5), (1, 1, 0, 5, -3), (2, 1, 0, 1, 40), (1, 2, 0, 1, NULL);"
        "INSERT INTO Point (BhId, PointTypeId, Depth, Value) VALUES (1, 1, 4, 7.25), (1, 1, 2, 6.5)");
    // The name starts out filled so that a lookup that finds nothing is seen to clear it.
    std::string name = "stale";
    dm->GetIntervalTypeName(1, name);
    EXPECT_EQ(name, "Gamma");
    dm->GetIntervalTypeName(9, name);
    EXPECT_EQ(name, "");
    dm->GetPointTypeName(1, name);
    EXPECT_EQ(name, "Ph");

    auto values = dm->OpenIntervalValues(1, 1);
    EXPECT_EQ(column(*values, "Value"), (strings{"-3", "12.5"})) << "one borehole and type, by depth";
    auto points = dm->OpenPointValues(1, 1);
    EXPECT_EQ(column(*points, "Depth"), (strings{"2", "4"}));

    struct {
        bool interval;
        int64_t type;
        std::string name;
        // A range without values comes back with the minimum above the maximum, 1e27 and -1e27. A
        // caller can tell it from a real range by that. The 40 of Gamma belongs to the second
        // borehole, so a range covers the whole project.
        double minimum, maximum;
    } ranges[] = {
        {true, 1, "Gamma", -3, 40},
        {true, 2, "Empty", 1e27, -1e27},  // rows without values
        {true, 3, "", 1e27, -1e27},       // no rows at all
        {false, 1, "Ph", 6.5, 7.25},
    };
    for (const auto& r : ranges) {
        SCOPED_TRACE(r.type);
        double minimum = 0, maximum = 0;
        // Set again on each pass, because the type without a row must produce an empty name and
        // not keep the one before.
        name = "stale";
        if (r.interval) dm->GetIntervalTypeRange(r.type, name, minimum, maximum);
        else dm->GetPointTypeRange(r.type, name, minimum, maximum);
        EXPECT_EQ(name, r.name);
        EXPECT_EQ(minimum, r.minimum);
        EXPECT_EQ(maximum, r.maximum);
    }
}

// ---- Whole-project and picked data sets ----

TEST_F(BoreholeQueries, PickedAndWholeProjectSetsAreDetached)
{
    add_boreholes();
    // The rows go in with borehole 2 ahead of 1 and deeper intervals ahead of shallower ones, so
    // the insertion order cannot pass for the sorted one.
    sql("INSERT INTO StratType (StratTypeId, Name, [G-Value]) VALUES (1, 'Top', 1), (2, 'Base', 2);"
        "INSERT INTO Stratigraphy (BhId, StratTypeId, Depth1, Depth2) VALUES (2, 2, 3, 5), (2, 1, 0, 3), (1, 1, 0, 4);"
        "INSERT INTO HydroStratType (HydroStratTypeId, Name, [G-Value]) VALUES (1, 'Aq', 1);"
        "INSERT INTO HydroStratigraphy (BhId, HydroStratTypeId, Depth1, Depth2) VALUES (3, 1, 0, 9);"
        "INSERT INTO LithType (LithTypeId, Name, [G-Value]) VALUES (1, 'Sand', 4);"
        "INSERT INTO Lithology (BhId, LithTypeId, Depth1, Depth2) VALUES (2, 1, 1, 2), (1, 1, 0, 1), (2, 1, 0, 1);"
        "INSERT INTO WellConstructionType (WellConstTypeId, Name) VALUES (1, 'Casing');"
        "INSERT INTO WellConstruction (BhId, WellConstTypeId, Depth1, Depth2) VALUES (1, 1, 0, 3), (2, 1, 0, 2);"
        "INSERT INTO WellPick (BhId) VALUES (2), (1)");
    auto locations = dm->OpenPickedLocations();
    auto picked = dm->OpenPickedStratigraphy();
    auto strat = dm->OpenAllStratigraphy();
    auto hydro = dm->OpenAllHydroStratigraphy();
    // -1 asks for the intervals of every borehole; any other number here is a BhId.
    auto lith_all = dm->OpenLithologyIntervals(-1);
    auto lith_one = dm->OpenLithologyIntervals(2);
    auto wells = dm->OpenWellConstruction(1);
    // Closed before any set is read, so whatever the checks below find must already be in memory.
    dm->CloseDatabase();
    EXPECT_EQ(column(*locations, "Name"), (strings{"A", "B"})) << "picked boreholes by BhId";
    // Borehole 1 gives its one interval from 0; borehole 2 gives Top from 0 and then Base from 3,
    // as their G-Values are 1 and 2.
    EXPECT_EQ(column(*picked, "Depth1"), (strings{"0", "0", "3"})) << "by BhId, then G-Value";
    EXPECT_EQ(column(*strat, "StratTypeId"), (strings{"1", "1", "2"}));
    EXPECT_EQ(column(*hydro, "BhId"), strings{"3"});
    EXPECT_EQ(column(*lith_all, "BhId"), (strings{"1", "2", "2"}));
    EXPECT_EQ(column(*lith_one, "Depth1"), (strings{"0", "1"}));
    // The G-Value is a column of the type table, so the interval rows carry it from their type:
    // Sand has 4.
    EXPECT_EQ(column(*lith_one, "G-Value"), (strings{"4", "4"}));
    EXPECT_EQ(column(*wells, "Depth2"), strings{"3"});
    for (db_record_set* set : {locations.get(), picked.get(), strat.get(), wells.get()})
        EXPECT_EQ(set->connection(), nullptr) << set->name();
}

TEST_F(BoreholeQueries, DetachedSetsKeepTheirEditsInMemory)
{
    add_boreholes();
    sql("INSERT INTO StratType (StratTypeId, Name, [G-Value]) VALUES (1, 'Top', 1), (2, 'Base', 2);"
        "INSERT INTO Stratigraphy (BhId, StratTypeId, Depth1, Depth2) VALUES (2, 2, 3, 5), (1, 1, 0, 4);"
        "INSERT INTO WellPick (BhId) VALUES (2), (1)");
    struct detached_case {
        // Opened by a function so that each pass starts with a set of its own, taken when its turn
        // comes.
        std::function<std::unique_ptr<db_record_set>()> open;
        const char* field;
        db_value value;
        const char* stored;  // what the database keeps
    };
    const detached_case cases[] = {
        {[] { return dm->OpenPickedLocations(); }, "Easting", 123.5, "SELECT Easting FROM Location WHERE BhId = 1"},
        {[] { return dm->OpenPickedStratigraphy(); }, "Depth1", 9.0,
         "SELECT Depth1 FROM Stratigraphy WHERE BhId = 1"},
        {[] { return dm->OpenAllStratigraphy(); }, "Depth1", 9.0, "SELECT Depth1 FROM Stratigraphy WHERE BhId = 1"},
        {[] { return dm->OpenStratTypes(1, "G-Value"); }, "Name", std::string("Renamed"),
         "SELECT Name FROM StratType WHERE StratTypeId = 1"},
    };
    for (const detached_case& c : cases) {
        auto set = c.open();
        ASSERT_TRUE(set);
        // Asks the database itself through a second record set on the module's connection, so the
        // answer does not depend on what the edited set holds.
        auto stored = [&] {
            db_record_set q("qStored", c.stored);
            q.set_connection(&dm->connection());
            EXPECT_TRUE(q.open());
            return q.field(0).as_text();
        };
        // Read before the edit. The query has to name the row that comes first in the set, since
        // that is the one edited below.
        const std::string before = stored();
        set->first();
        set->edit();
        set->field(c.field).set(c.value);
        ASSERT_TRUE(set->post()) << set->name() << ": " << set->last_error();
        // Leaving the row and coming back shows that the posted value is held in the set's rows,
        // not just in the buffer of the row being edited.
        set->last();
        set->first();
        EXPECT_EQ(set->field(c.field).value(), c.value) << set->name();
        // The post reported success and yet the stored value is the old one, because a detached
        // set has no database to write to.
        EXPECT_EQ(stored(), before) << set->name();
    }
}

// ---- One Location row, counts and searches ----

TEST_F(BoreholeQueries, LocationRowHoldsEveryColumnButTheMemos)
{
    add_boreholes();
    // Adds a column the dictionary does not know and fills the memo, so that one must appear in
    // the row and the other must not.
    sql("ALTER TABLE Location ADD COLUMN \"Owner Name\" VARCHAR(40); UPDATE Location SET \"Owner Name\" = 'Kim', "
        "Comments = 'long text' WHERE BhId = 2");
    auto row = dm->OpenLocationRow(2);
    ASSERT_TRUE(row);
    EXPECT_EQ(row->record_count(), 1);
    EXPECT_EQ(row->field("Owner Name").as_text(), "Kim") << "user columns come with the list";
    EXPECT_EQ(row->field("Name").as_text(), "B");
    EXPECT_EQ(row->field_index("Comments"), -1) << "memo columns are left out";
    // Comments is the only column left out, hence one field fewer than the full list, with the
    // added column counted on both sides.
    EXPECT_EQ(row->field_count(), dm->qLocation.field_count() - 1);
    // An unknown borehole gives a null pointer, which a caller has to check before using the row.
    EXPECT_EQ(dm->OpenLocationRow(99), nullptr);
    dm->qLocation.close();
    // With the borehole list closed the call throws; it neither re-opens the list nor returns
    // null.
    EXPECT_THROW(dm->OpenLocationRow(2), database_error);
}

TEST_F(BoreholeQueries, CountsAndTheNearestBorehole)
{
    std::string name = "stale";
    // The method itself answers -1 when there is nothing to find, while the registered routine
    // below turns that into 0. Callers of the two must test for different values.
    EXPECT_EQ(dm->FindNearestBorehole(false, name, 0, 0), -1) << "no borehole at all";
    EXPECT_EQ(name, "");
    const auto* registered = find_routine(R::Tdm::FindNearestBorehole);
    // An ASSERT, because the pointer is dereferenced in the next step.
    ASSERT_TRUE(registered);
    EXPECT_EQ((*registered)(true, name, 0, 0), 0) << "the registered routine gives 0 for none";

    add_boreholes();
    // This borehole is enabled but has NULL coordinates. Were they read as 0, 0 it would tie with
    // A in the search from (-480, 20).
    sql("INSERT INTO Location (BhId, Name, Enabled) VALUES (6, 'NoCoordinates', 1)");
    EXPECT_EQ(dm->BoreholeCount(), 6);
    // A, B, C and the one without coordinates: it counts as enabled even though the search passes
    // it over.
    EXPECT_EQ(dm->EnabledBoreholeCount(), 4);
    struct {
        // From (-480, 20) the disabled D is 20 away and A about 480, so the flag alone changes the
        // answer. From (1e9, 1e9) the squared distances to B and C are near 2e18 and differ by
        // about 6e10, less than the step between neighbouring floats of that size, so only double
        // precision picks B.
        bool enabled_only;
        double easting, northing;
        int64_t borehole;
        const char* name;
    } cases[] = {
        {false, 49, 79, 2, "B"},
        {true, 49, 79, 2, "B"},
        {false, -480, 20, 4, "D"},   // the disabled one when all count
        {true, -480, 20, 1, "A"},    // the nearest enabled one otherwise
        {true, 101, -1, 3, "C"},
        {false, 1e9, 1e9, 2, "B"},   // squared distances far beyond a float
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(dm->FindNearestBorehole(c.enabled_only, name, c.easting, c.northing), c.borehole);
        EXPECT_EQ(name, c.name);
        EXPECT_EQ((*registered)(c.enabled_only, name, c.easting, c.northing), c.borehole);
    }
    // With every borehole disabled, a search limited to enabled ones must end as it does in an
    // empty project.
    sql("UPDATE Location SET Enabled = 0");
    EXPECT_EQ(dm->FindNearestBorehole(true, name, 0, 0), -1) << "every borehole disabled";
    EXPECT_EQ(dm->EnabledBoreholeCount(), 0);
}

TEST_F(BoreholeQueries, TheBoreholeRowsOfTheScansLeaveTheListWhereItWas)
{
    add_boreholes();
    // Puts the list on a row that is neither the first nor the last, so that a scan that left it
    // at either end would be noticed.
    ASSERT_TRUE(dm->qLocation.locate("Name", std::string("C")));
    const std::vector<borehole_location> rows = borehole_location_rows(*dm);
    ASSERT_EQ(rows.size(), 5u);
    // Name order A to E.
    EXPECT_TRUE(rows[0].enabled);
    EXPECT_EQ(rows[1].easting, 50);
    EXPECT_EQ(rows[1].northing, 80);
    EXPECT_FALSE(rows[3].enabled);
    EXPECT_EQ(rows[3].easting, -500);
    EXPECT_EQ(dm->qLocation.field("Name").as_text(), "C");
    // A scan that switches the list's controls off must switch them on again, or whatever shows
    // the list would stop following it.
    EXPECT_FALSE(dm->qLocation.controls_disabled());

    // Unlike OpenLocationRow, which throws on a closed list, this call opens it again and delivers
    // the rows.
    dm->qLocation.close();
    EXPECT_EQ(borehole_location_rows(*dm).size(), 5u) << "a closed list is re-opened";
}

TEST_F(BoreholeQueries, ProjectExtents)
{
    struct extent_case {
        const char* what;
        const char* rows;  // SQL run first
        // 1 takes every borehole into account, 0 only the enabled ones.
        uint8_t all;
        // Without a borehole to count, the box is 0 to 100 on each axis. The straight hole runs
        // east for 100 at 30 degrees below the horizontal: X goes from 100 to 100 + 100 cos 30
        // degrees, Y stays 0 and Z falls from 50 to 0.
        xyz_point minimum, maximum;
    } cases[] = {
        {"no borehole, all", "", 1, {0, 0, 0}, {100, 100, 100}},
        {"no borehole, enabled", "", 0, {0, 0, 0}, {100, 100, 100}},
        {"only disabled boreholes count as none", "INSERT INTO Location (Name, Easting, Northing, Elevation, "
                                                  "TotalDepth, Enabled) VALUES ('X', 5, 5, 5, 5, 0)",
         0, {0, 0, 0}, {100, 100, 100}},
        {"one straight hole: collar and bottom",
         "INSERT INTO Location (BhId, Name, Easting, Northing, Elevation, TotalDepth, Orientation) VALUES "
         "(3, 'C', 100, 0, 50, 100, 2); INSERT INTO Orientation (BhId, Depth, Azimuth, Inclination) VALUES "
         "(3, 0, 90, -30)",
         1, {100, 0, 0}, {straight_bottom_x, 0, 50}},
    };
    for (const extent_case& c : cases) {
        SCOPED_TRACE(c.what);
        // The direction and path rows go before the boreholes they belong to, and each case starts
        // from an empty project.
        sql("DELETE FROM Orientation; DELETE FROM Ouroboros; DELETE FROM Location;");
        if (*c.rows) sql(c.rows);
        // Filled with -1, which no case expects, so a corner that is not written fails the
        // comparison.
        xyz_point minimum{-1, -1, -1}, maximum{-1, -1, -1};
        dm->GetProjectExtents(maximum, minimum, c.all);
        expect_box(minimum, maximum, c.minimum, c.maximum);
    }

    // The whole fixture: the straight hole east of the others sets the
    // largest X; the disabled far-west hole and the disabled deep path
    // count only with all boreholes.
    sql("DELETE FROM Orientation; DELETE FROM Ouroboros; DELETE FROM Location;");
    add_boreholes();
    struct {
        // With all boreholes D gives X -500, and the path of E gives Y 300 and Z -40. With the
        // enabled ones A gives the lowest Z, 10 - 20 = -10, and B the largest Y, 80. C gives the
        // largest X and Z both times.
        uint8_t all;
        xyz_point minimum, maximum;
    } fixture[] = {
        {1, {-500, 0, -40}, {straight_bottom_x, 300, 50}},
        {0, {0, 0, -10}, {straight_bottom_x, 80, 50}},
    };
    for (const auto& c : fixture) {
        SCOPED_TRACE(int(c.all));
        xyz_point minimum, maximum;
        dm->GetProjectExtents(maximum, minimum, c.all);
        expect_box(minimum, maximum, c.minimum, c.maximum);
    }

    // Stale computed coordinates are brought up to date first.
    int recomputed = 0;
    // Stands in for the recomputation and counts its calls: 1 for flagged boreholes only, 100
    // otherwise. A total of exactly 1 therefore means one call, made for the flagged ones.
    register_routine(R::Tdm::CalculateXYZ, [&](bool only_flagged) {
        recomputed += only_flagged ? 1 : 100;
        return io_error{};
    });
    xyz_point minimum, maximum;
    dm->GetProjectExtents(maximum, minimum, 0);
    EXPECT_EQ(recomputed, 1) << "stale coordinates are recomputed first";
    // The registered function refers to a local variable, so it has to be taken out before the
    // test returns.
    unregister_routine(R::Tdm::CalculateXYZ.name);
}

TEST_F(BoreholeQueries, ProjectLimitsGoToProjectInfoInTheLongRealForm)
{
    add_boreholes();
    // Stores the box of all boreholes, not only of the enabled ones: Xmin is the -500 of the
    // disabled D.
    dm->SetProjectLimits();
    const std::string file = dm->connection().file();
    // Read by a separate program from the project file, so the values must really have been
    // written there. The text form keeps a blank in place of a plus sign.
    EXPECT_EQ(test_env::command_output("sqlite3 '" + file + "' \"SELECT Item || '=' || Value FROM ProjectInfo WHERE "
                                       "Category = 'Dimensions' ORDER BY ProjectInfoId\""),
              "Xmin=-5.00000000000000E+0002\nYmin= 0.00000000000000E+0000\nZmin=-4.00000000000000E+0001\n"
              "Xmax= 1.86602540378444E+0002\nYmax= 3.00000000000000E+0002\nZmax= 5.00000000000000E+0001\n");
    // The stored text has 15 significant digits, so the value read back is 186.602540378444 and
    // not the full 186.60254037844386.
    EXPECT_EQ(dm->GetProjectInfoReal("Dimensions", "Xmax", 0), 186.602540378444);
}

// ---- ProjectInfo items ----

TEST_F(BoreholeQueries, ProjectInfoItems)
{
    std::string value = "stale";
    dm->GetProjectInfo("General", "Owner", value);
    EXPECT_EQ(value, "");
    dm->SetProjectInfo("General", "Owner", "first");
    // The second write replaces the first instead of adding a row, and its apostrophe must reach
    // the table unchanged.
    dm->SetProjectInfo("General", "Owner", "second's");
    dm->GetProjectInfo("General", "Owner", value);
    EXPECT_EQ(value, "second's");
    const std::string file = dm->connection().file();
    EXPECT_EQ(test_env::command_output("sqlite3 '" + file + "' \"SELECT Category, Item, Value FROM ProjectInfo\""),
              "General|Owner|second's\n")
        << "one row, with the second value";

    dm->SetProjectInfoReal("General", "Size", 100);
    dm->GetProjectInfo("General", "Size", value);
    EXPECT_EQ(value, " 1.00000000000000E+0002");
    dm->SetProjectInfoInteger("General", "Count", -42);
    dm->GetProjectInfo("General", "Count", value);
    EXPECT_EQ(value, "-42");

    struct {
        const char* stored;  // nullptr: no item
        // -9 is not among the stored numbers, so getting it back means the default was used. Text
        // that is not wholly a finite number gives the default: a sign too many, a unit behind the
        // number, a hexadecimal form, or 1e400, which overflows a double.
        double real;         // with default -9
    } reals[] = {
        {nullptr, -9},
        {"", -9},
        {" 1.25000000000000E+0003", 1250},
        {"12.5", 12.5},        // the shortest form of older saves
        {"1e+27", 1e27},
        {"-0.5", -0.5},
        {"+2", 2},
        {"+-2", -9},
        {"1,5", -9},           // only "." is a decimal point
        {"12.5 m", -9},
        {"0x10", -9},
        {"NAN", -9},
        {"-inf", -9},
        {"1e400", -9},
    };
    for (const auto& r : reals) {
        SCOPED_TRACE(r.stored ? r.stored : "(none)");
        // Clears the item of the pass before, so the case with nothing stored really finds no row.
        sql("DELETE FROM ProjectInfo");
        if (r.stored) dm->SetProjectInfo("T", "R", r.stored);
        EXPECT_EQ(dm->GetProjectInfoReal("T", "R", -9), r.real);
    }
    // Exchanges the two separators for one read. Stored numbers always use a point, so a project
    // file must read the same under either setting.
    set_locale_separators({",", "."});
    dm->SetProjectInfo("T", "R", "2.5");
    EXPECT_EQ(dm->GetProjectInfoReal("T", "R", -9), 2.5) << "whatever the locale";
    // Puts the separators back, since they are not part of the fixture and would stay exchanged
    // for whatever runs next.
    set_locale_separators({".", ","});

    struct {
        const char* stored;
        // Missing or empty text gives the default, but unlike the reals, text that is no integer
        // raises an error. 2147483647 is the largest 32-bit value and passes; 2147483648 is one
        // more and raises.
        int32_t count;  // with default 7; 0 for a conversion error
        bool raises;
    } counts[] = {
        {nullptr, 7, false}, {"", 7, false}, {"25", 25, false}, {" 25 ", 25, false}, {"-3", -3, false},
        {"+4", 4, false}, {"+-4", 0, true},
        {"2147483647", 2147483647, false}, {"2147483648", 0, true}, {"abc", 0, true}, {"2.5", 0, true},
        {"1e3", 0, true},
    };
    for (const auto& c : counts) {
        SCOPED_TRACE(c.stored ? c.stored : "(none)");
        sql("DELETE FROM ProjectInfo");
        if (c.stored) dm->SetProjectInfo("T", "N", c.stored);
        // A caller that wants the default for unreadable text has to catch this error itself.
        if (c.raises) EXPECT_THROW(dm->GetProjectInfoInteger("T", "N", 7), conversion_error);
        else EXPECT_EQ(dm->GetProjectInfoInteger("T", "N", 7), c.count);
    }

    // Values are bound: quotes and SQL in them are just text.
    dm->SetProjectInfo("x' OR '1'='1", "y\"; DROP TABLE Location; --", "v");
    // Finding the value again under the same odd names shows that they are stored and matched as
    // plain text.
    dm->GetProjectInfo("x' OR '1'='1", "y\"; DROP TABLE Location; --", value);
    EXPECT_EQ(value, "v");
    EXPECT_TRUE(dm->connection().has_table("Location"));

    // With the database closed the calls must throw, so that a caller cannot take a lost
    // connection for a missing item or a count of 0.
    dm->CloseDatabase();
    EXPECT_THROW(dm->GetProjectInfo("General", "Owner", value), database_error) << "database errors propagate";
    EXPECT_THROW(dm->EnabledBoreholeCount(), database_error);
}

TEST_F(BoreholeQueries, AStoredCountThatIsNotAnIntegerKeepsItsDefaultAndIsNamed)
{
    // One unreadable count stands before two readable items, to show that the failure does not
    // keep the others from loading.
    sql("INSERT INTO ProjectInfo (Item, Category, Value) VALUES ('Xnodes', 'Dimensions', 'eleven'), "
        "('Ynodes', 'Dimensions', '31'), ('Xmax', 'Dimensions', '250')");
    message_scope messages;
    // sql() has refreshed once already, before the message scope was opened. This second refresh
    // is the one whose messages are counted.
    ASSERT_EQ(dm->RefreshDatabase(), 1);
    ASSERT_TRUE(project_data);
    // 11 is the default that stays when the stored text cannot be read; the other two values come
    // from the table.
    EXPECT_EQ(project_data->Xnodes, 11);
    EXPECT_EQ(project_data->Ynodes, 31);
    EXPECT_EQ(project_data->Xmax, 250);
    // An ASSERT, because front() on an empty list is undefined.
    ASSERT_EQ(messages.texts().size(), 1u);
    EXPECT_NE(messages.texts().front().find("Xnodes"), std::string::npos) << messages.texts().front();
    EXPECT_NE(messages.texts().front().find("eleven"), std::string::npos) << messages.texts().front();
}

// ---- Writes ----

TEST_F(BoreholeQueries, EnablingAllBoreholesAndClearingFencesAndSections)
{
    add_boreholes();
    dm->qLocation.last();
    dm->qLocation.edit();
    // Left unposted on purpose. Without a post, re-opening the list would lose the new elevation
    // of E, the last borehole by name.
    dm->qLocation.field("Elevation").set(99.0);
    dm->EnableAllBoreholes(false);
    EXPECT_EQ(dm->EnabledBoreholeCount(), 0);
    EXPECT_EQ(dm->qLocation.row_index(), 0) << "the list is re-opened on its first row";
    EXPECT_FALSE(dm->qLocation.field("Enabled").as_boolean());
    EXPECT_EQ(test_env::command_output("sqlite3 '" + dm->connection().file() +
                                       "' \"SELECT Elevation FROM Location WHERE Name = 'E'\""),
              "99.0\n")
        << "the pending edit was posted first";
    // Enables D and E as well, which the fixture inserted as disabled; the earlier state is not
    // remembered.
    dm->EnableAllBoreholes(true);
    EXPECT_EQ(dm->EnabledBoreholeCount(), 5);

    sql("INSERT INTO Fence (X1, Y1, X2, Y2) VALUES (0, 0, 1, 1), (1, 1, 2, 2);"
        "INSERT INTO Section (X, Y) VALUES (0, 0), (5, 5)");
    // Both sets are opened first, so that the checks can tell which of them each call closes:
    // ClearFences closes the fence set and leaves the sections open.
    ASSERT_TRUE(dm->qFence.open());
    ASSERT_TRUE(dm->qSection.open());
    dm->ClearFences();
    EXPECT_FALSE(dm->qFence.active());
    EXPECT_TRUE(dm->qSection.active());
    dm->ClearSections();
    EXPECT_FALSE(dm->qSection.active());
    // Counts both tables in the file itself, since a closed set says nothing about the rows that
    // are left.
    EXPECT_EQ(test_env::command_output("sqlite3 '" + dm->connection().file() +
                                       "' \"SELECT (SELECT count(*) FROM Fence) || '/' || (SELECT count(*) FROM "
                                       "[Section])\""),
              "0/0\n");
}

// ---- Through a command file ----

TEST_F(BoreholeQueries, CommandFilesLocateTheNearestEnabledBoreholeAndStoreTheDimensions)
{
    add_boreholes();
    // The command file can only run commands that have been registered, so this comes before the
    // run.
    register_boreholedb_commands();
    test_env::status_capture status;
    batch_mode = true;
    const std::string file = project_folder() + "/run.kcl";
    // The command's options, as its dialog leaves them.
    settings_store->write_string("LOCATE_BOREHOLE", "EASTING", "-480");
    settings_store->write_string("LOCATE_BOREHOLE", "NORTHING", "20");
    // The limits and spacing along X come first, then those along Y. The node counts follow from
    // them: (190 + 10) / 10 + 1 = 21 and (300 - 0) / 25 + 1 = 13.
    test_env::write_file(file, "EXECUTE: LOCATE_HOLE\r\n"
                               "DIMENSIONS: -10 190 10 0 300 25\r\n");
    // The run reads the menu definitions beside the program; this test's
    // program folder is an empty one of its own. With program_folder left
    // empty the run read Tables/menus.txt of the current folder instead,
    // and each option there that this project's bare settings lack logged
    // an error. The run goes on in the source tree, which holds that file.
    program_folder = test_env::make_folder("program");
    {
        const std::filesystem::path kept = std::filesystem::current_path();
        // Its destructor returns to the earlier folder at the end of the block, also when the
        // ASSERT below leaves the test early. The current folder belongs to the whole process, so
        // later tests would otherwise run in the wrong one.
        struct back_to_folder {
            std::filesystem::path folder;
            ~back_to_folder() { std::filesystem::current_path(folder); }
        } restore{kept};
        std::filesystem::current_path(test_env::source_root());
        ASSERT_TRUE(std::filesystem::exists(test_env::source_root() + "Tables/menus.txt"));
        run_kcl_command_file(file, true);
    }
    // The point asked for is 20 from the disabled D and about 480 from A. The list must stand on A
    // afterwards, so the command moves the module's own borehole list.
    EXPECT_EQ(dm->qLocation.field("Name").as_text(), "A") << "the nearest enabled borehole, not the disabled D";
    ASSERT_TRUE(project_data);
    EXPECT_EQ(project_data->Xnodes, 21);
    EXPECT_EQ(project_data->Ynodes, 13);
    std::string value;
    dm->GetProjectInfo("Dimensions", "Xmin", value);
    EXPECT_EQ(value, "-1.00000000000000E+0001");
    dm->GetProjectInfo("Dimensions", "Yspacing", value);
    EXPECT_EQ(value, " 2.50000000000000E+0001");
    dm->GetProjectInfo("Dimensions", "Ynodes", value);
    EXPECT_EQ(value, "13");
    // A command that fails in the run reports it as a status line and does not throw, so the
    // captured lines are searched for errors.
    for (const std::string& line : status.lines) EXPECT_EQ(line.find("Error"), std::string::npos) << line;
}

} // namespace
