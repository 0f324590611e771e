// The rules behind the viewer's option dialogs and tree editing, without
// windows: decimals and slider mappings, the dialog table and captions,
// the grid, model and isosurface Apply steps, legends, the table
// editor's working copy, drop placement, group opacity, dimensions and
// the light picker's geometry (hand-worked values).
#include <gtest/gtest.h>

#include <cmath>

#include "viewer/scene/flat_objects.h"
#include "viewer/scene/isosurfaces.h"
#include "viewer/scene/legends.h"
#include "viewer/scene/pattern_list.h"
#include "viewer/scene/scene_enums.h"
#include "viewer/scene/scene_group.h"
#include "viewer/scene/scene_shapes.h"
#include "viewer/scene/scene_tree.h"
#include "viewer/scene/solid_models.h"
#include "viewer/scene/strat_units.h"
#include "viewer/scene/surface_grids.h"
#include "viewer/window/ui/option_rules.h"

namespace {

// Adds a child node under the parent, gives it a new object of type T and returns that object. The
// node owns the object, so the reference holds only while the node lives. The constructor is
// handed the node, and tests get back to it through the object's Node member.
template <class T>
T& add_object(scene_node& parent, const std::string& text)
{
    scene_node* node = parent.add_child(text);
    auto object = std::make_unique<T>(node, text);
    // Taken before the move, which leaves the local pointer null. The object itself stays where it
    // is, so the reference remains good.
    T& ref = *object;
    node->object = std::move(object);
    return ref;
}

// The rows fit 4 - log10(range) decimals for grids and 3 - log10(range) for isosurfaces, with 2 as
// the least. A range of 0.01 has log10 = -2, giving 6 and 5; a range of 1000 would give 1 and 0,
// so both are held at 2.
TEST(OptionRules, DecimalsAndFormats)
{
    struct row {
        double range;
        int grid_decimals;
        std::string grid_format;
        int iso_decimals;
        std::string iso_format;
    };
    const row rows[] = {
        {1000, 2, "0.###", 2, "0.##"},
        {0.01, 6, "0.#######", 5, "0.#####"},
        {1, 4, "0.#####", 3, "0.###"},
        {0, 2, "0.###", 2, "0.##"},   // a zero range falls back, never log10(0)
    };
    for (const row& r : rows) {
        EXPECT_EQ(grid_value_decimals(r.range), r.grid_decimals) << r.range;
        // The grid format shows one place more than the decimals it is given: 2 decimals make
        // three marks. The isosurface format below shows exactly as many as it is given.
        EXPECT_EQ(grid_value_format(grid_value_decimals(r.range)), r.grid_format) << r.range;
        EXPECT_EQ(iso_level_decimals(r.range), r.iso_decimals) << r.range;
        EXPECT_EQ(iso_level_format(iso_level_decimals(r.range)), r.iso_format) << r.range;
    }
}

TEST(OptionRules, SliderMappingsBothWays)
{
    struct row {
        double minimum, range, value;
        int steps, position;
    };
    // The position is (value - minimum) / range * steps. For the second row that is (150 + 50) /
    // 200 * 10000 = 10000, the slider's far end.
    const row rows[] = {
        {0, 100, 25, 10000, 2500}, {-50, 200, 150, 10000, 10000}, {10, 5, 10, 100, 0},
        {0, 1, 0.505, 100, 50},   // 50.5 rounds to the even neighbour
        {0, 100, 250, 100, 100},  // held to the slider's end
        {5, 0, 7, 10000, 0},      // a zero range
    };
    for (const row& r : rows) EXPECT_EQ(slider_position(r.minimum, r.range, r.value, r.steps), r.position) << r.value;
    // The way back is minimum + range * position / steps: -50 + 200 * 5000 / 10000 = 50, and below
    // it 0 + 10 * 30 / 100 = 3.
    EXPECT_DOUBLE_EQ(slider_value(-50, 200, 5000, 10000), 50);
    EXPECT_DOUBLE_EQ(slider_value(0, 10, 30, 100), 3);
}

TEST(OptionRules, DialogTableAndCaptions)
{
    scene_tree tree;
    scene_node& data = tree.data_node();
    struct row {
        T3DBase* object;
        option_dialog dialog;
        std::string caption;
    };
    T3DBase& grid = add_object<T3DElevGrid>(data, "Top");
    T3DBase& info = add_object<T3DInfo>(data, "Note");
    T3DBase& item = add_object<T3DLegendItem>(data, "Sand");
    T3DBase& spheres = add_object<T3DSpheres>(data, "Balls");
    T3DBase& oblates = add_object<T3DOblates>(data, "Flat balls");
    T3DBase& cones = add_object<T3DCones>(data, "Peaks");
    T3DBase& group = add_object<T3DGroup>(data, "G");
    // Spheres, oblates and cones share one dialog but not one caption, so the caption has to be
    // built from the object as well as the dialog. Info and legend item nodes have no dialog at
    // all.
    const row rows[] = {
        {&grid, option_dialog::grid, "Grid Options - Top"},
        {&info, option_dialog::none, ""},
        {&item, option_dialog::none, ""},
        {&spheres, option_dialog::cone, "Sphere Options - Balls"},
        {&oblates, option_dialog::cone, "Oblate Sphere Options - Flat balls"},
        {&cones, option_dialog::cone, "Cone Options - Peaks"},
        {&group, option_dialog::transparency, "Transparency Options - G"},
    };
    for (const row& r : rows) {
        // The lookup takes the node's position as well as the node, because fixed nodes carry no
        // object and are told apart by position, as the checks after this loop show.
        const option_dialog d = dialog_for_node(*r.object->Node, tree_position(tree, r.object->Node));
        EXPECT_EQ(d, r.dialog) << r.object->Name;
        if (d != option_dialog::none)
            EXPECT_EQ(dialog_caption(dialog_base_caption(d, r.object), r.object->Node->text), r.caption);
    }
    // Nodes without objects by position.
    EXPECT_EQ(dialog_for_node(tree.fixed(scene_tree::labels), scene_tree::labels), option_dialog::compass_labels);
    for (int p : {scene_tree::lithology, scene_tree::stratigraphy, scene_tree::well_construction})
        EXPECT_EQ(dialog_for_node(tree.fixed(p), p), option_dialog::table_editor);
    EXPECT_EQ(dialog_for_node(tree.fixed(scene_tree::axes), scene_tree::axes), option_dialog::none);
}

// One grid goes through four Apply steps in turn, so each step starts from what the one before it
// stored. Values are loaded afresh for the first three; the fourth goes on with the refused values
// of the third.
TEST(OptionRules, GridApplyStepsAndWarning)
{
    scene_tree tree;
    T3DElevGrid& g = add_object<T3DElevGrid>(tree.data_node(), "Top");
    g.ColorScheme = gcCold2Hot;
    // Colour and data limits agree and the range equals maximum - minimum, so loading starts from
    // a consistent grid.
    g.ColorMin = 0, g.ColorMax = 100, g.ColorRange = 100;
    g.DataMin = 0, g.DataMax = 100, g.DataRange = 100;
    g.ColorTableFile = "/data/Colours.TAB";

    // Only the solid colour changed under "Cold to Hot": stored, no recolour.
    grid_options_values v = load_grid_options(g);
    // Red sits in the lowest byte of the colour number, so 0x0000FF is stored as red = 1.0, and
    // Apply fills in an alpha of 1.
    v.solid_color = 0x0000FF;
    option_apply_result r = apply_grid_options(g, v);
    EXPECT_TRUE(r.ok);
    EXPECT_FALSE(r.recoloured);
    EXPECT_FLOAT_EQ(g.SolidColor.red, 1.0f);
    EXPECT_FLOAT_EQ(g.SolidColor.alpha, 1.0f);

    // The same table file in other letter case is no change.
    g.ColorScheme = gcColorTable;
    v = load_grid_options(g);
    v.table_file = "/DATA/colours.tab";
    r = apply_grid_options(g, v);
    EXPECT_FALSE(r.recoloured);
    EXPECT_EQ(g.ColorTableFile, "/data/Colours.TAB");

    // Minimum not below maximum: the warning; drawing fields stay stored,
    // the range does not.
    g.ColorScheme = gcCold2Hot;
    v = load_grid_options(g);
    // Equal limits are refused, not just reversed ones. The opacity is changed in the same step to
    // show what is stored before the check: 40 per cent becomes a Transparency of 0.4, so that
    // field holds opacity, with 1 as opaque.
    v.minimum = 50, v.maximum = 50, v.range_edited = true, v.opacity_percent = 40;
    r = apply_grid_options(g, v);
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.warning, "The minimum value must be less than the maximum value.");
    EXPECT_DOUBLE_EQ(g.Transparency, 0.4);
    EXPECT_DOUBLE_EQ(g.ColorMin, 0);
    // A refused Apply leaves the edit flag set, so the next attempt still treats the range as
    // edited.
    EXPECT_TRUE(v.range_edited);

