/*
 * Exercises the list of picked boreholes in memory and its way to and from the WellPick table. The
 * fixture starts the data module on a new project folder, and the tests reach the one list through
 * WellPicks(). Picks change in memory first and are expected in the table once the data module
 * ends or the project folder is switched. The saving tests therefore take the database path while
 * dm still exists, end or switch the project, and then read the file with the sqlite3 program
 * instead of the connection under test.
 */
#include "boreholedb/well_picks.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "boreholedb/borehole_queries.h"
#include "boreholedb/data_dictionary.h"
#include "boreholedb/data_module.h"
#include "core/error_object.h"
#include "core/global_obj.h"
#include "core/globals.h"
#include "core/settings_store.h"
#include "platform/database.h"
#include "tests/boreholedb/project_test_support.h"
#include "tests/support/test_env.h"

namespace {

// The path stands in single quotes and the SQL in double quotes of one command line, so a query
// may contain 'text' but no double quote. Each row keeps its line end, which is why the expected
// texts read "9\n".
std::string sqlite3_rows(const std::string& file, const std::string& sql)
{
    return test_env::command_output("sqlite3 '" + file + "' \"" + sql + "\"");
}

struct WellPickList : ::testing::Test {
    void SetUp() override
    {
        project_test::prepare_user_folder();
        first = project_test::new_project_folder("PicksA");
        start(first);
    }
    void TearDown() override { project_test::end_data_module(); }
    // A new run of the program on the project (the previous run ends first).
    void start(const std::string& folder) { project_test::start_data_module(folder); }
    // Builds the name from the number: id 3 becomes 'B3'. A pick needs its Location row to be
    // saved, so tests that save add the boreholes first. A failed ASSERT here leaves this helper
    // only; the calling test goes on.
    void add_boreholes(const std::vector<int>& ids)
    {
        for (int id : ids)
            ASSERT_TRUE(dm->connection().execute("INSERT INTO Location (BhId, Name) VALUES (" + std::to_string(id) +
                                                 ", 'B" + std::to_string(id) + "')"));
    }
    std::vector<int32_t> items(const TWellPick& list)
    {
        std::vector<int32_t> out;
        for (int i = 0; i < list.Count(); ++i) out.push_back(list.GetBhId(i));
        return out;
    }
    // Folder of the project made in SetUp, kept so that a test can start the data module on the
    // same project a second time.
    std::string first;
};

TEST_F(WellPickList, OnlyWellPicksCreatesTheList)
{
    try {
        TWellPick direct;
        FAIL() << "a direct construction was accepted";
    } catch (const std::logic_error& e) {
        EXPECT_STREQ(e.what(), "TWellPick's constructor cannot be called directly! Reference 'WellPicks' instead.");
    }
    TWellPick& list = WellPicks();
    EXPECT_EQ(&WellPicks(), &list) << "one list for the run";
    EXPECT_EQ(list.Count(), 0);
    EXPECT_EQ(list.Cursor(), -1);
}

TEST_F(WellPickList, CapacityGrowsByTheRule)
{
    TWellPick& list = WellPicks();
    std::vector<int> capacities;
    // A capacity is noted when it differs from the last one, so the vector holds the growth steps:
    // by 4 up to 12, by 16 up to 76, then by a quarter, 76 + 76 / 4 = 95.
    for (int i = 0; i < 95; ++i) {
        list.Add(i);
        if (capacities.empty() || capacities.back() != list.Capacity()) capacities.push_back(list.Capacity());
    }
    EXPECT_EQ(capacities, (std::vector<int>{4, 8, 12, 28, 44, 60, 76, 95}));
    list.Add(95);
    EXPECT_EQ(list.Capacity(), 118) << "95 + 95 / 4";
    EXPECT_EQ(list.Count(), 96);
    EXPECT_EQ(list.GetBhId(95), 95);
    list.Clear();
    EXPECT_EQ(list.Count(), 0);
    EXPECT_EQ(list.Capacity(), 0);
}

TEST_F(WellPickList, IndexCountAndCapacityErrors)
{
    TWellPick& list = WellPicks();
    for (int id : {7, 3, 5}) list.Add(id);
    // The lambdas capture nothing and so convert to plain function pointers. With three items the
    // valid indexes are 0 to 2, so -1 and 3 are the nearest wrong ones on either side.
    struct {
        const char* what;
        void (*call)(TWellPick&);
        const char* message;
    } cases[] = {
        {"GetBhId(-1)", [](TWellPick& l) { l.GetBhId(-1); }, "List index out of bounds (-1)"},
        {"GetBhId(count)", [](TWellPick& l) { l.GetBhId(3); }, "List index out of bounds (3)"},
        {"Delete(count)", [](TWellPick& l) { l.Delete(3); }, "List index out of bounds (3)"},
        {"Delete(-2)", [](TWellPick& l) { l.Delete(-2); }, "List index out of bounds (-2)"},
        {"SetCount(-1)", [](TWellPick& l) { l.SetCount(-1); }, "List count out of bounds (-1)"},
        {"SetCount(max + 1)", [](TWellPick& l) { l.SetCount(134217728); }, "List count out of bounds (134217728)"},
        {"SetCapacity(below count)", [](TWellPick& l) { l.SetCapacity(2); }, "List capacity out of bounds (2)"},
        {"SetCapacity(max + 1)", [](TWellPick& l) { l.SetCapacity(134217728); },
         "List capacity out of bounds (134217728)"},
    };
    // The cases share one list. Reading it back after each call shows a change made before the
    // throw, which would otherwise upset the cases that follow.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        try {
            c.call(list);
            ADD_FAILURE() << "no error";
        } catch (const EListError& e) {
            EXPECT_STREQ(e.what(), c.message);
        }
        EXPECT_EQ(items(list), (std::vector<int32_t>{7, 3, 5})) << "the list is unchanged";
    }

    EXPECT_EQ(list.IndexOf(5), 2);
    EXPECT_EQ(list.IndexOf(4), -1);
    list.Delete(0);
    EXPECT_EQ(items(list), (std::vector<int32_t>{3, 5})) << "the gap is closed";
    list.SetCount(4);
    EXPECT_EQ(items(list), (std::vector<int32_t>{3, 5, 0, 0})) << "grown with zero items";
    list.SetCount(1);
    EXPECT_EQ(items(list), std::vector<int32_t>{3});
    // The shrink to one item left index 1 outside the count; the new item must land there, where 5
    // stood before.
    list.Add(9);
    EXPECT_EQ(items(list), (std::vector<int32_t>{3, 9})) << "no stale item comes back";
}

