// The LAS bulk import on a project of the shipped dictionary: boreholes
// found by name or API (APIN first), added wells, requested curves with
// new types, replaced rows, the messages, and the scan list's rows.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "core/run_context.h"
#include "core/status.h"
#include "core/message_box.h"
#include "exchange/las_bulk_import.h"
#include "exchange/las_reader.h"
#include "tests/exchange/exchange_project.h"
#include "tests/support/test_env.h"

namespace {

// Copies the checked-in LAS files (and extra ones) into a new folder.
std::string las_folder(const std::string& name, const std::vector<std::pair<std::string, std::string>>& extra = {})
{
    // copy_file throws when the target exists, so the folder has to come without these files. The
    // extra files are written after the copies.
    const std::string folder = test_env::make_folder(name);
    for (const char* f : {"plain20.las", "wrapped20.las", "nulls20.las", "old12.las"})
        std::filesystem::copy_file(test_env::data_folder() + "/las/" + f, folder + "/" + f);
    for (const auto& [file, text] : extra) test_env::write_file(folder + "/" + file, text);
    return folder;
}

// A log of the well AAAAA_2 whose only curve besides the depth is CALI, which the first test does
// not ask for.
const std::string no_curves_file =
    "~V\n VERS. 2.0 : v\n~W\n STRT.M 1 : s\n STOP.M 2 : e\n STEP.M 1 : st\n WELL. AAAAA_2 : w\n"
    "~C\n DEPT.M : d\n CALI.MM : caliper\n~A\n1 200\n2 201\n";

} // namespace

// Adds the lookup of a borehole's values to the project fixture, whose load gives the database
// connection and whose rows() gives each result row as one text with '|' between the columns.
struct LasBulkImport : ExchangeProject {
    std::vector<std::string> points(const std::string& well)
    {
        // Sorted by type and depth, not by the order of storing, so it suits checks of content;
        // the test of long logs sorts by key instead. Type names compare by byte, which puts NPHI
        // before dt.
        return rows("SELECT t.Name, p.Depth, p.Value FROM Point p JOIN PointType t ON t.PointTypeId = p.PointTypeId "
                    "JOIN Location l ON l.BhId = p.BhId WHERE l.Name = '" + well + "' ORDER BY t.Name, p.Depth");
    }
};

TEST_F(LasBulkImport, adds_wells_types_and_the_non_null_values_by_name)
{
    // UPPER.LAS must be picked up in spite of its upper-case extension, and notes.txt must be
    // passed over.
    const std::string folder = las_folder("bulk1", {{"UPPER.LAS", no_curves_file}, {"notes.txt", "x"}});
    std::vector<std::string> messages;
    test_env::status_capture status;
    // The three flags are match by name, add missing wells and add missing curve types. Names in
    // the curve list are separated by LF or CR LF, and the blank entry asks for nothing. The
    // folder has a separator at its end here and none in the later tests; both have to work.
    import_las_folder(true, true, true, folder + "/", {"dt\nNPHI\r\nGR", "  "}, &messages, load.connection(),
                      current_status_monitor, program_run_context());
    // Added wells are enabled, flagged for the coordinate calculation and placed at Easting 0.
    // Only the WRAP-7 log brings an API; for the others the field stays empty.
    EXPECT_EQ(rows("SELECT Name, API, Enabled, NeedXYZCalc, Easting FROM Location ORDER BY Name"),
              (std::vector<std::string>{"AAAAA_2||1|1|0", "BH-NULLS 01||1|1|0", "OLD HOLE 12||1|1|0",
                                        "WRAP-7|42-123-45678|1|1|0"}));
    // The requested names that had no type became types, as written.
    EXPECT_EQ(rows("SELECT Name FROM PointType WHERE Name IN ('dt', 'NPHI', 'GR') ORDER BY Name"),
              (std::vector<std::string>{"GR", "NPHI", "dt"}));
    EXPECT_EQ(points("AAAAA_2"), (std::vector<std::string>{"NPHI|1669|-0.05", "NPHI|1669.5|0.451", "NPHI|1670|0.45",
                                                            "dt|1669|125.125", "dt|1670|123.45"}));
    EXPECT_EQ(points("WRAP-7"), (std::vector<std::string>{"NPHI|909|0.17", "NPHI|909.5|0.174", "NPHI|910|0.181",
                                                           "dt|909|125.5", "dt|909.5|124"}));
    // Its own null value (-9999) leaves no row.
    EXPECT_EQ(points("BH-NULLS 01"), (std::vector<std::string>{"GR|0.5|12.25", "GR|1.5|14", "GR|2.5|150"}));
    EXPECT_EQ(points("OLD HOLE 12"), (std::vector<std::string>{"GR|100|50.5", "GR|100.5|51.5"}));
    // UPPER.LAS matched AAAAA_2 too, but holds none of the curves.
    EXPECT_EQ(messages, (std::vector<std::string>{"Well: >AAAAA_2< [UPPER.LAS] no requested curve(s) found."}));
    // Only the first line and one file's line are checked, so further status lines may be added
    // without breaking the test.
    EXPECT_EQ(status.lines.front(), "Initializing...");
    EXPECT_NE(std::find(status.lines.begin(), status.lines.end(), " Working on file: wrapped20.las"),
              status.lines.end());
}

