// The sphere plot: the orthographic view worked by hand, the canned
// viewer locations, the world outline files and their runs of visible
// points, the graticule and the sample layer, read back from the plot.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "core/global_obj.h"
#include "core/run_context.h"
#include "core/globals.h"
#include "core/services.h"
#include "core/settings_store.h"
#include "core/variable_table.h"
#include "diagrams/sphere_plot.h"
#include "plotfile/diagram_writer.h"
#include "plotfile/plot_format.h"
#include "plotfile/plot_services.h"
#include "scene/scene_writer.h"
#include "tests/diagrams/diagrams_test_support.h"
#include "tests/support/test_env.h"

namespace {

using diagrams_test::of_type;
using plotfile_test::plot_contents;
using plotfile_test::read_plot;
using plotfile_test::record;

TEST(SphereView, OrthographicViewFromAboveTheViewerPosition)
{
    EXPECT_NEAR(sphere_view::horizon_distance(), 33255.375505322445, 1e-8);
    EXPECT_NEAR(sphere_view::disc_radius(), 3413.8684115298706, 1e-8);
    const struct {
        bool transparent;
        double lon0, lat0, lon, lat;
        bool visible;
        double x, y;
    } cases[] = {
        {false, 0, 0, 0, 0, true, 0, 0},
        {false, 0, 0, 80, 0, true, 3379.86, 0},
        {false, 0, 0, 84.0, 0, true, 3413.20, 0}, // the horizon lies 84.1 degrees away
        {false, 0, 0, 84.2, 0, false, 0, 0},
        {false, 0, 0, 90, 0, false, 0, 0},
        {false, 0, 0, 180, 0, false, 0, 0},
        {true, 0, 0, 180, 0, true, 0, 0}, // the far side shows through
        {false, 0, 0, 0, 30, true, 0, 1716},       // R sin 30
        {false, 90, 0, 90, 0, true, 0, 0},
        {false, 90, 0, 90, 30, true, 0, 1716},
        {false, 0, 90, 0, 90, true, 0, 0},        // viewer above the pole
        {false, 0, 90, 90, 60, true, 1716, 0},    // R cos 60 to the east
    };
    for (const auto& c : cases) {
        const sphere_view v(true, c.transparent, c.lon0, c.lat0);
        double x = 0, y = 0;
        EXPECT_EQ(v.project(c.lon, c.lat, x, y), c.visible) << c.lon << " " << c.lat;
        if (!c.visible) continue;
        EXPECT_NEAR(x, c.x, 0.01) << c.lon0 << "," << c.lat0 << ": " << c.lon << " " << c.lat;
        EXPECT_NEAR(y, c.y, 0.01) << c.lon0 << "," << c.lat0 << ": " << c.lon << " " << c.lat;
    }
    // Without the projection the map is in degrees, everything visible.
    const sphere_view plain(false, false, 10, 10);
    double x = 0, y = 0;
    ASSERT_TRUE(plain.project(-170, 45, x, y));
    EXPECT_EQ(x, -170);
    EXPECT_EQ(y, 45);
}

TEST(SphereView, CannedLocationsGiveTheViewerPosition)
{
    const struct {
        const char* text;
        bool parsed;
        double lon, lat;
    } cases[] = {
        {"Paris (2.35, 48.85)", true, 2.35, 48.85},
        {"Sydney(151.2,-33.87)", true, 151.2, -33.87},
        {"Odd (x, 3)", true, -1.7e308, 3},
        {"Nowhere", false, 7, 8},
        {"Half (10)", false, 7, 8},
    };
    for (const auto& c : cases) {
        double lon = 7, lat = 8;
        EXPECT_EQ(parse_canned_location(c.text, lon, lat), c.parsed) << c.text;
        EXPECT_EQ(lon, c.lon) << c.text;
        EXPECT_EQ(lat, c.lat) << c.text;
    }
}

// An outline file of (longitude, latitude) records in minutes; a
// longitude of the marker breaks the line.
void write_outline(const std::string& file, const std::vector<std::pair<int16_t, int16_t>>& records, bool torn = false)
{
    std::ofstream out(file, std::ios::binary);
    for (const auto& [lon, lat] : records) {
        const unsigned char b[4] = {static_cast<unsigned char>(static_cast<uint16_t>(lon) & 0xff),
                                    static_cast<unsigned char>(static_cast<uint16_t>(lon) >> 8),
                                    static_cast<unsigned char>(static_cast<uint16_t>(lat) & 0xff),
                                    static_cast<unsigned char>(static_cast<uint16_t>(lat) >> 8)};
        out.write(reinterpret_cast<const char*>(b), 4);
    }
    if (torn) out.write("\x01\x02", 2);
}

constexpr int16_t M = outline_break_marker;

struct sphere_fixture : diagrams_test::diagrams_fixture {
    sphere_2d_options o;
    diagrams_test::sheet sheet;
    std::string file;

