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

class datasheet_grid;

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

class TKT3D {
public:
    // Reads the names, columns and tracking flags; deletes KT3D.par,
    // ptrack.in and KT3D.out left in the user folder.
    TKT3D();

    bool LoadData(datasheet_grid& grid);
    bool LoadStartPoints(const std::string& table_file);
    void SeparateCoincidentPoints();
    bool PrepareGrid();
    void WriteParameters();
    bool RunKriging();
    bool ReadResults();
    void ShowFailure();
    void ConvertTracks();
    void Draw2D(datasheet_grid& grid);
    void Draw3D();

    // The lines of KT3D.dat and Q.dat, each with its point.
    std::vector<std::string> water_lines, pumping_lines;
    std::vector<TXY> water_points, pumping_points;
    std::string wl_grid, wlv_grid, ptrack_name;
    int x_column = 0, y_column = 0, wl_column = 0, pi_column = 0;
    bool forward = false, forward_predict = false;
    double x_min = 0, x_max = 0, y_min = 0, y_max = 0, z_min = 0, z_max = 0;
    double time_min = 0, time_max = 0;
    int colour_mode = 0;
    int32_t start_colour = 0, end_colour = 0;
    std::vector<particle_point> particles;
    // The random integers of 1 to 99 that move coincident points apart
    // (seeded from the clock; tests replace it).
    std::function<int()> random_1_to_99;

    // The file of that name in the user folder, found without regard to
    // case (the name to create when there is none).
    static std::string user_file(const std::string& name);
};

bool run_drawdown_kt3d(datasheet_grid& grid);

void register_kt3d_routine();
