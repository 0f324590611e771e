#pragma once
// The imagery tools of the plot tools: the logic behind the picture slide
// show, the image calibrator and the raster image viewer, kept apart from
// their windows so that it can be driven without one.
#include <functional>
#include <optional>
#include <string>

#include <QImage>

#include "plotwindow/window_tool_options.h"

// ---------------------------------------------------------------------------
// Picture slide show

// The rows of a datasheet listing picture files and their delays. Row 0 is
// the title row; the pictures start at row 1.
struct slide_show_model {
    std::function<int()> row_count;                                   // rows, titles included
    std::function<std::string(int column, int row)> cell;             // the text of a cell
    int file_column = 0;
    int delay_column = 1;
    int last_row = 0;     // the last row whose file cell is not empty (0: none)
    int current_row = 1;
    int shown_row = 1;    // the row whose picture play showed last
    bool stop = false;
    bool loop = false;

    // The last row from the grid's rows.
    void compute_last_row();
    // The lower-cased file name of a row (of the current row by default).
    std::string file_name(int row) const;
    std::string file_name() const { return file_name(current_row); }
    // The delay of a row in milliseconds: 0 for a cell that is not an integer.
    int delay_ms(int row) const;

    void next();
    void back();
    void reset() { current_row = 1; }
    void end() { current_row = last_row; }

    // One step of play in the direction (+1 Play, -1 Rev): the next row at
    // or beyond the current row with a file is shown (shown_row) and its
    // delay returned, the current row moving past it. Past the last row (or
    // before row 1) play wraps when loop is set and otherwise ends on the
    // last row (row 1). A stop flag set before the picture ends play and is
    // cleared. No value: play has ended.
    std::optional<int> play_step(int direction);
};

// ---------------------------------------------------------------------------
// Image calibrator

struct calibration_point {
    int px = 0, py = 0;      // image pixel
    double x = 0, y = 0;     // world
};

struct affine_calibration {
    double a11 = 0, a12 = 0, a21 = 0, a22 = 0;

    // Solves the coefficients from three points; false (coefficients kept)
    // when the points are collinear or coincide.
    bool solve(const calibration_point (&p)[3]);
    // The world position of an image pixel relative to the first point.
    void world(const calibration_point& p1, double px, double py, double& x, double& y) const;
    // The image pixel of a world position; false when the transform is singular.
    bool pixel(const calibration_point& p1, double x, double y, double& px, double& py) const;
};

// The world rectangle an image covers.
struct image_world_rect {
    double left = 0, right = 0, top = 0, bottom = 0, width = 0, height = 0;
};
image_world_rect calibrated_image_rect(const affine_calibration& a, const calibration_point& p1, int image_width,
                                       int image_height);

// Zoom and scrolling of the calibrator's work space.
int calibrator_workspace_size(double zoom, int image_size);       // round(zoom * size)
int calibrator_scroll_maximum(int workspace_size, int increment);  // max(0, ceiling(size / increment))
int calibrator_scroll_change(int maximum, int increment);          // ceiling(maximum / increment)
int calibrator_mouse_pixel(double mouse, double zoom);             // round(mouse / zoom)

void write_fieldmap_points(const calibration_point (&p)[3]);

// The pixel rectangle (left, top, right, bottom; right and bottom
// exclusive) of a world rectangle on a calibrated image, limited to the
// image; empty when it lies outside or the transform is singular.
struct pixel_box {
    int left = 0, top = 0, right = 0, bottom = 0;
    bool empty() const { return right <= left || bottom <= top; }
};
pixel_box world_rect_to_pixels(const affine_calibration& a, const calibration_point& p1, int image_width,
                               int image_height, double x_min, double y_min, double x_max, double y_max);

// The red calibration mark drawn at a pixel.
void draw_calibration_triangle(QImage& image, int x, int y);

// ---------------------------------------------------------------------------
// Raster image viewer

struct raster_save_settings {
    int jpeg_quality = 80;
    int jpeg_format = 5;       // 2 8-bit grey, 5 24-bit colour
    int tiff_compression = 0;
    int tiff_format = 5;
    int bmp_pixel_format = 6;
};

// False for a fax (CCITT) compression with a TIFF format other than black
// and white.
bool tiff_save_options_valid(int tiff_compression, int tiff_format);

// The other side of a size kept at the aspect ratio width / height.
int aspect_height(int width, double ratio);
int aspect_width(int height, double ratio);
// The warning for a new size, empty when it is acceptable.
std::string resize_size_error(const std::string& width, const std::string& height);

enum class rotate_fit { shrink, expand, clip };
// The size of a rotation's result.
void rotated_size(int width, int height, double angle, rotate_fit fit, int& result_width, int& result_height);
// The image rotated by angle degrees (counter-clockwise on screen) about
// its centre on an opaque grey (127) background.
QImage rotate_image(const QImage& image, double angle, rotate_fit fit);
// The rotate preview of a box's size: the image scaled to fit the box,
// rotated (shrunk to fit unless clipping) and drawn at the top left on
// white.
QImage rotate_preview(const QImage& image, double angle, rotate_fit fit, int box_width, int box_height);

// A 3 x 3 sharpening of strength amount (0 leaves the image as it is, 100
// is the full Laplacian sharpen). Alpha is kept.
QImage sharpen_image(const QImage& image, int amount);

// The viewer's images with one level of undo.
struct raster_viewer_model {
    QImage current;
    std::optional<QImage> undo;
    std::string file_name;
    raster_save_settings settings;

    bool can_undo() const { return undo.has_value(); }
    bool can_edit() const { return !current.isNull(); }
    // Loads a picture and its own save settings; throws the loader's error.
    void open(const std::string& file);
    void resize(int width, int height, int method);
    void sharpen(int amount);
    void rotate(double angle, rotate_fit fit);
    void undo_last();
    // True when Save must ask for a name (none yet, or a metafile).
    bool save_needs_name() const;
    // Saves to the file through the raster savers; on success (save as)
    // the name changes and the undo image is dropped. Throws the saver's
    // error; false when there is no picture.
    bool save(const std::string& file, bool save_as);
    // "Raster Viewer - " + the name without folder.
    std::string caption() const;
    std::string status_text() const;
};
