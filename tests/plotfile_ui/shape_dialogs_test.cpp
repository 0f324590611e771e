// The property dialogs of the circle, symbol, rectangle, raster and map
// grid objects, driven through the objects' EditProperties: confirming
// unchanged keeps the saved record, edits reach the saved plot, Cancel
// changes nothing, and the raster dialog refuses to close without an image.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QBuffer>
#include <QCheckBox>
#include <QComboBox>
#include <QImage>
#include <QPainter>
#include <QPushButton>
#include <QSpinBox>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "widgets/numeric_edits.h"
#include "commands/ui/option_item_editors.h"
#include "commands/ui/tree_form.h"
#include "commands/ui/ui_services.h"
#include "plotfile/shape_objects.h"
#include "plotfile/ui/property_dialog.h"
#include "tests/plotfile/plot_objects_test_support.h"
#include "tests/plotfile_ui/plot_dialogs_test_support.h"
#include "tests/support/test_env.h"
#include "tests/widgets/editor_test_support.h"

using namespace editor_test;
using namespace plot_objects_test;

namespace {

// The pickers and sample painters of one test, put back at its end.
struct hooks_scope {
    // Both copies are taken by the member initializers, so a hooks_scope has to be declared before
    // the test installs its own pickers or painters; declared later, it would put the test's own
    // handlers back.
    option_item_services saved_services = commands_ui_hooks().pickers;
    value_box_painters saved_painters = commands_ui_hooks().painters;
    // The handlers installed by the tests often capture test locals by reference, so they must not
    // stay installed once the test has returned.
    ~hooks_scope()
    {
        commands_ui_hooks().pickers = saved_services;
        commands_ui_hooks().painters = saved_painters;
        // The file chooser is emptied, not restored: there is no saved copy of it, so a chooser
        // installed before the scope began is gone afterwards too.
        commands_ui_hooks().file_chooser = {};
    }
};

// A plot with three layers and the source tree's libraries.
struct plot {
    list_with_tree l;
    // The layer ids 0, 5 and 9 differ from the places 0, 1 and 2 in which the layers are added, so
    // code that mixes up a layer's id with its place in the list shows up in the tests.
    plot()
    {
        register_shape_object_dialogs();
        l.list.AddLayer(0, "Default", true, true);
        l.list.AddLayer(5, "Geology", false, true);
        l.list.AddLayer(9, "Wells", false, true);
    }
    // Adds a sample object whose fields are already filled in. The bounds are worked out before
    // the list gets the object, so tests can read Bounds straight away. T is deduced, so the
    // caller gets back its own concrete type and can go on reading the same object that the list
    // holds.
    template <typename T>
    T* add(T* object)
    {
        object->UpdateBounds(1.0);
        l.list.Add(object);
        return object;
    }
    // The records of the plot as saved.
    std::vector<stored_record> saved(const std::string& name)
    {
        // The file name is joined on without a separator, so the folder must come back with one at
        // its end. Callers pass different names for the states before and after a dialog, which
        // keeps the two files apart.
        const std::string file = test_env::make_folder("shape_dialogs_" + name) + "plot.vs6";
        EXPECT_TRUE(l.list.SaveToFile(file));
        return walk(file);
    }
    // The plot saved and read back into a new list.
    std::unique_ptr<list_with_tree> reloaded(const std::string& name)
    {
        // The folder prefix differs from the one in saved(), so both can be used with the same
        // name in one test.
        const std::string file = test_env::make_folder("shape_reload_" + name) + "plot.vs6";
        EXPECT_TRUE(l.list.SaveToFile(file));
        auto back = std::make_unique<list_with_tree>();
        // EXPECT is used because ASSERT needs a function that returns void; on a failed load the
        // new list is still returned, and the callers' check of Count() then stops the test.
        EXPECT_FALSE(back->list.LoadFromFile(file, false).failed());
        return back;
    }
};

// Compares two saved plots record by record, in file order. The size is an ASSERT so that the loop
// can't index past the end of b; it leaves this helper only, and the calling test goes on.
void expect_same_records(const std::vector<stored_record>& a, const std::vector<stored_record>& b)
{
    ASSERT_EQ(a.size(), b.size());
    for (size_t i = 0; i < a.size(); ++i) {
        EXPECT_EQ(a[i].type, b[i].type) << "record " << i;
        EXPECT_EQ(a[i].payload, b[i].payload) << "record " << i << " of type " << a[i].type;
        EXPECT_EQ(a[i].blob, b[i].blob) << "record " << i;
    }
}

using plot_dialogs_test::child;
using plot_dialogs_test::choose_layer;
using plot_dialogs_test::set_real;

// The null guard lets the rest of the driver run on after a missing control, so the dialog still
// gets its OK or Cancel click; child() has already recorded the failure.
void set_check(QDialog& d, const char* name, bool on)
{
    if (auto* b = child<QCheckBox>(d, name)) b->setChecked(on);
}

// A button is pressed, a sample clicked with the mouse.
void click(QDialog& d, const char* name)
{
    // Looks for a button without child(), which would fail the test for a sample box that is no
    // button. Only the second lookup reports a missing name, so a name that fits neither kind
    // still fails the test.
    if (auto* b = d.findChild<QAbstractButton*>(name)) b->click();
    else if (auto* w = child<QWidget>(d, name)) click_at(w, QPoint(5, 5));
}

// Gives the bytes of a tiny one-colour PNG. Tests call it again with the same colour to get the
// expected bytes, so the result must depend on nothing but the colour.
std::string small_png(const QColor& colour)
{
    QImage image(4, 3, QImage::Format_RGB32);
    image.fill(colour);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    // The conversion takes the array's full length, so zero bytes inside the PNG data don't cut it
    // short.
    return bytes.toStdString();
}

// Sample objects with values whose text forms are awkward.
TVSCircle* sample_circle(plot& p)
{
    auto* c = new TVSCircle(5, &p.l.list);
    c->AddPoint({10.1, -3.3});
    // In doubles this sum is not 0.3 but about 0.30000000000000004, while 15 digits show it as
    // "0.3". A dialog that read its own text back without need would change the saved radius.
    c->Radius = 0.1 + 0.2;
    c->Filled = false;
    c->Background = 0x123456;
    c->Border = true;
    // The arguments of lt are style, width and colour, in that order: here style 2, width 3 and
    // colour 255, the colour the circle test expects its picker to be given.
    c->BorderStyle = lt(2, 3, 255);
    return p.add(c);
}

// The angle is a parameter because not every value survives OK unchanged: a stored 0 comes back as
// 360, so a test that compares records has to pass another one.
TVSSymbol* sample_symbol(plot& p, double angle = 0)
{
    auto* s = new TVSSymbol(5, &p.l.list);
    // A third has no finite decimal form and 2e-9 is tiny, so both would suffer from a round trip
    // through a shortened text.
    s->AddPoint({1.0 / 3, 2e-9});
    s->Index = 12;
    s->Line = lt(1, 2, 0xFF00);
    s->Width = 4.25;
    s->Height = 1e6 + 0.5;
    s->Angle = angle;
    return p.add(s);
}

TVSRectangle* sample_rectangle(plot& p)
{
    auto* r = new TVSRectangle(0, &p.l.list);
    // The first point is the north-west corner and the second the south-east one, with y growing
    // to the north, so these corners are already in the order the dialog gives them on OK.
    r->AddPoint({0.7, 9.1});
    r->AddPoint({5.3, 1.9});
    r->LineType = lt(3, 2, 77);
    r->FillBackground = true;
    r->PatternFill = true;
    r->PatternNumber = 4;
    // The pattern's line type is what its picker sees as foreground (99) and thickness (3); the
    // style 2 has no counterpart there and must outlast a pick.
    r->PatternLineType = lt(2, 3, 99);
    r->PatternSize = 2.5;
    r->BackgroundColour = 0xABCDEF;
    return p.add(r);
}

// The one sample on layer 9. Its corners are set by index, so Count is set by hand afterwards.
TVSRaster* sample_raster(plot& p)
{
    auto* r = new TVSRaster(9, &p.l.list);
    r->SetPoint(0, {100.25, 250.5});
    r->SetPoint(1, {300.75, 50.125});
    r->Count = 2;
    // The tests write no file of this name; the picture is the bytes held in Image.
    r->FileName = "air photo.png";
    r->Image = small_png(Qt::red);
    r->Clipped = true;
    r->ClippingRect = {1, 2, 30, 40};
    r->Border = false;
    r->BorderLineType = lt(1, 2, 3);
    r->Stretch = false;
    return p.add(r);
}

// The four line types have different colours and the four spacings different values, so a dialog
// that swaps major with minor or horizontal with vertical changes the saved record.
TVSGrid* sample_grid(plot& p)
{
    auto* g = new TVSGrid(5, &p.l.list);
    g->SetPoint(0, {0.5, 100.3});
    g->SetPoint(1, {200.7, 0.1});
    g->Count = 2;
    g->PlotMinorHorz = false;
    g->AutoIntervals = false;
    g->PlotMajorVert = false;
    g->VertMinorLineType = lt(1, 1, 11);
    g->VertMajorLineType = lt(0, 3, 22);
    g->HorzMinorLineType = lt(2, 1, 33);
    g->HorzMajorLineType = lt(0, 4, 44);
    g->XMinorSpacing = 2.2;
    g->YMajorSpacing = 25;
    g->XMajorSpacing = 11.1;
    g->YMinorSpacing = 0.3;
    return p.add(g);
}

// Painters that leave a mark in the sample boxes.
void install_sample_painters()
{
    auto& paint = commands_ui_hooks().painters;
    paint.line_type = [](QPainter& p, const QRect& r, const TLineTypeRec& t) {
        // The colour holds red in its low byte, then green, then blue: 0x123456 gives red 0x56,
        // green 0x34 and blue 0x12, and 255 is pure red.
        p.setPen(QPen(QColor(t.colour & 0xFF, (t.colour >> 8) & 0xFF, (t.colour >> 16) & 0xFF), t.width));
        p.drawLine(r.left() + 4, r.center().y(), r.right() - 4, r.center().y());
    };
    paint.pattern = [](QPainter& p, const QRect& r, const TPatternFillRec&) {
        p.fillRect(r, QBrush(Qt::black, Qt::DiagCrossPattern));
    };
    paint.symbol = [](QPainter& p, const QRect& r, int, int) { p.drawEllipse(r.adjusted(8, 8, -8, -8)); };
}

} // namespace

