/*
 * Turns mouse, key and menu events of a plot window into changes of the shared plot_window_model,
 * and paints the shapes of a drag in progress into the renderer's overlay. A gesture runs from
 * press through moves to release: the press fixes start_, handle_ and drag_kind_, the moves redraw
 * the overlay from the total offset, and the release commits to the plot or the view. What each
 * event does depends on model_.mode, which the tool commands set. Operations that save an undo
 * step do so before touching the objects, because a step is a copy of the whole plot in a
 * temporary file. Host callbacks are optional, so each is tested before it is called.
 */
#include "plotwindow/plot_editing.h"

#include <QElapsedTimer>

#include <cmath>
#include <unordered_set>

#include "core/error_object.h"
#include "core/file_routines.h"
#include "core/general_routines.h"
#include "core/number_text.h"
#include "core/globals.h"
#include "core/message_box.h"
#include "plotfile/line_objects.h"
#include "plotfile/plot_canvas.h"
#include "plotwindow/plot_window_model.h"
#include "plotwindow/style_defaults.h"

namespace {

// Longest gap between two button releases that still counts as a double click.
constexpr int64_t double_click_ms = 300;

int64_t program_clock_ms()
{
    // The timer starts at the first call, so a value means something only as a difference from
    // another one.
    static QElapsedTimer timer = [] {
        QElapsedTimer t;
        t.start();
        return t;
    }();
    return timer.elapsed();
}

// The window's cursor for the one a handle gives.
edit_cursor handle_cursor(plot_cursor c)
{
    switch (c) {
    case plot_cursor::size_nwse: return edit_cursor::size_nwse;
    case plot_cursor::size_nesw: return edit_cursor::size_nesw;
    case plot_cursor::size_all: return edit_cursor::size_all;
    case plot_cursor::arrow: break;
    }
    return edit_cursor::arrow;
}

// Lets a drag run in any direction: corners (50, 80) and (20, 100) give left 20, top 80, right 50,
// bottom 100.
device_rect ordered_rect(image_pixel a, image_pixel b)
{
    return {std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.x, b.x), std::max(a.y, b.y)};
}

} // namespace

void add_rubber_figure(rubber_overlay& all, const rubber_figure& f)
{
    switch (f.kind) {
    case rubber_figure::rectangle: all.add_rect(f.rect); break;
    case rubber_figure::ellipse: all.add_ellipse(f.rect); break;
    // A line figure keeps its two end points in the rectangle's corners, left/top first. They must
    // not be sorted, or a line that rises to the right would be mirrored.
    case rubber_figure::line: all.add_line({f.rect.left, f.rect.top}, {f.rect.right, f.rect.bottom}); break;
    }
}

std::string plot_kind_name(uint8_t kind)
{
    static const char* const names[] = {"",
                                        "Circle",
                                        "Symbol",
                                        "Line",
                                        "Polyline",
                                        "Polygon",
                                        "Rectangle",
                                        "Text",
                                        "TextTable",
                                        "Lithology Legend",
                                        "Stratigraphy Legend",
                                        "Color Legend",
                                        "Scalebar",
                                        "Image",
                                        "Grid",
                                        "Well Legend",
                                        "Hydro-Strat Legend"};
    // The bound must follow the table: 16 is the index of its last name, and a larger kind gives
    // an empty string instead of reading past the end.
    return kind <= 16 ? names[kind] : "";
}

std::string plot_mode_status_word(uint8_t mode, uint8_t kind)
{
    switch (mode) {
    case mode_pan: return "";
    case mode_zoom: return "Zoom";
    case mode_clip: return "Clip";
    case mode_edit: return "Edit";
    case mode_edit_vertex: return "Edit Vertex";
    // Kinds from 8 up read as inserted and lower ones as drawn: kind 8 gives "Insert TextTable",
    // kind 3 gives "Draw Line".
    case mode_draw: return (kind >= 8 ? "Insert " : "Draw ") + plot_kind_name(kind);
    case mode_bearing: return "Bearing";
    case mode_distance: return "Distance";
    case mode_perimeter: return "Perimeter";
    case mode_area: return "Area";
    case mode_digitize:
        switch (kind) {
        case kind_circle: return "Digitize Point";
        case kind_line: return "Digitize Line";
        case kind_polyline: return "Digitize Polyline";
        case kind_polygon: return "Digitize Polygon";
        default: return "Digitize ";
        }
    default: return "";
    }
}

