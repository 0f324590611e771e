// Replaying plot files: a recording sink (every primitive call as one
// line) replays plots made by the writers and is held to golden files;
// the compound drawings are checked case by case against values worked
// by hand: map grid lines, scale-bar ticks and labels, colour-fill bands
// of every scheme, the table scheme's clipping, polyline captions and
// embellishments, legends and text tables.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "core/globals.h"
#include "core/status.h"
#include "plotfile/colour_fill.h"
#include "plotfile/plot_format.h"
#include "plotfile/plot_services.h"
#include "plotfile/plot_writer.h"
#include "plotfile/text_metrics.h"
#include "tests/plotfile/legend_records.h"
#include "tests/plotfile/plot_replay_support.h"
#include "tests/plotfile/plotfile_test_support.h"
#include "tests/support/test_env.h"

using namespace replay_test;

namespace {

using plotfile_test::source_root;

const TLineTypeRec thin = lt(0, 1, 0);
using plotfile_test::red;
using plotfile_test::blue;
using plotfile_test::white;

// Liberation Sans advances in its 2048 units per em: digits 1139, comma
// and blank 569, "A" 1366; cap height 1547 (see the writer's tests).
constexpr double digit_units = 1139, comma_units = 569, blank_units = 569, a_units = 1366;

struct ReplayTest : ::testing::Test {
    std::string folder;
    std::unique_ptr<g_primal_object> w;
    recording_sink sink;

    void SetUp() override
    {
        program_folder = source_root();
        abort_requested = false;
        folder = test_env::make_folder("replay");
        w = std::make_unique<g_primal_object>(plotfile_test::system_folder() + "ov_pat.pat",
                                              plotfile_test::system_folder() + "ov_sym.sym");
        plot_hooks().colour_tables = {};
    }
    void TearDown() override { test_env::reset_services(); }
    std::string path(const std::string& name) const { return folder + name; }

    // Replays the file through the recording sink; its error.
    io_error replay(const std::string& file)
    {
        sink.events.clear();
        sink.file_name = file;
        return sink.replay();
    }
    // The primitives after the "Default" layer of a one-record plot.
    std::vector<event> drawn() const
    {
        std::vector<event> out;
        for (const event& e : sink.events)
            if (e.kind != "layer") out.push_back(e);
        return out;
    }
};

void expect_point(const xy_point& p, double x, double y, const std::string& what = "")
{
    EXPECT_NEAR(p.x, x, 1e-9) << what;
    EXPECT_NEAR(p.y, y, 1e-9) << what;
}

// ---- The replay itself ----

TEST_F(ReplayTest, AnEmptyPlotReplaysOneLayerCall)
{
    w->begin_plot(path("empty.vs6"));
    w->finish();
    replay(path("empty.vs6"));
    EXPECT_EQ(sink.lines(), std::vector<std::string>{"layer 0 \"Default\" visible=1 reserved=0"});
}

// Every primitive kind, hidden records between visible ones and two more
// layers, written by the writers and replayed: the hidden records are read
// whole (blobs included) and not drawn; fills have no visible flag.
void write_primitives(g_primal_object& w, const std::string& file)
{
    w.begin_plot(file);
    w.write_layer("Geology", true, 0, 12345);
    w.write_triangle_fill(red, -1, 0, 0, 10, 0, 5, 8);
    w.write_quad_fill(blue, 0, 20, 0, 30, 0, 30, 10, 20, 10);
    w.points.Add({0, 20});
    w.points.Add({10, 20});
    w.points.Add({5, 30});
    w.write_polyfill(-1, lt(1, 2, 0x0000FF), polyfill_fields{.FillBackground = true, .BackgroundColour = 0x00FF00,
                     .Border = true, .PatternFill = true, .PatternNumber = 17, .PatternLineType = lt(0, 1, 0xFF0000),
                     .PatternSize = 2.5}, true);
    // Hidden polyfill with a blob: the next record must still be found.
    w.points.Add({1, 1});
    w.points.Add({2, 2});
    w.points.Add({3, 1});
    w.write_polyfill(0, thin, polyfill_fields{.FillBackground = true, .BackgroundColour = 0, .Border = false,
                     .PatternFill = false, .PatternNumber = 0, .PatternLineType = thin, .PatternSize = 1}, false);
    double l, t, r, b;
    w.write_text(12345, {50, 50}, text_fields{.TextHeight = 4, .Angle = 45, .HAlign = 1, .VAlign = 2,
                 .Foreground = 0x123456, .Opaque = true, .Background = 0x654321, .Text = "Borehole 7"}, l, t, r, b,
                 true);
    w.write_circle(0, {60, 10}, circle_fields{.Radius = 5, .Filled = true, .Border = true,
                   .BorderStyle = lt(2, 3, 0x111111)}, 0xABCDEF, true);
    w.write_line(0, lt(3, 1, 0x222222), 0, -5, 40, -5, true);
    w.write_line(0, thin, 0, -6, 40, -6, false);
    const std::string image = "image bytes";
    w.write_raster_stream(0, 70, 0, 90, 20, raster_fields{.FileName = "photo.png", .Clipped = true,
        .ClippingRect = plot_clip_rect{1, 2, 3, 4}, .Border = true, .BorderLineType = lt(0, 2, 0x333333),
        .Stretch = true}, &image, true);
    w.write_rectangle(0, 100, 10, 80, 30, rectangle_fields{.LineType = lt(4, 1, 0x444444), .FillBackground = true,
                      .BackgroundColour = 0x555555, .PatternFill = true, .PatternNumber = 33,
                      .PatternLineType = lt(0, 1, 0x666666), .PatternSize = 4}, true);
    w.write_layer("Hidden layer", false, 3, 777);
    w.write_line(-1, thin, 0, 100, 10, 100, true);
    w.finish();
}

TEST_F(ReplayTest, EveryPrimitiveKindReplaysAsWritten)
{
    write_primitives(*w, path("primitives.vs6"));
    replay(path("primitives.vs6"));
    expect_golden(sink.lines(), "primitives.txt");
    // Checked here as well as in the golden file: no hidden record shows.
    const std::vector<event> lines = sink.of("line");
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[1].layer, 777) << "a writer given layer -1 used the last layer written";
    EXPECT_EQ(sink.of("polyfill").size(), 1u);
    ASSERT_EQ(sink.of("raster").size(), 1u);
    EXPECT_EQ(sink.of("raster")[0].text, "image bytes");
}

TEST_F(ReplayTest, ReplayingLeavesTheFileAsItWas)
{
    write_primitives(*w, path("unchanged.vs6"));
    const std::string before = test_env::read_file(path("unchanged.vs6"));
    replay(path("unchanged.vs6"));
    EXPECT_EQ(test_env::read_file(path("unchanged.vs6")), before);
    EXPECT_EQ(sink.points.Count(), 0) << "lists are emptied after each record";
    EXPECT_TRUE(sink.raster_stream.empty());
}

TEST_F(ReplayTest, StatusLinesAndProgress)
{
    status_capture status;
    write_primitives(*w, path("status.vs6"));
    replay(path("status.vs6"));
    const std::vector<std::string>& lines = status.panel.lines;
    const auto at = std::find(lines.begin(), lines.end(), "Scaling Graphic ...");
    ASSERT_NE(at, lines.end());
    ASSERT_NE(at + 1, lines.end());
    EXPECT_EQ(at[1], "File = " + path("status.vs6"));
}

// With the extents kept the replay meets the extents record as an
// ordinary record and passes over it: the same calls.
TEST_F(ReplayTest, KeepingTheExtentsGivesTheSameCalls)
{
    write_primitives(*w, path("keep.vs6"));
    replay(path("keep.vs6"));
    const std::vector<std::string> plain = sink.lines();
    sink.keep_extents = true;
    replay(path("keep.vs6"));
    EXPECT_EQ(sink.lines(), plain);
}

TEST_F(ReplayTest, NothingIsReplayedWhenAbortWasRequestedOrTheFileIsNoPlot)
{
    write_primitives(*w, path("abort.vs6"));
    w.reset();  // the writer's constructor clears abort_requested
    abort_requested = true;
    sink.file_name = path("abort.vs6");
    sink.replay();
    EXPECT_TRUE(sink.events.empty());
    abort_requested = false;

    // A signature without the extents record: error 1033, nothing drawn.
    test_env::write_file(path("no_extents.vs6"), std::string("\0\0\x08\0OV32F\0\0\0\x90\x01\0\0", 16));
    message_scope messages;
    const io_error failure = replay(path("no_extents.vs6"));
    EXPECT_TRUE(sink.events.empty());
    EXPECT_TRUE(messages.messages.empty()) << "the caller shows the error";
    EXPECT_EQ(failure.code, io_error_code::bad_format);
    EXPECT_NE(failure.text.find("Not A Valid Plot File"), std::string::npos) << failure.text;
}

// A record of a type the format does not know is named and passed over;
// a record that runs past the end ends the replay with an error.
TEST_F(ReplayTest, UnknownRecordsArePassedOverAndDamagedOnesEndTheReplay)
{
    w->begin_plot(path("odd.vs6"));
    w->write_line(0, thin, 0, 0, 1, 0, true);
    const char odd_payload[3] = {1, 2, 3};
    w->write_record(1234, odd_payload, 3);
    w->write_line(0, thin, 0, 1, 1, 1, true);
    w->finish();
    {
        status_capture status;
        replay(path("odd.vs6"));
        EXPECT_TRUE(status.panel.saw("Undefined record = 1,234"));
    }
    EXPECT_EQ(sink.of("line").size(), 2u);

    // Cut the file inside the last record.
    std::string bytes = test_env::read_file(path("odd.vs6"));
    bytes.resize(bytes.size() - 10);
    test_env::write_file(path("cut.vs6"), bytes);
    message_scope messages;
    const io_error failure = replay(path("cut.vs6"));
    EXPECT_EQ(sink.of("line").size(), 1u);
    EXPECT_TRUE(messages.messages.empty()) << "the caller shows the error";
    EXPECT_EQ(failure.code, io_error_code::bad_format);
    EXPECT_NE(failure.text.find("cut.vs6"), std::string::npos) << failure.text;
}

