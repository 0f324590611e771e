/*
 * Runs the property dialogs for lines, polylines, polyfills, texts and scalebars, with a
 * form_driver callback acting as the user. Most tests build an object in a plot_fixture, open its
 * dialog with EditProperties, change the widgets by name, press OK or Cancel, and then look at the
 * object. Tests of edits also save the plot and load it into a second list, so a value has to
 * survive both the dialog and the file. The tests on text and scalebar records call the record
 * editors directly, without a plot. Pickers, painters and messages are replaced by hooks or
 * scopes, which must be in place before the dialog opens.
 */
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTabWidget>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "widgets/numeric_edits.h"
#include "commands/ui/option_item_editors.h"
#include "commands/ui/tree_form.h"
#include "commands/ui/ui_services.h"
#include "plotfile/line_objects.h"
#include "plotfile/plot_object_list.h"
#include "plotfile/text_object.h"
#include "plotfile/ui/line_dialogs.h"
#include "plotfile/ui/property_dialog.h"
#include "tests/plotfile/plotfile_test_support.h"
#include "tests/plotfile_ui/plot_dialogs_test_support.h"
#include "tests/support/test_env.h"
#include "tests/widgets/editor_test_support.h"

using namespace editor_test;

namespace {

// Only joins the path; whether the file exists is not checked here.
std::string system_file(const char* name)
{
    return (std::filesystem::path(test_env::source_root()) / "System" / name).string();
}

// A plot with the layers "Default" (0) and "Geology" (5).
struct plot_fixture {
    // Declared before the list, which keeps a pointer to it: members are destroyed in reverse
    // order, so the tree outlives the list.
    plot_layer_tree tree;
    TVskList list{true};
    // Passing false leaves the list without layers, which is how reloaded wants it before it reads
    // a file.
    plot_fixture(bool with_layers = true)
    {
        list.LayerTree = &tree;
        list.pattern_file = system_file("ov_pat.pat");
        list.symbol_file = system_file("ov_sym.sym");
        if (with_layers) {
            list.AddLayer(0, "Default", true, true);
            list.AddLayer(5, "Geology", false, true);
        }
    }
    // The plot file's bytes, saved under name.
    std::string save(const std::string& name)
    {
        const std::string path = test_env::make_folder("line_dialogs") + "/" + name + ".vs6";
        // A failed save is recorded but does not stop the test, so the read below still runs. The
        // same name gives the same path again, so a test that saves more than once uses a
        // different name for each save.
        EXPECT_TRUE(list.SaveToFile(path));
        return test_env::read_file(path);
    }
    // Does the same save but gives the path instead of the bytes, for callers that load the plot
    // again.
    std::string save_path(const std::string& name)
    {
        const std::string path = test_env::make_folder("line_dialogs") + "/" + name + ".vs6";
        EXPECT_TRUE(list.SaveToFile(path));
        return path;
    }
};

using plotfile_test::lt;

// The builders below share a pattern: put the object on layer 5 ("Geology"), set its points,
// compute its box, then hand it to the list. The test goes on using the raw pointer and does not
// delete it.
TVSBase* add_line(TVskList& list)
{
    auto* o = new TVSLine(5, &list);
    o->LineType = lt(1, 3, 255);
    o->AddPoint({1.25, 2.5});
    o->AddPoint({10.75, -3.1});
    o->UpdateBounds(1.0);
    list.Add(o);
    return o;
}

// The fields get distinct, unusual values so that one lost or swapped on the way through the
// dialog changes the saved bytes. Z has no field on the dialog and shows whether such data is left
// alone.
TVSBase* add_polyline(TVskList& list)
{
    auto* o = new TVSPolyline(5, &list);
    o->LineType = lt(2, 2, 0x0000FF00);
    o->Caption = "Fault A";
    o->CaptionOpaque = true;
    o->Smoothing = 2;
    o->AppendageType = 4;
    o->SymbolNumber = 3;
    o->CaptionFontSize = 12.5;
    o->CaptionSpacing = 1234.5;
    o->AppendageSize = 0.1;
    o->AppendageSpacing = 60.0;
    o->Z = 3.5;
    o->CaptionFontColour = 0x00102030;
    o->CaptionBackground = 0x00C0C0C0;
    o->AddPoint({0, 0});
    o->AddPoint({10, 5});
    o->AddPoint({20, 0});
    o->UpdateBounds(1.0);
    list.Add(o);
    return o;
}

// The outline pen and the pattern pen differ in style and colour, so mixing them up would be
// noticed.
TVSBase* add_polyfill(TVskList& list)
{
    auto* o = new TVSPolyfill(5, &list);
    o->LineType = lt(0, 2, 0x00FF0000);
    o->FillBackground = true;
    o->Border = false;
    o->PatternFill = true;
    o->PatternNumber = 7;
    o->PatternLineType = lt(3, 2, 0x0000FF00);
    o->PatternSize = 4.5;
    o->BackgroundColour = 0x00123456;
    o->AddPoint({0, 0});
    o->AddPoint({10, 0});
    o->AddPoint({10, 10});
    o->AddPoint({0, 10});
    o->UpdateBounds(1.0);
    list.Add(o);
    return o;
}

// The angle is a whole number because the dialog stores whole degrees: 45 comes back as 45, while
// 45.5 would change the record on a plain OK. The alignments are likewise codes that the dialog
// keeps as they are.
TVSBase* add_text(TVskList& list)
{
    auto* o = new TVsText(5, &list);
    o->AddPoint({100.5, 200.3});
    o->TextHeight = 12.5;
    o->Angle = 45;
    o->Text = "Well 7";
    o->HAlign = 1;
    o->VAlign = 2;
    o->Foreground = 0x000000FF;
    o->Opaque = true;
    o->Background = 0x00FFFF00;
    o->UpdateBounds(1.0);
    list.Add(o);
    return o;
}

// Manual intervals are on, so both intervals must be above 0 or the dialog would refuse OK.
// TickStyle is 2 because a value outside 1 to 3 would be stored as 3 and break the comparison of
// an unchanged record.
TVSBase* add_scalebar(TVskList& list)
{
    auto* o = new TVSScalebar(5, &list);
    o->AddPoint({1000, 50});
    o->AddPoint({2000, 50});
    o->ManualIntervals = true;
    o->Clip = true;
    o->LabelsRight = false;
    o->ManualDecimals = true;
    o->TitleParallel = false;
    o->LabelOpaque = true;
    o->TitleOpaque = true;
    o->LabelsParallel = true;
    o->TickStyle = 2;
    o->Decimals = 3;
    o->AxisLineType = lt(1, 2, 0x00804020);
    o->TitleCharSize = 3.3;
    o->ReferenceLength = 7.7;
    o->Value1 = 0.1;
    o->CharSize = 1.7;
    o->LabelInterval = 250;
    o->Value2 = 12345.678;
    o->TickSize = 1.2;
    o->TickInterval = 12.5;
    o->Title = "Distance";
    o->EndCaption = "m";
    o->LabelBG = 0x00EEEEEE;
    o->LabelFG = 0x00000080;
    o->TitleFG = 0x00008000;
    o->TitleBG = 0x00DDDDDD;
    o->PlotLabels = false;
    o->UpdateBounds(1.0);
    list.Add(o);
    return o;
}

// One row per object kind: name labels the traces and the saved files, add builds the object, and
// caption is the window title its dialog must show.
struct kind_case {
    const char* name;
    TVSBase* (*add)(TVskList&);
    const char* caption;
};

const kind_case every_kind[] = {
    {"line", add_line, "Line Attributes"},
    {"polyline", add_polyline, "Polyline Attributes"},
    {"polyfill", add_polyfill, "Polyfill Attributes"},
    {"text", add_text, "Text Attributes"},
    {"scalebar", add_scalebar, "Scalebar Attributes"},
};

using plot_dialogs_test::child;
using plot_dialogs_test::choose_layer;
using plot_dialogs_test::set_real;

// Presses the dialog's own OK button (so that its checks run) and gives
// the result; a refusing dialog stays open and gives 0.
int click_ok(QDialog& d)
{
    child<QPushButton>(d, "OkButton")->click();
    // click() runs the connected slots before it returns, so visibility already tells whether the
    // dialog accepted. The 0 equals QDialog::Rejected, so a refusal cannot be taken for an OK.
    return d.isVisible() ? 0 : d.result();
}

void set_colour(QDialog& d, const char* name, int32_t c) { child<line_colour_panel>(d, name)->set_colour(c); }
// QAbstractButton covers both check boxes and radio buttons. Checking a radio button also releases
// the others in its exclusive group, so choosing an option takes one call.
void check_it(QDialog& d, const char* name, bool on = true) { child<QAbstractButton>(d, name)->setChecked(on); }

// The first object of the class in the list.
template <typename Kind>
Kind* first_of(TVskList& list, const char* class_name)
{
    // Compares the exact class name, so the first match in list order wins and invisible objects
    // are found as well.
    for (int i = 0; i < list.Count(); ++i)
        if (std::string(list.GetItem(i)->ClassName()) == class_name) return dynamic_cast<Kind*>(list.GetItem(i));
    // Callers assert on this before they use the pointer.
    return nullptr;
}

// Saves the fixture's plot and reads it back into a fresh list.
struct reloaded {
    // Owns the second list, so objects found in it may be used as long as the reloaded value is in
    // scope. It starts without layers, so the ones it ends up with are not put there by the
    // fixture.
    plot_fixture plot{false};
    explicit reloaded(plot_fixture& from, const std::string& name)
    {
        EXPECT_FALSE(plot.list.LoadFromFile(from.save_path(name), false).failed());
    }
};

// Registers the dialogs before each test, since EditProperties on an object depends on that
// registration. TearDown also runs when an ASSERT has ended the test early.
class LineDialogs : public ::testing::Test {
protected:
    void SetUp() override { register_line_object_dialogs(); }
    void TearDown() override
    {
        test_env::reset_services();
    }
};

} // namespace

