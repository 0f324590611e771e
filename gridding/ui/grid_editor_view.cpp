/*
 * Draws a grid as coloured cells and lets the user edit its nodes with the mouse inside a modal
 * dialog. The scroll area turns pixels into nodes and passes them on through callbacks that the
 * dialog sets; the dialog hands them to the editor object, which holds the grid and settings
 * shared by both. Widget changes run through update_form, which copies the widgets into the
 * settings, lets the editor react and then shows its state again. The flag editor.filling must be
 * on while code fills widgets, or half-filled values would flow back into the settings.
 */
#include "gridding/ui/grid_editor_view.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFileDialog>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QScrollBar>
#include <QToolButton>
#include <QVBoxLayout>

#include "commands/program_routines.h"
#include "core/datasheet_grid.h"
#include "core/number_text.h"
#include "core/ui/help_viewer.h"
#include "gridding/routine_ids.h"
#include "widgets/colour_picker.h"
#include "widgets/editor_platform.h"

namespace {

// The red part sits in the lowest byte, then green, then blue: 255 gives pure red and 0xFF0000
// pure blue. Bits above the lower 24 are ignored, and the colour is opaque.
QColor colour_of(int32_t c) { return QColor(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF); }

// The standard cursor leaves the switch and shares the arrow with values outside the enumeration.
Qt::CursorShape cursor_shape(grid_edit_cursor c)
{
    switch (c) {
    case grid_edit_cursor::cross: return Qt::CrossCursor;
    case grid_edit_cursor::hand_point: return Qt::PointingHandCursor;
    case grid_edit_cursor::hourglass: return Qt::WaitCursor;
    case grid_edit_cursor::standard: break;
    }
    return Qt::ArrowCursor;
}

// A file name of a dialog's answer, nothing when it was cancelled.
std::optional<std::string> chosen_name(const QString& name)
{
    // Qt's file dialogs answer a cancel with an empty string, so emptiness is the only sign of it
    // here.
    if (name.isEmpty()) return std::nullopt;
    return name.toStdString();
}

} // namespace

// ---- The draw grid ----

grid_editor_view::grid_editor_view(grid_editor& editor, QWidget* parent) : QAbstractScrollArea(parent), editor_(editor)
{
    setObjectName("ss");
    // Without tracking, Qt sends move events only while a button is held, and on_move would not
    // follow a free pointer.
    viewport()->setMouseTracking(true);
    // The scroll bars count whole cells, not pixels, so a single step moves by one column or row.
    horizontalScrollBar()->setSingleStep(1);
    verticalScrollBar()->setSingleStep(1);
}

// Sets the scroll ranges from the whole cells that fit in the viewport. With cells of 10 pixels
// and a viewport 805 wide, 80 columns fit; a grid of 200 columns then scrolls from 0 to 120, where
// the last column is fully visible. A grid that fits gets the range 0 to 0. It must run again
// whenever the cell size, the grid's dimensions or the viewport changes.
void grid_editor_view::size_to_grid()
{
    // The lower bound of 1 keeps the divisions below from dividing by zero; node_at and paintEvent
    // apply the same bound, so all three agree on the cell size.
    const int w = std::max(1, editor_.settings.cell_size);
    const int shown_columns = std::max(1, viewport()->width() / w);
    const int shown_rows = std::max(1, viewport()->height() / w);
    horizontalScrollBar()->setRange(0, std::max(0, editor_.columns() - shown_columns));
    verticalScrollBar()->setRange(0, std::max(0, editor_.rows() - shown_rows));
    horizontalScrollBar()->setPageStep(shown_columns);
    verticalScrollBar()->setPageStep(shown_rows);
    viewport()->update();
}

// The scroll value is itself a column index, because size_to_grid sets the range in cells.
int grid_editor_view::first_column() const { return horizontalScrollBar()->value(); }
int grid_editor_view::first_row() const { return verticalScrollBar()->value(); }

