#pragma once
// The filled surfaces of map plots: single-colour triangles (record 34)
// and quadrilaterals (35), which are read, drawn and written back but
// never picked, and the colour fill (47), a mesh of triangles with a
// value at every corner, picked inside its box and moved as a whole.
//
// Triangle and quad fills keep the layer their record names, so that a
// plot saved again keeps its fills on their layers.
#include <vector>

#include "plotfile/plot_object_base.h"

class TVSTriangleFill : public TVSBase {
public:
    using TVSBase::TVSBase;
    const char* ClassName() const override { return "TVSTriangleFill"; }

    bool LoadFromRecord(std::string_view payload) override;
    bool WriteTo(g_primal_object& writer) override;
    void WriteStyleDefaults(TCustomDefaults&) override {}
    void ReadStyleDefaults(TCustomDefaults&) override {}
    bool HitTest(double, double) override { return false; }
    int HitHandle(double, double, double, double) override { return -1; }
    bool InsideRect(const world_rect&) override { return false; }
    void Draw(vsk2can_object& renderer) override;
    void BeginResize(vsk2can_object&) override {}
    void DragHandle(rubber_overlay&, int, int, int) override {}
    void EndResize(int, double, double) override {}

    int32_t FillColour = 0;

protected:
    virtual int corners() const { return 3; }
};

class TVSQuadFill : public TVSTriangleFill {
public:
    using TVSTriangleFill::TVSTriangleFill;
    const char* ClassName() const override { return "TVSQuadFill"; }

    bool LoadFromRecord(std::string_view payload) override;
    bool WriteTo(g_primal_object& writer) override;
    void Draw(vsk2can_object& renderer) override;

protected:
    int corners() const override { return 4; }
};

class TVSColorFill : public TVSBase, public colour_scale_fields {
public:
    using TVSBase::TVSBase;
    const char* ClassName() const override { return "TVSColorFill"; }

    bool LoadFromRecord(std::string_view payload) override;
    bool WriteTo(g_primal_object& writer) override;
    // A colour fill has no style defaults.
    void WriteStyleDefaults(TCustomDefaults&) override {}
    void ReadStyleDefaults(TCustomDefaults&) override {}
    int HitHandle(double, double, double, double) override { return -1; }
    void Draw(vsk2can_object& renderer) override;
    void UpdateBounds(double scale) override;
    void EndMove(double dx, double dy) override;
    void BeginResize(vsk2can_object&) override {}
    void DragHandle(rubber_overlay&, int, int, int) override {}
    void EndResize(int, double, double) override {}

    int AddTriangle(const TTriangleRec& triangle);

    // The scale (colour_scale_fields) is described once in plot_format.h.
    std::vector<TTriangleRec> Triangles;  // its size is the capacity
    int32_t TriangleCount = 0;
};
