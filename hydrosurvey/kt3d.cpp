/*
 * Kriges water levels from a datasheet by running an external program, then turns its output into
 * a level grid, a variance grid and coloured particle tracks drawn in 2D and 3D. run_drawdown_kt3d
 * takes one TKT3D object through loading, grid sizing, parameter writing, the run, reading and
 * drawing; the order matters because the steps use members and files left by earlier ones. Data
 * goes to the program and comes back as text files in the user folder. The members x_min to y_max
 * are reused: they hold the extents of the data, then of the grid, then of the tracks, and drawing
 * sizes its symbols from the last.
 */
#include "hydrosurvey/kt3d.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>

#include "commands/program_routines.h"
#include "core/error_object.h"
#include "core/file_routines.h"
#include "core/general_routines.h"
#include "core/geometry.h"
#include "core/globals.h"
#include "core/message_box.h"
#include "core/number_text.h"
#include "core/run_context.h"
#include "core/services.h"
#include "core/datasheet_grid.h"
#include "gridding/control_points.h"
#include "gridding/engine_options.h"
#include "gridding/grid_dimensions.h"
#include "gridding/grid_map.h"
#include "core/grid_object.h"
#include "gridtools/colour_fill_layer.h"
#include "gridtools/contour_grid.h"
#include "gridtools/contour_intervals.h"
#include "core/colour_ramp.h"
#include "hydrosurvey/routine_ids.h"
#include "platform/safe_file_write.h"
#include "plotfile/diagram_writer.h"
#include "scene/scene_writer.h"

namespace fs = std::filesystem;

namespace {

// Two and a half minutes, passed to shell_execute_and_wait as the limit for one run of the kriging
// program.
constexpr int kriging_timeout_ms = 150000;

// Joins the lines into one text, with CR LF after the last line too, and writes it in a single
// call. write_file_safely answers with the reason for a failure, so an empty answer means success.
io_error save_crlf_lines(const std::string& file, const std::vector<std::string>& lines)
{
    std::string text;
    for (const std::string& line : lines) text += line + "\r\n";
    const std::string why = write_file_safely(file, text);
    if (why.empty()) return {};
    return {io_error_code::cannot_write, "Unable to write \"" + file + "\": " + why};
}

// The error code is dropped on purpose: a file that is not there is the normal case before a first
// run and must not stop the caller.
void remove_user_file(const std::string& name)
{
    std::error_code ignored;
    fs::remove(TKT3D::user_file(name), ignored);
}

// A folder of that name does not count, and an error during the check reads as "not there".
bool user_file_exists(const std::string& name)
{
    std::error_code ignored;
    return fs::is_regular_file(TKT3D::user_file(name), ignored);
}

// Blank-separated numbers of a line, as many as read from the left.
int leading_numbers(const std::string& line, double* values, int wanted)
{
    std::istringstream in(line);
    int n = 0;
    // The count is tested before a token is taken, so values[n] stays inside the caller's array.
    // Reading ends at the first token that is not a number: "12.5 abc 7" with three wanted gives
    // 1, not 2.
    std::string token;
    while (n < wanted && in >> token && read_file_real(token, values[n])) ++n;
    return n;
}

// The program in the program folder, in any case, with or without its
// extension; empty when there is none.
std::string kriging_program()
{
    // With an error code given, a program folder that cannot be opened yields an empty iteration
    // instead of an exception, and the result is the empty path that RunKriging tests for.
    std::error_code ec;
    for (const fs::directory_entry& e : fs::directory_iterator(program_folder, ec)) {
        const std::string name = lower_case(e.path().filename().string());
        if ((name == "kt3d_l1_app.exe" || name == "kt3d_l1_app") && e.is_regular_file(ec)) return e.path().string();
    }
    return {};
}

// Tracks: a particle continues the track when its time is later than the
// one before (the first never does).
bool continues_track(double time, double& previous)
{
    // Callers start previous at 1e27, so the first difference is negative. Times 0, 5, 10, 0, 5
    // give no, yes, yes, no, yes, which makes two tracks. An equal time also ends a track, and
    // previous is updated in either case.
    const bool step = time - previous > 0;
    previous = time;
    return step;
}

// The common measure for sizes that must suit the map: the shift of coincident points, the 2D
// circles and the 3D path radius are fractions of it.
double extent_diagonal(double x0, double x1, double y0, double y1) { return std::hypot(x1 - x0, y1 - y0); }

} // namespace

// The code spells the same file in different ways, such as KT3D.out and kt3d.out, and relies on
// this lookup to ignore case.
std::string TKT3D::user_file(const std::string& name) { return find_file_ignoring_case(user_folder, name); }