// Compares whole saved files instead of single fields, so data that the dialog does not show is
// covered too.
TEST_F(LineDialogs, OkWithoutChangesKeepsTheRecordAndCancelKeepsEverything)
{
    for (const char* decimal : {".", ","}) {
        // Swaps the two separators: with a decimal comma, the dot becomes the thousands separator.
        // A number that is formatted one way and parsed the other, such as 1234.5, would then
        // change the saved plot.
        locale_scope locale(decimal, std::string(decimal) == "." ? "," : ".");
        for (const kind_case& kind : every_kind) {
            SCOPED_TRACE(std::string(kind.name) + " with decimal " + decimal);
            plot_fixture plot;
            TVSBase* object = kind.add(plot.list);
            // Reference bytes, taken before any dialog has opened; both later saves are compared
            // with them.
            const std::string before = plot.save(std::string(kind.name) + "_before");
            {
                // Each driver has its own block, so the first is destroyed before the second one
                // is set up for the next dialog.
                form_driver driver([&](QDialog& d) {
                    EXPECT_EQ(d.windowTitle().toStdString(), kind.caption);
                    EXPECT_EQ(child<QComboBox>(d, "Layer")->currentText().toStdString(), "Geology");
                    EXPECT_TRUE(child<QCheckBox>(d, "Visible")->isChecked());
                    // Looks the tab control up without requiring it, so a dialog that has no pages
                    // passes too. Where there are pages, the first must be open.
                    if (auto* pages = d.findChild<QTabWidget*>("PageControl")) {
                        EXPECT_EQ(pages->currentIndex(), 0);
                    }
                    return click_ok(d);
                });
                EXPECT_TRUE(object->EditProperties(nullptr));
            }
            EXPECT_EQ(plot.save(std::string(kind.name) + "_ok"), before) << "OK without changes";
            {
                form_driver driver([&](QDialog& d) {
                    // Change what every dialog has, then cancel.
                    choose_layer(d, 0);
                    child<QCheckBox>(d, "Visible")->setChecked(false);
                    // Overwrites every real number field, whatever the kind, so that any one of
                    // them written before OK would alter the saved bytes.
                    for (TRealEdit* e : d.findChildren<TRealEdit*>()) e->SetValue("77");
                    return press_cancel(d);
                });
                EXPECT_FALSE(object->EditProperties(nullptr));
            }
            EXPECT_EQ(plot.save(std::string(kind.name) + "_cancel"), before) << "Cancel";
            // Checks the object in memory as well, in the two properties that were changed before
            // Cancel.
            EXPECT_EQ(object->Layer, 5);
            EXPECT_TRUE(object->Visible);
        }
    }
}

