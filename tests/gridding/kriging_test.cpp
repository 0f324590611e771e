// Kriging: the direction and model values against hand-worked numbers,
// the variogram file's records (the observed semivariances beside a
// python3 recomputation from the points and the class rules), the
// refusals of class settings beyond the tables and of short or foreign
// files, the fit and the choice of the model, and the node loop (exact at
// the points, nearest points by distance then array order, the neighbour
// count clamped, the fallback at duplicate points, zeroed weights, the
// same grid on one thread and on several).
#include "gridding/kriging.h"

#include <gtest/gtest.h>

#include <QProcess>
#include <QString>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <numbers>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "core/globals.h"
#include "core/ini_store.h"
#include "core/message_box.h"
#include "core/number_text.h"
#include "core/run_context.h"
#include "core/settings_store.h"
#include "gridding/control_points.h"
#include "gridding/grid_dimensions.h"
#include "core/grid_object.h"
#include "gridding/node_interpolators.h"
#include "tests/gridding/gridding_test_support.h"
#include "tests/support/test_env.h"

namespace {

// Gives the kriging tests their own user folder, an empty settings store and no control points.
// The tests work through process-wide state (control_points, settings_store, the node thread
// count), so whatever one of them changes has to be undone here before the next one runs.
class Kriging : public ::testing::Test {
protected:
    // File names are appended to it directly, as in folder + "vgram.bin", so it has to end in a
    // separator.
    std::string folder;
    // Owns the settings store that was in place before the test, from SetUp until TearDown hands
    // it back.
    std::unique_ptr<ini_store> saved;

    // The dimensions the kriging runs grid over.
    grid_dimensions lattice;
    void SetUp() override
    {
        folder = test_env::fresh_user_folder();
        // The move must come before the next line: assigning the new store first would destroy the
        // one that is to be restored.
        saved = std::move(settings_store);
        settings_store = std::make_unique<ini_store>();
        control_points.clear();
    }
    void TearDown() override
    {
        control_points.clear();
        // The thread comparison leaves the count at 8; without this call the tests after it would
        // run under that setting.
        set_node_thread_count(0);
        // Assigning the old store back also destroys the test's own one.
        settings_store = std::move(saved);
        test_env::reset_services();
    }
};

// Reads a variogram file as a run of 24-byte records, three doubles apiece. A missing or empty
// file gives an empty vector, and a partial record at the end is dropped because its read fails,
// so callers check the size before they index.
std::vector<variogram_record> read_records(const std::string& file)
{
    std::ifstream in(file, std::ios::binary);
    std::vector<variogram_record> records;
    variogram_record r;
    while (in.read(reinterpret_cast<char*>(r.data()), 24)) records.push_back(r);
    return records;
}

// Replaces the file with the bytes of the records, without header or separator. This relies on a
// record being exactly three adjacent doubles. The stream closes on return, so the file is
// complete when the caller opens it.
void write_records(const std::string& file, const std::vector<variogram_record>& records)
{
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(records.data()), std::streamsize(records.size() * 24));
}

// A variogram file with every kind's parameters set to the model given,
// the points, and the observed records.
std::string model_file(const std::string& file, const variogram_parameters& p, const std::vector<xyz_point>& points,
                       const std::vector<variogram_record>& observed = {})
{
    // The two leading records: the point count with the spoke increment and tolerance, then the
    // distance increment, tolerance and maximum. The class values are fixed at 20, 5, 10, 5 and
    // 100 for every file made here.
    std::vector<variogram_record> r = {{double(points.size()), 20, 5}, {10, 5, 100}};
    // Two records per kind make twelve, so the points start at record 14 and the observed records
    // at 14 plus the point count. The leading 0 of a pair is the place of the kind's correlation.
    for (int k = 0; k < 6; ++k) {
        r.push_back({0, p.nugget, p.sill});
        r.push_back({p.angle, p.range1, p.range2});
    }
    for (const xyz_point& q : points) r.push_back({q.x, q.y, q.z});
    r.insert(r.end(), observed.begin(), observed.end());
    write_records(file, r);
    return file;
}

using gridding_test::joined;

// Sets the geometry alone, with square cells; node (i, j) lies at xmin + i * spacing, ymin + j *
// spacing. The node values are left to the interpolation.
grid_object kriging_lattice(int32_t ncols, int32_t nrows, double xmin, double ymin, double spacing)
{
    grid_object grid;
    grid.ncols = ncols;
    grid.nrows = nrows;
    grid.xmin = xmin;
    grid.ymin = ymin;
    grid.xspacing = grid.yspacing = spacing;
    return grid;
}

// A fixed seed makes the points repeatable within one standard library. With integer_z the values
// are whole numbers from 0 to 19; otherwise they follow a sine of x with up to 1 of noise, so that
// neighbouring points resemble each other.
std::vector<xyz_point> kriging_random_points(uint64_t seed, int n, double extent, bool integer_z)
{
    std::mt19937_64 generator(seed);
    std::uniform_real_distribution<double> u(0.0, 1.0);
    std::vector<xyz_point> points;
    for (int k = 0; k < n; ++k) {
        // x is drawn before y and z after both. Changing that order would change the points of
        // every seed.
        const double x = u(generator) * extent, y = u(generator) * extent;
        const double z = integer_z ? std::floor(u(generator) * 20) : 10 + std::sin(x / 30) * 5 + u(generator);
        points.push_back({x, y, z});
    }
    return points;
}

} // namespace

