#pragma once
// Drawing new plot objects in a plot window (mode 5 of plot_editor):
// the object each kind creates, the geometry a finished drag gives it,
// and the legend rows of the project's lookup tables. The mouse handling
// itself is plot_editor's (plot_editing.h); these are its formulas.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class TVSBase;
class TVskList;

// A new object of the kind (1 to 16) on the layer, owned by the list but
// not in it yet; null for another kind.
std::unique_ptr<TVSBase> create_plot_object(uint8_t kind, int32_t layer, TVskList* owner);

// The grid's interval s for a drawn size (the larger side):
// 10 ^ Int(log10(size / 5)), the exponent truncated toward zero; 1 for a
// size that gives no finite exponent.
double grid_interval(double size);
// A scale bar drawn from (x1, y1) to (x2, y2) takes its values from the
// x coordinates unless it is more vertical than horizontal (a diagonal
// counts as horizontal).
bool scalebar_along_x(double x1, double y1, double x2, double y2);

// One row of a pattern legend.
struct legend_row {
    int32_t pattern = 0;
    double size = 0;
    int32_t thickness = 0;
    std::string name;
    int32_t foreground = 0;
    int32_t background = 0;
};
// The title a legend kind gets ("Lithology", ...); "" for other kinds.
std::string legend_title(uint8_t kind);

// The rows of the project's lookup table of a legend kind (9, 10, 15, 16)
// marked ShowInLegend, in the table's legend order (lithology and well
// construction by name, stratigraphy and hydro-stratigraphy by G-Value).
// Without a project database, or without the table, there are none and a
// legend keeps only its title.
std::vector<legend_row> project_legend_rows(uint8_t kind);
