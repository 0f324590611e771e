#pragma once
// DISCMOD: a solid model from the fracture discs of the utilities
// datasheet, every voxel holding its distance to the nearest disc
// (optionally negated, so that the voxels next to a fracture hold the
// highest values), shown in the 3D viewer when asked.
#include <string>
#include <vector>

#include <cstdint>

#include "core/io_error.h"
#include "gridding/solid_options.h"

class datasheet_grid;
class run_context;
struct datasheet_cells;
struct fracture_point;

// The datasheet columns of the disc rows (section DISCMOD).
struct disc_columns {
    int x = 1, y = 2, z = 3, direction = 4, dip = 5, radius = 6;
};
// The discs of the rows whose six cells all read as numbers
// (parse_coordinate_text), in row order; other rows are skipped.
std::vector<fracture_point> extract_disc_rows(const datasheet_cells& sheet, const disc_columns& columns);

// Every voxel of the model file takes its distance to the nearest of the
// discs (core's distance_to_disc with the dip negated; 0 on a disc); the
// null value when there is no disc. Threads by X slice. Saved under the
// same name.
io_error interpolate_disc_model(const std::string& model_file, std::vector<fracture_point> discs,
                                run_context& context);
// The same through the program's run context, for the fracture programs
// of diagramprograms/ and the benchmark.
io_error interpolate_disc_model(const std::string& model_file, std::vector<fracture_point> discs);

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

// Section DISCMOD.
struct disc_model_options {
    int32_t x_column = 1, y_column = 2, z_column = 3, direction_column = 4, dip_column = 5, radius_column = 6;
    std::string solid_name;
    bool negate_nodes = false;
    bool create_diagram = false;
    std::string diagram_title;
    bool isosurface = false;
    int32_t voxel_style = 1;
    bool include_legend = false;
    std::string legend_title;
    solid_lattice_options lattice;  // the model's lattice (SOLID_RESOLUTION, PROJECT)

    disc_columns columns() const
    {
        return {x_column, y_column, z_column, direction_column, dip_column, radius_column};
    }
};
disc_model_options read_disc_model_options();

// DISCMOD with the utilities datasheet's cells: no disc row, a model that
// cannot be made or a scene that cannot be written fails it.
io_error run_disc_model(const disc_model_options& options, const datasheet_cells& sheet, run_context& context);
