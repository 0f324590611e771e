/*
 * Shows a plot file in a window with a layer list, menus and tool bars, and turns the user's
 * commands into changes of the model. show_plot_window gives the file to the model and shows the
 * window; Redraw then has the model draw into buffer_, and the image control paints from there. A
 * command that alters the picture changes model_ first and calls Redraw afterwards, which also
 * renews title and panel texts. FitImageBuffer keeps buffer_ at the control's size after a show, a
 * resize or a splitter move. An accepted close deletes the window object.
 */
#include "plotwindow/ui/plot_window.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QCloseEvent>
#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QGuiApplication>
#include <QHelpEvent>
#include <QHBoxLayout>
#include <QFontInfo>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>
#include <QSplitter>
#include <QStatusBar>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QToolTip>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <filesystem>

#include "commands/program_routines.h"
#include "commands/ui/option_item_editors.h"
#include "commands/ui/tree_form.h"
#include "core/error_object.h"
#include "core/error_report.h"
#include "core/file_routines.h"
#include "core/general_routines.h"
#include "core/globals.h"
#include "core/message_box.h"
#include "core/program_launch.h"
#include "core/settings_store.h"
#include "core/status.h"
#include "core/ui/help_viewer.h"
#include "core/ui/window_layout.h"
#include "plotwindow/measurement.h"
#include "plotwindow/plot_editing.h"
#include "plotwindow/ui/exaggeration_dialog.h"
#include "plotwindow/ui/magnifier.h"
#include "plotwindow/ui/print_scaling_dialog.h"
#include "widgets/editor_platform.h"

namespace {

// The constructor sets this property to true on each plot window. plot_windows collects the
// windows that have it, and the commands that look for the main window take a visible QMainWindow
// without it.
const char* const plot_window_property = "ov_plot_window";
const char* const vs6_filter = "Vistral2D (*.vs6)|*.vs6";
const char* const open_filter = "Vistral2D (*.vs6)|*.vs6|Old Vistral2D (*.vsk)|*.vsk|All files (*.*)|*.*";
const char* const close_save_filter = "Quenmark Utilities (*.vs6;*.vsk)|*.vs6,*.vsk|All files (*.*)|*.*";

// True for a regular file; an empty name or a folder gives false. The error_code overload makes a
// failed query count as false too, where the other overload would throw.
bool plot_window_file_exists(const std::string& file)
{
    std::error_code ec;
    return !file.empty() && std::filesystem::is_regular_file(file, ec);
}

// The plot windows that are open, in the order of their numbers.
QList<TVS2DFrm*> plot_windows()
{
    QList<TVS2DFrm*> out;
    // Hidden windows are passed over, so a window that has been closed but not yet destroyed does
    // not show up in the Window menu or take a cell when tiling.
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->property(plot_window_property).toBool() && w->isVisible())
            if (auto* f = dynamic_cast<TVS2DFrm*>(w)) out.append(f);
    std::sort(out.begin(), out.end(), [](TVS2DFrm* a, TVS2DFrm* b) { return a->model().number() < b->model().number(); });
    return out;
}

// The primary screen without task bar and docks. With no screen at all a 1024 by 768 area stands
// in, so the size calculations still have something to work on.
QRect work_area()
{
    QScreen* s = QGuiApplication::primaryScreen();
    return s ? s->availableGeometry() : QRect(0, 0, 1024, 768);
}

// The name an item has in "... is not available in this build.".
std::string item_name(const QString& caption)
{
    // The ampersands go first, then trailing dots and blanks in any mixture: "Set &Diagram
    // Extents..." becomes "Set Diagram Extents". Dots inside the name stay.
    QString t = caption;
    t.remove('&');
    while (t.endsWith('.') || t.endsWith(' ')) t.chop(1);
    return t.trimmed().toStdString();
}

// Reminders count as on when there is no settings store or the value has not been written yet, so
// a fresh installation asks its questions.
bool reminders_setting()
{
    if (!settings_store || !settings_store->value_exists("GENERAL", "REMINDERS")) return true;
    return read_setting_boolean("GENERAL", "REMINDERS");
}

// Empty when there is no settings store or no stored folder; choose_vs6_to_save passes the result
// on as the start folder as it is.
std::string project_folder()
{
    if (!settings_store || !settings_store->value_exists("GENERAL", "PROJECT_FOLDER")) return "";
    return read_setting_string("GENERAL", "PROJECT_FOLDER");
}

// Returns true when the chooser was accepted and a name came back. Callers must not use the chosen
// name after false.
bool choose_vs6_to_save(const std::string& initial, const char* filter, std::string& chosen)
{
    option_file_chooser c;
    c.kind = option_file_chooser::mode::save_file;
    c.title = "Save As";
    c.filter = filter;
    c.default_extension = "vs6";
    c.file_name = initial;
    c.start_folder = project_folder();
    c.help_context = 708;
    return run_file_chooser(c, chosen) && !chosen.empty();
}

} // namespace