TEST_F(ReplayTest, AnAbortDuringTheReplayStopsAfterTheCurrentRecord)
{
    w->begin_plot(path("long.vs6"));
    // A symbol is drawn as several lines; the abort comes during its first.
    w->write_symbol(0, {0, 0}, symbol_fields{.Index = 2, .Line = thin, .Height = 4, .Width = 4, .Angle = 0}, true);
    w->write_line(0, thin, 0, 0, 1, 0, true);
    w->finish();
    status_capture status;
    sink.abort_after = 2;  // the layer, then the first stroke
    replay(path("long.vs6"));
    EXPECT_EQ(sink.of("line").size(), 3u) << "the symbol is finished, the line after it is not drawn";
}

// ---- Map grids ----

struct grid_case {
    const char* what;
    double lo, hi, spacing;
    std::vector<double> at;  // the expected vertical lines
};

TEST_F(ReplayTest, MapGridFamiliesStartAtTheFirstMultipleNotBelowTheMinimum)
{
    const grid_case cases[] = {
        {"a range inside one spacing: one line, a whole spacing past the start", 1.2, 1.8, 1, {2}},
        {"negative minimum", -2.5, 0.5, 1, {-2, -1, 0}},
        {"minimum on a multiple", 3, 5, 1, {3, 4, 5}},
        {"fine spacing reaches the maximum", 0, 1, 0.25, {0, 0.25, 0.5, 0.75, 1}},
        {"minimum just above a multiple", 10.001, 30, 10, {20, 30}},
        {"spacing of 0: not drawn", 0, 10, 0, {}},
        {"negative spacing: not drawn", 0, 10, -2, {}},
        {"more lines than any plot shows: not drawn", 0, 1e6, 1e-3, {}},
        {"a spacing too small to move values this large: not drawn", 1e20, 1e20, 1, {}},
        {"a spacing far too small to move values this large: not drawn", 1e300, 1e300, 1, {}},
    };
    for (const grid_case& c : cases) {
        SCOPED_TRACE(c.what);
        sink.events.clear();
        sink.draw_grid(0, c.lo, c.hi, 0, 5, grid_fields{.XMinorSpacing = c.spacing, .XMajorSpacing = 1,
            .YMinorSpacing = 1, .YMajorSpacing = 1, .PlotMajorHorz = false, .PlotMinorHorz = false,
            .PlotMajorVert = false, .PlotMinorVert = true, .VertMinorLineType = lt(0, 1, red),
            .VertMajorLineType = thin, .HorzMinorLineType = thin, .HorzMajorLineType = thin, .AutoIntervals = false});
        std::vector<double> at;
        for (const event& e : sink.of("line")) {
            EXPECT_EQ(e.colour, red);
            EXPECT_EQ(e.pts[0].x, e.pts[1].x);
            expect_point(e.pts[0], e.pts[0].x, 0);
            expect_point(e.pts[1], e.pts[0].x, 5);
            at.push_back(e.pts[0].x);
        }
        ASSERT_EQ(at.size(), c.at.size());
        for (size_t i = 0; i < at.size(); ++i) EXPECT_NEAR(at[i], c.at[i], 1e-12);
    }
}

TEST_F(ReplayTest, MapGridDrawsItsFamiliesInOrderAndChoosesSpacingsWhenAutomatic)
{
    const TLineTypeRec minor_v = lt(0, 1, 1), major_v = lt(0, 2, 2), minor_h = lt(0, 1, 3), major_h = lt(0, 2, 4);
    // Automatic: 100 / 50 divisions = 2, which the interval table turns
    // into a minor spacing of 2 and a major one of 10; the y range 0..50
    // gives 1 and 5.
    sink.draw_grid(0, 0, 100, 0, 50, grid_fields{.XMinorSpacing = 7, .XMajorSpacing = 7, .YMinorSpacing = 7,
        .YMajorSpacing = 7, .PlotMajorHorz = true, .PlotMinorHorz = true, .PlotMajorVert = true, .PlotMinorVert = true,
        .VertMinorLineType = minor_v, .VertMajorLineType = major_v, .HorzMinorLineType = minor_h,
        .HorzMajorLineType = major_h, .AutoIntervals = true});
    std::vector<int32_t> order;
    std::map<int32_t, int> counts;
    for (const event& e : sink.of("line")) {
        if (order.empty() || order.back() != e.colour) order.push_back(e.colour);
        ++counts[e.colour];
    }
    EXPECT_EQ(order, (std::vector<int32_t>{1, 2, 3, 4}));
    EXPECT_EQ(counts[1], 51);
    EXPECT_EQ(counts[2], 11);
    EXPECT_EQ(counts[3], 51);
    EXPECT_EQ(counts[4], 11);
    // Horizontal lines run from x min to x max.
    const event last = sink.of("line").back();
    expect_point(last.pts[0], 0, 50);
    expect_point(last.pts[1], 100, 50);
}

// ---- Polylines: smoothing, captions, embellishments ----

void set_points(g_primal_object& w, const std::vector<xy_point>& pts)
{
    w.points.Clear();
    for (const xy_point& p : pts) w.points.Add(p);
}

TEST_F(ReplayTest, PolylinesNeedTwoPointsAndSmoothFromThePreviousPass)
{
    set_points(sink, {{0, 0}});
    sink.draw_polyline(0, thin, polyline_fields{.Caption = "", .CaptionFontColour = 0, .CaptionFontSize = 1,
                       .CaptionOpaque = false, .CaptionBackground = 0, .CaptionSpacing = 0, .Z = 0, .Smoothing = 0,
                       .AppendageType = 0, .AppendageSize = 0, .AppendageSpacing = 0, .SymbolNumber = 0});
    EXPECT_TRUE(sink.events.empty());

    // Two passes over (0,0) (3,3) (6,0) (9,3). Had the first pass used its
    // own new (3, 1) for the next point, that point would be (6, 4/3).
    set_points(sink, {{0, 0}, {3, 3}, {6, 0}, {9, 3}});
    sink.draw_polyline(0, thin, polyline_fields{.Caption = "", .CaptionFontColour = 0, .CaptionFontSize = 1,
                       .CaptionOpaque = false, .CaptionBackground = 0, .CaptionSpacing = 0, .Z = 0, .Smoothing = 2,
                       .AppendageType = 0, .AppendageSize = 0, .AppendageSpacing = 0, .SymbolNumber = 0});
    ASSERT_EQ(sink.events.size(), 1u);
    const event& run = sink.events[0];
    ASSERT_EQ(run.pts.size(), 4u);
    // Pass 1: p1 = ((0+3+6)/3, (0+3+0)/3) = (3, 1); p2 = ((3+6+9)/3, (3+0+3)/3) = (6, 2).
    // Pass 2: p1 = ((0+3+6)/3, (0+1+2)/3) = (3, 1); p2 = ((3+6+9)/3, (1+2+3)/3) = (6, 2).
    expect_point(run.pts[0], 0, 0);
    expect_point(run.pts[1], 3, 1);
    expect_point(run.pts[2], 6, 2);
    expect_point(run.pts[3], 9, 3);
}

