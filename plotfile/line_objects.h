#pragma once
// The vertex-based plot objects: a straight line (record 43), a polyline
// with its caption and decorations (record 44), a polygon with border,
// background and pattern fill (record 36), and the scale bar (record 40),
// an axis between two end points that is hit, moved and reshaped like a
// line.
//
// The line kinds are hit near their segments (within the owner list's
// hit tolerance), show a handle at every vertex, and a handle drag puts
// that vertex where the mouse is released.
#include "plotfile/plot_format.h"
#include "plotfile/plot_object_base.h"

class TVSLine : public TVSBase, public line_fields {
public:
    using TVSBase::TVSBase;
    const char* ClassName() const override { return "TVSLine"; }

    bool LoadFromRecord(std::string_view payload) override;
    bool WriteTo(g_primal_object& writer) override;
    void WriteStyleDefaults(TCustomDefaults& store) override;
    void ReadStyleDefaults(TCustomDefaults& store) override;
    bool HitTest(double x, double y) override;
    int HitHandle(double dx, double dy, double x, double y) override;
    void Draw(vsk2can_object& renderer) override;
    void DrawHandles(vsk2can_object& renderer, bool vertex) override;
    void DeleteVertex(int index) override;
    plot_cursor HandleCursor(int handle, int& drag_mode) override;
    void BeginMove(vsk2can_object& renderer) override;
    void DragMove(rubber_overlay& overlay, int dx, int dy) override;
    void EndMove(double dx, double dy) override;
    void BeginResize(vsk2can_object& renderer) override;
    void DragHandle(rubber_overlay& overlay, int dx, int vertex, int dy) override;
    // The vertex moves to (x, y), diagram units.
    void EndResize(int vertex, double x, double y) override;

protected:
    // A polygon's outline runs back from the last vertex to the first.
    virtual bool closed() const { return false; }
    void show_drag_points(rubber_overlay& overlay) const;
    void release_drag();
};

class TVSPolyline : public TVSLine, public polyline_fields {
public:
    using TVSLine::TVSLine;
    const char* ClassName() const override { return "TVSPolyline"; }

    bool LoadFromRecord(std::string_view payload) override;
    bool WriteTo(g_primal_object& writer) override;
    void WriteStyleDefaults(TCustomDefaults& store) override;
    void ReadStyleDefaults(TCustomDefaults& store) override;
    void Draw(vsk2can_object& renderer) override;

    // The caption and decorations: polyline_fields (plot_format.h).

protected:
    // The points in use into the writer's point list (emptied first).
    void fill_point_list(g_primal_object& writer) const;
};

class TVSPolyfill : public TVSPolyline, public polyfill_fields {
public:
    using TVSPolyline::TVSPolyline;
    const char* ClassName() const override { return "TVSPolyfill"; }

    bool LoadFromRecord(std::string_view payload) override;
    bool WriteTo(g_primal_object& writer) override;
    void WriteStyleDefaults(TCustomDefaults& store) override;
    void ReadStyleDefaults(TCustomDefaults& store) override;
    bool HitTest(double x, double y) override;
    void Draw(vsk2can_object& renderer) override;
    // Drops closing vertices equal to the first.
    void UpdateBounds(double scale) override;
    // Replaces the last vertex when the new one continues it in a straight
    // line; skips a point equal to the last vertex.
    int AddPoint(const xy_point& p) override;

    // The fill: polyfill_fields (plot_format.h); the outline is LineType.

protected:
    bool closed() const override { return true; }
};

class TVSScalebar : public TVSLine, public scalebar_fields {
public:
    using TVSLine::TVSLine;
    const char* ClassName() const override { return "TVSScalebar"; }

    bool LoadFromRecord(std::string_view payload) override;
    bool WriteTo(g_primal_object& writer) override;
    void WriteStyleDefaults(TCustomDefaults& store) override;
    void ReadStyleDefaults(TCustomDefaults& store) override;
    // Also widens the owner's extents with everything the bar draws.
    void Draw(vsk2can_object& renderer) override;

    // The fields (scalebar_fields): the record's order and encoding, the
    // style keys and the defaults are described once in plot_format.h.
};