// The image control: shows the window's off-screen image with the rubber
// shapes over it and hands its mouse events to the window's editor.
class plot_image_control : public QWidget {
public:
    explicit plot_image_control(TVS2DFrm* owner) : QWidget(owner), owner_(owner)
    {
        setObjectName("Image");
        setMinimumSize(40, 40);
        // With this attribute Qt does not erase the background before a paint, so paintEvent has
        // to cover every pixel itself.
        setAttribute(Qt::WA_OpaquePaintEvent);
        setContextMenuPolicy(Qt::DefaultContextMenu);
        // Without tracking, move events arrive only while a button is held; with it the window
        // also hears of the pointer passing over the image.
        setMouseTracking(true);
        setFocusPolicy(Qt::StrongFocus);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        // The fill covers the whole control because buffer_ can be smaller for a moment: after a
        // resize it keeps its old size until the refit timer fires.
        p.fillRect(rect(), Qt::white);
        owner_->paint_overlay(p);
    }
    void mousePressEvent(QMouseEvent* e) override { owner_->image_mouse_press(e); }
    void mouseMoveEvent(QMouseEvent* e) override { owner_->image_mouse_move(e); }
    void mouseReleaseEvent(QMouseEvent* e) override { owner_->image_mouse_release(e); }
    // The control takes the focus when clicked, so keys arrive here and are sent on to the window,
    // which handles them in one place.
    void keyPressEvent(QKeyEvent* e) override { QCoreApplication::sendEvent(owner_, e); }
    void contextMenuEvent(QContextMenuEvent* e) override { owner_->image_context_menu(e->pos(), e->globalPos()); }

private:
    TVS2DFrm* owner_;
};

namespace {

// Shows a widget's hint through width_limited_hint.
class hint_width_filter : public QObject {
public:
    using QObject::QObject;
    // Installed on the application, so it sees the events of every object; the type test comes
    // first to let the rest through quickly, and isWidgetType must hold before the cast. Returning
    // true keeps Qt from showing its own tip as well, while a widget without a hint returns false
    // and gets the normal handling.
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() != QEvent::ToolTip || !watched->isWidgetType()) return false;
        auto* widget = static_cast<QWidget*>(watched);
        if (widget->toolTip().isEmpty()) return false;
        QToolTip::showText(static_cast<QHelpEvent*>(event)->globalPos(), width_limited_hint(widget->toolTip()), widget);
        return true;
    }
};

} // namespace

// The fixed table width makes Qt wrap a long hint. Since the table turns the hint into rich text,
// the hint is escaped, so that an ampersand or a less-than sign in it appears as typed. An empty
// hint stays empty; wrapped, it would no longer test as empty.
QString width_limited_hint(const QString& hint)
{
    if (hint.isEmpty()) return hint;
    return "<table width=\"120\"><tr><td>" + hint.toHtmlEscaped() + "</td></tr></table>";
}

// Every plot window calls this, but the static pointer lets the first call install the one filter,
// which belongs to the application and goes with it. A call before the application object exists
// leaves the pointer null, so that a later call can still do the work.
void install_hint_width_limit()
{
    static hint_width_filter* filter = nullptr;
    if (filter || !qApp) return;
    filter = new hint_width_filter(qApp);
    qApp->installEventFilter(filter);
}

// ---- Creation ----

TVS2DFrm::TVS2DFrm(QWidget* parent) : QMainWindow(parent, Qt::Window)
{
    setObjectName("TVS2DFrm");
    // An accepted close destroys the object, so a plot window must be created with new, and a
    // pointer kept beyond the event loop should be a QPointer, as in WindowOptionClick.
    setAttribute(Qt::WA_DeleteOnClose);
    // The main window is the program: a plot window left open does not keep
    // it running (the main window closes every plot window first).
    setAttribute(Qt::WA_QuitOnClose, false);
    setProperty(plot_window_property, true);
    model_.busy = false;
    install_hint_width_limit();
    read_plot_window_options();
    model_.kind = 0;
    UpdateCaption();

    auto* splitter = new QSplitter(Qt::Horizontal, this);
    splitter->setObjectName("VSplitter");
    image_ = new plot_image_control(this);
    splitter->addWidget(image_);
    build_side_panel();
    splitter->addWidget(side_panel_);
    splitter->setStretchFactor(0, 1);
    splitter->setStretchFactor(1, 0);
    splitter->setSizes({800, 156});
    setCentralWidget(splitter);
    splitter->setCollapsible(1, true);
    // A closed panel is 1 pixel wide, hence the limit of 2: below it the contents are hidden and
    // the "+" button appears over the image. Dragging changes the size of the image but keeps the
    // view, so the buffer is renewed without a refit.
    connect(splitter, &QSplitter::splitterMoved, this, [this] {
        panel_contents_->setVisible(side_panel_->width() >= 2);
        open_panel_->setVisible(side_panel_->width() < 2);
        if (open_panel_->isVisible()) open_panel_->raise();
        FitImageBuffer(false);
    });
    // A child of the image control, not of the splitter, so that it lies on top of the picture and
    // can be reached when the side panel has no room for a button.
    open_panel_ = new QToolButton(image_);
    open_panel_->setObjectName("OpenPanelButton");
    open_panel_->setText("+");
    open_panel_->hide();
    connect(open_panel_, &QToolButton::clicked, this, [this] { BitBtn1Click(true); });

    build_menus();
    build_tool_bars();

    status_panel_ = new QLabel(this);
    statusBar()->addWidget(status_panel_);
    statusBar()->setFixedHeight(fontMetrics().height() + 8);

    model_.mode = 3;
    model_.view.exaggeration = 1.0;
    model_.data_file_name = "*.txt";
    // Both sides are at least 1 because a QImage of zero width or height is a null image that
    // cannot be painted on. This is a first buffer for a window without a layout; showEvent
    // replaces it when the control has its real size.
    buffer_ = QImage(std::max(1, image_->width()), std::max(1, image_->height()), QImage::Format_RGB32);
    buffer_.fill(Qt::white);
    model_.view_from_extents();
    model_.best_fit(false, buffer_.width(), buffer_.height(), pixels_per_inch());
    model_.modified = false;
    // The magnifier gets the address of the member, not a copy. FitImageBuffer assigns a new image
    // to the same member, so the address stays good for the life of the window.
    magnifier_ = new TMagFrm(image_, &buffer_);

    refit_timer_ = new QTimer(this);
    refit_timer_->setSingleShot(true);
    // An interval of 0 fires when control is back in the event loop. Starting the timer while it
    // is pending starts it over, so a burst of resize events leads to a single refit.
    refit_timer_->setInterval(0);
    connect(refit_timer_, &QTimer::timeout, this, [this] { FitImageBuffer(true); });
    build_editing();
    update_form();
    // Set once the tree exists, since refresh_layer_list uses it without a test. The direct call
    // after it fills the list for the first time.
    model_.layers.changed = [this] { refresh_layer_list(); };
    refresh_layer_list();
}

