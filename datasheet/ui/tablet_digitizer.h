#pragma once
// The tablet digitizing window: map coordinates picked on a digitizing
// tablet go straight into the columns of a datasheet grid, one point per
// row or the two end points of a line per row. The window is modeless
// and digitizes while its Digitize button is down; presses anywhere in
// the application reach it then (datasheet/ui/tablet_source.h).
#include <QDialog>
#include <QWidget>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class QLabel;
class QSpinBox;
class QToolButton;
class TIntegerEdit;
class TdlgCalibrate;
class datasheet_grid;

class TPtDigFrm : public QWidget {
    Q_OBJECT
public:
    // Binds the tablet and reads the options of section DIGITIZE; the
    // context stays -1 when no tablet can be used (reported).
    explicit TPtDigFrm(QWidget* parent = nullptr);
    ~TPtDigFrm() override;

    datasheet_grid* grid = nullptr;
    // Called after every point written, for a window that shows the grid
    // without the datasheet views' repaint.
    std::function<void()> recorded;
    int mode = 0;     // 0 points, 1 line end points
    int line_end = 1; // the end of the line that comes next
    int context = -1;
    bool calibrating = false;
    bool waiting_for_release = false;

    int start_row = 1;
    bool calibrate_at_start = false;
    int y_column = 2, x_column = 1, x1_column = 1, y1_column = 2, x2_column = 3, y2_column = 4;
    int decimals = 2;

    QLabel* StatusPnl = nullptr;
    TIntegerEdit* NextPointIe = nullptr;
    QToolButton* OnBtn = nullptr;
    QToolButton* CalibrateBTN = nullptr;
    QToolButton* ExitButton = nullptr;
    QSpinBox* DecPlacesSe = nullptr;

    void On1Click();
    void CalibrateBTNClick();
    void Close1Click();
    // One packet of the tablet context.
    void handle_packet(int serial, int packet_context);
    // Writes a map point into the grid as the mode says.
    void record_point(double x, double y);

protected:
    bool event(QEvent* e) override;
    void showEvent(QShowEvent* e) override;
    void closeEvent(QCloseEvent* e) override;

private:
    void stop_digitizing(const std::string& message);
    std::string coordinate_text(double value) const;
    int line_row_ = 1;
    bool shown_once_ = false;
};

// The prompt "Digitize Point" that collects the three calibration points.
class TCalibMsgs : public QDialog {
    Q_OBJECT
public:
    explicit TCalibMsgs(QWidget* parent = nullptr);
    QLabel* lblPt1 = nullptr;
    QLabel* lblPt2 = nullptr;
    QLabel* lblPt3 = nullptr;
    int counter = 1;
    // One button press on the tablet, in tablet counts.
    void record_point(int tablet_x, int tablet_y);

protected:
    void showEvent(QShowEvent* e) override;
    void hideEvent(QHideEvent* e) override;
};

// Open the digitizing window on a grid after the options of
// DIGITIZE_OPTIONS; nothing for a missing grid or cancelled options.
void digitize_points(datasheet_grid* grid);
void digitize_lines(datasheet_grid* grid);
// Closes and releases the open digitizing window.
void close_digitizer();
// The open digitizing window, the calibration and the prompt, or null.
TPtDigFrm* digitizer_window();
TdlgCalibrate* digitizer_calibration();
TCalibMsgs* calibration_prompt();

// The options dialog over the grid's titles; empty means the program's.
struct tablet_digitizer_services {
    std::function<bool(const std::string& menu, const std::vector<std::string>& title_row)> show_options_for_grid;
};
tablet_digitizer_services& tablet_digitizer_hooks();

inline constexpr const char* tablet_missing_message =
    "Unable to find the WINTAB driver.\r\n\r\nRefer to the manual for trouble-shooting help.";
inline constexpr const char* tablet_invalid_message =
    "An invalid WINTAB driver was encountered.\r\n\r\nRefer to the manual for trouble-shooting help.";
inline constexpr const char* tablet_context_message =
    "Unable to initialize your Tablet.\r\nSee the troubleshooting section of the manual";
inline constexpr const char* tablet_lost_message = "The tablet is no longer available.\r\nDigitizing has stopped.";
inline constexpr const char* tablet_outside_text = "The puck is outside the screen.";