// The angle is measured clockwise from the y axis and opposite directions are one: (1, 1) and (-1,
// -1) both give 45. Steep ratios snap to 90: 59 to 1 still gives its arctangent, about 89.03,
// while 60 to 1 gives 90 instead of 89.05. Coincident points give 90 too.
TEST(KrigingDirections, AxialAngle)
{
    const double atan59 = std::atan(59.0) * 180 / std::numbers::pi;
    struct {
        double dx, dy, angle;
    } cases[] = {{0, 1, 0},    {1, 1, 45},   {1, 0, 90},     {-1, 1, 135},          {1, -1, 135},
                 {-1, -1, 45}, {0, 0, 90},   {60, 1, 90},    {-60, 1, 90},          {59, 1, atan59},
                 {0, -3, 0},   {-59, 1, 180 - atan59}};
    for (const auto& c : cases)
        EXPECT_NEAR(krig_object::axial_angle(c.dx, c.dy), c.angle, 1e-12) << c.dx << " " << c.dy;
}

TEST(KrigingModels, ValuesByHand)
{
    // Range 10 along 30 degrees (range2) and 20 across it (range1).
    const variogram_parameters p{0.5, 2, 30, 20, 10};
    // The exponential term at half the range, reached as 5 / 10 along the angle and as 10 / 20
    // across it. The model uses exp(-h / r) with no further factor.
    const double e = std::exp(-0.5);
    struct {
        variogram_shape shape;
        double direction, distance, value;
    } cases[] = {
        {variogram_shape::spherical, 30, 5, 0.5 + 2 * (0.75 - 0.0625)},
        {variogram_shape::spherical, 120, 10, 0.5 + 2 * (0.75 - 0.0625)},
        {variogram_shape::spherical, 210, 5, 0.5 + 2 * (0.75 - 0.0625)},
        {variogram_shape::spherical, -60, 10, 0.5 + 2 * (0.75 - 0.0625)},
        {variogram_shape::spherical, 30, 15, 2.5},
        {variogram_shape::spherical, 30, 0, 0.5},
        {variogram_shape::exponential, 30, 5, 0.5 + 2 * (1 - e)},
        {variogram_shape::exponential, 120, 10, 0.5 + 2 * (1 - e)},
        {variogram_shape::linear, 30, 5, 0.5 + 1},
        {variogram_shape::linear, 120, 25, 2.5},
    };
    // Half the range in the spherical model is 1.5 * 0.5 - 0.5 * 0.125 = 0.6875 of the sill, so
    // 0.5 + 2 * 0.6875 = 1.875. Adding or taking 180 degrees changes nothing, distance 0 gives the
    // nugget, and beyond the range the value stays at nugget plus sill, 2.5.
    for (const auto& c : cases)
        EXPECT_NEAR(variogram_model_value(c.shape, p, c.direction, c.distance), c.value, 1e-12)
            << int(c.shape) << " " << c.direction << " " << c.distance;
    // Between the axes the range is elliptical: at 45 degrees off the
    // angle, r = r1 r2 / sqrt((r1^2 + r2^2) / 2).
    const double r = 20 * 10 / std::sqrt((400 + 100) / 2.0);
    // Direction 75 is 45 degrees off the angle 30. There r = 200 / sqrt(250), about 12.65, and the
    // linear model gives 0.5 + 8 / 12.65, about 1.13.
    EXPECT_NEAR(variogram_model_value(variogram_shape::linear, p, 75, 4), 0.5 + 4 * 2 / r, 1e-12);
    // Never below 0.
    EXPECT_EQ(variogram_model_value(variogram_shape::linear, {-5, 1, 0, 10, 5}, 0, 1), 0.0);
}

// The rows bracket the limits. A spoke increment of 10 passes and 9.99 does not; the maximum
// distance must stay under 20 increments, so 99.99 / 5 passes and 100 / 5 is refused. A zero or
// NaN distance increment is refused under its own name, not as a maximum distance that is too
// large.
TEST(KrigingClasses, SettingsBeyondTheTablesAreRefused)
{
    struct {
        variogram_classes classes;
        const char* refused;  // the setting named, or empty
    } cases[] = {
        {{10, 2.5, 5, 2.5, 99.99}, ""},
        {{20, 5, 1, 0.5, 19.999}, ""},
        {{9.99, 2.5, 5, 2.5, 50}, "KRIG SPOKE_INCREMENT"},
        {{-20, 5, 5, 2.5, 50}, "KRIG SPOKE_INCREMENT"},
        {{20, 5, 5, 2.5, 100}, "KRIG MAX_DISTANCE"},
        {{20, 5, 1, 0.5, 25}, "KRIG MAX_DISTANCE"},
        {{20, 5, 0, 0, 25}, "KRIG DISTANCE_INCREMENT"},
        {{20, 5, std::nan(""), 0, 25}, "KRIG DISTANCE_INCREMENT"},
    };
    for (const auto& c : cases) {
        const io_error e = check_variogram_classes(c.classes, false);
        if (*c.refused == 0) {
            EXPECT_FALSE(e) << e.text;
        } else {
            ASSERT_TRUE(e) << c.refused;
            // rfind with start 0 can match at the front alone, so this asks that the message
            // begins with the setting's name. The same idiom is used for prefixes further down.
            EXPECT_EQ(e.text.rfind(c.refused, 0), 0u) << e.text;
        }
    }
}

