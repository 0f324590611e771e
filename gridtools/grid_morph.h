#pragma once
// GRID_MORPH: an animation that morphs one grid into another. The initial
// and final grids are blended into the intermediate frames, every frame
// is mapped through the grid map maker over one common z range, the
// frames' picture names go into the utilities datasheet (layout MOVIE)
// with the delay, and the slide show plays them.
#include <cstdint>
#include <string>
#include <vector>

#include "core/io_error.h"
#include "gridding/grid_map_options.h"

class datasheet_grid;
class run_context;

// Section GRID_MORPH, and what every frame's map takes from the grid map
// (GRIDMAP 2D, SYMAP PLOT_SYMBOLS, RADLAB PLOT_LABELS).
struct grid_morph_options {
    std::string initial_grid, final_grid, output_folder, root_name;
    int32_t total_frames = 0;
    bool save_grids = false;
    int32_t delay = 0;
    int32_t two_d = 0;  // the menu's choice: 1 a 2D map, 0 a 3D surface
    bool plot_symbols = false;
    bool plot_labels = false;
    // GRIDMAP's source keys, CREATE_DIAGRAM and the two layer switches, as
    // the map maker of each frame takes them.
    gridmap_options map_source;
};

// The frame number with at least three digits ("001", "123", "1000").
std::string morph_frame_number(int32_t frame);
// The frame's grid and picture names in the output folder:
// ROOT_NAME + "_" + number + ".grd" or ".jpg".
std::string morph_frame_grid(const grid_morph_options& o, int32_t frame);
std::string morph_frame_picture(const grid_morph_options& o, int32_t frame);

// The frame list file: one 256-byte record per frame (a length byte and
// up to 255 characters of the picture name).
io_error append_morph_frame_record(const std::string& list_file, const std::string& picture);
io_result<std::vector<std::string>> read_morph_frame_records(const std::string& list_file);

// The frames of the list file into the sheet (layout MOVIE): the picture
// names in column 1 from row 1, the delay (grouped) in column 2; the sheet
// marked as changed, PICSHOW FILE_COLUMN 1 and DELAY_COLUMN 2 stored and
// the slide show opened. A declined layout ends it; a list that does not
// read fails it.
io_error list_morph_frames(datasheet_grid& sheet, const std::string& list_file, int32_t delay);

// The whole run. Frames run from 1 (the initial grid) to total_frames
// (the final grid); frame r + 1 for k = 1 .. T - 2 blends
// initial x (1 - k / T) + final x k / T. Refused with its failure: a
// total outside 2 to 255, grids whose z range is narrower than 1e-6 (told
// at once in a dialog "ERROR: Nothing To Map"), grids that do not load or
// do not match. Declining the contour confirmation, or an abort, ends the
// run early without a failure (an abort request after a frame: "Aborted
// by user."). A frame whose map is not made is not listed. Without
// save_grids the intermediate frame grids are deleted.
io_error morph_grids(datasheet_grid& sheet, const grid_morph_options& options, run_context& context);

// Registers it under its id (gridtools/routine_ids.h).
void register_grid_morph_routine();
