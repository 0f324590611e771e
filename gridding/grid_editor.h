#pragma once
// The grid editor's state and logic, without a window: one grid model
// shown as a draw grid of coloured cells (one cell per node, north at the
// top), its files, the three editing modes (a square window of nodes set
// to one value, in-place smoothing, a polygon filled with one value), the
// contour and control point overlays, the zoom and the statistics.
// gridding/ui/grid_editor_view.h is the form over it.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "core/grid_object.h"

struct datasheet_cells;

// The GRIDEDIT settings, read when the editor is made and written back
// when it closes.
struct grid_editor_settings {
    int cell_size = 12;
    bool cell_borders = true;
    int32_t border_color = 0;
    double replacement_z = 0;
    int replacement_size = 0;  // edit window half-width w: (2w + 1) x (2w + 1) nodes
    int filter_size = 1;       // smoothing half-width f, 1 to 4
    double contour_interval = 10;
    int32_t contour_color = 0;
    int32_t point_color = 255;
    int point_size = 4;        // control point half-size in pixels
    int x_column = 1, y_column = 2, z_column = 3;

    void read();
    void write() const;
};

// The combo texts "%d x %d" of the edit window sizes 1 to 9 and of the
// filter sizes 3 to 9.
std::vector<std::string> edit_window_size_texts();
std::vector<std::string> filter_size_texts();
// PointSizeCmb: index 0 Small (2), 1 Medium (4), 2 Large (6); any other
// stored size shows as Medium.
int point_size_index(int point_size);
int point_size_of_index(int index);

enum class grid_edit_mode { none = 0, node_editing = 1, node_smoothing = 2, polygon = 3 };
enum class grid_edit_cursor { standard, cross, hand_point, hourglass };

// The colour of step c (0 to 1279) of the editor's ramp as a Windows RGB
// value (red in the low byte): magenta, blue, cyan, green, yellow, red in
// five ramps of 256 steps; nothing for a step outside the ramp.
std::optional<int32_t> grid_editor_ramp_colour(int c);

// One line of the contour overlay in node-index coordinates (column, row).
struct grid_editor_segment {
    double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
};
// A point of an overlay on the draw grid, in pixels of its viewport.
struct grid_editor_pixel {
    double x = 0, y = 0;
};

// What the editor asks of the window around it: the file dialogs. Without
// them (tests, no window) no file is chosen.
struct grid_editor_dialogs {
    // The grid file to open: starts in folder with the current name.
    std::function<std::optional<std::string>(const std::string& folder, const std::string& name)> open_file;
    // The name to save under: starts in folder with the current name part.
    std::function<std::optional<std::string>(const std::string& folder, const std::string& name)> save_file;
};

class grid_editor {
public:
    // Reads the GRIDEDIT settings. Mode 0 edits grid files; any other mode
    // is the solid-slice mode: the project folder's "ModEdit.tmp" is
    // loaded and the caption is "Solid Model Editor".
    explicit grid_editor(int mode = 0);

    // ---- Cells and colours ----
    // Grid row of a draw-grid row (the northernmost row at the top).
    int32_t node_row(int screen_row) const { return grid.nrows - 1 - screen_row; }
    int columns() const { return loaded ? grid.ncols : 0; }
    int rows() const { return loaded ? grid.nrows : 0; }
    // The fill colour of node (i, j): white for a flat range or a null
    // node, else its step of the ramp; nothing when the step falls outside
    // (a value beyond the colour range).
    std::optional<int32_t> cell_colour(int32_t i, int32_t j) const;

    // ---- Controls ----
    // Recomputes what follows from the settings and the mode buttons: the
    // colour range, the mode, its status text and its cursor. Ignored
    // while the form is being filled.
    void update_form();
    // A mode button (1 ChangeButton, 2 SmoothButton, 3 PolygonButton)
    // toggles and the Edit menu checks follow the buttons; a menu item
    // toggles its check and the buttons follow the checks.
    void mode_button_click(grid_edit_mode which);
    void mode_menu_click(grid_edit_mode which);
    bool button_down(grid_edit_mode which) const;
    bool menu_checked(grid_edit_mode which) const;
    bool poly_done_visible() const { return button_down(grid_edit_mode::polygon); }
    // Cell size +4 or -4 pixels, never below 4.
    void zoom(bool zoom_in);

