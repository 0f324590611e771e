/*
 * Builds the loan, lease and breakeven pages and connects their edits to the finance calculators.
 * Input text is turned into numbers at each calculation, so the edits themselves are the state and
 * no parsed copy is kept. On the loan page a change of duration, rate or principal computes a
 * payment, writes it into the actual payment edit and rebuilds the schedule; overtyping that
 * payment rebuilds just the schedule. The breakeven page rebuilds its table when one of its four
 * edits changes, while the lease page waits for one of its buttons.
 */
#include "toolbox/ui/finance_frames.h"

#include <QApplication>
#include <QClipboard>
#include <QFontDatabase>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QToolButton>
#include <QVBoxLayout>
#include <cmath>

#include "core/number_text.h"
#include "toolbox/finance_calculators.h"

namespace {

// Appends one caption and edit pair below what the grid already holds. Qt counts one row even in
// an empty grid, so the first pair lands in row 1 and four pairs fill rows 1 to 4. The edit gets
// its "0" before a slot is connected to it, so building a frame computes nothing.
QLineEdit* labelled_edit(QGridLayout* grid, QWidget* parent, const char* name, const char* caption)
{
    auto* edit = new QLineEdit("0", parent);
    edit->setObjectName(name);
    // Taken before the label is added, because adding it raises rowCount and would push the edit
    // one row below its caption.
    const int row = grid->rowCount();
    grid->addWidget(new QLabel(caption, parent), row, 0);
    grid->addWidget(edit, row, 1);
    return edit;
}

QPlainTextEdit* table_memo(QWidget* parent)
{
    auto* memo = new QPlainTextEdit(parent);
    memo->setObjectName("Memo");
    memo->setReadOnly(true);
    // Without wrapping, a table line stays one line on screen, and the fixed-width font below
    // keeps text padded with spaces in columns.
    memo->setLineWrapMode(QPlainTextEdit::NoWrap);
    memo->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    memo->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    return memo;
}

QPushButton* copy_button(QWidget* parent)
{
    auto* button = new QPushButton("&Copy to Clipboard", parent);
    button->setObjectName("CopyButton");
    return button;
}

// Fills the memo with the table and shows it; an empty table (a number
// on the way was not finite) leaves it hidden.
void show_table(QPlainTextEdit* memo, const std::string& table)
{
    // Hidden and cleared first, so that the early return leaves no trace of the previous table.
    memo->hide();
    memo->clear();
    if (table.empty()) return;
    std::string text = table;
    // A final newline would show as an extra blank line at the end of the memo and would be copied
    // with it.
    if (!text.empty() && text.back() == '\n') text.pop_back();
    memo->setPlainText(QString::fromStdString(text));
    memo->show();
}

// Takes the text as it stands in the memo, so the caller must first rebuild the table with the
// headings it wants. The selection is just visible feedback; the clipboard gets the whole text
// from toPlainText.
void copy_memo(QPlainTextEdit* memo)
{
    memo->selectAll();
    QApplication::clipboard()->setText(memo->toPlainText());
}

// Unreadable text yields undefined_value, which keeps a bad entry distinct from a typed 0;
// coordinate_of below falls back to 0 instead.
double real_of(const QLineEdit* edit) { return str_to_real_def(edit->text().toStdString(), undefined_value); }

double coordinate_of(const QLineEdit* edit)
{
    double value = 0;
    int status = 0;
    parse_coordinate(edit->text().toStdString(), value, status);
    // The parsed value counts only with status 0; otherwise whatever the parser left in value is
    // dropped.
    return status == 0 ? value : 0;
}

}  // namespace

