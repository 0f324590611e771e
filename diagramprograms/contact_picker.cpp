// The contact picker's state and logic (contact_picker_model) and the
// program PICK_STRAT that draws the section and opens the picker.
#include "diagramprograms/contact_picker.h"

#include <algorithm>
#include <cmath>
#include <exception>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "boreholedb/data_module.h"
#include "boreholedb/database_structure.h"
#include "boreholedb/well_picks.h"
#include "commands/strat_type_cache.h"
#include "core/global_obj.h"
#include "core/globals.h"
#include "core/number_text.h"
#include "core/services.h"
#include "diagramprograms/e2_object.h"
#include "diagramprograms/picked_layout.h"
#include "diagramprograms/routine_ids.h"
#include "diagramprograms/section_locator.h"
#include "diagramprograms/strat_programs.h"
#include "platform/database.h"
#include "platform/record_set.h"
#include "plotfile/diagram_writer.h"
#include "striplogs/striplog_2d.h"

// Keeps the state behind a grid of unit contacts per borehole and turns clicks on a drawn section
// into depths in that grid. set_units lays down the title row, load_picks then appends one grid
// row and one position per borehole, and the two lists stay in step: positions[i] belongs to grid
// row i + 1. The view methods convert between pixels and world coordinates from a shared window,
// ranges and scales, so the extents and image size must be set and rescale run before a click is
// picked. Cells hold text, which adjust_contacts, correlation and save_picks parse again through
// cell_depth. pick_strat draws the section and passes the plot and its locations to the registered
// picker hook.
std::vector<picker_unit> picker_units_from_cache()
{
    load_strat_type_cache();
    std::vector<picker_unit> units;
    for (const StratTypeRecord& r : strat_type_cache()) units.push_back({r.id, r.name, r.pattern.background});
    return units;
}

contact_picker_services& contact_picker_hooks() { return layer_services<contact_picker_services>(); }

// ---- options ----

void contact_picker_model::set_options(const contact_picker_view_options& options)
{
    decimals = options.decimals;
    hang_from_kb = options.hang_from_kb;
}

std::string contact_picker_model::caption_prefix() const
{
    return hang_from_kb ? "Contact Picker: Depth = " : "Contact Picker: Elevation = ";
}

// World heights are negative below the collar when the logs hang from it, so the sign is turned to
// show a depth: y = -12.5 reads as 12.50.
std::string contact_picker_model::caption_at(double y) const
{
    return caption_prefix() + format_real(2, hang_from_kb ? -y : y);
}

// ---- units, contacts and the grid ----

const std::string& contact_picker_model::cell(int col, int row) const
{
    // Callers get a reference, so positions outside the grid need a string that outlives the call.
    static const std::string empty;
    // The column is tested against its own row's length, not the title row's, as set_cell can
    // lengthen a single row.
    if (row < 0 || row >= row_count() || col < 0 || col >= static_cast<int>(grid[row].size())) return empty;
    return grid[row][col];
}

void contact_picker_model::set_cell(int col, int row, const std::string& text)
{
    if (row < 0 || col < 0) return;
    // Rows missing in between are created too, at the title row's width; a column beyond that
    // width then lengthens the addressed row alone.
    if (row >= row_count()) grid.resize(row + 1, std::vector<std::string>(col_count()));
    if (col >= static_cast<int>(grid[row].size())) grid[row].resize(col + 1);
    grid[row][col] = text;
}

std::vector<std::string> contact_picker_model::contact_titles(const std::vector<picker_unit>& list)
{
    std::vector<std::string> titles;
    for (const picker_unit& u : list) {
        titles.push_back(u.name + " Top");
        titles.push_back(u.name + " Base");
    }
    return titles;
}

// Replaces the whole grid with a title row, so borehole rows loaded earlier are dropped; realign
// is the way to change units and keep the picks. The positions are not touched.
void contact_picker_model::set_units(std::vector<picker_unit> list)
{
    units = std::move(list);
    std::vector<std::string> titles = contact_titles(units);
    titles.insert(titles.begin(), "Borehole");
    grid.assign(1, titles);
    // checked has no entry for the Borehole column, so checked[c] stands for grid column c + 1.
    checked.assign(titles.size() - 1, false);
    if (!checked.empty()) checked[0] = true;
}