TEST(ShapeDialogs, OkWithoutChangesKeepsTheSavedRecordsAndGivesTheCaption)
{
    // A comma as the decimal separator: the values travel through the
    // locale's text form and must come back exactly.
    locale_scope locale(",", ".");
    // Must come before install_sample_painters, or the sample painters would be saved as the ones
    // to put back.
    hooks_scope hooks;
    install_sample_painters();
    struct kind {
        const char* name;
        std::function<TVSBase*(plot&)> make;
        const char* caption;
    };
    // The symbol is made with 90, which the dialog shows as 270 and stores back as 360 - 270 = 90.
    // With the default of 0 it would come back as 360 and the records would differ.
    const std::vector<kind> kinds = {
        {"circle", [](plot& p) -> TVSBase* { return sample_circle(p); }, "Circle Attributes"},
        {"symbol", [](plot& p) -> TVSBase* { return sample_symbol(p, 90); }, "Symbol Attributes"},
        {"rectangle", [](plot& p) -> TVSBase* { return sample_rectangle(p); }, "Rectangle Attributes"},
        {"raster", [](plot& p) -> TVSBase* { return sample_raster(p); }, "Raster (Bitmap) Attributes"},
        {"grid", [](plot& p) -> TVSBase* { return sample_grid(p); }, "Grid Attributes"},
    };
    for (const kind& k : kinds) {
        SCOPED_TRACE(k.name);
        // A new plot for each kind, so the compared files hold one object and a difference belongs
        // to the kind named in the trace.
        plot p;
        TVSBase* object = k.make(p);
        // Hidden before the first save, so the dialog has to read the flag from the object; one
        // that started out ticked would change the record on OK.
        object->Visible = false;
        const auto before = p.saved(std::string(k.name) + "_before");
        const world_rect bounds = object->Bounds;
        std::string title;
        // The driver has to stand ready before EditProperties is called, because that call comes
        // back only once the dialog is closed, and it is this callback that closes it.
        form_driver driver([&](QDialog& d) {
            title = d.windowTitle().toStdString();
            EXPECT_FALSE(child<QCheckBox>(d, "Visible")->isChecked());
            click(d, "OkButton");
            return d.result();
        });
        EXPECT_TRUE(object->EditProperties(nullptr));
        EXPECT_EQ(title, k.caption);
        EXPECT_EQ(object->Bounds, bounds);
        expect_same_records(before, p.saved(std::string(k.name) + "_after"));
    }
}