TEST_F(LineDialogs, NoDialogIsShownWithoutADisplay)
{
    // Without the form runner the offscreen platform shows no window: the
    // editor reports no change.
    plot_fixture plot;
    TVSBase* object = add_line(plot.list);
    const std::string before = plot.save("no_display_before");
    EXPECT_FALSE(object->EditProperties(nullptr));
    EXPECT_EQ(plot.save("no_display_after"), before);
}

TEST_F(LineDialogs, LineEditsReachTheSavedPlot)
{
    // Stands in for the line type picker: it changes the value in place and returns true, as if
    // the user had confirmed a choice.
    commands_ui_hooks().pickers.line_type = [](TLineTypeRec& t) {
        t = lt(4, 5, 0x00ABCDEF);
        return true;
    };
    plot_fixture plot;
    TVSBase* object = add_line(plot.list);
    form_driver driver([](QDialog& d) {
        click_at(child<QWidget>(d, "LineImage"), QPoint(5, 5));
        set_real(d, "X1", "-5.5");
        // The comma is a thousands separator here, so the stored value must be 1234.25.
        set_real(d, "Y1", "1,234.25");
        set_real(d, "X2", "8");
        set_real(d, "Y2", "9");
        choose_layer(d, 0);
        return click_ok(d);
    });
    EXPECT_TRUE(object->EditProperties(nullptr));
    // The points are now (-5.5, 1234.25) and (8, 9). Left is the smaller x and top the larger y,
    // because y grows upwards in plot coordinates. A box kept from before the edit would still
    // have 1.25 on the left.
    EXPECT_EQ(object->Bounds.left, -5.5) << "box recomputed";
    EXPECT_EQ(object->Bounds.top, 1234.25);

    // From here on the checks read the copy loaded from the file, not the object that was edited.
    reloaded back(plot, "line_edit");
    auto* line = first_of<TVSLine>(back.plot.list, "TVSLine");
    ASSERT_NE(line, nullptr);
    ASSERT_EQ(line->Count, 2);
    EXPECT_EQ(line->GetPoint(0).x, -5.5);
    EXPECT_EQ(line->GetPoint(0).y, 1234.25);
    EXPECT_EQ(line->GetPoint(1).x, 8);
    EXPECT_EQ(line->GetPoint(1).y, 9);
    EXPECT_EQ(line->Layer, 0);
    EXPECT_EQ(line->LineType.style, 4);
    EXPECT_EQ(line->LineType.width, 5);
    EXPECT_EQ(line->LineType.colour, 0x00ABCDEF);
}

TEST_F(LineDialogs, ALineOfOnePointGetsItsSecondPointBack)
{
    plot_fixture plot;
    auto* line = new TVSLine(0, &plot.list);
    line->AddPoint({3, 3});
    // The second, identical point is not kept, which leaves a line with a count of 1. That is the
    // state this test needs, and the ASSERT below confirms it.
    line->AddPoint({3, 3});
    line->UpdateBounds(1.0);
    plot.list.Add(line);
    ASSERT_EQ(line->Count, 1);
    form_driver driver([](QDialog& d) {
        EXPECT_EQ(child<TRealEdit>(d, "X2")->Value(), "3.0") << "the end shows the one point";
        // Only X2 changes. Y2 keeps the 3 it was filled with, so the new end is (4, 3) and differs
        // from the start, and the line has two points again.
        set_real(d, "X2", "4");
        return click_ok(d);
    });
    EXPECT_TRUE(line->EditProperties(nullptr));
    ASSERT_EQ(line->Count, 2);
    EXPECT_EQ(line->GetPoint(1).x, 4);
    EXPECT_EQ(line->GetPoint(1).y, 3);
}

