#pragma once
// The graphics language forms of the plot window: the compile dialog
// "AGL Compiler" and the text editor with its Add menu of command
// templates and its help pane.
#include <QDialog>
#include <cstdint>
#include <functional>
#include <string>

#include "core/style_records.h"

class QColorDialog;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class QSplitter;
class TAssistFrame;

class TKGLEditFrm : public QDialog {
public:
    // With a file name the file is loaded when it exists; without one the
    // form starts untitled.
    explicit TKGLEditFrm(const std::string& file_name, QWidget* parent = nullptr);

    void FileNew();
    void FileOpen();
    // False when nothing was saved (no name chosen, or the file could not
    // be written; the error is shown).
    bool FileSave();
    bool FileSaveAs();
    void FileClose();
    // "Do you want to save the modified KGL file?": Cancel gives false, No
    // true, Yes true once the text is saved.
    bool QuerySave();
    // The Add menu's item i of kgl_templates().
    void AddItem(size_t i);
    // Inserts the template as its own line: above the caret's line when
    // the caret stands before the end of it, after a non-empty line when
    // the caret is at its end, in place on an empty line.
    void InsertTemplate(const std::string& text);

    const std::string& file_name() const { return file_name_; }
    QPlainTextEdit* editor() const { return editor_; }
    TAssistFrame* assist() const { return assist_; }

    // The dialogs the form asks; tests replace them. Each returns false
    // on Cancel.
    std::function<bool(std::string& file_name)> choose_open_file;
    std::function<bool(std::string& file_name)> choose_save_file;
    std::function<bool(QColorDialog&)> run_colour_dialog;
    std::function<bool(TLineTypeRec&)> choose_line_type;
    std::function<bool(std::string& table, int32_t& number, int32_t& colour)> choose_symbol;

    int32_t last_colour = 0;
    uint8_t last_style = 0;
    int32_t last_width = 0;
    int32_t last_symbol = 2;
    int32_t symbol_colour = 0;

protected:
    void closeEvent(QCloseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void reject() override;

private:
    bool load(const std::string& file_name);
    bool save_to(const std::string& file_name);
    void set_caption(const std::string& name);

    std::string file_name_;
    QPlainTextEdit* editor_ = nullptr;
    TAssistFrame* assist_ = nullptr;
    QSplitter* splitter_ = nullptr;
};

class TKLGCompFrm : public QDialog {
public:
    explicit TKLGCompFrm(QWidget* parent = nullptr);
    QLineEdit* FileName = nullptr;
    QPushButton* EditBtn = nullptr;
    QPushButton* BrowseBtn = nullptr;
    QPushButton* OKBtn = nullptr;
    QPushButton* CancelBtn = nullptr;
    QPushButton* HelpBtn = nullptr;
    QRadioButton* CreateNewRb = nullptr;
    QRadioButton* AppendRb = nullptr;

    // The dialogs the form asks; tests replace them.
    std::function<bool(std::string& file_name)> choose_file;
    std::function<bool(std::string& file_name)> edit_file;

    void BrowseBtnClick();
    void EditBtnClick();
};

// The compile dialog on AGL2VSK/INPUT_FILE_NAME. On OK the name is
// written back, the file is compiled into a new "AGL" temporary named by
// plot_file and append takes the Append button; the result is the
// compiler's. Cancel gives false and leaves append.
bool show_kgl_compile_dialog(std::string& plot_file, bool& append);
// The editor on the file name, modal; the name it ends with comes back.
bool show_kgl_editor(std::string& file_name);
