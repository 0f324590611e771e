#pragma once
// What runs downhill on a grid surface: the flow tracer that the flow-line
// map, the 3D drainage diagram and the drainage count grid share, the
// smoothing of a traced path, pit removal (DEPIT), the drainage count
// grid (DRAINAGE_GRID, section DRAINVOL) and the 3D drainage diagram
// (FLOW_DIAGRAM, section DRAINMOD).
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "core/geometry.h"
#include "core/io_error.h"

class grid_object;
class run_context;

// One accepted flow step: from (x1, y1) to (x2, y2).
struct flow_step {
    double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
};

// Traces flow over the slope and aspect grids (degrees) of one surface.
// A step goes one node spacing toward the aspect of the node nearest the
// current point; a path ends after 100 steps, at a node whose slope lies
// outside [min_dip, max_dip] (a null node too), when the next point's
// nearest node is not inside the grid (column 1 to ncols - 1, row 1 to
// nrows - 1: column and row 0 end a path), or when the next point comes
// back within a tenth of a spacing, in x and in y, of where the previous
// accepted step of the same path started.
class flow_tracer {
public:
    flow_tracer(const grid_object& slope, const grid_object& aspect, double min_dip, double max_dip);
    // The accepted steps of the path from a node's position; each
    // accepted step also goes to on_step when it is set.
    std::vector<flow_step> trace(int32_t column, int32_t row,
                                 const std::function<void(const flow_step&)>& on_step = {}) const;

private:
    const grid_object& slope_;
    const grid_object& aspect_;
    double min_dip_, max_dip_;
};

// The path's vertices (the first step's start, then every step's end),
// each inner vertex replaced by the mean of itself and its two
// neighbours, the ends left out: n steps give n - 1 points; fewer than 3
// steps give none.
std::vector<xy_point> smoothed_flow_path(const std::vector<flow_step>& steps);

// The seeds of the flow commands: the nodes of columns 1, 1 + spacing, ...
// up to ncols - 1 and rows likewise, columns outer; a spacing below 1
// counts as 1.
void for_each_flow_seed(const grid_object& grid, int32_t spacing,
                        const std::function<void(int32_t column, int32_t row)>& visit);

// Pit removal in place: passes over columns 2 to ncols - 2 and rows 2 to
// nrows - 2 replace every pit by the mean of its eight neighbours, until
// a pass changes nothing. A pit is a node below at least one neighbour
// and above none; null nodes and nodes beside a null node are left
// alone. After pass_limit passes it stops (flat-bottomed depressions
// approach their rim only slowly) and gives false.
bool remove_grid_pits(grid_object& grid, int32_t pass_limit = 1000);
// Loads the input, removes its pits and saves the output; a run that hit
// the pass limit is said on the status line and in the log, and the grid
// is still saved.
io_error remove_pits(const std::string& input_file, const std::string& output_file, run_context& context);

// Section DEPIT.
struct depit_options {
    std::string input_grid, output_grid;
};
io_error run_depit(const depit_options& options, run_context& context);

// Section DRAINVOL: the count of accepted flow steps ending nearest each
// node, tracing from every node of the pit-free input (its slope and
// aspect computed as GRID_SLOPE does, in degrees), with the dip window
// narrowed to the slopes that occur. An input without a name is refused
// with the setting named (the command runs without its dialog too).
struct drainage_grid_options {
    std::string input_grid, output_grid;
    double min_dip = 0, max_dip = 90;
};
io_error make_drainage_grid(const drainage_grid_options& options, run_context& context);

// Section DRAINMOD.
struct flow_diagram_options {
    std::string grid_file;
    bool monochrome = false, remove_pits = false;
    int32_t colour = 0, thickness = 1, spacing = 1, min_segments = 3;
    double min_dip = 0, max_dip = 90;
};
// One 3D flow path of the diagram.
struct drainage_path {
    int32_t colour = 0;
    int32_t width = 1;
    std::vector<xyz_point> vertices;
};
// The paths of the diagram: a path of at least min_segments steps (and
// at least 3) becomes its smoothed points, at the elevation of the node
// nearest each (from the pit-free grid with remove_pits, else from the
// grid itself; a point over a null node is left out). Slope and aspect
// always come from the grid as given. random_path_colour gives each
// path's colour unless monochrome (random_colour when empty).
io_result<std::vector<drainage_path>> flow_diagram_paths(const flow_diagram_options& options, run_context& context,
                                                         const std::function<int32_t()>& random_path_colour = {});

// The 3D diagram: the group "Drainage" of one 3D polyline "Path" per path
// (its colour and width) into a new scene, which is finished (starting
// the viewer); the scene's failure is returned.
io_error write_drainage_scene(const std::vector<drainage_path>& paths);

// FLOW_DIAGRAM: the paths and their scene.
io_error run_flow_diagram(const flow_diagram_options& options, run_context& context);

// Registers them and the slope maps under their ids (gridtools/routine_ids.h).
void register_drainage_routines();