TEST_F(LasBulkImport, a_second_run_replaces_the_rows_and_a_null_curve_leaves_none)
{
    const std::string folder = las_folder("bulk2");
    std::vector<std::string> messages;
    import_las_folder(true, true, true, folder, {"GR\nSP"}, &messages, load.connection(), nullptr, program_run_context());
    const std::vector<std::string> first = points("BH-NULLS 01");
    EXPECT_EQ(first.size(), 6u);  // 3 GR and 3 SP values
    import_las_folder(true, true, true, folder, {"GR\nSP"}, &messages, load.connection(), nullptr, program_run_context());
    // The same six rows as after the first run: a second import replaces a curve's rows and does
    // not add to them, and the count below shows that the borehole is found again and not added
    // twice.
    EXPECT_EQ(points("BH-NULLS 01"), first);
    EXPECT_EQ(rows("SELECT COUNT(*) FROM Location WHERE Name = 'BH-NULLS 01'"), std::vector<std::string>{"1"});
    // The same file with every SP value null: the old SP rows go, none come.
    test_env::write_file(folder + "/nulls20.las",
                         "~V\n VERS. 2.0 : v\n~W\n WELL. BH-NULLS 01 : w\n NULL. -9999 : n\n~C\n DEPT.M : d\n"
                         " SP.MV : sp\n~A\n0.5 -9999\n1.0 -9999\n");
    // Neither wells nor types may be added now, as both exist from the runs before. Only SP is
    // asked for, so the GR rows must stay, although the new file has no GR curve.
    import_las_folder(true, false, false, folder, {"SP"}, &messages, load.connection(), nullptr, program_run_context());
    EXPECT_EQ(points("BH-NULLS 01"), (std::vector<std::string>{"GR|0.5|12.25", "GR|1.5|14", "GR|2.5|150"}));
}