// A null object gives false, since dynamic_cast of a null pointer is null. Callers rely on this
// and pass model_.focused without testing it.
bool is_poly_object(const TVSBase* object) { return dynamic_cast<const TVSPolyline*>(object) != nullptr; }

bool is_line_family(const TVSBase* object) { return dynamic_cast<const TVSLine*>(object) != nullptr; }

TCustomDefaults& editor_style_store()
{
    if (plot_defaults_store) return *plot_defaults_store;
    // No program-wide store (a window made without the main window): one
    // over the current user folder, which reads and writes the file as
    // the program's store would.
    static std::unique_ptr<TIniDefaults> fallback;
    static std::string fallback_folder;
    // The fallback is rebuilt when the user folder changes, which ends the life of the previous
    // store. Fetch the reference anew for each use rather than keeping it.
    if (!fallback || fallback_folder != user_folder) {
        fallback = std::make_unique<TIniDefaults>();
        fallback_folder = user_folder;
    }
    return *fallback;
}

// The model is held by reference and must outlive the editor. Its mode and kind are read at once
// for the first status word.
plot_editor::plot_editor(plot_window_model& model, plot_editor_host host) : model_(model), host_(std::move(host))
{
    update_form();
}

plot_editor::~plot_editor() = default;

void plot_editor::set_image(int32_t width, int32_t height, int ppi)
{
    width_ = width;
    height_ = height;
    // Resolution is a divisor in nudge_selection, so a value of zero or less is replaced by 96.
    ppi_ = ppi > 0 ? ppi : 96;
}

double plot_editor::world_x(int32_t px) const { return model_.view.world_x(px, ppi_); }
double plot_editor::world_y(int32_t py) const { return model_.view.world_y(py, ppi_); }

void plot_editor::redraw()
{
    if (host_.redraw) host_.redraw();
}

void plot_editor::cursor(edit_cursor c)
{
    if (host_.set_cursor) host_.set_cursor(c);
}

int64_t plot_editor::now() const { return host_.now_ms ? host_.now_ms() : program_clock_ms(); }

bool plot_editor::double_click(int64_t t) const
{
    // Before the first release last_up_tick_ is empty and nothing counts as a double click. The
    // limit is inclusive: after a release at 1000, one at 1300 counts and one at 1301 does not.
    return last_up_tick_ && t - *last_up_tick_ <= double_click_ms;
}

TVskList& plot_editor::plot() { return model_.plot; }

vsk2can_object* plot_editor::renderer() { return model_.renderer(); }

rubber_overlay* plot_editor::overlay()
{
    vsk2can_object* r = renderer();
    // Null without a renderer; callers test for it and then skip only the drawing, so the editing
    // itself still works.
    return r ? &r->overlay : nullptr;
}

void plot_editor::rubber_rect()
{
    if (rubber_overlay* o = overlay()) {
        // The overlay adds up its figures, so the rectangle of the previous mouse position has to
        // go first.
        o->clear();
        o->add_rect(ordered_rect(start_, current_));
    }
}

// ---- Tools ----

void plot_editor::update_form() { status_word_ = plot_mode_status_word(model_.mode, model_.kind); }

// Common end of the tool commands: it sets the mode, the cursor and the status word. For the
// measure button the caller must already have put the mode into the model, because only the kind
// is reset here.
void plot_editor::select_tool(tool_button button)
{
    // Passing false makes the toggles clear their status word and return. With true they would
    // call edit_button and so come back into this function without end, as the mode has not
    // changed yet.
    if (model_.mode == mode_zoom) zoom_toggle(false);
    else if (model_.mode == mode_pan) pan_toggle(false);
    clip_checked_ = false;
    // The button is pressed once the click has finished.
    pressed_ = button;
    drag_kind_ = 0;
    switch (button) {
    case tool_button::point_types:
    case tool_button::line_types:
    case tool_button::insert: model_.mode = mode_draw; break;
    case tool_button::digitize: model_.mode = mode_digitize; break;
    case tool_button::measure: model_.kind = kind_none; break;
    case tool_button::edit:
        model_.kind = kind_none;
        // The Edit button returns to vertex editing if that option is still checked.
        model_.mode = edit_vertices_checked_ ? mode_edit_vertex : mode_edit;
        if (model_.mode == mode_edit_vertex) redraw();
        cursor(edit_cursor::arrow);
        break;
    }
    if (model_.mode != mode_edit && model_.mode != mode_edit_vertex) {
        cursor(edit_cursor::cross);
        // The selection belongs to the two edit modes, so changing to another tool empties it; the
        // redraw is asked for only if there was something to drop.
        if (model_.selection.Count() > 0) {
            model_.selection.Clear();
            redraw();
        }
    }
    update_form();
}