std::string contact_picker_model::depth_text(double depth) const { return format_real(decimals, depth); }

// Three outcomes have to be told apart: a number, a blank cell (nullopt with ok true) and
// unreadable text (nullopt with ok false). Callers that only need a usable depth can ignore ok,
// while save_picks relies on it to refuse bad text instead of treating it as an empty cell.
std::optional<double> contact_picker_model::cell_depth(const std::string& text, bool& ok)
{
    ok = true;
    if (text.find_first_not_of(" \t") == std::string::npos) return std::nullopt;
    double value = 0;
    // Text that parses to infinity or NaN counts as unreadable, so neither can reach the means,
    // the figures or the database.
    if (!try_str_to_real(text, value) || !std::isfinite(value)) {
        ok = false;
        return std::nullopt;
    }
    return value;
}

namespace {

// A borehole's stratigraphy rows in the order the grid reads them: by
// depth, so that the last row of a unit is the one it shows.
struct picker_strat_row {
    int64_t strat_id = 0;
    int64_t unit = 0;
    std::optional<double> depth1, depth2;
};

// Both load_picks and save_picks depend on this order: the row shown for a repeated unit must be
// the same one that saving rewrites. StratId settles equal depths so that the choice is
// repeatable. The rows are returned as a finished list, so save_picks can delete while walking
// through them.
std::vector<picker_strat_row> picker_strat_rows(db_connection& db, int64_t borehole)
{
    std::vector<picker_strat_row> rows;
    db_statement q =
        db.prepare("SELECT StratId, StratTypeId, Depth1, Depth2 FROM Stratigraphy WHERE BhId = ?1 ORDER BY Depth1, StratId");
    if (!q.valid()) throw std::runtime_error(db.last_error());
    q.bind(1, borehole);
    while (q.next_row()) {
        picker_strat_row r;
        r.strat_id = q.integer(0);
        r.unit = q.integer(1);
        // An empty depth stays distinct from a depth of 0, which is a real contact at the collar.
        if (!q.is_null(2)) r.depth1 = q.real(2);
        if (!q.is_null(3)) r.depth2 = q.real(3);
        rows.push_back(r);
    }
    // next_row also ends the loop on an error; without this test a broken read would pass for a
    // borehole with fewer rows.
    if (q.failed()) throw std::runtime_error(db.last_error());
    return rows;
}

} // namespace

// Reloads from scratch: the title row stays, while the borehole rows and positions are rebuilt
// together. Edits not yet saved are lost.
void contact_picker_model::load_picks(db_record_set& locations, db_connection& db)
{
    if (grid.empty()) set_units(units);
    grid.resize(1);
    positions.clear();
    TWellPick& picks = WellPicks();
    for (int k = 0; k < picks.Count(); ++k) {
        const int64_t borehole = picks.GetBhId(k);
        // A skipped pick adds neither a position nor a row, which keeps the two lists aligned. It
        // also means that a position's index can differ from its index in the picked list.
        if (borehole < 0 || !locate_picked_row(locations, picks, k)) continue;
        picker_position p;
        p.borehole = borehole;
        p.name = locations.field("Name").as_text();
        p.x = locations.field("Easting").as_real();
        p.elevation = locations.field("Elevation").as_real();
        positions.push_back(p);
        // Takes the width from the title row, so columns left at the right by realign exist in the
        // new rows as well, empty.
        std::vector<std::string> row(col_count());
        row[0] = p.name;
        for (const picker_strat_row& s : picker_strat_rows(db, borehole)) {
            for (std::size_t u = 0; u < units.size(); ++u) {
                if (units[u].id != s.unit) continue;
                // A unit occurring twice keeps its later row.
                row[2 * u + 1] = s.depth1 ? depth_text(*s.depth1) : std::string();
                row[2 * u + 2] = s.depth2 ? depth_text(*s.depth2) : std::string();
            }
        }
        grid.push_back(std::move(row));
    }
}

// ---- view ----

