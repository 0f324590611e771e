// Drawing new objects in the plot window's editor: the geometry each kind
// gets from the mouse, the click without a drag, polyline vertices and
// their double click, the style defaults read and written, property
// dialogs that decide, legends from the lookup rows, the hidden-layer
// question, and what the saved plot holds as the outside decoder
// (tests/plotfile/decode_plot.py) reads it.
#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>

#include <cmath>

#include "core/global_obj.h"
#include "platform/database.h"
#include "tests/support/test_env.h"
#include "core/message_box.h"
#include "plotfile/table_objects.h"
#include "plotfile/text_object.h"
#include "tests/plotwindow/plot_editor_rig.h"

using namespace plot_editor_test;

namespace {

// Exact comparison works because these rigs map one pixel to one world unit, so whole pixels give
// whole coordinates.
void expect_point(const xy_point& actual, double x, double y, const std::string& what = "")
{
    EXPECT_DOUBLE_EQ(actual.x, x) << what;
    EXPECT_DOUBLE_EQ(actual.y, y) << what;
}

// Drives the editor through its tools and mouse handlers, as a user would, and hands back the
// resulting object for its fields to be checked.
struct PlotDrawing : editor_fixture {
    // Draws one object of the kind by a drag between two world points.
    TVSBase* draw(editor_rig& rig, uint8_t kind, image_pixel from, image_pixel to)
    {
        // Circle, symbol and text are picked by name before the range test. After that the numeric
        // order of the kind constants counts: those up to kind_rectangle belong to the line button
        // and the higher ones to the insert button. A new kind has to fit that order or be named
        // here.
        const tool_button button = kind == kind_circle || kind == kind_symbol || kind == kind_text
                                       ? tool_button::point_types
                                   : kind <= kind_rectangle ? tool_button::line_types
                                                            : tool_button::insert;
        // Choosing the current kind a second time switches back to Edit, so the tool is chosen
        // only when it changes. This lets a test draw several objects of one kind in a row.
        if (rig.model.kind != kind) rig.editor->choose_kind(button, kind);
        const int before = rig.model.plot.Count();
        rig.drag(from, to);
        // A cancelled dialog leaves the count unchanged, and Last() would then hand back an older
        // object. Null tells the caller that nothing was added. The plot keeps ownership of the
        // object.
        return rig.model.plot.Count() > before ? rig.model.plot.Last() : nullptr;
    }
};

// Reads a saved plot with a separate Python program, so a mistake shared by the plot writer and
// reader would not hide itself. A failure is recorded with ADD_FAILURE, since ASSERT cannot be
// used in a function that returns a value, and an empty object is returned.
QJsonObject decode_with_python(const std::string& plot)
{
    QProcess python;
    python.start("/usr/bin/python3",
                 {QString::fromStdString(plot_window_test::source_root() + "tests/plotfile/decode_plot.py"),
                  QString::fromStdString(plot)});
    // waitForFinished is false both after 60 seconds and when the program did not start; the exit
    // code is looked at only once the process has ended.
    if (!python.waitForFinished(60000) || python.exitCode() != 0) {
        ADD_FAILURE() << "decode_plot.py failed: " << python.readAllStandardError().toStdString();
        return {};
    }
    return QJsonDocument::fromJson(python.readAllStandardOutput()).object();
}

TEST(PlotDrawingFormulas, GridIntervals)
{
    struct interval_case {
        double size, interval;
    };
    // The values fit 10 to the power of log10(size / 5) truncated towards zero. For 300: 60, 1.78,
    // 1, so 10. For 0.3: 0.06, -1.22, -1, so 0.1. Truncation is why 3 and 4.9 still give 1, while
    // 50 is the first size to give 10. Zero has no logarithm and gets 1.
    const interval_case cases[] = {
        {300, 10}, {3, 1}, {0.3, 0.1}, {50, 10}, {49.9, 1}, {5, 1}, {4.9, 1}, {5000, 1000}, {0.04, 0.01}, {0, 1},
    };
    for (const interval_case& c : cases) EXPECT_DOUBLE_EQ(grid_interval(c.size), c.interval) << c.size;
}

TEST(PlotDrawingFormulas, ScalebarAxis)
{
    struct axis_case {
        double x1, y1, x2, y2;
        bool along_x;
    };
    // The longer side wins, measured without its sign: (-10, 10) is a tie and goes along x. Ties
    // choose x, and so does a drag of no length at all.
    const axis_case cases[] = {
        {0, 0, 10, 3, true},  {0, 0, 3, 10, false}, {0, 0, 10, 10, true}, {0, 0, -10, 10, true},
        {5, 5, 5, -1, false}, {5, 5, 4, 5, true},   {0, 0, 0, 0, true},
    };
    for (const axis_case& c : cases)
        EXPECT_EQ(scalebar_along_x(c.x1, c.y1, c.x2, c.y2), c.along_x) << c.x2 << "," << c.y2;
}

TEST_F(PlotDrawing, AClickWithoutADragReaches2PercentOfTheImage)
{
    // 2 % of 400 by 300 pixels: 8 right and 6 down, one world unit a pixel.
    struct click_case {
        uint8_t kind;
        std::function<void(TVSBase&)> check;
    };
    // With offsets of 8 and 6 the circle's radius is sqrt(64 + 36) = 10. A symbol grows both ways
    // from its centre, hence 16 by 12. World y points up, so 6 pixels down ends at y = 94. The
    // casts rely on the kind passed to draw having fixed the class.
    const click_case cases[] = {
        {kind_circle, [](TVSBase& o) { EXPECT_DOUBLE_EQ(static_cast<TVSCircle&>(o).Radius, 10); }},
        {kind_symbol,
         [](TVSBase& o) {
             EXPECT_DOUBLE_EQ(static_cast<TVSSymbol&>(o).Width, 16);
             EXPECT_DOUBLE_EQ(static_cast<TVSSymbol&>(o).Height, 12);
         }},
        {kind_line,
         [](TVSBase& o) {
             ASSERT_EQ(o.Count, 2);
             EXPECT_DOUBLE_EQ(o.GetPoint(1).x, 108);
             EXPECT_DOUBLE_EQ(o.GetPoint(1).y, 94);
         }},
        {kind_rectangle,
         [](TVSBase& o) {
             EXPECT_EQ(o.Bounds, (world_rect{100, 100, 108, 94}));
         }},
    };
    for (const click_case& c : cases) {
        editor_rig rig;
        TVSBase* o = draw(rig, c.kind, pixel(100, 100), pixel(100, 100));
        // The check dereferences the object, so a click that created nothing must end the test
        // here.
        ASSERT_NE(o, nullptr) << int(c.kind);
        c.check(*o);
    }
}

TEST_F(PlotDrawing, CornerKindsOrderTheirCorners)
{
    for (uint8_t kind : {kind_rectangle, kind_grid, kind_text_table, kind_lithology_legend}) {
        // The same box is dragged in opposite directions in two separate editors. Both must store
        // the top left corner as point 0 and the bottom right as point 1, so later code can rely
        // on the order whatever way the mouse went.
        editor_rig a, b;
        TVSBase* one = draw(a, kind, pixel(150, 20), pixel(40, 120));
        TVSBase* other = draw(b, kind, pixel(40, 120), pixel(150, 20));
        ASSERT_TRUE(one && other) << int(kind);
        ASSERT_EQ(one->Count, 2);
        for (TVSBase* o : {one, other}) {
            expect_point(o->GetPoint(0), 40, 120, std::to_string(int(kind)));
            expect_point(o->GetPoint(1), 150, 20, std::to_string(int(kind)));
        }
    }
}

TEST_F(PlotDrawing, GeometryOfEachKind)
{
    editor_rig rig;
    // The drag is 100 wide and 40 high, so the bar runs along x and takes its values from the x
    // coordinates, 10 and 110.
    auto* bar = static_cast<TVSScalebar*>(draw(rig, kind_scalebar, pixel(10, 10), pixel(110, 50)));
    ASSERT_NE(bar, nullptr);
    EXPECT_DOUBLE_EQ(bar->Value1, 10);
    EXPECT_DOUBLE_EQ(bar->Value2, 110);
    EXPECT_DOUBLE_EQ(bar->ReferenceLength, 500);  // the 400 by 300 window's diagonal
    // Here the height of 200 beats the width of 20, so the values are the y coordinates.
    auto* upright = static_cast<TVSScalebar*>(draw(rig, kind_scalebar, pixel(10, 10), pixel(30, 210)));
    EXPECT_DOUBLE_EQ(upright->Value1, 10);
    EXPECT_DOUBLE_EQ(upright->Value2, 210);
    // Width and height are both 50, and the tie goes to x. Starting at (10, 20) makes the outcome
    // visible: along y the values would be 20 and 70.
    auto* diagonal = static_cast<TVSScalebar*>(draw(rig, kind_scalebar, pixel(10, 20), pixel(60, 70)));
    EXPECT_DOUBLE_EQ(diagonal->Value1, 10);
    EXPECT_DOUBLE_EQ(diagonal->Value2, 60);

    // Sides of 300 and 100 both give a minor spacing of 10, and the major spacing is five times
    // that.
    auto* grid = static_cast<TVSGrid*>(draw(rig, kind_grid, pixel(0, 0), pixel(300, 100)));
    ASSERT_NE(grid, nullptr);
    EXPECT_DOUBLE_EQ(grid->XMinorSpacing, 10);
    EXPECT_DOUBLE_EQ(grid->XMajorSpacing, 50);
    EXPECT_DOUBLE_EQ(grid->YMinorSpacing, 10);
    EXPECT_DOUBLE_EQ(grid->YMajorSpacing, 50);

    // Stands in for the property dialog: it edits the new object in place, and returning true
    // confirms it. Returning false would cancel the drawing.
    rig.dialog = [](TVSBase& o) {
        static_cast<TVsText&>(o).Text = "Well A";
        return true;
    };
    auto* text = static_cast<TVsText*>(draw(rig, kind_text, pixel(50, 200), pixel(70, 230)));
    ASSERT_NE(text, nullptr);
    // The text height comes from the vertical part of the drag, 230 - 200, and the anchor stays at
    // the point where the button went down.
    EXPECT_NEAR(text->TextHeight, 30, 1e-9);
    EXPECT_EQ(text->Text, "Well A");
    expect_point(text->GetPoint(0), 50, 200);
}

TEST_F(PlotDrawing, ADoubleClickedPolylineKeepsExactlyItsVertices)
{
    for (uint8_t kind : {kind_polyline, kind_polygon}) {
        editor_rig rig;
        rig.editor->choose_kind(tool_button::line_types, kind);
        const image_pixel clicks[] = {pixel(10, 10), pixel(100, 10), pixel(100, 80)};
        rig.click(clicks[0]);
        // While vertices are being collected the object lives in the editor and not in the plot,
        // so the plot's count stays 0 until the line is finished.
        EXPECT_EQ(rig.model.plot.Count(), 0);
        ASSERT_NE(rig.editor->object_under_construction(), nullptr);
        EXPECT_EQ(rig.editor->object_under_construction()->Count, 1);
        rig.click(clicks[1]);
        // The rubber line follows the mouse from the last vertex.
        rig.move(pixel(150, 150));
        // The rubber line's fixed end stays at the second click although the mouse has moved on.
        EXPECT_EQ(rig.editor->start_pixel(), clicks[1]);
        rig.double_click(clicks[2]);
        ASSERT_EQ(rig.model.plot.Count(), 1) << int(kind);
        TVSBase* o = rig.model.plot.GetItem(0);
        // Three vertices and not four: the two presses of the double click fall on one spot and
        // must add a single point.
        ASSERT_EQ(o->Count, 3) << int(kind);
        expect_point(o->GetPoint(0), 10, 10);
        expect_point(o->GetPoint(1), 100, 10);
        expect_point(o->GetPoint(2), 100, 80);
        EXPECT_EQ(rig.editor->object_under_construction(), nullptr);
        // The tool remains chosen after the line is finished, so the next click can start another
        // one.
        EXPECT_TRUE(rig.editor->new_object_pending);
        EXPECT_EQ(rig.model.mode, mode_draw);
    }
    // Enter finishes, Escape discards.
    editor_rig rig;
    rig.editor->choose_kind(tool_button::line_types, kind_polyline);
    rig.click(pixel(10, 10));
    rig.click(pixel(50, 10));
    rig.editor->key_down(edit_key::enter);
    ASSERT_EQ(rig.model.plot.Count(), 1);
    EXPECT_EQ(rig.model.plot.GetItem(0)->Count, 2);
    // No tool is chosen again here, since Enter left the editor in Draw. Escape then throws away
    // both vertices and returns to Edit; the single undo state is that of the finished line.
    rig.click(pixel(10, 100));
    rig.click(pixel(50, 100));
    rig.editor->key_down(edit_key::escape);
    EXPECT_EQ(rig.model.plot.Count(), 1);
    EXPECT_EQ(rig.model.mode, mode_edit);
    EXPECT_EQ(rig.model.undo_files.size(), 1u);
}

TEST_F(PlotDrawing, StyleDefaultsWithNoFileAndAfterADialog)
{
    // The values below are the built-in defaults only as long as no defaults file exists, so this
    // is checked before an editor can write one.
    ASSERT_FALSE(std::filesystem::exists(in("VskDefaults.ini")));
    editor_rig rig;
    auto* c = static_cast<TVSCircle*>(draw(rig, kind_circle, pixel(100, 100), pixel(120, 100)));
    ASSERT_NE(c, nullptr);
    EXPECT_TRUE(c->Filled);
    EXPECT_EQ(c->Background, 16711680);
    EXPECT_TRUE(c->Border);
    EXPECT_EQ(c->BorderStyle.style, 0);
    EXPECT_EQ(c->BorderStyle.width, 1);
    EXPECT_EQ(c->BorderStyle.colour, 0);
    // The finished object wrote its style.
    EXPECT_TRUE(std::filesystem::exists(in("VskDefaults.ini")));
    // The fallback passed to ReadInteger is 0, so this number can only have come from the store.
    EXPECT_EQ(plot_defaults_store->ReadInteger("TVSCircle", "Background", 0), 16711680);

    // A text whose dialog sets the angle to 0: the next text, in another
    // window, starts with angle 0.
    rig.dialog = [](TVSBase& o) {
        static_cast<TVsText&>(o).Angle = 0;
        static_cast<TVsText&>(o).Text = "A";
        return true;
    };
    ASSERT_NE(draw(rig, kind_text, pixel(10, 10), pixel(10, 30)), nullptr);
    // A second editor with a plot of its own: the angle can reach it only through the shared style
    // defaults.
    editor_rig other;
    // Starts at -1, so a dialog that did not run would fail the check for 0.
    double angle = -1;
    other.dialog = [&](TVSBase& o) {
        angle = static_cast<TVsText&>(o).Angle;
        return false;
    };
    EXPECT_EQ(draw(other, kind_text, pixel(10, 10), pixel(10, 30)), nullptr);
    EXPECT_EQ(angle, 0);
    // The cancelled text left nothing behind.
    EXPECT_TRUE(other.model.undo_files.empty());
    EXPECT_EQ(other.model.plot.Count(), 0);
    EXPECT_FALSE(other.model.modified);
}

TEST_F(PlotDrawing, LegendsFromTheLookupRows)
{
    // The project's lookup tables: lithology rows out of name order with
    // one not shown in legends, stratigraphy out of G-Value order, an
    // empty hydro-stratigraphy table and no well construction table.
    db_connection db;
    ASSERT_TRUE(db.open(test_env::make_folder("legend_project") + "project.sqlite", db_connection::open_mode::create));
    for (const char* table : {"LithType", "StratType", "HydroStratType"})
        ASSERT_TRUE(db.execute(std::string("CREATE TABLE ") + table +
                               " (Name TEXT, [G-Value] REAL, PatternTypeId INTEGER, PatternSize REAL, "
                               "PatternThick INTEGER, Foreground INTEGER, Background INTEGER, ShowInLegend INTEGER)"));
    // The values follow the column order of the table above. Sand comes first in the table and
    // Clay last, so a legend in insertion order would fail, and Hidden has ShowInLegend 0 and must
    // be left out.
    ASSERT_TRUE(db.execute("INSERT INTO LithType VALUES ('Sand', 2, 3, 2.0, 1, 0, 65535, 1), "
                           "('Hidden', 3, 5, 1, 1, 0, 0, 0), ('Clay', 1, 12, 1.5, 2, 255, 16777215, 1)"));
    ASSERT_TRUE(db.execute("INSERT INTO StratType VALUES ('Upper', 20, 1, 1, 1, 0, 255, 1), "
                           "('Lower', 10, 2, 1, 1, 0, 65280, 1)"));
    // The legend code finds its tables through this global connection, so it has to be set before
    // drawing and cleared again while db still exists.
    set_project_connection(&db);
    // Stored pattern-legend defaults do not change the title.
    plot_defaults_store->WriteString("TVSPatternLegend", "Title", "Stored");
    struct legend_case {
        uint8_t kind;
        const char* title;
        int rows;
    };
    // Well Construction has no table at all and Hydro-Stratigraphy an empty one. Both must still
    // produce a legend with its title and no rows.
    const legend_case cases[] = {{kind_lithology_legend, "Lithology", 2},
                                 {kind_stratigraphy_legend, "Stratigraphy", 2},
                                 {kind_well_legend, "Well Construction", 0},
                                 {kind_hydro_strat_legend, "Hydro-Stratigraphy", 0}};
    editor_rig rig;
    for (const legend_case& c : cases) {
        auto* legend = static_cast<TVSPatternLegend*>(draw(rig, c.kind, pixel(10, 200), pixel(110, 100)));
        ASSERT_NE(legend, nullptr);
        EXPECT_EQ(legend->Title, c.title);
        auto* rows = dynamic_cast<TPatLegendList*>(legend->Rows.get());
        ASSERT_NE(rows, nullptr);
        EXPECT_EQ(rows->Count(), c.rows) << c.title;
        // The count check above does not stop the test, so rows are read by index only when the
        // expected number is there.
        if (c.kind == kind_lithology_legend && c.rows == rows->Count()) {
            EXPECT_EQ(rows->Get(0).name.str(), "Clay") << "by name";
            EXPECT_EQ(rows->Get(0).pattern, 12);
            EXPECT_EQ(rows->Get(0).foreground, 255);
            EXPECT_EQ(rows->Get(1).name.str(), "Sand");
            EXPECT_EQ(rows->Get(1).background, 65535);
            EXPECT_DOUBLE_EQ(rows->Get(1).density, 2.0);
        }
        if (c.kind == kind_stratigraphy_legend && c.rows == rows->Count()) {
            EXPECT_EQ(rows->Get(0).name.str(), "Lower") << "by G-Value";
            EXPECT_EQ(rows->Get(1).name.str(), "Upper");
        }
    }
    // Cleared before db is destroyed at the end of the test, or the global would be left pointing
    // at a dead object.
    set_project_connection(nullptr);
}

TEST_F(PlotDrawing, DrawingOnAHiddenLayerAsks)
{
    for (dialog_result answer : {dialog_result::no, dialog_result::yes}) {
        editor_rig rig;
        // The two flags make layer 5 the current one and hide it, which is why the new circle
        // lands there and the question comes up.
        rig.model.plot.AddLayer(5, "Top", true, false);
        messages->answer = answer;
        // The message recorder outlives one turn of the loop, so the first question must be
        // cleared for the count of one to hold in the second.
        messages->questions.clear();
        TVSBase* c = draw(rig, kind_circle, pixel(100, 100), pixel(110, 100));
        // The circle is added whichever answer is given; the answer decides only whether the layer
        // is shown.
        ASSERT_NE(c, nullptr);
        EXPECT_EQ(c->Layer, 5);
        ASSERT_EQ(messages->questions.size(), 1u);
        EXPECT_EQ(messages->questions[0].text, "Do you want to make the current layer visible?");
        // Visibility is held twice, as the check mark in the layer tree and in the plot itself,
        // and both must follow the answer.
        EXPECT_EQ(rig.model.layers.node(rig.model.layers.selected()).checked, answer == dialog_result::yes);
        EXPECT_EQ(rig.model.plot.LayerVisible(5), answer == dialog_result::yes);
    }
}

TEST_F(PlotDrawing, NewObjectsAreSavedAsTheDecoderReadsThem)
{
    editor_rig rig;
    // Called for objects of several classes, so it casts first and fills in the text only where
    // there is one. Returning true confirms the others unchanged.
    rig.dialog = [](TVSBase& o) {
        if (auto* t = dynamic_cast<TVsText*>(&o)) t->Text = "Label";
        return true;
    };
    draw(rig, kind_circle, pixel(50, 50), pixel(80, 90));
    draw(rig, kind_rectangle, pixel(150, 20), pixel(40, 120));
    draw(rig, kind_line, pixel(5, 5), pixel(200, 100));
    draw(rig, kind_grid, pixel(0, 0), pixel(300, 100));
    draw(rig, kind_scalebar, pixel(10, 250), pixel(210, 260));
    draw(rig, kind_text, pixel(20, 200), pixel(20, 215));
    ASSERT_EQ(rig.model.plot.Count(), 6);
    ASSERT_FALSE(rig.model.save_to(in("drawn.vs6")).failed());
    const QJsonObject decoded = decode_with_python(in("drawn.vs6"));
    // A script error appears in the "error" field, which is null on success. The empty object
    // returned after a failed run has no such key, and Qt reports a missing key as undefined and
    // not null, so this stops that case too.
    ASSERT_TRUE(decoded["error"].isNull()) << decoded["error"].toString().toStdString();
    std::map<int, QJsonObject> by_type;
    // Records are keyed by type number, and a later record of one type would replace an earlier
    // one. That does no harm here because each kind is drawn once.
    for (const QJsonValue& r : decoded["records"].toArray()) by_type[r["type"].toInt()] = r["fields"].toObject();
    // Reading an absent type through the map would insert an empty object whose numbers read as 0,
    // so presence is checked before the values.
    ASSERT_TRUE(by_type.count(38) && by_type.count(49) && by_type.count(43) && by_type.count(46) &&
                by_type.count(40) && by_type.count(37));
    // The circle was dragged 30 across and 40 up, which makes the radius sqrt(900 + 1600) = 50.
    // The rectangle was dragged from right to left, and the file still holds ordered limits.
    EXPECT_DOUBLE_EQ(by_type[38]["radius"].toDouble(), 50);
    EXPECT_DOUBLE_EQ(by_type[38]["x"].toDouble(), 50);
    EXPECT_DOUBLE_EQ(by_type[49]["x_min"].toDouble(), 40);
    EXPECT_DOUBLE_EQ(by_type[49]["y_min"].toDouble(), 20);
    EXPECT_DOUBLE_EQ(by_type[49]["x_max"].toDouble(), 150);
    EXPECT_DOUBLE_EQ(by_type[49]["y_max"].toDouble(), 120);
    EXPECT_DOUBLE_EQ(by_type[43]["x2"].toDouble(), 200);
    EXPECT_DOUBLE_EQ(by_type[43]["y2"].toDouble(), 100);
    EXPECT_DOUBLE_EQ(by_type[40]["start_value"].toDouble(), 10);
    EXPECT_DOUBLE_EQ(by_type[40]["end_value"].toDouble(), 210);
    EXPECT_DOUBLE_EQ(by_type[46]["minor_x_spacing"].toDouble(), 10);
    EXPECT_DOUBLE_EQ(by_type[46]["major_x_spacing"].toDouble(), 50);
    EXPECT_DOUBLE_EQ(by_type[46]["minor_y_spacing"].toDouble(), 10);
    EXPECT_DOUBLE_EQ(by_type[46]["major_y_spacing"].toDouble(), 50);
    EXPECT_DOUBLE_EQ(by_type[46]["x_max"].toDouble(), 300);
    EXPECT_EQ(by_type[37]["text"].toString(), "Label");
    // The text was dragged straight up from y = 200 to 215, so its height is 15. The tolerance
    // allows for rounding in the height's conversion.
    EXPECT_NEAR(by_type[37]["height"].toDouble(), 15, 1e-9);
}

} // namespace