    void SetUp() override
    {
        diagrams_fixture::SetUp();
        program_folder = folder;
        std::filesystem::create_directories(folder + "Tables");
        file = folder + "sphere.vs6";
        sheet.rows.push_back({"Lon", "Lat"});
        o.spherical_projection = true;
        o.manual_viewer_position = true;
    }
    plot_contents draw(io_error* error = nullptr)
    {
        {
            diagram_object d(1, file);
            sphere_object s(o, reports);
            s.grid = &sheet_cells;
            sheet_cells = sheet.cells();
            const io_error e = s.draw(d);
            if (error) *error = e;
            d.finish(true, false, 1.0);
        }
        return read_plot(file);
    }
    datasheet_cells sheet_cells;
    collecting_run_context reports;
};

TEST_F(sphere_fixture, OutlineRunsOfVisiblePointsBecomePolylines)
{
    write_outline(folder + "Tables/earth_01.dat",
                  {{M, 0}, {M, 0},                       // a marker right after another: nothing
                   {0, 0}, {M, 0},                       // one point between breaks: nothing
                   {600, 0}, {1200, 0}, {1800, 60}, {M, 0}, // one line of three
                   {0, 0}, {10800, 0}, {600, 600}, {M, 0}, // split by a hidden point into two single points
                   {-600, 0}, {-1200, 0}},               // the last run, ended by the end of the file
                  true);                                 // and a torn record, ignored
    o.outline[0].plot = true;
    const struct {
        bool spherical;
        size_t polylines;
    } cases[] = {{true, 1 + 2}, {false, 3}}; // the horizon circle first; without the projection nothing is hidden
    for (const auto& c : cases) {
        o.spherical_projection = c.spherical;
        const plot_contents p = draw();
        EXPECT_EQ(of_type(p, plot_polyline_type).size(), c.polylines) << c.spherical;
    }
    const io_result<std::vector<outline_record>> r = read_world_outline(folder + "Tables/earth_01.dat");
    ASSERT_TRUE(r.ok());
    ASSERT_EQ(r.value.size(), 14u);
    EXPECT_EQ(r.value[6].latitude, 60);
    EXPECT_EQ(r.value[13].longitude, -1200);
}

TEST_F(sphere_fixture, AMissingOutlineFileEndsTheDrawing)
{
    o.outline[2].plot = true;
    io_error e;
    draw(&e);
    EXPECT_EQ(e.code, io_error_code::not_found);
    EXPECT_NE(e.text.find("earth_03.dat"), std::string::npos);
}

TEST_F(sphere_fixture, GraticuleReachesBothEndsOfItsRange)
{
    o.transparent = true;
    o.plot_longitude_lines = true;
    o.longitude_line_spacing = 90; // -180, -90, 0, 90 and 180: the meridian of 180 twice
    const size_t meridians = of_type(draw(), plot_line_type).size();
    EXPECT_EQ(meridians, 5u * 36);
    o.plot_longitude_lines = false;
    o.plot_latitude_lines = true;
    o.latitude_line_spacing = 60; // -30, 30 and 90 (a point: no segment)
    EXPECT_EQ(of_type(draw(), plot_line_type).size(), 2u * 72);
    // Seen from the equator at 0, the far half of the equator is hidden.
    o.transparent = false;
    o.latitude_line_spacing = 90; // the equator and the pole
    const size_t equator = of_type(draw(), plot_line_type).size();
    EXPECT_GT(equator, 30u);
    EXPECT_LT(equator, 36u);
}

TEST_F(sphere_fixture, RefusedSpacingsAndTheStepsAreToldThroughTheContext)
{
    o.plot_longitude_lines = true;
    o.longitude_line_spacing = 0;
    o.plot_latitude_lines = true;
    o.latitude_line_spacing = -30;
    EXPECT_TRUE(of_type(draw(), plot_line_type).empty());
    const std::vector<std::string> errors = reports.texts(report_severity::error);
    ASSERT_EQ(errors.size(), 2u);
    EXPECT_EQ(errors[0].rfind("SPHERE2D LONGITUDE_LINE_SPACING is 0", 0), 0u) << errors[0];
    EXPECT_EQ(errors[1].rfind("SPHERE2D LATITUDE_LINE_SPACING is -30", 0), 0u) << errors[1];
    for (const std::string& e : errors)
        EXPECT_NE(e.find("; the lines need a spacing above 0, so they are left out."), std::string::npos) << e;
    EXPECT_EQ(reports.texts(report_severity::status),
              (std::vector<std::string>{"Plotting longitude lines ...", "Plotting latitude lines ..."}));
}

TEST_F(sphere_fixture, DatasheetPolylinesBreakAtUnreadableOrHiddenRows)
{
    o.plot_polylines = true;
    o.polyline_x_column = 1, o.polyline_y_column = 2;
    sheet.rows.push_back({"0", "0"});
    sheet.rows.push_back({"10", "10"});
    sheet.rows.push_back({"x", "10"}); // break
    sheet.rows.push_back({"20", "10"});
    sheet.rows.push_back({"30", "10"});
    sheet.rows.push_back({"170", "0"}); // hidden: break
    sheet.rows.push_back({"40", "10"});
    EXPECT_EQ(of_type(draw(), plot_polyline_type).size(), 1u + 2); // the horizon circle and two lines
}

TEST_F(sphere_fixture, SamplesAtTheirProjectedPlaces)
{
    o.point_x_column = 1;
    o.point_y_column = 2;
    o.plot_symbols = true;
    o.points.plot_symbols = true;
    o.points.plot_circsym = true;
    o.points.circsym_fixed = true;
    o.points.circsym_fixed_size = 1;
    sheet.rows.push_back({"0", "0"});   // X, Y and Z all zero: not drawn
    sheet.rows.push_back({"80", "0"});
    sheet.rows.push_back({"0", "30"});
    sheet.rows.push_back({"180", "10"}); // hidden
    std::vector<std::pair<double, double>> centres;
    for (const record& r : of_type(draw(), plot_circle_type)) {
        const auto c = r.as<plot_circle_payload>();
        centres.push_back({c.x, c.y});
    }
    ASSERT_EQ(centres.size(), 2u);
    EXPECT_NEAR(centres[0].first, 3379.86, 0.01);
    EXPECT_NEAR(centres[0].second, 0, 1e-6);
    EXPECT_NEAR(centres[1].first, 0, 1e-6);
    EXPECT_NEAR(centres[1].second, 1716, 1e-6);
}

TEST(SpherePoint, PointsOnASphereRoundTheCentroid)
{
    const xyz_point c{100, 200, 300};
    const struct {
        double lon, lat;
        xyz_point expected;
    } cases[] = {
        {0, 0, {100, 1200, 300}},
        {90, 0, {-900, 200, 300}},   // east is towards -x
        {-90, 0, {1100, 200, 300}},
        {0, 90, {100, 200, 1300}},
        {180, -90, {100, 200, -700}},
    };
    for (const auto& k : cases) {
        const xyz_point p = sphere_point(c, k.lon, k.lat, 1000);
        EXPECT_NEAR(p.x, k.expected.x, 1e-9) << k.lon << " " << k.lat;
        EXPECT_NEAR(p.y, k.expected.y, 1e-9) << k.lon << " " << k.lat;
        EXPECT_NEAR(p.z, k.expected.z, 1e-9) << k.lon << " " << k.lat;
    }
}

} // namespace

