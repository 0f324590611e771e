// The plot window's editing: the image's mouse and the keys go to the
// window's plot_editor (plotwindow/plot_editing.h); the Edit, Draw and
// context menus, the drawing tool bar, the layer tree and the layer
// dialogs call the editor and plotwindow/plot_layers.h.
#include <QAction>
#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPainter>
#include <QStatusBar>
#include <QToolBar>
#include <QToolButton>
#include <QTreeWidget>

#include <functional>
#include <map>
#include <optional>

#include "commands/program_routines.h"
#include "plotfile/plot_canvas.h"
#include "plotfile/plot_clipboard.h"
#include "plotwindow/plot_editing.h"
#include "plotwindow/plot_layers.h"
#include "plotwindow/ui/layer_dialogs.h"
#include "plotwindow/ui/plot_window.h"

namespace {

// The items of a menu tree, by their caption.
QAction* find_item(const QList<QAction*>& actions, const QString& caption)
{
    // The search goes depth first and the first match wins. An action that owns a submenu is
    // searched but never returned itself, even when its caption fits. The caption must match
    // exactly, with its ampersand: "Select All" does not find "Select &All".
    for (QAction* a : actions) {
        if (a->text() == caption && !a->menu()) return a;
        if (a->menu())
            if (QAction* found = find_item(a->menu()->actions(), caption)) return found;
    }
    return nullptr;
}

// The counterpart of find_item: it gives only submenus. A menu is compared before its contents, so
// an outer menu wins over a nested one with the same caption.
QMenu* find_menu(const QList<QAction*>& actions, const QString& caption)
{
    for (QAction* a : actions)
        if (a->menu()) {
            if (a->text() == caption) return a->menu();
            if (QMenu* found = find_menu(a->menu()->actions(), caption)) return found;
        }
    return nullptr;
}

// One drawable kind under its menu caption. The caption is also the search key for find_item, so
// it must stay identical to the text of the Draw menu's item, or that item is left unwired.
struct kind_item {
    const char* caption;
    uint8_t kind;
};
// The first entry of each table is the kind its tool button starts with, so reordering a table
// changes that default: here the Point button begins with kind_circle.
const kind_item point_items[] = {{"&Circle", kind_circle}, {"&Symbol", kind_symbol}, {"&Text", kind_text}};
const kind_item line_items[] = {
    {"&Line", kind_line}, {"&Polyline", kind_polyline}, {"&Rectangle", kind_rectangle}, {"Poly&gon", kind_polygon}};
const kind_item insert_items[] = {{"&Scalebar", kind_scalebar},
                                  {"&TextTable", kind_text_table},
                                  {"&Hydro-Stratigraphy Legend", kind_hydro_strat_legend},
                                  {"&Lithology Legend", kind_lithology_legend},
                                  {"St&ratigraphy Legend", kind_stratigraphy_legend},
                                  {"&Well Construction Legend", kind_well_legend},
                                  {"&Color Legend", kind_color_legend},
                                  {"&Image", kind_image},
                                  {"&Grid", kind_grid}};

// Clicks on status panel 0 (StatusBarMouseUp).
class status_click_filter : public QObject {
public:
    status_click_filter(QObject* parent, std::function<void()> clicked) : QObject(parent), clicked_(std::move(clicked))
    {
    }
    bool eventFilter(QObject* watched, QEvent* e) override
    {
        // The release of any mouse button counts as a click. The event is then passed on, so the
        // watched widget still handles it as usual.
        if (e->type() == QEvent::MouseButtonRelease) clicked_();
        return QObject::eventFilter(watched, e);
    }

private:
    std::function<void()> clicked_;
};

Qt::CursorShape cursor_shape(edit_cursor c)
{
    // There is no default label, so a compiler can warn when edit_cursor gains a value that is not
    // mapped here. The arrow leaves the switch and takes the final return.
    switch (c) {
    case edit_cursor::cross:
    case edit_cursor::zoom: return Qt::CrossCursor;
    case edit_cursor::hourglass: return Qt::WaitCursor;
    case edit_cursor::hand_point: return Qt::PointingHandCursor;
    case edit_cursor::size_all: return Qt::SizeAllCursor;
    case edit_cursor::size_nwse: return Qt::SizeFDiagCursor;
    case edit_cursor::size_nesw: return Qt::SizeBDiagCursor;
    case edit_cursor::arrow: break;
    }
    return Qt::ArrowCursor;
}

image_pixel pixel_of(const QMouseEvent* e)
{
    // The position is relative to the widget and may be fractional; toPoint rounds to the nearest
    // pixel, so 10.6 becomes 11.
    const QPoint p = e->position().toPoint();
    return {p.x(), p.y()};
}

} // namespace

