#pragma once
// The symbol picker: a symbol number and colour from a symbol library.
#include <QDialog>
#include <memory>
#include <string>

class QGroupBox;
class QLabel;
class QMenu;
class QPushButton;
class colour_button;
class library_grid;
class symbol_object;

class TSymbolDialog : public QDialog {
public:
    explicit TSymbolDialog(QWidget* parent = nullptr);
    ~TSymbolDialog() override;

    // Opens the library file; a missing one is reported and leaves the
    // dialog without symbols.
    void OpenLibrary(const std::string& file_name);
    // Shows the current number and draws it over the preview.
    void UpdateSym();
    void FormResize();
    void GridSelectCell(int number);
    void GridMouseMove(int number);
    // The symbol editor on the current number, then the grid and the
    // preview redrawn from the file.
    void EditOptionClick();
    // Asks first; on OK the index sheet of the file.
    void IndexOptionClick();
    // Moves a range of the library, or copies one in from another file,
    // as the range dialog is answered.
    void MoveButtonClick();
    void ImportButtonClick();
    // The File menu: another library, the library closed and re-opened,
    // the library copied under a new name (which then is the dialog's
    // file), and OK.
    void OpenOptionClick();
    void SaveOptionClick();
    void SaveAsOptionClick();
    void ExitOptionClick();
    void FileBtnClick();
    // Save As onto a chosen name.
    void save_as(const std::string& new_name);

    const std::string& file_name() const { return file_name_; }
    bool has_library() const { return library_ != nullptr; }
    int current = 1;  // the current symbol number
    int32_t colour() const;
    void set_colour(int32_t colour);
    void show_colour_panel(bool show);
    library_grid* grid() const { return grid_; }
    QMenu* file_menu() const { return file_menu_; }

protected:
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void draw_symbol_cell(QPainter& canvas, const QRect& rect, int number);
    void redraw();

    std::string file_name_;
    std::unique_ptr<symbol_object> library_;
    library_grid* grid_ = nullptr;
    QLabel* preview_ = nullptr;
    QLabel* number_ = nullptr;
    QLabel* under_mouse_ = nullptr;
    QGroupBox* colour_panel_ = nullptr;
    colour_button* colour_button_ = nullptr;
    QPushButton* file_button_ = nullptr;
    QMenu* file_menu_ = nullptr;
};

// Picks a symbol from the library file; with colour_panel the colour can
// be chosen too. On OK the file name, number and colour are written back
// and the result is true; otherwise nothing changes.
bool show_symbol_dialog(std::string& file_name, int32_t& number, int32_t& colour, bool colour_panel);
// The dialog only to manage the library: symbol 1, black, no colour
// panel; on OK only the file name comes back.
void show_symbol_library(std::string& file_name);

// The range dialog of a move (mode 0) or an import (mode 1, with the
// source file): true on OK, and then the four values are written back.
bool show_move_range_dialog(int mode, std::string& source, int& first, int& last, int& dest);

class QLineEdit;
class QSpinBox;

class TMoveRangeFrm : public QDialog {
public:
    TMoveRangeFrm(int mode, QWidget* parent = nullptr);
    QSpinBox* FromStartEd = nullptr;
    QSpinBox* FromEndEd = nullptr;
    QLineEdit* SrcNameEd = nullptr;
    QWidget* source_row = nullptr;  // the source name with its browse button
    QSpinBox* ToStartEd = nullptr;
    int help_context = 310;
};
