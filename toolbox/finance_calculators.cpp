/*
 * Computes loan, lease and breakeven figures and returns them as numbers or finished text. The
 * functions keep no state between calls. The loan schedule takes its payment from the caller,
 * rounds it and the principal to cents, and carries balance and totals from row to row. The lease
 * functions solve one relation, yearly rent = area x rate, for each of its three terms.
 */
#include "toolbox/finance_calculators.h"

#include <cmath>
#include <vector>

#include "core/number_text.h"

namespace {

// Adds half a cent and truncates.
double to_cents(double value) { return std::trunc(value * 100 + 0.5) / 100; }

// A text that is already too long comes back whole, which shifts the rest of its row but loses no
// digits. The size test also keeps the unsigned subtraction from wrapping round.
std::string right_aligned(const std::string& text, size_t width)
{
    return text.size() >= width ? text : std::string(width - text.size(), ' ') + text;
}

std::string money(double value) { return format_real(2, value); }

// Bounds the schedule when n is very large, and also when n is 0 or less, since the row number
// then never equals it.
constexpr int row_limit = 10000;

}  // namespace

// Uses the annuity formula with the rate per period. For 1000 at 12 per cent, 12 payments a year
// and n = 12, i is 0.01 and the payment about 88.85. A zero rate would divide zero by zero, hence
// the test first. The result is not rounded here.
double loan_payment(int n, int periods_per_year, double rate, double principal, bool& invalid)
{
    invalid = principal == 0 || rate == 0 || n == 0;
    if (invalid) return 0;
    const double i = rate / 100 / periods_per_year;
    return principal * i / (1 - std::pow(1 + i, -n));
}

// The extra blank separates the columns, so a cell takes width + 1 characters. Row number 100
// exceeds its width of 2 and gets no blank, yet still fills the three characters under the
// heading.
std::string format_column(int decimals, int width, double value)
{
    std::string text = format_fixed_grouped(decimals, value);
    if (text.size() <= static_cast<size_t>(width)) text = std::string(width - text.size() + 1, ' ') + text;
    return text;
}

std::string loan_schedule(double principal, double rate, int n, double payment, bool headings)
{
    std::string out;
    if (headings)
        out = "                           Interest Paid               Amount Amortized       \n"
              "Pmt    Remaining   ----------------------------- -----------------------------\n"
              " #      Balance     This Period      Cumulative    This Period    Cumulative  \n"
              "--- -------------- -------------- -------------- -------------- --------------\n";
    const double a = to_cents(payment), p = to_cents(principal);
    // Still in per cent, which is why the interest below is divided by 100: 1000 at 12 per cent a
    // year gives 10.00 in the first month.
    const double monthly = rate / 12;
    double balance = p, total = 0, interest_total = 0, amortised_total = 0, last = 0;
    int k = 0;
    std::string stopped;
    for (k = 1;; ++k) {
        const double interest = to_cents(balance * monthly / 100);
        double paid = a;
        // The last scheduled row pays whatever is left plus its interest, so the cents lost or
        // gained by rounding the payment end up here.
        if (k == n) paid = balance + interest;
        double amortised = paid - interest;
        balance -= amortised;
        // The negative balance is the overpayment, and adding it takes the excess out of both
        // amounts. With 50.00 owed, 0.50 interest and a payment of 88.85, the balance becomes
        // -38.35, so 50.50 is paid and 50.00 amortised.
        if (balance < 0) {
            paid += balance;
            amortised += balance;
            balance = 0;
        }
        if (!std::isfinite(balance) || !std::isfinite(paid)) return {};
        total += paid;
        interest_total += interest;
        amortised_total += amortised;
        last = paid;
        out += format_column(0, 2, k) + format_column(2, 14, balance) + format_column(2, 14, interest) +
               format_column(2, 14, interest_total) + format_column(2, 14, amortised) +
               format_column(2, 14, amortised_total) + "\n";
        // Comes before the two stop tests, so a row that completes the loan is not reported as
        // stopped.
        if (k == n || balance == 0) break;
        if (paid <= interest) {
            stopped = "The payment does not exceed the interest: the loan is never paid off.";
            break;
        }
        if (k == row_limit) {
            stopped = "The schedule stops after " + int_to_text_grouped(row_limit) + " payments.";
            break;
        }
    }
    // A principal of zero with a positive payment ends in 0 / 0 here, and the rows already built
    // are discarded.
    const double ratio = total / p;
    if (!std::isfinite(ratio)) return {};
    if (!stopped.empty()) out += stopped + "\n";
    out += "\n";
    out += "               Principal: " + money(p) + "\n";
    out += "           Interest Rate: " + money(rate) + "\n";
    out += "Loan Duration (Payments): " + int_to_text(n) + "\n";
    out += "          Payment Amount: " + money(a) + "\n";
    out += "\n";
    out += "            Last payment: " + money(last) + "\n";
    out += "          Total Payments: " + money(total) + "\n";
    // On leaving the loop k is the number of the last row written, which is below n when the loan
    // is paid off early.
    out += "Total number of payments: " + int_to_text_grouped(k) + "\n";
    out += "          Ratio of total \n";
    out += "   payments to principal: " + format_fixed(2, ratio) + "\n";
    return out;
}

// The annual flag describes the rent, not the rate. A monthly rent of 1000 for an area of 2400
// counts as 12000 a year and gives 5.00.
std::string lease_rate(const lease_values& v)
{
    if (v.area == 0 || v.rent == 0) return "Error";
    return format_fixed(2, (v.annual ? v.rent : v.rent * 12) / v.area);
}

std::string lease_area(const lease_values& v)
{
    if (v.rate == 0 || v.rent == 0) return "Error";
    return format_fixed(2, (v.annual ? v.rent : v.rent * 12) / v.rate);
}

std::string lease_rent(const lease_values& v)
{
    if (v.rate == 0 || v.area == 0) return "Error";
    const double yearly = v.area * v.rate;
    return format_fixed(2, v.annual ? yearly : yearly / 12);
}

std::string breakeven_table(double development_cost, double unit_cost, double unit_price, int increment,
                            bool headings)
{
    std::string out;
    if (headings)
        out = "  Units   Expenditure   Income      Profits    ROI\n"
              "--------- ----------- ----------- ----------- -----\n";
    for (int k = 1; k <= 50; ++k) {
        // Multiplied as double, so a large increment cannot overflow int.
        const double units = static_cast<double>(k) * increment;
        const double expenditure = units * unit_cost + development_cost;
        const double income = units * unit_price;
        const double profit = income - expenditure;
        // Return in per cent of the expenditure; with nothing spent a fixed 100 stands in for the
        // division by zero. From 1000 up the decimal is dropped below to save room in the
        // five-character column.
        const double roi = expenditure == 0 ? 100 : profit / expenditure * 100;
        out += right_aligned(int_to_text_grouped(static_cast<int64_t>(units)), 9) + " " +
               right_aligned(money(expenditure), 11) + " " + right_aligned(money(income), 11) + " " +
               right_aligned(money(profit), 11) + " " + right_aligned(format_real(roi < 1000 ? 1 : 0, roi), 5) +
               "\n";
    }
    return out;
}
