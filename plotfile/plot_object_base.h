#pragma once
// The editable objects of a 2D plot: the common base TVSBase, with its
// points, box, layer and visibility; the 21 operations that every kind
// supplies or inherits (loading from its plot record, writing it back,
// style defaults, hit tests, handles, drawing, moves and resizes); the
// handle marks and rubber bands; and the plane geometry of the hit tests.
//
// An object lives in one TVskList (plot_object_list.h), which frees it;
// the plot window's selection list refers to objects without owning them.
// Boxes are world rectangles in diagram units with y upwards: left is the
// minimum x, top the maximum y, right the maximum x, bottom the minimum y.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "core/style_records.h"
#include "plotfile/custom_defaults.h"
#include "plotfile/plot_canvas.h"
#include "plotfile/plot_fields.h"
#include "plotfile/stream_lists.h"

class TVskList;
class TVS2DFrm;
class g_primal_object;

struct world_rect {
    double left = 1e27;
    double top = -1e27;
    double right = -1e27;
    double bottom = 1e27;
    friend bool operator==(const world_rect&, const world_rect&) = default;
};

// Fills the rectangle in the order left, top, right, bottom.
void set_world_rect(world_rect& r, double left, double top, double right, double bottom);
// The inverted box that any point widens.
inline world_rect empty_world_rect() { return world_rect{}; }

using TXYArray = std::vector<xy_point>;
using TPointArray = std::vector<device_point>;

// The handle half-size in pixels (the screen's pixels per inch div 24)
// and the handle colours (Windows colour values); the plot window sets
// the colours from VS2D_OPTIONS / SIZE_DRAG_HANDLE and VERTEX_HANDLE.
extern int handle_half_size;
extern int32_t size_drag_handle_colour;
extern int32_t vertex_handle_colour;
// Sets the handle half-size from the screen's resolution.
void init_handle_half_size(int pixels_per_inch);

enum class plot_cursor { arrow, size_nwse, size_nesw, size_all };
enum : int { drag_mode_move = 1, drag_mode_resize = 2 };

// Hit geometry.
bool points_collinear(const xy_point& a, const xy_point& b, const xy_point& c, double tolerance);
bool point_in_polygon(const xy_point& p, const xy_point* vertices, int n);
// The signed distance of p from the line through a and b; NaN when a and
// b coincide (such a segment is never near a point).
double line_distance(const xy_point& a, const xy_point& b, const xy_point& p);
bool point_near_line(const xy_point& a, const xy_point& b, const xy_point& p, double tolerance);
bool point_within_segment_span(const xy_point& a, const xy_point& b, const xy_point& p);

class TVSBase;
// The property dialogs live in the forms layer above; it registers one
// editor per class name at start-up. An editor returns true when the user
// confirmed a change.
using property_editor = std::function<bool(TVSBase& object, TVS2DFrm* window)>;
void register_property_editor(const std::string& class_name, property_editor editor);

class TVSBase {
public:
    TVSBase(int32_t layer, TVskList* owner);
    virtual ~TVSBase();
    TVSBase(const TVSBase&) = delete;
    TVSBase& operator=(const TVSBase&) = delete;

    // The class name: the section of the kind's style defaults.
    virtual const char* ClassName() const = 0;

    xy_point GetPoint(int index) const { return Points[static_cast<size_t>(index)]; }
    void SetPoint(int index, const xy_point& p) { Points[static_cast<size_t>(index)] = p; }
    void ResetBounds() { Bounds = empty_world_rect(); }

    // 0: takes every property from the payload (a short payload reads as
    // zeros beyond its end); false makes the reader discard the object.
    virtual bool LoadFromRecord(std::string_view payload) = 0;
    // 1: one record through the writer; false, writing nothing, when the
    // object has too few points for its kind.
    virtual bool WriteTo(g_primal_object& writer) = 0;
    // 2, 3: the kind's style under the section ClassName().
    virtual void WriteStyleDefaults(TCustomDefaults& store) = 0;
    virtual void ReadStyleDefaults(TCustomDefaults& store) = 0;
    // 4: visible and inside Bounds, edges included.
    virtual bool HitTest(double x, double y);
    // 5: the corner handle near the point, -1 when none.
    virtual int HitHandle(double dx, double dy, double x, double y);
    // 6: visible and Bounds wholly inside the rectangle.
    virtual bool InsideRect(const world_rect& r);
    // 7
    virtual void Draw(vsk2can_object& renderer) = 0;
    // 8: the four corner marks.
    virtual void DrawHandles(vsk2can_object& renderer, bool vertex);
    // 9: Bounds from Points; widens the owner's extents.
    virtual void UpdateBounds(double scale);
    // 10
    virtual bool IsEmpty();
    // 11: appends unless equal to the last point; the new point's index.
    virtual int AddPoint(const xy_point& p);
    // 12
    virtual void DeleteVertex(int index);
    // 13
    virtual plot_cursor HandleCursor(int handle, int& drag_mode);
    // 14 to 16: moving the whole object; offsets of DragMove in pixels
    // (current minus start), of EndMove in diagram units (start minus end).
    virtual void BeginMove(vsk2can_object& renderer);
    virtual void DragMove(rubber_overlay& overlay, int dx, int dy);
    virtual void EndMove(double dx, double dy);
    // 17 to 19: resizing by a handle. The line kinds receive in EndResize
    // the new position of the vertex; the others the offset start minus
    // end to subtract from the handle's corner.
    virtual void BeginResize(vsk2can_object& renderer) = 0;
    virtual void DragHandle(rubber_overlay& overlay, int dx, int handle, int dy) = 0;
    virtual void EndResize(int handle, double x, double y) = 0;
    // 20: the property dialog of the kind, shown by the plot window: the
    // editor registered for the class name (register_property_editor);
    // false, changing nothing, when none is.
    virtual bool EditProperties(TVS2DFrm* window);

