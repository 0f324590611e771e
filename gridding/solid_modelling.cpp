/*
 * Computes solid models from scattered control points and writes them to model files, and also
 * resamples and imports solids. The numeric and the lithology run share a path: move the points
 * into a flattened frame, allocate and fill the voxels, move them back to the true frame, clip
 * them between confining grids, and save. The numeric run chooses one of eight node functions
 * through node_value; the lithology run spreads codes over layers. Flattening pushes frames that
 * unflattening pops in reverse, so the two must stay paired. Saving is the last step, so an
 * earlier failure leaves the model file as it was.
 */
#include "gridding/solid_modelling.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <random>
#include <tuple>

#include "commands/program_routines.h"
#include "core/error_object.h"
#include "core/global_obj.h"
#include "core/globals.h"
#include "core/number_text.h"
#include "core/project_dimensions.h"
#include "core/run_context.h"
#include "core/status.h"
#include "gridding/control_points.h"
#include "core/grid_object.h"
#include "gridding/grid_operations.h"
#include "gridding/nearest_point_tree.h"
#include "gridding/routine_ids.h"
#include "gridding/solid_options.h"
#include "core/solid_model.h"
#include "plotfile/compound_writer.h"
#include "platform/safe_file_write.h"

namespace {

// The null value in the voxels' own precision, for filling and resetting them.
constexpr float null_voxel = static_cast<float>(null_value);

// A wider test than is_null_value: -5e26 counts as undefined here although it is not null there.
bool below_defined(double v) { return v < -1e26; }

std::string file_part(const std::string& path) { return std::filesystem::path(path).filename().string(); }

// The clamped nearest-node indices of a grid (the grid's own rounding).
int32_t clamp_index(int32_t i, int32_t count) { return std::clamp(i, 0, std::max(count - 1, 0)); }

// A grid node read without touching the grid's running z range (safe on
// several threads); 0.0 outside the lattice as get_node gives.
double grid_value(const grid_object& grid, int32_t i, int32_t j)
{
    if (i < 0 || i >= grid.ncols || j < 0 || j >= grid.nrows) return 0.0;
    // The arrays are checked apart from the counts, so a grid whose nodes were not filled reads
    // 0.0 as well.
    if (std::size_t(i) >= grid.nodes.size() || std::size_t(j) >= grid.nodes[std::size_t(i)].size()) return 0.0;
    return grid.nodes[std::size_t(i)][std::size_t(j)];
}

// The weighted means: sum(g / w) / sum(1 / w), or sum(g / w) when the
// divisor sum is at most 1e-7.
struct weighted_sum {
    // The weight w is a divisor, so a larger w means less influence. Values 10 with w 1 and 20
    // with w 4 give (10 + 5) / (1 + 0.25) = 12. A w of zero must not be passed; the distance-based
    // callers return a coincident point's value before they get here.
    double numerator = 0, divisor = 0;
    void add(double g, double w)
    {
        numerator += g / w;
        divisor += 1.0 / w;
    }
    double mean_or_numerator() const { return divisor <= 1e-7 ? numerator : numerator / divisor; }
};

// What the node algorithms read, fixed for the run.
struct interpolation_context {
    // The model and the points are borrowed and must outlive the run. Several threads read one
    // context at once, so the node functions take it as const and keep their scratch data
    // elsewhere.
    const solid_model_object* model = nullptr;
    const std::vector<xyzg_point>* points = nullptr;
    int32_t algorithm = 0;
    std::vector<dweight_sector> dweight;
    double vertical_cutoff = 0, horizontal_cutoff = 0, hbias_undefined = 0;
    std::vector<idwtb_row> idwtb;
    int32_t idwtb_minimum_points = 0;
    double idwtb_undefined = 0, idwtb_exponent = 0;
};

double node_distance_to_point(const std::vector<xyzg_point>& points, double x, double y, double z)
{
    // Squared distances are compared and one root is taken at the end. The points' values play no
    // part.
    double smallest = 1e27;
    for (const xyzg_point& p : points) {
        const double d2 = (p.x - x) * (p.x - x) + (p.y - y) * (p.y - y) + (p.z - z) * (p.z - z);
        smallest = std::min(smallest, d2);
    }
    return smallest > 0 ? std::sqrt(smallest) : 0.0;
}

double node_dweight(const interpolation_context& c, double x, double y, double z)
{
    struct found {
        bool used = false;
        double d2 = 1e27, g = 0;
    };
    // One slot for each sector, holding the nearest point seen in it. The sector follows from the
    // horizontal direction alone, whereas the distance includes the height difference.
    std::vector<found> nearest(c.dweight.size());
    for (const xyzg_point& p : *c.points) {
        const double dx = p.x - x, dy = p.y - y, dz = p.z - z;
        const double d2 = dx * dx + dy * dy + dz * dz;
        // A point practically on the node gives its value at once, without looking at the rest.
        if (d2 <= 1e-7) return p.g;
        const double azimuth = azimuth_from_deltas(dx, dy);
        for (std::size_t s = 0; s < c.dweight.size(); ++s) {
            const dweight_sector& sector = c.dweight[s];
            if (sector.azimuth_from <= azimuth && azimuth < sector.azimuth_to && d2 < nearest[s].d2)
                nearest[s] = {true, d2, p.g};
        }
    }
    weighted_sum sum;
    for (std::size_t s = 0; s < c.dweight.size(); ++s) {
        if (!nearest[s].used) continue;
        // The exponent is applied to the squared distance: at distance 10 and exponent 2.0 the
        // weight is 100 squared, 10,000. Within about one unit the weight is held at 1, so very
        // close points cannot take over the mean.
        const double w = nearest[s].d2 <= 1.00001 ? 1.0 : std::pow(nearest[s].d2, c.dweight[s].exponent);
        sum.add(nearest[s].g, w);
    }
    // With no point in any sector both sums are zero, and the result is 0, not null.
    return sum.mean_or_numerator();
}

double node_horizontal_bias(const interpolation_context& c, double x, double y, double z)
{
    weighted_sum sum;
    for (const xyzg_point& p : *c.points) {
        // The height test comes first because it needs no squares or root and drops points early.
        if (std::fabs(z - p.z) > c.vertical_cutoff) continue;
        const double d2 = (p.x - x) * (p.x - x) + (p.y - y) * (p.y - y) + (p.z - z) * (p.z - z);
        if (std::sqrt(d2) > c.horizontal_cutoff) continue;
        if (d2 <= 1e-7) return p.g;
        sum.add(p.g, d2);
    }
    // The divisor is zero when no point passed the cutoffs. It can also be too small: a lone point
    // 4,000 units away contributes 6.25e-8, which gives the undefined value as well.
    return sum.divisor <= 1e-7 ? c.hbias_undefined : sum.numerator / sum.divisor;
}

double node_idwtb(const interpolation_context& c, double x, double y, double z)
{
    weighted_sum sum;
    int64_t entries = 0;
    for (const xyzg_point& p : *c.points) {
        double azimuth = 0, inclination = 0, length = 0;
        azimuth_inclination_length(p.x - x, p.y - y, p.z - z, azimuth, inclination, length);
        if (length <= 1e-7) return p.g;
        // A direction and its opposite are treated as one line, so the table needs only azimuths
        // below 180. Azimuth 200 with inclination 10 becomes azimuth 20 with inclination -10.
        if (azimuth >= 180) {
            azimuth -= 180;
            inclination = -inclination;
        }
        // There is no break: a point that fits two rows is added twice and counts as two entries
        // toward the minimum.
        for (const idwtb_row& row : c.idwtb)
            if (row.inclination_from <= inclination && inclination < row.inclination_to &&
                row.azimuth_from <= azimuth && azimuth < row.azimuth_to && length <= row.maximum_distance) {
                sum.add(p.g, std::pow(length, c.idwtb_exponent));
                ++entries;
            }
    }
    if (entries < c.idwtb_minimum_points) return c.idwtb_undefined;
    return sum.numerator / sum.divisor;
}

double idw_weight(const solid_model_object& m, double length, double inclination)
{
    const double h = m.horizontal_exponent, v = m.vertical_exponent;
    // The exponent slides from the horizontal to the vertical one with steepness, up or down
    // alike. With h 2 and v 4, an inclination of 45 gives 3 and one of 90 gives 4. It applies to
    // the plain distance, not to its square.
    const double e = h - std::fabs(inclination / 90.0) * (h - v);
    return std::pow(length, e);
}

double node_idw(const interpolation_context& c, search_sector_table& table, double x, double y, double z)
{
    const solid_model_object& m = *c.model;
    weighted_sum sum;
    const std::vector<xyzg_point>& points = *c.points;
    // With all_points set, each point contributes and the sector table is left unused; otherwise
    // at most one point a sector does.
    if (m.all_points) {
        for (const xyzg_point& p : points) {
            double azimuth = 0, inclination = 0, length = 0;
            azimuth_inclination_length(p.x - x, p.y - y, p.z - z, azimuth, inclination, length);
            if (length <= 1e-7) return p.g;
            sum.add(p.g, idw_weight(m, length, inclination));
        }
        return sum.mean_or_numerator();
    }
    double g = 0;
    // True means that a point lies within half a layer of the node, and g is its value. Otherwise
    // the table now holds the nearest point of each sector for this node.
    if (m.sector_search(points, table, g, x, y, z)) return g;
    for (int32_t a = 0; a < table.azimuth_count; ++a)
        for (int32_t b = 0; b < table.inclination_count; ++b) {
            const int32_t n = table.sectors[a][b].point_index;
            // A negative index marks a sector in which no point was found.
            if (n < 0) continue;
            const xyzg_point& p = points[std::size_t(n)];
            double azimuth = 0, inclination = 0, length = 0;
            // The table supplies the point's index; its direction is computed again because the
            // weight depends on the inclination.
            azimuth_inclination_length(p.x - x, p.y - y, p.z - z, azimuth, inclination, length);
            sum.add(p.g, idw_weight(m, length, inclination));
        }
    return sum.mean_or_numerator();
}

double node_inverse_octant(const std::vector<xyzg_point>& points, double x, double y, double z)
{
    struct kept {
        int64_t index = -1;
        double d2 = 0;
    };
    kept octants[8];
    for (std::size_t n = 0; n < points.size(); ++n) {
        const xyzg_point& p = points[n];
        // Three comparisons make the octant number: larger x adds 1, larger y adds 2, larger z
        // adds 4. A point with larger x, smaller y and larger z falls into octant 5. Equal
        // coordinates count as not larger.
        const int o = (p.x > x ? 1 : 0) | (p.y > y ? 2 : 0) | (p.z > z ? 4 : 0);
        const double d2 = (p.x - x) * (p.x - x) + (p.y - y) * (p.y - y) + (p.z - z) * (p.z - z);
        // On equal distances the point earlier in the array stays.
        if (octants[o].index < 0 || d2 < octants[o].d2) octants[o] = {int64_t(n), d2};
    }
    weighted_sum sum;
    bool any = false;
    for (const kept& k : octants) {
        if (k.index < 0) continue;
        const double g = points[std::size_t(k.index)].g;
        // Nulls are dropped after the nearest points are chosen, so a null point that is nearest
        // in its octant silences that octant, even if a defined point lies farther out.
        if (is_null_value(g)) continue;
        if (k.d2 <= 1e-7) return g;
        sum.add(g, k.d2);
        any = true;
    }
    return any ? sum.numerator / sum.divisor : null_value;
}

double node_polyhedral(const std::vector<xyzg_point>& points, double x, double y, double z)
{
    double best = 0, value = null_value;
    bool any = false;
    for (const xyzg_point& p : points) {
        const double d2 = (p.x - x) * (p.x - x) + (p.y - y) * (p.y - y) + (p.z - z) * (p.z - z);
        // Strictly nearer replaces, so the earlier point wins a tie. The result is a value taken
        // from one point, with no blending, which suits codes as well as measurements.
        if (!any || d2 < best) {
            best = d2;
            value = p.g;
            any = true;
        }
    }
    return value;
}

double node_value(const interpolation_context& c, search_sector_table& table, double x, double y, double z)
{
    // Only case 5 uses the table. make_model refuses codes outside 1 to 8 before it sets the
    // context, so its runs do not reach the default.
    switch (c.algorithm) {
    case 1: return node_distance_to_point(*c.points, x, y, z);
    case 2: return node_dweight(c, x, y, z);
    case 3: return node_horizontal_bias(c, x, y, z);
    case 4: return node_idwtb(c, x, y, z);
    case 5: return node_idw(c, table, x, y, z);
    case 6: return inverse_distance_value(*c.points, x, y, z);
    case 7: return node_inverse_octant(*c.points, x, y, z);
    case 8: return node_polyhedral(*c.points, x, y, z);
    default: return null_value;
    }
}

// Declustering: one point per node, the running mean of the points that
// fall into it (a later point weighs as much as all before it).
void decluster_into_nodes(solid_model_object& m, std::vector<xyzg_point>& points, run_context& context)
{
    context.status("Declustering points ...");
    context.status("Initial Population = " + int_to_text_grouped(int64_t(points.size())));
    // The model's own voxels serve as the scratch lattice here, and the run must initialize them
    // again before interpolating. If they cannot be allocated the points stay as they were.
    if (m.initialize(null_voxel)) return;
    for (std::size_t n = 0; n < points.size(); ++n) {
        const xyzg_point& p = points[n];
        // The indices are clamped, so points outside the model are gathered into its border nodes.
        const int32_t i = m.column_of_x(p.x), j = m.row_of_y(p.y), k = m.layer_of_z(p.z);
        const float node = m.get_node(i, j, k);
        // The result depends on the order of the points: 10, 20 and 40 in one node go 10, 15,
        // 27.5, whereas their plain mean would be 23.3.
        m.set_node(i, j, k, below_defined(node) ? float(p.g) : float((double(node) + p.g) / 2));
        context.progress(double(n) / double(points.size()));
    }
    context.status("Saving declustered version of points ...");
    std::vector<xyzg_point> kept;
    for (int32_t k = 0; k < m.nz; ++k) {
        for (int32_t j = 0; j < m.ny; ++j)
            for (int32_t i = 0; i < m.nx; ++i) {
                const float v = m.get_node(i, j, k);
                // The surviving points lie at node positions, not at the original places, and are
                // listed by layer, row and column.
                if (!below_defined(v)) kept.push_back({m.x_of_column(i), m.y_of_row(j), m.z_of_layer(k), v});
            }
        context.progress(double(k) / m.nz);
    }
    points.swap(kept);
    context.status("Final Population = " + int_to_text_grouped(int64_t(points.size())));
}

// The residual pass: the points' misfits interpolated by inverse squared
// distance and added, then every point's node set to its value.
void high_fidelity_pass(solid_model_object& m, const std::vector<xyzg_point>& points, run_context& context)
{
    context.status("Applying high-fidelity filter ...");
    context.status("Computing residuals ...");
    std::vector<xyzg_point> residuals;
    double residual_sum = 0;
    for (const xyzg_point& p : points) {
        if (is_null_value(p.g)) continue;
        // A residual is the point's value less that of its nearest node, so adding it would bring
        // the node onto the point.
        const double r = p.g - m.get_node(m.column_of_x(p.x), m.row_of_y(p.y), m.layer_of_z(p.z));
        residuals.push_back({p.x, p.y, p.z, r});
        residual_sum += std::fabs(r);
    }
    // When the model already meets the points the whole pass ends here, including the replacement
    // of node values at its end.
    if (residual_sum < 1e-6) return;
    context.status("Modeling residuals.  Residual Sum = " + format_real(6, residual_sum) + " ...");
    // A thread works on one column index and writes voxels with that index only; the residuals
    // were computed beforehand and are only read.
    compute_columns_in_parallel(m.nx, context, [&](int32_t i) {
        const double x = m.x_of_column(i);
        for (int32_t j = 0; j < m.ny; ++j) {
            const double y = m.y_of_row(j);
            for (int32_t k = 0; k < m.nz; ++k) {
                const double z = m.z_of_layer(k);
                double correction = 0, numerator = 0, divisor = 0;
                bool on_point = false;
                for (const xyzg_point& r : residuals) {
                    const double d2 = (r.x - x) * (r.x - x) + (r.y - y) * (r.y - y) + (r.z - z) * (r.z - z);
                    // A node on a residual's position takes that residual whole, which also avoids
                    // dividing by a distance near zero.
                    if (d2 <= 1e-7) {
                        correction = r.g;
                        on_point = true;
                        break;
                    }
                    numerator += r.g / d2;
                    divisor += 1.0 / d2;
                }
                // The residual list cannot be empty here, since its sum would be 0 and the pass
                // would have returned; the divisor is therefore above zero.
                if (!on_point) correction = numerator / divisor;
                float& v = m.voxels[m.index_of(i, j, k)];
                v = static_cast<float>(double(v) + correction);
            }
        }
    });
    context.status("Replacing node values with control point values ...");
    // When several points share a node the last one in the array decides its value.
    for (const xyzg_point& p : points)
        m.set_node(m.column_of_x(p.x), m.row_of_y(p.y), m.layer_of_z(p.z), static_cast<float>(p.g));
}

// The confining grids of a run: loaded when their filter is on.
struct confining_grids {
    // A flag that is off means its grid must not be read, as it may not have been loaded.
    bool upper = false, lower = false;
    grid_object upper_grid, lower_grid;
};

// Clips the voxels above the upper grid and below the lower one; strict
// uses < and > in place of <= and >=. False when the user aborted.
bool clip_by_grids(solid_model_object& m, const confining_grids& g, const solid_frame_options& s, bool strict,
                   run_context& context)
{
    // buffer_size is a number of layers. With z_spacing 2, a buffer of 1 and the upper surface at
    // 50, the voxel at z 48 meets the surface exactly: the normal test clips it and the strict
    // test keeps it.
    const double buffer = m.z_spacing * s.buffer_size;
    const float clip = static_cast<float>(s.default_null ? null_value : s.default_g);
    for (int32_t k = 0; k < m.nz; ++k) {
        const double z = m.z_of_layer(k);
        for (int32_t j = 0; j < m.ny; ++j) {
            const double y = m.y_of_row(j);
            for (int32_t i = 0; i < m.nx; ++i) {
                const double x = m.x_of_column(i);
                float& v = m.voxels[m.index_of(i, j, k)];
                if (g.upper) {
                    // Read through grid_value, which leaves the grid's running z range untouched.
                    // A null upper node lies far below any ordinary z and so clips its column,
                    // while a null lower node clips nothing.
                    const double top = grid_value(g.upper_grid, g.upper_grid.column_of_x(x), g.upper_grid.row_of_y(y));
                    if (strict ? top < z + buffer : top <= z + buffer) v = clip;
                }
                if (g.lower) {
                    const double bottom =
                        grid_value(g.lower_grid, g.lower_grid.column_of_x(x), g.lower_grid.row_of_y(y));
                    if (strict ? bottom > z - buffer : bottom >= z - buffer) v = clip;
                }
                // Stopping here leaves the model partly clipped, so the callers give up without
                // saving it.
                if (context.cancelled()) return false;
            }
        }
        context.progress(double(k) / m.nz);
    }
    return true;
}

// Loads a confining grid; one that does not load is shown and its filter
// switched off.
void load_confining_grid(bool& on, grid_object& grid, const std::string& file, run_context& context)
{
    if (!on) return;
    // A grid that fails to load does not end the run: the filter goes off and the model is made
    // without that surface.
    if (io_error e = grid.load_from_file(file)) {
        if (!e.text.empty()) context.warn(e.text);
        on = false;
    }
}

// In the project folder; without a project, in the user folder.
std::string tilt_grid_file()
{
    // Worked out anew at each call. Flattening writes the grid and unflattening reads it back, so
    // the project folder must not change between the two.
    const std::string folder = project_folder();
    return folder.empty() ? user_folder + "TiltGrid.tmp" : folder + "/TiltGrid.tmp";
}

// Step 9 of both runs: the points into the tilted and warped frames.
bool flatten_points(solid_model_object& m, std::vector<xyzg_point>& points, const solid_frame_options& s,
                    run_context& context)
{
    // Tilt comes before warp. Each offset moves the points and also replaces the model's z range
    // and layer count, so the voxels must be allocated after this function, not before it.
    if (s.tilt) {
        // The grid maker is looked up by its routine id; when none is registered the run is
        // refused.
        const auto* init = find_routine(routine::initialize_grid);
        if (!init) {
            report_not_available("Model tilting");
            return false;
        }
        if (!(*init)(tilt_grid_file(), false, 0, 0.0, s.dip_direction, s.dip_amount, 0.0, 0.0, 0.0)) return false;
        context.status("Offsetting points based on grid ...");
        if (io_error e = m.offset_points_by_grid(points, tilt_grid_file())) {
            context.error(e);
            return false;
        }
    }
    if (s.warp) {
        context.status("Offsetting points based on grid ...");
        if (io_error e = m.offset_points_by_grid(points, s.warp_grid)) {
            context.error(e);
            return false;
        }
    }
    return true;
}

// The reverse order matters because offset_nodes_by_grid restores the frame saved last. The
// default value fills those voxels of the true frame that no flattened voxel lands on.
bool unflatten_nodes(solid_model_object& m, const solid_frame_options& s, run_context& context)
{
    // The frames come back in the reverse order of their flattening.
    if (s.warp) {
        context.status("Offsetting nodes based on grid ...");
        if (io_error e = m.offset_nodes_by_grid(s.warp_grid, s.default_g)) {
            context.error(e);
            return false;
        }
    }
    if (s.tilt) {
        context.status("Offsetting nodes based on grid ...");
        if (io_error e = m.offset_nodes_by_grid(tilt_grid_file(), s.default_g)) {
            context.error(e);
            return false;
        }
    }
    return true;
}

// The smallest distance from (x, y, z) to a point is below the cutoff.
bool point_within(const std::vector<xyzg_point>& points, double x, double y, double z, double cutoff)
{
    // Squares are compared, so no root is needed, and the first point near enough ends the loop. A
    // point exactly at the cutoff does not count, and with no points the answer is false.
    const double c2 = cutoff * cutoff;
    for (const xyzg_point& p : points) {
        const double d2 = (p.x - x) * (p.x - x) + (p.y - y) * (p.y - y) + (p.z - z) * (p.z - z);
        if (d2 < c2) return true;
    }
    return false;
}

} // namespace

