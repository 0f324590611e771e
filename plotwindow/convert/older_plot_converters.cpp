/*
 * Rewrites plots of three older formats as current ones. update_plot_file picks the converter by
 * the file's signature, and each converter hands run_conversion two functions: one that finds the
 * blob behind a record and one that translates the record. run_conversion loads the source whole,
 * walks it record by record and passes each to the translator, which calls the writer of the
 * matching current kind. The OV32D translator also carries pen settings and collected points from
 * record to record. Structural damage ends the conversion with an error, while a record that is
 * merely too short for its fields is reported and passed over.
 */
#include "plotwindow/convert/older_plot_converters.h"

#include <cmath>
#include <cstring>
#include <exception>
#include <filesystem>
#include <iterator>
#include <memory>
#include <optional>

#include "core/error_report.h"
#include "core/geometry.h"
#include "core/number_text.h"
#include "core/settings_store.h"
#include "core/run_context.h"
#include "plotfile/diagram_writer.h"
#include "plotfile/plot_format.h"

namespace {

// One record of the source: header at offset, payload, and the blob that
// follows it for the kinds that have one.
struct old_record {
    uint64_t offset = 0;
    uint16_t type = 0;
    // Both views point into the loaded file image and are valid as long as the loaded_source that
    // holds it.
    std::string_view payload;
    std::string_view blob;
};

// A blob's byte count and element size, read from a payload.
struct blob_size {
    // The element size of 1 turns off the walker's check for whole elements, which suits blobs
    // that are plain bytes.
    uint64_t bytes = 0;
    uint64_t element = 1;
};

// Copies the bytes because fields may lie at offsets not aligned for their type, such as a double
// at offset 36. There is no bounds check: the caller must know that the payload reaches offset
// plus the size of T.
template <typename T>
T value_at(std::string_view payload, size_t offset)
{
    T value{};
    std::memcpy(&value, payload.data() + offset, sizeof value);
    return value;
}

// A short string at the offset: the length byte and as many of its
// characters as the payload holds.
std::string text_at(std::string_view payload, size_t offset)
{
    if (offset >= payload.size()) return {};
    short_string255 s;
    // One byte is taken off for the length byte, and the test above keeps the subtraction from
    // wrapping. A length byte of 10 with 6 characters left in the payload gives those 6.
    const size_t available = payload.size() - offset - 1;
    s.length = static_cast<uint8_t>(std::min<size_t>(static_cast<uint8_t>(payload[offset]), available));
    std::memcpy(s.chars, payload.data() + offset + 1, s.length);
    return s.str();
}

// A line type of the older layout: style byte, 3 bytes unused, width and
// colour as int32.
TLineTypeRec old_line_type_at(std::string_view payload, size_t offset)
{
    // The arguments are colour, width and style, the reverse of the order in which the record
    // stores them.
    return make_line_type(value_at<int32_t>(payload, offset + 8), value_at<int32_t>(payload, offset + 4),
                          static_cast<uint8_t>(payload[offset]));
}

// Compares each coordinate on its own with a tolerance of 1e-7. The converters use it to drop
// lines that have no length.
bool same_point(double x1, double y1, double x2, double y2)
{
    return std::fabs(x1 - x2) <= 1e-7 && std::fabs(y1 - y2) <= 1e-7;
}

std::string offset_text(uint64_t offset) { return int_to_text(static_cast<int64_t>(offset)); }

// Walks the records of a loaded source from a position. blob_of tells for
// a record whether a blob follows and how big it is (nullopt: none); it
// returns false when the payload is too short to hold the blob's size.
class record_walker {
public:
    // The walker keeps a view of the bytes and a reference to the name, so the caller must keep
    // both alive while it walks.
    record_walker(std::string_view bytes, uint64_t position, const std::string& file_name)
        : bytes_(bytes), position_(position), file_name_(file_name)
    {
    }

    // Gives the next record, or end set to true with no error once the bytes are used up. A record
    // at offset 100 with a payload of 40 bytes and a blob of 160 moves the position to 100 +
    // plot_record_header_size + 200. After an error the position still stands at the damaged
    // record.
    template <typename BlobOf>
    io_error next(old_record& record, bool& end, BlobOf blob_of)
    {
        end = position_ >= bytes_.size();
        if (end) return {};
        // Clears the views of the record before, so that a kind without a blob does not show an
        // old one.
        record = {};
        record.offset = position_;
        // This test and the two size tests below compare with the bytes that remain instead of
        // adding to the position, so a huge size read from the file cannot wrap around and pass.
        if (bytes_.size() - position_ < plot_record_header_size) return damaged("its header is cut short");
        record.type = value_at<uint16_t>(bytes_.substr(position_), 0);
        const uint16_t length = value_at<uint16_t>(bytes_.substr(position_), 2);
        const uint64_t payload_at = position_ + plot_record_header_size;
        if (bytes_.size() - payload_at < length) return damaged("its payload runs past the end of the file");
        record.payload = bytes_.substr(payload_at, length);
        uint64_t next = payload_at + length;
        blob_size blob;
        bool has_blob = false;
        // Asked after the payload is set, because the blob's size is read from it. Without that
        // size the start of the following record is unknown, so the walk cannot go on.
        if (!blob_of(record, blob, has_blob)) return damaged("its payload is too short to hold its blob size");
        if (has_blob) {
            // With elements of 16 bytes a blob of 40 would be two and a half elements and is
            // refused; the writers' lists then receive whole elements.
            if (blob.element > 1 && blob.bytes % blob.element != 0)
                return damaged("its blob of " + int_to_text_grouped(int64_t(blob.bytes)) +
                               " bytes is no whole number of " + int_to_text(int64_t(blob.element)) +
                               "-byte elements");
            // The size may be as large as UINT64_MAX, which is how ov32d_blob passes on a negative
            // count. The message caps it because the text function takes a signed number.
            if (blob.bytes > bytes_.size() - next)
                return damaged("its blob of " + int_to_text_grouped(int64_t(std::min<uint64_t>(blob.bytes, INT64_MAX))) +
                               " bytes runs past the end of the file");
            record.blob = bytes_.substr(next, blob.bytes);
            next += blob.bytes;
        }
        // Moved just here, after the last check. It grows by at least the header size each time,
        // so the walk comes to an end.
        position_ = next;
        return {};
    }

