/*
 * Holds the state and commands of an editor for one grid, or for one slice of a solid model, and
 * leaves drawing to its callers by returning colours, segments and pixel positions. Buttons and
 * menu items set flags, update_form derives the mode from them, and edit_at sends a click to the
 * window, smoothing or polygon routine of that mode. The z range drives the cell colours through
 * colour_range, so update_form has to run after the range changes. Loading and creating build a
 * separate grid first and swap it in only on success. The modified flag decides whether opening or
 * closing has to deal with unsaved work.
 */
#include "gridding/grid_editor.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <system_error>

#include "commands/program_routines.h"
#include "core/error_object.h"
#include "core/general_routines.h"
#include "core/geometry.h"
#include "core/global_obj.h"
#include "core/globals.h"
#include "core/message_box.h"
#include "core/number_text.h"
#include "core/project_dimensions.h"
#include "core/settings_store.h"
#include "core/run_context.h"
#include "core/status.h"
#include "gridding/engine_options.h"
#include "gridding/grid_dimensions.h"
#include "gridding/routine_ids.h"

namespace fs = std::filesystem;

namespace {

const std::string editor_section = "GRIDEDIT";
constexpr double flat_colour_range = 1e-7;
constexpr int32_t white = 0xFFFFFF;

// Red sits in the lowest byte: rgb(255, 0, 0) is 0x0000FF.
int32_t rgb(int red, int green, int blue) { return red | (green << 8) | (blue << 16); }

std::string size_pattern(int size) { return std::to_string(size) + " x " + std::to_string(size); }

// The project folder with a trailing "/", or the user folder without a
// project.
std::string editor_folder()
{
    const std::string folder = project_folder();
    return folder.empty() ? user_folder : folder + "/";
}

// The result indexes buttons_ and checks_. The loops from 1 to 3 below rely on the three editing
// modes having those values.
int index_of(grid_edit_mode m) { return static_cast<int>(m); }

} // namespace

// The GRIDEDIT keys of the settings, by kind.
struct integer_key {
    const char* key;
    int grid_editor_settings::*field;
};
// Both read() and write() walk this table, so one row is enough to load and save a member.
constexpr integer_key integer_keys[] = {
    {"CELL_SIZE", &grid_editor_settings::cell_size},
    {"BORDER_COLOR", &grid_editor_settings::border_color},
    {"REPLACEMENT_SIZE", &grid_editor_settings::replacement_size},
    {"FILTER_SIZE", &grid_editor_settings::filter_size},
    {"CONTOUR_COLOR", &grid_editor_settings::contour_color},
    {"POINT_COLOR", &grid_editor_settings::point_color},
    {"POINT_SIZE", &grid_editor_settings::point_size},
    {"X_COLUMN", &grid_editor_settings::x_column},
    {"Y_COLUMN", &grid_editor_settings::y_column},
    {"Z_COLUMN", &grid_editor_settings::z_column},
};
struct real_key {
    const char* key;
    double grid_editor_settings::*field;
};
constexpr real_key real_keys[] = {
    {"REPLACEMENT_Z", &grid_editor_settings::replacement_z},
    {"CONTOUR_INTERVAL", &grid_editor_settings::contour_interval},
};

void grid_editor_settings::read()
{
    // Without a store the members keep the values they have.
    if (!settings_store) return;
    const ini_store& s = *settings_store;
    // The member's present value is passed as the default, so the starting values are stated once,
    // with the members themselves.
    for (const integer_key& k : integer_keys) this->*k.field = s.read_integer(editor_section, k.key, this->*k.field);
    for (const real_key& k : real_keys) this->*k.field = s.read_float(editor_section, k.key, this->*k.field);
    cell_borders = s.read_bool(editor_section, "CELL_BORDERS", cell_borders);
    // Sizes outside the combos' lists would index past them.
    cell_size = std::max(cell_size, 4);
    // Both sizes are half widths: n stands for a window of 2n + 1 nodes. The replacement's 0 to 4
    // thus match 1 x 1 to 9 x 9, and the filter's 1 to 4 match 3 x 3 to 9 x 9.
    replacement_size = std::clamp(replacement_size, 0, 4);
    filter_size = std::clamp(filter_size, 1, 4);
}

