// IHS_2_BM on a project: what the import leaves in the database, read back
// with SQL; and the pairing of formation tops and bases.
#include "exchange/ihs_import.h"

#include <gtest/gtest.h>

#include <QDate>
#include <QLocale>

#include <string>
#include <vector>

#include "core/globals.h"
#include "core/message_box.h"
#include "core/number_text.h"
#include "core/run_context.h"
#include "core/settings_store.h"
#include "exchange/exchange_options.h"
#include "tests/exchange/exchange_project.h"
#include "tests/support/test_env.h"

namespace {

// Builds the header line from fixed columns of 20, 20, 12, 4, 7, 10 and 6 characters. The last is
// the number of wells, and the import reads no more wells than it says, so it must fit the text
// that follows unless a test wants otherwise.
std::string ihs_header(const std::string& form, int wells, const std::string& version = "1.1",
                       const std::string& format = "297")
{
    // The text must not be longer than the width, as the subtraction is unsigned and would wrap to
    // a huge length.
    auto pad = [](std::string text, size_t width) { return text + std::string(width - text.size(), ' '); };
    // Room for six digits and the closing zero: 3 wells are written as 000003.
    char count[8];
    std::snprintf(count, sizeof count, "%06d", wells);
    return pad("WELL DATA EXCHANGE", 20) + pad("PI/DWIGHTS WELLS", 20) + pad(format, 12) + pad(version, 4) +
           pad(form, 7) + "2006/03/14" + count + "\r\n";
}

// One well in the comma form, its lines between the start and end records.
std::string comma_well(const std::string& uwi, const std::string& body)
{
    // The start and end records must name the same well, or the import stops with a mismatch
    // error. Each line of the body has to bring its own line end.
    return "STA,\"" + uwi + "\"\r\n" + body + "END,\"" + uwi + "\"\r\n";
}

// Each test writes a well file and imports it into a fresh project. The settings made here are a
// starting point; a test changes them before it calls import.
struct IhsImport : ExchangeProject {
    std::string file;
    void SetUp() override
    {
        ExchangeProject::SetUp();
        file = folder + "/wells.txt";
        const std::string table = folder + "/status.tab";
        // The one status the table knows. OIL has to come out as symbol 12 and color 255 in the
        // location, and as the text Oil well in the comments.
        test_env::write_file(table, "OIL\t12/255\tOil well\r\n");
        settings_store->write_string("TABLES", "WELL_STATUS_TABLE", table);
        settings_store->write_string("TABLES", "COLOR_NAME_TABLE", OV_SOURCE_DIR "/System/color_names.tab");
        settings_store->write_string("IHS_2_BM", "FILE_NAME", file);
        settings_store->write_bool("IHS_2_BM", "CLEANSTRAT", false);
        settings_store->write_integer("BM_EXCHANGE", "REPLACE_MODE", 1);
    }
    // The result of the latest import, kept for the tests that check how the command ended.
    io_error outcome;
    // The options are read anew at each call, so settings changed by a test up to this point take
    // effect.
    void import(const std::string& text)
    {
        test_env::write_file(file, text);
        outcome = load.ImportIhs(read_ihs_options(), program_run_context());
    }
    // Ordered by StratId, so the rows show the order in which the import wrote them and not their
    // depths. The name goes into the SQL as it is and must not contain a quote.
    std::vector<std::string> strat(const std::string& name)
    {
        return rows("SELECT t.Name, s.Depth1, s.Depth2 FROM Stratigraphy s JOIN StratType t USING (StratTypeId) "
                    "JOIN Location l USING (BhId) WHERE l.Name = '" + name + "' ORDER BY s.StratId");
    }
};

// One well with the record kinds the first test checks. The operator has a comma inside quotes,
// which must not split the field, and the ZZ record must be skipped without an error. The base of
// A comes after all three tops, and its depth of 25 lies below the top of B. The last two fields
// of a U2 record are the drift and the azimuth.
const std::string full_well_body = "A,\"4212345678\",31.5,-97.25,WFMP,SPRB,D,O,OIL,2650,KB,9000,20060228,G\r\n"
                                   "BC,N,5,W,12,SEC,14,NENE,06,INDIAN,42,301\r\n"
                                   "C,\"SMITH, JONES & CO\",RIDGE,2A\r\n"
                                   "ZZ,unknown record kind inside a well\r\n"
                                   "ET,A,10\r\nET,B,20\r\nET,C,30\r\nEB,A,25\r\n"
                                   "U2,1,0,0,0,45\r\nU2,1,100,99,5.5,90\r\n";

TEST_F(IhsImport, ACommaWellBecomesABoreholeWithItsCommentsStratigraphyAndSurvey)
{
    // The empty line put between the header and the well below has to be passed over.
    message_scope messages;
    import(ihs_header("Comma", 1) + "\r\n" + comma_well("W1", full_well_body));
    EXPECT_EQ(rows("SELECT Name, API, Latitude, Longitude, SymbolTypeId, Color, Elevation, TotalDepth, Township, "
                   "Range, Section, Enabled FROM Location"),
              std::vector<std::string>{"W1|4212345678|31.5|-97.25|12|255|2650|9000|N 5|W 12|14|1"});
    // Numbers are stored as numbers, the API number (all digits) and the
    // section (a text column) as their texts.
    EXPECT_EQ(rows("SELECT typeof(Latitude), typeof(Elevation), typeof(Section), typeof(SymbolTypeId), typeof(API), "
                   "typeof(Township) FROM Location"),
              std::vector<std::string>{"real|real|text|integer|text|text"});
    // Each label is filled with dots to 30 characters, and the lines are joined by CR LF with none
    // after the last. Known codes are spelled out, some with the code behind them, while the
    // source G stays a bare code. The date goes through the same QLocale call as a short date, so
    // the test does not depend on the locale of the machine.
    const std::string expected_comments =
        pad_with_dots("Formation at Total Depth", 30) + "WFMP\r\n" + pad_with_dots("Producing Formation", 30) +
        "SPRB\r\n" + pad_with_dots("Well Status", 30) + "Oil well (OIL)\r\n" +
        pad_with_dots("Elevation Reference", 30) + "Kelley Bushing (KB)\r\n" + pad_with_dots("Completion Date", 30) +
        QLocale().toString(QDate(2006, 2, 28), QLocale::ShortFormat).toStdString() + "\r\n" +
        pad_with_dots("Lat/Long Source", 30) + "G\r\n" + pad_with_dots("State", 30) + "Texas\r\n" +
        pad_with_dots("County Code", 30) + "301\r\n" + pad_with_dots("Operator Name", 30) + "SMITH, JONES & CO\r\n" +
        pad_with_dots("Lease Name", 30) + "RIDGE\r\n" + pad_with_dots("Well Number", 30) + "2A";
    EXPECT_EQ(rows("SELECT Comments FROM Location"), std::vector<std::string>{expected_comments});
    // Tops and bases as written, without pairing.
    EXPECT_EQ(strat("W1"), (std::vector<std::string>{"A|10|10", "B|20|20", "C|30|30",
                                                     "A|25|25"}));
    // Drift from the vertical becomes inclination from the horizontal.
    EXPECT_EQ(rows("SELECT Depth, Azimuth, Inclination FROM Orientation ORDER BY Depth"),
              (std::vector<std::string>{"0|45|-90", "100|90|-84.5"}));
    // The header message is the only one.
    ASSERT_EQ(messages.texts().size(), 1u);
    // The header's count of 000001 is shown as 1 and its date with dashes. The version goes
    // through format_real, so the expected text follows that function's number format.
    EXPECT_EQ(messages.texts()[0], "Record Key : WELL DATA EXCHANGE\rData Type  : PI/DWIGHTS WELLS\rFormat     : 297 "
                                   "Comma Delimited\rVersion    : " + format_real(6, 1.1) +
                                       " \r1 Entities, Written on 2006-03-14");
}

TEST_F(IhsImport, CleanStratPairsTopsWithBases)
{
    // With this on, a top without a usable base ends at the next top, and the last one gets its
    // own depth: A at 10 becomes 10 to 20, and C stays 30 to 30. In W2 the base of A at 25 is not
    // used, and A still ends at 20. In W3 the base follows its top directly, so A ends at 15 and
    // the gap down to B at 20 remains.
    settings_store->write_bool("IHS_2_BM", "CLEANSTRAT", true);
    import(ihs_header("Comma", 3) + comma_well("W1", "ET,A,10\r\nET,B,20\r\nET,C,30\r\n") +
           comma_well("W2", "ET,A,10\r\nET,B,20\r\nET,C,30\r\nEB,A,25\r\n") +
           comma_well("W3", "ET,A,10\r\nEB,A,15\r\nET,B,20\r\nET,C,30\r\n"));
    EXPECT_EQ(strat("W1"), (std::vector<std::string>{"A|10|20", "B|20|30", "C|30|30"}));
    EXPECT_EQ(strat("W2"), (std::vector<std::string>{"A|10|20", "B|20|30", "C|30|30"}));
    EXPECT_EQ(strat("W3"), (std::vector<std::string>{"A|10|15", "B|20|30", "C|30|30"}));
}

TEST_F(IhsImport, AWellWithoutRecordsIsSavedEnabledAtZero)
{
    import(ihs_header("Comma", 1) + comma_well("EMPTY", ""));
    EXPECT_EQ(rows("SELECT Name, Enabled, Easting, Northing, Elevation, TotalDepth FROM Location"),
              std::vector<std::string>{"EMPTY|1|0|0|0|0"});
}

TEST_F(IhsImport, ReplaceModesDecideWhatAnExistingBoreholeBecomes)
{
    struct row {
        const char* what;
        int mode;
        dialog_result answer;
        std::vector<std::string> location;
        std::vector<std::string> strat;
    };
    // Replacing in modes 2 and 3 makes a new row: W1 moves behind W1_1 in BhId order and has lost
    // its comment and easting. Mode 4 finds W1_1 taken and goes on to W1_2, so the stratigraphy of
    // W1 itself is still the old one. NEW has a top at 5 and no base, which gives 5 for both
    // depths.
    const row cases[] = {
        {"1 keeps the location, replaces the stratigraphy", 1, dialog_result::none,
         {"W1|old|100", "W1_1|old|1"}, {"NEW|5|5"}},
        {"2 replaces the borehole", 2, dialog_result::none, {"W1_1|old|1", "W1||0"}, {"NEW|5|5"}},
        {"3 No skips the well", 3, dialog_result::no, {"W1|old|100", "W1_1|old|1"}, {"OLD|1|2"}},
        {"3 Yes replaces", 3, dialog_result::yes, {"W1_1|old|1", "W1||0"}, {"NEW|5|5"}},
        {"4 numbers the name", 4, dialog_result::none, {"W1|old|100", "W1_1|old|1", "W1_2||0"},
         {"OLD|1|2"}},
    };
    for (const row& c : cases) {
        SCOPED_TRACE(c.what);
        // Both boreholes are put back for every case, since the cases before have changed or
        // removed them. The stratigraphy type is not deleted between cases, hence the OR IGNORE.
        ASSERT_TRUE(load.connection().execute(
            "DELETE FROM Stratigraphy; DELETE FROM Location;"
            "INSERT INTO Location (BhId, Name, Comments, Easting, Northing, Elevation, TotalDepth) VALUES "
            "(1, 'W1', 'old', 100, 0, 0, 0), (2, 'W1_1', 'old', 1, 0, 0, 0);"
            "INSERT OR IGNORE INTO StratType (StratTypeId, Name) VALUES (1, 'OLD');"
            "INSERT INTO Stratigraphy (BhId, StratTypeId, Depth1, Depth2) VALUES (1, 1, 1, 2);"));
        settings_store->write_integer("BM_EXCHANGE", "REPLACE_MODE", c.mode);
        message_scope messages;
        messages.answer = c.answer;
        import(ihs_header("Comma", 1) + comma_well("W1", "ET,NEW,5\r\n"));
        EXPECT_EQ(rows("SELECT Name, Comments, Easting FROM Location ORDER BY BhId"), c.location);
        EXPECT_EQ(strat("W1"), c.strat);
        // The question may be put in mode 3 alone; the other modes have to decide without asking.
        bool asked = false;
        for (const auto& q : messages.questions)
            asked = asked || q.text == "The borehole \"W1\" already exists.  Replace the current information? ";
        EXPECT_EQ(asked, c.mode == 3);
    }
}

TEST_F(IhsImport, InBatchModeTheReplaceQuestionIsAnsweredNo)
{
    ASSERT_TRUE(load.connection().execute("INSERT INTO Location (BhId, Name, Comments, Easting, Northing, Elevation, "
                                          "TotalDepth) VALUES (1, 'W1', 'old', 100, 0, 0, 0)"));
    settings_store->write_integer("BM_EXCHANGE", "REPLACE_MODE", 3);
    // A scope that would answer Yes, were the question put to a window.
    message_scope messages;
    messages.answer = dialog_result::yes;
    // A global switch, so it is turned off again right after the import; otherwise later tests
    // would have their questions answered without a window too.
    batch_mode = true;
    import(ihs_header("Comma", 1) + comma_well("W1", "ET,NEW,5\r\n"));
    batch_mode = false;
    EXPECT_EQ(rows("SELECT Name, Comments, Easting FROM Location"), std::vector<std::string>{"W1|old|100"});
    EXPECT_TRUE(strat("W1").empty());
}

TEST_F(IhsImport, ANumberedNameIsCutToTheNameWidth)
{
    const std::string long_name(80, 'N');
    EXPECT_EQ(ihs_numbered_name("W1", 2), "W1_2");
    // The name is shortened and the number kept whole: 77 letters and the three characters of _12
    // make 80 again.
    EXPECT_EQ(ihs_numbered_name(long_name, 12), std::string(77, 'N') + "_12");
}

TEST_F(IhsImport, HeaderAndLabelErrorsAreReported)
{
    struct row {
        const char* what;
        std::string text;
        std::string message;
        std::vector<std::string> names;
    };
    const row cases[] = {
        {"version", ihs_header("Comma", 1, "1.2"), "Unknown file version '1.2' (should be 1.1).", {}},
        {"format", ihs_header("Comma", 1, "1.1", "298"), "Unknown file format '298' (should be 297).", {}},
        {"form", ihs_header("Tabbed", 1), "Unknown file type 'Tabbed' (should be Comma or Fixed).", {}},
        {"missing start", ihs_header("Comma", 2) + comma_well("W1", "") + "ET,A,10\r\n",
         "Start Label missing\rFormation Tops (\"%F\" line 4)", {"W1"}},
        {"unknown record between wells", ihs_header("Comma", 2) + "QQ,1\r\n",
         "Start Label missing\r (\"%F\" line 2)", {}},
        {"missing end", ihs_header("Comma", 2) + comma_well("W1", "") + "STA,W2\r\nET,A,10\r\n",
         "End Label missing (\"%F\" line 5)", {"W1", "W2"}},
        {"mismatched end", ihs_header("Comma", 2) + "STA,W1\r\nEND,W9\r\n" + comma_well("W2", ""),
         "Mismatched End Label missing, Opening: W1Closing: W9 (\"%F\" line 3)", {"W1"}},
        {"bad header date", "WELL DATA EXCHANGE  PI/DWIGHTS WELLS    297         1.1 Comma  2006/02/30000001\r\n",
         "'2006-02-30' is not a valid date (\"%F\" line 1)", {}},
    };
    for (const row& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(load.connection().execute("DELETE FROM Stratigraphy; DELETE FROM Location"));
        message_scope messages;
        import(c.text);
        std::string expected = c.message;
        // Texts without the mark, those for a bad version, format or form, are compared as they
        // stand.
        if (const size_t at = expected.find("%F"); at != std::string::npos) expected.replace(at, 2, file);
        const std::vector<std::string> texts = messages.texts();
        ASSERT_FALSE(texts.empty());
        // The last message is compared, because a header that passes its checks brings up a
        // message of its own before the error.
        EXPECT_EQ(texts.back(), expected);
        EXPECT_EQ(rows("SELECT Name FROM Location ORDER BY BhId"), c.names);
        // The import fails with its error told already, so that the
        // command fails without showing it again.
        EXPECT_TRUE(outcome.failed());
        EXPECT_EQ(outcome.text, "");
    }
}

// The file holds two wells but declares one. The second is left unread, and this does not count as
// an error.
TEST_F(IhsImport, TheDeclaredCountBoundsTheWellsRead)
{
    import(ihs_header("Comma", 1) + comma_well("W1", "") + comma_well("W2", ""));
    EXPECT_EQ(rows("SELECT Name FROM Location"), std::vector<std::string>{"W1"});
    EXPECT_FALSE(outcome.failed());
}

TEST_F(IhsImport, FixedWellsAreReadAndABadValueEndsTheImport)
{
    auto pad = [](std::string text, size_t width) { return text + std::string(width - text.size(), ' '); };
    // The fixed form has no separators, so the position alone tells the fields apart. The well
    // name starts after 30 characters in both the start and the end record.
    auto start = [&](const std::string& uwi) { return "ST" + pad("ART", 28) + uwi + "\r\n"; };
    auto end = [&](const std::string& uwi) { return "EN" + pad("D", 28) + uwi + "\r\n"; };
    // Holds the same fields in the same order as the A record of the comma form, padded to their
    // widths. The two formation names are left blank, and the completion date is the part that
    // varies.
    auto a_line = [&](const std::string& completion) {
        return "A" + pad("4212345678", 14) + pad("31.5", 9) + pad("-97.25", 10) + pad("", 8) + pad("", 8) + "IF" +
               pad("OIL", 6) + pad("2650", 5) + "KB" + pad("9000", 5) + completion + "G\r\n";
    };
    // Depth 100, drift 2.5 and azimuth 180. The drift is stored as 2.5 - 90 = -87.5, as in the
    // comma form.
    const std::string survey = "U2" + pad("1", 3) + pad("100", 5) + pad("99", 8) + pad("2.5", 6) + pad("180", 6) + "\r\n";
    message_scope messages;
    import(ihs_header("Fixed", 2) + start("F1") + a_line("20060228") + "ET" + pad("WFMP", 8) + "1200 \r\n" + survey +
           end("F1") + start("F2") + a_line("20060230") + end("F2"));
    // F1 is complete and stays, although the import ends at the next well. F2 is saved by name,
    // but the API number and latitude of its A record are not, even though they stand before the
    // bad date.
    EXPECT_EQ(rows("SELECT Name, API, Latitude, TotalDepth FROM Location ORDER BY BhId"),
              (std::vector<std::string>{"F1|4212345678|31.5|9000", "F2|||0"}));
    EXPECT_EQ(strat("F1"), std::vector<std::string>{"WFMP|1200|1200"});
    EXPECT_EQ(rows("SELECT Depth, Azimuth, Inclination FROM Orientation"), std::vector<std::string>{"100|180|-87.5"});
    ASSERT_FALSE(messages.texts().empty());
    EXPECT_EQ(messages.texts().back(), "'20060230' is not a valid date for Completion Date (\"" + file + "\" line 8)");
}

} // namespace
