/*
 * Digs a pit around the ore of a grade model with floating cones. Each pass reloads the surface
 * and the model, sorts voxels into classes, opens a cone upward from every ore and buffer voxel,
 * cuts off what lies above ground, and derives the excavation grid, the output model and the
 * volumes from the classes. extract_pit repeats such passes with a shrinking depth limit until the
 * stripping ratio is acceptable. The extraction object then shows the scene and map and writes the
 * report. Slopes are negative degrees throughout, because vectors run from the upper voxel down to
 * the apex.
 */
#include "gridtools/pit_extraction.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <limits>

#include "core/error_object.h"
#include "core/geometry.h"
#include "core/globals.h"
#include "core/number_text.h"
#include "core/services.h"
#include "core/run_context.h"
#include "gridding/grid_dimensions.h"
#include "gridding/grid_map.h"
#include "core/grid_object.h"
#include "core/solid_model.h"
#include "platform/safe_file_write.h"
#include "scene/scene_writer.h"

// The angle of the vector to the horizontal in degrees, negative when dz points down. For (30, 0,
// -40) the length is 50 and the result is asin(-0.8), about -53.13. A zero vector gives 0, and the
// clamp keeps a quotient rounded past 1 from turning into NaN.
double pit_inclination(double dx, double dy, double dz)
{
    const double length = std::sqrt(dx * dx + dy * dy + dz * dz);
    if (!(length > 0)) return 0;
    return std::asin(std::clamp(dz / length, -1.0, 1.0)) * 57.2957795131;
}

// The highest multiple of the bench height that is not above the elevation: 1237 with benches of
// 25 gives 49 x 25 = 1225, and -3 with benches of 10 gives -10. The bench height must be positive;
// run_pass checks that before calling.
double bench_elevation(double elevation, double bench_height)
{
    double k = std::floor(elevation / bench_height);
    // The quotient may round across a whole number: the multiple is
    // checked against the elevation itself.
    if ((k + 1) * bench_height <= elevation) k += 1;
    // The opposite correction: a quotient rounded up to the next whole number would put the bench
    // above the elevation.
    if (k * bench_height > elevation) k -= 1;
    return k * bench_height;
}