void contact_picker_model::set_extents(double x_min, double y_min, double x_max, double y_max)
{
    // The x extent sets the margin for both axes: a section 1000 wide gets 5 units on each of the
    // four sides, whatever its height.
    const double margin = std::fabs(x_max - x_min) / 200;
    view_x_min = x_min - margin;
    view_x_max = x_max + margin;
    view_y_min = y_min - margin;
    view_y_max = y_max + margin;
    x_range = view_x_max - view_x_min;
    y_range = view_y_max - view_y_min;
}

// Reads the ranges and the image size, so both must be current. For example, a range of 1000
// across 960 pixels at 96 pixels per inch is 10 inches, hence 100 world units per inch.
void contact_picker_model::set_scales()
{
    // A minimum of one pixel avoids dividing by zero while the image has no size.
    const double w = std::max(1, image_width) / ppi;
    const double h = std::max(1, image_height) / ppi;
    x_scale = x_range / w;
    y_scale = y_range / h;
    // A plot without height (one log) takes the width's scale.
    if (!(x_scale > 0)) x_scale = y_scale > 0 ? y_scale : 1;
    if (!(y_scale > 0)) y_scale = x_scale;
}

// Needs scales fresh from set_scales. Taking the larger one keeps the whole range visible: 1000 by
// 200 on an image of 10 by 5 inches gives scales 100 and 40, both become 100, and the height range
// grows from 200 to 500.
void contact_picker_model::equalize_scales()
{
    const double s = std::max(x_scale, y_scale);
    x_scale = y_scale = s;
    // The widened range is shared on both sides, so the section stays in
    // the middle of the image rather than pressed against its lower edge.
    const double x_centre = view_x_min + x_range / 2, y_centre = view_y_min + y_range / 2;
    x_range = std::max(1, image_width) * x_scale / ppi;
    y_range = std::max(1, image_height) * y_scale / ppi;
    view_x_min = x_centre - x_range / 2;
    view_y_min = y_centre - y_range / 2;
    view_x_max = view_x_min + x_range;
    view_y_max = view_y_min + y_range;
}

void contact_picker_model::rescale()
{
    set_scales();
    if (best_fit) equalize_scales();
}

// Rounds to a whole pixel, so going through world_x and back can shift a coordinate by up to half
// a pixel.
int contact_picker_model::pixel_x(double x) const
{
    return static_cast<int>(std::nearbyint((x - view_x_min) / x_scale * ppi));
}

int contact_picker_model::pixel_y(double y) const
{
    // Pixel rows count downwards and world heights upwards, so the lower edge of the view falls on
    // image_height. world_y undoes the same flip.
    return static_cast<int>(std::nearbyint(image_height - (y - view_y_min) / y_scale * ppi));
}

double contact_picker_model::world_x(int px) const { return px / ppi * x_scale + view_x_min; }

double contact_picker_model::world_y(int py) const { return (image_height - py) / ppi * y_scale + view_y_min; }

bool contact_picker_model::zoom_to_rectangle(int x1, int y1, int x2, int y2)
{
    if (x1 == x2 || y1 == y2) return false;
    // All four corners are converted before the view changes, because world_x and world_y read the
    // window that is replaced below. The larger pixel row is the lower edge.
    const double left = world_x(std::min(x1, x2)), right = world_x(std::max(x1, x2));
    const double bottom = world_y(std::max(y1, y2)), top = world_y(std::min(y1, y2));
    view_x_min = left;
    view_x_max = right;
    view_y_min = bottom;
    view_y_max = top;
    // The ranges must follow the new window before rescale, which derives the scales from them and
    // not from the window's edges.
    x_range = right - left;
    y_range = top - bottom;
    rescale();
    return true;
}

compass_pan contact_picker_model::compass_direction(double azimuth)
{
    int a = static_cast<int>(std::nearbyint(azimuth));
    // The remainder of a negative number is negative in C++, so a turn is added before reducing
    // again: -10 becomes 350, which is north.
    a = ((a % 360) + 360) % 360;
    // North wraps around zero and needs two tests; from here on each limit relies on the earlier
    // ones having failed, so the order matters. An azimuth of 100 passes 72 and stops at 113,
    // which is east.
    if (a <= 23 || a >= 339) return {0, 1};
    if (a <= 72) return {1, 1};
    if (a <= 113) return {1, 0};
    if (a <= 158) return {1, -1};
    if (a <= 203) return {0, -1};
    if (a <= 248) return {-1, -1};
    if (a <= 293) return {-1, 0};
    return {-1, 1};
}