// Needs the status panel, the layer tree, the menus and the tool bars to exist already: it
// dereferences the first two, and wire_editing_commands looks up the others by caption.
void TVS2DFrm::build_editing()
{
    plot_editor_host host;
    host.redraw = [this] { Redraw(); };
    host.set_cursor = [this](edit_cursor c) { apply_cursor(c); };
    host.window_active = [this] { return isActiveWindow(); };
    // The rectangle is passed as two opposite corners: left and bottom first, then right and top.
    host.clip_to = [this](const world_rect& r) { ClipToRect(r.left, r.bottom, r.right, r.top); };
    host.clipboard_has_objects = [] { return clipboard_has_plot_objects(); };
    host.window = this;
    // editor_ is declared after model_ in the class, so it is destroyed first and the model it was
    // built on outlives it.
    editor_ = std::make_unique<plot_editor>(model_, host);
    editor_->set_image(buffer_.width(), buffer_.height(), pixels_per_inch());

    // The filter is a child of the panel it watches and is deleted with it. update_form follows
    // the click so that the window's controls show the state the editor is in afterwards.
    status_panel_->installEventFilter(new status_click_filter(status_panel_, [this] {
        editor_->status_panel_click();
        update_form();
    }));
    position_panel_ = new QLabel(this);
    position_panel_->setObjectName("PositionPanel");
    statusBar()->addWidget(position_panel_, 1);

    // Without this policy the tree does not emit customContextMenuRequested, and the layer menu
    // connected below would not open.
    layer_list_->setContextMenuPolicy(Qt::CustomContextMenu);
    // Only the platform's edit key starts renaming from within the tree; a double click does not.
    // The Edit and New Layer commands open the editor themselves through editItem, which ignores
    // the triggers.
    layer_list_->setEditTriggers(QAbstractItemView::EditKeyPressed);
    // itemChanged reports a changed check box as well as a changed name, and it also fires when
    // code alters an item. layer_item_changed sorts these cases out.
    connect(layer_list_, &QTreeWidget::itemChanged, this, [this](QTreeWidgetItem* item) { layer_item_changed(item); });
    // The current item is null when the tree loses its last item, and it also changes while the
    // list is being rebuilt; neither is a choice by the user. Otherwise the row in the tree is
    // used as the layer's index in the model.
    connect(layer_list_, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem* item) {
        if (refreshing_layers_ || !item) return;
        model_.layers.select(layer_list_->indexOfTopLevelItem(item));
    });
    connect(layer_list_, &QTreeWidget::customContextMenuRequested, this, [this](const QPoint& p) {
        QMenu menu(layer_list_);
        menu.setObjectName("LayerPopup");
        menu.addAction("Edit", this, &TVS2DFrm::Edit1Click);
        menu.addAction("Add", this, &TVS2DFrm::NewLayer1Click);
        menu.addAction("Delete", this, &TVS2DFrm::Delete2Click);
        menu.exec(layer_list_->viewport()->mapToGlobal(p));
    });
    wire_editing_commands();
}

