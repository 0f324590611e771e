// The pictures of the section locator's map: the base map of the area and
// the enabled boreholes, and the lines with their swath bands over it.
#include <QFont>
#include <QImage>
#include <QPainter>
#include <QPolygonF>

#include <cmath>
#include <stdexcept>

#include "boreholedb/borehole_path.h"
#include "boreholedb/data_module.h"
#include "core/status.h"
#include "diagramprograms/ui/section_map_state.h"
#include "plotfile/plot_canvas.h"

namespace {

// Goes through to_pixel(), so shapes painted with floating-point coordinates still land on the
// whole pixels that the click conversion uses.
QPointF map_pixel(const section_map_state& s, double x, double y)
{
    const pixel_point p = s.to_pixel(x, y);
    return QPointF(p.x, p.y);
}

// The plan trace of an inclined path: depth 0, one increment, two and
// so on up to the total depth, then the total depth itself.
void draw_plan_trace(QPainter& painter, const section_map_state& s, const TWorm& path, QPointF collar)
{
    QPolygonF trace;
    trace << collar;
    TPathStation at;
    const double step = path.increment();
    // An increment of zero or less would keep the loop from ending, so such a path gets only the
    // collar and its final station. With an increment of 10 and a total depth of 25 the stations
    // are 0, 10, 20 and then 25.
    if (step > 0)
        for (int i = 0; i * step <= path.total_depth(); ++i) {
            path.PositionAtDepth(at, i * step);
            trace << map_pixel(s, at.X, at.Y);
        }
    path.PositionAtDepth(at, path.total_depth());
    trace << map_pixel(s, at.X, at.Y);
    painter.drawPolyline(trace);
}

} // namespace

void section_map_state::draw_base_map(QImage& base) const
{
    // At least one pixel each way, because a QImage of zero size is null and cannot be painted on.
    base = QImage(std::max(image_width, 1), std::max(image_height, 1), QImage::Format_RGB32);
    // The resolution has to be set before the painter opens, since it decides how many pixels the
    // 6-point font takes. At 96 pixels per inch, 96 / 0.0254 rounds to 3780 dots per metre.
    base.setDotsPerMeterX(static_cast<int>(std::lround(ppi / 0.0254)));
    base.setDotsPerMeterY(static_cast<int>(std::lround(ppi / 0.0254)));
    base.fill(Qt::white);
    QPainter painter(&base);
    QFont font("Liberation Sans");
    font.setPointSizeF(6);
    painter.setFont(font);
    painter.setPen(QPen(Qt::red, 1));
    painter.drawPolygon(QPolygonF() << map_pixel(*this, area.xmin, area.ymin) << map_pixel(*this, area.xmax, area.ymin)
                                    << map_pixel(*this, area.xmax, area.ymax) << map_pixel(*this, area.xmin, area.ymax));
    status_message("Plotting Borehole Locations ...");
    if (show_boreholes && dm && dm->qLocation.active()) {
        db_record_set& list = dm->qLocation;
        // The loop below moves the shared location list, so its current record is remembered here
        // and restored after the last borehole.
        const int64_t current = list.bookmark();
        const int count = list.record_count();
        int visited = 0;
        painter.setBackgroundMode(Qt::TransparentMode);
        for (list.first(); !list.eof(); list.next()) {
            // Counted before the Enabled test, so skipped rows still advance the progress
            // fraction.
            ++visited;
            if (!list.field("Enabled").as_boolean()) continue;
            if (count > 0) status_progress(double(visited) / count);
            const QColor colour = windows_colour(static_cast<int32_t>(list.field("Color").as_integer()));
            // The row's values and its bookmark are taken before the path is built; the rest of
            // the pass works from these copies.
            const double east = list.field("Easting").as_real(), north = list.field("Northing").as_real();
            const std::string name = list.field("Name").as_text();
            const int64_t id = list.field("BhId").as_integer();
            const int64_t row = list.bookmark();
            painter.setPen(QPen(colour, 1));
            painter.setBrush(colour);
            const QPointF collar = map_pixel(*this, east, north);
            if (plot_log_traces) {
                try {
                    const std::unique_ptr<TWorm> path = CreateBoreholePath(*dm, id);
                    if (path && path->mode() != TWorm::vertical) draw_plan_trace(painter, *this, *path, collar);
                } catch (const std::exception&) {
                    // A path that cannot be built leaves the collar alone.
                }
                // Back to this borehole's row whether or not the path could be built, so that
                // next() goes on from here and no row is skipped or repeated.
                list.goto_bookmark(row);
            }
            const pixel_point c = to_pixel(east, north);
            // Seven pixels square with the collar in the middle: a collar at column 100 covers
            // columns 97 to 103.
            painter.fillRect(QRect(c.x - 3, c.y - 3, 7, 7), colour);
            if (label_boreholes) {
                painter.setPen(QPen(colour, 1));
                const QFontMetrics metrics(painter.font());
                // drawText() takes the baseline, so the font's ascent is added to put the top of
                // the text one pixel below the collar.
                painter.drawText(QPointF(c.x + 1, c.y + 1 + metrics.ascent()),
                                 QString::fromStdString(map_borehole_label(name)));
            }
        }
        list.goto_bookmark(current);
    }
    status_message("");
}

void section_map_state::draw_lines(const QImage& base, QImage& picture) const
{
    // Works on a deep copy, so the base map stays free of lines and can serve again for the next
    // redraw without another pass over the boreholes.
    picture = base.copy();
    QPainter painter(&picture);
    for (const map_segment& s : segments()) {
        // The band goes down before its line, so the line stays visible on top. It is painted
        // twice, first as a hatch without a pen and then as an outline without a brush, because
        // the two differ in colour.
        if (show_swath) {
            QPolygonF band;
            for (const map_point& p : swath_polygon(s)) band << map_pixel(*this, p.x, p.y);
            painter.setPen(Qt::NoPen);
            painter.setBrush(QBrush(Qt::yellow, Qt::CrossPattern));
            painter.drawPolygon(band);
            painter.setPen(QPen(Qt::blue, 1));
            painter.setBrush(Qt::NoBrush);
            painter.drawPolygon(band);
        }
        painter.setPen(QPen(QColor(255, 0, 255), 3));
        painter.drawLine(map_pixel(*this, s.x1, s.y1), map_pixel(*this, s.x2, s.y2));
    }
}

// Paints straight into the given picture and stores nothing, so the cross is gone once
// draw_lines() rebuilds the picture from the base map. The arms reach 5 pixels from the point.
void section_map_state::draw_cross(QImage& picture, pixel_point p)
{
    QPainter painter(&picture);
    painter.setPen(QPen(Qt::red, 1));
    painter.drawLine(p.x - 5, p.y - 5, p.x + 5, p.y + 5);
    painter.drawLine(p.x - 5, p.y + 5, p.x + 5, p.y - 5);
}

// Uses the same 3-pixel width and end points as draw_lines(), so the white stroke covers the old
// line. It restores nothing beneath it; base map details along the line return when draw_lines()
// next runs.
void section_map_state::erase_line(QImage& picture, const map_segment& s) const
{
    QPainter painter(&picture);
    painter.setPen(QPen(Qt::white, 3));
    painter.drawLine(map_pixel(*this, s.x1, s.y1), map_pixel(*this, s.x2, s.y2));
}
