/*
 * Turns land descriptions (range, township, section and a quarter code or two footage calls) into
 * coordinates, using the section corners in the land-grid table. load_land_table reads the table
 * once per run and indexes it by text key, projecting the corners to metres where distances
 * matter. Two walkers, one over datasheet rows and one over enabled boreholes, hand each candidate
 * to a visitor that computes the position and returns false to leave it alone. The loaded table
 * carries the zone of its projection, which the way back to degrees needs. The longitude and
 * latitude routine uses the borehole walker without a table.
 */
#include "hydrosurvey/land_spots.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <tuple>

#include "boreholedb/data_module.h"
#include "commands/program_routines.h"
#include "core/error_object.h"
#include "core/geometry.h"
#include "core/map_projections.h"
#include "core/number_text.h"
#include "core/run_context.h"
#include "core/datasheet_grid.h"
#include "hydrosurvey/land_grid.h"
#include "hydrosurvey/routine_ids.h"

namespace {

constexpr double us_feet_per_metre = 3.2808333333333333;
// The reciprocal of the factor above, so a distance called in feet comes out unchanged when the
// output is in feet.
constexpr double metres_per_us_foot = 0.3048006096012192;

// Upper case without blanks: the form in which keys and descriptions
// are compared.
std::string key_text(const std::string& text)
{
    // "sw ne" becomes "SWNE" and "660 fsl, 1980 fel" becomes "660FSL,1980FEL". The lookup passes
    // its keys through here while the table's own are indexed as read, so a match needs those to
    // be in this form already.
    std::string t = upper_case(text);
    remove_chars(t, " \t");
    return t;
}

using record_key = std::tuple<std::string, std::string, std::string>;

// The table with its corners in UTM metres (to_utm) or degrees, indexed by
// (range, township, section): the first record of a key, or the last.
struct land_table {
    std::vector<land_record> records;
    // Holds positions in records, not pointers, so the table can be moved out of the loader with
    // its index still valid.
    std::map<record_key, size_t> index;
    int zone = 0;
};

io_result<land_table> load_land_table(const spot_options& o, bool to_utm, bool last_match, run_context& context)
{
    context.status("Reading data from " + o.table + " into memory stream ...");
    std::vector<std::string> warnings;
    io_result<std::vector<land_record>> read = read_land_table(o.table, &warnings);
    if (read.error) return read.error;
    for (const std::string& w : warnings) context.status(w);
    land_table t;
    t.records = std::move(read.value);
    t.zone = o.zone;
    // One zone, from the first record's south-west longitude, serves the whole table, so that
    // corners of different sections lie in one plane. An empty table keeps the zone of the
    // options.
    if (to_utm && o.automatic_zone && !t.records.empty()) t.zone = utm_zone_from_longitude(t.records[0].corners[0]);
    for (size_t k = 0; k < t.records.size(); ++k) {
        land_record& r = t.records[k];
        if (to_utm)
            for (int c = 0; c < 4; ++c) {
                std::string band;
                int zone = 0, meridian = 0;
                double e = 0, n = 0;
                if (latlon_to_utm(o.datum, false, t.zone, r.corners[2 * c], r.corners[2 * c + 1], true, e, n, band,
                                  zone, meridian))
                    r.corners[2 * c] = e, r.corners[2 * c + 1] = n;
            }
        const record_key key{r.range, r.township, r.section};
        // The datasheet locators ask for the first match and the borehole locator for the last, so
        // where two records share a key they work from different ones.
        if (last_match || !t.index.count(key)) t.index[key] = k;
    }
    return t;
}

const land_record* find_record(const land_table& t, const std::string& range, const std::string& township,
                               const std::string& section)
{
    const auto it = t.index.find({key_text(range), key_text(township), key_text(section)});
    // The pointer leads into the table's records and holds only while the table lives unchanged;
    // null means no such section.
    return it == t.index.end() ? nullptr : &t.records[it->second];
}

xy_point corner(const double c[8], int k) { return {c[2 * k], c[2 * k + 1]}; }

// A result cell, the grid widened to hold its column.
void set_result(datasheet_grid& grid, int column, int row, const std::string& text)
{
    // A column below 1 writes nothing, which lets a result go without a column. Otherwise the grid
    // grows to fit: column 12 in a grid of 10 columns makes it 13 wide, as columns count from 0.
    if (column < 1) return;
    if (column >= grid.ColCount()) grid.SetColCount(column + 1);
    grid.SetCell(column, row, text);
}

// The spot of a description in a record's corners (metres): the centre of
// an aliquot part, else the crossing of two footage calls.
bool spot_in_record(const std::string& location, const double corners[8], bool lengthen, double& x, double& y,
                    run_context& context)
{
    // The quarter code is tried first, so a text holding both a code and footages is placed by its
    // code. The location must already be in key_text form, since codes and sides are matched in
    // capitals.
    if (has_aliquot_code(location)) {
        xy_point c;
        aliquot_centre_point(location, c, corner(corners, 0), corner(corners, 1), corner(corners, 2),
                             corner(corners, 3));
        x = c.x, y = c.y;
        return true;
    }
    if (location.find(',') == std::string::npos) return false;
    return footage_spot(location, corners, lengthen, x, y, context);
}

// Metres to the output units (1 by the zone back to degrees).
void metres_to_units(int units, int datum, int zone, double x_offset, double y_offset, double& x, double& y)
{
    // Degrees take no offset. The zone must be the one the corners were projected with, or the
    // point comes back at the wrong longitude.
    if (units == 1) {
        double lon = 0, lat = 0;
        utm_to_latlon(datum, zone, true, x, y, true, lon, lat);
        x = lon, y = lat;
    } else if (units == 3) {
        x = x * us_feet_per_metre + x_offset;
        y = y * us_feet_per_metre + y_offset;
    } else {
        x += x_offset;
        y += y_offset;
    }
}

} // namespace

