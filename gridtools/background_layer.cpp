#include "gridtools/background_layer.h"

#include <QImage>

#include <filesystem>
#include <stdexcept>

#include "core/message_box.h"
#include "core/raster/raster.h"
#include "core/settings_store.h"
#include "core/status.h"
#include "plotfile/compound_writer.h"

bitmap_plotting_object::bitmap_plotting_object()
{
    plot_background = read_setting_boolean("BACKGROUND", "PLOT_BACKGROUND");
    file_name = read_setting_string("BACKGROUND", "FILE_NAME");
    x_min = read_setting_real("RECTANGLE_DIMENSIONS", "X_MIN");
    x_max = read_setting_real("RECTANGLE_DIMENSIONS", "X_MAX");
    y_min = read_setting_real("RECTANGLE_DIMENSIONS", "Y_MIN");
    y_max = read_setting_real("RECTANGLE_DIMENSIONS", "Y_MAX");
}

void bitmap_plotting_object::draw(g_object& plot) const
{
    if (!plot_background) return;
    status_message("Plotting " + file_name + " (bitmap)...");
    const std::string refused = "Error: The background image [" + file_name + "] cannot be plotted: ";
    std::error_code ec;
    if (!std::filesystem::is_regular_file(file_name, ec)) {
        message_box(dialog_kind::error, refused + "the file does not exist.");
        return;
    }
    const io_result<QImage> picture = load_picture_file(file_name);
    if (!picture.ok()) {
        message_box(dialog_kind::error, refused + picture.error.text);
        return;
    }
    if (picture.value.isNull()) {
        message_box(dialog_kind::error, refused + "it is not a picture that can be read.");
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
        plot.write_raster_file(-1, x_min, y_min, x_max, y_max, raster, true);
    } catch (const std::exception& e) {
        message_box(dialog_kind::error, refused + e.what());
    }
}

bool draw_background_bitmap(g_object& plot)
{
    bitmap_plotting_object().draw(plot);
    return true;
}
