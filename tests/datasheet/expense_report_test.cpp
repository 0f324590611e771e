// The expense categories of a sheet: amounts that are no numbers are a
// warning through the run context (naming their rows), and a sheet with
// more categories than the report takes gives no categories.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/datasheet_grid.h"
#include "core/message_box.h"
#include "core/number_text.h"
#include "core/run_context.h"
#include "datasheet/expense_report.h"

namespace {

// A sheet of expense rows: description, amount, category, reimbursable.
datasheet_grid expense_sheet(const std::vector<std::vector<std::string>>& rows)
{
    datasheet_grid grid(5, int(rows.size()) + 1);
    for (size_t r = 0; r < rows.size(); ++r)
        for (size_t c = 0; c < rows[r].size(); ++c) grid.SetCell(int(c) + 1, int(r) + 1, rows[r][c]);
    return grid;
}

TEST(ExpenseCategories, AmountsThatAreNoNumbersAreAWarningOfTheContext)
{
    const datasheet_grid grid = expense_sheet({{"taxi", "12.5", "ov-travel", "y"},
                                               {"hotel", "lots", "OV-TRAVEL", "N"},
                                               {"", "99", "OV-SKIPPED", "Y"},
                                               {"roof", "100", "RR-REPAIRS", "N"}});
    message_scope shown;
    collecting_run_context context;
    std::vector<category_type> categories;
    ASSERT_TRUE(collect_expense_categories(grid, categories, context));
    EXPECT_EQ(context.texts(report_severity::warning),
              std::vector<std::string>{"These amounts are not numbers and are not added:\rRow 2: \"lots\""});
    EXPECT_TRUE(shown.texts().empty());
    ASSERT_EQ(categories.size(), 2u);
    EXPECT_EQ(categories[0].name, "OV-TRAVEL");
    EXPECT_EQ(categories[0].reimbursable, 12.5);
    EXPECT_EQ(categories[0].non_reimbursable, 0);
    EXPECT_EQ(categories[1].name, "RR-REPAIRS");
    EXPECT_EQ(categories[1].non_reimbursable, 100);
}

TEST(ExpenseCategories, MoreCategoriesThanTheReportTakesGiveFalse)
{
    std::vector<std::vector<std::string>> rows;
    for (size_t k = 0; k <= expense_category_limit; ++k) rows.push_back({"item", "1", "OV-" + int_to_text(int(k)), "Y"});
    const datasheet_grid grid = expense_sheet(rows);
    message_scope shown;
    collecting_run_context context;
    std::vector<category_type> categories;
    EXPECT_FALSE(collect_expense_categories(grid, categories, context));
    EXPECT_EQ(shown.texts(), std::vector<std::string>{"Error: Maximum categories exceeded."});
    // The EXPENSES command fails without a second message.
    EXPECT_TRUE(context.reports.empty());
}

} // namespace
