#pragma once
// The 3D striplog layout designer without a window: the table of its 18
// items, each a round handle in an overhead plan view whose direction and
// distance from the borehole axis give the item's offset and whose size
// gives its column radius; the drags and sizing of a handle, the squaring
// and snapping at its release, the row that Align makes, and the LOG3D
// keys that hold the layout. 10 preview pixels are one unit of the LOG3D
// offsets and radii.
#include <array>
#include <string>
#include <vector>

struct log3d_item_entry {
    const char* stem;     // forms the LOG3D keys <stem>_PLOT, _OFFSET_DIRECTION, ...
    const char* letter;   // drawn on the handle
    const char* hint;     // the handle's hint
    int fill_rgb[3];      // the handle's colour
    bool white_letter;    // the letter white, else black
    const char* menu;     // the option block of the item
    const char* caption;  // the caption of the options group
};

inline constexpr int log3d_item_count = 18;
const std::array<log3d_item_entry, log3d_item_count>& log3d_items();

// The options group's choice for a sender; marked is the label turned
// white (an item's index, or one of the two marks below, -1 none).
struct log3d_options_choice {
    std::string menu;
    std::string caption;
    int marked = -1;
};
inline constexpr int log3d_title_item = log3d_item_count;
inline constexpr int log3d_axis_item = log3d_item_count + 1;
log3d_options_choice log3d_item_options(int item);
log3d_options_choice log3d_title_options();
log3d_options_choice log3d_axis_options();
log3d_options_choice log3d_clip_options();
log3d_options_choice log3d_more_options();

// Preview pixels to LOG3D units.
inline constexpr double log3d_unit_per_pixel = 0.1;
// The smallest side of a handle after a release.
inline constexpr int log3d_smallest_handle = 17;

// The side of the corner squares of a selected handle: the screen's pixels
// per inch divided by 16 (6 at 96 pixels per inch).
int handle_size_for(int pixels_per_inch);
// The drag mode a press at (x, y) on a w × h handle starts: 0 moving, 1 the
// top-left corner, 2 top-right, 3 bottom-right, 4 bottom-left; s is the
// side of the corner squares (log3d_no_corners: a press only moves).
int handle_corner_at(int x, int y, int w, int h, int s);
inline constexpr int log3d_no_corners = -1;
// The side of the corner squares on a w × h handle: handle_size, but at
// most a third of the shorter side, so that even a small handle keeps a
// middle to move it by.
int handle_corner_side(int w, int h, int handle_size);
// A direction rounded to whole degrees and snapped to the nearest 45 degrees
// (0 to 23 gives 0, 24 to 68 gives 45, ..., 339 to 360 gives 0).
int snap_to_45(double direction);

class striplog_3d_layout {
public:
    struct handle_rect {
        int left = 0, top = 0, width = log3d_smallest_handle, height = log3d_smallest_handle;
        int centre_x() const { return left + width / 2; }
        int centre_y() const { return top + height / 2; }
    };
    struct item {
        bool checked = false;
        double direction = 0;  // degrees clockwise from north (up in the preview)
        double distance = 0;   // preview pixels
        handle_rect rect;
    };

    striplog_3d_layout();

    // The boxes, offsets, radii and the Snap item from the settings store;
    // sets the loaded flag and lays out.
    void load();
    void save() const;

    // The centre of the axis picture, about which the handles stand.
    void set_axis_centre(int x, int y);
    int axis_x() const { return axis_x_; }
    int axis_y() const { return axis_y_; }

    // Centres every checked item's handle at its direction and distance;
    // ignored until loaded.
    void lay_out();
    void place(int i);

    // A left-button press on handle i at (x, y) in the handle's own
    // coordinates, with corner squares of s pixels: the drag mode.
    int press(int i, int x, int y, int s);
    // A pointer move to (x, y) in the handle's coordinates during the drag.
    void drag_to(int x, int y);
    // The release: the handle made square about its centre (the shorter
    // side, and at least 17 pixels when a corner sized it); its direction
    // and distance from the axis, snapped when Snap is on, written into the
    // store at once. A press released where it started changes nothing.
    void release();
    bool dragging() const { return drag_item_ >= 0; }

    // Every visible item at direction, the first on the axis and each next
    // spacing units further; written into the store at once.
    void align(double direction, double spacing);
    // After the option tree wrote key: the item whose box, offset
    // direction, distance or radius it is takes the stored value (the
    // title's and axis' boxes likewise); true when the layout changed.
    bool tree_value_changed(const std::string& section, const std::string& key);

    void set_checked(int i, bool checked) { items_.at(static_cast<size_t>(i)).checked = checked; }
    void set_title(bool checked) { title_ = checked; }
    void set_axis(bool checked) { axis_ = checked; }
    void set_snap(bool on) { snap_ = on; }
    void check_all();
    void restore();
    void uncheck_all();

    bool loaded() const { return loaded_; }
    bool title() const { return title_; }
    bool axis() const { return axis_; }
    bool snap() const { return snap_; }
    const item& at(int i) const { return items_.at(static_cast<size_t>(i)); }
    int current() const { return current_; }
    void set_current(int i) { current_ = i; }
    // The item's column radius in units, from its handle's width.
    double radius_of(int i) const;

private:
    void write_offset(int i) const;
    void make_square(handle_rect& r, int side) const;

    std::vector<item> items_;
    bool loaded_ = false;
    bool title_ = false;
    bool axis_ = true;
    bool snap_ = true;
    int axis_x_ = 0, axis_y_ = 0;
    int current_ = 0;
    int drag_item_ = -1;
    int drag_mode_ = 0;
    int start_x_ = 0, start_y_ = 0;
    bool drag_changed_ = false;
};
