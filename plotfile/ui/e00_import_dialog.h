#pragma once
// The options of the E00 import: the line type of the imported arcs.
#include <QDialog>
#include <cstdint>

#include "core/style_records.h"

class QLabel;

class TE00ImportDlg : public QDialog {
public:
    explicit TE00ImportDlg(QWidget* parent = nullptr);

    // Solid, width 0, blue until edited.
    TLineTypeRec line_type{0, 0, 16711680};
    // Edits the line type with the line-type picker and redraws the sample.
    void LnStylImgClick();
    void draw_sample();
    QLabel* sample() const { return sample_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QLabel* sample_ = nullptr;
};

// Asks for the line type of the arcs; false unless closed with OK.
bool show_e00_import_dialog(int32_t& colour, uint8_t& style, int32_t& width);
