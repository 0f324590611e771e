/*
 * Estimates a grid from scattered points by inverse distance weighting whose exponent depends on
 * direction and distance. run() stores the squared differences of the point pairs in a scratch
 * file, bins them by azimuth (spokes) and distance (bands), and grids the band means into the
 * rose, a grid centred on 0,0 whose coordinates are offsets between two points. The rose is raised
 * along rays, clipped to a circle, drawn as profiles and then turned into exponents in place, so
 * the order of these steps matters. Last, node_value() computes the output nodes with those
 * exponents.
 */
#include "gridding/variogram_geostat.h"

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <memory>

#include "core/general_routines.h"
#include "core/global_obj.h"
#include "core/globals.h"
#include "core/number_text.h"
#include "core/run_context.h"
#include "gridding/control_points.h"
#include "gridding/grid_map.h"
#include "gridding/grid_operations.h"
#include "gridding/variogram_files.h"
#include "gridding/variogram_statistics.h"
#include "plotfile/diagram_writer.h"

// The distance is horizontal, and swapping the arguments reverses the deltas but keeps distance
// and squared difference. With first (3, 4, 10) and second (0, 0, 7) the distance is 5 and the
// squared difference 9.
geostat_pair geostat_pair_of(const xyz_point& first, const xyz_point& second)
{
    const double dx = first.x - second.x, dy = first.y - second.y, dz = first.z - second.z;
    return {azimuth_from_deltas(dx, dy), std::sqrt(dx * dx + dy * dy), dz * dz};
}

// Returns an error text, empty on success; after an error the spokes may be part built. Band
// centres run from 0 up to max_distance: increment 100 and maximum 250 give 0, 100 and 200. A
// spoke increment of 45 gives eight spokes, 0 to 315, each with its own copy of the bands.
std::string build_geostat_spokes(const geostat_settings& s, std::vector<geostat_spoke>& spokes)
{
    spokes.clear();
    std::vector<geostat_band> bands;
    // The counts stop the loops as well when an increment is 0 or
    // negative.
    for (int k = 0; double(k) * s.distance_increment <= s.max_distance; ++k) {
        if (k == geostat_max_bands)
            return "Error: Maximum bands exceeded.  Increase distance increment or decrease cutoff distance.";
        geostat_band b;
        b.centre = k * s.distance_increment;
        b.lower = b.centre - s.distance_tolerance;
        b.upper = b.centre + s.distance_tolerance;
        bands.push_back(b);
    }
    for (int k = 0; double(k) * s.spoke_increment < 360; ++k) {
        if (k == geostat_max_spokes)
            return "Error: Maximum spokes (" + int_to_text(geostat_max_spokes) + ") exceeded.  Increase spoke spacing.";
        geostat_spoke spoke;
        spoke.centre = double(k) * s.spoke_increment;
        spoke.lower = spoke.centre - s.spoke_tolerance;
        spoke.upper = spoke.centre + s.spoke_tolerance;
        spoke.bands = bands;
        spokes.push_back(std::move(spoke));
    }
    return {};
}

// Both ends belong to the window. Spoke 0 with tolerance 10 arrives as -10 to 10 and becomes 350
// to 10; as 350 is not below 10, it is tested as two pieces, so 355 and 5 are held and 180 is not.
bool spoke_window_holds(double lower, double upper, double azimuth)
{
    bool moved = false;
    if (lower < 0) {
        lower += 360;
        moved = true;
    }
    if (upper > 360) {
        upper -= 360;
        moved = true;
    }
    // Only a window that crosses north wraps: one of tolerance 0 keeps
    // lower = upper and holds that azimuth alone.
    if (moved && !(lower < upper)) return (azimuth >= lower && azimuth <= 360) || (azimuth >= 0 && azimuth <= upper);
    return azimuth >= lower && azimuth <= upper;
}

// Windows may overlap, and a pair counts in each one that holds it. With centres 100 and 200 and
// tolerance 60, a distance of 150 lies in 40 to 160 and in 140 to 260 and enters both bands.
void bin_geostat_pair(std::vector<geostat_spoke>& spokes, const geostat_pair& pair, double max_distance)
{
    if (pair.distance > max_distance) return;
    for (geostat_spoke& spoke : spokes) {
        if (!spoke_window_holds(spoke.lower, spoke.upper, pair.azimuth)) continue;
        for (geostat_band& b : spoke.bands) {
            if (pair.distance < b.lower || pair.distance > b.upper) continue;
            ++b.count;
            b.sum += pair.squared_difference;
            if (pair.squared_difference < b.smallest) b.smallest = pair.squared_difference;
            if (pair.squared_difference > b.largest) b.largest = pair.squared_difference;
        }
    }
}