// The caption " A " at height 2.048 is (569 + 1366 + 569) / 1000 = 2.504
// wide.
TEST_F(ReplayTest, CaptionsSkipBentStretchesAndSitOnTheChordOfStraightOnes)
{
    const double caption_w = (blank_units + a_units + blank_units) / 1000.0;
    {
        double width, cap;
        sink.text_size(" A ", 2.048, width, cap);
        ASSERT_NEAR(width, caption_w, 1e-12);
    }
    struct caption_case {
        const char* what;
        std::vector<xy_point> line;
        double spacing;
        // Expected: the caption's anchor and angle (none when empty) and
        // the point runs.
        std::vector<xy_point> anchor;
        double angle;
        std::vector<std::vector<xy_point>> runs;
    };
    const caption_case cases[] = {
        {"the stretch at (9, 0) bends by 90 degrees; the next one, upwards from (10, 0), takes the caption",
         {{0, 0}, {9, 0}, {10, 0}, {10, 5}, {10, 20}},
         8,
         {{10, 0}},
         0,
         {{{0, 0}, {9, 0}, {10, 0}}, {{10, caption_w}, {10, 5}, {10, 20}}}},
        {"a line running west: the caption stands at the chord's end, turned to read left to right",
         {{40, 0}, {30, 0}, {0, 0}},
         5,
         {{30 - caption_w, 0}},
         90,
         {{{40, 0}, {30, 0}}, {{30 - caption_w, 0}, {0, 0}}}},
        {"a caption wider than the whole line is left out",
         {{0, 0}, {1, 0}, {2, 0}},
         0,
         {},
         0,
         {{{0, 0}, {1, 0}, {2, 0}}}},
        {"every stretch bends too much: no caption",
         {{0, 0}, {2, 0}, {2, 2}, {4, 2}, {4, 4}, {6, 4}},
         0,
         {},
         0,
         {{{0, 0}, {2, 0}, {2, 2}, {4, 2}, {4, 4}, {6, 4}}}},
    };
    for (const caption_case& c : cases) {
        SCOPED_TRACE(c.what);
        sink.events.clear();
        set_points(sink, c.line);
        sink.draw_polyline(0, thin, polyline_fields{.Caption = "A", .CaptionFontColour = red, .CaptionFontSize = 2.048,
                           .CaptionOpaque = true, .CaptionBackground = white, .CaptionSpacing = c.spacing, .Z = 0,
                           .Smoothing = 0, .AppendageType = 0, .AppendageSize = 0, .AppendageSpacing = 0,
                           .SymbolNumber = 0});
        const std::vector<event> texts = sink.of("text");
        ASSERT_EQ(texts.size(), c.anchor.size());
        if (!texts.empty()) {
            expect_point(texts[0].pts[0], c.anchor[0].x, c.anchor[0].y);
            EXPECT_DOUBLE_EQ(texts[0].angle, c.angle);
            EXPECT_EQ(texts[0].text, " A ");
            EXPECT_EQ(texts[0].h_align, 0);
            EXPECT_EQ(texts[0].v_align, 1);
            EXPECT_EQ(texts[0].colour, red);
            EXPECT_DOUBLE_EQ(texts[0].height, 2.048);
        }
        const std::vector<event> runs = sink.of("run");
        ASSERT_EQ(runs.size(), c.runs.size());
        for (size_t i = 0; i < runs.size(); ++i) {
            ASSERT_EQ(runs[i].pts.size(), c.runs[i].size()) << "run " << i;
            for (size_t k = 0; k < runs[i].pts.size(); ++k)
                expect_point(runs[i].pts[k], c.runs[i][k].x, c.runs[i][k].y, "run " + std::to_string(i));
        }
    }
}

// Spacing 0: a caption wherever the line allows one. The first stretch
// bends by under 20 degrees and its chord (2.5) is shorter than the
// caption, so vertex 2 moves onto the chord's end (w, 0); from there on
// every caption adds a vertex w further east, until less than w is left
// before (20, 0): 7 w = 17.528, 8 w = 20.032.
TEST_F(ReplayTest, CaptionsOneAfterAnotherMoveAndAddVertices)
{
    const double w = (blank_units + a_units + blank_units) / 1000.0;
    set_points(sink, {{0, 0}, {1.26, 0.15}, {2.5, 0}, {20, 0}});
    sink.draw_polyline(0, thin, polyline_fields{.Caption = "A", .CaptionFontColour = red, .CaptionFontSize = 2.048,
                       .CaptionOpaque = false, .CaptionBackground = white, .CaptionSpacing = 0, .Z = 0,
                       .Smoothing = 0, .AppendageType = 0, .AppendageSize = 0, .AppendageSpacing = 0,
                       .SymbolNumber = 0});
    const std::vector<event> texts = sink.of("text");
    ASSERT_EQ(texts.size(), 7u);
    for (size_t k = 0; k < texts.size(); ++k)
        expect_point(texts[k].pts[0], static_cast<double>(k) * w, 0, "caption " + std::to_string(k));
    // The line as drawn: the bend, then the chord ends, then the end.
    std::vector<xy_point> expected = {{0, 0}, {1.26, 0.15}};
    for (int k = 1; k <= 7; ++k) expected.push_back({k * w, 0});
    expected.push_back({20, 0});
    ASSERT_EQ(sink.points.Count(), static_cast<int64_t>(expected.size()));
    for (size_t k = 0; k < expected.size(); ++k)
        expect_point(sink.points.Get(static_cast<int64_t>(k)), expected[k].x, expected[k].y,
                     "vertex " + std::to_string(k));
    // Only the stretch after the last caption is long enough to draw.
    const std::vector<event> runs = sink.of("run");
    ASSERT_EQ(runs.size(), 1u);
    ASSERT_EQ(runs[0].pts.size(), 2u);
    expect_point(runs[0].pts[0], 7 * w, 0);
    expect_point(runs[0].pts[1], 20, 0);
}

TEST_F(ReplayTest, CaptionsAlongOneLineStopAtTenThousand)
{
    // Back-to-back captions of 1/1000 of a unit on a line 1,000 units long
    // would be a million texts: the first 10,000 are drawn, the rest of the
    // line goes on without captions.
    set_points(sink, {{0, 0}, {1000, 0}});
    sink.draw_polyline(0, thin, polyline_fields{.Caption = "A", .CaptionFontColour = red, .CaptionFontSize = 0.002,
                       .CaptionOpaque = false, .CaptionBackground = white, .CaptionSpacing = 0, .Z = 0,
                       .Smoothing = 0, .AppendageType = 0, .AppendageSize = 0, .AppendageSpacing = 0,
                       .SymbolNumber = 0});
    EXPECT_EQ(sink.of("text").size(), 10000u);
    const std::vector<event> runs = sink.of("run");
    ASSERT_EQ(runs.size(), 1u);
    expect_point(runs[0].pts.back(), 1000, 0);
}

// One embellishment at (10, 0) on a line running east (azimuth 90) with
// size 2: left is north, right is south, ahead is east.
TEST_F(ReplayTest, EachEmbellishmentKindStandsWhereItsSideAndDirectionSay)
{
    struct embellish_case {
        int kind;
        const char* primitive;
        std::vector<xy_point> at;
    };
    const embellish_case cases[] = {
        {1, "line", {{10, 0}, {10, 2}}},
        {2, "line", {{10, 0}, {10, -2}}},
        {3, "line", {{10, 2}, {10, -2}}},
        {4, "triangle", {{11, 0}, {9, 0}, {10, 2}}},
        {5, "triangle", {{11, 0}, {9, 0}, {10, -2}}},
        {6, "triangle", {{9, 1}, {9, -1}, {11, 0}}},
        {7, "triangle", {{11, 1}, {11, -1}, {9, 0}}},
    };
    for (const embellish_case& c : cases) {
        SCOPED_TRACE("kind " + std::to_string(c.kind));
        sink.events.clear();
        set_points(sink, {{0, 0}, {10, 0}, {14, 0}});
        sink.draw_polyline(0, lt(0, 1, blue), polyline_fields{.Caption = "", .CaptionFontColour = 0, .CaptionFontSize = 1,
                           .CaptionOpaque = false, .CaptionBackground = 0, .CaptionSpacing = 0, .Z = 0,
                           .Smoothing = 0, .AppendageType = c.kind, .AppendageSize = 2, .AppendageSpacing = 8,
                           .SymbolNumber = 0});
        ASSERT_EQ(sink.events.size(), 2u) << "the run, then one embellishment at the vertex 10 along";
        const event& e = sink.events[1];
        EXPECT_EQ(e.kind, c.primitive);
        EXPECT_EQ(e.colour, blue);
        ASSERT_EQ(e.pts.size(), c.at.size());
        for (size_t i = 0; i < e.pts.size(); ++i) expect_point(e.pts[i], c.at[i].x, c.at[i].y);
    }
    // Symbols: symbol 2 (a triangle) 2 wide and high, turned to the line.
    sink.events.clear();
    set_points(sink, {{0, 0}, {10, 0}, {14, 0}});
    sink.draw_polyline(0, thin, polyline_fields{.Caption = "", .CaptionFontColour = 0, .CaptionFontSize = 1,
                       .CaptionOpaque = false, .CaptionBackground = 0, .CaptionSpacing = 0, .Z = 0, .Smoothing = 0,
                       .AppendageType = 8, .AppendageSize = 2, .AppendageSpacing = 8, .SymbolNumber = 2});
    EXPECT_EQ(sink.of("line").size(), 3u);
}

TEST_F(ReplayTest, EmbellishmentsFollowTheSpacingAlongTheLine)
{
    // Vertices every 3 along, spacing 5: the distance reaches 5 at 6
    // (restart), then at 12 and 18.
    set_points(sink, {{0, 0}, {3, 0}, {6, 0}, {9, 0}, {12, 0}, {15, 0}, {18, 0}});
    sink.draw_polyline(0, thin, polyline_fields{.Caption = "", .CaptionFontColour = 0, .CaptionFontSize = 1,
                       .CaptionOpaque = false, .CaptionBackground = 0, .CaptionSpacing = 0, .Z = 0, .Smoothing = 0,
                       .AppendageType = 1, .AppendageSize = 1, .AppendageSpacing = 5, .SymbolNumber = 0});
    std::vector<double> at;
    for (const event& e : sink.of("line")) at.push_back(e.pts[0].x);
    EXPECT_EQ(at, (std::vector<double>{6, 12, 18}));
}

