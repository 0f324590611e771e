/*
 * Builds the viewer's main window and connects the scene, the view, the settings and the dialogs.
 * FormCreate makes the widgets and hooks, gl_setup prepares the OpenGL context when the panel
 * reports it ready, and the first show event runs FormShow, which applies stored settings and
 * opens the command-line files. The tree widget mirrors scene_.tree by node address, so a change
 * of nodes is followed by rebuild_tree_view. Drawing goes through FormPaint, which obeys
 * stop_redraw_ unless Redraw has set render_requested_. FormClose stores the settings before it
 * clears the scene.
 */
#include "viewer/window/ui/main_window.h"

#include <GL/gl.h>
#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QClipboard>
#include <QCloseEvent>
#include <QComboBox>
#include <QColorDialog>
#include <QDialog>
#include <QIcon>
#include <QPixmap>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QListWidget>
#include <QMenuBar>
#include <QProgressBar>
#include <QPushButton>
#include <QRubberBand>
#include <QTimer>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QScreen>
#include <QSplitter>
#include <QStatusBar>
#include <QTextBrowser>
#include <QToolBar>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <algorithm>
#include <filesystem>

#include "core/globals.h"
#include "core/message_box.h"
#include "core/number_text.h"
#include "viewer/scene/grid_objects.h"
#include "viewer/scene/legends.h"
#include "viewer/scene/scene_services.h"
#include "viewer/scene/tag_text_reader.h"
#include "viewer/scene/xml_scene_reader.h"
#include "viewer/scene/xml_scene_writer.h"
#include "viewer/window/ui/gl_panel.h"
#include "viewer/window/ui/option_dialogs.h"
#include "viewer/window/ui/walls_dialogs.h"
#include "viewer/scene/solid_models.h"
#include <QStyledItemDelegate>
#include <QPainter>
#include <QDragMoveEvent>
#include <QDropEvent>
#include "viewer/window/ui/history_list.h"
#include "viewer/window/ui/gl_fonts.h"
#include "viewer/window/ui/flat_text_fonts.h"
#include "viewer/scene/flat_objects.h"
#include "viewer/window/ui/scene_zip.h"
#include "viewer/window/ui/tree_icons.h"
#include "viewer/window/ui/view_renderer.h"
#include "viewer/window/ui/viewer_ui_services.h"
#include "viewer/window/viewer_temp_files.h"
#include "viewer/window/viewer_window_services.h"
#include "widgets/editor_platform.h"

namespace fs = std::filesystem;

const char* const viewer_application_title = "Vistral3D2006";
// While this is set, AskSaveChanges and New1Click skip the save question. FormShow reads it from
// the settings and FormClose writes it back.
bool g_demo_mode = false;

namespace {

std::string name_part(const std::string& path) { return fs::path(path).filename().string(); }

// A relative path is resolved against the working directory first, so the result can be compared
// with other folders. If that fails, the parent of the path as given is returned.
std::string folder_of(const std::string& path)
{
    std::error_code ec;
    const fs::path absolute = fs::absolute(fs::path(path), ec);
    return (ec ? fs::path(path) : absolute).parent_path().string();
}

// The error_code overload does not throw, so an unreadable or missing path simply gives false, as
// does an empty one.
bool is_file(const std::string& path)
{
    std::error_code ec;
    return !path.empty() && fs::is_regular_file(path, ec);
}

// Walks the tree widget until an item holds this node's address, so the cost grows with the tree.
// Null comes back when the node has no item, for instance before the rebuild that follows an
// insertion.
QTreeWidgetItem* item_for(QTreeWidget* tree, const scene_node* node)
{
    for (QTreeWidgetItemIterator it(tree); *it != nullptr; ++it)
        if ((*it)->data(0, Qt::UserRole).value<void*>() == node) return *it;
    return nullptr;
}

// The item holds a bare pointer and does not own the node. Once a node is deleted its item must
// not be asked again, which is why deletions are followed by rebuild_tree_view.
scene_node* node_of(QTreeWidgetItem* item)
{
    return item != nullptr ? static_cast<scene_node*>(item->data(0, Qt::UserRole).value<void*>()) : nullptr;
}

// The order of the entries matters: Open1Click hands the filter index to OpenScene as its type,
// where 1 forces XML, 2 forces V3D and 3 leaves the choice to the file extension.
const char* const open_filter = "Quenmark XML (*.xml)|*.xml|Quenmark 3D (*.v3d)|*.v3d|All Files (*.*)|*.*";
const char* const save_filter = "Vistral3D XML (*.xml)|*.xml|All Files (*.*)|*.*";

// The dock of the option dialogs is as wide as this.
const int dock_width = 330;

// The scene tree: drags start only below the Data node and drops are
// handed to the window, which moves the scene node by its rules.
class scene_tree_widget : public QTreeWidget {
public:
    using QTreeWidget::QTreeWidget;
    // These three callbacks hold the window's rules, so the widget itself knows nothing of the
    // scene. An unset can_drag stops drags, an unset can_drop refuses targets, and an unset
    // dropped makes a drop do nothing.
    std::function<bool(QTreeWidgetItem* source)> can_drag;
    std::function<bool(QTreeWidgetItem* target)> can_drop;
    std::function<void(QTreeWidgetItem* source, QTreeWidgetItem* target)> dropped;

protected:
    void startDrag(Qt::DropActions actions) override
    {
        if (can_drag && can_drag(currentItem())) QTreeWidget::startDrag(actions);
    }
    void dragMoveEvent(QDragMoveEvent* event) override
    {
        // The base class runs first, for its own drag handling such as the drop indicator. Its
        // verdict on the event is then replaced by that of can_drop.
        QTreeWidget::dragMoveEvent(event);
        QTreeWidgetItem* target = itemAt(event->position().toPoint());
        if (target != nullptr && can_drop && can_drop(target)) event->acceptProposedAction();
        else event->ignore();
    }
    void dropEvent(QDropEvent* event) override
    {
        QTreeWidgetItem* target = itemAt(event->position().toPoint());
        QTreeWidgetItem* source = currentItem();
        // IgnoreAction tells Qt's drag code that nothing was moved, so it does not remove the
        // source row itself. The base dropEvent is not called either: the scene tree is changed by
        // the callback and the items are rebuilt from it.
        event->setDropAction(Qt::IgnoreAction);
        event->accept();
        if (target != nullptr && source != nullptr && dropped) dropped(source, target);
    }
};

// Legend-item rows: a swatch in the item's colour and its name.
class legend_item_delegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        const auto* node = static_cast<const scene_node*>(index.data(Qt::UserRole).value<void*>());
        // Rows other than legend items, and nodes without an object, are painted the normal way.
        // The kind is tested before the static_cast below, which has no check of its own.
        if (node == nullptr || !node->object || node->object->Kind != scene_kind::legend_item || node->level() < 1) {
            QStyledItemDelegate::paint(painter, option, index);
            return;
        }
        // The colour is packed with red in the low byte: 0xFF8040 gives red 64, green 128 and blue
        // 255.
        const int32_t c = static_cast<const T3DLegendItem*>(node->object.get())->Value;
        const QColor colour(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF);
        const QRect row = option.rect;
        const int side = row.height() - 2;
        const QRect swatch(row.left() + 1, row.top() + 1, side, side);
        painter->save();
        if (option.state & QStyle::State_Selected) painter->fillRect(row, option.palette.highlight());
        painter->fillRect(swatch, colour);
        painter->setPen(colour);
        // With a one-pixel pen drawRect covers one pixel more to the right and below than its
        // rectangle, so the rectangle is shrunk by one to keep the frame on the swatch.
        painter->drawRect(swatch.adjusted(0, 0, -1, -1));
        painter->setPen(option.palette.color(option.state & QStyle::State_Selected ? QPalette::HighlightedText
                                                                                    : QPalette::Text));
        // The text starts 4 pixels after the swatch's last column. For a row of 200 by 18 the side
        // is 16, so the text begins at 20, is 179 wide and stops one pixel before the row's end.
        painter->drawText(QRect(swatch.right() + 4, row.top(), row.width() - side - 5, row.height()),
                          Qt::AlignVCenter | Qt::AlignLeft, QString::fromStdString(node->object->Name));
        painter->restore();
    }
};

} // namespace

// An empty result means that no warning is needed, which is so from 16 bits upwards. A depth of 8
// reads "8 bit (256 Colors)", while one outside the list, such as 2, reads "2bit (unknown)".
std::string color_depth_warning(int bits)
{
    if (bits >= 16) return {};
    std::string depth;
    switch (bits) {
    case 1: depth = "1 bit (B/W)"; break;
    case 4: depth = "4 bit (16 Colors)"; break;
    case 8: depth = "8 bit (256 Colors)"; break;
    default: depth = std::to_string(bits) + "bit (unknown)"; break;
    }
    return "Your display is set for " + depth + " and may not display correctly.\r\n\r\n"
           "Reset your display to 16, 24 or 32 bit color for better results.";
}

// The parts are joined without a separator, so program_folder has to end in one for the page to be
// found.
std::string viewer_help_file() { return program_folder + "Help/Vistrex3D2006.htm"; }

// The parameters are only stored here. They are opened at the end of the first FormShow, when the
// settings and the tree are ready.
TVistral3D::TVistral3D(const QStringList& parameters, QWidget* parent) : QMainWindow(parent), parameters_(parameters)
{
    setObjectName("Vistral3D");
    FormCreate();
}

// The hooks are global and several of them capture this window, so they are cleared here. A call
// after the window's end would otherwise reach a destroyed object.
TVistral3D::~TVistral3D()
{
    viewer_window_hooks().status_text = nullptr;
    scene_hooks().show_xml_errors = nullptr;
    grid_hooks() = grid_services{};
    legend_hooks().pattern_table = nullptr;
}

// The order of the steps counts: build_menus hangs the popup on the tree made by build_panels, the
// status hook writes to the label made by build_status_bar, and the settings object must exist
// before the number format and the lights are read from it.
void TVistral3D::FormCreate()
{
    // 1. The help page.
    help_file_ = viewer_help_file();
    if (!is_file(help_file_)) {
        message_box(dialog_kind::warning, "The Application Help File [" + help_file_ + "] is missing.");
        // An empty name records that the page is missing, and Contents1Click tests for it later
        // instead of looking at the disk again.
        help_file_.clear();
    }
    build_panels();
    build_menus();
    build_tool_bar();
    build_status_bar();
    // 3. The colour depth.
    if (QScreen* screen = QGuiApplication::primaryScreen()) {
        const std::string warning = color_depth_warning(screen->depth());
        if (!warning.empty()) message_box(dialog_kind::warning, warning);
    }
    // 4.
    StatusLbl->clear();
    stop_redraw_ = false;
    viewer_window_hooks().status_text = [this](const std::string& text) {
        StatusLbl->setText(QString::fromStdString(text));
    };
    scene_hooks().show_xml_errors = &show_xml_errors;
    // The grids and legends coloured by the scene's pattern tables.
    const auto tables = [this](int type) -> const TPatternList* { return &scene_.pattern_list(type); };
    grid_hooks().pattern_table = tables;
    grid_hooks().show_statistics = &show_statistics_report;
    legend_hooks().pattern_table = tables;
    // 5. The settings, the number format and the driver choice.
    settings_ = std::make_unique<TRegistryIniFile>("Vistral3D");
    apply_number_format_setting(*settings_);
    generic_ = settings_->ReadBool("OpenGL", "Generic", true);
    // 6.
    current_folder_ = program_folder;
    scene_.saved = true;
    // The word "untitled" is the mark of a scene without a file. UpdateCaption, AskSaveChanges and
    // Save1Click look for it in the name, so another word here would make Save write to a file of
    // that name.
    scene_.file_name = "untitled";
    // 9. The lights.
    load_light_settings(*settings_);
    setWindowTitle("Vistral3D");
    g_world_extent.scale = 1.0;
    extent_reset_default(g_world_extent);
    rebuild_tree_view();
}

