/*
 * Fills station coordinates into a datasheet in four ways: a walked rectangular grid, points
 * spaced evenly between two ends, positions interpolated from time-stamped fixes, and points found
 * where sight lines cross. Results go into the grid through set_cell, which adds missing columns
 * but not rows, so the two routines that lay out new stations add rows themselves. For a time
 * merge the fixes are parsed, then stably sorted, before a row is looked up. Triangulation feeds
 * on its own results: a row located early can serve as a known point for rows below it.
 */
#include "hydrosurvey/survey_setup.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <sstream>

#include "commands/program_routines.h"
#include "core/error_object.h"
#include "core/geometry.h"
#include "core/number_text.h"
#include "core/run_context.h"
#include "core/datasheet_grid.h"
#include "datasheet/tab_text.h"
#include "hydrosurvey/routine_ids.h"
#include "platform/safe_file_write.h"

namespace {

void set_cell(datasheet_grid& grid, int column, int row, const std::string& text)
{
    // A column below 1 is skipped without an error, so a routine given column 0 for one of its
    // outputs simply leaves that output out. Row 0 is protected in the same way. Rows are not
    // added here; the caller must make sure the row exists.
    if (column < 1 || row < 1) return;
    if (column >= grid.ColCount()) grid.SetColCount(column + 1);
    grid.SetCell(column, row, text);
}

bool real_of(const std::string& text, double& value)
{
    int status = 0;
    parse_real_cell(text, value, status);
    return status == 0;
}

// The values of a loop from lo to hi by step, ascending or descending;
// the last value stays within the limits.
std::vector<double> loop_values(double lo, double hi, double step, bool ascending)
{
    // The step must be above 0: with a step of 0 and lo not above hi the value would never pass
    // the limit and the loop would not end. run_xy_setup refuses such spacings before it calls
    // this.
    std::vector<double> values;
    const double slack = 1e-9 * step;
    for (long long k = 0;; ++k) {
        // Each value is computed from its index instead of by repeated adding, so rounding errors
        // do not pile up along the range. For 0 to 0.3 by 0.1, 3 * 0.1 comes out a hair above 0.3;
        // the slack still admits it and the clamp brings it back to exactly 0.3.
        const double v = ascending ? lo + k * step : hi - k * step;
        if (ascending ? v > hi + slack : v < lo - slack) break;
        values.push_back(std::clamp(v, lo, hi));
    }
    return values;
}

} // namespace