compass_pan contact_picker_model::compass_click(int px, int py, int compass_width, int compass_height)
{
    const double dx = px - compass_width / 2.0;
    // Turned so that up is positive, since pixel rows count downwards.
    const double dy = compass_height / 2.0 - py;
    // The arguments are swapped from the usual y, x order, which gives an angle clockwise from
    // north: dx = 10, dy = 0 yields 90, east.
    double azimuth = std::atan2(dx, dy) * 180 / M_PI;
    if (azimuth < 0) azimuth += 360;
    compass_pan pan = compass_direction(azimuth);
    // On a compass 90 pixels wide the limit is 30 pixels from the centre: a click 40 away pans a
    // whole view, one 20 away half a view.
    pan.whole = std::hypot(dx, dy) > compass_width / 3.0;
    const double share = pan.whole ? 1.0 : 0.5;
    const double mx = pan.dx * x_range * share, my = pan.dy * y_range * share;
    // Both edges move by the same amount, so the ranges stay valid. With best_fit, rescale may
    // still widen them if the image has changed shape.
    view_x_min += mx;
    view_x_max += mx;
    view_y_min += my;
    view_y_max += my;
    rescale();
    return pan;
}

// ---- picking ----

int contact_picker_model::nearest_position(double x) const
{
    int best = -1;
    double best_distance = 0;
    for (std::size_t i = 0; i < positions.size(); ++i) {
        const double d = std::fabs(positions[i].x - x);
        // The strict comparison leaves the first of equally near positions in place.
        if (best < 0 || d < best_distance) {
            best = static_cast<int>(i);
            best_distance = d;
        }
    }
    return best;
}

// position must be a valid index unless the logs hang from the collar. Hanging logs have the
// collar at height 0, so a click above it is held at depth 0. Otherwise the depth is measured down
// from the collar: elevation 350 and y = 300 give 50.
double contact_picker_model::pick_depth(int position, double y) const
{
    if (hang_from_kb) return y > 0 ? 0.0 : -y;
    return positions[position].elevation - y;
}

// Columns are appended to columns_set without clearing it. With no contact checked the nearest
// borehole's index is still returned, but no cell changes.
int contact_picker_model::pick(int px, int py, std::vector<int>* columns_set)
{
    const int target = nearest_position(world_x(px));
    if (target < 0) return -1;
    // The depth is rounded to the chosen decimals here, and the grid keeps only that text; all
    // checked contacts receive the same value.
    const std::string text = depth_text(pick_depth(target, world_y(py)));
    for (std::size_t c = 0; c < checked.size(); ++c) {
        if (!checked[c]) continue;
        // Both indexes shift by one, past the Borehole column and the title row.
        set_cell(static_cast<int>(c) + 1, target + 1, text);
        if (columns_set) columns_set->push_back(static_cast<int>(c) + 1);
    }
    return target;
}

void contact_picker_model::adjust_contacts()
{
    for (int r = 1; r < row_count(); ++r) {
        // Starts at the second unit, as the first has none above it. For k = 1 the columns are 2
        // (upper base), 3 (top) and 4 (base).
        for (std::size_t k = 1; k < units.size(); ++k) {
            const int top = static_cast<int>(2 * k + 1), base = top + 1, upper_base = top - 1;
            bool ok_top = true, ok_base = true, ok_upper = true;
            const auto t = cell_depth(cell(top, r), ok_top);
            const auto b = cell_depth(cell(base, r), ok_base);
            const auto u = cell_depth(cell(upper_base, r), ok_upper);
            // The unit's own base takes no part in the mean but must be present, so a unit with
            // just a top is left alone. Blank and unreadable cells both arrive as nullopt.
            if (!t || !b || !u) continue;
            // An upper base of 100 and a top of 110 both become 105. Both cells get the same
            // rounded text, so they agree exactly.
            const std::string mean = depth_text((*u + *t) / 2);
            set_cell(top, r, mean);
            set_cell(upper_base, r, mean);
        }
    }
}