// Runs observed_variograms on random points, checks the file it writes from front to back, and
// compares its observed part with the script's output. It then rebuilds the correlation and misfit
// of all six fitted models from those records.
TEST_F(Kriging, ObservedSemivariancesAgreeWithPython)
{
    struct {
        uint64_t seed;
        int n;
        variogram_classes classes;
    } cases[] = {{1, 150, {20, 5, 10, 5, 150}}, {2, 90, {30, 10, 20, 6, 190}}, {3, 120, {10, 5, 12, 6, 200}}};
    const std::string script = std::string(OV_SOURCE_DIR) + "/tests/gridding/kriging_semivariance.py";
    for (const auto& c : cases) {
        SCOPED_TRACE(c.seed);
        // Whole z values: every sum of squared differences is exact, so
        // the order of the additions does not matter.
        control_points = kriging_random_points(c.seed, c.n, 200, true);
        krig_object krig(folder + "vgram.bin");
        // The class settings have to be in place before observed_variograms runs, since it sorts
        // the pairs by them and writes them into the first two records.
        krig.spoke_increment = c.classes.spoke_increment;
        krig.spoke_tolerance = c.classes.spoke_tolerance;
        krig.distance_increment = c.classes.distance_increment;
        krig.distance_tolerance = c.classes.distance_tolerance;
        krig.maximum_distance = c.classes.maximum_distance;
        ASSERT_FALSE(krig.observed_variograms());
        const std::vector<variogram_record> r = read_records(krig.variogram_file);
        // Guards the indexing below: 14 leading records and one per point must be there even if no
        // class was observed.
        ASSERT_GE(r.size(), size_t(14 + c.n));
        EXPECT_EQ(r[0], (variogram_record{double(c.n), c.classes.spoke_increment, c.classes.spoke_tolerance}));
        EXPECT_EQ(r[1], (variogram_record{c.classes.distance_increment, c.classes.distance_tolerance,
                                          c.classes.maximum_distance}));
        for (int k = 0; k < c.n; ++k)
            EXPECT_EQ(r[size_t(14 + k)], (variogram_record{control_points[size_t(k)].x, control_points[size_t(k)].y,
                                                           control_points[size_t(k)].z}));

        const std::string points_file = folder + "points.txt";
        {
            FILE* out = std::fopen(points_file.c_str(), "w");
            // 17 significant digits bring a double back exactly, so the script starts from the
            // same coordinates as the program.
            for (const auto& p : control_points) std::fprintf(out, "%.17g %.17g %.17g\n", p.x, p.y, p.z);
            // Closing flushes the points to disk before the script reads them.
            std::fclose(out);
        }
        QStringList arguments = {QString::fromStdString(script), QString::fromStdString(points_file)};
        // The script takes its arguments by position: the points file, then these five in this
        // order.
        for (double v : {c.classes.spoke_increment, c.classes.spoke_tolerance, c.classes.distance_increment,
                         c.classes.distance_tolerance, c.classes.maximum_distance})
            arguments << QString::number(v, 'g', 17);
        QProcess process;
        process.start("/usr/bin/python3", arguments);
        // Allows two minutes. It also fails here if the interpreter cannot be started at all.
        ASSERT_TRUE(process.waitForFinished(120000));
        ASSERT_EQ(process.exitCode(), 0) << process.readAllStandardError().toStdString();
        std::istringstream lines(process.readAllStandardOutput().toStdString());
        std::vector<variogram_record> theirs;
        for (variogram_record t; lines >> t[0] >> t[1] >> t[2];) theirs.push_back(t);
        const std::vector<variogram_record> ours(r.begin() + 14 + c.n, r.end());
        // Keeps the comparison from passing on two empty or nearly empty lists.
        ASSERT_GT(theirs.size(), 10u);
        // Exact equality, covering the order of the records as well as direction, distance and
        // semivariance.
        EXPECT_EQ(ours, theirs);

        // Every model was fitted within its repairs and rated by the
        // correlation of model and observed values.
        for (int32_t kind = 1; kind <= 6; ++kind) {
            SCOPED_TRACE(kind);
            // Kind k owns records 2k and 2k + 1. The first holds correlation, nugget and sill, the
            // second angle, range1 and range2.
            const variogram_record& a = r[size_t(2 * kind)];
            const variogram_record& b = r[size_t(2 * kind + 1)];
            EXPECT_GE(a[1], 0);
            EXPECT_GT(a[2], 0);
            EXPECT_GE(b[0], 0);
            EXPECT_LE(b[0], 180);
            // range2 is the shorter axis, strictly, in a fitted model.
            EXPECT_LT(b[2], b[1]);
            // The odd kinds are those without a nugget; the fit may leave them up to a hundredth
            // of the sill. The factor just above 1 absorbs rounding.
            if (kind % 2 == 1) EXPECT_LE(a[1], a[2] / 100 * (1 + 1e-12));
            const variogram_shape shape = kind <= 2   ? variogram_shape::spherical
                                          : kind <= 4 ? variogram_shape::exponential
                                                      : variogram_shape::linear;
            const variogram_parameters fitted{a[1], a[2], b[0], b[1], b[2]};
            double mo = 0, mm = 0, dmax = 0, gmax = 0;
            // The means and maxima need a pass of their own, because the sums of the second loop
            // are taken about the finished means.
            for (const auto& o : ours) {
                mo += o[2] / double(ours.size());
                mm += variogram_model_value(shape, fitted, o[0], o[1]) / double(ours.size());
                dmax = std::max(dmax, o[1]);
                gmax = std::max(gmax, o[2]);
            }
            double so = 0, sm = 0, cov = 0, misfit = 0, start = 0;
            // The first vertex as its evaluation repairs it: range2 below
            // the lower bound Dmax / 3 becomes the mean of the two.
            const variogram_parameters first_vertex{0, gmax / 2, 0, dmax / 2, (dmax / 4 + dmax / 3) / 2};
            // Gathers the sums for the correlation and the squared misfits of the fitted model and
            // of the first vertex. With a largest distance of 120, that vertex has range1 60 and
            // range2 (30 + 40) / 2 = 35.
            for (const auto& o : ours) {
                const double m = variogram_model_value(shape, fitted, o[0], o[1]);
                so += (o[2] - mo) * (o[2] - mo), sm += (m - mm) * (m - mm), cov += (o[2] - mo) * (m - mm);
                misfit += (o[2] - m) * (o[2] - m);
                const double s = variogram_model_value(shape, first_vertex, o[0], o[1]);
                start += (o[2] - s) * (o[2] - s);
            }
            // The stored rating is the absolute correlation times 100, so a model that falls where
            // the data rise would still rate high.
            EXPECT_NEAR(a[0], std::fabs(cov * 100 / std::sqrt(so * sm)), 1e-9);
            // The fit starts from that vertex and must not end with a worse misfit than it began
            // with.
            EXPECT_LE(misfit, start);
            // The kind that holds the top correlation must be the one the object remembers as
            // best.
            if (a[0] > krig.best_correlation - 1e-12) EXPECT_EQ(kind, krig.best_model);
        }
    }
}