TEST(ShapeDialogs, CancelChangesNothingAfterEdits)
{
    hooks_scope hooks;
    // The pickers change what they are given and return true, as if the user had confirmed them.
    // This leaves the dialog with real edits to drop on Cancel.
    commands_ui_hooks().pickers.line_type = [](TLineTypeRec& t) {
        t = lt(4, 9, 1234);
        return true;
    };
    commands_ui_hooks().pickers.symbol = [](std::string&, int32_t& n, int32_t& c, bool) {
        n = 99;
        c = 7;
        return true;
    };
    commands_ui_hooks().pickers.pattern = [](std::string&, TPatternFillRec& f) {
        f.number = 8;
        return true;
    };
    plot p;
    // All five objects share one plot, so a single comparison of the saved files also shows
    // whether editing one object touched another. The raster must stay fourth: it is fetched as
    // objects[3] at the end.
    std::vector<TVSBase*> objects = {sample_circle(p), sample_symbol(p, 45), sample_rectangle(p),
                                     sample_raster(p), sample_grid(p)};
    const std::string other_image = test_env::make_folder("shape_cancel_image") + "other.png";
    test_env::write_file(other_image, small_png(Qt::blue));
    commands_ui_hooks().file_chooser = [&](const option_file_chooser&, std::string& chosen) {
        chosen = other_image;
        return true;
    };
    // Saved after all samples are added and before the first dialog opens, so that the dialogs are
    // all that lies between the two files.
    const auto before = p.saved("cancel_before");
    for (TVSBase* object : objects) {
        SCOPED_TRACE(object->ClassName());
        const world_rect bounds = object->Bounds;
        form_driver driver([](QDialog& d) {
            choose_layer(d, 9);
            set_check(d, "Visible", false);
            // The names come from all five dialogs and each dialog has only some of them, so the
            // lookups here use findChild and skip what is missing instead of failing.
            for (const char* name : {"Radius", "OriginX", "SymWidth", "Easting", "XMinEd", "YMaxEd", "XMin",
                                     "YMajorSpacing"})
                if (auto* e = d.findChild<TRealEdit*>(name)) e->SetValue("777");
            for (const char* name : {"LineImage", "SymbolImage", "PatternImage", "XMajorImage"})
                if (auto* w = d.findChild<QWidget*>(name)) click_at(w, QPoint(5, 5));
            // Found in the raster dialog; the chooser above then hands it the blue image, which
            // must not replace the red one.
            if (auto* load = d.findChild<QPushButton*>("LoadImageBtn")) load->click();
            click(d, "CancelButton");
            return d.result();
        });
        EXPECT_FALSE(object->EditProperties(nullptr));
        EXPECT_EQ(object->Bounds, bounds);
    }
    expect_same_records(before, p.saved("cancel_after"));
    // The object in memory is checked as well as the file, since the image could have been put
    // into it at the moment of loading.
    auto* raster = dynamic_cast<TVSRaster*>(objects[3]);
    EXPECT_EQ(raster->FileName, "air photo.png") << "a new image loaded before Cancel is dropped";
    EXPECT_EQ(raster->Image, small_png(Qt::red));
}