// Copies the text up to the second run of blanks, each run reduced to one space. "10 20 30" and
// "10<tab>20<tab>" both give "10 20 ", while "10 20" with nothing after it has only one run and
// gives an empty text. The fields are not checked for being numbers.
std::string first_two_fields(const std::string& line)
{
    std::string out;
    size_t at = line.find_first_not_of(" \t");
    if (at == std::string::npos) return {};
    int runs = 0;
    bool in_run = false;
    for (; at < line.size(); ++at) {
        const char c = line[at];
        if (c == ' ' || c == '\t') {
            if (!in_run) {
                out += ' ';
                in_run = true;
            }
            continue;
        }
        if (in_run) {
            // A run is counted when the next field begins, so the second one is recognised at the
            // first character of the third field, which is then not copied.
            ++runs;
            in_run = false;
            if (runs == 2) break;
        }
        out += c;
    }
    // A run of blanks at the end of the line has no field after it to count it, so it is counted
    // here.
    if (in_run) ++runs;
    if (runs < 2) return {};
    return remove_thousand_separators(out);
}

// Writes each tag and each value on a line of its own. Such lines hold a single field, so
// first_two_fields drops them when a track file is read as a table of start points.
void add_column_markup(std::vector<std::string>& lines, int index, const std::string& title, int width,
                       const std::string& type)
{
    lines.insert(lines.end(), {"  <COLUMN>", "    <INDEX>", "    " + std::to_string(index), "    </INDEX>",
                               "    <TITLE>", "    " + title, "    </TITLE>", "    <WIDTH>",
                               "    " + std::to_string(width), "    </WIDTH>", "    <TYPE>", "    " + type,
                               "    </TYPE>", "  </COLUMN>"});
}

// The column order must match the rows ConvertTracks writes: x, y, elevation, time, colour.
void add_track_header(std::vector<std::string>& lines)
{
    lines.push_back("<HEADER>");
    add_column_markup(lines, 1, "Easting", 64, "T");
    add_column_markup(lines, 2, "Northing", 64, "T");
    add_column_markup(lines, 3, "Elevation", 64, "T");
    add_column_markup(lines, 4, "Time", 64, "T");
    add_column_markup(lines, 5, "Color", 32, "C");
    lines.push_back("</HEADER>");
}

// Clears the files of an earlier run first. An old ptrack.in in particular would otherwise remain
// when this run writes no start points.
TKT3D::TKT3D(const kt3d_options& options_given, run_context& context) : options(options_given), context_(context)
{
    for (const char* name : {"KT3D.par", "ptrack.in", "KT3D.out"}) remove_user_file(name);
    // The lambda shares ownership of the engine, so the engine lives as long as the lambda, and
    // copies of the lambda draw from one sequence. The clock seed makes the shifts differ from run
    // to run.
    auto engine = std::make_shared<std::mt19937>(
        static_cast<uint32_t>(std::chrono::steady_clock::now().time_since_epoch().count()));
    random_1_to_99 = [engine] { return std::uniform_int_distribution<int>(1, 99)(*engine); };
}

// Writes the start points to ptrack.in: first their number, then one line of two fields for each.
// It returns false for a table that cannot be opened, one with no usable line, or a failed write,
// and LoadData then falls back to the particle count of the options.
bool TKT3D::LoadStartPoints(const std::string& table_file)
{
    context_.status("Loading " + table_file + "...");
    std::ifstream in(table_file, std::ios::binary);
    if (!in) return false;
    std::vector<std::string> kept;
    for (std::string line; std::getline(in, line);) {
        // The file is opened in binary mode, so the CR of a CR LF ending is still on the line.
        // Left there, it would become part of the last field.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        std::string fields = first_two_fields(line);
        if (!fields.empty()) kept.push_back(std::move(fields));
    }
    if (kept.empty()) return false;
    kept.insert(kept.begin(), std::to_string(kept.size()));
    if (const io_error e = save_crlf_lines(user_file("ptrack.in"), kept)) {
        context_.error(e);
        return false;
    }
    return true;
}

