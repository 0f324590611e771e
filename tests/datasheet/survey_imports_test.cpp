// The field survey imports: laser rangefinder records, EM38 lines and
// dumps, magnetometer dumps, HYPACK logs and MODPATH pathlines.
#include <gtest/gtest.h>

#include <filesystem>

#include <cmath>
#include <string>
#include <vector>

#include "commands/program_routines.h"
#include "core/global_obj.h"
#include "core/globals.h"
#include "core/message_box.h"
#include "core/number_text.h"
#include "core/run_context.h"
#include "core/services.h"
#include "core/settings_store.h"
#include "core/datasheet_grid.h"
#include "datasheet/em38_import.h"
#include "datasheet/hypack_import.h"
#include "datasheet/import_options.h"
#include "datasheet/laser_import.h"
#include "datasheet/magnetometer_import.h"
#include "datasheet/modpath_import.h"
#include "tests/datasheet/sheet_fixture.h"
#include "tests/support/test_env.h"

namespace {

using strings = std::vector<std::string>;

// Cell takes the column first and the row second, while this helper takes the row first. Both
// first and last are included, so (g, 1, 1, 3) gives columns 1, 2 and 3 of row 1. Row 0 holds the
// titles.
strings survey_cells(const datasheet_grid& g, int row, int first, int last)
{
    strings out;
    for (int c = first; c <= last; ++c) out.push_back(g.Cell(c, row));
    return out;
}

// The expected texts depend on process-wide state: the number separators, the settings store, the
// registered routines and global_obj. SetUp fixes the separators and TearDown undoes what a test
// may have changed, so that tests don't depend on their order.
struct SurveyImport : sheet_fixture {
    collecting_run_context context;
    // Ten columns and three data rows. Tests that need a clean sheet for a second import make a
    // grid of their own.
    datasheet_grid grid{10, 3};
    locale_separators saved_seps;
    void SetUp() override
    {
        sheet_fixture::SetUp();
        // Expected cells such as "1,234" and "110.0" need a point for decimals and a comma for
        // thousands, whatever the machine's locale is. The old pair is kept so that TearDown can
        // put it back.
        saved_seps = current_locale_separators();
        set_locale_separators({".", ","});
    }
    void TearDown() override
    {
        set_locale_separators(saved_seps);
        // The error log test registers a lambda that captures one of its local strings by
        // reference. The routine must therefore not outlive the test body, so it is dropped here
        // for all tests, whether or not they registered it.
        unregister_routine(routine::open_with_shell.name);
        global_obj.reset();
        sheet_fixture::TearDown();
    }
    // The test's folder as the project folder (a database file that opens).
    void use_folder_as_project()
    {
        // The last assertion compares this text with project_folder(), so a trailing slash is cut
        // off first: "/tmp/a/" becomes "/tmp/a".
        const std::string project = folder.back() == '/' ? folder.substr(0, folder.size() - 1) : folder;
        test_env::write_file(database_file_of(project), "");
        // The database file written above is empty. The hook reports success without looking at
        // it, so no real database is needed to set a project folder.
        core_hooks().project_database.open_database = [](const std::string&) { return true; };
        global_obj = std::make_unique<TGlobalObj>();
        global_obj->SetProjectFolder(project);
        // A fatal assertion leaves just this helper, not the test that called it. Callers wrap the
        // call in ASSERT_NO_FATAL_FAILURE so that they stop as well.
        ASSERT_EQ(project_folder(), project);
    }
    // The content comes first and the name second. The full path is returned, so a call can stand
    // directly where an import expects its file name.
    std::string file(const std::string& bytes, const std::string& name)
    {
        const std::string path = folder + "/" + name;
        test_env::write_file(path, bytes);
        return path;
    }
};

// Every LA_IMPORT key, so that reading them asks nothing.
void write_laser_settings(const std::string& source)
{
    const std::string s = "LA_IMPORT";
    settings_store->write_string("TABLES", "COLOR_NAME_TABLE", test_env::data_folder() + "/none.tab");
    settings_store->write_string(s, "SOURCE_FILE", source);
    for (const char* k : {"X_INSTRUMENT", "Y_INSTRUMENT", "Z_INSTRUMENT"}) settings_store->write_float(s, k, 1);
    // The columns are in reverse order here, X in 3 and Z in 1, while laser() sets 1, 2, 3. A test
    // that runs the command through the settings thus shows that the stored columns are really
    // used.
    settings_store->write_integer(s, "X_COLUMN", 3);
    settings_store->write_integer(s, "Y_COLUMN", 2);
    settings_store->write_integer(s, "Z_COLUMN", 1);
    settings_store->write_integer(s, "ID_COLUMN", 4);
    settings_store->write_integer(s, "SYMBOL_COLUMN", 5);
    settings_store->write_integer(s, "STARTING_ID", 1);
    settings_store->write_integer(s, "STARTING_ROW", 1);
    settings_store->write_integer(s, "DECIMALS", 0);
    settings_store->write_string(s, "SYMBOL", "2/255");
    for (const char* k : {"SAVE_IDS", "SAVE_SYMBOL", "SHOW_ERRORS", "LA_FORMAT"}) settings_store->write_bool(s, k, false);
}

TAtlanta laser(datasheet_grid& grid, const std::string& source, const std::string& log)
{
    // The settings must be written before the options are read from them in the next statement.
    // Most values are then replaced on the object; la_format, the starting id and row and the save
    // flags keep what the settings gave unless a test changes them.
    write_laser_settings(source);
    TAtlanta t(grid, read_laser_import_options());
    t.file_name = source;
    t.log_file = log;
    t.x_instrument = 100;
    t.y_instrument = 200;
    t.z_instrument = 50;
    t.x_column = 1;
    t.y_column = 2;
    t.z_column = 3;
    t.id_column = 4;
    t.symbol_column = 5;
    t.decimals = 3;
    return t;
}

} // namespace