namespace {

// The exact test, with a cheap answer away from the boundary: the sine of
// the inclination is dz / length, so only vectors whose sine lies within
// a small band around the slope's sine need the arcsine.
struct cone_test {
    double slope;
    double sine_low, sine_high;
    explicit cone_test(double max_slope) : slope(max_slope)
    {
        // Comparing sines stands in for comparing angles because the sine rises steadily from -90
        // to 90 degrees, so the slope has to lie in that range. For -45 the limit is about
        // -0.7071, and only sines within 1e-9 of it go on to the arcsine.
        const double s = std::sin(max_slope / 57.2957795131);
        sine_low = s - 1e-9;
        sine_high = s + 1e-9;
    }
    bool inside(double dx, double dy, double dz) const
    {
        const double length = std::sqrt(dx * dx + dy * dy + dz * dz);
        // A vector without length counts as inclination 0, the value pit_inclination gives, so
        // both ways of testing agree.
        if (!(length > 0)) return 0 <= slope;
        const double sine = dz / length;
        // A smaller sine means a steeper way down to the apex, hence inside the cone.
        if (sine < sine_low) return true;
        if (sine > sine_high) return false;
        return pit_inclination(dx, dy, dz) <= slope;
    }
};

// The node coordinates of each axis, as the model computes them.
struct lattice_coordinates {
    std::vector<double> x, y, z;
    explicit lattice_coordinates(const pit_lattice& l)
    {
        // Each coordinate is multiplied out from the origin instead of summed step by step, so no
        // rounding error builds up along the axis.
        for (int32_t i = 0; i < l.nx; ++i) x.push_back(l.x_min + double(i) * l.x_spacing);
        for (int32_t j = 0; j < l.ny; ++j) y.push_back(l.y_min + double(j) * l.y_spacing);
        for (int32_t k = 0; k < l.nz; ++k) z.push_back(l.z_min + double(k) * l.z_spacing);
    }
};

// One apex's cone: every voxel at or above it (within the box when
// bounded) that is neither ore nor already excavated and passes the test.
void mark_cone(pit_lattice& l, const lattice_coordinates& at, int32_t pi, int32_t pj, int32_t pk,
               const cone_test& test, bool bounded)
{
    // The box is sized from the slope's absolute value, since reach is a horizontal distance.
    const double tangent = std::tan(std::fabs(test.slope) / 57.2957795131);
    const std::size_t ui = std::size_t(pi), uj = std::size_t(pj), uk = std::size_t(pk);
    // Starts at the apex layer, because voxels below it can never be in its cone. On the apex
    // layer itself dz is 0, which passes only for a slope of 0.
    for (int32_t k = pk; k < l.nz; ++k) {
        const double dz = at.z[uk] - at.z[std::size_t(k)];  // from Q to P: down
        int32_t i0 = 0, i1 = l.nx - 1, j0 = 0, j1 = l.ny - 1;
        if (bounded) {
            // The cone's radius at this layer. With a slope of -45 and spacings of 10, two layers
            // up gives dz = -20, a reach of 20 and a box of 3 nodes each way. A node 10 away has
            // -63.4 degrees and is inside; one 30 away has -33.7 and is outside.
            const double reach = -dz / tangent;  // infinite for a slope of 0
            // For a slope of 0 the division gives infinity, or NaN on the apex layer; the box then
            // stays the full layer.
            if (std::isfinite(reach)) {
                // One node more than the reach: the exact test decides.
                const double ri = std::min(reach / l.x_spacing + 1, double(l.nx));
                const double rj = std::min(reach / l.y_spacing + 1, double(l.ny));
                i0 = std::max<int32_t>(0, pi - int32_t(ri));
                i1 = std::min<int32_t>(l.nx - 1, pi + int32_t(ri));
                j0 = std::max<int32_t>(0, pj - int32_t(rj));
                j1 = std::min<int32_t>(l.ny - 1, pj + int32_t(rj));
            }
        }
        for (int32_t i = i0; i <= i1; ++i) {
            const double dx = at.x[ui] - at.x[std::size_t(i)];
            for (int32_t j = j0; j <= j1; ++j) {
                if (i == pi && j == pj && k == pk) continue;
                // Cones of the same slice may overlap and run on several threads, so the class is
                // read and written atomically. Relaxed order is enough: the only value stored here
                // is pit_excavated, and no other data depends on seeing it.
                std::atomic_ref<uint8_t> q(l.classes[l.index(i, j, k)]);
                const uint8_t c = q.load(std::memory_order_relaxed);
                // Ore keeps its class even inside another voxel's cone, so that it is counted as
                // ore and not as waste.
                if (c == pit_target || c == pit_excavated) continue;
                if (test.inside(dx, at.y[uj] - at.y[std::size_t(j)], dz))
                    q.store(pit_excavated, std::memory_order_relaxed);
            }
        }
    }
}

} // namespace

// Goes through the model slice by slice along x and changes the classes in place. Returns false
// when slice_done asks to stop, which leaves the slices done so far marked; the caller has to drop
// the lattice then.
bool mark_floating_cones(pit_lattice& l, double max_slope, bool within_cones,
                         const std::function<bool(double fraction)>& slice_done)
{
    const cone_test test(max_slope);
    const lattice_coordinates at(l);
    std::vector<int32_t> apexes;  // (j, k) of one slice, packed
    // Apexes are collected anew for each slice, so buffer voxels already excavated from earlier
    // slices are not collected at all.
    for (int32_t i = 0; i < l.nx; ++i) {
        apexes.clear();
        for (int32_t j = 0; j < l.ny; ++j)
            for (int32_t k = 0; k < l.nz; ++k) {
                const uint8_t c = l.classes[l.index(i, j, k)];
                // Packing j and k into one integer keeps the list flat for the parallel loop. With
                // nz = 20, j = 3 and k = 7 give 67, which is unpacked as 67 / 20 = 3 and 67 % 20 =
                // 7. The product ny x nz must fit an int32_t.
                if (c == pit_target || c == pit_buffer) apexes.push_back(j * l.nz + k);
            }
        if (within_cones) {
            const int64_t n = int64_t(apexes.size());
            // Threads pay off only for slices with real work.
            const bool threaded = double(n) * double(l.classes.size()) > 2e6;
#pragma omp parallel for schedule(dynamic, 1) if (threaded)
            // Apexes are handed out one at a time because their cost is uneven: a deep one scans
            // many layers, a skipped one costs nothing.
            for (int64_t a = 0; a < n; ++a) {
                const int32_t j = apexes[std::size_t(a)] / l.nz, k = apexes[std::size_t(a)] % l.nz;
                // A buffer voxel dug out by an earlier cone lies inside it,
                // and so does its own cone.
                if (std::atomic_ref<uint8_t>(l.classes[l.index(i, j, k)]).load(std::memory_order_relaxed) ==
                    pit_excavated)
                    continue;
                mark_cone(l, at, i, j, k, test, true);
            }
        } else {
            // The plain way: serial, with every node of each layer tested. The box of the other
            // branch only spares tests that would fail.
            for (const int32_t packed : apexes) {
                const int32_t j = packed / l.nz, k = packed % l.nz;
                if (l.classes[l.index(i, j, k)] == pit_excavated) continue;
                mark_cone(l, at, i, j, k, test, false);
            }
        }
        // Called after the parallel loop has ended, so the callback runs on the calling thread and
        // may post progress.
        if (slice_done && slice_done(double(i + 1) / double(l.nx))) return false;
    }
    return true;
}

