/*
 * Pins down how the error object turns a report or a question into a dialog, a log entry, a count
 * and, for the gravest severity, the end of the program. The severity picks the word and the
 * dialog kind, while the mode decides whether the dialog, the log, both or neither is used. A
 * logging period runs from entering a log mode to leaving it, and its first entry creates the file
 * and moves an older one to a numbered backup. The object is shared by the whole program, so the
 * fixture resets its mode, count and log name around the tests. Dialogs are recorded by a
 * message_scope and answered with its preset answer.
 */
#include <gtest/gtest.h>

#include <QDateTime>
#include <QLocale>

#include <cstdlib>
#include <filesystem>
#include <system_error>

#include "core/error_object.h"
#include "core/error_report.h"
#include "core/globals.h"
#include "core/status.h"
#include "tests/support/test_env.h"

namespace fs = std::filesystem;

namespace {

// The singleton with its log in a fresh folder, dialogs mode, no table
// entries unless a test writes them, and a program end that only counts.
struct error_object_fixture : ::testing::Test {
    // The same object serves all tests here, so whatever a test changes in it stays until SetUp or
    // TearDown puts it back.
    TErrorObj& errors = error_obj();
    std::string folder;
    std::string log;
    int program_ends = 0;

    void SetUp() override
    {
        batch_mode = false;
        folder = test_env::make_folder("errors");
        log = folder + "Error.log";
        program_folder = test_env::make_folder("program");
        // The mode is set before the log name, because a new name given while a log is open starts
        // a period under that name. Init then clears the count and keeps the name just set.
        errors.SetMode(TErrorMode::dialogs);
        errors.SetLogFile(log);
        errors.Init();
        // The handler returns instead of ending the process, so a test can go on after a
        // catastrophic report. It holds a pointer to the fixture and must be removed in TearDown,
        // before the fixture is gone.
        set_program_end_handler([this] { ++program_ends; });
    }
    void TearDown() override
    {
        errors.SetMode(TErrorMode::dialogs);
        errors.ResetErrorCount();
        set_program_end_handler(nullptr);
        test_env::reset_services();
    }
    // The log's contents after its logging period ends.
    std::string finished_log()
    {
        // Leaving the log modes closes the log, so the file is complete when it is read. The mode
        // stays at dialogs afterwards, and a test that wants to log again has to set it anew.
        errors.SetMode(TErrorMode::dialogs);
        return test_env::read_file(log);
    }
};
} // namespace

using ErrorObject = error_object_fixture;

TEST_F(ErrorObject, LoggedInformationInDialogModeCountsAndShowsNothing)
{
    message_scope shown;
    // The number -1 means that the report has no entry in the error table, so the text is used as
    // it stands. This severity is meant for the log, and in dialogs mode there is none, so nothing
    // happens.
    errors.Report(TErrorSeverity::logged_information, "Scanned 12 boreholes.", -1);
    EXPECT_EQ(errors.ErrorCount(), 0);
    EXPECT_TRUE(shown.messages.empty());
    EXPECT_FALSE(fs::exists(log));
}

TEST_F(ErrorObject, LoggedInformationInMode3WritesAnInfomationEntryOnly)
{
    message_scope shown;
    errors.SetMode(TErrorMode::dialogs_and_log);
    errors.Report(TErrorSeverity::logged_information, "Scanned 12 boreholes.", -1);
    EXPECT_EQ(errors.ErrorCount(), 0);
    EXPECT_TRUE(shown.messages.empty());
    const std::string text = finished_log();
    // rfind with position 0 looks at the start of the text alone, so this is a test for a prefix.
    EXPECT_EQ(text.rfind("Infomation: ", 0), 0u) << text;
    EXPECT_NE(text.find("\r\nScanned 12 boreholes.\r\n\r\n"), std::string::npos) << text;
}

