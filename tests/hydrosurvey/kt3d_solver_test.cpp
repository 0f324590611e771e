// The kriging program KT3D_L1_APP run in a folder: water levels that lie
// in the span of the drift come back exactly, a second solver (numpy, in
// plain coordinates) agrees node by node and step by step, tracks on a
// plane follow the hand-worked direction and times, and bad input ends
// the run with its reason in screen.out and no kt3d.out.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <map>
#include <sstream>

#include "hydrosurvey/kt3d_solver.h"
#include "tests/support/test_env.h"

namespace fs = std::filesystem;

namespace {

std::vector<std::string> lines_of(const std::string& text)
{
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        lines.push_back(line);
    }
    return lines;
}

// KT3D.par as DRAWDOWN_KT3D writes it (the checked-in golden), with its
// grid, drift and tracking lines replaced.
std::string parameter_file(const std::string& nx_line, const std::string& ny_line, const std::string& drift_line,
                           const std::string& tracking_line)
{
    std::vector<std::string> lines = lines_of(test_env::read_file(test_env::data_folder() + "/kt3d_par_golden.txt"));
    lines[10] = nx_line + "              \\nx,xmn,xsiz";
    lines[11] = ny_line + "               \\ny,ymn,ysiz";
    lines[19] = drift_line + "                      \\drift: x,y,z,xx,yy,zz,xy,xz,zy,Q";
    lines[26] = tracking_line + "              \\tracking: iback,nptp,transmis,porosity,";
    std::string text;
    for (const std::string& line : lines) text += line + "\r\n";
    return text;
}

std::string data_file(const std::vector<kt3d::point>& points)
{
    std::string text = "Irregular Spaced Water Level Data\r\n3\r\nXLocation\r\nYLocation\r\nPrimary\r\n";
    char line[128];
    for (const kt3d::point& p : points) {
        std::snprintf(line, sizeof line, "%.6f %.6f %.9f\r\n", p.x, p.y, p.value);
        text += line;
    }
    return text;
}

struct run_folder {
    std::string folder;
    explicit run_folder(const std::string& name) : folder(test_env::make_folder(name)) {}
    void write(const std::string& name, const std::string& text) const { test_env::write_file(folder + name, text); }
    std::string read(const std::string& name) const { return test_env::read_file(folder + name); }
    bool has(const std::string& name) const { return fs::exists(folder + name); }
};

// A regional slope and the cone of a well at (2500, 2500).
double slope_and_cone(double x, double y) { return 100 + 0.005 * x - 0.003 * y + 2 * std::log(std::hypot(x - 2500, y - 2500)); }

std::vector<kt3d::point> scattered(double (*level)(double, double))
{
    std::vector<kt3d::point> points;
    const double xs[] = {1100, 3900, 1500, 3600, 2000, 3100, 1300, 2700, 3800, 2200, 1800, 3300};
    const double ys[] = {1200, 1400, 3800, 3500, 1900, 2100, 2600, 3000, 2400, 3300, 1500, 3900};
    for (int k = 0; k < 12; ++k) points.push_back({xs[k], ys[k], level(xs[k], ys[k])});
    return points;
}

std::map<std::string, double> independent_check(const std::string& folder)
{
    int status = 0;
    const std::string out = test_env::command_output(
        "/usr/bin/python3 '" OV_SOURCE_DIR "/tests/hydrosurvey/kt3d_check.py' '" + folder + "' 2>&1", &status);
    EXPECT_EQ(status, 0) << out;
    std::map<std::string, double> facts;
    for (const std::string& line : lines_of(out)) {
        std::istringstream in(line);
        std::string name;
        double value = 0;
        if (in >> name >> value) facts[name] = value;
    }
    return facts;
}

