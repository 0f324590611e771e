/*
 * Runs the property dialogs of a text table, a pattern legend, a colour legend and a colour fill,
 * and checks what they leave in the objects. A test first creates a form_driver holding a function
 * that works the controls and ends with OK or Cancel, then calls EditProperties on the object,
 * which opens the dialog that function receives. Results are judged by the object's fields, by the
 * record it writes, or by a plot saved and loaded again. The fixture builds a new sample plot for
 * each test, so edits do not carry over.
 */
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTableView>

#include <functional>
#include <memory>
#include <vector>

#include "commands/ui/option_item_editors.h"
#include "commands/ui/ui_services.h"
#include "core/message_box.h"
#include "datasheet/ui/wex_frame.h"
#include "plotfile/fill_objects.h"
#include "plotfile/table_objects.h"
#include "plotfile/ui/property_dialog.h"
#include "plotfile/ui/table_dialogs.h"
#include "plotfile/ui/ui_services.h"
#include "tests/widgets/editor_test_support.h"
#include "tests/plotfile/plot_objects_test_support.h"
#include "tests/support/test_env.h"

using namespace editor_test;
using namespace plot_objects_test;

namespace {

// A plot list with the layers "Default" (0) and "Geology" (5) and one
// object of each kind these dialogs edit, none with its default values.
struct sample_plot {
    // The objects are created with new and handed to this list; the struct itself deletes none of
    // them. The pointers below are shortcuts that let a test reach one object without searching
    // the list.
    list_with_tree plot;
    TVSTextTable* table;
    TVSPatternLegend* patterns;
    TVSColorLegend* colours;
    TVSColorFill* fill;

