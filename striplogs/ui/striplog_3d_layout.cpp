/*
 * Holds the plan of the 3D log items and converts between settings and screen pixels. Each item
 * keeps a direction and distance from the axis beside a handle rectangle: lay_out derives the
 * rectangle's position from them, and release works them back from a dragged rectangle. press,
 * drag_to and release run in that order and share one drag state. Distances are in pixels here but
 * in log units in the settings, so reads divide and writes multiply by log3d_unit_per_pixel.
 */
#include "striplogs/ui/striplog_3d_layout.h"

#include <algorithm>
#include <cmath>

#include "core/geometry.h"
#include "core/settings_store.h"

namespace {
constexpr const char* log3d_section = "LOG3D";

// Gives names such as LITH_PLOT for item 1; at() throws for an index outside the table.
std::string log3d_key(int i, const char* suffix) { return std::string(log3d_items().at(static_cast<size_t>(i)).stem) + suffix; }
int nearest_int(double v) { return static_cast<int>(std::nearbyint(v)); }
} // namespace

const std::array<log3d_item_entry, log3d_item_count>& log3d_items()
{
    // The row number is the item index everywhere, and the first column starts the item's setting
    // names. Changing that text would leave saved settings unread, and reordering rows changes the
    // order used by align and by the form.
    static const std::array<log3d_item_entry, log3d_item_count> table = {{
        {"DEPTHBAR", "D", "Depth Labels", {128, 0, 0}, true, "LOG3D_DEPTH_BAR", "Depth Bar Options"},
        {"LITH", "L", "Lithology", {255, 255, 0}, false, "LOG3D_LITH", "Lithology Options"},
        {"STRAT", "S", "Stratigraphy", {0, 128, 128}, true, "LOG3D_STRAT", "Stratigraphy Options"},
        {"CONSTRUCTION", "W", "Construction", {128, 128, 0}, true, "LOG3D_CONSTRUCTION", "Well Construction Options"},
        {"IDATA_1", "I1", "I-Data #1", {128, 0, 128}, true, "LOG3D_IDATA_1", "I-Data #1 Options"},
        {"IDATA_2", "I2", "I-Data #2", {128, 0, 128}, true, "LOG3D_IDATA_2", "I-Data #2 Options"},
        {"IDATA_3", "I3", "I-Data #3", {128, 0, 128}, true, "LOG3D_IDATA_3", "I-Data #3 Options"},
        {"IDATA_4", "I4", "I-Data #4", {128, 0, 128}, true, "LOG3D_IDATA_4", "I-Data #4 Options"},
        {"PDATA_1", "P1", "P-Data #1", {0, 128, 0}, true, "LOG3D_PDATA_1", "P-Data #1 Options"},
        {"PDATA_2", "P2", "P-Data #2", {0, 128, 0}, true, "LOG3D_PDATA_2", "P-Data #2 Options"},
        {"PDATA_3", "P3", "P-Data #3", {0, 128, 0}, true, "LOG3D_PDATA_3", "P-Data #3 Options"},
        {"PDATA_4", "P4", "P-Data #4", {0, 128, 0}, true, "LOG3D_PDATA_4", "P-Data Curve #4 Options"},
        {"FRACTURE", "F", "Fractures", {255, 0, 0}, true, "LOG3D_FRACTURES", "Fracture Options"},
        {"AQUIFER", "A", "Aquifers", {0, 255, 255}, true, "LOG3D_AQUIFERS", "Aquifer Options"},
        {"VECTOR", "V", "Vectors", {0, 0, 128}, true, "LOG3D_VECTORS", "Vector Options"},
        {"BITMAP", "B", "Bitmaps", {255, 0, 255}, true, "LOG3D_BITMAPS", "Bitmap Options"},
        {"PATTERN", "P", "Patterns", {128, 128, 128}, true, "LOG3D_PATTERNS", "Pattern Column Options"},
        {"SYMBOL", "S", "Symbols", {255, 255, 0}, false, "LOG3D_SYMBOLS", "Symbol Column Options"},
    }};
    return table;
}