    // An edited range is stored with its difference and recolours.
    v.minimum = 10, v.maximum = 60;
    r = apply_grid_options(g, v);
    EXPECT_TRUE(r.ok && r.recoloured);
    EXPECT_DOUBLE_EQ(g.ColorRange, 50);
    EXPECT_FALSE(v.range_edited);
}

// Values that the dialog cannot show must survive an Apply. The scheme loads as -1, meaning no
// list entry, and the filter loads as off because the range is zero; neither may be written back
// over the grid's own setting.
TEST(OptionRules, GridSchemeOutsideTheListIsKeptAndZeroRangeDisablesTheFilter)
{
    scene_tree tree;
    T3DElevGrid& g = add_object<T3DElevGrid>(tree.data_node(), "Wells");
    g.ColorScheme = gcWellConstruction;
    g.ColorRange = 0;
    g.FilterOn = true;
    grid_options_values v = load_grid_options(g);
    EXPECT_EQ(v.scheme, -1);
    EXPECT_FALSE(v.filter_enabled_group);
    EXPECT_FALSE(v.filter);
    // An unrelated edit, so that Apply has something to store while the scheme and filter stay as
    // they were.
    v.style = 2;
    EXPECT_TRUE(apply_grid_options(g, v).ok);
    EXPECT_EQ(g.ColorScheme, gcWellConstruction);
    EXPECT_EQ(g.FillType, 2);
    EXPECT_TRUE(g.FilterOn);   // the filter was not edited
}

