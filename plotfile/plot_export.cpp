/*
 * Turns plot files into pictures by replaying them through one canvas renderer. A raster image is
 * drawn in bands on a bitmap of the requested size and then handed to the saver of its kind, while
 * a metafile is painted in one pass. Both routes fill in the renderer with the same helper, so
 * window, scales and corner are treated alike. The raster caller supplies window and pixel size;
 * the metafile route first reads the plot's extents and derives its frame from them. An io_error
 * tests true when it holds a failure, and an empty one means success.
 */
#include "plotfile/plot_export.h"

#include <QFont>
#include <QImage>
#include <QPainter>

#include <cmath>
#include <filesystem>
#include <stdexcept>

#include "core/raster/codecs.h"
#include "core/settings_store.h"
#include "core/status.h"
#include "plotfile/banded_replay.h"
#include "plotfile/compound_writer.h"
#include "plotfile/metafile_device.h"
#include "plotfile/plot_canvas.h"

namespace {

std::string pattern_table() { return read_setting_string("TABLES", "PATTERN_TABLE"); }
std::string symbol_table() { return read_setting_string("TABLES", "SYMBOL_TABLE"); }

io_error missing_plot(const std::string& plot_file)
{
    return {io_error_code::not_found, "The plot file [" + plot_file + "] does not exist."};
}

// The error_code overload returns false instead of throwing when the path cannot be examined, so
// an unreadable path, a directory and an empty name all count as a missing plot.
bool plot_exists(const std::string& plot_file)
{
    std::error_code ec;
    return !plot_file.empty() && std::filesystem::is_regular_file(plot_file, ec);
}

} // namespace

namespace {

// The renderer of replay_onto: the world window at the scales, its
// lower-left corner at the device's.
void set_up_export_renderer(vsk2can_object& renderer, const std::string& plot_file, double x_min, double y_min,
                            double x_max, double y_max, double x_scale, double y_scale, double pixels_per_inch,
                            int device_height, double vertical_exaggeration)
{
    // The window goes in twice, its lower-left corner as plot_min and the whole of it as extents,
    // so a change to one must be made to the other.
    renderer.file_name = plot_file;
    renderer.horizontal_scale = x_scale;
    renderer.vertical_scale = y_scale;
    renderer.pixels_per_inch = pixels_per_inch;
    renderer.device_height = device_height;
    renderer.plot_min_x = x_min;
    renderer.plot_min_y = y_min;
    renderer.keep_extents = true;
    renderer.extents.x_min = x_min;
    renderer.extents.y_min = y_min;
    renderer.extents.x_max = x_max;
    renderer.extents.y_max = y_max;
    renderer.vertical_exaggeration = vertical_exaggeration;
    // Text heights are lengths across a plot at least as wide as it is
    // high: an exaggerated picture stretches the positions, not the
    // letters.
    renderer.text_height_by_x_scale = x_max - x_min >= y_max - y_min;
}

} // namespace

io_error replay_onto(QPainter& painter, const std::string& plot_file, double x_min, double y_min, double x_max,
                     double y_max, double x_scale, double y_scale, double pixels_per_inch, int device_height,
                     double vertical_exaggeration)
{
    vsk2can_object renderer(pattern_table(), symbol_table());
    // The font is set on the caller's painter and not put back here. The painter is only borrowed
    // and must stay active until the replay returns.
    painter.setFont(QFont("Times New Roman"));
    renderer.set_canvas(&painter);
    set_up_export_renderer(renderer, plot_file, x_min, y_min, x_max, y_max, x_scale, y_scale, pixels_per_inch,
                           device_height, vertical_exaggeration);
    return renderer.replay();
}

io_result<plot_extents_info> get_plot_extents(const std::string& plot_file)
{
    if (!plot_exists(plot_file)) return missing_plot(plot_file);
    try {
        g_object plot(pattern_table(), symbol_table());
        if (io_error failure = plot.open_plot(plot_file)) return failure;
        plot_extents_info e;
        e.x_min = plot.extents.x_min;
        e.y_min = plot.extents.y_min;
        e.x_max = plot.extents.x_max;
        e.y_max = plot.extents.y_max;
        // Absolute values keep the sizes from going negative when the extents are reversed.
        // Extents 3 wide and 4 high give a diagonal of 5.
        e.width = std::fabs(e.x_max - e.x_min);
        e.height = std::fabs(e.y_max - e.y_min);
        e.diagonal = std::hypot(e.x_max - e.x_min, e.y_max - e.y_min);
        return e;
    } catch (const std::runtime_error& e) {
        // Only runtime_error and its descendants become a result; others, such as bad_alloc, pass
        // on to the caller.
        return io_error(io_error_code::cannot_read, e.what());
    }
}