log3d_options_choice log3d_item_options(int item)
{
    const log3d_item_entry& e = log3d_items().at(static_cast<size_t>(item));
    return {e.menu, e.caption, item};
}
log3d_options_choice log3d_title_options() { return {"LOG3D_TITLE", "Title Options", log3d_title_item}; }
log3d_options_choice log3d_axis_options() { return {"LOG3D_AXIS", "Axis Options", log3d_axis_item}; }
log3d_options_choice log3d_clip_options() { return {"LOG_CLIP", "Clipping Options", -1}; }
log3d_options_choice log3d_more_options() { return {"LOG3D_MORE", "Miscellaneous Options", -1}; }

int handle_size_for(int pixels_per_inch) { return pixels_per_inch / 16; }

// At most a third of the shorter side, so the squares leave a middle part to move the handle by.
int handle_corner_side(int w, int h, int handle_size) { return std::min(handle_size, std::min(w, h) / 3); }

// Returns the corner under the point: 1 top left, 2 top right, 3 bottom right, 4 bottom left, and
// 0 anywhere else. With a 24 by 24 handle and s = 6, (20, 3) gives 2 and (12, 3) gives 0.
int handle_corner_at(int x, int y, int w, int h, int s)
{
    // A negative side switches the corners off. Zero does not: the point (0, 0) would still count
    // as corner 1.
    if (s < 0) return 0;
    if (x <= s) {
        if (y <= s) return 1;
        if (y >= h - s) return 4;
    } else if (x >= w - s) {
        if (y <= s) return 2;
        if (y >= h - s) return 3;
    }
    return 0;
}

// Works on the rounded value: 23 gives 0, 24 gives 45, 338 gives 315, and 339 wraps round to 0.
// Negative directions also give 0, so callers need to pass 0 to 360.
int snap_to_45(double direction)
{
    const int d = nearest_int(direction);
    if (d <= 23) return 0;
    if (d <= 68) return 45;
    if (d <= 113) return 90;
    if (d <= 158) return 135;
    if (d <= 203) return 180;
    if (d <= 248) return 225;
    if (d <= 293) return 270;
    if (d <= 338) return 315;
    return 0;
}

striplog_3d_layout::striplog_3d_layout() : items_(log3d_item_count) {}

void striplog_3d_layout::load()
{
    for (int i = 0; i < log3d_item_count; ++i) {
        item& it = items_[static_cast<size_t>(i)];
        it.checked = read_setting_boolean(log3d_section, log3d_key(i, "_PLOT"));
        it.direction = read_setting_real(log3d_section, log3d_key(i, "_OFFSET_DIRECTION"));
        it.distance = read_setting_real(log3d_section, log3d_key(i, "_OFFSET_DISTANCE")) / log3d_unit_per_pixel;
        // The setting is a radius and the handle a square, hence the doubling. The side is rounded
        // to whole pixels, and radius_of later works the radius back from it.
        const int side = nearest_int(read_setting_real(log3d_section, log3d_key(i, "_COLUMN_RADIUS")) * 2 /
                                     log3d_unit_per_pixel);
        it.rect.width = it.rect.height = side;
    }
    axis_ = read_setting_boolean(log3d_section, "PLOT_AXIS");
    title_ = read_setting_boolean(log3d_section, "PLOT_TITLE");
    // The Snap item is on until the user turns it off.
    snap_ = settings_store ? settings_store->read_bool("3D_LAYOUT", "SNAP_TO_45", true) : true;
    // Must be set before lay_out, which does nothing until then.
    loaded_ = true;
    lay_out();
}

void striplog_3d_layout::save() const
{
    if (!settings_store) return;
    settings_store->write_bool(log3d_section, "PLOT_TITLE", title_);
    settings_store->write_bool(log3d_section, "PLOT_AXIS", axis_);
    settings_store->write_bool("3D_LAYOUT", "SNAP_TO_45", snap_);
    for (int i = 0; i < log3d_item_count; ++i) {
        settings_store->write_bool(log3d_section, log3d_key(i, "_PLOT"), items_[static_cast<size_t>(i)].checked);
        write_offset(i);
        write_setting_real(log3d_section, log3d_key(i, "_COLUMN_RADIUS"), radius_of(i));
    }
}

