// The DEM reader of GRID_IMPORT: the A record, the 30 m and geographic
// profile readers, and the three ways of filling nodes no elevation
// reaches (the nearest point through a k-d tree, the average, DEFAULT_Z).
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "core/error_report.h"
#include "core/number_text.h"
#include "core/run_context.h"
#include "gridtools/grid_import.h"
#include "gridtools/grid_import_parse.h"

using namespace grid_import_text;

namespace {

// One elevation after unit conversion. The position stays in the file's whole units and is divided
// by the scale (1 or 3600) only when the grid or the k-d tree needs it, so stepping along a
// profile adds no rounding error.
struct dem_point {
    int32_t x, y, z;
};

// What is kept of the first record. The corners stay 0 when dem_type is 2, because that extent
// comes from the points themselves.
struct dem_a_record {
    int64_t planimetric_code = 0;
    bool metres = false;
    double sw_x = 0, sw_y = 0, ne_x = 0, ne_y = 0;
    double resolution = 3.0;
    int64_t rows = 0, profiles = 0;
};

// The characters first..last (1-based) of the record, or fewer when it
// is shorter.
std::string_view dem_field(std::string_view record, std::size_t first, std::size_t last)
{
    // Without this test substr would throw on a start past the end. A record of 160 characters
    // asked for 157 to 162 gives the 4 characters it has, min(162, 160) - 157 + 1.
    if (record.size() < first) return {};
    return record.substr(first - 1, std::min(last, record.size()) - first + 1);
}

// A coordinate of D24.15 form: upper-cased, the first "D" made "e",
// rounded to an integer.
bool dem_coordinate(std::string_view field, double& value)
{
    std::string t(trim(field));
    // Upper-casing first lets a small "d" exponent be found as well: "-0.4d+06" becomes "-0.4e+06"
    // and gives -400000.
    for (char& c : t)
        if (c >= 'a' && c <= 'z') c = char(c - 'a' + 'A');
    const std::size_t d = t.find('D');
    if (d != std::string::npos) t[d] = 'e';
    double v = 0;
    // The limit keeps the value inside int32_t, which import_dem relies on when it casts
    // coordinates. Written as a negation, the test also refuses a NaN.
    if (!parse_real(t, v) || !(std::fabs(v) < 2e9)) return false;
    value = std::nearbyint(v);
    return true;
}

bool dem_integer(std::string_view field, int64_t& value) { return parse_int(trim(field), value); }

// Nearest points by a k-d tree over the points' scaled positions; of two
// at the same distance the first in reading order wins.
class dem_kd_tree {
public:
    // Over the points whose z is not below -32000 (a void is no value
    // to fill with).
    dem_kd_tree(const std::vector<dem_point>& points, double scale) : points_(points), scale_(scale)
    {
        // The tree sorts indices and leaves the points alone, so a result is a position in the
        // caller's vector and a lower index means read earlier.
        for (std::size_t k = 0; k < points.size(); ++k)
            if (points[k].z >= -32000) order_.push_back(uint32_t(k));
        build(0, order_.size(), 0);
    }
    bool empty() const { return order_.empty(); }

