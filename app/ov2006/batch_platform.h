#pragma once
// The window platform of a start without a display. Decided before the
// application object exists, since Qt ends the process when the platform
// it tries cannot open a display.
#include <string>

struct batch_platform_choice {
    // False: nothing can run (no display and no command file); message
    // says why.
    bool runnable = true;
    // What to write to the execution log once it is open; empty when the
    // start goes on as usual.
    std::string message;
};

// With QT_QPA_PLATFORM unset and no display to reach (no X display that
// accepts a connection, no Wayland socket): a start with a command file
// runs on Qt's offscreen platform (QT_QPA_PLATFORM is set for it), one
// without cannot run. Every other start is left as it is.
batch_platform_choice choose_batch_platform(int argc, char** argv);

// Whether an X display (DISPLAY) accepts a connection or a Wayland socket
// (WAYLAND_DISPLAY) is there to connect to.
bool display_reachable();
