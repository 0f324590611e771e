/*
 * Tests how the program decides whether a newer release exists, from parsing a three-part
 * revision, through judging the fetched text, to the dialogs, status lines and update window that
 * follow. The parsing and judging functions are called directly on strings, while the network path
 * runs against a local HTTP server that serves a scratch folder. The tests steer that path through
 * the settings store, because the check itself takes only a quiet flag. The fixture swaps in its
 * own store and status monitor as process-wide globals, so SetUp and TearDown must stay paired.
 */
#include <gtest/gtest.h>

#include <QPlainTextEdit>
#include <QProcess>
#include <QPushButton>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>
#include <filesystem>

#include "core/build_info.h"
#include "core/globals.h"
#include "core/settings_store.h"
#include "core/status.h"
#include "core/ui/version_check.h"
#include "tests/support/http_test_server.h"
#include "tests/support/test_env.h"

namespace fs = std::filesystem;

namespace {

using local_server = http_test_server;

// Every status line in order.
struct status_history : status_panel {
    std::vector<std::string> lines;
    void set_caption(const std::string& t) override { lines.push_back(t); }
    // An empty history reads as an empty caption, because back() on an empty vector is undefined.
    std::string caption() const override { return lines.empty() ? std::string() : lines.back(); }
    void repaint_now() override {}
};

// A settings store of its own and a status line that records, for the
// length of one test.
struct version_fixture : ::testing::Test {
    // Holds the process-wide store while a test runs, and may be null if there was none before.
    std::unique_ptr<ini_store> saved_settings;
    // Declared before the monitor, which gets its address, so that it is destroyed after the
    // monitor.
    status_history status;
    TStatusMonitor monitor;
    void SetUp() override
    {
        // This global is not put back by TearDown, so it stays false for the tests that follow.
        batch_mode = false;
        test_env::fresh_user_folder();
        saved_settings = std::move(settings_store);
        // The move above left the global null, and point_at dereferences it, so a new store must
        // be in place before a test body starts.
        settings_store = std::make_unique<ini_store>();
        monitor.SetPanel(&status);
        current_status_monitor = &monitor;
    }
    void TearDown() override
    {
        // The monitor is a member of the fixture and dies with it, so the global pointer would
        // dangle if it were not cleared here.
        current_status_monitor = nullptr;
        // The move assignment destroys the test's store and brings the earlier one back, so no
        // address set here leaks into another test.
        settings_store = std::move(saved_settings);
    }
    // Must be called before check_version, which has no address parameter and finds the file
    // through this setting.
    void point_at(const std::string& address)
    {
        settings_store->write_string(version_settings_section, version_file_address_key, address);
    }
};

revision_number revision_of(const std::string& text)
{
    revision_number r;
    // A non-fatal check is needed because the fatal ASSERT forms can only be used in functions
    // that return void.
    EXPECT_TRUE(parse_revision_text(text, r)) << text;
    return r;
}

} // namespace

TEST(VersionCheck, RevisionsCompareAsThreeNumbers)
{
    struct compare_case { const char* a; const char* b; int sign; };
    const compare_case cases[] = {
        {"6.9.30", "6.10.2", -1},  // 9 < 10 as numbers, not as text
        {"6.10.2", "6.9.30", 1},
        {"26.1.15", "26.1.15", 0},
        {"25.12.31", "26.1.1", -1},
        {"26.2.1", "26.1.31", 1},
        {"26.1.9", "26.1.10", -1},
        {" 26.1.15\r", "26.1.15", 0},
    };
    for (const compare_case& c : cases) {
        const int got = compare_revisions(revision_of(c.a), revision_of(c.b));
        // Only the sign is compared, so compare_revisions may return a difference of any size: a
        // result of 5 gives 1 - 0 = 1, and -5 gives 0 - 1 = -1.
        EXPECT_EQ((got > 0) - (got < 0), c.sign) << c.a << " vs " << c.b;
    }
    // The refused texts cover too few and too many parts, an empty part, letters, a minus sign and
    // trailing words. 1234567890 would fit in a 32-bit int, so a ten-digit part is refused even
    // where it does not overflow.
    for (const char* bad : {"", "26.1", "26.1.15.2", "a.b.c", "26..1", "<!DOCTYPE html>", "26.1.x", "-1.2.3",
                            "26.1.15 beta", "1234567890.1.1"}) {
        revision_number r;
        EXPECT_FALSE(parse_revision_text(bad, r)) << bad;
    }
}