// Finds the node under a viewport position. With cells of 10 pixels and first column 5, x = 37
// falls in column 5 + 3 = 8. When the position is outside the grid the result is false and i and j
// keep their values.
bool grid_editor_view::node_at(const QPoint& p, int32_t& i, int32_t& j) const
{
    const int w = std::max(1, editor_.settings.cell_size);
    // During a drag Qt also reports positions outside the viewport. Integer division rounds toward
    // zero, so x = -5 would otherwise count as the first visible column.
    if (p.x() < 0 || p.y() < 0) return false;
    const int column = first_column() + p.x() / w;
    const int row = first_row() + p.y() / w;
    if (column >= editor_.columns() || row >= editor_.rows()) return false;
    i = column;
    // Screen rows are turned into grid rows by the same node_row call that paintEvent uses, so a
    // click reaches the node whose colour is drawn there.
    j = editor_.node_row(row);
    return true;
}

// Keeps the segments for a single paint. A repaint of a visible viewport is done before the call
// returns, so the caller's wait cursor covers the drawing as well.
void grid_editor_view::show_contours(std::vector<grid_editor_segment> segments)
{
    contours_ = std::move(segments);
    viewport()->repaint();
}

// The marks are pixels worked out for the scroll position at the time of the call, so they have to
// be painted at once, before the view can scroll.
void grid_editor_view::show_points(std::vector<grid_editor_pixel> marks)
{
    points_ = std::move(marks);
    viewport()->repaint();
}

// Paints in layers: background, visible cells with their borders, then contours and point marks on
// top. The two overlays are dropped once drawn, so a later paint, for example after scrolling or
// an edit, shows the cells without them until they are plotted again.
void grid_editor_view::paintEvent(QPaintEvent*)
{
    QPainter painter(viewport());
    painter.fillRect(viewport()->rect(), palette().window());
    if (!editor_.loaded) return;
    const int w = std::max(1, editor_.settings.cell_size);
    const int c0 = first_column(), r0 = first_row();
    // The extra column covers the partly visible cell at the right edge: 805 pixels at 10 per cell
    // give 80 + 1 columns. The grid's own size caps the count; rows work the same way.
    const int c1 = std::min(editor_.columns(), c0 + viewport()->width() / w + 1);
    const int r1 = std::min(editor_.rows(), r0 + viewport()->height() / w + 1);
    const QPen border(colour_of(editor_.settings.border_color), 1);
    for (int c = c0; c < c1; ++c)
        for (int r = r0; r < r1; ++r) {
            const QRect cell((c - c0) * w, (r - r0) * w, w, w);
            // A node without a colour keeps the window background painted above.
            if (const std::optional<int32_t> colour = editor_.cell_colour(c, editor_.node_row(r)))
                painter.fillRect(cell, colour_of(*colour));
            if (editor_.settings.cell_borders) {
                painter.setPen(border);
                // A one-pixel outline drawn by drawRect reaches one pixel past the rectangle's
                // width and height. Taking 1 off both keeps the border of a 10-pixel cell on its
                // pixels 0 to 9, clear of the neighbouring cells.
                painter.drawRect(cell.adjusted(0, 0, -1, -1));
            }
        }
    if (!contours_.empty()) {
        painter.setPen(QPen(colour_of(editor_.settings.contour_color), 2));
        for (const grid_editor_segment& s : contours_) {
            // Contour ends are converted only now, with the first visible column and row of this
            // paint, unlike the point marks, which arrive as finished pixels.
            const grid_editor_pixel a = editor_.contour_pixel(s.x1, s.y1, c0, r0);
            const grid_editor_pixel b = editor_.contour_pixel(s.x2, s.y2, c0, r0);
            painter.drawLine(QPointF(a.x, a.y), QPointF(b.x, b.y));
        }
        contours_.clear();
    }
    if (!points_.empty()) {
        painter.setPen(QPen(colour_of(editor_.settings.point_color), 3));
        // The setting is half the width of the cross: a size of 3 draws both strokes from 3 pixels
        // before the point to 3 pixels after it.
        const double h = editor_.settings.point_size;
        for (const grid_editor_pixel& p : points_) {
            painter.drawLine(QPointF(p.x - h, p.y - h), QPointF(p.x + h, p.y + h));
            painter.drawLine(QPointF(p.x - h, p.y + h), QPointF(p.x + h, p.y - h));
        }
        points_.clear();
    }
}

