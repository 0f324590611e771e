/*
 * Fills result columns of a datasheet row by row from that row's own cells: residuals from a grid,
 * residuals from a fitted trend surface, and the movement between two positions. Cells are read as
 * numbers through one helper and written back through another with a chosen count of decimals; the
 * loops here start at row 1. The trend run also works through the shared control_points list, so
 * its extract, decluster, fit and residual steps depend on their order. Registration wraps the
 * three programs so that the sheet is marked as changed after a run.
 */
#include "gridtools/datasheet_residuals.h"

#include <QDate>
#include <QDateTime>
#include <QLocale>
#include <QString>

#include <cmath>
#include <numbers>
#include <vector>

#include "core/datasheet_grid.h"
#include "core/error_object.h"
#include "core/general_routines.h"
#include "core/geometry.h"
#include "core/number_text.h"
#include "core/project_dimensions.h"
#include "core/run_context.h"
#include "core/status.h"
#include "gridding/control_points.h"
#include "gridding/engine_options.h"
#include "core/grid_object.h"
#include "gridding/trend_surface.h"
#include "gridtools/routine_ids.h"
#include "gridtools/sheet_access.h"

namespace {

bool cell_number(const datasheet_grid& sheet, int column, int row, double& value)
{
    return parse_coordinate_text(sheet.Cell(column, row), value);
}

void put_cell(datasheet_grid& sheet, int column, int row, int decimals, double value)
{
    write_sheet_cell(sheet, column, row, format_real(decimals, value));
}

// Days from a date and the seconds into it.
double day_number(const QDateTime& when)
{
    // The whole part is the Julian day and the fraction the wall-clock time, so 18:00 adds 0.75.
    // The movement code uses only the difference of two such values.
    return static_cast<double>(when.date().toJulianDay()) + when.time().msecsSinceStartOfDay() / 86400000.0;
}

} // namespace

// ---- Grid residuals ----

io_error grid_residuals_object::run(datasheet_grid& sheet, run_context&) const
{
    grid_object grid;
    if (io_error e = grid.load_from_file(grid_name)) return e;
    const int rows = sheet.RowCount();
    for (int row = 1; row < rows; ++row) {
        double x = 0, y = 0, z = 0;
        if (!cell_number(sheet, x_column, row, x) || !cell_number(sheet, y_column, row, y) ||
            !cell_number(sheet, z_column, row, z))
            continue;
        const int32_t i = grid.column_of_x(x), j = grid.row_of_y(y);
        // A point beyond the lattice has no node under it.
        if (i < 0 || i >= grid.ncols || j < 0 || j >= grid.nrows) continue;
        const double v = grid.nodes[static_cast<size_t>(i)][static_cast<size_t>(j)];
        // Negated so that a value that is not a number fails the test too and is passed over like
        // a null node.
        if (!(v > -9.99999e26)) continue;
        put_cell(sheet, z_predicted_column, row, 6, v);
        // Uses the z read at the top of the loop, so writing the predicted value first cannot
        // alter it, even when the columns coincide. A z of 12.5 over a node of 10 gives 2.5.
        put_cell(sheet, residuals_column, row, 6, z - v);
    }
    return {};
}

// ---- Trend residuals ----

io_error trend_residuals_object::run(datasheet_grid& sheet, run_context& context) const
{
    const datasheet_cells cells = cells_of_sheet(sheet);
    point_extents extents;
    if (io_error e = extract_datasheet_points(cells, x_column, y_column, z_column, control_points, extents, context)) return e;
    // Works on control_points in place, so it must stand between the extraction and the fit.
    if (!decluster_points(control_points, read_decluster_switch_options(), context)) return told_failure();
    if (!trend_compute_all_orders()) return told_failure();
    // The residuals of every readable row, not only the declustered ones.
    if (io_error e = extract_datasheet_points(cells, x_column, y_column, z_column, control_points, extents, context)) return e;
    // Leaves the residuals in the z of the control points, which the loop below copies out.
    if (!trend_residuals(order)) return told_failure();

    context.status("Copying residuals into spreadsheet ...");
    int row = 0;
    // The points carry no row number, so they are paired with rows by repeating the readable test:
    // with only row 3 unreadable, the third point goes to row 4. This holds only while the
    // extraction takes the same rows, in the same order, as cell_number accepts.
    for (const xyz_point& p : control_points) {
        double x = 0, y = 0, z = 0;
        do {
            // Advancing before the test skips row 0 and moves past the row just written, so a
            // residual stored in an input column cannot disturb the search.
            ++row;
        } while (row < cells.row_count && !(cell_number(sheet, x_column, row, x) &&
                                            cell_number(sheet, y_column, row, y) &&
                                            cell_number(sheet, z_column, row, z)));
        if (row >= cells.row_count) break;
        put_cell(sheet, residuals_column, row, 2, p.z);
    }
    return {};
}

// ---- Movement ----

