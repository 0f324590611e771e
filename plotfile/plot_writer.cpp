/*
 * Turns drawing primitives into plot records and keeps the extents of the whole plot as it goes.
 * begin_plot comes first and lays down signature, extents and the "Default" layer; the write
 * methods append records after them, and finish puts the final extents back in their place and
 * saves. Points, triangles, legend entries and table rows are gathered in lists before the write
 * call, which appends them as a blob and empties the list. Symbols and scale bars are measured by
 * drawing them with measuring_ set, so that their lines and text widen the shared drawn_box
 * instead of reaching an override.
 */
#include "plotfile/plot_writer.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <limits>
#include <numbers>

#include <QFont>
#include <QPainter>

#include "core/error_report.h"
#include "core/geometry.h"
#include "core/globals.h"
#include "core/message_box.h"
#include "core/number_text.h"
#include "core/raster/raster.h"
#include "core/status.h"
#include "plotfile/pattern_library.h"
#include "plotfile/symbol_library.h"
#include "plotfile/text_metrics.h"

namespace {

// Coordinates outside -1e20..1e20 count as unusable: set_box refuses a box that has one and
// widen_extents skips the point, so a stray value cannot blow up the extents of the plot.
constexpr double box_limit = 1e20;
// Applied to x and y separately; a line is dropped only when both differences are this small, so a
// vertical or horizontal line is kept.
constexpr double zero_line_tolerance = 1e-7;

// One box for all writers, not one per object. A measurement is the sequence reset_drawn_box,
// draw, get_drawn_box, and nothing else may draw into the box between the first and the last step.
plot_box_tail drawn_box;

bool valid_coordinate(double v) { return !std::isnan(v) && v >= -box_limit && v <= box_limit; }

// Sine and cosine of degrees, exact at the multiples of 90.
double sin_degrees(int angle)
{
    // The remainder keeps the sign of the angle in C++, hence the second step: -90 gives -90, then
    // 270, and the sine is -1. The exact cases matter because std::sin of pi is a tiny value
    // rather than 0, which would tilt upright and level text slightly.
    switch (((angle % 360) + 360) % 360) {
    case 0: return 0;
    case 90: return 1;
    case 180: return 0;
    case 270: return -1;
    default: return std::sin(angle * std::numbers::pi / 180.0);
    }
}

double cos_degrees(int angle)
{
    switch (((angle % 360) + 360) % 360) {
    case 0: return 1;
    case 90: return 0;
    case 180: return -1;
    case 270: return 0;
    default: return std::cos(angle * std::numbers::pi / 180.0);
    }
}

// Sets only the four limits; the centre and the visible flag are filled by set_box. The order is
// both minima, then both maxima, unlike the argument order of write_grid.
void set_range_box(plot_box_tail& box, double x_min, double y_min, double x_max, double y_max)
{
    box.x_min = x_min;
    box.y_min = y_min;
    box.x_max = x_max;
    box.y_max = y_max;
}

// The smaller and the larger of two values; not a number when either is,
// so that such a box fails validation.
double lower(double a, double b) { return std::isnan(a) || std::isnan(b) ? NAN : std::min(a, b); }
// std::max(1.0, NAN) returns 1.0, because the comparison is false; without the test a line with
// one bad end would get a box that looks valid.
double upper(double a, double b) { return std::isnan(a) || std::isnan(b) ? NAN : std::max(a, b); }

uint8_t flag(bool on) { return on ? 1 : 0; }

// The stored bytes of a short string, as written (for measuring).
std::string stored_text(const short_string255& s) { return std::string(s.chars, s.length); }

// Holds the measuring flag on for a block and clears it on the way out, also when an exception
// leaves the block. It clears the flag instead of restoring the earlier value, so scopes on the
// same flag must not be nested.
class measuring_scope {
public:
    explicit measuring_scope(bool& flag) : flag_(flag) { flag_ = true; }
    ~measuring_scope() { flag_ = false; }

private:
    bool& flag_;
};

} // namespace

// Ids stay positive (0 is "Default", -1 means the current layer).
int32_t new_layer_id()
{
    // Shared by all plots of the process, so that ids differ between plots written in the same run
    // too.
    static std::atomic<int32_t> last{0};
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(
                        std::chrono::steady_clock::now().time_since_epoch())
                        .count();
    // The remainder keeps the millisecond count within int32_t; it starts again from 0 after about
    // 24.8 days of clock time.
    const auto tick = static_cast<int32_t>(ms % std::numeric_limits<int32_t>::max());
    int32_t previous = last.load();
    int32_t next;
    do {
        // Takes the clock unless that would repeat or go back: after 5000, a tick of 4000 gives
        // 5001 and a tick of 9000 gives 9000. At the largest int32_t the ids start again at 1,
        // since adding one would overflow.
        next = previous == std::numeric_limits<int32_t>::max() ? 1 : std::max(tick, previous + 1);
        if (next <= 0) next = 1;
    } while (!last.compare_exchange_weak(previous, next));
    return next;
}