// Directions just under 180 are nearly the same line as those just above 0, yet the classes treat
// them differently: 2 degrees counts in the spoke centred on 0, while 176 and 178 count nowhere.
TEST_F(Kriging, PairsNearTheEndOfSpokeOneAreNotCounted)
{
    // Two pairs 12 apart in one direction, far from each other.
    for (double direction : {178.0, 2.0, 176.0}) {
        SCOPED_TRACE(direction);
        // Angles run from the y axis, so the sine belongs to x and the cosine to y.
        const double a = direction * std::numbers::pi / 180, dx = 12 * std::sin(a), dy = 12 * std::cos(a);
        control_points = {{0, 0, 1}, {dx, dy, 3}, {1000, 0, 1}, {1000 + dx, dy, 4}};
        krig_object krig(folder + "edge.bin");
        krig.spoke_increment = 20;
        krig.spoke_tolerance = 5;
        krig.distance_increment = 10;
        krig.distance_tolerance = 5;
        // Pairs across the two groups are nearly 1000 apart and fall beyond this maximum, which
        // leaves just the two pairs of length 12.
        krig.maximum_distance = 50;
        message_scope scope;
        ASSERT_FALSE(krig.observed_variograms());
        const std::vector<variogram_record> r = read_records(krig.variogram_file);
        if (direction == 2.0) {
            ASSERT_EQ(r.size(), 14u + 4u + 1u);
            // Length 12 falls in the class centred on 15. The differences are 2 and 3, so the
            // semivariance is (4 + 9) / (2 * 2) = 3.25.
            EXPECT_EQ(r.back(), (variogram_record{0, 15, (4.0 + 9.0) / 4}));
        } else {
            // 178 and 176 lie within the tolerance of 180 and so fall
            // into spoke 1, far from its centre: not counted.
            EXPECT_EQ(r.size(), 14u + 4u);
            // With no observed record the fit of each of the six kinds reports that it cannot
            // start.
            EXPECT_EQ(scope.texts().size(), 6u) << joined(scope);
        }
    }
}

// Halves go to the even neighbour when the spoke values are read: 20.5 becomes 20 and 5.5 becomes
// 6. The distance values and the model's parameters are checked too.
TEST_F(Kriging, SpokeValuesAreRoundedOnReading)
{
    const std::string file = folder + "rounded.bin";
    std::vector<variogram_record> r = {{1, 20.5, 5.5}, {10, 5, 100}};
    // Record k + 2 gets values that reveal its position. Kind 4 reads k = 6 and k = 7, hence the
    // nugget 6.5, sill 6.25, angle 7, range1 7.5 and range2 7.25 expected below.
    for (int k = 0; k < 12; ++k) r.push_back({double(k), k + 0.5, k + 0.25});
    r.push_back({3, 4, 5});
    write_records(file, r);
    krig_object krig(file);
    ASSERT_FALSE(krig.set_model(4));
    EXPECT_EQ(krig.spoke_increment, 20);
    EXPECT_EQ(krig.spoke_tolerance, 6);
    // 14 leading records and one point come before it.
    EXPECT_EQ(krig.first_observed, 15);
    EXPECT_EQ(krig.distance_increment, 10);
    EXPECT_EQ(krig.maximum_distance, 100);
    EXPECT_TRUE(krig.exponential && krig.with_nugget && !krig.spherical && !krig.linear);
    // Kind 4: records 8 and 9.
    EXPECT_EQ(krig.nugget, 6.5);
    EXPECT_EQ(krig.sill, 6.25);
    EXPECT_EQ(krig.angle, 7);
    EXPECT_EQ(krig.range1, 7.5);
    EXPECT_EQ(krig.range2, 7.25);
    // Kinds run from 1 to 6; the numbers on either side are refused even though the file is sound.
    EXPECT_TRUE(krig.set_model(7));
    EXPECT_TRUE(krig.set_model(0));
}

