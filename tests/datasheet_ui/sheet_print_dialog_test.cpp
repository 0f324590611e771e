// Printing a datasheet: the options dialog's flags and keys, and a sheet
// taller and wider than a page printed to PDF and read back with
// pdftotext.
#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QTableWidget>
#include <algorithm>
#include <filesystem>
#include <regex>
#include <sstream>

#include "core/message_box.h"
#include "core/status.h"
#include "datasheet/ui/sheet_print_dialog.h"
#include "tests/support/test_env.h"
#include "tests/widgets/editor_test_support.h"

namespace {
using editor_test::form_driver;

struct SheetPrinting : ::testing::Test {
    void TearDown() override { test_env::reset_services(); }
};

// Has pdftotext write to standard output and splits the text at the form feeds it puts after each
// page. The -layout option keeps cells of one row on one line, which row_numbers depends on. No
// output gives an empty list.
std::vector<std::string> pdf_pages(const std::string& pdf)
{
    const std::string text = test_env::command_output("pdftotext -layout '" + pdf + "' -");
    std::vector<std::string> pages;
    std::string page;
    for (char ch : text) {
        if (ch == '\f') {
            pages.push_back(page);
            page.clear();
        } else {
            page += ch;
        }
    }
    // Text after the last form feed still counts as a page; when the output ends with a feed there
    // is nothing left and no empty page is added.
    if (!page.empty()) pages.push_back(page);
    return pages;
}

// The row numbers at the start of the page's lines, in order.
std::vector<int> row_numbers(const std::string& page)
{
    std::vector<int> out;
    std::istringstream in(page);
    std::string line;
    // A line counts only if it starts with digits followed by a blank and more text. The title
    // line starts with letters and a lone page number has nothing after it, so neither is taken
    // for a row.
    const std::regex row(R"(^\s*(\d+)\s+\S)");
    std::smatch m;
    while (std::getline(in, line))
        if (std::regex_search(line, m, row)) out.push_back(std::stoi(m[1]));
    return out;
}
}  // namespace

TEST_F(SheetPrinting, FlagsAreProposedFromFilledColumnsAndToggled)
{
    // Of the 100 columns, column 0 is not offered for printing, so the dialog lists 99.
    datasheet_grid g(100, 5);
    g.SetCell(1, 0, "East");
    g.SetCell(2, 0, "Empty");
    g.SetCell(3, 0, "Depth");
    g.SetCell(1, 1, "1");
    // The only value of column 3 sits in the last row, so the scan for data has to go all the way
    // down. Column 2 has a title but no data, which must not be enough for a YES.
    g.SetCell(3, 4, "2");
    QFont font("Liberation Sans", 9);
    TSprintDialog dialog(g, font);
    EXPECT_EQ(dialog.windowTitle(), "Spreadsheet Printing Options");
    EXPECT_EQ(dialog.Grid->rowCount(), 99);
    EXPECT_EQ(dialog.Grid->item(1, 0)->text(), "Empty");
    struct {
        int column;
        bool flag;
        const char* text;
    } proposed[] = {{1, true, "YES"}, {2, false, "NO"}, {3, true, "YES"}, {4, false, "NO"}};
    for (const auto& p : proposed) {
        EXPECT_EQ(dialog.flag(p.column), p.flag) << p.column;
        // The dialog's rows count from 0 and the sheet's columns from 1, so sheet column 2 is
        // dialog row 1.
        EXPECT_EQ(dialog.Grid->item(p.column - 1, 1)->text(), p.text) << p.column;
    }
    EXPECT_EQ(dialog.FontBtn->toolTip(), "\"" + font.family() + "\", 9");

    // Row 1 is sheet column 2, and cell column 1 is the YES/NO column, the one that toggles.
    emit dialog.Grid->cellDoubleClicked(1, 1);
    EXPECT_TRUE(dialog.flag(2));
    emit dialog.Grid->cellDoubleClicked(1, 0);  // the title column does not toggle
    EXPECT_TRUE(dialog.flag(2));
    // Keys act on the current row, here that of sheet column 1, which starts as YES.
    dialog.Grid->setCurrentCell(0, 1);
    // The steps build on each other: "n" clears the flag, "Y" sets it, "x" leaves it set and "N"
    // clears it again, so upper and lower case both work.
    for (const auto& [text, expected] : std::vector<std::pair<QString, bool>>{{"n", false}, {"Y", true}, {"x", true}, {"N", false}}) {
        // The key code is 0, so the dialog can only go by the text of the event.
        QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, text);
        QApplication::sendEvent(dialog.Grid, &press);
        EXPECT_EQ(dialog.flag(1), expected) << text.toStdString();
    }
}

