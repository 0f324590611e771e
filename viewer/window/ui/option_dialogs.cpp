/*
 * Builds the option panels of the 3D viewer, one for a scene node and one each for the custom
 * view, dimensions and lighting, together with the dock window that holds them as tabs and a modal
 * editor for pattern tables. The two show functions first look in the dock for an open panel;
 * otherwise they run make_dialog, FormShow and DockDialog in that order, so that a panel is filled
 * before it is measured and shown. For a scene node, FormShow copies the object's settings into
 * the controls, Apply writes them back and finish_apply redraws. Setting a control from code fires
 * the same change signals as the user does, which is why several forms hold a syncing_ flag and
 * clear their "edited" flags at the end of FormShow. Panels point at the node and object without
 * owning them, and CloseDialog takes a panel off both lists of the dock before its deferred
 * deletion.
 */
#include "viewer/window/ui/option_dialogs.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QCloseEvent>
#include <QColorDialog>
#include <QComboBox>
#include <QDialog>
#include <QDoubleSpinBox>
#include <QFileDialog>
#include <QFontDialog>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QSlider>
#include <QSpinBox>
#include <QTabBar>
#include <QToolButton>
#include <QVBoxLayout>
#include <cmath>
#include <filesystem>

#include "core/message_box.h"
#include "viewer/scene/grid_objects.h"
#include "viewer/scene/isosurfaces.h"
#include "viewer/scene/legends.h"
#include "viewer/scene/morph_models.h"
#include "viewer/scene/pattern_list.h"
#include "viewer/scene/scene_enums.h"
#include "viewer/scene/scene_group.h"
#include "viewer/scene/scene_shapes.h"
#include "viewer/scene/flat_objects.h"
#include "viewer/scene/solid_models.h"
#include "viewer/scene/strat_units.h"
#include "viewer/window/ui/main_window.h"
#include "viewer/window/ui/morph_player.h"
#include "viewer/window/ui/tree_icons.h"
#include "viewer/window/ui/viewer_ui_services.h"
#include "viewer/window/viewer_window_services.h"
#include "widgets/editor_platform.h"

namespace {

// A packed colour keeps red in the lowest byte, then green, then blue: 0xFF8000 gives red 0, green
// 128, blue 255. Bits above the third byte are ignored.
QColor rgb_colour(int32_t c) { return QColor(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF); }
// The inverse of rgb_colour. The alpha of the QColor is dropped, so a colour that goes through
// both functions comes back opaque.
int32_t colour_rgb(const QColor& c) { return c.red() | (c.green() << 8) | (c.blue() << 16); }

// A button showing a colour, which a colour dialog changes.
class colour_button : public QPushButton {
public:
    // The button stores the choice only; no signal tells the form about a new colour. The forms
    // read colour() when they apply, so picking a colour changes nothing in the scene by itself.
    colour_button(const QString& text, QWidget* parent) : QPushButton(text, parent)
    {
        connect(this, &QPushButton::clicked, this, [this] {
            QColorDialog dialog(rgb_colour(colour_), this);
            // A cancelled dialog leaves both the stored colour and the swatch as they were.
            if (run_modal_form(dialog) == QDialog::Accepted) set_colour(colour_rgb(dialog.currentColor()));
        });
    }
    // Sets the value and repaints the swatch together, so the icon always matches what colour()
    // returns after the first call.
    void set_colour(int32_t c)
    {
        // The mask drops the top byte, so colour() returns 24 bits whatever the scene object
        // stored above them.
        colour_ = c & 0xFFFFFF;
        QPixmap swatch(16, 16);
        swatch.fill(rgb_colour(colour_));
        setIcon(QIcon(swatch));
    }
    int32_t colour() const { return colour_; }

private:
    // Black until set_colour runs. The constructor paints no swatch, so a form has to call
    // set_colour to show one.
    int32_t colour_ = 0;
};

// The order of the items matters: the forms store currentIndex() as the setting itself and compare
// it with fixed numbers or scene constants. An item inserted in the middle would shift the meaning
// of those after it. The parent widget frees the box.
QComboBox* combo(QWidget* parent, const QStringList& items, const char* name)
{
    auto* box = new QComboBox(parent);
    box->addItems(items);
    box->setObjectName(name);
    return box;
}

// The spin box rounds what it is given to its number of decimals: with the default 4, 0.00012 is
// held as 0.0001. A form that changes the decimals must therefore do so before it sets the value,
// or digits are lost.
QDoubleSpinBox* real_edit(QWidget* parent, const char* name, double lo = -1e30, double hi = 1e30, int decimals = 4)
{
    auto* edit = new QDoubleSpinBox(parent);
    edit->setObjectName(name);
    // Set before the range, because setRange rounds its limits to the decimals in force at that
    // moment.
    edit->setDecimals(decimals);
    edit->setRange(lo, hi);
    // With tracking off, valueChanged does not fire for each key while a number is typed, so
    // handlers such as the "edited" flags do not see half-typed values.
    edit->setKeyboardTracking(false);
    return edit;
}

// The number shown is opacity: 100 is fully opaque, and the forms divide it by 100 for
// SetTransparency or pass it on as opacity_percent. Each form's box carries the same object name,
// so a lookup by name has to start inside one form.
QSpinBox* percent_edit(QWidget* parent, int step = 5, int hi = 100)
{
    auto* edit = new QSpinBox(parent);
    edit->setObjectName("TranspSpEd");
    edit->setRange(0, hi);
    edit->setSingleStep(step);
    return edit;
}

// A slider holds whole steps from 0 to steps, and slider_position and slider_value translate to
// and from data values. Where a form passes them the step count as a literal, it has to be the one
// given here, or slider and edit drift apart.
QSlider* slider(QWidget* parent, const char* name, int steps, int page)
{
    auto* s = new QSlider(Qt::Horizontal, parent);
    s->setObjectName(name);
    s->setRange(0, steps);
    s->setPageStep(page);
    return s;
}

// The text in the edit is selected so that typing replaces the rejected number at once. A null
// edit gives the message alone.
void warn_and_select(const std::string& text, QDoubleSpinBox* edit)
{
    message_box(dialog_kind::warning, text);
    if (edit != nullptr) {
        edit->setFocus();
        edit->selectAll();
    }
}

// Shows or hides a widget with its row label when it sits in a form layout.
void set_row_visible(QWidget* w, bool visible)
{
    // A panel may hold several form layouts, nested in each other or side by side, so all below
    // the parent are searched. indexOf gives -1 for a form that does not hold the widget directly,
    // and the search goes on.
    if (w->parentWidget() != nullptr)
        for (QFormLayout* form : w->parentWidget()->findChildren<QFormLayout*>())
            if (form->indexOf(w) >= 0) {
                // Hiding the whole row takes the label with it; hiding the widget alone would
                // leave its label standing next to a gap.
                form->setRowVisible(w, visible);
                return;
            }
    // Reached for a widget without a parent or one that no form layout holds.
    w->setVisible(visible);
}

// Shows the wait cursor for the life of the object, also when the scope is left by an exception.
// Override cursors form a stack, so each push needs one pop: code that pops the cursor before a
// message box must push it again, or the destructor removes a cursor that is not its own.
struct hourglass {
    hourglass() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~hourglass() { QApplication::restoreOverrideCursor(); }
};

// The index in this list is stored as the colour scheme and compared with gcSolid, gcColorTable
// and gcStratTable, so the order has to follow those constants. The grid and the solid model form
// share the list.
const QStringList grid_scheme_items{"Solid", "Cold to Hot", "HotTo Cold", "Color File ", "Lithology File",
                                    "Stratigraphy File", "Lithology Table", "Stratigraphy Table"};
// The index is stored as the grid's quality value, so the order is part of the setting.
const QStringList quality_items{"Lowest (Blended)", "Low (16 levels)", "Medium (32 Levels)", "High (64 Levels)"};

// The colour-table file edit: a read-only name and a browse button.
struct table_file_edit {
    // The widget a form puts in its layout. The parent widget owns it, together with the edit and
    // the browse button; this struct only points at them.
    QWidget* box = nullptr;
    QLineEdit* edit = nullptr;
    // Where the file dialog opens. It does not follow a chosen file by itself; the legend form
    // sets it anew from the file it loads.
    std::string folder;
    std::string full;          // the chosen file's full name
    bool name_only = false;    // the edit shows the name part
    // Called after the user has picked a file with the browse button. set() does not call it, so
    // filling the form from the scene object has no side effect through it.
    std::function<void()> changed;
    // The browse handler keeps a pointer to this struct, so the struct must stay at one address
    // for as long as the button can be clicked. The forms hold it through a unique_ptr for that
    // reason and do not copy or move it.
    table_file_edit(QWidget* parent, const std::string& start_folder) : folder(start_folder)
    {
        box = new QWidget(parent);
        box->setObjectName("ColorTableEd");
        auto* row = new QHBoxLayout(box);
        row->setContentsMargins(0, 0, 0, 0);
        edit = new QLineEdit(box);
        edit->setReadOnly(true);
        auto* browse = new QPushButton("...", box);
        row->addWidget(edit, 1);
        row->addWidget(browse);
        QObject::connect(browse, &QPushButton::clicked, box, [this] {
            viewer_file_request request;
            request.title = "Select Color Table";
            request.filter = "Quenmark Color Table (*.tab)|*.tab|All Files (*.*)|*.*";
            request.filter_index = 1;
            request.folder = folder;
            const std::string file = choose_open_file(request);
            std::error_code ec;
            // An empty answer or a name that is not a regular file leaves the old table in place.
            // The error_code overload turns a file system failure into "not a file" instead of an
            // exception inside a click handler.
            if (file.empty() || !std::filesystem::is_regular_file(file, ec)) return;
            set(file);
            // Runs after set(), so the handler can read the new name through text().
            if (changed) changed();
        });
    }
    // The full name even when the edit shows only its last part; this is the value the forms hand
    // on when they apply.
    std::string text() const { return full; }
    // With name_only, "/data/heat.tab" is shown as "heat.tab" while full keeps the whole path.
    // name_only is read only here, so it has to be set before the call.
    void set(const std::string& file)
    {
        full = file;
        const std::string shown = name_only ? std::filesystem::path(file).filename().string() : file;
        edit->setText(QString::fromStdString(shown));
    }
};

} // namespace

// ---- The dialog base ----

TOptionDialog::TOptionDialog(TVistral3D& window, scene_node* node, option_dialog kind)
    : QDockWidget(nullptr), Tag(node), Object(node != nullptr ? node->object.get() : nullptr), Kind(kind),
      window_(window)
{
    // Qt must not delete the panel on close: closeEvent refuses the event and CloseDialog arranges
    // the deletion itself, after the dock has let go of its pointers.
    setAttribute(Qt::WA_DeleteOnClose, false);
    setFeatures(QDockWidget::DockWidgetMovable | QDockWidget::DockWidgetFloatable | QDockWidget::DockWidgetClosable);
    // The one content widget of the dock panel. Derived forms create their controls with body_ as
    // parent and add them to layout_, so Qt frees them with the panel.
    body_ = new QWidget(this);
    layout_ = new QVBoxLayout(body_);
    setWidget(body_);
}

TOptionDialog::~TOptionDialog() = default;

// The height DockDialog makes room for, never under 100. It follows the size hint of the content,
// so rows should be shown or hidden by FormShow before it is asked.
int TOptionDialog::dialog_height() const { return std::max(100, body_->sizeHint().height()); }

// Apply's answer is not looked at, so the panel also closes after a warning. An exception from
// Apply skips CloseDialog instead: the panel stays open and the button handler reports the error.
void TOptionDialog::CloseClick()
{
    // The view panels close without applying what stands in their edits; they act on their own
    // buttons or at once.
    if (Kind != option_dialog::custom_view && Kind != option_dialog::dimensions && Kind != option_dialog::lighting)
        Apply();
    CloseDialog();
}

// The one way a panel goes away, from its Close button, its title bar or the closing dock. Nothing
// is applied here; that is the caller's business.
void TOptionDialog::CloseDialog()
{
    // Undocking and hiding can lead back into this function through events; the flag lets a second
    // call do nothing.
    if (closing_) return;
    closing_ = true;
    // Null for a panel that was never put into the dock, which then has no lists to be taken from.
    auto* dock = dynamic_cast<TDockForm*>(parentWidget());
    if (dock != nullptr) {
        // Undocking comes before forget: it needs the panel still listed in docked_ to decide
        // whether the dock stays visible.
        dock->DockPcUnDock(this);
        dock->forget(this);
    }
    hide();
    // This often runs inside a click handler of the panel's own button, so the object must survive
    // until control is back in the event loop. A direct delete would destroy the button while its
    // signal is still being delivered.
    deleteLater();
    // From here on the panel is no child of the dock any more, even though it still exists until
    // the deferred deletion.
    setParent(nullptr);
}

// Closing by the title bar leaves the settings unapplied, unlike the Close button. The event is
// refused because CloseDialog hides and deletes the panel itself.
void TOptionDialog::closeEvent(QCloseEvent* event)
{
    event->ignore();
    CloseDialog();
}

// The common end of an Apply. The redraw comes last so that the picture shows the state after the
// linked files were refreshed. The slice, cone, text, transparency and strat unit forms, which
// have no table file to choose, pass false for linked_files.
void TOptionDialog::finish_apply(bool mark_modified, bool linked_files)
{
    if (mark_modified) window_.MarkModified();
    if (linked_files) window_.RefreshLinkedFiles();
    window_.Redraw();
}

// Adds the "&Apply" and "Close" row.
static void add_buttons(TOptionDialog* d, QVBoxLayout* layout, QWidget* body)
{
    // Appends the row at the bottom of the layout, so a form calls this after its own rows.
    // TIsoOpsFrm, whose base class has already called it, has to insert its controls above
    // instead. It also sets ApplyBtn and CloseBtn, which are unset before.
    auto* row = new QHBoxLayout;
    d->ApplyBtn = new QPushButton("&Apply", body);
    d->ApplyBtn->setObjectName("ApplyBtn");
    d->ApplyBtn->setDefault(true);
    d->CloseBtn = new QPushButton("Close", body);
    d->CloseBtn->setObjectName("CloseBtn");
    row->addStretch(1);
    row->addWidget(d->ApplyBtn);
    row->addWidget(d->CloseBtn);
    layout->addLayout(row);
    // An error inside an Apply is reported and the cursor restored.
    const auto guarded = [d](const std::function<void()>& step) {
        // Exceptions must end here, since Qt's event loop is not made to carry them out of a
        // signal handler. Calls of Apply from elsewhere, such as a slider release, do not pass
        // through this guard.
        try {
            step();
        } catch (const std::exception& e) {
            while (QApplication::overrideCursor() != nullptr) QApplication::restoreOverrideCursor();
            // The override cursors are popped first, so the message box appears with the normal
            // pointer even if a step threw between a push and its pop.
            message_box(dialog_kind::error, e.what());
        }
    };
    // Apply and CloseClick are virtual, so the derived form's version runs. With the panel as
    // context object, the connections end when it is destroyed.
    QObject::connect(d->ApplyBtn, &QPushButton::clicked, d, [d, guarded] { guarded([d] { d->Apply(); }); });
    QObject::connect(d->CloseBtn, &QPushButton::clicked, d, [d, guarded] { guarded([d] { d->CloseClick(); }); });
}

// ---- The dock ----

TDockForm::TDockForm(QWidget* owner) : QMainWindow(owner, Qt::Tool | Qt::WindowStaysOnTopHint)
{
    setObjectName("DockForm");
    setWindowTitle("Vistral3D Options");
    // Panels can only be stacked as tabs, not placed side by side. current_page relies on this
    // when it takes the single page that is not hidden as the selected one.
    setDockOptions(QMainWindow::AllowTabbedDocks | QMainWindow::ForceTabbedDocks);
    setTabPosition(Qt::AllDockWidgetAreas, QTabWidget::North);
    // With no central widget the docked panels fill the whole window.
    setCentralWidget(nullptr);
    // The width here is the least DockDialog asks for as well; the height is replaced as soon as
    // the first panel is docked.
    resize(330, 100);
}

// The height asked for by the docked panels, not the measured height of the window, which the user
// or the minimum size may have made different.
int TDockForm::client_height() const { return client_height_; }