// Moves a water level point and a pumping point apart when they agree within 1e-7 in both x and y.
// Only the text lines for the program change; the stored points keep their true places, so later
// comparisons still use the original coordinates.
void TKT3D::SeparateCoincidentPoints()
{
    // The shifts lie between h/99 and h. For data 300 wide and 400 high the diagonal is 500 and h
    // is 5, so a point moves by about 0.05 to 5 in each direction.
    const double h = extent_diagonal(x_min, x_max, y_min, y_max) / 100;
    for (size_t i = 0; i < water_points.size(); ++i)
        for (size_t j = 0; j < pumping_points.size(); ++j) {
            const TXY& a = water_points[i];
            const TXY& b = pumping_points[j];
            if (std::fabs(a.x - b.x) > 1e-7 || std::fabs(a.y - b.y) > 1e-7) continue;
            const int k1 = random_1_to_99(), k2 = random_1_to_99(), k3 = random_1_to_99(), k4 = random_1_to_99();
            // The water point moves towards larger x and y and the pumping point below towards
            // smaller ones, so two random shifts cannot bring them together again.
            water_lines[i] = format_file_fixed(6, a.x + h / k1) + " " + format_file_fixed(6, a.y + h / k2) + " " +
                             format_file_fixed(6, a.level);
            pumping_lines[j] = format_file_fixed(6, b.x - h / k3) + " " + format_file_fixed(6, b.y - h / k4) + " " +
                               format_file_fixed(6, b.pumping);
        }
}

io_error TKT3D::LoadData(datasheet_grid& grid)
{
    context_.status("Loading data...");
    // Prediction from a table is switched off when the table is missing or gives no points.
    // WriteParameters looks at the same flag later, so this has to be settled before it runs.
    if (options.forward && options.forward_predict) {
        const std::string& table = options.forward_table;
        std::error_code ec;
        if (!fs::is_regular_file(table, ec) || !LoadStartPoints(table)) options.forward_predict = false;
    }
    init_min_max(x_min, x_max);
    init_min_max(y_min, y_max);
    water_lines.clear();
    pumping_lines.clear();
    water_points.clear();
    pumping_points.clear();
    for (int row = 1; row < grid.RowCount(); ++row) {
        double x = 0, y = 0;
        if (!parse_coordinate_text(grid.Cell(options.x_column, row), x) ||
            !parse_coordinate_text(grid.Cell(options.y_column, row), y))
            continue;
        // The numbers as read ('.' and no grouping), not the cell texts.
        const std::string prefix = format_file_real_exact(x) + " " + format_file_real_exact(y) + " ";
        // The extents grow with any row that has coordinates, even one with neither a level nor a
        // pumping value.
        update_min_max(x_min, x_max, x);
        update_min_max(y_min, y_max, y);
        double value = 0;
        if (parse_coordinate_text(grid.Cell(options.wl_column, row), value)) {
            // Points and lines are appended together, so index i means the same point in both. The
            // -1e27 fills the value this kind of point does not have.
            water_points.push_back({x, y, value, -1e27});
            water_lines.push_back(prefix + format_file_real_exact(value));
        }
        if (parse_coordinate_text(grid.Cell(options.pi_column, row), value)) {
            pumping_points.push_back({x, y, -1e27, value});
            pumping_lines.push_back(prefix + format_file_real_exact(value));
        }
    }
    // Has to come before the header lines are inserted below, because it replaces lines by the
    // index of their point.
    SeparateCoincidentPoints();
    const size_t levels = water_points.size(), pumps = pumping_points.size();
    // This check also protects the next one: with at least 4 levels, the unsigned levels - 1
    // cannot wrap round.
    if (levels < 4) return {io_error_code::bad_value, "Kriging requires a minimum of 4 water level points."};
    // A title, the number of columns and one name for each of the three columns go before the
    // data.
    water_lines.insert(water_lines.begin(),
                       {"Irregular Spaced Water Level Data", "3", "XLocation", "YLocation", "Primary"});
    // Five water levels allow up to four pumping points; a fifth is refused.
    if (levels - 1 < pumps)
        return {io_error_code::bad_value,
                "Partical Tracking requires that the water level points exceed the pumping points by 1."};
    if (pumps == 0) return {io_error_code::bad_value, "Partical Tracking requires at least 1 pumping point."};
    pumping_lines.insert(pumping_lines.begin(), std::to_string(pumps));
    io_error e = save_crlf_lines(user_file("KT3D.dat"), water_lines);
    if (!e) e = save_crlf_lines(user_file("Q.dat"), pumping_lines);
    return e;
}

