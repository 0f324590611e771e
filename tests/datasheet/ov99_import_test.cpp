// The previous-generation datasheet import over a project: a fixture
// datasheet with lithology, geochemistry, log and zone files, the column
// choices of the dialog, and Python's sqlite3 reading what was written.
#include "datasheet/ov99_import.h"

#include <gtest/gtest.h>

#include <array>
#include <filesystem>
#include <string>
#include <vector>

#include "boreholedb/data_module.h"
#include "boreholedb/routine_ids.h"
#include "commands/program_routines.h"
#include "core/ini_store.h"
#include "core/message_box.h"
#include "core/run_context.h"
#include "core/settings_store.h"
#include "core/datasheet_grid.h"
#include "core/utilities_datasheet.h"
#include "exchange/load_data_module.h"
#include "tests/boreholedb/dictionary_test_support.h"
#include "tests/boreholedb/project_test_support.h"
#include "tests/support/test_env.h"

namespace {

using lines = std::vector<std::string>;

// Runs the import of an old datasheet into a fresh project and compares the database it leaves
// with expected rows. The fixture writes a datasheet, its header built from column_block, plus the
// lithology, chemistry, log and zone files its first row names; steps() then stands in for the
// file chooser and the dialog, and a separate Python process reads the result. Other tests skip
// the full run and drive ov99_import_state themselves, in the order FormShow, btnOKClick,
// ImportRows. The utilities sheet, type letters, settings and input hooks are global, so a test
// that changes them must not leave its changes behind.
std::string column_block(int index, const std::string& title, char letter)
{
    return "\t<COLUMN>\r\n\t\t<INDEX>\r\n\t\t" + std::to_string(index) + "\r\n\t\t</INDEX>\r\n\t\t<TITLE>\r\n\t\t" +
           title + "\r\n\t\t</TITLE>\r\n\t\t<WIDTH>\r\n\t\t64\r\n\t\t</WIDTH>\r\n\t\t<TYPE>\r\n\t\t" + letter +
           "\r\n\t\t</TYPE>\r\n\t</COLUMN>\r\n";
}

// Columns: Name, Easting, Northing, Elevation, TD (text), Symbol (S),
// Lith (R), Chem (I), Logs (U), Zone (Z), A, B, C (text: units).
const std::vector<std::pair<std::string, char>> fixture_columns = {
    {"Name", 'T'}, {"Easting", 'T'}, {"Northing", 'T'}, {"Elevation", 'T'}, {"TD", 'T'}, {"Symbol", 'S'},
    {"Lith", 'R'}, {"Chem", 'I'},    {"Logs", 'U'},     {"Zone", 'Z'},      {"A", 'T'},  {"B", 'T'},
    {"C", 'T'}};

// Owns what one test needs: the project folder, the database path, a TdmLoad on that database and
// copies of the global sheet state. SetUp builds the project anew for each test, so expected rows
// can be written out in full.
struct Ov99Import : ::testing::Test {
    void SetUp() override
    {
        // The run's own utilities datasheet is shared by the tests of the
        // program: it is put back as it was afterwards.
        saved_sheet = utilities_datasheet();
        // Letters and column kinds live outside the grid, so restoring the sheet alone would leave
        // them out of step with its columns.
        saved_letters = datasheet_column_type_letters;
        saved_kinds = utilities_column_kinds();
        project_test::prepare_user_folder();
        folder = project_test::new_project_folder("Project");
        // The data module has to be started on the new folder before dm can be asked for its
        // connection string below.
        project_test::start_data_module(folder);
        settings_store = std::make_unique<ini_store>();
        database = dm->ConnectionString();
        // The routine captures this fixture, so TearDown has to unregister it before the object
        // goes away.
        register_routine(routine::Tdm::ConnectionString, [this] { return database; });
        load.set_connection_string(database);
        // Emptied so that the rows inserted next, with their fixed ids, are the sole content the
        // import meets.
        for (const char* table : {"IntervalType", "PointType", "StratType", "Location"})
            sql(std::string("Delete from ") + table);
        // Three types against five values in bh1.chm: the first three values take these names, and
        // the other two make the import add "Track 4" and "Track 5".
        sql("Insert into IntervalType (IntervalTypeId, Name, MinValue, MaxValue) Values (1, 'Cu', 0, 0), "
            "(2, 'Zn', 0, 0), (3, 'Pb', 0, 0)");
        sql("Insert into PointType (PointTypeId, Name, MinValue, MaxValue) Values (1, 'Gamma', 0, 0)");
        // Holds 1 in its numeric fields except the colour, so a test sees at once if the import
        // overwrites this borehole instead of adding a renamed one.
        sql("Insert into Location (Name, Enabled, Easting, Northing, Elevation, TotalDepth, SymbolTypeId, Color) "
            "Values ('BH-1', 1, 1, 1, 1, 1, 1, 0)");
        // The fixture holds no open connection while the import and the Python process work on the
        // same database file.
        load.close_connection();
        data = folder + "/";
        std::filesystem::create_directories(data);
        // The table names the units A, B and C, matching the titles of the last three datasheet
        // columns. Without this file the import fails before the dialog.
        test_env::write_file(folder + "/Stratigraphy.tab", "A\r\nB\r\nC\r\n");
        // Fields are top, base, type and comment. The second line has no comment, which must end
        // up as an empty one.
        test_env::write_file(data + "bh1.lit", "0\t120\tSand\tdry\r\n120\t300\tClay\r\n");
        // One depth range followed by five values, which become five Interval rows sharing the
        // range 10 to 20.
        test_env::write_file(data + "bh1.chm", "10\t20\t1\t2\t3\t4\t5\r\n");
        test_env::write_file(data + "bh1.log", "50\t7\r\n");
        // SYMBOL and TEXT lines both go to the Symbol table, a TEXT line with symbol 0; PATTERN
        // lines go to the Pattern table.
        test_env::write_file(data + "bh1.zon", "SYMBOL:\t30\t4\twater\r\nTEXT:\t40\tnote\r\n"
                                               "PATTERN:\t50\t60\t9\t2\tband\r\n");
        std::string text = "<HEADER>\r\n";
        // Datasheet columns are numbered from 1, hence i + 1.
        for (size_t i = 0; i < fixture_columns.size(); ++i)
            text += column_block(static_cast<int>(i + 1), fixture_columns[i].first, fixture_columns[i].second);
        text += "</HEADER>\r\n";
        // Row 1 repeats a name of the project; row 2 has no name and is
        // ignored; row 3's name is only forbidden characters and its
        // easting is 0. Units A (900: depth 100), B (none), C (800: 200).
        text += "BH-1\t500\t600\t1000\t300\t7/255\tbh1.lit\tbh1.chm\tbh1.log\tbh1.zon\t900\t\t800\r\n";
        text += "\t1\t2\t3\t4\r\n";
        text += "\"*/\t0\t600\t1000\t300\t\t\t\t\t\t900\t\t800\r\n";
        atd = data + "old.atd";
        test_env::write_file(atd, text);
        // Differs from the file that choose_file returns, so tests can tell the sheet's own name
        // from the chosen one.
        settings_store->write_string("GENERAL", "ATD_FILE_NAME", folder + "/current.atd");
        // Names a table other than the project's, to show that the import puts the setting back
        // when it is done.
        settings_store->write_string("TABLES", "STRATIGRAPHY_TABLE", "/kept/Strat.tab");
    }
    void TearDown() override
    {
        // Undoes SetUp from the outside in: first the routine that points at this fixture, then
        // the connection, then the data module, and last the global sheet state, so the next test
        // starts with what this one found.
        unregister_routine(routine::Tdm::ConnectionString.name);
        load.close_connection();
        project_test::end_data_module();
        utilities_datasheet() = saved_sheet;
        datasheet_column_type_letters = saved_letters;
        utilities_column_kinds() = saved_kinds;
    }
    // A failed ASSERT leaves this helper but not the test that called it, so the test runs on with
    // the statement missing.
    void sql(const std::string& text) { ASSERT_TRUE(load.connection().execute(text)) << load.connection().last_error(); }
    // The query's rows as python prints them, one line each.
    lines py(const std::string& query)
    {
        // Prints NULL as nothing, joins fields with a bar and formats floats with %g, so a stored
        // 500.0 reads 500 and a missing comment leaves an empty field.
        const std::string script = "import sqlite3,sys\n"
                                   "c=sqlite3.connect(sys.argv[1])\n"
                                   "for r in c.execute(sys.argv[2]): print('|'.join('' if v is None else "
                                   "('%g' % v if isinstance(v, float) else str(v)) for v in r))\n";
        test_env::write_file(test_env::home() + "/q.py", script);
        int status = 0;
        // Queries contain spaces and quotes, so each argument is quoted for the shell.
        const std::string out = dictionary_test::run_command(
            "/usr/bin/python3 " + dictionary_test::shell_quoted(test_env::home() + "/q.py") + " " +
                dictionary_test::shell_quoted(database) + " " + dictionary_test::shell_quoted(query),
            &status);
        EXPECT_EQ(status, 0) << query;
        lines rows;
        size_t start = 0;
        // Splits at line ends. The output "1\n" gives the single row "1", since start then equals
        // the size and the loop stops; no output gives no rows. A last line without a line end is
        // still taken.
        while (start < out.size()) {
            const size_t end = out.find('\n', start);
            rows.push_back(out.substr(start, end - start));
            if (end == std::string::npos) break;
            start = end + 1;
        }
        return rows;
    }
    // The dialog's default choices with the modes of the fixture.
    ov99_run_steps steps(bool include_blank, lines* dialog_lists = nullptr)
    {
        ov99_run_steps s;
        // Keeps the name the import proposes, then answers with the fixture's file. atd is read
        // when the import calls, so a test may point it elsewhere beforehand.
        s.choose_file = [this](std::string& file) {
            chosen_from = file;
            file = atd;
            return true;
        };
        // dialog_lists is copied as a pointer, so the caller's vector has to outlive the run.
        s.show_dialog = [=, this](ov99_import_state& state, TdmLoad&, const ov99_lists& lists,
                                  ov99_selection& selection) {
            if (dialog_lists) {
                for (const auto& l : {lists.text_columns, lists.symbol_columns, lists.file_columns}) {
                    std::string joined;
                    for (const std::string& t : l) joined += t + ",";
                    dialog_lists->push_back(joined);
                }
                // Packs the preselected list positions into one string. "012/5/7/0123" means name,
                // easting and northing at 0, 1 and 2, elevation at 5 (A), total depth at 7 (C),
                // and the four file columns at 0 to 3.
                dialog_lists->push_back(std::to_string(lists.name) + std::to_string(lists.easting) +
                                        std::to_string(lists.northing) + "/" + std::to_string(lists.elevation) +
                                        "/" + std::to_string(lists.total_depth) + "/" +
                                        std::to_string(lists.lithology) + std::to_string(lists.geochem) +
                                        std::to_string(lists.geophys) + std::to_string(lists.zone));
                std::string checks;
                // One digit for each entry of strat_checked: "00000111" means that of the eight
                // text columns just A, B and C are ticked.
                for (bool c : lists.strat_checked) checks += c ? "1" : "0";
                dialog_lists->push_back(checks);
            }
            selection.name = "Name";
            selection.easting = "Easting";
            selection.northing = "Northing";
            // Elevation and total depth are set by title because the preselected columns would be
            // A and C.
            selection.elevation = "Elevation";
            selection.total_depth = "TD";
            selection.total_depth_mode = 1;
            selection.symbol = "Symbol";
            // File columns use the dialog's own preselection as an index without a check, so a
            // sheet used with these steps needs a file column preselected for each of the four
            // kinds.
            selection.lithology = lists.file_columns[static_cast<size_t>(lists.lithology)];
            selection.lithology_mode = 1;
            selection.geochem = lists.file_columns[static_cast<size_t>(lists.geochem)];
            selection.geochem_mode = 1;
            selection.geophys = lists.file_columns[static_cast<size_t>(lists.geophys)];
            selection.geophys_mode = 1;
            selection.zone = lists.file_columns[static_cast<size_t>(lists.zone)];
            selection.zone_mode = 1;
            selection.strat_units = {"A", "B", "C"};
            selection.include_blank = include_blank;
            return state.btnOKClick(selection).empty();
        };
        return s;
    }