TVS2DFrm::~TVS2DFrm() = default;

QWidget* TVS2DFrm::image_control() const { return image_; }

// Takes the screen the window is on, then the primary screen, then 96. The value is rounded and
// held to at least 1, so the fitting code can divide by it.
int TVS2DFrm::pixels_per_inch() const
{
    const QScreen* s = screen() ? screen() : QGuiApplication::primaryScreen();
    return s ? std::max(1, static_cast<int>(std::lround(s->logicalDotsPerInch()))) : 96;
}

void TVS2DFrm::build_side_panel()
{
    side_panel_ = new QWidget(this);
    side_panel_->setObjectName("SidePanel");
    // The splitter cannot make a widget narrower than its minimum size. The outer panel therefore
    // has no minimum or margins, and what needs room sits in panel_contents_, which is hidden when
    // the panel is closed.
    side_panel_->setMinimumWidth(0);
    auto* outer = new QVBoxLayout(side_panel_);
    outer->setContentsMargins(0, 0, 0, 0);
    // The contents go when the panel is closed to its 1 pixel.
    panel_contents_ = new QWidget(side_panel_);
    outer->addWidget(panel_contents_);
    auto* layout = new QVBoxLayout(panel_contents_);
    layout->setContentsMargins(2, 2, 2, 2);
    auto* top = new QHBoxLayout;
    top->addWidget(new QLabel("Layers", panel_contents_), 1);
    close_panel_ = new QToolButton(panel_contents_);
    close_panel_->setObjectName("ClosePanelButton");
    close_panel_->setText("X");
    top->addWidget(close_panel_);
    layout->addLayout(top);
    layer_list_ = new QTreeWidget(panel_contents_);
    layer_list_->setObjectName("LayerTree");
    layer_list_->setHeaderHidden(true);
    layout->addWidget(layer_list_, 1);
    build_data_window(panel_contents_, layout);
    connect(close_panel_, &QToolButton::clicked, this, [this] { BitBtn1Click(false); });
}

// Builds the whole tree anew from the model rather than patching single rows. Filling it makes the
// tree emit the same change and selection signals as a user's click, and refreshing_layers_ is
// true meanwhile so that a handler can tell the two apart.
void TVS2DFrm::refresh_layer_list()
{
    // The tree shows the layer model: checked is visible, the selected
    // node is the current layer, names are edited in place.
    refreshing_layers_ = true;
    layer_list_->clear();
    for (int i = 0; i < model_.layers.count(); ++i) {
        auto* item = new QTreeWidgetItem(layer_list_, {QString::fromStdString(model_.layers.node(i).name)});
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable | Qt::ItemIsEditable);
        item->setCheckState(0, model_.layers.node(i).checked ? Qt::Checked : Qt::Unchecked);
        // The layer's id travels with the row, because neither the name, which can be edited in
        // place and may occur twice, nor the row number identifies a layer for good.
        item->setData(0, Qt::UserRole, model_.layers.node(i).id);
        if (i == model_.layers.selected()) layer_list_->setCurrentItem(item);
    }
    refreshing_layers_ = false;
}

