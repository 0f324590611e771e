/*
 * Shows the symbols of a library file in a grid with a larger preview, lets the user pick one, and
 * offers to edit, move, import, copy or index them. OpenLibrary sets the file name and the library
 * object; the grid cells and the preview are both painted from that object by draw_symbol_cell.
 * Operations that change symbols work on the file by its name and are followed by a redraw. The
 * member current carries the chosen number in from the caller and back out. A second, smaller
 * dialog asks for the range of symbols to move or import.
 */
#include "plotwindow/ui/symbol_dialog.h"

#include <QApplication>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QImage>
#include <QFileInfo>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>
#include <filesystem>

#include "widgets/editor_platform.h"
#include "core/message_box.h"
#include "core/ui/help_viewer.h"
#include "plotfile/symbol_library.h"
#include "plotwindow/library_operations.h"
#include "plotwindow/ui/library_editors.h"
#include "plotwindow/ui/library_index_dialog.h"
#include "plotwindow/ui/unit_cell_editors.h"
#include "plotwindow/ui/colour_button.h"
#include "plotwindow/ui/library_grid.h"

namespace {
// The highest number the grid is built for; draw_symbol_cell and GridSelectCell both refuse
// anything above it.
constexpr int last_symbol = 325;
constexpr int symbol_cell_size = 34, symbol_cell_pitch = 35;
constexpr int symbol_preview_size = 96;
constexpr const char* symbol_filter = "Symbol File (*.sym)|*.sym|All Files (*.*)|*.*";
} // namespace

TSymbolDialog::TSymbolDialog(QWidget* parent) : QDialog(parent)
{
    setWindowTitle("Select Symbol");
    resize(520, 420);
    auto* outer = new QHBoxLayout(this);
    grid_ = new library_grid(last_symbol, symbol_cell_size, symbol_cell_pitch,
                             [this](QPainter& p, const QRect& r, int n) { draw_symbol_cell(p, r, n); }, this);
    grid_->on_select = [this](int n) { GridSelectCell(n); };
    grid_->on_hover = [this](int n) { GridMouseMove(n); };
    outer->addWidget(grid_, 1);

    auto* side = new QVBoxLayout;
    preview_ = new QLabel(this);
    preview_->setObjectName("PreviewImage");
    preview_->setFixedSize(symbol_preview_size, symbol_preview_size);
    side->addWidget(preview_);
    number_ = new QLabel(this);
    number_->setObjectName("SymbolNumber");
    number_->setAlignment(Qt::AlignCenter);
    side->addWidget(number_);
    under_mouse_ = new QLabel(this);
    under_mouse_->setObjectName("DefaultSymbol");
    under_mouse_->setAlignment(Qt::AlignCenter);
    side->addWidget(under_mouse_);
    colour_panel_ = new QGroupBox("Color", this);
    colour_panel_->setObjectName("ColorPanel");
    auto* colour_layout = new QVBoxLayout(colour_panel_);
    colour_button_ = new colour_button("SymbolColor", colour_panel_);
    // A new colour redraws the grid and the preview.
    colour_button_->on_click = [this] {
        grid_->viewport()->update();
        UpdateSym();
    };
    colour_layout->addWidget(colour_button_);
    side->addWidget(colour_panel_);
    auto* edit = new QPushButton("&Edit", this);
    edit->setObjectName("EditButton");
    auto* move = new QPushButton("&Move", this);
    move->setObjectName("MoveButton");
    file_button_ = new QPushButton("&File", this);
    file_button_->setObjectName("FileBtn");
    file_menu_ = new QMenu(this);
    file_menu_->setObjectName("PopupMenu1");
    auto add_option = [this](const char* name, const char* caption, void (TSymbolDialog::*handler)()) {
        QAction* a = file_menu_->addAction(caption);
        a->setObjectName(name);
        connect(a, &QAction::triggered, this, handler);
    };
    add_option("OpenOption", "&Open", &TSymbolDialog::OpenOptionClick);
    add_option("SaveOption", "&Save", &TSymbolDialog::SaveOptionClick);
    add_option("SaveAsOption", "Save &As", &TSymbolDialog::SaveAsOptionClick);
    add_option("ImportSymbols1", "Import Symbols...", &TSymbolDialog::ImportButtonClick);
    add_option("ExitOption", "E&xit", &TSymbolDialog::ExitOptionClick);
    auto* index = new QPushButton("Create &Printable Index", this);
    index->setObjectName("IndexButton");
    connect(edit, &QPushButton::clicked, this, &TSymbolDialog::EditOptionClick);
    connect(move, &QPushButton::clicked, this, &TSymbolDialog::MoveButtonClick);
    connect(file_button_, &QPushButton::clicked, this, &TSymbolDialog::FileBtnClick);
    connect(index, &QPushButton::clicked, this, &TSymbolDialog::IndexOptionClick);
    side->addWidget(edit);
    side->addWidget(move);
    side->addWidget(file_button_);
    side->addWidget(index);
    side->addStretch(1);
    auto* ok = new QPushButton("Ok", this);
    ok->setObjectName("OKButton");
    ok->setDefault(true);
    auto* cancel = new QPushButton("Cancel", this);
    cancel->setObjectName("CancelButton");
    auto* help = new QPushButton("&Help", this);
    help->setObjectName("HelpButton");
    side->addWidget(ok);
    side->addWidget(cancel);
    side->addWidget(help);
    outer->addLayout(side);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(help, &QPushButton::clicked, this, [] { show_help_topic("select_symbol.htm"); });
}