    // Gives an index into the points. On an empty tree that index is the largest size_t, so
    // callers must test empty() first. The search state is kept in mutable members, so two threads
    // must not query one tree at once.
    std::size_t nearest(double x, double y) const
    {
        best_ = std::numeric_limits<std::size_t>::max();
        best_d_ = 1e27 * 1e27;
        search(0, order_.size(), 0, x, y);
        return best_;
    }

private:
    // Scaled like the grid's own coordinates, so distances to node positions are in one unit.
    double coord(std::size_t k, int axis) const
    {
        return (axis == 0 ? points_[k].x : points_[k].y) / scale_;
    }
    // Arranges order_ so that the middle of every range splits it on the current axis, with no
    // separate tree nodes. Range 0 to 5 has its split at 2 and the halves 0 to 2 and 3 to 5.
    // search() must compute the same middle and alternate the axes in the same way.
    void build(std::size_t lo, std::size_t hi, int axis)
    {
        if (hi - lo < 2) return;
        const std::size_t mid = lo + (hi - lo) / 2;
        // Equal coordinates may land on either side of the middle. The search copes because a
        // plane at distance 0 always has both sides visited.
        std::nth_element(order_.begin() + std::ptrdiff_t(lo), order_.begin() + std::ptrdiff_t(mid),
                         order_.begin() + std::ptrdiff_t(hi),
                         [this, axis](uint32_t a, uint32_t b) { return coord(a, axis) < coord(b, axis); });
        build(lo, mid, 1 - axis);
        build(mid + 1, hi, 1 - axis);
    }
    void search(std::size_t lo, std::size_t hi, int axis, double x, double y) const
    {
        if (lo >= hi) return;
        const std::size_t mid = lo + (hi - lo) / 2;
        const uint32_t k = order_[mid];
        const double dx = x - coord(k, 0), dy = y - coord(k, 1);
        const double d = dx * dx + dy * dy;
        // best_ starts at the largest index, so the tie test works from the first point on.
        if (d < best_d_ || (d == best_d_ && k < best_)) {
            best_d_ = d;
            best_ = k;
        }
        // Signed distance to the splitting plane. A negative one puts the target on the low side,
        // which is searched first so that best_d_ shrinks early and more of the far sides can be
        // skipped.
        const double diff = axis == 0 ? dx : dy;
        const bool left_first = diff < 0;
        if (left_first) search(lo, mid, 1 - axis, x, y);
        else search(mid + 1, hi, 1 - axis, x, y);
        // The other side may hold a point as near (a tie decided by the
        // reading order), so it is searched when the plane is not farther.
        if (diff * diff <= best_d_) {
            if (left_first) search(mid + 1, hi, 1 - axis, x, y);
            else search(lo, mid, 1 - axis, x, y);
        }
    }

    // A reference: the vector must outlive the tree and keep its contents while the tree is in
    // use.
    const std::vector<dem_point>& points_;
    double scale_;
    std::vector<uint32_t> order_;
    mutable std::size_t best_ = 0;
    mutable double best_d_ = 0;
};

// What one profile reader collects.
struct dem_reading {
    std::vector<dem_point> points;
    long double sum_z = 0;
    // The limits start reversed so that the first point sets both ends.
    int32_t x_lo = 2147483647, x_hi = -2147483647, y_lo = 2147483647, y_hi = -2147483647;
    int32_t z_lo = 2147483647, z_hi = -2147483647;

    // widen_xy is set for dem_type 2 alone; the other kind takes its extent from the corners in
    // the A record.
    void add(int32_t x, int32_t y, int32_t z, bool widen_xy)
    {
        points.push_back({x, y, z});
        sum_z += z;
        if (widen_xy) {
            x_lo = std::min(x_lo, x);
            x_hi = std::max(x_hi, x);
            y_lo = std::min(y_lo, y);
            y_hi = std::max(y_hi, y);
        }
        z_lo = std::min(z_lo, z);
        z_hi = std::max(z_hi, z);
    }
};

} // namespace

