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
// none (or none the filters accept, or a class interval outside the
// nine), ROSE's warning through the context, no plot and a failure.
io_error run_fracture_rose(const fracture_rose_options& options, run_context& context);
// ROSE_MAP: the plot "MHST" of the roses, each scaled into the rectangle
// of ROSE_WIDTH by ROSE_HEIGHT per cent of the project's diagram size
// around its collar, and the map border. A class interval outside the
// nine fails before anything is drawn; a rose that cannot be added to the
// map is told and fails the command after the map is written.
io_error run_rose_map(const fracture_rose_options& options, run_context& context);
