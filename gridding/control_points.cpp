/*
 * Reads control points from a datasheet or a text file and thins them on request. Each extractor
 * clears the caller's points and ranges, then makes one pass that skips unreadable rows, stores
 * the rest and widens the ranges; a returned error comes with no points. decluster_points hands
 * its options to grid_object::decluster, which lays a lattice over the points' ranges, merges the
 * z values that fall on one node and replaces the points by the used nodes. The distance estimate
 * only reads the points.
 */
#include "gridding/control_points.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <new>
#include <sstream>

#include "core/number_text.h"
#include "core/project_dimensions.h"
#include "core/run_context.h"
#include "core/services.h"
#include "gridding/grid_dimensions.h"
#include "gridding/engine_options.h"
#include "core/grid_object.h"
#include "platform/text_encoding.h"

// Only defined here: the functions below work on the vector their caller passes and do not touch
// this one by name.
std::vector<xyz_point> control_points;

namespace {

const char* const no_points_text =
    "Not enough readable data has been found.\rThis program requires at least 1 point.";

// The hourglass while points are read.
class busy_cursor {
public:
    busy_cursor()
    {
        // The hook may be unset, so it is tested before the call, here and in the destructor.
        if (core_hooks().busy) core_hooks().busy(true);
    }
    // Runs on each way out of an extractor, early error returns included, so the hourglass cannot
    // stay on.
    ~busy_cursor()
    {
        if (core_hooks().busy) core_hooks().busy(false);
    }
    // A copy would switch the hourglass off a second time, possibly while the first object is
    // still reading.
    busy_cursor(const busy_cursor&) = delete;
    busy_cursor& operator=(const busy_cursor&) = delete;
};

io_error no_points()
{
    return {io_error_code::bad_format, no_points_text};
}

// The fields of a line split at runs of blanks, blanks at both ends
// stripped.
std::vector<std::string> blank_fields(const std::string& line, std::size_t wanted)
{
    std::vector<std::string> fields;
    std::size_t i = 0;
    // Stops once the highest column needed has been cut out, so the rest of a long line is not
    // split.
    while (fields.size() < wanted) {
        while (i < line.size() && line[i] == ' ') ++i;
        if (i >= line.size()) break;
        // The last field has no blank after it; min turns find's npos into the line's length. For
        // " 12  7 " the fields are "12" (positions 1 to 2) and "7" (position 5), and the trailing
        // blank adds none.
        const std::size_t end = std::min(line.find(' ', i), line.size());
        fields.push_back(line.substr(i, end - i));
        i = end;
    }
    return fields;
}

std::vector<std::string> tab_fields(const std::string& line)
{
    std::vector<std::string> fields;
    std::istringstream in(line);
    bool end_of_line = false, end_of_file = false;
    // The loop body runs at least once, so even an empty line gives one field.
    while (!end_of_line) {
        std::string field;
        read_tab_field(in, field, end_of_line, end_of_file);
        fields.push_back(std::move(field));
    }
    return fields;
}

// A number of a point file: the file form whatever the locale.
bool coordinate_field(const std::vector<std::string>& fields, int column, double& value)
{
    // Columns count from 1. Testing column < 1 first keeps a negative number from becoming a huge
    // size_t; column 3 of a line with two fields is refused too.
    if (column < 1 || static_cast<std::size_t>(column) > fields.size()) return false;
    if (read_file_coordinate(fields[column - 1], value)) return true;
    value = 0;
    return false;
}

} // namespace

io_error extract_datasheet_points(int x_column, int y_column, int z_column, std::vector<xyz_point>& points,
                                  point_extents& extents, run_context& context)
{
    const auto& sheet = core_hooks().project_dimensions.datasheet;
    // Without a datasheet service an empty sheet is read, which ends in the usual error for too
    // few points.
    return extract_datasheet_points(sheet ? sheet() : datasheet_cells{}, x_column, y_column, z_column, points,
                                    extents, context);
}

