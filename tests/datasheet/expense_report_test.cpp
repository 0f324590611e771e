// The expense report over small sheets, against reports worked out by
// hand from the fixed layout.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "commands/program_routines.h"
#include "core/message_box.h"
#include "core/number_text.h"
#include "core/datasheet_grid.h"
#include "datasheet/expense_report.h"
#include "platform/safe_file_write.h"
#include "tests/datasheet/sheet_fixture.h"

namespace {

struct ExpenseReport : sheet_fixture {
    message_scope messages;
    std::vector<std::string> opened;
    std::filesystem::path saved_folder;
    void SetUp() override
    {
        sheet_fixture::SetUp();
        saved_folder = std::filesystem::current_path();
        std::filesystem::current_path(folder);
        register_routine(routine::open_with_shell, [this](const std::string& f) { opened.push_back(f); });
    }
    void TearDown() override
    {
        std::filesystem::current_path(saved_folder);
        clear_registered_routines();
        sheet_fixture::TearDown();
    }
    // Rows of the four columns: a marker, the amount, the category, the flag.
    static datasheet_grid sheet(const std::vector<std::vector<std::string>>& rows)
    {
        datasheet_grid grid(5, static_cast<int>(rows.size()) + 1);
        for (size_t r = 0; r < rows.size(); ++r)
            for (size_t c = 0; c < rows[r].size(); ++c)
                grid.SetCell(static_cast<int>(c) + 1, static_cast<int>(r) + 1, rows[r][c]);
        return grid;
    }
    std::string report() const
    {
        std::string bytes;
        read_whole_file(folder + "report.txt", bytes);
        return bytes;
    }
};

const char* const quenmark_heading =
    "Quenmark Expenses\r\n"
    "-----------------\r\n"
    "                                        Non\r\n"
    "                             Reimbur  Reimbur\r\n"
    "        Category      Total  -sable   -sable\r\n"
    "   ---------------- -------- -------- --------\r\n";
const char* const real_estate_heading =
    "Real-Estate Expenses\r\n"
    "--------------------\r\n"
    "                                        Non\r\n"
    "                             Reimbur  Reimbur\r\n"
    "        Category      Total  -sable   -sable\r\n"
    "   ---------------- -------- -------- --------\r\n";
const char* const rule = "                    -------- -------- --------\r\n";

TEST_F(ExpenseReport, CategoriesMergeByCaseAndAppearInTheirSections)
{
    datasheet_grid grid = sheet({
        {"1", "12.5", "ov-travel", "y"},
        {"2", "100", "OV-TRAVEL", "N"},
        {"3", "1,234.5", "RR-Repairs", "Y"},
        {"", "999", "OV-TRAVEL", "Y"},        // no marker: not counted
        {"4", "7", "OV-TRAVEL", "Yes"},       // a longer word is not Y
        {"5", "3.333", "ov-rr-both", "Y"},    // both prefixes: both sections
        {"6", "50", "Other", "Y"},            // neither prefix: no section
        {"7", "12345.678", "OV-A-VERY-LONG-NAME", ""},
    });
    expense_report(grid);
    const std::string want = std::string(quenmark_heading) +
                             "   OV-A-VERY-LONG-NAME12345.68     0.00 12345.68\r\n"
                             "   OV-RR-BOTH           3.33     3.33     0.00\r\n"
                             "   OV-TRAVEL          119.50    12.50   107.00\r\n" +
                             rule + "            Totals: 12468.51    15.83 12452.68\r\n\r\n" + real_estate_heading +
                             "   OV-RR-BOTH           3.33     3.33     0.00\r\n"
                             "   RR-REPAIRS        1234.50  1234.50     0.00\r\n" +
                             rule + "            Totals:  1237.83  1237.83     0.00\r\n\r\n";
    EXPECT_EQ(report(), want);
    EXPECT_EQ(opened, (std::vector<std::string>{"report.txt"}));
    EXPECT_TRUE(messages.messages.empty());
}

TEST_F(ExpenseReport, AnEmptySheetGivesBothSectionsWithZeroTotals)
{
    datasheet_grid grid = sheet({{"", "5", "OV-X", "Y"}});
    expense_report(grid);
    const std::string totals = std::string(rule) + "            Totals:     0.00     0.00     0.00\r\n\r\n";
    EXPECT_EQ(report(), quenmark_heading + totals + real_estate_heading + totals);
}

TEST_F(ExpenseReport, TheTwentySixthCategoryEndsWithoutAReport)
{
    ASSERT_EQ(write_file_safely(folder + "report.txt", "earlier"), "");
    std::vector<std::vector<std::string>> rows;
    for (int i = 0; i < 25; ++i) rows.push_back({"x", "1", "OV-" + int_to_text(100 + i), "Y"});
    // Repeats of known categories in another case are no new ones.
    rows.push_back({"x", "1", "ov-100", "n"});
    datasheet_grid grid = sheet(rows);
    expense_report(grid);
    EXPECT_TRUE(messages.messages.empty());
    const std::string pad(11, ' ');
    EXPECT_NE(report().find("   OV-124" + pad + "    1.00     1.00     0.00\r\n"), std::string::npos) << report();
    EXPECT_NE(report().find("   OV-100" + pad + "    2.00     1.00     1.00\r\n"), std::string::npos);

    ASSERT_EQ(write_file_safely(folder + "report.txt", "earlier"), "");
    opened.clear();
    rows.push_back({"x", "1", "OV-125", "Y"});
    grid = sheet(rows);
    expense_report(grid);
    ASSERT_EQ(messages.messages.size(), 1u);
    EXPECT_EQ(messages.messages[0].second, "Error: Maximum categories exceeded.");
    EXPECT_EQ(report(), "earlier");
    EXPECT_TRUE(opened.empty());
}

TEST_F(ExpenseReport, AnAmountThatDoesNotReadIsReportedAndNotAdded)
{
    datasheet_grid grid = sheet({{"1", "ten", "OV-FOOD", "Y"}, {"2", "4", "OV-FOOD", "Y"}, {"3", "", "OV-FOOD", "N"}});
    std::vector<category_type> categories;
    ASSERT_TRUE(collect_expense_categories(grid, categories));
    ASSERT_EQ(categories.size(), 1u);
    EXPECT_EQ(categories[0].reimbursable, 4.0);
    EXPECT_EQ(categories[0].non_reimbursable, 0.0);
    ASSERT_EQ(messages.messages.size(), 1u);
    const std::string& text = messages.messages[0].second;
    EXPECT_NE(text.find("Row 1: \"ten\""), std::string::npos) << text;
    EXPECT_NE(text.find("Row 3: \"\""), std::string::npos) << text;
}

TEST_F(ExpenseReport, CategoriesSortByTheirBytes)
{
    datasheet_grid grid = sheet({{"1", "1", "ov-b"}, {"2", "1", "OV-a"}, {"3", "1", "OV_Z"}, {"4", "1", "OV-B"}});
    std::vector<category_type> categories;
    ASSERT_TRUE(collect_expense_categories(grid, categories));
    std::vector<std::string> names;
    for (const auto& c : categories) names.push_back(c.name);
    EXPECT_EQ(names, (std::vector<std::string>{"OV-A", "OV-B", "OV_Z"}));
}

} // namespace
