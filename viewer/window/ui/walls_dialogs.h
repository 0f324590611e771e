#pragma once
// The two modal dialogs of the reference cage, thin views over the
// editors of walls_editors.h: "World Grid Options - " and the wall's name
// (the lines and the fill of one wall), and "Compass Labels" (the six
// direction labels). Each is created for one call and works on a copy;
// the caller's values change only on OK.
#include <QDialog>
#include <functional>
#include <string>

#include "viewer/window/walls_editors.h"

class QCheckBox;
class QLineEdit;
class QPushButton;
class QSlider;
class TIntegerEdit;

inline constexpr int walls_help_context = 12526;

class TWorldGridOpsFrm : public QDialog {
public:
    TWorldGridOpsFrm(world_grid_editor& editor, QWidget* parent = nullptr);

    // Shows the editor's values and enables the fill controls by the flag.
    void FormShow();
    // The form's values into the editor (after OK; the colours are the
    // editor's as soon as they are picked).
    void collect();

    QPushButton* LineColorBtn = nullptr;
    TIntegerEdit* RowEd = nullptr;
    TIntegerEdit* ColEd = nullptr;
    QCheckBox* FillCb = nullptr;
    QPushButton* FillColorBtn = nullptr;
    QSlider* AlphaSldr = nullptr;
    QPushButton* OkBtn = nullptr;
    QPushButton* CancelBtn = nullptr;
    QPushButton* HelpBtn = nullptr;

private:
    void enable_fill_controls();
    void pick(QPushButton* button, int32_t& colour);

    world_grid_editor& editor_;
};

// Edits the wall under the caption "World Grid Options - " + wall_name.
// On OK the wall takes the form's line colour and fill colour (alpha 1),
// fill flag, opacity (slider / 100), rows and columns, mark_modified runs
// (the window marks the scene modified there) and the result is true.
// Cancel, or no window to show the form in, changes nothing.
bool run_world_grid_dialog(const std::string& wall_name, TGridOpRec& wall,
                           const std::function<void()>& mark_modified = {});

class TCompassLabelDlg : public QDialog {
public:
    TCompassLabelDlg(compass_label_editor& editor, QWidget* parent = nullptr);

    void collect();

    QLineEdit* NorthEd = nullptr;
    QLineEdit* SouthEd = nullptr;
    QLineEdit* WestEd = nullptr;
    QLineEdit* EastEd = nullptr;
    QLineEdit* BaseEd = nullptr;
    QLineEdit* TopEd = nullptr;
    QPushButton* OkBtn = nullptr;
    QPushButton* CloseBtn = nullptr;
    QPushButton* HelpBtn = nullptr;

private:
    compass_label_editor& editor_;
};

// The six label texts; on OK all six are copied back and the result is
// true. Close (cancel) changes nothing.
bool run_compass_label_dialog(std::string& north, std::string& south, std::string& east, std::string& base,
                              std::string& top, std::string& west);