// Takes the points from the KT3D.dat just written, not from water_points, so the grid is sized
// from the same coordinates the program will read, shifted ones included. When no dimensions are
// chosen the run ends here.
io_error TKT3D::PrepareGrid()
{
    context_.status("Reprocessing water level data...");
    point_extents extents;
    std::vector<xyz_point> points;
    if (io_error e = extract_ascii_points(user_file("KT3D.dat"), 1, 2, 3, 2, points, extents, context_)) return e;
    context_.status("Getting grid dimensions...");
    double gx0 = extents.xmin, gx1 = extents.xmax, gy0 = extents.ymin, gy1 = extents.ymax;
    const std::optional<grid_dimensions> chosen =
        set_grid_dimensions(read_grid_size_options(), context_, points, gx0, gx1, gy0, gy1);
    if (!chosen) return told_failure();
    dims = *chosen;
    return {};
}

// Writes KT3D.par from the options, the grid dimensions and the number of water points, so
// LoadData and PrepareGrid must have run. The values are told apart by their position, and the
// text after each backslash only labels them; keep the order of the lines.
io_error TKT3D::WriteParameters()
{
    context_.status("Creating parameter file...");
    const grid_dimensions& d = dims;
    const int n = static_cast<int>(water_points.size());
    const int iback = options.forward ? 2 : 1;
    // A count of -1 goes with the start points LoadStartPoints wrote to ptrack.in; otherwise the
    // number of particles from the options is written.
    const int count = options.forward && options.forward_predict ? -1 : options.particles;
    const std::vector<std::string> lines = {
        "START OF PARAMETERS:",
        "KT3D.dat                     \\file with data",
        "1   2   0    3    0                      \\   columns for X, Y, Z, var, sec var",
        "-1.0e21   1.0e21                         \\   trimming limits",
        "0                                        \\option: 0=grid, 1=cross, 2=jackknife",
        "none.dat                                 \\file with jackknife data",
        "1   2   0    3    0                      \\   columns for X,Y,Z,vr and sec var",
        "2                                        \\debugging level: 0,1,2,3",
        "kt3d.dbg                                 \\file for debugging output",
        "kt3d.out                                 \\file for kriged output",
        std::to_string(d.ncols) + " " + format_file_fixed(6, d.xmin) + " " + format_file_fixed(6, d.xspacing) +
            "              \\nx,xmn,xsiz",
        std::to_string(d.nrows) + " " + format_file_fixed(6, d.ymin) + " " + format_file_fixed(6, d.yspacing) +
            "               \\ny,ymn,ysiz",
        "1    1      1                            \\nz,zmn,zsiz",
        "1    1      1                            \\x,y and z block discretization",
        std::to_string(n) + "   " + std::to_string(n) + "                                  \\min, max data for kriging",
        "0                                        \\max per octant (0-> not used)",
        "20000 20000 20.0                         \\maximum search radii",
        " 0.0   0.0   0.0                         \\angles for search ellipsoid",
        "1  0.0                                   \\0=SK,1=OK,2=non-st SK,3=exdrift",
        "1 1 0 0 0 0 0 0 0 1                      \\drift: x,y,z,xx,yy,zz,xy,xz,zy,Q",
        "0                                        \\0, variable; 1, estimate trend",
        "none.dat                                 \\gridded file with drift/mean",
        "4                                        \\  column number in gridded file",
        "1    0.0                                 \\nst, nugget effect",
        "1    1.0  0.0   0.0   0.0                \\it,cc,ang1,ang2,ang3",
        "       20000.0 20000.0 20.0              \\a_hmax, a_hmin, a_vert",
        std::to_string(iback) + " " + std::to_string(options.steps) + " " +
            format_file_fixed(2, options.transmissivity) + " " + format_file_fixed(4, options.porosity) + " " +
            format_file_fixed(2, options.step_size) + " " + std::to_string(count) + " " +
            format_file_fixed(2, options.inner_radius) + " " + std::to_string(options.circles) +
            "              \\tracking: iback,nptp,transmis,porosity,",
        "                                         \\stepsize,nparticles,xprad,nrads",
    };
    return save_crlf_lines(user_file("KT3D.par"), lines);
}

// True only when the program was found, the wait reported success and an output file exists. The
// old outputs are removed beforehand, so the file tested for at the end must come from this run.
bool TKT3D::RunKriging()
{
    context_.status("Running KT3D_L1...");
    // Output of an earlier run is not taken for this one's.
    for (const char* name : {"kt3d.out", "ptrack.out", "screen.out"}) remove_user_file(name);
    const std::string program = kriging_program();
    bool ended = false;
    if (program.empty()) {
        context_.status("KT3D_L1_APP is not in the program folder " + program_folder);
    } else {
        ended = shell_execute_and_wait(program, {user_folder}, kriging_timeout_ms);
    }
    context_.status("Done running KT3D_L1...");
    return ended && user_file_exists("KT3D.out");
}