TEST_F(ErrorObject, SeverityZeroWritesNothingInAnyMode)
{
    message_scope shown;
    for (TErrorMode mode : {TErrorMode::silent, TErrorMode::dialogs, TErrorMode::log_file, TErrorMode::dialogs_and_log}) {
        errors.SetMode(mode);
        errors.Report(TErrorSeverity::silent, "nothing to see", -1);
        // Repeated with an error number, to show that a number does not make a silent report write
        // anything.
        errors.Report(TErrorSeverity::silent, "nothing to see", 1025);
        errors.SetMode(TErrorMode::dialogs);
        // Relies on the order of the modes: log_file and dialogs_and_log have to be the two
        // highest values.
        if (mode >= TErrorMode::log_file) EXPECT_EQ(test_env::read_file(log), "") << int(mode);
    }
    EXPECT_TRUE(shown.messages.empty());
    EXPECT_EQ(errors.ErrorCount(), 0);
}

TEST_F(ErrorObject, SeveritiesPickDialogKindLogWordAndCount)
{
    // One row for each severity that shows a dialog: the expected dialog kind, the word that
    // starts the log entry, and how often the program end is called.
    struct {
        TErrorSeverity severity;
        dialog_kind kind;
        const char* word;
        int ends;
    } cases[] = {
        {TErrorSeverity::information, dialog_kind::information, "Infomation: ", 0},
        {TErrorSeverity::warning, dialog_kind::warning, "Warning: ", 0},
        {TErrorSeverity::error, dialog_kind::error, "Error: ", 0},
        {TErrorSeverity::catastrophic, dialog_kind::error, "Catastrophic Error: ", 1},
    };
    int count = 0;
    for (const auto& c : cases) {
        message_scope shown;
        // Reset for each row, so that the catastrophic one is checked against its own single end
        // and not a running total.
        program_ends = 0;
        errors.SetMode(TErrorMode::dialogs_and_log);
        errors.Report(c.severity, "Collar elevation missing.", -1);
        // The count runs on through the rows, from 1 to 4, since changing the mode does not clear
        // it.
        EXPECT_EQ(errors.ErrorCount(), ++count) << int(c.severity);
        ASSERT_EQ(shown.questions.size(), 1u) << int(c.severity);
        EXPECT_EQ(shown.questions[0].kind, c.kind);
        EXPECT_EQ(shown.questions[0].text, "Collar elevation missing.");
        EXPECT_EQ(shown.questions[0].buttons, dialog_buttons(dialog_button::ok));
        EXPECT_EQ(program_ends, c.ends) << int(c.severity);
        // Ends the logging period too. The next row then starts a new file, and its entry stands
        // at the very beginning, where the prefix is looked for.
        EXPECT_EQ(finished_log().rfind(c.word, 0), 0u) << int(c.severity);
    }
}

TEST_F(ErrorObject, ModesDecideBetweenDialogAndLog)
{
    struct {
        TErrorMode mode;
        bool dialog;
        bool logged;
    } cases[] = {
        {TErrorMode::silent, false, false},
        {TErrorMode::dialogs, true, false},
        {TErrorMode::log_file, false, true},
        {TErrorMode::dialogs_and_log, true, true},
    };
    for (const auto& c : cases) {
        // Removes the file of an earlier row; otherwise a mode that writes nothing would still
        // find that row's text.
        fs::remove(log);
        message_scope shown;
        errors.SetMode(c.mode);
        errors.Report(TErrorSeverity::warning, "Depth beyond total depth.", -1);
        EXPECT_EQ(!shown.messages.empty(), c.dialog) << int(c.mode);
        // Closes the log before it is read; in the modes without a log this has no effect on the
        // file.
        errors.SetMode(TErrorMode::dialogs);
        EXPECT_EQ(test_env::read_file(log).find("Depth beyond total depth.") != std::string::npos, c.logged)
            << int(c.mode);
    }
    // The silent mode counts as well: four reports give 4, though one of them was neither shown
    // nor logged.
    EXPECT_EQ(errors.ErrorCount(), 4);
}

