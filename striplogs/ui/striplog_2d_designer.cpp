/*
 * Builds the form that shows the striplog's columns as a row of picture panels, with check boxes
 * for what is visible and an option tree for the chosen item. Box clicks, drags and tree edits go
 * into layout_, and boxes and panels are then set from it. Box clicks and drops end in replot,
 * which picks the options, packs the columns and places the panels; a tree edit places the panels
 * directly. The form writes the layout to the settings on Continue and before the summary dialog.
 */
#include "striplogs/ui/striplog_2d_designer.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPixmap>
#include <QPushButton>
#include <QScrollArea>
#include <QToolBar>
#include <QScrollBar>
#include <QVBoxLayout>

#include "commands/ui/tree_form.h"
#include "commands/ui/tree_frame.h"
#include "core/globals.h"

#include "striplogs/ui/designer_form_parts.h"

namespace {
// The height of the column pictures and so of the panels at first.
constexpr int log2d_picture_height = 150;
// The preview's room below the panels and right of the last one.
constexpr int log2d_preview_margin = 30;

// The file name uses the stem in lower case: LITH_TEXT gives log2d_lith_text.png.
QString log2d_picture_file(int i)
{
    return QString::fromStdString(striplog_designer_picture_folder() + "log2d_") +
           QString::fromLatin1(log2d_columns()[static_cast<size_t>(i)].stem).toLower() + ".png";
}
} // namespace

log2d_panel::log2d_panel(int column, QWidget* parent) : QWidget(parent), column_(column)
{
    setAutoFillBackground(true);
    QPalette p = palette();
    p.setColor(QPalette::Window, Qt::white);
    setPalette(p);
    picture_ = new QLabel(this);
    picture_->setObjectName("Picture");
    picture_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    // The picture's mouse events are the panel's (adjust_sender).
    picture_->setAttribute(Qt::WA_TransparentForMouseEvents);
}

