#pragma once
// Survey traverse reduction: shots of the utilities datasheet (from and
// to station, bearing, inclination, slope distance, instrument and target
// heights, descriptions) reduced from the control stations in two passes
// to station coordinates, written back as the SURVEY layout
// (SURVEY2XYZ), drawn as a plan (SURVEY_2D) or written as a 3D scene
// (SURVEY_3D).
//
// Stations are kept in a map by station number, so one mistyped number
// costs one entry, not a table up to it. A shot whose bearing,
// inclination or distance does not read, or a control row whose X, Y or
// Z does not read, is left out and named in one message.
#include <map>
#include <string>
#include <vector>

#include "core/io_error.h"
#include "core/style_records.h"
#include "hydrosurvey/hydro_options.h"

class datasheet_grid;
class run_context;

struct survey_station {
    bool located = false;
    int32_t symbol = 14, colour = 0;
    double x = 0, y = 0, z = 0;
    std::string description;
};

// One solved shot: bearing (with declination), inclination (after the
// zenith conversion), slope distance, and its two ends.
struct survey_shot {
    double bearing = 0, inclination = 0, distance = 0;
    double x1 = 0, y1 = 0, z1 = 0, x2 = 0, y2 = 0, z2 = 0;
};

struct survey_panel {
    std::string name;
    survey_station points[4];
};


class survey_object {
public:
    survey_object(datasheet_grid& grid, survey_options options, run_context& context);
    // A failure when no station number stands in the control, from and to
    // columns (error 1053 is shown), when the SURVEY layout cannot be set
    // up, or when the plan or the scene cannot be opened (with its error).
    io_error reduce(bool write_xyz, bool plot_2d, bool plot_3d);

    // The steps, public for tests.
    int allocate_stations();
    void load_control_points();
    void read_station_descriptions();
    void reduce_shots();
    void solve_pass();
    void build_panel_list();
    void compute_extents(bool plan);
    bool write_xyz();
    io_error plot_2d();
    io_error plot_3d();

    // How the plan and the scene are drawn.
    survey_2d_options plan;
    survey_3d_options scene;

    std::map<int, survey_station> stations;
    int station_count = 0;
    std::vector<survey_shot> shots;
    std::vector<survey_panel> panels;
    std::vector<std::string> skipped;  // rows left out, with why
    double x_min = 0, x_max = 0, y_min = 0, y_max = 0, z_min = 0, z_max = 0, diagonal = 0;
    int x_decimals = 2, y_decimals = 2, z_decimals = 2;

private:
    int station_number(int column, int row) const;
    datasheet_grid& grid_;
    survey_options o_;
    run_context& context_;
};

void register_survey_routines();
