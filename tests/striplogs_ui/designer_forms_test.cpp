// The two striplog layout designers as windows, driven with QTest as a user
// would: opened from the main window's Striplogs menu, panels and handles
// dragged and sized, Continue or Cancel; what reaches the settings store
// and which command the main window runs afterwards.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QGroupBox>
#include <QImage>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>
#include <cmath>
#include <filesystem>
#include <memory>

#include "commands/menu_definition.h"
#include "commands/options_model.h"
#include "commands/ui/option_item_editors.h"
#include "commands/ui/tree_frame.h"
#include "commands/ui/ui_services.h"
#include "core/global_obj.h"
#include "core/globals.h"
#include "core/settings_store.h"
#include "core/ui/main_menu.h"
#include "core/ui/main_window.h"
#include "core/ui/ui_registration.h"
#include "core/ui/ui_services.h"
#include "core/variable_table.h"
#include "striplogs/ui/striplog_2d_designer.h"
#include "striplogs/ui/striplog_3d_designer.h"
#include "striplogs/ui/ui_registration.h"
#include "tests/core_ui/main_window_test_support.h"
#include "tests/support/test_env.h"
#include "tests/widgets/editor_test_support.h"

namespace {

// Each test opens a designer, either through a main window action or by calling its show function,
// while a form_driver answers the dialog from a callback. Checks on the form happen inside that
// callback, and checks on the stored settings and on the recorded commands mostly follow once the
// dialog has closed. The settings store and the program folder are global, so SetUp builds them
// afresh and TearDown takes them down again.
struct DesignerForms : ::testing::Test {
    void SetUp() override
    {
        test_env::fresh_user_folder();
        // Kept because program_folder is global and is pointed at the source tree for the test.
        saved_program_folder = program_folder;
        program_folder = test_env::source_root();
        product_code = "OV2006";
        batch_mode = false;
        open_settings();
        messages = std::make_unique<message_scope>();
        ASSERT_FALSE(var_ini_object().build().failed());
        register_core_ui();
        register_striplogs_ui();
        // Commands are recorded here instead of being run, in the order they arrive. The lambda
        // holds this, so it must not be called once the fixture is gone.
        core_ui_hooks().main_menu.execute_subroutine = [this](const std::string& command) { ran.push_back(command); };
        global_obj = std::make_unique<TGlobalObj>();
    }
    // The message scope and the global object go before the settings store, the reverse of the
    // order in which SetUp made them.
    void TearDown() override
    {
        messages.reset();
        global_obj.reset();
        settings_store.reset();
        program_folder = saved_program_folder;
        test_env::reset_services();
    }
    std::string saved_program_folder;
    std::unique_ptr<message_scope> messages;
    std::vector<std::string> ran;
};

// Switches every column off first, so the listed ones are the only ones plotted, whatever the
// defaults are. The second number is the stored left position; positions of columns not listed
// stay as they were.
void only_these_2d_columns(std::initializer_list<std::pair<const char*, int>> on)
{
    for (const log2d_column_entry& c : log2d_columns()) settings_store->write_bool("LOG2D", std::string("PLOT_") + c.stem, false);
    for (const auto& [stem, left] : on) {
        settings_store->write_bool("LOG2D", std::string("PLOT_") + stem, true);
        settings_store->write_integer("LOG2D", std::string(stem) + "_COLUMN_POSITION", left);
    }
}

// The default lies far outside any layout, so a key that was never written cannot be mistaken for
// a real position.
int stored_position(const char* stem)
{
    return settings_store->read_integer("LOG2D", std::string(stem) + "_COLUMN_POSITION", -99999);
}

// Drags widget w with the left button from its point from by (dx, dy) in
// steps, with the given keys held during the moves.
void drag(QWidget* w, QPoint from, QPoint by, Qt::KeyboardModifiers keys = {})
{
    QTest::mousePress(w, Qt::LeftButton, {}, from);
    // Moves are measured from here. Once the widget follows the pointer, its own coordinates shift
    // with it, and the same screen point needs a different local position.
    const QPoint start = w->pos();
    // Four moves rather than one jump, so the form handles intermediate positions as in a real
    // drag. For a shift of (-40, 8) each step adds (-10, 2).
    for (int step = 1; step <= 4; ++step) {
        // The point in the widget's own coordinates at this moment.
        const QPoint target = from + by * step / 4 - (w->pos() - start);
        QTest::mouseEvent(QTest::MouseMove, w, Qt::NoButton, keys, target);
    }
    // The release is corrected in the same way. If the widget followed the pointer all the way,
    // this is the point where it was pressed.
    const QPoint end = from + by - (w->pos() - start);
    QTest::mouseRelease(w, Qt::LeftButton, {}, end);
}

// The settings file saved and the values of the keys as Python's
// configparser reads them from it, one line each.
std::vector<std::string> keys_read_by_configparser(const char* section, std::initializer_list<std::string> keys)
{
    // The store is held in memory, so it has to be saved before another program can read the file.
    EXPECT_FALSE(save_settings().failed());
    // Interpolation is off so that a percent sign in a value is plain text, strict is off so that
    // repeated keys do not stop the read, and optionxform keeps the case of the keys. A missing
    // key raises an error in Python, which shows up as a status other than 0.
    std::string script = "import configparser, sys\n"
                         "c = configparser.ConfigParser(interpolation=None, strict=False)\n"
                         "c.optionxform = str\n"
                         "c.read(sys.argv[1], encoding='utf-8')\n"
                         "for k in sys.argv[3:]: print(c[sys.argv[2]][k])\n";
    const std::string file = test_env::home() + "/read_keys.py";
    test_env::write_file(file, script);
    // The paths are quoted for the shell, but the section and the keys are added bare, so they
    // must be plain words without spaces.
    std::string command = "/usr/bin/python3 '" + file + "' '" + user_folder + "MenuSettings.ini' " + section;
    for (const std::string& k : keys) command += " " + k;
    // Starts at a failing value, so a command that never sets it cannot pass for a success.
    int status = -1;
    const std::string out = test_env::command_output(command, &status);
    std::filesystem::remove(file);
    EXPECT_EQ(status, 0) << out;
    std::vector<std::string> lines;
    size_t start = 0;
    // A line counts only when its newline is found, which suits print, since it ends each value
    // with one.
    for (size_t end; (end = out.find('\n', start)) != std::string::npos; start = end + 1)
        lines.push_back(out.substr(start, end - start));
    return lines;
}

// Returns null after recording a failure when another dialog opened. Callers must test for that
// and reject the dialog, otherwise they would use a null form.
template <class Form> Form* as_form(QDialog& d)
{
    auto* form = dynamic_cast<Form*>(&d);
    EXPECT_NE(form, nullptr) << d.windowTitle().toStdString();
    return form;
}

} // namespace