// Uses every point, with no cutoff and a fixed power of two. Values 10 at distance 1 and 20 at
// distance 3 give (10 + 20/9) / (1 + 1/9) = 11.
double inverse_distance_value(const std::vector<xyzg_point>& points, double x, double y, double z)
{
    weighted_sum sum;
    for (const xyzg_point& p : points) {
        const double d2 = (p.x - x) * (p.x - x) + (p.y - y) * (p.y - y) + (p.z - z) * (p.z - z);
        if (d2 <= 1e-7) return p.g;
        sum.add(p.g, d2);
    }
    // No point: no value.
    if (points.empty()) return null_value;
    return sum.numerator / sum.divisor;
}

// Gives the exponents that favour points lying along a direction, where a smaller exponent means
// more influence. Direction 90 with strength 1 yields 1 to 64 at 2.0, 65 to 69 at 1.9, 70 to 110
// at 1.8, 111 to 115 at 1.9 and 116 to 179 at 2.0, then the same five runs shifted by 180 degrees.
std::vector<dweight_sector> build_dweight_sectors(int32_t direction, int32_t strength)
{
    static const struct {
        // Half-widths in degrees. A higher strength narrows the favoured band and raises the
        // exponent outside it.
        int32_t inner, outer;
        double elsewhere;
    } widths[3] = {{20, 25, 2.0}, {15, 20, 2.1}, {10, 15, 2.2}};
    // An unknown strength gives no sectors; make_model refuses such a strength before it calls
    // this.
    if (strength < 1 || strength > 3) return {};
    const auto& w = widths[strength - 1];
    const double exponents[4] = {0, 1.8, 1.9, w.elsewhere};
    int zone[181];
    // Zone 3 is everything outside the bands, 2 the outer band and 1 the inner one. The zone
    // number is the index into exponents, whose entry 0 is only a placeholder.
    std::fill(std::begin(zone), std::end(zone), 3);
    // Opposite directions share a zone, so degrees wrap by 180: -10 becomes 170 and 200 becomes
    // 20.
    const auto fold = [](int32_t degree) {
        while (degree < 0) degree += 180;
        while (degree > 180) degree -= 180;
        return degree;
    };
    // The outer band is marked first because it covers the inner one, which then overwrites its
    // middle.
    for (int32_t d = direction - w.outer; d <= direction + w.outer; ++d) zone[fold(d)] = 2;
    for (int32_t d = direction - w.inner; d <= direction + w.inner; ++d) zone[fold(d)] = 1;
    std::vector<dweight_sector> sectors;
    int32_t first = 1;
    // Collects runs of equal zone; a run is stored when the zone changes, and the last one is
    // stored after the loop.
    for (int32_t d = 2; d <= 179; ++d)
        if (zone[d] != zone[first]) {
            sectors.push_back({first, d - 1, exponents[zone[first]]});
            first = d;
        }
    sectors.push_back({first, 179, exponents[zone[first]]});
    // The size is taken before the loop because the loop itself lengthens the vector.
    const std::size_t half = sectors.size();
    for (std::size_t n = 0; n < half; ++n)
        sectors.push_back({sectors[n].azimuth_from + 180, sectors[n].azimuth_to + 180, sectors[n].exponent});
    return sectors;
}