TEST(VersionCheck, TheVersionFileIsJudgedByItsFirstLine)
{
    struct judge_case { std::string text; version_check_outcome outcome; const char* latest; };
    // An older revision on the site counts as current, just as an equal one does. A first line
    // that is no revision, such as a login page's HTML, counts as no connection. The last case has
    // a byte order mark and a CRLF, and neither may reach the parsed revision.
    const judge_case cases[] = {
        {"", version_check_outcome::unable_to_connect, ""},
        {"\n", version_check_outcome::unable_to_connect, ""},
        {"<!DOCTYPE html>\n<html>Sign in to the hotel network</html>\n", version_check_outcome::unable_to_connect, ""},
        {"6.10.2\n", version_check_outcome::version_current, "6.10.2"},
        {"6.9.30\n", version_check_outcome::version_current, "6.9.30"},
        {"6.10.3", version_check_outcome::newer_version, "6.10.3"},
        {"\xEF\xBB\xBF" "7.1.1\r\nNew gridding.\r\n", version_check_outcome::newer_version, "7.1.1"},
    };
    for (const judge_case& c : cases) {
        SCOPED_TRACE(c.text);
        const version_check_result r = judge_version_file("6.10.2", c.text);
        EXPECT_EQ(r.outcome, c.outcome);
        EXPECT_EQ(r.current, "6.10.2");
        EXPECT_EQ(r.latest, c.latest);
        // The notice is filled exactly when the outcome is newer_version, so a caller can rely on
        // it being empty otherwise.
        EXPECT_EQ(r.notice_lines.empty(), c.outcome != version_check_outcome::newer_version);
    }
    // The first line is taken as the revision and the rest follows the two version lines after a
    // blank one. Carriage returns are stripped, the blank line inside the text is kept, and the
    // final line end adds no extra entry.
    const version_check_result newer = judge_version_file("6.10.2", "7.1.1\r\nNew gridding.\r\n\r\nFaster plots.\r\n");
    EXPECT_EQ(newer.notice_lines,
              (std::vector<std::string>{"", "6.10.2 <--- Currently installed version.",
                                        "7.1.1 <--- Latest version on Quenmark web site.", "", "New gridding.", "",
                                        "Faster plots."}));
    EXPECT_EQ(version_check_status_text(judge_version_file("6.10.2", "6.10.2")),
              "Version is current: Current Version = 6.10.2 Web Version = 6.10.2");
    EXPECT_EQ(version_check_status_text(judge_version_file("6.10.2", "")), "Unable to connect to Quenmark web site.");
}

using VersionCheckSite = version_fixture;

TEST_F(VersionCheckSite, TheAddressesAreSettingsWithDefaults)
{
    EXPECT_EQ(version_file_address(), default_version_file_address);
    EXPECT_EQ(revision_history_address(), default_revision_history_address);
    EXPECT_EQ(download_page_address(), default_download_page_address);
    settings_store->write_string("GENERAL", version_file_address_key, "http://127.0.0.1:8000/v.txt");
    // A value of blanks alone counts as empty, so the default address is used instead of two
    // spaces.
    settings_store->write_string("GENERAL", revision_history_address_key, "  ");
    settings_store->write_string("GENERAL", download_page_address_key, "https://example.org/get.htm");
    EXPECT_EQ(version_file_address(), "http://127.0.0.1:8000/v.txt");
    EXPECT_EQ(revision_history_address(), default_revision_history_address) << "an empty value keeps the default";
    EXPECT_EQ(download_page_address(), "https://example.org/get.htm");
    // The name is appended directly, so user_folder has to end with its separator.
    EXPECT_EQ(version_information_file(), user_folder + "version_information.txt");
}

TEST_F(VersionCheckSite, ALocalServerGivesTheThreeAnswers)
{
    // Taken from the running build, so the equal case stays equal whenever the program's revision
    // changes. The newer case needs only a first number below 99.
    const std::string current = program_revision_text();
    const std::string served = test_env::make_folder("site");
    test_env::write_file(served + "newer.txt", "99.1.1\r\nSpring release.\r\nFaster gridding.\r\n");
    test_env::write_file(served + "equal.txt", current + "\n");
    test_env::write_file(served + "empty.txt", "");
    local_server server(served);
    const std::string unreachable = "http://127.0.0.1:1/version.txt";  // nothing listens on port 1

    // The blank line after the heading comes from the empty first entry of the notice lines, once
    // they are joined with newlines.
    const std::string notice = "A more recent version of this program is currently available.\n\n" + current +
                               " <--- Currently installed version.\n"
                               "99.1.1 <--- Latest version on Quenmark web site.\n\nSpring release.\nFaster gridding.";
    const std::string is_current = "Version is current: Current Version = " + current + " Web Version = " + current;
    const std::string no_site = "Unable to connect to Quenmark web site.";
    using kind = dialog_kind;
    struct site_case {
        std::string address;
        bool quiet;
        version_check_outcome outcome;
        std::vector<std::pair<kind, std::string>> messages;
        std::string last_status;
    };
    // Quiet mode drops the "most recent version" and "unable to connect" messages but still shows
    // the notice of a newer release. The status line is written in both modes. It ends empty after
    // a newer release and otherwise keeps the outcome's text.
    const site_case cases[] = {
        {server.url("newer.txt"), false, version_check_outcome::newer_version, {{kind::information, notice}}, ""},
        {server.url("newer.txt"), true, version_check_outcome::newer_version, {{kind::information, notice}}, ""},
        {server.url("equal.txt"), false, version_check_outcome::version_current,
         {{kind::information, "You are currently using the most recent version."}}, is_current},
        {server.url("equal.txt"), true, version_check_outcome::version_current, {}, is_current},
        {server.url("empty.txt"), false, version_check_outcome::unable_to_connect,
         {{kind::warning, "Unable to connect with Internet."}}, no_site},
        {server.url("empty.txt"), true, version_check_outcome::unable_to_connect, {}, no_site},
        {server.url("missing.txt"), false, version_check_outcome::unable_to_connect,
         {{kind::warning, "Unable to connect with Internet."}}, no_site},
        {unreachable, false, version_check_outcome::unable_to_connect,
         {{kind::warning, "Unable to connect with Internet."}}, no_site},
        {unreachable, true, version_check_outcome::unable_to_connect, {}, no_site},
    };
    for (const site_case& c : cases) {
        SCOPED_TRACE(c.address + (c.quiet ? " quiet" : " with messages"));
        point_at(c.address);
        // The panel belongs to the fixture and gathers lines over all cases, so without this
        // front() would still be the first case's line.
        status.lines.clear();
        // A scope for each case starts with no messages, which lets the whole list be compared,
        // including the empty one of a quiet run.
        message_scope messages;
        const version_check_result r = check_version(c.quiet);
        EXPECT_EQ(r.outcome, c.outcome);
        EXPECT_EQ(messages.messages, c.messages);
        // Fatal on purpose, since front() and back() below are undefined on an empty vector.
        ASSERT_FALSE(status.lines.empty());
        EXPECT_EQ(status.lines.front(), "Checking internet connection ...");
        EXPECT_EQ(status.lines.back(), c.last_status);
    }
}

