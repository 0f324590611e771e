#pragma once
// The diagram writer that every diagram program creates, and three small
// plot-file utilities.
//
// A program's 2D road: create a diagram_object in mode 1 with a short
// diagram name, write records, call finish, free it. The writer opens the
// pattern and symbol libraries named by TABLES/PATTERN_TABLE and
// TABLES/SYMBOL_TABLE; a missing library raises std::runtime_error out of
// the constructor.
//
// Mode 1 starts a new plot: a name holding "." is the file itself; any
// other name is a short diagram name, and the file is GENERAL/2D_OUTPUT
// in batch mode, else a new temporary file in the user folder
// (make_temp_file_name: the name's first four characters and a number).
// Mode 0 opens the named plot file, to add to it (after moving to the end
// of the plot: update_extents_record) or to rewrite it. Any other mode
// opens and starts nothing.
//
// A writer freed without finish: a new plot is saved as written (its
// extents record as begun), an opened one leaves its file as it was.
//
// Showing a plot is the business of the plot window, a later layer: it
// registers the routine that shows a file (plot_hooks().show_plot_window);
// that routine decides about batch mode and GENERAL/2D_DISPLAY. Without
// it finish saves the plot and logs its file name.
#include <functional>
#include <string>

#include "plotfile/compound_writer.h"

// Shows a plot file in a 2D plot window: file, width and height as
// fractions of the screen's work area, scale.
using show_plot_window_routine = std::function<void(const std::string& file, double width_fraction,
                                                    double height_fraction, double scale)>;
// The program installs it as plot_hooks().show_plot_window
// (plotfile/plot_services.h).

class diagram_object : public g_object {
public:
    // Opens the libraries and runs diagram_object::create.
    diagram_object(int mode, const std::string& name);

    // Chooses and starts or opens the plot file (see above). False when
    // nothing was started or opened: a mode-0 file without its extents
    // record (error 1033 is shown), or another mode.
    virtual bool create(int mode, const std::string& name);
    // With update_extents the extents record is rewritten and the file
    // saved, without it the file is saved as it stands; the status line
    // goes into its done state; with show the plot is shown at 0.9 of the
    // work area and the scale. A writer that has no plot (create returned
    // false) saves nothing.
    virtual void finish(bool update_extents, bool show, double scale);
    using g_primal_object::finish;

    // True when create started or opened a plot.
    bool has_plot() const { return has_plot_; }
    // Why mode 0 opened no plot (empty when it did).
    const io_error& open_error() const { return open_error_; }

protected:
    // Opens the libraries only; for descendants whose constructors run
    // their own create.
    diagram_object();

private:
    bool has_plot_ = false;
    io_error open_error_;
};

// Adds the map border (MAP_BORDER and BORDER options) to a plot file.
void add_border_annotation(const std::string& plot_file);
// Appends the records of plot file B to plot file A; B is not changed.
// Gives back the failure to append (the caller shows it).
io_error append_plot_file(const std::string& plot_file_a, const std::string& plot_file_b);
// True when the segment crosses one of the four sides of the
// axis-parallel rectangle with corners (x1, y1) and (x2, y2), strictly
// inside the segment and the side: a segment wholly inside does not
// cross, nor does one that only touches a corner.
bool segment_crosses_rect(double start_x, double start_y, double end_x, double end_y, double x1, double y1, double x2,
                          double y2);