// ---- Laser rangefinder ----

TEST_F(SurveyImport, LaserShotsBecomePointsAroundTheInstrument)
{
    // The fourth field is the azimuth and the seventh the inclination. Without LA_FORMAT the
    // inclination counts from straight up: 60 means 30 degrees above level, so 10 units give
    // 10*cos 30 = 8.66 north and 10*sin 30 = 5 up. With LA_FORMAT it counts from straight down, so
    // 0 lowers Z from 50 to 40.
    const struct {
        bool la_format;
        const char* record;
        strings xyz;
    } cases[] = {
        {false, "$LA1KA,10.0,F,90,X,Y,90,", {"110.0", "200.0", "50.0"}},      // level shot to the east
        {false, "$LA1KA,10.0,F,0,X,Y,60,rest", {"100.0", "208.66", "55.0"}},  // 30 degrees up to the north
        {true, "$LA1KA,10.0,F,0,X,Y,90,", {"100.0", "210.0", "50.0"}},        // 90 is level with LA_FORMAT too
        {true, "$LA1KA,10.0,F,0,X,Y,0,", {"100.0", "200.0", "40.0"}},         // and 0 straight down
    };
    for (const auto& c : cases) {
        // Each case gets a new importer with starting row 1, so each one overwrites the same row
        // and the check can always read row 1.
        TAtlanta t = laser(grid, file(std::string(c.record) + "\n", "shots.txt"), folder + "/Untitled.Txt");
        t.la_format = c.la_format;
        // The result is true when the import ran, whatever the number of bad records; the count
        // itself is in value. The functions that return io_error work the other way round: there
        // true means failure.
        EXPECT_TRUE(t.import_records(context)) << c.record;
        EXPECT_EQ(survey_cells(grid, 1, 1, 3), c.xyz) << c.record;
    }
}

