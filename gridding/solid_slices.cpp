/*
 * Copies single slices between solid model files and grids, and sets up the lattice of new model
 * files. A slice command first lets the user pick a slice through a window hook, then loads the
 * model, moves the values through one shared index mapping and saves the result. Editing joins
 * both directions: extract to a temporary grid, run the grid editor, insert again. A new lattice
 * comes from the project dimensions or from the data extent and densities, may be confirmed in a
 * form, and is checked before the model object is changed. The model methods return an io_error,
 * which the bool routines tell through their context.
 */
#include "gridding/solid_slices.h"

#include <cmath>

#include "commands/dispatcher.h"
#include "commands/program_routines.h"
#include "core/error_object.h"
#include "core/global_obj.h"
#include "core/globals.h"
#include "core/message_box.h"
#include "core/run_context.h"
#include "core/number_text.h"
#include "core/project_dimensions.h"
#include "core/services.h"
#include "core/settings_store.h"
#include "core/status.h"
#include "gridding/grid_dimensions.h"
#include "core/grid_object.h"
#include "gridding/routine_ids.h"
#include "core/solid_model.h"

namespace {

const char* const no_slice_text = "Error: Layer/Slice not selected.";

// The slice's two model axes: (count, minimum, spacing) of grid x and y.
struct slice_axes {
    // axes_of fills the members by position, so their order here must stay the order of its brace
    // lists.
    int32_t columns = 0, rows = 0;
    double x_min = 0, x_spacing = 0, y_min = 0, y_spacing = 0;
    // Nodes along the axis that the slice cuts across; valid slice numbers are 0 to slice_count -
    // 1.
    int32_t slice_count = 0;
};

// For a model of 10 x 20 x 5 nodes, orientation 1 gives a 10 x 20 grid with 5 slices, 2 gives 10 x
// 5 with 20, and 3 gives 20 x 5 with 10. An unknown orientation returns false and leaves a as it
// was.
bool axes_of(const solid_model_object& m, int32_t orientation, slice_axes& a)
{
    switch (orientation) {
    case 1: a = {m.nx, m.ny, m.x_min, m.x_spacing, m.y_min, m.y_spacing, m.nz}; return true;
    case 2: a = {m.nx, m.nz, m.x_min, m.x_spacing, m.z_min, m.z_spacing, m.ny}; return true;
    case 3: a = {m.ny, m.nz, m.y_min, m.y_spacing, m.z_min, m.z_spacing, m.nx}; return true;
    default: return false;
    }
}

// The voxel under grid node (c, r) of the slice.
void voxel_of(int32_t orientation, int32_t slice, int32_t c, int32_t r, int32_t& i, int32_t& j, int32_t& k)
{
    // Must agree with axes_of on which model axis is the column and which the row. With
    // orientation 3, slice 4, node (7, 2) is voxel i = 4, j = 7, k = 2. Every value other than 1
    // and 2 is taken as 3, so callers run check_slice first.
    if (orientation == 1) i = c, j = r, k = slice;
    else if (orientation == 2) i = c, j = slice, k = r;
    else i = slice, j = c, k = r;
}

// The model must be loaded before this call, since the limits come from its node counts. On
// success a describes the slice's grid, which both copy loops rely on for their bounds.
io_error check_slice(const solid_model_object& m, int32_t orientation, int32_t slice, slice_axes& a)
{
    if (!axes_of(m, orientation, a))
        return {io_error_code::bad_value, "SLICE:ORIENTATION " + int_to_text(orientation) +
                                              " is no slice orientation (1 plan, 2 along X, 3 along Y)."};
    if (slice < 0 || slice >= a.slice_count)
        return {io_error_code::bad_value, "Slice " + int_to_text_grouped(slice) + " lies outside the model (0 to " +
                                              int_to_text_grouped(a.slice_count - 1) + ")."};
    return {};
}

// The grid editor's solid-slice file: "ModEdit.tmp" in the project
// folder (the user folder while no project is open).
std::string slice_edit_file()
{
    // The project folder gets its separator here, while user_folder is used as it stands and so
    // has to end in one. The file name is fixed, so each edit writes over the slice of the edit
    // before.
    const std::string folder = project_folder();
    return (folder.empty() ? user_folder : folder + "/") + "ModEdit.tmp";
}

} // namespace

