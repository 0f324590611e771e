#pragma once
// Where the main program finds the 3D viewer and the report designer, and
// how it starts the viewer on a scene. Both are separate programs, started
// without waiting; an installation keeps them in the program's own folder.
#include <string>

std::string programs_parent_folder();  // the folder of the installation
std::string viewer_folder();
std::string viewer_executable();
std::string report_designer_executable();

// Starts the viewer on the scene file, or on untitled.xml of the project
// folder when the name is empty. The path is passed as one argument.
// Returns whether the viewer was started.
bool start_3d_viewer(const std::string& scene_file);