// ---- The scene ----

namespace {

struct sphere_scene_fixture : sphere_fixture {
    std::string project;
    std::vector<std::string> viewer_calls;

    void SetUp() override
    {
        sphere_fixture::SetUp();
        {
            message_scope defaults;
            program_folder = diagrams_test::source_root().string() + "/";
            ASSERT_FALSE(create_default_settings());
            program_folder = folder;
        }
        diagrams_test::write_diagram_settings(*settings_store);
        settings_store->write_bool("GENERAL", "3D_DISPLAY", false);
        project = test_env::make_folder("Project");
        project.pop_back();
        test_env::write_file(database_file_of(project), "");
        core_hooks().project_database.open_database = [](const std::string&) { return true; };
        global_obj = std::make_unique<TGlobalObj>();
        global_obj->SetProjectFolder(project);
        plot_hooks().project.diagram_size = [] { return 1000.0; };
        scene_hooks().start_viewer = [this](const std::string& file) { viewer_calls.push_back(file); };
    }
    void TearDown() override
    {
        global_obj.reset();
        sphere_fixture::TearDown();
    }
    // The scene's text.
    std::string scene(const sphere_3d_options& o)
    {
        std::string file;
        {
            v3d_object writer;
            EXPECT_FALSE(write_sphere_scene(writer, sheet.cells(), o, reports));
            EXPECT_FALSE(writer.finish());
            file = writer.scene_file();
        }
        return test_env::read_file(file);
    }
    static size_t count(const std::string& text, const std::string& part)
    {
        size_t n = 0;
        for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
        return n;
    }
};

TEST_F(sphere_scene_fixture, ShellsGraticuleOutlinesPolylinesPointsAndLabels)
{
    write_outline(folder + "Tables/earth_01.dat", {{0, 0}, {600, 0}, {M, 0}, {1200, 0}, {M, 0}, {M, 0}});
    sphere_3d_options o;
    o.shell[6].plot = true, o.shell[6].radius = 1000; // the crust
    o.shell[8].plot = true, o.shell[8].radius = 300;  // the inner core
    o.resolution = 45;
    o.plot_longitude_lines = true, o.longitude_line_spacing = 180; // -180, 0 and 180
    o.plot_latitude_lines = true, o.latitude_line_spacing = 60;    // -30, 30 and 90
    o.outline[0].plot = true;
    o.plot_polylines = true, o.polyline_x_column = 1, o.polyline_y_column = 2;
    o.plot_points = true, o.point_x_column = 1, o.point_y_column = 2;
    o.plot_labels = true, o.label_column = 3;
    sheet.rows.push_back({"0", "0", " Origin "});
    sheet.rows.push_back({"90", "0", ""});
    sheet.rows.push_back({"x", "0", "none"}); // ends the polyline, no point or label
    sheet.rows.push_back({"0", "90", "Pole"});
    const std::string text = scene(o);
    for (const char* name : {"Sphere", "Crust", "Inner Core", "Longitude Lines", "Latitude Lines", "Coastlines",
                             "Longitude = -180.0", "Longitude = 0.0", "Longitude = 180.0", "Latitude = -30.0",
                             "Latitude = 90.0", "Points", "Labels", "Origin", "Pole"})
        EXPECT_NE(text.find(name), std::string::npos) << name;
    EXPECT_EQ(text.find("Ionosphere"), std::string::npos);
    EXPECT_EQ(text.find("none"), std::string::npos);
    EXPECT_EQ(text.find(" Origin "), std::string::npos) << "labels are trimmed";
    // The coastline's one run of two records (the single record makes no
    // line) and the datasheet's polylines of two rows and of one row.
    EXPECT_EQ(count(text, "<NAME>Polyline</NAME>"), 3u);
    EXPECT_EQ(count(text, "<NAME>Longitude = "), 3u);
    EXPECT_EQ(count(text, "<NAME>Latitude = "), 3u);
    // Longitude lines of five vertices (-90 to 90 by 45) and latitude
    // lines of nine (-180 to 180), the outline's two, the polylines'
    // three; then the centres of the two shells and the three points and
    // the anchor and place of the three labels.
    EXPECT_EQ(count(text, "<VERTEX_3D>"), 3u * 5 + 3 * 9 + 2 + 3 + 2 + 3 + 3 * 2);
    // 90 degrees east on the polyline sphere (6400) lies towards -x.
    EXPECT_NE(text.find("<VERTEX_3D><X>-6400.000000</X><Y>0.000000</Y><Z>0.000000</Z></VERTEX_3D>"),
              std::string::npos);
    EXPECT_EQ(viewer_calls.size(), 1u);
}

TEST_F(sphere_scene_fixture, OptionsAreReadFromTheirSectionsAsTheCommandStarts)
{
    ini_store& s = *settings_store;
    s.write_bool("SPHERE2D", "PLOT_ISLANDS", true);
    s.write_bool("SPHERE2D", "PLOT_COASTLINES", false);
    s.write_string("SPHERE2D", "STATE_LTYPE", "Solid/3/255");
    s.write_float("SPHERE2D", "VIEWER_LONGITUDE", 12.5);
    s.write_integer("RADLAB", "ORIENTATION", 2);
    // The point layer is read only when the symbols or the labels are on.
    EXPECT_EQ(read_sphere_2d_options().points.orientation, 0);
    s.write_bool("RADLAB", "PLOT_LABELS", true);
    const sphere_2d_options flat = read_sphere_2d_options();
    EXPECT_TRUE(flat.plot_point_labels);
    EXPECT_EQ(flat.points.orientation, 2);
    EXPECT_TRUE(flat.outline[1].plot);
    EXPECT_FALSE(flat.outline[0].plot);
    EXPECT_EQ(flat.outline[4].ltype.width, 3);
    EXPECT_EQ(flat.outline[4].ltype.colour, 255);
    EXPECT_DOUBLE_EQ(flat.viewer_longitude, 12.5);

    s.write_integer("SPHERE3D", "RIVER_THICKNESS", 4);
    s.write_integer("SPHERE3D", "COUNTRY_COLOR", 255);
    s.write_bool("SPHERE3D", "PLOT_STATES", true);
    s.write_float("SPHERE3D", "INNER_CORE_RADIUS", 1200);
    s.write_float("SPHERE3D", "CENTROID_Y", -7);
    s.write_float("SPHERE3D", "RESOLUTION", 15);
    const sphere_3d_options solid = read_sphere_3d_options();
    EXPECT_EQ(solid.outline[2].thickness, 4);
    // The countries have no thickness of their own: the rivers'.
    EXPECT_EQ(solid.outline[3].thickness, 4);
    EXPECT_EQ(solid.outline[3].colour, 255);
    EXPECT_TRUE(solid.outline[4].plot);
    EXPECT_DOUBLE_EQ(solid.shell[8].radius, 1200);
    EXPECT_DOUBLE_EQ(solid.centroid.y, -7);
    EXPECT_DOUBLE_EQ(solid.resolution, 15);
}

TEST_F(sphere_scene_fixture, AMissingOutlineFileStillClosesTheScene)
{
    sphere_3d_options o;
    o.outline[4].plot = true;
    v3d_object writer;
    const io_error e = write_sphere_scene(writer, sheet.cells(), o, reports);
    EXPECT_EQ(e.code, io_error_code::not_found);
    EXPECT_FALSE(writer.finish());
}

} // namespace
