#pragma once
// DISCMOD: a solid model from the fracture discs of the utilities
// datasheet, every voxel holding its distance to the nearest disc
// (optionally negated, so that the voxels next to a fracture hold the
// highest values), shown in the 3D viewer when asked.
#include <string>
#include <vector>

#include "core/io_error.h"

class datasheet_grid;
struct datasheet_cells;
struct fracture_point;

// The datasheet columns of the disc rows (section DISCMOD).
struct disc_columns {
    int x = 1, y = 2, z = 3, direction = 4, dip = 5, radius = 6;
};
// The discs of the rows whose six cells all read as numbers
// (parse_coordinate_text), in row order; other rows are skipped.
std::vector<fracture_point> extract_disc_rows(const datasheet_cells& sheet, const disc_columns& columns);

// Every voxel of the model file takes its distance to the nearest disc of
// fracture_points (core's distance_to_disc with the dip negated; 0 on a
// disc); the null value when there is no disc. Threads by X slice. Saved
// under the same name; fracture_points is emptied.
io_error interpolate_disc_model(const std::string& model_file);

// What DISCMOD's diagram shows of the model.
struct disc_scene_request {
    std::string model_file, title;
    bool isosurface = false;
    int voxel_style = 1;
    double minimum = 0, maximum = 0;  // the value range of the model
    bool include_legend = false;
    std::string legend_title;
};
// The model as the solid "title" in a new scene (cold-to-hot over the
// value range, no display filter) with its legend when asked, finished
// (which starts the viewer); the scene's first failure is returned.
io_error show_disc_scene(const disc_scene_request& request);

// DISCMOD with the utilities datasheet's cells.
void run_disc_model(const datasheet_cells& sheet);
