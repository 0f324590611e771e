/*
 * Runs the two editor dialogs around one unit_cell_model. The view passes mouse positions to the
 * form through its callbacks, the form hands them to the model, and a finished change brings a new
 * count, template and preview. FormShow opens the library and loads the record; from then on the
 * edits live in the model until OkButtonClick turns them into a record and saves it under number_.
 * The derived forms supply plot_preview, so the first drawing has to wait for FormShow, after
 * construction is complete.
 */
#include "plotwindow/ui/unit_cell_editors.h"

#include <QApplication>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QVBoxLayout>

#include <charconv>
#include <filesystem>

#include "core/message_box.h"
#include "core/number_text.h"
#include "core/ui/help_viewer.h"
#include "plotfile/pattern_library.h"
#include "plotfile/symbol_library.h"
#include "plotwindow/ui/library_editors.h"
#include "widgets/editor_platform.h"

namespace {

// The whole text as an integer, spaces around it allowed.
bool editor_whole_integer(const std::string& text, int& value)
{
    // The trimmed text must be used up completely: " +7 " gives 7, while "7a", "1 2" and a lone
    // "+" are refused, as is a number too large for int. The plus is skipped by hand because
    // std::from_chars does not accept one.
    const size_t begin = text.find_first_not_of(" \t");
    if (begin == std::string::npos) return false;
    const size_t end = text.find_last_not_of(" \t") + 1;
    const char* first = text.data() + begin;
    const char* last = text.data() + end;
    if (*first == '+') ++first;
    const auto r = std::from_chars(first, last, value);
    return r.ec == std::errc() && r.ptr == last;
}

} // namespace

// The widget has exactly the template's size, so a mouse position is a template pixel without
// scaling. The model is kept by reference and read at each paint, so it must live as long as the
// view is painted.
unit_cell_view::unit_cell_view(const unit_cell_model& model, QWidget* parent) : QWidget(parent), model_(model)
{
    setObjectName("UCell");
    setFixedSize(model.template_width(), model.template_height());
    setCursor(Qt::CrossCursor);
}

void unit_cell_view::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    if (!model_.dragging()) {
        p.drawImage(0, 0, picture);
        return;
    }
    // The rubber band inverts what lies under it, on a copy of the template.
    QImage band = picture.convertToFormat(QImage::Format_RGB32);
    {
        // The painter must be finished before the band image is drawn below, which is why it has
        // its own block. With a black pen this raster operation gives the complement of the pixel
        // beneath: white turns black and red turns cyan. The picture itself stays untouched, so a
        // moved band needs no erasing.
        QPainter b(&band);
        b.setCompositionMode(QPainter::RasterOp_NotSourceXorDestination);
        b.setPen(QPen(Qt::black, 0));
        b.drawLine(model_.start_x(), model_.start_y(), model_.end_x(), model_.end_y());
    }
    p.drawImage(0, 0, band);
}

void unit_cell_view::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton && on_down)
        on_down(event->position().toPoint().x(), event->position().toPoint().y());
}

void unit_cell_view::mouseMoveEvent(QMouseEvent* event)
{
    // A move event carries no button of its own, so the held buttons are tested here, not
    // button(). Qt keeps sending moves to the pressed widget when the pointer leaves it, so
    // positions may lie outside the template; the model limits them to its dots.
    if ((event->buttons() & Qt::LeftButton) && on_move)
        on_move(event->position().toPoint().x(), event->position().toPoint().y());
}

void unit_cell_view::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton && on_up)
        on_up(event->position().toPoint().x(), event->position().toPoint().y());
}

