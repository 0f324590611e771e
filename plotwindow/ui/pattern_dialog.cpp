/*
 * Runs the pattern picker, which chooses a pattern and its fill values from a library file, and
 * the small form that imports patterns from another file. The picker's state is the open library,
 * its file name and the current number; the other fill values live in the controls and are put
 * together by fill when needed. Callers set the file name and the fill before showing the dialog,
 * and the show event lays out the grid and then opens the library. Selections and changed values
 * lead to UpdateGrid, which redraws number, preview and grid. File commands work on the file on
 * disk and then open it again through OpenLibrary.
 */
#include "plotwindow/ui/pattern_dialog.h"

#include <QApplication>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>
#include <cmath>
#include <filesystem>

#include "widgets/editor_platform.h"
#include "core/message_box.h"
#include "core/run_context.h"
#include "core/ui/help_viewer.h"
#include "plotfile/pattern_library.h"
#include "plotwindow/library_operations.h"
#include "plotwindow/ui/library_editors.h"
#include "plotwindow/ui/library_index_dialog.h"
#include "plotwindow/ui/unit_cell_editors.h"
#include "plotwindow/ui/colour_button.h"
#include "plotwindow/ui/library_grid.h"

namespace {
constexpr int last_pattern = 250;
constexpr int pattern_cell_size = 50, pattern_cell_pitch = 51;
constexpr int pattern_preview_size = 100;
constexpr const char* pattern_filter = "Pattern File (*.pat)|*.pat|All Files (*.*)|*.*";

// False for a missing name and for a folder too. The error_code overload reports trouble through
// ec instead of throwing, so callers need no try block.
bool file_exists(const std::string& name)
{
    std::error_code ec;
    return std::filesystem::is_regular_file(name, ec);
}
} // namespace

TPatternDlg::TPatternDlg(QWidget* parent) : QDialog(parent)
{
    setWindowTitle("Select Pattern");
    setMinimumSize(488, 200);
    resize(620, 460);
    auto* outer = new QHBoxLayout(this);
    // The grid is a child of the dialog, so the captured this stays valid for the callbacks given
    // to the grid here and below.
    grid_ = new library_grid(last_pattern, pattern_cell_size, pattern_cell_pitch,
                             [this](QPainter& p, const QRect& r, int n) { draw_pattern_cell(p, r, n); }, this);
    grid_->on_select = [this](int n) { GridSelectCell(n); };
    grid_->on_hover = [this](int n) { GridMouseMove(n); };
    outer->addWidget(grid_, 1);

    auto* side = new QVBoxLayout;
    auto* preview_box = new QGroupBox("Preview", this);
    auto* preview_layout = new QVBoxLayout(preview_box);
    preview_ = new QLabel(preview_box);
    preview_->setObjectName("PreviewImage");
    preview_->setFixedSize(pattern_preview_size, pattern_preview_size);
    preview_layout->addWidget(preview_);
    side->addWidget(preview_box);
    auto* number_box = new QGroupBox("Pattern #", this);
    auto* number_layout = new QHBoxLayout(number_box);
    number_ = new QLabel(number_box);
    number_->setObjectName("PatternNumber");
    number_->setAlignment(Qt::AlignCenter);
    number_layout->addWidget(number_);
    under_mouse_ = new QLabel(number_box);
    under_mouse_->setObjectName("Panel2");
    under_mouse_->setAlignment(Qt::AlignCenter);
    number_layout->addWidget(under_mouse_);
    side->addWidget(number_box);

    auto* values = new QFormLayout;
    density_ = new QDoubleSpinBox(this);
    density_->setObjectName("DensityEd");
    density_->setRange(0.01, 9);
    density_->setDecimals(2);
    density_->setSingleStep(0.1);
    density_->setValue(3);
    line_width_ = new QSpinBox(this);
    line_width_->setObjectName("LineWidthEd");
    line_width_->setRange(1, 10);
    line_width_->setValue(1);
    background_ = new colour_button("BackgroundColor", this);
    background_->set_colour(16777215);
    foreground_ = new colour_button("ForegroundColor", this);
    values->addRow("Density", density_);
    values->addRow("Line Width", line_width_);
    values->addRow("Background", background_);
    values->addRow("Foreground", foreground_);
    side->addLayout(values);
    // Changes of the fill values redraw the preview once the dialog is up.
    auto changed = [this] {
        // ready_ becomes true at the end of OpenDefaultLibrary, so the values that set_fill puts
        // into the controls before the first show cause no redraw from here.
        if (ready_) UpdateGrid();
    };
    connect(density_, &QDoubleSpinBox::valueChanged, this, changed);
    connect(line_width_, &QSpinBox::valueChanged, this, changed);
    background_->on_click = changed;
    foreground_->on_click = changed;
    auto* edit = new QPushButton("&Edit", this);
    edit->setObjectName("EditButton");
    file_button_ = new QPushButton("&File", this);
    file_button_->setObjectName("FileBtn");
    file_menu_ = new QMenu(this);
    file_menu_->setObjectName("FilePU");
    // Adds one entry to the file menu: the object name, the caption and the member function that
    // its trigger calls.
    auto add_option = [this](const char* name, const char* caption, void (TPatternDlg::*handler)()) {
        QAction* a = file_menu_->addAction(caption);
        a->setObjectName(name);
        connect(a, &QAction::triggered, this, handler);
    };
    add_option("Open1", "&Open", &TPatternDlg::Open1Click);
    add_option("Save1", "&Save", &TPatternDlg::Save1Click);
    add_option("SaveAs1", "Save &As", &TPatternDlg::SaveAs1Click);
    add_option("ImportPatterns1", "&Import Patterns...", &TPatternDlg::ImportPatterns1Click);
    auto* index = new QPushButton("Create &Printable Index", this);
    index->setObjectName("IndexButton");
    connect(edit, &QPushButton::clicked, this, &TPatternDlg::EditButtonClick);
    connect(file_button_, &QPushButton::clicked, this, &TPatternDlg::FileBtnClick);
    connect(index, &QPushButton::clicked, this, &TPatternDlg::IndexButtonClick);
    side->addWidget(edit);
    side->addWidget(file_button_);
    side->addWidget(index);
    side->addStretch(1);

    auto* ok = new QPushButton("Ok", this);
    ok->setObjectName("OkButton");
    ok->setDefault(true);
    auto* cancel = new QPushButton("Cancel", this);
    cancel->setObjectName("CancelButton");
    auto* help = new QPushButton("&Help", this);
    help->setObjectName("HelpButton");
    side->addWidget(ok);
    side->addWidget(cancel);
    side->addWidget(help);
    outer->addLayout(side);
    connect(ok, &QPushButton::clicked, this, [this] { OkButtonClick(); });
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(help, &QPushButton::clicked, this, [] { show_help_topic("select_pattern.htm"); });
}

