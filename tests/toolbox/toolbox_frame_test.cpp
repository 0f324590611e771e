/*
 * Drives the toolbox window and its calculator frames as a user would, then reads back widget
 * texts. The fixture swaps in a fresh settings store and points program_folder at the source tree,
 * because frames depend on both globals when they are built. Tests of the main frame call
 * BuildTree first, then select a node and call the handlers directly. Calculator frames are tested
 * alone, by setting line edits or clicking buttons. Messages to the user are collected by a
 * message_scope, which has to exist before the action that raises them.
 */
#include <gtest/gtest.h>

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QTableWidget>
#include <QTextBrowser>
#include <QTreeWidget>
#include <memory>

#include "core/globals.h"
#include "core/ini_store.h"
#include "core/settings_store.h"
#include "plotwindow/ui/assist_frame.h"
#include "tests/support/test_env.h"
#include "toolbox/toolbox_catalogue.h"
#include "toolbox/ui/calculator_frames.h"
#include "toolbox/ui/conversion_frames.h"
#include "toolbox/ui/geo_time_frame.h"
#include "toolbox/ui/toolbox_frame.h"

namespace {

// The installed tree (Tables/, Help/) is the source tree's.
class ToolboxFrame : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The current store is moved aside before the new one is assigned, since the assignment
        // would otherwise destroy it. The six coordinates are written as zero because later cases
        // type only some of them and expect results with the rest at zero.
        saved_store_ = std::move(settings_store);
        settings_store = std::make_unique<ini_store>();
        for (const char* key : {"X1", "Y1", "Z1", "X2", "Y2", "Z2"}) settings_store->write_float("GEOTRIG", key, 0);
        saved_folder_ = program_folder;
        // The trailing slash matters: paths are formed by plain concatenation, as in
        // program_folder + "Help/trevkit.htm".
        program_folder = test_env::data_folder() + "/../../";
    }
    // Runs after the test body's local frames are destroyed, so they still see the test's store
    // and folder while closing. A test may therefore change program_folder without restoring it.
    void TearDown() override
    {
        program_folder = saved_folder_;
        settings_store = std::move(saved_store_);
        test_env::reset_services();
    }
    std::unique_ptr<ini_store> saved_store_;
    std::string saved_folder_;
};

// Searches every depth, which needs the recursive flag, and returns the first match if a caption
// occurs twice. The result is null for an unknown caption, so callers that dereference it directly
// rely on the caption being in the tree.
QTreeWidgetItem* find_node(QTreeWidget* tree, const char* caption)
{
    const auto found = tree->findItems(caption, Qt::MatchExactly | Qt::MatchRecursive);
    return found.isEmpty() ? nullptr : found.front();
}

TEST_F(ToolboxFrame, TreeAfterStart)
{
    // Opened before the frame so that messages from its constructor are caught as well as those
    // from BuildTree.
    message_scope scope;
    TToolBoxFrame frame(nullptr);
    frame.BuildTree();
    // The streamed front() is evaluated only when the check fails, so it is not called on an empty
    // list.
    EXPECT_TRUE(scope.texts().empty()) << scope.texts().front();
    QTreeWidget* tree = frame.tree();
    // Stops the test on a wrong count, because topLevelItem(i) returns null past the end and the
    // loop dereferences it.
    ASSERT_EQ(tree->topLevelItemCount(), 8);
    const char* const top[] = {"Area/Volume", "Colors", "Finance", "Geological Time Chart", "Igneous",
                               "Periodic Table", "Trigonometry", "Unit Conversions"};
    int nodes = 0;
    for (int i = 0; i < 8; ++i) {
        QTreeWidgetItem* item = tree->topLevelItem(i);
        EXPECT_EQ(item->text(0).toStdString(), top[i]);
        EXPECT_FALSE(item->isExpanded());
        // A std::function rather than auto, because the lambda has to call itself by name. It
        // counts the node it is given and then all its descendants, so the total includes the
        // eight top-level items.
        std::function<void(QTreeWidgetItem*)> count = [&](QTreeWidgetItem* n) {
            ++nodes;
            for (int c = 0; c < n->childCount(); ++c) count(n->child(c));
        };
        count(item);
    }
    EXPECT_EQ(nodes, 53);
    EXPECT_EQ(find_node(tree, "Periodic Table")->childCount(), 0);
    QTreeWidgetItem* xyz = find_node(tree, "XYZ-Based");
    ASSERT_NE(xyz, nullptr);
    EXPECT_EQ(xyz->parent()->text(0), "Map Thickness");
    EXPECT_EQ(xyz->parent()->parent()->text(0), "Trigonometry");
    // The group Map Thickness and its child XYZ-Based carry the same value in this role, so it
    // does not identify a single node.
    EXPECT_EQ(xyz->data(0, Qt::UserRole + 1).toInt(), 18);
    EXPECT_EQ(xyz->parent()->data(0, Qt::UserRole + 1).toInt(), 18);
    EXPECT_EQ(frame.pages()->currentWidget()->objectName(), "BlankPage");
    // Fewer pages than nodes, since groups such as Trigonometry and Colors share BlankPage.
    EXPECT_EQ(frame.pages()->count(), 48);
    EXPECT_NE(frame.page("BlankPage")->findChild<QLabel*>(), nullptr);
    EXPECT_EQ(frame.page("BlankPage")->findChild<QLabel*>()->text(),
              "Click on a sub-item within the menu outline to the left.");

    // Expansion has to reach nested groups: Map Thickness sits one level below Trigonometry, which
    // is top-level item 6 in the collapse check.
    frame.ExpandButtonClick();
    EXPECT_TRUE(xyz->parent()->isExpanded());
    frame.CollapseButtonClick();
    EXPECT_FALSE(tree->topLevelItem(6)->isExpanded());
}