// Takes in a freshly made panel and shows it as the selected tab. The dock grows to the tallest
// panel while it is visible and starts afresh when it was hidden: hidden, a panel of 240 gives
// 240; visible at 400, a panel of 240 leaves 400 and one of 520 gives 520.
void TDockForm::DockDialog(TOptionDialog* dialog)
{
    // dialogs_ also keeps panels that float outside the dock, so that they are found again instead
    // of being opened twice.
    if (std::find(dialogs_.begin(), dialogs_.end(), dialog) == dialogs_.end()) dialogs_.push_back(dialog);
    const int h = dialog->dialog_height();
    if (!isVisible() || client_height_ < h) client_height_ = std::max(isVisible() ? client_height_ : 0, h);
    if (!isVisible()) client_height_ = h;
    resize(std::max(width(), 330), client_height_);
    show();
    // Taken before DockPcDockDrop adds this panel to docked_, so the tab partner is another panel
    // and not the panel itself.
    TOptionDialog* first = docked_.empty() ? nullptr : docked_.front();
    dialog->setFloating(false);
    // The first panel makes the dock area; later ones join it as tabs on top of the first.
    if (first == nullptr) addDockWidget(Qt::TopDockWidgetArea, dialog);
    else tabifyDockWidget(first, dialog);
    dialog->show();
    // Brings the new tab to the front; without it the tab selected before could stay on top.
    dialog->raise();
    // Sized a second time because the added panel may have raised the minimum size of the window
    // above the height set before.
    resize(width(), std::max(client_height_, minimumSizeHint().height()));
    // Docking may have widened and heightened the dock past the screen's
    // edge: it moves back to where it is wholly seen.
    keep_on_desktop();
    // Called by hand since topLevelChanged is connected only below, so docking the panel above
    // reported nothing.
    DockPcDockDrop(dialog);
    // From now on the user moves the panel: dragged out it leaves docked_, dropped back it
    // returns. It remains in dialogs_ in both cases.
    QObject::connect(dialog, &QDockWidget::topLevelChanged, this, [this, dialog](bool floating) {
        if (floating) DockPcUnDock(dialog);
        else DockPcDockDrop(dialog);
    });
}

// A panel already listed is not added again. The dock is shown because it hides itself when its
// last page is dragged out, and a page dropped back has to be seen.
void TDockForm::DockPcDockDrop(TOptionDialog* dialog)
{
    if (std::find(docked_.begin(), docked_.end(), dialog) == docked_.end()) docked_.push_back(dialog);
    if (!isVisible()) show();
}

// Takes the panel off the tab list only; forget removes it altogether. A floating panel is not in
// docked_, so closing it leaves the dock's visibility alone.
void TDockForm::DockPcUnDock(TOptionDialog* dialog)
{
    const auto at = std::find(docked_.begin(), docked_.end(), dialog);
    if (at == docked_.end()) return;
    // Visible only while more than one page remains.
    setVisible(docked_.size() > 1);
    // Erased after the visibility was set, so the count above still includes the leaving page:
    // with 2 listed the dock stays, with 1 it hides.
    docked_.erase(at);
}

// Removes every pointer to the panel, which must happen before the panel is deleted, or the find
// functions would read freed memory. A panel that was never listed is no problem, so the error
// path of the show functions can call it at any stage. The panel itself is not deleted here.
void TDockForm::forget(TOptionDialog* dialog)
{
    dialogs_.erase(std::remove(dialogs_.begin(), dialogs_.end(), dialog), dialogs_.end());
    docked_.erase(std::remove(docked_.begin(), docked_.end(), dialog), docked_.end());
    removeDockWidget(dialog);
}

// Brings an open panel to the user. A floating one is a window of its own and is restored and
// activated directly, without touching the dock.
void TDockForm::ActivateDialog(TOptionDialog* dialog)
{
    if (dialog->isFloating()) {
        dialog->setWindowState(Qt::WindowNoState);
        dialog->show();
        dialog->raise();
        dialog->activateWindow();
        return;
    }
    // Clears only the minimised state; a dock that is maximised stays so.
    setWindowState(windowState() & ~Qt::WindowMinimized);
    show();
    raise();
    dialog->raise();   // selects its tab
}

// Finds the selected tab in two ways, because the hidden state alone does not always single out
// one page. Null when neither way decides and several panels are docked.
TOptionDialog* TDockForm::current_page() const
{
    // The pages behind the selected one are hidden.
    TOptionDialog* shown = nullptr;
    // Counts the pages that are not hidden. Exactly one settles the question; none or several, as
    // while the layout is still changing, lead on to the tab bar.
    int count = 0;
    for (TOptionDialog* d : docked_)
        if (!d->isHidden()) shown = d, ++count;
    if (count == 1) return shown;
    // Otherwise the page whose tab the tab bar selects.
    for (QTabBar* bar : findChildren<QTabBar*>()) {
        // An empty tab bar has the index -1 and is passed over.
        const int index = bar->currentIndex();
        if (index < 0) continue;
        const QString title = bar->tabText(index);
        // Tabs are matched by their title text, so of two panels with equal titles the one docked
        // first is returned.
        for (TOptionDialog* d : docked_)
            if (d->windowTitle() == title) return d;
    }
    return docked_.size() == 1 ? docked_.front() : nullptr;
}

// Compares node addresses, over docked and floating panels alike. The node must not be null: the
// panels without a node carry a null Tag, and the first of them would match.
TOptionDialog* TDockForm::FindDialog(const scene_node* node) const
{
    for (TOptionDialog* d : dialogs_)
        if (d->Tag == node) return d;
    return nullptr;
}

// Panels without a node are told apart by their kind. The test for a null Tag keeps node panels
// out of the search.
TOptionDialog* TDockForm::FindSingleton(option_dialog kind) const
{
    for (TOptionDialog* d : dialogs_)
        if (d->Tag == nullptr && d->Kind == kind) return d;
    return nullptr;
}

// Checked on each show, because the screen layout may have changed while the dock was hidden.
void TDockForm::showEvent(QShowEvent* event)
{
    QMainWindow::showEvent(event);
    keep_on_desktop();
}

// Moves the window back when part of it lies beyond the available area of the primary screen,
// which leaves out task bars and the like. Works on the frame, so that the title bar counts as
// part of the window, and without a screen does nothing.
void TDockForm::keep_on_desktop()
{
    QScreen* screen = QGuiApplication::primaryScreen();
    if (screen == nullptr) return;
    const QRect desk = screen->availableGeometry();
    // The frame with its title bar, where the window manager gives one.
    const QRect frame = frameGeometry();
    screen_rect form{frame.x(), frame.y(), frame.width(), frame.height()};
    keep_form_on_desktop(form, screen_rect{desk.left(), desk.top(), desk.width(), desk.height()});
    // A dock larger than the desktop keeps its title bar and left edge on it.
    form.left = std::max(form.left, desk.left());
    // The two limits come after the move from the right and bottom edge, so they win when the dock
    // does not fit. On a desktop from 0 to 1000, a dock 1200 wide with its left at -200 ends at 0
    // and overhangs on the right.
    form.top = std::max(form.top, desk.top());
    // Moves only on a real change, so a dock already in place gets no needless move event.
    if (form.left != frame.x() || form.top != frame.y()) move(form.left, form.top);
}

void TDockForm::closeEvent(QCloseEvent* event)
{
    // Every docked dialog closes, the last docked first; the dock hides.
    const std::vector<TOptionDialog*> pages = docked_;
    // Walks over the copy, because each CloseDialog erases its panel from docked_ and would
    // invalidate an iterator into it. Floating panels are not in the list and stay open.
    for (auto it = pages.rbegin(); it != pages.rend(); ++it) (*it)->CloseDialog();
    // The dock window is kept and only hidden, so the next panel can be docked into the same
    // object.
    event->ignore();
    hide();
}

// ---- Grid ----

namespace {

// Options of a grid object. Range and filter edits are remembered in values_ as range_edited and
// filter_edited, which travel to apply_grid_options with the values, so that it can tell a number
// the user entered from one that was merely loaded. Each filter limit has an edit and a slider
// that follow each other.
class TGridOpsFrm : public TOptionDialog {
public:
    TGridOpsFrm(TVistral3D& w, scene_node* node) : TOptionDialog(w, node, option_dialog::grid)
    {
        // Null when the node's object is no grid; FormShow, Apply and the handlers then do
        // nothing.
        grid_ = dynamic_cast<T3DBaseGrid*>(Object);
        auto* form = new QFormLayout;
        ColorCmb = combo(body_, grid_scheme_items, "ColorCmb");
        form->addRow("Color", ColorCmb);
        SolidColorBtn = new colour_button("Color", body_);
        SolidColorBtn->setObjectName("SolidColorBtn");
        form->addRow(SolidColorBtn);
        table_ = std::make_unique<table_file_edit>(body_, w.current_folder());
        ColorTableEd = table_->box;
        form->addRow(ColorTableEd);
        QualityCmb = combo(body_, quality_items, "QualityCmb");
        form->addRow("Quality", QualityCmb);
        RangeGrp = new QGroupBox("Value Range (for Cold to Hot + Hot to Cold)", body_);
        auto* range = new QFormLayout(RangeGrp);
        GMinEd = real_edit(RangeGrp, "GMinEd");
        GMaxEd = real_edit(RangeGrp, "GMaxEd");
        ResetRangeBtn = new QPushButton("Set Absolute Range", RangeGrp);
        ResetRangeBtn->setObjectName("ResetRangeBtn");
        range->addRow("Minimum", GMinEd);
        range->addRow("Maximum", GMaxEd);
        range->addRow(ResetRangeBtn);
        form->addRow(RangeGrp);
        StyleCmb = combo(body_, {"Wire Frame", "Solid", "Points"}, "StyleCmb");
        form->addRow("Style", StyleCmb);
        // The limits come from the window, so the user cannot enter a width or size outside the
        // range it reports.
        LineWdSpEd = real_edit(body_, "LineWdSpEd", w.line_width_range()[0], w.line_width_range()[1], 1);
        PtSzSpEd = real_edit(body_, "PtSzSpEd", w.point_size_range()[0], w.point_size_range()[1], 1);
        form->addRow("Line Width", LineWdSpEd);
        form->addRow("Point Size", PtSzSpEd);
        SmoothCmb = combo(body_, {"Flat", "Smooth"}, "SmoothCmb");
        form->addRow("Smoothing", SmoothCmb);
        TranspSpEd = percent_edit(body_);
        form->addRow("Transparency (% Opaque)", TranspSpEd);
        FilterGrp = new QGroupBox("Filter", body_);
        auto* filter = new QFormLayout(FilterGrp);
        FilterCb = new QCheckBox("&Enabled", FilterGrp);
        FilterCb->setObjectName("FilterCb");
        LoFilterEd = real_edit(FilterGrp, "LoFilterEd");
        HiFilterEd = real_edit(FilterGrp, "HiFilterEd");
        // The 10000 steps are repeated in FormShow, slider_moved and edit_left and have to be
        // changed in all of them together.
        LowSldr = slider(FilterGrp, "LowSldr", 10000, 1000);
        HighSldr = slider(FilterGrp, "HighSldr", 10000, 1000);
        MinLbl = new QLabel(FilterGrp);
        MaxLbl = new QLabel(FilterGrp);
        filter->addRow(FilterCb);
        filter->addRow("Low", LoFilterEd);
        filter->addRow(LowSldr);
        filter->addRow("High", HiFilterEd);
        filter->addRow(HighSldr);
        auto* ends = new QHBoxLayout;
        ends->addWidget(MinLbl);
        ends->addStretch(1);
        ends->addWidget(MaxLbl);
        filter->addRow(ends);
        form->addRow(FilterGrp);
        InfoBtn = new QPushButton("&Info", body_);
        form->addRow(InfoBtn);
        layout_->addLayout(form);
        add_buttons(this, layout_, body_);

        // Fires on changes made by FormShow too, so UpdateForm can run while the other controls
        // still hold old values. FormShow calls it once more when all are set.
        connect(ColorCmb, QOverload<int>::of(&QComboBox::currentIndexChanged), this, [this] { UpdateForm(); });
        connect(StyleCmb, QOverload<int>::of(&QComboBox::currentIndexChanged), this, [this] { UpdateForm(); });
        // valueChanged does not tell the user's input from setValue, so loading the form raises
        // this flag as well; FormShow lowers it again at its end.
        const auto range_edit = [this] { values_.range_edited = true; };
        connect(GMinEd, QOverload<double>::of(&QDoubleSpinBox::valueChanged), this, range_edit);
        connect(GMaxEd, QOverload<double>::of(&QDoubleSpinBox::valueChanged), this, range_edit);
        connect(ResetRangeBtn, &QPushButton::clicked, this, [this] { ResetRangeBtnClick(); });
        // clicked, unlike toggled, is not sent by setChecked, so filling the form does not mark
        // the filter as edited.
        connect(FilterCb, &QCheckBox::clicked, this, [this] { filter_event(); });
        connect(LowSldr, &QSlider::valueChanged, this, [this](int p) { slider_moved(LowSldr, LoFilterEd, p); });
        connect(HighSldr, &QSlider::valueChanged, this, [this](int p) { slider_moved(HighSldr, HiFilterEd, p); });
        // editingFinished comes on Enter and when the edit loses the focus, also if the number is
        // unchanged. Leaving the edit therefore counts as a filter edit.
        connect(LoFilterEd, &QDoubleSpinBox::editingFinished, this, [this] { edit_left(LoFilterEd, LowSldr); });
        connect(HiFilterEd, &QDoubleSpinBox::editingFinished, this, [this] { edit_left(HiFilterEd, HighSldr); });
        connect(InfoBtn, &QPushButton::clicked, this, [this] {
            if (grid_ != nullptr) grid_->ShowInfo();
        });
    }

    void FormShow() override
    {
        if (grid_ == nullptr) return;
        // Keeps the slider handlers quiet: LowSldr->setValue would otherwise write the slider's
        // rounded value back into the edit that was just filled.
        syncing_ = true;
        values_ = load_grid_options(*grid_);
        ColorCmb->setCurrentIndex(values_.scheme);
        SolidColorBtn->set_colour(values_.solid_color);
        table_->set(values_.table_file);
        QualityCmb->setCurrentIndex(values_.quality);
        StyleCmb->setCurrentIndex(values_.style);
        LineWdSpEd->setValue(values_.line_width);
        PtSzSpEd->setValue(values_.point_size);
        SmoothCmb->setCurrentIndex(values_.smooth);
        TranspSpEd->setValue(values_.opacity_percent);
        const int d = values_.decimals;
        // Before the values below, because each setValue rounds to the decimals in force.
        for (QDoubleSpinBox* e : {GMinEd, GMaxEd, LoFilterEd, HiFilterEd}) e->setDecimals(d);
        GMinEd->setValue(values_.minimum);
        GMaxEd->setValue(values_.maximum);
        MinLbl->setText(QString::fromStdString(fixed_text(grid_->DataMin, d)));
        MaxLbl->setText(QString::fromStdString(fixed_text(grid_->DataMax, d)));
        FilterGrp->setEnabled(values_.filter_enabled_group);
        FilterCb->setEnabled(values_.filter_enabled_group);
        // Without a usable filter the limits are not loaded and the controls keep what they had,
        // but the group is disabled.
        if (values_.filter_enabled_group) {
            FilterCb->setChecked(values_.filter);
            LoFilterEd->setValue(values_.low);
            LowSldr->setValue(slider_position(grid_->DataMin, grid_->DataRange, values_.low, 10000));
            HiFilterEd->setValue(values_.high);
            HighSldr->setValue(slider_position(grid_->DataMin, grid_->DataRange, values_.high, 10000));
        }
        syncing_ = false;
        // Sets the visible rows and enabled states from the complete set of values, whatever the
        // combo signals did on the way.
        UpdateForm();
        // Must stay last: the setValue calls on the range edits above have raised range_edited
        // through their signals.
        values_.range_edited = values_.filter_edited = false;
    }