TEST_F(ReplayTest, EmbellishmentsAndSymbolsGolden)
{
    w->begin_plot(path("embellish.vs6"));
    for (int kind = 0; kind <= 8; ++kind) {
        const double y = kind * 20;
        w->points.Add({0, y});
        w->points.Add({10, y});
        w->points.Add({20, y + 5});
        w->points.Add({30, y});
        w->write_polyline(0, lt(0, 1, 0x202020 + kind), polyline_fields{.Caption = "", .CaptionFontColour = 0,
                          .CaptionFontSize = 1, .CaptionOpaque = false, .CaptionBackground = 0, .CaptionSpacing = 0,
                          .Z = 0, .Smoothing = 0, .AppendageType = kind, .AppendageSize = 2, .AppendageSpacing = 4,
                          .SymbolNumber = 2}, true);
    }
    // Symbols at several rotations and the empty symbol 0, drawn as a dot.
    for (int i = 0; i < 4; ++i) w->write_symbol(0, {50, i * 20.0}, symbol_fields{.Index = static_cast<uint16_t>(2 + i),
                                                .Line = thin, .Height = 4, .Width = 6, .Angle = i * 30.0}, true);
    w->write_symbol(0, {80, 0}, symbol_fields{.Index = 0, .Line = thin, .Height = 6, .Width = 6, .Angle = 0}, true);
    w->points.Add({0, 200});
    w->points.Add({20, 210});
    w->points.Add({40, 200});
    w->points.Add({60, 215});
    w->write_polyline(0, thin, polyline_fields{.Caption = "100 m", .CaptionFontColour = 0x0000FF, .CaptionFontSize = 3,
                      .CaptionOpaque = true, .CaptionBackground = white, .CaptionSpacing = 5, .Z = 100,
                      .Smoothing = 2, .AppendageType = 2, .AppendageSize = 1.5, .AppendageSpacing = 3,
                      .SymbolNumber = 0}, true);
    w->finish();
    replay(path("embellish.vs6"));
    expect_golden(sink.lines(), "embellishments.txt");
    // The empty symbol is one zero-length line at its place.
    bool dot = false;
    for (const event& e : sink.of("line"))
        if (e.pts[0].x == 80 && e.pts[0].y == 0 && e.pts[1].x == 80 && e.pts[1].y == 0) dot = true;
    EXPECT_TRUE(dot);
}

// ---- Scale bars ----

struct scalebar_args {
    double start_x = 0, start_y = 0, end_x = 100, end_y = 0;
    double start_value = 0, end_value = 1000;
    bool labels_right = true;
    std::string end_caption;
    double label_size = 2.5;
    bool labels_parallel = true;
    double tick_size = 2;
    bool manual_intervals = true;
    double tick_interval = 100, label_interval = 200;
    double title_size = 3;
    bool title_parallel = true;
    std::string title;
    bool plot_labels = true;
    bool manual_decimals = true;
    int decimals = 0;
    bool clip = false;
    int tick_style = 1;
};

void draw_bar(g_primal_object& s, const scalebar_args& a)
{
    s.draw_scalebar(0, {a.start_x, a.start_y}, {a.end_x, a.end_y}, scalebar_fields{.Value1 = a.start_value,
                    .Value2 = a.end_value, .ReferenceLength = 0, .AxisLineType = lt(0, 1, blue), .LabelFG = red,
                    .LabelOpaque = false, .LabelBG = white, .LabelsRight = a.labels_right,
                    .EndCaption = a.end_caption, .CharSize = a.label_size, .LabelsParallel = a.labels_parallel,
                    .TickSize = a.tick_size, .ManualIntervals = a.manual_intervals, .TickInterval = a.tick_interval,
                    .LabelInterval = a.label_interval, .TitleFG = 0x00FF00, .TitleOpaque = false, .TitleBG = white,
                    .TitleCharSize = a.title_size, .TitleParallel = a.title_parallel, .Title = a.title,
                    .PlotLabels = a.plot_labels, .ManualDecimals = a.manual_decimals, .Decimals = a.decimals,
                    .Clip = a.clip, .TickStyle = a.tick_style});
}

TEST_F(ReplayTest, ScaleBarTicksAndLabelsAtTheirIntervals)
{
    struct bar_case {
        const char* what;
        scalebar_args args;
        int ticks;  // at the tick interval
        std::vector<std::string> labels;
        double tick_step;  // along x between ticks
    };
    scalebar_args automatic;
    automatic.manual_intervals = false;
    automatic.tick_interval = automatic.label_interval = 0;
    scalebar_args clipped;
    clipped.clip = true;
    scalebar_args zero;
    zero.tick_interval = 0;
    zero.label_interval = -5;
    scalebar_args offset;  // values that start off a multiple
    offset.start_value = 30;
    offset.end_value = 1030;
    scalebar_args huge;  // adding the interval does not change the values
    huge.start_value = huge.end_value = 1e20;
    const bar_case cases[] = {
        {"manual: ticks every 100, labels every 200", scalebar_args{}, 11,
         {"0", "200", "400", "600", "800", "1,000"}, 10},
        // "1,000" is 4 x 1139 + 569 = 5125 units, 6.256 at 2.5: n =
        // round(100 / 6.256) = 16 labels fit, 24 divisions of 1000 are
        // 41.7, which the interval table makes 50 and 200.
        {"automatic", automatic, 21, {"0", "200", "400", "600", "800", "1,000"}, 5},
        {"clipped: the labels at the ends would stick out", clipped, 11, {"200", "400", "600", "800"}, 10},
        {"intervals of 0 or less: the axis alone", zero, 0, {}, 0},
        {"start off a multiple", offset, 10, {"200", "400", "600", "800", "1,000"}, 10},
        {"intervals too small to move the values: the axis alone", huge, 0, {}, 0},
    };
    ASSERT_NEAR(sink.text_width_at_public("1,000", 2.5), (4 * digit_units + comma_units) * 2.5 / 2048, 1e-12);
    for (const bar_case& c : cases) {
        SCOPED_TRACE(c.what);
        sink.events.clear();
        draw_bar(sink, c.args);
        const std::vector<event> lines = sink.of("line");
        ASSERT_FALSE(lines.empty());
        expect_point(lines[0].pts[0], 0, 0, "the axis first");
        expect_point(lines[0].pts[1], 100, 0);
        // Ticks: style 1 on the side opposite the labels (labels on the
        // right of an eastward bar are south): tick_size up from the axis;
        // label ticks 1.5 x tick_size.
        int ticks = 0, label_ticks = 0;
        double previous = -1e9;
        for (size_t i = 1; i < lines.size(); ++i) {
            const event& e = lines[i];
            EXPECT_DOUBLE_EQ(e.pts[0].y, 0);
            EXPECT_NEAR(e.pts[1].x, e.pts[0].x, 1e-9);
            if (std::fabs(e.pts[1].y - 2) < 1e-9) {
                ++ticks;
                if (ticks > 1) {
                    EXPECT_NEAR(e.pts[0].x - previous, c.tick_step, 1e-9);
                }
                previous = e.pts[0].x;
            } else {
                EXPECT_NEAR(e.pts[1].y, 3, 1e-9);
                ++label_ticks;
            }
        }
        EXPECT_EQ(ticks, c.ticks);
        std::vector<std::string> labels;
        for (const event& e : sink.of("text")) {
            labels.push_back(e.text);
            // Half a tick below the axis, centred, hanging from the top.
            EXPECT_NEAR(e.pts[0].y, -1, 1e-9);
            EXPECT_EQ(e.h_align, 1);
            EXPECT_EQ(e.v_align, 0);
            EXPECT_DOUBLE_EQ(e.angle, 90);
            EXPECT_EQ(e.colour, red);
        }
        EXPECT_EQ(labels, c.labels);
    }
}

TEST_F(ReplayTest, ScaleBarSidesStylesCaptionsAndTitles)
{
    // A bar whose start value exceeds its end value is drawn from its other
    // end: the value 0 is at (100, 0), and the labels keep to the south.
    {
        scalebar_args a;
        a.start_value = 1000;
        a.end_value = 0;
        draw_bar(sink, a);
        const std::vector<event> texts = sink.of("text");
        ASSERT_EQ(texts.size(), 6u);
        EXPECT_EQ(texts[0].text, "0");
        expect_point(texts[0].pts[0], 100, -1);
        EXPECT_EQ(texts[0].v_align, 0);
        EXPECT_DOUBLE_EQ(texts[0].angle, 90) << "the westward axis (270) reads left to right";
        expect_point(sink.of("line")[0].pts[0], 0, 0);
    }
    // Tick style 2 on the label side, 3 across; perpendicular labels on
    // the left (north) of an eastward bar; the title beyond them.
    struct style_case {
        int style;
        double tick_from, tick_to;  // y of a tick's ends
        double label_y;             // y of the labels' anchor
        double title_y;
    };
    // Label size 2.5, tick size 2, title size 3; labels north (left): S = 0.
    // Perpendicular labels run upwards (angle 0), aligned left at their
    // anchor; the widest, "1,000", is 6.256 long.
    const double widest = (4 * digit_units + comma_units) * 2.5 / 2048;
    const style_case styles[] = {
        {1, 0, -2, 0 + 1, 0.625 + 0 + widest + 1.5},
        {2, 0, 2, 3 + 1, 0.625 + 3 + widest + 1.5},
        {3, -1, 1, 1.5 + 1, 0.625 + 1.5 + widest + 1.5},
    };
    for (const style_case& s : styles) {
        SCOPED_TRACE("tick style " + std::to_string(s.style));
        sink.events.clear();
        scalebar_args a;
        a.labels_right = false;
        a.labels_parallel = false;
        a.tick_style = s.style;
        a.title = "Metres";
        a.title_parallel = true;
        draw_bar(sink, a);
        const std::vector<event> lines = sink.of("line");
        ASSERT_GT(lines.size(), 2u);
        EXPECT_NEAR(lines[1].pts[0].y, s.tick_from, 1e-9);
        EXPECT_NEAR(lines[1].pts[1].y, s.tick_to, 1e-9);
        const std::vector<event> texts = sink.of("text");
        ASSERT_EQ(texts.size(), 7u);
        EXPECT_NEAR(texts[0].pts[0].y, s.label_y, 1e-9);
        EXPECT_DOUBLE_EQ(texts[0].angle, 0);
        EXPECT_EQ(texts[0].h_align, 0);
        EXPECT_EQ(texts[0].v_align, 1);
        const event& title = texts.back();
        EXPECT_EQ(title.text, "Metres");
        expect_point(title.pts[0], 50, s.title_y);
        EXPECT_EQ(title.h_align, 1);
        EXPECT_EQ(title.colour, 0x00FF00);
    }
    // The end caption at both ends, a quarter label size outward, running
    // away from the bar.
    sink.events.clear();
    scalebar_args a;
    a.end_caption = "m";
    a.plot_labels = false;
    draw_bar(sink, a);
    const std::vector<event> texts = sink.of("text");
    ASSERT_EQ(texts.size(), 2u);
    expect_point(texts[0].pts[0], 100.625, 0);
    EXPECT_EQ(texts[0].h_align, 0);
    expect_point(texts[1].pts[0], -0.625, 0);
    EXPECT_EQ(texts[1].h_align, 2);
}

