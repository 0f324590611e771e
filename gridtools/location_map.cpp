// The borehole location map.
#include "gridtools/location_map.h"

#include <algorithm>
#include <exception>
#include <memory>
#include <optional>
#include <stdexcept>
#include <vector>

#include "boreholedb/borehole_path.h"
#include "boreholedb/data_module.h"
#include "boreholedb/project_dimensions.h"
#include "core/error_report.h"
#include "core/geometry.h"
#include "commands/declared_options.h"
#include "core/number_text.h"
#include "core/run_context.h"
#include "gridding/control_points.h"
#include "gridding/engine_options.h"
#include "gridding/grid_dimensions.h"
#include "gridding/grid_map.h"
#include "gridding/make_grid.h"
#include "gridtools/background_layer.h"
#include "gridtools/cell_map.h"
#include "gridtools/colour_fill_layer.h"
#include "gridtools/contour_grid.h"
#include "gridtools/contour_intervals.h"
#include "gridtools/fault_map.h"
#include "plotfile/diagram_writer.h"

namespace {

// One row of the borehole list, read before any path is built (building a
// path may recompute a borehole's coordinates and re-open the list).
struct collar_row {
    int64_t id = 0;
    std::string name;
    double easting = 0, northing = 0, elevation = 0, total_depth = 0;
    bool enabled = false;
    int32_t symbol = 0;
    int32_t colour = 0;
};

// Copies the whole borehole list out of the data module's shared record set, moving that set's
// cursor to the end on the way. Disabled boreholes are included, so each caller has to skip them
// itself. Without a data module, or with the set closed, the list is empty.
std::vector<collar_row> borehole_rows()
{
    std::vector<collar_row> rows;
    if (!dm) return rows;
    db_record_set& q = dm->qLocation;
    if (!q.active()) return rows;
    for (q.first(); !q.eof(); q.next()) {
        collar_row r;
        r.id = q.field("BhId").as_integer();
        r.name = q.field("Name").as_text();
        r.easting = q.field("Easting").as_real();
        r.northing = q.field("Northing").as_real();
        r.elevation = q.field("Elevation").as_real();
        r.total_depth = q.field("TotalDepth").as_real();
        r.enabled = q.field("Enabled").as_boolean();
        r.symbol = static_cast<int32_t>(q.field("SymbolTypeId").as_integer());
        r.colour = static_cast<int32_t>(q.field("Color").as_integer());
        rows.push_back(std::move(r));
    }
    return rows;
}

// A failure of a layer: its text is shown once the drawing has stopped.
struct map_failure : std::runtime_error {
    using std::runtime_error::runtime_error;
};

} // namespace

namespace {

using borehole_map_row = option_field<borehole_map_options>;
// One row ties a settings section and key to the member that receives its value. Both the reader
// and the registration below walk this table, so a new key is added here once and both pick it up.
constexpr borehole_map_row borehole_map_fields[] = {
    {"BOREHOLE_MAP", "INCLUDE_SYMBOLS", &borehole_map_options::include_symbols},
    {"BOREHOLE_MAP", "SYMBOL_SIZE", &borehole_map_options::symbol_size},
    {"BOREHOLE_MAP", "SYMBOL_THICKNESS", &borehole_map_options::symbol_thickness},
    {"BOREHOLE_MAP", "INCLUDE_TITLES", &borehole_map_options::include_titles},
    {"BOREHOLE_MAP", "TITLE_FONT", &borehole_map_options::title_font},
    {"BOREHOLE_MAP", "INCLUDE_TRACES", &borehole_map_options::include_traces},
    {"BOREHOLE_MAP", "TRACE_LTYPE", &borehole_map_options::trace_line_type},
    {"BOREHOLE_MAP", "SURFACE_CONTOURS", &borehole_map_options::surface_contours},
    {"BOREHOLE_MAP", "GRID_NAME", &borehole_map_options::grid_name},
    {"CONTOURS", "INCLUDE_CONTOURS", &borehole_map_options::include_contours},
    {"COLORFILL", "INCLUDE_COLORFILL", &borehole_map_options::include_colorfill},
    {"2D_COLOR_LEGEND", "ACTIVE", &borehole_map_options::legend_active},
    {"FAULTMAP", "INCLUDE", &borehole_map_options::include_faults},
    {"CELLMAP", "INCLUDE", &borehole_map_options::include_cells},
};

// Registered during static initialization, before any map is made. The lambda builds the key list
// from the same table that the reader uses, so the declared keys cannot drift from those that are
// read.
const option_table_registration borehole_map_table("borehole map", [] {
    std::vector<declared_key> keys;
    append_declared_keys(keys, borehole_map_fields);
    return keys;
});

} // namespace