// Gives existing menu and tool bar actions their handlers, finding them by caption. A caption that
// is not found is skipped silently, so renaming a menu item elsewhere disconnects it from its
// command here.
void TVS2DFrm::wire_editing_commands()
{
    const QList<QAction*> menus = menuBar()->actions();
    auto wire = [&](const QString& caption, auto handler) {
        if (QAction* a = find_item(menus, caption)) {
            // Drops what was connected to the action before; otherwise one click would run the old
            // handler as well as the new one.
            a->disconnect();
            connect(a, &QAction::triggered, this, handler);
        }
    };
    wire("Undo", [this] { Undo1Click(); });
    wire("Delete", [this] { Delete1Click(); });
    wire("Select &All", [this] { SelectAll1Click(); });
    wire("&Pan", [this] { PanButtonClick(); });
    wire("Set &Diagram Extents...", [this] { SetDiagramExtents1Click(); });
    wire("Make All Objects &Visible", [this] { MakeAllVisibleClick(); });
    wire("&New Layer", [this] { NewLayer1Click(); });
    wire("Clip with Mouse", [this] { ClipwithMouse1Click(); });
    // A checkable item can carry the tick that ClipwithMouse1Click sets from the editor's state.
    if (QAction* clip = find_item(menus, "Clip with Mouse")) clip->setCheckable(true);
    if (QMenu* edit = find_menu(menus, "&Edit"))
        connect(edit, &QMenu::aboutToShow, this, [this, edit] {
            // The states are asked for each time the menu is about to open, so nothing has to
            // update the items when the selection or the clipboard changes. Items with other
            // captions keep their state.
            const edit_menu_state s = editor_->edit_menu();
            for (QAction* a : edit->actions()) {
                if (a->text() == "Undo") a->setEnabled(s.undo);
                else if (a->text() == "Cut") a->setEnabled(s.cut);
                else if (a->text() == "Copy") a->setEnabled(s.copy);
                else if (a->text() == "Delete") a->setEnabled(s.delete_);
                else if (a->text() == "Paste") a->setEnabled(s.paste);
            }
        });
    // The drawing items: a Draw menu item makes its kind the current item
    // of its tool button and chooses it.
    struct tool {
        const char* menu;
        // The text of the tool bar action, without an ampersand, while menu above holds the
        // submenu's caption with one.
        const char* button;
        tool_button id;
        const kind_item* items;
        size_t count;
    };
    const tool tools[] = {{"&Point Types", "Point", tool_button::point_types, point_items, std::size(point_items)},
                          {"&Line Types", "Line", tool_button::line_types, line_items, std::size(line_items)},
                          {"&Insert", "Insert", tool_button::insert, insert_items, std::size(insert_items)}};
    // The kind each tool button draws at the moment. The handlers run long after this function has
    // returned, so they share the map through a shared_ptr instead of referring to a local
    // variable.
    auto current = std::make_shared<std::map<tool_button, uint8_t>>();
    // The tool bar's drop-down button of each tool, found below.
    auto buttons = std::make_shared<std::map<tool_button, QToolButton*>>();
    // An item chosen from the Draw menu or from its button's drop-down
    // menu: it becomes the button's current item and gives the button its
    // hint, then the kind is chosen (the same kind again returns to Edit).
    auto choose = [this, current, buttons](tool_button id, uint8_t kind, const QString& caption) {
        (*current)[id] = kind;
        // The map is filled after the menu items are connected, but the handlers share it and look
        // the button up only when they run. A tool without a button gives null and just gets no
        // hint. "Poly&gon" becomes the hint "Polygon".
        if (QToolButton* b = (*buttons)[id]) b->setToolTip(QString(caption).remove('&'));
        editor_->choose_kind(id, kind);
        update_form();
    };
    // Only the tool's own submenu is searched for its items, so an equal caption in another menu
    // cannot be picked by mistake.
    for (const tool& t : tools) {
        (*current)[t.id] = t.items[0].kind;
        if (QMenu* m = find_menu(menus, t.menu))
            for (size_t i = 0; i < t.count; ++i)
                if (QAction* a = find_item(m->actions(), t.items[i].caption)) {
                    a->disconnect();
                    // Copies for the handler: t refers to an array that is gone once this function
                    // returns.
                    const tool_button id = t.id;
                    const uint8_t kind = t.items[i].kind;
                    const QString caption = t.items[i].caption;
                    connect(a, &QAction::triggered, this, [choose, id, kind, caption] { choose(id, kind, caption); });
                }
    }
    // The same commands on the tool bars. Their actions are compared by text as well, and those
    // with other texts keep their connections.
    for (QToolBar* bar : findChildren<QToolBar*>())
        for (QAction* a : bar->actions()) {
            const QString text = a->text();
            // The reference captures are sound because rewire is called only within this pass of
            // the loop; connect stores its own copy of the handler.
            auto rewire = [&](auto handler) {
                a->disconnect();
                connect(a, &QAction::triggered, this, handler);
            };
            if (text == "Edit") rewire([this] { editor_->edit_button(); update_form(); });
            else if (text == "Pan") rewire([this] { PanButtonClick(); });
            else if (text == "Clip") rewire([this] { ClipwithMouse1Click(); });
            for (const tool& t : tools)
                if (text == t.button) {
                    const tool_button id = t.id;
                    // The kind is read when the button is pressed, not when it is wired. After
                    // Polygon was chosen from the drop-down menu, pressing Line asks for
                    // kind_polygon instead of the initial kind_line.
                    rewire([this, current, id] {
                        editor_->choose_kind(id, (*current)[id]);
                        update_form();
                    });
                    // The bar may show an action through another kind of widget, or none. The
                    // action is wired by then; only the drop-down menu and the hint are left out.
                    auto* button = qobject_cast<QToolButton*>(bar->widgetForAction(a));
                    if (!button) continue;
                    (*buttons)[id] = button;
                    // setMenu does not take ownership, so the button is made the parent that
                    // deletes the menu.
                    auto* items = new QMenu(button);
                    items->setObjectName(QString(t.button) + "Items");
                    for (size_t i = 0; i < t.count; ++i) {
                        const uint8_t kind = t.items[i].kind;
                        const QString caption = t.items[i].caption;
                        items->addAction(caption, this, [choose, id, kind, caption] { choose(id, kind, caption); });
                    }
                    button->setMenu(items);
                    // The arrow opens the menu, while the rest of the button triggers the action
                    // and so repeats the current kind.
                    button->setPopupMode(QToolButton::MenuButtonPopup);
                }
        }
}