void plot_editor::choose_kind(tool_button button, uint8_t kind)
{
    // Choosing the current kind again switches the tool off and returns to Edit. For the line
    // button, an object half built is thrown away first.
    if (kind == model_.kind) {
        if (button == tool_button::line_types) discard_object();
        select_tool(tool_button::edit);
        return;
    }
    // The kind is stored before select_tool, which builds the status word from it.
    model_.kind = kind;
    if (button != tool_button::digitize) new_object_pending = true;
    select_tool(button);
}

void plot_editor::choose_measure(uint8_t mode)
{
    // Choosing the active measurement again returns to Edit. Otherwise the mode must be set before
    // select_tool, which leaves it alone for the measure button.
    if (mode == model_.mode) {
        select_tool(tool_button::edit);
        return;
    }
    model_.mode = mode;
    select_tool(tool_button::measure);
}

void plot_editor::zoom_toggle(bool by_user)
{
    if (model_.mode == mode_zoom) {
        status_word_.clear();
        // The mode is still mode_zoom here; select_tool, reached through edit_button, replaces it.
        // With by_user false the caller is select_tool itself, which sets the next mode on its
        // own.
        if (by_user) edit_button();
        return;
    }
    model_.mode = mode_zoom;
    pressed_ = tool_button::edit;
    status_word_ = "ZOOM";
    cursor(edit_cursor::zoom);
}

void plot_editor::pan_toggle(bool by_user)
{
    if (model_.mode != mode_pan) {
        model_.mode = mode_pan;
        status_word_ = "Pan";
        cursor(edit_cursor::hand_point);
        return;
    }
    status_word_.clear();
    if (by_user) edit_button();
}

void plot_editor::clip_toggle()
{
    clip_checked_ = !clip_checked_;
    if (clip_checked_) {
        model_.mode = mode_clip;
        status_word_ = "CLIP";
        cursor(edit_cursor::cross);
    } else {
        edit_button();
    }
    update_form();
}

// ---- Mouse ----

void plot_editor::mouse_down(image_pixel p, bool shift)
{
    // An ignored press leaves button_down_ false, so its release is dropped in mouse_up as well.
    if (host_.window_active && !host_.window_active()) return;
    const double x = world_x(p.x), y = world_y(p.y);
    const bool building_poly = model_.mode == mode_draw &&
                               (model_.kind == kind_polyline || model_.kind == kind_polygon) && building_;
    // A polyline or polygon is built over several clicks, so a press during its construction must
    // not move start_. Any other press starts a new gesture here.
    if (!building_poly) start_ = p;
    current_ = p;
    button_down_ = true;
    switch (model_.mode) {
    case mode_pan: pan_offset_ = {}; break;
    case mode_edit: edit_mouse_down(x, y, shift); break;
    case mode_edit_vertex: vertex_mouse_down(x, y); break;
    case mode_draw: start_object(x, y); break;
    case mode_zoom:
    case mode_clip: rubber_rect(); break;
    default: break;  // the measurement and digitizing tools
    }
    down_x_ = x;
    down_y_ = y;
    update_form();
}

