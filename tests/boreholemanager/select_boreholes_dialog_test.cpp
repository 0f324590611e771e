// "Select Boreholes" and "Filter Boreholes" under the offscreen platform,
// on a project with three boreholes, python3's sqlite3 reading the flags.
#include <gtest/gtest.h>

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>

#include "boreholedb/project_dimensions.h"
#include "boreholemanager/ui/select_boreholes_dialog.h"
#include "core/message_box.h"
#include "tests/boreholemanager/maintenance_test_support.h"
#include "tests/widgets/editor_test_support.h"

using maintenance_test::sqlite_rows;
using strings = std::vector<std::string>;

namespace {

// Tests the dialog that sets the Enabled flag of boreholes by criteria. SetUp fills a project with
// three boreholes, and most tests then build the dialog on the project's connection, set its
// widgets and call its click handlers directly, without showing it. The outcome is read with
// flags(), which looks at the database file rather than at the dialog, so only what was really
// stored counts. The last test opens the dialog through the frame's actions instead.
struct SelectDialog : maintenance_test::ProjectFrame {
    void SetUp() override
    {
        maintenance_test::ProjectFrame::SetUp();
        // The rows are chosen so that criteria separate the boreholes: Sand occurs only in Charlie
        // and Clay only in Bravo, the one borehole disabled at the start. Alpha has a water level
        // in 2001, Charlie one in 2003 and Bravo none.
        sql("INSERT INTO LithType (LithTypeId, Name) VALUES (1, 'Sand'), (2, 'Clay');"
            "INSERT INTO Location (BhId, Name, Easting, Northing, Elevation, TotalDepth, Enabled, NeedXYZCalc) VALUES "
            "(1, 'Alpha', 100, 200, 30, 100, 1, 0), (2, 'Bravo', 5000, 6000, 31, 50, 0, 0), "
            "(3, 'Charlie', 2500, 300, 12.5, 75, 1, 0);"
            "INSERT INTO Lithology (BhId, LithTypeId, Depth1, Depth2) VALUES (2, 2, 0, 10), (3, 1, 0, 5);"
            "INSERT INTO Aquifer (BhId, Date, Depth1, Depth2) VALUES (1, '2001-04-05 10:00:00', 1, 2), "
            "(3, '2003-01-02 00:00:00', 1, 2)");
    }
    // One entry per borehole in the order Alpha, Bravo, Charlie, so {"1", "0", "1"} is the state
    // after SetUp.
    strings flags() { return sqlite_rows(database(), "SELECT Enabled FROM Location ORDER BY BhId"); }
};

TEST_F(SelectDialog, OpensOnTheFullExtentsInFilterMode)
{
    TdlgSelectBoreholes dialog(nullptr, dm->connection());
    EXPECT_EQ(dialog.windowTitle().toStdString(), "Filter Boreholes");
    // The ranges are the smallest and largest values of the three boreholes. The circle's origin
    // is the middle, (100 + 5000) / 2 = 2550 and (200 + 6000) / 2 = 3100, and its radius of 2900
    // is half the longer span, 5800 north against 4900 east.
    const std::vector<std::pair<QLineEdit*, std::string>> edits = {
        {dialog.edtEastFrom, "100"}, {dialog.edtEastTo, "5000"},   {dialog.edtNorthFrom, "200"},
        {dialog.edtNorthTo, "6000"}, {dialog.edtElevFrom, "12.5"}, {dialog.edtElevTo, "31"},
        {dialog.edtTDFrom, "50"},    {dialog.edtTDTo, "100"},      {dialog.edtEastOrigin, "2550"},
        {dialog.edtNorthOrigin, "3100"}, {dialog.edtRadius, "2900"}};
    for (const auto& [edit, text] : edits) EXPECT_EQ(edit->text().toStdString(), text) << edit->objectName().toStdString();
    EXPECT_TRUE(dialog.ckbxSurface->isChecked());
    EXPECT_FALSE(dialog.ckbxVertical->isChecked());
    EXPECT_TRUE(dialog.rbSurfaceRect->isChecked());
    EXPECT_FALSE(dialog.pnlUpdate->isVisibleTo(&dialog));
    EXPECT_EQ(dialog.cbxLNames->count(), 3);
    EXPECT_EQ(dialog.cbxLNames->itemText(0).toStdString(), "- none -");
    EXPECT_EQ(dialog.cbxLNames->itemText(1).toStdString(), "Clay");  // by name
    dialog.SetMode(true);
    EXPECT_EQ(dialog.windowTitle().toStdString(), "Select Boreholes");
    EXPECT_TRUE(dialog.pnlUpdate->isVisibleTo(&dialog));
    EXPECT_TRUE(dialog.btnEnableAll->isVisibleTo(&dialog));
}

TEST_F(SelectDialog, EditingACriterionChecksIt)
{
    TdlgSelectBoreholes dialog(nullptr, dm->connection());
    dialog.edtTDTo->setText("80");
    EXPECT_TRUE(dialog.ckbxVertical->isChecked());
    dialog.cbxLNames->setCurrentIndex(2);
    // Qt emits activated only when a user picks an entry, not for setCurrentIndex, so the signal
    // is sent by hand.
    emit dialog.cbxLNames->activated(2);
    EXPECT_TRUE(dialog.ckbxLitho->isChecked());
    // Entry 0 is "- none -"; going back to it drops the criterion again.
    dialog.cbxLNames->setCurrentIndex(0);
    emit dialog.cbxLNames->activated(0);
    EXPECT_FALSE(dialog.ckbxLitho->isChecked());
    dialog.show_page("Circlular");
    dialog.edtRadius->setText("10");
    EXPECT_TRUE(dialog.rbSurfaceCircle->isChecked());

    message_scope messages;
    dialog.edtEastFrom->setText("12.5.1");
    EXPECT_FALSE(dialog.edtRealExit(dialog.edtEastFrom));
    EXPECT_EQ(messages.texts(), strings{"The value '12.5.1' is not a valid number."});
}

TEST_F(SelectDialog, FilterModeEnablesOnlyWhatMeetsTheCriteria)
{
    TdlgSelectBoreholes dialog(nullptr, dm->connection());
    // The surface criterion is checked from the start, so the new limit applies at once. Together
    // with Sand only Charlie is left: criteria are combined with "and", and Alpha, enabled before,
    // is switched off.
    dialog.edtEastTo->setText("3000");  // Alpha and Charlie
    dialog.cbxLNames->setCurrentIndex(dialog.cbxLNames->findText("Sand"));
    emit dialog.cbxLNames->activated(dialog.cbxLNames->currentIndex());
    dialog.bbtnOkClick();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(flags(), (strings{"0", "0", "1"}));
}

TEST_F(SelectDialog, WithoutACriterionNothingChanges)
{
    TdlgSelectBoreholes dialog(nullptr, dm->connection());
    // Surface is the only criterion checked when the dialog opens, so this leaves none.
    dialog.ckbxSurface->setChecked(false);
    message_scope messages;
    dialog.bbtnOkClick();
    EXPECT_EQ(messages.texts(), strings{"No criteria selected."});
    EXPECT_NE(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(flags(), (strings{"1", "0", "1"}));
    dialog.BuildSummary();
    EXPECT_EQ(dialog.memSummary->toPlainText().toStdString(), "No criteria has been selected.");
}

TEST_F(SelectDialog, SelectModeDisablesOutsideTheRangeAndAppliesTwice)
{
    TdlgSelectBoreholes dialog(nullptr, dm->connection());
    dialog.SetMode(true);
    // Enables Bravo first, so that its 0 after the next step must come from Apply.
    dialog.btnEnableAllClick();
    EXPECT_EQ(flags(), (strings{"1", "1", "1"}));
    dialog.rgrpInclude[1]->setChecked(true);
    dialog.rgrpSelection[1]->setChecked(true);
    dialog.edtEastFrom->setText("50");
    dialog.edtEastTo->setText("3000");
    // With the north limits empty the easting alone decides: Bravo's 5000 lies above 3000.
    dialog.edtNorthFrom->clear();
    dialog.edtNorthTo->clear();
    dialog.btnApplyClick();  // Bravo lies outside
    EXPECT_EQ(flags(), (strings{"1", "0", "1"}));
    // The water-level dates: only Charlie's date is in 2003.
    dialog.ckbxSurface->setChecked(false);
    // Now boreholes that meet the condition are disabled: Charlie's 2003 date does, Alpha's 2001
    // date does not. Bravo stays at 0 from the first Apply, since a second one builds on the
    // stored flags.
    dialog.rgrpInclude[0]->setChecked(true);
    dialog.ckbxAquifer->setChecked(true);
    dialog.dtpDateFrom->setDate(QDate(2002, 1, 1));
    dialog.ckDateTo->setChecked(false);
    dialog.btnSQLClick();
    const std::string shown = dialog.memSummary->toPlainText().toStdString();
    EXPECT_NE(shown.find("date(A.[Date]) >= '2002-01-01'"), std::string::npos) << shown;
    dialog.btnApplyClick();
    EXPECT_EQ(flags(), (strings{"1", "0", "0"}));
}

TEST_F(SelectDialog, OptionalConditionsAreCheckedAndListed)
{
    TdlgSelectBoreholes dialog(nullptr, dm->connection());
    message_scope messages;
    // Three attempts: without a field, with a field but no value, and complete. The first two only
    // give a message, so the list ends up with one entry.
    dialog.btnOptAddClick();
    // Looks the field up by the data stored with the entry, so the test does not depend on the
    // caption shown.
    dialog.cbxOpt->setCurrentIndex(dialog.cbxOpt->findData(QString("Name")));
    dialog.btnOptAddClick();
    dialog.edtValue->setText("Br%");
    dialog.cbxOp->setCurrentIndex(6);
    dialog.btnOptAddClick();
    EXPECT_EQ(messages.texts(), (strings{"Pick a field.", "Enter a value"}));
    ASSERT_EQ(dialog.lbOptFields->count(), 1);
    EXPECT_EQ(dialog.lbOptFields->item(0)->text().toStdString(), "Name is LIKE 'Br%'");
    EXPECT_TRUE(dialog.ckbxOpt->isChecked());
    EXPECT_EQ(dialog.cbxOpt->currentIndex(), 0);
    const int easting = dialog.cbxOpt->findData(QString("Easting"));
    // findData gives -1 when there is no such entry, and entry 0 stands for no field, so the
    // number check runs only if Easting is offered.
    if (easting > 0) {
        dialog.cbxOpt->setCurrentIndex(easting);
        dialog.edtValue->setText("east");
        dialog.btnOptAddClick();
        EXPECT_EQ(messages.texts().back(), "The value for '" + dialog.cbxOpt->itemText(easting).toStdString() +
                                               "' should be a number.");
        EXPECT_EQ(dialog.lbOptFields->count(), 1);
    }
    // Leaves the LIKE condition as the only criterion. Only Bravo starts with "Br", so it is
    // enabled and the other two are disabled.
    dialog.ckbxSurface->setChecked(false);
    dialog.bbtnOkClick();
    EXPECT_EQ(flags(), (strings{"0", "1", "0"}));
    dialog.btnOptRemoveClick();  // nothing selected
    dialog.lbOptFields->setCurrentRow(0);
    dialog.btnOptRemoveClick();
    // Removing the last condition also unchecks its box, as an empty list is no criterion.
    EXPECT_FALSE(dialog.ckbxOpt->isChecked());
}

TEST_F(SelectDialog, TheMapShowsEnabledBoreholesInRedAndDisabledInSilver)
{
    ASSERT_NE(project_data, nullptr);
    // Set before the dialog is built, because its map is already drawn when the constructor
    // returns. With 6000 units on 240 pixels one pixel is 25 units: Alpha is at x = 100 / 25 = 4
    // and y = 240 - 200 / 25 = 232.
    project_data->Xmin = 0;
    project_data->Xmax = 6000;
    project_data->Ymin = 0;
    project_data->Ymax = 6000;
    TdlgSelectBoreholes dialog(nullptr, dm->connection());
    QImage map = dialog.BoreMapImage->pixmap().toImage();
    ASSERT_EQ(map.width(), 240);
    // Alpha (100, 200) at (4, 232), Charlie (2500, 300) at (100, 228),
    // disabled Bravo (5000, 6000) at (200, 0).
    EXPECT_EQ(map.pixelColor(4, 232), QColor(Qt::red));
    EXPECT_EQ(map.pixelColor(100, 228), QColor(Qt::red));
    // Bravo's dot is centred on the top edge, so the row just inside the picture is tested.
    EXPECT_EQ(map.pixelColor(200, 1), QColor(192, 192, 192));
    EXPECT_EQ(map.pixelColor(50, 50), QColor(Qt::white));
    dialog.ckbxDisabled->setChecked(false);
    // White at the same place shows that DrawMap starts from an empty map instead of painting over
    // the old one.
    dialog.DrawMap();
    map = dialog.BoreMapImage->pixmap().toImage();
    EXPECT_EQ(map.pixelColor(200, 1), QColor(Qt::white));
    map.save(QString::fromStdString(test_env::home() + "/select_map.png"));
}

TEST_F(SelectDialog, TheFrameActionsOpenTheDialogInTheirModes)
{
    make();
    std::vector<std::string> titles;
    {
        editor_test::form_driver driver([&](QDialog& form) {
            titles.push_back(form.windowTitle().toStdString());
            return editor_test::press_cancel(form);
        });
        frame->frame_action("SelectByLocation_")->trigger();
        frame->frame_action("FilterByLocation")->trigger();
    }
    EXPECT_EQ(titles, (strings{"Select Boreholes", "Filter Boreholes"}));
    // Both dialogs were cancelled, so the flags are still those from SetUp.
    EXPECT_EQ(flags(), (strings{"1", "0", "1"}));
}

} // namespace