// Columns are matched by title, not by unit id, so a renamed unit counts as new and its old values
// move right. Changing A, B to B, A finds B in column 3 and moves its pair to column 1, which
// pushes A to column 3, where the next pass finds it already in place.
void contact_picker_model::realign(std::vector<picker_unit> list)
{
    const std::vector<std::string> titles = contact_titles(list);
    if (grid.empty()) grid.assign(1, std::vector<std::string>{"Borehole"});
    // Rows of equal width are needed below, where the same column positions are erased and
    // inserted in every row.
    for (auto& row : grid) row.resize(col_count());
    for (std::size_t p = 0; p < list.size(); ++p) {
        const int col = static_cast<int>(2 * p + 1);
        const std::string& top_title = titles[2 * p];
        if (col < col_count() && grid[0][col] == top_title && col + 1 < col_count() &&
            grid[0][col + 1] == titles[2 * p + 1])
            continue;
        // The pair of this unit further right, moved into place.
        int found = -1;
        // Columns to the left are already settled for earlier units, so the search starts at the
        // current one.
        for (int c = col; c + 1 < col_count(); ++c)
            if (grid[0][c] == top_title) {
                found = c;
                break;
            }
        // Title row and borehole rows go through the same move, which keeps the values under their
        // titles. The pair lies at or right of col, so erasing it first does not shift the
        // insertion point.
        for (auto& row : grid) {
            std::string a, b;
            if (found >= 0) {
                a = row[found];
                b = row[found + 1];
                row.erase(row.begin() + found, row.begin() + found + 2);
            }
            row.insert(row.begin() + std::min<int>(col, static_cast<int>(row.size())), {a, b});
        }
        // A new unit's pair was inserted blank in the title row as well, so its titles are filled
        // in afterwards.
        if (found < 0) {
            grid[0][col] = top_title;
            grid[0][col + 1] = titles[2 * p + 1];
        }
    }
    units = std::move(list);
    // Sized by the listed units and not by the grid's width, so a click cannot write into leftover
    // columns at the right.
    std::vector<bool> new_checked(2 * units.size(), false);
    if (!new_checked.empty()) new_checked[0] = true;
    checked = std::move(new_checked);
}

std::vector<correlation_figure> contact_picker_model::correlation() const
{
    std::vector<correlation_figure> figures;
    for (std::size_t k = 0; k < units.size(); ++k) {
        const int top = static_cast<int>(2 * k + 1), base = top + 1;
        // Grid row r pairs with positions[r - 1] and its right-hand neighbour with positions[r],
        // so both lists must reach that far.
        for (int r = 1; r + 1 < row_count() && r < static_cast<int>(positions.size()); ++r) {
            const picker_position& p1 = positions[r - 1];
            const picker_position& p2 = positions[r];
            bool ok = true;
            const auto t1 = cell_depth(cell(top, r), ok), b1 = cell_depth(cell(base, r), ok);
            const auto t2 = cell_depth(cell(top, r + 1), ok), b2 = cell_depth(cell(base, r + 1), ok);
            const int32_t colour = units[k].background;
            if (t1 && b1 && t2 && b2) {
                correlation_figure f;
                f.kind = correlation_figure::fill;
                f.colour = colour;
                // The corners run base, top, then top, base across to the neighbour, which traces
                // the outline without crossing itself. Heights are collar elevation minus depth:
                // 350 with a base at 60 gives 290.
                const double xs[4] = {p1.x, p1.x, p2.x, p2.x};
                const double ys[4] = {p1.elevation - *b1, p1.elevation - *t1, p2.elevation - *t2,
                                      p2.elevation - *b2};
                std::copy(xs, xs + 4, f.x);
                std::copy(ys, ys + 4, f.y);
                figures.push_back(f);
            }
            const auto line = [&](const std::optional<double>& d1, const std::optional<double>& d2, int width) {
                if (!d1 || !d2) return;
                correlation_figure f;
                f.kind = correlation_figure::line;
                f.colour = colour;
                f.width = width;
                f.x[0] = p1.x;
                f.y[0] = p1.elevation - *d1;
                f.x[1] = p2.x;
                f.y[1] = p2.elevation - *d2;
                figures.push_back(f);
            };
            // The lines follow the fill in the list, so a caller drawing in list order puts them
            // over it. They need only their own pair of depths and can appear without a fill.
            line(t1, t2, 3);
            line(b1, b2, 1);
        }
    }
    return figures;
}

