// The profile frame: the slice plan (hand-worked step counts), the surface
// profile sampled from a small grid and smoothed, its line in register
// with the panel, the annotation rows stacked above a panel, the title,
// the elevation range of the border, the traverse clipped to the data,
// and the location map.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "core/general_routines.h"
#include "core/global_obj.h"
#include "core/globals.h"
#include "diagramprograms/e2_object.h"
#include "diagramprograms/section_locator.h"
#include "core/grid_object.h"
#include "plotfile/diagram_writer.h"
#include "tests/diagramprograms/e2_test_support.h"

namespace {

using ProfileFrame = e2_test::E2Fixture;
using e2_test::events_of;
using e2_test::replay_plot;
using replay_test::event;

// One record of the profile's temp file: three doubles in this order, 24 bytes with no header, so
// the reader below can go from the first byte.
struct sample {
    double x, y, z;
};

// Reads the whole file record by record. A read that comes up short ends the loop, so a trailing
// partial record is dropped here and only the size check at the end reveals it.
std::vector<sample> read_samples(const std::string& file)
{
    std::vector<sample> out;
    std::ifstream in(file, std::ios::binary);
    char record[24];
    while (in.read(record, 24)) {
        sample s{};
        // The fields are copied byte for byte because the char buffer has no alignment that would
        // let it be read as doubles in place.
        std::memcpy(&s.x, record, 8);
        std::memcpy(&s.y, record + 8, 8);
        std::memcpy(&s.z, record + 16, 8);
        out.push_back(s);
    }
    EXPECT_EQ(std::filesystem::file_size(file) % 24, 0u);
    return out;
}

// Five columns at x = 0..4 and two rows at y = 0, 1; the node of column i
// holds i squared (row 1 adds 100, so a wrong row shows).
std::string write_square_grid(const std::string& folder)
{
    grid_object grid;
    grid_dimensions d;
    // The limits are those of the nodes, not of the cell edges: xmax = xmin + (ncols - 1) *
    // xspacing = 0 + 4 * 1. The cells therefore reach half a spacing further out, to -0.5 and 4.5,
    // which the tests on register and on traverses beside the grid rely on.
    d.xmin = 0;
    d.xmax = 4;
    d.xspacing = 1;
    d.ncols = 5;
    d.ymin = 0;
    d.ymax = 1;
    d.yspacing = 1;
    d.nrows = 2;
    grid.set_dimensions(d);
    for (int i = 0; i < 5; ++i) {
        grid.set_node(i, 0, i * i);
        grid.set_node(i, 1, 100 + i * i);
    }
    const std::string file = folder + "/square.grd";
    // Saving reports success with a false result, hence the negated check here and in the other
    // grid test.
    EXPECT_FALSE(grid.save_to_file(file));
    return file;
}

TEST_F(ProfileFrame, SlicePlanCutsTheTraverseIntoEqualHalfCellSteps)
{
    struct row {
        double cell_dx, cell_dy;
        double x1, y1, x2, y2;
        double step;
    };
    // Length 10 over 3 x 4 cells (half diagonal 2.5) takes 4 steps; over
    // 2 x 2 cells (half diagonal 1.414) 8; a traverse shorter than half a
    // cell still takes 2.
    const row rows[] = {
        {3, 4, 0, 0, 10, 0, 2.5},
        {2, 2, 0, 0, 0, 10, 1.25},
        {100, 100, 5, 5, 11, 13, 5},
        {3, 4, 10, 0, 0, 0, 2.5},
    };
    e2_object e2;
    for (const row& r : rows) {
        // The outputs start at -1, a value no valid length or step can have, so one that
        // plan_slice leaves unset cannot pass for a result.
        double length = -1, step = -1, sx = -1, sy = -1;
        // The step count is the length over the half diagonal, rounded up and at least 2. For the
        // 2 x 2 cells 10 / 1.414 = 7.07 becomes 8, giving steps of 1.25; for the 100 x 100 cells
        // 10 / 70.7 = 0.14 is raised to 2, giving 5.
        ASSERT_TRUE(e2.plan_slice(length, step, r.cell_dx, r.cell_dy, r.x1, r.y1, r.x2, r.y2, sx, sy));
        EXPECT_DOUBLE_EQ(length, std::hypot(r.x2 - r.x1, r.y2 - r.y1));
        // The step itself stays positive whatever the direction. In the last row, which runs west,
        // only the component carries the sign: sx = 2.5 * (0 - 10) / 10 = -2.5.
        EXPECT_NEAR(step, r.step, 1e-12);
        // The step's components point along the traverse.
        EXPECT_NEAR(sx, step * (r.x2 - r.x1) / length, 1e-12);
        EXPECT_NEAR(sy, step * (r.y2 - r.y1) / length, 1e-12);
    }
    // The plan announces itself in the status line. A later test uses the absence of this caption
    // to show that no slice was planned at all.
    EXPECT_TRUE(status_starts_with("Creating slice: X1="));
}

TEST_F(ProfileFrame, SlicePlanRefusesAPointTraverseAndALatticeWithoutSpacing)
{
    e2_object e2;
    double length = -1, step = -1, sx = -1, sy = -1;
    EXPECT_FALSE(e2.plan_slice(length, step, 1, 1, 5, 5, 5, 5, sx, sy));
    // Ends 5e-8 apart are not equal, yet they count as one point: the refusal works with a
    // tolerance, which keeps the division by the length away from tiny values.
    EXPECT_FALSE(e2.plan_slice(length, step, 1, 1, 5, 5, 5 + 5e-8, 5, sx, sy));
    // Nothing is set on failure.
    EXPECT_EQ(length, -1);
    EXPECT_EQ(step, -1);
    EXPECT_EQ(sx, -1);
    // Cells of no size cannot be stepped through (the step count would
    // grow without end).
    EXPECT_FALSE(e2.plan_slice(length, step, 0, 0, 0, 0, 10, 0, sx, sy));
}

TEST_F(ProfileFrame, SurfaceSamplesRunEndToEndAndSmoothingKeepsTheEnds)
{
    const std::string grid = write_square_grid(project_folder());
    // Along row 0 from x = 0 to 4: half diagonal 0.707 gives 6 steps of
    // 2/3, so 7 samples at the nearest columns 0 1 1 2 3 3 4.
    const std::vector<double> raw = {0, 1, 1, 4, 9, 9, 16};
    // Each inner value is the mean of itself and its two neighbours, and the ends are copied: (0 +
    // 1 + 1) / 3 = 2/3, then (1 + 1 + 4) / 3 = 2.
    std::vector<double> once = {0, 2.0 / 3, 2, 14.0 / 3, 22.0 / 3, 34.0 / 3, 16};
    // The second pass averages the finished values of the first. A pass must read only old values:
    // smoothing in place would make the third sample of the first pass (2/3 + 1 + 4) / 3 = 1.89
    // instead of 2.
    std::vector<double> twice = {0, (0 + 2.0 / 3 + 2) / 3, (2.0 / 3 + 2 + 14.0 / 3) / 3,
                                 (2 + 14.0 / 3 + 22.0 / 3) / 3, (14.0 / 3 + 22.0 / 3 + 34.0 / 3) / 3,
                                 (22.0 / 3 + 34.0 / 3 + 16) / 3, 16};
    struct row {
        // The number of smoothing passes and the z values expected after them. The pointer refers
        // to the vectors above, which outlive the loop.
        int passes;
        const std::vector<double>* z;
    };
    e2_object e2;
    for (const row& r : {row{0, &raw}, row{1, &once}, row{2, &twice}}) {
        const std::string temp = make_temp_file_name("SurfProfile");
        int32_t count = 0;
        ASSERT_TRUE(e2.sample_grid_profile(grid, temp, 0, 0, 4, 0, r.passes, count));
        const std::vector<sample> s = read_samples(temp);
        ASSERT_EQ(count, 7);
        ASSERT_EQ(s.size(), 7u);
        for (std::size_t i = 0; i < s.size(); ++i) {
            // The x of a sample is its place on the traverse, not that of the node it was read
            // from: sample 1 lies at 0.667 but holds the value of column 1.
            EXPECT_NEAR(s[i].x, 4.0 * static_cast<double>(i) / 6, 1e-9);
            EXPECT_DOUBLE_EQ(s[i].y, 0);
            EXPECT_NEAR(s[i].z, (*r.z)[i], 1e-9) << "passes " << r.passes << " sample " << i;
        }
        // The smoothing passes leave no file of their own behind.
        int surf_files = 0;
        // rfind with position 0 can match only at the very start of the name, so this counts the
        // files whose name begins with Surf. The one allowed is the output file itself.
        for (const auto& entry : std::filesystem::directory_iterator(user_folder))
            surf_files += entry.path().filename().string().rfind("Surf", 0) == 0;
        EXPECT_EQ(surf_files, 1) << "passes " << r.passes;
        // The output must go before the next round, or the count of Surf files there would be 2.
        std::filesystem::remove(temp);
    }
}

TEST_F(ProfileFrame, SurfaceSamplingOfAMissingGridOrATraverseBesideIt)
{
    const std::string grid = write_square_grid(project_folder());
    e2_object e2;
    const std::string temp = make_temp_file_name("SurfProfile");
    // Starting at -1 lets the check for 0 below show that the count is reset even when the grid
    // cannot be read.
    int32_t count = -1;
    const std::string missing = project_folder() + "/none.grd";
    EXPECT_FALSE(e2.sample_grid_profile(missing, temp, 0, 0, 4, 0, 0, count));
    EXPECT_TRUE(status_shows("Error: Surface profile grid model (" + missing + ") does not exist."));
    EXPECT_EQ(count, 0);

    // Beyond the half cell around the nodes: no samples and no message.
    status.captions.clear();
    // The top row is at y = 1 and its cells end at 1.5, so a traverse at 1.6 misses the grid while
    // the one at 1.4 further down still hits it. The captions were cleared first because the error
    // of the missing grid would otherwise be found by the loop that follows.
    EXPECT_FALSE(e2.sample_grid_profile(grid, temp, 0, 1.6, 4, 1.6, 0, count));
    for (const std::string& c : status_texts()) EXPECT_EQ(c.find("Error"), std::string::npos) << c;
    EXPECT_FALSE(status_starts_with("Creating slice"));
    EXPECT_TRUE(messages->texts().empty());
    // Inside the half cell the nearest row (1) is sampled.
    ASSERT_TRUE(e2.sample_grid_profile(grid, temp, 0, 1.4, 4, 1.4, 0, count));
    // The last sample lies at column 4 of row 1, which holds 100 + 16 = 116; row 0 would have
    // given 16.
    EXPECT_DOUBLE_EQ(read_samples(temp).back().z, 116);
    std::filesystem::remove(temp);
}

TEST_F(ProfileFrame, SurfaceLineStaysInRegisterWithThePanel)
{
    const std::string grid = write_square_grid(project_folder());
    e2_object e2;
    e2.diagram = std::make_unique<diagram_object>(1, "Profile");
    TLineTypeRec line;
    line.width = 2;
    line.colour = 255;
    // The traverse starts 10 west of the grid, whose part begins half a
    // cell west of column 0: the line starts 9.5 along the panel.
    ASSERT_TRUE(e2.draw_grid_profile_line(grid, line, 0, -10, 0, 4, 0, 100));
    // The name is copied before the diagram is released, and finish comes before the replay, which
    // reads the plot back from the file.
    const std::string file = e2.diagram->file_name;
    e2.diagram->finish(true, false, 1);
    e2.diagram.reset();
    const std::vector<event> runs = events_of(replay_plot(file), "run");
    ASSERT_EQ(runs.size(), 1u);
    EXPECT_EQ(runs[0].colour, 255);
    ASSERT_GE(runs[0].pts.size(), 2u);
    // Panel x is the offset plus the distance from the start of the unclipped traverse: 100 +
    // (-0.5 + 10) = 109.5. Measuring from the clipped start would put the line at 100, out of step
    // with whatever else is drawn in the panel.
    EXPECT_NEAR(runs[0].pts.front().x, 109.5, 1e-9);
    EXPECT_DOUBLE_EQ(runs[0].pts.front().y, 0);
    // The traverse ends at x = 4, inside the grid, so nothing is cut there: 100 + 14 = 114, at the
    // height of column 4, which is 16.
    EXPECT_NEAR(runs[0].pts.back().x, 114, 1e-3);
    EXPECT_DOUBLE_EQ(runs[0].pts.back().y, 16);
    // The temp file is gone.
    for (const auto& entry : std::filesystem::directory_iterator(user_folder))
        EXPECT_EQ(entry.path().filename().string().rfind("Surf", 0), std::string::npos) << entry.path();
}

TEST_F(ProfileFrame, MissingGridValuesBreakTheSurfaceLine)
{
    grid_object grid;
    grid_dimensions d;
    d.xmin = 0;
    d.xmax = 6;
    d.xspacing = 1;
    d.ncols = 7;
    d.ymin = 0;
    d.ymax = 0;
    d.yspacing = 1;
    d.nrows = 1;
    grid.set_dimensions(d);
    // The nodes hold 10 to 16 with a gap at column 3. Six units at half diagonal 0.707 make 9
    // steps of 2/3, so the samples at 2.67 and 3.33 both fall on the gap and the line must come
    // out as two runs.
    for (int i = 0; i < 7; ++i) grid.set_node(i, 0, i == 3 ? NULL_NODE : 10.0 + i);
    const std::string file = project_folder() + "/gap.grd";
    ASSERT_FALSE(grid.save_to_file(file));
    e2_object e2;
    e2.diagram = std::make_unique<diagram_object>(1, "Profile");
    ASSERT_TRUE(e2.draw_grid_profile_line(file, default_line_type, 0, 0, 0, 6, 0, 0));
    const std::string plot = e2.diagram->file_name;
    e2.diagram->finish(true, false, 1);
    e2.diagram.reset();
    const std::vector<event> runs = events_of(replay_plot(plot), "run");
    ASSERT_EQ(runs.size(), 2u);
    // No real node is below 10, so a lower point could only come from the missing value itself.
    for (const event& r : runs)
        for (const xy_point& p : r.pts) EXPECT_GE(p.y, 10) << "a missing value drawn at " << p.y;
}

// The frame of one panel from x 0 to 200, elevations 0 to 100, with the
// diagram size 1000 and the sizes in per cent.
struct frame_case {
    const char* name;
    bool ticks;
    double exaggeration;
    double first_row;  // where the first annotation row stands
    double divisor;    // what the stacked heights are divided by
};

TEST_F(ProfileFrame, AnnotationRowsStackUpwardFromTheTop)
{
    const frame_case cases[] = {
        // Tick 2% = 20, over the exaggeration 2: 10; the row 1.1 ticks up.
        {"ticks", true, 2, 111, 2},
        // Without ticks 1% of the diagram size, whatever the exaggeration.
        {"no ticks", false, 2, 110, 2},
        {"no ticks, flat", false, 1, 110, 1},
        // An exaggeration of 0 counts as 1, as in the profile border.
        {"ticks, no exaggeration", true, 0, 122, 1},
    };
    for (const frame_case& c : cases) {
        // The options are written before the frame is drawn and written anew in each round, so
        // that no case inherits the ticks or the exaggeration of the one before.
        settings_store->write_float("PROFILE_OPTIONS", "VERTICAL_EXAGGERATION", c.exaggeration);
        settings_store->write_bool("PROFILE_OPTIONS", "PLOT_TICKS", c.ticks);
        settings_store->write_float("PROFILE_OPTIONS", "TICK_SIZE", 2);
        for (const char* key : {"PLOT_COORDINATES", "PLOT_LABELS", "PLOT_TITLE", "PLOT_TOP_LINE", "PLOT_PANEL_EDGES"})
            settings_store->write_bool("PROFILE_OPTIONS", key, true);
        settings_store->write_float("PROFILE_OPTIONS", "COORDINATE_SIZE", 1);  // 10
        settings_store->write_float("PROFILE_OPTIONS", "LABEL_SIZE", 2);       // 20
        settings_store->write_float("PROFILE_OPTIONS", "TITLE_SIZE", 3);       // 30
        settings_store->write_integer("PROFILE_OPTIONS", "COORDINATE_DECIMALS", 1);
        e2_object e2;
        e2.diagram = std::make_unique<diagram_object>(1, "Profile");
        // The two flags mark the panel's ends as those of the whole profile. Then come left,
        // bottom, right and top of the panel, the map coordinates of its start (1000, 2000) and
        // end (1100, 2500), and whether a surface profile is wanted.
        EXPECT_FALSE(e2.draw_profile_frame(true, true, 0, -50, 200, 100, 1000, 2000, 1100, 2500, false));
        // Only an x is passed, so the title's height comes from the rows the frame has stacked.
        // The frame has to be drawn first.
        e2.draw_title(100);
        const std::string file = e2.diagram->file_name;
        e2.diagram->finish(true, false, 1);
        e2.diagram.reset();
        const double ve = c.divisor;
        const double row1 = c.first_row;
        // Each row lifts the next by 1.1 times its own text size over the divisor. In the first
        // case the rows stand at 111, 116.5 and 122 and the title at 122 + 22 / 2 = 133.
        const double row2 = row1 + 11 / ve;
        const double labels = row2 + 11 / ve;
        const double title = labels + 22 / ve;
        EXPECT_DOUBLE_EQ(e2.title_y, title) << c.name;

        const std::vector<event> all = replay_plot(file);
        struct text_at {
            std::string text;
            double x, y, height;
        };
        std::vector<text_at> texts;
        for (const event& t : events_of(all, "text")) {
            texts.push_back({t.text, t.pts.at(0).x, t.pts.at(0).y, t.height});
            EXPECT_DOUBLE_EQ(t.angle, 90);
            EXPECT_EQ(t.colour, 0);
        }
        // Left: Y1 below X1; right: Y2 below X2; the end labels; the title.
        const std::vector<text_at> expected = {
            {"2,000.0", 0, row1, 10},  {"1,000.0", 0, row2, 10},  {"2,500.0", 200, row1, 10},
            {"1,100.0", 200, row2, 10}, {"A", 0, labels, 20},     {"B", 200, labels, 20},
            {"Profile", 100, title, 30},
        };
        ASSERT_EQ(texts.size(), expected.size()) << c.name;
        for (std::size_t i = 0; i < expected.size(); ++i) {
            EXPECT_EQ(texts[i].text, expected[i].text) << c.name;
            EXPECT_NEAR(texts[i].x, expected[i].x, 1e-9) << c.name << " " << expected[i].text;
            EXPECT_NEAR(texts[i].y, expected[i].y, 1e-9) << c.name << " " << expected[i].text;
            EXPECT_NEAR(texts[i].height, expected[i].height, 1e-9) << c.name << " " << expected[i].text;
        }

        std::vector<std::vector<double>> lines;
        for (const event& l : events_of(all, "line"))
            lines.push_back({l.pts[0].x, l.pts[0].y, l.pts[1].x, l.pts[1].y});
        // The lines are compared in drawing order as well: the top line, the left and right ticks
        // if there are any, then the two panel edges from bottom to top. A tick of 20 at
        // exaggeration 2 ends at 110.
        std::vector<std::vector<double>> want = {{0, 100, 200, 100}};
        if (c.ticks) {
            want.push_back({0, 100, 0, 100 + 20 / ve});
            want.push_back({200, 100, 200, 100 + 20 / ve});
        }
        want.push_back({0, -50, 0, 100});
        want.push_back({200, -50, 200, 100});
        EXPECT_EQ(lines, want) << c.name;
    }
}

TEST_F(ProfileFrame, InnerPanelSidesLeaveOutTheirEnds)
{
    for (const char* key : {"PLOT_COORDINATES", "PLOT_LABELS", "PLOT_TICKS"})
        settings_store->write_bool("PROFILE_OPTIONS", key, true);
    e2_object e2;
    e2.diagram = std::make_unique<diagram_object>(1, "Section");
    // A middle panel of a section: neither end is the section's.
    e2.draw_profile_frame(false, false, 50, 0, 80, 10, 1, 2, 3, 4, false);
    const std::string file = e2.diagram->file_name;
    e2.diagram->finish(true, false, 1);
    e2.diagram.reset();
    const std::vector<event> all = replay_plot(file);
    std::vector<std::string> texts;
    for (const event& t : events_of(all, "text")) texts.push_back(t.text);
    // The left coordinates stay (the panel's start); no end label.
    EXPECT_EQ(texts, (std::vector<std::string>{"2", "1"}));
    // Of the two ticks only the left one is drawn, at the panel's start x = 50; the right one
    // would stand at 80.
    ASSERT_EQ(events_of(all, "line").size(), 1u);
    EXPECT_DOUBLE_EQ(events_of(all, "line")[0].pts[0].x, 50);
}

TEST_F(ProfileFrame, SurfaceProfileInTheFrameReadsItsOwnOptions)
{
    const std::string grid = write_square_grid(project_folder());
    settings_store->write_string("SURFACE_PROFILE", "GRID_NAME", grid);
    settings_store->write_integer("SURFACE_PROFILE", "SMOOTHING", 1);
    e2_object e2;
    e2.diagram = std::make_unique<diagram_object>(1, "Profile");
    // The traverse from (0, 0) to (4, 0) is laid into the panel from x = 30 to 34, so 30 is the
    // offset of the surface line.
    e2.draw_profile_frame(true, true, 30, 0, 34, 20, 0, 0, 4, 0, true);
    const std::string file = e2.diagram->file_name;
    e2.diagram->finish(true, false, 1);
    e2.diagram.reset();
    const std::vector<event> runs = events_of(replay_plot(file), "run");
    ASSERT_EQ(runs.size(), 1u);
    // The line type is written as style, width and colour, and it has to start right after the
    // first four characters of the event text.
    EXPECT_EQ(runs[0].line.find("solid/2/"), 4u) << runs[0].line;
    ASSERT_EQ(runs[0].pts.size(), 7u);
    EXPECT_NEAR(runs[0].pts[0].x, 30, 1e-9);
    // A height of 2/3 at the second point proves that the smoothing option was read: without a
    // pass the nearest node would give 1.
    EXPECT_NEAR(runs[0].pts[1].y, 2.0 / 3, 1e-9);
    EXPECT_NEAR(runs[0].pts[6].x, 34, 1e-9);
}

TEST_F(ProfileFrame, ElevationRangeOfTheBorder)
{
    project_data->Zmin = -30;
    project_data->Zmax = 70;
    diagram_object plot(1, "Profile");
    // This line gives the plot its own vertical extent, -12 to 44, chosen to differ from the
    // project's -30 to 70 so that methods 0 and 1 cannot be confused.
    plot.write_line(0, default_line_type, 0, -12, 10, 44, true);
    struct row {
        int method;
        double z_min, z_max;
    };
    for (const row& r : {row{0, -30, 70}, row{1, -12, 44}, row{2, -20, 80}, row{7, 0, 0}}) {
        settings_store->write_integer("PROFILE_BORDER", "DIMENSION_METHOD", r.method);
        // Both values start at 1, so the zeros expected for method 7 show that a number matching
        // no known method still sets the range instead of leaving it as it was.
        double z_min = 1, z_max = 1;
        profile_vertical_range(plot, read_diagram_frame_options(), z_min, z_max);
        EXPECT_DOUBLE_EQ(z_min, r.z_min) << r.method;
        EXPECT_DOUBLE_EQ(z_max, r.z_max) << r.method;
    }
}

TEST_F(ProfileFrame, TraverseIsClippedToTheDataUnlessItMissesIt)
{
    struct row {
        profile_line in, out;
    };
    const row rows[] = {
        {{-10, 5, 20, 5}, {0, 5, 10, 5}},      // through the box
        {{2, 2, 8, 8}, {2, 2, 8, 8}},          // wholly inside
        {{-5, 20, 15, 20}, {-5, 20, 15, 20}},  // beside the box: as read
        {{5, 5, 5, 30}, {5, 5, 5, 10}},        // leaves through the top
    };
    for (const row& r : rows) {
        settings_store->write_float("PROFILE", "X1", r.in.x1);
        settings_store->write_float("PROFILE", "Y1", r.in.y1);
        settings_store->write_float("PROFILE", "X2", r.in.x2);
        settings_store->write_float("PROFILE", "Y2", r.in.y2);
        profile_line p = read_profile_line();
        // The ends are changed in place and their order is kept, so a clipped traverse still runs
        // from its first point to its second. The box is 0 to 10 both ways.
        clip_traverse(p.x1, p.y1, p.x2, p.y2, 0, 10, 0, 10);
        EXPECT_DOUBLE_EQ(p.x1, r.out.x1);
        EXPECT_DOUBLE_EQ(p.y1, r.out.y1);
        EXPECT_DOUBLE_EQ(p.x2, r.out.x2);
        EXPECT_DOUBLE_EQ(p.y2, r.out.y2);
    }
}

TEST_F(ProfileFrame, LocationMapDrawsTheTraverseRedWithOffsetLabels)
{
    // A box of 300 by 400 (diagonal 500): label size 2% = 10, offset 1% = 5.
    project_data->Xmin = 0;
    project_data->Xmax = 300;
    project_data->Ymin = 0;
    project_data->Ymax = 400;
    struct row {
        bool label_endpoints;
        std::size_t texts;
    };
    for (const row& r : {row{true, 2}, row{false, 0}}) {
        settings_store->write_bool("PROFILE_MAP", "LABEL_ENDPOINTS", r.label_endpoints);
        // The list of shown plots outlives a round, and each round expects exactly one entry in
        // it.
        shown.clear();
        e2_object e2;
        // East along y = 100: the labels sit 5 to the south of both ends.
        e2.plot_profile_location_map(50, 100, 250, 100);
        // The map finishes and releases its own diagram, so nothing is left behind in the
        // e2_object for a later plot to draw into.
        EXPECT_EQ(e2.diagram, nullptr);
        ASSERT_EQ(shown.size(), 1u);
        EXPECT_DOUBLE_EQ(shown[0].scale, 1.0);
        EXPECT_EQ(std::filesystem::path(shown[0].file).filename().string().rfind("Inde", 0), 0u) << shown[0].file;
        const std::vector<event> all = replay_plot(shown[0].file);
        const std::vector<event> lines = events_of(all, "line");
        ASSERT_EQ(lines.size(), 1u);
        // Red and 3 wide whatever PROFILE_MAP TRAVERSE_LTYPE says.
        EXPECT_EQ(lines[0].line, "line L0 solid/3/#FF0000 (50, 100) (250, 100)");
        const std::vector<event> texts = events_of(all, "text");
        ASSERT_EQ(texts.size(), r.texts);
        if (r.texts == 2) {
            EXPECT_EQ(texts[0].text, "A");
            EXPECT_NEAR(texts[0].pts[0].x, 50, 1e-9);
            // The offset is taken off the traverse's own y: 100 - 5 = 95 at both ends, with x
            // unchanged because the traverse runs due east.
            EXPECT_NEAR(texts[0].pts[0].y, 95, 1e-9);
            EXPECT_DOUBLE_EQ(texts[0].height, 10);
            EXPECT_EQ(texts[1].text, "B");
            EXPECT_NEAR(texts[1].pts[0].x, 250, 1e-9);
            EXPECT_NEAR(texts[1].pts[0].y, 95, 1e-9);
        }
    }
}

TEST_F(ProfileFrame, LocationMapDrawsTheBoreholeLayerWhenAsked)
{
    sql("INSERT INTO Location (BhId, Name, Easting, Northing, Elevation, TotalDepth, Enabled, Orientation, "
        "NeedXYZCalc) VALUES (1, 'BH-1', 120, 80, 10, 5, 1, 1, 0);");
    // The borehole was inserted directly by SQL, so dm has to reload before the map can find it.
    ASSERT_EQ(dm->RefreshDatabase(), 1);
    settings_store->write_bool("PROFILE_MAP", "INCLUDE_BOREHOLES", true);
    settings_store->write_bool("PROFILE_MAP", "LABEL_ENDPOINTS", false);
    // Symbols, traces and endpoint labels are switched off, which leaves the title as the sign
    // that the borehole layer was drawn.
    settings_store->write_bool("BOREHOLE_MAP", "INCLUDE_SYMBOLS", false);
    settings_store->write_bool("BOREHOLE_MAP", "INCLUDE_TITLES", true);
    settings_store->write_string("BOREHOLE_MAP", "TITLE_FONT", "Arial/2/0/90");
    settings_store->write_bool("BOREHOLE_MAP", "INCLUDE_TRACES", false);
    e2_object e2;
    e2.plot_profile_location_map(0, 0, 100, 100);
    ASSERT_EQ(shown.size(), 1u);
    bool titled = false;
    for (const event& t : events_of(replay_plot(shown[0].file), "text")) titled = titled || t.text == "BH-1";
    EXPECT_TRUE(titled) << "the borehole's title is on the map";
}

} // namespace