// Decides what the drag will do, in this order: resize by a handle of the focused object, move the
// selection if the press hits one of its objects, otherwise stretch a selection rectangle. A press
// on an unselected object also takes the last way, and edit_mouse_up then selects it.
void plot_editor::edit_mouse_down(double x, double y, bool shift)
{
    TVSBase* focused = model_.focused;
    vsk2can_object* r = renderer();
    if (focused) {
        // Polylines and polygons show no resize handles in this mode, so -1 sends them straight on
        // to the move test.
        handle_ = is_poly_object(focused)
                      ? -1
                      : focused->HitHandle(model_.view.tolerance_x, model_.view.tolerance_y, x, y);
        if (handle_ >= 0) {
            int kind = 0;
            cursor(handle_cursor(focused->HandleCursor(handle_, kind)));
            // HandleCursor also reports the kind of drag through its second argument; mouse_move
            // and edit_mouse_up compare it with drag_mode_resize.
            drag_kind_ = kind;
            if (r) focused->BeginResize(*r);
            return;
        }
    }
    drag_kind_ = 0;
    TVskList& sel = model_.selection;
    for (int i = sel.Count() - 1; i >= 0; --i) {
        TVSBase* o = sel.GetItem(i);
        if (o->HitTest(x, y)) {
            drag_kind_ = drag_mode_move;
            // With Shift the object hit takes the focus, because the release with Shift removes
            // the focused object from the selection.
            if (shift) model_.focused = o;
            break;
        }
    }
    if (drag_kind_ == drag_mode_move) {
        if (r) {
            // Each object shows its own outline; together they are the
            // outlines of the whole selection.
            rubber_overlay all;
            for (int i = 0; i < sel.Count(); ++i) {
                sel.GetItem(i)->BeginMove(*r);
                // The figures are copied out after each object, since the next one's drawing
                // starts by clearing the same overlay.
                for (const rubber_figure& f : r->overlay.figures()) add_rubber_figure(all, f);
            }
            r->overlay = all;
        }
    } else {
        rubber_rect();
    }
}

void plot_editor::vertex_mouse_down(double x, double y)
{
    TVSBase* focused = model_.focused;
    if (focused && is_poly_object(focused)) {
        // The index stays in handle_ after the release, so the arrow keys can go on moving that
        // vertex. A miss stores a negative index, which makes nudge_selection leave the vertices
        // alone.
        handle_ = focused->HitHandle(model_.view.tolerance_x, model_.view.tolerance_y, x, y);
        if (handle_ >= 0) {
            if (vsk2can_object* r = renderer()) focused->BeginResize(*r);
            // The value 4 marks a vertex drag; mouse_move and mouse_up test for it before they
            // touch the focused object.
            drag_kind_ = 4;
            cursor(edit_cursor::size_all);
            return;
        }
    }
    drag_kind_ = 0;
    cursor(edit_cursor::arrow);
}

void plot_editor::mouse_move(image_pixel p, bool /*shift*/)
{
    // Positions outside the image are ignored, so current_ keeps the last point inside it during a
    // drag. A width or height of 0 means the size is not known yet, and the upper limit is then
    // not tested.
    if (p.x < 0 || p.y < 0 || (width_ > 0 && p.x >= width_) || (height_ > 0 && p.y >= height_)) return;
    const double x = world_x(p.x), y = world_y(p.y);
    if (button_down_) {
        switch (model_.mode) {
        case mode_pan:
            // Only the pixel offset changes while dragging; the view's limits are moved once, on
            // release.
            pan_offset_ = {p.x - start_.x, p.y - start_.y};
            current_ = p;
            break;
        case mode_edit: {
            current_ = p;
            // Offsets are measured from the press, not from the previous move, so a skipped mouse
            // event causes no drift.
            const int dx = p.x - start_.x, dy = p.y - start_.y;
            vsk2can_object* r = renderer();
            if (drag_kind_ == drag_mode_move) {
                if (r) {
                    rubber_overlay all;
                    for (int i = 0; i < model_.selection.Count(); ++i) {
                        model_.selection.GetItem(i)->DragMove(r->overlay, dx, dy);
                        for (const rubber_figure& f : r->overlay.figures()) add_rubber_figure(all, f);
                    }
                    r->overlay = all;
                }
            } else if (drag_kind_ == drag_mode_resize) {
                // The handle index stands between the two offsets. All three are integers, so the
                // compiler would not notice a wrong order.
                if (r && model_.focused) model_.focused->DragHandle(r->overlay, dx, handle_, dy);
            } else {
                rubber_rect();
            }
            break;
        }
        case mode_edit_vertex:
            current_ = p;
            if (drag_kind_ == 4 && model_.focused)
                if (vsk2can_object* r = renderer())
                    model_.focused->DragHandle(r->overlay, p.x - start_.x, handle_, p.y - start_.y);
            break;
        case mode_draw:
            current_ = p;
            rubber_shape();
            break;
        case mode_zoom:
        case mode_clip:
            current_ = p;
            rubber_rect();
            break;
        default: break;
        }
    } else {
        switch (model_.mode) {
        case mode_edit:
            if (TVSBase* focused = model_.focused) {
                const int h = is_poly_object(focused)
                                  ? -1
                                  : focused->HitHandle(model_.view.tolerance_x, model_.view.tolerance_y, x, y);
                if (h >= 0) {
                    int kind = 0;
                    cursor(handle_cursor(focused->HandleCursor(h, kind)));
                } else {
                    bool over = false;
                    for (int i = 0; i < model_.selection.Count() && !over; ++i)
                        over = model_.selection.GetItem(i)->HitTest(x, y);
                    cursor(over ? edit_cursor::hand_point : edit_cursor::arrow);
                }
                drag_kind_ = 0;
            }
            break;
        case mode_edit_vertex:
            if (model_.focused && model_.focused->HitHandle(model_.view.tolerance_x, model_.view.tolerance_y, x, y) >= 0)
                cursor(edit_cursor::size_all);
            else
                cursor(edit_cursor::arrow);
            break;
        case mode_draw:
            // Between the clicks of a polyline or polygon the button is up, yet the rubber shape
            // must follow the mouse.
            if (building_ && (model_.kind == kind_polyline || model_.kind == kind_polygon)) {
                current_ = p;
                rubber_shape();
            }
            break;
        default: break;
        }
    }
    position_text_ = "X = " + format_fixed(6, x) + "  Y = " + format_fixed(6, y);
}

