#pragma once
// The plot window as an editor, without widgets: the tool state (mode
// and kind) with the commands that set it and the status words, the
// mouse state machine of the image (Pan, Zoom, Clip with mouse, Edit,
// Edit Vertex and drawing new objects), the selection with its handles,
// moves and resizes, the keys, the object commands of the menus, and the
// undo history of whole-plot temporaries. The window (ui/plot_window.h)
// forwards its mouse, key and menu events here and paints what the model
// and the renderer's overlay hold; tests drive it the same way.
//
// Rubber shapes go to the renderer's overlay (figures painted over the
// picture): drawing a shape again first clears the overlay, which does
// what drawing it twice in a not-xor pen did.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "plotfile/plot_object_base.h"

class plot_window_model;
class TVS2DFrm;
class TCustomDefaults;

// Modes.
enum : uint8_t {
    mode_pan = 0,
    mode_zoom = 1,
    mode_clip = 2,
    mode_edit = 3,
    mode_edit_vertex = 4,
    mode_draw = 5,
    mode_bearing = 6,
    mode_distance = 7,
    mode_perimeter = 8,
    mode_area = 9,
    mode_digitize = 10,
};
// Kinds of new objects (and of digitizing: 1, 3, 4, 5).
enum : uint8_t {
    kind_none = 0,
    kind_circle = 1,
    kind_symbol = 2,
    kind_line = 3,
    kind_polyline = 4,
    kind_polygon = 5,
    kind_rectangle = 6,
    kind_text = 7,
    kind_text_table = 8,
    kind_lithology_legend = 9,
    kind_stratigraphy_legend = 10,
    kind_color_legend = 11,
    kind_scalebar = 12,
    kind_image = 13,
    kind_grid = 14,
    kind_well_legend = 15,
    kind_hydro_strat_legend = 16,
};

// "Circle" ... "Hydro-Strat Legend"; "" for 0 and unknown kinds.
std::string plot_kind_name(uint8_t kind);
// The status-line word of the mode (with the kind in modes 5 and 10).
std::string plot_mode_status_word(uint8_t mode, uint8_t kind);

// The buttons of the drawing tool bar.
enum class tool_button { edit, point_types, line_types, insert, measure, digitize };
// The kind a drop-down button's item gives.
enum class edit_cursor { arrow, cross, hourglass, hand_point, size_all, size_nwse, size_nesw, zoom };
enum class edit_key { enter, escape, left, up, right, down };

// A pixel of the image control.
struct image_pixel {
    int32_t x = 0, y = 0;
    friend bool operator==(const image_pixel&, const image_pixel&) = default;
};

// What the editor asks of the window. Every member may be left empty.
struct plot_editor_host {
    // Paint the plot again (the model's redraw into the window's image).
    std::function<void()> redraw;
    std::function<void(edit_cursor)> set_cursor;
    // Milliseconds of a steady clock; empty: a QElapsedTimer started with
    // the program.
    std::function<int64_t()> now_ms;
    // False while the window is not the active one (its activating click
    // does nothing); empty: always active.
    std::function<bool()> window_active;
    // The property dialog of an object; empty: TVSBase::EditProperties.
    std::function<bool(TVSBase& object)> edit_properties;
    // The clip tool on a world rectangle (the clipboard and tools on
    // temporary copies); empty: nothing.
    std::function<void(const world_rect& r)> clip_to;
    // The clipboard holds plot objects (Paste enabled).
    std::function<bool()> clipboard_has_objects;
    // The window given to property dialogs.
    TVS2DFrm* window = nullptr;
};

struct edit_menu_state {
    bool undo = false, cut = false, copy = false, paste = false, delete_ = false;
};
struct context_menu_state {
    bool send_to_back = false, bring_to_front = false, properties = false, change_layer = false,
         edit_vertices = false;
};

class plot_editor {
public:
    plot_editor(plot_window_model& model, plot_editor_host host);
    ~plot_editor();
    plot_editor(const plot_editor&) = delete;
    plot_editor& operator=(const plot_editor&) = delete;

    plot_window_model& model() { return model_; }
    // The clock of the double clicks (plot_editor_host::now_ms).
    void set_clock(std::function<int64_t()> now_ms) { host_.now_ms = std::move(now_ms); }
    // The image's size and the screen's pixels per inch, as the window
    // has them now.
    void set_image(int32_t width, int32_t height, int ppi);
    int32_t image_width() const { return width_; }
    int32_t image_height() const { return height_; }
    int ppi() const { return ppi_; }

