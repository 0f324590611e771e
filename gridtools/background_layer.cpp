/*
 * Places a picture file in the plot as a stretched raster record, after checking that it exists
 * and can be decoded. Failures are reported through the run context and go no further, so the map
 * being drawn carries on.
 */
#include "gridtools/background_layer.h"

#include <QImage>

#include <filesystem>
#include <stdexcept>

#include "core/raster/raster.h"
#include "core/run_context.h"
#include "gridtools/grid_tool_options.h"
#include "plotfile/compound_writer.h"

void bitmap_plotting_object::draw(g_object& plot, run_context& context) const
{
    if (!plot_background) return;
    context.status("Plotting " + file_name + " (bitmap)...");
    const std::string refused = "Error: The background image [" + file_name + "] cannot be plotted: ";
    std::error_code ec;
    // The error_code overload makes a file system error count as a missing file instead of
    // throwing.
    if (!std::filesystem::is_regular_file(file_name, ec)) {
        context.error(refused + "the file does not exist.");
        return;
    }
    const io_result<QImage> picture = load_picture_file(file_name);
    if (!picture.ok()) {
        context.error(refused + picture.error.text);
        return;
    }
    if (picture.value.isNull()) {
        context.error(refused + "it is not a picture that can be read.");
        return;
    }
    raster_fields raster;
    raster.FileName = file_name;
    raster.Clipped = false;
    raster.ClippingRect = plot_clip_rect{0, 0, 0, 0};
    raster.Border = false;
    raster.BorderLineType = TLineTypeRec{};  // solid, width 1, black
    raster.Stretch = true;
    try {
        // The corners go in as x, y pairs, while the options hold both x values before the y
        // values. The decoded picture served only as a check; the record is made from the file
        // name.
        plot.write_raster_file(-1, x_min, y_min, x_max, y_max, raster, true);
    } catch (const std::exception& e) {
        context.error(refused + e.what());
    }
}

bool draw_background_bitmap(g_object& plot)
{
    bitmap_plotting_object(read_background_options()).draw(plot, program_run_context());
    return true;
}