TEST_F(LineDialogs, PolylineEditsReachTheSavedPlot)
{
    // Collects the colour flag of each picker call. Comparing it with a vector holding one false
    // proves both that the flag was off and that the picker ran exactly once.
    std::vector<bool> colour_choices;
    commands_ui_hooks().pickers.symbol = [&](std::string&, int32_t& number, int32_t&, bool colour_panel) {
        colour_choices.push_back(colour_panel);
        number = 12;
        return true;
    };
    plot_fixture plot;
    TVSBase* object = add_polyline(plot.list);
    form_driver driver([](QDialog& d) {
        child<TIntegerEdit>(d, "Smoothing")->SetValue(5);
        child<QLineEdit>(d, "LineCaption")->setText("Fault B");
        set_colour(d, "FontColor", 0x00445566);
        set_real(d, "FontSize", "8.5");
        set_real(d, "Spacing", "2,500.5");
        set_colour(d, "Background", 0x00010203);
        check_it(d, "Opaque", false);
        child<QTabWidget>(d, "PageControl")->setCurrentIndex(1);
        // The index in this box is the appendage type itself. Type 8 has to be chosen before the
        // click below, because the object starts with type 4, for which the symbol group is
        // hidden.
        child<QComboBox>(d, "AppendageType")->setCurrentIndex(8);
        click_at(child<QWidget>(d, "SymbolImage"), QPoint(5, 5));
        set_real(d, "EmbellishmentSize", "3.25");
        set_real(d, "EmbellishmentSpacing", "40");
        choose_layer(d, 0);
        return click_ok(d);
    });
    EXPECT_TRUE(object->EditProperties(nullptr));
    EXPECT_EQ(colour_choices, std::vector<bool>{false}) << "the symbol picker offers no colour";

    reloaded back(plot, "polyline_edit");
    auto* p = first_of<TVSPolyline>(back.plot.list, "TVSPolyline");
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->Smoothing, 5);
    EXPECT_EQ(p->Caption, "Fault B");
    EXPECT_EQ(p->CaptionFontColour, 0x00445566);
    EXPECT_EQ(p->CaptionFontSize, 8.5);
    EXPECT_EQ(p->CaptionSpacing, 2500.5) << "thousand separator removed";
    EXPECT_EQ(p->CaptionBackground, 0x00010203);
    EXPECT_FALSE(p->CaptionOpaque);
    EXPECT_EQ(p->AppendageType, 8);
    EXPECT_EQ(p->SymbolNumber, 12);
    EXPECT_EQ(p->AppendageSize, 3.25);
    EXPECT_EQ(p->AppendageSpacing, 40);
    EXPECT_EQ(p->Layer, 0);
    // The record has to carry such a value through the dialog and back to the object.
    EXPECT_EQ(p->Z, 3.5) << "not on the dialog: unchanged";
    EXPECT_EQ(p->Count, 3);
}

// Opens the dialog once with each type, then steps through all of them. This covers the rule both
// when the dialog is first filled and when the user changes the type.
TEST_F(LineDialogs, PolylineGroupsFollowTheAppendageType)
{
    struct row {
        int type;
        bool symbol, size_and_spacing;
    };
    // Type 0 shows none of the groups, types 1, 4 and 7 show size and spacing, and type 8 shows
    // the symbol as well.
    const row rows[] = {{0, false, false}, {1, false, true}, {4, false, true}, {7, false, true}, {8, true, true}};
    for (const row& start : rows) {
        SCOPED_TRACE("opened with type " + std::to_string(start.type));
        plot_fixture plot;
        auto* object = static_cast<TVSPolyline*>(add_polyline(plot.list));
        object->AppendageType = start.type;
        form_driver driver([&](QDialog& d) {
            // Uses isHidden() and not isVisible(): the groups are not on the page that is open,
            // and a widget on a closed page is not visible even when nothing has hidden it.
            auto shown = [&](const char* name) { return !child<QWidget>(d, name)->isHidden(); };
            EXPECT_EQ(shown("SymbolGb"), start.symbol) << "on show";
            EXPECT_EQ(shown("SizeGb"), start.size_and_spacing);
            EXPECT_EQ(shown("SpaceGb"), start.size_and_spacing);
            for (const row& to : rows) {
                child<QComboBox>(d, "AppendageType")->setCurrentIndex(to.type);
                EXPECT_EQ(shown("SymbolGb"), to.symbol) << "after choosing " << to.type;
                EXPECT_EQ(shown("SizeGb"), to.size_and_spacing);
                EXPECT_EQ(shown("SpaceGb"), to.size_and_spacing);
            }
            return press_cancel(d);
        });
        object->EditProperties(nullptr);
    }
}

