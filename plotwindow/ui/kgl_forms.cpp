/*
 * Runs two modal forms for graphics language files: a text editor with a help pane, and a dialog
 * that picks a source file and compiles it into a temporary plot file. In the editor, the
 * document's modified flag says whether text would be lost, and new, open and close test it and
 * ask through QuerySave before going on. Add menu choices pass through AddItem, which may ask for
 * a colour, line type or symbol, and end in InsertTemplate. The compile dialog can open the editor
 * and takes back the name it ends with. Hooks that are set replace the built-in dialogs.
 */
#include "plotwindow/ui/kgl_forms.h"

#include <QCloseEvent>
#include <QColorDialog>
#include <QFileDialog>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSplitter>
#include <QTextBlock>
#include <QTextCursor>
#include <QVBoxLayout>

#include <cmath>
#include <filesystem>

#include "core/error_report.h"
#include "core/general_routines.h"
#include "core/message_box.h"
#include "core/settings_store.h"
#include "core/ui/help_viewer.h"
#include "platform/safe_file_write.h"
#include "plotwindow/kgl_compiler.h"
#include "plotwindow/kgl_templates.h"
#include "plotwindow/ui/assist_frame.h"
#include "plotwindow/ui/line_type_dialog.h"
#include "plotwindow/ui/symbol_dialog.h"
#include "widgets/colour_picker.h"
#include "widgets/editor_platform.h"