void TVS2DFrm::build_menus()
{
    QMenuBar* bar = menuBar();
    // Connects an entry to a member function of the window and returns the action for callers that
    // keep or disable it. The default empty key sequence means no shortcut.
    auto add = [this](QMenu* m, const char* caption, auto handler, QKeySequence key = {}) {
        QAction* a = m->addAction(caption);
        a->setShortcut(key);
        connect(a, &QAction::triggered, this, handler);
        return a;
    };
    // For entries that answer with the "not available" message. The caption is copied into the
    // closure, and the action is both sender and context, so the connection ends with the action.
    auto later = [](QMenu* m, const char* caption, QKeySequence key = {}) {
        QAction* a = m->addAction(caption);
        a->setShortcut(key);
        const QString c = caption;
        QObject::connect(a, &QAction::triggered, a, [c] { report_not_available(item_name(c)); });
        return a;
    };
    auto later_all = [&](QMenu* m, std::initializer_list<const char*> captions) {
        for (const char* c : captions) later(m, c);
    };

    QMenu* file = bar->addMenu("&File");
    add(file, "&Open...", &TVS2DFrm::OpenOptionClick, QKeySequence("Ctrl+O"));
    add(file, "&Save...", &TVS2DFrm::Save1Click);
    add(file, "Save &As...", &TVS2DFrm::SaveAsClick);
    add(file, "A&ppend...", &TVS2DFrm::Append1Click);
    add(file, "O&ptions...", &TVS2DFrm::VSOptionsClick);
    file->addSeparator();
    add(file, "P&rint Setup ...", &TVS2DFrm::PrintSetupOptionClick);
    add(file, "&Print", &TVS2DFrm::PrintOptionClick, QKeySequence("Ctrl+P"));
    add(file, "Folioset ...", &TVS2DFrm::ReporterClick);
    QMenu* exports = file->addMenu("&Export");
    // The number is what BMPJpegClick receives, and it does not follow the menu order: TIFF stands
    // last but is 2, JPG is 3 and PNG is 4. Reordering the entries is harmless as long as each
    // pair stays together.
    const std::pair<const char*, int> images[] = {{"&BMP", 1}, {"&JPG", 3}, {"&PNG", 4}, {"&TIFF", 2}};
    for (const auto& [caption, kind] : images)
        connect(exports->addAction(caption), &QAction::triggered, this, [this, k = kind] { BMPJpegClick(k); });
    add(exports, "&DXF...", &TVS2DFrm::ExportDxfOptionClick);
    add(exports, "&WMF...", &TVS2DFrm::WmfExportOptionClick);
    add(exports, "&EMF...", &TVS2DFrm::EMF1Click);
    add(exports, "Vistral/3D...", &TVS2DFrm::Vistral3dClick);
    add(exports, "Paint Program...", &TVS2DFrm::PaintProgramClick);
    QMenu* imports = file->addMenu("&Import");
    add(imports, "&AGL...", &TVS2DFrm::KGLCompileClick);
    QAction* dlg = add(imports, "D&LG (USGS) ...", &TVS2DFrm::ImportDlgClick);
    // The test reads the full path of the program, folders included, and minds upper and lower
    // case. The entry stays visible but disabled when the path contains the word.
    dlg->setEnabled(!QCoreApplication::applicationFilePath().contains("VISTRAL"));
    add(imports, "&DXF (AutoCAD) ...", &TVS2DFrm::ImportDxfClick);
    add(imports, "&ESRI E00 Arc/Info ...", &TVS2DFrm::E00ArcInfo1Click);
    add(imports, "ESRI &Shape File....", &TVS2DFrm::ESRIShapeFile1Click);
    add(imports, "&Raster -> Vistral2D", &TVS2DFrm::RasterVsk1Click);
    file->addSeparator();
    add(file, "E&xit", &TVS2DFrm::ExitOptionClick);
    add(file, "&Switch to Data Window", &TVS2DFrm::Switchtodata1Click);
    add(file, "Close &Orvane", &TVS2DFrm::CloseOrvane1Click);

    QMenu* edit = bar->addMenu("&Edit");
    later(edit, "Undo", QKeySequence("Ctrl+Z"));
    add(edit, "Cut", &TVS2DFrm::Cut1Click, QKeySequence("Ctrl+X"));
    add(edit, "Copy", &TVS2DFrm::Copy1Click, QKeySequence("Ctrl+C"));
    add(edit, "Paste", &TVS2DFrm::Paste1Click, QKeySequence("Ctrl+V"));
    later(edit, "Delete", QKeySequence(Qt::Key_Delete));
    later(edit, "Select &All", QKeySequence("Ctrl+A"));
    add(edit, "&Copy Image", &TVS2DFrm::CopyImage1Click);

    QMenu* view = bar->addMenu("&View");
    add(view, "&Stretch", &TVS2DFrm::FitToWindowOptionClick);
    add(view, "&Best Fit", &TVS2DFrm::BestFit1Click);
    add(view, "&Zoom In", &TVS2DFrm::Zoom1Click);
    add(view, "Zoom &Out", &TVS2DFrm::ZoomOutButtonClick);
    later(view, "&Pan");
    add(view, "&Vertical Exaggeration...", &TVS2DFrm::ExaggerationButtonClick);
    later_all(view, {"Set &Diagram Extents...", "Make All Objects &Visible"});

    QMenu* draw = bar->addMenu("&Draw");
    later_all(draw->addMenu("&Point Types"), {"&Circle", "&Symbol", "&Text"});
    later_all(draw->addMenu("&Line Types"), {"&Line", "&Polyline", "&Rectangle", "Poly&gon"});
    later_all(draw->addMenu("&Insert"), {"&Scalebar", "&TextTable", "&Hydro-Stratigraphy Legend", "&Lithology Legend",
                                         "St&ratigraphy Legend", "&Well Construction Legend", "&Color Legend",
                                         "&Image", "&Grid"});
    later(draw, "&New Layer");
    // update_form sets the check mark from the editor's state without testing this pointer, so the
    // action has to exist before update_form runs with an editor.
    edit_vertices_ = new QAction("Edit Vertices", this);
    edit_vertices_->setCheckable(true);

    QMenu* measure = bar->addMenu("&Measure");
    measure->setObjectName("MeasureMenu");
    // The number is the tool mode given to select_measurement_tool, 6 to 9, one for each kind of
    // measurement; the second argument is 0 here because the mode alone names the tool.
    const std::pair<const char*, int> measures[] = {{"&Bearing", 6}, {"&Distance", 7}, {"Pe&rimeter", 8}, {"&Area", 9}};
    for (const auto& [caption, mode] : measures)
        connect(measure->addAction(caption), &QAction::triggered, this, [this, m = mode] { select_measurement_tool(m, 0); });
    add(measure, "&Options", &TVS2DFrm::MeasurementOptionsClick);
    QMenu* digitize = bar->addMenu("Digiti&ze");
    digitize->setObjectName("DigitizeMenu");
    // Digitizing has the one mode 10, and the second argument says what is digitized: 1 for
    // points, 3 for a line, 4 for a polyline, 5 for a polygon. The numbers have a gap at 2, so
    // they cannot be taken from the menu position.
    const std::pair<const char*, int> kinds[] = {{"&Points", 1}, {"&Line", 3}, {"Pol&yline", 4}, {"Poly&gon", 5}};
    for (const auto& [caption, kind] : kinds)
        connect(digitize->addAction(caption), &QAction::triggered, this, [this, k = kind] { select_measurement_tool(10, k); });
    add(digitize, "&Options", &TVS2DFrm::MeasurementOptionsClick);
    QMenu* utilities = bar->addMenu("&Utilities");
    add(utilities, "&Annotate Border", &TVS2DFrm::Annotate1Click);
    add(utilities, "&Legend...", &TVS2DFrm::LegendClick);
    add(utilities, "&Rescale ...", &TVS2DFrm::RescaleOptionClick);
    QMenu* clip = utilities->addMenu("&Clip");
    add(clip, "&Clip...", &TVS2DFrm::Clip1Click);
    later(clip, "Clip with Mouse");
    add(utilities, "&Degrees to UTM...", &TVS2DFrm::DegreestoUTM1Click);
    add(utilities, "&UTM to Degrees...", &TVS2DFrm::UTMtoDegrees1Click);
    QMenu* data = bar->addMenu("Da&ta");
    data->setObjectName("DataMenu");
    add(data, "&Save...", &TVS2DFrm::SaveDataClick);
    add(data, "&New", &TVS2DFrm::NewDataButtonClick);
    add(data, "&Copy all data to clipboard.", &TVS2DFrm::CopyDataButtonClick);
    add(data, "Copy &numeric data to clipboard.", &TVS2DFrm::CopyNumericButtonClick);
    add(data, "Create diagram based on contents of data window.", &TVS2DFrm::CreateDiagramButtonClick);
    add(data, "Append contents of data window to current diagram.", &TVS2DFrm::AppendDataButtonClick);

    window_menu_ = bar->addMenu("&Window");
    add(window_menu_, "&Tile", &TVS2DFrm::TileOptionClick);
    // This must remain the last fixed entry: WindowOptionClick deletes everything that follows it
    // each time the menu opens. A new fixed entry belongs above this one.
    data_window_item_ = add(window_menu_, "Data Window", &TVS2DFrm::Switchtodata1Click);
    // The list of windows is made when the menu is about to open, so plot windows need not tell
    // each other when they open, close or change their title.
    connect(window_menu_, &QMenu::aboutToShow, this, &TVS2DFrm::WindowOptionClick);

    QAction* help = bar->addAction("&Help");
    connect(help, &QAction::triggered, this, &TVS2DFrm::Help1Click);

    QMenu* beta = bar->addMenu("Beta");
    magnifier_item_ = add(beta, "Magnifier", &TVS2DFrm::Magnifier1Click, QKeySequence("Ctrl+M"));
}