TEST_F(DesignerForms, TheSingleLog2DItemOpensTheDesignerAndContinueSavesTheDraggedLayout)
{
    only_these_2d_columns({{"DEPTHBAR", 100}, {"AXIS", 40}, {"LITH", 70}});
    TOV window;
    int panel_left_seen = -1;
    {
        // The driver has to exist before the action is triggered, because the dialog opens and is
        // answered inside that call.
        editor_test::form_driver driver([&](QDialog& d) {
            auto* form = as_form<TBorePlot_2D_Design_Form>(d);
            if (!form) return int(QDialog::Rejected);
            EXPECT_EQ(form->windowTitle(), "2-Dimensional Striplog Layout Options");
            const int depths = log2d_column_of_stem("DEPTHBAR"), axis = log2d_column_of_stem("AXIS"),
                      lith = log2d_column_of_stem("LITH");
            // Packed from 25 in the order of the stored positions.
            EXPECT_EQ(form->panel(axis)->x(), 25);
            // The Axis panel is 5 wide and starts at 25, so Lithology starts at 30. That one is 19
            // wide, which puts the Depths at 49. The stored 40, 70 and 100 decide just the order.
            EXPECT_EQ(form->panel(lith)->x(), 30);
            EXPECT_EQ(form->panel(depths)->x(), 49);
            EXPECT_FALSE(form->panel(log2d_column_of_stem("STRAT"))->isVisible());
            EXPECT_FALSE(form->box(axis)->isEnabled());
            EXPECT_EQ(form->box(axis)->toolTip(), "Axis cannot be disabled.");
            // The pictures are installed and drawn as wide as their panels.
            EXPECT_EQ(form->panel(lith)->picture()->pixmap().width(), 19);

            // Depths dragged to the far left, and the Axis made 30 wider
            // with Shift: the tree shows the dragged column's options.
            drag(form->panel(depths), {5, 40}, {-40, 8});
            // The drag aims at 49 - 40 = 9, left of the first slot. On release the columns are
            // packed again, so the panel lands at 25 and its height offset goes back to 20.
            EXPECT_EQ(form->panel(depths)->x(), 25);
            EXPECT_EQ(form->panel(depths)->y(), 20);
            EXPECT_EQ(form->options_group()->title(), "Depth Bar Options");
            // A white label marks the column whose options are shown.
            EXPECT_EQ(form->label(depths)->palette().color(QPalette::Window), QColor(Qt::white));
            QTest::mousePress(form->panel(axis), Qt::LeftButton, {}, {2, 40});
            QTest::mouseEvent(QTest::MouseMove, form->panel(axis), Qt::NoButton, Qt::ShiftModifier, {35, 60});
            // The size follows the pointer's position in the panel and not the distance moved: x
            // 35 gives a width of 35 even though the press was at x 2.
            EXPECT_EQ(form->panel(axis)->width(), 35);
            EXPECT_EQ(form->panel(axis)->height(), 60);
            QTest::mouseRelease(form->panel(axis), Qt::LeftButton, {}, {35, 60});
            EXPECT_EQ(form->options_group()->title(), "Axis Options");
            // Kept in a variable because the form cannot be asked after it has closed. It is
            // compared below with the position that was stored.
            panel_left_seen = form->panel(lith)->x();
            // The "LOG TITLE" label centred on the Axis panel's left edge.
            EXPECT_TRUE(form->log_title()->isVisible());
            EXPECT_EQ(form->log_title()->x(), form->panel(axis)->x() - form->log_title()->width() / 2);
            QTest::mouseClick(form->continue_button(), Qt::LeftButton);
            // The click on Continue has already set the result, and it is handed on so that the
            // driver ends the dialog the same way.
            return form->result();
        });
        window.window_action("striplog_2d_")->trigger();
    }
    // The command comes once, and only after the designer was accepted.
    EXPECT_EQ(ran, std::vector<std::string>{"STRIPLOG_2D"});
    // Depths 25, Axis 44 (now 35 wide), Lithology 79.
    EXPECT_EQ(stored_position("DEPTHBAR"), 25);
    EXPECT_EQ(stored_position("AXIS"), 44);
    EXPECT_EQ(stored_position("LITH"), 79);
    EXPECT_EQ(panel_left_seen, 79);
    EXPECT_TRUE(read_setting_boolean("LOG2D", "PLOT_LITH"));
    EXPECT_FALSE(read_setting_boolean("LOG2D", "PLOT_STRAT"));
    // The settings file as an outside INI reader sees it.
    EXPECT_EQ(keys_read_by_configparser("LOG2D", {"DEPTHBAR_COLUMN_POSITION", "AXIS_COLUMN_POSITION",
                                                  "LITH_COLUMN_POSITION", "PLOT_LITH", "PLOT_STRAT"}),
              (std::vector<std::string>{"25", "44", "79", "1", "0"}));
    main_window_test::close_window(window);
}

