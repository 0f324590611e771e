// The 3D striplog builder: the LOG3D options as read and scaled, the
// range scan and depth intervals, the clip window, the column geometry
// beside vertical and deviated holes (hand-worked points), the interval
// cylinders, the column frames, the title, axis and depth bar, the
// interval columns read from a project database and the walks over the
// borehole list. Every scene is validated against the viewer's DTD and
// read back through Python's XML parser.
#include "striplogs/striplog_3d.h"

#include <gtest/gtest.h>

#include <QImage>

#include <cmath>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "boreholedb/data_module.h"
#include "core/geometry.h"
#include "core/globals.h"
#include "core/ini_store.h"
#include "core/message_box.h"
#include "core/run_context.h"
#include "core/settings_store.h"
#include "core/status.h"
#include "core/variable_table.h"
#include "platform/record_set.h"
#include "scene/scene_writer.h"
#include "tests/boreholedb/project_test_support.h"
#include "tests/striplogs/log_paths_support.h"
#include "tests/striplogs/scene_test_support.h"
#include "tests/striplogs/scene_tree_support.h"
#include "tests/support/test_env.h"

namespace {

using log_paths::straight_path;
using log_paths::vertical_path;

using scene_tree::colour_of;
using scene_tree::expect_point;
using scene_tree::tree;

// Key prefixes of the LOG3D columns. The tests build setting names by appending to them ("_PLOT",
// "_COLUMN_TITLE", "_LABEL_INTERVALS"), and SetUp turns each one off through this list. A prefix
// left out of it would keep its installed default and could draw into scenes that expect an exact
// set of elements.
const std::string log3d_columns[] = {"DEPTHBAR", "LITH",     "STRAT",   "CONSTRUCTION", "IDATA_1", "IDATA_2",
                                     "IDATA_3",  "IDATA_4",  "PDATA_1", "PDATA_2",      "PDATA_3", "PDATA_4",
                                     "FRACTURE", "AQUIFER",  "VECTOR",  "BITMAP",       "PATTERN", "SYMBOL"};

constexpr double pi = 3.14159265358979323846;

// Fills just the fields these tests need. The id defaults to 1 because the project fixtures enter
// their rows under BhId 1, so a hole made here finds its intervals and points. Elevation is the
// collar and the total is a depth: 100 and 60 describe a hole ending at elevation 40.
log_borehole_3d hole(const std::string& name, double elevation, double total, int64_t id = 1)
{
    log_borehole_3d b;
    b.BhId = id;
    b.Name = name;
    b.Elevation = elevation;
    b.TotalDepth = total;
    return b;
}

// Shared ground for the scene tests: a project folder, a settings store and a message scope of its
// own for each test. The builder takes its options when it is constructed, so a test writes its
// settings first and constructs borehole_object_3d afterwards; a setting changed later needs a new
// builder to take effect.
struct Striplog3D : ::testing::Test {
    std::string project;
    std::unique_ptr<message_scope> messages;
    std::vector<std::string> viewer_calls;

    // The order matters: the user folder exists before the project and its data module, the
    // default settings are made before single keys are overridden, and the message scope comes
    // after both, so that a test starts with a list free of messages from creating the defaults.
    void SetUp() override
    {
        project_test::prepare_user_folder();
        project = project_test::new_project_folder("Striplog3D");
        project_test::start_data_module(project);
        // The defaults of the installed menus, then every column off so
        // that a test turns on what it looks at.
        const std::string saved_program_folder = program_folder;
        // The global is pointed at the source tree just while the default settings are created,
        // since the installed menus are read from there. It is put back afterwards so that later
        // code sees the folder the test environment chose.
        program_folder = std::string(OV_SOURCE_DIR) + "/";
        // overwrite_existing is needed because the user folder may still hold the copy of an
        // earlier test; without it copy_file treats an existing target as an error and throws.
        std::filesystem::copy_file(std::string(OV_SOURCE_DIR) + "/System/color_names.tab",
                                   user_folder + "color_names.tab",
                                   std::filesystem::copy_options::overwrite_existing);
        // A fresh store replaces the global one, so nothing written by an earlier test survives
        // into this one.
        settings_store = std::make_unique<ini_store>();
        ASSERT_TRUE(create_default_settings().text.empty());
        program_folder = saved_program_folder;
        scene_test::write_scene_settings(*settings_store);
        ini_store& s = *settings_store;
        // Together these two keys give a diagram size of 2000, which makes 1 % equal to 20 scene
        // units. The hand-worked distances further down rest on that: an offset of 10 % is 200, a
        // column radius of 2 % is 40, so a column has its edges at 160 and 240.
        s.write_integer("GENERAL", "DIAGRAM_UNIT_SCHEME", 3);
        s.write_float("GENERAL", "CUSTOM_DIAGRAM_SIZE", 2000);
        for (const std::string& c : log3d_columns) set("LOG3D", c + "_PLOT", false);
        // Frame parts are turned off as well, so a scene holds just what a test asks for. With
        // AUTOMATIC_DEPTHBAR off, the depth intervals come from DEPTHBAR_INTERVAL and not from the
        // Z range of the project.
        for (const char* k : {"PLOT_TITLE", "PLOT_AXIS", "PLOT_COLUMN_AXES", "PLOT_COLUMN_BORDERS",
                              "PLOT_HORIZONTAL_DIVIDERS", "PLOT_VERTICAL_DIVIDERS", "AUTOMATIC_DEPTHBAR"})
            set("LOG3D", k, false);
        s.write_bool("LOG_CLIP", "ACTIVE", false);
        // A fixed resolution of 1 gives the paths built by plot_logs a known increment. Tests that
        // call begin_borehole hand in a ready path and are not affected.
        s.write_bool("LOG_OPS", "AUTOMATIC_RESOLUTION", false);
        s.write_float("LOG_OPS", "RESOLUTION", 1);
        messages = std::make_unique<message_scope>();
        // Replaces the start of the viewer by a note of the file name, so finishing a scene in a
        // test opens no program.
        scene_hooks().start_viewer = [this](const std::string& file) { viewer_calls.push_back(file); };
    }
    // Undoes SetUp in reverse: the message scope goes first, then the data module it was created
    // after. The derived fixtures add no TearDown of their own and rely on this one.
    void TearDown() override
    {
        messages.reset();
        project_test::end_data_module();
    }

    // Three overloads choose the stored type from the argument. A plain integer literal would be
    // ambiguous between bool and double, which is why whole numbers are written as 1.0 here or go
    // through write_integer directly. A string literal picks the const char* form, an exact match,
    // before the conversion to bool; a std::string has to be passed as c_str().
    static void set(const std::string& section, const std::string& key, bool value)
    {
        settings_store->write_bool(section, key, value);
    }
    static void set(const std::string& section, const std::string& key, double value)
    {
        settings_store->write_float(section, key, value);
    }
    static void set(const std::string& section, const std::string& key, const char* value)
    {
        settings_store->write_string(section, key, value);
    }
    // A column turned on at a direction, distance and radius (per cent).
    static void column(const std::string& prefix, double direction, double distance, double radius,
                       const char* title = "")
    {
        set("LOG3D", prefix + "_PLOT", true);
        set("LOG3D", prefix + "_OFFSET_DIRECTION", direction);
        set("LOG3D", prefix + "_OFFSET_DISTANCE", distance);
        set("LOG3D", prefix + "_COLUMN_RADIUS", radius);
        set("LOG3D", prefix + "_COLUMN_TITLE", title);
    }
    // Takes elevations, not depths, with the base first. For a hole whose collar is at 100,
    // clip(45, 100) keeps depths 0 to 55. It only writes settings, so it must come before the
    // builder that is to be clipped is constructed.
    static void clip(double base, double top)
    {
        set("LOG_CLIP", "ACTIVE", true);
        set("LOG_CLIP", "BASE_ELEVATION", base);
        set("LOG_CLIP", "TOP_ELEVATION", top);
    }
    // Runs one or more statements and then refreshes the data module, so that its record sets see
    // the new rows. The ASSERT macros return from this helper alone: a failing statement marks the
    // test as failed, yet the calling test goes on with its next line.
    void sql(const std::string& text)
    {
        ASSERT_TRUE(dm->connection().execute(text)) << dm->connection().last_error();
        ASSERT_EQ(dm->RefreshDatabase(), 1);
    }

    // A scene holding what the steps write, validated and read back.
    tree scene_of(const std::function<void(v3d_object& scene)>& steps)
    {
        // Declared outside the inner block because the name must outlive the scene object. The
        // block ends the scene's life before the file is validated and parsed, so both read a
        // completed file.
        std::string file;
        {
            // EXPECT is used and not ASSERT, since a fatal assertion returns without a value and
            // cannot be used in a function that returns a tree.
            v3d_object scene;
            EXPECT_TRUE(scene.is_open()) << scene.error().text;
            steps(scene);
            const io_error e = scene.finish();
            EXPECT_FALSE(e) << e.text;
            file = scene.scene_file();
        }
        scene_test::expect_valid(file);
        return tree(file);
    }
    // The steps with the builder on one borehole begun directly.
    tree log_of(borehole_object_3d& logs, const log_borehole_3d& b, std::unique_ptr<TWorm> path,
                const std::function<void()>& steps)
    {
        // The lambda leaves its scene parameter unnamed: neither begin_borehole nor the steps are
        // handed the scene. Whatever is written reaches it through g_scene_writer while the scene
        // is open, which is why all the steps must run inside this call.
        return scene_of([&](v3d_object&) {
            // The path is moved in, so the builder owns it from here and each call needs a newly
            // made one. The builder itself is borrowed and may serve several scenes in turn, as
            // long as each begin_borehole is matched by end_borehole before the next.
            logs.begin_borehole(b, std::move(path));
            steps();
            logs.end_borehole();
        });
    }
};

// The names of the CYLINDERS elements, in order.
std::vector<std::string> cylinder_names(const tree& t, std::size_t from = 0, std::size_t to = tree::npos)
{
    // The range is half open and counts elements of the parsed tree, so passing a group's index
    // and its end_of limits the search to that group. The defaults search the whole scene.
    std::vector<std::string> names;
    for (std::size_t k : t.all("CYLINDERS", from, to)) names.push_back(t.child_text(k, "NAME"));
    return names;
}

// The ends of every CYLINDER inside [from, to).
std::vector<std::pair<xyz_point, xyz_point>> cylinder_ends(const tree& t, std::size_t from = 0,
                                                           std::size_t to = tree::npos)
{
    std::vector<std::pair<xyz_point, xyz_point>> ends;
    for (std::size_t k : t.all("CYLINDER", from, to)) {
        const std::vector<xyz_point> v = t.vertices(k);
        EXPECT_EQ(v.size(), 2u);
        // An element without exactly two vertices is reported and then left out, which avoids
        // indexing past the end. The result is shorter in that case, so callers assert its size
        // before they look at single ends.
        if (v.size() == 2) ends.emplace_back(v[0], v[1]);
    }
    return ends;
}

// Caption texts in document order. They come from the parsed XML, so entities are already
// resolved: a name written as "BH & 1" is compared in that form and not as escaped text.
std::vector<std::string> captions(const tree& t, std::size_t from = 0, std::size_t to = tree::npos)
{
    std::vector<std::string> out;
    for (std::size_t k : t.all("CAPTION", from, to)) out.push_back(t.elements[k].text);
    return out;
}

// ---- Options, ranges and intervals ----

TEST_F(Striplog3D, SizesArePercentagesOfTheDiagramSizeAndDirectionsAreNot)
{
    // A fractional radius makes the scaling visible: 2.5 % of 2000 is 50. The direction 35 is an
    // angle and has to come through unchanged.
    column("LITH", 35, 10, 2.5);
    set("LOG3D", "DEPTHBAR_PLOT", true);
    set("LOG3D", "DEPTHBAR_TICK_WIDTH", 1.0);
    set("LOG3D", "TITLE_OFFSET", 3.0);
    set("LOG3D", "ENTITY_LABEL_OFFSET", 0.5);
    set("LOG3D", "FRACTURE_THICKNESS", 0.25);
    borehole_object_3d o;
    EXPECT_DOUBLE_EQ(o.diagram_size, 2000);
    EXPECT_DOUBLE_EQ(o.lithology.offset_distance, 200) << "10 % of 2000";
    EXPECT_DOUBLE_EQ(o.lithology.radius, 50);
    EXPECT_DOUBLE_EQ(o.lithology.offset_direction, 35);
    // The edges are derived from the scaled values: centre less radius, 200 - 50 = 150, and centre
    // plus radius, 200 + 50 = 250. Frames, tubes and curves are laid out between these two
    // distances.
    EXPECT_DOUBLE_EQ(o.lithology.inner_edge, 150);
    EXPECT_DOUBLE_EQ(o.lithology.outer_edge, 250);
    EXPECT_DOUBLE_EQ(o.title_offset, 60);
    EXPECT_DOUBLE_EQ(o.entity_label_offset, 10);
    EXPECT_DOUBLE_EQ(o.fracture_thickness, 0.25) << "not scaled";
    // 1 % of 2000 is 20. A major tick takes the whole width and a minor one half of it, so they
    // reach 20 and 10 inward while both have their outer end at 0.
    EXPECT_DOUBLE_EQ(o.tick_width, 20);
    EXPECT_DOUBLE_EQ(o.major_tick_inner, -20);
    EXPECT_DOUBLE_EQ(o.major_tick_outer, 0);
    EXPECT_DOUBLE_EQ(o.minor_tick_inner, -10);
    EXPECT_DOUBLE_EQ(o.minor_tick_outer, 0);
    EXPECT_TRUE(o.lithology.plot);
    EXPECT_FALSE(o.stratigraphy.plot);
}

// The keys are written for every prefix, including columns that have no such option, and each
// title is the prefix itself. A column reading another column's key would show the wrong name, and
// one reading a key it should ignore would show a title or a label switch where none is expected.
TEST_F(Striplog3D, TitlesAndLabelSwitchesAreReadOnlyWhereTheColumnHasThem)
{
    for (const std::string& c : log3d_columns) {
        set("LOG3D", c + "_COLUMN_TITLE", c.c_str());
        set("LOG3D", c + "_LABEL_INTERVALS", true);
    }
    borehole_object_3d o;
    // The rows point into the builder's own members, so the builder has to be declared before them
    // and stay alive while they are used.
    struct row {
        const log_type* column;
        const char* title;
        bool labels;
    };
    // The arrays count from 0 and the settings from 1: idata[3] reads the IDATA_4 keys and
    // pdata[0] the PDATA_1 keys. Image and symbol keep an empty title although one was written for
    // them.
    const row rows[] = {
        {&o.depth_bar, "DEPTHBAR", false},     {&o.lithology, "LITH", true},
        {&o.stratigraphy, "STRAT", true},      {&o.construction, "CONSTRUCTION", true},
        {&o.idata[3].column, "IDATA_4", true}, {&o.pdata[0].column, "PDATA_1", false},
        {&o.fracture, "FRACTURE", false},      {&o.aquifer, "AQUIFER", false},
        {&o.vector, "VECTOR", false},          {&o.image, "", false},
        {&o.pattern, "PATTERN", false},        {&o.symbol, "", false},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.title);
        EXPECT_EQ(r.column->title, r.title);
        EXPECT_EQ(r.column->label_intervals, r.labels);
    }
}