// Reports the node through on_move before the button's own handler, so the title names the node
// before an edit or a pick takes place. Presses outside the grid are dropped.
void grid_editor_view::mousePressEvent(QMouseEvent* event)
{
    int32_t i = 0, j = 0;
    if (!node_at(event->position().toPoint(), i, j)) return;
    if (on_move) on_move(i, j);
    if (event->button() == Qt::LeftButton && on_left) on_left(i, j);
    if (event->button() == Qt::RightButton && on_right) on_right(i, j);
}

void grid_editor_view::mouseMoveEvent(QMouseEvent* event)
{
    int32_t i = 0, j = 0;
    if (!node_at(event->position().toPoint(), i, j)) return;
    if (on_move) on_move(i, j);
    // In a move event the held buttons are in buttons(), while button() reports none. Dragging
    // calls on_left for every move event over the grid, so the same node can be reported several
    // times in a row.
    if ((event->buttons() & Qt::LeftButton) && on_left) on_left(i, j);
}

// The position is not checked, so a drag that ends outside the cells still reports its end.
void grid_editor_view::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton && on_left_release) on_left_release();
}

void grid_editor_view::resizeEvent(QResizeEvent* event)
{
    QAbstractScrollArea::resizeEvent(event);
    // The number of cells that fit has changed, and with it the scroll ranges and page steps.
    size_to_grid();
}

// The scroll distances are in cells, so the pixels are not shifted by them; the whole viewport is
// drawn again from the new first column and row.
void grid_editor_view::scrollContentsBy(int, int) { viewport()->update(); }

// ---- The form ----