void striplog_3d_layout::write_offset(int i) const
{
    const item& it = items_.at(static_cast<size_t>(i));
    write_setting_real(log3d_section, log3d_key(i, "_OFFSET_DIRECTION"), it.direction);
    write_setting_real(log3d_section, log3d_key(i, "_OFFSET_DISTANCE"), it.distance * log3d_unit_per_pixel);
}

// Reads the width alone, so the rectangle must be square; release calls make_square before it asks
// for the radius.
double striplog_3d_layout::radius_of(int i) const
{
    return items_.at(static_cast<size_t>(i)).rect.width * log3d_unit_per_pixel / 2;
}

// Moves no handle by itself; lay_out has to follow to bring the checked ones around the new
// centre.
void striplog_3d_layout::set_axis_centre(int x, int y)
{
    axis_x_ = x;
    axis_y_ = y;
}

// Centres the handle on its direction and distance from the axis. The point is computed with y
// upwards from 0, then subtracted from the axis row because screen y grows downwards. For an axis
// at (149, 149), direction 0, distance 50 and side 20, the centre is at (149, 99) and the
// rectangle starts at (139, 89).
void striplog_3d_layout::place(int i)
{
    item& it = items_.at(static_cast<size_t>(i));
    double x = 0, y = 0;
    point_at_azimuth(x, y, axis_x_, 0, it.direction, it.distance);
    it.rect.left = nearest_int(x) - it.rect.width / 2;
    it.rect.top = nearest_int(axis_y_ - y) - it.rect.height / 2;
}

void striplog_3d_layout::lay_out()
{
    if (!loaded_) return;
    for (int i = 0; i < log3d_item_count; ++i)
        if (items_[static_cast<size_t>(i)].checked) place(i);
}

// Starts a drag of item i. The spot pressed, in the handle's own coordinates, decides between
// moving and sizing for the whole drag.
int striplog_3d_layout::press(int i, int x, int y, int s)
{
    const handle_rect& r = items_.at(static_cast<size_t>(i)).rect;
    drag_item_ = i;
    drag_mode_ = handle_corner_at(x, y, r.width, r.height, s);
    start_x_ = x;
    start_y_ = y;
    drag_changed_ = false;
    current_ = i;
    return drag_mode_;
}

void striplog_3d_layout::drag_to(int x, int y)
{
    if (drag_item_ < 0) return;
    handle_rect& r = items_[static_cast<size_t>(drag_item_)].rect;
    const int dx = x - start_x_;
    const int dy = y - start_y_;
    // Stays set once the mouse has moved, even if it comes back to the start, so release still
    // treats it as a drag.
    if (dx != 0 || dy != 0) drag_changed_ = true;
    switch (drag_mode_) {
    case 0:
        // The point is in the handle's own coordinates, which move with it.
        r.left += dx;
        r.top += dy;
        break;
    case 1:
        // The opposite corner has to stay put, so what the left and top edges move by is taken off
        // the width and height.
        r.left += dx;
        r.top += dy;
        r.width -= dx;
        r.height -= dy;
        break;
    case 2:
        r.top += dy;
        r.width += dx;
        r.height -= dy;
        // The left edge is fixed here, so x does not move along with the handle and the start must
        // advance. Going from 20 to 25 adds 5, and a next event at 26 then adds 1, not 6. Corners
        // 3 and 4 advance whichever start values belong to their fixed edges.
        start_x_ = x;
        break;
    case 3:
        r.width += dx;
        r.height += dy;
        start_x_ = x;
        start_y_ = y;
        break;
    case 4:
        r.left += dx;
        r.width -= dx;
        r.height += dy;
        start_y_ = y;
        break;
    default: break;
    }
}