namespace {

// Posts the fraction; true when the user asked to stop.
bool progress_and_abort(run_context& context, double fraction)
{
    context.progress(fraction);
    return context.cancelled();
}

enum class pass_end { done, aborted, failed };

// What a pass hands back beside its end: the error belongs to a failed pass, the results to a
// completed one.
struct pass_state {
    pit_results results;
    io_error error;
};

// One complete pass from the input files to the output files. Everything is loaded afresh because
// the classes, and at the end the model's voxels, are overwritten. The depth limit comes in
// separately from the settings, since the optimization tightens it from pass to pass.
pass_end run_pass(const std::string& surface_file, const std::string& model_file, const std::string& excavation_file,
                  const std::string& output_file, const pit_settings& s, bool depth_filter, double max_depth,
                  int32_t pass_number, pass_state& out, run_context& context)
{
    grid_object surface;
    if (io_error e = surface.load_from_file(surface_file)) {
        out.error = e;
        return pass_end::failed;
    }
    solid_model_object model;
    if (io_error e = model.load_from_file(model_file)) {
        out.error = e;
        return pass_end::failed;
    }
    // The surface is read below with the model's i and j, so its nodes must coincide with the
    // model's columns; otherwise the depths would be wrong or the indices out of range.
    if (!grid_matches_solid(surface, model)) {
        out.error = {io_error_code::bad_value, "The surface grid " + surface_file + " does not lie on the x-y lattice of the solid model " +
                                                   model_file + "."};
        return pass_end::failed;
    }

    pit_lattice l;
    l.nx = model.nx, l.ny = model.ny, l.nz = model.nz;
    l.x_min = model.x_min, l.y_min = model.y_min, l.z_min = model.z_min;
    l.x_spacing = model.x_spacing, l.y_spacing = model.y_spacing, l.z_spacing = model.z_spacing;
    l.classes.assign(model.voxels.size(), pit_waste);
    const auto surface_at = [&surface](int32_t i, int32_t j) { return surface.nodes[std::size_t(i)][std::size_t(j)]; };

    context.status("Removing voxels outside grade range ...");
    for (int32_t i = 0; i < l.nx; ++i) {
        for (int32_t j = 0; j < l.ny; ++j)
            for (int32_t k = 0; k < l.nz; ++k) {
                // The same n addresses the classes and the model's voxels, so the lattice must
                // keep the model's voxel order.
                const std::size_t n = l.index(i, j, k);
                const double v = model.voxels[n];
                // Both cutoffs are inclusive: with 0.5 to 3, a grade of 0.5 is ore. Null voxels
                // are waste.
                const bool outside = is_null_value(v) || v < s.threshold_min || v > s.threshold_max;
                l.classes[n] = outside ? pit_waste : pit_target;
            }
        context.progress(double(i + 1) / double(l.nx));
    }

    // Has to come before the buffer and the cones, so that ore below the limit neither gets a
    // buffer nor opens a cone.
    if (depth_filter) {
        context.status("Setting nodes below max-depth (relative to surface) to zero ...");
        for (int32_t i = 0; i < l.nx; ++i) {
            for (int32_t j = 0; j < l.ny; ++j) {
                // The limit follows the ground in each column: with the surface at 500 and a depth
                // of 100, a voxel centred at 395 is too deep and one at 400 still counts.
                const double limit = surface_at(i, j) - max_depth;
                for (int32_t k = 0; k < l.nz; ++k)
                    if (model.z_of_layer(k) < limit) l.classes[l.index(i, j, k)] = pit_too_deep;
            }
            context.progress(double(i + 1) / double(l.nx));
        }
    }

    // Marks the eight neighbours in the same layer around each ore voxel, so that the cones start
    // from a wider floor. Ore is never overwritten, and marked neighbours get no buffer of their
    // own because only pit_target voxels spread.
    if (s.add_buffer) {
        context.status("Identifying buffer nodes ...");
        for (int32_t i = 0; i < l.nx; ++i) {
            for (int32_t j = 0; j < l.ny; ++j)
                for (int32_t k = 0; k < l.nz; ++k) {
                    if (l.classes[l.index(i, j, k)] != pit_target) continue;
                    for (int32_t di = -1; di <= 1; ++di)
                        for (int32_t dj = -1; dj <= 1; ++dj) {
                            const int32_t a = i + di, b = j + dj;
                            // Skips the ore voxel itself and neighbours outside the model; ore at
                            // the edge simply gets a smaller buffer.
                            if ((di == 0 && dj == 0) || a < 0 || b < 0 || a >= l.nx || b >= l.ny) continue;
                            uint8_t& c = l.classes[l.index(a, b, k)];
                            if (c != pit_target) c = pit_buffer;
                        }
                }
            if (progress_and_abort(context, double(i + 1) / double(l.nx))) return pass_end::aborted;
        }
    }

    context.status("Floating cones (optimization pass #" + int_to_text(pass_number) + ") ...");
    const auto slice_done = [&context](double fraction) { return progress_and_abort(context, fraction); };
    // Buffer voxels must still carry their own class here, as they serve as apexes beside the ore.
    if (!mark_floating_cones(l, s.max_slope, true, slice_done)) return pass_end::aborted;

    context.status("Converting buffer nodes to waste nodes ...");
    for (int32_t i = 0; i < l.nx; ++i) {
        for (int32_t j = 0; j < l.ny; ++j)
            for (int32_t k = 0; k < l.nz; ++k) {
                uint8_t& c = l.classes[l.index(i, j, k)];
                // A buffer voxel is dug out with the pit without being ore, so it joins the
                // excavated class and counts as overburden.
                if (c == pit_buffer) c = pit_excavated;
            }
        // The last point where a pass can be aborted. The later steps only post progress, so an
        // aborted pass never leaves output files half done.
        if (progress_and_abort(context, double(i + 1) / double(l.nx))) return pass_end::aborted;
    }

    // Comes after the cones because they run up to the top of the model. Any class above ground
    // becomes air, ore included, and drops out of the pit's volumes.
    context.status("Truncating nodes above ground surface ...");
    for (int32_t i = 0; i < l.nx; ++i) {
        for (int32_t j = 0; j < l.ny; ++j) {
            const double ground = surface_at(i, j);
            for (int32_t k = 0; k < l.nz; ++k)
                if (model.z_of_layer(k) > ground) l.classes[l.index(i, j, k)] = pit_air;
        }
        context.progress(double(i + 1) / double(l.nx));
    }

    context.status("Generating excavation surface ...");
    // Starts as a copy of the ground surface, so columns without ore or excavation keep their
    // ground elevation.
    grid_object excavation = surface;
    pit_results& r = out.results;
    r = {};
    std::vector<uint8_t> has_overburden(std::size_t(l.nx) * std::size_t(l.ny), 0);
    for (int32_t i = 0; i < l.nx; ++i) {
        for (int32_t j = 0; j < l.ny; ++j) {
            double& node = excavation.nodes[std::size_t(i)][std::size_t(j)];
            // Runs from top to bottom and overwrites the node at each ore or excavated voxel, so
            // the lowest one decides.
            for (int32_t k = l.nz - 1; k >= 0; --k) {
                const uint8_t c = l.classes[l.index(i, j, k)];
                // Remembers the columns with excavated waste, since only these are benched later;
                // a column holding nothing but ore keeps its exact floor.
                if (c == pit_excavated) has_overburden[std::size_t(i) * std::size_t(l.ny) + std::size_t(j)] = 1;
                if (c != pit_target && c != pit_excavated) continue;
                // The floor is the voxel's lower face, half a spacing under its centre: a centre
                // at 62.5 with a spacing of 5 gives 60, and with the ground at 100 a depth of 40.
                node = model.z_of_layer(k) - model.z_spacing / 2;
                r.max_pit_depth = std::max(r.max_pit_depth, surface_at(i, j) - node);
            }
        }
        context.progress(double(i + 1) / double(l.nx));
    }

    // Lowers floors to bench levels in the excavation grid only. The maximum depth is already
    // taken and the volumes are counted from the classes, so neither changes.
    if (s.add_benches && s.bench_height > 0) {
        context.status("Adding benches ...");
        for (int32_t i = 0; i < l.nx; ++i)
            for (int32_t j = 0; j < l.ny; ++j)
                if (has_overburden[std::size_t(i) * std::size_t(l.ny) + std::size_t(j)]) {
                    double& node = excavation.nodes[std::size_t(i)][std::size_t(j)];
                    node = bench_elevation(node, s.bench_height);
                }
    }

    context.status("Computing model statistics ...");
    // Indexed directly by the class code, so each class has to be below 7; a new class may need a
    // larger array.
    int64_t counts[7] = {};
    for (const uint8_t c : l.classes) ++counts[c];
    const double voxel = model.x_spacing * model.y_spacing * model.z_spacing;
    r.ore_volume = double(counts[pit_target]) * voxel;
    r.waste_in_place = double(counts[pit_waste]) * voxel;
    r.excavated_waste = double(counts[pit_excavated]) * voxel;
    r.air_volume = double(counts[pit_air]) * voxel;
    r.pit_volume = r.ore_volume + r.excavated_waste;
    // A ratio of -1 says that ore or excavated waste is practically absent. It also keeps the
    // division from running on a near-zero ore volume.
    r.stripping_ratio =
        (r.ore_volume < 1e-6 || r.excavated_waste < 1e-6) ? -1.0 : r.excavated_waste / r.ore_volume;

    // The grades come back from the input model: the classes held them.
    for (std::size_t n = 0; n < l.classes.size(); ++n)
        if (l.classes[n] == pit_air || l.classes[n] == pit_too_deep) model.voxels[n] = 0;
    // Each completed pass writes both files under the same names, so after an optimized run they
    // hold the last completed pass.
    if (io_error e = excavation.save_to_file(excavation_file)) {
        out.error = e;
        return pass_end::failed;
    }
    if (io_error e = model.save_to_file(output_file)) {
        out.error = e;
        return pass_end::failed;
    }
    return pass_end::done;
}

} // namespace

