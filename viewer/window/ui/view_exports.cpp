// The main window's picture and shapefile exports: the view drawn again
// off screen in tiles at the size asked for, saved in the chosen format,
// and the chosen objects' triangles written as a shapefile.
#include <GL/gl.h>

#include <QApplication>
#include <QDesktopServices>
#include <QUrl>
#include <QImage>
#include <QLabel>
#include <QOpenGLContext>
#include <QPainter>
#include <QPrinter>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <stdexcept>

#include "core/message_box.h"
#include "core/raster/raster.h"
#include "viewer/scene/avi_writer.h"
#include "viewer/scene/draw_shape.h"
#include "viewer/scene/dxf_import.h"
#include "viewer/scene/morph_models.h"
#include "viewer/scene/scene_services.h"
#include "viewer/window/viewer_temp_files.h"
#include "viewer/scene/scene_object.h"
#include "viewer/window/ui/export_dialogs.h"
#include "viewer/window/ui/gl_fonts.h"
#include "viewer/window/ui/gl_panel.h"
#include "viewer/window/ui/main_window.h"
#include "viewer/window/ui/offscreen_tiles.h"
#include "viewer/window/ui/viewer_settings.h"
#include "viewer/window/view_export.h"
#include "platform/safe_file_write.h"

namespace {

const char* const exports_section = "Exports";

} // namespace

// A limit on the tile size shared by picture export and printing. 0 means no limit is set here;
// PrintBtnClick uses a positive value as both the largest width and the largest height.
int& picture_export_max_viewport()
{
    static int limit = 0;
    return limit;
}

// Borrows the window's own scene state for the picture: font scale, background, label lists and
// the off-screen flag are changed, RenderScene is run through the tile renderer's callbacks, and
// everything is put back. On a standard exception the user is told, the picture is set to a null
// image and the result is false, so callers need no message of their own.
bool TVistral3D::RenderPicture(int width, int height, int32_t background, QImage& picture)
{
    const auto status = [this](const std::string& text) {
        if (StatusLbl != nullptr) StatusLbl->setText(QString::fromStdString(text));
    };
    // Bitmap fonts grow with the output.
    const int panel_height = std::max(OpenGL->height(), 1);
    // A picture 2400 high from a panel 800 high gives 3.0, and setup below then builds a font of
    // size 60 instead of 20. The panel height is at least 1, which avoids a division by zero.
    main_window_font_scale() = static_cast<float>(height) / static_cast<float>(panel_height);
    // The screen's lists are set aside, not deleted, because the window draws with them again
    // afterwards.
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
        // Deletes only what setup built. A value of 0 or the screen's own lists means there is
        // nothing of the picture's to free.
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
    // Repeats teardown's restore, which covers an exception on a path where teardown did not run.
    label_lists_ = screen_lists;
    scene_.background_color = screen_background;
    main_window_font_scale() = 1.0f;
    offscreen_ = false;
    // The tile renderer may have left another context current, and the window's later GL calls
    // need the panel's.
    OpenGL->makeCurrent();
    return ok;
}