// The table fills only the plain keys. The interval, contour and diagram size groups have readers
// of their own and are added afterwards, since assigning the table's result first would otherwise
// overwrite them.
borehole_map_options read_borehole_map_options()
{
    borehole_map_options o = read_table(borehole_map_fields);
    o.intervals = read_interval_confirmation_options();
    o.contours = read_contour_layer_options();
    o.diagram_size = read_diagram_size_options();
    return o;
}

// Scales this object's own copy of the options, once. With a project size of 5000 and a symbol
// size of 2, the factor is 50 and the symbol becomes 100 map units wide. Options taken back out of
// a map object are already scaled and must not be passed in again.
wellmap_object::wellmap_object(const borehole_map_options& options, run_context& context)
    : borehole_map_options(options), context_(&context)
{
    project_size = project_diagram_size(diagram_size);
    symbol_size *= project_size * 0.01;
    title_font.height *= project_size * 0.01;
    context.status("Project Range = " + format_real(6, project_size));
}

wellmap_object::wellmap_object() : wellmap_object(read_borehole_map_options(), program_run_context()) {}

// Grids the collar elevations and draws the chosen layers on that grid. False means that one of
// the preparing steps ended without a grid to draw; failures of the drawing steps are thrown as
// map_failure, which make_map reports.
bool wellmap_object::draw_surface(g_object& plot)
{
    if (!dm || dm->EnabledBoreholeCount() == 0) throw map_failure("Unable to extract XYZ data from borehole locations.");
    control_points.clear();
    // Start values beyond any real coordinate, so the first enabled collar replaces both ends of
    // each range.
    x_min = y_min = z_min = 1e27;
    x_max = y_max = z_max = -1e27;
    for (const collar_row& r : borehole_rows()) {
        if (!r.enabled) continue;
        control_points.push_back({r.easting, r.northing, r.elevation});
        x_min = std::min(x_min, r.easting);
        x_max = std::max(x_max, r.easting);
        y_min = std::min(y_min, r.northing);
        y_max = std::max(y_max, r.northing);
        z_min = std::min(z_min, r.elevation);
        z_max = std::max(z_max, r.elevation);
    }
    // Copies are handed to the dimensioning, so the members keep the collars' own ranges whatever
    // happens to the arguments.
    double gx0 = x_min, gx1 = x_max, gy0 = y_min, gy1 = y_max;
    const std::optional<grid_dimensions> dims =
        set_grid_dimensions(read_grid_size_options(), *context_, control_points, gx0, gx1, gy0, gy1);
    if (!dims) return false;
    // The intervals are settled on the elevation range of all enabled collars, before declustering
    // can drop any of them.
    const std::optional<suggested_intervals> confirmed = confirm_contour_intervals(intervals, z_min, z_max);
    if (!confirmed) return false;
    // The lines are traced at the intervals the confirmation settled on.
    contour_layer_options contour_lines = contours;
    // Changes only the local copy; the contour options held by the object stay as they were read.
    take_confirmed_intervals(contour_lines, *confirmed);
    // Thins the points in place, after the grid dimensions were taken from the full set, so the
    // map extent does not depend on the declustering.
    if (!decluster_points(control_points, read_decluster_switch_options(), *context_)) return false;
    if (control_points.empty())
        throw map_failure("Unable to generate surface for Wellmap.  Only " + std::to_string(control_points.size()) +
                          " point(s) after declustering.");
    // The generator is passed on only when one has been set; an empty one selects the overload
    // without it.
    const bool gridded = random ? make_grid(grid_name, *dims, random) : make_grid(grid_name, *dims);
    if (!gridded) throw map_failure("Unable to create the grid: " + grid_name);
    context_->status("Wellmap/1");
    // The fill goes first because it covers areas; contours, faults and cell values are then drawn
    // over it. Its elevation range is the one make_map later gives the legend, so both must keep
    // using z_min and z_max.
    if (include_colorfill && !draw_grid_color_fill_range(grid_name, plot, z_min, z_max))
        throw map_failure("Unable to create color contours");
    context_->status("Wellmap/2");
    if (include_contours) {
        // Two outcomes count as failure here: an error in the result, and a clean result whose
        // value is false.
        const io_result<bool> traced = draw_grid_contours(contour_lines, grid_name, plot, *context_);
        if (!traced.ok() || !traced.value) throw map_failure("Unable to create contour lines.");
    }
    context_->status("Wellmap/3");
    if (include_faults && !draw_fault_map(grid_name, plot)) throw map_failure("Unable to create fault map.");
    context_->status("Wellmap/4");
    if (include_cells && !draw_cell_map(grid_name, plot)) throw map_failure("Unable to create cell map");
    return true;
}