// The two hooks are treated differently when empty: without pick_slice a slice command fails,
// without confirm_dimensions the computed lattice is accepted unseen.
solid_slice_services& solid_slice_hooks() { return layer_services<solid_slice_services>(); }

void solid_dimensions_form::set_values(const double values[9])
{
    // The nine values are minimum, maximum and spacing for X, then Y, then Z, so axis a starts at
    // 3 * a. get_values and solid_model_lattice use the same layout.
    for (int a = 0; a < 3; ++a) {
        minimum[a] = format_real(6, values[3 * a]);
        maximum[a] = format_real(6, values[3 * a + 1]);
        spacing[a] = format_real(6, values[3 * a + 2]);
    }
    recount();
}

bool solid_dimensions_form::get_values(double values[9]) const
{
    // The conversion stands left of "&& all", so a bad field does not stop the later ones from
    // being read. Callers may use the values only when the result is true.
    bool all = true;
    for (int a = 0; a < 3; ++a) {
        all = try_str_to_real(minimum[a], values[3 * a]) && all;
        all = try_str_to_real(maximum[a], values[3 * a + 1]) && all;
        all = try_str_to_real(spacing[a], values[3 * a + 2]) && all;
    }
    return all;
}

// Works from the texts, so it can follow the user's typing. A range of 0 to 100 with spacing 25
// gives 4 steps and therefore 5 nodes.
void solid_dimensions_form::recount()
{
    int64_t total = 1;
    bool all = true;
    for (int a = 0; a < 3; ++a) {
        double low = 0, high = 0, step = 0;
        // The order of the tests matters: the spacing is known to be above 0 before it divides.
        // The limit keeps the node count within 32 bits, and a NaN quotient fails the comparison
        // too.
        const bool ok = try_str_to_real(minimum[a], low) && try_str_to_real(maximum[a], high) &&
                        try_str_to_real(spacing[a], step) && step > 0 &&
                        std::fabs(std::nearbyint((high - low) / step)) < 2147483646.0;
        // A bad axis shows "Error" and spoils the total, but the other axes still get their
        // counts.
        if (!ok) {
            nodes[a] = "Error";
            all = false;
            continue;
        }
        const int64_t count = int64_t(std::nearbyint((high - low) / step)) + 1;
        nodes[a] = int_to_text_grouped(count);
        total *= count;
    }
    total_nodes = all ? int_to_text_grouped(total) : "Error";
}

io_error pick_slice_form::load(const std::string& file, int32_t orient)
{
    model_file = file;
    orientation = orient;
    // Cleared before loading, so after a failed load the form has no items and accept refuses.
    items.clear();
    selected = -1;
    slice = -1;
    status_message("Loading " + model_file + " ...");
    solid_model_object m;
    if (io_error e = m.load_from_file(model_file)) return e;
    // The decimals follow each axis's own coordinate range, taken from its first and last node.
    const int dx = decimals_for_range(m.x_of_column(m.nx - 1), m.x_of_column(0));
    const int dy = decimals_for_range(m.y_of_row(m.ny - 1), m.y_of_row(0));
    const int dz = decimals_for_range(m.z_of_layer(m.nz - 1), m.z_of_layer(0));
    // Layers are listed from the top down, slices in rising order; accept turns the list position
    // back into a layer number. An orientation other than 1 to 3 leaves the list empty, so nothing
    // can be accepted.
    if (orientation == 1)
        for (int32_t k = m.nz - 1; k >= 0; --k)
            items.push_back("Layer #" + int_to_text_grouped(k) + " (Z=" + format_real(dz, m.z_of_layer(k)) + ")");
    else if (orientation == 2)
        for (int32_t j = 0; j < m.ny; ++j)
            items.push_back("Slice #" + int_to_text_grouped(j) + " (Y=" + format_real(dy, m.y_of_row(j)) + ")");
    else if (orientation == 3)
        for (int32_t i = 0; i < m.nx; ++i)
            items.push_back("Slice #" + int_to_text_grouped(i) + " (X=" + format_real(dx, m.x_of_column(i)) + ")");
    // Kept because the model is local to this method, while accept still needs the count to
    // reverse the layer order.
    layer_count = m.nz;
    status_done();
    return {};
}