TGridEditorForm::TGridEditorForm(int mode, datasheet_cells sheet, QWidget* parent)
    : QDialog(parent), editor(mode), sheet_(std::move(sheet))
{
    // Stays on while the widgets are built and connected; FormShow turns it off once they hold the
    // settings.
    editor.filling = true;
    setWindowTitle(QString::fromStdString(editor.caption));
    // The editor asks for file names through these two callbacks, so it needs no dialog code of
    // its own. Both capture the form, which owns the editor.
    editor.dialogs.open_file = [this](const std::string& folder, const std::string& name) {
        return chosen_name(QFileDialog::getOpenFileName(this, "Open", QString::fromStdString(folder + name),
                                                        "Grid Models (*.grd)"));
    };
    // Built as an object rather than through the static helper, because only an object can be
    // given a default suffix: a name typed without an extension gets GRD.
    editor.dialogs.save_file = [this](const std::string& folder, const std::string& name) {
        QFileDialog dialog(this, "Save Grid Model As ...", QString::fromStdString(folder + name),
                           "Grid files (*.GRD);;All files (*.*)");
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        dialog.setDefaultSuffix("GRD");
        // The full type is spelled out because both returns of the lambda must deduce the same
        // type; a plain std::nullopt would not compile here.
        if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return std::optional<std::string>();
        return chosen_name(dialog.selectedFiles().front());
    };

    auto* layout = new QVBoxLayout(this);
    auto* menus = new QMenuBar(this);
    layout->setMenuBar(menus);
    QMenu* file = menus->addMenu("&File");
    connect(file->addAction("&New"), &QAction::triggered, this, [this] { FileNewClick(); });
    connect(file->addAction("&Open..."), &QAction::triggered, this, [this] { FileOpenClick(); });
    connect(file->addAction("&Save..."), &QAction::triggered, this, [this] { FileSaveClick(); });
    connect(file->addAction("Save &As..."), &QAction::triggered, this, [this] { FileSaveAsClick(); });
    file->addSeparator();
    connect(file->addAction("E&xit"), &QAction::triggered, this, [this] { FileExitClick(); });
    QMenu* edit = menus->addMenu("&Edit");
    // A checkable action flips its own check mark when clicked. The handler ends in show_state,
    // which sets the mark again from the editor's mode, so the editor has the last word.
    const auto mode_item = [this, edit](const char* text, grid_edit_mode which) {
        QAction* a = edit->addAction(text);
        a->setCheckable(true);
        connect(a, &QAction::triggered, this, [this, which] { ChangeOptionClick(which, true); });
        return a;
    };
    ChangeOption = mode_item("&Change Node Values", grid_edit_mode::node_editing);
    PolygonOption = mode_item("&Polygon Edit", grid_edit_mode::polygon);
    SmoothOption = mode_item("&Smooth Node Values", grid_edit_mode::node_smoothing);
    QMenu* view = menus->addMenu("&View");
    connect(view->addAction("&Redraw Cells"), &QAction::triggered, this, [this] { RedrawCellsOptionClick(); });
    connect(view->addAction("Plot &Contours"), &QAction::triggered, this, [this] { PlotContoursOptionClick(); });
    connect(view->addAction("Model &Statistics"), &QAction::triggered, this, [this] { ModelStatisticsOptionClick(); });
    connect(view->addAction("Plot Control &Points"), &QAction::triggered, this,
            [this] { PlotControlPointsOptionClick(); });
    QMenu* help = menus->addMenu("&Help");
    connect(help->addAction("&Help"), &QAction::triggered, this, [this] { HelpOptionClick(); });

    auto* bar = new QHBoxLayout;
    const auto button = [this, bar](const char* name, const char* text, const char* hint) {
        auto* b = new QToolButton(this);
        b->setObjectName(name);
        b->setText(text);
        b->setToolTip(hint);
        bar->addWidget(b);
        return b;
    };
    FileNewButton = button("FileNewButton", "New",
                           "Initialize new grid.  Node values will be based on the \"New Z\" setting.");
    FileOpenButton = button("FileOpenButton", "Open", "Open an existing grid model.");
    FileSaveButton = button("FileSaveButton", "Save", "Save the grid model.");
    SaveAsButton = button("SaveAsButton", "Save As", "Save the grid model under a new name.");
    ChangeButton = button("ChangeButton", "Change", "Change node values: click or drag over the cells.");
    SmoothButton = button("SmoothButton", "Smooth", "Smooth node values: click or drag over the cells.");
    PolygonButton = button("PolygonButton", "Polygon", "Set the nodes inside a polygon: click its vertices.");
    RefreshButton = button("RefreshButton", "Redraw", "Redraw the cells.");
    ContourButton = button("ContourButton", "Contours", "Plot contour lines over the cells.");
    PointsButton = button("PointsButton", "Points", "Plot the datasheet's control points over the cells.");
    StatsButton = button("StatsButton", "Statistics", "List the grid model statistics.");
    ZoomInBtn = button("ZoomInBtn", "Zoom In", "Enlarge the cells.");
    ZoomOutBtn = button("ZoomOutBtn", "Zoom Out", "Reduce the cells.");
    HelpButton = button("HelpButton", "Help", "Help.");
    ExitButton = button("ExitButton", "Exit", "Close the grid editor.");
    // Like the menu items, these flip themselves on a click and are then corrected by show_state.
    for (QToolButton* b : {ChangeButton, SmoothButton, PolygonButton}) b->setCheckable(true);
    ModeStatus = new QLabel(this);
    ModeStatus->setObjectName("ModeStatus");
    bar->addWidget(ModeStatus);
    PolyDoneButton = new QPushButton("CLICK HERE TO FINISH POLYGON", this);
    PolyDoneButton->setObjectName("PolyDoneButton");
    PolyDoneButton->setVisible(false);
    bar->addWidget(PolyDoneButton);
    bar->addStretch();
    layout->addLayout(bar);

    auto* body = new QHBoxLayout;
    ss = new grid_editor_view(editor, this);
    body->addWidget(ss, 1);
    auto* side = new QVBoxLayout;
    const auto group = [this, side](const char* title) {
        auto* g = new QGroupBox(title, this);
        side->addWidget(g);
        return new QGridLayout(g);
    };
    const auto panel = [this](const char* name) {
        auto* p = new QPushButton(this);
        p->setObjectName(name);
        p->setFixedSize(40, 20);
        return p;
    };
    const auto combo = [this](const char* name) {
        auto* c = new QComboBox(this);
        c->setObjectName(name);
        return c;
    };
    QGridLayout* borders = group("Borders");
    BorderVisibleCb = new QCheckBox("Visible", this);
    BorderVisibleCb->setObjectName("BorderVisibleCb");
    BorderColor = panel("BorderColor");
    borders->addWidget(BorderVisibleCb, 0, 0);
    borders->addWidget(BorderColor, 0, 1);
    QGridLayout* nodes = group("Edit Nodes");
    WindowSizeCmb = combo("WindowSizeCmb");
    NodeValue = new QLineEdit(this);
    NodeValue->setObjectName("NodeValue");
    nodes->addWidget(new QLabel("Window", this), 0, 0);
    nodes->addWidget(WindowSizeCmb, 0, 1);
    nodes->addWidget(new QLabel("New Z", this), 1, 0);
    nodes->addWidget(NodeValue, 1, 1);
    QGridLayout* filter = group("Smoothing Filter");
    FilterSizeCmb = combo("FilterSizeCmb");
    filter->addWidget(FilterSizeCmb, 0, 0);
    QGridLayout* contours = group("Contours");
    ContourInterval = new QLineEdit(this);
    ContourInterval->setObjectName("ContourInterval");
    ContourColor = panel("ContourColor");
    contours->addWidget(new QLabel("Interval", this), 0, 0);
    contours->addWidget(ContourInterval, 0, 1);
    contours->addWidget(ContourColor, 1, 1);
    QGridLayout* points = group("Points");
    PointSizeCmb = combo("PointSizeCmb");
    // The order matters: the position in this list is what point_size_index and
    // point_size_of_index translate to and from the stored size.
    PointSizeCmb->addItems({"Small", "Medium", "Large"});
    XColumnCmb = combo("XColumnCmb");
    YColumnCmb = combo("YColumnCmb");
    PointColor = panel("PointColor");
    points->addWidget(new QLabel("Size", this), 0, 0);
    points->addWidget(PointSizeCmb, 0, 1);
    points->addWidget(new QLabel("X", this), 1, 0);
    points->addWidget(XColumnCmb, 1, 1);
    points->addWidget(new QLabel("Y", this), 2, 0);
    points->addWidget(YColumnCmb, 2, 1);
    points->addWidget(PointColor, 3, 1);
    side->addStretch();
    body->addLayout(side);
    layout->addLayout(body, 1);

    connect(FileNewButton, &QToolButton::clicked, this, [this] { FileNewClick(); });
    connect(FileOpenButton, &QToolButton::clicked, this, [this] { FileOpenClick(); });
    connect(FileSaveButton, &QToolButton::clicked, this, [this] { FileSaveClick(); });
    connect(SaveAsButton, &QToolButton::clicked, this, [this] { FileSaveAsClick(); });
    connect(HelpButton, &QToolButton::clicked, this, [this] { HelpOptionClick(); });
    connect(ContourButton, &QToolButton::clicked, this, [this] { PlotContoursOptionClick(); });
    connect(StatsButton, &QToolButton::clicked, this, [this] { ModelStatisticsOptionClick(); });
    connect(ChangeButton, &QToolButton::clicked, this,
            [this] { ChangeOptionClick(grid_edit_mode::node_editing, false); });
    connect(SmoothButton, &QToolButton::clicked, this,
            [this] { ChangeOptionClick(grid_edit_mode::node_smoothing, false); });
    connect(PolygonButton, &QToolButton::clicked, this, [this] { ChangeOptionClick(grid_edit_mode::polygon, false); });
    connect(RefreshButton, &QToolButton::clicked, this, [this] { RedrawCellsOptionClick(); });
    connect(PointsButton, &QToolButton::clicked, this, [this] { PlotControlPointsOptionClick(); });
    connect(ZoomInBtn, &QToolButton::clicked, this, [this] { ZoomInBtnClick(true); });
    connect(ZoomOutBtn, &QToolButton::clicked, this, [this] { ZoomInBtnClick(false); });
    connect(ExitButton, &QToolButton::clicked, this, [this] { FileExitClick(); });
    connect(PolyDoneButton, &QPushButton::clicked, this, [this] { PolyDoneButtonClick(); });
    connect(BorderColor, &QPushButton::clicked, this, [this] { BorderColorClick(); });
    connect(ContourColor, &QPushButton::clicked, this, [this] { ContourColorClick(); });
    connect(PointColor, &QPushButton::clicked, this, [this] { PointColorClick(); });
    // The clicked signal comes only from the user, not from setChecked. The combo and text signals
    // below also fire when code changes the widgets, which is why editor.filling is needed.
    connect(BorderVisibleCb, &QCheckBox::clicked, this, [this] { update_form(); });
    for (QComboBox* c : {WindowSizeCmb, FilterSizeCmb, PointSizeCmb, XColumnCmb, YColumnCmb})
        connect(c, &QComboBox::currentIndexChanged, this, [this] { update_form(); });
    for (QLineEdit* e : {NodeValue, ContourInterval})
        connect(e, &QLineEdit::textChanged, this, [this] { update_form(); });

    ss->on_move = [this](int32_t i, int32_t j) { setWindowTitle(QString::fromStdString(editor.node_caption(i, j))); };
    ss->on_left = [this](int32_t i, int32_t j) { edit_node(i, j); };
    // Takes over the picked node's value as the new Z. The flag holds back the update that setText
    // would trigger, and the explicit call then runs it once, even when the text did not change.
    ss->on_right = [this](int32_t i, int32_t j) {
        const std::string text = editor.pick_value(i, j);
        editor.filling = true;
        NodeValue->setText(QString::fromStdString(text));
        editor.filling = false;
        update_form();
    };
    ss->on_left_release = [this] {
        editor.left_release();
        ss->viewport()->update();
    };
    resize(1000, 700);
    // Comes last, since it fills the widgets created above and ends in an update that uses the
    // draw grid.
    FormShow();
}