    sample_plot()
    {
        plot.list.AddLayer(0, "Default", true, true);
        plot.list.AddLayer(5, "Geology", false, true);

        table = new TVSTextTable(5, &plot.list);
        table->AddPoint({10, 50});
        table->AddPoint({60, 20});
        auto* rows = dynamic_cast<TTextTableList*>(table->Rows.get());
        rows->AddRow("A", "1");
        // The empty right text matters: a half-filled row must survive an unchanged OK, and a
        // later test fills this very cell with "7".
        rows->AddRow("B", "");
        table->Title = "Wells";
        table->LeftJustify = 1;
        table->RightJustify = 0;
        table->TitleColor = 255;
        table->LeftColor = 65280;
        table->PlotHorzDividers = false;
        // In lt the second argument is the width and the third the colour. The later expectation
        // of 3 for BorderLtype.width relies on this value.
        table->BorderLtype = lt(2, 3, 0xFF00);
        table->UpdateBounds(1.0);
        plot.list.Add(table);

        patterns = new TVSPatternLegend(5, &plot.list);
        patterns->AddPoint({0, 100});
        // 60.125 would change if it were rounded to two decimals, so a dialog that rounds the
        // corner while filling its edits can be noticed when OK is pressed without changes.
        patterns->AddPoint({40, 60.125});
        auto* entries = dynamic_cast<TPatLegendList*>(patterns->Rows.get());
        entries->AddEntry(255, 0, 3, 0.5, 1, "Sand");
        entries->AddEntry(65280, 16711680, 7, 1.0, 2, "Clay");
        patterns->Title = "Rocks";
        patterns->FillBG = false;
        patterns->CellWidth = 7.5;
        patterns->TitleWidth = 55.25;
        patterns->PlotDividers = false;
        patterns->UpdateBounds(1.0);
        plot.list.Add(patterns);

        colours = new TVSColorLegend(0, &plot.list);
        colours->AddPoint({100, 100});
        colours->AddPoint({140, 30});
        colours->ColorScheme = 5;  // stratigraphy colours: no button of its own
        colours->ZMin = -3.5;
        colours->ZMax = 1e6;
        // 0.1 has no exact binary form. The text shown in the edit has to parse back to the same
        // double for an unchanged OK to leave the value alone.
        colours->ContourInterval = 0.1;
        colours->TableName = "units.tab";
        colours->ManualDecimals = true;
        colours->Decimals = 3;
        colours->PlotTicks = true;
        colours->TickLtype = lt(1, 2, 128);
        colours->UpdateBounds(1.0);
        plot.list.Add(colours);

        fill = new TVSColorFill(5, &plot.list);
        fill->AddTriangle({{0, 0, 1}, {10, 0, 2}, {0, 10, 3}});
        // Shares the edge from (10, 0) to (0, 10) with the first triangle. Its second vertex has z
        // 4, which is the value read as Triangles[1].p2.z after the reload.
        fill->AddTriangle({{10, 0, 2}, {10, 10, 4}, {0, 10, 3}});
        fill->ColorScheme = 0;
        fill->TableName = "rocks.tab";
        fill->ZMin = 1.25;
        fill->ZMax = 8;
        fill->ContourInterval = 0.5;
        fill->FalseColor = 1;
        fill->TrueColor = 2;
        fill->UpdateBounds(1.0);
        plot.list.Add(fill);
    }
};

// The record (payload and blob) the object writes.
std::string written(TVSBase& o)
{
    g_primal_object w(pattern_file(), symbol_file());
    // Repeated calls use the same folder and file name. The result is a string of its own, so a
    // "before" value stays valid when the "after" call writes the file anew.
    const std::string file = test_env::make_folder("table_dialogs") + "one.vs6";
    w.begin_plot(file);
    EXPECT_TRUE(o.WriteTo(w)) << o.ClassName();
    // The writer has to finish before walk opens the file by name below.
    w.finish();
    const std::string kind = o.ClassName();
    // Picks the record type by class name. Whatever is not one of the three named classes is
    // looked up as 47, so another kind of object needs its own case here.
    const uint16_t type = kind == "TVSTextTable" ? 45 : kind == "TVSPatternLegend" ? 39 : kind == "TVSColorLegend" ? 48 : 47;
    for (const stored_record& r : walk(file))
        if (r.type == type) return r.payload + "|" + r.blob;
    // Two failed calls would return equal empty strings and so compare as unchanged; the recorded
    // failure still makes the test fail.
    ADD_FAILURE() << kind << " wrote no record";
    return {};
}

// OK pressed as a user presses it: the dialog may refuse and stay open.
int ok_pressed(QDialog& d)
{
    // click() runs the connected slots before it returns, so the result can be read at once. When
    // the dialog refuses, it is not closed and its result stays 0, the value of QDialog::Rejected.
    d.findChild<QPushButton*>("OkButton")->click();
    return d.result();
}

// Finds a child by both type and object name and records a failure if there is none. It uses
// EXPECT because ASSERT expands to a bare return, which does not compile in a function that
// returns a value; the same holds for the functions given to form_driver.
template <typename W>
W* control(QDialog& d, const char* name)
{
    W* w = d.findChild<W*>(name);
    EXPECT_NE(w, nullptr) << name;
    return w;
}

// setText emits textChanged but not textEdited, so a dialog that listened only for the latter
// would not react to these edits.
void set_text(QDialog& d, const char* name, const char* text) { control<QLineEdit>(d, name)->setText(text); }

void choose_layer_named(QDialog& d, const char* name)
{
    auto* layers = control<QComboBox>(d, "Layer");
    // findText gives -1 for a name that is not in the list, and setCurrentIndex(-1) leaves no
    // layer selected, so the name must match a layer of the sample plot exactly.
    layers->setCurrentIndex(layers->findText(name));
}

// The warnings among the messages a scope collected, in order.
std::vector<std::string> warnings_of(const message_scope& scope)
{
    std::vector<std::string> out;
    for (const auto& m : scope.messages)
        if (m.first == dialog_kind::warning) out.push_back(m.second);
    return out;
}

// googletest makes a new fixture object for each test: sample is built first, then SetUp registers
// the dialogs and the row grid, then the body runs. A test that replaces a hook therefore does so
// after the registration.
class TableDialogs : public ::testing::Test {
protected:
    void SetUp() override
    {
        register_table_object_dialogs();
        register_wex_text_rows_sheet();
    }
    void TearDown() override
    {
        test_env::reset_services();
    }
    sample_plot sample;
};

// The object of the class in a list read back from a file.
TVSBase* find_kind(TVskList& list, const std::string& class_name)
{
    // Returns the first match, which is enough because the sample holds one object of each class.
    // The pointer refers into the list and must not outlive it. A null result stays null through
    // the dynamic_cast at the call, where ASSERT_NE stops the test.
    for (int i = 0; i < list.Count(); ++i)
        if (class_name == list.GetItem(i)->ClassName()) return list.GetItem(i);
    ADD_FAILURE() << "no " << class_name;
    return nullptr;
}

} // namespace