movement_result movement_between(double x1, double y1, double z1, double x2, double y2, double z2, bool with_z)
{
    movement_result m;
    if (with_z) {
        const double dx = x2 - x1, dy = y2 - y1, dz = z2 - z1;
        m.direction = azimuth_from_deltas(dx, dy);
        m.distance = std::sqrt(dx * dx + dy * dy + dz * dz);
        const double horizontal = std::sqrt(dx * dx + dy * dy);
        // For dx 3, dy 4 and dz 5 the horizontal distance is 5 and the angle 45; as the second
        // point is higher it becomes -45 below. The fabs keeps the angle at 0 to 90, so the sign
        // comes from that comparison alone.
        m.inclination = (horizontal == 0 && dz == 0) ? 0.0 : std::atan2(std::fabs(dz), horizontal) * 180.0 / std::numbers::pi;
        if (z2 > z1) m.inclination = -m.inclination;
    } else {
        // The z arguments are ignored here and the inclination keeps its initial 0.
        azimuth_distance(m.direction, m.distance, x1, y1, x2, y2);
    }
    return m;
}

bool sheet_date_days(const std::string& cell_text, double& days)
{
    const QString text = QString::fromStdString(cell_text).trimmed();
    if (text.isEmpty()) return false;
    const QLocale locale = QLocale::system();
    // The locale's forms go first, so text that could be read in two ways follows the system's
    // setting; each later form is tried only when the earlier ones failed.
    QDateTime when = locale.toDateTime(text, QLocale::ShortFormat);
    if (!when.isValid()) when = QDateTime(locale.toDate(text, QLocale::ShortFormat), QTime(0, 0));
    // A two-digit year reads as 1900 to 1999; like the system's own
    // conversion, years before 30 are taken as 2000 to 2029.
    if (when.isValid() && !locale.dateFormat(QLocale::ShortFormat).contains(QLatin1String("yyyy")) &&
        when.date().year() < 1930)
        when = when.addYears(100);
    // ISO text is tried after the century shift, so a year such as 1925 that only this form reads
    // stays 1925.
    if (!when.isValid()) when = QDateTime::fromString(text, Qt::ISODate);
    if (!when.isValid()) when = QDateTime(QDate::fromString(text, Qt::ISODate), QTime(0, 0));
    if (!when.isValid()) return false;
    days = day_number(when);
    return true;
}

void analyse_movement(datasheet_grid& sheet, const movement_options& o, run_context& context)
{
    context.status("Processing movement data ...");
    begin_busy();
    const int rows = sheet.RowCount();
    for (int row = 1; row < rows; ++row) {
        double x1 = 0, y1 = 0, x2 = 0, y2 = 0, z1 = 0, z2 = 0, day1 = 0, day2 = 0;
        if (!cell_number(sheet, o.x1_column, row, x1) || !cell_number(sheet, o.x2_column, row, x2) ||
            !cell_number(sheet, o.y1_column, row, y1) || !cell_number(sheet, o.y2_column, row, y2))
            continue;
        if (o.include_z && (!cell_number(sheet, o.z1_column, row, z1) || !cell_number(sheet, o.z2_column, row, z2)))
            continue;
        // An unreadable date drops the whole row, its direction and distance included, just as an
        // unreadable z does above.
        if (o.include_date && (!sheet_date_days(sheet.Cell(o.date_1_column, row), day1) ||
                               !sheet_date_days(sheet.Cell(o.date_2_column, row), day2)))
            continue;
        const movement_result m = movement_between(x1, y1, z1, x2, y2, z2, o.include_z);
        if (o.include_direction) put_cell(sheet, o.direction_column, row, o.direction_decimals, m.direction);
        if (o.include_inclination && o.include_z)
            put_cell(sheet, o.inclination_column, row, o.inclination_decimals, m.inclination);
        if (o.include_distance) put_cell(sheet, o.distance_column, row, o.distance_decimals, m.distance);
        // The sign follows the order of the dates: 10 units from day 5 to day 9 give 2.5 a day,
        // and with the dates swapped -2.5. Equal dates are kept out because they would divide by
        // zero.
        if (o.include_velocity && o.include_date && day2 != day1)
            put_cell(sheet, o.velocity_column, row, o.velocity_decimals, m.distance / (day2 - day1));
    }
    end_busy();
}

// ---- The programs ----

namespace {

// A program over the sheet, which is marked as changed after it.
template <class Options>
auto marking_sheet(io_error (*program)(datasheet_grid&, const Options&, run_context&))
{
    // The function pointer is captured by value, so the returned callable stays usable after this
    // call.
    return [program](datasheet_grid& sheet, const Options& o, run_context& context) {
        const io_error e = program(sheet, o, context);
        mark_sheet_changed(sheet);
        return e;
    };
}

} // namespace

void register_datasheet_residual_routines()
{
    namespace R = routine;
    // The options type is spelled out because a lambda converts to the function pointer parameter
    // only when no template argument is left to deduce from it.
    register_routine(R::grid_residuals,
                     marking_sheet<grid_residuals_object>(
                         [](datasheet_grid& sheet, const grid_residuals_object& o, run_context& context) {
                             return o.run(sheet, context);
                         }));
    register_routine(R::trend_residuals,
                     marking_sheet<trend_residuals_object>(
                         [](datasheet_grid& sheet, const trend_residuals_object& o, run_context& context) {
                             return o.run(sheet, context);
                         }));
    register_routine(R::movement_analysis, marking_sheet<movement_options>(
                                               [](datasheet_grid& sheet, const movement_options& o,
                                                  run_context& context) -> io_error {
                                                   analyse_movement(sheet, o, context);
                                                   // Skipped rows do not count as a failure, so this
                                                   // program reports success whatever the cells hold.
                                                   return {};
                                               }));
}
