/*
 * Holds the working parts of three picture tools: a slide show, an image calibrator and a raster
 * viewer. The slide show reads its rows through callbacks and steps within last_row, so
 * compute_last_row has to run before stepping. The calibrator solves an affine map from three
 * points; world and pixel then use its coefficients in either direction, and the rectangle
 * functions build on them. The viewer model keeps the current picture and one undo copy, which its
 * edits replace by calling the image functions above it.
 */
#include "plotwindow/imagery.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <numbers>

#include <QPainter>
#include <QTransform>

#include "core/number_text.h"
#include "core/raster/raster.h"
#include "core/settings_store.h"

// ---------------------------------------------------------------------------
// Picture slide show

void slide_show_model::compute_last_row()
{
    last_row = 0;
    const int rows = row_count ? row_count() : 0;
    // Searches from the bottom and stops before row 0, which is never taken as a picture row.
    // last_row stays 0 when no file is found.
    for (int row = rows - 1; row >= 1; --row)
        if (!cell(file_column, row).empty()) {
            last_row = row;
            return;
        }
}

std::string slide_show_model::file_name(int row) const
{
    // The cast to unsigned char in the lambda matters, because tolower is undefined for negative
    // char values.
    std::string name = cell ? cell(file_column, row) : std::string();
    std::transform(name.begin(), name.end(), name.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return name;
}

int slide_show_model::delay_ms(int row) const
{
    return cell ? std::max(0, static_cast<int>(str_to_int_def(cell(delay_column, row), 0))) : 0;
}

// The outer max wins when last_row is 0, so current_row is never below 1 even without files.
void slide_show_model::next() { current_row = std::max(1, std::min(current_row + 1, last_row)); }

void slide_show_model::back() { current_row = std::max(1, current_row - 1); }

// Shows the next row that has a file, returns its delay and leaves current_row one step beyond it;
// an empty result ends play. With files in rows 1 and 3 and last_row 3, forward play from 1 shows
// 1, skips 2 and shows 3, then wraps to 1 if loop is set and otherwise stops.
std::optional<int> slide_show_model::play_step(int direction)
{
    // With no file at all there is nothing to play, loop or not.
    if (last_row < 1) return std::nullopt;
    // Every row is visited at most twice before a file is found or play ends.
    for (int visits = 0; visits <= 2 * last_row + 2; ++visits) {
        if (direction > 0 && current_row > last_row) {
            if (!loop) {
                // Brings the row back into range, since the previous step had moved it past the
                // end.
                current_row = last_row;
                return std::nullopt;
            }
            current_row = 1;
        } else if (direction < 0 && current_row < 1) {
            if (!loop) {
                current_row = 1;
                return std::nullopt;
            }
            current_row = last_row;
        }
        if (!cell(file_column, current_row).empty()) {
            if (stop) {
                // The request is used up here, and current_row is not advanced, so play resumed
                // later starts with this unshown row.
                stop = false;
                return std::nullopt;
            }
            shown_row = current_row;
            const int delay = delay_ms(current_row);
            current_row += direction;
            return delay;
        }
        current_row += direction;
    }
    return std::nullopt;
}

// ---------------------------------------------------------------------------
// Image calibrator

bool affine_calibration::solve(const calibration_point (&p)[3])
{
    // Solves for the linear part from the differences to the first point. Pixels (0,0), (10,0),
    // (0,10) at world (100,200), (120,200), (100,180) give d = 100, a11 = 2, a22 = -2 and zero for
    // the others. d is 0 when the pixels lie on one line; the old coefficients then stay.
    const double a = p[1].px - p[0].px, b = p[1].py - p[0].py;
    const double e = p[2].px - p[0].px, f = p[2].py - p[0].py;
    const double d = a * f - b * e;
    if (d == 0) return false;
    a11 = (f * (p[1].x - p[0].x) - b * (p[2].x - p[0].x)) / d;
    a12 = (f * (p[1].y - p[0].y) - b * (p[2].y - p[0].y)) / d;
    a21 = (a * (p[2].x - p[0].x) - e * (p[1].x - p[0].x)) / d;
    a22 = (a * (p[2].y - p[0].y) - e * (p[1].y - p[0].y)) / d;
    return true;
}

// solve stores no offset, so p1 must be one of the points it was given. With the coefficients 2
// and -2 and p1 at pixel (0,0), world (100,200), pixel (5,5) maps to (110,190).
void affine_calibration::world(const calibration_point& p1, double px, double py, double& x, double& y) const
{
    x = (px - p1.px) * a11 + (py - p1.py) * a21 + p1.x;
    y = (px - p1.px) * a12 + (py - p1.py) * a22 + p1.y;
}

bool affine_calibration::pixel(const calibration_point& p1, double x, double y, double& px, double& py) const
{
    // A map that squeezes the plane onto a line cannot be inverted; px and py are then left
    // untouched.
    const double det = a11 * a22 - a21 * a12;
    if (det == 0 || !std::isfinite(det)) return false;
    const double dx = x - p1.x, dy = y - p1.y;
    px = p1.px + (a22 * dx - a21 * dy) / det;
    py = p1.py + (a11 * dy - a12 * dx) / det;
    return true;
}

image_world_rect calibrated_image_rect(const affine_calibration& a, const calibration_point& p1, int image_width,
                                       int image_height)
{
    image_world_rect r;
    // Only two opposite corners are mapped, so rotation or shear is not represented. Height is top
    // minus bottom because world y usually rises while pixel rows run down.
    a.world(p1, 0, 0, r.left, r.top);
    a.world(p1, image_width, image_height, r.right, r.bottom);
    r.width = r.right - r.left;
    r.height = r.top - r.bottom;
    return r;
}

int calibrator_workspace_size(double zoom, int image_size)
{
    return static_cast<int>(std::nearbyint(zoom * image_size));
}

int calibrator_scroll_maximum(int workspace_size, int increment)
{
    if (increment <= 0) increment = 1;
    // Rounds up so that a last partial step can still be reached: 1001 pixels in steps of 10 give
    // 101.
    return std::max(0, static_cast<int>(std::ceil(static_cast<double>(workspace_size) / increment)));
}

int calibrator_scroll_change(int maximum, int increment)
{
    if (increment <= 0) increment = 1;
    return static_cast<int>(std::ceil(static_cast<double>(maximum) / increment));
}

int calibrator_mouse_pixel(double mouse, double zoom)
{
    if (zoom <= 0) zoom = 1;
    return static_cast<int>(std::nearbyint(mouse / zoom));
}

void write_fieldmap_points(const calibration_point (&p)[3])
{
    if (!settings_store) return;
    for (int i = 0; i < 3; ++i) {
        // Only the world coordinates are stored, under X1 to Y3; the pixel positions are not.
        settings_store->write_float("FIELDMAP", "X" + std::to_string(i + 1), p[i].x);
        settings_store->write_float("FIELDMAP", "Y" + std::to_string(i + 1), p[i].y);
    }
}

pixel_box world_rect_to_pixels(const affine_calibration& a, const calibration_point& p1, int image_width,
                               int image_height, double x_min, double y_min, double x_max, double y_max)
{
    // All four corners are mapped, because a flipped or rotated calibration can put any of them at
    // an extreme. Where y is flipped, for example, y_max yields the smallest pixel row.
    double min_x = 1e300, min_y = 1e300, max_x = -1e300, max_y = -1e300;
    const double xs[2] = {x_min, x_max}, ys[2] = {y_min, y_max};
    for (double x : xs)
        for (double y : ys) {
            double px = 0, py = 0;
            if (!a.pixel(p1, x, y, px, py)) return {};
            min_x = std::min(min_x, px), max_x = std::max(max_x, px);
            min_y = std::min(min_y, py), max_y = std::max(max_y, py);
        }
    auto limit = [](double v, int size) {
        // Clamps before the cast, as converting a double beyond the range of int is undefined. A
        // rectangle wholly outside the image collapses onto its edge.
        return static_cast<int>(std::clamp(std::nearbyint(v), 0.0, static_cast<double>(size)));
    };
    pixel_box box{limit(min_x, image_width), limit(min_y, image_height), limit(max_x, image_width),
                  limit(max_y, image_height)};
    return box;
}

void draw_calibration_triangle(QImage& image, int x, int y)
{
    if (image.isNull()) return;
    // QPainter cannot paint on an 8-bit indexed image, and a mono one has just two colours, so the
    // caller's image is replaced by an RGB copy.
    if (image.format() == QImage::Format_Mono || image.format() == QImage::Format_MonoLSB ||
        image.format() == QImage::Format_Indexed8)
        image = image.convertToFormat(QImage::Format_RGB32);
    QPainter painter(&image);
    painter.setPen(QPen(QColor(255, 0, 0), 1, Qt::SolidLine));
    // The first point is repeated because drawPolyline does not close the figure.
    const QPoint points[4] = {{x - 5, y + 5}, {x + 5, y + 5}, {x, y - 5}, {x - 5, y + 5}};
    painter.drawPolyline(points, 4);
}

// ---------------------------------------------------------------------------
// Raster image viewer

bool tiff_save_options_valid(int tiff_compression, int tiff_format)
{
    const bool fax = tiff_compression >= 2 && tiff_compression <= 4;
    return !fax || tiff_format == 0;
}

int aspect_height(int width, double ratio)
{
    return ratio > 0 ? static_cast<int>(std::nearbyint(width / ratio)) : width;
}

int aspect_width(int height, double ratio) { return static_cast<int>(std::nearbyint(height * ratio)); }

std::string resize_size_error(const std::string& width, const std::string& height)
{
    // Text that is not a number counts as 0 and is refused too. The width is reported first, and
    // an empty result means both are valid.
    if (width.empty() || str_to_int_def(width, 0) <= 0) return "Width must be greater than 0";
    if (height.empty() || str_to_int_def(height, 0) <= 0) return "Height must be greater than 0";
    return {};
}

namespace {

struct rotation_frame {
    double w = 0, h = 0, scale = 1;
    int result_width = 0, result_height = 0;
};

rotation_frame rotation_frame_of(int width, int height, double angle, rotate_fit fit)
{
    const double a = -angle * std::numbers::pi / 180.0;
    rotation_frame f;
    const double c = std::fabs(std::cos(a)), s = std::fabs(std::sin(a));
    // The box around the turned image, measured between pixel centres, hence the - 1. The absolute
    // values make the direction of turning irrelevant.
    f.w = c * (width - 1) + s * (height - 1);
    f.h = s * (width - 1) + c * (height - 1);
    if (fit == rotate_fit::expand) {
        f.result_width = static_cast<int>(std::nearbyint(f.w));
        f.result_height = static_cast<int>(std::nearbyint(f.h));
    } else {
        f.result_width = width;
        f.result_height = height;
    }
    // For 101 by 51 pixels at 90 degrees, w is 50 and h is 100, so the scale is min(50/100,
    // 100/50) = 0.5. The test avoids dividing by zero for a single pixel.
    if (fit == rotate_fit::shrink && f.w > 0 && f.h > 0) f.scale = std::min((height - 1) / f.h, (width - 1) / f.w);
    return f;
}

QImage rotate_into(const QImage& image, double angle, const rotation_frame& f)
{
    QImage result(std::max(1, f.result_width), std::max(1, f.result_height), QImage::Format_ARGB32);
    result.fill(QColor(127, 127, 127, 255));
    QPainter painter(&result);
    painter.setRenderHint(QPainter::SmoothPixmapTransform, true);
    // The steps act on the picture in reverse order: its centre moves to the origin, it is turned
    // and scaled, then moved to the centre of the result. Qt turns clockwise for positive angles,
    // so a positive angle here turns counter-clockwise.
    QTransform t;
    t.translate((f.result_width - 1) / 2.0, (f.result_height - 1) / 2.0);
    t.scale(f.scale, f.scale);
    t.rotate(-angle);
    t.translate(-(image.width() - 1) / 2.0, -(image.height() - 1) / 2.0);
    painter.setTransform(t);
    painter.drawImage(0, 0, image);
    return result;
}

} // namespace

void rotated_size(int width, int height, double angle, rotate_fit fit, int& result_width, int& result_height)
{
    const rotation_frame f = rotation_frame_of(width, height, angle, fit);
    result_width = f.result_width;
    result_height = f.result_height;
}

QImage rotate_image(const QImage& image, double angle, rotate_fit fit)
{
    if (image.isNull()) return {};
    return rotate_into(image, angle, rotation_frame_of(image.width(), image.height(), angle, fit));
}

QImage rotate_preview(const QImage& image, double angle, rotate_fit fit, int box_width, int box_height)
{
    QImage box(std::max(1, box_width), std::max(1, box_height), QImage::Format_ARGB32);
    box.fill(Qt::white);
    if (image.isNull()) return box;
    // The smaller ratio makes the whole picture fit: 400 by 200 in a box of 100 by 100 gives 0.25,
    // that is 100 by 50.
    const double scale = std::min(static_cast<double>(box.width()) / image.width(),
                                  static_cast<double>(box.height()) / image.height());
    const int w = std::max(1, static_cast<int>(std::nearbyint(image.width() * scale)));
    const int h = std::max(1, static_cast<int>(std::nearbyint(image.height() * scale)));
    const QImage scaled = image.scaled(w, h, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    // The preview keeps the scaled copy's size: without Clip it is shrunk to fit.
    const rotate_fit preview_fit = fit == rotate_fit::clip ? rotate_fit::clip : rotate_fit::shrink;
    const QImage rotated = rotate_into(scaled, angle, rotation_frame_of(w, h, angle, preview_fit));
    QPainter painter(&box);
    painter.drawImage(0, 0, rotated);
    return box;
}

QImage sharpen_image(const QImage& image, int amount)
{
    if (image.isNull()) return {};
    const QImage source = image.convertToFormat(QImage::Format_ARGB32);
    QImage result = source;
    const double k = std::clamp(amount, 0, 100) / 100.0;
    if (k == 0) return result;
    const int w = source.width(), h = source.height();
    for (int y = 0; y < h; ++y) {
        // Rows and columns beyond the border repeat the edge pixel, so no neighbour is read
        // outside the picture.
        const QRgb* up = reinterpret_cast<const QRgb*>(source.constScanLine(std::max(0, y - 1)));
        const QRgb* row = reinterpret_cast<const QRgb*>(source.constScanLine(y));
        const QRgb* down = reinterpret_cast<const QRgb*>(source.constScanLine(std::min(h - 1, y + 1)));
        QRgb* out = reinterpret_cast<QRgb*>(result.scanLine(y));
        for (int x = 0; x < w; ++x) {
            const QRgb l = row[std::max(0, x - 1)], r = row[std::min(w - 1, x + 1)], c = row[x];
            auto channel = [&](int (*get)(QRgb)) {
                // The weights add up to 1, so even areas keep their value while differences grow:
                // with k = 0.5, a centre of 100 among neighbours of 90 becomes 300 - 180 = 120.
                const double v = (1 + 4 * k) * get(c) - k * (get(l) + get(r) + get(up[x]) + get(down[x]));
                return static_cast<int>(std::clamp(std::nearbyint(v), 0.0, 255.0));
            };
            out[x] = qRgba(channel(qRed), channel(qGreen), channel(qBlue), qAlpha(c));
        }
    }
    return result;
}

void raster_viewer_model::open(const std::string& file)
{
    current = QImage();
    undo.reset();
    QImage picture = load_picture_file_info(file, settings.jpeg_format, settings.tiff_compression,
                                            settings.tiff_format, settings.bmp_pixel_format);
    current = picture.isNull() ? QImage() : picture.convertToFormat(QImage::Format_ARGB32);
    file_name = file;
}

void raster_viewer_model::resize(int width, int height, int method)
{
    if (current.isNull()) return;
    QImage resized = resize_bitmap(current, width, height, method);
    // There is a single undo level, so each edit overwrites the copy kept by the one before.
    undo = current;
    current = resized;
}

void raster_viewer_model::sharpen(int amount)
{
    if (current.isNull()) return;
    undo = current;
    current = sharpen_image(current, amount);
}

void raster_viewer_model::rotate(double angle, rotate_fit fit)
{
    if (current.isNull()) return;
    undo = current;
    current = rotate_image(current, angle, fit);
}

void raster_viewer_model::undo_last()
{
    if (!undo) return;
    current = *undo;
    undo.reset();
}

bool raster_viewer_model::save_needs_name() const
{
    const raster_kind kind = raster_kind_from_extension(file_name);
    return file_name.empty() || kind == raster_wmf || kind == raster_emf;
}

bool raster_viewer_model::save(const std::string& file, bool save_as)
{
    // The quality scale starts at 0; the JPEG writer's starts at 1.
    if (!save_bitmap_file(file, current, std::clamp(settings.jpeg_quality, 1, 100), settings.jpeg_format,
                          settings.tiff_compression,
                          settings.tiff_format, settings.bmp_pixel_format))
        return false;
    // Saving under a new name makes that the open file and ends the chance to undo; a plain save
    // keeps both as they were.
    if (save_as) {
        undo.reset();
        file_name = file;
    }
    return true;
}

std::string raster_viewer_model::caption() const
{
    return "Raster Viewer - " + std::filesystem::path(file_name).filename().string();
}

std::string raster_viewer_model::status_text() const
{
    if (current.isNull()) return {};
    return std::to_string(current.width()) + "w x " + std::to_string(current.height()) + "h";
}
