// The area and volume frames fed through their edits: the worked values
// of each figure, the circle's four-way fields and the polygon table.
#include <gtest/gtest.h>

#include <QGroupBox>
#include <QLineEdit>
#include <QTableWidget>
#include <functional>
#include <memory>

#include "toolbox/ui/geometry_frames.h"

namespace {
std::string shown(calculator_frame& frame, const std::string& name)
{
    // A misspelt field name gives a readable text that fails the comparison, instead of a null
    // pointer being followed.
    QLineEdit* edit = frame.field(name);
    return edit ? edit->text().toStdString() : "(no field)";
}
}  // namespace

TEST(GeometryFrames, WorkedFigures)
{
    struct {
        // A factory and not a frame, so each case starts from a newly built frame with nothing
        // left from the case before. The two ellipse cases depend on this.
        std::function<std::unique_ptr<calculator_frame>()> make;
        std::vector<std::pair<const char*, const char*>> inputs, outputs;
    } cases[] = {
        {[] { return std::make_unique<TBoxCubeCalcFrame>(); },
         {{"BoxWidth", "2"}, {"BoxDepth", "3"}, {"BoxHeight", "4"}},
         {{"BoxArea", "52.0"}, {"BoxVolume", "24.0"}}},
        {[] { return std::make_unique<TConeCalcFrame>(); },
         {{"ConeHeight", "4"}, {"ConeRadius", "3"}},
         {{"ConeSideLength", "5.0"}, {"ConeSurfaceArea", "75.398"}, {"ConeVolume", "37.699"}}},
        {[] { return std::make_unique<TCylinderCalcFrame>(); },
         {{"CylinderRadius", "1"}, {"CylinderLength", "2"}},
         {{"CylinderArea", "18.85"}, {"CylinderVolume", "6.283"}}},
        {[] { return std::make_unique<TEllipseCalcFrame>(); },
         {{"EllipseMinRadius", "1"}, {"EllipseMaxRadius", "2"}},
         {{"EllipseArea", "6.283"}, {"EllipsePerimeter", "9.694"}}},
        {[] { return std::make_unique<TEllipseCalcFrame>(); },
         {{"EllipseMinRadius", "0"}, {"EllipseMaxRadius", "2"}},
         {{"EllipseArea", "0.0"}, {"EllipsePerimeter", "0.0"}}},
        {[] { return std::make_unique<TPyramidCalcFrame>(); },
         {{"BoxWidth", "3"}, {"BoxDepth", "4"}, {"BoxHeight", "5"}},
         {{"PyramidVolume", "20.0"}}},
        {[] { return std::make_unique<TRectangleCalcFrame>(); },
         {{"RectangleHeight", "3"}, {"RectangleWidth", "4"}},
         {{"RectangleArea", "12.0"}, {"RectanglePerimeter", "14.0"}, {"RectangleDiagonal", "5.0"}}},
        {[] { return std::make_unique<TSphereCalcFrame>(); },
         {{"SphereRadius", "1"}},
         {{"SphereArea", "12.566"}, {"SphereVolume", "4.189"}}},
        {[] { return std::make_unique<TToroidCalcFrame>(); },
         {{"ToroidXsectRadius", "1"}, {"ToroidRadius", "2"}},
         {{"ToroidSurfaceArea", "78.957"}, {"ToroidVolume", "39.478"}}},
    };
    // The expected texts can be worked by hand. The box has 2 * (6 + 8 + 12) = 52 and 2 * 3 * 4 =
    // 24; the cone has side 5 from 3 and 4, and surface pi * 3 * (3 + 5) = 75.398. The ellipse
    // perimeter 9.694 is an approximation, pi * (1.5 * 3 - sqrt 2), where the exact value is near
    // 9.688. With one radius 0 that expression would not vanish, yet the frame must show 0.0.
    for (const auto& c : cases) {
        auto frame = c.make();
        // setText makes the frame recompute at once, with the inputs not yet given still at their
        // starting value. The outputs are therefore read only after the last input is set.
        for (const auto& [name, value] : c.inputs) frame->field(name)->setText(value);
        for (const auto& [name, value] : c.outputs) EXPECT_EQ(shown(*frame, name), value) << name;
    }
}