void TVS2DFrm::build_tool_bars()
{
    QToolBar* upper = addToolBar("Main");
    upper->setObjectName("UpperToolBar");
    // The tool bar counterpart of the menu helper: the short text is the button's face, and the
    // hint is shown through the width-limiting filter.
    auto button = [this](QToolBar* bar, const char* text, const char* hint, auto handler) {
        QAction* a = bar->addAction(text);
        a->setToolTip(hint);
        connect(a, &QAction::triggered, this, handler);
        return a;
    };
    auto later = [](QToolBar* bar, const char* text, const char* name) {
        QAction* a = bar->addAction(text);
        a->setToolTip(name);
        const std::string n = name;
        QObject::connect(a, &QAction::triggered, a, [n] { report_not_available(n); });
    };
    button(upper, "Mag", "Magnify: Enlarge a portion of the display.", &TVS2DFrm::Magnifier1Click);
    later(upper, "Clip", "Clip with Mouse");
    button(upper, "Open", "Open and plot graphic file.", &TVS2DFrm::OpenOptionClick);
    button(upper, "Save", "Save current graphic file.", &TVS2DFrm::Save1Click);
    button(upper, "Print", "Print", &TVS2DFrm::PrintOptionClick);
    button(upper, "Main", "Return to data management window.", &TVS2DFrm::Switchtodata1Click);
    button(upper, "Fit", "Best fit in window.", &TVS2DFrm::BestFit1Click);
    button(upper, "Stretch", "Stretch", &TVS2DFrm::FitToWindowOptionClick);
    button(upper, "Zoom+", "Zoom In", &TVS2DFrm::Zoom1Click);
    button(upper, "Zoom-", "Zoom Out", &TVS2DFrm::ZoomOutButtonClick);
    later(upper, "Pan", "Pan");
    button(upper, "Save As", "Save As", &TVS2DFrm::SaveAsClick);

    QToolBar* drawing = addToolBar("Drawing");
    drawing->setObjectName("DrawingToolBar");
    QAction* edit = drawing->addAction("Edit");
    edit->setToolTip("Edit mode");
    connect(edit, &QAction::triggered, this, [this] {
        // FinishMeasurement runs while the mode still holds the number of the old tool. After that
        // the zoom flag and the mode are reset together, and update_form shows the result.
        FinishMeasurement();
        zoom_mode_ = false;
        model_.mode = 3;
        update_form();
    });
    later(drawing, "Point", "Point types");
    later(drawing, "Line", "Line types");
    later(drawing, "Insert", "Insert");
    later(drawing, "Measure", "Measure");
    later(drawing, "Digitize", "Digitize");
    ve_panel_ = new QToolButton(drawing);
    ve_panel_->setObjectName("VEPanel");
    drawing->addWidget(ve_panel_);
    connect(ve_panel_, &QToolButton::clicked, this, &TVS2DFrm::ExaggerationButtonClick);
}

// Brings the exaggeration button, the status word, the vertex check mark and the data window in
// line with the model. The exaggeration button is used untested, so build_tool_bars must have run;
// the editor and the data header may still be null while the window is being built.
void TVS2DFrm::update_form()
{
    ve_panel_->setText(QString::fromStdString(exaggeration_panel_text(model_.view.exaggeration)));
    if (editor_) {
        show_status_word();
        edit_vertices_->setChecked(editor_->edit_vertices_checked());
    }
    if (data_header_) update_data_window();
}

void TVS2DFrm::show_status_word()
{
    const QString text = QString::fromStdString(editor_->status_word());
    status_panel_->setText(text);
    // The panel is as wide as its word plus one font height on either side: a word of 40 pixels in
    // a 12 pixel font gives 40 + 2 * 12 = 64. It is set anew for each word.
    const int font_height = QFontInfo(status_panel_->font()).pixelSize();
    status_panel_->setFixedWidth(status_panel_->fontMetrics().horizontalAdvance(text) + 2 * std::abs(font_height));
}

