#pragma once
// The 2D plot window TVS2DFrm: a thin Qt view over plot_window_model
// (plotwindow/plot_window_model.h). It paints the plot once into an
// off-screen image through the canvas renderer and shows that image;
// it holds the menus and tool bars, the side panel with the layer list,
// the "VE" panel and the magnifier.
//
// show_plot_file is how every other part of the program shows a plot:
// register_plot_window registers it as routine::show_plot_window (the
// dispatcher's commands and the main window's empty window find it
// there), and the program hands it to the diagram writers as
// plot_hooks().show_plot_window.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <QImage>
#include <QMainWindow>
#include <QPointer>

#include "plotwindow/plot_window_model.h"
#include "plotwindow/plot_window_tools.h"

class QAction;
class QPlainTextEdit;
class QVBoxLayout;
class measurement_tool;
struct measurement_click_result;
class QKeyEvent;
class QLabel;
class QMouseEvent;
class QPainter;
class QTreeWidgetItem;
class plot_editor;
enum class edit_cursor;
class QMenu;
class QTimer;
class QTreeWidget;
class QToolButton;
class TMagFrm;
class plot_image_control;

class TVS2DFrm : public QMainWindow {
public:
    explicit TVS2DFrm(QWidget* parent = nullptr);
    ~TVS2DFrm() override;

    plot_window_model& model() { return model_; }
    const QImage& image_buffer() const { return buffer_; }
    QWidget* image_control() const;
    TMagFrm* magnifier() const { return magnifier_; }
    int pixels_per_inch() const;

    // Loads a file (see plot_window_model::load_plot), fits and redraws.
    void LoadPlot(const std::string& file_name, bool keep_file);
    void UpdateCaption();
    void Redraw();
    // Resizes the off-screen image to the image control; with refit the
    // view is fitted again (best fit or stretch as last chosen).
    void FitImageBuffer(bool refit);

    // Window commands.
    void OpenOptionClick();
    void Save1Click();
    void SaveAsClick();
    void ExitOptionClick();
    void Switchtodata1Click();
    void CloseOrvane1Click();
    void Help1Click();
    void WindowOptionClick();
    void TileOptionClick();
    void VSOptionsClick();
    void ReporterClick();
    void PrintOptionClick();
    // View commands.
    void BestFit1Click();
    void FitToWindowOptionClick();
    void Zoom1Click();
    void ZoomOutButtonClick();
    void ExaggerationButtonClick();
    void CopyImage1Click();
    void Magnifier1Click();
    void BitBtn1Click(bool open);
    // The end of a zoom drag in image pixels.
    void ZoomToRect(const QPoint& start, const QPoint& current);
    bool zoom_mode() const { return model_.mode == 1; }

    // Editing (plot_window_editing.cpp): the editor the image's mouse
    // and the keys drive, the object and layer commands.
    plot_editor& editor() { return *editor_; }
    void Undo1Click();
    void Delete1Click();
    void SelectAll1Click();
    void Properties1Click();
    void Hide1Click();
    void SendtoBack1Click();
    void BringtoFront1Click();
    void EditVertices1Click();
    void PanButtonClick();
    void ClipwithMouse1Click();
    void NewLayer1Click();
    void Edit1Click();
    void Delete2Click();
    void MakeAllVisibleClick();
    void ChangeLayer1Click();
    void SetDiagramExtents1Click();
    // The image control's events.
    void image_mouse_press(QMouseEvent* e);
    void image_mouse_move(QMouseEvent* e);
    void image_mouse_release(QMouseEvent* e);
    void image_context_menu(const QPoint& local, const QPoint& global);
    void paint_overlay(QPainter& painter);
    QTreeWidget* layer_tree() const { return layer_list_; }
    QLabel* position_panel() const { return position_panel_; }

    QMenu* window_menu() const { return window_menu_; }
    QToolButton* ve_panel() const { return ve_panel_; }
    QWidget* side_panel() const { return side_panel_; }
    // The text of the status bar's panel.
    QString status_text() const;
    // Measuring and digitizing (plot_window_measuring.cpp): the tools of
    // modes 6 to 10 and the data window in the side panel.
    void select_measurement_tool(int mode, int kind);
    void measurement_click(int px, int py);
    void FinishMeasurement();
    void MeasurementOptionsClick();
    void SaveDataClick();
    void NewDataButtonClick();
    void CopyDataButtonClick();
    void CopyNumericButtonClick();
    void CreateDiagramButtonClick();
    void AppendDataButtonClick();
    std::vector<std::string> data_lines() const;

