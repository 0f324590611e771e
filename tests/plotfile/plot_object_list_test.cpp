// The plot object list: extents, layers and their refusals, drawing of
// visible layers and the order of a saved plot.
#include <gtest/gtest.h>

#include <filesystem>

#include <string>
#include <vector>

#include "core/message_box.h"
#include "plotfile/line_objects.h"
#include "plotfile/plot_object_list.h"
#include "plotfile/shape_objects.h"
#include "tests/plotfile/plot_objects_test_support.h"

using namespace plot_objects_test;

namespace {

// Builds small plot object lists in memory and checks what comes back from them: extents, the
// layer tree, drawn pixels or a saved file. A list reaches its layers through a pointer to a tree
// that the test owns, and several tests also run a list with no tree. Objects carry a layer id
// rather than a link to a node, so an id with no node in the tree counts as not visible. Centre
// and radius are set before the bounds are updated, since extents are computed from those bounds.
// Saved plots are checked both as raw records and by loading them into a second list.
TVSCircle* circle(TVskList& list, int32_t layer, double x, double y, double r)
{
    auto* c = new TVSCircle(layer, &list);
    c->AddPoint({x, y});
    c->Radius = r;
    c->UpdateBounds(1.0);
    list.Add(c);
    return c;
}

} // namespace

// The plot window's questions about deleting a layer, put through the
// message routine as dialogs.
const TVskList::layer_delete_questions asked_through_dialogs{
    [](const std::string& text) {
        // The result is dropped because a refusal with a single OK button leaves nothing to
        // decide.
        message_dialog(dialog_kind::warning, text, dialog_button::ok, dialog_result::ok);
    },
    [](const std::string& question) {
        // Comparing with yes means that abort, or any result other than yes, leaves the objects
        // alone.
        return message_dialog(dialog_kind::confirmation, question, dialog_button::yes | dialog_button::abort,
                              dialog_result::abort) == dialog_result::yes;
    }};

// An empty range is stored inverted, with the minimum at 1e27 and the maximum at -1e27, so the
// first values given to WidenExtents replace both ends.
TEST(ObjectList, ExtentsStartAtTheDefaultRangeAndClearToEmpty)
{
    TVskList list(true);
    EXPECT_EQ(list.XMin, 0);
    EXPECT_EQ(list.XMax, 100);
    EXPECT_EQ(list.YMin, 0);
    EXPECT_EQ(list.YMax, 100);
    EXPECT_EQ(list.ZMin, 0);
    EXPECT_EQ(list.ZMax, 0);
    EXPECT_EQ(list.Scale, 1.0);
    // Has to exist before Clear runs, or the status texts of that call would not be captured.
    status_capture status;
    list.Clear();
    EXPECT_EQ(list.XMin, 1e27);
    EXPECT_EQ(list.ZMin, 1e27);
    EXPECT_EQ(list.XMax, -1e27);
    EXPECT_EQ(list.ZMax, -1e27);
    EXPECT_FALSE(status.panel.saw("Emptying")) << "only a load says so";

    // The arguments go in pairs, minimum then maximum, for X, Y and Z. Starting from the inverted
    // range, this call alone sets all six ends.
    list.WidenExtents(1, 2, 3, 4, 5, 6);
    // Each end is judged by itself: X takes the new minimum 0 but keeps its maximum 2, Y keeps 3
    // and grows to 9, and Z at 5.5 lies inside 5 to 6 and changes nothing.
    list.WidenExtents(0, 1.5, 3.5, 9, 5.5, 5.5);
    EXPECT_EQ(list.XMin, 0);
    EXPECT_EQ(list.XMax, 2);
    EXPECT_EQ(list.YMin, 3);
    EXPECT_EQ(list.YMax, 9);
    EXPECT_EQ(list.ZMin, 5);
    EXPECT_EQ(list.ZMax, 6);
}

