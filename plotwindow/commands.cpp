/*
 * Connects command ids to the program routines that do the work. Each branch function checks that
 * its routine can be called, reads the command's options, calls the routine through the
 * command_call and turns the outcome into the bool that says whether the command succeeded.
 * Branches that produce a plot to look at then hand its file to show_plot.
 * register_plotwindow_commands fills both tables: the routines that can be called by id, and the
 * branches that call them.
 */
#include "plotwindow/commands.h"

#include <string>

#include "commands/command_table.h"
#include "core/run_context.h"
#include "core/status.h"
#include "diagramprograms/routine_ids.h"
#include "plotwindow/convert/conversion_routines.h"
#include "plotwindow/convert/older_plot_converters.h"
#include "plotwindow/convert/plot_to_scene.h"
#include "plotwindow/plot_montage.h"
#include "plotwindow/kgl_compiler.h"
#include "plotwindow/routine_ids.h"
#include "plotwindow/shapefile_reader.h"

namespace R = routine;

namespace {

using rectangle = plot_rectangle;

// The plot window shows the result when this build has one; without it the
// plot is only written.
void show_plot(const command_call&, const std::string& file)
{
    if (const auto* show = find_routine(R::show_plot_window))
        (*show)(file, 0.9, 0.9, 1.0);
    else
        program_run_context().status("2D plot saved to " + file);
}

// A routine's failure shown, after the status line is cleared; false
// when the command failed.
bool take_outcome_after_status(const io_error& failure)
{
    // The order matters: the status line is cleared before the failure, if there is one, is put
    // before the user.
    status_done();
    return take_shown_outcome(failure);
}

bool branch_agl2vsk(const command_call& c)
{
    // A false answer ends the command before any options are read; the other branches begin the
    // same way.
    if (!c.require(R::compile_kgl_file)) return false;
    // The options are kept in a local because the output file name is needed again once the
    // routine has succeeded.
    const kgl_compile_options options = read_kgl_compile_options();
    if (!take_outcome_after_status(c(R::compile_kgl_file, options, program_run_context()))) return false;
    show_plot(c, options.output_file);
    return true;
}

bool branch_append_raster(const command_call& c)
{
    if (!c.require(R::append_raster_object::run)) return false;
    return take_shown_outcome(c(R::append_raster_object::run, read_append_raster_options(), program_run_context()));
}

bool branch_bitmap_to_plot(const command_call& c)
{
    // The grid is required together with the routine because c.grid() is passed on below.
    if (!c.require(R::bitmap_to_plot_file, R::TQU::Grid)) return false;
    return take_shown_outcome(
        c(R::bitmap_to_plot_file, c.grid(), read_raster_to_plot_options(), program_run_context()));
}

bool branch_clip(const command_call& c)
{
    if (!c.require(R::clip_plot_file)) return false;
    // The clip routine reports plain success or failure, not an io_error, so its result goes
    // through take_routine_outcome and not take_shown_outcome.
    const plot_clip_options o = read_plot_clip_options();
    const rectangle& box = o.box;
    return take_routine_outcome(
        c(R::clip_plot_file, o.input_file, o.output_file, box.x_min, box.y_min, box.x_max, box.y_max));
}

bool branch_montage(const command_call& c)
{
    if (!c.require(R::VSK_montage_object::run, R::TQU::Grid)) return false;
    return take_shown_outcome(c(R::VSK_montage_object::run, c.grid(), read_montage_options(), program_run_context()));
}

bool branch_montage_3d(const command_call& c)
{
    if (!c.require(R::VSK_montage_3D_object::run, R::TQU::Grid)) return false;
    const montage_3d_fields fields = read_montage_3d_options();
    return take_outcome_after_status(c(R::VSK_montage_3D_object::run, c.grid(), fields, program_run_context()));
}

bool branch_rescale_2d(const command_call& c)
{
    if (!c.require(R::transform_plot_file)) return false;
    // scale_based is held as a number in the options; a value other than 0 selects the scale-based
    // form.
    const plot_rescale_options o = read_plot_rescale_options();
    const rectangle& box = o.box;
    // A failure has been shown with its reason.
    if (!take_routine_outcome(c(R::transform_plot_file, o.input_file, o.output_file, o.scale_based != 0, o.x_origin,
                                o.x_scaler, o.y_origin, o.y_scaler, box.x_min, box.y_min, box.x_max, box.y_max)))
        return false;
    // Reached just after success, so a failed rescale does not open the output file.
    show_plot(c, o.output_file);
    return true;
}

bool branch_vsk2dxf(const command_call& c)
{
    if (!c.require(R::plot_file_to_dxf)) return false;
    return take_outcome_after_status(c(R::plot_file_to_dxf, read_dxf_export_options(), program_run_context()));
}

bool branch_update_vs2d(const command_call& c)
{
    if (!c.require(R::update_plot_file)) return false;
    const plot_update_options options = read_plot_update_options();
    if (!take_outcome_after_status(c(R::update_plot_file, options, program_run_context()))) return false;
    show_plot(c, options.output_file);
    return true;
}

} // namespace

void register_plotwindow_commands()
{
    // The routine's signature takes the options as one object, while update_plot_file wants two
    // file names, so the lambda unpacks them.
    register_routine(R::update_plot_file, [](const plot_update_options& options, run_context& context) {
        return update_plot_file(options.input_file, options.output_file, context);
    });
    // shape_to_plot returns more than an error; callers of the routine get the error alone.
    register_routine(R::e1_object::shape_to_plot, [](run_context& context) {
        return shape_to_plot(read_shape_to_plot_options(), context).error;
    });
    register_routine(R::compile_kgl_file, compile_kgl);
    register_plot_conversion_routines();
    register_plot_to_scene_routine();
    register_plot_montage_routines();
    // The strings are the ids that commands are looked up by, so they must agree with the command
    // table. PICSHOW has no branch here: grid_command builds one from the routine's id.
    register_command_routines({
        {"AGL2VSK", branch_agl2vsk},
        {"APPEND_RASTER", branch_append_raster},
        {"BITMAP_2_VSK", branch_bitmap_to_plot},
        {"CLIP", branch_clip},
        {"MONTAGE", branch_montage},
        {"MONTAGE_3D", branch_montage_3d},
        {"PICSHOW", grid_command(R::show_picture_slide_show)},
        {"RESCALE_2D", branch_rescale_2d},
        {"VSK2DXF", branch_vsk2dxf},
        {"UPDATE_VS2D", branch_update_vs2d},
    });
}