pit_run extract_pit(const std::string& surface_grid, const std::string& grade_model,
                    const std::string& excavation_grid, const std::string& output_model, const pit_settings& s)
{
    return extract_pit(surface_grid, grade_model, excavation_grid, output_model, s, program_run_context());
}

// Runs passes until one is acceptable, fails or is aborted. Without optimization the first
// completed pass is the answer. With it, the depth limit for the next pass is taken from the pit
// just found, so unprofitable deep ore is given up step by step.
pit_run extract_pit(const std::string& surface_grid, const std::string& grade_model,
                    const std::string& excavation_grid, const std::string& output_model, const pit_settings& s,
                    run_context& context)
{
    pit_run run;
    // A slope of 0 is let through; only positive ones are refused, before any file is read.
    if (s.max_slope > 0) {
        context.error("Error: Maximum slope must be negative.");
        run.outcome = pit_outcome::slope_refused;
        return run;
    }
    bool depth_filter = s.max_depth_filter;
    double max_depth = s.max_depth;
    int32_t pass = 1;
    for (;;) {
        pass_state state;
        const pass_end end =
            run_pass(surface_grid, grade_model, excavation_grid, output_model, s, depth_filter, max_depth, pass, state,
                     context);
        if (end == pass_end::failed) {
            run.outcome = pit_outcome::failed;
            run.error = state.error;
            return run;
        }
        // The results and the pass count of an earlier completed pass stay in the run, so its
        // files can still be shown.
        if (end == pass_end::aborted) {
            run.outcome = pit_outcome::aborted;
            return run;
        }
        // Stored before the decisions below, so every later way out carries the figures of the
        // pass whose files are on disk.
        run.results = state.results;
        run.passes = pass;
        if (!s.optimize) return run;
        ++pass;
        context.status("Optimization Pass #" + int_to_text(pass) +
                       " Stripping Ratio = " + format_real(3, run.results.stripping_ratio));
        // Written as a negated comparison so that a NaN ratio ends the search too. The -1 of a pit
        // without ore or waste also ends it, for a limit that is not below -1.
        if (!(run.results.stripping_ratio > s.max_stripping_ratio)) return run;
        // A pit 120 deep with an increment of 10 is tried next with a limit of 110. The depth
        // reached is used, not the old limit, so a pass may shrink the limit by more than one
        // increment.
        const double next_depth = run.results.max_pit_depth - s.depth_increment;
        // A depth that does not shrink would repeat the same pass forever.
        if (!(next_depth > 0) || (depth_filter && !(next_depth < max_depth))) {
            context.inform("Sorry ... There is no model that meets your criteria.");
            run.outcome = pit_outcome::no_model;
            return run;
        }
        depth_filter = true;
        max_depth = next_depth;
    }
}

