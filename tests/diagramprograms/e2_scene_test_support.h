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
