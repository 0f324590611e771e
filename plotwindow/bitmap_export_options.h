#pragma once
// The state and rules of the "Bitmap Export Options" dialog (TBMPOpsFrm):
// the image size in inches and the scale in plot units per inch, linked
// by the plot's size and vertical exaggeration; resolution and pixel
// format with the file-size estimate; the JPEG quality; the PNG and TIFF
// options kept in the settings store. The form (plotwindow/ui) is a thin
// view over it.
#include <cstdint>
#include <string>
#include <vector>

class bitmap_export_options {
public:
    // kind: 1 BMP, 2 TIFF, 3 JPEG, 4 PNG.
    bitmap_export_options(int kind, double plot_width, double plot_height, double vertical_exaggeration);

    // Which panel of options the kind shows beside the common ones.
    enum panel_t { bmp_panel, tiff_panel, jpeg_panel, png_panel };

    int kind() const { return kind_; }
    panel_t panel() const;
    std::string caption() const;
    int help_context() const;
    const std::vector<std::string>& pixel_format_items() const { return pixel_format_items_; }

    // Reads the kind's settings: for TIFF the pixel format and compression
    // items, for PNG the six PNG options.
    void FormCreate();
    // The size estimate.
    void FormShow() { update_size_estimate(); }

    // The four linked edits: width and height (inches, tags 0 and 1),
    // x and y scale (plot units per inch, tags 2 and 3; the y edit shows
    // the scale divided by the vertical exaggeration).
    std::string edit_text[4];
    bool equal_scale = true;  // "Keep Same Proportions"
    // The user changed the edit of that tag: the others follow.
    void ScaleReChange(int tag);
    void EqualScaleCbClick();

    int pixel_format_item = 0;
    int pixels_per_inch = 96;  // 1 to 2400
    void PixelFormatCmbChange(int item);
    void PixPerInchIeChange(int value);

    int quality = 80;  // 1 to 100
    std::string quality_label() const;
    void QualitySbChange(int position) { quality = position; }

    // PNG options.
    int png_compression_item = 1;  // "Low", "Medium", "High"
    bool png_transparent = false;
    int32_t png_transparent_colour = 0xFFFFFF;
    bool png_background = false;
    int32_t png_background_colour = 0xFFFFFF;
    bool png_progressive = false;
    // TIFF: the position in the compression list.
    int tiff_compression_item = 4;

    // "File Size = %dk bytes", red from a megabyte on; "Size =" when the
    // edits hold no size. Empty for JPEG.
    std::string size_text;
    bool size_warning = false;

    // What "&OK" gives back: the scales in single precision (the y scale
    // times the vertical exaggeration); the kind's settings are written.
    struct result {
        float x_scale = 0;
        float y_scale = 0;
        int pixels_per_inch = 96;
        int pixel_format_item = 0;
        int quality = 80;
    };
    result accept();

private:
    double value_of(int tag, bool& ok) const;
    void set(int tag, double value);
    void update_size_estimate();

    int kind_;
    double plot_width_;
    double plot_height_;
    double exaggeration_;
    bool updating_ = false;
    std::vector<std::string> pixel_format_items_;
};