// The first circle spans 8 to 12 on both axes, the second -6 to -4 in X and 39 to 41 in Y. Their
// union is X -6 to 12 and Y 8 to 41, so each circle supplies two of the four ends.
TEST(ObjectList, ComputeExtentsTakesEveryObjectsBounds)
{
    TVskList list(true);
    // Drops the default range of 0 to 100, which would otherwise hide the expected maxima 12 and
    // 41.
    list.ResetExtents();
    circle(list, 0, 10, 10, 2);
    circle(list, 0, -5, 40, 1);
    double x0, y0, x1, y1;
    // Both minima come first here, then both maxima, unlike the pairs per axis that WidenExtents
    // takes.
    list.ComputeExtents(x0, y0, x1, y1);
    EXPECT_EQ(x0, -6);
    EXPECT_EQ(y0, 8);
    EXPECT_EQ(x1, 12);
    EXPECT_EQ(y1, 41);
    // The list's own fields hold the same range as the output arguments after the call.
    EXPECT_EQ(list.XMin, -6);
    EXPECT_EQ(list.YMax, 41);
}

// A layer is identified by its id together with its name, compared without regard to case. Adding
// a pair that is already there gives -1 and leaves the tree as it was.
TEST(ObjectList, LayersAreAddedFoundAndShown)
{
    TVskList no_tree(true);
    // Without a tree there is nowhere to put a layer, so adding and finding both give -1 and no id
    // is visible.
    EXPECT_EQ(no_tree.AddLayer(0, "Default", true, true), -1);
    EXPECT_EQ(no_tree.FindLayer("Default", 0), -1);
    EXPECT_FALSE(no_tree.LayerVisible(0));

    plot_layer_tree tree;
    int repaints = 0;
    // Captures the counter by reference, so the loop below can compare it before and after each
    // AddLayer.
    tree.changed = [&] { ++repaints; };
    TVskList list(true);
    // The list keeps a plain pointer. The tree is declared before the list and is therefore
    // destroyed after it.
    list.LayerTree = &tree;
    struct add_case {
        int32_t id;
        std::string name;
        bool visible;
        int index;  // -1: not added
        std::string stored;
    };
    // The rows run in order against one tree, so each expected index depends on the rows above.
    // The refused second row uses up no index, which is why the third row gets 1.
    const std::vector<add_case> adds = {
        {0, "Default", true, 0, "Default"},
        {0, "DEFAULT", true, -1, ""},        // the same layer, other case
        {5, "Default", true, 1, "Default"},  // the same name, another id
        {6, "", false, 2, "New Layer"},
        {-1, "Default", true, 3, "Default"},  // a new id is always a new layer
        {-1, "Default", true, 4, "Default"},
    };
    for (const add_case& a : adds) {
        const int before = repaints;
        // The third argument asks for the new layer to be selected, the fourth sets its check
        // mark.
        EXPECT_EQ(list.AddLayer(a.id, a.name, false, a.visible), a.index) << a.name << " " << a.id;
        if (a.index >= 0) {
            EXPECT_EQ(tree.node(a.index).name, a.stored);
            EXPECT_EQ(tree.node(a.index).checked, a.visible);
            EXPECT_EQ(repaints, before + 1) << "one repaint per layer";
        }
    }
    // The -1 passed in is a request for an id, not an id to store; the node ends up with a
    // positive one.
    EXPECT_GT(tree.node(3).id, 0);
    EXPECT_NE(tree.node(3).id, tree.node(4).id) << "two layers made at once get two ids";
    // Gives the node's index, not its id: id 5 is found at index 1 below.
    EXPECT_EQ(list.FindLayer("default", 0), 0);
    EXPECT_EQ(list.FindLayer("DEFAULT", 5), 1);
    EXPECT_EQ(list.FindLayer("Default", 7), -1);
    EXPECT_TRUE(list.LayerVisible(0));
    EXPECT_FALSE(list.LayerVisible(6));
    // An id that has no node is answered like a switched-off layer.
    EXPECT_FALSE(list.LayerVisible(1234));

    // The rows above filled indexes 0 to 4, so this layer lands at 5, and its third argument makes
    // it the current one.
    EXPECT_EQ(list.AddLayer(9, "Picked", true, true), 5);
    EXPECT_EQ(tree.selected(), 5);
}

