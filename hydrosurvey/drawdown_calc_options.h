#pragma once
// The options of the drawdown calculator's diagram, read when the form's
// Diagram button is pressed and handed to the calculator, which reads no
// setting for it: whether the map border is drawn, and the border's own
// dimensioning, which the diagram sets to the plot's extents while it
// draws the border and gives back afterwards. The table "drawdown
// calculator diagram" names the keys.
#include <cstdint>

struct drawdown_diagram_options {
    bool plot_border = false;
    int32_t border_dimensioning = 2;
};
drawdown_diagram_options read_drawdown_diagram_options();
