/*
 * Lets the user arrange the items of a 3D log as draggable round handles around a borehole axis
 * seen from above. The layout object holds the state (checks, directions, distances, sizes,
 * current item), and the boxes and handles show it. A box click, a drag or a tree edit changes the
 * layout first, and the widgets are then filled from it again. The constructor builds the widgets
 * and ends with FormCreate, which adds the handles and loads the settings; replot does nothing
 * before that load.
 */
#include "striplogs/ui/striplog_3d_designer.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QToolBar>
#include <QScrollBar>
#include <QVBoxLayout>

#include "commands/ui/tree_form.h"
#include "commands/ui/tree_frame.h"
#include "core/settings_store.h"
#include "striplogs/ui/designer_form_parts.h"

// Used until set_handle_size_from_screen runs; 6 is also what that gives at 96 pixels per inch (96
// / 16).
int handle_size = 6;

namespace {
// An odd side gives the picture a middle pixel with 60 pixels on each side of it, so
// QRect::center() is exact.
constexpr int log3d_axis_picture_side = 121;
// The plan view's least size: room for offsets of about 15 units.
constexpr int log3d_preview_side = 300;
// The letter's pixel height on a handle.
constexpr int log3d_letter_pixels = 9;

QColor rgb_of(const int (&c)[3]) { return QColor(c[0], c[1], c[2]); }
} // namespace

void set_handle_size_from_screen()
{
    // Without a screen the value already in handle_size stays. The division drops the remainder,
    // so 120 pixels per inch gives 7.
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        handle_size = handle_size_for(static_cast<int>(screen->logicalDotsPerInch()));
}

TOVShape::TOVShape(QWidget* owner, int index, const QString& letter, const QString& hint, const QColor& fill,
                   const QColor& text)
    : QWidget(owner), index_(index), letter_(letter), fill_(fill), text_(text)
{
    resize(log3d_smallest_handle, log3d_smallest_handle);
    setToolTip(hint);
    // Lets the plan show through outside the circle. The widget still takes the mouse over its
    // whole square, which the corner squares need because they reach outside the circle.
    setAttribute(Qt::WA_TranslucentBackground);
}

void TOVShape::SetSelected(bool selected)
{
    // control_mouse_down deselects every handle on each press; returning here spares a repaint for
    // those that were not selected.
    if (selected == selected_) return;
    selected_ = selected;
    update();
}

// Painting and the press test both ask here, so the squares seen and the squares that grip are the
// same size. With handle_size 6, a selected 15 by 15 handle gives 5 and a 30 by 30 one gives 6.
int TOVShape::corner_side() const
{
    return selected_ ? handle_corner_side(width(), height(), handle_size) : log3d_no_corners;
}

bool TOVShape::corner_at(int x, int y)
{
    drag_mode_ = handle_corner_at(x, y, width(), height(), corner_side());
    return drag_mode_ != 0;
}

void TOVShape::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(Qt::black, 1));
    p.setBrush(fill_);
    // The half-pixel inset keeps the one-pixel outline inside the widget; on the full rectangle
    // part of it would be cut off.
    p.drawEllipse(QRectF(0.5, 0.5, width() - 1.0, height() - 1.0));
    QFont f = font();
    f.setPixelSize(log3d_letter_pixels);
    f.setBold(true);
    p.setFont(f);
    p.setPen(text_);
    const QFontMetrics metrics(f);
    const int x = (width() - metrics.horizontalAdvance(letter_)) / 2;
    // drawText takes the baseline, not the top, so the letter's pixel height is added before
    // halving: a handle 21 high puts the baseline at (9 + 21) / 2 = 15.
    p.drawText(x, (log3d_letter_pixels + height()) / 2, letter_);
    if (selected_) {
        p.setRenderHint(QPainter::Antialiasing, false);
        const QColor green(0, 255, 0);
        const int s = corner_side();
        // Clockwise from the top left, the same order as the corner numbers 1 to 4 of
        // handle_corner_at. Painting a square elsewhere needs the same change there, or the grips
        // no longer lie under the squares.
        for (const QPoint& at : {QPoint(0, 0), QPoint(width() - s, 0), QPoint(width() - s, height() - s),
                                 QPoint(0, height() - s)})
            p.fillRect(QRect(at, QSize(s, s)), green);
    }
}

