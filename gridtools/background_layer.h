#pragma once
// The background image layer: a picture file placed in a rectangle of the
// plot as one raster record (the file's bytes travel in the plot).
#include <string>

class g_object;
class run_context;

// BACKGROUND PLOT_BACKGROUND and FILE_NAME, and the rectangle
// RECTANGLE_DIMENSIONS X_MIN, X_MAX, Y_MIN, Y_MAX (map units).
struct background_options {
    bool plot_background = false;
    std::string file_name;
    double x_min = 0, x_max = 0, y_min = 0, y_max = 0;
};

class bitmap_plotting_object : public background_options {
public:
    explicit bitmap_plotting_object(const background_options& options) : background_options(options) {}

    // With PLOT_BACKGROUND, writes the raster record of the file over the
    // rectangle: stretched, no border (default line type), no clipping.
    // The picture is first read through the raster loader; a file that is
    // missing or cannot be decoded gets a message naming it, and nothing
    // is written.
    void draw(g_object& plot, run_context& context) const;
};

// The layer with the options read now and the program's run context, as
// the grid map, the location and triangle maps draw it. Always true: a
// background that cannot be drawn is reported, and the caller's map goes
// on.
bool draw_background_bitmap(g_object& plot);
