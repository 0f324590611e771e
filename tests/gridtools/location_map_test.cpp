// The borehole location map over a project made from the dictionary:
// symbols, names, traces of straight and resampled holes, the collar
// surface and its failures, read back from the plot by the outside
// decoder.
#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>

#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "boreholedb/borehole_path.h"
#include "boreholedb/data_module.h"
#include "boreholedb/project_dimensions.h"
#include "core/message_box.h"
#include "core/run_context.h"
#include "core/settings_store.h"
#include "gridtools/location_map.h"
#include "plotfile/plot_services.h"
#include "tests/boreholedb/project_test_support.h"
#include "tests/gridtools/contour_options.h"
#include "tests/gridtools/map_layer_test_support.h"

namespace {

using map_layer_test::source_root;

// Checks the borehole location map end to end: a small project is filled by SQL, the map is run
// with options read from the settings store, and the finished plot is decoded to JSON for
// comparison with hand-worked values. SetUp starts the project and writes a full set of settings,
// and a test then changes single settings before it reads the options and runs the map. The plot
// window hook collects the plot file names in shown, which tells a test whether a map was
// presented and which file to decode. The message scope records messages and questions for the
// failure and no-question checks.
struct BoreholeMap : ::testing::Test {
    std::unique_ptr<message_scope> messages;
    std::vector<std::string> shown;
    std::string folder;