TEST_F(Striplog3D, TheInstalledMenusDeclareEveryOptionTheBuilderReads)
{
    // The defaults of Tables/menus.txt alone: constructing the builder
    // with every column on reports no undefined setting.
    for (const std::string& c : log3d_columns) set("LOG3D", c + "_PLOT", true);
    // The old scope is destroyed before the new one is made. Assigning the new scope directly
    // would construct it while the old one was still active, and the old one would then be torn
    // down after it.
    messages.reset();
    messages = std::make_unique<message_scope>();
    borehole_object_3d o;
    // The streamed text is evaluated just when the expectation fails, so front() is not called on
    // the empty list of a passing run.
    EXPECT_TRUE(messages->messages.empty()) << messages->texts().front();
    // A key the menus would lack is reported by name.
    settings_store->delete_key("LOG3D", "VECTOR_CONE_HEIGHT");
    // A second builder is needed because the first has already read its options. The search below
    // accepts any message that names both the section and the key, leaving the exact wording free.
    borehole_object_3d again;
    bool reported = false;
    for (const std::string& t : messages->texts())
        if (t.find("LOG3D") != std::string::npos && t.find("VECTOR_CONE_HEIGHT") != std::string::npos) reported = true;
    EXPECT_TRUE(reported);
}

// In each row the minor interval is a fifth of the major one. The automatic rows carry an interval
// of 7 that must not show in the result, and the manual row of 0 gives 0 for both, meaning no
// depths to mark. A range of -20 to 20 spans 40, which over 40 divisions is 1 a division, hence 1
// and 5.
TEST_F(Striplog3D, DepthIntervalsFromTheBarOrTheProjectsZRange)
{
    struct row {
        bool automatic;
        double interval;
        const char* z_min;
        const char* z_max;
        double minor, major;
    };
    const row rows[] = {
        {false, 50, "", "", 10, 50},
        {false, 0, "", "", 0, 0},
        // 400 / 40 divisions = 10 a division: the table gives 10 and 50.
        {true, 7, "0", "400", 10, 50},
        {true, 7, "-20", "20", 1, 5},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(std::string(r.z_min) + ".." + r.z_max);
        set("LOG3D", "AUTOMATIC_DEPTHBAR", r.automatic);
        set("LOG3D", "DEPTHBAR_INTERVAL", r.interval);
        // The limits are stored as text in the project and are read when the builder is
        // constructed, so they are written before it in each turn of the loop.
        dm->SetProjectInfo("Dimensions", "Zmin", r.z_min);
        dm->SetProjectInfo("Dimensions", "Zmax", r.z_max);
        borehole_object_3d o;
        EXPECT_DOUBLE_EQ(o.minor_depth_interval, r.minor);
        EXPECT_DOUBLE_EQ(o.major_depth_interval, r.major);
    }
}

TEST_F(Striplog3D, DataRangesFromTheDatabaseOrTheSettingsWithTheCutoffsApplied)
{
    // The type ids 7 and 3 are the track numbers the settings below choose. The values 2, 40 and
    // 300 and the points -4 and 90 are picked so that each cutoff moves exactly one end of the
    // range.
    sql("INSERT INTO Location (BhId, Name, Easting, Northing, Elevation, TotalDepth, Enabled, Orientation) "
        "VALUES (1, 'A', 0, 0, 100, 50, 1, 1);"
        "INSERT INTO IntervalType (IntervalTypeId, Name) VALUES (7, 'Benzene');"
        "INSERT INTO Interval (BhId, IntervalTypeId, Depth1, Depth2, Value) VALUES "
        "(1, 7, 0, 10, 2), (1, 7, 10, 20, 40), (1, 7, 20, 30, 300);"
        "INSERT INTO PointType (PointTypeId, Name) VALUES (3, 'Gamma');"
        "INSERT INTO Point (BhId, PointTypeId, Depth, Value) VALUES (1, 3, 5, -4), (1, 3, 6, 90);");
    struct row {
        const char* what;
        bool plot;
        int scale_type;
        double min, max;
        bool filter, lows;
        double low_cutoff, low_replacement;
        bool highs;
        double high_cutoff, high_replacement;
        double want_min, want_max;
        const char* name;
    };
    // Scale type 1 takes MIN and MAX from the settings, type 0 scans the table. A cutoff acts on
    // the resulting range: 5 lies under the low cutoff 10 and becomes 10, 300 lies over the high
    // cutoff 100 and becomes 100. With the filter off, or for a column that is not plotted, the
    // cutoffs have no effect and 5 to 80 stays as it is.
    const row rows[] = {
        {"manual with the low cutoff", true, 1, 5, 80, true, true, 10, 10, false, 0, 0, 10, 80, ""},
        {"manual, filter off", true, 1, 5, 80, false, true, 10, 10, false, 0, 0, 5, 80, ""},
        {"database range", true, 0, 0, 0, false, false, 0, 0, false, 0, 0, 2, 300, "Benzene"},
        {"database range, high cutoff", true, 0, 0, 0, true, false, 0, 0, true, 100, 100, 2, 100, "Benzene"},
        {"column not plotted", false, 0, 5, 80, true, true, 10, 10, false, 0, 0, 5, 80, ""},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.what);
        set("LOG3D", "IDATA_1_PLOT", r.plot);
        settings_store->write_integer("LOG3D", "IDATA_1_TRACK", 7);
        settings_store->write_integer("LOG3D", "IDATA_1_SCALE_TYPE", r.scale_type);
        set("LOG3D", "IDATA_1_MIN", r.min);
        set("LOG3D", "IDATA_1_MAX", r.max);
        set("LOG3D", "IDATA_1_FILTER_DATA", r.filter);
        set("LOG3D", "IDATA_1_REMOVE_LOWS", r.lows);
        set("LOG3D", "IDATA_1_LOW_CUTOFF", r.low_cutoff);
        set("LOG3D", "IDATA_1_LOW_REPLACEMENT", r.low_replacement);
        set("LOG3D", "IDATA_1_REMOVE_HIGHS", r.highs);
        set("LOG3D", "IDATA_1_HIGH_CUTOFF", r.high_cutoff);
        set("LOG3D", "IDATA_1_HIGH_REPLACEMENT", r.high_replacement);
        borehole_object_3d o;
        EXPECT_DOUBLE_EQ(o.idata[0].data.min, r.want_min);
        EXPECT_DOUBLE_EQ(o.idata[0].data.max, r.want_max);
        // The track name is filled in by the database scan, so the manual rows and the unplotted
        // column leave it empty.
        EXPECT_EQ(o.idata[0].data.track_name, r.name);
    }
    // P-Data: autoscale from the database, the low end replaced.
    set("LOG3D", "PDATA_2_PLOT", true);
    // Track 3 holds the values -4 and 90. The low end lies under the cutoff 0 and is replaced by
    // 0.5, not by the cutoff itself, which shows that the two settings are separate. The high end
    // stays at 90.
    settings_store->write_integer("LOG3D", "PDATA_2_TRACK", 3);
    set("LOG3D", "PDATA_2_AUTOSCALE", true);
    set("LOG3D", "PDATA_2_FILTER_DATA", true);
    set("LOG3D", "PDATA_2_REMOVE_LOWS", true);
    set("LOG3D", "PDATA_2_LOW_CUTOFF", 0.0);
    set("LOG3D", "PDATA_2_LOW_REPLACEMENT", 0.5);
    set("LOG3D", "PDATA_2_REMOVE_HIGHS", false);
    borehole_object_3d o;
    EXPECT_DOUBLE_EQ(o.pdata[1].data.min, 0.5);
    EXPECT_DOUBLE_EQ(o.pdata[1].data.max, 90);
    EXPECT_EQ(o.pdata[1].data.track_name, "Gamma");
}

// ---- The clip window ----

TEST_F(Striplog3D, ClipWindowTestsAndIntervalClipping)
{
    clip(40, 80);
    borehole_object_3d o;
    // Both ends belong to the window: 40 and 80 pass, a tenth beyond either fails.
    for (double z : {40.0, 60.0, 80.0}) EXPECT_TRUE(o.in_clip_window(z)) << z;
    for (double z : {39.9, 80.1}) EXPECT_FALSE(o.in_clip_window(z)) << z;

    struct row {
        double za, zb;
        bool kept;
        double low, high;  // the clipped Z of the lower and the upper station
    };
    // An interval needs some length inside the window to be kept. One that merely touches an end,
    // such as 80 to 95 against a top of 80, is dropped, although in_clip_window accepts the single
    // elevation 80.
    const row rows[] = {
        {90, 85, false, 0, 0},    // above the window
        {80, 95, false, 0, 0},    // touching its top from above
        {30, 40, false, 0, 0},    // touching its base from below
        {50, 70, true, 50, 70},   // inside
        {90, 30, true, 40, 80},   // across both ends, given top first
        {60, 100, true, 60, 80},  // across the top
    };
    for (const row& r : rows) {
        SCOPED_TRACE(std::to_string(r.za) + " " + std::to_string(r.zb));
        TPathStation a, b;
        a.Z = r.za, a.X = 1, a.Depth = 5;
        b.Z = r.zb, b.X = 2, b.Depth = 9;
        // clip_interval changes its arguments: on success a is the lower station and b the upper
        // one, whatever order they came in. The values are read just for kept intervals, so rows
        // that are dropped carry zeros.
        ASSERT_EQ(o.clip_interval(a, b), r.kept);
        if (!r.kept) continue;
        EXPECT_DOUBLE_EQ(a.Z, r.low);
        EXPECT_DOUBLE_EQ(b.Z, r.high);
        EXPECT_LT(a.Z, b.Z);
        // Only Z is moved to the window's edge. For 90 to 30 the station that came first, with X =
        // 1, ends up as b with Z cut to 80 while its X is still 1; nothing is interpolated along
        // the path.
        EXPECT_DOUBLE_EQ(r.za > r.zb ? b.X : a.X, 1) << "X and depth stay with their station";
    }
    set("LOG_CLIP", "ACTIVE", false);
    borehole_object_3d off;
    TPathStation a, b;
    a.Z = 200, b.Z = 100;
    EXPECT_TRUE(off.clip_interval(a, b));
    EXPECT_DOUBLE_EQ(a.Z, 100) << "ordered even when clipping is off";
    EXPECT_TRUE(off.in_clip_window(-1e9));
}

TEST_F(Striplog3D, FirstStationInTheWindow)
{
    // found tells whether any station lies in the window, and z is looked at only then. Without
    // clipping the collar comes back at its own elevation. With clipping the station is raised by
    // the path increment, here 2, so titles placed on it stand one step above the first visible
    // station.
    struct row {
        bool active;
        double base, top;
        bool found;
        double z;  // of the station returned (raised by one increment)
    };
    // A vertical hole from 100 down to 50, stations every 2.
    const row rows[] = {
        {false, 0, 0, true, 100},
        {true, 60, 90, true, 92},    // the station at 90 (depth 10), raised by 2
        {true, 0, 200, true, 102},   // the collar itself
        {true, 120, 200, false, 0},  // the window above the whole hole
        {true, 0, 40, false, 0},     // below it: the total depth comes first
    };
    for (const row& r : rows) {
        SCOPED_TRACE(std::to_string(r.base) + ".." + std::to_string(r.top));
        set("LOG_CLIP", "ACTIVE", r.active);
        set("LOG_CLIP", "BASE_ELEVATION", r.base);
        set("LOG_CLIP", "TOP_ELEVATION", r.top);
        borehole_object_3d o;
        // The path is made with the same collar and total depth as the hole. X is checked against
        // 10 below to show that raising a station changes its elevation and leaves its position in
        // plan alone.
        o.begin_borehole(hole("A", 100, 50), vertical_path(10, 20, 100, 50, 2));
        TPathStation s;
        ASSERT_EQ(o.first_station_in_window(s), r.found);
        if (r.found) {
            EXPECT_DOUBLE_EQ(s.Z, r.z);
            EXPECT_DOUBLE_EQ(s.X, 10);
        }
        o.end_borehole();
    }
}

// ---- Column geometry ----

