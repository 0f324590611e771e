// The plot window edited through its own controls under the offscreen
// platform: every kind of new object drawn with the mouse through the
// Draw menu, a move, a resize, a vertex drag, a deletion, five undos, a
// new hidden layer, and the saved plot read back by the outside decoder
// (tests/plotfile/decode_plot.py) and the style defaults by python3's
// configparser. The property dialogs of the kinds that ask for one are
// answered by the test.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QBuffer>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMenuBar>
#include <QProcess>
#include <QKeyEvent>
#include <QFontInfo>
#include <QLabel>
#include <QStatusBar>
#include <QMouseEvent>
#include <QToolBar>
#include <QToolButton>
#include <QTreeWidget>

#include <map>

#include "core/global_obj.h"
#include "platform/database.h"
#include "plotfile/line_objects.h"
#include "plotfile/shape_objects.h"
#include "plotfile/table_objects.h"
#include "plotfile/text_object.h"
#include "plotwindow/plot_drawing.h"
#include "plotwindow/plot_editing.h"
#include "plotwindow/style_defaults.h"
#include "plotwindow/ui/plot_window.h"
#include "tests/plotwindow/plot_window_fixture.h"

using namespace plot_window_test;

namespace {

// The exit code and a 60 second limit decide success; a python3 that can't be started ends in the
// same branch. A failure is recorded without stopping the caller, which gets an empty object back,
// as it does when the output is not a JSON object. Callers therefore have to check a key they
// expect before relying on the result.
QJsonObject run_python(const QStringList& arguments)
{
    QProcess python;
    python.start("/usr/bin/python3", arguments);
    if (!python.waitForFinished(60000) || python.exitCode() != 0) {
        ADD_FAILURE() << "python3 failed: " << python.readAllStandardError().toStdString();
        return {};
    }
    return QJsonDocument::fromJson(python.readAllStandardOutput()).object();
}

// SetUp builds what the drawing tools ask for (dialog answers, legend tables, a project
// connection) before it shows an empty window. The gesture helpers then send events straight to
// the image control, so a test can check the model right after a call.
struct PlotWindowEditing : plot_window_fixture {
    db_connection legend_db;
    // Stays null if an ASSERT in SetUp fails before the window is shown; TearDown still runs then,
    // and deleting null does nothing.
    TVS2DFrm* w = nullptr;
    // Milliseconds, handed to the editor in place of real time, so that a double click depends on
    // the test's own steps and not on the speed of the machine.
    int64_t clock = 100000;
    // Class names in the order in which the property editors were called.
    std::vector<std::string> dialogs;