TEST_F(ErrorObject, LogEntriesHaveTheExactFormat)
{
    fs::create_directories(program_folder + "tables");
    // An entry of the table is a line with # and the number followed by the title, then the
    // description, and a line with = at its end.
    test_env::write_file(program_folder + "tables/orvane.err", "#1026 Unable To Open File\r\nCheck the name.\r\n=\r\n");
    std::string stamp, text;
    // A second boundary between the two stamps would make the entries
    // differ from them; run again until both stamps agree.
    for (;;) {
        // A repeated run has to start without a file, or the first run's entries would go to a
        // backup.
        fs::remove(log);
        const std::string before = error_log_time_stamp();
        errors.SetMode(TErrorMode::log_file);
        errors.Report(TErrorSeverity::warning, "first line\rsecond line", -1);
        errors.Report(TErrorSeverity::error, "File Name = \"a.dat\"", 1026);
        // The table has no entry 4711, which gives the title "Undefined Error" and a description
        // that names the table file.
        errors.Report(TErrorSeverity::information, "with a title", 4711);
        text = finished_log();
        stamp = error_log_time_stamp();
        if (stamp == before) break;
    }
    // A number adds its title after the word, and the description comes before the reported text:
    // 1026 gives "Error - Unable To Open File", then "Check the name.", a return, two blanks and
    // the file name. The first entry has no number and so no title. Single returns inside a text
    // are kept, while the entry's own lines end in a return and a line feed.
    EXPECT_EQ(text, "Warning: " + stamp + "\r\nfirst line\rsecond line\r\n\r\n" +
                        "Error - Unable To Open File: " + stamp + "\r\nCheck the name.\r  File Name = \"a.dat\"\r\n\r\n" +
                        "Infomation - Undefined Error: " + stamp + "\r\nError # 4711 not defined within error table file (" +
                        program_folder + "tables/orvane.err).\rwith a title\r Please contact Quenmark.\r\n\r\n");
}

TEST_F(ErrorObject, TimeStampIsTheLocaleShortDateAndTimeWithoutZone)
{
    // The date is taken before and after the stamp, so the test also holds when midnight falls
    // between them.
    const QString day_before = QLocale::system().toString(QDate::currentDate(), QLocale::ShortFormat);
    const std::string stamp = error_log_time_stamp();
    const QString day_after = QLocale::system().toString(QDate::currentDate(), QLocale::ShortFormat);
    const std::string zone = QDateTime::currentDateTime().timeZoneAbbreviation().toStdString();
    EXPECT_TRUE(stamp.rfind(day_before.toStdString() + " ", 0) == 0 || stamp.rfind(day_after.toStdString() + " ", 0) == 0)
        << stamp;
    // An empty zone name would be found in any text, which would make the next check meaningless.
    ASSERT_FALSE(zone.empty());
    EXPECT_EQ(stamp.find(zone), std::string::npos) << stamp;
    // No blank may be left at the end where a zone name would have stood.
    EXPECT_NE(stamp.back(), ' ');
}

TEST_F(ErrorObject, NumberedReportShowsTheTableDescription)
{
    fs::create_directories(program_folder + "Tables");
    // Folder and file name are written in another case than in the log format test, and the lines
    // end without a return. The table is found and read all the same.
    test_env::write_file(program_folder + "Tables/Orvane.Err", "#1033 Not A Plot\nNo extents record.\n=\n");
    message_scope shown;
    errors.Report(TErrorSeverity::error, "survey.plt", 1033);
    ASSERT_EQ(shown.questions.size(), 1u);
    // The dialog's text has the description and the reported text; the title "Not A Plot" is not
    // part of it.
    EXPECT_EQ(shown.questions[0].text, "No extents record.\r  survey.plt");
}

TEST_F(ErrorObject, AskInLogModeReturnsTheDefaultAndCountsOne)
{
    message_scope shown;
    // The prepared answer differs from the default yes, so the result shows which of the two was
    // used.
    shown.answer = dialog_result::no;
    errors.SetMode(TErrorMode::log_file);
    const dialog_result r = errors.Ask(TErrorSeverity::warning, "Back up the database?", dialog_button::yes | dialog_button::no,
                                       dialog_result::yes);
    EXPECT_EQ(r, dialog_result::yes);
    EXPECT_EQ(errors.ErrorCount(), 1);
    EXPECT_TRUE(shown.messages.empty());
    const std::string text = finished_log();
    EXPECT_EQ(text.rfind("Warning: ", 0), 0u) << text;
    EXPECT_NE(text.find("\r\nBack up the database?\r\n\r\n"), std::string::npos);
}