// Copies the settings into the widgets, the opposite way to update_form. Without the flag, the
// first clear() of a filled combo would set its index to -1, and update_form would store a window
// size of 0 before the saved one had been read.
void TGridEditorForm::FormShow()
{
    editor.filling = true;
    setWindowState(windowState() | Qt::WindowMaximized);
    WindowSizeCmb->clear();
    for (const std::string& t : edit_window_size_texts()) WindowSizeCmb->addItem(QString::fromStdString(t));
    FilterSizeCmb->clear();
    for (const std::string& t : filter_size_texts()) FilterSizeCmb->addItem(QString::fromStdString(t));
    const grid_editor_settings& s = editor.settings;
    WindowSizeCmb->setCurrentIndex(s.replacement_size);
    NodeValue->setText(QString::fromStdString(format_real(6, s.replacement_z)));
    ContourInterval->setText(QString::fromStdString(format_real(6, s.contour_interval)));
    BorderVisibleCb->setChecked(s.cell_borders);
    show_colour(BorderColor, s.border_color);
    show_colour(ContourColor, s.contour_color);
    show_colour(PointColor, s.point_color);
    PointSizeCmb->setCurrentIndex(point_size_index(s.point_size));
    XColumnCmb->clear();
    // Column 0 is not offered, so item k stands for column k + 1. A sheet with column_count 4
    // gives three items; if row 0 of column 3 is empty, that item reads "3".
    for (int column = 1; column < sheet_.column_count; ++column) {
        const std::string title = sheet_.cell ? sheet_.cell(column, 0) : std::string();
        XColumnCmb->addItem(QString::fromStdString(title.empty() ? std::to_string(column) : title));
    }
    YColumnCmb->clear();
    for (int k = 0; k < XColumnCmb->count(); ++k) YColumnCmb->addItem(XColumnCmb->itemText(k));
    // A stored column beyond the sheet falls back to the last one: column 7 with three items
    // selects index 2, and the update at the end then stores 3. Without columns the index is -1,
    // which means no selection.
    XColumnCmb->setCurrentIndex(std::min(s.x_column - 1, XColumnCmb->count() - 1));
    YColumnCmb->setCurrentIndex(std::min(s.y_column - 1, YColumnCmb->count() - 1));
    // Filter sizes count from 1 and combo positions from 0; update_form adds the 1 back.
    FilterSizeCmb->setCurrentIndex(s.filter_size - 1);
    editor.filling = false;
    update_form();
}