// Defined here, where pattern_object is a complete type, as deleting the library requires.
TPatternDlg::~TPatternDlg() = default;

TPatternFillRec TPatternDlg::fill() const
{
    TPatternFillRec f;
    f.number = current;
    const double shown = density_->value();
    // The box shows two decimals, so reading it back would round a density that nobody touched.
    // Given 0.333 it shows 0.33, and while it still does, 0.333 is returned; after 0.5 is typed,
    // 0.5 is. A given 12 is cut to the box's maximum of 9, too far off to count as rounding, so 9
    // is returned.
    f.density = shown == shown_density_ && std::fabs(given_density_ - shown) < 0.01 ? given_density_ : shown;
    f.background = background_->colour();
    f.foreground = foreground_->colour();
    f.thickness = line_width_->value();
    return f;
}

void TPatternDlg::set_fill(const TPatternFillRec& f)
{
    current = f.number;
    given_density_ = f.density;
    density_->setValue(f.density);
    // Read back after setValue, because the box rounds and limits the value; fill compares against
    // what is really shown to notice an edit.
    shown_density_ = density_->value();
    line_width_->setValue(f.thickness);
    background_->set_colour(f.background);
    foreground_->set_colour(f.foreground);
}

// Opens a library file and makes it the current one. On false the user has already seen a message,
// and library_, file_name and the title are as they were before the call.
bool TPatternDlg::OpenLibrary(const std::string& name)
{
    if (!file_exists(name)) {
        message_box(dialog_kind::warning, "Can't find the Pattern file [" + name + "]");
        return false;
    }
    // The file is opened into a local pointer first, so a throw leaves the library that is in use
    // untouched.
    std::unique_ptr<pattern_object> opened;
    try {
        opened = std::make_unique<pattern_object>(name);
    } catch (const std::exception& e) {
        message_box(dialog_kind::error, e.what());
        return false;
    }
    library_ = std::move(opened);
    // name can be a reference to file_name itself, as in the calls from OpenDefaultLibrary and
    // Save1Click; assigning a string to itself leaves it unchanged.
    file_name = name;
    setWindowTitle(QString::fromStdString("Select Pattern - " + name));
    // A damaged record of an outside library is named once; its cell stays
    // empty and the other patterns can still be picked.
    try {
        (void)load_pattern_library(name);
    } catch (const std::exception& e) {
        message_box(dialog_kind::warning, e.what());
    }
    grid_->viewport()->update();
    return true;
}