TEST(ShapeDialogs, CircleEditsReachTheSavedPlot)
{
    locale_scope locale(".", ",");
    hooks_scope hooks;
    int picks = 0;
    commands_ui_hooks().pickers.line_type = [&](TLineTypeRec& t) {
        // 255 is the colour in the sample's BorderStyle, so this shows that the dialog hands the
        // picker the object's own line type.
        EXPECT_EQ(t.colour, 255) << "the picker starts on the circle's outline";
        ++picks;
        t = lt(4, 6, 0x00FF00);
        return true;
    };
    plot p;
    TVSCircle* c = sample_circle(p);
    form_driver driver([](QDialog& d) {
        EXPECT_EQ(child<TRealEdit>(d, "Radius")->toolTip().toStdString(), "Enter a size in map scale");
        EXPECT_EQ(child<TRealEdit>(d, "Radius")->text().toStdString(), "0.3") << "shown to 15 digits";
        set_real(d, "Radius", "2.5");
        set_real(d, "OriginX", "-40");
        set_real(d, "OriginY", "1234.5");
        set_check(d, "Filled", true);
        set_check(d, "Perimeter", false);
        click(d, "LineImage");
        choose_layer(d, 9);
        click(d, "OkButton");
        return d.result();
    });
    ASSERT_TRUE(c->EditProperties(nullptr));
    EXPECT_EQ(picks, 1);
    // Left, top, right, bottom around the centre (-40, 1234.5) with radius 2.5: -40 - 2.5 = -42.5,
    // 1234.5 + 2.5 = 1237, -40 + 2.5 = -37.5 and 1234.5 - 2.5 = 1232.
    EXPECT_EQ(c->Bounds, (world_rect{-42.5, 1237.0, -37.5, 1232.0})) << "the box follows the new centre and radius";

    auto back = p.reloaded("circle");
    // Stops the test before GetItem(0) when nothing was read back.
    ASSERT_EQ(back->list.Count(), 1);
    auto* r = dynamic_cast<TVSCircle*>(back->list.GetItem(0));
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->Layer, 9);
    EXPECT_EQ(r->Radius, 2.5);
    EXPECT_EQ(r->GetPoint(0).x, -40);
    EXPECT_EQ(r->GetPoint(0).y, 1234.5);
    EXPECT_TRUE(r->Filled);
    EXPECT_FALSE(r->Border);
    EXPECT_EQ(r->BorderStyle.style, 4);
    EXPECT_EQ(r->BorderStyle.width, 6);
    EXPECT_EQ(r->BorderStyle.colour, 0x00FF00);
    // Left alone in the dialog, so it must still have the sample's value.
    EXPECT_EQ(r->Background, 0x123456);
    EXPECT_TRUE(r->Visible);
}

