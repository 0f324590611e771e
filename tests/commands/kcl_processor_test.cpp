/*
 * Runs KCL command files through the processor and judges each run by what it leaves behind: the
 * settings store, the lines sent to the status panel and, where SQL is involved, a SQLite project
 * file. The fixture builds a fresh user folder, program folder and set of services. Its run() then
 * writes a text to a file, executes it and compares the result with the expected one. Tests steer
 * the processor by replacing hooks for the menu dialog, the status window, the event pump and the
 * SQL executor. These hooks, like the settings and the abort flags, are process-wide, so SetUp and
 * TearDown must bracket every fixture test. A derived fixture adds an open database for SQL
 * blocks, and the last test calls the line-splitting helpers directly, without a fixture.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>

#include "app/ov2006/program_wiring.h"
#include "commands/command_services.h"
#include "commands/kcl_processor.h"
#include "commands/options_model.h"
#include "commands/program_routines.h"
#include "core/global_obj.h"
#include "core/globals.h"
#include "core/number_text.h"
#include "core/project_dimensions.h"
#include "core/services.h"
#include "core/settings_store.h"
#include "core/status.h"
#include "core/variable_table.h"
#include "platform/database.h"
#include "tests/support/test_env.h"

namespace fs = std::filesystem;

namespace {

// Every text the status line shows, in order.
struct recording_panel : status_panel {
    std::vector<std::string> lines;
    void set_caption(const std::string& text) override
    {
        // An empty caption adds no line, so caption() goes on returning the last text that was not
        // empty.
        if (!text.empty()) lines.push_back(text);
    }
    std::string caption() const override { return lines.empty() ? "" : lines.back(); }
    void repaint_now() override {}
};

struct KclProcessor : ::testing::Test {
    void SetUp() override
    {
        // This must come first: both the colour table copied below and MenuSettings.ini live under
        // user_folder.
        test_env::fresh_user_folder();
        program_folder = test_env::make_folder("program");
        fs::create_directories(program_folder + "Tables");
        // This menu file of the test data serves most tests; the test of menu ranges writes the
        // program's own file over it.
        fs::copy_file(test_env::data_folder() + "kcl/menus.txt", program_folder + "Tables/menus.txt");
        fs::copy_file(test_env::data_folder() + "menus/color_names.tab", user_folder + "color_names.tab");
        // Set before open_settings(), while the user folder is still new. Several tests rest on
        // the defaults without writing them first, for instance TEST COUNT 5, TEST NODES 25 and
        // TEST FLAG 0.
        core_hooks().create_default_settings = [] { create_default_settings(); };
        open_settings();
        folder = test_env::make_folder("commands");
        // The monitor keeps a pointer to the panel, and a global points to the monitor. Both
        // objects belong to the fixture, so TearDown has to null the global before they are
        // destroyed.
        monitor.SetPanel(&panel);
        current_status_monitor = &monitor;
        // Unattended mode: message boxes are logged instead of waiting for an answer. A test that
        // wants to be asked a question turns this off itself.
        batch_mode = true;
        register_program_commands();
    }

    void TearDown() override
    {
        // Hooks set in a test body may capture its locals by reference. Those locals are gone by
        // now, so the services are reset before the rest is taken down.
        test_env::reset_services();
        clear_registered_routines();
        global_obj.reset();
        current_status_monitor = nullptr;
        settings_store.reset();
        // Some tests end with the comma as decimal sign. The separators are process-wide, and the
        // status texts expected elsewhere, such as "1,234 (Integer)", need the point and the comma
        // put back.
        set_locale_separators({".", ","});
    }

    // The file lands in the fixture's folder, which makes that folder the base for relative names
    // inside the command file. Nested files need a name of their own, because run() writes its
    // text over run.kcl.
    std::string write_command_file(const std::string& text, const std::string& name = "run.kcl")
    {
        test_env::write_file(folder + name, text);
        return folder + name;
    }

    // completes: whether the run should reach its end rather than stop on
    // a failed line.
    void run(const std::string& text, bool ignore_prompts = false, bool completes = true)
    {
        // Cleared so that shown() speaks of this run alone. Settings are not cleared, so setting()
        // also sees what earlier runs of the same test stored.
        panel.lines.clear();
        // True does not mean that every line ran: EXIT:, Cancel in a prompt, an abort and an
        // interrupted SQL block also give true. A failed line or a menu that was not confirmed
        // gives false.
        EXPECT_EQ(run_kcl_command_file(write_command_file(text), ignore_prompts), completes);
    }

    // The KCL command runs its file through the processor under test.
    static void use_kcl_command()
    {
        // The inner run's result becomes the result of the routine, and that is how a failed inner
        // file fails the EXECUTE: KCL line of the outer one.
        register_routine(routine::run_kcl_command_file, [](const std::string& file, bool ignore_prompts) {
            return run_kcl_command_file(file, ignore_prompts);
        });
    }

    // Returns the stored text as it stands, so a flag reads "1" or "0" and a colour reads as its
    // decimal number. The fallback keeps an absent key apart from one stored with an empty value.
    std::string setting(const std::string& section, const std::string& key) const
    {
        return settings_store->read_string(section, key, "<missing>");
    }

    // Compares whole lines, prefix and punctuation included. Tests that know just a part of a line
    // search panel.lines themselves.
    bool shown(const std::string& line) const
    {
        return std::find(panel.lines.begin(), panel.lines.end(), line) != panel.lines.end();
    }

    // The project object over SQLite files that the test makes itself.
    void use_project_object()
    {
        project_database_services& db = core_hooks().project_database;
        // Mode existing means that a missing file is a failure here; making one is left to
        // create_database.
        db.open_database = [this](const std::string& file) {
            return project_db.open(file, db_connection::open_mode::existing);
        };
        // The connection that creates the file is a local and closes on return. The path reports
        // success, an empty string failure.
        db.create_database = [](const std::string& file) {
            db_connection made;
            return made.open(file, db_connection::open_mode::create) ? file : std::string();
        };
        // Built after the database hooks are in place, so that it finds them from its first use
        // on.
        global_obj = std::make_unique<TGlobalObj>();
        run_sql_on_project_db();
    }

    // The data module's part of a SQL: block: the text runs with the
    // refusals of the connection, then the project is read again.
    void run_sql_on_project_db()
    {
        // The message has two meanings: on success it is the count text that the log shows, on
        // failure the error text of the connection. The return value tells which.
        command_hooks().kcl.execute_sql = [this](const std::string& sql, std::string& message) {
            int64_t changes = 0;
            const bool ok = project_db.execute_user_sql(sql, changes);
            message = ok ? std::to_string(changes) + " Record(s) Affected" : project_db.last_error();
            // Counted after a failure too, since statements ahead of the failing one may have
            // changed data. Tests read 0 as proof that a block was not executed at all.
            ++refreshes;
            return ok;
        };
    }
    int refreshes = 0;

    std::string folder;
    // Declared before the monitor that points to it: members are destroyed in reverse order, so
    // the panel outlives the monitor.
    recording_panel panel;
    TStatusMonitor monitor;
    db_connection project_db;
};

// DEFINE: lines seen by the windows of every run of a test.
int& inner_defines()
{
    // The count lives as long as the process, so a test that uses it must set it to 0 before its
    // run.
    static int count = 0;
    return count;
}

} // namespace

TEST_F(KclProcessor, DefineConvertsTheValueByTheKindOfTheVariable)
{
    // The kind comes from the variable and not from the look of the value: 65280 is a colour under
    // COLOUR, while 1234 is an integer under COUNT. Stored text and status text differ on purpose:
    // Blue is stored as 16711680, without separators, and shown as 16,711,680.
    struct {
        std::string line, section, key, stored, status;
    } cases[] = {
        {"DEFINE: TEST FLAG true", "TEST", "FLAG", "1", "DEFINE TEST FLAG True (Boolean)"},
        {"DEFINE: TEST COLOUR Blue", "TEST", "COLOUR", "16711680", "DEFINE TEST COLOUR 16,711,680 (Color)"},
        {"DEFINE: TEST COLOUR 65280", "TEST", "COLOUR", "65280", "DEFINE TEST COLOUR 65,280 (Color)"},
        {"DEFINE: TEST FILE data.txt", "TEST", "FILE", folder + "data.txt", "DEFINE TEST FILE " + folder + "data.txt (File)"},
        {"DEFINE: TEST COUNT 1234", "TEST", "COUNT", "1234", "DEFINE TEST COUNT 1,234 (Integer)"},
        {"DEFINE: TEST SIZE 2.5", "TEST", "SIZE", "2.5", "DEFINE TEST SIZE 2.5 (Real)"},
        {"DEFINE: TEST TITLE My  title", "TEST", "TITLE", "My title", "DEFINE TEST TITLE My title (String)"},
        // Tabs and runs of blanks separate the parts; a blank at the end
        // of the value stays.
        {"  define:\tTEST \t TITLE   A\tb ", "TEST", "TITLE", "A b ", "DEFINE TEST TITLE A b  (String)"},
        // A text of the pattern form is stored as it stands: the settings
        // keep its density in the file form, as the options dialog does.
        {"DEFINE: TEST FILL 3/0.75/255/0/2", "TEST", "FILL", "3/0.75/255/0/2", "DEFINE TEST FILL 3/0.75/255/0/2 (String)"},
        // The reference tables that commands read are named by no item of
        // the menus; they are file names all the same.
        {"DEFINE: TABLES XY_PAIR_TABLE pairs.tab", "TABLES", "XY_PAIR_TABLE", folder + "pairs.tab",
         "DEFINE TABLES XY_PAIR_TABLE " + folder + "pairs.tab (File)"},
        {"DEFINE: TABLES SYMBOL_TABLE /lib/mine.sym", "TABLES", "SYMBOL_TABLE", "/lib/mine.sym",
         "DEFINE TABLES SYMBOL_TABLE /lib/mine.sym (File)"},
        {"DEFINE: TABLES STRATIGRAPHY_TABLE units.tab", "TABLES", "STRATIGRAPHY_TABLE", folder + "units.tab",
         "DEFINE TABLES STRATIGRAPHY_TABLE " + folder + "units.tab (File)"},
    };
    for (const auto& c : cases) {
        run(c.line + "\n");
        EXPECT_EQ(setting(c.section, c.key), c.stored) << c.line;
        if (!c.status.empty()) {
            EXPECT_TRUE(shown(c.status)) << c.line;
        }
    }
}

TEST_F(KclProcessor, BooleanWordsInAnyCase)
{
    // The whole value is compared, so "yes please" is false although it begins with a true word.
    // Anything outside the accepted words counts as false instead of failing the line; that covers
    // 2, "on" and the empty value.
    struct {
        std::string value;
        bool flag;
    } cases[] = {
        {"true", true},  {"TRUE", true},   {"True", true},      {"yes", true},  {"YES", true},  {"Yes", true},
        {"t", true},     {"T", true},      {"y", true},         {"Y", true},    {"1", true},    {"false", false},
        {"False", false}, {"no", false},   {"0", false},        {"2", false},   {"on", false},  {"truth", false},
        {"yes please", false}, {"", false},
    };
    for (const auto& c : cases) {
        // The opposite flag is stored first. Without it, a DEFINE that changed nothing would pass
        // for half of the values.
        settings_store->write_bool("TEST", "FLAG", !c.flag);
        // The blank before the value matters for the empty case: it is the second delimiter.
        // Without it the line would be refused for a missing delimiter, and 0 would not be stored.
        run("DEFINE: TEST FLAG " + c.value + "\n");
        EXPECT_EQ(setting("TEST", "FLAG"), c.flag ? "1" : "0") << '"' << c.value << '"';
        EXPECT_EQ(kcl_boolean_word(c.value), c.flag) << '"' << c.value << '"';
    }
}

TEST_F(KclProcessor, DefineErrorsSkipTheLineAndTheRunGoesOn)
{
    run("DEFINE: test FLAG true\n"
        "DEFINE: TEST flag true\n"
        "DEFINE: TEST\n"
        "DEFINE: TEST FLAG\n"
        "DEFINE: TEST COUNT 9\n",
        false, false);
    // Each line that defined nothing failed; the run's result says so.
    for (const char* line : {"1", "2", "3", "4"})
        EXPECT_TRUE(shown(std::string("<<KCL>>DEFINE: in line ") + line + " failed.")) << line;
    EXPECT_FALSE(shown("<<KCL>>DEFINE: in line 5 failed."));
    // The variable table is searched with regard to case.
    EXPECT_TRUE(shown("KCL Error: Undefined variable: \"test,FLAG\""));
    EXPECT_TRUE(shown("KCL Error: Undefined variable: \"TEST,flag\""));
    // The two lines with the wrong case asked for true, so the default 0 shows that neither
    // reached the real variable.
    EXPECT_EQ(setting("TEST", "FLAG"), "0");
    EXPECT_TRUE(shown("Error: Missing first delimiter."));
    EXPECT_TRUE(shown("Error: Missing second delimiter."));
    EXPECT_EQ(setting("TEST", "COUNT"), "9");
}

TEST_F(KclProcessor, ARealThatIsNoNumberIsRefusedAndTheSettingKept)
{
    // The value must be a number from its first character to its last. "7.5 m" fails for its tail,
    // "- 3" for the blank after the sign and "2,5" because a command file takes the point as
    // decimal sign. Exponents and a leading plus are accepted.
    struct {
        std::string value;
        bool stored;
    } cases[] = {
        {"abc", false}, {"", false}, {"1.5.2", false}, {"2,5", false}, {"7.5 m", false}, {"- 3", false},
        {"-0.25", true}, {"1e3", true}, {"+4", true},
    };
    for (const auto& c : cases) {
        write_setting_real("TEST", "SIZE", 2.5);
        run("DEFINE: TEST COUNT 3\nDEFINE: TEST SIZE " + c.value + "\nDEFINE: TEST COUNT 4\n", false, c.stored);
        // Comparing the two booleans checks both directions at once: the failure line must appear
        // for a refused value and must be absent for an accepted one.
        EXPECT_EQ(shown("<<KCL>>DEFINE: in line 2 failed."), !c.stored) << c.value;
        const std::string refusal =
            "ERROR: KCL Error: line 2: \"" + c.value + "\" is not a number; TEST SIZE was not changed.";
        EXPECT_EQ(shown(refusal), !c.stored) << c.value;
        if (!c.stored) {
            EXPECT_EQ(setting("TEST", "SIZE"), "2.5") << c.value;
        } else {
            EXPECT_NE(setting("TEST", "SIZE"), "2.5") << c.value;
        }
        EXPECT_EQ(setting("TEST", "COUNT"), "4") << "the run goes on after " << c.value;
    }
    // The last case, "+4", was accepted, so the setting now holds 4. The refused cases before it
    // could not have left that value.
    EXPECT_DOUBLE_EQ(read_setting_real("TEST", "SIZE"), 4.0);
}

// An integer that is no whole number is refused with the line named, as a
// real is, in every locale: "3,5" once stored 35 and "many" 0.
TEST_F(KclProcessor, AnIntegerThatIsNoWholeNumberIsRefusedAndTheSettingKept)
{
    // Grouping signs are not skipped: "1,000" and "1.000" are both refused instead of being read
    // as 1000. 99999999999 is a whole number but exceeds the 32-bit limit of 2147483647. "+8" is
    // stored as 8, so an accepted value is written anew from the parsed number.
    struct {
        std::string value;
        const char* stored;  // nullptr: refused
    } cases[] = {
        {"3,5", nullptr}, {"3.5", nullptr},  {"1,000", nullptr}, {"1.000", nullptr}, {"many", nullptr},
        {"", nullptr},    {"99999999999", nullptr}, {"12", "12"}, {"-7", "-7"},     {"+8", "8"},
    };
    // The same table runs under both separator sets. A reader that followed the locale would
    // change its verdict on "3,5" or "1.000" between the two rounds.
    for (const locale_separators& seps : {locale_separators{".", ","}, locale_separators{",", "."}}) {
        set_locale_separators(seps);
        for (const auto& c : cases) {
            settings_store->write_integer("TEST", "NODES", 5);
            run("DEFINE: TEST COUNT 3\nDEFINE: TEST NODES " + c.value + "\nDEFINE: TEST COUNT 4\n", false,
                c.stored != nullptr);
            const std::string refusal = "ERROR: KCL Error: line 2: \"" + c.value +
                                        "\" is not a whole number; TEST NODES was not changed.";
            EXPECT_EQ(shown(refusal), c.stored == nullptr) << c.value << " with decimal " << seps.decimal;
            EXPECT_EQ(setting("TEST", "NODES"), c.stored ? c.stored : "5") << c.value;
            EXPECT_EQ(setting("TEST", "COUNT"), "4") << "the run goes on after " << c.value;
        }
    }
}

// A number outside the range that an option's menu item gives it is
// refused as other bad values are: once KRIG NEIGHBORS 25 was stored, the
// DEFINE reported as done, and kriging took 10 without a word.
TEST_F(KclProcessor, ANumberOutsideTheOptionsMenuRangeIsRefusedWithItsLine)
{
    // The ranges under test stand in the program's own menu file, not in the one SetUp copied. It
    // has to be in place before the first DEFINE: of this test.
    fs::copy_file(test_env::source_root() + "Tables/menus.txt", program_folder + "Tables/menus.txt",
                  fs::copy_options::overwrite_existing);
    // The bounds belong to the range: for 2 to 10, both 2 and 10 are stored while 1 and 11 are
    // refused; for 0 to 90, 90 passes and 90.5 does not. A text such as "ten" is refused as no
    // number, with a message that speaks of no range.
    struct {
        std::string section, key, value;
        std::string refusal; // empty: stored as given
    } cases[] = {
        {"KRIG", "NEIGHBORS", "11", "lies outside the option's range, 2 to 10"},
        {"KRIG", "NEIGHBORS", "25", "lies outside the option's range, 2 to 10"},
        {"KRIG", "NEIGHBORS", "1", "lies outside the option's range, 2 to 10"},
        {"KRIG", "NEIGHBORS", "10", ""},
        {"KRIG", "NEIGHBORS", "2", ""},
        {"KRIG", "NEIGHBORS", "ten", "is not a whole number"},
        {"DOWNHILL_MAP", "MAX_DIP", "90.5", "lies outside the option's range, 0 to 90"},
        {"DOWNHILL_MAP", "MAX_DIP", "-0.1", "lies outside the option's range, 0 to 90"},
        {"DOWNHILL_MAP", "MAX_DIP", "90", ""},
        {"DOWNHILL_MAP", "MAX_DIP", "0", ""},
        // An option whose item gives no range takes any number.
        {"KRIG", "SPOKE_INCREMENT", "1e6", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.section + " " + c.key + " " + c.value);
        // 7 lies inside the ranges tested and equals none of the values given, so reading it back
        // proves that the setting was kept. Writing straight to the store goes past the checks of
        // DEFINE:.
        settings_store->write_string(c.section, c.key, "7");
        run("DEFINE: KRIG AUTOMATIC T\nDEFINE: " + c.section + " " + c.key + " " + c.value + "\n", false,
            c.refusal.empty());
        EXPECT_EQ(shown("<<KCL>>DEFINE: in line 2 failed."), !c.refusal.empty());
        const std::string refusal = "ERROR: KCL Error: line 2: \"" + c.value + "\" " + c.refusal + "; " + c.section +
                                    " " + c.key + " was not changed.";
        if (c.refusal.empty()) {
            // Compared as numbers, because the stored text need not be spelled like the given one:
            // 1e6 may come back as 1000000.
            double stored = 0, given = 0;
            ASSERT_TRUE(read_file_real(setting(c.section, c.key), stored));
            ASSERT_TRUE(read_file_real(c.value, given));
            EXPECT_EQ(stored, given);
            EXPECT_FALSE(std::any_of(panel.lines.begin(), panel.lines.end(),
                                     [](const std::string& l) { return l.find("KCL Error") != std::string::npos; }));
        } else {
            EXPECT_EQ(setting(c.section, c.key), "7");
            EXPECT_TRUE(shown(refusal));
            EXPECT_FALSE(std::any_of(panel.lines.begin(), panel.lines.end(), [&c](const std::string& l) {
                return l.rfind("DEFINE " + c.section + " " + c.key, 0) == 0;
            })) << "a refused value is not reported as defined";
        }
    }
}

TEST_F(KclProcessor, ColoursAndTextsTheOptionsDialogWouldNotTakeAreRefusedOrCut)
{
    // A name the colour-name table lacks is refused and the colour kept;
    // a name is found in any case, a number taken as it stands.
    struct {
        std::string value, stored;
    } colours[] = {
        {"Bleu", "255"}, {"Blue Sky", "255"}, {"", "255"}, {"#FF0000", "255"},
        {"bLuE", "16711680"}, {"65280", "65280"}, {"-1", "-1"},
    };
    for (const auto& c : colours) {
        settings_store->write_integer("TEST", "COLOUR", 255);
        run("DEFINE: TEST COUNT 3\nDEFINE: TEST COLOUR " + c.value + "\nDEFINE: TEST COUNT 4\n", false,
            c.stored != "255");
        EXPECT_EQ(setting("TEST", "COLOUR"), c.stored) << c.value;
        EXPECT_EQ(shown("ERROR: KCL Error: line 2: \"" + c.value +
                        "\" is neither a number nor a name of the colour-name table; TEST COLOUR was not changed."),
                  c.stored == "255")
            << c.value;
        EXPECT_EQ(setting("TEST", "COUNT"), "4") << "the run goes on after " << c.value;
    }

    // Texts and file names keep 255 characters, as the options dialog
    // keeps them; a character of several bytes is not split.
    const std::string e_acute = "\xC3\xA9";
    // Each of these characters takes two bytes, so 300 of them make 600 bytes and the 255 that are
    // kept make 510. A cut at byte 255 would leave 127 whole characters and half of the next.
    std::string long_title;
    for (int i = 0; i < 300; ++i) long_title += e_acute;
    std::string kept_title;
    for (int i = 0; i < 255; ++i) kept_title += e_acute;
    const std::string long_name(400, 'n');
    // The datasheet file is not there: its line fails.
    run("DEFINE: TEST TITLE " + long_title + "\nDEFINE: TEST FILE " + long_name + "\nDATASHEET: " + long_name + "\n",
        false, false);
    EXPECT_EQ(setting("TEST", "TITLE"), kept_title);
    // The folder is put in front before the cut, so its length counts towards the 255 characters.
    // substr counts bytes, which matches characters as long as the folder's path is plain ASCII.
    EXPECT_EQ(setting("TEST", "FILE"), (folder + long_name).substr(0, 255));
    EXPECT_EQ(setting("GENERAL", "ATD_FILE_NAME"), (folder + long_name).substr(0, 255));
    EXPECT_TRUE(shown("KCL: line 1: the value of TEST TITLE was cut to 255 characters, as the options dialog cuts it."));
    EXPECT_TRUE(shown("KCL: line 2: the value of TEST FILE was cut to 255 characters, as the options dialog cuts it."));
    // Read back from the file on disk, which shows that the shortened value, not the long one, is
    // what the end of the run saves.
    ini_store saved(user_folder + "MenuSettings.ini");
    EXPECT_EQ(saved.read_string("TEST", "TITLE", ""), kept_title);

    // A refused long value is quoted by its start, not whole.
    write_setting_real("TEST", "SIZE", 2.5);
    // The value has 1,001 characters. The message quotes the first 255 sevens and puts three dots
    // where the rest was left out.
    run("DEFINE: TEST SIZE " + std::string(1000, '7') + "x\n", false, false);
    EXPECT_TRUE(shown("ERROR: KCL Error: line 1: \"" + std::string(255, '7') +
                      "...\" is not a number; TEST SIZE was not changed."));
    EXPECT_EQ(setting("TEST", "SIZE"), "2.5");
}

TEST_F(KclProcessor, StopsBetweenLinesWhenAbortedOrAskedToEnd)
{
    // What the run's window shows; a request arrives while the line named
    // by stop_at runs (its status lines pump the events that carry it).
    std::vector<std::string> window_lines;
    // The counter is raised before it is compared, so its first value is 1 and a stop_at of 0
    // never matches. That is how the last part of the test switches the request off.
    int defines_seen = 0, stop_at = 0;
    bool window_aborted = false;
    std::function<void()> request;
    command_hooks().kcl.make_status_window = [&] {
        // The first callback receives the window's texts, the second the progress, and the third
        // is asked whether the window's own abort was used. Window texts lack the "<<KCL>>" prefix
        // that the same texts carry in the status log, so the comparison below leaves it out.
        return kcl_status_window{[&](const std::string& t) {
                                     window_lines.push_back(t);
                                     if (t == "Primary Command = \"DEFINE:\"" && ++defines_seen == stop_at) request();
                                 },
                                 nullptr, [&] { return window_aborted; }, nullptr};
    };
    struct {
        std::string name;
        std::function<void()> request;
        std::string logged;
    } cases[] = {
        {"Abort current task. in the run's window", [&] { window_aborted = true; },
         "<<KCL>>The task was aborted: the command file stops after line 2 of 4."},
        {"Cancel of the main window", [&] { abort_requested = true; },
         "<<KCL>>The task was aborted: the command file stops after line 2 of 4."},
        {"SIGTERM", [&] { termination_requested = true; },
         "<<KCL>>The program was asked to end: the command file stops after line 2 of 4."},
    };
    for (const auto& c : cases) {
        defines_seen = 0;
        stop_at = 2;
        window_aborted = false;
        termination_requested = false;
        request = c.request;
        // Removed so that the settings file read further down can only have been written by this
        // run.
        fs::remove(user_folder + "MenuSettings.ini");
        run("DEFINE: TEST COUNT 3\nDEFINE: TEST NODES 7\nDEFINE: TEST COUNT 4\nDEFINE: TEST NODES 8\n");
        EXPECT_EQ(setting("TEST", "COUNT"), "3") << c.name;
        EXPECT_EQ(setting("TEST", "NODES"), "7") << c.name << ": the line under way ends";
        EXPECT_TRUE(shown(c.logged)) << c.name;
        // The end steps ran: the settings file holds what the run wrote.
        ini_store saved(user_folder + "MenuSettings.ini");
        EXPECT_EQ(saved.read_string("TEST", "NODES", ""), "7") << c.name;
        EXPECT_FALSE(abort_requested) << c.name << ": the abort is over with the run";
        EXPECT_FALSE(termination_requested) << c.name << ": a cancelled close leaves later runs free";
    }

    // A request that came on the last line stops nothing more.
    defines_seen = 0;
    stop_at = 2;
    request = [] { abort_requested = true; };
    run("DEFINE: TEST COUNT 3\nDEFINE: TEST COUNT 5\n");
    EXPECT_EQ(setting("TEST", "COUNT"), "5");
    EXPECT_FALSE(std::any_of(panel.lines.begin(), panel.lines.end(),
                             [](const std::string& l) { return l.find("the command file stops") != std::string::npos; }));

    // A Cancel left over from an earlier task does not stop a new run.
    stop_at = 0;
    // A run starts by dropping an old abort. If it did not, this one would stop early and COUNT
    // would not reach 6.
    abort_requested = true;
    run("DEFINE: TEST COUNT 3\nDEFINE: TEST COUNT 6\n");
    EXPECT_EQ(setting("TEST", "COUNT"), "6");
    EXPECT_FALSE(abort_requested);
}

TEST_F(KclProcessor, AnAbortInsideAFileRunByTheKclCommandEndsTheOuterRunToo)
{
    use_kcl_command();
    command_hooks().kcl.make_status_window = [] {
        return kcl_status_window{[](const std::string& t) {
                                     if (t == "Primary Command = \"DEFINE:\"" && ++inner_defines() == 3)
                                         abort_requested = true;
                                 },
                                 nullptr, nullptr, nullptr};
    };
    write_command_file("DEFINE: TEST NODES 7\nDEFINE: TEST NODES 8\n", "inner.kcl");
    inner_defines() = 0;
    run("DEFINE: KCL FILE_NAME inner.kcl\n"
        "DEFINE: KCL IGNORE_PROMPTS yes\n"
        "EXECUTE: KCL\n"
        "DEFINE: TEST COUNT 9\n");
    EXPECT_EQ(setting("TEST", "NODES"), "7");
    EXPECT_NE(setting("TEST", "COUNT"), "9");
    EXPECT_TRUE(shown("<<KCL>>The task was aborted: the command file stops after line 1 of 2."));
    EXPECT_TRUE(shown("<<KCL>>The task was aborted: the command file stops after line 3 of 4."));
    EXPECT_FALSE(abort_requested);
}

TEST_F(KclProcessor, AMenuThatIsNotConfirmedLogsWhyTheRunStops)
{
    // Unattended, the dialog confirms itself; its check refusing the
    // options ends the run like Cancel, and the log says so.
    command_hooks().kcl.show_menu_options = [](const std::string&) {
        // In batch mode the box does not wait; its text goes to the status lines, where the order
        // of the messages can be checked below.
        message_box(dialog_kind::custom, "The file \"in.txt\" does not exist.");
        return false;
    };
    run("DEFINE: TEST COUNT 3\nMENU: roundtrip\nDEFINE: TEST COUNT 4\nHALT:\n", false, false);
    EXPECT_EQ(setting("TEST", "COUNT"), "3");
    const auto check = std::find(panel.lines.begin(), panel.lines.end(), "The file \"in.txt\" does not exist.");
    const auto stop = std::find(panel.lines.begin(), panel.lines.end(),
                                "<<KCL>>MENU: ROUNDTRIP in line 2 was cancelled or its options were refused: "
                                "the command file stops here.");
    ASSERT_NE(stop, panel.lines.end());
    // Comparing positions also catches a missing message: check would then be the end of the list,
    // which is not before stop.
    EXPECT_LT(check, stop) << "the check's own message comes first";
    EXPECT_FALSE(shown("<<KCL>>Primary Command = \"HALT:\""));
}

TEST_F(KclProcessor, AFileWithANulByteOrAnOverlongLineIsRefusedWhole)
{
    const std::string nul(1, '\0');
    // Filled so that the whole line, "DEFINE: TEST TITLE " included, is exactly kcl_longest_line
    // bytes, 65,536. The case with one more x gives the 65,537 named in its message.
    const std::string longest(kcl_longest_line - std::string("DEFINE: TEST TITLE ").size(), 'x');
    struct {
        std::string name, text, refusal;  // empty refusal: the file runs
    } cases[] = {
        {"NUL in a value", "DEFINE: TEST COUNT 3\nDEFINE: TEST TITLE cut" + nul + "short\nDEFINE: TEST COUNT 4\n",
         "its line 2 holds a NUL byte"},
        {"NUL first", nul + "DEFINE: TEST COUNT 4\n", "its line 1 holds a NUL byte"},
        {"NUL in an SQL block, CR LF ends",
         "DEFINE: TEST COUNT 3\r\nSQL:\r\nINSERT INTO t VALUES (1);" + nul + "\r\nSQL-END\r\n",
         "its line 3 holds a NUL byte"},
        {"a binary file", std::string("\x89PNG\r\n\x1a\n", 8) + nul + nul + nul + "\rIHDR", "its line 3 holds a NUL byte"},
        {"a line one byte too long", "DEFINE: TEST COUNT 3\nDEFINE: TEST TITLE " + longest + "x\n",
         "its line 2 is 65,537 bytes long; a command line holds at most 65,536."},
        {"the longest line, last and without its end", "DEFINE: TEST COUNT 3\nDEFINE: TEST TITLE " + longest, ""},
    };
    for (const auto& c : cases) {
        // Known values go in first. Several refused files open with a valid DEFINE: of COUNT, so
        // COUNT still being 1 shows that the whole file was checked before its first line ran.
        settings_store->write_string("TEST", "TITLE", "kept");
        settings_store->write_integer("TEST", "COUNT", 1);
        const std::string file = write_command_file(c.text);
        panel.lines.clear();
        if (c.refusal.empty()) {
            EXPECT_NO_THROW(run_kcl_command_file(file, false)) << c.name;
            EXPECT_EQ(setting("TEST", "COUNT"), "3") << c.name;
            // The options dialog keeps 255 characters of a text.
            EXPECT_EQ(setting("TEST", "TITLE"), std::string(255, 'x')) << c.name;
            continue;
        }
        try {
            run_kcl_command_file(file, false);
            // Reached when the run returned without throwing, which for these files is the failure
            // to report.
            ADD_FAILURE() << c.name << " ran";
        } catch (const kcl_file_error& e) {
            // A refusal ending in a full stop is already a complete sentence, as for the overlong
            // line; the NUL refusals get the closing clause added here.
            EXPECT_EQ(std::string(e.what()), "The command file \"" + file + "\" was not run: " + c.refusal +
                                                 (c.refusal.ends_with(".") ? "" : ", which no command file holds."))
                << c.name;
        }
        EXPECT_EQ(setting("TEST", "COUNT"), "1") << c.name << ": no line of it runs";
        EXPECT_EQ(setting("TEST", "TITLE"), "kept") << c.name;
        EXPECT_FALSE(shown("<<KCL>>Primary Command = \"DEFINE:\"")) << c.name;
    }
}

TEST_F(KclProcessor, NumbersOfCommandFilesUseThePointInEveryLocale)
{
    set_locale_separators({",", "."});
    run("DEFINE: TEST SIZE 1234.5\n"
        "DEFINE: TEST COUNT 1234\n"
        "DEFINE: TEST FILL 3/0.75/255/0/2\n");
    EXPECT_EQ(setting("TEST", "SIZE"), "1234.5");
    EXPECT_DOUBLE_EQ(read_setting_real("TEST", "SIZE"), 1234.5);
    EXPECT_EQ(setting("TEST", "FILL"), "3/0.75/255/0/2");
    EXPECT_EQ(setting("TEST", "COUNT"), "1234");
    // The log line follows the locale, so 1234.5 appears as 1.234,5, while the setting keeps the
    // point. Files and settings thus stay readable when the locale changes.
    EXPECT_TRUE(shown("DEFINE TEST SIZE 1.234,5 (Real)"));
    // The pattern is read back while the comma is still the decimal sign. Of the five parts
    // between slashes, the second is the density, 0.75, and the last the thickness, 2.
    TPatternFillRec fill;
    read_setting_pattern("TEST", "FILL", fill);
    EXPECT_DOUBLE_EQ(fill.density, 0.75);
    EXPECT_EQ(fill.thickness, 2);
}

// A command file with lone CR line ends, one line of it in Windows-1252
// and the others in UTF-8: every line is a command and each keeps its
// own characters.
TEST_F(KclProcessor, LoneCrLinesAndALineOfAnotherCodePage)
{
    run("DEFINE: TEST COUNT 7\r"
        "DEFINE: TEST TITLE Gr\xC3\xBC\xC3\x9F" "e\r"
        "DEFINE: TEST FILE caf\xE9.txt\r"
        "DEFINE: TEST SIZE 2.5");
    EXPECT_EQ(setting("TEST", "COUNT"), "7");
    EXPECT_EQ(setting("TEST", "TITLE"), "Gr\xC3\xBC\xC3\x9F" "e");
    EXPECT_EQ(setting("TEST", "FILE"), folder + "caf\xC3\xA9.txt");
    EXPECT_EQ(setting("TEST", "SIZE"), "2.5");
}

TEST_F(KclProcessor, FileNamesAreTakenFromTheBaseFolder)
{
    use_project_object();
    const std::string other = test_env::make_folder("other");
    // A relative name gets the base folder in front, with or without a subfolder of its own.
    // Absolute names stay as they are, and so does a name with a Windows drive letter, on whatever
    // platform the test runs. An empty key marks the DATASHEET: rows, whose result is read from
    // GENERAL ATD_FILE_NAME.
    struct {
        std::string line, key, stored;
    } cases[] = {
        {"DEFINE: TEST FILE data.txt", "FILE", folder + "data.txt"},
        {"DEFINE: TEST FILE maps/data.txt", "FILE", folder + "maps/data.txt"},
        {"DEFINE: TEST FILE " + other + "data.txt", "FILE", other + "data.txt"},
        {"DEFINE: TEST FILE C:\\data\\wells.txt", "FILE", "C:\\data\\wells.txt"},
        {"DATASHEET: wells.atd", "", folder + "wells.atd"},
        {"DATASHEET: " + other + "wells.atd", "", other + "wells.atd"},
    };
    for (const auto& c : cases) {
        // A datasheet file that is not there fails its line.
        run(c.line + "\n", false, !c.key.empty());
        if (c.key.empty())
            EXPECT_EQ(setting("GENERAL", "ATD_FILE_NAME"), c.stored) << c.line;
        else
            EXPECT_EQ(setting("TEST", c.key), c.stored) << c.line;
    }
    // The command file's folder is the project; PROJECT: moves the base
    // folder (a relative one from the base folder).
    fs::create_directories(other + "sub");
    run("DEFINE: TEST FILE a.txt\n"
        "PROJECT: " + other + "\n"
        "DEFINE: TEST OUT_FILE b.txt\n"
        "PROJECT: sub\n"
        "DATASHEET: c.atd\n",
        false, false);
    EXPECT_TRUE(shown("<<KCL>>DATASHEET: in line 5 failed."));
    EXPECT_EQ(setting("TEST", "FILE"), folder + "a.txt");
    EXPECT_EQ(setting("TEST", "OUT_FILE"), other + "b.txt");
    EXPECT_TRUE(shown("Project Folder = \"" + other + "\""));
    EXPECT_TRUE(shown("Project Folder = \"" + other + "sub/\""));
    // The setting holds the folder without a slash at its end, while the status line shows it with
    // one. Comparisons with the fixture's folder further down therefore add the slash.
    EXPECT_EQ(setting("GENERAL", "PROJECT_FOLDER"), other + "sub");
    EXPECT_TRUE(fs::exists(database_file_of(other + "sub")));
    EXPECT_EQ(setting("GENERAL", "ATD_FILE_NAME"), other + "sub/c.atd");
    EXPECT_TRUE(shown("Loading \"" + other + "sub/c.atd\" file."));
    // The datasheet's own loader reads the file the line named.
    EXPECT_TRUE(shown("Reading data from " + other + "sub/c.atd ..."));
    // RESTORE: writes the defaults again and goes back to the file's folder.
    for (const std::string& before : {"PROJECT: " + other + "\n", std::string()}) {
        // The second round has no PROJECT: line, so RESTORE: must also work when the base folder
        // has not moved. NODES returns from 3 to its default 25, and d.kcl is resolved only after
        // RESTORE:, which shows that the base folder is the command file's again.
        run(before + "DEFINE: TEST NODES 3\nRESTORE:\nDEFINE: KCL FILE_NAME d.kcl\n");
        EXPECT_EQ(setting("TEST", "NODES"), "25") << before;
        EXPECT_EQ(setting("KCL", "FILE_NAME"), folder + "d.kcl") << before;
        EXPECT_EQ(setting("GENERAL", "PROJECT_FOLDER") + "/", folder) << before;
        EXPECT_EQ(project_folder() + "/", folder) << before;
    }
    // An empty name stays empty; joined to the folder, it would turn into the name of the folder
    // itself.
    EXPECT_EQ(kcl_file_in_base_folder("", folder), "");
}

TEST_F(KclProcessor, ACommandFileRunsAnotherThroughTheKclCommand)
{
    use_kcl_command();
    int menus_shown = 0;
    command_hooks().kcl.show_menu_options = [&menus_shown](const std::string&) {
        ++menus_shown;
        return true;
    };
    write_command_file("DEFINE: TEST TITLE inner\n"
                       "MENU: roundtrip\n"
                       "PROMPT: Go on?\n"
                       "EXIT:\n"
                       "DEFINE: TEST FLAG true\n",
                       "inner.kcl");
    // IGNORE_PROMPTS applies to the inner run alone. The inner MENU: and PROMPT: are passed over
    // and its EXIT: ends that file before FLAG is set. The outer file then goes on, stores COUNT 7
    // and shows its own menu, which makes one menu in all.
    run("DEFINE: KCL FILE_NAME inner.kcl\n"
        "DEFINE: KCL IGNORE_PROMPTS yes\n"
        "EXECUTE: kcl\n"
        "DEFINE: TEST COUNT 7\n"
        "MENU: roundtrip\n");
    EXPECT_EQ(setting("TEST", "TITLE"), "inner");
    EXPECT_EQ(setting("TEST", "FLAG"), "0") << "the inner file ended at its EXIT:";
    EXPECT_EQ(setting("TEST", "COUNT"), "7") << "the outer file went on after it";
    EXPECT_EQ(menus_shown, 1) << "only the outer file shows its MENU:";
    // The two blanks are no slip: the prompt text keeps the blank that follows "PROMPT:", and it
    // is added to a prefix that ends in a blank.
    EXPECT_FALSE(shown("CONFIRMATION:  Go on?"));
    EXPECT_TRUE(batch_mode);

}

// A file run by the KCL command that failed (a line's command failed, or
// it stopped on a failed line) fails the outer file's KCL line; the outer
// file goes on with its next line and ends as a run with a failed line.
TEST_F(KclProcessor, AFailedFileRunByTheKclCommandFailsItsLineInTheOuterFile)
{
    use_kcl_command();
    // Two ways for a file to fail: the first has a failed line but goes on, the second is stopped
    // by its PROJECT: line. Both must reach the outer file as one failed EXECUTE: line.
    struct {
        const char* inner;
        const char* inner_log;
    } cases[] = {
        {"EXECUTE: NO_SUCH_COMMAND\nDEFINE: TEST TITLE inner\n", "<<KCL>>EXECUTE: NO_SUCH_COMMAND in line 1 failed."},
        {"PROJECT:\nDEFINE: TEST TITLE inner\n",
         "ERROR: KCL Error: line 1: PROJECT: \"\" names no project folder; the command file ends here."},
    };
    for (const auto& c : cases) {
        // Put back for each round, so that the 7 read below was stored by the outer file of this
        // round.
        settings_store->write_string("TEST", "COUNT", "0");
        write_command_file(c.inner, "inner.kcl");
        run("DEFINE: KCL FILE_NAME inner.kcl\n"
            "EXECUTE: KCL\n"
            "DEFINE: TEST COUNT 7\n",
            false, false);
        EXPECT_TRUE(shown(c.inner_log)) << c.inner;
        EXPECT_TRUE(shown("<<KCL>>EXECUTE: KCL in line 2 failed.")) << c.inner;
        EXPECT_EQ(setting("TEST", "COUNT"), "7") << c.inner << ": the outer file went on";
    }
    // A file whose lines all ran leaves the line done.
    write_command_file("DEFINE: TEST TITLE inner\n", "inner.kcl");
    run("DEFINE: KCL FILE_NAME inner.kcl\nEXECUTE: KCL\n");
    EXPECT_FALSE(shown("<<KCL>>EXECUTE: KCL in line 2 failed."));
}

TEST_F(KclProcessor, AFileThatRunsItselfIsNotRunAgainInsideItself)
{
    use_kcl_command();
    int menus_shown = 0;
    command_hooks().kcl.show_menu_options = [&menus_shown](const std::string&) {
        ++menus_shown;
        return true;
    };
    // Counts refusals instead of merely finding one, so a file that was refused twice, or run once
    // more before the refusal, would show up in the checks.
    const auto refused = [this](const std::string& name) {
        return std::count_if(panel.lines.begin(), panel.lines.end(), [&](const std::string& l) {
            return l.starts_with("ERROR: KCL Error: the command file \"") &&
                   l.find(name + "\" is already running") != std::string::npos;
        });
    };
    // Directly, and through a second file (b.kcl runs run.kcl again).
    write_command_file("MENU: b\n"
                       "DEFINE: KCL FILE_NAME run.kcl\n"
                       "EXECUTE: KCL\n",
                       "b.kcl");
    // In the first two cases the nested run is refused at once and just the outer menu is shown.
    // In the third, b.kcl shows its menu, its attempt to start run.kcl is refused, and the outer
    // file then shows its own: two menus. The "sub/../" case shows that files are compared by
    // place and not by spelling.
    struct {
        std::string text;
        int menus;
    } cases[] = {
        {"DEFINE: KCL FILE_NAME run.kcl\nEXECUTE: KCL\nMENU: outer\n", 1},
        {"DEFINE: KCL FILE_NAME sub/../run.kcl\nEXECUTE: KCL\nMENU: outer\n", 1},
        {"DEFINE: KCL FILE_NAME b.kcl\nEXECUTE: KCL\nMENU: outer\n", 2},
    };
    // The folder has to exist for "sub/../run.kcl" to lead to a real file.
    fs::create_directories(folder + "sub");
    for (const auto& c : cases) {
        menus_shown = 0;
        // run() expects true here: the refusal is logged as an error, yet the outer run still ends
        // as one without a failed line.
        run(c.text);
        EXPECT_EQ(refused("run.kcl"), 1) << c.text;
        EXPECT_EQ(menus_shown, c.menus) << c.text;
    }
    // One file run twice in turn is no nesting.
    write_command_file("MENU: inner\n", "inner.kcl");
    menus_shown = 0;
    // The guard concerns files that are still running. The first run has ended when the second
    // begins, so both show their menu.
    run("DEFINE: KCL FILE_NAME inner.kcl\nEXECUTE: KCL\nEXECUTE: KCL\n");
    EXPECT_EQ(menus_shown, 2);
    EXPECT_EQ(refused("inner.kcl"), 0);
}

TEST_F(KclProcessor, CancelInAPromptEndsTheRun)
{
    // SetUp turned batch mode on; the question reaches the message scope once it is off.
    batch_mode = false;
    message_scope questions;
    questions.answer = dialog_result::cancel;
    run("PROMPT: Go on?\nDEFINE: TEST COUNT 8\n");
    ASSERT_EQ(questions.questions.size(), 1u);
    EXPECT_EQ(questions.questions[0].text, " Go on?");
    EXPECT_EQ(questions.questions[0].kind, dialog_kind::confirmation);
    // COUNT still has its default of 5, so the line after the prompt did not run. Cancel in a
    // prompt is no failure, which is why run() expects true here, unlike for a cancelled menu.
    EXPECT_EQ(setting("TEST", "COUNT"), "5");
    questions.answer = dialog_result::ok;
    run("PROMPT: Go on?\nDEFINE: TEST COUNT 8\n");
    EXPECT_EQ(setting("TEST", "COUNT"), "8");
    // With prompts ignored nothing is asked.
    run("PROMPT: Go on?\nDEFINE: TEST COUNT 9\n", true);
    // The two questions are those of the earlier runs; the third run added none.
    EXPECT_EQ(questions.questions.size(), 2u);
    EXPECT_EQ(setting("TEST", "COUNT"), "9");
}

TEST_F(KclProcessor, CancelInAMenuEndsTheRunAndTheSettingsAreSaved)
{
    std::vector<std::string> menus;
    command_hooks().kcl.show_menu_options = [&menus](const std::string& menu) {
        menus.push_back(menu);
        return false;
    };
    run("DEFINE: TEST COUNT 3\nmenu:  roundtrip  extra\nDEFINE: TEST COUNT 4\n", false, false);
    // The hook receives the first word after the keyword in upper case. Extra blanks and the word
    // behind it are dropped.
    EXPECT_EQ(menus, std::vector<std::string>{"ROUNDTRIP"});
    EXPECT_EQ(setting("TEST", "COUNT"), "3");
    ini_store saved(user_folder + "MenuSettings.ini");
    EXPECT_EQ(saved.read_string("TEST", "COUNT", ""), "3");
    // Ignored prompts: the dialog is not shown and the run goes on.
    run("MENU: ROUNDTRIP\nDEFINE: TEST COUNT 4\n", true);
    EXPECT_EQ(menus.size(), 1u);
    EXPECT_EQ(setting("TEST", "COUNT"), "4");
}

TEST_F(KclProcessor, LinesOfTheRunAndTheirProgress)
{
    std::vector<double> progress;
    std::vector<std::string> window_lines;
    command_hooks().kcl.make_status_window = [&] {
        return kcl_status_window{[&](const std::string& t) { window_lines.push_back(t); },
                                 [&](double f) { progress.push_back(f); }, nullptr};
    };
    // The rose diagram's routine is taken away to stand for a command that
    // is not built: its line fails, and the run goes on.
    unregister_routine("run_rose_diagram");
    run("A comment line\n"
        "  execute:   ROSE  extra\n"
        "NOKEYWORD: DEFINE: TEST COUNT 1\n"
        "SQL: ignored\n"
        "SELECT 1\n"
        "sql-end\n"
        "EXIT:\n"
        "DEFINE: TEST COUNT 2\n",
        false, false);
    EXPECT_TRUE(shown("<<KCL>>Primary Command = \"\""));
    EXPECT_TRUE(shown("<<KCL>>Primary Command = \"NOKEYWORD:\""));
    EXPECT_TRUE(shown("<<KCL>>Executing \"ROSE\" ... "));
    EXPECT_TRUE(shown("Executing Subroutine: ROSE"));
    EXPECT_TRUE(shown("INFORMATION: ROSE is not available in this build."));
    EXPECT_TRUE(shown("<<KCL>>EXECUTE: ROSE in line 2 failed."));
    EXPECT_TRUE(shown("<<KCL>>Primary Command = \"EXIT:\""));
    EXPECT_FALSE(shown("<<KCL>>Primary Command = \"DEFINE:\""));
    // The default of 5 is untouched: the DEFINE: behind NOKEYWORD: is not taken for a command,
    // since the first colon decides, and the one after EXIT: is not reached.
    EXPECT_EQ(setting("TEST", "COUNT"), "5");
    // SetUp turned this on, and the run ends with it off. In the test of nested files, where the
    // EXIT: stands in the inner file, it stays on.
    EXPECT_FALSE(batch_mode);
    // One step per turn; the SQL block's lines count as processed.
    EXPECT_EQ(progress, (std::vector<double>{1 / 8.0, 2 / 8.0, 3 / 8.0, 6 / 8.0, 7 / 8.0}));
    EXPECT_EQ(window_lines.front(), "Quenmark Command Language (KCL) Processor");
    EXPECT_TRUE(std::find(window_lines.begin(), window_lines.end(), "Primary Command = \"EXIT:\"") != window_lines.end());

    // An empty file has one turn; a file of only EXIT: ends at once, and
    // both save the settings.
    for (const char* text : {"", "EXIT:"}) {
        progress.clear();
        fs::remove(user_folder + "MenuSettings.ini");
        run(text);
        EXPECT_EQ(progress, std::vector<double>{1.0}) << text;
        EXPECT_TRUE(fs::exists(user_folder + "MenuSettings.ini")) << text;
    }
}

TEST_F(KclProcessor, AFileThatCannotBeReadRunsNothing)
{
    use_project_object();
    const std::string before = project_folder();
    // The exception must come before the project is switched. Otherwise the folder of the missing
    // file would have become the project, or even have been created.
    EXPECT_THROW(run_kcl_command_file(folder + "missing/none.kcl", false), kcl_file_error);
    EXPECT_EQ(project_folder(), before);
    EXPECT_FALSE(fs::exists(folder + "missing"));
}

// The event pump of the SQL block test: the request comes with its second
// call while the statement runs.
int sql_block_pumps = 0;
// At namespace scope because the event pump below is a lambda without captures and cannot reach a
// local.
std::function<void()> sql_block_request;

TEST_F(KclProcessor, ASqlBlockThatNeverEndsIsInterruptedByCancelOrSigterm)
{
    use_project_object();
    // A recursive query without an end; the request arrives with the
    // events the running statement lets through.
    bool window_aborted = false;
    command_hooks().kcl.make_status_window = [&] {
        return kcl_status_window{nullptr, nullptr, [&] { return window_aborted; }, nullptr};
    };
    struct {
        std::string name;
        std::function<void()> request;
    } cases[] = {
        {"Cancel of the run's window", [&] { window_aborted = true; }},
        {"SIGTERM", [&] { termination_requested = true; }},
    };
    for (const auto& c : cases) {
        window_aborted = false;
        termination_requested = false;
        abort_requested = false;
        sql_block_pumps = 0;
        sql_block_request = c.request;
        // A stop check is set just while a user statement runs, so pumps between lines are not
        // counted. Waiting for the second one makes sure that the query is already under way.
        core_hooks().event_pump = [] {
            // Only the pumps of the running statement count.
            if (user_sql_stop_check() && ++sql_block_pumps == 2) sql_block_request();
        };
        run("DEFINE: TEST COUNT 3\n"
            "SQL:\nWITH RECURSIVE n(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM n) SELECT count(*) FROM n;\nSQL-END\n"
            "SQL:\nCREATE TABLE after_block (a);\nSQL-END\n"
            "DEFINE: TEST COUNT 4\n");
        // The pump is removed before the request it calls, and both go before the locals captured
        // by the request leave their scope.
        core_hooks().event_pump = nullptr;
        sql_block_request = nullptr;
        EXPECT_TRUE(shown("ERROR: KCL Error: the SQL: block of line 2 was interrupted; the command file ends here."))
            << c.name << ": " << testing::PrintToString(panel.lines);
        EXPECT_EQ(setting("TEST", "COUNT"), "3") << c.name;
        const std::vector<std::string> tables = project_db.table_names();
        EXPECT_TRUE(std::find(tables.begin(), tables.end(), "after_block") == tables.end()) << c.name;
        EXPECT_FALSE(user_sql_stop_check()) << c.name;
    }
    // These flags are process-wide. Left set, they could stop a run in a later test.
    termination_requested = false;
    abort_requested = false;
}

TEST_F(KclProcessor, AProjectLineWithoutAFolderNameEndsTheRun)
{
    use_project_object();
    // A bare keyword, one with blanks and a lone slash are treated alike. The slash is the
    // dangerous one: taken as a folder, it would put the project at the root of the file system,
    // which the check for "/.sqlite" rules out.
    for (const std::string& line : {std::string("PROJECT:"), std::string("PROJECT:   "), std::string("PROJECT: /")}) {
        // The folder's name ends in a slash, so parent_path() strips just that. The result is the
        // form in which project_folder() reports it.
        const std::string before = fs::path(folder).parent_path().string();
        run("DEFINE: TEST COUNT 3\n" + line + "\nSQL:\nCREATE TABLE after_switch (a);\nSQL-END\nDEFINE: TEST COUNT 4\n", false,
            false);
        const auto refusal = std::find_if(panel.lines.begin(), panel.lines.end(), [](const std::string& l) {
            return l.starts_with("ERROR: KCL Error: line 2: PROJECT: ") && l.ends_with("names no project folder; the command file ends here.");
        });
        ASSERT_NE(refusal, panel.lines.end()) << line;
        EXPECT_EQ(project_folder(), before) << line;
        EXPECT_EQ(setting("TEST", "COUNT"), "3") << line;
        const std::vector<std::string> tables = project_db.table_names();
        EXPECT_TRUE(std::find(tables.begin(), tables.end(), "after_switch") == tables.end()) << line;
        EXPECT_FALSE(fs::exists("/.sqlite")) << line;
    }
}

TEST_F(KclProcessor, ACommandFileWhoseFolderCannotBeTheProjectRunsNothingInAnother)
{
    use_project_object();
    // A first run makes the fixture's folder the open project.
    run("DEFINE: TEST COUNT 3\n");
    const std::string before = project_folder();
    // A file in a folder whose database is no SQLite file.
    const std::string broken = test_env::make_folder("broken_commands");
    // The database file is there but holds plain text, so opening the project must fail without
    // replacing or changing it; the last check of the test reads it back.
    test_env::write_file(database_file_of(fs::path(broken).parent_path().string()), "not a database");
    test_env::write_file(broken + "run.kcl", "SQL:\nCREATE TABLE wrong_project (a);\nSQL-END\nDEFINE: TEST COUNT 4\n");
    panel.lines.clear();
    // The SQL in this file was meant for its own folder's project. Going on after the failed
    // switch would create its table in the project still open from the first run.
    run_kcl_command_file(broken + "run.kcl", false);
    EXPECT_TRUE(shown("ERROR: KCL Error: the command file's folder \"" + fs::path(broken).parent_path().string() +
                      "\" could not be opened as the project; the command file ends here."))
        << testing::PrintToString(panel.lines);
    EXPECT_EQ(project_folder(), before);
    EXPECT_EQ(setting("TEST", "COUNT"), "3");
    const std::vector<std::string> tables = project_db.table_names();
    EXPECT_TRUE(std::find(tables.begin(), tables.end(), "wrong_project") == tables.end());
    EXPECT_EQ(test_env::read_file(database_file_of(fs::path(broken).parent_path().string())), "not a database");
}

TEST_F(KclProcessor, AProjectThatCannotBeOpenedEndsTheRun)
{
    use_project_object();
    // A plain file stands where a folder would be needed, so "file/Pit" can be neither opened nor
    // created.
    const std::string blocker = test_env::make_folder("blocked") + "file";
    test_env::write_file(blocker, "x");
    const std::string broken = test_env::make_folder("broken") + "Pit";
    fs::create_directories(broken);
    test_env::write_file(database_file_of(broken), "not a database");
    struct {
        std::string folder, why;
    } cases[] = {
        {blocker + "/Pit", "a file stands where its folder would be"},
        {broken, "its database is no SQLite file"},
    };
    for (const auto& c : cases) {
        const std::string before = fs::path(folder).parent_path().string();
        const std::string database = database_file_of(before);
        run("DEFINE: TEST COUNT 3\n"
            "SQL:\nCREATE TABLE before_switch (a);\nSQL-END\n"
            "PROJECT: " + c.folder + "\n"
            "SQL:\nCREATE TABLE after_switch (a);\nSQL-END\n"
            "DEFINE: TEST COUNT 4\n",
            false, false);
        const auto refusal = std::find(panel.lines.begin(), panel.lines.end(),
                                       "ERROR: KCL Error: line 5: the project \"" + c.folder +
                                           "\" could not be opened; the command file ends here.");
        ASSERT_NE(refusal, panel.lines.end()) << c.why;
        // Looks from the refusal to the end of the log. Processor lines before it are expected, as
        // the first block did run.
        EXPECT_TRUE(
            std::none_of(refusal, panel.lines.end(), [](const std::string& l) { return l.starts_with("<<KCL>>"); }))
            << "nothing after the line runs: " << c.why;
        EXPECT_FALSE(shown("Project Folder = \"" + c.folder + "/\"")) << c.why;
        EXPECT_EQ(project_folder(), before) << c.why;
        // The SQL that follows was written for the other project: it does
        // not run in the one that stays open.
        const std::vector<std::string> tables = project_db.table_names();
        EXPECT_TRUE(std::find(tables.begin(), tables.end(), "before_switch") != tables.end()) << c.why;
        EXPECT_TRUE(std::find(tables.begin(), tables.end(), "after_switch") == tables.end()) << c.why;
        EXPECT_EQ(setting("TEST", "COUNT"), "3") << c.why;
        ini_store saved(user_folder + "MenuSettings.ini");
        EXPECT_EQ(saved.read_string("TEST", "COUNT", ""), "3") << "the end of the run saved the settings: " << c.why;
        EXPECT_EQ(saved.read_string("GENERAL", "PROJECT_FOLDER", ""), before) << c.why;
        // Both rounds use the same open project. Without the drop, the CREATE TABLE of the second
        // round would fail on the existing table.
        ASSERT_TRUE(project_db.execute("DROP TABLE before_switch"));
    }
    EXPECT_EQ(test_env::read_file(database_file_of(broken)), "not a database");
    EXPECT_FALSE(fs::exists(blocker + "/Pit"));
}

TEST_F(KclProcessor, DimensionsSetTheXAndYAxes)
{
    // The Z values are set to something other than zero, so that a line which reset or shifted
    // them would be noticed.
    project_dimension_values dims;
    dims.Zmin = -50;
    dims.Zmax = 7;
    dims.Zspacing = 3;
    dims.Znodes = 20;
    int saves = 0;
    core_hooks().project_dimensions.current = [&dims] { return &dims; };
    core_hooks().project_database.save_project_dimensions = [&saves] { ++saves; };
    // The node count is the extent divided by the spacing, rounded, plus one: 100 / 10 gives 11
    // nodes, and 31 / 1 from -10.5 to 20.5 gives 32. In the second row 100 / 40 is 2.5, which
    // rounds to the even 2 and gives 3; rounding halves up would give 4.
    struct {
        std::string args;
        double xmin, xmax, xspacing;
        int xnodes;
        double ymin, ymax, yspacing;
        int ynodes;
    } cases[] = {
        {"0 100 10 0 50 5", 0, 100, 10, 11, 0, 50, 5, 11},
        {"0 100 40 0 100 40", 0, 100, 40, 3, 0, 100, 40, 3},  // 2.5 rounds to 2
        {"  -10.5\t20.5   1 1000 1250 50", -10.5, 20.5, 1, 32, 1000, 1250, 50, 6},
    };
    for (const auto& c : cases) {
        run("DIMENSIONS: " + c.args + "\n");
        EXPECT_EQ(dims.Xmin, c.xmin) << c.args;
        EXPECT_EQ(dims.Xmax, c.xmax) << c.args;
        EXPECT_EQ(dims.Xspacing, c.xspacing) << c.args;
        EXPECT_EQ(dims.Xnodes, c.xnodes) << c.args;
        EXPECT_EQ(dims.Ymin, c.ymin) << c.args;
        EXPECT_EQ(dims.Ymax, c.ymax) << c.args;
        EXPECT_EQ(dims.Yspacing, c.yspacing) << c.args;
        EXPECT_EQ(dims.Ynodes, c.ynodes) << c.args;
        EXPECT_EQ(dims.Zmin, -50);
        EXPECT_EQ(dims.Zmax, 7);
        EXPECT_EQ(dims.Zspacing, 3);
        EXPECT_EQ(dims.Znodes, 20);
    }
    EXPECT_EQ(saves, 3);
    // Lines whose node counts cannot be computed change nothing.
    const project_dimension_values kept = dims;
    // In turn: five numbers instead of six, a spacing of zero, a negative spacing, a maximum below
    // the minimum, and a value that is no number. The axis that is in order is not taken over
    // either, and nothing is saved.
    for (const char* args : {"0 100 10 0 50", "0 100 0 0 50 5", "0 100 10 0 50 -5", "100 0 10 0 50 5", "0 a 10 0 50 5"}) {
        run(std::string("DIMENSIONS: ") + args + "\n", false, false);
        EXPECT_EQ(dims, kept) << args;
        EXPECT_TRUE(shown("<<KCL>>DIMENSIONS: in line 1 failed.")) << args;
        EXPECT_TRUE(std::any_of(panel.lines.begin(), panel.lines.end(),
                                [](const std::string& l) { return l.starts_with("ERROR: KCL Error: line 1: DIMENSIONS: needs six"); }))
            << args;
    }
    EXPECT_EQ(saves, 3);
}

TEST_F(KclProcessor, DimensionsWithMoreNodesThanAGridHoldsAreRefused)
{
    project_dimension_values dims;
    int saves = 0;
    core_hooks().project_dimensions.current = [&dims] { return &dims; };
    core_hooks().project_database.save_project_dimensions = [&saves] { ++saves; };
    run("DIMENSIONS: 0 100 10 0 50 5\n");
    const project_dimension_values kept = dims;
    // The limit lies between the last two rows: an extent of 2147483645 with spacing 1 gives
    // 2147483646 nodes, which is accepted, while one more gives 2147483647 and is refused. The
    // refused axis is named in the message, and a good second axis does not rescue the line.
    struct {
        std::string args;
        const char* axis;  // the axis refused, or null
    } cases[] = {
        {"0 1e9 1e-3 0 50 5", "X"},
        {"0 100 10 -1e9 1e9 1e-3", "Y"},
        {"0 1e308 1e-308 0 50 5", "X"},  // the quotient is no finite number
        {"0 2147483646 1 0 50 5", "X"},  // one node more than a grid holds
        {"0 2147483645 1 0 50 5", nullptr},
    };
    for (const auto& c : cases) {
        // Dimensions and save count are put back for each round, so that no case is judged by what
        // another left behind.
        dims = kept;
        saves = 0;
        run("DEFINE: TEST COUNT 1\nDIMENSIONS: " + c.args + "\n", false, c.axis == nullptr);
        if (!c.axis) {
            EXPECT_EQ(dims.Xnodes, 2147483646) << c.args;
            EXPECT_EQ(saves, 1) << c.args;
            continue;
        }
        EXPECT_EQ(dims, kept) << c.args;
        EXPECT_EQ(saves, 0) << c.args;
        EXPECT_TRUE(shown(std::string("ERROR: KCL Error: line 2: DIMENSIONS: gives more ") + c.axis +
                          " nodes than a grid holds (2,147,483,646); the project dimensions were not changed."))
            << c.args;
    }
}

// ---- SQL blocks ----

struct KclSql : KclProcessor {
    void SetUp() override
    {
        // The base class comes first because it makes the folder and the services used here. No
        // project object is built: the SQL hook works on project_db, which is opened directly.
        KclProcessor::SetUp();
        ASSERT_TRUE(project_db.open(folder + "project.sqlite", db_connection::open_mode::create));
        ASSERT_TRUE(project_db.execute("CREATE TABLE t (a INTEGER)"));
        run_sql_on_project_db();
    }
    // The values of table t, read on a connection of its own.
    std::vector<int64_t> values()
    {
        // A second connection sees committed rows only, so work left in an open transaction on
        // project_db would not show up here. rowid order is the order of insertion.
        db_connection reader;
        EXPECT_TRUE(reader.open(folder + "project.sqlite", db_connection::open_mode::existing));
        std::vector<int64_t> out;
        auto q = reader.prepare("SELECT a FROM t ORDER BY rowid");
        while (q.next_row()) out.push_back(q.integer(0));
        return out;
    }
    // Returns the first SQL error of the run, or an empty string if there was none. With two
    // failing blocks, the later error has to be searched for separately.
    std::string sql_error() const
    {
        for (const std::string& line : panel.lines)
            if (line.starts_with("KCL/SQL Error: ")) return line;
        return "";
    }
};

TEST_F(KclSql, TheLinesOfABlockAreOneTextOfStatementsRunInOrder)
{
    // The block is handed over once, so there is one refresh. Two inserts and one update make the
    // 3 records of the log, the SELECT adding none, and the update turns 2 into 20. The last
    // statement needs no semicolon, and the end word is found in any case.
    run("SQL: this text is ignored\n"
        "INSERT INTO t VALUES (1);\n"
        "  INSERT INTO t\tVALUES (2); UPDATE t SET a = a * 10 WHERE a = 2;\n"
        "SELECT count(*) FROM t\n"
        "Sql-End\n"
        "DEFINE: TEST COUNT 6\n");
    EXPECT_EQ(values(), (std::vector<int64_t>{1, 20}));
    EXPECT_EQ(sql_error(), "");
    EXPECT_EQ(refreshes, 1);
    EXPECT_TRUE(shown("<<KCL>>Processing SQL Command ..."));
    EXPECT_TRUE(shown("<<KCL>>3 Record(s) Affected"));
    EXPECT_EQ(setting("TEST", "COUNT"), "6");
}

TEST_F(KclSql, AFailingStatementIsReportedAndTheRunGoesOn)
{
    run("SQL:\nSELECT * FROM\nmissing_table\nSQL-END\nDEFINE: TEST COUNT 6\n", false, false);
    EXPECT_TRUE(shown("<<KCL>>SQL: in line 1 failed."));
    // The lines joined by one blank each, with a blank at the end.
    EXPECT_EQ(sql_error(), "KCL/SQL Error: Command (SELECT * FROM missing_table )\rReturned Error Message: "
                           "no such table: missing_table");
    EXPECT_EQ(setting("TEST", "COUNT"), "6");
    EXPECT_EQ(refreshes, 1);
}

TEST_F(KclSql, TheFirstFailingStatementStopsTheText)
{
    // The block is not one transaction: the insert ahead of the failure stays, and the one after
    // it is not run. The message counts statements from 1, so the failing one is number 2.
    run("SQL:\nINSERT INTO t VALUES (1); INSERT INTO nowhere VALUES (2); INSERT INTO t VALUES (3);\nSQL-END\n", false,
        false);
    EXPECT_EQ(values(), std::vector<int64_t>{1});
    EXPECT_NE(sql_error().find("Returned Error Message: statement 2: no such table: nowhere"), std::string::npos)
        << sql_error();
}

TEST_F(KclSql, AttachAndExtensionsAreRefused)
{
    const std::string other = folder + "other.sqlite";
    // The second row inserts 1 before its ATTACH is refused, and that row stays in the table; the
    // value 2 after it is not inserted. That is why the check after the loop expects exactly {1}.
    struct {
        std::string sql, error;
    } cases[] = {
        {"ATTACH DATABASE '" + other + "' AS other", "not authorized"},
        {"INSERT INTO t VALUES (1); ATTACH '" + other + "' AS o; INSERT INTO t VALUES (2)", "statement 2: not authorized"},
        {"SELECT load_extension('" + folder + "none.so')", "not authorized"},
    };
    for (const auto& c : cases) {
        run("SQL:\n" + c.sql + "\nSQL-END\n", false, false);
        EXPECT_NE(sql_error().find("Returned Error Message: " + c.error), std::string::npos) << sql_error();
    }
    EXPECT_FALSE(fs::exists(other));
    EXPECT_EQ(values(), std::vector<int64_t>{1});
    // The database is usable as before.
    run("SQL:\nINSERT INTO t VALUES (5)\nSQL-END\n");
    EXPECT_EQ(sql_error(), "");
    EXPECT_EQ(values(), (std::vector<int64_t>{1, 5}));
}

TEST_F(KclSql, ATransactionLeftOpenIsRolledBack)
{
    // The first block has no failing statement, yet it counts as failed because it never commits.
    // The second fails while its transaction is open. Neither value may remain, and the second
    // BEGIN must not meet the transaction of the first.
    run("SQL:\nBEGIN; INSERT INTO t VALUES (1);\nSQL-END\n"
        "SQL:\nBEGIN; INSERT INTO t VALUES (2); INSERT INTO nowhere VALUES (3);\nSQL-END\n",
        false, false);
    EXPECT_TRUE(shown("<<KCL>>SQL: in line 1 failed."));
    EXPECT_TRUE(shown("<<KCL>>SQL: in line 4 failed."));
    EXPECT_EQ(values(), std::vector<int64_t>{});
    EXPECT_NE(sql_error().find("the SQL text left a transaction open; the open transaction was rolled back"),
              std::string::npos)
        << sql_error();
    run("SQL:\nBEGIN; INSERT INTO t VALUES (4); COMMIT;\nSQL-END\n");
    EXPECT_EQ(sql_error(), "");
    EXPECT_EQ(values(), std::vector<int64_t>{4});
}

TEST_F(KclSql, ACommentEndsWithItsLine)
{
    // Joined into one line, each comment would take in the statements
    // after it: nothing would run, or the UPDATE would lose its WHERE.
    run("SQL:\n"
        "-- two rows\n"
        "INSERT INTO t VALUES (1); INSERT INTO t VALUES (2);\n"
        "UPDATE t SET a = 30 -- only the second\n"
        "WHERE a = 2;\n"
        "SQL-END\n");
    EXPECT_EQ(values(), (std::vector<int64_t>{1, 30}));
    EXPECT_EQ(sql_error(), "");
}

TEST_F(KclSql, ABlockHoldingANulRunsNoneOfTheFile)
{
    // The first block is complete and valid, but it must not run either, because the NUL in the
    // second is found before the file starts.
    const std::string file = write_command_file("SQL:\nINSERT INTO t VALUES (1);\nSQL-END\nSQL:\nINSERT INTO t VALUES (2);" +
                                                std::string(1, '\0') + " INSERT INTO t VALUES (3);\nSQL-END\n");
    EXPECT_THROW(run_kcl_command_file(file, false), kcl_file_error);
    EXPECT_EQ(values(), std::vector<int64_t>{});
    EXPECT_EQ(refreshes, 0);
}

TEST_F(KclSql, ABlockWithoutItsEndIsNotRun)
{
    // The end of the file does not close a block. The collected text might be cut short, so it is
    // not passed to the database, and the refresh count stays at 0.
    run("SQL:\nINSERT INTO t VALUES (1)\n", false, false);
    EXPECT_TRUE(shown("<<KCL>>SQL: in line 1 failed."));
    EXPECT_EQ(values(), std::vector<int64_t>{});
    EXPECT_NE(sql_error().find("has no SQL-END line; it was not run."), std::string::npos) << sql_error();
    EXPECT_EQ(refreshes, 0);
}

// ---- The menu summary in its command-file form ----

TEST_F(KclProcessor, TheCommandFileFormOfTheMenuSummaryReplaysTheSameSettings)
{
    const std::string data = test_env::make_folder("data");
    // Run with both decimal signs, since the summary is meant to be read back by the processor and
    // must come out the same in either locale.
    for (const locale_separators& seps : {locale_separators{".", ","}, locale_separators{",", "."}}) {
        set_locale_separators(seps);
        settings_store->clear();
        create_default_settings();
        options_model model;
        ASSERT_TRUE(model.load("ROUNDTRIP", {"Row#", "East", "North", "Depth", "Result"}));
        // Values that differ from every default.
        for (MenuItemRecord& item : model.items()) {
            if (item.key == "FLAG") item.checked = true;
            if (item.key == "COLOUR") item.colour = 65280;
            if (item.key == "FILE") item.text_value = data + "wells.txt";
            if (item.key == "OUT_FILE") item.text_value = data + "out/result.txt";
            if (item.key == "COUNT") item.integer_value = 1234;
            if (item.key == "NODES") item.integer_value = 7;
            if (item.key == "SIZE") item.real_value = 2.125;
            if (item.key == "MARGIN") item.real_value = -1250.5;
            if (item.key == "AZIMUTH") item.real_value = 33.375;
            if (item.key == "TITLE") item.text_value = "Two words";
            if (item.key == "FILL") {
                item.integer_value = 3;
                item.real_value = 0.75;
                item.pattern_background = 255;
                item.pattern_foreground = 65280;
                item.choice_number = 2;
            }
            if (item.key == "SYMBOL") {
                item.choice_number = 5;
                item.current_value = 255;
            }
            if (item.key == "LINE") item.text_value = "DASH/2/255";
            if (item.key == "FONT") item.text_value = "Arial/2.5/Blue/90";
            if (item.key == "GRIDDED" && item.choice_number == 1) item.checked = false;
            if (item.key == "DETAIL") item.checked = item.choice_number == 3;
        }
        model.input_boxes().at(0).column = 2;
        model.output_boxes().at(0).column = 4;
        model.write_values();
        // The snapshot is taken after write_values() and before the store is cleared. It is what
        // the replay has to reproduce, setting for setting.
        const std::string confirmed = settings_store->to_text();
        const std::string summary = model.menu_summary_text(true, false);
        ASSERT_NE(summary.find("DEFINE: TEST SIZE 2.125\r\n"), std::string::npos) << summary;

        settings_store->clear();
        create_default_settings();
        // Guards the test itself: if the defaults equalled the snapshot, a summary that did
        // nothing would pass.
        ASSERT_NE(settings_store->to_text(), confirmed);
        run(summary);
        EXPECT_EQ(settings_store->to_text(), confirmed) << "decimal separator " << seps.decimal << "\n" << summary;
        // Every line found its variable.
        size_t defines = 0;
        // Moving on by one character after each hit keeps the search from finding the same line
        // again. The total is compared with the "DEFINE TEST " lines of the log, so a line that
        // was refused would leave the counts unequal.
        for (size_t at = 0; (at = summary.find("\nDEFINE: ", at)) != std::string::npos; ++at) ++defines;
        EXPECT_EQ(std::count_if(panel.lines.begin(), panel.lines.end(),
                                [](const std::string& l) { return l.starts_with("DEFINE TEST "); }),
                  static_cast<std::ptrdiff_t>(defines));
        EXPECT_GE(defines, 17u);
    }
}

TEST(KclLine, PrimaryCommandAndWords)
{
    // The first colon decides, so the one in 'a:b' stays in the rest. The keyword comes back in
    // upper case, the rest keeps its case and its leading blank, and runs of blanks or tabs shrink
    // to one blank. Without a colon the command is empty and the line stays whole.
    struct {
        std::string line, primary, rest;
    } cases[] = {
        {"  execute:   LITH_PROFILE  extra", "EXECUTE:", " LITH_PROFILE extra"},
        {"\tDefine:\tA\t\tB   C ", "DEFINE:", " A B C "},
        {"sql: SELECT 'a:b'", "SQL:", " SELECT 'a:b'"},
        {"A line without a colon", "", "A line without a colon"},
        {"EXIT:", "EXIT:", ""},
        {"", "", ""},
    };
    for (auto c : cases) {
        // A copy, because the function cuts the command off the string it is given; the original
        // is still needed for the messages.
        std::string line = c.line;
        EXPECT_EQ(kcl_split_primary_command(line), c.primary) << c.line;
        EXPECT_EQ(line, c.rest) << c.line;
    }
    std::string text = " LITH_PROFILE extra";
    // Each call removes the word it returns from the text, so repeated calls walk through the
    // line. An empty result means that no word is left.
    EXPECT_EQ(kcl_next_word(text), "LITH_PROFILE");
    EXPECT_EQ(kcl_next_word(text), "extra");
    EXPECT_EQ(kcl_next_word(text), "");
    // The window is shown by default, and /hide turns it off.
    EXPECT_TRUE(kcl_status_window_wanted({"OV2006", "a.kcl"}));
    EXPECT_TRUE(kcl_status_window_wanted({"OV2006", "a.kcl", "/SHOW"}));
    EXPECT_FALSE(kcl_status_window_wanted({"OV2006", "a.kcl", "/hide"}));
}