TEST(OptionRules, ModelStylesAndIsoFlags)
{
    struct row {
        int type, item;
    };
    // Types 0 to 4 map to themselves, while 7 and -1, which lie outside that span, both fall to
    // item 3.
    for (const row& r : {row{0, 0}, row{1, 1}, row{2, 2}, row{3, 3}, row{4, 4}, row{7, 3}, row{-1, 3}})
        EXPECT_EQ(model_style_item(r.type), r.item) << r.type;
    EXPECT_EQ(volume_text(12.345), "Volume = 12.35");

    scene_tree tree;
    T3DIsoSurface& s = add_object<T3DIsoSurface>(tree.data_node(), "Iso");
    s.ColorScheme = gcSolid, s.ColorMin = 0, s.ColorMax = 10, s.ColorRange = 10, s.CapInterval = 1;
    s.CapStyle = csSolid;
    iso_options_values v = load_iso_options(s);
    // The flag marks the interval as typed by the user; whether it is stored still depends on the
    // cap style, which is solid here.
    v.interval = 5, v.interval_edited = true;
    EXPECT_TRUE(apply_iso_options(s, v).ok);
    // With solid caps an edited interval is not stored.
    EXPECT_DOUBLE_EQ(s.CapInterval, 1);
    // The same values are applied again with contoured caps, and now the interval of 5 that was
    // held back reaches the surface.
    v.cap_style = csContoured;
    EXPECT_TRUE(apply_iso_options(s, v).ok);
    EXPECT_DOUBLE_EQ(s.CapInterval, 5);
    // With a zero range the level control is disabled on loading, much as the grid's filter is.
    s.ColorRange = 0;
    EXPECT_FALSE(load_iso_options(s).level_enabled);
    // Equal limits make Apply fail, and the edited level of 7 must not slip through with the
    // refused values.
    v.minimum = 3, v.maximum = 3, v.level = 7, v.level_edited = true;
    EXPECT_FALSE(apply_iso_options(s, v).ok);
    EXPECT_NE(s.IsoLevel, 7);
}