// Builds the splitter with the OpenGL panel on one side and the tree above the linked file list on
// the other. The panel's events are handed to the window as callbacks, so the view logic stays out
// of the panel.
void TVistral3D::build_panels()
{
    MainSplitter = new QSplitter(Qt::Horizontal, this);
    OpenGL = new TGLPanel(MainSplitter);
    OpenGL->setObjectName("OpenGL");
    OpenGL->pfdFlags = TPFDFlag::DoubleBuffer | TPFDFlag::Draw_To_Window | TPFDFlag::Support_OpenGL |
                       TPFDFlag::Generic_Format | TPFDFlag::Generic_Accelerated;
    OpenGL->ClearRed = OpenGL->ClearGreen = OpenGL->ClearBlue = 0.7f;
    OpenGL->prxNear = -25;
    OpenGL->prxFar = 25;
    OpenGL->RegistryName = "Vistral3D";
    OpenGL->OnPaint = [this] { FormPaint(); };
    OpenGL->OnContextReady = [this] { gl_setup(); };
    OpenGL->OnMouseDown = [this](QMouseEvent* event) { FormMouseDown(event); };
    OpenGL->OnMouseMove = [this](QMouseEvent* event) { FormMouseMove(event); };
    OpenGL->OnMouseUp = [this](QMouseEvent* event) { FormMouseUp(event); };
    OpenGL->OnKeyDown = [this](QKeyEvent* event) { return FormKeyDown(event); };
    // The aspect is updated before the repaint is asked for, so that the next frame already fits
    // the new size.
    OpenGL->OnResize = [this] {
        view_.set_aspect(OpenGL->width(), OpenGL->height());
        OpenGL->update();
    };
    OpenGL->setFocusPolicy(Qt::StrongFocus);
    ZoomBand = new QRubberBand(QRubberBand::Rectangle, OpenGL);
    SpinTimer = new QTimer(this);
    connect(SpinTimer, &QTimer::timeout, this, [this] { SpinTimerTimer(); });
    OpenGL->Loaded();
    OpenGL->setMinimumSize(40, 40);

    RightPnl = new QWidget(MainSplitter);
    RightPnl->setObjectName("RightPnl");
    auto* right_layout = new QVBoxLayout(RightPnl);
    right_layout->setContentsMargins(0, 0, 0, 0);
    TreeFileSplitterPnl = new QSplitter(Qt::Vertical, RightPnl);
    right_layout->addWidget(TreeFileSplitterPnl);
    auto* tree = new scene_tree_widget(TreeFileSplitterPnl);
    DataTV = tree;
    DataTV->setObjectName("DataTV");
    DataTV->setHeaderHidden(true);
    DataTV->setDragEnabled(true);
    DataTV->setAcceptDrops(true);
    DataTV->setDropIndicatorShown(true);
    DataTV->setDragDropMode(QAbstractItemView::DragDrop);
    DataTV->setDefaultDropAction(Qt::MoveAction);
    DataTV->setEditTriggers(QAbstractItemView::EditKeyPressed);
    // A double-click opens a node's options; other nodes expand or collapse.
    DataTV->setExpandsOnDoubleClick(false);
    // setItemDelegate does not take ownership. The delegate is deleted because the tree is its
    // parent.
    DataTV->setItemDelegate(new legend_item_delegate(DataTV));
    // A node may be dragged when it lies after the Data node in the tree's order. The drop test
    // below also accepts the Data node itself, so an object can be put back directly under Data.
    tree->can_drag = [this](QTreeWidgetItem* item) {
        return item != nullptr && tree_position(scene_.tree, node_of(item)) > DataNodeIndex();
    };
    tree->can_drop = [this](QTreeWidgetItem* item) {
        return item != nullptr && tree_position(scene_.tree, node_of(item)) >= DataNodeIndex();
    };
    tree->dropped = [this](QTreeWidgetItem* source, QTreeWidgetItem* target) {
        DataTVDragDrop(node_of(source), node_of(target));
    };
    connect(DataTV, &QTreeWidget::itemDoubleClicked, this, [this](QTreeWidgetItem* item, int) { DataTVDblClick(item); });
    connect(DataTV, &QTreeWidget::itemChanged, this, [this](QTreeWidgetItem* item, int) { item_changed(item); });
    connect(DataTV, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem*, QTreeWidgetItem*) {
        // Choosing another row counts as a modification. Code that moves the selection or rebuilds
        // the tree must therefore set syncing_tree_ around it, as select_node and
        // rebuild_tree_view do.
        if (!syncing_tree_) MarkModified();
    });
    connect(DataTV, &QTreeWidget::itemExpanded, this, [](QTreeWidgetItem* item) {
        // The open or closed state is kept in the scene node, because the items are thrown away at
        // each rebuild and rebuild_tree_view restores the state from there.
        if (scene_node* node = node_of(item)) node->expanded = true;
    });
    connect(DataTV, &QTreeWidget::itemCollapsed, this, [](QTreeWidgetItem* item) {
        if (scene_node* node = node_of(item)) node->expanded = false;
    });

    auto* files = new QWidget(TreeFileSplitterPnl);
    auto* files_layout = new QVBoxLayout(files);
    files_layout->setContentsMargins(0, 0, 0, 0);
    auto* bar = new QHBoxLayout;
    LeftAlignRb = new QToolButton(files);
    LeftAlignRb->setText("<<");
    LeftAlignRb->setCheckable(true);
    RightAlignRb = new QToolButton(files);
    RightAlignRb->setText(">>");
    RightAlignRb->setCheckable(true);
    // The group is exclusive, so checking one of the two side buttons releases the other.
    auto* group = new QButtonGroup(files);
    group->addButton(LeftAlignRb);
    group->addButton(RightAlignRb);
    bar->addWidget(LeftAlignRb);
    bar->addWidget(new QLabel("Linked File List", files), 1);
    bar->addWidget(RightAlignRb);
    files_layout->addLayout(bar);
    FileLb = new QListWidget(files);
    FileLb->setObjectName("FileLb");
    files_layout->addWidget(FileLb);
    // The argument tells whether the data panel goes to the right: "<<" passes false and ">>"
    // passes true.
    connect(LeftAlignRb, &QToolButton::clicked, this, [this] { LeftAlignRbClick(false); });
    connect(RightAlignRb, &QToolButton::clicked, this, [this] { LeftAlignRbClick(true); });
    TreeFileSplitterPnl->setStretchFactor(0, 3);
    TreeFileSplitterPnl->setStretchFactor(1, 1);
    MainSplitter->setChildrenCollapsible(false);
    setCentralWidget(MainSplitter);
}

QAction* TVistral3D::not_built(QMenu* menu, const QString& caption)
{
    QString plain = caption;
    plain.remove('&');
    if (plain.endsWith("...")) plain.chop(3);
    return menu->addAction(caption, this, [plain] {
        message_box(dialog_kind::information, plain.toStdString() + " is not available in this build.");
    });
}