TEST_F(ErrorObject, AskInDialogModesGivesTheAnswer)
{
    struct {
        TErrorMode mode;
        dialog_result expected;
        std::size_t questions;
    } cases[] = {
        {TErrorMode::silent, dialog_result::yes, 0},
        {TErrorMode::dialogs, dialog_result::no, 1},
        {TErrorMode::dialogs_and_log, dialog_result::no, 1},
    };
    for (const auto& c : cases) {
        message_scope shown;
        shown.answer = dialog_result::no;
        errors.SetMode(c.mode);
        EXPECT_EQ(errors.Ask(TErrorSeverity::warning, "Replace?", dialog_button::yes | dialog_button::no, dialog_result::yes),
                  c.expected)
            << int(c.mode);
        // Stops the test if the number is wrong, so the first question is looked at just when
        // there is one.
        ASSERT_EQ(shown.questions.size(), c.questions);
        if (c.questions) {
            EXPECT_EQ(shown.questions[0].kind, dialog_kind::warning);
            EXPECT_TRUE(shown.questions[0].buttons.has(dialog_button::yes));
            EXPECT_TRUE(shown.questions[0].buttons.has(dialog_button::no));
            EXPECT_FALSE(shown.questions[0].buttons.has(dialog_button::ok));
            EXPECT_EQ(shown.questions[0].default_result, dialog_result::yes);
        }
    }
    // The question that was never shown in silent mode is counted too.
    EXPECT_EQ(errors.ErrorCount(), 3);
}

TEST_F(ErrorObject, AskWithSeverityOneShowsNothingAndGivesNone)
{
    message_scope shown;
    // The result is none and not the default that was passed in. Unlike a report of this severity,
    // the question raises the count to 1.
    EXPECT_EQ(errors.Ask(TErrorSeverity::logged_information, "?", dialog_button::ok, dialog_result::ok), dialog_result::none);
    EXPECT_TRUE(shown.messages.empty());
    EXPECT_EQ(errors.ErrorCount(), 1);
}

TEST_F(ErrorObject, CatastrophicAskEndsTheProgramAfterAnswering)
{
    message_scope shown;
    shown.answer = dialog_result::ok;
    // The fixture's handler returns, so Ask still gives its answer and both the answer and the
    // program end can be checked.
    EXPECT_EQ(errors.Ask(TErrorSeverity::catastrophic, "Out of memory.", dialog_button::ok, dialog_result::ok), dialog_result::ok);
    EXPECT_EQ(shown.questions.size(), 1u);
    EXPECT_EQ(program_ends, 1);
}

TEST_F(ErrorObject, EachLoggingPeriodStartsANewFileAndKeepsTheOld)
{
    // The second period moves the file with "first" to Error0000.log, and the third moves the one
    // with "second" to Error0001.log. Three periods therefore leave two backups and the newest
    // text under the plain name.
    for (const char* period : {"first", "second", "third"}) {
        errors.SetMode(TErrorMode::log_file);
        errors.Report(TErrorSeverity::warning, period, -1);
        errors.SetMode(TErrorMode::dialogs);
    }
    const auto holds = [](const std::string& file, const char* text) {
        return test_env::read_file(file).find(text) != std::string::npos;
    };
    EXPECT_TRUE(holds(folder + "Error0000.log", "first"));
    EXPECT_TRUE(holds(folder + "Error0001.log", "second"));
    EXPECT_TRUE(holds(log, "third"));
    EXPECT_FALSE(holds(log, "second"));
    EXPECT_FALSE(fs::exists(folder + "Error0002.log"));
}

TEST_F(ErrorObject, SwitchingBetweenLogModesKeepsTheLogOpen)
{
    errors.SetMode(TErrorMode::log_file);
    errors.Report(TErrorSeverity::warning, "one", -1);
    // Going from one log mode to the other continues the same period, so the entry "one" stays in
    // the file and no backup is made.
    errors.SetMode(TErrorMode::dialogs_and_log);
    EXPECT_TRUE(errors.LogOpen());
    errors.SetMode(TErrorMode::dialogs_and_log);  // unchanged: nothing happens
    errors.SetMode(TErrorMode::silent);
    EXPECT_FALSE(errors.LogOpen());
    EXPECT_FALSE(fs::exists(folder + "Error0000.log"));
    EXPECT_NE(test_env::read_file(log).find("one"), std::string::npos);
}

