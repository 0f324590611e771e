// Histograms and statistics of interval and point data over the enabled
// boreholes of a small project database.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "boreholedb/commands.h"
#include "boreholedb/data_dictionary.h"
#include "boreholedb/data_module.h"
#include "commands/program_routines.h"
#include "core/error_object.h"
#include "core/globals.h"
#include "core/ini_store.h"
#include "core/message_box.h"
#include "core/settings_store.h"
#include "core/run_context.h"
#include "diagrams/borehole_track_statistics.h"
#include "plotfile/plot_services.h"
#include "plotfile/stream_lists.h"
#include "platform/safe_file_write.h"
#include "tests/diagrams/diagrams_test_support.h"
#include "tests/support/test_env.h"

namespace {

namespace fs = std::filesystem;

// A data module over a new project made from the shipped dictionary,
// holding three boreholes: B2 and A1 enabled, C3 disabled. Each holds
// interval values of type 1 (one null, one zero in B2) and point values
// of type 1, and B2 interval values of type 2; rows are inserted out of
// depth order.
struct BoreholeTrackStatistics : ::testing::Test {
    // Keeps the global settings store aside while the test's own one is in use; TearDown puts it
    // back.
    std::unique_ptr<ini_store> saved_store;
    std::unique_ptr<message_scope> messages;
    std::string project;
    // Files the code under test asked to have opened, in order; the handler registered in SetUp
    // records them and starts nothing.
    std::vector<std::string> opened;

