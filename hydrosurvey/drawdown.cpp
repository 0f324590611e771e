/*
 * Computes how far pumping lowers the water level with the Theis equation, either for one well as
 * a table and section diagram or for many wells summed on a grid. Both paths end in
 * drawdown_value, which works in feet, gallons per minute and gallons per day per foot, and
 * returns a status instead of showing messages, so the parallel grid loop can call it. The
 * calculator is loaded from options, handed to a form and stored again. The grid run reads wells,
 * fixes the dimensions, computes and saves the grid, then maps the saved file; each step relies on
 * members the one before it filled.
 */
#include "hydrosurvey/drawdown.h"

#include <omp.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <limits>

#include "commands/program_routines.h"
#include "core/error_object.h"
#include "core/general_routines.h"
#include "core/geometry.h"
#include "core/ini_store.h"
#include "core/message_box.h"
#include "core/number_text.h"
#include "core/run_context.h"
#include "core/services.h"
#include "core/settings_store.h"
#include "core/status.h"
#include "core/datasheet_grid.h"
#include "gridding/engine_options.h"
#include "gridding/grid_dimensions.h"
#include "gridding/grid_map.h"
#include "core/grid_object.h"
#include "gridding/grid_operations.h"
#include "hydrosurvey/routine_ids.h"
#include "plotfile/diagram_writer.h"

drawdown_services& drawdown_hooks() { return layer_services<drawdown_services>(); }