TEST(Kt3dProgram, WaterLevelsInTheDriftComeBackAndAgreeWithASecondSolver)
{
    run_folder f("kt3d_cone");
    f.write("KT3D.par", parameter_file("21 1000.000000 140.000000", "21 1000.000000 140.000000",
                                       "1 1 0 0 0 0 0 0 0 1", "1 40 1000.00 0.2500 50.00 8 10.00 2"));
    f.write("KT3D.dat", data_file(scattered(slope_and_cone)));
    f.write("Q.dat", "1\r\n2500.000000 2500.000000 500\r\n");
    ASSERT_EQ(kt3d::run_in_folder(f.folder), 0) << f.read("screen.out");

    const std::vector<std::string> out = lines_of(f.read("kt3d.out"));
    ASSERT_EQ(out.size(), 4u + 21 * 21);
    EXPECT_EQ(out[1], "2");
    // Column-fastest nodes; the slope and the cone lie in the span of the
    // x, y and Q drifts, so kriging gives them back everywhere.
    for (int j = 0; j < 21; ++j)
        for (int i = 0; i < 21; ++i) {
            std::istringstream in(out[4 + j * 21 + i]);
            double value = 0, variance = 0;
            in >> value >> variance;
            EXPECT_NEAR(value, slope_and_cone(1000 + i * 140, 1000 + j * 140), 1e-6) << i << " " << j;
            EXPECT_GE(variance, 0);
        }
    const std::string log = f.read("screen.out");
    EXPECT_NE(log.find("drift terms: x y Q."), std::string::npos) << log;
    EXPECT_NE(log.find("16 particles tracked"), std::string::npos) << log;

    const std::map<std::string, double> facts = independent_check(f.folder);
    EXPECT_EQ(facts.at("nodes"), 441);
    EXPECT_LT(facts.at("value"), 1e-6);
    EXPECT_LT(facts.at("variance"), 1e-8);
    // Backward tracks from two circles of eight around the well, each a
    // run of rising times, every step 50 long along the second solver's
    // gradient with its time step.
    EXPECT_EQ(facts.at("tracks"), 16);
    EXPECT_GT(facts.at("steps"), 16 * 5);
    EXPECT_LT(facts.at("length"), 1e-6);
    EXPECT_LT(facts.at("direction"), 1e-8);
    EXPECT_LT(facts.at("time"), 1e-4);
}

TEST(Kt3dProgram, ForwardTracksOnAPlaneFromStartPoints)
{
    // h = 100 + 0.01 x - 0.02 y: the flow runs down (-0.01, 0.02); with
    // T 1000 and porosity 0.25 the speed is 4000 |grad h| = 89.4427 and a
    // step of 10 takes 0.1118034.
    run_folder f("kt3d_plane");
    f.write("KT3D.par", parameter_file("11 0.000000 100.000000", "11 0.000000 100.000000", "1 1 0 0 0 0 0 0 0 1",
                                       "2 5 1000.00 0.2500 10.00 -1 10.00 1"));
    std::vector<kt3d::point> points;
    for (int k = 0; k < 6; ++k) {
        const double x = 100 + 150 * k, y = 900 - 130 * k + (k % 2) * 300;
        points.push_back({x, y, 100 + 0.01 * x - 0.02 * y});
    }
    f.write("KT3D.dat", data_file(points));
    f.write("Q.dat", "1\r\n100.000000 100.000000 0\r\n");
    f.write("ptrack.in", "2\r\n500 500 \r\n5 995 \r\n");
    ASSERT_EQ(kt3d::run_in_folder(f.folder), 0) << f.read("screen.out");
    const std::vector<std::string> lines = lines_of(f.read("ptrack.out"));
    // The first particle takes its five steps; the second stays where it
    // starts, since its first step would leave the grid.
    ASSERT_EQ(lines.size(), 7u);
    const double ux = -1 / std::sqrt(5.0), uy = 2 / std::sqrt(5.0);
    for (int s = 0; s <= 5; ++s) {
        std::istringstream in(lines[s]);
        double x, y, t;
        in >> x >> y >> t;
        EXPECT_NEAR(x, 500 + 10 * s * ux, 1e-5) << s;
        EXPECT_NEAR(y, 500 + 10 * s * uy, 1e-5) << s;
        EXPECT_NEAR(t, s * 0.1118034, 1e-6) << s;
    }
    std::istringstream second(lines[6]);
    double x, y, t;
    second >> x >> y >> t;
    EXPECT_EQ(t, 0) << "a new track begins at time 0";
    EXPECT_EQ(x, 5);
    EXPECT_EQ(y, 995);
    EXPECT_NE(f.read("screen.out").find("drift terms: x y."), std::string::npos) << "a rate of 0 has no Q drift";
}