bool has_aliquot_code(const std::string& text)
{
    // A code counts wherever it stands in the text, so "SWNE" matches at once on "SW"; a text such
    // as "660FSL,1980FEL" holds none of them.
    for (const char* code : {"SW", "NW", "NE", "SE", "W2", "E2", "S2", "N2"})
        if (text.find(code) != std::string::npos) return true;
    return false;
}

// Shifts one side of the section inwards for each call and takes the crossing of the two shifted
// lines. For "660FSL,1980FEL" the south side moves 201.17 m north and the east side 603.51 m west.
// The corners must be in metres.
bool footage_spot(const std::string& location, const double corners[8], bool lengthen, double& x, double& y,
                  run_context& context)
{
    const size_t comma = location.find(',');
    if (comma == std::string::npos) return false;
    // Each call: its side of the quadrilateral moved inwards by the distance.
    struct line {
        double x1, y1, x2, y2;
    };
    line ns{}, ew{};
    bool has_ns = false, has_ew = false;
    for (std::string part : {location.substr(0, comma), location.substr(comma + 1)}) {
        clean_number_text(part);
        int side = -1;  // 0 FWL, 1 FEL, 2 FSL, 3 FNL
        const char* keys[4] = {"FWL", "FEL", "FSL", "FNL"};
        for (int k = 0; k < 4 && side < 0; ++k) {
            const size_t at = part.find(keys[k]);
            if (at != std::string::npos) {
                side = k;
                // Taking out the three letters leaves the bare number for parse_coordinate:
                // "660FSL" becomes "660".
                part.erase(at, 3);
            }
        }
        if (side < 0) return false;
        double feet = 0;
        int status = 0;
        parse_coordinate(part, feet, status);
        if (status != 0) return false;
        const double d = feet * metres_per_us_foot;
        // Corners: 0 SW, 1 NW, 2 NE, 3 SE.
        static const int ends[4][2] = {{1, 0}, {2, 3}, {0, 3}, {1, 2}};
        static const double azimuths[4] = {90, 270, 0, 180};
        line l{};
        const xy_point a = corner(corners, ends[side][0]), b = corner(corners, ends[side][1]);
        // Both ends move the same distance in the same compass direction, so the shifted line
        // stays parallel to its side and keeps its length.
        point_at_azimuth(l.x1, l.y1, a.x, a.y, azimuths[side], d);
        point_at_azimuth(l.x2, l.y2, b.x, b.y, azimuths[side], d);
        // Two calls of one kind leave the other line unset: no crossing.
        if (side < 2) {
            // Calls from the west or east move a side that runs north to south, hence ns; calls
            // from the south or north fill ew.
            ns = l, has_ns = true;
        } else {
            ew = l, has_ew = true;
        }
    }
    // In a skewed section a shifted side can end just short of the other, so each line grows by 10
    // m at both ends: 1600 m becomes 1620 m. An unset line has length 0 and is skipped, which also
    // avoids dividing by zero.
    if (lengthen)
        for (line* l : {&ns, &ew}) {
            const double len = std::hypot(l->x2 - l->x1, l->y2 - l->y1);
            if (len <= 0) continue;
            const double ux = (l->x2 - l->x1) / len * 10, uy = (l->y2 - l->y1) / len * 10;
            l->x1 -= ux, l->y1 -= uy, l->x2 += ux, l->y2 += uy;
        }
    // This is the one failure reported through the context; a missing comma, an unknown side or an
    // unreadable number returns false without a message.
    if (!has_ns || !has_ew || !segment_intersection(x, y, ns.x1, ns.y1, ns.x2, ns.y2, ew.x1, ew.y1, ew.x2, ew.y2)) {
        context.status("Error: Lines do not intersect.");
        return false;
    }
    return true;
}