TEST_F(Striplog3D, ColumnPointsBesideVerticalAndDeviatedHoles)
{
    borehole_object_3d o;
    // This column is built by hand and not read from the settings, so its distance is already in
    // scene units: 200 means 200 and is not scaled to the diagram size.
    log_type c;
    c.offset_direction = 90;
    c.offset_distance = 200;
    {
        // Vertical: a horizontal step toward the offset direction (east).
        o.begin_borehole(hole("V", 100, 50), vertical_path(1000, 2000, 100, 50));
        TPathStation p;
        EXPECT_TRUE(o.column_point(c, 20, p));
        EXPECT_NEAR(p.X, 1200, 1e-9);
        EXPECT_NEAR(p.Y, 2000, 1e-9);
        EXPECT_NEAR(p.Z, 80, 1e-9);
        o.end_borehole();
    }
    {
        // A straight hole toward azimuth 45, 60 degrees down. The column
        // with offset direction 0 lies in the hole's vertical plane, square
        // to the path: turned up by 90 degrees to an inclination of +30
        // toward the hole's own azimuth.
        o.begin_borehole(hole("D", 100, 90), straight_path(0, 0, 100, 90, 45, -60));
        c.offset_direction = 0;
        TPathStation s, p;
        // The return value just tells whether the hole's point lies in the clip window. With
        // clipping off it is of no interest here, and p is what the test compares.
        o.column_point(c, 40, p);
        s = o.station_at(40);
        // The step of 200 is split by the inclination of 30 degrees: 200 * cos 30 is about 173.2
        // in plan and 200 * sin 30 is 100 upward. The plan part is then divided between X and Y by
        // the azimuth 45.
        const double h = 200 * std::cos(30 * pi / 180), v = 200 * std::sin(30 * pi / 180);
        EXPECT_NEAR(p.X - s.X, h * std::sin(45 * pi / 180), 1e-6);
        EXPECT_NEAR(p.Y - s.Y, h * std::cos(45 * pi / 180), 1e-6);
        EXPECT_NEAR(p.Z - s.Z, v, 1e-6);
        // Square to the path: the path's direction dotted with the step is 0.
        const TPathStation s2 = o.station_at(41);
        // The station one unit further down gives the direction of the path, because the hole is
        // straight. A product of 0 with the column's step proves the right angle without relying
        // on the formula used above.
        const double dot = (s2.X - s.X) * (p.X - s.X) + (s2.Y - s.Y) * (p.Y - s.Y) + (s2.Z - s.Z) * (p.Z - s.Z);
        EXPECT_NEAR(dot, 0, 1e-6);
        EXPECT_NEAR(p.Azimuth, 45, 1e-9) << "the point keeps the turned direction";
        EXPECT_NEAR(p.Inclination, 30, 1e-9);
        o.end_borehole();
    }
    {
        // Clipping tests the hole's point, not the displaced one.
        clip(0, 85);
        borehole_object_3d clipped;
        clipped.begin_borehole(hole("V", 100, 50), vertical_path(0, 0, 100, 50));
        log_type up;
        up.offset_direction = 0;
        up.offset_distance = 10;
        TPathStation p;
        // Depth 10 is elevation 90, above the top at 85, and fails. Depth 15 is exactly 85 and
        // passes, since the window includes its ends.
        EXPECT_FALSE(clipped.column_point(up, 10, p));
        EXPECT_TRUE(clipped.column_point(up, 15, p));
        clipped.end_borehole();
    }
}

// Although the path has a station at each unit of depth, a vertical hole needs no pieces: the
// column runs parallel to it and one cylinder describes the whole interval. A new piece per
// station would give the same picture with many more elements.
TEST_F(Striplog3D, AnIntervalOnAVerticalHoleIsOneCappedCylinderNamedByItsDepths)
{
    column("LITH", 90, 10, 2);
    borehole_object_3d o;
    const tree t = log_of(o, hole("V", 100, 60), vertical_path(0, 0, 100, 60, 1), [&] {
        // The arguments after the column are colour, top, base, radius, kind, label switch and
        // caption. The radius 30 is passed in and appears in the scene as given, although the
        // column's own radius is 40, so it is up to the caller to scale a width.
        o.write_interval(o.lithology, 255, 10, 25.5, 30, 0, false, "");
    });
    ASSERT_EQ(cylinder_names(t), std::vector<std::string>{"10.0 - 25.5"});
    const std::size_t k = t.all("CYLINDERS")[0];
    const auto capped = t.all("CAPPED", k, t.end_of(k));
    ASSERT_EQ(capped.size(), 1u);
    EXPECT_EQ(t.elements[capped[0]].attributes, "Enabled=\"y\"");
    const auto ends = cylinder_ends(t);
    ASSERT_EQ(ends.size(), 1u);
    // Depths become elevations by subtraction from the collar: 100 - 10 = 90 and 100 - 25.5 =
    // 74.5. The column lies 200 to the east, so X is 200 and Y is 0 at both ends.
    expect_point(ends[0].first, {200, 0, 90});
    expect_point(ends[0].second, {200, 0, 74.5});
    EXPECT_EQ(t.child_text(t.all("CYLINDER")[0], "RADIUS"), "30.000000");
}

TEST_F(Striplog3D, AnIntervalOnADeviatedHoleIsCutAtThePathIncrement)
{
    column("LITH", 90, 10, 2);
    borehole_object_3d o;
    // The pieces are counted from the top of the interval and not from the stations of the path,
    // which lie at multiples of 4. Starting at 10, the steps of 4 lead to 14, 18 and 22, and the
    // last piece is shortened to end at 25.5.
    const tree t = log_of(o, hole("D", 100, 60), straight_path(0, 0, 100, 60, 45, -60, 4), [&] {
        o.write_interval(o.lithology, 255, 10, 25.5, 30, 0, false, "");
    });
    // 10-14, 14-18, 18-22, 22-25.5.
    EXPECT_EQ(cylinder_names(t),
              (std::vector<std::string>{"10.0 - 14.0", "14.0 - 18.0", "18.0 - 22.0", "22.0 - 25.5"}));
    const auto ends = cylinder_ends(t);
    ASSERT_EQ(ends.size(), 4u);
    // Each piece starts exactly where the one before it ended, so the chain follows the hole
    // without gaps.
    for (std::size_t i = 1; i < ends.size(); ++i) expect_point(ends[i].first, ends[i - 1].second);
    // The last ends at the column's point at the base.
    TPathStation base;
    // No scene is open here. Beginning a borehole and asking for a column point write nothing, so
    // both can be used just for their geometry. The same builder is used again after log_of has
    // ended its borehole.
    o.begin_borehole(hole("D", 100, 60), straight_path(0, 0, 100, 60, 45, -60, 4));
    o.column_point(o.lithology, 25.5, base);
    o.end_borehole();
    expect_point(ends.back().second, {base.X, base.Y, base.Z});
}

TEST_F(Striplog3D, IntervalsThatWriteNothingOrOnlyTheirLabel)
{
    column("LITH", 90, 10, 2);
    struct row {
        const char* what;
        double top, base, width;
        bool clipped;
        std::vector<std::string> cylinders;
        std::size_t labels;
    };
    // The rows separate the cylinder from the label. An interval shorter than about a thousandth
    // writes neither. A radius of 0 drops the cylinder and keeps the label. A piece that crosses
    // the edge of the window is left out whole, not cut, while the label stays because part of the
    // interval is visible. Depths 0 to 14 reach from elevation 100 to 86, wholly above 85, and
    // write nothing.
    const row rows[] = {
        {"zero length", 10, 10.0005, 30, false, {}, 0},
        {"width 0", 10, 20, 0, false, {}, 1},
        {"kept whole", 10, 20, 30, false, {"10.0 - 20.0"}, 1},
        // The window 50..85 (depths 15 to 50): the one piece crosses its top.
        {"a piece across the window's top", 10, 20, 30, true, {}, 1},
        {"a piece inside the window", 20, 30, 30, true, {"20.0 - 30.0"}, 1},
        {"wholly above the window", 0, 14, 30, true, {}, 0},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.what);
        set("LOG_CLIP", "ACTIVE", r.clipped);
        set("LOG_CLIP", "BASE_ELEVATION", 50.0);
        set("LOG_CLIP", "TOP_ELEVATION", 85.0);
        borehole_object_3d o;
        const tree t = log_of(o, hole("V", 100, 60), vertical_path(0, 0, 100, 60), [&] {
            o.write_interval(o.lithology, 255, r.top, r.base, r.width, 0, true, "Clay");
        });
        EXPECT_EQ(cylinder_names(t), r.cylinders);
        EXPECT_EQ(captions(t).size(), r.labels);
    }
}

TEST_F(Striplog3D, OtherKindsWriteCylindersIntoTheCallersElement)
{
    column("LITH", 90, 10, 2);
    borehole_object_3d o;
    const tree t = log_of(o, hole("D", 100, 60), straight_path(0, 0, 100, 60, 0, -45, 5), [&] {
        // With kind 1 the caller opens and closes the CYLINDERS element, and write_interval adds
        // just its pieces to it. With kind 0, used in the tests above, each piece gets an element
        // of its own named by its depths. Calling kind 1 without an open element would leave the
        // cylinders without a parent.
        g_scene_writer->begin_cylinders("Bars", false);
        o.write_interval(o.lithology, 255, 0, 12, 30, 1, false, "");
        g_scene_writer->end_cylinders("Bars");
    });
    EXPECT_EQ(cylinder_names(t), std::vector<std::string>{"Bars"});
    EXPECT_EQ(cylinder_ends(t).size(), 3u) << "0-5, 5-10, 10-12";
}

TEST_F(Striplog3D, EntityLabelsOnTheirThreeSides)
{
    column("LITH", 0, 10, 2);  // centre 200 north of the hole, radius 40
    set("LOG3D", "ENTITY_LABEL_OFFSET", 1.0);  // 20
    set("LOG3D", "ENTITY_LABEL_PLOT_LEADERS", true);
    borehole_object_3d o;
    struct row {
        int side;
        double anchor_y, text_y;
    };
    // With edges at 160 and 240 and an offset of 20, side 0 anchors on the inner edge and puts the
    // text 20 nearer the hole (140). Side 2 anchors on the outer edge with the text 20 beyond it
    // (260). Side 1 anchors on the centre, 200, but its text still stands outside the column at
    // 260.
    const row rows[] = {{0, 160, 140}, {1, 200, 260}, {2, 240, 260}};
    for (const row& r : rows) {
        SCOPED_TRACE(r.side);
        const tree t = log_of(o, hole("V", 100, 60), vertical_path(0, 0, 100, 60), [&] {
            // The label stands at the middle depth of the interval, (10 + 30) / 2 = 20, which is
            // elevation 80. The offset direction is 0, so the column lies along Y and X stays 0.
            o.write_entity_label(o.lithology, r.side, "Sand", 10, 30);
        });
        const auto texts = t.all("TEXT_DATA");
        ASSERT_EQ(texts.size(), 1u);
        const std::vector<xyz_point> v = t.vertices(texts[0]);
        ASSERT_EQ(v.size(), 2u);
        expect_point(v[0], {0, r.text_y, 80});    // the text
        expect_point(v[1], {0, r.anchor_y, 80});  // its leader's anchor
        EXPECT_EQ(captions(t), std::vector<std::string>{"Sand"});
        const auto leaders = t.all("LEADER_LINES");
        ASSERT_EQ(leaders.size(), 1u);
        EXPECT_EQ(t.elements[leaders[0]].attributes, "Enabled=\"y\"");
    }
    // An empty caption writes nothing.
    const tree none = log_of(o, hole("V", 100, 60), vertical_path(0, 0, 100, 60),
                             [&] { o.write_entity_label(o.lithology, 1, "", 10, 30); });
    EXPECT_TRUE(none.all("BMPTEXT").empty());
}

// ---- Frames, title, axis and depth bar ----

TEST_F(Striplog3D, HorizontalDividersFallAtTheMajorDepthsBelowTheTotalDepth)
{
    column("STRAT", 90, 10, 2);
    set("LOG3D", "PLOT_HORIZONTAL_DIVIDERS", true);
    set("LOG3D", "DEPTHBAR_INTERVAL", 50.0);
    // The dividers are counted by depth from the collar in steps of the major interval and end
    // before the total depth: 150 would exceed 120. A divider whose depth falls outside the window
    // is left out, so 200 and 100 go and 150 stays.
    struct row {
        bool clipped;
        std::vector<double> z;
    };
    // Hole from 200 down 120: depths 0, 50, 100 at 200, 150, 100; the
    // window 120..180 keeps only 150.
    const row rows[] = {{false, {200, 150, 100}}, {true, {150}}};
    for (const row& r : rows) {
        SCOPED_TRACE(r.clipped);
        set("LOG_CLIP", "ACTIVE", r.clipped);
        set("LOG_CLIP", "BASE_ELEVATION", 120.0);
        set("LOG_CLIP", "TOP_ELEVATION", 180.0);
        borehole_object_3d o;
        // Both flags of the frame are false and the lines are still expected: the horizontal
        // dividers follow their setting alone, while the flags govern borders and vertical
        // dividers.
        const tree t = log_of(o, hole("V", 200, 120), vertical_path(0, 0, 200, 120), [&] {
            o.write_column_frame(o.stratigraphy, false, false);
        });
        const auto lines = t.all("LINES");
        ASSERT_EQ(lines.size(), r.z.size());
        for (std::size_t i = 0; i < lines.size(); ++i) {
            EXPECT_EQ(t.child_text(lines[i], "NAME"), "Horizontal Line");
            const std::vector<xyz_point> v = t.vertices(lines[i]);
            ASSERT_EQ(v.size(), 2u);
            expect_point(v[0], {160, 0, r.z[i]});  // inner edge
            expect_point(v[1], {240, 0, r.z[i]});  // outer edge
        }
    }
}