    // Posts the progress when it moved on by more than a tenth.
    void report_progress(run_context& context)
    {
        const double fraction = bytes_.empty() ? 1.0 : double(position_) / double(bytes_.size());
        // Compared with the last fraction posted, not the last one seen, so a file of many small
        // records posts about ten times at most.
        if (fraction > reported_ + 0.1) {
            context.progress(fraction);
            reported_ = fraction;
        }
    }

private:
    // Relies on position_ not having moved yet: it is still the offset at which the bad record
    // begins.
    io_error damaged(const std::string& why) const
    {
        return {io_error_code::bad_format, "The plot file \"" + file_name_ + "\" is damaged: the record at offset " +
                                               offset_text(position_) + " cannot be read (" + why + ")."};
    }

    std::string_view bytes_;
    uint64_t position_;
    const std::string& file_name_;
    double reported_ = 0;
};

// The source, loaded whole. With extents the second record must hold the
// plot extents (the older double formats); the walk starts after it.
struct loaded_source {
    file_object file;
    uint64_t start = 0;
};

io_error load_source(const std::string& source, bool with_extents, loaded_source& into)
{
    into.file.file_name = source;
    // The loader reports failure by exception; from here on failures travel as io_error values.
    try {
        into.file.load();
    } catch (const std::exception& e) {
        return {io_error_code::cannot_read, e.what()};
    }
    if (with_extents) {
        plot_extents_payload extents;
        if (!read_plot_start(into.file, extents))
            return {io_error_code::bad_format, error_screen_text(plot_not_valid_error, source)};
    }
    // With extents this is the position read_plot_start has left behind it; without them it is the
    // one load left.
    into.start = into.file.position();
    return {};
}

// The destination: a plot written in memory and saved under its name only
// when the conversion succeeds.
class destination_plot {
public:
    io_error open(const std::string& file_name)
    {
        try {
            writer_ = std::make_unique<diagram_object>(2, "");
        } catch (const std::exception& e) {
            return {io_error_code::cannot_open, e.what()};
        }
        // The name is given now, but a conversion that fails before finish must leave nothing
        // under it; the destructor sees to that.
        writer_->begin_plot(file_name);
        return {};
    }
    diagram_object& operator*() { return *writer_; }
    diagram_object* operator->() { return writer_.get(); }