// Builds the menu bar and the tree's popup. Most items call the handler that the tool bar uses
// too, so a change of a handler shows in both places.
void TVistral3D::build_menus()
{
    QMenu* file = menuBar()->addMenu("&File");
    file->addAction("&New", this, [this] { New1Click(); });
    file->addAction("&Open...", this, [this] { Open1Click(false); })->setShortcut(QKeySequence::Open);
    file->addAction("&Append...", this, [this] { Open1Click(true); });
    RecentFiles = file->addMenu("&Recent Files");
    Reopen1 = RecentFiles->addMenu("Open");
    Reopen1->setProperty("tag", 0);
    Reappend1 = RecentFiles->addMenu("Append");
    Reappend1->setProperty("tag", 1);
    // The Append submenu has no history list of its own. It is filled from the Open submenu each
    // time Recent Files is about to show.
    connect(RecentFiles, &QMenu::aboutToShow, this, [this] { RecentFilesClick(); });
    file->addAction("&Save", this, [this] { Save1Click(); })->setShortcut(QKeySequence::Save);
    file->addAction("Save &As...", this, [this] { SaveAs1Click(true); });
    file->addAction("&Zip All Linked Files...", this, [this] { ZipAllLinkedFiles1Click(true); });
    file->addSeparator();
    QMenu* import = file->addMenu("&Import");
    import->addAction("DXF...", this, [this] { DXF1Click(); });
    QMenu* exports = file->addMenu("&Export");
    // The counter numbers the formats in the order of the captions: BMP 0, JPEG 1, PNG 2 and TIFF
    // 3. The init-capture stores the value before the increment, so reordering the captions
    // changes the mode passed to ExportPicture.
    int picture_mode = 0;
    for (const char* caption : {"BMP...", "JPEG...", "PNG...", "TIFF..."})
        exports->addAction(caption, this, [this, mode = picture_mode++] { ExportPicture(mode); });
    exports->addAction("Animation...", this, [this] { Animate1Click(); });
    exports->addAction("ESRI Shape...", this, [this] { IsoSurfaceESRIShape1Click(); });
    file->addAction("&Print", this, [this] { PrintBtnClick(); });
    file->addSeparator();
    file->addAction("E&xit", this, [this] { close(); });

    QMenu* edit = menuBar()->addMenu("&Edit");
    edit->addAction("&Copy", this, [this] { Copy1Click(); })->setShortcut(QKeySequence::Copy);
    QMenu* legend = edit->addMenu("Add &Legend");
    QMenu* type_legend = legend->addMenu("Type Table Legend");
    // The numbers are the table types that add_legend_node receives: 1 for stratigraphy, 0 for
    // lithology and 2 for well construction. The plain legend passes -1, which stands for no
    // table.
    type_legend->addAction("Stratigraphy", this, [this] { AddLegend1Click(1); });
    type_legend->addAction("Lithology", this, [this] { AddLegend1Click(0); });
    type_legend->addAction("Well Construction", this, [this] { AddLegend1Click(2); });
    legend->addAction("Legend...", this, [this] { AddLegend1Click(-1); });
    edit->addAction("Add New &Group", this, [this] { AddNewGroup1Click(); });
    edit->addSeparator();
    edit->addAction("&Reset Defaults", this, [this] { ResetDefraults1Click(); });

    QMenu* view = menuBar()->addMenu("&View");
    view->addAction("&Dimensions", this, [this] { show_dimensions_dialog(); });
    view->addAction("&Lighting", this, [this] { show_lighting_dialog(); })->setShortcut(QKeySequence("Ctrl+L"));
    view->addAction("&Background Color", this, [this] { BkColorEdClick(); });
    view->addAction("&Compass Labels", this, [this] { CompassLabels1Click(); });
    view->addAction("&Spin Options...", this, [this] { SpinOptions1Click(); });
    view->addSeparator();
    QAction* rotate_item = view->addAction("&Rotate", this, [this] { SpinBtnClick(mouse_mode::rotate); });
    rotate_item->setShortcut(QKeySequence("Ctrl+R"));
    QAction* zoom_item = view->addAction("Zoom &In", this, [this] { SpinBtnClick(mouse_mode::zoom_box); });
    view->addAction("Zoom &Out", this, [this] { ZoomOutBtnClick(); });
    QAction* pan_item = view->addAction("&Pan", this, [this] { SpinBtnClick(mouse_mode::pan); });
    pan_item->setShortcut(QKeySequence("Ctrl+P"));
    for (QAction* item : {rotate_item, zoom_item, pan_item}) item->setCheckable(true);
    rotate_item->setChecked(true);
    // The slot numbers must equal the integer values of mouse_mode, because SpinBtnClick compares
    // the loop index with the mode to decide which item is checked. Slot 0 is not used by that
    // loop.
    mode_actions_[1] = zoom_item;
    mode_actions_[2] = pan_item;
    mode_actions_[3] = rotate_item;
    view->addSeparator();
    QMenu* above = view->addMenu("Above");
    QMenu* below = view->addMenu("Below");
    const std::pair<const char*, double> corners[] = {
        {"North East", 45}, {"North West", 315}, {"South East", 135}, {"South West", 225}};
    for (const auto& corner : corners) {
        // The azimuth is copied into a local and captured by value, as the menu items outlive the
        // loop. Each corner gets two entries, seen from 30 degrees above and from 30 degrees
        // below.
        const double azimuth = corner.second;
        above->addAction(corner.first, this, [this, azimuth] { SelectViewClick(azimuth, 30); });
        below->addAction(corner.first, this, [this, azimuth] { SelectViewClick(azimuth, -30); });
    }
    QMenu* plan = view->addMenu("Plan View");
    plan->addAction("Above", this, [this] { SelectViewClick(180, 90); });
    plan->addAction("Below", this, [this] { SelectViewClick(0, -90); });
    QMenu* compass = view->addMenu("Compass Points");
    for (const preset_view& preset : preset_views) {
        // The menu name is compared as a std::string, so the texts are compared and not the
        // pointers. Presets of other menus are passed over.
        if (std::string(preset.menu) != "Compass Points") continue;
        const double azimuth = preset.azimuth, tilt = preset.tilt;
        compass->addAction(preset.item, this, [this, azimuth, tilt] { SelectViewClick(azimuth, tilt); });
    }
    view->addAction("Custom &View...", this, [this] { show_custom_view_dialog(); });

    QMenu* help = menuBar()->addMenu("&Help");
    help->addAction("&Contents", this, [this] { Contents1Click(); });
    help->addAction("&Search", this, [this] { Contents1Click(); });
    help->addAction("&About...", this, [this] { About1Click(); });

    // The tree popup: on Labels, the tables and the nodes below Legends
    // and Data, at the press point lowered by the height of an "A".
    DataPopup = new QMenu(DataTV);
    DataPopup->setObjectName("DataPopup");
    // The slots are read by number in DataPopupPopup, so the order here and there must agree:
    // options, delete, add information, edit title.
    popup_actions_[0] = DataPopup->addAction("&Options", this, [this] { ShowNodeOptions(selected_node()); });
    popup_actions_[1] = DataPopup->addAction("Delete", this, [this] { Delete1Click(); });
    popup_actions_[2] = DataPopup->addAction("Add Information", this, [this] { AddInfo1Click(); });
    popup_actions_[3] = DataPopup->addAction("Edit Title", this, [this] { EditTitle1Click(); });
    connect(DataPopup, &QMenu::aboutToShow, this, [this] { DataPopupPopup(); });
    DataTV->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(DataTV, &QWidget::customContextMenuRequested, this, [this](const QPoint& at) {
        QTreeWidgetItem* item = DataTV->itemAt(at);
        scene_node* node = node_of(item);
        if (node == nullptr) return;
        if (!tree_popup_items(*node, tree_position(scene_.tree, node), DataNodeIndex()).opens) return;
        // The node under the mouse becomes the current one before the popup opens, because
        // DataPopupPopup and the four commands work on selected_node and not on the press
        // position.
        DataTV->setCurrentItem(item);
        const int lowered = DataTV->fontMetrics().height();
        DataPopup->popup(DataTV->viewport()->mapToGlobal(at + QPoint(0, lowered)));
    });
}

void TVistral3D::build_tool_bar()
{
    QToolBar* bar = addToolBar("Tools");
    bar->setObjectName("ToolBar");
    // Open and Append pop up their command and the recent files.
    const auto popup_button = [this, bar](const QString& text, const QString& hint, bool append) {
        auto* button = new QToolButton(bar);
        button->setText(text);
        button->setToolTip(hint);
        button->setPopupMode(QToolButton::InstantPopup);
        auto* popup = new QMenu(button);
        connect(popup, &QMenu::aboutToShow, this, [this, popup, append] {
            popup->clear();
            popup->addAction(append ? "Append" : "Open", this, [this, append] { Open1Click(append); });
            QMenu* recent = popup->addMenu("Recent");
            // The history does not exist until FormShow, and an empty list stands in for it.
            // Because the two branches differ in kind, the reference binds to a temporary copy,
            // which lives as long as the reference.
            const std::vector<std::string>& files = history_ ? history_->files() : std::vector<std::string>{};
            recent->setEnabled(!files.empty());
            for (int i = 0; i < static_cast<int>(files.size()); ++i)
                recent->addAction(QString("&%1 %2").arg(i + 1, 0, 16).arg(QString::fromStdString(name_part(files[i]))),
                                  this, [this, i, append] { OpenRecentFile(i, append); });
        });
        button->setMenu(popup);
        bar->addWidget(button);
    };
    popup_button("Open", "Open a new scene.", false);
    popup_button("Append", "Append to current scene.", true);
    bar->addAction("Save", this, [this] { Save1Click(); })->setToolTip("Save the current scene to a file.");
    bar->addSeparator();
    const auto tool = [this, bar](const QString& caption, const QString& hint) {
        QAction* action = not_built(new QMenu(bar), caption);
        action->setToolTip(hint);
        bar->addAction(action);
    };
    const auto mode_tool = [this, bar](const QString& caption, mouse_mode mode) {
        QAction* action = bar->addAction(caption, this, [this, mode] { SpinBtnClick(mode); });
        action->setToolTip(caption);
        action->setObjectName(caption + "Btn");
    };
    mode_tool("Rotate", mouse_mode::rotate);
    mode_tool("Zoom", mouse_mode::zoom_box);
    bar->addAction("Un-Zoom", this, [this] { ZoomOutBtnClick(); })->setToolTip("Un-Zoom");
    mode_tool("Pan", mouse_mode::pan);
    bar->addAction("Dimensions", this, [this] { show_dimensions_dialog(); })->setToolTip("Set View Dimensions");
    bar->addAction("Stretch", this, [this] { StretchBtnClick(); })->setToolTip("Stretch");
    bar->addAction("No stretching", this, [this] { SquishBtnClick(); })->setToolTip("No stretching.");
    bar->addAction("Lighting", this, [this] { show_lighting_dialog(); })->setToolTip("Change the lighting.");
    BkColorEd = bar->addAction("Background", this, [this] { BkColorEdClick(); });
    BkColorEd->setToolTip("Change the background color.");
    BkColorEd->setObjectName("BkColorEd");
    int spin_index = 0;
    for (const char axis : {'X', 'Y', 'Z'}) {
        QAction* action = bar->addAction(QString(QChar(axis)));
        action->setToolTip(QString(QChar(axis)));
        action->setCheckable(true);
        action->setObjectName(QString(QChar(axis)) + "RotBtn");
        // The toggled signal reports both directions, and XRotBtnClick starts the spin on true and
        // may stop it on false. The buttons are kept in spin_buttons_ so that it can see whether
        // another one is still down.
        connect(action, &QAction::toggled, this, [this, axis](bool down) { XRotBtnClick(axis, down); });
        spin_buttons_[spin_index++] = action;
    }
    ZoomCmb = new QComboBox(bar);
    ZoomCmb->setObjectName("ZoomCmb");
    ZoomCmb->setEditable(true);
    // A typed zoom is not added to the list, which keeps the fixed entries of zoom_items and their
    // indexes.
    ZoomCmb->setInsertPolicy(QComboBox::NoInsert);
    for (const char* item : zoom_items) ZoomCmb->addItem(item);
    ZoomCmb->setCurrentIndex(-1);
    ZoomCmb->setEditText("100%");
    connect(ZoomCmb, QOverload<int>::of(&QComboBox::activated), this, [this](int index) { ZoomCmbCloseUp(index); });
    // An index of -1 tells ZoomCmbCloseUp to read the typed text instead of a list entry.
    connect(ZoomCmb->lineEdit(), &QLineEdit::returnPressed, this, [this] { ZoomCmbCloseUp(-1); });
    bar->addWidget(ZoomCmb);
}

void TVistral3D::build_status_bar()
{
    ModifiedPnl = new QLabel(this);
    ModifiedPnl->setMinimumWidth(70);
    VEPnl = new QLabel("VE = 1.00", this);
    DrawCb = new QCheckBox("Autodraw", this);
    // The box is checked before the signal is connected, so this first change does not call
    // ResumeAutodraw while the window is still being built.
    DrawCb->setChecked(true);
    connect(DrawCb, &QCheckBox::toggled, this, [this](bool on) {
        if (on)
            ResumeAutodraw();
        else
            SuspendDrawing();
    });
    Guage = new QProgressBar(this);
    Guage->setMaximumWidth(120);
    Guage->setValue(0);
    RenderBtn = new QPushButton("Render", this);
    connect(RenderBtn, &QPushButton::clicked, this, [this] { Redraw(); });
    StatusLbl = new QLabel(this);
    statusBar()->addWidget(ModifiedPnl);
    statusBar()->addWidget(VEPnl);
    statusBar()->addWidget(DrawCb);
    statusBar()->addWidget(Guage);
    statusBar()->addWidget(RenderBtn);
    statusBar()->addWidget(StatusLbl, 1);
}

