#pragma once
// "CutoutForm": a thin view over cutout_preview (gridtools/bench_cutout.h)
// with the six track bars of "Bench Dimensions", their labels, and the
// four previews "SE/Above", "SW/Above", "SE/Below" and "SW/Below". It
// reads the project box and writes nothing.
#include <QDialog>
#include <QImage>

#include "gridtools/bench_cutout.h"

class QLabel;
class QSlider;

// One preview drawn: cleared to white, then the faces of its blocks back
// to front, filled without outline; one pixel per step.
QImage draw_cutout_preview(const cutout_preview& preview, cutout_view view);

class TCutoutForm : public QDialog {
public:
    explicit TCutoutForm(QWidget* parent = nullptr);

    // A track bar's change: the preview's clamps, every bar and label
    // shown again, and the previews redrawn.
    void BarChange(cutout_bar bar);

    cutout_preview preview;
    QSlider *XminBar, *XmaxBar, *YminBar, *YmaxBar, *ZminBar, *ZmaxBar;
    QLabel *XminGlobal, *XmaxGlobal, *YminGlobal, *YmaxGlobal, *ZminGlobal, *ZmaxGlobal;
    QLabel *Image1, *Image2, *Image3, *Image4;

private:
    void show_state();
    QSlider* bar(cutout_bar which) const;
    QLabel* label(cutout_bar which) const;
    bool showing_ = false;
};

// Shows the form modally and frees it (the main window's
// CutoutOptionClick).
void show_cutout_form();
// Binds show_cutout_form to the Experimental menu's "Bench Cutout".
void register_cutout_form();