void grid_editor_settings::write() const
{
    if (!settings_store) return;
    ini_store& s = *settings_store;
    for (const integer_key& k : integer_keys) s.write_integer(editor_section, k.key, this->*k.field);
    for (const real_key& k : real_keys) s.write_float(editor_section, k.key, this->*k.field);
    s.write_bool(editor_section, "CELL_BORDERS", cell_borders);
}

std::vector<std::string> edit_window_size_texts()
{
    std::vector<std::string> texts;
    // The position in this list equals replacement_size: entry 2 is 5 x 5, a half width of 2.
    for (int size = 1; size <= 9; size += 2) texts.push_back(size_pattern(size));
    return texts;
}

std::vector<std::string> filter_size_texts()
{
    std::vector<std::string> texts;
    // There is no 1 x 1 filter, so positions here are one less than filter_size: entry 0 is 3 x 3,
    // a half width of 1.
    for (int size = 3; size <= 9; size += 2) texts.push_back(size_pattern(size));
    return texts;
}

// The inverse of point_size_of_index for the sizes 2, 4 and 6. Any other size takes the middle
// entry, so a stored 5 comes back as 4.
int point_size_index(int point_size)
{
    switch (point_size) {
    case 2: return 0;
    case 6: return 2;
    default: return 1;
    }
}

int point_size_of_index(int index)
{
    switch (index) {
    case 0: return 2;
    case 2: return 6;
    default: return 4;
    }
}

// Five runs of 256 steps, each moving a single channel: magenta to blue, cyan, green, yellow and
// red. Neighbouring runs share their end colour, so the ramp has no jumps. For c = 600 the third
// run gives rgb(0, 255, 167).
std::optional<int32_t> grid_editor_ramp_colour(int c)
{
    if (c < 0 || c > 1279) return std::nullopt;
    if (c <= 255) return rgb(255 - c, 0, 255);
    if (c <= 511) return rgb(0, c - 256, 255);
    if (c <= 767) return rgb(0, 255, 255 - (c - 512));
    if (c <= 1023) return rgb(c - 768, 255, 0);
    return rgb(255, 255 - (c - 1024), 0);
}

grid_editor::grid_editor(int editor_mode)
{
    // Has to come before take_z_range, which replaces the stored contour interval with one that
    // suits the slice.
    settings.read();
    solid_slice = editor_mode != 0;
    if (solid_slice) {
        caption = "Solid Model Editor";
        file_name = editor_folder() + "ModEdit.tmp";
        grid_object slice;
        // Read into a local, so that a failed load leaves grid and loaded untouched.
        const io_error error = slice.load_from_file(file_name);
        if (error.failed()) {
            show_io_error(error);
        } else {
            grid = std::move(slice);
            loaded = true;
            take_z_range();
        }
        status_done();
    }
}

// The z range over the non-null nodes and the contour interval of 15
// divisions of it.
void grid_editor::take_z_range()
{
    init_min_max(z_min, z_max);
    for (const auto& column : grid.nodes)
        for (const double z : column)
            if (!is_null_value(z)) update_min_max(z_min, z_max, z);
    // A range still inverted after the loop means that no node was defined; it collapses to 0
    // instead of reaching the interval choice upside down.
    if (z_min > z_max) z_min = z_max = 0;
    double fine = 0, coarse = 0;
    choose_axis_intervals(15, fine, coarse, z_min, z_max);
    // Only the coarse interval is kept. It goes into the settings, so close() stores it with the
    // rest.
    settings.contour_interval = coarse;
}

std::optional<int32_t> grid_editor::cell_colour(int32_t i, int32_t j) const
{
    if (!loaded || i < 0 || j < 0 || i >= grid.ncols || j >= grid.nrows) return std::nullopt;
    const double z = grid.nodes[i][j];
    // A flat grid has no range to divide by, so its cells are white, like null ones. colour_range
    // is set in update_form(), not here.
    if (colour_range <= flat_colour_range || is_null_value(z)) return white;
    const double t = (z - z_min) / colour_range;
    // With a range of 0 to 10, a node of 5 gives 639.5, cut to 639, which falls in the run from
    // cyan to green.
    const double steps = std::trunc(t * 1279);
    // Written as a negation so that NaN fails too. A node clearly outside the range has no colour,
    // for instance one just set to a new extreme before left_release() widens the range.
    if (!(steps >= 0 && steps <= 1279)) return std::nullopt;
    return grid_editor_ramp_colour(static_cast<int>(steps));
}