// Runs as the panel's OnContextReady callback, since the limits, the font lists and the driver
// texts below can only be had from a current OpenGL context.
void TVistral3D::gl_setup()
{
    // The panel's orthographic projection is still current: a second one
    // divides the depth by 625 and gives unmirrored views of the
    // left-handed scene axes.
    glMatrixMode(GL_PROJECTION);
    glOrtho(OpenGL->prxLeft, OpenGL->prxRight, OpenGL->prxBottom, OpenGL->prxTop, OpenGL->prxNear, OpenGL->prxFar);
    glMatrixMode(GL_MODELVIEW);
    // The array starts at 1 and 1, so a query that leaves it untouched still gives usable limits.
    // The std::max below keeps the upper limit from falling under the lower one.
    GLfloat range[2] = {1, 1};
    glGetFloatv(GL_LINE_WIDTH_RANGE, range);
    min_line_width_ = range[0];
    max_line_width_ = std::max(range[0], range[1]);
    glGetFloatv(GL_POINT_SIZE_RANGE, range);
    min_point_size_ = range[0];
    max_point_size_ = std::max(range[0], range[1]);
    label_lists_ = build_bitmap_font_lists("Arial", 20);
    view_.set_aspect(OpenGL->width(), OpenGL->height());
    // 8. Line and polygon smoothing, blending, normalisation, the light
    // model and colour material.
    glEnable(GL_LINE_SMOOTH);
    glHint(GL_LINE_SMOOTH_HINT, GL_NICEST);
    glHint(GL_POLYGON_SMOOTH_HINT, GL_NICEST);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    // The scene is drawn through scaling matrices, which also change the length of the normals.
    // OpenGL brings them back to unit length, without which the lighting would vary with the zoom.
    glEnable(GL_NORMALIZE);
    glLightModeli(GL_LIGHT_MODEL_LOCAL_VIEWER, GL_FALSE);
    // Two-sided lighting also lights back faces, with their normals reversed, so open surfaces
    // seen from behind are not dark.
    glLightModeli(GL_LIGHT_MODEL_TWO_SIDE, GL_TRUE);
    const GLfloat ambient[4] = {0.5f, 0.5f, 0.5f, 1.0f};
    glLightModelfv(GL_LIGHT_MODEL_AMBIENT, ambient);
    // The tracked properties are chosen before tracking is enabled. In the other order the current
    // colour would at once overwrite the material properties of the default choice.
    glColorMaterial(GL_FRONT_AND_BACK, GL_AMBIENT_AND_DIFFUSE);
    glEnable(GL_COLOR_MATERIAL);
    install_flat_text_drawers();
    gl_report_ = read_gl_driver_report();
    OpenGL->CheckGLError("FormCreate");
    // 10. The driver in the caption until the window is shown.
    if (!shown_)
        setWindowTitle(QString::fromStdString("Vistral3D - " + gl_report_.vendor + " - " + gl_report_.renderer + " - " +
                                              gl_report_.version));
}

// Draws one frame when the panel paints. With Autodraw off, stop_redraw_ is true and a plain
// repaint returns early, while a repaint from the Render button has set the request and goes on.
void TVistral3D::FormPaint()
{
    const bool requested = render_requested_;
    // The request is used up by this paint, even when the tests below end it, so a later plain
    // repaint again obeys stop_redraw_.
    render_requested_ = false;
    if (offscreen_ || offscreen_zoom_band_ || (stop_redraw_ && !requested)) return;
    if (QApplication::overrideCursor() == nullptr) QApplication::setOverrideCursor(Qt::WaitCursor);
    else QApplication::setOverrideCursor(*QApplication::overrideCursor());
    RenderScene();
    QApplication::restoreOverrideCursor();
    OpenGL->CheckGLError(requested ? "Render" : "Paint");
    if (ZoomCmb != nullptr) {
        // The view may have changed its zoom since the last frame, so the box is brought up to
        // date with the picture just drawn.
        ZoomCmb->setEditText(QString::fromStdString(view_.zoom_text()));
        ZoomCmb->lineEdit()->selectAll();
    }
}

void TVistral3D::showEvent(QShowEvent* event)
{
    QMainWindow::showEvent(event);
    if (shown_) return;
    // The flag is set before FormShow, because changing the geometry or the window state in there
    // can bring further show events. Later shows, for instance after minimising, leave the user's
    // layout alone.
    shown_ = true;
    FormShow(true);
}

// Applies the stored settings to the built window. It runs with true at the first show and with
// false after a reset of the settings, where the command-line files must not be opened a second
// time.
void TVistral3D::FormShow(bool with_sender)
{
    // 1.
    empty_node_count_ = DataNodeIndex() + 1;
    // 2. Placement, moved back onto the desktop.
    const viewer_window_settings values = read_window_settings(*settings_);
    screen_rect form{values.left, values.top, values.width, values.height};
    QScreen* screen = QGuiApplication::primaryScreen();
    // A fixed desktop size stands in when no screen is reported, so that the placement still has
    // limits to work with.
    const QRect desk = screen != nullptr ? screen->availableGeometry() : QRect(0, 0, 1280, 1024);
    keep_form_on_desktop(form, screen_rect{desk.left(), desk.top(), desk.width(), desk.height()});
    setGeometry(form.left, form.top, form.width, form.height);
    // The stored numbers are 2 for maximised, 1 for minimised and others for normal. FormClose
    // writes the same coding.
    if (values.window_state == 2)
        setWindowState(Qt::WindowMaximized);
    else if (values.window_state == 1)
        setWindowState(Qt::WindowMinimized);
    else
        setWindowState(Qt::WindowNoState);
    // 3.
    g_demo_mode = values.demo_mode;
    // 4. The layout.
    data_on_right_ = values.data_on_right;
    (data_on_right_ ? RightAlignRb : LeftAlignRb)->setChecked(true);
    LeftAlignRbClick(data_on_right_);
    // The stored width belongs to whichever panel is first, so the sizes are set after
    // LeftAlignRbClick has put the panels in order. The second panel gets the rest but at least 40
    // pixels.
    MainSplitter->setSizes({values.splitter, std::max(40, form.width - values.splitter)});
    // 5.
    if (values.reference_expanded) scene_.tree.fixed(scene_tree::reference).expanded = true;
    // 6. The Reference section.
    LoadReferenceSettings();
    // 7. The recent files.
    history_ = std::make_unique<THistoryList>(
        Reopen1, [this](QAction* item) { OpenRecentFile(item->data().toInt(), false); }, 10);
    // AddFile puts a name on top, so the last name read ends up first in the menu.
    for (const std::string& file : read_recent_files(*settings_)) history_->AddFile(file);
    rebuild_tree_view();
    // The option dock, hidden until a dialog docks, at its stored place.
    DockForm = new TDockForm(this);
    // QRect::right is the last column inside the rectangle, so 1 is added to get the edge: a
    // desktop from 0 with a width of 1920 has right() 1919 and its edge at 1920.
    const dock_position place = read_dock_position(*settings_, desk.right() + 1, desk.top(), dock_width);
    DockForm->move(place.left, place.top);
    // 8.
    UpdateCaption();
    // 9.
    if (with_sender) RunCommandLine(parameters_);
}

void TVistral3D::LoadReferenceSettings()
{
    const viewer_reference_settings values = read_reference_settings(*settings_);
    BkColorEdColorChange(values.background);
    // The packed colour becomes the three clear components between 0 and 1, red from the low byte.
    // A byte of 255 gives 1.0 and one of 51 gives 0.2.
    OpenGL->ClearRed = static_cast<float>(values.background & 0xFF) / 255.0f;
    OpenGL->ClearGreen = static_cast<float>((values.background >> 8) & 0xFF) / 255.0f;
    OpenGL->ClearBlue = static_cast<float>((values.background >> 16) & 0xFF) / 255.0f;
    // The ten stored check marks belong to the fixed nodes 1 to 10, so entry 0 goes to node 1.
    // SaveReferenceSettings uses the same shift, and the two must be changed together.
    for (int i = 0; i < 10; ++i) scene_.tree.fixed(i + 1).checked = values.checked[static_cast<size_t>(i)];
    scene_.walls = values.walls;
}

// Gathers the values from the live scene, so it must run before the scene is cleared. FormClose
// keeps to that order.
void TVistral3D::SaveReferenceSettings()
{
    viewer_reference_settings values;
    values.background = scene_.background_color;
    for (int i = 0; i < 10; ++i) values.checked[static_cast<size_t>(i)] = scene_.tree.fixed(i + 1).checked;
    values.walls = scene_.walls;
    write_reference_settings(*settings_, values);
}

// Puts the chosen panel first in the splitter. QSplitter::insertWidget moves a widget that is
// already inside, so neither panel is made anew and the OpenGL panel keeps its state.
void TVistral3D::LeftAlignRbClick(bool data_on_right)
{
    // The widths are read before the move, while indexOf still gives the slot that they belong to.
    const QList<int> sizes = MainSplitter->sizes();
    data_on_right_ = data_on_right;
    if (data_on_right) {
        // The GL panel on the left keeping its width.
        const int gl_width = sizes.size() == 2 ? sizes[MainSplitter->indexOf(OpenGL)] : 0;
        MainSplitter->insertWidget(0, OpenGL);
        if (gl_width > 0) MainSplitter->setSizes({gl_width, std::max(40, width() - gl_width)});
    } else {
        // The data panel on the left with its width.
        const int data_width = sizes.size() == 2 ? sizes[MainSplitter->indexOf(RightPnl)] : 0;
        MainSplitter->insertWidget(0, RightPnl);
        if (data_width > 0) MainSplitter->setSizes({data_width, std::max(40, width() - data_width)});
    }
    // The first panel keeps its width when the window is resized, and the second takes the
    // difference.
    MainSplitter->setStretchFactor(0, 0);
    MainSplitter->setStretchFactor(1, 1);
    // The button of the side in use is disabled, so just the change to the other side can be
    // clicked.
    LeftAlignRb->setEnabled(data_on_right);
    RightAlignRb->setEnabled(!data_on_right);
    LeftAlignRb->setChecked(!data_on_right);
    RightAlignRb->setChecked(data_on_right);
}

// Throws the items away and makes them again from the scene tree. Selection is not kept, so
// callers that need it call select_node afterwards.
void TVistral3D::rebuild_tree_view()
{
    // Clearing and filling the tree sends change signals. The flag keeps the handlers from taking
    // them for user edits and marking the scene as modified.
    syncing_tree_ = true;
    DataTV->clear();
    // The walk is in pre-order, so it counts each node's absolute position.
    const int data_index = scene_.tree.data_node_index();
    int next_position = 0;
    // A std::function is used because the lambda calls itself for the children. The node's
    // position is taken before the recursion, so a parent gets a lower number than its children.
    std::function<void(const scene_node&, QTreeWidgetItem*)> add = [&](const scene_node& node, QTreeWidgetItem* parent) {
        auto* item = parent != nullptr ? new QTreeWidgetItem(parent) : new QTreeWidgetItem(DataTV);
        item->setText(0, QString::fromStdString(node.text));
        item->setIcon(0, tree_icon(node.image_index));
        // The item keeps the node's address, with the const removed so that node_of can hand out a
        // node that may be changed.
        item->setData(0, Qt::UserRole, QVariant::fromValue(static_cast<void*>(const_cast<scene_node*>(&node))));
        const int position = next_position++;
        if (tree_node_renamable(node, position)) item->setFlags(item->flags() | Qt::ItemIsEditable);
        // The nodes up to and including Data form the fixed part of the tree together with the
        // legends, so their items cannot be dragged.
        if (position <= data_index) item->setFlags(item->flags() & ~Qt::ItemIsDragEnabled);
        if (node.show_check_box) {
            item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
            item->setCheckState(0, node.checked ? Qt::Checked : Qt::Unchecked);
        }
        for (const auto& child : node.children) add(*child, item);
    };
    for (const auto& node : scene_.tree.top_level()) add(*node, nullptr);
    // Items are expanded once their children exist. The itemExpanded handler then writes back the
    // same true that was read.
    for (QTreeWidgetItemIterator it(DataTV); *it != nullptr; ++it)
        if (node_of(*it)->expanded) (*it)->setExpanded(true);
    syncing_tree_ = false;
}