namespace {

// The largest power of e that extended precision holds.
constexpr long double largest_exponent = 11356;

const char* const power_limit_text =
    "Error: Attempting to take a number to a power greater than 11,356.\r\rCheck your storativity numbers to make "
    "sure that they are equal to or less than 0.1.";

// Only ok comes with a computed value. show_theis_failure says nothing for negligible, so callers
// that want the user told test theis_products_negligible beforehand.
enum class theis_status { ok, negligible, zero_u, power_limit };

// W(u) without messages.
theis_status well_function_value(long double u, long double& w)
{
    // Two approximations of the well function meet at u = 1: a logarithm with a polynomial below
    // it, a quotient of polynomials over u e^u from there on. For u = 0.01 the first gives 4.6052
    // - 0.5772 + 0.0100, about 4.038.
    if (u < 1) {
        // The logarithm of 0 is infinite, so this case must leave before the formula.
        if (u == 0) return theis_status::zero_u;
        w = -std::log(u) - 0.57721566L + 0.99999193L * u - 0.2499105L * u * u + 0.05519968L * u * u * u -
            0.00976004L * u * u * u * u + 0.00107857L * u * u * u * u * u;
        return theis_status::ok;
    }
    if (u > largest_exponent) return theis_status::power_limit;
    const long double n = u * u * u * u + 8.5733287401L * u * u * u + 18.059016973L * u * u + 8.6347608925L * u +
                          0.2677737343L;
    const long double d = u * u * u * u + 9.5733223454L * u * u * u + 25.6329561486L * u * u + 21.0996530827L * u +
                          3.9584969228L;
    // u e^u may overflow near the limit: W is then 0 to this precision.
    const long double ue = u * std::exp(u);
    // Where long double is no wider than double, the exponential already overflows at a u of about
    // 710, far below the limit tested above, and this check yields 0 there as well. At u = 1 the
    // quotient is 0.5963, and divided by e it gives 0.2194.
    w = std::isfinite(ue) ? n / d / ue : 0.0L;
    return theis_status::ok;
}

// The drawdown without messages.
theis_status drawdown_value(double& drawdown, double x, double y, double well_x, double well_y, double well_radius,
                            double rate, double tx, double ty, double storativity, double thickness, double duration)
{
    // Set first so that every early return leaves a drawdown of 0.
    drawdown = 0;
    const double tt = tx * ty;
    if (is_negligible(tt)) return theis_status::negligible;
    const double k = 114.6 / std::sqrt(tt);
    // Each squared offset is weighted by the transmissivity of the other direction. Divided by tx
    // * ty further down, that leaves dx²/tx + dy²/ty, so the cone reaches further along the more
    // transmissive axis.
    double v = (x - well_x) * (x - well_x) * ty + (y - well_y) * (y - well_y) * tx;
    if (v <= 0) {
        // On the well: the point at the well radius.
        const double d = well_radius * (1 / std::sqrt(2.0));
        // Equal offsets of radius/√2 lie exactly one radius away: for 0.5 each is 0.354 and their
        // squares add up to 0.25. Without this, u would be 0 at the well and the logarithm
        // undefined.
        v = d * d * ty + d * d * tx;
    }
    // Guards the division in the next step. theis_products_negligible repeats this test and the
    // one on tt, so the three must change together.
    if (is_negligible(duration * tt)) return theis_status::negligible;
    // With tx = ty = 10,000, storativity 0.0001, one day and a distance of 100 feet, v is 1e8 and
    // u is 0.000187. W is then about 8.007, and at 100 gallons per minute the drop is 0.01146 *
    // 100 * 8.007, about 9.18 feet.
    const long double u = 1.8701L * v * storativity / (duration * tt);
    long double w = 0;
    const theis_status s = well_function_value(u, w);
    if (s != theis_status::ok) return s;
    const double drop = static_cast<double>(w * k * rate);
    // Drawdowns are negative, measured downward from the static level; an aquifer of zero
    // thickness has none.
    drawdown = thickness == 0 ? 0 : -drop;
    return theis_status::ok;
}

// u = 0 is numbered error 256; it and a u beyond the power limit tell the
// power-limit message.
void show_theis_failure(theis_status s, run_context& context)
{
    if (s == theis_status::zero_u) context.numbered_error(256, "");
    if (s == theis_status::zero_u || s == theis_status::power_limit) context.error(power_limit_text);
}

// Both length factors follow the US survey foot of 1200/3937 metre and are reciprocals, so a
// length taken to feet and back keeps its value apart from rounding.
constexpr double feet_per_metre = 3.2808333333333333;
constexpr double metres_per_foot = 0.3048006096012192;
constexpr double gallons_per_litre = 0.264172;
// Turns the calculator's square metres per day into gallons per day per foot: 100 becomes
// 8,049.556.
constexpr double calculator_transmissivity_factor = 80.49556;
// The grid keeps its own factor from square metres per day.
constexpr double grid_transmissivity_factor = 80.412742525;

const char* const section = "DRAWDOWN";
// The order must match the edit indexes and the values array in load_settings, because all three
// are walked with the same index.
const char* const keys[drawdown_calculator::edit_count] = {"PUMPING_RATE", "WELL_RADIUS", "TRANSMISIVITY",
                                                           "STORATIVITY",  "THICKNESS",   "DURATION",
                                                           "DISTANCE_INCREMENTS"};

// Returned for text that isn't a number. Being negative, it fails the > 0 tests on radius and
// thickness, so unreadable text there is replaced just as a zero is.
constexpr double unreadable = -1.7e308;

void write_setting_boolean(const std::string& s, const std::string& key, bool value)
{
    // Without a settings store the value is dropped silently.
    if (settings_store) settings_store->write_bool(s, key, value);
}

} // namespace

// failed is set on failure but never cleared here, so a caller can run several evaluations and
// test it once, provided it starts as false. The result is 0 on failure.
long double theis_well_function(long double u, bool& failed, run_context& context)
{
    long double w = 0;
    const theis_status s = well_function_value(u, w);
    if (s != theis_status::ok) {
        show_theis_failure(s, context);
        failed = true;
    }
    return w;
}

// Expects feet and gallon units whatever the user's choice; callers convert. A false result may
// come without a message, namely when the transmissivity or duration product is negligible.
bool theis_drawdown(double& drawdown, double x, double y, double well_x, double well_y, double well_radius,
                    double pumping_rate, double transmissivity_x, double transmissivity_y, double storativity,
                    double thickness, double duration, run_context& context)
{
    const theis_status s = drawdown_value(drawdown, x, y, well_x, well_y, well_radius, pumping_rate,
                                          transmissivity_x, transmissivity_y, storativity, thickness, duration);
    show_theis_failure(s, context);
    return s == theis_status::ok;
}

bool theis_products_negligible(double transmissivity_x, double transmissivity_y, double duration)
{
    const double tt = transmissivity_x * transmissivity_y;
    return is_negligible(tt) || is_negligible(duration * tt);
}

// ---- The single-well calculator ----

