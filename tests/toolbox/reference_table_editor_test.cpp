#include <gtest/gtest.h>

#include <QApplication>
#include <QTableWidget>

#include "tests/support/test_env.h"
#include "toolbox/ui/reference_table_editor.h"

QCoreApplication* make_test_application(int& argc, char** argv) { return new QApplication(argc, argv); }

TEST(ReferenceTableEditor, TabTablesRoundTrip)
{
    const table_rows rows = parse_tab_table("Name\tValue\r\nRed\t255\r\n\r\nTrailing\t\r\n");
    ASSERT_EQ(rows.size(), 4u);
    EXPECT_EQ(rows[1], (std::vector<std::string>{"Red", "255"}));
    EXPECT_EQ(rows[2], (std::vector<std::string>{""}));
    EXPECT_EQ(rows[3], (std::vector<std::string>{"Trailing", ""}));
    EXPECT_EQ(tab_table_text(rows), "Name\tValue\r\nRed\t255\r\n\r\nTrailing\t\r\n");
    // Lone CR line ends read alike.
    EXPECT_EQ(parse_tab_table("Name\tValue\rRed\t255\r\rTrailing\t\r"), rows);
}

TEST(ReferenceTableEditor, EditsAreSavedToTheTableFile)
{
    const std::string file = test_env::make_folder("tables") + "color_names.tab";
    test_env::write_file(file, "Black\t0\r\nRed\t255\r\n");
    TDataEditorForm form(file);
    ASSERT_EQ(form.grid()->rowCount(), 2);
    form.grid()->item(1, 1)->setText("254");
    ASSERT_TRUE(form.save());
    EXPECT_EQ(test_env::read_file(file), "Black\t0\r\nRed\t254\r\n");
}