// Qt sends the same signal for a label edit and for a check mark. The text is compared with the
// node's to tell them apart, and a label change returns before the check state is looked at.
void TVistral3D::item_changed(QTreeWidgetItem* item)
{
    if (syncing_tree_) return;
    scene_node* node = node_of(item);
    if (node == nullptr) return;
    const std::string text = item->text(0).toStdString();
    if (text != node->text) {
        if (!tree_node_renamable(*node, tree_position(scene_.tree, node))) {
            // Putting the old text back sends itemChanged again, and the flag ends that second
            // call at once.
            syncing_tree_ = true;
            item->setText(0, QString::fromStdString(node->text));
            syncing_tree_ = false;
            return;
        }
        // A finished label edit: the object takes the new name.
        node->text = text;
        if (node->object) {
            node->object->Name = text;
            const T3DObjectKind kind = node->object->Kind;
            if (kind == scene_kind::legend || kind == scene_kind::pattern_legend) {
                // Legends are marked invalid and repainted after a renaming. For other kinds the
                // new name is stored without a new frame.
                node->object->Invalid = true;
                OpenGL->update();
            }
        }
        MarkModified();
        return;
    }
    if (!node->show_check_box) return;
    const bool checked = item->checkState(0) == Qt::Checked;
    // Changes of the item that touch neither the text nor the check state end here, without a
    // frame or a modified mark.
    if (checked == node->checked) return;
    node->checked = checked;
    MarkModified();
    Redraw();
}

int TVistral3D::DataNodeIndex() const { return scene_.tree.data_node_index(); }

scene_node* TVistral3D::FindChildNode(const scene_node& node, const std::string& text)
{
    return scene_tree::find_child_node(node, text);
}

void TVistral3D::Redraw()
{
    // The frame is drawn by a paint, also while Autodraw is off (the
    // Render button). A shown panel paints and reaches the screen before
    // Redraw returns, so a picture of the screen taken next holds it.
    render_requested_ = true;
    if (OpenGL == nullptr) return;
    OpenGL->update();
    // The update is posted by Qt as an UpdateRequest to the top-level window. Sending that posted
    // event now makes the paint happen inside this call. For a hidden panel the request flag
    // simply waits for the next paint.
    if (OpenGL->isVisible() && OpenGL->ready())
        QCoreApplication::sendPostedEvents(OpenGL->window(), QEvent::UpdateRequest);
}

namespace {

QColor windows_to_qcolor(int32_t colour) { return QColor(colour & 0xFF, (colour >> 8) & 0xFF, (colour >> 16) & 0xFF); }

} // namespace

void TVistral3D::BkColorEdColorChange(int32_t colour)
{
    // The mask keeps the three colour bytes and drops the top one, so the stored value can be
    // unpacked and written to the settings without stray bits.
    scene_.background_color = colour & 0xFFFFFF;
    if (BkColorEd != nullptr) {
        QPixmap swatch(16, 16);
        swatch.fill(windows_to_qcolor(scene_.background_color));
        BkColorEd->setIcon(QIcon(swatch));
    }
    if (OpenGL != nullptr) OpenGL->update();
}

void TVistral3D::BkColorEdClick()
{
    QColorDialog dialog(windows_to_qcolor(scene_.background_color), this);
    dialog.setWindowTitle("Background Color");
    if (run_modal_form(dialog) != QDialog::Accepted) return;
    const QColor c = dialog.currentColor();
    // The parts are packed the same way as windows_to_qcolor unpacks them: red 255, green 128 and
    // blue 0 give 255 + 128 * 256 = 33023.
    BkColorEdColorChange(c.red() | (c.green() << 8) | (c.blue() << 16));
}

void TVistral3D::MarkModified()
{
    scene_.saved = false;
    UpdateCaption();
}

void TVistral3D::UpdateCaption()
{
    const std::string title = viewer_application_title;
    // The search is made in lower case and in the file name alone, so a folder called "Untitled"
    // does not hide the name of the scene.
    if (lower_case(name_part(scene_.file_name)).find("untitled") != std::string::npos)
        setWindowTitle(QString::fromStdString(title + " - untitled"));
    else
        setWindowTitle(QString::fromStdString(title + " - \"" + scene_.file_name + "\""));
    ModifiedPnl->setText(scene_.saved ? QString() : QString("Modified\t"));
}

void TVistral3D::SuspendDrawing() { stop_redraw_ = true; }

// Resuming has no effect while the Autodraw box is off, so a load or a dialog cannot switch
// drawing back on against the user's choice. The calls are not counted: one resume ends several
// suspends.
void TVistral3D::ResumeAutodraw()
{
    if (DrawCb->isChecked()) stop_redraw_ = false;
}

void TVistral3D::FixSceneExtents(bool stretch)
{
    // The current scale goes in and the resulting exaggeration comes back into the same field, so
    // the next call builds on this result. A caller that wants to start afresh sets the scale to
    // 1.0 first.
    fit_ = fix_scene_extents(g_world_extent, stretch, g_world_extent.scale);
    g_world_extent.scale = fit_.exaggeration;
    vertical_exaggeration_ = fit_.exaggeration;
    if (VEPnl != nullptr) {
        VEPnl->setText(QString::fromStdString(fit_.label));
        VEPnl->setToolTip(QString::fromStdString(fit_.hint));
        const int width = VEPnl->fontMetrics().horizontalAdvance(VEPnl->text());
        // A label wider than its panel is aligned right, so its end, where the digits are, stays
        // in view. Otherwise it is centred.
        VEPnl->setAlignment(width > VEPnl->width() ? Qt::AlignRight | Qt::AlignVCenter : Qt::AlignCenter);
    }
}

// Files are told apart by name without the folder: after "a/x.dat" a second "b/x.dat" is not
// listed. The list rows and linked_paths_ grow together, so a row number is also an index into the
// paths.
void TVistral3D::AddLinkedFile(const std::string& path)
{
    const std::string name = name_part(path);
    if (name.empty() || !linked_names_.insert(name).second) return;
    linked_paths_.push_back(path);
    FileLb->addItem(QString::fromStdString(name));
}

void TVistral3D::RefreshLinkedFiles()
{
    QApplication::setOverrideCursor(Qt::WaitCursor);
    FileLb->clear();
    linked_names_.clear();
    linked_paths_.clear();
    // The list is read anew from the tree instead of being patched, so files of deleted nodes
    // disappear without further care.
    for (const std::string& path : linked_file_paths(scene_.tree)) AddLinkedFile(path);
    QApplication::restoreOverrideCursor();
}

void TVistral3D::ClearScene()
{
    // No dialog outlives its object.
    CloseSubtreeDialogs(scene_.tree.legends_node());
    CloseSubtreeDialogs(scene_.tree.data_node());
    scene_.tree.clear_scene();
    FileLb->clear();
    linked_names_.clear();
    linked_paths_.clear();
    // The items still hold the addresses of the nodes just removed, so the view is rebuilt before
    // control returns to the event loop.
    rebuild_tree_view();
}

// True means that the caller may go on, and false that the user cancelled or closed the question.
bool TVistral3D::AskSaveChanges()
{
    const bool untitled = lower_case(scene_.file_name).find("untitled") != std::string::npos;
    // No question is asked in demo mode, for a tree with nothing below the fixed nodes, or for a
    // saved scene with a file. An untitled scene with content is asked about even when its saved
    // flag is set.
    if (g_demo_mode || scene_.tree.node_count() == empty_node_count_ || (scene_.saved && !untitled)) return true;
    const std::string name = untitled ? "untitled" : scene_.file_name;
    const dialog_result answer =
        message_dialog(dialog_kind::confirmation, "Do you want to save changes to \"" + name + "\"?",
                       dialog_button::yes | dialog_button::no | dialog_button::cancel, dialog_result::cancel);
    if (answer == dialog_result::cancel || answer == dialog_result::none) return false;
    if (answer == dialog_result::yes) Save1Click();
    return true;
}

// Resolves the path and picks the reader. Types 1 and 2 force XML or V3D whatever the extension
// is; another value, such as the 3 used for recent and command-line files, lets the extension
// decide.
bool TVistral3D::OpenScene(const std::string& name, int type, bool append)
{
    // The scene keeps the full path: the caption shows it and Save writes it.
    std::error_code ec;
    const fs::path absolute = fs::absolute(fs::path(name), ec);
    // The path is also tidied: "data/../a.xml" opened from a folder becomes that folder's "a.xml".
    // If the absolute path cannot be had, the name is used as given.
    const std::string file = ec ? name : absolute.lexically_normal().string();
    QApplication::setOverrideCursor(Qt::WaitCursor);
    DataTV->setUpdatesEnabled(false);
    // The destructor switches the tree's updates back on and takes one cursor off on each way out,
    // so the early returns need no cleanup of their own.
    struct release {
        TVistral3D* window;
        ~release()
        {
            window->DataTV->setUpdatesEnabled(true);
            QApplication::restoreOverrideCursor();
        }
    } guard{this};
    if (type != 1 && type != 2) {
        const std::string extension = lower_case(fs::path(file).extension().string());
        if (extension == ".xml") {
            type = 1;
        } else if (extension == ".v3d") {
            type = 2;
        } else {
            // The wait cursor is lifted for the message and pushed again afterwards, because the
            // guard takes one off at the end. Without the second push it would remove a cursor
            // that belongs to a caller.
            QApplication::restoreOverrideCursor();
            message_box(dialog_kind::error, file + " is of an unknown file type.");
            QApplication::setOverrideCursor(Qt::WaitCursor);
            return false;
        }
    }
    const bool loaded = type == 1 ? LoadXMLScene(file, append) : OpenLegacyScene(file, append);
    if (loaded) current_folder_ = folder_of(file);
    return loaded;
}

bool TVistral3D::LoadXMLScene(const std::string& file, bool append)
{
    // Drawing is held back while the reader changes the nodes, so a paint in between does not draw
    // a scene that is half read.
    SuspendDrawing();
    scene_xml_reader reader(scene_);
    const io_error error = reader.LoadXMLScene(file, append);
    if (error) {
        // After an error the view is rebuilt too, because the reader works directly on scene_ and
        // may have changed its nodes before it failed.
        rebuild_tree_view();
        UpdateCaption();
        ResumeAutodraw();
        QApplication::restoreOverrideCursor();
        message_box(dialog_kind::error, error.text);
        QApplication::setOverrideCursor(Qt::WaitCursor);
        return false;
    }
    after_load(file, append);
    return true;
}

bool TVistral3D::OpenLegacyScene(const std::string& file, bool append)
{
    SuspendDrawing();
    TV3DFile v3d(scene_);
    const io_error error = v3d.Load(file, append ? 1 : 0);
    if (error) {
        rebuild_tree_view();
        UpdateCaption();
        ResumeAutodraw();
        QApplication::restoreOverrideCursor();
        // An error without text still counts as a failure but shows no message box. The cursor
        // handling around it is the same as in LoadXMLScene.
        if (!error.text.empty()) message_box(dialog_kind::error, error.text);
        QApplication::setOverrideCursor(Qt::WaitCursor);
        return false;
    }
    after_load(file, append);
    return true;
}