TEST_F(Striplog3D, VerticalDividersBordersAndTitlesByWhatTheColumnAllows)
{
    column("STRAT", 90, 10, 2, "Units");
    set("LOG3D", "PLOT_VERTICAL_DIVIDERS", true);
    set("LOG3D", "PLOT_COLUMN_BORDERS", true);
    set("LOG3D", "COLUMN_TITLE_OFFSET", 5.0);  // 100
    struct row {
        int subdivisions;
        bool borders, dividers;
        std::vector<double> divider_x;
        bool border;
    };
    // The width of 80 in 4 parts gives steps of 20 and, with both edges, 5 lines. A count of 0 or
    // below gives no divider and no group for them, while the border remains. In the second row
    // the settings are on but the caller's flags are false, and those win. The column title is
    // written in all four rows.
    const row rows[] = {
        {4, true, true, {160, 180, 200, 220, 240}, true},
        {4, false, false, {}, false},
        {0, true, true, {}, true},
        {-2, true, true, {}, true},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.subdivisions);
        settings_store->write_integer("LOG3D", "VERTICAL_DIVIDER_SUBDIVISIONS", r.subdivisions);
        borehole_object_3d o;
        const tree t = log_of(o, hole("V", 100, 10), vertical_path(0, 0, 100, 10, 5), [&] {
            o.write_column_frame(o.stratigraphy, r.borders, r.dividers);
        });
        const auto dividers = t.groups("Vertical Dividers");
        ASSERT_EQ(dividers.size(), r.divider_x.empty() ? 0u : 1u);
        if (!dividers.empty()) {
            // The search is limited to the divider group because the border also writes POLYLINE
            // elements, which would be counted otherwise.
            const auto lines = t.all("POLYLINE", dividers[0], t.end_of(dividers[0]));
            ASSERT_EQ(lines.size(), r.divider_x.size());
            for (std::size_t i = 0; i < lines.size(); ++i) {
                const std::vector<xyz_point> v = t.vertices(lines[i]);
                ASSERT_EQ(v.size(), 3u) << "depths 0, 5 and 10";
                expect_point(v.front(), {r.divider_x[i], 0, 100});
                expect_point(v.back(), {r.divider_x[i], 0, 90});
            }
        }
        const auto border = t.groups("Border");
        ASSERT_EQ(border.size(), r.border ? 1u : 0u);
        if (r.border) {
            // A border has two long sides that follow the path, written as polylines, and two
            // straight lines across the column, the first at the collar and the second at the base
            // of the hole.
            EXPECT_EQ(t.all("POLYLINE", border[0], t.end_of(border[0])).size(), 2u);
            const auto across = t.all("LINES", border[0], t.end_of(border[0]));
            ASSERT_EQ(across.size(), 2u);
            EXPECT_NEAR(t.vertices(across[0])[0].z, 100, 1e-9);
            EXPECT_NEAR(t.vertices(across[1])[0].z, 90, 1e-9);
        }
        // The title stands above the first station in the window.
        const auto title = t.groups("Column Title");
        ASSERT_EQ(title.size(), 1u);
        const std::vector<xyz_point> v = t.vertices(title[0]);
        ASSERT_EQ(v.size(), 2u);
        // 5 % of 2000 lifts the text by 100 above the anchor at the collar. No clip window is
        // active, so the station is not raised and the anchor stays at elevation 100.
        expect_point(v[0], {200, 0, 200});  // the text, straight up by 100
        expect_point(v[1], {200, 0, 100});
        EXPECT_EQ(captions(t, title[0], t.end_of(title[0])), std::vector<std::string>{"Units"});
    }
}

TEST_F(Striplog3D, AWindowAboveTheWholeHoleWritesNoTitleAndNoName)
{
    column("LITH", 90, 10, 2, "Lithology");
    set("LOG3D", "PLOT_TITLE", true);
    clip(500, 600);
    borehole_object_3d o;
    // Both the borehole's name and the column title are placed on the first station in the window.
    // When there is none, each is left out; a position of its own for either would put a text in
    // empty space far from the hole.
    const tree t = log_of(o, hole("High", 100, 50), vertical_path(0, 0, 100, 50), [&] {
        o.write_title();
        o.write_column_frame(o.lithology, true, true);
    });
    EXPECT_TRUE(t.all("BMPTEXT").empty());
    EXPECT_TRUE(t.groups("Column Title").empty());
}

TEST_F(Striplog3D, TheNameStandsAboveTheCollarOrTheFirstStationInTheWindow)
{
    set("LOG3D", "PLOT_TITLE", true);
    // The settings differ in just one respect from row to row: own offset or automatic offset,
    // then the automatic one with a window. The result in z is the elevation of the name.
    struct row {
        bool automatic;
        bool clipped;
        double z;
    };
    // Auto offset: 1 % of 2000 = 20; TITLE_OFFSET 2 % = 40. Clipped to
    // 0..90, the first station in the window is at 90 (raised to 91):
    // t = |100 - 91| = 9, so the name stands at 91 + offset.
    const row rows[] = {{true, false, 120}, {false, false, 140}, {true, true, 111}};
    for (const row& r : rows) {
        set("LOG3D", "TITLE_AUTO_OFFSET", r.automatic);
        set("LOG3D", "TITLE_OFFSET", 2.0);
        set("LOG_CLIP", "ACTIVE", r.clipped);
        set("LOG_CLIP", "BASE_ELEVATION", 0.0);
        set("LOG_CLIP", "TOP_ELEVATION", 90.0);
        borehole_object_3d o;
        // The ampersand in the name checks the escaping: written raw it would make the scene
        // invalid XML, and validation or parsing in scene_of would fail.
        const tree t = log_of(o, hole("BH & 1", 100, 50), vertical_path(5, 6, 100, 50), [&] { o.write_title(); });
        const auto texts = t.all("TEXT_DATA");
        ASSERT_EQ(texts.size(), 1u);
        const std::vector<xyz_point> v = t.vertices(texts[0]);
        // The text and the anchor of its leader share one point, so both vertices are compared
        // with the same values. X and Y are those of the collar, 5 and 6.
        expect_point(v[0], {5, 6, r.z});
        expect_point(v[1], {5, 6, r.z});
        EXPECT_EQ(captions(t), std::vector<std::string>{"BH & 1"});
        const auto leaders = t.all("LEADER_LINES");
        ASSERT_EQ(leaders.size(), 1u);
        EXPECT_EQ(t.elements[leaders[0]].attributes, "Enabled=\"y\"") << "the name has its leader line";
    }
}

TEST_F(Striplog3D, TheAxisAsCylindersOrAsThePathItself)
{
    set("LOG3D", "PLOT_AXIS", true);
    set("LOG3D", "AXIS_RADIUS", 0.5);  // 10
    settings_store->write_integer("LOG3D", "AXIS_COLOR", 255);
    settings_store->write_integer("LOG3D", "AXIS_POLYLINE_THICKNESS", 3);
    {
        set("LOG3D", "AXIS_POLYLINE", false);
        clip(0, 93);
        borehole_object_3d o;
        // All pieces of the axis go into one CYLINDERS element named "Axis", unlike the intervals
        // of kind 0, which are named one by one.
        const tree t = log_of(o, hole("V", 100, 10), vertical_path(0, 0, 100, 10, 2), [&] { o.write_axis(); });
        EXPECT_EQ(cylinder_names(t), std::vector<std::string>{"Axis"});
        // Stations at 100, 98, ... 90: a piece is kept when its lower
        // station lies in the window, so 94-92 and 92-90.
        const auto ends = cylinder_ends(t);
        ASSERT_EQ(ends.size(), 2u);
        // The first piece reaches up to 94, one unit above the top of the window at 93. Pieces of
        // the axis are kept or dropped whole and are not cut at the window.
        expect_point(ends[0].first, {0, 0, 94});
        expect_point(ends[0].second, {0, 0, 92});
        expect_point(ends[1].second, {0, 0, 90});
        EXPECT_EQ(t.child_text(t.all("CYLINDER")[0], "RADIUS"), "10.000000");
    }
    {
        set("LOG3D", "AXIS_POLYLINE", true);
        set("LOG_CLIP", "ACTIVE", false);
        borehole_object_3d o;
        const tree t = log_of(o, hole("V", 100, 10), vertical_path(0, 0, 100, 10, 2), [&] { o.write_axis(); });
        const auto axis = t.groups("Axis");
        ASSERT_EQ(axis.size(), 1u);
        const auto lines = t.all("POLYLINE", axis[0], t.end_of(axis[0]));
        ASSERT_EQ(lines.size(), 1u);
        EXPECT_EQ(t.child_text(lines[0], "LINE_WIDTH"), "3");
        // One vertex for each station: 100, 98, 96, 94, 92 and 90. The polyline takes its width in
        // LINE_WIDTH from the thickness setting and makes no use of the radius.
        EXPECT_EQ(t.vertices(lines[0]).size(), 6u);
        EXPECT_TRUE(t.all("CYLINDERS").empty());
    }
}

TEST_F(Striplog3D, DepthBarTicksAndLabelsFollowTheIntervals)
{
    column("DEPTHBAR", 270, 5, 1);  // 100 west
    set("LOG3D", "DEPTHBAR_INTERVAL", 50.0);
    set("LOG3D", "DEPTHBAR_TICK_WIDTH", 1.0);  // 20
    set("LOG3D", "DEPTHBAR_OFFSET", 0.5);      // 10
    // minor and major count ticks, and each tick has two vertices, hence the factor of 2 below. In
    // the clipped row the minor ticks are at 30, 40 and so on to 100, eight of them, and the major
    // ones at 50 and 100. Labels are written for the major depths only.
    struct row {
        bool clipped;
        std::size_t minor, major;
        std::vector<std::string> labels;
    };
    // TotalDepth 120: minor ticks every 10 (0..120), major every 50; the
    // window 100..175 holds depths 25 to 100.
    const row rows[] = {{false, 13, 3, {"0", "50", "100"}}, {true, 8, 2, {"50", "100"}}};
    for (const row& r : rows) {
        SCOPED_TRACE(r.clipped);
        set("LOG_CLIP", "ACTIVE", r.clipped);
        set("LOG_CLIP", "BASE_ELEVATION", 100.0);
        set("LOG_CLIP", "TOP_ELEVATION", 175.0);
        borehole_object_3d o;
        const tree t = log_of(o, hole("V", 200, 120), vertical_path(0, 0, 200, 120), [&] { o.write_depth_bar(); });
        const auto bar = t.groups("Depth Bar");
        ASSERT_EQ(bar.size(), 1u);
        const auto ticks = t.all("LINES", bar[0], t.end_of(bar[0]));
        // All minor ticks share one LINES element and all major ones the next, so their order is
        // fixed: the thinner minor ticks come first.
        ASSERT_EQ(ticks.size(), 2u);
        EXPECT_EQ(t.child_text(ticks[0], "LINE_WIDTH"), "1");
        EXPECT_EQ(t.child_text(ticks[1], "LINE_WIDTH"), "2");
        const std::vector<xyz_point> minor = t.vertices(ticks[0]), major = t.vertices(ticks[1]);
        EXPECT_EQ(minor.size(), 2 * r.minor);
        EXPECT_EQ(major.size(), 2 * r.major);
        // A minor tick runs from D - w/2 to D, a major one from D - w to D.
        ASSERT_GE(major.size(), 2u);
        // The bar lies to the west, so a distance D from the hole appears as X = -D. With D = 100
        // and a width of 20, a minor tick starts at 90 and a major one at 80, and both end on the
        // bar at 100.
        EXPECT_NEAR(minor[0].x, -90, 1e-9);
        EXPECT_NEAR(minor[1].x, -100, 1e-9);
        EXPECT_NEAR(major[0].x, -80, 1e-9);
        EXPECT_NEAR(major[1].x, -100, 1e-9);
        EXPECT_EQ(captions(t, bar[0], t.end_of(bar[0])), r.labels);
        const auto label = t.all("TEXT_DATA", bar[0], t.end_of(bar[0]));
        // The last label is used because depth 100 is the last one in both rows. It stands at 100
        // - 20 - 10 = 70 from the hole, inward of the major ticks, at elevation 200 - 100.
        const std::vector<xyz_point> at = t.vertices(label.back());
        expect_point(at[0], {-70, 0, 100});  // D - w - offset, depth 100
        expect_point(at[1], {-70, 0, 100});
        // The bar itself along D.
        const auto bars = t.all("POLYLINE", bar[0], t.end_of(bar[0]));
        ASSERT_EQ(bars.size(), 1u);
        EXPECT_NEAR(t.vertices(bars[0])[0].x, -100, 1e-9);
    }
}

// ---- Columns from the database ----

struct Striplog3DProject : Striplog3D {
    // The base fixture has to run first, since the rows need its open database. The borehole
    // matches the hole made by log_of_v in id, collar and depth. Each type table holds just the
    // ids 1 and 2, so a test can refer to a missing type by any other number.
    void SetUp() override
    {
        Striplog3D::SetUp();
        sql("INSERT INTO Location (BhId, Name, Easting, Northing, Elevation, TotalDepth, Enabled, Orientation) VALUES "
            "(1, 'V', 0, 0, 100, 60, 1, 1);"
            "INSERT INTO LithType (LithTypeId, Name, \"G-Value\", Background, FillPercent) VALUES "
            "(1, 'Clay', 1, 255, 50), (2, 'Sand', 2, 65535, 0);"
            "INSERT INTO StratType (StratTypeId, Name, \"G-Value\", Background, FillPercent) VALUES "
            "(1, 'Upper', 1, 16711680, 100), (2, 'Lower', 2, 65280, 100);"
            "INSERT INTO WellConstructionType (WellConstTypeId, Name, \"G-Value\", Background) VALUES "
            "(1, 'Casing', 1, 8421504), (2, 'Screen', 2, 0);");
    }
    // The table made again without its NOT NULL depths, as an older or
    // outside database may hold it.
    void allow_missing_depths(const std::string& table, const std::string& columns)
    {
        // Dropping the table also removes its rows, so this comes before the test's own inserts.
        // The caller lists the columns itself, and the call to sql refreshes the data module so
        // that it works with the new table.
        sql("DROP TABLE [" + table + "]; CREATE TABLE [" + table + "] (" + columns + ");");
    }
    tree log_of_v(borehole_object_3d& o, const std::function<void()>& steps)
    {
        return log_of(o, hole("V", 100, 60), vertical_path(0, 0, 100, 60), steps);
    }
};

