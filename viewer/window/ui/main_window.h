#pragma once
// TVistral3D: the viewer's main window. It holds the GL panel, the scene
// tree DataTV (the scene document's tree shown with check boxes), the
// linked-file list FileLb, the menus, tool bar and status bar, and the
// scene document; it opens, appends, saves, zips and closes scenes and
// keeps its settings in the viewer's settings file.
#include <QMainWindow>
#include <QStringList>
#include <array>
#include <memory>
#include <string>
#include <unordered_set>
#include <vector>

#include "viewer/scene/scene_document.h"
#include "viewer/window/ui/report_windows.h"
#include "viewer/window/ui/view_navigation.h"
#include "viewer/window/ui/viewer_settings.h"

class QAction;
class QCheckBox;
class QComboBox;
class QKeyEvent;
class QMouseEvent;
class QRubberBand;
class QTimer;
class QLabel;
class QListWidget;
class QMenu;
class QProgressBar;
class QPushButton;
class QSplitter;
class QToolButton;
class QTreeWidget;
class QTreeWidgetItem;
class TGLPanel;
class TDockForm;
class TPatternList;
class THistoryList;

// The application title of the captions.
extern const char* const viewer_application_title;
// DemoMode of the settings: the save question is never asked.
extern bool g_demo_mode;

// The warning for a screen below 16 bits per pixel; empty from 16 bits on.
std::string color_depth_warning(int bits_per_pixel);
// The help page: program folder + "Help/Vistrex3D2006.htm".
std::string viewer_help_file();

class QImage;
class T3DMorphModel;

class TVistral3D : public QMainWindow {
public:
    // The command line's parameters (without the program) are opened when
    // the window is first shown.
    explicit TVistral3D(const QStringList& parameters = {}, QWidget* parent = nullptr);
    ~TVistral3D() override;

    // Opening: type 1 scene XML, 2 tag text, anything else by extension.
    bool OpenScene(const std::string& file, int type, bool append);
    bool LoadXMLScene(const std::string& file, bool append);
    bool OpenLegacyScene(const std::string& file, bool append);
    void RunCommandLine(const QStringList& parameters);

    void Redraw();
    void MarkModified();
    void RefreshLinkedFiles();
    void AddLinkedFile(const std::string& path);
    void ClearScene();
    void UpdateCaption();
    void FixSceneExtents(bool stretch);
    void SuspendDrawing();
    void ResumeAutodraw();
    int DataNodeIndex() const;
    static scene_node* FindChildNode(const scene_node& node, const std::string& text);
    // The view: one frame into the panel's context (false while the
    // window is disabled), the zoom, the mouse mode, the zoom box, the
    // preset views, stretching and the spin.
    bool RenderScene();
    void SetZoom(double zoom);
    void ZoomBy(double factor);
    void SpinBtnClick(mouse_mode mode);
    void ZoomOutBtnClick();
    // The zoom box's list closed on an item (-1: the typed text).
    void ZoomCmbCloseUp(int index);
    void SelectViewClick(double azimuth, double tilt);
    void StretchBtnClick();
    void SquishBtnClick();
    // The background colour button: its colour (Windows RGB) becomes the
    // clear colour of the view.
    void BkColorEdColorChange(int32_t colour);
    // The button pressed: a colour dialog over the current background.
    void BkColorEdClick();
    // The X, Y or Z spin button pressed (down) or raised.
    void XRotBtnClick(char axis, bool down);
    void SpinTimerTimer();
    void FormMouseDown(QMouseEvent* event);
    void FormMouseMove(QMouseEvent* event);
    void FormMouseUp(QMouseEvent* event);
    bool FormKeyDown(QKeyEvent* event);
    view_navigation& view() { return view_; }
    const scene_fit& fit() const { return fit_; }
    QComboBox* zoom_box() const { return ZoomCmb; }
    QLabel* exaggeration_panel() const { return VEPnl; }
    bool spinning() const;
    // The save question: true to go on.
    bool AskSaveChanges();