bool pick_slice_form::accept()
{
    if (selected < 0 || selected >= int32_t(items.size())) {
        message_box(dialog_kind::error, no_slice_text);
        return false;
    }
    // With 5 layers, list position 0 is layer 5 - 1 - 0 = 4 and position 4 is layer 0. The other
    // orientations are listed in order and need no conversion.
    slice = orientation == 1 ? layer_count - 1 - selected : selected;
    return true;
}

bool pick_solid_slice(const std::string& model_file, int32_t orientation, int32_t& slice)
{
    return pick_solid_slice(model_file, orientation, slice, program_run_context());
}

bool pick_solid_slice(const std::string& model_file, int32_t orientation, int32_t& slice, run_context& context)
{
    // No setting names the slice: unattended, nobody can pick it, so the
    // command fails instead of ending as if it had run.
    if (batch_mode) {
        fail_command("the command needs a window to pick its slice of " + model_file +
                     "; a command file cannot pick it.");
        return false;
    }
    const auto& show = solid_slice_hooks().pick_slice;
    if (!show) {
        context.error(no_slice_text);
        return false;
    }
    pick_slice_form form;
    if (io_error e = form.load(model_file, orientation)) {
        context.error(e);
        return false;
    }
    // load sets slice to -1 and accept replaces it, so a window that closes without accept gives
    // no slice. Cancelling returns false without a message, and the caller's slice is not changed.
    if (!show(form) || form.slice < 0) return false;
    slice = form.slice;
    return true;
}

bool solid_model_lattice(solid_model_object& m, double x_min, double x_max, double y_min, double y_max, double z_min,
                         double z_max)
{
    return solid_model_lattice(m, {x_min, x_max, y_min, y_max, z_min, z_max}, read_solid_lattice_options(),
                               program_run_context());
}