// The order of construction matters: the canvas comes before the labels and handles that are its
// children, and the boxes come before FormCreate ties a handle to each of them.
TBorePlot_3D_Design_Form::TBorePlot_3D_Design_Form(QWidget* parent)
    : striplog_designer_form(parent, "BorePlot_3D_Design_Form", "3-Dimensional Striplog Layout Options",
                             "striplog_3d_options.htm")
{
    auto* outer = new QVBoxLayout(this);

    auto* menu_bar = new QMenuBar(this);
    QMenu* options_menu = menu_bar->addMenu("&Options");
    check_all_action_ = options_menu->addAction("Check &All");
    uncheck_all_action_ = options_menu->addAction("&Uncheck All");
    options_menu->addSeparator();
    clip_action_ = options_menu->addAction("Clip ...");
    QMenu* layout_menu = options_menu->addMenu("&Layout");
    snap_action_ = layout_menu->addAction("&Snap");
    snap_action_->setCheckable(true);
    snap_action_->setChecked(true);
    snap_action_->setToolTip("Snap Items To 45-Degree Increments");
    align_action_ = layout_menu->addAction("Align ...");
    align_action_->setToolTip("Place all visible items in a row in one direction from the axis.");
    options_menu->addSeparator();
    more_action_ = options_menu->addAction("&More ...");
    summary_action_ = options_menu->addAction("&Summary ...");
    help_action_ = menu_bar->addAction("&Help");
    check_all_action_->setToolTip("Check all items.");
    uncheck_all_action_->setToolTip("Uncheck the title and all items.");
    clip_action_->setToolTip("Clipping Options");
    more_action_->setToolTip("Miscellaneous Options");
    summary_action_->setToolTip("Show all 3D striplog options in one option tree.");
    outer->setMenuBar(menu_bar);
    outer->addWidget(make_designer_tool_bar(this, {check_all_action_, uncheck_all_action_, clip_action_, snap_action_,
                                                    align_action_, more_action_, summary_action_, help_action_}));

    auto* row = new QHBoxLayout;
    preview_group_ = new QGroupBox(this);
    auto* preview_layout = new QVBoxLayout(preview_group_);
    caption_label_ = new QLabel("Layout Preview  ( Overhead Plan View )", preview_group_);
    caption_label_->setAlignment(Qt::AlignHCenter);
    preview_layout->addWidget(caption_label_);
    auto* preview_hint = new QLabel("Up is the hole's azimuth. Drag a handle to move it; click it, then drag a "
                                    "green corner to size it; right-click it for more.",
                                    preview_group_);
    preview_hint->setWordWrap(true);
    preview_layout->addWidget(preview_hint);
    preview_scroll_ = new QScrollArea(preview_group_);
    canvas_ = new QWidget;
    canvas_->setObjectName("Preview");
    canvas_->setAutoFillBackground(true);
    {
        QPalette p = canvas_->palette();
        p.setColor(QPalette::Window, Qt::white);
        canvas_->setPalette(p);
    }
    canvas_->setMinimumSize(log3d_preview_side, log3d_preview_side);
    canvas_->resize(canvas_->minimumSize());
    preview_scroll_->setWidget(canvas_);
    preview_scroll_->setMinimumSize(log3d_preview_side / 2 + 100, log3d_preview_side / 2 + 100);
    preview_layout->addWidget(preview_scroll_, 1);
    row->addWidget(preview_group_, 3);

    // Made before the handles, so it starts out below them: a child widget created later is
    // stacked above its earlier siblings.
    axis_picture_ = new QLabel(canvas_);
    axis_picture_->setObjectName("AxisPicture");
    axis_picture_->setPixmap(QPixmap(QString::fromStdString(striplog_designer_picture_folder() + "log3d_axis.png")));
    axis_picture_->setGeometry(0, 0, log3d_axis_picture_side, log3d_axis_picture_side);
    axis_picture_->installEventFilter(this);
    log_title_ = new QLabel("LOG TITLE", canvas_);
    log_title_->setObjectName("LogTitle");
    log_title_->adjustSize();
    log_title_->installEventFilter(this);

    row->addWidget(items_.group, 1);
    options_.placeholder->setText("Click an item or a handle to show its options here.");
    row->addWidget(options_.group, 3);
    outer->addLayout(row, 1);
    add_buttons(outer);

    int line = 0;
    // line is captured by reference and goes up with each call, so the order of the calls is the
    // order of the rows.
    auto add_item = [&](QCheckBox*& box, QLabel*& label, const QString& text) {
        add_designer_item(items_, this, box, label, text, line++);
    };
    add_item(title_box_, title_label_, "Title");
    title_box_->setObjectName("TitleBox");
    // setChecked does not emit clicked, so show_boxes can fill the box without coming back here.
    connect(title_box_, &QCheckBox::clicked, this, [this](bool checked) {
        layout_.set_title(checked);
        replot(title_box_);
    });
    for (int i = 0; i < log3d_item_count; ++i) {
        add_item(boxes_[static_cast<size_t>(i)], labels_[static_cast<size_t>(i)],
                 i == 0 ? QString("Depths") : QString(log3d_items()[static_cast<size_t>(i)].hint));
        // The axis gets its row straight after item 0: Title is row 0, Depths 1, Axis 2, and an
        // item i from 1 on is in row i + 2.
        if (i == 0) add_item(axis_box_, axis_label_, "Axis");
    }
    items_.grid->setColumnStretch(1, 1);
    // line is now the row after the last item; giving that empty row the stretch keeps the items
    // together at the top.
    items_.grid->setRowStretch(line, 1);
    axis_box_->setObjectName("AxisBox");
    connect(axis_box_, &QCheckBox::clicked, this, [this](bool checked) {
        layout_.set_axis(checked);
        replot(axis_box_);
    });

    // One menu serves all the handles. control_mouse_down sets active_ before it pops up, and that
    // is the handle the action works on.
    handle_menu_ = new QMenu(this);
    QAction* send_to_back = handle_menu_->addAction("&Send to Back");
    connect(send_to_back, &QAction::triggered, this, &TBorePlot_3D_Design_Form::SendtoBack1Click);

    connect(check_all_action_, &QAction::triggered, this, &TBorePlot_3D_Design_Form::Check_All_Click);
    connect(uncheck_all_action_, &QAction::triggered, this, &TBorePlot_3D_Design_Form::Uncheck_All_Click);
    // The action passes itself as the sender because more_info picks the options by comparing
    // pointers.
    connect(clip_action_, &QAction::triggered, this, [this] { more_info(clip_action_); });
    connect(more_action_, &QAction::triggered, this, [this] { more_info(more_action_); });
    connect(snap_action_, &QAction::toggled, this, [this](bool on) { layout_.set_snap(on); });
    connect(align_action_, &QAction::triggered, this, &TBorePlot_3D_Design_Form::align_optionClick);
    connect(summary_action_, &QAction::triggered, this, &TBorePlot_3D_Design_Form::Summary_Button_Click);
    connect(help_action_, &QAction::triggered, this, &TBorePlot_3D_Design_Form::HelpBtnClick);

    resize(1040, 700);
    FormCreate();
}

