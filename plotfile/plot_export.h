#pragma once
// Whole plot files out to pictures: the plot's extents, a raster image
// (BMP, TIFF, JPEG, PNG) drawn through the canvas renderer onto one
// 32-bit bitmap, and a Windows metafile (WMF or EMF) drawn through the
// same renderer onto a metafile device (metafile_device.h). The plot
// window's export menu and the conversion commands call them.
//
// Failures come back as io_error texts that name the file: a missing or
// damaged plot, libraries that cannot be opened, a picture too large to
// make (with its pixel size), a save that failed.
#include <cstdint>
#include <string>

#include "core/io_error.h"
#include "core/raster/raster.h"

class QPainter;

struct plot_extents_info {
    double x_min = 0, y_min = 0, x_max = 0, y_max = 0;
    double width = 0;     // |x max - x min|
    double height = 0;    // |y max - y min|
    double diagonal = 0;  // from (x min, y min) to (x max, y max)
};

// The extents record of the plot file, with the pattern and symbol
// libraries of TABLES PATTERN_TABLE and SYMBOL_TABLE.
io_result<plot_extents_info> get_plot_extents(const std::string& plot_file);

// Replays the plot through the canvas renderer (with the TABLES libraries
// and the font "Times New Roman") onto the painter: the world window
// (x_min, y_min) - (x_max, y_max) at the scales (plot units per inch), its
// lower-left corner at the device's, device_height pixels high.
io_error replay_onto(QPainter& painter, const std::string& plot_file, double x_min, double y_min, double x_max,
                     double y_max, double x_scale, double y_scale, double pixels_per_inch, int device_height,
                     double vertical_exaggeration = 1);

// Image kinds of render_plot_to_image_file.
enum plot_image_kind : int { image_bmp = 1, image_tiff = 2, image_jpeg = 3, image_png = 4 };

// Everything render_plot_to_image_file needs, by name.
struct plot_image_request {
    std::string plot_file;
    std::string image_file;
    int kind = image_bmp;
    int width_pixels = 0;
    int height_pixels = 0;
    double x_scale = 1;  // plot units per inch
    double y_scale = 1;
    int pixels_per_inch = 96;
    // The plot window drawn: its lower-left corner sits at the image's.
    double x_min = 0, y_min = 0, x_max = 0, y_max = 0;
    double vertical_exaggeration = 1;
    // BMP: the pixel format of the file (core/raster/raster.h).
    int bmp_pixel_format = pf_24bit;
    // TIFF: the position in tiff_compression_names and the image format.
    int tiff_compression_item = 4;
    int tiff_format_item = if_true_colour;
    // JPEG: quality 1 to 100.
    int jpeg_quality = 80;
    png_save_settings png;
};

// The BMP pixel formats of the export dialog's items: 4, 8, 16, 24 and
// 32 bits a pixel.
int bmp_pixel_format_of_item(int item);

// Draws the plot onto a bitmap of the request's size cleared to opaque
// white and saves it as the kind says (JPEG through the writer that the
// image file's extension chooses).
io_error render_plot_to_image_file(const plot_image_request& request);

// The frame of a metafile export: the plot's extents widened by 1/200 on
// each side, one scale for both axes (the larger of widened width / page
// width and widened height / page height, in single precision), and the
// frame in pixels of the 96-an-inch reference device.
struct metafile_layout {
    double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    float scale = 1;
    int width_pixels = 0;
    int height_pixels = 0;
};
metafile_layout layout_metafile_page(const plot_extents_info& extents, double page_width, double page_height);

// Writes the plot as a WMF (enhanced false) or an EMF of the page size in
// inches, with status lines around the work.
io_error export_plot_to_metafile(const std::string& plot_file, const std::string& metafile_file, bool enhanced,
                                 double page_width, double page_height);