void TGridEditorForm::show_colour(QPushButton* panel, int32_t colour)
{
    panel->setStyleSheet(QString("background-color: %1").arg(colour_of(colour).name()));
}

// Reads the widgets into the settings, lets the editor react to them and then shows the resulting
// state. While the widgets are being filled it does nothing, so code that turns the flag on must
// turn it off and call this afterwards.
void TGridEditorForm::update_form()
{
    if (editor.filling) return;
    grid_editor_settings& s = editor.settings;
    s.cell_borders = BorderVisibleCb->isChecked();
    BorderColor->setEnabled(s.cell_borders);
    // Text that is not a number, such as a half-typed one, gives the huge negative fallback
    // instead of an error.
    s.replacement_z = str_to_real_def(NodeValue->text().toStdString(), -1.7e308);
    s.replacement_size = std::max(0, WindowSizeCmb->currentIndex());
    s.filter_size = std::max(0, FilterSizeCmb->currentIndex()) + 1;
    // The fallback is negative, so PlotContoursOptionClick refuses to plot until a positive
    // interval is entered.
    s.contour_interval = str_to_real_def(ContourInterval->text().toStdString(), -1.7e308);
    s.point_size = point_size_of_index(PointSizeCmb->currentIndex());
    // An empty combo (a datasheet without columns) keeps the stored column.
    if (XColumnCmb->currentIndex() >= 0) s.x_column = XColumnCmb->currentIndex() + 1;
    if (YColumnCmb->currentIndex() >= 0) s.y_column = YColumnCmb->currentIndex() + 1;
    editor.update_form();
    show_state();
}