TEST_F(VersionCheckSite, TheDownloadedFileIsKeptButNeverRun)
{
    const std::string served = test_env::make_folder("site_kept");
    // The first line makes the file count as a newer release, so the check goes all the way
    // through. The lines after it are shell commands that would delete the home folder if anything
    // ran them.
    const std::string body = "99.1.1\n#!/bin/sh\nrm -rf \"$HOME\"\n";
    test_env::write_file(served + "version.txt", body);
    // The served file is made executable so that the permission check below shows the kept copy
    // does not take over that bit.
    fs::permissions(served + "version.txt", fs::perms::owner_exec, fs::perm_options::add);
    local_server server(served);
    point_at(server.url("version.txt"));
    message_scope messages;
    EXPECT_EQ(check_version(true).outcome, version_check_outcome::newer_version);
    const std::string kept = user_folder + "version_information.txt";
    // The whole body is kept byte for byte, not just the revision line that decides the outcome.
    EXPECT_EQ(test_env::read_file(kept), body);
    constexpr auto any_exec = fs::perms::owner_exec | fs::perms::group_exec | fs::perms::others_exec;
    EXPECT_EQ(fs::status(kept).permissions() & any_exec, fs::perms::none);
    EXPECT_TRUE(fs::exists(test_env::home())) << "the file's lines are only shown";
}

TEST(VersionCheck, TheUpdateNoticeShowsTheTextAndOpensThePages)
{
    const std::vector<std::string> lines = {"", "26.1.1 <--- Currently installed version.",
                                            "26.2.1 <--- Latest version on Quenmark web site.", "", "Notes."};
    std::vector<std::string> opened;
    // Captures the list by reference, so the list must outlive both forms that hold this callback.
    auto record = [&opened](const std::string& page) { opened.push_back(page); };
    {
        TUpdateForm form(lines, "https://example.org/history.htm", "https://example.org/download.htm");
        form.set_page_opener(record);
        EXPECT_EQ(form.windowTitle(), "Update Notice");
        EXPECT_EQ(form.Memo()->toPlainText(),
                  "\n26.1.1 <--- Currently installed version.\n26.2.1 <--- Latest version on Quenmark web site.\n\nNotes.");
        EXPECT_TRUE(form.Memo()->isReadOnly());
        EXPECT_TRUE(form.InstallButton()->isDefault());
        EXPECT_EQ(form.InstallButton()->text(), "&Install Free Update");
        // show() returns at once, unlike exec(), so the test can click the buttons itself without
        // a nested event loop.
        form.show();
        form.ReviewButton()->click();
        EXPECT_TRUE(form.isVisible()) << "Review leaves the notice open";
        form.InstallButton()->click();
        EXPECT_FALSE(form.isVisible());
        EXPECT_EQ(form.result(), QDialog::Accepted);
    }
    // Review opened the history page and Install the download page, each once and in the order of
    // the clicks.
    EXPECT_EQ(opened, (std::vector<std::string>{"https://example.org/history.htm", "https://example.org/download.htm"}));
    TUpdateForm cancelled(lines, "a", "b");
    cancelled.set_page_opener(record);
    cancelled.show();
    cancelled.CancelButton()->click();
    EXPECT_EQ(cancelled.result(), QDialog::Rejected);
    // Still the two pages from the first form: Cancel rejects the dialog without calling the
    // opener.
    EXPECT_EQ(opened.size(), 2u);
}