TEST_F(LasBulkImport, matching_cases)
{
    struct row {
        const char* what;
        // Passed to import_las_folder in this order as its first three arguments.
        bool by_name, add_wells, add_curves;
        std::vector<std::string> boreholes;  // Name|API after the run
        std::vector<std::string> messages;
        // Expected number of Point rows from both files together.
        size_t point_rows;
    };
    // Carries two different API texts. The borehole in the project has 22-222, so the file finds
    // it by API only if APIN is preferred to the 11-111 of the API line.
    const std::string api_file =
        "~V\n VERS. 2.0 : v\n~W\n WELL. NAMED : w\n API. 11-111 : a\n~P\n APIN. 22-222 : a\n~C\n DEPT.M : d\n"
        " GR.API : g\n~A\n1 5\n2 6\n";
    // Has a well name but no API, so a run that matches by API has nothing to look it up by.
    const std::string no_api_file = "~V\n VERS. 2.0 : v\n~W\n WELL. NOAPI : w\n~C\n DEPT.M : d\n GR.API : g\n~A\n1 5\n";
    // api.las holds two GR values and noapi.las one, so point_rows is 2 when only the first finds
    // a borehole, 3 when both do, and 0 when the curve has no type. In the last case the NOAPI
    // borehole is still added, although none of its values are stored.
    const row rows_[] = {
        // The message names what was looked up: the API text (none here)
        // or the well name.
        {"by API: APIN wins; no API is never added", false, true, true, {"named|22-222"},
         {"API: >< [noapi.las] borehole not found."}, 2},
        {"no wells added", true, false, true, {"named|22-222"},
         {"Well: >NOAPI< [noapi.las] borehole not found."}, 2},
        {"by name ignoring case", true, true, true, {"NOAPI|", "named|22-222"}, {}, 3},
        {"unknown type without addCurves", true, true, false, {"NOAPI|", "named|22-222"},
         {"Well: >NAMED< [api.las] no requested curve(s) found.", "Well: >NOAPI< [noapi.las] no requested curve(s) found."},
         0},
    };
    for (const row& r : rows_) {
        SCOPED_TRACE(r.what);
        // Each case starts from the same state. Points go first because they refer to the other
        // two tables. The type is deleted in any case of letters, since an earlier case makes it
        // as "gr", the way it was asked for.
        ASSERT_TRUE(load.connection().execute("DELETE FROM Point; DELETE FROM Location; DELETE FROM PointType "
                                              "WHERE Name = 'GR' COLLATE NOCASE"));
        // NeedXYZCalc starts at 0 here, so the 1 found at the end of the loop must come from the
        // import.
        db_statement s = load.connection().prepare(
            "INSERT INTO Location (Name, API, Enabled, NeedXYZCalc, Easting, Northing, Elevation, TotalDepth) "
            "VALUES ('named', '22-222', 1, 0, 0, 0, 0, 0)");
        ASSERT_TRUE(s.run()) << load.connection().last_error();
        // The distance of r from the start of the array is the case number, giving match0 to
        // match3. This needs r to be a reference into the array; with a copy the subtraction would
        // mean nothing.
        const std::string folder = test_env::make_folder(std::string("match") + std::to_string(&r - rows_));
        test_env::write_file(folder + "/api.las", api_file);
        test_env::write_file(folder + "/noapi.las", no_api_file);
        std::vector<std::string> messages;
        import_las_folder(r.by_name, r.add_wells, r.add_curves, folder, {"gr"}, &messages, load.connection(), nullptr, program_run_context());
        // The byte order puts NOAPI before named whatever collation the column has, which is the
        // order the cases are written in.
        EXPECT_EQ(rows("SELECT Name, API FROM Location ORDER BY Name COLLATE BINARY"), r.boreholes);
        EXPECT_EQ(messages, r.messages);
        EXPECT_EQ(rows("SELECT COUNT(*) FROM Point"), std::vector<std::string>{std::to_string(r.point_rows)});
        // NeedXYZCalc is checked only when values were stored; the case without a type expects no
        // rows and says nothing about the flag.
        if (r.point_rows)
            EXPECT_EQ(rows("SELECT NeedXYZCalc FROM Location WHERE Name = 'named'"), std::vector<std::string>{"1"});
    }
}

