#pragma once
// What the diagrams layer is handed at start-up by the layers above it;
// reset_services() (core/services.h) empties it.
#include <functional>

struct diagrams_services {
    // The "Set Histogram Range" dialog over the data minimum and maximum:
    // on OK it leaves the edited range in both. Without it (unattended
    // runs, tests) the data range is kept.
    std::function<void(double& minimum, double& maximum)> confirm_histogram_range;
};
diagrams_services& diagrams_hooks();