void TVS2DFrm::apply_cursor(edit_cursor c) { image_->setCursor(cursor_shape(c)); }

// ---- The image ----

void TVS2DFrm::image_mouse_press(QMouseEvent* e)
{
    // Every press tells the editor the current size and resolution of the image, since the window
    // may have been resized since the last one. Moves and releases do not repeat this and rely on
    // the press.
    editor_->set_image(buffer_.width(), buffer_.height(), pixels_per_inch());
    editor_->mouse_down(pixel_of(e), e->modifiers() & Qt::ShiftModifier);
    // In the measuring modes a left click goes to the measuring tool too, after the editor has had
    // it. The mode tested is therefore the one that holds after mouse_down. Other buttons add no
    // measuring point.
    if (e->button() == Qt::LeftButton && model_.mode >= 6 && model_.mode <= 10) {
        const image_pixel p = pixel_of(e);
        measurement_click(p.x, p.y);
    }
    image_->update();
    update_form();
}

void TVS2DFrm::image_mouse_move(QMouseEvent* e)
{
    editor_->mouse_move(pixel_of(e), e->modifiers() & Qt::ShiftModifier);
    position_panel_->setText(QString::fromStdString(editor_->position_text()));
    // The position text follows every move, but the image is repainted only during a drag or in
    // mode 5, so that plain mouse movement stays cheap.
    if (editor_->button_down() || model_.mode == 5) image_->update();
}

void TVS2DFrm::image_mouse_release(QMouseEvent* e)
{
    editor_->mouse_up(pixel_of(e), e->modifiers() & Qt::ShiftModifier);
    image_->update();
    update_form();
}

void TVS2DFrm::paint_overlay(QPainter& painter)
{
    // While the button is held in mode 0, the finished image is just shifted by the pan offset.
    // The plot is not drawn again for each move, and the overlay is left out until the button is
    // up.
    if (model_.mode == 0 && editor_->button_down()) {
        const image_pixel d = editor_->pan_offset();
        painter.drawImage(QPoint(d.x, d.y), buffer_);
        return;
    }
    painter.drawImage(QPoint(0, 0), buffer_);
    // The overlay goes on top of the image and never into it, so a change to it needs only an
    // update of the control, not a Redraw. Without a renderer the bare image is shown.
    if (vsk2can_object* r = model_.renderer()) r->overlay.paint(painter);
}

