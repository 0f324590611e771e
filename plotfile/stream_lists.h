#pragma once
// Growable in-memory lists of fixed-size binary records.
//
// Each list is a byte stream (`list_stream`) of packed little-endian
// records laid end to end in one contiguous block, so that its bytes can
// be written into a plot file as a blob (data(), size()), filled from one
// (assign()), copied whole and handed between routines as they stand.
//
//   list             record bytes  record
//   TRealList        8             double
//   TxyList          16            xy_point (x, y)
//   TLine3dList      48            TLine3dRec: two xyz_point
//   TPatLegendList   296           TPatLegendRec: pattern-legend entry
//   TTextList        256           short_string255
//   TTextTableList   512           TTextTableRec: left and right text
//   TTriangleList    72            TTriangleRec: three xyz_point
//
// Every list: Count() is the number of whole records. Adding writes one
// record at the stream's position and advances it, so it appends unless
// the position was moved; reading record i moves the position to
// i * record size and past that record. A caller that reads and then adds
// first moves to the end (seek(size())) or clears the list. Reading a
// record that the list does not hold gives a zeroed record.
//
// Ranges: TRealList, TxyList and TTriangleList keep the minimum and
// maximum of their values or coordinates. An empty range is 1e27 .. -1e27;
// Add widens it (also when it overwrites a record, so a range may then be
// wider than the contents). Clear empties the list and its ranges;
// assign() and CopyFrom() recompute them from the new contents.
//
// TxyList as a closed polygon (the last point joined to the first; a
// repeated first point is harmless):
//   Area()                 unsigned area; 0 below three points.
//   ContainsPoint(p)       even-odd rule; points on an edge or a vertex are
//                          inside; fewer than three points contain nothing.
//                          The ranges are recomputed only when the list
//                          changed since they were last exact.
//   FirstCrossing(a, b, c) the edges in order (the closing edge last); the
//                          first edge that a-b crosses strictly inside a-b,
//                          a vertex of the edge included, gives c.
//   ClipSegment(a, b)      false when neither end is inside; true and
//                          unchanged when both are; otherwise the outside
//                          end moves to where the segment, followed from
//                          its inside end, leaves the polygon (false when
//                          it leaves right at that end).
// Area, RecomputeRanges and the polygon tests leave the position alone.
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "core/geometry.h"

static_assert(std::endian::native == std::endian::little, "list records are kept as they lie in memory");

#pragma pack(push, 1)

// A length byte and 255 character bytes; the text is UTF-8 here.
struct short_string255 {
    uint8_t length = 0;
    char chars[255] = {};
    // Bytes that are not valid UTF-8 (from a file written elsewhere) are
    // read as Windows-1252.
    std::string str() const;
    // Cuts the text to 255 bytes, never inside a UTF-8 sequence.
    void set(const std::string& text);
};

struct TLine3dRec {
    xyz_point p1;
    xyz_point p2;
};

struct TPatLegendRec {
    int32_t background = 0;  // Windows colour values
    int32_t foreground = 0;
    int32_t pattern = 0;     // pattern number in the pattern library
    uint8_t reserved1[12] = {};
    double density = 0;
    int32_t line_width = 0;
    short_string255 name;    // shown in the legend
    uint8_t reserved2[4] = {};
};

struct TTextTableRec {
    short_string255 left;
    short_string255 right;
};

struct TTriangleRec {
    xyz_point p1;
    xyz_point p2;
    xyz_point p3;
};

#pragma pack(pop)

static_assert(sizeof(xy_point) == 16 && offsetof(xy_point, y) == 8);
static_assert(sizeof(xyz_point) == 24 && offsetof(xyz_point, y) == 8 && offsetof(xyz_point, z) == 16);
static_assert(sizeof(short_string255) == 256);
static_assert(sizeof(TLine3dRec) == 48 && offsetof(TLine3dRec, p2) == 24);
static_assert(sizeof(TPatLegendRec) == 296);
static_assert(offsetof(TPatLegendRec, foreground) == 4 && offsetof(TPatLegendRec, pattern) == 8 &&
              offsetof(TPatLegendRec, reserved1) == 12 && offsetof(TPatLegendRec, density) == 24 &&
              offsetof(TPatLegendRec, line_width) == 32 && offsetof(TPatLegendRec, name) == 36 &&
              offsetof(TPatLegendRec, reserved2) == 292);
static_assert(sizeof(TTextTableRec) == 512 && offsetof(TTextTableRec, right) == 256);
static_assert(sizeof(TTriangleRec) == 72 && offsetof(TTriangleRec, p2) == 24 && offsetof(TTriangleRec, p3) == 48);

// A growable block of bytes with a current position.
class list_stream {
public:
    virtual ~list_stream() = default;

    int64_t size() const { return static_cast<int64_t>(bytes_.size()); }
    int64_t position() const { return position_; }
    // A negative position is taken as 0; a position past the end is kept,
    // and a write there fills the gap with zeros.
    void seek(int64_t position);
    const uint8_t* data() const { return bytes_.data(); }

    // Copies up to count bytes from the position on; returns how many.
    int64_t read(void* buffer, int64_t count);
    // Writes count bytes at the position, growing the block as needed.
    void write(const void* buffer, int64_t count);
    // Replaces all bytes; the position goes to the start.
    void assign(const void* buffer, int64_t count);

protected:
    // Empties the block and moves to the start.
    void clear_bytes();
    // Counts every change of the bytes, so that derived state can tell
    // whether it still describes them.
    uint64_t revision() const { return revision_; }
    // Called after the bytes were replaced whole.
    virtual void contents_replaced() {}

