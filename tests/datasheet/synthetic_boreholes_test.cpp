// The synthetic sand, gravel and clay logs: the lithology words, the
// shared generator's draws, one borehole's log, and the run over a small
// project database.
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
#include "core/project_dimensions.h"
#include "core/random_generator.h"
#include "core/run_context.h"
#include "core/settings_store.h"
#include "datasheet/synthetic_boreholes.h"
#include "platform/database.h"
#include "tests/support/test_env.h"

namespace {

namespace fs = std::filesystem;

// Checks a generator of made-up sand, gravel and clay logs, from the words for one mix of
// percentages up to the rows a full run leaves in a database. The plain tests build boreholes, a
// project box and parameters in memory; the fixture's tests seed old rows in a small project and
// look at the tables after a run. The random generator is state shared by the whole process, so a
// test that relies on certain draws sets the seed first. The fixture also swaps global services,
// which TearDown has to put back.
TEST(SyntheticBoreholes, DescriptionsFollowTheTableOfNamesAndWords)
{
    // The three percentages add to 100. The largest share gives the name, two equal largest shares
    // give a joint name, and the remaining shares become words in the order sand, gravel, clay. In
    // these rows 5 to 9 reads slightly, 10 to 25 moderately and 26 to 50 very. So 9, 80, 11 is
    // Gravel, with slightly for 9 of sand and moderately for 11 of clay.
    struct row {
        int s, g, c;
        const char* name;
        const char* description;
    } rows[] = {
        {30, 20, 50, "Clay", "very sandy, moderately gravely"},
        {60, 3, 37, "Sand", "very clayey"},
        {40, 20, 40, "Clay/Sand", "moderately gravely"},
        {45, 45, 10, "Sand/Gravel", "moderately clayey"},
        {9, 80, 11, "Gravel", "slightly sandy, moderately clayey"},
        {10, 45, 45, "Clay/Gravel", "moderately sandy"},
        {26, 30, 44, "Clay", "very sandy, very gravely"},
        // Below 5 and above 50 give no word; 5, 25 and 50 are inside.
        {4, 45, 51, "Clay", "very gravely"},
        {90, 5, 5, "Sand", "slightly gravely, slightly clayey"},
        {50, 25, 25, "Sand", "moderately gravely, moderately clayey"},
        {0, 50, 50, "Clay/Gravel", ""},
    };
    for (const row& r : rows) {
        std::string name, description;
        describe_sand_gravel_clay(r.s, r.g, r.c, name, description);
        EXPECT_EQ(name, r.name) << r.s << " " << r.g << " " << r.c;
        EXPECT_EQ(description, r.description) << r.s << " " << r.g << " " << r.c;
    }
}

TEST(SyntheticBoreholes, RandomBetweenDrawsFromTheSharedGenerator)
{
    // From seed 0 the generator's states are 1 and 134775814; below 10000
    // they give 0 and 313 (1347758140000 / 2^32).
    set_random_seed(0);
    EXPECT_DOUBLE_EQ(random_between(0, 100), 0.0);
    EXPECT_DOUBLE_EQ(random_between(0, 100), 3.13);
    // Equal ends draw nothing; a falling pair still runs up from low.
    const uint32_t before = random_seed();
    EXPECT_DOUBLE_EQ(random_between(7, 7), 7.0);
    EXPECT_EQ(random_seed(), before);
    set_random_seed(0);
    // Uses up the first draw, 0, so that the next call gets 313. Its ends are 10 apart, which
    // makes 10 + 313 * 10 / 10000 = 10.313, a value above both ends.
    random_between(0, 1);
    EXPECT_DOUBLE_EQ(random_between(10, 0), 10 + 313 * 10.0 / 10000);
}

sand_gravel_parameters default_parameters(double cx, double cy)
{
    return sand_gravel_parameters::from_layout(3, cx, cy, {5, 50, 100, 5, 50, 40, 100, 5, 50, 40, 100});
}

TEST(SyntheticBoreholes, ALogKeepsItsContactsInOrderAndItsPercentagesWhole)
{
    const synthetic_project_box box{0, 1000, 0, 1000};
    const sand_gravel_parameters p = default_parameters(500, 500);
    const std::vector<synthetic_borehole> holes = {
        {1, "Shallow", true, 100, 100, 100}, {2, "Deep", true, 900, 200, 400}, {3, "Mid", true, 480, 510, 400}};
    // The range is taken over the whole set before the first log, since the logs share it. From
    // the centre at 500, 500 the boreholes lie about 566, 500 and 22 away, so the range is above
    // zero.
    const centre_ratio_range ratios = centre_ratios(holes, p, box);
    ASSERT_GT(ratios.range, 0);
    // Seeded once, before the loop: later logs carry on from the draws of earlier ones, so
    // changing the order of the boreholes changes their logs.
    set_random_seed(12345);
    for (const synthetic_borehole& b : holes) {
        const synthetic_log log = generate_sand_gravel_log(b, p, box, ratios);
        const auto& bc = log.contacts;
        // The index counts from zero, the comments from one: b3 is bc[2] and b14 is bc[13].
        // Neighbours may be equal, which gives a layer without thickness, but a contact may not
        // lie above the one before.
        for (size_t k = 0; k < 15; ++k) {
            EXPECT_GE(bc[k], 0);
            EXPECT_LE(bc[k], b.total_depth);
            if (k) {
                EXPECT_GE(bc[k], bc[k - 1]);
            }
        }
        // Fifteen contacts cut the depth into sixteen layers. ASSERT stops the test on a shorter
        // list, because entries 14 and 15 are read further down.
        ASSERT_EQ(log.stratigraphy.size(), 16u);
        EXPECT_EQ(log.stratigraphy.front().name, "A-Horizon");
        EXPECT_EQ(log.stratigraphy.back().name, "Basement");
        EXPECT_EQ(log.stratigraphy.back().depth2, b.total_depth);
        ASSERT_EQ(log.hydrostratigraphy.size(), 6u);
        EXPECT_EQ(log.hydrostratigraphy.back().depth1, bc[13]);

        // Records run from the first multiple of the step at or past b3,
        // each whole step long except the last, which ends at b14.
        if (!log.intervals.empty()) {
            // The step is 5: a b3 of 12.3 gives ceil(2.46) * 5 = 15, and a b3 of exactly 15 stays
            // 15.
            const double first = std::ceil(bc[2] / 5) * 5;
            EXPECT_EQ(log.intervals.front().top, first);
            EXPECT_EQ(log.intervals.back().base, bc[13]);
        }
        for (size_t k = 0; k < log.intervals.size(); ++k) {
            const synthetic_interval& r = log.intervals[k];
            EXPECT_EQ(r.sand + r.gravel + r.clay, 100) << b.name << " record " << k;
            EXPECT_GE(r.sand, 0);
            EXPECT_GE(r.gravel, 0);
            EXPECT_GE(r.clay, 0);
            if (k) {
                EXPECT_EQ(r.top, log.intervals[k - 1].base);
            }
        }
        // Lithology runs: neighbours always differ in name or description.
        std::vector<synthetic_layer> runs;
        // Soil and Granite rows are set aside. Among the rest, two neighbours with the same name
        // and comment belong in one row: records 10 to 15 and 15 to 20 with equal texts make one
        // layer from 10 to 20.
        for (const synthetic_layer& l : log.lithology)
            if (l.name != "Soil" && l.name != "Granite") runs.push_back(l);
        for (size_t k = 1; k < runs.size(); ++k) {
            EXPECT_TRUE(runs[k].name != runs[k - 1].name || runs[k].comment != runs[k - 1].comment);
            EXPECT_EQ(runs[k].depth1, runs[k - 1].depth2);
        }
        // True for the borehole Shallow alone. Entries 14 and 15, counted from zero, are the last
        // two layers, squeezed to no thickness at depth 100.
        if (b.total_depth == 100) {
            // b14 and b15 are drawn from 280 up: held at the total depth,
            // Tuff and Basement are empty and no Granite row is written.
            EXPECT_EQ(bc[13], 100);
            EXPECT_EQ(log.stratigraphy[14].depth1, log.stratigraphy[14].depth2);
            EXPECT_EQ(log.stratigraphy[15].depth1, log.stratigraphy[15].depth2);
            for (const synthetic_layer& l : log.lithology) EXPECT_NE(l.name, "Granite");
        }
    }
}

TEST(SyntheticBoreholes, ARunThatCannotGoOnSaysWhyFirst)
{
    const synthetic_project_box box{0, 1000, 0, 1000};
    const sand_gravel_parameters p = default_parameters(500, 500);
    const std::vector<synthetic_borehole> two = {{1, "A", true, 0, 0, 10}, {2, "B", true, 100, 100, 10}};
    // An empty text means the run may start. These inputs pass, so each refusal below comes from
    // the one input that was changed.
    EXPECT_EQ(check_sand_gravel_run(two, p, box, {1, 2, 3}), "");
    // The ids stand in the order sand, gravel, clay; a 0 in second place means there is no gravel
    // type.
    EXPECT_NE(check_sand_gravel_run(two, p, box, {1, 0, 3}).find("GRAVEL"), std::string::npos);
    EXPECT_NE(check_sand_gravel_run(two, p, {5, 5, 5, 5}, {1, 2, 3}).find("extent"), std::string::npos);
    // One enabled borehole gives no range of distances.
    const std::vector<synthetic_borehole> one = {{1, "A", true, 0, 0, 10}, {2, "B", false, 100, 100, 10}};
    EXPECT_NE(check_sand_gravel_run(one, p, box, {1, 2, 3}).find("two enabled"), std::string::npos);
}

// A new project from the shipped dictionary with four boreholes (C3
// disabled) and the three interval types, plus old rows the run replaces.
struct SyntheticBoreholeRun : ::testing::Test {
    std::unique_ptr<ini_store> saved_store;
    std::unique_ptr<message_scope> messages;
    std::string project;

