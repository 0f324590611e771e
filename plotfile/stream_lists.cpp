#include "plotfile/stream_lists.h"

#include <algorithm>
#include <cmath>

#include "platform/text_encoding.h"

namespace {

// Bytes of the UTF-8 sequence that starts with this byte; a stray byte
// counts as one.
size_t utf8_lead_length(unsigned char c)
{
    if (c >= 0xF0 && c < 0xF8) return 4;
    if (c >= 0xE0) return c < 0xF0 ? 3 : 1;
    if (c >= 0xC0) return 2;
    return 1;
}

double cross(double ax, double ay, double bx, double by)
{
    return ax * by - ay * bx;
}

} // namespace

// Short strings

std::string short_string255::str() const
{
    return decode_file_text(std::string_view(chars, length));
}

void short_string255::set(const std::string& text)
{
    size_t bytes = 0;
    while (bytes < text.size()) {
        const size_t len = utf8_lead_length(static_cast<unsigned char>(text[bytes]));
        if (bytes + len > sizeof chars) break;
        bytes += len;
    }
    bytes = std::min(bytes, text.size());
    std::memset(chars, 0, sizeof chars);
    std::memcpy(chars, text.data(), bytes);
    length = static_cast<uint8_t>(bytes);
}

// The byte stream

void list_stream::seek(int64_t position)
{
    position_ = std::max<int64_t>(position, 0);
}

int64_t list_stream::read(void* buffer, int64_t count)
{
    if (count <= 0 || position_ >= size()) return 0;
    const int64_t n = std::min(count, size() - position_);
    std::memcpy(buffer, bytes_.data() + position_, static_cast<size_t>(n));
    position_ += n;
    return n;
}

void list_stream::write(const void* buffer, int64_t count)
{
    if (count <= 0) return;
    const int64_t end = position_ + count;
    if (end > size()) bytes_.resize(static_cast<size_t>(end));
    std::memcpy(bytes_.data() + position_, buffer, static_cast<size_t>(count));
    position_ = end;
    ++revision_;
}

void list_stream::assign(const void* buffer, int64_t count)
{
    // Through a copy, so that the source may be this stream's own bytes.
    const auto* first = static_cast<const uint8_t*>(buffer);
    std::vector<uint8_t> copy(first, first + std::max<int64_t>(count, 0));
    bytes_.swap(copy);
    position_ = 0;
    ++revision_;
    contents_replaced();
}

void list_stream::clear_bytes()
{
    bytes_.clear();
    position_ = 0;
    ++revision_;
}

// TRealList

TRealList::TRealList()
{
    init_min_max(minimum_, maximum_);
}

void TRealList::Clear()
{
    clear_bytes();
    init_min_max(minimum_, maximum_);
}

void TRealList::Add(double value)
{
    add_record(value);
    update_min_max(minimum_, maximum_, value);
}

double TRealList::Get(int64_t i)
{
    return get_record<double>(i);
}

void TRealList::contents_replaced()
{
    init_min_max(minimum_, maximum_);
    for (int64_t i = 0; i < Count(); ++i) update_min_max(minimum_, maximum_, peek_record<double>(i));
}

// TxyList

TxyList::TxyList()
{
    init_min_max(x_min_, x_max_);
    init_min_max(y_min_, y_max_);
    exact_revision_ = revision();
}

void TxyList::Clear()
{
    clear_bytes();
    init_min_max(x_min_, x_max_);
    init_min_max(y_min_, y_max_);
    exact_revision_ = revision();
}

void TxyList::Add(const xy_point& point)
{
    // Appending to exact ranges keeps them exact; an overwritten point
    // may have held an extreme.
    const bool stays_exact = ranges_exact() && position() == size();
    add_record(point);
    update_min_max(x_min_, x_max_, point.x);
    update_min_max(y_min_, y_max_, point.y);
    if (stays_exact) exact_revision_ = revision();
}

xy_point TxyList::Get(int64_t i)
{
    return get_record<xy_point>(i);
}

xy_point TxyList::ReadNext()
{
    return next_record<xy_point>();
}

xy_point TxyList::point(int64_t i) const
{
    return peek_record<xy_point>(i);
}

double TxyList::Area() const
{
    const int64_t n = Count();
    if (n < 3) return 0;
    // Measured from the first point: the sum does not change, and large
    // map coordinates keep their precision.
    const xy_point origin = point(0);
    double sum = 0;
    for (int64_t i = 0; i < n; ++i) {
        const xy_point a = point(i), b = point((i + 1) % n);
        sum += ((a.x - origin.x) + (b.x - origin.x)) * ((a.y - origin.y) - (b.y - origin.y));
    }
    return std::fabs(sum) / 2;
}