TEST_F(ToolboxFrame, ClickShowsThePageAndItsHelpTopic)
{
    TToolBoxFrame frame(nullptr);
    frame.BuildTree();
    struct row { const char* caption; const char* page; const char* topic; };
    const row rows[] = {
        {"Trigonometry", "BlankPage", "trigonometry_calculators"},
        {"Map Thickness", "BlankPage", "map_thickness_calculators"},
        {"Colors", "BlankPage", "color_converters"},
        {"Apparent Dip", "ApparentDipPage", "apparent_dip_calculator"},
        {"XYZ-Based", "MapThickXYZPage", "map_thickness_xyz"},
        {"Periodic Table", "PeriodicPage", "periodic_table"},
        {"Length", "LengthPage", "length_converter"},
    };
    for (const row& r : rows) {
        // TreeClick takes no argument, so the node has to be made current first. Changing the
        // current item in code does not count as a click, hence the explicit call.
        frame.tree()->setCurrentItem(find_node(frame.tree(), r.caption));
        frame.TreeClick();
        EXPECT_EQ(frame.pages()->currentWidget()->objectName().toStdString(), r.page) << r.caption;
        EXPECT_EQ(frame.assist()->topic(), std::string("trevkit.htm#") + r.topic);
        // QUrl separates the file from the anchor, so each can be checked by itself.
        const QUrl source = frame.assist()->browser()->source();
        EXPECT_TRUE(source.toLocalFile().endsWith("Help/trevkit.htm")) << source.toString().toStdString();
        EXPECT_EQ(source.fragment().toStdString(), r.topic);
    }
    // Widening the frame to 1000 pixels: the help panel takes 330.
    frame.resize(1000, 600);
    // Called by hand because Qt holds back the resize event of a widget that has not been shown.
    frame.FrameResize();
    EXPECT_EQ(frame.help_panel()->width(), 330);
}

TEST_F(ToolboxFrame, TheHelpPanelNeverWidensTheFrame)
{
    // The window gives the frame the least width it asks for, again and
    // again: the help panel's share of it must not raise that least width.
    TToolBoxFrame frame(nullptr);
    frame.BuildTree();
    frame.show();
    std::vector<int> widths;
    // Each round gives the frame its own least width, lets it share out the space, and measures
    // the least width again. If the panel's share fed into that minimum, the recorded widths would
    // climb from round to round.
    for (int i = 0; i < 6; ++i) {
        frame.resize(frame.minimumSizeHint().width(), 600);
        frame.FrameResize();
        // Lets the posted layout requests run, otherwise the next hint could still be the old one.
        QCoreApplication::processEvents();
        widths.push_back(frame.minimumSizeHint().width());
    }
    for (size_t i = 1; i < widths.size(); ++i)
        EXPECT_LE(widths[i], widths[i - 1]) << ::testing::PrintToString(widths);
    EXPECT_LT(widths.back(), 1600) << "the frame fits a 1,600-pixel screen";
}

TEST_F(ToolboxFrame, EveryTopicIsAnAnchorOfTheHelpPage)
{
    // The page is searched as raw text, so an anchor has to match in case, quoting and spacing: <a
    // name="topic">.
    const std::string page = test_env::read_file(program_folder + "Help/trevkit.htm");
    for (const toolbox_entry& e : toolbox_catalogue())
        EXPECT_NE(page.find(std::string("<a name=\"") + e.topic + "\">"), std::string::npos) << e.topic;
    // A page that is not installed shows the offline page, anchor kept.
    EXPECT_EQ(assist_topic_location("Missing.htm#x"), program_folder + "Tables/no_internet.htm#x");
    // Both the file name and the anchor are folded to lower case.
    EXPECT_EQ(assist_topic_location("TREVKIT.HTM#Two_Points"), program_folder + "Help/trevkit.htm#two_points");
    // A location containing a folder ends at the offline page, and no # is appended when none was
    // given.
    EXPECT_EQ(assist_topic_location("../Tables/menus.txt"), program_folder + "Tables/no_internet.htm");
}

