#pragma once
// A plot file moved and scaled into a new plot file.
#include <string>

// Replays the source plot and writes every object, as its primitives,
// into the target plot with its coordinates mapped: with by_factors
// false the source extents onto the rectangle target_x_min..target_x_max
// by target_y_min..target_y_max, with by_factors true
// x' = (x - source x min) * x_factor + x_offset and likewise y. Text and
// symbol heights scale with y, widths and radii with x. The target is
// finished with updated extents and not shown. False (nothing written)
// when the source is not a plot or has no extents.
bool transform_plot_file(const std::string& source_file, const std::string& target_file, bool by_factors,
                         double x_offset, double x_factor, double y_offset, double y_factor, double target_x_min,
                         double target_y_min, double target_x_max, double target_y_max);
