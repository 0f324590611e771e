// The plot window's editor driven headless: tool modes and their status
// words, the mouse state machine of Edit and Edit Vertex (selection by
// click and rubber band, moves, resizes, vertex drags, double clicks),
// the keys, the object commands, the undo history of whole-plot files,
// and the modified flag after every kind of edit.
#include <gtest/gtest.h>

#include <filesystem>

#include "core/message_box.h"
#include "core/number_text.h"
#include "plotwindow/plot_layers.h"
#include "tests/plotwindow/plot_editor_rig.h"

namespace fs = std::filesystem;
using namespace plot_editor_test;

namespace {

// Adds nothing to the shared fixture, which supplies the test folder and the recorded messages;
// the type gives these tests their suite name.
struct PlotEditing : editor_fixture {};

// Needs no editor, as the word depends only on the two arguments. The editor's own status_word
// differs for two modes: this function gives an empty word for Pan and "Zoom" for Zoom, where the
// editor shows "Pan" and "ZOOM".
TEST(PlotEditingWords, StatusWordOfEveryModeAndKind)
{
    struct word_case {
        uint8_t mode, kind;
        const char* word;
    };
    // Tables and legends say "Insert" where shapes and text say "Draw", and a circle in Digitize
    // is called a point. Kind is ignored by the modes that have none, so 0 is passed for them.
    const word_case cases[] = {
        {mode_pan, 0, ""},
        {mode_zoom, 0, "Zoom"},
        {mode_clip, 0, "Clip"},
        {mode_edit, 0, "Edit"},
        {mode_edit_vertex, 0, "Edit Vertex"},
        {mode_draw, kind_circle, "Draw Circle"},
        {mode_draw, kind_text, "Draw Text"},
        {mode_draw, kind_polygon, "Draw Polygon"},
        {mode_draw, kind_text_table, "Insert TextTable"},
        {mode_draw, kind_well_legend, "Insert Well Legend"},
        {mode_draw, kind_hydro_strat_legend, "Insert Hydro-Strat Legend"},
        {mode_bearing, 0, "Bearing"},
        {mode_area, 0, "Area"},
        {mode_digitize, kind_circle, "Digitize Point"},
        {mode_digitize, kind_polyline, "Digitize Polyline"},
    };
    for (const word_case& c : cases)
        EXPECT_EQ(plot_mode_status_word(c.mode, c.kind), c.word) << int(c.mode) << "/" << int(c.kind);
}

TEST_F(PlotEditing, ModeAndKindTransitions)
{
    editor_rig rig;
    plot_editor& e = *rig.editor;
    struct step {
        const char* what;
        std::function<void()> act;
        uint8_t mode, kind;
        const char* status;
    };
    // The steps form one chain: each starts in the state the step before it left, so they cannot
    // be reordered or removed singly. Choosing the active tool again returns to Edit, while a
    // different tool takes over directly. Escape leaves Draw, Pan and Digitize but not Clip.
    // Zooming out of Draw keeps the kind, and the Edit button then resets it.
    const step steps[] = {
        {"circle", [&] { e.choose_kind(tool_button::point_types, kind_circle); }, mode_draw, kind_circle,
         "Draw Circle"},
        {"circle again returns to Edit", [&] { e.choose_kind(tool_button::point_types, kind_circle); }, mode_edit,
         kind_none, "Edit"},
        {"scale bar", [&] { e.choose_kind(tool_button::insert, kind_scalebar); }, mode_draw, kind_scalebar,
         "Insert Scalebar"},
        {"polyline from another button", [&] { e.choose_kind(tool_button::line_types, kind_polyline); }, mode_draw,
         kind_polyline, "Draw Polyline"},
        {"Escape in Draw", [&] { e.key_down(edit_key::escape); }, mode_edit, kind_none, "Edit"},
        {"zoom", [&] { e.zoom_toggle(); }, mode_zoom, kind_none, "ZOOM"},
        {"zoom again", [&] { e.zoom_toggle(); }, mode_edit, kind_none, "Edit"},
        {"pan", [&] { e.pan_toggle(); }, mode_pan, kind_none, "Pan"},
        {"Escape in Pan", [&] { e.key_down(edit_key::escape); }, mode_edit, kind_none, "Edit"},
        {"clip", [&] { e.clip_toggle(); }, mode_clip, kind_none, "Clip"},
        {"Escape in Clip does nothing", [&] { e.key_down(edit_key::escape); }, mode_clip, kind_none, "Clip"},
        {"clip off", [&] { e.clip_toggle(); }, mode_edit, kind_none, "Edit"},
        {"distance", [&] { e.choose_measure(mode_distance); }, mode_distance, kind_none, "Distance"},
        {"distance again", [&] { e.choose_measure(mode_distance); }, mode_edit, kind_none, "Edit"},
        {"digitize a line", [&] { e.choose_kind(tool_button::digitize, kind_line); }, mode_digitize, kind_line,
         "Digitize Line"},
        {"Escape in Digitize", [&] { e.key_down(edit_key::escape); }, mode_edit, kind_none, "Edit"},
        {"zoom from Draw", [&] {
             e.choose_kind(tool_button::insert, kind_grid);
             e.zoom_toggle();
         },
         mode_zoom, kind_grid, "ZOOM"},
        {"Edit button from Zoom", [&] { e.edit_button(); }, mode_edit, kind_none, "Edit"},
    };
    for (const step& s : steps) {
        s.act();
        EXPECT_EQ(rig.model.mode, s.mode) << s.what;
        EXPECT_EQ(rig.model.kind, s.kind) << s.what;
        EXPECT_EQ(e.status_word(), s.status) << s.what;
    }
    // A drawing tool clears the selection; Edit keeps it.
    TVSRectangle* r = rig.rectangle(10, 10, 50, 50);
    // Passing true replaces the selection with this object; passing false adds the object to what
    // is already selected.
    e.set_selection(r, true);
    e.edit_button();
    EXPECT_EQ(rig.model.selection.Count(), 1);
    e.choose_kind(tool_button::line_types, kind_line);
    EXPECT_EQ(rig.model.selection.Count(), 0);
    EXPECT_TRUE(e.new_object_pending);
}

TEST_F(PlotEditing, ActivatingClickDoesNothing)
{
    editor_rig rig;
    bool active = false;
    plot_editor_host host;
    host.window_active = [&] { return active; };
    // A second editor on the rig's model, with a host of its own, lets the test decide whether the
    // window counts as active. The flag is captured by reference, so changing it later takes
    // effect in the same editor.
    plot_editor e(rig.model, host);
    // The new editor knows no image size or resolution yet, and it needs both to turn mouse pixels
    // into world points.
    e.set_image(width, height, ppi);
    TVSRectangle* r = rig.rectangle(10, 10, 50, 50);
    e.mouse_down(pixel(10, 30), false);
    e.mouse_up(pixel(10, 30), false);
    EXPECT_EQ(rig.model.selection.Count(), 0);
    // The press itself was ignored, so no drag is left waiting for a release.
    EXPECT_FALSE(e.button_down());
    // The same click on the rectangle's left edge now selects it, which shows that the earlier one
    // failed because of the window and not because it missed.
    active = true;
    e.mouse_down(pixel(10, 30), false);
    e.mouse_up(pixel(10, 30), false);
    EXPECT_EQ(rig.model.focused, r);
}

TEST_F(PlotEditing, ClickSelectsTheTopObjectOnAVisibleLayer)
{
    editor_rig rig;
    rig.model.plot.AddLayer(7, "Hidden", false, false);
    // All three outlines share the edge x = 10, and the last one added lies on top. The hidden
    // layer takes that one out, so the click at (10, 50) falls to the second. The right edge of
    // the first, at x = 100, and the top edge of the second, at y = 120, can each be hit alone.
    TVSRectangle* below = rig.rectangle(10, 10, 100, 100);
    TVSRectangle* above = rig.rectangle(10, 10, 120, 120);
    TVSRectangle* hidden = rig.rectangle(10, 10, 130, 130, 7);
    (void)hidden;
    // The shared left edge of the three outlines.
    rig.click(pixel(10, 50));
    EXPECT_EQ(rig.selection(), std::vector<const TVSBase*>{above});
    EXPECT_EQ(rig.model.focused, above);
    // Another click elsewhere starts again; Shift adds.
    rig.click(pixel(100, 50));
    EXPECT_EQ(rig.selection(), std::vector<const TVSBase*>{below});
    rig.click(pixel(50, 120), true);
    EXPECT_EQ(rig.selection(), (std::vector<const TVSBase*>{below, above}));
    // The object added last has the focus, even with others selected.
    EXPECT_EQ(rig.model.focused, above);
    // A click on nothing empties the selection.
    rig.click(pixel(300, 250));
    EXPECT_TRUE(rig.selection().empty());
    EXPECT_EQ(rig.model.focused, nullptr);
}

TEST_F(PlotEditing, RubberBandSelection)
{
    struct band_case {
        const char* what;
        image_pixel from, to;
        bool shift;
        std::vector<int> expected;  // indexes into the plot, selection order
        int focused;                // -1: none
    };
    // 0 and 3 inside the band 0..200 x 0..200; 1 partly inside; 2 inside
    // but on a hidden layer; 4 inside and hidden itself.
    const band_case cases[] = {
        {"top-left to bottom-right", pixel(0, 200), pixel(200, 0), false, {0, 3}, 3},
        {"bottom-right to top-left", pixel(200, 0), pixel(0, 200), false, {0, 3}, 3},
        {"a one-pixel move is a click on nothing", pixel(300, 280), {pixel(300, 280).x + 1, pixel(300, 280).y + 1},
         false, {}, -1},
        {"two pixels make a band", pixel(20, 20), {pixel(20, 20).x + 2, pixel(20, 20).y}, false, {}, -1},
        {"Shift adds to the selection", pixel(0, 200), pixel(200, 0), true, {1, 0, 3}, 3},
    };
    for (const band_case& c : cases) {
        editor_rig rig;
        rig.model.plot.AddLayer(7, "Hidden", false, false);
        TVSBase* objects[] = {rig.rectangle(10, 10, 50, 50), rig.rectangle(150, 150, 250, 250),
                              rig.rectangle(20, 20, 40, 40, 7), rig.circle(100, 100, 20),
                              rig.rectangle(60, 60, 80, 80)};
        objects[4]->Visible = false;
        // Object 1 is selected beforehand, so each case also shows whether the band replaces the
        // old selection or adds to it.
        rig.editor->set_selection(objects[1], true);
        rig.drag(c.from, c.to, c.shift);
        std::vector<const TVSBase*> expected;
        for (int i : c.expected) expected.push_back(objects[i]);
        EXPECT_EQ(rig.selection(), expected) << c.what;
        EXPECT_EQ(rig.model.focused, c.focused < 0 ? nullptr : objects[c.focused]) << c.what;
        EXPECT_EQ(rig.model.undo_files.size(), 0u) << c.what;
        EXPECT_FALSE(rig.model.modified) << c.what;
    }
}

TEST_F(PlotEditing, DraggingTheSelectionMovesItWithTheMouse)
{
    editor_rig rig;
    TVSRectangle* a = rig.rectangle(10, 10, 50, 50);
    TVSCircle* b = rig.circle(100, 100, 10);
    rig.editor->set_selection(a, true);
    rig.editor->set_selection(b, false);
    // Drag from a's edge by (+30, -20) in world units.
    rig.drag(pixel(10, 30), pixel(40, 10));
    EXPECT_EQ(rig.editor->drag_kind(), drag_mode_move);
    // The rectangle keeps its top left corner as point 0, here (10, 50), and its bottom right as
    // point 1, (50, 10). Adding (30, -20) gives (40, 30) and (80, -10), and the circle moves by
    // the same amount.
    EXPECT_DOUBLE_EQ(a->GetPoint(0).x, 40);
    EXPECT_DOUBLE_EQ(a->GetPoint(0).y, 30);
    EXPECT_DOUBLE_EQ(a->GetPoint(1).x, 80);
    EXPECT_DOUBLE_EQ(a->GetPoint(1).y, -10);
    EXPECT_DOUBLE_EQ(b->GetPoint(0).x, 130);
    EXPECT_DOUBLE_EQ(b->GetPoint(0).y, 80);
    // One state for the whole drag, although two objects moved.
    EXPECT_EQ(rig.model.undo_files.size(), 1u);
    EXPECT_TRUE(rig.model.modified);
    // A click on a selected object without moving still records a state.
    rig.click(pixel(130, 90));
    EXPECT_EQ(rig.model.undo_files.size(), 2u);
    EXPECT_DOUBLE_EQ(b->GetPoint(0).x, 130);
}

TEST_F(PlotEditing, ShiftClickOnASelectedObjectTakesItOut)
{
    editor_rig rig;
    TVSRectangle* a = rig.rectangle(10, 10, 50, 50);
    TVSRectangle* b = rig.rectangle(100, 100, 150, 150);
    rig.editor->set_selection(a, true);
    rig.editor->set_selection(b, false);
    rig.click(pixel(10, 30), true);
    EXPECT_EQ(rig.selection(), std::vector<const TVSBase*>{b});
    // When the focused object or another one leaves the selection, the focus rests on an object
    // that is still selected, and becomes null once none is left. Selecting and deselecting record
    // no undo state.
    EXPECT_EQ(rig.model.focused, b);
    rig.click(pixel(100, 120), true);
    EXPECT_TRUE(rig.selection().empty());
    EXPECT_EQ(rig.model.focused, nullptr);
    EXPECT_TRUE(rig.model.undo_files.empty());
}

TEST_F(PlotEditing, HandlesResizeBoxesButNotPolylines)
{
    editor_rig rig;
    TVSRectangle* r = rig.rectangle(10, 10, 50, 50);
    rig.editor->set_selection(r, true);
    // Drag the top-right corner from (50, 50) to (70, 80).
    rig.down(pixel(50, 50));
    // A press on a corner handle starts a resize at once, before the mouse moves. The opposite
    // corner, (10, 10), must stay where it is.
    EXPECT_EQ(rig.editor->drag_kind(), drag_mode_resize);
    rig.move(pixel(70, 80));
    rig.up(pixel(70, 80));
    EXPECT_DOUBLE_EQ(r->Bounds.right, 70);
    EXPECT_DOUBLE_EQ(r->Bounds.top, 80);
    EXPECT_DOUBLE_EQ(r->Bounds.left, 10);
    EXPECT_DOUBLE_EQ(r->Bounds.bottom, 10);
    EXPECT_EQ(rig.model.undo_files.size(), 1u);

    // A polyline's vertex under the mouse moves the whole line in Edit.
    TVSPolyline* p = rig.polyline({{100, 100}, {150, 100}, {150, 150}});
    rig.editor->set_selection(p, true);
    rig.down(pixel(150, 100));
    // The press is exactly on vertex 1, yet in Edit a polyline offers no handles, so the index
    // stays -1 and all points move by (10, -10).
    EXPECT_EQ(rig.editor->handle_index(), -1);
    EXPECT_EQ(rig.editor->drag_kind(), drag_mode_move);
    rig.move(pixel(160, 90));
    rig.up(pixel(160, 90));
    EXPECT_DOUBLE_EQ(p->GetPoint(0).x, 110);
    EXPECT_DOUBLE_EQ(p->GetPoint(0).y, 90);
    EXPECT_DOUBLE_EQ(p->GetPoint(2).y, 140);
}

TEST_F(PlotEditing, EditVertexDragsOneVertex)
{
    editor_rig rig;
    TVSPolyline* p = rig.polyline({{100, 100}, {150, 100}, {150, 150}});
    // The click is halfway along the first segment, away from any vertex, so it selects the line
    // as a whole.
    rig.click(pixel(125, 100));
    ASSERT_EQ(rig.model.focused, p);
    EXPECT_TRUE(rig.editor->context_menu().edit_vertices);
    rig.editor->toggle_edit_vertices();
    EXPECT_EQ(rig.model.mode, mode_edit_vertex);
    EXPECT_EQ(rig.editor->status_word(), "Edit Vertex");
    // The state is recorded on entering Edit Vertex, and the vertex drags that follow add none. A
    // single undo therefore takes back everything done in that mode.
    EXPECT_EQ(rig.model.undo_files.size(), 1u);
    // Delete is switched off here, since it would remove the whole object while its vertices are
    // being edited.
    EXPECT_FALSE(rig.editor->edit_menu().delete_);
    rig.down(pixel(150, 100));
    EXPECT_EQ(rig.editor->drag_kind(), 4);
    // The handle index is the vertex's position in the line, counted from 0. It stays set after
    // the release, which is how the arrow key further down knows which vertex to move.
    EXPECT_EQ(rig.editor->handle_index(), 1);
    rig.move(pixel(170, 60));
    rig.up(pixel(170, 60));
    EXPECT_DOUBLE_EQ(p->GetPoint(1).x, 170);
    EXPECT_DOUBLE_EQ(p->GetPoint(1).y, 60);
    EXPECT_DOUBLE_EQ(p->GetPoint(0).x, 100);
    EXPECT_DOUBLE_EQ(p->GetPoint(2).y, 150);
    EXPECT_EQ(p->Count, 3);
    EXPECT_TRUE(rig.model.modified);
    EXPECT_EQ(rig.model.undo_files.size(), 1u);  // vertex drags record none
    // The arrow keys move that vertex by one pixel.
    rig.editor->key_down(edit_key::up);
    // One pixel is one world unit in this rig and up raises y, so 60 becomes 61.
    EXPECT_DOUBLE_EQ(p->GetPoint(1).y, 61);
    // Escape leaves Edit Vertex.
    rig.editor->key_down(edit_key::escape);
    EXPECT_EQ(rig.model.mode, mode_edit);
    // The status panel toggles it for a focused polyline.
    rig.editor->status_panel_click();
    EXPECT_EQ(rig.model.mode, mode_edit_vertex);
    // Undo also leaves Edit Vertex, because the plot it restores replaces the one whose vertices
    // were being edited.
    rig.editor->undo();
    EXPECT_EQ(rig.model.mode, mode_edit);
}

TEST_F(PlotEditing, DoubleClickOpensThePropertiesWithin300ms)
{
    editor_rig rig;
    TVSCircle* c = rig.circle(100, 100, 20);
    rig.click(pixel(100, 100));
    ASSERT_EQ(rig.model.focused, c);
    // Taken after the first click, so the comparison below counts only what the double click adds.
    const size_t states = rig.model.undo_files.size();
    // Cancelled: the state recorded for it goes again.
    rig.dialog = [](TVSBase&) { return false; };
    rig.double_click(pixel(100, 100));
    EXPECT_EQ(rig.dialogs, 1);
    // The first click of the pair moved nothing but recorded a state.
    EXPECT_EQ(rig.model.undo_files.size(), states + 1);
    // Confirmed: the style becomes the class's default.
    rig.model.modified = false;
    rig.dialog = [](TVSBase& o) {
        static_cast<TVSCircle&>(o).Background = 255;
        return true;
    };
    rig.double_click(pixel(100, 100));
    EXPECT_EQ(rig.dialogs, 2);
    EXPECT_TRUE(rig.model.modified);
    EXPECT_EQ(plot_defaults_store->ReadInteger("TVSCircle", "Background", 0), 255);
    // Two clicks 301 ms apart are two clicks.
    rig.down(pixel(100, 100));
    rig.editor->mouse_up(pixel(100, 100), false);
    // One millisecond beyond the limit, so the next click starts a new pair and the dialog count
    // stays at 2.
    rig.clock += 301;
    rig.click(pixel(100, 100));
    EXPECT_EQ(rig.dialogs, 2);
    // A first click right after the window opened is no double click.
    editor_rig fresh;
    // At time 5 the click lies within 300 ms of zero. An editor that took "no click yet" for a
    // click at time 0 would open the dialog here.
    fresh.clock = 5;
    fresh.circle(100, 100, 20);
    fresh.click(pixel(100, 100));
    EXPECT_EQ(fresh.dialogs, 0);
}

TEST_F(PlotEditing, EnterOpensPropertiesAndBusyIgnoresKeys)
{
    editor_rig rig;
    TVSCircle* c = rig.circle(100, 100, 20);
    rig.editor->set_selection(c, true);
    // Calls back into the editor while its own dialog is open, as a stray key event could. The
    // busy flag has to be up by then; otherwise the left arrow would move the circle to x = 99.
    rig.dialog = [&](TVSBase&) {
        // A key while the dialog runs is ignored.
        rig.editor->key_down(edit_key::left);
        return true;
    };
    rig.editor->key_down(edit_key::enter);
    EXPECT_EQ(rig.dialogs, 1);
    EXPECT_DOUBLE_EQ(c->GetPoint(0).x, 100);
    // The flag must be lowered again after the dialog, or the editor would stay deaf to later
    // keys.
    EXPECT_FALSE(rig.model.busy);
}

TEST_F(PlotEditing, ArrowKeysMoveOneScreenPixelAtEveryZoom)
{
    struct nudge_case {
        double scale;  // world units per inch
        edit_key key;
        double dx, dy;  // the move in world units
    };
    // At 100 world units per inch one pixel is 1 unit, so the rig has 100 pixels per inch. At 2.5
    // units per inch the same pixel is 2.5 / 100 = 0.025 units. Up adds to y because world y
    // points upward.
    const nudge_case cases[] = {
        {100, edit_key::left, -1, 0},   {100, edit_key::right, 1, 0}, {100, edit_key::up, 0, 1},
        {100, edit_key::down, 0, -1},   {2.5, edit_key::left, -0.025, 0}, {2.5, edit_key::up, 0, 0.025},
    };
    for (const nudge_case& c : cases) {
        editor_rig rig;
        rig.set_scale(c.scale);
        TVSCircle* o = rig.circle(1, 1, 0.5);
        rig.editor->set_selection(o, true);
        rig.editor->key_down(c.key);
        EXPECT_NEAR(o->GetPoint(0).x, 1 + c.dx, 1e-12) << c.scale;
        EXPECT_NEAR(o->GetPoint(0).y, 1 + c.dy, 1e-12) << c.scale;
        // No undo state; the plot is modified.
        EXPECT_TRUE(rig.model.undo_files.empty());
        EXPECT_TRUE(rig.model.modified);
    }
}

TEST_F(PlotEditing, ObjectCommandsAndTheirMenus)
{
    editor_rig rig;
    TVSRectangle* a = rig.rectangle(10, 10, 50, 50);
    TVSRectangle* b = rig.rectangle(60, 60, 90, 90);
    TVSCircle* c = rig.circle(150, 150, 10);
    // With nothing selected and no history, the commands that need an object are all disabled, and
    // so are Undo and Paste.
    context_menu_state none = rig.editor->context_menu();
    EXPECT_FALSE(none.properties || none.send_to_back || none.change_layer || none.edit_vertices);
    edit_menu_state empty = rig.editor->edit_menu();
    EXPECT_FALSE(empty.undo || empty.cut || empty.copy || empty.delete_ || empty.paste);

    rig.editor->set_selection(c, true);
    // The circle moves from index 2 to 0 and pushes the other two up by one. The command also
    // empties the selection, so the circle must be selected again before it can go back to the
    // front.
    rig.editor->send_to_back();
    EXPECT_EQ(rig.index_of(c), 0);
    EXPECT_EQ(rig.index_of(a), 1);
    EXPECT_TRUE(rig.selection().empty());
    rig.editor->set_selection(c, true);
    rig.editor->bring_to_front();
    EXPECT_EQ(rig.index_of(c), 2);
    EXPECT_EQ(rig.index_of(b), 1);
    // Changing the drawing order records no undo state.
    EXPECT_TRUE(rig.model.undo_files.empty());

    rig.editor->select_all();
    EXPECT_EQ(rig.selection(), (std::vector<const TVSBase*>{a, b, c}));
    EXPECT_TRUE(rig.editor->edit_menu().delete_);
    rig.editor->set_selection(b, true);
    rig.editor->hide();
    EXPECT_FALSE(b->Visible);
    // This is on the left edge of b, which a click would hit if the object were visible.
    rig.click(pixel(60, 70));
    EXPECT_EQ(rig.model.focused, nullptr);  // a hidden object is not hit

    rig.editor->set_selection(a, true);
    rig.editor->set_selection(c, false);
    rig.editor->delete_selection();
    EXPECT_EQ(rig.model.plot.Count(), 1);
    EXPECT_EQ(rig.model.plot.GetItem(0), b);
    EXPECT_TRUE(rig.selection().empty());
    // The delete of two objects is one state. Hiding b before it recorded none, so the count is
    // still 1.
    EXPECT_EQ(rig.model.undo_files.size(), 1u);
    EXPECT_TRUE(rig.editor->edit_menu().undo);
    rig.editor->undo();
    EXPECT_EQ(rig.model.plot.Count(), 3);
    // Undo uses up the state it restores.
    EXPECT_TRUE(rig.model.undo_files.empty());
}

TEST_F(PlotEditing, UndoDepth)
{
    struct depth_case {
        int depth, edits, undos_that_restore;
    };
    // Six edits with a depth of 5 lose the oldest state, so the first edit cannot be undone. A
    // depth of 0 keeps no history at all, and two edits with a depth of 2 can both be taken back.
    const depth_case cases[] = {{5, 6, 5}, {0, 3, 0}, {2, 2, 2}};
    for (const depth_case& c : cases) {
        editor_rig rig;
        // This option is shared by all plot windows and not held by the rig, so it is set for each
        // case and put back to 5 after the loop.
        plot_window_shared_options().undo_levels = c.depth;
        TVSCircle* o = rig.circle(100, 100, 10);
        std::vector<std::string> files;
        for (int i = 0; i < c.edits; ++i) {
            rig.editor->set_selection(rig.model.plot.GetItem(0), true);
            // The drag starts at the circle's centre and moves it 10 units to the right, so its x
            // tells how many edits are in effect.
            rig.drag(pixel(rig.model.plot.GetItem(0)->GetPoint(0).x, 100),
                     pixel(rig.model.plot.GetItem(0)->GetPoint(0).x + 10, 100));
            ASSERT_LE(rig.model.undo_files.size(), size_t(c.depth));
            // File names are gathered after each edit, because those pushed out of the history are
            // no longer listed at the end. The same name can appear several times, which only
            // repeats a check.
            for (const std::string& f : rig.model.undo_files) files.push_back(f);
        }
        (void)o;
        // Each case makes at least as many edits as the depth, so the history must be exactly
        // full.
        EXPECT_EQ(rig.model.undo_files.size(), size_t(c.depth)) << c.depth;
        // The files beyond the depth are gone; the ones kept are the newest.
        for (const std::string& f : files) {
            const bool kept = std::find(rig.model.undo_files.begin(), rig.model.undo_files.end(), f) !=
                              rig.model.undo_files.end();
            EXPECT_EQ(fs::exists(f), kept) << f;
        }
        // Each undo goes one edit (10 units) back.
        const double at_end = 100 + 10.0 * c.edits;
        ASSERT_DOUBLE_EQ(rig.model.plot.GetItem(0)->GetPoint(0).x, at_end);
        // Goes one step past the number of edits, so undo is also called on an empty history,
        // where it must change nothing.
        for (int i = 1; i <= c.edits + 1; ++i) {
            rig.editor->undo();
            // With a depth of 5 and six edits the circle ends at 160. The fifth undo brings it to
            // 110, and the sixth and seventh leave it there.
            const int restored = std::min(i, c.undos_that_restore);
            EXPECT_DOUBLE_EQ(rig.model.plot.GetItem(0)->GetPoint(0).x, at_end - 10.0 * restored)
                << "depth " << c.depth << " undo " << i;
        }
        EXPECT_TRUE(rig.model.undo_files.empty());
    }
    plot_window_shared_options().undo_levels = 5;
}

TEST_F(PlotEditing, UndoRestoresThePlotFileByteForByteWithItsLayers)
{
    const std::string source = plot_window_test::write_sample_plot(in("sample.vs6"));
    editor_rig rig;
    ASSERT_FALSE(rig.model.load_plot(source, true).failed());
    // The comparison is between two saves by the same code, one before the edits and one after the
    // undo, and not with the sample file itself.
    ASSERT_TRUE(rig.model.plot.SaveToFile(in("before.vs6")));
    const std::string before = file_bytes(in("before.vs6"));
    const int layers = rig.model.layers.count();
    // An edit that records a state, then layer changes that record none.
    rig.editor->select_all();
    rig.editor->delete_selection();
    new_layer(rig.model);
    rig.model.layers.node(0).name = "Renamed";
    EXPECT_EQ(rig.model.layers.count(), layers + 1);
    rig.editor->undo();
    EXPECT_EQ(rig.model.layers.count(), layers);
    EXPECT_EQ(rig.model.layers.node(0).name, "Default");
    ASSERT_TRUE(rig.model.plot.SaveToFile(in("after.vs6")));
    // Equal bytes cover the objects, their order and their properties as well as the layers,
    // without listing any of them.
    EXPECT_EQ(file_bytes(in("after.vs6")), before);
}

TEST_F(PlotEditing, EveryKindOfEditMarksThePlotModified)
{
    struct edit_case {
        const char* what;
        std::function<void(editor_rig&, TVSBase* focused)> edit;
    };
    // The mouse cases depend on the rectangle set up in the loop: (10, 30) is on its left edge and
    // moves it, while (50, 50) is its top right handle and resizes it. The undo case clears the
    // flag after its edit, so that only the undo can set it again.
    const edit_case cases[] = {
        {"move", [](editor_rig& r, TVSBase*) { r.drag(pixel(10, 30), pixel(20, 30)); }},
        {"resize", [](editor_rig& r, TVSBase*) { r.drag(pixel(50, 50), pixel(60, 60)); }},
        {"properties", [](editor_rig& r, TVSBase*) { r.editor->properties(); }},
        {"nudge", [](editor_rig& r, TVSBase*) { r.editor->key_down(edit_key::down); }},
        {"hide", [](editor_rig& r, TVSBase*) { r.editor->hide(); }},
        {"send to back", [](editor_rig& r, TVSBase*) { r.editor->send_to_back(); }},
        {"bring to front", [](editor_rig& r, TVSBase*) { r.editor->bring_to_front(); }},
        {"delete", [](editor_rig& r, TVSBase*) { r.editor->delete_selection(); }},
        {"change layer", [](editor_rig& r, TVSBase*) {
             r.model.plot.AddLayer(9, "Other", false, true);
             // The callback stands in for the layer dialog: it puts the chosen layer's id in the
             // last argument and returns true to confirm.
             change_layer(r.model, [](const std::vector<layer_entry>&, int, int32_t& id) {
                 id = 9;
                 return true;
             });
         }},
        {"new layer", [](editor_rig& r, TVSBase*) { new_layer(r.model); }},
        {"rename layer", [](editor_rig& r, TVSBase*) { rename_layer(r.model, 0, "Base"); }},
        {"hide layer", [](editor_rig& r, TVSBase*) { set_layer_visible(r.model, 0, false); }},
        {"make all visible", [](editor_rig& r, TVSBase*) { make_all_visible(r.model); }},
        {"draw", [](editor_rig& r, TVSBase*) {
             r.editor->choose_kind(tool_button::point_types, kind_circle);
             r.drag(pixel(200, 200), pixel(210, 200));
         }},
        {"undo", [](editor_rig& r, TVSBase*) {
             r.editor->properties();
             r.model.modified = false;
             r.editor->undo();
         }},
    };
    for (const edit_case& c : cases) {
        editor_rig rig;
        TVSRectangle* r = rig.rectangle(10, 10, 50, 50);
        rig.rectangle(100, 100, 120, 120);
        rig.editor->set_selection(r, true);
        // Cleared after the setup, so that a set flag can only come from the edit under test.
        rig.model.modified = false;
        c.edit(rig, r);
        EXPECT_TRUE(rig.model.modified) << c.what;
    }
    // Selecting is no edit.
    editor_rig rig;
    TVSRectangle* r = rig.rectangle(10, 10, 50, 50);
    rig.click(pixel(10, 30));
    rig.editor->select_all();
    // Starts on empty ground and encloses the rectangle, so it is a rubber band and not a move.
    rig.drag(pixel(0, 200), pixel(200, 0));
    EXPECT_EQ(rig.model.focused, r);
    EXPECT_FALSE(rig.model.modified);
}

// The status panel's position is what a person reads: six decimals with
// the locale's decimal separator.
TEST_F(PlotEditing, ThePositionPanelFollowsTheLocale)
{
    // The separators are global to the program, so they are saved here and restored at the end;
    // otherwise later tests would format numbers with a comma.
    const locale_separators saved = current_locale_separators();
    // The first separator of each pair is the decimal one. Six digits follow it even for a whole
    // pixel position.
    for (const auto& [seps, text] : {std::pair{locale_separators{".", ","}, "X = 123.000000  Y = 20.000000"},
                                     std::pair{locale_separators{",", "."}, "X = 123,000000  Y = 20,000000"}}) {
        set_locale_separators(seps);
        editor_rig rig;
        rig.move(pixel(123, 20));
        EXPECT_EQ(rig.editor->position_text(), text);
    }
    set_locale_separators(saved);
}

TEST_F(PlotEditing, PanAndZoomMoveTheView)
{
    editor_rig rig;
    rig.editor->pan_toggle();
    rig.down(pixel(100, 100));
    rig.move(pixel(130, 90));
    // The offset is in image pixels, where y grows downward: going from world y 100 to 90 moves
    // the mouse 10 pixels down, hence +10.
    EXPECT_EQ(rig.editor->pan_offset(), (image_pixel{30, 10}));
    rig.up(pixel(130, 90));
    // The plot follows the mouse: the window moves the other way.
    EXPECT_DOUBLE_EQ(rig.model.view.x_min, -30);
    EXPECT_DOUBLE_EQ(rig.model.view.y_min, 10);
    EXPECT_EQ(rig.model.mode, mode_pan);

    editor_rig zoom;
    zoom.editor->zoom_toggle();
    // The box is square while the image is 400 by 300, so the two shapes cannot match. The checks
    // are on the lower left corner, which lands on the box's own corner at (100, 100).
    zoom.drag(pixel(100, 200), pixel(200, 100));
    EXPECT_NEAR(zoom.model.view.x_min, 100, 1e-9);
    EXPECT_NEAR(zoom.model.view.y_min, 100, 1e-9);
}

TEST_F(PlotEditing, ClipWithTheMouse)
{
    editor_rig rig;
    std::vector<world_rect> clipped;
    plot_editor_host host;
    // The editor only reports the rectangle through this callback and leaves the clipping to its
    // host, so the test can collect what it is given.
    host.clip_to = [&](const world_rect& r) { clipped.push_back(r); };
    plot_editor e(rig.model, host);
    e.set_image(width, height, ppi);
    e.clip_toggle();
    EXPECT_EQ(rig.model.mode, mode_clip);
    e.mouse_down(pixel(10, 10), false);
    // The release has the same x as the press, so the width is 0. The host must not be called, a
    // message appears instead, and the mode falls back to Edit, which is why Clip has to be
    // switched on again below.
    e.mouse_up(pixel(10, 60), false);
    EXPECT_TRUE(clipped.empty());
    ASSERT_EQ(messages->texts().size(), 1u);
    EXPECT_EQ(messages->texts()[0], "Clipping rectangle's width and height must be greater than 0.");
    EXPECT_EQ(rig.model.mode, mode_edit);
    e.clip_toggle();
    e.mouse_down(pixel(50, 10), false);
    e.mouse_up(pixel(10, 60), false);
    ASSERT_EQ(clipped.size(), 1u);
    // Dragged from bottom right to top left, the corners are still handed over in order: left 10,
    // top 60, right 50, bottom 10.
    EXPECT_EQ(clipped[0], (world_rect{10, 60, 50, 10}));
    EXPECT_EQ(rig.model.mode, mode_edit);
}

} // namespace