// Needed before every measurement, since widen_drawn_box only ever enlarges the box and the limits
// of the previous primitive would remain in it.
void reset_drawn_box()
{
    drawn_box.x_min = plot_empty_min;
    drawn_box.y_min = plot_empty_min;
    drawn_box.x_max = plot_empty_max;
    drawn_box.y_max = plot_empty_max;
}

// One point may move both the lower and the upper limit, as the first point after a reset has to.
// A coordinate that is not a number fails both comparisons and leaves the box as it was.
void widen_drawn_box(double x, double y)
{
    // The box is packed: its fields are read and written by value, never
    // bound to references.
    const double x_min = drawn_box.x_min, x_max = drawn_box.x_max;
    const double y_min = drawn_box.y_min, y_max = drawn_box.y_max;
    drawn_box.x_min = x < x_min ? x : x_min;
    drawn_box.x_max = x > x_max ? x : x_max;
    drawn_box.y_min = y < y_min ? y : y_min;
    drawn_box.y_max = y > y_max ? y : y_max;
}

// Copies the whole tail; the callers then let set_box work out the centre and set the visible flag
// themselves.
void get_drawn_box(plot_box_tail& box) { box = drawn_box; }

// Turns an angle counted clockwise from straight up into one counted anticlockwise from the x
// axis, within 0..359 for input from 0 to 360: 0 gives 90, 90 gives 0 and 180 gives 270.
int text_escapement(int angle) { return 450 - angle < 360 ? 450 - angle : 90 - angle; }

// Rounds to the nearest degree, halves to the even one in the default rounding mode (44.5 gives
// 44). Huge angles are first reduced by full turns, because converting a double beyond the range
// of int is undefined; infinities and NaN give 0.
int whole_degrees(double angle)
{
    if (!std::isfinite(angle)) return 0;
    if (std::fabs(angle) > 1e9) angle = std::fmod(angle, 360.0);
    return static_cast<int>(std::nearbyint(angle));
}

// Life cycle

g_primal_object::g_primal_object(const std::string& pattern_file, const std::string& symbol_file)
{
    abort_requested = false;
    patterns_ = std::make_unique<pattern_object>(pattern_file);
    symbols_ = std::make_unique<symbol_object>(symbol_file);
}

g_primal_object::~g_primal_object() = default;

// The order of these records is fixed: update_extents_record looks for the extents directly behind
// the signature. The extents written here are a placeholder that finish replaces once all
// primitives are known.
void g_primal_object::begin_plot(const std::string& plot_file)
{
    file_name = plot_file;
    extents = plot_extents_payload{};
    begin_write();
    plot_signature_payload signature;
    std::copy(plot_signature_current.begin(), plot_signature_current.end(), signature.text);
    write_payload(plot_signature_type, signature);
    write_payload(plot_extents_type, extents);
    current_layer_id = 0;
    write_layer("Default", true, 0, 0);
    // Rows gathered for an earlier plot must not end up in the first table of this one.
    table_rows.Clear();
}

io_error g_primal_object::open_plot(const std::string& plot_file)
{
    file_name = plot_file;
    load();
    // With keep_extents set the extents held in memory are not handed over to be filled from the
    // file; otherwise they are read from its start.
    const bool started = keep_extents ? skip_plot_signature(*this) : read_plot_start(*this, extents);
    if (!started) {
        // Leaves the position at the end, so that a caller who goes on after the error finds no
        // records to read.
        seek(size());
        return {io_error_code::bad_format, error_screen_text(plot_not_valid_error, file_name)};
    }
    return {};
}

void g_primal_object::update_extents_record()
{
    // Only an extents record in its place is rewritten; its stored length
    // is kept, so a longer record keeps its framing.
    constexpr uint64_t at = plot_record_header_size + sizeof(plot_signature_payload);
    const uint64_t bytes = size();
    // This test comes first because it also keeps the unsigned subtraction in the length check
    // below from wrapping around on a short file.
    if (bytes >= at + plot_record_header_size + sizeof(plot_extents_payload)) {
        seek(at);
        const auto type = static_cast<uint16_t>(read_word());
        const auto length = static_cast<uint16_t>(read_word());
        if (type == plot_extents_type && length >= sizeof(plot_extents_payload) &&
            length <= bytes - at - plot_record_header_size) {
            seek(at + plot_record_header_size);
            // Writes the payload only; the type and length words in front of it stay untouched.
            write_raw(&extents, sizeof extents);
        }
    }
    // Back to the end in every case, so that a record written next is appended and does not
    // overwrite the start of the plot.
    seek(size());
}

void g_primal_object::finish()
{
    // Must precede save, or the saved file would still carry the extents from before the
    // primitives were added.
    update_extents_record();
    save();
}

