#pragma once
// The options of the borehole database's engines, read when the command
// (or the caller that runs them) starts.
#include <cstdint>

// The depth increment of a resampled borehole path (LOG_OPS): a fixed
// increment, or the total depth cut into a number of subdivisions.
struct path_resolution_options {
    bool automatic = false;      // AUTOMATIC_RESOLUTION
    int32_t subdivisions = 100;  // AUTORES_SUBDIVISIONS
    double resolution = 1;       // RESOLUTION
};
path_resolution_options read_path_resolution_options();

// The diagram size scheme of the project dimensions (GENERAL): 3 is the
// custom size, any other scheme a diagonal of the project.
struct diagram_size_options {
    int32_t scheme = 1;       // DIAGRAM_UNIT_SCHEME
    double custom_size = 100; // CUSTOM_DIAGRAM_SIZE
};
diagram_size_options read_diagram_size_options();

// LOCATE_HOLE: the point whose nearest enabled borehole becomes the
// current row (LOCATE_BOREHOLE).
struct locate_borehole_options {
    double easting = 0;   // EASTING
    double northing = 0;  // NORTHING
};
locate_borehole_options read_locate_borehole_options();