void TPatternDlg::OpenDefaultLibrary()
{
    // A library that is already open is kept, so showing the dialog again does not read the file a
    // second time.
    if (!library_) {
        if (!file_exists(file_name)) message_box(dialog_kind::error, "Pattern File [" + file_name + "] is missing.");
        else OpenLibrary(file_name);
    }
    UpdateGrid();
    // Set last, so that changes in the controls redraw only after the first opening has been
    // tried. It is set without a library too; UpdateGrid then leaves the preview white.
    ready_ = true;
}

// The grid's delegate calls this for each cell it paints, with the rectangle already drawn in by 2
// pixels on each side. Without a library the cell stays empty.
void TPatternDlg::draw_pattern_cell(QPainter& canvas, const QRect& rect, int number)
{
    if (!library_ || number < 1 || number > last_pattern) return;
    // Cells use fixed fill values and not those of the controls, so the grid looks the same
    // whatever density or colours are chosen; the preview shows the chosen ones.
    TPatternFillRec cell;
    cell.number = number;
    cell.density = 3.0;
    cell.background = 16777215;
    cell.foreground = 0;
    cell.thickness = 0;
    try {
        // The far edges are left + width and top + height, since QRect::right and bottom are one
        // less: a rectangle from 2 with width 46 ends at 48, not 47.
        library_->draw(canvas, cell, rect.left(), rect.top(), rect.left() + rect.width(), rect.top() + rect.height(),
                       true, true);
    } catch (const std::exception&) {
        // A record the library does not hold shows an empty cell.
    }
    // The dot is drawn after the pattern to lie on top of it. In a cell 46 wide the radius is 46 /
    // 10 = 4 pixels. The changed pen and brush are undone by the delegate's restore.
    if (number == current) {
        const int radius = rect.width() / 10;
        canvas.setPen(Qt::red);
        canvas.setBrush(Qt::red);
        canvas.drawEllipse(rect.center(), radius, radius);
    }
}

// Brings all that depends on the current number and the fill values up to date. It only reads the
// state, so it can be called at any time, also before a library is open.
void TPatternDlg::UpdateGrid()
{
    // The spin box already keeps its value inside 1..10.
    number_->setText(QString::number(current));
    QImage image(pattern_preview_size, pattern_preview_size, QImage::Format_RGB32);
    // The white is what remains when there is no library, or when drawing the pattern throws
    // before it paints.
    image.fill(Qt::white);
    if (library_) {
        QPainter p(&image);
        try {
            // fill takes the values straight from the controls, so the preview shows them before
            // anything is accepted.
            library_->draw(p, fill(), 0, 0, pattern_preview_size, pattern_preview_size, true, true);
        } catch (const std::exception&) {
        }
    }
    preview_->setPixmap(QPixmap::fromImage(image));
    // The red dot is part of the painted cells, so the grid must be repainted for it to move to
    // the new number.
    grid_->viewport()->update();
}

void TPatternDlg::FormResize()
{
    grid_->layout_cells(width());
    // The cell of a pattern depends on the column count, so the selection has to come after the
    // layout: pattern 13 is row 1, column 0 in 12 columns but row 1, column 2 in 10.
    grid_->select_number(current);
}

// Reached by the user's selection and also by select_number, when that changes the current cell.
// The range check keeps current a number that the grid offers.
void TPatternDlg::GridSelectCell(int number)
{
    if (number < 1 || number > last_pattern) return;
    current = number;
    UpdateGrid();
}

void TPatternDlg::GridMouseMove(int number) { under_mouse_->setText(QString::number(number)); }

void TPatternDlg::OkButtonClick()
{
    // Tests the density that would be handed back, which can be the exact given one and not the
    // rounded one on display. The box accepts values from 0.01, so 0.05 gets this far: it beeps,
    // the text is selected for retyping and the dialog stays open.
    const double density = fill().density;
    if (density < 0.1 || density > 10) {
        default_beep();
        density_->setFocus();
        density_->selectAll();
        return;
    }
    accept();
}

