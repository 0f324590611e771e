#pragma once
// EXPENSES: expense rows of the datasheet totalled by category, split
// into reimbursable and non-reimbursable amounts, as a text report.
#include <string>
#include <vector>

#include "core/io_error.h"

class datasheet_grid;
class run_context;

struct category_type {
    std::string name;  // upper case
    double reimbursable = 0;
    double non_reimbursable = 0;
};

// At most this many distinct categories.
inline constexpr size_t expense_category_limit = 25;

// The categories of the sheet's rows whose column 1 is not empty (column
// 2 the amount, 3 the category, 4 "Y" in any case for reimbursable),
// sorted by name. False after the message when a 26th category appears.
// Amounts that do not read are reported by row and not added.
// The categories of the sheet's rows; amounts that are no numbers are a
// warning through the context. False when there are more categories than
// the report takes (said in a message of its own).
bool collect_expense_categories(const datasheet_grid& grid, std::vector<category_type>& categories,
                                run_context& context);

// The report: the section "Quenmark Expenses" of the categories whose
// names hold "OV-", then "Real-Estate Expenses" of those holding "RR-",
// lines ended by CR LF.
std::string expense_report_text(const std::vector<category_type>& categories);

// Writes the report to "report.txt" in the project folder (the current
// folder without a project) and opens it with the shell.
// EXPENSES: the report of the sheet written to the project folder's
// report.txt and opened; the failure that kept it from being written.
io_error expense_report(datasheet_grid& grid, run_context& context);

void register_expense_routine();
