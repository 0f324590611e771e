#include "diagramprograms/plot_conversions.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <system_error>

#include "commands/program_routines.h"
#include "core/error_object.h"
#include "core/file_routines.h"
#include "core/raster/raster.h"
#include "core/settings_store.h"
#include "diagramprograms/e1_object.h"
#include "diagramprograms/routine_ids.h"
#include "plotfile/diagram_writer.h"
#include "plotfile/plot_export.h"

namespace plot_conversions {

namespace {

bool metafile_conversion(const std::string& section, bool enhanced)
{
    // Both kinds take their page from the section WMF.
    const double page_width = read_setting_real("WMF", "PAGE_WIDTH");
    const double page_height = read_setting_real("WMF", "PAGE_HEIGHT");
    const std::string input = read_setting_string(section, "INPUT_FILE");
    const std::string output = read_setting_string(section, "OUTPUT_FILE");
    if (io_error failure = export_plot_to_metafile(input, output, enhanced, page_width, page_height)) {
        show_io_error(failure);
        return false;
    }
    if (read_setting_boolean("WMF", "AUTOVIEW"))
        if (const auto* open = find_routine(routine::open_with_shell)) (*open)(output);
    return true;
}

// The keys of one raster conversion's section.
struct raster_section {
    const char* section;
    const char* prefix;  // BMP_, JPG_, PNG_, TIFF_
    const char* image_key;
};

const raster_section& raster_section_of(int format)
{
    static const raster_section sections[] = {
        {"VSK2BMP", "BMP_", "BMP_FILE_NAME"},
        {"VSK2TIFF", "TIFF_", "TIFF_FILE_NAME"},
        {"VSK2JPG", "JPG_", "JPG_FILE_NAME"},
        {"VSK2PNG", "PNG_", "PNG_FILE_NAME"},
    };
    return sections[std::clamp(format, 1, 4) - 1];
}

// BMP_PIXEL_FORMAT 0 to 5: 4, 8, 15, 16, 24 and 32 bits a pixel.
constexpr int bmp_formats[] = {pf_4bit, pf_8bit, pf_15bit, pf_16bit, pf_24bit, pf_32bit};

io_error bad_setting(const std::string& section, const std::string& key, const std::string& what)
{
    return {io_error_code::bad_value, section + " " + key + " " + what + "."};
}

int to_pixels(double v) { return v >= 0 && v < 2e9 ? static_cast<int>(std::nearbyint(v)) : -1; }

bool raster_conversion(int format)
{
    const io_result<plot_image_request> request = image_request_from_settings(format);
    io_error failure = request.error;
    if (!failure) failure = render_plot_to_image_file(request.value);
    if (failure) {
        show_io_error(failure);
        return false;
    }
    return true;
}

} // namespace

io_result<plot_image_request> image_request_from_settings(int format)
{
    const raster_section& s = raster_section_of(format);
    const std::string prefix = s.prefix;
    const double scale = read_setting_real(s.section, prefix + "SCALE");
    const double exaggeration = read_setting_real(s.section, prefix + "VERT_EXAG");
    const int resolution = read_setting_integer(s.section, prefix + "RESOLUTION");
    plot_image_request r;
    r.plot_file = read_setting_string(s.section, "VSK_FILE_NAME");
    r.image_file = read_setting_string(s.section, s.image_key);
    r.kind = format;
    if (!(scale > 0) || !std::isfinite(scale)) return bad_setting(s.section, prefix + "SCALE", "must be above 0");
    if (!(exaggeration > 0) || !std::isfinite(exaggeration))
        return bad_setting(s.section, prefix + "VERT_EXAG", "must be above 0");
    if (resolution < 1) return bad_setting(s.section, prefix + "RESOLUTION", "must be at least 1");

    const io_result<plot_extents_info> extents = get_plot_extents(r.plot_file);
    if (!extents) return extents.error;
    const plot_extents_info& e = extents.value;
    r.x_min = e.x_min;
    r.y_min = e.y_min;
    r.x_max = e.x_max;
    r.y_max = e.y_max;
    r.x_scale = scale;
    r.y_scale = scale / exaggeration;
    r.vertical_exaggeration = exaggeration;
    r.pixels_per_inch = resolution;
    // The height follows the vertical scale for every format, so the
    // exaggerated plot is drawn whole.
    r.width_pixels = to_pixels(resolution * e.width / scale) + (format == image_png ? 1 : 0);
    r.height_pixels = to_pixels(resolution * e.height * exaggeration / scale);
    if (r.width_pixels < 1 || r.height_pixels < 1)
        return io_error(io_error_code::too_large,
                        "The picture of [" + r.plot_file + "] at " + s.section + " " + prefix + "SCALE " +
                            std::to_string(scale) + " would be " + std::to_string(r.width_pixels) + " x " +
                            std::to_string(r.height_pixels) + " pixels: saving [" + r.image_file + "].");

    switch (format) {
    case image_bmp: {
        const int item = read_setting_integer(s.section, "BMP_PIXEL_FORMAT");
        if (item < 0 || item > 5) return bad_setting(s.section, "BMP_PIXEL_FORMAT", "must be 0 to 5");
        r.bmp_pixel_format = bmp_formats[item];
        break;
    }
    case image_tiff:
        r.tiff_compression_item = read_setting_integer(s.section, "TIFF_COMPRESSION");
        r.tiff_format_item = read_setting_integer(s.section, "TIFF_FORMAT");
        if (r.tiff_compression_item < 0 || r.tiff_compression_item >= static_cast<int>(tiff_compression_codes.size()))
            return bad_setting(s.section, "TIFF_COMPRESSION", "must be 0 to 4");
        if (r.tiff_format_item < if_black_white || r.tiff_format_item > if_true_colour)
            return bad_setting(s.section, "TIFF_FORMAT", "must be 0 to 5");
        break;
    case image_jpeg:
        r.jpeg_quality = read_setting_integer(s.section, "JPG_QUALITY");
        if (r.jpeg_quality < 1 || r.jpeg_quality > 100) return bad_setting(s.section, "JPG_QUALITY", "must be 1 to 100");
        break;
    default: r.png = read_png_save_settings(); break;
    }
    return r;
}

// Whether two paths name one file: the same text, or one existing file.
bool same_plot_file(const std::string& a, const std::string& b)
{
    if (a == b) return true;
    std::error_code error;
    return std::filesystem::equivalent(a, b, error) && !error;
}

bool append_2d(const std::string& host, const std::string& parasite, const std::string& output)
{
    // The output starts as a copy of the host unless it is the host.
    if (!same_plot_file(host, output)) {
        if (io_error failure = copy_file(host, output)) {
            show_io_error(failure);
            return false;
        }
    }
    if (io_error failure = append_plot_file(output, parasite)) {
        show_io_error(failure);
        return false;
    }
    if (const auto* show = find_routine(routine::show_plot_window)) (*show)(output, 0.9, 0.9, 1.0);
    return true;
}

bool plot_to_wmf() { return metafile_conversion("VS2D_WMF", false); }
bool plot_to_emf() { return metafile_conversion("VS2D_EMF", true); }
bool plot_to_bmp() { return raster_conversion(image_bmp); }
bool plot_to_tiff() { return raster_conversion(image_tiff); }
bool plot_to_jpg() { return raster_conversion(image_jpeg); }
bool plot_to_png() { return raster_conversion(image_png); }

void register_plot_conversions()
{
    namespace E = routine::e1_object;
    register_routine(E::append_2d, [](const std::string& host, const std::string& parasite, const std::string& output) {
        e1_object().append_2d(host, parasite, output);
    });
    register_routine(E::plot_to_wmf, [] { plot_to_wmf(); });
    register_routine(E::plot_to_emf, [] { plot_to_emf(); });
    register_routine(E::plot_to_bmp, [] { plot_to_bmp(); });
    register_routine(E::plot_to_jpg, [] { plot_to_jpg(); });
    register_routine(E::plot_to_png, [] { plot_to_png(); });
    register_routine(E::plot_to_tiff, [] { plot_to_tiff(); });
}

} // namespace plot_conversions

bool e1_object::append_2d(const std::string& host, const std::string& parasite, const std::string& output)
{
    return plot_conversions::append_2d(host, parasite, output);
}
