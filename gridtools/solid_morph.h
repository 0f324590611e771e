#pragma once
// The solid morphs. MORPH_SOLIDS lists the solid models named in a
// datasheet column as the steps of a MORPH_MODEL scene element, an
// isosurface the 3D viewer plays from model to model. SOLID_MORPH blends
// an initial model into a final one over a number of frames, makes one
// picture per frame and lists the pictures for the slide show.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "core/io_error.h"

class datasheet_grid;
class run_context;
class solid_model_object;
struct datasheet_cells;

// ---- MORPH_SOLIDS ----

// One listed model: the cell's name and its interpolation steps towards
// the next model.
struct morph_model_step {
    std::string name;
    int32_t steps = 0;
    friend bool operator==(const morph_model_step&, const morph_model_step&) = default;
};
// What the element holds besides its NAME.
struct morph_model_scene {
    std::string group_name;
    double minimum = 0, maximum = 0, isolevel = 0, cap_interval = 0;
    std::vector<morph_model_step> steps;
};

// The element's lines after NAME, each with its leading blanks, reals in
// fixed notation with 6 decimals and "." whatever the locale; the model
// names pass through escape (the scene writer's XML escaping).
std::vector<std::string> morph_model_lines(const morph_model_scene& scene,
                                           const std::function<std::string(const std::string&)>& escape);

// Section MORPH_SOLIDS.
struct morph_solids_options {
    int file_column = 1;
    std::string group_name;
    int32_t increments = 0;
};
// The element from the rows 1 on whose FILE_COLUMN cell is not blank: the
// joined value range of the models that load (one failing is shown and
// still listed), isolevel = minimum + 0.1 x range, cap interval = range /
// 100. Every listed model gets INCREMENTS steps but the last one that
// loaded, which gets 0. Names that lead outside the project folder are
// left out with a status warning. No model that loads: an error.
io_result<morph_model_scene> morph_solids_scene(const datasheet_cells& sheet, const morph_solids_options& options,
                                                run_context& context);

// The element (its NAME the group name, then morph_model_lines) into a
// new scene, which is finished (starting the viewer); the scene's first
// failure is returned.
io_error write_morph_model_scene(const morph_model_scene& scene);

class e4_object {
public:
    // MORPH_SOLIDS over the sheet's cells: the scene's element, or the
    // first failure.
    io_error morph_solids(const morph_solids_options& options, const datasheet_cells& sheet, run_context& context);
};

// ---- SOLID_MORPH ----

// Section SOLID_MORPH.
struct solid_morph_options {
    std::string initial_model, final_model, output_folder, root_name;
    int32_t total_frames = 0;
    bool save_models = false;
    int32_t delay = 0;
};

// OUTPUT_FOLDER/ROOT_NAME_nnn.mod and .jpg.
std::string solid_frame_model(const solid_morph_options& o, int32_t frame);
std::string solid_frame_picture(const solid_morph_options& o, int32_t frame);

// The frame's picture: the model seen from above (each column's highest
// defined voxel) in the spectrum colours over the common value range,
// columns without a defined voxel white, north up; saved as JPEG.
io_error save_solid_frame_picture(const solid_model_object& model, double g_min, double g_max,
                                  const std::string& picture_file);

// The whole run. Frame 1 is the initial model, frame F the final one;
// frame c + 1 for c = 1 .. F - 2 is TEMP.A + TEMP.B of the project folder,
// the initial model x (1 - c / F) and the final model x c / F. Refused
// with a message: a total outside 2 to 255, a joined value range
// narrower than 1e-6 ("ERROR: Nothing To Map"), models that do not load
// or do not match. An abort ends it after the current frame, without the
// frame list. The frame list ("tmprec.tmp" of the project folder) goes
// into the datasheet (layout MOVIE) with the delay, PICSHOW FILE_COLUMN 1
// and DELAY_COLUMN 2 are stored and the slide show is opened. Without
// save_models the intermediate frame models are deleted. Each refusal
// and failure is the outcome; "Nothing To Map" is its own dialog.
io_error solid_morph_movie(datasheet_grid& grid, const solid_morph_options& options, run_context& context);

// Registers MORPH_SOLIDS (over the cells of the grid it is handed) and
// SOLID_MORPH under their ids.
void register_solid_morph_routines();