namespace {

// The table loaded (in metres or degrees), then every datasheet row with a
// range and a record of its range, township and section handed to the
// visitor, which gives true when it wrote the row; the rows written.
template <typename Visit>
io_result<int> for_each_record_row(datasheet_grid& grid, const spot_options& o, const spot_columns& c, bool to_utm,
                                   run_context& context, Visit visit)
{
    const io_result<land_table> table = load_land_table(o, to_utm, false, context);
    if (table.error) return table.error;
    context.status("Reading point locations ...");
    int written = 0;
    for (int row = 1; row < grid.RowCount(); ++row) {
        // Row 0 and rows without a range are passed over. A row whose section is not in the table
        // keeps its cells and is not counted.
        if (grid.Cell(c.range, row).empty()) continue;
        const land_record* r =
            find_record(table.value, grid.Cell(c.range, row), grid.Cell(c.township, row), grid.Cell(c.section, row));
        if (r && visit(row, *r, table.value.zone)) ++written;
    }
    return written;
}

} // namespace

io_result<int> spot_points_from_land_grid(datasheet_grid& grid, const spot_options& o, const spot_columns& c,
                                          run_context& context)
{
    // The corners are loaded in metres because footage calls are distances. The sides are
    // lengthened here, unlike in the borehole locator.
    return for_each_record_row(grid, o, c, true, context, [&](int row, const land_record& r, int zone) {
        double x = 0, y = 0;
        if (!spot_in_record(key_text(grid.Cell(c.location, row)), r.corners, true, x, y, context)) return false;
        metres_to_units(o.units, o.datum, zone, o.x_offset, o.y_offset, x, y);
        // The decimals follow the unit: six places of a degree are about 0.1 m on the ground,
        // metres get one place and feet none.
        const int decimals = o.units == 1 ? 6 : o.units == 3 ? 0 : 1;
        set_result(grid, c.easting, row, format_real(decimals, x));
        set_result(grid, c.northing, row, format_real(decimals, y));
        return true;
    });
}

io_result<int> spot_lease_from_land_grid(datasheet_grid& grid, const spot_options& o, const spot_columns& c,
                                         run_context& context)
{
    // The table stays in degrees here: the section is divided in degrees, and just the four
    // resulting corners are projected.
    return for_each_record_row(grid, o, c, false, context, [&](int row, const land_record& r, int) {
        int32_t section = 0, status = 0;
        parse_integer_cell(r.section, section, status);
        xy_point part[4];
        int error = 0;
        aliquot_corners(key_text(grid.Cell(c.location, row)), section, corner(r.corners, 0), corner(r.corners, 1),
                        corner(r.corners, 2), corner(r.corners, 3), part[0], part[1], part[2], part[3], error);
        // Returning before the first set_result leaves the row's earlier cells untouched.
        if (error != aliquot_ok) return false;
        // The zone of the part's first corner serves all four, so one lease outline is not split
        // between two zones.
        const int zone = o.automatic_zone ? utm_zone_from_longitude(part[0].x) : o.zone;
        for (int k = 0; k < 4; ++k) {
            double x = part[k].x, y = part[k].y;
            if (o.units != 1) {
                std::string band;
                int used = 0, meridian = 0;
                latlon_to_utm(o.datum, false, zone, part[k].x, part[k].y, true, x, y, band, used, meridian);
                x += o.x_offset, y += o.y_offset;
                if (o.units == 3) x *= us_feet_per_metre, y *= us_feet_per_metre;
            }
            const int decimals = o.units == 1 ? 6 : 1;
            // The columns take x and y by turns, corner after corner, the same layout in which
            // plot_leases reads its eight columns.
            set_result(grid, c.corner[2 * k], row, format_real(decimals, x));
            set_result(grid, c.corner[2 * k + 1], row, format_real(decimals, y));
        }
        return true;
    });
}