TEST_F(SurveyImport, LaserBadRecordsAreLoggedAndIdsAdvanceWithoutBeingWritten)
{
    const std::string text =
        "$LA1KA,10,F,90,X,Y,90,\n"  // line 1
        "\n"                       // line 2 blank
        "$LA1KA,10,F,90,X,Y,90\n"  // line 3: inclination not followed by a comma
        "$LA1KA,10,\n"             // line 4: ends where field 3 is skipped
        "XX,,F,90,X,Y,90,\n"       // line 5: no distance
        "$LA1KA,5,F,180,X,Y,90,\n";
    const std::string source = file(text, "shots.txt");
    const std::string log = folder + "/Untitled.Txt";
    TAtlanta t = laser(grid, source, log);
    t.save_ids = true;
    t.save_symbol = true;
    t.symbol_number = 3;
    t.symbol_colour = 255;
    t.starting_id = 7;
    t.starting_row = 2;
    t.show_errors = true;
    std::string opened;
    // Instead of opening a program, the routine stores the name it was given, so the test can
    // check which file would have been shown.
    register_routine(routine::open_with_shell, [&](const std::string& f) { opened = f; });
    message_scope scope;
    // The question about the log is answered with yes; otherwise the log would not be opened and
    // the string would stay empty.
    scope.answer = dialog_result::yes;
    const io_result<int64_t> errors = t.import_records(context);
    ASSERT_TRUE(errors);
    EXPECT_EQ(errors.value, 3);
    // The import just counts and logs. Asking the user and opening the log is this separate step,
    // which takes the count from the import.
    offer_laser_error_log(t, errors.value);
    EXPECT_EQ(survey_cells(grid, 2, 1, 5), (strings{"110.0", "200.0", "50.0", "7", "3/255"}));
    // The last record lands directly below the first and gets id 8, so the bad records between
    // them used up neither a row nor an id. Azimuth 180 points south: 200 - 5 = 195. The symbol
    // cell joins number and colour as "3/255".
    EXPECT_EQ(survey_cells(grid, 3, 1, 5), (strings{"100.0", "195.0", "50.0", "8", "3/255"}));
    EXPECT_EQ(test_env::read_file(log), "Error Log: File = " + source +
                                             "\r\n"
                                             "Line number 3: Incomplete. -> $LA1KA,10,F,90,X,Y,90\r\n"
                                             "Line number 4:  Incomplete. -> $LA1KA,10,\r\n"
                                             "Line number 5: Distance is missing. -> XX,,F,90,X,Y,90,\r\n");
    ASSERT_EQ(scope.questions.size(), 1u);
    EXPECT_EQ(scope.questions[0].text, "There were 3 errors in the input file.\rDo you want to view the error log?");
    EXPECT_EQ(opened, log);

    // Ids advance also when they are not written.
    datasheet_grid other(10, 3);
    TAtlanta u = laser(other, source, log);
    u.starting_id = 1;
    u.save_ids = false;
    EXPECT_TRUE(u.import_records(context));
    EXPECT_EQ(other.Cell(4, 1), "");
    // The import counts on from starting_id without changing the member itself.
    EXPECT_EQ(u.starting_id, 1);
}

TEST_F(SurveyImport, LaserRefusesMissingFilesAndOtherFormats)
{
    const std::string log = folder + "/Untitled.Txt";
    // Each refusal is the import's failure, and nothing is shown.
    message_scope scope;
    const io_result<int64_t> missing = laser(grid, folder + "/none.txt", log).import_records(context);
    // Blank lines are passed over, and the first line with text decides. The valid record after
    // GARBAGE doesn't rescue the file.
    const io_result<int64_t> other =
        laser(grid, file("\n\nGARBAGE,1,2\n$LA1KA,10,F,90,X,Y,90,\n", "other.txt"), log).import_records(context);
    EXPECT_TRUE(scope.texts().empty());
    ASSERT_FALSE(missing);
    ASSERT_FALSE(other);
    EXPECT_EQ(missing.error.text, "Error: Unable to find " + folder + "/none.txt file.");
    EXPECT_EQ(other.error.text, "Error: This is not a Laser Atlanta ASCII or Trimble Pro XL file.\r"
                                "(Each record must begin with \"$LA1KA\".).");
    // The command shows the failure and fails.
    write_laser_settings(folder + "/none.txt");
    // The same failure that import_records returns silently is turned into a message by the
    // command, which then returns false.
    EXPECT_FALSE(run_laser_atlanta_import(grid));
    ASSERT_EQ(scope.texts().size(), 1u);
    EXPECT_EQ(scope.texts()[0], "Error: Unable to find " + folder + "/none.txt file.");
    EXPECT_EQ(grid.Cell(1, 1), "");
    // The log's title is written before the format is checked, so a refused file leaves a log with
    // the title and no entries.
    EXPECT_EQ(test_env::read_file(log), "Error Log: File = " + folder + "/other.txt\r\n");
}

TEST_F(SurveyImport, LaserSettingsAreReadAndTheLogLiesInTheProjectFolder)
{
    {
        // Without a project the log goes to the user folder.
        write_laser_settings("");
        message_scope quiet;
        // The constructor picks the log's folder, so this object must be made before the project
        // folder is set below.
        EXPECT_EQ(TAtlanta(grid, read_laser_import_options()).log_file, user_folder + "Untitled.Txt");
    }
    ASSERT_NO_FATAL_FAILURE(use_folder_as_project());
    write_laser_settings(file("$LA1KA,2,F,270,X,Y,90,\n", "s.txt"));
    message_scope scope;
    EXPECT_TRUE(run_laser_atlanta_import(grid));
    // Any message shown is reported as a test failure with its own text, which tells more than a
    // failed check for emptiness.
    for (const auto& m : scope.messages) ADD_FAILURE() << m.second;
    // The stored settings apply here: instrument at 1, 1, 1 and columns reversed. A shot of 2
    // units at azimuth 270 goes west, so X = 1 - 2 = -1 in column 3, with Z and Y unchanged in
    // columns 1 and 2.
    EXPECT_EQ(survey_cells(grid, 1, 1, 3), (strings{"1", "1", "-1"}));
    // The log is created even when there is no bad record.
    EXPECT_TRUE(std::filesystem::exists(folder + "/Untitled.Txt"));
}