// Builds the report purely from its arguments, one line at a time, and touches no file.
std::string pit_report_text(const pit_results& r, const pit_settings& s, const pit_report_settings& p)
{
    std::string t;
    const auto line = [&t](const std::string& text) {
        t += text;
        t += '\n';
    };
    // Mass is volume times the density factor: 1000 cubic units at 2.5 give 2500 mass units.
    const auto volume_mass = [&](double volume) {
        line("      Volume ... " + format_real(0, volume) + " Cubic " + p.length_units);
        line("      Mass ..... " + format_real(1, volume * p.density) + " " + p.mass_units);
    };
    // Guards the second ratio below, which divides by the ore volume directly.
    const bool no_ore = r.ore_volume < 0.0001;
    line("");
    line(" Solid Extraction Statistics");
    line(" ---------------------------");
    line("");
    line("   " + p.target_name + ":");
    line("");
    volume_mass(r.ore_volume);
    line("");
    line("   Overburden:");
    line("");
    volume_mass(r.excavated_waste);
    line("");
    line("   " + p.pit_name + ":");
    line("");
    volume_mass(r.pit_volume);
    line("");
    line(no_ore ? "   Stripping Ratio: Infinite" : "   Stripping Ratio: " + format_real(3, r.stripping_ratio) + ":1");
    line("");
    line("   Maximum " + p.pit_name + " Depth: " + format_real(1, r.max_pit_depth) + " " + p.length_units);
    line("");
    line(no_ore ? "   Stripping Ratio: Infinite"
                : "   Stripping Ratio: " + format_real(3, r.excavated_waste / r.ore_volume) + ":1");
    line("");
    line("   Assumptions:");
    line("");
    // Prints the settings as entered; a limit tightened by the optimization does not appear here.
    line(s.max_depth_filter ? "      - Maximum User-Defined Depth: " + format_real(1, s.max_depth) + " " + p.length_units
                            : "      - No maximum pit depth specified.");
    line("");
    line("      - Maximum Slope = " + format_real(1, s.max_slope) + " degrees.");
    line("");
    line(s.add_benches ? "      - Maximum Bench Height = " + format_real(1, s.bench_height) + " " + p.length_units
                       : "      - No maximum bench height specified.");
    line("");
    line("      - " + p.target_name + " volume based on the following cutoff values;");
    line("           Minimum " + p.target_name + " Value: " + format_real(6, s.threshold_min) + " " + p.cutoff_units);
    line("           Maximum " + p.target_name + " Value: " + format_real(6, s.threshold_max) + " " + p.cutoff_units);
    line("");
    line("      - Density Conversion Factor: " + format_real(6, p.density) + " " + p.mass_units + " Per Cubic " +
         p.length_units);
    return t;
}

