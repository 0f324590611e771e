#pragma once
// Printing a plot at a chosen scale: the state and arithmetic of the
// "Printer Scaling Options" dialog (scales that fill the page, equal
// scales, centring, the layout preview, display units) and the pages of
// the print with the plot's offset on each, and the print itself onto
// any paged device (a printer, or a PDF writer).
//
// Lengths are inches unless said otherwise; scales are plot units per
// inch on paper. The preview is in whole preview pixels: the page shape
// (page_cartoon) and the plot shape on it (diagram_cartoon). The print
// follows the preview, so a centred preview prints the plot centred.
#include <cstdint>
#include <string>
#include <vector>

#include "plotwindow/plotwindow_options.h"
#include "core/io_error.h"

class QPagedPaintDevice;

// The printable page of a device.
struct print_page {
    double width = 0;   // inches
    double height = 0;
    int32_t x_pixels_per_inch = 0;
    int32_t y_pixels_per_inch = 0;
    int32_t width_pixels = 0;
    int32_t height_pixels = 0;
};

// The printable page of the device: its paint rectangle in millimetres
// times 0.03937, its resolution and the rectangle in device pixels.
print_page page_of_device(const QPagedPaintDevice& device);

struct preview_rect {
    int32_t left = 0;
    int32_t top = 0;
    int32_t width = 0;
    int32_t height = 0;
    friend bool operator==(const preview_rect&, const preview_rect&) = default;
};

// The offsets of the plot on one printed page: x from the page's left
// edge, y from the page's bottom to the plot's bottom (inches).
struct page_offset {
    double x = 0;
    double y = 0;
};

// The units of the "Units" radio group: inches, feet, centimeters,
// meters.
enum print_units : int { units_inches = 0, units_feet = 1, units_centimeters = 2, units_meters = 3 };

class print_scaling {
public:
    print_page page;
    double plot_width = 0;   // |x max - x min| of the plot's extents
    double plot_height = 0;
    double x_scale = 1;
    double y_scale = 1;
    double left_margin = 0, right_margin = 0, top_margin = 0, lower_margin = 0;
    bool equal_scales = false;
    preview_rect page_cartoon{10, 10, 130, 168};
    preview_rect diagram_cartoon;

    // Plot width at least its height: text heights follow the x scale.
    bool wide_plot() const { return plot_width >= plot_height; }

    // Display units: the length of one unit per inch (1, 1/12, 2.54,
    // 1/39.37) and the texts of the labels.
    void set_units(int index);
    int units() const { return units_; }
    double unit_factor() const;
    const char* unit_suffix() const;    // " inches", " feet", " cm's", " meters"
    const char* unit_singular() const;  // "inch", "foot", "cm", "meter"
    const char* unit_plural() const;    // "inches", "feet", "cm's", "meters"
    // Values as the edits show them, and edits back into inches.
    double scale_to_display(double scale) const { return scale / unit_factor(); }
    double margin_to_display(double margin) const { return margin * unit_factor(); }
    // The x scale edit: with equal scales the y scale follows.
    void edit_x_scale(double display_value);
    void edit_y_scale(double display_value);
    double margin_from_display(double display_value) const { return display_value / unit_factor(); }

    // The scales at which the plot fills the page inside the margins.
    void fitting_scales(double& x, double& y) const;
    // Both scales fitted; with equal scales both the larger of the two,
    // so that the plot fits in both directions. The preview follows.
    void fill_page();
    // The preview with the plot centred on the page; the margins keep
    // their values.
    void centre();
    // The page shape's height from the page's proportions, then the plot
    // shape from the scales and margins. Nothing changes while the page
    // holds next to no plot units (page width x x scale below 0.001).
    void refresh_preview();

    // The pages the plot needs at the preview's position.
    int32_t pages_across() const;
    int32_t pages_down() const;
    // The offset of the plot on every page, column by column, each
    // column top to bottom: the order the pages are printed in.
    std::vector<page_offset> page_offsets() const;
    // x scale / y scale, 0 with a zero y scale.
    double vertical_exaggeration() const;

private:
    int units_ = units_inches;
};

// Everything print_plot_at_scale needs of the dialog.
struct scaled_print_job {
    std::string plot_file;
    double x_scale = 1;
    double y_scale = 1;
    bool outline_only = false;  // "Convert graphics to black && white."
    bool wide_plot = true;
    std::vector<page_offset> pages;
    plot_library_tables tables;  // the libraries the plot is drawn with
};

// Replays the plot through the canvas renderer once for every page of
// the job, a new page between them, on the device's printable page. The
// plot's extents come from the file; the renderer clips to the page.
io_error print_plot_at_scale(QPagedPaintDevice& device, const scaled_print_job& job);