// Boxes and extents

bool g_primal_object::set_box(plot_box_tail& box)
{
    // A refused box changes nothing: no centre is set and the extents stay as they are.
    // write_symbol drops its record on false, while the other writers go on and store theirs.
    if (!valid_coordinate(box.x_min) || !valid_coordinate(box.y_min) || !valid_coordinate(box.x_max) ||
        !valid_coordinate(box.y_max))
        return false;
    box.centre_x = (box.x_min + box.x_max) / 2;
    box.centre_y = (box.y_min + box.y_max) / 2;
    // Both limits enter both comparisons because grids, rasters, legends and tables pass their
    // corners unsorted: x_min 10 with x_max 2 still widens the extents to 2..10. The braces copy
    // the packed fields, so no reference is bound to them.
    extents.x_min = std::min({extents.x_min, box.x_min, box.x_max});
    extents.x_max = std::max({extents.x_max, box.x_min, box.x_max});
    extents.y_min = std::min({extents.y_min, box.y_min, box.y_max});
    extents.y_max = std::max({extents.y_max, box.y_min, box.y_max});
    // A default only; the writers overwrite it with their own flag after this call.
    box.visible = 1;
    return true;
}

// A point with one bad coordinate is skipped as a whole. Triangle and quad fills rely on this
// method alone, as their records carry no box.
void g_primal_object::widen_extents(double x, double y)
{
    if (!valid_coordinate(x) || !valid_coordinate(y)) return;
    // The extents block is packed: its fields are compared by value.
    const double x_min = extents.x_min, x_max = extents.x_max;
    const double y_min = extents.y_min, y_max = extents.y_max;
    extents.x_min = x < x_min ? x : x_min;
    extents.x_max = x > x_max ? x : x_max;
    extents.y_min = y < y_min ? y : y_min;
    extents.y_max = y > y_max ? y : y_max;
}

// Sinks

void g_primal_object::emit_line(int32_t layer, const TLineTypeRec& line_type, double x1, double y1, double x2,
                                double y2)
{
    // The qualified call bypasses virtual dispatch and reaches the version here, which widens
    // drawn_box. An unqualified call while measuring would end in a subclass's override and leave
    // the box empty.
    if (measuring_) g_primal_object::draw_line(layer, line_type, x1, y1, x2, y2);
    else draw_line(layer, line_type, x1, y1, x2, y2);
}

void g_primal_object::emit_text(int32_t layer, int32_t h_align, double x, double y, double height, double angle,
                                int32_t v_align, int32_t colour, bool opaque, int32_t background,
                                const std::string& text)
{
    if (measuring_) g_primal_object::draw_text(layer, h_align, x, y, height, angle, v_align, colour, opaque, background, text);
    else draw_text(layer, h_align, x, y, height, angle, v_align, colour, opaque, background, text);
}

// Of the sinks here, draw_line and draw_text are those that widen drawn_box directly; draw_symbol
// gets there through emit_line. The empty ones let a subclass override just the primitives it
// handles.
void g_primal_object::draw_layer(const std::string&, bool, uint8_t, int32_t) {}
void g_primal_object::draw_circle(int32_t, const xy_point&, const circle_fields&, int32_t) {}

void g_primal_object::draw_line(int32_t, const TLineTypeRec&, double x1, double y1, double x2, double y2)
{
    // Only the end points count; the line width does not enlarge the box.
    widen_drawn_box(x1, y1);
    widen_drawn_box(x2, y2);
}

void g_primal_object::draw_point_run(const TLineTypeRec&, int64_t, int64_t) {}
void g_primal_object::draw_polyfill(int32_t, const TLineTypeRec&, const polyfill_fields&) {}
void g_primal_object::draw_quad_fill(int32_t, int32_t, double, double, double, double, double, double, double, double)
{
}
void g_primal_object::draw_raster(int32_t, double, double, double, double, const raster_fields&) {}
void g_primal_object::draw_rectangle(int32_t, double, double, double, double, const rectangle_fields&) {}

void g_primal_object::draw_symbol(int32_t layer, const TLineTypeRec& line_type, double x, double y, int32_t number,
                                  double width, double height, double rotation, bool draw)
{
    // Turns the anticlockwise rotation into an azimuth: 0 gives 450 and then 90, 90 gives 0, 100
    // gives 350. One subtraction is enough for rotations from 0 to 360.
    double b = 450 - rotation;
    if (b >= 360) b -= 360;
    // Adjusts the local copies of height and width before the segments are scaled, so the
    // exaggeration is taken out once and the caller's values stay as they were.
    correct_symbol_size(height, width, whole_degrees(b));
    const TSymbolRec& symbol = cached_symbol(number);
    if (symbol.segment_count == 0) {
        // A symbol without segments becomes a line of no length, so that it still has a position
        // and its box shrinks to that point.
        emit_line(layer, line_type, x, y, x, y);
        return;
    }
    // Keeps a larger stored count from running past the segment table.
    const int count = std::min<int>(symbol.segment_count, library_max_segments);
    for (int i = 0; i < count; ++i) {
        const TSegmentRec& s = symbol.segments[i];
        // Segments are drawn on a grid of ten units per side: an x of 5 in a symbol of width 2
        // lies 1 from the insertion point.
        xy_point p1{s.x1 * width / 10, s.y1 * height / 10};
        xy_point p2{s.x2 * width / 10, s.y2 * height / 10};
        rotate_by_azimuth(p1, p2, b, p1, p2);
        if (draw) emit_line(layer, line_type, x + p1.x, y + p1.y, x + p2.x, y + p2.y);
    }
}

