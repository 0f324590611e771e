#pragma once
// Solid model dimensions and slices: the model file written with its
// lattice before modelling, the states of the two dialogs (the dimensions
// confirmation and the slice picker), and the moves of one slice between
// a solid model and a grid file. Slice orientation 1 is a horizontal layer
// (grid x, y = model x, y), 2 a vertical section along X at one row (grid
// x, y = model x, z), 3 one along Y at one column (grid x, y = model y, z).
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "core/io_error.h"
#include "gridding/solid_options.h"

class solid_model_object;

class datasheet_grid;
class run_context;

// The data box a new model's lattice is made for.
struct solid_extent {
    double x_min = 0, x_max = 0, y_min = 0, y_max = 0, z_min = 0, z_max = 0;
};

// The "Solid Model Dimensions" dialog: nine edit texts (minimum, maximum
// and spacing of x, y and z) and the counts shown for them.
class solid_dimensions_form {
public:
    // Each value with up to 6 decimals in the locale's form, then a recount.
    void set_values(const double values[9]);
    // The nine texts read back (thousand separators removed); false when
    // one is not a number.
    bool get_values(double values[9]) const;
    // Per axis round((max - min) / spacing) + 1 with thousand separators
    // when all three texts are numbers and the spacing is above 0, else
    // "Error"; the total is their product, or "Error".
    void recount();

    // Index 0 x, 1 y, 2 z.
    std::string minimum[3], maximum[3], spacing[3];
    std::string nodes[3], total_nodes;
    bool confirmed = false;
};

// The slice picker ("Select the appropriate "slice" ..."): the items of
// the model's layers (top first) or slices, and the item chosen.
class pick_slice_form {
public:
    // Loads the model and lists its items; a model that does not load is
    // returned and the list stays empty.
    io_error load(const std::string& model_file, int32_t orientation);
    // OK: true with slice set when an item is selected; otherwise the
    // error box "Error: Layer/Slice not selected." and false (the dialog
    // stays open).
    bool accept();

    std::string model_file;
    int32_t orientation = 1;
    int32_t layer_count = 0;
    std::vector<std::string> items;
    // The last selected item, -1 for none.
    int32_t selected = -1;
    int32_t slice = -1;
};

// What the slice commands are handed at start-up (the dialogs of
// gridding/ui); reset_services() empties it. Without confirm_dimensions
// the values count as confirmed; without pick_slice no slice is taken.
struct solid_slice_services {
    std::function<bool(solid_dimensions_form& form)> confirm_dimensions;
    // Shows the picker modally over the loaded form; true when it closed
    // with OK (form.slice then holds the slice).
    std::function<bool(pick_slice_form& form)> pick_slice;
};
solid_slice_services& solid_slice_hooks();

// The lattice of init_solid_model_file into m (no voxels), confirmed as
// there and its x and y made the last gridding dimensions
// (last_grid_dimensions), without writing a file; false
// when the dialog is cancelled or there is no lattice (shown).
bool solid_model_lattice(solid_model_object& m, const solid_extent& extent, const solid_lattice_options& options,
                         run_context& context);
// The same with the options read now, under the program's context.
bool solid_model_lattice(solid_model_object& m, double x_min, double x_max, double y_min, double y_max, double z_min,
                         double z_max);
// Writes the model file with its lattice and the initial value: the
// project dimensions (PROJECT HARDWIRE_DIMENSIONS) or the data extents
// with SOLID_RESOLUTION intervals (the larger horizontal spacing for both
// x and y), confirmed in the dialog when PROJECT CONFIRM_DIMENSIONS; the
// model's x and y become the last gridding dimensions. False when the dialog is
// cancelled or the lattice cannot be made (shown); nothing is written then.
bool init_solid_model_file(const std::string& model_file, const solid_extent& extent, double initial_value,
                           const solid_lattice_options& options, run_context& context);
// The same with the options read now, under the program's context (the
// model programs of diagramprograms/, gridtools/ and datasheet/ call it).
bool init_solid_model_file(const std::string& model_file, double x_min, double x_max, double y_min, double y_max,
                           double z_min, double z_max, double initial_value);

// The picker over the model; true when a slice was chosen. Without the
// dialog "Error: Layer/Slice not selected." and false. In batch mode the
// command under way fails (fail_command): no setting names the slice, and
// only a person can pick it.
bool pick_solid_slice(const std::string& model_file, int32_t orientation, int32_t& slice, run_context& context);
bool pick_solid_slice(const std::string& model_file, int32_t orientation, int32_t& slice);

// EXTRACT_GRID and SOLID_PLAN: the picker, then extract_slice. True when
// the slice was saved.
bool extract_solid_slice_to_grid(const std::string& model_file, const std::string& grid_file, int32_t orientation,
                                 run_context& context);
// The same under the program's context (the plan maps of
// diagramprograms/ call it).
bool extract_solid_slice_to_grid(const std::string& model_file, const std::string& grid_file, int32_t orientation);
// INSERT_GRID: the picker on the model, then insert_grid. False when no
// slice was picked or the insertion failed (told).
bool insert_grid_into_solid(const solid_insert_options& options, run_context& context);
// EDIT_SOLID: the picker on the model, then edit_slice. False when no
// slice was picked or the edit failed (told).
bool edit_solid_slice(const solid_edit_options& options, datasheet_grid& grid, run_context& context);

// The slice moves themselves are methods of solid_model_object
// (extract_slice, insert_grid, edit_slice; gridding/solid_model.h).
