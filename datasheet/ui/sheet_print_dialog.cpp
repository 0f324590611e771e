/*
 * Lets the user choose columns, printer and font, then prints the chosen columns of a sheet as a
 * ruled table. print_datasheet runs the options dialog and, once it is accepted, calls print() on
 * the same object, which reads the flags back from the table. print() has the pages laid out with
 * the metrics of the chosen font on the printer and draws them once per copy. The set-up buttons
 * and print() share one printer and one font. Sheet columns count from 1, so column c sits in
 * table row c - 1.
 */
#include "datasheet/ui/sheet_print_dialog.h"

#include <QFontDialog>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QPageSetupDialog>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

#include "core/error_report.h"
#include "core/general_routines.h"
#include "core/number_text.h"
#include "core/status.h"
#include "datasheet/print_layout.h"
#include "widgets/editor_platform.h"

namespace {
const QString yes_text = QStringLiteral("YES");
const QString no_text = QStringLiteral("NO");

// Draws one page from the origin, in the pixel units of the layout. The texts are read from the
// sheet while drawing; row 0 supplies the titles, which are repeated on each page.
void draw_page(QPainter& p, const datasheet_grid& sheet, const print_layout& layout, const print_page& page)
{
    const int L = layout.line, m = layout.inset;
    const QBrush silver(QColor(192, 192, 192));
    // The title row: the corner, then each column's title centred.
    p.setBrush(silver);
    p.drawRect(0, 0, layout.number_width, L);
    int x = layout.number_width;
    for (int c : page.columns) {
        const int w = layout.widths[std::size_t(c)];
        const QRect r(x, 0, w, L);
        p.drawRect(r);
        p.drawText(r, Qt::AlignCenter | Qt::TextSingleLine, QString::fromStdString(sheet.Cell(c, 0)));
        x += w;
    }
    // The row numbers down the left.
    for (int row = page.first_row; row <= page.last_row; ++row) {
        // The + 1 leaves room for the title row: with L = 40 and first_row = 51, row 51 starts at
        // 40 and row 53 at 120.
        const int y = L * (row - page.first_row + 1);
        p.setBrush(silver);
        p.drawRect(0, y, layout.number_width, L);
        p.drawText(QRect(m, y + m, layout.number_width - m, L - m), Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine,
                   QString::number(row));
    }
    // The cells, right-aligned m inside the right edge and m below the top.
    p.setBrush(Qt::NoBrush);
    // Back to the first column, as the title loop moved x past the last one; the same widths keep
    // the cells under their titles.
    x = layout.number_width;
    for (int c : page.columns) {
        const int w = layout.widths[std::size_t(c)];
        for (int row = page.first_row; row <= page.last_row; ++row) {
            const int y = L * (row - page.first_row + 1);
            p.drawRect(x, y, w, L);
            p.drawText(QRect(x, y + m, w - m, L - m), Qt::AlignRight | Qt::AlignTop | Qt::TextSingleLine,
                       QString::fromStdString(sheet.Cell(c, row)));
        }
        x += w;
    }
}
}  // namespace