void g_primal_object::draw_text(int32_t, int32_t h_align, double x, double y, double height, double angle,
                                int32_t v_align, int32_t, bool, int32_t, const std::string& text)
{
    double left, top, right, bottom;
    text_box(whole_degrees(angle), height, h_align, v_align, text, x, y, left, top, right, bottom);
    // Two opposite corners are enough, because text_box returns limits along the axes even for
    // rotated text.
    widen_drawn_box(left, top);
    widen_drawn_box(right, bottom);
}

void g_primal_object::draw_triangle_fill(int32_t, int32_t, double, double, double, double, double, double) {}

// The reference is to the library's single current symbol, which the next call overwrites; a
// caller that needs two symbols at once has to copy the first. A number outside the library yields
// a blank symbol.
const TSymbolRec& g_primal_object::cached_symbol(int32_t number)
{
    if (number < 0 || number > symbol_library_max_number) {
        symbols_->symbol = TSymbolRec{};
        return symbols_->symbol;
    }
    // Allocated at first use, with one slot more than the highest number because numbers start at
    // 0.
    if (symbol_cache_.empty()) symbol_cache_.resize(symbol_library_max_number + 1);
    auto& slot = symbol_cache_[static_cast<size_t>(number)];
    if (!slot) {
        symbols_->load_symbol(number);
        // Whatever load_symbol left is kept for the life of this writer, so each number is loaded
        // once and later changes to the library are not seen.
        slot = symbols_->symbol;
    } else {
        symbols_->symbol = *slot;
    }
    return symbols_->symbol;
}

// Writers

int32_t g_primal_object::write_layer(const std::string& name, bool visible, uint8_t reserved, int32_t id)
{
    // -1 asks for a fresh id here, whereas in the other writers it stands for the current layer.
    if (id == -1) id = new_layer_id();
    layer_rec = plot_layer_payload{};
    layer_rec.id = id;
    layer_rec.name.set(name);
    layer_rec.visible = flag(visible);
    layer_rec.reserved = reserved;
    write_payload(plot_layer_type, layer_rec);
    // The layer just written becomes the current one, so primitives given layer -1 from now on
    // belong to it.
    current_layer_id = id;
    return id;
}

void g_primal_object::write_circle(int32_t layer, const xy_point& centre, const circle_fields& circle,
                                   int32_t fill_colour, bool visible)
{
    // The writers fill a member record in place through r. It is assigned as a whole first, so
    // that nothing from the previous record of its kind remains in it.
    plot_circle_payload& r = circle_rec;
    r = record_with<plot_circle_payload>(circle);
    r.layer = resolve_layer(layer);
    r.x = centre.x;
    r.y = centre.y;
    r.fill_colour = fill_colour;
    // A negative radius would swap the limits of the box; with centre x 10 and radius -2 the range
    // is 8..12.
    const double reach = std::fabs(circle.Radius);
    set_range_box(r.box, centre.x - reach, centre.y - reach, centre.x + reach, centre.y + reach);
    set_box(r.box);
    // Has to follow set_box, which marks every accepted box visible.
    r.box.visible = flag(visible);
    write_payload(plot_circle_type, r);
}

void g_primal_object::write_color_legend(const plot_color_legend_payload& legend, bool visible)
{
    plot_color_legend_payload& r = color_legend_rec;
    r = legend;
    r.layer = resolve_layer(legend.layer);
    // The box is always derived from the rectangle of the legend; one that came with the caller's
    // record is replaced.
    set_range_box(r.box, r.x_min, r.y_min, r.x_max, r.y_max);
    set_box(r.box);
    r.box.visible = flag(visible);
    write_payload(plot_color_legend_type, r);
}