TEST_F(LasBulkImport, a_file_that_cannot_be_read_is_reported_and_the_run_goes_on)
{
    // One refused file sorts before the others and one after them.
    const std::string folder =
        las_folder("bulk3", {{"aa_bad.las", "~W\n WELL. BAD : w\n~C\n DEPT.M : d\n~A\n1\n"},
                             {"zz_three.las", "~V\n VERS. 3.0 : v\n~W\n WELL. THREE : w\n"}});
    std::vector<std::string> messages;
    test_env::status_capture status;
    const las_folder_outcome outcome = import_las_folder(true, true, true, folder, {"GR"}, &messages,
                                                         load.connection(), current_status_monitor, program_run_context());
    // The two refused files count against the run; the rows of the others are written.
    EXPECT_EQ(outcome.unread_logs, 2);
    // Two GR values of OLD HOLE 12 and three of BH-NULLS 01.
    EXPECT_EQ(outcome.written, 5);
    EXPECT_EQ(points("OLD HOLE 12").size(), 2u);
    EXPECT_EQ(points("BH-NULLS 01").size(), 3u);
    EXPECT_EQ(rows("SELECT COUNT(*) FROM Location WHERE Name IN ('BAD', 'THREE')"), std::vector<std::string>{"0"});
    // Messages follow the order of the file names. A refused file is named by its file alone,
    // while one that was read is named by its well first.
    EXPECT_EQ(messages,
              (std::vector<std::string>{
                  "[aa_bad.las] Fatal Error: Missing ~Version Section on line 1 of import file \"aa_bad.las\".",
                  "Well: >AAAAA_2< [plain20.las] no requested curve(s) found.",
                  "Well: >WRAP-7< [wrapped20.las] no requested curve(s) found.",
                  "[zz_three.las] Fatal Error: LAS 3.0 is not read (only LAS 1.2 and 2.0) on line 2 of import file "
                  "\"zz_three.las\"."}));
    // The status ends as done even though two files were refused, so it tells that the run is over
    // and not that all went well; the outcome's counts tell that.
    EXPECT_EQ(current_status_monitor->GetState(), TStatusState::done);
}

TEST_F(LasBulkImport, data_that_cannot_be_read_leave_no_empty_borehole)
{
    // A sound header over a data line longer than any the reader takes.
    const std::string long_line = "~V\n VERS. 2.0 : v\n WRAP. NO : w\n~W\n STRT.M 1 : s\n STOP.M 2 : e\n"
                                  " STEP.M 1 : st\n NULL. -999.25 :\n WELL. LONG LINE : w\n"
                                  "~C\n DEPT.M : d\n GR.GAPI : gamma\n~A\n" +
                                  std::string(las_max_line_length + 1, '1') + "\n";
    // The header parses, so the well name and the GR curve are known before the data fail. That is
    // what sets this file apart from the refused ones of the test before.
    const std::string folder = las_folder("bulk_long", {{"long.las", long_line}});
    // The second run meets the same project again and has to fail in the same way, without a
    // borehole left over from the first.
    for (int run = 0; run < 2; ++run) {
        SCOPED_TRACE(run);
        std::vector<std::string> messages;
        // The failure is shown as a message box and not only counted, so it is caught here. A new
        // scope in each run keeps the count of texts at one.
        message_scope scope;
        EXPECT_EQ(import_las_folder(true, true, true, folder, {"GR"}, &messages, load.connection(), nullptr,
                                    program_run_context())
                      .unread_logs,
                  1);
        ASSERT_EQ(scope.texts().size(), 1u);
        EXPECT_NE(scope.texts()[0].find("Unable to read the LAS data."), std::string::npos) << scope.texts()[0];
        EXPECT_EQ(rows("SELECT COUNT(*) FROM Location WHERE Name = 'LONG LINE'"), std::vector<std::string>{"0"});
        EXPECT_EQ(points("OLD HOLE 12").size(), 2u) << "the other files are read all the same";
    }
}

TEST_F(LasBulkImport, a_requested_curve_that_no_file_holds_is_named_and_gets_no_type)
{
    const std::string folder = las_folder("bulk4");
    std::vector<std::string> messages;
    // Only line breaks separate the names, so "GR,RES,NPHI" is one name with commas in it, which
    // no file holds. SP on its own line is found and gets its type.
    import_las_folder(true, true, true, folder, {"GR,RES,NPHI\nSP\nnone_here"}, &messages, load.connection(), nullptr, program_run_context());
    EXPECT_EQ(rows("SELECT COUNT(*) FROM PointType WHERE Name IN ('GR,RES,NPHI', 'none_here')"),
              std::vector<std::string>{"0"});
    EXPECT_EQ(rows("SELECT COUNT(*) FROM PointType WHERE Name = 'SP'"), std::vector<std::string>{"1"});
    // Must be an ASSERT: with fewer than two messages, end() - 2 below would reach before the
    // start of the vector.
    ASSERT_GE(messages.size(), 2u);
    // Messages about curves that were not found come after those about the files, so the last two
    // are compared and the others left open.
    EXPECT_EQ(std::vector<std::string>(messages.end() - 2, messages.end()),
              (std::vector<std::string>{
                  "Curve >GR,RES,NPHI< is in no LAS file of the folder: no P-Data type made.",
                  "Curve >none_here< is in no LAS file of the folder: no P-Data type made."}));
    // A curve that a file holds keeps its type even when that file's
    // borehole is not found, and is not named as missing.
    const std::string orphan = test_env::make_folder("bulk4b");
    test_env::write_file(orphan + "/orphan.las",
                         "~V\n VERS. 2.0 : v\n~W\n WELL. NOBODY : w\n~C\n DEPT.M : d\n CALI.MM : c\n~A\n1 2\n");
    // The vector is only ever added to, so the messages of the first import have to go before the
    // next check.
    messages.clear();
    import_las_folder(true, false, true, orphan, {"CALI"}, &messages, load.connection(), nullptr, program_run_context());
    EXPECT_EQ(messages, (std::vector<std::string>{"Well: >NOBODY< [orphan.las] borehole not found."}));
    EXPECT_EQ(rows("SELECT COUNT(*) FROM PointType WHERE Name = 'CALI'"), std::vector<std::string>{"0"});
}

