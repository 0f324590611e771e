#pragma once
// Model text files for the solid-kind tests: the twelve header lines and
// the values, x fastest and z slowest, as the main program writes them.
#include <cstdio>
#include <functional>
#include <string>

namespace model_test {

struct axis {
    double minimum, spacing;
    int count;   // highest node index
};

inline std::string real(double v)
{
    char text[40];
    std::snprintf(text, sizeof text, "%.17g", v);
    return text;
}

// value(i, j, k) gives node [i][j][k].
inline std::string model_text(const axis& x, const axis& y, const axis& z,
                              const std::function<double(int, int, int)>& value)
{
    std::string s;
    for (const axis* a : {&x, &y, &z})
        s += real(a->minimum) + "\n" + real(a->minimum + a->count * a->spacing) + "\n" + real(a->spacing) + "\n" +
             std::to_string(a->count) + "\n";
    for (int k = 0; k <= z.count; ++k)
        for (int j = 0; j <= y.count; ++j)
            for (int i = 0; i <= x.count; ++i) s += real(value(i, j, k)) + "\n";
    return s;
}

} // namespace model_test

#include <gtest/gtest.h>

#include "tests/support/test_env.h"
#include "tests/viewer_scene/scene_test_support.h"
#include "viewer/scene/scene_document.h"
#include "viewer/scene/xml_scene_reader.h"
#include "viewer/scene/xml_scene_writer.h"

namespace model_test {

// Saves the scene to `saved`, checks the file with xmllint against the
// source tree's DTD and reads it back into `again`.
inline void save_lint_and_reload(const scene_document& scene, const std::string& saved, scene_document& again)
{
    ASSERT_FALSE(save_xml_scene(scene, saved));
    const std::string lint = test_env::command_output("xmllint --noout --nonet --dtdvalid '" +
                                                      scene_test::source_dtd() + "' '" + saved + "' 2>&1; echo status $?");
    EXPECT_EQ(lint, "status 0\n");
    ASSERT_FALSE(scene_xml_reader(again).LoadXMLScene(saved, false));
}

} // namespace model_test