    // Fits the form to the current choice without touching the grid: the table row shows for the
    // schemes from gcColorTable to gcStratTable, which must therefore be consecutive.
    void UpdateForm()
    {
        const int scheme = ColorCmb->currentIndex();
        set_row_visible(SolidColorBtn, scheme == gcSolid);
        set_row_visible(ColorTableEd, scheme >= gcColorTable && scheme <= gcStratTable);
        // The style numbers are positions in the StyleCmb list: 0 is Wire Frame and 2 is Points.
        // For Solid neither size row is shown.
        set_row_visible(LineWdSpEd, StyleCmb->currentIndex() == 0);
        set_row_visible(PtSzSpEd, StyleCmb->currentIndex() == 2);
        const bool on = FilterCb->isChecked();
        for (QWidget* w : {static_cast<QWidget*>(LoFilterEd), static_cast<QWidget*>(HiFilterEd),
                           static_cast<QWidget*>(LowSldr), static_cast<QWidget*>(HighSldr)})
            w->setEnabled(on);
        // The range and the quality belong to the same schemes, so one test enables both.
        const bool range = grid_range_enabled(scheme);
        RangeGrp->setEnabled(range);
        QualityCmb->setEnabled(range);
    }

    // Only fills the edits with the grid's own limits, rounded to their decimals. The change
    // raises range_edited as typing would, and the grid changes when Apply runs.
    void ResetRangeBtnClick()
    {
        if (grid_ == nullptr) return;
        GMinEd->setValue(grid_->DataMin);
        GMaxEd->setValue(grid_->DataMax);
    }

    // True when the values were taken over. On a warning or an error it returns false before
    // finish_apply, so the document is neither marked as modified nor redrawn from here.
    bool Apply() override
    {
        if (grid_ == nullptr) return false;
        hourglass busy;
        collect();
        const option_apply_result r = apply_grid_options(*grid_, values_);
        if (!r.warning.empty()) {
            // Pops the wait cursor for the time of the message and pushes it again afterwards, so
            // that busy finds its own cursor when it is destroyed at the return.
            QApplication::restoreOverrideCursor();
            warn_and_select(r.warning, GMinEd);
            QApplication::setOverrideCursor(Qt::WaitCursor);
            return false;
        }
        if (!r.error.empty()) {
            QApplication::restoreOverrideCursor();
            message_box(dialog_kind::error, r.error);
            QApplication::setOverrideCursor(Qt::WaitCursor);
            return false;
        }
        finish_apply();
        return true;
    }

    // Overwrites values_ field by field, so that what has no control, such as decimals and the
    // edited flags, keeps the state from loading and editing.
    void collect()
    {
        // No selection keeps a scheme the list does not offer.
        values_.scheme = ColorCmb->currentIndex();
        values_.solid_color = SolidColorBtn->colour();
        values_.table_file = table_->text();
        values_.quality = QualityCmb->currentIndex();
        values_.style = StyleCmb->currentIndex();
        values_.line_width = LineWdSpEd->value();
        values_.point_size = PtSzSpEd->value();
        values_.smooth = SmoothCmb->currentIndex();
        values_.opacity_percent = TranspSpEd->value();
        values_.minimum = GMinEd->value();
        values_.maximum = GMaxEd->value();
        values_.filter = FilterCb->isChecked();
        values_.low = LoFilterEd->value();
        values_.high = HiFilterEd->value();
    }

    grid_options_values& values() { return values_; }

    QComboBox* ColorCmb;
    colour_button* SolidColorBtn;
    QWidget* ColorTableEd;
    QComboBox* QualityCmb;
    QGroupBox* RangeGrp;
    QDoubleSpinBox *GMinEd, *GMaxEd;
    QPushButton* ResetRangeBtn;
    QComboBox* StyleCmb;
    QDoubleSpinBox *LineWdSpEd, *PtSzSpEd;
    QComboBox* SmoothCmb;
    QSpinBox* TranspSpEd;
    QGroupBox* FilterGrp;
    QCheckBox* FilterCb;
    QDoubleSpinBox *LoFilterEd, *HiFilterEd;
    QSlider *LowSldr, *HighSldr;
    QLabel *MinLbl, *MaxLbl;
    QPushButton* InfoBtn;

private:
    // Called for a click, a moved slider and a left edit alike, so that each way of changing the
    // filter sets the flag.
    void filter_event()
    {
        values_.filter_edited = true;
        UpdateForm();
    }
    // The slider drives the edit. Calls made while syncing_ is set come from edit_left or FormShow
    // and are dropped, or the slider's stepped value would replace the exact number.
    void slider_moved(QSlider*, QDoubleSpinBox* edit, int position)
    {
        if (syncing_ || grid_ == nullptr) return;
        syncing_ = true;
        edit->setValue(slider_value(grid_->DataMin, grid_->DataRange, position, 10000));
        syncing_ = false;
        filter_event();
    }
    // The edit drives the slider. The slider can only stand on one of its steps, and with syncing_
    // set its signal does not come back, so the typed number stays exact.
    void edit_left(QDoubleSpinBox* edit, QSlider* s)
    {
        if (grid_ == nullptr) return;
        syncing_ = true;
        s->setValue(slider_position(grid_->DataMin, grid_->DataRange, edit->value(), 10000));
        syncing_ = false;
        filter_event();
    }

    // The node's object as a grid, not owned; it is the same object that the base class holds in
    // Object.
    T3DBaseGrid* grid_ = nullptr;
    std::unique_ptr<table_file_edit> table_;
    // The values last loaded, updated from the controls by collect.
    grid_options_values values_;
    bool syncing_ = false;
};

// ---- Solid model ----

class TModelOpsFrm : public TOptionDialog {
public:
    // The full set of controls is built only for the model kind. A derived form passes another
    // kind and gets just the slice group, the Info button and the Apply row; it makes the
    // remaining controls itself and overrides FormShow, UpdateForm and Apply, which use them.
    TModelOpsFrm(TVistral3D& w, scene_node* node, option_dialog kind = option_dialog::model)
        : TOptionDialog(w, node, kind)
    {
        model_ = dynamic_cast<T3DSolidModel*>(Object);
        form_ = new QFormLayout;
        if (kind == option_dialog::model) {
            ColorCmb = combo(body_, grid_scheme_items, "ColorCmb");
            form_->addRow("Color", ColorCmb);
            SolidColorBtn = new colour_button("Color", body_);
            SolidColorBtn->setObjectName("SolidColorBtn");
            form_->addRow(SolidColorBtn);
            table_ = std::make_unique<table_file_edit>(body_, w.current_folder());
            form_->addRow(table_->box);
            StyleCmb = combo(body_, {"Wire Frame", "Solid", "Points", "Hidden", "Voxels"}, "StyleCmb");
            form_->addRow("Style", StyleCmb);
            LineWdSpEd = real_edit(body_, "LineWdSpEd", w.line_width_range()[0], w.line_width_range()[1], 1);
            PtSzSpEd = real_edit(body_, "PtSzSpEd", w.point_size_range()[0], w.point_size_range()[1], 1);
            form_->addRow("Line Width", LineWdSpEd);
            form_->addRow("Point Size", PtSzSpEd);
            SmoothCmb = combo(body_, {"Flat", "Smooth"}, "SmoothCmb");
            form_->addRow("Smoothing", SmoothCmb);
            TranspSpEd = percent_edit(body_);
            form_->addRow("Transparency (% Opaque)", TranspSpEd);
            GMinEd = real_edit(body_, "GMinEd");
            GMaxEd = real_edit(body_, "GMaxEd");
            MinGrp = new QLabel("Minimum", body_);
            MaxGrp = new QLabel("Maximum", body_);
            form_->addRow(MinGrp, GMinEd);
            form_->addRow(MaxGrp, GMaxEd);
            FilterGrp = new QGroupBox("Filter", body_);
            auto* filter = new QFormLayout(FilterGrp);
            FilterCb = new QCheckBox("&Enabled", FilterGrp);
            FilterCb->setObjectName("FilterCb");
            LoFilterEd = real_edit(FilterGrp, "LoFilterEd");
            HiFilterEd = real_edit(FilterGrp, "HiFilterEd");
            LowSldr = slider(FilterGrp, "LowSldr", 10000, 1000);
            HighSldr = slider(FilterGrp, "HighSldr", 10000, 1000);
            MinLbl = new QLabel(FilterGrp);
            MaxLbl = new QLabel(FilterGrp);
            filter->addRow(FilterCb);
            filter->addRow("Low", LoFilterEd);
            filter->addRow(LowSldr);
            filter->addRow("High", HiFilterEd);
            filter->addRow(HighSldr);
            filter->addRow(MinLbl, MaxLbl);
            form_->addRow(FilterGrp);
            ShowVolCb = new QCheckBox("Show Volume", body_);
            ShowVolCb->setObjectName("ShowVolCb");
            ShowVolCb->setChecked(true);
            VolumeLbl = new QLabel(body_);
            VolumeLbl->setObjectName("VolumeLbl");
            form_->addRow(ShowVolCb, VolumeLbl);
            connect(ColorCmb, QOverload<int>::of(&QComboBox::currentIndexChanged), this, [this] { UpdateForm(); });
            connect(StyleCmb, QOverload<int>::of(&QComboBox::currentIndexChanged), this, [this] { UpdateForm(); });
            connect(FilterCb, &QCheckBox::clicked, this, [this] { UpdateForm(); });
            connect(ShowVolCb, &QCheckBox::clicked, this, [this] { UpdateForm(); });
            connect(LowSldr, &QSlider::valueChanged, this, [this](int p) { slider_moved(LoFilterEd, p); });
            connect(HighSldr, &QSlider::valueChanged, this, [this](int p) { slider_moved(HiFilterEd, p); });
            connect(LoFilterEd, &QDoubleSpinBox::editingFinished, this, [this] { edit_left(LoFilterEd, LowSldr); });
            connect(HiFilterEd, &QDoubleSpinBox::editingFinished, this, [this] { edit_left(HiFilterEd, HighSldr); });
        }
        // Slices can be added from each form of this family, so this part is outside the test for
        // the kind.
        add_slice_controls();
        layout_->addLayout(form_);
        add_buttons(this, layout_, body_);
    }

    // Adds a group that works independently of Apply: it previews a slice position and puts a new
    // slice into the scene at once.
    void add_slice_controls()
    {
        auto* group = new QGroupBox("Add Slice", body_);
        // TMorphModOpsFrm looks the group up by this name to hide it, so the two strings must
        // agree.
        group->setObjectName("SliceGrp");
        auto* box = new QGridLayout(group);
        HzSliceRb = new QRadioButton("Horizontal", group);
        NSSliceRb = new QRadioButton("North-South", group);
        EWSliceRb = new QRadioButton("East-West", group);
        HzSliceRb->setChecked(true);
        SliceLocationSldr = slider(group, "SliceLocationSldr", 100, 10);
        // Set before the slider is connected below, so that UpdateForm does not run on a
        // half-built form.
        SliceLocationSldr->setValue(1);
        LocationLbl = new QLabel(group);
        LocationLbl->setObjectName("LocationLbl");
        MinSliceLbl = new QLabel(group);
        MaxSliceLbl = new QLabel(group);
        AddSliceBtn = new QPushButton("&Add", group);
        AddSliceBtn->setObjectName("AddSliceBtn");
        box->addWidget(HzSliceRb, 0, 0);
        box->addWidget(NSSliceRb, 0, 1);
        box->addWidget(EWSliceRb, 0, 2);
        box->addWidget(MinSliceLbl, 1, 0);
        box->addWidget(SliceLocationSldr, 1, 1);
        box->addWidget(MaxSliceLbl, 1, 2);
        box->addWidget(LocationLbl, 2, 0, 1, 2);
        box->addWidget(AddSliceBtn, 2, 2);
        InfoBtn = new QPushButton("&Info", body_);
        form_->addRow(group);
        form_->addRow(InfoBtn);
        for (QRadioButton* r : {HzSliceRb, NSSliceRb, EWSliceRb})
            connect(r, &QRadioButton::clicked, this, [this] { UpdateForm(); });
        connect(SliceLocationSldr, &QSlider::valueChanged, this, [this] { UpdateForm(); });
        connect(AddSliceBtn, &QPushButton::clicked, this, [this] { AddSliceBtnClick(); });
        connect(InfoBtn, &QPushButton::clicked, this, [this] {
            if (model_ != nullptr) model_->ShowInfo();
        });
    }

    // The code preview_slice expects: 0 horizontal, 1 north-south, 2 east-west. With no button
    // checked the answer is 0.
    int orientation() const { return NSSliceRb->isChecked() ? 1 : EWSliceRb->isChecked() ? 2 : 0; }

    // Loads the solid model's values. The isosurface form replaces this function entirely and does
    // not call it, because it lacks the filter and smoothing controls used here.
    void FormShow() override
    {
        if (model_ == nullptr) return;
        // Stops only the slider handlers. The combo boxes still call UpdateForm when their index
        // changes here.
        syncing_ = true;
        values_ = load_model_options(*model_);
        const int d = values_.decimals;
        ColorCmb->setCurrentIndex(values_.scheme);
        SolidColorBtn->set_colour(values_.solid_color);
        table_->set(values_.table_file);
        StyleCmb->setCurrentIndex(values_.style_item);
        LineWdSpEd->setValue(values_.line_width);
        PtSzSpEd->setValue(values_.point_size);
        SmoothCmb->setCurrentIndex(values_.smooth);
        TranspSpEd->setValue(values_.opacity_percent);
        FilterGrp->setEnabled(values_.filter_enabled_group);
        FilterCb->setEnabled(values_.filter_enabled_group);
        // Ahead of the setValue calls, so that the loaded numbers are rounded to the model's
        // decimals and not to the default.
        for (QDoubleSpinBox* e : {GMinEd, GMaxEd, LoFilterEd, HiFilterEd}) e->setDecimals(d);
        if (values_.filter_enabled_group) {
            FilterCb->setChecked(values_.filter);
            LoFilterEd->setValue(values_.low);
            LowSldr->setValue(slider_position(model_->DataMin, model_->DataRange, values_.low, 10000));
            HiFilterEd->setValue(values_.high);
            HighSldr->setValue(slider_position(model_->DataMin, model_->DataRange, values_.high, 10000));
        }
        MinLbl->setText(QString::fromStdString(fixed_text(model_->DataMin, d)));
        MaxLbl->setText(QString::fromStdString(fixed_text(model_->DataMax, d)));
        GMinEd->setValue(values_.minimum);
        GMaxEd->setValue(values_.maximum);
        syncing_ = false;
        // A combo change above may have run UpdateForm on half-filled controls; this call leaves
        // the rows, the volume and the window title right.
        UpdateForm();
    }

    // Refreshes rows, slice preview, volume and title from the controls. Virtual because the
    // connections made in add_slice_controls must reach the derived form's version.
    virtual void UpdateForm()
    {
        if (model_ == nullptr) return;
        const int scheme = ColorCmb->currentIndex();
        set_row_visible(SolidColorBtn, scheme == gcSolid);
        set_row_visible(table_->box, scheme >= gcColorTable && scheme <= gcStratTable);
        set_row_visible(LineWdSpEd, StyleCmb->currentIndex() == 0);
        set_row_visible(PtSzSpEd, StyleCmb->currentIndex() == 2);
        for (QWidget* wdg : {static_cast<QWidget*>(LoFilterEd), static_cast<QWidget*>(HiFilterEd),
                             static_cast<QWidget*>(LowSldr), static_cast<QWidget*>(HighSldr)})
            wdg->setEnabled(FilterCb->isChecked());
        update_slice_preview();
        const std::string base = "Solid Model Options - " + Tag->text;
        // The volume is computed anew on each update, with the filter values of the controls and
        // not those last applied. With Show Volume off this work is skipped and the title loses
        // its volume part.
        if (ShowVolCb->isChecked()) {
            const std::string volume = volume_text(
                model_->FilteredVolume(FilterCb->isChecked(), LoFilterEd->value(), HiFilterEd->value()));
            VolumeLbl->setText(QString::fromStdString(volume));
            setWindowTitle(QString::fromStdString(base + " - " + volume));
        } else {
            VolumeLbl->clear();
            setWindowTitle(QString::fromStdString(base));
        }
        // The limits are hidden here for schemes without a range, where the grid form disables
        // them.
        const bool range = grid_range_enabled(scheme);
        set_row_visible(GMinEd, range);
        set_row_visible(GMaxEd, range);
    }