// Needs the complete binning, since the means are formed from the sums here. monotone_mean is the
// running maximum outwards along a spoke: means 4, 3, 6 become 4, 4, 6. Without a filled band the
// two results keep their start values 1e27 and -1e27.
void finish_geostat_bands(std::vector<geostat_spoke>& spokes, double& smallest_mean, double& largest_mean)
{
    smallest_mean = 1e27;
    largest_mean = -1e27;
    for (geostat_spoke& spoke : spokes) {
        double previous = 0;
        for (size_t k = 0; k < spoke.bands.size(); ++k) {
            geostat_band& b = spoke.bands[k];
            if (b.count > 0) {
                b.mean = b.sum / b.count;
                if (b.mean < smallest_mean) smallest_mean = b.mean;
                if (b.mean > largest_mean) largest_mean = b.mean;
            }
            b.monotone_mean = k == 0 ? b.mean : std::max(b.mean, previous);
            previous = b.monotone_mean;
        }
    }
}

std::string suggestions_text(const geostat_suggestions& s)
{
    return "Suggestions:\rSpoke Increment    = " + format_real(0, s.spoke_increment) +
           "\rSpoke Tolerance    = " + format_real(0, s.spoke_tolerance) +
           "\rDistance Increment = " + format_real(3, s.distance_increment) +
           "\rDistance Tolerance = " + format_real(3, s.distance_tolerance) +
           "\rMaximum Distance   = " + format_real(3, s.max_distance);
}

bool nearest_node_value(grid_object& g, double x, double y, double& value)
{
    const int32_t i = g.column_of_x(x), j = g.row_of_y(y);
    if (i < 0 || j < 0 || i >= g.ncols || j >= g.nrows) return false;
    value = g.get_node(i, j);
    return true;
}

namespace {

// The scratch files of one run, removed when it ends however it ends.
struct scratch_files {
    std::string points, pairs;
    ~scratch_files()
    {
        std::error_code ignored;
        if (!points.empty()) std::filesystem::remove(points, ignored);
        if (!pairs.empty()) std::filesystem::remove(pairs, ignored);
    }
};

std::string project_file(const std::string& leaf)
{
    const std::string folder = project_folder();
    if (folder.empty()) return user_folder + leaf;
    return (folder.back() == '/' ? folder : folder + "/") + leaf;
}



} // namespace

bool geostat_object::told(const io_error& e) { return ::told(*context_, e); }

void geostat_object::fail(const std::string& text) { context_->error(text); }

// Reads the rose back from settings_.variogram_grid, so changes made in memory have to go through
// save_rose() before the next load.
bool geostat_object::load_rose(const std::string& step)
{
    if (!step.empty()) context_->status(step);
    return !told(rose.load_from_file(settings_.variogram_grid));
}

bool geostat_object::save_rose() { return !told(rose.save_to_file(settings_.variogram_grid)); }