TEST(ShapeDialogs, SymbolShowsTheAngleClockwiseAndStoresItBack)
{
    // stored angle, the angle shown, the angle stored after OK
    struct row {
        double stored;
        int shown;
        double back;
    };
    // The value stored back is 360 minus the one shown, and the one shown is a whole number of
    // degrees from 0 to 359. So 725 is 5 past two full turns, shows as 360 - 5 = 355 and comes
    // back as 5, while 30.4 shows as 330 and loses its fraction.
    const row rows[] = {
        {0, 0, 360},     // the same direction as 0
        {30, 330, 30},   {-90, 90, 270}, {2.5, 358, 2},  // halves go to the even neighbour
        {3.5, 356, 4},   {30.4, 330, 30}, {725, 355, 5},
    };
    hooks_scope hooks;
    for (const row& r : rows) {
        SCOPED_TRACE(r.stored);
        plot p;
        TVSSymbol* s = sample_symbol(p, r.stored);
        // No row expects -1, so a driver that never ran fails the comparison.
        int shown = -1;
        form_driver driver([&](QDialog& d) {
            shown = child<QSpinBox>(d, "Angle")->value();
            click(d, "OkButton");
            return d.result();
        });
        ASSERT_TRUE(s->EditProperties(nullptr));
        EXPECT_EQ(shown, r.shown);
        EXPECT_EQ(s->Angle, r.back);
    }
}

TEST(ShapeDialogs, SymbolEditsReachTheSavedPlot)
{
    locale_scope locale(".", ",");
    hooks_scope hooks;
    int picks = 0;
    // The picker gets a number and a colour but no line type; the width comes from the Thickness
    // box, and the style has to be carried over from the object.
    commands_ui_hooks().pickers.symbol = [&](std::string&, int32_t& number, int32_t& colour, bool colour_panel) {
        EXPECT_EQ(number, 12);
        EXPECT_EQ(colour, 0xFF00);
        EXPECT_TRUE(colour_panel) << "the symbol's colour is chosen with it";
        ++picks;
        number = 37;
        colour = 0x0000FF;
        return true;
    };
    plot p;
    TVSSymbol* s = sample_symbol(p, 0);
    form_driver driver([](QDialog& d) {
        click(d, "SymbolImage");
        set_real(d, "SymWidth", "6");
        set_real(d, "SymHeight", "2");
        set_real(d, "Easting", "100");
        set_real(d, "Northing", "-20");
        child<QSpinBox>(d, "Thickness")->setValue(5);
        child<QSpinBox>(d, "Angle")->setValue(90);
        choose_layer(d, 0);
        click(d, "OkButton");
        return d.result();
    });
    ASSERT_TRUE(s->EditProperties(nullptr));
    EXPECT_EQ(picks, 1);
    // Centre (100, -20) with width 6 and height 2 gives 100 - 3, -20 + 1, 100 + 3 and -20 - 1. The
    // box ignores the angle: turned by 90 degrees it would be 2 wide and 6 high.
    EXPECT_EQ(s->Bounds, (world_rect{97, -19, 103, -21}));

    auto back = p.reloaded("symbol");
    ASSERT_EQ(back->list.Count(), 1);
    auto* r = dynamic_cast<TVSSymbol*>(back->list.GetItem(0));
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->Layer, 0);
    EXPECT_EQ(r->Index, 37);
    EXPECT_EQ(r->Line.colour, 0x0000FF);
    EXPECT_EQ(r->Line.width, 5);
    EXPECT_EQ(r->Line.style, 1) << "the style byte is kept";
    EXPECT_EQ(r->Width, 6);
    EXPECT_EQ(r->Height, 2);
    EXPECT_EQ(r->Angle, 270) << "90 clockwise";
    EXPECT_EQ(r->GetPoint(0).x, 100);
    EXPECT_EQ(r->GetPoint(0).y, -20);
}