void drawdown_calculator::load_settings(const drawdown_calculator_options& options)
{
    imperial = options.imperial;
    const double values[edit_count] = {options.pumping_rate, options.well_radius, options.transmissivity,
                                       options.storativity,  options.thickness,   options.duration,
                                       options.increments};
    for (int e = 0; e < edit_count; ++e) texts[e] = format_real(6, values[e]);
    // Drops the rows of an earlier calculation, leaving only the headings.
    table = {};
    table[0] = {"Distance", "Drawdown"};
}

void drawdown_calculator::store_settings() const
{
    for (int e = 0; e < edit_count; ++e) write_setting_real(section, keys[e], str_to_real_def(texts[e], unreadable));
    write_setting_boolean(section, "IMPERIAL_UNITS", imperial);
}

drawdown_calculator::captions drawdown_calculator::unit_captions() const
{
    if (imperial)
        return {"Gallons Per Minute", "Feet", "Gallons/Day/Foot", "Feet", "Feet", "Units = Feet"};
    return {"Liters Per Minute", "Meters", "Square Meters Per Day", "Meters", "Meters", "Units = Meters"};
}

// Works from the edit texts, not from stored numbers, and writes the results back as text in
// table, which draw_diagram then reads. Distances, thickness and results stay in the user's unit;
// only the arguments of theis_drawdown are converted.
void drawdown_calculator::compute_drawdown(run_context& context, const std::optional<drawdown_diagram_options>& diagram)
{
    std::array<double, edit_count> v{};
    auto read_all = [&] {
        for (int e = 0; e < edit_count; ++e) v[e] = str_to_real_def(texts[e], unreadable);
    };
    read_all();
    // Written as a negated comparison so that a NaN is refused too. The replacement goes into the
    // text and everything is read again, so the edit and the calculation agree.
    if (!(v[well_radius] > 0)) {
        context.numbered_error(1048, "");
        texts[well_radius] = "0.5";
        read_all();
    } else if (!(v[thickness] > 0)) {
        context.numbered_error(1049, "");
        texts[thickness] = "100";
        read_all();
    }
    const double q = v[pumping_rate], r = v[well_radius], t = v[transmissivity], s = v[storativity],
                 b = v[thickness], days = v[duration], step = v[increments];
    const double tq = imperial ? t : t * calculator_transmissivity_factor;
    // Told once here, since the rows would otherwise show zeros without any explanation.
    if (theis_products_negligible(tq, tq, days))
        context.warn("The transmissivity or the pumping duration is too small to give a drawdown: every drawdown of "
                     "the table is 0.");
    double d_min, d_max;
    init_min_max(d_min, d_max);
    table[0] = {"Distance", "Drawdown"};
    // The first row lies on the well, where the well radius takes the place of the distance. With
    // an increment of 100 the rows stand at 0, 100, 200 and so on.
    double d = 0;
    for (int row = 1; row < table_rows; ++row) {
        table[row][0] = format_real(2, d);
        update_min_max(d_min, d_max, d);
        double drawdown = 0;
        if (imperial) {
            theis_drawdown(drawdown, d, 0, 0, 0, r, q, t, t, s, b, days, context);
        } else {
            theis_drawdown(drawdown, d * feet_per_metre, 0, 0, 0, r * feet_per_metre, q * gallons_per_litre, tq, tq,
                           s, b * feet_per_metre, days, context);
            drawdown *= metres_per_foot;
        }
        // The level can't fall below the aquifer's base: with a thickness of 100, a drawdown of
        // -130 becomes -100. This comes after the conversion back because b is in the user's unit.
        if (-b > drawdown) drawdown = -b;
        table[row][1] = format_real(2, drawdown);
        d += step;
    }
    if (diagram) draw_diagram(d_min, d_max, r, *diagram, context);
}