TEST(Kt3dProgram, BadInputEndsTheRunWithItsReason)
{
    const std::string good_par = parameter_file("5 0.000000 10.000000", "5 0.000000 10.000000", "1 1 0 0 0 0 0 0 0 0",
                                                "1 5 1000.00 0.2500 1.00 4 1.00 1");
    const std::string good_data = data_file({{0, 0, 1}, {40, 0, 2}, {0, 40, 3}, {40, 40, 4}, {20, 25, 5}});
    struct bad_case {
        const char* name;
        std::string par, data, wells;
        const char* reason;
    };
    std::string no_start = good_par;
    no_start.replace(0, 5, "BEGIN");
    std::string bad_type = good_par;
    bad_type.replace(bad_type.find("1    1.0  0.0"), 1, "4");
    const bad_case cases[] = {
        {"no_par", "", good_data, "1\r\n10 10 5\r\n", "KT3D.par cannot be read."},
        {"no_start", no_start, good_data, "1\r\n10 10 5\r\n", "no line \"START OF PARAMETERS:\""},
        {"bad_type", bad_type, good_data, "1\r\n10 10 5\r\n", "variogram type 4 is not one of"},
        {"bad_row", good_par, good_data + "12 x 3\r\n", "1\r\n10 10 5\r\n", "Line 11 of the data file"},
        {"short_wells", good_par, good_data, "3\r\n10 10 5\r\n", "Q.dat: The file ends after 1 of its 3 points."},
        // Five points on one line cannot carry a drift across it.
        {"one_line", good_par, data_file({{0, 0, 1}, {10, 0, 2}, {20, 0, 3}, {30, 0, 4}, {40, 0, 5}}),
         "1\r\n10 10 5\r\n", "The kriging system is singular"},
    };
    for (const bad_case& c : cases) {
        run_folder f(std::string("kt3d_bad_") + c.name);
        if (!c.par.empty()) f.write("KT3D.par", c.par);
        f.write("KT3D.dat", c.data);
        f.write("Q.dat", c.wells);
        EXPECT_EQ(kt3d::run_in_folder(f.folder), 1) << c.name;
        EXPECT_NE(f.read("screen.out").find(c.reason), std::string::npos) << c.name << ": " << f.read("screen.out");
        EXPECT_FALSE(f.has("kt3d.out")) << c.name;
    }
}

TEST(Kt3dProgram, PointsAtOneLocationAreAveraged)
{
    run_folder f("kt3d_shared");
    f.write("KT3D.par", parameter_file("3 0.000000 20.000000", "3 0.000000 20.000000", "0 0 0 0 0 0 0 0 0 0",
                                       "1 0 1000.00 0.2500 1.00 0 1.00 1"));
    f.write("KT3D.dat", data_file({{0, 0, 10}, {0, 0, 14}, {40, 0, 20}, {0, 40, 30}, {40, 40, 40}}));
    f.write("Q.dat", "0\r\n");
    ASSERT_EQ(kt3d::run_in_folder(f.folder), 0) << f.read("screen.out");
    const std::vector<std::string> out = lines_of(f.read("kt3d.out"));
    std::istringstream corner(out[4]);
    double value = 0, variance = 1;
    corner >> value >> variance;
    EXPECT_NEAR(value, 12, 1e-9) << "the node on the shared location takes the mean";
    EXPECT_NEAR(variance, 0, 1e-9);
    EXPECT_NE(f.read("screen.out").find("1 points at the location of an earlier one were averaged."),
              std::string::npos);
    EXPECT_FALSE(f.has("ptrack.out")) << "no particle, no track file";
}

} // namespace
