// The main window's picture and shapefile exports: the view drawn again
// off screen in tiles at the size asked for, saved in the chosen format,
// and the chosen objects' triangles written as a shapefile.
#include <GL/gl.h>

#include <QApplication>
#include <QImage>
#include <QLabel>
#include <QOpenGLContext>

#include <cmath>
#include <filesystem>
#include <stdexcept>

#include "core/message_box.h"
#include "viewer/scene/draw_shape.h"
#include "viewer/scene/scene_object.h"
#include "viewer/window/ui/export_dialogs.h"
#include "viewer/window/ui/gl_fonts.h"
#include "viewer/window/ui/gl_panel.h"
#include "viewer/window/ui/main_window.h"
#include "viewer/window/ui/offscreen_tiles.h"
#include "viewer/window/ui/viewer_settings.h"
#include "viewer/window/view_export.h"

namespace {

const char* const exports_section = "Exports";

} // namespace

int& picture_export_max_viewport()
{
    static int limit = 0;
    return limit;
}

bool TVistral3D::RenderPicture(int width, int height, int32_t background, QImage& picture)
{
    const auto status = [this](const std::string& text) {
        if (StatusLbl != nullptr) StatusLbl->setText(QString::fromStdString(text));
    };
    // Bitmap fonts grow with the output.
    const int panel_height = std::max(OpenGL->height(), 1);
    main_window_font_scale() = static_cast<float>(height) / static_cast<float>(panel_height);
    const unsigned screen_lists = label_lists_;
    // Every frame clears to the picture's background.
    const int32_t screen_background = scene_.background_color;
    scene_.background_color = background;
    offscreen_ = true;
    offscreen_render_steps steps;
    steps.status = status;
    steps.setup = [this] {
        label_lists_ =
            build_bitmap_font_lists("Arial", static_cast<int>(std::lround(20 * main_window_font_scale())));
    };
    steps.teardown = [this, screen_lists] {
        if (label_lists_ != 0 && label_lists_ != screen_lists) glDeleteLists(label_lists_, 94);
        label_lists_ = screen_lists;
    };
    steps.draw = [this](const view_tile&) { RenderScene(); };
    bool ok = true;
    try {
        OpenGL->makeCurrent();
        picture = render_offscreen_tiles(width, height, picture_export_max_viewport(), background, OpenGL->prxNear,
                                         OpenGL->prxFar, steps, OpenGL->context());
    } catch (const std::exception& e) {
        message_box(dialog_kind::error, std::string(e.what()) + " - unable to create output bitmap.");
        picture = QImage();
        ok = false;
    }
    label_lists_ = screen_lists;
    scene_.background_color = screen_background;
    main_window_font_scale() = 1.0f;
    offscreen_ = false;
    OpenGL->makeCurrent();
    return ok;
}

void TVistral3D::ExportPicture(int mode)
{
    bitmap_export_values v;
    v.mode = mode;
    v.folder = current_folder_;
    v.width = OpenGL->width();
    v.height = OpenGL->height();
    v.background = scene_.background_color;
    v.bmp_format = settings_->ReadInteger(exports_section, "BMP Format", 6);
    v.jpeg_quality = settings_->ReadInteger(exports_section, "JPEG Quality", 80);
    v.png_progressive = settings_->ReadBool(exports_section, "PNG Progressive", false);
    v.png_transparent = settings_->ReadBool(exports_section, "PNG Transparent", false);
    v.png_compression = settings_->ReadInteger(exports_section, "PNG Compression", 0);
    v.png_transparent_colour = scene_.background_color;
    v.tiff_compression = settings_->ReadInteger(exports_section, "Tiff Compresion", 1);
    v.tiff_colour_format = settings_->ReadInteger(exports_section, "Tiff Color Format", 5);
    if (!run_bitmap_export_dialog(v)) return;

    QApplication::setOverrideCursor(Qt::WaitCursor);
    QImage picture;
    if (RenderPicture(v.width, v.height, v.background, picture)) {
        view_image_settings s;
        s.kind = static_cast<view_image_kind>(std::clamp(mode, 0, 3));
        s.bmp_format = v.bmp_format;
        s.jpeg_quality = v.jpeg_quality;
        s.png_progressive = v.png_progressive;
        s.png_transparent = v.png_transparent;
        s.png_transparent_colour = v.png_transparent_colour;
        s.png_compression = v.png_compression;
        s.tiff_compression = v.tiff_compression;
        s.tiff_colour_format = v.tiff_colour_format;
        static const char* const saving[] = {"Saving bitmap to disk...", "Saving JPEG to disk...",
                                             "Saving Png to disk...", "Saving TIFF to disk..."};
        if (StatusLbl != nullptr) StatusLbl->setText(saving[static_cast<int>(s.kind)]);
        try {
            save_view_image(picture, v.file_name, s);
        } catch (const std::exception& e) {
            message_box(dialog_kind::error, e.what());
        }
    }
    if (StatusLbl != nullptr) StatusLbl->clear();
    // The format values are kept, also after a failure.
    settings_->WriteInteger(exports_section, "BMP Format", v.bmp_format);
    settings_->WriteInteger(exports_section, "JPEG Quality", v.jpeg_quality);
    settings_->WriteBool(exports_section, "PNG Progressive", v.png_progressive);
    settings_->WriteBool(exports_section, "PNG Transparent", v.png_transparent);
    settings_->WriteInteger(exports_section, "PNG Compression", v.png_compression);
    settings_->WriteInteger(exports_section, "Tiff Compresion", v.tiff_compression);
    settings_->WriteInteger(exports_section, "Tiff Color Format", v.tiff_colour_format);
    QApplication::restoreOverrideCursor();
    Redraw();
}

void TVistral3D::IsoSurfaceESRIShape1Click()
{
    std::vector<shape_export_entry> entries;
    for (scene_node* node : shape_export_candidates(scene_.tree.data_node()))
        entries.push_back({node->text + " - " + kind_display_names(node->object->Kind), node});
    if (entries.empty()) {
        message_box(dialog_kind::warning, "No Iso-Surface entities are available for export.");
        return;
    }
    std::string folder = current_folder_, layer;
    if (!run_shape_export_dialog(entries, folder, layer)) return;
    if (layer.empty()) {
        message_box(dialog_kind::error, "Error creating .shp - the layer has no name.");
        return;
    }
    std::vector<scene_node*> chosen;
    for (const shape_export_entry& e : entries) chosen.push_back(static_cast<scene_node*>(e.data));
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const std::string file = (std::filesystem::path(folder) / layer).string();
    const io_error error = export_scene_shapes(file, chosen);
    QApplication::restoreOverrideCursor();
    if (error) message_box(dialog_kind::error, "Error creating " + layer + ".shp - " + error.text);
}
