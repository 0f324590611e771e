// The lithology programs: the ten ways a cell splits by its corners'
// colours, the G-Value to Background lookup, the cut of a model into
// cells, and LITH_PROFILE, LITH_SECTION, LITH_FENCE and LITH_MODEL run
// through their routines.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "boreholedb/project_dimensions.h"
#include "boreholedb/routine_ids.h"
#include "commands/command_table.h"
#include "core/message_box.h"
#include "core/run_context.h"
#include "core/solid_model.h"
#include "diagramprograms/commands.h"
#include "diagramprograms/e2_object.h"
#include "diagramprograms/routine_ids.h"
#include "diagramprograms/section_options.h"
#include "diagramprograms/model_slices.h"
#include "plotfile/diagram_writer.h"
#include "scene/scene_writer.h"
#include "tests/diagramprograms/e2_scene_test_support.h"
#include "tests/striplogs/scene_test_support.h"
#include "tests/support/test_env.h"

namespace {

using e2_test::events_of;
using e2_test::replay_plot;
using replay_test::event;

// The named points of the cell from x 0 to 2 and z 0 to 4.
std::string point_name(const xy_point& p)
{
    static const std::map<std::pair<int, int>, std::string> names = {
        {{0, 0}, "NB"}, {{0, 4}, "NT"}, {{2, 4}, "FT"}, {{2, 0}, "FB"}, {{1, 0}, "MB"},
        {{1, 4}, "MT"}, {{0, 2}, "NM"}, {{2, 2}, "FM"}, {{1, 2}, "C"}};
    const auto it = names.find({int(p.x), int(p.y)});
    return it == names.end() ? "?" : it->second;
}

std::string polygons_text(const std::vector<lithology_polygon>& polygons)
{
    std::string out;
    for (const lithology_polygon& p : polygons) {
        if (!out.empty()) out += "; ";
        out += std::to_string(p.colour) + ":";
        for (const xy_point& q : p.points) out += " " + point_name(q);
    }
    return out;
}

// A lithology program as its command runs it: its options read now, the
// open project's box, and the given context.
enum class lith_program { profile, section, fence, model };
io_error run_lith(lith_program program, run_context& context = program_run_context())
{
    lith_program_options options = program == lith_program::fence   ? read_lith_fence_options()
                                   : program == lith_program::model ? read_lith_model_options()
                                                                     : read_lith_diagram_options();
    const project_dimension_values box = *project_data;
    e2_object e2(options.frame, box, context);
    switch (program) {
    case lith_program::profile: return e2.lith_profile(options, box);
    case lith_program::section: return e2.lith_section(options, box);
    case lith_program::fence: return e2.lith_fence(options, box);
    case lith_program::model: return e2.lith_model(options, box);
    }
    return {};
}
io_error run_lith_section(run_context& context = program_run_context())
{
    return run_lith(lith_program::section, context);
}

// The progress of a run of two panels: never back, the first panel's
// steps in the first half and the second's up to the end.
void expect_one_pass_in_halves(const std::vector<double>& steps)
{
    ASSERT_FALSE(steps.empty());
    EXPECT_TRUE(std::is_sorted(steps.begin(), steps.end())) << testing::PrintToString(steps);
    EXPECT_NE(std::find(steps.begin(), steps.end(), 0.5), steps.end()) << testing::PrintToString(steps);
    EXPECT_DOUBLE_EQ(steps.back(), 1.0);
}

TEST(LithologyCell, TheTenCasesOfCornerColours)
{
    // Colour codes b near-bottom, d near-top, f far-top, h far-bottom.
    struct row {
        int b, d, f, h;
        const char* polygons;
    };
    const std::vector<row> rows = {
        {1, 1, 1, 1, "1: NB NT FT FB"},
        {1, 1, 1, 2, "1: NB NT FT FM MB; 2: MB FM FB"},
        {1, 1, 2, 3, "1: NB NT MT FM MB; 2: MT FT FM; 3: MB FM FB"},
        {1, 1, 2, 2, "1: NB NT MT MB; 2: MB MT FT FB"},
        {1, 2, 2, 1, "2: NM NT FT FM; 1: NB NM FM FB"},
        {1, 2, 2, 3, "2: NM NT FT FM MB; 1: NB NM MB; 3: MB FM FB"},
        {1, 2, 2, 2, "1: NB NM MB; 2: NM NT FT FB MB"},
        {1, 2, 3, 1, "2: NM NT MT; 3: MT FT FM; 1: NB NM MT FM FB"},
        {1, 2, 3, 4, "1: NB NM C MB; 2: NM NT MT C; 3: C MT FT FM; 4: MB C FM FB"},
        {1, 2, 3, 3, "1: NB NM MB; 2: NM NT MT; 3: NM MT FT FB MB"},
    };
    for (const row& r : rows)
        EXPECT_EQ(polygons_text(lithology_cell_polygons(r.b, r.d, r.f, r.h, 0, 2, 0, 4)), r.polygons)
            << r.b << r.d << r.f << r.h;
    // The case follows equality, not the codes: b = d with the far side
    // matching the near (h = b) still splits at f.
    EXPECT_EQ(polygons_text(lithology_cell_polygons(5, 5, 7, 5, 0, 2, 0, 4)),
              "5: NB NT MT FM MB; 7: MT FT FM; 5: MB FM FB");
}

TEST(LithologyCell, CornerValuesBecomeColours)
{
    // Types in Name order: "Clay" G 2 (red), "Gravel" G 2.0005 (green),
    // "Sand" G 5 (blue).
    const lithology_colour_index types({{2, 255}, {2.0005, 65280}, {5, 16711680}});
    struct row {
        double value;
        int32_t colour;
    };
    for (const row& r : {row{2, 255},            // both Clay and Gravel within 0.001: Clay comes first
                         row{2.0009, 255},       // still Clay
                         row{2.0012, 65280},     // only Gravel
                         row{4.9991, 16711680},  // Sand
                         row{7.6, 8},            // no type: the value rounded
                         row{2.5, 2},            // halves to even
                         row{-1e27, 0xFFFFFF}})  // a null node is white
        EXPECT_EQ(lithology_colour_code(types.colour_of(r.value)), r.colour) << r.value;
}

struct LithPrograms : e2_test::E2SceneFixture {
    void SetUp() override
    {
        E2SceneFixture::SetUp();
        settings_store->write_integer("FENCELOC", "STYLE", 1);
        settings_store->write_bool("FENCELOC", "SHOW_MAP", false);
        settings_store->write_bool("FENCELOC", "SNAP", false);
        settings_store->write_bool("2D_LEGEND_LITHOLOGY", "ACTIVE", false);
        settings_store->write_bool("LITHOMOD", "CREATE_NEW_MODEL", false);
        settings_store->write_string("LITHOMOD", "NEW_MODEL_NAME", project_folder() + "/new_lith.mod");
        settings_store->write_string("LITHOMOD", "OLD_MODEL_NAME", project_folder() + "/lith.mod");
        settings_store->write_bool("LITHOMOD", "CREATE_DIAGRAM", true);
        settings_store->write_integer("LITHOMOD", "VOXEL_STYLE", 1);
        // Backgrounds red, green and blue for G-Values 1, 2 and 3.
        sql("INSERT INTO LithType (LithTypeId, Name, \"G-Value\", Background) VALUES "
            "(1, 'Clay', 1, 255), (2, 'Gravel', 2, 65280), (3, 'Sand', 3, 16711680);");
    }