TEST_F(DesignerForms, CancelAfterDraggingLeavesTheStoredLayoutAndRunsNothing)
{
    only_these_2d_columns({{"DEPTHBAR", 100}, {"AXIS", 40}, {"LITH", 70}});
    TOV window;
    {
        editor_test::form_driver driver([&](QDialog& d) {
            auto* form = as_form<TBorePlot_2D_Design_Form>(d);
            if (!form) return int(QDialog::Rejected);
            drag(form->panel(log2d_column_of_stem("DEPTHBAR")), {5, 40}, {-40, 0});
            // Check and Uncheck All change only the form.
            form->check_all_action()->trigger();
            // This column was switched off at the start, so its panel can be visible only because
            // Check All turned it on.
            EXPECT_TRUE(form->panel(log2d_column_of_stem("SYMBOL_TEXT"))->isVisible());
            form->uncheck_all_action()->trigger();
            // The Axis stays checked through Uncheck All, in keeping with its disabled box.
            for (int i = 0; i < log2d_column_count; ++i)
                EXPECT_EQ(form->box(i)->isChecked(), i == log2d_axis_column) << i;
            EXPECT_FALSE(form->title_box()->isChecked());
            QTest::mouseClick(form->cancel_button(), Qt::LeftButton);
            return form->result();
        });
        window.window_action("striplog_2d_")->trigger();
    }
    EXPECT_TRUE(ran.empty());
    // The value from before the drag. Even the packing done when the form opened has not been
    // written back.
    EXPECT_EQ(stored_position("DEPTHBAR"), 100);
    EXPECT_EQ(stored_position("AXIS"), 40);
    // Lithology was unchecked in the form when Cancel was pressed, so a true here shows that the
    // check boxes are not written either.
    EXPECT_TRUE(read_setting_boolean("LOG2D", "PLOT_LITH"));
    main_window_test::close_window(window);
}

