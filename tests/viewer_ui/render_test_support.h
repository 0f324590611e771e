#pragma once
// What the rendering tests share: a main window over the source tree's
// program folder and DTD in demo mode, shown until its GL panel is ready,
// and ImageMagick's count of the pixels two pictures differ in and their
// root mean square difference.
#include <gtest/gtest.h>

#include <QApplication>
#include <cstdlib>
#include <memory>
#include <string>

#include "core/globals.h"
#include "core/message_box.h"
#include "tests/support/test_env.h"
#include "tests/viewer_ui/viewer_ui_support.h"
#include "viewer/scene/scene_services.h"
#include "viewer/window/ui/gl_panel.h"
#include "viewer/window/ui/main_window.h"

class viewer_render_test : public ::testing::Test {
protected:
    void SetUp() override
    {
        viewer_test::clear_settings();
        program_folder = std::string(OV_SOURCE_DIR) + "/";
        scene_hooks().dtd_file = viewer_test::source_dtd();
        g_demo_mode = true;
        folder_ = test_env::make_folder("render");
    }
    void TearDown() override
    {
        window_.reset();
        g_demo_mode = false;
        test_env::reset_services();
    }
    // A new window (of that size when given), shown and ready to draw.
    TVistral3D& start_window(int width = 0, int height = 0)
    {
        window_ = std::make_unique<TVistral3D>();
        if (width > 0) window_->resize(width, height);
        window_->show();
        for (int i = 0; i < 500 && !window_->gl_panel()->ready(); ++i)
            QApplication::processEvents(QEventLoop::AllEvents, 20);
        return *window_;
    }
    // The pixels that differ by more than fuzz (a percentage) between the
    // two pictures, by `compare -metric AE`; a failure when compare gives
    // no count.
    static double differing_pixels(const std::string& a, const std::string& b, int fuzz_percent)
    {
        int status = -1;
        const std::string out = test_env::command_output("compare -metric AE -fuzz " + std::to_string(fuzz_percent) +
                                                             "% '" + a + "' '" + b + "' null: 2>&1",
                                                         &status);
        char* end = nullptr;
        const double differing = std::strtod(out.c_str(), &end);
        EXPECT_TRUE((status == 0 || status == 1) && end != out.c_str()) << "compare said: " << out;
        return differing;
    }

    // The root mean square difference of the two pictures' channels, 0 to
    // 1, by `compare -metric RMSE` (its normalised value); a failure when
    // compare gives none.
    static double rms_difference(const std::string& a, const std::string& b)
    {
        int status = -1;
        const std::string out =
            test_env::command_output("compare -metric RMSE '" + a + "' '" + b + "' null: 2>&1", &status);
        const size_t open = out.find('(');
        char* end = nullptr;
        const double rmse = open == std::string::npos ? -1 : std::strtod(out.c_str() + open + 1, &end);
        EXPECT_TRUE((status == 0 || status == 1) && end != nullptr && end != out.c_str() + open + 1)
            << "compare said: " << out;
        return rmse;
    }

    std::unique_ptr<TVistral3D> window_;
    message_scope scope_;
    std::string folder_;
};