TEST_F(LasBulkImport, field_files_give_one_borehole_per_log_and_their_rows_only)
{
    const std::string folder = test_env::make_folder("field");
    for (const char* f : {"several_logs.las", "short_row.las", "two_sflu.las", "no_well_name.las"})
        std::filesystem::copy_file(test_env::data_folder() + "/las/" + f, folder + "/" + f);
    // Kept over both runs on purpose: the final check counts the messages of the two together.
    std::vector<std::string> messages;
    // Rows left out leave their file read: no log counts as unread.
    for (int run = 0; run < 2; ++run)
        EXPECT_EQ(import_las_folder(true, true, true, folder, {"GR\nRES\nNPHI\nSFLU\nSFLU:2"}, &messages,
                                    load.connection(), nullptr, program_run_context())
                      .unread_logs,
                  0);
    // Four files give five boreholes. several_logs.las holds two logs, LOG-A and LOG-B, and the
    // file without a well name gives a borehole named after the file, without its extension.
    EXPECT_EQ(rows("SELECT Name FROM Location ORDER BY Name"),
              (std::vector<std::string>{"LOG-A", "LOG-B", "SFLU-2", "SHORT-1", "no_well_name"}));
    // GR has no row at 101 while RES does: a missing value drops only itself and not the rest of
    // its depth.
    EXPECT_EQ(points("LOG-A"), (std::vector<std::string>{"GR|100|45.5", "GR|102|47", "RES|100|12", "RES|101|13.5",
                                                          "RES|102|14"}));
    EXPECT_EQ(points("LOG-B"), (std::vector<std::string>{"NPHI|200|0.25", "NPHI|202|0.31"}));
    // Here depth 101 is gone for both curves, because a row with too few values is left out whole;
    // the values it has could not be matched to curves with certainty.
    EXPECT_EQ(points("SHORT-1"), (std::vector<std::string>{"GR|100|45.5", "GR|102|47", "RES|100|12", "RES|102|14"}));
    // Two curves of one name in a log are kept apart: the second is asked for and stored as
    // SFLU:2, with a type of its own.
    EXPECT_EQ(points("SFLU-2"), (std::vector<std::string>{"SFLU|100|10.5", "SFLU|101|20.5", "SFLU|102|30.5",
                                                           "SFLU:2|100|11.5", "SFLU:2|101|21.5"}));
    EXPECT_EQ(points("no_well_name"), (std::vector<std::string>{"GR|100|61", "GR|101|62", "GR|102|63"}));
    // The short row is reported at each run; nothing else.
    const std::string short_row = "Line 16 of \"short_row.las\": 2 values for 3 curves; the row is left out.";
    EXPECT_EQ(messages, (std::vector<std::string>{short_row, short_row}));
}