// Builds the widgets first and loads the layout last, because FormCreate goes through the boxes,
// labels and panels made in the loop below. Until then replot returns at once.
TBorePlot_2D_Design_Form::TBorePlot_2D_Design_Form(QWidget* parent)
    : striplog_designer_form(parent, "BorePlot_2D_Design_Form", "2-Dimensional Striplog Layout Options",
                             "striplog_2d_options.htm")
{
    auto* outer = new QVBoxLayout(this);

    auto* menu_bar = new QMenuBar(this);
    QMenu* options_menu = menu_bar->addMenu("&Options");
    check_all_action_ = options_menu->addAction("Check &All");
    uncheck_all_action_ = options_menu->addAction("&Uncheck All");
    options_menu->addSeparator();
    clip_action_ = options_menu->addAction("Clip ...");
    more_action_ = options_menu->addAction("&More ...");
    options_menu->addSeparator();
    summary_action_ = options_menu->addAction("&Summary ...");
    help_action_ = menu_bar->addAction("&Help");
    check_all_action_->setToolTip("Check all items and restore the columns to their standard order.");
    uncheck_all_action_->setToolTip("Uncheck all items but the Axis.");
    clip_action_->setToolTip("Clipping Options");
    more_action_->setToolTip("Other Miscellaneous Options");
    summary_action_->setToolTip("Show all 2D striplog options in one option tree.");
    outer->setMenuBar(menu_bar);
    outer->addWidget(make_designer_tool_bar(
        this, {check_all_action_, uncheck_all_action_, clip_action_, more_action_, summary_action_, help_action_}));

    preview_group_ = new QGroupBox("Layout Preview", this);
    auto* preview_layout = new QVBoxLayout(preview_group_);
    auto* preview_hint = new QLabel("Drag a column to move it; hold Shift while dragging to size it.", preview_group_);
    preview_layout->addWidget(preview_hint);
    preview_scroll_ = new QScrollArea(preview_group_);
    canvas_ = new QWidget;
    canvas_->setObjectName("Preview");
    // The smallest canvas holds all 31 columns at their table widths: 25 + 989 + 30 = 1044 pixels
    // wide and 20 + 150 + 30 = 200 high.
    int all_widths = 0;
    for (const log2d_column_entry& c : log2d_columns()) all_widths += c.width;
    canvas_->setMinimumSize(striplog_2d_layout::packed_left + all_widths + log2d_preview_margin,
                            striplog_2d_layout::panel_top + log2d_picture_height + log2d_preview_margin);
    canvas_->resize(canvas_->minimumSize());
    preview_scroll_->setWidget(canvas_);
    preview_scroll_->setMinimumHeight(canvas_->height() + preview_scroll_->horizontalScrollBar()->sizeHint().height() + 4);
    preview_layout->addWidget(preview_scroll_);
    outer->addWidget(preview_group_);
    log_title_ = new QLabel("LOG TITLE", canvas_);
    log_title_->setObjectName("LogTitle");
    // No layout manager sizes this label, and title_left centres it by its width, so it must take
    // its text's size before place_panels runs.
    log_title_->adjustSize();
    log_title_->installEventFilter(this);

    auto* lower = new QHBoxLayout;
    lower->addWidget(items_.group, 1);
    options_.placeholder->setText("Click an item or a column to show its options here.");
    // A box or position edited in the tree is the layout's, which Continue
    // saves: the preview follows it.
    tree_->OnTreeItemChange = [this](int item) {
        if (item < 0 || item >= tree_->model().item_count()) return;
        const MenuItemRecord& edited = tree_->model().items()[static_cast<size_t>(item)];
        if (!layout_.tree_value_changed(edited.section, edited.key)) return;
        // The columns are packed already if that was needed. A replot(this) here would also clear
        // the marked label during the edit.
        show_boxes();
        place_panels();
    };
    lower->addWidget(options_.group, 2);
    outer->addLayout(lower, 1);
    add_buttons(outer);

    // The visible-items list: the title, then each column, a "Text" item
    // beside the item that it labels.
    add_designer_item(items_, this, title_box_, title_label_, "Title", 0);
    title_box_->setObjectName("TitleBox");
    connect(title_box_, &QCheckBox::clicked, this, [this](bool checked) {
        layout_.set_title(checked);
        replot(title_box_);
    });
    // Row 0 is the title. Depths takes row 1, Axis row 2 and Lithology row 3, and Lithology's
    // "Text" stays on row 3 beside it, so a "Text" entry has to follow its item in the table.
    int row = 1;
    for (int i = 0; i < log2d_column_count; ++i) {
        const log2d_column_entry& c = log2d_columns()[static_cast<size_t>(i)];
        const bool text_item = std::string(c.label) == "Text";
        if (!text_item && i > 0) ++row;
        add_designer_item(items_, this, boxes_[static_cast<size_t>(i)], labels_[static_cast<size_t>(i)], c.label, row,
                          text_item ? 1 : 0);
        register_column(i);
    }
    items_.grid->setColumnStretch(1, 1);
    items_.grid->setColumnStretch(3, 1);
    items_.grid->setRowStretch(row + 1, 1);
    boxes_[log2d_axis_column]->setEnabled(false);
    boxes_[log2d_axis_column]->setToolTip("Axis cannot be disabled.");

    connect(check_all_action_, &QAction::triggered, this, &TBorePlot_2D_Design_Form::Check_All_Click);
    connect(uncheck_all_action_, &QAction::triggered, this, &TBorePlot_2D_Design_Form::Uncheck_All_Click);
    connect(clip_action_, &QAction::triggered, this, [this] { more_info(clip_action_); });
    connect(more_action_, &QAction::triggered, this, [this] { more_info(more_action_); });
    connect(summary_action_, &QAction::triggered, this, &TBorePlot_2D_Design_Form::Summary_Button_Click);
    connect(help_action_, &QAction::triggered, this, &TBorePlot_2D_Design_Form::HelpBtnClick);

    resize(960, 720);
    FormCreate();
}

// Connects the box and makes the hidden panel of column i. The box must exist by now, so this runs
// right after add_designer_item.
void TBorePlot_2D_Design_Form::register_column(int i)
{
    const log2d_column_entry& c = log2d_columns()[static_cast<size_t>(i)];
    QCheckBox* b = boxes_[static_cast<size_t>(i)];
    b->setChecked(false);
    b->setObjectName(QString("Box_") + c.stem);
    // setChecked does not emit clicked, so show_boxes can set the boxes without running this
    // handler.
    connect(b, &QCheckBox::clicked, this, [this, i, b](bool checked) {
        layout_.set_checked(i, checked);
        replot(b);
    });
    auto* p = new log2d_panel(i, canvas_);
    p->setObjectName(QString("Panel_") + c.stem);
    p->setToolTip(c.hint);
    const QPixmap picture(log2d_picture_file(i));
    p->picture()->setPixmap(picture);
    p->picture()->setGeometry(0, 0, c.width, log2d_picture_height);
    p->setGeometry(0, striplog_2d_layout::panel_top, c.width, log2d_picture_height);
    p->setCursor(Qt::OpenHandCursor);
    p->installEventFilter(this);
    p->hide();
    panels_[static_cast<size_t>(i)] = p;
}