void grid_editor::update_form()
{
    if (filling) return;
    colour_range = std::fabs(z_max - z_min);
    // Several flags can be set at once, since a click flips only its own. The order of these tests
    // then decides: node editing before polygon, polygon before smoothing.
    if (button_down(grid_edit_mode::node_editing))
        mode = grid_edit_mode::node_editing;
    else if (button_down(grid_edit_mode::polygon))
        mode = grid_edit_mode::polygon;
    else if (button_down(grid_edit_mode::node_smoothing))
        mode = grid_edit_mode::node_smoothing;
    else
        mode = grid_edit_mode::none;
    switch (mode) {
    case grid_edit_mode::node_editing:
        mode_status = "Node Editing Mode";
        cursor = grid_edit_cursor::cross;
        break;
    case grid_edit_mode::node_smoothing:
        mode_status = "Node Smoothing Mode";
        cursor = grid_edit_cursor::hand_point;
        break;
    case grid_edit_mode::polygon:
        mode_status = "Polygon Mode";
        cursor = grid_edit_cursor::cross;
        break;
    case grid_edit_mode::none:
        mode_status.clear();
        cursor = grid_edit_cursor::standard;
        break;
    }
}

void grid_editor::mode_button_click(grid_edit_mode which)
{
    if (which == grid_edit_mode::none) return;
    buttons_[index_of(which)] = !buttons_[index_of(which)];
    // The menu checks are copied from the buttons, and mode_menu_click copies the other way, so
    // the two sets agree before the mode is derived from the buttons.
    for (int m = 1; m <= 3; ++m) checks_[m] = buttons_[m];
    update_form();
}

void grid_editor::mode_menu_click(grid_edit_mode which)
{
    if (which == grid_edit_mode::none) return;
    checks_[index_of(which)] = !checks_[index_of(which)];
    for (int m = 1; m <= 3; ++m) buttons_[m] = checks_[m];
    update_form();
}

bool grid_editor::button_down(grid_edit_mode which) const { return buttons_[index_of(which)]; }
bool grid_editor::menu_checked(grid_edit_mode which) const { return checks_[index_of(which)]; }

void grid_editor::zoom(bool zoom_in)
{
    // The floor keeps the cell size from reaching 0, where cells would have no extent: zooming out
    // from 6 gives 4, not 2.
    settings.cell_size = zoom_in ? settings.cell_size + 4 : std::max(4, settings.cell_size - 4);
    update_form();
}

std::string grid_editor::node_caption(int32_t i, int32_t j) const
{
    // Outside the grid z reads 0, while x and y are still worked out from the indices.
    const double z = (i >= 0 && j >= 0 && i < grid.ncols && j < grid.nrows) ? grid.nodes[i][j] : 0.0;
    return "Grid Editor:  x=" + format_real(6, grid.x_of_column(i)) + " y=" + format_real(6, grid.y_of_row(j)) +
           " z=" + format_real(6, z);
}

void grid_editor::edit_at(int32_t i, int32_t j)
{
    if (!loaded || i < 0 || j < 0 || i >= grid.ncols || j >= grid.nrows) return;
    modified = true;
    current_column = i;
    current_row = j;
    switch (mode) {
    case grid_edit_mode::node_editing: set_window(i, j); break;
    case grid_edit_mode::node_smoothing: smooth_window(i, j); break;
    case grid_edit_mode::polygon: add_polygon_point(i, j); break;
    case grid_edit_mode::none: break;
    }
}

void grid_editor::set_window(int32_t i, int32_t j)
{
    // A half width: 0 changes the clicked node alone, 1 a block of 3 x 3. Clipping at the edges
    // leaves 4 nodes of that block at a corner.
    const int w = settings.replacement_size;
    for (int32_t a = std::max(0, i - w); a <= std::min(grid.ncols - 1, i + w); ++a)
        for (int32_t b = std::max(0, j - w); b <= std::min(grid.nrows - 1, j + w); ++b)
            grid.set_node(a, b, settings.replacement_z);
}