void plot_editor::mouse_up(image_pixel p, bool shift)
{
    // A release without an accepted press does nothing.
    if (!button_down_) return;
    button_down_ = false;
    last_up_ = p;
    // Read before the work below, so that time spent in a dialog does not count towards the next
    // double click.
    const int64_t t = now();
    switch (model_.mode) {
    case mode_pan: {
        // The view moves against the drag, which keeps the grabbed point under the mouse: with
        // limits 0 to 100 and a drag of 10 world units to the right, they become -10 to 90. Both
        // distances are taken before the limits change, as world_x and world_y depend on them.
        const double dx = world_x(p.x) - world_x(start_.x), dy = world_y(p.y) - world_y(start_.y);
        plot_view& v = model_.view;
        v.x_min -= dx;
        v.x_max -= dx;
        v.y_min -= dy;
        v.y_max -= dy;
        pan_offset_ = {};
        status_word_.clear();
        model_.drawn = false;
        redraw();
        update_form();
        break;
    }
    case mode_zoom:
        current_ = p;
        if (rubber_overlay* o = overlay()) o->clear();
        update_form();
        if (model_.view.zoom_to_rect(start_.x, start_.y, current_.x, current_.y, width_, height_, ppi_)) {
            model_.drawn = false;
            redraw();
        }
        break;
    case mode_clip: {
        current_ = p;
        if (rubber_overlay* o = overlay()) o->clear();
        cursor(edit_cursor::cross);
        // Forcing the flag on makes the toggle take its off branch, so the clip tool serves for
        // one rectangle and then returns to Edit. The two corners stay in start_ and current_.
        clip_checked_ = true;
        clip_toggle();  // the Edit button
        if (start_.x == current_.x || start_.y == current_.y) {
            message_box(dialog_kind::warning, "Clipping rectangle's width and height must be greater than 0.");
        } else if (host_.clip_to) {
            world_rect r;
            // The order is smaller x, larger y, larger x, smaller y, whichever corner the drag
            // began at. World points (10, 5) and (2, 8) give 2, 8, 10, 5.
            set_world_rect(r, std::min(world_x(start_.x), world_x(current_.x)),
                           std::max(world_y(start_.y), world_y(current_.y)),
                           std::max(world_x(start_.x), world_x(current_.x)),
                           std::min(world_y(start_.y), world_y(current_.y)));
            host_.clip_to(r);
        }
        break;
    }
    case mode_edit: edit_mouse_up(p, shift); break;
    case mode_edit_vertex:
        if (drag_kind_ == 4 && model_.focused) {
            // No undo step is saved per vertex; toggle_edit_vertices saved one on entering the
            // mode, so a single undo takes back the whole session.
            model_.focused->EndResize(handle_, world_x(p.x), world_y(p.y));
            model_.modified = true;
            drag_kind_ = 0;
            if (rubber_overlay* o = overlay()) o->clear();
            redraw();
        }
        cursor(edit_cursor::arrow);
        break;
    case mode_draw: draw_mouse_up(p); break;
    default: break;
    }
    // Stored last, because edit_mouse_up compares the clock with the previous release. Stored
    // earlier, every release would look like a double click.
    last_up_tick_ = t;
}

