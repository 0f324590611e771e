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

class TVSRaster : public corner_object {
public:
    TVSRaster(int32_t layer, TVskList* owner);
    const char* ClassName() const override { return "TVSRaster"; }

    bool LoadFromRecord(std::string_view payload) override;
    bool WriteTo(g_primal_object& writer) override;
    void WriteStyleDefaults(TCustomDefaults& store) override;
    void ReadStyleDefaults(TCustomDefaults& store) override;
    void Draw(vsk2can_object& renderer) override;

    bool Border = true;
    bool Clipped = false;
    TLineTypeRec BorderLineType = plain_line_type();
    std::string FileName;
    plot_clip_rect ClippingRect{0, 0, 100, 100};
    bool Stretch = true;
    std::string Image;  // the image file's bytes
};

class TVSGrid : public TVSRaster {
public:
    using TVSRaster::TVSRaster;
    const char* ClassName() const override { return "TVSGrid"; }

    bool LoadFromRecord(std::string_view payload) override;
    bool WriteTo(g_primal_object& writer) override;
    void WriteStyleDefaults(TCustomDefaults& store) override;
    void ReadStyleDefaults(TCustomDefaults& store) override;
    void Draw(vsk2can_object& renderer) override;

    bool PlotMinorHorz = true;
    bool AutoIntervals = true;
    bool PlotMajorHorz = true;
    bool PlotMinorVert = true;
    bool PlotMajorVert = true;
    TLineTypeRec VertMinorLineType = plain_line_type();
    TLineTypeRec VertMajorLineType = plain_line_type(2);
    TLineTypeRec HorzMinorLineType = plain_line_type();
    TLineTypeRec HorzMajorLineType = plain_line_type(2);
    double XMinorSpacing = 0;
    double YMajorSpacing = 0;
    double XMajorSpacing = 0;
    double YMinorSpacing = 0;
};