TEST_F(LineDialogs, PolylineSymbolSampleIsDrawnInBlackAndRedrawnAfterThePicker)
{
    std::vector<std::pair<int, int>> painted;  // number, colour
    commands_ui_hooks().painters.symbol = [&](QPainter&, const QRect&, int number, int colour) {
        painted.push_back({number, colour});
    };
    commands_ui_hooks().pickers.symbol = [](std::string&, int32_t& number, int32_t&, bool) {
        number = 21;
        return true;
    };
    plot_fixture plot;
    auto* object = static_cast<TVSPolyline*>(add_polyline(plot.list));
    object->AppendageType = 8;
    object->SymbolNumber = 3;
    form_driver driver([&](QDialog& d) -> int {
        child<QTabWidget>(d, "PageControl")->setCurrentIndex(1);
        QWidget* sample = child<QWidget>(d, "SymbolImage");
        // repaint() draws at once, whereas update() would wait for the event loop, so the painter
        // hook has run by the time painted is read.
        sample->repaint();
        // back() on an empty vector is undefined, so a missing drawing is reported here and the
        // dialog closed instead.
        if (painted.empty()) {
            ADD_FAILURE() << "the symbol sample is not drawn";
            return press_cancel(d);
        }
        // The number comes from the object and the colour is 0, black. After the picker the number
        // must be 21 with the colour still 0.
        EXPECT_EQ(painted.back(), (std::pair<int, int>{3, 0}));
        click_at(sample, QPoint(5, 5));
        sample->repaint();
        EXPECT_EQ(painted.back(), (std::pair<int, int>{21, 0}));
        EXPECT_FALSE(child<QWidget>(d, "SymbolGb")->isHidden()) << "rule applied after the picker";
        return press_cancel(d);
    });
    EXPECT_FALSE(object->EditProperties(nullptr));
    // The picked 21 lived only in the dialog, so the object still has the 3 it started with.
    EXPECT_EQ(object->SymbolNumber, 3) << "Cancel keeps the symbol";
}

// An emptied number field is not read as 0: OK is accepted and the old 1234.5 stays.
TEST_F(LineDialogs, PolylineEmptySpacingFieldKeepsTheSpacing)
{
    plot_fixture plot;
    auto* object = static_cast<TVSPolyline*>(add_polyline(plot.list));
    form_driver driver([](QDialog& d) {
        child<QLineEdit>(d, "Spacing")->setText("");
        return click_ok(d);
    });
    EXPECT_TRUE(object->EditProperties(nullptr));
    EXPECT_EQ(object->CaptionSpacing, 1234.5);
}

TEST_F(LineDialogs, PolyfillPatternPickerWorksOnARecordBuiltFromTheObject)
{
    int pattern_paints = 0;
    commands_ui_hooks().painters.pattern = [&](QPainter&, const QRect&, const TPatternFillRec&) { ++pattern_paints; };
    TPatternFillRec seen;
    commands_ui_hooks().pickers.pattern = [&](std::string&, TPatternFillRec& p) {
        // Copies what the dialog handed over before the lines below overwrite it; the checks after
        // the dialog depend on this order.
        seen = p;
        p.number = 9;
        p.density = 2.25;
        p.background = 0x00000077;
        p.foreground = 0x00FF00FF;
        p.thickness = 4;
        return true;
    };
    commands_ui_hooks().pickers.line_type = [](TLineTypeRec& t) {
        t = lt(2, 6, 0x00030303);
        return true;
    };
    plot_fixture plot;
    TVSBase* object = add_polyfill(plot.list);
    form_driver driver([&](QDialog& d) {
        child<QWidget>(d, "PatternImage")->repaint();
        // The number of paints varies with how often the window was drawn, so the later check
        // compares with this count and not with a fixed number.
        const int before = pattern_paints;
        EXPECT_GT(before, 0) << "the sample is drawn when the dialog shows";
        // The colour shown goes into the picker's record.
        set_colour(d, "PolyBackground", 0x00AA0000);
        click_at(child<QWidget>(d, "PatternImage"), QPoint(5, 5));
        child<QWidget>(d, "PatternImage")->repaint();
        EXPECT_GT(pattern_paints, before) << "redrawn after the picker";
        // The picker's background colour must also return to the panel, or OK would store the
        // 0x00AA0000 set above.
        EXPECT_EQ(child<line_colour_panel>(d, "PolyBackground")->colour(), 0x00000077);
        click_at(child<QWidget>(d, "LineImage"), QPoint(5, 5));
        check_it(d, "PolyBorder");
        check_it(d, "Transparent");
        check_it(d, "PolyPattern", false);
        return click_ok(d);
    });
    EXPECT_TRUE(object->EditProperties(nullptr));
    // Shows how the picker's record is filled: number from PatternNumber, density from
    // PatternSize, and foreground and thickness from the colour and width of the pattern pen. The
    // background is the colour set on the panel, not the object's 0x00123456.
    EXPECT_EQ(seen.number, 7);
    EXPECT_EQ(seen.density, 4.5);
    EXPECT_EQ(seen.background, 0x00AA0000);
    EXPECT_EQ(seen.foreground, 0x0000FF00);
    EXPECT_EQ(seen.thickness, 2);

    reloaded back(plot, "polyfill_edit");
    auto* p = first_of<TVSPolyfill>(back.plot.list, "TVSPolyfill");
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->PatternNumber, 9);
    EXPECT_EQ(p->PatternSize, 2.25);
    EXPECT_EQ(p->BackgroundColour, 0x00000077);
    EXPECT_EQ(p->PatternLineType.colour, 0x00FF00FF);
    EXPECT_EQ(p->PatternLineType.width, 4);
    // The picker's changes cover the pen's colour and width but no style, so the 3 from the object
    // must survive.
    EXPECT_EQ(p->PatternLineType.style, 3) << "the pattern pen keeps its style";
    EXPECT_EQ(p->LineType.style, 2);
    EXPECT_EQ(p->LineType.width, 6);
    EXPECT_EQ(p->LineType.colour, 0x00030303);
    EXPECT_TRUE(p->Border);
    // "Transparent" is the opposite of FillBackground, so checking it stores false. The background
    // colour and the pattern number are still saved while their options are off.
    EXPECT_FALSE(p->FillBackground);
    EXPECT_FALSE(p->PatternFill);
    EXPECT_EQ(p->Count, 4);
}