// Seeds the dialog from the view's size, the current folder and the stored settings, then renders
// and saves the picture. Cancelling returns before a setting, the cursor or the scene is touched.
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
    // Starts as the scene's background and is not stored, unlike the other PNG values.
    v.png_transparent_colour = scene_.background_color;
    // The key must stay spelled exactly as in the write below, or the stored value is no longer
    // found.
    v.tiff_compression = settings_->ReadInteger(exports_section, "Tiff Compresion", 1);
    v.tiff_colour_format = settings_->ReadInteger(exports_section, "Tiff Color Format", 5);
    if (!run_bitmap_export_dialog(v)) return;

    QApplication::setOverrideCursor(Qt::WaitCursor);
    QImage picture;
    if (RenderPicture(v.width, v.height, v.background, picture)) {
        view_image_settings s;
        // Modes outside 0 to 3 are pulled to the nearest end, so 7 saves as TIFF. The clamp also
        // keeps the index into the status texts within bounds; their order has to follow
        // view_image_kind.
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

// Offers the exportable nodes in a dialog, which edits the list in place: whatever it leaves in
// entries is exported.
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
    // With an empty name the path built below would point at the folder itself.
    if (layer.empty()) {
        message_box(dialog_kind::error, "Error creating .shp - the layer has no name.");
        return;
    }
    std::vector<scene_node*> chosen;
    // The cast is valid because the loop above stored scene_node pointers as the data.
    for (const shape_export_entry& e : entries) chosen.push_back(static_cast<scene_node*>(e.data));
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // The path carries no extension; the error message adds .shp on its own.
    const std::string file = (std::filesystem::path(folder) / layer).string();
    const io_error error = export_scene_shapes(file, chosen);
    QApplication::restoreOverrideCursor();
    if (error) message_box(dialog_kind::error, "Error creating " + layer + ".shp - " + error.text);
}

// ---- Rotation movie ----

namespace {

// A folder of its own for one movie's frames (mode 0700, made
// exclusively); empty when it cannot be made.
std::string private_frame_folder()
{
    const std::string parent = viewer_temp_folder();
    if (parent.empty()) return {};
    // Appended without a separator, so the parent's name must already end in one. mkdtemp
    // overwrites the six X characters in place, which is why the string is not const.
    std::string pattern = parent + "movieXXXXXX";
    if (::mkdtemp(pattern.data()) == nullptr) return {};
    return pattern + "/";
}

// Pads to at least four digits so that names sort in frame order: 7 gives 0007. Longer numbers are
// not cut, so 12345 stays as it is.
std::string four_digits(int n)
{
    char text[16];
    std::snprintf(text, sizeof text, "%04d", n);
    return text;
}

} // namespace

// Reads the frame just drawn back from GL and returns it as the bytes of a BMP file. An empty
// string means failure, and RecordMovie turns that into its own error.
std::string TVistral3D::GrabViewBitmap()
{
    OpenGL->makeCurrent();
    // GL counts device pixels while the widget's size is in logical ones, hence the pixel ratio.
    const int width = capture_width(OpenGL->width() * OpenGL->devicePixelRatio());
    const int height = OpenGL->height() * OpenGL->devicePixelRatio();
    if (width <= 0 || height <= 0) return {};
    glFinish();
    // Pack settings are context state that other code may have changed, so all four are set. With
    // alignment 4 each row is padded to a multiple of 4 bytes, but the buffer below has no room
    // for padding. The width must therefore be a multiple of 4: 800 pixels take 2400 bytes, while
    // 801 would take 2404 instead of 2403.
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
    glPixelStorei(GL_PACK_ROW_LENGTH, 0);
    glPixelStorei(GL_PACK_SKIP_ROWS, 0);
    glPixelStorei(GL_PACK_SKIP_PIXELS, 0);
    std::vector<unsigned char> pixels(static_cast<size_t>(width) * static_cast<size_t>(height) * 3);
    // Rows arrive bottom first, as GL's origin is the lower left corner.
    glReadPixels(0, 0, width, height, GL_RGB, GL_UNSIGNED_BYTE, pixels.data());
    if (const GLenum code = glGetError(); code != GL_NO_ERROR) {
        message_box(dialog_kind::error, "Unable to read pixels - " + gl_error_message("", code));
        return {};
    }
    try {
        return bmp_file_image(pixels, width, height);
    } catch (const std::exception& e) {
        message_box(dialog_kind::error, std::string(e.what()) + " - error writing bitmap");
        return {};
    }
}