TSymbolDialog::~TSymbolDialog() = default;

int32_t TSymbolDialog::colour() const { return colour_button_->colour(); }
void TSymbolDialog::set_colour(int32_t colour) { colour_button_->set_colour(colour); }
// Hiding the panel leaves the button's colour in force, so symbols are still drawn in the colour
// the caller set.
void TSymbolDialog::show_colour_panel(bool show) { colour_panel_->setVisible(show); }

// The name changes and the old library is released before the new file is tried. After a failure
// the dialog therefore has the new name but no library: cells are painted empty, and Move, Import
// and Save do nothing until another file is opened.
void TSymbolDialog::OpenLibrary(const std::string& file_name)
{
    file_name_ = file_name;
    library_.reset();
    // With an error code the check does not throw; a path that can't be examined counts as missing
    // and gets the same message.
    std::error_code ec;
    if (!std::filesystem::is_regular_file(file_name, ec)) {
        message_box(dialog_kind::error, "Quenmark symbol file [" + file_name + "] doesn't exist.");
        return;
    }
    try {
        library_ = std::make_unique<symbol_object>(file_name);
    } catch (const std::exception& e) {
        message_box(dialog_kind::error, e.what());
        return;
    }
    setWindowTitle(QString::fromStdString("Select Symbol - " + file_name));
    // A damaged record of an outside library is named once; its cell stays
    // empty and the other symbols can still be picked.
    try {
        (void)load_symbol_library(file_name);
    } catch (const std::exception& e) {
        message_box(dialog_kind::warning, e.what());
    }
    redraw();
}

// For use after the file or the library has changed. The grid paints on its viewport, so it is the
// viewport that needs the update.
void TSymbolDialog::redraw()
{
    grid_->viewport()->update();
    UpdateSym();
}

// Paints a grid cell or the preview. load_symbol makes the number the library's current symbol and
// draw then paints that one, so the two calls belong together. No picture is kept here: the symbol
// is asked for again at each painting.
void TSymbolDialog::draw_symbol_cell(QPainter& canvas, const QRect& rect, int number)
{
    if (!library_ || number < 0 || number > last_symbol) return;
    try {
        library_->load_symbol(number);
        // The far corner is left plus width, one more than QRect::right() gives. For a cell at 35
        // that is 34 wide, right() is 68 and the value passed is 69.
        library_->draw(canvas, colour(), 20, rect.left(), rect.top(), rect.left() + rect.width(),
                       rect.top() + rect.height(), true);
    } catch (const std::exception&) {
        // A record past the end of a short library shows an empty cell.
    }
}

void TSymbolDialog::UpdateSym()
{
    number_->setText(QString::number(current));
    QImage image(symbol_preview_size, symbol_preview_size, QImage::Format_RGB32);
    // A new QImage has undefined contents, so it is filled first; if no symbol can be drawn, the
    // preview is plain background.
    image.fill(window_background_colour());
    {
        // The painter lives in its own block so that it has finished with the image before the
        // image becomes a pixmap.
        QPainter p(&image);
        draw_symbol_cell(p, image.rect(), current);
    }
    preview_->setPixmap(QPixmap::fromImage(image));
}

// The cells are laid out for the new width first, then the current symbol is selected again in
// that layout.
void TSymbolDialog::FormResize()
{
    grid_->layout_cells(width());
    grid_->select_number(current);
}