TEST_F(LineDialogs, TextEditsReachTheSavedPlot)
{
    plot_fixture plot;
    TVSBase* object = add_text(plot.list);
    // A copy taken before the edit, since the dialog changes the object's own box.
    const world_rect old_box = object->Bounds;
    form_driver driver([](QDialog& d) {
        child<QLineEdit>(d, "TextCaption")->setText("Borehole 12");
        check_it(d, "HorizontalRight");
        check_it(d, "VerticalTop");
        set_real(d, "TextSize", "20");
        set_colour(d, "TextForeground", 0x00111111);
        child<QSpinBox>(d, "TextAngle")->setValue(90);
        check_it(d, "Transparent");
        set_colour(d, "TextBackground", 0x00222222);
        child<QTabWidget>(d, "PageControl")->setCurrentIndex(1);
        set_real(d, "TextEasting", "-7.5");
        // Exponent notation is accepted in the field and gives 1000000.
        set_real(d, "TextNorthing", "1e6");
        choose_layer(d, 0);
        return click_ok(d);
    });
    EXPECT_TRUE(object->EditProperties(nullptr));
    EXPECT_NE(object->Bounds, old_box) << "box recomputed";
    EXPECT_NEAR(object->Bounds.right, -7.5, 1e-9) << "right-aligned at the new anchor";

    reloaded back(plot, "text_edit");
    auto* t = first_of<TVsText>(back.plot.list, "TVsText");
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->Text, "Borehole 12");
    // Right is stored as 2 and top as 0.
    EXPECT_EQ(t->HAlign, 2);
    EXPECT_EQ(t->VAlign, 0);
    EXPECT_EQ(t->TextHeight, 20);
    EXPECT_EQ(t->Foreground, 0x00111111);
    EXPECT_EQ(t->Angle, 90);
    EXPECT_FALSE(t->Opaque);
    // The background colour is kept even though the text is now transparent.
    EXPECT_EQ(t->Background, 0x00222222);
    EXPECT_EQ(t->GetPoint(0).x, -7.5);
    EXPECT_EQ(t->GetPoint(0).y, 1e6);
    EXPECT_EQ(t->Layer, 0);
}

// A plain OK writes the angle back as the spin box shows it, so a stored fraction is lost.
TEST_F(LineDialogs, TextAngleIsTakenInWholeDegrees)
{
    struct row {
        double stored;
        int shown;
    };
    // Halves go to the even neighbour: 37.5 and 38.5 both give 38. Negative angles round to the
    // nearest degree, and 450 is neither wrapped to 90 nor cut to 360.
    for (const row& r : {row{37.6, 38}, row{37.5, 38}, row{38.5, 38}, row{-12.4, -12}, row{450, 450}}) {
        text_record record;
        record.Angle = r.stored;
        form_driver driver([&](QDialog& d) {
            EXPECT_EQ(child<QSpinBox>(d, "TextAngle")->value(), r.shown) << r.stored;
            return click_ok(d);
        });
        EXPECT_TRUE(edit_text_record(record, nullptr));
        EXPECT_EQ(record.Angle, r.shown) << r.stored;
    }
}

// The codes 0, 1 and 2 pass through unchanged. Anything outside them still selects a button, and
// OK then stores that button's code: 7 opens as right and becomes 2, -1 opens as top and becomes
// 0.
TEST_F(LineDialogs, TextAlignmentsShowAndStoreTheirCodes)
{
    struct row {
        int32_t h, v;
        const char *h_button, *v_button;
        int32_t h_stored, v_stored;
    };
    const row rows[] = {{0, 0, "HorizontalLeft", "VerticalTop", 0, 0},
                        {1, 1, "HorizontalCentered", "VerticalCentered", 1, 1},
                        {2, 2, "HorizontalRight", "VerticalBase", 2, 2},
                        {7, -1, "HorizontalRight", "VerticalTop", 2, 0}};
    for (const row& r : rows) {
        text_record record;
        record.HAlign = r.h;
        record.VAlign = r.v;
        form_driver driver([&](QDialog& d) {
            EXPECT_TRUE(child<QRadioButton>(d, r.h_button)->isChecked()) << r.h;
            EXPECT_TRUE(child<QRadioButton>(d, r.v_button)->isChecked()) << r.v;
            return click_ok(d);
        });
        EXPECT_TRUE(edit_text_record(record, nullptr));
        EXPECT_EQ(record.HAlign, r.h_stored);
        EXPECT_EQ(record.VAlign, r.v_stored);
    }
}

// The limit counts bytes, not characters: 255 bytes would end in the middle of the 128th two-byte
// character, so 127 characters, or 254 bytes, remain.
TEST_F(LineDialogs, TextIsCutToTheRecordsLengthWithoutSplittingACharacter)
{
    std::string long_text;
    for (int i = 0; i < 200; ++i) long_text += "\xC3\xA9";  // é, two bytes each
    text_record record;
    form_driver driver([&](QDialog& d) {
        child<QLineEdit>(d, "TextCaption")->setText(QString::fromStdString(long_text));
        return click_ok(d);
    });
    EXPECT_TRUE(edit_text_record(record, nullptr));
    EXPECT_LE(record.Text.size(), 255u);
    EXPECT_EQ(record.Text.size() % 2, 0u) << "no half character at the end";
    EXPECT_EQ(record.Text, long_text.substr(0, record.Text.size()));
    // Together with the upper limit and the even length, this allows 254 and nothing else, so
    // cutting off too much fails as well.
    EXPECT_GE(record.Text.size(), 254u);
}

