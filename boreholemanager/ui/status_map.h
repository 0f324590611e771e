#pragma once
// The borehole status map (TBoreholeStatusMapForm): the enabled
// boreholes as red dots inside the project's X-Y extent, and the map
// coordinates under the mouse.
#include <QDialog>

class QLabel;
class QPushButton;

class TBoreholeStatusMapForm : public QDialog {
    Q_OBJECT
public:
    // Takes the extent from the project dimensions.
    explicit TBoreholeStatusMapForm(QWidget* parent = nullptr);
    // Draws a dot for every enabled borehole; nothing is cleared first.
    void PlotButtonClick();
    // The hint for the image point: "X=<x> Y=<y>", six decimals.
    void BoreMapImageMouseMove(int x, int y);

    QLabel* BoreMapImage = nullptr;
    QPushButton* PlotButton = nullptr;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    double x_min_ = 0, x_max_ = 100, y_min_ = 0, y_max_ = 100, width_ = 100, height_ = 100;
};

// Shows the form modally.
void show_borehole_status_map();