void drawdown_calculator::draw_diagram(double distance_min, double distance_max, double well_radius_value,
                                       const drawdown_diagram_options& options, run_context& context) const
{
    context.status("Creating diagram ...");
    diagram_object plot(1, "Drawdown");
    if (!plot.has_plot()) return;
    const double r = well_radius_value;
    const double span = std::fabs(distance_max - distance_min);
    // Mirrors the range to the other side of the well: distances from 0 to 1000 give a span of
    // 1000 and a left edge of -1000.
    const double left = distance_min - span;
    // The values as the table shows them.
    std::vector<std::pair<double, double>> rows;
    // Both extremes start at 0 so that the static level always lies within the drawn range.
    double s_min = 0, s_max = 0;
    for (int row = 1; row < table_rows; ++row) {
        const double distance = str_to_real_def(table[row][0], 0);
        const double drawdown = str_to_real_def(table[row][1], 0);
        rows.emplace_back(distance, drawdown);
        s_min = std::min(s_min, drawdown);
        s_max = std::max(s_max, drawdown);
    }
    // The static water level.
    TLineTypeRec dotted;
    dotted.style = 2;
    dotted.width = 1;
    // Colour values hold blue in the high byte and red in the low one, as the cyan and red further
    // down show.
    dotted.colour = 0x008000;
    plot.write_line(0, dotted, left, 0, distance_max, 0, true);

    polyfill_fields cone;
    cone.FillBackground = true;
    cone.BackgroundColour = 0xFFFF00;  // cyan
    cone.Border = true;
    cone.PatternFill = false;
    cone.PatternNumber = 1;
    cone.PatternSize = 1.0;
    const TLineTypeRec outline;
    // The left half mirrors the table.
    plot.points.Clear();
    // The outline runs along the base at the deepest drawdown, from the well's wall to the outer
    // edge, then back along the curve from the farthest row to the nearest. Rows closer than the
    // radius are left out because they fall inside the well.
    plot.points.Add({-r, s_min});
    plot.points.Add({left, s_min});
    for (auto it = rows.rbegin(); it != rows.rend(); ++it)
        if (it->first >= r) plot.points.Add({-it->first, it->second});
    plot.write_polyfill(0, outline, cone, true);
    // The right half.
    plot.points.Clear();
    plot.points.Add({r, s_min});
    for (const auto& [distance, drawdown] : rows)
        if (distance >= r) plot.points.Add({distance, drawdown});
    plot.points.Add({distance_max, s_min});
    plot.write_polyfill(0, outline, cone, true);
    // The well.
    rectangle_fields well;
    well.LineType.style = 0;
    well.LineType.width = 1;
    well.LineType.colour = 0x0000FF;  // red
    well.FillBackground = false;
    well.BackgroundColour = 0xFFFFFF;
    well.PatternFill = false;
    well.PatternNumber = 1;
    well.PatternSize = 3.0;
    // Drawn after both halves and without a fill, so the well's outline stays visible over them.
    plot.write_rectangle(0, -r, s_min, r, s_max, well, true);

    if (options.plot_border) {
        // The border reads its dimensioning from the settings: the plot's
        // extents while it is drawn, the user's own afterwards.
        if (settings_store) settings_store->write_integer("BORDER", "DIMENSIONING", 2);
        plot.write_map_border();
        if (settings_store) settings_store->write_integer("BORDER", "DIMENSIONING", options.border_dimensioning);
    }
    plot.finish(true, true, 1.0);
}

bool run_drawdown_calc(const drawdown_calculator_options& options)
{
    const auto& show = drawdown_hooks().show_form;
    if (!show) {
        report_not_available("DRAWDOWN_CALC");
        return false;
    }
    drawdown_calculator calculator;
    calculator.load_settings(options);
    // The calculator is a local object, so the hook must have finished with it on return. Whatever
    // texts the form leaves are then stored.
    show(calculator);
    calculator.store_settings();
    return true;
}

// ---- The drawdown grid ----

drawdown_object::drawdown_object(const drawdown_grid_options& options, run_context& context)
    : drawdown_grid_options(options), context_(context)
{
}

// An empty file name is refused before the sheet is read. Failures of the steps return
// told_failure, since their messages have already been shown; the wells are released before
// mapping, which works from the saved file.
io_error drawdown_object::run(datasheet_grid& grid)
{
    if (output_file.empty())
        return {io_error_code::bad_value, "Error: The name of the grid model that is to be created is blank.  Please "
                                          "specify a name for the grid model to be created and try again."};
    if (!extract_wells(grid)) return told_failure();
    if (!set_grid_extent()) {
        wells.clear();
        return told_failure();
    }
    if (!compute_grid()) return told_failure();
    wells.clear();
    return draw_map(grid);
}