namespace {

// Turns a failed prepare or run into an exception, which is what makes save_picks roll back. It
// returns true or throws, so the result needs no test.
bool picker_run(db_statement&& statement, db_connection& db)
{
    if (!statement.valid()) throw std::runtime_error(db.last_error());
    if (!statement.run()) throw std::runtime_error(db.last_error());
    return true;
}

} // namespace

// A borehole that cannot be saved adds a message and makes the result false, but the remaining
// ones are still tried. The grid itself is not changed.
bool contact_picker_model::save_picks(db_connection& db, std::vector<std::string>& messages) const
{
    bool all = true;
    const bool both_required = depth_columns_required(db, "Stratigraphy");
    std::set<int64_t> listed;
    for (const picker_unit& u : units) listed.insert(u.id);
    for (int r = 1; r < row_count() && r <= static_cast<int>(positions.size()); ++r) {
        const picker_position& p = positions[r - 1];
        // Every cell is read before anything is written.
        struct unit_cells {
            std::optional<double> top, base;
        };
        std::vector<unit_cells> cells(units.size());
        bool readable = true;
        for (std::size_t k = 0; k < units.size() && readable; ++k) {
            for (int side = 0; side < 2; ++side) {
                const std::string& text = cell(static_cast<int>(2 * k + 1 + side), r);
                bool ok = true;
                (side == 0 ? cells[k].top : cells[k].base) = cell_depth(text, ok);
                if (!ok) {
                    messages.push_back("The picks of " + p.name + " were not saved: the " + units[k].name +
                                       (side == 0 ? " Top" : " Base") + " \"" + text + "\" is not a number.");
                    readable = false;
                    break;
                }
            }
        }
        // A unit with one depth is stored with the other empty (drawn
        // from the collar or to the total depth), except in a database
        // made when a unit needed both.
        for (std::size_t k = 0; k < units.size() && readable && both_required; ++k) {
            // The negations compare presence, not values: both set or both empty passes, exactly
            // one set does not.
            if (!cells[k].top == !cells[k].base) continue;
            messages.push_back("The picks of " + p.name + " were not saved: the " + units[k].name +
                               (cells[k].top ? " Base" : " Top") +
                               " is empty, and this project database requires both depths of a unit.");
            readable = false;
        }
        if (!readable) {
            all = false;
            continue;
        }
        try {
            // BEGIN stands outside the inner try, so a transaction that never started is not
            // rolled back.
            if (!db.execute("BEGIN")) throw std::runtime_error(db.last_error());
            try {
                std::map<int64_t, int64_t> shown;  // unit -> StratId of the row the grid shows
                for (const picker_strat_row& s : picker_strat_rows(db, p.borehole)) {
                    // Rows arrive in the order load_picks used, and later ones overwrite earlier
                    // ones in the map, so it ends with the row whose depths the grid shows.
                    if (listed.count(s.unit)) shown[s.unit] = s.strat_id;
                    else
                        picker_run(std::move(db.prepare("DELETE FROM Stratigraphy WHERE StratId = ?1").bind(1, s.strat_id)),
                                   db);
                }
                for (std::size_t k = 0; k < units.size(); ++k) {
                    const auto row = shown.find(units[k].id);
                    // Two empty cells mean that the unit is absent here. Only the shown row is
                    // deleted; with no row there is nothing to do.
                    if (!cells[k].top && !cells[k].base) {
                        if (row != shown.end())
                            picker_run(
                                std::move(db.prepare("DELETE FROM Stratigraphy WHERE StratId = ?1").bind(1, row->second)),
                                db);
                        continue;
                    }
                    // Updating leaves the row's other columns as they are. The first two
                    // parameters are shared, while the third is the StratId for an update and the
                    // borehole for an insert.
                    db_statement q = row != shown.end()
                                         ? db.prepare("UPDATE Stratigraphy SET Depth1 = ?1, Depth2 = ?2 WHERE StratId = ?3")
                                         : db.prepare("INSERT INTO Stratigraphy (Depth1, Depth2, BhId, StratTypeId) "
                                                      "VALUES (?1, ?2, ?3, ?4)");
                    if (!q.valid()) throw std::runtime_error(db.last_error());
                    bind_db_value(q, 1, cells[k].top ? db_value{*cells[k].top} : db_value{});
                    bind_db_value(q, 2, cells[k].base ? db_value{*cells[k].base} : db_value{});
                    if (row != shown.end()) q.bind(3, row->second);
                    else q.bind(3, p.borehole).bind(4, units[k].id);
                    picker_run(std::move(q), db);
                }
                // The contacts' coordinates are computed again from the new depths.
                picker_run(std::move(db.prepare("UPDATE Location SET NeedXYZCalc = 1 WHERE BhId = ?1").bind(1, p.borehole)),
                           db);
                if (!db.execute("COMMIT")) throw std::runtime_error(db.last_error());
            } catch (...) {
                // Undoes this borehole's deletes and updates together, then rethrows so that the
                // outer handler can report the cause. Boreholes committed earlier stay saved.
                db.execute("ROLLBACK");
                throw;
            }
        } catch (const std::exception& e) {
            messages.push_back("The picks of " + p.name + " were not saved: " + e.what());
            all = false;
        }
    }
    return all;
}

