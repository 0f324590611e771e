#pragma once
// DRAWDOWN_KT3D: a water-level surface kriged, and particles tracked in
// the flow field of the pumping points, by the outside program
// KT3D_L1_APP in the program folder. The command writes the program's
// files into the user folder (KT3D.dat, Q.dat, ptrack.in, KT3D.par), runs
// it, and turns its output (kt3d.out, ptrack.out) into the water-level and
// variance grids, a particle datasheet, a 2D plot and a 3D scene. Names in
// the user folder are matched without regard to case.
#include <cstdint>
#include <functional>
#include <iosfwd>
#include <string>
#include <vector>

#include "core/grid_object.h"
#include "core/io_error.h"
#include "hydrosurvey/kt3d_options.h"

class datasheet_grid;
class run_context;

// One datasheet point: x, y, water level and pumping value (-1e27 when
// the point has none).
struct TXY {
    double x = 0, y = 0, level = -1e27, pumping = -1e27;
};

// One particle position with its colour.
struct particle_point {
    double x = 0, y = 0, elevation = 0, time = 0;
    int32_t colour = 0;
};

// The first two fields of a start-point line, each followed by one blank,
// when a run of blanks or tabs follows the second; otherwise empty. The
// locale's thousand separator is dropped.
std::string first_two_fields(const std::string& line);
// One column of the particle datasheet's header (14 lines).
void add_column_markup(std::vector<std::string>& lines, int index, const std::string& title, int width,
                       const std::string& type);
// "<HEADER>", the five columns of the particle datasheet, "</HEADER>".
void add_track_header(std::vector<std::string>& lines);

// kt3d.out after its four header lines: an estimate and a variance at the
// start of each node's line, column-fastest. A line that does not begin
// with two numbers is an error naming file and line; a short file or
// lines after the last node give a warning.
struct kriged_nodes {
    std::vector<double> estimates, variances;
    std::string error, warning;
};
kriged_nodes read_kriged_nodes(std::istream& in, int nx, int ny, const std::string& file);

// ptrack.out: x, y and time at the start of each line; other lines are
// left out with one warning naming the first.
struct track_lines {
    std::vector<particle_point> particles;
    std::string warning;
};
track_lines read_track_lines(std::istream& in, const std::string& file);

// What the engine gives back: its failure (told through the run context
// already, or with a text to show), and whether it was the kriging
// program that failed, for which the command offers the program's log.
struct kt3d_outcome {
    io_error error;
    bool program_failed = false;
};

class TKT3D {
public:
    // Takes the command's options; what it has to say goes to the context.
    // Deletes KT3D.par, ptrack.in and KT3D.out left in the user folder.
    TKT3D(const kt3d_options& options, run_context& context);

    // The water-level and pumping files; a refusal or an unwritable file
    // is the failure.
    io_error LoadData(datasheet_grid& grid);
    bool LoadStartPoints(const std::string& table_file);
    void SeparateCoincidentPoints();
    // Fails when KT3D.dat cannot be read back, or when the grid dimensions
    // are refused (set_grid_dimensions tells why) or their dialog is
    // cancelled.
    io_error PrepareGrid();
    io_error WriteParameters();
    bool RunKriging();
    // The grids, and the particle datasheet when the program tracked
    // particles (tracks is then true). A damaged kt3d.out names its line.
    io_error ReadResults(bool& tracks);
    // The particle datasheet: a file that cannot be written is told and
    // is the failure, while the tracks are still drawn.
    io_error ConvertTracks();
    io_error Draw2D(datasheet_grid& grid);
    io_error Draw3D();

    // The command's options; forward_predict is cleared for this run when
    // the start-point table gives no start point.
    kt3d_options options;
    // The lines of KT3D.dat and Q.dat, each with its point.
    std::vector<std::string> water_lines, pumping_lines;
    std::vector<TXY> water_points, pumping_points;
    double x_min = 0, x_max = 0, y_min = 0, y_max = 0, z_min = 0, z_max = 0;
    double time_min = 0, time_max = 0;
    // The lattice PrepareGrid chose over the water level points.
    grid_dimensions dims;
    // The colour mode the tracks were drawn in (solid when their times
    // span nothing).
    int colour_mode = 0;
    std::vector<particle_point> particles;
    // The random integers of 1 to 99 that move coincident points apart
    // (seeded from the clock; tests replace it).
    std::function<int()> random_1_to_99;

    // The file of that name in the user folder, found without regard to
    // case (the name to create when there is none).
    static std::string user_file(const std::string& name);

private:
    run_context& context_;
};

// DRAWDOWN_KT3D's engine: the points written, the program run, its output
// turned into the grids, the particle datasheet, the plot and the scene.
// A run that ends without tracks (no ptrack.out) draws nothing and does
// not fail.
kt3d_outcome run_drawdown_kt3d(const kt3d_options& options, datasheet_grid& grid, run_context& context);

// After a failed run of the kriging program: asks whether the user wants
// to see its log (screen.out, renamed screen.txt) and shows it. A log that
// cannot be renamed is the failure.
io_error offer_kriging_log(run_context& context);

void register_kt3d_routine();