void TPatternDlg::EditButtonClick()
{
    // The editor is given the number and the file name, not the library object held by this
    // dialog.
    show_pattern_editor(current, file_name);
    UpdateGrid();
}

void TPatternDlg::IndexButtonClick()
{
    // Cancel is the default answer, and only OK goes on to the index, which is made from the file
    // named by file_name.
    if (message_dialog(dialog_kind::confirmation,
                       "The preview function will save changes and make the current file the system pattern "
                       "file.\r\nDo you want to continue?",
                       dialog_button::ok | dialog_button::cancel, dialog_result::cancel) == dialog_result::cancel)
        return;
    show_library_index(file_name, false);
}

void TPatternDlg::FileBtnClick()
{
    // Opens the menu with its corner at the lower left of the button. popup returns at once, and
    // the chosen entry arrives later through its triggered signal.
    file_menu_->popup(file_button_->mapToGlobal(QPoint(0, file_button_->height())));
}

void TPatternDlg::Open1Click()
{
    const std::string chosen = choose_library_file({"Open a Pattern File", pattern_filter, "pat", file_name, false});
    if (chosen.empty()) return;
    // When opening fails, the former library stays in use and there is nothing to redraw.
    if (OpenLibrary(chosen)) UpdateGrid();
}

void TPatternDlg::Save1Click()
{
    // The edits are in the file already; it is only closed and opened again.
    if (!library_) return;
    // The old object is released before the file is opened again. Should that opening fail, no
    // library is left, and the grid and preview stay blank until another one is opened.
    library_.reset();
    OpenLibrary(file_name);
    UpdateGrid();
}

void TPatternDlg::SaveAs1Click()
{
    const std::string chosen = choose_library_file({"Save Pattern File", pattern_filter, "pat", file_name, true});
    if (chosen.empty()) return;
    // The copying is a step of its own that needs no file prompt, only a name.
    save_as(chosen);
}

void TPatternDlg::save_as(const std::string& new_name)
{
    try {
        // Copies the file on disk. If that throws, the message is shown and the dialog goes on
        // with the old file.
        copy_library_file(file_name, new_name);
    } catch (const std::exception& e) {
        message_box(dialog_kind::error, e.what());
        return;
    }
    // From here on the dialog works on the copy: later edits, imports and the returned file name
    // refer to new_name.
    if (OpenLibrary(new_name)) UpdateGrid();
}

void TPatternDlg::ImportPatterns1Click()
{
    if (!library_) return;
    // The dialog gives up its own object before the import writes to the file, so it can't go on
    // drawing from records read earlier.
    library_.reset();
    import_patterns(file_name);
    // Opened again whatever the import returned, because after a cancel the dialog would otherwise
    // be left without a library.
    OpenLibrary(file_name);
    UpdateGrid();
}

void TPatternDlg::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // The grid gets its rows and columns first; OpenDefaultLibrary then opens the file and draws
    // the preview.
    FormResize();
    OpenDefaultLibrary();
}

void TPatternDlg::resizeEvent(QResizeEvent* event)
{
    QDialog::resizeEvent(event);
    // Resizing can happen before a library is open; the drawing code tests library_ and leaves the
    // cells empty then.
    FormResize();
}

// Runs the picker modally on the caller's file name and fill. Both are written back only after OK;
// a cancel returns false and changes neither. With a canvas the chosen pattern is also drawn into
// rect.
bool show_pattern_dialog(std::string& file_name, TPatternFillRec& fill, QPainter* canvas, const QRect& rect)
{
    TPatternDlg dialog(QApplication::activeWindow());
    dialog.file_name = file_name;
    dialog.set_fill(fill);
    if (run_modal_form(dialog) != QDialog::Accepted) return false;
    fill = dialog.fill();
    file_name = dialog.file_name;
    if (canvas) {
        try {
            // The choice is already stored by now, so a failure in drawing is reported but the
            // result is still true.
            draw_pattern_from_file(file_name, *canvas, fill, rect.left(), rect.top(), rect.left() + rect.width(),
                                   rect.top() + rect.height(), false, true);
        } catch (const std::exception& e) {
            message_box(dialog_kind::error, e.what());
        }
    }
    return true;
}

bool show_pattern_dialog_plain(std::string& file_name, TPatternFillRec& fill)
{
    // With a null canvas the rectangle is never read, so an empty one will do.
    return show_pattern_dialog(file_name, fill, nullptr, QRect());
}

