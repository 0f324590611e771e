// The "Datasheet Column Titles ..." dialog over a template file fixture.
#include <gtest/gtest.h>

#include <filesystem>

#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTreeWidget>

#include "core/globals.h"
#include "core/message_box.h"
#include "datasheet/ui/setup_template_form.h"
#include "tests/support/test_env.h"
#include "tests/widgets/editor_test_support.h"

using namespace editor_test;

namespace {
// The number of blanks after ">" gives the depth of a node: none for "Group", one for "Five", two
// for "Deep". The lines below a node are its fields, as title and type letter. The odd ones are
// deliberate: a leading blank and surplus parts at B, no letter at D, and a node behind an empty
// line.
const char* const fixture =
    ">Group:The first group\r\n"
    "> Five:Five fields\r\n"
    "A:C\r\n"
    " B:T:extra:more\r\n"
    "C:S\r\n"
    "D:\r\n"
    "E:P\r\n"
    ">  Deep:Two blanks\r\n"
    "Z:L\r\n"
    ">Second:Top again\r\n"
    "\r\n"
    ">Hidden:after the empty line\r\n";

// The type letters are program-wide, so they are set to T both before and after each test;
// otherwise the columns made by one test would show up in the next.
struct SetupTemplateForm : ::testing::Test {
    std::string file;
    void SetUp() override
    {
        datasheet_column_type_letters.fill('T');
        file = test_env::make_folder("templates") + "/Template.Dat";
        test_env::write_file(file, fixture);
    }
    void TearDown() override
    {
        datasheet_column_type_letters.fill('T');
        test_env::reset_services();
    }
};

// Counts the steps up to the root: 0 for a top-level node, 2 for "Deep", which hangs under "Five"
// and "Group".
int depth(const QTreeWidgetItem* item)
{
    int d = 0;
    for (; item->parent(); item = item->parent()) ++d;
    return d;
}
}  // namespace

TEST_F(SetupTemplateForm, TreeLevelsMemoAndExpandCollapse)
{
    datasheet_grid g(10, 3);
    TSetupTemplateForm form(g, file);
    ASSERT_TRUE(form.loaded());
    EXPECT_EQ(form.windowTitle(), "Datasheet Column Titles ...");
    // "Group" and "Second" are the two; reading ends at the empty line, so "Hidden" never becomes
    // a node.
    ASSERT_EQ(form.Tree->topLevelItemCount(), 2);
    QTreeWidgetItem* group = form.Tree->topLevelItem(0);
    EXPECT_EQ(group->text(0), "Group");
    EXPECT_TRUE(group->isExpanded());
    ASSERT_EQ(group->childCount(), 1);
    QTreeWidgetItem* five = group->child(0);
    ASSERT_EQ(five->childCount(), 1);
    EXPECT_EQ(five->child(0)->text(0), "Deep");
    EXPECT_EQ(depth(five->child(0)), 2);
    EXPECT_EQ(form.Tree->topLevelItem(1)->text(0), "Second");
    // The second node is selected and shown.
    EXPECT_EQ(form.Tree->currentItem(), five);
    EXPECT_EQ(form.TemplateTitle->text(), "Five");
    EXPECT_EQ(form.TemplateSubtitle->text(), "Five fields");
    // B loses its leading blank and its surplus parts, and D, which has no letter, is shown as
    // Text. The two heading lines come before the fields.
    EXPECT_EQ(form.Memo->toPlainText().toStdString(),
              "  Field Name     Field Type\n-------------- --------------\nA              Color\n"
              "B              Text\nC              Symbol\nD              Text\nE              Pattern");
    EXPECT_EQ(form.ExpandButton->toolTip(), "Show all menu items, including submenus.");
    EXPECT_EQ(form.CollapseButton->toolTip(), "Show only main menu items.");
    form.ExpandButtonClick();
    EXPECT_TRUE(five->isExpanded());
    form.CollapseButtonClick();
    EXPECT_FALSE(group->isExpanded());

    // Changing the current node refreshes the title and the memo: two heading lines plus the
    // single field Z make three lines.
    form.Tree->setCurrentItem(five->child(0));
    EXPECT_EQ(form.TemplateTitle->text(), "Deep");
    EXPECT_EQ(form.Memo->toPlainText().split('\n').size(), 3);
}

TEST_F(SetupTemplateForm, OkMakesTheTemplatesColumnsAndCancelKeepsTheSheet)
{
    for (const bool ok : {true, false}) {
        // The OK pass comes first and changes the shared letters, so they are reset before the
        // Cancel pass can check that they stay T.
        datasheet_column_type_letters.fill('T');
        datasheet_grid g(40, 3);
        g.SetCell(1, 0, "Old");
        TSetupTemplateForm form(g, file);
        if (ok)
            form.OkButton->click();
        else
            form.CancelButton->click();
        // Six columns are column 0 plus the five fields A to E; the sheet shrinks from 40 to fit
        // the template.
        EXPECT_EQ(g.ColCount(), ok ? 6 : 40);
        EXPECT_EQ(g.Cell(1, 0), ok ? "A" : "Old");
        EXPECT_EQ(g.Cell(2, 0), ok ? "B" : "");
        // The letters are indexed from 0 while the sheet columns holding titles start at 1, so
        // index 0 belongs to A (C) and index 4 to E (P).
        EXPECT_EQ(datasheet_column_type_letters[0], ok ? 'C' : 'T');
        EXPECT_EQ(datasheet_column_type_letters[4], ok ? 'P' : 'T');
    }
}

TEST_F(SetupTemplateForm, LayoutWithoutANameRunsTheDialogOnTheInstalledFile)
{
    // A program folder of the test's own with the fixture as its template file.
    const std::string saved_folder = program_folder;
    // The closing slash is needed because the paths below are formed by plain concatenation.
    program_folder = test_env::make_folder("program") + "/";
    std::filesystem::create_directories(program_folder + "Tables");
    test_env::write_file(program_folder + "Tables/Template.Dat", fixture);
    // Registration has to come before setup_datasheet_layout, which reaches the dialog without
    // naming its class.
    register_setup_template_form();
    datasheet_grid g(40, 5);
    g.SetCell(3, 3, "data");
    {
        // The driver must exist before the dialog opens, since the call below returns only after
        // the dialog is done. The cast to a reference throws if some other dialog appears.
        form_driver driver([](QDialog& d) {
            auto& f = dynamic_cast<TSetupTemplateForm&>(d);
            f.OkButton->click();
            return f.result();
        });
        EXPECT_TRUE(setup_datasheet_layout(g, ""));
    }
    // Restored before the remaining checks. The expectation above doesn't leave the test when it
    // fails, so this line is still reached.
    program_folder = saved_folder;
    EXPECT_EQ(g.ColCount(), 6);
    EXPECT_EQ(g.Cell(5, 0), "E");
    // A new layout also drops the old data, not just the titles.
    EXPECT_EQ(g.Cell(3, 3), "");
    EXPECT_EQ(g.Tag, 1);
}

TEST_F(SetupTemplateForm, AMissingTemplateFileIsReported)
{
    datasheet_grid g(4, 3);
    // The file is read in the form's constructor, so the scope that catches the message has to be
    // opened first.
    message_scope messages;
    TSetupTemplateForm form(g, file + ".missing");
    EXPECT_FALSE(form.loaded());
    ASSERT_EQ(messages.texts().size(), 1u);
    // Only the file name is looked for, which leaves the wording and the folder in the message
    // free to differ.
    EXPECT_NE(messages.texts()[0].find("Template.Dat.missing"), std::string::npos);
}
