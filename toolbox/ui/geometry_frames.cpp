/*
 * Sets up calculator pages for geometric shapes. Most constructors just hand the base frame a
 * calculator, a layout of captioned fields and the names of the result fields. Those names are the
 * link between layout and calculator, so a change of one must be made in both. The polygon page
 * goes further: it adds a grid and refills it from the model whenever the side length changes.
 */
#include "toolbox/ui/geometry_frames.h"

#include <QGroupBox>
#include <QHeaderView>
#include <QLayout>
#include <QLineEdit>
#include <QTableWidget>

#include "toolbox/geometry_calculators.h"

namespace {
// A frame of one box whose rows each hold one field.
calculator_layout single_fields(const char* caption, std::vector<calculator_row> rows,
                                std::vector<std::string> outputs)
{
    // All rows go into a single inner group, the one element of the outer list; the outputs are
    // kept apart from the rows and refer to them by field name.
    return {caption, {{"", {}, std::move(rows)}}, std::move(outputs)};
}
}  // namespace

// The three dimensions are inputs, and the two names in the last list are results; they must be
// spelled as in the rows. The doubled && in the caption is Qt's escape for one visible ampersand,
// as a single one would mark a shortcut key.
TBoxCubeCalcFrame::TBoxCubeCalcFrame(QWidget* parent)
    : calculator_frame(std::make_unique<box_calculator>(),
                       single_fields("Parallelopiped (Box && Cube) Calculator",
                                     {{"Width:", {"BoxWidth"}, ""},
                                      {"Depth:", {"BoxDepth"}, ""},
                                      {"Height:", {"BoxHeight"}, ""},
                                      {"Surface Area:", {"BoxArea"}, ""},
                                      {"Volume:", {"BoxVolume"}, ""}},
                                     {"BoxArea", "BoxVolume"}),
                       parent)
{
}

// The output list is empty, so none of the four fields is marked as a result, unlike the area and
// volume of the sphere frame. The circumference row alone in these layouts fills its third part,
// with a second name for the value.
TCircleCalcFrame::TCircleCalcFrame(QWidget* parent)
    : calculator_frame(std::make_unique<circle_calculator>(),
                       single_fields("Circle Calculator",
                                     {{"Area:", {"CircleArea"}, ""},
                                      {"Circumference:", {"CircleCircumference"}, "(Perimeter)"},
                                      {"Diameter:", {"CircleDiameter"}, ""},
                                      {"Radius:", {"CircleRadius"}, ""}},
                                     {}),
                       parent)
{
}

// The side length is listed as a result, so height and radius are the two inputs that define the
// cone.
TConeCalcFrame::TConeCalcFrame(QWidget* parent)
    : calculator_frame(std::make_unique<cone_calculator>(),
                       single_fields("Cone Calculator",
                                     {{"Height:", {"ConeHeight"}, ""},
                                      {"Radius:", {"ConeRadius"}, ""},
                                      {"Side Length:", {"ConeSideLength"}, ""},
                                      {"Surface Area:", {"ConeSurfaceArea"}, ""},
                                      {"Volume:", {"ConeVolume"}, ""}},
                                     {"ConeSideLength", "ConeSurfaceArea", "ConeVolume"}),
                       parent)
{
}

// Takes radius and length; area and volume are listed as results.
TCylinderCalcFrame::TCylinderCalcFrame(QWidget* parent)
    : calculator_frame(std::make_unique<cylinder_calculator>(),
                       single_fields("Cylinder Calculator",
                                     {{"Radius:", {"CylinderRadius"}, ""},
                                      {"Length:", {"CylinderLength"}, ""},
                                      {"Area:", {"CylinderArea"}, ""},
                                      {"Volume:", {"CylinderVolume"}, ""}},
                                     {"CylinderArea", "CylinderVolume"}),
                       parent)
{
}

// The field names tell the two radii apart, but nothing here checks that the minimum is the
// smaller one.
TEllipseCalcFrame::TEllipseCalcFrame(QWidget* parent)
    : calculator_frame(std::make_unique<ellipse_calculator>(),
                       single_fields("Ellipse Calculator",
                                     {{"Minimum Radius:", {"EllipseMinRadius"}, ""},
                                      {"Maximum Radius:", {"EllipseMaxRadius"}, ""},
                                      {"Area:", {"EllipseArea"}, ""},
                                      {"Perimeter:", {"EllipsePerimeter"}, ""}},
                                     {"EllipseArea", "EllipsePerimeter"}),
                       parent)
{
}

// Uses the same three input names as the box frame, so a field name alone does not tell which of
// the two frames a field belongs to. Volume is the single result.
TPyramidCalcFrame::TPyramidCalcFrame(QWidget* parent)
    : calculator_frame(std::make_unique<pyramid_calculator>(),
                       single_fields("Pyramid Calculator",
                                     {{"Width:", {"BoxWidth"}, ""},
                                      {"Depth:", {"BoxDepth"}, ""},
                                      {"Height:", {"BoxHeight"}, ""},
                                      {"Volume:", {"PyramidVolume"}, ""}},
                                     {"PyramidVolume"}),
                       parent)
{
}

