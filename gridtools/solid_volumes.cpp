/*
 * Measures how much of a voxel model each unit fills, one elevation interval at a time, and writes
 * the result as a text table into a datasheet. A derived constructor fills the unit list and
 * closes it with the undefined entry; Run then loads the model, checks the interval settings and
 * hands intervals, cells and finished rows from one free function to the next. These functions
 * share no state but rely on matching positions: cells[n] belongs to intervals[n] and slot u to
 * units[u]. The grid is touched only once all the texts are ready.
 */
#include "gridtools/solid_volumes.h"

#include <algorithm>
#include <cmath>
#include <exception>
#include <memory>

#include "boreholedb/data_module.h"
#include "commands/program_routines.h"
#include "commands/strat_type_cache.h"
#include "core/error_object.h"
#include "core/number_text.h"
#include "core/run_context.h"
#include "core/solid_model.h"
#include "gridtools/routine_ids.h"
#include "gridtools/sheet_access.h"
#include "platform/record_set.h"

namespace {

// A voxel belongs to a unit whose G-value lies this close to it.
constexpr double unit_match_tolerance = 0.0001;
constexpr size_t unit_name_length = 80;

volume_unit unit_of(std::string name, double g_value, double density)
{
    // Only longer names are resized, because resize would pad a shorter one with null characters.
    if (name.size() > unit_name_length) name.resize(unit_name_length);
    return {std::move(name), g_value, density};
}

// A number of the table: DECIMALS decimals, then a blank and the kind's
// suffix when it has one.
std::string table_number(const unit_volume_options& o, double value, const std::string& suffix)
{
    std::string text = format_real(o.decimals, value);
    if (!suffix.empty()) text += " " + suffix;
    return text;
}

// The kinds of row in table order: nodes, volume, mass, percent.
enum class volume_kind { nodes, volume, mass, percent };

// Node counts become doubles so that every kind goes through the same totalling and number
// formatting.
double cell_value(const volume_cell& c, volume_kind kind)
{
    switch (kind) {
    case volume_kind::nodes: return double(c.nodes);
    case volume_kind::volume: return c.volume;
    case volume_kind::mass: return c.mass;
    case volume_kind::percent: return c.percent;
    }
    return 0;
}

// The order here sets the row order both within an interval and in the closing sums. With every
// kind off, only the titles and "Total:" remain.
std::vector<std::pair<volume_kind, std::string>> shown_kinds(const unit_volume_options& o)
{
    std::vector<std::pair<volume_kind, std::string>> kinds;
    if (o.show_nodes) kinds.emplace_back(volume_kind::nodes, o.node_suffix);
    if (o.show_volume) kinds.emplace_back(volume_kind::volume, o.volume_suffix);
    if (o.show_mass) kinds.emplace_back(volume_kind::mass, o.mass_suffix);
    if (o.show_percent) kinds.emplace_back(volume_kind::percent, o.percent_suffix);
    return kinds;
}

} // namespace

// The G-value -1 is not used for matching, since the search stops before the last slot; the
// density 0 keeps the mass of this entry at 0.
volume_unit undefined_volume_unit() { return {"Undefined", -1, 0}; }

std::vector<volume_interval> volume_intervals(const solid_model_object& m, const unit_volume_options& o)
{
    std::vector<volume_interval> intervals;
    if (o.all_layers) {
        const double half = m.z_spacing / 2;
        for (int32_t k = m.nz - 1; k >= 0; --k) {
            const double centre = m.z_of_layer(k);
            // With a spacing of 2, a level centred on 101 gives the interval 102 to 100.
            intervals.push_back({centre + half, centre - half});
        }
        return intervals;
    }
    // The negated comparison also turns away a NaN interval. Infinite elevations must not reach
    // the loop below, whose end test depends on them.
    if (!(o.interval > 0) || !std::isfinite(o.top_elevation) || !std::isfinite(o.base_elevation)) return intervals;
    // Counted from the top, so that long runs of steps do not drift.
    for (int64_t n = 0;; ++n) {
        const double top = o.top_elevation - double(n) * o.interval;
        intervals.push_back({top, top - o.interval});
        // Tested after the push, so there is at least one interval even when the base is not below
        // the top. From 100 to 75 by 10 gives 100-90, 90-80 and 80-70, then stops because 70 is
        // not above 75.
        if (!(top - o.interval > o.base_elevation)) break;
    }
    return intervals;
}