namespace {

// The spot by the table's record of the keys, in output units.
bool spot_from_table(const land_table& t, const spot_options& o, const std::string& range,
                     const std::string& township, const std::string& section, const std::string& location, double& x,
                     double& y, run_context& context)
{
    const land_record* r = find_record(t, range, township, section);
    // The work is done in sx and sy, so the caller's x and y change only when a spot was found.
    double sx = 0, sy = 0;
    if (!r || !spot_in_record(key_text(location), r->corners, false, sx, sy, context)) return false;
    metres_to_units(o.units, o.datum, t.zone, o.x_offset, o.y_offset, sx, sy);
    x = sx, y = sy;
    return true;
}

} // namespace

namespace {

// Walks the enabled boreholes of the project, editing those the visitor
// gives coordinates (false leaves a borehole unchanged).
template <typename Visit>
io_error walk_enabled_boreholes(run_context& context, Visit visit)
{
    if (!dm || !dm->qLocation.active()) return {io_error_code::not_found, "No project database is open."};
    db_record_set& q = dm->qLocation;
    // At least 1, because the progress below divides by it.
    const int total = std::max(dm->BoreholeCount(), 1);
    int position = 0;
    for (q.first(); !q.eof(); q.next()) {
        const std::string name = q.field("Name").as_text();
        context.status("Working on borehole " + name + "...");
        // The position rises before the Enabled test, so disabled boreholes move the progress
        // along too.
        context.progress(static_cast<double>(++position) / total);
        if (!q.field("Enabled").as_boolean()) continue;
        double x = 0, y = 0;
        // The visitor decides before edit() is called, so a refused borehole is never put into
        // edit mode.
        if (!visit(q, name, x, y)) continue;
        q.edit();
        q.field("Easting").set(x);
        q.field("Northing").set(y);
        // Set in the same edit as the coordinates, so the flag and the new position are posted
        // together.
        q.field("NeedXYZCalc").set_boolean(true);
        q.post();
    }
    return {};
}

} // namespace

io_error locate_boreholes_from_land_grid(const spot_options& o, run_context& context)
{
    // The table is read once; the last record of a key counts.
    const io_result<land_table> table = load_land_table(o, true, true, context);
    if (table.error) return table.error;
    // Names are gathered during the walk and reported after it, so they stand together at the end
    // and not among the progress lines.
    std::vector<std::string> missed;
    const io_error walked =
        walk_enabled_boreholes(context, [&](db_record_set& q, const std::string& name, double& x, double& y) {
            const bool found =
                spot_from_table(table.value, o, q.field("Range").as_text(), q.field("Township").as_text(),
                                q.field("Section").as_text(), q.field("Legal").as_text(), x, y, context);
            if (!found) missed.push_back(name);
            return found;
        });
    if (walked) return walked;
    // Boreholes without a spot keep their coordinates; the log names them.
    for (const std::string& name : missed)
        context.status("No land-grid spot for borehole " + name + "; it is left as it was.");
    return {};
}

io_error run_lon_lat_to_utm_boreholes(const utm_options& o, run_context& context)
{
    int zone = o.zone;
    bool first = true;
    return walk_enabled_boreholes(context, [&](db_record_set& q, const std::string&, double& x, double& y) {
        const double lon = q.field("Longitude").as_real(), lat = q.field("Latitude").as_real();
        // The zone comes from the first enabled borehole, since the walker calls the visitor for
        // no others, and is kept for the rest so that the project shares one grid.
        if (first && o.automatic_zone) zone = utm_zone_from_longitude(lon);
        first = false;
        std::string band;
        int used = 0, meridian = 0;
        // A failed conversion returns false, and the walker then leaves that borehole's
        // coordinates as they were.
        return latlon_to_utm(o.datum, false, zone, lon, lat, o.metric, x, y, band, used, meridian);
    });
}

void register_land_spot_routines()
{
    // The rows of the datasheet spotted by one of the two locators; the
    // datasheet counts as changed either way.
    using spotter = io_result<int> (*)(datasheet_grid&, const spot_options&, const spot_columns&, run_context&);
    const auto spot_rows = [](spotter spot) {
        // The spotter is captured by value because the returned handler outlives this call.
        return [spot](const spot_run_options& options, datasheet_grid& grid, run_context& context) {
            // The count of rows written is dropped here; the routine passes on just the error.
            const io_error failure = spot(grid, options.spot, options.columns, context).error;
            grid.Tag = 1;
            return failure;
        };
    };
    register_routine(routine::run_spot_points, spot_rows(spot_points_from_land_grid));
    register_routine(routine::run_spot_lease, spot_rows(spot_lease_from_land_grid));
    // The two borehole routines already take options and context, so they are registered without a
    // wrapper.
    register_routine(routine::locate_boreholes_from_land_grid, locate_boreholes_from_land_grid);
    register_routine(routine::run_lon_lat_to_utm_boreholes, run_lon_lat_to_utm_boreholes);
}