// The return value tells whether objects were deleted, not whether the layer went. Callers that
// need to know about the layer must look at the tree.
TEST(ObjectList, DeletingLayersAsksAndRefuses)
{
    plot_layer_tree tree;
    TVskList list(true);
    list.LayerTree = &tree;
    message_scope messages;

    list.AddLayer(0, "Default", true, true);
    EXPECT_FALSE(list.DeleteCurrentLayer(asked_through_dialogs));
    ASSERT_EQ(messages.questions.size(), 1u);
    EXPECT_EQ(messages.questions[0].text, "You must have at least 1 layer in your drawing.");
    EXPECT_EQ(messages.questions[0].kind, dialog_kind::warning);
    EXPECT_EQ(tree.count(), 1);

    TVskList no_tree(true);
    // A list with no tree is refused in the same way as one with a single layer, which brings the
    // count of dialogs to two.
    EXPECT_FALSE(no_tree.DeleteCurrentLayer(asked_through_dialogs));
    EXPECT_EQ(messages.questions.size(), 2u);

    // Adding with selection makes this the current layer, the one DeleteCurrentLayer acts on.
    list.AddLayer(3, "Empty", true, true);
    EXPECT_FALSE(list.DeleteCurrentLayer(asked_through_dialogs)) << "an empty layer is deleted, but no objects were";
    EXPECT_EQ(messages.questions.size(), 2u) << "nothing asked";
    EXPECT_EQ(tree.count(), 1);
    // The selected node is gone, so the selection has moved to the remaining one.
    EXPECT_EQ(tree.selected(), 0);

    // Layer 4 gets two of the three circles, with one of layer 0 between them, so the question
    // must count 2 and not 3.
    list.AddLayer(4, "Wells", true, true);
    circle(list, 4, 1, 1, 1);
    circle(list, 0, 2, 2, 1);
    circle(list, 4, 3, 3, 1);
    messages.answer = dialog_result::abort;
    EXPECT_FALSE(list.DeleteCurrentLayer(asked_through_dialogs));
    ASSERT_EQ(messages.questions.size(), 3u);
    EXPECT_EQ(messages.questions[2].text, "Do you want to delete the 2 items in this layer?");
    EXPECT_TRUE(messages.questions[2].buttons.has(dialog_button::yes));
    EXPECT_TRUE(messages.questions[2].buttons.has(dialog_button::abort));
    EXPECT_EQ(list.Count(), 3);
    EXPECT_EQ(tree.count(), 2) << "Abort changes nothing";

    messages.answer = dialog_result::yes;
    // Needs no new selection: the abort left "Wells" current, so the same call now goes through.
    EXPECT_TRUE(list.DeleteCurrentLayer(asked_through_dialogs));
    ASSERT_EQ(list.Count(), 1);
    EXPECT_EQ(list.GetItem(0)->Layer, 0);
    EXPECT_EQ(tree.count(), 1);
    EXPECT_EQ(tree.selected(), 0);
}

// The questions are the caller's: without them the last layer is refused
// silently and objects are never deleted unconfirmed.
TEST(ObjectList, DeletingALayerWithoutQuestionsAsksNothingAndKeepsTheObjects)
{
    plot_layer_tree tree;
    TVskList list(true);
    list.LayerTree = &tree;
    message_scope messages;
    // With yes prepared, a question that reached the message routine by mistake would be confirmed
    // and the circle would disappear.
    messages.answer = dialog_result::yes;
    list.AddLayer(0, "Default", true, true);
    // Empty braces leave both callbacks unset. This call meets the last-layer refusal, the later
    // one the unconfirmed objects.
    EXPECT_FALSE(list.DeleteCurrentLayer({}));
    list.AddLayer(4, "Wells", true, true);
    circle(list, 4, 1, 1, 1);
    EXPECT_FALSE(list.DeleteCurrentLayer({}));
    EXPECT_EQ(list.Count(), 1);
    EXPECT_EQ(tree.count(), 2);
    EXPECT_TRUE(messages.messages.empty());
}

