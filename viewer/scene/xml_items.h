#pragma once
// The shared items of the scene documents as the readers give them and
// the writers take them. Colours are packed RGB (red in the low byte).
#include <cstdint>
#include <string>

#include "viewer/scene/scene_enums.h"
#include "viewer/scene/scene_object.h"

struct scene_color_scheme {
    int scheme = gcCold2Hot;
    std::string file_name;     // the colour-table file
    int32_t solid_color = 0;
    int32_t low_color = 0;
    int32_t high_color = 0;
    double minimum = 0;
    double maximum = 0;
    double interval = 0;
    int quality = cq64;
};

struct scene_font {
    std::string name;
    int32_t size = 0;
    int style = 0;             // bits 1 bold, 2 italic, 4 underline, 8 strike-out
    int32_t color = 0;
};

struct scene_sphere {
    int32_t color = 0;
    TVertex3d centre;
    double radius = 0;             // horizontal
    double vertical_radius = 0;    // the horizontal one when only one is given
};

struct scene_cylinder {
    int32_t color = 0;
    TVertex3d end1, end2;
    double radius = 0;
};

struct scene_cone {
    int32_t color = 0;
    TVertex3d base, top;
};

struct scene_disk {
    TVertex3d centre;
    double azimuth = 0;
    double plunge = 0;
    int32_t color = 0;
    double radius = 0;
    double thickness = 0;
};

struct scene_text_item {
    TVertex3d position;
    double scaler = 0;
    double azimuth = 0;
    double plunge = 0;
    int32_t color = 0;
    std::string caption;
};

struct scene_text_data {
    std::string caption;
    TVertex3d position;
    int32_t color = 0;
    bool has_second = false;   // a second vertex and colour (a leader's anchor)
    TVertex3d position2;
    int32_t color2 = 0;
};

struct scene_pixels {
    int32_t left = -1, top = -1, right = -1, bottom = -1;
};

struct scene_model_step {
    std::string model_file;
    int32_t steps = -1;
};

struct scene_corners {
    TVertex3d corner[4];
};