io_error parse_idwtb_table(std::string_view text, const std::string& file_name, double multiplier,
                           std::vector<idwtb_row>& rows)
{
    // On an error the rows of the lines before the bad one are still in the vector, so callers
    // must heed the returned error.
    rows.clear();
    std::size_t pos = 0;
    int64_t line_number = 0;
    while (pos < text.size()) {
        std::size_t end = text.find('\n', pos);
        // A last line without a line end runs to the end of the text, and pos then passes the size
        // and ends the loop.
        if (end == std::string_view::npos) end = text.size();
        std::string line(text.substr(pos, end - pos));
        pos = end + 1;
        ++line_number;
        if (!line.empty() && line.back() == '\r') line.pop_back();
        // Blank lines are passed over but have been counted, so the line number in a message
        // matches the file.
        if (line.find_first_not_of(" \t") == std::string::npos) continue;
        double v[5];
        std::string rest = line;
        for (int n = 0; n < 5; ++n) {
            std::string field;
            take_tab_token(rest, field);
            if (!read_file_real(field, v[n]))
                return {io_error_code::bad_format, "Line " + int_to_text_grouped(line_number) +
                                                       " of weighting table \"" + file_name + "\" does not hold " +
                                                       "five tab-separated numbers (field " + int_to_text(n + 1) +
                                                       ")."};
        }
        // The multiplier scales the fifth number alone; the other four are stored as read.
        rows.push_back({v[0], v[1], v[2], v[3], v[4] * multiplier});
    }
    return {};
}