namespace {

// Stores the traverse under the same four keys that read_profile_line takes it from, so it has to
// be called before run_profile.
void write_profile(double x1, double y1, double x2, double y2)
{
    settings_store->write_float("PROFILE", "X1", x1);
    settings_store->write_float("PROFILE", "Y1", y1);
    settings_store->write_float("PROFILE", "X2", x2);
    settings_store->write_float("PROFILE", "Y2", y2);
}

TEST_F(ProfileFrame, ProfileProgramRunsTheSharedOrder)
{
    write_border_off();
    write_profile(-10, 5, 20, 5);
    // Method 1 takes the vertical range from what has been drawn, so the panel edges below depend
    // on how much is in the plot when they are drawn.
    settings_store->write_integer("PROFILE_BORDER", "DIMENSION_METHOD", 1);
    settings_store->write_bool("PROFILE_OPTIONS", "PLOT_PANEL_EDGES", true);
    settings_store->write_bool("PROFILE_OPTIONS", "PLOT_TITLE", true);
    settings_store->write_float("PROFILE_OPTIONS", "VERTICAL_EXAGGERATION", 4);
    e2_object e2;
    std::vector<std::string> order;
    profile_program p;
    p.plot_name = "LithProfile";
    p.data_x_min = 0;
    p.data_x_max = 10;
    p.data_y_min = 0;
    p.data_y_max = 10;
    // Stands in for a real profile: it draws into the diagram run_profile has opened, moves
    // x_offset by the panel's width and returns true to let the run go on.
    p.draw_cells = [&](double x1, double y1, double x2, double y2, double& x_offset) {
        // The clipped traverse.
        EXPECT_EQ((std::vector<double>{x1, y1, x2, y2}), (std::vector<double>{0, 5, 10, 5}));
        order.push_back("cells");
        e2.diagram->write_line(0, default_line_type, 0, 20, 10, 30, true);
        // This width of 10 places the right edge at x = 10 and the title in the middle, at 5.
        x_offset += 10;
        return true;
    };
    p.add_logs = [&](double, double, double, double) {
        order.push_back("logs");
        // The log reaches beyond the cells, -5 to 40 against 20 to 30, so the edges show whether
        // they were drawn before or after it. Its x of 3 lets the filter on the edges leave it
        // out.
        e2.diagram->write_line(0, default_line_type, 3, -5, 3, 40, true);
    };
    p.draw_legend = [&] {
        order.push_back("legend");
        // The legend still draws into the open diagram; it is released only afterwards, as the
        // check after the run shows.
        EXPECT_NE(e2.diagram, nullptr);
    };
    ASSERT_TRUE(e2.run_profile(p));
    EXPECT_EQ(order, (std::vector<std::string>{"cells", "logs", "legend"}));
    EXPECT_EQ(e2.diagram, nullptr);

    // The profile at the exaggeration, then its location map at 1.
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_DOUBLE_EQ(shown[0].scale, 4);
    EXPECT_DOUBLE_EQ(shown[1].scale, 1);
    EXPECT_EQ(std::filesystem::path(shown[0].file).filename().string().rfind("Lith", 0), 0u);

    const std::vector<event> all = replay_plot(shown[0].file);
    // The panel edges span everything drawn before them, logs included.
    std::vector<std::vector<double>> edges;
    // Only vertical lines count as edges. The cells' line slopes from (0, 20) to (10, 30) and
    // drops out by itself.
    for (const event& l : events_of(all, "line"))
        if (l.pts[0].x == l.pts[1].x && l.pts[0].x != 3) edges.push_back({l.pts[0].x, l.pts[0].y, l.pts[1].y});
    EXPECT_EQ(edges, (std::vector<std::vector<double>>{{0, -5, 40}, {10, -5, 40}}));
    const std::vector<event> texts = events_of(all, "text");
    ASSERT_EQ(texts.size(), 1u);
    EXPECT_EQ(texts[0].text, "Profile");
    EXPECT_DOUBLE_EQ(texts[0].pts[0].x, 5);

    // The location map shows the clipped traverse.
    const std::vector<event> map_lines = events_of(replay_plot(shown[1].file), "line");
    ASSERT_EQ(map_lines.size(), 1u);
    EXPECT_EQ(map_lines[0].line, "line L0 solid/3/#FF0000 (0, 5) (10, 5)");
}

TEST_F(ProfileFrame, APointTraverseEndsTheProfileWithoutAPlot)
{
    write_border_off();
    write_profile(4, 4, 4, 4);
    e2_object e2;
    profile_program p;
    p.plot_name = "LithProfile";
    p.data_x_max = 10;
    p.data_y_max = 10;
    p.draw_cells = [&](double x1, double y1, double x2, double y2, double&) {
        double length = 0, step = 0, sx = 0, sy = 0;
        // plan_slice refuses a traverse of no length, and its false passes through this callback
        // to run_profile, which then has to discard the open diagram and show nothing.
        return e2.plan_slice(length, step, 1, 1, x1, y1, x2, y2, sx, sy);
    };
    EXPECT_FALSE(e2.run_profile(p));
    EXPECT_TRUE(shown.empty()) << "neither the profile nor its location map";
    EXPECT_EQ(e2.diagram, nullptr);
}

} // namespace