    // Shows where a slice would go, without changing the scene. values_ holds the options as
    // loaded or last applied, while orientation and position come straight from the controls.
    void update_slice_preview()
    {
        const slice_preview p =
            preview_slice(*model_, values_, orientation(), SliceLocationSldr->value(), SliceLocationSldr->maximum());
        LocationLbl->setText(QString::fromStdString(p.location));
        MinSliceLbl->setText(QString::fromStdString(p.low_label));
        MaxSliceLbl->setText(QString::fromStdString(p.high_label));
        AddSliceBtn->setIcon(tree_icon(p.icon));
    }

    // Computes the preview again from the controls, so the slice added is the one whose location
    // is displayed. The slice goes under this form's node; then the tree is rebuilt and the
    // picture redrawn without waiting for Apply.
    void AddSliceBtnClick()
    {
        if (model_ == nullptr) return;
        const slice_preview p =
            preview_slice(*model_, values_, orientation(), SliceLocationSldr->value(), SliceLocationSldr->maximum());
        add_slice(*Tag, p);
        window_.rebuild_tree_view();
        window_.MarkModified();
        window_.Redraw();
    }

    // Collects the controls into values_ and hands them over. On a warning or error it returns
    // false and leaves the document unmarked.
    bool Apply() override
    {
        if (model_ == nullptr) return false;
        hourglass busy;
        values_.scheme = ColorCmb->currentIndex();
        values_.solid_color = SolidColorBtn->colour();
        values_.table_file = table_->text();
        values_.style_item = StyleCmb->currentIndex();
        values_.line_width = LineWdSpEd->value();
        values_.point_size = PtSzSpEd->value();
        values_.smooth = SmoothCmb->currentIndex();
        values_.opacity_percent = TranspSpEd->value();
        values_.minimum = GMinEd->value();
        values_.maximum = GMaxEd->value();
        // Read back from the enabled state of the check box, which FormShow set from the same
        // field.
        values_.filter_enabled_group = FilterCb->isEnabled();
        values_.filter = FilterCb->isChecked();
        values_.low = LoFilterEd->value();
        values_.high = HiFilterEd->value();
        const option_apply_result r = apply_model_options(*model_, values_);
        if (!r.warning.empty() || !r.error.empty()) {
            QApplication::restoreOverrideCursor();
            // A warning takes precedence over an error, and puts the focus into the minimum edit.
            if (!r.warning.empty()) warn_and_select(r.warning, GMinEd);
            else message_box(dialog_kind::error, r.error);
            QApplication::setOverrideCursor(Qt::WaitCursor);
            return false;
        }
        finish_apply();
        return true;
    }

    // These start as null because the constructor fills most of them for the model kind only.
    // TIsoOpsFrm makes no point size, smoothing or filter controls, so those stay null there and
    // must not be used in code that both forms share.
    QComboBox* ColorCmb = nullptr;
    colour_button* SolidColorBtn = nullptr;
    QComboBox* StyleCmb = nullptr;
    QDoubleSpinBox *LineWdSpEd = nullptr, *PtSzSpEd = nullptr;
    QComboBox* SmoothCmb = nullptr;
    QSpinBox* TranspSpEd = nullptr;
    QLabel *MinGrp = nullptr, *MaxGrp = nullptr;
    QDoubleSpinBox *GMinEd = nullptr, *GMaxEd = nullptr;
    QGroupBox* FilterGrp = nullptr;
    QCheckBox* FilterCb = nullptr;
    QDoubleSpinBox *LoFilterEd = nullptr, *HiFilterEd = nullptr;
    QSlider *LowSldr = nullptr, *HighSldr = nullptr;
    QLabel *MinLbl = nullptr, *MaxLbl = nullptr;
    QCheckBox* ShowVolCb = nullptr;
    QLabel* VolumeLbl = nullptr;
    QRadioButton *HzSliceRb = nullptr, *NSSliceRb = nullptr, *EWSliceRb = nullptr;
    QSlider* SliceLocationSldr = nullptr;
    QLabel *LocationLbl = nullptr, *MinSliceLbl = nullptr, *MaxSliceLbl = nullptr;
    QPushButton* AddSliceBtn = nullptr;
    QPushButton* InfoBtn = nullptr;

protected:
    // Moves the edit along with the slider and then updates the form, so the displayed volume
    // follows the filter while the slider is dragged.
    void slider_moved(QDoubleSpinBox* edit, int position)
    {
        if (syncing_ || model_ == nullptr) return;
        syncing_ = true;
        edit->setValue(slider_value(model_->DataMin, model_->DataRange, position, 10000));
        syncing_ = false;
        UpdateForm();
    }
    // Moves the slider to the nearest position for the typed number; syncing_ keeps the slider
    // from writing its stepped value back.
    void edit_left(QDoubleSpinBox* edit, QSlider* s)
    {
        if (model_ == nullptr) return;
        syncing_ = true;
        s->setValue(slider_position(model_->DataMin, model_->DataRange, edit->value(), 10000));
        syncing_ = false;
        UpdateForm();
    }

    // Kept as a member because the constructor and add_slice_controls both add rows to it.
    QFormLayout* form_ = nullptr;
    T3DSolidModel* model_ = nullptr;
    std::unique_ptr<table_file_edit> table_;
    // For the solid model the values behind all controls; in TIsoOpsFrm loaded only so that the
    // slice preview has them.
    model_options_values values_;
    bool syncing_ = false;
};

// ---- Slice ----

class TSliceOpsFrm : public TOptionDialog {
public:
    // Options of one slice. The position slider acts on the slice at once, the other settings wait
    // for Apply.
    TSliceOpsFrm(TVistral3D& w, scene_node* node) : TOptionDialog(w, node, option_dialog::slice)
    {
        slice_ = dynamic_cast<T3DSlice*>(Object);
        auto* form = new QFormLayout;
        StyleCmb = combo(body_, {"Wire Frame", "Solid", "Points"}, "StyleCmb");
        form->addRow("Style", StyleCmb);
        LineWdSpEd = real_edit(body_, "LineWdSpEd", w.line_width_range()[0], w.line_width_range()[1], 1);
        PtSzSpEd = real_edit(body_, "PtSzSpEd", w.point_size_range()[0], w.point_size_range()[1], 1);
        form->addRow("Line Width", LineWdSpEd);
        form->addRow("Point Size", PtSzSpEd);
        SmoothCmb = combo(body_, {"Flat", "Smooth"}, "SmoothCmb");
        form->addRow("Smoothing", SmoothCmb);
        TranspSpEd = percent_edit(body_);
        form->addRow("Transparency (% Opaque)", TranspSpEd);
        FilterCb = new QCheckBox("&Enabled", body_);
        LoFilterEd = real_edit(body_, "LoFilterEd");
        HiFilterEd = real_edit(body_, "HiFilterEd");
        // The filter sliders have 100 steps here, not the 10000 of the grid and model forms, and
        // filter_slider and FormShow pass the same 100.
        LowSldr = slider(body_, "LowSldr", 100, 10);
        HighSldr = slider(body_, "HighSldr", 100, 10);
        MinLbl = new QLabel(body_);
        MaxLbl = new QLabel(body_);
        form->addRow(FilterCb);
        form->addRow("Low", LoFilterEd);
        form->addRow(LowSldr);
        form->addRow("High", HiFilterEd);
        form->addRow(HighSldr);
        form->addRow(MinLbl, MaxLbl);
        auto* position = new QGroupBox("Position", body_);
        auto* row = new QHBoxLayout(position);
        LowPosLbl = new QLabel(position);
        HighPosLbl = new QLabel(position);
        SliceLocationSldr = slider(position, "SliceLocationSldr", 100, 1);
        // Before the connections below, so the start position does not move the slice.
        SliceLocationSldr->setValue(100);
        row->addWidget(LowPosLbl);
        row->addWidget(SliceLocationSldr, 1);
        row->addWidget(HighPosLbl);
        form->addRow(position);
        layout_->addLayout(form);
        add_buttons(this, layout_, body_);
        connect(StyleCmb, QOverload<int>::of(&QComboBox::currentIndexChanged), this, [this] { FormUpdate(); });
        connect(FilterCb, &QCheckBox::clicked, this, [this] { FormUpdate(); });
        connect(LowSldr, &QSlider::valueChanged, this, [this](int p) { filter_slider(LoFilterEd, p); });
        connect(HighSldr, &QSlider::valueChanged, this, [this](int p) { filter_slider(HiFilterEd, p); });
        // Tells the view that a drag is going on from the press to the release, while each slider
        // step redraws the picture.
        connect(SliceLocationSldr, &QSlider::sliderPressed, this, [this] { window_.view().dragging = true; });
        // Positions set by FormUpdate are filtered out by syncing_, or showing the form would
        // write a rounded position back into the slice.
        connect(SliceLocationSldr, &QSlider::valueChanged, this, [this](int p) {
            if (!syncing_) SliceLocationSldrChange(p);
        });
        // Takes the final position, then ends the dragging state, and redraws last so that the
        // picture left standing is not one drawn during the drag.
        connect(SliceLocationSldr, &QSlider::sliderReleased, this, [this] {
            SliceLocationSldrChange(SliceLocationSldr->value());
            window_.view().dragging = false;
            window_.Redraw();
        });
    }

    void FormShow() override
    {
        if (slice_ == nullptr) return;
        syncing_ = true;
        // The clamp keeps a fill type outside the three listed styles from leaving the combo box
        // without a selection.
        StyleCmb->setCurrentIndex(std::clamp(slice_->FillType, 0, 2));
        LineWdSpEd->setValue(slice_->LineWidth);
        PtSzSpEd->setValue(slice_->PointSize);
        SmoothCmb->setCurrentIndex(slice_->SmoothFill ? 1 : 0);
        // Rounded and not cut off: in double arithmetic 0.29 * 100 lies just below 29, and a plain
        // cast would show 28.
        TranspSpEd->setValue(static_cast<int>(std::nearbyint(slice_->Transparency * 100)));
        FilterCb->setChecked(slice_->FilterOn);
        // The filter sliders span the slice's colour limits, so slider position 0 stands for
        // ColorMin.
        const double range = slice_->ColorMax - slice_->ColorMin;
        LoFilterEd->setValue(slice_->FilterMin);
        LowSldr->setValue(slider_position(slice_->ColorMin, range, slice_->FilterMin, 100));
        HiFilterEd->setValue(slice_->FilterMax);
        HighSldr->setValue(slider_position(slice_->ColorMin, range, slice_->FilterMax, 100));
        MinLbl->setText(QString::asprintf("%f", slice_->ColorMin));
        MaxLbl->setText(QString::asprintf("%f", slice_->ColorMax));
        // Needed before FormUpdate, which uses the axis count to place the position slider.
        axis_ = slice_axis_of(*slice_);
        LowPosLbl->setText(QString::fromStdString(axis_.low_label));
        HighPosLbl->setText(QString::fromStdString(axis_.high_label));
        syncing_ = false;
        FormUpdate();
    }

    // Shows the size row of the chosen style, enables the filter controls and places the position
    // slider from the slice's index.
    void FormUpdate()
    {
        set_row_visible(LineWdSpEd, StyleCmb->currentIndex() == 0);
        set_row_visible(PtSzSpEd, StyleCmb->currentIndex() == 2);
        for (QWidget* wdg : {static_cast<QWidget*>(LoFilterEd), static_cast<QWidget*>(HiFilterEd),
                             static_cast<QWidget*>(LowSldr), static_cast<QWidget*>(HighSldr)})
            wdg->setEnabled(FilterCb->isChecked());
        // Without layers on the axis there is nothing to divide by, and a negative index has no
        // place on the slider; in both cases the slider stays where it is.
        if (slice_ != nullptr && axis_.count > 0 && slice_->SliceIndex >= 0) {
            syncing_ = true;
            // The index as a share of the count on a scale of 100: index 5 of 20 puts the slider
            // at 25.
            SliceLocationSldr->setValue(static_cast<int>(std::nearbyint(slice_->SliceIndex * 100.0 / axis_.count)));
            syncing_ = false;
        }
    }

    // Writes the new index straight into the slice. UpdateCaption comes before the window title
    // and the tree text, so that both are refreshed after the slice has renewed its caption.
    void SliceLocationSldrChange(int position)
    {
        if (slice_ == nullptr) return;
        slice_->SliceIndex = slice_index_of_position(position, axis_.count, SliceLocationSldr->maximum());
        slice_->UpdateCaption();
        setWindowTitle(QString::fromStdString("Slice Options - " + slice_->Name));
        window_.refresh_node_text(Tag);
        window_.Redraw();
    }

    // Writes the controls directly into the slice; no helper checks them, so the ranges of the
    // edits are the only limits. The position is absent because the slider has already stored it.
    bool Apply() override
    {
        if (slice_ == nullptr) return false;
        hourglass busy;
        slice_->SmoothFill = SmoothCmb->currentIndex() == 1;
        slice_->FillType = StyleCmb->currentIndex();
        slice_->LineWidth = static_cast<float>(LineWdSpEd->value());
        slice_->PointSize = static_cast<float>(PtSzSpEd->value());
        // From percent to the 0 to 1 scale of the object: 40 becomes 0.4, the inverse of the
        // rounding in FormShow.
        slice_->SetTransparency(TranspSpEd->value() / 100.0);
        slice_->FilterOn = FilterCb->isChecked();
        slice_->FilterMin = LoFilterEd->value();
        slice_->FilterMax = HiFilterEd->value();
        finish_apply(true, false);
        return true;
    }