// Draws, grabs and writes one frame at a time until advance returns false or an error occurs, then
// brings the frames to one size and, if asked, joins them into an AVI. Returns the first error's
// text, or an empty string on success. Without an AVI the frames are the result and stay in the
// user's folder.
std::string TVistral3D::RecordMovie(const movie_output& m, const std::function<bool(int frame)>& advance)
{
    // Rounded down to a multiple of 4, so 803 becomes 800.
    const int frame_width = OpenGL->width() / 4 * 4, frame_height = OpenGL->height() / 4 * 4;
    const std::string folder = m.create_avi ? private_frame_folder() : std::string();
    std::vector<std::string> frames;
    std::string error;
    if (m.create_avi && folder.empty()) error = "No temporary folder for the frames";
    // advance is not called for frame 1, which shows the view as the caller left it; its first
    // call gets 2. Once an error is set, the loop ends without another call.
    for (int q = 1; error.empty() && (q == 1 || advance(q)); ++q) {
        if (StatusLbl != nullptr) StatusLbl->setText(QString::fromStdString(" Frame " + std::to_string(q)));
        OpenGL->makeCurrent();
        // A frame that does not draw is left out, but the counter still moves on, so the file
        // numbers then have a gap.
        if (!RenderScene()) continue;
        QApplication::processEvents();
        const std::string bitmap = GrabViewBitmap();
        // AVI frames need no padded numbers because the frames vector keeps their order. For loose
        // pictures the folder and prefix are joined directly, so the folder must end in a
        // separator.
        const std::string file = m.create_avi ? folder + "Frame" + std::to_string(q) + ".bmp"
                                              : m.folder + m.prefix + four_digits(q) + ".bmp";
        try {
            if (bitmap.empty()) throw std::runtime_error("The view could not be read");
            // The grabbed bytes already are a BMP for format 6 and go out unchanged; other formats
            // are decoded and converted first. An AVI takes the direct way whatever the format.
            if (m.create_avi || m.pixel_format == 6) {
                if (const std::string why = write_file_safely(file, bitmap); !why.empty())
                    throw std::runtime_error("The file could not be written: " + why);
            } else {
                QImage image;
                image.loadFromData(reinterpret_cast<const uchar*>(bitmap.data()), static_cast<int>(bitmap.size()),
                                   "BMP");
                save_bitmap_bmp_file(image, file, m.pixel_format);
            }
            frames.push_back(file);
            if (StatusLbl != nullptr)
                StatusLbl->setText(QString::fromStdString(" Frame " + std::to_string(q) + " written"));
        } catch (const std::exception& e) {
            error = std::string(e.what()) + ": Unable to create the frame [" + file + "].";
        }
    }
    // Runs even after a failed frame: if frame 5 fails, the first four still become a movie. The
    // checks on error keep the earlier message from being replaced.
    try {
        if (!frames.empty()) fit_movie_frames(frames, frame_width, frame_height, m.create_avi ? 6 : m.pixel_format);
        if (m.create_avi && !frames.empty()) write_movie_from_frames(m.avi_file, m.rate, frames);
    } catch (const scene_error& e) {
        if (error.empty()) error = e.text();
    } catch (const std::exception& e) {
        if (error.empty()) error = e.what();
    }
    if (m.create_avi) {
        // The frames were the command's own.
        std::error_code ec;
        // Must follow the writing of the movie, which reads these files. The error code form does
        // not throw when the removal fails.
        if (!folder.empty()) std::filesystem::remove_all(folder, ec);
        if (error.empty() && m.play) QDesktopServices::openUrl(QUrl::fromLocalFile(QString::fromStdString(m.avi_file)));
    }
    if (StatusLbl != nullptr) StatusLbl->clear();
    return error;
}