// Each node of the clipped window, column by column and rows inner, takes
// the mean of the defined nodes within f of it, in place (later nodes see
// the new values of earlier ones). Null nodes do not enter the mean: one
// would pull it to about -1e26, a value that is neither null nor data; a
// node with no defined node around it stays null.
void grid_editor::smooth_window(int32_t i, int32_t j)
{
    // The filter size sets both the block that is smoothed and the reach of each mean, so the
    // values read lie up to 2f nodes from the click.
    const int f = settings.filter_size;
    const int32_t a0 = std::max(0, i - f), a1 = std::min(grid.ncols - 1, i + f);
    const int32_t b0 = std::max(0, j - f), b1 = std::min(grid.nrows - 1, j + f);
    for (int32_t a = a0; a <= a1; ++a)
        for (int32_t b = b0; b <= b1; ++b) {
            double sum = 0;
            int count = 0;
            for (int32_t p = std::max(0, a - f); p <= std::min(grid.ncols - 1, a + f); ++p)
                for (int32_t q = std::max(0, b - f); q <= std::min(grid.nrows - 1, b + f); ++q) {
                    const double z = grid.nodes[p][q];
                    if (is_null_value(z)) continue;
                    sum += z;
                    ++count;
                }
            // The node itself is part of its window, so a null node with a defined neighbour is
            // filled in: with 2 and 4 as the only defined nodes around it, it becomes 3.
            grid.set_node(a, b, count > 0 ? sum / count : NULL_NODE);
        }
}

void grid_editor::add_polygon_point(int32_t i, int32_t j)
{
    // Dragging or clicking again on the same node adds no second point. Only the last point is
    // compared, so an outline may return to an earlier node.
    if (!polygon_.empty() && polygon_.back() == std::make_pair(i, j)) return;
    polygon_.emplace_back(i, j);
    mode_status = "Polygon Points = " + std::to_string(polygon_.size());
    // The vertex takes the value at once, ahead of the fill in finish_polygon().
    grid.set_node(i, j, settings.replacement_z);
}

std::string grid_editor::pick_value(int32_t i, int32_t j)
{
    if (!loaded || i < 0 || j < 0 || i >= grid.ncols || j >= grid.nrows) return {};
    // The picked value may be null, so left_release() and file_new() test for that before they use
    // it as a number.
    settings.replacement_z = grid.nodes[i][j];
    update_form();
    // Enough decimals that the text reads back as the node's value.
    return format_real(10, settings.replacement_z);
}

void grid_editor::left_release()
{
    // A null value is legal as a replacement, to blank nodes, but it must not enter the range or
    // it would swamp the colours.
    if (mode != grid_edit_mode::node_editing || is_null_value(settings.replacement_z)) return;
    // The range only grows here. Overwriting the old highest node does not lower z_max;
    // load_file() computes the range afresh.
    z_min = std::min(z_min, settings.replacement_z);
    z_max = std::max(z_max, settings.replacement_z);
    update_form();
}

void grid_editor::finish_polygon()
{
    if (polygon_.size() < 3) {
        message_box(dialog_kind::error, "Error: At least 3 points required for polygons.");
    } else {
        std::vector<std::pair<int32_t, int32_t>> ring = polygon_;
        // Repeating the first point makes the closing edge an ordinary pair of neighbours in the
        // edge loop.
        ring.push_back(ring.front());
        int32_t c0 = ring[0].first, c1 = c0, r0 = ring[0].second, r1 = r0;
        for (const auto& [c, r] : ring) {
            c0 = std::min(c0, c);
            c1 = std::max(c1, c);
            r0 = std::min(r0, r);
            r1 = std::max(r1, r);
        }
        // A horizontal ray half a row above the node, to past the box's
        // right edge, crosses an odd number of edges from inside.
        const double ray_end = c1 + (c1 - c0);
        for (int32_t c = c0; c <= c1; ++c)
            for (int32_t r = r0; r <= r1; ++r) {
                // Vertices count as inside without the ray test, which cannot find those on the
                // box's top row because the ray there runs above every edge.
                bool inside = std::find(polygon_.begin(), polygon_.end(), std::make_pair(c, r)) != polygon_.end();
                if (!inside) {
                    int crossings = 0;
                    for (size_t k = 0; k + 1 < ring.size(); ++k) {
                        double x = 0, y = 0;
                        // Vertices lie on whole rows, so a ray at r + 0.5 passes between them. It
                        // cannot meet a vertex and count it for two edges, nor run along a
                        // horizontal edge.
                        if (segment_intersection(x, y, c, r + 0.5, ray_end, r + 0.5, ring[k].first, ring[k].second,
                                                 ring[k + 1].first, ring[k + 1].second))
                            ++crossings;
                    }
                    inside = crossings % 2 == 1;
                }
                if (inside && c >= 0 && r >= 0 && c < grid.ncols && r < grid.nrows)
                    grid.set_node(c, r, settings.replacement_z);
            }
    }
    // Also reached after the error, so too short an outline is dropped and polygon mode ends as
    // well.
    polygon_.clear();
    buttons_[index_of(grid_edit_mode::polygon)] = false;
    checks_[index_of(grid_edit_mode::polygon)] = false;
    // Set directly because update_form() returns before deriving the mode while filling is set.
    mode = grid_edit_mode::none;
    update_form();
}

