/*
 * Runs the gINT import command of TdmLoad on a test project, with the gINT server, the clock, the
 * pauses and the file dialogs replaced through hooks. The command waits for the server, asks for a
 * project file and a correspondence file, has the server export to a text file in the project
 * folder, and loads that file. The replacements record what they are asked, and the tests compare
 * these records, the messages and the database for each point where the command can stop and for a
 * full run. The hooks are global and refer to the fixture, so they are set in SetUp and cleared in
 * TearDown.
 */
#include "exchange/gint_import.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "boreholemanager/project_maintenance.h"
#include "core/global_obj.h"
#include "core/message_box.h"
#include "core/run_context.h"
#include "core/settings_store.h"
#include "core/status.h"
#include "tests/exchange/exchange_project.h"
#include "tests/support/test_env.h"

namespace {

using lines = std::vector<std::string>;

// A server that is starting for its first starting_calls ready calls and
// exports a fixed exchange text file.
struct test_gint_server : gint_server {
    // Kept outside the server, because the server object is handed over to the command through a
    // unique_ptr. The test can still read the log when the server is gone.
    struct log {
        int ready_calls = 0;
        std::vector<std::string> export_args;
    };
    test_gint_server(log& record, int starting_calls, bool missing) : record_(record), starting_(starting_calls), missing_(missing) {}
    bool ready() override
    {
        // Counted before the throws, so failed calls count as well. With starting_ at 5, calls 1
        // to 5 throw gint_starting and the sixth returns true.
        ++record_.ready_calls;
        if (missing_) throw gint_missing("no class");
        if (record_.ready_calls <= starting_) throw gint_starting("starting");
        return true;
    }
    // The kind becomes part of the path, so the start folder recorded for a dialog shows which
    // kind the command asked for.
    std::string folder(int kind) override { return "/gint/folder" + std::to_string(kind); }
    void export_project(int code, const std::string& project, int a, const std::string& exchange_file,
                        const std::string& correspondence, int b, int c, int& result) override
    {
        // The arguments are kept as texts in the order of the call, without the result, so a test
        // can compare them with one list.
        record_.export_args = {std::to_string(code), project, std::to_string(a), exchange_file, correspondence,
                               std::to_string(b), std::to_string(c)};
        // Both blocks carry a heading row, so the file loads properly only with the column titles
        // option on. The two Cu rows hold -3 and 8, from which the import has to derive the range
        // of the interval type.
        test_env::write_file(exchange_file,
                             "<LOCATIONS>\r\nBore\tFile\tEnabled\tRange\tTownship\tSection\tLegal\tLongitude\t"
                             "Latitude\tEasting\tNorthing\tElevation\tTD\tSymbol\tColor\r\n"
                             "G-1\t\t\t\t\t\t\t\t\t10\t20\t30\t50\t1\t0\r\n</LOCATIONS>\r\n\r\n"
                             "<I-DATA>\r\nBore\tType\tDepth1\tDepth2\tValue\r\nG-1\tCu\t1\t2\t-3\r\n"
                             "G-1\tCu\t2\t3\t8\r\n</I-DATA>\r\n\r\n");
        result = 1;
    }
    log& record_;
    int starting_;
    bool missing_;
};

// Takes the place of the current status monitor for as long as it lives and puts the former one
// back at the end. It has to be a local object of the test, since the global pointer refers to a
// member of it.
struct status_lines : status_panel {
    status_lines() : previous(current_status_monitor)
    {
        monitor.SetPanel(this);
        current_status_monitor = &monitor;
    }
    ~status_lines() override { current_status_monitor = previous; }
    void set_caption(const std::string& text) override
    {
        // Other captions are dropped, so the tests can count the waiting lines exactly even if the
        // import reports further progress.
        if (text.rfind("Loading gINT", 0) == 0) texts.push_back(text);
    }
    std::string caption() const override { return texts.empty() ? std::string() : texts.back(); }
    void repaint_now() override {}
    std::vector<std::string> texts;
    TStatusMonitor monitor;
    TStatusMonitor* previous;
};

struct GintImport : ExchangeProject {
    void SetUp() override
    {
        // The base comes first, because it seeds replace mode 1 and column titles on, and the
        // lines below must override both. With the titles off at the start, a test can see whether
        // the command turned them on.
        ExchangeProject::SetUp();
        settings_store->write_integer("BM_EXCHANGE", "REPLACE_MODE", 2);
        settings_store->write_bool("BM_EXCHANGE", "INCLUDE_COLUMN_TITLES", false);
        gint_hooks().seconds_now = [this] { return clock; };
        // Moves the test clock instead of sleeping, so the 30 second wait takes no real time. The
        // extra 0.01 lets the clock advance past the time asked for, and even for a pause of 0 ms.
        gint_hooks().pause = [this](int ms) { clock += ms / 1000.0 + 0.01; };
        // Answers are used up from the front, one for each dialog. An empty list of answers or an
        // empty text returns no file, which is how the command sees a cancelled dialog.
        boreholemanager_hooks().choose_open_files = [this](const std::string& title, const std::string& filter,
                                                           const std::string& start, bool, const std::string& name) {
            dialogs.push_back(title + "|" + filter + "|" + start + "|" + name);
            if (answers.empty()) return std::vector<std::string>{};
            std::string chosen = answers.front();
            answers.erase(answers.begin());
            return chosen.empty() ? std::vector<std::string>{} : std::vector<std::string>{chosen};
        };
    }
    void TearDown() override
    {
        // The hooks hold lambdas that capture this fixture. Left in place, they would refer to a
        // destroyed object in the next test.
        gint_hooks() = {};
        boreholemanager_hooks().choose_open_files = nullptr;
        ExchangeProject::TearDown();
    }
    // The server decides by the count in record, which outlives it. A test that runs the command a
    // second time must reset record first, or the earlier calls count towards starting_calls.
    void use_server(int starting_calls, bool missing = false)
    {
        gint_hooks().make_server = [this, starting_calls, missing] {
            return std::make_unique<test_gint_server>(record, starting_calls, missing);
        };
    }
    std::string exchange_file() const { return folder + "/temp.$$$"; }
    bool include_titles() const { return settings_store->read_bool("BM_EXCHANGE", "INCLUDE_COLUMN_TITLES", false); }