TEST_F(Striplog3DProject, LithologyWidthsByFillPercentWithCommentsInTheLabels)
{
    allow_missing_depths("Lithology", "LithologyId INTEGER PRIMARY KEY, BhId INTEGER, LithTypeId INTEGER, Depth1 REAL, "
                                      "Depth2 REAL, X1 REAL, Y1 REAL, Z1 REAL, X2 REAL, Y2 REAL, Z2 REAL, Comment TEXT");
    // Clay fills 50 % of the radius 40 and gets a cylinder of radius 20. Sand has a radius of 0,
    // so it leaves no cylinder but keeps its label. Its empty comment adds nothing to the caption,
    // whereas "wet" is joined to Clay by a colon. The rows without a known type or without a base
    // write neither part.
    sql("INSERT INTO Lithology (BhId, LithTypeId, Depth1, Depth2, Comment) VALUES "
        "(1, 1, 0, 10, 'wet'), (1, 2, 10, 20, ''), (1, 99, 20, 30, 'no type'), (1, 1, 30, NULL, 'no base');");
    column("LITH", 90, 10, 2);  // radius 40
    set("LOG3D", "LITH_LABEL_INTERVALS", true);
    set("LOG3D", "LITH_PLOT_COMMENTS", true);
    borehole_object_3d o;
    const tree t = log_of_v(o, [&] { o.write_lithology(); });
    const auto group = t.groups("Lithology");
    ASSERT_EQ(group.size(), 1u);
    EXPECT_EQ(cylinder_names(t), std::vector<std::string>{"0.0 - 10.0"}) << "Sand has FillPercent 0";
    EXPECT_EQ(t.child_text(t.all("CYLINDER")[0], "RADIUS"), "20.000000");
    EXPECT_EQ(captions(t), (std::vector<std::string>{"Clay: wet", "Sand"}));

    // A borehole without lithology writes nothing at all.
    sql("DELETE FROM Lithology;");
    // The same builder is used after the rows are deleted and finds none, so a column reads its
    // rows when it is written and not when the builder is constructed.
    const tree none = log_of_v(o, [&] { o.write_lithology(); });
    EXPECT_TRUE(none.groups("Lithology").empty());
}

TEST_F(Striplog3DProject, StratigraphyWithMissingDepths)
{
    allow_missing_depths("Stratigraphy", "StratId INTEGER PRIMARY KEY, BhId INTEGER, StratTypeId INTEGER, Depth1 REAL, "
                                         "Depth2 REAL, X1 REAL, Y1 REAL, Z1 REAL, X2 REAL, Y2 REAL, Z2 REAL, "
                                         "Comment TEXT");
    // The type ids are chosen so that each row fails or succeeds for one reason: the first two
    // miss one depth each, the third misses both, and the fourth has depths but refers to type 7,
    // which does not exist.
    sql("INSERT INTO Stratigraphy (BhId, StratTypeId, Depth1, Depth2) VALUES "
        "(1, 1, NULL, 12), (1, 2, 12, NULL), (1, 2, NULL, NULL), (1, 7, 0, 5);");
    column("STRAT", 90, 10, 2);
    borehole_object_3d o;
    const tree t = log_of_v(o, [&] { o.write_stratigraphy(); });
    ASSERT_EQ(t.groups("Stratigraphy").size(), 1u);
    // Only Depth2: from the collar; only Depth1: to the total depth; none
    // or a missing type: skipped.
    EXPECT_EQ(cylinder_names(t), (std::vector<std::string>{"0.0 - 12.0", "12.0 - 60.0"}));
}

TEST_F(Striplog3DProject, ConstructionWidthsFromTheLargestDiameterAndGroupNames)
{
    allow_missing_depths("WellConstruction",
                         "WellConstructionId INTEGER PRIMARY KEY, BhId INTEGER, WellConstTypeId INTEGER, Depth1 REAL, "
                         "Depth2 REAL, Offset REAL, Diameter1 REAL, Diameter2 REAL, Comment TEXT, X1 REAL, Y1 REAL, "
                         "Z1 REAL, X2 REAL, Y2 REAL, Z2 REAL");
    // A row counts with the larger of its two diameters: 0.2 for the screen and 0.4 for the
    // casing. The largest one, 0.8, spans the column radius of 40 as a full width, so a cylinder's
    // radius is half its share: 0.4 / 0.8 * 40 / 2 = 10 and 0.2 / 0.8 * 40 / 2 = 5. The 0.9 of the
    // row without a top must not enter the scale, and the row of type 9 is not drawn.
    sql("INSERT INTO WellConstruction (BhId, WellConstTypeId, Depth1, Depth2, Diameter1, Diameter2) VALUES "
        "(1, 2, 40, 55.25, 0.1, 0.2), (1, 1, 0, 40, 0.4, 0.1), (1, 1, 55.25, 55.25, 0.8, 0.8),"
        "(1, 1, NULL, 58, 0.9, 0.9), (1, 9, 0, 10, 0.2, 0.2);");
    column("CONSTRUCTION", 0, 0, 2);  // radius 40
    set("LOG3D", "CONSTRUCTION_LABEL_INTERVALS", true);
    borehole_object_3d o;
    const tree t = log_of_v(o, [&] { o.write_well_construction(); });
    ASSERT_EQ(t.groups("Well Construction").size(), 1u);
    // The largest diameter of rows with both depths is 0.8 (the zero
    // length row counts): 0.4 gives a quarter of the radius, 0.2 an
    // eighth. Rows in the order they were entered.
    const auto screen = t.groups("Screen (40.0 to 55.25)");
    const auto casing = t.groups("Casing (0.0 to 40.0)");
    ASSERT_EQ(screen.size(), 1u);
    ASSERT_EQ(casing.size(), 1u);
    // The screen was entered first and is deeper, so this order shows that the rows are not sorted
    // by depth.
    EXPECT_LT(screen[0], casing[0]);
    EXPECT_EQ(t.child_text(t.all("CYLINDER", screen[0], t.end_of(screen[0]))[0], "RADIUS"), "5.000000");
    EXPECT_EQ(t.child_text(t.all("CYLINDER", casing[0], t.end_of(casing[0]))[0], "RADIUS"), "10.000000");
    EXPECT_EQ(captions(t), (std::vector<std::string>{"Screen", "Casing"}));
    EXPECT_EQ(t.all("CYLINDERS").size(), 2u);

    // No diameter above 0: no cylinders, the labels stay.
    sql("UPDATE WellConstruction SET Diameter1 = 0, Diameter2 = NULL;");
    // With no diameter to scale against there is no width to draw, and the NULL counts no more
    // than the 0. The intervals themselves are still valid, which is why their names remain as
    // labels.
    const tree flat = log_of_v(o, [&] { o.write_well_construction(); });
    EXPECT_TRUE(flat.all("CYLINDERS").empty());
    EXPECT_EQ(captions(flat), (std::vector<std::string>{"Screen", "Casing"}));
}

TEST_F(Striplog3DProject, AquifersAndPatternsKeepTheirGroupsAndFramesWithoutRows)
{
    column("AQUIFER", 0, 5, 1);
    column("PATTERN", 180, 5, 1);
    set("LOG3D", "PLOT_COLUMN_BORDERS", true);
    set("LOG3D", "PLOT_AQUIFER_CAPTIONS", true);
    set("LOG3D", "PLOT_PATTERN_CAPTIONS", false);
    borehole_object_3d o;
    {
        // No rows exist yet. Unlike the lithology, these two columns write their group and frame
        // all the same, so two borders, one for each column, are expected in a scene without a
        // single cylinder.
        const tree t = log_of_v(o, [&] {
            o.write_aquifers();
            o.write_patterns();
        });
        for (const char* g : {"Aquifers", "Special Patterns"}) {
            const auto group = t.groups(g);
            ASSERT_EQ(group.size(), 1u) << g;
            EXPECT_EQ(t.groups("Border").size(), 2u);
        }
        EXPECT_TRUE(t.all("CYLINDERS").empty());
    }
    // The aquifer at 5 to 9 and the pattern at 10 to 25.5 lie at elevations from 95 down to 74.5,
    // inside the window of 60 to 200. The second aquifer has no date, so an empty group name in
    // the scene would reveal that it had been written after all.
    sql("INSERT INTO Aquifer (BhId, Depth1, Depth2, Date) VALUES (1, 5, 9, '2026-06-01'), (1, 50, 55, NULL);"
        "INSERT INTO Pattern (BhId, Depth1, Depth2, Background, Comment) VALUES (1, 10, 25.5, 255, 'Fill');");
    set("LOG_CLIP", "ACTIVE", true);
    set("LOG_CLIP", "BASE_ELEVATION", 60.0);
    set("LOG_CLIP", "TOP_ELEVATION", 200.0);
    borehole_object_3d clipped;
    const tree t = log_of_v(clipped, [&] {
        clipped.write_aquifers();
        clipped.write_patterns();
    });
    // The aquifer at 50-55 (elevations 50 to 45) lies below the window.
    EXPECT_EQ(t.groups("2026-06-01").size(), 1u);
    EXPECT_EQ(t.groups("").size(), 0u);
    EXPECT_EQ(t.groups("Fill").size(), 1u);
    EXPECT_EQ(cylinder_names(t), (std::vector<std::string>{"5.0 - 9.0", "10.0 - 25.5"}));
    const auto fill = cylinder_ends(t);
    // The cylinders are in the order of the two calls, so index 1 belongs to the pattern. Its
    // radius is 1 % of 2000, with no fill percentage or diameter to reduce it.
    EXPECT_EQ(t.child_text(t.all("CYLINDER")[1], "RADIUS"), "20.000000") << "the column radius";
    EXPECT_EQ(captions(t), std::vector<std::string>{"2026-06-01"}) << "pattern captions are off";
}

// ---- The walks ----

struct Striplog3DWalk : Striplog3D {
    void SetUp() override
    {
        Striplog3D::SetUp();
        set("LOG3D", "PLOT_TITLE", true);
        // Each row covers one rule of the walks: two enabled boreholes share the name "Twin", one
        // differs from them in letter case, "Alpha" is disabled and the last has no total depth.
        // The eastings are all different, so the X of a title tells which borehole was written
        // even where the names agree.
        sql("INSERT INTO Location (BhId, Name, Easting, Northing, Elevation, TotalDepth, Enabled, Orientation) VALUES "
            "(1, 'Twin', 0, 0, 100, 20, 1, 1), (2, 'Alpha', 50, 0, 100, 20, 0, 1), "
            "(3, 'Twin', 100, 0, 90, 30, 1, 1), (4, 'twin', 150, 0, 80, 10, 1, 1),"
            "(5, 'No depth', 200, 0, 80, NULL, 1, 1);");
    }
    // The names of the groups directly inside the group at index i.
    static std::vector<std::string> child_groups(const tree& t, std::size_t i)
    {
        std::vector<std::string> names;
        // all() also finds groups nested more deeply, so the depth is compared to keep just the
        // direct children. The search starts at i + 1 to leave out the group itself. The
        // attributes are returned unparsed, with both name and Enabled.
        for (std::size_t k : t.all("GROUP", i + 1, t.end_of(i)))
            if (t.elements[k].depth == t.elements[i].depth + 1) names.push_back(t.elements[k].attributes);
        return names;
    }
};

TEST_F(Striplog3DWalk, ModeTwoWritesEveryEnabledBoreholeOnceInsideTheNamedGroup)
{
    // The record set is placed on the disabled borehole, a row the walk does not draw, so that a
    // walk which moved the shared position and left it there would be noticed at the end of the
    // test.
    ASSERT_TRUE(dm->qLocation.locate("BhId", int64_t{2}));
    borehole_object_3d o;
    const tree t = scene_of([&](v3d_object&) { o.plot_logs(2, "Logs"); });
    const auto logs = t.groups("Logs");
    ASSERT_EQ(logs.size(), 1u);
    // Name order (letter case aside), both boreholes named Twin, each once.
    EXPECT_EQ(child_groups(t, logs[0]),
              (std::vector<std::string>{"Name=\"Twin\" Enabled=\"y\"", "Name=\"Twin\" Enabled=\"y\"",
                                        "Name=\"twin\" Enabled=\"y\""}));
    std::vector<double> collars;
    // The title is the one text each of these logs contains, so every TEXT_DATA stands for one
    // borehole and its X is the easting of the collar.
    for (std::size_t k : t.all("TEXT_DATA")) collars.push_back(t.vertices(k)[0].x);
    EXPECT_EQ(collars, (std::vector<double>{0, 100, 150}));
    EXPECT_EQ(dm->qLocation.field("BhId").as_integer(), 2) << "the borehole list stays on its row";
}

TEST_F(Striplog3DWalk, ModeOneWritesTheFirstBoreholeOfThatExactName)
{
    struct row {
        const char* name;
        std::vector<double> collar_x;
    };
    // Names are matched with their letter case, so "twin" finds the borehole at 150 and not the
    // ones at 0 and 100. Of two equal names just the first is drawn. "Alpha" is drawn although it
    // is disabled, because this mode does not ask for that. An unknown name and a borehole without
    // a total depth leave nothing, not even a group.
    const row rows[] = {{"Twin", {0}}, {"twin", {150}}, {"Alpha", {50}}, {"Nobody", {}}, {"No depth", {}}};
    for (const row& r : rows) {
        SCOPED_TRACE(r.name);
        borehole_object_3d o;
        const tree t = scene_of([&](v3d_object&) { o.plot_logs(1, r.name); });
        std::vector<double> collars;
        for (std::size_t k : t.all("TEXT_DATA")) collars.push_back(t.vertices(k)[0].x);
        EXPECT_EQ(collars, r.collar_x);
        EXPECT_EQ(t.groups(r.name).size(), r.collar_x.size());
    }
}

