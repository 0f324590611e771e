#pragma once
// Printing a plot file at a chosen scale ("Printer Scaling Options").
#include <string>

// Shows the dialog modally for plot_file; equal_scales sets its
// "Horizontal Scale = Vertical Scale" check box when it opens.
void show_print_scaling_dialog(const std::string& plot_file, bool equal_scales);
