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
#include <cstdint>
#include <functional>
#include <string>

#include "core/io_error.h"

class run_context;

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

// What the locator works with, read when the program starts: FENCELOC
// STYLE, SHOW_MAP and SNAP, the PROFILE line, the point tables named by
// TABLES and PLOT_LOGS ADD_2D_LOGS (the swath and boreholes of the
// programs whose 2D logs decide them). The map form keeps its own
// settings.
struct section_locator_options {
    int32_t style = 0;
    bool show_map = false;
    bool snap = false;
    profile_line profile;
    std::string xy_table, xy_pair_table;
    bool add_2d_logs = false;
};
section_locator_options read_section_locator_options();

// Fixes the geometry of the calling program by the style and shows the
// map for style 1 or with SHOW_MAP, handed `where` (its mode, flags and
// area; its snap is the options'). In batch mode, or with no map form, no
// map is shown: the stores are used as they stand and the status line says
// so. FENCELOC SNAP is written back in every case. A failure when the map
// was cancelled (no text) or a point table could not be read or stored
// (naming it); the program then ends without output.
io_error locate_section_lines(const section_locator_options& options, section_map_request where,
                              run_context& context);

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
// A command without a row is a failure.
io_error locate_lines_for(const std::string& command, const section_locator_options& options, run_context& context,
                          double data_x_min = 0, double data_y_min = 0, double data_x_max = 0,
                          double data_y_max = 0);
// The same with the options read now, under the program's run context,
// the failure shown there; false when there was one.
bool locate_lines_for(const std::string& command, double data_x_min = 0, double data_y_min = 0,
                      double data_x_max = 0, double data_y_max = 0);
