#pragma once
// The 2D plot window and plot tools.
// The ids of the program routines this folder builds and registers at
// start-up, and the records their signatures take.
#include <string>

#include "commands/program_routines.h"
#include "core/io_error.h"
#include "plotwindow/plotwindow_options.h"

class run_context;

namespace routine {

namespace append_raster_object {
inline constexpr routine_id<io_error(const append_raster_options& options, run_context& context)> run{
    "append_raster_object.run"};
}
inline constexpr routine_id<io_error(datasheet_grid& grid, const raster_to_plot_options& options,
                                     run_context& context)>
    bitmap_to_plot_file{"bitmap_to_plot_file"};
// False when no clipped plot was made (the reason has been shown).
inline constexpr routine_id<bool(const std::string& input_file, const std::string& output_file, double x_min,
                                 double y_min, double x_max, double y_max)>
    clip_plot_file{"clip_plot_file"};
// A failure when the input does not exist (nothing is written) or an
// entry was invalid (the plot holds what came before it).
inline constexpr routine_id<io_error(const kgl_compile_options& options, run_context& context)> compile_kgl_file{
    "compile_kgl_file"};
inline constexpr routine_id<io_error(const dxf_export_options& options, run_context& context)> plot_file_to_dxf{
    "plot_file_to_dxf"};
// The raster image viewer, non-modal.
inline constexpr plain_routine show_raster_viewer{"show_raster_viewer"};
// True on success.
inline constexpr routine_id<bool(const std::string& input_file, const std::string& output_file, bool scale_based,
                                 double x_origin, double x_scaler, double y_origin, double y_scaler, double x_min,
                                 double y_min, double x_max, double y_max)>
    transform_plot_file{"transform_plot_file"};
inline constexpr routine_id<io_error(const plot_update_options& options, run_context& context)> update_plot_file{
    "update_plot_file"};
namespace VSK_montage_object {
inline constexpr routine_id<io_error(datasheet_grid& grid, const montage_fields& fields, run_context& context)> run{
    "VSK_montage_object.run"};
}
namespace VSK_montage_3D_object {
inline constexpr routine_id<io_error(datasheet_grid& grid, const montage_3d_fields& fields, run_context& context)>
    run{"VSK_montage_3D_object.run"};
}

} // namespace routine