    // Columns x = 0, 10, 20, 30, rows y = 0, 10; three layers z = 0, 10,
    // 20. Columns 0 and 1 are Clay, 2 and 3 Gravel, but the top layer of
    // column 3 is null.
    std::string save_lith_model()
    {
        solid_model_object m;
        m.x_min = 0, m.x_spacing = 10, m.nx = 4, m.x_max = 30;
        m.y_min = 0, m.y_spacing = 10, m.ny = 2, m.y_max = 10;
        m.z_min = 0, m.z_spacing = 10, m.nz = 3, m.z_max = 20;
        EXPECT_FALSE(m.initialize(0));
        for (int i = 0; i < 4; ++i)
            for (int j = 0; j < 2; ++j)
                for (int k = 0; k < 3; ++k) m.set_node(i, j, k, i < 2 ? 1.0f : 2.0f);
        m.set_node(3, 0, 2, -1e27f);
        m.set_node(3, 1, 2, -1e27f);
        const std::string file = project_folder() + "/lith.mod";
        EXPECT_FALSE(m.save_to_file(file));
        return file;
    }
    static std::vector<event> fills_of(const std::string& plot) { return events_of(replay_plot(plot), "polyfill"); }
};

TEST_F(LithPrograms, CutColoursEachCellByItsCornersTypes)
{
    const std::string file = save_lith_model();
    e2_object e2;
    e2.model_file = file;
    ASSERT_TRUE(e2.load_model());
    e2.diagram = std::make_unique<diagram_object>(1, "LithProfile");
    double x_offset = 5;
    // 30 long over cells of 10 x 10: 5 steps of 6.
    ASSERT_TRUE(e2.draw_lithology_slice(x_offset, 0, 0, 30, 0));
    EXPECT_DOUBLE_EQ(x_offset, 35);
    EXPECT_TRUE(status_shows("Interpolating Profile"));
    const std::string plot_file = e2.diagram->file_name;
    e2.diagram->finish(true, false, 1.0);
    e2.diagram.reset();

    const std::vector<event> fills = fills_of(plot_file);
    // Nearest columns of the steps' ends 0, 6, 12, 18, 24, 30: 0, 1, 1,
    // 2, 2, 3 (halves to even). Step 2 (12 to 18) is Clay near, Gravel
    // far: two halves split at x = 5 + 15. Steps 0, 1 and 3 are whole.
    // Step 4's top row meets the null node: white in its far-top part.
    std::vector<std::pair<int32_t, std::vector<xy_point>>> got;
    for (const event& f : fills) got.push_back({f.colour, f.pts});
    // The polygons of the cell from x_near to x_near + 6 and z_bottom to
    // z_bottom + 10, in drawing order.
    auto row_at = [&](double x_near, double z_bottom) {
        std::vector<std::pair<int32_t, std::vector<xy_point>>> out;
        for (const auto& g : got) {
            const bool inside = std::all_of(g.second.begin(), g.second.end(), [&](const xy_point& p) {
                return p.x >= x_near - 1e-9 && p.x <= x_near + 6 + 1e-9 && p.y >= z_bottom - 1e-9 &&
                       p.y <= z_bottom + 10 + 1e-9;
            });
            if (inside) out.push_back(g);
        }
        return out;
    };
    // nz - 1 = 2 rows of cells from z 0 to 20.
    double y_lo = 1e9, y_hi = -1e9;
    for (const auto& g : got)
        for (const xy_point& p : g.second) y_lo = std::min(y_lo, p.y), y_hi = std::max(y_hi, p.y);
    EXPECT_DOUBLE_EQ(y_lo, 0);
    EXPECT_DOUBLE_EQ(y_hi, 20);

    const auto whole = row_at(5, 0);
    ASSERT_EQ(whole.size(), 1u);
    EXPECT_EQ(whole[0].first, 255);
    const auto split = row_at(5 + 12, 0);
    ASSERT_EQ(split.size(), 2u);
    EXPECT_EQ(split[0].first, 255);
    EXPECT_EQ(split[1].first, 65280);
    EXPECT_DOUBLE_EQ(std::max_element(split[0].second.begin(), split[0].second.end(),
                                      [](const xy_point& a, const xy_point& b) { return a.x < b.x; })
                         ->x,
                     5 + 15);
    const auto null_corner = row_at(5 + 24, 10);
    ASSERT_EQ(null_corner.size(), 3u);
    EXPECT_EQ(null_corner[1].first, 0xFFFFFF) << "the far-top part is white";
    // Every polygon is a solid fill without outline or pattern.
    for (const event& f : fills) EXPECT_NE(f.line.find("fill=1"), std::string::npos) << f.line;
}

TEST_F(LithPrograms, ProfileRunsFromTheStoredLineToTheFinishedPlotAndMap)
{
    const std::string file = save_lith_model();
    store_profile_line(-10, 5, 30, 5);
    ASSERT_FALSE(run_lith(lith_program::profile).failed());
    EXPECT_TRUE(status_shows("Creating lithology profile from solid model (" + file + ") ..."));
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_EQ(std::filesystem::path(shown[0].file).stem().string().rfind("Lith", 0), 0u) << shown[0].file;
    EXPECT_EQ(std::filesystem::path(shown[1].file).stem().string().rfind("Inde", 0), 0u) << shown[1].file;
    // Clipped to the model: the cells run from 0 to 30.
    double x_lo = 1e9, x_hi = -1e9;
    for (const event& f : fills_of(shown[0].file))
        for (const xy_point& p : f.pts) x_lo = std::min(x_lo, p.x), x_hi = std::max(x_hi, p.x);
    EXPECT_DOUBLE_EQ(x_lo, 0);
    EXPECT_NEAR(x_hi, 30, 1e-9);
}

TEST_F(LithPrograms, ProgramsEndWithoutOutputOnAModelOfOneValue)
{
    solid_model_object m;
    m.x_min = 0, m.x_spacing = 10, m.nx = 2, m.x_max = 10;
    m.y_min = 0, m.y_spacing = 10, m.ny = 1, m.y_max = 0;
    m.z_min = 0, m.z_spacing = 10, m.nz = 2, m.z_max = 10;
    ASSERT_FALSE(m.initialize(2));
    ASSERT_FALSE(m.save_to_file(project_folder() + "/lith.mod"));
    store_profile_line(0, 0, 10, 0);
    sql("INSERT INTO Section (X, Y) VALUES (0, 0), (10, 0);");
    sql("INSERT INTO Fence (X1, Y1, X2, Y2) VALUES (0, 0, 10, 0);");
    for (lith_program program : {lith_program::profile, lith_program::section, lith_program::fence}) {
        const io_error outcome = run_lith(program);
        EXPECT_EQ(outcome.code, io_error_code::bad_value) << int(program);
        EXPECT_EQ(outcome.text, "All of the g-values within the solid model are equal to 2.0.") << int(program);
    }
    EXPECT_TRUE(shown.empty());
    EXPECT_TRUE(viewer_calls.empty());
    EXPECT_FALSE(std::filesystem::exists(project_folder() + "/Fence_1.grd"));
}

// A damaged model file ends the section and the profile with the reader's
// reason, which names the file and the line, for the command to report;
// the programs themselves show nothing and make no plot.
TEST_F(LithPrograms, ADamagedModelEndsTheSectionWithTheReadersReasonForItsCommand)
{
    const std::string file = save_lith_model();
    // Twelve header lines, then one voxel a line: line 15 holds the third
    // voxel, written here with a decimal comma.
    std::string text = test_env::read_file(file);
    size_t start = 0;
    for (int line = 1; line < 15; ++line) start = text.find('\n', start) + 1;
    text.replace(start, text.find('\r', start) - start, "1,5");
    test_env::write_file(file, text);
    const std::string reason = "Line 15 of solid model file \"" + file + "\" is not a number: \"1,5\".";
    settings_store->write_bool("PROFILE_MAP", "INCLUDE", false);
    store_profile_line(0, 5, 30, 5);
    sql("INSERT INTO Section (X, Y) VALUES (0, 0), (10, 0), (30, 0);");
    collecting_run_context context;
    const io_error section = run_lith_section(context);
    EXPECT_EQ(section.code, io_error_code::bad_format);
    EXPECT_EQ(section.text, reason);
    EXPECT_TRUE(context.texts(report_severity::error).empty());
    EXPECT_TRUE(context.texts(report_severity::warning).empty());
    EXPECT_TRUE(messages->messages.empty());
    EXPECT_TRUE(shown.empty());

    const io_error profile = run_lith(lith_program::profile, context);
    EXPECT_EQ(profile.text, reason);
    EXPECT_TRUE(context.texts(report_severity::error).empty());
    EXPECT_TRUE(messages->messages.empty());
    EXPECT_TRUE(shown.empty());
}

TEST_F(LithPrograms, SectionDrawsEveryPanelFromTheModelsBottomToItsTop)
{
    const std::string file = save_lith_model();
    settings_store->write_bool("PROFILE_MAP", "INCLUDE", false);
    sql("INSERT INTO Section (X, Y) VALUES (0, 0), (10, 0), (30, 0);");
    store_profile_line(0, 0, 30, 0);
    collecting_run_context context;
    ASSERT_FALSE(run_lith_section(context).failed());
    const std::vector<std::string> status = context.texts(report_severity::status);
    EXPECT_NE(std::find(status.begin(), status.end(), "Creating lithology section from solid model (" + file + ") ..."),
              status.end());
    EXPECT_TRUE(messages->messages.empty()) << testing::PrintToString(messages->texts());
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(std::filesystem::path(shown[0].file).stem().string().rfind("Lith", 0), 0u) << shown[0].file;
    double x_hi = -1e9;
    for (const event& f : fills_of(shown[0].file))
        for (const xy_point& p : f.pts) x_hi = std::max(x_hi, p.x);
    EXPECT_NEAR(x_hi, 30, 1e-9);
    // Each of the two panels counts in its own half of the run's progress,
    // so that the bar goes once from 0 to 1.
    expect_one_pass_in_halves(context.steps);
}

TEST_F(LithPrograms, FenceWritesLithologyPanelsVolumetricsAndLegendIntoAValidScene)
{
    save_lith_model();
    settings_store->write_bool("PROFILE_MAP", "INCLUDE", false);
    sql("INSERT INTO Fence (X1, Y1, X2, Y2) VALUES (0, 0, 30, 0), (30, 0, 0, 0);");
    ASSERT_FALSE(run_lith(lith_program::fence).failed());
    ASSERT_EQ(viewer_calls.size(), 1u);
    const std::vector<std::string> lines = scene_test::raw_lines(viewer_calls[0]);
    expect_valid_scene(viewer_calls[0]);
    EXPECT_TRUE(std::any_of(lines.begin(), lines.end(), [](const std::string& l) {
        return l.find("<GROUP Name=\"Lithology Fence\"") != std::string::npos;
    }));
    // Each vertical grid is named by its panel file's full path and names
    // a panel file that is there.
    std::size_t grids = 0;
    for (const std::string& l : lines) {
        const auto at = l.find("<GRID_NAME>");
        if (at == std::string::npos) continue;
        const std::string name = l.substr(at + 11, l.find("</GRID_NAME>") - at - 11);
        EXPECT_TRUE(std::filesystem::exists(std::filesystem::path(project_folder()) / name)) << name;
        const std::string full = "<NAME>" + project_folder() + "/" + name + "</NAME>";
        EXPECT_TRUE(std::any_of(lines.begin(), lines.end(),
                                [&](const std::string& l) { return l.find(full) != std::string::npos; }))
            << name;
        ++grids;
    }
    EXPECT_EQ(grids, 2u);
    EXPECT_TRUE(std::any_of(lines.begin(), lines.end(), [](const std::string& l) {
        return l.find("Lithology Volumetrics") != std::string::npos;
    }));
    // Without ADD_3D_LOGS no group "Logs".
    EXPECT_FALSE(std::any_of(lines.begin(), lines.end(),
                             [](const std::string& l) { return l.find("Name=\"Logs\"") != std::string::npos; }));
}

TEST_F(LithPrograms, ModelWritesTheVoxelsOnlyWhenADiagramIsAsked)
{
    save_lith_model();
    ASSERT_FALSE(run_lith(lith_program::model).failed());
    ASSERT_EQ(viewer_calls.size(), 1u);
    const std::vector<std::string> lines = scene_test::raw_lines(viewer_calls[0]);
    expect_valid_scene(viewer_calls[0]);
    EXPECT_TRUE(std::any_of(lines.begin(), lines.end(),
                            [](const std::string& l) { return l.find("Lithology Model") != std::string::npos; }));

    settings_store->write_bool("LITHOMOD", "CREATE_DIAGRAM", false);
    lith_program_options options = read_lith_model_options();
    const project_dimension_values box = *project_data;
    e2_object e2(options.frame, box, program_run_context());
    EXPECT_FALSE(e2.lith_model(options, box).failed());
    EXPECT_EQ(viewer_calls.size(), 1u) << "no second scene";
    EXPECT_EQ(e2.model_file, project_folder() + "/lith.mod");
}

} // namespace