// Items 0 to 3 are matched by position; any other value, negative ones included, falls to 32 bits.
int bmp_pixel_format_of_item(int item)
{
    switch (item) {
    case 0: return pf_4bit;
    case 1: return pf_8bit;
    case 2: return pf_16bit;
    case 3: return pf_24bit;
    default: return pf_32bit;
    }
}

io_error render_plot_to_image_file(const plot_image_request& r)
{
    if (!plot_exists(r.plot_file)) return missing_plot(r.plot_file);
    // An unknown kind, say 7, is named BMP here, but the range test below refuses it before the
    // name is used. That test relies on the kinds being consecutive.
    const char* kind_name = r.kind == image_tiff ? "TIFF" : r.kind == image_jpeg ? "JPEG" : r.kind == image_png ? "PNG" : "BMP";
    if (r.kind < image_bmp || r.kind > image_png)
        return {io_error_code::bad_value, "Unknown image kind " + std::to_string(r.kind) + ": saving [" +
                                              r.image_file + "]."};
    // This guards the index into tiff_compression_codes at the save below. Other kinds ignore the
    // item, so a bad one does not stop a PNG.
    if (r.kind == image_tiff &&
        (r.tiff_compression_item < 0 || r.tiff_compression_item >= static_cast<int>(tiff_compression_codes.size())))
        return {io_error_code::bad_value, "Unknown TIFF compression " + std::to_string(r.tiff_compression_item) +
                                              ": saving [" + r.image_file + "]."};
    try {
        QImage bitmap;
        try {
            // The inner catch takes any std::exception, so running out of memory is also reported
            // as a picture too large; the outer catch would let bad_alloc through.
            bitmap = make_raster_bitmap(kind_name, r.width_pixels, r.height_pixels);
        } catch (const std::exception& e) {
            return {io_error_code::too_large, std::string(e.what()) + ": saving [" + r.image_file + "]."};
        }
        if (bitmap.isNull())
            return {io_error_code::bad_value, std::string("The ") + kind_name + " picture is " +
                                                  std::to_string(r.width_pixels) + " x " +
                                                  std::to_string(r.height_pixels) + " pixels: saving [" +
                                                  r.image_file + "]."};
        // Cleared to opaque white and drawn in bands on threads.
        banded_replay_job job;
        job.pattern_file = pattern_table();
        job.symbol_file = symbol_table();
        job.font = QFont("Times New Roman");
        job.background = 0xFFFFFFFFu;
        // The request is captured by reference and only read, so it must outlive the replay. Each
        // renderer is given the height of the whole picture, not that of a band, because positions
        // are measured from the picture's lower edge.
        job.prepare = [&r](vsk2can_object& renderer) {
            set_up_export_renderer(renderer, r.plot_file, r.x_min, r.y_min, r.x_max, r.y_max, r.x_scale, r.y_scale,
                                   r.pixels_per_inch, r.height_pixels, r.vertical_exaggeration);
        };
        // A failed replay returns before any saver is called, so no half-drawn picture is written.
        if (io_error failure = replay_in_bands(bitmap, job)) return failure;
        // Only JPEG can reach the default branch, the kind having been checked above. Its saver
        // reports failure by returning false; for the other three, only a runtime_error counts as
        // failure here.
        switch (r.kind) {
        case image_bmp: save_bitmap_bmp_file(bitmap, r.image_file, r.bmp_pixel_format); break;
        case image_tiff:
            save_bitmap_tiff_file(bitmap, r.image_file, tiff_compression_codes[r.tiff_compression_item],
                                  r.tiff_format_item, r.pixels_per_inch);
            break;
        case image_png: save_bitmap_png_file(bitmap, r.image_file, r.png); break;
        default:
            if (!save_bitmap_file(r.image_file, bitmap, r.jpeg_quality, if_true_colour, tc_lzw, if_true_colour,
                                  pf_24bit))
                return {io_error_code::cannot_write, "Nothing was saved: saving [" + r.image_file + "]."};
            break;
        }
    } catch (const std::runtime_error& e) {
        // This also catches a runtime_error thrown while drawing, which is then reported as
        // cannot_write too.
        return {io_error_code::cannot_write, e.what()};
    }
    return {};
}