// Works from a finished copy of the rows, because building a path inside the loop may move or
// re-open the record set. For each hole the trace is drawn first, then the symbol over it, then
// the title.
void wellmap_object::draw_boreholes(g_object& plot)
{
    const std::vector<collar_row> rows = borehole_rows();
    const int total = dm ? dm->BoreholeCount() : 0;
    int done = 0;
    for (const collar_row& r : rows) {
        // Counted before the disabled holes are skipped, since the total counts them too;
        // otherwise the progress would stop short of 1.
        ++done;
        if (!r.enabled) continue;
        // Holes whose path kind is 1 get no trace. The data module needs no check here: without it
        // there are no rows.
        if (include_traces && PathKindFromSurvey(dm->connection(), r.id) != 1) {
            const std::unique_ptr<TWorm> path = CreateBoreholePath(*dm, r.id);
            TPathStation bottom;
            path->PositionAtDepth(bottom, r.total_depth);
            if (path->mode() == TWorm::straight) {
                plot.write_line(-1, trace_line_type, r.easting, r.northing, bottom.X, bottom.Y, true);
            } else if (path->mode() == TWorm::resampled) {
                // The plot's point list is shared by its polylines, so points left from the
                // previous hole must go first.
                plot.points.Clear();
                TPathStation station;
                for (int k = 0; k < path->StationCount(); ++k) {
                    path->GetStation(k, station);
                    // Stations at or below the total depth are left out and the interpolated
                    // bottom closes the line. With stations at 0, 50, 100 and 150 and a total
                    // depth of 120, the trace runs through 0, 50 and 100 and ends at 120. The
                    // strict comparison avoids a doubled last point.
                    if (station.Depth < r.total_depth) plot.points.Add({station.X, station.Y});
                }
                plot.points.Add({bottom.X, bottom.Y});
                polyline_fields fields;
                fields.Caption.clear();
                plot.write_polyline(-1, trace_line_type, fields, true);
            }
        }
        if (include_symbols) {
            symbol_fields symbol;
            // Clamped before narrowing to 16 bits: 70000 becomes 65535 instead of wrapping to
            // 4464, and a negative type becomes 0.
            symbol.Index = static_cast<uint16_t>(std::clamp(r.symbol, 0, 65535));
            symbol.Width = symbol_size;
            symbol.Height = symbol_size;
            symbol.Angle = 0;
            symbol.Line = TLineTypeRec{0, symbol_thickness, r.colour};
            plot.write_symbol(-1, {r.easting, r.northing}, symbol, true);
        }
        if (include_titles) {
            double x = 0, y = 0;
            // The title is anchored 0.75 symbol sizes from the collar, along its own angle. For a
            // symbol of 100 units that is 75 from the centre, 25 beyond the symbol's half width.
            point_at_azimuth(x, y, r.easting, r.northing, title_font.angle, 0.75 * symbol_size);
            double angle = title_font.angle;
            int32_t alignment = 0;
            // Text at 180 degrees or more would read upside down, so it is turned by half a circle
            // and given the other alignment: 225 becomes 45 with alignment 2. The anchor was
            // computed from the unturned angle and stays on the requested side.
            if (angle >= 180) {
                angle -= 180;
                alignment = 2;
            }
            plot.write_label(-1, alignment, x, y, angle, title_font.height, 0, title_font.colour, false, 0xFFFFFF,
                             r.name);
        }
        if (total > 0) context_->progress(double(done) / total);
    }
}

// The order is the stacking order: the background lies lowest, then the surface, and the boreholes
// stay visible on top.
bool wellmap_object::draw_layers(g_object& plot)
{
    draw_background_bitmap(plot);
    if (surface_contours && !draw_surface(plot)) return false;
    draw_boreholes(plot);
    return true;
}

bool wellmap_object::make_map()
{
    context_->status("Creating borehole location map ...");
    std::unique_ptr<diagram_object> plot;
    try {
        // Creating the plot may throw; no plot exists then, so there is nothing to finish.
        plot = std::make_unique<diagram_object>(1, "WellMap");
    } catch (const std::exception& e) {
        context_->error(e.what());
        return false;
    }
    bool drawn = false;
    try {
        drawn = draw_layers(*plot);
    } catch (const std::exception& e) {
        // Receives map_failure and any other standard exception from the layers. A cancelled
        // dialog does not come this way, which is why it ends without a message.
        context_->error(e.what());
    }
    if (!drawn) {
        plot->finish(false, false, 1.0);
        return false;
    }
    plot->write_map_border();
    // The ranges are filled only by draw_surface, so the legend depends on the surface having been
    // drawn in this run.
    if (surface_contours && include_colorfill && legend_active) write_map_color_legend(*plot, z_min, z_max);
    plot->finish(true, true, 1.0);
    return true;
}

bool run_borehole_map(const borehole_map_options& options, run_context& context)
{
    wellmap_object map(options, context);
    return map.make_map();
}
