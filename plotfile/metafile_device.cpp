/*
 * Turns QPainter drawing into the bytes of a Windows metafile, EMF or WMF. metafile_device gives
 * QPainter a paint_engine, which maps shapes to whole device units and passes GDI-like calls to a
 * record_writer; emf_writer or wmf_writer encodes them into one growing byte_sink. Changes of pen,
 * brush, font, transform and clip are only remembered, and reach the records when something is
 * drawn. The opening records are written when the engine is built, so painters used in turn add to
 * the same picture. Take bytes() after painting has ended, because end() closes the saved state
 * that holds the clip.
 */
#include "plotfile/metafile_device.h"

#include <QFontMetricsF>
#include <QImage>
#include <QPaintEngine>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QPolygonF>
#include <QTextItem>
#include <QTransform>

#include <algorithm>
#include <climits>
#include <optional>
#include <cmath>
#include <cstring>
#include <vector>

#include "platform/safe_file_write.h"

// Adding half the divisor before dividing rounds to the nearest hundredth for x of zero or more. A
// device of 1000 pixels over 254 mm would turn x = 3 into (76200 + 500) / 1000 = 76, for 76.2. The
// product is taken in 64 bits because millimetres times pixels times 100 can pass the range of
// int32_t.
int32_t metafile_hundredths_mm_x(int32_t x)
{
    const int64_t v = int64_t{metafile_reference_width_mm} * x * 100 + metafile_reference_width / 2;
    return static_cast<int32_t>(v / metafile_reference_width);
}

// Uses the vertical pixel and millimetre counts with the same rounding, so the reference device
// need not have square pixels.
int32_t metafile_hundredths_mm_y(int32_t y)
{
    const int64_t v = int64_t{metafile_reference_height_mm} * y * 100 + metafile_reference_height / 2;
    return static_cast<int32_t>(v / metafile_reference_height);
}

// The record writers and the paint engine, private to this file.
namespace metafile_records {

// ---- Little-endian record bytes ----

class byte_sink {
public:
    void u8(uint8_t v) { bytes_.push_back(static_cast<char>(v)); }
    // Shifting puts the low byte first whatever the byte order of the host: 0x1234 goes out as 34
    // 12. The wider integers are built on this one.
    void u16(uint16_t v)
    {
        u8(static_cast<uint8_t>(v));
        u8(static_cast<uint8_t>(v >> 8));
    }
    void i16(int16_t v) { u16(static_cast<uint16_t>(v)); }
    void u32(uint32_t v)
    {
        u16(static_cast<uint16_t>(v));
        u16(static_cast<uint16_t>(v >> 16));
    }
    void i32(int32_t v) { u32(static_cast<uint32_t>(v)); }
    void f32(float v)
    {
        // The file wants the bit pattern of the float, and a cast would convert its value to an
        // integer instead.
        uint32_t bits;
        std::memcpy(&bits, &v, sizeof bits);
        u32(bits);
    }
    void raw(const void* data, size_t size) { bytes_.append(static_cast<const char*>(data), size); }
    // Counts from the start of the sink, not of the current record. That also aligns a record's
    // own fields in EMF, where the records start at multiples of four.
    void pad_to(size_t multiple)
    {
        while (bytes_.size() % multiple != 0) u8(0);
    }
    size_t size() const { return bytes_.size(); }
    std::string& bytes() { return bytes_; }
    const std::string& bytes() const { return bytes_; }
    void put_u32_at(size_t at, uint32_t v)
    {
        for (int i = 0; i < 4; ++i) bytes_[at + i] = static_cast<char>((v >> (8 * i)) & 0xFF);
    }
    void put_u16_at(size_t at, uint16_t v)
    {
        bytes_[at] = static_cast<char>(v & 0xFF);
        bytes_[at + 1] = static_cast<char>(v >> 8);
    }

private:
    std::string bytes_;
};

// Red goes in the lowest byte, the order of a GDI COLORREF: red 255, green 128, blue 0 gives
// 0x000080FF. Alpha is dropped.
uint32_t colour_ref(const QColor& c)
{
    return static_cast<uint32_t>(c.red()) | (static_cast<uint32_t>(c.green()) << 8) |
           (static_cast<uint32_t>(c.blue()) << 16);
}

// Values outside 16 bits stop at the edge instead of wrapping to the other sign: 40000 becomes
// 32767, where a bare cast would give -25536.
int16_t clamp16(int32_t v) { return static_cast<int16_t>(std::clamp<int32_t>(v, -32768, 32767)); }

// Leaves room in int32_t for later sums: the width between two extreme coordinates is about 2^28,
// and drawImage doubles a width to about 2^29.
constexpr int32_t coordinate_limit = 1 << 27;

int32_t to_device(double v)
{
    if (!std::isfinite(v)) return 0;
    return static_cast<int32_t>(std::clamp(std::nearbyint(v), -double(coordinate_limit), double(coordinate_limit)));
}

// A pen, brush or font as the records describe it.
struct gdi_pen {
    // Makes the writers put the null pen style in place of style. current_pen() leaves the other
    // fields at their defaults then, so that two null pens compare equal.
    bool null = false;
    uint32_t style = 0;  // PS_SOLID 0, PS_DASH 1, PS_DOT 2, PS_DASHDOT 3, PS_DASHDOTDOT 4
    int32_t width = 1;
    uint32_t colour = 0;
    // select_object() relies on this comparison to decide whether the object already made can
    // serve again. A field added to the struct takes part by itself.
    friend bool operator==(const gdi_pen&, const gdi_pen&) = default;
};

struct gdi_brush {
    // The default is no fill, so gdi_brush{} can be used wherever an empty brush is meant.
    bool null = true;
    uint32_t colour = 0;
    friend bool operator==(const gdi_brush&, const gdi_brush&) = default;
};

struct gdi_font {
    int32_t height = 12;      // pixels of the character cell (written negative: character height)
    int32_t escapement = 0;   // tenths of a degree, counter-clockwise
    int32_t weight = 400;
    bool italic = false;
    // The writers keep at most 31 units of this name, as the fixed field of 32 must end in a zero.
    std::u16string face;
    friend bool operator==(const gdi_font&, const gdi_font&) = default;
};

// The 24-bit bottom-up pixels of a device-independent bitmap, rows padded
// to four bytes, and its 40-byte info header.
struct dib_bits {
    std::string header;
    std::string pixels;
};

// Paints the source over white, then copies it row by row into the layout a DIB needs: last row
// first, blue before red, and each row filled up to four bytes. Both writers store the same
// result.
dib_bits make_dib(const QImage& source)
{
    // Transparent parts show the white of the page.
    QImage image(source.size(), QImage::Format_RGB888);
    image.fill(Qt::white);
    {
        // The inner block ends the painter before the pixels are read below.
        QPainter p(&image);
        p.drawImage(0, 0, source);
    }
    const int w = image.width(), h = image.height();
    // Rounds the row up to a multiple of four bytes: 5 pixels take 15 bytes and are stored as (15
    // + 3) / 4 * 4 = 16.
    const int row = (w * 3 + 3) / 4 * 4;
    dib_bits dib;
    byte_sink head;
    head.u32(40);
    head.i32(w);
    head.i32(h);  // bottom-up
    head.u16(1);
    head.u16(24);
    head.u32(0);  // BI_RGB
    head.u32(static_cast<uint32_t>(row * h));
    head.i32(3780);  // 96 pixels an inch in pixels a metre
    head.i32(3780);
    head.u32(0);
    head.u32(0);
    dib.header = head.bytes();
    // Filling with zeros first gives the padding bytes at the row ends a fixed value, since the
    // loop writes only the 3 * w pixel bytes.
    dib.pixels.assign(static_cast<size_t>(row) * h, '\0');
    for (int y = 0; y < h; ++y) {
        // Output row 0 is the bottom row of the image, as the positive height in the header
        // announces.
        const uchar* line = image.constScanLine(h - 1 - y);
        char* out = dib.pixels.data() + static_cast<size_t>(y) * row;
        for (int x = 0; x < w; ++x) {
            // RGB888 holds red, green, blue, while a 24-bit DIB holds blue, green, red, so the
            // outer two bytes change places.
            out[3 * x] = static_cast<char>(line[3 * x + 2]);
            out[3 * x + 1] = static_cast<char>(line[3 * x + 1]);
            out[3 * x + 2] = static_cast<char>(line[3 * x]);
        }
    }
    return dib;
}

// The records of one format. Object handles are slots of the object
// table: a new object takes the lowest free slot, as the WMF player
// assigns them (EMF slot 0 is the metafile itself).
class record_writer {
public:
    virtual ~record_writer() = default;
    // Must run once before any object is created, since it sets which slots may be handed out.
    virtual void begin(int width, int height) = 0;
    // Builds a whole file around the records gathered so far without changing them, so it can be
    // called again after more drawing.
    virtual std::string finish(int width, int height) const = 0;