io_result<int> run_xy_setup(datasheet_grid& grid, const xy_setup_options& o)
{
    grid.Tag = 1;
    if (o.order < 1 || o.order > 16) return 0;
    // Written as a negated comparison so that a spacing that is not a number is refused as well.
    if (!(o.x_spacing > 0) || !(o.y_spacing > 0))
        return io_error{io_error_code::bad_value, "XY_SETUP needs X and Y spacings above 0."};
    if (o.x_min > o.x_max || o.y_min > o.y_max) return 0;
    // Outer axis (true: X), its direction, the inner direction and whether
    // the inner loop turns on every pass.
    struct walk {
        bool outer_x, outer_up, inner_up, serpentine;
    };
    // Orders 1 to 8 start every inner pass at the same side; orders 9 to 16 turn at the end of
    // each pass. Order 9 with X and Y both 0 to 1 by 1 visits (0,0), (0,1), (1,1), (1,0), while
    // order 1 visits (0,0), (0,1), (1,0), (1,1).
    static const walk walks[16] = {
        {true, true, true, false},   {false, true, true, false},  {true, true, false, false},
        {false, false, true, false}, {true, false, false, false}, {false, false, false, false},
        {true, false, true, false},  {false, true, false, false}, {true, true, true, true},
        {false, true, true, true},   {true, true, false, true},   {false, false, true, true},
        {true, false, false, true},  {false, false, false, true}, {true, false, true, true},
        {false, true, false, true},
    };
    const walk& w = walks[o.order - 1];
    // The descending lists are built from the upper limit and are not the ascending ones reversed.
    // When the spacing does not divide the range they hold other values: 0 to 10 by 4 gives 0, 4,
    // 8 upwards but 10, 6, 2 downwards.
    const std::vector<double> xs_up = loop_values(o.x_min, o.x_max, o.x_spacing, true);
    const std::vector<double> xs_down = loop_values(o.x_min, o.x_max, o.x_spacing, false);
    const std::vector<double> ys_up = loop_values(o.y_min, o.y_max, o.y_spacing, true);
    const std::vector<double> ys_down = loop_values(o.y_min, o.y_max, o.y_spacing, false);
    const std::vector<double>& outer = w.outer_x ? (w.outer_up ? xs_up : xs_down) : (w.outer_up ? ys_up : ys_down);
    int row = std::max(o.row, 1), written = 0;
    bool inner_up = w.inner_up;
    for (double a : outer) {
        const std::vector<double>& inner =
            w.outer_x ? (inner_up ? ys_up : ys_down) : (inner_up ? xs_up : xs_down);
        for (double b : inner) {
            const double x = w.outer_x ? a : b, y = w.outer_x ? b : a;
            while (row >= grid.RowCount()) grid.SetRowCount(grid.RowCount() + 10);
            set_cell(grid, o.x_column, row, format_fixed(o.decimals, x));
            set_cell(grid, o.y_column, row, format_fixed(o.decimals, y));
            // The id is the sheet row itself, so stations that start at row 5 are numbered from 5,
            // not from 1.
            set_cell(grid, o.id_column, row, std::to_string(row));
            ++row, ++written;
        }
        // Turning the direction after the pass makes the next one start at the side where this one
        // ended.
        if (w.serpentine) inner_up = !inner_up;
    }
    return written;
}

io_error fill_shotpoints(datasheet_grid& grid, const shotpoint_options& o)
{
    if (o.end_row <= o.start_row || o.start_row < 1)
        return {io_error_code::bad_value, "SHOTPOINTS needs an END_ROW above START_ROW (and START_ROW at least 1)."};
    // Rows are added before the first write because set_cell does not add them. Row indexes start
    // at 0, so END_ROW needs a count of END_ROW + 1.
    if (o.end_row >= grid.RowCount()) {
        grid.SetRowCount(o.end_row + 1);
        renumber_grid_rows(grid);
    }
    // Both ends are written from the given coordinates, not from the azimuth, so they carry no
    // rounding from the angle.
    set_cell(grid, o.x_column, o.start_row, format_real(o.decimals, o.x1));
    set_cell(grid, o.y_column, o.start_row, format_real(o.decimals, o.y1));
    set_cell(grid, o.x_column, o.end_row, format_real(o.decimals, o.x2));
    set_cell(grid, o.y_column, o.end_row, format_real(o.decimals, o.y2));
    double azimuth = 0, length = 0;
    azimuth_distance(azimuth, length, o.x1, o.y1, o.x2, o.y2);
    // The check at the top keeps the divisor at 1 or more. Rows 5 to 9 over a length of 400 give a
    // step of 100, and rows 6, 7 and 8 get the points at 100, 200 and 300 from the first end.
    const double step = length / (o.end_row - o.start_row);
    for (int k = 1; k <= std::max(1, o.end_row - o.start_row - 1); ++k) {
        double x = 0, y = 0;
        point_at_azimuth(x, y, o.x1, o.y1, azimuth, k * step);
        set_cell(grid, o.x_column, o.start_row + k, format_real(o.decimals, x));
        set_cell(grid, o.y_column, o.start_row + k, format_real(o.decimals, y));
    }
    grid.Tag = 1;
    return {};
}