void TVistral3D::after_load(const std::string& file, bool)
{
    // The reader has set the world box, the file name and the saved flag.
    vertical_exaggeration_ = 1.0;
    // The scale left by the previous scene is reset first, since FixSceneExtents takes the current
    // scale as its input.
    g_world_extent.scale = 1.0;
    FixSceneExtents(false);
    current_folder_ = folder_of(file);
    // The flag is set before the rebuild, which opens the item from it, so the loaded objects are
    // visible at once.
    scene_.tree.data_node().expanded = true;
    rebuild_tree_view();
    UpdateCaption();
    RefreshLinkedFiles();
    ResumeAutodraw();
    Redraw();
}

// The first file that opens replaces the scene and the later ones are appended. Of three
// parameters with the first one missing, the second is opened and the third appended to it.
void TVistral3D::RunCommandLine(const QStringList& parameters)
{
    bool append = false;
    for (const QString& parameter : parameters) {
        // Paths keep their case; only the extension is compared without it.
        const std::string file = parameter.toStdString();
        if (!is_file(file)) continue;
        if (!OpenScene(file, 3, append)) continue;
        append = true;
        // The main program's hand-off file: opened and marked not saved,
        // so that Save asks for a name. It is never deleted: a path from
        // outside must not decide a deletion.
        if (lower_case(name_part(file)).rfind("untitled", 0) == 0) {
            scene_.saved = false;
            UpdateCaption();
        }
    }
}

void TVistral3D::Open1Click(bool append)
{
    if (!AskSaveChanges()) return;
    viewer_file_request request;
    request.title = append ? "Append XML/V3D File" : "Open XML/V3D File";
    request.help_context = append ? 12503 : 12506;
    request.filter = open_filter;
    request.filter_index = 1;
    request.default_extension = "XML";
    request.folder = current_folder_;
    const std::string file = choose_open_file(request);
    // The filter index in the request is read after the dialog and serves as the file type. Only a
    // file that was opened enters the history.
    if (!file.empty() && OpenScene(file, request.filter_index, append)) history_->AddFile(file);
    Redraw();
}

void TVistral3D::OpenRecentFile(int index, bool append)
{
    if (index < 0 || index >= history_->count()) return;
    // The name is copied before the save question, because a Save As there calls AddFile, which
    // shifts the entries and would leave the index pointing at another file.
    const std::string file = history_->files()[static_cast<size_t>(index)];
    // A file that is gone is passed over without a message, and its entry stays in the list.
    if (!is_file(file)) return;
    // A replacing open would drop unsaved changes: the save question first.
    if (!append && !AskSaveChanges()) return;
    if (OpenScene(file, 3, append)) history_->AddFile(file);
}

void TVistral3D::RecentFilesClick()
{
    const bool any = history_ && history_->count() > 0;
    Reopen1->setEnabled(any);
    Reappend1->setEnabled(any);
    // The old copies are removed before the early return, so an emptied history leaves no items
    // behind in the Append submenu.
    Reappend1->clear();
    if (!any) return;
    // The history's items are the last ones of the Open submenu, so entry i is found at first + i.
    // Its data gives the index to open, captured by value for the later click.
    const int first = history_->FirstItemIndex();
    const QList<QAction*> items = Reopen1->actions();
    for (int i = 0; i < history_->count(); ++i) {
        const QAction* source = items[first + i];
        const int index = source->data().toInt();
        QAction* copy = Reappend1->addAction(source->text(), this, [this, index] { OpenRecentFile(index, true); });
        copy->setData(index);
    }
}

// Writes the file and reports an error to the user. It leaves the saved flag and the file name
// alone, and the callers set them from the result.
bool TVistral3D::save_scene_file(const std::string& file, bool xml)
{
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const io_error error = xml ? save_xml_scene(scene_, file) : TV3DFile(scene_).Save(file);
    // The cursor is restored before the error box can appear, so the user does not answer it under
    // a wait cursor.
    QApplication::restoreOverrideCursor();
    if (error) {
        message_box(dialog_kind::error, error.text);
        return false;
    }
    return true;
}

void TVistral3D::Save1Click()
{
    if (lower_case(scene_.file_name).find("untitled") != std::string::npos) {
        SaveAs1Click(false);
        return;
    }
    // The format follows the extension of the scene's name: ".xml" in either case goes to the XML
    // writer, and other extensions go to TV3DFile.
    const bool xml = lower_case(fs::path(scene_.file_name).extension().string()) == ".xml";
    scene_.saved = save_scene_file(scene_.file_name, xml);
    UpdateCaption();
}

bool TVistral3D::SaveAs1Click(bool from_menu)
{
    viewer_file_request request;
    request.title = "Save As";
    request.filter = save_filter;
    request.default_extension = "XML";
    request.filter_index = 1;
    request.help_context = 12507;
    request.folder = current_folder_;
    // The menu command offers the present name. A Save that was sent here has nothing better than
    // "untitled", so its name field is left empty.
    if (from_menu) request.file_name = name_part(scene_.file_name);
    std::string file;
    // The question is repeated until the name does not begin with "untitled" or the user cancels,
    // since a file of that name would be taken for an unsaved scene later.
    for (;;) {
        file = choose_save_file(request);
        if (file.empty()) return false;
        if (lower_case(name_part(file)).rfind("untitled", 0) != 0) break;
        message_box(dialog_kind::warning, "You should not save your file as \"untitled.xml\".\r\nEnter another name.");
    }
    bool xml = lower_case(fs::path(file).extension().string()) == ".xml";
    if (request.filter_index == 1) xml = true;
    // With the XML filter a name without an extension gets one: "north" becomes "north.xml". The
    // overwrite of file comes before the save, so the history and the caption show the completed
    // name.
    if (request.filter_index == 1 && fs::path(file).extension().empty()) file += ".xml";
    const bool saved = save_scene_file(file, xml);
    scene_.saved = saved;
    // The name, the folder and the history change on success alone. After a failed save the scene
    // keeps its former name.
    if (saved) {
        scene_.file_name = file;
        current_folder_ = folder_of(file);
        history_->AddFile(file);
    }
    UpdateCaption();
    return saved;
}

void TVistral3D::New1Click()
{
    if (!scene_.saved && !g_demo_mode) {
        const dialog_result answer =
            message_dialog(dialog_kind::confirmation, "Do you want to save the modified scene?",
                           dialog_button::yes | dialog_button::no | dialog_button::cancel, dialog_result::cancel);
        if (answer == dialog_result::cancel || answer == dialog_result::none) return;
        if (answer == dialog_result::yes) {
            Save1Click();
            // If the save failed or its dialog was cancelled, the scene is still not saved, and
            // clearing it now would lose the work.
            if (!scene_.saved) return;
        }
    }
    QApplication::setOverrideCursor(Qt::WaitCursor);
    ClearScene();
    scene_.file_name = "untitled";
    // The new scene counts as not saved. AskSaveChanges still lets it go without a question as
    // long as nothing has been added to the tree.
    scene_.saved = false;
    UpdateCaption();
    QApplication::restoreOverrideCursor();
    Redraw();
}

// Writes the scene to a temporary XML file, packs that file with the linked ones, and removes it
// again. The scene's own file is not touched, except in the case described near the end.
void TVistral3D::ZipAllLinkedFiles1Click(bool with_sender)
{
    viewer_file_request request;
    request.title = "Zip All Linked Files";
    request.filter = "Zip (*.Zip)|*.Zip|All Files (*.*)|*.*";
    request.default_extension = "Zip";
    request.filter_index = 1;
    request.help_context = 12505;
    request.folder = current_folder_;
    const bool untitled = lower_case(scene_.file_name).find("untitled") != std::string::npos;
    // The archive's suggested name comes from the scene: "site.xml" gives "site.Zip".
    if (with_sender) request.file_name = fs::path(name_part(scene_.file_name)).replace_extension(".Zip").string();
    std::string zip_file = choose_save_file(request);
    if (zip_file.empty()) return;
    if (request.filter_index == 1 && fs::path(zip_file).extension().empty()) zip_file += ".Zip";

    // The scene's entry: its own name (a new scene takes the archive's).
    const std::string entry = untitled ? fs::path(name_part(zip_file)).replace_extension(".xml").string()
                                       : name_part(scene_.file_name);
    const std::string folder = viewer_temp_folder();
    if (folder.empty()) {
        message_box(dialog_kind::error, "No temporary folder - unable to create the zip file.");
        return;
    }
    // The two parts are joined without a separator, so the temporary folder's name has to end in
    // one.
    const std::string xml_file = folder + entry;
    std::vector<std::pair<std::string, std::string>> entries{{entry, xml_file}};
    // Linked files outside the scene's folder are packed only when the
    // user agrees.
    const std::string scene_folder = untitled ? current_folder_ : folder_of(scene_.file_name);
    std::vector<std::string> outside;
    // The set starts with the scene's entry, so a linked file of the same name is left out and
    // cannot double or hide the scene in the archive.
    std::unordered_set<std::string> names{entry};
    for (const std::string& path : linked_paths_) {
        // Files that no longer exist and names already taken are skipped, because the archive
        // holds its entries by name without folders.
        if (!is_file(path) || !names.insert(name_part(path)).second) continue;
        if (folder_of(path) != scene_folder) outside.push_back(path);
        else entries.emplace_back(name_part(path), path);
    }
    if (!outside.empty()) {
        std::string text = "These linked files are outside the scene's folder:\r\n";
        for (const std::string& path : outside) text += path + "\r\n";
        text += "Do you want to add them to the zip file?";
        // No is the default answer, so closing the question leaves the outside files out. The
        // archive is then made with the remaining entries.
        if (message_dialog(dialog_kind::confirmation, text, dialog_button::yes | dialog_button::no, dialog_result::no) ==
            dialog_result::yes)
            for (const std::string& path : outside) entries.emplace_back(name_part(path), path);
    }
    QApplication::setOverrideCursor(Qt::WaitCursor);
    io_error error = save_xml_scene(scene_, xml_file);
    if (!error) error = write_zip_archive(zip_file, entries);
    std::error_code ec;
    // The temporary file is removed whether or not the archive was written. The error code is
    // ignored, so a failed removal does not hide the real result.
    fs::remove(xml_file, ec);
    // The archive's scene is the scene file itself when the archive lies
    // beside it under the same name: the file is rewritten as well.
    const std::string beside = fs::path(zip_file).replace_extension(fs::path(scene_.file_name).extension()).string();
    // For "work/site.xml" zipped to "work/site.Zip" the extension is swapped back and the two
    // names are equal. The comparison is one of plain text, so another spelling of the same path
    // does not match.
    if (!error && !untitled && beside == scene_.file_name) {
        error = save_xml_scene(scene_, scene_.file_name);
        if (!error) scene_.saved = true;
    }
    QApplication::restoreOverrideCursor();
    if (error) message_box(dialog_kind::error, error.text + " - unable to create the zip file.");
    UpdateCaption();
}

void TVistral3D::Copy1Click()
{
    // Blending also writes to the framebuffer's alpha. RGB888 has no alpha channel, so the pasted
    // picture is not partly transparent.
    QImage image = OpenGL->grabFramebuffer().convertToFormat(QImage::Format_RGB888);
    QGuiApplication::clipboard()->setImage(image);
}

void TVistral3D::ResetDefraults1Click()
{
    if (message_dialog(dialog_kind::confirmation, "All program settings will be reset. Do you want to continue?",
                       dialog_button::yes | dialog_button::no, dialog_result::no) != dialog_result::yes)
        return;
    erase_viewer_settings(*settings_);
    // The window takes on the defaults by reading the erased settings again. False keeps the
    // command-line files from being opened once more.
    FormShow(false);
}

