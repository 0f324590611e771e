/*
 * Runs TdmLoad, which writes boreholes, their rows and their types, against a real SQLite project
 * file. The fixture starts a project for each test and points a new TdmLoad at its file; the tests
 * call the loader and then query the file from a separate python3 process, so a check sees
 * committed data and not what the loader remembers. The text parsers, the block map filter and the
 * bitmap check need no query and run over tables of cases. The tests share the globals batch_mode,
 * settings_store and dm, so a test that switches batch_mode on switches it off again at its end.
 */
#include "core/run_context.h"
#include "exchange/load_data_module.h"

#include <gtest/gtest.h>

#include <QImage>

#include <string>
#include <vector>

#include "boreholedb/borehole_queries.h"
#include "boreholedb/data_module.h"
#include "core/globals.h"
#include "core/message_box.h"
#include "core/settings_store.h"
#include "exchange/commands.h"
#include "tests/boreholedb/dictionary_test_support.h"
#include "tests/boreholedb/project_test_support.h"
#include "tests/support/test_env.h"

namespace {

// A project made by the dictionary's database creation, with a module of
// its own on the project's file; python3's sqlite3 reads what it wrote.
struct ExchangeModule : ::testing::Test {
    void SetUp() override
    {
        // The steps depend on each other: dm has a connection string to give only once the data
        // module has started, and the loader needs that string before its first insert.
        project_test::prepare_user_folder();
        project_test::start_data_module(project_test::new_project_folder("Exchange"));
        file = dm->ConnectionString();
        // Gives the parsers their colour names. A line is name, tab, number, with red in the low
        // byte and blue in the third: 255 is Red, and 255 * 65536 = 16711680 is Blue.
        const std::string colours = test_env::home() + "/colours.tab";
        test_env::write_file(colours, "Red\t255\r\nBlue\t16711680\r\n");
        settings_store->write_string("TABLES", "COLOR_NAME_TABLE", colours);
        load.set_connection_string(file);
    }
    void TearDown() override
    {
        // The loader lets go of the project file before the data module that was started on it is
        // ended.
        load.close_connection();
        project_test::end_data_module();
    }
    // The query's rows as python prints them, one line each.
    std::string py(const std::string& sql)
    {
        // Columns are joined by a bar and a null prints as nothing, so a row of 2.0 and null reads
        // "2.0|". A null and an empty string look the same here.
        const std::string script = "import sqlite3,sys\n"
                                   "c=sqlite3.connect(sys.argv[1])\n"
                                   "for r in c.execute(sys.argv[2]): print('|'.join('' if v is None else str(v) for v in r))\n";
        test_env::write_file(test_env::home() + "/q.py", script);
        int status = 0;
        // The file and the query are both quoted for the shell, since the queries hold spaces,
        // quotes, brackets and asterisks.
        std::string out = dictionary_test::run_command(
            "/usr/bin/python3 " + dictionary_test::shell_quoted(test_env::home() + "/q.py") + " " +
                dictionary_test::shell_quoted(file) + " " + dictionary_test::shell_quoted(sql),
            &status);
        // A failed query is reported with its text but does not stop the test; an ASSERT cannot be
        // used in a function that returns a value.
        EXPECT_EQ(status, 0) << sql;
        while (!out.empty() && out.back() == '\n') out.pop_back();
        return out;
    }
    // Runs on the loader's own connection, so a statement becomes part of any transaction open
    // there. A failed ASSERT leaves only this helper, and the calling test goes on.
    void sql(const std::string& text) { ASSERT_TRUE(load.connection().execute(text)) << load.connection().last_error(); }

