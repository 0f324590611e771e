// The "DBF Export" and "DBF Import" dialogs offscreen: the export's table
// read back by ogrinfo, and a table written by shapelib's dbfcreate and
// dbfadd read into the sheet through the import dialog.
#include <gtest/gtest.h>

#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTreeWidget>

#include <filesystem>
#include <memory>

#include "commands/program_routines.h"
#include "core/ini_store.h"
#include "core/message_box.h"
#include "core/settings_store.h"
#include "datasheet/routine_ids.h"
#include "datasheet/ui/dbf_exchange_forms.h"
#include "platform/dbase_table.h"
#include "tests/support/file_size_limit.h"
#include "tests/support/test_env.h"
#include "tests/widgets/editor_test_support.h"

namespace {

// Each test runs against an empty settings store of its own, while the previous one waits in saved
// and is moved back at the end. The export is reached the way a command reaches it, by looking up
// a registered routine and running it on a grid, with a driver filling in the dialog. The import
// form is built directly and worked through its buttons.
struct DbfForms : ::testing::Test {
    std::unique_ptr<ini_store> saved;
    std::string folder;
    void SetUp() override
    {
        test_env::fresh_user_folder();
        folder = test_env::make_folder("dbf");
        saved = std::move(settings_store);
        settings_store = std::make_unique<ini_store>();
    }
    void TearDown() override
    {
        settings_store = std::move(saved);
        test_env::reset_services();
    }
};

// The shell's "command -v" prints where a program is found and prints nothing when it is absent,
// so empty output means not installed.
bool have(const char* program) { return !test_env::command_output(std::string("command -v ") + program).empty(); }

TEST_F(DbfForms, ExportDialogWritesTheCheckedFieldsAsNumbers)
{
    // Columns 1 to 99 hold data, which gives the 99 entries in the field list, and rows 1 to 3 can
    // become records.
    datasheet_grid grid(100, 4);
    for (int c = 1; c < 100; ++c) grid.SetCell(c, 0, "");
    // Titles chosen for the making of field names: "Depth (ft)" becomes DEPTHFT, the blank one
    // UNTITLED1, "2nd" loses its leading digit and becomes ND, and "ab" becomes AB.
    const char* titles[] = {"Depth (ft)", "", "2nd", "ab"};
    for (int c = 1; c <= 4; ++c) grid.SetCell(c, 0, titles[c - 1]);
    grid.SetCell(1, 1, "1,234.5");
    grid.SetCell(2, 1, "x");
    grid.SetCell(3, 1, "2");
    grid.SetCell(4, 1, "New York");
    // Row 2 is left blank on purpose: rows 1 and 3 give the two records counted below.
    grid.SetCell(1, 3, "7");
    grid.SetCell(3, 3, "8");
    const std::string file = folder + "/out.dbf";
    register_dbf_exchange_forms();
    message_scope scope;
    editor_test::form_driver driver([&](QDialog& dialog) {
        auto& form = dynamic_cast<TDBFExportFrm&>(dialog);
        EXPECT_EQ(form.windowTitle(), "DBF Export");
        EXPECT_EQ(form.FieldList->count(), 99);
        EXPECT_EQ(form.FieldList->item(1)->text(), "UNTITLED1");
        // An empty name keeps the dialog open.
        form.OKBtn->click();
        EXPECT_FALSE(form.result() == QDialog::Accepted);
        // Items count from 0, so these are columns 2 and 4. An unticked field is still exported,
        // but as 80-character text, while the ticked ones become Real with 6 decimals.
        form.FieldList->item(1)->setCheckState(Qt::Unchecked);
        form.FieldList->item(3)->setCheckState(Qt::Unchecked);
        form.FileName->setText(QString::fromStdString(file));
        form.OKBtn->click();
        return form.result();
    });
    // The lookup finds the routine because the forms were registered above.
    const auto* run = find_routine(routine::datasheet_to_dbf);
    ASSERT_NE(run, nullptr);
    EXPECT_TRUE((*run)(grid));
    // One message in total: it comes from the first OK with the empty name, and the second OK adds
    // none.
    EXPECT_EQ(scope.texts(), std::vector<std::string>{"The DBF output path is not valid."});
    dbase_reader table;
    // An empty text from open means success; otherwise it would hold the reason.
    ASSERT_EQ(table.open(file), "");
    EXPECT_EQ(table.record_count(), 2u);
    // Skipping this late keeps the checks made with the program's own reader even where ogrinfo is
    // absent.
    if (!have("ogrinfo")) GTEST_SKIP() << "ogrinfo is not installed";
    // Error output is merged in so that a failed check prints what ogrinfo complained about.
    const std::string info = test_env::command_output("ogrinfo -ro -al '" + file + "' 2>&1");
    for (const char* expected : {"DEPTHFT: Real (19.6)", "UNTITLED1: String (80.0)", "ND: Real (19.6)",
                                 "AB: String (80.0)", "DEPTHFT (Real) = 1234.5", "AB (String) = New York",
                                 "DEPTHFT (Real) = 7"})
        EXPECT_NE(info.find(expected), std::string::npos) << expected << "\n" << info;
}

// GU_2_DBF fails when its table runs out of room: the dialog closes, the
// reason is shown, and the routine's false fails the command's line.
TEST_F(DbfForms, ExportThatCannotWriteItsTableFailsTheRoutine)
{
    datasheet_grid grid(100, 201);
    for (int c = 1; c < 100; ++c) grid.SetCell(c, 0, "");
    grid.SetCell(1, 0, "Depth");
    // Two hundred filled rows make the table far larger than the limit: one field of 19 characters
    // alone needs 3800 bytes against 512.
    for (int r = 1; r <= 200; ++r) grid.SetCell(1, r, "12.5");
    const std::string file = folder + "/full.dbf";
    register_dbf_exchange_forms();
    message_scope scope;
    editor_test::form_driver driver([&](QDialog& dialog) {
        auto& form = dynamic_cast<TDBFExportFrm&>(dialog);
        form.FileName->setText(QString::fromStdString(file));
        // The limit is a local of the callback, declared just before the click, so the setup above
        // it runs without it.
        file_size_limit limit(512);
        form.OKBtn->click();
        return form.result();
    });
    const auto* run = find_routine(routine::datasheet_to_dbf);
    ASSERT_NE(run, nullptr);
    EXPECT_FALSE((*run)(grid));
    ASSERT_EQ(scope.texts().size(), 1u);
    EXPECT_NE(scope.texts()[0].find("Cannot write file"), std::string::npos) << scope.texts()[0];
    // No partly written table is left behind.
    EXPECT_FALSE(std::filesystem::exists(file));
}

TEST_F(DbfForms, ImportDialogReadsATableOfShapelib)
{
    if (!have("dbfcreate") || !have("dbfadd")) GTEST_SKIP() << "shapelib's tools are not installed";
    const std::string file = folder + "/wells.dbf";
    // The shapelib tools are given the name without its extension; the table they make is the
    // wells.dbf named above.
    const std::string base = folder + "/wells";
    int status = 0;
    // The commands are joined with &&, so a failure in any of them shows up in the one status.
    // NAME is 12 characters wide, and DEPTH is a number of width 10 with 2 decimals.
    test_env::command_output("dbfcreate '" + base + "' -s NAME 12 -n DEPTH 10 2 -s A_LONG_NAM 30 && dbfadd '" + base +
                                 "' 'well A' 12.5 'x' && dbfadd '" + base + "' 'well B' 3 'y'",
                             &status);
    ASSERT_EQ(status, 0);
    datasheet_grid grid(10, 5);
    // Column 5 lies beyond the imported fields and shows that the import does not wipe the rest of
    // the sheet.
    grid.SetCell(5, 1, "kept");
    // The form is never run as a modal dialog, so its buttons can be clicked in plain sequence
    // without a driver.
    TDbfImportFrm form(grid);
    EXPECT_EQ(form.FileName->text(), "");
    // The name has to be set before the scan, which reads the table's fields into the list.
    form.set_file(file);
    form.ScanButtonClick();
    EXPECT_EQ(form.windowTitle().toStdString(), "DBF Import - " + file);
    ASSERT_EQ(form.FieldList->topLevelItemCount(), 3);
    EXPECT_EQ(form.FieldList->topLevelItem(1)->text(0), "DEPTH");
    EXPECT_EQ(form.FieldList->topLevelItem(1)->text(1), "N");
    EXPECT_EQ(form.FieldList->topLevelItem(1)->text(2), "10");
    EXPECT_EQ(form.FieldList->topLevelItem(1)->text(3), "2");
    // No field ticked is the lower edge of the permitted 1 to 8, so OK must refuse.
    form.NoneBtn->click();
    {
        message_scope scope;
        form.OKBtn->click();
        EXPECT_EQ(scope.texts(), std::vector<std::string>{
                                     "The number of fields selected must be greater than 0 and less than 9"});
    }
    form.AllBtn->click();
    // With A_LONG_NAM left out, the two remaining fields go to columns 1 and 2, and column 3 stays
    // blank.
    form.FieldList->topLevelItem(2)->setCheckState(0, Qt::Unchecked);
    form.OKBtn->click();
    EXPECT_EQ(form.result(), QDialog::Accepted);
    EXPECT_EQ(grid.Cell(1, 0) + "|" + grid.Cell(2, 0), "NAME|DEPTH");
    // Numbers arrive with the field's two decimals: 12.5 reads as 12.50 and 3 as 3.00.
    EXPECT_EQ(grid.Cell(1, 1) + "|" + grid.Cell(2, 1) + "|" + grid.Cell(1, 2) + "|" + grid.Cell(2, 2),
              "well A|12.50|well B|3.00");
    EXPECT_EQ(grid.Cell(3, 1), "");
    EXPECT_EQ(grid.Cell(5, 1), "kept");
    // The import marks the sheet as changed.
    EXPECT_EQ(grid.Tag, 1);
}

} // namespace