bool solid_model_lattice(solid_model_object& m, const solid_extent& extent, const solid_lattice_options& options,
                         run_context& context)
{
    const auto [x_min, x_max, y_min, y_max, z_min, z_max] = extent;
    double v[9];
    int32_t counts[3];
    const project_dimension_values* project = current_project_dimensions();
    // With no current project the default-constructed dimensions are used, and the axis check
    // further down decides whether they pass. The node counts are taken from the project as they
    // are, not worked out from its spacing.
    if (options.hardwire_dimensions) {
        const project_dimension_values p = project ? *project : project_dimension_values{};
        const double given[9] = {p.Xmin, p.Xmax, p.Xspacing, p.Ymin, p.Ymax, p.Yspacing, p.Zmin, p.Zmax, p.Zspacing};
        std::copy(std::begin(given), std::end(given), v);
        counts[0] = p.Xnodes, counts[1] = p.Ynodes, counts[2] = p.Znodes;
    } else {
        const double h = options.horizontal_density;
        const double vd = options.vertical_density;
        // X and Y share the coarser of the two spacings. An extent of 1000 x 500 with density 50
        // gives 20 and 10, so 20 is used, with 51 nodes in X and 26 in Y.
        const double horizontal = std::max((x_max - x_min) / h, (y_max - y_min) / h);
        const double given[9] = {x_min, x_max, horizontal, y_min, y_max, horizontal, z_min, z_max, (z_max - z_min) / vd};
        std::copy(std::begin(given), std::end(given), v);
        for (int a = 0; a < 3; ++a) {
            const double q = std::fabs(std::nearbyint((v[3 * a + 1] - v[3 * a]) / v[3 * a + 2]));
            // Tested before the cast, because converting a NaN or an out-of-range double to
            // int32_t is undefined. Such an axis gets 0 nodes, which the check below refuses.
            counts[a] = std::isfinite(q) && q < 2147483646.0 ? int32_t(q) + 1 : 0;
        }
    }
    if (options.confirm_dimensions) {
        solid_dimensions_form form;
        form.set_values(v);
        // Starts as confirmed so that a batch run, or one without the window hook, goes on with
        // the computed values. When the window is shown, it has to set the flag itself.
        form.confirmed = true;
        if (const auto& show = solid_slice_hooks().confirm_dimensions; show && !batch_mode) {
            form.confirmed = false;
            show(form);
        }
        // The user declined, so there is no error message.
        if (!form.confirmed) return false;
        double edited[9];
        if (!form.get_values(edited)) {
            context.error("The solid model dimensions are not all numbers.");
            return false;
        }
        std::copy(std::begin(edited), std::end(edited), v);
        // The counts are always worked out again after confirmation, even if nothing was edited,
        // and replace the node counts taken from the project.
        for (int a = 0; a < 3; ++a) counts[a] = node_count(v[3 * a], v[3 * a + 1], v[3 * a + 2]);
    }
    // A lattice needs a positive spacing and at least one node per axis.
    static const char* const axes[3] = {"X", "Y", "Z"};
    // The comparison is written as !(spacing > 0) so that a NaN spacing is refused as well.
    for (int a = 0; a < 3; ++a)
        if (!(v[3 * a + 2] > 0) || !std::isfinite(v[3 * a + 2]) || counts[a] < 1) {
            context.error(std::string("The solid model's ") + axes[a] +
                          " spacing must be a number above 0 (check SOLID_RESOLUTION and the data extent).");
            return false;
        }
    // The model is first changed here, after every check, so a false return leaves it as it was.
    // The old voxels no longer fit the new counts; the caller must initialize the model before
    // using its nodes.
    m.voxels.clear();
    m.x_min = v[0], m.x_max = v[1], m.x_spacing = v[2], m.nx = counts[0];
    m.y_min = v[3], m.y_max = v[4], m.y_spacing = v[5], m.ny = counts[1];
    m.z_min = v[6], m.z_max = v[7], m.z_spacing = v[8], m.nz = counts[2];
    remember_grid_dimensions({m.x_min, m.x_max, m.x_spacing, m.nx, m.y_min, m.y_max, m.y_spacing, m.ny});
    return true;
}

bool init_solid_model_file(const std::string& model_file, double x_min, double x_max, double y_min, double y_max,
                           double z_min, double z_max, double initial_value)
{
    return init_solid_model_file(model_file, {x_min, x_max, y_min, y_max, z_min, z_max}, initial_value,
                                 read_solid_lattice_options(), program_run_context());
}

bool init_solid_model_file(const std::string& model_file, const solid_extent& extent, double initial_value,
                           const solid_lattice_options& options, run_context& context)
{
    solid_model_object m;
    if (!solid_model_lattice(m, extent, options, context)) return false;
    // The lattice has to be set first, because the voxels are created for its node counts. Saving
    // is skipped when this fails, and one report below serves both steps.
    io_error e = m.initialize(static_cast<float>(initial_value));
    if (!e) e = m.save_to_file(model_file);
    if (e) {
        context.error(e);
        return false;
    }
    return true;
}

io_error solid_model_object::extract_slice(const std::string& model_file, const std::string& grid_file,
                                           int32_t slice, int32_t orientation)
{
    // Loads into this object, so whatever model it held before is replaced.
    if (io_error e = load_from_file(model_file)) return e;
    slice_axes a;
    if (io_error e = check_slice(*this, orientation, slice, a)) return e;
    grid_object grid;
    // The maxima are worked out from the last node, not copied from the model. An axis of length
    // 510 with spacing 20 has 27 nodes, the last at 520, so the stored maximum and the node
    // position can differ.
    grid.set_dimensions({a.x_min, a.x_min + (a.columns - 1) * a.x_spacing, a.x_spacing, a.columns, a.y_min,
                         a.y_min + (a.rows - 1) * a.y_spacing, a.y_spacing, a.rows});
    grid.initialize(0);
    for (int32_t c = 0; c < a.columns; ++c)
        for (int32_t r = 0; r < a.rows; ++r) {
            int32_t i = 0, j = 0, k = 0;
            voxel_of(orientation, slice, c, r, i, j, k);
            grid.set_node(c, r, get_node(i, j, k));
        }
    return grid.save_to_file(grid_file);
}