TEST_F(ErrorObject, ALoggingPeriodWithoutEntriesMakesNoFile)
{
    // A batch run without errors: the last run's log stays as it was and
    // no backup is made.
    test_env::write_file(log, "the last run's errors");
    errors.SetMode(TErrorMode::log_file);
    // An open log means that a period is running; the file itself is not touched until there is an
    // entry to write.
    EXPECT_TRUE(errors.LogOpen());
    errors.Report(TErrorSeverity::silent, "nothing", -1);
    errors.SetMode(TErrorMode::dialogs);
    EXPECT_EQ(test_env::read_file(log), "the last run's errors");
    EXPECT_FALSE(fs::exists(folder + "Error0000.log"));

    fs::remove(log);
    errors.SetMode(TErrorMode::dialogs_and_log);
    // With no file there at the start, a period without entries must not leave an empty one
    // behind.
    errors.SetMode(TErrorMode::silent);
    EXPECT_FALSE(fs::exists(log));

    // The first entry makes the file, keeping the old one as the backup.
    test_env::write_file(log, "older");
    // Entering the mode leaves "older" in place; it is the report on the next line that moves it
    // to Error0000.log.
    errors.SetMode(TErrorMode::log_file);
    errors.Report(TErrorSeverity::error, "now", -1);
    EXPECT_EQ(finished_log().find("now") != std::string::npos, true);
    EXPECT_EQ(test_env::read_file(folder + "Error0000.log"), "older");
}

TEST_F(ErrorObject, NextBackupNameTakesTheFirstFreeNumber)
{
    // The number goes before the last extension, so run.2006.log becomes run.20060000.log, and to
    // the end of a name without one. With 0000 and 0002 taken the result is 0001: a gap is filled
    // before higher numbers are used.
    struct {
        const char* name;
        std::vector<const char*> existing;
        const char* expected;
    } cases[] = {
        {"Error.log", {}, "Error0000.log"},
        {"Error.log", {"Error0000.log"}, "Error0001.log"},
        {"Error.log", {"Error0000.log", "Error0002.log"}, "Error0001.log"},
        {"BhImportErrors.txt", {"BhImportErrors0000.txt"}, "BhImportErrors0001.txt"},
        {"errlog", {}, "errlog0000"},
        {"run.2006.log", {}, "run.20060000.log"},
    };
    for (const auto& c : cases) {
        const std::string dir = test_env::make_folder("backups");
        for (const char* e : c.existing) test_env::write_file(dir + e, "x");
        EXPECT_EQ(TErrorObj::NextBackupName(dir + c.name), dir + c.expected) << c.name;
    }
}

TEST_F(ErrorObject, NextBackupNameWhenEveryNumberIsTakenIs9999)
{
    const std::string dir = test_env::make_folder("full");
    char name[32];
    // Takes all 10000 names from 0000 to 9999. With none free the search ends at the last number,
    // so the name returned belongs to a file that already exists.
    for (int n = 0; n <= 9999; ++n) {
        std::snprintf(name, sizeof name, "Error%04d.log", n);
        test_env::write_file(dir + name, "");
    }
    EXPECT_EQ(TErrorObj::NextBackupName(dir + "Error.log"), dir + "Error9999.log");
}

TEST_F(ErrorObject, SetLogFileReopensAnOpenLogUnderTheNewName)
{
    errors.SetMode(TErrorMode::log_file);
    errors.Report(TErrorSeverity::warning, "old", -1);
    const std::string other = folder + "BhImportErrors.txt";
    // The mode stays log_file, so the log goes on under the new name: "old" remains in the first
    // file and "new" goes to the second.
    errors.SetLogFile(other);
    errors.Report(TErrorSeverity::warning, "new", -1);
    errors.SetLogFile(other);  // unchanged: no new period, no backup
    errors.SetMode(TErrorMode::dialogs);
    EXPECT_EQ(errors.LogFileName(), other);
    EXPECT_NE(test_env::read_file(log).find("old"), std::string::npos);
    EXPECT_EQ(test_env::read_file(other).find("old"), std::string::npos);
    EXPECT_NE(test_env::read_file(other).find("new"), std::string::npos);
    EXPECT_FALSE(fs::exists(folder + "BhImportErrors0000.txt"));
}

