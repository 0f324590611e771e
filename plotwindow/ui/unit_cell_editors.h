#pragma once
// The symbol and pattern editors: one library record drawn segment by
// segment with the mouse on an enlarged template, with its preview at the
// real size. Nothing reaches the file before OK; OK writes the one record.
#include <QDialog>
#include <QImage>
#include <memory>
#include <string>

#include "plotwindow/unit_cell_editor.h"

class QLabel;
class QPushButton;
class symbol_object;
class pattern_object;

// The template: the model's drawing, and while the button is down the
// rubber band from the start dot to the dot under the pointer.
class unit_cell_view : public QWidget {
public:
    unit_cell_view(const unit_cell_model& model, QWidget* parent);
    QImage picture;  // the template as last drawn
    std::function<void(int x, int y)> on_down, on_move, on_up;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    const unit_cell_model& model_;
};

// What the two editors share; the kind gives every difference.
class unit_cell_editor_form : public QDialog {
public:
    unit_cell_editor_form(unit_cell_kind kind, int number, const std::string& library, QWidget* parent);
    ~unit_cell_editor_form() override;

    // Opens the library and loads the record; false (with the library's
    // message) when that fails.
    bool FormShow();
    void plot_unit_cell();
    void UCellMouseDown(int x, int y);
    void UCellMouseMove(int x, int y);
    void UCellMouseUp(int x, int y);
    void UndoButtonClick();
    void ClearButtonClick();
    void ImportButtonClick();
    // Checks (patterns), then writes the record and closes with OK.
    void OkButtonClick();

    unit_cell_model model;
    int number() const { return number_; }
    const QImage& preview() const { return preview_; }
    const QImage& template_picture() const { return view_->picture; }
    unit_cell_view* view() const { return view_; }
    QLabel* count_label() const { return count_; }

protected:
    // The preview of the kind, redrawn into preview_.
    virtual void plot_preview() = 0;
    void update_count();
    void showEvent(QShowEvent* event) override;

    QImage preview_;
    QLabel* preview_label_ = nullptr;
    QLabel* count_ = nullptr;
    QPushButton* ok_ = nullptr;
    int number_;
    std::string library_file_;
    std::unique_ptr<symbol_object> symbols_;
    std::unique_ptr<pattern_object> patterns_;
    unit_cell_view* view_ = nullptr;
    bool opened_ = false;
    // The segments of the record last loaded (at opening or by an import).
    std::vector<cell_segment> last_loaded_;

private:
    bool load_record(int n);
};

class TSymbolEditorForm : public unit_cell_editor_form {
public:
    TSymbolEditorForm(int number, const std::string& library, QWidget* parent = nullptr);
    void plot_sym() { plot_preview(); }
    void CleanButtonClick() { ClearButtonClick(); }

protected:
    void plot_preview() override;
};

class TPatternEditorForm : public unit_cell_editor_form {
public:
    TPatternEditorForm(int number, const std::string& library, QWidget* parent = nullptr);
    void plot_pat() { plot_preview(); }
    // The preview size one step of 0.5 up or down, with a beep at the
    // limits 0.5 and 10.
    void SpinButton1UpClick();
    void SpinButton1DownClick();
    double preview_size = 3.0;
    QLabel* size_label() const { return size_label_; }

protected:
    void plot_preview() override;

private:
    QLabel* size_label_ = nullptr;
};

// The symbol editor on record number of the file; a missing file is
// reported and nothing opens.
void show_symbol_editor(int number, const std::string& library);
// The pattern editor on record number of the file; a missing file ends
// the call with the library's open error.
void show_pattern_editor(int number, const std::string& library);