TEST_F(SheetPrinting, NoColumnsSelected)
{
    datasheet_grid g(100, 3);
    g.SetCell(1, 1, "a");
    TSprintDialog dialog(g, QFont("Liberation Sans", 9));
    // Column 1 holds the only data and was therefore proposed as YES; with it cleared no column is
    // left to print.
    dialog.set_flag(1, false);
    const std::string pdf = test_env::make_folder("print_none") + "none.pdf";
    dialog.printer()->setOutputFormat(QPrinter::PdfFormat);
    dialog.printer()->setOutputFileName(QString::fromStdString(pdf));
    message_scope messages;
    // Any dialog that opens is accepted, so the false result comes from the empty selection and
    // not from a cancelled print dialog.
    form_driver driver([](QDialog&) { return int(QDialog::Accepted); });
    EXPECT_FALSE(dialog.print());
    ASSERT_EQ(messages.texts().size(), 1u);
    EXPECT_NE(messages.texts()[0].find("No columns selected."), std::string::npos);
    EXPECT_FALSE(std::filesystem::exists(pdf));
}

TEST_F(SheetPrinting, ATallWideSheetRepeatsARowAtEachBreakAndPutsRightColumnsOnLaterPages)
{
    // 150 rows of 12 columns, each column about a quarter of the page.
    datasheet_grid g(100, 151);
    for (int c = 1; c <= 12; ++c) g.SetCell(c, 0, "Col" + std::to_string(c));
    // Each value names its own column and row, as in "c12r1_wide_value", so the text of a page
    // shows which part of the sheet it holds.
    for (int r = 1; r <= 150; ++r)
        for (int c = 1; c <= 12; ++c) g.SetCell(c, r, "c" + std::to_string(c) + "r" + std::to_string(r) + "_wide_value");
    TSprintDialog dialog(g, QFont("Liberation Sans", 10));
    const std::string pdf = test_env::make_folder("print_wide") + "sheet.pdf";
    dialog.printer()->setOutputFormat(QPrinter::PdfFormat);
    dialog.printer()->setOutputFileName(QString::fromStdString(pdf));
    dialog.printer()->setPageSize(QPageSize(QPageSize::A4));
    {
        // Checks that the dialog opened by print() is the system print dialog before accepting it.
        form_driver driver([](QDialog& d) {
            EXPECT_NE(qobject_cast<QPrintDialog*>(&d), nullptr);
            return int(QDialog::Accepted);
        });
        ASSERT_TRUE(dialog.print());
    }
    // Keeps a copy for viewing when the environment variable names a target. Without the overwrite
    // option, copy_file would report an error on a second run with the same name.
    if (const char* keep = std::getenv("OV_PRINT_PDF")) std::filesystem::copy_file(pdf, keep, std::filesystem::copy_options::overwrite_existing);
    const std::vector<std::string> pages = pdf_pages(pdf);
    // At least two bands of rows, each on at least two pages side by side.
    ASSERT_GE(pages.size(), 4u);
    // Each row band spans the same rows on all its pages; the first page
    // of a band shows column 1, a later one the right-hand columns.
    std::vector<std::pair<int, int>> bands;
    int pages_with_col12 = 0;
    for (std::size_t i = 0; i < pages.size(); ++i) {
        const std::vector<int> rows = row_numbers(pages[i]);
        ASSERT_FALSE(rows.empty()) << i;
        // The rows of a page must follow each other without a gap or a repeat. The loop starts at
        // 1 because each row is compared with the one before it.
        for (std::size_t k = 1; k < rows.size(); ++k) ASSERT_EQ(rows[k], rows[k - 1] + 1) << i;
        const std::pair<int, int> band{rows.front(), rows.back()};
        // The blank or line end after "Col1" matters: a bare search would also find "Col10",
        // "Col11" and "Col12" on the right-hand pages.
        if (pages[i].find("Col1 ") != std::string::npos || pages[i].find("Col1\n") != std::string::npos) {
            bands.push_back(band);
            EXPECT_EQ(pages[i].find("Col12"), std::string::npos) << "page " << i << " holds every column";
        } else {
            // A right-hand page must follow the first page of its band, and back() on an empty
            // list is undefined, so this has to stop the test.
            ASSERT_FALSE(bands.empty());
            EXPECT_EQ(band, bands.back()) << "page " << i << " continues the band to the right";
        }
        if (pages[i].find("Col12") != std::string::npos) {
            ++pages_with_col12;
            // The title of column 12 alone is not enough: the value from the band's first row must
            // be on the same page.
            EXPECT_NE(pages[i].find("c12r" + std::to_string(band.first) + "_wide_value"), std::string::npos);
        }
    }
    ASSERT_GE(bands.size(), 2u);
    // One page with column 12 per band means that each band was carried through to the last column
    // exactly once.
    EXPECT_EQ(pages_with_col12, int(bands.size()));
    EXPECT_EQ(bands.front().first, 1);
    EXPECT_EQ(bands.back().second, 150);
    // Neighbouring bands share one row: if a page ended at row 50, the next band would start at
    // 50, not at 51.
    for (std::size_t b = 1; b < bands.size(); ++b)
        EXPECT_EQ(bands[b].first, bands[b - 1].second) << "the last row of a page starts the next band";
}