TEST_F(DesignerForms, TheItemsLabelsTheClipAndMoreActionsShowTheirOptions)
{
    editor_test::form_driver driver([&](QDialog& d) {
        auto* form = as_form<TBorePlot_2D_Design_Form>(d);
        if (!form) return int(QDialog::Rejected);
        // Pairs an action on the form with the group title and the text of the tree's first node
        // that it should lead to.
        struct option_case {
            std::function<void()> act;
            const char* caption;
            const char* first_node;
        };
        const int pdata_2 = log2d_column_of_stem("PDATA_2");
        const std::vector<option_case> cases = {
            {[&] { QTest::mouseClick(form->label(pdata_2), Qt::LeftButton); }, "P-Data Curve #2 Options",
             "P-Data Curve #2 Options"},
            {[&] { QTest::mouseClick(form->title_box(), Qt::LeftButton); }, "Title Options", "Title Options"},
            {[&] { form->clip_action()->trigger(); }, "Clipping Options", "Clipping Options"},
            {[&] { form->more_action()->trigger(); }, "Other Miscellaneous Options", "Other Miscellaneous Options"},
        };
        // All cases run on one open form, so each also checks that the options of the case before
        // it are replaced.
        for (const option_case& c : cases) {
            c.act();
            EXPECT_EQ(form->options_group()->title(), c.caption);
            // A fatal ASSERT cannot be used in a lambda that returns int, so a missing node is
            // recorded and skipped before it could be dereferenced.
            if (!form->tree()->node(0)) {
                ADD_FAILURE() << "no tree for " << c.caption;
                continue;
            }
            EXPECT_EQ(form->tree()->node(0)->text(0).toStdString(), c.first_node);
        }
        // Only the label of the item shown is white; Clip and More mark none.
        for (int i = 0; i < log2d_column_count; ++i)
            EXPECT_NE(form->label(i)->palette().color(QPalette::Window), QColor(Qt::white)) << i;
        return int(QDialog::Rejected);
    });
    // A rejected designer returns false.
    EXPECT_FALSE(show_striplog_2d_designer());
}