TLoanFrame::TLoanFrame(QWidget* parent) : QWidget(parent)
{
    auto* outer = new QVBoxLayout(this);
    auto* box = new QGroupBox("Loan Analysis", this);
    outer->addWidget(box);
    auto* layout = new QVBoxLayout(box);
    auto* top = new QWidget(box);
    auto* grid = new QGridLayout(top);
    LoanPrincipal = labelled_edit(grid, top, "LoanPrincipal", "Principal:");
    LoanInterestRate = labelled_edit(grid, top, "LoanInterestRate", "Annual Interest Rate (%):");
    LoanDuration = labelled_edit(grid, top, "LoanDuration", "Loan Duration (Months):");
    LoanActualPayment = labelled_edit(grid, top, "LoanActualPayment", "Actual Monthly Payment:");
    LoanMinimumPayment = new QLabel("0", top);
    LoanMinimumPayment->setObjectName("LoanMinimumPayment");
    grid->addWidget(new QLabel("Minimum Monthly Payment:", top), grid->rowCount(), 0);
    // The caption has just added a row, so the last row is now rowCount() - 1. With the four edits
    // in rows 1 to 4, the caption goes to row 5, the count becomes 6, and 6 - 1 puts the amount
    // beside it.
    grid->addWidget(LoanMinimumPayment, grid->rowCount() - 1, 1);
    layout->addWidget(top);
    auto* headings = new QGridLayout;
    const char* top_row[] = {"Payment", "Remaining", "                 Interest Paid                 ",
                             "            Amount Amortized            "};
    const char* bottom_row[] = {"Number", "Balance", "This Time", "To Date", "This Time", "To Date"};
    headings->addWidget(new QLabel(top_row[0], box), 0, 0);
    headings->addWidget(new QLabel(top_row[1], box), 0, 1);
    // Spans columns 2 and 3, above one pair of This Time and To Date; the next heading does the
    // same over columns 4 and 5.
    headings->addWidget(new QLabel(top_row[2], box), 0, 2, 1, 2, Qt::AlignHCenter);
    headings->addWidget(new QLabel(top_row[3], box), 0, 4, 1, 2, Qt::AlignHCenter);
    for (int c = 0; c < 6; ++c) headings->addWidget(new QLabel(bottom_row[c], box), 1, c);
    layout->addLayout(headings);
    Memo = table_memo(box);
    layout->addWidget(Memo, 1);
    CopyButton = copy_button(box);
    layout->addWidget(CopyButton);
    for (QLineEdit* edit : {LoanDuration, LoanInterestRate, LoanPrincipal})
        connect(edit, &QLineEdit::textChanged, this, [this] { update_monthly_payment(); });
    // Goes straight to the schedule: through update_monthly_payment, a payment typed here would be
    // overwritten by the computed one.
    connect(LoanActualPayment, &QLineEdit::textChanged, this, [this] { update_payments(); });
    connect(CopyButton, &QPushButton::clicked, this, [this] { CopyButtonClick(); });
}

void TLoanFrame::update_monthly_payment()
{
    bool invalid = false;
    const double payment = loan_payment(str_to_int_def(LoanDuration->text().toStdString(), 0), 12,
                                        real_of(LoanInterestRate), real_of(LoanPrincipal), invalid);
    if (invalid || !std::isfinite(payment)) {
        LoanMinimumPayment->setText("0");
        // This can itself run update_payments through textChanged, so the memo is cleared after
        // it; in the other order a table drawn for payment 0 could remain.
        LoanActualPayment->setText("0");
        Memo->clear();
        return;
    }
    LoanMinimumPayment->setText(QString::fromStdString(format_real(2, payment)));
    // update_payments reads this text back, so the schedule is built from the formatted payment,
    // not from the double computed above.
    LoanActualPayment->setText(QString::fromStdString(format_fixed(2, payment)));
    // setText signals only when the text differs. If new inputs give the same payment text, say
    // 250.00 before and after, no signal comes, and without this call the schedule would still
    // show the old inputs.
    update_payments();
}

void TLoanFrame::update_payments(bool headings)
{
    const double principal = real_of(LoanPrincipal), rate = real_of(LoanInterestRate);
    const double payment = real_of(LoanActualPayment);
    const int n = str_to_int_def(LoanDuration->text().toStdString(), 0);
    show_table(Memo, loan_schedule(principal, rate, n, payment, headings));
}

void TLoanFrame::CopyButtonClick()
{
    // The column labels above the memo are separate widgets and not part of its text, so the copy
    // needs a table with its own headings.
    update_payments(true);
    copy_memo(Memo);
}