// ---- EM38 ----

TEST_F(SurveyImport, Em38SpreadsEachLinesReadingsFromStartToEnd)
{
    const std::string lines = file("1 0 0 0 100\n2 10 0\n 20 0 trailing words\n", "lines.txt");
    const std::string data = file(
        "EM38 header\n"
        "L 1\nR 1 5.5\nR 1 6\n\nR 1 x\nR 1 8\n"  // five readings, one blank and one unreadable
        "T 12:00\n"
        "L 2\nR 2 1\n"                          // one reading: at the start
        "L 1\nR 1 9\nR 1 10\n",                 // line 1 again: a run of its own
        "em38.dat");
    message_scope scope;
    em38_object importer;
    ASSERT_FALSE(importer.import_lines(data, lines, grid, program_run_context()));
    EXPECT_TRUE(scope.messages.empty());
    EXPECT_EQ(survey_cells(grid, 0, 1, 4), (strings{"Line", "X", "Y", "Z"}));
    // The mark for an undefined reading is formatted by the same function that formats numbers, so
    // the test doesn't fix how such a large value is spelled.
    const std::string undefined = format_real(6, -1.7e308);
    const std::vector<strings> rows = {
        {"1", "0.0", "0.0", "5.5"},   {"1", "0.0", "25.0", "6.0"},   {"1", "0.0", "50.0", undefined},
        {"1", "0.0", "75.0", undefined}, {"1", "0.0", "100.0", "8.0"}, {"2", "10.0", "0.0", "1.0"},
        {"1", "0.0", "0.0", "9.0"},   {"1", "0.0", "100.0", "10.0"},
    };
    for (std::size_t r = 0; r < rows.size(); ++r) EXPECT_EQ(survey_cells(grid, static_cast<int>(r) + 1, 1, 4), rows[r]) << r;
    // The grid starts with 3 rows and grows by a block of 1000, not row by row.
    EXPECT_EQ(grid.RowCount(), 1003);  // grew once
}

TEST_F(SurveyImport, Em38ReportsLinesItCannotPlace)
{
    const std::string lines = file("401 0 0 1 1\n0 0 0 1 1\n3 0 0 30 40\n", "lines.txt");
    const std::string data =
        file("head\nR 1 99\nR 1 98\nL 7\nR 7 1\nL 3\nR 3 1\nR 3 2\n", "em38.dat");
    message_scope scope;
    em38_object importer;
    ASSERT_FALSE(importer.import_lines(data, lines, grid, program_run_context()));
    const strings texts = scope.texts();
    ASSERT_EQ(texts.size(), 4u);
    EXPECT_NE(texts[0].find("Error: \"max_lines\" exceeded."), std::string::npos);
    EXPECT_NE(texts[1].find("Line Number 0 is outside 1 to 400."), std::string::npos);
    EXPECT_NE(texts[2].find("line 2: readings before the first \"L\" record are skipped."), std::string::npos);
    EXPECT_NE(texts[3].find("Error: Line Number 7 is not defined."), std::string::npos);
    EXPECT_EQ(survey_cells(grid, 1, 1, 4), (strings{"3", "0.0", "0.0", "1.0"}));
    EXPECT_EQ(survey_cells(grid, 2, 1, 4), (strings{"3", "30.0", "40.0", "2.0"}));
    EXPECT_EQ(grid.Cell(1, 3), "");
    EXPECT_FALSE(importer.lines[401 - 1 - 0].defined);
}

TEST_F(SurveyImport, Em38CommandReportsUnreadableFilesAndMarksTheSheet)
{
    message_scope scope;
    // The data file is missing here, and the failure is returned without a message. The sheet must
    // stay untouched: no titles, and Tag still 0.
    const io_error missing = run_em38_import(folder + "/none.dat", file("1 0 0 0 1\n", "l.txt"), grid,
                                             program_run_context());
    EXPECT_NE(missing.text.find("none.dat"), std::string::npos) << missing.text;
    EXPECT_TRUE(scope.messages.empty());
    EXPECT_EQ(grid.Tag, 0);
    EXPECT_EQ(grid.Cell(1, 0), "");
    // This uses the l.txt that the call above wrote. Tag becomes 1 once data has been imported.
    EXPECT_FALSE(run_em38_import(file("h\nL 1\nR 1 2\n", "d.dat"), folder + "/l.txt", grid, program_run_context()));
    EXPECT_EQ(grid.Tag, 1);
    EXPECT_EQ(grid.Cell(4, 1), "2.0");
}