TEST_F(ToolboxFrame, MissingTablesAreReportedOnceEach)
{
    // Has to change before the frame is constructed: the messages are expected from the
    // constructor alone, as BuildTree is not called here.
    program_folder = test_env::make_folder("empty_install");
    message_scope scope;
    TToolBoxFrame frame(nullptr);
    // Two files give two messages, in this order. The assertion guards the indexing that follows.
    ASSERT_EQ(scope.texts().size(), 2u);
    EXPECT_NE(scope.texts()[0].find("geo_time.txt"), std::string::npos);
    EXPECT_NE(scope.texts()[1].find("unit_conversions.tab"), std::string::npos);
    auto* chart = dynamic_cast<TGeoTimerForm*>(frame.findChild<QWidget*>("TGeoTimerForm"));
    ASSERT_NE(chart, nullptr);
    EXPECT_EQ(chart->Outline1->topLevelItemCount(), 0) << "an empty outline";
    auto* length = dynamic_cast<TLengthCalcFrame*>(frame.findChild<QWidget*>("TLengthCalcFrame"));
    ASSERT_NE(length, nullptr);
    // A failed load still leaves the page in place, with a model of zero rows.
    EXPECT_EQ(length->table()->model().count(), 0);
}

// Each frame fed through its line edits, the outputs read back.
TEST_F(ToolboxFrame, FramesComputeAsTheirInputsChange)
{
    // A factory instead of a frame, so each case starts with a new frame and no input carries over
    // from the last one. The pairs are kept in vectors because inputs are typed in the listed
    // order.
    struct frame_case {
        std::function<calculator_frame*()> make;
        std::vector<std::pair<const char*, const char*>> inputs;
        std::vector<std::pair<const char*, const char*>> outputs;
    };
    // Results are compared as displayed text, rounding included. S45E is 135, so the section at
    // 195 is 60 off and 30 degrees becomes 16.1. From the origin to (100, 100, 100) the slope is
    // 100 / 141.42 = 70.7 percent. With no horizontal distance the percentage reads Infinite, and
    // a rise of 50 gives -90, so upward is negative. A lone second apparent dip leaves the first
    // at zero, which cannot be solved and shows question marks. MtDistance is listed twice because
    // the typed 100 is reformatted to 100.0.
    const std::vector<frame_case> cases = {
        {[] { return new TAppDipFrame; },
         {{"AppDipTrueDipAngle", "30"}, {"AppDipTrueDipDirection", "S45E"}, {"AppDipApparentDipDirection", "195"}},
         {{"AppDipAnswer", "16.1"}}},
        {[] { return new TVertExagFrame; },
         {{"ExagHorizontalScale", "24000"}, {"ExagVerticalScale", "2400"}, {"ExagTrueDip", "10"}},
         {{"ExagVerticalExaggeration", "10.0"}, {"ExagApparentDip", "60.4"}}},
        {[] { return new TTrueDipFrame; },
         {{"ApparentDip1", "35.264"}, {"ApparentDip2", "35.264"}, {"ApparentDipDirection2", "90"}},
         {{"TrueDipAmount", "45.0"}, {"TrueDipDirection", "45.0"}}},
        {[] { return new TTrueDipFrame; }, {{"ApparentDip2", "10"}}, {{"TrueDipAmount", "?"}, {"TrueDipDirection", "?"}}},
        {[] { return new TMapThk1Frame; },
         {{"MtDip", "30"}, {"MtDipDirection", "90"}, {"MtBearing", "90"}, {"MtDistance", "100"}},
         {{"MtThickness", "50.0"}, {"MtDistance", "100.0"}}},
        {[] { return new TMapThk2Frame; },
         {{"MapThickX2", "-100"}, {"MapThickDipDirection", "90"}, {"MapThickDip", "30"}},
         {{"MapThickThickness", "50.0"}}},
        {[] { return new TTwoPtsFrame; },
         {{"TwoPointX2", "100"}, {"TwoPointY2", "100"}, {"TwoPointZ2", "100"}},
         {{"TwoPointForesightQuadrant", "N45.0E"}, {"TwoPointBacksightAzimuth", "225.0"},
          {"TwoPointDirectDistance", "173.205081"}, {"TwoPointInclinationPercent", "70.7"}}},
        {[] { return new TTwoPtsFrame; },
         {{"TwoPointX2", "0"}, {"TwoPointY2", "0"}, {"TwoPointZ2", "50"}},
         {{"TwoPointInclinationDegrees", "-90.0"}, {"TwoPointInclinationPercent", "Infinite"}}},
        {[] { return new TThreePtsFrame; }, {{"ThreePointX1", "5"}},
         {{"ThreePointStrike", "0.0"}, {"ThreePointDip", "0.0"}, {"ThreePointDipDirection", "90.0"}}},
        {[] { return new TPolar2XyzFrame; },
         {{"Polar2xyzXorigin", "1000"}, {"Polar2xyzYorigin", "2000"}, {"Polar2xyzZorigin", "100"},
          {"Polar2xyzBearing", "90"}, {"Polar2xyzDistance", "50"}},
         {{"Polar2xyzX", "1,050.0"}, {"Polar2XyzY", "2,000.0"}, {"Polar2xyzZ", "100.0"}}},
        {[] { return new THeightEstimatorFrame; },
         {{"HeightCalcAngle", "45"}, {"HeightCalcInstrumentHeight", "1.5"}, {"HeightCalcDistance", "10"}},
         {{"HeightCalcHeight", "11.5"}}},
    };
    for (const frame_case& c : cases) {
        // The frame has no parent widget, so the unique_ptr is its only owner.
        std::unique_ptr<calculator_frame> frame(c.make());
        for (const auto& [name, value] : c.inputs) {
            QLineEdit* edit = frame->field(name);
            ASSERT_NE(edit, nullptr) << name;
            // Checked separately because setText also works on a read-only edit.
            EXPECT_FALSE(edit->isReadOnly());
            // setText emits textChanged but not textEdited, and no button is pressed, so the
            // outputs have to follow from the text change alone.
            edit->setText(value);
        }
        for (const auto& [name, value] : c.outputs) {
            QLineEdit* edit = frame->field(name);
            ASSERT_NE(edit, nullptr) << name;
            EXPECT_EQ(edit->text().toStdString(), value) << name;
        }
    }
}