// The writer's box of a scale bar is the range of everything drawn.
TEST_F(ReplayTest, AScaleBarsBoxCoversItsLinesAndTexts)
{
    w->begin_plot(path("bar.vs6"));
    w->write_scalebar(0, {10, 20}, {110, 20}, scalebar_fields{.Value1 = 0, .Value2 = 1000, .ReferenceLength = 0,
                      .AxisLineType = thin, .LabelFG = 0, .LabelOpaque = false, .LabelBG = 0, .LabelsRight = true,
                      .EndCaption = "m", .CharSize = 2.5, .LabelsParallel = true, .TickSize = 2,
                      .ManualIntervals = false, .TickInterval = 0, .LabelInterval = 0, .TitleFG = 0,
                      .TitleOpaque = false, .TitleBG = 0, .TitleCharSize = 3, .TitleParallel = true,
                      .Title = "Distance", .PlotLabels = true, .ManualDecimals = false, .Decimals = 0, .Clip = false,
                      .TickStyle = 3}, true);
    const plot_box_tail box = w->scalebar_rec.box;
    w->finish();
    replay(path("bar.vs6"));
    double x_min = 1e300, y_min = 1e300, x_max = -1e300, y_max = -1e300;
    auto widen = [&](double x, double y) {
        x_min = std::min(x_min, x);
        x_max = std::max(x_max, x);
        y_min = std::min(y_min, y);
        y_max = std::max(y_max, y);
    };
    for (const event& e : drawn()) {
        if (e.kind == "line") {
            widen(e.pts[0].x, e.pts[0].y);
            widen(e.pts[1].x, e.pts[1].y);
        } else if (e.kind == "text") {
            double l, t, r, b;
            sink.text_box(whole_degrees(e.angle), e.height, e.h_align, e.v_align, e.text, e.pts[0].x, e.pts[0].y, l,
                          t, r, b);
            widen(l, t);
            widen(r, b);
        }
    }
    EXPECT_DOUBLE_EQ(box.x_min, x_min);
    EXPECT_DOUBLE_EQ(box.x_max, x_max);
    EXPECT_DOUBLE_EQ(box.y_min, y_min);
    EXPECT_DOUBLE_EQ(box.y_max, y_max);
    EXPECT_LT(box.x_min, 10) << "the start caption lies before the bar";
    EXPECT_LT(box.y_min, 20 - 3) << "labels and title lie below the axis";
}

TEST_F(ReplayTest, ScaleBarsGolden)
{
    w->begin_plot(path("bars.vs6"));
    double y = 0;
    for (bool right : {true, false})
        for (bool parallel : {true, false})
            for (int style : {1, 2, 3}) {
                w->write_scalebar(0, {0, y}, {80, y + (parallel ? 0 : 20)}, scalebar_fields{.Value1 = 0, .Value2 = 500,
                                  .ReferenceLength = 0, .AxisLineType = thin, .LabelFG = red, .LabelOpaque = true,
                                  .LabelBG = white, .LabelsRight = right, .EndCaption = "m", .CharSize = 2,
                                  .LabelsParallel = parallel, .TickSize = 1.5, .ManualIntervals = false,
                                  .TickInterval = 0, .LabelInterval = 0, .TitleFG = blue, .TitleOpaque = false,
                                  .TitleBG = white, .TitleCharSize = 3, .TitleParallel = !parallel, .Title = "Scale",
                                  .PlotLabels = true, .ManualDecimals = false, .Decimals = 0, .Clip = parallel,
                                  .TickStyle = style}, true);
                y += 40;
            }
    w->write_scalebar(0, {0, y}, {0, y + 60}, scalebar_fields{.Value1 = 1e-3, .Value2 = 4e-3, .ReferenceLength = 0,
                      .AxisLineType = thin, .LabelFG = 0, .LabelOpaque = false, .LabelBG = 0, .LabelsRight = true,
                      .EndCaption = "", .CharSize = 2, .LabelsParallel = true, .TickSize = 1,
                      .ManualIntervals = false, .TickInterval = 0, .LabelInterval = 0, .TitleFG = 0,
                      .TitleOpaque = false, .TitleBG = 0, .TitleCharSize = 2, .TitleParallel = true, .Title = "",
                      .PlotLabels = true, .ManualDecimals = false, .Decimals = 0, .Clip = false, .TickStyle = 1}, true);
    w->finish();
    replay(path("bars.vs6"));
    expect_golden(sink.lines(), "scale_bars.txt");
}

// ---- Colour fills ----

// One flat triangle at z in a fill of the scheme.
int32_t flat_colour(recording_sink& s, int32_t scheme, double z_min, double z_max, double interval, double z)
{
    s.events.clear();
    s.triangles.AddTriangle({0, 0, z}, {1, 0, z}, {0, 1, z});
    s.draw_color_fill(0, colour_scale_fields{.ZMin = z_min, .ZMax = z_max, .ColorScheme = scheme,
        .ContourInterval = interval, .FalseColor = red, .TrueColor = blue, .TableName = ""});
    const std::vector<event> fills = s.of("triangle");
    if (fills.size() != 1) {
        ADD_FAILURE() << "expected one fill, got " << fills.size();
        return -1;
    }
    return fills[0].colour;
}

// z 0..100 at interval 10: N = 10 contours, B = 2 levels per band, the
// last band has 10 - 8 = 2; steps 255 / 2 = 127 in every band. The level
// of z is z / 10 without fraction, plus 1; its band is level / 2 + 1
// (at most 5) and v = 127 x (level - 2 x (band - 1)).
TEST_F(ReplayTest, ColourFillBandsOfEverySchemeAtChosenValues)
{
    struct band_case {
        int32_t scheme;
        double z;
        int r, g, b;
    };
    const band_case cases[] = {
        // level 1: band 1, v 127
        {2, 5, 128, 0, 255},
        {3, 5, 255, 127, 0},
        {6, 5, 25, 25, 25},  // round(50 x 127 / 255) = round(24.9)
        {7, 5, 230, 230, 230},
        // level 2: band 2, v 0
        {2, 15, 0, 0, 255},
        {3, 15, 255, 255, 0},
        {6, 15, 50, 50, 50},
        {7, 15, 205, 205, 205},
        // level 5: band 3, v 127
        {2, 45, 0, 255, 128},
        {3, 45, 0, 255, 127},
        {6, 45, 125, 125, 125},
        // level 8: band 5, v 0
        {2, 75, 255, 255, 0},
        {3, 75, 0, 0, 255},
        {6, 75, 200, 200, 200},
        // level 10: band 5, v 254
        {2, 95, 255, 1, 0},
        {3, 95, 254, 0, 255},
        {6, 95, 250, 250, 250},  // round(49.8) + 200
        // z max: level 11, v 381 is past the top of the scale
        {2, 100, 255, 0, 0},
        {3, 100, 255, 0, 255},
        {6, 100, 255, 255, 255},
        {7, 100, 0, 0, 0},
        // lithology and stratigraphy colours are drawn as cold to hot
        {4, 45, 0, 255, 128},
        {5, 45, 0, 255, 128},
    };
    for (const band_case& c : cases) {
        SCOPED_TRACE("scheme " + std::to_string(c.scheme) + " at " + num(c.z));
        EXPECT_EQ(colour_text(flat_colour(sink, c.scheme, 0, 100, 10, c.z)), colour_text(windows_rgb(c.r, c.g, c.b)));
    }
}

TEST_F(ReplayTest, LogicalFillsShowTheFalseColourBelowOneHalfAndTheTrueColourFromThere)
{
    // The scheme sets -0.5 .. 1.5 at 0.5 whatever the record says.
    for (double z : {-3.0, -0.5, 0.0, 0.49})
        EXPECT_EQ(flat_colour(sink, 8, 40, 70, 3, z), red) << z;
    for (double z : {0.5, 1.0, 1.5, 7.0})
        EXPECT_EQ(flat_colour(sink, 8, 40, 70, 3, z), blue) << z;
}