TEST(OptionRules, SliceIndicesFromSliders)
{
    scene_tree tree;
    T3DSolidModel& m = add_object<T3DSolidModel>(tree.data_node(), "Model");
    // The three counts differ, so an index worked out along the wrong axis would show up in the
    // checks.
    m.NX = 10, m.NY = 8, m.NZ = 5;
    m.XMin = 0, m.XMax = 100, m.YMin = 0, m.YMax = 80, m.ZMin = -10, m.ZMax = 0;
    const model_options_values v = load_model_options(m);
    // Spacing is the extent over the count: (0 - -10) / 5 = 2 along Z.
    EXPECT_DOUBLE_EQ(v.spacing[2], 2);
    EXPECT_EQ(preview_slice(m, v, 0, 100, 100).index, 5);   // the top cell index
    EXPECT_EQ(preview_slice(m, v, 0, 0, 100).index, 0);
    // 55 of 100 steps over the 10 cells of NX is 5.5, which is cut to 5; the 8 cells of NY would
    // have given 4. The West and East labels agree with an axis that runs along X.
    const slice_preview ns = preview_slice(m, v, 1, 55, 100);
    EXPECT_EQ(ns.index, 5);
    EXPECT_EQ(ns.low_label, "West");
    EXPECT_EQ(ns.high_label, "East");
    // The preview supplies both index and orientation: axis 0 becomes stHorz. Adding the slice
    // also checks its node and expands the model so that the new node can be seen.
    scene_node* node = add_slice(*m.Node, preview_slice(m, v, 0, 100, 100));
    auto* slice = dynamic_cast<T3DSlice*>(node->object.get());
    ASSERT_NE(slice, nullptr);
    EXPECT_EQ(slice->SliceIndex, 5);
    EXPECT_EQ(slice->SliceType, stHorz);
    EXPECT_TRUE(node->checked);
    EXPECT_TRUE(m.Node->expanded);
    EXPECT_EQ(slice_axis_of(*slice).low_label, "Base");
    // An oblique slice has no position labels and moves to index 0.
    slice->SetOrientation(stOblique);
    EXPECT_EQ(slice_axis_of(*slice).count, 0);
    // A count of zero gives index 0 wherever the slider stands, here at 70 of 100.
    EXPECT_EQ(slice_index_of_position(70, slice_axis_of(*slice).count, 100), 0);
    EXPECT_FALSE(tree_node_renamable(*node, tree_position(tree, node)));
}

