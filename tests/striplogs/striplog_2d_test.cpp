// The 2D striplog renderer: the column layout read from LOG2D, the
// mapping of depths and offsets into section coordinates (checked against
// hand-worked values for vertical and inclined holes), the profile clip
// and elevation window, the primitives, the depth bar and axis, and the
// lithology, stratigraphy and well-construction columns read from a
// project database, each checked on the records of the written plot.
#include "striplogs/striplog_2d.h"

#include <gtest/gtest.h>

#include <QDate>
#include <QImage>
#include <QLocale>

#include <cmath>
#include <fstream>
#include <functional>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "boreholedb/data_module.h"
#include "boreholedb/project_dimensions.h"
#include "boreholedb/well_picks.h"
#include "core/geometry.h"
#include "core/globals.h"
#include "core/ini_store.h"
#include "core/variable_table.h"
#include "core/message_box.h"
#include "core/number_text.h"
#include "core/run_context.h"
#include "core/settings_store.h"
#include "core/status.h"
#include "platform/database.h"
#include "platform/record_set.h"
#include "plotfile/diagram_writer.h"
#include "tests/boreholedb/project_test_support.h"
#include "striplogs/scaling_table.h"
#include "tests/striplogs/extractor_test_support.h"
#include "tests/striplogs/log_paths_support.h"
#include "tests/support/test_env.h"

namespace {

using log_paths::straight_path;
using log_paths::vertical_path;

// The trailing slash matters because file names are appended directly. The writer, the recorder
// and the settings all take the pattern and symbol tables from this folder, so what is written and
// what is replayed rest on the same tables.
const std::string system_folder_2d = std::string(OV_SOURCE_DIR) + "/System/";

// One record of the written plot as the replay hands it over.
struct plot_item {
    // The tag is compared as an exact string by plot_recorder::of, so a misspelt kind gives an
    // empty list and no error. Circle, symbol and raster records carry tags of their own too.
    std::string kind;  // polyline, polyfill, line, text, scalebar
    // What the points mean depends on the kind: all vertices for a polyline or polyfill, start and
    // end for a line or scale bar, one anchor for a text, circle or symbol, and the minimum and
    // maximum corners for a raster.
    std::vector<xy_point> pts;
    TLineTypeRec line;
    polyfill_fields fill;
    scalebar_fields bar;
    std::string text;
    double height = 0, angle = 0;
    // The colour here is a text's colour or a circle's fill colour. Line and outline colours are
    // in line.colour, and a polyfill's background is in fill.BackgroundColour, so a check on the
    // wrong member silently sees 0.
    int h_align = 0, v_align = 0, colour = 0, layer = -1;
    circle_fields circle;
    raster_fields raster;
    int symbol = 0;
    // Filled for symbols alone. The width of a drawn line is line.width.
    double width = 0;
};

// Reads a finished plot back. The caller sets file_name and calls replay(), which hands each
// record to one of the draw_ overrides below; each override appends a plot_item, so items keeps
// the order in which the records were written and tests can check what lies over what.
class plot_recorder : public g_primal_object {
public:
    // The base class is given the same pattern and symbol tables as the fixture's writer.
    plot_recorder() : g_primal_object(system_folder_2d + "ov_pat.pat", system_folder_2d + "ov_sym.sym") {}
    std::vector<plot_item> items;