TEST(GeometryFrames, OutputsWaitForTheFirstInputExceptThePyramid)
{
    TSphereCalcFrame sphere;
    // "?" marks an output that has not been computed yet, which keeps it apart from a computed
    // "0.0".
    EXPECT_EQ(shown(sphere, "SphereArea"), "?");
    EXPECT_EQ(shown(sphere, "SphereRadius"), "0");
    TPyramidCalcFrame pyramid;
    EXPECT_EQ(shown(pyramid, "PyramidVolume"), "0.0") << "computed at construction";
    TBoxCubeCalcFrame box;
    // The doubled ampersand is Qt's escape in a group box title. A single one would be taken as a
    // shortcut marker, so the screen shows "Box & Cube".
    EXPECT_EQ(box.findChild<QGroupBox*>()->title().toStdString(), "Parallelopiped (Box && Cube) Calculator");
}

TEST(GeometryFrames, TheEditedCircleFieldGivesTheOtherThree)
{
    TCircleCalcFrame circle;
    // The steps below share one frame and build on each other: each edit starts from the values
    // the previous one left, so their order matters.
    circle.field("CircleRadius")->setText("1");
    EXPECT_EQ(shown(circle, "CircleArea"), "3.142");
    EXPECT_EQ(shown(circle, "CircleDiameter"), "2.0");
    EXPECT_EQ(shown(circle, "CircleCircumference"), "6.283");
    EXPECT_EQ(shown(circle, "CircleRadius"), "1") << "the edited field keeps what was typed";
    circle.field("CircleDiameter")->setText("10");
    EXPECT_EQ(shown(circle, "CircleRadius"), "5.0");
    EXPECT_EQ(shown(circle, "CircleArea"), "78.54");
    // The radius is still the 5.0 from the diameter edit above, which shows that the rejected area
    // left the other fields untouched instead of clearing them.
    circle.field("CircleArea")->setText("-4");
    EXPECT_EQ(shown(circle, "CircleRadius"), "5.0") << "a negative area has no radius: nothing changes";
    // A circumference of pi gives diameter 1 and area pi / 4 = 0.785.
    circle.field("CircleCircumference")->setText("3.14159265358979");
    EXPECT_EQ(shown(circle, "CircleDiameter"), "1.0");
    EXPECT_EQ(shown(circle, "CircleArea"), "0.785");
}

TEST(GeometryFrames, PolygonTableFromOneSide)
{
    TPolygonCalcFrame frame;
    QTableWidget* grid = frame.PolygonGrid;
    ASSERT_EQ(grid->columnCount(), 7);
    ASSERT_EQ(grid->rowCount(), 10);
    // The grid is disabled because it is pure output; the side length edit is its one input.
    EXPECT_FALSE(grid->isEnabled());
    EXPECT_EQ(grid->horizontalHeaderItem(6)->text().toStdString(), "Sec.Angle");
    // Reads a whole row as text so that a mismatch prints all seven cells together.
    auto row = [grid](int r) {
        std::vector<std::string> cells;
        for (int c = 0; c < 7; ++c) cells.push_back(grid->item(r, c)->text().toStdString());
        return cells;
    };
    // Side 1 at construction; the triangle's angle comes from the rounded coefficient.
    EXPECT_EQ(row(0), (std::vector<std::string>{"Equilateral Triangle", "3", "0.433", "3.0", "0.289", "0.577", "60.001"}));
    // For side 1 the square has area 1, perimeter 4, inner radius 1 / 2 and outer radius 1 / sqrt
    // 2 = 0.707.
    EXPECT_EQ(row(1), (std::vector<std::string>{"Square", "4", "1.0", "4.0", "0.5", "0.707", "45.0"}));
    EXPECT_EQ(row(9)[0], "Dodecagon");
    frame.field("PolygonSideLength")->setText("2");
    // Doubling the side multiplies the area by four and the three lengths by two, while the angle
    // stays at 45.0.
    EXPECT_EQ(row(1), (std::vector<std::string>{"Square", "4", "4.0", "8.0", "1.0", "1.414", "45.0"}));
    // A negative side and a text that is no number are treated alike. Columns 0 and 1, the
    // figure's name and its number of sides, do not depend on the side, so the loop starts at
    // column 2.
    for (const char* nothing : {"-5", "side"}) {
        frame.field("PolygonSideLength")->setText(nothing);
        for (int r = 0; r < 10; ++r)
            for (int c = 2; c < 7; ++c) EXPECT_EQ(grid->item(r, c)->text().toStdString(), "0.0") << nothing << r << c;
    }
}
