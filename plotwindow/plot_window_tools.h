#pragma once
// The logic of the plot window's tools that does not need widgets: the
// search for the datasheet row nearest to a point of the plot and the
// column choice of its "Search Options ..." form, the "Paint Program
// Options" form's state, the clip dialog's number texts, the offset of a
// paste and the size of a new window as a fraction of the work area.
//
// The datasheet and the main window live in higher layers: the program
// hands their services in through plot_data_hooks().
#include <functional>
#include <string>
#include <vector>

#include "plotwindow/bitmap_export_options.h"

// The datasheet row (1 to last_row) whose cells (x_column, row) and
// (y_column, row) are both filled and lie nearest to (x, y); 0 when no
// row has both cells filled. A cell that is not a number counts as the
// undefined value and so lies far away; of equal distances the upper row
// wins.
int nearest_datasheet_row(int last_row, int x_column, int y_column,
                          const std::function<std::string(int column, int row)>& cell, double x, double y);

// The items of the X-Column and Y-Column lists of "Search Options ...":
// the title of every column 1 to column_count, or "Column " + its number
// when the title is empty; the items chosen at the start from the
// settings LOCATE X_COLUMN and Y_COLUMN (item 0 and item 1 when the
// setting lies beyond the list).
struct point_ops_columns {
    std::vector<std::string> items;
    int x_item = 0;
    int y_item = 1;
};
point_ops_columns point_ops_column_items(int column_count, const std::function<std::string(int column)>& title,
                                         int x_column_setting, int y_column_setting);

// The main window's modes that the find commands bring forward (the
// main window's forms fill them in); the datasheet they search is the
// utilities datasheet (core/utilities_datasheet.h).
struct plot_data_services {
    // Brings the main window forward in the utilities mode.
    std::function<void()> show_utilities;
    // Brings the main window forward in the Borehole Manager mode.
    std::function<void()> show_borehole_manager;
};
plot_data_services& plot_data_hooks();

// "Vistral/2D -> Paint Program Options": the size and scale edits, the
// resolution, pixel format and size estimate (the rules of the bitmap
// options, on the view's width and its height times the exaggeration),
// and the choice of program.
class paint_export_options {
public:
    // The view's corners and the exaggeration.
    paint_export_options(double x_min, double y_min, double x_max, double y_max, double vertical_exaggeration);

    // Reads VSK2PAINT CUSTOM_PROGRAM and PROGRAM_NAME; the start scale
    // fits the image into 8 inches wide and 10.5 inches high.
    void FormCreate();

    bitmap_export_options sizes;
    bool custom_program = false;
    std::string program_name;
    bool show_advanced = false;

    double view_width() const { return width_; }
    double view_height() const { return height_; }
    double exaggeration() const { return exaggeration_; }
    // The estimated size in bytes; negative when the edits hold no size.
    double estimated_bytes() const;
    // The question OK asks before a bitmap larger than a megabyte, or ""
    // when none is needed.
    std::string size_question() const;

    struct result {
        float x_scale = 0;  // the X scale edit
        float y_scale = 0;  // the Y scale edit
        int pixels_per_inch = 96;
        int pixel_format_item = 0;
        int width_pixels = 0;
        int height_pixels = 0;
    };
    // What OK gives: the edits as read, and the image's pixel size; the
    // program choice is written to the settings.
    result accept();

private:
    double width_, height_, exaggeration_;
};

// The text the clip dialog shows for a value (eight decimals, "." or the
// locale's separator) and the value read back; false when the text is
// not a number.
std::string clip_value_text(double value);
bool parse_clip_value(const std::string& text, double& value);

// The offset of a paste after Copy: right by 1/20 of the plot's width,
// down by 1/20 of its height, in the form of the objects' move
// (start minus end).
struct paste_offset {
    double dx = 0, dy = 0;
};
paste_offset paste_offset_for(double x_min, double y_min, double x_max, double y_max);

// The size of a window as fractions of the work area.
struct window_fraction {
    double width = 0.9, height = 0.9;
};
window_fraction window_fraction_of(int width, int height, int work_width, int work_height);