    // Returns copies in written order, so index k is the k-th record of that kind whatever lies
    // between. The copies stay usable after the recorder is gone, at the cost of a new vector on
    // each call, which is why tests keep the result in a local.
    std::vector<plot_item> of(const std::string& kind) const
    {
        std::vector<plot_item> out;
        for (const plot_item& i : items)
            if (i.kind == kind) out.push_back(i);
        return out;
    }
    // The vertices of a polyline or polyfill arrive through the inherited points member and not as
    // an argument. They must therefore be copied inside the callback, while the buffer still
    // belongs to the current record.
    std::vector<xy_point> point_list()
    {
        std::vector<xy_point> p;
        for (int64_t i = 0; i < points.Count(); ++i) p.push_back(points.Get(i));
        return p;
    }
    // The polyline_fields argument is left unnamed and not kept, so a test can check a polyline's
    // layer, line type and vertices but nothing held in those fields.
    void draw_polyline(int32_t layer, const TLineTypeRec& line_type, const polyline_fields&) override
    {
        plot_item i;
        i.kind = "polyline";
        i.layer = layer;
        i.line = line_type;
        i.pts = point_list();
        items.push_back(i);
    }
    // The outline style is kept whether or not it is used; fill.Border tells whether the outline
    // is wanted. A test of borders has to look at both.
    void draw_polyfill(int32_t layer, const TLineTypeRec& outline, const polyfill_fields& fill) override
    {
        plot_item i;
        i.kind = "polyfill";
        i.layer = layer;
        i.line = outline;
        i.fill = fill;
        i.pts = point_list();
        items.push_back(i);
    }
    void draw_line(int32_t layer, const TLineTypeRec& line_type, double x1, double y1, double x2, double y2) override
    {
        plot_item i;
        i.kind = "line";
        i.layer = layer;
        i.line = line_type;
        i.pts = {{x1, y1}, {x2, y2}};
        items.push_back(i);
    }
    // The two unnamed parameters are dropped. To check them, plot_item needs new members filled
    // here.
    void draw_text(int32_t layer, int32_t h_align, double x, double y, double height, double angle, int32_t v_align,
                   int32_t colour, bool, int32_t, const std::string& text) override
    {
        plot_item i;
        i.kind = "text";
        i.layer = layer;
        i.pts = {{x, y}};
        i.height = height;
        i.angle = angle;
        i.h_align = h_align;
        i.v_align = v_align;
        i.colour = colour;
        i.text = text;
        items.push_back(i);
    }
    // The disc's radius stays inside circle.Radius, while its fill colour is copied to colour, the
    // same member that texts use.
    void draw_circle(int32_t layer, const xy_point& centre, const circle_fields& circle, int32_t fill_colour) override
    {
        plot_item i;
        i.kind = "circle";
        i.layer = layer;
        i.pts = {centre};
        i.circle = circle;
        i.colour = fill_colour;
        items.push_back(i);
    }
    // The rotation is stored in angle and the symbol's table number in symbol, so of("symbol") can
    // be checked with the same members as texts where they overlap.
    void draw_symbol(int32_t layer, const TLineTypeRec& line_type, double x, double y, int32_t number, double width,
                     double height, double rotation, bool) override
    {
        plot_item i;
        i.kind = "symbol";
        i.layer = layer;
        i.line = line_type;
        i.pts = {{x, y}};
        i.symbol = number;
        i.width = width;
        i.height = height;
        i.angle = rotation;
        items.push_back(i);
    }
    // Corner order matters to the picture test, which reads pts[0].y as the lower elevation and
    // pts[1].y as the upper one.
    void draw_raster(int32_t layer, double x_min, double y_min, double x_max, double y_max,
                     const raster_fields& raster) override
    {
        plot_item i;
        i.kind = "raster";
        i.layer = layer;
        i.pts = {{x_min, y_min}, {x_max, y_max}};
        i.raster = raster;
        items.push_back(i);
    }
    void draw_scalebar(int32_t layer, const xy_point& start, const xy_point& end, const scalebar_fields& bar) override
    {
        plot_item i;
        i.kind = "scalebar";
        i.layer = layer;
        i.pts = {start, end};
        i.bar = bar;
        items.push_back(i);
    }
};

// Every LOG2D key the renderer reads, with every column off and plain
// styles, so that a test sets only what it looks at.
void write_log2d_defaults()
{
    // The store must already exist when this runs, which is why SetUp calls it after the user
    // folder and the data module are ready. The reference must not outlive a replacement of
    // settings_store, as one of the tests makes.
    ini_store& s = *settings_store;
    // The lengths are per cent of the diagonal of the project box.
    s.write_integer("GENERAL", "DIAGRAM_UNIT_SCHEME", 1);
    const std::string l = "LOG2D";
    for (int slot = 0; slot < striplog_slot_count; ++slot) {
        // A slot without a stem has no keys of its own. Writing it anyway would produce keys such
        // as "PLOT_" that belong to no column.
        const std::string st = striplog_slot_stem(slot);
        if (st.empty()) continue;
        s.write_bool(l, "PLOT_" + st, false);
        // Using the slot number as position gives the columns distinct places in slot order, so a
        // test that turns on several columns without calling column() still gets a definite
        // layout.
        s.write_integer(l, st + "_COLUMN_POSITION", slot);
        s.write_float(l, st + "_COLUMN_MARGIN", 0);
        s.write_float(l, st + "_COLUMN_WIDTH", 10);
        s.write_string(l, st + "_COLUMN_TITLE", "");
        // Font strings hold the name, height, colour and angle in that order. In "Arial/2/0/90"
        // the height is 2 per cent, the colour 0 and the angle 90; only the height is scaled by
        // the renderer.
        s.write_string(l, st + "_COLUMN_TITLE_FONT", "Arial/2/0/90");
        s.write_float(l, st + "_COLUMN_TITLE_OFFSET", 1);
        s.write_bool(l, st + "_COLUMN_PERIMETER", false);
        s.write_string(l, st + "_COLUMN_PERIMETER_LTYPE", "SOLID/1/0");
        s.write_bool(l, st + "_GRID", false);
        s.write_integer(l, st + "_GRID_INTERVALS", 2);
        s.write_string(l, st + "_GRID_LTYPE", "DOT/1/0");
        s.write_bool(l, st + "_GRID_FOREGROUND", false);
    }
    s.write_bool(l, "PLOT_TITLE", false);
    s.write_string(l, "TITLE_FONT", "Arial/3/0/90");
    s.write_float(l, "TITLE_OFFSET", 2);
    s.write_string(l, "AXIS_LTYPE", "SOLID/2/255");
    s.write_bool(l, "AUTOMATIC_DEPTHBAR", false);
    // An interval of 10 gives major depths 0, 10, 20 and a minor interval of 2. Tests that count
    // ticks or labels on a hole 25 deep rely on this value.
    s.write_float(l, "DEPTHBAR_INTERVAL", 10);
    s.write_string(l, "DEPTHBAR_FONT", "Arial/2/0/90");
    for (const char* stem : {"LITH", "STRAT", "HYDROSTRAT", "CONSTRUCTION", "IDATA_1", "IDATA_2", "IDATA_3", "IDATA_4"}) {
        const std::string st = stem;
        for (const char* k : {"_TEXT_PLOT_DEPTHS", "_TEXT_PLOT_THICKNESSES", "_TEXT_PLOT_KEYWORDS", "_TEXT_PLOT_BORDERS"})
            s.write_bool(l, st + k, false);
        s.write_string(l, st + "_TEXT_FONT", "Arial/2/0/90");
    }
    // Lithology is the one interval column here with a separate comment switch; the others have
    // the four common flags written in the loop above.
    s.write_bool(l, "LITH_TEXT_PLOT_COMMENTS", false);
    // The key names count tracks from 1 to 4, while the renderer's arrays and draw_idata_track()
    // count from 0: IDATA_1 is track index 0.
    for (int i = 1; i <= 4; ++i) {
        for (const char* kind : {"IDATA_", "PDATA_"}) {
            const std::string st = kind + std::to_string(i);
            // Style 0 draws no bars at all, so a test of bars has to set _FILL_STYLE as well as
            // turn the column on.
            for (const char* k : {"_TRACK", "_TEXT_DECIMALS", "_SCALE_TYPE", "_FILL_STYLE", "_FILL_COLOR"})
                s.write_integer(l, st + k, 0);
            for (const char* k : {"_FILTER_DATA", "_REMOVE_LOWS", "_REMOVE_HIGHS", "_CLIP", "_RESAMPLE",
                                  "_WEIGHTED_AVERAGE", "_WHITE_BACKGROUND", "_BORDER", "_LEFT_TO_RIGHT", "_AUTOSCALE",
                                  "_FILL", "_LINE"})
                s.write_bool(l, st + k, false);
            for (const char* k : {"_LOW_CUTOFF", "_LOW_REPLACEMENT", "_HIGH_CUTOFF", "_HIGH_REPLACEMENT", "_MIN",
                                  "_MAX", "_RESAMPLE_INTERVAL"})
                s.write_float(l, st + k, 0);
            // Pattern strings hold the pattern number, its size, a colour, the line colour and the
            // line width, separated by slashes. Here that is pattern 1 at size 3 with lines of
            // colour 0 and width 1.
            s.write_string(l, st + "_PATTERN", "1/3/16777215/0/1");
            s.write_string(l, st + "_BORDER_STYLE", "SOLID/1/0");
            s.write_string(l, st + "_LTYPE", "SOLID/1/0");
            // The scaling table's name goes into the TABLES section, not LOG2D, although its key
            // is made from the same stem.
            s.write_string("TABLES", st + "_SCALE_TABLE", "");
        }
    }
    for (const char* stem : {"FRACTURES", "VECTORS"}) {
        const std::string st = stem;
        // Stored as a percentage like the other lengths. The options keep it as 1, and the
        // renderer turns it into 1 x s().
        s.write_float(l, st + "_TADPOLE_RADIUS", 1);
        s.write_integer(l, st + "_TADPOLE_FILL_COLOR", 0);
        s.write_string(l, st + "_TADPOLE_BORDER_LTYPE", "SOLID/1/0");
        s.write_string(l, st + "_TADPOLE_TAIL_LTYPE", "SOLID/1/0");
    }
    for (const char* stem : {"FRACTURE_TEXT", "VECTOR_TEXT"}) {
        const std::string st = stem;
        s.write_string(l, st + "_FONT", "Arial/2/0/90");
        // The blank at the end of each prefix is part of the label. The pieces are joined without
        // any spacing, so azimuth 90 and inclination 45 give "Az 90/In 45".
        s.write_string(l, st + "_AZIMUTH_PREFIX", "Az ");
        s.write_string(l, st + "_INCLINATION_PREFIX", "In ");
        s.write_string(l, st + "_SEPARATOR", "/");
    }
    s.write_integer(l, "AQUIFERS_COLOR", 0);
    for (const char* k : {"PLOT_AQUIFER_RECTANGLES", "CLIP_AQUIFERS", "PLOT_AQUIFER_LEADER_LINES",
                          "CENTER_AQUIFER_LABELS", "PLOT_PATTERN_BORDERS", "SYMBOL_TEXT_PLOT_LEADERS"})
        s.write_bool(l, k, false);
    for (const char* k : {"AQUIFER_FONT", "PATTERN_FONT", "SYMBOL_TEXT_FONT"}) s.write_string(l, k, "Arial/2/0/90");
    s.write_integer(l, "SYMBOL_TEXT_LEADER_COLOR", 0);
    s.write_integer(l, "VIEW_DIRECTION", 0);
    // The profile distance has its own section. With 5, a borehole exactly 5 off the line is still
    // drawn; the project's BH-3, at northing 205 beside a line at 200, sits on that limit.
    s.write_float("LOG_PROFILE", "CLIP_DISTANCE", 5);
    // While ACTIVE is false the two elevations are ignored, so 0 and 0 do not describe an empty
    // window. A test that turns the window on has to set both elevations.
    s.write_bool("LOG_CLIP", "ACTIVE", false);
    s.write_float("LOG_CLIP", "TOP_ELEVATION", 0);
    s.write_float("LOG_CLIP", "BASE_ELEVATION", 0);
    s.write_string("TABLES", "PATTERN_TABLE", system_folder_2d + "ov_pat.pat");
    s.write_string("TABLES", "SYMBOL_TABLE", system_folder_2d + "ov_sym.sym");
    // Fixes the sampling step along the path at 1 unit. Expected vertex counts follow from it: a
    // hole 3 deep gives stations 0, 1, 2, 3, and a window's start is raised by 1.
    s.write_bool("LOG_OPS", "AUTOMATIC_RESOLUTION", false);
    s.write_float("LOG_OPS", "RESOLUTION", 1);
    s.write_string("TABLES", "COLOR_NAME_TABLE", system_folder_2d + "color_names.tab");
}

// Sets the four layout keys of one column and leaves its title, grid and frame as they were. The
// renderer reads its options when it is constructed, so this must come before the
// borehole_object_2d is made; an existing one does not change.
void column(const std::string& stem, bool on, int position, double margin, double width)
{
    settings_store->write_bool("LOG2D", "PLOT_" + stem, on);
    settings_store->write_integer("LOG2D", stem + "_COLUMN_POSITION", position);
    settings_store->write_float("LOG2D", stem + "_COLUMN_MARGIN", margin);
    settings_store->write_float("LOG2D", stem + "_COLUMN_WIDTH", width);
}

// Builds a borehole record by hand, so the geometry tests need no database row. The id must match
// the project's BhId where a column is read from the database, and the orientation decides which
// kind of depth bar is drawn.
log_borehole hole(double e, double n, double elevation, double total, int orientation = 1, int64_t id = 1,
                  const std::string& name = "BH-1")
{
    log_borehole b;
    b.BhId = id;
    b.Name = name;
    b.Easting = e;
    b.Northing = n;
    b.Elevation = elevation;
    b.TotalDepth = total;
    b.Orientation = orientation;
    return b;
}

// Gives each test an empty project, a full set of default options, a message collector and an open
// plot. A test changes settings, makes a renderer, begins a borehole, draws, then calls replay()
// to look at the written records.
struct Striplog2D : ::testing::Test {
    std::string folder;
    std::unique_ptr<message_scope> messages;
    std::unique_ptr<g_object> writer;
    std::string plot;
    // The order counts. The data module needs the project folder, the defaults need the settings
    // store, and the message scope comes after both so that it collects only what the test itself
    // causes. The writer is opened last.
    void SetUp() override
    {
        project_test::prepare_user_folder();
        folder = project_test::new_project_folder("Striplog2D");
        project_test::start_data_module(folder);
        write_log2d_defaults();
        messages = std::make_unique<message_scope>();
        plot = folder + "/log.vs6";
        writer = std::make_unique<g_object>(system_folder_2d + "ov_pat.pat", system_folder_2d + "ov_sym.sym");
        writer->begin_plot(plot);
    }
    // Takes things down in the reverse order: the writer and the message scope go while the data
    // module is still there.
    void TearDown() override
    {
        writer.reset();
        messages.reset();
        project_test::end_data_module();
    }
    // One per cent of the diagram size, the factor from LOG2D lengths to plot units. A column of
    // width 10 is thus 10 x s() wide. It is asked for each time because the size comes from the
    // project and the settings.
    double s() const { return project_diagram_size() * 0.01; }
    // Runs one or more statements and refreshes the data module so that its sets see the new rows.
    // The ASSERT macros leave only this helper: after a failure the test goes on, with its later
    // checks failing as well.
    void sql(const std::string& text)
    {
        ASSERT_TRUE(dm->connection().execute(text)) << dm->connection().last_error();
        ASSERT_EQ(dm->RefreshDatabase(), 1);
    }
    // The plot's records as written.
    std::unique_ptr<plot_recorder> replay()
    {
        // The plot must be finished before it can be read back. Nothing more may be drawn until
        // writer->begin_plot is called again, which is why tests that draw in a loop open the plot
        // anew on each pass.
        writer->finish();
        auto r = std::make_unique<plot_recorder>();
        r->file_name = plot;
        // EXPECT and not ASSERT, because the ASSERT macros need a function returning void. An
        // unreadable plot is reported here and the recorder comes back with whatever it had read.
        EXPECT_TRUE(r->replay().text.empty());
        return r;
    }
    // Mode 1 with view direction 0 for a hole begun directly: the section
    // line runs west to east through the collar, which lies at plot x
    // 1,500,000.
    void begin(borehole_object_2d& o, const log_borehole& b, std::unique_ptr<TWorm> path)
    {
        // The line is 3,000,000 long with the collar halfway, so the collar's distance along it is
        // 1,500,000. The last argument turns the profile clip off.
        o.begin_borehole(*writer, b, std::move(path), 1, b.Easting - 1500000, b.Northing, b.Easting + 1500000,
                         b.Northing, false);
    }
};

// Half the length of the section line made by begin(); the two must be changed together. Expected
// plot x values are written as this plus an offset across the log.
constexpr double collar_x = 1500000;

// ---- The option set and the column layout ----

TEST_F(Striplog2D, ColumnsAreLaidOutInPositionOrderAroundTheAxis)
{
    struct layout_case {
        bool axis_on;
        // DEPTHBAR, AXIS, LITH expected left edges and right edges in
        // units of the scale.
        double bar_left, bar_right, axis_centre, lith_left, lith_right;
    };
    // DEPTHBAR (position 1, margin 0, width 10), AXIS (2, margin 1,
    // width 0), LITH (3, margin 2, width 20): running x 0..10, axis at 11,
    // lithology 13..33; everything then shifted by the axis centre.
    const layout_case cases[] = {
        {true, -11, -1, 0, 2, 22},
        {false, 0, 10, 0, 12, 32},  // offsets measured from the left end
    };
    for (const layout_case& c : cases) {
        // With the axis off, its margin of 1 disappears with it: the depth bar takes 0..10, the
        // lithology starts at 10 + 2 = 12 and ends at 32, and there is no axis centre to subtract.
        column("DEPTHBAR", true, 1, 0, 10);
        column("AXIS", c.axis_on, 2, 1, 0);
        column("LITH", true, 3, 2, 20);
        // Made inside the loop because the layout is worked out once, in the constructor, from the
        // settings just written.
        borehole_object_2d o;
        const double k = s();
        EXPECT_NEAR(o.columns[slot_depthbar].left, c.bar_left * k, 1e-9) << c.axis_on;
        EXPECT_NEAR(o.columns[slot_depthbar].right, c.bar_right * k, 1e-9);
        EXPECT_NEAR(o.columns[slot_depthbar].centre, (c.bar_left + c.bar_right) / 2 * k, 1e-9);
        // With the axis off its centre has no meaning for the layout, so it is checked only when
        // the column is on.
        if (c.axis_on) EXPECT_NEAR(o.columns[slot_axis].centre, c.axis_centre, 1e-9);
        EXPECT_NEAR(o.columns[slot_lith].left, c.lith_left * k, 1e-9);
        EXPECT_NEAR(o.columns[slot_lith].right, c.lith_right * k, 1e-9);
    }
    // Reversed positions put the lithology first.
    column("DEPTHBAR", true, 5, 0, 10);
    column("AXIS", false, 2, 1, 0);
    column("LITH", true, 1, 2, 20);
    borehole_object_2d o;
    EXPECT_NEAR(o.columns[slot_lith].left, 2 * s(), 1e-9);
    EXPECT_NEAR(o.columns[slot_depthbar].left, 22 * s(), 1e-9);
    EXPECT_NEAR(o.columns[slot_depthbar].right, 32 * s(), 1e-9);
}

TEST_F(Striplog2D, EqualPositionsAreBothPlacedAndDisabledColumnsTakeNoRoom)
{
    column("LITH", true, 4, 0, 10);
    column("STRAT", true, 4, 0, 10);
    // A disabled column placed first with margin 5 and width 50 would push the others right by 55
    // if it were counted. The check that the leftmost column begins at 0 depends on this.
    column("LITH_TEXT", false, 1, 5, 50);
    borehole_object_2d o;
    const log_column& a = o.columns[slot_lith];
    const log_column& b = o.columns[slot_strat];
    // Which of two columns with one position comes first is left open, so the test asks only that
    // one starts at 0 and that the two are exactly one width apart.
    EXPECT_NEAR(std::min(a.left, b.left), 0, 1e-9);
    EXPECT_NEAR(std::fabs(a.left - b.left), 10 * s(), 1e-9) << "one after the other, no overlap";
    EXPECT_FALSE(o.columns[slot_hydrostrat].enabled);
    EXPECT_FALSE(o.columns[slot_hydrostrat_text].enabled);
}

TEST_F(Striplog2D, SizesAreScaledPercentagesAndDepthIntervalsFollowTheBar)
{
    settings_store->write_string("LOG2D", "TITLE_FONT", "Arial/1/255/45");
    settings_store->write_float("LOG2D", "TITLE_OFFSET", 3);
    // Titles are cut at 80 characters; 100 are given so that the cut shows.
    settings_store->write_string("LOG2D", "LITH_COLUMN_TITLE", std::string(100, 'x'));
    settings_store->write_float("LOG2D", "DEPTHBAR_INTERVAL", 10);
    {
        borehole_object_2d o;
        EXPECT_NEAR(o.title_font.height, 0.01 * project_diagram_size(), 1e-12) << "1% of the diagram size";
        EXPECT_EQ(o.title_font.colour, 255) << "the colour is not scaled";
        EXPECT_EQ(o.title_font.angle, 45) << "nor the angle";
        EXPECT_NEAR(o.title_offset, 3 * s(), 1e-12);
        EXPECT_EQ(o.columns[slot_lith].title.size(), 80u);
        EXPECT_EQ(o.major_depth_interval, 10);
        // The minor interval is a fifth of the major one: 10 gives 2.
        EXPECT_EQ(o.minor_depth_interval, 2);
        // This flag is a plain member that starts out false and is set by the caller, not read
        // from LOG2D.
        EXPECT_FALSE(o.straight_and_vertical);
    }
    // An interval of 0 must stay 0 in both members. The drawing code then has to cope with a zero
    // step, which the grid test checks.
    settings_store->write_float("LOG2D", "DEPTHBAR_INTERVAL", 0);
    borehole_object_2d o;
    EXPECT_EQ(o.major_depth_interval, 0);
    EXPECT_EQ(o.minor_depth_interval, 0);
}

TEST_F(Striplog2D, MissingKeysAreReportedAndTakeEmptyValues)
{
    // Removing a single key shows that a missing setting gives the value for "off" and a message
    // instead of stopping the construction.
    settings_store->delete_key("LOG2D", "PLOT_LITH");
    borehole_object_2d o;
    EXPECT_FALSE(o.columns[slot_lith].enabled);
    bool reported = false;
    // Looks for the section and the key separately, so the test does not depend on the wording of
    // the message.
    for (const std::string& t : messages->texts())
        if (t.find("LOG2D") != std::string::npos && t.find("PLOT_LITH") != std::string::npos) reported = true;
    EXPECT_TRUE(reported);
}

TEST_F(Striplog2D, TheInstalledMenusDeclareEveryOptionTheRendererReads)
{
    // The default settings built from Tables/menus.txt: constructing the
    // renderer over them reports no undefined setting.
    const std::string saved_program_folder = program_folder;
    program_folder = std::string(OV_SOURCE_DIR) + "/";
    std::filesystem::copy_file(system_folder_2d + "color_names.tab", user_folder + "color_names.tab",
                               std::filesystem::copy_options::overwrite_existing);
    // A fresh store drops the fixture's hand-written keys. If they stayed, a key absent from the
    // menus would be covered by them and the test could not notice it.
    settings_store = std::make_unique<ini_store>();
    ASSERT_TRUE(create_default_settings().text.empty());
    // The old scope is ended before the new one starts. A plain assignment would construct the
    // second while the first still lives and then destroy the first, so the two would not nest.
    // The new scope also leaves out messages from creating the defaults.
    messages.reset();
    messages = std::make_unique<message_scope>();
    borehole_object_2d o;
    program_folder = saved_program_folder;
    // The streamed front() is evaluated only when the expectation fails, that is when the list has
    // at least one entry, so an empty list does no harm here.
    EXPECT_TRUE(messages->messages.empty()) << messages->texts().front();
    EXPECT_TRUE(o.columns[slot_depthbar].enabled);
    EXPECT_TRUE(o.columns[slot_axis].enabled);
    // The axis is the origin of the offsets, so columns placed before it have negative offsets and
    // those after it positive ones.
    EXPECT_NEAR(o.columns[slot_axis].centre, 0, 1e-12);
    EXPECT_LE(o.columns[slot_depthbar].right, 0) << "the depth bar left of the path";
    EXPECT_GT(o.columns[slot_lith].left, 0);
}

TEST_F(Striplog2D, KeysMadeFromAStemFillTheirOwnColumnTrackAndTadpoles)
{
    // Keys spelled out in full, one per kind of stem, each with a value
    // the fixture gives no other key: a stem put in the wrong place or a
    // row of the wrong table leaves its member at the fixture's value.
    ini_store& st = *settings_store;
    // Only the text column is turned on. The vectors column, whose stem begins alike, is checked
    // below to be still off, which would catch a mix-up of the two.
    st.write_bool("LOG2D", "PLOT_VECTOR_TEXT", true);
    st.write_integer("LOG2D", "VECTOR_TEXT_COLUMN_POSITION", 91);
    st.write_integer("LOG2D", "FRACTURES_GRID_INTERVALS", 6);
    st.write_bool("LOG2D", "HYDROSTRAT_TEXT_PLOT_DEPTHS", true);
    // Keys count from 1 and the arrays from 0, so IDATA_3 must arrive in idata_tracks[2]. The
    // neighbours at [1] and [3] are checked to be unchanged.
    st.write_integer("LOG2D", "IDATA_3_TRACK", 7);
    st.write_integer("LOG2D", "IDATA_3_TEXT_DECIMALS", 4);
    st.write_bool("LOG2D", "IDATA_3_TEXT_PLOT_BORDERS", true);
    st.write_string("TABLES", "IDATA_3_SCALE_TABLE", "/tables/three.tab");
    // Written for the P-Data track alone. The I-Data track of the same number must keep 0, which
    // shows that the two tables are not crossed.
    st.write_float("LOG2D", "PDATA_4_HIGH_CUTOFF", 12.5);
    st.write_float("LOG2D", "FRACTURES_TADPOLE_RADIUS", 0.75);
    st.write_string("LOG2D", "VECTOR_TEXT_SEPARATOR", " | ");
    st.write_bool("LOG2D", "LITH_TEXT_PLOT_COMMENTS", true);
    st.write_float("LOG_PROFILE", "CLIP_DISTANCE", 42);

    // Reads the settings into a plain structure without making a renderer, so the values are still
    // the stored percentages: the tadpole radius is 0.75 and not 0.75 x s().
    const striplog_2d_options o = read_striplog_2d_options();
    EXPECT_TRUE(messages->messages.empty()) << messages->texts().front();
    EXPECT_TRUE(o.columns[slot_vector_text].enabled);
    EXPECT_FALSE(o.columns[slot_vectors].enabled);
    EXPECT_EQ(o.columns[slot_vector_text].position, 91);
    EXPECT_EQ(o.columns[slot_fractures].grid_intervals, 6);
    EXPECT_EQ(o.columns[slot_vectors].grid_intervals, 2);
    EXPECT_TRUE(o.hydro_stratigraphy_text.plot_depths);
    EXPECT_FALSE(o.stratigraphy_text.plot_depths);
    EXPECT_EQ(o.idata_tracks[2].track, 7);
    EXPECT_EQ(o.idata_tracks[1].track, 0);
    EXPECT_EQ(o.idata_tracks[2].text_decimals, 4);
    EXPECT_TRUE(o.idata_tracks[2].text.plot_borders);
    EXPECT_FALSE(o.idata_tracks[3].text.plot_borders);
    EXPECT_EQ(o.idata_tracks[2].scale_table, "/tables/three.tab");
    EXPECT_EQ(o.pdata_tracks[3].high_cutoff, 12.5);
    EXPECT_EQ(o.idata_tracks[3].high_cutoff, 0);
    EXPECT_EQ(o.fracture_tadpoles.radius, 0.75) << "as stored; the renderer scales it";
    EXPECT_EQ(o.vector_tadpoles.radius, 1);
    EXPECT_EQ(o.vector_labels.separator, " | ");
    EXPECT_EQ(o.fracture_labels.separator, "/");
    EXPECT_TRUE(o.lithology_text_plot_comments);
    EXPECT_EQ(o.clip_distance, 42);

    // The renderer scales what it is given and reads nothing more.
    st.write_float("LOG2D", "FRACTURES_TADPOLE_RADIUS", 3);
    const borehole_object_2d logs(o, program_run_context());
    EXPECT_NEAR(logs.fracture_tadpoles.radius, 0.75 * s(), 1e-12);
    EXPECT_EQ(logs.columns[slot_vector_text].position, 91);
}

TEST_F(Striplog2D, ManualTrackRangesAreReplacedByTheirFilters)
{
    column("IDATA_1", true, 1, 0, 10);
    column("IDATA_2", false, 2, 0, 10);
    // Both tracks get the same range and filters; they differ only in being enabled, so any
    // difference in the result comes from that.
    for (const char* st : {"IDATA_1", "IDATA_2"}) {
        const std::string k = st;
        settings_store->write_integer("LOG2D", k + "_SCALE_TYPE", 1);
        settings_store->write_float("LOG2D", k + "_MIN", -5);
        settings_store->write_float("LOG2D", k + "_MAX", 500);
        settings_store->write_bool("LOG2D", k + "_FILTER_DATA", true);
        settings_store->write_bool("LOG2D", k + "_REMOVE_LOWS", true);
        settings_store->write_float("LOG2D", k + "_LOW_CUTOFF", 0);
        settings_store->write_float("LOG2D", k + "_LOW_REPLACEMENT", 1);
        settings_store->write_bool("LOG2D", k + "_REMOVE_HIGHS", true);
        settings_store->write_float("LOG2D", k + "_HIGH_CUTOFF", 100);
        settings_store->write_float("LOG2D", k + "_HIGH_REPLACEMENT", 99);
    }
    borehole_object_2d o;
    // The entered range -5..500 becomes 1..99: the replacement values and not the cutoffs 0 and
    // 100. A scale from -5 would leave room for values that the filters never let through.
    EXPECT_EQ(o.idata_tracks[0].minimum, 1);
    EXPECT_EQ(o.idata_tracks[0].maximum, 99);
    EXPECT_EQ(o.idata_tracks[1].minimum, -5) << "a disabled track keeps its range";
    EXPECT_EQ(o.idata_tracks[1].maximum, 500);
}

// ---- Mapping depths and offsets ----

TEST_F(Striplog2D, VerticalHoleLooksTheSameFromEveryViewDirection)
{
    // The angles include 0 and 45, where view - 90 is negative, and 315, where view + 90 passes
    // 360. Both ends have to be normalized before they are used as azimuths.
    for (int view : {0, 45, 90, 200, 315}) {
        // The section line through the collar perpendicular to the view,
        // as create_log_diagram makes it for one borehole.
        double x1, y1, x2, y2, left = view - 90.0, right = view + 90.0;
        normalize_azimuth(left);
        normalize_azimuth(right);
        // Both ends are 1,500,000 from the collar, which keeps the collar at collar_x for each
        // view. For view 0 the left end lies at azimuth 270 and the right end at 90, so the line
        // runs from west to east.
        point_at_azimuth(x1, y1, 100, 200, left, 1500000.0);
        point_at_azimuth(x2, y2, 100, 200, right, 1500000.0);
        borehole_object_2d o;
        o.begin_borehole(*writer, hole(100, 200, 50, 30), vertical_path(100, 200, 50, 30), 1, x1, y1, x2, y2, false);
        // Depth 10 below a collar at 50 is elevation 40, and offset 5 is added straight to x
        // because the hole is vertical.
        const log_point p = o.map_log_point(10, 5);
        EXPECT_NEAR(p.x, collar_x + 5, 1e-6) << view;
        EXPECT_NEAR(p.y, 40, 1e-9) << view;
        EXPECT_TRUE(p.visible);
        EXPECT_NEAR(o.log_text_angle(10), 90, 1e-9) << "horizontal labels";
    }
}

// Checks the mapping that the column drawing rests on: first along the path by the depth, then at
// right angles to it by the offset. If offsets were taken horizontally instead, columns would be
// sheared on inclined holes.
TEST_F(Striplog2D, InclinedHoleColumnsStayPerpendicularToThePath)
{
    // East-dipping at 45 degrees, seen from the south: each metre down the
    // hole moves sqrt(0.5) right and down; an offset is taken at right
    // angles to the path, up and to the right.
    borehole_object_2d o;
    begin(o, hole(0, 0, 100, 40, 2), straight_path(0, 0, 100, 40, 90, -45));
    const double r = std::sqrt(0.5);
    struct mapping_case {
        double depth, offset, x, y;
    };
    // With r about 0.7071, depth 20 moves 20r right and 20r down. Offset 4 then adds 4r right and
    // 4r up, giving 24r right and 16r down; offset -4 goes the other way, to 16r and 24r.
    const mapping_case cases[] = {
        {0, 0, collar_x, 100},
        {20, 0, collar_x + 20 * r, 100 - 20 * r},
        {20, 4, collar_x + 24 * r, 100 - 16 * r},
        {20, -4, collar_x + 16 * r, 100 - 24 * r},
        {-2, 0, collar_x - 2 * r, 100 + 2 * r},  // above the collar, back along the path
    };
    for (const mapping_case& c : cases) {
        const log_point p = o.map_log_point(c.depth, c.offset);
        EXPECT_NEAR(p.x, c.x, 1e-6) << c.depth << " " << c.offset;
        EXPECT_NEAR(p.y, c.y, 1e-6) << c.depth << " " << c.offset;
    }
    EXPECT_NEAR(o.log_text_angle(20), 45, 1e-6) << "labels follow the path";
    // Above the collar the direction of the path at its top is kept, so titles placed there turn
    // with the hole.
    EXPECT_NEAR(o.log_text_angle(-5), 45, 1e-6);
}

TEST_F(Striplog2D, ProjectionOntoTheSectionAndTheProfileClip)
{
    borehole_object_2d o;  // CLIP_DISTANCE 5
    struct clip_case {
        double px, py;
        double x;       // plot x of the projection
        bool accepted;  // in mode 2
        bool clipped;   // with clip_to_profile
    };
    // The line runs from (0, 0) to (100, 0), so the distance along it equals px and the distance
    // off it equals py. Acceptance allows 1 per cent of the length beyond the ends, here up to
    // 101: 100.5 passes, 112 does not.
    const clip_case cases[] = {
        {50, 3, 50, true, false},      // on the segment, within the clip distance
        {50, -10, 50, true, true},     // 10 off the line
        {-10, 1, -10, false, true},    // beyond the first end
        {112, 0, 112, false, true},    // beyond the second end
        {100.5, 0, 100.5, true, true}, // within 1% of the length: on the segment, but outside the box
    };
    // The same points are tried with the clip off, when none may be reported as clipped, however
    // far from the line they lie.
    for (bool clip : {true, false}) {
        o.begin_borehole(*writer, hole(0, 0, 0, 10), vertical_path(0, 0, 0, 10), 2, 0, 0, 100, 0, clip);
        for (const clip_case& c : cases) {
            // The station is filled by hand and does not belong to the hole's path. Projection
            // depends on the section line and the mode given to begin_borehole, so any point can
            // be tested.
            TPathStation st;
            st.X = c.px;
            st.Y = c.py;
            st.Z = 7;
            bool accepted = false;
            const log_point p = o.project_on_section(st, accepted);
            EXPECT_NEAR(p.x, c.x, 1e-9) << c.px << "," << c.py;
            // The elevation goes through as plot y, whatever the position along the line.
            EXPECT_EQ(p.y, 7);
            EXPECT_EQ(accepted, c.accepted) << c.px << "," << c.py;
            EXPECT_EQ(o.is_clipped_by_profile(c.px, c.py), clip && c.clipped) << c.px << "," << c.py;
        }
    }
    // A north-south line: its x range is a single value, and a foot on it
    // is inside.
    o.begin_borehole(*writer, hole(0, 0, 0, 10), vertical_path(0, 0, 0, 10), 3, 20, 0, 20, 100, true);
    // The line runs along x = 20 from y = 0 to 100. The first point is 2 off it with its foot at
    // 50, inside. The second is also 2 off, but its foot at 120 lies beyond the end.
    EXPECT_FALSE(o.is_clipped_by_profile(22, 50));
    EXPECT_TRUE(o.is_clipped_by_profile(22, 120));
    TPathStation st;
    st.X = 20;
    st.Y = -30;
    bool accepted = false;
    // Distances before the first end are negative: y = -30 gives -30. Mode 2 would turn such a
    // point down; mode 3 has to place it.
    EXPECT_NEAR(o.project_on_section(st, accepted).x, -30, 1e-9);
    EXPECT_TRUE(accepted) << "mode 3 accepts every point";
}

TEST_F(Striplog2D, ElevationWindow)
{
    settings_store->write_bool("LOG_CLIP", "ACTIVE", true);
    settings_store->write_float("LOG_CLIP", "TOP_ELEVATION", 40);
    settings_store->write_float("LOG_CLIP", "BASE_ELEVATION", 20);
    borehole_object_2d o;
    // Both limits belong to the window. In contrast, an interval that only touches a limit, such
    // as 40..45 or 10..20, is dropped, because nothing of it would be left to draw.
    EXPECT_TRUE(o.in_elevation_window(20));
    EXPECT_TRUE(o.in_elevation_window(40));
    EXPECT_FALSE(o.in_elevation_window(40.5));
    struct window_case {
        double za, zb;
        bool kept;
        double a, b;
    };
    const window_case cases[] = {
        {30, 25, true, 25, 30},  // swapped
        {10, 50, true, 20, 40},  // cut at both ends
        {40, 45, false, 0, 0},   // at or above the top
        {10, 20, false, 0, 0},   // at or below the base
    };
    for (const window_case& c : cases) {
        TPathStation a, b;
        a.Z = c.za;
        b.Z = c.zb;
        // The stations are changed in place: a comes back as the lower one and b as the upper one,
        // both within 20..40. After a false return they are not checked, so a caller should not
        // use them.
        EXPECT_EQ(o.clip_interval_to_window(a, b), c.kept) << c.za << " " << c.zb;
        if (c.kept) {
            EXPECT_EQ(a.Z, c.a);
            EXPECT_EQ(b.Z, c.b);
        }
    }
    // The walk from the collar at 50 with increment 1: depth 10 is the
    // first station at or below the top, returned raised by the increment.
    begin(o, hole(0, 0, 50, 60), vertical_path(0, 0, 50, 60));
    TPathStation start;
    // ASSERT because start is filled only on success. Depth 10 has elevation 40, the window's top,
    // and the increment of 1 raises it to 41.
    ASSERT_TRUE(o.window_start(start));
    EXPECT_NEAR(start.Z, 41, 1e-9);
    // A hole wholly above the window never reaches it.
    begin(o, hole(0, 0, 100, 30), vertical_path(0, 0, 100, 30));
    // This hole runs from 100 down to 70 and so stays above the top of 40; the function returns
    // false, which callers take as nothing to draw.
    EXPECT_FALSE(o.window_start(start));
}

TEST_F(Striplog2D, AHoleWhollyAboveTheWindowWritesNothingAlongItsPath)
{
    settings_store->write_bool("LOG_CLIP", "ACTIVE", true);
    settings_store->write_float("LOG_CLIP", "TOP_ELEVATION", 10);
    settings_store->write_float("LOG_CLIP", "BASE_ELEVATION", 0);
    settings_store->write_bool("LOG2D", "PLOT_TITLE", true);
    column("AXIS", true, 1, 0, 0);
    column("LITH_TEXT", true, 2, 1, 10);
    settings_store->write_bool("LOG2D", "LITH_TEXT_COLUMN_PERIMETER", true);
    settings_store->write_string("LOG2D", "LITH_TEXT_COLUMN_TITLE", "Text");
    column("DEPTHBAR", true, 0, 0, 5);
    // With the collar at 100 the hole ends at 70, above the window 0..10. With the collar at 25 it
    // ends at -5 and passes through the whole window. The same columns are drawn for both.
    for (double elevation : {100.0, 25.0}) {
        writer->begin_plot(plot);
        borehole_object_2d o;
        // Orientation 3 selects the depth bar drawn as a line along the path with separate labels.
        // The polyline and text checks below then cover the depth bar as well.
        begin(o, hole(0, 0, elevation, 30, 3), vertical_path(0, 0, elevation, 30));
        o.draw_axis();
        o.draw_column_frame(slot_lith_text);
        o.draw_depth_bar();
        o.draw_log_title();
        auto r = replay();
        if (elevation == 100) {
            EXPECT_TRUE(r->items.empty()) << r->items.front().kind;
            continue;
        }
        // Collar at 25, window 0..10: the path is drawn from 10 down to 0
        // and the titles stand above the window's top.
        ASSERT_FALSE(r->of("polyline").empty());
        for (const plot_item& l : r->of("polyline"))
            for (const xy_point& p : l.pts) {
                EXPECT_LE(p.y, 10 + 1e-9);
                EXPECT_GE(p.y, -1e-9);
            }
        const auto texts = r->of("text");
        ASSERT_FALSE(texts.empty());
        // The log title was drawn last, so it is the last text, after the column title and the
        // depth labels.
        EXPECT_EQ(texts.back().text, "BH-1");
        // The path reaches the top of the window, 10, at depth 15. Raised by the increment of 1
        // that is 11, and the title offset is added to it.
        EXPECT_NEAR(texts.back().pts[0].y, 11 + o.title_offset, 1e-9) << "the window's start raised by the increment";
    }
}

// ---- Primitives ----

TEST_F(Striplog2D, BandsAreSampledAlongThePathAndZeroThicknessGivesThreePoints)
{
    borehole_object_2d o;
    begin(o, hole(0, 0, 10, 10), vertical_path(0, 0, 10, 10, 2));
    // Depths 5 and 1 are given in the wrong order on purpose. After the swap the band is 4 thick
    // and, at width 3, is sampled in 3 steps, so both sides follow a bent path and not just its
    // ends.
    o.outline_log_band(5, 1, 0, 3);  // swapped to 1..5; n = 3, step 4/3
    std::vector<xy_point> p;
    // outline_log_band leaves the outline in the writer's own point buffer, so it can be read
    // directly without writing and replaying a record.
    for (int64_t i = 0; i < writer->points.Count(); ++i) p.push_back(writer->points.Get(i));
    const double st = 4.0 / 3.0;
    // The outline starts at the top left, crosses to offset 3, goes down that side through 9,
    // 7.67, 6.33 and 5, crosses back, climbs the other side and closes on its first point. With 3
    // steps that makes 9 points.
    const std::vector<xy_point> want = {
        {collar_x, 9},          {collar_x + 3, 9},          {collar_x + 3, 9 - st}, {collar_x + 3, 9 - 2 * st},
        {collar_x + 3, 5},      {collar_x, 5},              {collar_x, 5 + st},     {collar_x, 5 + 2 * st},
        {collar_x, 9},
    };
    ASSERT_EQ(p.size(), want.size());
    for (size_t i = 0; i < p.size(); ++i) {
        EXPECT_NEAR(p[i].x, want[i].x, 1e-6) << i;
        EXPECT_NEAR(p[i].y, want[i].y, 1e-6) << i;
    }
    o.outline_log_band(4, 4, 0, 3);
    // The second call replaces the buffer instead of adding to it. With no thickness the outline
    // goes across to offset 3 and back to offset 0, which draws as a single line.
    ASSERT_EQ(writer->points.Count(), 3);
    EXPECT_NEAR(writer->points.Get(1).x, collar_x + 3, 1e-6);
    EXPECT_NEAR(writer->points.Get(2).x, collar_x, 1e-6);
}

// Sets labels against titles: a label takes its angle from the path, so the font's angle is
// without effect, while a column title on a vertical hole keeps the angle of its font.
TEST_F(Striplog2D, LabelsFollowThePathAndTitlesKeepTheirFontAngle)
{
    settings_store->write_string("LOG2D", "LITH_COLUMN_TITLE", "Lithology");
    settings_store->write_string("LOG2D", "LITH_COLUMN_TITLE_FONT", "Arial/2/255/30");
    column("LITH", true, 1, 0, 10);
    borehole_object_2d o;
    begin(o, hole(0, 0, 10, 20), vertical_path(0, 0, 10, 20));
    TFont2DRec font;
    font.height = 4;
    font.angle = 0;  // ignored: labels follow the path
    // The three calls share depth 5 and offset 2 and differ only in alignment, so the shift in x
    // comes from the alignment alone. With height 4, a quarter of it is 1, which moves offset 2 to
    // 3 for the left and the right alignment alike.
    o.draw_log_label("centred", font, 1, 5, 2, 1);
    o.draw_log_label("left", font, 0, 5, 2, 1);
    o.draw_log_label("right", font, 2, 5, 2, 1);
    o.draw_column_frame(slot_lith);
    auto r = replay();
    const auto texts = r->of("text");
    ASSERT_EQ(texts.size(), 4u);
    EXPECT_NEAR(texts[0].pts[0].x, collar_x + 2, 1e-6) << "centred at the offset itself";
    EXPECT_NEAR(texts[1].pts[0].x, collar_x + 3, 1e-6) << "a quarter of the height to the right";
    EXPECT_NEAR(texts[2].pts[0].x, collar_x + 3, 1e-6);
    for (int i = 0; i < 3; ++i) {
        EXPECT_NEAR(texts[i].angle, 90, 1e-9);
        EXPECT_NEAR(texts[i].pts[0].y, 5, 1e-9);
    }
    const plot_item& title = texts[3];
    EXPECT_EQ(title.text, "Lithology");
    EXPECT_NEAR(title.angle, 30, 1e-9) << "the font's angle on a vertical hole";
    EXPECT_EQ(title.h_align, 0);
    EXPECT_EQ(title.v_align, 2);
    EXPECT_EQ(title.colour, 255);
    EXPECT_NEAR(title.pts[0].x, collar_x + o.columns[slot_lith].centre, 1e-6);
    // The title stands above the collar's elevation of 10 by the column's own scaled offset, in
    // the middle of the column.
    EXPECT_NEAR(title.pts[0].y, 10 + o.columns[slot_lith].title_offset, 1e-6) << "the offset above the top";
}

TEST_F(Striplog2D, ClippedBandsKeepOnlyTheirVisiblePoints)
{
    // A hole 3 off a profile line, leaning away from it: with CLIP_DISTANCE 5
    // the part deeper than about 4.24 (3 + d sqrt(0.5) > 5 after 2.83) is
    // hidden.
    borehole_object_2d o;
    // The hole starts 3 north of the line and leans north, so it moves further off by sqrt(0.5)
    // for each unit of depth. Mode 2 with the clip on is needed for the distance to matter.
    o.begin_borehole(*writer, hole(50, 3, 10, 10, 2), straight_path(50, 3, 10, 10, 0, -45), 2, 0, 0, 100, 0, true);
    o.draw_path_line(default_line_type, 0, 10, 0);
    auto r = replay();
    const auto lines = r->of("polyline");
    ASSERT_EQ(lines.size(), 1u);
    // Depth 2 is 3 + 1.41 = 4.41 off the line and stays; depth 3 is 3 + 2.12 = 5.12 off and goes.
    // Points are dropped one by one, and the line is not extended to the exact limit.
    EXPECT_EQ(lines[0].pts.size(), 3u) << "depths 0, 1 and 2 only";
}

TEST_F(Striplog2D, GridTicksAndVerticalsAndZeroStepsEnd)
{
    column("IDATA_1", true, 1, 0, 10);
    settings_store->write_integer("LOG2D", "IDATA_1_GRID_INTERVALS", 2);
    borehole_object_2d o;  // major interval 10
    begin(o, hole(0, 0, 0, 25), vertical_path(0, 0, 0, 25));
    o.draw_column_grid(slot_idata_1);
    // Calls the helper with a step of zero directly. A loop adding that step would never reach the
    // hole's end, so returning at all is part of the check.
    o.draw_depth_ticks(default_line_type, 25, 0, 0, 1);      // no ticks, and it ends
    o.draw_column_verticals(default_line_type, 25, 0, 1, 0); // only the left line
    auto r = replay();
    const auto ticks = r->of("line");
    // The hole is 25 deep and the major interval 10, so 30 would lie past the end. The zero-step
    // call adds nothing to these three.
    ASSERT_EQ(ticks.size(), 3u) << "ticks at 0, 10 and 20";
    EXPECT_NEAR(ticks[2].pts[0].y, -20, 1e-9);
    EXPECT_NEAR(ticks[2].pts[1].x - ticks[2].pts[0].x, 10 * s(), 1e-6);
    // Two grid intervals need three lines, at the left edge, the middle and the right edge. The
    // separate call with a zero step adds the fourth.
    EXPECT_EQ(r->of("polyline").size(), 4u) << "three verticals across the column, one for the zero step";
}

// ---- Depth bar and axis ----

TEST_F(Striplog2D, DepthBarKindFollowsTheOrientation)
{
    column("DEPTHBAR", true, 1, 0, 10);
    column("AXIS", true, 2, 0, 0);
    // The frame is turned on so that there is one polyline for each orientation. The count then
    // tells the frame alone (1) from the frame with a spine along the path (2).
    settings_store->write_bool("LOG2D", "DEPTHBAR_COLUMN_PERIMETER", true);
    struct kind_case {
        int orientation;
        bool straight_flag;
        size_t scalebars, polylines, labels;
    };
    const kind_case cases[] = {
        {1, false, 1, 1, 0},  // the frame and one scale bar
        {2, false, 0, 2, 3},  // the frame, the spine and labels 0, 10, 20
        {3, false, 0, 2, 3},
        {3, true, 1, 1, 0},   // straight and vertical makes it a bar
        {0, false, 0, 1, 0},  // only the frame
        {4, false, 0, 1, 0},
    };
    for (const kind_case& c : cases) {
        writer->begin_plot(plot);
        borehole_object_2d o;
        // Set before begin(), as create_log_diagram's callers do, so that it holds for the whole
        // log. It turns orientation 3 from a labelled path back into a plain scale bar.
        o.straight_and_vertical = c.straight_flag;
        begin(o, hole(0, 0, 0, 25, c.orientation), vertical_path(0, 0, 0, 25));
        o.draw_depth_bar();
        auto r = replay();
        EXPECT_EQ(r->of("scalebar").size(), c.scalebars) << c.orientation;
        EXPECT_EQ(r->of("polyline").size(), c.polylines) << c.orientation;
        EXPECT_EQ(r->of("text").size(), c.labels) << c.orientation;
    }
}

TEST_F(Striplog2D, StraightDepthBarRecordAndItsElevationWindow)
{
    column("DEPTHBAR", true, 1, 0, 10);
    settings_store->write_string("LOG2D", "DEPTHBAR_FONT", "Arial/2/255/90");
    settings_store->write_float("LOG2D", "DEPTHBAR_INTERVAL", 5);
    {
        borehole_object_2d o;
        begin(o, hole(0, 0, 100, 30), vertical_path(0, 0, 100, 30));
        o.draw_depth_bar();
        auto r = replay();
        const auto bars = r->of("scalebar");
        ASSERT_EQ(bars.size(), 1u);
        // The character height is 2 per cent of the diagram size, from the font string; the tick
        // length is a tenth of it.
        const double h = 2 * s();
        const double c = o.columns[slot_depthbar].centre;
        EXPECT_NEAR(bars[0].pts[0].x, collar_x + c, 1e-6);
        EXPECT_NEAR(bars[0].pts[0].y, 100, 1e-9);
        EXPECT_NEAR(bars[0].pts[1].y, 70, 1e-9);
        const scalebar_fields& b = bars[0].bar;
        EXPECT_EQ(b.Value1, 0);
        EXPECT_EQ(b.Value2, 30);
        EXPECT_NEAR(b.ReferenceLength, project_diagram_size(), 1e-9);
        EXPECT_EQ(b.TitleFG, 255);
        EXPECT_NEAR(b.CharSize, h, 1e-12);
        EXPECT_NEAR(b.TickSize, 0.1 * h, 1e-12);
        EXPECT_TRUE(b.ManualIntervals);
        // With an interval of 5 the scale bar is labelled every 5 and ticked every 0.5, a tenth of
        // the label interval.
        EXPECT_EQ(b.TickInterval, 0.5);
        EXPECT_EQ(b.LabelInterval, 5);
        EXPECT_EQ(b.Title, "");
        EXPECT_EQ(b.EndCaption, "");
    }
    // With the window 80..90 only the part of the hole inside it: depths
    // 10 to 20.
    settings_store->write_bool("LOG_CLIP", "ACTIVE", true);
    // The bar must be cut in both scales at once. From a collar at 100, elevations 90 and 80 are
    // depths 10 and 20, so both the bar's ends and its two values have to change; otherwise the
    // labels would no longer match the depths.
    settings_store->write_float("LOG_CLIP", "TOP_ELEVATION", 90);
    settings_store->write_float("LOG_CLIP", "BASE_ELEVATION", 80);
    struct window_case {
        double elevation;
        size_t bars;
        double v1, v2;
    };
    // The other two holes miss the window on opposite sides: one runs from 200 to 170, above it,
    // and the other starts at 50, below its base. Neither may leave a bar of zero length.
    for (const window_case& c : {window_case{100, 1, 10, 20}, window_case{200, 0, 0, 0}, window_case{50, 0, 0, 0}}) {
        writer->begin_plot(plot);
        borehole_object_2d o;
        begin(o, hole(0, 0, c.elevation, 30), vertical_path(0, 0, c.elevation, 30));
        o.draw_depth_bar();
        auto r = replay();
        const auto bars = r->of("scalebar");
        ASSERT_EQ(bars.size(), c.bars) << c.elevation;
        if (c.bars) {
            EXPECT_EQ(bars[0].bar.Value1, c.v1);
            EXPECT_EQ(bars[0].bar.Value2, c.v2);
            EXPECT_NEAR(bars[0].pts[0].y, 90, 1e-9);
            EXPECT_NEAR(bars[0].pts[1].y, 80, 1e-9);
        }
    }
}

TEST_F(Striplog2D, PathDepthLabelsShowAtLeastOneDecimal)
{
    column("DEPTHBAR", true, 1, 0, 10);
    struct label_case {
        double interval;
        std::vector<std::string> labels;
    };
    // The number of decimals follows the interval, but never falls below one: 10 is written as
    // "10.0" and 2.5 keeps its single decimal. Every label uses the same number, so 5 appears as
    // "5.0".
    const label_case cases[] = {
        {10, {"0.0", "10.0", "20.0"}},
        {2.5, {"0.0", "2.5", "5.0", "7.5", "10.0"}},
    };
    for (const label_case& c : cases) {
        settings_store->write_float("LOG2D", "DEPTHBAR_INTERVAL", c.interval);
        writer->begin_plot(plot);
        borehole_object_2d o;
        // The depth changes with the interval to keep the list of labels short. For 2.5 the hole
        // ends at 10, exactly on a label, which shows that the last depth is included; for 10 it
        // ends at 25, between labels.
        begin(o, hole(0, 0, 0, c.interval == 10 ? 25 : 10, 3), vertical_path(0, 0, 0, c.interval == 10 ? 25 : 10));
        o.draw_depth_bar();
        auto r = replay();
        std::vector<std::string> got;
        for (const plot_item& t : r->of("text")) {
            got.push_back(t.text);
            EXPECT_EQ(t.h_align, 2);
            // Right end 0.75 h left of the bar's right edge.
            const double h = o.depth_bar_font.height;
            EXPECT_NEAR(t.pts[0].x, collar_x + o.columns[slot_depthbar].right - 0.75 * h, 1e-6);
        }
        EXPECT_EQ(got, c.labels);
    }
    // Under a decimal comma the decimals are still counted after the
    // separator.
    set_locale_separators({",", "."});
    settings_store->write_float("LOG2D", "DEPTHBAR_INTERVAL", 2.5);
    writer->begin_plot(plot);
    borehole_object_2d o;
    begin(o, hole(0, 0, 0, 5, 2), vertical_path(0, 0, 0, 5));
    o.draw_depth_bar();
    auto r = replay();
    set_locale_separators({".", ","});
    std::vector<std::string> got;
    for (const plot_item& t : r->of("text")) got.push_back(t.text);
    // The interval written as text is "2,5" here. Looking for a point would find no decimals at
    // all.
    EXPECT_EQ(got, (std::vector<std::string>{"0,0", "2,5", "5,0"}));
}

TEST_F(Striplog2D, AxisIsThePathItselfUnlessItsLineIsWhite)
{
    column("AXIS", true, 1, 0, 0);
    // 16777215 is 255 + 255 x 256 + 255 x 65536, all three colour parts at their full value:
    // white. The axis is left out then, though its column is on.
    for (int colour : {255, 16777215}) {
        settings_store->write_string("LOG2D", "AXIS_LTYPE", "SOLID/2/" + std::to_string(colour));
        writer->begin_plot(plot);
        borehole_object_2d o;
        begin(o, hole(0, 0, 0, 3), vertical_path(0, 0, 0, 3));
        o.draw_axis();
        auto r = replay();
        const auto lines = r->of("polyline");
        if (colour == 16777215) {
            EXPECT_TRUE(lines.empty());
            continue;
        }
        ASSERT_EQ(lines.size(), 1u);
        EXPECT_EQ(lines[0].line.width, 2);
        EXPECT_EQ(lines[0].line.colour, 255);
        ASSERT_EQ(lines[0].pts.size(), 5u) << "0, 1, 2, 3 and the end again";
        EXPECT_NEAR(lines[0].pts[0].x, collar_x, 1e-6);
        EXPECT_NEAR(lines[0].pts[3].y, -3, 1e-9);
    }
}

// ---- Columns from the database ----

struct Striplog2DProject : Striplog2D {
    // Adds a small project to the base fixture. BH-1 has lithology and stratigraphy, bh-2 is not
    // enabled, BH-3 lies 5 off BH-1's northing and the fourth borehole has no collar. The
    // zero-thickness row and the unit reaching below BH-1's depth are there on purpose.
    void SetUp() override
    {
        // The base SetUp must run first: sql() and column() need the data module and the settings
        // store that it creates.
        Striplog2D::SetUp();
        sql("INSERT INTO Location (BhId, Name, Easting, Northing, Elevation, TotalDepth, Enabled, Orientation) VALUES "
            "(1, 'BH-1', 100, 200, 50, 30, 1, 1), (2, 'bh-2', 400, 200, 60, 20, 0, 1),"
            "(3, 'BH-3', 150, 205, 40, 10, 1, 1), (4, 'NoCollar', NULL, NULL, NULL, NULL, 1, 1);"
            "UPDATE Location SET NeedXYZCalc = 0;"
            "INSERT INTO LithType (LithTypeId, Name, FillPercent, Background, Foreground, PatternTypeId, "
            "PatternThick, PatternSize) VALUES (1, 'Sand', 50, 65535, 255, 7, 2, 4.5), (2, 'Clay', 100, 0, 0, 3, 1, 2);"
            "INSERT INTO Lithology (BhId, Depth1, Depth2, LithTypeId, Comment) VALUES "
            "(1, 0, 10, 1, 'loose'), (1, 10, 10, 2, ''), (1, 10, 30, 2, 'stiff');"
            "INSERT INTO StratType (StratTypeId, Name, [G-Value], FillPercent, Background, Foreground, "
            "PatternTypeId, PatternThick, PatternSize) VALUES (1, 'Upper', 1, 50, 1, 2, 3, 1, 1),"
            "(2, 'Middle', 2, 50, 1, 2, 3, 1, 1), (3, 'Lower', 3, 100, 1, 2, 3, 1, 1);"
            "INSERT INTO Stratigraphy (BhId, Depth1, Depth2, StratTypeId) VALUES "
            "(1, 0, 5, 1), (1, 5, -1, 2), (1, 20, 40, 3), (2, 0, 5, 1), (3, 3, -1, 1);");
        // The lithology column is on by default here. Tests that look at another column turn it
        // off first so that the other column begins at offset 0.
        column("LITH", true, 1, 0, 10);
    }
    // The project's tables hold every depth; a caller's data set may lack
    // some. These read a stored -1 as an empty depth.
    std::unique_ptr<db_record_set> stratigraphy_with_gaps()
    {
        // NULLIF turns -1 into NULL, so 5..-1 is read as a unit from 5 with no base. The order by
        // borehole and G-Value is needed because the renderer has to tell which unit is the
        // deepest. The caller owns the set and must keep it while the renderer holds its pointer.
        auto set = std::make_unique<db_record_set>(
            "qGaps", "SELECT BhId, NULLIF(Depth1, -1) AS Depth1, NULLIF(Depth2, -1) AS Depth2, S.StratTypeId "
                     "FROM Stratigraphy S INNER JOIN StratType ST ON S.StratTypeId = ST.StratTypeId "
                     "ORDER BY BhId, [G-Value]");
        set->set_connection(&dm->connection());
        // EXPECT again because the function returns a value. If the set cannot be opened, the
        // caller still receives it, closed.
        EXPECT_TRUE(set->open()) << set->last_error();
        return set;
    }
    std::unique_ptr<db_record_set> construction_with_gaps()
    {
        // No order is asked for here, as the renderer sorts the construction rows by their bottom
        // depth itself.
        auto set = std::make_unique<db_record_set>(
            "qConstructionGaps", "SELECT BhId, NULLIF(Depth1, -1) AS Depth1, NULLIF(Depth2, -1) AS Depth2, "
                                 "Diameter1, Diameter2, Offset, WellConstTypeId, Comment FROM WellConstruction");
        set->set_connection(&dm->connection());
        EXPECT_TRUE(set->open()) << set->last_error();
        return set;
    }
};

TEST_F(Striplog2DProject, LithologyBandsFillTheirTypesShareOfTheColumn)
{
    borehole_object_2d o;
    begin(o, hole(100, 200, 50, 30), vertical_path(100, 200, 50, 30, 5));
    o.draw_lithology();
    auto r = replay();
    const auto bands = r->of("polyfill");
    // Three rows are stored for BH-1, but the one from 10 to 10 has no area to fill. The bands are
    // therefore Sand at 0..10 and Clay at 10..30.
    ASSERT_EQ(bands.size(), 2u) << "the zero-thickness row is skipped";
    const double w = 10 * s();
    double max_x = -1e300;
    for (const xy_point& p : bands[0].pts) max_x = std::max(max_x, p.x);
    // The outline's largest x is the band's right edge. Sand has a fill share of 50, so the band
    // ends halfway across the column; Clay with 100 reaches the far side.
    EXPECT_NEAR(max_x, collar_x + 0.5 * w, 1e-6) << "50% of the width";
    EXPECT_TRUE(bands[0].fill.FillBackground);
    EXPECT_EQ(bands[0].fill.BackgroundColour, 65535);
    EXPECT_TRUE(bands[0].fill.PatternFill);
    EXPECT_EQ(bands[0].fill.PatternNumber, 7);
    // The foreground becomes the colour of the pattern's lines and the pattern thickness their
    // width, while the band's own outline stays black.
    EXPECT_EQ(bands[0].fill.PatternLineType.colour, 255);
    EXPECT_EQ(bands[0].fill.PatternLineType.width, 2);
    EXPECT_EQ(bands[0].fill.PatternSize, 4.5);
    EXPECT_EQ(bands[0].line.colour, 0);
    max_x = -1e300;
    for (const xy_point& p : bands[1].pts) max_x = std::max(max_x, p.x);
    EXPECT_NEAR(max_x, collar_x + w, 1e-6);
}

TEST_F(Striplog2DProject, LithologyLabelsAreBuiltFromTheFlags)
{
    column("LITH_TEXT", true, 2, 0, 40);
    struct text_case {
        bool depths, thicknesses, keywords, comments, borders;
        std::string first;
        size_t outlines;
    };
    // With all flags on the pieces come in a fixed order, depths, thickness, keyword and comment,
    // joined by ": ". For Sand that gives "0.0-10.0: 10.0: Sand: loose". Borders are drawn for all
    // three rows, so the zero-thickness row is outlined here although it gets no band.
    const text_case cases[] = {
        {true, true, true, true, false, "0.0-10.0: 10.0: Sand: loose", 0},
        {false, false, true, false, true, "Sand", 3},
        {false, false, false, true, false, "loose", 0},
        {false, false, false, false, true, "", 3},  // outlines only, no text
    };
    for (const text_case& c : cases) {
        settings_store->write_bool("LOG2D", "LITH_TEXT_PLOT_DEPTHS", c.depths);
        settings_store->write_bool("LOG2D", "LITH_TEXT_PLOT_THICKNESSES", c.thicknesses);
        settings_store->write_bool("LOG2D", "LITH_TEXT_PLOT_KEYWORDS", c.keywords);
        settings_store->write_bool("LOG2D", "LITH_TEXT_PLOT_COMMENTS", c.comments);
        settings_store->write_bool("LOG2D", "LITH_TEXT_PLOT_BORDERS", c.borders);
        writer->begin_plot(plot);
        borehole_object_2d o;
        begin(o, hole(100, 200, 50, 30), vertical_path(100, 200, 50, 30, 5));
        o.draw_lithology_text();
        auto r = replay();
        const auto texts = r->of("text");
        EXPECT_EQ(r->of("polyline").size(), c.outlines);
        if (c.first.empty()) {
            // With every text flag off, no label with empty text may be written, even though the
            // outlines are.
            EXPECT_TRUE(texts.empty() || texts[0].text != "");
            continue;
        }
        ASSERT_FALSE(texts.empty());
        EXPECT_EQ(texts[0].text, c.first);
        EXPECT_NEAR(texts[0].pts[0].y, 45, 1e-9) << "at the middle of 0..10";
    }
}

// Labels of intervals thinner than the text are spread down the column a
// text height apart, as the construction labels are; a moved label is
// joined to its interval's middle by a leader line, the others stand at
// their middles.
TEST_F(Striplog2DProject, LabelsOfThinIntervalsAreSpreadApartWithLeaders)
{
    sql("INSERT INTO Lithology (BhId, Depth1, Depth2, LithTypeId, Comment) VALUES "
        "(3, 0, 0.5, 1, ''), (3, 0.5, 1, 2, ''), (3, 1, 1.5, 1, ''), (3, 1.5, 10, 2, '');");
    column("LITH", false, 1, 0, 10);
    column("LITH_TEXT", true, 2, 0, 40);
    settings_store->write_bool("LOG2D", "LITH_TEXT_PLOT_KEYWORDS", true);
    const double h = 2 * s();
    // The middles of the thin intervals are 0.5 apart. Unless the text is taller than that, no
    // label would have to move and the test would check nothing.
    ASSERT_GT(h, 0.5) << "the fixture's text is taller than the thin intervals";
    borehole_object_2d o;
    begin(o, hole(150, 205, 40, 10, 1, 3, "BH-3"), vertical_path(150, 205, 40, 10, 5));
    o.draw_lithology_text();
    auto r = replay();
    const auto texts = r->of("text");
    const auto leaders = r->of("line");
    ASSERT_EQ(texts.size(), 4u);
    const double middles[] = {0.25, 0.75, 1.25, 5.75};
    std::vector<double> depths;
    // Far above any depth, so the first label always stays at its own middle.
    double previous = -1e27;
    for (double m : middles) {
        // The rule the renderer has to follow: a label keeps its middle if it clears the one
        // before by a full text height, and otherwise stands one height below it. With h = 1,
        // middles 0.25, 0.75, 1.25 and 5.75 become 0.25, 1.25, 2.25 and 5.75. Each label is
        // compared with the placed one before it, so a push can carry on downwards.
        depths.push_back(m - h / 2 < previous + h / 2 ? previous + h : m);
        previous = depths.back();
    }
    // The first label has not moved, so it stands a quarter of its height right of the column's
    // edge. The edge is worked back from that.
    const double left = texts[0].pts[0].x - 0.25 * h;
    size_t moved = 0;
    for (size_t k = 0; k < 4; ++k) {
        SCOPED_TRACE(k);
        EXPECT_NEAR(texts[k].pts[0].y, 40 - depths[k], 1e-9);
        if (k > 0) EXPECT_GE(texts[k - 1].pts[0].y - texts[k].pts[0].y, h - 1e-9);
        if (depths[k] == middles[k]) {
            EXPECT_NEAR(texts[k].pts[0].x, left + 0.25 * h, 1e-9);
            continue;
        }
        ASSERT_LT(moved, leaders.size());
        // Only moved labels have a leader, and the leaders come in label order, so a separate
        // counter pairs them up.
        const auto& leader = leaders[moved++];
        EXPECT_NEAR(leader.pts[0].x, left, 1e-9);
        EXPECT_NEAR(leader.pts[0].y, 40 - middles[k], 1e-9);
        EXPECT_NEAR(leader.pts[1].x, left + 0.5 * h, 1e-9);
        EXPECT_NEAR(leader.pts[1].y, 40 - depths[k], 1e-9);
        // A moved label starts 0.75 h from the edge and not 0.25 h, which leaves room for the
        // leader ending at 0.5 h.
        EXPECT_NEAR(texts[k].pts[0].x, left + 0.75 * h, 1e-9);
    }
    // Given h > 0.5, the second and third labels must both move, whatever the exact diagram size.
    EXPECT_GE(moved, 2u);
    EXPECT_EQ(leaders.size(), moved);
}

TEST_F(Striplog2DProject, StratigraphyIntervalsWithMissingDepths)
{
    column("LITH", false, 1, 0, 10);
    column("STRAT", true, 1, 0, 10);
    column("STRAT_TEXT", true, 2, 0, 40);
    settings_store->write_bool("LOG2D", "STRAT_TEXT_PLOT_DEPTHS", true);
    settings_store->write_bool("LOG2D", "STRAT_TEXT_PLOT_KEYWORDS", true);
    auto strat = stratigraphy_with_gaps();
    borehole_object_2d o;
    // The renderer holds a plain pointer. strat is declared before o and so lives longer, and the
    // pointer is set before anything is drawn.
    o.stratigraphy_data_set = strat.get();
    begin(o, hole(100, 200, 50, 30), vertical_path(100, 200, 50, 30, 5));
    o.draw_stratigraphy();
    o.draw_stratigraphy_text();
    auto r = replay();
    // Gives the top elevation, bottom elevation and right edge of an outline, in that order.
    auto span = [](const plot_item& i) {
        double lo = 1e300, hi = -1e300, right = -1e300;
        for (const xy_point& p : i.pts) {
            lo = std::min(lo, p.y);
            hi = std::max(hi, p.y);
            right = std::max(right, p.x);
        }
        return std::vector<double>{hi, lo, right};
    };
    const auto bands = r->of("polyfill");
    // Upper: 0..5. Middle: no base and not the deepest unit:
    // skipped. Lower: 20..40, cut at the total depth 30.
    ASSERT_EQ(bands.size(), 2u);
    // Upper fills 50 per cent of a column 10 x s() wide, hence 5 x s(). Its depths 0..5 under a
    // collar at 50 give the elevations 50 and 45.
    EXPECT_EQ(span(bands[0]), (std::vector<double>{50, 45, collar_x + 5 * s()}));
    EXPECT_NEAR(span(bands[1])[0], 30, 1e-9);
    EXPECT_NEAR(span(bands[1])[1], 20, 1e-9);
    std::vector<std::string> labels;
    std::vector<double> ys;
    for (const plot_item& t : r->of("text")) {
        labels.push_back(t.text);
        ys.push_back(t.pts[0].y);
    }
    // The labels reach the total depth whatever the unit, and are not cut.
    EXPECT_EQ(labels, (std::vector<std::string>{"0.0-5.0: Upper", "5.0-: Middle", "20.0-40.0: Lower"}));
    // The labels follow other rules than the bands. Middle has no base but is still labelled, at
    // the centre of 5..30: 50 - 17.5 = 32.5. Lower is not cut at 30, so its centre is (20 + 40) /
    // 2 = 30, which is elevation 20.
    ASSERT_EQ(ys.size(), 3u);
    EXPECT_NEAR(ys[0], 47.5, 1e-9);
    EXPECT_NEAR(ys[1], 32.5, 1e-9);
    EXPECT_NEAR(ys[2], 20, 1e-9);
}

TEST_F(Striplog2DProject, TheDeepestUnitWithoutABaseReachesTheTotalDepth)
{
    column("LITH", false, 1, 0, 10);
    column("STRAT", true, 1, 0, 10);
    auto strat = stratigraphy_with_gaps();
    borehole_object_2d o;
    // BH-3 has a single unit, starting at 3 with no base. It is the deepest one there, so it is
    // drawn down to the end of the hole, whereas a unit without a base that has another below it
    // is skipped.
    o.stratigraphy_data_set = strat.get();
    o.begin_borehole(*writer, hole(150, 205, 40, 10, 1, 3, "BH-3"), vertical_path(150, 205, 40, 10), 1,
                     150 - 1500000, 205, 150 + 1500000, 205, false);
    o.draw_stratigraphy();
    auto r = replay();
    const auto bands = r->of("polyfill");
    ASSERT_EQ(bands.size(), 1u);
    double lo = 1e300;
    for (const xy_point& p : bands[0].pts) lo = std::min(lo, p.y);
    EXPECT_NEAR(lo, 30, 1e-9) << "3 down to the total depth 10";
}

TEST_F(Striplog2DProject, WellConstructionWallsLabelsAndLeaders)
{
    column("LITH", false, 1, 0, 10);
    column("CONSTRUCTION", true, 1, 0, 20);
    column("CONSTRUCTION_TEXT", true, 2, 0, 40);
    settings_store->write_bool("LOG2D", "CONSTRUCTION_TEXT_PLOT_KEYWORDS", true);
    // A text height of 10 per cent is far larger than the 0.2 between the seal and the plug, so
    // their labels cannot both stay at their middles.
    settings_store->write_string("LOG2D", "CONSTRUCTION_TEXT_FONT", "Arial/10/0/90");
    sql("INSERT INTO WellConstructionType (WellConstTypeId, Name, Background, Foreground, PatternTypeId, "
        "PatternThick, PatternSize) VALUES (1, 'Casing', 5, 6, 7, 1, 2);"
        "INSERT INTO WellConstruction (BhId, Depth1, Depth2, Diameter1, Diameter2, Offset, WellConstTypeId, "
        "Comment) VALUES (1, 0, 10, 4, 6, 0, 1, 'casing'), (1, 10, 10.2, 0, 8, 0, 1, 'seal'),"
        "(1, 10.2, 10.4, 0, 8, 1, 1, 'plug'), (1, 12, -1, 0, 2, 0, 1, 'tail');");
    auto construction = construction_with_gaps();
    borehole_object_2d o;
    // The drawing sorts and completes the rows of this set, in which the last row's -1 is read as
    // a missing base.
    o.construction_data_set = construction.get();
    begin(o, hole(100, 200, 50, 30), vertical_path(100, 200, 50, 30));
    o.draw_construction();
    auto r = replay();
    const double w = 20 * s();
    const double c = collar_x + o.columns[slot_construction].centre;
    const auto bands = r->of("polyfill");
    // An inner diameter above zero splits a row into a left and a right wall. Only the casing has
    // one, so its row gives two bands and the other three give one each.
    ASSERT_EQ(bands.size(), 5u) << "two casing walls, the seal, the plug and the tail";
    auto x_range = [](const plot_item& i) {
        double lo = 1e300, hi = -1e300;
        for (const xy_point& p : i.pts) {
            lo = std::min(lo, p.x);
            hi = std::max(hi, p.x);
        }
        return std::pair<double, double>{lo, hi};
    };
    // Sorted by bottom: the two walls (bottom 10) come first.
    EXPECT_NEAR(x_range(bands[0]).first, c - 0.375 * w, 1e-6);
    // Diameters are drawn in proportion to the largest one, 8, which fills the column width W. The
    // casing's wall lies between 4 / 8 / 2 = 0.25 W and 6 / 8 / 2 = 0.375 W on each side of the
    // centre.
    EXPECT_NEAR(x_range(bands[0]).second, c - 0.25 * w, 1e-6);
    EXPECT_NEAR(x_range(bands[1]).first, c + 0.25 * w, 1e-6);
    EXPECT_NEAR(x_range(bands[1]).second, c + 0.375 * w, 1e-6);
    EXPECT_NEAR(x_range(bands[2]).first, c - 0.5 * w, 1e-6) << "the seal fills the whole width";
    EXPECT_NEAR(x_range(bands[3]).first, c - 0.5 * w + w / 8, 1e-6) << "the plug moved by W x 1 / 8";
    EXPECT_EQ(bands[0].fill.BackgroundColour, 5);
    EXPECT_EQ(bands[0].fill.PatternNumber, 7);
    double lo = 1e300;
    for (const xy_point& p : bands[4].pts) lo = std::min(lo, p.y);
    // The tail starts at 12 and its missing base is taken as 30, the hole's total depth, so it
    // ends at elevation 50 - 30 = 20.
    EXPECT_NEAR(lo, 20, 1e-9) << "the last row without a base reaches the total depth";

    // Labels: casing at 5, seal at 10.1, plug at 10.3 (0.2 apart, within
    // the height 10 x scale): the plug's label is pushed one height below
    // the seal's, and its leader starts 0.1 h below its middle.
    const double h = 10 * s();
    std::vector<std::string> labels;
    for (const plot_item& t : r->of("text")) labels.push_back(t.text);
    EXPECT_EQ(labels, (std::vector<std::string>{"casing", "seal", "plug", "tail"}));
    const auto texts = r->of("text");
    const auto leaders = r->of("line");
    ASSERT_EQ(leaders.size(), 4u);
    // The casing's label stays at depth 5. The seal's goes to its middle, 10.1, or to one height
    // below the casing's label if that is deeper, so the test holds for any diagram size.
    const double seal_depth = 5 + h > 10.1 ? 5 + h : 10.1;
    EXPECT_NEAR(texts[1].pts[0].y, 50 - seal_depth, 1e-6);
    EXPECT_NEAR(texts[2].pts[0].y, 50 - seal_depth - h, 1e-6);
    // The leader starts from the right wall because the labels stand on that side. The centre of
    // that wall is (0.25 + 0.375) / 2 = 0.3125 W from the middle of the column.
    EXPECT_NEAR(leaders[0].pts[0].x, c + 0.3125 * w, 1e-6) << "from the labelled right wall's centre";
    EXPECT_NEAR(leaders[0].pts[0].y, 45, 1e-9);
    EXPECT_NEAR(leaders[2].pts[0].y, 50 - (10.3 + 0.1 * h), 1e-6);
    // Leaders end half a text height inside the text column.
    EXPECT_NEAR(leaders[0].pts[1].x, collar_x + o.columns[slot_construction_text].left + 0.5 * h, 1e-6);
}

// ---- Placing the boreholes ----

TEST_F(Striplog2DProject, SurveyedHolesFollowTheirPathUnlessStraightAndVertical)
{
    // BH-1 dips east at 30 degrees below the horizontal: its bottom lies
    // 30 cos 30 east and 30 sin 30 below the collar.
    sql("UPDATE Location SET Orientation = 2 WHERE BhId = 1;"
        "INSERT INTO Orientation (BhId, Depth, Azimuth, Inclination) VALUES (1, 0, 90, -30);"
        "UPDATE Location SET NeedXYZCalc = 0;");
    column("LITH", false, 1, 0, 10);
    column("AXIS", true, 1, 0, 0);
    // No location_data_set is given, so create_log_diagram takes the boreholes from this list. It
    // is opened again so that it holds the changed orientation.
    dm->qLocation.close();
    ASSERT_TRUE(dm->qLocation.open());
    for (bool straight : {false, true}) {
        const std::string file = folder + (straight ? "/straight.vs6" : "/surveyed.vs6");
        {
            // The diagram and the renderer live in a block of their own, so the file is finished
            // and both are gone before the recorder reads it.
            diagram_object d(1, file);
            borehole_object_2d o;
            o.straight_and_vertical = straight;
            // The line passed here, from (0, 0) to (1, 0), is of no use in mode 1, where a line
            // through the named collar is made instead.
            o.create_log_diagram(d, 1, "BH-1", 0, 0, 1, 0, false);
            d.finish(true, false, 1);
        }
        plot_recorder r;
        r.file_name = file;
        r.replay();
        const auto lines = r.of("polyline");
        ASSERT_EQ(lines.size(), 1u) << straight;
        // The axis is the only thing drawn as a polyline, so its last point is the bottom of the
        // hole. Surveyed, it lies 30 cos 30 = 25.98 to the right and 15 down, at 35; treated as
        // straight, it hangs at 20 right below the collar.
        const xy_point bottom = lines[0].pts.back();
        if (straight) {
            EXPECT_NEAR(bottom.x, collar_x, 1e-6);
            EXPECT_NEAR(bottom.y, 20, 1e-6);
        } else {
            EXPECT_NEAR(bottom.x, collar_x + 30 * std::cos(M_PI / 6), 1e-6);
            EXPECT_NEAR(bottom.y, 50 - 15, 1e-6);
        }
    }
}

TEST_F(Striplog2DProject, OneBoreholeByNameAllEnabledOnesAndThePickedOnes)
{
    column("AXIS", true, 1, 0, 0);
    column("LITH", false, 1, 0, 10);
    settings_store->write_bool("LOG2D", "PLOT_TITLE", true);
    dm->qLocation.close();
    ASSERT_TRUE(dm->qLocation.open());
    auto titles = [&](int mode, const std::string& name, bool clip) {
        writer->begin_plot(plot);
        diagram_object d(1, folder + "/logs.vs6");
        borehole_object_2d o;
        o.create_log_diagram(d, mode, name, 0, 200, 1000, 200, clip);
        d.finish(true, false, 1);
        plot_recorder r;
        r.file_name = folder + "/logs.vs6";
        r.replay();
        std::vector<std::string> got;
        for (const plot_item& t : r.of("text")) got.push_back(t.text + "@" + format_real(1, t.pts[0].x));
        return got;
    };
    // Mode 1 matches without regard to case and puts the collar at
    // 1,500,000 whatever the passed line.
    EXPECT_EQ(titles(1, "BH-2", false), (std::vector<std::string>{"bh-2@1,500,000.0"}));
    EXPECT_EQ(titles(1, "none", false), std::vector<std::string>{});
    // Mode 2: the enabled boreholes at their distance along the line.
    EXPECT_EQ(titles(2, "", false), (std::vector<std::string>{"BH-1@100.0", "BH-3@150.0"}));
    // With the profile clip (5) the borehole 5.0 off the line is still
    // drawn; moving the line away hides it.
    EXPECT_EQ(titles(2, "", true), (std::vector<std::string>{"BH-1@100.0", "BH-3@150.0"}));
    {
        writer->begin_plot(plot);
        diagram_object d(1, folder + "/far.vs6");
        borehole_object_2d o;
        // The line is moved to northing 190, which puts BH-1 10 and BH-3 15 away from it, both
        // beyond the clip distance of 5.
        o.create_log_diagram(d, 2, "", 0, 190, 1000, 190, true);
        d.finish(true, false, 1);
        plot_recorder r;
        r.file_name = folder + "/far.vs6";
        r.replay();
        EXPECT_TRUE(r.of("text").empty()) << "10 off the line";
        EXPECT_TRUE(r.of("polyline").empty());
    }
    // Mode 3: the picks in pick order; a pick that is not a borehole is
    // skipped; the database keeps its coordinates.
    TWellPick& picks = WellPicks();
    // The list of picks is shared by the whole program, so it may hold entries from an earlier
    // test.
    picks.Clear();
    picks.Add(3);
    picks.Add(99);
    picks.Add(2);
    // The titles come in the order of the picks and not of the ids. bh-2 is drawn though it is not
    // enabled: a pick counts more than the flag. The id 99 matches no borehole and leaves no gap.
    EXPECT_EQ(titles(3, "", false), (std::vector<std::string>{"BH-3@150.0", "bh-2@400.0"}));
    EXPECT_TRUE(dm->qLocation.active()) << "the borehole list is open again";
    // Mode 3 puts plot positions into the borehole rows while it runs. These checks make sure that
    // the list shows the stored coordinates again afterwards.
    ASSERT_TRUE(dm->qLocation.locate("BhId", int64_t{3}));
    EXPECT_EQ(dm->qLocation.field("Easting").as_real(), 150);
    EXPECT_EQ(dm->qLocation.field("Northing").as_real(), 205);
    EXPECT_EQ(dm->qLocation.connection(), &dm->connection());
}


// ---- Data tracks ----

TEST(Striplog2DScaling, BarLengthsOfTheThreeScaleTypesAndTheDegenerateRange)
{
    // A plain TEST without the project fixture: the scaling functions need only a table file, so
    // the folder is made here and removed at the end.
    const std::string folder = test_env::make_folder("Striplog2DScaling");
    const std::string table_file = folder + "scale.tab";
    {
        std::ofstream out(table_file);
        // Each row holds a low value, a high value and a percentage of the column width, separated
        // by tabs. The two rows share the value 10, which makes the choice between them testable.
        out << "0\t10\t20\n10\t20\t60\n";
    }
    bargraph_scaling_table table;
    ASSERT_TRUE(table.load(table_file));
    struct bar_case {
        int scale_type;
        bool clip;
        double minimum, maximum, width, value, length;
    };
    // The linear length is (value - minimum) / (maximum - minimum) x width: 50 in 0..100 with
    // width 2 gives 1, and 5 in 10..20 with width 10 gives -5. Type 2 ignores the range and takes
    // a percentage from the table: 5 is held by the first row, 20 per cent of 10, so 2.
    const bar_case cases[] = {
        {1, false, 0, 100, 2, 50, 1},
        {1, true, 0, 100, 2, 150, 2},    // cut at the column edge
        {1, false, 0, 100, 2, 150, 3},   // 1.5 times the width
        {0, false, 10, 20, 10, 5, -5},   // below the minimum: negative
        {1, false, 5, 5, 10, 5, 0},      // a negligible range gives no bar
        {2, false, 0, 1, 10, 10, 6},     // the last entry holding 10 wins: 60%
        {2, false, 0, 1, 10, 5, 2},
        {2, false, 0, 1, 10, 25, 0},     // no entry holds it
        {3, false, 0, 100, 10, 50, 0},
    };
    for (const bar_case& c : cases)
        EXPECT_NEAR(bar_length(c.scale_type, c.clip, c.minimum, c.maximum, c.width, &table, c.value), c.length, 1e-12)
            << c.scale_type << " " << c.value;
    // A null table is allowed and gives no bar; callers need no check of their own after a table
    // failed to load.
    EXPECT_EQ(bar_length(2, false, 0, 1, 10, nullptr, 10), 0);

    struct range_case {
        double minimum, maximum, completed_minimum, completed_maximum;
    };
    // A range without extent is stretched to include zero: 5..5 becomes 0..5 and -3..-3 becomes
    // -3..0. For 0..0 that would change nothing, so it becomes 0..1. Limits that differ by only
    // 1e-8 count as equal; 1..2 is left alone.
    const range_case ranges[] = {{5, 5, 0, 5}, {-3, -3, -3, 0}, {0, 0, 0, 1}, {1, 2, 1, 2}, {4, 4 + 1e-8, 0, 4 + 1e-8}};
    for (const range_case& r : ranges) {
        double lo = r.minimum, hi = r.maximum;
        complete_degenerate_range(lo, hi);
        EXPECT_EQ(lo, r.completed_minimum) << r.minimum;
        EXPECT_EQ(hi, r.completed_maximum) << r.maximum;
    }
    // A value of 5 over the completed 5..5 fills the column.
    double lo = 5, hi = 5;
    complete_degenerate_range(lo, hi);
    // The range is now 0..5, so the value 5 gives 5 / 5 x 10 = 10. Without the completion the same
    // value would give no bar.
    EXPECT_EQ(bar_length(1, false, lo, hi, 10, nullptr, 5), 10);
    std::filesystem::remove_all(folder);
}

// The x extent and y extent of a record's points.
struct log2d_extent {
    // The limits start the wrong way round so that the first point replaces all four. A record
    // without points keeps minimum above maximum, and comparisons with real coordinates then fail
    // visibly.
    double x_min = 1e300, x_max = -1e300, y_min = 1e300, y_max = -1e300;
};
// Measures the points in plot units, so y values are elevations: a band from depth 0 to 10 below a
// collar at 50 has y_max 50 and y_min 40.
log2d_extent extent_of(const plot_item& i)
{
    log2d_extent e;
    for (const xy_point& p : i.pts) {
        e.x_min = std::min(e.x_min, p.x);
        e.x_max = std::max(e.x_max, p.x);
        e.y_min = std::min(e.y_min, p.y);
        e.y_max = std::max(e.y_max, p.y);
    }
    return e;
}

// BH-1 (collar 100, 200 at elevation 50, total depth 30) with one I-Data
// and one P-Data track, fractures, vectors, aquifers, pictures, patterns
// and symbols.
struct Striplog2DColumns : Striplog2DProject {
    // Adds interval and point values to the project. The values are chosen against the range
    // 0..100 set below: 50 fills half the column, 150 goes past it, 0 has no length, and one
    // interval has no thickness. The row for BH-3 must never show up in BH-1's log.
    void SetUp() override
    {
        Striplog2DProject::SetUp();
        column("LITH", false, 1, 0, 10);
        settings_store->write_integer("GENERAL", "DIAGRAM_UNIT_SCHEME", 0);
        extractor_test::write_track_handler_settings(*settings_store, "IDATA_EXPORT", folder + "/idata.txt");
        extractor_test::write_track_handler_settings(*settings_store, "PDATA_EXPORT", folder + "/pdata.txt");
        sql("INSERT INTO IntervalType (IntervalTypeId, Name, RangeChecking) VALUES (1, 'Cu', 0);"
            "INSERT INTO Interval (BhId, IntervalTypeId, Depth1, Depth2, Value) VALUES "
            "(1, 1, 0, 10, 50), (1, 1, 10, 20, 150), (1, 1, 20, 20, 70), (1, 1, 20, 30, 0), (3, 1, 0, 5, 99);"
            "INSERT INTO PointType (PointTypeId, Name) VALUES (1, 'Gamma');"
            "INSERT INTO Point (BhId, PointTypeId, Depth, Value) VALUES "
            "(1, 1, 0, 0), (1, 1, 5, 50), (1, 1, 10, 100), (1, 1, 15, 150), (1, 1, 20, 20);");
        // The first track of both kinds gets the same range and direction and shows the type with
        // id 1, that is 'Cu' for the intervals and 'Gamma' for the points.
        for (const char* stem : {"IDATA_1", "PDATA_1"}) {
            const std::string st = stem;
            settings_store->write_integer("LOG2D", st + "_TRACK", 1);
            settings_store->write_float("LOG2D", st + "_MIN", 0);
            settings_store->write_float("LOG2D", st + "_MAX", 100);
            settings_store->write_bool("LOG2D", st + "_LEFT_TO_RIGHT", true);
        }
        settings_store->write_integer("LOG2D", "IDATA_1_SCALE_TYPE", 1);
    }
    // The width in plot units of a column that column() was given with width 10.
    double w() const { return 10 * s(); }
    // Draws one log and returns its records. The renderer is made here, after the test has changed
    // its settings, and the callback then draws the chosen columns. In mode 1 the log stands at
    // collar_x and clip has no effect; in other modes the line runs from (0, 200) to (1000, 200),
    // so the collar is at x = 100.
    std::unique_ptr<plot_recorder> draw(const std::function<void(borehole_object_2d&)>& columns,
                                        std::unique_ptr<TWorm> path = nullptr, int mode = 1, bool clip = false,
                                        double elevation = 50)
    {
        writer->begin_plot(plot);
        borehole_object_2d o;
        // Without a path the hole is vertical and starts at the given elevation. A test that
        // passes its own path must make it fit the collar, since the two are not compared here.
        if (!path) path = vertical_path(100, 200, elevation, 30);
        if (mode == 1) begin(o, hole(100, 200, elevation, 30), std::move(path));
        else o.begin_borehole(*writer, hole(100, 200, elevation, 30), std::move(path), mode, 0, 200, 1000, 200, clip);
        columns(o);
        return replay();
    }
};

TEST_F(Striplog2DColumns, IDataBarsByFillStyleAndDirection)
{
    column("IDATA_1", true, 1, 0, 10);
    settings_store->write_bool("LOG2D", "IDATA_1_CLIP", true);
    struct style_case {
        int fill_style;
        bool left_to_right;
        size_t bars;
    };
    // Three intervals have a thickness (the 20..20 one has none); the one
    // of 150 is cut at the maximum, the one of 0 has no length.
    const style_case cases[] = {{2, true, 3}, {2, false, 3}, {3, true, 3}, {4, true, 3}, {1, true, 0}, {0, true, 0}};
    // Styles 2, 3 and 4 draw a bar with one colour, with a colour by value and with a pattern;
    // styles 0 and 1 draw none.
    for (const style_case& c : cases) {
        settings_store->write_integer("LOG2D", "IDATA_1_FILL_STYLE", c.fill_style);
        settings_store->write_integer("LOG2D", "IDATA_1_FILL_COLOR", 4321);
        settings_store->write_bool("LOG2D", "IDATA_1_LEFT_TO_RIGHT", c.left_to_right);
        settings_store->write_string("LOG2D", "IDATA_1_PATTERN", "7/2.5/255/65280/3");
        settings_store->write_bool("LOG2D", "IDATA_1_WHITE_BACKGROUND", true);
        auto r = draw([](borehole_object_2d& o) { o.draw_idata_track(0); });
        const auto bars = r->of("polyfill");
        ASSERT_EQ(bars.size(), c.bars) << c.fill_style;
        if (c.bars == 0) continue;
        // Bars grow from one edge of the column: the left one at collar_x, or the right one at
        // collar_x + w() when the direction is reversed. The sign turns the same lengths around.
        const double edge = collar_x + (c.left_to_right ? 0 : w());
        const double sign = c.left_to_right ? 1 : -1;
        // The values 50, 150 and 0 on a scale of 0..100. 150 would be 1.5 times the width but is
        // cut to the column because _CLIP is on. The value 0 still writes a bar, of zero length.
        const double lengths[] = {0.5 * w(), w(), 0};
        const double tops[] = {50, 40, 30};
        for (size_t k = 0; k < 3; ++k) {
            const log2d_extent e = extent_of(bars[k]);
            EXPECT_NEAR(c.left_to_right ? e.x_max : e.x_min, edge + sign * lengths[k], 1e-6) << c.fill_style << k;
            EXPECT_NEAR(c.left_to_right ? e.x_min : e.x_max, edge, 1e-6);
            EXPECT_NEAR(e.y_max, tops[k], 1e-9);
            EXPECT_NEAR(e.y_min, tops[k] - 10, 1e-9);
            EXPECT_FALSE(bars[k].fill.Border) << "no border option";
        }
        if (c.fill_style == 2) {
            EXPECT_TRUE(bars[0].fill.FillBackground);
            EXPECT_EQ(bars[0].fill.BackgroundColour, 4321);
            EXPECT_FALSE(bars[0].fill.PatternFill);
        } else if (c.fill_style == 3) {
            // Magenta at the minimum, red at the maximum; 150 counts as 100.
            EXPECT_EQ(bars[1].fill.BackgroundColour, 255);
            // Red is 255 in the lowest part of the colour number and blue is counted in steps of
            // 65536, so magenta at the minimum is 255 + 255 x 65536. This is the bar of value 0.
            EXPECT_EQ(bars[2].fill.BackgroundColour, 255 + 255 * 65536);
        } else if (c.fill_style == 4) {
            EXPECT_TRUE(bars[0].fill.PatternFill);
            EXPECT_FALSE(bars[0].fill.FillBackground) << "white background";
            EXPECT_EQ(bars[0].fill.PatternNumber, 7);
            EXPECT_EQ(bars[0].fill.PatternSize, 2.5);
            // The fourth and fifth fields of "7/2.5/255/65280/3" are the colour and width of the
            // pattern's lines. The third does not show up as a background, since the white
            // background option is on.
            EXPECT_EQ(bars[0].fill.PatternLineType.colour, 65280);
            EXPECT_EQ(bars[0].fill.PatternLineType.width, 3);
        }
    }
    // The border option outlines each bar with its style.
    settings_store->write_integer("LOG2D", "IDATA_1_FILL_STYLE", 2);
    settings_store->write_bool("LOG2D", "IDATA_1_BORDER", true);
    settings_store->write_string("LOG2D", "IDATA_1_BORDER_STYLE", "DASH/2/255");
    auto r = draw([](borehole_object_2d& o) { o.draw_idata_track(0); });
    const auto bars = r->of("polyfill");
    ASSERT_FALSE(bars.empty());
    EXPECT_TRUE(bars[0].fill.Border);
    EXPECT_EQ(bars[0].line.colour, 255);
    EXPECT_EQ(bars[0].line.width, 2);
}

TEST_F(Striplog2DColumns, ScalingTableBarsAndTheMissingTableBox)
{
    column("IDATA_1", true, 1, 0, 10);
    settings_store->write_integer("LOG2D", "IDATA_1_SCALE_TYPE", 2);
    settings_store->write_integer("LOG2D", "IDATA_1_FILL_STYLE", 2);
    settings_store->write_bool("LOG2D", "IDATA_1_GRID", true);
    // Only the name is set at first. The file is written later in the test, so the first drawing
    // meets a missing table.
    const std::string table_file = folder + "/bars.tab";
    settings_store->write_string("TABLES", "IDATA_1_SCALE_TABLE", table_file);
    // No table: the box, then only the frame and the background grid.
    auto r = draw([](borehole_object_2d& o) { o.draw_idata_track(0); });
    EXPECT_TRUE(r->of("polyfill").empty());
    EXPECT_FALSE(r->of("polyline").empty()) << "the background grid";
    // A missing table is reported once and stops the bars, while the frame and grid are still
    // drawn so that the column keeps its look.
    ASSERT_EQ(messages->texts().size(), 1u);
    EXPECT_EQ(messages->texts()[0], "Error: Unable to locate bargraph scaling table (" + table_file + ").");

    {
        std::ofstream out(table_file);
        // The entries overlap between 40 and 60. The value 50 is held by both, and the later one
        // decides: 80 per cent and not 20.
        out << "0\t60\t20\n40\t200\t80\n";
    }
    r = draw([](borehole_object_2d& o) { o.draw_idata_track(0); });
    const auto bars = r->of("polyfill");
    ASSERT_EQ(bars.size(), 3u);
    EXPECT_NEAR(extent_of(bars[0]).x_max, collar_x + 0.8 * w(), 1e-6) << "50: the last entry holding it";
    EXPECT_NEAR(extent_of(bars[1]).x_max, collar_x + 0.8 * w(), 1e-6) << "150";
    EXPECT_NEAR(extent_of(bars[2]).x_max, collar_x + 0.2 * w(), 1e-6) << "0";
    // Still the one message from the first drawing: once the table can be read, nothing more is
    // reported.
    EXPECT_EQ(messages->texts().size(), 1u);
}

TEST_F(Striplog2DColumns, IDataLabelsOnlyForValuesOfAtLeastAThousandth)
{
    column("IDATA_1_TEXT", true, 2, 0, 40);
    settings_store->write_integer("LOG2D", "IDATA_1_TEXT_DECIMALS", 1);
    struct label_case {
        bool depths, thicknesses, keywords;
        std::string first;
    };
    // With depths alone the separator after them stays at the end of the label, unlike the case
    // with keywords alone, where there is none.
    const label_case cases[] = {
        {true, true, true, "0.0-10.0: 10.0: 50.0"},
        {false, false, true, "50.0"},
        {true, false, false, "0.0-10.0: "},
    };
    for (const label_case& c : cases) {
        settings_store->write_bool("LOG2D", "IDATA_1_TEXT_PLOT_DEPTHS", c.depths);
        settings_store->write_bool("LOG2D", "IDATA_1_TEXT_PLOT_THICKNESSES", c.thicknesses);
        settings_store->write_bool("LOG2D", "IDATA_1_TEXT_PLOT_KEYWORDS", c.keywords);
        auto r = draw([](borehole_object_2d& o) { o.draw_idata_text(0); });
        const auto texts = r->of("text");
        // Four intervals belong to BH-1. The one of value 0 gets no label, while the 20..20 one
        // does, although it draws no bar. Thickness matters for bars, the value for labels.
        ASSERT_EQ(texts.size(), 3u) << "the value 0 gets no label";
        EXPECT_EQ(texts[0].text, c.first);
        EXPECT_NEAR(texts[0].pts[0].y, 45, 1e-9);
        EXPECT_NEAR(texts[2].pts[0].y, 30, 1e-9) << "the 20..20 interval of 70";
    }
}

TEST_F(Striplog2DColumns, IDataTracksReadTheirOwnBoreholeByIdentifier)
{
    // Two boreholes of one name: each log shows its own intervals, and the
    // borehole list keeps its row.
    sql("UPDATE Location SET Name = 'BH-1' WHERE BhId = 3;");
    column("IDATA_1_TEXT", true, 2, 0, 40);
    settings_store->write_bool("LOG2D", "IDATA_1_TEXT_PLOT_KEYWORDS", true);
    dm->qLocation.close();
    ASSERT_TRUE(dm->qLocation.open());
    ASSERT_TRUE(dm->qLocation.locate("BhId", int64_t{3}));
    // Reading a track must not move the current row, because create_log_diagram goes through this
    // same list while it draws.
    const int row = dm->qLocation.row_index();
    writer->begin_plot(plot);
    borehole_object_2d o;
    o.begin_borehole(*writer, hole(150, 205, 40, 10, 1, 3, "BH-1"), vertical_path(150, 205, 40, 10), 1,
                     150 - 1500000, 205, 150 + 1500000, 205, false);
    o.draw_idata_text(0);
    EXPECT_EQ(dm->qLocation.row_index(), row);
    auto r = replay();
    const auto texts = r->of("text");
    ASSERT_EQ(texts.size(), 1u);
    // No decimals are set for this track, so 99 is written without any. A single text shows that
    // no value of the other borehole came in.
    EXPECT_EQ(texts[0].text, "99");
}

TEST_F(Striplog2DColumns, AResamplingIntervalOfZeroOrLessIsRefusedOncePerTrack)
{
    column("IDATA_1", true, 1, 0, 10);
    column("IDATA_1_TEXT", true, 2, 0, 40);
    column("PDATA_1", true, 3, 0, 10);
    settings_store->write_integer("LOG2D", "IDATA_1_FILL_STYLE", 2);
    // Zero and a negative step are both tried; stepping along the hole with either would never
    // reach its end.
    for (const double interval : {0.0, -2.0}) {
        for (const char* stem : {"IDATA_1", "PDATA_1"}) {
            settings_store->write_bool("LOG2D", std::string(stem) + "_RESAMPLE", true);
            settings_store->write_float("LOG2D", std::string(stem) + "_RESAMPLE_INTERVAL", interval);
        }
        // The collector belongs to the fixture and is kept over both passes, so the messages of
        // the first interval have to be dropped.
        messages->messages.clear();
        // The bars, their labels and the curve of one log, drawn twice
        // (two boreholes of one run): each track is named once.
        auto r = draw([](borehole_object_2d& o) {
            // Both passes use one renderer, which remembers which tracks it has already reported.
            // Bars and labels of IDATA_1 share that memory, so four refusals for that track give
            // one message.
            for (int pass = 0; pass < 2; ++pass) {
                o.draw_idata_track(0);
                o.draw_idata_text(0);
                o.draw_pdata_track(0);
            }
        });
        EXPECT_TRUE(r->of("polyfill").empty()) << interval;
        const std::vector<std::string> expected = {
            "The resampling interval (LOG2D IDATA_1_RESAMPLE_INTERVAL) must be greater than zero; the column shows "
            "no values.",
            "The resampling interval (LOG2D PDATA_1_RESAMPLE_INTERVAL) must be greater than zero; the column shows "
            "no values."};
        EXPECT_EQ(messages->texts(), expected) << interval;
    }
}

TEST_F(Striplog2DColumns, TheRendererReportsThroughItsContextAndShowsNothingItself)
{
    // A refused resampling interval and a missing scaling table, then a
    // whole log drawn by name: each report reaches the context given to
    // the renderer, none the message boxes or the status line.
    column("IDATA_1", true, 1, 0, 10);
    column("PDATA_1", true, 2, 0, 10);
    settings_store->write_integer("LOG2D", "IDATA_1_SCALE_TYPE", 2);
    settings_store->write_integer("LOG2D", "IDATA_1_FILL_STYLE", 2);
    settings_store->write_string("TABLES", "IDATA_1_SCALE_TABLE", folder + "/none.tab");
    settings_store->write_bool("LOG2D", "PDATA_1_RESAMPLE", true);
    settings_store->write_float("LOG2D", "PDATA_1_RESAMPLE_INTERVAL", 0);
    dm->qLocation.close();
    ASSERT_TRUE(dm->qLocation.open());
    // Catches what reaches the program's own status line. The loop at the end makes sure that the
    // log's progress lines did not go there.
    test_env::status_capture status_line;
    // Declared outside the block so that it outlives the renderer that reports to it and can be
    // read afterwards.
    collecting_run_context context;
    {
        diagram_object d(1, folder + "/context.vs6");
        // Takes the options and the context explicitly; the constructor without arguments, used by
        // the other tests, sends its reports to the message boxes.
        borehole_object_2d o(read_striplog_2d_options(), context);
        o.create_log_diagram(d, 1, "BH-1", 0, 0, 1, 0, false);
        d.finish(true, false, 1);
    }
    const std::vector<std::string> errors = {
        "Error: Unable to locate bargraph scaling table (" + folder + "/none.tab).",
        "The resampling interval (LOG2D PDATA_1_RESAMPLE_INTERVAL) must be greater than zero; the column shows no "
        "values."};
    // Compares the whole list, so an additional or repeated report fails the test just as a
    // missing one does.
    EXPECT_EQ(context.texts(report_severity::error), errors);
    const std::vector<std::string> status = {"Creating \"BH-1\" log diagram ...",
                                             "Done creating \"BH-1\" log diagram ..."};
    EXPECT_EQ(context.texts(report_severity::status), status);
    EXPECT_TRUE(messages->messages.empty()) << messages->texts().front();
    for (const std::string& line : status_line.lines) EXPECT_EQ(line.find("log diagram"), std::string::npos) << line;
}

TEST_F(Striplog2DColumns, PDataCurvesRibbonsAndABreakAtAClippedStation)
{
    column("PDATA_1", true, 1, 0, 10);
    settings_store->write_bool("LOG2D", "PDATA_1_LINE", true);
    settings_store->write_string("LOG2D", "PDATA_1_LTYPE", "SOLID/2/255");
    // A path that leaves the band around the profile line at depth 10
    // only (10 north of it with CLIP_DISTANCE 5).
    auto dog_leg = [] {
        auto w = std::make_unique<TWorm>(1, 100, 200, 50, 30);
        for (int d = 0; d <= 30; ++d) {
            TPathStation st;
            st.X = 100;
            // The single station at depth 10 jumps 10 to the north, twice the clip distance of 5,
            // while its neighbours stay on the line. Just one data point of the track, the one at
            // depth 10, is hidden.
            st.Y = d == 10 ? 210 : 200;
            st.Z = 50 - d;
            st.Depth = d;
            st.Inclination = -90;
            w->AddStation(st);
        }
        return w;
    };
    struct curve_case {
        bool fill, line;
        size_t quads, lines;
    };
    // Points 0, 5, (10 clipped), 15, 20 with values 0, 50, 100, 150, 20.
    const curve_case cases[] = {{false, true, 0, 2}, {true, false, 3, 0}, {true, true, 3, 2}};
    // Of five points four remain. The curve breaks at the hidden one and leaves two pieces of two
    // points each, whereas the ribbon joins the points on both sides of the gap and has three
    // quadrilaterals.
    for (const curve_case& c : cases) {
        settings_store->write_bool("LOG2D", "PDATA_1_FILL", c.fill);
        settings_store->write_bool("LOG2D", "PDATA_1_LINE", c.line);
        settings_store->write_integer("LOG2D", "PDATA_1_FILL_COLOR", 777);
        // Mode 2 with the clip on is needed for the station to be hidden. It also moves the log to
        // x = 100, its distance along the line, so collar_x does not appear in the checks below.
        auto r = draw([](borehole_object_2d& o) { o.draw_pdata_track(0); }, dog_leg(), 2, true);
        const auto quads = r->of("polyfill");
        const auto lines = r->of("polyline");
        ASSERT_EQ(quads.size(), c.quads);
        ASSERT_EQ(lines.size(), c.lines);
        if (c.fill && c.line) {
            EXPECT_EQ(r->items.front().kind, "polyfill") << "the ribbon first, the curve over it";
        }
        if (c.line) {
            ASSERT_EQ(lines[0].pts.size(), 2u);
            ASSERT_EQ(lines[1].pts.size(), 2u);
            EXPECT_NEAR(lines[0].pts[0].x, 100, 1e-6);
            EXPECT_NEAR(lines[0].pts[1].x, 100 + 0.5 * w(), 1e-6);
            EXPECT_NEAR(lines[0].pts[1].y, 45, 1e-9);
            // The value 150 on a scale of 0..100 reaches 1.5 times the column width. A curve may
            // thus run into the neighbouring column.
            EXPECT_NEAR(lines[1].pts[0].x, 100 + 1.5 * w(), 1e-6) << "curves are not clipped";
            EXPECT_NEAR(lines[1].pts[0].y, 35, 1e-9);
            EXPECT_NEAR(lines[1].pts[1].x, 100 + 0.2 * w(), 1e-6);
            EXPECT_EQ(lines[0].line.width, 2);
        }
        if (c.fill) {
            // The middle quadrilateral joins the last used point (5) to 15.
            const auto& q = quads[1].pts;
            // The corners go from the base line to the curve at depth 5, then along the curve to
            // depth 15 and back to the base line. Depth 10, value 100, leaves no trace.
            ASSERT_GE(q.size(), 4u);
            EXPECT_NEAR(q[0].x, 100, 1e-6);
            EXPECT_NEAR(q[0].y, 45, 1e-9);
            EXPECT_NEAR(q[1].x, 100 + 0.5 * w(), 1e-6);
            EXPECT_NEAR(q[2].x, 100 + 1.5 * w(), 1e-6);
            EXPECT_NEAR(q[2].y, 35, 1e-9);
            EXPECT_NEAR(q[3].x, 100, 1e-6);
            EXPECT_TRUE(quads[1].fill.FillBackground);
            EXPECT_EQ(quads[1].fill.BackgroundColour, 777);
            EXPECT_FALSE(quads[1].fill.Border);
            EXPECT_FALSE(quads[1].fill.PatternFill);
        }
    }
    // Right to left: the curve grows from the right edge.
    settings_store->write_bool("LOG2D", "PDATA_1_FILL", false);
    settings_store->write_bool("LOG2D", "PDATA_1_LEFT_TO_RIGHT", false);
    // Drawn in mode 1 on a straight path, where nothing is hidden, so all five points form a
    // single curve.
    auto r = draw([](borehole_object_2d& o) { o.draw_pdata_track(0); });
    const auto lines = r->of("polyline");
    ASSERT_EQ(lines.size(), 1u);
    ASSERT_EQ(lines[0].pts.size(), 5u);
    EXPECT_NEAR(lines[0].pts[1].x, collar_x + w() - 0.5 * w(), 1e-6);
}

// ---- Fractures, vectors and aquifers ----

TEST_F(Striplog2DColumns, TadpolesSitAcrossTheColumnByInclination)
{
    column("FRACTURES", true, 1, 0, 10);
    sql("INSERT INTO Fracture (BhId, Depth, Azimuth, Inclination) VALUES "
        "(1, 5, 90, 45), (1, 10, 0, -45), (1, 15, 180, 90), (1, 20, 270, 0);");
    auto r = draw([](borehole_object_2d& o) { o.draw_fractures(); });
    const auto discs = r->of("circle");
    const auto tails = r->of("line");
    ASSERT_EQ(discs.size(), 4u);
    ASSERT_EQ(tails.size(), 4u);
    // The radius setting of 1 is a percentage, hence s(). The tail lengths below are multiples of
    // it.
    const double radius = 1 * s();
    struct tadpole_case {
        double x, y, tail_dx, tail_dy;
    };
    // The position across the column is the inclination without its sign over 90: 45 gives 0.5, 90
    // gives 1, 0 gives 0. The tail is 3 radii long and points by the azimuth as on a map, with 0
    // up and 90 to the right.
    const tadpole_case cases[] = {
        {0.5, 45, 3, 0},   // 45: the middle; azimuth 90: tail to the right
        {0.5, 40, 0, 3},   // -45 sits there too; azimuth 0: up
        {1, 35, 0, -3},    // 90: the right edge
        {0, 30, -3, 0},
    };
    for (size_t k = 0; k < 4; ++k) {
        const tadpole_case& c = cases[k];
        EXPECT_NEAR(discs[k].pts[0].x, collar_x + c.x * w(), 1e-6) << k;
        EXPECT_NEAR(discs[k].pts[0].y, c.y, 1e-9);
        EXPECT_NEAR(discs[k].circle.Radius, radius, 1e-12);
        EXPECT_NEAR(tails[k].pts[1].x - tails[k].pts[0].x, c.tail_dx * radius, 1e-6) << k;
        EXPECT_NEAR(tails[k].pts[1].y - tails[k].pts[0].y, c.tail_dy * radius, 1e-6) << k;
    }
    // The disc is written after its tail.
    EXPECT_EQ(r->items[0].kind, "line");
    EXPECT_EQ(r->items[1].kind, "circle");
    // On a hole dipping east the tail still points by the plot's azimuth.
    auto inclined = draw([](borehole_object_2d& o) { o.draw_fractures(); }, straight_path(100, 200, 50, 30, 90, -30));
    const auto tail = inclined->of("line").at(0);
    // The tail for azimuth 90 stays level. If it turned with the path like the labels do, it would
    // have a vertical part here.
    EXPECT_NEAR(tail.pts[1].y - tail.pts[0].y, 0, 1e-6);
    EXPECT_NEAR(tail.pts[1].x - tail.pts[0].x, 3 * radius, 1e-6);
}

TEST_F(Striplog2DColumns, OrientationLabelsRunTheirPiecesTogether)
{
    column("FRACTURE_TEXT", true, 1, 0, 40);
    column("VECTOR_TEXT", true, 2, 0, 40);
    sql("INSERT INTO Fracture (BhId, Depth, Azimuth, Inclination) VALUES (1, 5, 12.5, -45), (1, 8, 90, 45);"
        "INSERT INTO Vector (BhId, Depth, Azimuth, Inclination) VALUES (1, 6, 300, 7.25);");
    // The separators are shared by the whole program and changed twice in the loop, so the ones
    // found are kept and put back at the end.
    const locale_separators saved = current_locale_separators();
    for (const char* decimal : {".", ","}) {
        set_locale_separators({decimal, decimal == std::string(".") ? "," : "."});
        auto r = draw([](borehole_object_2d& o) {
            o.draw_fracture_text();
            o.draw_vector_text();
        });
        std::vector<std::string> texts;
        for (const plot_item& t : r->of("text")) texts.push_back(t.text);
        const std::string d = decimal;
        // Numbers are written with only the decimals they need: 12.5 and 7.25 keep theirs, 90 has
        // none. The sign of the inclination stays in the label, although the tadpole's position
        // ignores it.
        EXPECT_EQ(texts, (std::vector<std::string>{"Az 12" + d + "5/In -45", "Az 90/In 45", "Az 300/In 7" + d + "25"}));
    }
    set_locale_separators(saved);
}

TEST_F(Striplog2DColumns, AquiferIntervalsAndTheirClip)
{
    column("AQUIFERS", true, 1, 0, 10);
    settings_store->write_integer("LOG2D", "AQUIFERS_COLOR", 16711680);
    sql("INSERT INTO Aquifer (BhId, Depth1, Depth2, Date) VALUES "
        "(1, -5, 10, '2020-03-15'), (1, -5, -1, '2020-03-16'), (1, 12, 12, '2020-03-17');");
    struct aquifer_case {
        bool clip;
        std::vector<std::pair<double, double>> spans;  // top and bottom elevations
    };
    // With the clip, the depth -5 becomes 0 and the interval -5..10 covers elevations 50 to 40;
    // -5..-1 would shrink to nothing and is left out. Without it, -5 is drawn 5 above the collar,
    // at 55. The aquifer ending at -1 then comes first, although it was inserted second.
    const aquifer_case cases[] = {
        {true, {{50, 40}}},               // -5..10 from 0; -5..-1 skipped
        {false, {{55, 51}, {55, 40}}},    // as stored, above the collar too
    };
    for (const aquifer_case& c : cases) {
        settings_store->write_bool("LOG2D", "CLIP_AQUIFERS", c.clip);
        auto r = draw([](borehole_object_2d& o) { o.draw_aquifers(); });
        const auto bands = r->of("polyfill");
        ASSERT_EQ(bands.size(), c.spans.size()) << "the zero thickness one is not drawn";
        for (size_t k = 0; k < bands.size(); ++k) {
            EXPECT_NEAR(extent_of(bands[k]).y_max, c.spans[k].first, 1e-9) << c.clip << k;
            EXPECT_NEAR(extent_of(bands[k]).y_min, c.spans[k].second, 1e-9);
            EXPECT_EQ(bands[k].fill.BackgroundColour, 16711680);
            EXPECT_TRUE(bands[k].fill.Border);
            EXPECT_EQ(bands[k].line.colour, 0);
        }
    }
}

TEST_F(Striplog2DColumns, AquiferLabelsRectanglesAndBrackets)
{
    column("AQUIFER_TEXT", true, 1, 0, 40);
    settings_store->write_string("LOG2D", "AQUIFER_FONT", "Arial/2/0/90");
    sql("INSERT INTO Aquifer (BhId, Depth1, Depth2, Date) VALUES "
        "(1, -5, 10, '2020-03-15'), (1, 12, 12, '2020-03-17');");
    settings_store->write_bool("LOG2D", "CLIP_AQUIFERS", true);
    settings_store->write_bool("LOG2D", "PLOT_AQUIFER_RECTANGLES", true);
    settings_store->write_bool("LOG2D", "PLOT_AQUIFER_LEADER_LINES", true);
    settings_store->write_bool("LOG2D", "CENTER_AQUIFER_LABELS", true);
    auto r = draw([](borehole_object_2d& o) { o.draw_aquifer_text(); });
    // The text height, on which the positions of the brackets and labels are based.
    const double h = 2 * s();
    const auto texts = r->of("text");
    ASSERT_EQ(texts.size(), 2u) << "a zero thickness aquifer is still labelled";
    // The date is written in the short form of the current locale. The expected text is made in
    // the same way, so the test holds under any regional setting.
    EXPECT_EQ(texts[0].text, QLocale().toString(QDate(2020, 3, 15), QLocale::ShortFormat).toStdString());
    // The centre is taken after the clip: 0..10 gives 5 and so elevation 45. The stored -5..10
    // would give 47.5.
    EXPECT_NEAR(texts[0].pts[0].y, 45, 1e-9) << "centred on 0..10";
    // The label begins behind the bracket, which ends at 1.5 h, plus the quarter of the height
    // that left-aligned labels are moved by.
    EXPECT_NEAR(texts[0].pts[0].x, collar_x + 1.5 * h + 0.25 * h, 1e-6);
    const auto rectangles = r->of("polyline");
    ASSERT_EQ(rectangles.size(), 2u);
    EXPECT_NEAR(extent_of(rectangles[0]).y_max, 55, 1e-9) << "the rectangle keeps the stored -5";
    const auto leaders = r->of("line");
    // The three lines form a bracket: from the top and from the base of the interval to a point at
    // h, level with the label, and from there on to 1.5 h. An aquifer without thickness gets all
    // three as well.
    ASSERT_EQ(leaders.size(), 6u) << "three for each";
    EXPECT_NEAR(leaders[0].pts[0].x, collar_x, 1e-6);
    EXPECT_NEAR(leaders[0].pts[0].y, 50, 1e-9);
    EXPECT_NEAR(leaders[0].pts[1].x, collar_x + h, 1e-6);
    EXPECT_NEAR(leaders[0].pts[1].y, 45, 1e-9);
    EXPECT_NEAR(leaders[1].pts[0].y, 40, 1e-9);
    EXPECT_NEAR(leaders[2].pts[1].x, collar_x + 1.5 * h, 1e-6);
}

// ---- Pictures, patterns and symbols ----

TEST_F(Striplog2DColumns, PicturesAreStretchedOverTheirDepthsAndCroppedByTheWindow)
{
    column("BITMAPS", true, 1, 0, 10);
    // A height of 100 pixels makes the crop easy to follow: over 10 units of depth there are 10
    // pixels to a unit, over 4 units 25 and over 2 units 50.
    QImage picture(10, 100, QImage::Format_RGB32);
    picture.fill(Qt::red);
    ASSERT_TRUE(picture.save(QString::fromStdString(folder + "/core.png")));
    // Read in Depth1 order; placed by Depth1Adj and Depth2Adj on a collar
    // at elevation 100. The first row's stored size is replaced by the
    // picture's own where the window crops; the second is not usable; the
    // fourth names no file; the last is placed highest.
    sql("INSERT INTO Bitmap (BhId, Depth1, Depth2, Filename, Depth1Adj, Depth2Adj, BitmapWidth, BitmapHeight, DataOk) "
        "VALUES (1, 10, 20, 'core.png', 10, 20, 1, 1, 1), (1, 12, 14, 'unused.png', 12, 14, 10, 100, 0),"
        "(1, 25, 29, 'core.png', 25, 29, 10, 100, 1), (1, 26, 27, 'gone.png', 26, 27, 10, 100, 1),"
        "(1, 27, 28, 'core.png', 2, 4, 10, 100, 1);");
    struct window_case {
        bool active;
        double top, base;
        std::vector<std::vector<double>> rasters;  // y min, y max, crop top, crop bottom
    };
    // In the second case the first picture covers 90 to 80 and the window cuts 2 units at each
    // end, 2 x 10 = 20 pixels, leaving rows 20 to 80. In the third, the picture from 75 to 71
    // loses 0.5 units at its base, and the one from 98 to 96 loses its upper unit, 50 pixels.
    const window_case cases[] = {
        {false, 0, 0, {{80, 90, 0, 100}, {71, 75, 0, 100}, {96, 98, 0, 100}}},
        // 10 pixels a unit: 20 cut at each end; the image below the window,
        // the missing picture and the one above it are skipped.
        {true, 88, 82, {{82, 88, 20, 80}}},
        // 25 pixels a unit: 12.5 rounds to the even 12; 50 pixels a unit
        // at the top. The rows after the missing picture are drawn.
        {true, 97, 71.5, {{80, 90, 0, 100}, {71.5, 75, 0, 88}, {96, 97, 50, 100}}},
    };
    // The status lines name each usable picture as it is drawn.
    struct caption_log : status_panel {
        std::vector<std::string> lines;
        void set_caption(const std::string& text) override { lines.push_back(text); }
        std::string caption() const override { return lines.empty() ? "" : lines.back(); }
        void repaint_now() override {}
    } captions;
    // A monitor of the test's own, writing to the caption log above, takes the place of the
    // program's current one.
    TStatusMonitor monitor;
    monitor.SetPanel(&captions);
    TStatusMonitor* const saved_monitor = current_status_monitor;
    current_status_monitor = &monitor;
    // The old monitor is put back by a destructor because a failing ASSERT leaves the test early.
    // It is declared after the monitor and its panel, so it runs before they are destroyed and the
    // global never points to a dead object.
    struct restore_monitor {
        TStatusMonitor* saved;
        ~restore_monitor() { current_status_monitor = saved; }
    } restore{saved_monitor};
    for (const window_case& c : cases) {
        settings_store->write_bool("LOG_CLIP", "ACTIVE", c.active);
        settings_store->write_float("LOG_CLIP", "TOP_ELEVATION", c.top);
        settings_store->write_float("LOG_CLIP", "BASE_ELEVATION", c.base);
        // The log is shared by the three windows, so it is emptied before each drawing.
        captions.lines.clear();
        auto r = draw([](borehole_object_2d& o) { o.draw_bitmaps(); }, nullptr, 1, false, 100);
        std::vector<std::string> plotting;
        for (const std::string& line : captions.lines)
            if (line.starts_with("Plotting ") || line.starts_with("Unable to read ")) plotting.push_back(line);
        const std::string core = "Plotting " + folder + "/core.png (bitmap)...";
        // The list is the same for all three windows: a picture is named even when the window then
        // leaves it out. An unreadable file adds a line and the rows after it are still handled.
        EXPECT_EQ(plotting, (std::vector<std::string>{core, core, "Plotting " + folder + "/gone.png (bitmap)...",
                                                      "Unable to read " + folder + "/gone.png (bitmap)", core}))
            << "no line for the row that is not usable";
        const auto rasters = r->of("raster");
        ASSERT_EQ(rasters.size(), c.rasters.size()) << c.top;
        for (size_t k = 0; k < rasters.size(); ++k) {
            const auto& e = c.rasters[k];
            EXPECT_NEAR(rasters[k].pts[0].y, e[0], 1e-9) << c.top << k;
            EXPECT_NEAR(rasters[k].pts[1].y, e[1], 1e-9);
            EXPECT_NEAR(rasters[k].pts[0].x, collar_x, 1e-6);
            EXPECT_NEAR(rasters[k].pts[1].x, collar_x + w(), 1e-6);
            // Clipping is set whenever the window is active, also for a picture that lies wholly
            // inside it. Its rectangle then covers all rows, 0 to 100.
            EXPECT_EQ(rasters[k].raster.Clipped, c.active);
            if (c.active) {
                EXPECT_EQ(rasters[k].raster.ClippingRect.top, e[2]);
                EXPECT_EQ(rasters[k].raster.ClippingRect.bottom, e[3]);
                // The first row stores a size of 1 by 1, so a value of 10 can only come from the
                // picture file.
                EXPECT_EQ(rasters[k].raster.ClippingRect.right, 10) << "the picture's own width";
            }
            EXPECT_FALSE(rasters[k].raster.Border);
            EXPECT_TRUE(rasters[k].raster.Stretch);
        }
    }
}


TEST_F(Striplog2DColumns, PatternIntervalsAndTheirComments)
{
    column("PATTERNS", true, 1, 0, 10);
    column("PATTERN_TEXT", true, 2, 0, 40);
    settings_store->write_bool("LOG2D", "PLOT_PATTERN_BORDERS", true);
    sql("INSERT INTO Pattern (BhId, Depth1, Depth2, Background, Foreground, PatternTypeId, PatternSize, PatternThick, "
        "Comment) VALUES (1, 0, 10, 255, 65280, 5, 2.5, 2, 'sand'), (1, 15, 15, 0, 0, 1, 1, 1, 'marker'),"
        "(1, 20, 30, 0, 0, 1, 1, 1, 'deep');");
    struct window_case {
        bool active;
        double top, base;
        size_t fills;
        std::vector<std::string> comments;
    };
    // Comments go by the middle of their interval: 0..10 has its middle at elevation 45 and 20..30
    // at 25. The window 25..45 just includes both, 26..44 neither, while the marker at 35 is in
    // both. The fills go by overlap, so both bands remain, shorter.
    const window_case cases[] = {
        {false, 0, 0, 2, {"sand", "marker", "deep"}},  // zero thickness: no fill, but its comment
        {true, 45, 25, 2, {"sand", "marker", "deep"}},  // the middles 45 and 25 lie in the window
        {true, 44, 26, 2, {"marker"}},                   // ... now outside it; the bands are cut
    };
    for (const window_case& c : cases) {
        settings_store->write_bool("LOG_CLIP", "ACTIVE", c.active);
        settings_store->write_float("LOG_CLIP", "TOP_ELEVATION", c.top);
        settings_store->write_float("LOG_CLIP", "BASE_ELEVATION", c.base);
        auto r = draw([](borehole_object_2d& o) {
            o.draw_patterns();
            o.draw_pattern_text();
        });
        const auto fills = r->of("polyfill");
        ASSERT_EQ(fills.size(), c.fills) << c.top;
        std::vector<std::string> comments;
        for (const plot_item& t : r->of("text")) comments.push_back(t.text);
        EXPECT_EQ(comments, c.comments) << c.top;
        // The borders do not follow the middles: all three rows keep theirs in the text column,
        // also where the window has removed the comment.
        EXPECT_EQ(r->of("polyline").size(), 3u) << "every row's border in the text column";
    }
    // The window is turned off again so that the last drawing shows the first band uncut, with its
    // top at the collar.
    settings_store->write_bool("LOG_CLIP", "ACTIVE", false);
    auto r = draw([](borehole_object_2d& o) { o.draw_patterns(); });
    const auto fill = r->of("polyfill").at(0);
    EXPECT_TRUE(fill.fill.FillBackground);
    EXPECT_EQ(fill.fill.BackgroundColour, 255);
    EXPECT_TRUE(fill.fill.PatternFill);
    EXPECT_EQ(fill.fill.PatternNumber, 5);
    EXPECT_EQ(fill.fill.PatternLineType.colour, 65280);
    EXPECT_EQ(fill.fill.PatternLineType.width, 2);
    EXPECT_EQ(fill.fill.PatternSize, 2.5);
    EXPECT_EQ(extent_of(fill).y_max, 50);
    EXPECT_EQ(extent_of(fill).x_max, collar_x + w());
}

TEST_F(Striplog2DColumns, SymbolsStandAlongThePathWithTheirComments)
{
    column("SYMBOLS", true, 1, 0, 10);
    column("SYMBOL_TEXT", true, 2, 0, 40);
    settings_store->write_integer("LOG2D", "SYMBOL_TEXT_LEADER_COLOR", 255);
    sql("INSERT INTO Symbol (BhId, Depth, Comment, SymbolTypeId, Color) VALUES (1, 5, 'pump', 3, 65280);");
    for (bool leaders : {false, true}) {
        settings_store->write_bool("LOG2D", "SYMBOL_TEXT_PLOT_LEADERS", leaders);
        auto r = draw([](borehole_object_2d& o) {
            o.draw_symbols();
            o.draw_symbol_text();
        });
        const auto symbols = r->of("symbol");
        ASSERT_EQ(symbols.size(), 1u);
        EXPECT_NEAR(symbols[0].pts[0].x, collar_x + 0.5 * w(), 1e-6) << "the column's centre";
        EXPECT_NEAR(symbols[0].pts[0].y, 45, 1e-9);
        // A symbol is half as wide as its column, and as high as it is wide.
        EXPECT_NEAR(symbols[0].width, 0.5 * w(), 1e-9);
        EXPECT_NEAR(symbols[0].height, 0.5 * w(), 1e-9);
        EXPECT_NEAR(symbols[0].angle, 0, 1e-9) << "upright on a vertical hole";
        EXPECT_EQ(symbols[0].symbol, 3);
        EXPECT_EQ(symbols[0].line.colour, 65280);
        const auto texts = r->of("text");
        ASSERT_EQ(texts.size(), 1u);
        EXPECT_EQ(texts[0].text, "pump");
        const auto lines = r->of("line");
        ASSERT_EQ(lines.size(), leaders ? 1u : 0u);
        if (leaders) {
            EXPECT_NEAR(lines[0].pts[0].x, collar_x + 0.5 * w(), 1e-6);
            // The text column follows the symbols without a margin, so its left edge is at the
            // symbols' full width. The leader runs from the symbol's centre to that edge.
            EXPECT_NEAR(lines[0].pts[1].x, collar_x + w(), 1e-6) << "to the text column's left edge";
            EXPECT_EQ(lines[0].line.colour, 255);
        }
    }
    // On a hole dipping east 30 below the horizontal the path runs at plot
    // azimuth 120: the symbol turns to 180 - 120.
    auto r = draw([](borehole_object_2d& o) { o.draw_symbols(); }, straight_path(100, 200, 50, 30, 90, -30));
    // Turning by 180 less the path's azimuth gives 0 for a path running straight down, so a symbol
    // is upright on a vertical hole and otherwise turns with the path.
    EXPECT_NEAR(r->of("symbol").at(0).angle, 60, 1e-6);
    // A symbol whose station lies outside the profile band gets neither
    // symbol, leader nor comment.
    r = draw(
        [](borehole_object_2d& o) {
            o.draw_symbols();
            o.draw_symbol_text();
        },
        vertical_path(100, 190, 50, 30), 2, true);
    // Here the path lies at northing 190 while the line runs at 200, so the station is 10 off with
    // a clip distance of 5. What counts is the position of the station on the path, not the collar
    // in the borehole record.
    EXPECT_TRUE(r->of("symbol").empty());
    EXPECT_TRUE(r->of("text").empty());
    EXPECT_TRUE(r->of("line").empty());
}

TEST_F(Striplog2DColumns, ThePickedLocationsHoldTheirLogsPlotPositions)
{
    column("AXIS", true, 1, 0, 0);
    TWellPick& picks = WellPicks();
    picks.Clear();
    picks.Add(3);
    picks.Add(1);
    // The picks are stored before OpenPickedLocations reads them, in the order 3, 1.
    picks.Save();
    std::unique_ptr<db_record_set> picked = dm->OpenPickedLocations();
    ASSERT_TRUE(picked);
    ASSERT_EQ(picked->record_count(), 2);
    {
        diagram_object d(1, folder + "/section.vs6");
        borehole_object_2d o;
        // The set is lent to the renderer, which writes each log's plot position into it. The test
        // keeps ownership and reads the rows afterwards.
        o.location_data_set = picked.get();
        o.create_log_diagram(d, 3, "", 0, 190, 1000, 190, false);
        d.finish(true, false, 1);
    }
    struct position_case {
        int64_t bh;
        double easting, northing;
    };
    // The distance along the line and the collar's elevation.
    for (const position_case& c : {position_case{1, 100, 50}, position_case{3, 150, 40}}) {
        ASSERT_TRUE(picked->locate("BhId", c.bh));
        EXPECT_EQ(picked->field("Easting").as_real(), c.easting) << c.bh;
        EXPECT_EQ(picked->field("Northing").as_real(), c.northing) << c.bh;
    }
    // The database keeps the stored coordinates, as another connection
    // reads them.
    db_connection reader;
    // A second connection reads the file itself. A check through the data module's own sets could
    // show values held in memory and miss a change to the stored rows.
    ASSERT_TRUE(reader.open(dm->connection().file(), db_connection::open_mode::existing));
    auto q = reader.prepare("SELECT BhId, Easting, Northing FROM Location WHERE BhId IN (1, 3) ORDER BY BhId");
    std::string stored;
    while (q.next_row()) stored += q.text(0) + ":" + q.text(1) + "," + q.text(2) + ";";
    EXPECT_EQ(stored, "1:100.0,200.0;3:150.0,205.0;");

    // Over the data module's borehole list the edits stay in memory too,
    // and the list's followers are not told of them.
    int told = 0;
    // The callback counts the notices to those who follow the list. Writing plot positions into
    // the rows must not cause any, because the positions are not real changes of the boreholes.
    dm->SetChangeCallback([&told] { ++told; });
    dm->qLocation.close();
    ASSERT_TRUE(dm->qLocation.open());
    {
        diagram_object d(1, folder + "/section2.vs6");
        borehole_object_2d o;
        o.create_log_diagram(d, 3, "", 0, 190, 1000, 190, false);
        d.finish(true, false, 1);
    }
    // The callback refers to the local variable told, so it has to be removed before the test
    // ends.
    dm->SetChangeCallback(nullptr);
    EXPECT_EQ(told, 0);
    // If the notices were left turned off after drawing, later real changes to the list would go
    // unseen.
    EXPECT_FALSE(dm->qLocation.controls_disabled());
    ASSERT_TRUE(dm->qLocation.locate("BhId", int64_t{1}));
    EXPECT_EQ(dm->qLocation.field("Easting").as_real(), 100);
    EXPECT_EQ(dm->qLocation.field("Northing").as_real(), 200);
}

} // namespace