TEST(ShapeDialogs, RectangleNormalisesItsCornersAndTakesThePatternPick)
{
    locale_scope locale(".", ",");
    hooks_scope hooks;
    // Keeps a copy of the record as the dialog passed it, taken before the picker overwrites the
    // fields.
    TPatternFillRec seen;
    commands_ui_hooks().pickers.pattern = [&](std::string&, TPatternFillRec& f) {
        seen = f;
        f.number = 6;
        f.density = 1.5;
        f.background = 0x00FFFF;
        f.foreground = 0x0000AA;
        f.thickness = 4;
        return true;
    };
    plot p;
    TVSRectangle* rect = sample_rectangle(p);
    form_driver driver([](QDialog& d) {
        // West and East, North and South typed the wrong way round.
        set_real(d, "XMinEd", "8");
        set_real(d, "XMaxEd", "2");
        set_real(d, "YMaxEd", "-5");
        set_real(d, "YMinEd", "3");
        // Ticked through the Qt property "checked", so the test needs to know no more of the
        // control than that it is a widget. Ticking it is expected to clear FillBackground.
        child<QWidget>(d, "Transparent")->setProperty("checked", true);
        // The pattern is switched off and yet picked: the picked number, size and colours must be
        // stored even though PatternFill ends up false.
        set_check(d, "Pattern", false);
        click(d, "PatternImage");
        click(d, "OkButton");
        return d.result();
    });
    ASSERT_TRUE(rect->EditProperties(nullptr));
    EXPECT_EQ(seen.number, 4);
    EXPECT_EQ(seen.density, 2.5);
    EXPECT_EQ(seen.foreground, 99);
    EXPECT_EQ(seen.thickness, 3);
    EXPECT_EQ(seen.background, 0xABCDEF) << "the picker starts on the background colour";
    // The x values 8 and 2 are swapped to 2 and 8, and the y values -5 (north) and 3 (south) to 3
    // and -5, so the first point is again the north-west corner.
    EXPECT_EQ(rect->GetPoint(0).x, 2);
    EXPECT_EQ(rect->GetPoint(0).y, 3);
    EXPECT_EQ(rect->GetPoint(1).x, 8);
    EXPECT_EQ(rect->GetPoint(1).y, -5);

    auto back = p.reloaded("rectangle");
    ASSERT_EQ(back->list.Count(), 1);
    auto* r = dynamic_cast<TVSRectangle*>(back->list.GetItem(0));
    ASSERT_NE(r, nullptr);
    EXPECT_FALSE(r->FillBackground);
    EXPECT_FALSE(r->PatternFill);
    EXPECT_EQ(r->PatternNumber, 6);
    EXPECT_EQ(r->PatternSize, 1.5);
    EXPECT_EQ(r->PatternLineType.colour, 0x0000AA);
    EXPECT_EQ(r->PatternLineType.width, 4);
    EXPECT_EQ(r->PatternLineType.style, 2) << "the style byte is kept";
    EXPECT_EQ(r->BackgroundColour, 0x00FFFF) << "the picker's background shows in the colour button";
    EXPECT_EQ(r->Bounds, (world_rect{2, 3, 8, -5}));
}