    std::string file;
    // gtest builds the fixture anew for each test, so type names indexed in one test are not
    // carried into the next.
    TdmLoad load;
};

// Both parsers accept a slash or a tab between fields, and a colour as a number or as a name from
// the colour table.
TEST_F(ExchangeModule, SymbolAndPatternTexts)
{
    struct symbol_case {
        std::string text;
        int32_t number, colour;
        std::string rest;
    };
    // A number that is below 1 or not numeric becomes 1, while an empty text gives symbol 14 and
    // colour 0. The first two fields are taken off the text: "7, Blue, next field", split by tabs,
    // gives 7 and 16711680 and leaves "next field".
    const symbol_case symbols[] = {
        {"5/Red", 5, 255, ""},
        {"", 14, 0, ""},
        {"0", 1, 0, "0"},  // no separator: the text stays
        {"7\tBlue\tnext field", 7, 16711680, "next field"},
        {"-3/12", 1, 12, ""},
        {"x/Red", 1, 255, ""},
    };
    for (const symbol_case& c : symbols) {
        // The parser shortens its text in place, so it gets a copy and the case keeps the original
        // for the failure messages.
        std::string text = c.text;
        // Starting from -99 shows that both outputs are set on every path, the empty text
        // included.
        int32_t number = -99, colour = -99;
        parse_symbol_text(text, number, colour);
        EXPECT_EQ(number, c.number) << c.text;
        EXPECT_EQ(colour, c.colour) << c.text;
        EXPECT_EQ(text, c.rest) << c.text;
    }

    struct pattern_case {
        std::string text;
        int32_t number;
        double size;
        int32_t background, foreground, thickness;
    };
    // The fields are number, size, background, foreground and thickness, in that order; fields
    // missing at the end take the defaults 1, 3.0, 16777215, 0 and 1.
    const pattern_case patterns[] = {
        {"7/2.5/255", 7, 2.5, 255, 0, 1},
        {"0", 1, 3.0, 16777215, 0, 1},
        {"", 1, 3.0, 16777215, 0, 1},
        {"4\t1.5\tRed\tBlue\t3", 4, 1.5, 255, 16711680, 3},
        {"//Blue//2", 1, 3.0, 16711680, 0, 2},  // empty fields keep their defaults
    };
    for (const pattern_case& c : patterns) {
        TPatternFillRec p;
        // A leftover 99 would show that an empty text or a number of 0 had failed to reset the
        // pattern to 1.
        p.number = 99;
        parse_pattern_text(c.text, p);
        EXPECT_EQ(p.number, c.number) << c.text;
        EXPECT_DOUBLE_EQ(p.density, c.size) << c.text;
        EXPECT_EQ(p.background, c.background) << c.text;
        EXPECT_EQ(p.foreground, c.foreground) << c.text;
        EXPECT_EQ(p.thickness, c.thickness) << c.text;
    }
}

// In these codes the last digit is dropped to get the pattern, and the last two digits are
// hundredths of the largest colour value: 45 gives pattern 4 and 0.45 * 16777215 = 7549746.75, cut
// to 7549746.
TEST_F(ExchangeModule, PatternFromTheCodeAtTheStartOfATypeName)
{
    struct code_case {
        std::string name;
        int32_t number, foreground;  // start: the default pattern unless number_in is given
        int32_t number_in = 1;
    };
    // 123: pattern 12, foreground trunc(0.23 * 16777215) = 3858759.
    const code_case cases[] = {
        {"123 Sandstone", 12, 3858759},
        {"Sand", 1, 0},
        {"45x", 4, 7549746},       // trunc(0.45 * 16777215)
        {"123 Shale", 5, 0, 5},    // a pattern of its own stays
        {"", 1, 0},
    };
    for (const code_case& c : cases) {
        TGeoTypeRec r;
        r.Name = c.name;
        r.Pattern.number = c.number_in;
        // Works on the record in place, and only when the name begins with digits and the pattern
        // is still the default 1; otherwise the foreground stays 0 as well.
        derive_pattern_from_code(r);
        EXPECT_EQ(r.Pattern.number, c.number) << c.name;
        EXPECT_EQ(r.Pattern.foreground, c.foreground) << c.name;
    }
}

TEST_F(ExchangeModule, GeoTypesNumberTheirGValues)
{
    struct step {
        std::string name;
        double g_value;
        bool update;
        double stored;
    };
    // An empty StratType: -1 takes the largest G-Value + 1; an update
    // with -1 keeps the stored value; a value of its own is kept.
    const step steps[] = {
        {"Upper", -1, false, 1}, {"Lower", -1, false, 2}, {"upper", -1, true, 1},
        {"Basement", 7.5, false, 7.5}, {"Cover", -1, false, 8.5},
    };
    std::vector<int> ids;
    for (const step& s : steps) {
        TGeoTypeRec r;
        r.Name = s.name;
        r.GValue = s.g_value;
        // The ids are kept in step order, so the third is the answer for the update of the first
        // type.
        ids.push_back(load.SaveGeoType(r, load_type_table::strat, s.update));
    }
    EXPECT_EQ(ids[2], ids[0]) << "the name matches ignoring case";
    // The update also writes the new spelling: the row keeps its id and its value 1 but is now
    // called "upper".
    EXPECT_EQ(py("SELECT Name, [G-Value], ShowInLegend FROM StratType ORDER BY StratTypeId"),
              "upper|1.0|1\nLower|2.0|1\nBasement|7.5|1\nCover|8.5|1");
    // Without update an existing type is left as it is.
    TGeoTypeRec again;
    again.Name = "LOWER";
    again.GValue = 40;
    EXPECT_EQ(load.SaveGeoType(again, load_type_table::strat, false), ids[1]);
    EXPECT_EQ(py("SELECT [G-Value] FROM StratType WHERE Name='Lower'"), "2.0");
    // The code at the start of a new type's name gives its pattern.
    TGeoTypeRec coded;
    coded.Name = "123 Sandstone";
    load.SaveGeoType(coded, load_type_table::lith, false);
    // Only pattern and foreground come from the code 123; the background 16777215 and the size 3.0
    // are the default pattern's.
    EXPECT_EQ(py("SELECT PatternTypeId, Foreground, Background, PatternSize FROM LithType"),
              "12|3858759|16777215|3.0");
}

TEST_F(ExchangeModule, IntervalAndPointTypesMatchOnTheirFirst31Characters)
{
    // The first 31 characters end exactly after "measured", so the spellings below differ only in
    // the part that is cut off.
    const std::string long_name = "Hydraulic conductivity measured by slugs";  // 40 characters
    ASSERT_EQ(long_name.size(), 40u);
    const int id = load.FindOrAddType(long_name, load_type_table::interval);
    EXPECT_GT(id, 0);
    EXPECT_EQ(load.FindOrAddType("HYDRAULIC CONDUCTIVITY MEASURED by pump", load_type_table::interval), id)
        << "a second spelling of the first 31 characters";
    EXPECT_EQ(load.FindTypeId(load_type_table::interval, long_name.substr(0, 31)), id);
    // A single row shows that the second spelling added nothing, and that the name is stored
    // already cut.
    EXPECT_EQ(py("SELECT IntervalTypeId, Name, MinValue, MaxValue FROM IntervalType"),
              std::to_string(id) + "|" + long_name.substr(0, 31) + "|0.0|0.0");
    // A type added elsewhere before the first lookup is found too.
    sql("INSERT INTO PointType (Name) VALUES ('Porosity')");
    // A second loader has a name index of its own, so it can find the row only by reading the
    // table.
    TdmLoad other;
    other.set_connection_string(file);
    EXPECT_EQ(other.FindTypeId(load_type_table::point, "POROSITY"), 1);
    // An unknown name gives -1, which is how a caller tells it from a real id.
    EXPECT_EQ(other.FindTypeId(load_type_table::point, "Density"), -1);
}

TEST_F(ExchangeModule, BlockMapFilter)
{
    // Every switch missing: the options read every switch as off and write
    // it so, and every line goes.
    batch_mode = true;
    exchange_block_choice blocks = read_exchange_import_options().blocks;
    // Each line pairs a block with its name in the source. A line survives the filter only if that
    // name is in the list of names found and the block's switch is on.
    std::vector<std::string> map = {"Location=LOC", "Lithology=LITH", "Point=PTS", "Comments=REM"};
    TdmLoad::FilterBlockMap(map, {"LOC", "LITH", "PTS", "REM"}, blocks);
    EXPECT_TRUE(map.empty());
    for (const char* key : {"INCLUDE_PROJECT_DIMENSIONS", "INCLUDE_LOCATIONS", "INCLUDE_IDAT_TITLES",
                            "INCLUDE_WELL_CONSTRUCTION", "INCLUDE_COMMENTS"}) {
        EXPECT_TRUE(settings_store->value_exists("BM_EXCHANGE", key)) << key;
        // The default passed here is true, so a false answer can come only from a stored value.
        EXPECT_FALSE(settings_store->read_bool("BM_EXCHANGE", key, true)) << key;
    }
    // Switched on and found stays; not found or switched off goes.
    blocks.locations = blocks.lithology = true;
    map = {"Location=LOC", "Lithology=LITH", "Point=PTS"};
    // Lithology is switched on but LITH was not found, and PTS was found but Point is off; only
    // Location meets both conditions.
    TdmLoad::FilterBlockMap(map, {"LOC", "PTS"}, blocks);
    EXPECT_EQ(map, std::vector<std::string>{"Location=LOC"});
    // Each switch lets in its own block, read from the settings by its key.
    settings_store->write_bool("BM_EXCHANGE", "INCLUDE_COMMENTS", true);
    map = {"Location=LOC", "Comments=REM"};
    // Location was switched on only in the local copy. The settings still hold the off value
    // stored by the first read, so its line goes although LOC was found.
    TdmLoad::FilterBlockMap(map, {"LOC", "REM"}, read_exchange_import_options().blocks);
    EXPECT_EQ(map, std::vector<std::string>{"Comments=REM"});
    batch_mode = false;
}

TEST_F(ExchangeModule, BoreholesUnderOneNameGetTheirOwnIds)
{
    // Blanks around the name are trimmed, symbol 0 becomes 14 and the negative colour becomes 0,
    // as the query below shows. A name already in use is no obstacle: the second call makes a row
    // of its own.
    const int first = load.InsertBorehole("  BH-1  ", true, 10, 20, 30, 40, 0, -5);
    const int second = load.InsertBorehole("BH-1", false, 11, 21, 31, 41, 3, 255);
    EXPECT_GT(first, 0);
    EXPECT_GT(second, 0);
    EXPECT_NE(first, second);
    EXPECT_EQ(py("SELECT BhId, Name, Enabled, SymbolTypeId, Color, NeedXYZCalc, Orientation FROM Location ORDER BY BhId"),
              std::to_string(first) + "|BH-1|1|14|0|1|1\n" + std::to_string(second) + "|BH-1|0|3|255|1|1");
    // GetBhId hands the borehole's depth back through this argument; -7 is a mark that no row
    // holds, so a write to it cannot go unnoticed.
    double depth = -7;
    EXPECT_EQ(load.GetBhId("bh-1", depth), first) << "the oldest row of the name, matched ignoring case";
    EXPECT_DOUBLE_EQ(depth, 40);
    depth = -7;
    EXPECT_EQ(load.GetBhId("BH-2", depth), -1);
    EXPECT_EQ(load.GetBhId("", depth), -1);
    EXPECT_DOUBLE_EQ(depth, -7) << "unchanged when there is none";
    // A blank name makes no row; a long one is cut to 80 characters.
    EXPECT_EQ(load.InsertBorehole("   ", true, 0, 0, 0, 0, 1, 0), -1);
    const int long_id = load.InsertBorehole(std::string(90, 'L'), true, 0, 0, 0, 0, 1, 0);
    EXPECT_EQ(py("SELECT length(Name) FROM Location WHERE BhId=" + std::to_string(long_id)), "80");
    // The two BH-1 rows and the cut name make three; the blank name added none.
    EXPECT_EQ(py("SELECT count(*) FROM Location"), "3");
}

TEST_F(ExchangeModule, SaveBhLocationAsksBeforeReplacing)
{
    TBhHeaderRec h;
    h.Name = "MW-7";
    h.Easting = 100;
    h.Northing = 200;
    h.Elevation = 5;
    h.TotalDepth = 30;
    bool proceed = false;
    // The name is new, so the row is written without a question and proceed comes back true.
    const int id = load.SaveBhLocation(h, proceed);
    EXPECT_TRUE(proceed);
    EXPECT_EQ(py("SELECT Easting, Elevation, API, Latitude, NeedXYZCalc FROM Location"), "100.0|5.0|||1");

    h.Easting = 111;
    struct answer_case {
        dialog_result answer;
        bool batch;
        bool proceed;
        std::string easting;
    };
    // The order matters: the cases share one row, and the last replaces its Easting, so the two
    // that expect the old 100.0 must come first.
    const answer_case answers[] = {
        {dialog_result::no, false, false, "100.0"},
        {dialog_result::yes, true, false, "100.0"},  // batch mode: logged, answered No
        {dialog_result::yes, false, true, "111.0"},
    };
    for (const answer_case& a : answers) {
        batch_mode = a.batch;
        // Answers the loader's question in place of a user and records it. A new scope for each
        // case keeps the count of questions at one.
        message_scope scope;
        scope.answer = a.answer;
        // Starts at the opposite of the expected value, so the check passes only if the call sets
        // it.
        proceed = !a.proceed;
        // The id comes back even when the replacement is refused, so a caller must look at
        // proceed, not at the id, to know whether the row was written.
        EXPECT_EQ(load.SaveBhLocation(h, proceed), id);
        EXPECT_EQ(proceed, a.proceed);
        if (!a.batch) {
            ASSERT_EQ(scope.questions.size(), 1u);
            EXPECT_EQ(scope.questions[0].text, "The borehole \"MW-7\" already exists.  Replace the current information? ");
        }
        EXPECT_EQ(py("SELECT Easting FROM Location"), a.easting);
    }
    batch_mode = false;
    EXPECT_EQ(py("SELECT count(*) FROM Location"), "1");
}

TEST_F(ExchangeModule, EveryParameterIsBoundOnEveryRun)
{
    const int bh = load.InsertBorehole("P", true, 0, 0, 0, 10, 1, 0);
    const int type = load.FindOrAddType("Gamma", load_type_table::point);
    load.InsertPointRow(bh, type, {1.0, 5.0});
    load.InsertPointRow(bh, type, {2.0, exchange_blank_real});  // a blank value is written as null
    EXPECT_EQ(py("SELECT Depth, Value FROM Point ORDER BY Depth"), "1.0|5.0\n2.0|");
    TSymbolRowRec s;
    s.Depth = 3;
    s.Comment = std::string(100, 'c');
    load.InsertSymbolRow(bh, s);
    // The comment is cut from 100 to 80 characters, and a record whose symbol was left unset is
    // stored with symbol 14.
    EXPECT_EQ(py("SELECT length(Comment), SymbolTypeId FROM Symbol"), "80|14");
    // A bad type index inserts nothing and says so on the status line.
    test_env::status_capture status;
    TLithRowRec lith;
    lith.TypeIndex = 4;
    // The -1 in place of a type id is what stops the insert; the record's TypeIndex appears in the
    // message.
    load.InsertLithRow(bh, -1, lith);
    EXPECT_EQ(status.caption(), "Bad Lithology type index: 4 with Borehole " + std::to_string(bh));
    EXPECT_EQ(py("SELECT count(*) FROM Lithology"), "0");
    {
        // An import's own run context takes the line in place of the status line.
        collecting_run_context context;
        load.set_run_context(context);
        TStratRowRec strat;
        strat.TypeIndex = 6;
        load.InsertStratRow(bh, -1, strat);
        load.InsertLithRow(bh, -1, lith);
        // The program's context goes back before the local one leaves its scope, so the loader
        // does not go on reporting to an object that is gone.
        load.set_run_context(program_run_context());
        EXPECT_EQ(context.texts(report_severity::status),
                  (std::vector<std::string>{"Bad Stratigraphy type index: 6 with Borehole " + std::to_string(bh),
                                            "Bad Lithology type index: 4 with Borehole " + std::to_string(bh)}));
        EXPECT_EQ(status.caption(), "Bad Lithology type index: 4 with Borehole " + std::to_string(bh));
        EXPECT_EQ(py("SELECT count(*) FROM Stratigraphy"), "0");
    }
    // The ByName inserts take a type name in place of an id and add the type if needed: Clay and
    // Till are not in their tables before these calls.
    load.InsertLithByName(bh, "Clay", 0, 2, "wet");
    load.InsertStratByName(bh, true, 0, 4, true, "Till");
    EXPECT_EQ(py("SELECT t.Name, l.Depth1, l.Depth2, l.Comment FROM Lithology l JOIN LithType t USING (LithTypeId)"),
              "Clay|0.0|2.0|wet");
    EXPECT_EQ(py("SELECT t.Name, s.Comment FROM Stratigraphy s JOIN StratType t USING (StratTypeId)"), "Till|");
    EXPECT_THROW(load.InsertAquiferRow(bh, {"not a date", 1, 2}), conversion_error);
    load.InsertAquiferRow(bh, {"2024-03-05", 1, 2});
    // A single row shows that the refused date wrote nothing; a date without a time is stored with
    // midnight.
    EXPECT_EQ(py("SELECT [Date] FROM Aquifer"), "2024-03-05 00:00:00");
}

TEST_F(ExchangeModule, ClearingRowsChecksItsTable)
{
    const int bh = load.InsertBorehole("C", true, 0, 0, 0, 10, 1, 0);
    load.InsertSurveyValues(bh, 0, 90, -60);
    // A plain try is used because the message itself is checked, which EXPECT_THROW cannot do.
    try {
        load.ClearBoreholeRows("Orientation", 0);
        ADD_FAILURE() << "no error for borehole 0";
    } catch (const database_error& e) {
        EXPECT_STREQ(e.what(), "Borehole ID was not set for Orientation");
    }
    // SQL cannot take a table name as a bound parameter, so the name has to be checked before it
    // goes into the statement. The row counted below is still there after both refusals.
    EXPECT_THROW(load.ClearBoreholeRows("Orientation] ; DELETE FROM [Location", bh), database_error);
    EXPECT_THROW(load.ClearTable("NoSuchTable"), database_error);
    EXPECT_EQ(py("SELECT count(*) FROM Orientation"), "1");
    // The table name matches ignoring case, and only that table loses the borehole's rows; the
    // Location row stays.
    load.ClearBoreholeRows("orientation", bh);
    EXPECT_EQ(py("SELECT count(*) FROM Orientation"), "0");
    EXPECT_EQ(py("SELECT count(*) FROM Location"), "1");
}

// The row counts of every table the deletion touches.
const char* const counted_tables =
    "SELECT (SELECT count(*) FROM Location), (SELECT count(*) FROM Orientation), (SELECT count(*) FROM Interval), "
    "(SELECT count(*) FROM Point), (SELECT count(*) FROM Lithology), (SELECT count(*) FROM Ouroboros), "
    "(SELECT count(*) FROM WellPick)";

TEST_F(ExchangeModule, DeletingABoreholeIsOneTransaction)
{
    const int keep = load.InsertBorehole("Keep", true, 0, 0, 0, 10, 1, 0);
    const int gone = load.InsertBorehole("Gone", true, 5, 5, 0, 10, 1, 0);
    const int itype = load.FindOrAddType("Resistivity", load_type_table::interval);
    const int ptype = load.FindOrAddType("Gamma", load_type_table::point);
    // Both boreholes get the same rows, so a delete that reached too far would show in the counts
    // of the one to keep.
    for (int bh : {keep, gone}) {
        load.InsertSurveyValues(bh, 0, 0, -90);
        load.InsertIntervalRow(bh, itype, {0, 1, 3});
        load.InsertPointRow(bh, ptype, {1, 2});
        load.InsertLithByName(bh, "Sand", 0, 5, "");
        sql("INSERT INTO Ouroboros (BhId, X, Y, Z, Depth) VALUES (" + std::to_string(bh) + ", 0, 0, 0, 0)");
    }
    sql("INSERT INTO WellPick (BhId) VALUES (" + std::to_string(gone) + ")");
    const std::string before = py(counted_tables);
    // The columns follow the order in counted_tables; WellPick is 1 because only the borehole to
    // be deleted has a pick.
    ASSERT_EQ(before, "2|2|2|2|2|2|1");

    // A failure in the middle (the Interval delete) takes every delete back.
    sql("CREATE TRIGGER refuse BEFORE DELETE ON Interval BEGIN SELECT RAISE(ABORT, 'interval rows are locked'); END");
    try {
        load.DeleteBorehole(gone);
        ADD_FAILURE() << "the failure was not passed on";
    } catch (const database_error& e) {
        EXPECT_NE(std::string(e.what()).find("interval rows are locked"), std::string::npos) << e.what();
    }
    // RAISE(ABORT) undoes only the statement that failed. Equal counts therefore show that
    // DeleteBorehole itself rolled back the deletes it had already made.
    EXPECT_EQ(py(counted_tables), before);

    // The same failure inside an importer's own transaction.
    {
        // SQLite does not nest BEGIN, so a failed delete in here must undo its own work only, and
        // leave the outer transaction open with the survey row added just before.
        TdmLoad::transaction outer(load);
        load.InsertSurveyValues(keep, 5, 0, -90);
        EXPECT_THROW(load.DeleteBorehole(gone), database_error);
        outer.commit();
    }
    EXPECT_EQ(py("SELECT count(*) FROM Orientation WHERE BhId=" + std::to_string(gone)), "1");
    // One survey row from the loop and one from the outer transaction: the failed delete did not
    // cost the importer its own work.
    EXPECT_EQ(py("SELECT count(*) FROM Orientation WHERE BhId=" + std::to_string(keep)), "2");

    sql("DROP TRIGGER refuse");
    load.DeleteBorehole(gone);
    // With the trigger gone each table loses the deleted borehole's row; Orientation keeps 2
    // because the other borehole has two survey rows by now.
    EXPECT_EQ(py(counted_tables), "1|2|1|1|1|1|0");
    EXPECT_EQ(py("SELECT DISTINCT BhId FROM Orientation"), std::to_string(keep));
}

TEST_F(ExchangeModule, AnUncommittedTransactionTakesItsRowsBack)
{
    const int bh = load.InsertBorehole("T", true, 0, 0, 0, 10, 1, 0);
    {
        // Leaving the block without commit() rolls back, so an importer that throws half way
        // leaves nothing behind. The borehole above was inserted before the transaction and stays.
        TdmLoad::transaction work(load);
        load.InsertSurveyValues(bh, 0, 0, -90);
        load.FindOrAddType("Lost", load_type_table::point);
    }
    EXPECT_EQ(py("SELECT (SELECT count(*) FROM Orientation), (SELECT count(*) FROM PointType)"), "0|0");
    // A name still in the index would give out the id of a row that no longer exists, and later
    // rows would point to it.
    EXPECT_EQ(load.FindTypeId(load_type_table::point, "Lost"), -1) << "the name index forgets it too";
}

TEST_F(ExchangeModule, TypeRangesFollowTheValues)
{
    const int bh = load.InsertBorehole("R", true, 0, 0, 0, 10, 1, 0);
    const int a = load.FindOrAddType("A", load_type_table::interval);
    const int b = load.FindOrAddType("B", load_type_table::interval);
    const int c = load.FindOrAddType("C", load_type_table::interval);
    const int p = load.FindOrAddType("P", load_type_table::point);
    // Switched on for every type first, so that the 0 set by the update can be told from a flag
    // that was never touched.
    sql("UPDATE IntervalType SET RangeChecking = 1");
    for (double v : {4.0, -2.5, 9.0}) load.InsertIntervalRow(bh, a, {0, 1, v});
    load.InsertIntervalRow(bh, c, {0, 1, 7});
    load.InsertPointRow(bh, p, {1, 0.5});
    load.InsertPointRow(bh, p, {2, 1.5});
    (void)b;
    load.UpdateTypeRanges();
    // A type with rows gets their smallest and largest value and loses its range check; for A that
    // is -2.5 and 9.0. B has no rows and keeps both its range and its flag.
    EXPECT_EQ(py("SELECT Name, MinValue, MaxValue, RangeChecking FROM IntervalType ORDER BY IntervalTypeId"),
              "A|-2.5|9.0|0\nB|0.0|0.0|1\nC|7.0|7.0|0");
    EXPECT_EQ(py("SELECT MinValue, MaxValue FROM PointType"), "0.5|1.5");
}

TEST_F(ExchangeModule, BitmapRows)
{
    const std::string folder = test_env::make_folder("Pictures");
    // The picture is 10 pixels wide and 100 rows high; the cases below count their header and
    // footer in these rows.
    ASSERT_TRUE(QImage(10, 100, QImage::Format_RGB32).save(QString::fromStdString(folder + "log.png")));
    struct bitmap_case {
        double depth1, depth2;
        int32_t header, footer;
        std::string file;
        bool ok;
        std::string messages;
        double adj1, adj2;
    };
    // Scale = 8 / 80 = 0.1: 10 header rows above 5, 10 rows below 13.
    const bitmap_case cases[] = {
        {5, 13, 10, 90, "log.png  ", true, "", 4, 14},
        {13, 5, 10, 90, "log.png", false, "Bitmap depths are reversed, depths were switched.\r\n", 4, 14},
        {5, 15, 0, 0, "log.png", true, "", 5, 15},  // a footer of 0 is the picture's last row
        {5, 5, 20, 20, "log.png", false, "Bitmap interval has no thickness.\r\nBitmap header and footer are the same row.\r\n", 0, 0},
        {5, 13, 0, 0, "missing.png", false, "Bitmap \"" + folder + "missing.png\" was not found. \r\n", 0, 0},
    };
    for (const bitmap_case& c : cases) {
        TBitmapRowRec row;
        row.Depth1 = c.depth1;
        row.Depth2 = c.depth2;
        row.Header = c.header;
        row.Footer = c.footer;
        row.Filename = c.file;
        // The old text must be replaced, not added to, even when there is nothing to report.
        std::string messages = "old";
        // The folder goes in without its closing separator, yet the message for a missing file
        // shows the full path. A false result means there is something to report, not that the row
        // is unusable: reversed depths are switched and still get their adjusted values.
        const bool ok = load.CheckBitmapRow(folder.substr(0, folder.size() - 1), messages, row);
        EXPECT_EQ(ok, c.ok) << c.file << c.depth1;
        EXPECT_EQ(messages, c.messages) << c.file << c.depth1;
        if (c.adj1 != 0 || c.adj2 != 0) {
            EXPECT_EQ(row.Height, 100);
            EXPECT_EQ(row.Width, 10);
            EXPECT_NEAR(row.Depth1Adj, c.adj1, 1e-9) << c.depth1;
            EXPECT_NEAR(row.Depth2Adj, c.adj2, 1e-9) << c.depth1;
        }
    }
}

TEST_F(ExchangeModule, TheCommandsMakeThisModule)
{
    register_exchange_commands();
    const auto* make = find_routine(routine::TdmLoad);
    ASSERT_TRUE(make);
    // The registry holds a function that makes the module and hands over its ownership, so callers
    // need only know the base type; the cast below checks which class was made.
    std::unique_ptr<exchange_data_module> module = (*make)();
    auto* made = dynamic_cast<TdmLoad*>(module.get());
    ASSERT_TRUE(made);
    // A newly made module has no connection open until it has been given a file and used.
    EXPECT_FALSE(made->connection_open());
    made->set_connection_string(file);
    // The id is 1 because the project is new and this is its first borehole.
    EXPECT_EQ(made->InsertBorehole("Made", true, 0, 0, 0, 1, 1, 0), 1);
    EXPECT_TRUE(made->connection_open());
    // The registry outlives the fixture, so it is emptied here to keep the registration out of
    // later tests.
    clear_registered_routines();
}

} // namespace