extraction_object::extraction_object(const extract_solid_options& settings) : options(settings) {}

namespace {

// The solid "Solid" of the pit and ore scenes.
solid_model_element scene_solid(const std::string& file, bool isosurface, int style, int scheme, double minimum,
                                double maximum)
{
    solid_model_element model;
    model.model_file = file;
    model.name = "Solid";
    model.isosurface = isosurface;
    model.model_type = style;
    model.scheme_code = scheme;
    model.minimum = minimum;
    model.maximum = maximum;
    return model;
}

} // namespace

io_error show_pit_scene(const pit_scene_request& r)
{
    v3d_object scene;
    g_scene_writer = &scene;
    // With no usable scene there is nothing to write into; finish returns the failure.
    if (scene.error().failed()) return scene.finish();
    solid_model_element model =
        scene_solid(r.model_file, r.isosurface, r.voxel_style, 2, r.threshold_min, r.threshold_max);
    // The value filter applies to the voxel display only; an isosurface is bounded by its cutoffs.
    model.filter = !r.isosurface;
    model.filter_minimum = 0.1;
    model.filter_maximum = 1.0;
    const io_error written = scene.write_solid_model(model);
    io_error surface_written;
    if (!r.excavation_grid.empty()) {
        scene.begin_group("Excavation");
        grid_surface_element e;
        e.name = "Excavation";
        e.grid_file = r.excavation_grid;
        e.perimeter = false;
        e.skirt = r.skirt;
        e.scheme_code = 1;
        e.colour1 = 8421376;
        e.minimum = 0;
        e.maximum = 0;
        surface_written = scene.write_grid_surface(e);
        scene.end_group("Excavation");
    }
    const io_error finished = scene.finish();
    // The scene is finished even after a failed element, and the earliest failure is the one
    // returned.
    return written.failed() ? written : surface_written.failed() ? surface_written : finished;
}