io_error read_idwtb_table(const std::string& file_name, double multiplier, std::vector<idwtb_row>& rows)
{
    std::string bytes;
    if (!read_whole_file(file_name, bytes))
        return {io_error_code::cannot_open, "Unable to open weighting table \"" + file_name + "\"."};
    return parse_idwtb_table(bytes, file_name, multiplier, rows);
}

// Moves the points into a frame in which the grid's surface is level, then fits the model's z
// range to them. The voxels are not resized, so initialize must follow. A grid that does not load
// returns before anything has changed.
io_error solid_model_object::offset_points_by_grid(std::vector<xyzg_point>& points, const std::string& grid_file)
{
    grid_object grid;
    if (io_error e = grid.load_from_file(grid_file)) return e;
    for (xyzg_point& p : points) {
        // Points off the grid keep their height but still count in the new z range.
        if (p.x < grid.xmin || p.x > grid.xmax || p.y < grid.ymin || p.y > grid.ymax) continue;
        const double offset = grid_value(grid, clamp_index(grid.column_of_x(p.x), grid.ncols),
                                         clamp_index(grid.row_of_y(p.y), grid.nrows));
        // A null node has no surface to flatten by: the point stays.
        if (is_null_value(offset)) continue;
        p.z -= offset;
    }
    // The frame is stacked because tilt and warp can both be on; the saved_ members repeat the top
    // entry, which offset_nodes_by_grid reads.
    saved_frames.push_back({z_min, z_max, nz});
    saved_z_min = z_min;
    saved_z_max = z_max;
    saved_nz = nz;
    // The range is widened by half its height at both ends: points from 100 to 140 give a model
    // from 80 to 160.
    double low = 1e27, high = -1e27;
    for (const xyzg_point& p : points) update_min_max(low, high, p.z);
    if (points.empty()) low = high = 0;
    const double half = (high - low) / 2;
    z_min = low - half;
    z_max = high + half;
    // The flattened frame keeps the model's spacing and reaches both ends.
    nz = node_count(z_min, z_max, z_spacing);
    return {};
}

// Undoes one offset_points_by_grid: adds the surface back to each column and writes the voxels
// into the layers of the saved frame. Until the swap the work is in a separate array, so a failed
// load or allocation leaves the model unchanged.
io_error solid_model_object::offset_nodes_by_grid(const std::string& grid_file, double fill_value)
{
    grid_object grid;
    if (io_error e = grid.load_from_file(grid_file)) return e;
    std::vector<float> moved;
    try {
        moved.assign(std::size_t(nx) * std::size_t(ny) * std::size_t(std::max(saved_nz, 0)),
                     static_cast<float>(fill_value));
    } catch (const std::bad_alloc& e) {
        return {io_error_code::out_of_memory, std::string(e.what()) + " - moving the solid model's nodes"};
    }
    // index_of cannot be used for the new array, because nz still belongs to the flattened frame.
    const auto true_index = [&](int32_t i, int32_t j, int32_t k) {
        return (std::size_t(i) * std::size_t(ny) + std::size_t(j)) * std::size_t(saved_nz) + std::size_t(k);
    };
    for (int32_t i = 0; i < nx; ++i)
        for (int32_t j = 0; j < ny; ++j) {
            const int32_t gi = grid.column_of_x(x_of_column(i)), gj = grid.row_of_y(y_of_row(j));
            // Columns off the grid, or over a null node, are left at the fill value.
            if (gi < 0 || gi >= grid.ncols || gj < 0 || gj >= grid.nrows) continue;
            const double offset = grid_value(grid, gi, gj);
            if (is_null_value(offset)) continue;
            for (int32_t k = 0; k < nz; ++k) {
                // Adds what was subtracted from the points. For z -10, an offset of 132, a saved
                // minimum of 100 and a spacing of 5, the true height 122 lies 4.4 spacings up and
                // goes to layer 4.
                const double true_z = z_of_layer(k) + offset;
                const double q = std::nearbyint((true_z - saved_z_min) / z_spacing);
                // Heights beyond the saved frame are clamped to its bottom or top layer. Where
                // several flattened layers land on one true layer, the highest of them is written
                // last and stays.
                const int32_t tk = !(q > 0) ? 0 : (q >= double(saved_nz - 1) ? saved_nz - 1 : int32_t(q));
                if (saved_nz > 0) moved[true_index(i, j, tk)] = voxels[index_of(i, j, k)];
            }
        }
    // The range, the layer count and the voxels must change together, or index_of would address
    // the wrong voxels.
    z_min = saved_z_min;
    z_max = saved_z_max;
    nz = saved_nz;
    voxels.swap(moved);
    // The frame around this one is the next to come back.
    if (!saved_frames.empty()) saved_frames.pop_back();
    // The frame beneath becomes the target of the next call, so after a warp is undone the tilt
    // can follow.
    if (!saved_frames.empty()) {
        saved_z_min = saved_frames.back().z_min;
        saved_z_max = saved_frames.back().z_max;
        saved_nz = saved_frames.back().nz;
    }
    return {};
}