// Returns false at the first step that fails or is cancelled; the variogram grid and xyz.txt may
// have been written by then, while the scratch files are removed.
bool geostat_object::run(datasheet_grid* grid)
{
    const geostat_settings& s = settings_;
    if (s.search_wedges < 1 || s.search_wedges > geostat_max_wedges) {
        fail("Error: GEOSTAT SEARCH_WEDGES must lie between 1 and " + int_to_text(geostat_max_wedges) + ".");
        return false;
    }
    if (s.search_neighbors < 1 || s.search_neighbors > geostat_max_neighbors) {
        fail("Error: GEOSTAT SEARCH_NEIGHBORS must lie between 1 and " + int_to_text(geostat_max_neighbors) + ".");
        return false;
    }
    // Negated comparisons refuse a NaN as well, since a NaN is not above 0.
    if (!(s.x_grid_spacing > 0) || !std::isfinite(s.x_grid_spacing) || !(s.max_distance > 0)) {
        fail(!(s.max_distance > 0) ? "Error: GEOSTAT MAX_DISTANCE must be above 0."
                                   : "Error: GEOSTAT X_GRID_SPACING must be above 0.");
        return false;
    }

    // 2. The data points.
    point_extents extents;
    const io_error extracted =
        s.datasheet_source
            ? extract_datasheet_points(s.x_column, s.y_column, s.z_column, control_points, extents, *context_)
            : extract_ascii_points(s.ascii_file, s.ascii_x_column, s.ascii_y_column, s.ascii_z_column,
                                   s.ascii_delimiter, control_points, extents, *context_);
    if (extracted) {
        fail("Error: Unable to extract XYZ points.");
        return false;
    }
    if (control_points.size() < 3) {
        fail("Not enough points to generate variogram.  Only " + int_to_text(int64_t(control_points.size())) +
             " point(s) after declustering.");
        return false;
    }
    // Kept apart because step 10 fills control_points again with the rose points, while
    // node_value() needs the data points at the end.
    points = control_points;

    // 4. and 5. The point file and the pair file.
    scratch_files scratch{make_temp_file_name("GEO3"), make_temp_file_name("GEO4")};
    if (told(write_records_file(scratch.points, points))) return false;
    context_->status("Computing pairs ...");
    {
        // The explicit close() brings buffered pairs to the file, and any failure to light, before
        // they are read. Both orders of a pair are stored, so 100 points give 9900 records.
        record_file_writer<geostat_pair> pairs(scratch.pairs);
        if (told(pairs.error())) return false;
        const size_t n = points.size();
        for (size_t i = 0; i < n; ++i) {
            for (size_t j = 0; j < n; ++j)
                if (i != j) pairs.add(geostat_pair_of(points[i], points[j]));
            context_->progress(double(i + 1) / double(n));
        }
        if (told(pairs.close())) return false;
    }

    // 6. Suggestions from the pairs whose azimuth is below 180.
    {
        univariate_object azimuths, distances;
        double longest = 0;
        const io_error read = read_records_file<geostat_pair>(scratch.pairs, [&](const geostat_pair& p) {
            if (p.distance > longest) longest = p.distance;
            if (p.azimuth < 180) {
                azimuths.add(p.azimuth);
                distances.add(p.distance);
            }
        });
        if (told(read)) return false;
        azimuths.compute(*context_);
        distances.compute(*context_);
        // An azimuth deviation of 50 degrees gives an increment of 25 and a tolerance of 5. The
        // binning below goes by the settings, not by these values.
        suggestions.spoke_increment = std::nearbyint(azimuths.standard_deviation / 2);
        suggestions.spoke_tolerance = std::nearbyint(suggestions.spoke_increment / 5);
        suggestions.distance_increment = distances.standard_deviation;
        suggestions.distance_tolerance = distances.standard_deviation / 2;
        suggestions.max_distance = longest / 2;
        if (s.show_suggestions) context_->inform(suggestions_text(suggestions));
    }

    // 7. to 9. Spokes, bands, binning and means.
    const std::string limits = build_geostat_spokes(s, spokes);
    if (!limits.empty()) {
        fail(limits);
        return false;
    }
    context_->status("Computing variograms ...");
    if (told(read_records_file<geostat_pair>(
            scratch.pairs, [&](const geostat_pair& p) { bin_geostat_pair(spokes, p, s.max_distance); })))
        return false;
    double smallest_mean = 0, largest_mean = 0;
    finish_geostat_bands(spokes, smallest_mean, largest_mean);

    // 10. The rose points, through "xyz.txt" of the project folder.
    {
        std::string text;
        for (const geostat_spoke& spoke : spokes)
            for (const geostat_band& b : spoke.bands) {
                if (b.centre > s.max_distance) continue;
                // Azimuths run clockwise from north, so x takes the sine and y the cosine: the
                // band at 100 of spoke 90 lands at (100, 0). The band at distance 0 puts one point
                // per spoke at the origin.
                const double a = degrees_to_radians(spoke.centre);
                text += fixed_6(b.centre * std::sin(a)) + " " + fixed_6(b.centre * std::cos(a)) + " " +
                        fixed_6(b.monotone_mean) + "\n";
            }
        const std::string rose_points = project_file("xyz.txt");
        point_extents rose_extents;
        if (told(write_text_file(rose_points, text)) ||
            extract_ascii_points(rose_points, 1, 2, 3, 2, control_points, rose_extents, *context_)) {
            fail("Error: Unable to extract sector points.");
            return false;
        }
    }

    // 11. The rose grid.
    rose = grid_object();
    rose.ncols = rose.nrows = 100;
    // With max_distance 500 the grid starts at -500 with spacing 10, which puts the offset 0,0 on
    // node 50.
    rose.xmin = rose.ymin = -s.max_distance;
    rose.xspacing = rose.yspacing = 2 * s.max_distance / 100;
    context_->status("Gridding variograms ...");
    const io_result<bool> gridded = rose.interpolate_inverse_distance(s.variogram_grid, true, 6, 1, 2.0, s.idw_faults, *context_);
    if (told(gridded.error)) return false;
    if (!gridded.value) return false;
    if (s.smooth_variogram &&
        told(grid_smooth_file(s.variogram_grid, s.variogram_grid, s.smoothing_size, s.smoothing_passes, nullptr,
                              *context_)))
        return false;

    // 12. Monotone along every whole-degree ray.
    if (!load_rose("Tweaking variogram grid ...")) return false;
    // Has to come before the clip: a node marked -1 on a ray would be lower than the one before it
    // and would be raised again.
    raise_along_rays(rose, s.max_distance);
    if (!save_rose()) return false;

    // 13. The circle clip.
    if (!load_rose("Removing points from rose grid ...")) return false;
    // Later steps take a negative node as removed, which works because means of squares are not
    // negative.
    if (!clip_outside_circle(rose, s.max_distance, -1.0, *context_)) return false;
    if (!save_rose()) return false;

    // 14. The profiles.
    draw_profiles();

    // 15. Exponents: the lowest variogram gets the largest exponent.
    if (!load_rose("Normalizing rose grid ...")) return false;
    // Overwrites the variogram values in rose, so the profiles must have been drawn by now.
    variogram_to_exponents(rose, s.min_exponent, s.max_exponent, *context_);
    if (!save_rose()) return false;

    // 16. The output grid.
    context_->status("Kriging grid ...");
    grid_object out;
    grid_dimensions dims;
    dims.xmin = s.x_min_grid;
    dims.ymin = s.y_min_grid;
    dims.xspacing = dims.yspacing = s.x_grid_spacing;
    // The spacing is kept and the far limit moves: 0 to 1000 with spacing 30 gives 33 steps, 34
    // columns and an xmax of 990.
    dims.ncols = int32_t(std::nearbyint((s.x_max_grid - s.x_min_grid) / s.x_grid_spacing)) + 1;
    dims.nrows = int32_t(std::nearbyint((s.y_max_grid - s.y_min_grid) / s.x_grid_spacing)) + 1;
    if (dims.ncols < 1 || dims.nrows < 1) {
        fail("Error: GEOSTAT X_MAX_GRID and Y_MAX_GRID must not lie below X_MIN_GRID and Y_MIN_GRID.");
        return false;
    }
    dims.xmax = dims.xmin + (dims.ncols - 1) * dims.xspacing;
    dims.ymax = dims.ymin + (dims.nrows - 1) * dims.yspacing;
    out.set_dimensions(dims);
    for (int32_t i = 0; i < out.ncols; ++i) {
        for (int32_t j = 0; j < out.nrows; ++j) out.set_node(i, j, node_value(out.x_of_column(i), out.y_of_row(j)));
        context_->progress(double(i + 1) / out.ncols);
        if (context_->cancelled()) return false;
    }
    if (told(out.save_to_file(s.kriged_grid))) return false;

    // 17. The map.
    show_grid_map(grid, s.two_d_map, s.kriged_grid);
    return true;
}

