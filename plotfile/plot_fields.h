#pragma once
// Field tables of the plot records. A record kind described by a table
// is one plain struct of C++ values (bool, int32_t, double, TLineTypeRec,
// std::string ...) and one table of its fields in record order, each
// naming the member, how it is stored in the record and, for the fields
// that are part of an object's style, its key in the style defaults and
// its place among the section's keys. From the table come the payload
// size and every field's offset, the encoding and decoding of the
// payload bytes, and the reading and writing of the style defaults
// (plot_object_base.h).
//
// A kind's struct and table are tied to it by specialising plot_layout.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

#include "core/style_records.h"
#include "plotfile/stream_lists.h"

#pragma pack(push, 1)

// Visible flag and bounding box; the centre is the box's mid-point.
struct plot_box_tail {
    uint8_t visible = 1;
    double x_min = 1e27;
    double y_min = 1e27;
    double x_max = -1e27;
    double y_max = -1e27;
    double centre_x = 0;
    double centre_y = 0;
};

// Clip rectangle of a raster in image pixels.
struct plot_clip_rect {
    int32_t left = 0;
    int32_t top = 0;
    int32_t right = 0;
    int32_t bottom = 0;
};

#pragma pack(pop)

// How a field lies in the record.
enum class plot_encoding : uint8_t {
    flag,       // bool as one byte, any non-zero value read as on; written as 0 or 1
    byte,       // uint8_t as it is
    int16,      // int16_t
    uint16,     // uint16_t
    int32,      // int32_t
    uint64,     // uint64_t (a blob's byte count)
    real,       // double
    line_type,  // TLineTypeRec, 9 bytes
    text255,    // std::string as a short string: length byte and 255 bytes
    box_tail,   // plot_box_tail, 49 bytes
    clip_rect,  // plot_clip_rect, 16 bytes
};

constexpr size_t encoded_size(plot_encoding e)
{
    switch (e) {
    case plot_encoding::flag:
    case plot_encoding::byte: return 1;
    case plot_encoding::int16:
    case plot_encoding::uint16: return 2;
    case plot_encoding::int32: return 4;
    case plot_encoding::uint64:
    case plot_encoding::real: return 8;
    case plot_encoding::line_type: return sizeof(TLineTypeRec);
    case plot_encoding::text255: return sizeof(short_string255);
    case plot_encoding::box_tail: return sizeof(plot_box_tail);
    case plot_encoding::clip_rect: return sizeof(plot_clip_rect);
    }
    return 0;
}

// A field's part in the style defaults: its key and its place among the
// keys of the section (the order in which they are written). A field
// with a key and no rank is read from the style but never written to it.
// A clip rectangle is four keys, the key followed by ".Left", ".Top",
// ".Right" and ".Bottom".
struct plot_style {
    int rank = -1;  // -1: not written
    const char* key = nullptr;  // null: not a style default
};
constexpr plot_style style(int rank, const char* key) { return {rank, key}; }
constexpr plot_style read_only_style(const char* key) { return {-1, key}; }

// One field of the record struct P. Exactly one member pointer is set,
// the one of the encoding.
template <class P>
struct plot_field {
    plot_encoding encoding;
    plot_style style_default;
    bool P::*flag = nullptr;
    uint8_t P::*byte = nullptr;
    int16_t P::*int16 = nullptr;
    uint16_t P::*uint16 = nullptr;
    int32_t P::*int32 = nullptr;
    uint64_t P::*uint64 = nullptr;
    double P::*real = nullptr;
    TLineTypeRec P::*line_type = nullptr;
    std::string P::*text = nullptr;
    plot_box_tail P::*box = nullptr;
    plot_clip_rect P::*clip = nullptr;

    constexpr plot_field(bool P::*m, plot_style s = {}) : encoding(plot_encoding::flag), style_default(s), flag(m) {}
    constexpr plot_field(uint8_t P::*m, plot_style s = {}) : encoding(plot_encoding::byte), style_default(s), byte(m) {}
    constexpr plot_field(int16_t P::*m, plot_style s = {})
        : encoding(plot_encoding::int16), style_default(s), int16(m) {}
    constexpr plot_field(uint16_t P::*m, plot_style s = {})
        : encoding(plot_encoding::uint16), style_default(s), uint16(m) {}
    constexpr plot_field(int32_t P::*m, plot_style s = {})
        : encoding(plot_encoding::int32), style_default(s), int32(m) {}
    constexpr plot_field(uint64_t P::*m, plot_style s = {})
        : encoding(plot_encoding::uint64), style_default(s), uint64(m) {}
    constexpr plot_field(double P::*m, plot_style s = {}) : encoding(plot_encoding::real), style_default(s), real(m) {}
    constexpr plot_field(TLineTypeRec P::*m, plot_style s = {})
        : encoding(plot_encoding::line_type), style_default(s), line_type(m) {}
    constexpr plot_field(std::string P::*m, plot_style s = {})
        : encoding(plot_encoding::text255), style_default(s), text(m) {}
    constexpr plot_field(plot_box_tail P::*m) : encoding(plot_encoding::box_tail), box(m) {}
    constexpr plot_field(plot_clip_rect P::*m, plot_style s = {})
        : encoding(plot_encoding::clip_rect), style_default(s), clip(m) {}

    constexpr size_t size() const { return encoded_size(encoding); }