TEST_F(LasBulkImport, the_scan_lists_every_file_with_its_borehole)
{
    const std::string folder = las_folder("scan");
    // Starts with one name in it. The scan adds to this list and skips names already there, so GR
    // appears once in the result and stays in front.
    std::vector<std::string> names{"GR"};
    // Imports first, so that the scan finds boreholes to match. No message vector is passed, which
    // the import has to accept.
    import_las_folder(true, true, true, folder, {"GR"}, nullptr, load.connection(), nullptr, program_run_context());
    const std::vector<las_scan_row> list = scan_las_folder(true, true, folder, nullptr, load.connection(), &names);
    // One row for each file, in the order of the names: nulls20, old12, plain20, wrapped20. The
    // indexes 0 and 3 below rely on it.
    ASSERT_EQ(list.size(), 4u);
    EXPECT_EQ(list[0].file_name, "nulls20.las");
    EXPECT_EQ(list[0].curves, "GR, SP");
    EXPECT_EQ(list[0].borehole, "BH-NULLS 01");
    EXPECT_FALSE(list[0].bh_id.empty());
    EXPECT_EQ(list[3].file_name, "wrapped20.las");
    EXPECT_EQ(list[3].api, "42-123-45678");
    EXPECT_EQ(list[3].borehole_api, "42-123-45678");
    EXPECT_EQ(names, (std::vector<std::string>{"GR", "SP", "DT", "RHOB", "NPHI", "RX0", "RESS"}));
    // With the first flag off the scan matches by API. The folder and project are unchanged, so
    // only the way of matching decides which rows have a borehole id.
    const std::vector<las_scan_row> by_api = scan_las_folder(false, false, folder, nullptr, load.connection(), nullptr);
    EXPECT_TRUE(by_api[0].bh_id.empty());  // no API in that file
    EXPECT_FALSE(by_api[3].bh_id.empty());
}

TEST_F(LasBulkImport, the_scan_lists_each_log_and_why_a_file_is_refused)
{
    const std::string folder = test_env::make_folder("scan_logs");
    for (const char* f : {"several_logs.las", "las30.las"})
        std::filesystem::copy_file(test_env::data_folder() + "/las/" + f, folder + "/" + f);
    std::vector<std::string> names;
    const std::vector<las_scan_row> list = scan_las_folder(true, true, folder, nullptr, load.connection(), &names);
    std::vector<std::string> seen;
    for (const las_scan_row& r : list) seen.push_back(r.file_name + "|" + r.well_name + "|" + r.curves);
    // A refused file still gets a row, with no well name and the reason in place of the curves. A
    // file with several logs gets one row for each log, under the same file name.
    EXPECT_EQ(seen, (std::vector<std::string>{
                        "las30.las||Fatal Error: LAS 3.0 is not read (only LAS 1.2 and 2.0) on line 2 of import file "
                        "\"las30.las\".",
                        "several_logs.las|LOG-A|GR, RES", "several_logs.las|LOG-B|NPHI"}));
    // The reason for the refusal stands in the curves text of its row but must not get into the
    // list of curve names.
    EXPECT_EQ(names, (std::vector<std::string>{"GR", "RES", "NPHI"}));
}

TEST_F(LasBulkImport, short_rows_and_odd_mnemonics_import_what_they_hold)
{
    const std::string folder = test_env::make_folder("odd");
    for (const char* f : {"short_columns.las", "odd_mnemonics.las"})
        std::filesystem::copy_file(test_env::data_folder() + "/las/" + f, folder + "/" + f);
    std::vector<std::string> messages;
    // Names may hold blanks and dots, as "I. Res" and ".ILM" do, so the list must be split at line
    // breaks only and the names kept as they are.
    import_las_folder(true, true, true, folder, {"GR\nNPHI\nRHOB\nI. Res\n.ILM\nCURVE4\nCURVE5"}, &messages,
                      load.connection(), nullptr, program_run_context());
    // Depth 102 is missing for both curves because its row has 5 values where the others have 4.
    // The rows with 4 values for 6 curves are all used, as they agree with one another, and the
    // values go to the first curves.
    EXPECT_EQ(points("COLUMNS-4"),
              (std::vector<std::string>{"GR|100|45.5", "GR|101|46", "GR|103|48", "GR|104|49.5", "NPHI|100|0.25",
                                        "NPHI|101|0.26", "NPHI|103|0.33", "NPHI|104|0.35"}));
    EXPECT_EQ(points("ODD-1"), (std::vector<std::string>{".ILM|1000|3.5", ".ILM|1010|3.75", "CURVE4|1000|4.5",
                                                          "CURVE4|1010|4.75", "CURVE5|1000|5.5", "CURVE5|1010|5.75",
                                                          "I. Res|1000|2.5", "I. Res|1010|2.75"}));
    // RHOB was asked for and is in the header, yet it has no values, so the log is told about once
    // as a whole and not row by row.
    EXPECT_EQ(messages,
              (std::vector<std::string>{
                  "\"short_columns.las\": the rows hold 4 values for 6 curves; the curves RHOB, DT have no values.",
                  "Line 20 of \"short_columns.las\": 5 values for 6 curves where the other rows hold 4; the row is "
                  "left out."}));
}