// Commits what edit_mouse_down began. A double click on a focused object comes before any drag and
// opens its properties; otherwise drag_kind_ and Shift choose between deselecting, moving,
// resizing and selecting.
void plot_editor::edit_mouse_up(image_pixel p, bool shift)
{
    (void)p;
    if (rubber_overlay* o = overlay()) o->clear();
    TVSBase* focused = model_.focused;
    if (focused && double_click(now())) {
        push_undo();
        // While busy is set key_down ignores keys, so the plot is not edited from the keyboard
        // behind the dialog.
        model_.busy = true;
        if (run_properties(*focused)) {
            write_defaults(*focused);
            // An object made invisible in the dialog must not stay selected.
            if (!focused->Visible) set_selection(nullptr, true);
            model_.modified = true;
            redraw();
        } else {
            pop_undo(false);
        }
        model_.busy = false;
        return;
    }
    TVskList& sel = model_.selection;
    if (drag_kind_ == drag_mode_move && shift) {
        remove_from_selection(focused);
        model_.focused = sel.Last();
    } else if (drag_kind_ == drag_mode_move) {
        push_undo();
        // The offset is start minus current, opposite to the mouse: a drag from world x 4 to 6
        // passes -2. Using current_ rather than the release point places the objects where the
        // last outline showed them, even if the button is released outside the image.
        const double dx = world_x(start_.x) - world_x(current_.x);
        const double dy = world_y(start_.y) - world_y(current_.y);
        for (int i = 0; i < sel.Count(); ++i) sel.GetItem(i)->EndMove(dx, dy);
        model_.modified = true;
    } else if (drag_kind_ == drag_mode_resize && focused) {
        push_undo();
        // Lines and their relatives take the world point of the release, other objects the
        // reversed offset. For a drag from world x 4 to 6, a line gets 6 and a rectangle -2.
        if (is_line_family(focused))
            focused->EndResize(handle_, world_x(p.x), world_y(p.y));
        else
            focused->EndResize(handle_, world_x(start_.x) - world_x(current_.x),
                               world_y(start_.y) - world_y(current_.y));
        model_.modified = true;
    } else if (drag_kind_ == 0) {
        if (!shift) sel.Clear();
        model_.focused = nullptr;
        edit_vertices_checked_ = false;
        TVskList& list = plot();
        // A movement of at most one pixel along both axes is still a click; anything more selects
        // by rectangle.
        if (std::abs(current_.x - start_.x) > 1 || std::abs(current_.y - start_.y) > 1) {
            world_rect r;
            set_world_rect(r, std::min(world_x(start_.x), world_x(current_.x)),
                           std::max(world_y(start_.y), world_y(current_.y)),
                           std::max(world_x(start_.x), world_x(current_.x)),
                           std::min(world_y(start_.y), world_y(current_.y)));
            std::unordered_set<TVSBase*> chosen;
            // With Shift the earlier selection is kept, so its objects are noted here to avoid
            // adding them a second time.
            for (int i = 0; i < sel.Count(); ++i) chosen.insert(sel.GetItem(i));
            for (int i = 0; i < list.Count(); ++i) {
                TVSBase* o = list.GetItem(i);
                if (chosen.count(o) || !list.LayerVisible(o->Layer) || !o->InsideRect(r)) continue;
                sel.Add(o);
                // The focus ends on the last object added, the frontmost of those newly caught.
                model_.focused = o;
            }
        } else {
            const double x = world_x(start_.x), y = world_y(start_.y);
            // Later objects lie in front, so the search runs from the end and stops at the first
            // hit on a visible layer.
            for (int i = list.Count() - 1; i >= 0; --i) {
                TVSBase* o = list.GetItem(i);
                if (!list.LayerVisible(o->Layer)) continue;
                if (o->HitTest(x, y)) {
                    set_selection(o, false);
                    break;
                }
            }
        }
    }
    redraw();
}

void plot_editor::key_down(edit_key key)
{
    if (model_.busy) return;
    const uint8_t mode = model_.mode;
    switch (key) {
    case edit_key::enter:
        if (mode == mode_edit && model_.focused) properties();
        else if (mode == mode_draw && (model_.kind == kind_polyline || model_.kind == kind_polygon) && building_)
            finish_object();
        break;
    case edit_key::escape:
        if (mode == mode_edit_vertex) {
            toggle_edit_vertices();
        } else if (mode == mode_draw) {
            // The kind has to be tested before edit_button, which resets it to kind_none.
            if (model_.kind == kind_polyline || model_.kind == kind_polygon) discard_object();
            edit_button();
        } else if (mode == mode_pan || mode == mode_zoom || (mode >= mode_bearing && mode <= mode_digitize)) {
            edit_button();
        }
        break;
    // Signs are reversed along x and y alike, because EndMove takes the offset as old minus new
    // position: Left passes 1, Right passes -1.
    case edit_key::left: nudge_selection(1, 0); break;
    case edit_key::up: nudge_selection(0, -1); break;
    case edit_key::right: nudge_selection(-1, 0); break;
    case edit_key::down: nudge_selection(0, 1); break;
    }
}

