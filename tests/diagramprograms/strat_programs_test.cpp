// The stratigraphic and aquifer programs: opening a unit's grids with and
// without reminders (each answer and its result), Cancel at a missing grid
// in the profile, section and fence with each one's result, a section
// segment without units, a profile without unit grids, STRAT_MODEL's
// totals with one unit that has no density, the volume between two grids
// worked by hand, the water grid names of an exact date and of a range,
// the water grids' status lines before and after declustering, and
// AQ_EXPORT's text and its opening outside a command file only.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "boreholedb/data_module.h"
#include "core/global_obj.h"
#include "core/globals.h"
#include "core/grid_object.h"
#include "core/message_box.h"
#include "core/number_text.h"
#include "core/run_context.h"
#include "core/settings_store.h"
#include "diagramprograms/aquifer_programs.h"
#include "diagramprograms/e1_object.h"
#include "diagramprograms/e2_object.h"
#include "diagramprograms/point_export_options.h"
#include "diagramprograms/point_exports.h"
#include "diagramprograms/strat_model.h"
#include "diagramprograms/strat_programs.h"
#include "diagramprograms/unit_solids.h"
#include "gridding/grid_dimensions.h"
#include "platform/record_set.h"
#include "scene/scene_writer.h"
#include "tests/diagramprograms/e2_scene_test_support.h"
#include "tests/diagramprograms/unit_grids_test_support.h"
#include "tests/striplogs/extractor_test_support.h"
#include "tests/striplogs/scene_test_support.h"

