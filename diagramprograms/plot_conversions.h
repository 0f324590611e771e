#pragma once
// The plot file conversions of e1_object: a 2D plot file to a Windows
// metafile (VS2D_WMF, VS2D_EMF) or to a raster image (VSK2BMP, VSK2JPG,
// VSK2PNG, VSK2TIFF), each with the options of its settings section.
// The engines are those of plotfile/plot_export.h. Each takes its
// options, read by the command when it starts, and gives back its
// failure (a missing plot file among them, with a text naming the file),
// which the caller shows; nothing is written then.
#include <cstdint>
#include <string>

#include "commands/declared_options.h"
#include "core/io_error.h"
#include "core/raster/raster.h"

struct plot_image_request;

namespace plot_conversions {

// The options of VS2D_WMF or VS2D_EMF; both take their page and AUTOVIEW
// from the section WMF.
struct metafile_options {
    std::string input_file, output_file;
    double page_width = 0, page_height = 0;
    bool autoview = false;
};
inline constexpr option_field<metafile_options> metafile_fields[] = {
    {"INPUT_FILE", &metafile_options::input_file},
    {"OUTPUT_FILE", &metafile_options::output_file},
    {"WMF", "PAGE_WIDTH", &metafile_options::page_width},
    {"WMF", "PAGE_HEIGHT", &metafile_options::page_height},
    {"WMF", "AUTOVIEW", &metafile_options::autoview},
};
// Inline: the plot window reads them for its own export, and it reaches
// the conversion only through the routine registry.
inline metafile_options read_metafile_options(const std::string& section)
{
    metafile_options o;
    read_options(o, metafile_fields, section);
    return o;
}

// The options of a raster conversion's section (VSK2BMP, VSK2TIFF,
// VSK2JPG, VSK2PNG); the keys of the other formats are left as they are.
struct raster_options {
    int32_t format = 1;  // 1 BMP, 2 TIFF, 3 JPEG, 4 PNG
    std::string plot_file, image_file;
    double scale = 0, exaggeration = 0;
    int32_t resolution = 0;
    int32_t bmp_pixel_format = 0;
    int32_t tiff_compression = 0, tiff_format = 0;
    int32_t jpg_quality = 0;
    png_save_settings png;
};
raster_options read_raster_options(int format);

// APPEND_2D: the host copied to the output (unless the output is the
// host), the parasite's records appended to the output, which is then
// shown at zoom 1 on 0.9 of the work area. A failure is given back and
// nothing is shown.
io_error append_2d(const std::string& host, const std::string& parasite, const std::string& output);
// VS2D_WMF (enhanced false) and VS2D_EMF; with AUTOVIEW the metafile is
// opened with the shell's program.
io_error plot_to_metafile(const metafile_options& options, bool enhanced);
// VSK2BMP, VSK2TIFF, VSK2JPG and VSK2PNG.
io_error plot_to_image(const raster_options& options);

// The image request of a raster conversion: the image is R * W / S by
// R * H * E / S pixels (PNG one pixel wider) for scale S, vertical
// exaggeration E and resolution R, drawn at S across and S / E up; bad
// options give their error.
io_result<plot_image_request> image_request_of(const raster_options& options);

// Registers APPEND_2D and the six conversions under their e1_object routine ids.
void register_plot_conversions();

} // namespace plot_conversions