TEST_F(Striplog3DWalk, NoEnabledBoreholeGivesAnEmptyGroupAndOtherModesNothing)
{
    dm->EnableAllBoreholes(false);
    borehole_object_3d o;
    // Mode 2 writes its named group before it knows whether any borehole will follow. The modes 3
    // and 0 write no group at all, even though "Twin" is the name of an existing borehole.
    const tree t = scene_of([&](v3d_object&) {
        o.plot_logs(2, "Logs");
        o.plot_logs(3, "Other");
        o.plot_logs(0, "Twin");
    });
    const auto logs = t.groups("Logs");
    ASSERT_EQ(logs.size(), 1u);
    // end_of gives the index just past an element's last descendant, so a value of one more than
    // the element's own index means that it has none.
    EXPECT_EQ(t.end_of(logs[0]), logs[0] + 1) << "nothing inside";
    EXPECT_TRUE(t.groups("Other").empty());
    EXPECT_TRUE(t.groups("Twin").empty());
}

TEST_F(Striplog3DWalk, BoreholesWhosePathCannotBeBuiltArePassedOver)
{
    // Automatic resolution with no subdivisions gives no path increment.
    set("LOG_OPS", "AUTOMATIC_RESOLUTION", true);
    settings_store->write_integer("LOG_OPS", "AUTORES_SUBDIVISIONS", 0);
    borehole_object_3d o;
    // Messages from constructing the builder are dropped, so the text searched for below has to
    // come from the walk itself.
    messages->messages.clear();
    const tree t = scene_of([&](v3d_object&) { o.plot_logs(2, "Logs"); });
    const auto logs = t.groups("Logs");
    ASSERT_EQ(logs.size(), 1u);
    EXPECT_EQ(t.end_of(logs[0]), logs[0] + 1) << "the walk went on and wrote none";
    // The reason is told (by the recomputation of the flagged coordinates).
    bool told = false;
    for (const std::string& text : messages->texts())
        if (text.find("AUTORES_SUBDIVISIONS") != std::string::npos) told = true;
    EXPECT_TRUE(told);
}

TEST_F(Striplog3DWalk, TheLogOfOneBoreholeHoldsItsPartsInOrder)
{
    column("DEPTHBAR", 270, 2, 1);
    column("AQUIFER", 0, 3, 1);
    column("PATTERN", 180, 3, 1);
    set("LOG3D", "PLOT_AXIS", true);
    set("LOG3D", "DEPTHBAR_INTERVAL", 10.0);
    borehole_object_3d o;
    // "Alpha" is disabled, which does not matter in mode 1. The columns not turned on above leave
    // no group, so the list below shows the order of the five parts alone.
    const tree t = scene_of([&](v3d_object&) { o.plot_logs(1, "Alpha"); });
    const auto alpha = t.groups("Alpha");
    ASSERT_EQ(alpha.size(), 1u);
    std::vector<std::string> parts;
    // Walks through everything inside the group in document order and passes over whatever lies
    // deeper than one level. Elements of different kinds are compared in one list, because their
    // order relative to each other is the point of the test.
    for (std::size_t k = alpha[0] + 1; k < t.end_of(alpha[0]); ++k) {
        const auto& e = t.elements[k];
        if (e.depth != t.elements[alpha[0]].depth + 1) continue;
        if (e.tag == "GROUP") {
            // A group carries its name as its first attribute, so the name is the text between the
            // first two quotes. The other elements hold theirs in a NAME child and are read by
            // child_text.
            const std::size_t open = e.attributes.find('"');
            parts.push_back("GROUP " + e.attributes.substr(open + 1, e.attributes.find('"', open + 1) - open - 1));
        } else {
            parts.push_back(e.tag + " " + t.child_text(k, "NAME"));
        }
    }
    // The name, the depth bar's frame (no title) and bar, the axis, then
    // the aquifers and special patterns.
    EXPECT_EQ(parts, (std::vector<std::string>{"BMPTEXT Alpha", "GROUP Depth Bar", "CYLINDERS Axis", "GROUP Aquifers",
                                               "GROUP Special Patterns"}));
}

// ---- Data, point and image columns ----

struct Striplog3DColumns : Striplog3D {
    // The second borehole exists to be ignored: its interval of 99 and its point on track 2 must
    // not appear in a log of the first. Both data columns have a fixed range of 0 to 10, so a
    // value turns into a bar length of value / 10 * 40, for example 20 for the value 5.
    void SetUp() override
    {
        Striplog3D::SetUp();
        sql("INSERT INTO Location (BhId, Name, Easting, Northing, Elevation, TotalDepth, Enabled, Orientation) VALUES "
            "(1, 'V', 0, 0, 100, 60, 1, 1), (2, 'W', 500, 0, 100, 60, 1, 1);"
            "INSERT INTO IntervalType (IntervalTypeId, Name, RangeChecking) VALUES (1, 'Cu', 0), (2, 'Zn', 0);"
            "INSERT INTO Interval (BhId, IntervalTypeId, Depth1, Depth2, Value) VALUES "
            "(1, 1, 0, 10, 10), (1, 1, 10, 20, 20), (1, 1, 20, 30, 5), (1, 1, 30, 40, -5), (2, 1, 0, 10, 99);"
            "INSERT INTO PointType (PointTypeId, Name) VALUES (1, 'Gamma'), (2, 'Res');"
            "INSERT INTO Point (BhId, PointTypeId, Depth, Value) VALUES "
            "(1, 1, 10, 0), (1, 1, 20, 5), (1, 1, 30, 10), (1, 1, 40, -5), (2, 2, 10, 1);");
        // Every column below lies east of the hole (offset direction 90),
        // 200 from it, with a radius of 40: edges at 160 and 240.
        column("IDATA_1", 90, 10, 2);
        set("LOG3D", "IDATA_1_TRACK", 1.0);
        set("LOG3D", "IDATA_1_SCALE_TYPE", 1.0);
        set("LOG3D", "IDATA_1_MIN", 0.0);
        set("LOG3D", "IDATA_1_MAX", 10.0);
        set("LOG3D", "IDATA_1_CLIP", false);
        set("LOG3D", "IDATA_1_FILTER_DATA", false);
        set("LOG3D", "IDATA_1_RESAMPLE", false);
        set("LOG3D", "IDATA_1_FILL_STYLE", 2.0);
        set("LOG3D", "IDATA_1_FILL_COLOR", 255.0);
        set("LOG3D", "IDATA_1_SHAPE", 1.0);
        set("LOG3D", "IDATA_1_TUBE_LEFT_TO_RIGHT", true);
        set("LOG3D", "IDATA_1_LABEL_INTERVALS", false);
        column("PDATA_1", 90, 10, 2);
        set("LOG3D", "PDATA_1_TRACK", 1.0);
        set("LOG3D", "PDATA_1_AUTOSCALE", false);
        set("LOG3D", "PDATA_1_MIN", 0.0);
        set("LOG3D", "PDATA_1_MAX", 10.0);
        set("LOG3D", "PDATA_1_FILTER_DATA", false);
        set("LOG3D", "PDATA_1_RESAMPLE", false);
        for (const char* k : {"PDATA_1_FILL", "PDATA_1_LINE", "PDATA_1_DISCS", "PDATA_1_DISC_MONOCHROME"})
            set("LOG3D", k, true);
        set("LOG3D", "PDATA_1_DISC_COLOR", 65280.0);
        // column() turned both of them on, and this turns them off again. The tests call
        // write_idata_column and write_pdata_column directly, which draw without regard to the
        // switch, while construction has no plotted column to scan for.
        for (const char* c : {"IDATA_1", "PDATA_1"}) set("LOG3D", std::string(c) + "_PLOT", false);
    }
    tree log_of_v(borehole_object_3d& o, const std::function<void()>& steps)
    {
        return log_of(o, hole("V", 100, 60), vertical_path(0, 0, 100, 60), steps);
    }
    // The settings are applied before the builder is constructed, as its options are read then.
    // They stay in the store after the call, so a later call within the same test starts from what
    // the earlier ones left; several tests change just one further key for that reason.
    tree idata_of(const std::function<void()>& settings = {})
    {
        // Calling an empty std::function would throw, so the default argument is tested first and
        // leaves the settings of the fixture as they are.
        if (settings) settings();
        borehole_object_3d o;
        return log_of_v(o, [&] { o.write_idata_column("I-Data #1", o.idata[0]); });
    }
};

// The status lines shown while a scene is written.
struct status_lines : status_panel {
    // Each caption is added to the list and none is replaced, so a test can look for a line that
    // was shown only briefly and has since been overwritten by the next one.
    std::vector<std::string> lines;
    TStatusMonitor monitor;
    // Initialised before the body of the constructor runs, so it holds the monitor that was
    // current before this one takes its place. The destructor puts that one back, which limits the
    // redirection to the block in which the object lives.
    TStatusMonitor* saved = current_status_monitor;
    status_lines()
    {
        monitor.SetPanel(this);
        current_status_monitor = &monitor;
    }
    ~status_lines() override { current_status_monitor = saved; }
    void set_caption(const std::string& text) override { lines.push_back(text); }
    std::string caption() const override { return lines.empty() ? std::string() : lines.back(); }
    void repaint_now() override {}
    // Looks for a part of a line, so a test does not depend on the full wording around the words
    // it cares about.
    bool shown(const std::string& part) const
    {
        for (const std::string& l : lines)
            if (l.find(part) != std::string::npos) return true;
        return false;
    }
};

// column_range is static and works on two numbers alone, so this test does without the project and
// settings of the fixtures.
TEST(Striplog3DRanges, ARangeOfNoWidthIsWidenedToReachZero)
{
    struct row {
        double min, max, want_min, want_max;
    };
    // A positive range is extended down to 0 and a negative one up to 0. For 0 and 0 there is
    // nothing to reach, so the upper end becomes 1. In all rows the resulting range is above 0.
    // The last row differs by 5e-8 and is still treated as having no width, while 2 to 8 passes
    // through unchanged.
    const row rows[] = {{5, 5, 0, 5}, {0, 0, 0, 1}, {-3, -3, -3, 0}, {2, 8, 2, 8}, {4, 4 + 5e-8, 0, 4 + 5e-8}};
    for (const row& r : rows) {
        const data_range d = borehole_object_3d::column_range(r.min, r.max);
        EXPECT_EQ(d.min, r.want_min) << r.min;
        EXPECT_EQ(d.max, r.want_max) << r.min;
        EXPECT_EQ(d.range, r.want_max - r.want_min) << r.min;
    }
}

TEST_F(Striplog3DColumns, TubesRunFromTheirEdgeByTwiceTheBarLength)
{
    // Values 10, 20, 5 and -5 over min 0 and max 10: bar lengths 40, 80
    // (40 with clip), 20 and -20 of the radius 40.
    struct row {
        const char* name;
        bool left_to_right, clip;
        std::vector<std::pair<double, double>> x;
    };
    // A tube starts on its edge and ends at 160 + 2 * bar or 240 - 2 * bar, so a bar of 40 spans
    // the whole column. The value 20 gives 80 and runs past the far edge to 320, or stops at 240
    // when clipped. The value -5 gives -20 and leads away from the column, to 120 or 280; clipping
    // at max does not change it.
    const row rows[] = {
        {"inner edge outward", true, false, {{160, 240}, {160, 320}, {160, 200}, {160, 120}}},
        {"inner edge outward, clipped at max", true, true, {{160, 240}, {160, 240}, {160, 200}, {160, 120}}},
        {"outer edge inward", false, false, {{240, 160}, {240, 80}, {240, 200}, {240, 280}}},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.name);
        const tree t = idata_of([&] {
            set("LOG3D", "IDATA_1_TUBE_LEFT_TO_RIGHT", r.left_to_right);
            set("LOG3D", "IDATA_1_CLIP", r.clip);
        });
        ASSERT_EQ(t.groups("I-Data #1").size(), 1u);
        EXPECT_EQ(cylinder_names(t), std::vector<std::string>{"Tubes"});
        const auto ends = cylinder_ends(t);
        ASSERT_EQ(ends.size(), r.x.size());
        for (size_t i = 0; i < ends.size(); ++i) {
            // A tube lies across the column at the middle of its interval, so the first is at
            // depth 5, elevation 95. Both of its ends have the same elevation.
            const double z = 100 - (10.0 * double(i) + 5);
            expect_point(ends[i].first, {r.x[i].first, 0, z});
            expect_point(ends[i].second, {r.x[i].second, 0, z});
        }
        for (std::size_t k : t.all("CYLINDER")) {
            EXPECT_EQ(t.child_text(k, "RADIUS"), "5.000000") << "half the interval";
        }
    }
}

TEST_F(Striplog3DColumns, AColumnOfMinEqualToMaxIsDrawnFromZero)
{
    // 5..5 becomes 0..5: with clip, 10 and 20 count as 5 and reach across
    // the column, 5 does too and -5 reaches as far the other way.
    const tree t = idata_of([&] {
        set("LOG3D", "IDATA_1_MIN", 5.0);
        set("LOG3D", "IDATA_1_MAX", 5.0);
        set("LOG3D", "IDATA_1_CLIP", true);
    });
    const auto ends = cylinder_ends(t);
    ASSERT_EQ(ends.size(), 4u);
    // Over the widened range of 0 to 5 the bar for 5 is 5 / 5 * 40 = 40, which ends at 160 + 80 =
    // 240. The value -5 gives -40 and ends at 160 - 80 = 80. Clipping limits the upper side only.
    const double want[] = {240, 240, 240, 80};
    for (size_t i = 0; i < 4; ++i) EXPECT_NEAR(ends[i].second.x, want[i], 1e-6) << i;
}