// Taking the larger scale makes the frame fit the page both ways. Extents 100 x 50 on a 10 x 10
// page widen to 101 x 50.5, the scales are 10.1 and 5.05, and 10.1 gives 960 x 480 pixels.
metafile_layout layout_metafile_page(const plot_extents_info& e, double page_width, double page_height)
{
    metafile_layout m;
    const double mx = std::fabs(e.x_max - e.x_min) / 200;
    const double my = std::fabs(e.y_max - e.y_min) / 200;
    m.x0 = e.x_min - mx;
    m.x1 = e.x_max + mx;
    m.y0 = e.y_min - my;
    m.y1 = e.y_max + my;
    const double w = std::fabs(m.x1 - m.x0), h = std::fabs(m.y1 - m.y0);
    const float sx = static_cast<float>(w / page_width);
    const float sy = static_cast<float>(h / page_height);
    m.scale = std::max(sx, sy);
    // A plot without any size has scale 0 and keeps 0 x 0 pixels, which the exporter refuses.
    if (m.scale > 0 && std::isfinite(m.scale)) {
        const double px = std::nearbyint(w * metafile_reference_dpi / m.scale);
        const double py = std::nearbyint(h * metafile_reference_dpi / m.scale);
        // Capped before the cast, since converting a double beyond the int range is undefined. The
        // cap still exceeds both of the exporter's limits, so such a frame is refused.
        m.width_pixels = px < 1e9 ? static_cast<int>(px) : 1000000000;
        m.height_pixels = py < 1e9 ? static_cast<int>(py) : 1000000000;
    }
    return m;
}

io_error export_plot_to_metafile(const std::string& plot_file, const std::string& metafile_file, bool enhanced,
                                 double page_width, double page_height)
{
    status_message("Converting " + plot_file + " to " + metafile_file + " ...");
    // The destructor ends the status line on every way out, early returns and exceptions included.
    struct done_at_end {
        ~done_at_end() { status_done(); }
    } done;
    // Written as !(x > 0) so that NaN fails as well. It must come before the layout, which divides
    // by both sizes.
    if (!(page_width > 0) || !(page_height > 0) || !std::isfinite(page_width) || !std::isfinite(page_height))
        return {io_error_code::bad_value, "The page of a metafile must have a width and a height above 0 inches: "
                                          "saving [" + metafile_file + "]."};
    const io_result<plot_extents_info> extents = get_plot_extents(plot_file);
    if (!extents) return extents.error;
    const metafile_layout m = layout_metafile_page(extents.value, page_width, page_height);
    // WMF coordinates are 16-bit.
    const int limit = enhanced ? (1 << 27) : 32767;
    // A page side of 342 inches, when filled, needs 342 * 96 = 32832 pixels: too many for a WMF,
    // accepted for an EMF.
    if (m.width_pixels < 1 || m.height_pixels < 1 || m.width_pixels > limit || m.height_pixels > limit)
        return {io_error_code::too_large, std::string("The ") + (enhanced ? "EMF" : "WMF") + " picture would be " +
                                              std::to_string(m.width_pixels) + " x " +
                                              std::to_string(m.height_pixels) + " pixels: saving [" +
                                              metafile_file + "]."};
    metafile_device device(enhanced ? metafile_kind::emf : metafile_kind::wmf, m.width_pixels, m.height_pixels);
    try {
        // The painter lives inside the try block and the device outside it, so painting has ended
        // by the time the device is saved.
        QPainter painter(&device);
        painter.setClipRect(QRect(0, 0, m.width_pixels, m.height_pixels));
        // The device's own resolution: the frame above is measured in it.
        if (io_error failure = replay_onto(painter, plot_file, m.x0, m.y0, m.x1, m.y1, m.scale, m.scale,
                                           device.logicalDpiX(), m.height_pixels, 1.0))
            return failure;
    } catch (const std::runtime_error& e) {
        return {io_error_code::cannot_read, e.what()};
    }
    return device.save(metafile_file);
}