    io_error finish()
    {
        try {
            // The qualified name calls g_primal_object's own finish and bypasses an override in a
            // class derived from it.
            writer_->g_primal_object::finish();
        } catch (const std::exception& e) {
            writer_->discard();
            return {io_error_code::cannot_write, e.what()};
        }
        return {};
    }
    ~destination_plot()
    {
        // Runs on each way out, after a successful finish too, so discard has to be harmless for a
        // plot already saved. This lets run_conversion return on an error without cleaning up.
        if (writer_) writer_->discard();
    }

private:
    std::unique_ptr<diagram_object> writer_;
};

// For the single-precision format, where no record is treated as having a blob.
bool no_blob(const old_record&, blob_size&, bool& has_blob)
{
    has_blob = false;
    return true;
}

// Not an error: the walker already stands behind the record, so the conversion continues with the
// next one.
void skip_short_record(const old_record& r, const std::string& file_name, run_context& context)
{
    context.status("Record " + int_to_text(r.type) + " at offset " + offset_text(r.offset) + " of " + file_name +
                   " is too short (" + int_to_text(int64_t(r.payload.size())) + " bytes) and was passed over.");
}

// ---- OV32 ----------------------------------------------------------------

size_t ov32_payload_needed(uint16_t type)
{
    // The number is where the last field read for the type ends: for type 41 a float at offset 24
    // ends at 28. 0 means that nothing is read and no length is checked. A field added to
    // convert_ov32_record must be counted here as well.
    switch (type) {
    case 12: return 20;
    case 34: return 28;
    case 35: return 36;
    case 41: return 28;
    default: return 0;
    }
}

void convert_ov32_record(const old_record& r, diagram_object& out, const std::string& source, run_context& context)
{
    const std::string_view p = r.payload;
    const size_t needed = ov32_payload_needed(r.type);
    if (needed > 0 && p.size() < needed) {
        skip_short_record(r, source, context);
        return;
    }
    const auto f = [&p](size_t offset) { return double(value_at<float>(p, offset)); };
    // No line type is read from these records, so lines and symbols get the default one.
    const TLineTypeRec plain;
    switch (r.type) {
    // The end points lie at 0, 4 and 12, 16; the four bytes at offset 8 are not used.
    case 12: out.write_line(0, plain, f(0), f(4), f(12), f(16), true); break;
    case 34: out.write_triangle_fill(value_at<int32_t>(p, 24), 0, f(0), f(4), f(8), f(12), f(16), f(20)); break;
    case 35:
        out.write_quad_fill(value_at<int32_t>(p, 32), 0, f(0), f(4), f(8), f(12), f(16), f(20), f(24), f(28));
        break;
    case 41: {
        symbol_fields symbol;
        symbol.Index = value_at<uint16_t>(p, 12);
        symbol.Line = plain;
        symbol.Width = f(16);
        symbol.Height = f(20);
        symbol.Angle = f(24);
        out.write_symbol(0, {f(0), f(4)}, symbol, true);
        break;
    }
    // These types are known and dropped without a word, whereas an unlisted type is reported in
    // the status line.
    case 9:
    case 11:
    case 17:
    case 19:
    case 30: break;
    default: context.status("Undefined record = " + int_to_text(r.type)); break;
    }
}

// ---- OV32D ---------------------------------------------------------------

enum class path_mode { none, polyline, pattern_polygon, solid_polygon };

// Drawing records of this format carry few attributes of their own: they take what earlier records
// have set, and the values here hold until a record changes them.
struct pen_state {
    int32_t colour = colour_black;
    int32_t width = 1;
    uint8_t style = 0;
    int32_t fill_colour = colour_white;
    int16_t pattern_number = 1;
    double pattern_density = 3.0;
    // Set by records 6, 18 and 19 and used by record 9 through end_path, which does not reset it.
    path_mode mode = path_mode::none;
    int32_t vertical_alignment = 0;  // of the last alignment record (201)
    int32_t horizontal_alignment = 0;
    TLineTypeRec line_type() const { return make_line_type(colour, width, style); }
};

size_t ov32d_payload_needed(uint16_t type)
{
    // As in ov32_payload_needed, the number is the end of the last fixed field. Types with a text
    // count its length byte but not its characters: type 27 has the text at 42 and needs 43, and
    // text_at shortens a text that is cut off.
    switch (type) {
    case 2:
    case 24: return 40;
    case 3:
    case 14:
    case 16: return 4;
    case 15: return 1;
    case 12: return 40;
    case 13: return 44;
    case 17: return 16;
    case 18: return 12;
    case 20:
    case 21:
    case 22: return 32;
    case 25: return 38;
    case 26: return 52;
    case 27: return 43;
    case 28: return 17;
    case 29: return 36;
    case 34: return 52;
    case 35: return 68;
    case 201: return 44;
    case 300: return 38;
    case 301: return 36;
    case 303: return 52;
    default: return 0;
    }
}

bool ov32d_blob(const old_record& r, blob_size& blob, bool& has_blob)
{
    has_blob = r.type == 301 || r.type == 303;
    if (!has_blob) return true;
    // Type 303 has a clipping rectangle of four int32 values at 32 to 47, which pushes its blob
    // size from 32 to 48.
    const size_t at = r.type == 301 ? 32 : 48;
    if (r.payload.size() < at + 4) return false;
    const int32_t bytes = value_at<int32_t>(r.payload, at);
    // A negative count becomes the largest size there is, so the walker reports the record as
    // damaged instead of reading a wrong length.
    blob.bytes = bytes < 0 ? UINT64_MAX : uint64_t(bytes);
    return true;
}

// The polygon's corners are not an argument: write_polyfill takes them from out.points, which the
// caller has filled. They are cleared afterwards so that the next path starts empty.
void write_polyfill_of(diagram_object& out, const TLineTypeRec& outline, const polyfill_fields& fill)
{
    out.write_polyfill(0, outline, fill, true);
    out.points.Clear();
}

void add_rectangle_points(diagram_object& out, xy_point a, xy_point b, xy_point c, xy_point d)
{
    // Drops points that record 17 may have left behind; otherwise they would become extra corners
    // of the rectangle.
    out.points.Clear();
    for (const xy_point& q : {a, b, c, d}) out.points.Add(q);
}

// Turns the points collected since the last clearing into one polyline or polygon, as the mode
// says. With no mode set they are dropped, so they cannot leak into the next path.
void end_path(pen_state& pen, diagram_object& out)
{
    const TLineTypeRec line = pen.line_type();
    switch (pen.mode) {
    case path_mode::polyline: out.write_polyline(0, line, bare_polyline_fields(), true); break;
    case path_mode::pattern_polygon:
    case path_mode::solid_polygon: {
        polyfill_fields fill;
        // The polygon's flags are worked out from colours: a white fill colour means no
        // background, and a white pen below means no border.
        fill.FillBackground = pen.fill_colour != colour_white;
        fill.BackgroundColour = pen.fill_colour;
        fill.Border = pen.colour != colour_white;
        fill.PatternFill = pen.mode == path_mode::pattern_polygon;
        fill.PatternNumber = pen.pattern_number;
        // A pattern is drawn with style 0 whatever the pen's style, while the outline, passed
        // separately, keeps the pen's style.
        fill.PatternLineType =
            make_line_type(pen.colour, pen.width, pen.mode == path_mode::pattern_polygon ? uint8_t(0) : pen.style);
        fill.PatternSize = pen.pattern_density;
        out.write_polyfill(0, line, fill, true);
        break;
    }
    case path_mode::none: break;
    }
    out.points.Clear();
}

// Draws from the centre to the point at the given bearing and distance; a radius of about 0 draws
// nothing.
void write_radius_line(diagram_object& out, const TLineTypeRec& line, double x, double y, double bearing,
                       double radius)
{
    double ex = 0, ey = 0;
    point_at_azimuth(ex, ey, x, y, bearing, radius);
    if (!same_point(x, y, ex, ey)) out.write_line(0, line, x, y, ex, ey, true);
}

void write_old_raster(diagram_object& out, std::string_view p, std::string_view image, bool clipped)
{
    raster_fields raster;
    raster.FileName = "unknown";
    raster.Clipped = clipped;
    // The rectangle is read just for type 303. In a type 301 payload the same offsets hold the
    // blob size and whatever follows it.
    if (clipped)
        raster.ClippingRect = {value_at<int32_t>(p, 32), value_at<int32_t>(p, 36), value_at<int32_t>(p, 40),
                               value_at<int32_t>(p, 44)};
    raster.Border = false;
    raster.Stretch = true;
    // The writer takes a pointer to a string, so the view of the file image has to be copied.
    const std::string bytes(image);
    out.write_raster_stream(0, value_at<double>(p, 0), value_at<double>(p, 8), value_at<double>(p, 16),
                            value_at<double>(p, 24), raster, &bytes, true);
}

// Three sorts of record meet here: those that change the pen, those that draw at once, and those
// that build a path. Records 19, 17, 17, 9 select a polyline, add two points and write it. The
// length check comes first, so the fixed offsets used in the cases below lie inside the payload.
void convert_ov32d_record(const old_record& r, pen_state& pen, diagram_object& out, const std::string& source,
                          run_context& context)
{
    const std::string_view p = r.payload;
    const size_t needed = ov32d_payload_needed(r.type);
    if (needed > 0 && p.size() < needed) {
        skip_short_record(r, source, context);
        return;
    }
    const auto d = [&p](size_t offset) { return value_at<double>(p, offset); };
    switch (r.type) {
    case 1:
    case 4:
    case 5:
    case 30:
    case 31:
    case 32:
    case 33:
    case 51: break;
    case 2: out.write_arc(0, pen.line_type(), d(0), d(8), d(16), d(24), d(32), 1); break;
    case 3: pen.fill_colour = value_at<int32_t>(p, 0); break;
    case 6:
        // The pen takes the fill colour so that the border end_path draws matches the fill. The
        // change lasts: later lines use that colour until record 14 sets another.
        pen.colour = pen.fill_colour;
        pen.mode = path_mode::solid_polygon;
        break;
    case 9: end_path(pen, out); break;
    case 12:
        if (!same_point(d(0), d(8), d(24), d(32))) out.write_line(0, pen.line_type(), d(0), d(8), d(24), d(32), true);
        break;
    case 13: {
        // The record holds two opposite corners, x at 0 and 16 and y at 8 and 24, and the other
        // two are combined from them.
        add_rectangle_points(out, {d(0), d(8)}, {d(16), d(8)}, {d(16), d(24)}, {d(0), d(24)});
        polyfill_fields fill;
        fill.FillBackground = true;
        fill.BackgroundColour = pen.fill_colour;
        fill.Border = true;
        fill.PatternFill = true;
        fill.PatternNumber = value_at<int16_t>(p, 32);
        fill.PatternLineType = make_line_type(pen.colour, pen.width, 0);
        fill.PatternSize = d(36);
        write_polyfill_of(out, TLineTypeRec{}, fill);
        break;
    }
    case 14: pen.colour = value_at<int32_t>(p, 0); break;
    case 15: pen.style = static_cast<uint8_t>(p[0]); break;
    case 16: pen.width = value_at<int32_t>(p, 0); break;
    // Points gather in the writer itself until record 9 ends the path.
    case 17: out.points.Add({d(0), d(8)}); break;
    case 18:
        pen.pattern_number = value_at<int16_t>(p, 0);
        pen.pattern_density = d(4);
        pen.mode = path_mode::pattern_polygon;
        break;
    case 19: pen.mode = path_mode::polyline; break;
    case 20: {
        double ex = 0, ey = 0;
        // The distance lies at 16 and the bearing at 24, but the function wants the bearing first.
        point_at_azimuth(ex, ey, d(0), d(8), d(24), d(16));
        if (!same_point(d(0), d(8), ex, ey)) out.write_line(0, pen.line_type(), d(0), d(8), ex, ey, true);
        break;
    }
    case 22: pen.colour = pen.fill_colour; [[fallthrough]];
    case 21: {
        add_rectangle_points(out, {d(0), d(8)}, {d(0), d(24)}, {d(16), d(24)}, {d(16), d(8)});
        polyfill_fields fill;
        fill.FillBackground = false;
        fill.BackgroundColour = colour_white;
        fill.Border = true;
        fill.PatternFill = false;
        fill.PatternNumber = 1;
        fill.PatternSize = 3;
        write_polyfill_of(out, pen.line_type(), fill);
        break;
    }
    case 24: {
        const TLineTypeRec line = pen.line_type();
        // A sector is written as three pieces: the radius to the first bearing, the arc, and the
        // radius to the second. Record 2 has the same fields and gives the arc alone.
        write_radius_line(out, line, d(0), d(8), d(24), d(16));
        out.write_arc(0, line, d(0), d(8), d(16), d(24), d(32), 1);
        write_radius_line(out, line, d(0), d(8), d(32), d(16));
        break;
    }
    case 25:
        // The alignments are stored from 1 and passed on from 0. The record has no text size; it
        // comes from the distance between two y values, so 10 and 12.5 give 2.5.
        out.write_label(0, value_at<int16_t>(p, 32) - 1, d(0), d(8), 90, std::fabs(d(8) - d(24)),
                        value_at<int16_t>(p, 34) - 1, pen.colour, false, colour_white, text_at(p, 37));
        break;
    case 26: {
        symbol_fields symbol;
        symbol.Index = value_at<uint16_t>(p, 24);
        symbol.Line = make_line_type(pen.colour, 0, 0);
        symbol.Width = d(28);
        symbol.Height = d(36);
        symbol.Angle = d(44);
        out.write_symbol(0, {d(0), d(8)}, symbol, true);
        break;
    }
    case 27:
        out.write_label(0, 0, d(0), d(8), d(24), value_at<int16_t>(p, 40), 2, pen.colour, false, colour_white,
                        text_at(p, 42));
        break;
    case 28: out.write_label(0, 0, d(0), d(8), 90, 1, 2, pen.colour, false, colour_white, text_at(p, 16)); break;
    case 29:
        out.write_label(0, 0, d(0), d(8), value_at<int16_t>(p, 32), d(24), 2, pen.colour, false, colour_white,
                        text_at(p, 35));
        break;
    case 34:
        out.write_triangle_fill(value_at<int32_t>(p, 48), 0, d(0), d(8), d(16), d(24), d(32), d(40));
        break;
    case 35:
        out.write_quad_fill(value_at<int32_t>(p, 64), 0, d(0), d(8), d(16), d(24), d(32), d(40), d(48), d(56));
        break;
    case 201: {
        // The last two decimal digits hold the alignments, tens for vertical and units for
        // horizontal, with 1 to 3 stored as 0 to 2. Code 123 leaves 23: vertical 1, horizontal 2.
        // A digit outside 1 to 3 keeps the alignment of an earlier 201 record, which is why both
        // live in the pen.
        const int code = static_cast<uint8_t>(p[42]) % 100;
        const int tens = code / 10, units = code % 10;
        if (tens >= 1 && tens <= 3) pen.vertical_alignment = tens - 1;
        if (units >= 1 && units <= 3) pen.horizontal_alignment = units - 1;
        out.write_label(0, pen.horizontal_alignment, d(0), d(8), value_at<int16_t>(p, 40), d(24),
                        pen.vertical_alignment, pen.colour, false, colour_white, text_at(p, 43));
        break;
    }
    case 300: {
        text_fields text;
        text.TextHeight = d(16);
        text.Angle = value_at<int32_t>(p, 24);
        text.HAlign = value_at<int32_t>(p, 28);
        text.VAlign = value_at<int32_t>(p, 32);
        text.Foreground = pen.colour;
        text.Opaque = p[36] != 0;
        // The background is the current fill colour, so a text depends on an earlier record 3 even
        // though it has its own opaque flag.
        text.Background = pen.fill_colour;
        text.Text = text_at(p, 37);
        double left = 0, top = 0, right = 0, bottom = 0;
        out.write_text(0, {d(0), d(8)}, text, left, top, right, bottom, true);
        break;
    }
    case 301: write_old_raster(out, p, r.blob, false); break;
    case 303: write_old_raster(out, p, r.blob, true); break;
    default:
        // Records of kinds this format does not use are kept as they are;
        // a type the current format gives another meaning is dropped, so
        // that the output never holds a record of the wrong shape.
        if (r.type != plot_signature_type && r.type != plot_extents_type && !find_plot_record_kind(r.type))
            out.write_record(r.type, p.data(), static_cast<uint16_t>(p.size()));
        break;
    }
}

// ---- OV32E ---------------------------------------------------------------

// The payload offset of every field of the current kind in the older
// layout, in the order of the kind's field table; -1 for a field the
// older layout lacks (it keeps its default). A box tail's offset is that
// of its valid byte.
template <class P>
struct old_layout;

// The assertion catches a missing or extra offset but not two that are swapped, so a change to a
// kind's field table has to be repeated here at the same place in the list.
#define OV_OLD_LAYOUT(P, ...)                                                                          \
    template <>                                                                                        \
    struct old_layout<P> {                                                                             \
        static constexpr int16_t offsets[] = {__VA_ARGS__};                                            \
        static_assert(std::size(offsets) == std::size(plot_layout<P>::fields), "one offset per field"); \
    }

OV_OLD_LAYOUT(plot_polyfill_payload, 0, 4, 8, 12, 16, 28, 30, 32, 48, 56, 64);
OV_OLD_LAYOUT(plot_text_payload, 0, 4, 12, 20, 28, 36, 40, 44, 48, 49, 53, 309);
OV_OLD_LAYOUT(plot_circle_payload, 0, 8, 16, 24, 32, 36, 40, 44, 56);
OV_OLD_LAYOUT(plot_pattern_legend_payload, 0, 8, 16, 24, 32, 40, 41, 44, 56, 57, 313, 320, 328, 336, 344, 352, 360,
              368, 376, 384, 392);
OV_OLD_LAYOUT(plot_scalebar_payload, 0, 8, 16, 24, 32, 40, 48, 56, 64, 76, 80, 84, 88, 89, 352, 360, 368, 376, 384,
              392, 400, 404, 408, 416, 424, 425, 681, 682, 684, 688, 692, 696);
OV_OLD_LAYOUT(plot_symbol_payload, 0, 4, 16, 24, 32, 34, 42, 50, 58);
// The -1 stands for the twelfth field: decode_old passes over it, and the payload's default value
// is written.
OV_OLD_LAYOUT(plot_raster_payload, 0, 4, 264, 272, 280, 288, 296, 304, 305, 321, 324, -1, 336);
OV_OLD_LAYOUT(plot_line_payload, 0, 4, 16, 24, 32, 40, 48);
OV_OLD_LAYOUT(plot_polyline_payload, 0, 4, 16, 272, 280, 288, 292, 296, 304, 312, 316, 320, 328, 336, 344, 352);
OV_OLD_LAYOUT(plot_text_table_payload, 0, 8, 16, 24, 32, 40, 44, 56, 57, 316, 320, 324, 336, 340, 352, 356, 360,
              364, 368, 376);
OV_OLD_LAYOUT(plot_grid_payload, 0, 8, 16, 24, 32, 40, 48, 56, 64, 72, 73, 74, 75, 76, 88, 100, 112, 124, 128);
OV_OLD_LAYOUT(plot_color_fill_payload, 0, 8, 16, 24, 32, 40, 44, 48, 304, 312);
OV_OLD_LAYOUT(plot_color_legend_payload, 0, 8, 16, 24, 32, 40, 44, 56, 57, 320, 328, 336, 344, 352, 360, 368, 376,
              384, 392, 400, 408, 412, 416, 672, 676, 688, 692, 704, 708, 712);

#undef OV_OLD_LAYOUT

// Bytes a field takes in the older layout.
constexpr size_t old_field_size(plot_encoding encoding)
{
    // Two encodings differ from today's: a line type takes 1 + 3 + 4 + 4 = 12 bytes, and of a box
    // tail just the valid byte is counted. The others have the same size in both layouts.
    switch (encoding) {
    case plot_encoding::line_type: return 12;
    case plot_encoding::box_tail: return 1;
    default: return encoded_size(encoding);
    }
}

template <class P>
constexpr size_t old_payload_needed()
{
    // Takes the furthest end of a field, not the sum of the sizes, because the older layout has
    // unused gaps. A line type at offset 56, for example, needs 68 bytes.
    size_t needed = 0;
    const auto& fields = plot_layout<P>::fields;
    for (size_t i = 0; i < std::size(fields); ++i) {
        const int16_t at = old_layout<P>::offsets[i];
        if (at >= 0) needed = std::max(needed, size_t(at) + old_field_size(fields[i].encoding));
    }
    return needed;
}

// The blob size field's offset in the older layout, -1 for none.
template <class P>
constexpr int16_t old_blob_offset()
{
    // The blob size is recognised by its encoding: the first uint64 field is taken for it. A kind
    // that gained a uint64 field for another purpose would be read as having a blob.
    const auto& fields = plot_layout<P>::fields;
    for (size_t i = 0; i < std::size(fields); ++i)
        if (fields[i].encoding == plot_encoding::uint64) return old_layout<P>::offsets[i];
    return -1;
}

// Decodes the older payload into the current kind's struct; false when
// the payload is too short for the fields.
template <class P>
bool decode_old(std::string_view payload, P& into)
{
    // This one check covers the reads below. Fields with offset -1 do not count towards the length
    // and keep what the struct already holds.
    if (payload.size() < old_payload_needed<P>()) return false;
    const auto& fields = plot_layout<P>::fields;
    for (size_t i = 0; i < std::size(fields); ++i) {
        const int16_t at = old_layout<P>::offsets[i];
        if (at < 0) continue;
        const auto& field = fields[i];
        switch (field.encoding) {
        // Line types and texts need the older readers above; a field that falls to the default
        // case has the same bytes in both layouts and uses the current decoder.
        case plot_encoding::line_type: into.*field.line_type = old_line_type_at(payload, size_t(at)); break;
        case plot_encoding::box_tail: break;  // the writers compute the box
        case plot_encoding::text255: into.*field.text = text_at(payload, size_t(at)); break;
        default: field.decode(payload.data() + at, into); break;
        }
    }
    return true;
}

// Calls f with a default P for the older kind of the type; false for a
// type without one.
template <class F>
bool with_old_kind(uint16_t type, F&& f)
{
    // Turns a type number known at run time into a C++ type, so that f, a generic lambda, is
    // compiled once for each payload. A kind listed here also needs an offset table and a
    // write_old_kind overload.
    switch (type) {
    case plot_polyfill_type: f(plot_polyfill_payload{}); return true;
    case plot_text_type: f(plot_text_payload{}); return true;
    case plot_circle_type: f(plot_circle_payload{}); return true;
    case plot_pattern_legend_type: f(plot_pattern_legend_payload{}); return true;
    case plot_scalebar_type: f(plot_scalebar_payload{}); return true;
    case plot_symbol_type: f(plot_symbol_payload{}); return true;
    case plot_raster_type: f(plot_raster_payload{}); return true;
    case plot_line_type: f(plot_line_payload{}); return true;
    case plot_polyline_type: f(plot_polyline_payload{}); return true;
    case plot_text_table_type: f(plot_text_table_payload{}); return true;
    case plot_grid_type: f(plot_grid_payload{}); return true;
    case plot_color_fill_type: f(plot_color_fill_payload{}); return true;
    case plot_color_legend_type: f(plot_color_legend_payload{}); return true;
    default: return false;
    }
}

bool ov32e_blob(const old_record& r, blob_size& blob, bool& has_blob)
{
    has_blob = false;
    // The lambda cannot return from the outer function, so it leaves its verdict here.
    bool fits = true;
    with_old_kind(r.type, [&](auto kind) {
        using P = decltype(kind);
        constexpr int16_t at = old_blob_offset<P>();
        // Decided at compile time for each kind; one without a size field leaves has_blob false,
        // and so does a type with_old_kind does not know.
        if constexpr (at >= 0) {
            has_blob = true;
            // Checks just the eight bytes of the size. A payload long enough for them but too
            // short for its other fields is passed over later, with its blob, and the walk stays
            // in step.
            if (r.payload.size() < size_t(at) + 8) {
                fits = false;
                return;
            }
            blob.bytes = value_at<uint64_t>(r.payload, size_t(at));
            blob.element = find_plot_record_kind(r.type)->blob_element_size;
        }
    });
    return fits;
}

// The write_old_kind overloads, one for each payload type, hide the differences between the
// writer's methods. Where the blob is a list it is copied into the writer's member, written and
// cleared, so that the next record of any kind does not inherit its elements.
void write_old_kind(diagram_object& out, const plot_polyfill_payload& p, std::string_view blob)
{
    out.points.assign(blob.data(), int64_t(blob.size()));
    out.write_polyfill(p.layer, p.LineType, p, true);
    out.points.Clear();
}
void write_old_kind(diagram_object& out, const plot_text_payload& p, std::string_view)
{
    double left = 0, top = 0, right = 0, bottom = 0;
    out.write_text(p.layer, {p.x, p.y}, p, left, top, right, bottom, true);
}
void write_old_kind(diagram_object& out, const plot_circle_payload& p, std::string_view)
{
    out.write_circle(p.layer, {p.x, p.y}, p, p.fill_colour, true);
}
void write_old_kind(diagram_object& out, const plot_pattern_legend_payload& p, std::string_view blob)
{
    // The count given to assign is in bytes, not entries; the walker has already made sure that it
    // is a whole number of them.
    out.legend_entries.assign(blob.data(), int64_t(blob.size()));
    out.write_pattern_legend(p, true);
    out.legend_entries.Clear();
}
void write_old_kind(diagram_object& out, const plot_scalebar_payload& p, std::string_view)
{
    out.write_scalebar(p.layer, {p.start_x, p.start_y}, {p.end_x, p.end_y}, p, true);
}
void write_old_kind(diagram_object& out, const plot_symbol_payload& p, std::string_view)
{
    out.write_symbol(p.layer, {p.x, p.y}, p, true);
}
void write_old_kind(diagram_object& out, const plot_raster_payload& p, std::string_view blob)
{
    // Lives until the writer returns, which is as long as the pointer passed below is needed.
    const std::string image(blob);
    out.write_raster_stream(p.layer, p.x_min, p.y_min, p.x_max, p.y_max, p, &image, true);
}
void write_old_kind(diagram_object& out, const plot_line_payload& p, std::string_view)
{
    // A line whose ends coincide is left out, as in the OV32D conversion.
    if (!same_point(p.x1, p.y1, p.x2, p.y2)) out.write_line(p.layer, p.LineType, p.x1, p.y1, p.x2, p.y2, true);
}
void write_old_kind(diagram_object& out, const plot_polyline_payload& p, std::string_view blob)
{
    out.points.assign(blob.data(), int64_t(blob.size()));
    out.write_polyline(p.layer, p.LineType, p, true);
    out.points.Clear();
}
void write_old_kind(diagram_object& out, const plot_text_table_payload& p, std::string_view blob)
{
    out.table_rows.assign(blob.data(), int64_t(blob.size()));
    out.write_text_table(p.layer, p.x_min, p.y_min, p.x_max, p.y_max, p, true);
    out.table_rows.Clear();
}
void write_old_kind(diagram_object& out, const plot_grid_payload& p, std::string_view)
{
    out.write_grid(p.layer, p.x_min, p.x_max, p.y_min, p.y_max, p, true);
}
void write_old_kind(diagram_object& out, const plot_color_fill_payload& p, std::string_view blob)
{
    out.triangles.assign(blob.data(), int64_t(blob.size()));
    out.write_color_fill(p.layer, p, true);
    out.triangles.Clear();
}
void write_old_kind(diagram_object& out, const plot_color_legend_payload& p, std::string_view)
{
    out.write_color_legend(p, true);
}

void convert_ov32e_record(const old_record& r, diagram_object& out, const std::string& source, run_context& context)
{
    const std::string_view p = r.payload;
    const auto d = [&p](size_t offset) { return value_at<double>(p, offset); };
    // These two fills have no offset table and are read by hand: six doubles and an int32 colour
    // make 48 + 4 = 52 bytes, eight doubles and the colour 64 + 4 = 68.
    if (r.type == plot_triangle_fill_type || r.type == plot_quad_fill_type) {
        const bool triangle = r.type == plot_triangle_fill_type;
        if (p.size() < (triangle ? 52u : 68u)) {
            skip_short_record(r, source, context);
            return;
        }
        if (triangle)
            out.write_triangle_fill(value_at<int32_t>(p, 48), 0, d(0), d(8), d(16), d(24), d(32), d(40));
        else
            out.write_quad_fill(value_at<int32_t>(p, 64), 0, d(0), d(8), d(16), d(24), d(32), d(40), d(48), d(56));
        return;
    }
    // A polyfill of another length has its fields elsewhere: reading it
    // as this layout would take wrong values.
    if (r.type == plot_polyfill_type && p.size() != 120) {
        context.status("Polyfill record at offset " + offset_text(r.offset) + " of " + source + " has " +
                       int_to_text(int64_t(p.size())) + " bytes, not 120, and was passed over.");
        return;
    }
    // The answer of with_old_kind is not used, so a type without an older layout is passed over
    // without a message.
    with_old_kind(r.type, [&](auto kind) {
        if (!decode_old(p, kind)) {
            skip_short_record(r, source, context);
            return;
        }
        write_old_kind(out, kind, r.blob);
    });
}

// ---- The common course ---------------------------------------------------

template <typename BlobOf, typename Convert>
io_error run_conversion(const std::string& source, const std::string& destination, bool with_extents,
                        bool stop_on_abort, BlobOf blob_of, Convert convert, run_context& context)
{
    // Declared before the walker because the walker's views point into it. It is also loaded
    // before the destination is opened, so an unreadable source does not start a plot.
    loaded_source in;
    if (io_error e = load_source(source, with_extents, in)) return e;
    destination_plot out;
    if (io_error e = out.open(destination)) return e;
    record_walker walker(in.file.image(), in.start, source);
    for (;;) {
        old_record record;
        bool end = false;
        // Returning here destroys the unfinished destination, so a damaged source leaves no partly
        // converted plot.
        if (io_error e = walker.next(record, end, blob_of)) return e;
        if (end) break;
        convert(record, *out);
        walker.report_progress(context);
        // Cancelling leaves the loop and does not return, so the plot is finished with the records
        // converted up to then.
        if (stop_on_abort && context.cancelled()) break;
    }
    return out.finish();
}

} // namespace

