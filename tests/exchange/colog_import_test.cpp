// PDATA_COLOG on a project: the P-Data rows it leaves, read back with SQL.
#include "exchange/colog_import.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <limits>

#include "core/general_routines.h"
#include "core/message_box.h"
#include "core/run_context.h"
#include "exchange/exchange_options.h"
#include "tests/exchange/downhole_project.h"

namespace {

struct CologImport : DownholeProject {
    collecting_run_context context;
    void settings(const std::string& file, int header_lines, double missing = -999.25)
    {
        settings_store->write_string("COLOG_IMPORT", "INPUT_FILE", file);
        settings_store->write_integer("COLOG_IMPORT", "HEADER_LINES", header_lines);
        settings_store->write_integer("COLOG_IMPORT", "DECIMALS", 2);
        settings_store->write_float("COLOG_IMPORT", "MISSING_VALUE", missing);
    }
    // Rows of B-1 in insertion order: track id, depth, value.
    std::vector<std::string> points()
    {
        return rows("SELECT PointTypeId, Depth, Value FROM Point WHERE BhId = 7 ORDER BY PointId");
    }
    // No temporary file of the import is left in the user folder.
    void expect_no_temporary_file()
    {
        for (const auto& entry : std::filesystem::directory_iterator(user_folder))
            EXPECT_NE(entry.path().filename().string().rfind("Colo", 0), 0u) << entry.path();
    }
};

TEST(CologLine, EveryFieldOfALineIsRead)
{
    const double undefined = -1.7e308;
    struct row {
        const char* line;
        std::vector<double> values;
    };
    const row cases[] = {
        {"10.5   1.25    7 ", {10.5, 1.25, 7}},
        {"10.5   1.25    7", {10.5, 1.25, 7}},
        {"   10.5\t1.25", {10.5, 1.25}},
        {"1,234.5 2", {1234.5, 2}},
        {"12 n/a 3", {12, undefined, 3}},
        {"", {}},
        {"   ", {}},
    };
    for (const row& c : cases) EXPECT_EQ(colog_line_values(c.line), c.values) << c.line;
    // At most 50 fields are kept.
    std::string wide;
    for (int i = 0; i < 60; ++i) wide += std::to_string(i) + " ";
    EXPECT_EQ(colog_line_values(wide).size(), 50u);
}

TEST_F(CologImport, TheTrackListFollowsTheVisibleColumnsOfThePDataSheet)
{
    // Gamma, resistivity (matched without regard to case) and Sonic; the
    // hidden Density, Depth, X, Y, Z and the columns naming no type are left out.
    EXPECT_EQ(colog_track_list(*dm), (std::vector<int64_t>{12, 13, 11}));
}

TEST_F(CologImport, ValuesGoToTheTracksInReverseOrderOfTheLines)
{
    sql("INSERT INTO Point (BhId, PointTypeId, Depth, Value) VALUES (7, 14, 1, 1), (3, 12, 1, 1)");
    ASSERT_TRUE(dm->qLocation.locate("BhId", int64_t{7}));
    settings(write("log.txt", "COLOG export\r\nDEPTH GR RES SON EXTRA\r\n"
                              "100.0  45.5   2.5  300 9\r\n"
                              "100.5  -10000 3.0\r\n"
                              "\r\n"
                              "101.0  bad    3.5  310 9\r\n"),
             2);
    ASSERT_FALSE(run_colog_import(*dm, read_colog_options(), context).failed());
    EXPECT_EQ(points(), (std::vector<std::string>{"12|101.0|-999.25", "13|101.0|3.5", "11|101.0|310.0",
                                                  // a short line gives no row for its missing fields
                                                  "12|100.5|-999.25", "13|100.5|3.0",
                                                  "12|100.0|45.5", "13|100.0|2.5", "11|100.0|300.0"}));
    // Every earlier P-Data row of the borehole is gone, other boreholes keep theirs.
    EXPECT_EQ(rows("SELECT Count(*) FROM Point WHERE BhId = 3"), std::vector<std::string>{"1"});
    EXPECT_EQ(rows("SELECT NeedXYZCalc FROM Location WHERE BhId = 7"), std::vector<std::string>{"1"});
    expect_no_temporary_file();
}

TEST_F(CologImport, AMissingFileKeepsTheOldRows)
{
    sql("INSERT INTO Point (BhId, PointTypeId, Depth, Value) VALUES (7, 14, 1, 1)");
    ASSERT_TRUE(dm->qLocation.locate("BhId", int64_t{7}));
    settings(folder + "/none.txt", 0);
    const io_error failure = run_colog_import(*dm, read_colog_options(), context);
    EXPECT_EQ(failure.code, io_error_code::not_found);
    EXPECT_NE(failure.text.find("none.txt"), std::string::npos);
    EXPECT_EQ(points(), std::vector<std::string>{"14|1.0|1.0"});
    expect_no_temporary_file();
}

TEST_F(CologImport, AFailedInsertKeepsTheOldRows)
{
    sql("INSERT INTO Point (BhId, PointTypeId, Depth, Value) VALUES (7, 14, 1, 1);"
        "CREATE TRIGGER refuse BEFORE INSERT ON Point WHEN NEW.Depth > 5 BEGIN SELECT RAISE(ABORT, 'refused'); END;");
    ASSERT_TRUE(dm->qLocation.locate("BhId", int64_t{7}));
    settings(write("log.txt", "1 10\n6 60\n"), 0);
    const io_error failure = run_colog_import(*dm, read_colog_options(), context);
    EXPECT_TRUE(failure.failed());
    EXPECT_NE(failure.text.find("refused"), std::string::npos) << failure.text;
    EXPECT_EQ(points(), std::vector<std::string>{"14|1.0|1.0"});
    expect_no_temporary_file();
}

} // namespace