void plot_editor::nudge_selection(int dx, int dy)
{
    // One step is one screen pixel at the current scale: at 96 pixels per inch and a scale of 960
    // it is 10 world units. Without the cast, the integer division would give 0.
    const double wx = static_cast<double>(dx) / ppi_ * model_.view.horizontal_scale;
    const double wy = static_cast<double>(dy) / ppi_ * model_.view.vertical_scale;
    bool moved = false;
    if (model_.mode == mode_edit && model_.selection.Count() > 0) {
        for (int i = 0; i < model_.selection.Count(); ++i) model_.selection.GetItem(i)->EndMove(wx, wy);
        moved = true;
    } else if (model_.mode == mode_edit_vertex && model_.focused && handle_ >= 0 &&
               handle_ < model_.focused->Count) {
        // EndResize wants the vertex's new position rather than an offset, so it is worked out
        // from the current one. The test against Count guards against an index left from another
        // object.
        xy_point v = model_.focused->GetPoint(handle_);
        v.x -= wx;
        v.y -= wy;
        model_.focused->EndResize(handle_, v.x, v.y);
        moved = true;
    }
    // A nudge is an edit like any other: the close query must know of it.
    if (moved) model_.modified = true;
    redraw();
}

void plot_editor::status_panel_click()
{
    // Leaving vertex editing is possible with any focus, entering it only with a polyline or
    // polygon.
    if (model_.mode == mode_edit_vertex || (model_.mode == mode_edit && is_poly_object(model_.focused)))
        toggle_edit_vertices();
}

// ---- Selection and object commands ----

void plot_editor::set_selection(TVSBase* object, bool clear)
{
    // With clear false the object joins the present selection. In either case it takes the focus
    // and the vertex option is switched off; a null object also ends any drag.
    if (clear) model_.selection.Clear();
    edit_vertices_checked_ = false;
    model_.focused = object;
    if (object) {
        model_.selection.Add(object);
    } else {
        cursor(edit_cursor::arrow);
        drag_kind_ = 0;
    }
}

void plot_editor::remove_from_selection(TVSBase* object)
{
    TVskList& sel = model_.selection;
    for (int i = sel.Count() - 1; i >= 0; --i)
        if (sel.GetItem(i) == object) {
            sel.Remove(object);
            return;
        }
}

bool plot_editor::run_properties(TVSBase& object)
{
    return host_.edit_properties ? host_.edit_properties(object) : object.EditProperties(host_.window);
}

void plot_editor::write_defaults(TVSBase& object) { object.WriteStyleDefaults(editor_style_store()); }

void plot_editor::properties()
{
    TVSBase* focused = model_.focused;
    if (!focused) return;
    // The step is saved before the dialog can change the object. If the dialog is cancelled,
    // pop_undo(false) removes the front step without loading it.
    push_undo();
    model_.busy = true;
    if (run_properties(*focused)) {
        write_defaults(*focused);
        model_.modified = true;
        redraw();
    } else {
        pop_undo(false);
    }
    model_.busy = false;
}

void plot_editor::hide()
{
    if (!model_.focused) return;
    // The object stays in the plot's list; only its flag changes.
    model_.focused->Visible = false;
    model_.modified = true;
    redraw();
}

void plot_editor::send_to_back() { move_focused(true); }

void plot_editor::bring_to_front() { move_focused(false); }

void plot_editor::move_focused(bool to_back)
{
    TVSBase* focused = model_.focused;
    if (!focused) return;
    TVskList& list = plot();
    for (int i = list.Count() - 1; i >= 0; --i)
        if (list.GetItem(i) == focused) {
            // Index 0 is the back and the last index the front: in the list A, B, C, bringing A to
            // the front gives B, C, A.
            list.Move(i, to_back ? 0 : list.Count() - 1);
            break;
        }
    set_selection(nullptr, true);
    model_.modified = true;
    redraw();
}