// Resizes about the centre, so the handle's offset from the axis stays the same apart from
// rounding.
void striplog_3d_layout::make_square(handle_rect& r, int side) const
{
    const int cx = r.centre_x();
    const int cy = r.centre_y();
    r.width = r.height = side;
    r.left = cx - side / 2;
    r.top = cy - side / 2;
}

void striplog_3d_layout::release()
{
    if (drag_item_ < 0) return;
    const int i = drag_item_;
    drag_item_ = -1;
    // A click selects the handle and leaves its offset and radius alone,
    // which the rounding of its centre to whole pixels would change.
    if (!drag_changed_) return;
    item& it = items_[static_cast<size_t>(i)];
    const int shorter = std::min(it.rect.width, it.rect.height);
    // A handle that was only moved keeps its size, however small its radius.
    make_square(it.rect, drag_mode_ == 0 ? shorter : std::max(log3d_smallest_handle, shorter));
    double direction = 0, distance = 0;
    azimuth_and_distance(direction, distance, axis_x_, 0, it.rect.centre_x(), axis_y_ - it.rect.centre_y());
    it.distance = distance;
    if (snap_) {
        // Only the direction snaps: a handle dropped at 50 degrees and 80 pixels out goes to 45
        // degrees, still 80 out, and place moves it there. Without snap it stays where it was
        // dropped.
        it.direction = snap_to_45(direction);
        place(i);
    } else {
        it.direction = direction;
    }
    write_offset(i);
    write_setting_real(log3d_section, log3d_key(i, "_COLUMN_RADIUS"), radius_of(i));
}

// Puts the checked items in one line from the axis, in table order. The first gets distance 0, on
// the axis itself; with a step of 20 pixels, three items land at 0, 20 and 40. Unchecked items
// leave no gap, and the direction is not snapped.
void striplog_3d_layout::align(double direction, double spacing)
{
    const double step = spacing / log3d_unit_per_pixel;
    double d = 0;
    for (int i = 0; i < log3d_item_count; ++i) {
        item& it = items_[static_cast<size_t>(i)];
        if (!it.checked) continue;
        it.direction = direction;
        it.distance = d;
        write_offset(i);
        current_ = i;
        d += step;
    }
    lay_out();
}

bool striplog_3d_layout::tree_value_changed(const std::string& section, const std::string& key)
{
    if (section != log3d_section) return false;
    if (key == "PLOT_TITLE") {
        title_ = read_setting_boolean(log3d_section, key);
        return true;
    }
    if (key == "PLOT_AXIS") {
        axis_ = read_setting_boolean(log3d_section, key);
        return true;
    }
    for (int i = 0; i < log3d_item_count; ++i) {
        item& it = items_[static_cast<size_t>(i)];
        if (key == log3d_key(i, "_PLOT")) {
            it.checked = read_setting_boolean(log3d_section, key);
        } else if (key == log3d_key(i, "_OFFSET_DIRECTION")) {
            it.direction = read_setting_real(log3d_section, key);
        } else if (key == log3d_key(i, "_OFFSET_DISTANCE")) {
            it.distance = read_setting_real(log3d_section, key) / log3d_unit_per_pixel;
        } else if (key == log3d_key(i, "_COLUMN_RADIUS")) {
            // A new radius keeps the centre where it is, so this branch returns without calling
            // place.
            make_square(it.rect, nearest_int(read_setting_real(log3d_section, key) * 2 / log3d_unit_per_pixel));
            return true;
        } else {
            continue;
        }
        place(i);
        return true;
    }
    return false;
}

void striplog_3d_layout::check_all()
{
    title_ = true;
    for (item& it : items_) it.checked = true;
    restore();
    current_ = 0;
}

// Turns the title on and works out the checked handles' positions again from their current
// directions and distances; no offset, size or check mark changes.
void striplog_3d_layout::restore()
{
    title_ = true;
    lay_out();
}

// Needs no lay_out, as nothing is left to place. Directions, distances and sizes are kept for when
// an item is checked again.
void striplog_3d_layout::uncheck_all()
{
    title_ = false;
    for (item& it : items_) it.checked = false;
}