bool drawdown_object::extract_wells(datasheet_grid& grid)
{
    context_.status("Extracting data from spreadsheet into memory stream ...");
    begin_busy();
    wells.clear();
    well_rows.clear();
    init_min_max(x_min, x_max);
    init_min_max(y_min, y_max);
    // The order must match the fields of drawdown_well, which is filled from v by position.
    const int columns[9] = {x_column,      y_column,              z_column,           rate_column,      radius_column,
                            transmissivity_column, storativity_column, thickness_column, duration_column};
    for (int row = 1; row < grid.RowCount(); ++row) {
        double v[9];
        bool readable = true;
        // Stops at the first unreadable cell. One bad cell drops the whole row, before it can
        // widen the extent.
        for (int k = 0; k < 9 && readable; ++k) readable = parse_coordinate_text(grid.Cell(columns[k], row), v[k]);
        if (!readable) continue;
        update_min_max(x_min, x_max, v[0]);
        update_min_max(y_min, y_max, v[1]);
        drawdown_well w{v[0], v[1], v[2], v[3], v[4], v[5], v[6], v[7], v[8]};
        // Only rate, radius and transmissivity are converted here. Coordinates, static level and
        // thickness stay in map units, because compute_grid also needs them unconverted for the
        // distances, the level and the limit on the drawdown.
        if (!imperial) {
            w.rate *= gallons_per_litre;
            w.radius *= feet_per_metre;
            w.transmissivity *= grid_transmissivity_factor;
        }
        wells.push_back(w);
        // Kept in step with wells so that compute_grid can name the sheet row of a well it
        // rejects.
        well_rows.push_back(row);
    }
    end_busy();
    if (wells.empty()) {
        context_.error("Not enough readable data has been found.\rThis program requires at least 1 well.");
        return false;
    }
    return true;
}

bool drawdown_object::set_grid_extent()
{
    std::vector<xyz_point> points(wells.size());
    // Only the positions matter for the dimensions, so z is left at 0.
    for (size_t k = 0; k < wells.size(); ++k) points[k] = {wells[k].x, wells[k].y, 0};
    const std::optional<grid_dimensions> chosen =
        set_grid_dimensions(read_grid_size_options(), context_, points, x_min, x_max, y_min, y_max);
    if (!chosen) return false;
    dims = *chosen;
    return true;
}