void plot_editor::toggle_edit_vertices()
{
    // Switching on needs a focused polyline or polygon; switching off is always allowed.
    if (!edit_vertices_checked_ && !is_poly_object(model_.focused)) return;
    edit_vertices_checked_ = !edit_vertices_checked_;
    if (edit_vertices_checked_) {
        push_undo();
        model_.mode = mode_edit_vertex;
        // Vertex editing works on one object, so the rest of the selection is dropped.
        model_.selection.Clear();
        model_.selection.Add(model_.focused);
    } else {
        model_.mode = mode_edit;
    }
    drag_kind_ = 0;
    update_form();
    redraw();
}

void plot_editor::select_all()
{
    TVskList& sel = model_.selection;
    sel.Clear();
    for (int i = 0; i < plot().Count(); ++i) sel.Add(plot().GetItem(i));
    redraw();
}

void plot_editor::delete_selection()
{
    push_undo();
    model_.focused = nullptr;
    std::unordered_set<TVSBase*> doomed;
    // The pointers are collected first, because focus and selection are emptied before RemoveIf;
    // neither may refer to an object that has left the plot. The set keeps the test for each plot
    // object cheap.
    for (int i = 0; i < model_.selection.Count(); ++i) doomed.insert(model_.selection.GetItem(i));
    model_.selection.Clear();
    plot().RemoveIf([&](TVSBase* o) { return doomed.count(o) > 0; });
    redraw();
    model_.modified = true;
}

void plot_editor::undo()
{
    // Loading a step replaces the plot's contents, so pointers to the present objects are dropped
    // first.
    set_selection(nullptr, true);
    pop_undo(true);
}

edit_menu_state plot_editor::edit_menu() const
{
    edit_menu_state s;
    s.undo = !model_.undo_files.empty();
    const bool objects = model_.mode != mode_edit_vertex && model_.selection.Count() > 0;
    s.cut = s.copy = s.delete_ = objects;
    // Without a clipboard callback Paste stays disabled; the test before the call matters, since
    // calling an empty std::function throws.
    s.paste = model_.mode != mode_edit_vertex && host_.clipboard_has_objects && host_.clipboard_has_objects();
    return s;
}

context_menu_state plot_editor::context_menu() const
{
    context_menu_state s;
    const bool focused = model_.focused != nullptr;
    s.send_to_back = s.bring_to_front = s.properties = s.change_layer = focused;
    s.edit_vertices = is_poly_object(model_.focused);
    return s;
}

// ---- Undo ----

void plot_editor::push_undo()
{
    const std::string name = make_temp_file_name("UNDO");
    std::string failure;
    if (!plot().SaveToFile(name, &failure)) {
        // No undo step is kept of a plot that could not be saved.
        message_box(dialog_kind::error, "Unable to save the undo step [" + name + "]. " + failure);
        // Removes whatever part of the file was written.
        delete_file(name);
        return;
    }
    auto& files = model_.undo_files;
    // The newest step is at the front, where pop_undo takes it.
    files.insert(files.begin(), name);
    const size_t depth = static_cast<size_t>(std::max(0, plot_window_shared_options().undo_levels));
    // The oldest steps lie past the depth and go together with their files. With a depth of 3 and
    // four files, files[3] is deleted; a depth of 0, also used for negative settings, drops even
    // the new step.
    while (files.size() > depth) {
        delete_file(files[depth]);
        files.erase(files.begin() + static_cast<std::ptrdiff_t>(depth));
    }
}

// Takes the newest step off the history, with restore true loading it into the plot first. A
// caller that restores should empty the selection beforehand, as undo does, because only the focus
// is cleared here.
void plot_editor::pop_undo(bool restore)
{
    auto& files = model_.undo_files;
    if (files.empty()) return;
    if (restore) {
        if (io_error failure = plot().LoadFromFile(files.front(), false)) show_io_error(failure);
    }
    delete_file(files.front());
    files.erase(files.begin());
    // Vertex editing ends with either value of restore, and the option is reset along with the
    // mode so that the Edit button does not bring it back.
    if (model_.mode == mode_edit_vertex) {
        model_.mode = mode_edit;
        edit_vertices_checked_ = false;
        update_form();
    }
    if (restore) {
        model_.focused = nullptr;
        model_.modified = true;
        redraw();
    }
}

void plot_editor::clear_undo() { model_.clear_undo(); }