TEST(OptionRules, LegendItemsAndStoredLocation)
{
    struct row {
        int scheme, item;
    };
    // The colour schemes each have their own item, but gcSolid shares item 5 with the stratigraphy
    // table.
    for (const row& r : {row{gcCold2Hot, 0}, row{gcHot2Cold, 1}, row{gcContinuous, 2}, row{gcColorTable, 3},
                         row{gcLithTable, 4}, row{gcStratTable, 5}, row{gcSolid, 5}})
        EXPECT_EQ(legend_scheme_item(r.scheme), r.item) << r.scheme;
    scene_tree tree;
    // The new legend goes to the end of the legends node and starts with a maximum of 100 and an
    // interval of 10.
    scene_node* node = add_legend_node(tree, -1);
    auto* legend = dynamic_cast<T3DLegend*>(node->object.get());
    ASSERT_NE(legend, nullptr);
    EXPECT_EQ(legend->Maximum(), 100);
    EXPECT_EQ(legend->Interval(), 10);
    EXPECT_EQ(node, tree.legends_node().children.back().get());
    // Location 2 is shown as list item 1, and applying the values unedited stores 1. Loading and
    // applying therefore turns a stored 2 into 1.
    legend->SetLocation(2);
    legend_options_values v = load_legend_options(*legend);
    EXPECT_EQ(v.layout.location_item, 1);   // "Right Side"
    apply_legend_options(*legend, v);
    EXPECT_EQ(legend->Location(), 1);
    // Equal limits draw the warning too; an empty string means that the range is accepted.
    EXPECT_EQ(legend_range_warning(10, 10), "The maximum Value must be greater than the minimum Value.");
    EXPECT_EQ(legend_range_warning(0, 10), "");
}

// The editor works on a copy of the entries, so edits reach the list only through
// store_table_entries. An empty table counts as having no entry shown.
TEST(OptionRules, TableEditorWorkingCopy)
{
    TPatternList list("Lithology");
    EXPECT_TRUE(table_working_copy(list).empty());
    EXPECT_FALSE(any_entry_shown(table_working_copy(list)));
    list.AddPattern("Sand", 0x00FFFF, true, 2.5);
    list.AddPattern("Clay", 0x808080, false, 1.0);
    std::vector<table_entry> copy = table_working_copy(list);
    copy[0].caption = "Fine sand";
    // Clay was added hidden, so hiding Sand as well leaves no entry shown in the copy, while the
    // list still has its old values.
    copy[0].show = false;
    EXPECT_FALSE(any_entry_shown(copy));
    EXPECT_EQ(list.GetItem(0).name, "Sand");   // untouched until stored
    store_table_entries(list, copy);
    EXPECT_EQ(list.GetItem(0).name, "Fine sand");
    EXPECT_FALSE(list.GetItem(0).show_in_legend);
    // The value was not edited, so it must come through the copy and the store unchanged.
    EXPECT_DOUBLE_EQ(list.GetItem(0).g_value, 2.5);
}

TEST(OptionRules, TreePopupAndRename)
{
    scene_tree tree;
    T3DGroup& group = add_object<T3DGroup>(tree.data_node(), "G");
    // The data node's position is passed to the popup and double-click rules along with each
    // node's own position.
    const int data = tree.data_node_index();
    // The table nodes offer only Options, so the fixed nodes stay.
    for (int p : {scene_tree::lithology, scene_tree::stratigraphy, scene_tree::well_construction}) {
        const popup_items items = tree_popup_items(tree.fixed(p), p, data);
        EXPECT_TRUE(items.opens && items.options);
        EXPECT_FALSE(items.remove || items.add_info || items.edit_title);
    }
    const popup_items labels = tree_popup_items(tree.fixed(scene_tree::labels), scene_tree::labels, data);
    EXPECT_TRUE(labels.options);
    EXPECT_FALSE(labels.remove);
    // The axes node has no options dialog, and its popup does not open at all.
    EXPECT_FALSE(tree_popup_items(tree.fixed(scene_tree::axes), scene_tree::axes, data).opens);
    const popup_items g = tree_popup_items(*group.Node, tree_position(tree, group.Node), data);
    EXPECT_TRUE(g.options && g.remove && g.add_info && g.edit_title);
    EXPECT_TRUE(tree_node_renamable(*group.Node, tree_position(tree, group.Node)));
    // The data node keeps its title even though the group below it can be renamed.
    EXPECT_FALSE(tree_node_renamable(tree.data_node(), data));
    EXPECT_EQ(delete_question(*group.Node), "Do you want to delete the node [G]?");
    // The child is added between the two checks because the question mentions children only when
    // the node has some.
    add_object<T3DInfo>(*group.Node, "n");
    EXPECT_EQ(delete_question(*group.Node), "Do you want to delete the node [G] and its children?");
    EXPECT_EQ(tree_double_click_action(tree.fixed(scene_tree::top), scene_tree::top, data), 1);
    EXPECT_EQ(tree_double_click_action(tree.data_node(), data, data), 0);
}