    QComboBox* StyleCmb;
    QDoubleSpinBox *LineWdSpEd, *PtSzSpEd;
    QComboBox* SmoothCmb;
    QSpinBox* TranspSpEd;
    QCheckBox* FilterCb;
    QDoubleSpinBox *LoFilterEd, *HiFilterEd;
    QSlider *LowSldr, *HighSldr;
    QLabel *MinLbl, *MaxLbl, *LowPosLbl, *HighPosLbl;
    QSlider* SliceLocationSldr;

private:
    // Shows the slider's value in its edit. The slice itself is filtered anew when Apply reads the
    // edit.
    void filter_slider(QDoubleSpinBox* edit, int position)
    {
        if (syncing_ || slice_ == nullptr) return;
        syncing_ = true;
        edit->setValue(slider_value(slice_->ColorMin, slice_->ColorMax - slice_->ColorMin, position, 100));
        syncing_ = false;
    }
    T3DSlice* slice_ = nullptr;
    // Describes the axis the slice lies across; filled by FormShow and used to convert between
    // slider position and index.
    slice_axis axis_;
    bool syncing_ = false;
};

// ---- Isosurface ----

class TIsoOpsFrm : public TModelOpsFrm {
public:
    // The base class receives a kind other than model and so builds only the slice group and the
    // buttons. This constructor adds the isosurface controls above them, reusing the base class
    // pointers where a control has the same role.
    TIsoOpsFrm(TVistral3D& w, scene_node* node, option_dialog kind = option_dialog::isosurface)
        : TModelOpsFrm(w, node, kind)
    {
        surface_ = dynamic_cast<T3DIsoSurface*>(Object);
        auto* form = new QFormLayout;
        ColorCmb = combo(body_, {"Solid", "Cold to Hot", "HotTo Cold", "Color File"}, "ColorCmb");
        form->addRow("Color", ColorCmb);
        SolidColorBtn = new colour_button("Color", body_);
        form->addRow(SolidColorBtn);
        table_ = std::make_unique<table_file_edit>(body_, std::string());
        // A newly picked colour table goes into the surface at once and its colours are rebuilt,
        // ahead of Apply. The handler reads the name through text(), which set() has already
        // renewed.
        table_->changed = [this] {
            if (surface_ == nullptr) return;
            table_->edit->setToolTip(QString::fromStdString(table_->text()));
            surface_->ColorTableFile = table_->text();
            surface_->BuildColorTable();
        };
        form->addRow(table_->box);
        GMinEd = real_edit(body_, "GMinEd");
        GMaxEd = real_edit(body_, "GMaxEd");
        MinGrp = new QLabel("Minimum", body_);
        MaxGrp = new QLabel("Maximum", body_);
        form->addRow(MinGrp, GMinEd);
        form->addRow(MaxGrp, GMaxEd);
        StyleCmb = combo(body_, {"Wire Frame", "Solid", "Hidden"}, "StyleCmb");
        form->addRow("Style", StyleCmb);
        LineWdSpEd = real_edit(body_, "LineWdSpEd", w.line_width_range()[0], w.line_width_range()[1], 1);
        form->addRow("Line Width", LineWdSpEd);
        TranspSpEd = percent_edit(body_);
        form->addRow("Transparency (% Opaque)", TranspSpEd);
        CapStyleCmb = combo(body_, {"Solid", "Contoured", "None"}, "CapStyleCmb");
        form->addRow("Cap Style", CapStyleCmb);
        IntervalEd = real_edit(body_, "IntervalEd");
        form->addRow("Interval", IntervalEd);
        LevelGrp = new QGroupBox("Iso-level", body_);
        auto* level = new QFormLayout(LevelGrp);
        LevelEd = real_edit(LevelGrp, "LevelEd");
        LevelSldr = slider(LevelGrp, "LevelSldr", 10000, 50);
        LevelSldr->setSingleStep(50);
        MinLbl = new QLabel(LevelGrp);
        MaxLbl = new QLabel(LevelGrp);
        level->addRow("Iso-Level Value", LevelEd);
        level->addRow(LevelSldr);
        level->addRow(MinLbl, MaxLbl);
        form->addRow(LevelGrp);
        NullValueEd = real_edit(body_, "NullValueEd", -1e300, 1e300, 6);
        form->addRow("Null Value", NullValueEd);
        ShowVolCb = new QCheckBox("Show Volume", body_);
        ShowVolCb->setChecked(true);
        VolumeLbl = new QLabel(body_);
        VolumeLbl->setObjectName("VolumeLbl");
        form->addRow(ShowVolCb, VolumeLbl);
        // Inserted at the top, because the base constructor has already filled the layout with the
        // slice group and the Apply row.
        layout_->insertLayout(0, form);
        connect(ColorCmb, QOverload<int>::of(&QComboBox::currentIndexChanged), this, [this] { UpdateForm(); });
        connect(StyleCmb, QOverload<int>::of(&QComboBox::currentIndexChanged), this, [this] { UpdateForm(); });
        connect(CapStyleCmb, QOverload<int>::of(&QComboBox::currentIndexChanged), this, [this] { UpdateForm(); });
        connect(ShowVolCb, &QCheckBox::clicked, this, [this] { UpdateForm(); });
        // This flag and the three below record which numbers were changed, for apply_iso_options.
        // They also go up while FormShow fills the edits, so it clears them at its end.
        const auto range = [this] { iso_.range_edited = true; };
        connect(GMinEd, QOverload<double>::of(&QDoubleSpinBox::valueChanged), this, range);
        connect(GMaxEd, QOverload<double>::of(&QDoubleSpinBox::valueChanged), this, range);
        connect(LevelEd, QOverload<double>::of(&QDoubleSpinBox::valueChanged), this, [this] { iso_.level_edited = true; });
        connect(IntervalEd, QOverload<double>::of(&QDoubleSpinBox::valueChanged), this,
                [this] { iso_.interval_edited = true; });
        connect(NullValueEd, QOverload<double>::of(&QDoubleSpinBox::valueChanged), this,
                [this] { iso_.null_edited = true; });
        // While the slider is dragged only the number in the edit follows; the surface keeps its
        // level.
        connect(LevelSldr, &QSlider::valueChanged, this, [this](int p) {
            if (syncing_ || surface_ == nullptr) return;
            syncing_ = true;
            LevelEd->setValue(slider_value(surface_->DataMin, surface_->DataRange, p, LevelSldr->maximum()));
            syncing_ = false;
        });
        // Applies once when the handle is let go and not for each step on the way. Steps made with
        // the keyboard send no release, so they wait for Apply.
        connect(LevelSldr, &QSlider::sliderReleased, this, [this] {
            Apply();
            UpdateForm();
        });
        connect(LevelEd, &QDoubleSpinBox::editingFinished, this, [this] { LevelExit(); });
    }

    // Loads two sets of values: iso_ for this form's controls and values_ for the slice preview of
    // the base class. The base class version is not called because it uses controls this form does
    // not have.
    void FormShow() override
    {
        if (surface_ == nullptr) return;
        syncing_ = true;
        iso_ = load_iso_options(*surface_);
        values_ = load_model_options(*surface_);
        ColorCmb->setCurrentIndex(iso_.scheme);
        SolidColorBtn->set_colour(iso_.solid_color);
        table_->set(iso_.table_file);
        StyleCmb->setCurrentIndex(iso_.style);
        LineWdSpEd->setValue(iso_.line_width);
        TranspSpEd->setValue(iso_.opacity_percent);
        CapStyleCmb->setCurrentIndex(iso_.cap_style);
        // The interval and the level take the decimals of the surface before their values are set,
        // so that they are not rounded to the default.
        IntervalEd->setDecimals(iso_.level_decimals);
        IntervalEd->setValue(iso_.interval);
        GMinEd->setValue(iso_.minimum);
        GMaxEd->setValue(iso_.maximum);
        NullValueEd->setValue(iso_.null_value);
        LevelGrp->setEnabled(iso_.level_enabled);
        if (iso_.level_enabled) {
            LevelEd->setDecimals(iso_.level_decimals);
            LevelEd->setValue(iso_.level);
            LevelSldr->setValue(slider_position(surface_->DataMin, surface_->DataRange, iso_.level, LevelSldr->maximum()));
        }
        MinLbl->setText(QString::fromStdString(fixed_text(surface_->DataMin, iso_.level_decimals)));
        MaxLbl->setText(QString::fromStdString(fixed_text(surface_->DataMax, iso_.level_decimals)));
        syncing_ = false;
        UpdateForm();
        // From here on leaving the level edit may apply; before that the form had no loaded values
        // worth applying.
        shown_ = true;
        // Cleared last, since both the filling above and UpdateForm's signals come before the
        // user's first edit.
        iso_.range_edited = iso_.level_edited = iso_.interval_edited = iso_.null_edited = false;
    }

    // Replaces the base version, which reads filter controls that are null here, but keeps the
    // slice preview and the volume in the title.
    void UpdateForm() override
    {
        if (surface_ == nullptr) return;
        const int scheme = ColorCmb->currentIndex();
        set_row_visible(SolidColorBtn, scheme == gcSolid);
        // The upper end differs between the two forms: gcColorTable for an isosurface,
        // gcStratTable for a morphing model.
        set_row_visible(table_->box, scheme >= gcColorTable && scheme <= last_table_scheme_);
        // The combo index is compared with the scene constants here and in the cap style test, so
        // the item order has to follow them.
        set_row_visible(LineWdSpEd, StyleCmb->currentIndex() == dsWireFrame);
        set_row_visible(IntervalEd, CapStyleCmb->currentIndex() == csContoured);
        const bool range = grid_range_enabled(scheme);
        set_row_visible(GMinEd, range);
        set_row_visible(GMaxEd, range);
        update_slice_preview();
        const std::string base = caption_base_ + Tag->text;
        if (ShowVolCb->isChecked()) {
            // The volume comes from the surface itself, so it belongs to the level last applied
            // and not to a number still waiting in the edit.
            const std::string volume = volume_text(surface_->VolumeAboveLevel());
            VolumeLbl->setText(QString::fromStdString(volume));
            setWindowTitle(QString::fromStdString(base + " - " + volume));
        } else {
            VolumeLbl->clear();
            setWindowTitle(QString::fromStdString(base));
        }
    }

    // Runs when the level edit is left. The slider follows under syncing_, so it does not write
    // its stepped value over the typed level.
    void LevelExit()
    {
        if (surface_ == nullptr) return;
        syncing_ = true;
        LevelSldr->setValue(slider_position(surface_->DataMin, surface_->DataRange, LevelEd->value(), LevelSldr->maximum()));
        syncing_ = false;
        // Stops after moving the slider if the form was not yet loaded, or for a morphing model,
        // whose form turns the immediate apply off.
        if (!shown_ || !apply_on_level_exit_) return;
        Apply();
        UpdateForm();
    }

    // Also called by the slider release and by LevelExit, not only by the button. The edited flags
    // in iso_ go along with the values.
    bool Apply() override
    {
        if (surface_ == nullptr) return false;
        hourglass busy;
        iso_.scheme = ColorCmb->currentIndex();
        iso_.solid_color = SolidColorBtn->colour();
        iso_.table_file = table_->text();
        iso_.style = StyleCmb->currentIndex();
        iso_.line_width = LineWdSpEd->value();
        iso_.opacity_percent = TranspSpEd->value();
        iso_.cap_style = CapStyleCmb->currentIndex();
        iso_.interval = IntervalEd->value();
        iso_.minimum = GMinEd->value();
        iso_.maximum = GMaxEd->value();
        iso_.level = LevelEd->value();
        iso_.null_value = NullValueEd->value();
        const option_apply_result r = apply_iso_options(*surface_, iso_);
        if (!r.warning.empty() || !r.error.empty()) {
            QApplication::restoreOverrideCursor();
            if (!r.warning.empty()) warn_and_select(r.warning, GMinEd);
            else message_box(dialog_kind::error, r.error);
            QApplication::setOverrideCursor(Qt::WaitCursor);
            return false;
        }
        finish_apply();
        return true;
    }

    QComboBox* CapStyleCmb;
    QDoubleSpinBox* IntervalEd;
    QGroupBox* LevelGrp;
    QDoubleSpinBox* LevelEd;
    QSlider* LevelSldr;
    QDoubleSpinBox* NullValueEd;
    iso_options_values& values() { return iso_; }
    bool shown() const { return shown_; }

protected:
    T3DIsoSurface* surface_ = nullptr;
    iso_options_values iso_;
    bool shown_ = false;
    // What the morphing model's form changes: its caption, the colour
    // table edit shown for the lithology and stratigraphy schemes too, and
    // a level edit that only moves the slider when left.
    std::string caption_base_ = "IsoSurface Options - ";
    // The highest scheme number for which the table file row is shown.
    int last_table_scheme_ = gcColorTable;
    bool apply_on_level_exit_ = true;
};

// ---- Morphing model ----

// The isosurface settings of a morphing model with the player over its
// frames and the morph movie.
class TMorphModOpsFrm : public TIsoOpsFrm {
public:
    // Starts from the complete isosurface form and changes it: more colour schemes, no slice
    // group, and a player between the settings and the buttons.
    TMorphModOpsFrm(TVistral3D& w, scene_node* node) : TIsoOpsFrm(w, node, option_dialog::morph)
    {
        morph_ = dynamic_cast<T3DMorphModel*>(Object);
        caption_base_ = "Model Morphing Options - ";
        last_table_scheme_ = gcStratTable;
        apply_on_level_exit_ = false;
        {
            // Emptying and refilling the list changes its index, and each change would run
            // UpdateForm in the middle of the constructor.
            const QSignalBlocker block(ColorCmb);
            ColorCmb->clear();
            ColorCmb->addItems({"Solid", "Cold to Hot", "HotTo Cold", "Color Table ", "Lithology", "Stratigraphy"});
        }
        // The base class has already built the group, so it is hidden here. Its controls still
        // exist, and the slice preview goes on updating them unseen.
        if (QWidget* slices = body_->findChild<QGroupBox*>("SliceGrp")) slices->hide();
        FrameLbl = new QLabel(body_);
        FrameLbl->setObjectName("FrameLbl");
        auto* row = new QHBoxLayout;
        // Makes one checkable button, adds it to the exclusive group and to the row. The buttons
        // appear in the order of the calls.
        const auto tool = [this, row](const char* name, const QString& text, const QString& hint) {
            auto* b = new QToolButton(body_);
            b->setObjectName(name);
            b->setText(text);
            b->setToolTip(hint);
            b->setCheckable(true);
            player_buttons_.addButton(b);
            row->addWidget(b);
            return b;
        };
        PreviousSb = tool("PreviousSb", "|<", "Previous Frame");
        RewindSb = tool("RewindSb", "<<", "Rewind");
        StopSb = tool("StopSb", "[]", "Stop");
        PlaySb = tool("PlaySb", ">", "Play");
        NextSb = tool("NextSb", ">|", "Next Frame");
        player_buttons_.setExclusive(true);
        // The player starts stopped, and the exclusive group needs one button down to begin with.
        // Set before the connections, so nothing is triggered.
        StopSb->setChecked(true);
        RepeatCb = new QCheckBox("Repeat", body_);
        RepeatCb->setObjectName("RepeatCb");
        RepeatCb->setToolTip("Replay continuously");
        AVIBtn = new QPushButton("Save AVI", body_);
        AVIBtn->setObjectName("AVIBtn");
        AVIBtn->setToolTip("Save sequence as an AVI");
        row->addWidget(RepeatCb);
        row->addStretch();
        auto* player_box = new QVBoxLayout;
        player_box->addWidget(FrameLbl);
        player_box->addLayout(row);
        player_box->addWidget(AVIBtn);
        // Position 1 is just below the isosurface settings, which the base class inserted at 0,
        // and above the Apply row.
        layout_->insertLayout(1, player_box);
        // Without a morphing model there is no player, and the buttons stay unconnected; the
        // lambdas below can rely on player_ being set.
        if (morph_ == nullptr) return;
        // The callback given to the player redraws the view and then brings the frame number,
        // volume and title up to date.
        player_ = std::make_unique<morph_player>(*morph_, [this] {
            window_.Redraw();
            UpdateForm();
        });
        player_->setParent(this);  // freed by player_ before the form's children
        // When the player ends by itself the Stop button goes down. The exclusive group then
        // releases Play, whose toggled handler calls Stop on the player once more.
        player_->stopped = [this] { StopSb->setChecked(true); };
        connect(RepeatCb, &QCheckBox::toggled, this, [this](bool on) { player_->repeat = on; });
        // Next, Previous and Rewind leave the player stopped.
        const auto step = [this](void (morph_player::*what)()) {
            // The click has just put the step button down; checking Stop takes it up again. If
            // Play was down before, the click has already released it and so stopped the player.
            StopSb->setChecked(true);
            ((*player_).*what)();
        };
        connect(NextSb, &QToolButton::clicked, this, [step] { step(&morph_player::Next); });
        connect(PreviousSb, &QToolButton::clicked, this, [step] { step(&morph_player::Previous); });
        connect(RewindSb, &QToolButton::clicked, this, [step] { step(&morph_player::Rewind); });
        connect(StopSb, &QToolButton::clicked, this, [this] { player_->Stop(); });
        // Bound to toggled and not to clicked, so that releasing Play through any other button of
        // the group stops the player too. Clicking Play while it is down changes no state and does
        // not restart it.
        connect(PlaySb, &QToolButton::toggled, this, [this](bool down) {
            if (down) player_->Play(window_.spin_frame_rate());
            else player_->Stop();
        });
        connect(AVIBtn, &QPushButton::clicked, this, [this] { AVIBtnClick(); });
    }

    ~TMorphModOpsFrm() override
    {
        // Stopped before the members go, so that no timer calls back into a form that is being
        // destroyed.
        if (player_) player_->Stop();
    }

    // The base version runs first and fills everything, including a colour index from the
    // isosurface values; the index is then corrected from the model's own scheme.
    void FormShow() override
    {
        TIsoOpsFrm::FormShow();
        if (morph_ == nullptr) return;
        // The morphing model has the lithology and stratigraphy schemes too.
        if (morph_->ColorScheme >= gcSolid && morph_->ColorScheme <= gcStratTable) {
            // The signal is held back here, and the one call of UpdateForm below does the work
            // once for all.
            const QSignalBlocker block(ColorCmb);
            ColorCmb->setCurrentIndex(morph_->ColorScheme);
        }
        UpdateForm();
    }

    // The frame number is read from the model each time, so playing, stepping and saving a movie
    // all show through this one place.
    void UpdateForm() override
    {
        TIsoOpsFrm::UpdateForm();
        if (morph_ != nullptr && FrameLbl != nullptr) FrameLbl->setText(QString::number(morph_->FrameNumber));
    }

