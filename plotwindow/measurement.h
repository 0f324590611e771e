#pragma once
// The plot window's measuring and digitizing tools (modes 6 to 10) and
// its data window: what each click writes to the data window and draws
// on the image, and the data window's copy, save and plot commands.
//
// Modes: 6 bearing, 7 distance, 8 perimeter, 9 area, 10 digitize with the
// kinds 1 point, 3 line, 4 polyline, 5 polygon. The tool needs the click
// in world units and in pixels: a click closes a perimeter, area,
// polyline or polygon when it lies less than 3 pixels from the previous
// click in both x and y.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "core/io_error.h"
#include "core/style_records.h"
#include "plotwindow/plotwindow_options.h"
#include "plotwindow/window_tool_options.h"

class run_context;


// Something drawn on the image until the next redraw.
struct measurement_drawing {
    enum class what { mark, segment, filled_polygon };
    what kind = what::mark;
    // mark: the click's pixel (a red triangle around it).
    int px = 0, py = 0;
    // segment: world points, in the line type.
    double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    TLineTypeRec line_type;
    // filled_polygon: pixels, filled with the colour, outlined in the line type.
    std::vector<std::pair<int, int>> pixels;
    int32_t fill_colour = 0;
};

struct measurement_click_result {
    std::vector<std::string> lines;  // for the data window
    std::vector<measurement_drawing> drawings;
};

// The window title and instruction of the data window.
std::string measurement_title(int mode, int kind);
std::string measurement_instruction(int mode, int kind, bool first_point_pending);

class measurement_tool {
public:
    measurement_click_result click(int mode, int kind, double x, double y, int px, int py, double visible_width,
                                   const measurement_settings& settings);
    // A pending measurement is completed by a click at the last clicked
    // point (which closes polygons and polylines); nothing otherwise.
    measurement_click_result finish(int mode, int kind, double visible_width, const measurement_settings& settings);
    bool pending() const { return pending_; }
    void reset();

private:
    bool pending_ = false;
    double first_x_ = 0, first_y_ = 0;
    double prev_x_ = 0, prev_y_ = 0;
    int prev_px_ = 0, prev_py_ = 0;
    bool have_previous_ = false;
    double area_sum_ = 0, perimeter_ = 0;
    std::vector<std::pair<int, int>> polygon_pixels_;
};

// The data window's lines for the clipboard: all tokens joined by blanks,
// or only the tokens without ':' joined by tabs; lines left empty are
// dropped; CR LF between lines.
std::string measurement_clipboard_text(const std::vector<std::string>& lines, bool numeric_only);
// The data file's text: every blank becomes a tab; one line per line.
std::string measurement_file_text(const std::vector<std::string>& lines);

// The digitized objects of the data window's lines as a new plot file.
struct data_plot_options {
    int32_t fill_colour = 16777215;
    TLineTypeRec polygon_type, polyline_type, endpoint_type;
    int32_t point_colour = 255;
    double point_size = 1.0;
    plot_library_tables tables;
};
// The measuring settings' styles and the libraries.
data_plot_options data_plot_options_of(const measurement_settings& settings, const plot_library_tables& tables);
io_error data_to_plot(const std::vector<std::string>& lines, const std::string& plot_file,
                      const data_plot_options& options, run_context& context);

// Create diagram: the lines into a "layer" temporary shown in a new plot
// window. Append: the same, then the current plot (saved by save_current
// into an "apnd" temporary) with the lines appended, shown in a new
// window. The temporaries are deleted afterwards.
io_error create_diagram_from_data(const std::vector<std::string>& lines, const data_plot_options& options,
                                  run_context& context);
io_error append_data_to_plot(const std::vector<std::string>& lines, const data_plot_options& options,
                             const std::function<io_error(const std::string& file)>& save_current,
                             run_context& context);