void TVS2DFrm::image_context_menu(const QPoint& local, const QPoint& global)
{
    // The menu takes the release of the right button: the editor gets it
    // first, so that the click selects the object under the mouse.
    if (editor_->button_down()) editor_->mouse_up({local.x(), local.y()}, false);
    // Asked only after the release above, so the items are enabled for the object that was just
    // clicked.
    const context_menu_state s = editor_->context_menu();
    QMenu menu(image_);
    menu.setObjectName("Popup");
    const int ppi = pixels_per_inch();
    // The world point is stored before the menu opens, because the mouse moves away to reach an
    // item. The two Find commands work from this point.
    set_last_up_world(model_.view.world_x(local.x(), ppi), model_.view.world_y(local.y(), ppi));
    menu.addAction("Find Closest &Borehole ...", this, &TVS2DFrm::FindBoreholeOptionClick);
    menu.addAction("Find Closest &Point ...", this, &TVS2DFrm::FindPointOptionClick);
    menu.addAction("Make All Objects &Visible", this, &TVS2DFrm::MakeAllVisibleClick);
    menu.addAction("Send to Back", this, &TVS2DFrm::SendtoBack1Click)->setEnabled(s.send_to_back);
    menu.addAction("Bring to Front", this, &TVS2DFrm::BringtoFront1Click)->setEnabled(s.bring_to_front);
    menu.addAction("Properties", this, &TVS2DFrm::Properties1Click)->setEnabled(s.properties);
    // Hide has no flag of its own: it is available whenever Properties is.
    menu.addAction("Hide", this, &TVS2DFrm::Hide1Click)->setEnabled(s.properties);
    menu.addAction("Change Layer", this, &TVS2DFrm::ChangeLayer1Click)->setEnabled(s.change_layer);
    QAction* vertices = menu.addAction("Edit Vertices", this, &TVS2DFrm::EditVertices1Click);
    vertices->setCheckable(true);
    vertices->setChecked(editor_->edit_vertices_checked());
    vertices->setEnabled(s.edit_vertices);
    // Scheduled before exec, whose event loop then shows the new selection behind the open menu.
    image_->update();
    menu.exec(global);
}

void TVS2DFrm::keyPressEvent(QKeyEvent* e)
{
    std::optional<edit_key> key;
    switch (e->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter: key = edit_key::enter; break;
    case Qt::Key_Escape: key = edit_key::escape; break;
    case Qt::Key_Left: key = edit_key::left; break;
    case Qt::Key_Up: key = edit_key::up; break;
    case Qt::Key_Right: key = edit_key::right; break;
    case Qt::Key_Down: key = edit_key::down; break;
    default: break;
    }
    // Keys the editor has no use for go to the base class, so that the normal key handling of the
    // window still works.
    if (!key) {
        QMainWindow::keyPressEvent(e);
        return;
    }
    // Enter and Escape both complete a pending measurement; neither discards it. This comes before
    // key_down, while the mode is still the one the measurement was made in.
    if ((*key == edit_key::enter || *key == edit_key::escape) && model_.mode >= 6 && model_.mode <= 10)
        FinishMeasurement();
    editor_->set_image(buffer_.width(), buffer_.height(), pixels_per_inch());
    editor_->key_down(*key);
    image_->update();
    update_form();
}

// ---- Object commands ----

void TVS2DFrm::Undo1Click() { editor_->undo(); }
void TVS2DFrm::Delete1Click() { editor_->delete_selection(); }
void TVS2DFrm::SelectAll1Click() { editor_->select_all(); }
void TVS2DFrm::Properties1Click() { editor_->properties(); }
void TVS2DFrm::Hide1Click() { editor_->hide(); }
void TVS2DFrm::SendtoBack1Click() { editor_->send_to_back(); }
void TVS2DFrm::BringtoFront1Click() { editor_->bring_to_front(); }
void TVS2DFrm::EditVertices1Click()
{
    editor_->toggle_edit_vertices();
    update_form();
}
void TVS2DFrm::PanButtonClick()
{
    editor_->pan_toggle();
    show_status_word();
}
void TVS2DFrm::ClipwithMouse1Click()
{
    editor_->clip_toggle();
    // The command also comes from the tool bar, which does not touch the menu item's tick, so the
    // tick is set from the editor each time. setChecked does not emit triggered, so this does not
    // call the command again.
    if (QAction* clip = find_item(menuBar()->actions(), "Clip with Mouse")) clip->setChecked(editor_->clip_checked());
    update_form();
}

