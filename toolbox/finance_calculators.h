#pragma once
// The finance calculators of the toolbox: the loan amortisation
// schedule, the lease calculator and the breakeven table. The tables are
// fixed-width text, one line per row.
#include <string>

// The level payment of a loan of n payments, q per year, at the annual
// rate r per cent; invalid (result 0) when the principal, the rate or n
// is 0.
double loan_payment(int n, int periods_per_year, double rate, double principal, bool& invalid);

// One cell of the loan schedule: the value grouped with its decimals
// kept (two for money), and width - length + 1 blanks in front when it is
// at most width long.
std::string format_column(int decimals, int width, double value);

// The schedule of a loan of principal P at the annual rate r per cent
// over n monthly payments paid with payment A, with the four heading
// lines first when asked, then the summary. A payment that no longer
// exceeds its interest before the last scheduled row, or 10,000 rows,
// ends the table with a line saying so. Empty when a number on the way
// is not finite.
std::string loan_schedule(double principal, double rate, int n, double payment, bool headings);

// The lease calculator: rate is the yearly rent per unit of floor area;
// rent is monthly unless annual. Each computes one of the three from the
// other two and gives "Error" when one of those is 0.
struct lease_values {
    double rate = 0, area = 0, rent = 0;
    bool annual = false;
};
std::string lease_rate(const lease_values& v);
std::string lease_area(const lease_values& v);
std::string lease_rent(const lease_values& v);

// Fifty rows of units k x increment with expenditure, income, profit and
// return on investment, with the two heading lines first when asked.
std::string breakeven_table(double development_cost, double unit_cost, double unit_price, int increment,
                            bool headings);
