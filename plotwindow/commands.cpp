#include "plotwindow/commands.h"

#include <string>

#include "commands/command_table.h"
#include "core/error_object.h"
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

struct rectangle {
    double x_min, y_min, x_max, y_max;
};

rectangle rectangle_dimensions()
{
    rectangle box{};
    box.x_min = command_call::r("RECTANGLE_DIMENSIONS", "X_MIN");
    box.y_min = command_call::r("RECTANGLE_DIMENSIONS", "Y_MIN");
    box.x_max = command_call::r("RECTANGLE_DIMENSIONS", "X_MAX");
    box.y_max = command_call::r("RECTANGLE_DIMENSIONS", "Y_MAX");
    return box;
}

// The plot window shows the result when this build has one; without it the
// plot is only written.
void show_plot(const command_call&, const std::string& file)
{
    if (const auto* show = find_routine(R::show_plot_window))
        (*show)(file, 0.9, 0.9, 1.0);
    else
        status_message("2D plot saved to " + file);
}

bool branch_agl2vsk(const command_call& c)
{
    if (!c.require(R::compile_kgl_file)) return false;
    const std::string input = c.s("INPUT_FILE_NAME");
    const std::string output = c.s("OUTPUT_FILE_NAME");
    if (c(R::compile_kgl_file, input, output)) show_plot(c, c.s("OUTPUT_FILE_NAME"));
    return true;
}

bool branch_append_raster(const command_call& c)
{
    if (!c.require(R::append_raster_object::run)) return false;
    const std::string host = c.s("HOST");
    const std::string parasite = c.s("PARASITE");
    const std::string output = c.s("OUTPUT");
    const bool raster_first = c.b("PLOT_RASTER_FIRST");
    const rectangle box = rectangle_dimensions();
    c(R::append_raster_object::run, host, parasite, output, raster_first, box.x_min, box.y_min, box.x_max,
      box.y_max);
    return true;
}

bool branch_clip(const command_call& c)
{
    if (!c.require(R::clip_plot_file)) return false;
    const std::string input = c.s("INPUT_FILE");
    const std::string output = c.s("OUTPUT_FILE");
    const rectangle box = rectangle_dimensions();
    c(R::clip_plot_file, input, output, box.x_min, box.y_min, box.x_max, box.y_max);
    return true;
}

bool branch_montage(const command_call& c)
{
    if (!c.require(R::VSK_montage_object::run, R::TQU::Grid)) return false;
    const montage_fields fields{
        .file_column = c.i("FILE_COLUMN"),
        .x_min_column = c.i("X_MIN_COLUMN"),
        .y_min_column = c.i("Y_MIN_COLUMN"),
        .x_max_column = c.i("X_MAX_COLUMN"),
        .y_max_column = c.i("Y_MAX_COLUMN"),
        .error_notification = c.b("ERROR_NOTIFICATION"),
    };
    c(R::VSK_montage_object::run, c.grid(), fields);
    return true;
}

bool branch_montage_3d(const command_call& c)
{
    if (!c.require(R::VSK_montage_3D_object::run, R::TQU::Grid)) return false;
    const montage_3d_fields fields{
        .file_column = c.i("FILE_COLUMN"),
        .output_file = c.s("OUTPUT_FILE"),
        .error_notification = c.b("ERROR_NOTIFICATION"),
    };
    c(R::VSK_montage_3D_object::run, c.grid(), fields);
    return true;
}

bool branch_rescale_2d(const command_call& c)
{
    if (!c.require(R::transform_plot_file)) return false;
    const std::string input = c.s("INPUT_FILE");
    const std::string output = c.s("OUTPUT_FILE");
    const bool scale_based = c.b("SCALE_BASED");
    const double x_origin = c.r("X_ORIGIN");
    const double x_scaler = c.r("X_SCALER");
    const double y_origin = c.r("Y_ORIGIN");
    const double y_scaler = c.r("Y_SCALER");
    const rectangle box = rectangle_dimensions();
    if (c(R::transform_plot_file, input, output, scale_based, x_origin, x_scaler, y_origin, y_scaler,
          box.x_min, box.y_min, box.x_max, box.y_max))
        show_plot(c, c.s("OUTPUT_FILE"));
    return true;
}

bool branch_update_vs2d(const command_call& c)
{
    if (!c.require(R::update_plot_file)) return false;
    const std::string input = c.s("INPUT_FILE");
    const std::string output = c.s("OUTPUT_FILE");
    c(R::update_plot_file, input, output);
    show_plot(c, c.s("OUTPUT_FILE"));
    return true;
}

} // namespace

void register_plotwindow_commands()
{
    register_routine(R::update_plot_file, [](const std::string& input, const std::string& output) {
        if (io_error e = update_plot_file(input, output)) show_io_error(e);
    });
    register_routine(R::e1_object::shape_to_plot, [] { shape_to_plot(); });
    register_routine(R::compile_kgl_file, compile_kgl_file);
    register_plot_conversion_routines();
    register_plot_to_scene_routine();
    register_plot_montage_routines();
    register_command_routines({
        {"AGL2VSK", branch_agl2vsk},
        {"APPEND_RASTER", branch_append_raster},
        {"BITMAP_2_VSK", grid_command(R::bitmap_to_plot_file)},
        {"CLIP", branch_clip},
        {"MONTAGE", branch_montage},
        {"MONTAGE_3D", branch_montage_3d},
        {"PICSHOW", grid_command(R::show_picture_slide_show)},
        {"RESCALE_2D", branch_rescale_2d},
        {"VSK2DXF", plain_command(R::plot_file_to_dxf)},
        {"UPDATE_VS2D", branch_update_vs2d},
    });
}
