/*
 * Turns fill records into objects and passes them on to a plot writer or a renderer. A triangle or
 * quad fill is complete once LoadFromRecord returns true, with its corners in Points. A colour
 * fill gets only its layer, scale and visibility there: its mesh follows through AddTriangle, and
 * UpdateBounds has to run afterwards to bring Bounds and Count into line. Writing and drawing copy
 * that mesh into the triangles list of the receiving object.
 */
#include "plotfile/fill_objects.h"

#include "plotfile/plot_format.h"
#include "plotfile/plot_writer.h"

// Triangle and quad fills.

bool TVSTriangleFill::LoadFromRecord(std::string_view payload)
{
    const auto r = payload_as<plot_triangle_fill_payload>(payload);
    Layer = r.layer;
    FillColour = r.colour;
    AddPoint({r.x1, r.y1});
    AddPoint({r.x2, r.y2});
    AddPoint({r.x3, r.y3});
    UpdateBounds(1.0);
    return Count == 3;
}

bool TVSTriangleFill::WriteTo(g_primal_object& writer)
{
    // The corners below are read through a bare pointer, so a shorter list must stop here; false
    // means that nothing was written.
    if (Count < 3) return false;
    const xy_point* p = Points.data();
    writer.write_triangle_fill(FillColour, Layer, p[0].x, p[0].y, p[1].x, p[1].y, p[2].x, p[2].y);
    return true;
}

void TVSTriangleFill::Draw(vsk2can_object& renderer)
{
    if (!Visible || Count <= 2) return;
    const xy_point* p = Points.data();
    renderer.draw_triangle_fill(FillColour, Layer, p[0].x, p[0].y, p[1].x, p[1].y, p[2].x, p[2].y);
}

bool TVSQuadFill::LoadFromRecord(std::string_view payload)
{
    const auto r = payload_as<plot_quad_fill_payload>(payload);
    Layer = r.layer;
    FillColour = r.colour;
    AddPoint({r.x1, r.y1});
    AddPoint({r.x2, r.y2});
    AddPoint({r.x3, r.y3});
    AddPoint({r.x4, r.y4});
    UpdateBounds(1.0);
    return Count == 4;
}

bool TVSQuadFill::WriteTo(g_primal_object& writer)
{
    if (Count < 4) return false;
    const xy_point* p = Points.data();
    writer.write_quad_fill(FillColour, Layer, p[0].x, p[0].y, p[1].x, p[1].y, p[2].x, p[2].y, p[3].x, p[3].y);
    return true;
}

void TVSQuadFill::Draw(vsk2can_object& renderer)
{
    if (!Visible || Count <= 3) return;
    const xy_point* p = Points.data();
    renderer.draw_quad_fill(FillColour, Layer, p[0].x, p[0].y, p[1].x, p[1].y, p[2].x, p[2].y, p[3].x, p[3].y);
}

// Colour fill.

bool TVSColorFill::LoadFromRecord(std::string_view payload)
{
    const auto r = payload_as<plot_color_fill_payload>(payload);
    // Only the count goes back to zero; Triangles keeps its length, and AddTriangle overwrites the
    // old entries from index 0.
    TriangleCount = 0;
    Layer = r.layer;
    static_cast<colour_scale_fields&>(*this) = r;
    Visible = r.box.visible != 0;
    return true;
}

int TVSColorFill::AddTriangle(const TTriangleRec& triangle)
{
    // The vector's size is the capacity, so it grows only when full: to 64 at the first triangle,
    // then to 128 when the 65th arrives with TriangleCount at 64.
    if (static_cast<size_t>(TriangleCount) >= Triangles.size())
        Triangles.resize(std::max<size_t>(64, Triangles.size() * 2));
    Triangles[static_cast<size_t>(TriangleCount)] = triangle;
    return TriangleCount++;
}

void TVSColorFill::UpdateBounds(double)
{
    ResetBounds();
    auto widen = [this](const xyz_point& p) {
        if (p.x < Bounds.left) Bounds.left = p.x;
        if (p.x > Bounds.right) Bounds.right = p.x;
        if (p.y < Bounds.bottom) Bounds.bottom = p.y;
        if (p.y > Bounds.top) Bounds.top = p.y;
    };
    for (int i = 0; i < TriangleCount; ++i) {
        const TTriangleRec& t = Triangles[static_cast<size_t>(i)];
        widen(t.p1);
        widen(t.p2);
        widen(t.p3);
    }
    if (Bounds.left <= Bounds.right && Bounds.bottom <= Bounds.top) widen_owner();
    // Count holds triangles here, not entries of Points, which this class does not fill.
    Count = TriangleCount;
}

bool TVSColorFill::WriteTo(g_primal_object& writer)
{
    if (TriangleCount <= 0) return false;
    writer.triangles.Clear();
    // The length is in bytes and covers TriangleCount entries, since the slots after them are
    // spare.
    writer.triangles.assign(Triangles.data(), static_cast<int64_t>(TriangleCount) * sizeof(TTriangleRec));
    writer.write_color_fill(Layer, *this, Visible);
    writer.triangles.Clear();
    return true;
}

void TVSColorFill::Draw(vsk2can_object& renderer)
{
    if (!Visible || TriangleCount <= 0) return;
    renderer.triangles.Clear();
    for (int i = 0; i < TriangleCount; ++i) {
        const TTriangleRec& t = Triangles[static_cast<size_t>(i)];
        renderer.triangles.AddTriangle(t.p1, t.p2, t.p3);
    }
    try {
        renderer.draw_color_fill(Layer, *this);
    } catch (...) {
        renderer.triangles.Clear();
        throw;
    }
    renderer.triangles.Clear();
}

// The offset is subtracted, so dx = 2 takes a corner from x = 10 to x = 8; only x and y change.
void TVSColorFill::EndMove(double dx, double dy)
{
    for (int i = 0; i < TriangleCount; ++i) {
        TTriangleRec& t = Triangles[static_cast<size_t>(i)];
        for (xyz_point* p : {&t.p1, &t.p2, &t.p3}) {
            p->x -= dx;
            p->y -= dy;
        }
    }
    UpdateBounds(1.0);
}
