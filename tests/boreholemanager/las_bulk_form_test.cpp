// The LAS bulk importer form offscreen, over stand-ins of the import and
// scan that the exchange layer hands it: when its buttons are enabled,
// what it passes, the controls during a run, the list of unprocessed
// files, the scan list and its copy, the merged curve list.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QLineEdit>
#include <QLabel>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>

#include <stdexcept>
#include <string>
#include <vector>

#include "boreholemanager/project_maintenance.h"
#include "boreholemanager/ui/las_bulk_form.h"
#include "core/message_box.h"
#include "core/status.h"
#include "platform/database.h"
#include "tests/support/test_env.h"
#include "tests/widgets/editor_test_support.h"

namespace {

using strings = std::vector<std::string>;

// Each test builds a TfrmLasBulkImporter on the fixture's folder and connection, sets its widgets
// directly and calls its click handlers. The import or scan lambda must sit in
// boreholemanager_hooks() before the click, because the handler calls it and the test then checks
// what the lambda captured and what the form shows. Windows that a handler opens are answered by a
// form_driver, which has to exist before the click. The connection is never opened here; only its
// address matters. SetUp raises a static counter, so no two tests share a folder name.
struct LasBulkForm : ::testing::Test {
    void SetUp() override { folder = test_env::make_folder("las_in_" + std::to_string(++count)); }
    void TearDown() override { test_env::reset_services(); }
    static inline int count = 0;
    std::string folder;
    db_connection connection;
};

} // namespace

TEST_F(LasBulkForm, buttons_follow_the_folder_the_curves_and_the_connection)
{
    // The three middle flags are what the form is given; the last two are the expected state of
    // btnImport and btnListFiles.
    struct row {
        const char* what;
        bool folder_exists, curves, connection;
        bool import, list;
    };
    // Import needs folder, curves and connection together. Listing needs only folder and
    // connection, so "no curves" expects import off and list on.
    const row rows[] = {
        {"everything", true, true, true, true, true},
        {"no curves", true, false, true, false, true},
        {"a missing folder", false, true, true, false, false},
        {"no connection", true, true, false, false, false},
    };
    for (const row& r : rows) {
        // A missing connection is a null pointer; a missing folder is a path below the real one
        // that nothing creates.
        TfrmLasBulkImporter form(nullptr, r.connection ? &connection : nullptr,
                                 r.folder_exists ? folder : folder + "/missing");
        if (r.curves) form.memCurves->setPlainText("GR");
        EXPECT_EQ(form.btnImport->isEnabled(), r.import) << r.what;
        EXPECT_EQ(form.btnListFiles->isEnabled(), r.list) << r.what;
    }
    // Starts with an empty folder text, so the button must change its state from the edit's text
    // change alone, with no other call.
    TfrmLasBulkImporter form(nullptr, &connection, "");
    EXPECT_FALSE(form.btnListFiles->isEnabled());
    form.edtLasDir->setText(QString::fromStdString(folder));
    EXPECT_TRUE(form.btnListFiles->isEnabled());
    EXPECT_EQ(form.windowTitle(), "LAS Bulk Curve Importer");
    EXPECT_EQ(form.pnlStatus->text(), " Import Status");
}

TEST_F(LasBulkForm, import_passes_the_choices_and_lists_the_unprocessed_files)
{
    TfrmLasBulkImporter form(nullptr, &connection, folder);
    // The empty line and the padding around RHOB must not reach the import: four lines of text
    // come down to the two names GR and RHOB.
    form.memCurves->setPlainText("GR\n\n  RHOB \n");
    form.rbApiNumber->setChecked(true);
    form.cbAddWells->setChecked(true);
    bool disabled_during_run = false;
    strings curves;
    std::string seen_folder;
    // Each flag starts as the opposite of the value expected below, so a hook that is not called,
    // or gets its arguments in the wrong order, fails the checks.
    bool by_name = true, add_wells = false, add_curves = true;
    boreholemanager_hooks().las_bulk_import = [&](bool n, bool w, bool c, const std::string& f, const strings& names,
                                                  strings& messages, db_connection& db, TStatusMonitor* monitor) {
        by_name = n;
        add_wells = w;
        add_curves = c;
        seen_folder = f;
        curves = names;
        // Sampled inside the hook, since the controls are enabled again by the time btnImportClick
        // returns. The address comparison shows that the form hands on the caller's connection
        // itself.
        disabled_during_run = !form.edtLasDir->isEnabled() && !form.btnImport->isEnabled() &&
                              !form.memCurves->isEnabled() && &db == &connection;
        monitor->SetText(" Working on file: a.las");
        monitor->SetProgress(40);
        messages = {"API: >W1< [a.las] borehole not found.", "API: >W2< [b.las] no requested curve(s) found."};
        // Zero written rows together with two messages: the list is shown, and the form does not
        // end with OK.
        return int64_t{0};
    };
    std::string shown;
    {
        // The handler opens the list from within btnImportClick, so the driver has to be waiting
        // beforehand; it reads the text and then presses OK.
        editor_test::form_driver driver([&](QDialog& d) {
            auto& err = dynamic_cast<TfrmErr&>(d);
            EXPECT_EQ(err.windowTitle(), "Unprocessed LAS Files");
            shown = err.mem->toPlainText().toStdString();
            return editor_test::press_ok(err);
        });
        form.btnImportClick();
    }
    EXPECT_FALSE(by_name);
    EXPECT_TRUE(add_wells);
    EXPECT_FALSE(add_curves);
    EXPECT_EQ(seen_folder, folder);
    EXPECT_EQ(curves, (strings{"GR", "RHOB"}));
    EXPECT_TRUE(disabled_during_run);
    EXPECT_TRUE(form.btnImport->isEnabled());
    EXPECT_TRUE(form.edtLasDir->isEnabled());
    EXPECT_EQ(shown, "API: >W1< [a.las] borehole not found.\nAPI: >W2< [b.las] no requested curve(s) found.");
    // The texts and the progress sent to the monitor go to pnlStatus and Gauge1, and the last ones
    // stay after the run.
    EXPECT_EQ(form.pnlStatus->text(), " Working on file: a.las");
    EXPECT_EQ(form.Gauge1->value(), 40);
    EXPECT_EQ(form.result(), 0);  // nothing written: the form stays open
}