namespace {
// The centre of a handle relative to the axis picture's centre, with y up.
QPoint handle_offset(TBorePlot_3D_Design_Form* form, int i)
{
    // The centre as the layout takes it: left edge plus half the width.
    const QWidget* s = form->shape(i);
    const QWidget* p = form->axis_picture();
    const QPoint c(s->x() + s->width() / 2, s->y() + s->height() / 2);
    const QPoint a(p->x() + p->width() / 2, p->y() + p->height() / 2);
    // Widget coordinates grow downwards, so the y difference is taken the other way round to make
    // north positive. A handle 20 pixels to the right of the centre gives (20, 0).
    return {c.x() - a.x(), a.y() - c.y()};
}
// The position of Lithology in the list of 3D items, which the form's shapes and labels share.
constexpr int forms_lith_item = 1;
} // namespace

TEST_F(DesignerForms, TheMultiLog3DItemOpensTheDesignerAndTheDragsAreWrittenAtOnce)
{
    for (const log3d_item_entry& e : log3d_items()) settings_store->write_bool("LOG3D", std::string(e.stem) + "_PLOT", false);
    settings_store->write_bool("LOG3D", "LITH_PLOT", true);
    settings_store->write_bool("LOG3D", "STRAT_PLOT", true);
    // Direction is in degrees clockwise from north, so 90 is east. The picture uses 10 pixels per
    // unit: a distance of 2.0 becomes 20 pixels, and a radius of 0.5 a handle 10 pixels wide.
    write_setting_real("LOG3D", "LITH_OFFSET_DIRECTION", 90);
    write_setting_real("LOG3D", "LITH_OFFSET_DISTANCE", 2.0);
    write_setting_real("LOG3D", "LITH_COLUMN_RADIUS", 0.5);
    TOV window;
    // The order matters: the first pass drags and cancels, and the second expects to find the
    // offset which that drag stored.
    for (bool accept : {false, true}) {
        SCOPED_TRACE(accept);
        editor_test::form_driver driver([&](QDialog& d) {
            auto* form = as_form<TBorePlot_3D_Design_Form>(d);
            if (!form) return int(QDialog::Rejected);
            EXPECT_EQ(form->windowTitle(), "3-Dimensional Striplog Layout Options");
            EXPECT_TRUE(form->snap_action()->isChecked());
            TOVShape* lith = form->shape(forms_lith_item);
            if (!accept) {
                // The stored offset: 20 pixels east, a 10-pixel handle.
                EXPECT_EQ(handle_offset(form, forms_lith_item), QPoint(20, 0));
                EXPECT_EQ(lith->width(), 10);
                EXPECT_FALSE(form->shape(0)->isVisible());
                EXPECT_EQ(form->axis_picture()->pixmap().size(), QSize(121, 121));
                // Dragged from the middle to about 30 degrees, 40 pixels out:
                // Snap makes it 45 degrees at once, before Cancel.
                drag(lith, {5, 5}, {0, -35});
                // Moving from (20, 0) by 35 up gives (20, 35), which is about 29.7 degrees and
                // snaps to 45. The distance keeps its unsnapped value, hypot(20, 35) = 40.3 pixels
                // or about 4.03 units.
                EXPECT_NEAR(read_setting_real("LOG3D", "LITH_OFFSET_DIRECTION"), 45, 1e-9);
                EXPECT_NEAR(read_setting_real("LOG3D", "LITH_OFFSET_DISTANCE"), std::hypot(20.0, 35.0) * 0.1, 1e-9);
                EXPECT_EQ(lith->width(), 10);  // moved, not sized
                EXPECT_TRUE(lith->selected());
                EXPECT_EQ(form->options_group()->title(), "Lithology Options");
                // Cancel closes the form but does not take back the drag, because the settings
                // were written during it.
                QTest::mouseClick(form->findChild<QPushButton*>("CancelButton"), Qt::LeftButton);
                return form->result();
            }
            // The second time: the handle stands where Cancel left it.
            const QPoint offset = handle_offset(form, forms_lith_item);
            // The arguments are x first and then y, which gives an angle from north instead of
            // from east. The 2 degrees allow for the handle standing on whole pixels.
            EXPECT_NEAR(std::atan2(offset.x(), offset.y()) * 180 / M_PI, 45, 2.0);
            // A click selects it and writes nothing; a drag from the
            // bottom-right corner then sizes it by (13, 13).
            QTest::mouseClick(lith, Qt::LeftButton, {}, {5, 5});
            EXPECT_TRUE(lith->selected());
            EXPECT_NEAR(read_setting_real("LOG3D", "LITH_COLUMN_RADIUS"), 0.5, 1e-12);
            // The press at (9, 9) falls in the corner of the 10-pixel handle, which makes this a
            // sizing. The click at (5, 5) above hit its middle, where a drag would move it.
            drag(lith, {9, 9}, {13, 13});
            EXPECT_EQ(lith->width(), 23);
            // The new side is 10 + 13 = 23 pixels, and half of that at 10 pixels per unit is a
            // radius of 1.15.
            EXPECT_NEAR(read_setting_real("LOG3D", "LITH_COLUMN_RADIUS"), 1.15, 1e-12);
            // Turned off after the drags, so the sizing still ran with Snap on and the direction
            // stays at 45. The new state is checked in the settings after Continue.
            form->snap_action()->setChecked(false);
            QTest::mouseClick(form->continue_button(), Qt::LeftButton);
            return form->result();
        });
        window.window_action("MultiLog3dAction")->trigger();
    }
    // Two openings but one command, since the cancelled one runs nothing.
    EXPECT_EQ(ran, std::vector<std::string>{"LOG_FENCE"});
    // The default passed here is true, so a false result must come from a stored value.
    EXPECT_FALSE(settings_store->read_bool("3D_LAYOUT", "SNAP_TO_45", true));
    EXPECT_TRUE(read_setting_boolean("LOG3D", "STRAT_PLOT"));
    EXPECT_FALSE(read_setting_boolean("LOG3D", "DEPTHBAR_PLOT"));
    const std::vector<std::string> read = keys_read_by_configparser(
        "LOG3D", {"LITH_OFFSET_DIRECTION", "LITH_OFFSET_DISTANCE", "LITH_COLUMN_RADIUS", "LITH_PLOT"});
    // Fatal because the values below are taken by index, and a failed script would return fewer
    // lines.
    ASSERT_EQ(read.size(), 4u);
    EXPECT_NEAR(std::stod(read[0]), 45, 1e-9);
    // The release after the sizing measured the distance again.
    EXPECT_NEAR(std::stod(read[1]), read_setting_real("LOG3D", "LITH_OFFSET_DISTANCE"), 1e-6);
    // The bound only separates the dragged distance of about 4 from the original 2.0, because the
    // exact figure depends on where the sized handle's centre falls in whole pixels.
    EXPECT_GT(std::stod(read[1]), 3.0);
    EXPECT_NEAR(std::stod(read[2]), 1.15, 1e-9);
    EXPECT_EQ(read[3], "1");
    main_window_test::close_window(window);
}