    // The movie of every frame from the first; the player stops first so
    // that its timer cannot move the model between captured frames.
    void AVIBtnClick()
    {
        if (morph_ == nullptr) return;
        StopSb->setChecked(true);
        player_->Stop();
        window_.SaveMorphMovie(*morph_);
        UpdateForm();
    }

    morph_player* player() const { return player_.get(); }

    QLabel* FrameLbl = nullptr;
    QToolButton *PreviousSb = nullptr, *RewindSb = nullptr, *StopSb = nullptr, *PlaySb = nullptr, *NextSb = nullptr;
    QCheckBox* RepeatCb = nullptr;
    QPushButton* AVIBtn = nullptr;

private:
    T3DMorphModel* morph_ = nullptr;
    // Groups the buttons so that only one is down; the buttons themselves belong to body_.
    QButtonGroup player_buttons_;
    // Declared last and so destroyed first among the members. The player is also a child of the
    // form, and this pointer must free it before Qt deletes the form's children.
    std::unique_ptr<morph_player> player_;
};

// ---- Legends ----

class TPatLegendOpsFrm : public TOptionDialog {
public:
    // Shared by both legend forms. It adds no Apply row: each derived class calls add_buttons
    // itself, and doing it here too would give two rows. The legend type list exists only for the
    // pattern legend.
    TPatLegendOpsFrm(TVistral3D& w, scene_node* node, option_dialog kind = option_dialog::pattern_legend)
        : TOptionDialog(w, node, kind)
    {
        legend_ = dynamic_cast<T3DPatLegend*>(Object);
        form_ = new QFormLayout;
        auto* place = new QGroupBox("Location + Size", body_);
        auto* pf = new QFormLayout(place);
        LocationCmb = combo(place, {"Left Side", "Right Side"}, "LocationCmb");
        HOffEd = real_edit(place, "HOffEd", -1e6, 1e6, 2);
        VOffEd = real_edit(place, "VOffEd", -1e6, 1e6, 2);
        ScaleEd = real_edit(place, "ScaleEd", 0, 1e6, 2);
        for (QDoubleSpinBox* e : {HOffEd, VOffEd, ScaleEd}) e->setSingleStep(0.1);
        OutlineCb = new QCheckBox("&Outline Legend", place);
        OutlineCb->setToolTip("Draw a line around the legend.");
        pf->addRow("Location", LocationCmb);
        pf->addRow("Horizontal Offset", HOffEd);
        pf->addRow("Vertical Offset", VOffEd);
        pf->addRow("Scaler", ScaleEd);
        pf->addRow(OutlineCb);
        auto* font = new QGroupBox("Font", body_);
        auto* ff = new QVBoxLayout(font);
        // The button is at once the display and the store of the chosen font: collect_layout reads
        // the font back from it.
        FontBtn = new QPushButton(font);
        FontBtn->setObjectName("FontBtn");
        ff->addWidget(FontBtn);
        connect(FontBtn, &QPushButton::clicked, this, [this] { FontBtnClick(); });
        if (kind == option_dialog::pattern_legend) {
            auto* type = new QGroupBox("Legend Type", body_);
            auto* tl = new QVBoxLayout(type);
            Legendtype = combo(type, {"Lithology", "Stratigraphy", "Well Construction"}, "Legendtype");
            tl->addWidget(Legendtype);
            form_->addRow(type);
        }
        form_->addRow(place);
        form_->addRow(font);
        layout_->addLayout(form_);
    }

    // The style is a set of bits: 1 bold, 2 italic, 4 underline, 8 strike-out. A style of 5 thus
    // gives bold and underlined text.
    void load_layout(const legend_layout_values& v)
    {
        LocationCmb->setCurrentIndex(v.location_item);
        HOffEd->setValue(v.horizontal_offset);
        VOffEd->setValue(v.vertical_offset);
        ScaleEd->setValue(v.scale);
        OutlineCb->setChecked(v.outline);
        QFont f(QString::fromStdString(v.font_name));
        // QFont does not accept a point size of zero or less, so at least 1 is passed.
        f.setPointSize(std::max(1, v.font_size));
        f.setBold(v.font_style & 1);
        f.setItalic(v.font_style & 2);
        f.setUnderline(v.font_style & 4);
        f.setStrikeOut(v.font_style & 8);
        set_font(f, v.font_color);
    }
    // The inverse of load_layout, with the same style bits. The position, scale and outline come
    // from the controls, the font from its button and the colour from font_color_.
    legend_layout_values collect_layout() const
    {
        legend_layout_values v;
        v.location_item = LocationCmb->currentIndex();
        v.horizontal_offset = HOffEd->value();
        v.vertical_offset = VOffEd->value();
        v.scale = ScaleEd->value();
        v.outline = OutlineCb->isChecked();
        const QFont f = FontBtn->font();
        v.font_name = f.family().toStdString();
        v.font_size = f.pointSize();
        v.font_color = font_color_;
        v.font_style = (f.bold() ? 1 : 0) | (f.italic() ? 2 : 0) | (f.underline() ? 4 : 0) | (f.strikeOut() ? 8 : 0);
        return v;
    }
    // Shows the font's family in the font and colour themselves. A QFont carries no colour, so
    // that is kept beside it in font_color_.
    void set_font(const QFont& f, int32_t colour)
    {
        FontBtn->setFont(f);
        FontBtn->setText(f.family());
        font_color_ = colour;
        QPalette p = FontBtn->palette();
        p.setColor(QPalette::ButtonText, rgb_colour(colour));
        FontBtn->setPalette(p);
    }
    // The dialog changes the font only; the legend's text colour is passed through unchanged.
    void FontBtnClick()
    {
        QFontDialog dialog(FontBtn->font(), this);
        if (run_modal_form(dialog) != QDialog::Accepted) return;
        set_font(dialog.currentFont(), font_color_);
    }

    void FormShow() override
    {
        if (legend_ == nullptr) return;
        // Table types above the three listed ones show as the last item, so the combo box keeps a
        // valid selection.
        if (Legendtype != nullptr) Legendtype->setCurrentIndex(std::clamp<int>(legend_->TableType(), 0, 2));
        load_layout(load_legend_layout(*legend_));
    }
    // The legend type is set only where the list exists; the layout goes through the helper shared
    // with the other legend form.
    bool Apply() override
    {
        if (legend_ == nullptr) return false;
        if (Legendtype != nullptr) legend_->SetTableType(static_cast<uint8_t>(Legendtype->currentIndex()));
        apply_legend_layout(*legend_, collect_layout());
        finish_apply();
        return true;
    }

    // Stays null in TLegendOpsFrm, which is why the functions test it before use.
    QComboBox* Legendtype = nullptr;
    QComboBox* LocationCmb;
    QDoubleSpinBox *HOffEd, *VOffEd, *ScaleEd;
    QCheckBox* OutlineCb;
    QPushButton* FontBtn;

protected:
    QFormLayout* form_;
    T3DPatLegend* legend_ = nullptr;
    int32_t font_color_ = 0;
};

// Legend of a value scale: adds the colour scheme, the limits and the interval to the layout
// controls of its base. It works on value_ and replaces FormShow and Apply, using load_layout and
// collect_layout for the shared part.
class TLegendOpsFrm : public TPatLegendOpsFrm {
public:
    TLegendOpsFrm(TVistral3D& w, scene_node* node) : TPatLegendOpsFrm(w, node, option_dialog::legend)
    {
        value_ = dynamic_cast<T3DLegend*>(Object);
        auto* scheme = new QGroupBox("Color Scheme", body_);
        auto* sf = new QFormLayout(scheme);
        ColorCmb = combo(scheme, {"Cold to Hot", "HotTo Cold", "Continuous Color", "Color Table ", "Lithology File",
                                  "Stratigraphy File"},
                         "ColorCmb");
        sf->addRow(ColorCmb);
        table_ = std::make_unique<table_file_edit>(scheme, std::string());
        sf->addRow(table_->box);
        RangeGrp = new QGroupBox("Range", scheme);
        auto* rf = new QFormLayout(RangeGrp);
        MaxEd = real_edit(RangeGrp, "MaxEd");
        MinEd = real_edit(RangeGrp, "MinEd");
        IntervalEd = real_edit(RangeGrp, "IntervalEd");
        DecimalsEd = new QSpinBox(RangeGrp);
        DecimalsEd->setObjectName("DecimalsEd");
        DecimalsEd->setRange(0, 15);
        MinColorBtn = new colour_button("Minimum Color", RangeGrp);
        MaxColorBtn = new colour_button("Maximum Color", RangeGrp);
        rf->addRow("Maximum", MaxEd);
        rf->addRow("Minimum", MinEd);
        rf->addRow("Interval", IntervalEd);
        rf->addRow("Decimals", DecimalsEd);
        rf->addRow(MinColorBtn, MaxColorBtn);
        sf->addRow(RangeGrp);
        // The group goes above the location and font groups, which the base constructor has
        // already added.
        form_->insertRow(0, scheme);
        add_buttons(this, layout_, body_);
        connect(ColorCmb, QOverload<int>::of(&QComboBox::currentIndexChanged), this, [this] { UpdateForm(); });
        connect(MaxEd, &QDoubleSpinBox::editingFinished, this, [this] { range_left(MaxEd); });
        connect(MinEd, &QDoubleSpinBox::editingFinished, this, [this] { range_left(MinEd); });
    }
    // Both limits are tested together whichever edit was left, and the focus returns to the edit
    // just left so that the user can correct it.
    void range_left(QDoubleSpinBox* edit)
    {
        const std::string warning = legend_range_warning(MinEd->value(), MaxEd->value());
        if (!warning.empty()) warn_and_select(warning, edit);
    }
    // Goes by position in the scheme list: items 0 to 2 use the value range, items 3 to 5 a table
    // file, and item 2 alone runs between the two chosen colours. A new item in the list means new
    // limits here.
    void UpdateForm()
    {
        const int item = ColorCmb->currentIndex();
        table_->box->setEnabled(item >= 3);
        RangeGrp->setEnabled(item <= 2);
        MinColorBtn->setVisible(item == 2);
        MaxColorBtn->setVisible(item == 2);
    }
    void FormShow() override
    {
        if (value_ == nullptr) return;
        const legend_options_values v = load_legend_options(*value_);
        ColorCmb->setCurrentIndex(v.scheme_item);
        MinColorBtn->set_colour(v.low_color);
        MaxColorBtn->set_colour(v.high_color);
        // Set before the file name, because set() decides at that moment whether to show the whole
        // path or the name.
        table_->name_only = true;
        table_->set(v.table_file);
        // The next browse then starts next to the table now in use.
        table_->folder = std::filesystem::path(v.table_file).parent_path().string();
        MaxEd->setValue(v.maximum);
        MinEd->setValue(v.minimum);
        IntervalEd->setValue(v.interval);
        DecimalsEd->setValue(v.decimals);
        load_layout(v.layout);
        // Called outright because the signal does not come when the loaded scheme equals the index
        // already selected.
        UpdateForm();
    }
    bool Apply() override
    {
        if (value_ == nullptr) return false;
        legend_options_values v;
        v.scheme_item = ColorCmb->currentIndex();
        v.table_file = table_->text();
        v.maximum = MaxEd->value();
        v.minimum = MinEd->value();
        v.low_color = MinColorBtn->colour();
        v.high_color = MaxColorBtn->colour();
        v.interval = IntervalEd->value();
        v.decimals = DecimalsEd->value();
        v.layout = collect_layout();
        apply_legend_options(*value_, v);
        finish_apply();
        return true;
    }