// ---- Layers ----

void TVS2DFrm::layer_item_changed(QTreeWidgetItem* item)
{
    // Changes made while the list is being rebuilt come from the model and must not be written
    // back to it.
    if (refreshing_layers_ || !item) return;
    const int node = layer_list_->indexOfTopLevelItem(item);
    // An item that is not at the top level gives -1, and the tree may briefly have more rows than
    // the model has layers.
    if (node < 0 || node >= model_.layers.count()) return;
    // The tree already shows the change: the model follows without
    // rebuilding the tree under the item that reports it.
    auto changed = std::move(model_.layers.changed);
    // A moved-from std::function has an unspecified state, so it is emptied explicitly; the model
    // then has no callback until it is put back below.
    model_.layers.changed = nullptr;
    const bool checked = item->checkState(0) == Qt::Checked;
    const std::string name = item->text(0).toStdString();
    bool redraw = false;
    // The signal does not say what changed, so both the tick and the name are compared with the
    // model. Clearing a layer's tick changes its visibility and redraws; a new name alone needs no
    // redraw.
    if (checked != model_.layers.node(node).checked) {
        set_layer_visible(model_, node, checked);
        redraw = true;
    }
    if (name != model_.layers.node(node).name) rename_layer(model_, node, name);
    model_.layers.changed = std::move(changed);
    if (redraw) Redraw();
}

void TVS2DFrm::NewLayer1Click()
{
    // The tree is rebuilt first so that the new layer has a row, and then that row is opened for
    // typing. The typed name reaches the model through layer_item_changed. An index outside the
    // tree opens nothing.
    const int node = new_layer(model_);
    refresh_layer_list();
    if (node >= 0 && node < layer_list_->topLevelItemCount()) layer_list_->editItem(layer_list_->topLevelItem(node));
}

void TVS2DFrm::Edit1Click()
{
    if (QTreeWidgetItem* item = layer_list_->currentItem()) layer_list_->editItem(item);
}

void TVS2DFrm::Delete2Click()
{
    // The plot is redrawn only when a layer was really deleted; the list is refreshed in either
    // case.
    if (delete_current_layer(model_)) Redraw();
    refresh_layer_list();
}

void TVS2DFrm::MakeAllVisibleClick()
{
    make_all_visible(model_);
    refresh_layer_list();
    Redraw();
}

void TVS2DFrm::ChangeLayer1Click()
{
    // The dialog is passed as a callback, so change_layer prepares the list of layers and decides
    // whether to ask at all. id is a reference, through which the dialog can hand back the choice.
    change_layer(model_, [this](const std::vector<layer_entry>& layers, int position, int32_t& id) {
        return show_change_layer_dialog(position, id, layers, this);
    });
}

void TVS2DFrm::SetDiagramExtents1Click()
{
    TVskList& plot = model_.plot;
    // The dialog works on copies, so a cancelled dialog leaves the plot's extents as they were.
    double x_min = plot.XMin, y_min = plot.YMin, x_max = plot.XMax, y_max = plot.YMax;
    if (!show_diagram_extents_dialog(x_min, y_min, x_max, y_max, plot, this)) return;
    plot.XMin = x_min;
    plot.YMin = y_min;
    plot.XMax = x_max;
    plot.YMax = y_max;
    // The extents are saved with the plot.
    model_.modified = true;
    // The view is first set from the new extents and then fitted to the image: with keep_aspect by
    // best_fit, otherwise by stretch. Redraw comes last because it needs the final view.
    model_.view_from_extents();
    if (model_.view.keep_aspect) model_.best_fit(false, buffer_.width(), buffer_.height(), pixels_per_inch());
    else model_.stretch(buffer_.width(), buffer_.height(), pixels_per_inch());
    Redraw();
}
