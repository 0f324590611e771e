/*
 * Fills the shared list xyzg_points from the datasheet or from a text file and gives back the
 * ranges of the points kept. Both extractors clear the list and ranges, read the filter settings
 * once, drop rows that do not give four numbers or that the filter rejects, and pass the rest to
 * add_point. Then finish reports the count and decides the result. As the list is shared, each
 * extraction replaces the points of the one before, even when it fails.
 */
#include "diagramprograms/point_extractors.h"

#include <algorithm>
#include <fstream>
#include <sstream>
#include <vector>

#include "core/error_report.h"
#include "core/geometry.h"
#include "core/number_text.h"
#include "core/project_dimensions.h"
#include "core/settings_store.h"
#include "core/status.h"
#include "gridding/control_points.h"

xyzg_range_filter xyzg_range_filter::from_settings()
{
    const std::string s = "XYZG_FILTER";
    xyzg_range_filter f;
    f.filter = read_setting_boolean(s, "FILTER");
    // With the main switch off the limits are not read; rejects tests the same switch first and so
    // does not look at them.
    if (!f.filter) return f;
    f.x_filter = read_setting_boolean(s, "X_FILTER");
    f.y_filter = read_setting_boolean(s, "Y_FILTER");
    f.z_filter = read_setting_boolean(s, "Z_FILTER");
    f.g_filter = read_setting_boolean(s, "G_FILTER");
    f.x_min = read_setting_real(s, "X_MIN");
    f.x_max = read_setting_real(s, "X_MAX");
    f.y_min = read_setting_real(s, "Y_MIN");
    f.y_max = read_setting_real(s, "Y_MAX");
    f.z_min = read_setting_real(s, "Z_MIN");
    f.z_max = read_setting_real(s, "Z_MAX");
    f.g_min = read_setting_real(s, "G_MIN");
    f.g_max = read_setting_real(s, "G_MAX");
    return f;
}

// One axis out of range is enough to reject a point, and an axis whose switch is off is not
// tested. The limits are inclusive: with 0 to 10 the value 10 passes and 10.1 does not.
bool xyzg_range_filter::rejects(double x, double y, double z, double g) const
{
    if (!filter) return false;
    auto outside = [](bool on, double v, double lo, double hi) { return on && (v < lo || v > hi); };
    return outside(x_filter, x, x_min, x_max) || outside(y_filter, y, y_min, y_max) ||
           outside(z_filter, z, z_min, z_max) || outside(g_filter, g, g_min, g_max);
}

namespace {

// Widens the ranges with the very point it stores, so they cover the kept points and not the
// rejected ones.
void add_point(const xyzg_point& p, xyzg_ranges& r)
{
    update_min_max(r.xmin, r.xmax, p.x);
    update_min_max(r.ymin, r.ymax, p.y);
    update_min_max(r.zmin, r.zmax, p.z);
    update_min_max(r.gmin, r.gmax, p.g);
    xyzg_points.push_back(p);
}

bool finish(bool from_sheet)
{
    xyzg_points.shrink_to_fit();
    status_message(int_to_text_grouped(int64_t(xyzg_points.size())) + " points loaded into memory.");
    // A single point counts as a failure, like none at all, though it stays in the list.
    if (xyzg_points.size() > 1) {
        if (from_sheet) status_message("XYZG data has been extracted from spreadsheet.");
        return true;
    }
    show_error_screen(1060, "");
    status_message("");
    return false;
}

} // namespace

bool extract_xyzg_datasheet_points(const datasheet_cells& sheet, int x_column, int y_column, int z_column,
                                   int g_column, int sampling_interval, xyzg_ranges& ranges)
{
    status_message("Scanning data grid to determine range of xyz data ...");
    const xyzg_range_filter filter = xyzg_range_filter::from_settings();
    // Reset before the loop, because add_point only widens the ranges and old extents would
    // otherwise remain.
    ranges = {};
    xyzg_points.clear();
    // A step of 0 would keep the loop on one row for ever, so anything below 1 counts as 1. A step
    // of 3 visits rows 1, 4, 7 and so on.
    const int step = std::max(1, sampling_interval);
    // Row 0 is left out, and a sheet without a cell function gives no rows, which finish then
    // reports as a failure.
    for (int row = 1; row < sheet.row_count && sheet.cell; row += step) {
        xyzg_point p{};
        if (!parse_coordinate_text(sheet.cell(x_column, row), p.x) ||
            !parse_coordinate_text(sheet.cell(y_column, row), p.y) ||
            !parse_coordinate_text(sheet.cell(z_column, row), p.z) ||
            !parse_coordinate_text(sheet.cell(g_column, row), p.g))
            continue;
        if (filter.rejects(p.x, p.y, p.z, p.g)) continue;
        add_point(p, ranges);
    }
    return finish(true);
}

bool extract_xyzg_ascii_points(const std::string& file, int x_column, int y_column, int z_column, int g_column,
                               int delimiter_kind, xyzg_ranges& ranges)
{
    status_message("Loading " + file + " file into memory ...");
    ranges = {};
    xyzg_points.clear();
    // Opened as binary so that line ends arrive unchanged on every platform; the CR of a CR LF
    // pair is taken off by hand below.
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        show_error_screen(1060, "");
        status_message("");
        return false;
    }
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        // Moving the string out is fine although the loop uses it again, since std::getline clears
        // it before reading.
        lines.push_back(std::move(line));
    }
    status_message("Parsing " + int_to_text(int64_t(lines.size())) + " lines of text ...");
    const xyzg_range_filter filter = xyzg_range_filter::from_settings();
    status_message("Extracting XYZG data ...");
    // Splitting stops at the highest column asked for; later fields are not looked at.
    const int last_field = std::max({x_column, y_column, z_column, g_column});
    const char separator = delimiter_kind == 2 ? ' ' : '\t';
    for (size_t n = 0; n < lines.size(); ++n) {
        std::string text = lines[n];
        trim_text(text);
        if (delimiter_kind == 2) {
            std::string reduced;
            // Shrinks each run of blanks to one, so "1  2   3" becomes "1 2 3" and aligned columns
            // do not produce empty fields. TAB-separated lines skip this, as an empty field there
            // still holds its place.
            for (const char c : text)
                if (c != ' ' || reduced.empty() || reduced.back() != ' ') reduced += c;
            text = reduced;
        }
        double v[4] = {};
        bool read[4] = {};
        // Fields count from 1, like the column numbers. A line that ends early leaves some read
        // flags false and is dropped below.
        for (int field = 1; field <= last_field && !text.empty(); ++field) {
            std::string token;
            take_token(text, separator, token);
            const int columns[4] = {x_column, y_column, z_column, g_column};
            for (int k = 0; k < 4; ++k) {
                if (field != columns[k]) continue;
                int status = 0;
                parse_coordinate(token, v[k], status);
                // The flag tells a field that was read as 0 from one that was missing or no
                // number, as v starts at 0.
                read[k] = status == 0;
                break;
            }
        }
        if (read[0] && read[1] && read[2] && read[3] && !filter.rejects(v[0], v[1], v[2], v[3]))
            add_point({v[0], v[1], v[2], v[3]}, ranges);
        // Reported for dropped lines as well, so the progress follows the file: n = 50 of 200
        // lines gives 0.25.
        if (!lines.empty()) status_progress(double(n) / double(lines.size()));
    }
    return finish(false);
}