namespace {

// One slot of the neighbour table. The start distance 1e27 makes an unused slot farther than a
// real point, so the insertion needs no separate test for it.
struct sector_nearest {
    bool used = false;
    double value = 0, azimuth = 0, distance = 1e27;
};

} // namespace

// Forms an inverse distance mean at x, y over the nearest points of each compass wedge. A
// neighbour's exponent is read from the exponents grid at its offset from x, y, so that grid must
// be centred on 0,0. Without a usable neighbour the result is 0. A clamp_distance of 0 means no
// clamp; otherwise a longer distance is cut to it for ordering, lookup and weight alike.
double sector_weighted_value(const std::vector<xyz_point>& points, double x, double y, int32_t wedges,
                             int32_t neighbors, grid_object& exponents, double clamp_distance, bool positive_only)
{
    if (wedges < 1 || neighbors < 1) return 0;
    // Stored wedge after wedge: with 4 wedges and 3 neighbors, wedge 2 owns slots 6 to 8.
    std::vector<sector_nearest> table(size_t(wedges) * size_t(neighbors));
    for (const xyz_point& p : points) {
        double d = distance_2d(x, y, p.x, p.y);
        if (clamp_distance > 0 && d > clamp_distance) d = clamp_distance;
        const double az = azimuth_from_deltas(p.x - x, p.y - y);
        for (int32_t k = 0; k < wedges; ++k) {
            const double start = k * 360.0 / wedges, end = (k + 1) * 360.0 / wedges;
            // Both edges count as inside, so with 4 wedges a point at azimuth 90 enters wedges 0
            // and 1.
            if (az < start || az > end) continue;
            sector_nearest* row = &table[size_t(k) * size_t(neighbors)];
            for (int32_t m = 0; m < neighbors; ++m) {
                // Keeps the row sorted by distance: with 5 and 9 in place, 7 pushes 9 one slot on,
                // and in a full row the last one drops out. Of equal distances the earlier point
                // stays first.
                if (!(row[m].distance > d)) continue;
                for (int32_t q = neighbors - 1; q > m; --q) row[q] = row[q - 1];
                row[m] = {true, p.z, az, d};
                break;
            }
        }
    }
    double weighted = 0, weights = 0;
    for (const sector_nearest& sl : table) {
        if (!sl.used) continue;
        const double a = degrees_to_radians(sl.azimuth);
        double p = 0;
        if (!nearest_node_value(exponents, sl.distance * std::sin(a), sl.distance * std::cos(a), p)) continue;
        // A negative exponent marks a clipped node and drops the neighbour; positive_only also
        // drops an exponent of 0, which otherwise gives weight 1.
        if (positive_only ? !(p > 0) : p < 0) continue;
        // A point on the spot decides alone, which also avoids dividing by a distance of 0.
        if (sl.distance < 1e-8) return sl.value;
        // With exponent 2, value 10 at distance 1 weighs 1 and value 20 at distance 2 weighs 0.25,
        // so the result is 15 / 1.25 = 12.
        const double w = 1.0 / std::pow(sl.distance, p);
        weighted += sl.value * w;
        weights += w;
    }
    return weights == 0 ? weighted : weighted / weights;
}