// Builds the controls for either kind without touching the library. The template picture has no
// defined pixels until plot_unit_cell fills it.
unit_cell_editor_form::unit_cell_editor_form(unit_cell_kind kind, int number, const std::string& library,
                                             QWidget* parent)
    : QDialog(parent), model(kind), number_(number), library_file_(library)
{
    const bool symbol = kind == unit_cell_kind::symbol;
    setObjectName(symbol ? "SymbolEditorForm" : "PatternEditorForm");
    setWindowTitle(symbol ? "Symbol #" + QString::number(number) : QString("Pattern #%1").arg(number));
    auto* layout = new QHBoxLayout(this);
    auto* left = new QVBoxLayout;
    view_ = new unit_cell_view(model, this);
    view_->picture = QImage(model.template_width(), model.template_height(), QImage::Format_RGB32);
    view_->on_down = [this](int x, int y) { UCellMouseDown(x, y); };
    view_->on_move = [this](int x, int y) { UCellMouseMove(x, y); };
    view_->on_up = [this](int x, int y) { UCellMouseUp(x, y); };
    left->addWidget(view_);
    if (!symbol) left->addWidget(new QLabel("Start patterns in the lower left corner.", this));
    count_ = new QLabel(this);
    count_->setObjectName(symbol ? "SegmentLbl" : "Segments");
    left->addWidget(count_);
    left->addStretch(1);
    layout->addLayout(left);

    auto* right = new QVBoxLayout;
    // draw_symbol_preview counts on 30 by 30 pixels, since it puts the symbol's origin at 15, 15.
    // The pattern preview takes its limits from the image instead.
    preview_ = symbol ? QImage(30, 30, QImage::Format_RGB32) : QImage(90, 150, QImage::Format_RGB32);
    preview_.fill(Qt::white);
    preview_label_ = new QLabel(this);
    preview_label_->setObjectName(symbol ? "SymbolPreviewImage" : "PreviewImage");
    preview_label_->setFixedSize(preview_.size());
    right->addWidget(preview_label_);
    // The preview column must stay the second item of the outer layout: the pattern form looks it
    // up as item 1 to add its size row.
    layout->addLayout(right);

    auto* buttons = new QVBoxLayout;
    auto button = [this, buttons](const char* name, const QString& caption) {
        auto* b = new QPushButton(caption, this);
        b->setObjectName(name);
        buttons->addWidget(b);
        return b;
    };
    auto* undo = button("UndoButton", "&Undo");
    auto* clear = button("ClearButton", "&Clear");
    auto* import = button("ImportButton", "&Import");
    buttons->addStretch(1);
    ok_ = button("OkButton", symbol ? "&Ok" : "Ok");
    ok_->setDefault(true);
    auto* cancel = button("CancelButton", "Cancel");
    auto* help = button("HelpButton", "&Help");
    layout->addLayout(buttons);
    connect(undo, &QPushButton::clicked, this, [this] { UndoButtonClick(); });
    connect(clear, &QPushButton::clicked, this, [this] { ClearButtonClick(); });
    connect(import, &QPushButton::clicked, this, [this] { ImportButtonClick(); });
    // OK goes through OkButtonClick and not straight to accept, so that the check and the save can
    // keep the dialog open.
    connect(ok_, &QPushButton::clicked, this, [this] { OkButtonClick(); });
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    const char* page = symbol ? "symbol_editor.htm" : "pattern_editor.htm";
    connect(help, &QPushButton::clicked, this, [page] { show_help_topic(page); });
}

// Defined here, where the library classes are complete; the header only declares them, and the
// unique_ptr members need the full types to delete them.
unit_cell_editor_form::~unit_cell_editor_form() = default;

bool unit_cell_editor_form::FormShow()
{
    // A later call, such as the one from showEvent, only reports whether the library was opened.
    // Loading again would overwrite edits, and opening again would repeat an error message.
    if (opened_) return symbols_ || patterns_;
    opened_ = true;
    try {
        if (model.kind() == unit_cell_kind::symbol)
            symbols_ = std::make_unique<symbol_object>(library_file_);
        else
            patterns_ = std::make_unique<pattern_object>(library_file_);
    } catch (const std::exception& e) {
        message_box(dialog_kind::error, e.what());
        return false;
    }
    load_record(number_);
    update_count();
    plot_unit_cell();
    plot_preview();
    return true;
}