TEST_F(SurveyImport, GeonicsDumpCopiesTimeAndMagnitudeColumnsFromLineFour)
{
    //                 1234567890123456789012345678901234567890
    const std::string l4 = "                  12.345678  13:45:07.25";
    // Fields are found by column, not by spaces. This line ends before the time's column, so the
    // time cell stays empty while the magnitude is still read. In the sheet the time comes first,
    // though it stands second in the dump.
    const std::string l5 = "                  -0.5       ";
    ASSERT_FALSE(import_em38_time_magnitude(file("h1\nh2\nh3\n" + l4 + "\n" + l5 + "\n", "dump.txt"), grid, context));
    EXPECT_EQ(survey_cells(grid, 0, 1, 2), (strings{"Time", "Magnitude"}));
    EXPECT_EQ(survey_cells(grid, 1, 1, 2), (strings{"13:45:07.25", "12.345678"}));
    EXPECT_EQ(survey_cells(grid, 2, 1, 2), (strings{"", "-0.5"}));
    datasheet_grid three(5, 3);
    // A dump with nothing after its three heading lines is no failure; the titles are written over
    // an empty sheet.
    ASSERT_FALSE(import_em38_time_magnitude(file("h1\nh2\nh3\n", "three.txt"), three, context));
    EXPECT_EQ(three.Cell(1, 0), "Time");
    EXPECT_EQ(three.Cell(1, 1), "");
}

// ---- Magnetometers ----

TEST(DumpLines, NormalisingAndTokensThatKeepTheirValue)
{
    // Leading spaces go, runs of spaces shrink to one, and a line with text always ends in exactly
    // one space. A line of spaces becomes empty, which lets a caller recognise it.
    const struct {
        const char* line;
        const char* normal;
    } cases[] = {{"  a   b  c", "a b c "}, {"a b ", "a b "}, {"   ", ""}, {"x", "x "}};
    for (const auto& c : cases) EXPECT_EQ(normalise_dump_line(c.line), c.normal) << c.line;
    dump_tokens t(3);
    t.take("1 2 3 ");
    // The shorter line replaces the first two tokens, and the third keeps the value of the line
    // before. The GSM-19 test below shows what this means for a reading without a second value.
    t.take("4 5 ");
    EXPECT_EQ(t[0], "4");
    EXPECT_EQ(t[1], "5");
    EXPECT_EQ(t[2], "3");
}

TEST_F(SurveyImport, Gsm19IdLinesLabelTheReadingsThatFollow)
{
    const std::string text =
        "GSM-19 dump\n"
        "100N  250E\n"
        "120000  55123.4  55120.1\n"
        "\n"
        "120010  55124.0\n"           // two tokens: the second value repeats
        "120020 5.5E4 1\n"            // an exponent letter makes it an id line
        "  \n";
    gsm19_options o;
    o.input_file = file(text, "gsm.txt");
    o.include_ids = o.include_time = o.include_mag1 = o.include_mag2 = true;
    o.id_column = 4;
    o.time_column = 1;
    o.mag1_column = 2;
    o.mag2_column = 3;
    grid.SetCell(1, 0, "keep");
    ASSERT_FALSE(import_gsm19_dump(o, grid, context));
    // The id is the normalised line, so its double space has become one and its closing space is
    // part of the cell.
    EXPECT_EQ(survey_cells(grid, 1, 1, 4), (strings{"120000", "55123.4", "55120.1", "100N 250E "}));
    // The line has no second magnetometer value, so 55120.1 is repeated from the reading before.
    EXPECT_EQ(survey_cells(grid, 2, 1, 4), (strings{"120010", "55124.0", "55120.1", "100N 250E "}));
    EXPECT_EQ(grid.Cell(1, 3), "");
    EXPECT_EQ(grid.Cell(1, 0), "keep");  // no titles

    datasheet_grid some(10, 3);
    // Columns that are switched off stay empty even though their column numbers are still set.
    o.include_ids = false;
    o.include_mag2 = false;
    ASSERT_FALSE(import_gsm19_dump(o, some, context));
    EXPECT_EQ(survey_cells(some, 1, 1, 4), (strings{"120000", "55123.4", "", ""}));
}