TEST_F(ErrorObject, SetLogFileOnAClosedLogCreatesNothing)
{
    const std::string other = folder + "Other.log";
    // The log is closed in dialogs mode, so just the name is remembered.
    errors.SetLogFile(other);
    EXPECT_FALSE(errors.LogOpen());
    EXPECT_FALSE(fs::exists(other));
}

TEST_F(ErrorObject, ALogThatCannotBeCreatedRaisesAndKeepsTheMode)
{
    // Setting the name does not touch the disk, so the missing folder goes unnoticed here.
    errors.SetLogFile(folder + "no/such/folder/Error.log");
    // Entering the log mode raises the error before any report is made. The mode must still be
    // dialogs afterwards, or the object would claim to log without a log.
    EXPECT_THROW(errors.SetMode(TErrorMode::log_file), std::system_error);
    EXPECT_EQ(errors.Mode(), TErrorMode::dialogs);
    EXPECT_FALSE(errors.LogOpen());
    // A usable name is enough to recover; the failed attempt leaves nothing that has to be reset.
    errors.SetLogFile(log);
    errors.SetMode(TErrorMode::log_file);
    EXPECT_TRUE(errors.LogOpen());
}

TEST_F(ErrorObject, InitStartsAfreshAndKeepsTheLogName)
{
    errors.SetMode(TErrorMode::log_file);
    errors.Report(TErrorSeverity::error, "counted", -1);
    EXPECT_EQ(errors.ErrorCount(), 1);
    // Called in the middle of a period, Init also closes the log and goes back to dialogs. SetUp
    // depends on the name surviving this.
    errors.Init();
    EXPECT_EQ(errors.ErrorCount(), 0);
    EXPECT_EQ(errors.Mode(), TErrorMode::dialogs);
    EXPECT_FALSE(errors.LogOpen());
    EXPECT_EQ(errors.LogFileName(), log);
}

TEST_F(ErrorObject, DialogsInBatchModeGoToTheStatusLogWithTheDefault)
{
    test_env::recording_panel panel;
    TStatusMonitor monitor;
    monitor.SetPanel(&panel);
    // Drops any lines that came with attaching the panel, so the comparison below sees just those
    // of the two reports.
    panel.lines.clear();
    // The global pointer now refers to a local object and has to be cleared again before that
    // object goes out of scope.
    current_status_monitor = &monitor;
    message_scope shown;
    shown.answer = dialog_result::no;
    // The mode is still dialogs. Batch mode alone sends the texts to the status panel, and the
    // question gets its default yes although the prepared answer is no.
    batch_mode = true;
    errors.Report(TErrorSeverity::error, "Unable to open the project database.", -1);
    const dialog_result r = errors.Ask(TErrorSeverity::warning, "Back up?", dialog_button::yes | dialog_button::no,
                                       dialog_result::yes);
    current_status_monitor = nullptr;
    EXPECT_EQ(r, dialog_result::yes);
    EXPECT_TRUE(shown.messages.empty());
    EXPECT_EQ(panel.lines, (std::vector<std::string>{"ERROR: Unable to open the project database.",
                                                     "WARNING: Back up?"}));
}

TEST_F(ErrorObject, WithoutAnEndHandlerTheProgramExitsWithFailure)
{
    // The block runs in a process of its own, so the real exit and the removed handler do not
    // affect the other tests. The empty pattern accepts any error output, leaving the exit code as
    // the thing that is checked.
    EXPECT_EXIT(
        {
            set_program_end_handler(nullptr);
            errors.Report(TErrorSeverity::catastrophic, "The database could not be created.", -1);
        },
        ::testing::ExitedWithCode(EXIT_FAILURE), "");
}