// z 0..10 at 0.001: 10,000 contours, 2,000 levels per band, so the step
// 255 / 2000 is 0: every level of a band has the band's first colour.
TEST_F(ReplayTest, MoreThan255LevelsPerBandGiveEachBandOneColour)
{
    const colour_level_scale scale(2, 10000, 0, 0);
    EXPECT_EQ(scale.levels_per_band(), 2000);
    EXPECT_EQ(scale.step(), 0);
    EXPECT_EQ(scale.last_step(), 0);
    EXPECT_EQ(flat_colour(sink, 2, 0, 10, 0.001, 0.0005), windows_rgb(255, 0, 255));
    EXPECT_EQ(flat_colour(sink, 2, 0, 10, 0.001, 1.9985), windows_rgb(255, 0, 255));
    EXPECT_EQ(flat_colour(sink, 2, 0, 10, 0.001, 2.0005), windows_rgb(0, 0, 255));
    EXPECT_EQ(flat_colour(sink, 2, 0, 10, 0.001, 9.9005), windows_rgb(255, 255, 0));

    // A triangle across the whole range is cut at every level between its
    // corners and covered exactly.
    sink.events.clear();
    sink.triangles.AddTriangle({0, 0, 0}, {10, 0, 10}, {0, 10, 0});
    sink.draw_color_fill(0, colour_scale_fields{.ZMin = 0, .ZMax = 10, .ColorScheme = 2, .ContourInterval = 0.001,
        .FalseColor = 0, .TrueColor = 0, .TableName = ""});
    double area = 0;
    for (const event& e : drawn()) area += area_of(e);
    EXPECT_NEAR(area, 50, 1e-6);
    EXPECT_GT(drawn().size(), 9999u);
}

TEST_F(ReplayTest, ColourFillGuardsEqualRangesAndIntervalsThatGiveNoBands)
{
    message_scope messages;
    // z min = z max on a multiple of the interval: no interval divides the
    // empty range, so every triangle gets the scale's bottom colour.
    EXPECT_EQ(flat_colour(sink, 2, 10, 10, 5, 10), windows_rgb(255, 0, 255));
    EXPECT_EQ(flat_colour(sink, 7, 10, 10, 5, 10), windows_rgb(255, 255, 255));
    EXPECT_TRUE(messages.messages.empty());

    // An interval of 0 draws nothing; the triangles stay for the caller.
    sink.events.clear();
    sink.triangles.Clear();
    sink.triangles.AddTriangle({0, 0, 1}, {1, 0, 2}, {0, 1, 3});
    sink.draw_color_fill(0, colour_scale_fields{.ZMin = 0, .ZMax = 10, .ColorScheme = 2, .ContourInterval = 0,
        .FalseColor = 0, .TrueColor = 0, .TableName = ""});
    EXPECT_TRUE(sink.events.empty());
    sink.triangles.Clear();

    // 0..1 at 5 becomes 0..5: one contour gives no levels per band, so the
    // interval is divided by 10.
    EXPECT_EQ(flat_colour(sink, 2, 0, 1, 5, 0.2), windows_rgb(128, 0, 255));
    ASSERT_EQ(messages.messages.size(), 1u);
    EXPECT_EQ(messages.messages[0].second, "Levels-per-band = 0.  Contour interval has been adjusted to 0.5");
}

// A test stand-in for the colour-fill table loader.
struct test_tables {
    std::map<std::string, colour_table> files;
    std::vector<std::string> asked;
    void install()
    {
        plot_hooks().colour_tables = {[this](std::string& name) {
                                       asked.push_back(name);
                                       return files.count(name) > 0;
                                   },
                                   [this](const std::string& name) { return files.at(name); }};
    }
};

// Triangles from another program's file may carry the null value at a
// corner (the triangle list refuses them); they are not drawn.
TEST_F(ReplayTest, TrianglesWithANullCornerAreNotDrawn)
{
    const TTriangleRec records[2] = {{{0, 0, 5}, {1, 0, null_value}, {0, 1, 5}}, {{0, 0, 5}, {1, 0, 15}, {0, 1, 25}}};
    for (int32_t scheme : {2, 0}) {
        SCOPED_TRACE("scheme " + std::to_string(scheme));
        test_tables tables;
        tables.files["all.tab"] = {{-1e30, 1e30, 0x000077}};
        tables.install();
        sink.events.clear();
        sink.triangles.assign(records, sizeof records);
        sink.draw_color_fill(0, colour_scale_fields{.ZMin = 0, .ZMax = 30, .ColorScheme = scheme, .ContourInterval = 10,
            .FalseColor = 0, .TrueColor = 0, .TableName = "all.tab"});
        double area = 0;
        for (const event& e : drawn()) area += area_of(e);
        EXPECT_NEAR(area, 0.5, 1e-12) << "only the second triangle";
    }
}

// A triangle from x 0 to 20 whose value is its x: z 0 at (0, 0), 20 at
// (20, 0) and 10 at (10, 10); its area is 100. The part with x below 5
// (and above 15) is a triangle of 12.5.
TEST_F(ReplayTest, TheTableSchemeClipsATriangleIntoOneToThreeFills)
{
    struct clip_case {
        const char* what;
        double low, high;
        size_t fills;
        double area;
    };
    const clip_case cases[] = {
        {"the whole triangle", 0, 20, 1, 100},
        {"outside", -10, -5, 0, 0},
        {"a corner only touches the range", 20, 30, 0, 0},
        {"the lowest corner's tip", -5, 5, 1, 12.5},
        {"the highest corner's tip, limits in either order", 30, 15, 1, 12.5},
        // The triangle is x high at x up to 10: 64 / 2 - 4 / 2.
        {"a band below the middle corner: a quadrilateral", 2, 8, 2, 30},
        {"a band around the middle corner: a pentagon", 5, 15, 3, 75},
        {"from the lowest to the middle corner", 0, 10, 1, 50},
    };
    for (const clip_case& c : cases) {
        SCOPED_TRACE(c.what);
        sink.events.clear();
        sink.triangles.Clear();
        sink.triangles.AddTriangle({0, 0, 0}, {20, 0, 20}, {10, 10, 10});
        sink.fill_from_colour_table(3, {{c.low, c.high, 0x0000AA}});
        const std::vector<event> fills = drawn();
        ASSERT_EQ(fills.size(), c.fills);
        double area = 0;
        for (const event& e : fills) {
            EXPECT_EQ(e.kind, "triangle");
            EXPECT_EQ(e.colour, 0x0000AA);
            EXPECT_EQ(e.layer, 3);
            area += area_of(e);
        }
        EXPECT_NEAR(area, c.area, 1e-9);
    }
}

TEST_F(ReplayTest, TableFillsComeFromTheInstalledLoaderAndFallBackToColdToHot)
{
    test_tables tables;
    tables.files["bands.tab"] = {{0, 10, 0x000011}, {10, 20, 0x000022}, {30, 40, 0x000033}};
    tables.install();
    status_capture status;
    sink.triangles.AddTriangle({0, 0, 0}, {20, 0, 20}, {10, 10, 10});
    sink.draw_color_fill(0, colour_scale_fields{.ZMin = 0, .ZMax = 20, .ColorScheme = 0, .ContourInterval = 5,
        .FalseColor = 0, .TrueColor = 0, .TableName = "bands.tab"});
    EXPECT_EQ(tables.asked, std::vector<std::string>{"bands.tab"});
    std::map<int32_t, double> area;
    for (const event& e : drawn()) area[e.colour] += area_of(e);
    EXPECT_EQ(area.size(), 2u) << "no triangle reaches the third range";
    EXPECT_NEAR(area[0x000011], 50, 1e-9);
    EXPECT_NEAR(area[0x000022], 50, 1e-9);
    EXPECT_TRUE(status.panel.saw("Loading color table ..."));
    EXPECT_TRUE(status.panel.saw("Done with triangles."));
    EXPECT_EQ(sink.triangles.Count(), 0);

    // A table that is not found: drawn cold to hot.
    sink.events.clear();
    EXPECT_EQ(flat_colour(sink, 0, 0, 100, 10, 45), windows_rgb(0, 255, 128));
    // The table files' own routines, on a file that does not exist: likewise.
    plot_hooks().colour_tables = {};
    EXPECT_EQ(flat_colour(sink, 0, 0, 100, 10, 45), windows_rgb(0, 255, 128));
}

// Continuous bands: the triangle (0,0,0) (20,0,20) (10,10,10) at interval
// 5 is cut at 5, 10 and 15 into four bands of areas 12.5, 37.5, 37.5 and
// 12.5, each drawn in its level's colour, the band holding the middle
// corner as a triangle and a quadrilateral.
TEST_F(ReplayTest, ContinuousFillsCutTrianglesAtEveryLevelBetweenTheirCorners)
{
    sink.triangles.AddTriangle({0, 0, 0}, {20, 0, 20}, {10, 10, 10});
    sink.draw_color_fill(0, colour_scale_fields{.ZMin = 0, .ZMax = 20, .ColorScheme = 6, .ContourInterval = 5,
        .FalseColor = 0, .TrueColor = 0, .TableName = ""});
    // N = 4, B = 1, step 255, last band 0 levels (step 255): levels 1..4
    // are bands 2..5 with v = 0: greys 50, 100, 150, 200.
    std::map<int32_t, double> area;
    std::map<int32_t, int> pieces;
    for (const event& e : drawn()) {
        area[e.colour] += area_of(e);
        ++pieces[e.colour];
    }
    const int32_t g50 = windows_rgb(50, 50, 50), g100 = windows_rgb(100, 100, 100), g150 = windows_rgb(150, 150, 150),
                  g200 = windows_rgb(200, 200, 200);
    ASSERT_EQ(area.size(), 4u);
    EXPECT_NEAR(area[g50], 12.5, 1e-9);
    EXPECT_NEAR(area[g100], 37.5, 1e-9);
    EXPECT_NEAR(area[g150], 37.5, 1e-9);
    EXPECT_NEAR(area[g200], 12.5, 1e-9);
    EXPECT_EQ(pieces[g50], 1);
    EXPECT_EQ(pieces[g100], 1) << "below the middle corner: one quadrilateral";
    EXPECT_EQ(pieces[g150], 1);
    EXPECT_EQ(pieces[g200], 1);

    // A triangle with two corners on a level and one below lies in the band
    // below that level.
    EXPECT_EQ(flat_colour(sink, 6, 0, 20, 5, 2.5), g50);
    sink.events.clear();
    sink.triangles.AddTriangle({0, 0, 7}, {1, 0, 10}, {0, 1, 10});
    sink.draw_color_fill(0, colour_scale_fields{.ZMin = 0, .ZMax = 20, .ColorScheme = 6, .ContourInterval = 5,
        .FalseColor = 0, .TrueColor = 0, .TableName = ""});
    ASSERT_EQ(drawn().size(), 1u);
    EXPECT_EQ(drawn()[0].colour, g100);
}