TEST_F(TableDialogs, OkWithoutChangesGivesTheSameRecordBack)
{
    struct kind_case {
        const char* name;
        TVSBase* object;
        const char* caption;
    };
    const kind_case cases[] = {
        {"text_table", sample.table, "Text Table Attributes"},
        {"pattern_legend", sample.patterns, "Pattern Legend Attributes"},
        {"color_legend", sample.colours, "Color Legend Attributes"},
        {"colorfill", sample.fill, "Colorfill Attributes"},
    };
    for (const kind_case& c : cases) {
        const std::string before = written(*c.object);
        // Bounds are kept apart from the record and compared on their own after OK.
        const world_rect bounds = c.object->Bounds;
        form_driver driver([&](QDialog& d) {
            EXPECT_EQ(d.windowTitle().toStdString(), c.caption);
            // The layer box carries the layer number as item data, so the check does not depend on
            // the order of the entries: "Geology" must give 5, not its index.
            EXPECT_EQ(control<QComboBox>(d, "Layer")->currentData().toInt(), c.object->Layer) << c.name;
            return ok_pressed(d);
        });
        EXPECT_TRUE(c.object->EditProperties(nullptr)) << c.name;
        EXPECT_EQ(written(*c.object), before) << c.name;
        EXPECT_EQ(c.object->Bounds, bounds) << c.name;
    }
    // With scheme 5 the legend's dialog has no button to check. OK must then leave the field alone
    // instead of storing some default.
    EXPECT_EQ(sample.colours->ColorScheme, 5) << "a scheme without a button is kept";
}

TEST_F(TableDialogs, CancelChangesNothing)
{
    for (TVSBase* o : std::initializer_list<TVSBase*>{sample.table, sample.patterns, sample.colours, sample.fill}) {
        const std::string before = written(*o);
        form_driver driver([&](QDialog& d) {
            // The four dialogs differ in their controls, so these three are looked up without a
            // failure when absent. The layer box and the Visible box go through control and must
            // exist in all four.
            if (auto* title = d.findChild<QLineEdit*>("Title")) title->setText("changed");
            if (auto* z = d.findChild<QLineEdit*>("ZMin")) z->setText("99");
            if (auto* grid = d.findChild<TWex*>("Wex1")) grid->SetCell(1, 1, "changed");
            // A real change for the three objects on layer 5; the colour legend is on layer 0
            // already, so for it the other edits carry the test.
            choose_layer_named(d, "Default");
            control<QCheckBox>(d, "Visible")->setChecked(false);
            return press_cancel(d);
        });
        EXPECT_FALSE(o->EditProperties(nullptr)) << o->ClassName();
        EXPECT_EQ(written(*o), before) << o->ClassName();
    }
}