    void SetUp() override
    {
        project_test::prepare_user_folder();
        folder = project_test::new_project_folder("WellMap");
        project_test::start_data_module(folder);
        messages = std::make_unique<message_scope>();
        ini_store& s = *settings_store;
        const std::string system = (source_root() / "System").string() + "/";
        s.write_string("TABLES", "PATTERN_TABLE", system + "ov_pat.pat");
        s.write_string("TABLES", "SYMBOL_TABLE", system + "ov_sym.sym");
        s.write_string("TABLES", "COLORFILL_TABLE", "colours.tab");
        contour_test::write_contour_options(s, system + "color_names.tab", "", 5, 10);
        // The other map layers are off by default, because the tests count records exactly, such
        // as three texts and one line, and further layers could add their own. The confirm
        // switches are off so that a run needs no answer.
        s.write_bool("CONTOURS", "INCLUDE_CONTOURS", false);
        s.write_bool("CONTOURS", "CONFIRM", false);
        s.write_bool("COLORFILL", "INCLUDE_COLORFILL", false);
        s.write_bool("COLORFILL", "CONFIRM_INTERVAL", false);
        s.write_integer("COLORFILL", "COLOR_SCHEME", 3);
        s.write_float("COLORFILL", "CONTOUR_INTERVAL", 5);
        s.write_bool("COLORFILL", "SKIP_LOW_VALUES", false);
        s.write_float("COLORFILL", "LOW_CUTOFF", 0);
        s.write_integer("COLORFILL", "TRUE_COLOR", 255);
        s.write_integer("COLORFILL", "FALSE_COLOR", 0);
        s.write_bool("2D_COLOR_LEGEND", "ACTIVE", false);
        s.write_bool("FAULTMAP", "INCLUDE", false);
        s.write_bool("CELLMAP", "INCLUDE", false);
        s.write_bool("BACKGROUND", "INCLUDE", false);
        s.write_bool("MAP_BORDER", "PLOT_BORDER", false);
        s.write_bool("DECLUSTER", "DECLUSTER", false);
        s.write_bool("PROJECT", "HARDWIRE_DIMENSIONS", false);
        s.write_bool("PROJECT", "CONFIRM_DIMENSIONS", false);
        s.write_integer("GRIDSIZE", "DIMENSIONING_METHOD", 2);
        s.write_integer("GRIDSIZE", "NODE_DENSITY", 21);
        s.write_integer("GRIDDING", "METHOD", 1);
        s.write_bool("LOG_OPS", "AUTOMATIC_RESOLUTION", false);
        s.write_float("LOG_OPS", "RESOLUTION", 5);
        const std::string b = "BOREHOLE_MAP";
        s.write_bool(b, "INCLUDE_SYMBOLS", true);
        // A percentage of the project diagram size: 2 gives a symbol width of 0.02 times that
        // size.
        s.write_float(b, "SYMBOL_SIZE", 2);
        s.write_integer(b, "SYMBOL_THICKNESS", 3);
        s.write_bool(b, "INCLUDE_TITLES", true);
        // The second part is the text height, again as a percentage of the diagram size, and the
        // last part is the direction in degrees in which the name lies from its collar.
        s.write_string(b, "TITLE_FONT", "Arial/1.5/255/270");
        s.write_bool(b, "INCLUDE_TRACES", true);
        // The middle part is the line width, which reappears as line_type.width 2 in the decoded
        // trace.
        s.write_string(b, "TRACE_LTYPE", "DASH/2/Blue");
        s.write_bool(b, "SURFACE_CONTOURS", false);
        s.write_string(b, "GRID_NAME", folder + "/collars.grd");
        // Stands in for the plot window: a successful run leaves one entry in shown, a failed run
        // none.
        plot_hooks().show_plot_window = [this](const std::string& file, double, double, double) {
            shown.push_back(file);
        };
    }
    void TearDown() override
    {
        // Undoes SetUp in reverse order, as the message scope was made after the data module had
        // started.
        messages.reset();
        project_test::end_data_module();
    }
    // Returns void because the ASSERT macros need it. A failed statement reports the connection's
    // own error text, and the database is refreshed after each change before a map is run.
    void sql(const std::string& text)
    {
        ASSERT_TRUE(dm->connection().execute(text)) << dm->connection().last_error();
        ASSERT_EQ(dm->RefreshDatabase(), 1);
    }
    // A vertical hole, a straight one (east at azimuth 90, 30 degrees
    // below the horizontal), a surveyed one that bends north, and a
    // disabled one.
    void add_boreholes()
    {
        // The path modes are what the survey's edit rules store.
        sql("INSERT INTO Location (BhId, Name, Easting, Northing, Elevation, TotalDepth, Enabled, SymbolTypeId, "
            "Color, Orientation) VALUES (1, 'Vert', 100, 100, 10, 50, 1, 3, 255, 1), "
            "(2, 'Straight', 300, 100, 30, 100, 1, 5, 65280, 2), (3, 'Bent', 200, 300, 20, 120, 1, 7, 16711680, 3), "
            "(4, 'Off', 50, 50, 5, 10, 0, 9, 0, 1);"
            "INSERT INTO Orientation (BhId, Depth, Azimuth, Inclination) VALUES (2, 0, 90, -30), "
            "(3, 0, 0, -80), (3, 60, 0, -40);");
    }
    // Runs the Python decoder on the plot file and parses what it prints. Output that is not JSON
    // gives an empty object, so the record counts asserted by the tests then fail.
    static QJsonObject decode(const std::string& plot)
    {
        QProcess python;
        python.start("/usr/bin/python3", {QString::fromStdString((source_root() / "tests/plotfile/decode_plot.py").string()),
                                          QString::fromStdString(plot)});
        // Waits up to 60 seconds for the decoder to end, since reading earlier could return only
        // part of the JSON.
        python.waitForFinished(60000);
        return QJsonDocument::fromJson(python.readAllStandardOutput()).object();
    }
    // Keeps the order of the records in the plot, which lets the tests address a hole by its
    // index. Without a records array the result is empty.
    static std::vector<QJsonObject> records_of(const QJsonObject& decoded, const char* kind)
    {
        std::vector<QJsonObject> out;
        for (const QJsonValue& r : decoded.value("records").toArray())
            if (r.toObject().value("kind").toString() == kind) out.push_back(r.toObject());
        return out;
    }
    // The name is one literal key, so "line_type.colour" is not a path into a nested object. A
    // missing field reads as 0.
    static double field(const QJsonObject& r, const char* name) { return r.value("fields").toObject().value(name).toDouble(); }
    static std::string text_field(const QJsonObject& r, const char* name)
    {
        return r.value("fields").toObject().value(name).toString().toStdString();
    }
};

// Compares each kind of record with values worked out from the inserted rows. The disabled hole
// must leave no record, so three symbols and three names are expected from four rows.
TEST_F(BoreholeMap, SymbolsNamesAndTraces)
{
    add_boreholes();
    // The same percentages as SYMBOL_SIZE and TITLE_FONT in SetUp, turned into map units.
    const double size = 2 * project_diagram_size() * 0.01;
    const double height = 1.5 * project_diagram_size() * 0.01;
    EXPECT_TRUE(run_borehole_map(read_borehole_map_options(), program_run_context()));
    // Must stop the test on failure, as shown[0] is read next.
    ASSERT_EQ(shown.size(), 1u);
    const QJsonObject decoded = decode(shown[0]);

    // Symbols at the enabled collars, in name order (Bent, Straight, Vert).
    const auto symbols = records_of(decoded, "symbol");
    ASSERT_EQ(symbols.size(), 3u);
    // Each row holds x, y, symbol number and colour, copied from the Location rows of holes 3, 2
    // and 1.
    const double want[3][4] = {{200, 300, 7, 16711680}, {300, 100, 5, 65280}, {100, 100, 3, 255}};
    for (int k = 0; k < 3; ++k) {
        EXPECT_DOUBLE_EQ(field(symbols[k], "x"), want[k][0]);
        EXPECT_DOUBLE_EQ(field(symbols[k], "y"), want[k][1]);
        EXPECT_DOUBLE_EQ(field(symbols[k], "number"), want[k][2]);
        EXPECT_DOUBLE_EQ(field(symbols[k], "line_type.colour"), want[k][3]);
        EXPECT_DOUBLE_EQ(field(symbols[k], "line_type.width"), 3);
        EXPECT_NEAR(field(symbols[k], "width"), size, 1e-9);
    }

    // Names at 270 degrees: 0.75 symbol sizes west of the collar, written
    // at 90 degrees and aligned on their end.
    const auto texts = records_of(decoded, "text");
    // Names follow the order of the symbols, so index 2 is Vert at (100, 100).
    ASSERT_EQ(texts.size(), 3u);
    EXPECT_EQ(text_field(texts[2], "text"), "Vert");
    EXPECT_NEAR(field(texts[2], "x"), 100 - 0.75 * size, 1e-9);
    EXPECT_NEAR(field(texts[2], "y"), 100, 1e-9);
    EXPECT_DOUBLE_EQ(field(texts[2], "angle"), 90);
    EXPECT_DOUBLE_EQ(field(texts[2], "h_align"), 2);
    EXPECT_NEAR(field(texts[2], "height"), height, 1e-9);
    EXPECT_DOUBLE_EQ(field(texts[2], "opaque"), 0);

    // The straight hole: one line to 100 cos 30 east of its collar; the
    // vertical one has none.
    const auto lines = records_of(decoded, "line");
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_DOUBLE_EQ(field(lines[0], "x1"), 300);
    // The hole dips 30 degrees over 100 m, so it ends near x 386.6. Azimuth 90 leaves y at 100.
    EXPECT_NEAR(field(lines[0], "x2"), 300 + 100 * std::cos(M_PI / 6), 1e-6);
    EXPECT_NEAR(field(lines[0], "y2"), 100, 1e-6);
    EXPECT_DOUBLE_EQ(field(lines[0], "line_type.width"), 2);

    // The bent hole: its stations above the bottom, then the bottom.
    const auto polylines = records_of(decoded, "polyline");
    ASSERT_EQ(polylines.size(), 1u);
    const QJsonArray trace = polylines[0].value("blob").toArray();
    // The expected number of points comes from the path itself, so the test does not depend on how
    // many stations the path holds.
    const std::unique_ptr<TWorm> path = CreateBoreholePath(*dm, 3);
    int above = 0;
    for (int k = 0; k < path->StationCount(); ++k) {
        TPathStation s;
        path->GetStation(k, s);
        // A station at the total depth of 120 is left out here, because the bottom is counted once
        // by the added 1 below.
        if (s.Depth < 120) ++above;
    }
    ASSERT_EQ(trace.size(), above + 1);
    EXPECT_DOUBLE_EQ(trace[0].toArray()[0].toDouble(), 200);
    EXPECT_DOUBLE_EQ(trace[0].toArray()[1].toDouble(), 300);
    // The path runs north: 60 m at 80 degrees, then it flattens to 40.
    const double north = trace[trace.size() - 1].toArray()[1].toDouble() - 300;
    // The limits take the whole 120 m at one dip: about 20.8 m north at 80 degrees and 91.9 m at
    // 40. The bend must end between them, however the dip changes along the hole.
    EXPECT_GT(north, 60 * std::cos(80 * M_PI / 180) + 60 * std::cos(80 * M_PI / 180));
    EXPECT_LT(north, 120 * std::cos(40 * M_PI / 180));
    // Azimuth 0 at both survey depths keeps the easting at 200.
    EXPECT_NEAR(trace[trace.size() - 1].toArray()[0].toDouble(), 200, 1e-6);
    EXPECT_TRUE(text_field(polylines[0], "caption").empty());
}

// Turns on the collar surface with its fill and contours, then checks the saved grid file and the
// range of the fill.
TEST_F(BoreholeMap, CollarSurfaceIsGriddedAndDrawn)
{
    add_boreholes();
    // Raises the highest enabled collar from 30 to 40.
    sql("INSERT INTO Location (BhId, Name, Easting, Northing, Elevation, TotalDepth, Enabled) VALUES "
        "(5, 'Far', 400, 400, 40, 10, 1)");
    settings_store->write_bool("BOREHOLE_MAP", "SURFACE_CONTOURS", true);
    settings_store->write_bool("COLORFILL", "INCLUDE_COLORFILL", true);
    settings_store->write_bool("CONTOURS", "INCLUDE_CONTOURS", true);
    EXPECT_TRUE(run_borehole_map(read_borehole_map_options(), program_run_context()));
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_TRUE(std::filesystem::exists(folder + "/collars.grd"));
    const QJsonObject decoded = decode(shown[0]);
    const auto fill = records_of(decoded, "color_fill");
    ASSERT_EQ(fill.size(), 1u);
    // The collar z range of the enabled holes.
    EXPECT_DOUBLE_EQ(field(fill[0], "z_min"), 10);
    // The collars in use are at 10, 20, 30 and 40. The disabled hole at 5 would have lowered the
    // minimum.
    EXPECT_DOUBLE_EQ(field(fill[0], "z_max"), 40);
    EXPECT_FALSE(records_of(decoded, "polyline").empty());
}

// A failing run must return false, show no plot and end with the message of its case.
TEST_F(BoreholeMap, FailuresEndTheMapUnseen)
{
    struct failure_case {
        const char* what;
        bool add_holes;
        bool faults;
        const char* message;
    };
    // Both cases share one project, and the holes stay once added, so the case without holes has
    // to come first.
    const failure_case cases[] = {
        {"no enabled borehole", false, false, "Unable to extract XYZ data from borehole locations."},
        {"a grid without faults", true, true, "Unable to create fault map."},
    };
    for (const failure_case& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.add_holes) add_boreholes();
        // Both failures are provoked with the surface on, since the map makes no collar grid
        // without it.
        settings_store->write_bool("BOREHOLE_MAP", "SURFACE_CONTOURS", true);
        settings_store->write_bool("FAULTMAP", "INCLUDE", c.faults);
        // Messages and plots of the previous case would otherwise count for this one.
        messages->messages.clear();
        shown.clear();
        EXPECT_FALSE(run_borehole_map(read_borehole_map_options(), program_run_context()));
        EXPECT_TRUE(shown.empty());
        ASSERT_FALSE(messages->texts().empty());
        // Only the last message is compared, so earlier ones may precede it.
        EXPECT_EQ(messages->texts().back(), c.message);
    }
}

// SetUp leaves the surface off but still names a grid file, so the absence of that file shows that
// gridding was skipped.
TEST_F(BoreholeMap, WithoutSurfaceNoGridIsMade)
{
    add_boreholes();
    // Asks for the dimensions to be confirmed, so the empty question list shows that a map without
    // a surface does not get that far.
    settings_store->write_bool("PROJECT", "CONFIRM_DIMENSIONS", true);
    EXPECT_TRUE(run_borehole_map(read_borehole_map_options(), program_run_context()));
    EXPECT_FALSE(std::filesystem::exists(folder + "/collars.grd"));
    EXPECT_TRUE(messages->questions.empty());
}

} // namespace