TEST_F(SurveyImport, ScintrexWritesFourColumnsAndSkipsBlankLines)
{
    // The heading line gives no row, and the blank lines between the readings leave no gap in the
    // sheet.
    const std::string text = "Scintrex\n10:00:01 55000.1 0.02 1.5\n   \n\n10:00:02  55000.3 0.01 1.6\n";
    settings_store->write_string("SCINTREX_IMPORT", "INPUT_FILE", file(text, "sc.txt"));
    EXPECT_TRUE(run_scintrex_import(grid));
    EXPECT_EQ(survey_cells(grid, 0, 1, 4), (strings{"Time", "Total", "Noise", "Gradient"}));
    EXPECT_EQ(survey_cells(grid, 1, 1, 4), (strings{"10:00:01", "55000.1", "0.02", "1.5"}));
    EXPECT_EQ(survey_cells(grid, 2, 1, 4), (strings{"10:00:02", "55000.3", "0.01", "1.6"}));
    EXPECT_EQ(grid.Tag, 1);
    message_scope scope;
    // Tag is set back so that the failing run can be seen to leave it alone.
    grid.Tag = 0;
    settings_store->write_string("SCINTREX_IMPORT", "INPUT_FILE", folder + "/none.txt");
    // The failure is shown and fails the command.
    EXPECT_FALSE(run_scintrex_import(grid));
    EXPECT_EQ(scope.messages.size(), 1u);
    EXPECT_EQ(grid.Tag, 0);
}

// ---- HYPACK ----

namespace {
// A raw-file line with the text at the given columns (from 1).
std::string raw_line(const std::string& kind, const std::vector<std::pair<int, std::string>>& fields)
{
    std::string line = kind;
    for (const auto& [column, text] : fields) {
        // The line is only ever lengthened here. Without the check, resize would cut off text
        // already placed beyond the column.
        if (line.size() < static_cast<std::size_t>(column - 1)) line.resize(column - 1, ' ');
        // Columns count from 1 and string positions from 0, hence the minus 1. An empty text
        // leaves the field blank.
        line.replace(column - 1, text.size(), text);
    }
    return line + "\n";
}
// X begins in column 17 and Y in column 28, so X has room for 11 characters before Y would
// overwrite it.
std::string pos(const std::string& x, const std::string& y) { return raw_line("POS 1 12345.678", {{17, x}, {28, y}}); }
std::string ec1(const std::string& z) { return raw_line("EC1 1 12345.678", {{17, z}}); }
} // namespace

TEST_F(SurveyImport, HypackPairsSoundingsWithTheLastPosition)
{
    // The first sounding has no position yet and is dropped, so six soundings give five points. An
    // empty X leaves the whole position as it was, so the Y of 5 isn't taken. An X that is no
    // number becomes the undefined value.
    const std::string raw = ec1("9.9") + pos("1000.5", "2000.25") + ec1("10.0") + ec1("10.5") + ec1("11") +
                            pos("", "5") + pos("1500", "") + ec1("12") + pos("bad", "3000") + ec1("13");
    std::vector<hypack_point> store;
    ASSERT_FALSE(hypack_read_raw_file(file(raw, "a.raw"), store, context));
    ASSERT_EQ(store.size(), 5u);
    EXPECT_EQ(store[0].x, 1000.5);
    EXPECT_EQ(store[0].y, 2000.25);
    EXPECT_EQ(store[2].z, 11);
    EXPECT_EQ(store[3].x, 1500);  // the new X stays although its Y was empty
    EXPECT_EQ(store[3].y, 2000.25);
    EXPECT_EQ(store[4].x, -1.7e308);

    std::vector<hypack_point> three(store.begin(), store.begin() + 3);
    // The three points share one position and differ in depth, so duplicates are judged by X and Y
    // alone.
    EXPECT_EQ(hypack_remove_duplicates(three), 2);
    ASSERT_EQ(three.size(), 1u);
    EXPECT_EQ(three[0].z, 11);  // the last of them is kept
}