void TxyList::RecomputeRanges()
{
    init_min_max(x_min_, x_max_);
    init_min_max(y_min_, y_max_);
    for (int64_t i = 0; i < Count(); ++i) {
        const xy_point p = point(i);
        update_min_max(x_min_, x_max_, p.x);
        update_min_max(y_min_, y_max_, p.y);
    }
    exact_revision_ = revision();
}

void TxyList::contents_replaced()
{
    RecomputeRanges();
}

double TxyList::boundary_tolerance() const
{
    // A few thousand rounding steps of the largest coordinate, so that a
    // point computed on an edge (a clipped end) counts as on it.
    const double magnitude = std::max({std::fabs(x_min_), std::fabs(x_max_), std::fabs(y_min_), std::fabs(y_max_)});
    return 1e-12 * magnitude;
}

bool TxyList::on_boundary(const xy_point& p, double tolerance) const
{
    const int64_t n = Count();
    for (int64_t i = 0; i < n; ++i) {
        const xy_point a = point(i), b = point((i + 1) % n);
        if (p.x < std::min(a.x, b.x) - tolerance || p.x > std::max(a.x, b.x) + tolerance ||
            p.y < std::min(a.y, b.y) - tolerance || p.y > std::max(a.y, b.y) + tolerance)
            continue;
        const double length = std::hypot(b.x - a.x, b.y - a.y);
        if (std::fabs(cross(b.x - a.x, b.y - a.y, p.x - a.x, p.y - a.y)) <= tolerance * length) return true;
    }
    return false;
}

bool TxyList::ContainsPoint(const xy_point& p)
{
    const int64_t n = Count();
    if (n < 3) return false;
    if (!ranges_exact()) RecomputeRanges();
    const double tolerance = boundary_tolerance();
    if (p.x < x_min_ - tolerance || p.x > x_max_ + tolerance || p.y < y_min_ - tolerance || p.y > y_max_ + tolerance)
        return false;
    if (on_boundary(p, tolerance)) return true;

    // Even-odd count along the ray from p to the right, beyond the
    // polygon's right side. An edge counts when its ends lie on either
    // side of the ray's level, an end on the level counting as below: a
    // vertex on the ray is then counted once where the boundary passes
    // through it and not at all (or twice) where it only touches, and
    // edges along the ray never count.
    bool inside = false;
    for (int64_t i = 0; i < n; ++i) {
        const xy_point a = point(i), b = point((i + 1) % n);
        if ((a.y > p.y) == (b.y > p.y)) continue;
        const double x = a.x + (p.y - a.y) * (b.x - a.x) / (b.y - a.y);
        if (x > p.x) inside = !inside;
    }
    return inside;
}

bool TxyList::FirstCrossing(const xy_point& a, const xy_point& b, xy_point& crossing) const
{
    const int64_t n = Count();
    if (n < 2) return false;
    const double dx = b.x - a.x, dy = b.y - a.y;
    const double length2 = dx * dx + dy * dy;
    if (length2 == 0) return false;
    const double ends = std::max({std::fabs(a.x), std::fabs(a.y), std::fabs(b.x), std::fabs(b.y)});
    auto vertex_on_segment = [&](const xy_point& v) {
        const double magnitude = std::max({ends, std::fabs(v.x), std::fabs(v.y)});
        if (std::fabs(cross(dx, dy, v.x - a.x, v.y - a.y)) > 1e-12 * magnitude * std::sqrt(length2)) return false;
        const double t = ((v.x - a.x) * dx + (v.y - a.y) * dy) / length2;
        return t > 0 && t < 1;
    };
    for (int64_t i = 0; i < n; ++i) {
        const xy_point e1 = point(i), e2 = point((i + 1) % n);
        double x, y;
        if (segment_intersection(x, y, a.x, a.y, b.x, b.y, e1.x, e1.y, e2.x, e2.y)) {
            crossing = {x, y};
            return true;
        }
        for (const xy_point& v : {e1, e2}) {
            if (vertex_on_segment(v)) {
                crossing = v;
                return true;
            }
        }
    }
    return false;
}