TEST_F(TableDialogs, EditsReachTheSavedPlot)
{
    // Stands in for the line type picker that a click on a line sample opens. Returning true
    // accepts the new value, so a clicked sample ends with width 4 and colour 255.
    commands_ui_hooks().pickers.line_type = [](TLineTypeRec& t) {
        t = lt(1, 4, 255);
        return true;
    };
    {
        // The block ends the driver's life before the next dialog gets its own.
        form_driver driver([](QDialog& d) {
            set_text(d, "Title", "Boreholes");
            control<QRadioButton>(d, "LeftRight")->setChecked(true);
            control<QCheckBox>(d, "PlotVertical")->setChecked(false);
            click_at(control<QWidget>(d, "vertical_image"), QPoint(5, 5));
            // Edits the x of the second corner, from 60 to 75.5. The first corner must keep its y
            // of 50.
            set_text(d, "XMaxEd", "75.5");
            choose_layer_named(d, "Default");
            control<QCheckBox>(d, "Visible")->setChecked(false);
            auto* grid = control<TWex>(d, "Wex1");
            EXPECT_EQ(grid->RowCount(), 3) << "the titles and two rows";
            // Cells are addressed by column, then row, and row 0 holds the titles. This is the
            // right text of the row "B".
            grid->SetCell(2, 2, "7");
            // Moving down through the last rows adds rows; then a typed
            // text that OK commits from the open editor.
            grid->select_cell(1, 2);
            // The grid starts with rows 0 to 2. Selecting row 2, then 3, then 4 reaches the last
            // row each time and adds one, giving 4, 5 and 6 rows. Row 3 stays blank, row 4
            // receives the "D" typed next, and row 5 stays blank.
            grid->select_cell(1, 3);
            grid->select_cell(1, 4);
            EXPECT_EQ(grid->RowCount(), 6);
            press_key(grid->Grid(), Qt::Key_D, "D");
            return ok_pressed(d);
        });
        ASSERT_TRUE(sample.table->EditProperties(nullptr));
    }
    {
        form_driver driver([](QDialog& d) {
            set_text(d, "Title", "Units");
            control<QCheckBox>(d, "PlotPatterns")->setChecked(false);
            control<QCheckBox>(d, "FillBackground")->setChecked(true);
            set_text(d, "CellWidth", "9.5");
            set_text(d, "YMin", "-4");
            set_text(d, "XMax", "east");  // no number: the corner stays
            click_at(control<QWidget>(d, "LineImage"), QPoint(5, 5));
            return ok_pressed(d);
        });
        ASSERT_TRUE(sample.patterns->EditProperties(nullptr));
    }
    // Longer than the 255 characters expected after the reload. Only the final length is checked,
    // not whether the dialog or the file does the cutting.
    const std::string long_name(300, 'n');
    {
        form_driver driver([&](QDialog& d) {
            control<QRadioButton>(d, "HotToColdScheme")->setChecked(true);
            set_text(d, "ZMax", "250");
            set_text(d, "TitleHeight", "15");
            control<QSpinBox>(d, "Decimals")->setValue(4);
            control<QLineEdit>(d, "TableFilename")->setText(QString::fromStdString(long_name));
            choose_layer_named(d, "Geology");
            return ok_pressed(d);
        });
        ASSERT_TRUE(sample.colours->EditProperties(nullptr));
    }
    {
        form_driver driver([](QDialog& d) {
            // The fill's dialog does have a button for scheme 5, unlike the colour legend's.
            control<QRadioButton>(d, "StratigraphyScheme")->setChecked(true);
            set_text(d, "ContourInterval", "2.5");
            set_text(d, "TableFilename", "new.tab");
            control<QCheckBox>(d, "Visible")->setChecked(false);
            return ok_pressed(d);
        });
        ASSERT_TRUE(sample.fill->EditProperties(nullptr));
    }

    // The checks below read a second list loaded from the file, so an edit must reach the object
    // and also survive saving and loading.
    const std::string file = test_env::make_folder("table_dialogs_saved") + "edited.vs6";
    ASSERT_TRUE(sample.plot.list.SaveToFile(file));
    list_with_tree back;
    ASSERT_FALSE(back.list.LoadFromFile(file, false).failed());

    auto* table = dynamic_cast<TVSTextTable*>(find_kind(back.list, "TVSTextTable"));
    ASSERT_NE(table, nullptr);
    EXPECT_EQ(table->Title, "Boreholes");
    EXPECT_EQ(table->LeftJustify, 2);
    EXPECT_EQ(table->RightJustify, 0) << "untouched";
    EXPECT_FALSE(table->PlotVertDividers);
    EXPECT_EQ(table->VertDividerLtype.width, 4);
    EXPECT_EQ(table->VertDividerLtype.colour, 255);
    EXPECT_EQ(table->BorderLtype.width, 3) << "only the clicked sample changes";
    EXPECT_EQ(table->GetPoint(1).x, 75.5);
    EXPECT_EQ(table->GetPoint(0).y, 50);
    EXPECT_EQ(table->Layer, 0);
    EXPECT_FALSE(table->Visible);
    auto* rows = dynamic_cast<TTextTableList*>(table->Rows.get());
    // Grid rows 1 to 4 are kept: "A", "B", the blank one and "D". Blank row 5 is dropped, which
    // leaves four.
    ASSERT_EQ(rows->Count(), 4) << "a blank row between filled rows stays, blank rows after them go";
    const std::pair<const char*, const char*> expected_rows[] = {{"A", "1"}, {"B", "7"}, {"", ""}, {"D", ""}};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(rows->Get(i).left.str(), expected_rows[i].first) << "row " << i;
        EXPECT_EQ(rows->Get(i).right.str(), expected_rows[i].second) << "row " << i;
    }

    auto* patterns = dynamic_cast<TVSPatternLegend*>(find_kind(back.list, "TVSPatternLegend"));
    ASSERT_NE(patterns, nullptr);
    EXPECT_EQ(patterns->Title, "Units");
    EXPECT_FALSE(patterns->PlotPatterns);
    EXPECT_TRUE(patterns->FillBG);
    EXPECT_EQ(patterns->CellWidth, 9.5);
    EXPECT_EQ(patterns->TitleWidth, 55.25);
    EXPECT_EQ(patterns->GetPoint(1).y, -4);
    // The text "east" was typed for this value, and the old 40 remains.
    EXPECT_EQ(patterns->GetPoint(1).x, 40);
    EXPECT_EQ(patterns->BorderLtype.width, 4);
    EXPECT_EQ(patterns->Layer, 5);
    auto* entries = dynamic_cast<TPatLegendList*>(patterns->Rows.get());
    ASSERT_EQ(entries->Count(), 2) << "the entries are not edited";
    EXPECT_EQ(entries->Get(1).pattern, 7);

    auto* colours = dynamic_cast<TVSColorLegend*>(find_kind(back.list, "TVSColorLegend"));
    ASSERT_NE(colours, nullptr);
    EXPECT_EQ(colours->ColorScheme, 3);
    EXPECT_EQ(colours->ZMax, 250);
    EXPECT_EQ(colours->ZMin, -3.5);
    EXPECT_EQ(colours->TitleHeight, 15);
    EXPECT_EQ(colours->Decimals, 4);
    EXPECT_EQ(colours->TableName, std::string(255, 'n')) << "cut to 255 characters";
    EXPECT_EQ(colours->Layer, 5);

    auto* fill = dynamic_cast<TVSColorFill*>(find_kind(back.list, "TVSColorFill"));
    ASSERT_NE(fill, nullptr);
    EXPECT_EQ(fill->ColorScheme, 5);
    EXPECT_EQ(fill->ContourInterval, 2.5);
    EXPECT_EQ(fill->TableName, "new.tab");
    EXPECT_FALSE(fill->Visible);
    EXPECT_EQ(fill->ZMin, 1.25);
    ASSERT_EQ(fill->TriangleCount, 2) << "the triangles are not edited";
    EXPECT_EQ(fill->Triangles[1].p2.z, 4);
}