kriged_nodes read_kriged_nodes(std::istream& in, int nx, int ny, const std::string& file)
{
    kriged_nodes nodes;
    std::string line;
    int line_number = 0;
    for (int k = 0; k < 4 && std::getline(in, line); ++k) ++line_number;
    // Widened before the multiplication so that a large grid cannot overflow int. Negative
    // dimensions count as zero nodes.
    const long long total = static_cast<long long>(std::max(nx, 0)) * std::max(ny, 0);
    while (static_cast<long long>(nodes.estimates.size()) < total && std::getline(in, line)) {
        ++line_number;
        double v[2];
        // A blank line among the nodes has no numbers and is an error too; only after the last
        // node are blank lines passed over.
        if (leading_numbers(line, v, 2) < 2) {
            nodes.error = "Line " + std::to_string(line_number) + " of \"" + file +
                          "\" does not begin with an estimate and a variance: \"" + line.substr(0, 80) +
                          "\". No grid is made.";
            return nodes;
        }
        nodes.estimates.push_back(v[0]);
        nodes.variances.push_back(v[1]);
    }
    const long long read = static_cast<long long>(nodes.estimates.size());
    if (read < total) {
        nodes.warning = "\"" + file + "\" ends after " + std::to_string(read) + " of " + std::to_string(total) +
                        " nodes; the other nodes are left undefined.";
    } else {
        int extra = 0;
        while (std::getline(in, line))
            if (line.find_first_not_of(" \t\r") != std::string::npos) ++extra;
        if (extra > 0)
            nodes.warning = "\"" + file + "\" holds " + std::to_string(extra) + " lines after the last node; they are not read.";
    }
    return nodes;
}

track_lines read_track_lines(std::istream& in, const std::string& file)
{
    track_lines read;
    int line_number = 0, bad = 0, first_bad = 0;
    for (std::string line; std::getline(in, line);) {
        ++line_number;
        if (line.find_first_not_of(" \t\r") == std::string::npos) continue;
        double v[3];
        if (leading_numbers(line, v, 3) < 3) {
            if (bad++ == 0) first_bad = line_number;
            continue;
        }
        // The third number is the time. Elevation and colour stay 0 until ConvertTracks fills them
        // in.
        read.particles.push_back({v[0], v[1], 0, v[2], 0});
    }
    if (bad > 0)
        read.warning = std::to_string(bad) + " lines of \"" + file + "\" do not begin with three numbers (the first is line " +
                       std::to_string(first_bad) + "); they are left out.";
    return read;
}

// Turns KT3D.out into the two grid files and then converts the tracks, if there are any. The flag
// tracks is set before the conversion, so the caller can tell a failure with tracks to draw from
// one without.
io_error TKT3D::ReadResults(bool& tracks)
{
    tracks = false;
    if (!user_file_exists("KT3D.out")) return told_failure();
    context_.status("Converting output to water level and variance grids...");
    const std::string file = user_file("KT3D.out");
    std::ifstream in(file, std::ios::binary);
    grid_object levels, variances;
    levels.set_dimensions(dims);
    variances.set_dimensions(dims);
    // Both grids start out undefined, so nodes the output does not reach stay undefined instead of
    // becoming zero.
    levels.initialize(NULL_NODE);
    variances.initialize(NULL_NODE);
    const int nx = dims.ncols, ny = dims.nrows;
    const kriged_nodes nodes = read_kriged_nodes(in, nx, ny, file);
    if (!nodes.error.empty()) return {io_error_code::bad_format, nodes.error};
    for (size_t k = 0; k < nodes.estimates.size(); ++k) {
        // The nodes come row by row with x running fastest: with nx = 4, node 9 is column 1 of row
        // 2. With nx = 0 there are no nodes, so the division is not reached.
        const int i = static_cast<int>(k % nx), j = static_cast<int>(k / nx);
        levels.set_node(i, j, nodes.estimates[k]);
        variances.set_node(i, j, nodes.variances[k]);
    }
    if (!nodes.warning.empty()) context_.warn(nodes.warning);
    // The range of the defined nodes serves the contour intervals in Draw2D and the legend and
    // surface colours in Draw3D.
    init_min_max(z_min, z_max);
    for (int i = 0; i < nx; ++i)
        for (int j = 0; j < ny; ++j) {
            const double z = levels.get_node(i, j);
            if (!is_null_value(z)) update_min_max(z_min, z_max, z);
        }
    x_min = dims.xmin, x_max = dims.xmax;
    y_min = dims.ymin, y_max = dims.ymax;
    // The level grid has to be on disk before ConvertTracks, which loads it again for the particle
    // elevations.
    io_error e = levels.save_to_file(options.wl_grid);
    if (!e) e = variances.save_to_file(options.wlv_grid);
    if (e) return e;
    context_.status("Converting output to partical track...");
    if (user_file_exists("ptrack.out")) {
        tracks = true;
        return ConvertTracks();
    }
    context_.status("Done.");
    return {};
}