TEST_F(Kriging, ShortOrForeignFilesAreNamedNotRead)
{
    const std::string file = folder + "foreign.bin";
    std::vector<variogram_record> fixed(14, variogram_record{0, 1, 1});
    // Builds a file whose 14 leading records are well formed, then sets the claimed point count
    // and the number of records that really follow, so that the two can disagree.
    const auto with_count = [&](double n, size_t extra) {
        std::vector<variogram_record> r = fixed;
        r[0][0] = n;
        r.resize(14 + extra, variogram_record{0, 0, 0});
        std::string bytes(reinterpret_cast<const char*>(r.data()), r.size() * 24);
        return bytes;
    };
    struct {
        const char* what;
        std::string bytes;
    } cases[] = {
        {"empty", ""},
        {"one record and a byte", std::string(25, '\0')},
        {"13 records", std::string(13 * 24, '\0')},
        {"no whole record", with_count(0, 0) + "x"},
        {"a point missing", with_count(2, 1)},
        {"negative count", with_count(-1, 0)},
        {"count not a number", with_count(std::nan(""), 3)},
        {"huge count", with_count(1e300, 3)},
    };
    // The same bad file goes to set_model, fit_model and the interpolation. All three must return
    // an error, and set_model's must name the file.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        test_env::write_file(file, c.bytes);
        krig_object krig(file);
        const io_error e = krig.set_model(1);
        ASSERT_TRUE(e);
        EXPECT_NE(e.text.find(file), std::string::npos) << e.text;
        EXPECT_TRUE(krig.fit_model(2));
        grid_object grid = kriging_lattice(2, 2, 0, 0, 1);
        // Two usable points are supplied so that the refusal comes from the file and not from a
        // lack of points.
        control_points = {{0, 0, 1}, {1, 1, 2}};
        EXPECT_TRUE(interpolate_kriging(grid, file, 1, folder + "never.grd", "", 8));
        // The refusal has to come before the output is created; no partial grid may stay behind.
        EXPECT_FALSE(std::filesystem::exists(folder + "never.grd"));
    }
    krig_object missing(folder + "missing.bin");
    const io_error e = missing.set_model(1);
    // An absent file has its own code, which lets a caller tell it from a damaged one.
    EXPECT_EQ(e.code, io_error_code::not_found);
    EXPECT_NE(e.text.find("missing.bin"), std::string::npos);
    // A file that holds exactly its points and no observed record is sound.
    test_env::write_file(file, with_count(2, 2));
    krig_object sound(file);
    EXPECT_FALSE(sound.set_model(6));
    // 14 + 2 points: the index of the first observed record equals the record count, which means
    // there are none.
    EXPECT_EQ(sound.first_observed, 16);
}

// A sound file without observed records is not a file error: fit_model returns success and tells
// of the failed start by a message. The model read back afterwards is still usable.
TEST_F(Kriging, NoObservedRecordKeepsTheStartingModel)
{
    control_points = {{0, 0, 1}, {10, 0, 2}, {0, 10, 3}};
    const std::string file = model_file(folder + "none.bin", {1, 1, 0, 1, 1}, control_points);
    for (int32_t kind = 1; kind <= 6; ++kind) {
        krig_object krig(file);
        message_scope scope;
        EXPECT_FALSE(krig.fit_model(kind));
        ASSERT_EQ(scope.texts().size(), 1u);
        EXPECT_EQ(scope.texts()[0], "Kriging Error #1023 (Unable To Start Simplex)");
        ASSERT_FALSE(krig.set_model(kind));
        EXPECT_EQ(krig.nugget, 1);
        EXPECT_EQ(krig.sill, 1);
        EXPECT_EQ(krig.angle, 0);
        EXPECT_EQ(krig.range1, 1);
        EXPECT_EQ(krig.range2, 1);
    }
}

// Two ways to tie: all correlations 0 because the observed values have no variance, and two kinds
// that start from the same parameters. In both a later kind must be strictly better to take over.
TEST_F(Kriging, TiesOfCorrelationKeepTheEarlierKind)
{
    control_points = {{0, 0, 1}};
    // Constant observed values: no correlation for any model.
    const std::string flat =
        model_file(folder + "flat.bin", {0, 2, 0, 50, 40}, control_points, {{0, 10, 3}, {0, 20, 3}, {20, 30, 3}});
    krig_object krig(flat);
    // The kinds are offered in ascending order, and the outcome depends on it: the earliest of
    // equals wins.
    for (int32_t kind = 1; kind <= 6; ++kind) ASSERT_FALSE(krig.choose_best_model(kind));
    EXPECT_EQ(krig.best_model, 1);
    EXPECT_EQ(krig.best_correlation, 0);
    // Equal parameters for kinds 1 and 2: equal correlations, kind 1 stays.
    const std::string rising =
        model_file(folder + "rising.bin", {0, 2, 0, 50, 40}, control_points, {{0, 10, 1}, {0, 20, 2}, {20, 30, 2.5}});
    krig_object second(rising);
    ASSERT_FALSE(second.choose_best_model(1));
    const double first = second.best_correlation;
    EXPECT_GT(first, 0);
    ASSERT_FALSE(second.choose_best_model(2));
    EXPECT_EQ(second.best_model, 1);
    // Record 4 is the first of kind 2. Its correlation is written to the file even though kind 2
    // was not chosen.
    EXPECT_EQ(read_records(rising)[4][0], first);
}