    // The clipboard and the tools on temporary copies
    // (plot_window_tools.cpp).
    void Copy1Click();
    void Cut1Click();
    void Paste1Click();
    void WmfExportOptionClick();
    void EMF1Click();
    void ExportDxfOptionClick();
    void Vistral3dClick();
    // 1 BMP, 2 TIFF, 3 JPEG, 4 PNG.
    void BMPJpegClick(int kind);
    void PaintProgramClick();
    void PrintSetupOptionClick();
    void Annotate1Click();
    void LegendClick();
    void Append1Click();
    void RescaleOptionClick();
    void UTMtoDegrees1Click();
    void DegreestoUTM1Click();
    void Clip1Click();
    // The end of a Clip-with-mouse drag, in world units.
    void ClipToRect(double x1, double y1, double x2, double y2);
    void KGLCompileClick();
    void ImportDlgClick();
    void ImportDxfClick();
    void E00ArcInfo1Click();
    void ESRIShapeFile1Click();
    void RasterVsk1Click();
    // The context menu's Find Closest Point and Borehole, at the world
    // point where the menu was opened.
    void FindPointOptionClick();
    void FindBoreholeOptionClick();
    void set_last_up_world(double x, double y)
    {
        last_up_world_x_ = x;
        last_up_world_y_ = y;
    }
    // The options menu of a tool (show_menu_options); tests replace it
    // (false: Cancel).
    std::function<bool(const std::string& menu)> choose_options;
    bool show_options(const std::string& menu);
    // This window's size as fractions of the work area.
    window_fraction work_area_fraction() const;
    QPlainTextEdit* MemoWindow = nullptr;
    QLabel* DataWindowTitle = nullptr;
    QLabel* DataWindowInstructions = nullptr;
    QWidget* data_window_header() const { return data_header_; }
    // The save dialog of the data file; tests replace it (false: Cancel).
    std::function<bool(std::string& file_name)> choose_data_file;

protected:
    void showEvent(QShowEvent*) override;
    void resizeEvent(QResizeEvent*) override;
    void changeEvent(QEvent*) override;
    void closeEvent(QCloseEvent*) override;
    void keyPressEvent(QKeyEvent*) override;

private:
    std::string save_temporary_copy(const std::string& prefix);
    void show_result_plot(const std::string& file, double width_fraction, double height_fraction);
    void metafile_export(const char* menu, const char* prefix, bool enhanced);
    double last_up_world_x_ = 0, last_up_world_y_ = 0;
    paste_offset copy_offset_;
    void build_editing();
    void wire_editing_commands();
    void apply_cursor(edit_cursor c);
    void layer_item_changed(QTreeWidgetItem* item);
    void FormActivate();
    bool FormCloseQuery();
    void build_menus();
    void build_tool_bars();
    void build_side_panel();
    void build_data_window(QWidget* parent, QVBoxLayout* layout);
    void update_data_window();
    void apply_measurement(const measurement_click_result& r);
    void update_form();
    // Status panel 0: the editor's status word, the panel as wide as its
    // text and twice the font's height.
    void show_status_word();
    void refresh_layer_list();
    void fit_view(bool best_fit);

    plot_window_model model_;
    std::unique_ptr<plot_editor> editor_;
    QLabel* position_panel_ = nullptr;
    bool refreshing_layers_ = false;
    QImage buffer_;
    plot_image_control* image_ = nullptr;
    TMagFrm* magnifier_ = nullptr;
    QWidget* side_panel_ = nullptr;
    QWidget* panel_contents_ = nullptr;
    QTreeWidget* layer_list_ = nullptr;
    QToolButton* close_panel_ = nullptr;
    QToolButton* open_panel_ = nullptr;
    QToolButton* ve_panel_ = nullptr;
    QLabel* status_panel_ = nullptr;
    QMenu* window_menu_ = nullptr;
    QAction* data_window_item_ = nullptr;
    QAction* edit_vertices_ = nullptr;
    QAction* magnifier_item_ = nullptr;
    QTimer* refit_timer_ = nullptr;
    bool zoom_mode_ = false;
    bool closing_ = false;
    std::unique_ptr<measurement_tool> measuring_;
    QWidget* data_header_ = nullptr;
};

// Shows the file in a new plot window of the fractions of the work area
// (in batch mode only with GENERAL/2D_DISPLAY). An exaggeration above 0
// is the window's; a file that does not exist gives an empty window with
// its name in the caption. With delete_file_on_close the file is a
// throw-away plot the window may delete (plot_window_model.h). Gives the
// window, or null when none was opened.
TVS2DFrm* show_plot_window(const std::string& file_name, double width_fraction, double height_fraction,
                           double exaggeration, bool delete_file_on_close);

// show_plot_window for the callers outside the window: the file is
// handed over for deletion when it is one of this run's temporary files
// (is_handed_over_plot), never otherwise.
void show_plot_file(const std::string& file_name, double width_fraction, double height_fraction,
                    double exaggeration);

void register_plot_window();

// Brings the main window forward in the utilities mode, asks for the X
// and Y columns of the datasheet and selects the row nearest to (x, y).
void find_nearest_datasheet_row(double x, double y);
// Brings the main window forward in the Borehole Manager mode and moves
// its list to the enabled borehole nearest to (x, y).
void find_nearest_borehole(double x, double y);

// Every non-empty hint of the application shown at most 120 pixels wide
// (longer hints wrap). The plot window installs it when it is created;
// installing it again changes nothing.
class QString;
QString width_limited_hint(const QString& hint);
void install_hint_width_limit();