// ---- PICK_STRAT ----

io_error e2_object::pick_strat(const pick_contacts_options& options)
{
    if (!locate_lines_for("PICK_STRAT")) return told_failure();
    if (!dm) return told_failure();
    // An error told on the way fails the command; the steps after it run
    // as before (the picker opens on a plot drawn in part).
    bool told = false;
    // Reports at once and remembers the failure for the return value, so that later steps can
    // still run.
    const auto tell = [&](const std::string& text) {
        context().error(text);
        told = true;
    };
    pick_section_boreholes();
    std::unique_ptr<db_record_set> locations, stratigraphy;
    try {
        locations = dm->OpenPickedLocations();
        stratigraphy = dm->OpenPickedStratigraphy();
    } catch (const std::exception& e) {
        tell(std::string("Error: The picked boreholes could not be read: ") + e.what());
    }
    std::string plot_file;
    // If either record set failed to open, drawing and picker are skipped and control goes
    // straight to closing the database.
    if (locations && stratigraphy) {
        double x_min = 0, y_min = 0, x_max = 0, y_max = 0;
        // Runs before the drawing because it supplies the extents the plot is made with.
        lay_out_picked_boreholes(options.hang_from_kb, x_min, y_min, x_max, y_max, options.log_spacing,
                                 options.manual_spacing, *locations);
        try {
            diagram = std::make_unique<diagram_object>(1, "Profile");
            // Kept separately because the diagram object is gone by the time the picker opens. It
            // stays empty if the diagram could not be created, and then no picker is shown.
            plot_file = diagram->file_name;
            try {
                borehole_object_2d logs;
                logs.location_data_set = locations.get();
                logs.stratigraphy_data_set = stratigraphy.get();
                logs.straight_and_vertical = true;
                logs.create_log_diagram(*diagram, 3, "", x_min, y_min, x_max, y_max, false);
            } catch (const std::exception& e) {
                // The plot is finished and the picker opened all the same.
                tell(std::string("Error: ") + e.what());
            }
            diagram->finish(true, false, 1.0);
        } catch (const std::exception& e) {
            tell(std::string("Error: ") + e.what());
        }
        diagram.reset();
        // The layout's copies of the stratigraphy are done with; the
        // picker reads the database's own rows.
        stratigraphy.reset();
        const auto& show = contact_picker_hooks().show_contact_picker;
        // Batch runs, a missing hook and a missing plot all end in the same status line, which is
        // not counted as an error.
        if (batch_mode || !show || plot_file.empty()) context().status(picker_not_shown_text);
        else show(plot_file, *locations);
    }
    // The record sets are released before the database they came from is closed.
    locations.reset();
    stratigraphy.reset();
    dm->CloseDatabase();
    dm->RefreshDatabase();
    return told ? told_failure() : io_error{};
}

void register_contact_picker()
{
    // Builds a new e2_object for each call, so no state carries over between runs of the command.
    register_routine(routine::e2_object::pick_strat,
                     [](const pick_contacts_options& options, const project_dimension_values& box, run_context& context) {
                         return e2_object(options.frame, box, context).pick_strat(options);
                     });
}