namespace {

// A lithology command whose flagged boreholes cannot be recomputed ends
// before its program: the program would draw the stale coordinates.
TEST(LithCommandBranch, ABoreholeThatCannotBeRecomputedFailsTheCommandBeforeTheProgram)
{
    register_diagramprograms_commands();
    int programs = 0;
    register_routine(routine::e2_object::lith_profile,
                     [&](lith_program_options&, const project_dimension_values&, run_context&) {
                         ++programs;
                         return io_error{};
                     });
    io_error recomputed = told_failure();
    register_routine(routine::Tdm::CalculateXYZ, [&](bool only_flagged) {
        EXPECT_TRUE(only_flagged);
        return recomputed;
    });
    const command_routine* branch = find_command_routine("LITH_PROFILE");
    ASSERT_NE(branch, nullptr);
    std::optional<borehole_bookmark> bookmark;
    message_scope messages;  // the options' settings this test's store lacks
    EXPECT_FALSE((*branch)(command_call("LITH_PROFILE", bookmark)));
    EXPECT_EQ(programs, 0);
    recomputed = {};
    EXPECT_TRUE((*branch)(command_call("LITH_PROFILE", bookmark)));
    EXPECT_EQ(programs, 1);
    unregister_routine(routine::e2_object::lith_profile.name);
    unregister_routine(routine::Tdm::CalculateXYZ.name);
}

} // namespace
