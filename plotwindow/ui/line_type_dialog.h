#pragma once
// The line-type picker: style, width and colour of one line type.
#include <QDialog>
#include <array>

#include "core/style_records.h"

class colour_button;
class QGroupBox;
class QLabel;
class QRadioButton;

class TLineTypeDialog : public QDialog {
public:
    explicit TLineTypeDialog(QWidget* parent = nullptr);

    // The dialog's copy of the record, filled before it is shown and read
    // back after it closes.
    TLineTypeRec line_type;

    // Checks the buttons of the copy's style and width and shows its colour.
    void FormShow();
    // Shows the width group only for solid lines and redraws the samples
    // in the current colour.
    void update_form();
    // Checks the radio button beside sample image i (0..4 the styles,
    // 5..9 the widths).
    void pic_click(int i);
    void ColorButtonClick();
    // Writes the checked style, width and colour into the copy: a solid
    // line keeps the checked width, any other style is 1 pixel wide.
    void FormClose();

    colour_button* color_button() const { return colour_button_; }
    QRadioButton* style_button(int style) const { return style_buttons_[static_cast<size_t>(style)]; }
    QRadioButton* width_button(int width) const { return width_buttons_[static_cast<size_t>(width - 1)]; }
    QGroupBox* width_panel() const { return width_panel_; }

protected:
    void showEvent(QShowEvent* event) override;
    void done(int result) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    std::array<QRadioButton*, 5> style_buttons_{};
    std::array<QRadioButton*, 5> width_buttons_{};
    std::array<QLabel*, 10> images_{};
    QGroupBox* width_panel_ = nullptr;
    colour_button* colour_button_ = nullptr;
};

// Edits the line type in the modal picker; on OK the record takes the
// chosen style, width and colour and the result is true; otherwise the
// record is untouched.
bool show_line_type_dialog(TLineTypeRec& line_type);
