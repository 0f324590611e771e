// Scene objects: the kind table, transparency and passes, groups, the
// extent box, the locale-free numbers and the search for linked files.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>

#include "core/number_text.h"
#include "tests/support/test_env.h"
#include "tests/viewer_scene/scene_test_support.h"
#include "viewer/scene/scene_group.h"
#include "viewer/scene/scene_services.h"
#include "viewer/scene/scene_tree.h"

namespace {

using scene_test::counting_object;
using scene_test::snippet;

// Builds small scene trees by hand or from XML snippets, drives the objects in them and compares
// their state with worked values. Objects hang on nodes: a node's checked flag decides whether its
// parent group draws it, and the object's transparency decides in which pass. Other tests use the
// extent box, the number texts and the linked-file search as plain functions. Some tests change
// process-wide settings (decimal separators, scene folder, file dialog hook), so TearDown runs
// after each test to keep them from leaking into the next.
class SceneObjects : public ::testing::Test {
protected:
    void TearDown() override
    {
        // The number test ends with a comma as the decimal separator; without this line the tests
        // after it would start in that locale.
        set_locale_separators({".", ","});
        test_env::reset_services();
    }
};

TEST_F(SceneObjects, KindTable)
{
    // The rows mix upper and lower case, give two names for kind 16, and include near misses:
    // "GROUPS", "GROU" and "PATLEGEND" give 0, so a name must match in full. A leading slash has a
    // kind of its own, 2.
    struct row {
        const char* name;
        int kind;
    } rows[] = {
        {"GROUP", 1}, {"cylinders", 16}, {"RBORING", 16}, {"Line", 10}, {"LINES", 28}, {"PATLEGEND", 0},
        {"LEGEND", 31}, {"arrow", 39}, {"/group", 2}, {"", 0}, {"GROUPS", 0}, {"GROU", 0}, {"MORPH_MODEL", 36},
    };
    for (const row& r : rows) EXPECT_EQ(element_kind(r.name), r.kind) << r.name;
    EXPECT_EQ(kind_display_names(0), "None");
    EXPECT_EQ(kind_display_names(16), "Radius Boring");
    EXPECT_EQ(kind_display_names(36), "Morph Model");
    // Kinds without a display name give an empty text, which differs from the "None" of kind 0.
    EXPECT_EQ(kind_display_names(37), "");
    EXPECT_EQ(kind_display_names(41), "");
    // An image index can be negative (-1, -2), so it can't be used as a list position unchecked,
    // and it isn't the kind number: kind 40 has image 29.
    EXPECT_EQ(kind_image_index(19), -1);
    EXPECT_EQ(kind_image_index(30), -2);
    EXPECT_EQ(kind_image_index(40), 29);
}

TEST_F(SceneObjects, TransparencyDecidesThePass)
{
    // Declared before the object, which is given a pointer to it, so the node is destroyed after
    // the object.
    scene_node node;
    int draws = 0;
    counting_object object(&node, draws);
    EXPECT_EQ(node.image_index, 11);   // a line's image
    EXPECT_DOUBLE_EQ(object.Transparency, 1.0);
    // Values outside 0 to 1 are clamped: 1.5 becomes 1.0 here and -0.2 becomes 0.0 below.
    object.SetTransparency(1.5);
    EXPECT_DOUBLE_EQ(object.Transparency, 1.0);
    EXPECT_FALSE(object.SkipInPass(0));
    EXPECT_TRUE(object.SkipInPass(1));
    // Opaque means exactly 1.0. At 0.999 the object already leaves pass 0 for pass 1, and pass 2
    // does not skip it either.
    object.SetTransparency(0.999);
    EXPECT_TRUE(object.SkipInPass(0));
    EXPECT_FALSE(object.SkipInPass(1));
    EXPECT_FALSE(object.SkipInPass(2));
    object.SetTransparency(-0.2);
    EXPECT_DOUBLE_EQ(object.Transparency, 0.0);
}

TEST_F(SceneObjects, GroupDrawsCheckedChildrenOnly)
{
    scene_tree tree;
    int draws = 0;
    scene_node* group_node = tree.data_node().add_child("Group");
    group_node->object = std::make_unique<T3DGroup>(group_node, "Group");
    scene_node* shown = group_node->add_child("shown");
    shown->checked = true;
    shown->object = std::make_unique<counting_object>(shown, draws);
    // Left unchecked on purpose; the counts below rely on a new node starting unchecked.
    scene_node* hidden = group_node->add_child("hidden");
    hidden->object = std::make_unique<counting_object>(hidden, draws);
    scene_node* inner = group_node->add_child("inner");
    inner->object = std::make_unique<T3DGroup>(inner, "inner");
    scene_node* deep = inner->add_child("deep");
    deep->checked = true;
    deep->object = std::make_unique<counting_object>(deep, draws);

    // The inner group is unchecked: its checked child is not drawn.
    for (int pass : {0, 1}) group_node->object->Draw(nullptr, false, pass);
    // Only "shown" counts, once: it is opaque, so pass 0 draws it and pass 1 skips it. The outer
    // group's node is unchecked too and still draws, so the flag is tested by the parent for its
    // children, not by Draw for itself.
    EXPECT_EQ(draws, 1);
    inner->checked = true;
    draws = 0;
    for (int pass : {0, 1}) group_node->object->Draw(nullptr, false, pass);
    EXPECT_EQ(draws, 2);

    // The group's transparency reaches every object below it, and each
    // child then draws in the see-through pass only.
    auto& group = static_cast<T3DGroup&>(*group_node->object);
    // The group's own value has to be set first, because the next call hands that value down.
    group.SetTransparency(0.5);
    group.SetChildrenTransparency();
    EXPECT_DOUBLE_EQ(deep->object->Transparency, 0.5);
    // Unchecked objects get the value too, so they are right when they are checked later.
    EXPECT_DOUBLE_EQ(hidden->object->Transparency, 0.5);
    draws = 0;
    group.Draw(nullptr, false, 0);
    EXPECT_EQ(draws, 0);
    group.Draw(nullptr, false, 1);
    // The counter is not reset between the two passes, so 2 means "shown" and "deep" once each,
    // both from pass 1.
    EXPECT_EQ(draws, 2);
}

TEST_F(SceneObjects, GroupReadsItsAttributes)
{
    scene_node node;
    T3DGroup group(&node, "");
    EXPECT_EQ(node.image_index, 7);
    const snippet bare("<GROUP><LINES/></GROUP>");
    // A group without a Name attribute is refused, even though it has a child element.
    EXPECT_FALSE(group.ReadXML(bare.root()));
    // The parser decodes the entity, "Yes" counts as enabled, and the unknown Colour attribute
    // does not make the read fail.
    const snippet named("<GROUP Name=\"Wells &amp; pits\" Enabled=\"Yes\" Colour=\"red\"/>");
    EXPECT_TRUE(group.ReadXML(named.root()));
    EXPECT_EQ(group.Name, "Wells & pits");
    EXPECT_EQ(node.text, "Wells & pits");
    EXPECT_TRUE(node.checked);
    const snippet unchecked("<GROUP Name=\"x\"/>");
    EXPECT_TRUE(group.ReadXML(unchecked.root()));
    // A missing Enabled attribute clears the flag that the read before it had set.
    EXPECT_FALSE(node.checked);
}

TEST_F(SceneObjects, FixedNodesByPosition)
{
    scene_tree tree;
    // Positions count depth first, a parent before its children: World Outline is 3 and its six
    // sides are 4 to 9, ahead of Labels at 10.
    const char* texts[] = {"Reference", "Orientation", "Axes", "World Outline", "Top", "Base", "West", "North",
                           "East", "South", "Labels", "Tables", "Lithology", "Stratigraphy", "Well Construction",
                           "Legends", "Data"};
    for (int i = 0; i <= 16; ++i) {
        ASSERT_NE(tree.node_at(i), nullptr) << i;
        EXPECT_EQ(tree.node_at(i)->text, texts[i]);
    }
    EXPECT_EQ(tree.node_at(17), nullptr);
    EXPECT_EQ(tree.data_node_index(), 16);
    // Legends come before Data in the walk, so two of them move Data from 16 to 18. A position is
    // valid only until nodes are added or removed ahead of it.
    tree.legends_node().add_child("Legend");
    tree.legends_node().add_child("Legend");
    EXPECT_EQ(tree.data_node_index(), 18);
    EXPECT_EQ(tree.node_at(18), &tree.data_node());
    EXPECT_EQ(tree.node_at(4)->parent, &tree.fixed(scene_tree::world_outline));
    // The search ignores case: the lower-case text finds "World Outline".
    EXPECT_EQ(scene_tree::find_child_node(tree.fixed(scene_tree::reference), "world outline"),
              &tree.fixed(scene_tree::world_outline));
    // Positions found by one walk agree with the positions counted down.
    scene_node* group = tree.data_node().add_child("group");
    scene_node* inner = group->add_child("inner");
    scene_node* after = tree.data_node().add_child("after");
    EXPECT_EQ(tree.position_of(&tree.data_node()), 18);
    EXPECT_EQ(tree.position_of(group), 19);
    EXPECT_EQ(tree.position_of(inner), 20);
    // The group's child counts as well: Data 18, group 19, inner 20, after 21.
    EXPECT_EQ(tree.position_of(after), 21);
    for (int i = 0; i < tree.node_count(); ++i) EXPECT_EQ(tree.position_of(tree.node_at(i)), i) << i;
    scene_node stray;
    EXPECT_EQ(tree.position_of(&stray), -1);
    EXPECT_EQ(tree.position_of(nullptr), -1);
    tree.data_node().add_child("object");
    // Clearing empties Legends and Data but keeps the 17 fixed nodes, so references to those stay
    // usable.
    tree.clear_scene();
    EXPECT_TRUE(tree.legends_node().children.empty());
    EXPECT_TRUE(tree.data_node().children.empty());
    EXPECT_EQ(tree.node_count(), 17);
}

TEST_F(SceneObjects, ExtentOperations)
{
    TSceneExtent box;
    // An empty box is inside out, minima at 1.7e308 and maxima at -1.7e308, so the first real
    // point replaces both ends. Points are given as easting, elevation, northing.
    extent_reset_empty(box);
    extent_add_point(box, {1, -1e27, 2});   // a null vertex widens nothing
    EXPECT_EQ(box.x_min, 1.7e308);
    // The null test has some slack: -9.99999e26 is a little above -1e27 and still counts as null.
    extent_add_elevation(box, -9.99999e26);
    EXPECT_EQ(box.elevation_max, -1.7e308);
    extent_add_point(box, {1, 5, 2});
    EXPECT_EQ(box.x_min, 1);
    EXPECT_EQ(box.x_max, 1);
    EXPECT_EQ(box.elevation_min, 5);
    EXPECT_EQ(box.elevation_max, 5);
    EXPECT_EQ(box.northing_min, 2);
    EXPECT_EQ(box.northing_max, 2);
    // The sphere reaches from -2 to 2 on each axis. That widens x_min from 1 to -2, but the
    // elevation maximum stays 5 and the northing maximum stays 2.
    extent_add_sphere(box, {0, 0, 0}, 2);
    EXPECT_EQ(box.x_min, -2);
    EXPECT_EQ(box.elevation_max, 5);
    EXPECT_EQ(box.northing_max, 2);
    // A null centre elevation drops the whole sphere, so x_max stays 2 and does not become 105.
    extent_add_sphere(box, {100, -1e27, 100}, 5);
    EXPECT_EQ(box.x_max, 2);
    extent_add_elevation(box, 9);
    EXPECT_EQ(box.elevation_max, 9);

    TSceneExtent other;
    extent_reset_default(other);
    EXPECT_EQ(other.x_min, -0.5);
    EXPECT_EQ(other.scale, 1.0);
    other.scale = 3.0;
    // The bounds come in pairs: easting, elevation, northing. The box only grows, so a lower
    // easting of 10 leaves x_min at -0.5.
    extent_add_bounds(other, 10, 20, -1, 1, -30, 0);
    EXPECT_EQ(other.x_min, -0.5);
    EXPECT_EQ(other.x_max, 20);
    EXPECT_EQ(other.northing_min, -30);
    TSceneExtent both;
    // The union takes the outer value of each side, but its scale must equal that of the first
    // box; the 3.0 set above tells the two boxes apart.
    extent_union(box, other, both);
    EXPECT_EQ(both.x_min, -2);
    EXPECT_EQ(both.x_max, 20);
    EXPECT_EQ(both.elevation_max, 9);
    EXPECT_EQ(both.northing_min, -30);
    EXPECT_EQ(both.scale, box.scale);
}

TEST_F(SceneObjects, LocaleFreeNumbers)
{
    // A positive number has a blank in place of the sign, which keeps the width at 23: sign,
    // digit, point, 14 decimals and a six-character exponent.
    EXPECT_EQ(english_real_to_text(1.0), " 1.00000000000000E+0000");
    EXPECT_EQ(english_real_to_text(-2.5), "-2.50000000000000E+0000");
    EXPECT_EQ(english_real_to_text(1234.5).size(), 23u);
    EXPECT_EQ(english_int_to_text(-42), "-42");
    // Both locales must read the same texts, since the point is the decimal mark in a file
    // whatever the user's settings are.
    for (const char* locale_decimal : {".", ","}) {
        set_locale_separators({locale_decimal, locale_decimal[0] == '.' ? "," : "."});
        EXPECT_DOUBLE_EQ(english_text_to_real(" 1.00000000000000E+0001"), 10.0);
        EXPECT_DOUBLE_EQ(english_text_to_real("-0.5"), -0.5);
        // "1,5" has to fail even while the comma is the locale's decimal mark. "1e" lacks its
        // exponent digits, and "0x10" is a form that the C library's strtod would accept.
        for (const char* bad : {"1,5", "", "abc", "1.5.5", "1e", "0x10"}) {
            try {
                english_text_to_real(bad);
                // Reached only when nothing was thrown. This failure does not end the test, so the
                // remaining texts are still tried.
                ADD_FAILURE() << bad << " read as a number";
            } catch (const scene_error& e) {
                EXPECT_EQ(e.text(), std::string(bad) + " is not a valid number");
            }
        }
    }
    // Every value comes back exactly from its text (15 digits kept).
    for (double v : {0.1, -123456.789012345, 6.02214076e23, 1e-300})
        EXPECT_NEAR(english_text_to_real(english_real_to_text(v)), v, std::fabs(v) * 1e-14);
}

TEST_F(SceneObjects, LinkedFilesFoundOrAskedFor)
{
    const std::string folder = test_env::make_folder("scene_folder");
    const std::string grid = (std::filesystem::path(folder) / "grid.grd").string();
    test_env::write_file(grid, "1");
    // A bare file name is looked up in this folder.
    scene_state().scene_folder = folder;

    // The name is both input and result: on success it is replaced by the full path.
    std::string name = "grid.grd";
    EXPECT_TRUE(locate_linked_file(name, "Grid (*.grd)"));
    EXPECT_EQ(name, grid);

    std::string none;
    EXPECT_FALSE(locate_linked_file(none, "x"));

    // Missing: the question, then the dialog with the filter twice and the
    // old folder.
    std::string filter_seen, proposed, initial;
    // The hook refers to local strings, so it must not be called once this test has ended; the
    // last block replaces it with one that captures nothing.
    scene_hooks().choose_linked_file = [&, grid](const std::string& f, const std::string& n, const std::string& d) {
        filter_seen = f, proposed = n, initial = d;
        return grid;
    };
    {
        message_scope scope;
        // The answer has to be in place before the call, because the question is asked inside it.
        scope.answer = dialog_result::yes;
        std::string moved = "/nowhere/old.grd";
        EXPECT_TRUE(locate_linked_file(moved, "Grid (*.grd)"));
        EXPECT_EQ(moved, grid);
        ASSERT_EQ(scope.questions.size(), 1u);
        EXPECT_EQ(scope.questions[0].text, "/nowhere/old.grd has been moved. Do you want to browse for this file?");
        EXPECT_EQ(filter_seen, "Grid (*.grd)|Grid (*.grd)");
        // The old path is split for the dialog: its file name is proposed and its folder is where
        // the dialog opens.
        EXPECT_EQ(proposed, "old.grd");
        EXPECT_EQ(initial, "/nowhere");
    }
    {
        message_scope scope;
        scope.answer = dialog_result::no;
        std::string moved = "lost.grd";
        // The hook from above is still installed and would return the grid, so false shows that
        // answering no leaves the dialog out.
        EXPECT_FALSE(locate_linked_file(moved, "Grid (*.grd)"));
        EXPECT_EQ(scope.questions.size(), 1u);
    }
    {
        message_scope scope;
        scope.answer = dialog_result::yes;
        // An empty result stands for a cancelled dialog and counts as not found, even after a yes.
        scene_hooks().choose_linked_file = [](const std::string&, const std::string&, const std::string&) {
            return std::string();
        };
        std::string moved = "lost.grd";
        EXPECT_FALSE(locate_linked_file(moved, "x"));
    }
}

} // namespace