    double clock = 1000.0;
    test_gint_server::log record;
    std::vector<std::string> dialogs, answers;
};

TEST_F(GintImport, WithoutAServerTheDatabaseIsLeftAlone)
{
    // No test server is installed here, and SetUp sets no make_server either, so the command meets
    // the hook's default.
    message_scope messages;
    load.ImportGint(read_exchange_import_options(), program_run_context());
    EXPECT_EQ(messages.texts(), lines{"It appears gINT is not available on this computer."});
    EXPECT_EQ(rows("SELECT count(*) FROM Location"), lines{"0"});
    EXPECT_TRUE(dialogs.empty());
    EXPECT_FALSE(include_titles());
}

TEST_F(GintImport, AServerThatIsMissingOrNeverReadyEndsTheCommand)
{
    {
        use_server(0, true);
        message_scope messages;
        status_lines status;
        load.ImportGint(read_exchange_import_options(), program_run_context());
        EXPECT_EQ(messages.texts(), lines{"It appears gINT is not available on this computer."});
        // A missing server ends the wait at once: one call and one status line, with no further
        // tries.
        EXPECT_EQ(record.ready_calls, 1);
        EXPECT_EQ(status.texts, lines{"Loading gINT - trying for 30 seconds..."});
    }
    {
        // The first block left one ready call in the log, which would make the count below 31
        // instead of 30.
        record = {};
        use_server(1000);
        message_scope messages;
        status_lines status;
        load.ImportGint(read_exchange_import_options(), program_run_context());
        EXPECT_EQ(messages.texts(), lines{"It appears gINT is not available on this computer."});
        // One status line for each of the seconds 0 to 30, a ready call
        // after each but the last.
        ASSERT_EQ(status.texts.size(), 31u);
        EXPECT_EQ(status.texts.back(), "Loading gINT - trying for 0 seconds...");
        EXPECT_EQ(record.ready_calls, 30);
    }
    EXPECT_TRUE(dialogs.empty());
    EXPECT_EQ(rows("SELECT count(*) FROM Location"), lines{"0"});
}

TEST_F(GintImport, CancellingADialogChangesNothing)
{
    // The first round cancels the project dialog, the second answers it and cancels the
    // correspondence dialog. That makes one dialog more than there are answers, 1 and then 2.
    for (const lines& given : {lines{}, lines{"/p/site.gpj"}}) {
        record = {};
        dialogs.clear();
        answers = given;
        use_server(0);
        load.ImportGint(read_exchange_import_options(), program_run_context());
        EXPECT_EQ(dialogs.size(), given.size() + 1);
        EXPECT_TRUE(record.export_args.empty());
        EXPECT_FALSE(include_titles());
        EXPECT_EQ(rows("SELECT count(*) FROM Location"), lines{"0"});
    }
}

TEST_F(GintImport, TheExportedFileIsImportedAndRemoved)
{
    // Five calls find the server starting and the sixth finds it ready, which gives the six status
    // lines from 30 down to 25 seconds.
    use_server(5);
    answers = {"/p/site.gpj", "/p/site.gcx"};
    message_scope messages;
    status_lines status;
    load.ImportGint(read_exchange_import_options(), program_run_context());
    EXPECT_EQ(status.texts, (lines{"Loading gINT - trying for 30 seconds...", "Loading gINT - trying for 29 seconds...",
                                   "Loading gINT - trying for 28 seconds...", "Loading gINT - trying for 27 seconds...",
                                   "Loading gINT - trying for 26 seconds...", "Loading gINT - trying for 25 seconds..."}));
    EXPECT_EQ(dialogs, (lines{"Select gINT project file|gINT Project file (*.gpj)|*.gpj|All files (*.*)|*.*|/gint/folder1|",
                              "Select gINT correspondence file|gINT Correspondence file (*.gcx)|*.gcx|All files "
                              "(*.*)|*.*|/gint/folder2|"}));
    EXPECT_EQ(record.export_args, (lines{"6", "/p/site.gpj", "0", exchange_file(), "/p/site.gcx", "0", "0"}));
    // The command switches the titles option on in the store for the exported file and leaves it
    // on. In the cancelled runs it was still off, so the change comes after both dialogs are
    // answered.
    EXPECT_TRUE(include_titles());
    EXPECT_FALSE(std::filesystem::exists(exchange_file()));
    // rows() reads through the connection of load, so it is pointed at the project database again
    // after the completed import.
    load.set_connection_string(dm->ConnectionString());
    EXPECT_EQ(rows("SELECT Name, Easting, Northing, Elevation, TotalDepth FROM Location"), lines{"G-1|10|20|30|50"});
    EXPECT_EQ(rows("SELECT Name, MinValue, MaxValue FROM IntervalType WHERE Name = 'Cu'"), lines{"Cu|-3|8"});
}

} // namespace
