/*
 * Checks the paths derived from the global program_folder and that a launched viewer receives the
 * scene path unsplit. Each test sets that global before asking for a path.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <sys/stat.h>
#include <thread>

#include "core/general_routines.h"
#include "core/globals.h"
#include "core/program_launch.h"
#include "tests/support/test_env.h"

TEST(ProgramLaunch, TheViewerAndHelpLieInTheInstallationFolder)
{
    program_folder = "/opt/orvane/bin/";
    EXPECT_EQ(viewer_executable(), "/opt/orvane/bin/Vistrex3D2006");
    EXPECT_EQ(report_designer_executable(), "/opt/orvane/bin/Folioset2006");
    EXPECT_EQ(help_folder(), "/opt/orvane/bin/Help/");
}

TEST(ProgramLaunch, TheSceneReachesTheViewerAsOneArgument)
{
    // A stand-in viewer that writes the arguments it got.
    program_folder = test_env::make_folder("install with blanks");
    const std::string seen = program_folder + "arguments.txt";
    // The argument count comes first, then one argument per line, so a path split at its blanks
    // would not give 1.
    test_env::write_file(viewer_executable(), "#!/bin/sh\nprintf '%s\\n' \"$#\" \"$@\" > \"" + seen + "\"\n");
    ::chmod(viewer_executable().c_str(), 0755);
    const std::string scene = program_folder + "my scene; \"quoted\".xml";
    ASSERT_TRUE(start_3d_viewer(scene));
    // Allows for the script finishing after the launch call returns; waits at most 200 × 20 ms,
    // about 4 seconds.
    for (int i = 0; i < 200 && test_env::read_file(seen).empty(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_EQ(test_env::read_file(seen), "1\n" + scene + "\n");
}