void TVistral3D::Contents1Click()
{
    if (help_file_.empty()) {
        // The path is built anew for the message, since help_file_ is empty in this case.
        message_box(dialog_kind::warning, "The Application Help File [" + viewer_help_file() + "] is missing.");
        return;
    }
    // The dialog lives on the stack and owns its layout and browser, so they are gone when it
    // closes.
    QDialog viewer(this);
    viewer.setWindowTitle(QString(viewer_application_title) + " Help");
    auto* layout = new QVBoxLayout(&viewer);
    auto* browser = new QTextBrowser(&viewer);
    browser->setObjectName("HelpBrowser");
    browser->setSource(QUrl::fromLocalFile(QString::fromStdString(help_file_)));
    layout->addWidget(browser);
    viewer.resize(640, 520);
    run_viewer_modal(viewer);
}

void TVistral3D::About1Click()
{
    if (OpenGL->ready()) {
        // The driver can be asked only while a context is current. When the panel is not ready,
        // the box shows the report read earlier.
        OpenGL->makeCurrent();
        gl_report_ = read_gl_driver_report();
        OpenGL->doneCurrent();
    }
    show_about_box(this, gl_report_, generic_);
}

void TVistral3D::closeEvent(QCloseEvent* event)
{
    // A second close event is accepted at once, so the question and the storing of the settings
    // are not repeated.
    if (closed_) {
        event->accept();
        return;
    }
    if (!AskSaveChanges()) {
        event->ignore();
        return;
    }
    FormClose();
    event->accept();
}

// Stores the state first and takes the scene apart afterwards. The order matters, as the reference
// section is read from the tree and the recent files from the history, and both are cleared near
// the end.
void TVistral3D::FormClose()
{
    closed_ = true;
    // RenderScene draws nothing for a disabled window, so a paint that arrives during the cleanup
    // does not touch nodes being removed.
    setEnabled(false);
    settings_->WriteBool("OpenGL", "Generic", generic_);
    // The stored record is read first and then changed, so that a value that cannot be had now,
    // such as the splitter width when no sizes are reported, keeps its former content.
    viewer_window_settings values = read_window_settings(*settings_);
    // normalGeometry gives the place of the window when it is neither maximised nor minimised, so
    // the next start can return to it.
    const QRect frame = normalGeometry();
    values.left = frame.left();
    values.top = frame.top();
    values.width = frame.width();
    values.height = frame.height();
    values.window_state = isMaximized() ? 2 : (isMinimized() ? 1 : 0);
    values.data_on_right = data_on_right_;
    const QList<int> sizes = MainSplitter->sizes();
    values.splitter = sizes.isEmpty() ? values.splitter : sizes[0];
    values.reference_expanded = scene_.tree.fixed(scene_tree::reference).expanded;
    values.demo_mode = g_demo_mode;
    write_window_settings(*settings_, values);
    QScreen* screen = QGuiApplication::primaryScreen();
    const QRect desk = screen != nullptr ? screen->availableGeometry() : QRect(0, 0, 1280, 1024);
    if (DockForm != nullptr) write_dock_position(*settings_, dock_position{DockForm->x(), DockForm->y()});
    else write_dock_position(*settings_, read_dock_position(*settings_, desk.right() + 1, desk.top(), dock_width));
    SaveReferenceSettings();
    save_light_settings(*settings_);
    write_recent_files(*settings_, history_ ? history_->files() : std::vector<std::string>{});
    settings_->Flush();
    if (history_) history_->Clear();
    ClearScene();
    remove_viewer_temp_folder();
}

// ---- The view ----

bool TVistral3D::RenderScene()
{
    // False tells the caller that no frame was drawn. The window is disabled when it is closing.
    if (!isEnabled()) return false;
    view_frame frame;
    // The frame holds the addresses of the window's own data and makes no copies of it. It is a
    // local that serves one call, so the pointers do not outlive their targets.
    frame.view = &view_;
    frame.fit = &fit_;
    frame.tree = &scene_.tree;
    frame.world = &g_world_extent;
    frame.walls = &scene_.walls;
    frame.background = scene_.background_color;
    frame.ambient_only = LightSettings.Ambient;
    // The record holds east, elevation, north: OpenGL's x east, y up.
    const auto light = [](const TLightSource& source) {
        view_light l;
        l.enabled = source.Enabled;
        l.position = source.Position;
        l.ambient = source.AmbientColor;
        l.diffuse = source.DiffuseColor;
        l.specular = source.SpecularColor;
        return l;
    };
    frame.lights = {light(LightSettings.Above), light(LightSettings.Below)};
    frame.labels = labels_;
    frame.label_lists = label_lists_;
    frame.min_line_width = min_line_width_;
    frame.min_point_size = min_point_size_;
    frame.pixels_per_inch = OpenGL->logicalDpiY();
    // The billboards' widths in eye units; images made for the screen are
    // made again for an off-screen target that takes smaller ones.
    flat_view().horizontal_scale = fit_.scale[0] * view_.aspect_x * view_.zoom;
    flat_view().off_screen = offscreen_;
    frame.progress = [this](int value) {
        // Off screen the off-screen context stays current.
        if (Guage == nullptr || offscreen_) return;
        Guage->setValue(value);
        // The gauge may repaint at once, and the window's compositor then
        // leaves its own context current: the frame goes on in the panel's.
        OpenGL->makeCurrent();
    };
    render_view_frame(frame);
    return true;
}

// Changes the zoom and the text in the box but asks for no repaint, so the caller has to do that.
// A value that the view does not take leaves the box unchanged.
void TVistral3D::SetZoom(double zoom)
{
    if (!view_.SetZoom(zoom)) return;
    if (ZoomCmb != nullptr) ZoomCmb->setEditText(QString::fromStdString(view_.zoom_text()));
}

void TVistral3D::ZoomBy(double factor) { SetZoom(view_.zoom * factor); }

// Sets what dragging does and checks the one matching menu item. The loop also unchecks the
// others, since the three items are in no exclusive group.
void TVistral3D::SpinBtnClick(mouse_mode mode)
{
    view_.mode = mode;
    for (int m = 1; m <= 3; ++m)
        if (mode_actions_[m] != nullptr) mode_actions_[m]->setChecked(static_cast<int>(mode) == m);
}

void TVistral3D::ZoomOutBtnClick()
{
    view_.zoom_out();
    // Zooming out also ends the zoom-box or pan mode, so the next drag rotates the scene.
    SpinBtnClick(mouse_mode::rotate);
    if (ZoomCmb != nullptr) ZoomCmb->setEditText(QString::fromStdString(view_.zoom_text()));
    OpenGL->update();
}

void TVistral3D::ZoomCmbCloseUp(int index)
{
    const std::string typed = index < 0 ? ZoomCmb->currentText().toStdString() : std::string();
    const bool changed = view_.zoom_box_choice(index, typed);
    // The list selection is cleared and the text is written from the view, so an entry that was
    // refused gives way to the zoom really in use.
    ZoomCmb->setCurrentIndex(-1);
    ZoomCmb->setEditText(QString::fromStdString(view_.zoom_text()));
    if (changed) OpenGL->update();
}

void TVistral3D::SelectViewClick(double azimuth, double tilt)
{
    view_.select_view(azimuth, tilt);
    if (ZoomCmb != nullptr) ZoomCmb->setEditText(QString::fromStdString(view_.zoom_text()));
    // Redraw is used instead of a plain update, so a chosen view is drawn even while Autodraw is
    // off.
    Redraw();
}

void TVistral3D::StretchBtnClick()
{
    FixSceneExtents(true);
    Redraw();
}

void TVistral3D::SquishBtnClick()
{
    // The scale is set back before the call, because FixSceneExtents would otherwise start from
    // the stretched value and keep it.
    g_world_extent.scale = 1.0;
    FixSceneExtents(false);
    Redraw();
}

bool TVistral3D::spinning() const { return SpinTimer != nullptr && SpinTimer->isActive(); }

// Starts or stops the spin. Several buttons can be down at once, and the scene then turns about
// the axis of the one pressed last.
void TVistral3D::XRotBtnClick(char axis, bool down)
{
    if (!down) {
        // Another button still down keeps the spin going.
        for (QAction* button : spin_buttons_)
            if (button != nullptr && button->isChecked()) return;
        Guage->show();
        SpinTimer->stop();
        QApplication::restoreOverrideCursor();
        return;
    }
    // The rate and the angle are read at each press, so changed spin options take effect when a
    // button is next pressed.
    const int fps = settings_->ReadInteger("Spin", "FPS", 2);
    spin_degrees_ = settings_->ReadFloat("Spin", "Degrees", 5.0);
    spin_axis_ = spin_axis(axis);
    SpinTimer->setInterval(spin_interval_ms(fps));
    Guage->hide();
    // The cursor is pushed only when the spin begins, not for a second button, so it matches the
    // single restore when the last button is released. The test must come before the timer's
    // start.
    if (!SpinTimer->isActive()) QApplication::setOverrideCursor(Qt::ArrowCursor);
    SpinTimer->start();
}

void TVistral3D::SpinTimerTimer()
{
    // Each tick adds one small turn to the present view. At the default of 5 degrees a full turn
    // takes 360 / 5 = 72 ticks.
    view_.apply_incremental(rotation_about_axis(spin_axis_, spin_degrees_));
    OpenGL->update();
}

// The view decides from the button, the Shift key and its mode what the drag will do. True means
// that a zoom box begins, and the rubber band is then shown at the press point without a size.
void TVistral3D::FormMouseDown(QMouseEvent* event)
{
    const QPoint p = event->position().toPoint();
    const bool band = view_.mouse_down(p.x(), p.y(), event->button() == Qt::RightButton,
                                       (event->modifiers() & Qt::ShiftModifier) != 0);
    Guage->hide();
    OpenGL->setFocus();
    if (band) {
        ZoomBand->setGeometry(QRect(p, QSize()));
        ZoomBand->show();
        // No frame is rendered while the band is on screen.
        offscreen_zoom_band_ = true;
    }
}

void TVistral3D::FormMouseMove(QMouseEvent* event)
{
    if (!view_.dragging) return;
    const QPoint p = event->position().toPoint();
    const bool changed = view_.mouse_move(p.x(), p.y(), OpenGL->width(), OpenGL->height());
    if (view_.mode == mouse_mode::zoom_box) {
        // The rectangle is normalised, so dragging to the left or upwards also gives a band with a
        // positive width and height.
        ZoomBand->setGeometry(QRect(QPoint(view_.band.x1, view_.band.y1), p).normalized());
        return;
    }
    if (changed) OpenGL->update();
}

void TVistral3D::FormMouseUp(QMouseEvent*)
{
    // The mode is read before mouse_up, since the view may leave the zoom-box mode there. The call
    // of SpinBtnClick below then sets the menu checks from the mode that is in force afterwards.
    const bool band = view_.mode == mouse_mode::zoom_box;
    if (!view_.mouse_up(OpenGL->width(), OpenGL->height())) return;
    Guage->show();
    if (band) {
        ZoomBand->hide();
        // The flag must be cleared before the update at the end, because FormPaint draws nothing
        // while it is set.
        offscreen_zoom_band_ = false;
        if (ZoomCmb != nullptr) ZoomCmb->setEditText(QString::fromStdString(view_.zoom_text()));
    }
    SpinBtnClick(view_.mode);
    OpenGL->update();
}