bool parse_clock_time(const std::string& text, bool decimal_seconds, double& hours, double& minutes,
                      double& seconds)
{
    std::string t = text;
    trim_text(t);
    const size_t a = t.find(':');
    // If the first colon is missing, b takes over npos, so one test covers a text with no colon
    // and a text with only one.
    const size_t b = a == std::string::npos ? a : t.find(':', a + 1);
    if (b == std::string::npos) return false;
    int32_t h = 0, m = 0, status = 0;
    parse_integer_cell(t.substr(0, a), h, status);
    if (status != 0) return false;
    parse_integer_cell(t.substr(a + 1, b - a - 1), m, status);
    if (status != 0) return false;
    std::string s = t.substr(b + 1);
    // Cutting at the first blank drops a suffix: "10:15:30 PM" is read as 10, 15 and 30, and the
    // PM has no effect on the hour. Without a blank, find gives npos and the whole text stays.
    s = s.substr(0, s.find(' '));
    hours = h, minutes = m;
    if (decimal_seconds) return real_of(s, seconds);
    seconds = str_to_int_def(s, 0);
    return true;
}

std::vector<position_fix> parse_position_fixes(const std::string& text, const std::string& file,
                                               std::vector<std::string>& warnings)
{
    std::vector<std::string> lines;
    {
        std::istringstream in(text);
        for (std::string line; std::getline(in, line);) {
            // getline leaves the carriage return of a Windows line ending in place; it is removed
            // here so that it does not end up in the last field.
            if (!line.empty() && line.back() == '\r') line.pop_back();
            lines.push_back(line);
        }
    }
    size_t first = 0;
    for (size_t k = 0; k < lines.size(); ++k) {
        std::string t = lines[k];
        trim_text(t);
        // The scan runs through the whole text, so the last header end counts if there are
        // several. Without one, first stays 0 and reading starts at the top. first is at most the
        // line count, which keeps the subtraction in reserve from wrapping round.
        if (t == "</HEADER>") first = k + 1;
    }
    std::vector<position_fix> fixes;
    fixes.reserve(lines.size() - first);
    for (size_t k = first; k < lines.size(); ++k) {
        std::string line = lines[k];
        trim_text(line);
        if (line.empty()) continue;
        std::string time_text, x_text, y_text;
        take_tab_token(line, time_text);
        take_tab_token(line, x_text);
        take_tab_token(line, y_text);
        double h = 0, m = 0, s = 0;
        position_fix f;
        // The positioning device's file holds its numbers in the file form
        // whatever the locale.
        if (!parse_clock_time(time_text, false, h, m, s) || !read_file_real(x_text, f.x) ||
            !read_file_real(y_text, f.y)) {
            // k counts from the top of the file, header included, so the number matches what a
            // text editor shows.
            warnings.push_back("Line " + std::to_string(k + 1) + " of \"" + file +
                               "\" is not a time, an X and a Y; it is left out.");
            continue;
        }
        // Times become decimal hours, the unit in which position_at_time compares them: 10:30:36
        // gives 10 + 0.5 + 0.01 = 10.51.
        f.time = h + m / 60 + s / 3600;
        fixes.push_back(f);
    }
    return fixes;
}

bool position_at_time(const std::vector<position_fix>& sorted, double t, double& x, double& y)
{
    auto by_time = [](const position_fix& f, double v) { return f.time < v; };
    // Finds the first fix that is not earlier than t. On equal times this is the first one in file
    // order, provided the sort was stable.
    const auto at = std::lower_bound(sorted.begin(), sorted.end(), t, by_time);
    if (at != sorted.end() && at->time == t) {
        x = at->x, y = at->y;
        return true;
    }
    // Nothing is extrapolated: a time before the first fix or after the last gets no position. An
    // empty list ends here too, since begin and end are then the same.
    if (at == sorted.begin() || at == sorted.end()) return false;
    // The first fix (in file order) of the latest time before t.
    const auto before = std::lower_bound(sorted.begin(), at, std::prev(at)->time, by_time);
    // The point at that fraction of the way, taken on the coordinates: the
    // same point as a step along the azimuth, without the angle's rounding
    // over long distances.
    const double f = (t - before->time) / (at->time - before->time);
    // The fix before is strictly earlier than t and the fix after strictly later, so the divisor
    // in f is above 0. With fixes at 10.0 (x 100) and 10.5 (x 200), a time of 10.2 gives f = 0.4
    // and x = 140.
    x = before->x + f * (at->x - before->x);
    y = before->y + f * (at->y - before->y);
    return true;
}