bool show_pattern_library(std::string& file_name)
{
    TPatternFillRec fill;
    // Starts from a default fill and drops the one chosen; only the library's file name goes back
    // to the caller.
    return show_pattern_dialog(file_name, fill, nullptr, QRect());
}

// Builds the import form. The target file name is copied into target_, and nothing is written to
// that file before OkBtnClick.
TImportPatternsFrm::TImportPatternsFrm(const std::string& target, QWidget* parent)
    : QDialog(parent), target_(target)
{
    setObjectName("ImportPatternsFrm");
    setWindowTitle("Import Patterns");
    auto* layout = new QVBoxLayout(this);
    auto* file_row = new QHBoxLayout;
    ImportFileNameEd = new QLineEdit(this);
    ImportFileNameEd->setObjectName("ImportFileNameEd");
    ImportFileNameEd->setMinimumWidth(280);
    auto* browse = new QPushButton("...", this);
    browse->setObjectName("ImportFileNameBrowse");
    file_row->addWidget(ImportFileNameEd, 1);
    file_row->addWidget(browse);
    layout->addLayout(file_row);
    // The three number edits share the range 1..last_pattern, so a number outside the library
    // can't be entered.
    auto number_edit = [this](const char* name, int value) {
        auto* e = new QSpinBox(this);
        e->setObjectName(name);
        e->setRange(1, last_pattern);
        e->setValue(value);
        return e;
    };
    auto* range = new QGroupBox("Patterns to Import", this);
    auto* range_form = new QFormLayout(range);
    ImportFromEd = number_edit("ImportFromEd", 1);
    ImportToEd = number_edit("ImportToEd", last_pattern);
    range_form->addRow("From", ImportFromEd);
    range_form->addRow("To", ImportToEd);
    layout->addWidget(range);
    auto* insert = new QGroupBox("Insert Starting At", this);
    auto* insert_layout = new QHBoxLayout(insert);
    InsertToEd = number_edit("InsertToEd", 1);
    insert_layout->addWidget(InsertToEd);
    layout->addWidget(insert);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    OkBtn = new QPushButton("OK", this);
    OkBtn->setObjectName("OkBtn");
    OkBtn->setDefault(true);
    auto* cancel = new QPushButton("Cancel", this);
    cancel->setObjectName("CancelButton");
    auto* help = new QPushButton("&Help", this);
    help->setObjectName("HelpButton");
    buttons->addWidget(OkBtn);
    buttons->addWidget(cancel);
    buttons->addWidget(help);
    layout->addLayout(buttons);
    connect(ImportFileNameEd, &QLineEdit::textChanged, this, [this] { ImportFileNameEdChange(); });
    connect(browse, &QPushButton::clicked, this, [this] {
        const std::string chosen = choose_library_file({"Open a Pattern File",
                                                        "Quenmark Patterns (*.pat)|*.pat|All Files (*.*)|*.*", "pat",
                                                        ImportFileNameEd->text().toStdString(), false});
        // Setting the text sends textChanged, so a browsed name goes through the same check as a
        // typed one. After a cancel the old name stays.
        if (!chosen.empty()) ImportFileNameEd->setText(QString::fromStdString(chosen));
    });
    connect(OkBtn, &QPushButton::clicked, this, [this] { OkBtnClick(); });
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(help, &QPushButton::clicked, this, [] { show_help_topic("import_patterns.htm"); });
    // No text change has been signalled yet, so this call gives the OK button its first state.
    ImportFileNameEdChange();
}

void TImportPatternsFrm::ImportFileNameEdChange()
{
    OkBtn->setEnabled(file_exists(ImportFileNameEd->text().toStdString()));
}

void TImportPatternsFrm::OkBtnClick()
{
    // The file is tested again because it may have gone since the last change of the text.
    if (!file_exists(ImportFileNameEd->text().toStdString())) return;
    try {
        copied = copy_pattern_records(target_, ImportFileNameEd->text().toStdString(), ImportFromEd->value(),
                                      ImportToEd->value(), InsertToEd->value(), program_run_context());
    } catch (const std::exception& e) {
        message_box(dialog_kind::error, e.what());
        // After an error the form stays open, so another file or range can be tried.
        return;
    }
    // The form closes only when the copying reports success; otherwise it stays open with the
    // entries as they were.
    if (copied) accept();
}

bool import_patterns(const std::string& target)
{
    TImportPatternsFrm form(target, QApplication::activeWindow());
    // True only when the form was accepted and records were copied, so a cancel gives false.
    return run_modal_form(form) == QDialog::Accepted && form.copied;
}