// The object starts with the opposite of nearly every switch set here, so an option that never
// leaves the dialog is noticed.
TEST_F(LineDialogs, ScalebarEditsReachTheSavedPlot)
{
    commands_ui_hooks().pickers.line_type = [](TLineTypeRec& t) {
        t = lt(3, 4, 0x00050505);
        return true;
    };
    plot_fixture plot;
    TVSBase* object = add_scalebar(plot.list);
    form_driver driver([](QDialog& d) {
        child<QLineEdit>(d, "TitleCaption")->setText("Depth");
        check_it(d, "TitleParallel");
        set_real(d, "TitleSize", "4");
        set_colour(d, "TitleColor", 0x00000011);
        check_it(d, "TitleTransparent");
        set_colour(d, "TitleBackground", 0x00000022);
        click_at(child<QWidget>(d, "LineImage"), QPoint(5, 5));
        check_it(d, "Transparent");
        set_colour(d, "TextBackground", 0x00000033);
        set_real(d, "TextSize", "2.5");
        set_colour(d, "TextForeground", 0x00000044);
        child<QLineEdit>(d, "EndpointCaption")->setText("ft");
        check_it(d, "LabelsPerpendicular");
        check_it(d, "PlotLabels");
        check_it(d, "LabelsRight");
        check_it(d, "Clip", false);
        set_real(d, "TickSize", "0.5");
        check_it(d, "Both");
        child<QTabWidget>(d, "PageControl")->setCurrentIndex(1);
        check_it(d, "ManualDecimals", false);
        child<TIntegerEdit>(d, "Decimals")->SetValue(1);
        // Chooses automatic intervals before entering the two numbers. They must still be stored,
        // as 5 and 25, although they are not in use.
        check_it(d, "AutoInterval");
        set_real(d, "TickInterval", "5");
        set_real(d, "LabelInterval", "25");
        child<QTabWidget>(d, "PageControl")->setCurrentIndex(2);
        set_real(d, "X1", "0");
        set_real(d, "Y1", "-100");
        set_real(d, "X2", "0");
        set_real(d, "Y2", "-600");
        // Copies the end points' y into the two value fields, so it must come after Y1 and Y2 are
        // entered. Value1 becomes -100 and Value2 -600.
        child<QPushButton>(d, "SetYValuesBtn")->click();
        choose_layer(d, 0);
        return click_ok(d);
    });
    EXPECT_TRUE(object->EditProperties(nullptr));
    // The bar now runs from y -100 down to -600, and bottom is the smaller of the two.
    EXPECT_EQ(object->Bounds.bottom, -600) << "box recomputed";

    reloaded back(plot, "scalebar_edit");
    auto* s = first_of<TVSScalebar>(back.plot.list, "TVSScalebar");
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->Title, "Depth");
    EXPECT_TRUE(s->TitleParallel);
    EXPECT_EQ(s->TitleCharSize, 4);
    EXPECT_EQ(s->TitleFG, 0x00000011);
    // "TitleTransparent" is stored inverted as TitleOpaque; "Transparent" does the same for
    // LabelOpaque further down.
    EXPECT_FALSE(s->TitleOpaque);
    EXPECT_EQ(s->TitleBG, 0x00000022);
    EXPECT_EQ(s->AxisLineType.style, 3);
    EXPECT_EQ(s->AxisLineType.width, 4);
    EXPECT_EQ(s->AxisLineType.colour, 0x00050505);
    EXPECT_FALSE(s->LabelOpaque);
    EXPECT_EQ(s->LabelBG, 0x00000033);
    EXPECT_EQ(s->CharSize, 2.5);
    EXPECT_EQ(s->LabelFG, 0x00000044);
    EXPECT_EQ(s->EndCaption, "ft");
    EXPECT_FALSE(s->LabelsParallel);
    EXPECT_TRUE(s->PlotLabels);
    EXPECT_TRUE(s->LabelsRight);
    EXPECT_FALSE(s->Clip);
    EXPECT_EQ(s->TickSize, 0.5);
    // The "Both" button is stored as 3.
    EXPECT_EQ(s->TickStyle, 3);
    EXPECT_FALSE(s->ManualDecimals);
    EXPECT_EQ(s->Decimals, 1);
    EXPECT_FALSE(s->ManualIntervals);
    EXPECT_EQ(s->TickInterval, 5);
    EXPECT_EQ(s->LabelInterval, 25);
    EXPECT_EQ(s->Value1, -100) << "Set Values to Y";
    EXPECT_EQ(s->Value2, -600);
    EXPECT_EQ(s->GetPoint(0).y, -100);
    EXPECT_EQ(s->GetPoint(1).y, -600);
    EXPECT_EQ(s->Layer, 0);
    // This field is not edited here, so the 7.7 from the builder must come back through the dialog
    // and the file.
    EXPECT_EQ(s->ReferenceLength, 7.7) << "carried unchanged";
}