TEST(ShapeDialogs, RasterRefusesOkWithoutAnImageUntilOneIsLoaded)
{
    locale_scope locale(".", ",");
    hooks_scope hooks;
    plot p;
    TVSRaster* raster = sample_raster(p);
    // Cleared after the sample was added, so the dialog opens on a raster with no picture.
    raster->Image.clear();
    raster->FileName.clear();
    const std::string folder = test_env::make_folder("shape_raster_load");
    const std::string good = folder + "scan.png";
    const std::string empty = folder + "empty.png";
    test_env::write_file(good, small_png(Qt::green));
    test_env::write_file(empty, "");
    // One answer for each press of the load button, used up from the front. The driver presses it
    // three times; a further press would call front() on an empty vector, so the two must be
    // changed together.
    std::vector<std::string> answers = {folder + "missing.png", empty, good};
    std::vector<option_file_chooser> asked;
    commands_ui_hooks().file_chooser = [&](const option_file_chooser& c, std::string& chosen) {
        asked.push_back(c);
        chosen = answers.front();
        answers.erase(answers.begin());
        return true;
    };
    message_scope messages;
    // One entry for each OK that should be refused: the first without any load, then one after the
    // missing file and one after the empty file.
    std::vector<bool> open_after_ok;
    form_driver driver([&](QDialog& d) {
        auto* ok = child<QPushButton>(d, "OkButton");
        auto* load = child<QPushButton>(d, "LoadImageBtn");
        // A refused OK leaves the dialog open, which is what lets the same callback go on and try
        // again.
        ok->click();
        open_after_ok.push_back(d.result() != QDialog::Accepted);
        EXPECT_EQ(d.focusWidget(), load) << "the focus goes to the load button";
        for (int i = 0; i < 2; ++i) {  // a missing file, then an empty one
            load->click();
            ok->click();
            open_after_ok.push_back(d.result() != QDialog::Accepted);
        }
        load->click();
        set_real(d, "XMinEd", "500");  // corners typed the wrong way round stay as typed
        set_real(d, "XMaxEd", "50");
        child<TIntegerEdit>(d, "ClipXminEd")->SetValue(5);
        child<TIntegerEdit>(d, "ClipYMinEd")->SetValue(6);
        child<TIntegerEdit>(d, "ClipXMaxEd")->SetValue(700);
        child<TIntegerEdit>(d, "ClipYMaxEd")->SetValue(800);
        set_check(d, "StretchCb", true);
        set_check(d, "Border", true);
        ok->click();
        return d.result();
    });
    ASSERT_TRUE(raster->EditProperties(nullptr));
    EXPECT_EQ(open_after_ok, (std::vector<bool>{true, true, true}));
    const std::vector<std::string> texts = messages.texts();
    // Five messages are expected: refusal, missing file, refusal, empty file, refusal. The check
    // guards the indexes up to 4 used below; the wording for the empty file at index 3 is not
    // compared.
    ASSERT_GE(texts.size(), 5u);
    EXPECT_EQ(texts[0], "No image has been selected.");
    EXPECT_EQ(messages.messages[0].first, dialog_kind::warning);
    EXPECT_NE(texts[1].find("missing.png"), std::string::npos) << "the failed load says why: " << texts[1];
    EXPECT_EQ(texts[2], "No image has been selected.");
    EXPECT_EQ(texts[4], "No image has been selected.") << "an empty file is no image";
    ASSERT_EQ(asked.size(), 3u);
    // 18 is the length of "All Raster Images|", so this compares just the first entry's label.
    EXPECT_EQ(asked[0].filter.substr(0, 18), "All Raster Images|");
    EXPECT_NE(asked[0].filter.find("Targa (*.tga)|*.tga"), std::string::npos);

    EXPECT_EQ(raster->FileName, good);
    EXPECT_EQ(raster->Image, small_png(Qt::green));
    // Unlike the rectangle, the raster keeps its corners as typed, 500 before 50; only Bounds puts
    // them in order.
    EXPECT_EQ(raster->GetPoint(0).x, 500);
    EXPECT_EQ(raster->GetPoint(1).x, 50);
    EXPECT_EQ(raster->Bounds.left, 50) << "the box is the true one";
    EXPECT_EQ(raster->Bounds.right, 500);

    auto back = p.reloaded("raster");
    ASSERT_EQ(back->list.Count(), 1);
    auto* r = dynamic_cast<TVSRaster*>(back->list.GetItem(0));
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->FileName, good);
    EXPECT_EQ(r->Image, small_png(Qt::green));
    EXPECT_TRUE(r->Clipped);
    EXPECT_EQ(r->ClippingRect.left, 5);
    EXPECT_EQ(r->ClippingRect.top, 6);
    EXPECT_EQ(r->ClippingRect.right, 700);
    EXPECT_EQ(r->ClippingRect.bottom, 800);
    EXPECT_TRUE(r->Stretch);
    EXPECT_TRUE(r->Border);
    // The layer was not touched in the dialog, so it is still the sample's.
    EXPECT_EQ(r->Layer, 9);
}

TEST(ShapeDialogs, RasterWithoutAnImageCancelledStaysAsItWas)
{
    hooks_scope hooks;
    plot p;
    TVSRaster* raster = sample_raster(p);
    // The file name is left in place, which shows that OK is refused for want of image bytes,
    // whatever the name says.
    raster->Image.clear();
    message_scope messages;
    form_driver driver([](QDialog& d) {
        click(d, "OkButton");
        EXPECT_NE(d.result(), QDialog::Accepted);
        click(d, "CancelButton");
        return d.result();
    });
    EXPECT_FALSE(raster->EditProperties(nullptr));
    // Exactly one message: the refused OK gives it, and Cancel must close the dialog without
    // another.
    EXPECT_EQ(messages.texts(), (std::vector<std::string>{"No image has been selected."}));
    EXPECT_EQ(raster->FileName, "air photo.png");
}

