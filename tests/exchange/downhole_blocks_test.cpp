/*
 * Exercises the import of down-hole data blocks by writing tab-separated text files, running the
 * real import on them and comparing the tables it fills through SQL. The fixture stores the import
 * options and creates a folder for the input; import_text then puts a borehole in front of the
 * blocks under test, because their rows refer to it by name. Options are read from settings_store
 * at import time, so a test has to write its settings before it imports. Two tests leave
 * import_text aside: one writes a file with two boreholes, the other hands a block straight to an
 * importer made by the factory.
 */
#include <gtest/gtest.h>

#include <QImage>

#include <string>
#include <vector>

#include "core/message_box.h"
#include "core/run_context.h"
#include "core/settings_store.h"
#include "exchange/import_block_mapper.h"
#include "exchange/import_blocks.h"
#include "exchange/import_readers.h"
#include "tests/exchange/exchange_project.h"
#include "tests/support/test_env.h"

namespace {

using lines = std::vector<std::string>;

// Wraps rows in an opening and a closing tag with the heading as the first line inside. Rows are
// joined as they stand, so the caller supplies the tabs, and a cell left out at the end makes a
// short row.
std::string tagged(const std::string& tag, const std::string& heading, const lines& rows)
{
    std::string text = "<" + tag + ">\r\n" + heading + "\r\n";
    for (const std::string& r : rows) text += r + "\r\n";
    return text + "</" + tag + ">\r\n\r\n";
}

// A borehole row of the Locations block with the given total depth.
std::string hole(const std::string& name, const std::string& td)
{
    // The run of tabs leaves the columns between the name and the 1, 2, 3 empty. Adding or
    // dropping a tab would move td under another heading of location_heading, and the depth limits
    // expected by the tests would no longer hold.
    return name + "\t\t\t\t\t\t\t\t\t1\t2\t3\t" + td + "\t1\t0";
}

// Down-hole blocks imported from tagged text files after a Locations
// block of BH-1 (total depth 100).
struct DownHoleImport : ExchangeProject {
    // Sets the switches back before each test, so that one which turns on the multiplier or
    // another negative behaviour does not affect the next.
    void SetUp() override
    {
        ExchangeProject::SetUp();
        // File names are appended to data without a separator, so the path has to end in one for
        // the files to land inside the folder.
        data = test_env::make_folder("downhole");
        settings_store->write_integer("BM_EXCHANGE", "REPLACE_MODE", 2);
        settings_store->write_bool("BM_EXCHANGE", "INCLUDE_COLUMN_TITLES", true);
        settings_store->write_bool("BM_EXCHANGE", "MULTIPLY_DEPTHS", false);
        settings_store->write_integer("GENERAL", "NEGATIVE_BEHAVIOR", 0);
        settings_store->write_float("GENERAL", "NEGATIVE_REPLACEMENT", 0);
    }
    // Writes x.txt anew and imports it. The Locations block comes first, so the borehole is known
    // when the rows of the other blocks look it up; td is the depth against which those rows are
    // cut or dropped.
    void import_text(const std::string& blocks, const std::string& td = "100")
    {
        test_env::write_file(data + "x.txt", tagged("LOCATIONS", location_heading, {hole("BH-1", td)}) + blocks);
        load.ImportExchange(0, data + "x.txt", read_exchange_import_options(), program_run_context());
        load.set_connection_string(dm->ConnectionString());
    }
    // Looks for words inside each collected text, so a test can check a fragment, but the fragment
    // has to match exactly, including its \r\n.
    static bool said(const message_scope& m, const std::string& words)
    {
        for (const std::string& t : m.texts())
            if (t.find(words) != std::string::npos) return true;
        return false;
    }
    std::string data;
};

// With a total depth of 100, 12 to 5 is turned round to 5 to 12, 90 to 120 is cut to 90 to 100,
// and -5 to 10 starts at 0. Intervals wholly below the hole (110 to 120) or wholly above the
// surface (-10 to -5) leave no lithology row, nor does one without a top.
TEST_F(DownHoleImport, DepthRulesOfIntervalsAndStratigraphy)
{
    import_text(tagged("LITHOLOGY", "Bore\tDepth1\tDepth2\tLithology\tComment",
                       {"BH-1\t12\t5\tSand\ta", "BH-1\t90\t120\tSand\tb", "BH-1\t110\t120\tSand\tc",
                        "BH-1\t-5\t10\tSand\td", "BH-1\t-10\t-5\tSand\te", "BH-1\t\t10\tSand\tf"}) +
                tagged("AQUIFERS", "Bore\tDate\tDepth1\tDepth2", {"BH-1\t\t-10\t-5", "BH-1\t\t120\t130"}) +
                tagged("STRATIGRAPHY", "Bore\tDepth1\tDepth2\tStratigraphy",
                       {"BH-1\t\t40\tTill", "BH-1\t\t\tTill", "BH-1\t30\t\tTill", "BH-1\t-3\t7\tTill",
                        "BH-1\t150\t20\tTill", "BH-1\t-9\t-2\tTill"}));
    EXPECT_EQ(rows("SELECT Depth1, Depth2, Comment FROM Lithology ORDER BY Comment"),
              (lines{"5|12|a", "90|100|b", "0|10|d"}));
    // Aquifers differ from lithology: the interval from -10 to -5 is stored unchanged, while 120
    // to 130, below the total depth, is still dropped.
    EXPECT_EQ(rows("SELECT Depth1, Depth2, Date FROM Aquifer"), lines{"-10|-5|"});
    // Rows missing a depth are skipped (the table requires both), the
    // rest follow the rule: a negative top becomes 0, a base beyond TD is cut.
    EXPECT_EQ(rows("SELECT Depth1, Depth2 FROM Stratigraphy ORDER BY rowid"), (lines{"0|7", "20|100"}));
}

// The same two values, -3 and 4, go through an interval and a point block under each setting, and
// both tables must come out alike.
TEST_F(DownHoleImport, NegativeValuesOfIntervalAndPointRows)
{
    struct negative_case {
        int behaviour;
        lines stored;
    };
    // Behaviour 0 stores -3 as it is, 1 drops the row, and 2 stores the replacement 0.5 instead.
    // The value 7 is none of these and must act like 0.
    const negative_case cases[] = {{0, {"-3", "4"}}, {1, {"4"}}, {2, {"0.5", "4"}}, {7, {"-3", "4"}}};
    // The passes share one database and reuse the same depths, so the expected lists also depend
    // on each import replacing the rows of the pass before.
    for (const negative_case& c : cases) {
        SCOPED_TRACE(c.behaviour);
        settings_store->write_integer("GENERAL", "NEGATIVE_BEHAVIOR", c.behaviour);
        settings_store->write_float("GENERAL", "NEGATIVE_REPLACEMENT", 0.5);
        import_text(tagged("I-DATA", "Bore\tType\tDepth1\tDepth2\tValue", {"BH-1\tCu\t1\t2\t-3", "BH-1\tCu\t2\t3\t4"}) +
                    tagged("P-DATA", "Bore\tType\tDepth\tValue", {"BH-1\tGamma\t1\t-3", "BH-1\tGamma\t2\t4"}));
        EXPECT_EQ(rows("SELECT Value FROM Interval ORDER BY Depth1"), c.stored);
        EXPECT_EQ(rows("SELECT Value FROM Point ORDER BY Depth"), c.stored);
    }
}

TEST_F(DownHoleImport, PointRowsKeepTheFileOrderAcrossBoreholesAndRepeatedImports)
{
    // More rows of one borehole than one statement writes, another
    // borehole between, the first again: the rows in the file's order,
    // whichever way they were gathered, and a second import of the same
    // file replaces them all in that order.
    lines point_rows, expected;
    // Builds the input row and the expected result together so they cannot drift apart:
    // add("BH-1", 7) gives a Gamma row with depth 7 and value 70, and expects "BH-1|7|70".
    const auto add = [&](const char* hole_name, int depth) {
        point_rows.push_back(std::string(hole_name) + "\tGamma\t" + std::to_string(depth) + "\t" +
                             std::to_string(depth * 10));
        expected.push_back(std::string(hole_name) + "|" + std::to_string(depth) + "|" + std::to_string(depth * 10));
    };
    for (int d = 1; d <= 150; ++d) add("BH-1", d);
    for (int d = 1; d <= 3; ++d) add("BH-2", d);
    for (int d = 151; d <= 160; ++d) add("BH-1", d);
    // The file is written here because import_text knows one borehole only. A total depth of 500
    // keeps the points down to 160, which the usual 100 would drop.
    test_env::write_file(data + "x.txt", tagged("LOCATIONS", location_heading, {hole("BH-1", "500"), hole("BH-2", "500")}) +
                                             tagged("P-DATA", "Bore\tType\tDepth\tValue", point_rows));
    // Sorting by PointId shows the order in which rows were inserted. The %g format prints whole
    // numbers without a decimal part, which matches the std::to_string texts in expected.
    const std::string query = "SELECT b.Name, printf('%g|%g', p.Depth, p.Value) FROM Point p JOIN Location b "
                              "USING (BhId) ORDER BY p.PointId";
    for (int import = 1; import <= 2; ++import) {
        SCOPED_TRACE(import);
        load.ImportExchange(0, data + "x.txt", read_exchange_import_options(), program_run_context());
        load.set_connection_string(dm->ConnectionString());
        EXPECT_EQ(rows(query), expected);
    }
}

TEST_F(DownHoleImport, TypesOfRowsAndWhenTheyAreAdded)
{
    // One character repeated 37 times, so the name and its variant with an added x have the same
    // first 31 characters, the length that is stored.
    const std::string long_type(37, 'g');
    // Deep at 500 and the intervals at 300 to 400 and 200 to 300 lie below the total depth of 100,
    // so their rows are dropped whichever block they are in. What differs is whether their type
    // was added before that happened. The point with an empty type leaves neither a row nor a
    // type.
    import_text(tagged("P-DATA", "Bore\tType\tDepth\tValue",
                       {"BH-1\t" + long_type + "\t1\t1", "BH-1\t" + long_type + "x\t2\t2", "BH-1\tDeep\t500\t1",
                        "BH-1\t\t3\t3"}) +
                tagged("I-DATA", "Bore\tType\tDepth1\tDepth2\tValue", {"BH-1\tFar\t300\t400\t1"}) +
                tagged("LITHOLOGY", "Bore\tDepth1\tDepth2\tLithology", {"BH-1\t300\t400\tRock", "BH-1\t0\t1\tClay",
                                                                         "BH-1\t1\t2\tclay"}) +
                tagged("STRATIGRAPHY", "Bore\tDepth1\tDepth2\tStratigraphy", {"BH-1\t\t\tUnit"}) +
                tagged("WELLCONSTRUCTION", "Bore\tD1\tD2\tOffset\tDepth1\tDepth2\tType", {"BH-1\t1\t2\t0\t200\t300\tPipe"}));
    // Point and Interval types come before the depths; the 37-character
    // name and the one that differs after 31 characters are one type.
    EXPECT_EQ(rows("SELECT Name FROM PointType ORDER BY PointTypeId"), (lines{long_type.substr(0, 31), "Deep"}));
    EXPECT_EQ(rows("SELECT p.Depth, p.Value FROM Point p ORDER BY Depth"), (lines{"1|1", "2|2"}));
    EXPECT_EQ(rows("SELECT Name FROM IntervalType"), lines{"Far"});
    EXPECT_EQ(rows("SELECT count(*) FROM Interval"), lines{"0"});
    // Lithology and the others check their depths first.
    EXPECT_EQ(rows("SELECT Name FROM LithType"), lines{"Clay"});
    // The join counts both rows, so Clay and clay point to the same type, which keeps the spelling
    // met first.
    EXPECT_EQ(rows("SELECT count(*) FROM Lithology l JOIN LithType t ON l.LithTypeId = t.LithTypeId"), lines{"2"});
    EXPECT_EQ(rows("SELECT count(*) FROM StratType"), lines{"0"});
    EXPECT_EQ(rows("SELECT count(*) FROM WellConstructionType"), lines{"0"});
}

// The total depth has to be scaled along with the rows. The limit becomes 100 * 0.3048 = 30.48, so
// 99 (30.1752) stays and 101 (30.7848) goes; against an unscaled 100, the point at 101 would be
// kept.
TEST_F(DownHoleImport, DepthMultiplierScalesDepthsAndTheLimit)
{
    settings_store->write_bool("BM_EXCHANGE", "MULTIPLY_DEPTHS", true);
    settings_store->write_float("BM_EXCHANGE", "DEPTH_MULTIPLIER", 0.3048);
    import_text(tagged("P-DATA", "Bore\tType\tDepth\tValue", {"BH-1\tGamma\t10\t7", "BH-1\tGamma\t99\t8", "BH-1\tGamma\t101\t9"}) +
                tagged("LITHOLOGY", "Bore\tDepth1\tDepth2\tLithology", {"BH-1\t50\t150\tSand"}));
    // Read as doubles rather than through rows(), because the comparison below is exact and text
    // could round the last digits away.
    db_statement s = load.connection().prepare("SELECT Depth FROM Point ORDER BY Depth");
    std::vector<double> depths;
    while (s.next_row()) depths.push_back(s.real(0));
    // The file's depth 10 times the multiplier, as doubles multiply.
    EXPECT_EQ(depths, (std::vector<double>{10 * 0.3048, 99 * 0.3048}));
    // The base of 150 would scale to 45.72 and is cut to the scaled limit of 30.48.
    db_statement l = load.connection().prepare("SELECT Depth1, Depth2 FROM Lithology");
    ASSERT_TRUE(l.next_row());
    EXPECT_DOUBLE_EQ(l.real(0), 50 * 0.3048);
    EXPECT_DOUBLE_EQ(l.real(1), 100 * 0.3048);
}

TEST_F(DownHoleImport, EveryOtherKindStoresItsColumns)
{
    import_text(tagged("ORIENTATION", "Bore\tDepth\tAzimuth\tInclination", {"BH-1\t0\t45\t-60", "BH-1\t5\t\t-60"}) +
                tagged("FRACTURES", "Bore\tDepth\tAzimuth\tInclination\tColor\tRadius\tAperture",
                       {"BH-1\t3\t120\t\t\t\t", "BH-1\t4\t130\t10\t255\t2\t0.5", "BH-1\t5\t\t10", "BH-1\t200\t1"}) +
                tagged("VECTORS", "Bore\tDepth\tAzimuth\tInclination\tColor\tValue", {"BH-1\t6\t90\t\t\t", "BH-1\t7\t91\t5\t3\t2.5"}) +
                tagged("SYMBOLS", "Bore\tDepth\tSymbol\tColor\tComment", {"BH-1\t8\t12/255\t\tnote", "BH-1\t9\t0\t7\t"}) +
                tagged("PATTERNS", "Bore\tDepth1\tDepth2\tPattern\tSize\tBackground\tForeground\tThickness\tComment",
                       {"BH-1\t1\t2\t5/2.5/255/0/2\t\t\t\t\tone", "BH-1\t3\t4\t6\t1.5\t0\t255\t3\ttwo"}) +
                tagged("WELLCONSTRUCTION", "Bore\tD1\tD2\tOffset\tDepth1\tDepth2\tType\tComment",
                       {"BH-1\t0.1\t0.2\t0.3\t1\t2\tCasing\tsteel", "BH-1\t\t\t\t2\t3\tScreen\t"}) +
                tagged("AQUIFERS", "Bore\tDate\tDepth1\tDepth2", {"BH-1\t2024-05-06 07:08:09\t1\t2", "BH-1\tnot a date\t3\t4"}));
    // The second row has no azimuth and is dropped.
    EXPECT_EQ(rows("SELECT Depth, Azimuth, Inclination FROM Orientation"), lines{"0|45|-60"});
    // Empty cells take defaults: 0 for inclination and color, 1 for radius and aperture. The row
    // without an azimuth and the one at depth 200 are missing from the result.
    EXPECT_EQ(rows("SELECT Depth, Azimuth, Inclination, Color, Radius, Aperture FROM Fracture ORDER BY Depth"),
              (lines{"3|120|0|0|1|1", "4|130|10|255|2|0.5"}));
    EXPECT_EQ(rows("SELECT Depth, Azimuth, Inclination, Color, Value FROM Vector ORDER BY Depth"),
              (lines{"6|90|0|0|0", "7|91|5|3|2.5"}));
    // A symbol cell may carry its color after a slash, so 12/255 with an empty color column gives
    // type 12 and color 255. Symbol 0 is stored as 1.
    EXPECT_EQ(rows("SELECT Depth, SymbolTypeId, Color, Comment FROM Symbol ORDER BY Depth"),
              (lines{"8|12|255|note", "9|1|7|"}));
    // The first pattern cell packs type, size, background, foreground and thickness, which fill
    // the columns left empty; the second row gives the same values in columns of their own.
    EXPECT_EQ(rows("SELECT Depth1, Depth2, PatternTypeId, PatternSize, Background, Foreground, PatternThick, Comment "
                   "FROM Pattern ORDER BY Depth1"),
              (lines{"1|2|5|2.5|255|0|2|one", "3|4|6|1.5|0|255|3|two"}));
    EXPECT_EQ(rows("SELECT w.Depth1, w.Depth2, Diameter1, Diameter2, Offset, t.Name, Comment FROM WellConstruction w "
                   "JOIN WellConstructionType t ON w.WellConstTypeId = t.WellConstTypeId ORDER BY w.Depth1"),
              (lines{"1|2|0.1|0.2|0.3|Casing|steel", "2|3||||Screen|"}));
    // A date that cannot be read leaves the field empty but does not cost the row.
    EXPECT_EQ(rows("SELECT Date, Depth1 FROM Aquifer ORDER BY Depth1"), (lines{"2024-05-06 07:08:09|1", "|3"}));
}

TEST_F(DownHoleImport, HydroStratigraphyThroughTheFactory)
{
    // No Locations block is read in this test, so the borehole goes in by SQL. Its total depth of
    // 50 is what cuts the first interval from 60 to 50.
    load.connection().execute("INSERT INTO Location (BhId, Name, Easting, Northing, Elevation, TotalDepth) VALUES "
                              "(4, 'H', 0, 0, 0, 50)");
    TOVPrimeFactory factory(load, replace_replaced, data);
    auto prime = factory.CreatePrime("hydrostratigraphy");
    ASSERT_NE(dynamic_cast<TOVHydroStratigraphy*>(prime.get()), nullptr);
    TInputBlock b;
    // Without headings the cells are taken by position: borehole, top, base, type.
    b.has_headings = false;
    b.AddLine("H\t10\t60\tAquitard", '\t');
    b.AddLine("H\t\t5\tAquifer A", '\t');
    b.AddLine("H\t-2\t5\tAquifer A", '\t');
    b.AddLine("H\t20\t\tAquifer B", '\t');
    // The open-ended rows are skipped (the table requires both depths).
    prime->Import(b);
    EXPECT_EQ(rows("SELECT h.Depth1, h.Depth2, t.Name FROM HydroStratigraphy h JOIN HydroStratType t ON "
                   "h.HydroStratTypeId = t.HydroStratTypeId ORDER BY t.Name"),
              (lines{"0|5|Aquifer A", "10|50|Aquitard"}));
}

TEST_F(DownHoleImport, BitmapRowsAndTheirMessages)
{
    ASSERT_TRUE(QImage(10, 100, QImage::Format_RGB32).save(QString::fromStdString(data + "log.png")));
    // This file exists but cannot be decoded, whereas none.png does not exist at all; the two
    // cases must give different messages.
    test_env::write_file(data + "bad.png", "not a picture");
    // Has to exist before the import runs, or the messages would not be collected.
    message_scope messages;
    // Scale 8 / 80 = 0.1: 10 header rows above 5, 10 footer rows below 13.
    import_text(tagged("BITMAPS", "Bore\tDepth1\tDepth2\tHeader\tFooter\tFilename",
                       {"BH-1\t5\t13\t10\t90\tlog.png", "BH-1\t20\t30\t0\t0\t../elsewhere/log.png",
                        "BH-1\t33\t31\t10\t90\tlog.png", "BH-1\t40\t41\tx\t90\tlog.png", "BH-1\t50\t51\t0\t0\tnone.png",
                        "BH-1\t60\t61\t0\t0\tbad.png", "BH-1\t70\t71\t5\t5\tlog.png", "BH-1\t80\t81\t0\t0\t.."}));
    // The folder part of a cell is dropped: the picture is the source folder's.
    EXPECT_EQ(rows("SELECT Depth1, Depth2, Depth1Adj, Depth2Adj, Header, Footer, BitmapWidth, BitmapHeight, Filename, "
                   "DataOk FROM Bitmap ORDER BY Depth1"),
              (lines{"5|13|4|14|10|90|10|100|log.png|1", "20|30|20|30|0|100|10|100|log.png|1"}));
    // The last six input rows each draw one of the messages checked from here on, and none of them
    // is among the stored rows above. In the second row, a footer of 0 was stored as the picture
    // height, 100, which leaves its adjusted depths equal to 20 and 30.
    EXPECT_TRUE(said(messages, "Line contents = \"log.png\"\r\nBitmap depths are reversed, depths were switched.\r\n"));
    EXPECT_TRUE(said(messages, "Bitmap \"Header Base\" is bad, a value of zero assumed.\r\n"));
    EXPECT_TRUE(said(messages, "Bitmap \"File Name\" is bad. (" + data + "none.png)\r\n"));
    EXPECT_TRUE(said(messages, "Line contents = \"bad.png\"\r\nBitmap format not recognized.\r\n"));
    EXPECT_TRUE(said(messages, "Bitmap header and footer are the same row.\r\n"));
    EXPECT_TRUE(said(messages, "Line contents = \"..\"\r\nBitmap \"File Name\" is bad."));
}

// Rows of any width or content are skipped or stored, never a crash.
TEST_F(DownHoleImport, RaggedRowsAreSkipped)
{
    std::string wide = "BH-1";
    // The escape \x01 ends at the j because that is not a hexadecimal digit; a word starting with
    // a to f would be read as part of the character code.
    for (int i = 0; i < 60; ++i) wide += "\t\x01junk";
    const std::string kinds[] = {"ORIENTATION", "LITHOLOGY", "STRATIGRAPHY", "WELLCONSTRUCTION", "I-DATA", "P-DATA",
                                 "FRACTURES", "VECTORS", "AQUIFERS", "SYMBOLS", "PATTERNS", "BITMAPS"};
    std::string text;
    // Bore is the sole heading, so no cell can be matched to a depth. The rows are a bare name, 61
    // cells, an empty line, tabs alone and an unknown borehole.
    for (const std::string& k : kinds) text += tagged(k, "Bore", {"BH-1", wide, "", "\t\t\t", "NOPE\t1\t2\t3"});
    message_scope messages;
    import_text(text);
    for (const char* table : {"Orientation", "Lithology", "Stratigraphy", "WellConstruction", "Interval", "Point",
                              "Fracture", "Vector", "Aquifer", "Symbol", "Pattern", "Bitmap"})
        EXPECT_EQ(rows(std::string("SELECT count(*) FROM ") + table), lines{"0"}) << table;
}

// The block mapper's choice is what the import reads: a "Geology" block
// mapped onto Lithology is read as lithology; Cancel imports nothing.
TEST_F(DownHoleImport, MappedBlocksAreWhatTheImportReads)
{
    const std::string geology = tagged("GEOLOGY", "Bore\tDepth1\tDepth2\tLithology", {"BH-1\t0\t4\tSand"});
    bool shown = false;
    // Stands in for the dialog: the import calls it with the mapping, and the return value says
    // whether to go on.
    register_routine(routine::show_import_block_mapper, [&](import_block_mapping& m) {
        shown = true;
        EXPECT_EQ(m.available, lines{"Geology"});
        for (size_t r = 0; r < m.rows.size(); ++r)
            if (m.rows[r].table == "Lithology") m.place_available(0, static_cast<int>(r));
        return true;
    });
    import_text(geology);
    EXPECT_TRUE(shown);
    EXPECT_EQ(rows("SELECT l.Depth1, l.Depth2, t.Name FROM Lithology l JOIN LithType t ON l.LithTypeId = t.LithTypeId"),
              lines{"0|4|Sand"});

    // Takes the place of the first handler and answers as Cancel would.
    register_routine(routine::show_import_block_mapper, [](import_block_mapping&) { return false; });
    // Both tables are emptied first, since rows from the import above would hide whether the
    // cancelled one wrote anything. Location is checked too, because even a block that needs no
    // mapping must not be read.
    load.connection().execute("DELETE FROM Lithology");
    load.connection().execute("DELETE FROM Location");
    import_text(geology);
    EXPECT_EQ(rows("SELECT count(*) FROM Location"), lines{"0"});
    EXPECT_EQ(rows("SELECT count(*) FROM Lithology"), lines{"0"});
    // The handler would otherwise stay registered for later tests. The checks above are EXPECT
    // rather than ASSERT, so a failing one still reaches this line.
    unregister_routine(routine::show_import_block_mapper.name);
}

} // namespace
