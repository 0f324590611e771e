#pragma once
// The font dialogs of the option trees: 2D plot fonts (name, height in
// plot units, colour, angle) and 3D scene fonts (name, size in points,
// colour). Both work on the settings' value texts of TFont2DRec and
// TFont3DRec: the text is parsed, shown, and written back in normal form
// whether the dialog was confirmed or cancelled. Where nobody can see a
// window the dialog is not shown and the text stays as it was.
#include <QDialog>
#include <cstdint>
#include <string>

#include "core/style_records.h"

class QColor;
class QComboBox;
class QFont;
class QFontComboBox;
class QGroupBox;
class QLineEdit;
class QPushButton;

// The help topic of the font dialogs and of the font pickers.
inline constexpr int font_help_context = 13588;

void edit_font_2d(std::string& font_text);
void edit_font_3d(std::string& font_text);

// The value texts: name "/" height with six decimals and "." "/" colour
// "/" angle, and name "/" size "/" colour (decimal integers).
std::string font_2d_to_text(const TFont2DRec& font);
std::string font_3d_to_text(const TFont3DRec& font);

// The 3D font setting section/key (name, size in points, colour) put
// into font and colour. When the setting is absent both stay as they
// are and the result is false.
bool read_setting_qfont_3d(const std::string& section, const std::string& key, QFont& font, QColor& colour);

class TFont2DDialog : public QDialog {
    Q_OBJECT
public:
    explicit TFont2DDialog(QWidget* parent = nullptr);

    // Shows the record in the controls.
    void show_font(const TFont2DRec& font);
    // The record with the controls' values (what OK keeps).
    TFont2DRec font_from_controls() const;

    int32_t colour() const;
    void set_colour(int32_t colour);

    void SmallClick();
    void MediumClick();
    void LargeClick();
    void VerticalClick();
    void DiagonalClick();
    void HorizontalClick();
    void ColorButtonClick();

    QLineEdit* Size2d = nullptr;
    QPushButton* Small = nullptr;
    QPushButton* Medium = nullptr;
    QPushButton* Large = nullptr;
    QGroupBox* FontGroup = nullptr;
    QFontComboBox* FontName = nullptr;
    QPushButton* ColorButton = nullptr;
    QGroupBox* AngleGroup = nullptr;
    QLineEdit* FontAngle = nullptr;
    QPushButton* Vertical = nullptr;
    QPushButton* Diagonal = nullptr;
    QPushButton* Horizontal = nullptr;

protected:
    void showEvent(QShowEvent* event) override;

private:
    int32_t colour_ = 0;
};

class TFont3dDialog : public QDialog {
    Q_OBJECT
public:
    explicit TFont3dDialog(QWidget* parent = nullptr);

    void show_font(const TFont3DRec& font);
    TFont3DRec font_from_controls() const;

    int32_t colour() const;
    void set_colour(int32_t colour);
    void ColorButtonClick();

    QFontComboBox* FontName = nullptr;
    QComboBox* size3d = nullptr;
    QPushButton* ColorButton = nullptr;

protected:
    void showEvent(QShowEvent* event) override;

private:
    int32_t colour_ = 0;
};