// The library reads the record before the model is changed, so an exception on the way leaves the
// present segments in place. number_ is not altered: an imported record replaces the segments but
// is saved under the number being edited.
bool unit_cell_editor_form::load_record(int n)
{
    try {
        if (symbols_) {
            symbols_->load_symbol(n);
            model.load(symbols_->symbol);
        } else if (patterns_) {
            patterns_->load_pattern(n);
            model.load(patterns_->pattern);
        }
    } catch (const std::exception& e) {
        // The message names the record; the file is added when it does not.
        std::string text = e.what();
        if (text.find(library_file_) == std::string::npos) text += " (" + library_file_ + ")";
        message_box(dialog_kind::error, text);
        return false;
    }
    last_loaded_ = model.segments;
    return true;
}

// A form shown without an earlier FormShow call is loaded here; otherwise the call has no further
// effect.
void unit_cell_editor_form::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    FormShow();
}

void unit_cell_editor_form::update_count()
{
    const QString n = QString::number(model.segments.size());
    count_->setText(model.kind() == unit_cell_kind::symbol ? n : "Segments: " + n);
}

// Needed after each change of the segments, because the view paints the stored picture. During a
// drag a plain view update is enough, as paintEvent adds the band itself.
void unit_cell_editor_form::plot_unit_cell()
{
    model.draw_template(view_->picture);
    view_->update();
}

void unit_cell_editor_form::UCellMouseDown(int x, int y)
{
    // A refusal means that the segment limit is reached. No drag starts then, so the move and
    // release that follow are ignored.
    if (!model.mouse_down(x, y)) {
        message_box(dialog_kind::information, model.limit_text());
        return;
    }
    view_->update();
}

void unit_cell_editor_form::UCellMouseMove(int x, int y)
{
    if (!model.dragging()) return;
    model.mouse_move(x, y);
    view_->update();
}

void unit_cell_editor_form::UCellMouseUp(int x, int y)
{
    // Without a drag no segment was added, and there is nothing to redraw.
    if (!model.mouse_up(x, y)) return;
    update_count();
    plot_unit_cell();
    plot_preview();
}

void unit_cell_editor_form::UndoButtonClick()
{
    // With no segment left, the pattern editor beeps and the symbol editor stays silent. Undo
    // takes segments from the end of the list, so after the drawn ones it goes on to those that
    // came from the file.
    if (!model.undo() && model.kind() == unit_cell_kind::pattern) default_beep();
    update_count();
    plot_unit_cell();
    plot_preview();
}

void unit_cell_editor_form::ClearButtonClick()
{
    model.clear();
    update_count();
    plot_unit_cell();
    plot_preview();
}

// Replaces all segments by those of another record of the same library; nothing is merged. The
// number offered at first is that of the record being edited.
void unit_cell_editor_form::ImportButtonClick()
{
    const bool symbol = model.kind() == unit_cell_kind::symbol;
    const int last = symbol ? symbol_library_max_number : pattern_library_max_number;
    std::string text = int_to_text(number_);
    const std::string prompt = symbol ? "Index number for symbol to be imported ..."
                                      : "Index number for pattern to be imported (1.." + int_to_text(last) + ")";
    // Cancel leaves the edits as they are.
    if (!library_input_query("Import Existing Symbol", prompt, text)) return;
    int n = 0;
    if (!editor_whole_integer(text, n) || n < 0 || n > last) {
        message_box(dialog_kind::warning, text + (symbol ? " is not a valid Symbol index." : " is not a valid Pattern index."));
        return;
    }
    // The failure has already been reported and the segments are unchanged, so the drawings still
    // match.
    if (!load_record(n)) return;
    update_count();
    plot_unit_cell();
    plot_preview();
}

void unit_cell_editor_form::OkButtonClick()
{
    const std::string refusal = model.ok_refusal();
    if (!refusal.empty()) {
        message_box(dialog_kind::warning, refusal);
        return;
    }
    try {
        if (symbols_) {
            // The record is put into the library object first, since save_symbol is given only the
            // number to save under. accept comes after the save, so an exception leaves the dialog
            // open.
            symbols_->symbol = model.symbol_record();
            symbols_->save_symbol(number_);
        } else if (patterns_) {
            patterns_->pattern = model.pattern_record();
            patterns_->save_pattern(number_);
        }
    } catch (const std::exception& e) {
        // The edits stay in the editor, to be saved once the file can be written.
        message_box(dialog_kind::error, e.what());
        return;
    }
    accept();
}

