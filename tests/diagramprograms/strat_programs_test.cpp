// The stratigraphic and aquifer programs: opening a unit's grids with and
// without reminders (each answer and its result), the water grid names of
// an exact date and of a range, the volume between two grids worked by
// hand, and STRAT_MODEL's totals with one unit that has no density.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "boreholedb/data_module.h"
#include "core/global_obj.h"
#include "core/globals.h"
#include "core/grid_object.h"
#include "core/message_box.h"
#include "core/number_text.h"
#include "core/settings_store.h"
#include "diagramprograms/e1_object.h"
#include "diagramprograms/e2_object.h"
#include "diagramprograms/strat_model.h"
#include "diagramprograms/strat_programs.h"
#include "diagramprograms/unit_solids.h"
#include "platform/record_set.h"
#include "scene/scene_writer.h"
#include "tests/diagramprograms/unit_grids_test_support.h"

namespace strat_programs_test {

namespace fs = std::filesystem;
using unit_grids_test::lattice;

constexpr double gap = NULL_NODE;

TEST(StratProgramNames, WaterGridPrefixOfAnExactDateAndOfARange)
{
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

TEST(StratProgramNames, VolumeBetweenGridsSkipsMissingNodesAndSubtractsInvertedOnes)
{
    // Cells of 10 x 5: 6 thick, inverted by 2, and two nodes missing on one
    // side: (6 - 2) x 50.
    const double top_nodes[4] = {10, 10, 5, gap};
    const double base_nodes[4] = {4, 12, gap, 0};
    const grid_object top = lattice(2, 2, 0, 0, 10, 5, [&](int i, int j) { return top_nodes[i * 2 + j]; });
    const grid_object base = lattice(2, 2, 0, 0, 10, 5, [&](int i, int j) { return base_nodes[i * 2 + j]; });
    EXPECT_DOUBLE_EQ(grid_pair_volume(top, base), 200.0);
    // A base grid smaller than the top grid adds nothing past its nodes.
    const grid_object small_base = lattice(1, 1, 0, 0, 10, 5, [](int, int) { return 0.0; });
    EXPECT_DOUBLE_EQ(grid_pair_volume(top, small_base), 500.0);
}

struct StratPrograms : unit_grids_test::UnitGridsFixture {
    void SetUp() override
    {
        UnitGridsFixture::SetUp();
        // Sand (G 10) over Clay (G 20); Clay has no density.
        sql("INSERT INTO StratType (StratTypeId, Name, [G-Value], Background, Foreground, PatternTypeId, PatternSize, "
            "PatternThick, Density, ShowInLegend) VALUES (1, 'Sand', 10, 255, 0, 3, 2.5, 1, 2.0, 1), "
            "(2, 'Clay', 20, 65280, 0, 4, 2.5, 1, NULL, 1);");
        settings_store->write_bool("STRATMOD", "INTERPOLATE_SURFACES", false);
        settings_store->write_bool("PEEKABOO_MODE", "ACTIVE", false);
        settings_store->write_float("PEEKABOO_MODE", "CUTOFF", 0);
        settings_store->write_bool("PLOT_LOGS", "ADD_3D_LOGS", false);
    }
    void TearDown() override
    {
        batch_mode = false;
        UnitGridsFixture::TearDown();
    }
    static std::string file_of(const std::string& unit, const char* word)
    {
        return project_folder() + "/" + unit + "_" + word + ".grd";
    }
    // 2 x 2 nodes 10 apart, the top at top_z and the base at base_z.
    static void write_unit(const std::string& unit, double top_z, double base_z)
    {
        ASSERT_FALSE(lattice(2, 2, 0, 0, 10, 10, [&](int, int) { return top_z; }).save_to_file(file_of(unit, "Top")));
        ASSERT_FALSE(
            lattice(2, 2, 0, 0, 10, 10, [&](int, int) { return base_z; }).save_to_file(file_of(unit, "Base")));
    }
    static bool has(const std::vector<std::string>& lines, const std::string& part)
    {
        return std::any_of(lines.begin(), lines.end(), [&](const std::string& l) { return l.find(part) != l.npos; });
    }
};

TEST_F(StratPrograms, OpeningUnitGridsAsksOnlyWithRemindersAndTheAnswerDecides)
{
    const std::string missing_question_end =
        "\" grid model does not exist in this project folder.\r\rSelect OK to continue (without this unit) or "
        "Cancel to terminate the process.";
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
        for (const char* word : {"Top", "Base"}) fs::remove(file_of("Sand", word));
        write_unit("Sand", 100, 90);
        if (!r.top) fs::remove(file_of("Sand", "Top"));
        if (!r.base) fs::remove(file_of("Sand", "Base"));
        settings_store->write_bool("GENERAL", "REMINDERS", r.reminders);
        messages->questions.clear();
        messages->answer = r.answer;
        e2_object e2;
        grid_object top, base;
        EXPECT_EQ(e2.open_unit_grids("Sand", top, base), r.expected) << r.what;
        ASSERT_EQ(messages->questions.size(), r.asked.size()) << r.what;
        for (std::size_t i = 0; i < r.asked.size(); ++i) {
            const std::string file = strat_model_builder::unit_grid_file("Sand", r.asked[i]);
            EXPECT_EQ(messages->questions[i].text, "The \"" + file + missing_question_end) << r.what;
            EXPECT_EQ(messages->questions[i].default_result, dialog_result::ok) << r.what;
        }
        if (r.expected == 0) {
            EXPECT_EQ(top.get_node(1, 1), 100.0);
            EXPECT_EQ(base.get_node(0, 0), 90.0);
        }
    }
}

TEST_F(StratPrograms, UnitGridsAreFoundWithoutRegardToCaseAndADamagedOneIsPassedOver)
{
    settings_store->write_bool("GENERAL", "REMINDERS", true);
    ASSERT_FALSE(lattice(2, 2, 0, 0, 10, 10, [](int, int) { return 5.0; })
                     .save_to_file(project_folder() + "/sand_top.grd"));
    ASSERT_FALSE(lattice(2, 2, 0, 0, 10, 10, [](int, int) { return 1.0; })
                     .save_to_file(project_folder() + "/sand_base.grd"));
    e2_object e2;
    grid_object top, base;
    EXPECT_EQ(e2.open_unit_grids("Sand", top, base), 0);
    EXPECT_EQ(top.get_node(0, 0), 5.0);
    {
        std::FILE* f = std::fopen((project_folder() + "/sand_base.grd").c_str(), "wb");
        ASSERT_NE(f, nullptr);
        std::fputs("not a grid", f);
        std::fclose(f);
    }
    grid_object top2, base2;
    EXPECT_EQ(e2.open_unit_grids("Sand", top2, base2), 1);
    EXPECT_TRUE(messages->questions.empty());
    EXPECT_TRUE(status_starts_with("WARNING: "));
}

TEST_F(StratPrograms, ModelTotalsWarnOnceForTheUnitWithoutDensity)
{
    write_unit("Sand", 100, 90);
    write_unit("Clay", 90, 85);
    e2_object e2;
    ASSERT_TRUE(e2.strat_model());
    // Four nodes of 10 x 10 each: Sand 10 thick (density 2), Clay 5.
    const std::vector<std::string> warnings = [&] {
        std::vector<std::string> w;
        for (const auto& [kind, text] : messages->messages)
            if (text.find("density") != std::string::npos) w.push_back(text);
        return w;
    }();
    EXPECT_EQ(warnings, std::vector<std::string>{"Missing a density value for Clay"});
    ASSERT_EQ(viewer_calls.size(), 1u);
    const std::vector<std::string> lines = scene_test::raw_lines(viewer_calls[0]);
    EXPECT_TRUE(has(lines, "<INFO>Total Volume = " + format_real(0, 6000) + "</INFO>"));
    EXPECT_TRUE(has(lines, "<INFO>Total Mass = " + format_real(0, 8000) + "</INFO>"));
    for (const char* group : {"Stratigraphy Model", "Sand", "Clay"})
        EXPECT_TRUE(has(lines, std::string("<GROUP Name=\"") + group + "\"")) << group;
}

TEST_F(StratPrograms, ModelWithoutAnyUnitGridStillWritesZeroTotals)
{
    e2_object e2;
    ASSERT_TRUE(e2.strat_model());
    ASSERT_EQ(viewer_calls.size(), 1u);
    const std::vector<std::string> lines = scene_test::raw_lines(viewer_calls[0]);
    EXPECT_TRUE(has(lines, "<INFO>Total Volume = 0</INFO>"));
    EXPECT_TRUE(messages->messages.empty() || !has(messages->texts(), "density"));
}

} // namespace strat_programs_test