// A number outside 1 to 325 leaves the earlier choice in place. Number 0 passes the test in
// draw_symbol_cell but is refused here, so it can't be picked.
void TSymbolDialog::GridSelectCell(int number)
{
    if (number < 1 || number > last_symbol) return;
    current = number;
    UpdateSym();
}

void TSymbolDialog::GridMouseMove(int number) { under_mouse_->setText(QString::number(number)); }

// The editor gets the file name, not library_, so grid and preview are painted again once it
// returns, whatever the user did there.
void TSymbolDialog::EditOptionClick()
{
    show_symbol_editor(current, file_name_);
    redraw();
}

void TSymbolDialog::IndexOptionClick()
{
    if (message_dialog(dialog_kind::confirmation,
                       "The preview function will save changes and make the current file the system symbol "
                       "file.\r\nDo you want to continue?",
                       dialog_button::ok | dialog_button::cancel, dialog_result::cancel) != dialog_result::ok)
        return;
    show_library_index(file_name_, true);
}

void TSymbolDialog::MoveButtonClick()
{
    if (!library_) return;
    std::string source;
    // The dialog opens with the selected symbol alone as the range: with current at 12, both start
    // and end show 12.
    int first = current, last = current, dest = 2;
    if (!show_move_range_dialog(0, source, first, last, dest)) return;
    try {
        move_symbol_range(file_name_, first, last, dest);
    } catch (const std::exception& e) {
        message_box(dialog_kind::error, e.what());
    }
    // Done after a failure too, since the move may have changed some symbols before it threw.
    redraw();
}

void TSymbolDialog::ImportButtonClick()
{
    if (!library_) return;
    std::string source;
    int first = 1, last = 1, dest = 2;
    if (!show_move_range_dialog(1, source, first, last, dest)) return;
    try {
        import_symbol_range(file_name_, source, first, last, dest);
    } catch (const std::exception& e) {
        message_box(dialog_kind::error, e.what());
    }
    redraw();
}

void TSymbolDialog::OpenOptionClick()
{
    const std::string chosen =
        choose_library_file({"Open a Symbol File", symbol_filter, "sym", file_name_, false});
    if (chosen.empty()) return;
    OpenLibrary(chosen);
    // OpenLibrary returns without a redraw when the file can't be opened; this update makes the
    // grid drop the symbols of the old library in that case as well.
    grid_->viewport()->update();
}

void TSymbolDialog::SaveOptionClick()
{
    // Every change is in the file already: closing and opening it again
    // shows the file as it stands.
    if (!library_) return;
    // Passes the member by reference to a method that assigns it, which is a harmless
    // self-assignment. The old library object is released there before the file is opened again.
    OpenLibrary(file_name_);
}

void TSymbolDialog::SaveAsOptionClick()
{
    const std::string chosen =
        choose_library_file({"Save the Symbol File As", symbol_filter, "sym", file_name_, true});
    if (chosen.empty()) return;
    save_as(chosen);
}

// Copies the file and goes on with the copy, so later edits change the new file and leave the old
// one as it was. If the copy fails, the old library stays open.
void TSymbolDialog::save_as(const std::string& new_name)
{
    try {
        copy_library_file(file_name_, new_name);
    } catch (const std::exception& e) {
        message_box(dialog_kind::error, e.what());
        return;
    }
    OpenLibrary(new_name);
}

// Exit counts as Ok, not as Cancel: the caller gets the chosen file, symbol and colour.
void TSymbolDialog::ExitOptionClick() { accept(); }

void TSymbolDialog::FileBtnClick()
{
    file_menu_->popup(file_button_->mapToGlobal(QPoint(0, file_button_->height())));
}

void TSymbolDialog::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    FormResize();
    // OpenLibrary skips its redraw when it fails, so the number and an empty preview are set here
    // in that case.
    UpdateSym();
}

void TSymbolDialog::resizeEvent(QResizeEvent* event)
{
    QDialog::resizeEvent(event);
    FormResize();
}

// Number and colour are set before OpenLibrary because its redraw already uses them. The three
// references are written only after Ok, and file_name may then be another library that the user
// opened meanwhile. Cancel leaves them alone but does not take back edits already made in the
// file.
bool show_symbol_dialog(std::string& file_name, int32_t& number, int32_t& colour, bool colour_panel)
{
    TSymbolDialog dialog(QApplication::activeWindow());
    dialog.current = number;
    dialog.set_colour(colour);
    dialog.OpenLibrary(file_name);
    dialog.show_colour_panel(colour_panel);
    if (run_modal_form(dialog) != QDialog::Accepted) return false;
    file_name = dialog.file_name();
    number = dialog.current;
    colour = dialog.colour();
    return true;
}