TSymbolEditorForm::TSymbolEditorForm(int number, const std::string& library, QWidget* parent)
    : unit_cell_editor_form(unit_cell_kind::symbol, number, library, parent)
{
}

void TSymbolEditorForm::plot_preview()
{
    // The label shows a pixmap made from the image, not the image itself, so it has to be set
    // again after each drawing.
    model.draw_symbol_preview(preview_);
    preview_label_->setPixmap(QPixmap::fromImage(preview_));
}

TPatternEditorForm::TPatternEditorForm(int number, const std::string& library, QWidget* parent)
    : unit_cell_editor_form(unit_cell_kind::pattern, number, library, parent)
{
    auto* size_row = new QHBoxLayout;
    size_row->addWidget(new QLabel("Size", this));
    size_label_ = new QLabel(this);
    size_label_->setObjectName("Label9");
    size_row->addWidget(size_label_);
    auto* down = new QPushButton("-", this);
    down->setObjectName("SpinButton1Down");
    auto* up = new QPushButton("+", this);
    up->setObjectName("SpinButton1Up");
    down->setFixedWidth(28);
    up->setFixedWidth(28);
    size_row->addWidget(down);
    size_row->addWidget(up);
    // The base constructor has already built the layout, so the size row is added to its preview
    // column afterwards. The stretch below it keeps the preview and the row together at the top.
    if (auto* outer = qobject_cast<QHBoxLayout*>(layout()))
        if (auto* right = qobject_cast<QVBoxLayout*>(outer->itemAt(1)->layout())) {
            right->addLayout(size_row);
            right->addStretch(1);
        }
    connect(down, &QPushButton::clicked, this, [this] { SpinButton1DownClick(); });
    connect(up, &QPushButton::clicked, this, [this] { SpinButton1UpClick(); });
    size_label_->setText(QString::fromStdString(format_real(1, preview_size)));
}

void TPatternEditorForm::plot_preview()
{
    // The screen's resolution goes into the scale, so the pattern takes up the same length on
    // screens of different density, as far as they report it correctly.
    model.draw_pattern_preview(preview_, preview_size, screen_pixels_per_inch());
    preview_label_->setPixmap(QPixmap::fromImage(preview_));
}

void TPatternEditorForm::SpinButton1UpClick()
{
    // At a limit the size stays as it was, and the label and preview are redrawn with the same
    // value.
    if (!step_preview_size(preview_size, true)) default_beep();
    size_label_->setText(QString::fromStdString(format_real(1, preview_size)));
    plot_preview();
}

void TPatternEditorForm::SpinButton1DownClick()
{
    if (!step_preview_size(preview_size, false)) default_beep();
    size_label_->setText(QString::fromStdString(format_real(1, preview_size)));
    plot_preview();
}

void show_symbol_editor(int number, const std::string& library)
{
    // With the error code, a path that cannot be examined counts as missing instead of throwing. A
    // directory is refused too.
    std::error_code ec;
    if (!std::filesystem::is_regular_file(library, ec)) {
        message_box(dialog_kind::error, "The file [" + library + "] doesn't exist.");
        return;
    }
    TSymbolEditorForm form(number, library, QApplication::activeWindow());
    // Opening before the modal run means that a library failure shows its message and no dialog
    // appears.
    if (!form.FormShow()) return;
    run_modal_form(form);
}

void show_pattern_editor(int number, const std::string& library)
{
    TPatternEditorForm form(number, library, QApplication::activeWindow());
    // There is no file test beforehand; an exception on opening is reported inside FormShow, and
    // the call ends here.
    if (!form.FormShow()) return;
    run_modal_form(form);
}
