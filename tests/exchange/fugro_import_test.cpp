// The Fugro CPT reader and its two imports on a project.
#include "exchange/fugro_import.h"

#include <gtest/gtest.h>

#include "core/message_box.h"
#include "core/run_context.h"
#include "exchange/exchange_options.h"
#include "tests/exchange/downhole_project.h"

namespace {

const std::string fugro_header = "Date of test: 2006-03-14\r\n"
                                 "Project: Harbour extension\r\n"
                                 "Location: CPT 12\r\n"
                                 "line 4\r\nline 5\r\nline 6\r\nDepth Tip Sleeve Ratio Piezo Description\r\n";

// The readings are fixed, as the lithology import is judged by depth and description alone. An
// empty description leaves just the trailing space before the line end, which makes the record one
// without a description.
std::string record(double depth, const std::string& description)
{
    return std::to_string(depth) + "  5.25 0.125 2.5 0.03 " + description + "\r\n";
}

// Borehole 7 is the one imported into, and borehole 3 serves as a bystander whose rows must stay.
// The import functions take no borehole number, so a test locates BhId 7 in dm->qLocation before
// it runs one.
struct FugroImport : DownholeProject {
    collecting_run_context context;
    // The join gives the type's name in place of its number, so a test need not know the id of a
    // type the import added. Units come back by top depth, whatever the order they were written
    // in.
    std::vector<std::string> lithology()
    {
        return rows("SELECT t.Name, l.Depth1, l.Depth2 FROM Lithology l JOIN LithType t USING (LithTypeId) "
                    "WHERE l.BhId = 7 ORDER BY l.Depth1");
    }
    // Must run before read_fugro_lithology_options(), which takes the file name from the store.
    // The text goes behind the seven header lines, so it holds records alone, each with its own
    // line end.
    void lith_file(const std::string& body)
    {
        settings_store->write_string("FUGRO2LITH", "FILE_NAME", write("cpt.txt", fugro_header + body));
    }
    // The three later tracks are fixed at 12, 13 and 14, so the track of a stored point tells
    // which column it came from. The tip track can be changed to give a number that has no point
    // type.
    void pdata_settings(const std::string& body, bool tip, bool sleeve, bool ratio, bool piezo, int tip_track = 11)
    {
        settings_store->write_string("FUGRO2PDATA", "FILE_NAME", write("cpt.txt", fugro_header + body));
        settings_store->write_bool("FUGRO2PDATA", "INCLUDE_TIP_DATA", tip);
        settings_store->write_integer("FUGRO2PDATA", "TIP_TRACK", tip_track);
        settings_store->write_bool("FUGRO2PDATA", "INCLUDE_SLEEVE_DATA", sleeve);
        settings_store->write_integer("FUGRO2PDATA", "SLEEVE_TRACK", 12);
        settings_store->write_bool("FUGRO2PDATA", "INCLUDE_F_RATIO_DATA", ratio);
        settings_store->write_integer("FUGRO2PDATA", "F_RATIO_TRACK", 13);
        settings_store->write_bool("FUGRO2PDATA", "INCLUDE_PIEZO_DATA", piezo);
        settings_store->write_integer("FUGRO2PDATA", "PIEZO_TRACK", 14);
    }
};

TEST(FugroReader, TheHeaderAndTheRecordsAreRead)
{
    const std::string file = test_env::make_folder("fugro") + "cpt.txt";
    // The first description has blanks around it and two between its words; the expected text
    // shows that the ends are trimmed and the inner blanks kept. The empty line before the second
    // record is passed over.
    test_env::write_file(file, fugro_header + "1.5 10.25 0.5 4.75 -0.02   Silty  sand \r\n\r\n2.0 1 2 3 4\r\n");
    TFugro r(file);
    ASSERT_TRUE(r.NextRecord());
    EXPECT_EQ(r.Text2, "Harbour extension");
    EXPECT_EQ(r.Text3, "CPT 12");
    EXPECT_NE(r.Date, 0.0);
    EXPECT_DOUBLE_EQ(r.Depth, 1.5);
    EXPECT_DOUBLE_EQ(r.Tip, 10.25);
    EXPECT_DOUBLE_EQ(r.Sleeve, 0.5);
    EXPECT_DOUBLE_EQ(r.FrictionRatio, 4.75);
    EXPECT_DOUBLE_EQ(r.Piezo, -0.02);
    EXPECT_EQ(r.Description, "Silty  sand");
    EXPECT_FALSE(r.end_of_file());
    // A record without a description reads its numbers and gives false.
    EXPECT_FALSE(r.NextRecord());
    EXPECT_DOUBLE_EQ(r.Depth, 2.0);
    EXPECT_TRUE(r.end_of_file());
    // NextRecord gives false for a record without a description, for a bad line and at the end of
    // the file. A caller that gets false has to look at error() and end_of_file() to tell these
    // apart.
    EXPECT_FALSE(r.error().failed());
    EXPECT_FALSE(r.NextRecord());
}

TEST(FugroReader, ALineWithoutFiveNumbersIsAnErrorNamingTheLine)
{
    const std::string file = test_env::make_folder("fugro") + "cpt.txt";
    for (const std::string bad : {"1.0 2.0 3.0 4.0 Sand", "1,5 2 3 4 5 Sand", "x 1 2 3 4 Sand"}) {
        test_env::write_file(file, fugro_header + "0.5 1 2 3 4 Clay\r\n" + bad + "\r\n");
        TFugro r(file);
        ASSERT_TRUE(r.NextRecord()) << bad;
        EXPECT_FALSE(r.NextRecord()) << bad;
        EXPECT_EQ(r.error().text, "Line 9 of \"" + file + "\" does not start with five numbers: " + bad);
    }
}

TEST_F(FugroImport, UnitsEndAtTheMidpointsBetweenRecords)
{
    struct row {
        const char* what;
        std::string body;
        std::vector<std::string> expected;
    };
    // The first unit starts at 0, a change of description puts the boundary halfway between the
    // two records, and the last unit ends at the last record. With Sand at 3 and Clay at 4 the
    // boundary is (3 + 4) / 2 = 3.5. A closing record without a description still gives a
    // midpoint: Sand at 2 and nothing at 3 end the unit at 2.5, and the Clay at 4 is not reached.
    const row cases[] = {
        {"sand then clay", record(1, "Sand") + record(2, "Sand") + record(3, "Sand") + record(4, "Clay") +
                               record(5, "Clay"),
         {"Sand|0.0|3.5", "Clay|3.5|5.0"}},
        {"a record without a description ends the reading",
         record(1, "Sand") + record(2, "Sand") + record(3, "") + record(4, "Clay"), {"Sand|0.0|2.5"}},
        {"the first record without a description is passed over",
         record(1, "") + record(2, "Sand") + record(4, "Clay"), {"Sand|0.0|3.0", "Clay|3.0|4.0"}},
        {"case starts a new unit of the same type", record(1, "Sand") + record(2, "SAND"),
         {"Sand|0.0|1.5", "Sand|1.5|2.0"}},
        {"no records", "", {}},
    };
    for (const row& c : cases) {
        SCOPED_TRACE(c.what);
        // The unit from 50 to 60 in borehole 7 must be gone after every case, even the one without
        // records, while the unit of borehole 3 must stay. Clay is taken out of the types, so a
        // case that expects it also shows the import adding a missing type.
        sql("DELETE FROM Lithology; DELETE FROM LithType WHERE Name <> 'Sand';"
            "INSERT OR IGNORE INTO LithType (LithTypeId, Name, ShowInLegend) VALUES (1, 'Sand', 1);"
            "INSERT INTO Lithology (BhId, LithTypeId, Depth1, Depth2) VALUES (7, 1, 50, 60), (3, 1, 0, 1);");
        ASSERT_TRUE(dm->qLocation.locate("BhId", int64_t{7}));
        lith_file(c.body);
        const io_error failure = run_fugro_lithology_import(*dm, read_fugro_lithology_options(), context);
        EXPECT_FALSE(failure.failed()) << failure.text;
        EXPECT_EQ(lithology(), c.expected);
        EXPECT_EQ(rows("SELECT Count(*) FROM Lithology WHERE BhId = 3"), std::vector<std::string>{"1"});
        // Sand is in the table in every case, so a count of 0 also relies on the comparison
        // telling upper from lower case. It shows that the SAND record used the existing type
        // instead of adding a second one.
        EXPECT_EQ(rows("SELECT Count(*) FROM LithType WHERE Name = 'SAND'"), std::vector<std::string>{"0"});
    }
    // Nothing in the loop resets this flag, so it is read once after all the cases. The point data
    // test sets it to 0 before each case and checks it each time.
    EXPECT_EQ(rows("SELECT NeedXYZCalc FROM Location WHERE BhId = 7"), std::vector<std::string>{"1"});
}

TEST_F(FugroImport, ABadLineKeepsTheOldLithology)
{
    sql("INSERT INTO LithType (LithTypeId, Name, ShowInLegend) VALUES (1, 'Sand', 1);"
        "INSERT INTO Lithology (BhId, LithTypeId, Depth1, Depth2) VALUES (7, 1, 50, 60);");
    ASSERT_TRUE(dm->qLocation.locate("BhId", int64_t{7}));
    // Two good records come before the bad one, and neither Gravel nor Clay is in the type table.
    // The count of one type below therefore shows that a failed import leaves no new types behind,
    // besides keeping the old units.
    lith_file(record(1, "Gravel") + record(2, "Clay") + "3 oops\r\n");
    const io_error failure = run_fugro_lithology_import(*dm, read_fugro_lithology_options(), context);
    EXPECT_EQ(failure.code, io_error_code::bad_format);
    EXPECT_EQ(lithology(), std::vector<std::string>{"Sand|50.0|60.0"});
    EXPECT_EQ(rows("SELECT Count(*) FROM LithType"), std::vector<std::string>{"1"});
}

TEST_F(FugroImport, AMissingFileRemovesNothing)
{
    sql("INSERT INTO LithType (LithTypeId, Name, ShowInLegend) VALUES (1, 'Sand', 1);"
        "INSERT INTO Lithology (BhId, LithTypeId, Depth1, Depth2) VALUES (7, 1, 50, 60);");
    ASSERT_TRUE(dm->qLocation.locate("BhId", int64_t{7}));
    // The path is set directly instead of through lith_file, which would create the file. The
    // error must come back with the old unit still in place, so a wrong file name costs the user
    // no data.
    settings_store->write_string("FUGRO2LITH", "FILE_NAME", folder + "/none.txt");
    EXPECT_EQ(run_fugro_lithology_import(*dm, read_fugro_lithology_options(), context).code, io_error_code::not_found);
    EXPECT_EQ(lithology(), std::vector<std::string>{"Sand|50.0|60.0"});
}

TEST_F(FugroImport, PDataGoesToTheChosenTracks)
{
    // The eight readings all differ, so a value found in a track shows both its column and its
    // record: 21 can only be the sleeve reading at depth 2.0.
    const std::string body = "1.0 10 20 30 40 Sand\r\n2.0 11 21 31 41 Sand\r\n";
    struct row {
        const char* what;
        bool tip, sleeve, ratio, piezo;
        int tip_track;
        std::vector<std::string> expected;
    };
    // The expected rows are in the order of writing. Rows of tracks that were not chosen are older
    // and come first; the new points follow record by record, with tip, sleeve, ratio and piezo
    // inside a record. Track 99 has no point type, so the tip readings are dropped without an
    // error, and track 11 keeps its row because it was not the chosen one.
    const row cases[] = {
        {"all four", true, true, true, true, 11,
         {"11|1.0|10.0", "12|1.0|20.0", "13|1.0|30.0", "14|1.0|40.0", "11|2.0|11.0", "12|2.0|21.0", "13|2.0|31.0",
          "14|2.0|41.0"}},
        {"sleeve only: the other tracks keep their rows", false, true, false, false, 11,
         {"11|9.0|9.0", "13|9.0|9.0", "14|9.0|9.0", "12|1.0|20.0", "12|2.0|21.0"}},
        {"a tip track that is no type is left out", true, false, false, true, 99,
         {"11|9.0|9.0", "12|9.0|9.0", "13|9.0|9.0", "14|1.0|40.0", "14|2.0|41.0"}},
        {"all off", false, false, false, false, 11, {"11|9.0|9.0", "12|9.0|9.0", "13|9.0|9.0", "14|9.0|9.0"}},
    };
    for (const row& c : cases) {
        SCOPED_TRACE(c.what);
        // Every track of borehole 7 starts with one point of depth 9 and value 9, which occurs
        // nowhere in the file. A row 9.0|9.0 in the result is thus one the import left alone.
        sql("DELETE FROM Point; UPDATE Location SET NeedXYZCalc = 0;"
            "INSERT INTO Point (BhId, PointTypeId, Depth, Value) VALUES (7, 11, 9, 9), (7, 12, 9, 9), (7, 13, 9, 9),"
            " (7, 14, 9, 9), (3, 11, 9, 9);");
        ASSERT_TRUE(dm->qLocation.locate("BhId", int64_t{7}));
        pdata_settings(body, c.tip, c.sleeve, c.ratio, c.piezo, c.tip_track);
        const io_error failure = run_fugro_pdata_import(*dm, read_fugro_pdata_options(), context);
        EXPECT_FALSE(failure.failed()) << failure.text;
        EXPECT_EQ(rows("SELECT PointTypeId, Depth, Value FROM Point WHERE BhId = 7 ORDER BY PointId"), c.expected);
        EXPECT_EQ(rows("SELECT Count(*) FROM Point WHERE BhId = 3"), std::vector<std::string>{"1"});
        // The flag was set to 0 above, and the import sets it to 1 even in the case with all four
        // columns off.
        EXPECT_EQ(rows("SELECT NeedXYZCalc FROM Location WHERE BhId = 7"), std::vector<std::string>{"1"});
    }
}

TEST_F(FugroImport, ABadLineKeepsTheOldPData)
{
    sql("INSERT INTO Point (BhId, PointTypeId, Depth, Value) VALUES (7, 11, 9, 9)");
    ASSERT_TRUE(dm->qLocation.locate("BhId", int64_t{7}));
    // The second record has three numbers instead of five. The first is good and the tip track is
    // chosen, yet the old point in track 11 must stay and no new one may appear.
    pdata_settings("1.0 10 20 30 40 Sand\r\n2.0 11 21\r\n", true, true, true, true);
    EXPECT_EQ(run_fugro_pdata_import(*dm, read_fugro_pdata_options(), context).code, io_error_code::bad_format);
    EXPECT_EQ(rows("SELECT PointTypeId, Depth, Value FROM Point WHERE BhId = 7"), std::vector<std::string>{"11|9.0|9.0"});
}

} // namespace