    template <typename R>
    void add_record(const R& record)
    {
        write(&record, sizeof record);
    }
    // Record i, or a zeroed record when the list does not hold it whole.
    template <typename R>
    R get_record(int64_t i)
    {
        if (i < 0) return R{};
        seek(i * static_cast<int64_t>(sizeof(R)));
        return next_record<R>();
    }
    template <typename R>
    R next_record()
    {
        R record{};
        if (position_ >= 0 && position_ + static_cast<int64_t>(sizeof record) <= size()) read(&record, sizeof record);
        return record;
    }
    // Record i read in place, without moving; i must lie in 0..count - 1.
    template <typename R>
    R peek_record(int64_t i) const
    {
        R record;
        std::memcpy(&record, bytes_.data() + i * static_cast<int64_t>(sizeof record), sizeof record);
        return record;
    }

private:
    std::vector<uint8_t> bytes_;
    int64_t position_ = 0;
    uint64_t revision_ = 0;
};

class TRealList : public list_stream {
public:
    static constexpr int64_t record_bytes = 8;

    TRealList();
    void Clear();
    int64_t Count() const { return size() / record_bytes; }
    void Add(double value);
    double Get(int64_t i);

    double minimum() const { return minimum_; }
    double maximum() const { return maximum_; }
    int64_t record_size() const { return record_bytes; }

protected:
    void contents_replaced() override;

private:
    double minimum_;
    double maximum_;
};

class TxyList : public list_stream {
public:
    static constexpr int64_t record_bytes = 16;

    TxyList();
    void Clear();
    int64_t Count() const { return size() / record_bytes; }
    void Add(const xy_point& point);
    xy_point Get(int64_t i);
    // The record at the position.
    xy_point ReadNext();

    double Area() const;
    void RecomputeRanges();
    bool ContainsPoint(const xy_point& point);
    bool FirstCrossing(const xy_point& a, const xy_point& b, xy_point& crossing) const;
    bool ClipSegment(xy_point& a, xy_point& b);

    double x_min() const { return x_min_; }
    double x_max() const { return x_max_; }
    double y_min() const { return y_min_; }
    double y_max() const { return y_max_; }
    int64_t record_size() const { return record_bytes; }

protected:
    void contents_replaced() override;

private:
    xy_point point(int64_t i) const;
    bool ranges_exact() const { return exact_revision_ == revision(); }
    // How near a point must lie to an edge to count as on it.
    double boundary_tolerance() const;
    bool on_boundary(const xy_point& p, double tolerance) const;
    bool leaving_point(const xy_point& inner, const xy_point& outer, xy_point& exit);

    double x_min_;
    double x_max_;
    double y_min_;
    double y_max_;
    // The revision at which the ranges were last exact.
    uint64_t exact_revision_ = 0;
};

class TItemList : public list_stream {
public:
    explicit TItemList(int64_t record_size) : record_size_(record_size) {}

    virtual void Clear();
    virtual int64_t Count() const { return size() / record_size_; }
    // Replaces this list's bytes with all bytes of the other; the position
    // ends after them. True when every byte was copied.
    bool CopyFrom(const list_stream& other);

    int64_t record_size() const { return record_size_; }

private:
    int64_t record_size_;
};

class TLine3dList : public TItemList {
public:
    static constexpr int64_t record_bytes = sizeof(TLine3dRec);

    TLine3dList() : TItemList(record_bytes) {}
    void Add(const TLine3dRec& segment) { add_record(segment); }
    void Add(const xyz_point& p1, const xyz_point& p2) { add_record(TLine3dRec{p1, p2}); }
    TLine3dRec Get(int64_t i) { return get_record<TLine3dRec>(i); }
};

class TPatLegendList : public TItemList {
public:
    static constexpr int64_t record_bytes = sizeof(TPatLegendRec);

    TPatLegendList() : TItemList(record_bytes) {}
    void AddEntry(int32_t background, int32_t foreground, int32_t pattern, double density, int32_t line_width,
                  const std::string& name);
    TPatLegendRec Get(int64_t i) { return get_record<TPatLegendRec>(i); }
};

class TTextList : public TItemList {
public:
    static constexpr int64_t record_bytes = sizeof(short_string255);

    TTextList() : TItemList(record_bytes) {}
    void Add(const std::string& text);
    std::string Get(int64_t i) { return get_record<short_string255>(i).str(); }
};

class TTextTableList : public TItemList {
public:
    static constexpr int64_t record_bytes = sizeof(TTextTableRec);

    TTextTableList() : TItemList(record_bytes) {}
    void AddRow(const std::string& left, const std::string& right);
    TTextTableRec Get(int64_t i) { return get_record<TTextTableRec>(i); }
    // The row at the position.
    TTextTableRec ReadNext() { return next_record<TTextTableRec>(); }
};

class TTriangleList : public TItemList {
public:
    static constexpr int64_t record_bytes = sizeof(TTriangleRec);

    TTriangleList();
    void Clear() override;
    // Nothing is added when a Z is the null value.
    void AddTriangle(const xyz_point& p1, const xyz_point& p2, const xyz_point& p3);
    TTriangleRec GetTriangle(int64_t i) { return get_record<TTriangleRec>(i); }

    double x_min() const { return x_min_; }
    double x_max() const { return x_max_; }
    double y_min() const { return y_min_; }
    double y_max() const { return y_max_; }
    double z_min() const { return z_min_; }
    double z_max() const { return z_max_; }

protected:
    void contents_replaced() override;

private:
    void reset_ranges();
    void widen(const xyz_point& p);

    double x_min_;
    double x_max_;
    double y_min_;
    double y_max_;
    double z_min_;
    double z_max_;
};