// Logs long enough to fill several of the import's batches, with nulls
// and a curve that is not asked for, in a second run over rows of the
// first: the Point rows are those of one insert per value, in that order
// (depth by depth, the curves in the file's order), their keys counting
// on from the rows before.
TEST_F(LasBulkImport, long_logs_store_every_value_in_file_order)
{
    const std::string folder = test_env::make_folder("long");
    // The names sort in the order of the array, so the import reads the files in the order in
    // which expected is built.
    struct well {
        const char* name;
        int steps;
    } wells[] = {{"LONG-A", 301}, {"LONG-B", 128}, {"LONG-C", 43}};
    std::vector<std::string> expected;
    for (const well& w : wells) {
        std::string text = std::string("~V\n VERS. 2.0 : v\n~W\n WELL. ") + w.name +
                           " : w\n NULL. -999.25 : n\n~C\n DEPT.M : d\n GR.API : g\n SKIP.X : s\n RES.OHMM : r\n~A\n";
        for (int s = 0; s < w.steps; ++s) {
            const std::string depth = std::to_string(1000 + s) + ".5";
            // Every seventh GR and every fifth RES value is null.
            const std::string gr = s % 7 == 3 ? "-999.25" : std::to_string(s % 90) + ".25";
            const std::string res = s % 5 == 1 ? "-999.25" : std::to_string(s % 40 + 1) + ".75";
            // The 9 is the value of SKIP, which is not asked for and is not in expected; RES after
            // it must still get its own column.
            text += depth + " " + gr + " 9 " + res + "\n";
            if (s % 7 != 3) expected.push_back(std::string(w.name) + "|GR|" + depth + "|" + gr);
            if (s % 5 != 1) expected.push_back(std::string(w.name) + "|RES|" + depth + "|" + res);
        }
        test_env::write_file(folder + "/" + w.name + ".las", text);
    }
    // Sorting by key shows the order in which the rows were stored, which points() would hide.
    const std::string in_key_order = "SELECT l.Name, t.Name, p.Depth, p.Value FROM Point p JOIN PointType t ON "
                                     "t.PointTypeId = p.PointTypeId JOIN Location l ON l.BhId = p.BhId ORDER BY "
                                     "p.PointId";
    std::vector<std::string> messages;
    for (int run = 0; run < 2; ++run) {
        SCOPED_TRACE(run);
        import_las_folder(true, true, true, folder, {"GR\nRES"}, &messages, load.connection(), nullptr, program_run_context());
        // messages.front() is evaluated only when the check fails, and then the vector has an
        // element.
        EXPECT_TRUE(messages.empty()) << messages.front();
        EXPECT_EQ(rows(in_key_order), expected);
        // The keys run on without a gap from the first row of the run.
        EXPECT_EQ(rows("SELECT max(PointId) - min(PointId) + 1, count(*) FROM Point"),
                  std::vector<std::string>{std::to_string(expected.size()) + "|" + std::to_string(expected.size())});
    }
    // The steps give 499, 212 and 71 values, 782 in all. The first run takes keys 1 to 782 and the
    // second 783 to 1564, so the smallest key left is 783: the first run's rows are gone and their
    // keys are not used again.
    EXPECT_EQ(rows("SELECT min(PointId) FROM Point"), std::vector<std::string>{std::to_string(expected.size() + 1)});
}