// What the editor's state says: the draw grid, the mode buttons and menu
// checks, the status text, the cursor.
void TGridEditorForm::show_state()
{
    ss->setVisible(editor.loaded);
    // Opening a grid or zooming may have changed the dimensions or the cell size, so the scroll
    // ranges are renewed with every state change.
    ss->size_to_grid();
    const std::pair<QToolButton*, QAction*> modes[] = {
        {ChangeButton, ChangeOption}, {SmoothButton, SmoothOption}, {PolygonButton, PolygonOption}};
    const grid_edit_mode which[] = {grid_edit_mode::node_editing, grid_edit_mode::node_smoothing,
                                    grid_edit_mode::polygon};
    for (int k = 0; k < 3; ++k) {
        // Setting the checks from code emits neither clicked nor triggered, so this does not lead
        // back into ChangeOptionClick.
        modes[k].first->setChecked(editor.button_down(which[k]));
        modes[k].second->setChecked(editor.menu_checked(which[k]));
    }
    PolyDoneButton->setVisible(editor.poly_done_visible());
    ModeStatus->setText(QString::fromStdString(editor.mode_status));
    ss->viewport()->setCursor(cursor_shape(editor.cursor));
    ss->viewport()->update();
}

// Runs for every step of a drag, so it refreshes only the status text and the cells instead of
// going through update_form. The viewport update is merely queued, and Qt merges several into one
// paint.
void TGridEditorForm::edit_node(int32_t i, int32_t j)
{
    editor.edit_at(i, j);
    ModeStatus->setText(QString::fromStdString(editor.mode_status));
    ss->viewport()->update();
}

// When the editor reports false, the title and the widgets stay as they are.
void TGridEditorForm::FileNewClick()
{
    if (editor.file_new()) {
        setWindowTitle(QString::fromStdString(editor.caption));
        update_form();
    }
}

void TGridEditorForm::FileOpenClick()
{
    if (!editor.file_open()) return;
    setWindowTitle(QString::fromStdString(editor.caption));
    editor.filling = true;
    // The field takes the interval from the settings before update_form reads it back; otherwise
    // the old text would overwrite whatever opening the grid had put there.
    ContourInterval->setText(QString::fromStdString(format_real(6, editor.settings.contour_interval)));
    editor.filling = false;
    update_form();
}

