// The plot window's layers and the diagram extents without a window:
// ListLayers, new layers and their names, deleting a layer with its
// refusal and its question, hiding a layer, Make All Visible, Change
// Layer, and the "Diagram Boundaries" checks, margins and scans.
#include <gtest/gtest.h>

#include "core/message_box.h"
#include "core/services.h"
#include "plotwindow/plot_layers.h"
#include "tests/plotwindow/plot_editor_rig.h"

using namespace plot_editor_test;

namespace {

// Googletest builds a new fixture object for each test, so each one starts from the style defaults
// store that SetUp creates.
struct PlotLayers : editor_fixture {};

TEST_F(PlotLayers, ListLayersAppendsAndFindsTheLastMatch)
{
    // An empty tree gives -1 and leaves the caller's entries alone.
    plot_layer_tree tree;
    std::vector<layer_entry> list{{"kept", 99}};
    EXPECT_EQ(ListLayers(tree, 0, list), -1);
    EXPECT_EQ(list.size(), 1u);
    tree.add({"Default", 0, true});
    tree.add({"Roads", 17, true});
    tree.add({"Roads again", 17, false});
    // The position is an index into the whole list, entries already there included. With "kept" at
    // 0, the nodes land at 1, 2 and 3, so id 0 gives 1. Id 17 is at 2 and 3 and gives the last, 3.
    // Id 5 gives -1, yet the three nodes are still appended.
    struct list_case {
        int32_t id;
        int position;
    };
    for (const list_case& c : {list_case{0, 1}, list_case{17, 3}, list_case{5, -1}}) {
        std::vector<layer_entry> l{{"kept", 99}};
        EXPECT_EQ(ListLayers(tree, c.id, l), c.position) << c.id;
        ASSERT_EQ(l.size(), 4u);
        EXPECT_EQ(l[2], (layer_entry{"Roads", 17}));
    }
    // Selecting goes the other way from listing: of the two nodes with id 17 it takes the first,
    // node 1. An unknown id such as 5 leaves the selection as it was.
    SelectLayer(tree, 17);
    EXPECT_EQ(tree.selected(), 1);
    SelectLayer(tree, 5);
    EXPECT_EQ(tree.selected(), 1);
    EXPECT_EQ(CurrentLayerId(tree), 17);
}

TEST_F(PlotLayers, NewLayerNamesCountTheNodes)
{
    editor_rig rig;
    // The number in the name is the count of nodes before the new one is added: the default layer
    // alone gives 1, and two nodes give 2.
    const int first = new_layer(rig.model);
    ASSERT_GE(first, 0);
    EXPECT_EQ(rig.model.layers.node(first).name, "New Layer1");
    EXPECT_EQ(rig.model.layers.selected(), first);
    EXPECT_TRUE(rig.model.layers.node(first).checked);
    // Id 0 belongs to the default layer. Objects refer to their layer by id, so a new layer
    // sharing it would claim the default layer's objects.
    EXPECT_NE(rig.model.layers.node(first).id, 0);
    const int second = new_layer(rig.model);
    EXPECT_EQ(rig.model.layers.node(second).name, "New Layer2");
    rename_layer(rig.model, second, "Wells");
    EXPECT_EQ(rig.model.layers.node(second).name, "Wells");
    // After a deletion the number can repeat a name.
    rig.model.layers.select(first);
    delete_current_layer(rig.model);
    // Default and "Wells" remain, so the count is 2 again and the name is "New Layer2". It is free
    // here only because the second layer was renamed.
    const int third = new_layer(rig.model);
    EXPECT_EQ(rig.model.layers.node(third).name, "New Layer2");
}

TEST_F(PlotLayers, DeletingALayer)
{
    // The only layer stays.
    {
        editor_rig rig;
        EXPECT_FALSE(delete_current_layer(rig.model));
        EXPECT_EQ(rig.model.layers.count(), 1);
        ASSERT_EQ(messages->texts().size(), 1u);
        EXPECT_EQ(messages->texts()[0], "You must have at least 1 layer in your drawing.");
    }
    struct delete_case {
        dialog_result answer;
        bool deleted;
    };
    // The same drawing is built for both answers; only yes may remove anything.
    for (const delete_case& c : {delete_case{dialog_result::abort, false}, delete_case{dialog_result::yes, true}}) {
        editor_rig rig;
        // The recorded questions outlive each rig, so without clearing them the second pass would
        // find two where it expects one.
        messages->questions.clear();
        messages->answer = c.answer;
        TVSRectangle* base = rig.rectangle(0, 0, 10, 10);
        rig.model.plot.AddLayer(3, "Top", true, true);
        TVSRectangle* a = rig.rectangle(20, 20, 30, 30, 3);
        TVSRectangle* b = rig.rectangle(40, 40, 50, 50, 3);
        // The flag true starts a new selection and false extends it. The last object added takes
        // the focus, so b is focused when the layer goes.
        rig.editor->set_selection(base, true);
        rig.editor->set_selection(a, false);
        rig.editor->set_selection(b, false);
        // Layers are selected by their node index in the tree, not by id: node 1 is "Top", whose
        // id is 3. The two items in the question are a and b; base is on layer 0.
        rig.model.layers.select(1);
        EXPECT_EQ(delete_current_layer(rig.model), c.deleted);
        ASSERT_EQ(messages->questions.size(), 1u);
        EXPECT_EQ(messages->questions[0].text, "Do you want to delete the 2 items in this layer?");
        EXPECT_TRUE(messages->questions[0].buttons.has(dialog_button::abort));
        if (c.deleted) {
            EXPECT_EQ(rig.model.plot.Count(), 1);
            EXPECT_EQ(rig.model.layers.count(), 1);
            // The freed objects are neither selected nor focused.
            EXPECT_EQ(rig.selection(), std::vector<const TVSBase*>{base});
            // The focus was on b, which is freed with its layer, so a pointer kept here would
            // dangle.
            EXPECT_EQ(rig.model.focused, nullptr);
            EXPECT_TRUE(rig.model.modified);
        } else {
            EXPECT_EQ(rig.model.plot.Count(), 3);
            EXPECT_EQ(rig.model.layers.count(), 2);
            // After abort even the order of the selection and the focus are unchanged.
            EXPECT_EQ(rig.selection(), (std::vector<const TVSBase*>{base, a, b}));
            EXPECT_EQ(rig.model.focused, b);
        }
    }
}

TEST_F(PlotLayers, HidingALayerDropsItsObjectsFromTheSelection)
{
    editor_rig rig;
    TVSRectangle* base = rig.rectangle(0, 0, 10, 10);
    rig.model.plot.AddLayer(3, "Top", false, true);
    TVSRectangle* a = rig.rectangle(20, 20, 30, 30, 3);
    rig.editor->select_all();
    // The focus is put on an object whose layer stays visible, to show that hiding any layer
    // clears it, while base itself remains selected.
    rig.model.focused = base;
    set_layer_visible(rig.model, 1, false);
    EXPECT_EQ(rig.selection(), std::vector<const TVSBase*>{base});
    EXPECT_EQ(rig.model.focused, nullptr);
    // This takes the layer's id, 3, where set_layer_visible takes the node index, 1.
    EXPECT_FALSE(rig.model.plot.LayerVisible(3));
    // Shown again, nothing is selected again; a click on it hits again.
    set_layer_visible(rig.model, 1, true);
    EXPECT_EQ(rig.selection(), std::vector<const TVSBase*>{base});
    // World point (20, 25) is pixel (21, 274), the middle of the left edge of a and clear of base.
    rig.click(pixel(20, 25));
    EXPECT_EQ(rig.model.focused, a);

    // Make All Visible: every layer and object.
    set_layer_visible(rig.model, 1, false);
    // An object has its own visible flag besides its layer's, and both have to be set again.
    base->Visible = false;
    make_all_visible(rig.model);
    EXPECT_TRUE(rig.model.layers.node(1).checked);
    EXPECT_TRUE(base->Visible);
}

TEST_F(PlotLayers, ChangeLayerMovesTheSelection)
{
    editor_rig rig;
    rig.model.plot.AddLayer(3, "Top", false, true);
    TVSRectangle* a = rig.rectangle(0, 0, 10, 10);
    TVSRectangle* b = rig.rectangle(20, 20, 30, 30);
    TVSRectangle* c = rig.rectangle(40, 40, 50, 50);
    rig.editor->set_selection(a, true);
    rig.editor->set_selection(b, false);
    std::vector<layer_entry> offered;
    // Neither a list index nor the -1 of a failed search, so a chooser that was never called would
    // show.
    int offered_position = -2;
    auto choose = [&](int32_t id, bool ok) {
        return [&offered, &offered_position, id, ok](const std::vector<layer_entry>& l, int position, int32_t& out) {
            offered = l;
            offered_position = position;
            out = id;
            return ok;
        };
    };
    EXPECT_FALSE(change_layer(rig.model, choose(3, false)));
    EXPECT_EQ(a->Layer, 0);
    // An accepted dialog with no layer chosen, id -1, changes nothing either.
    EXPECT_FALSE(change_layer(rig.model, choose(-1, true)));
    EXPECT_EQ(a->Layer, 0);
    EXPECT_TRUE(change_layer(rig.model, choose(3, true)));
    EXPECT_EQ((std::vector<layer_entry>{{"Default", 0}, {"Top", 3}}), offered);
    EXPECT_EQ(offered_position, 0);  // the focused object's layer
    EXPECT_EQ(a->Layer, 3);
    EXPECT_EQ(b->Layer, 3);
    EXPECT_EQ(c->Layer, 0);
    // Changing layers writes no undo file, although the rig allows five undo levels.
    EXPECT_TRUE(rig.model.undo_files.empty());
}

TEST_F(PlotLayers, DiagramBoundsChecks)
{
    struct check_case {
        diagram_bounds b;
        const char* warning;
        const char* field;
    };
    // The bounds are given as west, south, east, north. Equal extents are refused like reversed
    // ones, and when both axes are wrong, as in the third case, the west extent is reported first.
    // A pass leaves both the warning and the field name empty.
    const check_case cases[] = {
        {{0, 0, 10, 10}, "", ""},
        {{10, 0, 10, 10}, "The West extent must be less than the East extent.", "XMinEd"},
        {{11, 20, 10, 10}, "The West extent must be less than the East extent.", "XMinEd"},
        {{0, 10, 10, 10}, "The South extent must be less than the North extent.", "YMinEd"},
        {{0, 11, 10, -5}, "The South extent must be less than the North extent.", "YMinEd"},
    };
    for (const check_case& c : cases) {
        std::string field;
        EXPECT_EQ(c.b.check(&field), c.warning);
        EXPECT_EQ(field, c.field);
    }
}

TEST_F(PlotLayers, ScanExtentsWithMargins)
{
    editor_rig rig;
    rig.rectangle(100, 50, 300, 150);
    // The circle spans 110..130 by 50..70, inside the rectangle, so it must not widen the extents.
    rig.circle(120, 60, 10);
    struct scan_case {
        int margin;
        double x_min, y_min, x_max, y_max;
    };
    // The objects span 100..300 by 50..150 (200 by 100).
    for (const scan_case& c : {scan_case{5, 90, 45, 310, 155}, scan_case{0, 100, 50, 300, 150},
                               scan_case{100, -100, -50, 500, 250}}) {
        diagram_bounds b;
        b.top = b.left = b.bottom = b.right = c.margin;
        b.scan_extents(rig.model.plot);
        EXPECT_DOUBLE_EQ(b.x_min, c.x_min) << c.margin;
        EXPECT_DOUBLE_EQ(b.y_min, c.y_min) << c.margin;
        EXPECT_DOUBLE_EQ(b.x_max, c.x_max) << c.margin;
        EXPECT_DOUBLE_EQ(b.y_max, c.y_max) << c.margin;
    }
    // Margins on one side only.
    diagram_bounds b;
    // Ten percent of the height of 100 moves only the north extent, from 150 to 160.
    b.top = 10;
    b.left = b.bottom = b.right = 0;
    b.scan_extents(rig.model.plot);
    EXPECT_DOUBLE_EQ(b.y_max, 160);
    EXPECT_DOUBLE_EQ(b.y_min, 50);
}

TEST_F(PlotLayers, ProjectDimensionsAndTheUpDown)
{
    project_dimension_values values;
    values.Xmin = 1000;
    values.Xmax = 3000;
    values.Ymin = 500;
    values.Ymax = 1500;
    // The hook hands out the address of the local, so values has to stay alive while the bounds
    // are read.
    core_hooks().project_dimensions.current = [&] { return &values; };
    diagram_bounds b;
    b.project_dimensions();
    // No margin was set, so the default of 5 percent applies: 100 of the 2000 width and 50 of the
    // 1000 height.
    EXPECT_DOUBLE_EQ(b.x_min, 900);
    EXPECT_DOUBLE_EQ(b.x_max, 3100);
    EXPECT_DOUBLE_EQ(b.y_min, 450);
    EXPECT_DOUBLE_EQ(b.y_max, 1550);
    b.up_down(1);
    EXPECT_EQ(b.top, 6);
    EXPECT_EQ(b.right, 6);
    // Margins stay within 0 to 100, each on its own: top holds at 100 on the step up, and left
    // stops at 0 while top goes on down to 98.
    b.top = 100;
    b.left = 0;
    b.up_down(1);
    EXPECT_EQ(b.top, 100);
    b.up_down(-1);
    b.up_down(-1);
    EXPECT_EQ(b.left, 0);
    EXPECT_EQ(b.top, 98);
}

} // namespace