// The objects of the deleted layer leave from anywhere in the list, in
// runs and alone; the others keep their order.
TEST(ObjectList, DeletingALayerKeepsTheOrderOfTheOtherObjects)
{
    plot_layer_tree tree;
    TVskList list(true);
    list.LayerTree = &tree;
    message_scope messages;
    messages.answer = dialog_result::yes;
    list.AddLayer(0, "Default", false, true);
    // Selected on being added, so this is the layer that gets deleted.
    list.AddLayer(5, "Wells", true, true);
    // Layer 5 stands alone at 0, 6 and 8 and as a run at 2 and 3, which covers both ends of the
    // list. Indexes 1, 4, 5 and 7 remain. Layer 2 has no node in the tree, yet its objects must
    // stay.
    const int32_t layers[] = {5, 0, 5, 5, 2, 0, 5, 2, 5};
    std::vector<TVSBase*> kept;
    for (int i = 0; i < 9; ++i) {
        TVSCircle* c = circle(list, layers[i], i, i, 1);
        if (layers[i] != 5) kept.push_back(c);
    }
    EXPECT_TRUE(list.DeleteCurrentLayer(asked_through_dialogs));
    ASSERT_EQ(messages.questions.size(), 1u);
    EXPECT_EQ(messages.questions[0].text, "Do you want to delete the 5 items in this layer?");
    ASSERT_EQ(list.Count(), 4);
    // Compares pointers, so the survivors must be the same objects in the same order, not equal
    // copies.
    for (int i = 0; i < list.Count(); ++i) EXPECT_EQ(list.GetItem(i), kept[static_cast<size_t>(i)]) << i;
}

TEST(ObjectList, OnlyObjectsOfVisibleLayersAreDrawnAndTheToleranceFollowsTheScale)
{
    image_renderer r(100, 100, 0, 0, 96);  // one unit per pixel
    plot_layer_tree tree;
    TVskList list(true);
    // Drawing with neither a tree nor objects must simply do nothing.
    list.Draw(*r.renderer);
    list.LayerTree = &tree;
    list.AddLayer(0, "Default", true, true);
    list.AddLayer(1, "Off", false, false);
    // The colour value holds red in its lowest byte, so 0x0000FF comes out as QColor(255, 0, 0).
    circle(list, 0, 20, 50, 5)->TVSBase::Background = 0x0000FF;  // red
    circle(list, 1, 50, 50, 5)->TVSBase::Background = 0x00FF00;  // green, layer off
    circle(list, 7, 80, 50, 5)->TVSBase::Background = 0xFF0000;  // blue, no such layer
    list.Draw(*r.renderer);
    // Drawing is ended before the pixels are read from the image.
    r.end();
    EXPECT_EQ(r.image.pixelColor(r.renderer->x_to_device(20), r.renderer->y_to_device(50)), QColor(255, 0, 0));
    EXPECT_EQ(r.image.pixelColor(r.renderer->x_to_device(50), r.renderer->y_to_device(50)), QColor(Qt::white));
    EXPECT_EQ(r.image.pixelColor(r.renderer->x_to_device(80), r.renderer->y_to_device(50)), QColor(Qt::white));
    // The tolerance is in plot units: at 96 units to the inch and one unit per pixel, an eighth of
    // an inch is 12.
    EXPECT_EQ(list.HitTolerance, 96.0 / 8);

    TVskList no_tree(true);
    circle(no_tree, 0, 20, 50, 5);
    image_renderer r2(100, 100, 0, 0, 96);
    no_tree.Draw(*r2.renderer);
    r2.end();
    EXPECT_EQ(r2.image.pixelColor(r2.renderer->x_to_device(20), r2.renderer->y_to_device(50)), QColor(Qt::white))
        << "a list without layers draws nothing";
}

TEST(ObjectList, ASaveThatCannotWriteGivesFalseWithItsReasonAndKeepsTheOldFile)
{
    const std::string folder = test_env::make_folder("list_failed_save");
    list_with_tree l;
    l.list.AddLayer(0, "Default", true, true);
    circle(l.list, 0, 1, 1, 1);
    // A folder that is not there.
    std::string failure;
    EXPECT_FALSE(l.list.SaveToFile(folder + "missing/plot.vs6", &failure));
    EXPECT_NE(failure.find("missing/plot.vs6"), std::string::npos) << failure;
    // The reason is optional; without a string to fill, the save still just gives false.
    EXPECT_FALSE(l.list.SaveToFile(folder + "missing/plot.vs6"));
    // A folder standing where the file should be: the folder is left.
    std::filesystem::create_directory(folder + "taken.vs6");
    EXPECT_FALSE(l.list.SaveToFile(folder + "taken.vs6", &failure));
    EXPECT_TRUE(std::filesystem::is_directory(folder + "taken.vs6"));
    // The failed attempts leave the list usable: the same one saves once the path can be written.
    EXPECT_TRUE(l.list.SaveToFile(folder + "plot.vs6", &failure));
}

