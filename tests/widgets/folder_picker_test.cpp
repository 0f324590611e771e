/*
 * Checks how the folder dialog is set up and what it does to the caller's folder string. A
 * form_driver takes the place of the modal run and works the embedded browser as a user would. The
 * string may change only when the browser is accepted.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFileDialog>
#include <QLabel>

#include "widgets/folder_picker.h"
#include "core/globals.h"
#include "tests/widgets/editor_test_support.h"
#include "tests/support/test_env.h"

using editor_test::form_driver;

namespace {

struct FolderPicker : ::testing::Test {
    void SetUp() override { batch_mode = false; }
};

TFolderBrowseDialog& as_browser(QDialog& d)
{
    auto* dialog = dynamic_cast<TFolderBrowseDialog*>(&d);
    EXPECT_NE(dialog, nullptr);
    return *dialog;
}

} // namespace

TEST_F(FolderPicker, EveryCallerGetsTheSameTitleLine)
{
    const std::string project = test_env::make_folder("picker_project");
    const folder_browse_setup a = folder_browse_setup_for("Project Folder", project);
    const folder_browse_setup b = folder_browse_setup_for("Export Folder", "");
    EXPECT_EQ(a.caption, "Project Folder");
    EXPECT_EQ(b.caption, "Export Folder");
    EXPECT_EQ(a.title, "Select a folder for your project data ...");
    EXPECT_EQ(b.title, a.title);
    EXPECT_EQ(a.start_folder, project);
    // An empty or missing folder starts in the home folder.
    EXPECT_EQ(b.start_folder, QDir::homePath().toStdString());
    // A folder that does not exist is treated like an empty one.
    EXPECT_EQ(folder_browse_setup_for("x", project + "/gone").start_folder, QDir::homePath().toStdString());
}

TEST_F(FolderPicker, ConfirmingTakesTheChosenFolder)
{
    const std::string start = test_env::make_folder("picker_start");
    const std::string chosen = test_env::make_folder("picker_chosen");
    form_driver driver([&](QDialog& d) {
        auto& dialog = as_browser(d);
        EXPECT_EQ(dialog.windowTitle(), "Project Folder");
        EXPECT_EQ(dialog.Title->text().toStdString(), folder_browse_title);
        // Canonical paths are compared on both sides, so a symbolic link or a trailing slash in
        // the temporary folder's path makes no difference.
        EXPECT_EQ(QDir(dialog.Browser->directory()).canonicalPath(), QDir(QString::fromStdString(start)).canonicalPath());
        dialog.Browser->setDirectory(QString::fromStdString(chosen));
        // QFileDialog declares accept as protected, so it is invoked by name. The direct
        // connection runs it at once, and accepting the browser must already have closed the outer
        // dialog when its result is read.
        QMetaObject::invokeMethod(dialog.Browser, "accept", Qt::DirectConnection);
        return dialog.result();
    });
    std::string folder = start;
    browse_for_folder("Project Folder", folder);
    EXPECT_EQ(QDir(QString::fromStdString(folder)).canonicalPath(), QDir(QString::fromStdString(chosen)).canonicalPath());
}

TEST_F(FolderPicker, CancellingLeavesTheFolderExactlyAsItWas)
{
    const std::string start = test_env::make_folder("picker_cancel");
    form_driver driver([&](QDialog& d) {
        auto& dialog = as_browser(d);
        dialog.Browser->setDirectory(QDir::homePath());
        dialog.Browser->reject();
        return dialog.result();
    });
    // A trailing slash, an empty string and a missing folder are all inputs that the dialog may
    // replace for its own start. After a cancel none of those replacements may reach the caller.
    // One driver serves all three forms.
    for (const std::string& before : {start + "/", std::string(), std::string("/no/such/folder")}) {
        std::string folder = before;
        browse_for_folder("Export Folder", folder);
        EXPECT_EQ(folder, before);
    }
}

TEST_F(FolderPicker, NoDialogWhereNobodyCanSeeIt)
{
    std::string folder = "/somewhere/else";
    // With no driver in place the call takes the program's own modal run, which shows nothing on
    // the offscreen platform.
    browse_for_folder("Project Folder", folder);
    EXPECT_EQ(folder, "/somewhere/else");
}