// The printer is created with the dialog, so what Printer Setup changes is still in force when
// print() runs.
TSprintDialog::TSprintDialog(const datasheet_grid& sheet, const QFont& sheet_font, QWidget* parent)
    : QDialog(parent), sheet_(sheet), printer_(std::make_unique<QPrinter>(QPrinter::HighResolution))
{
    setObjectName("SprintDialog");
    setWindowTitle("Spreadsheet Printing Options");
    auto* layout = new QVBoxLayout(this);
    Grid = new QTableWidget(datasheet_print_columns, 2, this);
    Grid->setObjectName("Grid");
    Grid->setHorizontalHeaderLabels({"Column", "Print?"});
    Grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    Grid->setSelectionMode(QAbstractItemView::SingleSelection);
    Grid->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    Grid->verticalHeader()->hide();
    layout->addWidget(Grid);
    auto* buttons = new QHBoxLayout;
    auto button = [&](QPushButton*& b, const char* name, const char* caption) {
        b = new QPushButton(QString::fromUtf8(caption), this);
        b->setObjectName(name);
        // Keeps QDialog from making one of these the default button that Enter presses.
        b->setAutoDefault(false);
        buttons->addWidget(b);
    };
    button(OkButton, "OkButton", "&OK");
    button(CancelButton, "CancelButton", "&Cancel");
    button(HelpButton, "HelpButton", "&Help");
    button(PrinterSetupButton, "PrinterSetupButton", "&Printer Setup");
    button(FontBtn, "FontBtn", "&Font");
    PrinterSetupButton->setToolTip(
        "Click here to specify printer-specific options (e.g. portrait vs landscape orientation).");
    FontBtn->setToolTip("Select the font.");
    layout->addLayout(buttons);
    connect(OkButton, &QPushButton::clicked, this, &QDialog::accept);
    connect(CancelButton, &QPushButton::clicked, this, &QDialog::reject);
    connect(PrinterSetupButton, &QPushButton::clicked, this, &TSprintDialog::PrinterSetupButtonClick);
    connect(FontBtn, &QPushButton::clicked, this, &TSprintDialog::FontBtnClick);
    // Only the "Print?" column toggles; table rows count from 0 and flags from 1.
    connect(Grid, &QTableWidget::cellDoubleClicked, this, [this](int row, int column) {
        if (column == 1) set_flag(row + 1, !flag(row + 1));
    });
    Grid->installEventFilter(this);

    // The sheet's titles and the proposed flags: the columns with cells.
    const std::vector<bool> proposed = proposed_print_columns(sheet_);
    // The flag item has to be in place before set_flag, which does nothing for a row without one.
    for (int c = 1; c <= datasheet_print_columns; ++c) {
        Grid->setItem(c - 1, 0, new QTableWidgetItem(QString::fromStdString(sheet_.Cell(c, 0))));
        Grid->setItem(c - 1, 1, new QTableWidgetItem);
        set_flag(c, proposed[std::size_t(c)]);
    }
    set_print_font(sheet_font);
    resize(360, 420);
}

// Defined here because unique_ptr needs the complete QPrinter to delete it, and the header only
// declares that class.
TSprintDialog::~TSprintDialog() = default;

// The bool under UserRole is the value and the text only shows it. A column outside the table has
// no item and gives false.
bool TSprintDialog::flag(int column) const
{
    const QTableWidgetItem* item = Grid->item(column - 1, 1);
    return item && item->data(Qt::UserRole).toBool();
}

void TSprintDialog::set_flag(int column, bool on)
{
    QTableWidgetItem* item = Grid->item(column - 1, 1);
    if (!item) return;
    item->setData(Qt::UserRole, on);
    item->setText(on ? yes_text : no_text);
}

// Keeps the table and the printout in the same font, since print() measures and draws with font_.
// A font sized in pixels has point size -1, so its measured height then decides the row height.
void TSprintDialog::set_print_font(const QFont& font)
{
    font_ = font;
    Grid->setFont(font);
    // Rows twice as high as the font's size in points.
    Grid->verticalHeader()->setDefaultSectionSize(std::max(2 * font.pointSize(), QFontMetrics(font).height() + 2));
    show_font_hint();
}

void TSprintDialog::show_font_hint()
{
    FontBtn->setToolTip("\"" + font_.family() + "\", " + QString::number(font_.pointSize()));
}

// Sees the keys before the table does; returning true swallows them, Enter and Esc included, while
// the table has the focus. Y and N, in either case, set the flag of the current row, but only from
// the "Print?" column.
bool TSprintDialog::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == Grid && event->type() == QEvent::KeyPress) {
        const QString t = static_cast<QKeyEvent*>(event)->text().toUpper();
        const int row = Grid->currentRow();
        if (Grid->currentColumn() == 1 && row >= 0 && (t == "Y" || t == "N")) set_flag(row + 1, t == "Y");
        const int key = static_cast<QKeyEvent*>(event)->key();
        // The arrows still move; every other key is ignored.
        return !(key == Qt::Key_Up || key == Qt::Key_Down || key == Qt::Key_Left || key == Qt::Key_Right ||
                 key == Qt::Key_Tab || key == Qt::Key_Backtab);
    }
    return QDialog::eventFilter(watched, event);
}