void TBorePlot_2D_Design_Form::FormCreate()
{
    layout_.set_current(0);
    load_layout();
    items_.scroll->verticalScrollBar()->setValue(0);
}

// Reads the stored layout and brings the form in line with it. The form as sender matches no item,
// so replot clears the marked label and leaves the options group as it was.
void TBorePlot_2D_Design_Form::load_layout()
{
    layout_.load();
    show_boxes();
    replot(this);
}

void TBorePlot_2D_Design_Form::save_layout() const { layout_.save(); }

void TBorePlot_2D_Design_Form::show_boxes()
{
    const QSignalBlocker title_blocker(title_box_);
    title_box_->setChecked(layout_.title());
    for (int i = 0; i < log2d_column_count; ++i) {
        const QSignalBlocker blocker(boxes_[static_cast<size_t>(i)]);
        boxes_[static_cast<size_t>(i)]->setChecked(layout_.at(i).checked);
    }
}

// Puts the widgets where the layout says but does not pack, so lay_out has to run first when the
// order or the checked columns changed. The height comes from the panel itself, as the layout
// keeps none, and the top edge returns to 20, which undoes the vertical part of a drag.
void TBorePlot_2D_Design_Form::place_panels()
{
    for (int i = 0; i < log2d_column_count; ++i) {
        log2d_panel* p = panels_[static_cast<size_t>(i)];
        const striplog_2d_layout::column& c = layout_.at(i);
        p->setVisible(c.checked);
        p->setGeometry(c.left, striplog_2d_layout::panel_top, c.width, p->height());
    }
    if (layout_.title()) {
        log_title_->move(layout_.title_left(log_title_->width()), 2);
        log_title_->show();
    } else {
        log_title_->hide();
    }
    // The preview grows with panels made wider.
    int right = 0, bottom = 0;
    // isVisibleTo tells whether a panel would show if the canvas did, so this also works in the
    // constructor, before the form is on screen.
    for (log2d_panel* p : panels_)
        if (p->isVisibleTo(canvas_)) {
            right = std::max(right, p->geometry().right());
            bottom = std::max(bottom, p->geometry().bottom());
        }
    canvas_->resize(std::max(canvas_->minimumWidth(), right + log2d_preview_margin),
                    std::max(canvas_->minimumHeight(), bottom + log2d_preview_margin));
}

// Packing has to come before place_panels, which reads the new left edges.
void TBorePlot_2D_Design_Form::replot(QObject* sender)
{
    if (!layout_.loaded()) return;
    more_info(sender);
    layout_.lay_out();
    place_panels();
}

// Marks one label and unmarks the others. The title answers to 31, one past the last column index,
// and -1 unmarks them all.
void TBorePlot_2D_Design_Form::mark_label(int marked)
{
    for (int i = 0; i < log2d_column_count; ++i) mark_designer_label(labels_[static_cast<size_t>(i)], i == marked);
    mark_designer_label(title_label_, marked == log2d_title_item);
}

void TBorePlot_2D_Design_Form::show_options(const log2d_options_choice& choice)
{
    mark_label(choice.marked);
    show_designer_options(options_, choice.menu, choice.caption);
}

// Finds the options for a sender by comparing pointers. A column's panel, picture, box or label
// also makes that column the current one, while the title and the two menu actions leave the
// current column alone. An unknown sender only clears the mark.
void TBorePlot_2D_Design_Form::more_info(QObject* sender)
{
    if (sender == title_box_ || sender == title_label_ || sender == log_title_) return show_options(log2d_title_options());
    if (sender == clip_action_) return show_options(log2d_clip_options());
    if (sender == more_action_) return show_options(log2d_more_options());
    if (log2d_panel* p = adjust_sender(sender)) {
        layout_.set_current(p->column());
        return show_options(log2d_column_options(p->column()));
    }
    for (int i = 0; i < log2d_column_count; ++i)
        if (sender == boxes_[static_cast<size_t>(i)] || sender == labels_[static_cast<size_t>(i)]) {
            layout_.set_current(i);
            return show_options(log2d_column_options(i));
        }
    mark_label(-1);
}

