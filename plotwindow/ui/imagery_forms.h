#pragma once
// The imagery windows of the plot tools: the picture slide show, the image
// calibrator with its point dialog, and the raster image viewer with its
// resize, sharpen, rotate and save-options dialogs.
#include <functional>
#include <string>

#include <QDialog>
#include <QImage>
#include <QMainWindow>

#include "plotwindow/imagery.h"

class QAction;
class QButtonGroup;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QScrollArea;
class QScrollBar;
class QSpinBox;
class QTimer;
class QCheckBox;
class QRadioButton;
class QSlider;
class QTabWidget;

// ---------------------------------------------------------------------------
// Picture slide show

class TPicShowForm : public QDialog {
public:
    TPicShowForm(slide_show_model model, QWidget* parent = nullptr);
    slide_show_model model;

    QLabel* Image;
    QWidget* ButtonPanel;
    QPushButton *Stretch, *Loop, *StartButton, *StopButton, *HideButton, *ResetButton, *NextButton, *BackButton,
        *ReverseButton, *EndButton, *ExitButton, *HelpButton;
    QTimer* PlayTimer;

    // Shows the picture of the current row (or of the given row).
    void show_picture(int row);
    void show_current() { show_picture(model.current_row); }
    void play(int direction);
    // One step of play: shows the next picture and waits its delay.
    void play_tick();
    bool playing() const;
    void hide_panel();
    void restore_panel();

protected:
    void closeEvent(QCloseEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    int direction_ = 1;
};

// Plays the pictures listed in a sheet: PICSHOW/FILE_COLUMN names the
// files, PICSHOW/DELAY_COLUMN the delays in milliseconds.
void show_picture_slide_show(std::function<int()> row_count, std::function<std::string(int, int)> cell,
                             QWidget* parent = nullptr);

// ---------------------------------------------------------------------------
// Image calibrator

// TXYForm: the X and Y of one point, with 6 decimals. True on OK, the
// values parsed (text that is not a number gives -1.7e308).
bool ask_xy_coordinates(const std::string& caption, double& x, double& y);



class TPicCalForm : public QDialog {
public:
    explicit TPicCalForm(QWidget* parent = nullptr);

    std::string image_file;
    QImage bitmap;
    int image_width = 0, image_height = 0;
    double zoom = 1;
    int scroll_increment = 16;
    int click_state = 1;
    calibration_point points[3];
    affine_calibration coefficients;
    image_world_rect world;
    int mouse_pixel_x = 0, mouse_pixel_y = 0;
    fieldmap_settings fieldmap;

    QSpinBox* Size;
    QLabel* Prompt;
    QLabel* Position;
    QWidget* ScrollPanel;
    QWidget* Workspace;
    QScrollBar* Hbar;
    QScrollBar* Vbar;

    void read_settings();
    // False (with the message shown) when the file cannot be drawn.
    bool load_image(const std::string& file);
    void set_zoom(int percent);
    void place_workspace();
    // The mouse at a workspace position (in screen pixels of the zoomed image).
    void mouse_at(double x, double y);
    // A click at the current pixel.
    void click();

private:
    void finish();
    void offer_clip();
};

void show_image_calibrator(std::string& image_file, double& x_min, double& y_min, double& x_max, double& y_max,
                           QWidget* parent = nullptr);

// ---------------------------------------------------------------------------
// Raster image viewer

bool show_resize_dialog(int& width, int& height, int& method, QWidget* parent = nullptr);
bool show_sharpen_dialog(int& amount, QWidget* parent = nullptr);
bool show_rotate_dialog(QImage& image, QWidget* parent = nullptr);
bool show_save_options_dialog(int& jpeg_quality, int& jpeg_format, int& tiff_compression, int& bmp_pixel_format,
                              int& tiff_format, QWidget* parent = nullptr);

class TOVImageViewerFrm : public QMainWindow {
public:
    explicit TOVImageViewerFrm(QWidget* parent = nullptr);
    raster_viewer_model model;
    QScrollArea* ScrollBox;
    QLabel* Img;
    QAction *OpenAction, *SaveAction, *SaveAsAction, *SaveOptionsAction, *ExitAction;
    QAction *ResizeAction, *SharpenAction, *RotateAction, *UndoAction;
    QMenu* EditMenu;

    // The file dialogs; tests replace them. Empty: cancelled.
    std::function<std::string()> choose_open_file;
    std::function<std::string()> choose_save_file;

    void show_image();
    void update_edit_menu();
    void open_file();
    void save();
    void save_as();
    void save_options();
    void resize_image();
    void sharpen();
    void rotate();
    void undo();
};

// The viewer, owned by the main window, shown non-modally.
TOVImageViewerFrm* show_raster_viewer(QWidget* parent = nullptr);

// Registers the viewer as a routine and the calibrator as the main
// window's hook.
void register_imagery_tools();