// Builds the handle for item i and ties it to the box and label of the same index. The position in
// log3d_items() is the key throughout, so boxes_, labels_ and shapes_ must keep the order of that
// table.
void TBorePlot_3D_Design_Form::register_handle(int i)
{
    const log3d_item_entry& e = log3d_items()[static_cast<size_t>(i)];
    QCheckBox* b = boxes_[static_cast<size_t>(i)];
    b->setObjectName(QString("Box_") + e.stem);
    b->setProperty("tag", i);
    labels_[static_cast<size_t>(i)]->setProperty("tag", i);
    auto* s = new TOVShape(canvas_, i, e.letter, e.hint, rgb_of(e.fill_rgb), e.white_letter ? Qt::white : Qt::black);
    s->setObjectName(QString("Handle_") + e.stem);
    s->setVisible(b->isChecked());
    s->installEventFilter(this);
    shapes_[static_cast<size_t>(i)] = s;
    // The layout takes the new state first, since replot reads it from there to show or hide the
    // handle.
    connect(b, &QCheckBox::clicked, this, [this, i, b](bool checked) {
        layout_.set_checked(i, checked);
        replot(b);
    });
}

void TBorePlot_3D_Design_Form::FormCreate()
{
    shown_ = false;
    tree_->OnTreeItemChange = [this](int item) { TreeTreeItemChange(item); };
    // The handles must exist before load_layout, which ends in place_handles and would follow null
    // pointers in shapes_ without them.
    for (int i = 0; i < log3d_item_count; ++i) register_handle(i);
    layout_.set_current(0);
    // The axis stands in the middle of the plan view from the start.
    const QPoint corner((canvas_->width() - log3d_axis_picture_side) / 2,
                        (canvas_->height() - log3d_axis_picture_side) / 2);
    // With the 300 by 300 canvas the corner is at (300 - 121) / 2 = 89 and the centre at 89 + 60 =
    // 149, both ways. The layout needs the centre before load_layout, because loading places the
    // checked handles around it.
    axis_picture_->move(corner);
    const QPoint centre = axis_picture_->geometry().center();
    layout_.set_axis_centre(centre.x(), centre.y());
    load_layout();
    preview_scroll_->verticalScrollBar()->setValue(0);
}