io_error solid_model_object::insert_grid(const std::string& grid_file, const std::string& model_file,
                                         const std::string& output_file, int32_t slice, int32_t orientation,
                                         run_context& context)
{
    context.status("Inserting " + grid_file + " into " + model_file + " to create " + output_file + " ...");
    grid_object grid;
    if (io_error e = grid.load_from_file(grid_file)) return e;
    if (io_error e = load_from_file(model_file)) return e;
    slice_axes a;
    if (io_error e = check_slice(*this, orientation, slice, a)) return e;
    // Only the node counts are compared; the grid's coordinates play no part. The values go in by
    // column and row number.
    if (grid.ncols != a.columns || grid.nrows != a.rows)
        return {io_error_code::bad_value, "Grid dimensions do not equal solid dimensions."};
    for (int32_t c = 0; c < a.columns; ++c)
        for (int32_t r = 0; r < a.rows; ++r) {
            int32_t i = 0, j = 0, k = 0;
            voxel_of(orientation, slice, c, r, i, j, k);
            set_node(i, j, k, static_cast<float>(grid.nodes[std::size_t(c)][std::size_t(r)]));
        }
    // The whole model is in memory by now, so output_file may be the same as model_file, as
    // edit_slice has it.
    return save_to_file(output_file);
}

bool extract_solid_slice_to_grid(const std::string& model_file, const std::string& grid_file, int32_t orientation)
{
    return extract_solid_slice_to_grid(model_file, grid_file, orientation, program_run_context());
}

bool extract_solid_slice_to_grid(const std::string& model_file, const std::string& grid_file, int32_t orientation,
                                 run_context& context)
{
    int32_t slice = -1;
    // The picker loads the model into its own object to list the slices, and extract_slice loads
    // it again. An orientation that the list does not know therefore ends here, before any grid is
    // written.
    if (!pick_solid_slice(model_file, orientation, slice, context)) return false;
    solid_model_object m;
    if (io_error e = m.extract_slice(model_file, grid_file, slice, orientation)) {
        context.error(e);
        return false;
    }
    return true;
}

bool insert_grid_into_solid(const solid_insert_options& o, run_context& context)
{
    int32_t slice = -1;
    if (!pick_solid_slice(o.input_model, o.orientation, slice, context)) return false;
    solid_model_object m;
    if (io_error e = m.insert_grid(o.input_grid, o.input_model, o.output_file, slice, o.orientation, context)) {
        context.error(e);
        return false;
    }
    return true;
}

io_error solid_model_object::edit_slice(datasheet_grid& grid, const std::string& model_file, int32_t slice,
                                        int32_t orientation)
{
    // Looked up before the slice is extracted, so without an editor no temporary file is written
    // and the model file stays untouched.
    const auto* show_editor = find_routine(routine::show_grid_editor);
    if (!show_editor)
        return {io_error_code::bad_value, "The grid editor is not available in this build."};
    // This path carries the edit: extract_slice writes it and insert_grid reads it back.
    // insert_grid also reloads the model, so voxels changed only in memory in between would be
    // lost.
    const std::string slice_file = slice_edit_file();
    if (io_error e = extract_slice(model_file, slice_file, slice, orientation)) return e;
    (*show_editor)(grid, 1);
    // The editor saved the edited slice over the file on closing; an
    // unedited slice goes back unchanged.
    return insert_grid(slice_file, model_file, model_file, slice, orientation, program_run_context());
}

bool edit_solid_slice(const solid_edit_options& o, datasheet_grid& grid, run_context& context)
{
    int32_t slice = -1;
    if (!pick_solid_slice(o.model_name, o.orientation, slice, context)) return false;
    solid_model_object m;
    // The model named here is both source and target: a successful edit overwrites it in place.
    if (io_error e = m.edit_slice(grid, o.model_name, slice, o.orientation)) {
        context.error(e);
        return false;
    }
    return true;
}