// Works in stages: the A record, the profiles into a list of points, the extent and node counts,
// the points into the grid, the fill, and last the z range. The points are all collected before
// the grid is made because one of the two kinds knows its extent only after the last profile.
io_error grid_import_object::import_dem(std::string_view bytes)
{
    const auto fail = [](const std::string& text) { return io_error{io_error_code::bad_format, text}; };
    // The A record: up to 1024 characters of the first line.
    std::size_t a_end = 0;
    while (a_end < bytes.size() && a_end < 1024 && bytes[a_end] != '\n' && bytes[a_end] != '\r') ++a_end;
    const std::string_view a = bytes.substr(0, a_end);
    // The B records start after the line end, with CR LF taken as one. When the first line reaches
    // 1024 characters with no line end there, they start directly at byte 1024.
    std::size_t b_start = a_end;
    if (b_start < bytes.size() && (bytes[b_start] == '\r' || bytes[b_start] == '\n')) {
        if (bytes[b_start] == '\r' && b_start + 1 < bytes.size() && bytes[b_start + 1] == '\n') ++b_start;
        ++b_start;
    }

    dem_a_record ar;
    // An unreadable code counts as 0, which the geographic reader accepts and the 30 m reader
    // refuses below.
    if (!dem_integer(dem_field(a, 157, 162), ar.planimetric_code)) ar.planimetric_code = 0;
    int64_t unit = 0;
    const auto a_failure = [&](const char* what, const char* places) {
        // atoi stops at the hyphen, so "535-540" gives 535 and the byte offset 534.
        return fail("Error: The A record of " + input_file + " holds no " + what + " at characters " + places +
                    " (byte offset " + std::to_string(std::atoi(places) - 1) + ").");
    };
    if (!dem_integer(dem_field(a, 535, 540), unit)) return a_failure("elevation unit code", "535-540");
    // Any code other than 2 is converted as feet.
    ar.metres = unit == 2;
    if (!dem_integer(dem_field(a, 853, 858), ar.rows)) return a_failure("number of rows", "853-858");
    if (!dem_integer(dem_field(a, 859, 864), ar.profiles) || ar.profiles < 0)
        return a_failure("number of profiles", "859-864");
    if (!parse_real(trim(dem_field(a, 816, 819)), ar.resolution)) ar.resolution = 3.0;
    const bool utm = dem_type == 2;
    if (!utm) {
        if (!dem_coordinate(dem_field(a, 547, 570), ar.sw_x) || !dem_coordinate(dem_field(a, 571, 594), ar.sw_y) ||
            !dem_coordinate(dem_field(a, 643, 666), ar.ne_x) || !dem_coordinate(dem_field(a, 667, 690), ar.ne_y))
            return a_failure("corner coordinates", "547-690");
    }

    // The cursor runs over the whole file, not the part after the A record, so t.pos can be
    // reported as a file offset.
    token_cursor t{bytes};
    t.pos = b_start;
    t.line = 1 + (b_start > a_end ? 1 : 0);
    dem_reading r;
    // Converts only when the file's unit differs from the wanted one, rounding to whole units: 100
    // feet become 30 metres, 100 metres become 328 feet.
    const auto convert = [this, &ar](int64_t z) {
        if (dem_metric_output && !ar.metres) return int64_t(std::nearbyint(double(z) * 0.3048));
        if (!dem_metric_output && ar.metres) return int64_t(std::nearbyint(double(z) / 0.3048));
        return z;
    };
    if (utm && ar.planimetric_code != 1) return fail("Error: " + input_file + " is not a valid 30M DEM.");
    if (!utm && ar.planimetric_code != 0)
        return fail("The file [" + input_file + "] is not a valid 3 Second DEM.");
    // A B record takes at least its four integers and 120 characters.
    if (ar.profiles > int64_t(bytes.size() - b_start) / 128 + 1)
        return a_failure("profile count that the file can hold", "859-864");
    context_->status("# Profiles = " + int_to_text_grouped(ar.profiles));
    // Geographic profiles start at the south-west corner and move 3 seconds east each time. The 30
    // m profiles replace x with the position in their own header.
    int32_t x = int32_t(ar.sw_x);
    for (int64_t p = 1; p <= ar.profiles; ++p) {
        int64_t h[4];
        std::string_view tok;
        for (int64_t& v : h)
            if (!t.next(tok) || !parse_int(tok, v))
                return fail("Error: Profile " + std::to_string(p) + " of " + input_file +
                            " has no readable B record header" + line_place(input_file, t.line) + " (byte offset " +
                            std::to_string(t.pos) + ")");
        // The fourth integer is read only to bring the cursor past it.
        const int64_t row_id = h[0], column_id = h[1], m = h[2];
        // An elevation normally takes a digit and a separator, so 1000 remaining bytes allow at
        // most 501. This also bounds the loop below before any point is stored.
        if (m < 0 || m > int64_t(bytes.size() - std::min(t.pos, bytes.size())) / 2 + 1)
            return fail("Error: Profile " + std::to_string(p) + " of " + input_file + " gives " + std::to_string(m) +
                        " elevations, more than the file holds (byte offset " + std::to_string(t.pos) + ")");
        if (utm || p % 100 == 0) context_->status("Profile = " + std::to_string(column_id) + " Datum = " + std::to_string(m));
        if (!utm) context_->progress(double(p) / double(ar.profiles));
        // The token cursor stops right behind the fourth integer, so the fixed-width part begins
        // exactly at t.pos.
        const std::string_view fixed = bytes.substr(std::min(t.pos, bytes.size()), 120);
        int32_t y = int32_t(ar.sw_y);
        if (utm) {
            double fx = 0, fy = 0;
            if (!dem_coordinate(dem_field(fixed, 1, 24), fx) || !dem_coordinate(dem_field(fixed, 25, 48), fy))
                return fail("Error in column " + std::to_string(column_id) + ", row " + std::to_string(row_id) +
                            ": no first point position" + line_place(input_file, t.line) + " (byte offset " +
                            std::to_string(t.pos) + ")");
            x = int32_t(fx);
            y = int32_t(fy);
        }
        // Skipped by length and not by tokens, since fixed-width fields need not have blanks
        // between them.
        t.pos = std::min(t.pos + 120, bytes.size());
        for (int64_t k = 0; k < m; ++k) {
            int64_t z = 0;
            // Fixed-width elevations may touch ("   40-32767"): a sign
            // after a digit starts the next one.
            const bool got = t.next(tok);
            if (got)
                for (std::size_t c = 1; c < tok.size(); ++c)
                    if ((tok[c] == '-' || tok[c] == '+') && tok[c - 1] >= '0' && tok[c - 1] <= '9') {
                        // Hands the rest back to the cursor. In "40-32767" the sign is at index 2
                        // of 8 characters, so pos goes back 6 and the token becomes "40". The scan
                        // starts at 1 so that a leading sign stays with its number.
                        t.pos -= tok.size() - c;
                        tok = tok.substr(0, c);
                        break;
                    }
            if (!got || !parse_int(tok, z) || std::llabs(z) > 2147483647)
                return fail("Error in column " + std::to_string(column_id) + ", row " + std::to_string(row_id) +
                            line_place(input_file, t.line));
            // Metres to feet multiplies by about 3.28, so a value that passed the check above can
            // leave the int32_t range; it is clamped before the cast.
            r.add(x, y, int32_t(std::clamp<int64_t>(convert(z), -2147483647, 2147483647)), utm);
            const int64_t step = utm ? 30 : 3;
            // Added in 64 bits and clamped, because a long profile could otherwise overflow the
            // int32_t.
            y = int32_t(std::clamp<int64_t>(int64_t(y) + step, INT32_MIN, INT32_MAX));
        }
        if (!utm) x = int32_t(std::clamp<int64_t>(int64_t(x) + 3, INT32_MIN, INT32_MAX));
    }
    // With no points the limits would still be reversed and no extent could be computed from them.
    if (r.points.empty()) return fail("Error: " + input_file + " holds no elevations.");

    double xmin, xmax, ymin, ymax, spacing, scale;
    if (utm) {
        spacing = 30.0;
        scale = 1;
        xmin = r.x_lo;
        xmax = r.x_hi;
        ymin = r.y_lo;
        ymax = r.y_hi;
    } else {
        // A resolution of 7.5 selects 0.75 second spacing; any other value, the default 3.0
        // included, selects 3 seconds. Both are turned into degrees.
        spacing = std::fabs(ar.resolution - 7.5) < 1e-7 ? 0.75 / 3600 : 3.0 / 3600;
        scale = 3600;
        xmin = ar.sw_x / 3600;
        xmax = ar.ne_x / 3600;
        ymin = ar.sw_y / 3600;
        ymax = ar.ne_y / 3600;
    }
    // Rounded because the division is rarely exact: one degree at 3 seconds gives 1200 steps and
    // so 1201 nodes. The counts stay real numbers until the check below, so a huge extent cannot
    // overflow an integer.
    const double fc = std::nearbyint((xmax - xmin) / spacing) + 1, fr = std::nearbyint((ymax - ymin) / spacing) + 1;
    const double max_nodes = 16.0 * double(bytes.size()) + 65536;
    // The negated form refuses a NaN too. The allowance is generous, 16 nodes per byte plus 65536,
    // because profiles may cover only part of the rectangle.
    if (!(fc >= 1 && fr >= 1 && fc * fr <= max_nodes))
        return fail("Error: The extent of " + input_file + " gives " + real_counts_text(fc, fr) +
                    " nodes, more than a file of its size describes.");
    const int32_t ncols = int32_t(fc), nrows = int32_t(fr);
    // Lies below -32000, so one test finds both the nodes no elevation reached and the voids read
    // from the file.
    const double placeholder = -2147483647.0;
    const int method = dem_default_method;
    grid = std::make_unique<grid_object>();
    try {
        grid->set_dimensions({xmin, xmax, spacing, ncols, ymin, ymax, spacing, nrows});
        grid->initialize(method == 1 || method == 2 ? placeholder : default_z);
    } catch (const std::exception& e) {
        // A half-built grid is dropped, since an error must leave none in the object.
        grid.reset();
        return {io_error_code::out_of_memory, e.what()};
    }

    context_->status("Creating grid model ...");
    int64_t outside = 0;
    for (std::size_t k = 0; k < r.points.size(); ++k) {
        const dem_point& p = r.points[k];
        // The points are brought to the grid's units here, with the same scale that the extent was
        // divided by.
        const int32_t i = grid->column_of_x(p.x / scale), j = grid->row_of_y(p.y / scale);
        if (i < 0 || j < 0 || i >= ncols || j >= nrows) {
            ++outside;
            continue;
        }
        grid->set_node(i, j, p.z);
        if ((k + 1) % 1000 == 0) context_->progress(double(k + 1) / double(r.points.size()));
    }
    if (outside > 0)
        context_->status(int_to_text_grouped(outside) + " elevations outside the grid of " + input_file +
                       " were ignored.");

    if (method == 1) {
        context_->status("Counting undefined nodes ...");
        int64_t undefined = 0;
        // Counted beforehand to give the progress below its total.
        for (int32_t i = 0; i < ncols; ++i)
            for (int32_t j = 0; j < nrows; ++j) undefined += grid->nodes[i][j] < -32000;
        context_->status("Interpolating " + int_to_text_grouped(undefined) + " undefined nodes ...");
        const dem_kd_tree tree(r.points, scale);
        int64_t filled = 0;
        // When every elevation is a void the tree is empty and the nodes stay as they are.
        if (!tree.empty())
            for (int32_t i = 0; i < ncols; ++i)
            for (int32_t j = 0; j < nrows; ++j) {
                if (!(grid->nodes[i][j] < -32000)) continue;
                // Takes the value from the points, never from a node filled earlier, so the order
                // of the two loops does not affect the result.
                grid->nodes[i][j] = r.points[tree.nearest(grid->x_of_column(i), grid->y_of_row(j))].z;
                if (++filled % 1000 == 0) context_->progress(double(filled) / double(undefined));
            }
    } else if (method == 2) {
        // The average of the elevations (voids below -32000 left out).
        long double sum = 0;
        int64_t count = 0;
        for (const dem_point& p : r.points)
            if (p.z >= -32000) {
                sum += p.z;
                ++count;
            }
        // With nothing but voids there is no average, and DEFAULT_Z takes its place.
        const double average = count > 0 ? double(sum / count) : default_z;
        context_->status("Assign undefined nodes to average elevation (" +
                       int_to_text_grouped(int64_t(std::nearbyint(average))) + ") ...");
        for (int32_t i = 0; i < ncols; ++i) {
            for (int32_t j = 0; j < nrows; ++j)
                if (grid->nodes[i][j] < -32000) grid->nodes[i][j] = average;
            context_->progress(double(i + 1) / ncols);
        }
    }
    // The z range of the finished grid (the placeholder of the fill
    // methods is not a value).
    grid->zmin = 1e27;
    grid->zmax = -1e27;
    for (const auto& column : grid->nodes)
        for (double v : column)
            if (v > -9.99999e26 && v != placeholder) {
                grid->zmin = std::min(grid->zmin, v);
                grid->zmax = std::max(grid->zmax, v);
            }
    return {};
}