namespace {

const char* const kgl_filter = "Ascii Graphics Language (*.agl);;All files (*)";

// Drops the directories: "/plots/map.agl" gives "map.agl". An empty name stays empty.
std::string kgl_leaf(const std::string& name) { return std::filesystem::path(name).filename().string(); }

// A non-empty file_name is preselected on entry. It is overwritten only when a file is accepted,
// so a cancelled dialog leaves the caller's string as it was.
bool kgl_open_dialog(QWidget* parent, std::string& file_name)
{
    QFileDialog dialog(parent, "Open", QString(), kgl_filter);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setDefaultSuffix("agl");
    if (!file_name.empty()) dialog.selectFile(QString::fromStdString(file_name));
    if (run_modal_form(dialog) != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return false;
    file_name = dialog.selectedFiles().front().toStdString();
    return true;
}

bool kgl_save_dialog(QWidget* parent, std::string& file_name)
{
    QFileDialog dialog(parent, "Save As", QString(), kgl_filter);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    // The suffix is added only to a name that has none: "map" becomes "map.agl", while the
    // suggested "Untitled.kgl" stays as it is.
    dialog.setDefaultSuffix("agl");
    dialog.selectFile(QString::fromStdString(file_name));
    if (run_modal_form(dialog) != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return false;
    file_name = dialog.selectedFiles().front().toStdString();
    return true;
}

} // namespace

// ---------------------------------------------------------------------------
// The editor

TKGLEditFrm::TKGLEditFrm(const std::string& file_name, QWidget* parent) : QDialog(parent)
{
    setObjectName("TKGLEditFrm");
    resize(900, 600);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* menu = new QMenuBar(this);
    layout->setMenuBar(menu);
    splitter_ = new QSplitter(this);
    editor_ = new QPlainTextEdit(splitter_);
    editor_->setObjectName("Editor");
    editor_->setLineWrapMode(QPlainTextEdit::NoWrap);
    QFont mono("Liberation Mono");
    mono.setStyleHint(QFont::Monospace);
    editor_->setFont(mono);
    assist_ = new TAssistFrame(splitter_);
    // The order of these two calls puts the editor left and the help right; resizeEvent hands out
    // the widths in the same order.
    splitter_->addWidget(editor_);
    splitter_->addWidget(assist_);
    layout->addWidget(splitter_);

    QMenu* file = menu->addMenu("&File");
    file->addAction("&New", this, [this] { FileNew(); })->setObjectName("FileNew");
    file->addAction("&Open...", this, [this] { FileOpen(); })->setObjectName("FileOpen");
    file->addAction("&Save", this, [this] { FileSave(); })->setObjectName("FileSave");
    file->addAction("Save &As...", this, [this] { FileSaveAs(); })->setObjectName("FileSaveAs");
    file->addSeparator();
    file->addAction("&Close", this, [this] { FileClose(); })->setObjectName("FileClose");
    QMenu* edit = menu->addMenu("&Edit");
    edit->addAction("Cu&t", editor_, &QPlainTextEdit::cut);
    edit->addAction("&Copy", editor_, &QPlainTextEdit::copy);
    edit->addAction("&Paste", editor_, &QPlainTextEdit::paste);
    edit->addAction("Select &All", editor_, &QPlainTextEdit::selectAll);
    QMenu* add = menu->addMenu("&Add");
    add->setObjectName("AddMenu");
    const std::vector<kgl_template>& items = kgl_templates();
    // The index is captured by value because the action fires long after the loop has ended.
    // AddItem looks the template up again by that index, so menu order and kgl_templates() order
    // must agree.
    for (size_t i = 0; i < items.size(); ++i)
        add->addAction(items[i].caption, this, [this, i] { AddItem(i); })->setObjectName(QString("Add") + items[i].keyword);
    menu->addAction("&Help", this, [] { show_help_topic("agl_syntax.htm"); });

    assist_->ShowTopic("agl_syntax.htm");
    if (!file_name.empty()) {
        // The name is kept even when no such file exists yet, so the form opens empty and the
        // first FileSave creates the file under that name without asking.
        file_name_ = file_name;
        std::error_code ec;
        // The error_code overload reports a bad path as false instead of throwing, and a directory
        // is not a regular file, so neither reaches load.
        if (std::filesystem::is_regular_file(file_name, ec)) load(file_name);
        setWindowTitle(QString::fromStdString("AGL Editor: " + file_name));
        editor_->document()->setModified(false);
    } else {
        set_caption("");
    }
}

// Shows the leaf name only: "/plots/map.agl" gives "AGL Editor: map.agl", an empty name "AGL
// Editor: Untitled". The caption does not touch file_name_, so callers must set both.
void TKGLEditFrm::set_caption(const std::string& name)
{
    setWindowTitle(QString::fromStdString("AGL Editor: " + (name.empty() ? std::string("Untitled") : kgl_leaf(name))));
}

bool TKGLEditFrm::load(const std::string& file_name)
{
    std::string bytes;
    // The whole file is read before the editor is touched, so a failed read leaves the present
    // text and its modified flag alone. Callers change file_name_ themselves.
    if (!read_whole_file(file_name, bytes)) {
        show_error_screen(0, "Cannot open " + file_name);
        return false;
    }
    editor_->setPlainText(QString::fromUtf8(bytes.data(), static_cast<qsizetype>(bytes.size())));
    editor_->document()->setModified(false);
    return true;
}

bool TKGLEditFrm::save_to(const std::string& file_name)
{
    // Written beside the file and renamed over it, so that a failed save
    // leaves the old file as it was.
    const QByteArray text = editor_->toPlainText().toUtf8();
    // An empty string from the writer means success; otherwise it is the reason, which is appended
    // to the message. The view points into the local byte array, which outlives the call.
    const std::string failure =
        write_file_safely(file_name, std::string_view(text.constData(), static_cast<size_t>(text.size())));
    if (!failure.empty()) {
        show_error_screen(0, "Cannot write " + file_name + ". " + failure);
        return false;
    }
    // Cleared only after a successful write, so that after a failure the text still counts as
    // unsaved and the next close asks again.
    editor_->document()->setModified(false);
    return true;
}

// True means that the caller may drop the text. The question is put without looking at the
// modified flag, so callers test that first to avoid asking about unchanged text.
bool TKGLEditFrm::QuerySave()
{
    const dialog_result answer = message_dialog(dialog_kind::confirmation, "Do you want to save the modified KGL file?",
                                                dialog_button::yes | dialog_button::no | dialog_button::cancel,
                                                dialog_result::cancel);
    if (answer == dialog_result::no) return true;
    // The save can itself be cancelled in Save As or fail on writing; its false then stops the
    // caller as Cancel does.
    if (answer == dialog_result::yes) return FileSave();
    return false;
}

void TKGLEditFrm::FileNew()
{
    if (editor_->document()->isModified() && !QuerySave()) return;
    editor_->clear();
    // Emptying the editor is itself a change to the document; without this reset the blank form
    // would ask to be saved.
    editor_->document()->setModified(false);
    // With no name, the next FileSave goes to Save As instead of overwriting the file that was
    // open before.
    file_name_.clear();
    set_caption("");
}

void TKGLEditFrm::FileOpen()
{
    // The old text is settled before a new file is chosen. Cancelling the choice afterwards keeps
    // the text in the editor, even when the user answered No here.
    if (editor_->document()->isModified() && !QuerySave()) return;
    std::string name;
    const bool chosen = choose_open_file ? choose_open_file(name) : kgl_open_dialog(this, name);
    if (!chosen || name.empty()) return;
    // The name and caption follow only after a successful load, so a later save cannot put the old
    // text into a file that failed to open.
    if (!load(name)) return;
    file_name_ = name;
    set_caption(name);
}

bool TKGLEditFrm::FileSave()
{
    if (file_name_.empty()) return FileSaveAs();
    return save_to(file_name_);
}

bool TKGLEditFrm::FileSaveAs()
{
    // The suggestion is a leaf name, passed by reference to the hook or dialog, which replaces it
    // with the chosen name.
    std::string name = file_name_.empty() ? std::string("Untitled.kgl") : kgl_leaf(file_name_);
    const bool chosen = choose_save_file ? choose_save_file(name) : kgl_save_dialog(this, name);
    if (!chosen || name.empty()) return false;
    // The form takes the new name only once the file is written; after a failure FileSave still
    // goes to the former file.
    if (!save_to(name)) return false;
    file_name_ = name;
    set_caption(name);
    return true;
}

void TKGLEditFrm::FileClose()
{
    if (editor_->document()->isModified() && !QuerySave()) return;
    // After a No the flag is still set; clearing it marks the text as given up, so no later check
    // asks a second time.
    editor_->document()->setModified(false);
    accept();
}

// Decides alone whether the window closes and does not call QDialog::closeEvent, which would go on
// to reject(). Ignoring the event keeps the form open after Cancel or a failed save.
void TKGLEditFrm::closeEvent(QCloseEvent* event)
{
    if (!editor_->document()->isModified() || QuerySave()) {
        editor_->document()->setModified(false);
        event->accept();
    } else {
        event->ignore();
    }
}

// When the query fails, QDialog::reject is not called, and that is what keeps the form open.
void TKGLEditFrm::reject()
{
    // Escape closes through the same query as the close box.
    if (!editor_->document()->isModified() || QuerySave()) {
        editor_->document()->setModified(false);
        QDialog::reject();
    }
}

void TKGLEditFrm::resizeEvent(QResizeEvent* event)
{
    QDialog::resizeEvent(event);
    // The help pane gets 33 percent of the width and the editor the rest: 900 pixels give 297 and
    // 603. Each resize applies this again, so a splitter position set by dragging lasts only until
    // the next one.
    const int help = static_cast<int>(std::nearbyint(0.33 * width()));
    splitter_->setSizes({std::max(0, width() - help), help});
}

void TKGLEditFrm::InsertTemplate(const std::string& text)
{
    editor_->setFocus();
    const QString t = QString::fromStdString(text);
    // textCursor() returns a copy. Edits through it change the document, but the visible caret
    // moves only with the setTextCursor call at the end.
    QTextCursor c = editor_->textCursor();
    const QTextBlock block = c.block();
    const int column = c.positionInBlock();
    // A block's length counts its closing separator, so "abc" has length 4 and 3 characters of
    // text; an empty line gives 0 here.
    const int length = block.length() - 1;
    if (column < length) {
        // A new line above the caret's line; the caret ends the inserted line.
        c.setPosition(block.position());
        c.insertText(t + "\n");
        // With the line starting at position 10 and the template "XY", the insertion leaves the
        // cursor at 13, the start of the pushed-down line. One step back over the newline gives
        // 12, right behind "XY".
        c.movePosition(QTextCursor::PreviousCharacter);
    } else if (length > 0) {
        c.movePosition(QTextCursor::EndOfBlock);
        c.insertText("\n" + t);
    } else {
        c.insertText(t);
    }
    editor_->setTextCursor(c);
}

void TKGLEditFrm::AddItem(size_t i)
{
    const std::vector<kgl_template>& items = kgl_templates();
    if (i >= items.size()) return;
    const kgl_template& item = items[i];
    // The help topic changes before any dialog is shown, so it stays on the chosen command even
    // when the user cancels.
    assist_->ShowTopic(kgl_help_topic(item));
    const std::string keyword = item.keyword;
    if (keyword == "COLOR") {
        int32_t colour = last_colour;
        bool chosen = false;
        // The callback records the outcome in chosen, since a cancelled pick must insert nothing
        // and leave last_colour alone.
        pick_colour_with(colour, [&](QColorDialog& d) {
            chosen = run_colour_dialog ? run_colour_dialog(d) : run_modal_form(d) == QDialog::Accepted;
            return chosen;
        });
        if (!chosen) return;
        last_colour = colour;
        InsertTemplate(kgl_color_template(colour));
    } else if (keyword == "LINESTYLE") {
        // Starts from the previous choices. last_colour is shared with the COLOR item, so a colour
        // picked in either one is offered next time in both.
        TLineTypeRec type{last_style, last_width, last_colour};
        const bool chosen = choose_line_type ? choose_line_type(type) : show_line_type_dialog(type);
        if (!chosen) return;
        last_style = type.style;
        last_width = type.width;
        last_colour = type.colour;
        // Only style and width enter the text; the colour chosen with the line type is just
        // remembered.
        InsertTemplate(kgl_linestyle_template(type.style, type.width));
    } else if (keyword == "SYMBOL") {
        std::string table = read_setting_string("TABLES", "SYMBOL_TABLE");
        int32_t number = last_symbol, colour = symbol_colour;
        const bool chosen =
            choose_symbol ? choose_symbol(table, number, colour) : show_symbol_dialog(table, number, colour, true);
        if (!chosen) return;
        // The symbol table goes to the settings, not into the inserted text, which carries the
        // number alone. Returning earlier on Cancel keeps the stored table unchanged.
        settings_store->write_string("TABLES", "SYMBOL_TABLE", table);
        last_symbol = number;
        symbol_colour = colour;
        InsertTemplate(kgl_symbol_template(number));
    } else {
        InsertTemplate(item.text);
    }
}

bool show_kgl_editor(std::string& file_name)
{
    try {
        TKGLEditFrm form(file_name);
        run_modal_form(form);
        // The name comes back however the form was closed. It is the last one opened or saved, or
        // empty after FileNew, so true does not mean that a file was written.
        file_name = form.file_name();
        return true;
    } catch (const std::exception&) {
        show_error_screen(0, "Unable to create or show the KGL Editor.");
        return false;
    }
}

// ---------------------------------------------------------------------------
// The compile dialog

TKLGCompFrm::TKLGCompFrm(QWidget* parent) : QDialog(parent)
{
    setObjectName("TKLGCompFrm");
    setWindowTitle("AGL Compiler");
    auto* layout = new QVBoxLayout(this);
    auto* name_row = new QHBoxLayout;
    FileName = new QLineEdit(this);
    FileName->setObjectName("FileName");
    FileName->setMinimumWidth(360);
    name_row->addWidget(FileName, 1);
    BrowseBtn = new QPushButton("&Browse", this);
    BrowseBtn->setObjectName("BrowseBtn");
    name_row->addWidget(BrowseBtn);
    EditBtn = new QPushButton("&Edit/Create", this);
    EditBtn->setObjectName("EditBtn");
    name_row->addWidget(EditBtn);
    layout->addLayout(name_row);
    auto* group = new QGroupBox(this);
    auto* radios = new QVBoxLayout(group);
    CreateNewRb = new QRadioButton("&Create new diagram.", group);
    CreateNewRb->setObjectName("CreateNewRb");
    AppendRb = new QRadioButton("&Append to the currently displayed diagram.", group);
    AppendRb->setObjectName("AppendRb");
    radios->addWidget(CreateNewRb);
    radios->addWidget(AppendRb);
    layout->addWidget(group);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    OKBtn = new QPushButton("OK", this);
    OKBtn->setObjectName("OKBtn");
    OKBtn->setDefault(true);
    CancelBtn = new QPushButton("Cancel", this);
    CancelBtn->setObjectName("CancelBtn");
    HelpBtn = new QPushButton("&Help", this);
    HelpBtn->setObjectName("HelpBtn");
    buttons->addWidget(OKBtn);
    buttons->addWidget(CancelBtn);
    buttons->addWidget(HelpBtn);
    layout->addLayout(buttons);

    connect(OKBtn, &QPushButton::clicked, this, &QDialog::accept);
    connect(CancelBtn, &QPushButton::clicked, this, &QDialog::reject);
    connect(HelpBtn, &QPushButton::clicked, this, [] { show_help_topic("agl2vsk.htm"); });
    connect(BrowseBtn, &QPushButton::clicked, this, [this] { BrowseBtnClick(); });
    connect(EditBtn, &QPushButton::clicked, this, [this] { EditBtnClick(); });
    // Also fires when code sets the text, so a name from Browse, the editor or the settings
    // enables OK without typing.
    connect(FileName, &QLineEdit::textChanged, this, [this](const QString& t) { OKBtn->setEnabled(!t.isEmpty()); });
    // Puts the cursor at the end without selecting, which keeps the leaf name of a long path in
    // view.
    connect(FileName, &QLineEdit::editingFinished, this, [this] { FileName->end(false); });
    // The new field is already empty and sends no textChanged, so the starting state has to be set
    // by hand.
    OKBtn->setEnabled(false);
}

void TKLGCompFrm::BrowseBtnClick()
{
    std::string name = kgl_leaf(FileName->text().toStdString());
    const bool chosen = choose_file ? choose_file(name) : kgl_open_dialog(this, name);
    if (chosen && !name.empty()) FileName->setText(QString::fromStdString(name));
}

void TKLGCompFrm::EditBtnClick()
{
    // An empty field opens an untitled editor. If the editor ends without a name, the field is
    // emptied too, and that disables OK.
    std::string name = FileName->text().toStdString();
    const bool done = edit_file ? edit_file(name) : show_kgl_editor(name);
    if (done) FileName->setText(QString::fromStdString(name));
}

bool show_kgl_compile_dialog(std::string& plot_file, bool& append)
{
    try {
        TKLGCompFrm form;
        form.FileName->setText(QString::fromStdString(read_setting_string("AGL2VSK", "INPUT_FILE_NAME")));
        form.CreateNewRb->setChecked(!append);
        form.AppendRb->setChecked(append);
        form.FileName->end(false);
        // Leaves before anything is stored, so Cancel keeps the setting, plot_file and append as
        // they were.
        if (run_modal_form(form) != QDialog::Accepted) return false;
        const std::string input = form.FileName->text().toStdString();
        settings_store->write_string("AGL2VSK", "INPUT_FILE_NAME", input);
        // plot_file is replaced before the compiler runs and append is set after it whatever its
        // result, so both may have changed when false is returned. A caller cannot tell a failed
        // compile from Cancel by the result alone.
        plot_file = make_temp_file_name("AGL");
        const bool compiled = compile_kgl_file(input, plot_file);
        append = form.AppendRb->isChecked();
        return compiled;
    } catch (const std::exception&) {
        show_error_screen(0, "Failed to create or display the KGL Compiler dialog.");
        return false;
    }
}