void g_primal_object::write_color_fill(int32_t layer, const colour_scale_fields& scale, bool visible)
{
    const int64_t count = triangles.Count();
    // An empty list writes no record at all, not one with an empty blob.
    if (count == 0) return;
    plot_color_fill_payload& r = color_fill_rec;
    r = record_with<plot_color_fill_payload>(scale);
    r.layer = resolve_layer(layer);
    r.blob_size = static_cast<uint64_t>(count * TTriangleList::record_bytes);
    set_range_box(r.box, triangles.x_min(), triangles.y_min(), triangles.x_max(), triangles.y_max());
    set_box(r.box);
    r.box.visible = flag(visible);
    write_payload(plot_color_fill_type, r);
    // The view points straight into the list's storage, so the bytes must be written before Clear.
    // They follow their record directly, and blob_size tells a reader how many there are.
    write_stream(std::string_view(reinterpret_cast<const char*>(triangles.data()), r.blob_size));
    triangles.Clear();
}

// Takes both x limits before both y limits, unlike the raster, rectangle and table writers;
// swapped arguments would compile without a warning.
void g_primal_object::write_grid(int32_t layer, double x_min, double x_max, double y_min, double y_max,
                                 const grid_fields& grid, bool visible)
{
    plot_grid_payload& r = grid_rec;
    r = record_with<plot_grid_payload>(grid);
    r.layer = resolve_layer(layer);
    r.x_min = x_min;
    r.x_max = x_max;
    r.y_min = y_min;
    r.y_max = y_max;
    set_range_box(r.box, x_min, y_min, x_max, y_max);
    set_box(r.box);
    r.box.visible = flag(visible);
    write_payload(plot_grid_type, r);
}

void g_primal_object::write_line(int32_t layer, const TLineTypeRec& line_type, double x1, double y1, double x2,
                                 double y2, bool visible)
{
    // A difference that is not a number fails this test, so such a line is not reported as zero
    // length; its box is refused by set_box instead.
    if (std::fabs(x2 - x1) <= zero_line_tolerance && std::fabs(y2 - y1) <= zero_line_tolerance) {
        status_message("A zero length line cannot be saved: X = " + format_real(6, x1) + ", Y = " + format_real(6, y1) +
                       " in " + file_name);
        return;
    }
    plot_line_payload& r = line_rec;
    r = plot_line_payload{};
    r.layer = resolve_layer(layer);
    r.LineType = line_type;
    r.x1 = x1;
    r.y1 = y1;
    r.x2 = x2;
    r.y2 = y2;
    set_range_box(r.box, lower(x1, x2), lower(y1, y2), upper(x1, x2), upper(y1, y2));
    set_box(r.box);
    r.box.visible = flag(visible);
    write_payload(plot_line_type, r);
}

void g_primal_object::write_pattern_legend(const plot_pattern_legend_payload& legend, bool visible)
{
    const int64_t count = legend_entries.Count();
    // As with colour fills, the entries must be in the list before the call, and a legend without
    // any leaves no record.
    if (count == 0) return;
    plot_pattern_legend_payload& r = pattern_legend_rec;
    r = legend;
    r.layer = resolve_layer(legend.layer);
    r.blob_size = static_cast<uint64_t>(count * TPatLegendList::record_bytes);
    set_range_box(r.box, r.x_min, r.y_min, r.x_max, r.y_max);
    set_box(r.box);
    r.box.visible = flag(visible);
    write_payload(plot_pattern_legend_type, r);
    write_stream(std::string_view(reinterpret_cast<const char*>(legend_entries.data()), r.blob_size));
    legend_entries.Clear();
}

void g_primal_object::write_polyfill(int32_t layer, const TLineTypeRec& outline_type, const polyfill_fields& fill,
                                     bool visible)
{
    const int64_t count = points.Count();
    if (count == 0) return;
    plot_polyfill_payload& r = polyfill_rec;
    r = record_with<plot_polyfill_payload>(fill);
    r.layer = resolve_layer(layer);
    r.LineType = outline_type;
    write_point_record(plot_polyfill_type, r, visible);
}

void g_primal_object::write_polyline(int32_t layer, const TLineTypeRec& line_type, const polyline_fields& line,
                                     bool visible)
{
    const int64_t count = points.Count();
    if (count < 2) return;
    plot_polyline_payload& r = polyline_rec;
    r = record_with<plot_polyline_payload>(line);
    r.layer = resolve_layer(layer);
    r.LineType = line_type;
    write_point_record(plot_polyline_type, r, visible);
}

// Common end of polyfills and polylines; P needs a blob_size and a box. The caller has set the
// layer, the line type and the other fields, and the point list is empty afterwards.
template <typename P>
void g_primal_object::write_point_record(uint16_t type, P& r, bool visible)
{
    r.blob_size = static_cast<uint64_t>(points.Count() * TxyList::record_bytes);
    // The limits are worked out anew from the points as they stand now, before the box is taken
    // from them.
    points.RecomputeRanges();
    set_range_box(r.box, points.x_min(), points.y_min(), points.x_max(), points.y_max());
    set_box(r.box);
    r.box.visible = flag(visible);
    write_payload(type, r);
    write_stream(std::string_view(reinterpret_cast<const char*>(points.data()), r.blob_size));
    points.Clear();
}