// Each node gets an interpolated static level plus the negative drawdown of every well. Results
// are gathered by column and moved into the grid only after the parallel loop has finished without
// a failure, so nothing is saved from a failed run.
bool drawdown_object::compute_grid()
{
    context_.status("Performing Theis calculations for each node ...");
    // A well that can give no drawdown is named, not a silent end.
    for (size_t k = 0; k < wells.size(); ++k) {
        const drawdown_well& w = wells[k];
        if (theis_products_negligible(w.transmissivity, w.transmissivity, w.duration)) {
            context_.error("The transmissivity or the pumping duration of the well of row " +
                           int_to_text(well_rows[k]) + " is too small to give a drawdown. No grid model is made.");
            return false;
        }
    }
    grid_object g;
    g.set_dimensions(dims);
    const int ncols = g.ncols, nrows = g.nrows;
    const double unit = imperial ? 1.0 : feet_per_metre;
    const double back = imperial ? 1.0 : metres_per_foot;
    const int well_count = static_cast<int>(wells.size());
    // One vector per column: a thread writes only to the column it is working on, so the values
    // need no lock.
    std::vector<std::vector<double>> values(static_cast<size_t>(std::max(ncols, 0)));
    // The first failure in column, row and well order.
    long long first_failure = std::numeric_limits<long long>::max();
    theis_status failure = theis_status::ok;
    std::atomic<int> done_columns{0};
#pragma omp parallel for schedule(dynamic, 1)
    for (int i = 0; i < ncols; ++i) {
        std::vector<double>& column = values[static_cast<size_t>(i)];
        column.assign(static_cast<size_t>(nrows), 0.0);
        const double x = g.x_of_column(i);
        for (int j = 0; j < nrows; ++j) {
            const double y = g.y_of_row(j);
            // The static level by inverse squared distance.
            double sum_z = 0, sum_w = 0, level = 0;
            bool on_well = false;
            for (const drawdown_well& w : wells) {
                const double d2 = (x - w.x) * (x - w.x) + (y - w.y) * (y - w.y);
                // A node exactly on a well takes that well's level, as the weight 1 / d2 would be
                // infinite.
                if (d2 == 0) {
                    level = w.static_level;
                    on_well = true;
                    break;
                }
                sum_z += w.static_level / d2;
                sum_w += 1 / d2;
            }
            // Wells at distances 1 and 2 with levels 100 and 90 give (100 + 22.5) / 1.25 = 98.
            double node = on_well ? level : sum_z / sum_w;
            for (int k = 0; k < well_count; ++k) {
                const drawdown_well& w = wells[static_cast<size_t>(k)];
                double drawdown = 0;
                const theis_status s =
                    drawdown_value(drawdown, x * unit, y * unit, w.x * unit, w.y * unit, 2 * w.radius, w.rate,
                                   w.transmissivity, w.transmissivity, w.storativity, w.thickness * unit, w.duration);
                if (s != theis_status::ok) {
                    // Numbers the failure as a serial loop would meet it: with 10 rows and 3
                    // wells, column 2, row 4, well 1 gives (2 * 10 + 4) * 3 + 1 = 73. Keeping the
                    // smallest makes the reported failure independent of how the threads were
                    // scheduled.
                    const long long at = (static_cast<long long>(i) * nrows + j) * well_count + k;
#pragma omp critical(drawdown_failure)
                    if (at < first_failure) {
                        first_failure = at;
                        failure = s;
                    }
                    // Leaves only the loop over the wells; the other nodes are still visited, as
                    // an OpenMP loop can't be left early.
                    break;
                }
                drawdown *= back;
                // Each well is limited by its own thickness before it is added. With thicknesses
                // of 50, drawdowns of -60 and -10 lower the node by 50 + 10 = 60.
                node += std::max(drawdown, -w.thickness);
            }
            column[static_cast<size_t>(j)] = node;
        }
        // The status line belongs to the thread that started the run.
        const int done = done_columns.fetch_add(1) + 1;
        if (omp_get_thread_num() == 0) context_.progress(static_cast<double>(done) / ncols);
    }
    // Messages wait until here so that they come from the calling thread, once for the whole grid.
    if (failure != theis_status::ok) {
        show_theis_failure(failure, context_);
        return false;
    }
    for (int i = 0; i < ncols; ++i)
        for (int j = 0; j < nrows; ++j) g.set_node(i, j, values[static_cast<size_t>(i)][static_cast<size_t>(j)]);
    if (const io_error e = g.save_to_file(output_file)) {
        context_.error(e);
        return false;
    }
    return true;
}

io_error drawdown_object::draw_map(datasheet_grid& grid) const
{
    // The grid map's own options, which depend on the grid just saved.
    const bool two_d = map_2d == 1;
    grid_map_options o = read_map_options(two_d, output_file);
    o.include_faults = false;
    o.plot_symbols = plot_symbols;
    o.plot_labels = plot_labels;
    const io_result<grid_z_range> range = scan_grid_z_range(output_file);
    if (range.error) return range.error;
    // Contours need a range of values, so a surface flat to within 1e-6 isn't mapped. The result
    // is still a success, because the grid file has been saved.
    if (std::fabs(range.value.zmax - range.value.zmin) < 1e-6) {
        // A captioned message, which the run context has no form for.
        message_dialog(dialog_kind::error, "Sorry ... There is nothing to map (surface is horizontal plane).",
                       dialog_button::ok, dialog_result::ok, std::nullopt, "ERROR: Nothing To Map");
        return {};
    }
    grid_based_map_object map;
    // The range is set before confirm_contours is called, so the object already holds the saved
    // grid's extremes at that point.
    map.z_min = range.value.zmin;
    map.z_max = range.value.zmax;
    // Declining the contour intervals skips the map without counting as an error, and the grid
    // file remains.
    if (!map.confirm_contours(two_d)) return {};
    return map.make_map(&grid, o) ? io_error{} : told_failure();
}

io_error run_drawdown_grid(const drawdown_grid_options& options, datasheet_grid& grid, run_context& context)
{
    drawdown_object d(options, context);
    return d.run(grid);
}

void register_drawdown_routines()
{
    register_routine(routine::drawdown_calculator, run_drawdown_calc);
    register_routine(routine::run_drawdown_grid, run_drawdown_grid);
}
