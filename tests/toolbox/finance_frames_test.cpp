// The finance frames fed through their edits: the loan schedule worked
// by hand, the lease buttons and the breakeven rows, and what the copy
// buttons put on the clipboard.
#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QToolButton>
#include <sstream>
#include <vector>

#include "core/number_text.h"
#include "toolbox/finance_calculators.h"
#include "toolbox/ui/finance_frames.h"

namespace {
// Blank lines inside the text are kept as "", but a final line break adds no extra line, so the
// line counts below hold with or without one.
std::vector<std::string> lines_of(const QString& text)
{
    std::vector<std::string> lines;
    std::istringstream in(text.toStdString());
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}
}  // namespace

TEST(LoanFrame, ATwelveMonthLoanWorkedByHand)
{
    TLoanFrame frame;
    frame.LoanPrincipal->setText("1000");
    frame.LoanInterestRate->setText("12");
    frame.LoanDuration->setText("12");
    // The level payment is 1000 * 0.01 / (1 - 1.01^-12) = 88.849, shown as 88.85.
    EXPECT_EQ(frame.LoanMinimumPayment->text().toStdString(), "88.85");
    EXPECT_EQ(frame.LoanActualPayment->text().toStdString(), "88.85");
    const auto lines = lines_of(frame.Memo->toPlainText());
    ASSERT_GE(lines.size(), 12u);
    // Row 1: 1000 at 1 % a month: 10.00 interest, 78.85 amortised.
    EXPECT_EQ(lines[0], "  1" + format_column(2, 14, 921.15) + format_column(2, 14, 10) +
                            format_column(2, 14, 10) + format_column(2, 14, 78.85) + format_column(2, 14, 78.85));
    // The payment number takes 3 characters, and each of the five cells takes 15: a width of 14
    // plus one leading blank.
    EXPECT_EQ(lines[0].size(), 3u + 5 * 15);
    EXPECT_EQ(lines[11].substr(0, 3 + 30), " 12" + format_column(2, 14, 0) + format_column(2, 14, 0.88));
    const std::vector<std::string> summary(lines.begin() + 12, lines.end());
    // The rounded payment leaves the last one a cent lower: 11 * 88.85 + 88.84 = 1,066.19, and
    // divided by the principal that is 1.07.
    EXPECT_EQ(summary, (std::vector<std::string>{"", "               Principal: 1,000.0",
                                                 "           Interest Rate: 12.0",
                                                 "Loan Duration (Payments): 12", "          Payment Amount: 88.85", "",
                                                 "            Last payment: 88.84",
                                                 "          Total Payments: 1,066.19",
                                                 "Total number of payments: 12", "          Ratio of total ",
                                                 "   payments to principal: 1.07"}));
}

TEST(LoanFrame, TheCopyHasHeadingsAndAZeroRateIsInvalid)
{
    TLoanFrame frame;
    frame.LoanPrincipal->setText("1000");
    frame.LoanInterestRate->setText("12");
    frame.LoanDuration->setText("12");
    frame.CopyButtonClick();
    const auto copied = lines_of(QApplication::clipboard()->text());
    ASSERT_GT(copied.size(), 4u);
    // Three heading lines come before this rule, so the first payment is at index 4.
    EXPECT_EQ(copied[3], "--- -------------- -------------- -------------- -------------- --------------");
    EXPECT_EQ(copied[4].substr(0, 3), "  1");
    EXPECT_EQ(frame.Memo->toPlainText(), QApplication::clipboard()->text()) << "the memo keeps the headings";

    // An invalid rate clears the earlier schedule and both payments, so no results of the former
    // rate stay on show.
    frame.LoanInterestRate->setText("0");
    EXPECT_EQ(frame.LoanMinimumPayment->text().toStdString(), "0");
    EXPECT_EQ(frame.LoanActualPayment->text().toStdString(), "0");
    EXPECT_TRUE(frame.Memo->toPlainText().isEmpty());
}

TEST(LoanSchedule, WithoutADurationItRunsUntilPaidOffOrStops)
{
    // Duration 0: rows until the balance is 0.
    const auto paid_off = lines_of(QString::fromStdString(loan_schedule(1000, 12, 0, 300, false)));
    ASSERT_GE(paid_off.size(), 4u);
    EXPECT_EQ(paid_off[3].substr(0, 3 + 15), "  4" + format_column(2, 14, 0));
    EXPECT_EQ(paid_off[4], "");
    // A payment below the interest never pays the loan off: the table ends with a line saying so.
    const auto never = lines_of(QString::fromStdString(loan_schedule(1000, 12, 0, 5, false)));
    ASSERT_GE(never.size(), 2u);
    EXPECT_EQ(never[1], "The payment does not exceed the interest: the loan is never paid off.");
    // A payment just above the interest ends at the row limit.
    const auto limited = lines_of(QString::fromStdString(loan_schedule(1e9, 0.0012, 0, 1000.01, false)));
    ASSERT_GT(limited.size(), 10000u);
    EXPECT_EQ(limited[10000], "The schedule stops after 10,000 payments.");
}