TEST_F(Striplog3DColumns, SpheresOblatesAndCylindersAlongTheHole)
{
    {
        const tree t = idata_of([&] { set("LOG3D", "IDATA_1_SHAPE", 3.0); });
        const auto spheres = t.all("SPHERE");
        ASSERT_EQ(spheres.size(), 4u);
        expect_point(t.vertices(spheres[0])[0], {200, 0, 95});
        std::vector<std::string> radii;
        for (std::size_t k : t.all("RADIUS", spheres[1], t.end_of(spheres[1]))) radii.push_back(t.elements[k].text);
        // The second interval has the value 20, hence a bar length of 80, and a sphere uses it for
        // both of its radii. The shape is centred on the column at the middle of the interval and
        // may be wider than the column.
        EXPECT_EQ(radii, (std::vector<std::string>{"80.000000", "80.000000"}));
    }
    {
        // The vertical radius is the straight distance between the ends.
        const tree t = idata_of([&] { set("LOG3D", "IDATA_1_SHAPE", 4.0); });
        const auto oblates = t.all("SPHERE");
        ASSERT_EQ(oblates.size(), 4u);
        std::vector<std::string> radii;
        for (std::size_t k : t.all("RADIUS", oblates[2], t.end_of(oblates[2]))) radii.push_back(t.elements[k].text);
        // The value 5 gives 20 across. The second radius is the full length of the interval, 10,
        // and not half of it.
        EXPECT_EQ(radii, (std::vector<std::string>{"20.000000", "10.000000"}));
    }
    {
        const tree t = idata_of([&] { set("LOG3D", "IDATA_1_SHAPE", 2.0); });
        EXPECT_EQ(cylinder_names(t), std::vector<std::string>{"Cylinders"});
        // This shape runs along the hole from the top to the base of each interval, unlike the
        // tubes, which lie across it. The bar length becomes the radius: 40 for the value 10.
        const auto ends = cylinder_ends(t);
        ASSERT_EQ(ends.size(), 4u);
        expect_point(ends[0].first, {200, 0, 100});
        expect_point(ends[0].second, {200, 0, 90});
        EXPECT_EQ(t.child_text(t.all("CYLINDER")[0], "RADIUS"), "40.000000");
    }
    {
        // Neither shape: the group keeps its frame and holds no items.
        const tree t = idata_of([&] { set("LOG3D", "IDATA_1_SHAPE", 7.0); });
        EXPECT_EQ(t.groups("I-Data #1").size(), 1u);
        EXPECT_TRUE(t.all("CYLINDER").empty());
        EXPECT_TRUE(t.all("SPHERE").empty());
    }
}

TEST_F(Striplog3DColumns, ColoursLabelsAndTheClipWindow)
{
    {
        // Colour by value: the spectrum's ends at min and at max and above.
        const tree t = idata_of([&] {
            set("LOG3D", "IDATA_1_FILL_STYLE", 3.0);
            set("LOG3D", "IDATA_1_LABEL_INTERVALS", true);
            set("LOG3D", "IDATA_1_DECIMALS", 1.0);
        });
        const auto cylinders = t.all("CYLINDER");
        ASSERT_EQ(cylinders.size(), 4u);
        // 10 is the maximum itself and 20 lies above it, so both take the colour at that end of
        // the spectrum, while 5 falls in the middle and differs. The labels show the values as
        // stored, 20.0 and -5.0, and not limited to the range.
        EXPECT_EQ(colour_of(t, cylinders[0]), colour_of(t, cylinders[1])) << "20 counts as max";
        EXPECT_NE(colour_of(t, cylinders[0]), colour_of(t, cylinders[2]));
        EXPECT_EQ(captions(t), (std::vector<std::string>{"10.0", "20.0", "5.0", "-5.0"}));
        ASSERT_EQ(t.groups("Interval Labels").size(), 1u);
        // The label of 0-10 stands at its top depth (elevation 100).
        const auto labels = t.groups("Interval Labels");
        const auto first = t.vertices(labels[0]);
        ASSERT_FALSE(first.empty());
        EXPECT_NEAR(first[0].z, 100, 1e-6);
    }
    {
        // One colour: the fill colour for every value.
        const tree t = idata_of([&] { set("LOG3D", "IDATA_1_FILL_STYLE", 2.0); });
        // A colour number keeps red in its lowest byte, then green, then blue: 255 is pure red and
        // 65280 is pure green.
        for (std::size_t k : t.all("CYLINDER")) EXPECT_EQ(colour_of(t, k), "Red=\"255\" Green=\"0\" Blue=\"0\"");
    }
    {
        // The window keeps intervals by their mid elevation: 95, 85 and 75
        // of 95, 85, 75 and 65.
        clip(75, 100);
        const tree t = idata_of();
        // The third interval, from 80 down to 70, has its middle at 75, exactly on the base of the
        // window, and is kept although its lower half lies outside. No length is cut here, since
        // just the middle is tested.
        EXPECT_EQ(cylinder_ends(t).size(), 3u);
    }
}

TEST_F(Striplog3DColumns, TheBuilderWorksFromItsOptionsAndReportsOnlyToItsContext)
{
    // The options are a plain copy of the settings, not yet scaled. The test changes them
    // directly, which shows that a builder can be set up without writing to the store.
    striplog_3d_options options = read_striplog_3d_options();
    EXPECT_DOUBLE_EQ(options.idata[0].column.offset_distance, 10) << "per cent, as the settings hold it";
    options.idata[0].column.plot = true;
    // The first column fails because its scaling table does not exist, the second because a
    // resampling interval of 0 gives no step to advance by. Two different failures in one scene
    // show that the first does not keep the second from being attempted.
    options.idata[0].data.scale_type = 2;
    options.idata[0].data.scale_table = project + "/none.tab";
    options.idata[1].column.plot = true;
    options.idata[1].data.track = 1;
    options.idata[1].data.scale_type = 1;
    options.idata[1].data.resample = true;
    options.idata[1].data.resample_interval = 0;
    // Nothing is read once the options are taken: keys gone from the
    // store afterwards make no message.
    settings_store->delete_key("LOG3D", "IDATA_1_OFFSET_DISTANCE");
    settings_store->delete_key("IDATA_EXPORT", "RESAMPLE_INTERVAL");
    collecting_run_context context;
    // This constructor takes its options and its context from the caller and scales its own copy
    // of the sizes: 10 in the options becomes 200 in the builder. The context is declared before
    // the builder and so outlives it.
    borehole_object_3d o(options, context);
    EXPECT_DOUBLE_EQ(o.idata[0].column.offset_distance, 200) << "scaled to the diagram size";
    const tree t = log_of_v(o, [&] {
        o.write_idata_column("I-Data #1", o.idata[0]);
        o.write_idata_column("I-Data #2", o.idata[1]);
    });
    EXPECT_TRUE(t.groups("I-Data #1").empty());
    EXPECT_EQ(context.texts(report_severity::error),
              (std::vector<std::string>{"Error: Unable to locate bargraph scaling table (" + project + "/none.tab).",
                                        "The resampling interval (RESAMPLE_INTERVAL) must be greater than zero."}));
    const std::vector<std::string> lines = context.texts(report_severity::status);
    ASSERT_FALSE(lines.empty());
    // The scan for ranges takes place during construction, because a column is plotted, and so its
    // line comes before those of the drawing.
    EXPECT_EQ(lines.front(), "Scanning all logs to determine curve and/or bargraph ranges.");
    // The global message list stays empty: with a context passed in, errors go there and not to
    // the message box.
    EXPECT_TRUE(messages->messages.empty()) << messages->texts().front();
}

TEST_F(Striplog3DColumns, TheScalingTableGivesTheBarLength)
{
    const std::string folder = test_env::make_folder("striplog3d_table");
    const std::string table = folder + "/scale.tab";
    // Overlapping rows: 10 and 5 lie in both, the later row decides; 20
    // and -5 match none; the empty line matches nothing.
    test_env::write_file(table, "0\t10\t20\n\n5\t15\t60\n");
    // A row of the table gives a lower bound, an upper bound and a percentage of the column
    // radius. 60 % of 40 is 24, and the tube is twice that long, so it ends at 160 + 48 = 208.
    // Taking the earlier row for the values 10 and 5 would give 20 %, which is 8 and an end at
    // 176.
    const tree t = idata_of([&] {
        set("LOG3D", "IDATA_1_SCALE_TYPE", 2.0);
        set("TABLES", "IDATA_1_SCALE_TABLE", table.c_str());
    });
    const auto ends = cylinder_ends(t);
    ASSERT_EQ(ends.size(), 4u);
    // A value without a matching row gets a length of 0. Its tube is still written, with both ends
    // on the inner edge, so the number of cylinders stays at four.
    const double want[] = {160 + 2 * 24, 160, 160 + 2 * 24, 160};
    for (size_t i = 0; i < 4; ++i) EXPECT_NEAR(ends[i].second.x, want[i], 1e-6) << i;

    // A table that is not there: the message, and no group at all.
    messages->messages.clear();
    // Only the table name changes; the scale type 2 is still in the store from the call above. The
    // table is looked for before the group is opened, which is why a failure leaves no empty group
    // behind.
    const tree missing = idata_of([&] { set("TABLES", "IDATA_1_SCALE_TABLE", (folder + "/none.tab").c_str()); });
    EXPECT_TRUE(missing.groups("I-Data #1").empty());
    EXPECT_EQ(messages->texts(),
              std::vector<std::string>{"Error: Unable to locate bargraph scaling table (" + folder + "/none.tab)."});

    // A table that is not text: its message names the file and line.
    test_env::write_file(table, std::string("0\t10\t20\n1\t2\0\t3\n", 16));
    messages->messages.clear();
    // The file was written with an explicit length because its second line contains a zero byte,
    // at which a string made from a plain character pointer would end. The message has to point to
    // that line.
    const tree binary = idata_of([&] { set("TABLES", "IDATA_1_SCALE_TABLE", table.c_str()); });
    EXPECT_TRUE(binary.groups("I-Data #1").empty());
    ASSERT_EQ(messages->texts().size(), 1u);
    EXPECT_NE(messages->texts()[0].find(table + "), line 2"), std::string::npos) << messages->texts()[0];
}

TEST_F(Striplog3DColumns, PDataCurveTraceAndDiscs)
{
    borehole_object_3d o;
    const tree t = log_of_v(o, [&] { o.write_pdata_column("P-Data #1", o.pdata[0]); });
    ASSERT_EQ(t.groups("P-Data #1").size(), 1u);
    // Values 0, 5, 10 and -5: curve points at 160 + 2 s, s = value / 10 * 40.
    const double curve[] = {160, 200, 240, 120};
    const auto fill = t.all("TRI_LIST");
    ASSERT_EQ(fill.size(), 1u);
    const auto strip = t.vertices(fill[0]);
    // The fill is a strip of point pairs, one on the inner edge and one on the curve for each data
    // point, so 4 points make 8 vertices. For the value -5 the curve lies at 160 - 40 = 120, and
    // the fill turns to the other side of the edge.
    ASSERT_EQ(strip.size(), 8u);
    for (size_t i = 0; i < 4; ++i) {
        const double z = 100 - 10.0 * double(i + 1);
        expect_point(strip[2 * i], {160, 0, z});
        expect_point(strip[2 * i + 1], {curve[i], 0, z});
    }
    const auto trace = t.all("POLYLINE");
    ASSERT_EQ(trace.size(), 1u);
    EXPECT_EQ(t.child_text(trace[0], "NAME"), "Log Trace");
    const auto line = t.vertices(trace[0]);
    ASSERT_EQ(line.size(), 4u);
    for (size_t i = 0; i < 4; ++i) expect_point(line[i], {curve[i], 0, 100 - 10.0 * double(i + 1)});

    // The first point gives no disc; each later one a disc from the point
    // above down to itself, in the one colour.
    EXPECT_EQ(cylinder_names(t), std::vector<std::string>{"Discs"});
    const auto discs = t.all("CYLINDER");
    // Four points bound three discs. Each takes the value of its lower point: the first reaches
    // from depth 10 to 20 and uses the 5 found at 20, which gives a radius of 5 / 10 * 40 = 20.
    // The next uses 10 and fills the radius of 40.
    ASSERT_EQ(discs.size(), 3u);
    const auto ends = cylinder_ends(t);
    expect_point(ends[0].first, {200, 0, 90});
    expect_point(ends[0].second, {200, 0, 80});
    EXPECT_EQ(t.child_text(discs[0], "RADIUS"), "20.000000");
    EXPECT_EQ(t.child_text(discs[1], "RADIUS"), "40.000000");
    for (std::size_t k : discs) EXPECT_EQ(colour_of(t, k), colour_of(t, discs[0]));

    // By value: 5 and 10 differ.
    set("LOG3D", "PDATA_1_DISC_MONOCHROME", false);
    // A second builder is needed to pick up the changed colour setting; the first keeps the
    // options it was constructed with.
    borehole_object_3d by_value;
    const tree v = log_of_v(by_value, [&] { by_value.write_pdata_column("P-Data #1", by_value.pdata[0]); });
    const auto coloured = v.all("CYLINDER");
    ASSERT_EQ(coloured.size(), 3u);
    EXPECT_NE(colour_of(v, coloured[0]), colour_of(v, coloured[1]));

    // A track without points in the borehole writes nothing.
    set("LOG3D", "PDATA_1_TRACK", 2.0);
    // Track 2 exists and has a point, but in the other borehole. The column therefore counts
    // points by borehole and track together, and leaves out even its group when none are found.
    borehole_object_3d none;
    const tree n = log_of_v(none, [&] { none.write_pdata_column("P-Data #1", none.pdata[0]); });
    EXPECT_TRUE(n.groups("P-Data #1").empty());
}