std::vector<grid_editor_segment> grid_editor::contour_segments() const
{
    std::vector<grid_editor_segment> segments;
    const double interval = settings.contour_interval;
    // Besides 0 and negative intervals the negated test stops NaN; with any of these the level
    // loop below could not advance properly. Contours need at least one full cell, hence two nodes
    // each way.
    if (!loaded || !(interval > 0) || grid.ncols < 2 || grid.nrows < 2) return segments;
    struct vertex {
        double x, y, z;
    };
    // Levels are counted from the grid's own minimum, not from z_min and z_max, which serve the
    // colours.
    const double low = grid.zmin, high = grid.zmax;
    for (int32_t i = 0; i + 1 < grid.ncols; ++i)
        for (int32_t j = 0; j + 1 < grid.nrows; ++j) {
            const vertex sw{double(i), double(j), grid.nodes[i][j]};
            const vertex nw{double(i), double(j + 1), grid.nodes[i][j + 1]};
            const vertex ne{double(i + 1), double(j + 1), grid.nodes[i + 1][j + 1]};
            const vertex se{double(i + 1), double(j), grid.nodes[i + 1][j]};
            // The centre value is the mean of all four corners, so a single null corner rules out
            // the whole cell.
            if (is_null_value(sw.z) || is_null_value(nw.z) || is_null_value(ne.z) || is_null_value(se.z)) continue;
            // Splitting the cell around its centre gives flat triangles, each crossed by a level
            // in at most one straight segment. With four corners alone, a saddle would leave open
            // which crossings to join.
            const vertex centre{i + 0.5, j + 0.5, (sw.z + nw.z + ne.z + se.z) / 4};
            const vertex triangles[4][3] = {
                {centre, sw, nw}, {centre, nw, ne}, {centre, ne, se}, {centre, se, sw}};
            for (const auto& t : triangles) {
                vertex v[3] = {t[0], t[1], t[2]};
                // Once sorted by z, a level within the triangle crosses the edge from lo to hi and
                // one of the other two, so two cases are enough.
                std::sort(v, v + 3, [](const vertex& a, const vertex& b) { return a.z < b.z; });
                const vertex &lo = v[0], &mid = v[1], &hi = v[2];
                // A flat triangle has no single line to draw, and at() would divide by zero on it.
                if (lo.z == hi.z) continue;
                const auto at = [](const vertex& a, const vertex& b, double level) {
                    const double f = (level - a.z) / (b.z - a.z);
                    return std::make_pair(a.x + f * (b.x - a.x), a.y + f * (b.y - a.y));
                };
                // Starts at the last level not above lo. With low 0, interval 5 and a triangle
                // from 12 to 21, k starts at 2; level 10 is skipped, 15 and 20 are drawn, and 25
                // ends the loop.
                for (long k = std::max(0L, static_cast<long>(std::floor((lo.z - low) / interval)));; ++k) {
                    const double level = low + k * interval;
                    if (level > high || level > hi.z) break;
                    if (level < lo.z) continue;
                    const auto p = at(lo, hi, level);
                    std::pair<double, double> q;
                    // Picks the second edge by the side of mid on which the level lies. With z
                    // values 0, 4 and 10, level 5 crosses lo to hi halfway and mid to hi one sixth
                    // of the way.
                    if (level <= mid.z) {
                        // The level then runs along the edge from lo to mid itself, and
                        // interpolating between equal values would divide by zero.
                        if (mid.z == lo.z) continue;
                        q = at(lo, mid, level);
                    } else {
                        if (hi.z == mid.z) continue;
                        q = at(mid, hi, level);
                    }
                    // Coordinates are in columns and rows, not map units; contour_pixel() turns
                    // them into pixels.
                    segments.push_back({p.first, p.second, q.first, q.second});
                }
            }
        }
    return segments;
}