// The points come by value because declustering, the logarithm and flattening all rewrite them. A
// false result means that the run was refused, failed or was cancelled, and in the steps before
// the save the model file has not been touched.
bool solid_model_object::make_model(const std::string& model_file, std::vector<xyzg_point> points,
                                    int32_t algorithm_code, bool logarithmic, const solid_modelling_options& s,
                                    run_context& context)
{
    // 1. The options that have no meaning are refused first.
    const auto refuse = [&context](const std::string& text) {
        context.error(text);
        return false;
    };
    if (algorithm_code < 1 || algorithm_code > 8)
        return refuse("MOD:ALGORITHM " + int_to_text(algorithm_code) + " is no modelling algorithm (1 to 8).");
    // The increments concern only the sector table of algorithm 5, so other algorithms run
    // whatever they hold.
    if (algorithm_code == 5 && (horizontal_increment < 10 || vertical_increment < 10))
        return refuse(std::string(horizontal_increment < 10 ? "MOD:IDW_HOR_INCREMENT" : "MOD:IDW_VERT_INCREMENT") +
                      " must be at least 10 degrees.");
    if (algorithm_code == 2 && (dweight_strength < 1 || dweight_strength > 3))
        return refuse("MOD:DWEIGHT_STRENGTH must be 1, 2 or 3.");
    algorithm = algorithm_code;

    // 2. The lattice.
    if (io_error e = load_from_file(model_file)) {
        context.error(e);
        return false;
    }

    // A lattice that misses every point (project dimensions that were
    // never set from the data, say) makes a model of no data: say so, with
    // the box used and where the points lie.
    if (!points.empty()) {
        // Minimum and maximum are sorted first, so the test also works for an axis whose ends are
        // stored in reverse.
        const double bx1 = std::min(x_min, x_max), bx2 = std::max(x_min, x_max);
        const double by1 = std::min(y_min, y_max), by2 = std::max(y_min, y_max);
        const double bz1 = std::min(z_min, z_max), bz2 = std::max(z_min, z_max);
        xyzg_point low = points.front(), high = low;
        bool inside = false;
        for (const xyzg_point& p : points) {
            inside = inside || (p.x >= bx1 && p.x <= bx2 && p.y >= by1 && p.y <= by2 && p.z >= bz1 && p.z <= bz2);
            low = {std::min(low.x, p.x), std::min(low.y, p.y), std::min(low.z, p.z), 0};
            high = {std::max(high.x, p.x), std::max(high.y, p.y), std::max(high.z, p.z), 0};
        }
        // This is a warning, not a refusal; the run goes on.
        if (!inside) {
            const auto span = [](double a, double b) {
                return format_real_significant(8, a) + " to " + format_real_significant(8, b);
            };
            context.warn(
                        "No data fell inside the model's box (X " + span(bx1, bx2) + ", Y " + span(by1, by2) + ", Z " +
                            span(bz1, bz2) + "): the " + int_to_text(static_cast<int64_t>(points.size())) +
                            " points span X " + span(low.x, high.x) + ", Y " + span(low.y, high.y) + ", Z " +
                            span(low.z, high.z) + ". Check the project dimensions.");
        }
    }

    // 3. The confining grids must lie on the model's lattice.
    confining_grids grids;
    grids.upper = s.frame.upper_filter;
    grids.lower = s.frame.lower_filter;
    // matches_grid_file is also false for a grid that cannot be loaded, so either case turns the
    // filter off and lets the run continue.
    if (grids.upper && !matches_grid_file(s.frame.superface_grid)) {
        context.warn( "Grid and solid dimensions do not match [" + file_part(model_file) + "," +
                                              file_part(s.frame.superface_grid) + "]");
        grids.upper = false;
    }
    if (grids.lower && !matches_grid_file(s.frame.subface_grid)) {
        context.warn( "Grid and solid dimensions do not match [" + file_part(model_file) + "," +
                                              file_part(s.frame.subface_grid) + "].");
        grids.lower = false;
    }

    // 4, 5. Declustering and the logarithm.
    if (s.decluster && algorithm_code != 8) decluster_into_nodes(*this, points, context);
    // Declustering came first, so its means are of the raw values. A value of 100 becomes about
    // 4.605, and zero or less becomes 0.0.
    if (logarithmic)
        for (xyzg_point& p : points) p.g = p.g > 0 ? std::log(p.g) : 0.0;

    // 6 - 8. The algorithm's tables and the grids.
    interpolation_context c;
    c.model = this;
    // Points at the vector itself, so the node functions see the positions after flattening has
    // moved them.
    c.points = &points;
    c.algorithm = algorithm_code;
    if (algorithm_code == 2) c.dweight = build_dweight_sectors(dweight_direction, dweight_strength);
    if (algorithm_code == 3) {
        // The cutoffs are percentages of the model's extents: 20 percent of a height of 300 is 60.
        // They are taken before flattening, which changes z_min and z_max.
        c.vertical_cutoff = std::fabs(z_max - z_min) * s.hbias_vert_cutoff * 0.01;
        c.horizontal_cutoff = std::fabs(x_max - x_min) * s.hbias_hor_cutoff * 0.01;
        c.hbias_undefined = s.hbias_undefined;
    }
    load_confining_grid(grids.upper, grids.upper_grid, s.frame.superface_grid, context);
    load_confining_grid(grids.lower, grids.lower_grid, s.frame.subface_grid, context);
    // Built once from the increments; the interpolation copies it for each layer.
    if (algorithm_code == 5) build_sector_table();

    // 9. The flattened frames. The points' true z comes back with the
    // voxels, so that the passes after it work in the true frame.
    const std::vector<xyzg_point> true_points =
        s.frame.tilt || s.frame.warp ? points : std::vector<xyzg_point>{};
    // Must run before the voxels are allocated, since it can change the number of layers.
    if (!flatten_points(*this, points, s.frame, context)) return false;

    // 10, 11.
    if (io_error e = initialize(static_cast<float>(grids.upper || grids.lower ? s.frame.default_g : null_value))) {
        context.error(e);
        return false;
    }
    // Read only for algorithm 4. A table that cannot be used ends the run, as there would be no
    // rows to weigh points by.
    if (algorithm_code == 4) {
        context.status("Loading weighting table (" + s.idwtb_table + ") ...");
        if (io_error e = read_idwtb_table(s.idwtb_table, s.idwtb_multiplier, c.idwtb)) {
            context.error(e);
            return false;
        }
        c.idwtb_minimum_points = s.idwtb_minimum_points;
        c.idwtb_undefined = s.idwtb_undefined;
        c.idwtb_exponent = s.idwtb_exponent;
    }

    // 12. The voxels, layer by layer in parallel; each voxel sums its
    // points in array order, so the model does not depend on the threads.
    context.status("Interpolating " +
                   int_to_text_grouped(int64_t(nx) * int64_t(ny) * int64_t(nz)) + " voxel values ...");
    context.progress(0);
    compute_columns_in_parallel(nz, context, [&](int32_t k) {
        // sector_search writes into its table, so each layer works on a copy of its own.
        search_sector_table table = sectors;
        const double z = z_of_layer(k);
        for (int32_t j = 0; j < ny; ++j) {
            const double y = y_of_row(j);
            for (int32_t i = 0; i < nx; ++i)
                voxels[index_of(i, j, k)] = static_cast<float>(node_value(c, table, x_of_column(i), y, z));
        }
    });
    c.idwtb.clear();

    // 13 - 15.
    if (s.smooth) smooth(s.smooth_h, s.smooth_v, s.smooth_passes, s.replace_nulls, context);
    // Smoothing has run in the flattened frame, thus along the tilted or warped layers. After this
    // call nz and the z range are those of the model file again.
    if (!unflatten_nodes(*this, s.frame, context)) return false;
    if (s.frame.tilt || s.frame.warp) points = true_points;
    // The points still carry logarithms if the run is logarithmic, and so do the voxels, so the
    // residuals compare like with like.
    if (s.high_fidelity) high_fidelity_pass(*this, points, context);

    // 16, 17. Stratabound clipping.
    if (grids.upper || grids.lower) {
        // The gauge first: an abort asked for while the line shows must
        // not be cleared by the gauge's restart.
        context.progress(0);
        context.status("Clipping model based on confining surfaces ...");
        // Voxels that lie exactly on a surface are clipped here, because the strict form is off.
        // False means that the user stopped the run.
        if (!clip_by_grids(*this, grids, s.frame, false, context)) return false;
    }

    // 18. Back from the logarithm.
    if (logarithmic)
        for (float& v : voxels) v = is_null_value(v) ? null_voxel : (v > 0 ? std::exp(v) : 0.0f);

    // 19. The maximum-distance filter.
    if (s.max_distance_filter) {
        context.status("Applying maximum-distance filter ...");
        context.progress(0);
        // The cutoff is a percentage of the diagram size, so it grows with the project.
        const double cutoff = plot_diagram_size() * s.max_distance_cutoff * 0.01;
        const float replacement = static_cast<float>(s.max_distance_null ? null_value : s.max_distance_replacement);
        // Uses the true positions of the points, as both they and the voxels are out of the
        // flattened frame by now.
        compute_columns_in_parallel(nz, context, [&](int32_t k) {
            const double z = z_of_layer(k);
            for (int32_t j = 0; j < ny; ++j)
                for (int32_t i = 0; i < nx; ++i)
                    if (!point_within(points, x_of_column(i), y_of_row(j), z, cutoff))
                        voxels[index_of(i, j, k)] = replacement;
        });
    }

    // 20. The points are no longer needed while the file is written.
    points = {};
    if (io_error e = save_to_file(model_file)) {
        context.error(e);
        return false;
    }
    context.status("Model has been saved as \"" + model_file + "\".");
    return true;
}

