#pragma once
// The symbol picker: a symbol number and colour from a symbol library.
#include <QDialog>
#include <memory>
#include <string>

class QGroupBox;
class QLabel;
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

    const std::string& file_name() const { return file_name_; }
    bool has_library() const { return library_ != nullptr; }
    int current = 1;  // the current symbol number
    int32_t colour() const;
    void set_colour(int32_t colour);
    void show_colour_panel(bool show);
    library_grid* grid() const { return grid_; }

protected:
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void draw_symbol_cell(QPainter& canvas, const QRect& rect, int number);

    std::string file_name_;
    std::unique_ptr<symbol_object> library_;
    library_grid* grid_ = nullptr;
    QLabel* preview_ = nullptr;
    QLabel* number_ = nullptr;
    QLabel* under_mouse_ = nullptr;
    QGroupBox* colour_panel_ = nullptr;
    colour_button* colour_button_ = nullptr;
};

// Picks a symbol from the library file; with colour_panel the colour can
// be chosen too. On OK the file name, number and colour are written back
// and the result is true; otherwise nothing changes.
bool show_symbol_dialog(std::string& file_name, int32_t& number, int32_t& colour, bool colour_panel);