std::string fixed_volume_interval_error(const unit_volume_options& o)
{
    // An interval of 0 or less is not reported here, which keeps the division below valid; Run
    // rejects it beforehand with its own message.
    if (o.all_layers || !(o.interval > 0)) return {};
    constexpr double most_intervals = 100000;
    // Kept as a double because a tiny interval can give a quotient beyond any integer type. From
    // 1000 to 0 by 0.001 is 1,000,000 steps and is refused.
    const double steps = (o.top_elevation - o.base_elevation) / o.interval;
    if (steps <= most_intervals) return {};
    return "Error: The elevation interval " + format_real(6, o.interval) + " from " + format_real(6, o.top_elevation) +
           " down to " + format_real(6, o.base_elevation) +
           " gives more than 100,000 intervals. Choose a larger interval.";
}

volume_table unit_volume_cells(const solid_model_object& m, const std::vector<volume_unit>& units,
                               const std::vector<volume_interval>& intervals, run_context& context)
{
    const size_t slot_count = units.size();
    volume_table cells(intervals.size(), std::vector<volume_cell>(slot_count));
    // Without units there is no last slot, and slot_count - 1 would wrap around.
    if (slot_count == 0) return cells;
    const size_t last = slot_count - 1;
    const double half = m.z_spacing / 2;
    // Negative counts are raised to 0 first, as the cast would turn them into huge sizes.
    const size_t columns = size_t(std::max(m.nx, 0)) * size_t(std::max(m.ny, 0));
    for (size_t n = 0; n < intervals.size(); ++n) {
        const volume_interval& in = intervals[n];
        context.status("Computing " + format_real(6, in.top) + " to " + format_real(6, in.bottom) +
                       " volumetrics...");
        std::vector<volume_cell>& row = cells[n];
        for (int32_t k = 0; k < m.nz && m.has_voxels(); ++k) {
            const double slab_top = m.z_of_layer(k) + half, slab_bottom = m.z_of_layer(k) - half;
            // Strict comparisons leave out a slab that merely touches the interval, which would
            // otherwise add nodes with no volume.
            if (!(slab_bottom < in.top && slab_top > in.bottom)) continue;
            // A slab from 102 to 100 in an interval from 110 to 101 counts with thickness 1. A
            // slab cut by a boundary adds its nodes to both intervals, but its volume is divided
            // between them.
            const double thickness = std::min(slab_top, in.top) - std::max(slab_bottom, in.bottom);
            const double cell_volume = m.x_spacing * m.y_spacing * thickness;
            for (size_t c = 0; c < columns; ++c) {
                // The levels of one column lie next to each other: with nz 10, level 4 of column 3
                // is at index 34.
                const double v = m.voxels[c * size_t(m.nz) + size_t(k)];
                bool matched = false;
                // There is no break after a match, so units sharing a G-value each count the
                // voxel, and the total below includes its volume once for each.
                for (size_t u = 0; u < last; ++u)
                    if (std::fabs(v - units[u].g_value) < unit_match_tolerance) {
                        ++row[u].nodes;
                        row[u].volume += cell_volume;
                        matched = true;
                    }
                // A NaN voxel lands here too, since every comparison with it is false.
                if (!matched) {
                    ++row[last].nodes;
                    row[last].volume += cell_volume;
                }
            }
        }
        double total = 0;
        for (size_t u = 0; u < slot_count; ++u) {
            row[u].mass = row[u].volume * units[u].density;
            total += row[u].volume;
        }
        // An interval that meets no voxels keeps its percentages at 0 instead of dividing by 0.
        if (total > 0)
            for (volume_cell& c : row) c.percent = c.volume / total * 100;
        context.progress(double(n + 1) / double(intervals.size()));
    }
    return cells;
}