    virtual void set_background_transparent() = 0;
    virtual void set_text_align_baseline() = 0;
    virtual void set_text_colour(uint32_t colour) = 0;
    virtual void set_fill_mode(bool winding) = 0;
    virtual void save_dc() = 0;
    virtual void restore_dc() = 0;
    virtual void intersect_clip(const QRect& r) = 0;
    // Clips to the polygons' area where the format can, else to their box.
    virtual void clip_to_polygons(const std::vector<QPolygon>& polygons, bool winding) = 0;
    // Called before save_dc() so that the saved state refers to no object that select_object() may
    // delete later.
    virtual void select_stock_objects() = 0;

    // Creating an object only returns its handle; it takes effect after select(). The handle stays
    // valid until remove().
    virtual int create_pen(const gdi_pen& pen) = 0;
    virtual int create_brush(const gdi_brush& brush) = 0;
    virtual int create_font(const gdi_font& font) = 0;
    virtual void select(int handle) = 0;
    virtual void remove(int handle) = 0;

    virtual void polygon(const QPolygon& points) = 0;
    virtual void polyline(const QPolygon& points) = 0;
    virtual void poly_polygon(const std::vector<QPolygon>& polygons) = 0;
    virtual void ellipse(const QRect& box) = 0;
    // dx holds the distance from each character to the next, one entry for each UTF-16 unit of
    // text.
    virtual void text(const QPoint& at, const std::u16string& text, const std::vector<int32_t>& dx) = 0;
    virtual void image(const QRect& target, const QImage& picture) = 0;

protected:
    int take_slot()
    {
        // The search starts after the reserved slots, and the table grows only when none is free.
        // With slots 0 to 3 in use and slot 1 then freed, the next object gets 1, not 4.
        auto free = std::find(used_.begin() + first_slot_, used_.end(), false);
        const int slot = static_cast<int>(free - used_.begin());
        if (free == used_.end()) used_.push_back(true);
        else *free = true;
        return slot;
    }
    void free_slot(int slot)
    {
        if (slot >= 0 && slot < static_cast<int>(used_.size())) used_[slot] = false;
    }
    // The table does not shrink when a slot is freed, so this is the largest number of slots
    // needed at one time, which is the count the file headers ask for.
    int table_size() const { return static_cast<int>(used_.size()); }
    void reserve_first_slots(int n)
    {
        // Marks the first n slots as taken for good: one for EMF, none for WMF.
        first_slot_ = n;
        used_.assign(n, true);
    }

    byte_sink out_;
    uint32_t records_ = 0;

private:
    std::vector<bool> used_;
    int first_slot_ = 0;
};

// ---- EMF ----

enum : uint32_t {
    EMR_HEADER = 1, EMR_POLYGON = 3, EMR_POLYLINE = 4, EMR_POLYPOLYGON = 8, EMR_EOF = 14, EMR_SETBKMODE = 18,
    EMR_SETPOLYFILLMODE = 19, EMR_SETTEXTALIGN = 22, EMR_SETTEXTCOLOR = 24, EMR_INTERSECTCLIPRECT = 30,
    EMR_SAVEDC = 33, EMR_RESTOREDC = 34, EMR_SELECTOBJECT = 37, EMR_CREATEPEN = 38, EMR_CREATEBRUSHINDIRECT = 39,
    EMR_DELETEOBJECT = 40, EMR_ELLIPSE = 42, EMR_BEGINPATH = 59, EMR_ENDPATH = 60, EMR_SELECTCLIPPATH = 67,
    EMR_STRETCHDIBITS = 81, EMR_EXTCREATEFONTINDIRECTW = 82, EMR_EXTTEXTOUTW = 84,
};
// The high bit marks a stock object of GDI, so these handles cannot clash with table slots and
// need neither a create nor a delete record.
constexpr uint32_t emf_stock = 0x80000000u;
constexpr uint32_t emf_white_brush = emf_stock | 0, emf_black_pen = emf_stock | 7, emf_system_font = emf_stock | 13;

class emf_writer final : public record_writer {
public:
    void begin(int, int) override { reserve_first_slots(1); }