TEST_F(DesignerForms, AnEditInTheOptionTreePlacesTheHandleAgain)
{
    settings_store->write_bool("LOG3D", "LITH_PLOT", true);
    write_setting_real("LOG3D", "LITH_OFFSET_DIRECTION", 90);
    write_setting_real("LOG3D", "LITH_OFFSET_DISTANCE", 2.0);
    write_setting_real("LOG3D", "LITH_COLUMN_RADIUS", 0.5);
    editor_test::form_driver driver([&](QDialog& d) {
        auto* form = as_form<TBorePlot_3D_Design_Form>(d);
        if (!form) return int(QDialog::Rejected);
        // Clicking the label loads the Lithology options into the tree; the loop below searches
        // these items.
        QTest::mouseClick(form->label(forms_lith_item), Qt::LeftButton);
        EXPECT_EQ(form->options_group()->title(), "Lithology Options");
        TTreeFrame* tree = form->tree();
        // The editors answer with fixed values, as a user typing them.
        tree->editors().edit_real = [](const std::string& caption, bool, int, double, double, double& value) {
            if (caption.starts_with("Offset Direction")) value = 180;
            else if (caption.starts_with("Offset Distance")) value = 3.0;
            else if (caption.starts_with("Column Radius")) value = 1.2;
        };
        // The expected handle after an edit: its offset from the axis centre, with y up, and its
        // side in pixels.
        struct edit_case {
            const char* caption;
            QPoint offset;
            int side;
        };
        // The edits build on each other. Direction 180 at the stored distance 2.0 gives 20 pixels
        // south, distance 3.0 moves that to 30, and radius 1.2 then widens the handle to 24
        // without moving it.
        for (const edit_case& c : std::vector<edit_case>{{"Offset Direction", {0, -20}, 10},
                                                           {"Offset Distance", {0, -30}, 10},
                                                           {"Column Radius", {0, -30}, 24}}) {
            SCOPED_TRACE(c.caption);
            int node = -1;
            // Items are matched by the start of their caption, and the index found is used for the
            // tree node as well.
            for (int i = 0; i < tree->model().item_count(); ++i)
                if (tree->model().items()[static_cast<size_t>(i)].caption.starts_with(c.caption)) node = i;
            if (node < 0) {
                ADD_FAILURE() << "no item " << c.caption;
                continue;
            }
            // The item must be made current first, because the TreeClick call names no item
            // itself.
            tree->tree()->setCurrentItem(tree->node(node));
            tree->TreeClick();
            // The frame's node text begins with the item's caption.
            EXPECT_TRUE(tree->node(node)->text(0).startsWith(c.caption));
            EXPECT_EQ(handle_offset(form, forms_lith_item), c.offset);
            EXPECT_EQ(form->shape(forms_lith_item)->width(), c.side);
        }
        // The edit is in the settings while the form is still open, and the dialog is about to be
        // rejected.
        EXPECT_DOUBLE_EQ(read_setting_real("LOG3D", "LITH_OFFSET_DIRECTION"), 180);
        return int(QDialog::Rejected);
    });
    EXPECT_FALSE(show_striplog_3d_designer());
}

