#include "plotwindow/line_type_sample.h"

#include <QPainter>
#include <QPen>
#include <QRect>

QPen line_type_pen(const TLineTypeRec& lt)
{
    static const Qt::PenStyle styles[] = {Qt::SolidLine, Qt::DashLine, Qt::DotLine, Qt::DashDotLine, Qt::DashDotDotLine};
    const Qt::PenStyle style = lt.style < 5 ? styles[lt.style] : Qt::SolidLine;
    // Windows colour values keep red in the lowest byte.
    const QColor colour(lt.colour & 0xFF, (lt.colour >> 8) & 0xFF, (lt.colour >> 16) & 0xFF);
    QPen pen(colour, std::max(1, lt.width), style);
    pen.setCapStyle(Qt::FlatCap);
    return pen;
}

void draw_line_type_cell(const TLineTypeRec& lt, const QRect& rect, QPainter& canvas)
{
    if (rect.height() < std::max(1, lt.width)) return;
    canvas.save();
    canvas.setPen(line_type_pen(lt));
    const int y = rect.top() + rect.height() / 2;
    canvas.drawLine(rect.left() + 2, y, rect.right() - 2, y);
    canvas.restore();
}