QString TVS2DFrm::status_text() const { return status_panel_->text(); }

// ---- Files ----

void TVS2DFrm::UpdateCaption() { setWindowTitle(QString::fromStdString(model_.caption())); }

void TVS2DFrm::LoadPlot(const std::string& file_name, bool keep_file)
{
    zoom_mode_ = false;
    // An io_error converts to true when something failed. A failed load is reported and nothing is
    // fitted or redrawn, but the layer list and the title are still renewed so that they agree
    // with whatever the model now holds.
    if (io_error failure = model_.load_plot(file_name, keep_file)) {
        show_io_error(failure);
        refresh_layer_list();
        UpdateCaption();
        return;
    }
    model_.best_fit(false, buffer_.width(), buffer_.height(), pixels_per_inch());
    Redraw();
    refresh_layer_list();
    UpdateCaption();
}

void TVS2DFrm::OpenOptionClick()
{
    // The zoom and the current tool are dropped before the dialog appears, so the window is back
    // in mode 3 even if the user cancels.
    zoom_mode_ = false;
    model_.mode = 3;
    update_form();
    // choose_plot_to_open decides which of the two dialogs it needs: one picks an existing file,
    // the other a .vs6 name for a converted plot. An empty result means that there is nothing to
    // load.
    open_plot_dialogs dialogs;
    dialogs.choose_file = [](std::string& chosen) {
        option_file_chooser c;
        c.kind = option_file_chooser::mode::open_file;
        c.title = "Open";
        c.filter = open_filter;
        c.default_extension = "vs6";
        c.help_context = 707;
        c.must_exist = true;
        return run_file_chooser(c, chosen) && !chosen.empty();
    };
    dialogs.choose_converted_name = [](std::string& chosen) { return choose_vs6_to_save("", vs6_filter, chosen); };
    const std::string file = choose_plot_to_open(dialogs);
    if (!file.empty()) {
        model_.delete_file_on_close = false;  // the user's own file
        LoadPlot(file, false);
    }
}

void TVS2DFrm::Save1Click()
{
    if (save_needs_new_name(model_.file_name)) return SaveAsClick();
    const io_error failure = model_.save_to(model_.file_name);
    // A failed save leaves the plot marked as modified, so the changes still count as unsaved.
    model_.modified = static_cast<bool>(failure);
    if (failure) show_io_error(failure);
}

void TVS2DFrm::SaveAsClick()
{
    if (model_.plot.Count() == 0) {
        default_beep();
        show_error_screen(0, "No Vistral file has been loaded.");
        return;
    }
    std::string chosen;
    if (!choose_vs6_to_save("", vs6_filter, chosen)) return;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const io_error failure = model_.save_to(chosen);
    // Override cursors are stacked, so each set needs its restore. It comes before the error
    // message, which would otherwise appear under the wait cursor.
    QApplication::restoreOverrideCursor();
    if (failure) {
        show_io_error(failure);
    } else {
        // A handed-over temporary saved under a name of the user's stays
        // where it was until the window closes.
        if (chosen == model_.file_name) model_.delete_file_on_close = false;
        else model_.delete_temporary_after_query();
        // The name changes after the branch above, which has to compare the choice with the old
        // name. After a failure neither the name nor the modified flag is touched.
        model_.file_name = chosen;
        model_.modified = false;
        UpdateCaption();
    }
    status_done();
}

bool TVS2DFrm::FormCloseQuery()
{
    return run_close_query(model_, [](std::string& chosen) {
        // The chooser takes the initial name by reference and writes its answer to chosen. The
        // copy keeps the two apart, as they would otherwise be the same string.
        const std::string initial = chosen;
        return choose_vs6_to_save(initial, close_save_filter, chosen);
    });
}

// The query comes first: if it returns false the event is ignored, and the window, its file and
// the magnifier stay as they are. The temporary file is dealt with once the close is certain.
void TVS2DFrm::closeEvent(QCloseEvent* e)
{
    if (!FormCloseQuery()) {
        e->ignore();
        return;
    }
    model_.delete_temporary_at_close();
    magnifier_->hide();
    e->accept();
}

// Goes through closeEvent like the window's own close button, so the query about unsaved changes
// is not bypassed.
void TVS2DFrm::ExitOptionClick() { close(); }

void TVS2DFrm::Switchtodata1Click()
{
    for (QWidget* w : QApplication::topLevelWidgets())
        if (!w->property(plot_window_property).toBool() && dynamic_cast<QMainWindow*>(w) && w->isVisible()) {
            // Raising a minimized window does not open it, so it is restored first. The search
            // ends at the first visible main window that is not a plot window.
            if (w->isMinimized()) w->showNormal();
            w->raise();
            w->activateWindow();
            return;
        }
}

void TVS2DFrm::CloseOrvane1Click()
{
    if (reminders_setting() &&
        message_dialog(dialog_kind::confirmation, "Do you want to close the entire program?",
                       dialog_button::yes | dialog_button::no, dialog_result::no) != dialog_result::yes)
        return;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (!w->property(plot_window_property).toBool() && dynamic_cast<QMainWindow*>(w) && w->isVisible()) {
            // Queued, so the close runs after this handler has returned. The main window closes
            // the plot windows too, and a direct call could destroy this window in the middle of
            // its own menu command.
            QMetaObject::invokeMethod(w, "close", Qt::QueuedConnection);
            return;
        }
    // Reached when no main window is visible; then every window is asked to close, again after
    // this handler has returned.
    QMetaObject::invokeMethod(qApp, "closeAllWindows", Qt::QueuedConnection);
}

void TVS2DFrm::Help1Click() { show_help_contents(); }