TEST_F(SurveyImport, HypackLaybackMovesAlongTheTrackAsLogged)
{
    // Each point moves towards the next one by the layback, or away from it if the layback is
    // negative. On a track going north, 5 takes (0,0) to (0,5) and -5 takes it to (0,-5). The last
    // point has no next one and stays.
    const struct {
        double layback;
        double x, y;
    } cases[] = {{5, 0, 5}, {-5, 0, -5}};
    for (const auto& c : cases) {
        std::vector<hypack_point> s = {{0, 0, 1}, {0, 10, 1}};
        hypack_apply_layback(s, c.layback);
        EXPECT_NEAR(s[0].x, c.x, 1e-9);
        EXPECT_NEAR(s[0].y, c.y, 1e-9);
        EXPECT_EQ(s[1].y, 10);  // the last stays
    }
    // Directions come from the positions before the move: (0,0) (10,0) (10,10).
    std::vector<hypack_point> s = {{0, 0, 1}, {10, 0, 1}, {10, 10, 1}};
    hypack_apply_layback(s, 2);
    // Had the second point been moved to (10,2) first, the first would head slightly north and
    // reach X = 1.96 instead of 2.
    EXPECT_NEAR(s[0].x, 2, 1e-9);
    EXPECT_NEAR(s[1].x, 10, 1e-9);
    EXPECT_NEAR(s[1].y, 2, 1e-9);
}

TEST_F(SurveyImport, HypackSpikesAndWholeUnits)
{
    // With removal on, a point needs a neighbour on both sides to be judged. So row 1 holds the
    // second sounding, as in 10, 20, 20, and two soundings leave it empty. In 10, 20, 10 the
    // middle one differs from both neighbours by more than the threshold of 1 and is counted as a
    // spike. With removal off all points are written.
    const struct {
        std::vector<double> z;
        bool remove;
        int spikes;
        strings column;
    } cases[] = {
        {{10, 20, 10}, true, 1, {""}},
        {{10, 20, 20}, true, 0, {"20"}},
        {{10, 20}, true, 0, {""}},
        {{10, 20, 10}, false, 0, {"10", "20", "10"}},
    };
    for (const auto& c : cases) {
        datasheet_grid g(5, 3);
        std::vector<hypack_point> s;
        for (double z : c.z) s.push_back({1234.5, 2, z});
        EXPECT_EQ(hypack_save_points(g, s, c.remove, 1, context), c.spikes);
        EXPECT_EQ(survey_cells(g, 0, 1, 3), (strings{"X", "Y", "Z"}));
        for (std::size_t r = 0; r < c.column.size(); ++r) EXPECT_EQ(g.Cell(3, static_cast<int>(r) + 1), c.column[r]);
        if (!c.column[0].empty()) EXPECT_EQ(g.Cell(1, 1), "1,234");  // halves to even
    }
}

TEST_F(SurveyImport, HypackCommandReadsTheFileTableInsideTheProjectOnly)
{
    ASSERT_NO_FATAL_FAILURE(use_folder_as_project());
    // The same sounding twice at one position provides the single duplicate that the last report
    // counts.
    file(pos("100", "200") + ec1("5") + ec1("5"), "one.raw");
    file(pos("300", "400") + ec1("7"), "two.raw");
    // Links inside the project folder that lead out of it, to a file and
    // through a folder.
    const std::string outside = test_env::make_folder("hypack_outside");
    test_env::write_file(outside + "far.raw", pos("900", "900") + ec1("9"));
    std::filesystem::create_symlink(outside + "far.raw", folder + "/link.raw");
    std::filesystem::create_directory_symlink(outside, folder + "/out");
    // The table mixes usable names with a blank line, a missing file, a relative and an absolute
    // path out of the project, and the two links. The good name at the end shows that a refused
    // entry doesn't stop the run.
    const std::string table =
        file("one.raw\n\nmissing.raw\n../outside.raw\n/etc/passwd\nlink.raw\nout/far.raw\ntwo.raw\n", "files.txt");
    const std::string s = "HYPACK";
    settings_store->write_bool(s, "MULTIFILE", true);
    settings_store->write_string(s, "FILE_TABLE", table);
    settings_store->write_string(s, "INPUT_FILE", "");
    settings_store->write_bool(s, "REMOVE_DUPLICATES", true);
    settings_store->write_float(s, "LAYBACK", 0);
    settings_store->write_bool(s, "REMOVE_ANOMALIES", false);
    settings_store->write_float(s, "THRESHOLD", 1);
    message_scope scope;
    ASSERT_FALSE(run_hypack_import(read_hypack_options(), grid, context));
    EXPECT_TRUE(scope.messages.empty()) << "the engine shows nothing itself";
    strings texts;
    // Status reports are left out, as their number is not what is tested here; the rest must come
    // in the order of the table.
    for (const auto& [severity, text] : context.reports)
        if (severity != report_severity::status) texts.push_back(text);
    // Five entries are refused and one report counts the duplicates. The blank line in the table
    // gives no report.
    ASSERT_EQ(texts.size(), 6u) << ::testing::PrintToString(texts);
    EXPECT_NE(texts[0].find("/missing.raw does not exist."), std::string::npos);
    EXPECT_NE(texts[1].find("\"../outside.raw\" is not a file of the project folder"), std::string::npos);
    EXPECT_NE(texts[2].find("\"/etc/passwd\" is not a file of the project folder"), std::string::npos);
    EXPECT_NE(texts[3].find("\"link.raw\" is not a file of the project folder"), std::string::npos);
    EXPECT_NE(texts[4].find("\"out/far.raw\" is not a file of the project folder"), std::string::npos);
    EXPECT_NE(texts[5].find("1 duplicate points removed."), std::string::npos);
    EXPECT_EQ(survey_cells(grid, 1, 1, 3), (strings{"100", "200", "5"}));
    EXPECT_EQ(survey_cells(grid, 2, 1, 3), (strings{"300", "400", "7"}));
    EXPECT_EQ(grid.Tag, 1);

    grid.Tag = 0;
    settings_store->write_string(s, "FILE_TABLE", folder + "/none.txt");
    // A table that can't be read fails the whole run, unlike a single bad entry in it, and the
    // sheet is not marked.
    const io_error unread = run_hypack_import(read_hypack_options(), grid, context);
    ASSERT_TRUE(unread.failed());
    EXPECT_NE(unread.text.find("none.txt"), std::string::npos) << unread.text;
    EXPECT_EQ(grid.Tag, 0);
}