// Without a nugget, kriging is an exact interpolator: at a node that coincides with a point, that
// point takes the whole weight and the error measure is 0.
TEST_F(Kriging, NodesOnPointsTakeTheirValueWithoutNugget)
{
    // 40 of the 121 nodes of a 10-spaced lattice hold a point, and 10
    // points lie between nodes.
    std::vector<xyz_point> places;
    for (int i = 0; i <= 10; ++i)
        for (int j = 0; j <= 10; ++j) places.push_back({10.0 * i, 10.0 * j, 0});
    std::mt19937_64 generator(7);
    // Shuffling the 121 distinct node positions and taking the first 40 puts no two points on one
    // node, which would make the system singular.
    std::shuffle(places.begin(), places.end(), generator);
    std::uniform_real_distribution<double> u(0.0, 1.0);
    control_points.assign(places.begin(), places.begin() + 40);
    for (int k = 0; k < 10; ++k) control_points.push_back({u(generator) * 100 + 0.5, u(generator) * 100 + 0.5, 0});
    // The z values depend on x, so they are filled in once all the positions are known.
    for (xyz_point& p : control_points) p.z = 10 + 5 * std::sin(p.x / 30) + u(generator);
    // The three kinds without a nugget, one for each shape.
    for (int32_t kind : {1, 3, 5}) {
        SCOPED_TRACE(kind);
        const std::string file = model_file(folder + "exact.bin", {0, 3, 40, 60, 30}, control_points);
        grid_object grid = kriging_lattice(11, 11, 0, 0, 10);
        std::vector<kriging_node_report> reports;
        ASSERT_FALSE(interpolate_kriging(grid, file, kind, folder + "exact.grd", "", 6, &reports));
        for (size_t k = 0; k < 40; ++k) {
            const xyz_point& p = control_points[k];
            const int32_t i = grid.column_of_x(p.x), j = grid.row_of_y(p.y);
            EXPECT_NEAR(grid.nodes[size_t(i)][size_t(j)], p.z, 1e-9) << p.x << " " << p.y;
            // The reports run column by column: node (i, j) is at i * 11 + j, with 11 the number
            // of rows.
            EXPECT_NEAR(reports[size_t(i) * 11 + size_t(j)].error_measure, 0, 1e-9);
        }
        // This local hides the fixture's member of the same name. Loading the file again shows
        // that what was written equals the grid in memory.
        grid_object saved;
        ASSERT_FALSE(saved.load_from_file(folder + "exact.grd"));
        EXPECT_TRUE(grids_match(grid, saved));
    }
}

TEST_F(Kriging, NearestPointsByDistanceThenArrayOrder)
{
    // Four points at distance 1 of the node (0, 0); the two earliest in
    // the array are its neighbours, and by symmetry they weigh the same.
    const std::vector<xyz_point> around = {{1, 0, 10}, {-1, 0, 20}, {0, 1, 40}, {0, -1, 80}};
    // Must start in ascending order, or next_permutation would stop before all 24 orders were
    // seen.
    std::vector<int> order = {0, 1, 2, 3};
    do {
        control_points.clear();
        for (int k : order) control_points.push_back(around[size_t(k)]);
        // A distant point with an extreme value: if it were taken as a neighbour, the node would
        // leave the range of the first two.
        control_points.push_back({50, 50, 1000});
        const std::string file = model_file(folder + "ties.bin", {0, 1, 0, 5, 4.9}, control_points);
        grid_object grid = kriging_lattice(1, 1, 0, 0, 1);
        ASSERT_FALSE(interpolate_kriging(grid, file, 1, folder + "ties.grd", "", 2));
        // The node is the kriging of the first two points alone.
        const std::vector<xyz_point> all = control_points;
        // The array is cut to the two expected neighbours while the model file stays the same, so
        // both runs use identical parameters and must agree exactly.
        control_points.assign(all.begin(), all.begin() + 2);
        grid_object alone = kriging_lattice(1, 1, 0, 0, 1);
        ASSERT_FALSE(interpolate_kriging(alone, file, 1, folder + "alone.grd", "", 2));
        EXPECT_EQ(grid.nodes[0][0], alone.nodes[0][0]);
        const double a = all[0].z, b = all[1].z;
        EXPECT_TRUE(grid.nodes[0][0] > std::min(a, b) && grid.nodes[0][0] < std::max(a, b)) << grid.nodes[0][0];
        // Two points on the same axis are equally far in the model's terms and get half the weight
        // each: 10 and 20 give 15. On different axes the ranges 5 and 4.9 shift the weights
        // slightly, so just the bounds above hold.
        if (std::fabs(all[0].x) == std::fabs(all[1].x)) EXPECT_NEAR(grid.nodes[0][0], (a + b) / 2, 1e-9);
    } while (std::next_permutation(order.begin(), order.end()));
}

TEST_F(Kriging, NeighbourCountIsClampedToTwoAndTen)
{
    control_points = kriging_random_points(9, 30, 100, false);
    const std::string file = model_file(folder + "count.bin", {0.1, 3, 20, 70, 40}, control_points);
    // EXPECT is used because the ASSERT macros return without a value and cannot stand in a
    // function that returns the nodes.
    const auto grid_with = [&](int32_t n) {
        grid_object grid = kriging_lattice(6, 5, 5, 5, 18);
        EXPECT_FALSE(interpolate_kriging(grid, file, 2, folder + "count.grd", "", n));
        return grid.nodes;
    };
    EXPECT_EQ(grid_with(1), grid_with(2));
    EXPECT_EQ(grid_with(-4), grid_with(2));
    EXPECT_EQ(grid_with(25), grid_with(10));
    // Shows that the neighbour count does change this grid near both limits, so the equalities
    // above are not true merely because the count has no effect.
    EXPECT_NE(grid_with(9), grid_with(10));
    EXPECT_NE(grid_with(3), grid_with(2));

    // A count that is brought into the range is named on the status line;
    // one within it is not.
    const struct {
        int32_t asked;
        std::string line;
    } cases[] = {
        {1, "Kriging: 1 nearest points per node lie outside 2 to 10; 2 are used."},
        {25, "Kriging: 25 nearest points per node lie outside 2 to 10; 10 are used."},
        {10, ""},
        {2, ""},
    };
    for (const auto& c : cases) {
        test_env::status_capture status;
        // Run for its status lines; the grid it returns is not needed.
        grid_with(c.asked);
        const auto said = std::find_if(status.lines.begin(), status.lines.end(),
                                       [](const std::string& l) { return l.rfind("Kriging: ", 0) == 0; });
        // A missing line counts as an empty text, which is what the rows with a count inside the
        // range expect.
        EXPECT_EQ(said == status.lines.end() ? "" : *said, c.line) << c.asked;
    }
}