bool modelling_cancelled()
{
    // Any one of the three requests is enough to stop.
    return abort_requested || termination_requested || status_aborted();
}

// Finds for each point the length to its nearest neighbour that lies level with it. The search
// goes over places in the plan, nearest first. The result is false when the user has cancelled,
// and the distances should then not be used.
bool level_neighbour_distances(const std::vector<xyzg_point>& points, std::vector<double>& distances,
                               run_context& context)
{
    const std::size_t count = points.size();
    // The value -1 marks a point with no level neighbour; the lithology run spreads such a point
    // over its whole layer.
    distances.assign(count, -1);
    if (count < 2) return !context.cancelled();
    // The points grouped by place in the plan (a vertical hole's samples
    // share one), each place's points by height, so that the search
    // visits places, not every sample of every hole.
    std::vector<uint32_t> by_place(count);
    for (std::size_t n = 0; n < count; ++n) by_place[n] = uint32_t(n);
    // The index as last key gives points with equal coordinates a fixed order, so the grouping
    // does not depend on the sort.
    std::sort(by_place.begin(), by_place.end(), [&](uint32_t a, uint32_t b) {
        const xyzg_point &p = points[a], &q = points[b];
        return std::tie(p.x, p.y, p.z, a) < std::tie(q.x, q.y, q.z, b);
    });
    // A hole with three samples and another with two give two places and the begins 0, 3 and 5.
    // Places are told apart by exact x and y, without a tolerance.
    std::vector<xyz_point> places;
    std::vector<std::size_t> place_begin;
    for (std::size_t n = 0; n < count; ++n) {
        const xyzg_point& p = points[by_place[n]];
        if (places.empty() || p.x != places.back().x || p.y != places.back().y) {
            places.push_back({p.x, p.y, 0});
            place_begin.push_back(n);
        }
    }
    // The end mark lets the last place find its end as place_begin[place + 1], like the others.
    place_begin.push_back(count);
    const nearest_point_tree tree(places);

    // A point is level with p when the line between them is less than 5
    // degrees from the horizontal: then |dz| < 0.0875 of the horizontal
    // distance h, so only a place's points within a tenth of h in height
    // are looked at. Their angle and length are azimuth_inclination_length's,
    // so the distances are its own.
    const auto try_place = [&](std::size_t n, std::size_t place, double h2, double& best, bool& found) {
        const xyzg_point& p = points[n];
        // For a place 50 away the window is 5 up and down. It is a little wider than 5 degrees
        // needs, and the angle test below decides.
        const double window = 0.1 * std::sqrt(h2) * (1 + 1e-9);
        const auto first = by_place.begin() + std::ptrdiff_t(place_begin[place]);
        const auto last = by_place.begin() + std::ptrdiff_t(place_begin[place + 1]);
        // A binary search is possible because the sort left each place's points in rising height.
        auto o = std::lower_bound(first, last, p.z - window,
                                  [&](uint32_t a, double z) { return points[a].z < z; });
        for (; o != last && points[*o].z <= p.z + window; ++o) {
            // Leaves out the point itself by its index, not by its position.
            if (*o == n) continue;
            const xyzg_point& q = points[*o];
            double azimuth = 0, inclination = 0, length = 0;
            azimuth_inclination_length(q.x - p.x, q.y - p.y, q.z - p.z, azimuth, inclination, length);
            if (std::fabs(inclination) < 5 && length < best) {
                best = length;
                found = true;
            }
        }
    };
    // The places come from the tree nearest first; a point's length is at
    // least its horizontal distance, so the search ends at the first place
    // farther than the best length found (with a margin for rounding). A
    // search that needs very many places visits all of them instead.
    constexpr std::size_t first_batch = 16, most_batch = 1024;
    constexpr int32_t block = 256;
    // Rounds up, so that a part block is included: 600 points make 3 blocks, the last with 88
    // points.
    const int32_t blocks = int32_t((count + block - 1) / block);
    // A block writes only the distances of its own points, so the threads do not meet.
    compute_columns_in_parallel(blocks, [&](int32_t b) {
        std::vector<near_point> nearest;
        const std::size_t last = std::min(count, std::size_t(b + 1) * block);
        for (std::size_t n = std::size_t(b) * block; n < last; ++n) {
            double best = 1e27;
            bool found = false, done = false;
            std::size_t seen = 0;
            // Asks for 16 places, then 32, and so on up to 1,024. Each answer repeats the earlier
            // places, so the inner loop starts at seen.
            for (std::size_t batch = first_batch; !done && batch <= most_batch; batch *= 2) {
                tree.nearest(points[n].x, points[n].y, batch, nearest);
                for (std::size_t c = seen; c < nearest.size(); ++c) {
                    // Farther places cannot hold a nearer point: with a best length of 25, a place
                    // 30 away ends the search.
                    if (found && std::sqrt(nearest[c].d2) > best * (1 + 1e-9)) {
                        done = true;
                        break;
                    }
                    try_place(n, nearest[c].index, nearest[c].d2, best, found);
                }
                seen = nearest.size();
                // Fewer places than asked for means that there are no more.
                if (nearest.size() < batch) done = true;
            }
            // Visits all places, including those tried before; trying one again cannot change a
            // best length already found.
            if (!done)
                for (std::size_t place = 0; place < places.size(); ++place) {
                    const double dx = places[place].x - points[n].x, dy = places[place].y - points[n].y;
                    try_place(n, place, dx * dx + dy * dy, best, found);
                }
            if (found) distances[n] = best;
        }
    });
    return !context.cancelled();
}

// Gives each undefined node of one layer the value of the nearest defined node in that layer.
// Nearness is counted in node steps, not in ground units, so a step in x weighs the same as one in
// y whatever the spacings are.
void fill_layer_outliers(solid_model_object& m, int32_t k)
{
    // The defined nodes in column-then-row order, as points of the plan
    // in node indices: the tree's nearest, earlier on a tie, is the node
    // the layer takes. Index distances are small whole numbers, exact in
    // double.
    std::vector<xyz_point> defined_nodes;
    std::vector<float> defined_values;
    for (int32_t i = 0; i < m.nx; ++i)
        for (int32_t j = 0; j < m.ny; ++j) {
            const float v = m.get_node(i, j, k);
            if (below_defined(v)) continue;
            defined_nodes.push_back({double(i), double(j), 0});
            defined_values.push_back(v);
        }
    // With nothing defined there is no value to spread, and with everything defined nothing is
    // left to fill. A layer of the first kind stays undefined for the caller to handle.
    if (defined_nodes.empty() || defined_nodes.size() == std::size_t(m.nx) * std::size_t(m.ny)) return;
    // One defined node is the nearest to all others, so no tree is needed.
    if (defined_nodes.size() == 1) {
        for (int32_t i = 0; i < m.nx; ++i)
            for (int32_t j = 0; j < m.ny; ++j) m.set_node(i, j, k, defined_values.front());
        return;
    }
    const nearest_point_tree tree(defined_nodes);
    // All from the layer as it was: the filled nodes go into a copy.
    std::vector<float> filled(std::size_t(m.nx) * std::size_t(m.ny));
    // Each search starts from the answer of the node before it.
    uint32_t hint = 0;
    for (int32_t i = 0; i < m.nx; ++i) {
        for (int32_t j = 0; j < m.ny; ++j) {
            float value = m.get_node(i, j, k);
            if (below_defined(value)) {
                // The tree returns a position in defined_nodes, and defined_values was filled in
                // step with it.
                hint = tree.nearest_from(double(i), double(j), hint).index;
                value = defined_values[hint];
            }
            filled[std::size_t(i) * std::size_t(m.ny) + std::size_t(j)] = value;
        }
    }
    for (int32_t i = 0; i < m.nx; ++i)
        for (int32_t j = 0; j < m.ny; ++j) m.set_node(i, j, k, filled[std::size_t(i) * std::size_t(m.ny) + std::size_t(j)]);
}

