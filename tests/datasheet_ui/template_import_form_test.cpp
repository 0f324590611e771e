// The "Import Old Template Data ..." dialog over its state.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QPushButton>

#include <memory>

#include "core/ini_store.h"
#include "core/settings_store.h"
#include "datasheet/ui/template_import_form.h"
#include "tests/support/test_env.h"

namespace {

// Each test runs on an empty settings store of its own. The store that was in place waits in saved
// and goes back in TearDown, so the TEMPLATE keys written here do not reach later tests.
struct TemplateImportForm : ::testing::Test {
    std::unique_ptr<ini_store> saved;
    void SetUp() override
    {
        test_env::fresh_user_folder();
        saved = std::move(settings_store);
        settings_store = std::make_unique<ini_store>();
    }
    void TearDown() override
    {
        // Accepting an import writes the process-wide letter array, so it is filled with 'T'
        // again. Without this a later test would start with the 'C' of the first template row.
        datasheet_column_type_letters.fill('T');
        settings_store = std::move(saved);
        test_env::reset_services();
    }
};

TEST_F(TemplateImportForm, TheBoxShowsTheFileButtonAndOkTakesTheTemplate)
{
    const std::string tem = test_env::make_folder("tem") + "/cols.tem";
    test_env::write_file(tem, "skip\r\nA\t10\tC\r\nB\t20\t\r\n");
    settings_store->write_bool("TEMPLATE", "IMPORT", false);
    settings_store->write_string("TEMPLATE", "FILE_NAME", tem);
    datasheet_grid grid(2, 2);
    TTemplateImportForm form(grid, false);
    EXPECT_EQ(form.windowTitle(), "Import Old Template Data ...");
    EXPECT_EQ(form.TemplateFileButton->text().toStdString(), tem);
    // isHidden() is asked because the form is never shown: isVisible() would be false whether or
    // not the button had been hidden.
    EXPECT_TRUE(form.TemplateFileButton->isHidden());
    form.ImportButton->setChecked(true);
    EXPECT_FALSE(form.TemplateFileButton->isHidden());
    form.OkButtonClick();
    EXPECT_EQ(form.result(), QDialog::Accepted);
    EXPECT_EQ(form.column_count(), 3);
    // The test calls accept() on the state itself once the dialog has closed with Accepted; the
    // setting, the title, the letter and Tag are checked after that.
    form.state().accept();
    EXPECT_TRUE(read_setting_boolean("TEMPLATE", "IMPORT"));
    EXPECT_EQ(grid.Cell(2, 0), "B");
    EXPECT_EQ(datasheet_column_type_letters[0], 'C');
    EXPECT_EQ(grid.Tag, 1);
}

TEST_F(TemplateImportForm, TheStratFlagLocksTheBoxAndAMissingFileCancels)
{
    settings_store->write_bool("TEMPLATE", "IMPORT", false);
    settings_store->write_string("TEMPLATE", "FILE_NAME", "/no/such.tem");
    datasheet_grid grid(2, 2);
    // IMPORT is stored as false, yet the box comes up checked and disabled: a true second argument
    // outranks the setting.
    TTemplateImportForm form(grid, true);
    EXPECT_TRUE(form.ImportButton->isChecked());
    EXPECT_FALSE(form.ImportButton->isEnabled());
    message_scope scope;
    form.OkButtonClick();
    EXPECT_EQ(form.result(), QDialog::Rejected);
    EXPECT_EQ(scope.texts(), std::vector<std::string>{"Error: The data file \"/no/such.tem\" does not exist."});
}

} // namespace
