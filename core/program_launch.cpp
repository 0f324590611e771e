/*
 * Builds the paths of the companion programs from the program folder and starts the viewer between
 * status_message and status_done.
 */
#include "core/program_launch.h"

#include "core/file_routines.h"
#include "core/global_obj.h"
#include "core/globals.h"
#include "core/status.h"

std::string programs_parent_folder() { return program_folder; }
std::string viewer_folder() { return programs_parent_folder(); }
// The name is joined without a slash, so program_folder has to end in one, whereas
// project_folder() gets its slash below.
std::string viewer_executable() { return viewer_folder() + "Vistrex3D2006"; }
std::string report_designer_executable() { return programs_parent_folder() + "Folioset2006"; }

bool start_3d_viewer(const std::string& scene_file)
{
    status_message("Loading Vistral3D ...");
    // An argument list needs no quotes: a path with blanks stays one argument.
    const std::string scene = scene_file.empty() ? project_folder() + "/untitled.xml" : scene_file;
    const bool started = run_program(viewer_executable(), {scene});
    status_done();
    return started;
}