// ---- Legends and text tables ----

TEST_F(ReplayTest, TheLogicalColourLegendShowsTrueAndFalse)
{
    sink.draw_color_legend(legend_record<plot_color_legend_payload>(0, 0, 0, 40, 50, legend_frame{.PlotBorder = true,
        .BorderLtype = thin, .PlotTitle = false, .Title = ""}, legend_fields{.TitleWidth = 60, .TitleHeight = 20,
        .CellWidth = 10, .CellSpacing = 2, .LeftMargin = 5, .CenterMargin = 5,
        .RightMargin = 5}, colour_scale_fields{.ZMin = 0, .ZMax = 1, .ColorScheme = 8, .ContourInterval = 1,
        .FalseColor = red, .TrueColor = blue, .TableName = ""}, colour_legend_fields{.PlotRectangles = true,
        .RectangleLtype = thin, .PlotTicks = false, .TickLtype = thin, .ManualDecimals = false, .Decimals = 2}));
    ASSERT_EQ(sink.texts.Count(), 2);
    EXPECT_EQ(sink.texts.Get(0), "True (1)");
    EXPECT_EQ(sink.texts.Get(1), "False (0)");
    const std::vector<event> quads = sink.of("quad");
    ASSERT_EQ(quads.size(), 2u);
    EXPECT_EQ(quads[0].colour, blue);
    EXPECT_EQ(quads[1].colour, red);
    // Cell spacing 2% of 50 = 1; cells (50 - 3) / 2 = 23.5 high from the
    // top; the cell column starts at the left margin (5% of 40 = 2) and is
    // 10% of 40 = 4 wide.
    expect_point(quads[0].pts[0], 2, 25.5);
    expect_point(quads[0].pts[2], 6, 49);
    expect_point(quads[1].pts[0], 2, 1);
    expect_point(quads[1].pts[2], 6, 24.5);
    const std::vector<event> texts = sink.of("text");
    ASSERT_EQ(texts.size(), 2u);
    expect_point(texts[0].pts[0], 8, 37.25);  // cell right 6 + centre margin 2
    EXPECT_EQ(texts[0].text, "True (1)");
    // The frame comes first: a white polyfill of the four corners.
    ASSERT_EQ(sink.events[0].kind, "polyfill");
    EXPECT_EQ(sink.events[0].colour, white);
    EXPECT_EQ(sink.events[0].pts.size(), 4u);
    expect_point(sink.events[0].pts[1], 0, 50);
}

TEST_F(ReplayTest, AContinuousColourLegendLabelsEveryLevelOfItsColumn)
{
    // 0..100 at 25: labels from the top, the column filled through the
    // colour fill, the labels at equal steps down the column.
    sink.draw_color_legend(legend_record<plot_color_legend_payload>(0, 0, 0, 40, 100, legend_frame{.PlotBorder = false,
        .BorderLtype = thin, .PlotTitle = true, .Title = "Depth"}, legend_fields{.TitleWidth = 60, .TitleHeight = 10,
        .CellWidth = 10, .CellSpacing = 2, .LeftMargin = 5, .CenterMargin = 5,
        .RightMargin = 5}, colour_scale_fields{.ZMin = 0, .ZMax = 100, .ColorScheme = 2, .ContourInterval = 25,
        .FalseColor = 0, .TrueColor = 0, .TableName = ""}, colour_legend_fields{.PlotRectangles = true,
        .RectangleLtype = lt(0, 1, 7), .PlotTicks = true, .TickLtype = lt(0, 1, 9), .ManualDecimals = true,
        .Decimals = 0}));
    std::vector<std::string> labels;
    for (int64_t i = 0; i < sink.texts.Count(); ++i) labels.push_back(sink.texts.Get(i));
    EXPECT_EQ(labels, (std::vector<std::string>{"100", "75", "50", "25", "0"}));
    const std::vector<event> texts = sink.of("text");
    ASSERT_EQ(texts.size(), 6u);
    EXPECT_EQ(texts[0].text, "Depth");
    expect_point(texts[0].pts[0], 20, 95);
    const double top = texts[1].pts[0].y, bottom = texts[5].pts[0].y;
    for (int k = 1; k <= 5; ++k) EXPECT_NEAR(texts[k].pts[0].y, top - (k - 1) * (top - bottom) / 4, 1e-9);
    // Four bands of the column: cold to hot over 0..100 at 25.
    std::set<int32_t> colours;
    double area = 0;
    for (const event& e : drawn())
        if (e.kind == "triangle" || e.kind == "quad") {
            colours.insert(e.colour);
            area += area_of(e);
        }
    EXPECT_EQ(colours.size(), 4u);
    EXPECT_NEAR(area, 4 * (top - bottom), 1e-9) << "the column is 4 wide and runs from the first label to the last";
    // Ticks: one per label, half the centre margin long.
    int ticks = 0;
    for (const event& e : sink.of("line"))
        if (e.colour == 9) {
            ++ticks;
            EXPECT_NEAR(e.pts[1].x - e.pts[0].x, 1, 1e-9);
        }
    EXPECT_EQ(ticks, 5);
}

TEST_F(ReplayTest, ColourLegendGuards)
{
    // z min = z max: one label, at the middle of the column.
    sink.draw_color_legend(legend_record<plot_color_legend_payload>(0, 0, 0, 40, 100, legend_frame{.PlotBorder = false,
        .BorderLtype = thin, .PlotTitle = false, .Title = ""}, legend_fields{.TitleWidth = 60, .TitleHeight = 10,
        .CellWidth = 10, .CellSpacing = 2, .LeftMargin = 5, .CenterMargin = 5,
        .RightMargin = 5}, colour_scale_fields{.ZMin = 50, .ZMax = 50, .ColorScheme = 2, .ContourInterval = 25,
        .FalseColor = 0, .TrueColor = 0, .TableName = ""}, colour_legend_fields{.PlotRectangles = false,
        .RectangleLtype = thin, .PlotTicks = false, .TickLtype = thin, .ManualDecimals = true, .Decimals = 0}));
    ASSERT_EQ(sink.texts.Count(), 1);
    EXPECT_EQ(sink.texts.Get(0), "50");
    // An interval of 0: no levels at all.
    sink.events.clear();
    sink.draw_color_legend(legend_record<plot_color_legend_payload>(0, 0, 0, 40, 100, legend_frame{.PlotBorder = true,
        .BorderLtype = thin, .PlotTitle = false, .Title = ""}, legend_fields{.TitleWidth = 60, .TitleHeight = 10,
        .CellWidth = 10, .CellSpacing = 2, .LeftMargin = 5, .CenterMargin = 5,
        .RightMargin = 5}, colour_scale_fields{.ZMin = 0, .ZMax = 100, .ColorScheme = 2, .ContourInterval = 0,
        .FalseColor = 0, .TrueColor = 0, .TableName = ""}, colour_legend_fields{.PlotRectangles = false,
        .RectangleLtype = thin, .PlotTicks = false, .TickLtype = thin, .ManualDecimals = true, .Decimals = 0}));
    EXPECT_EQ(sink.texts.Count(), 0);
    EXPECT_EQ(sink.events.size(), 1u) << "only the frame";
    // An interval too small to move values this large: z max minus the
    // interval is z max again, so the labels are bounded by the level
    // count (none here), not by reaching z min.
    sink.events.clear();
    sink.draw_color_legend(legend_record<plot_color_legend_payload>(0, 0, 0, 40, 100, legend_frame{.PlotBorder = false,
        .BorderLtype = thin, .PlotTitle = false, .Title = ""}, legend_fields{.TitleWidth = 60, .TitleHeight = 10,
        .CellWidth = 10, .CellSpacing = 2, .LeftMargin = 5, .CenterMargin = 5,
        .RightMargin = 5}, colour_scale_fields{.ZMin = 1e20, .ZMax = 1e20, .ColorScheme = 2, .ContourInterval = 1,
        .FalseColor = 0, .TrueColor = 0, .TableName = ""}, colour_legend_fields{.PlotRectangles = false,
        .RectangleLtype = thin, .PlotTicks = false, .TickLtype = thin, .ManualDecimals = true, .Decimals = 0}));
    EXPECT_GE(sink.texts.Count(), 1);
    EXPECT_LE(sink.texts.Count(), 2);
}

