#pragma once
// What the diagrams layer is handed at start-up by the layers above it;
// reset_services() (core/services.h) empties it.
#include <functional>

struct diagrams_services {
    // The "Set Histogram Range" dialog over the data minimum and maximum:
    // on OK it leaves the edited range in both. Without it (unattended
    // runs, tests) the data range is kept. It must go up: the range is the
    // data's, known only once the histogram has computed its statistics
    // in the middle of its run, so it cannot be an argument read before
    // the run; and the form that asks is the interactive layer's, which
    // this layer may not include.
    std::function<void(double& minimum, double& maximum)> confirm_histogram_range;
};
diagrams_services& diagrams_hooks();
