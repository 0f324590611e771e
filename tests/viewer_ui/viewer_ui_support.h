#pragma once
// What the viewer window tests share: the application on the X server of
// the test run (xvfb-run) with Mesa's software driver, whether a
// rendering context can be made there, a clean settings file, and small
// scene documents.
#include <string>

namespace viewer_test {

// Empty when a rendering context can be made; else why not.
const std::string& gl_unavailable_reason();
// Empties the viewer's settings file.
void clear_settings();
// The settings file as text.
std::string settings_text();
// A scene document holding one group named group_name below Data.
std::string scene_xml(const std::string& group_name);
std::string source_dtd();

} // namespace viewer_test

#define SKIP_WITHOUT_GL()                                                                            \
    do {                                                                                             \
        if (!viewer_test::gl_unavailable_reason().empty())                                            \
            GTEST_SKIP() << "no OpenGL context can be made: " << viewer_test::gl_unavailable_reason(); \
    } while (false)