io_error extract_datasheet_points(const datasheet_cells& sheet, int x_column, int y_column, int z_column,
                                  std::vector<xyz_point>& points, point_extents& extents, run_context& context)
{
    context.status("Extracting data from spreadsheet into memory stream ...");
    busy_cursor busy;
    extents = {};
    points.clear();
    const bool with_z = z_column != -1;
    // Stops at the first cell that does not parse, so p may be partly filled when this gives
    // false.
    const auto read_row = [&](int row, xyz_point& p) {
        if (!sheet.cell) return false;
        if (!parse_coordinate_text(sheet.cell(x_column, row), p.x)) return false;
        if (!parse_coordinate_text(sheet.cell(y_column, row), p.y)) return false;
        return !with_z || parse_coordinate_text(sheet.cell(z_column, row), p.z);
    };
    // One walk over the rows parses each cell once, storing the points in
    // row order and taking their ranges; the two status lines stay as the
    // reading's stages.
    context.status("Counting xyz points ...");
    xyz_point p;
    // Row 0 is not read, and row_count includes it: a row_count of 5 reads rows 1 to 4.
    for (int row = 1; row < sheet.row_count; ++row) {
        // Clears what a refused row left behind and gives z its default when there is no Z column.
        p = {};
        if (!read_row(row, p)) continue;
        points.push_back(p);
        update_min_max(extents.xmin, extents.xmax, p.x);
        update_min_max(extents.ymin, extents.ymax, p.y);
        if (with_z) update_min_max(extents.zmin, extents.zmax, p.z);
    }
    if (points.empty()) return no_points();
    context.status("Reading xyz points ...");
    return {};
}

io_error extract_ascii_points(const std::string& file_name, int x_column, int y_column, int z_column,
                              int delimiter_kind, std::vector<xyz_point>& points, point_extents& extents,
                              run_context& context)
{
    context.status("Extracting data from " + file_name + " into memory stream ...");
    busy_cursor busy;
    extents = {};
    points.clear();
    const bool blanks = delimiter_kind == 2;
    // The 0 in the list keeps negative columns from wrapping round to a huge count. Columns 1, 2
    // and 5 give 5.
    const std::size_t wanted = static_cast<std::size_t>(std::max({x_column, y_column, z_column, 0}));
    // A Z column of -1 has no special meaning here, unlike in the datasheet form: coordinate_field
    // refuses it, so no line counts.
    const auto read_line_point = [&](const std::string& line, xyz_point& p) {
        const std::vector<std::string> fields = blanks ? blank_fields(line, wanted) : tab_fields(line);
        return coordinate_field(fields, x_column, p.x) && coordinate_field(fields, y_column, p.y) &&
               coordinate_field(fields, z_column, p.z);
    };
    // One pass over the file stores the points in file order and takes
    // their ranges; the two status lines stay as the reading's stages.
    context.status("Scanning Points ...");
    std::ifstream in(file_name, std::ios::binary);
    if (!in) return {io_error_code::cannot_open, "Cannot open file \"" + file_name + "\"."};
    std::string line;
    // p is not cleared between lines; that is enough because a point is stored only after all
    // three coordinates were read anew.
    xyz_point p;
    while (read_text_line(in, line)) {
        if (!read_line_point(line, p)) continue;
        points.push_back(p);
        update_min_max(extents.xmin, extents.xmax, p.x);
        update_min_max(extents.ymin, extents.ymax, p.y);
        update_min_max(extents.zmin, extents.zmax, p.z);
    }
    // A read error part way drops the points already stored, so the caller does not grid half a
    // file. The ranges count only when no error is returned.
    if (in.bad()) {
        points.clear();
        return {io_error_code::cannot_read, "Cannot read file \"" + file_name + "\"."};
    }
    if (points.empty()) return no_points();
    context.status("Saving Points ...");
    return {};
}

double average_minimum_point_distance(const std::vector<xyz_point>& points, run_context& context, bool* aborted)
{
    context.status("Computing average minimum distance between control points ...");
    const std::size_t n = points.size();
    // Set before the early return, so the caller's flag is valid for fewer than two points too.
    if (aborted) *aborted = false;
    if (n < 2) return 0.0;
    std::vector<xy_point> planar(n);
    // Only x and y are kept, so points above each other lie at distance 0, and count_as_zero keeps
    // such pairs in the sum.
    for (std::size_t i = 0; i < n; ++i) planar[i] = {points[i].x, points[i].y};
    const average_distance_result r = average_minimum_distance(planar, coincident_rule::count_as_zero);
    if (aborted) *aborted = r.aborted;
    // Points at x = 0, 3 and 4 on one line give 3 + 1 + 0 = 4, divided by 3, about 1.33.
    return r.sum / static_cast<double>(n);
}

bool decluster_points(std::vector<xyz_point>& points, const decluster_options& options, run_context& context)
{
    // Declustering switched off counts as success and leaves the points alone.
    if (!options.decluster) return true;
    // A working grid for this pass only; what remains of it is the new contents of points.
    grid_object grid;
    return grid.decluster(points, options.resolution, options.show_stats, context);
}