io_result<int> time_merge_file(datasheet_grid& grid, const std::string& file, const time_merge_options& o,
                               run_context& context)
{
    context.status("Loading " + file + " file into memory ...");
    std::string body;
    if (!read_whole_file(file, body))
        return io_error{io_error_code::cannot_open, "Unable to open the position file \"" + file + "\"."};
    context.status("Parsing " + std::to_string(std::count(body.begin(), body.end(), '\n')) + " lines of text ...");
    context.progress(0);
    std::vector<std::string> warnings;
    std::vector<position_fix> fixes = parse_position_fixes(body, file, warnings);
    if (!warnings.empty())
        context.warn(std::to_string(warnings.size()) + " lines of the position file are left out; " + warnings.front());
    // The sort must be stable: position_at_time picks the first fix in file order among equal
    // times.
    std::stable_sort(fixes.begin(), fixes.end(),
                     [](const position_fix& a, const position_fix& b) { return a.time < b.time; });
    int merged = 0;
    for (int row = 1; row < grid.RowCount(); ++row) {
        double h = 0, m = 0, s = 0;
        if (!parse_clock_time(grid.Cell(o.time_column, row), true, h, m, s)) continue;
        // The offsets are added part by part with no carrying, since the sum in hours takes care
        // of it. 09:59:50 with a second offset of 20 gives 9 + 59/60 + 70/3600, which is 10:00:10.
        const double t = (h + o.hour_offset) + (m + o.minute_offset) / 60 + (s + o.second_offset) / 3600;
        // Offsets can push a time to zero or below, as 09:30:00 does with an hour offset of -10;
        // such a row keeps its cells as they are.
        if (!(t > 0)) continue;
        double x = 0, y = 0;
        if (!position_at_time(fixes, t, x, y)) continue;
        set_cell(grid, o.x_column, row, format_real(o.decimals, x));
        set_cell(grid, o.y_column, row, format_real(o.decimals, y));
        ++merged;
    }
    return merged;
}

