#pragma once
// LITH_VOLUME and STRAT_VOLUME: the voxels, volume, mass and share of
// every lithology or stratigraphy unit in the elevation intervals of a
// unit model (every voxel holds its unit's G-value), tabulated in the
// utilities datasheet.
#include <cstdint>
#include <string>
#include <vector>

#include "core/io_error.h"
#include "gridtools/solid_tool_options.h"

class datasheet_grid;
class run_context;
class solid_model_object;

// One unit of the list: name (at most 80 characters), G-value, density.
struct volume_unit {
    std::string name;
    double g_value = 0;
    double density = 0;
};
// The entry that collects every voxel matching no unit.
volume_unit undefined_volume_unit();

// An elevation interval, top above bottom.
struct volume_interval {
    double top = 0, bottom = 0;
    friend bool operator==(const volume_interval&, const volume_interval&) = default;
};

// One (unit, interval) cell of the result.
struct volume_cell {
    int64_t nodes = 0;
    double volume = 0, mass = 0, percent = 0;
};

// The keys of section LITH_VOLUME or STRATVOL.
struct unit_volume_options {
    std::string input_file;
    bool show_nodes = true, show_volume = true, show_mass = true, show_percent = true;
    std::string elevation_suffix, node_suffix, volume_suffix, mass_suffix, percent_suffix;
    bool all_layers = false;
    double top_elevation = 0, base_elevation = 0, interval = 0;
    int decimals = 2;
    bool show_all_units = true, sort_by_name = true;  // lithology only
};

// With all_layers one interval per voxel level, the top level first,
// each the level's slab (centre +- z spacing / 2). Otherwise from
// TOP_ELEVATION down in steps of INTERVAL while the next top is still
// above BASE_ELEVATION, so the last interval may reach below the base.
// Fixed intervals need an INTERVAL above 0: empty otherwise.
std::vector<volume_interval> volume_intervals(const solid_model_object& model, const unit_volume_options& options);
// The refusal of fixed intervals that would give more than 100,000 rows
// (an interval tiny against TOP_ELEVATION - BASE_ELEVATION), before any
// work; empty when the intervals are fine or all layers are asked for.
std::string fixed_volume_interval_error(const unit_volume_options& options);

// cells[interval][slot], one slot per unit and the last for the voxels
// matching none (units must end with the undefined entry). A level
// counts in an interval with the part of its slab inside it; a voxel
// belongs to every unit whose G-value lies within 0.0001 of it, else to
// the last slot (mass 0). Percentages of an interval's volume, when it
// has any.
using volume_table = std::vector<std::vector<volume_cell>>;
volume_table unit_volume_cells(const solid_model_object& model, const std::vector<volume_unit>& units,
                               const std::vector<volume_interval>& intervals, run_context& context);

// The datasheet's rows, row 0 the titles, each row's texts from column 1:
// "MaxZ", "MinZ", the unit names, "Total"; one row per kind switched on
// for every interval (its first row with the interval's top and bottom);
// then "Total:" and the sums over all intervals.
std::vector<std::vector<std::string>> unit_volume_rows(const std::vector<volume_unit>& units,
                                                       const std::vector<volume_interval>& intervals,
                                                       const volume_table& cells,
                                                       const unit_volume_options& options);

class solid_volumetrics_object {
public:
    virtual ~solid_volumetrics_object() = default;
    // Loads INPUT_FILE, computes the table and writes it into the grid
    // from row 0; a model that does not load or intervals that are
    // refused fail it, and nothing is written.
    io_error Run(datasheet_grid& grid, run_context& context);

    const unit_volume_options options;
    // The units in order, the undefined entry last.
    std::vector<volume_unit> units;

protected:
    explicit solid_volumetrics_object(const unit_volume_options& settings);
};

// Units from the project's LithType rows (SHOW_ALL_UNITS, SORT_BY_NAME
// for Name, else G-Value).
class lithmod_volumetrics_object : public solid_volumetrics_object {
public:
    lithmod_volumetrics_object(const unit_volume_options& settings, run_context& context);
};

// Units from the stratigraphy type cache, in G-value order.
class stratmod_volumetrics_object : public solid_volumetrics_object {
public:
    explicit stratmod_volumetrics_object(const unit_volume_options& settings);
};

io_error report_lith_volumes(const unit_volume_options& options, datasheet_grid& grid, run_context& context);
io_error report_strat_volumes(const unit_volume_options& options, datasheet_grid& grid, run_context& context);

// Registers both under their ids (gridtools/routine_ids.h).
void register_unit_volume_routines();