// Reads the particles, replaces the grid extents by those of the tracks, gives each particle an
// elevation and a colour, and writes the particle datasheet. The particles are complete before the
// file is written, so they can be drawn even if the write fails.
io_error TKT3D::ConvertTracks()
{
    colour_mode = options.colour_mode;
    context_.status("Reading partical data...");
    const std::string file = user_file("PTrack.out");
    std::ifstream in(file, std::ios::binary);
    const track_lines read = read_track_lines(in, file);
    particles = read.particles;
    init_min_max(x_min, x_max);
    init_min_max(y_min, y_max);
    init_min_max(time_min, time_max);
    for (const particle_point& p : particles) {
        update_min_max(x_min, x_max, p.x);
        update_min_max(y_min, y_max, p.y);
        update_min_max(time_min, time_max, p.time);
    }
    if (!read.warning.empty()) context_.warn(read.warning);
    context_.status("Copying particals and assigning elevation and color...");
    const double range = time_max - time_min;
    int mode = colour_mode;
    int32_t solid_colour = options.solid_colour;
    // Without a spread of times there is nothing to colour by, so the three time modes become the
    // solid mode. The result is kept in colour_mode, and Draw3D then leaves out the time legend.
    if (mode >= 1 && mode <= 3 && std::fabs(range) <= 1e-7) {
        mode = 0;
        solid_colour = 255;
    }
    colour_mode = mode;
    grid_object levels;
    // load_from_file returns an error, so the negation means success. Without the grid the
    // elevations stay 0.
    const bool has_levels = !levels.load_from_file(options.wl_grid);
    // Only mode 3 uses the ramp. The other modes get a range of one unit, which is not used.
    const TColorRange ramp(options.start_colour, options.end_colour, time_min, mode == 3 ? time_max : time_min + 1);
    for (particle_point& p : particles) {
        if (has_levels && levels.ncols > 0 && levels.nrows > 0) {
            // The nearest node, inside the grid.
            const int i = std::clamp(levels.column_of_x(p.x), 0, levels.ncols - 1);
            const int j = std::clamp(levels.row_of_y(p.y), 0, levels.nrows - 1);
            p.elevation = levels.get_node(i, j);
        }
        switch (mode) {
        case 1: p.colour = spectrum_colour(p.time, time_min, range); break;
        // Runs the spectrum the other way: with times from 0 to 100, a particle at 100 gets the
        // colour mode 1 gives to time 0.
        case 2: p.colour = spectrum_colour(time_max - p.time, time_min, range); break;
        case 3: p.colour = ramp.ColorOf(p.time); break;
        default: p.colour = solid_colour; break;
        }
    }
    context_.status("Writing Partical Track file...");
    std::vector<std::string> lines;
    add_track_header(lines);
    for (const particle_point& p : particles)
        lines.push_back(format_file_fixed(6, p.x) + "\t" + format_file_fixed(6, p.y) + "\t" +
                        format_file_fixed(6, p.elevation) + "\t" + format_file_fixed(6, p.time) + "\t" +
                        std::to_string(p.colour) + "\t");
    // The cause is reported here, so the caller receives told_failure instead of the error itself.
    if (const io_error e = save_crlf_lines(options.ptrack_name, lines)) {
        context_.error(e);
        return told_failure();
    }
    return {};
}

