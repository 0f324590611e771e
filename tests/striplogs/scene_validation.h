#pragma once
// xmllint validates a scene document against the viewer's DTD (the one the
// build installs, whatever the DOCTYPE names): the scene writer's and the
// scene file utilities' tests share it.
#include <gtest/gtest.h>

#include <string>

#include "tests/support/test_env.h"

inline void expect_valid_scene(const std::string& file)
{
    int status = 0;
    const std::string dtd = std::string(OV_SOURCE_DIR) + "/app/vistrex3d2006/Vistrex3D2006.dtd";
    const std::string out =
        test_env::command_output("xmllint --noout --nonet --dtdvalid '" + dtd + "' '" + file + "' 2>&1", &status);
    EXPECT_EQ(status, 0) << out;
}
