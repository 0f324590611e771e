#pragma once
// The stratigraphic contact picker (PICK_STRAT): the picked boreholes of
// the located section laid out side by side and drawn as 2D logs into the
// "Profile" plot, then the picker form over that plot. The form is a thin
// view over contact_picker_model, which holds the pick grid, the view's
// world window and scales, the picking, the adjusting, the realignment of
// the grid with an edited unit list, the correlation between neighbours
// and the saving of the picks; the tests drive it without a window.
//
// The pick grid: row 0 the titles, one row per picked borehole in pick
// order; column 0 the borehole's Name, then per unit (in G-Value order) a
// Top and a Base column of measured depths below the collar.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "diagramprograms/contact_picker_options.h"

class db_connection;
class db_record_set;

// One stratigraphic unit of the list: the type cache's id, Name and fill.
struct picker_unit {
    int64_t id = 0;
    std::string name;
    int32_t background = 16777215;  // Windows colour, red in the lowest byte
};

// Where a picked borehole's log stands in the section.
struct picker_position {
    int64_t borehole = -1;
    std::string name;
    double x = 0;          // distance along the section
    double elevation = 0;  // collar elevation (0 when hung from the collar)
};

// The compass pan: the direction's unit steps (x east, y north) and
// whether the pan is one whole view (else half).
struct compass_pan {
    int dx = 0, dy = 0;
    bool whole = false;
};

// One figure of the correlation between neighbouring logs, in world
// coordinates: a fill (four corners) or a line of width 1 or 3.
struct correlation_figure {
    enum kind_t { fill, line } kind = fill;
    int32_t colour = 0;
    int width = 1;
    double x[4] = {};
    double y[4] = {};
};

// The units as the picker lists them: the program's stratigraphy type
// cache in G-Value order.
std::vector<picker_unit> picker_units_from_cache();

class contact_picker_model {
public:
    // ---- options ----
    int decimals = 1;
    bool hang_from_kb = false;
    // 0 discard, 1 save, 2 adjust and save.
    int close_option = 0;
    // Takes the window's options (read_contact_picker_view_options).
    void set_options(const contact_picker_view_options& options);
    // "Contact Picker: Depth = " when hanging from the collar, else
    // "Contact Picker: Elevation = ".
    std::string caption_prefix() const;
    // The caption while the mouse moves at world height y: the prefix and
    // the elevation y, or the depth -y when hanging, with 2 decimals.
    std::string caption_at(double y) const;

    // ---- units, contacts and the grid ----
    std::vector<picker_unit> units;
    // One per grid column after the first: checked contacts are set by a
    // click.
    std::vector<bool> checked;
    std::vector<picker_position> positions;
    // grid[row][col]; row 0 the titles.
    std::vector<std::vector<std::string>> grid;

    int col_count() const { return grid.empty() ? 0 : static_cast<int>(grid[0].size()); }
    int row_count() const { return static_cast<int>(grid.size()); }
    const std::string& cell(int col, int row) const;
    void set_cell(int col, int row, const std::string& text);
    // The contact titles of the units: Name + " Top", Name + " Base".
    static std::vector<std::string> contact_titles(const std::vector<picker_unit>& units);
    // The titles row and the contact check list for the units; the first
    // contact alone checked.
    void set_units(std::vector<picker_unit> list);
    // Fills the grid from the picked list (WellPicks), the laid-out
    // locations (Easting and Elevation are the positions) and each
    // borehole's stratigraphy of the project database: the depths of the
    // rows of listed units, the later row of a unit occurring twice.
    void load_picks(db_record_set& locations, db_connection& db);
    // A depth as the grid writes it (format_real, decimals).
    std::string depth_text(double depth) const;
    // A cell's depth: nullopt for an empty cell; false in ok for a cell
    // that is no number.
    static std::optional<double> cell_depth(const std::string& text, bool& ok);

    // ---- view ----
    double view_x_min = 0, view_y_min = 0, view_x_max = 1, view_y_max = 1;
    double x_range = 1, y_range = 1;
    double x_scale = 1, y_scale = 1;  // world units per inch
    bool best_fit = false;
    int image_width = 1, image_height = 1;
    double ppi = 96;

    // The plot's extents widened on every side by 1/200 of the x extent.
    void set_extents(double x_min, double y_min, double x_max, double y_max);
    // The scales from the ranges and the image size.
    void set_scales();
    // Both scales become the larger; the ranges widen to the image about
    // the view's centre.
    void equalize_scales();
    // Scales recomputed, equal with best_fit.
    void rescale();
    int pixel_x(double x) const;
    int pixel_y(double y) const;
    double world_x(int px) const;
    double world_y(int py) const;
    // The pixel rectangle's corners become the view unless it has no
    // width or height (then false and nothing changes).
    bool zoom_to_rectangle(int x1, int y1, int x2, int y2);
    // The sector of the azimuth (degrees clockwise from north, rounded to
    // whole degrees): the direction's steps.
    static compass_pan compass_direction(double azimuth);
    // A click at (px, py) on a compass image of the size: the pan, by the
    // direction from the centre and one whole view beyond a third of the
    // width from it, else half a view; the view moves and the scales are
    // recomputed.
    compass_pan compass_click(int px, int py, int compass_width, int compass_height);

    // ---- picking ----
    // The position nearest to x (first of equals), -1 with none.
    int nearest_position(double x) const;
    // The depth of a click at world height y on the borehole.
    double pick_depth(int position, double y) const;
    // A click at pixel (px, py): the depth into every checked contact of
    // the nearest borehole's row. The borehole's index goes out (-1 when
    // there is none), and the columns set.
    int pick(int px, int py, std::vector<int>* columns_set = nullptr);

    // Closes the gap or overlap between each unit's top and the base of
    // the unit above it (the mean of the two), row by row, unit by unit.
    void adjust_contacts();
    // Realigns the grid with a new unit list: pair by pair from the left
    // the columns whose Top title matches are moved into place (values
    // with them), new units get empty columns, columns of units no longer
    // listed end up at the right. The check list is rebuilt.
    void realign(std::vector<picker_unit> list);

    // The correlation figures of the grid in list order: per unit and
    // pair of neighbouring rows the fill when both rows hold top and base,
    // the top line (width 3) when both tops are set, the base line
    // (width 1) when both bases are set.
    std::vector<correlation_figure> correlation() const;

    // Writes each picked borehole's picks to the project's Stratigraphy
    // table, one transaction per borehole: the row of each listed unit
    // that the grid shows (the last of the unit) is rewritten with the
    // cells' depths, keeping its Comment, or inserted when the borehole
    // had none; a listed unit whose two cells are empty loses that row;
    // rows of units no longer listed go; the earlier rows of a repeated
    // unit, which the grid cannot show, stay. A cell that is no number,
    // or a unit with only one of its two cells set (a row needs both
    // depths), leaves its borehole as it was, with the borehole's and the
    // unit's names among the messages. True when every borehole was
    // saved.
    bool save_picks(db_connection& db, std::vector<std::string>& messages) const;
};

// What the picker's form layer hands the program: the modal form over the
// plot and the laid-out locations. Empty means no form (the tests, a
// program without windows). reset_services() empties it.
struct contact_picker_services {
    std::function<void(const std::string& plot_file, db_record_set& locations)> show_contact_picker;
};
contact_picker_services& contact_picker_hooks();

// The line that a run without a window logs in place of the form.
inline constexpr const char* picker_not_shown_text =
    "PICK_STRAT: the contact picker is not shown without a window; the section was drawn and no picks were changed.";

void register_contact_picker();