TEST_F(LineDialogs, ScalebarSetValuesToXLabelsAHorizontalBarWithItsEnds)
{
    scalebar_record record;
    record.x1 = 1000;
    record.x2 = 2000;
    // Equal y values make the bar horizontal, so its x values, 1000 to 2000, are the ones worth
    // using as labels.
    record.y1 = record.y2 = 5;
    form_driver driver([](QDialog& d) {
        child<QPushButton>(d, "SetXValuesBtn")->click();
        // The button fills the field while the dialog is still open; the record gets the value on
        // OK.
        EXPECT_EQ(child<TRealEdit>(d, "MinValue")->Value(), "1000.0");
        return click_ok(d);
    });
    EXPECT_TRUE(edit_scalebar_record(record, nullptr));
    EXPECT_EQ(record.Value1, 1000);
    EXPECT_EQ(record.Value2, 2000);
}

TEST_F(LineDialogs, ScalebarRefusesManualIntervalsThatAreNotPositive)
{
    struct row {
        bool manual;
        const char* tick;
        const char* label;
        bool refused;
    };
    // An empty field counts as not positive. With automatic intervals the numbers are not checked,
    // so 0, -1 and empty pass, and with manual ones a value as small as 0.001 is enough.
    const row rows[] = {
        {true, "0", "50", true},      {true, "10", "0", true},       {true, "-2.5", "50", true},
        {true, "", "50", true},       {false, "0", "0", false},      {false, "-1", "", false},
        {true, "0.001", "0.5", false},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(std::string(r.manual ? "manual" : "automatic") + " tick '" + r.tick + "' label '" + r.label +
                     "'");
        // Created anew for each row, so the messages counted below belong to that row alone.
        message_scope messages;
        scalebar_record record;
        // Starts with the opposite setting. The check must therefore follow the button pressed in
        // the dialog, and a refusal that changed the record would be seen.
        record.ManualIntervals = !r.manual;  // the dialog switches it
        bool refused = false;
        form_driver driver([&](QDialog& d) {
            check_it(d, r.manual ? "ManualInterval" : "AutoInterval");
            child<QLineEdit>(d, "TickInterval")->setText(r.tick);
            child<QLineEdit>(d, "LabelInterval")->setText(r.label);
            const int result = click_ok(d);
            refused = d.isVisible();
            if (!refused) return result;
            // The refusal has to bring forward the page with the interval fields, because the
            // dialog may be showing another one.
            EXPECT_EQ(child<QTabWidget>(d, "PageControl")->currentIndex(), 1) << "the Values page";
            auto* tick = child<QLineEdit>(d, "TickInterval");
            // The whole tick field is selected, ready to be typed over, even in the row where the
            // label interval is the wrong one.
            EXPECT_EQ(tick->selectedText(), tick->text());
            // Pressing OK again is refused again; Cancel closes.
            EXPECT_EQ(click_ok(d), 0);
            EXPECT_TRUE(d.isVisible());
            return press_cancel(d);
        });
        // A refused row ends with Cancel, so the editor reports false; the other rows are
        // confirmed by the first OK.
        const bool confirmed = edit_scalebar_record(record, nullptr);
        EXPECT_EQ(refused, r.refused);
        EXPECT_EQ(confirmed, !r.refused);
        if (r.refused) {
            // Two messages, one for each press of OK. This is an ASSERT because the lines below
            // index into the vector.
            ASSERT_EQ(messages.messages.size(), 2u);
            EXPECT_EQ(messages.messages[0].first, dialog_kind::warning);
            EXPECT_EQ(messages.messages[0].second, "The interval values must be greater than 0.");
            EXPECT_EQ(record.ManualIntervals, !r.manual) << "the record is unchanged";
        } else {
            EXPECT_TRUE(messages.messages.empty());
            EXPECT_EQ(record.ManualIntervals, r.manual);
        }
    }
}

TEST_F(LineDialogs, ScalebarTickStyleOtherThanOneOrTwoIsStoredAsBothSides)
{
    struct row {
        int32_t stored;
        const char* button;
        int32_t saved;
    };
    // Values 1 to 3 keep their meaning, while 0 and 9 open as "Both" and are saved as 3, so a
    // plain OK changes such a record.
    for (const row& r : {row{1, "Inside", 1}, row{2, "Outside", 2}, row{3, "Both", 3}, row{0, "Both", 3},
                         row{9, "Both", 3}}) {
        scalebar_record record;
        record.TickStyle = r.stored;
        form_driver driver([&](QDialog& d) {
            EXPECT_TRUE(child<QRadioButton>(d, r.button)->isChecked()) << r.stored;
            return click_ok(d);
        });
        EXPECT_TRUE(edit_scalebar_record(record, nullptr));
        EXPECT_EQ(record.TickStyle, r.saved);
    }
}

// Turns visibility off through the dialog and follows it into the saved plot. The reloaded object
// is still in the list, since the search does not look at Visible.
TEST_F(LineDialogs, AnInvisibleObjectStaysInvisibleAfterTheDialog)
{
    plot_fixture plot;
    TVSBase* object = add_polyfill(plot.list);
    form_driver driver([](QDialog& d) {
        check_it(d, "Visible", false);
        return click_ok(d);
    });
    EXPECT_TRUE(object->EditProperties(nullptr));
    EXPECT_FALSE(object->Visible);
    reloaded back(plot, "invisible");
    auto* p = first_of<TVSPolyfill>(back.plot.list, "TVSPolyfill");
    ASSERT_NE(p, nullptr);
    EXPECT_FALSE(p->Visible);
}