// True tells the panel that the key was used. Keys typed while the zoom box has the focus are
// refused, so that digits entered there do not act on the view.
bool TVistral3D::FormKeyDown(QKeyEvent* event)
{
    if (ZoomCmb != nullptr && ZoomCmb->hasFocus()) return false;
    switch (event->key()) {
    case Qt::Key_Left: view_.arrow_key(view_navigation::arrow::left); break;
    case Qt::Key_Right: view_.arrow_key(view_navigation::arrow::right); break;
    case Qt::Key_Up: view_.arrow_key(view_navigation::arrow::up); break;
    case Qt::Key_Down: view_.arrow_key(view_navigation::arrow::down); break;
    default: {
        const QString text = event->text();
        // Keys that give no text or several characters are passed on. A character outside Latin-1
        // reaches zoom_key as 0.
        if (text.size() != 1 || !view_.zoom_key(text[0].toLatin1())) return false;
        if (ZoomCmb != nullptr) ZoomCmb->setEditText(QString::fromStdString(view_.zoom_text()));
    }
    }
    OpenGL->update();
    return true;
}

// ---- Scene tree editing and the option dialogs ----

scene_node* TVistral3D::selected_node() const { return node_of(DataTV->currentItem()); }

// The flag keeps a selection made by the program from counting as a modification. A node without
// an item is passed over, so the tree must be rebuilt before a new node is selected.
void TVistral3D::select_node(const scene_node* node)
{
    QTreeWidgetItem* item = item_for(DataTV, node);
    if (item == nullptr) return;
    syncing_tree_ = true;
    DataTV->setCurrentItem(item);
    syncing_tree_ = false;
}

// Copies the node's text to its item without item_changed taking it for a user edit. The caller
// changes node->text first.
void TVistral3D::refresh_node_text(const scene_node* node)
{
    QTreeWidgetItem* item = item_for(DataTV, node);
    if (item == nullptr) return;
    syncing_tree_ = true;
    item->setText(0, QString::fromStdString(node->text));
    syncing_tree_ = false;
}

void TVistral3D::ShowNodeOptions(scene_node* node)
{
    // The dock is made in FormShow, so a request before the window is shown is dropped.
    if (node == nullptr || DockForm == nullptr) return;
    const int position = tree_position(scene_.tree, node);
    switch (dialog_for_node(*node, position)) {
    case option_dialog::none: return;
    case option_dialog::compass_labels: CompassLabels1Click(); return;
    case option_dialog::table_editor:
        // The node's position picks the table. A table-editor node that is neither lithology nor
        // stratigraphy is taken as well construction.
        if (position == scene_tree::lithology) EditPatternTable(scene_.lithology, gcLithology);
        else if (position == scene_tree::stratigraphy) EditPatternTable(scene_.stratigraphy, gcStratigraphy);
        else EditPatternTable(scene_.well_construction, gcWellConstruction);
        return;
    default: show_option_dialog(*this, *DockForm, *node, dialog_for_node(*node, position)); return;
    }
}

// Dialogs are found by the address of their node. They must be closed while the node still exists,
// which is why Delete1Click and ClearScene do this first.
void TVistral3D::CloseNodeDialog(const scene_node* node)
{
    if (DockForm == nullptr) return;
    if (TOptionDialog* dialog = DockForm->FindDialog(node)) dialog->CloseDialog();
}

void TVistral3D::CloseSubtreeDialogs(scene_node& node)
{
    // The node's own dialog is closed apart from the rest, as for_each_below visits the nodes
    // under it.
    CloseNodeDialog(&node);
    for_each_below(node, [this](scene_node& below) { CloseNodeDialog(&below); });
}

void TVistral3D::EditPatternTable(TPatternList& list, int code)
{
    // False means that the editor made no change to take over, so the scene is neither recoloured
    // nor marked as modified.
    if (!run_table_editor(list.name, list)) return;
    PatternTableChanged(code);
    MarkModified();
    Redraw();
}

void TVistral3D::PatternTableChanged(int code)
{
    // Pattern legends are marked invalid whichever table was edited. The grids below are filtered
    // by their colour scheme, so a grid coloured by another table is not worked on again.
    for (const auto& child : scene_.tree.legends_node().children)
        if (child->object && child->object->Kind == scene_kind::pattern_legend) child->object->Invalid = true;
    for (const auto& child : scene_.tree.data_node().children) {
        // A node without an object, or with one that is not a grid, gives null here and is
        // skipped.
        auto* grid = dynamic_cast<T3DBaseGrid*>(child->object.get());
        if (grid == nullptr || grid->ColorScheme != code) continue;
        // The colour table comes first, since it is what ApplyColors puts on the grid.
        grid->BuildColorTable();
        grid->ApplyColors();
    }
}

void TVistral3D::DataTVDblClick(QTreeWidgetItem* item)
{
    scene_node* node = node_of(item);
    if (node == nullptr) return;
    // Drawing is held back while a dialog from here is open and resumed at the end for all three
    // cases. The return for a missing node comes earlier, so it leaves nothing suspended.
    SuspendDrawing();
    const int position = tree_position(scene_.tree, node);
    switch (tree_double_click_action(*node, position, DataNodeIndex())) {
    case 1: {
        // The wall nodes follow one another in the tree from scene_tree::top, so the distance from
        // it is the wall's index: the node two places after it uses walls[2].
        TGridOpRec& wall = scene_.walls[static_cast<size_t>(position - scene_tree::top)];
        if (run_world_grid_dialog(node->text, wall, [this] { MarkModified(); })) {
            ResumeAutodraw();
            Redraw();
        }
        break;
    }
    case 2: ShowNodeOptions(node); break;
    default: item->setExpanded(!item->isExpanded()); break;
    }
    ResumeAutodraw();
}

// One menu serves all kinds of nodes, so the visible commands are worked out again each time it
// opens.
void TVistral3D::DataPopupPopup()
{
    scene_node* node = selected_node();
    const popup_items items = node != nullptr ? tree_popup_items(*node, tree_position(scene_.tree, node), DataNodeIndex())
                                              : popup_items{};
    popup_actions_[0]->setVisible(items.options);
    popup_actions_[1]->setVisible(items.remove);
    popup_actions_[2]->setVisible(items.add_info);
    popup_actions_[3]->setVisible(items.edit_title);
}

void TVistral3D::Delete1Click()
{
    scene_node* node = selected_node();
    if (node == nullptr || node->parent == nullptr) return;
    // The rule is tested here as well, so the command does not depend on the menu having hidden
    // the item.
    if (!tree_popup_items(*node, tree_position(scene_.tree, node), DataNodeIndex()).remove) return;
    if (message_dialog(dialog_kind::confirmation, delete_question(*node), dialog_button::yes | dialog_button::no,
                       dialog_result::no) != dialog_result::yes)
        return;
    // The dialogs go before their objects.
    CloseSubtreeDialogs(*node);
    // legend_item_delegate reads the scene node while painting a row. With updates off, no row is
    // painted between the removal of the node and the rebuild.
    DataTV->setUpdatesEnabled(false);
    node->parent->remove_child(node);
    rebuild_tree_view();
    DataTV->setUpdatesEnabled(true);
    MarkModified();
    // The removed nodes may have been the ones that named a linked file, so the list is read again
    // from the tree.
    RefreshLinkedFiles();
    Redraw();
}

void TVistral3D::AddInfo1Click()
{
    scene_node* selected = selected_node();
    if (selected == nullptr || selected->parent == nullptr) return;
    if (!tree_popup_items(*selected, tree_position(scene_.tree, selected), DataNodeIndex()).add_info) return;
    scene_node* node = add_info_node(scene_.tree, *selected);
    if (node == nullptr) return;
    // The new node has no item until the rebuild, so selecting it and opening its editor have to
    // come afterwards.
    rebuild_tree_view();
    select_node(node);
    MarkModified();
    // The label opens for typing at once. The finished text arrives in item_changed, which also
    // passes it on to the object.
    if (QTreeWidgetItem* item = item_for(DataTV, node)) DataTV->editItem(item);
}

void TVistral3D::AddNewGroup1Click()
{
    scene_node* node = add_group_node(scene_.tree);
    // Data is opened before the rebuild, so the new group's row is visible when its editor opens.
    scene_.tree.data_node().expanded = true;
    rebuild_tree_view();
    select_node(node);
    MarkModified();
    if (QTreeWidgetItem* item = item_for(DataTV, node)) DataTV->editItem(item);
}

void TVistral3D::AddLegend1Click(int table_type)
{
    scene_node* node = add_legend_node(scene_.tree, table_type);
    // Only a pattern legend needs its bitmap built here; for a plain legend the cast gives null.
    if (auto* legend = dynamic_cast<T3DPatLegend*>(node->object.get())) legend->BuildBitmap();
    rebuild_tree_view();
    select_node(node);
    MarkModified();
    if (QTreeWidgetItem* item = item_for(DataTV, node)) DataTV->editItem(item);
    Redraw();
}

// Only the editor is opened here. The same test of tree_node_renamable is made again in
// item_changed when the edit ends.
void TVistral3D::EditTitle1Click()
{
    scene_node* node = selected_node();
    if (node == nullptr || !tree_node_renamable(*node, tree_position(scene_.tree, node))) return;
    if (QTreeWidgetItem* item = item_for(DataTV, node)) DataTV->editItem(item);
}

// drop_tree_node holds the rules of the move and calls the lambda when it needs a yes from the
// user. If it refuses or the user declines, false is returned and the view stays as it was.
bool TVistral3D::DataTVDragDrop(scene_node* dragged, scene_node* target)
{
    if (dragged == nullptr || target == nullptr) return false;
    const bool moved = drop_tree_node(scene_.tree, *dragged, *target, [](const std::string& question) {
        return message_dialog(dialog_kind::confirmation, question, dialog_button::yes | dialog_button::no,
                              dialog_result::no) == dialog_result::yes;
    });
    if (!moved) return false;
    rebuild_tree_view();
    MarkModified();
    Redraw();
    return true;
}

void TVistral3D::CompassLabels1Click()
{
    // The dialog's order: north, south, east, base, top, west.
    std::string& west = labels_[0];
    std::string& east = labels_[1];
    std::string& north = labels_[2];
    std::string& south = labels_[3];
    std::string& top = labels_[4];
    std::string& base = labels_[5];
    if (run_compass_label_dialog(north, south, east, base, top, west)) {
        MarkModified();
        Redraw();
    }
}

void TVistral3D::show_custom_view_dialog()
{
    // These three dialogs belong to the window and not to a node. Like the others they need the
    // dock, so nothing opens before FormShow has made it.
    if (DockForm != nullptr) show_singleton_dialog(*this, *DockForm, option_dialog::custom_view);
}

void TVistral3D::show_lighting_dialog()
{
    if (DockForm != nullptr) show_singleton_dialog(*this, *DockForm, option_dialog::lighting);
}

void TVistral3D::show_dimensions_dialog()
{
    if (DockForm != nullptr) show_singleton_dialog(*this, *DockForm, option_dialog::dimensions);
}
