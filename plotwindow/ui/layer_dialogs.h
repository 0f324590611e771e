#pragma once
// The plot window's layer dialogs: "Change Layer" (TChangeLayerFrm) and
// "Diagram Boundaries" (TVSBoundsFrm), thin forms over plot_layers.h.
#include <cstdint>
#include <vector>

#include "plotwindow/plot_layers.h"

class QWidget;
class TVskList;

// The combo box of the layer names, preselected at position; OK gives
// the chosen entry's layer id. False: cancelled (or nobody to ask).
bool show_change_layer_dialog(int position, int32_t& layer_id, const std::vector<layer_entry>& layers,
                              QWidget* owner);

// The four extents, edited; Scan Extents reads the plot list. OK only
// with west < east and south < north. False: cancelled.
bool show_diagram_extents_dialog(double& x_min, double& y_min, double& x_max, double& y_max, TVskList& plot,
                                 QWidget* owner);