    void SetUp() override
    {
        program_folder = diagrams_test::source_root().string() + "/";
        test_env::fresh_user_folder();
        batch_mode = false;
        const std::string system = diagrams_test::source_root().string() + "/System/";
        // Without overwrite_existing, copy_file would throw on a file that is already in the user
        // folder.
        for (const char* name : dictionary_file_names)
            fs::copy_file(system + name, user_folder + name, fs::copy_options::overwrite_existing);
        fs::copy_file(system + "datapacket.dtd", user_folder + "datapacket.dtd", fs::copy_options::overwrite_existing);
        project = test_env::make_folder("Tracks");
        // Drops the last character, the folder's closing slash, so that project + "/Untitled.txt"
        // equals the path the report command hands over, character for character.
        project.pop_back();
        // The move leaves the global store null until the data module has been set up; nothing in
        // between may read a setting through it.
        saved_store = std::move(settings_store);
        {
            // The project folder has to be in the settings file on disk before the Tdm below is
            // constructed, because no store in memory holds it at that point. The block ends the
            // seeding store's life first.
            ini_store seed(user_folder + "MenuSettings.ini");
            seed.write_string("GENERAL", "PROJECT_FOLDER", project);
            ASSERT_TRUE(seed.save());
        }
        register_data_module_services();
        dm = std::make_unique<Tdm>();
        ASSERT_TRUE(dm->connection().is_open());
        // Dereferences the global store that was emptied above, so this must stay after the
        // construction of the data module.
        diagrams_test::write_diagram_settings(*settings_store);
        messages = std::make_unique<message_scope>();
        // The handler captures this fixture, which is why TearDown clears the registered routines
        // before the object goes away.
        register_routine(routine::open_with_shell, [this](const std::string& f) { opened.push_back(f); });
        // Ids and names run in opposite order (B2 is 1, A1 is 2), so a list in id order can be
        // told from one in name order. The disabled C3 holds 100 and 9, values that would show at
        // once in a mean or a maximum if it were counted.
        sql("INSERT INTO Location (BhId, Name, Easting, Northing, Elevation, TotalDepth, Enabled) VALUES "
            "(1, 'B2', 0, 0, 10, 20, 1), (2, 'A1', 50, 80, 30, 20, 1), (3, 'C3', 10, 10, 0, 20, 0);"
            "INSERT INTO IntervalType (IntervalTypeId, Name) VALUES (1, 'Gamma'), (2, 'Other');"
            "INSERT INTO PointType (PointTypeId, Name) VALUES (1, 'Ph');"
            "INSERT INTO Interval (BhId, IntervalTypeId, Depth1, Depth2, Value) VALUES "
            "(1, 1, 5, 6, 3.0), (1, 1, 0, 1, 0.0), (1, 1, 2, 3, NULL), (2, 1, 10, 12, 7.5), (2, 1, 1, 2, -2), "
            "(3, 1, 0, 1, 100), (1, 2, 0, 1, 50);"
            "INSERT INTO Point (BhId, PointTypeId, Depth, Value) VALUES "
            "(1, 1, 4, 1.5), (1, 1, 2, 2.5), (1, 1, 3, NULL), (3, 1, 1, 9), (2, 1, 0, 0);");
    }
    void TearDown() override
    {
        messages.reset();
        // The data module goes while the store it worked with is still in place; only then does
        // the saved store return, which destroys the test's one.
        dm.reset();
        settings_store = std::move(saved_store);
        free_data_dictionary();
        error_obj().Init();
        clear_registered_routines();
        test_env::reset_services();
    }
    // Runs the statements and then refreshes the module, since rows inserted through the
    // connection bypass it. A refresh result other than 1 fails the test.
    void sql(const std::string& text)
    {
        ASSERT_TRUE(dm->connection().execute(text)) << dm->connection().last_error();
        ASSERT_EQ(dm->RefreshDatabase(), 1);
    }
    static std::vector<double> values(borehole_track_kind kind, int64_t type)
    {
        // The caller owns the list that comes back; it is copied into a vector so that whole
        // results can be compared with ==.
        const std::unique_ptr<TRealList> list = gather_borehole_track_values(kind, type, program_run_context(), false);
        std::vector<double> out;
        for (int64_t i = 0; i < list->Count(); ++i) out.push_back(list->Get(i));
        return out;
    }
    std::string report() const
    {
        // Each report of a test is read from this one path, so a second call after another command
        // gives the newer report.
        std::string bytes;
        read_whole_file(project + "/Untitled.txt", bytes);
        return bytes;
    }
};

// Checks order and selection together. The expected numbers compare exactly because each of them
// has an exact binary form. Type 9 has no rows and must give an empty list, not an error.
TEST_F(BoreholeTrackStatistics, ValuesComeFromEnabledBoreholesInNameAndDepthOrder)
{
    using I = borehole_track_kind;
    struct {
        borehole_track_kind kind;
        int64_t type;
        std::vector<double> want;
    } cases[] = {
        // A1 (depths 1, 10), then B2 (0, 5; the null at 2 skipped, the zero kept).
        {I::interval, 1, {-2, 7.5, 0.0, 3.0}},
        {I::interval, 2, {50}},
        {I::interval, 9, {}},
        {I::point, 1, {0, 2.5, 1.5}},
    };
    for (const auto& c : cases) EXPECT_EQ(values(c.kind, c.type), c.want) << c.type;
    // The borehole list is left at its end.
    EXPECT_TRUE(dm->qLocation.eof());
}

TEST_F(BoreholeTrackStatistics, TheStatisticsReportIsWrittenInTheProjectAndOpened)
{
    // The track is the type id: 1 is Gamma for intervals here and Ph for points further down. The
    // options are read from the store at the time of the call, so the settings must be written
    // first.
    settings_store->write_integer("IDATA_STATS", "TRACK", 1);
    settings_store->write_string("IDATA_STATS", "PRIMARY_TITLE", "Gamma");
    settings_store->write_string("IDATA_STATS", "SECONDARY_TITLE", "All holes");
    EXPECT_FALSE(make_idata_statistics(read_idata_statistics_options(), program_run_context()).failed());
    ASSERT_EQ(opened, (std::vector<std::string>{project + "/Untitled.txt"}));
    std::string text = report();
    // Searching backwards from position 0 can only match at the start, so this tests that the
    // report begins with the two titles.
    EXPECT_EQ(text.rfind("Gamma\nAll holes\n", 0), 0u) << text;
    // The four are -2 and 7.5 of A1 and 0 and 3 of B2; the null is not counted and neither is the
    // 100 of the disabled C3.
    EXPECT_NE(text.find("   Population ........... 4\n"), std::string::npos) << text;
    // (-2 + 7.5 + 0 + 3) / 4 = 2.125.
    EXPECT_NE(text.find("   Mean ................. 2.125\n"), std::string::npos) << text;
    EXPECT_NE(text.find("   Minimum Value ........ -2.0\n"), std::string::npos) << text;

    // The minimum filter of UNIVARIATE leaves out the values below it.
    settings_store->write_bool("UNIVARIATE", "MIN_FILTER", true);
    // The point values are 0, 2.5 and 1.5. The population of 3 expected below shows that a value
    // equal to the cutoff stays in.
    settings_store->write_float("UNIVARIATE", "MIN_FILTER_CUTOFF", 0);
    settings_store->write_integer("PDATA_STATS", "TRACK", 1);
    settings_store->write_string("PDATA_STATS", "PRIMARY_TITLE", "Ph");
    settings_store->write_string("PDATA_STATS", "SECONDARY_TITLE", "");
    EXPECT_FALSE(make_pdata_statistics(read_pdata_statistics_options(), program_run_context()).failed());
    text = report();
    // The new report starts the file, so it has replaced the Gamma report and was not appended to
    // it.
    EXPECT_EQ(text.rfind("Ph\n", 0), 0u) << text;
    EXPECT_NE(text.find("   Population ........... 3\n"), std::string::npos) << text;
    EXPECT_NE(text.find("   Maximum Value ........ 2.5\n"), std::string::npos) << text;
    EXPECT_TRUE(messages->messages.empty());
}

// Interval type 2 has the single value 50, too few for a standard deviation. The command still
// counts as successful: it shows one message, and the report it writes and opens says that the
// statistics could not be computed.
TEST_F(BoreholeTrackStatistics, OneValueGivesTheMessageAndStillAReport)
{
    settings_store->write_integer("IDATA_STATS", "TRACK", 2);
    settings_store->write_string("IDATA_STATS", "PRIMARY_TITLE", "Other");
    settings_store->write_string("IDATA_STATS", "SECONDARY_TITLE", "");
    EXPECT_FALSE(make_idata_statistics(read_idata_statistics_options(), program_run_context()).failed());
    ASSERT_EQ(messages->messages.size(), 1u);
    EXPECT_EQ(messages->messages[0].second, "Error: Attempting to compute statistics with less than two points.");
    EXPECT_EQ(opened.size(), 1u);
    EXPECT_NE(report().find("could not be computed"), std::string::npos);
}

TEST_F(BoreholeTrackStatistics, TheHistogramsArePlotsUnderTheirShortName)
{
    std::vector<std::string> shown;
    // Records the plot file in place of showing a window. The lambda refers to a local vector, so
    // it must not be called once this test has returned.
    plot_hooks().show_plot_window = [&shown](const std::string& file, double, double, double) {
        shown.push_back(file);
    };
    settings_store->write_integer("IDATA_HISTOGRAM", "TRACK", 1);
    settings_store->write_integer("PDATA_HISTOGRAM", "TRACK", 1);
    EXPECT_FALSE(make_idata_histogram(read_idata_histogram_options(), program_run_context()).failed());
    EXPECT_FALSE(make_pdata_histogram(read_pdata_histogram_options(), program_run_context()).failed());
    ASSERT_EQ(shown.size(), 2u);
    for (const std::string& file : shown) {
        EXPECT_EQ(fs::path(file).filename().string().rfind("Hist", 0), 0u) << file;
        EXPECT_TRUE(fs::exists(file)) << file;
    }
    // The streamed text is evaluated only when the check fails, so front() is not reached on an
    // empty list.
    EXPECT_TRUE(messages->messages.empty()) << messages->texts().front();
}

} // namespace