    // ---- Mouse ----
    // "Grid Editor:  x=... y=... z=..." of the node, 6 decimals each.
    std::string node_caption(int32_t i, int32_t j) const;
    // A left press or a move with the left button held: edits at the node
    // in the current mode (in mode 0 it only selects it); the grid counts
    // as modified either way.
    void edit_at(int32_t i, int32_t j);
    // A right press: the node's value becomes the value editing writes;
    // its text for NodeValue.
    std::string pick_value(int32_t i, int32_t j);
    // The left button released: in node editing mode the colour range
    // grows to hold the value written.
    void left_release();

    // ---- Polygon ----
    // Closes the polygon and sets every node inside it. With fewer than
    // three points it shows "Error: At least 3 points required for
    // polygons." and changes nothing but the mode. Either way the points
    // are dropped and the polygon mode ends.
    void finish_polygon();
    const std::vector<std::pair<int32_t, int32_t>>& polygon_points() const { return polygon_; }

    // ---- Overlays ----
    // The contour lines from the grid's zmin upward by the interval while
    // the level does not pass zmax: four triangles per cell about its
    // centre, one segment per triangle that spans the level. Cells with a
    // null corner draw nothing. Empty without a grid or a positive
    // interval.
    std::vector<grid_editor_segment> contour_segments() const;
    // A node-index point on the viewport whose first visible column and
    // row are given.
    grid_editor_pixel contour_pixel(double column, double row, int first_column, int first_row) const;
    // The centres of the X marks of the datasheet rows whose X_COLUMN and
    // Y_COLUMN cells are coordinates; empty without a grid.
    std::vector<grid_editor_pixel> control_point_pixels(const datasheet_cells& sheet, int first_column,
                                                        int first_row) const;

    // ---- Files ----
    // A new grid over the gridding dimensions confirmed for the grid's
    // extents (GRIDSIZE DIMENSIONING_METHOD 3 and PROJECT
    // CONFIRM_DIMENSIONS on for the call, then restored); every node takes
    // the value editing writes (0 when that is null). False when not
    // confirmed.
    bool file_new();
    // Asks to save a modified grid first (Yes saves as, Cancel ends), then
    // loads the chosen file. A file that does not load shows its error and
    // keeps the grid shown.
    bool file_open();
    // Loads the file (no questions): caption, z range, contour interval.
    bool load_file(const std::string& file_name);
    bool file_save();
    // False when no name was chosen or the save failed.
    bool file_save_as();
    // FormCloseQuery: true when the editor may close. A modified grid is
    // saved to its file in solid-slice mode; otherwise the user is asked
    // (Yes saves as, and a save that does not happen keeps it open).
    bool close_query();
    // FormClose: writes the GRIDEDIT settings.
    void close();

    // ---- Statistics ----
    // The grid statistics report of the grid file on disk; a grid without
    // a file is first saved to the project folder's "untitled.grd$", which
    // is removed afterwards.
    void model_statistics();

    // The state.
    grid_object grid;
    std::string file_name;
    bool loaded = false;
    bool modified = false;
    bool solid_slice = false;
    bool filling = false;  // the form is being filled: update_form is ignored
    grid_editor_settings settings;
    double z_min = 0, z_max = 0;  // the z range of the colours
    double colour_range = 0;
    grid_edit_mode mode = grid_edit_mode::none;
    std::string caption = "Grid Editor";
    std::string mode_status;
    grid_edit_cursor cursor = grid_edit_cursor::standard;
    int32_t current_column = 0, current_row = 0;  // the draw grid's current cell, as a node
    grid_editor_dialogs dialogs;

private:
    void set_window(int32_t i, int32_t j);
    void smooth_window(int32_t i, int32_t j);
    void add_polygon_point(int32_t i, int32_t j);
    void take_z_range();
    std::string start_folder() const;

    bool buttons_[4] = {};
    bool checks_[4] = {};
    std::vector<std::pair<int32_t, int32_t>> polygon_;
};
