#pragma once
// SURFACEOBJ's options, read by its command when it starts and handed to
// the surface-object builder, which reads no setting itself.
#include <string>

// The command file (INPUT) and where its objects stand: on the nearest
// node of the SURFACE grid with WARP, else (and off the grid) on
// ELEVATION.
struct surfaceobj_options {
    std::string input;
    bool warp = false;
    std::string surface;
    double elevation = 0;
};
surfaceobj_options read_surfaceobj_options();