    std::string finish(int width, int height) const override
    {
        byte_sink file;
        // The explicit length keeps the zeros inside the text: 11 characters, a zero, 4 characters
        // and two zeros make 18. Without it the string would end at the first zero.
        const std::u16string description(u"Orvane/2006\0Plot\0\0", 18);
        // The fixed part is 108 bytes and the description adds 18 * 2 = 36, so the header takes
        // 144 bytes, a multiple of four as EMF records must be.
        const uint32_t header_size = 108 + static_cast<uint32_t>(description.size()) * 2;
        // The 20 bytes added at the end are the closing EMR_EOF record written below.
        const uint32_t total = header_size + static_cast<uint32_t>(out_.size()) + 20;
        file.u32(EMR_HEADER);
        file.u32(header_size);
        // Bounds in device units and frame in hundredths of a millimetre,
        // both inclusive.
        file.i32(0);
        file.i32(0);
        file.i32(width - 1);
        file.i32(height - 1);
        file.i32(0);
        file.i32(0);
        // The last included hundredth is one less than the converted size, just as the last pixel
        // is width - 1.
        file.i32(metafile_hundredths_mm_x(width) - 1);
        file.i32(metafile_hundredths_mm_y(height) - 1);
        file.u32(0x464D4520);  // " EMF"
        file.u32(0x00010000);
        file.u32(total);
        // start() counts the records in out_; the header and the end record bypass it and are
        // added here.
        file.u32(records_ + 2);
        // The count includes the reserved slot 0.
        file.u16(static_cast<uint16_t>(std::min(table_size(), 65535)));
        file.u16(0);
        file.u32(static_cast<uint32_t>(description.size()));
        file.u32(108);
        file.u32(0);  // palette entries
        file.i32(metafile_reference_width);
        file.i32(metafile_reference_height);
        file.i32(metafile_reference_width_mm);
        file.i32(metafile_reference_height_mm);
        file.u32(0);  // no pixel format
        file.u32(0);
        file.u32(0);  // no OpenGL
        file.i32(metafile_reference_width_mm * 1000);
        file.i32(metafile_reference_height_mm * 1000);
        for (char16_t c : description) file.u16(c);
        file.raw(out_.bytes().data(), out_.size());
        file.u32(EMR_EOF);
        file.u32(20);
        file.u32(0);
        file.u32(16);
        // The end record repeats its own size as its last field, which lets a reader find it from
        // the end of the file.
        file.u32(20);
        return file.bytes();
    }

    void set_background_transparent() override { simple(EMR_SETBKMODE, 1); }
    void set_text_align_baseline() override { simple(EMR_SETTEXTALIGN, 24); }
    void set_text_colour(uint32_t colour) override { simple(EMR_SETTEXTCOLOR, colour); }
    void set_fill_mode(bool winding) override { simple(EMR_SETPOLYFILLMODE, winding ? 2 : 1); }
    void save_dc() override { start(EMR_SAVEDC, 8); }
    // Minus one means the state saved most recently, so save_dc() and restore_dc() must pair up.
    void restore_dc() override { simple(EMR_RESTOREDC, static_cast<uint32_t>(-1)); }
    void intersect_clip(const QRect& r) override
    {
        start(EMR_INTERSECTCLIPRECT, 24);
        // QRect::right() and bottom() are the last pixels inside, while the record wants the edges
        // just outside, hence the + 1. An empty QRect(0, 0, 0, 0) has right() = -1 and is written
        // as 0, 0, 0, 0, which clips everything away.
        rect(r.left(), r.top(), r.right() + 1, r.bottom() + 1);
    }
    void clip_to_polygons(const std::vector<QPolygon>& polygons, bool winding) override
    {
        // The fill mode decides which overlapping parts of the path belong to the clip area, so it
        // is set before the path is selected.
        set_fill_mode(winding);
        start(EMR_BEGINPATH, 8);
        // Between the begin and end records this shape is not drawn but becomes the path, which is
        // then intersected with the present clip.
        poly_polygon(polygons);
        start(EMR_ENDPATH, 8);
        simple(EMR_SELECTCLIPPATH, 1);  // RGN_AND
    }
    void select_stock_objects() override
    {
        select_raw(emf_black_pen);
        select_raw(emf_white_brush);
        select_raw(emf_system_font);
    }

    int create_pen(const gdi_pen& pen) override
    {
        const int h = take_slot();
        start(EMR_CREATEPEN, 28);
        out_.u32(static_cast<uint32_t>(h));
        // Style 5 is PS_NULL, a pen that draws nothing.
        out_.u32(pen.null ? 5 : pen.style);
        out_.i32(pen.width);
        // The width is a point in this record, and GDI uses only its x part.
        out_.i32(0);
        out_.u32(pen.colour);
        return h;
    }
    int create_brush(const gdi_brush& brush) override
    {
        const int h = take_slot();
        start(EMR_CREATEBRUSHINDIRECT, 24);
        out_.u32(static_cast<uint32_t>(h));
        out_.u32(brush.null ? 1 : 0);  // BS_NULL, BS_SOLID
        out_.u32(brush.colour);
        out_.u32(0);
        return h;
    }
    int create_font(const gdi_font& font) override
    {
        const int h = take_slot();
        start(EMR_EXTCREATEFONTINDIRECTW, 104);
        out_.u32(static_cast<uint32_t>(h));
        // A negative height asks for the height of the characters; a positive one would mean the
        // cell including its internal leading, and give smaller letters.
        out_.i32(-font.height);
        out_.i32(0);
        // Written twice, for the slant of the line and for that of the single characters, so the
        // letters turn with their baseline.
        out_.i32(font.escapement);
        out_.i32(font.escapement);
        out_.i32(font.weight);
        out_.u8(font.italic ? 1 : 0);
        out_.u8(0);
        out_.u8(0);
        out_.u8(1);  // DEFAULT_CHARSET
        out_.u8(0);
        out_.u8(0);
        out_.u8(0);
        out_.u8(0);
        // Index 31 stays zero whatever the length of the name, so the field is terminated.
        for (size_t i = 0; i < 32; ++i) out_.u16(i < 31 && i < font.face.size() ? font.face[i] : 0);
        return h;
    }
    void select(int handle) override { select_raw(static_cast<uint32_t>(handle)); }
    // The object must not be selected at this point, which select_object() ensures by selecting
    // the new one first. Its slot is free for the next create.
    void remove(int handle) override
    {
        simple(EMR_DELETEOBJECT, static_cast<uint32_t>(handle));
        free_slot(handle);
    }

