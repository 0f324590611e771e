// Option dialogs and tree editing driven in the viewer's window under
// xvfb-run: the pattern-table editor's working copy and no-items
// question, the light picker's clicks, the dimension dialog's checks and
// "Adjust Dimensions", the slice slider's fast drawing, double-clicks,
// the popup, new legends and renaming.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QLineEdit>
#include <QListWidget>
#include <QImage>
#include <QMenu>
#include <QMimeData>
#include <QDropEvent>
#include <QMouseEvent>
#include <QPushButton>
#include <QSpinBox>
#include <QSlider>
#include <QTreeWidget>

#include "tests/viewer_ui/render_test_support.h"
#include "tests/widgets/editor_test_support.h"
#include "viewer/scene/flat_objects.h"
#include "viewer/scene/isosurfaces.h"
#include "viewer/scene/legends.h"
#include "viewer/scene/pattern_list.h"
#include "viewer/scene/scene_group.h"
#include "viewer/scene/scene_tree.h"
#include "viewer/scene/scene_enums.h"
#include "viewer/scene/solid_models.h"
#include "viewer/scene/surface_grids.h"
#include "viewer/window/ui/option_dialogs.h"

namespace {

using editor_test::form_driver;

// Adds a node under parent with its check box shown and ticked, builds a T for it and hands
// ownership to the node. The returned reference therefore lives only as long as that node keeps
// its object. The scene tree alone is changed here; the tests call rebuild_tree_view() afterwards,
// before they look for rows or open options.
template <class T>
T& add_checked_object(scene_node& parent, const std::string& text)
{
    scene_node* node = parent.add_child(text);
    node->show_check_box = true;
    node->checked = true;
    auto object = std::make_unique<T>(node, text);
    // Taken before the move, because the unique_ptr is null afterwards. Moving the pointer leaves
    // the object at its address, so the reference stays good.
    T& ref = *object;
    node->object = std::move(object);
    return ref;
}

// Finds a push button anywhere below the form by its exact caption, mnemonic ampersand included:
// "&Apply" matches where "Apply" would not. The first match wins and no match gives null. The
// tests click the result directly, so a caption changed in a dialog has to be changed here as
// well.
QPushButton* button(QWidget& form, const QString& text)
{
    for (QPushButton* b : form.findChildren<QPushButton*>())
        if (b->text() == text) return b;
    return nullptr;
}

// Plays one full click at a point in the widget's own coordinates. sendEvent delivers at once and
// does not take ownership, so the events can live on the stack and the widget's handlers have run
// when this returns.
void click_at(QWidget* w, QPoint at, Qt::MouseButton which)
{
    QMouseEvent press(QEvent::MouseButtonPress, at, w->mapToGlobal(at), which, which, Qt::NoModifier);
    QApplication::sendEvent(w, &press);
    // The fifth argument is the set of buttons held after the event: the clicked button for the
    // press, none for the release.
    QMouseEvent release(QEvent::MouseButtonRelease, at, w->mapToGlobal(at), which, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(w, &release);
}

using OptionDialogs = viewer_render_test;

TEST_F(OptionDialogs, TableEditorWithNoEntriesAsksAndNoKeepsItOpen)
{
    TPatternList list("Lithology");
    // The reply has to be set before the form is driven, because the question comes up inside the
    // click on OK.
    scope_.answer = dialog_result::no;
    bool stayed_open = false;
    {
        // The driver must exist before run_table_editor is called, as that call returns only when
        // the form is finished. The callback works on the open form and returns the result code to
        // end it with.
        form_driver drive([&](QDialog& form) {
            EXPECT_EQ(form.windowTitle().toStdString(), "Lithology Table Edit");
            auto* entries = form.findChild<QListWidget*>("PatList");
            EXPECT_EQ(entries->count(), 0);
            // The entry's Apply with nothing selected changes nothing.
            button(form, "&Apply")->click();
            button(form, "OK")->click();
            // Noted before the callback returns Rejected. That return closes the form in either
            // case, so a later check could not tell whether OK had already accepted it.
            stayed_open = form.result() != QDialog::Accepted;
            return static_cast<int>(QDialog::Rejected);
        });
        EXPECT_FALSE(run_table_editor("Lithology", list));
    }
    EXPECT_TRUE(stayed_open);
    // Exactly one question: OK asked it, and the Apply without a selection asked nothing.
    ASSERT_EQ(scope_.questions.size(), 1u);
    EXPECT_EQ(scope_.questions[0].text, no_items_question);
}

// Follows an edit through two stages: the entry's Apply puts the fields into the form's working
// entries, and OK puts those into the caller's list. The first run ends with OK, the second
// applies an entry and then cancels, so the two stages are told apart.
TEST_F(OptionDialogs, TableEditorStoresOnlyAppliedEntriesOnOk)
{
    TPatternList list("Stratigraphy");
    list.AddPattern("Top", 0x0000FF, true, 1);
    list.AddPattern("Base", 0x00FF00, true, 2);
    {
        form_driver drive([&](QDialog& form) {
            auto* entries = form.findChild<QListWidget*>("PatList");
            auto* caption = form.findChild<QLineEdit*>("CaptionEd");
            auto* show = form.findChild<QCheckBox*>("ShowCb");
            // The form opens with the first entry current, so its name is in the edit without a
            // row being selected.
            EXPECT_EQ(caption->text().toStdString(), "Top");
            caption->setText("Upper");
            show->setChecked(false);
            button(form, "&Apply")->click();
            EXPECT_EQ(entries->item(0)->text().toStdString(), "Upper");
            // An edit of the second entry that is not applied is lost.
            entries->setCurrentRow(1);
            caption->setText("Lost");
            button(form, "OK")->click();
            // Passes on the code that OK has set, so run_table_editor returns true only if the
            // click really accepted the form.
            return form.result();
        });
        EXPECT_TRUE(run_table_editor("Stratigraphy", list));
    }
    EXPECT_TRUE(scope_.questions.empty());   // an entry still shows
    EXPECT_EQ(list.GetItem(0).name, "Upper");
    EXPECT_FALSE(list.GetItem(0).show_in_legend);
    EXPECT_EQ(list.GetItem(1).name, "Base");
    // Cancel leaves the list as it is.
    {
        form_driver drive([&](QDialog& form) {
            // This run starts from the stored "Upper". "Changed" is applied to the working
            // entries, and the Rejected result then discards them.
            form.findChild<QLineEdit*>("CaptionEd")->setText("Changed");
            button(form, "&Apply")->click();
            return static_cast<int>(QDialog::Rejected);
        });
        EXPECT_FALSE(run_table_editor("Stratigraphy", list));
    }
    EXPECT_EQ(list.GetItem(0).name, "Upper");
}

// Clicks on the picker are read relative to its centre at 76, 76. East raises Position[0] and
// north, a smaller widget y, raises Position[2]. Position[1] holds the side: positive for the
// light above, moved by the left button, and negative for the light below, moved by the right one.
TEST_F(OptionDialogs, LightPickerClicksInsideMoveALightAndOutsideDoNothing)
{
    SKIP_WITHOUT_GL();
    TVistral3D& window = start_window();
    // LightSettings is global, so the defaults are put back before the dialog reads them, whatever
    // ran earlier.
    LightSettings = TLightSettings();
    window.show_lighting_dialog();
    TDockForm* dock = window.dock_form();
    ASSERT_EQ(dock->dialogs().size(), 1u);
    TOptionDialog* dialog = dock->dialogs().front();
    QWidget* picker = dialog->findChild<QWidget*>("LightsPB");
    ASSERT_NE(picker, nullptr);
    const std::array<float, 4> above = LightSettings.Above.Position;
    // 72 pixels right of and 72 below the centre, which is about 102 pixels away on the diagonal.
    click_at(picker, QPoint(148, 148), Qt::LeftButton);   // outside the circle
    EXPECT_EQ(light_dot(LightSettings.Above.Position), light_dot(above));
    click_at(picker, QPoint(76 + 30, 76), Qt::LeftButton);   // east of the centre
    EXPECT_GT(LightSettings.Above.Position[0], 0.3f);
    EXPECT_NEAR(LightSettings.Above.Position[2], 0, 1e-6);
    EXPECT_GT(LightSettings.Above.Position[1], 0);
    click_at(picker, QPoint(76, 76 - 30), Qt::RightButton);   // the light below, north
    EXPECT_GT(LightSettings.Below.Position[2], 0.3f);
    EXPECT_LT(LightSettings.Below.Position[1], 0);
    auto* ambient = dialog->findChild<QCheckBox*>("AmbientCb");
    // click() is used instead of setChecked() so that the box toggles as it does for a user. With
    // ambient light on, the picker is disabled.
    ambient->click();
    EXPECT_TRUE(LightSettings.Ambient);
    EXPECT_FALSE(picker->isEnabled());
    // Ambient goes off again, and the assignment after it restores the global defaults so that the
    // moved lights do not reach later tests.
    ambient->click();
    LightSettings = TLightSettings();
}

TEST_F(OptionDialogs, DimensionsValidateAndAdjustAboutTheCentre)
{
    SKIP_WITHOUT_GL();
    TVistral3D& window = start_window();
    // A copy, to compare with after the edits: the global extent has to keep its values until an
    // Apply succeeds.
    const TSceneExtent before = g_world_extent;
    window.show_dimensions_dialog();
    TOptionDialog* dialog = window.dock_form()->dialogs().front();
    auto edit = [dialog](const char* name) { return dialog->findChild<QDoubleSpinBox*>(name); };
    // With the centre at 5, the minimum 0 is 5 away and the maximum 20 is 15 away. The adjustment
    // keeps the larger distance on both sides, so the maximum stays at 20 and the minimum becomes
    // 5 - 15 = -10.
    edit("EastingMinEd")->setValue(0);
    edit("EastingMaxEd")->setValue(20);
    edit("XCenterEd")->setValue(5);
    button(*dialog, "Ad&just Dimensions")->click();
    EXPECT_DOUBLE_EQ(edit("EastingMinEd")->value(), -10);
    EXPECT_DOUBLE_EQ(edit("EastingMaxEd")->value(), 20);
    // Nothing is applied until Apply; exaggeration 0 is refused there.
    EXPECT_DOUBLE_EQ(g_world_extent.x_min, before.x_min);
    // The refusal covers the whole form: the new Easting range is valid here, yet it is not stored
    // either.
    edit("VertExagEd")->setValue(0);
    dialog->ApplyBtn->click();
    ASSERT_FALSE(scope_.texts().empty());
    EXPECT_EQ(scope_.texts().back(), "The exaggeration must be greater than 0.");
    EXPECT_DOUBLE_EQ(g_world_extent.x_min, before.x_min);
    edit("VertExagEd")->setValue(2);
    // Equal to the minimum of -10, which shows that an empty range is refused as well as a
    // reversed one.
    edit("EastingMaxEd")->setValue(-10);
    dialog->ApplyBtn->click();
    EXPECT_EQ(scope_.texts().back(), "The maximum Easting must be greater than the minimum.");
    // A widget has keyboard focus only while its window is active, which is not certain on a
    // virtual display. The focus is therefore required only when the window is active.
    EXPECT_TRUE(edit("EastingMinEd")->hasFocus() || !dialog->isActiveWindow());
    edit("EastingMaxEd")->setValue(20);
    dialog->ApplyBtn->click();
    EXPECT_DOUBLE_EQ(g_world_extent.x_min, -10);
    EXPECT_DOUBLE_EQ(g_world_extent.x_max, 20);
}

// The slider runs in percent of the model's layers: index 3 of 10 shows as 30, and moving to 70
// gives index 7. The view's dragging flag is expected to hold from the press to the release.
TEST_F(OptionDialogs, SliceSliderDrawsFastWhileHeldAndMovesTheSlice)
{
    SKIP_WITHOUT_GL();
    TVistral3D& window = start_window();
    scene_node& data = window.scene().tree.data_node();
    T3DSolidModel& model = add_checked_object<T3DSolidModel>(data, "Model");
    model.NX = 4, model.NY = 4, model.NZ = 10, model.ZMin = 0, model.ZMax = 100, model.ZSpacing = 10;
    scene_node* slice_node = add_slice(*model.Node, slice_preview{0, 10, 3, "", "Base", "Top", 21});
    window.rebuild_tree_view();
    window.ShowNodeOptions(slice_node);
    TOptionDialog* dialog = window.dock_form()->FindDialog(slice_node);
    ASSERT_NE(dialog, nullptr);
    auto* position = dialog->findChild<QSlider*>("SliceLocationSldr");
    EXPECT_EQ(position->value(), 30);   // index 3 of 10
    // Emitted by hand, because setValue() does not send the pressed and released signals. The
    // setValue(70) between them sends the value change that moves the slice.
    emit position->sliderPressed();
    EXPECT_TRUE(window.view().dragging);
    position->setValue(70);
    auto* slice = static_cast<T3DSlice*>(slice_node->object.get());
    EXPECT_EQ(slice->SliceIndex, 7);
    // Name is read after the move, so the caption must agree with the slice's present name.
    EXPECT_EQ(dialog->windowTitle().toStdString(), "Slice Options - " + slice->Name);
    emit position->sliderReleased();
    EXPECT_FALSE(window.view().dragging);
    // Renaming a slice is refused.
    QTreeWidgetItem* item = window.data_tree()->findItems(QString::fromStdString(slice->Name),
                                                          Qt::MatchExactly | Qt::MatchRecursive).value(0);
    ASSERT_NE(item, nullptr);
    EXPECT_FALSE(item->flags() & Qt::ItemIsEditable);
}

// One scene is carried through the whole test, so the order counts: the legend added here is the
// one that later gets an entry, is renamed and survives a refused delete. Top-level rows are
// addressed by position: 0 is Reference, 1 holds the pattern tables, 2 is Legends.
TEST_F(OptionDialogs, TreeDoubleClicksPopupLegendsAndRenames)
{
    SKIP_WITHOUT_GL();
    TVistral3D& window = start_window();
    QTreeWidget* tree = window.data_tree();
    scene_tree& scene = window.scene().tree;
    // Reference expands and collapses.
    QTreeWidgetItem* reference = tree->topLevelItem(0);
    const bool expanded = reference->isExpanded();
    window.DataTVDblClick(reference);
    EXPECT_NE(reference->isExpanded(), expanded);
    // A wall opens its dialog.
    {
        bool opened = false;
        form_driver drive([&](QDialog& form) {
            opened = form.windowTitle().contains("World Grid Options");
            return static_cast<int>(QDialog::Rejected);
        });
        window.DataTVDblClick(reference->child(2)->child(0));
        EXPECT_TRUE(opened);
    }
    // A new pattern legend is the last below Legends, named by its table.
    window.AddLegend1Click(1);
    scene_node* legend = scene.legends_node().children.back().get();
    EXPECT_EQ(legend->text, "Stratigraphy");
    EXPECT_TRUE(scene.legends_node().expanded);
    auto* pattern = dynamic_cast<T3DPatLegend*>(legend->object.get());
    ASSERT_NE(pattern, nullptr);
    EXPECT_EQ(pattern->TableType(), 1);
    // A legend item under it offers neither Options nor Edit Title.
    T3DLegendItem& entry = add_checked_object<T3DLegendItem>(*legend, "Sand");
    entry.Value = 0x0000FF;   // red
    // The legend must be expanded before the rebuild, otherwise the entry's row is not laid out
    // and has no rectangle to sample.
    legend->expanded = true;
    window.rebuild_tree_view();
    // Its row draws a swatch in the item's colour from one pixel inside.
    {
        QTreeWidgetItem* row = tree->topLevelItem(2)->child(0)->child(0);
        tree->scrollToItem(row);
        // Lets the pending layout and scrolling finish before the row's rectangle is read.
        QApplication::processEvents();
        const QRect place = tree->visualItemRect(row);
        // The viewport is grabbed, not the tree, because visualItemRect() gives viewport
        // coordinates.
        const QImage picture = tree->viewport()->grab().toImage();
        // Half a row height in from the left, at the middle of the row: for a row 20 pixels high
        // that is 10 pixels in, well inside the swatch and clear of its border.
        const QRgb swatch = picture.pixel(place.left() + place.height() / 2, place.center().y());
        // The item's colour has red in its low byte, so 0x0000FF must come out as pure red. Read
        // as a QRgb, the same number would be blue.
        EXPECT_EQ(qRed(swatch), 255);
        EXPECT_EQ(qGreen(swatch), 0);
        EXPECT_EQ(qBlue(swatch), 0);
    }
    // Select first: DataPopupPopup() decides which entries show from the selected node.
    window.select_node(entry.Node);
    window.DataPopupPopup();
    const QList<QAction*> items = window.data_popup()->actions();
    EXPECT_FALSE(items[0]->isVisible());   // Options
    EXPECT_FALSE(items[3]->isVisible());   // Edit Title
    EXPECT_TRUE(items[1]->isVisible());    // Delete
    // Renaming the legend names its object and rebuilds its picture.
    pattern->BuildBitmap();
    // The picture is known to be current here, so the Invalid flag seen after the rename must come
    // from the rename.
    EXPECT_FALSE(pattern->Invalid);
    window.scene().saved = true;
    // The fixed table node of the same name keeps its text.
    QTreeWidgetItem* table = tree->topLevelItem(1)->child(1);
    ASSERT_EQ(table->text(0).toStdString(), "Stratigraphy");
    // Setting a row's text from code raises the same item change as an edit in place, so the
    // window's rename handling runs without an editor being opened.
    table->setText(0, "Renamed");
    EXPECT_EQ(scene.fixed(scene_tree::stratigraphy).text, "Stratigraphy");
    EXPECT_EQ(table->text(0).toStdString(), "Stratigraphy");
    QTreeWidgetItem* row = tree->topLevelItem(2)->child(0);
    ASSERT_EQ(row->text(0).toStdString(), "Stratigraphy");
    row->setText(0, "Units");
    EXPECT_EQ(pattern->Name, "Units");
    EXPECT_TRUE(pattern->Invalid);
    EXPECT_FALSE(window.scene().saved);
    // Deleting answered No leaves the node.
    window.select_node(legend);
    scope_.answer = dialog_result::no;
    window.Delete1Click();
    // Compares addresses only, so the check is sound even if the node were gone.
    EXPECT_EQ(scene.legends_node().children.back().get(), legend);
    // A new group comes first under Data.
    add_checked_object<T3DGroup>(scene.data_node(), "Old");
    window.rebuild_tree_view();
    window.AddNewGroup1Click();
    // "Old" was added beforehand so that there is a child for the new group to come ahead of.
    EXPECT_EQ(scene.data_node().children.front()->text, "NEW GROUP");
}

// In this form, unlike the morphing one, leaving the level edit changes the object at once.
// Dragging the slider updates the edit but waits for the release before the object changes. The
// grid half shows that the range button fills in the edits and that Close stores them.
TEST_F(OptionDialogs, IsoLevelAppliesOnLeavingTheEditAndGridRangeResets)
{
    SKIP_WITHOUT_GL();
    TVistral3D& window = start_window();
    scene_node& data = window.scene().tree.data_node();
    T3DIsoSurface& iso = add_checked_object<T3DIsoSurface>(data, "Plume");
    iso.ColorScheme = 1, iso.ColorMin = 0, iso.ColorMax = 50, iso.ColorRange = 50;
    iso.DataMin = 0, iso.DataMax = 50, iso.DataRange = 50, iso.IsoLevel = 10;
    T3DFlatGrid& grid = add_checked_object<T3DFlatGrid>(data, "Grid");
    // The colour range 20 to 30 lies well inside the data range -5 to 95, so resetting to the
    // absolute range changes both ends.
    grid.ColorScheme = 1, grid.ColorMin = 20, grid.ColorMax = 30, grid.ColorRange = 10;
    grid.DataMin = -5, grid.DataMax = 95, grid.DataRange = 100;
    window.rebuild_tree_view();

    window.ShowNodeOptions(iso.Node);
    TOptionDialog* dialog = window.dock_form()->FindDialog(iso.Node);
    ASSERT_NE(dialog, nullptr);
    auto* level = dialog->findChild<QDoubleSpinBox*>("LevelEd");
    auto* slider = dialog->findChild<QSlider*>("LevelSldr");
    EXPECT_EQ(slider->value(), 2000);   // (10 - 0) x 10000 / 50
    level->setValue(25);
    // setValue() does not emit editingFinished, so leaving the edit has to be signalled
    // separately.
    emit level->editingFinished();
    EXPECT_DOUBLE_EQ(iso.IsoLevel, 25);
    EXPECT_EQ(slider->value(), 5000);
    EXPECT_FALSE(window.scene().saved);
    // Releasing the slider applies the level it shows.
    slider->setValue(8000);
    EXPECT_DOUBLE_EQ(level->value(), 40);
    EXPECT_DOUBLE_EQ(iso.IsoLevel, 25);
    emit slider->sliderReleased();
    EXPECT_DOUBLE_EQ(iso.IsoLevel, 40);

    window.ShowNodeOptions(grid.Node);
    TOptionDialog* grid_dialog = window.dock_form()->FindDialog(grid.Node);
    ASSERT_NE(grid_dialog, nullptr);
    // Opening the grid's form leaves the surface's form docked beside it.
    EXPECT_EQ(window.dock_form()->docked().size(), 2u);
    button(*grid_dialog, "Set Absolute Range")->click();
    EXPECT_DOUBLE_EQ(grid_dialog->findChild<QDoubleSpinBox*>("GMinEd")->value(), -5);
    EXPECT_DOUBLE_EQ(grid_dialog->findChild<QDoubleSpinBox*>("GMaxEd")->value(), 95);
    grid_dialog->CloseBtn->click();   // applies, then closes
    EXPECT_DOUBLE_EQ(grid.ColorMin, -5);
    // Derived from the two new ends: 95 - (-5) = 100.
    EXPECT_DOUBLE_EQ(grid.ColorRange, 100);
    EXPECT_EQ(window.dock_form()->FindDialog(grid.Node), nullptr);
}

// The filter sliders have 10000 steps over the data range. With data from 0 to 100, the stored 25
// and 75 put them at 2500 and 7500, and moving the low one to 1000 makes its edit show 10.
TEST_F(OptionDialogs, ModelFilterSlidersStartAtTheStoredValuesAndAddSlices)
{
    SKIP_WITHOUT_GL();
    TVistral3D& window = start_window();
    T3DSolidModel& model = add_checked_object<T3DSolidModel>(window.scene().tree.data_node(), "Model");
    model.ColorScheme = 1, model.ColorMin = 0, model.ColorMax = 100, model.ColorRange = 100;
    model.DataMin = 0, model.DataMax = 100, model.DataRange = 100;
    model.FilterOn = true, model.FilterMin = 25, model.FilterMax = 75;
    // Six layers of 10 from 0 to 60. Slice indices include both ends, so the last one is 6, not 5.
    model.NX = 4, model.NY = 4, model.NZ = 6, model.ZMin = 0, model.ZMax = 60, model.XMax = 4, model.YMax = 4;
    model.ZSpacing = 10;
    window.rebuild_tree_view();
    window.ShowNodeOptions(model.Node);
    TOptionDialog* dialog = window.dock_form()->FindDialog(model.Node);
    ASSERT_NE(dialog, nullptr);
    auto* low = dialog->findChild<QSlider*>("LowSldr");
    auto* high = dialog->findChild<QSlider*>("HighSldr");
    EXPECT_EQ(low->value(), 2500);
    EXPECT_EQ(high->value(), 7500);
    low->setValue(1000);
    EXPECT_DOUBLE_EQ(dialog->findChild<QDoubleSpinBox*>("LoFilterEd")->value(), 10);
    EXPECT_EQ(dialog->windowTitle().toStdString(), "Solid Model Options - Model - Volume = 0.00");
    // The position slider at its end adds a horizontal slice at the top index.
    dialog->findChild<QSlider*>("SliceLocationSldr")->setValue(100);
    dialog->findChild<QPushButton*>("AddSliceBtn")->click();
    ASSERT_EQ(model.Node->children.size(), 1u);
    auto* slice = dynamic_cast<T3DSlice*>(model.Node->children.front()->object.get());
    ASSERT_NE(slice, nullptr);
    // 100 percent of 6 layers is index 6, and its height 0 + 6 x 10 gives the 60.00 in the name.
    EXPECT_EQ(slice->SliceIndex, 6);
    EXPECT_EQ(slice->Name, "Horizontal: 60.00");
    // Apply stores the filter as the dialog has it.
    dialog->ApplyBtn->click();
    EXPECT_DOUBLE_EQ(model.FilterMin, 10);
    EXPECT_TRUE(model.FilterOn);
}

// Nests a note in a group in a group, so the value has to pass down more than one level. The form
// works in percent while Transparency holds a fraction in which 1.0 is opaque: 50 becomes 0.5.
TEST_F(OptionDialogs, AGroupMadeHalfOpaqueGivesEveryDescendantItsOpacity)
{
    SKIP_WITHOUT_GL();
    TVistral3D& window = start_window();
    scene_node& data = window.scene().tree.data_node();
    T3DGroup& outer = add_checked_object<T3DGroup>(data, "Outer");
    T3DGroup& inner = add_checked_object<T3DGroup>(*outer.Node, "Inner");
    T3DInfo& deepest = add_checked_object<T3DInfo>(*inner.Node, "Note");
    window.rebuild_tree_view();
    window.ShowNodeOptions(outer.Node);
    TOptionDialog* dialog = window.dock_form()->FindDialog(outer.Node);
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->windowTitle().toStdString(), "Transparency Options - Outer");
    auto* opacity = dialog->findChild<QSpinBox*>("TranspSpEd");
    ASSERT_NE(opacity, nullptr);
    EXPECT_EQ(opacity->value(), 100);
    opacity->setValue(50);
    dialog->ApplyBtn->click();
    // The casts give the braced list a single element type, without which the loop could not
    // deduce one.
    for (T3DBase* o : {static_cast<T3DBase*>(&outer), static_cast<T3DBase*>(&inner), static_cast<T3DBase*>(&deepest)})
        EXPECT_DOUBLE_EQ(o->Transparency, 0.5) << o->Name;
    opacity->setValue(150);   // held to fully opaque by the setter
    dialog->ApplyBtn->click();
    EXPECT_DOUBLE_EQ(deepest.Transparency, 1.0);
    // An information note opens nothing.
    window.ShowNodeOptions(deepest.Node);
    EXPECT_EQ(window.dock_form()->FindDialog(deepest.Node), nullptr);
}

// Acts out a drag by sending the events directly to the tree's viewport. Answering No to the
// question about making A a child of B places A after B at the same level, so the order A, B
// becomes B, A.
TEST_F(OptionDialogs, ADropOnTheTreeMovesTheNodeByTheRules)
{
    SKIP_WITHOUT_GL();
    TVistral3D& window = start_window();
    scene_node& data = window.scene().tree.data_node();
    T3DGroup& a = add_checked_object<T3DGroup>(data, "A");
    T3DGroup& b = add_checked_object<T3DGroup>(data, "B");
    // The Data row must be expanded so that the row for B is laid out and has a centre to drop on.
    data.expanded = true;
    window.rebuild_tree_view();
    QTreeWidget* tree = window.data_tree();
    QTreeWidgetItem* data_row = tree->topLevelItem(3);
    tree->setCurrentItem(data_row->child(0));   // A is dragged
    QTreeWidgetItem* target = data_row->child(1);
    tree->scrollToItem(target);
    QApplication::processEvents();
    const QPoint at = tree->visualItemRect(target).center();
    QMimeData mime;
    // This is the format Qt's item views use for their own drags. The payload is empty, so it
    // cannot tell which row is moving; that has to come from the tree's current row.
    mime.setData("application/x-qabstractitemmodeldatalist", QByteArray());
    QDropEvent drop(at, Qt::MoveAction, &mime, Qt::LeftButton, Qt::NoModifier);
    scope_.answer = dialog_result::no;
    window.scene().saved = true;
    EXPECT_TRUE(tree->viewport()->acceptDrops());
    // Qt passes a drop to the widget that accepted the drag when it entered, so the enter event
    // has to be sent before the drop.
    QDragEnterEvent enter(at, Qt::MoveAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(tree->viewport(), &enter);
    QApplication::sendEvent(tree->viewport(), &drop);
    ASSERT_EQ(scope_.questions.size(), 1u);
    EXPECT_EQ(scope_.questions[0].text, "Add Group \"A\" as child of the Group \"B\"?");
    // No: after B at the same level, and the tree shows it there.
    ASSERT_EQ(data.children.size(), 2u);
    EXPECT_EQ(data.children[0].get(), b.Node);
    EXPECT_EQ(data.children[1].get(), a.Node);
    EXPECT_EQ(tree->topLevelItem(3)->child(1)->text(0).toStdString(), "A");
    EXPECT_FALSE(window.scene().saved);
}

// Opens the form on a legend whose scheme is missing from the list, then applies it. Apply stores
// what the form shows and not what the legend held, so the scheme goes from 0 to 5 while the font
// size and style come through unchanged.
TEST_F(OptionDialogs, LegendDialogShowsItsSchemeLocationAndFont)
{
    SKIP_WITHOUT_GL();
    TVistral3D& window = start_window();
    T3DLegend& legend = add_checked_object<T3DLegend>(window.scene().tree.legends_node(), "Values");
    legend.SetColorScheme(0);   // gcSolid: not in the list
    legend.SetLocation(2);
    legend.SetFontName("Liberation Serif");
    legend.SetFontSize(12);
    // Style 3 combines bold and italic; the font button is expected to show both.
    legend.SetFontStyle(3);
    legend.SetMaximum(50);
    window.rebuild_tree_view();
    window.ShowNodeOptions(legend.Node);
    TOptionDialog* dialog = window.dock_form()->FindDialog(legend.Node);
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->windowTitle().toStdString(), "Legend Options - Values");
    EXPECT_EQ(dialog->findChild<QComboBox*>("ColorCmb")->currentText().toStdString(), "Stratigraphy File");
    EXPECT_EQ(dialog->findChild<QComboBox*>("LocationCmb")->currentText().toStdString(), "Right Side");
    auto* font = dialog->findChild<QPushButton*>("FontBtn");
    EXPECT_EQ(font->text().toStdString(), "Liberation Serif");
    EXPECT_TRUE(font->font().bold() && font->font().italic());
    // Leaving the minimum above the maximum warns; Apply stores it anyway.
    auto* minimum = dialog->findChild<QDoubleSpinBox*>("MinEd");
    // Above the maximum of 50 set earlier. The warning comes from leaving the edit, so the
    // finished signal is emitted by hand.
    minimum->setValue(60);
    emit minimum->editingFinished();
    ASSERT_FALSE(scope_.texts().empty());
    EXPECT_EQ(scope_.texts().back(), "The maximum Value must be greater than the minimum Value.");
    dialog->ApplyBtn->click();
    // The location set as 2 showed as "Right Side", and applying that choice stores 1.
    EXPECT_EQ(legend.Location(), 1);
    EXPECT_EQ(legend.ColorScheme(), 5);
    EXPECT_DOUBLE_EQ(legend.Minimum(), 60);
    EXPECT_EQ(legend.FontStyle(), 3);
    EXPECT_EQ(legend.FontSize(), 12);
}

// The edit goes through the tree's Lithology node, so it covers the path from the editor's OK to
// the objects that use the table. One grid per table shows that the update is chosen by colour
// scheme.
TEST_F(OptionDialogs, AnEditedPatternTableRecoloursItsGridsAndLegends)
{
    SKIP_WITHOUT_GL();
    TVistral3D& window = start_window();
    scene_tree& scene = window.scene().tree;
    window.scene().lithology.AddPattern("Sand", 0x00FFFF, true, 1);
    window.scene().lithology.AddPattern("Clay", 0x808080, true, 2);
    T3DFlatGrid& lith = add_checked_object<T3DFlatGrid>(scene.data_node(), "Lith");
    lith.ColorScheme = gcLithology;
    T3DFlatGrid& strat = add_checked_object<T3DFlatGrid>(scene.data_node(), "Strat");
    strat.ColorScheme = gcStratigraphy;
    T3DPatLegend& legend = add_checked_object<T3DPatLegend>(scene.legends_node(), "Lithology");
    legend.BuildBitmap();
    window.rebuild_tree_view();
    // Starts as saved, so that the False expected after the edit shows the table change marking
    // the scene as modified.
    window.scene().saved = true;
    {
        form_driver drive([&](QDialog& form) {
            EXPECT_EQ(form.windowTitle().toStdString(), "Lithology Table Edit");
            // The form opens on the first entry, so this renames "Sand".
            form.findChild<QLineEdit*>("CaptionEd")->setText("Fine sand");
            button(form, "&Apply")->click();
            button(form, "OK")->click();
            return form.result();
        });
        // The Lithology node's options are the table editor.
        window.ShowNodeOptions(&scene.fixed(scene_tree::lithology));
    }
    EXPECT_EQ(window.scene().lithology.GetItem(0).name, "Fine sand");
    // The grid's own table was not filled by this test; the 2 are "Sand", now renamed, and "Clay",
    // copied in by the change.
    EXPECT_EQ(lith.ColorTable.Count(), 2);
    EXPECT_EQ(strat.ColorTable.Count(), 0);   // another table's grid is left alone
    EXPECT_FALSE(window.scene().saved);
    // The redraw has painted the legend again; the change marks it stale.
    legend.BuildBitmap();
    // Called directly, without the editor and the redraw that follows it, so the flag can be read
    // before the legend is painted again.
    window.PatternTableChanged(gcLithology);
    EXPECT_TRUE(legend.Invalid);
}

} // namespace