TEST_F(TableDialogs, TheGridHoldsTheTitlesAndOneRowPerTableRow)
{
    auto* rows = dynamic_cast<TTextTableList*>(sample.table->Rows.get());
    // The rows are replaced before the dialog opens, because the grid is filled from them at that
    // time.
    rows->Clear();
    for (int i = 1; i <= 10; ++i) rows->AddRow("left " + std::to_string(i), std::to_string(i));
    form_driver driver([](QDialog& d) {
        auto* grid = control<TWex>(d, "Wex1");
        // Ten rows plus the title row. Column 0 shows the row number, so row 10 reads "10" there
        // and "left 10" in column 1.
        EXPECT_EQ(grid->RowCount(), 11);
        EXPECT_EQ(grid->Cell(1, 0), "Left Text");
        EXPECT_EQ(grid->Cell(2, 0), "Right Text");
        EXPECT_EQ(grid->Cell(0, 10), "10");
        EXPECT_EQ(grid->Cell(1, 10), "left 10");
        EXPECT_EQ(grid->Cell(2, 3), "3");
        return press_cancel(d);
    });
    sample.table->EditProperties(nullptr);
}

TEST_F(TableDialogs, ATableWithoutTextIsRefusedUntilARowIsTyped)
{
    // Must exist before the dialog runs, since it collects the messages that warnings_of filters
    // later.
    message_scope messages;
    dynamic_cast<TTextTableList*>(sample.table->Rows.get())->Clear();
    form_driver driver([&](QDialog& d) {
        auto* grid = control<TWex>(d, "Wex1");
        EXPECT_EQ(grid->RowCount(), 2) << "the titles and one empty row";
        auto* pages = control<QTabWidget>(d, "PageControl");
        // Starting from the first page makes the jump to page 2 visible; otherwise the dialog
        // might already be on the page the refusal should show.
        pages->setCurrentIndex(0);
        EXPECT_EQ(ok_pressed(d), QDialog::Rejected);
        EXPECT_TRUE(d.isVisible()) << "the dialog stays open";
        EXPECT_EQ(pages->currentIndex(), 2) << "the Text page is shown";
        EXPECT_EQ(warnings_of(messages), std::vector<std::string>{"No text has been entered for your table."});
        // The text still in the open cell editor when OK is pressed counts.
        grid->select_cell(2, 1);
        // Typed into column 2 of row 1, so only the right text is filled. One filled side is
        // enough for a row to count, and the left text is stored empty.
        press_key(grid->Grid(), Qt::Key_R, "R");
        return ok_pressed(d);
    });
    ASSERT_TRUE(sample.table->EditProperties(nullptr));
    auto* rows = dynamic_cast<TTextTableList*>(sample.table->Rows.get());
    ASSERT_EQ(rows->Count(), 1);
    EXPECT_EQ(rows->Get(0).left.str(), "");
    EXPECT_EQ(rows->Get(0).right.str(), "R");
    // Still the one warning from the first OK: the second OK raised none.
    EXPECT_EQ(warnings_of(messages).size(), 1u);
}