TEST_F(LasBulkForm, a_clean_import_that_wrote_rows_ends_with_ok_and_shows_no_list)
{
    TfrmLasBulkImporter form(nullptr, &connection, folder);
    form.memCurves->setPlainText("GR");
    // Twelve rows and an untouched message list: the opposite of the run above, so the form is
    // accepted.
    boreholemanager_hooks().las_bulk_import = [](bool, bool, bool, const std::string&, const strings&, strings&,
                                                 db_connection&, TStatusMonitor*) { return int64_t{12}; };
    // This driver expects that no window opens during the click.
    editor_test::form_driver none(editor_test::form_driver::no_form, editor_test::press_ok);
    form.btnImportClick();
    EXPECT_EQ(form.result(), QDialog::Accepted);
}

TEST_F(LasBulkForm, a_failed_run_re_enables_the_controls_and_shows_why)
{
    TfrmLasBulkImporter form(nullptr, &connection, folder);
    form.memCurves->setPlainText("GR");
    boreholemanager_hooks().las_bulk_import = [](bool, bool, bool, const std::string&, const strings&, strings&,
                                                 db_connection&, TStatusMonitor*) -> int64_t {
        // The exception leaves the hook in the middle of the run, so the controls must be enabled
        // again on this path too, and its text must reach the user unchanged.
        throw std::runtime_error("Fatal Error: Missing ~Version Section on line 9 of import file.");
    };
    message_scope scope;
    form.btnImportClick();
    EXPECT_EQ(scope.texts(), strings{"Fatal Error: Missing ~Version Section on line 9 of import file."});
    EXPECT_TRUE(form.btnImport->isEnabled());
    EXPECT_TRUE(form.cbAddCurves->isEnabled());
}

TEST_F(LasBulkForm, a_scan_shows_the_list_copies_it_and_merges_the_curves_sorted)
{
    TfrmLasBulkImporter form(nullptr, &connection, folder);
    form.memCurves->setPlainText("NPHI");
    form.cbListCurves->setChecked(true);
    bool listing = false;
    boreholemanager_hooks().las_scan_folder = [&](bool by_name, bool list_curves, const std::string&, TStatusMonitor*,
                                                  db_connection&, strings& names) {
        listing = by_name && list_curves;
        // The names go in and come out through one list: the scan gets what the memo holds and
        // appends what it finds.
        EXPECT_EQ(names, strings{"NPHI"});
        // Added out of order, so that NPHI, RHOB, GR must be sorted to give GR, NPHI, RHOB in the
        // memo.
        for (const char* n : {"RHOB", "GR"}) names.push_back(n);
        // Seven cells a row, one for each heading of the copied text. The second row has empty
        // cells to show that they keep their place.
        return std::vector<strings>{{"a.las", "W1", "42-1", "GR, RHOB", "W1", "42-1", "3"},
                                    {"b.las", "W2", "", "GR", "", "", ""}};
    };
    std::string copied;
    {
        editor_test::form_driver driver([&](QDialog& d) {
            auto& list = dynamic_cast<TfrmScan&>(d);
            EXPECT_EQ(list.windowTitle(), "List of files");
            EXPECT_EQ(list.sg1->rowCount(), 2);
            EXPECT_EQ(list.sg1->columnWidth(3), 177);
            EXPECT_EQ(list.cmdCopyAll->shortcut(), QKeySequence("Ctrl+C"));
            // Triggering the action copies the rows and also leaves both of them selected.
            list.cmdCopyAll->trigger();
            copied = QApplication::clipboard()->text().toStdString();
            EXPECT_EQ(list.sg1->selectionModel()->selectedRows().size(), 2);
            return editor_test::press_ok(list);
        });
        form.btnListFilesClick();
    }
    EXPECT_TRUE(listing);
    // Cells are parted by tabs and every line, the last included, ends in CR LF. Empty cells stay
    // as adjacent tabs, so the columns still line up when pasted.
    EXPECT_EQ(copied, "Filename\tWell Name\tAPI Number\tCurves\tBorehole\tAPI\tBhId\r\n"
                      "a.las\tW1\t42-1\tGR, RHOB\tW1\t42-1\t3\r\n"
                      "b.las\tW2\t\tGR\t\t\t\r\n");
    EXPECT_EQ(form.memCurves->toPlainText().toStdString(), "GR\nNPHI\nRHOB");
}

// Pictures of the form and the scan list to look at (written into the
// test's folder).
TEST_F(LasBulkForm, Picture)
{
    TfrmLasBulkImporter form(nullptr, &connection, folder);
    form.memCurves->setPlainText("GR\nNPHI");
    form.show();
    // Lets the pending show and layout events run before the form is grabbed.
    QApplication::processEvents();
    const std::string pictures = test_env::make_folder("pictures");
    EXPECT_TRUE(form.grab().save(QString::fromStdString(pictures + "las_bulk_form.png")));
    TfrmScan list(nullptr, {{"a.las", "W1", "42-1", "GR, RHOB", "W1", "42-1", "3"}});
    list.show();
    QApplication::processEvents();
    EXPECT_TRUE(list.grab().save(QString::fromStdString(pictures + "las_scan_list.png")));
}