void TVS2DFrm::WindowOptionClick()
{
    const QList<QAction*> items = window_menu_->actions();
    // The number of fixed entries, counted up to and including the data window item: with Tile at
    // 0 and Data Window at 1 it is 2, and removal starts at index 2. The loop walks a copy of the
    // action list, so removing entries does not shift the indexes.
    const int keep = static_cast<int>(items.indexOf(data_window_item_)) + 1;
    for (int i = keep; i < items.size(); ++i) {
        window_menu_->removeAction(items[i]);
        delete items[i];
    }
    int k = 0;
    for (TVS2DFrm* w : plot_windows()) {
        if (w == this) continue;
        // The window may be gone by the time its entry is chosen; the QPointer is null then and
        // the entry does nothing.
        QPointer<TVS2DFrm> target = w;
        // The digit is a running count of the other windows, starting at 1, and serves as the
        // keyboard mnemonic. It need not equal the window's own number.
        window_menu_->addAction("&" + QString::number(++k) + " " + w->windowTitle(), this, [target] {
            if (!target) return;
            if (target->isMinimized()) target->showNormal();
            target->raise();
            target->activateWindow();
        });
    }
}

void TVS2DFrm::TileOptionClick()
{
    const QList<TVS2DFrm*> windows = plot_windows();
    const QRect a = work_area();
    // One cell per window, matched by index, so the windows are laid out in the order of their
    // numbers.
    const std::vector<window_rect> cells =
        tile_windows(static_cast<int>(windows.size()), {a.x(), a.y(), a.width(), a.height()});
    for (int i = 0; i < windows.size(); ++i) {
        TVS2DFrm* w = windows[i];
        const window_rect& r = cells[static_cast<size_t>(i)];
        // A maximized or minimized window has to become normal before its frame is measured and it
        // is moved into the cell.
        if (w->isMinimized() || w->isMaximized()) w->showNormal();
        // The cell is the whole window, its frame included.
        const QSize frame = w->frameGeometry().size() - w->geometry().size();
        w->move(r.left, r.top);
        w->resize(r.width - frame.width(), r.height - frame.height());
        w->FitImageBuffer(true);
        w->raise();
    }
}

void TVS2DFrm::VSOptionsClick()
{
    // When this returns false nothing is read again and the picture stays; otherwise the options
    // are fetched anew before the redraw that uses them.
    if (!show_menu_options("VS2D_OPTIONS")) return;
    read_plot_window_options();
    Redraw();
}

void TVS2DFrm::ReporterClick() { run_program(report_designer_executable()); }

void TVS2DFrm::PrintOptionClick()
{
    if (model_.plot.Count() == 0) {
        default_beep();
        show_error_screen(0, "No Vistral file has been loaded.");
        return;
    }
    // The dialog works from a temporary file holding the plot as it stands now, changes not yet
    // saved included. The file must last until the dialog has returned; a failure to remove it
    // afterwards is ignored.
    const std::string temp = make_temp_file_name("~PRNT");
    if (io_error failure = model_.save_to(temp)) {
        show_io_error(failure);
        return;
    }
    show_print_scaling_dialog(temp, model_.view.keep_aspect);
    std::error_code ec;
    std::filesystem::remove(temp, ec);
    // With drawn set, a first activation that follows does not fit the view again in FormActivate.
    model_.drawn = true;
    show();
}

// ---- View ----

void TVS2DFrm::Redraw()
{
    // The window is disabled while the model draws, so no input reaches it in a half-drawn state.
    // The drawing goes to buffer_; the update calls then merely schedule the painting of the image
    // and of a visible magnifier. Cursor and enabled state have to be put back at the end.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    setEnabled(false);
    model_.redraw(buffer_, pixels_per_inch(), model_.mode == 4);
    image_->update();
    if (magnifier_->isVisible()) magnifier_->update();
    update_form();
    setEnabled(true);
    UpdateCaption();
    QApplication::restoreOverrideCursor();
    status_done();
}

// Sets the view for the present buffer size and draws nothing; the caller follows with Redraw.
void TVS2DFrm::fit_view(bool best_fit)
{
    if (best_fit) model_.best_fit(false, buffer_.width(), buffer_.height(), pixels_per_inch());
    else model_.stretch(buffer_.width(), buffer_.height(), pixels_per_inch());
}

// Does nothing if the size is unchanged, which makes it cheap to call from every place that may
// have moved the image's edges. With refit the view is fitted to the new size, keeping the aspect
// or stretching as the model says; without it the view stays and is drawn again.
void TVS2DFrm::FitImageBuffer(bool refit)
{
    const QSize size(std::max(1, image_->width()), std::max(1, image_->height()));
    if (buffer_.size() == size) return;
    buffer_ = QImage(size, QImage::Format_RGB32);
    buffer_.fill(Qt::white);
    if (refit) fit_view(model_.view.keep_aspect);
    Redraw();
}

void TVS2DFrm::showEvent(QShowEvent* e)
{
    QMainWindow::showEvent(e);
    // After the base class has handled the event the image control has its laid-out size, so the
    // buffer made in the constructor can be replaced.
    FitImageBuffer(true);
    // Needed on its own because FitImageBuffer returns without a redraw, and so without
    // update_form, when the size already fits.
    update_form();
}

void TVS2DFrm::resizeEvent(QResizeEvent* e)
{
    QMainWindow::resizeEvent(e);
    // One refit after the resize settles, not one per event.
    if (isVisible()) refit_timer_->start();
}

void TVS2DFrm::changeEvent(QEvent* e)
{
    QMainWindow::changeEvent(e);
    // Qt sends this event on losing activation as well as on gaining it, so the window has to
    // check that it is the active one.
    if (e->type() == QEvent::ActivationChange && isActiveWindow()) FormActivate();
    if (e->type() == QEvent::WindowStateChange && isVisible()) refit_timer_->start();
}

