#pragma once
// Where a profile, section or fence runs. The section locator leaves the
// geometry in three stores that the programs read afterwards, so a later
// run reuses the last located lines:
//   - the profile line, settings PROFILE X1, Y1, X2, Y2 (mode 1);
//   - the section line, the rows X, Y of the project table Section in
//     table order (mode 2), consecutive rows bounding its panels;
//   - the fence panels, the rows X1, Y1, X2, Y2 of the table Fence (mode
//     3), each an independent straight segment.
// FENCELOC STYLE says where the geometry comes from: 1 the map form, 2 the
// PROFILE line as the one Fence row (in every mode), 3 the point tables
// named by TABLES XY_TABLE (mode 2) and XY_PAIR_TABLE (mode 3).
#include <functional>
#include <string>

class run_context;
struct project_dimension_values;
struct section_locator_options;

struct profile_line {
    double x1 = 0;
    double y1 = 0;
    double x2 = 0;
    double y2 = 0;
};

// PROFILE X1, Y1, X2, Y2 (a missing key gives the getter's message and 0).
profile_line read_profile_line();

// What the map form is handed: the mode (1 profile, 2 section, 3 fence),
// the three flags, the area it shows, and the state of its Snap check box,
// which it leaves as the user left it.
struct section_map_request {
    int mode = 1;
    bool force_snap = false;
    bool show_swath = false;
    bool show_boreholes = false;
    double x_min = 0, y_min = 0, x_max = 0, y_max = 0;
    bool snap = false;
};

// The map form lives in a forms library above; it registers here. Empty
// (tests, a program without windows) means no map is shown.
// reset_services() empties it.
struct section_locator_services {
    // Shows the map modally; true only after Ok.
    std::function<bool(section_map_request& request)> show_map;
};
section_locator_services& section_locator_hooks();

// Fixes the geometry of the calling program by FENCELOC STYLE and shows
// the map for style 1 or with FENCELOC SHOW_MAP. In batch mode, or with no
// map form, no map is shown: the stores are used as they stand and the log
// says so. FENCELOC SNAP is written back in every case. False when the
// map was cancelled or a point table could not be read or stored (a
// message names it); the program then ends without output.
// The locator works with the options given and reports through the
// context; it leaves the Snap check box's state in options.snap for the
// command to keep. The form without them reads the options now, reports
// through the program's context and keeps FENCELOC SNAP itself.
bool locate_section_lines(int mode, bool force_snap, bool show_swath, bool show_boreholes, double x_min,
                          double y_min, double x_max, double y_max, section_locator_options& options,
                          run_context& context);
bool locate_section_lines(int mode, bool force_snap, bool show_swath, bool show_boreholes, double x_min,
                          double y_min, double x_max, double y_max);

// How each program calls the section locator: its mode, whether picked
// points always snap to boreholes, whether the map shows the log swath and
// the boreholes (the last two fixed, or PLOT_LOGS ADD_2D_LOGS), and
// whether the map shows the project's extents or the program's grid or
// model.
struct section_locator_call {
    enum class flag { off, on, plot_logs };
    const char* command;
    int mode;
    bool force_snap;
    flag show_swath;
    flag show_boreholes;
    bool project_area;
};
// The row of a command, null for one that locates no lines.
const section_locator_call* find_section_locator_call(const std::string& command);
// locate_section_lines as the command's row says: over the project's X
// and Y extents, or over the given ones for a program on a grid or model.
// A command without a row is an error (a message) and false.
// The project's extents are the box given.
bool locate_lines_for(const std::string& command, const project_dimension_values& box,
                      section_locator_options& options, run_context& context, double data_x_min = 0,
                      double data_y_min = 0, double data_x_max = 0, double data_y_max = 0);
bool locate_lines_for(const std::string& command, double data_x_min = 0, double data_y_min = 0,
                      double data_x_max = 0, double data_y_max = 0);
