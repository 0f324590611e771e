#pragma once
// TCrtDigForm: the "On-Screen Map Digitizer". It shows a scanned map or
// photograph, calibrates it to map coordinates and digitizes or measures
// by clicks on the image (datasheet/map_digitizer.h); the results go to
// its Data Window (TMemoFrame).
#include <QImage>
#include <QMainWindow>
#include <memory>
#include <string>

#include "datasheet/map_digitizer.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QScrollBar;
class QSpinBox;
class TMemoFrame;
class digitizer_image;
class digitizer_window_canvas;

class TCrtDigForm : public QMainWindow {
    Q_OBJECT

public:
    explicit TCrtDigForm(QWidget* parent = nullptr);
    ~TCrtDigForm() override;

    map_digitizer& digitizer() { return *digitizer_; }
    TMemoFrame* memo() const { return memo_; }
    const QImage& display_bitmap() const { return display_; }
    QWidget* workspace() const { return workspace_; }
    QScrollBar* hbar() const { return hbar_; }
    QScrollBar* vbar() const { return vbar_; }
    QSpinBox* size_edit() const { return size_; }
    QComboBox* mode_box() const { return mode_; }
    QString status_text(int panel) const;

    // The menu commands.
    void load_bitmap();
    void calibrate();
    void options();
    void go_to();
    void copy_bitmap();
    void bitmap_coordinates();

    // The image loaded from the file; false after its message.
    bool load_image_file(const std::string& file);
    void read_options();
    void save_state();
    // Workspace sized by the size factor, the scroll bars reset.
    void size_changed();
    void center_on_displayed(int x, int y);
    void zoom(int direction, int px, int py);
    // The mouse over or pressed on the image, in displayed pixels.
    void image_mouse_move(double x, double y);
    void image_mouse_down();

protected:
    void closeEvent(QCloseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    friend class digitizer_window_canvas;
    void show_display();
    void apply_effects();
    void layout_scroll();
    void refresh_hint();

    std::unique_ptr<digitizer_window_canvas> canvas_;
    std::unique_ptr<map_digitizer> digitizer_;
    TMemoFrame* memo_;
    QWidget* scroll_panel_;
    QWidget* workspace_;
    digitizer_image* image_;
    QScrollBar* hbar_;
    QScrollBar* vbar_;
    QSpinBox* size_;
    QComboBox* mode_;
    QLineEdit* elevation_;
    QWidget* effects_;
    QCheckBox *emboss_, *grayscale_, *flip_, *mirror_, *negative_;
    QSpinBox *contrast_, *brightness_, *saturation_, *sharpness_;
    QComboBox* tint_;
    QLabel* status_[2];
    QImage display_;
    int scroll_step_ = 16;
};

// DIG_BITMAP: a new digitizer window, shown modelessly.
void show_map_digitizer();
void register_map_digitizer_routine();
