// The Excel location form offscreen: its controls and captions, the
// workbook setting shown in it (and the message when it is missing), and
// the resize rule of the workbook edit.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>

#include <string>
#include <vector>

#include "commands/program_routines.h"
#include "core/ini_store.h"
#include "core/message_box.h"
#include "core/settings_store.h"
#include "exchange/routine_ids.h"
#include "exchange/ui/xls_locations_form.h"
#include "tests/widgets/editor_test_support.h"

namespace {

using editor_test::form_driver;
using editor_test::press_cancel;

// Finds the controls by object name, so renaming one in the form breaks this test even when the
// form looks the same.
TEST(XlsLocationsForm, ControlsAndCaptions)
{
    Txls2bmxyz_form form;
    EXPECT_EQ(form.windowTitle().toStdString(), "Import Location Data From Excel Into The Borehole Manager ...");
    struct box_case {
        const char* name;
        const char* caption;
    };
    const box_case boxes[] = {
        {"xls_box", "Workbook (Excel XLS File)"}, {"GroupBox1", "Preview Items"}, {"GroupBox2", "Excel Sheet"},
        {"GroupBox3", "SQL Query"}, {"GroupBox4", "Data Columns"}, {"GroupBox5", "File Name"},
        {"GroupBox6", "Borehole ID"}, {"GroupBox7", "Easting"}, {"GroupBox8", "Northing"},
        {"GroupBox9", "Elevation"}, {"GroupBox10", "Total Depth"},
    };
    for (const box_case& b : boxes) {
        auto* box = form.findChild<QGroupBox*>(b.name);
        // A null box would be followed on the next line, so this check ends the test and names the
        // box.
        ASSERT_NE(box, nullptr) << b.name;
        EXPECT_EQ(box->title().toStdString(), b.caption);
    }
    for (const char* combo : {"ComboBox1", "ComboBox2", "ComboBox3", "ComboBox4", "ComboBox5", "ComboBox6", "ComboBox7"})
        EXPECT_NE(form.findChild<QComboBox*>(combo), nullptr) << combo;
    EXPECT_EQ(form.findChild<QRadioButton*>("RadioButton1")->text().toStdString(), "Simple");
    EXPECT_EQ(form.findChild<QRadioButton*>("RadioButton2")->text().toStdString(), "Advanced");
    EXPECT_EQ(form.findChild<QPushButton*>("BitBtn1")->text().toStdString(),
              "Load/Reload Excel Data Into Preview Window (Below)");
    EXPECT_NE(form.findChild<QLineEdit*>("xls_file"), nullptr);
    EXPECT_NE(form.findChild<QLineEdit*>("Edit1"), nullptr);
    EXPECT_NE(form.findChild<QTableWidget*>("DBGrid1"), nullptr);
    EXPECT_NE(form.findChild<QWidget*>("Panel1"), nullptr);
    EXPECT_NE(form.findChild<QWidget*>("ButtonBar"), nullptr);
}

// The edit has to stay 11 pixels narrower than the box around it at each width.
TEST(XlsLocationsForm, TheWorkbookEditFollowsItsBox)
{
    Txls2bmxyz_form form;
    // Qt holds back the resize events of a hidden widget, so the form is shown before it is
    // resized.
    form.show();
    // The widths grow and then shrink, so an edit that follows its box in one direction alone
    // would be noticed.
    for (int width : {500, 900, 620}) {
        form.resize(width, 500);
        // Lets pending layout and resize events run before the widths are compared.
        QCoreApplication::processEvents();
        EXPECT_EQ(form.xls_file->width(), form.xls_box->width() - 11) << width;
    }
}

// Runs the registered command twice, with the workbook key present and then deleted, and reads the
// edit while the form is open.
TEST(XlsLocationsForm, TheCommandShowsTheWorkbookSetting)
{
    // An empty store makes the key written here the one thing the form can find.
    settings_store = std::make_unique<ini_store>();
    install_xls_locations_form();
    const auto* run = find_routine(routine::run_xls_locations_import);
    ASSERT_NE(run, nullptr);
    {
        settings_store->write_string("XLS2BHXYZ", "XLS_FILE_NAME", "/data/wells.xls");
        std::string shown;
        // The command shows a form that waits for an answer, so the text is copied out inside the
        // callback and the form is cancelled from there.
        form_driver driver([&](QDialog& form) {
            shown = form.findChild<QLineEdit*>("xls_file")->text().toStdString();
            return press_cancel(form);
        });
        message_scope messages;
        (*run)();
        EXPECT_EQ(shown, "/data/wells.xls");
        EXPECT_TRUE(messages.texts().empty());
    }
    {
        settings_store->delete_key("XLS2BHXYZ", "XLS_FILE_NAME");
        // The start value tells a form that never opened from one that opened with an empty edit.
        std::string shown = "unset";
        form_driver driver([&](QDialog& form) {
            shown = form.findChild<QLineEdit*>("xls_file")->text().toStdString();
            return press_cancel(form);
        });
        message_scope messages;
        (*run)();
        EXPECT_EQ(shown, "");
        // The form still opens without the key, and one message names it by section and key.
        ASSERT_EQ(messages.texts().size(), 1u);
        EXPECT_NE(messages.texts()[0].find("XLS2BHXYZ:XLS_FILE_NAME"), std::string::npos) << messages.texts()[0];
    }
    // The registry and the store are global, so both are cleared for the tests that follow.
    unregister_routine(routine::run_xls_locations_import.name);
    settings_store.reset();
}

} // namespace