namespace strat_programs_test {

namespace fs = std::filesystem;
using unit_grids_test::lattice;

// The mark of a missing node. The volume table below uses it to show that a cell needs a value in
// both grids before it counts.
constexpr double gap = NULL_NODE;

TEST(StratProgramNames, WaterGridPrefixOfAnExactDateAndOfARange)
{
    // Each row fills in only what its case needs, but the first two give both a target and a
    // range, so a prefix built from the wrong one shows up. Slashes and backslashes become
    // underscores, as 3/15/2004 gives 3_15_2004, while hyphens stay.
    const struct {
        const char* what;
        bool exact;
        const char* target;
        const char* min_date;
        const char* max_date;
        const char* expected;
    } rows[] = {
        {"an exact date", true, "3/15/2004", "1/1/2000", "12/31/2000", "/site/3_15_2004_"},
        {"a range", false, "3/15/2004", "1/1/2000", "12/31/2000", "/site/1_1_2000_to_12_31_2000_"},
        {"backslashes", true, "3\\15\\2004", "", "", "/site/3_15_2004_"},
        {"a date without separators", true, "2006-05-01", "", "", "/site/2006-05-01_"},
    };
    for (const auto& r : rows)
        EXPECT_EQ(water_grid_prefix("/site", r.exact, r.target, r.min_date, r.max_date), r.expected) << r.what;
}

TEST(StratProgramNames, PanelNamesAreTheSameInEveryLocale)
{
    // The second pass builds the same name while a comma locale is in force. The optional ends
    // with the loop body, so the locale object lives for that pass only. The name must keep its
    // decimal point and two rounded decimals: 700.126 gives 700.13.
    for (const bool comma : {false, true}) {
        std::optional<scene_test::comma_locale> german;
        if (comma) german.emplace();
        EXPECT_EQ(strat_fence_panel_name(1250, 50, 700.126, -3), "1250.00 50.00 700.13 -3.00") << comma;
    }
}

TEST(StratProgramNames, VolumeBetweenGridsSkipsMissingNodesAndSubtractsInvertedOnes)
{
    // Cells of 10 x 5: 6 thick, inverted by 2, and two nodes missing on one
    // side: (6 - 2) x 50.
    const double top_nodes[4] = {10, 10, 5, gap};
    // Against the top nodes this gives 10 - 4 = 6 and 10 - 12 = -2. The third pair lacks its base
    // and the fourth its top, so neither adds anything.
    const double base_nodes[4] = {4, 12, gap, 0};
    // The flat arrays are read as i * 2 + j, the same way for both grids, so equal positions in
    // the two arrays are the same node.
    const grid_object top = lattice(2, 2, 0, 0, 10, 5, [&](int i, int j) { return top_nodes[i * 2 + j]; });
    const grid_object base = lattice(2, 2, 0, 0, 10, 5, [&](int i, int j) { return base_nodes[i * 2 + j]; });
    EXPECT_DOUBLE_EQ(grid_pair_volume(top, base), 200.0);
    // A base grid smaller than the top grid adds nothing past its nodes.
    const grid_object small_base = lattice(1, 1, 0, 0, 10, 5, [](int, int) { return 0.0; });
    // Only node (0, 0) is in both grids: 10 - 0 thick over a 10 x 5 cell is 500. The other three
    // top nodes have no partner.
    EXPECT_DOUBLE_EQ(grid_pair_volume(top, small_base), 500.0);
}

// The fixture for the programs that read unit grids. SetUp stores two units and a fixed set of
// options, but no grids: a test writes the ones it wants with write_unit, and a unit without files
// is a missing unit. Options are read again at each run, so a test can change a setting between
// two runs.
struct StratPrograms : e2_test::E2SceneFixture {
    // A program with its options read as its command reads them, under
    // the program's context (its messages reach the collector).
    static io_error run(e2_object& e2, const std::string& program)
    {
        run_context& context = program_run_context();
        if (program == "profile") return strat_profile(e2, read_strat_program_options(strat_program::profile), context);
        if (program == "section") return strat_section(e2, read_strat_program_options(strat_program::section), context);
        if (program == "fence") return strat_fence(e2, read_strat_program_options(strat_program::fence), context);
        // Any name other than the three above runs the model, so a misspelt name in a test does
        // not fail here.
        return strat_model(e2, read_strat_program_options(strat_program::model), context);
    }
    // Opens Sand's two grids and passes the result on: 0 when both are open, 1 when the unit is to
    // be left out, 2 when the user cancelled.
    static int open_unit_grids(e2_object& e2, grid_object& top, grid_object& base)
    {
        // The flag is read from the settings at each call, which lets the table test switch
        // reminders from row to row.
        const bool reminders = read_strat_program_options(strat_program::profile).reminders;
        return e2.open_unit_grids("Sand", top, base, reminders, program_run_context());
    }
    void SetUp() override
    {
        // The base fixture goes first, as the inserts and settings below build on what it
        // prepares.
        E2SceneFixture::SetUp();
        // Sand (G 10) over Clay (G 20); Clay has no density.
        sql("INSERT INTO StratType (StratTypeId, Name, [G-Value], Background, Foreground, PatternTypeId, PatternSize, "
            "PatternThick, Density, ShowInLegend) VALUES (1, 'Sand', 10, 255, 0, 3, 2.5, 1, 2.0, 1), "
            "(2, 'Clay', 20, 65280, 0, 4, 2.5, 1, NULL, 1);");
        // Off, so the programs use the grid files a test has written instead of making surfaces
        // from contacts.
        settings_store->write_bool("STRATMOD", "INTERPOLATE_SURFACES", false);
        settings_store->write_bool("PEEKABOO_MODE", "ACTIVE", false);
        settings_store->write_float("PEEKABOO_MODE", "CUTOFF", 0);
        // On by default here, so a missing grid raises a question. Tests that want the silent path
        // switch it off themselves.
        settings_store->write_bool("GENERAL", "REMINDERS", true);
        // STRAT_MODEL reads its options as it starts, also those it uses
        // only when the surfaces are rebuilt.
        settings_store->write_bool("STRAT_MODEL", "SAVE_MODEL", false);
        settings_store->write_string("STRAT_MODEL", "MODEL_NAME", project_folder() + "/strat.mod");
        settings_store->write_integer("FENCELOC", "STYLE", 1);
        settings_store->write_bool("FENCELOC", "SHOW_MAP", false);
        settings_store->write_bool("FENCELOC", "SNAP", false);
        settings_store->write_bool("PROFILE_MAP", "INCLUDE", false);
        settings_store->write_bool("2D_LEGEND_STRATIGRAPHY", "ACTIVE", false);
        // Fills on, patterns and outlines off: the polygons in a plot are then the units'
        // Background fills, which fills_of and the colour checks count on.
        settings_store->write_bool("STRAT_PROFILE", "FILL_BACKGROUND", true);
        settings_store->write_bool("STRAT_PROFILE", "PLOT_PATTERNS", false);
        settings_store->write_bool("STRAT_PROFILE", "PLOT_OUTLINES", false);
        settings_store->write_integer("STRAT_PROFILE", "OUTLINE_WIDTH", 1);
        settings_store->write_integer("STRAT_PROFILE", "SMOOTHING_PASSES", 0);
        settings_store->write_integer("STRAT_FENCE", "SMOOTHING", 0);
    }
    void TearDown() override
    {
        // The flag is global and the export test leaves it true after its last pass. Resetting it
        // here also covers a test that stops early, so later tests do not run as if in a command
        // file.
        batch_mode = false;
        E2SceneFixture::TearDown();
    }
    // Replays a saved plot file and keeps its filled polygons, so a test checks what was drawn and
    // not how the file is written.
    static std::vector<replay_test::event> fills_of(const std::string& plot)
    {
        return e2_test::events_of(e2_test::replay_plot(plot), "polyfill");
    }
    // The word is Top or Base, with a capital; the programs look for the same name in the project
    // folder.
    static std::string file_of(const std::string& unit, const char* word)
    {
        return project_folder() + "/" + unit + "_" + word + ".grd";
    }
    // 2 x 2 nodes 10 apart, the top at top_z and the base at base_z.
    static void write_unit(const std::string& unit, double top_z, double base_z)
    {
        // A failed ASSERT leaves only this helper and the calling test runs on, so a grid that
        // could not be written may show up later as a missing unit.
        ASSERT_FALSE(lattice(2, 2, 0, 0, 10, 10, [&](int, int) { return top_z; }).save_to_file(file_of(unit, "Top")));
        ASSERT_FALSE(
            lattice(2, 2, 0, 0, 10, 10, [&](int, int) { return base_z; }).save_to_file(file_of(unit, "Base")));
    }
    // Looks for a part of a line, so indentation and further attributes in the scene file do not
    // matter. That is why the group checks can stop after the name.
    static bool has(const std::vector<std::string>& lines, const std::string& part)
    {
        return std::any_of(lines.begin(), lines.end(), [&](const std::string& l) { return l.find(part) != l.npos; });
    }
};

TEST_F(StratPrograms, OpeningUnitGridsAsksOnlyWithRemindersAndTheAnswerDecides)
{
    // The text begins with the quotation mark that closes the file name, since the expected
    // question is put together as opening, file and this end.
    const std::string missing_question_end =
        "\" grid model does not exist in this project folder.\r\rSelect OK to continue (without this unit) or "
        "Cancel to terminate the process.";
    // The rows without reminders answer Cancel on purpose: a result of 1 there shows the answer
    // was never asked for. Only an explicit Cancel gives 2; a box closed with no answer counts as
    // OK. With neither grid, OK at the top still leads to a second question about the base.
    const struct {
        const char* what;
        bool top, base, reminders;
        dialog_result answer;
        int expected;
        std::vector<const char*> asked;  // the words of the files asked about
    } rows[] = {
        {"both grids", true, true, true, dialog_result::ok, 0, {}},
        {"no base, no reminders", true, false, false, dialog_result::cancel, 1, {}},
        {"no base, OK", true, false, true, dialog_result::ok, 1, {"Base"}},
        {"no base, Cancel", true, false, true, dialog_result::cancel, 2, {"Base"}},
        {"no base, the default answer", true, false, true, dialog_result::none, 1, {"Base"}},
        {"no top, OK", false, true, true, dialog_result::ok, 1, {"Top"}},
        {"no top, Cancel", false, true, true, dialog_result::cancel, 2, {"Top"}},
        {"no top, no reminders", false, true, false, dialog_result::cancel, 1, {}},
        {"neither, OK twice", false, false, true, dialog_result::ok, 1, {"Top", "Base"}},
        {"neither, no reminders", false, false, false, dialog_result::cancel, 1, {}},
    };
    for (const auto& r : rows) {
        // Each row starts from two fresh grids and then loses the ones it names, so nothing
        // carries over from the row before.
        for (const char* word : {"Top", "Base"}) fs::remove(file_of("Sand", word));
        write_unit("Sand", 100, 90);
        if (!r.top) fs::remove(file_of("Sand", "Top"));
        if (!r.base) fs::remove(file_of("Sand", "Base"));
        settings_store->write_bool("GENERAL", "REMINDERS", r.reminders);
        messages->questions.clear();
        // The same answer is given to every question of the row, which is how the last case with
        // reminders says OK twice.
        messages->answer = r.answer;
        e2_object e2;
        grid_object top, base;
        EXPECT_EQ(open_unit_grids(e2, top, base), r.expected) << r.what;
        // ASSERT and not EXPECT, because the loop below indexes the questions by the expected
        // list. The order counts too: the top is asked about before the base.
        ASSERT_EQ(messages->questions.size(), r.asked.size()) << r.what;
        for (std::size_t i = 0; i < r.asked.size(); ++i) {
            const std::string file = strat_model_builder::unit_grid_file("Sand", r.asked[i]);
            EXPECT_EQ(messages->questions[i].text, "The \"" + file + missing_question_end) << r.what;
            EXPECT_EQ(messages->questions[i].default_result, dialog_result::ok) << r.what;
        }
        // The nodes are compared only when both grids opened; with any other result their content
        // is not part of the rule.
        if (r.expected == 0) {
            EXPECT_EQ(top.get_node(1, 1), 100.0);
            EXPECT_EQ(base.get_node(0, 0), 90.0);
        }
    }
}

TEST_F(StratPrograms, UnitGridsAreFoundWithoutRegardToCaseAndADamagedOneIsPassedOver)
{
    settings_store->write_bool("GENERAL", "REMINDERS", true);
    // The files are named in small letters while the unit is asked for as Sand, so a result of 0
    // means the search ignored case.
    ASSERT_FALSE(lattice(2, 2, 0, 0, 10, 10, [](int, int) { return 5.0; })
                     .save_to_file(project_folder() + "/sand_top.grd"));
    ASSERT_FALSE(lattice(2, 2, 0, 0, 10, 10, [](int, int) { return 1.0; })
                     .save_to_file(project_folder() + "/sand_base.grd"));
    e2_object e2;
    grid_object top, base;
    EXPECT_EQ(open_unit_grids(e2, top, base), 0);
    EXPECT_EQ(top.get_node(0, 0), 5.0);
    {
        // The base now exists but holds no grid. Reminders are on, yet no question comes, because
        // the question is for absent files; a damaged one gives a status warning and the result 1.
        std::FILE* f = std::fopen((project_folder() + "/sand_base.grd").c_str(), "wb");
        ASSERT_NE(f, nullptr);
        std::fputs("not a grid", f);
        std::fclose(f);
    }
    // New grids, so that nothing read by the first, successful opening can pass for a result of
    // the second.
    grid_object top2, base2;
    EXPECT_EQ(open_unit_grids(e2, top2, base2), 1);
    // The list was not cleared in between, so this covers both openings.
    EXPECT_TRUE(messages->questions.empty());
    EXPECT_TRUE(status_starts_with("WARNING: "));
}

TEST_F(StratPrograms, ModelTotalsWarnOnceForTheUnitWithoutDensity)
{
    // Clay's top is Sand's base, so the two units touch without overlapping and their volumes
    // simply add up.
    write_unit("Sand", 100, 90);
    write_unit("Clay", 90, 85);
    e2_object e2;
    ASSERT_FALSE(run(e2, "model"));
    // Four nodes of 10 x 10 each: Sand 10 thick (density 2), Clay 5.
    const std::vector<std::string> warnings = [&] {
        // Keeps only the messages about density, so others do not disturb the count. Comparing the
        // whole list then proves one warning for Clay, not one for each of its nodes, and none for
        // Sand.
        std::vector<std::string> w;
        for (const auto& [kind, text] : messages->messages)
            if (text.find("density") != std::string::npos) w.push_back(text);
        return w;
    }();
    EXPECT_EQ(warnings, std::vector<std::string>{"Missing a density value for Clay"});
    ASSERT_EQ(viewer_calls.size(), 1u);
    const std::vector<std::string> lines = scene_test::raw_lines(viewer_calls[0]);
    // Sand is 4 x 100 x 10 = 4000 and Clay 4 x 100 x 5 = 2000, together 6000. The mass is Sand's
    // 4000 x 2 = 8000: Clay counts in the volume but adds no mass.
    EXPECT_TRUE(has(lines, "<INFO>Total Volume = " + format_real(0, 6000) + "</INFO>"));
    EXPECT_TRUE(has(lines, "<INFO>Total Mass = " + format_real(0, 8000) + "</INFO>"));
    for (const char* group : {"Stratigraphy Model", "Sand", "Clay"})
        EXPECT_TRUE(has(lines, std::string("<GROUP Name=\"") + group + "\"")) << group;
}

TEST_F(StratPrograms, ModelWithoutAnyUnitGridStillWritesZeroTotals)
{
    e2_object e2;
    // An empty model is not an error: the program succeeds, shows its scene and warns.
    ASSERT_FALSE(run(e2, "model"));
    ASSERT_EQ(viewer_calls.size(), 1u);
    const std::vector<std::string> lines = scene_test::raw_lines(viewer_calls[0]);
    EXPECT_TRUE(has(lines, "<INFO>Total Volume = 0</INFO>"));
    // Clay's missing density is not mentioned, as the unit has no grids and so no volume to weigh.
    EXPECT_FALSE(has(messages->texts(), "density"));
    // The empty model is said in a message that names the missing grids
    // and the option that makes them.
    ASSERT_EQ(messages->messages.size(), 1u) << ::testing::PrintToString(messages->texts());
    EXPECT_EQ(messages->messages[0].first, dialog_kind::warning);
    const std::string& text = messages->messages[0].second;
    EXPECT_NE(text.find("The stratigraphic model is empty"), std::string::npos) << text;
    EXPECT_NE(text.find(project_folder()), std::string::npos) << text;
    EXPECT_NE(text.find("Rebuild the Unit Surfaces from the Contacts"), std::string::npos) << text;
}

TEST_F(StratPrograms, CancelAtAMissingGridEndsEachProgramAsItsOwnRuleSays)
{
    // Sand is whole; Clay lacks its base. Each program meets Sand first.
    write_unit("Sand", 100, 90);
    // Both grids are written and the base is then removed, leaving a top alone on disk.
    write_unit("Clay", 90, 85);
    fs::remove(file_of("Clay", "Base"));
    store_profile_line(0, 5, 10, 5);
    // Three points make two panels, so the section meets Clay's missing base twice if it is
    // allowed to go on.
    sql("INSERT INTO Section (X, Y) VALUES (0, 0), (10, 0), (10, 10);");
    sql("INSERT INTO Fence (X1, Y1, X2, Y2) VALUES (0, 0, 10, 0);");
    // The result is true when the program returns no error. A plot and a scene are counted apart,
    // because the profile and the section show a plot while the fence shows a scene.
    const struct {
        const char* program;
        dialog_result answer;
        bool result;
        std::size_t plots_shown, scenes_shown;
    } rows[] = {
        // The profile is not finished, the section is saved but not shown,
        // the fence's scene so far is shown.
        {"profile", dialog_result::cancel, false, 0, 0},
        {"section", dialog_result::cancel, false, 0, 0},
        {"fence", dialog_result::cancel, false, 0, 1},
        {"profile", dialog_result::ok, true, 1, 0},
        {"section", dialog_result::ok, true, 1, 0},
        {"fence", dialog_result::ok, true, 0, 1},
    };
    for (const auto& r : rows) {
        // The collectors add up over runs, so they are emptied before each row to make the counts
        // below its own.
        shown.clear();
        viewer_calls.clear();
        messages->questions.clear();
        messages->answer = r.answer;
        e2_object e2;
        const std::string p = r.program;
        const bool ok = !run(e2, p).failed();
        const std::string what = p + (r.answer == dialog_result::ok ? " OK" : " Cancel");
        EXPECT_EQ(ok, r.result) << what;
        EXPECT_EQ(shown.size(), r.plots_shown) << what;
        EXPECT_EQ(viewer_calls.size(), r.scenes_shown) << what;
        // One question a panel: the section's second panel is reached only
        // after OK.
        EXPECT_EQ(messages->questions.size(), p == "section" && r.answer == dialog_result::ok ? 2u : 1u) << what;
        // Of the cancelled rows only the fence gets here. Its scene must already hold triangles,
        // which come from Sand, drawn before the question about Clay.
        if (!r.result && !viewer_calls.empty()) {
            const std::vector<std::string> lines = scene_test::raw_lines(viewer_calls[0]);
            EXPECT_TRUE(has(lines, "<GROUP Name=\"Stratigraphy Fence\"")) << what;
            EXPECT_TRUE(has(lines, "<TRI_LIST")) << what;
        }
        if (r.result && !shown.empty()) {
            // Only Sand, in its Background.
            const auto fills = fills_of(shown[0].file);
            ASSERT_FALSE(fills.empty()) << what;
            // Sand's Background is 255 and Clay's 65280, so a single Clay polygon would fail here.
            // The fence has no plot and does not reach this check.
            for (const auto& f : fills) EXPECT_EQ(f.colour, 255) << what;
        }
    }
}

TEST_F(StratPrograms, ASectionSegmentWithoutUnitsHasNoWidth)
{
    // Clay gets no grids, so a panel that is drawn holds one fill, and the number of fills is the
    // number of panels with a width.
    write_unit("Sand", 100, 90);
    // The second segment has no length, so no unit is drawn on it: the
    // third panel starts where the second began.
    sql("INSERT INTO Section (X, Y) VALUES (0, 0), (10, 0), (10, 0), (10, 10);");
    e2_object e2;
    ASSERT_FALSE(run(e2, "section"));
    ASSERT_EQ(shown.size(), 1u);
    std::vector<std::pair<double, double>> spans;
    for (const auto& f : fills_of(shown[0].file)) {
        // The limits start beyond any coordinate, so the first point of the polygon sets both.
        double lo = 1e300, hi = -1e300;
        for (const xy_point& q : f.pts) lo = std::min(lo, q.x), hi = std::max(hi, q.x);
        spans.push_back({lo, hi});
    }
    // The first segment is 10 long and takes 0 to 10. The second adds 0, so the third, also 10
    // long, takes 10 to 20. A gap or an overlap between panels would shift the second span.
    const std::vector<std::pair<double, double>> expected = {{0, 10}, {10, 20}};
    ASSERT_EQ(spans.size(), expected.size());
    for (std::size_t k = 0; k < spans.size(); ++k) {
        EXPECT_NEAR(spans[k].first, expected[k].first, 1e-9) << k;
        EXPECT_NEAR(spans[k].second, expected[k].second, 1e-9) << k;
    }
}

TEST_F(StratPrograms, AProfileWithoutAnyUnitGridIsAnEmptyFrame)
{
    // With reminders off both units are passed over silently, so the frame is reached without an
    // answer from anyone.
    settings_store->write_bool("GENERAL", "REMINDERS", false);
    store_profile_line(0, 5, 10, 5);
    e2_object e2;
    // Having nothing to draw still counts as success, and the plot is shown.
    ASSERT_FALSE(run(e2, "profile"));
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_TRUE(fills_of(shown[0].file).empty());
    EXPECT_TRUE(messages->questions.empty());
}

// Adds the aquifer settings to the unit fixture. Tests place their own holes, and every interval
// lies on the target date set here, so changing TARGET alone is enough to leave no readings.
struct WaterLevels : StratPrograms {
    void SetUp() override
    {
        StratPrograms::SetUp();
        // With an exact date the target both picks the readings and names the files; its hyphens
        // stay, giving the prefix 2006-05-01_. The range is filled in but not used for the names.
        settings_store->write_bool("AQ_DATES", "EXACT_DATE", true);
        settings_store->write_string("AQ_DATES", "TARGET", "2006-05-01");
        settings_store->write_string("AQ_DATES", "MIN_DATE", "2006-01-01");
        settings_store->write_string("AQ_DATES", "MAX_DATE", "2006-12-31");
        settings_store->write_bool("DECLUSTER", "DECLUSTER", true);
        // The cell size follows from the extent of the points: 100 cells over a span of 100 make
        // cells of 1 x 1.
        settings_store->write_integer("DECLUSTER", "RESOLUTION", 100);
        settings_store->write_bool("DECLUSTER", "SHOW_STATS", false);
        extractor_test::let_every_point_through(*settings_store);
    }
    // Vertical holes at the points, each with one water interval on the
    // target date from depth 5 to 15 below a collar at 100.
    void holes(const std::vector<xy_point>& at)
    {
        for (std::size_t i = 0; i < at.size(); ++i) {
            // Numbered from 1 at each call, so calling this twice without emptying the tables
            // would repeat the ids.
            const std::string id = std::to_string(i + 1);
            extractor_test::run_sql("INSERT INTO Location (BhId, Name, Easting, Northing, Elevation, TotalDepth, Enabled, Orientation) "
                "VALUES (" + id + ", 'H" + id + "', " + format_file_real(3, at[i].x) + ", " +
                format_file_real(3, at[i].y) + ", 100, 50, 1, 1);");
            // The shared BhId ties the interval to its hole. With the collar at 100 the water top
            // is at 95 and the base at 85, while the depth to water is 5.
            extractor_test::run_sql("INSERT INTO Aquifer (BhId, Depth1, Depth2, Date) VALUES (" + id + ", 5, 15, '2006-05-01');");
        }
    }
};

TEST_F(WaterLevels, TooFewPointsBeforeOrAfterDeclusteringStopWithTheirStatusLine)
{
    // Both rows end with two points, which is too few for a surface, but the wording tells whether
    // declustering caused it. In the first, (0.5, 0.2) falls in the cell of (0, 0) and the two
    // become one.
    const struct {
        const char* what;
        std::vector<xy_point> holes;
        const char* tail;
    } rows[] = {
        // Two of three tops share a declustering cell of 1 x 1.
        {"three tops declustering to two", {{0, 0}, {0.5, 0.2}, {100, 100}}, "Only 2 point(s) after declustering."},
        {"two tops", {{0, 0}, {100, 100}}, "Only 2 point(s)."},
    };
    for (const auto& r : rows) {
        // The holes of the row before must go, both because their ids would come again and because
        // they would add to the number of points.
        extractor_test::run_sql("DELETE FROM Aquifer; DELETE FROM Location;");
        holes(r.holes);
        // Emptied so that a line left by the previous row cannot satisfy the check below.
        status.captions.clear();
        water_grid_files files;
        EXPECT_TRUE(grid_water_levels(read_aquifer_date_options(), program_run_context(), files).failed()) << r.what;
        const std::string prefix = project_folder() + "/2006-05-01_";
        // The three names are filled in even though the gridding fails, so a caller cannot take a
        // name as a sign that its file exists.
        EXPECT_EQ(files.top, prefix + "top.grd");
        EXPECT_EQ(files.base, prefix + "base.grd");
        EXPECT_EQ(files.thickness, prefix + "isopach.grd");
        EXPECT_TRUE(status_shows("Unable to generate surface for " + prefix + " superface.  " + r.tail))
            << r.what;
        EXPECT_FALSE(fs::exists(files.top)) << r.what;
    }
}

TEST_F(WaterLevels, NoReadingOnTheDateIsTheSuperfaceMessage)
{
    // Three holes well apart, so it is the date and not the number of points that stops the
    // program.
    holes({{0, 0}, {50, 0}, {0, 50}});
    // One year off the intervals' date; the options are read after this line, so the change takes
    // effect.
    settings_store->write_string("AQ_DATES", "TARGET", "2007-01-01");
    water_grid_files files;
    EXPECT_TRUE(grid_water_levels(read_aquifer_date_options(), program_run_context(), files).failed());
    const std::vector<std::string> texts = messages->texts();
    EXPECT_NE(std::find(texts.begin(), texts.end(), "Unable to extract superface aquifer data."), texts.end());
}

TEST_F(WaterLevels, ExportWritesFixedDecimalsAndOpensItsFileOnlyOutsideACommandFile)
{
    holes({{0, 0}, {50, 0}, {0, 50}});
    const std::string file = project_folder() + "/water.txt";
    settings_store->write_integer("AQ_EXPORT", "METHOD", 1);
    settings_store->write_integer("AQ_EXPORT", "DECIMALS", 2);
    settings_store->write_string("AQ_EXPORT", "FILE_NAME", file);
    // On in both passes, which leaves batch mode as the only difference between opening the file
    // and not opening it.
    settings_store->write_bool("AQ_EXPORT", "EDIT_FILE", true);
    std::vector<std::string> opened;
    // Replaces the real opening of a document with a note in the local list, so no outside program
    // starts and the test can see which file was asked for.
    gridding_hooks().open_document = [&](const std::string& f) { opened.push_back(f); };
    for (const bool batch : {false, true}) {
        batch_mode = batch;
        opened.clear();
        // Removed before each pass, so the text read below was written by this pass and not left
        // over from the one before.
        fs::remove(file);
        EXPECT_FALSE(aquifer_export(read_aquifer_export_options(), program_run_context())) << batch;
        EXPECT_EQ(opened, batch ? std::vector<std::string>{} : std::vector<std::string>{file}) << batch;
        // Read as binary, since text mode on Windows would turn the carriage return and line feed
        // into one character and hide the line ends being checked.
        std::ifstream in(file, std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        // The depths to water in name order.
        EXPECT_EQ(text.str(), "0.00\t0.00\t5.00\r\n50.00\t0.00\t5.00\r\n0.00\t50.00\t5.00\r\n") << batch;
    }
    // The hook holds the local list.
    gridding_hooks().open_document = nullptr;
}

} // namespace strat_programs_test