    void polygon(const QPolygon& points) override { points_record(EMR_POLYGON, points); }
    void polyline(const QPolygon& points) override { points_record(EMR_POLYLINE, points); }
    void poly_polygon(const std::vector<QPolygon>& polygons) override
    {
        // The total number of points must be known before the record starts, because the size and
        // both counts come ahead of the points.
        uint32_t count = 0;
        QRect box;
        for (const QPolygon& p : polygons) {
            count += static_cast<uint32_t>(p.size());
            box |= p.boundingRect();
        }
        // Eight bytes of type and size, 16 of bounds, two counts, then four bytes for each polygon
        // and eight for each point. Two triangles of three points take 8 + 16 + 8 + 8 + 48 = 88.
        start(EMR_POLYPOLYGON, 8 + 16 + 8 + 4 * static_cast<uint32_t>(polygons.size()) + 8 * count);
        rect(box.left(), box.top(), box.right(), box.bottom());
        out_.u32(static_cast<uint32_t>(polygons.size()));
        out_.u32(count);
        for (const QPolygon& p : polygons) out_.u32(static_cast<uint32_t>(p.size()));
        for (const QPolygon& p : polygons)
            for (const QPoint& q : p) {
                out_.i32(q.x());
                out_.i32(q.y());
            }
    }
    void ellipse(const QRect& box) override
    {
        start(EMR_ELLIPSE, 24);
        rect(box.left(), box.top(), box.right() + 1, box.bottom() + 1);
    }
    void text(const QPoint& at, const std::u16string& text, const std::vector<int32_t>& dx) override
    {
        const uint32_t n = static_cast<uint32_t>(text.size());
        // The string follows the fixed fields: 8 bytes of type and size, 16 of bounds, 12 of mode
        // and scales, and 40 describing the text.
        const uint32_t string_at = 76;
        // The advances start at a multiple of four. Five characters take 10 bytes, padded to 12,
        // so the advances begin at 88 and the record is 88 + 20 = 108 bytes long.
        const uint32_t dx_at = string_at + (n * 2 + 3) / 4 * 4;
        start(EMR_EXTTEXTOUTW, dx_at + 4 * n);
        rect(0, 0, -1, -1);  // bounds not computed
        out_.u32(1);         // GM_COMPATIBLE
        out_.f32(0);
        out_.f32(0);
        out_.i32(at.x());
        out_.i32(at.y());
        out_.u32(n);
        out_.u32(string_at);
        out_.u32(0);  // no options
        rect(0, 0, -1, -1);
        out_.u32(dx_at);
        for (char16_t c : text) out_.u16(c);
        out_.pad_to(4);
        // The size given to start() counts n advances, so dx must have exactly as many entries as
        // text has units.
        for (int32_t d : dx) out_.i32(d);
    }
    void image(const QRect& target, const QImage& picture) override
    {
        const dib_bits dib = make_dib(picture);
        // The fixed fields fill 80 bytes and the 40-byte bitmap header follows, so the pixels
        // begin at 120. Padded rows keep the whole record a multiple of four.
        const uint32_t bits_at = 80 + static_cast<uint32_t>(dib.header.size());
        start(EMR_STRETCHDIBITS, bits_at + static_cast<uint32_t>(dib.pixels.size()));
        rect(target.left(), target.top(), target.right(), target.bottom());
        out_.i32(target.left());
        out_.i32(target.top());
        out_.i32(0);
        out_.i32(0);
        out_.i32(picture.width());
        out_.i32(picture.height());
        out_.u32(80);
        out_.u32(static_cast<uint32_t>(dib.header.size()));
        out_.u32(bits_at);
        out_.u32(static_cast<uint32_t>(dib.pixels.size()));
        out_.u32(0);           // DIB_RGB_COLORS
        out_.u32(0x00CC0020);  // SRCCOPY
        out_.i32(target.width());
        out_.i32(target.height());
        out_.raw(dib.header.data(), dib.header.size());
        out_.raw(dib.pixels.data(), dib.pixels.size());
    }

private:
    // Opens a record. The size is in bytes, includes these eight, and must match what the caller
    // writes next, since a player steps from record to record by it.
    void start(uint32_t type, uint32_t size)
    {
        out_.u32(type);
        out_.u32(size);
        ++records_;
    }
    void simple(uint32_t type, uint32_t value)
    {
        start(type, 12);
        out_.u32(value);
    }
    void select_raw(uint32_t handle) { simple(EMR_SELECTOBJECT, handle); }
    void rect(int32_t l, int32_t t, int32_t r, int32_t b)
    {
        out_.i32(l);
        out_.i32(t);
        out_.i32(r);
        out_.i32(b);
    }
    // Polygon and polyline share one layout: bounds, a count and 32-bit points. Whether the shape
    // is closed depends on the record type alone.
    void points_record(uint32_t type, const QPolygon& points)
    {
        const QRect box = points.boundingRect();
        start(type, 8 + 16 + 4 + 8 * static_cast<uint32_t>(points.size()));
        rect(box.left(), box.top(), box.right(), box.bottom());
        out_.u32(static_cast<uint32_t>(points.size()));
        for (const QPoint& q : points) {
            out_.i32(q.x());
            out_.i32(q.y());
        }
    }
};

// ---- WMF ----

enum : uint16_t {
    META_EOF = 0x0000, META_SAVEDC = 0x001E, META_SETBKMODE = 0x0102, META_SETMAPMODE = 0x0103,
    META_SETPOLYFILLMODE = 0x0106, META_RESTOREDC = 0x0127, META_SELECTOBJECT = 0x012D,
    META_SETTEXTALIGN = 0x012E, META_DELETEOBJECT = 0x01F0, META_SETTEXTCOLOR = 0x0209,
    META_SETWINDOWORG = 0x020B, META_SETWINDOWEXT = 0x020C, META_CREATEPENINDIRECT = 0x02FA,
    META_CREATEFONTINDIRECT = 0x02FB, META_CREATEBRUSHINDIRECT = 0x02FC, META_POLYGON = 0x0324,
    META_POLYLINE = 0x0325, META_INTERSECTCLIPRECT = 0x0416, META_ELLIPSE = 0x0418, META_POLYPOLYGON = 0x0538,
    META_EXTTEXTOUT = 0x0A32, META_STRETCHDIB = 0x0F43,
};

// The counts of WMF records are 16-bit.
constexpr int wmf_max_points = 32767;

class wmf_writer final : public record_writer {
public:
    void begin(int width, int height) override
    {
        // WMF has no slot for the metafile itself, so the resting objects below take slots 0, 1
        // and 2.
        reserve_first_slots(0);
        start(META_SETMAPMODE, 1);
        out_.i16(8);  // MM_ANISOTROPIC
        start(META_SETWINDOWORG, 2);
        out_.i16(0);
        out_.i16(0);
        start(META_SETWINDOWEXT, 2);
        // WMF parameters go in reverse order of the GDI call, so height comes before width and y
        // before x in the records that follow too, except in lists of points.
        out_.i16(clamp16(height));
        out_.i16(clamp16(width));
        // WMF has no stock objects: three objects of our own stand in for
        // them, made once and never deleted, so a saved state never holds
        // an object deleted after it.
        resting_pen_ = create_pen(gdi_pen{.null = true});
        resting_brush_ = create_brush(gdi_brush{});
        resting_font_ = create_font(gdi_font{});
    }

    std::string finish(int width, int height) const override
    {
        byte_sink file;
        // The placeable header: the picture's box in device units at 96 an inch.
        file.u32(0x9AC6CDD7);
        file.u16(0);
        file.i16(0);
        file.i16(0);
        file.i16(clamp16(width));
        file.i16(clamp16(height));
        file.u16(metafile_reference_dpi);
        file.u32(0);
        uint16_t checksum = 0;
        // The checksum is the exclusive or of the ten 16-bit words before it, 20 bytes in all,
        // each read low byte first.
        for (size_t i = 0; i < 20; i += 2)
            checksum ^= static_cast<uint16_t>(static_cast<uint8_t>(file.bytes()[i]) |
                                              (static_cast<uint8_t>(file.bytes()[i + 1]) << 8));
        file.u16(checksum);
        // The length counts 16-bit words: 9 of header, the records and 3 of the end record. The
        // placeable header in front is not part of it.
        const uint32_t words = 9 + static_cast<uint32_t>(out_.size() / 2) + 3;
        file.u16(1);  // memory metafile
        file.u16(9);
        file.u16(0x0300);
        file.u32(words);
        file.u16(static_cast<uint16_t>(std::min(table_size(), 65535)));
        // The end record does not pass through start(), so its three words set the lower bound.
        file.u32(std::max<uint32_t>(largest_, 3));
        file.u16(0);
        file.raw(out_.bytes().data(), out_.size());
        file.u32(3);
        file.u16(META_EOF);
        return file.bytes();
    }