// Reading failures and unknown signatures both give none, so a caller that wants to tell a missing
// file apart has to test for it first, as update_plot_file does.
plot_file_signature plot_file_signature_of(const std::string& file_name)
{
    std::string signature;
    try {
        signature = read_plot_signature(file_name);
    } catch (const std::exception&) {
        return plot_file_signature::none;
    }
    if (signature == plot_signature_current) return plot_file_signature::current;
    if (signature == plot_signature_e) return plot_file_signature::ov32e;
    if (signature == plot_signature_d) return plot_file_signature::ov32d;
    if (signature == plot_signature_old) return plot_file_signature::ov32;
    return plot_file_signature::none;
}

io_error convert_ov32_plot(const std::string& source, const std::string& destination, run_context& context)
{
    context.status("Converting " + source + " (single-precision) to " + destination + " (double-precision) ...");
    // The two flags say that no extents record is expected and that a cancel request does not stop
    // this conversion; the double formats set both.
    return run_conversion(
        source, destination, false, false, no_blob,
        [&](const old_record& r, diagram_object& out) { convert_ov32_record(r, out, source, context); }, context);
}

io_error convert_ov32d_plot(const std::string& source, const std::string& destination, run_context& context)
{
    context.status("Converting " + source + " to " + destination + " ...");
    // Lives outside the lambda and is captured by reference, so that it lasts from record to
    // record; each conversion starts with a fresh pen.
    pen_state pen;
    return run_conversion(
        source, destination, true, true, ov32d_blob,
        [&](const old_record& r, diagram_object& out) { convert_ov32d_record(r, pen, out, source, context); },
        context);
}

