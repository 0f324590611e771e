#pragma once
// The raster log calibrator: a scanned log shown over the work area, on
// which the user clicks the log's top and base and types their depths;
// and the small depth prompt it opens next to the mouse.
#include <QDialog>
#include <QImage>

#include <functional>
#include <string>

class QLabel;
class QLineEdit;
class QScrollArea;
class QSpinBox;

class TLogCalForm : public QDialog {
    Q_OBJECT
public:
    explicit TLogCalForm(QWidget* parent = nullptr);
    // Loads the picture; false (after the error box) for a file that is
    // no picture of the kinds read here.
    bool LoadLog(const std::string& file, bool monochrome);
    // The size in per cent (1 to 1000).
    void set_size(int percent);
    double Scale() const;
    // A click on the picture at control row y: marks the row (red for the
    // top, green for the base) and asks for its depth; a text that is not
    // a number is asked again.
    void ImageMouseDown(int y);
    void update_form();

    int state = 1;
    double top_depth = 0, base_depth = 0;
    int top_row = 0, base_row = 0;
    bool result = false;
    // The depth prompt (text in and out; true on OK); the depth dialog
    // when empty.
    std::function<bool(std::string& text)> prompt;
    QLabel* Prompt = nullptr;
    QLabel* Image = nullptr;
    QSpinBox* Size = nullptr;

private:
    void show_picture();
    void mark_row(int row, const QColor& colour);
    bool ask_depth(double& depth);
    QImage picture_;
    QScrollArea* workspace_ = nullptr;
};

// The "Depth:" prompt at the position, the text written back whatever the
// button; true on OK.
bool prompt_depth_text(int left, int top, std::string& text);

// Shows the calibrator on the file; true when both points were taken,
// and only then are the four values replaced.
bool show_raster_log_calibrator(const std::string& file, bool monochrome, double& top_depth, double& base_depth,
                                int& header_row, int& footer_row);