// Acts on the first activation alone. A named file not yet drawn gets its view from the plot's
// extents, is fitted and drawn. The flag is set even when there was nothing to draw, so later
// activations leave the user's view alone.
void TVS2DFrm::FormActivate()
{
    if (model_.activated) return;
    if (!model_.file_name.empty() && !model_.drawn) {
        model_.view_from_extents();
        fit_view(model_.view.keep_aspect);
        Redraw();
    }
    model_.activated = true;
}

void TVS2DFrm::BestFit1Click()
{
    model_.best_fit_command(buffer_.width(), buffer_.height(), pixels_per_inch());
    Redraw();
}

void TVS2DFrm::FitToWindowOptionClick()
{
    model_.stretch_command(buffer_.width(), buffer_.height(), pixels_per_inch());
    Redraw();
}

void TVS2DFrm::Zoom1Click()
{
    editor_->zoom_toggle();
    // The editor switches the model's mode on or off; the flag is read back from it and is true in
    // mode 1, so the two cannot drift apart.
    zoom_mode_ = model_.mode == 1;
}

void TVS2DFrm::ZoomOutButtonClick()
{
    model_.zoom_out_command(buffer_.width(), buffer_.height(), pixels_per_inch());
    Redraw();
}

// The corners are in pixels of the buffer, whose size is passed along for the conversion. If the
// model turns the rectangle down, nothing is redrawn; otherwise drawn is cleared first, as the
// picture no longer matches the view.
void TVS2DFrm::ZoomToRect(const QPoint& start, const QPoint& current)
{
    if (!model_.view.zoom_to_rect(start.x(), start.y(), current.x(), current.y(), buffer_.width(), buffer_.height(),
                                  pixels_per_inch()))
        return;
    model_.drawn = false;
    Redraw();
}

void TVS2DFrm::ExaggerationButtonClick()
{
    // The dialog works on a local copy, and the model takes the value through set_exaggeration,
    // which also receives the buffer size and resolution.
    double ve = model_.view.exaggeration;
    show_exaggeration_dialog(ve, this);
    model_.set_exaggeration(ve, buffer_.width(), buffer_.height(), pixels_per_inch());
    Redraw();
    update_form();
}

// Copies the off-screen picture at its present pixel size; the rubber shapes are painted over it
// on the control and are not part of it.
void TVS2DFrm::CopyImage1Click() { QGuiApplication::clipboard()->setImage(buffer_); }

void TVS2DFrm::Magnifier1Click()
{
    magnifier_->setVisible(!magnifier_->isVisible());
    if (magnifier_->isVisible()) magnifier_->raise();
}

void TVS2DFrm::BitBtn1Click(bool open)
{
    auto* splitter = static_cast<QSplitter*>(centralWidget());
    const int total = splitter->width();
    const int panel = open ? 156 : 1;
    // The contents are hidden before the sizes are set, since their minimum width would keep the
    // panel from shrinking. In a splitter 900 wide closing asks for 899 and 1, opening for 744 and
    // 156.
    panel_contents_->setVisible(open);
    splitter->setSizes({std::max(1, total - panel), panel});
    open_panel_->setVisible(!open);
    if (!open) {
        // Placed at the upper right of the image after the splitter has its new sizes: with an
        // image 899 wide and a button 20 wide, x is 877. It is held to 0 or more for a very narrow
        // image.
        open_panel_->move(std::max(0, image_->width() - open_panel_->width() - 2), 0);
        open_panel_->raise();
    }
    FitImageBuffer(false);
}

// ---- The entry of the other subsystems ----

TVS2DFrm* show_plot_window(const std::string& file_name, double width_fraction, double height_fraction,
                           double exaggeration, bool delete_file_on_close)
{
    // In batch mode the 2D_DISPLAY setting decides whether a window appears. If it is off the
    // result is null, so callers must test it before use.
    if (batch_mode && !read_setting_boolean("GENERAL", "2D_DISPLAY")) return nullptr;
    // The window deletes itself on closing; the returned pointer does not pass ownership to the
    // caller.
    auto* w = new TVS2DFrm;
    plot_window_model& m = w->model();
    m.file_name = file_name;
    m.delete_file_on_close = delete_file_on_close;
    const QRect area = work_area();
    // The fractions are of the work area and the result is rounded: 0.75 of a width of 1024 gives
    // 768.
    w->resize(static_cast<int>(std::nearbyint(area.width() * width_fraction)),
              static_cast<int>(std::nearbyint(area.height() * height_fraction)));
    // Zero or a negative value keeps the 1.0 set by the constructor.
    if (exaggeration > 0) m.view.exaggeration = exaggeration;
    m.view.keep_aspect = true;
    if (plot_window_file_exists(file_name)) {
        // The plot is loaded straight into the model, without LoadPlot and its redraw, because the
        // window has no final size yet; showing it fits and draws. A failed load is reported and
        // the window still opens, as it does when the file is not there.
        if (io_error failure = m.plot.LoadFromFile(file_name, false)) show_io_error(failure);
        m.view_from_extents();
    }
    w->UpdateCaption();
    // File name, exaggeration and keep_aspect must be set by now: showing the window runs the
    // first fit and may activate it, and both read them.
    w->show();
    return w;
}

// The form without a result that the routine table holds. is_handed_over_plot decides from the
// name whether the file is to be deleted when the window closes.
void show_plot_file(const std::string& file, double width_fraction, double height_fraction, double exaggeration)
{
    show_plot_window(file, width_fraction, height_fraction, exaggeration, is_handed_over_plot(file));
}

// Puts show_plot_file in the routine table, so that other subsystems can open a plot through the
// table without including this window. It has to run before the first such call.
void register_plot_window() { register_routine(routine::show_plot_window, &show_plot_file); }