    QComboBox* ColorCmb;
    QGroupBox* RangeGrp;
    QDoubleSpinBox *MaxEd, *MinEd, *IntervalEd;
    QSpinBox* DecimalsEd;
    colour_button *MinColorBtn, *MaxColorBtn;

private:
    T3DLegend* value_ = nullptr;
    std::unique_ptr<table_file_edit> table_;
};

// The pattern legend as it is shown: the shared form plus the button row that its base class
// leaves out.
class TPatLegendOpsFrmWithButtons : public TPatLegendOpsFrm {
public:
    TPatLegendOpsFrmWithButtons(TVistral3D& w, scene_node* node) : TPatLegendOpsFrm(w, node)
    {
        add_buttons(this, layout_, body_);
    }
};

// ---- Cone, text, transparency, strat unit ----

class TConeOpsFrm : public TOptionDialog {
public:
    // Serves cones and spheres alike. When the object is no T3DCones, cone_ is null and the base
    // radius is hidden, since it applies to cones only.
    TConeOpsFrm(TVistral3D& w, scene_node* node) : TOptionDialog(w, node, option_dialog::cone)
    {
        cone_ = dynamic_cast<T3DCones*>(Object);
        RadiusGrp = new QGroupBox("Base Radius", body_);
        auto* rl = new QVBoxLayout(RadiusGrp);
        RadiusEd = real_edit(RadiusGrp, "RadiusEd", 0, 1e30, 4);
        rl->addWidget(RadiusEd);
        layout_->addWidget(RadiusGrp);
        auto* style = new QGroupBox("Style", body_);
        auto* sl = new QVBoxLayout(style);
        SolidRb = new QRadioButton("Solid &Filled", style);
        WireRb = new QRadioButton("&Wire Frame", style);
        sl->addWidget(SolidRb);
        sl->addWidget(WireRb);
        layout_->addWidget(style);
        auto* row = new QFormLayout;
        TranspSpEd = percent_edit(body_);
        row->addRow("Transparency (% Opaque)", TranspSpEd);
        layout_->addLayout(row);
        add_buttons(this, layout_, body_);
        if (cone_ == nullptr) {
            RadiusGrp->hide();
            RadiusEd->setEnabled(false);
        }
    }
    void FormShow() override
    {
        if (Object == nullptr) return;
        // A cone knows filled or not, a sphere has a fill type, of which all but ftWire count as
        // solid here. Without a cone the object has to be a T3DSpheres for this line to read it.
        const bool solid = cone_ != nullptr ? cone_->Filled : dynamic_cast<T3DSpheres*>(Object)->FillType != ftWire;
        SolidRb->setChecked(solid);
        WireRb->setChecked(!solid);
        if (cone_ != nullptr) RadiusEd->setValue(cone_->Radius);
        TranspSpEd->setValue(static_cast<int>(std::nearbyint(Object->Transparency * 100)));
    }
    bool Apply() override
    {
        if (Object == nullptr) return false;
        hourglass busy;
        // Wire is tested, so with neither button down the object becomes solid.
        const int solid = WireRb->isChecked() ? 0 : 1;
        if (cone_ != nullptr) {
            cone_->Filled = solid == 1;
            cone_->Radius = RadiusEd->value();
        } else if (auto* spheres = dynamic_cast<T3DSpheres*>(Object)) {
            spheres->FillType = solid == 1 ? ftSolid : ftWire;
        }
        Object->SetTransparency(TranspSpEd->value() / 100.0);
        finish_apply(true, false);
        return true;
    }
    QGroupBox* RadiusGrp;
    QDoubleSpinBox* RadiusEd;
    QRadioButton *SolidRb, *WireRb;
    QSpinBox* TranspSpEd;

private:
    T3DCones* cone_ = nullptr;
};

// Options of a text object, written into it directly when Apply runs. The style buttons show one
// flag: Wire set means wire frame, otherwise solid.
class TTextOpsFrm : public TOptionDialog {
public:
    TTextOpsFrm(TVistral3D& w, scene_node* node) : TOptionDialog(w, node, option_dialog::text)
    {
        text_ = dynamic_cast<T3DText*>(Object);
        auto* style = new QGroupBox("Style", body_);
        auto* sl = new QVBoxLayout(style);
        SolidRb = new QRadioButton("Solid &Filled", style);
        WireRb = new QRadioButton("&Wire Frame", style);
        sl->addWidget(SolidRb);
        sl->addWidget(WireRb);
        layout_->addWidget(style);
        auto* size = new QGroupBox("Size", body_);
        auto* zl = new QFormLayout(size);
        ScalerEd = real_edit(size, "ScalerEd", 0, 1e30, 4);
        zl->addRow("Scaler", ScalerEd);
        layout_->addWidget(size);
        auto* row = new QFormLayout;
        TranspSpEd = percent_edit(body_);
        row->addRow("Transparency (% Opaque)", TranspSpEd);
        layout_->addLayout(row);
        add_buttons(this, layout_, body_);
    }
    void FormShow() override
    {
        if (text_ == nullptr) return;
        SolidRb->setChecked(!text_->Wire);
        WireRb->setChecked(text_->Wire);
        ScalerEd->setValue(text_->ScaleFactor);
        TranspSpEd->setValue(static_cast<int>(std::nearbyint(text_->Transparency * 100)));
    }
    bool Apply() override
    {
        if (text_ == nullptr) return false;
        text_->Wire = WireRb->isChecked();
        text_->ScaleFactor = static_cast<float>(ScalerEd->value());
        text_->SetTransparency(TranspSpEd->value() / 100.0);
        finish_apply(true, false);
        return true;
    }
    QRadioButton *SolidRb, *WireRb;
    QDoubleSpinBox* ScalerEd;
    QSpinBox* TranspSpEd;

private:
    T3DText* text_ = nullptr;
};

// Sets the opacity of one object, or of a group with everything below it. It works through the
// base class pointer Object, so the object's type does not matter.
class TTranspOpsFrm : public TOptionDialog {
public:
    TTranspOpsFrm(TVistral3D& w, scene_node* node) : TOptionDialog(w, node, option_dialog::transparency)
    {
        auto* group = new QGroupBox("Transparency (% Opaque)", body_);
        auto* gl = new QVBoxLayout(group);
        // No bounds of its own: the object's setter holds it to 0..1.
        TranspSpEd = percent_edit(group, 5, 100000);
        gl->addWidget(TranspSpEd);
        layout_->addWidget(group);
        add_buttons(this, layout_, body_);
    }
    void FormShow() override
    {
        if (Object != nullptr) TranspSpEd->setValue(static_cast<int>(std::nearbyint(Object->Transparency * 100)));
    }
    bool Apply() override
    {
        if (Object == nullptr) return false;
        Object->SetTransparency(TranspSpEd->value() / 100.0);
        // The group's own value is read back after the setter has held it to 0..1, so the
        // descendants get the limited number: an entry of 250 becomes 2.5, is held to 1, and 1 is
        // passed down.
        if (Object->Kind == scene_kind::group) set_descendants_transparency(*Tag, Object->Transparency);
        finish_apply(true, false);
        return true;
    }
    QSpinBox* TranspSpEd;
};

// Options of a stratigraphic unit, exchanged with it through load_strat_options and
// apply_strat_options. The sizes and styles work as in the grid form, with radio buttons in place
// of lists.
class TStratUnitOpsFrm : public TOptionDialog {
public:
    TStratUnitOpsFrm(TVistral3D& w, scene_node* node) : TOptionDialog(w, node, option_dialog::strat_unit)
    {
        unit_ = dynamic_cast<T3DStratUnit*>(Object);
        auto* form = new QFormLayout;
        SolidColorBtn = new colour_button("Color", body_);
        form->addRow("Color", SolidColorBtn);
        auto* style = new QGroupBox("Style", body_);
        auto* sl = new QVBoxLayout(style);
        WireRb = new QRadioButton("&Wire Frame", style);
        FilledRb = new QRadioButton("Solid &Filled", style);
        PointsRb = new QRadioButton("&Points", style);
        for (QRadioButton* r : {WireRb, FilledRb, PointsRb}) {
            sl->addWidget(r);
            connect(r, &QRadioButton::clicked, this, [this] { enable_sizes(); });
        }
        form->addRow(style);
        SidesCb = new QCheckBox("Plot Sides", body_);
        form->addRow(SidesCb);
        LineWdSpEd = real_edit(body_, "LineWdSpEd", w.line_width_range()[0], w.line_width_range()[1], 1);
        PtSzSpEd = real_edit(body_, "PtSzSpEd", w.point_size_range()[0], w.point_size_range()[1], 1);
        form->addRow("Line Width", LineWdSpEd);
        form->addRow("Point Size", PtSzSpEd);
        auto* smooth = new QGroupBox("Smoothing", body_);
        auto* ml = new QHBoxLayout(smooth);
        SmoothRb = new QRadioButton("S&mooth", smooth);
        FlatRb = new QRadioButton("&Flat", smooth);
        ml->addWidget(SmoothRb);
        ml->addWidget(FlatRb);
        form->addRow(smooth);
        TranspSpEd = percent_edit(body_);
        form->addRow("Transparency (%Opaque)", TranspSpEd);
        auto* minimum = new QGroupBox("Minimum Height", body_);
        auto* hl = new QFormLayout(minimum);
        MinHtEd = real_edit(minimum, "MinHtEd", -1e30, 1e30, 4);
        // In percent, from 0 to 100, kept apart from the opacity of the whole unit above.
        MinHtTranspEd = real_edit(minimum, "MinHtTranspEd", 0, 100, 1);
        hl->addRow("Cutoff Height", MinHtEd);
        hl->addRow("Transparency", MinHtTranspEd);
        form->addRow(minimum);
        InfoBtn = new QPushButton("&Info", body_);
        form->addRow(InfoBtn);
        layout_->addLayout(form);
        add_buttons(this, layout_, body_);
    }
    // The size that the chosen style does not use is disabled and not hidden, so the form keeps
    // its height.
    void enable_sizes()
    {
        LineWdSpEd->setEnabled(WireRb->isChecked());
        PtSzSpEd->setEnabled(PointsRb->isChecked());
    }
    void FormShow() override
    {
        if (unit_ == nullptr) return;
        const strat_options_values v = load_strat_options(*unit_);
        (v.style == 0 ? WireRb : v.style == 2 ? PointsRb : FilledRb)->setChecked(true);
        LineWdSpEd->setValue(v.line_width);
        PtSzSpEd->setValue(v.point_size);
        SolidColorBtn->set_colour(v.color);
        (v.smooth ? SmoothRb : FlatRb)->setChecked(true);
        TranspSpEd->setValue(v.opacity_percent);
        SidesCb->setChecked(v.sides);
        MinHtEd->setValue(v.cutoff);
        MinHtTranspEd->setValue(v.thin_percent);
        // setChecked sends no clicked signal, so the edits have to be brought in line with the
        // loaded style by hand.
        enable_sizes();
    }
    bool Apply() override
    {
        if (unit_ == nullptr) return false;
        hourglass busy;
        strat_options_values v;
        v.color = SolidColorBtn->colour();
        v.smooth = SmoothRb->isChecked();
        // The same numbers as in FormShow: 0 wire frame, 1 filled, 2 points. FormShow shows any
        // other style as filled, so applying such a unit stores 1.
        v.style = WireRb->isChecked() ? 0 : FilledRb->isChecked() ? 1 : 2;
        v.line_width = LineWdSpEd->value();
        v.point_size = PtSzSpEd->value();
        v.opacity_percent = TranspSpEd->value();
        v.sides = SidesCb->isChecked();
        v.cutoff = MinHtEd->value();
        v.thin_percent = MinHtTranspEd->value();
        apply_strat_options(*unit_, v);
        finish_apply(true, false);
        return true;
    }
    colour_button* SolidColorBtn;
    QRadioButton *WireRb, *FilledRb, *PointsRb, *SmoothRb, *FlatRb;
    QCheckBox* SidesCb;
    QDoubleSpinBox *LineWdSpEd, *PtSzSpEd, *MinHtEd, *MinHtTranspEd;
    QSpinBox* TranspSpEd;
    QPushButton* InfoBtn;

private:
    T3DStratUnit* unit_ = nullptr;
};

// ---- View dialogs ----

class TCustomViewFrm : public TOptionDialog {
public:
    // Needs no scene node. The edits keep their start values, since this form loads nothing, and
    // their ranges hold the bearing to 0..360 and the angle to -90..90.
    explicit TCustomViewFrm(TVistral3D& w) : TOptionDialog(w, nullptr, option_dialog::custom_view)
    {
        auto* bearing = new QGroupBox("Compass Bearing", body_);
        auto* bl = new QVBoxLayout(bearing);
        BearingSpEd = real_edit(bearing, "BearingSpEd", 0, 360, 1);
        BearingSpEd->setToolTip("View from the bearing (0..360).");
        bl->addWidget(BearingSpEd);
        auto* horizon = new QGroupBox("Angle From Horizon", body_);
        auto* hl = new QVBoxLayout(horizon);
        HorizonSpEd = real_edit(horizon, "HorizonSpEd", -90, 90, 1);
        hl->addWidget(HorizonSpEd);
        layout_->addWidget(bearing);
        layout_->addWidget(horizon);
        add_buttons(this, layout_, body_);
    }
    // Changes the view direction only, so the document is not marked as modified.
    bool Apply() override
    {
        window_.SelectViewClick(BearingSpEd->value(), HorizonSpEd->value());
        window_.Redraw();
        return true;
    }
    QDoubleSpinBox *BearingSpEd, *HorizonSpEd;
};

// Edits the extent of the scene. The box of values is laid out as minimum and maximum for axis a
// at 2a and 2a+1, in the order easting, elevation, northing, with the vertical exaggeration at 6.
// The arrays edits, defaults_ and working_ share these indices.
class TDimensionDlg : public TOptionDialog {
public:
    explicit TDimensionDlg(TVistral3D& w) : TOptionDialog(w, nullptr, option_dialog::dimensions)
    {
        auto* grid = new QGridLayout;
        // The order of the names sets the order of the indices and has to match the groups below:
        // easting 0 and 1, elevation 2 and 3, northing 4 and 5.
        const char* names[6] = {"EastingMinEd", "EastingMaxEd", "ElevationMinEd", "ElevationMaxEd", "NorthingMinEd",
                                "NorthingMaxEd"};
        for (int i = 0; i < 6; ++i) edits[i] = real_edit(body_, names[i]);
        // x easting, y elevation, z northing, in the order of the groups.
        const char* centre_names[3] = {"XCenterEd", "YCenterEd", "ZCenterEd"};
        for (int i = 0; i < 3; ++i) centres[i] = real_edit(body_, centre_names[i]);
        const char* groups[3] = {"&Easting", "Ele&vation", "&Northing"};
        for (int a = 0; a < 3; ++a) {
            auto* g = new QGroupBox(groups[a], body_);
            auto* f = new QFormLayout(g);
            f->addRow("Minimum", edits[2 * a]);
            f->addRow("Maximum", edits[2 * a + 1]);
            grid->addWidget(g, 0, a);
        }
        VertExagEd = real_edit(body_, "VertExagEd", -1e30, 1e30, 4);
        auto* centre = new QGroupBox("&Center", body_);
        auto* cl = new QHBoxLayout(centre);
        for (QDoubleSpinBox* c : centres) cl->addWidget(c);
        AdjustBtn = new QPushButton("Ad&just Dimensions", centre);
        cl->addWidget(AdjustBtn);
        grid->addWidget(new QLabel("Vertical Exaggeration", body_), 1, 0);
        grid->addWidget(VertExagEd, 1, 1);
        grid->addWidget(centre, 2, 0, 1, 3);
        layout_->addLayout(grid);
        auto* row = new QHBoxLayout;
        ResetBtn = new QPushButton("&Reset Defaults", body_);
        StretchBtn = new QPushButton("&Stretch Fit", body_);
        row->addWidget(ResetBtn);
        row->addWidget(StretchBtn);
        layout_->addLayout(row);
        add_buttons(this, layout_, body_);
        connect(ResetBtn, &QPushButton::clicked, this, [this] { Reset(); });
        connect(StretchBtn, &QPushButton::clicked, this, [this] { StretchClick(); });
        connect(AdjustBtn, &QPushButton::clicked, this, [this] { AdjustClick(); });
    }
    // Takes a copy of the current extent as the defaults, so Reset goes back to the values from
    // when the panel was opened, even after an Apply.
    void FormShow() override
    {
        defaults_ = dimension_box_of(g_world_extent);
        const dimension_setup s = dimension_edit_setup(defaults_);
        VertExagEd->setSingleStep(s.increment);
        // The decimals depend on the size of the extent and must be in place before Reset puts the
        // numbers in.
        for (QDoubleSpinBox* e : edits) e->setDecimals(s.decimals);
        for (QDoubleSpinBox* e : centres) e->setDecimals(s.decimals);
        VertExagEd->setDecimals(std::max(4, s.decimals));
        Reset();
    }
    // Refills the edits only; the extent changes with Apply or Stretch Fit. Each centre is the
    // middle of its pair, so 100 and 300 give 200.
    void Reset()
    {
        for (int i = 0; i < 6; ++i) edits[i]->setValue(defaults_[static_cast<size_t>(i)]);
        VertExagEd->setValue(defaults_[6]);
        for (int a = 0; a < 3; ++a)
            centres[a]->setValue((defaults_[static_cast<size_t>(2 * a)] + defaults_[static_cast<size_t>(2 * a + 1)]) / 2);
    }
    // Copies the edits to working_ and has it checked. On a warning the focus goes to the edit at
    // fault, where index 6 means the vertical exaggeration. Both ways of storing the extent call
    // this first, so a rejected box does not reach it.
    bool validate()
    {
        for (int i = 0; i < 6; ++i) working_[static_cast<size_t>(i)] = edits[i]->value();
        working_[6] = VertExagEd->value();
        const dimension_check c = check_dimensions(working_);
        if (c.warning.empty()) return true;
        warn_and_select(c.warning, c.edit == 6 ? VertExagEd : edits[c.edit]);
        return false;
    }
    // The order matters: the extent is stored, then fitted into the scene, then drawn. After a
    // failed check nothing has been changed.
    bool Apply() override
    {
        if (!validate()) return false;
        store_dimension_box(working_, g_world_extent);
        window_.FixSceneExtents(false);
        window_.Redraw();
        return true;
    }
    // Like Apply, but asks FixSceneExtents to stretch the scene, and so reads the scale back into
    // the edit afterwards.
    void StretchClick()
    {
        if (!validate()) return;
        store_dimension_box(working_, g_world_extent);
        window_.FixSceneExtents(true);
        VertExagEd->setValue(g_world_extent.scale);
        window_.Redraw();
    }
    // Moves each axis to the centre entered for it and writes the new limits back into the edits.
    // They take effect when applied.
    void AdjustClick()
    {
        for (int a = 0; a < 3; ++a) {
            double lo = edits[2 * a]->value(), hi = edits[2 * a + 1]->value();
            adjust_about_centre(centres[a]->value(), lo, hi);
            edits[2 * a]->setValue(lo);
            edits[2 * a + 1]->setValue(hi);
        }
    }
    QDoubleSpinBox* edits[6];
    QDoubleSpinBox* centres[3];
    QDoubleSpinBox* VertExagEd;
    QPushButton *AdjustBtn, *ResetBtn, *StretchBtn;

private:
    // The extent as it was when the panel was shown.
    dimension_box defaults_{};
    // The box last read from the edits; valid for storing only after validate has returned true.
    dimension_box working_{};
};

// The light picker: a circle in a 151 x 151 box.
class light_picker : public QWidget {
public:
    // The size is fixed because the dots are kept in widget pixels, and the test for the circle
    // and light_from_point take those pixels as they are. In a stretched widget they would no
    // longer fit the drawing.
    explicit light_picker(QWidget* parent) : QWidget(parent) { setFixedSize(151, 151); }
    // The dots of the two lights in pixels; 76, 76 is the middle of the circle.
    std::array<int, 2> above{76, 76}, below{76, 76};
    // Copies of the light settings for drawing only; ApplyLighting keeps them up to date.
    bool ambient = false, show_above = true, show_below = true;
    // Called for each press, move and release; the argument is true on the release, so that the
    // owner can wait for it.
    std::function<void(bool released)> changed;

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.fillRect(rect(), QColor(192, 192, 192));
        p.setPen(QPen(Qt::black, 0));
        // The outer circle reaches from 1 to 151 in both directions around the centre at 76.
        for (int r : {75, 50, 25}) p.drawEllipse(QPoint(76, 76), r, r);
        p.drawLine(1, 76, 151, 76);
        p.drawLine(76, 1, 76, 151);
        // Ambient light has no direction, so no dots are drawn.
        if (ambient) return;
        p.setPen(QPen(QColor(0, 0, 128), 1));
        // Drawn first, so the dot of the upper light stays visible where the two overlap.
        if (show_below) {
            p.setBrush(QColor(0, 128, 0));
            p.drawEllipse(QPoint(below[0], below[1]), 5, 5);
        }
        if (show_above) {
            p.setBrush(QColor(255, 255, 0));
            p.drawEllipse(QPoint(above[0], above[1]), 5, 5);
        }
    }
    void mousePressEvent(QMouseEvent* e) override { place(e, false); }
    void mouseMoveEvent(QMouseEvent* e) override { place(e, false); }
    void mouseReleaseEvent(QMouseEvent* e) override { place(e, true); }

private:
    // Puts the dot of one light under the mouse: the left button moves the upper light, any other
    // the lower one.
    void place(QMouseEvent* e, bool released)
    {
        const QPoint at = e->position().toPoint();
        // On a release the button is no longer in buttons() but is in button(); during a move it
        // is the other way round. Joining the two gives the right light for all three events.
        const bool left = (e->buttons() | e->button()) & Qt::LeftButton;
        // Outside the circle the dot stays at its last place. The callback still runs, so a drag
        // that ends outside applies that last place.
        if (inside_light_picker(at.x(), at.y())) {
            (left ? above : below) = {at.x(), at.y()};
            update();
        }
        if (changed) changed(released);
    }
};