void TBorePlot_3D_Design_Form::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // FormResize returns at once until this is set, so earlier resize events leave the plan as
    // FormCreate placed it. The call below does the first fit to the viewport.
    shown_ = true;
    FormResize();
}

void TBorePlot_3D_Design_Form::resizeEvent(QResizeEvent* event)
{
    QDialog::resizeEvent(event);
    FormResize();
}

// Fits the plan to the scroll box and puts the axis back in its middle. The handles need no shift
// of their own: their directions and distances are kept, and replot works out new positions around
// the new centre.
void TBorePlot_3D_Design_Form::FormResize()
{
    if (!shown_) return;
    const QSize view = preview_scroll_->viewport()->size();
    // The canvas fills the viewport but does not shrink below its least size. A viewport of 500 by
    // 280 gives a canvas of 500 by 300, and the axis centre becomes (249, 149).
    canvas_->resize(std::max(canvas_->minimumWidth(), view.width()), std::max(canvas_->minimumHeight(), view.height()));
    axis_picture_->move((canvas_->width() - log3d_axis_picture_side) / 2,
                        (canvas_->height() - log3d_axis_picture_side) / 2);
    const QPoint centre = axis_picture_->geometry().center();
    layout_.set_axis_centre(centre.x(), centre.y());
    // The axis in the middle of what the scroll box shows.
    preview_scroll_->ensureVisible(centre.x(), centre.y(), view.width() / 2, view.height() / 2);
    // The form matches no item in more_info, so the options on show stay and only the label marks
    // are cleared.
    replot(this);
}

void TBorePlot_3D_Design_Form::load_layout()
{
    layout_.load();
    show_boxes();
    replot(this);
}

void TBorePlot_3D_Design_Form::save_layout() const { layout_.save(); }

void TBorePlot_3D_Design_Form::show_boxes()
{
    // The snap action is wired to toggled, which setChecked does emit. Without its blocker,
    // filling it from the layout would call set_snap back on the layout.
    const QSignalBlocker b1(title_box_), b2(axis_box_), b3(snap_action_);
    title_box_->setChecked(layout_.title());
    axis_box_->setChecked(layout_.axis());
    snap_action_->setChecked(layout_.snap());
    for (int i = 0; i < log3d_item_count; ++i) {
        const QSignalBlocker blocker(boxes_[static_cast<size_t>(i)]);
        boxes_[static_cast<size_t>(i)]->setChecked(layout_.at(i).checked);
    }
}

void TBorePlot_3D_Design_Form::place_handle(int i)
{
    const striplog_3d_layout::handle_rect& r = layout_.at(i).rect;
    // A corner dragged past its opposite one leaves a handle of no size
    // until the release squares it.
    shapes_[static_cast<size_t>(i)]->setGeometry(r.left, r.top, std::max(1, r.width), std::max(1, r.height));
}