// Records the view turning about a chosen axis. The view's real rotation is changed during the
// recording and restored afterwards.
void TVistral3D::Animate1Click()
{
    const char* const avi = "AVI";
    const view_matrix saved_rotation = view_.rotation;
    rotation_values r;
    r.folder = current_folder_;
    r.frames = settings_->ReadInteger(avi, "Frames", 18);
    r.rate = settings_->ReadInteger(avi, "Rate", 2);
    r.degrees = settings_->ReadFloat(avi, "Degrees", -10.0);
    r.pixel_format = settings_->ReadBool(avi, "True Color", true) ? 6 : 3;
    r.create_avi = settings_->ReadBool(avi, "Create AVI", true);
    r.play = settings_->ReadBool(avi, "AutoPlay", false);
    r.prefix = settings_->ReadString(avi, "Prefix", "Frame");
    if (!run_rotation_dialog(r)) return;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // Stored before the recording, so the choices survive one that fails.
    settings_->WriteInteger(avi, "Frames", r.frames);
    settings_->WriteInteger(avi, "Rate", r.rate);
    settings_->WriteFloat(avi, "Degrees", r.degrees);
    settings_->WriteBool(avi, "True Color", r.pixel_format == 6);
    settings_->WriteBool(avi, "Create AVI", r.create_avi);
    settings_->WriteBool(avi, "AutoPlay", r.play);
    settings_->WriteString(avi, "Prefix", r.prefix);
    const TVertex3d axis{r.axis[0], r.axis[1], r.axis[2]};
    // Filled by position, so the order must match the fields of movie_output; SaveMorphMovie does
    // the same.
    const movie_output m{r.create_avi, r.avi_file, r.folder, r.prefix, r.pixel_format, r.rate, r.play};
    std::string error;
    // RecordMovie draws frame 1 without asking, so a count of 0 has to be stopped here.
    if (r.frames > 0) {
        error = RecordMovie(m, [&](int q) {
            // Each frame turned further than the one before.
            view_.apply_incremental(rotation_about_axis(axis, r.degrees));
            return q <= r.frames;
        });
    }
    view_.rotation = saved_rotation;
    QApplication::restoreOverrideCursor();
    if (!error.empty()) message_box(dialog_kind::error, error);
    Redraw();
}

// Records a model's sequence by stepping it with NextFrame until that returns false. It shares the
// AVI settings with the rotation movie, so a change in one shows up in the other.
void TVistral3D::SaveMorphMovie(T3DMorphModel& model)
{
    const char* const avi = "AVI";
    morph_movie_values v;
    v.folder = current_folder_;
    v.rate = settings_->ReadInteger(avi, "Rate", 2);
    v.pixel_format = settings_->ReadBool(avi, "True Color", true) ? 6 : 3;
    v.create_avi = settings_->ReadBool(avi, "Create AVI", true);
    v.play = settings_->ReadBool(avi, "AutoPlay", false);
    v.prefix = settings_->ReadString(avi, "Prefix", "Frame");
    if (!run_morph_movie_dialog(v)) return;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    settings_->WriteInteger(avi, "Rate", v.rate);
    settings_->WriteBool(avi, "True Color", v.pixel_format == 6);
    settings_->WriteBool(avi, "Create AVI", v.create_avi);
    settings_->WriteBool(avi, "AutoPlay", v.play);
    settings_->WriteString(avi, "Prefix", v.prefix);
    // The model has to be rewound and coloured before recording, because frame 1 is drawn without
    // a call to NextFrame.
    model.Rewind();
    model.BuildColorTable();
    model.ApplyColors();
    const movie_output m{v.create_avi, v.avi_file, v.folder, v.prefix, v.pixel_format, v.rate, v.play};
    // Every frame of every step, to the last model; the model stays there.
    const std::string error = RecordMovie(m, [&model](int) { return model.NextFrame(false); });
    QApplication::restoreOverrideCursor();
    if (!error.empty()) message_box(dialog_kind::error, error);
    Redraw();
}

// ---- DXF import ----