TEST_F(TableDialogs, EmptiedRowsAreRefusedAndCancelKeepsTheOldOnes)
{
    message_scope messages;
    const std::string before = written(*sample.table);
    form_driver driver([&](QDialog& d) {
        auto* grid = control<TWex>(d, "Wex1");
        // Starts at 1 to leave the titles in place. Rows whose cells are all empty count as no
        // text, just like a table without rows.
        for (int r = 1; r < grid->RowCount(); ++r) {
            grid->SetCell(1, r, "");
            grid->SetCell(2, r, "");
        }
        EXPECT_EQ(ok_pressed(d), QDialog::Rejected);
        EXPECT_EQ(warnings_of(messages).size(), 1u);
        return press_cancel(d);
    });
    EXPECT_FALSE(sample.table->EditProperties(nullptr));
    EXPECT_EQ(written(*sample.table), before);
}

TEST_F(TableDialogs, SchemeButtonsFollowTheSchemeAndAnUncheckedSetKeepsIt)
{
    struct scheme_case {
        bool legend;
        int32_t scheme;
        const char* checked;  // on show; nullptr for none
        const char* pick;     // the button the user checks; nullptr for none
        int32_t result;
    };
    // The same number can differ between the dialogs: 4 has no button for the legend but is
    // "LithologyScheme" for the fill. Where no button is checked and none is picked, as with 4 for
    // the legend or 9 for the fill, the result equals the start value.
    const scheme_case cases[] = {
        {true, 0, "TableScheme", nullptr, 0},
        {true, 7, "WhiteToBlackScheme", nullptr, 7},
        {true, 8, "LogicalScheme", nullptr, 8},
        {true, 4, nullptr, nullptr, 4},
        {true, 5, nullptr, "ColdToHotScheme", 2},
        {false, 4, "LithologyScheme", nullptr, 4},
        {false, 6, "BlackToWhiteScheme", "LogicalScheme", 8},
        {false, 9, nullptr, nullptr, 9},
    };
    for (const scheme_case& c : cases) {
        // A reference to the object's own field, so after EditProperties it shows what OK stored.
        int32_t& scheme = c.legend ? sample.colours->ColorScheme : sample.fill->ColorScheme;
        scheme = c.scheme;
        form_driver driver([&](QDialog& d) {
            int checked = 0;
            for (QRadioButton* b : d.findChildren<QRadioButton*>()) {
                // Radio buttons whose names do not end in "Scheme" are passed over, so other
                // groups in the dialog do not disturb the count.
                if (!b->objectName().endsWith("Scheme") || !b->isChecked()) continue;
                ++checked;
                // When no button is expected, a checked one is compared with "(none)" and fails
                // with its own name in the message.
                EXPECT_EQ(b->objectName().toStdString(), c.checked ? c.checked : "(none)") << c.scheme;
            }
            EXPECT_EQ(checked, c.checked ? 1 : 0) << c.scheme;
            if (c.pick) control<QRadioButton>(d, c.pick)->setChecked(true);
            return ok_pressed(d);
        });
        // Both branches are cast to the base class because the conditional operator needs one
        // common type.
        TVSBase& o = c.legend ? static_cast<TVSBase&>(*sample.colours) : static_cast<TVSBase&>(*sample.fill);
        ASSERT_TRUE(o.EditProperties(nullptr));
        EXPECT_EQ(scheme, c.result) << (c.legend ? "legend " : "fill ") << c.scheme;
    }
}