TEST_F(ToolboxFrame, DrilledThicknessButtons)
{
    TDThickFrame frame;
    EXPECT_EQ(frame.field("DthickDip")->text(), "0.0");
    frame.field("DthickDip")->setText("60");
    frame.field("DthickTop")->setText("100");
    frame.field("DthickBase")->setText("200");
    // Base minus top is 100, and 100 cos 60 = 50.
    frame.findChild<QPushButton*>("DthickThicknessButton")->click();
    EXPECT_EQ(frame.field("DthickThickness")->text(), "50.0");
    // A wrong dip is put in so that the 60 read afterwards must come from the button: acos(50 /
    // 100). It also shows that typing a dip does not recompute the thickness, which would have
    // become 99.98.
    frame.field("DthickDip")->setText("1");
    frame.findChild<QPushButton*>("DthickDipButton")->click();
    EXPECT_EQ(frame.field("DthickDip")->text(), "60.0");
    // Top and base now coincide, so the ratio would divide by zero. The button reports this and
    // leaves the dip as it was.
    frame.field("DthickBase")->setText("100");
    message_scope scope;
    frame.findChild<QPushButton*>("DthickDipButton")->click();
    EXPECT_EQ(scope.texts(), std::vector<std::string>{"Unable to compute dip because apparent thickness is zero."});
    EXPECT_EQ(frame.field("DthickDip")->text(), "60.0");
}

TEST_F(ToolboxFrame, ConverterGridFollowsTyping)
{
    TLengthCalcFrame frame;
    TConversionTableFrame* table = frame.table();
    EXPECT_EQ(table->objectName(), "ConversionTableFrame1");
    QTableWidget* grid = table->grid();
    EXPECT_EQ(grid->rowCount(), 49);
    EXPECT_EQ(grid->horizontalHeaderItem(0)->text(), "Scientific Notation");
    EXPECT_EQ(grid->item(0, 3)->text(), "Meters");
    // The row is looked up by unit name, so the test does not depend on where Feet stands in the
    // table.
    int feet = -1;
    for (int r = 0; r < grid->rowCount(); ++r)
        if (grid->item(r, 3)->text() == "Feet") feet = r;
    ASSERT_GE(feet, 0);
    // The user types 1 into the first cell of the Feet row.
    grid->item(feet, 0)->setText("1");
    // One foot is 0.3048 metres. The scientific form keeps a leading blank and a four-digit
    // exponent, while the decimal column shows ten places.
    EXPECT_EQ(grid->item(0, 0)->text(), " 3.04800000000000E-0001");
    EXPECT_EQ(grid->item(0, 1)->text(), "0.3048000000");
    EXPECT_EQ(grid->item(0, 2)->text(), "");
    // The edited cell keeps the text as typed and is not rewritten in scientific form.
    EXPECT_EQ(grid->item(feet, 0)->text(), "1");
}

}  // namespace
