/*
 * Paints the scene tree's icons from simple shapes the first time each is asked for and hands out
 * the stored copy afterwards. tree_icon looks up a table row by image index, sets up a painter
 * with that row's colour and calls the row's draw function. The draw functions hold only
 * coordinates on a 16 x 16 grid with y growing downwards, and take colour and line width from the
 * painter's pen. The stored icons are shared state without a lock, so calls belong on the GUI
 * thread, with the application object already made.
 */
#include "viewer/window/ui/tree_icons.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <array>

namespace {

using glyph = void (*)(QPainter&);

void compass(QPainter& p)
{
    p.drawEllipse(QRectF(2, 2, 12, 12));
    p.drawPolygon(QPolygonF({QPointF(8, 3), QPointF(10, 8), QPointF(8, 13), QPointF(6, 8)}));
}
void axes(QPainter& p)
{
    p.drawLine(QPointF(3, 13), QPointF(14, 13));
    p.drawLine(QPointF(3, 13), QPointF(3, 2));
    p.drawLine(QPointF(3, 13), QPointF(10, 6));
}
// The front face spans x 2 to 10 and y 6 to 14; the back corners are the same points moved by (+4,
// -4), so (10, 6) becomes (14, 2). solid_model draws on top of this shape and relies on these
// coordinates.
void cube(QPainter& p)
{
    p.drawRect(QRectF(2, 6, 8, 8));
    p.drawPolyline(QPolygonF({QPointF(2, 6), QPointF(6, 2), QPointF(14, 2), QPointF(14, 10), QPointF(10, 14)}));
    p.drawLine(QPointF(10, 6), QPointF(14, 2));
}
void wall(QPainter& p)
{
    p.drawRect(QRectF(2, 2, 12, 12));
    // Runs for 6 and 10 only, which cuts the 12-unit square into thirds: 2, 6, 10, 14.
    for (int i = 6; i <= 10; i += 4) {
        p.drawLine(QPointF(i, 2), QPointF(i, 14));
        p.drawLine(QPointF(2, i), QPointF(14, i));
    }
}
// Leaves the bold font set on the painter; tree_icon makes a new painter for each icon, so it does
// not carry over. The size is in pixels so that the letter fits the grid whatever the screen's
// resolution.
void letter(QPainter& p, const char* text)
{
    QFont font = p.font();
    font.setPixelSize(11);
    font.setBold(true);
    p.setFont(font);
    p.drawText(QRectF(0, 0, 16, 16), Qt::AlignCenter, text);
}
void labels(QPainter& p) { letter(p, "N"); }
void text(QPainter& p) { letter(p, "T"); }
void bmp_text(QPainter& p)
{
    p.drawRect(QRectF(1, 1, 14, 14));
    letter(p, "B");
}
void info(QPainter& p) { letter(p, "i"); }
// Draws four rows, at y 4, 7, 10 and 13, and four columns, at x 3, 6.5, 10 and 13.5. Raised rows
// zigzag around their y, the first one peaking at 2; the columns are straight in both cases.
void mesh(QPainter& p, bool raised)
{
    for (int i = 0; i < 4; ++i) {
        const double y = 4 + 3 * i;
        if (raised)
            p.drawPolyline(QPolygonF({QPointF(2, y + 1), QPointF(6, y - 2), QPointF(10, y + 1), QPointF(14, y - 1)}));
        else
            p.drawLine(QPointF(2, y), QPointF(14, y));
        p.drawLine(QPointF(3 + 3.5 * i, 3), QPointF(3 + 3.5 * i, 14));
    }
}
void flat_grid(QPainter& p) { mesh(p, false); }
void elevation_grid(QPainter& p) { mesh(p, true); }
void drape_grid(QPainter& p)
{
    // Filled before the mesh, which would otherwise be hidden under the tint.
    p.fillRect(QRectF(2, 4, 12, 9), p.pen().color().lighter(160));
    mesh(p, true);
}
void vertical_grid(QPainter& p)
{
    p.drawPolygon(QPolygonF({QPointF(4, 2), QPointF(12, 5), QPointF(12, 15), QPointF(4, 12)}));
    // Both inner lines join edge midpoints: at x 8 the slanted top edge is at (2 + 5) / 2 = 3.5
    // and the bottom one at (12 + 15) / 2 = 13.5.
    p.drawLine(QPointF(8, 3.5), QPointF(8, 13.5));
    p.drawLine(QPointF(4, 7), QPointF(12, 10));
}
void group(QPainter& p)
{
    QPainterPath folder;
    folder.moveTo(1, 14);
    folder.lineTo(1, 3);
    folder.lineTo(6, 3);
    folder.lineTo(8, 5);
    folder.lineTo(15, 5);
    folder.lineTo(15, 14);
    folder.closeSubpath();
    p.drawPath(folder);
}
void bitmap(QPainter& p)
{
    p.drawRect(QRectF(1, 2, 14, 12));
    p.drawPolyline(QPolygonF({QPointF(2, 13), QPointF(6, 7), QPointF(9, 11), QPointF(11, 9), QPointF(14, 13)}));
    p.drawEllipse(QRectF(10, 4, 3, 3));
}
void boring(QPainter& p)
{
    p.drawRect(QRectF(6, 1, 4, 14));
    p.drawLine(QPointF(6, 6), QPointF(10, 6));
    p.drawLine(QPointF(6, 10), QPointF(10, 10));
}
void radius_boring(QPainter& p)
{
    p.drawRect(QRectF(6, 1, 4, 5));
    p.drawRect(QRectF(4, 6, 8, 4));
    p.drawRect(QRectF(6, 10, 4, 5));
}
void line(QPainter& p) { p.drawLine(QPointF(2, 14), QPointF(14, 2)); }
void polyline(QPainter& p)
{
    p.drawPolyline(QPolygonF({QPointF(1, 13), QPointF(5, 4), QPointF(10, 11), QPointF(15, 3)}));
}
void triangle(QPainter& p) { p.drawPolygon(QPolygonF({QPointF(8, 2), QPointF(14, 14), QPointF(2, 14)})); }
// The two full triangles share the edge from (5, 3) to (9, 14); the last line starts a third.
void triangle_list(QPainter& p)
{
    p.drawPolygon(QPolygonF({QPointF(1, 14), QPointF(5, 3), QPointF(9, 14)}));
    p.drawPolygon(QPolygonF({QPointF(5, 3), QPointF(13, 3), QPointF(9, 14)}));
    p.drawLine(QPointF(13, 3), QPointF(15, 14));
}
void height_cube(QPainter& p)
{
    p.drawRect(QRectF(2, 2, 5, 12));
    p.drawRect(QRectF(9, 7, 5, 7));
}
void solid_model(QPainter& p)
{
    cube(p);
    // Halves the cube's front face: y 10 lies midway between 6 and 14, x 6 midway between 2 and
    // 10.
    p.drawLine(QPointF(2, 10), QPointF(10, 10));
    p.drawLine(QPointF(6, 6), QPointF(6, 14));
}
void polygon(QPainter& p)
{
    p.drawPolygon(QPolygonF({QPointF(3, 3), QPointF(13, 2), QPointF(14, 9), QPointF(8, 14), QPointF(2, 11)}));
}
void tank(QPainter& p)
{
    p.drawEllipse(QRectF(3, 1, 10, 4));
    p.drawLine(QPointF(3, 3), QPointF(3, 13));
    p.drawLine(QPointF(13, 3), QPointF(13, 13));
    // Qt counts arc angles in sixteenths of a degree, counter-clockwise from three o'clock.
    // Starting at 180 and sweeping 180 more gives the lower half, whose ends meet the side lines
    // at y 13.
    p.drawArc(QRectF(3, 11, 10, 4), 180 * 16, 180 * 16);
}
// 0 gives a horizontal band, 1 an upright band and 2 a diagonal; another value would leave just
// the frame.
void slice(QPainter& p, int orientation)
{
    p.drawRect(QRectF(2, 2, 12, 12));
    const QBrush brush = p.pen().color();
    if (orientation == 0) p.fillRect(QRectF(2, 7, 12, 2), brush);
    if (orientation == 1) p.fillRect(QRectF(7, 2, 2, 12), brush);
    if (orientation == 2) p.drawLine(QPointF(2, 14), QPointF(14, 2));
}
void horizontal_slice(QPainter& p) { slice(p, 0); }
void north_slice(QPainter& p) { slice(p, 1); }
void east_slice(QPainter& p) { slice(p, 2); }
void isosurface(QPainter& p)
{
    QPainterPath blob;
    blob.moveTo(3, 9);
    blob.cubicTo(1, 2, 10, 0, 13, 5);
    // Ends at (6, 14), so closing the path adds a short straight edge back to (3, 9).
    blob.cubicTo(16, 10, 10, 16, 6, 14);
    blob.closeSubpath();
    p.drawPath(blob);
}
void disks(QPainter& p)
{
    p.drawEllipse(QRectF(1, 3, 8, 4));
    p.drawEllipse(QRectF(7, 9, 8, 4));
}
void legend(QPainter& p)
{
    for (int i = 0; i < 3; ++i) {
        p.drawRect(QRectF(2, 2 + 4.5 * i, 3, 3));
        // Each line runs at the middle of its box: the first box spans y 2 to 5, so its line is at
        // 3.5, and both move down 4.5 per row.
        p.drawLine(QPointF(7, 3.5 + 4.5 * i), QPointF(14, 3.5 + 4.5 * i));
    }
}
void cones(QPainter& p)
{
    p.drawPolygon(QPolygonF({QPointF(8, 2), QPointF(13, 12), QPointF(3, 12)}));
    // Centred on y 12, the triangle's base, and as wide as it, so the base reads as round.
    p.drawEllipse(QRectF(3, 10, 10, 4));
}
void spheres(QPainter& p)
{
    p.drawEllipse(QRectF(1, 1, 8, 8));
    p.drawEllipse(QRectF(8, 8, 7, 7));
}
void oblates(QPainter& p)
{
    p.drawEllipse(QRectF(1, 2, 12, 5));
    p.drawEllipse(QRectF(4, 9, 11, 5));
}
void strat_unit(QPainter& p)
{
    p.drawRect(QRectF(2, 2, 12, 12));
    p.fillRect(QRectF(2, 6, 12, 4), p.pen().color());
}
void morph_model(QPainter& p)
{
    p.drawRect(QRectF(1, 5, 7, 7));
    p.drawRect(QRectF(8, 2, 7, 7));
    p.drawLine(QPointF(5, 3), QPointF(9, 12));
}
void arrow(QPainter& p)
{
    p.drawLine(QPointF(2, 14), QPointF(13, 3));
    p.drawPolygon(QPolygonF({QPointF(14, 2), QPointF(13, 8), QPointF(8, 3)}));
}
void table(QPainter& p)
{
    p.drawRect(QRectF(1, 2, 14, 12));
    p.drawLine(QPointF(1, 6), QPointF(15, 6));
    p.drawLine(QPointF(1, 10), QPointF(15, 10));
    p.drawLine(QPointF(6, 2), QPointF(6, 14));
}

struct icon_row {
    QColor colour;
    glyph draw;
};

// A row's position is its image index, so rows must not be reordered. Too many rows fail to
// compile, but a row too few would compile and leave a null draw function at the end, which
// tree_icon would call.
const std::array<icon_row, tree_icon_count>& icon_rows()
{
    const QColor blue(52, 101, 164), green(78, 154, 6), brown(143, 89, 2), red(164, 0, 0), grey(85, 87, 83),
        purple(92, 53, 102), teal(6, 120, 130), orange(206, 92, 0);
    static const std::array<icon_row, tree_icon_count> rows = {{
        {red, compass},          // 0 Orientation
        {grey, axes},            // 1 Axes
        {grey, cube},            // 2 World Outline
        {grey, wall},            // 3 walls
        {grey, labels},          // 4 Labels
        {green, flat_grid},      // 5 Flat Grid
        {green, elevation_grid}, // 6 Elevation Grid
        {brown, group},          // 7 Group
        {teal, bitmap},          // 8 Bitmap
        {brown, boring},         // 9 Boring
        {brown, radius_boring},  // 10 Radius Boring
        {blue, line},            // 11 Line, Lines
        {blue, polyline},        // 12 Polyline
        {blue, triangle},        // 13 Triangle
        {blue, triangle_list},   // 14 Triangle List
        {orange, height_cube},   // 15 HtCube
        {purple, solid_model},   // 16 3DModel
        {blue, polygon},         // 17 Polygon
        {teal, drape_grid},      // 18 Drape Grid
        {grey, text},            // 19 Text
        {orange, tank},          // 20 tanks
        {purple, horizontal_slice}, // 21 horizontal slice
        {purple, north_slice},   // 22 north-south slice
        {purple, east_slice},    // 23 east-west slice
        {purple, isosurface},    // 24 Iso-Surface
        {orange, disks},         // 25 Disks
        {green, vertical_grid},  // 26 Vertical Grid
        {blue, info},            // 27 Info
        {teal, bmp_text},        // 28 Bmp Text
        {grey, legend},          // 29 legends
        {red, cones},            // 30 Cones
        {red, spheres},          // 31 Spheres
        {red, oblates},          // 32 Oblates
        {brown, strat_unit},     // 33 Strat Unit
        {purple, morph_model},   // 34 Morph Model
        {red, arrow},            // 35 Arrow
        {grey, table},           // 36 tables
    }};
    return rows;
}

} // namespace

QIcon tree_icon(int image_index)
{
    if (image_index < 0 || image_index >= tree_icon_count) return {};
    static std::array<QIcon, tree_icon_count> cache;
    QIcon& icon = cache[static_cast<size_t>(image_index)];
    // A null icon marks an index not drawn yet, so the painting below runs once per index.
    if (icon.isNull()) {
        const icon_row& row = icon_rows()[static_cast<size_t>(image_index)];
        QPixmap pixmap(16, 16);
        // A new pixmap's contents are undefined, so it is cleared before anything is drawn.
        pixmap.fill(Qt::transparent);
        QPainter painter(&pixmap);
        painter.setRenderHint(QPainter::Antialiasing);
        // No brush is set, so the polygons, rectangles and ellipses come out as outlines; solid
        // areas need fillRect.
        painter.setPen(QPen(row.colour, 1.3));
        row.draw(painter);
        // Painting has to end before the pixmap is copied into the icon.
        painter.end();
        icon = QIcon(pixmap);
    }
    return icon;
}