grid_editor_pixel grid_editor::contour_pixel(double column, double row, int first_column, int first_row) const
{
    const double w = settings.cell_size;
    // Pixel rows count downwards while grid rows count upwards, hence the subtraction. With 20
    // rows, a cell size of 10 and no scrolling, node (0, 0) lands at (5, 195), the centre of the
    // bottom left cell.
    return {w / 2 + w * column - w * first_column, w * (rows() - first_row - row - 0.5)};
}

// The mark sits on the centre of the point's cell, as the contour overlay
// places a node: v is the row measured from the southern edge of row 0.
std::vector<grid_editor_pixel> grid_editor::control_point_pixels(const datasheet_cells& sheet, int first_column,
                                                                 int first_row) const
{
    std::vector<grid_editor_pixel> pixels;
    if (!loaded || !sheet.cell || grid.xspacing == 0 || grid.yspacing == 0) return pixels;
    const double w = settings.cell_size, h = settings.cell_size;
    const int n_rows = rows();
    // Sheet row 0 is skipped; points are taken from row 1 on.
    for (int row = 1; row < sheet.row_count; ++row) {
        double x = 0, y = 0;
        int status_x = 1, status_y = 1;
        parse_coordinate(sheet.cell(settings.x_column, row), x, status_x);
        parse_coordinate(sheet.cell(settings.y_column, row), y, status_y);
        // A point needs both coordinates. The statuses start at 1, so only a parse that reports 0
        // lets the row through.
        if (status_x != 0 || status_y != 0) continue;
        // In cell widths from the grid's left edge; the 0.5 puts a node at the middle of its cell.
        // With xmin 100 and a spacing of 10, x = 120 gives 2.5, which is pixel 20 for cells of 8.
        const double u = (x - grid.xmin) / grid.xspacing + 0.5;
        const double v = (y - grid.ymin) / grid.yspacing + 0.5;
        // Rounded before the scroll offset is taken off. The offset is a whole number of cells, so
        // marks keep their place within the cells while scrolling.
        pixels.push_back({std::nearbyint(u * w) - first_column * w, std::nearbyint((n_rows - v) * h) - first_row * h});
    }
    return pixels;
}

std::string grid_editor::start_folder() const
{
    if (!file_name.empty()) {
        const fs::path folder = fs::path(file_name).parent_path();
        // A bare file name has no parent folder and falls through to the editor's folder.
        if (!folder.empty()) return folder.string() + "/";
    }
    return editor_folder();
}

bool grid_editor::file_new()
{
    // A new grid is sized over the last gridding dimensions, always shown
    // for confirmation.
    grid_size_options options = read_grid_size_options();
    // HARDWIRE_DIMENSIONS is kept as read: when it is set, the project dimensions are offered and
    // the method is not looked at.
    options.method = 3;
    options.confirm = true;
    // Placeholders for the in-out arguments: method 3 overwrites them with the last extents, and
    // the hardwired path does not read them.
    double xmin = grid.xmin, xmax = grid.xmax, ymin = grid.ymin, ymax = grid.ymax;
    const std::optional<grid_dimensions> confirmed =
        set_grid_dimensions(options, program_run_context(), last_gridding_points(), xmin, xmax, ymin, ymax);
    if (!confirmed) return false;
    // Built apart from the current grid, which survives if set_dimensions throws.
    grid_object fresh;
    try {
        fresh.set_dimensions(*confirmed);
    } catch (const std::exception& e) {
        message_box(dialog_kind::error, e.what());
        return false;
    }
    const double z = is_null_value(settings.replacement_z) ? 0.0 : settings.replacement_z;
    fresh.initialize(z);
    grid = std::move(fresh);
    // A grid of one value has a flat range, so it shows white until an edit widens the range.
    z_min = z_max = z;
    polygon_.clear();
    // Without a name, the next file_save() goes through the save dialog.
    file_name.clear();
    caption = solid_slice ? "Solid Model Editor" : "Grid Editor";
    loaded = true;
    modified = true;
    update_form();
    status_done();
    return true;
}