void g_primal_object::write_raster(int32_t layer, double x_min, double y_min, double x_max, double y_max,
                                   const raster_fields& raster, const std::string& image, bool visible)
{
    plot_raster_payload& r = raster_rec;
    r = record_with<plot_raster_payload>(raster);
    r.layer = resolve_layer(layer);
    r.x_min = x_min;
    r.y_min = y_min;
    r.x_max = x_max;
    r.y_max = y_max;
    r.blob_size = image.size();
    set_range_box(r.box, x_min, y_min, x_max, y_max);
    set_box(r.box);
    r.box.visible = flag(visible);
    // set_box refuses the box as a whole if one corner is bad; taken one by one, the usable corner
    // still widens the extents.
    widen_extents(x_min, y_min);
    widen_extents(x_max, y_max);
    write_payload(plot_raster_type, r);
    write_stream(image);
}

void g_primal_object::write_raster_file(int32_t layer, double x_min, double y_min, double x_max, double y_max,
                                        const raster_fields& raster, bool visible)
{
    // The image bytes themselves go into the plot, so replaying it does not depend on the file.
    const std::string image = load_file_stream(raster.FileName);
    write_raster(layer, x_min, y_min, x_max, y_max, raster, image, visible);
}

void g_primal_object::write_raster_stream(int32_t layer, double x_min, double y_min, double x_max, double y_max,
                                          const raster_fields& raster, const std::string* image, bool visible)
{
    // A null image writes nothing, but an empty string still gives a record, with a blob of size
    // 0.
    if (image == nullptr) return;
    write_raster(layer, x_min, y_min, x_max, y_max, raster, *image, visible);
}

void g_primal_object::write_rectangle(int32_t layer, double x1, double y1, double x2, double y2,
                                      const rectangle_fields& rect, bool visible)
{
    plot_rectangle_payload& r = rectangle_rec;
    r = record_with<plot_rectangle_payload>(rect);
    r.layer = resolve_layer(layer);
    // Any two opposite corners will do: (5, 1) and (2, 4) are stored as 2..5 by 1..4.
    r.x_min = lower(x1, x2);
    r.y_min = lower(y1, y2);
    r.x_max = upper(x1, x2);
    r.y_max = upper(y1, y2);
    set_range_box(r.box, r.x_min, r.y_min, r.x_max, r.y_max);
    set_box(r.box);
    r.box.visible = flag(visible);
    write_payload(plot_rectangle_type, r);
}

void g_primal_object::write_scalebar(int32_t layer, const xy_point& start, const xy_point& end,
                                     const scalebar_fields& bar, bool visible)
{
    plot_scalebar_payload& r = scalebar_rec;
    r = record_with<plot_scalebar_payload>(bar);
    r.layer = resolve_layer(layer);
    r.start_x = start.x;
    r.start_y = start.y;
    r.end_x = end.x;
    r.end_y = end.y;
    reset_drawn_box();
    {
        // The inner block ends the measuring before the record is written, so that later emit
        // calls reach the overrides again.
        measuring_scope scope(measuring_);
        g_primal_object::draw_scalebar(r.layer, start, end, bar);
    }
    get_drawn_box(r.box);
    set_box(r.box);
    r.box.visible = flag(visible);
    write_payload(plot_scalebar_type, r);
}

void g_primal_object::write_symbol(int32_t layer, const xy_point& at, const symbol_fields& symbol, bool visible)
{
    if (symbol.Index > symbol_library_max_number) return;
    plot_symbol_payload& r = symbol_rec;
    r = record_with<plot_symbol_payload>(symbol);
    r.layer = resolve_layer(layer);
    r.x = at.x;
    r.y = at.y;
    const double x = at.x, y = at.y;
    const int32_t number = symbol.Index;
    const double width = symbol.Width, height = symbol.Height, rotation = symbol.Angle;
    reset_drawn_box();
    {
        measuring_scope scope(measuring_);
        g_primal_object::draw_symbol(r.layer, symbol.Line, x, y, number, width, height, rotation, true);
    }
    get_drawn_box(r.box);
    // The values are shown and the symbol is left out of the plot; the extents are still
    // untouched, since set_box checks before it widens.
    if (!set_box(r.box)) {
        message_box(dialog_kind::error, "Bad Symbol:\nX = " + format_real(6, x) + "\nY = " + format_real(6, y) +
                                            "\nIndex = " + int_to_text(number) + "\nWidth = " + format_real(6, width) +
                                            "\nHeight = " + format_real(6, height) +
                                            "\nAngle = " + format_real(6, rotation));
        return;
    }
    r.box.visible = flag(visible);
    write_payload(plot_symbol_type, r);
}