TFrame1::TFrame1(QWidget* parent) : QWidget(parent)
{
    auto* outer = new QVBoxLayout(this);
    auto* box = new QGroupBox("Lease Calculator", this);
    outer->addWidget(box);
    outer->addStretch(1);
    auto* layout = new QVBoxLayout(box);
    // Builds one titled box with an edit and its "=" button, and sets the two frame members
    // through the reference parameters. It returns the row so that the caller can add more to it,
    // as the rent box does with its radio buttons.
    auto group = [&](const char* caption, const char* edit_name, const char* button_name, const char* hint,
                     QLineEdit*& edit, QToolButton*& button) {
        auto* g = new QGroupBox(caption, box);
        auto* row = new QHBoxLayout(g);
        edit = new QLineEdit("0", g);
        edit->setObjectName(edit_name);
        button = new QToolButton(g);
        button->setObjectName(button_name);
        button->setText("=");
        button->setToolTip(hint);
        row->addWidget(edit);
        row->addWidget(button);
        layout->addWidget(g);
        return row;
    };
    group("Footage Rate", "FootageRate", "ComputeFootageRate",
          ":Compute footage rate based on rent and square footage.", FootageRate, ComputeFootageRate);
    group("Square Footage", "SquareFootage", "ComputeSquareFootage",
          ":Compute square footage based on footage rate and rent.", SquareFootage, ComputeSquareFootage);
    QHBoxLayout* rent = group("Rent", "RentPayment", "ComputeRent",
                              ":Compute rent based on footage rate and square footage.", RentPayment, ComputeRent);
    Annual = new QRadioButton("&Annual", box);
    Annual->setObjectName("Annual");
    Monthly = new QRadioButton("&Monthly", box);
    Monthly->setObjectName("Monthly");
    // The two radio buttons end up under the same parent, so Qt keeps them exclusive, and read()
    // needs to ask only Annual.
    Monthly->setChecked(true);
    rent->addWidget(Annual);
    rent->addWidget(Monthly);
    connect(ComputeFootageRate, &QToolButton::clicked, this, [this] { ComputeFootageRateClick(); });
    connect(ComputeSquareFootage, &QToolButton::clicked, this, [this] { ComputeSquareFootageClick(); });
    connect(ComputeRent, &QToolButton::clicked, this, [this] { ComputeRentClick(); });
}

lease_values TFrame1::read() const
{
    // Filled by position, so the order must match the members of lease_values. The field about to
    // be computed is passed along with its old text, and unreadable text counts as 0.
    return {coordinate_of(FootageRate), coordinate_of(SquareFootage), coordinate_of(RentPayment),
            Annual->isChecked()};
}

// The three handlers write their result into the edit they compute. No slot listens to these
// edits, so one result never sets off another calculation.
void TFrame1::ComputeFootageRateClick() { FootageRate->setText(QString::fromStdString(lease_rate(read()))); }
void TFrame1::ComputeSquareFootageClick() { SquareFootage->setText(QString::fromStdString(lease_area(read()))); }
void TFrame1::ComputeRentClick() { RentPayment->setText(QString::fromStdString(lease_rent(read()))); }

TBreakevenFrame::TBreakevenFrame(QWidget* parent) : QWidget(parent)
{
    auto* outer = new QVBoxLayout(this);
    auto* box = new QGroupBox("Breakeven Analysis", this);
    outer->addWidget(box);
    auto* layout = new QVBoxLayout(box);
    auto* top = new QWidget(box);
    auto* grid = new QGridLayout(top);
    BreakevenDevelopmentCost = labelled_edit(grid, top, "BreakevenDevelopmentCost", "Development Cost:");
    BreakevenUnitCost = labelled_edit(grid, top, "BreakevenUnitCost", "Unit Cost:");
    BreakevenUnitPrice = labelled_edit(grid, top, "BreakevenUnitPrice", "Unit Price:");
    BreakevenTableIncrements = labelled_edit(grid, top, "BreakevenTableIncrements", "Table Increments:");
    layout->addWidget(top);
    auto* headings = new QHBoxLayout;
    for (const char* heading : {"Units", "Expenditures", "Income", "Profits", "ROI"})
        headings->addWidget(new QLabel(heading, box));
    layout->addLayout(headings);
    Memo = table_memo(box);
    layout->addWidget(Memo, 1);
    CopyButton = copy_button(box);
    layout->addWidget(CopyButton);
    for (QLineEdit* edit : {BreakevenDevelopmentCost, BreakevenUnitCost, BreakevenUnitPrice, BreakevenTableIncrements})
        connect(edit, &QLineEdit::textChanged, this, [this] { update(); });
    connect(CopyButton, &QPushButton::clicked, this, [this] { CopyButtonClick(); });
}

void TBreakevenFrame::update(bool headings)
{
    // Increments that do not read as an integer become 0, whereas the three amounts become
    // undefined_value.
    show_table(Memo, breakeven_table(real_of(BreakevenDevelopmentCost), real_of(BreakevenUnitCost),
                                     real_of(BreakevenUnitPrice),
                                     str_to_int_def(BreakevenTableIncrements->text().toStdString(), 0), headings));
}

void TBreakevenFrame::CopyButtonClick()
{
    update(true);
    copy_memo(Memo);
    // Puts back the table without headings, since the labels above the memo already show them on
    // screen.
    update(false);
}