    // A mark at a point: a rectangle in the size-drag colour or, with the
    // vertex flag, an ellipse in the vertex colour; the first flag
    // inverts the colour's two low bytes. Drawn in not-xor mode, so a
    // second identical mark removes the first.
    void DrawHandleMark(vsk2can_object& renderer, const xy_point& p, bool first, bool vertex);
    static void DrawRubberRect(rubber_overlay& overlay, const device_rect& r) { overlay.add_rect(r); }
    static void DrawRubberLine(rubber_overlay& overlay, const device_point& a, const device_point& b)
    {
        overlay.add_line(a, b);
    }

    device_rect StartRect;
    device_rect DragRect;
    TPointArray StartPoints;
    TPointArray DragPoints;
    TVskList* Owner = nullptr;
    bool Visible = true;
    int32_t Layer = 0;
    int32_t Background = 0;
    TXYArray Points;  // its size is the capacity; Count of them are in use
    int32_t Count = 0;
    world_rect Bounds;

protected:
    // Bounds in device pixels: (left, top) and (right, bottom).
    device_rect bounds_to_device(const vsk2can_object& renderer) const;
    // Widens the owner's X and Y extents with Bounds.
    void widen_owner() { widen_owner_by(Bounds); }
    void widen_owner_by(const world_rect& r);
    // The owner's hit tolerance (0 without an owner).
    double hit_tolerance() const;
    // The points in use.
    void set_count(int n);
};

// Reading a payload of a known kind: the bytes that are there, zeros for
// the rest (a short record).
template <typename P>
P payload_as(std::string_view payload)
{
    P block{};
    if constexpr (described_record<P>) {
        decode_fields(payload, block);
    } else {
        std::memset(static_cast<void*>(&block), 0, sizeof block);
        std::memcpy(static_cast<void*>(&block), payload.data(), std::min(payload.size(), sizeof block));
    }
    return block;
}

// The style-text form of a line type and back.
void write_line_type_default(TCustomDefaults& store, const std::string& section, const std::string& key,
                             const TLineTypeRec& value);
TLineTypeRec read_line_type_default(TCustomDefaults& store, const std::string& section, const std::string& key,
                                    const TLineTypeRec& default_value);
// A clip rectangle's four keys (key.Left, key.Top, key.Right, key.Bottom).
void write_clip_rect_default(TCustomDefaults& store, const std::string& section, const std::string& key,
                             const plot_clip_rect& value);
plot_clip_rect read_clip_rect_default(TCustomDefaults& store, const std::string& section, const std::string& key,
                                      const plot_clip_rect& default_value);
// A short string's text cut to 255 bytes.
std::string short_text(const std::string& text);
// The style fields of a described kind (plot_fields.h) under the
// section, in the order of their ranks. A read takes a new record's
// value (the struct's default) for a missing key; texts are cut to the
// 255 bytes their record holds.
template <described_record P>
void write_style_fields(TCustomDefaults& store, const std::string& section, const P& v)
{
    for (int rank = 0;; ++rank) {
        const plot_field<P>* field = nullptr;
        for (const plot_field<P>& f : plot_layout<P>::fields)
            if (f.style_default.rank == rank) field = &f;
        if (!field) return;
        const char* key = field->style_default.key;
        switch (field->encoding) {
        case plot_encoding::flag: store.WriteBool(section, key, v.*(field->flag)); break;
        case plot_encoding::int16: store.WriteInteger(section, key, v.*(field->int16)); break;
        case plot_encoding::uint16: store.WriteInteger(section, key, v.*(field->uint16)); break;
        case plot_encoding::int32: store.WriteInteger(section, key, v.*(field->int32)); break;
        case plot_encoding::real: store.WriteFloat(section, key, v.*(field->real)); break;
        case plot_encoding::line_type: write_line_type_default(store, section, key, v.*(field->line_type)); break;
        case plot_encoding::text255: store.WriteString(section, key, v.*(field->text)); break;
        case plot_encoding::clip_rect: write_clip_rect_default(store, section, key, v.*(field->clip)); break;
        default: break;
        }
    }
}
template <described_record P>
void read_style_fields(TCustomDefaults& store, const std::string& section, P& v)
{
    const P d{};
    for (const plot_field<P>& f : plot_layout<P>::fields) {
        const char* key = f.style_default.key;
        if (!key) continue;
        switch (f.encoding) {
        case plot_encoding::flag: v.*(f.flag) = store.ReadBool(section, key, d.*(f.flag)); break;
        case plot_encoding::int16:
            v.*(f.int16) = static_cast<int16_t>(store.ReadInteger(section, key, d.*(f.int16)));
            break;
        case plot_encoding::uint16:
            v.*(f.uint16) = static_cast<uint16_t>(store.ReadInteger(section, key, d.*(f.uint16)));
            break;
        case plot_encoding::int32: v.*(f.int32) = store.ReadInteger(section, key, d.*(f.int32)); break;
        case plot_encoding::real: v.*(f.real) = store.ReadFloat(section, key, d.*(f.real)); break;
        case plot_encoding::line_type:
            v.*(f.line_type) = read_line_type_default(store, section, key, d.*(f.line_type));
            break;
        case plot_encoding::text255: v.*(f.text) = short_text(store.ReadString(section, key, d.*(f.text))); break;
        case plot_encoding::clip_rect: v.*(f.clip) = read_clip_rect_default(store, section, key, d.*(f.clip)); break;
        default: break;
        }
    }
}
// The program's default line type: solid, width 1, colour 0.
TLineTypeRec plain_line_type(int32_t width = 1);