// Draws in a fixed order: colour fill, contours, particle paths, then the datasheet's points. A
// failure of the contours is reported and remembered while the rest is still drawn.
io_error TKT3D::Draw2D(datasheet_grid& grid)
{
    diagram_object plot(1, "KT3D");
    if (!plot.has_plot()) return {};
    io_error failure;
    if (options.contours_2d) {
        const bool fill = options.include_colorfill, contours = options.include_contours;
        contour_layer_options lines = options.contour_lines;
        if (fill || contours) {
            const std::optional<suggested_intervals> confirmed =
                confirm_contour_intervals(options.intervals, z_min, z_max);
            // Declining the intervals ends the drawing without an error; the plot is still
            // finished, but without paths or points.
            if (!confirmed) {
                plot.finish(true, true, 1.0);
                return {};
            }
            take_confirmed_intervals(lines, *confirmed);
        }
        if (fill) draw_grid_color_fill(options.wl_grid, plot);
        if (contours)
            if (const io_result<bool> drawn = draw_grid_contours(lines, options.wl_grid, plot, context_); drawn.error) {
                context_.error(drawn.error);
                failure = told_failure();
            }
    }
    if (options.paths_2d && !particles.empty()) {
        if (options.path_circles_2d) {
            // The size is a percentage of the diagonal of the tracks: a diagonal of 500 and a size
            // of 2 give a radius of 10.
            const double radius = extent_diagonal(x_min, x_max, y_min, y_max) * options.path_circle_size_2d / 100;
            for (const particle_point& p : particles) {
                circle_fields circle;
                circle.Radius = radius;
                circle.Filled = true;
                circle.Border = true;
                circle.BorderStyle = {0, 1, p.colour};
                plot.write_circle(0, {p.x, p.y}, circle, p.colour, true);
            }
        } else {
            TLineTypeRec style = options.path_line_2d;
            double previous = 1e27;
            for (size_t k = 0; k < particles.size(); ++k) {
                // A line needs an earlier particle of the same track, so the first one of each
                // track draws nothing. The line takes the colour of the particle it ends at.
                if (!continues_track(particles[k].time, previous) || k == 0) continue;
                style.colour = particles[k].colour;
                plot.write_line(0, style, particles[k - 1].x, particles[k - 1].y, particles[k].x, particles[k].y, true);
            }
        }
    }
    if (options.contours_2d && (options.plot_symbols || options.plot_labels)) {
        if (const auto& layer = grid_map_hooks().point_layer) layer(grid, plot, options.x_column, options.y_column);
    }
    plot.finish(true, true, 1.0);
    return failure;
}

// Writes the surface and the paths into one scene. A surface that fails is reported and the paths
// still follow; an error from finishing the scene takes the place of the remembered failure.
io_error TKT3D::Draw3D()
{
    v3d_object scene;
    if (!scene.is_open()) return scene.error().failed() ? scene.error() : told_failure();
    io_error failure;
    if (options.surface_3d) {
        if (options.waterlevel_legend_3d) scene.write_legend("Water Level", 2, "", z_min, z_max, 2, 0, 0, false);
        grid_surface_element surface;
        surface.name = "Drawdown Surface";
        surface.grid_file = options.wl_grid;
        surface.flat = options.flat_surface;
        surface.elevation = options.flat_surface_elevation;
        surface.boolean_colours = options.boolean_colours;
        surface.false_colour = options.boolean_false_colour;
        surface.true_colour = options.boolean_true_colour;
        surface.skirt = options.skirt;
        surface.fill_code = 0;
        surface.scheme_code = 2;
        surface.colour1 = v3d_object::red;
        surface.minimum = z_min;
        surface.maximum = z_max;
        if (const io_error e = scene.write_grid_surface(surface)) {
            context_.error(e);
            failure = told_failure();
        }
    }
    if (options.paths_3d && !particles.empty()) {
        if (options.path_legend_3d && colour_mode != 0) {
            const int scheme = colour_mode == 1 ? 2 : colour_mode == 2 ? 3 : 9;
            scene.write_legend_colors("Particle Time", scheme, "", time_min, time_max, options.start_colour,
                                      options.end_colour, 1, 0, 0, false);
        }
        scene.begin_group("Particle Path");
        const double path_radius = options.path_radius_3d;
        const double r = extent_diagonal(x_min, x_max, y_min, y_max) / 100 * path_radius;
        // Raising the path by one radius puts the underside of a level tube at the particle's
        // elevation instead of sinking half of it into the surface.
        const double dz = options.path_offset_3d ? r : 0;
        const int style = options.path_style_3d;
        // Lines need a whole width of at least 1: a radius of 0.4 rounds to 0 and is raised to 1.
        const int width = std::max(static_cast<int>(std::lround(path_radius)), 1);
        auto at = [&](const particle_point& p) { return xyz_point{p.x, p.y, p.elevation + dz}; };
        // What is opened here depends on the style, and close_track must end the same kind, so a
        // new style has to be added to both.
        auto open_track = [&] {
            if (style == 1) scene.begin_cylinders("Particle Path", true);
            else if (style == 2) scene.begin_oblates("Particle Path");
            else scene.begin_group("Path");
        };
        auto close_track = [&] {
            if (style == 1) scene.end_cylinders("Particle Path");
            else if (style == 2) scene.end_oblates("Particle Path");
            else scene.end_group("Path");
        };
        bool open = false;
        double previous = 1e27;
        for (size_t k = 0; k < particles.size(); ++k) {
            const particle_point& p = particles[k];
            // Spheres: a new track only where the time goes back.
            const bool step = style == 2 ? (k > 0 && p.time >= previous) : continues_track(p.time, previous);
            // For the other styles continues_track has already stored the time. Spheres compare
            // with >=, so equal times stay in one track here but split it in the other styles.
            if (style == 2) previous = p.time;
            if (!step || k == 0) {
                // The track before is closed first, so tracks lie side by side in the "Particle
                // Path" group and not inside each other.
                if (open) close_track();
                open_track();
                open = true;
            }
            switch (style) {
            case 0:
                if (step && k > 0) scene.write_line("Particle Line", p.colour, width, at(particles[k - 1]), at(p));
                break;
            case 1:
                if (step && k > 0) scene.write_cylinder(p.colour, at(particles[k - 1]), at(p), r);
                break;
            // A sphere stands for one particle and needs no predecessor, so the first of a track
            // is drawn as well.
            case 2: scene.write_oblate(at(p), p.colour, r, r); break;
            case 3:
                if (step && k > 0) scene.write_cone("Particle Path", r, p.colour, at(particles[k - 1]), at(p));
                break;
            default: break;
            }
        }
        // The loop closes a track only when the next one begins, which leaves the last one open.
        if (open) close_track();
        scene.end_group("Particle Path");
    }
    if (io_error e = scene.finish()) return e;
    return failure;
}