void g_primal_object::write_text(int32_t layer, const xy_point& at, const text_fields& text, double& left,
                                 double& top, double& right, double& bottom, bool visible)
{
    // Empty text writes nothing and leaves the four output limits as the caller passed them.
    if (text.Text.empty()) return;
    plot_text_payload& r = text_rec;
    r = record_with<plot_text_payload>(text);
    r.layer = resolve_layer(layer);
    r.x = at.x;
    r.y = at.y;
    // The text as the record keeps it: cut to 255 bytes.
    short_string255 stored;
    // Measuring the cut text keeps the box in step with what a reader of the record will draw,
    // rather than with the longer original.
    stored.set(text.Text);
    r.Text = stored_text(stored);
    text_box(whole_degrees(r.Angle), r.TextHeight, r.HAlign, r.VAlign, r.Text, r.x, r.y, left, top, right, bottom);
    // y grows upwards, so bottom is the smaller value and goes in as the minimum.
    set_range_box(r.box, left, bottom, right, top);
    set_box(r.box);
    r.box.visible = flag(visible);
    write_payload(plot_text_type, r);
}

void g_primal_object::write_text_table(int32_t layer, double x_min, double y_min, double x_max, double y_max,
                                       const text_table_fields& table, bool visible)
{
    const int64_t count = table_rows.Count();
    // The rows are used up by one table; the next needs them added again.
    if (count == 0) return;
    plot_text_table_payload& r = text_table_rec;
    r = record_with<plot_text_table_payload>(table);
    r.layer = resolve_layer(layer);
    r.x_min = x_min;
    r.y_min = y_min;
    r.x_max = x_max;
    r.y_max = y_max;
    r.blob_size = static_cast<uint64_t>(count * TTextTableList::record_bytes);
    set_range_box(r.box, x_min, y_min, x_max, y_max);
    set_box(r.box);
    r.box.visible = flag(visible);
    write_payload(plot_text_table_type, r);
    write_stream(std::string_view(reinterpret_cast<const char*>(table_rows.data()), r.blob_size));
    table_rows.Clear();
}

void g_primal_object::write_triangle_fill(int32_t colour, int32_t layer, double x1, double y1, double x2, double y2,
                                          double x3, double y3)
{
    // The braces follow the field order of the payload, where the colour comes last although it is
    // the first argument. There is no visible flag to store.
    triangle_fill_rec = {resolve_layer(layer), x1, y1, x2, y2, x3, y3, colour};
    for (const xy_point& p : {xy_point{x1, y1}, xy_point{x2, y2}, xy_point{x3, y3}}) widen_extents(p.x, p.y);
    write_payload(plot_triangle_fill_type, triangle_fill_rec);
}

void g_primal_object::write_quad_fill(int32_t colour, int32_t layer, double x1, double y1, double x2, double y2,
                                      double x3, double y3, double x4, double y4)
{
    quad_fill_rec = {resolve_layer(layer), x1, y1, x2, y2, x3, y3, x4, y4, colour};
    // Each corner is checked by itself, so a bad one does not keep the others from widening the
    // extents.
    for (const xy_point& p : {xy_point{x1, y1}, xy_point{x2, y2}, xy_point{x3, y3}, xy_point{x4, y4}})
        widen_extents(p.x, p.y);
    write_payload(plot_quad_fill_type, quad_fill_rec);
}

// Text measurement

int64_t g_primal_object::text_width(int em_pixels, const std::string& text) const
{
    const plot_measuring_font& font = plot_measuring_font::instance();
    if (!font.ok()) {
        status_message("ERROR: TextWidth - " + font.error());
        // Without the font, text measures as 0 wide and its box shrinks to a line, but the record
        // is still written.
        return 0;
    }
    return font.text_width(text, em_pixels);
}

void g_primal_object::text_size(const std::string& text, double height, double& width, double& cap_height) const
{
    // Measuring at a large size and scaling down keeps the rounding to whole pixels small: 1024
    // pixels at this size and a height of 10 give a width of 5.
    constexpr int em = 2048;
    const device_text_metrics m = plot_measuring_font::instance().metrics(em);
    width = static_cast<double>(text_width(em, text)) * height / em;
    cap_height = static_cast<double>(m.ascent - m.external_leading - m.internal_leading) * height / em;
}

