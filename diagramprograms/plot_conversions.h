#pragma once
// The plot file conversions of e1_object: a 2D plot file to a Windows
// metafile (VS2D_WMF, VS2D_EMF) or to a raster image (VSK2BMP, VSK2JPG,
// VSK2PNG, VSK2TIFF), each with the options of its settings section.
// The engines are those of plotfile/plot_export.h. A failure (a missing
// plot file among them) is shown as an error naming the file and gives
// false; nothing is written then.
#include <string>

#include "core/io_error.h"

struct plot_image_request;

namespace plot_conversions {

// APPEND_2D: the host copied to the output (unless the output is the
// host), the parasite's records appended to the output, which is then
// shown at zoom 1 on 0.9 of the work area. A failure is shown and gives
// false.
bool append_2d(const std::string& host, const std::string& parasite, const std::string& output);
bool plot_to_wmf();
bool plot_to_emf();
bool plot_to_bmp();
bool plot_to_jpg();
bool plot_to_png();
bool plot_to_tiff();

// The image request of a raster conversion from the settings of its
// section: format 1 BMP, 2 TIFF, 3 JPEG, 4 PNG. The image is
// R * W / S by R * H * E / S pixels (PNG one pixel wider) for scale S,
// vertical exaggeration E and resolution R, drawn at S across and S / E
// up; bad settings give their error.
io_result<plot_image_request> image_request_from_settings(int format);

// Registers APPEND_2D and the six conversions under their e1_object routine ids.
void register_plot_conversions();

} // namespace plot_conversions