    // ---- Tools ----
    void select_tool(tool_button button);
    // A drop-down button or one of its menu items: the kind of its item.
    void choose_kind(tool_button button, uint8_t kind);
    // The measure button's item: modes 6 to 9.
    void choose_measure(uint8_t mode);
    // The Edit tool button.
    void edit_button() { select_tool(tool_button::edit); }
    // Zoom In; by_user: the user's click (switching off returns to Edit).
    void zoom_toggle(bool by_user = true);
    void pan_toggle(bool by_user = true);
    void clip_toggle();
    bool clip_checked() const { return clip_checked_; }
    bool edit_vertices_checked() const { return edit_vertices_checked_; }
    tool_button pressed_button() const { return pressed_; }
    // Status panel 0 and 1.
    const std::string& status_word() const { return status_word_; }
    const std::string& position_text() const { return position_text_; }
    // update_form: the status word of the mode.
    void update_form();

    // ---- Mouse and keys ----
    void mouse_down(image_pixel p, bool shift);
    void mouse_move(image_pixel p, bool shift);
    void mouse_up(image_pixel p, bool shift);
    void key_down(edit_key key);
    // A click on status panel 0.
    void status_panel_click();
    bool button_down() const { return button_down_; }
    int drag_kind() const { return drag_kind_; }
    int handle_index() const { return handle_; }
    image_pixel start_pixel() const { return start_; }
    image_pixel current_pixel() const { return current_; }
    // The pan drag's offset of the picture, in pixels.
    image_pixel pan_offset() const { return pan_offset_; }

    // ---- Selection and object commands ----
    void set_selection(TVSBase* object, bool clear);
    void properties();
    void hide();
    void send_to_back();
    void bring_to_front();
    void toggle_edit_vertices();
    void select_all();
    void delete_selection();
    void undo();
    edit_menu_state edit_menu() const;
    context_menu_state context_menu() const;
    void nudge_selection(int dx, int dy);

    // ---- Undo ----
    void push_undo();
    void pop_undo(bool restore);
    void clear_undo();

    // ---- Drawing new objects (mode 5) ----
    bool new_object_pending = false;
    TVSBase* object_under_construction() const { return building_.get(); }
    void start_object(double x, double y);
    void finish_object();
    void discard_object();

    // The world point of a pixel of the image.
    double world_x(int32_t px) const;
    double world_y(int32_t py) const;

private:
    void redraw();
    void cursor(edit_cursor c);
    int64_t now() const;
    bool double_click(int64_t now) const;
    TVskList& plot();
    vsk2can_object* renderer();
    rubber_overlay* overlay();
    void rubber_rect();
    void rubber_shape();
    void edit_mouse_down(double x, double y, bool shift);
    void edit_mouse_up(image_pixel p, bool shift);
    void vertex_mouse_down(double x, double y);
    void draw_mouse_up(image_pixel p);
    bool run_properties(TVSBase& object);
    void write_defaults(TVSBase& object);
    void remove_from_selection(TVSBase* object);
    void move_focused(bool to_back);
    void complete_geometry(TVSBase& object, const xy_point& p1, xy_point p2, bool same_pixel);

    plot_window_model& model_;
    plot_editor_host host_;
    int32_t width_ = 0, height_ = 0;
    int ppi_ = 96;

    std::string status_word_, position_text_;
    bool clip_checked_ = false;
    bool edit_vertices_checked_ = false;
    tool_button pressed_ = tool_button::edit;

    image_pixel start_, current_, last_up_, pan_offset_;
    bool button_down_ = false;
    std::optional<int64_t> last_up_tick_;
    double down_x_ = 0, down_y_ = 0;
    int drag_kind_ = 0;
    int handle_ = -1;
    std::unique_ptr<TVSBase> building_;
};

// The store of the style defaults the editor uses: the program's
// (plot_defaults_store), or one over the user folder's VskDefaults.ini.
TCustomDefaults& editor_style_store();

// Adds a copy of the figure to the overlay.
void add_rubber_figure(rubber_overlay& all, const rubber_figure& f);

// The object is a polyline or polygon (no resize handles; vertices in
// Edit Vertex mode).
bool is_poly_object(const TVSBase* object);
// The object is of the line family (line, polyline, polygon, scale bar):
// a handle drag puts the vertex where the mouse is released.
bool is_line_family(const TVSBase* object);