TEST_F(Striplog3DColumns, FractureDiscsAtTheColumnPoint)
{
    // Depth 55 is elevation 45, under the base of the window at 50, so just the first fracture is
    // expected. Its depth of 12.34 is shortened to one decimal in the name, while the position
    // uses the full value.
    sql("INSERT INTO Fracture (BhId, Depth, Azimuth, Inclination, Radius, Aperture, Color) VALUES "
        "(1, 12.34, 30, 45, 3, 0.5, 255), (1, 55, 0, 0, 1, 1, 0);");
    column("FRACTURE", 90, 10, 2);
    set("LOG3D", "FRACTURE_THICKNESS", 0.25);
    clip(50, 100);
    for (const bool fixed : {false, true}) {
        SCOPED_TRACE(fixed);
        set("LOG3D", "FIXED_FRACTURE_DIMENSIONS", fixed);
        borehole_object_3d o;
        const tree t = log_of_v(o, [&] { o.write_fractures(); });
        ASSERT_EQ(t.groups("Fractures").size(), 1u);
        const auto disks = t.all("DISKS");
        ASSERT_EQ(disks.size(), 1u) << "depth 55 lies below the window";
        EXPECT_EQ(t.child_text(disks[0], "NAME"), "12.3");
        const auto disk = t.all("DISK");
        expect_point(t.vertices(disk[0])[0], {200, 0, 100 - 12.34});
        EXPECT_EQ(t.child_text(disk[0], "AZIMUTH"), "30.000000");
        // With fixed dimensions the disk takes the column radius, 2 % of 2000, and the thickness
        // from the settings. Otherwise it takes the radius 3 and the aperture 0.5 from its own
        // row. Azimuth and position come from the row in both cases.
        EXPECT_EQ(t.child_text(disk[0], "RADIUS"), fixed ? "40.000000" : "3.000000");
        EXPECT_EQ(t.child_text(disk[0], "THICKNESS"), fixed ? "0.250000" : "0.500000");
    }
}

TEST_F(Striplog3DColumns, VectorLengthsShaftsConesAndColours)
{
    // The value of 1000 belongs to the other borehole. It would stretch the colour range if the
    // values were not limited to the borehole being drawn.
    sql("INSERT INTO Vector (BhId, Depth, Azimuth, Inclination, Color, Value) VALUES "
        "(1, 10, 90, 0, 255, 50), (1, 20, 0, -90, 65280, 100), (2, 10, 0, 0, 0, 1000);");
    column("VECTOR", 90, 10, 1);  // radius 20
    set("LOG3D", "VECTOR_TUBE_RADIUS", 0.1);
    set("LOG3D", "VECTOR_CONE_RADIUS", 0.2);
    set("LOG3D", "VECTOR_CONE_HEIGHT", 0.2);  // 4
    set("LOG3D", "VECTOR_FIXED_COLOR", false);
    set("LOG3D", "VECTOR_AUTOMATIC_COLOR", false);
    struct row {
        const char* name;
        bool fixed, percentage;
        double length;
    };
    // For the value 50 and a column radius of 20, the length is the radius itself when fixed, 50 %
    // of the radius when percentage based, and otherwise the value taken directly in scene units,
    // which may be longer than the column is wide.
    const row rows[] = {{"fixed", true, false, 20}, {"percentage", false, true, 10}, {"the value", false, false, 50}};
    for (const row& r : rows) {
        SCOPED_TRACE(r.name);
        set("LOG3D", "VECTOR_FIXED_LENGTH", r.fixed);
        set("LOG3D", "VECTOR_PERCENTAGE_BASED", r.percentage);
        set("LOG3D", "VECTOR_VARIABLE_INCLINATION", false);
        borehole_object_3d o;
        const tree t = log_of_v(o, [&] { o.write_vectors(); });
        const auto arrows = t.all("ARROW");
        ASSERT_EQ(arrows.size(), 2u);
        EXPECT_EQ(t.child_text(arrows[0], "NAME"), "10.0");
        EXPECT_NEAR(tree::number(t.child_text(arrows[0], "LENGTH")), r.length, 1e-6);
        EXPECT_EQ(t.child_text(arrows[0], "AZIMUTH"), "90.000000");
        // The tube radius is a fraction of the column radius, 0.1 * 20 = 2, and not a percentage
        // of the diagram size. It does not change with the length of the arrow.
        EXPECT_EQ(t.child_text(arrows[0], "RADIUS"), "2.000000");
        expect_point(t.vertices(arrows[0])[0], {200, 0, 90});
    }

    // Value 50 at 50 % of 20 is 10 long: a shaft of 6 and a cone of 4.
    set("LOG3D", "VECTOR_FIXED_LENGTH", false);
    set("LOG3D", "VECTOR_PERCENTAGE_BASED", true);
    set("LOG3D", "VECTOR_VARIABLE_INCLINATION", true);
    set("LOG3D", "VECTOR_AUTOMATIC_COLOR", true);
    borehole_object_3d o;
    const tree t = log_of_v(o, [&] { o.write_vectors(); });
    const auto shafts = cylinder_ends(t);
    // With a variable inclination an arrow is no longer one ARROW element but a cylinder for the
    // shaft and a cone for the tip. The second vector has the value 100 and is 20 long, so its
    // shaft of 16 goes from elevation 80 down to 64.
    ASSERT_EQ(shafts.size(), 2u);
    expect_point(shafts[0].first, {200, 0, 90});
    expect_point(shafts[0].second, {206, 0, 90});
    expect_point(shafts[1].second, {200, 0, 64});  // straight down, 20 long
    const auto cones = t.all("CONE");
    ASSERT_EQ(cones.size(), 2u);
    const auto cone = t.vertices(cones[0]);
    // The cone starts where the shaft ends and finishes at the full length, so shaft and cone
    // together cover the 10 units from 200 to 210.
    expect_point(cone[0], {206, 0, 90});
    expect_point(cone[1], {210, 0, 90});
    EXPECT_EQ(t.child_text(t.all("CONES")[0], "RADIUS"), "2.000000");
    EXPECT_EQ(t.child_text(t.all("CYLINDERS")[0], "NAME"), "10.0");
    // The colours span this borehole's values 50 to 100, not the 1000 of W:
    // the spectrum's magenta at 50 and red at 100.
    EXPECT_EQ(colour_of(t, cones[0]), colour_of(t, t.all("CYLINDER")[0]));
    EXPECT_EQ(colour_of(t, cones[0]), "Red=\"255\" Green=\"0\" Blue=\"255\"");
    EXPECT_EQ(colour_of(t, cones[1]), "Red=\"255\" Green=\"0\" Blue=\"0\"");
    set("LOG3D", "VECTOR_FIXED_COLOR", true);
    set("LOG3D", "VECTOR_COLOR", 123.0);
    borehole_object_3d fixed_colour;
    // Automatic colouring is still on in the store from the steps above, so this also shows that
    // the fixed colour goes before it and before the colours of the rows.
    const tree f = log_of_v(fixed_colour, [&] { fixed_colour.write_vectors(); });
    for (std::size_t k : f.all("CONE")) EXPECT_EQ(colour_of(f, k), "Red=\"123\" Green=\"0\" Blue=\"0\"");
}

TEST_F(Striplog3DColumns, SymbolsInGroupsOfTheirCommentWithCaptions)
{
    sql("INSERT INTO Symbol (BhId, Depth, Comment, SymbolTypeId, Color) VALUES "
        "(1, 5, 'Spring', 1, 255), (1, 15, '', 2, 0), (1, 58, 'Deep', 1, 0);");
    column("SYMBOL", 90, 10, 2);
    set("LOG3D", "PLOT_SYMBOL_CAPTIONS", true);
    clip(45, 100);
    borehole_object_3d o;
    // The window from 45 to 100 keeps the symbols at depths 5 and 15; depth 58 is elevation 42 and
    // drops out with its group. The symbol with the empty comment keeps its group but gets no
    // caption, as there is no text to show.
    const tree t = log_of_v(o, [&] { o.write_symbols(); });
    const auto all = t.groups("Special Symbols");
    ASSERT_EQ(all.size(), 1u);
    EXPECT_EQ(t.groups("Spring").size(), 1u);
    EXPECT_EQ(t.groups("").size(), 1u) << "an empty comment still has its group";
    EXPECT_TRUE(t.groups("Deep").empty()) << "below the window";
    EXPECT_EQ(captions(t), std::vector<std::string>{"Spring"});
}

TEST_F(Striplog3DColumns, ImagesCutToTheWindowWithTheirBorders)
{
    // The rows name their pictures inside the project folder.
    const std::string picture = "scan.png";
    {
        // The picture is 40 by 100 pixels, the same size as the rows below state. The pixel
        // rectangle expected for the cut picture is counted in these units.
        QImage image(40, 100, QImage::Format_RGB32);
        image.fill(0xFFFFFFFF);
        ASSERT_TRUE(image.save(QString::fromStdString(project + "/" + picture), "PNG"));
    }
    // Four rows, of which the first alone can be drawn. The others each fail for one reason:
    // DataOk is false, the file does not exist, or the name leads out of the project folder. The
    // depths do not overlap, so a row drawn by mistake would appear at a place of its own.
    sql("INSERT INTO Bitmap (BhId, Depth1, Depth2, Filename, Depth1Adj, Depth2Adj, BitmapWidth, BitmapHeight, DataOk) "
        "VALUES (1, 0, 20, '" + picture + "', 0, 20, 40, 100, 1), (1, 20, 30, '" + picture +
        "', 20, 30, 40, 100, 0), (1, 30, 40, 'gone.png', 30, 40, 40, 100, 1), "
        "(1, 40, 50, '../" + picture + "', 40, 50, 40, 100, 1);");
    column("BITMAP", 90, 10, 2);
    set("LOG3D", "BITMAP_BORDER", true);
    set("LOG3D", "BITMAP_BORDER_RADIUS", 0.05);
    {
        // Half the picture lies above the window's top at 90: its pixels
        // start at half its height and its upper corners sit at 90.
        clip(60, 90);
        // Declared before the builder so that it is already listening when the pictures are read
        // and receives the lines about those that cannot be.
        status_lines status;
        borehole_object_3d o;
        const tree t = log_of_v(o, [&] { o.write_images(); });
        const auto clipped = t.all("CLIP_BITMAP");
        ASSERT_EQ(clipped.size(), 1u) << "DataOk false and the missing picture write nothing";
        const auto pixels = t.all("PIXELS", clipped[0], t.end_of(clipped[0]));
        ASSERT_EQ(pixels.size(), 1u);
        // The picture spans elevations 100 to 80 and is cut at 90, so (100 - 90) / 20 = 0.5 of its
        // 100 pixel rows are skipped and the rectangle starts at TOP 50. The full width of 40
        // remains, since the window cuts by elevation alone.
        EXPECT_EQ(t.elements[pixels[0]].attributes, "LEFT=\"0\" TOP=\"50\" RIGHT=\"40\" BOTTOM=\"100\"");
        const auto corners = t.vertices(clipped[0]);
        ASSERT_EQ(corners.size(), 4u);
        // The corners come as upper outer, upper inner, lower outer and lower inner, with the
        // outer edge at 240 and the inner one at 160. The lower pair stays at 80, the true base of
        // the picture.
        expect_point(corners[0], {240, 0, 90});
        expect_point(corners[1], {160, 0, 90});
        expect_point(corners[2], {240, 0, 80});
        expect_point(corners[3], {160, 0, 80});
        EXPECT_EQ(cylinder_names(t), (std::vector<std::string>{"Left", "Top", "Right", "Base"}));
        EXPECT_TRUE(status.shown("Plotting " + picture + " (bitmap)..."));
        EXPECT_TRUE(status.shown("\"gone.png\" cannot be read"));
        EXPECT_TRUE(status.shown("\"../scan.png\" cannot be read")) << "a name leading out of the project";
        EXPECT_EQ(t.child_text(clipped[0], "NAME"), picture);
        EXPECT_EQ(t.child_text(clipped[0], "BITMAP_NAME"), picture) << "beside the scene in the project folder";
    }
    {
        // A window below the base of the picture.
        clip(60, 78);
        borehole_object_3d o;
        const tree t = log_of_v(o, [&] { o.write_images(); });
        // The window's top at 78 lies under the picture's base at 80, so no part is left to draw.
        // The second row would reach into this window, but its DataOk is false.
        EXPECT_TRUE(t.all("CLIP_BITMAP").empty());
    }
    {
        set("LOG_CLIP", "ACTIVE", false);
        set("LOG3D", "BITMAP_BORDER", false);
        borehole_object_3d o;
        const tree t = log_of_v(o, [&] { o.write_images(); });
        const auto whole = t.all("BITMAP");
        // Without a clip window the picture is written as a plain BITMAP element with no pixel
        // rectangle, so the viewer receives it whole. Turning off the border removes its four
        // cylinders as well.
        ASSERT_EQ(whole.size(), 1u);
        expect_point(t.vertices(whole[0])[0], {240, 0, 100});
        EXPECT_TRUE(t.all("PIXELS").empty());
        EXPECT_TRUE(t.all("CYLINDER").empty());
    }
    {
        // Both ends at one elevation cannot be cut: left out with a line.
        sql("UPDATE Bitmap SET Depth1Adj = 10, Depth2Adj = 10;");
        clip(0, 100);
        status_lines status;
        borehole_object_3d o;
        // The share to cut is found by dividing by the elevation span of the picture, which is 0
        // once both adjusted depths are 10. The row is passed over and a status line tells why.
        const tree t = log_of_v(o, [&] { o.write_images(); });
        EXPECT_TRUE(t.all("CLIP_BITMAP").empty());
        EXPECT_TRUE(status.shown("spans no elevation"));
    }
}

} // namespace