TEST(LeaseFrame, EachButtonSolvesItsBoxFromTheOtherTwo)
{
    TFrame1 frame;
    frame.SquareFootage->setText("1000");
    frame.RentPayment->setText("2000");
    frame.ComputeFootageRate->click();
    // The rate is per square foot and year: 2000 * 12 / 1000 = 24.00. Setting the rent to 0 next
    // proves that ComputeRent writes it anew.
    EXPECT_EQ(frame.FootageRate->text().toStdString(), "24.00");
    frame.RentPayment->setText("0");
    frame.ComputeRent->click();
    EXPECT_EQ(frame.RentPayment->text().toStdString(), "2000.00");
    // With Annual chosen the rent is for the year, 24 * 1000 = 24000, and the area comes back as
    // 24000 / 24 = 1000.
    frame.Annual->click();
    frame.ComputeRent->click();
    EXPECT_EQ(frame.RentPayment->text().toStdString(), "24000.00");
    frame.ComputeSquareFootage->click();
    EXPECT_EQ(frame.SquareFootage->text().toStdString(), "1000.00");
    // With no area there is nothing to divide the rent by, so the box shows "Error" in place of a
    // number.
    frame.SquareFootage->setText("0");
    frame.ComputeFootageRate->click();
    EXPECT_EQ(frame.FootageRate->text().toStdString(), "Error");
}

TEST(BreakevenFrame, RowsOfUnitsWithProfitAndReturn)
{
    TBreakevenFrame frame;
    frame.BreakevenDevelopmentCost->setText("1000");
    frame.BreakevenUnitCost->setText("5");
    frame.BreakevenUnitPrice->setText("10");
    frame.BreakevenTableIncrements->setText("100");
    auto rows = lines_of(frame.Memo->toPlainText());
    ASSERT_EQ(rows.size(), 50u);
    // 100 units cost 1000 + 100 * 5 = 1,500 and bring in 1,000: a loss of 500, or -33.3 % of the
    // expenditure. At 200 units both sides are 2,000, the breakeven point.
    EXPECT_EQ(rows[0], "      100     1,500.0     1,000.0      -500.0 -33.3");
    EXPECT_EQ(rows[1], "      200     2,000.0     2,000.0         0.0   0.0");
    frame.BreakevenTableIncrements->setText("0");
    rows = lines_of(frame.Memo->toPlainText());
    ASSERT_EQ(rows.size(), 50u);
    // An increment of 0 still gives 50 rows, each for 0 units: the whole development cost is lost,
    // a return of -100 %.
    EXPECT_EQ(rows[49], "        0     1,000.0         0.0    -1,000.0 -100.0");
    frame.CopyButtonClick();
    const auto copied = lines_of(QApplication::clipboard()->text());
    // Two heading lines and the 50 rows. Unlike the loan frame, this one drops the headings from
    // its memo after copying.
    ASSERT_EQ(copied.size(), 52u);
    EXPECT_EQ(copied[0], "  Units   Expenditure   Income      Profits    ROI");
    EXPECT_EQ(lines_of(frame.Memo->toPlainText()).size(), 50u) << "built again without headings";
}

// A schedule cell keeps two decimals and groups its digits with the
// locale's separators; a payment number has none.
TEST(LoanFrame, ScheduleCellsFollowTheLocale)
{
    // The separators are shared by the whole program. The checks below are EXPECTs, which do not
    // leave the test on failure, so the restore at the end is still reached.
    const locale_separators saved = current_locale_separators();
    struct row {
        int decimals, width;
        double value;
        const char* english;
        const char* german;
    };
    // A cell is padded to its width plus one, so 12 in width 2 gives " 12"; a longer number is
    // written whole, not cut. A negative value that rounds to zero loses its minus sign.
    const row rows[] = {
        {2, 14, 1234.5, "       1,234.50", "       1.234,50"},
        {2, 14, 0.885, "           0.89", "           0,89"},  // 0.885 is stored above the half
        {2, 14, -0.001, "           0.00", "           0,00"},
        {0, 2, 12, " 12", " 12"},
        {2, 4, 98765.432, "98,765.43", "98.765,43"},  // wider than the width: no blanks
    };
    for (const row& r : rows) {
        set_locale_separators({".", ","});
        EXPECT_EQ(format_column(r.decimals, r.width, r.value), r.english);
        set_locale_separators({",", "."});
        EXPECT_EQ(format_column(r.decimals, r.width, r.value), r.german);
    }
    set_locale_separators(saved);
}