    // The field from its bytes (encoded_size of them) and back.
    void decode(const char* bytes, P& into) const
    {
        switch (encoding) {
        case plot_encoding::flag: into.*flag = bytes[0] != 0; break;
        case plot_encoding::byte: into.*byte = static_cast<uint8_t>(bytes[0]); break;
        case plot_encoding::int16: std::memcpy(&(into.*int16), bytes, 2); break;
        case plot_encoding::uint16: std::memcpy(&(into.*uint16), bytes, 2); break;
        case plot_encoding::int32: std::memcpy(&(into.*int32), bytes, 4); break;
        case plot_encoding::uint64: std::memcpy(&(into.*uint64), bytes, 8); break;
        case plot_encoding::real: std::memcpy(&(into.*real), bytes, 8); break;
        case plot_encoding::line_type: std::memcpy(&(into.*line_type), bytes, sizeof(TLineTypeRec)); break;
        case plot_encoding::text255: {
            short_string255 s;
            std::memcpy(&s, bytes, sizeof s);
            into.*text = s.str();
            break;
        }
        case plot_encoding::box_tail: std::memcpy(&(into.*box), bytes, sizeof(plot_box_tail)); break;
        case plot_encoding::clip_rect: std::memcpy(&(into.*clip), bytes, sizeof(plot_clip_rect)); break;
        }
    }
    void encode(const P& from, char* bytes) const
    {
        switch (encoding) {
        case plot_encoding::flag: bytes[0] = from.*flag ? 1 : 0; break;
        case plot_encoding::byte: bytes[0] = static_cast<char>(from.*byte); break;
        case plot_encoding::int16: std::memcpy(bytes, &(from.*int16), 2); break;
        case plot_encoding::uint16: std::memcpy(bytes, &(from.*uint16), 2); break;
        case plot_encoding::int32: std::memcpy(bytes, &(from.*int32), 4); break;
        case plot_encoding::uint64: std::memcpy(bytes, &(from.*uint64), 8); break;
        case plot_encoding::real: std::memcpy(bytes, &(from.*real), 8); break;
        case plot_encoding::line_type: std::memcpy(bytes, &(from.*line_type), sizeof(TLineTypeRec)); break;
        case plot_encoding::text255: {
            short_string255 s;
            s.set(from.*text);
            std::memcpy(bytes, &s, sizeof s);
            break;
        }
        case plot_encoding::box_tail: std::memcpy(bytes, &(from.*box), sizeof(plot_box_tail)); break;
        case plot_encoding::clip_rect: std::memcpy(bytes, &(from.*clip), sizeof(plot_clip_rect)); break;
        }
    }
};

// The record struct P's table: specialised for every kind that has one,
// with `fields` (the table in record order) and `type` (the record type).
template <class P>
struct plot_layout {
    static constexpr bool described = false;
};

template <class P>
concept described_record = plot_layout<P>::described;

// The payload size a table gives.
template <class P, size_t N>
constexpr size_t fields_size(const plot_field<P> (&table)[N])
{
    size_t n = 0;
    for (const plot_field<P>& f : table) n += f.size();
    return n;
}

// The offset of a field in the payload; -1 for a member not in the table.
template <class P, size_t N, class M, class C>
constexpr long field_offset(const plot_field<P> (&table)[N], M C::*member)
{
    const plot_field<P> probe(static_cast<M P::*>(member));
    size_t at = 0;
    for (const plot_field<P>& f : table) {
        if (f.encoding == probe.encoding && f.flag == probe.flag && f.byte == probe.byte && f.int16 == probe.int16 &&
            f.uint16 == probe.uint16 && f.int32 == probe.int32 && f.uint64 == probe.uint64 && f.real == probe.real &&
            f.line_type == probe.line_type && f.text == probe.text && f.box == probe.box && f.clip == probe.clip)
            return static_cast<long>(at);
        at += f.size();
    }
    return -1;
}

// The style ranks of a table run 0, 1, 2 ... without gaps or repeats.
template <class P, size_t N>
constexpr bool style_ranks_complete(const plot_field<P> (&table)[N])
{
    int count = 0;
    for (const plot_field<P>& f : table)
        if (f.style_default.rank >= 0) ++count;
    for (int rank = 0; rank < count; ++rank) {
        int found = 0;
        for (const plot_field<P>& f : table)
            if (f.style_default.rank == rank) ++found;
        if (found != 1) return false;
    }
    return true;
}

// The payload decoded by its table: the bytes that are there, zeros for
// the rest (a short record); bytes beyond the table are ignored.
template <described_record P>
void decode_fields(std::string_view payload, P& into)
{
    size_t at = 0;
    for (const plot_field<P>& f : plot_layout<P>::fields) {
        char bytes[sizeof(short_string255)] = {};
        const size_t n = f.size();
        if (at < payload.size()) std::memcpy(bytes, payload.data() + at, payload.size() - at < n ? payload.size() - at : n);
        f.decode(bytes, into);
        at += n;
    }
}

// The payload bytes of the struct.
template <described_record P>
std::string encode_fields(const P& from)
{
    std::string bytes(fields_size(plot_layout<P>::fields), '\0');
    size_t at = 0;
    for (const plot_field<P>& f : plot_layout<P>::fields) {
        f.encode(from, bytes.data() + at);
        at += f.size();
    }
    return bytes;
}

// A record struct P whose object fields (its bases) are the given ones;
// its other members keep their defaults.
template <class P, class... F>
P record_with(const F&... fields)
{
    P record;
    ((static_cast<F&>(record) = fields), ...);
    return record;
}