// Works on the global LightSettings and shows the result at once, so it has no Apply button. The
// controls are read together by ApplyLighting, while the intensities are written only when one of
// their sliders is released.
class TDirLightFrm : public TOptionDialog {
public:
    explicit TDirLightFrm(TVistral3D& w) : TOptionDialog(w, nullptr, option_dialog::lighting)
    {
        AmbientCb = new QCheckBox("Ambient Lighting", body_);
        AmbientCb->setObjectName("AmbientCb");
        AmbientCb->setToolTip("No Directional Lighting (Flat)");
        layout_->addWidget(AmbientCb);
        DirPnl = new QWidget(body_);
        auto* row = new QHBoxLayout(DirPnl);
        LightsPB = new light_picker(DirPnl);
        LightsPB->setObjectName("LightsPB");
        LightsPB->setToolTip("Use the left mouse button to position the top light.\n"
                             "Use the right mouse button to position the bottom light.");
        row->addWidget(LightsPB);
        auto* lights = new QGroupBox("Lights", DirPnl);
        auto* ll = new QVBoxLayout(lights);
        AboveRb = new QRadioButton("Light Above Only", lights);
        BothRb = new QRadioButton("Both Lights", lights);
        BelowRb = new QRadioButton("Light Below Only", lights);
        for (QRadioButton* r : {AboveRb, BothRb, BelowRb}) ll->addWidget(r);
        BothRb->setChecked(true);
        row->addWidget(lights);
        auto* intensity = new QGroupBox("Intensity", DirPnl);
        auto* il = new QHBoxLayout(intensity);
        AmbientSldr = new QSlider(Qt::Vertical, intensity);
        DiffuseSldr = new QSlider(Qt::Vertical, intensity);
        SpecularSldr = new QSlider(Qt::Vertical, intensity);
        for (QSlider* s : {AmbientSldr, DiffuseSldr, SpecularSldr}) {
            s->setRange(0, 100);
            s->setValue(100);
            il->addWidget(s);
        }
        // Made with the others but kept out of sight; its value is not read.
        SpecularSldr->hide();
        row->addWidget(intensity);
        layout_->addWidget(DirPnl);
        add_buttons(this, layout_, body_);
        ApplyBtn->hide();
        connect(AmbientCb, &QCheckBox::clicked, this, [this] { ApplyLighting(); });
        for (QRadioButton* r : {AboveRb, BothRb, BelowRb})
            connect(r, &QRadioButton::clicked, this, [this] { ApplyLighting(); });
        // While the mouse moves only the picker repaints; the lights and the scene change on
        // release.
        LightsPB->changed = [this](bool released) {
            if (released) ApplyLighting();
        };
        connect(AmbientSldr, &QSlider::sliderReleased, this, [this] { intensity_released(); });
        connect(DiffuseSldr, &QSlider::sliderReleased, this, [this] { intensity_released(); });
    }
    // Loads the controls from the settings and ends in ApplyLighting, which brings the enabled
    // states and the picker in line and redraws the view.
    void FormShow() override
    {
        LightsPB->above = light_dot(LightSettings.Above.Position);
        LightsPB->below = light_dot(LightSettings.Below.Position);
        AmbientCb->setChecked(LightSettings.Ambient);
        if (LightSettings.Above.Enabled && LightSettings.Below.Enabled) BothRb->setChecked(true);
        else if (LightSettings.Above.Enabled) AboveRb->setChecked(true);
        else BelowRb->setChecked(true);
        // One number stands for both lights: it is read from the first colour component of the
        // upper light, as intensity_released writes the same grey to both.
        AmbientSldr->setValue(static_cast<int>(std::nearbyint(LightSettings.Above.AmbientColor[0] * 100)));
        DiffuseSldr->setValue(static_cast<int>(std::nearbyint(LightSettings.Above.DiffuseColor[0] * 100)));
        ApplyLighting();
    }
    // Turns the slider values into greys for both lights: 40 gives 0.4 for red, green and blue,
    // with the fourth component kept at 1. Until a slider is released the colours found in the
    // settings stay untouched.
    void intensity_released()
    {
        const float a = static_cast<float>(AmbientSldr->value() / 100.0);
        const float d = static_cast<float>(DiffuseSldr->value() / 100.0);
        for (TLightSource* s : {&LightSettings.Above, &LightSettings.Below}) {
            s->AmbientColor = {a, a, a, 1};
            s->DiffuseColor = {d, d, d, 1};
        }
        ApplyLighting();
    }
    // Writes switches and positions to the settings and then copies them to the picker, so that
    // the drawing shows what is in force. Positions are computed anew from the dots, so they are
    // as fine as the picker's pixels.
    void ApplyLighting()
    {
        LightSettings.Ambient = AmbientCb->isChecked();
        LightSettings.Above.Enabled = AboveRb->isChecked() || BothRb->isChecked();
        LightSettings.Above.Position = light_from_point(LightsPB->above[0], LightsPB->above[1], true);
        LightSettings.Below.Enabled = BelowRb->isChecked() || BothRb->isChecked();
        LightSettings.Below.Position = light_from_point(LightsPB->below[0], LightsPB->below[1], false);
        // Direction and intensity cannot be changed under ambient light; the check box lies
        // outside this panel and stays usable.
        DirPnl->setEnabled(!LightSettings.Ambient);
        LightsPB->ambient = LightSettings.Ambient;
        LightsPB->show_above = LightSettings.Above.Enabled;
        LightsPB->show_below = LightSettings.Below.Enabled;
        LightsPB->update();
        window_.Redraw();
    }
    // There is nothing left to apply. The redraw after CloseDialog is possible because the panel
    // is deleted later and still exists at this point.
    void CloseClick() override
    {
        CloseDialog();
        window_.Redraw();
    }
    QCheckBox* AmbientCb;
    QWidget* DirPnl;
    light_picker* LightsPB;
    QRadioButton *AboveRb, *BothRb, *BelowRb;
    QSlider *AmbientSldr, *DiffuseSldr, *SpecularSldr;
};

// Makes the form for a kind, or returns null for a kind without one. The result has no parent, so
// the caller must dock it or delete it. The last three forms take no node; the others read their
// object from it.
TOptionDialog* make_dialog(TVistral3D& w, scene_node* node, option_dialog kind)
{
    switch (kind) {
    case option_dialog::grid: return new TGridOpsFrm(w, node);
    case option_dialog::model: return new TModelOpsFrm(w, node);
    case option_dialog::slice: return new TSliceOpsFrm(w, node);
    case option_dialog::isosurface: return new TIsoOpsFrm(w, node);
    case option_dialog::morph: return new TMorphModOpsFrm(w, node);
    case option_dialog::text: return new TTextOpsFrm(w, node);
    case option_dialog::legend: return new TLegendOpsFrm(w, node);
    case option_dialog::pattern_legend: return new TPatLegendOpsFrmWithButtons(w, node);
    case option_dialog::cone: return new TConeOpsFrm(w, node);
    case option_dialog::strat_unit: return new TStratUnitOpsFrm(w, node);
    case option_dialog::transparency: return new TTranspOpsFrm(w, node);
    case option_dialog::custom_view: return new TCustomViewFrm(w);
    case option_dialog::dimensions: return new TDimensionDlg(w);
    case option_dialog::lighting: return new TDirLightFrm(w);
    default: return nullptr;
    }
}

} // namespace

// Opens the panel of a node or brings the open one forward. The search goes by node alone, so kind
// has no effect while any panel of this node is open. Returns null when no form exists for the
// kind or when making it failed.
TOptionDialog* show_option_dialog(TVistral3D& window, TDockForm& dock, scene_node& node, option_dialog kind)
{
    if (TOptionDialog* open = dock.FindDialog(&node)) {
        dock.ActivateDialog(open);
        return open;
    }
    TOptionDialog* dialog = nullptr;
    try {
        dialog = make_dialog(window, &node, kind);
        if (dialog == nullptr) return nullptr;
        dialog->setObjectName(QString::fromStdString(dialog_base_caption(kind, node.object.get())));
        // Set before FormShow, because the model and isosurface forms put a title with the volume
        // in its place there.
        dialog->setWindowTitle(
            QString::fromStdString(dialog_caption(dialog_base_caption(kind, node.object.get()), node.text)));
        dialog->FormShow();
        // Last, since it measures the panel, whose height depends on the rows FormShow has shown
        // or hidden.
        dock.DockDialog(dialog);
    } catch (const std::exception& e) {
        if (dialog != nullptr) {
            // The dock may already hold pointers to the panel if docking failed midway, so they go
            // first. If the constructor itself threw, dialog is still null and there is nothing to
            // clean up.
            dock.forget(dialog);
            delete dialog;
        }
        message_box(dialog_kind::error, std::string(e.what()) + " - Unable to create the options dialog for " + node.text);
        return nullptr;
    }
    return dialog;
}

// The counterpart for the panels without a node, of which one per kind is kept open. Building,
// filling and docking follow the same order, with the same clean-up on failure.
TOptionDialog* show_singleton_dialog(TVistral3D& window, TDockForm& dock, option_dialog kind)
{
    if (TOptionDialog* open = dock.FindSingleton(kind)) {
        dock.ActivateDialog(open);
        return open;
    }
    TOptionDialog* dialog = nullptr;
    try {
        dialog = make_dialog(window, nullptr, kind);
        if (dialog == nullptr) return nullptr;
        dialog->setWindowTitle(QString::fromStdString(dialog_base_caption(kind, nullptr)));
        dialog->FormShow();
        dock.DockDialog(dialog);
    } catch (const std::exception& e) {
        if (dialog != nullptr) {
            dock.forget(dialog);
            delete dialog;
        }
        // Names the panel for the message; a kind other than the first two is taken to be the
        // dimensions.
        const char* what = kind == option_dialog::custom_view ? "Custom View"
                           : kind == option_dialog::lighting  ? "Lighting"
                                                              : "Dimensions";
        message_box(dialog_kind::error,
                    std::string("Unable to create or display the ") + what + " dialog - " + e.what());
        return nullptr;
    }
    return dialog;
}

// ---- The table editor ----

namespace {

// Modal editor for a list of table entries. Row i of the list shows entries_[i], so the list must
// not be sorted or changed on its own. It edits the caller's working copy in place, and the caller
// decides from the dialog's result whether to keep it.
class TTableEditFrm : public QDialog {
public:
    // entries is held by reference and must outlive the form.
    TTableEditFrm(const std::string& name, std::vector<table_entry>& entries) : entries_(entries)
    {
        setObjectName("TableEditFrm");
        setWindowTitle(QString::fromStdString(name + " Table Edit"));
        auto* layout = new QVBoxLayout(this);
        PatList = new QListWidget(this);
        PatList->setObjectName("PatList");
        layout->addWidget(PatList);
        auto* group = new QGroupBox("Table Entry", this);
        auto* form = new QFormLayout(group);
        CaptionEd = new QLineEdit(group);
        CaptionEd->setObjectName("CaptionEd");
        ColorBtn = new colour_button("Color", group);
        ColorBtn->setObjectName("ColorBtn");
        ShowCb = new QCheckBox("Show in Legend", group);
        ShowCb->setObjectName("ShowCb");
        UpdateBtn = new QPushButton("&Apply", group);
        UpdateBtn->setObjectName("UpdateBtn");
        form->addRow("Caption", CaptionEd);
        form->addRow(ColorBtn);
        form->addRow(ShowCb);
        form->addRow(UpdateBtn);
        layout->addWidget(group);
        auto* row = new QHBoxLayout;
        OkBtn = new QPushButton("OK", this);
        OkBtn->setObjectName("OkBtn");
        CancelBtn = new QPushButton("Cancel", this);
        HelpBtn = new QPushButton("Help", this);
        HelpBtn->setEnabled(false);
        row->addStretch(1);
        row->addWidget(OkBtn);
        row->addWidget(CancelBtn);
        row->addWidget(HelpBtn);
        layout->addLayout(row);
        for (const table_entry& e : entries_) PatList->addItem(QString::fromStdString(e.caption));
        // Connected before the first row is selected below, so that this selection fills the
        // controls.
        connect(PatList, &QListWidget::currentRowChanged, this, [this](int row) { show_entry(row); });
        connect(UpdateBtn, &QPushButton::clicked, this, [this] { UpdateBtnClick(); });
        connect(OkBtn, &QPushButton::clicked, this, [this] { OkBtnClick(); });
        connect(CancelBtn, &QPushButton::clicked, this, [this] { reject(); });
        // An empty table has no row to select, and the controls stay blank.
        if (!entries_.empty()) PatList->setCurrentRow(0);
    }
    // The row is -1 when nothing is selected; the controls then keep their content.
    void show_entry(int row)
    {
        if (row < 0 || row >= static_cast<int>(entries_.size())) return;
        const table_entry& e = entries_[static_cast<size_t>(row)];
        CaptionEd->setText(QString::fromStdString(e.caption));
        ColorBtn->set_colour(e.color);
        ShowCb->setChecked(e.show);
    }
    // The only place where the controls are written to an entry. Choosing another row or pressing
    // OK does not do it, so each changed entry has to be applied first.
    void UpdateBtnClick()
    {
        const int row = PatList->currentRow();
        if (row < 0 || row >= static_cast<int>(entries_.size())) return;
        table_entry& e = entries_[static_cast<size_t>(row)];
        e.caption = CaptionEd->text().toStdString();
        e.color = ColorBtn->colour();
        e.show = ShowCb->isChecked();
        // Keeps the list in step with the entry's new caption.
        PatList->item(row)->setText(CaptionEd->text());
    }
    // With no entry marked for the legend the user is asked first, and anything but yes returns to
    // the editor.
    void OkBtnClick()
    {
        if (!any_entry_shown(entries_) &&
            message_dialog(dialog_kind::confirmation, no_items_question, dialog_button::yes | dialog_button::no,
                           dialog_result::no) != dialog_result::yes)
            return;
        accept();
    }
    QListWidget* PatList;
    QLineEdit* CaptionEd;
    colour_button* ColorBtn;
    QCheckBox* ShowCb;
    QPushButton *UpdateBtn, *OkBtn, *CancelBtn, *HelpBtn;

private:
    // The caller's working copy, not owned; changes land in it even if the dialog is cancelled
    // afterwards.
    std::vector<table_entry>& entries_;
};

} // namespace

// Lets the user edit a copy of the table and stores it only after OK, so cancelling leaves the
// list as it was. Returns true when the entries were stored.
bool run_table_editor(const std::string& table_name, TPatternList& list)
{
    // Declared before the form, which refers to it, so that it is destroyed after the form.
    std::vector<table_entry> entries = table_working_copy(list);
    TTableEditFrm form(table_name, entries);
    if (run_modal_form(form) != QDialog::Accepted) return false;
    store_table_entries(list, entries);
    return true;
}
