// The picked boreholes prepared for log sections and contact fences: the
// straight-line layout by the three spacing kinds, the hang datum and
// the filling of depth gaps, all on the detached copies (the database
// keeps its rows).
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "boreholedb/well_picks.h"
#include "diagramprograms/picked_layout.h"
#include "platform/record_set.h"
#include "tests/diagramprograms/e2_test_support.h"

namespace {

// Builds small borehole tables in a test fixture and checks what the layout, hang and gap-filling
// calls write into the picked rows. A test inserts its rows and saves its picks before it opens
// the picked sets, because those sets are copies taken from both. The calls under test change the
// copies in place. The helpers then read the copies back, by BhId or in set order, while plain SQL
// queries read the tables to show that they kept their values. Both ways of reading depths turn a
// missing one into -1, so expected tables can be plain numbers.
struct PickedLayout : e2_test::E2Fixture {
    void borehole(int id, double easting, double northing, double elevation, double total_depth)
    {
        sql("INSERT INTO Location (BhId, Name, Easting, Northing, Elevation, TotalDepth, Enabled, Orientation, "
            "NeedXYZCalc) VALUES (" + std::to_string(id) + ", 'BH-" + std::to_string(id) + "', " +
            std::to_string(easting) + ", " + std::to_string(northing) + ", " + std::to_string(elevation) + ", " +
            std::to_string(total_depth) + ", 1, 1, 0);");
    }
    // Clears the earlier picks first, so a loop over cases starts each one from an empty list. The
    // order of ids is the pick order, and an id given twice is added twice.
    void pick(const std::vector<int>& ids)
    {
        TWellPick& picks = WellPicks();
        picks.Clear();
        for (const int id : ids) picks.Add(id);
        picks.Save();
    }
    // The G-Values rise with the ids, so sorting by G-Value gives units 1, 2, 3, 4. The gap cases
    // list their rows in that order.
    void units()
    {
        sql("INSERT INTO StratType (StratTypeId, Name, \"G-Value\") VALUES (1, 'Till', 1), (2, 'Sand', 2), "
            "(3, 'Clay', 3), (4, 'Rock', 4);");
    }
    // Each row's (BhId, Depth1, Depth2) in the set's order; a missing
    // depth reads as -1.
    static std::vector<std::vector<double>> depths(db_record_set& rows)
    {
        std::vector<std::vector<double>> out;
        for (rows.first(); !rows.eof(); rows.next()) {
            // The null test comes before the value is read. The depths used by these tests are
            // zero or more, so -1 cannot be mistaken for a real one.
            const auto d = [&](const char* f) { return rows.field(f).is_null() ? -1.0 : rows.field(f).as_real(); };
            out.push_back({double(rows.field("BhId").as_integer()), d("Depth1"), d("Depth2")});
        }
        return out;
    }
    // The depths stored as 999 become missing in the copy.
    static void clear_marked_depths(db_record_set& rows)
    {
        // The exact comparison works because 999 is a whole number that a double holds exactly.
        // Each field gets its own edit and post, so a row with both depths marked is edited twice.
        for (rows.first(); !rows.eof(); rows.next())
            for (const char* f : {"Depth1", "Depth2"})
                if (rows.field(f).as_real() == 999) {
                    rows.edit();
                    rows.field(f).clear();
                    rows.post();
                }
    }
    // Easting, Northing and Elevation by BhId.
    static std::vector<double> collar(db_record_set& rows, int id)
    {
        // An unknown id gives an empty vector, which a caller can tell from a real collar by its
        // size.
        if (!rows.locate("BhId", int64_t{id})) return {};
        return {rows.field("Easting").as_real(), rows.field("Northing").as_real(), rows.field("Elevation").as_real()};
    }
    std::vector<std::vector<double>> stored(const std::string& query)
    {
        std::vector<std::vector<double>> out;
        db_statement q = dm->connection().prepare(query);
        while (q.next_row()) {
            std::vector<double> row;
            // Each column is read as a real, ids included, so a whole result compares directly
            // with a table of doubles.
            for (int i = 0; i < q.column_count(); ++i) row.push_back(q.is_null(i) ? -1.0 : q.real(i));
            out.push_back(row);
        }
        return out;
    }
};

TEST_F(PickedLayout, SpacingKindsPlaceThePicksInPickOrder)
{
    // Collars 3 (0, 0), 1 (300, 400), 2 (300, 1000) picked 3, 1, 2: plan
    // distances 3->1 = 500 and 1->2 = 600; the deepest hole is 40.
    borehole(1, 300, 400, 50, 10);
    borehole(2, 300, 1000, 60, 40);
    borehole(3, 0, 0, 70, 25);
    struct layout_case {
        const char* name;
        std::vector<int> picks;
        int kind;
        double fixed;
        bool zero_elevations;
        std::vector<std::vector<double>> collars;  // by BhId 1, 2, 3: Easting, Northing, Elevation
        double x_max;
    };
    const double d31 = std::hypot(300.0, 400.0);
    // Kind 1 spreads three times the deepest hole over the gaps: 3 x 40 / 2 = 60, so the picks 3,
    // 1, 2 stand at 0, 60 and 120. Kind 2 uses the fixed step: 2, 3, 1 stand at 0, 25 and 50. With
    // a single pick there is no gap to divide by, and the hole stands at 0.
    const std::vector<layout_case> cases = {
        {"true distances", {3, 1, 2}, 0, 0, false, {{d31, 0, 50}, {d31 + 600, 0, 60}, {0, 0, 70}}, d31 + 600},
        {"three times the deepest over the gaps", {3, 1, 2}, 1, 0, false, {{60, 0, 50}, {120, 0, 60}, {0, 0, 70}},
         120},
        {"fixed with zero elevations", {2, 3, 1}, 2, 25, true, {{50, 0, 0}, {0, 0, 0}, {25, 0, 0}}, 50},
        {"one pick of kind 1", {2}, 1, 0, false, {{300, 400, 50}, {0, 0, 60}, {0, 0, 70}}, 0},
    };
    for (const layout_case& c : cases) {
        SCOPED_TRACE(c.name);
        pick(c.picks);
        std::unique_ptr<db_record_set> locations = dm->OpenPickedLocations();
        // The limits start at -1, a value no case expects, so a limit that the call leaves unset
        // fails the test.
        double x_min = -1, y_min = -1, x_max = -1, y_max = -1;
        EXPECT_TRUE(lay_out_picked_boreholes(c.zero_elevations, x_min, y_min, x_max, y_max, c.kind, c.fixed,
                                             *locations));
        EXPECT_EQ(x_min, 0);
        EXPECT_EQ(y_min, 0);
        EXPECT_NEAR(x_max, c.x_max, 1e-9);
        EXPECT_EQ(y_max, 0);
        // Only picked boreholes are compared. In the case with one pick, the collars listed for
        // boreholes 1 and 3 are place holders that nothing reads.
        for (const int id : c.picks) {
            const std::vector<double> got = collar(*locations, id);
            ASSERT_EQ(got.size(), 3u);
            for (int k = 0; k < 3; ++k) EXPECT_NEAR(got[k], c.collars[std::size_t(id - 1)][k], 1e-9) << id;
        }
    }
    EXPECT_EQ(stored("SELECT Easting, Northing, Elevation FROM Location ORDER BY BhId"),
              (std::vector<std::vector<double>>{{300, 400, 50}, {300, 1000, 60}, {0, 0, 70}}));
}

// The second leg leads back to a borehole that already has a place on the line. The line still
// grows by the true plan distance, hypot(30, 40) = 50, so it ends at 50 + 50 = 100 and not back at
// 0.
TEST_F(PickedLayout, KindZeroMeasuresFromWhereABoreholePickedTwiceReallyStands)
{
    // 1 at (0, 0), 2 at (30, 40): picks 1, 2, 1 walk 50 and back 50.
    borehole(1, 0, 0, 10, 5);
    borehole(2, 30, 40, 10, 5);
    pick({1, 2, 1});
    std::unique_ptr<db_record_set> locations = dm->OpenPickedLocations();
    double x_min, y_min, x_max, y_max;
    lay_out_picked_boreholes(false, x_min, y_min, x_max, y_max, 0, 0, *locations);
    EXPECT_NEAR(x_max, 100, 1e-9);
}

TEST_F(PickedLayout, TheHangDatumPutsTheUnitsTopAtElevationZeroWhereItIs)
{
    units();
    borehole(1, 0, 0, 100, 50);
    borehole(2, 10, 0, 90, 50);
    borehole(3, 20, 0, 80, 50);
    // 1 holds the datum unit 2 twice (the last row wins), 3 lacks it.
    sql("INSERT INTO Stratigraphy (BhId, StratTypeId, Depth1, Depth2) VALUES (1, 1, 0, 5), (1, 2, 5, 8), "
        "(1, 2, 9, 12), (2, 1, 0, 3), (2, 2, 3, 20), (3, 1, 0, 30), (3, 3, 30, 40);");
    pick({1, 2, 3});
    // The datum index is written in both passes, so ACTIVATED alone decides whether elevations
    // change. The call returns true either way.
    for (const bool on : {false, true}) {
        SCOPED_TRACE(on ? "hanging" : "not hanging");
        settings_store->write_bool("HANG", "ACTIVATED", on);
        settings_store->write_integer("HANG", "HANG_INDEX", 2);
        std::unique_ptr<db_record_set> locations = dm->OpenPickedLocations();
        std::unique_ptr<db_record_set> strat = dm->OpenPickedStratigraphy();
        EXPECT_TRUE(apply_hang_datum(*strat, *locations));
        // Hanging sets the elevation to the depth of the datum unit's top, so that elevation minus
        // depth is zero there: 9 - 9 in borehole 1, whose later row starts at 9 and not 5, and 3 -
        // 3 in borehole 2.
        EXPECT_EQ(collar(*locations, 1)[2], on ? 9 : 100);
        EXPECT_EQ(collar(*locations, 2)[2], on ? 3 : 90);
        EXPECT_EQ(collar(*locations, 3)[2], 80) << "a borehole without the datum unit keeps its elevation";
    }
    EXPECT_EQ(stored("SELECT Elevation FROM Location ORDER BY BhId"),
              (std::vector<std::vector<double>>{{100}, {90}, {80}}));
}

TEST_F(PickedLayout, GapsTakeTheNeighbouringContactsWithinOneBorehole)
{
    units();
    borehole(1, 0, 0, 100, 50);
    borehole(2, 10, 0, 90, 50);
    // -1 is a missing depth.
    struct gap_case {
        const char* name;
        std::vector<std::vector<double>> rows;      // BhId, unit, Depth1, Depth2
        std::vector<std::vector<double>> expected;  // BhId, Depth1, Depth2
    };
    // In the first case row 2 takes its top from the base 5 above it, and row 3 takes its base
    // from the top 15 below it. In the third, row 1 takes the base 4 and row 3 the top 9.
    const std::vector<gap_case> cases = {
        {"a top from the base above, a base from the top below",
         {{1, 1, 0, 5}, {1, 2, -1, 9}, {1, 3, 12, -1}, {1, 4, 15, 20}},
         {{1, 0, 5}, {1, 5, 9}, {1, 12, 15}, {1, 15, 20}}},
        {"both neighbours missing stay missing",
         {{1, 1, 0, -1}, {1, 2, -1, 9}},
         {{1, 0, -1}, {1, -1, 9}}},
        {"the base takes the next top before that top is filled",
         {{1, 1, 0, -1}, {1, 2, 4, 9}, {1, 3, -1, 12}},
         {{1, 0, 4}, {1, 4, 9}, {1, 9, 12}}},
        {"the first top and the last base of a borehole stay, nothing crosses boreholes",
         {{1, 1, -1, 5}, {1, 2, 5, -1}, {2, 1, -1, 3}, {2, 2, 3, -1}},
         {{1, -1, 5}, {1, 5, -1}, {2, -1, 3}, {2, 3, -1}}},
    };
    pick({1, 2});
    for (const gap_case& c : cases) {
        SCOPED_TRACE(c.name);
        // Rows of the case before would otherwise mix with these and offer contacts of their own.
        sql("DELETE FROM Stratigraphy;");
        for (const auto& r : c.rows) {
            // The table holds every depth: a missing one is stored as 999
            // and cleared in the detached copy.
            const auto v = [](double d) { return std::to_string(d < 0 ? 999 : d); };
            // The ids are held as doubles beside the depths, so they are cast to int to be written
            // as whole numbers.
            sql("INSERT INTO Stratigraphy (BhId, StratTypeId, Depth1, Depth2) VALUES (" + std::to_string(int(r[0])) +
                ", " + std::to_string(int(r[1])) + ", " + v(r[2]) + ", " + v(r[3]) + ");");
        }
        for (const bool on : {false, true}) {
            settings_store->write_bool("FILL_GAPS", "ACTIVATED", on);
            // A new copy is opened for each pass, so the filled pass starts from the stored rows
            // and not from what the pass before left. Marks are cleared before filling, or 999
            // would count as a known contact.
            std::unique_ptr<db_record_set> strat = dm->OpenPickedStratigraphy();
            clear_marked_depths(*strat);
            EXPECT_TRUE(fill_strat_gaps(*strat));
            std::vector<std::vector<double>> as_read;
            // With filling off the set must equal the case's own rows without the unit column, and
            // -1 matches what depths() gives for a cleared field.
            for (const auto& r : c.rows) as_read.push_back({r[0], r[2], r[3]});
            EXPECT_EQ(depths(*strat), on ? c.expected : as_read) << (on ? "filled" : "off");
        }
        // The tables must still hold 999 wherever a depth was missing, which shows that neither
        // the clearing nor the filling reached them.
        std::vector<std::vector<double>> in_database;
        for (const auto& r : c.rows) in_database.push_back({r[2] < 0 ? 999 : r[2], r[3] < 0 ? 999 : r[3]});
        EXPECT_EQ(stored("SELECT Depth1, Depth2 FROM Stratigraphy S JOIN StratType T USING (StratTypeId) "
                         "ORDER BY S.BhId, T.\"G-Value\""),
                  in_database);
    }
}

} // namespace