// Two points at one place give the system two equal rows, so it has no unique solution. The node
// must then get a weighted mean of its neighbours and be flagged as a fallback in its report.
TEST_F(Kriging, DuplicatePointsTakeTheInverseDistanceFallback)
{
    control_points = {{10, 10, 1}, {30, 40, 7}, {10, 10, 3}, {80, 15, 9}, {60, 70, 2}};
    const std::string file = model_file(folder + "dup.bin", {0, 2, 0, 100, 90}, control_points);
    grid_object grid = kriging_lattice(3, 3, 0, 0, 20);
    std::vector<kriging_node_report> reports;
    ASSERT_FALSE(interpolate_kriging(grid, file, 1, folder + "dup.grd", "", 2, &reports));
    // Node (0, 0) and (20, 0), (0, 20), (20, 20): the two points at
    // (10, 10) are nearest; the fallback gives their mean.
    for (int32_t i : {0, 1})
        for (int32_t j : {0, 1}) {
            // From node (20, 20), for example, (10, 10) is 14.1 away and the next point, (30, 40),
            // is 22.4. The duplicates are equally far, so their mean is (1 + 3) / 2 = 2.
            EXPECT_TRUE(reports[size_t(i * 3 + j)].fallback) << i << " " << j;
            EXPECT_NEAR(grid.nodes[size_t(i)][size_t(j)], 2.0, 1e-12);
        }
    // With more neighbours the system stays singular: the fallback is the
    // inverse-squared-distance mean of them all.
    ASSERT_FALSE(interpolate_kriging(grid, file, 1, folder + "dup.grd", "", 10, &reports));
    // Worked at node (2, 2), which lies at (40, 40). The squared distances are 1800, 100, 1800,
    // 2225 and 1300, and the mean comes to about 6.31. No point lies on the node, so no division
    // by zero arises. The 10 neighbours asked for exceed the five points, and all five take part.
    double weighted = 0, weights = 0;
    for (const xyz_point& p : control_points) {
        const double d2 = (p.x - 40) * (p.x - 40) + (p.y - 40) * (p.y - 40);
        weighted += p.z / d2, weights += 1 / d2;
    }
    EXPECT_TRUE(reports[2 * 3 + 2].fallback);
    EXPECT_NEAR(grid.nodes[2][2], weighted / weights, 1e-12);
}

// The point at x = 2 lies behind the one at x = 1 and would get a negative weight. Once that is
// set to 0 and the rest are scaled back to a sum of 1, the node is a true average.
TEST_F(Kriging, NegativeWeightsAreZeroedAndTheRestRescaled)
{
    // A point screened by a nearer one in line with the node.
    control_points = {{1, 0, 10}, {2, 0, 100}, {0, 6, 20}, {0, -6, 30}, {-6, 0, 40}};
    const std::string file = model_file(folder + "screen.bin", {0, 1, 0, 20, 19.9}, control_points);
    grid_object grid = kriging_lattice(1, 1, 0, 0, 1);
    std::vector<kriging_node_report> reports;
    ASSERT_FALSE(interpolate_kriging(grid, file, 1, folder + "screen.grd", "", 5, &reports));
    ASSERT_TRUE(reports[0].weight_zeroed);
    EXPECT_FALSE(reports[0].fallback);
    // With no negative weight the value cannot leave the span of the z values, 10 to 100.
    EXPECT_GE(grid.nodes[0][0], 10);
    EXPECT_LE(grid.nodes[0][0], 100);
}

// The nodes must come out bit for bit alike however they are divided among the threads, so no
// result may depend on the order in which nodes finish.
TEST_F(Kriging, SameGridOnOneThreadAndOnSeveral)
{
    control_points = kriging_random_points(21, 400, 1000, false);
    const std::string file = model_file(folder + "threads.bin", {0.2, 4, 65, 400, 250}, control_points);
    std::vector<TGridData> grids;
    // One thread comes first and serves as the reference for the other two.
    for (int32_t threads : {1, 3, 8}) {
        set_node_thread_count(threads);
        grid_object grid = kriging_lattice(23, 17, -20, 10, 47);
        ASSERT_FALSE(interpolate_kriging(grid, file, 4, folder + "threads.grd", folder + "errors.bin", 7));
        grids.push_back(grid.nodes);
        // The error file holds one 8-byte value per node: 23 * 17 * 8 = 3128 bytes.
        EXPECT_EQ(std::filesystem::file_size(folder + "errors.bin"), 23u * 17u * 8u);
    }
    EXPECT_EQ(grids[0], grids[1]);
    EXPECT_EQ(grids[0], grids[2]);
}

