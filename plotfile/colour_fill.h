#pragma once
// Colour bands of the colour fill and the colour legend.
//
// Continuous schemes: the value range is cut at the contour levels
// z min + k * interval; the band above level k - 1 and below level k is
// level k. N contours are spread over five colour bands of B levels each
// (B = N / 5 to the nearest integer, the fifth band takes the N - 4B that
// are left); within a band a component runs up in steps of 255 / B.
//
//   scheme           band 1          band 2        band 3          band 4          band 5
//   2 cold to hot    (255-v, 0, 255) (0, v, 255)   (0, 255, 255-v) (v, 255, 0)     (255, 255-v, 0)
//   3 hot to cold    (255, v, 0)     (255-v,255,0) (0, 255, v)     (0, 255-v, 255) (v, 0, 255)
//   6 black to white grey g = 50v/255, plus 50 for each band above the first
//   7 white to black 255 minus the grey of scheme 6
//   8 logical        false colour in bands 1 to 3, true colour in bands 4 and 5
//
// v of 256 or more gives (255, 0, 0) in scheme 2 and (255, 0, 255) in
// scheme 3; greys stay within 0..255. Levels below the first band have
// the colour of its bottom (v = 0). The lithology (4) and stratigraphy
// (5) schemes and unknown scheme numbers are drawn as cold to hot.
//
// Table scheme (0): the colours come from a colour-fill table file of
// value ranges, found and loaded as the xy readers find and load them
// (tests put other routines in their place: plot_hooks().colour_tables).
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "core/geometry.h"

// A Windows colour value: red in the lowest byte.
constexpr int32_t windows_rgb(int red, int green, int blue)
{
    return static_cast<int32_t>((red & 255) | ((green & 255) << 8) | ((blue & 255) << 16));
}

// One value range of a colour-fill table and its colour.
struct colour_table_entry {
    double low = 0;
    double high = 0;
    int32_t colour = 0;
};
using colour_table = std::vector<colour_table_entry>;

// How colour-fill tables are found and loaded. find: true when the named
// file exists, or when another file was chosen in its place (the name is
// then that file's). load: the table's entries in file order; it may
// raise std::runtime_error for a file that cannot be read.
struct colour_table_routines {
    std::function<bool(std::string& name)> find;
    std::function<colour_table(const std::string& name)> load;
};
// The routines in use are plot_hooks().colour_tables
// (plotfile/plot_services.h) when both are set, else the table files' own.
// find through the routine in use.
bool find_colour_table_file(std::string& name);
// load through the routine in use.
colour_table load_colour_table_file(const std::string& name);

// The colour of each level of a continuous scheme.
class colour_level_scale {
public:
    colour_level_scale() = default;
    // N contours: B = N / 5 to the nearest integer (at least 1 here),
    // the step 255 / B and the last band's step 255 / (N - 4B), or 255
    // when the last band has no levels, each without fraction.
    colour_level_scale(int32_t scheme, int64_t contours, int32_t false_colour, int32_t true_colour);

    int32_t colour(int64_t level) const;
    // The colour at the bottom of the scale (band 1, v = 0).
    int32_t bottom_colour() const;

    int32_t scheme() const { return scheme_; }
    int64_t levels_per_band() const { return levels_per_band_; }
    int64_t last_band_levels() const { return last_band_levels_; }
    int64_t step() const { return step_; }
    int64_t last_step() const { return last_step_; }

private:
    int32_t band_colour(int band, int64_t v) const;

    int32_t scheme_ = 2;
    int64_t levels_per_band_ = 1;
    int64_t last_band_levels_ = 0;
    int64_t step_ = 255;
    int64_t last_step_ = 255;
    int32_t false_colour_ = 0;
    int32_t true_colour_ = 0;
};

// The part of a triangle whose values lie in [low, high] (either order),
// found by linear interpolation along its edges: 0 points when the
// triangle lies outside the range or touches it only along an edge or at
// a corner, otherwise 3, 4 or 5 corners in order around the piece.
std::vector<xyz_point> clip_triangle_to_range(const xyz_point& p1, const xyz_point& p2, const xyz_point& p3,
                                              double low, double high);