TEST(ShapeDialogs, GridEditsReachTheSavedPlotAsTyped)
{
    locale_scope locale(".", ",");
    hooks_scope hooks;
    int picks = 0;
    commands_ui_hooks().pickers.line_type = [&](TLineTypeRec& t) {
        ++picks;
        // Changes the colour alone, so the other fields stay as the dialog passed them. The
        // running count makes each colour tell which press it came from, 1001 for the first to
        // 1004 for the fourth.
        t.colour = 1000 + picks;
        return true;
    };
    plot p;
    TVSGrid* grid = sample_grid(p);
    form_driver driver([](QDialog& d) {
        set_check(d, "Automatic", true);
        set_real(d, "YMajorSpacing", "40");
        set_real(d, "YMinorSpacing", "-4");  // spacings are not checked
        set_real(d, "XMajorSpacing", "30");
        set_real(d, "XMinorSpacing", "3");
        // The order of the names matters: it fixes which line type gets which colour in the checks
        // below.
        for (const char* name : {"YMajorImage", "YMinorImage", "XMajorImage", "XMinorImage"}) click(d, name);
        set_check(d, "PlotMajorHor", false);
        set_check(d, "PlotMinorHor", true);
        set_check(d, "PlotMajorVert", true);
        set_check(d, "PlotMinorVert", false);
        set_real(d, "XMin", "90");
        set_real(d, "XMax", "10");
        set_real(d, "YMax", "5");
        set_real(d, "YMin", "60");
        click(d, "OkButton");
        return d.result();
    });
    ASSERT_TRUE(grid->EditProperties(nullptr));
    // The corners typed are (90, 5) and (10, 60), so the box has left 10, top 60, right 90 and
    // bottom 5.
    EXPECT_EQ(grid->Bounds, (world_rect{10, 60, 90, 5})) << "the true box of corners kept as typed";

    auto back = p.reloaded("grid");
    ASSERT_EQ(back->list.Count(), 1);
    auto* g = dynamic_cast<TVSGrid*>(back->list.GetItem(0));
    ASSERT_NE(g, nullptr);
    EXPECT_TRUE(g->AutoIntervals);
    EXPECT_EQ(g->YMajorSpacing, 40);
    EXPECT_EQ(g->YMinorSpacing, -4);
    EXPECT_EQ(g->XMajorSpacing, 30);
    EXPECT_EQ(g->XMinorSpacing, 3);
    // The Y controls belong to the horizontal lines and the X controls to the vertical ones, so
    // the first press, on YMajorImage, lands in HorzMajorLineType.
    EXPECT_EQ(g->HorzMajorLineType.colour, 1001);
    EXPECT_EQ(g->HorzMinorLineType.colour, 1002);
    EXPECT_EQ(g->VertMajorLineType.colour, 1003);
    EXPECT_EQ(g->VertMinorLineType.colour, 1004);
    // The width 3 comes from the sample's lt(0, 3, 22), which passed through the picker unchanged.
    EXPECT_EQ(g->VertMajorLineType.width, 3) << "the rest of the line type is the picker's";
    EXPECT_FALSE(g->PlotMajorHorz);
    EXPECT_TRUE(g->PlotMinorHorz);
    EXPECT_TRUE(g->PlotMajorVert);
    EXPECT_FALSE(g->PlotMinorVert);
    // The first point is made of XMin and YMax, the second of XMax and YMin, with no sorting.
    EXPECT_EQ(g->GetPoint(0).x, 90);
    EXPECT_EQ(g->GetPoint(0).y, 5);
    EXPECT_EQ(g->GetPoint(1).x, 10);
    EXPECT_EQ(g->GetPoint(1).y, 60);
}

TEST(ShapeDialogs, FillColoursAreTheSharedColourPanels)
{
    // The circle and rectangle dialogs choose their fill colour with the
    // same panel as every other property dialog.
    plot p;
    TVSCircle* c = sample_circle(p);
    TVSRectangle* r = sample_rectangle(p);
    const int32_t chosen = 0x00ABCDEF;
    // One driver serves both dialogs in turn, since the same names are found in each.
    form_driver driver([&](QDialog& d) {
        auto* panel = d.findChild<line_colour_panel*>("FillColor");
        EXPECT_NE(panel, nullptr) << "FillColor is the shared colour panel";
        // Without the panel the callback still goes on to press OK, so a failed lookup doesn't
        // leave the dialog open.
        if (panel) panel->set_colour(chosen);
        click(d, "OkButton");
        return d.result();
    });
    ASSERT_TRUE(c->EditProperties(nullptr));
    EXPECT_EQ(c->Background, chosen);
    ASSERT_TRUE(r->EditProperties(nullptr));
    EXPECT_EQ(r->BackgroundColour, chosen);
}
