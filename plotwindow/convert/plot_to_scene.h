#pragma once
// A 2D plot as objects of a 3D scene: the plot is replayed and every
// primitive is written through the current scene writer (g_scene_writer),
// either floating at one elevation or draped over a grid model, where
// each point takes the grid's elevation at its x and y (plus an offset).
//
// Draping: inside the grid the elevation is the inverse-square-distance
// mean of the 3 x 3 nodes around the nearest node (a node hit exactly
// gives its own value); outside, the value of the nearest node. Null
// nodes (is_null_value) take no part: with none of the nine left, or a
// null nearest node outside, the nearest defined node is used. Segments
// longer than the grid's x spacing get a draped point every spacing.
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "core/geometry.h"
#include "core/io_error.h"
#include "core/style_records.h"
#include "plotfile/plot_writer.h"
#include "plotwindow/plotwindow_options.h"

class grid_object;
class run_context;
class v3d_object;

class ov2dto3d_object : public g_primal_object {
public:
    // What is left out of the scene is told on the context's status line.
    ov2dto3d_object(const std::string& pattern_file, const std::string& symbol_file, run_context& context);
    // The same on the program's context.
    ov2dto3d_object(const std::string& pattern_file, const std::string& symbol_file);
    ~ov2dto3d_object() override;

    // The options of the conversion (VS2D_TO_VS3D).
    void use_options(const plot_to_scene_options& options);
    // Loads grid_name (only when not floating); the grid's error.
    io_error load_grid();
    // Takes a grid that is already loaded (not floating).
    void set_grid(std::unique_ptr<grid_object> grid);

    double elevation_at(double x, double y) const;
    xyz_point scene_point(double x, double y) const { return {x, y, elevation_at(x, y)}; }
    // The draped points strictly after a, every x spacing along a to b,
    // while their distance from a does not exceed the segment's length;
    // none when floating or when the segment is not longer than the
    // spacing.
    std::vector<xyz_point> intermediate_points(const xy_point& a, const xy_point& b) const;

    bool floating = true;
    double elevation = 0;
    std::string grid_name;
    double offset = 0;
    TFont3DRec font;
    std::string group_title;

    void draw_circle(int32_t layer, const xy_point& centre, const circle_fields& circle, int32_t fill_colour) override;
    void draw_line(int32_t layer, const TLineTypeRec& line_type, double x1, double y1, double x2, double y2) override;
    void draw_polyfill(int32_t layer, const TLineTypeRec& outline_type, const polyfill_fields& fill) override;
    void draw_polyline(int32_t layer, const TLineTypeRec& line_type, const polyline_fields& line) override;
    void draw_quad_fill(int32_t colour, int32_t layer, double x1, double y1, double x2, double y2, double x3,
                        double y3, double x4, double y4) override;
    void draw_raster(int32_t layer, double x_min, double y_min, double x_max, double y_max,
                     const raster_fields& raster) override;
    void draw_symbol(int32_t layer, const TLineTypeRec& line_type, double x, double y, int32_t number, double width,
                     double height, double rotation, bool draw) override;
    void draw_text(int32_t layer, int32_t h_align, double x, double y, double height, double angle, int32_t v_align,
                   int32_t colour, bool opaque, int32_t background, const std::string& text) override;
    void draw_triangle_fill(int32_t colour, int32_t layer, double x1, double y1, double x2, double y2, double x3,
                            double y3) override;

private:
    double nearest_defined_node(double x, double y) const;
    bool draped() const { return !floating && grid_ != nullptr; }

    run_context& context_;
    std::unique_ptr<grid_object> grid_;
    std::map<int32_t, std::vector<TSegmentRec>> symbol_segments_;
};

// The picture file name of a plot's raster record reduced to its name
// without any folder (either separator); empty for a name that is no
// plain file name ("", ".", "..").
std::string raster_base_name(const std::string& file_name);

// Converts the options' plot file into a new scene (drawn with their
// libraries) inside a group named by their group title, finishes it and
// hands it to the 3D viewer. A grid that cannot be loaded, a plot that
// cannot be read or a scene that cannot be written is the error; with a
// bad grid no scene is begun.
io_error convert_plot_to_3d(const plot_to_scene_options& options, run_context& context);
// The same for the plot file with the VS2D_TO_VS3D options and the TABLES
// libraries read now, on the program's context.
io_error convert_plot_to_3d(const std::string& plot_file);

// Registers e1_object.plot_to_3d (VS2D_VS3D), which gives back its
// failure; the command shows it.
void register_plot_to_scene_routine();
