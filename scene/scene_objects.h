#pragma once
// The options of the scene objects drawn from rows of the utilities
// datasheet (v3d_object.plot_tubes and its kin, scene_writer.h). Column
// fields are datasheet column indices; data rows run from 1 to the last.
#include <cstdint>
#include <string>

#include "core/geometry.h"
#include "core/style_records.h"

// A bare file name of an object's picture or grid lies in the project
// folder (the scene names it relative to its own folder or by its full
// path); an absolute name stays as it is.
std::string object_file_in_project(const std::string& path);

struct tube_options {
    int title_column = 0, colour_column = 0;
    int x1_column = 0, y1_column = 0, z1_column = 0, x2_column = 0, y2_column = 0, z2_column = 0;
    std::string group_name;
    double radius = 0;
};

// Horizontal panels use the four corners, vertical panels the first two.
struct panel_options {
    int picture_column = 0, name_column = 0;
    int x_columns[4] = {0, 0, 0, 0};
    int y_columns[4] = {0, 0, 0, 0};
    int z_columns[4] = {0, 0, 0, 0};
    std::string group_name;
    bool mask = false;
    int32_t mask_colour = 0;
};

struct horizontal_tank_options {
    int title_column = 0;
    TFont3DRec font;
    bool labels = false;
    std::string group_name;
    int x1_column = 0, y1_column = 0, x2_column = 0, y2_column = 0, z_column = 0;
    int radius_column = 0, colour_column = 0;
};

struct vertical_tank_options {
    int title_column = 0;
    TFont3DRec font;
    bool labels = false;
    std::string group_name;
    int x_column = 0, y_column = 0, z_column = 0, radius_column = 0, height_column = 0, colour_column = 0;
};

struct sphere_options {
    int x_column = 0, y_column = 0, z_column = 0, colour_column = 0;
    bool uniform_radius = false;
    double radius = 0;
    int horizontal_radius_column = 0;
    double horizontal_scaler = 1;
    int vertical_radius_column = 0;
    double vertical_scaler = 1;
    std::string group_name;
    bool variable_colours = false;
    int32_t colour = 0;
};

// A picture laid flat at an elevation on four corners.
struct floating_bitmap_options {
    std::string layer_name;
    std::string picture_file;
    bool mask = false;
    int32_t mask_colour = 0;
    double elevation = 0;
    xy_point corners[4];
};

// Sizes in per cent of the project's diagram size; the label offsets are
// too.
struct pointer_options {
    int title_column = 0, colour_column = 0;
    int x_column = 0, y_column = 0, z_column = 0;
    int direction_column = 0, inclination_column = 0, length_column = 0;
    std::string group_name;
    bool fixed_length = false;
    double length = 0;
    double multiplier = 1;
    bool fixed_colour = false;
    int32_t colour = 0;
    bool automatic_colour = false;
    double tube_radius = 0, cone_radius = 0, cone_height = 0;
    bool labels = false;
    TFont3DRec font;
    xyz_point label_offset;
};

// Boxes of pictures (section PICCUBE).
struct picture_cube_options {
    std::string group_name;
    int32_t title_column = 0, x_column = 0, y_column = 0, z_column = 0;
    int32_t top_column = 0, base_column = 0, west_column = 0, east_column = 0, south_column = 0, north_column = 0;
    bool fixed_dimensions = false;
    double width = 0, depth = 0, height = 0;
    int32_t width_column = 0, depth_column = 0, height_column = 0;
    bool mask = false;
    int32_t mask_colour = 0;
};
picture_cube_options read_picture_cube_options();

// Filled triangles (section 3D_TRIANGLES).
struct triangle_options {
    int32_t title_column = 0, colour_column = 0;
    int32_t x1_column = 0, y1_column = 0, z1_column = 0;
    int32_t x2_column = 0, y2_column = 0, z2_column = 0;
    int32_t x3_column = 0, y3_column = 0, z3_column = 0;
    int32_t thickness = 0;
};
triangle_options read_triangle_options();

// A picture draped over a grid (section DRAPE); bare file names lie in
// the project folder.
struct drape_options {
    std::string layer_name;
    std::string image_file;
    std::string grid_file;
    double vertical_offset = 0;
    bool mask = false;
    int32_t mask_colour = 0;
};
drape_options read_drape_options();