void TGridEditorForm::FileSaveClick() { editor.file_save(); }
void TGridEditorForm::FileSaveAsClick() { editor.file_save_as(); }
void TGridEditorForm::FileExitClick() { reject(); }

// The Exit commands, the Escape key and the window's close button all end up here. When
// close_query says no, the dialog stays open with its editor untouched; otherwise the editor is
// closed before the dialog goes away.
void TGridEditorForm::reject()
{
    if (!editor.close_query()) return;
    editor.close();
    QDialog::reject();
}

void TGridEditorForm::HelpOptionClick() { show_help_topic("grid_editor.htm"); }

void TGridEditorForm::ModelStatisticsOptionClick() { editor.model_statistics(); }

void TGridEditorForm::PlotContoursOptionClick()
{
    // Written as a negated comparison so that a NaN interval is turned away along with zero and
    // negative ones.
    if (!editor.loaded || !(editor.settings.contour_interval > 0)) return;
    ss->viewport()->setCursor(Qt::WaitCursor);
    ss->show_contours(editor.contour_segments());
    // The shape comes from the editor again, since its current mode decides which cursor belongs
    // there.
    ss->viewport()->setCursor(cursor_shape(editor.cursor));
}

// Menu and button clicks reach the editor by separate calls; the update afterwards brings both
// sets of checks in line with the mode that results.
void TGridEditorForm::ChangeOptionClick(grid_edit_mode which, bool from_menu)
{
    if (from_menu)
        editor.mode_menu_click(which);
    else
        editor.mode_button_click(which);
    update_form();
}

void TGridEditorForm::RedrawCellsOptionClick() { ss->viewport()->update(); }

void TGridEditorForm::PlotControlPointsOptionClick()
{
    if (!editor.loaded) return;
    ss->viewport()->setCursor(Qt::WaitCursor);
    // The marks are computed for the first column and row visible now and painted within this
    // call, so both use the same scroll position.
    ss->show_points(editor.control_point_pixels(sheet_, ss->first_column(), ss->first_row()));
    ss->viewport()->setCursor(cursor_shape(editor.cursor));
}

// Serves both zoom buttons. The update leads through show_state to size_to_grid, which fits the
// scroll ranges to the new cell size.
void TGridEditorForm::ZoomInBtnClick(bool zoom_in)
{
    editor.zoom(zoom_in);
    update_form();
}

void TGridEditorForm::PolyDoneButtonClick()
{
    PolyDoneButton->setText("Please stand-by ...");
    // Paints the waiting text at once; finish_polygon runs before control returns to the event
    // loop, so a queued update would show too late.
    PolyDoneButton->repaint();
    editor.finish_polygon();
    PolyDoneButton->setText("CLICK HERE TO FINISH POLYGON");
    // Shows or hides the button according to poly_done_visible, besides redrawing the changed
    // cells.
    update_form();
}

// pick_colour works on the setting itself, so the panel is painted from the setting afterwards.
// The update then redraws the cells; the other two colour handlers follow the same steps.
void TGridEditorForm::BorderColorClick()
{
    pick_colour(editor.settings.border_color);
    show_colour(BorderColor, editor.settings.border_color);
    update_form();
}

void TGridEditorForm::ContourColorClick()
{
    pick_colour(editor.settings.contour_color);
    show_colour(ContourColor, editor.settings.contour_color);
    update_form();
}

void TGridEditorForm::PointColorClick()
{
    pick_colour(editor.settings.point_color);
    show_colour(PointColor, editor.settings.point_color);
    update_form();
}

void show_grid_editor(const datasheet_cells& sheet, int mode)
{
    TGridEditorForm form(mode, sheet, QApplication::activeWindow());
    // A form that was shown closes its editor in reject. One that could not be shown does not get
    // there, so its editor is closed here.
    if (run_modal_form(form) == form_not_shown) form.editor.close();
}

// Puts the editor behind a routine id, so callers need only the id, a datasheet and a mode, not
// this dialog's class. It has to run before the routine is first called.
void register_grid_editor()
{
    register_routine(routine::show_grid_editor, [](datasheet_grid& grid, int mode) {
        show_grid_editor(cells_of_sheet(grid), mode);
    });
}