// Runs the whole path with automatic classes, from the variogram file through the fits and the
// choice to the grid and the text report. The class settings are expected to change between 8 and
// 9 points.
TEST_F(Kriging, AutomaticClassesAndReport)
{
    lattice = {0, 90, 10, 10, 0, 90, 10, 10};  // extent E = 10 x 10
    for (int n : {8, 9}) {
        SCOPED_TRACE(n);
        control_points = kriging_random_points(30 + uint64_t(n), n, 90, false);
        kriging_options options;
        options.automatic = true;
        options.automatic_report = true;
        options.neighbors = 4;
        std::string vgram;
        collecting_run_context context;
        message_scope scope;
        ASSERT_FALSE(krige_points(folder + "auto.grd", lattice, options, context, &vgram));
        // The caller receives the path of the variogram file, which is created in the user folder
        // under a name beginning with Vgra.
        EXPECT_EQ(vgram.rfind(user_folder + "Vgra", 0), 0u) << vgram;
        const std::vector<variogram_record> r = read_records(vgram);
        if (n == 8) {
            // Eight points get wide spokes and short distance classes; nine get spokes of 20
            // degrees and distance classes of 20. The tolerance is a quarter of the spoke
            // increment and half of the distance increment in both.
            EXPECT_EQ(r[0], (variogram_record{8, 30, 7.5}));
            EXPECT_EQ(r[1], (variogram_record{10, 5, 100}));
        } else {
            EXPECT_EQ(r[0], (variogram_record{9, 20, 5}));
            EXPECT_EQ(r[1], (variogram_record{20, 10, 100}));
        }
        grid_object grid;
        ASSERT_FALSE(grid.load_from_file(folder + "auto.grd"));
        EXPECT_EQ(grid.ncols, 10);
        const std::vector<std::string> status = context.texts(report_severity::status);
        // The line is looked up by its prefix because the model named after it depends on the fit.
        // The report's first line must repeat it word for word.
        const auto best = std::find_if(status.begin(), status.end(),
                                       [](const std::string& l) { return l.rfind("Best Variogram = ", 0) == 0; });
        ASSERT_NE(best, status.end());
        // The steps of the variogram and of the grid report to the same
        // context.
        EXPECT_NE(std::find(status.begin(), status.end(), "Calculating observed variograms ..."), status.end());
        EXPECT_NE(std::find(status.begin(), status.end(), "Kriging node values"), status.end());
        EXPECT_FALSE(context.steps.empty());
        const std::string report = test_env::read_file(user_folder + "Untitled.txt");
        std::istringstream lines(report);
        std::vector<std::string> l;
        for (std::string line; std::getline(lines, line);) l.push_back(line);
        ASSERT_EQ(l.size(), 6u) << report;
        EXPECT_EQ(l[0], *best);
        // The report writes numbers with the locale's decimal sign, so the expected lines are
        // assembled with it and the test does not depend on the machine's language.
        const std::string dp = current_locale_separators().decimal;
        EXPECT_EQ(l[1], "Spoke Spacing ........ " + std::string(n == 8 ? "30" : "20") + dp + "0");
        EXPECT_EQ(l[2], "Spoke Tolerance ...... " + std::string(n == 8 ? "7" + dp + "5" : "5" + dp + "0"));
        // The percentage relates the increment to the extent E of 100, so 10 reads as 10% and 20
        // as 20%.
        EXPECT_EQ(l[3], n == 8 ? "Distance Increment ... 10" + dp + "0 (10" + dp + "0%)"
                               : "Distance Increment ... 20" + dp + "0 (20" + dp + "0%)");
        EXPECT_EQ(l[5], "Maximum Distance ..... 100" + dp + "0 (100" + dp + "0%)");
    }
}

// One setting is wrong in each row: a spoke increment under 10, a maximum distance of 20
// increments, a zero distance increment, and a variogram type beyond 6. The check has to come
// before any file is made.
TEST_F(Kriging, RefusedSettingsWriteNothing)
{
    lattice = {0, 90, 10, 10, 0, 90, 10, 10};
    control_points = kriging_random_points(5, 20, 90, false);
    struct {
        kriging_options options;
        const char* named;
    } cases[] = {
        {{false, false, 1, 8, 9, 2, 10, 5, 100}, "KRIG SPOKE_INCREMENT"},
        {{false, false, 1, 8, 20, 5, 5, 2.5, 100}, "KRIG MAX_DISTANCE"},
        {{false, false, 1, 8, 20, 5, 0, 2.5, 100}, "KRIG DISTANCE_INCREMENT"},
        {{false, false, 7, 8, 20, 5, 10, 5, 100}, "KRIG VARIOGRAM_TYPE"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.named);
        message_scope scope;
        collecting_run_context context;
        std::string vgram;
        EXPECT_TRUE(krige_points(folder + "refused.grd", lattice, c.options, context, &vgram));
        // The refusal is told through the run context, nothing is shown.
        EXPECT_TRUE(scope.texts().empty());
        const std::vector<std::string> errors = context.texts(report_severity::error);
        // One error and no more: the refusal must not be reported a second time by an outer step.
        ASSERT_EQ(errors.size(), 1u);
        EXPECT_EQ(errors[0].rfind(c.named, 0), 0u) << errors[0];
        // The path is handed out once there is a variogram file, so it stays empty after a
        // refusal.
        EXPECT_TRUE(vgram.empty());
        EXPECT_FALSE(std::filesystem::exists(folder + "refused.grd"));
        // Looks for a variogram file left in the folder, which the empty path alone would not rule
        // out.
        for (const auto& entry : std::filesystem::directory_iterator(folder))
            EXPECT_EQ(entry.path().filename().string().rfind("Vgra", 0), std::string::npos) << entry.path();
    }
    // The same settings by hand but within the tables run.
    kriging_options fine{false, false, 3, 8, 20, 5, 10, 5, 100};
    EXPECT_FALSE(krige_points(folder + "fine.grd", lattice, fine, program_run_context()));
    EXPECT_TRUE(std::filesystem::exists(folder + "fine.grd"));
}

// A variogram without observed records does not stop the run: the six fits report that they cannot
// start, and the grid is made with the starting model.
TEST_F(Kriging, TwoPointsGiveNoObservedClassButAGrid)
{
    lattice = {0, 40, 10, 5, 0, 40, 10, 5};
    control_points = {{0, 0, 1}, {40, 40, 3}};
    kriging_options options;
    message_scope scope;
    ASSERT_FALSE(krige_points(folder + "two.grd", lattice, options, program_run_context()));
    EXPECT_EQ(scope.texts().size(), 6u) << joined(scope);
    grid_object grid;
    ASSERT_FALSE(grid.load_from_file(folder + "two.grd"));
    // Node (2, 2) is at (20, 20), halfway between the points, so by symmetry both weigh one half:
    // (1 + 3) / 2 = 2.
    EXPECT_NEAR(grid.nodes[2][2], 2, 1e-12);
}