// Height comes before width here, the reverse of the box frame; the fields are tied by name, so
// the row order sets only the display.
TRectangleCalcFrame::TRectangleCalcFrame(QWidget* parent)
    : calculator_frame(std::make_unique<rectangle_calculator>(),
                       single_fields("Rectangle Calculator",
                                     {{"Height:", {"RectangleHeight"}, ""},
                                      {"Width:", {"RectangleWidth"}, ""},
                                      {"Area:", {"RectangleArea"}, ""},
                                      {"Perimeter:", {"RectanglePerimeter"}, ""},
                                      {"Diagonal:", {"RectangleDiagonal"}, ""}},
                                     {"RectangleArea", "RectanglePerimeter", "RectangleDiagonal"}),
                       parent)
{
}

// Radius is the one input; surface area and volume cannot be used to work back to it, as they are
// listed as outputs.
TSphereCalcFrame::TSphereCalcFrame(QWidget* parent)
    : calculator_frame(std::make_unique<sphere_calculator>(),
                       single_fields("Sphere Calculator",
                                     {{"Radius:", {"SphereRadius"}, ""},
                                      {"Surface Area:", {"SphereArea"}, ""},
                                      {"Volume:", {"SphereVolume"}, ""}},
                                     {"SphereArea", "SphereVolume"}),
                       parent)
{
}

// Two radii that are easy to swap: ToroidXsectRadius belongs to the cross section and ToroidRadius
// to the ring.
TToroidCalcFrame::TToroidCalcFrame(QWidget* parent)
    : calculator_frame(std::make_unique<toroid_calculator>(),
                       single_fields("Toroid (Ring) Calculator",
                                     {{"Cross Section Radius:", {"ToroidXsectRadius"}, ""},
                                      {"Ring Radius:", {"ToroidRadius"}, ""},
                                      {"Surface Area:", {"ToroidSurfaceArea"}, ""},
                                      {"Volume:", {"ToroidVolume"}, ""}},
                                     {"ToroidSurfaceArea", "ToroidVolume"}),
                       parent)
{
}

TPolygonCalcFrame::TPolygonCalcFrame(QWidget* parent)
    : calculator_frame(std::make_unique<polygon_calculator>(),
                       single_fields("Polygon (Regular) Calculator", {{"Side Length:", {"PolygonSideLength"}, ""}}, {}),
                       parent)
{
    // Row 0 of the calculator's table holds the titles and goes into the header, so the grid has
    // one row less than the calculator.
    PolygonGrid = new QTableWidget(polygon_calculator::rows - 1, polygon_calculator::columns, this);
    PolygonGrid->setObjectName("PolygonGrid");
    PolygonGrid->setEnabled(false);
    PolygonGrid->verticalHeader()->hide();
    PolygonGrid->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    PolygonGrid->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // One width per column: the loop reads as many entries as the calculator has columns, so a
    // column beyond the seventh needs a new entry here.
    const int widths[] = {95, 30, 60, 60, 60, 60, 60};
    for (int c = 0; c < polygon_calculator::columns; ++c) PolygonGrid->setColumnWidth(c, widths[c]);
    // With both scroll bars off, cells outside the visible area could not be reached, so the
    // minimum size must fit the whole table. The width repeats the column widths, 95 + 30 + 300,
    // plus 4, giving 429, and must change with them. The height counts the title row too.
    PolygonGrid->setMinimumSize(95 + 30 + 5 * 60 + 4, 24 * polygon_calculator::rows);
    // The base constructor has already run, so its group box can be found here; the grid goes at
    // the end of that box's layout. If no box is found, the grid just stays a child of the frame.
    if (auto* box = findChild<QGroupBox*>()) box->layout()->addWidget(PolygonGrid);
    // show_table reads the model and does not pass the new text to it, so the model must be up to
    // date first. Qt calls slots in the order they were connected, which puts this one after those
    // the base constructor connected to the same signal.
    connect(field("PolygonSideLength"), &QLineEdit::textChanged, this, [this] { show_table(); });
    // No change signal has come yet, so the first filling is done by hand.
    show_table();
}

void TPolygonCalcFrame::show_table()
{
    // The cast holds because the constructor gave the base a polygon_calculator; replacing that
    // model with another type would break it.
    const auto& table = static_cast<polygon_calculator&>(model());
    QStringList titles;
    for (int c = 0; c < polygon_calculator::columns; ++c) titles << QString::fromStdString(table.cell(c, 0));
    PolygonGrid->setHorizontalHeaderLabels(titles);
    for (int r = 1; r < polygon_calculator::rows; ++r)
        for (int c = 0; c < polygon_calculator::columns; ++c) {
            // The calculator takes column then row, the grid row then column, and the grid has no
            // title row: cell(2, 1) goes to item(0, 2). An item is created the first time its cell
            // is filled and then belongs to the grid; later calls just replace its text.
            QTableWidgetItem* item = PolygonGrid->item(r - 1, c);
            if (!item) PolygonGrid->setItem(r - 1, c, item = new QTableWidgetItem);
            item->setText(QString::fromStdString(table.cell(c, r)));
        }
}