int tri_survey(datasheet_grid& grid, const tri_survey_options& o, run_context& context)
{
    // Known points by name: the first row whose X, Y and Z read; kept up to
    // date as rows are located.
    std::map<std::string, int> known;
    auto coordinates = [&](int row, double& x, double& y, double& z) {
        return real_of(grid.Cell(o.x_column, row), x) && real_of(grid.Cell(o.y_column, row), y) &&
               real_of(grid.Cell(o.z_column, row), z);
    };
    auto learn = [&](int row) {
        const std::string& name = grid.Cell(o.point_column, row);
        double x, y, z;
        if (name.empty() || !coordinates(row, x, y, z)) return;
        const auto it = known.find(name);
        // When a name stands in several rows the topmost one wins, whatever the order in which
        // they are learned.
        if (it == known.end() || it->second > row) known[name] = row;
    };
    for (int row = 1; row < grid.RowCount(); ++row) learn(row);
    int located = 0, too_many = 0;
    for (int row = 1; row < grid.RowCount(); ++row) {
        int32_t n = 0, status = 0;
        parse_integer_cell(grid.Cell(o.sightings_column, row), n, status);
        if (status != 0 || n < 2) continue;
        if (n > 5) {
            ++too_many;
            n = 5;
        }
        struct ray {
            double x, y, z, inclination, x2, y2;
        };
        std::vector<ray> rays;
        bool complete = true;
        for (int k = 0; k < n && complete; ++k) {
            // Each sighting takes three columns after the count: point name, bearing, inclination.
            // With the count in column 10, the first sighting is in 11 to 13 and the second in 14
            // to 16.
            const int c = o.sightings_column + 1 + 3 * k;
            const std::string &name = grid.Cell(c, row), &bearing = grid.Cell(c + 1, row),
                              &inclination = grid.Cell(c + 2, row);
            const auto it = known.find(name);
            ray r{};
            double b = 0;
            // The order matters: the lookup result is tested before it is dereferenced. One
            // sighting that is blank, unreadable or names an unknown point drops the whole row,
            // which then keeps its cells.
            complete = !name.empty() && !bearing.empty() && !inclination.empty() && it != known.end() &&
                       coordinates(it->second, r.x, r.y, r.z) && real_of(bearing, b) &&
                       real_of(inclination, r.inclination);
            if (!complete) break;
            // The bearing is taken as pointing from the unknown station to the known point, so the
            // ray is drawn back from the known point: a bearing of 30 gives a ray at 210.
            double azimuth = b + 180;
            normalize_azimuth(azimuth);
            // A segment 1e10 long stands in for an endless ray, because the intersection test
            // works on segments.
            point_at_azimuth(r.x2, r.y2, r.x, r.y, azimuth, 1e10);
            rays.push_back(r);
        }
        if (!complete) continue;
        double sx = 0, sy = 0, sz = 0;
        int crossings = 0;
        // Each pair of rays is tried once, so 3 sightings give up to 3 crossings and 5 give up to
        // 10. The result is the plain mean of those found.
        for (size_t i = 0; i < rays.size(); ++i)
            for (size_t j = i + 1; j < rays.size(); ++j) {
                double x = 0, y = 0;
                const ray &a = rays[i], &b = rays[j];
                if (!segment_intersection(x, y, a.x, a.y, a.x2, a.y2, b.x, b.y, b.x2, b.y2)) continue;
                const double h = std::hypot(x - a.x, y - a.y);
                // The height comes from the first ray of the pair alone. A positive inclination
                // looks up at the known point, so the station lies below it: a known Z of 100, an
                // inclination of 10 degrees and a distance of 50 give 100 - 8.82 = 91.18.
                double dz = a.inclination == 0 ? 0 : std::tan(degrees_to_radians(std::fabs(a.inclination))) * h;
                if (a.inclination > 0) dz = -dz;
                sx += x, sy += y, sz += a.z + dz;
                ++crossings;
            }
        if (crossings == 0) {
            for (int c : {o.x_column, o.y_column, o.z_column}) set_cell(grid, c, row, "err");
        } else {
            set_cell(grid, o.x_column, row, format_real(o.decimals, sx / crossings));
            set_cell(grid, o.y_column, row, format_real(o.decimals, sy / crossings));
            set_cell(grid, o.z_column, row, format_real(o.decimals, sz / crossings));
            // Makes the new point available to the rows still to come. Rows above are not tried
            // again, so a point must be located before the rows that sight on it.
            learn(row);
        }
        ++located;
    }
    if (too_many > 0)
        context.warn(std::to_string(too_many) + " rows name more than 5 sightings; their first 5 are used.");
    grid.Tag = 1;
    return located;
}

void register_survey_setup_routines()
{
    register_routine(routine::survey_xy_setup,
                     [](const xy_setup_options& options, datasheet_grid& grid, run_context&) {
                         // Only the error is passed on; the count of stations is for direct
                         // callers.
                         return run_xy_setup(grid, options).error;
                     });
    register_routine(routine::run_shotpoints, [](const shotpoint_options& options, datasheet_grid& grid,
                                                 run_context&) { return fill_shotpoints(grid, options); });
    register_routine(routine::run_tri_survey,
                     [](const tri_survey_options& options, datasheet_grid& grid, run_context& context) {
                         tri_survey(grid, options, context);
                         return io_error{};
                     });
    register_routine(routine::time_merge_positions,
                     [](const time_merge_options& options, datasheet_grid& grid, run_context& context) {
                         return time_merge_file(grid, options.file, options, context).error;
                     });
}
