/*
 * A fixture opens a fresh project, points the program's status monitor and plot window hook at its
 * own members, and writes a full set of settings. A test then changes single settings, builds an
 * e2_object, which takes its options at construction, and runs a program on it. What came out is
 * read from the captured captions, from the list of shown plots, and by replaying a plot file into
 * events. The free functions at the end need no fixture: one saves a solid model from a formula,
 * the others turn a plot file into events and pick those of one kind.
 */
#pragma once
// What the tests of the diagram program object and its profile frame
// share: a project with every setting the object reads, the status lines
// captured, and the plots it shows read back through the replay sink.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "boreholedb/data_module.h"
#include "boreholedb/project_dimensions.h"
#include "core/message_box.h"
#include "core/settings_store.h"
#include "core/solid_model.h"
#include "core/status.h"
#include "plotfile/plot_services.h"
#include "tests/boreholedb/project_test_support.h"
#include "tests/plotfile/plot_replay_support.h"

namespace e2_test {

// Keeps the whole run of captions instead of the latest one, so a test can still find a status
// line that a later step has replaced.
class status_capture : public status_panel {
public:
    std::vector<std::string> captions;
    void set_caption(const std::string& text) override { captions.push_back(text); }
    // Before the first caption the answer is an empty string, as back() must not be called on an
    // empty vector.
    std::string caption() const override { return captions.empty() ? std::string() : captions.back(); }
    void repaint_now() override {}
};

// One call of the plot window hook, reduced to the plot file and the scale; the two numbers
// between them are dropped.
struct shown_plot {
    std::string file;
    double scale = 0;
};

// The monitor holds a pointer to status, so status is declared first and is destroyed after it.
struct E2Fixture : ::testing::Test {
    std::unique_ptr<message_scope> messages;
    status_capture status;
    TStatusMonitor monitor;
    std::vector<shown_plot> shown;

    void SetUp() override
    {
        project_test::prepare_user_folder();
        project_test::start_data_module(project_test::new_project_folder("E2"));
        // A fatal failure here makes googletest skip the test body, but TearDown still runs.
        ASSERT_NE(project_data, nullptr);
        messages = std::make_unique<message_scope>();
        monitor.SetPanel(&status);
        // This global points into the fixture, so it has to be cleared before the fixture goes
        // away.
        current_status_monitor = &monitor;
        plot_hooks().show_plot_window = [this](const std::string& file, double, double, double scale) {
            shown.push_back({file, scale});
        };
        write_settings(*settings_store);
    }
    // Undoes SetUp from the end: the monitor pointer first, then the message scope, and the data
    // module last. A derived fixture does its own clean-up before calling this one.
    void TearDown() override
    {
        current_status_monitor = nullptr;
        messages.reset();
        project_test::end_data_module();
    }

    // Every key the object and the frame read, as a user would leave them.
    static void write_settings(ini_store& s)
    {
        const std::string system = plotfile_test::system_folder();
        s.write_string("TABLES", "PATTERN_TABLE", system + "ov_pat.pat");
        s.write_string("TABLES", "SYMBOL_TABLE", system + "ov_sym.sym");
        s.write_string("TABLES", "COLOR_NAME_TABLE", system + "color_names.tab");
        // The section locator's point tables, by the names the program
        // gives them.
        s.write_string("TABLES", "XY_TABLE", "xy.tab");
        s.write_string("TABLES", "XY_PAIR_TABLE", "x1y1x2y2.tab");
        // Scheme 3 takes the custom size, so the diagram size is 1000 and a size setting of 1,
        // being a percentage, comes out as 10 units.
        s.write_integer("GENERAL", "DIAGRAM_UNIT_SCHEME", 3);
        s.write_float("GENERAL", "CUSTOM_DIAGRAM_SIZE", 1000);
        s.write_bool("COLORFILL", "INCLUDE_COLORFILL", true);
        // With skipping off the cutoffs become -9.99999e26, so the LOW_CUTOFF of 0 has no effect
        // until a test turns skipping on.
        s.write_bool("COLORFILL", "SKIP_LOW_VALUES", false);
        s.write_float("COLORFILL", "LOW_CUTOFF", 0);
        s.write_bool("2D_COLOR_LEGEND", "ACTIVE", true);
        s.write_bool("CONTOURS", "SKIP_LOW_VALUES", false);
        s.write_float("CONTOURS", "LOW_CUTOFF", 0);
        s.write_bool("CONTOURS", "INCLUDE_CONTOURS", true);
        s.write_float("PROFILE_OPTIONS", "VERTICAL_EXAGGERATION", 1);
        // The optional parts of the profile start switched off, so a test that turns one on finds
        // its events without others mixed in.
        for (const char* key : {"PLOT_PANEL_EDGES", "PLOT_TOP_LINE", "PLOT_TICKS", "PLOT_COORDINATES", "PLOT_LABELS",
                                "PLOT_TITLE"})
            s.write_bool("PROFILE_OPTIONS", key, false);
        for (const char* key : {"TICK_SIZE", "COORDINATE_SIZE", "LABEL_SIZE", "TITLE_SIZE"})
            s.write_float("PROFILE_OPTIONS", key, 1);
        s.write_integer("PROFILE_OPTIONS", "COORDINATE_DECIMALS", 0);
        s.write_string("PROFILE_OPTIONS", "LEFT_LABEL", "A");
        s.write_string("PROFILE_OPTIONS", "RIGHT_LABEL", "B");
        s.write_string("PROFILE_OPTIONS", "TITLE", "Profile");
        // The location map starts switched on, so a profile program shows a second plot after the
        // profile unless the test turns this off.
        s.write_bool("PROFILE_MAP", "INCLUDE", true);
        s.write_string("PROFILE_MAP", "TRAVERSE_LTYPE", "DASH/2/255");
        s.write_bool("PROFILE_MAP", "LABEL_ENDPOINTS", true);
        s.write_float("PROFILE_MAP", "LABEL_SIZE", 2);
        s.write_float("PROFILE_MAP", "LABEL_OFFSET", 1);
        s.write_bool("PROFILE_MAP", "INCLUDE_BOREHOLES", false);
        s.write_bool("SURFACE_PROFILE", "INCLUDE", false);
        s.write_integer("SURFACE_PROFILE", "SMOOTHING", 0);
        s.write_string("SURFACE_PROFILE", "LINE_STYLE", "SOLID/2/0");
        s.write_string("SURFACE_PROFILE", "GRID_NAME", "");
        s.write_integer("PROFILE_BORDER", "DIMENSION_METHOD", 0);
        s.write_float("PROFILE_BORDER", "MINIMUM_ELEVATION", -20);
        s.write_float("PROFILE_BORDER", "MAXIMUM_ELEVATION", 80);
        s.write_bool("MAP_BORDER", "PLOT_BORDER", false);
        s.write_bool("PLOT_LOGS", "ADD_2D_LOGS", false);
        s.write_bool("PLOT_LOGS", "ADD_3D_LOGS", false);
    }