namespace {

// A run that stops on the user's Cancel or a request to end the program:
// nothing is written, so the model file keeps its old voxels. The request
// stays for the command-file run around this one to answer.
bool lithology_run_stopped(run_context& context)
{
    context.status("The lithology model was stopped; the model file was not written.");
    return false;
}

} // namespace

// The file is loaded for its lattice; the old voxels are replaced once the run allocates its own.
bool solid_model_object::make_lithology_model(const std::string& model_file, std::vector<xyzg_point> points,
                                              const lithology_model_options& options, run_context& context)
{
    if (io_error e = load_from_file(model_file)) {
        context.error(e);
        return false;
    }
    return make_lithology_model_on_lattice(model_file, std::move(points), options, context);
}

// Needs the lattice members set beforehand; here model_file is only the place to save to.
bool solid_model_object::make_lithology_model_on_lattice(const std::string& model_file,
                                                        std::vector<xyzg_point> points,
                                                        const lithology_model_options& options, run_context& context)
{
    const solid_frame_options& s = options.frame;
    const bool randomize = options.randomize;
    const bool outliers = options.interpolate_outliers;
    // A place or code that is no finite number would spread over no node,
    // or over every node for ever: such a point is refused, not modelled.
    for (const xyzg_point& p : points)
        if (!std::isfinite(p.x) || !std::isfinite(p.y) || !std::isfinite(p.z) || !std::isfinite(p.g)) {
            context.error("A lithology point (" + format_real_significant(8, p.x) + ", " +
                                                format_real_significant(8, p.y) + ", " +
                                                format_real_significant(8, p.z) +
                                                ") is not a finite number; the model was not made.");
            return false;
        }
    // The frame must be settled before initialize, because flattening changes the layer count.
    if (!flatten_points(*this, points, s, context)) return false;
    if (io_error e = initialize(null_voxel)) {
        context.error(e);
        return false;
    }

    // Growth: each point spreads its code over its layer within a radius
    // set by its nearest near-horizontal neighbour.
    context.status("Interpolating voxel values ...");
    // A random_integer that holds a function supplies the draws; otherwise a generator seeded from
    // the clock is used, so its runs differ from one another.
    std::function<int32_t(int32_t)> draw = random_integer;
    if (!draw) {
        // Held by a shared pointer so that copies of the function advance one common generator.
        auto generator = std::make_shared<std::mt19937>(
            static_cast<uint32_t>(std::chrono::steady_clock::now().time_since_epoch().count()));
        draw = [generator](int32_t upper) {
            // Draws from 1 to upper - 1, so draw(50) gives 1 to 49.
            return std::uniform_int_distribution<int32_t>(1, std::max(upper - 1, 1))(*generator);
        };
    }
    const std::size_t count = points.size();
    std::vector<double> neighbour;
    if (!level_neighbour_distances(points, neighbour, context)) return lithology_run_stopped(context);
    bool grown = false;
    // Without randomizing there is one round. With it there are sixteen, with caps 50, 60 and so
    // on to 200, so that later rounds can reach farther into what is still undefined.
    for (int32_t cap = 50; cap <= (randomize ? 200 : 50); cap += 10) {
        for (std::size_t n = 0; n < count; ++n) {
            if (n % 4096 == 4095 && context.cancelled()) return lithology_run_stopped(context);
            const xyzg_point& p = points[n];
            // layer_of_z would clamp a point above or below the model into a border layer; here
            // the unclamped layer is tested and such a point is skipped.
            const double layer = std::nearbyint((p.z - z_min) / z_spacing);
            if (!(layer >= 0 && layer < nz)) continue;
            const int32_t k = int32_t(layer);
            const float g = static_cast<float>(p.g);
            // With no level neighbour there is no distance to limit the growth, so the code takes
            // the whole layer, including voxels that other points had filled.
            if (neighbour[n] < 0) {
                for (int32_t i = 0; i < nx; ++i)
                    for (int32_t j = 0; j < ny; ++j) set_node(i, j, k, g);
                grown = grown || nx * ny > 0;
                continue;
            }
            // With a neighbour 40 away the fixed radius is 20, and a draw of 30 gives 12. The draw
            // is a percentage, so the first round stays below half the distance and the last can
            // reach nearly twice it.
            const double r = randomize ? neighbour[n] * draw(cap) / 100.0 : neighbour[n] / 2;
            // The span of nodes around the point; one wholly outside the
            // model is skipped, one partly outside is cut to it.
            const double c0 = std::nearbyint((p.x - r - x_min) / x_spacing);
            const double c1 = std::nearbyint((p.x + r - x_min) / x_spacing);
            const double r0 = std::nearbyint((p.y - r - y_min) / y_spacing);
            const double r1 = std::nearbyint((p.y + r - y_min) / y_spacing);
            // Needed because column_of_x and row_of_y clamp: without it a span wholly outside
            // would collapse onto the border nodes.
            if (!(c0 <= nx - 1 && c1 >= 0 && r0 <= ny - 1 && r1 >= 0)) continue;
            const int32_t first_column = column_of_x(p.x - r), last_column = column_of_x(p.x + r);
            const int32_t first_row = row_of_y(p.y - r), last_row = row_of_y(p.y + r);
            for (int32_t i = first_column; i <= last_column; ++i)
                for (int32_t j = first_row; j <= last_row; ++j)
                    if (below_defined(get_node(i, j, k)) &&
                        distance_2d(x_of_column(i), y_of_row(j), p.x, p.y) <= r) {
                        // Only undefined voxels are taken, so where circles overlap, the earlier
                        // point or the earlier round keeps the voxel.
                        set_node(i, j, k, g);
                        grown = true;
                    }
        }
        if (randomize) context.progress(cap / 200.0);
        if (context.cancelled()) return lithology_run_stopped(context);
    }
    // A model that no point reaches would be all zeros: the old model is
    // kept and the user told why.
    if (!grown) {
        context.error(
                    "None of the " + int_to_text_grouped(int64_t(count)) +
                        " lithology points reaches a voxel of the model (X " + format_real_significant(8, x_min) +
                        " to " + format_real_significant(8, x_max) + ", Y " + format_real_significant(8, y_min) +
                        " to " + format_real_significant(8, y_max) + ", Z " + format_real_significant(8, z_min) +
                        " to " + format_real_significant(8, z_max) + "); \"" + model_file +
                        "\" was left as it was.");
        return false;
    }

    if (outliers) {
        context.status("Interpolating outliers ...");
        // Each layer reads and writes only its own voxels.
        compute_columns_in_parallel(nz, [this](int32_t k) { fill_layer_outliers(*this, k); });
        if (context.cancelled()) return lithology_run_stopped(context);
        context.status("Counting undefined nodes ...");
        // What is still undefined here lies in layers where no node was defined, because any other
        // layer has been filled completely.
        int64_t undefined = 0;
        for (const float v : voxels)
            if (below_defined(v)) ++undefined;
        context.status("Defined Nodes = " + int_to_text_grouped(int64_t(voxels.size()) - undefined) +
                       "  Undefined Nodes = " + int_to_text_grouped(undefined));
        if (undefined > 0) {
            context.status("Initializing undefined nodes ...");
            context.status("Interpolating " + int_to_text_grouped(undefined) + " remaining undefined nodes ...");
            // Values are read from voxels and written to the copy, so a layer filled now cannot
            // serve as a source for the next one.
            std::vector<float> column_filled = voxels;
            for (int32_t i = 0; i < nx; ++i) {
                if (context.cancelled()) return lithology_run_stopped(context);
                for (int32_t j = 0; j < ny; ++j)
                    for (int32_t k = 0; k < nz; ++k) {
                        if (!below_defined(get_node(i, j, k))) continue;
                        // Looks outward one layer at a time, below before above. If layer 4 is
                        // undefined and layers 2 and 6 are defined, layer 4 takes the value of
                        // layer 2.
                        for (int32_t d = 1; d < nz; ++d) {
                            if (k - d >= 0 && !below_defined(get_node(i, j, k - d))) {
                                column_filled[index_of(i, j, k)] = get_node(i, j, k - d);
                                break;
                            }
                            if (k + d < nz && !below_defined(get_node(i, j, k + d))) {
                                column_filled[index_of(i, j, k)] = get_node(i, j, k + d);
                                break;
                            }
                        }
                    }
            }
            context.status("Inserting interpolated nodes into model ...");
            voxels.swap(column_filled);
        }
    }
    context.status("Setting undefined nodes to zero ...");
    // Without the outlier step this is where the voxels that no point reached become 0.
    for (float& v : voxels)
        if (below_defined(v)) v = 0.0f;
    if (!unflatten_nodes(*this, s, context)) return false;

    confining_grids grids;
    grids.upper = s.upper_filter;
    grids.lower = s.lower_filter;
    load_confining_grid(grids.upper, grids.upper_grid, s.superface_grid, context);
    load_confining_grid(grids.lower, grids.lower_grid, s.subface_grid, context);
    if (grids.upper || grids.lower) {
        context.progress(0);
        context.status("Stratabound Clipping ...");
        // The strict form keeps a voxel that lies exactly on a surface, unlike the numeric run.
        if (!clip_by_grids(*this, grids, s, true, context)) return false;
    }
    // Releases the points' memory before the save builds the file's text.
    points = {};
    if (io_error e = save_to_file(model_file)) {
        context.error(e);
        return false;
    }
    context.status("Model has been saved.");
    return true;
}