    std::string folder, data, atd, database, chosen_from;
    TdmLoad load;
    datasheet_grid saved_sheet;
    std::array<char, datasheet_letter_count> saved_letters{};
    datasheet_column_kinds saved_kinds{};
};

TEST_F(Ov99Import, RowsBecomeBoreholesWithTheirFiles)
{
    lines dialog;
    message_scope messages;
    EXPECT_FALSE(run_ov99_import(steps(true, &dialog), read_ov99_options(), program_run_context()).failed());
    EXPECT_EQ(chosen_from, folder + "/current.atd");
    // The lists of the dialog and what it selects first: the elevation is
    // the column titled like the first stratigraphy type, the total depth
    // the one titled like the last.
    EXPECT_EQ(dialog, (lines{"Name,Easting,Northing,Elevation,TD,A,B,C,-None-,", "Symbol,-None-,",
                             "Lith,Chem,Logs,Zone,-None-,", "012/5/7/0123", "00000111"}));

    // BH-1 of the project is untouched and row 1 is stored as BH-1_a, with 7/255 split into symbol
    // 7 and colour 255. The name of row 3 cleans to nothing and becomes BH3, after its row number;
    // with easting 0 it is stored with Enabled 0.
    EXPECT_EQ(py("SELECT Name, Enabled, Easting, Northing, Elevation, TotalDepth, SymbolTypeId, Color FROM Location "
                 "ORDER BY BhId"),
              (lines{"BH-1|1|1|1|1|1|1|0", "BH-1_a|1|500|600|1000|300|7|255", "BH3|0|0|600|1000|300|14|0"}));
    const std::string first = "(SELECT BhId FROM Location WHERE Name = 'BH-1_a')";
    EXPECT_EQ(py("SELECT t.Name, l.Depth1, l.Depth2, l.Comment FROM Lithology l JOIN LithType t USING (LithTypeId) "
                 "WHERE l.BhId = " + first + " ORDER BY l.Depth1"),
              (lines{"Sand|0|120|dry", "Clay|120|300|"}));
    // Ordered by value, the rows show which file column went to which type.
    EXPECT_EQ(py("SELECT t.Name, i.Depth1, i.Depth2, i.Value FROM Interval i JOIN IntervalType t USING "
                 "(IntervalTypeId) ORDER BY i.Value"),
              (lines{"Cu|10|20|1", "Zn|10|20|2", "Pb|10|20|3", "Track 4|10|20|4", "Track 5|10|20|5"}));
    EXPECT_EQ(py("SELECT t.Name, p.Depth, p.Value FROM Point p JOIN PointType t USING (PointTypeId)"),
              lines{"Gamma|50|7"});
    EXPECT_EQ(py("SELECT Depth, SymbolTypeId, Color, Comment FROM Symbol ORDER BY Depth"),
              (lines{"30|4|0|water", "40|0|0|note"}));
    EXPECT_EQ(py("SELECT Depth1, Depth2, PatternTypeId, PatternSize, Background, Comment FROM Pattern"),
              lines{"50|60|9|2|16776960|band"});
    // Depth is elevation minus cell value: A starts at 1000 - 900 = 100 and C at 1000 - 800 = 200.
    // A unit ends where the next begins, and the last ends at the total depth 300. B has no value,
    // so it takes C's top and gets no thickness, 200 to 200.
    EXPECT_EQ(py("SELECT l.Name, t.Name, s.Depth1, s.Depth2 FROM Stratigraphy s JOIN StratType t USING (StratTypeId) "
                 "JOIN Location l USING (BhId) ORDER BY l.Name, s.Depth1, s.Depth2"),
              (lines{"BH-1_a|A|100|200", "BH-1_a|B|200|200", "BH-1_a|C|200|300", "BH3|A|100|200", "BH3|B|200|200",
                     "BH3|C|200|300"}));
    // The blank name asked once, and the default answer skipped the row.
    ASSERT_EQ(messages.questions.size(), 1u);
    EXPECT_EQ(messages.questions[0].text,
              "The Borehole ID on line 2 is blank.\r\n\r\nEnter OK to enter a name or Ignore to skip this data.");
    // The project's table stays, and so does the setting that named another.
    EXPECT_TRUE(std::filesystem::exists(folder + "/Stratigraphy.tab"));
    EXPECT_EQ(settings_store->read_string("TABLES", "STRATIGRAPHY_TABLE", ""), "/kept/Strat.tab");
    EXPECT_EQ(settings_store->read_string("GENERAL", "ATD_FILE_NAME", ""), atd);
    // A Tag of 0 means the loaded sheet counts as unmodified, so a next import would not ask to
    // save it.
    EXPECT_EQ(utilities_datasheet().Tag, 0);
}

TEST_F(Ov99Import, UnitsWithoutDepthAreLeftOutWithoutTheFlag)
{
    message_scope messages;
    run_ov99_import(steps(false), read_ov99_options(), program_run_context());
    // B is gone, but A still ends at 200, because its base comes from C, the next unit with a
    // depth.
    EXPECT_EQ(py("SELECT l.Name, t.Name, s.Depth1, s.Depth2 FROM Stratigraphy s JOIN StratType t USING (StratTypeId) "
                 "JOIN Location l USING (BhId) WHERE l.Name = 'BH-1_a' ORDER BY s.Depth1"),
              (lines{"BH-1_a|A|100|200", "BH-1_a|C|200|300"}));
}

TEST_F(Ov99Import, TheDialogsWarningsAndCancelImportNothing)
{
    {
        // Cancel in the dialog.
        ov99_run_steps s = steps(true);
        // Replaces only the dialog; the file chooser still delivers the fixture's datasheet, so
        // the run gets as far as the dialog.
        s.show_dialog = [](ov99_import_state&, TdmLoad&, const ov99_lists&, ov99_selection&) { return false; };
        message_scope messages;
        // Cancel is no failure.
        EXPECT_FALSE(run_ov99_import(s, read_ov99_options(), program_run_context()).failed());
        EXPECT_EQ(py("SELECT count(*) FROM Location"), lines{"1"});
        EXPECT_TRUE(std::filesystem::exists(folder + "/Stratigraphy.tab"));
        // The types of the table are loaded all the same.
        EXPECT_EQ(py("SELECT Name FROM StratType ORDER BY Name"), (lines{"A", "B", "C"}));
    }
    {
        datasheet_grid grid(4, 3);
        set_datasheet_column(grid, 1, "Name", 64, 'T');
        set_datasheet_column(grid, 2, "X", 64, 'T');
        ov99_import_state state(grid, data);
        state.FormShow({});
        ov99_selection none;
        EXPECT_EQ(state.btnOKClick(none), "No columns have been selected for import.");
        ov99_selection no_name;
        no_name.easting = "X";
        EXPECT_EQ(state.btnOKClick(no_name), "A \"Borehole Name\" column must be selected to import.");
        // The refused selection named X, yet leaves no column marked, so the next attempt starts
        // clean.
        EXPECT_EQ(state.marks, 0);
        EXPECT_EQ(state.columns[2].usage, 0);
        ov99_selection named;
        named.name = "Name";
        named.easting = "X";
        EXPECT_EQ(state.btnOKClick(named), "");
        EXPECT_EQ(state.name_column, 1);
        // Name and X are counted once each; the refused attempts add nothing.
        EXPECT_EQ(state.marks, 2);
    }
}

TEST_F(Ov99Import, AProjectWithoutItsStratigraphyTableEndsBeforeTheDialog)
{
    std::filesystem::remove(folder + "/Stratigraphy.tab");
    ov99_run_steps s = steps(true);
    bool shown = false;
    // The assignment records the call and also returns true, so a dialog shown by mistake would be
    // confirmed and noticed.
    s.show_dialog = [&](ov99_import_state&, TdmLoad&, const ov99_lists&, ov99_selection&) { return shown = true; };
    message_scope messages;
    // The missing table fails the import.
    EXPECT_TRUE(run_ov99_import(s, read_ov99_options(), program_run_context()).failed());
    EXPECT_FALSE(shown);
    EXPECT_EQ(messages.texts(),
              lines{"Error: Stratigraphy table (" + folder + "/Stratigraphy.tab) does not exist."});
    EXPECT_EQ(py("SELECT count(*) FROM Location"), lines{"1"});
}

TEST_F(Ov99Import, ADatasheetThatDoesNotLoadFailsTheImportBeforeTheDialog)
{
    // A file that is not there, and a folder in the file's place.
    for (const bool folder_in_place : {false, true}) {
        SCOPED_TRACE(folder_in_place);
        atd = data + "broken.atd";
        // The path stays absent in the first pass; in the second it exists but is a folder, which
        // cannot be read as a datasheet.
        if (folder_in_place) std::filesystem::create_directories(atd);
        ov99_run_steps s = steps(true);
        bool shown = false;
        s.show_dialog = [&](ov99_import_state&, TdmLoad&, const ov99_lists&, ov99_selection&) { return shown = true; };
        message_scope messages;
        const io_error outcome = run_ov99_import(s, read_ov99_options(), program_run_context());
        // The load has told why, naming the file.
        EXPECT_TRUE(outcome.failed());
        EXPECT_FALSE(shown);
        // Looks through the collected messages instead of at a fixed place, since what matters is
        // that one of them names the file.
        bool named = false;
        for (const std::string& t : messages.texts()) named = named || t.find("broken.atd") != std::string::npos;
        EXPECT_TRUE(named);
        EXPECT_EQ(py("SELECT count(*) FROM Location"), lines{"1"});
    }
    std::filesystem::remove(atd);
}

TEST_F(Ov99Import, TypedNamesAreCleanedAndAskedAgainWhenTooShort)
{
    datasheet_grid grid(4, 4);
    set_datasheet_column(grid, 1, "Name", 64, 'T');
    set_datasheet_column(grid, 2, "X", 64, 'T');
    // SetCell takes column, then row. Row 1 has an X value but no name, which triggers the
    // question; rows 2 and 3 have names that differ only in case.
    grid.SetCell(2, 1, "5");
    grid.SetCell(1, 2, "BH-1");
    grid.SetCell(1, 3, "bh-1");
    ov99_import_state state(grid, data);
    state.FormShow({});
    ov99_selection s;
    s.name = "Name";
    s.easting = "X";
    ASSERT_EQ(state.btnOKClick(s), "");
    lines asked;
    lines typed{"ab", "Well:9*"};
    // Answers the name prompt from the typed list and cancels once that is used up, so an
    // unexpected extra prompt cannot loop for ever. The hook is global and refers to local
    // variables, so it has to be reset before the test ends.
    ov99_import_hooks().input_query = [&](const std::string& caption, const std::string& prompt, std::string& text) {
        asked.push_back(caption + "|" + prompt + "|" + text);
        if (typed.empty()) return false;
        text = typed.front();
        typed.erase(typed.begin());
        return true;
    };
    message_scope messages;
    // OK on the blank-name question opens the input; the default answer would skip the row.
    messages.answer = dialog_result::ok;
    // The list holds the names already in the project. btnOKClick has to accept the selection
    // first, as it fills in the column choices used here.
    state.ImportRows(load, s, {"BH-1"}, program_run_context());
    ov99_import_hooks() = {};
    // "ab" is too short and asked again with "invalid"; "Well:9*" loses its
    // forbidden characters and the user is told.
    EXPECT_EQ(asked, (lines{"Borehole Name|Name|", "Borehole Name|Name|invalid"}));
    EXPECT_EQ(messages.texts().back(),
              "The Borehole ID on row 1, \"Well:9*\", is an invalid name and has been replaced by \"Well9\".");
    load.close_connection();
    // The names taken so far count: the second "BH-1" gets "_a" twice.
    EXPECT_EQ(py("SELECT Name, Easting FROM Location ORDER BY BhId"),
              (lines{"BH-1|1", "Well9|5", "BH-1_a|0", "bh-1_a_a|0"}));
}

TEST_F(Ov99Import, AnElevationOfZeroIsAskedForOrSkipsTheRow)
{
    datasheet_grid grid(4, 4);
    set_datasheet_column(grid, 1, "Name", 64, 'T');
    set_datasheet_column(grid, 2, "Elev", 64, 'T');
    set_datasheet_column(grid, 3, "A", 64, 'T');
    grid.SetCell(1, 1, "Asked");
    grid.SetCell(2, 1, "0");
    grid.SetCell(3, 1, "200");
    grid.SetCell(1, 2, "Skipped");
    grid.SetCell(2, 2, "x");
    grid.SetCell(3, 2, "200");
    ov99_import_state state(grid, data);
    state.FormShow({});
    ov99_selection s;
    s.name = "Name";
    s.elevation = "Elev";
    s.strat_units = {"A"};
    ASSERT_EQ(state.btnOKClick(s), "");
    // ImportRows is called directly here, so the unit's type is inserted by hand; in a full run it
    // comes from the stratigraphy table.
    sql("Insert into StratType (Name) Values ('A')");
    lines asked;
    // The first entry is no number and is asked for again; the second is accepted for row 1.
    // Nothing is left for row 2, whose prompt is thereby cancelled and its row skipped.
    lines typed{"abc", "250"};
    ov99_import_hooks().input_query = [&](const std::string& caption, const std::string& prompt, std::string& text) {
        asked.push_back(caption + "|" + prompt + "|" + text);
        if (typed.empty()) return false;  // the second row's entry is cancelled
        text = typed.front();
        typed.erase(typed.begin());
        return true;
    };
    message_scope messages;
    messages.answer = dialog_result::ok;
    state.ImportRows(load, s, {}, program_run_context());
    ov99_import_hooks() = {};
    // The repeated prompt offers the rejected text again. Row 2's cell holds "x", which reads as 0
    // and is offered as such.
    EXPECT_EQ(asked, (lines{"Enter Elevation|Elevation|0", "Enter Elevation|Elevation|abc", "Enter Elevation|Elevation|0"}));
    ASSERT_GE(messages.questions.size(), 1u);
    EXPECT_EQ(messages.questions[0].text,
              "The Elevation(KB) for row 1 is invalid and\r\nis needed to convert elevations to depth.\r\n\r\n"
              "Press OK to enter an elevation or Ignore to skip this row.");
    bool told = false;
    for (const std::string& t : messages.texts()) told = told || t == "abc is not a valid elevation.";
    EXPECT_TRUE(told);
    load.close_connection();
    // The stratigraphy top is the elevation entered minus the unit's value.
    EXPECT_EQ(py("SELECT l.Name, l.Elevation, s.Depth1 FROM Location l LEFT JOIN Stratigraphy s USING (BhId) "
                 "ORDER BY l.BhId"),
              (lines{"BH-1|1|", "Asked|250|50"}));
}

TEST_F(Ov99Import, OnlyTheFirst49ColumnsAreOffered)
{
    datasheet_grid grid(60, 2);
    for (int c = 1; c <= 55; ++c) set_datasheet_column(grid, c, "C" + std::to_string(c), 64, 'T');
    ov99_import_state state(grid, data);
    const ov99_lists lists = state.FormShow({});
    // 49 titles plus the "-None-" entry make 50, although the sheet has 55 titled columns.
    ASSERT_EQ(lists.text_columns.size(), 50u);
    EXPECT_EQ(lists.text_columns[48], "C49");
    ov99_selection s;
    s.name = "C50";
    // C50 exists in the sheet but lies past the limit, so it counts as no selection at all, not as
    // a missing borehole name.
    EXPECT_EQ(state.btnOKClick(s), "No columns have been selected for import.");
}

TEST_F(Ov99Import, CancelAtTheSaveQuestionKeepsTheModifiedSheet)
{
    // Marks the shared sheet as modified, which makes the import ask about saving before it loads
    // another file.
    utilities_datasheet().Tag = 1;
    message_scope messages;
    messages.answer = dialog_result::cancel;
    bool shown = false;
    ov99_run_steps s = steps(true);
    s.show_dialog = [&](ov99_import_state&, TdmLoad&, const ov99_lists&, ov99_selection&) { return shown = true; };
    run_ov99_import(s, read_ov99_options(), program_run_context());
    EXPECT_FALSE(shown);
    ASSERT_EQ(messages.questions.size(), 1u);
    EXPECT_EQ(messages.questions[0].text, "Do you want to save the modified data?");
    // The sheet's own file name stays, so a later save does not write over
    // the chosen file.
    EXPECT_EQ(settings_store->read_string("GENERAL", "ATD_FILE_NAME", ""), folder + "/current.atd");
    EXPECT_EQ(utilities_datasheet().Tag, 1);
    // Cleared by hand so the modified mark does not outlive this test.
    utilities_datasheet().Tag = 0;
}

} // namespace