// Follows the segment from its inside end and finds where it first
// leaves the polygon. Every place where the segment meets the boundary
// splits it; the first piece whose middle lies outside starts at the
// exit. False when that is the inside end itself.
bool TxyList::leaving_point(const xy_point& inner, const xy_point& outer, xy_point& exit)
{
    const int64_t n = Count();
    const double dx = outer.x - inner.x, dy = outer.y - inner.y;
    const double length2 = dx * dx + dy * dy;
    // Extra splits are harmless (the middles decide), so the edge's ends
    // are taken generously.
    const double slack = 1e-9;
    std::vector<double> splits;
    for (int64_t i = 0; i < n; ++i) {
        const xy_point e1 = point(i), e2 = point((i + 1) % n);
        const double ex = e2.x - e1.x, ey = e2.y - e1.y;
        const double denominator = cross(dx, dy, ex, ey);
        const double wx = e1.x - inner.x, wy = e1.y - inner.y;
        if (denominator != 0) {
            const double s = cross(wx, wy, ex, ey) / denominator;
            const double t = cross(wx, wy, dx, dy) / denominator;
            if (t >= -slack && t <= 1 + slack && s > 0 && s < 1) splits.push_back(s);
        } else if (std::fabs(cross(dx, dy, wx, wy)) <= boundary_tolerance() * std::sqrt(length2)) {
            // Along the segment's line: its ends split the segment.
            for (const xy_point& v : {e1, e2}) {
                const double s = ((v.x - inner.x) * dx + (v.y - inner.y) * dy) / length2;
                if (s > 0 && s < 1) splits.push_back(s);
            }
        }
    }
    std::sort(splits.begin(), splits.end());
    splits.push_back(1);
    double start = 0;
    for (const double end : splits) {
        const double middle = (start + end) / 2;
        if (!ContainsPoint({inner.x + middle * dx, inner.y + middle * dy})) {
            if (start == 0) return false;
            exit = {inner.x + start * dx, inner.y + start * dy};
            return true;
        }
        start = end;
    }
    // Not reached for an outside end; keep the last split to be safe.
    exit = {inner.x + start * dx, inner.y + start * dy};
    return true;
}

bool TxyList::ClipSegment(xy_point& a, xy_point& b)
{
    const bool a_inside = ContainsPoint(a);
    const bool b_inside = ContainsPoint(b);
    if (!a_inside && !b_inside) return false;
    if (a_inside && b_inside) return true;
    xy_point& outside_end = a_inside ? b : a;
    const xy_point inside_end = a_inside ? a : b;
    xy_point exit;
    if (!leaving_point(inside_end, outside_end, exit)) return false;
    outside_end = exit;
    return true;
}

// TItemList and its lists

void TItemList::Clear()
{
    clear_bytes();
}

bool TItemList::CopyFrom(const list_stream& other)
{
    if (&other == this) {
        seek(size());
        return true;
    }
    assign(other.data(), other.size());
    seek(size());
    return size() == other.size();
}

void TPatLegendList::AddEntry(int32_t background, int32_t foreground, int32_t pattern, double density,
                              int32_t line_width, const std::string& name)
{
    TPatLegendRec entry;
    entry.background = background;
    entry.foreground = foreground;
    entry.pattern = pattern;
    entry.density = density;
    entry.line_width = line_width;
    entry.name.set(name);
    add_record(entry);
}

void TTextList::Add(const std::string& text)
{
    short_string255 record;
    record.set(text);
    add_record(record);
}

void TTextTableList::AddRow(const std::string& left, const std::string& right)
{
    TTextTableRec row;
    row.left.set(left);
    row.right.set(right);
    add_record(row);
}

TTriangleList::TTriangleList() : TItemList(record_bytes)
{
    reset_ranges();
}

void TTriangleList::reset_ranges()
{
    init_min_max(x_min_, x_max_);
    init_min_max(y_min_, y_max_);
    init_min_max(z_min_, z_max_);
}

void TTriangleList::widen(const xyz_point& p)
{
    update_min_max(x_min_, x_max_, p.x);
    update_min_max(y_min_, y_max_, p.y);
    update_min_max(z_min_, z_max_, p.z);
}

void TTriangleList::Clear()
{
    TItemList::Clear();
    reset_ranges();
}

void TTriangleList::AddTriangle(const xyz_point& p1, const xyz_point& p2, const xyz_point& p3)
{
    if (is_null_value(p1.z) || is_null_value(p2.z) || is_null_value(p3.z)) return;
    add_record(TTriangleRec{p1, p2, p3});
    widen(p1);
    widen(p2);
    widen(p3);
}

void TTriangleList::contents_replaced()
{
    reset_ranges();
    for (int64_t i = 0; i < Count(); ++i) {
        const TTriangleRec t = peek_record<TTriangleRec>(i);
        widen(t.p1);
        widen(t.p2);
        widen(t.p3);
    }
}
