#pragma once
// The command routines of striplogs and 3D scene output: each reads its
// command's options and runs its program routines.
#include <functional>

class command_call;
class scene_output;

// Runs the steps that fill a new 3D scene; the scene is finished (and
// handed to the viewer) when they are done. A scene that cannot be
// created ends the command with the reason.
void in_new_scene(const command_call& c, const std::function<void(scene_output& scene)>& steps);

// Registers them under their command rows' ids (commands/command_table.h).
void register_striplogs_commands();
