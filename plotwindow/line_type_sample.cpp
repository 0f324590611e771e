#include "plotwindow/line_type_sample.h"

#include "plotfile/plot_canvas.h"

#include <QImage>
#include <QPainter>
#include <QPen>
#include <QRect>
#include <algorithm>

void draw_line_type_cell(const TLineTypeRec& lt, const QRect& rect, QPainter& canvas)
{
    // QRect's bottom() is the last row inside; the cell's bottom edge is
    // one below it.
    const int top = rect.top(), bottom = rect.top() + rect.height();
    const int left = rect.left(), right = rect.left() + rect.width();
    if (bottom - top < lt.width) return;
    QPen saved = canvas.pen();
    QPen frame = saved;
    frame.setColor(Qt::black);
    canvas.setPen(frame);
    canvas.setBrush(QBrush(Qt::white, Qt::SolidPattern));
    canvas.drawRect(QRect(left, top, right - left - 1, bottom - top - 1));
    canvas.setPen(line_type_pen(lt));
    const int y = (top + bottom) / 2;
    const int half = lt.width / 2;
    canvas.drawLine(left + half, y, right - half, y);
    canvas.setPen(saved);
}

void draw_line_type_sample(const TLineTypeRec& lt, QImage& image)
{
    QPainter p(&image);
    p.setPen(QPen(Qt::black, 1, Qt::SolidLine));
    p.setBrush(QBrush(Qt::white, Qt::SolidPattern));
    p.drawRect(0, 0, image.width() - 1, image.height() - 1);
    p.setPen(line_type_pen(lt));
    const int h = image.height() / 2;
    p.drawLine(0, h, image.width(), h);
}
