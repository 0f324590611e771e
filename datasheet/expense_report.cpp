/*
 * Sums the expense rows of a datasheet by category and writes them as a plain text report.
 * Collecting comes first and merges the rows into one sorted list with a reimbursable and a
 * non-reimbursable sum per category; the text is then built from that list, one section per
 * category prefix. The report goes to the project folder and is opened if a routine for that is
 * registered.
 */
#include "datasheet/expense_report.h"

#include <algorithm>

#include "commands/program_routines.h"
#include "core/global_obj.h"
#include "core/message_box.h"
#include "core/run_context.h"
#include "core/number_text.h"
#include "core/datasheet_grid.h"
#include "datasheet/routine_ids.h"
#include "platform/safe_file_write.h"

namespace {

// A fixed-point amount with 2 decimals and "." whatever the locale,
// right-aligned in 8 characters (wider when it needs more).
std::string expense_amount_text(double value)
{
    std::string text = format_file_fixed(2, value);
    // 12.5 becomes "   12.50", lining up under the 8 dashes of its column.
    if (text.size() < 8) text.insert(0, 8 - text.size(), ' ');
    return text;
}

// Counts characters, not bytes: UTF-8 continuation bytes have the top bits 10 and are left out, so
// "É" counts as 1 and accented names stay aligned.
size_t expense_name_width(const std::string& text)
{
    return static_cast<size_t>(std::count_if(text.begin(), text.end(), [](char c) {
        return (static_cast<unsigned char>(c) & 0xC0) != 0x80;
    }));
}

// Lists the categories whose names contain prefix and totals just those. The names were put in
// upper case when collected, so prefix must be in upper case too.
void write_expense_section(std::string& out, const std::vector<category_type>& categories, const std::string& title,
                           const std::string& prefix)
{
    const char* const eol = "\r\n";
    out += title + eol;
    out += std::string(title.size(), '-') + eol;
    out += std::string(40, ' ') + "Non" + eol;
    out += std::string(29, ' ') + "Reimbur  Reimbur" + eol;
    out += std::string(8, ' ') + "Category      Total  -sable   -sable" + eol;
    out += std::string(3, ' ') + std::string(16, '-') + ' ' + std::string(8, '-') + ' ' + std::string(8, '-') + ' ' +
           std::string(8, '-') + eol;
    double reimbursable = 0, non_reimbursable = 0;
    for (const category_type& c : categories) {
        if (c.name.find(prefix) == std::string::npos) continue;
        std::string name = c.name;
        const size_t width = expense_name_width(name);
        // 3 blanks and 17 characters of name make 20, where the rule and the totals line also
        // start their amounts. A longer name is not cut and pushes its amounts to the right.
        if (width < 17) name.append(17 - width, ' ');
        out += "   " + name + expense_amount_text(c.reimbursable + c.non_reimbursable) + ' ' + expense_amount_text(c.reimbursable) +
               ' ' + expense_amount_text(c.non_reimbursable) + eol;
        reimbursable += c.reimbursable;
        non_reimbursable += c.non_reimbursable;
    }
    out += std::string(20, ' ') + "-------- -------- --------" + eol;
    out += "            Totals: " + expense_amount_text(reimbursable + non_reimbursable) + ' ' + expense_amount_text(reimbursable) +
           ' ' + expense_amount_text(non_reimbursable) + eol;
    out += eol;
}

} // namespace

bool collect_expense_categories(const datasheet_grid& grid, std::vector<category_type>& categories,
                                run_context& context)
{
    categories.clear();
    std::string unread;
    int unread_count = 0;
    for (int row = 1; row < grid.RowCount(); ++row) {
        // The first column decides whether a row counts at all; the loop starts at 1, so row 0 is
        // not read.
        if (grid.Cell(1, row).empty()) continue;
        double amount = 0;
        const bool read = try_str_to_real(grid.Cell(2, row), amount);
        // Upper case merges spellings such as "ov-fuel" and "OV-Fuel" into one category.
        const std::string name = upper_case(grid.Cell(3, row));
        // Anything but "y" or "Y", a blank cell included, counts as non-reimbursable.
        const bool reimbursable = upper_case(grid.Cell(4, row)) == "Y";
        auto found = std::find_if(categories.begin(), categories.end(),
                                  [&name](const category_type& c) { return c.name == name; });
        if (found == categories.end()) {
            // Only a new name can hit the limit; rows of known categories still add up when the
            // list is full. The user is told here, so the caller must not report it again.
            if (categories.size() == expense_category_limit) {
                message_box(dialog_kind::custom, "Error: Maximum categories exceeded.");
                return false;
            }
            categories.push_back({name, 0, 0});
            // push_back may move the elements, which makes the old iterator invalid.
            found = categories.end() - 1;
        }
        // Tested after the category is made, so a category whose amounts are all unreadable still
        // appears, with zeros.
        if (!read) {
            if (++unread_count <= 10) unread += "\rRow " + int_to_text(row) + ": \"" + grid.Cell(2, row) + "\"";
            continue;
        }
        (reimbursable ? found->reimbursable : found->non_reimbursable) += amount;
    }
    if (unread_count > 0) {
        // With 13 unreadable amounts, 10 are listed and the text ends in "... and 3 more".
        if (unread_count > 10) unread += "\r... and " + int_to_text(unread_count - 10) + " more";
        context.warn("These amounts are not numbers and are not added:" + unread);
    }
    // Names are distinct, so any sort by name gives the one order.
    std::sort(categories.begin(), categories.end(),
              [](const category_type& a, const category_type& b) { return a.name < b.name; });
    return true;
}

std::string expense_report_text(const std::vector<category_type>& categories)
{
    std::string out;
    write_expense_section(out, categories, "Quenmark Expenses", "OV-");
    write_expense_section(out, categories, "Real-Estate Expenses", "RR-");
    return out;
}

io_error expense_report(datasheet_grid& grid, run_context& context)
{
    std::vector<category_type> categories;
    // The message box has already given the reason, and no report is written.
    if (!collect_expense_categories(grid, categories, context)) return told_failure();
    const std::string folder = project_folder();
    // Without a project folder the name is relative and the report lands in the current directory.
    const std::string file = folder.empty() ? std::string("report.txt") : folder + "/report.txt";
    const std::string failure = write_file_safely(file, expense_report_text(categories));
    if (!failure.empty())
        return {io_error_code::cannot_write, "The report " + file + " could not be written: " + failure};
    // Opening is optional: with no such routine registered the report is still written and the
    // result is success.
    if (const auto* open = find_routine(routine::open_with_shell)) (*open)(file);
    return {};
}

void register_expense_routine() { register_routine(routine::expenses_report, expense_report); }
