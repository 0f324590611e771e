#pragma once
// Rose diagrams from the fracture records of the borehole database: one
// rose of the enabled boreholes' fractures pooled (LOGS2ROSE), and a map
// of one small rose per enabled borehole at its collar (ROSE_MAP).
#include <cstdint>
#include <string>
#include <vector>

#include "diagrams/rose_diagram.h"

// The fracture azimuths of one borehole as readings: each rounded to a
// whole degree (halves to even), length 1.0.
std::vector<orientation_record> borehole_fracture_readings(int64_t borehole);

// LOGS2ROSE: the plot "ROSE" of every enabled borehole's fractures; with
// none, ROSE's warning and no plot.
void run_fracture_rose();
// ROSE_MAP: the plot "MHST" of the roses, each scaled into the rectangle
// of ROSE_WIDTH by ROSE_HEIGHT per cent of the project's diagram size
// around its collar, and the map border.
void run_rose_map();