void TVistral3D::DXF1Click()
{
    // Paired with ResumeAutodraw at the end; an early return in between would leave drawing
    // suspended.
    SuspendDrawing();
    dxf_import_values v;
    v.folder = current_folder_;
    if (run_dxf_import_dialog(v)) {
        TDxf_SceneReader reader(v.file_name, v.colour, v.value, v.use_3d);
        const io_result<std::string> converted = reader.Convert();
        if (converted.error.failed()) {
            message_box(dialog_kind::error, "Unable to read the DXF file - " + converted.error.text);
        }
        std::error_code ec;
        // A conversion that reports no error but names no existing file leaves the scene as it
        // was.
        if (!converted.error.failed() && !converted.value.empty() && std::filesystem::exists(converted.value, ec)) {
            // The scene keeps its name and folders: the drawing joins it.
            const std::string name = scene_.file_name, folder = current_folder_,
                              scene_folder = scene_state().scene_folder;
            OpenLegacyScene(converted.value, true);
            // The converted file only carries the drawing into the scene, so it is deleted once
            // loaded.
            std::filesystem::remove(converted.value, ec);
            scene_.file_name = name;
            scene_.saved = false;  // the scene has changed
            current_folder_ = folder;
            scene_state().scene_folder = scene_folder;
            UpdateCaption();
        }
    }
    ResumeAutodraw();
    Redraw();
}

// ---- Printing ----

void TVistral3D::PrintBtnClick()
{
    int quality = 180;
    if (!run_print_quality_dialog(quality)) return;
    QPrinter printer(QPrinter::HighResolution);
    printer.setDocName(QApplication::applicationName());
    if (!run_printer_dialog(printer)) return;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    if (StatusLbl != nullptr) StatusLbl->setText("Calculating tile size...");
    const QRect printable = printer.pageLayout().paintRectPixels(printer.resolution());
    int max_w = 0, max_h = 0;
    offscreen_max_viewport(max_w, max_h);
    // A limit set for picture export replaces the one the graphics driver reports, so both outputs
    // use the same tiles.
    if (picture_export_max_viewport() > 0) max_w = max_h = picture_export_max_viewport();
    print_layout page;
    if (!layout_print(printable.width(), printable.height(), printer.logicalDpiX(), printer.logicalDpiY(),
                      OpenGL->width(), OpenGL->height(), quality, std::max(max_w, 1), std::max(max_h, 1),
                      std::max(OpenGL->logicalDpiY(), 1), page)) {
        message_box(dialog_kind::error, "The page has no size - unable to calculate the tile size.");
    } else {
        // The page's picture at the render resolution, drawn over the page
        // the view's aspect takes; white behind the scene.
        const int width = page.tile_width * page.across, height = page.tile_height * page.down;
        QImage picture;
        if (RenderPicture(width, height, 0xFFFFFF, picture)) {
            if (StatusLbl != nullptr) StatusLbl->setText("Printing...");
            QPainter painter;
            if (!painter.begin(&printer)) {
                message_box(dialog_kind::error, "The printer could not start the document.");
            } else {
                painter.drawImage(QRect(0, 0, page.printed_tile_width * page.across,
                                        page.printed_tile_height * page.down),
                                  picture);
                painter.end();
            }
        }
    }
    if (StatusLbl != nullptr) StatusLbl->clear();
    QApplication::restoreOverrideCursor();
    Redraw();
}

// ---- Spin options ----

int TVistral3D::spin_frame_rate() const { return settings_->ReadInteger("Spin", "FPS", 2); }

void TVistral3D::SpinOptions1Click()
{
    // The default of 2 must match the one in spin_frame_rate, or the dialog would show a rate
    // other than the one in use.
    int fps = settings_->ReadInteger("Spin", "FPS", 2);
    double degrees = settings_->ReadFloat("Spin", "Degrees", 5.0);
    const int old_fps = fps;
    const double old_degrees = degrees;
    run_spin_options_dialog(fps, degrees);
    // The dialog's outcome is judged by the values alone: if neither changed, nothing is written.
    if (fps == old_fps && degrees == old_degrees) return;
    settings_->WriteInteger("Spin", "FPS", fps);
    settings_->WriteFloat("Spin", "Degrees", degrees);
}