    void SetUp() override
    {
        const std::string root = OV_SOURCE_DIR;
        program_folder = root + "/";
        test_env::fresh_user_folder();
        batch_mode = false;
        for (const char* name : dictionary_file_names)
            fs::copy_file(root + "/System/" + name, user_folder + name, fs::copy_options::overwrite_existing);
        fs::copy_file(root + "/System/datapacket.dtd", user_folder + "datapacket.dtd",
                      fs::copy_options::overwrite_existing);
        project = test_env::make_folder("Synthetic");
        project.pop_back();
        // The move leaves settings_store null. It is used again further down, so the registration
        // or Tdm has to fill it before that.
        saved_store = std::move(settings_store);
        {
            // The project folder must be on disk before Tdm is created; the block saves this store
            // and ends its life first.
            ini_store seed(user_folder + "MenuSettings.ini");
            seed.write_string("GENERAL", "PROJECT_FOLDER", project);
            ASSERT_TRUE(seed.save());
        }
        register_data_module_services();
        dm = std::make_unique<Tdm>();
        ASSERT_TRUE(dm->connection().is_open());
        settings_store->write_bool("LOG_OPS", "AUTOMATIC_RESOLUTION", false);
        settings_store->write_integer("LOG_OPS", "AUTORES_SUBDIVISIONS", 100);
        settings_store->write_float("LOG_OPS", "RESOLUTION", 1);
        messages = std::make_unique<message_scope>();
        // The type names are in mixed case, yet the run accepts them, so their lookup ignores
        // case. The old rows sit on the disabled borehole 3: an interval of a type the run
        // replaces, one of Gamma, which it leaves, and a lithology row.
        sql("INSERT INTO Location (BhId, Name, Easting, Northing, Elevation, TotalDepth, Enabled) VALUES "
            "(1, 'A1', 100, 100, 10, 100, 1), (2, 'B2', 900, 300, 20, 400, 1), (3, 'C3', 500, 500, 0, 400, 0), "
            "(4, 'D4', 400, 800, 5, 400, 1);"
            "INSERT INTO IntervalType (IntervalTypeId, Name) VALUES (1, 'Sand'), (2, 'gravel'), (3, 'CLAY'), "
            "(4, 'Gamma');"
            "INSERT INTO Interval (BhId, IntervalTypeId, Depth1, Depth2, Value) VALUES (3, 1, 0, 1, 5), "
            "(3, 4, 0, 1, 7);"
            "INSERT INTO LithType (LithTypeId, Name) VALUES (1, 'Old');"
            "INSERT INTO Lithology (BhId, LithTypeId, Depth1, Depth2) VALUES (3, 1, 0, 10);");
        project_dimension_values* d = current_project_dimensions();
        ASSERT_NE(d, nullptr);
        d->Xmin = 0;
        d->Xmax = 1000;
        d->Ymin = 0;
        d->Ymax = 1000;
    }
    void TearDown() override
    {
        messages.reset();
        // Tdm goes while the test's settings store is still in place; the move on the next line
        // destroys that store.
        dm.reset();
        settings_store = std::move(saved_store);
        free_data_dictionary();
        error_obj().Init();
        clear_registered_routines();
        test_env::reset_services();
    }
    // Runs the statements, then refreshes dm so that it sees the new rows. ASSERT needs a void
    // function, and a failure ends this helper but not the test that called it.
    void sql(const std::string& text)
    {
        ASSERT_TRUE(dm->connection().execute(text)) << dm->connection().last_error();
        ASSERT_EQ(dm->RefreshDatabase(), 1);
    }
    // Gives the first column of the first row. A COUNT query yields a row even for an empty table,
    // so -1 means the query itself failed and cannot pass for 0.
    int64_t count(const std::string& query)
    {
        db_statement s = dm->connection().prepare(query);
        return s.next_row() ? s.integer(0) : -1;
    }
    static std::array<double, 11> layout() { return {5, 50, 100, 5, 50, 40, 100, 5, 50, 40, 100}; }
};

TEST_F(SyntheticBoreholeRun, ReplacesTheLogsOfEveryBoreholeAndBacksUpFirst)
{
    set_random_seed(0);
    messages->answer = dialog_result::yes;
    collecting_run_context context;
    ASSERT_FALSE(run_bogus_sand_gravel(3, 500, 500, layout(), context));
    ASSERT_TRUE(dm->connection().is_open());
    EXPECT_EQ(context.texts(report_severity::status).front(), "Creating \"A1\" bogus data ...");

    // The disabled borehole keeps nothing of the three kinds; the other
    // interval type is untouched.
    EXPECT_EQ(count("SELECT COUNT(*) FROM Lithology WHERE BhId = 3"), 0);
    EXPECT_EQ(count("SELECT COUNT(*) FROM Stratigraphy WHERE BhId = 3"), 0);
    EXPECT_EQ(count("SELECT COUNT(*) FROM Interval WHERE BhId = 3 AND IntervalTypeId = 1"), 0);
    EXPECT_EQ(count("SELECT COUNT(*) FROM Interval WHERE IntervalTypeId = 4"), 1);
    for (int bh : {1, 2, 4}) {
        EXPECT_EQ(count("SELECT COUNT(*) FROM Stratigraphy WHERE BhId = " + std::to_string(bh)), 16);
        EXPECT_EQ(count("SELECT COUNT(*) FROM Hydrostratigraphy WHERE BhId = " + std::to_string(bh)), 6);
    }
    // Every interval holds three values adding to 100.
    EXPECT_EQ(count("SELECT COUNT(*) FROM (SELECT BhId, Depth1, SUM(Value) AS t, COUNT(*) AS n FROM Interval "
                    "WHERE IntervalTypeId IN (1, 2, 3) GROUP BY BhId, Depth1, Depth2) WHERE t <> 100 OR n <> 3"),
              0);
    // The sum check above gives 0 for an empty table too; this one makes sure there were values to
    // add up.
    EXPECT_GT(count("SELECT COUNT(*) FROM Interval WHERE IntervalTypeId = 3"), 0);
    // The deepest contact reaches the total depth.
    EXPECT_EQ(count("SELECT COUNT(*) FROM Stratigraphy s JOIN Location l ON s.BhId = l.BhId "
                    "WHERE s.Depth2 > l.TotalDepth"),
              0);
    // The coordinates were recomputed.
    EXPECT_EQ(count("SELECT COUNT(*) FROM Lithology WHERE X1 IS NULL"), 0);
    // A numbered backup went to the project's Backup folder.
    bool backup = false;
    // The iterator throws if the Backup folder does not exist, so a missing folder fails the test
    // just as an empty one does.
    for (const auto& e : fs::directory_iterator(project + "/Backup")) backup = backup || e.is_regular_file();
    EXPECT_TRUE(backup);
}

TEST_F(SyntheticBoreholeRun, NoChangeWhenATypeIsMissingOrTheUserSaysNo)
{
    messages->answer = dialog_result::no;
    collecting_run_context context;
    EXPECT_FALSE(run_bogus_sand_gravel(3, 500, 500, layout(), context)) << "No is no failure";
    // The old row of borehole 3 is still there, so the question has to come before the first
    // delete.
    EXPECT_EQ(count("SELECT COUNT(*) FROM Lithology WHERE BhId = 3"), 1);

    // A run that is refused fails, its reason warned about.
    sql("DELETE FROM IntervalType WHERE IntervalTypeId = 2");
    messages->answer = dialog_result::yes;
    EXPECT_TRUE(run_bogus_sand_gravel(3, 500, 500, layout(), context).failed());
    // The answer was yes, yet the old rows stay: the missing type must be noticed before the old
    // logs are deleted.
    EXPECT_EQ(count("SELECT COUNT(*) FROM Lithology WHERE BhId = 3"), 1);
    EXPECT_EQ(count("SELECT COUNT(*) FROM Interval WHERE IntervalTypeId = 1"), 1);
    const std::vector<std::string> warnings = context.texts(report_severity::warning);
    // The same context served the run answered with no, so one warning in total shows that the no
    // brought none.
    ASSERT_EQ(warnings.size(), 1u);
    EXPECT_NE(warnings.back().find("GRAVEL"), std::string::npos);
}

TEST_F(SyntheticBoreholeRun, OneTransactionAndACommitPerRowWriteTheSameTables)
{
    std::vector<synthetic_borehole> holes = {{1, "A1", true, 100, 100, 100}, {2, "B2", true, 900, 300, 400},
                                             {4, "D4", true, 400, 800, 400}};
    const synthetic_project_box box{0, 1000, 0, 1000};
    const sand_gravel_parameters p = default_parameters(500, 500);
    const std::string file = dm->ConnectionString();
    auto dump = [&] {
        std::string out;
        // Lithology is read in rowid order, so the order of insertion has to match too; the
        // intervals are sorted by borehole, type and upper depth.
        for (const char* q : {"SELECT BhId, Depth1, Depth2, LithTypeId, Comment FROM Lithology ORDER BY rowid",
                              "SELECT BhId, IntervalTypeId, Depth1, Depth2, Value FROM Interval ORDER BY 1, 2, 3"}) {
            db_statement s = dm->connection().prepare(q);
            while (s.next_row()) {
                for (int c = 0; c < s.column_count(); ++c) out += s.text(c) + "|";
                out += "\n";
            }
        }
        return out;
    };
    dm->CloseDatabase();
    set_random_seed(99);
    collecting_run_context context;
    ASSERT_FALSE(write_sand_gravel_logs(file, holes, p, box, {1, 2, 3}, context, true));
    ASSERT_EQ(dm->RefreshDatabase(), 1);
    const std::string once = dump();
    dm->CloseDatabase();
    // The same seed gives the second write the same draws. It works on the file the first one
    // filled, so equal dumps also show that the old rows are replaced and not added to.
    set_random_seed(99);
    ASSERT_FALSE(write_sand_gravel_logs(file, holes, p, box, {1, 2, 3}, context, false));
    ASSERT_EQ(dm->RefreshDatabase(), 1);
    EXPECT_EQ(dump(), once);
    // Two empty dumps would be equal as well; a bar proves that rows were read.
    EXPECT_NE(once.find("|"), std::string::npos);
}

} // namespace
