#pragma once
// The pattern picker: a fill pattern (number, density, colours, line
// width) from a pattern library.
#include <QDialog>
#include <memory>
#include <string>

#include "core/style_records.h"

class QDoubleSpinBox;
class QLabel;
class QLineEdit;
class QMenu;
class QPainter;
class QPushButton;
class QRect;
class QSpinBox;
class colour_button;
class library_grid;
class pattern_object;

class TPatternDlg : public QDialog {
public:
    explicit TPatternDlg(QWidget* parent = nullptr);
    ~TPatternDlg() override;

    // Opens another library: false, with a warning, when the file is
    // missing (the open one then stays).
    bool OpenLibrary(const std::string& file_name);
    // At show time: opens the dialog's file unless a library is open; a
    // missing file is reported and the dialog has no library.
    void OpenDefaultLibrary();
    // Line width forced into 1..10; the number shown; the preview redrawn.
    void UpdateGrid();
    void FormResize();
    void GridSelectCell(int number);
    void GridMouseMove(int number);
    // Closes with OK unless the density lies outside 0.1..10 (a beep, and
    // the density is selected for correction).
    void OkButtonClick();
    // The pattern editor on the current number, then the grid and the
    // preview redrawn from the file.
    void EditButtonClick();
    // Asks first; unless cancelled the index sheet of the file.
    void IndexButtonClick();
    void FileBtnClick();
    // The File menu: another library; the library closed and re-opened;
    // the library copied under a new name, which becomes the dialog's
    // file; patterns copied in from another file.
    void Open1Click();
    void Save1Click();
    void SaveAs1Click();
    void ImportPatterns1Click();
    void save_as(const std::string& new_name);

    std::string file_name;
    int current = 1;  // the current pattern number
    bool has_library() const { return library_ != nullptr; }
    // The fill of the controls (number = current).
    TPatternFillRec fill() const;
    void set_fill(const TPatternFillRec& fill);
    library_grid* grid() const { return grid_; }
    QMenu* file_menu() const { return file_menu_; }
    QDoubleSpinBox* density_edit() const { return density_; }
    QSpinBox* line_width_edit() const { return line_width_; }

protected:
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void draw_pattern_cell(QPainter& canvas, const QRect& rect, int number);

    std::unique_ptr<pattern_object> library_;
    bool ready_ = false;
    library_grid* grid_ = nullptr;
    QLabel* preview_ = nullptr;
    QLabel* number_ = nullptr;
    QLabel* under_mouse_ = nullptr;
    QDoubleSpinBox* density_ = nullptr;
    // The density set_fill was given and what the edit showed of it (two
    // decimals), so that a density left alone comes back exactly.
    double given_density_ = 3;
    double shown_density_ = 3;
    QSpinBox* line_width_ = nullptr;
    colour_button* background_ = nullptr;
    colour_button* foreground_ = nullptr;
    QPushButton* file_button_ = nullptr;
    QMenu* file_menu_ = nullptr;
};

// Picks a fill from the library file. On OK the fill and the file name
// (the picker may have switched libraries) are written back, the fill is
// drawn into rect of canvas when a canvas is given, and the result is
// true; otherwise nothing changes.
bool show_pattern_dialog(std::string& file_name, TPatternFillRec& fill, QPainter* canvas, const QRect& rect);

// show_pattern_dialog without drawing.
bool show_pattern_dialog_plain(std::string& file_name, TPatternFillRec& fill);
// The dialog only to manage the library: true on OK, and then the file
// name the dialog ended with.
bool show_pattern_library(std::string& file_name);

class QSpinBox;

// Copies a range of patterns from another pattern file into the target.
class TImportPatternsFrm : public QDialog {
public:
    explicit TImportPatternsFrm(const std::string& target, QWidget* parent = nullptr);
    // OK only while the chosen source exists.
    void ImportFileNameEdChange();
    // Copies the records; the dialog closes only when that ran.
    void OkBtnClick();

    QLineEdit* ImportFileNameEd = nullptr;
    QSpinBox* ImportFromEd = nullptr;
    QSpinBox* ImportToEd = nullptr;
    QSpinBox* InsertToEd = nullptr;
    QPushButton* OkBtn = nullptr;
    bool copied = false;

private:
    std::string target_;
};

// The import dialog on the target file: true when records were copied.
bool import_patterns(const std::string& target);