// Used to look after a library rather than to pick a symbol: number and colour are dropped, and
// only file_name can change, on Ok.
void show_symbol_library(std::string& file_name)
{
    int32_t number = 1, colour = 0;
    show_symbol_dialog(file_name, number, colour, false);
}

// Mode 0 asks for a move inside one library. Any other mode is an import and also shows the source
// file row, which is one widget so that the edit and its button are hidden together.
TMoveRangeFrm::TMoveRangeFrm(int mode, QWidget* parent) : QDialog(parent)
{
    setObjectName("MoveRangeFrm");
    setWindowTitle(mode == 0 ? "Move Symbols" : "Import Symbols");
    if (mode != 0) help_context = 84;
    auto* layout = new QVBoxLayout(this);
    auto number_edit = [this](const char* name) {
        auto* e = new QSpinBox(this);
        e->setObjectName(name);
        // The spin box clamps to this range, so start values from the caller that lie outside it
        // are changed too.
        e->setRange(0, symbol_library_max_number);
        return e;
    };
    auto* source = new QGroupBox("&Source", this);
    auto* source_form = new QFormLayout(source);
    FromStartEd = number_edit("FromStartEd");
    FromEndEd = number_edit("FromEndEd");
    source_form->addRow("Start", FromStartEd);
    source_form->addRow("End", FromEndEd);
    source_row = new QWidget(source);
    auto* row = new QHBoxLayout(source_row);
    row->setContentsMargins(0, 0, 0, 0);
    SrcNameEd = new QLineEdit(source_row);
    SrcNameEd->setObjectName("SrcNameEd");
    SrcNameEd->setMinimumWidth(260);
    auto* browse = new QPushButton("...", source_row);
    browse->setObjectName("SrcNameBrowse");
    row->addWidget(SrcNameEd, 1);
    row->addWidget(browse);
    source_form->addRow(source_row);
    source_row->setVisible(mode != 0);
    layout->addWidget(source);
    auto* destination = new QGroupBox("&Destination", this);
    auto* destination_form = new QFormLayout(destination);
    ToStartEd = number_edit("ToStartEd");
    destination_form->addRow("Starting At", ToStartEd);
    layout->addWidget(destination);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    auto* ok = new QPushButton("OK", this);
    ok->setObjectName("OkButton");
    ok->setDefault(true);
    auto* cancel = new QPushButton("Cancel", this);
    cancel->setObjectName("CancelButton");
    auto* help = new QPushButton("&Help", this);
    help->setObjectName("HelpButton");
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    buttons->addWidget(help);
    layout->addLayout(buttons);
    // The source of an import must exist.
    auto check_source = [this, ok, mode] {
        std::error_code ec;
        ok->setEnabled(mode == 0 || std::filesystem::is_regular_file(SrcNameEd->text().toStdString(), ec));
    };
    // Uses textChanged, not textEdited, so a name filled in by the browse button is checked as
    // well. The lambda holds ok and mode by value because it outlives the constructor.
    connect(SrcNameEd, &QLineEdit::textChanged, this, check_source);
    // Sets the first state of OK. Putting an empty name into the empty edit emits no signal, so
    // without this call an import would start with OK enabled.
    check_source();
    connect(browse, &QPushButton::clicked, this, [this] {
        const std::string chosen = choose_library_file(
            {"Open a Symbol File", "Symbol Files (*.sym)|*.sym|All Files (*.*)|*.*", "sym",
             SrcNameEd->text().toStdString(), false});
        if (!chosen.empty()) SrcNameEd->setText(QString::fromStdString(chosen));
    });
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(help, &QPushButton::clicked, this, [] { show_help_topic("move_symbols.htm"); });
}

// The arguments supply the start values and are written back only after OK; on Cancel they keep
// what the caller passed.
bool show_move_range_dialog(int mode, std::string& source, int& first, int& last, int& dest)
{
    TMoveRangeFrm form(mode, QApplication::activeWindow());
    form.FromStartEd->setValue(first);
    form.FromEndEd->setValue(last);
    form.ToStartEd->setValue(dest);
    form.SrcNameEd->setText(QString::fromStdString(source));
    if (run_modal_form(form) != QDialog::Accepted) return false;
    first = form.FromStartEd->value();
    last = form.FromEndEd->value();
    dest = form.ToStartEd->value();
    source = form.SrcNameEd->text().toStdString();
    return true;
}
