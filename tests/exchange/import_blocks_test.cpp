/*
 * Runs whole exchange imports against a project database, then compares the stored rows and the
 * collected messages with what is expected. Tests put their source text in a folder of their own
 * and pass it to ImportExchange, whose first argument picks the source: 0 for a tagged text file,
 * 1 for a set of files, 2 for a workbook and 3 for penetrometer soundings. The options are read
 * from settings_store at the call, so settings have to be written before the import. Afterwards
 * the project's connection string is set on load again before more SQL is run through it.
 */
#include "exchange/import_blocks.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "boreholedb/project_dimensions.h"
#include "core/globals.h"
#include "core/message_box.h"
#include "core/run_context.h"
#include "core/settings_store.h"
#include "exchange/import_readers.h"
#include "tests/exchange/exchange_project.h"
#include "tests/support/test_env.h"

namespace {

using lines = std::vector<std::string>;

// A project with a colour-name table and a folder for source files;
// sources are imported through TdmLoad::ImportExchange.
struct ExchangeImport : ExchangeProject {
    void SetUp() override
    {
        ExchangeProject::SetUp();
        data = test_env::make_folder("sources");
        const std::string colours = data + "colours.tab";
        // Colours are numbers with red in the lowest byte: Red is 255 and Blue is 255 * 65536 =
        // 16711680. The tests that give a colour by name expect these two values.
        test_env::write_file(colours, "Red\t255\r\nBlue\t16711680\r\n");
        settings_store->write_string("TABLES", "COLOR_NAME_TABLE", colours);
        // Mode 2 replaces an existing borehole without asking. A test that needs another mode
        // writes it after SetUp and before its import.
        settings_store->write_integer("BM_EXCHANGE", "REPLACE_MODE", 2);
        settings_store->write_bool("BM_EXCHANGE", "INCLUDE_COLUMN_TITLES", true);
    }
    std::string write(const std::string& name, const std::string& text)
    {
        test_env::write_file(data + name, text);
        return data + name;
    }
    // Imports a tagged text file of the given blocks.
    void import_text(const std::string& text)
    {
        // The same x.txt is written over on each call, and the options are read afresh, so a test
        // can change a setting between two imports.
        load.ImportExchange(0, write("x.txt", text), read_exchange_import_options(), program_run_context());
        // The sql helper works through load.connection(), so load has to be given the project's
        // connection string again before the next statement.
        load.set_connection_string(dm->ConnectionString());
    }
    // ASSERT_TRUE inside a helper leaves only the helper. A failed statement is recorded, but the
    // test that called it goes on.
    void sql(const std::string& statement) { ASSERT_TRUE(load.connection().execute(statement)) << statement; }
    // True when one of the texts holds the words.
    static bool said(const message_scope& m, const std::string& words)
    {
        // Looks for a part of a text, because one warning can hold several lines about the same
        // borehole.
        for (const std::string& t : m.texts())
            if (t.find(words) != std::string::npos) return true;
        return false;
    }
    std::string data;
};

// Puts the rows between an opening and a closing tag. With column titles on, the first row is
// normally the heading, so callers put one there.
std::string block(const std::string& tag, const lines& rows)
{
    std::string text = "<" + tag + ">\r\n";
    for (const std::string& r : rows) text += r + "\r\n";
    return text + "</" + tag + ">\r\n\r\n";
}

TEST_F(ExchangeImport, LocationRowsParseAndReport)
{
    message_scope messages;
    // BH-1's "12/255" gives symbol and colour in one cell and wins over the 3 in the colour cell.
    // BH-2 has symbol 0 and BH-3 the word "word", and both fall back to symbol 1; BH-3's empty
    // colour becomes 0. "1,5" is not a number, so BH-4 gets Easting 0.
    import_text(block("LOCATIONS", {location_heading,
                                    "BH-1\tBH-1\tY\tR1\tT2\t7\tL3\t-104.5\t51.25\t1234.5\t0.1\t100.25\t50\t12/255\t3",
                                    "BH-2\t\t\t\t\t0\t\t\t\t1\t2\t3\t-5\t0\tRed",
                                    "BH-3\t\tno\t\t\t\t\t\t\t1\t2\t3\t10\tword\t",
                                    "BH-4\t\t\t\t\t\t\t\t\t1,5\t2\t3\t10\t4\tBlue"}));
    // A borehole that "will be ignored" is still stored, but with Enabled 0, as for BH-2 and BH-4.
    // BH-3 is off because its own cell says "no".
    EXPECT_EQ(rows("SELECT Name, Enabled, Range, Township, Section, Legal, Longitude, Latitude, Easting, Northing, "
                   "Elevation, TotalDepth, SymbolTypeId, Color, API, NeedXYZCalc FROM Location ORDER BY Name"),
              (lines{"BH-1|1|R1|T2|7|L3|-104.5|51.25|1234.5|0.1|100.25|50|12|255||1",
                     "BH-2|0|||||||1|2|3|-5|1|255||1",
                     "BH-3|0|||||||1|2|3|10|1|0||1",
                     "BH-4|0|||||||0|2|3|10|4|16711680||1"}));
    // TD -5: both TD messages, as one warning with the borehole's name.
    EXPECT_TRUE(said(messages, "Line contents = \"BH-2\"\r\n\"TD\" (Total Depth) is zero.  Borehole will be ignored.\r\n"
                               "\"TD\" (Total Depth) is less than zero.  Borehole will be ignored.\r\n"));
    EXPECT_TRUE(said(messages, "Line contents = \"BH-4\"\r\n\"Easting\" is bad.  Borehole will be ignored.\r\n"));
    // BH-3's unknown symbol and missing colour take their defaults without a warning.
    EXPECT_FALSE(said(messages, "\"BH-1\""));
    EXPECT_FALSE(said(messages, "\"BH-3\""));
}

// The four replace modes on an existing BH-1 (and BH-1_1), with a
// Comments block that follows the skip list.
TEST_F(ExchangeImport, ReplaceModesAndTheSkipList)
{
    struct mode_case {
        int setting;
        dialog_result answer;
        bool with_bh_1_1;
        lines locations;  // Name, Easting, Comments
    };
    // Mode 1 keeps the old borehole, 2 replaces it, 3 asks, and 4 adds the new one under a free
    // name. Names are compared without regard to case, so "bh-1" meets "BH-1". In mode 4 the
    // suffix counts up: _1 when it is free, _2 when BH-1_1 is there already. The comment follows
    // the same choice: it is skipped when the old borehole is kept and goes to the renamed one in
    // mode 4.
    const mode_case cases[] = {
        {1, dialog_result::none, false, {"BH-1|5|old"}},
        {2, dialog_result::none, false, {"bh-1|9|new"}},
        {3, dialog_result::yes, false, {"bh-1|9|new"}},
        {3, dialog_result::no, false, {"BH-1|5|old"}},
        {4, dialog_result::none, false, {"BH-1|5|old", "bh-1_1|9|new"}},
        {4, dialog_result::none, true, {"BH-1|5|old", "BH-1_1|6|", "bh-1_2|9|new"}},
    };
    for (const mode_case& c : cases) {
        SCOPED_TRACE(c.setting);
        // Lithology refers to Location by BhId, so its rows go first. LithType is not emptied
        // between the cases, which is why its insert has to put up with a row that is already
        // there.
        sql("DELETE FROM Lithology");
        sql("DELETE FROM Location");
        sql("INSERT INTO LithType (LithTypeId, Name) VALUES (1, 'Sand') ON CONFLICT DO NOTHING");
        sql("INSERT INTO Location (BhId, Name, Easting, Northing, Elevation, TotalDepth, Comments) VALUES "
            "(1, 'BH-1', 5, 0, 0, 10, 'old')");
        sql("INSERT INTO Lithology (BhId, LithTypeId, Depth1, Depth2) VALUES (1, 1, 0, 10)");
        if (c.with_bh_1_1)
            sql("INSERT INTO Location (BhId, Name, Easting, Northing, Elevation, TotalDepth) VALUES "
                "(2, 'BH-1_1', 6, 0, 0, 10)");
        settings_store->write_integer("BM_EXCHANGE", "REPLACE_MODE", c.setting);
        message_scope messages;
        // The answer has to be in place before the import, because the question comes up while the
        // import runs.
        messages.answer = c.answer;
        import_text(block("LOCATIONS", {location_heading, "bh-1\t\t\t\t\t\t\t\t\t9\t0\t0\t20\t1\t0"}) +
                    block("COMMENTS", {"Bore\tComments", "BH-1\tnew"}));
        EXPECT_EQ(rows("SELECT Name, Easting, Comments FROM Location ORDER BY Name"), c.locations);
        // The old borehole's lithology goes only with the old borehole.
        const bool replaced = c.locations.size() == 1 && c.locations[0] == "bh-1|9|new";
        // The one lithology row belongs to BhId 1. In mode 4 the old borehole stays beside the new
        // one, so its row stays too.
        EXPECT_EQ(rows("SELECT count(*) FROM Lithology"), lines{replaced ? "0" : "1"});
        if (c.setting == 3) {
            // The list is checked before its first entry is used. The question names the borehole
            // as the import spells it, "bh-1", not as it is stored.
            ASSERT_FALSE(messages.questions.empty());
            EXPECT_EQ(messages.questions[0].text,
                      "The borehole \"bh-1\" already exists.  Replace the current information? ");
        }
    }
}

TEST_F(ExchangeImport, CommentsGroupsAndMissingBoreholes)
{
    sql("INSERT INTO Location (BhId, Name, Easting, Northing, Elevation, TotalDepth, Comments) VALUES "
        "(1, 'BH-1', 0, 0, 0, 10, 'old'), (2, 'BH-2', 0, 0, 0, 10, 'old'), (3, 'BH-3', 0, 0, 0, 10, 'old')");
    message_scope messages;
    // The first comment for a borehole in a block replaces the stored one, and later ones are
    // added on a new line, even with other boreholes in between. Trailing blanks are dropped and
    // leading ones kept, so " second " becomes " second". A comment of blanks only clears BH-2,
    // while BH-3, which has no row, keeps "old".
    import_text(block("COMMENTS", {"Bore\tComments", "BH-1\tfirst", "bh-1\t second ", "NONE\tx", "none\ty",
                                   "BH-2\t   ", "BH-1\tthird"}));
    EXPECT_EQ(rows("SELECT Name, Comments FROM Location ORDER BY Name"),
              (lines{"BH-1|first\r\n second\r\nthird", "BH-2|", "BH-3|old"}));
    int reports = 0;
    for (const std::string& t : messages.texts())
        if (t.find("Borehole \"NONE\" does not exist.  Make sure the Location block appears before any blocks that "
                   "reference it.") != std::string::npos)
            ++reports;
    // "NONE" and "none" count as the same missing borehole, which is reported once and not for
    // each row.
    EXPECT_EQ(reports, 1);
}

TEST_F(ExchangeImport, DimensionsOneRowOnly)
{
    settings_store->write_bool("BM_EXCHANGE", "MULTIPLY_DEPTHS", true);
    settings_store->write_float("BM_EXCHANGE", "DEPTH_MULTIPLIER", 0.5);
    // Loads the project's values first, so that the copy below holds the node counts that the
    // import is expected to leave alone.
    rebuild_project_dimensions(dm->ADOConnection1);
    const project_dimension_values before = *project_data;
    // The row holds minimum, maximum and spacing for X, Y and Z, then the three node counts. Only
    // the Z values are depths, so the multiplier of 0.5 turns 10, 20 and 2 into 5, 10 and 1 and
    // leaves X and Y as they are.
    import_text(block("DIMENSIONS", {"X-Min\tX-Max", "1\t2\t3\t4\t5\t6\t10\t20\t2\t\t7\tx"}));
    const project_dimension_values& d = *project_data;
    EXPECT_EQ(std::vector<double>({d.Xmin, d.Xmax, d.Xspacing, d.Ymin, d.Ymax, d.Yspacing, d.Zmin, d.Zmax, d.Zspacing}),
              std::vector<double>({1, 2, 3, 4, 5, 6, 5, 10, 1}));
    // An empty node count (and one that is not an integer) keeps the project's.
    EXPECT_EQ(d.Xnodes, before.Xnodes);
    EXPECT_EQ(d.Ynodes, 7);
    EXPECT_EQ(d.Znodes, before.Znodes);
    // Stored in the project database.
    rebuild_project_dimensions(dm->ADOConnection1);
    // The values were just read back from the database, so the 7 can't come from what the import
    // left in memory.
    EXPECT_EQ(project_data->Ynodes, 7);

    // This has to be a copy: the import works on *project_data itself, and a reference would
    // compare equal whatever happened.
    const project_dimension_values kept = *project_data;
    message_scope messages;
    import_text(block("DIMENSIONS", {"X-Min", "100\t200", "300\t400"}) + block("LOCATIONS", {location_heading, "A\t\t\t\t\t\t\t\t\t1\t1\t1\t1"}));
    // With two data rows neither is applied, not even the first.
    EXPECT_TRUE(*project_data == kept);
    EXPECT_TRUE(said(messages, "Consistency error: multiple \"Dimension\" lines."));
    // The import stops there.
    EXPECT_EQ(rows("SELECT count(*) FROM Location"), lines{"0"});
}

TEST_F(ExchangeImport, TypeBlocksPatternsAndNames)
{
    sql("INSERT INTO LithType (LithTypeId, Name, PatternTypeId) VALUES (1, 'Sand', 9)");
    // "SAND" finds the existing Sand and updates it in place, taking over the new spelling. Its
    // pattern cell packs pattern 5, size 2.5, background RED, foreground 0 and thickness 1. "Clay"
    // shows the defaults: pattern 1, size 3, background 16777215, foreground 0, thickness 1,
    // percent 100, density 1 and G-Value 0. Gravel's "x" and "y" are not numbers, so percent and
    // density take those defaults as well.
    import_text(block("LITH TYPE", {"Name\tPattern\tSize\tBackground\tForeground\tThickness\tPercent\tDensity\tG-Value",
                                    "SAND\t5/2.5/RED/0/1", "Clay", "100 Silt\t\t\t\t\t\t50\t2.5\t3",
                                    "Gravel\t4\t\tBlue\t255\t2\tx\ty"}) +
                block("I-DATA_TITLES", {"Porosity", "Cu", "", "cu", "A-very-long-interval-type-name-of-37c"}) +
                block("POINT TYPE", {"Name", "Gamma"}));
    EXPECT_EQ(rows("SELECT Name, PatternTypeId, PatternSize, Background, Foreground, PatternThick, FillPercent, "
                   "Density, [G-Value], ShowInLegend FROM LithType ORDER BY LithTypeId"),
              (lines{"SAND|5|2.5|255|0|1|100|1|0|1", "Clay|1|3|16777215|0|1|100|1|0|1",
                     "100 Silt|1|3|16777215|0|1|50|2.5|3|1", "Gravel|4|3|16711680|255|2|100|1|0|1"}));
    // This block has no heading row even with column titles on, so "Porosity" is data. The empty
    // line is passed over, "cu" counts as a repeat of "Cu", and the 37-character name is cut to
    // 31.
    EXPECT_EQ(rows("SELECT Name, MinValue, MaxValue FROM IntervalType ORDER BY IntervalTypeId"),
              (lines{"Porosity|0|0", "Cu|0|0", "A-very-long-interval-type-name-|0|0"}));
    EXPECT_EQ(rows("SELECT Name FROM PointType"), lines{"Gamma"});
}

TEST_F(ExchangeImport, FactoryNamesAndUnavailableBlocks)
{
    // Asks the factory for its objects directly, with no import run, to check which block name
    // gives which class.
    TOVPrimeFactory factory(load, replace_kept, data);
    factory.depth_multiplier = 2;
    message_scope messages;
    EXPECT_NE(dynamic_cast<TOVLocation*>(factory.CreatePrime("location").get()), nullptr);
    EXPECT_NE(dynamic_cast<TOVComments*>(factory.CreatePrime("COMMENTS").get()), nullptr);
    EXPECT_NE(dynamic_cast<THydroStratType*>(factory.CreatePrime("HydroStrat Type").get()), nullptr);
    // The factory hands its multiplier on to what it creates, so it has to be set before
    // CreatePrime is called.
    EXPECT_EQ(factory.CreatePrime("Dimensions")->depth_multiplier, 2);
    // Checked before the unknown name below, so a warning for one of the known names can't hide
    // behind that one.
    EXPECT_TRUE(messages.texts().empty());
    // An unknown name gives an object that stands in for the block, not a null, so the caller
    // needs no special case; the warning is what tells the user.
    EXPECT_NE(dynamic_cast<TOVEmptyPrime*>(factory.CreatePrime("Geology").get()), nullptr);
    EXPECT_TRUE(said(messages, "Line contents = \"Geology\"\r\nDon't know how to save a 'Geology' block."));
    TOVPrimeExcelFactory excel(load, replace_kept, data);
    // The workbook factory knows fewer names: Comments gives the empty object here, while Point is
    // created as usual.
    EXPECT_NE(dynamic_cast<TOVEmptyPrime*>(excel.CreatePrime("Comments").get()), nullptr);
    // The down-hole kinds, any case, with the factory's multiplier.
    EXPECT_NE(dynamic_cast<TOVLithology*>(factory.CreatePrime("LITHOLOGY").get()), nullptr);
    EXPECT_NE(dynamic_cast<TOVWellConst*>(factory.CreatePrime("well construction").get()), nullptr);
    EXPECT_NE(dynamic_cast<TOVBitmap*>(factory.CreatePrime("Bitmap").get()), nullptr);
    EXPECT_EQ(factory.CreatePrime("Point")->depth_multiplier, 2);
    EXPECT_NE(dynamic_cast<TOVPoint*>(excel.CreatePrime("Point").get()), nullptr);

    TInputBlock b;
    b.has_headings = false;
    b.AddLine("a\tb\tc", '\t');
    // Each entry gives the source column for one wanted column. Entry 0 points to column 2, which
    // is "c". An entry of -1 (no source column), an entry of 7 (past the three cells) and position
    // 9 (past the mapping itself) all read as empty text.
    const column_mapping m{2, -1, 7};
    EXPECT_EQ(mapped_cell(b, 0, m, 0), "c");
    EXPECT_EQ(mapped_cell(b, 0, m, 1), "");
    EXPECT_EQ(mapped_cell(b, 0, m, 2), "");
    EXPECT_EQ(mapped_cell(b, 0, m, 9), "");
}

TEST_F(ExchangeImport, DriverRefusesBadModesAndKinds)
{
    const std::string file = write("one.txt", block("LOCATIONS", {location_heading, "A\t\t\t\t\t\t\t\t\t1\t1\t1\t1"}));
    // The values just outside the valid range of 1 to 4.
    for (int mode : {0, 5}) {
        settings_store->write_integer("BM_EXCHANGE", "REPLACE_MODE", mode);
        message_scope messages;
        load.ImportExchange(0, file, read_exchange_import_options(), program_run_context());
        EXPECT_EQ(messages.texts(), lines{"Invalid Replace Mode option."});
    }
    // A valid mode again, so that the import kind is the only thing left to refuse.
    settings_store->write_integer("BM_EXCHANGE", "REPLACE_MODE", 1);
    message_scope messages;
    load.ImportExchange(7, file, read_exchange_import_options(), program_run_context());
    EXPECT_EQ(messages.texts(), lines{"Unknown import type requested."});
    load.set_connection_string(dm->ConnectionString());
    // None of the refused calls above stored a borehole from the file.
    EXPECT_EQ(rows("SELECT count(*) FROM Location"), lines{"0"});
    // A file that is not there leaves the call as an exception.
    EXPECT_THROW(load.ImportExchange(0, data + "none.txt", read_exchange_import_options(), program_run_context()), std::runtime_error);
}

TEST_F(ExchangeImport, BadEndTagKeepsEarlierBlocksAndFinishesTheRun)
{
    sql("INSERT INTO Location (BhId, Name, Easting, Northing, Elevation, TotalDepth) VALUES (1, 'P', 0, 0, 0, 9)");
    sql("INSERT INTO PointType (PointTypeId, Name) VALUES (1, 'Gamma')");
    // The type is inserted without a range, so the 4 and 8 expected at the end can only come from
    // the update at the end of the run.
    sql("INSERT INTO Point (BhId, PointTypeId, Depth, Value) VALUES (1, 1, 1, 4), (1, 1, 2, 8)");
    message_scope messages;
    // LOCATIONS and LITH TYPE close properly and are stored. COMMENTS is closed by a different
    // tag, so nothing of it is saved, and STRAT TYPE after it is not reached.
    import_text(block("LOCATIONS", {location_heading, "A\t\t\t\t\t\t\t\t\t1\t1\t1\t1"}) +
                block("LITH TYPE", {"Name", "Sand"}) + "<COMMENTS>\r\nBore\r\nA\tx\r\n</COMMENT>\r\n" +
                block("STRAT TYPE", {"Name", "Upper"}));
    EXPECT_EQ(rows("SELECT Name FROM Location ORDER BY Name"), (lines{"A", "P"}));
    EXPECT_EQ(rows("SELECT Name FROM LithType"), lines{"Sand"});
    EXPECT_EQ(rows("SELECT count(*) FROM StratType"), lines{"0"});
    EXPECT_EQ(rows("SELECT Comments FROM Location WHERE Name = 'A'"), lines{""});
    EXPECT_TRUE(said(messages, "ASCII Reader error: bad endings: </COMMENT>"));
    // The type ranges were brought up to date all the same.
    EXPECT_EQ(rows("SELECT MinValue, MaxValue FROM PointType"), lines{"4|8"});
}

TEST_F(ExchangeImport, BatchRunsFollowTheIncludeSwitches)
{
    // The include switches are written for a batch run, so the flag has to be on before the import
    // starts.
    batch_mode = true;
    settings_store->write_bool("BM_EXCHANGE", "INCLUDE_LOCATIONS", false);
    settings_store->write_bool("BM_EXCHANGE", "INCLUDE_COMMENTS", true);
    settings_store->write_bool("BM_EXCHANGE", "INCLUDE_LITHOLOGY_TABLE", true);
    // The scope is told to collect in batch mode, so that the checks below can read the messages.
    message_scope messages(message_scope::batch_rule::collect_in_batch_mode);
    // Blocks under the export's names are paired by their internal names.
    import_text(block("LOCATIONS", {location_heading, "A\t\t\t\t\t\t\t\t\t1\t1\t1\t1"}) +
                block("LITH TYPE", {"Name", "Sand"}) + block("COMMENTS", {"Bore", "A\tx"}) +
                block("STRAT TYPE", {"Name", "Upper"}));
    EXPECT_EQ(rows("SELECT count(*) FROM Location"), lines{"0"});
    EXPECT_EQ(rows("SELECT Name FROM LithType"), lines{"Sand"});
    // INCLUDE_STRAT_UNITS was never set: written as off, not imported.
    EXPECT_EQ(rows("SELECT count(*) FROM StratType"), lines{"0"});
    // Asks with a default of true, so a false answer proves that the import wrote the switch; a
    // missing entry would have come back as true.
    EXPECT_FALSE(settings_store->read_bool("BM_EXCHANGE", "INCLUDE_STRAT_UNITS", true));
    // LOCATIONS is switched off, so borehole A was not created and its comment has nowhere to go.
    EXPECT_TRUE(said(messages, "Borehole \"A\" does not exist."));
}

TEST_F(ExchangeImport, BatchRunsSayWhatCameIn)
{
    batch_mode = true;
    settings_store->write_bool("BM_EXCHANGE", "INCLUDE_LOCATIONS", true);
    settings_store->write_bool("BM_EXCHANGE", "INCLUDE_LITHOLOGY_TABLE", true);
    sql("INSERT INTO Location (BhId, Name, Easting, Northing, Elevation, TotalDepth) VALUES (1, 'P', 0, 0, 0, 9)");
    {
        // Has a block of its own, so that this scope ends before the second one is made further
        // down.
        message_scope messages(message_scope::batch_rule::collect_in_batch_mode);
        import_text(block("LOCATIONS", {location_heading, "A\t\t\t\t\t\t\t\t\t1\t1\t1\t1",
                                        "B\t\t\t\t\t\t\t\t\t2\t2\t2\t2"}) +
                    block("LITH TYPE", {"Name", "Sand"}));
        EXPECT_EQ(rows("SELECT count(*) FROM Location"), lines{"3"});
        // The count is asserted first because the next line uses entry 0. The whole report is one
        // message, with its lines parted by \r.
        ASSERT_EQ(messages.texts().size(), 1u) << testing::PrintToString(messages.texts());
        // Three boreholes are P, which was there before, and the new A and B. One imported row is
        // reported as "1 row", two as "2 rows".
        EXPECT_EQ(messages.texts()[0], "Exchange import from \"" + data + "x.txt\":\r   Location: 2 rows\r"
                                       "   Lith Type: 1 row\rBoreholes in the project: 3 (2 new)");
    }
    // A multi-file set names its blocks as well; a block that a switch
    // leaves out is not among them.
    settings_store->write_string("BM_EXCHANGE", "ROOT_NAME", "Site");
    // The Lith Type file is still written below, so its absence from the report comes from the
    // switch and not from a missing file.
    settings_store->write_bool("BM_EXCHANGE", "INCLUDE_LITHOLOGY_TABLE", false);
    const std::string set = test_env::make_folder("set");
    test_env::write_file(set + "Site_Locations.txt", location_heading + "\r\nS1\t\t\t\t\t\t\t\t\t1\t2\t3\t4\r\n");
    test_env::write_file(set + "Site_Lith Type.txt", "Name\r\nClay\r\n");
    message_scope messages(message_scope::batch_rule::collect_in_batch_mode);
    load.ImportExchange(1, set, read_exchange_import_options(), program_run_context());
    load.set_connection_string(dm->ConnectionString());
    ASSERT_EQ(messages.texts().size(), 1u) << testing::PrintToString(messages.texts());
    // S1 joins the three boreholes of the first import, which makes four with one new.
    EXPECT_EQ(messages.texts()[0],
              "Exchange import from \"" + set + "\":\r   Location: 1 row\rBoreholes in the project: 4 (1 new)");
}

TEST_F(ExchangeImport, HeadingsOffImportsTheHeadingRowAsData)
{
    settings_store->write_bool("BM_EXCHANGE", "INCLUDE_COLUMN_TITLES", false);
    import_text(block("LOCATIONS", {location_heading, "A\t\t\t\t\t\t\t\t\t1\t1\t1\t1"}));
    // The heading row is stored as a borehole named "Bore". Its other cells are titles and not
    // numbers, so it ends up with Enabled 0. A has an empty Enabled cell, which counts as on.
    EXPECT_EQ(rows("SELECT Name, Enabled FROM Location ORDER BY Name"), (lines{"A|1", "Bore|0"}));
}

TEST_F(ExchangeImport, PenetrometerSoundings)
{
    // The sixth cell of the "Longitude" line, 0.5, is the depth increment. The rows under it hold
    // two coordinates, the name after "N=" and then the readings.
    const std::string file = write("pt.csv", "Project X\r\nSoil: silty clay\r\nSoil type: loam\r\n"
                                             "Longitude,Latitude,\"a b\",c,d,0.5,e\r\n"
                                             "1000.5, 2000.25, N= PT-7, 0, 3.5, 4.0\r\n"
                                             "x,y,N=PT-8,0,2.5,-1\r\n");
    settings_store->write_bool("BM_EXCHANGE", "MULTIPLY_DEPTHS", true);
    settings_store->write_float("BM_EXCHANGE", "DEPTH_MULTIPLIER", 2);
    load.ImportExchange(3, file, read_exchange_import_options(), program_run_context());
    load.set_connection_string(dm->ConnectionString());
    // The coordinates go to both the Easting and Northing and the Longitude and Latitude columns.
    // "x" and "y" are not numbers and give 0, but PT-8 is still stored.
    EXPECT_EQ(rows("SELECT Name, Easting, Northing, Longitude, Latitude, Elevation, TotalDepth, SymbolTypeId, Color, "
                   "Enabled FROM Location ORDER BY Name"),
              (lines{"PT-7|1000.5|2000.25|1000.5|2000.25|0|3|14|0|1", "PT-8|0|0|0|0|0|3|14|0|1"}));
    // One step is 0.5 * 2 = 1, so PT-7's 3.5 lies at depth 1 and its 4.0 at depth 2. The readings
    // of 0 and -1 give no point. The point type takes its name from the whole "Soil type: loam"
    // line, not from the "Soil:" line above it.
    EXPECT_EQ(rows("SELECT l.Name, p.Depth, p.Value, t.Name FROM Point p JOIN Location l USING (BhId) "
                   "JOIN PointType t USING (PointTypeId) ORDER BY 1, 2"),
              (lines{"PT-7|1|3.5|Soil type: loam", "PT-7|2|4|Soil type: loam", "PT-8|1|2.5|Soil type: loam"}));
    // The range covers both soundings. The -1 was not stored, so the minimum is 2.5.
    EXPECT_EQ(rows("SELECT MinValue, MaxValue FROM PointType"), lines{"2.5|4"});

    // An increment that is not a number ends the command before reading.
    const std::string bad = write("bad.csv", "Longitude,a,b,c,d,0;5\r\n1,2,N=Q,3\r\n");
    EXPECT_THROW(load.ImportExchange(3, bad, read_exchange_import_options(), program_run_context()), std::runtime_error);
    // Needed after the exception as well, before the project is queried again.
    load.set_connection_string(dm->ConnectionString());
    EXPECT_EQ(rows("SELECT count(*) FROM Location WHERE Name = 'Q'"), lines{"0"});
}

TEST_F(ExchangeImport, FileSetAndWorkbookThroughTheDriver)
{
    // The files of a set are found by this root name: "Site_Comments.txt" holds the Comments
    // block. They have no tags, only a heading row and the data.
    settings_store->write_string("BM_EXCHANGE", "ROOT_NAME", "Site");
    const std::string set = test_env::make_folder("set");
    test_env::write_file(set + "Site_Locations.txt", location_heading + "\r\nS1\t\t\t\t\t\t\t\t\t1\t2\t3\t4\r\n");
    test_env::write_file(set + "Site_Lith Type.txt", "Name\r\nSand\r\n");
    test_env::write_file(set + "Site_Comments.txt", "Bore\r\nS1\tnote\r\n");
    load.ImportExchange(1, set, read_exchange_import_options(), program_run_context());
    load.set_connection_string(dm->ConnectionString());
    // The note can only be stored once S1 exists, so the Locations file has to be imported before
    // the Comments file.
    EXPECT_EQ(rows("SELECT Name, Easting, TotalDepth, Comments FROM Location"), lines{"S1|1|4|note"});
    EXPECT_EQ(rows("SELECT Name FROM LithType"), lines{"Sand"});

    int status = 0;
    // Builds a real workbook with openpyxl, one sheet per block. Error output is joined to the
    // normal output, so the assertion below can show why the script failed.
    const std::string out = test_env::command_output(
        "cd '" + data + "' && /usr/bin/python3 -c \"import openpyxl\n"
        "wb = openpyxl.Workbook(); ws = wb.active; ws.title = 'Location'\n"
        "ws.append(['Bore', 'File', 'Range', 'Township', 'Section', 'Legal', 'Longitude', 'Latitude', 'Easting', "
        "'Northing', 'Elevation', 'TD', 'Symbol', 'Color', 'Comments'])\n"
        "ws.append(['X1', 'X1', 'R', 'T', 3, 'L', -1.5, 2.5, 10, 20, 30, 40, 5, 255, 'ignored'])\n"
        "d = wb.create_sheet('Dimensions'); d.append(['X-Min']); d.append([1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12])\n"
        "wb.save('book.xlsx')\" 2>&1",
        &status);
    ASSERT_EQ(status, 0) << out;
    load.ImportExchange(2, data + "book.xlsx", read_exchange_import_options(), program_run_context());
    load.set_connection_string(dm->ConnectionString());
    // The sheet has no Enabled column, and X1 comes in switched on. Its Comments column is not
    // taken over, so the last value is empty.
    EXPECT_EQ(rows("SELECT Name, Enabled, Range, Township, Section, Legal, Longitude, Latitude, Easting, Northing, "
                   "Elevation, TotalDepth, SymbolTypeId, Color, Comments FROM Location WHERE Name = 'X1'"),
              lines{"X1|1|R|T|3|L|-1.5|2.5|10|20|30|40|5|255|"});
    // The Dimensions sheet holds 1 to 12 in order, and the Z node count is the twelfth column.
    EXPECT_EQ(project_data->Znodes, 12);
}

} // namespace