    // Commands.
    void Open1Click(bool append);
    void OpenRecentFile(int index, bool append);
    void RecentFilesClick();
    void Save1Click();
    // from_menu: the scene's file name is proposed.
    bool SaveAs1Click(bool from_menu);
    void New1Click();
    void ZipAllLinkedFiles1Click(bool with_sender = true);
    void Copy1Click();
    void ResetDefraults1Click();
    // Pictures and shapefiles of the view (view_exports.cpp): the picture
    // export of a mode (0 BMP, 1 JPEG, 2 PNG, 3 TIFF), the view drawn off
    // screen at a size, and the shapefile export.
    void ExportPicture(int mode);
    // False with the error shown as its message and " - unable to create
    // output bitmap.".
    bool RenderPicture(int width, int height, int32_t background, QImage& picture);
    void IsoSurfaceESRIShape1Click();
    // The rotation movie: frames turned about an axis, kept as BMP files
    // or made into an AVI movie; the view's rotation is restored.
    void Animate1Click();
    // The morph movie of a morphing model: each frame of its steps, from
    // the first model to the last (where the model stays).
    void SaveMorphMovie(T3DMorphModel& model);
    // Frames rendered and captured until advance (given the next frame's
    // number) returns false, kept or made into a movie; the error text.
    struct movie_output {
        bool create_avi = true;
        std::string avi_file, folder, prefix;
        int pixel_format = 6;
        int rate = 2;
        bool play = false;
    };
    std::string RecordMovie(const movie_output& output, const std::function<bool(int frame)>& advance);
    // The DXF import: the drawing appended to the scene as one group.
    void DXF1Click();
    // Printing the view at the chosen rendering quality, the page taking
    // the view's aspect.
    void PrintBtnClick();
    // The spin settings: frames a second and degrees a tick, stored on OK
    // (a running spin keeps its values until it is started again).
    void SpinOptions1Click();
    // The spin frame rate of the settings (section "Spin", "FPS"), which the
    // morphing model's player uses too.
    int spin_frame_rate() const;
    // The panel's current frame as BMP file bytes of 24-bit pixels, its
    // width reduced to a multiple of 4; empty with the error shown.
    std::string GrabViewBitmap();
    void Contents1Click();
    void About1Click();
    // The show handler; with_sender runs the command line.
    void FormShow(bool with_sender);
    // Data panel side: true puts the GL panel on the left (">>").
    void LeftAlignRbClick(bool data_on_right);

    // State, for the dialogs and tests.
    scene_document& scene() { return scene_; }
    const std::string& current_folder() const { return current_folder_; }
    THistoryList& recent_files() { return *history_; }
    QTreeWidget* data_tree() const { return DataTV; }
    QListWidget* linked_file_list() const { return FileLb; }
    TGLPanel* gl_panel() const { return OpenGL; }
    QLabel* modified_panel() const { return ModifiedPnl; }
    QMenu* reopen_menu() const { return Reopen1; }
    QMenu* reappend_menu() const { return Reappend1; }
    bool generic_driver() const { return generic_; }
    int empty_node_count() const { return empty_node_count_; }
    bool data_on_right() const { return data_on_right_; }
    // The linked files' full paths, in list order.
    const std::vector<std::string>& linked_files() const { return linked_paths_; }
    // The tree view again from the scene tree.
    void rebuild_tree_view();