// log2d_panel has no Q_OBJECT macro, so qobject_cast cannot find it and dynamic_cast does the
// test. A panel's child leads to the panel through its parent; a null sender gives null.
log2d_panel* TBorePlot_2D_Design_Form::adjust_sender(QObject* sender)
{
    if (auto* p = dynamic_cast<log2d_panel*>(sender)) return p;
    if (auto* w = qobject_cast<QWidget*>(sender)) return dynamic_cast<log2d_panel*>(w->parentWidget());
    return nullptr;
}

void TBorePlot_2D_Design_Form::control_mouse_down(log2d_panel* p, QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) return;
    drag_ = true;
    p->raise();
    // Screen coordinates are used because the panel moves under the pointer and its own
    // coordinates would shift with it.
    last_ = event->globalPosition().toPoint();
    layout_.set_current(p->column());
}

void TBorePlot_2D_Design_Form::control_mouse_move(log2d_panel* p, QMouseEvent* event)
{
    if (!drag_) return;
    const int i = p->column();
    if (event->modifiers() & Qt::ShiftModifier) {
        p->setCursor(Qt::SizeFDiagCursor);
        // Measured from the panel's top left corner, the pointer is directly the new size. A width
        // or height of 20 or less is refused and the present one stays. The height goes to the
        // widget alone.
        const QPoint at = event->position().toPoint();
        int width = p->width(), height = p->height();
        if (layout_.size_to(i, at.x())) width = layout_.at(i).width;
        if (at.y() > striplog_2d_layout::smallest_size) height = at.y();
        p->resize(width, height);
    } else {
        p->setCursor(Qt::SizeAllCursor);
        const QPoint now = event->globalPosition().toPoint();
        const QPoint d = now - last_;
        // Only the horizontal step reaches the layout: a pointer going from x 300 to 312 adds 12
        // to the column's left edge. The others stay put until the drop.
        layout_.move_by(i, d.x());
        p->move(layout_.at(i).left, p->y() + d.y());
        // The next move is measured from here; otherwise this step would be added again.
        last_ = now;
    }
}

// Ends the drag. A click without movement takes the same path and so shows the column's options.
// drop packs by left edges, then replot places all the panels, so the others close up around the
// dropped one.
void TBorePlot_2D_Design_Form::control_mouse_up(log2d_panel* p, QMouseEvent* event)
{
    if (!drag_ || event->button() != Qt::LeftButton) return;
    p->setCursor(Qt::OpenHandCursor);
    drag_ = false;
    layout_.drop(p->column());
    replot(p);
}

void TBorePlot_2D_Design_Form::Check_All_Click()
{
    with_groups_hidden({items_.group, options_.group}, [this] {
        layout_.check_all();
        show_boxes();
    });
    replot(this);
}

void TBorePlot_2D_Design_Form::RestoreButtonClick()
{
    layout_.restore();
    show_boxes();
    replot(this);
}

// uncheck_all does not pack, so the replot afterwards is what moves the Axis, the one column left,
// to the edge 25.
void TBorePlot_2D_Design_Form::Uncheck_All_Click()
{
    with_groups_hidden({preview_group_, items_.group, options_.group}, [this] {
        layout_.uncheck_all();
        show_boxes();
    });
    replot(this);
}

// Saves first, because the reload after the dialog would otherwise replace unsaved box clicks and
// drags with the older stored values.
void TBorePlot_2D_Design_Form::Summary_Button_Click()
{
    save_layout();
    show_menu_options("LOG2D");
    // The dialog may have changed any of the values.
    load_layout();
}

void TBorePlot_2D_Design_Form::ContinueButtonClick()
{
    save_layout();
    close_with_continue();
}

// Gets the events of the panels and the title label, where the constructor installed this filter.
// Returning true stops an event; one that route_drag_event does not take goes to the base class.
bool TBorePlot_2D_Design_Form::eventFilter(QObject* watched, QEvent* event)
{
    if (route_drag_event<log2d_panel>(*this, watched, event)) return true;
    // The item labels and the "LOG TITLE" label show their options.
    return striplog_designer_form::eventFilter(watched, event);
}

// The active window is null when no window of the application has the focus.
bool show_striplog_2d_designer()
{
    return run_striplog_designer<TBorePlot_2D_Design_Form>(QApplication::activeWindow());
}