TEST_F(ReplayTest, ATableColourLegendHasOneCellPerEntry)
{
    test_tables tables;
    tables.files["t.tab"] = {{0, 10, 0x000011}, {10, 25.5, 0x000022}};
    tables.install();
    sink.draw_color_legend(legend_record<plot_color_legend_payload>(0, 0, 0, 40, 50, legend_frame{.PlotBorder = false,
        .BorderLtype = thin, .PlotTitle = false, .Title = ""}, legend_fields{.TitleWidth = 60, .TitleHeight = 20,
        .CellWidth = 10, .CellSpacing = 2, .LeftMargin = 5, .CenterMargin = 5,
        .RightMargin = 5}, colour_scale_fields{.ZMin = 0, .ZMax = 1, .ColorScheme = 0, .ContourInterval = 1,
        .FalseColor = 0, .TrueColor = 0, .TableName = "t.tab"}, colour_legend_fields{.PlotRectangles = false,
        .RectangleLtype = thin, .PlotTicks = false, .TickLtype = thin, .ManualDecimals = true, .Decimals = 1}));
    ASSERT_EQ(sink.texts.Count(), 2);
    EXPECT_EQ(sink.texts.Get(0), "0.0 - 10.0");
    EXPECT_EQ(sink.texts.Get(1), "10.0 - 25.5");
    const std::vector<event> quads = sink.of("quad");
    ASSERT_EQ(quads.size(), 2u);
    EXPECT_EQ(quads[0].colour, 0x000011);
    EXPECT_EQ(quads[1].colour, 0x000022);
}

TEST_F(ReplayTest, PatternLegendCellsDividersAndLabels)
{
    sink.legend_entries.AddEntry(0xFFFF00, 0x0000FF, 12, 2.5, 3, "  Sand  ");
    sink.legend_entries.AddEntry(0x00FFFF, 0x00FF00, 40, 1.5, 1, "Gravel");
    // Box 0..50 x 0..100; title 20% of the height, cells 10% of the width,
    // spacing 5% of the height, margins 4% of the width.
    sink.draw_pattern_legend(legend_record<plot_pattern_legend_payload>(0, 0, 0, 50, 100, legend_frame{.PlotBorder = true,
        .BorderLtype = lt(0, 2, 5), .PlotTitle = true, .Title = "Lithology"}, legend_fields{.FillBG = true,
        .PlotPatterns = true, .TitleWidth = 80, .TitleHeight = 20, .CellWidth = 10, .CellSpacing = 5, .LeftMargin = 4,
        .CenterMargin = 4, .RightMargin = 4, .PlotDividers = true}));
    const std::vector<event> fills = sink.of("polyfill");
    ASSERT_EQ(fills.size(), 3u) << "the frame and one cell per entry";
    // Body from 80 down; cells (80 - 3 x 5) / 2 = 32.5 high.
    expect_point(fills[1].pts[0], 2, 42.5);
    expect_point(fills[1].pts[2], 7, 75);
    expect_point(fills[2].pts[0], 2, 5);
    expect_point(fills[2].pts[2], 7, 37.5);
    EXPECT_EQ(fills[1].colour, 0xFFFF00);
    EXPECT_NE(fills[1].line.find("pattern=1 #12 solid/3/#FF0000 density=2.5"), std::string::npos) << fills[1].line;
    // Lines: under the title, and one divider in the middle of the spacing
    // between the cells.
    const std::vector<event> lines = sink.of("line");
    ASSERT_EQ(lines.size(), 2u);
    expect_point(lines[0].pts[0], 0, 80);
    expect_point(lines[1].pts[0], 0, 40);
    expect_point(lines[1].pts[1], 50, 40);
    const std::vector<event> texts = sink.of("text");
    ASSERT_EQ(texts.size(), 3u);
    EXPECT_EQ(texts[1].text, "  Sand  ");
    expect_point(texts[1].pts[0], 9, 58.75);
    EXPECT_DOUBLE_EQ(texts[1].height, texts[2].height);
    EXPECT_LE(texts[1].height, 32.5);

    // Without entries nothing is drawn.
    sink.events.clear();
    sink.legend_entries.Clear();
    sink.draw_pattern_legend(legend_record<plot_pattern_legend_payload>(0, 0, 0, 50, 100, legend_frame{.PlotBorder = true,
        .BorderLtype = thin, .PlotTitle = true, .Title = "x"}, legend_fields{.FillBG = true, .PlotPatterns = true,
        .TitleWidth = 80, .TitleHeight = 20, .CellWidth = 10, .CellSpacing = 5, .LeftMargin = 4, .CenterMargin = 4,
        .RightMargin = 4, .PlotDividers = true}));
    EXPECT_TRUE(sink.events.empty());
}

TEST_F(ReplayTest, TextTableRowsColumnsAndDividers)
{
    sink.table_rows.AddRow("Depth", "12.5 m");
    sink.table_rows.AddRow("Water level", "3 m");
    sink.table_rows.AddRow("Driller", "Hansen");
    // 0..60 x 0..40 with a title: four rows of 10.
    sink.draw_text_table(0, 0, 0, 60, 40, text_table_fields{.PlotBorder = true, .BorderLtype = thin,
        .PlotTitle = true, .Title = "Well BH-7", .TitleColor = red, .PlotHorzDividers = true,
        .HorzDividerLtype = lt(0, 1, 3), .PlotVertDividers = true, .VertDividerLtype = lt(0, 1, 4), .LeftJustify = 0,
        .LeftColor = 0x111111, .RightJustify = 2, .RightColor = 0x222222});
    const std::vector<event> texts = sink.of("text");
    ASSERT_EQ(texts.size(), 7u);
    EXPECT_EQ(texts[0].text, " Well BH-7 ");
    expect_point(texts[0].pts[0], 30, 35);
    EXPECT_EQ(texts[0].colour, red);
    // The boundary divides the width as the widest texts " Water level "
    // and " Hansen " do.
    const double title_h = texts[0].height;
    const double wl = sink.text_width_at_public(" Water level ", title_h);
    const double wr = sink.text_width_at_public(" Hansen ", title_h);
    const double boundary = 60 * wl / (wl + wr);
    expect_point(texts[1].pts[0], 0, 25);
    EXPECT_EQ(texts[1].text, " Depth ");
    EXPECT_EQ(texts[1].h_align, 0);
    EXPECT_EQ(texts[1].colour, 0x111111);
    expect_point(texts[2].pts[0], 60, 25);
    EXPECT_EQ(texts[2].h_align, 2);
    expect_point(texts[6].pts[0], 60, 5);
    // Frame polyfill, then the line under the title, two row dividers and
    // the vertical divider up to the first row.
    const std::vector<event> lines = sink.of("line");
    ASSERT_EQ(lines.size(), 4u);
    expect_point(lines[0].pts[0], 0, 30);
    EXPECT_EQ(lines[1].colour, 3);
    expect_point(lines[1].pts[0], 0, 20);
    expect_point(lines[2].pts[0], 0, 10);
    EXPECT_EQ(lines[3].colour, 4);
    expect_point(lines[3].pts[0], boundary, 0);
    expect_point(lines[3].pts[1], boundary, 30);
}

TEST_F(ReplayTest, LegendsGolden)
{
    test_tables tables;
    tables.files["bands.tab"] = {{0, 50, 0x0000FF}, {50, 100, 0x00FF00}, {100, 150, 0xFF0000}};
    tables.install();
    w->begin_plot(path("legends.vs6"));
    double x = 0;
    for (int scheme : {0, 2, 3, 6, 7, 8}) {
        w->write_color_legend(legend_record<plot_color_legend_payload>(0, x, 0, x + 40, 80, legend_frame{.PlotBorder = true,
            .BorderLtype = thin, .PlotTitle = true,
            .Title = "Scheme " + std::to_string(scheme)}, legend_fields{.TitleWidth = 60, .TitleHeight = 15,
            .CellWidth = 15, .CellSpacing = 2, .LeftMargin = 5, .CenterMargin = 5,
            .RightMargin = 5}, colour_scale_fields{.ZMin = 0, .ZMax = 150, .ColorScheme = scheme, .ContourInterval = 25,
            .FalseColor = red, .TrueColor = blue,
            .TableName = "bands.tab"}, colour_legend_fields{.PlotRectangles = true,
            .RectangleLtype = lt(0, 1, 0x808080), .PlotTicks = true, .TickLtype = thin, .ManualDecimals = false,
            .Decimals = 2}), true);
        x += 50;
    }
    w->legend_entries.AddEntry(0xFFFFFF, 0, 5, 3, 1, "Clay");
    w->legend_entries.AddEntry(0x00FFFF, 0x0000FF, 9, 2, 2, "Sand and gravel");
    w->legend_entries.AddEntry(0xC0C0C0, 0x404040, 21, 1, 1, "Bedrock");
    w->write_pattern_legend(legend_record<plot_pattern_legend_payload>(0, 0, -60, 40, -10, legend_frame{.PlotBorder = true,
        .BorderLtype = thin, .PlotTitle = true, .Title = "Lithology"}, legend_fields{.FillBG = true,
        .PlotPatterns = true, .TitleWidth = 60, .TitleHeight = 15, .CellWidth = 15, .CellSpacing = 2, .LeftMargin = 5,
        .CenterMargin = 5, .RightMargin = 5, .PlotDividers = true}), true);
    w->table_rows.AddRow("Project", "Riverside");
    w->table_rows.AddRow("Date", "2026-12-15");
    w->write_text_table(0, 50, -60, 110, -10, text_table_fields{.PlotBorder = true, .BorderLtype = thin,
        .PlotTitle = true, .Title = "Title block", .TitleColor = 0, .PlotHorzDividers = true,
        .HorzDividerLtype = thin, .PlotVertDividers = true, .VertDividerLtype = thin, .LeftJustify = 1,
        .LeftColor = 0, .RightJustify = 0, .RightColor = 0}, true);
    w->finish();
    replay(path("legends.vs6"));
    expect_golden(sink.lines(), "legends.txt");
}

} // namespace
