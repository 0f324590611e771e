#pragma once
// What the layers above hand the plot writers and readers at start-up, in
// one struct reached through plot_hooks(). reset_services()
// (core/services.h) empties it with every other layer's.
#include "plotfile/colour_fill.h"
#include "plotfile/compound_writer.h"
#include "plotfile/diagram_writer.h"
#include "plotfile/xy_readers.h"

// The calls go up because the plot window (plotwindow/ui), the project
// database (boreholedb/) and the search dialog (plotfile/ui) lie above
// this library, which may not include them.
struct plot_services {
    // The project database and the reference length of diagrams.
    plot_project_services project;
    // Shows a plot file in a 2D plot window; without it nothing is shown.
    show_plot_window_routine show_plot_window;
    // Lets the user search for a missing colour table file; without it
    // the search finds nothing.
    colour_table_dialog colour_table_search;
    // How colour-fill tables are found and loaded; unless both are set,
    // the table files' own routines.
    colour_table_routines colour_tables;
    // Opens a written file with the shell's default action (exports with
    // their PROCESS_OUTPUT set); without it nothing is opened.
    std::function<void(const std::string& file)> open_document;
};
plot_services& plot_hooks();