    // The profile border left out, its other options as a user leaves them.
    static void write_border_off()
    {
        // SetUp does not call this; a test whose program draws a profile border option calls it
        // itself. The remaining keys are written as well because a setting that is missing is
        // reported as a message.
        settings_store->write_bool("PROFILE_BORDER", "INCLUDE_BORDER", false);
        for (const char* key : {"FONT_SIZE", "HORIZONTAL_TICK_SIZE", "VERTICAL_TICK_SIZE", "X_TICK_INTERVAL",
                                "X_LABEL_INTERVAL", "Y_TICK_INTERVAL", "Y_LABEL_INTERVAL"})
            settings_store->write_float("PROFILE_BORDER", key, 1);
        for (const char* key : {"HORIZONTAL_AXIS", "MANUAL_X_INTERVALS", "MANUAL_Y_INTERVALS"})
            settings_store->write_bool("PROFILE_BORDER", key, false);
    }

    void sql(const std::string& text)
    {
        // A failing ASSERT leaves this helper but not the calling test, which carries on with the
        // failure recorded.
        ASSERT_TRUE(dm->connection().execute(text)) << dm->connection().last_error();
    }
    std::vector<std::string> status_texts() const { return status.captions; }
    bool status_starts_with(const std::string& text) const
    {
        // rfind from position 0 can match at the very start alone, which makes it a prefix test.
        for (const std::string& c : status.captions)
            if (c.rfind(text, 0) == 0) return true;
        return false;
    }
    bool status_shows(const std::string& text) const
    {
        // The whole caption has to be equal, but it may stand anywhere in the sequence.
        for (const std::string& c : status.captions)
            if (c == text) return true;
        return false;
    }
};

// The primitive calls of a plot file.
// A model of nx x ny x nz voxels from (x_min, y_min, z_min), every spacing
// apart on each axis, voxel (i, j, k) holding value(i, j, k), saved to the
// file; the file name is given back.
inline std::string save_lattice_model(const std::string& file, double x_min, double y_min, double z_min,
                                      double spacing, int nx, int ny, int nz,
                                      const std::function<float(int, int, int)>& value)
{
    solid_model_object m;
    // The maximum is the position of the last node, not the far edge of a cell: 5 nodes from 0
    // with spacing 10 end at 40.
    m.x_min = x_min, m.x_spacing = spacing, m.nx = nx, m.x_max = x_min + (nx - 1) * spacing;
    m.y_min = y_min, m.y_spacing = spacing, m.ny = ny, m.y_max = y_min + (ny - 1) * spacing;
    m.z_min = z_min, m.z_spacing = spacing, m.nz = nz, m.z_max = z_min + (nz - 1) * spacing;
    // The dimensions are set before initialize and the nodes after it. EXPECT is used because an
    // ASSERT cannot stand in a function that returns a value.
    EXPECT_FALSE(m.initialize(0));
    for (int i = 0; i < nx; ++i)
        for (int j = 0; j < ny; ++j)
            for (int k = 0; k < nz; ++k) m.set_node(i, j, k, value(i, j, k));
    EXPECT_FALSE(m.save_to_file(file));
    return file;
}

// Gives the events in the order the sink recorded them, so tests may compare positions.
inline std::vector<replay_test::event> replay_plot(const std::string& file)
{
    replay_test::recording_sink sink;
    sink.file_name = file;
    sink.replay();
    return sink.events;
}

// Filters by exact kind, such as "line", "text" or "run", and keeps the order of the events.
inline std::vector<replay_test::event> events_of(const std::vector<replay_test::event>& all, const std::string& kind)
{
    std::vector<replay_test::event> out;
    for (const replay_test::event& e : all)
        if (e.kind == kind) out.push_back(e);
    return out;
}

} // namespace e2_test