void TSprintDialog::PrinterSetupButtonClick()
{
    QPageSetupDialog dialog(printer_.get(), this);
    run_modal_form(dialog);
}

void TSprintDialog::FontBtnClick()
{
    QFontDialog dialog(font_, this);
    // The text is drawn at the printer's high resolution, so only scalable fonts are offered.
    dialog.setOption(QFontDialog::ScalableFonts);
    if (run_modal_form(dialog) == QDialog::Accepted) set_print_font(dialog.selectedFont());
    show_font_hint();
}

bool TSprintDialog::print()
{
    QPrintDialog dialog(printer_.get(), this);
    if (run_modal_form(dialog) != QDialog::Accepted) return false;
    begin_busy();
    status_message("Scanning the data...");
    status_progress(0);
    // One entry more than there are columns, so column c is selected[c] and entry 0 stays false.
    std::vector<bool> selected(datasheet_print_columns + 1, false);
    bool any = false;
    // The inner assignment stores the flag; |= does not short-circuit, so the flags after the
    // first set one are stored too.
    for (int c = 1; c <= datasheet_print_columns; ++c) any |= (selected[std::size_t(c)] = flag(c));
    if (!any) {
        // This early return needs its own end_busy() to match begin_busy(), and calls it before
        // the message appears.
        end_busy();
        show_error_screen(0, "No columns selected.");
        status_done();
        return false;
    }
    // The copies are printed here, one after the other.
    const int copies = std::max(printer_->copyCount(), 1);
    // Without this the printer could multiply the copies again: 3 copies sent 3 times would give
    // 9.
    printer_->setCopyCount(1);
    printer_->setDocName("Orvane Data Sheet");
    // Measured for the printer, not the screen, so that text widths and the page rectangle are in
    // the same pixels.
    const QFontMetrics metrics(font_, printer_.get());
    const QRect page = printer_->pageLayout().paintRectPixels(printer_->resolution());
    const print_layout layout = lay_out_datasheet_pages(
        sheet_, selected, [&metrics](const std::string& text) { return metrics.horizontalAdvance(QString::fromStdString(text)); },
        metrics.height(), page.width(), page.height());
    bool printed = false;
    // With no pages the painter is never started and the result stays false.
    if (!layout.pages.empty()) {
        status_message("Printing " + int_to_text(copies) + " copies of the data...");
        QPainter painter;
        if (painter.begin(printer_.get())) {
            painter.setFont(font_);
            painter.setPen(Qt::black);
            painter.setBackgroundMode(Qt::TransparentMode);
            bool first = true;
            for (int i = 1; i <= copies; ++i) {
                status_message("Printing copy " + int_to_text(i) + "...");
                for (const print_page& p : layout.pages) {
                    // begin() has already opened the first page. The flag is kept across copies,
                    // so 2 copies of 3 pages make 5 calls and the second copy starts on a fresh
                    // page.
                    if (!first) printer_->newPage();
                    first = false;
                    // Undoes the clip and the brush that draw_page changes before the next page.
                    painter.save();
                    painter.setClipRect(QRect(0, 0, page.width(), page.height()));
                    draw_page(painter, sheet_, layout, p);
                    painter.restore();
                }
                status_progress(double(i) / copies);
            }
            printed = painter.end();
        }
    }
    end_busy();
    status_message("Done");
    status_done();
    return printed;
}

void print_datasheet(const datasheet_grid& grid, const QFont& sheet_font)
{
    TSprintDialog dialog(grid, sheet_font);
    if (run_modal_form(dialog) == QDialog::Accepted) dialog.print();
}