// The options come from the settings, except that the caller's choice about declustering replaces
// the stored one.
bool solid_model_object::make_model(const std::string& model_file, std::vector<xyzg_point> points,
                                    int32_t algorithm_code, bool decluster, bool logarithmic)
{
    solid_modelling_options options = read_solid_modelling_options();
    options.decluster = decluster;
    return make_model(model_file, std::move(points), algorithm_code, logarithmic, options, program_run_context());
}

bool solid_model_object::make_lithology_model(const std::string& model_file, std::vector<xyzg_point> points)
{
    modelling_run_context context(program_run_context());
    return make_lithology_model(model_file, std::move(points), read_lithology_model_options(), context);
}

bool solid_model_object::make_lithology_model_on_lattice(const std::string& model_file,
                                                        std::vector<xyzg_point> points)
{
    modelling_run_context context(program_run_context());
    return make_lithology_model_on_lattice(model_file, std::move(points), read_lithology_model_options(), context);
}

// A new object for each call starts with current modelling settings, such as the exponents and the
// increments, which are not part of options.
bool make_solid_model(const std::string& model_file, std::vector<xyzg_point> points, int32_t algorithm_code,
                      bool logarithmic, const solid_modelling_options& options, run_context& context)
{
    solid_model_object model;
    return model.make_model(model_file, std::move(points), algorithm_code, logarithmic, options, context);
}

bool make_solid_model(const std::string& model_file, std::vector<xyzg_point> points, int32_t algorithm_code,
                      bool logarithmic)
{
    return make_solid_model(model_file, std::move(points), algorithm_code, logarithmic,
                            read_solid_modelling_options(), program_run_context());
}

bool scan_solid_file_g_range(const std::string& model_file, double& g_min, double& g_max)
{
    return scan_solid_file_g_range(model_file, g_min, g_max, program_run_context());
}

// On a failed load the two outputs keep what the caller had in them; a model without defined
// voxels gives 1e27 and -1e27.
bool scan_solid_file_g_range(const std::string& model_file, double& g_min, double& g_max, run_context& context)
{
    solid_model_object model;
    if (io_error e = model.load_from_file(model_file)) {
        context.error(e);
        return false;
    }
    model.scan_g_range(g_min, g_max);
    return true;
}

// Treats the defined voxels of the input as points and interpolates them onto the project's
// lattice. Each output node blends the nearest point of each horizontal quadrant, so the work
// grows with output nodes times input voxels.
bool resample_solid_file(const solid_resample_options& options, run_context& context)
{
    const std::string& input_file = options.input_file;
    const std::string& output_file = options.output_file;
    const project_dimension_values* project = current_project_dimensions();
    if (!project) {
        context.error("Resampling needs the project dimensions, and there are none.");
        return false;
    }
    std::vector<xyzg_point> points;
    {
        // The inner block frees the input voxels before the output model is allocated.
        solid_model_object input;
        if (io_error e = input.load_from_file(input_file)) {
            context.error(e);
            return false;
        }
        for (int32_t k = 0; k < input.nz; ++k)
            for (int32_t j = 0; j < input.ny; ++j)
                for (int32_t i = 0; i < input.nx; ++i) {
                    const float v = input.get_node(i, j, k);
                    if (!is_null_value(v))
                        points.push_back({input.x_of_column(i), input.y_of_row(j), input.z_of_layer(k), v});
                }
    }
    solid_model_object out;
    out.x_min = project->Xmin, out.x_max = project->Xmax, out.x_spacing = project->Xspacing;
    // At least one node on each axis, so that initialize does not return an empty model.
    out.nx = std::max(project->Xnodes, 1);
    out.y_min = project->Ymin, out.y_max = project->Ymax, out.y_spacing = project->Yspacing;
    out.ny = std::max(project->Ynodes, 1);
    out.z_min = project->Zmin, out.z_max = project->Zmax, out.z_spacing = project->Zspacing;
    out.nz = std::max(project->Znodes, 1);
    if (io_error e = out.initialize(null_voxel)) {
        context.error(e);
        return false;
    }
    context.status("Resampling solid ...");
    context.progress(0);
    // Threads divide the work by column and write only voxels of their own column; the points are
    // only read.
    compute_columns_in_parallel(out.nx, context, [&](int32_t i) {
        const double x = out.x_of_column(i);
        for (int32_t j = 0; j < out.ny; ++j) {
            const double y = out.y_of_row(j);
            for (int32_t k = 0; k < out.nz; ++k) {
                const double z = out.z_of_layer(k);
                struct nearest {
                    bool used = false;
                    double s = 0, g = 0;
                } quadrant[4];
                bool on_point = false;
                double value = null_value;
                for (const xyzg_point& p : points) {
                    const double d = distance_3d({x, y, z}, {p.x, p.y, p.z});
                    // An input node at the same position gives its value unchanged, which also
                    // keeps a zero distance out of the divisions below.
                    if (d <= 1e-7) {
                        value = p.g;
                        on_point = true;
                        break;
                    }
                    const double a = std::nearbyint(azimuth_from_deltas(p.x - x, p.y - y));
                    if (!(a >= 0 && a < 360)) continue;
                    // Whole degrees divided by 90 give the quadrant: 135 goes to quadrant 1.
                    // Height plays no part in the choice.
                    nearest& q = quadrant[int(a) / 90];
                    // The weight is the inverse root of the distance, which fades slowly. Values
                    // 10 at distance 4 and 40 at distance 16 give (5 + 10) / (0.5 + 0.25) = 20.
                    const double s = std::sqrt(d);
                    if (!q.used || s < q.s) q = {true, s, p.g};
                }
                if (!on_point) {
                    double numerator = 0, divisor = 0;
                    for (const nearest& q : quadrant)
                        if (q.used) {
                            numerator += q.g / q.s;
                            divisor += 1.0 / q.s;
                        }
                    // Without a usable point the divisor is zero and the node stays null.
                    value = divisor <= 1e-7 ? null_value : numerator / divisor;
                }
                out.voxels[out.index_of(i, j, k)] = static_cast<float>(value);
            }
        }
    });
    if (io_error e = out.save_to_file(output_file)) {
        context.error(e);
        return false;
    }
    return true;
}

bool import_solid_model(const solid_import_options& options, run_context& context)
{
    // Only format 1 is converted; for other values nothing is read or written, and the result is
    // still true.
    if (options.format != 1) return true;
    context.status("Converting " + options.input_file + " (ASCII/XYZ) to " + options.output_file + " ...");
    solid_model_object model;
    if (io_error e = model.import_ascii(options.input_file, options.output_file, options.default_g)) {
        context.error(e);
        return false;
    }
    return true;
}