TEST_F(TableDialogs, WithoutAGridTheRowsComeBackAsTheyWent)
{
    // Clears the hook that SetUp filled, so the dialog opens without a grid. OK must then neither
    // empty the rows nor refuse the table for having no text.
    plotfile_ui_hooks().text_rows_sheet = {};
    const std::string before = written(*sample.table);
    form_driver driver([](QDialog& d) {
        EXPECT_EQ(d.findChild<QWidget*>("Wex1"), nullptr);
        return ok_pressed(d);
    });
    ASSERT_TRUE(sample.table->EditProperties(nullptr));
    EXPECT_EQ(written(*sample.table), before);
}

TEST_F(TableDialogs, ColoursAreChosenWithTheSharedColourPanel)
{
    // Every colour of these dialogs is the colour panel that all property
    // dialogs share; what it is set to is what OK stores.
    struct panel_case {
        TVSBase* object;
        std::vector<const char*> names;
    };
    const panel_case cases[] = {
        {sample.table, {"title_color", "left_color", "right_color"}},
        {sample.colours, {"FalseColor", "TrueColor"}},
        {sample.fill, {"FalseColor", "TrueColor"}},
    };
    // Counts on across all three dialogs, so the seven panels receive seven different values, from
    // 0x00102030 for the table's title to 0x00102036 for the fill's TrueColor. Two panels wired to
    // each other's field would show up.
    int32_t next = 0x00102030;
    for (const panel_case& c : cases) {
        form_driver driver([&](QDialog& d) {
            // The order of the names decides which value a panel gets, so the expectations at the
            // end depend on it.
            for (const char* name : c.names) {
                auto* panel = d.findChild<line_colour_panel*>(name);
                EXPECT_NE(panel, nullptr) << c.object->ClassName() << " " << name;
                if (panel) panel->set_colour(next++);
            }
            return ok_pressed(d);
        });
        ASSERT_TRUE(c.object->EditProperties(nullptr)) << c.object->ClassName();
    }
    EXPECT_EQ(sample.table->TitleColor, 0x00102030);
    EXPECT_EQ(sample.table->LeftColor, 0x00102031);
    EXPECT_EQ(sample.table->RightColor, 0x00102032);
    EXPECT_EQ(sample.colours->FalseColor, 0x00102033);
    EXPECT_EQ(sample.colours->TrueColor, 0x00102034);
    EXPECT_EQ(sample.fill->FalseColor, 0x00102035);
    EXPECT_EQ(sample.fill->TrueColor, 0x00102036);
}