    void SetUp() override
    {
        plot_window_fixture::SetUp();
        plot_defaults_store = std::make_unique<TIniDefaults>();
        for (const char* name : {"TVsText", "TVSTextTable", "TVSColorLegend", "TVSRaster"})
            register_property_editor(name, [this](TVSBase& o, TVS2DFrm*) {
                // Recorded before the casts, so that TVSColorLegend, which has no branch of its
                // own below, is noted too.
                dialogs.push_back(o.ClassName());
                // What the dialogs would give: a text, a table row, an image.
                if (auto* t = dynamic_cast<TVsText*>(&o)) t->Text = "Label";
                if (auto* t = dynamic_cast<TVSTextTable*>(&o))
                    if (auto* rows = dynamic_cast<TTextTableList*>(t->Rows.get())) rows->AddRow("Well", "A-1");
                if (auto* r = dynamic_cast<TVSRaster*>(&o)) {
                    // Image receives an encoded PNG file, not raw pixels; the picture is written
                    // to memory first so that no file is needed. The conversion to std::string
                    // goes by length and keeps zero bytes.
                    QImage picture(4, 4, QImage::Format_RGB32);
                    picture.fill(Qt::red);
                    QByteArray bytes;
                    QBuffer buffer(&bytes);
                    buffer.open(QIODevice::WriteOnly);
                    picture.save(&buffer, "PNG");
                    r->Image = bytes.toStdString();
                    r->FileName = "red.png";
                }
                return true;
            });
        settings_store->write_string("TABLES", "COLOR_NAME_TABLE", source_root() + "System/color_names.tab");
        // One row in each lookup table of the legends, named after it.
        ASSERT_TRUE(legend_db.open(test_env::make_folder("legend_project") + "project.sqlite",
                                   db_connection::open_mode::create));
        for (const uint8_t kind : {kind_lithology_legend, kind_stratigraphy_legend, kind_well_legend,
                                   kind_hydro_strat_legend}) {
            const std::string table = kind == kind_lithology_legend      ? "LithType"
                                      : kind == kind_stratigraphy_legend ? "StratType"
                                      : kind == kind_well_legend         ? "WellConstructionType"
                                                                         : "HydroStratType";
            // The brackets are needed because a bare hyphen in a column name would be read as a
            // minus sign.
            ASSERT_TRUE(legend_db.execute("CREATE TABLE " + table +
                                          " (Name TEXT, [G-Value] REAL, PatternTypeId INTEGER, PatternSize REAL, "
                                          "PatternThick INTEGER, Foreground INTEGER, Background INTEGER, "
                                          "ShowInLegend INTEGER)"));
            // The values follow the column order: G-Value 1, pattern 4 at size 1.0 and thickness
            // 1, foreground 0, background 16777215 (0xFFFFFF) and ShowInLegend 1. The title stands
            // between single quotes, so a legend title with an apostrophe would break the
            // statement.
            ASSERT_TRUE(legend_db.execute("INSERT INTO " + table + " VALUES ('Row of " + legend_title(kind) +
                                          "', 1, 4, 1.0, 1, 0, 16777215, 1)"));
        }
        set_project_connection(&legend_db);
        w = show_plot_window("", 0.9, 0.9, 1.0, false);
        settle();
        w->activateWindow();
        // Activation arrives through the event loop, so it is waited for, at most 50 rounds.
        // Running out of rounds is not a failure here.
        for (int i = 0; i < 50 && !w->isActiveWindow(); ++i) settle();
        w->editor().set_clock([this] { return clock; });
    }
    void TearDown() override
    {
        // The window goes first, while the clock its editor reads and the connection it was given
        // still exist. The editors capture this fixture and legend_db is its member, so both are
        // taken out of the global registrations before the fixture is destroyed.
        delete w;
        for (const char* name : {"TVsText", "TVSTextTable", "TVSColorLegend", "TVSRaster"})
            register_property_editor(name, nullptr);
        set_project_connection(nullptr);
        plot_defaults_store.reset();
        plot_window_fixture::TearDown();
    }
    static void settle()
    {
        // Several passes, because handling one event can post others.
        for (int i = 0; i < 5; ++i) QCoreApplication::processEvents();
    }
    // Uses the view as it is at the time of the call, so a result must not be kept across a zoom
    // or a resize. The position is rounded to whole pixels, which is why the tests compare world
    // coordinates with a tolerance of 0.5.
    QPoint pixel(double x, double y) const
    {
        const plot_view& v = w->model().view;
        // The editor's world point of a pixel is one pixel off the
        // renderer's (world_x takes one off): add it back.
        return {v.pixel_x(x, w->pixels_per_inch()) + 1, v.pixel_y(y, w->pixels_per_inch())};
    }
    // The mouse events the image control gets from the platform.
    void send(QEvent::Type type, QPoint p, Qt::MouseButton button, Qt::MouseButtons buttons)
    {
        QMouseEvent e(type, QPointF(p), QPointF(w->image_control()->mapToGlobal(p)), button, buttons,
                      Qt::NoModifier);
        // sendEvent delivers before it returns and does not take ownership, so an event on the
        // stack is fine and its effects can be checked at once.
        QCoreApplication::sendEvent(w->image_control(), &e);
    }
    void press(QPoint p) { send(QEvent::MouseButtonPress, p, Qt::LeftButton, Qt::LeftButton); }
    // A move is caused by no button, but the left one is reported as held; that is what tells a
    // drag from a plain hover.
    void move(QPoint p) { send(QEvent::MouseMove, p, Qt::NoButton, Qt::LeftButton); }
    // The release; the clock moves on a second, so that the next gesture
    // is no double click.
    void release(QPoint p)
    {
        release_now(p);
        clock += 1000;
    }
    // The held buttons are those after the event, hence none. The clock stands still here, which
    // lets a test place a second press within the double click time.
    void release_now(QPoint p) { send(QEvent::MouseButtonRelease, p, Qt::LeftButton, Qt::NoButton); }
    void key(int k)
    {
        QKeyEvent e(QEvent::KeyPress, k, Qt::NoModifier);
        QCoreApplication::sendEvent(w->image_control(), &e);
    }
    void click(QPoint p)
    {
        press(p);
        release(p);
    }
    void drag(QPoint from, QPoint to)
    {
        press(from);
        // The move through the midpoint gives the gesture an intermediate position, as a real drag
        // has, before it reaches its end.
        move((from + to) / 2);
        move(to);
        release(to);
    }
    // Searches the menus depth first and returns the first match, or null. The caption has to
    // match exactly, with its & mark, and an entry that opens a submenu is passed over even if its
    // text is the same.
    QAction* item(const QString& caption)
    {
        // A std::function rather than auto, since the lambda calls itself by name.
        std::function<QAction*(const QList<QAction*>&)> find = [&](const QList<QAction*>& actions) -> QAction* {
            for (QAction* a : actions) {
                if (a->text() == caption && !a->menu()) return a;
                if (a->menu())
                    if (QAction* f = find(a->menu()->actions())) return f;
            }
            return nullptr;
        };
        return find(w->menuBar()->actions());
    }
    void trigger(const QString& caption)
    {
        QAction* a = item(caption);
        // The ASSERT leaves only this helper; the calling test goes on and has to notice the
        // missing effect itself.
        ASSERT_NE(a, nullptr) << caption.toStdString();
        a->trigger();
    }
};

// One long session in which each stage builds on the plot left by the one before, so the object
// counts run on: 16 drawn, 15 after the deletion, 15 after the undos, 16 with the circle on the
// new layer. Inserting or reordering a step changes the indexes and counts further down.
TEST_F(PlotWindowEditing, DrawEditUndoLayersAndSave)
{
    struct kind_step {
        const char* item;
        uint8_t kind;
    };
    // Keep these in ascending order from 1: the number serves as the expected kind, as the grid
    // cell and as the expected object count.
    const kind_step kinds[] = {
        {"&Circle", 1},     {"&Symbol", 2},     {"&Line", 3},        {"&Polyline", 4},
        {"Poly&gon", 5},    {"&Rectangle", 6},  {"&Text", 7},        {"&TextTable", 8},
        {"&Lithology Legend", 9},  {"St&ratigraphy Legend", 10}, {"&Color Legend", 11}, {"&Scalebar", 12},
        {"&Image", 13},     {"&Grid", 14},      {"&Well Construction Legend", 15},
        {"&Hydro-Stratigraphy Legend", 16},
    };
    plot_window_model& m = w->model();
    for (const kind_step& k : kinds) {
        trigger(k.item);
        ASSERT_EQ(m.mode, 5) << k.item;
        ASSERT_EQ(m.kind, k.kind) << k.item;
        // Lays the objects out in a grid of 4 columns, 25 units apart, each 15 units wide from an
        // offset of 3. Kind 6 gets column 5 % 4 = 1 and row 5 / 4 = 1, so it starts at (28, 28)
        // and ends at (43, 43). The positions used further down come from this formula.
        const double x0 = ((k.kind - 1) % 4) * 25 + 3, y0 = ((k.kind - 1) / 4) * 25 + 3;
        // Polylines and polygons are placed point by point and end with a double click. The third
        // point is pressed twice at the same spot with the clock only 100 ms further on, while the
        // other clicks lie a second apart. The repeated press must not add a point: the polyline
        // is checked for exactly 3 below.
        if (k.kind == 4 || k.kind == 5) {
            click(pixel(x0, y0));
            click(pixel(x0 + 15, y0));
            press(pixel(x0 + 15, y0 + 15));
            release_now(pixel(x0 + 15, y0 + 15));
            clock += 100;
            press(pixel(x0 + 15, y0 + 15));
            release(pixel(x0 + 15, y0 + 15));
        } else {
            drag(pixel(x0, y0), pixel(x0 + 15, y0 + 15));
        }
        ASSERT_EQ(m.plot.Count(), k.kind) << k.item;
        // Choosing the same tool again returns to Edit.
        trigger(k.item);
        EXPECT_EQ(m.mode, 3);
    }
    // Kinds 7, 8, 11 and 13, in drawing order; a tool that called its editor twice would show up
    // here as an extra entry.
    EXPECT_EQ(dialogs, (std::vector<std::string>{"TVsText", "TVSTextTable", "TVSColorLegend", "TVSRaster"}));
    EXPECT_TRUE(m.modified);
    EXPECT_EQ(w->status_text(), "Edit");

    // Move the rectangle (28..43 square) 5 units right by its left edge.
    auto* rect = dynamic_cast<TVSRectangle*>(m.plot.GetItem(5));
    ASSERT_NE(rect, nullptr);
    // A first click focuses the object; the drag that follows then starts on the focused
    // rectangle.
    click(pixel(28, 35));
    ASSERT_EQ(m.focused, rect);
    drag(pixel(28, 35), pixel(33, 35));
    EXPECT_NEAR(rect->Bounds.left, 33, 0.5);
    EXPECT_NEAR(rect->Bounds.right, 48, 0.5);
    // Resize it by its top-right handle.
    const double right = rect->Bounds.right, top = rect->Bounds.top;
    drag(pixel(right, top), pixel(right + 4, top + 4));
    EXPECT_NEAR(rect->Bounds.right, right + 4, 0.5);
    EXPECT_NEAR(rect->Bounds.top, top + 4, 0.5);
    // The left edge has to stay at 33, which tells a resize from another move.
    EXPECT_NEAR(rect->Bounds.left, 33, 0.5);

    // Drag the polyline's middle vertex in Edit Vertex mode.
    auto* poly = dynamic_cast<TVSPolyline*>(m.plot.GetItem(3));
    ASSERT_NE(poly, nullptr);
    ASSERT_EQ(poly->Count, 3);
    // The vertices are (78, 3), (93, 3) and (93, 18), so (85, 3) lies on the first segment, away
    // from both of its ends.
    click(pixel(85, 3));
    ASSERT_EQ(m.focused, poly);
    w->EditVertices1Click();
    EXPECT_EQ(m.mode, 4);
    EXPECT_EQ(w->status_text(), "Edit Vertex");
    drag(pixel(93, 3), pixel(96, 8));
    EXPECT_NEAR(poly->GetPoint(1).x, 96, 0.5);
    EXPECT_NEAR(poly->GetPoint(1).y, 8, 0.5);
    key(Qt::Key_Escape);
    EXPECT_EQ(m.mode, 3);

    // Delete the circle.
    TVSBase* circle = m.plot.GetItem(0);
    // The point where the drag that drew the circle began.
    click(pixel(3, 3));
    ASSERT_EQ(m.focused, circle);
    trigger("Delete");
    EXPECT_EQ(m.plot.Count(), 15);

    // Five undos: the deletion, the vertex, the resize, the move and the
    // last object drawn go back.
    for (int i = 0; i < 5; ++i) trigger("Undo");
    // Twenty edits were made, 16 drawings and 4 changes, yet the list is empty after five undos:
    // the test expects no more than the last five steps to be kept.
    EXPECT_TRUE(m.undo_files.empty());
    ASSERT_EQ(m.plot.Count(), 15);
    // The restored circle has to be back at index 0, not appended at the end. The objects are
    // fetched from the plot again rather than through the pointers taken before the undos.
    EXPECT_EQ(m.plot.GetItem(0)->ClassName(), std::string("TVSCircle"));
    EXPECT_NEAR(m.plot.GetItem(5)->Bounds.left, 28, 0.5);
    EXPECT_NEAR(m.plot.GetItem(5)->Bounds.right, 43, 0.5);
    EXPECT_NEAR(m.plot.GetItem(3)->GetPoint(1).x, 93, 0.5);
    EXPECT_NEAR(m.plot.GetItem(3)->GetPoint(1).y, 3, 0.5);

    // A new layer, hidden in the tree, gets a circle: the question is
    // answered No and the layer stays hidden.
    w->NewLayer1Click();
    ASSERT_EQ(m.layers.count(), 2);
    EXPECT_EQ(m.layers.node(1).name, "New Layer1");
    QTreeWidgetItem* node = w->layer_tree()->topLevelItem(1);
    ASSERT_NE(node, nullptr);
    // Changing the item's check state stands in for the user's click; the next check shows that
    // the model followed the tree.
    node->setCheckState(0, Qt::Unchecked);
    EXPECT_FALSE(m.layers.node(1).checked);
    // Set before the tool is used, since the question is asked while the circle is being drawn.
    messages->answer = dialog_result::no;
    trigger("&Circle");
    drag(pixel(80, 80), pixel(85, 80));
    ASSERT_EQ(m.plot.Count(), 16);
    EXPECT_EQ(m.plot.Last()->Layer, m.layers.node(1).id);
    EXPECT_FALSE(m.layers.node(1).checked);
    ASSERT_FALSE(messages->questions.empty());
    EXPECT_EQ(messages->questions.back().text, "Do you want to make the current layer visible?");

    ASSERT_FALSE(m.save_to(in("edited.vs6")).failed());
    const QJsonObject decoded = run_python(
        {QString::fromStdString(source_root() + "tests/plotfile/decode_plot.py"), QString::fromStdString(in("edited.vs6"))});
    // A key that is absent reads as undefined, which isNull does not accept, so the empty object
    // of a failed run_python stops the test here as well.
    ASSERT_TRUE(decoded["error"].isNull()) << decoded["error"].toString().toStdString();
    std::map<int, int> types;
    std::vector<QJsonObject> layers;
    for (const QJsonValue& r : decoded["records"].toArray()) {
        ++types[r["type"].toInt()];
        if (r["type"].toInt() == 400) layers.push_back(r["fields"].toObject());
    }
    // Every kind but the undone hydro-stratigraphy legend, two circles.
    const std::map<int, int> kinds_saved = {{38, 2}, {41, 1}, {43, 1}, {44, 1}, {36, 1}, {49, 1}, {37, 1}, {45, 1},
                                            {39, 3}, {48, 1}, {40, 1}, {42, 1}, {46, 1}};
    // A type missing from the file is created in the map with count 0 and so fails the comparison.
    for (const auto& [type, count] : kinds_saved) EXPECT_EQ(types[type], count) << type;
    ASSERT_EQ(layers.size(), 2u);
    EXPECT_EQ(layers[1]["name"].toString(), "New Layer1");
    EXPECT_EQ(layers[1]["visible"].toInt(), 0);
    EXPECT_EQ(layers[0]["visible"].toInt(), 1);

    // By default configparser lower-cases keys and treats % as interpolation; both are switched
    // off so that names like BorderStyle and the values arrive as written. A missing file is
    // skipped without an error and shows up as missing sections below.
    const char* dump =
        "import configparser, json, sys\n"
        "c = configparser.ConfigParser(interpolation=None)\n"
        "c.optionxform = str\n"
        "c.read(sys.argv[1], encoding='utf-8')\n"
        "print(json.dumps({s: dict(c[s]) for s in c.sections()}))\n";
    const QJsonObject styles = run_python({"-c", dump, QString::fromStdString(in("VskDefaults.ini"))});
    for (const char* section : {"TVSCircle", "TVSSymbol", "TVSLine", "TVSPolyline", "TVSPolyfill", "TVSRectangle",
                                "TVsText", "TVSTextTable", "TVSPatternLegend", "TVSColorLegend", "TVSScalebar",
                                "TVSRaster", "TVSGrid"})
        EXPECT_TRUE(styles.contains(section)) << section;
    EXPECT_EQ(styles["TVSCircle"].toObject()["Background"].toString(), "16711680");
    EXPECT_EQ(styles["TVSCircle"].toObject()["BorderStyle"].toString(), "SOLID/1/0");
    EXPECT_FALSE(styles["TVSPatternLegend"].toObject().contains("Title"));

    // A click on the status word enters and leaves Edit Vertex too.
    trigger("&Circle");
    // The Circle tool was still on from the hidden layer step, so choosing it again returned to
    // Edit.
    ASSERT_EQ(m.mode, 3);
    // The undo put the middle vertex back at (93, 3), so this point is on the polyline again.
    click(pixel(85, 3));
    ASSERT_TRUE(is_poly_object(m.focused));
    QLabel* status = nullptr;
    for (QLabel* l : w->statusBar()->findChildren<QLabel*>())
        if (l->text() == "Edit") status = l;
    ASSERT_NE(status, nullptr);
    // The same label is clicked twice: the first click leads to Edit Vertex (4), the second back
    // to Edit (3).
    for (int expected : {4, 3}) {
        QMouseEvent up(QEvent::MouseButtonRelease, QPointF(2, 2), QPointF(status->mapToGlobal(QPoint(2, 2))),
                       Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
        QCoreApplication::sendEvent(status, &up);
        EXPECT_EQ(m.mode, expected);
    }
}

} // namespace

// The drop-down, the button itself and the Draw menu have to act on one shared tool state; the
// test goes from one to the other and checks that each sees what the last one chose.
TEST_F(PlotWindowEditing, ADropDownItemBecomesItsButtonsKindAndHint)
{
    plot_window_model& m = w->model();
    QToolButton* point = nullptr;
    for (QToolBar* bar : w->findChildren<QToolBar*>())
        for (QAction* a : bar->actions())
            if (a->text() == "Point") point = qobject_cast<QToolButton*>(bar->widgetForAction(a));
    ASSERT_NE(point, nullptr);
    ASSERT_NE(point->menu(), nullptr);
    const QList<QAction*> items = point->menu()->actions();
    ASSERT_EQ(items.size(), 3);
    EXPECT_EQ(items[1]->text(), "&Symbol");

    items[1]->trigger();
    EXPECT_EQ(m.mode, 5);
    EXPECT_EQ(m.kind, 2);
    EXPECT_EQ(point->toolTip(), "Symbol");
    // The button itself now draws symbols; pressed again it returns to Edit.
    point->defaultAction()->trigger();
    EXPECT_EQ(m.mode, 3);
    // Switches symbol drawing on again, so the Draw menu item below is chosen while another tool
    // is active.
    point->defaultAction()->trigger();
    EXPECT_EQ(m.kind, 2);
    // A Draw menu item moves the button to its item too.
    trigger("&Text");
    EXPECT_EQ(m.kind, 7);
    EXPECT_EQ(point->toolTip(), "Text");
    // Text is the active tool by now, so choosing it from the drop-down counts as choosing it
    // again and returns to Edit.
    items[2]->trigger();
    EXPECT_EQ(m.mode, 3);
}

TEST_F(PlotWindowEditing, TheStatusPanelIsAsWideAsItsWord)
{
    QLabel* panel = nullptr;
    for (QLabel* l : w->statusBar()->findChildren<QLabel*>())
        if (l->text() == w->status_text() && l->objectName() != "PositionPanel") panel = l;
    ASSERT_NE(panel, nullptr);
    const int edit_width = panel->width();
    trigger("&Hydro-Stratigraphy Legend");
    ASSERT_NE(w->status_text(), "Edit");
    // QFontInfo gives the pixel size of the font really used; QFont itself reports -1 when its
    // size was set in points.
    const int margin = 2 * QFontInfo(panel->font()).pixelSize();
    // The minimum width is compared for the new word, because the laid out width follows only once
    // the layout has run. The width for Edit was read from the shown window.
    EXPECT_EQ(panel->minimumWidth(), panel->fontMetrics().horizontalAdvance(w->status_text()) + margin);
    EXPECT_EQ(edit_width, panel->fontMetrics().horizontalAdvance("Edit") + margin);
}
