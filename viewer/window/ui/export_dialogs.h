#pragma once
// The picture export dialog (one form for BMP, JPEG, PNG and TIFF) and
// the shapefile export dialog, each run through a function that tests
// replace; the value rules of the forms are plain functions.
#include <QDialog>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLineEdit;
class QListWidget;
class QPushButton;
class QSlider;
class QSpinBox;

inline constexpr int bitmap_export_help_context = 12515;

// The values the picture export edits. mode: 0 BMP, 1 JPEG, 2 PNG, 3 TIFF.
struct bitmap_export_values {
    int mode = 0;
    std::string file_name;
    std::string folder;  // where the file dialog starts
    int width = 0, height = 0;
    int32_t background = 0;  // packed RGB
    int bmp_format = 6;
    int jpeg_quality = 80;
    int png_compression = 0;
    bool png_progressive = false;
    bool png_transparent = false;
    int32_t png_transparent_colour = 0;
    int tiff_colour_format = 5;
    int tiff_compression = 1;
};

// The BMP list: "Black/White", "16 Colors", "256 Colors", "16 Bit Color",
// "24 Bit Color", "32 bit Color" with the pixel formats 1, 2, 3, 5, 6, 7.
// A code no item offers shows the first item.
int bmp_format_item(int code);
int bmp_format_code(int item);
// The TIFF colour list: "256 Gray Levels", "16 Colors", "256 Colors",
// "True Color" = 2, 3, 4, 5; a code no item offers shows "True Color".
int tiff_format_item(int code);
// A JPEG quality of 0 is returned as 1.
int jpeg_quality_result(int slider);
// The other side when one changes with "Maintain Aspect Ratio" checked:
// the new value times the aspect of the size shown at the start, rounded.
int aspect_height(int width, int start_width, int start_height);
int aspect_width(int height, int start_width, int start_height);

class TBitmapDlg : public QDialog {
public:
    explicit TBitmapDlg(int mode, QWidget* parent = nullptr);
    void show_values(const bitmap_export_values& values);
    // The form's values on OK.
    void collect(bitmap_export_values& values) const;

    QLineEdit* BMPNameEd = nullptr;
    QPushButton* BrowseBtn = nullptr;
    QSpinBox* WidthEd = nullptr;
    QSpinBox* HeightEd = nullptr;
    QCheckBox* AspectCb = nullptr;
    QPushButton* BGColorBtn = nullptr;
    QComboBox* BMPFormatCmb = nullptr;
    QSlider* QualityEd = nullptr;
    QComboBox* PngCompCmb = nullptr;
    QCheckBox* PngProgressiveCb = nullptr;
    QCheckBox* PngTransparentCb = nullptr;
    QPushButton* PngTransparentColorBtn = nullptr;
    QComboBox* TifColorFormatCmb = nullptr;
    QComboBox* TifCompressionCmb = nullptr;
    QPushButton* OkBtn = nullptr;

private:
    void browse();
    void width_changed(int width);
    void height_changed(int height);
    void paint_colour(QPushButton* button, int32_t colour);

    int mode_;
    std::string folder_;
    int start_width_ = 1, start_height_ = 1;
    bool syncing_ = false;
    int32_t background_ = 0, transparent_ = 0;
};

// Shows the form for the mode; true on OK with the values changed.
std::function<bool(bitmap_export_values&)>& bitmap_export_dialog_hook();
bool run_bitmap_export_dialog(bitmap_export_values& values);

// The shapefile export: the entries' texts, all ticked; on OK the folder
// and layer name are returned and the unticked entries removed from the
// list (the data of the rest kept).
struct shape_export_entry {
    std::string text;
    void* data = nullptr;
};
std::function<bool(std::vector<shape_export_entry>&, std::string& folder, std::string& layer)>&
shape_export_dialog_hook();
bool run_shape_export_dialog(std::vector<shape_export_entry>& entries, std::string& folder, std::string& layer);

// The largest viewport the picture export uses (0: the context's own);
// tests lower it to see pictures of several tiles.
int& picture_export_max_viewport();

// The rotation movie's values. The axis is in the view's order (east, up,
// north); degrees are the stored degrees a frame.
struct rotation_values {
    std::string avi_file;
    double axis[3] = {0, 1, 0};
    int frames = 18;
    std::string prefix = "Frame";
    std::string folder;  // returned with a trailing "/"
    bool play = false;
    bool create_avi = true;
    int pixel_format = 6;  // 6: 24 bits, 3: 8 bits
    double degrees = -10;
    int rate = 2;
};
// Direction d clockwise from north and dip p up from the horizontal
// (degrees) to the vector (X east, Y north, Z up), and back; a zero vector
// gives false and leaves direction and dip.
void direction_to_vector(double direction, double dip, double& x, double& y, double& z);
bool vector_to_direction(double x, double y, double z, double& direction, double& dip);
std::function<bool(rotation_values&)>& rotation_dialog_hook();
bool run_rotation_dialog(rotation_values& values);

// The DXF import: the drawing, whether its elevations are used (value:
// the vertical offset) or it lies flat (value: the elevation), and the
// default colour (packed RGB).
struct dxf_import_values {
    std::string file_name;
    std::string folder;  // where browsing starts
    bool use_3d = true;
    double value = 0;
    int32_t colour = 0;
};
std::function<bool(dxf_import_values&)>& dxf_import_dialog_hook();
bool run_dxf_import_dialog(dxf_import_values& values);

// The print quality: "&Draft (slow, 180dpi)", "&Good (slower, 360dpi)",
// "&Best (slowest, 720dpi)"; true on OK with the resolution chosen.
std::function<bool(int& resolution)>& print_quality_dialog_hook();
bool run_print_quality_dialog(int& resolution);
// The printer dialog on the printer; true on OK.
class QPrinter;
std::function<bool(QPrinter&)>& printer_dialog_hook();
bool run_printer_dialog(QPrinter& printer);

// The morph movie's values (the rotation movie's without axis, frame
// count and degrees).
struct morph_movie_values {
    std::string avi_file;
    int rate = 2;
    std::string prefix = "Frame";
    std::string folder;  // returned with a trailing "/"
    int pixel_format = 6;
    bool play = false;
    bool create_avi = true;
};
std::function<bool(morph_movie_values&)>& morph_movie_dialog_hook();
bool run_morph_movie_dialog(morph_movie_values& values);

// The movie's compression: "Full Frames (Uncompressed)" or "Motion JPEG"
// with its quality. Cancel gives false; where no form can be shown the
// choice stays and the result is true. The program installs it as the AVI
// writer's compression dialog.
struct avi_compression;
bool run_avi_compression_form(avi_compression& choice);

// The spin options: frames a second (1 to 999) and degrees a frame (0.1
// to 99). Always true; on OK the rounded rate and the degrees come back,
// on Cancel both stay.
std::function<bool(int& frames_per_second, double& degrees)>& spin_options_dialog_hook();
bool run_spin_options_dialog(int& frames_per_second, double& degrees);