    void set_background_transparent() override { one(META_SETBKMODE, 1); }
    void set_text_align_baseline() override { one(META_SETTEXTALIGN, 24); }
    void set_text_colour(uint32_t colour) override
    {
        start(META_SETTEXTCOLOR, 2);
        out_.u32(colour);
    }
    void set_fill_mode(bool winding) override { one(META_SETPOLYFILLMODE, winding ? 2 : 1); }
    void save_dc() override { start(META_SAVEDC, 0); }
    void restore_dc() override { one(META_RESTOREDC, static_cast<uint16_t>(-1)); }
    void intersect_clip(const QRect& r) override
    {
        start(META_INTERSECTCLIPRECT, 4);
        box(r.left(), r.top(), r.right() + 1, r.bottom() + 1);
    }
    void clip_to_polygons(const std::vector<QPolygon>& polygons, bool) override
    {
        // WMF clips to rectangles only.
        QRect area;
        for (const QPolygon& p : polygons) area |= p.boundingRect();
        intersect_clip(area);
    }
    void select_stock_objects() override
    {
        select(resting_pen_);
        select(resting_brush_);
        select(resting_font_);
    }

    int create_pen(const gdi_pen& pen) override
    {
        const int h = take_slot();
        // The record carries no handle. The player puts the object in its lowest free slot, which
        // take_slot() must foresee, so creates and deletes have to be written in the order in
        // which slots are taken and freed.
        start(META_CREATEPENINDIRECT, 5);
        out_.u16(static_cast<uint16_t>(pen.null ? 5 : pen.style));
        out_.i16(clamp16(pen.width));
        out_.i16(0);
        out_.u32(pen.colour);
        return h;
    }
    int create_brush(const gdi_brush& brush) override
    {
        const int h = take_slot();
        start(META_CREATEBRUSHINDIRECT, 4);
        out_.u16(brush.null ? 1 : 0);
        out_.u32(brush.colour);
        out_.u16(0);
        return h;
    }
    int create_font(const gdi_font& font) override
    {
        const int h = take_slot();
        start(META_CREATEFONTINDIRECT, 25);
        out_.i16(clamp16(-font.height));
        out_.i16(0);
        out_.i16(clamp16(font.escapement));
        out_.i16(clamp16(font.escapement));
        out_.i16(clamp16(font.weight));
        out_.u8(font.italic ? 1 : 0);
        out_.u8(0);
        out_.u8(0);
        out_.u8(0);  // ANSI_CHARSET
        out_.u8(0);
        out_.u8(0);
        out_.u8(0);
        out_.u8(0);
        const std::string face = ansi(font.face);
        // The name field is 32 bytes here, and its last byte is kept zero.
        for (size_t i = 0; i < 32; ++i) out_.u8(i < 31 && i < face.size() ? static_cast<uint8_t>(face[i]) : 0);
        return h;
    }
    void select(int handle) override { one(META_SELECTOBJECT, static_cast<uint16_t>(handle)); }
    void remove(int handle) override
    {
        one(META_DELETEOBJECT, static_cast<uint16_t>(handle));
        // The player frees the slot at the delete record, so the table must do the same before
        // another object is created.
        free_slot(handle);
    }

    void polygon(const QPolygon& points) override
    {
        // Points past the limit are left out, because the count is a signed 16-bit number.
        const int n = std::min<int>(static_cast<int>(points.size()), wmf_max_points);
        start(META_POLYGON, 1 + 2 * static_cast<uint32_t>(n));
        out_.i16(static_cast<int16_t>(n));
        for (int i = 0; i < n; ++i) point(points[i]);
    }
    void polyline(const QPolygon& points) override
    {
        // Long lines go in pieces that share their end points.
        for (int first = 0; first + 1 < points.size(); first += wmf_max_points - 1) {
            const int n = std::min<int>(static_cast<int>(points.size()) - first, wmf_max_points);
            start(META_POLYLINE, 1 + 2 * static_cast<uint32_t>(n));
            out_.i16(static_cast<int16_t>(n));
            for (int i = 0; i < n; ++i) point(points[first + i]);
        }
    }
    void poly_polygon(const std::vector<QPolygon>& polygons) override
    {
        std::vector<int> counts;
        uint32_t total = 0;
        for (const QPolygon& p : polygons) {
            const int n = std::min<int>(static_cast<int>(p.size()), wmf_max_points);
            // Both the number of polygons and their points together stay within 32767. The first
            // polygon that does not fit ends the list.
            if (total + static_cast<uint32_t>(n) > static_cast<uint32_t>(wmf_max_points) || counts.size() >= 32767)
                break;
            counts.push_back(n);
            total += static_cast<uint32_t>(n);
        }
        // Returning before start() avoids a record with no polygons in it.
        if (counts.empty()) return;
        start(META_POLYPOLYGON, 1 + static_cast<uint32_t>(counts.size()) + 2 * total);
        out_.i16(static_cast<int16_t>(counts.size()));
        for (int n : counts) out_.i16(static_cast<int16_t>(n));
        for (size_t k = 0; k < counts.size(); ++k)
            for (int i = 0; i < counts[k]; ++i) point(polygons[k][i]);
    }
    void ellipse(const QRect& r) override
    {
        start(META_ELLIPSE, 4);
        box(r.left(), r.top(), r.right() + 1, r.bottom() + 1);
    }
    void text(const QPoint& at, const std::u16string& text, const std::vector<int32_t>& dx) override
    {
        std::string s = ansi(text);
        if (s.size() > 32767) s.resize(32767);
        // ansi() makes one byte from each UTF-16 unit, so the entries of dx still belong to the
        // right characters after the conversion.
        const uint32_t n = static_cast<uint32_t>(s.size());
        // Counted in words: y, x, length and options make 4, then the string rounded up to whole
        // words, then one word for each advance. Five characters need 4 + 3 + 5 = 12.
        start(META_EXTTEXTOUT, 4 + (n + 1) / 2 + n);
        out_.i16(clamp16(at.y()));
        out_.i16(clamp16(at.x()));
        out_.i16(static_cast<int16_t>(n));
        out_.u16(0);
        out_.raw(s.data(), s.size());
        if (n % 2) out_.u8(0);
        for (uint32_t i = 0; i < n; ++i) out_.i16(clamp16(i < dx.size() ? dx[i] : 0));
    }
    void image(const QRect& target, const QImage& picture) override
    {
        const dib_bits dib = make_dib(picture);
        const size_t bytes = dib.header.size() + dib.pixels.size();
        // Eleven words of operation, usage, sizes and positions come before the bitmap, which is
        // rounded up to whole words.
        start(META_STRETCHDIB, 11 + static_cast<uint32_t>((bytes + 1) / 2));
        out_.u32(0x00CC0020);  // SRCCOPY
        out_.u16(0);           // DIB_RGB_COLORS
        out_.i16(clamp16(picture.height()));
        out_.i16(clamp16(picture.width()));
        out_.i16(0);
        out_.i16(0);
        out_.i16(clamp16(target.height()));
        out_.i16(clamp16(target.width()));
        out_.i16(clamp16(target.top()));
        out_.i16(clamp16(target.left()));
        out_.raw(dib.header.data(), dib.header.size());
        out_.raw(dib.pixels.data(), dib.pixels.size());
        if (bytes % 2) out_.u8(0);
    }

private:
    // A record of that function with the given number of parameter words.
    void start(uint16_t function, uint32_t parameter_words)
    {
        // The size in words includes the three for the size itself and the function number. The
        // longest record is noted because the file header must state it.
        const uint32_t words = 3 + parameter_words;
        largest_ = std::max(largest_, words);
        out_.u32(words);
        out_.u16(function);
        ++records_;
    }
    void one(uint16_t function, uint16_t value)
    {
        start(function, 1);
        out_.u16(value);
    }
    void point(const QPoint& p)
    {
        out_.i16(clamp16(p.x()));
        out_.i16(clamp16(p.y()));
    }
    // Rectangles are written bottom, right, top, left.
    void box(int32_t l, int32_t t, int32_t r, int32_t b)
    {
        out_.i16(clamp16(b));
        out_.i16(clamp16(r));
        out_.i16(clamp16(t));
        out_.i16(clamp16(l));
    }
    // Windows-1252 text: the Latin-1 characters as they are, others "?".
    static std::string ansi(const std::u16string& text)
    {
        // Codes 0x80 to 0x9F mean other characters in Windows-1252 than in Unicode, so they are
        // replaced too. A character outside the 16-bit range is two units and comes out as two
        // question marks.
        std::string s;
        s.reserve(text.size());
        for (char16_t c : text) s.push_back(c < 256 && (c < 0x80 || c > 0x9F) ? static_cast<char>(c) : '?');
        return s;
    }

