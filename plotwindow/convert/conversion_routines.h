#pragma once
// Registers the program routines of the whole-plot conversions: the
// rescale, the clip, the DXF export and the DXF import.
void register_plot_conversion_routines();