// Walks outwards from 0,0 along 360 rays and lifts a node that is lower than the one before it: 2,
// 5, 3, 6 become 2, 5, 5, 6. It works in place, so where rays share nodes a later ray sees what an
// earlier one raised.
void raise_along_rays(grid_object& grid, double max_distance)
{
    // With a spacing of 0, d would never pass max_distance and the loop would not end.
    if (!(grid.xspacing > 0)) return;
    for (int az = 0; az < 360; ++az) {
        double last = 0;
        bool have_last = false;
        for (int step = 0;; ++step) {
            const double d = step * grid.xspacing;
            if (d > max_distance) break;
            double x = 0, y = 0;
            point_at_azimuth(x, y, 0, 0, az, d);
            const int32_t i = grid.column_of_x(x), j = grid.row_of_y(y);
            if (i < 0 || j < 0 || i >= grid.ncols || j >= grid.nrows) continue;
            double v = grid.get_node(i, j);
            if (d > 1e-7 && have_last && v < last) {
                v = last;
                grid.set_node(i, j, v);
            }
            last = v;
            have_last = true;
        }
    }
}

// Maps linearly and upside down: with values from 10 to 50 and exponents from 1 to 4, a node of 20
// gets 4 - 0.25 * 3 = 3.25. Negative nodes are left out of the range and stay as they are, so they
// still mark the removed area afterwards.
void variogram_to_exponents(grid_object& grid, double min_exponent, double max_exponent, run_context& context)
{
    double vmin = 1e27, vmax = -1e27;
    for (int32_t i = 0; i < grid.ncols; ++i)
        for (int32_t j = 0; j < grid.nrows; ++j) {
            const double v = grid.get_node(i, j);
            if (v >= 0) update_min_max(vmin, vmax, v);
        }
    // A flat grid has no spread to scale: every node takes the largest
    // exponent, as its lowest value would.
    const double span = vmax > vmin ? vmax - vmin : 0;
    for (int32_t i = 0; i < grid.ncols; ++i) {
        for (int32_t j = 0; j < grid.nrows; ++j) {
            const double v = grid.get_node(i, j);
            if (v < 0) continue;
            const double f = span > 0 ? (v - vmin) / span : 0.0;
            grid.set_node(i, j, max_exponent - f * (max_exponent - min_exponent));
        }
        context.progress(double(i + 1) / grid.ncols);
    }
}

