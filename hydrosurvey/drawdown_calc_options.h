#pragma once
// The options of the drawdown calculator's diagram, read when the form's
// Diagram button is pressed and handed to the calculator, which reads no
// setting for it: whether the map border is drawn, and the border's own
// dimensioning, which the diagram sets to the plot's extents while it
// draws the border and gives back afterwards. The table "drawdown
// calculator diagram" names the keys.
//
// The calculator's own values (section DRAWDOWN) are read as DRAWDOWN_CALC
// starts and fill the form's edits; the form stores them back when it
// closes. The table "drawdown calculator" names those keys.
#include <cstdint>

struct drawdown_calculator_options {
    bool imperial = true;
    double pumping_rate = 0, well_radius = 0, transmissivity = 0, storativity = 0, thickness = 0, duration = 0,
           increments = 0;
};
drawdown_calculator_options read_drawdown_calculator_options();

struct drawdown_diagram_options {
    bool plot_border = false;
    int32_t border_dimensioning = 2;
};
drawdown_diagram_options read_drawdown_diagram_options();