TEST_F(DesignerForms, AlignAndSendToBack)
{
    for (const log3d_item_entry& e : log3d_items()) settings_store->write_bool("LOG3D", std::string(e.stem) + "_PLOT", false);
    for (const char* stem : {"DEPTHBAR", "LITH", "SYMBOL"}) settings_store->write_bool("LOG3D", std::string(stem) + "_PLOT", true);
    // Due south with 1.5 units between neighbours, which is 15 pixels in the picture.
    write_setting_real("LOG_ALIGN", "DIRECTION", 180);
    write_setting_real("LOG_ALIGN", "SPACING", 1.5);
    // The Align dialog is confirmed as it stands: on the offscreen platform
    // by itself, on a display by this timer.
    QTimer confirm;
    QObject::connect(&confirm, &QTimer::timeout, [] {
        // The designer itself is a dialog too, so the title is tested before accepting; otherwise
        // the timer could close the designer instead.
        if (auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget()))
            if (dialog->windowTitle().startsWith("Align")) dialog->accept();
    });
    // The timer repeats, so it does not matter how long Align takes to open. It fires while the
    // trigger call below is still waiting for that dialog.
    confirm.start(20);
    editor_test::form_driver driver([&](QDialog& d) {
        auto* form = as_form<TBorePlot_3D_Design_Form>(d);
        if (!form) return int(QDialog::Rejected);
        form->align_action()->trigger();
        const int symbol = log3d_item_count - 1;
        EXPECT_EQ(handle_offset(form, 0), QPoint(0, 0));
        EXPECT_EQ(handle_offset(form, forms_lith_item), QPoint(0, -15));
        // The symbol is the last of all items but gets the third place, at twice the spacing,
        // because items that are not plotted take up no place.
        EXPECT_EQ(handle_offset(form, symbol), QPoint(0, -30));
        // The last item placed shows its options.
        EXPECT_EQ(form->options_group()->title(), "Symbol Column Options");

        // The Depths handle on the axis brought up, then sent behind the
        // picture's neighbours: below every handle, the picture below it.
        QTest::mouseClick(form->shape(0), Qt::LeftButton);
        EXPECT_EQ(form->active_handle(), form->shape(0));
        form->SendtoBack1Click();
        // Qt keeps child widgets in stacking order, the lowest first, so a smaller index means
        // further back.
        const QObjectList& order = form->preview()->children();
        EXPECT_LT(order.indexOf(form->axis_picture()), order.indexOf(form->shape(0)));
        EXPECT_LT(order.indexOf(form->shape(0)), order.indexOf(form->shape(forms_lith_item)));
        EXPECT_FALSE(form->shape(0)->selected());
        return int(QDialog::Rejected);
    });
    // The designer is rejected, yet the aligned offsets checked below remain, since Align writes
    // them straight away.
    EXPECT_FALSE(show_striplog_3d_designer());
    EXPECT_NEAR(read_setting_real("LOG3D", "SYMBOL_OFFSET_DISTANCE"), 3.0, 1e-12);
    EXPECT_DOUBLE_EQ(read_setting_real("LOG3D", "LITH_OFFSET_DIRECTION"), 180);
}