// Measures from coordinate 0,0 and keeps nodes lying exactly on the circle. False means cancelled,
// with just the columns done so far clipped.
bool clip_outside_circle(grid_object& grid, double max_distance, double value, run_context& context)
{
    for (int32_t i = 0; i < grid.ncols; ++i) {
        for (int32_t j = 0; j < grid.nrows; ++j)
            if (std::hypot(grid.x_of_column(i), grid.y_of_row(j)) > max_distance) grid.set_node(i, j, value);
        context.progress(double(i + 1) / grid.ncols);
        if (context.cancelled()) return false;
    }
    return true;
}

double geostat_object::node_value(double x, double y)
{
    return sector_weighted_value(points, x, y, settings_.search_wedges, settings_.search_neighbors, rose, 0, false);
}

// Needs rose clipped but not yet turned into exponents. A panel holds the axes, the curve read
// from the rose, and crosses at the raw band means, so the two can be compared. A standard
// exception from the plot is told and the run goes on.
void geostat_object::draw_profiles()
{
    context_->status("Creating variogram profiles ...");
    const double max_distance = settings_.max_distance;
    double ymin = 1e27, ymax = -1e27;
    // The removed nodes (-1) of the circle clip are no variogram values.
    for (int32_t i = 0; i < rose.ncols; ++i)
        for (int32_t j = 0; j < rose.nrows; ++j) {
            const double v = rose.get_node(i, j);
            if (v >= 0) update_min_max(ymin, ymax, v);
        }
    for (const geostat_spoke& spoke : spokes)
        for (const geostat_band& b : spoke.bands)
            if (b.count > 0) update_min_max(ymin, ymax, b.mean);
    if (ymin > ymax) ymin = ymax = 0;
    // Keeps py from dividing by 0 when the values are all equal or there are none.
    const double yspan = ymax > ymin ? ymax - ymin : 1.0;
    try {
        diagram_object plot(1, "Vario1");
        int panel = 0;
        for (const geostat_spoke& spoke : spokes) {
            // Spokes from 180 on are left out, since every pair was also stored with its direction
            // reversed. The break relies on the spokes being in rising order.
            if (std::nearbyint(spoke.centre) > 179) break;
            // Five panels of 100 units to a row, 110 apart: panel 7 is the third of the second
            // row, at 220, -110.
            const double xo = (panel % 5) * 110.0, yo = -(panel / 5) * 110.0;
            auto px = [&](double d) { return d / max_distance * 100 + xo; };
            auto py = [&](double v) { return (v - ymin) / yspan * 100 + yo; };
            const TLineTypeRec black{0, 1, 0};
            plot.points.Clear();
            plot.points.Add({px(0), py(ymax)});
            plot.points.Add({px(0), py(ymin)});
            plot.points.Add({px(max_distance), py(ymin)});
            plot.write_polyline(0, black, polyline_fields{}, true);
            plot.write_label(0, 0, xo + 10, yo + 90, 0, 5, 1, 0, false, 16777215,
                             format_real(0, spoke.centre) + " degrees");
            plot.points.Clear();
            const double a = degrees_to_radians(spoke.centre);
            for (int step = 0;; ++step) {
                const double d = step * 2 * rose.xspacing;
                if (d > max_distance || !(rose.xspacing > 0)) break;
                double v = 0;
                if (nearest_node_value(rose, d * std::sin(a), d * std::cos(a), v) && v >= 0) plot.points.Add({px(d), py(v)});
            }
            plot.write_polyline(0, TLineTypeRec{0, 1, 16711680}, polyline_fields{}, true);
            plot.points.Clear();
            for (const geostat_band& b : spoke.bands)
                if (b.count > 0) plot.write_label(0, 1, px(b.centre), py(b.mean), 0, 3, 1, 0, false, 16777215, "x");
            ++panel;
        }
        plot.finish(true, true, 1.0);
    } catch (const std::exception& e) {
        fail(e.what());
    }
}

bool run_geostat(const geostat_settings& settings, datasheet_grid& grid, run_context& context)
{
    geostat_object g(settings, context);
    return g.run(&grid);
}