io_error show_ore_scene(const ore_scene_request& r)
{
    v3d_object scene;
    g_scene_writer = &scene;
    if (scene.error().failed()) return scene.finish();
    const io_error written = scene.write_solid_model(scene_solid(r.model_file, true, r.voxel_style, 1, 0.5, 1));
    const io_error finished = scene.finish();
    return written.failed() ? written : finished;
}

// Returns the report's file name, or an empty string after a failure that has already been told.
// An aborted search, or one without a suitable model, still goes on to the report, with the
// figures of the last completed pass.
std::string extraction_object::Run(run_context& context)
{
    const extract_solid_options& o = options;
    result = extract_pit(o.input_grid, o.input_model, o.output_grid, o.output_model, o.settings, context);
    // extract_pit has already shown this message, whereas a failed pass is told only below.
    if (result.outcome == pit_outcome::slope_refused) return {};
    if (result.outcome == pit_outcome::failed) {
        context.error(result.error);
        return {};
    }
    // A scene or map needs the files of a completed pass.
    if (result.passes > 0) {
        if (o.include_block_diagram) {
            pit_scene_request request;
            request.model_file = o.output_model;
            request.isosurface = o.isosurface;
            request.voxel_style = o.voxel_style;
            request.threshold_min = o.settings.threshold_min;
            request.threshold_max = o.settings.threshold_max;
            request.excavation_grid = o.output_grid;
            request.skirt = o.skirt;
            // A scene that fails is reported but does not stop the run; the map and the report
            // still follow.
            if (io_error e = show_pit_scene(request)) context.error(e);
        }
        if (o.create_diagram) show_grid_map(nullptr, o.two_d != 0, o.output_grid);
    }
    context.status("Generating report ...");
    const std::string file = user_folder + "Untitled.Txt";
    // The writer returns the reason as text, and an empty text means success.
    const std::string failure = write_file_safely(file, pit_report_text(result.results, o.settings, o.report));
    if (!failure.empty()) {
        context.error("Cannot create file \"" + file + "\". " + failure);
        return {};
    }
    // Opening the report is optional: without the hook the file is only written.
    if (gridding_hooks().open_document) gridding_hooks().open_document(file);
    return file;
}

// Success is judged by the report's name alone, so a failed scene does not make the command fail.
io_error run_extract_solid(const extract_solid_options& options, run_context& context)
{
    extraction_object extraction(options);
    // Each failure has been told; the report is the last step.
    return extraction.Run(context).empty() ? told_failure() : io_error{};
}