TEST_F(WellPickList, NextWalksToTheLastItemAndStaysThere)
{
    TWellPick& list = WellPicks();
    list.Reset();
    EXPECT_FALSE(list.Next()) << "an empty list";
    EXPECT_EQ(list.Cursor(), -1);
    for (int id : {4, 8, 6}) list.Add(id);
    list.Reset();
    std::vector<int32_t> read;
    while (list.Next()) read.push_back(list.GetBhId(list.Cursor()));
    EXPECT_EQ(read, (std::vector<int32_t>{4, 8, 6}));
    EXPECT_EQ(list.Cursor(), 2);
    // The end of the walk is told by the return value and not by the cursor, which remains on
    // index 2, the last item.
    EXPECT_FALSE(list.Next());
    EXPECT_EQ(list.Cursor(), 2);
}

TEST_F(WellPickList, SavedWhenTheDataModuleEndsAndLoadedInBhIdOrder)
{
    add_boreholes({3, 5, 7, 9});
    ASSERT_TRUE(dm->connection().execute("INSERT INTO WellPick (BhId) VALUES (9)"));
    TWellPick& list = WellPicks();
    EXPECT_EQ(items(list), std::vector<int32_t>{9}) << "loaded on first use";
    list.Clear();
    for (int id : {7, 3, 5}) list.Add(id);
    const std::string database = dm->connection().file();
    EXPECT_EQ(sqlite3_rows(database, "SELECT BhId FROM WellPick"), "9\n") << "nothing is written before the end";
    // Ending the data module is what writes the picks. Ordered by WellPickId the rows show the
    // order of picking, 7, 3, 5; the next run loads them by BhId, so that order is not carried
    // over.
    dm.reset();
    EXPECT_EQ(sqlite3_rows(database, "SELECT BhId FROM WellPick ORDER BY WellPickId"), "7\n3\n5\n")
        << "three rows in pick order";

    start(first);
    EXPECT_EQ(items(WellPicks()), (std::vector<int32_t>{3, 5, 7})) << "the next run reads them by BhId";
    EXPECT_EQ(WellPicks().Cursor(), -1);
    auto picked = dm->OpenPickedLocations();
    EXPECT_EQ(picked->record_count(), 3) << "the picked data sets join the table";
}

TEST_F(WellPickList, PicksStayWithTheirProject)
{
    add_boreholes({1, 2});
    WellPicks().Add(2);
    // A pick whose borehole is deleted afterwards is not written back.
    WellPicks().Add(1);
    ASSERT_TRUE(dm->connection().execute("DELETE FROM Location WHERE BhId = 1"));
    const std::string database_a = dm->connection().file();

    const std::string other = project_test::new_project_folder("PicksB");
    // The switch saves the first project's picks and connects dm to the other database. The ASSERT
    // after it keeps the following inserts from landing in the first project.
    global_obj->SetProjectFolder(other);
    ASSERT_NE(dm->connection().file(), database_a);
    add_boreholes({2, 3});
    ASSERT_TRUE(dm->connection().execute("INSERT INTO WellPick (BhId) VALUES (3)"));
    EXPECT_EQ(items(WellPicks()), std::vector<int32_t>{3}) << "the other project's own picks";
    EXPECT_EQ(sqlite3_rows(database_a, "SELECT BhId FROM WellPick"), "2\n") << "the first project's were saved";
    WellPicks().Add(2);
    const std::string database_b = dm->connection().file();
    dm.reset();
    // Row 3 was loaded from this project's table and 2 was added after it. BhId 2 exists in both
    // projects, so the first database is read again to show that its single row stayed as it was.
    EXPECT_EQ(sqlite3_rows(database_b, "SELECT BhId FROM WellPick ORDER BY WellPickId"), "3\n2\n");
    EXPECT_EQ(sqlite3_rows(database_a, "SELECT BhId FROM WellPick"), "2\n");
}

} // namespace