// New groups go in front of the data node's children. An info node goes in front of a group's
// children, or directly after a selected node that is not a group.
TEST(OptionRules, NewNodesArePlacedByTheRules)
{
    scene_tree tree;
    add_object<T3DGroup>(tree.data_node(), "Old");
    scene_node* group = add_group_node(tree);
    EXPECT_EQ(tree.data_node().children.front().get(), group);
    EXPECT_TRUE(group->checked);
    T3DInfo& first = add_object<T3DInfo>(*group, "first");
    // The group already has a child, so the new node must push "first" from index 0 to index 1.
    scene_node* info = add_info_node(tree, *group);
    EXPECT_EQ(group->children.front().get(), info);
    EXPECT_EQ(group->children[1].get(), first.Node);
    EXPECT_FALSE(info->show_check_box);
    // After a non-group node: right after it.
    scene_node* after = add_info_node(tree, *first.Node);
    EXPECT_EQ(group->children.back().get(), after);
}

// Follows one tree through a chain of drops, each check relying on the order left by the drop
// before. The data node starts with A, B, note.
TEST(OptionRules, DropPlacementAndTheGroupQuestion)
{
    scene_tree tree;
    scene_node& data = tree.data_node();
    T3DGroup& a = add_object<T3DGroup>(data, "A");
    T3DGroup& b = add_object<T3DGroup>(data, "B");   // the last child
    T3DInfo& note = add_object<T3DInfo>(data, "note");
    std::string asked;
    // Keeps the question's text and declines, so a test can check both the wording and that a
    // question was asked at all.
    const auto answer_no = [&asked](const std::string& q) {
        asked = q;
        return false;
    };
    // note last, then B last: move note first so that B is the last child.
    ASSERT_TRUE(drop_tree_node(tree, *note.Node, data, answer_no));
    EXPECT_EQ(data.children.front().get(), note.Node);
    ASSERT_EQ(data.children.back().get(), b.Node);
    // A group onto the last-child group, answered No: after it, same level.
    ASSERT_TRUE(drop_tree_node(tree, *a.Node, *b.Node, answer_no));
    EXPECT_EQ(asked, "Add Group \"A\" as child of the Group \"B\"?");
    EXPECT_EQ(data.children.back().get(), a.Node);
    EXPECT_EQ(a.Node->parent, &data);
    // Answered Yes: the first child.
    ASSERT_TRUE(drop_tree_node(tree, *a.Node, *b.Node, [](const std::string&) { return true; }));
    EXPECT_EQ(b.Node->children.front().get(), a.Node);
    // A non-group onto a group: its first child, no question.
    asked.clear();
    // B already holds A, so note has to land in front of it. The text was cleared just above, so
    // an empty string proves that no question came up.
    ASSERT_TRUE(drop_tree_node(tree, *note.Node, *b.Node, answer_no));
    EXPECT_TRUE(asked.empty());
    EXPECT_EQ(b.Node->children.front().get(), note.Node);
    // Refused: a node onto its own descendant, a fixed node dragged.
    EXPECT_FALSE(drop_tree_node(tree, *b.Node, *a.Node, answer_no));
    EXPECT_FALSE(drop_tree_node(tree, tree.fixed(scene_tree::axes), *b.Node, answer_no));
}