std::vector<std::vector<std::string>> unit_volume_rows(const std::vector<volume_unit>& units,
                                                       const std::vector<volume_interval>& intervals,
                                                       const volume_table& cells, const unit_volume_options& o)
{
    const size_t slot_count = units.size();
    std::vector<std::vector<std::string>> rows;
    std::vector<std::string> titles{"MaxZ", "MinZ"};
    for (const volume_unit& u : units) titles.push_back(u.name);
    titles.push_back("Total");
    rows.push_back(std::move(titles));

    const auto kinds = shown_kinds(o);
    std::vector<volume_cell> sums(slot_count);
    for (size_t n = 0; n < intervals.size() && n < cells.size(); ++n) {
        // Percentages are left out of the sums because shares of different intervals do not add
        // up.
        for (size_t u = 0; u < slot_count; ++u) {
            sums[u].nodes += cells[n][u].nodes;
            sums[u].volume += cells[n][u].volume;
            sums[u].mass += cells[n][u].mass;
        }
        bool first = true;
        for (const auto& [kind, suffix] : kinds) {
            // Two elevations, the units and the total: 3 units make 6 texts. The elevations stay
            // empty after the first kind.
            std::vector<std::string> row(slot_count + 3);
            if (first) {
                row[0] = table_number(o, intervals[n].top, o.elevation_suffix);
                row[1] = table_number(o, intervals[n].bottom, o.elevation_suffix);
                first = false;
            }
            double total = 0;
            for (size_t u = 0; u < slot_count; ++u) {
                const double v = cell_value(cells[n][u], kind);
                row[u + 2] = table_number(o, v, suffix);
                total += v;
            }
            row[slot_count + 2] = table_number(o, total, suffix);
            rows.push_back(std::move(row));
        }
    }

    rows.push_back({"Total:"});
    double grand_volume = 0;
    for (const volume_cell& s : sums) grand_volume += s.volume;
    for (const auto& [kind, suffix] : kinds) {
        std::vector<std::string> row(slot_count + 3);
        double total = 0;
        for (size_t u = 0; u < slot_count; ++u) {
            double v = cell_value(sums[u], kind);
            // Recomputed from the summed volumes: 30 of 40 and 10 of 160 are 75 and 6.25 percent,
            // but 40 of 200 overall is 20.
            if (kind == volume_kind::percent) v = grand_volume > 0 ? sums[u].volume / grand_volume * 100 : 0;
            row[u + 2] = table_number(o, v, suffix);
            total += v;
        }
        if (kind == volume_kind::percent)
            row.pop_back();
        else
            row[slot_count + 2] = table_number(o, total, suffix);
        rows.push_back(std::move(row));
    }
    return rows;
}

solid_volumetrics_object::solid_volumetrics_object(const unit_volume_options& settings) : options(settings) {}

io_error solid_volumetrics_object::Run(datasheet_grid& grid, run_context& context)
{
    solid_model_object model;
    if (io_error e = model.load_from_file(options.input_file)) return e;
    // Checked here because volume_intervals would just return an empty list, giving a table
    // without measurements.
    if (!options.all_layers && !(options.interval > 0))
        return {io_error_code::bad_value, "Error: The elevation interval must be greater than 0."};
    // Must come before volume_intervals, which would otherwise build the oversized list.
    if (const std::string refused = fixed_volume_interval_error(options); !refused.empty())
        return {io_error_code::too_large, refused};
    const std::vector<volume_interval> intervals = volume_intervals(model, options);
    const volume_table cells = unit_volume_cells(model, units, intervals, context);
    const auto rows = unit_volume_rows(units, intervals, cells, options);
    for (size_t r = 0; r < rows.size(); ++r)
        for (size_t c = 0; c < rows[r].size(); ++c)
            if (!rows[r][c].empty() || r == 0) write_sheet_cell(grid, int(c) + 1, int(r), rows[r][c]);
    mark_sheet_changed(grid);
    return {};
}

lithmod_volumetrics_object::lithmod_volumetrics_object(const unit_volume_options& settings, run_context& context)
    : solid_volumetrics_object(settings)
{
    try {
        // Without an open project database the list holds just the undefined entry, and every
        // voxel is counted there.
        if (dm && dm->connection().is_open()) {
            std::unique_ptr<db_record_set> rows =
                dm->OpenLithTypes(options.show_all_units ? 1 : 0, options.sort_by_name ? "Name" : "G-Value");
            if (rows)
                for (rows->first(); !rows->eof(); rows->next())
                    units.push_back(unit_of(rows->field("Name").as_text(), rows->field("G-Value").as_real(),
                                            rows->field("Density").as_real()));
        }
    } catch (const std::exception& e) {
        // Units read before the exception stay in the list, and the run goes on with them.
        context.status(e.what());
    }
    // Placed after the try block so that the list ends with this entry even when reading fails;
    // unit_volume_cells treats the last slot as the catch-all.
    units.push_back(undefined_volume_unit());
}

stratmod_volumetrics_object::stratmod_volumetrics_object(const unit_volume_options& settings)
    : solid_volumetrics_object(settings)
{
    // The cache has to be loaded before the loop walks it, and its order becomes the column order.
    load_strat_type_cache();
    for (const StratTypeRecord& t : strat_type_cache()) units.push_back(unit_of(t.name, t.g_value, t.density));
    units.push_back(undefined_volume_unit());
}

io_error report_lith_volumes(const unit_volume_options& options, datasheet_grid& grid, run_context& context)
{
    // The constructor gathers the units, so each call works with a list of its own.
    lithmod_volumetrics_object volumes(options, context);
    return volumes.Run(grid, context);
}

io_error report_strat_volumes(const unit_volume_options& options, datasheet_grid& grid, run_context& context)
{
    stratmod_volumetrics_object volumes(options);
    return volumes.Run(grid, context);
}

void register_unit_volume_routines()
{
    register_routine(routine::report_lith_volumes, report_lith_volumes);
    register_routine(routine::report_strat_volumes, report_strat_volumes);
}