// ---- MODPATH ----

TEST_F(SurveyImport, ModpathRecordsRunOverLinesAndTitlesFollowTheData)
{
    // After the heading a record is ten numbers, wherever the lines break, and words after the
    // tenth are ignored. The first three are path, X and Y, the fifth is Z and the sixth the time;
    // the fourth is not written to the sheet.
    const std::string text =
        "@ [ MODPATH 5.0 ]\n"
        "1234 10.5 20.26 0.5 -3.0 0.0 1 2 3 4 extra words\n"
        "2 1 2 0\n 5 100 1 1 1 1\n";
    modpath_options o;
    o.input_file = file(text, "path.txt");
    o.x_offset = 1000;
    o.y_offset = 2000;
    o.z_offset = 10;
    o.xy_decimals = 1;
    o.z_decimals = 2;
    o.time_decimals = 0;
    o.max_time = 100;
    o.sphere_size = 2.5;
    ASSERT_FALSE(import_modpath_pathlines(o, grid, context));
    EXPECT_EQ(survey_cells(grid, 0, 1, 7), (strings{"Path", "X", "Y", "Z", "Time", "Color", "Size"}));
    // Time 0 takes the top of the spectrum (red), MAX_TIME its start (magenta).
    EXPECT_EQ(survey_cells(grid, 1, 1, 7), (strings{"1,234", "1,010.5", "2,020.3", "7.0", "0", "255", "2.5"}));
    EXPECT_EQ(survey_cells(grid, 2, 1, 7),
              (strings{"2", "1,001.0", "2,002.0", "15.0", "100", std::to_string(255 | 255 << 16), "2.5"}));
    EXPECT_EQ(grid.Cell(1, 3), "");
}

TEST_F(SurveyImport, ModpathStopsAtARecordThatIsNoNumbers)
{
    modpath_options o;
    // The bad value stands in the fourth field, which the sheet doesn't use, but it still ends the
    // import. The line number in the message counts the heading, so it is 3.
    o.input_file = file("head\n1 1 1 1 1 1 1 1 1 1\n2 1 1 x 1 1 1 1 1 1\n", "bad.txt");
    const io_error e = import_modpath_pathlines(o, grid, context);
    EXPECT_EQ(e.code, io_error_code::bad_format);
    EXPECT_NE(e.text.find("bad.txt\", line 3"), std::string::npos);
    // The record read before the failure stays in the sheet. The titles are missing because they
    // are written after the data.
    EXPECT_EQ(grid.Cell(1, 1), "1");
    EXPECT_EQ(grid.Cell(1, 0), "");

    o.input_file = file("head\n", "empty.txt");
    // A file with nothing but its heading succeeds and still gets its titles.
    ASSERT_FALSE(import_modpath_pathlines(o, grid, context));
    EXPECT_EQ(grid.Cell(7, 0), "Size");

    // A file that is not there is the import's failure; nothing is shown.
    message_scope scope;
    o.input_file = folder + "/none.txt";
    const io_error missing = import_modpath_pathlines(o, grid, context);
    EXPECT_EQ(missing.code, io_error_code::not_found);
    EXPECT_EQ(missing.text, "Error: Unable to find " + o.input_file + " file.");
    EXPECT_TRUE(scope.texts().empty());
}