// The tree has a nested group, a node inside it and a sibling after it, so the walk has to go down
// two levels and also come back to carry on beside the inner group.
TEST(OptionRules, GroupOpacityReachesEveryDepth)
{
    scene_tree tree;
    T3DGroup& top = add_object<T3DGroup>(tree.data_node(), "top");
    T3DGroup& inner = add_object<T3DGroup>(*top.Node, "inner");
    T3DInfo& deep = add_object<T3DInfo>(*inner.Node, "deep");
    T3DInfo& near = add_object<T3DInfo>(*top.Node, "near");
    top.SetTransparency(0.5);
    // The group's own value is set first and then handed down, read back through the setter's
    // limits.
    set_descendants_transparency(*top.Node, top.Transparency);
    // The casts give the list one common pointer type; without them its element type could not be
    // deduced.
    for (T3DBase* o : {static_cast<T3DBase*>(&inner), static_cast<T3DBase*>(&deep), static_cast<T3DBase*>(&near)})
        EXPECT_DOUBLE_EQ(o->Transparency, 0.5) << o->Name;
    // 150 % is held to fully opaque by the setter.
    deep.SetTransparency(150 / 100.0);
    EXPECT_DOUBLE_EQ(deep.Transparency, 1.0);
}

TEST(OptionRules, StratUnitValuesInPerCent)
{
    scene_tree tree;
    T3DStratUnit& u = add_object<T3DStratUnit>(tree.data_node(), "Clay");
    u.FillType = 7;   // shows as "Solid Filled"
    u.ThinOpacity = 0.25;
    // Opacity is shown in whole per cent, so 0.333 loads as 33 and is stored back as 0.33 even
    // though it was not edited. The thin opacity is compared as a decimal number.
    u.SetTransparency(0.333);
    strat_options_values v = load_strat_options(u);
    EXPECT_EQ(v.style, 1);
    EXPECT_DOUBLE_EQ(v.thin_percent, 25);
    EXPECT_EQ(v.opacity_percent, 33);
    v.thin_percent = 40;
    // Green is the middle byte of the colour number, so only the green part becomes 1, and alpha
    // is set to opaque.
    v.color = 0x00FF00;
    v.style = 2;
    apply_strat_options(u, v);
    EXPECT_DOUBLE_EQ(u.ThinOpacity, 0.4);
    EXPECT_DOUBLE_EQ(u.Transparency, 0.33);
    EXPECT_FLOAT_EQ(u.Color.green, 1.0f);
    EXPECT_FLOAT_EQ(u.Color.alpha, 1.0f);
    EXPECT_EQ(u.FillType, 2);
}

