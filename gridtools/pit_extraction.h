#pragma once
// EXTRACT_SOLID: an open pit over an ore body. The voxels of a grade
// model whose grade lies in the target range are ore; everything inside
// the inverted cone of the maximum pit slope above an ore voxel is dug
// out (floating cones); the excavation surface, the ore and overburden
// volumes and the stripping ratio follow. With optimisation the design is
// repeated with an ever shallower maximum depth until the stripping ratio
// is acceptable.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "core/io_error.h"

class run_context;

// The working classes of a pass, one a voxel.
enum pit_class : uint8_t {
    pit_buffer = 1,    // a non-ore voxel next to ore
    pit_target = 2,    // ore
    pit_waste = 3,     // waste left in place
    pit_excavated = 4, // excavated waste (overburden)
    pit_air = 5,       // above the ground surface
    pit_too_deep = 6,  // below the maximum depth
};

// The inclination of the vector (dx, dy, dz) in degrees: arcsin(dz /
// length), -90 straight down, 0 for a zero vector.
double pit_inclination(double dx, double dy, double dz);

// The class codes over a model's lattice, in the model's voxel order
// (voxel (i, j, k) at (i * ny + j) * nz + k; layer 0 the bottom).
struct pit_lattice {
    int32_t nx = 0, ny = 0, nz = 0;
    double x_min = 0, y_min = 0, z_min = 0;
    double x_spacing = 1, y_spacing = 1, z_spacing = 1;
    std::vector<uint8_t> classes;
    std::size_t index(int32_t i, int32_t j, int32_t k) const
    {
        return (std::size_t(i) * std::size_t(ny) + std::size_t(j)) * std::size_t(nz) + std::size_t(k);
    }
};

// The floating cones: every voxel Q at or above an apex P (class 2 or 1),
// not ore, whose inclination from Q to P (node coordinates) is at most
// max_slope becomes 4 (P itself never). Apexes are visited by X slice; between slices
// slice_done(fraction) is called and a true answer stops the marking
// (the result is then false). With within_cones each apex looks only at
// the box of its own cone, level by level (horizontal reach = height /
// tan |slope|) with the exact inclination test inside, and the apexes of a
// slice run in parallel; without it every apex is compared with every
// voxel at or above its level. Both give the same classes.
bool mark_floating_cones(pit_lattice& lattice, double max_slope, bool within_cones = true,
                         const std::function<bool(double fraction)>& slice_done = {});

// The largest multiple of the bench height that does not exceed the
// elevation.
double bench_elevation(double elevation, double bench_height);

struct pit_settings {
    double threshold_min = 0, threshold_max = 0;
    bool max_depth_filter = false;
    double max_depth = 0;
    double max_slope = -45;
    bool add_benches = false;
    double bench_height = 0;
    bool add_buffer = false;
    bool optimize = false;
    double max_stripping_ratio = 0, depth_increment = 0;
};

// The results of a pass.
struct pit_results {
    double max_pit_depth = 0;
    double stripping_ratio = 0;
    double pit_volume = 0, ore_volume = 0, waste_in_place = 0, excavated_waste = 0, air_volume = 0;
};

enum class pit_outcome {
    designed,        // the last pass completed (its files written)
    slope_refused,   // MAX_SLOPE above 0: nothing computed
    no_model,        // optimisation ran out of depth: the previous pass remains
    aborted,         // the user stopped a pass: that pass saved nothing
    failed,          // an input did not load or does not match (the error says why)
};

struct pit_run {
    pit_outcome outcome = pit_outcome::designed;
    pit_results results;  // of the last completed pass
    int32_t passes = 0;   // completed passes
    io_error error;
};

// The optimiser: the passes over the surface grid and grade model, each
// writing the excavation grid and output model. Messages (a positive
// slope, no model meeting the criteria) are shown here; a load failure or
// a grid that does not lie on the model's x-y lattice comes back as the
// error and nothing is computed.
pit_run extract_pit(const std::string& surface_grid, const std::string& grade_model,
                    const std::string& excavation_grid, const std::string& output_model, const pit_settings& settings,
                    run_context& context);
// The same through the program's run context, for the benchmark.
pit_run extract_pit(const std::string& surface_grid, const std::string& grade_model,
                    const std::string& excavation_grid, const std::string& output_model, const pit_settings& settings);

// The report text (the lines of "Untitled.Txt").
struct pit_report_settings {
    std::string target_name, pit_name, length_units, mass_units, cutoff_units;
    double density = 1;
};
std::string pit_report_text(const pit_results& results, const pit_settings& settings,
                            const pit_report_settings& report);

// What the pit's 3D diagram shows.
struct pit_scene_request {
    std::string model_file;
    bool isosurface = false;
    int voxel_style = 1;
    double threshold_min = 0, threshold_max = 0;
    std::string excavation_grid;  // empty: no surface
    bool skirt = false;
};
// The ore model of IDATA_VOLUME as the isosurface "Solid" (level 0.5,
// colour scheme 1).
struct ore_scene_request {
    std::string model_file;
    int voxel_style = 1;
};
// The pit's and the ore's 3D diagrams, each in a new scene that is
// finished (starting the viewer); the first failure is returned. The pit:
// the model as the solid "Solid" over the threshold range (as voxels,
// filtered to 0.1 .. 1), and the excavation grid, when there is one, as
// the surface "Excavation". The ore: the model as the isosurface "Solid".
io_error show_pit_scene(const pit_scene_request& request);
io_error show_ore_scene(const ore_scene_request& request);

// EXTRACT_SOLID: the files and settings of section EXTRACT, and the
// diagrams of GENERIC_BLOCK_DIAGRAM and GRIDMAP.
struct extract_solid_options {
    std::string input_grid, input_model, output_grid, output_model;
    pit_settings settings;
    pit_report_settings report;
    bool include_block_diagram = false, isosurface = false;
    int32_t voxel_style = 1;
    bool skirt = false;
    bool create_diagram = false;
    int32_t two_d = 0;  // GRIDMAP 2D, a choice: 1 the 2D map
};
extract_solid_options read_extract_solid_options();

class extraction_object {
public:
    explicit extraction_object(const extract_solid_options& options);
    // The passes, the 3D scene, the map and the report; the report's
    // path, empty when none was written (the reason told through the
    // context).
    std::string Run(run_context& context);

    const extract_solid_options options;
    pit_run result;
};

// A refused slope, an input that does not load or a report that cannot be
// written fails it.
io_error run_extract_solid(const extract_solid_options& options, run_context& context);