namespace {
// Keeps each position in the order set, so a test can look at the whole course of the progress and
// not just its end. Before the first call the position reads as 0.
struct recording_gauge : status_gauge {
    std::vector<int> positions;
    int position() const override { return positions.empty() ? 0 : positions.back(); }
    void set_position(int percent) override { positions.push_back(percent); }
    void repaint_now() override {}
};
// The same for the caption texts: messages that were soon replaced can still be found afterwards.
struct recording_panel : status_panel {
    std::vector<std::string> texts;
    void set_caption(const std::string& text) override { texts.push_back(text); }
    std::string caption() const override { return texts.empty() ? "" : texts.back(); }
    void repaint_now() override {}
};
}  // namespace

TEST_F(SheetPrinting, EveryCopyIsPrintedWithItsProgress)
{
    datasheet_grid g(100, 4);
    g.SetCell(1, 0, "A");
    // Rows 1 to 3 get 11, 22 and 33. Such values can't be confused with the row numbers printed
    // beside them.
    for (int r = 1; r <= 3; ++r) g.SetCell(1, r, std::to_string(r * 11));
    TSprintDialog dialog(g, QFont("Liberation Sans", 10));
    const std::string pdf = test_env::make_folder("print_copies") + "copies.pdf";
    dialog.printer()->setOutputFormat(QPrinter::PdfFormat);
    dialog.printer()->setOutputFileName(QString::fromStdString(pdf));
    dialog.printer()->setCopyCount(3);
    recording_gauge gauge;
    recording_panel panel;
    TStatusMonitor monitor;
    monitor.SetGauge(&gauge);
    monitor.SetPanel(&panel);
    // The monitor is a local object behind a global pointer, so the old pointer is saved here and
    // put back before the monitor is destroyed. The printing in between uses a non-fatal check, so
    // a failure doesn't skip that.
    TStatusMonitor* saved = current_status_monitor;
    current_status_monitor = &monitor;
    {
        form_driver driver([](QDialog&) { return int(QDialog::Accepted); });
        EXPECT_TRUE(dialog.print());
    }
    current_status_monitor = saved;
    // Zeros and immediate repeats are dropped, leaving one value per finished copy: 1/3 gives 33,
    // 2/3 is 66.7 and rounds to 67, and the last is 100.
    std::vector<int> copies;
    for (int p : gauge.positions)
        if (p > 0 && (copies.empty() || copies.back() != p)) copies.push_back(p);
    EXPECT_EQ(copies, (std::vector<int>{33, 67, 100}));
    // Looks for a text anywhere in the recorded captions, without regard to order or to other
    // messages between them.
    auto said = [&](const std::string& text) { return std::find(panel.texts.begin(), panel.texts.end(), text) != panel.texts.end(); };
    EXPECT_TRUE(said("Scanning the data..."));
    EXPECT_TRUE(said("Printing 3 copies of the data..."));
    EXPECT_TRUE(said("Printing copy 2..."));
    const std::vector<std::string> pages = pdf_pages(pdf);
    // The small sheet fits on one page, so three pages are three copies, all written into the one
    // PDF.
    ASSERT_EQ(pages.size(), 3u);
    // 33 is the value of the last row, so finding it shows that the copy is complete.
    for (const std::string& page : pages) EXPECT_NE(page.find("33"), std::string::npos);
}
