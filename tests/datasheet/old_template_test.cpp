// Old template files: columns from a .tem file, the numbered columns
// without one, and the stratigraphy table of the previous-generation
// import.
#include <gtest/gtest.h>

#include <memory>

#include "core/globals.h"
#include "core/ini_store.h"
#include "core/settings_store.h"
#include "datasheet/datasheet_file.h"
#include "datasheet/old_template.h"
#include "tests/datasheet/sheet_fixture.h"
#include "tests/support/test_env.h"

namespace {

// Writes small template files, imports them into a datasheet_grid and checks the columns, type
// letters and stratigraphy table that come out. The import is given no path: use_template writes
// the file and names it in the TEMPLATE settings, so it has to run before import_old_template or
// load_datasheet_file. Column 0 is part of the expected counts, which are therefore one above the
// number of data columns. The type letters land in the global datasheet_column_type_letters, whose
// index 0 belongs to data column 1.
struct OldTemplate : sheet_fixture {
    void use_template(const std::string& bytes)
    {
        test_env::write_file(folder + "/old.tem", bytes);
        settings_store->write_bool("TEMPLATE", "IMPORT", true);
        settings_store->write_string("TEMPLATE", "FILE_NAME", folder + "/old.tem");
    }
};

TEST_F(OldTemplate, TwelveColumnLinesGiveColCountThirteen)
{
    std::string tem = "Orvane template\r\n";
    for (int i = 1; i <= 12; ++i) tem += "Col" + std::to_string(i) + "\t" + std::to_string(40 + i) + "\t" + (i == 3 ? "" : "S") + "\r\n";
    use_template(tem);
    datasheet_grid grid(2, 2);
    message_scope scope;
    EXPECT_EQ(import_old_template(grid, false), 13);
    EXPECT_EQ(grid.ColCount(), 13);
    EXPECT_EQ(grid.Cell(12, 0), "Col12");
    EXPECT_EQ(grid.ColWidth(5), 45);
    EXPECT_EQ(datasheet_column_type_letters[0], 'S');
    EXPECT_EQ(datasheet_column_type_letters[2], 'T');  // empty third field
    EXPECT_EQ(grid.Tag, 1);
}

TEST_F(OldTemplate, WithoutTheBoxOnlyTheSheetsColumnsAreNumbered)
{
    settings_store->write_bool("TEMPLATE", "IMPORT", false);
    datasheet_grid grid(2, 2);
    message_scope scope;
    // A grid of 2 by 2 has one data column, so one number is written and the count stays 2.
    EXPECT_EQ(import_old_template(grid, false), 2);
    EXPECT_EQ(grid.Cell(1, 0), "1");
    // Read through the datasheet reader: the data lines add titled columns.
    test_env::write_file(folder + "/plain.atd", "a\tb\tc\r\n");
    settings_store->write_string("GENERAL", "ATD_FILE_NAME", folder + "/plain.atd");
    ASSERT_TRUE(load_datasheet_file(grid, false));
    EXPECT_EQ(grid.ColCount(), 4);
    EXPECT_EQ(grid.Cell(3, 0), "3");
    EXPECT_EQ(grid.Tag, 1);
}

TEST_F(OldTemplate, AMissingTemplateCancelsTheLoad)
{
    settings_store->write_bool("TEMPLATE", "IMPORT", true);
    settings_store->write_string("TEMPLATE", "FILE_NAME", folder + "/gone.tem");
    // The data file exists, so the failure can come from the missing template alone.
    test_env::write_file(folder + "/plain.atd", "a\tb\r\n");
    settings_store->write_string("GENERAL", "ATD_FILE_NAME", folder + "/plain.atd");
    datasheet_grid grid(5, 5);
    grid.SetCell(1, 0, "t");
    message_scope scope;
    EXPECT_FALSE(load_datasheet_file(grid, false));
    // A failed load keeps nothing of the old sheet: 5 by 5 shrinks to 2 by 2 and the title is
    // gone.
    EXPECT_EQ(grid.RowCount(), 2);
    EXPECT_EQ(grid.ColCount(), 2);
    EXPECT_EQ(grid.Cell(1, 0), "");
    EXPECT_EQ(scope.texts().back(), "Error: The data file \"" + folder + "/gone.tem\" does not exist.");
}

TEST_F(OldTemplate, StratigraphyLinesAndTheDuplicateWarning)
{
    const std::string tem = "header\r\n"
                            "Sand\t50\tC\tT\ta\tb\tx1y2\t3z4\tnote\tmore\r\n"
                            "Depth\t40\t\tn\r\n"
                            "Sand\t50\tP\tt\tc\td\t7\t8\tlast\r\n";
    use_template(tem);
    const std::string table = folder + "/strat.tab";
    settings_store->write_string("TABLES", "STRATIGRAPHY_TABLE", table);
    datasheet_grid grid(2, 2);
    message_scope scope;
    EXPECT_EQ(import_old_template(grid, true), 4);
    // The fourth template field decides which columns are units: T and t give a table line, n
    // gives none. Non-digits are dropped from the numbers, so x1y2 becomes 12 and 3z4 becomes 34.
    // The closing 1 and 3 are the units' positions among the column lines.
    EXPECT_EQ(test_env::read_file(table), "Sand\ta/b/12/34\tnote\t1.0\t1\t\r\n"
                                          "Sand\tc/d/7/8\tlast1.0\t3\t\r\n");
    // The repeated name is warned about once, yet its line is still written.
    ASSERT_EQ(scope.messages.size(), 1u);
    EXPECT_EQ(scope.messages[0].second, "The stratigraphic unit, \"Sand\", is a  duplicate.\r\n\r\n"
                                        "Cancel and edit the stratigraphic names in Orvane 99 or\r\n"
                                        "or edit the stratigraphy table after the import is done.");
    EXPECT_EQ(datasheet_column_type_letters[2], 'P');
}

TEST_F(OldTemplate, TheStratFlagChecksAndLocksTheBox)
{
    settings_store->write_bool("TEMPLATE", "IMPORT", false);
    datasheet_grid grid(2, 2);
    template_import_state state(grid, true);
    EXPECT_TRUE(state.import_checked);
    EXPECT_FALSE(state.import_enabled);
    EXPECT_TRUE(state.template_button_visible());
    template_import_state plain(grid, false);
    EXPECT_FALSE(plain.template_button_visible());
}

TEST_F(OldTemplate, AHugeTemplateStopsAtTheLastColumn)
{
    std::string tem = "h\n";
    for (int i = 0; i < 400; ++i) tem += "c\t1\tT\n";
    use_template(tem);
    datasheet_grid grid(2, 2);
    message_scope scope;
    EXPECT_EQ(import_old_template(grid, false), 251);
    EXPECT_EQ(grid.ColCount(), 251);
    ASSERT_FALSE(scope.messages.empty());
    EXPECT_NE(scope.messages[0].second.find("old.tem, line 252"), std::string::npos);
}

} // namespace