TEST_F(DesignerForms, TheDesignerOptionItemsOpenTheirDesigners)
{
    // Option items of the kind SPECIAL named "2D_LOG_OPTIONS" and
    // "3D_LOG_OPTIONS" open the designers; their result is not used.
    const menu_definition_file file = menu_definition_file::from_text(
        "menus.txt", "[DESIGNERS] Designers,striplog_2d_options.htm\n"
                     "SPECIAL,0,F,2D Layout,2D_LOG_OPTIONS,X\n"
                     "SPECIAL,0,F,3D Layout,3D_LOG_OPTIONS,X\n"
                     "END\n");
    options_model model;
    ASSERT_TRUE(model.load(read_menu_block(file, "DESIGNERS"), {}));
    std::vector<std::string> titles;
    // One driver answers both designers in turn, and the titles collect in the order of opening.
    editor_test::form_driver driver([&](QDialog& d) {
        titles.push_back(d.windowTitle().toStdString());
        return int(QDialog::Accepted);
    });
    edit_option_item(model, 0, {});
    edit_option_item(model, 1, {});
    EXPECT_EQ(titles, (std::vector<std::string>{"2-Dimensional Striplog Layout Options",
                                                 "3-Dimensional Striplog Layout Options"}));
    EXPECT_TRUE(messages->texts().empty()) << messages->texts().front();
}

TEST_F(DesignerForms, TheColumnPicturesAreInstalledAsWideAsTheirPanels)
{
    for (const log2d_column_entry& c : log2d_columns()) {
        const std::string file =
            striplog_designer_picture_folder() + "log2d_" + QString(c.stem).toLower().toStdString() + ".png";
        const QImage picture(QString::fromStdString(file));
        // A picture that cannot be loaded has size 0 by 0 and fails here with its file name. The
        // name uses the stem in lower case, so LITH looks for log2d_lith.png.
        EXPECT_EQ(picture.size(), QSize(c.width, 150)) << file;
    }
    EXPECT_EQ(QImage(QString::fromStdString(striplog_designer_picture_folder() + "log3d_axis.png")).size(),
              QSize(121, 121));
}
