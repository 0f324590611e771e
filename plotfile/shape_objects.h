#pragma once
// Plot objects on one centre point or two corners: the circle (record
// 38), the symbol of the symbol library (41), the rectangle (49), the
// placed raster image (42) and the map grid (46). They are hit inside
// their box (the rectangle only on its outline), show the four corner
// handles, and a handle drag resizes them.
#include <string>

#include "plotfile/plot_format.h"
#include "plotfile/plot_object_base.h"

class TVSCircle : public TVSBase, public circle_fields {
public:
    using TVSBase::TVSBase;
    const char* ClassName() const override { return "TVSCircle"; }

    bool LoadFromRecord(std::string_view payload) override;
    bool WriteTo(g_primal_object& writer) override;
    void WriteStyleDefaults(TCustomDefaults& store) override;
    void ReadStyleDefaults(TCustomDefaults& store) override;
    void Draw(vsk2can_object& renderer) override;
    void UpdateBounds(double scale) override;
    void BeginResize(vsk2can_object& renderer) override;
    void DragHandle(rubber_overlay& overlay, int dx, int handle, int dy) override;
    void EndResize(int handle, double sx, double sy) override;

    // The fields (circle_fields): the record's order and encoding, the
    // style keys and the defaults are described once in plot_format.h;
    // the fill colour is TVSBase::Background.
};

class TVSSymbol : public TVSBase, public symbol_fields {
public:
    using TVSBase::TVSBase;
    const char* ClassName() const override { return "TVSSymbol"; }

    bool LoadFromRecord(std::string_view payload) override;
    bool WriteTo(g_primal_object& writer) override;
    void WriteStyleDefaults(TCustomDefaults& store) override;
    void ReadStyleDefaults(TCustomDefaults& store) override;
    void Draw(vsk2can_object& renderer) override;
    void UpdateBounds(double scale) override;
    void BeginResize(vsk2can_object& renderer) override;
    void DragHandle(rubber_overlay& overlay, int dx, int handle, int dy) override;
    void EndResize(int handle, double sx, double sy) override;

    // The fields (symbol_fields) are described once in plot_format.h.
};

// The resize of the kinds on two corners: point 0 is the top-left corner
// (minimum x, maximum y), point 1 the bottom-right one.
class corner_object : public TVSBase {
public:
    using TVSBase::TVSBase;
    void BeginResize(vsk2can_object& renderer) override;
    void DragHandle(rubber_overlay& overlay, int dx, int handle, int dy) override;
    void EndResize(int handle, double sx, double sy) override;

    // A record of the kind Record with the given field groups and the
    // object's layer, visibility and corners (point 0 the top-left one;
    // zeros for an object without its two points).
    template <class Record, class... F>
    Record corner_record(const F&... fields) const
    {
        Record r = record_with<Record>(fields...);
        r.layer = Layer;
        if (Count >= 2) {
            r.x_min = GetPoint(0).x;
            r.y_max = GetPoint(0).y;
            r.x_max = GetPoint(1).x;
            r.y_min = GetPoint(1).y;
        }
        r.box.visible = Visible;
        return r;
    }

protected:
    // Points 0 and 1 from the record's corners.
    void take_corners(double x_min, double y_min, double x_max, double y_max);
};

class TVSRectangle : public corner_object, public rectangle_fields {
public:
    using corner_object::corner_object;
    const char* ClassName() const override { return "TVSRectangle"; }

    bool LoadFromRecord(std::string_view payload) override;
    bool WriteTo(g_primal_object& writer) override;
    void WriteStyleDefaults(TCustomDefaults& store) override;
    void ReadStyleDefaults(TCustomDefaults& store) override;
    // On the outline only, within the owner's hit tolerance.
    bool HitTest(double x, double y) override;
    void Draw(vsk2can_object& renderer) override;

    // The fields (rectangle_fields) are described once in plot_format.h.
};

class TVSRaster : public corner_object, public raster_fields {
public:
    TVSRaster(int32_t layer, TVskList* owner);
    const char* ClassName() const override { return "TVSRaster"; }

    bool LoadFromRecord(std::string_view payload) override;
    bool WriteTo(g_primal_object& writer) override;
    void WriteStyleDefaults(TCustomDefaults& store) override;
    void ReadStyleDefaults(TCustomDefaults& store) override;
    void Draw(vsk2can_object& renderer) override;

    // The fields (raster_fields) are described once in plot_format.h.
    std::string Image;  // the image file's bytes
};

class TVSGrid : public TVSRaster, public grid_fields {
public:
    using TVSRaster::TVSRaster;
    const char* ClassName() const override { return "TVSGrid"; }

    bool LoadFromRecord(std::string_view payload) override;
    bool WriteTo(g_primal_object& writer) override;
    void WriteStyleDefaults(TCustomDefaults& store) override;
    void ReadStyleDefaults(TCustomDefaults& store) override;
    void Draw(vsk2can_object& renderer) override;

    // The fields (grid_fields) are described once in plot_format.h.
};
