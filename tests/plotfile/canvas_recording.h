/*
 * Stands in for a real paint target so that tests can check what a renderer asked QPainter to
 * draw. A QPainter opened on the device gets its engine from it and announces pen, brush and
 * transform changes through updateState before the drawing that uses them. The engine caches that
 * state, and its drawing overrides append an entry holding a copy of it plus their own geometry.
 * Tests then read the log through the device, either whole or filtered by kind.
 */
#pragma once
// A recording canvas for the renderer tests: a paint device whose engine
// logs every drawing call (its kind, points, pen, brush, transform and
// text) instead of painting pixels.
#include <QPaintDevice>
#include <QPaintEngine>
#include <QPainterPath>
#include <QTextItem>
#include <QTransform>

#include <string>
#include <vector>

namespace canvas_test {

// Which fields carry data depends on kind: shapes fill either points or rect, and text fills the
// last QPointF, QString and QFont. The rest keep their defaults.
struct device_call {
    std::string kind;  // "polygon", "polyline", "lines", "ellipse", "points", "rects", "path", "image", "text"
    std::vector<QPoint> points;
    QRect rect;
    QPen pen;
    QBrush brush;
    QTransform transform;
    QPointF text_position;
    QString text;
    QFont font;
    bool odd_even = false;
};

class recording_engine : public QPaintEngine {
public:
    // Claiming all features keeps QPainter from emulating transforms itself, so geometry arrives
    // in untransformed coordinates and has to be read together with the recorded transform.
    recording_engine() : QPaintEngine(QPaintEngine::AllFeatures) {}
    bool begin(QPaintDevice*) override { return true; }
    bool end() override { return true; }
    Type type() const override { return QPaintEngine::User; }
    void updateState(const QPaintEngineState& s) override
    {
        // Only the parts flagged dirty are new; the others keep their cached value for later
        // calls.
        if (s.state() & DirtyPen) pen_ = s.pen();
        if (s.state() & DirtyBrush) brush_ = s.brush();
        if (s.state() & DirtyTransform) transform_ = s.transform();
    }
    void drawPolygon(const QPoint* p, int n, PolygonDrawMode mode) override
    {
        device_call& c = add(mode == PolylineMode ? "polyline" : "polygon");
        c.points.assign(p, p + n);
        c.odd_even = mode == OddEvenMode;
    }
    void drawPolygon(const QPointF* p, int n, PolygonDrawMode mode) override
    {
        device_call& c = add(mode == PolylineMode ? "polyline" : "polygon");
        // toPoint rounds to the nearest pixel, so 2.6 is logged as 3.
        for (int i = 0; i < n; ++i) c.points.push_back(p[i].toPoint());
        c.odd_even = mode == OddEvenMode;
    }
    void drawLines(const QLine* l, int n) override
    {
        device_call& c = add("lines");
        // Line i takes entries 2i and 2i + 1, so n lines give 2n points in one call.
        for (int i = 0; i < n; ++i) c.points.insert(c.points.end(), {l[i].p1(), l[i].p2()});
    }
    void drawLines(const QLineF* l, int n) override
    {
        device_call& c = add("lines");
        for (int i = 0; i < n; ++i) c.points.insert(c.points.end(), {l[i].p1().toPoint(), l[i].p2().toPoint()});
    }
    void drawEllipse(const QRect& r) override { add("ellipse").rect = r; }
    void drawEllipse(const QRectF& r) override { add("ellipse").rect = r.toRect(); }
    void drawPoints(const QPoint* p, int n) override { add("points").points.assign(p, p + n); }
    void drawPoints(const QPointF* p, int n) override
    {
        device_call& c = add("points");
        for (int i = 0; i < n; ++i) c.points.push_back(p[i].toPoint());
    }
    void drawRects(const QRect* r, int n) override
    {
        // Unlike lines and points, a batch is split: three rectangles give three entries.
        for (int i = 0; i < n; ++i) add("rects").rect = r[i];
    }
    void drawRects(const QRectF* r, int n) override
    {
        for (int i = 0; i < n; ++i) add("rects").rect = r[i].toRect();
    }
    void drawPath(const QPainterPath& path) override { add("path").rect = path.boundingRect().toRect(); }
    void drawPixmap(const QRectF& r, const QPixmap&, const QRectF&) override { add("image").rect = r.toRect(); }
    void drawImage(const QRectF& r, const QImage&, const QRectF&, Qt::ImageConversionFlags) override
    {
        add("image").rect = r.toRect();
    }
    void drawTextItem(const QPointF& p, const QTextItem& item) override
    {
        device_call& c = add("text");
        c.text_position = p;
        c.text = item.text();
        c.font = item.font();
    }

    // Clearing this leaves the cached pen, brush and transform alone, so later entries still carry
    // the painter's current state.
    std::vector<device_call> calls;

private:
    // The reference is valid only until the next add, which may reallocate the vector; callers
    // finish filling one entry first.
    device_call& add(const char* kind)
    {
        device_call c;
        c.kind = kind;
        c.pen = pen_;
        c.brush = brush_;
        c.transform = transform_;
        calls.push_back(std::move(c));
        return calls.back();
    }
    QPen pen_;
    QBrush brush_;
    QTransform transform_;
};

class recording_device : public QPaintDevice {
public:
    recording_device(int width, int height) : width_(width), height_(height) {}
    ~recording_device() override = default;
    QPaintEngine* paintEngine() const override { return &engine_; }
    std::vector<device_call>& calls() { return engine_.calls; }
    // The calls of one kind.
    std::vector<device_call> of_kind(const std::string& kind) const
    {
        std::vector<device_call> result;
        for (const device_call& c : engine_.calls)
            if (c.kind == kind) result.push_back(c);
        return result;
    }

protected:
    int metric(PaintDeviceMetric m) const override
    {
        switch (m) {
        case PdmWidth: return width_;
        case PdmHeight: return height_;
        // Millimetres at 96 dpi, 25.4 / 96 in integers: 1000 pixels give 264.
        case PdmWidthMM: return width_ * 254 / 960;
        case PdmHeightMM: return height_ * 254 / 960;
        case PdmNumColors: return INT_MAX;
        case PdmDepth: return 32;
        case PdmDpiX:
        case PdmDpiY:
        case PdmPhysicalDpiX:
        case PdmPhysicalDpiY: return 96;
        case PdmDevicePixelRatio: return 1;
        // This metric is the ratio times a fixed-point scale, so the bare scale means 1.
        case PdmDevicePixelRatioScaled: return int(QPaintDevice::devicePixelRatioFScale());
        default: return 0;
        }
    }

private:
    int width_, height_;
    // Mutable because paintEngine is const but must hand out a modifiable engine.
    mutable recording_engine engine_;
};

} // namespace canvas_test
