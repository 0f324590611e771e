#pragma once
// The scene file utilities of e1_object: APPEND_3D joins two scene
// documents into one, CAGE writes a scene holding only the perimeter
// cage.
#include <functional>
#include <string>
#include <string_view>

#include "core/io_error.h"

class run_context;

// What the tests hand the scene file utilities; reset_services() empties
// it.
struct scene_file_services {
    // Starts the 3D viewer on a joined scene. Empty: start_3d_viewer.
    std::function<void(const std::string& scene_file)> start_viewer;
};
scene_file_services& scene_file_hooks();

namespace scene_files {

// The two scene documents joined: the first one's declaration, DOCTYPE,
// root, reference and tables; a LEGENDS element holding the first one's
// legends and then the second one's; the first one's groups and then the
// second one's. Either may lack LEGENDS or hold it empty. The documents
// are parsed without network access, entity expansion or DTD loading; a
// document that is not well formed, or whose root is not V3D, gives an
// error naming it (and the line). The result declares ISO-8859-1.
io_result<std::string> join_scene_documents(std::string_view first, const std::string& first_name,
                                            std::string_view second, const std::string& second_name);

// The options of APPEND_3D, read as the command starts.
struct append_3d_options {
    std::string input_file_1, input_file_2, output_file;
    bool display_3d = false;  // GENERAL 3D_DISPLAY
};
append_3d_options read_append_3d_options();

// APPEND_3D: INPUT_FILE_1 and INPUT_FILE_2 joined into OUTPUT_FILE, then
// the viewer on it (in batch mode only with 3D_DISPLAY). A failure is
// given back for the command to show: nothing is written and no viewer
// starts.
io_error append_3d(const append_3d_options& options, run_context& context);
// CAGE: a new scene whose one object is the perimeter cage over the CAGE
// section's own box. False when there is no 3D scene to draw it in (the
// user has been told).
bool cage();

// Registers both under their e1_object routine ids.
void register_scene_file_utilities();

} // namespace scene_files
