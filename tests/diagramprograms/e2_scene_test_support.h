#pragma once
// The diagram program fixture for programs that also write scenes: the
// scene settings written, the viewer's start recorded instead of run, the
// logs and the surface fence switched off.
#include <string>
#include <vector>

#include "scene/scene_writer.h"
#include "tests/diagramprograms/e2_test_support.h"
#include "tests/striplogs/scene_test_support.h"
#include "tests/support/test_env.h"

namespace e2_test {

struct E2SceneFixture : E2Fixture {
    // The scene files the viewer was started on.
    std::vector<std::string> viewer_calls;

    void SetUp() override
    {
        E2Fixture::SetUp();
        write_border_off();
        scene_test::write_scene_settings(*settings_store);
        scene_hooks().start_viewer = [this](const std::string& file) { viewer_calls.push_back(file); };
        settings_store->write_bool("PLOT_LOGS", "ADD_2D_LOGS", false);
        settings_store->write_bool("PLOT_LOGS", "ADD_3D_LOGS", false);
        settings_store->write_bool("SURFACE_FENCE", "INCLUDE", false);
    }
    void TearDown() override
    {
        test_env::reset_services();
        E2Fixture::TearDown();
    }
    // What the model programs share: the locator takes the stored PROFILE
    // line as the one fence panel without a map, no location map, and the
    // contour and colour-fill intervals are not confirmed.
    static void write_model_program_settings()
    {
        ini_store& s = *settings_store;
        s.write_integer("FENCELOC", "STYLE", 2);
        s.write_bool("FENCELOC", "SHOW_MAP", false);
        s.write_bool("FENCELOC", "SNAP", false);
        s.write_bool("PROFILE_MAP", "INCLUDE", false);
        s.write_bool("CONTOURS", "CONFIRM", false);
        s.write_bool("CONTOURS", "REGULAR_INTERVALS", true);
        s.write_bool("CONTOURS", "INCLUDE_LABELS", false);
        s.write_bool("COLORFILL", "CONFIRM_INTERVAL", false);
        s.write_integer("COLORFILL", "COLOR_SCHEME", 2);
    }
    // The PROFILE line as the section locator stores it.
    static void store_profile_line(double x1, double y1, double x2, double y2)
    {
        settings_store->write_float("PROFILE", "X1", x1);
        settings_store->write_float("PROFILE", "Y1", y1);
        settings_store->write_float("PROFILE", "X2", x2);
        settings_store->write_float("PROFILE", "Y2", y2);
    }
};

} // namespace e2_test
