#pragma once
// The surface-object builder: a text command file of buildings, roads,
// walls, cones, cylinders, oblates, labels and groups, written as a new 3D
// scene with every object standing on a surface grid or on a fixed
// elevation.
#include <string>

#include "core/io_error.h"
#include "striplogs/surfaceobj_options.h"

class run_context;
struct scene_options;

// Reads the command file and writes its objects into a new scene, which
// is handed to the 3D viewer when the file is done. With warp on, ground
// heights are the nearest node of the surface grid (the elevation where
// the grid has none); otherwise the elevation. The failure when the input
// file does not exist or cannot be read, or the scene cannot be created
// or finished. The scene takes the scene options; every message goes to
// the context.
io_error build_surface_objects(const surfaceobj_options& options, const scene_options& scene_settings,
                               run_context& context);
// The same with the scene options read now and the program's context,
// which is told a failure: false for one.
bool build_surface_objects(const std::string& input_file, bool warp, const std::string& surface_grid_file,
                           double elevation);