// Shows the program's log if the user answers yes. The log is renamed from screen.out to
// screen.txt for this, so a second request after the same run finds no log.
io_error offer_kriging_log(run_context& context)
{
    if (message_dialog(dialog_kind::error, "Failed while processing the data.\r\n\r\nDo you want to see the error log?",
                       dialog_button::yes | dialog_button::no, dialog_result::no) != dialog_result::yes)
        return {};
    if (!user_file_exists("screen.out")) {
        context.inform("KT3D_L1_APP left no log: no log available.");
        return {};
    }
    const std::string log = TKT3D::user_file("screen.txt");
    std::error_code ec;
    fs::remove(log, ec);
    // The rename sets ec afresh, so a failed removal of the old log does not count by itself; only
    // the rename decides.
    fs::rename(TKT3D::user_file("screen.out"), log, ec);
    if (ec) return {io_error_code::cannot_write, "Unable to rename the log to \"" + log + "\": " + ec.message()};
    if (const auto view = core_hooks().view_import_errors) view(log);
    return {};
}

// Runs the steps in order and returns at the first failure up to the reading of the results. After
// that the first failure is kept, and the remaining drawing is still tried.
kt3d_outcome run_drawdown_kt3d(const kt3d_options& options, datasheet_grid& grid, run_context& context)
{
    TKT3D kt3d(options, context);
    if (io_error e = kt3d.LoadData(grid)) return {std::move(e)};
    if (io_error e = kt3d.PrepareGrid()) return {std::move(e)};
    // Ends the busy state in its destructor, so each return below restores it. It begins only
    // after PrepareGrid is done.
    struct busy_cursor {
        busy_cursor() { begin_busy(); }
        ~busy_cursor() { end_busy(); }
    } busy;
    if (io_error e = kt3d.WriteParameters()) return {std::move(e)};
    // The only return that sets the second member of the outcome, which marks a failed run of the
    // program apart from the other errors.
    if (!kt3d.RunKriging()) return {told_failure(), true};
    // Without tracks nothing is drawn; a particle datasheet that could not
    // be written still leaves the tracks to draw.
    bool tracks = false;
    io_error failure = kt3d.ReadResults(tracks);
    if (failure && !tracks) return {std::move(failure)};
    // Reads the options of the object and not the parameter, because TKT3D works on its own copy,
    // which LoadData may change.
    if (tracks && kt3d.options.diagram_2d)
        if (io_error e = kt3d.Draw2D(grid); e && !failure) failure = std::move(e);
    if (tracks && kt3d.options.diagram_3d)
        if (io_error e = kt3d.Draw3D(); e && !failure) failure = std::move(e);
    return {std::move(failure)};
}

// The log question is registered as a routine of its own because run_drawdown_kt3d only reports a
// failed run and does not ask about the log itself.
void register_kt3d_routine()
{
    register_routine(routine::run_drawdown_kt3d, run_drawdown_kt3d);
    register_routine(routine::offer_kriging_log, offer_kriging_log);
}