    uint32_t largest_ = 0;
    int resting_pen_ = -1, resting_brush_ = -1, resting_font_ = -1;
};

// ---- The paint engine ----

class paint_engine final : public QPaintEngine {
public:
    // AllFeatures tells QPainter not to emulate anything, so shapes arrive untransformed and the
    // drawing methods apply transform_ themselves.
    paint_engine(metafile_kind kind, int width, int height)
        : QPaintEngine(QPaintEngine::AllFeatures), width_(width), height_(height)
    {
        if (kind == metafile_kind::emf) writer_ = std::make_unique<emf_writer>();
        else writer_ = std::make_unique<wmf_writer>();
        // Done here rather than in begin() below, so a second painter on the same device does not
        // repeat the opening records.
        writer_->begin(width, height);
        writer_->set_background_transparent();
        writer_->set_text_align_baseline();
    }

    std::string bytes() const { return writer_->finish(width_, height_); }

    bool begin(QPaintDevice*) override
    {
        setActive(true);
        return true;
    }
    bool end() override
    {
        // The clip of this painting ends with it.
        if (clip_saved_) {
            writer_->restore_dc();
            clip_saved_ = false;
            // Restoring brought back the objects and text colour of the saved state, so the next
            // drawing must select its own again.
            forget_selection();
        }
        return true;
    }
    Type type() const override { return QPaintEngine::User; }

    // Only copies the state. A change that no drawing follows leaves no trace in the file.
    void updateState(const QPaintEngineState& state) override
    {
        const QPaintEngine::DirtyFlags flags = state.state();
        if (flags & DirtyTransform) transform_ = state.transform();
        if (flags & DirtyPen) pen_ = state.pen();
        if (flags & DirtyBrush) brush_ = state.brush();
        if (flags & DirtyFont) font_ = state.font();
        if (flags & (DirtyClipPath | DirtyClipRegion | DirtyClipEnabled)) {
            // The painter's clip as it now stands, in device units.
            clip_enabled_ = painter() && painter()->hasClipping();
            // The painter has already combined its clip operations, and clipPath() is in logical
            // coordinates, so the device transform moves it to those of the records. Changes of
            // transform_ later do not affect it.
            clip_path_ = clip_enabled_ ? painter()->clipPath() * painter()->deviceTransform() : QPainterPath();
            clip_dirty_ = true;
        }
    }

    void drawPath(const QPainterPath& path) override
    {
        // The subpaths come back already transformed and with their curves turned into short
        // straight lines, so no other mapping is applied to them.
        const QList<QPolygonF> parts = path.toSubpathPolygons(transform_);
        std::vector<QPolygon> polygons;
        for (const QPolygonF& p : parts)
            if (p.size() >= 2) polygons.push_back(device_polygon(p));
        if (polygons.empty()) return;
        prepare();
        // The fill is written first and without a pen, and the outline goes over it as polylines.
        // A polygon record would also draw a closing edge on subpaths that are open.
        if (brush_.style() != Qt::NoBrush) {
            use_objects(false);
            writer_->set_fill_mode(path.fillRule() == Qt::WindingFill);
            writer_->poly_polygon(polygons);
        }
        if (pen_.style() != Qt::NoPen) {
            use_objects(true);
            for (const QPolygon& p : polygons) writer_->polyline(p);
        }
    }

    void drawPolygon(const QPointF* points, int count, PolygonDrawMode mode) override
    {
        if (count < 2) return;
        QPolygonF source(count);
        std::copy(points, points + count, source.begin());
        const QPolygon polygon = device_polygon(transform_.map(source));
        prepare();
        if (mode == PolylineMode) {
            if (pen_.style() == Qt::NoPen) return;
            use_objects(true);
            writer_->polyline(polygon);
            return;
        }
        // One record both fills and outlines here, because a closed polygon needs no separate
        // line.
        use_objects(false, true);
        // Modes other than winding are written as alternate filling, which gives the same area for
        // convex shapes.
        writer_->set_fill_mode(mode == WindingMode);
        writer_->polygon(polygon);
    }
    void drawPolygon(const QPoint* points, int count, PolygonDrawMode mode) override
    {
        std::vector<QPointF> p(points, points + count);
        drawPolygon(p.data(), count, mode);
    }

    void drawLines(const QLineF* lines, int count) override
    {
        if (pen_.style() == Qt::NoPen) return;
        prepare();
        use_objects(true);
        // Each line is its own two-point record, so separate lines are not joined.
        for (int i = 0; i < count; ++i) {
            QPolygon p;
            p << device_point(transform_.map(lines[i].p1())) << device_point(transform_.map(lines[i].p2()));
            writer_->polyline(p);
        }
    }
    void drawLines(const QLine* lines, int count) override
    {
        for (int i = 0; i < count; ++i) {
            const QLineF l(lines[i]);
            drawLines(&l, 1);
        }
    }

    void drawRects(const QRectF* rects, int count) override
    {
        for (int i = 0; i < count; ++i) {
            // The polygon record closes itself, so the repeated fifth corner is not passed. Going
            // through the corners keeps a rotated rectangle right.
            const QPolygonF p(rects[i]);  // closed: five points
            drawPolygon(p.constData(), 4, OddEvenMode);
        }
    }
    void drawRects(const QRect* rects, int count) override
    {
        for (int i = 0; i < count; ++i) {
            const QRectF r(rects[i]);
            drawRects(&r, 1);
        }
    }