TEST(ObjectList, ASavedPlotHoldsDefaultThenTheLayersThenTheObjectsInOrder)
{
    const std::string folder = test_env::make_folder("list_save");
    list_with_tree l;
    l.list.AddLayer(0, "Default", true, true);
    // The ids run 0, 20, 10 in tree order, so a writer that sorted layers by id would be noticed.
    l.list.AddLayer(20, "Second", false, false);
    l.list.AddLayer(10, "First", false, true);
    circle(l.list, 10, 1, 1, 1);
    auto* line = new TVSLine(20, &l.list);
    line->AddPoint({0, 0});
    line->AddPoint({5, 5});
    line->UpdateBounds(1.0);
    l.list.Add(line);
    auto* lonely = new TVSLine(0, &l.list);  // one point: declines to be written
    lonely->AddPoint({3, 3});
    l.list.Add(lonely);
    circle(l.list, 0, 9, 9, 2);
    const std::string file = folder + "order.vs6";
    ASSERT_TRUE(l.list.SaveToFile(file));

    std::vector<uint16_t> types;
    std::vector<int32_t> ids;
    // The walk starts after the signature, so the first type expected below is the extents record.
    for (const stored_record& r : walk(file)) {
        types.push_back(r.type);
        if (r.type == plot_layer_type) {
            plot_layer_payload p;
            // Copies the bytes into a real struct, since the payload string need not be aligned
            // for one.
            std::memcpy(&p, r.payload.data(), sizeof p);
            ids.push_back(p.id);
        }
    }
    // Four objects were added but three records follow the layers, because the one-point line
    // wrote none.
    EXPECT_EQ(types, (std::vector<uint16_t>{plot_extents_type, plot_layer_type, plot_layer_type, plot_layer_type,
                                            plot_circle_type, plot_line_type, plot_circle_type}));
    EXPECT_EQ(ids, (std::vector<int32_t>{0, 20, 10}));

    list_with_tree back;
    back.list.LoadFromFile(file, false);
    ASSERT_EQ(back.list.Count(), 3);
    EXPECT_EQ(back.list.GetItem(0)->Layer, 10);
    EXPECT_EQ(back.list.GetItem(1)->Layer, 20);
    EXPECT_FALSE(back.tree.node(1).checked);
    EXPECT_EQ(back.list.XMin, 0) << "the extents record of the saved plot";
    // The top comes from the last circle, centre 9 plus radius 2.
    EXPECT_EQ(back.list.YMax, 11);
}

TEST(ObjectList, APlotWhoseDefaultLayerWasDeletedKeepsItsFirstLayerWhenSaved)
{
    // Deleting the "Default" layer leaves another layer as the first node;
    // its objects must still find their layer in the saved plot.
    const std::string folder = test_env::make_folder("list_save_without_default");
    message_scope messages;
    list_with_tree l;
    l.list.AddLayer(0, "Default", true, true);
    l.list.AddLayer(7, "Geology", false, true);
    l.list.AddLayer(8, "Wells", false, false);
    circle(l.list, 7, 1, 1, 1);
    circle(l.list, 8, 4, 4, 1);
    // DeleteCurrentLayer works on the selected node, so "Default" has to be current here.
    l.tree.select(0);
    EXPECT_FALSE(l.list.DeleteCurrentLayer(asked_through_dialogs)) << "no objects on Default: nothing asked, nothing deleted";
    ASSERT_EQ(l.tree.count(), 2);
    // The nodes after the deleted one move up, which makes "Geology" the first.
    ASSERT_EQ(l.tree.node(0).id, 7);
    const std::string file = folder + "plot.vs6";
    ASSERT_TRUE(l.list.SaveToFile(file));

    list_with_tree back;
    back.list.LoadFromFile(file, false);
    ASSERT_EQ(back.list.Count(), 2);
    // FindLayer gives an index or -1, so any value from 0 up means found; the position itself is
    // left open.
    EXPECT_GE(back.list.FindLayer("Geology", 7), 0) << "the first node of the tree is saved";
    EXPECT_GE(back.list.FindLayer("Wells", 8), 0);
    EXPECT_TRUE(back.list.LayerVisible(7));
    EXPECT_FALSE(back.list.LayerVisible(8));
    EXPECT_EQ(back.tree.count(), 3) << "Default, written by every plot, and the two layers";
}