// Replaces the points by the used nodes of a lattice, so x and y move to node positions. Each
// refusal returns before points is assigned, which leaves the caller's points intact.
bool grid_object::decluster(std::vector<xyz_point>& points, int32_t resolution, bool show_statistics,
                            run_context& context)
{
    context.status("Deduping/Declustering ...");
    const std::size_t n = points.size();
    context.status("Original population = " + int_to_text_grouped(int64_t(n)));
    // No points is a success, whatever the resolution.
    if (n == 0) return true;
    if (resolution < 1) {
        context.error("DECLUSTER RESOLUTION is " + int_to_text(resolution) +
                                            "; declustering needs a resolution of at least 1.");
        return false;
    }
    point_extents e;
    for (const xyz_point& p : points) {
        update_min_max(e.xmin, e.xmax, p.x);
        update_min_max(e.ymin, e.ymax, p.y);
        update_min_max(e.zmin, e.zmax, p.z);
    }
    // The ranges are cut into resolution cells: x from 0 to 10 with resolution 4 gives a spacing
    // of 2.5.
    const double sx = std::fabs(e.xmax - e.xmin) / resolution;
    const double sy = std::fabs(e.ymax - e.ymin) / resolution;
    const auto refuse_cells = [&](const char* axis) {
        context.error(std::string("The control points give no declustering cell along ") + axis +
                                            " (their " + axis + " values all agree, or are not numbers), so "
                                            "DECLUSTER RESOLUTION " + int_to_text(resolution) +
                                            " cannot be used; the points are left as they are.");
        return false;
    };
    // Written as !(sx > 0) so that NaN is refused too; isfinite turns away a range that
    // overflowed.
    if (!(sx > 0) || !std::isfinite(sx)) return refuse_cells("x");
    if (!(sy > 0) || !std::isfinite(sy)) return refuse_cells("y");

    // The lattice: from the minima, one spacing at a time until the maxima
    // are reached (resolution + 1 nodes, or + 2 when the sum falls short).
    grid_dimensions dims;
    dims.xmin = dims.xmax = e.xmin;
    dims.ymin = dims.ymax = e.ymin;
    dims.xspacing = sx;
    dims.yspacing = sy;
    dims.ncols = dims.nrows = 1;
    // Computed in 64 bits so that the largest resolution does not overflow. The limit also ends
    // the loops below when a spacing is too small to change a large coordinate.
    const int64_t most = int64_t(resolution) + 2;
    // From 0 to 10 in steps of 2.5 this stops at 5 columns, with most = 6. A walk that fails to
    // arrive leaves with ncols = most + 1, which the check after the loops refuses.
    while (dims.xmax < e.xmax && dims.ncols <= most) {
        dims.xmax += sx;
        ++dims.ncols;
    }
    while (dims.ymax < e.ymax && dims.nrows <= most) {
        dims.ymax += sy;
        ++dims.nrows;
    }
    if (dims.ncols > most || dims.nrows > most) return refuse_cells(dims.ncols > most ? "x" : "y");

    try {
        set_dimensions(dims);
    } catch (const std::exception& ex) {
        context.error(ex.what());
        return false;
    }
    // Must come before the snapping, which takes a node below -1e26 as not yet used.
    initialize(NULL_NODE);

    context.status("Snapping points to grid ...");
    for (const xyz_point& p : points) {
        const int32_t i = column_of_x(p.x);
        const int32_t j = row_of_y(p.y);
        if (i < 0 || i >= ncols || j < 0 || j >= nrows) continue;
        const double node = get_node(i, j);
        // The first z is stored as it is and each later one is averaged with the node's value: 10,
        // 20, 40 give 10, 15, 27.5. Later points weigh more, so the order of the points matters.
        set_node(i, j, node < -1e26 ? p.z : (node + p.z) / 2);
    }
    context.status("Counting used nodes ...");
    std::size_t used = 0;
    for (const auto& column : nodes)
        for (double v : column)
            if (v > -1e26) ++used;
    context.status("Loading grid nodes into point array ...");
    try {
        // Built apart and moved in at the end, so running out of memory here leaves points
        // unchanged. The new order is column by column, with rows rising inside each.
        std::vector<xyz_point> thinned;
        thinned.reserve(used);
        for (int32_t i = 0; i < ncols; ++i)
            for (int32_t j = 0; j < nrows; ++j)
                if (nodes[i][j] > -1e26) thinned.push_back({x_of_column(i), y_of_row(j), nodes[i][j]});
        points = std::move(thinned);
    } catch (const std::bad_alloc&) {
        context.error("SetLength error.");
        return false;
    }
    if (show_statistics) {
        const int64_t m = int64_t(used);
        // The counts are shown through the error channel, but this is no failure: the pass still
        // returns true.
        context.numbered_error(-1, "Declustering Results:\rOriginal Population = " + int_to_text_grouped(int64_t(n)) +
                                  ".\rPopulation After Deduping/Declustering = " + int_to_text_grouped(m) +
                                  ".\rPopulation Difference = " + int_to_text_grouped(int64_t(n) - m) + ".");
    }
    return true;
}