bool grid_editor::file_open()
{
    if (modified) {
        const dialog_result answer =
            message_dialog(dialog_kind::warning, "The current grid model has not been saved.  Do you want to save it?",
                           dialog_button::yes | dialog_button::no | dialog_button::cancel, dialog_result::cancel);
        if (answer == dialog_result::cancel) return false;
        // A cancelled or failed save stops the opening too, so the edits stay in the editor.
        if (answer == dialog_result::yes && !file_save_as()) return false;
    }
    if (!dialogs.open_file) return false;
    const std::optional<std::string> chosen =
        dialogs.open_file(editor_folder(), file_name.empty() ? std::string() : fs::path(file_name).filename().string());
    if (!chosen || chosen->empty()) return false;
    return load_file(*chosen);
}

bool grid_editor::load_file(const std::string& name)
{
    grid_object read;
    const io_error error = read.load_from_file(name);
    if (error.failed()) {
        show_io_error(error);
        return false;
    }
    grid = std::move(read);
    polygon_.clear();
    file_name = name;
    loaded = true;
    caption = "Grid Editor: " + name;
    // Must precede update_form(), which derives colour_range from the new range.
    take_z_range();
    modified = false;
    status_done();
    update_form();
    return true;
}

bool grid_editor::file_save()
{
    if (file_name.empty()) return file_save_as();
    const io_error error = grid.save_to_file(file_name);
    if (error.failed()) {
        show_io_error(error);
        return false;
    }
    // Cleared only after the write succeeded, so a failed save still counts as unsaved work.
    modified = false;
    status_done();
    return true;
}

// In solid-slice mode the slice file stays the one the slice editor reads
// back: a copy saved elsewhere leaves the grid modified, so that closing
// still writes the slice.
bool grid_editor::file_save_as()
{
    if (!dialogs.save_file) return false;
    const std::optional<std::string> chosen =
        dialogs.save_file(start_folder(), file_name.empty() ? std::string() : fs::path(file_name).filename().string());
    if (!chosen || chosen->empty()) return false;
    const io_error error = grid.save_to_file(*chosen);
    if (error.failed()) {
        show_io_error(error);
        return false;
    }
    if (!solid_slice) {
        file_name = *chosen;
        modified = false;
    }
    status_done();
    return true;
}

bool grid_editor::close_query()
{
    if (!modified) return true;
    // A slice is written without asking. If that fails, the result is false and the editor should
    // stay open with its edits.
    if (solid_slice) return file_save();
    const dialog_result answer =
        message_dialog(dialog_kind::warning, "Modified grid model has not been saved.  Save it?",
                       dialog_button::yes | dialog_button::no | dialog_button::cancel, dialog_result::no);
    if (answer == dialog_result::cancel) return false;
    if (answer == dialog_result::yes) return file_save_as();
    return true;
}

void grid_editor::close()
{
    polygon_.clear();
    // The settings are stored only here, so changes such as a new cell size or replacement value
    // last beyond the session only if close() is called.
    settings.write();
}

void grid_editor::model_statistics()
{
    if (!loaded) {
        message_box(dialog_kind::warning, "You must open an existing grid model or create a new grid model first.");
        return;
    }
    // The result is null when no such routine can be found; both paths below then tell the user
    // that the report is not available.
    const auto* report = find_routine(routine::grid_statistics_report);
    if (!file_name.empty()) {
        if (report)
            (*report)(file_name, true, true);
        else
            report_not_available("GRID_STATS");
        return;
    }
    // A file of that name that is not ours is left alone: the grid goes to
    // a temporary file of the user folder then.
    std::string scratch = editor_folder() + "untitled.grd$";
    std::error_code ec;
    if (fs::exists(scratch, ec)) scratch = make_temp_file_name("untitled");
    const io_error error = grid.save_to_file(scratch);
    if (error.failed()) {
        show_io_error(error);
    } else if (report) {
        (*report)(scratch, true, true);
    } else {
        report_not_available("GRID_STATS");
    }
    // Runs whether the save or the report worked or not, so the routine must be finished with the
    // file when it returns. The error code form does not throw if the failed save left no file.
    fs::remove(scratch, ec);
}