void g_primal_object::text_box(int angle, double height, int32_t h_align, int32_t v_align, const std::string& text,
                               double x, double y, double& left, double& top, double& right, double& bottom) const
{
    // Measured at a reduced height of at most 200 and scaled back, like a
    // font on a bitmap of limited size; a height that is not finite
    // measures as 0, a negative one as its size.
    double reduced = std::isfinite(height) ? std::fabs(height) : 0.0;
    int divisions = 0;
    // A height of 5000 becomes 500, then 50, with two divisions; the measured size is multiplied
    // by 100 again below.
    while (reduced > 200) {
        reduced /= 10;
        ++divisions;
    }
    // p is pixels per unit of height. A height of 9 is measured at 256 pixels, but 0.01 would
    // round to 0 at that scale and so uses 2048, which gives 20.
    const double p = reduced * 2048 >= 36 ? 256.0 / 9.0 : 2048.0;
    const int n = static_cast<int>(std::nearbyint(reduced * p));
    const device_text_metrics m = plot_measuring_font::instance().metrics(n);
    double h = (m.ascent - m.internal_leading - m.external_leading) / p;
    double w = static_cast<double>(text_width(n, text)) / p;
    for (int i = 0; i < divisions; ++i) {
        h *= 10;
        w *= 10;
    }

    const double s = sin_degrees(angle);
    const double c = cos_degrees(angle);
    // tx, ty becomes the upper corner where the text begins. For angle 90, where text runs to the
    // right, with x 10, y 5, width 4 and height 2, centred (h_align 1) on the base line (v_align
    // 2): ty is 7, tx is 8, and the box is 8..12 by 5..7.
    double tx = x;
    double ty = y;
    if (v_align == 1) {
        ty += s * h / 2;
        tx -= c * h / 2;
    } else if (v_align == 2) {
        ty += s * h;
        tx -= c * h;
    }
    if (h_align == 1) {
        ty -= c * w / 2;
        tx -= s * w / 2;
    } else if (h_align == 2) {
        ty -= c * w;
        tx -= s * w;
    }
    const double along_x = s * w, along_y = c * w;   // along the base line
    const double down_x = c * h, down_y = -s * h;    // down the text
    // All four corners are needed, because which of them is outermost changes with the angle.
    const double xs[4] = {tx, tx + along_x, tx + down_x, tx + along_x + down_x};
    const double ys[4] = {ty, ty + along_y, ty + down_y, ty + along_y + down_y};
    left = *std::min_element(xs, xs + 4);
    right = *std::max_element(xs, xs + 4);
    bottom = *std::min_element(ys, ys + 4);
    top = *std::max_element(ys, ys + 4);
}

int g_primal_object::device_font_height(double horz_units, double vert_units, double height)
{
    // The height shrinks when the vertical scale is the smaller one but never grows: with 20
    // horizontal, 10 vertical and height 21 the factor is 0.5 and the result 10. A zero horizontal
    // scale counts as equal scales, and a result that does not fit gives 0.
    const double ratio = horz_units != 0 ? vert_units / horz_units : 1.0;
    const double k = ratio <= 1 ? ratio : 1.0;
    const double scaled = height * k - 0.5;
    return std::isfinite(scaled) && std::fabs(scaled) < 1e9 ? static_cast<int>(std::nearbyint(scaled)) : 0;
}

void g_primal_object::place_device_text(QPainter& canvas, int angle, double horz_units, double vert_units,
                                        double height, int32_t, int32_t v_align, const std::string&, double& x,
                                        double& y) const
{
    const int n = device_font_height(horz_units, vert_units, height);
    const plot_measuring_font& measuring = plot_measuring_font::instance();
    QFont font(measuring.family());
    // Keeps Qt from taking missing glyphs from other fonts, whose widths would not match the
    // measured ones.
    font.setStyleStrategy(QFont::NoFontMerging);
    // Qt accepts only pixel sizes above 0, while n can be 0 or negative.
    font.setPixelSize(std::max(1, std::abs(n)));
    canvas.setFont(font);

    const device_text_metrics m = measuring.metrics(std::abs(n));
    const double leading = m.internal_leading + m.external_leading;
    double offset = 0;
    // The offset runs from the top of the font cell to the aligned height: with ascent 20 and
    // leading 4 it is 4 for the top of the capitals, 12 for their middle and 20 for the base line.
    if (v_align == 0) offset = leading;
    else if (v_align == 1) offset = leading + (m.ascent - leading) / 2;
    else if (v_align == 2) offset = m.ascent;
    // Pixels are divided by pixels per unit to get plot units; an axis with a scale of 0 is left
    // unshifted instead of dividing by it.
    if (horz_units != 0) x -= cos_degrees(angle) * offset / horz_units;
    if (vert_units != 0) y += sin_degrees(angle) * offset / vert_units;
}

void g_primal_object::correct_symbol_size(double& height, double& width, int angle) const
{
    const double e = vertical_exaggeration;
    if (e == 0) return;
    // Half a turn leaves the symbol's axes along the same directions, so 270 is treated like 90
    // and -45 like 135.
    int a = angle % 180;
    if (a < 0) a += 180;
    // Within 30 degrees of 0 or 180 the width lies along the vertical, within 30 of 90 the height
    // does, and only that size is divided. In between both are, by about the cosine of 45 degrees
    // times e: with e at 10, a size of 20 becomes 2.83.
    if (a <= 30 || a >= 150) width /= e;
    else if (a >= 60 && a <= 120) height /= e;
    else {
        width /= 0.707 * e;
        height /= 0.707 * e;
    }
}