    // Scene tree editing and the option dialogs.
    void ShowNodeOptions(scene_node* node);
    // Closes the open dialog bound to the node.
    void CloseNodeDialog(const scene_node* node);
    // Closes the dialogs of the node and of every node below it.
    void CloseSubtreeDialogs(scene_node& node);
    void EditPatternTable(TPatternList& list, int code);
    void PatternTableChanged(int code);
    void DataTVDblClick(QTreeWidgetItem* item);
    void Delete1Click();
    void AddInfo1Click();
    void AddNewGroup1Click();
    // -1 a value legend; 0 lithology, 1 stratigraphy, 2 well construction.
    void AddLegend1Click(int table_type);
    void EditTitle1Click();
    // The drop of one node on another (false when refused).
    bool DataTVDragDrop(scene_node* dragged, scene_node* target);
    void CompassLabels1Click();
    void show_custom_view_dialog();
    void show_lighting_dialog();
    void show_dimensions_dialog();
    // The popup's items for the selected node (the visible ones).
    void DataPopupPopup();
    QMenu* data_popup() const { return DataPopup; }
    scene_node* selected_node() const;
    void select_node(const scene_node* node);
    // The tree row of the node shows its text again.
    void refresh_node_text(const scene_node* node);
    TDockForm* dock_form() const { return DockForm; }
    std::array<float, 2> line_width_range() const { return {min_line_width_, max_line_width_}; }
    std::array<float, 2> point_size_range() const { return {min_point_size_, max_point_size_}; }
    std::array<std::string, 6>& compass_label_texts() { return labels_; }

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void FormCreate();
    void FormPaint();
    void FormClose();
    void gl_setup();
    void build_menus();
    void build_tool_bar();
    void build_status_bar();
    void build_panels();
    void LoadReferenceSettings();
    void SaveReferenceSettings();
    void after_load(const std::string& file, bool append);
    bool save_scene_file(const std::string& file, bool xml);
    QAction* not_built(QMenu* menu, const QString& caption);
    void item_changed(QTreeWidgetItem* item);

    QStringList parameters_;
    scene_document scene_;
    std::unique_ptr<TRegistryIniFile> settings_;
    std::unique_ptr<THistoryList> history_;
    gl_driver_report gl_report_;
    std::string current_folder_;
    std::string help_file_;
    bool stop_redraw_ = false;
    bool offscreen_ = false;
    bool shown_ = false;
    bool closed_ = false;
    bool generic_ = true;
    bool data_on_right_ = false;
    bool syncing_tree_ = false;
    int empty_node_count_ = 0;
    double vertical_exaggeration_ = 1.0;
    std::vector<std::string> linked_paths_;
    std::unordered_set<std::string> linked_names_;
    view_navigation view_;
    scene_fit fit_;
    unsigned label_lists_ = 0;
    bool render_requested_ = false;
    bool offscreen_zoom_band_ = false;
    float min_line_width_ = 1;
    float min_point_size_ = 1;
    float max_line_width_ = 10;
    float max_point_size_ = 10;
    TDockForm* DockForm = nullptr;
    QMenu* DataPopup = nullptr;
    QAction* popup_actions_[4] = {nullptr, nullptr, nullptr, nullptr};
    // West, East, North, South, Top, Base.
    std::array<std::string, 6> labels_{"W", "E", "N", "S", "Top", "Base"};
    TVertex3d spin_axis_{0, 1, 0};
    double spin_degrees_ = 5.0;
    QComboBox* ZoomCmb = nullptr;
    QAction* BkColorEd = nullptr;
    QTimer* SpinTimer = nullptr;
    QRubberBand* ZoomBand = nullptr;
    QAction* spin_buttons_[3] = {nullptr, nullptr, nullptr};
    QAction* mode_actions_[4] = {nullptr, nullptr, nullptr, nullptr};

    TGLPanel* OpenGL = nullptr;
    QTreeWidget* DataTV = nullptr;
    QListWidget* FileLb = nullptr;
    QWidget* RightPnl = nullptr;
    QSplitter* MainSplitter = nullptr;
    QSplitter* TreeFileSplitterPnl = nullptr;
    QToolButton* LeftAlignRb = nullptr;   // "<<"
    QToolButton* RightAlignRb = nullptr;  // ">>"
    QLabel* ModifiedPnl = nullptr;
    QLabel* VEPnl = nullptr;
    QLabel* StatusLbl = nullptr;
    QCheckBox* DrawCb = nullptr;
    QProgressBar* Guage = nullptr;
    QPushButton* RenderBtn = nullptr;
    QMenu* RecentFiles = nullptr;
    QMenu* Reopen1 = nullptr;
    QMenu* Reappend1 = nullptr;
};