void TBorePlot_3D_Design_Form::place_handles()
{
    for (int i = 0; i < log3d_item_count; ++i) {
        shapes_[static_cast<size_t>(i)]->setVisible(layout_.at(i).checked);
        // A hidden handle keeps its old geometry. lay_out skips unchecked items too, so the
        // position is worked out again once the item is checked.
        if (layout_.at(i).checked) place_handle(i);
    }
    if (layout_.title()) {
        // Centred over the axis with its bottom edge against the top of the picture, so the
        // picture must already be in its final place.
        log_title_->move(layout_.axis_x() - log_title_->width() / 2, axis_picture_->y() - log_title_->height());
        log_title_->show();
    } else {
        log_title_->hide();
    }
}

// Brings the plan up to date after a change to the layout. more_info runs first, as it can set the
// current item and raise its handle; lay_out then works out the positions and place_handles copies
// them to the widgets.
void TBorePlot_3D_Design_Form::replot(QObject* sender)
{
    if (!layout_.loaded()) return;
    more_info(sender);
    layout_.lay_out();
    place_handles();
}

void TBorePlot_3D_Design_Form::mark_label(int marked)
{
    for (int i = 0; i < log3d_item_count; ++i) mark_designer_label(labels_[static_cast<size_t>(i)], i == marked);
    mark_designer_label(title_label_, marked == log3d_title_item);
    mark_designer_label(axis_label_, marked == log3d_axis_item);
}

void TBorePlot_3D_Design_Form::show_options(const log3d_options_choice& choice)
{
    mark_label(choice.marked);
    show_designer_options(options_, choice.menu, choice.caption);
}

// Finds what the sender stands for and shows its options; for an item's box or label it also makes
// that item current and raises its handle. Any other sender, such as the form itself or null,
// falls through the loop: the marks are cleared and the options panel is left alone.
void TBorePlot_3D_Design_Form::more_info(QObject* sender)
{
    if (sender == title_box_ || sender == title_label_ || sender == log_title_) return show_options(log3d_title_options());
    if (sender == axis_box_ || sender == axis_label_ || sender == axis_picture_) return show_options(log3d_axis_options());
    if (sender == clip_action_) return show_options(log3d_clip_options());
    if (sender == more_action_) return show_options(log3d_more_options());
    for (int i = 0; i < log3d_item_count; ++i) {
        QCheckBox* b = boxes_[static_cast<size_t>(i)];
        if (sender != b && sender != labels_[static_cast<size_t>(i)]) continue;
        layout_.set_current(i);
        TOVShape* s = shapes_[static_cast<size_t>(i)];
        // The label of an unchecked item can be the sender too; its options show while its handle
        // stays hidden.
        s->setVisible(b->isChecked());
        // isVisibleTo asks whether the handle would show if the canvas did. isVisible would be
        // false for every handle while the form is still hidden.
        if (s->isVisibleTo(canvas_)) s->raise();
        return show_options(log3d_item_options(i));
    }
    mark_label(-1);
}

void TBorePlot_3D_Design_Form::control_mouse_down(TOVShape* s, QMouseEvent* event)
{
    // Set whichever button was pressed, since Send to Back works on the handle pressed last.
    active_ = s;
    // The corners size only a handle that was selected before the press,
    // the one whose green squares the user sees; a press on another moves it.
    const bool was_selected = s->selected();
    for (TOVShape* other : shapes_) other->SetSelected(false);
    const QPoint at = event->position().toPoint();
    if (event->button() == Qt::LeftButton) {
        s->SetSelected(true);
        // corner_side gives a real side only for a selected handle, so it must be read after
        // SetSelected(true); the loop above has just deselected this handle along with the others.
        const int corners = was_selected ? s->corner_side() : log3d_no_corners;
        layout_.press(s->index(), at.x(), at.y(), corners);
        more_info(boxes_[static_cast<size_t>(s->index())]);
        boxes_[static_cast<size_t>(s->index())]->setFocus();
    } else {
        handle_menu_->popup(s->mapToGlobal(QPoint(s->width(), s->height())));
    }
}