// A box lists the limits of Easting, then Elevation, then Northing, each as minimum and maximum,
// with the exaggeration last. The checks further down bear this order out.
TEST(OptionRules, DimensionSetupChecksAndAdjust)
{
    struct row {
        dimension_box box;
        int v, decimals;
        double increment;
        std::string format;
    };
    // v fits log10 of the vertical over the horizontal extent: 1 / 1000 gives -3 and 1000 / 1
    // gives 3. With v = 3 the increment is 10^-3 and the decimals are 5; a negative or zero v
    // keeps 0.1 and 4.
    const row rows[] = {
        {{0, 1000, 0, 1, 0, 800, 1}, -3, 4, 0.1, "0.####"},
        {{0, 1, 0, 1000, 0, 1, 1}, 3, 5, 0.001, "0.#####"},
        {{5, 5, 0, 10, 0, 10, 1}, 0, 4, 0.1, "0.####"},   // b = 0 keeps the defaults
    };
    for (const row& r : rows) {
        const dimension_setup s = dimension_edit_setup(r.box);
        EXPECT_EQ(s.v, r.v);
        EXPECT_EQ(s.decimals, r.decimals);
        EXPECT_DOUBLE_EQ(s.increment, r.increment);
        EXPECT_EQ(s.format, r.format);
    }
    struct check {
        dimension_box box;
        std::string warning;
        int edit;
    };
    // The edit number is the place in the box of the value to correct: 0, 2 and 4 are the three
    // minimums and 6 is the exaggeration. When nothing is wrong it is -1.
    const check checks[] = {
        {{5, 5, 0, 1, 0, 1, 1}, "The maximum Easting must be greater than the minimum.", 0},
        {{0, 5, 0, 1, 3, 1, 1}, "The maximum Northing must be greater than the minimum.", 4},
        {{0, 5, 2, 1, 0, 1, 1}, "The maximum Elevation must be greater than the minimum.", 2},
        {{0, 5, 0, 1, 0, 1, 0}, "The exaggeration must be greater than 0.", 6},
        {{0, 5, 0, 1, 0, 1, 2}, "", -1},
    };
    for (const check& c : checks) {
        const dimension_check r = check_dimensions(c.box);
        EXPECT_EQ(r.warning, c.warning);
        EXPECT_EQ(r.edit, c.edit);
    }
    double lo = 0, hi = 20;
    // The end farther from the new centre stays and the other is mirrored about it. About 5 the
    // far end is 20, 15 away, so the low end becomes 5 - 15 = -10.
    adjust_about_centre(5, lo, hi);
    EXPECT_DOUBLE_EQ(lo, -10);
    EXPECT_DOUBLE_EQ(hi, 20);
    lo = 0, hi = 20;
    // The mirrored case: 0 is the far end, 15 away, so the high end moves to 15 + 15 = 30.
    adjust_about_centre(15, lo, hi);
    EXPECT_DOUBLE_EQ(lo, 0);
    EXPECT_DOUBLE_EQ(hi, 30);
}

// The picker is a disc of radius 75 centred at (76, 76), seen from above. The first and third
// parts of a direction place the dot and the second is height, which the dot alone cannot show.
TEST(OptionRules, LightPickerGeometry)
{
    const TLightSettings defaults;
    // r = sqrt(75² - (75 / sqrt 3)²) = 61.24; offsets 61.24 / sqrt 2 = 43.3.
    const std::array<int, 2> above = light_dot(defaults.Above.Position);
    const std::array<int, 2> below = light_dot(defaults.Below.Position);
    EXPECT_EQ(above[0], 76 - 43);   // west
    EXPECT_EQ(above[1], 76 - 43);   // north is up
    EXPECT_EQ(below[0], 76 + 43);   // east
    EXPECT_EQ(below[1], 76 - 43);
    // A light straight overhead has no horizontal part, so its dot falls on the centre.
    EXPECT_EQ(light_dot({0, 1, 0, 0}), (std::array<int, 2>{76, 76}));
    // A light due east lies straight right of the centre.
    const std::array<int, 2> east = light_dot({1, 0, 0, 0});
    EXPECT_EQ(east[1], 76);
    EXPECT_EQ(east[0], 76 + 75);
    // The rim itself counts as inside. The point (150, 150) is 74 away both across and down, about
    // 104.7 in all, and so lies outside the disc.
    EXPECT_TRUE(inside_light_picker(76 + 75, 76));
    EXPECT_FALSE(inside_light_picker(150, 150));
    // Back from the dot: close to the direction it came from.
    const std::array<float, 4> back = light_from_point(above[0], above[1], true);
    EXPECT_NEAR(back[0], defaults.Above.Position[0], 0.02);
    EXPECT_NEAR(back[1], defaults.Above.Position[1], 0.02);
    EXPECT_NEAR(back[2], defaults.Above.Position[2], 0.02);
    const std::array<float, 4> down = light_from_point(below[0], below[1], false);
    EXPECT_LT(down[1], 0);
    // The height is worked out so that the direction has length 1 again, whichever side it is on.
    EXPECT_NEAR(std::sqrt(down[0] * down[0] + down[1] * down[1] + down[2] * down[2]), 1.0, 1e-5);
}

} // namespace