    void drawEllipse(const QRectF& rect) override
    {
        // An ellipse record knows only an upright box, so a rotated ellipse is drawn as a path
        // instead.
        if (transform_.isRotating()) {
            QPainterPath path;
            path.addEllipse(rect);
            drawPath(path);
            return;
        }
        prepare();
        use_objects(false, true);
        writer_->ellipse(device_rect(transform_.mapRect(rect)));
    }
    void drawEllipse(const QRect& rect) override { drawEllipse(QRectF(rect)); }

    void drawPoints(const QPointF* points, int count) override
    {
        if (pen_.style() == Qt::NoPen) return;
        prepare();
        use_objects(true);
        for (int i = 0; i < count; ++i) {
            const QPoint p = device_point(transform_.map(points[i]));
            QPolygon line;
            // GDI leaves out the last pixel of a thin line, so a line one unit long marks just the
            // point itself.
            line << p << p + QPoint(1, 0);
            writer_->polyline(line);
        }
    }
    void drawPoints(const QPoint* points, int count) override
    {
        for (int i = 0; i < count; ++i) {
            const QPointF p(points[i]);
            drawPoints(&p, 1);
        }
    }

    void drawPixmap(const QRectF& r, const QPixmap& pm, const QRectF& sr) override
    {
        drawImage(r, pm.toImage(), sr, Qt::AutoColor);
    }
    void drawImage(const QRectF& r, const QImage& image, const QRectF& sr, Qt::ImageConversionFlags) override
    {
        // Only the part of the source that lies within the image can be copied; if there is none,
        // nothing is written.
        const QRect source = sr.toAlignedRect() & image.rect();
        if (source.isEmpty()) return;
        const QRect target = device_rect(transform_.mapRect(r));
        if (target.isEmpty()) return;
        prepare();
        QImage picture = image.copy(source);
        // A picture far finer than the device keeps twice the device's
        // resolution, so the file stays in proportion to the page.
        const int64_t device_pixels = int64_t{target.width()} * target.height();
        // The limit is twice the device in each direction, so four times its pixels. On a target
        // of 100 by 50 a picture of 400 by 200 has 80000 pixels, over 20000, and is reduced to 200
        // by 100.
        if (int64_t{picture.width()} * picture.height() > 4 * device_pixels)
            picture = picture.scaled(std::max(1, 2 * target.width()), std::max(1, 2 * target.height()),
                                     Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        writer_->image(target, picture);
    }

    void drawTextItem(const QPointF& p, const QTextItem& item) override
    {
        const QString s = item.text();
        if (s.isEmpty()) return;
        prepare();
        // The length of a horizontal unit step after the transform, which leaves out rotation:
        // turning by 90 degrees still gives 1.
        const double scale = std::hypot(transform_.m11(), transform_.m12());
        const QFont& f = item.font();
        gdi_font font;
        // pixelSize() is not positive for a font set in points, which is then converted: at 96
        // dots an inch, 12 points are 16 pixels.
        const double size = f.pixelSize() > 0 ? f.pixelSize() : f.pointSizeF() * metafile_reference_dpi / 72.0;
        font.height = std::max(1, to_device(size * (scale > 0 ? scale : 1)));
        // Qt turns clockwise on a y axis that points down while escapement runs counter-clockwise,
        // so the sign is reversed. rotate(90) gives -90 degrees and an escapement of -900.
        const double degrees = -std::atan2(transform_.m12(), transform_.m11()) * 180.0 / M_PI;
        font.escapement = to_device(degrees * 10);
        font.weight = f.bold() ? 700 : 400;
        font.italic = f.italic();
        font.face = f.family().toStdU16String();
        select_font(font);
        const uint32_t colour = colour_ref(pen_.color());
        // The colour is written only when it differs from the one in force; an empty text_colour_
        // means that it is not known.
        if (!text_colour_ || *text_colour_ != colour) {
            writer_->set_text_colour(colour);
            text_colour_ = colour;
        }
        const std::u16string text = s.toStdU16String();
        std::vector<int32_t> dx;
        const QFontMetricsF metrics(f);
        double at = 0;
        int32_t placed = 0;
        // Rounds the running position, not the single advance, so errors do not add up. Advances
        // of 6.4 reach 6, 13, 19 and 26 and are written as 6, 7, 6 and 7.
        for (char16_t c : text) {
            at += metrics.horizontalAdvance(QChar(c)) * scale;
            const int32_t next = to_device(at);
            dx.push_back(next - placed);
            placed = next;
        }
        writer_->text(device_point(transform_.map(p)), text, dx);
    }

private:
    QPoint device_point(const QPointF& p) const { return QPoint(to_device(p.x()), to_device(p.y())); }
    QPolygon device_polygon(const QPolygonF& p) const
    {
        QPolygon out;
        out.reserve(p.size());
        for (const QPointF& q : p) out << device_point(q);
        return out;
    }
    // Rounds the edges rather than the size, so rectangles with a common edge still meet. From
    // (10, 20) to (40, 60) gives right() = 39 and bottom() = 59, and a width of 30. A width that
    // rounds to nothing makes the QRect empty.
    QRect device_rect(const QRectF& r) const
    {
        return QRect(device_point(r.topLeft()), device_point(r.bottomRight()) - QPoint(1, 1));
    }

    // The clip of the painter, when it changed since the last drawing.
    void prepare()
    {
        // The drawing methods call this before selecting objects, because a new clip resets the
        // selection.
        if (!clip_dirty_) return;
        clip_dirty_ = false;
        // Clip records can only narrow the area, so the old clip is undone by restoring the state
        // from before it.
        if (clip_saved_) {
            writer_->restore_dc();
            clip_saved_ = false;
            forget_selection();
        }
        if (!clip_enabled_) return;
        // The saved state holds only stock objects, so restoring it never
        // selects an object deleted since.
        writer_->select_stock_objects();
        forget_selection();
        // Saved before the clip is narrowed, so that the matching restore finds the whole page
        // again.
        writer_->save_dc();
        clip_saved_ = true;
        const QList<QPolygonF> parts = clip_path_.toSubpathPolygons();
        std::vector<QPolygon> polygons;
        // Fewer than three points enclose no area.
        for (const QPolygonF& p : parts)
            if (p.size() >= 3) polygons.push_back(device_polygon(p));
        // Clipping is on but leaves no area, so an empty rectangle hides what follows. Writing no
        // clip would show all of it.
        if (polygons.empty()) {
            writer_->intersect_clip(QRect(0, 0, 0, 0));
            return;
        }
        // Index 0 means the same subpath in both lists: is_axis_rectangle() needs at least four
        // points, so a parts[0] that passes was also kept as the one polygon. The subtraction
        // offsets the + 1 of intersect_clip(): corners at 10 and 50 are written as 10 and 50.
        if (polygons.size() == 1 && is_axis_rectangle(parts[0]))
            writer_->intersect_clip(QRect(polygons[0].boundingRect().topLeft(),
                                          polygons[0].boundingRect().bottomRight() - QPoint(1, 1)));
        else
            writer_->clip_to_polygons(polygons, clip_path_.fillRule() == Qt::WindingFill);
    }

    static bool is_axis_rectangle(const QPolygonF& p)
    {
        // Each point has to sit exactly on a corner of the bounding box. The comparison has no
        // tolerance, so a slightly turned rectangle is clipped as a polygon.
        const QRectF box = p.boundingRect();
        for (const QPointF& q : p)
            if ((q.x() != box.left() && q.x() != box.right()) || (q.y() != box.top() && q.y() != box.bottom()))
                return false;
        return p.size() >= 4;
    }

    void forget_selection()
    {
        // Only the knowledge of what is selected is dropped. The held objects stay in the player's
        // table across a restore, so they need selecting again but not creating.
        selected_pen_ = selected_brush_ = selected_font_ = -1;
        text_colour_.reset();
    }

    gdi_pen current_pen() const
    {
        gdi_pen pen;
        if (pen_.style() == Qt::NoPen) {
            pen.null = true;
            return pen;
        }
        const double scale = std::hypot(transform_.m11(), transform_.m12());
        // Cosmetic pens and those of width 0 keep one pixel under any transform; others grow with
        // it, so a width of 2 under a scale of 3 becomes 6.
        const double width = pen_.isCosmetic() || pen_.widthF() == 0 ? 1.0 : pen_.widthF() * (scale > 0 ? scale : 1);
        pen.width = std::max(1, to_device(width));
        pen.colour = colour_ref(pen_.color());
        switch (pen_.style()) {
        case Qt::DashLine: pen.style = 1; break;
        case Qt::DotLine: pen.style = 2; break;
        case Qt::DashDotLine: pen.style = 3; break;
        case Qt::DashDotDotLine: pen.style = 4; break;
        default: pen.style = 0; break;
        }
        // Patterned pens are one pixel wide in GDI.
        if (pen.style != 0) pen.width = 1;
        return pen;
    }

    // A brush style other than NoBrush becomes a solid fill in brush_.color(), so patterns and
    // gradients are not carried over.
    gdi_brush current_brush() const
    {
        gdi_brush brush;
        if (brush_.style() == Qt::NoBrush) return brush;
        brush.null = false;
        brush.colour = colour_ref(brush_.color());
        return brush;
    }

    // Selects the pen and brush of the painter; outline_only leaves the
    // brush empty, and a fill without outline_too drops the pen.
    void use_objects(bool outline_only, bool outline_too = false)
    {
        gdi_pen pen = current_pen();
        gdi_brush brush = current_brush();
        // Three uses come from the two flags: (true) gives the pen alone, (false) the brush alone,
        // and (false, true) both.
        if (outline_only) brush = gdi_brush{};
        else if (!outline_too) pen = gdi_pen{.null = true};
        select_object(pen, pen_held_, pen_handle_, selected_pen_, [&] { return writer_->create_pen(pen); });
        select_object(brush, brush_held_, brush_handle_, selected_brush_,
                      [&] { return writer_->create_brush(brush); });
    }

    void select_font(const gdi_font& font)
    {
        select_object(font, font_held_, font_handle_, selected_font_, [&] { return writer_->create_font(font); });
    }

    // One object of a kind is kept: a new description makes a new object,
    // selects it and deletes the old one, which is then no longer selected.
    template <class T, class Make>
    void select_object(const T& wanted, std::optional<T>& held, int& handle, int& selected, Make make)
    {
        // The object already exists with this description, so at most a select record is needed,
        // and none at all if it is still selected.
        if (held && *held == wanted) {
            if (selected != handle) {
                writer_->select(handle);
                selected = handle;
            }
            return;
        }
        // Taken before make() overwrites handle; -1 means there was no earlier object.
        const int old = held ? handle : -1;
        // The old object still holds its slot here, so the new one gets another. In WMF the first
        // pen and brush take slots 3 and 4, the next pen takes 5 and frees 3.
        handle = make();
        held = wanted;
        writer_->select(handle);
        selected = handle;
        // Deleted only after the new one is selected, because GDI must not delete an object in
        // use. A saved state does not hold it either, as prepare() selects the stock objects
        // before saving.
        if (old >= 0) writer_->remove(old);
    }

    std::unique_ptr<record_writer> writer_;
    int width_, height_;
    QTransform transform_;
    QPen pen_;
    QBrush brush_;
    QFont font_;
    bool clip_enabled_ = false;
    bool clip_dirty_ = false;
    bool clip_saved_ = false;
    QPainterPath clip_path_;

    // The description of the object each handle below stands for; empty until the first one is
    // made.
    std::optional<gdi_pen> pen_held_;
    std::optional<gdi_brush> brush_held_;
    std::optional<gdi_font> font_held_;
    int pen_handle_ = -1, brush_handle_ = -1, font_handle_ = -1;
    // What the records have selected at this point, or -1 if not known. This can differ from the
    // handles above after a restore.
    int selected_pen_ = -1, selected_brush_ = -1, selected_font_ = -1;
    std::optional<uint32_t> text_colour_;
};

} // namespace metafile_records

// Sizes below 1 are raised to 1, so the inclusive bounds in the EMF header do not turn negative.
// The engine is given the members, not the arguments, so the class must declare width_ and height_
// before engine_.
metafile_device::metafile_device(metafile_kind kind, int width, int height)
    : kind_(kind), width_(std::max(1, width)), height_(std::max(1, height)),
      engine_(std::make_unique<metafile_records::paint_engine>(kind, width_, height_))
{
}

// Defined here, where paint_engine is a complete type, as the deletion through engine_ requires.
metafile_device::~metafile_device() = default;

QPaintEngine* metafile_device::paintEngine() const { return engine_.get(); }

std::string metafile_device::bytes() const { return engine_->bytes(); }

// The whole file is built in memory first. An empty string from the write means success; otherwise
// its text becomes the start of the error message.
io_error metafile_device::save(const std::string& file_name) const
{
    const std::string failure = write_file_safely(file_name, bytes());
    if (!failure.empty())
        return io_error(io_error_code::cannot_write, failure + ": saving [" + file_name + "].");
    return {};
}

int metafile_device::metric(PaintDeviceMetric metric) const
{
    switch (metric) {
    case PdmWidth: return width_;
    case PdmHeight: return height_;
    // Derived from the dots an inch, so that it agrees with the resolution reported below: 800
    // pixels at 96 an inch are 211.67 mm, given as 212. The EMF frame uses the reference device's
    // millimetres instead.
    case PdmWidthMM: return static_cast<int>(std::lround(width_ * 25.4 / metafile_reference_dpi));
    case PdmHeightMM: return static_cast<int>(std::lround(height_ * 25.4 / metafile_reference_dpi));
    case PdmNumColors: return INT_MAX;
    case PdmDepth: return 24;
    case PdmDpiX:
    case PdmDpiY:
    case PdmPhysicalDpiX:
    case PdmPhysicalDpiY: return metafile_reference_dpi;
    case PdmDevicePixelRatio: return 1;
    case PdmDevicePixelRatioScaled: return static_cast<int>(devicePixelRatioFScale());
    default: return 0;
    }
}