void TBorePlot_3D_Design_Form::control_mouse_move(TOVShape* s, QMouseEvent* event)
{
    if (!layout_.dragging()) return;
    const QPoint at = event->position().toPoint();
    layout_.drag_to(at.x(), at.y());
    // The widget must follow before the next mouse event. Positions arrive in its own coordinates,
    // and drag_to counts on the handle having moved; otherwise the same offset would be added
    // again on each move.
    place_handle(s->index());
}

void TBorePlot_3D_Design_Form::control_mouse_up(TOVShape* s, QMouseEvent* event)
{
    if (!layout_.dragging() || event->button() != Qt::LeftButton) return;
    // release squares the rectangle, may snap it and writes the new offset and radius, so it comes
    // before the redraw and before the item's options are shown again.
    layout_.release();
    place_handle(s->index());
    more_info(boxes_[static_cast<size_t>(s->index())]);
}

void TBorePlot_3D_Design_Form::SendtoBack1Click()
{
    if (!active_) return;
    active_->lower();
    // Lowered second so that the picture stays at the very bottom; the other way round, the handle
    // would end up behind it.
    axis_picture_->lower();
    active_->SetSelected(false);
}

void TBorePlot_3D_Design_Form::align_optionClick()
{
    // When this returns false nothing moves; otherwise the direction and spacing come from the
    // settings of the same section.
    if (!show_menu_options("LOG_ALIGN")) return;
    layout_.align(read_setting_real("LOG_ALIGN", "DIRECTION"), read_setting_real("LOG_ALIGN", "SPACING"));
    // The options of the last item placed show.
    more_info(boxes_[static_cast<size_t>(layout_.current())]);
    // A null sender only clears the marks, so the options chosen above stay on show.
    replot(nullptr);
}

// Takes an edit made in the option tree into the plan. replot is not used: with a box as sender it
// would show the options again in the tree being edited, and with the form it would clear the
// item's mark.
void TBorePlot_3D_Design_Form::TreeTreeItemChange(int item)
{
    if (item < 0 || item >= tree_->model().item_count()) return;
    const MenuItemRecord& edited = tree_->model().items()[static_cast<size_t>(item)];
    // False means that the layout does not hold the edited setting, so the plan needs no redraw.
    if (!layout_.tree_value_changed(edited.section, edited.key)) return;
    show_boxes();
    place_handles();
}

// Affects the title and the items; the axis box is left as it is, here and in Uncheck_All_Click.
void TBorePlot_3D_Design_Form::Check_All_Click()
{
    with_groups_hidden({items_.group, options_.group}, [this] {
        layout_.check_all();
        show_boxes();
    });
    replot(this);
}

void TBorePlot_3D_Design_Form::RestoreButtonClick()
{
    layout_.restore();
    show_boxes();
    replot(this);
}

void TBorePlot_3D_Design_Form::Uncheck_All_Click()
{
    with_groups_hidden({preview_group_, items_.group, options_.group}, [this] {
        layout_.uncheck_all();
        show_boxes();
    });
    replot(this);
}

// The option tree works on the stored settings, so the form's state is written out first and read
// back afterwards. The reload happens whatever show_menu_options returns.
void TBorePlot_3D_Design_Form::Summary_Button_Click()
{
    save_layout();
    show_menu_options("STRIPLOG_3D");
    load_layout();
}

void TBorePlot_3D_Design_Form::Done_Button_Click()
{
    save_layout();
    close_with_continue();
}

bool TBorePlot_3D_Design_Form::eventFilter(QObject* watched, QEvent* event)
{
    // A true result ends the event here, so the handle itself does not receive it.
    if (route_drag_event<TOVShape>(*this, watched, event)) return true;
    // The item labels, the axis picture and the "LOG TITLE" label show
    // their options.
    return striplog_designer_form::eventFilter(watched, event);
}

bool show_striplog_3d_designer()
{
    return run_striplog_designer<TBorePlot_3D_Design_Form>(QApplication::activeWindow());
}