io_error convert_ov32e_plot(const std::string& source, const std::string& destination, run_context& context)
{
    context.status("Converting " + source + " to " + destination + " ...");
    // No pen is needed here: what a drawing needs, line types included, is read from the record
    // itself.
    return run_conversion(
        source, destination, true, true, ov32e_blob,
        [&](const old_record& r, diagram_object& out) { convert_ov32e_record(r, out, source, context); }, context);
}

io_error update_plot_file(const std::string& source, const std::string& destination, run_context& context)
{
    std::error_code ec;
    // Tested first so that a missing file gets its own message instead of the one for an unknown
    // signature. The error code variant does not throw: a path that cannot be examined counts as
    // missing.
    if (!std::filesystem::is_regular_file(source, ec))
        return {io_error_code::not_found, "The plot file \"" + source + "\" does not exist."};
    switch (plot_file_signature_of(source)) {
    case plot_file_signature::ov32: return convert_ov32_plot(source, destination, context);
    case plot_file_signature::ov32d: return convert_ov32d_plot(source, destination, context);
    case plot_file_signature::ov32e: return convert_ov32e_plot(source, destination, context);
    case plot_file_signature::current:
        // A current plot is refused, not copied, so on this path the destination is not written.
        return {io_error_code::bad_format, "The plot file \"" + source + "\" is already in the current format."};
    case plot_file_signature::none: break;
    }
    return {io_error_code::bad_format, "\"" + source + "\" is not a plot file of an earlier version."};
}
