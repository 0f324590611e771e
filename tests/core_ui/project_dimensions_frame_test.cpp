/*
 * Tests the project dimensions frame, the scan commands that work without it, and the preview
 * form. The fixture's hooks hand out its own dims as the current dimensions and count and copy
 * each save, so a test can follow a value from an edit into dims, into the saved copy and back
 * into the computed displays. Settings take a second path, through settings_store, which the frame
 * reads on loading and its controls write back to. The store and hooks must be in place before
 * load_from_settings or a scan runs.
 */
#include "core/ui/project_dimensions_frame.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

#include "core/global_obj.h"
#include "core/globals.h"
#include "core/number_text.h"
#include "core/services.h"
#include "core/settings_store.h"
#include "tests/support/test_env.h"

namespace {

// The hooks capture this fixture by pointer, so they must not be called after it is gone. A frame
// made in a test body is destroyed before TearDown frees the store.
struct ProjectDimensionsFrame : ::testing::Test {
    void SetUp() override
    {
        test_env::fresh_user_folder();
        // Fixes "." as the decimal and "," as the thousands separator, so expected texts such as
        // "1,200" do not depend on the machine's locale.
        set_locale_separators({".", ","});
        open_settings();
        settings_store->write_bool("GENERAL", "CLEAN_DATA", false);
        settings_store->write_float("GENERAL", "H_MARGIN", 5);
        settings_store->write_float("GENERAL", "V_MARGIN", 2.5);
        settings_store->write_bool("GENERAL", "AVERAGE_DISTANCE", true);
        settings_store->write_float("GENERAL", "H_RESOLUTION", 0.5);
        settings_store->write_integer("GENERAL", "X_RESOLUTION", 1200);
        settings_store->write_integer("GENERAL", "Y_RESOLUTION", 30);
        settings_store->write_integer("GENERAL", "V_RESOLUTION", 11);
        // Returns the address of dims, not a copy, so edits in the frame change the very object
        // the tests inspect.
        core_hooks().project_dimensions.current = [this]() -> project_dimension_values* { return &dims; };
        core_hooks().project_database.save_project_dimensions = [this] {
            ++saves;
            // The copy is taken at the moment of saving. A save made before dims was updated would
            // therefore show up as a stale value in saved.
            saved = dims;
        };
    }
    void TearDown() override
    {
        test_env::reset_services();
        settings_store.reset();
    }
    // The tests lean on its default values: X runs from 0 to 100 with a spacing of 10, which gives
    // 11 nodes.
    project_dimension_values dims;
    project_dimension_values saved;
    int saves = 0;
};

TEST_F(ProjectDimensionsFrame, LoadFillsEditsAndSettingsControls)
{
    dims.Xmin = 1.5;
    TProjectDimensionsFrame frame;
    frame.load_from_settings();
    EXPECT_EQ(frame.x_min->text(), "1.5");
    EXPECT_EQ(frame.z_spacing->text(), "10.0");
    EXPECT_EQ(frame.Xnodes->text(), "11");  // round(98.5 / 10) + 1
    EXPECT_EQ(frame.HorizontalMargin->text(), "5.0");
    EXPECT_EQ(frame.VerticalMargin->text(), "2.5");
    EXPECT_EQ(frame.HorizontalResolution->text(), "0.5");
    EXPECT_EQ(frame.FixedXNodes->text(), "1,200");
    EXPECT_TRUE(frame.AvgDistanceRb->isChecked());
    EXPECT_FALSE(frame.FixedRB->isChecked());
    EXPECT_FALSE(frame.CleanNumbers->isChecked());
    EXPECT_FALSE(frame.Margins->isEnabled()) << "the margins follow Clean Data";
    EXPECT_TRUE(frame.DimensionsValid);
    // The default of -1 differs from the value set up, so a key lost during loading would fail
    // here too.
    EXPECT_EQ(settings_store->read_float("GENERAL", "H_MARGIN", -1), 5) << "values written back unchanged";
    EXPECT_EQ(settings_store->read_integer("GENERAL", "V_RESOLUTION", -1), 11);
}

TEST_F(ProjectDimensionsFrame, ValidChangeIsSavedAtOnce)
{
    TProjectDimensionsFrame frame;
    frame.load_from_settings();
    // The count is compared with its value after loading, so it does not matter whether loading
    // itself saves.
    const int before = saves;
    // setText alone has to trigger the save; no focus change or Enter key follows.
    frame.x_max->setText("115");
    EXPECT_EQ(dims.Xmax, 115);
    EXPECT_EQ(dims.Xnodes, 13);  // round(11.5) + 1, the half to even
    EXPECT_EQ(saves, before + 1);
    EXPECT_EQ(saved.Xmax, 115);
    EXPECT_EQ(frame.Xnodes->text(), "13");
    EXPECT_EQ(frame.StatusLabel->text(), "");
    EXPECT_TRUE(frame.DimensionsValid);
}

TEST_F(ProjectDimensionsFrame, InvalidChangesAreShownAndNotSaved)
{
    TProjectDimensionsFrame frame;
    frame.load_from_settings();
    // Covers both ways a value can be undefined, empty and not a number, and both ways a spacing
    // can fail, zero and negative.
    struct row {
        QLineEdit* edit;
        const char* text;
        const char* status;
    } rows[] = {
        {frame.y_max, "", "Y-MAXIMUM IS UNDEFINED"},
        {frame.z_min, "low", "Z-MINIMUM IS UNDEFINED"},
        {frame.x_spacing, "0", "X-SPACING <= 0"},
        {frame.z_spacing, "-1", "Z-SPACING <= 0"},
    };
    for (const auto& c : rows) {
        const QString old = c.edit->text();
        // Taken again for each row, because putting the old text back is itself a valid change and
        // raises the count.
        const int before = saves;
        c.edit->setText(c.text);
        EXPECT_EQ(frame.StatusLabel->text().toStdString(), c.status);
        EXPECT_FALSE(frame.DimensionsValid);
        EXPECT_EQ(saves, before) << c.status;
        // The X node count goes blank even when the bad value belongs to Y or Z.
        EXPECT_EQ(frame.Xnodes->text(), "");
        c.edit->setText(old);
        EXPECT_TRUE(frame.DimensionsValid);
    }
}

TEST_F(ProjectDimensionsFrame, RangeChecksColourTheDisplays)
{
    TProjectDimensionsFrame frame;
    frame.load_from_settings();
    // 99990 / 10 + 1 gives exactly 10000 nodes, and that count already shows the error. The grid
    // total is still worked out: 10000 x 11 = 110,000.
    frame.x_max->setText("99990");
    EXPECT_EQ(frame.Xnodes->text(), "Error (# > 10000)");
    EXPECT_EQ(frame.Xnodes->palette().color(QPalette::Base), QColor(255, 0, 0));
    EXPECT_EQ(frame.Xnodes->palette().color(QPalette::Text), QColor(255, 255, 0));
    EXPECT_EQ(frame.GridNodes->text(), "110,000");
    // With the minimum also 0 the range is 0 and the node count 0 + 1 = 1, so both displays stand
    // exactly on their error limits.
    frame.y_max->setText("0");
    EXPECT_EQ(frame.Ynodes->text(), "Error (# <= 1)");
    EXPECT_EQ(frame.Yrange->text(), "Error (# <= 0)");
    frame.x_max->setText("100");
    EXPECT_EQ(frame.Xnodes->text(), "11");
    EXPECT_NE(frame.Xnodes->palette().color(QPalette::Base), QColor(255, 0, 0));
    EXPECT_TRUE(frame.DimensionsValid) << "range errors do not stop the save";
}

TEST_F(ProjectDimensionsFrame, SettingsHandlersWriteBack)
{
    TProjectDimensionsFrame frame;
    frame.load_from_settings();
    frame.HorizontalMargin->setText("7.5");
    EXPECT_EQ(settings_store->read_float("GENERAL", "H_MARGIN", -1), 7.5);
    // Text that is not a number replaces the stored 0.5 with undefined_value; the earlier number
    // is not kept.
    frame.HorizontalResolution->setText("x");
    EXPECT_EQ(settings_store->read_float("GENERAL", "H_RESOLUTION", -1), undefined_value);
    frame.CleanNumbers->setChecked(true);
    EXPECT_TRUE(settings_store->read_bool("GENERAL", "CLEAN_DATA", false));
    EXPECT_TRUE(frame.Margins->isEnabled());
    frame.FixedRB->setChecked(true);
    // The default passed here is the opposite of the expected result, so the check passes only if
    // the key was really written.
    EXPECT_FALSE(settings_store->read_bool("GENERAL", "AVERAGE_DISTANCE", true));
    frame.VerticalResolution->setText("31");
    EXPECT_EQ(settings_store->read_integer("GENERAL", "V_RESOLUTION", -1), 31);
}

TEST_F(ProjectDimensionsFrame, BoreholeScanFillsTheFrameAndSaves)
{
    // The first field says whether the borehole is enabled. With all three the nearest neighbour
    // is 10 away; without the middle one, the two left are 20 apart. That is where the two average
    // distances below come from.
    core_hooks().project_dimensions.borehole_locations = [] {
        return std::vector<borehole_location>{{true, 0, 0}, {false, 10, 0}, {true, 20, 0}};
    };
    core_hooks().project_dimensions.borehole_extents = [](bool all, xyz_point& min, xyz_point& max) {
        min = {0, 0, -20};
        max = {all ? 20.0 : 20.0, 40, 0};
    };
    TProjectDimensionsFrame frame;
    frame.load_from_settings();
    frame.scan_boreholes(frame.AllBoreholes);
    EXPECT_EQ(frame.AveMinDist->text(), "10.0");
    EXPECT_EQ(dims.Xspacing, 5);  // 10 x 0.5
    EXPECT_EQ(frame.x_spacing->text(), "5.0");
    // The vertical resolution is a number of nodes, so 11 nodes leave 10 gaps over the height from
    // -20 to 0.
    EXPECT_EQ(dims.Zspacing, 2);  // 20 / (11 - 1)
    EXPECT_EQ(saved, dims);
    frame.scan_boreholes(frame.EnabledBoreholes);
    EXPECT_EQ(frame.AveMinDist->text(), "20.0");
    EXPECT_TRUE(frame.isEnabled());
}

TEST_F(ProjectDimensionsFrame, ScanCommandsWorkWithoutAWindow)
{
    core_hooks().project_dimensions.datasheet = [] {
        datasheet_cells sheet;
        // The count includes the heading in row 0, so the data are rows 1 and 2: X is 100 and 200,
        // Y is 0 in both, and Z is 1 and 2.
        sheet.row_count = 3;
        sheet.cell = [](int column, int row) {
            if (row == 0) return std::string("T");
            return std::to_string(column == 1 ? row * 100 : column == 2 ? 0 : row);
        };
        return sheet;
    };
    settings_store->write_integer("SCAN_DATASHEET", "X_COLUMN", 1);
    settings_store->write_integer("SCAN_DATASHEET", "Y_COLUMN", 2);
    settings_store->write_integer("SCAN_DATASHEET", "Z_COLUMN", 3);
    settings_store->write_bool("SCAN_DATASHEET", "SCAN_X", true);
    settings_store->write_bool("SCAN_DATASHEET", "SCAN_Y", true);
    settings_store->write_bool("SCAN_DATASHEET", "SCAN_Z", true);
    bool asked = false;
    // Returning true stands for accepting the options dialog; the menu name shows that the scan
    // asked for its own options.
    core_hooks().project_dimensions.show_menu_options = [&](const std::string& menu) {
        asked = menu == "SCAN_DATASHEET";
        return true;
    };
    scan_datasheet_dimensions();
    EXPECT_TRUE(asked);
    EXPECT_EQ(dims.Xmin, 100);
    EXPECT_EQ(dims.Xmax, 200);
    EXPECT_EQ(dims.Xspacing, 50);  // one distance of 100, times 0.5
    EXPECT_EQ(saved, dims);

    core_hooks().project_dimensions.show_menu_options = [](const std::string&) { return false; };
    const project_dimension_values before = dims;
    scan_datasheet_dimensions();
    EXPECT_EQ(dims, before) << "a cancelled options dialog changes nothing";

    // With averaging off the spacing comes from the fixed node count: X_RESOLUTION is 1200, so the
    // range of 100 is divided into 1199 gaps.
    settings_store->write_bool("GENERAL", "AVERAGE_DISTANCE", false);
    scan_all_boreholes_dimensions();
    EXPECT_EQ(dims.Xmin, 0);  // no boreholes: the extents 0 to 100
    EXPECT_EQ(dims.Xmax, 100);
    EXPECT_EQ(dims.Xspacing, 100.0 / 1199);
}

TEST_F(ProjectDimensionsFrame, PreviewDrawsAtItsSize)
{
    TProjectPreviewForm form;
    form.resize(300, 260);
    form.show();
    ASSERT_FALSE(form.Image->pixmap().isNull());
    const QSize first = form.Image->pixmap().size();
    form.resize(500, 400);
    // Lets the pending resize and layout events run, so that the image has its new size before the
    // two are compared.
    QApplication::processEvents();
    EXPECT_NE(form.Image->pixmap().size(), first);
    EXPECT_EQ(form.Image->pixmap().size(), form.Image->size());
}

} // namespace
