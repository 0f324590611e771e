#pragma once
// The 2D plot window and plot tools.
// The ids of the program routines this folder builds and registers at
// start-up, and the records their signatures take.
#include <string>

#include "commands/program_routines.h"

// The fields of the plot montage (section MONTAGE).
struct montage_fields {
    int file_column = 0, x_min_column = 0, y_min_column = 0, x_max_column = 0, y_max_column = 0;
    bool error_notification = false;
};

// The fields of the scene montage (section MONTAGE_3D).
struct montage_3d_fields {
    int file_column = 0;
    std::string output_file;
    bool error_notification = false;
};

namespace routine {

namespace append_raster_object {
inline constexpr routine_id<void(const std::string& host, const std::string& parasite, const std::string& output,
                                 bool plot_raster_first, double x_min, double y_min, double x_max, double y_max)>
    run{"append_raster_object.run"};
}
inline constexpr grid_routine bitmap_to_plot_file{"bitmap_to_plot_file"};
inline constexpr routine_id<void(const std::string& input_file, const std::string& output_file, double x_min,
                                 double y_min, double x_max, double y_max)>
    clip_plot_file{"clip_plot_file"};
// False when the input does not exist and nothing was written.
inline constexpr routine_id<bool(const std::string& input_file, const std::string& output_file)> compile_kgl_file{
    "compile_kgl_file"};
inline constexpr plain_routine plot_file_to_dxf{"plot_file_to_dxf"};
// The raster image viewer, non-modal.
inline constexpr plain_routine show_raster_viewer{"show_raster_viewer"};
// True on success.
inline constexpr routine_id<bool(const std::string& input_file, const std::string& output_file, bool scale_based,
                                 double x_origin, double x_scaler, double y_origin, double y_scaler, double x_min,
                                 double y_min, double x_max, double y_max)>
    transform_plot_file{"transform_plot_file"};
inline constexpr routine_id<void(const std::string& input_file, const std::string& output_file)> update_plot_file{
    "update_plot_file"};
namespace VSK_montage_object {
inline constexpr routine_id<void(datasheet_grid& grid, const montage_fields& fields)> run{"VSK_montage_object.run"};
}
namespace VSK_montage_3D_object {
inline constexpr routine_id<void(datasheet_grid& grid, const montage_3d_fields& fields)> run{
    "VSK_montage_3D_object.run"};
}

} // namespace routine
