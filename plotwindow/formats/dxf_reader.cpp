/*
 * Reads a DXF drawing as pairs of lines, a group code and its value, and writes its supported
 * entities as records of a 2D plot. Open loads and splits the text, Convert steps through the
 * groups and hands each entity to its handler, and Close releases the text. A handler collects
 * values until the next group with code 0, which it leaves current for the main loop, and only
 * then writes its record. POLYLINE, VERTEX and SEQEND are separate entities that build one line
 * through shared members. Any failure sets one flag that stops the loops, after which the
 * unfinished plot is discarded and the reason is reported.
 */
#include "plotwindow/formats/dxf_reader.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <exception>

#include "core/error_report.h"
#include "core/general_routines.h"
#include "core/message_box.h"
#include "core/number_text.h"
#include "core/run_context.h"
#include "core/status.h"
#include "platform/safe_file_write.h"
#include "platform/text_encoding.h"
#include "plotfile/diagram_writer.h"
#include "plotfile/pattern_library.h"

namespace {

// In drawing units. Coordinates no further apart than this count as equal when zero-length lines,
// triangular solids and coinciding text points are looked for.
constexpr double dxf_same = 1e-7;
constexpr int32_t dxf_plot_white = 16777215;

std::string_view dxf_trimmed(std::string_view s)
{
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r')) s.remove_suffix(1);
    return s;
}

// The cast to unsigned char is needed because toupper is undefined for negative values, which
// bytes above 127 can be.
bool dxf_same_text(std::string_view a, const char* b)
{
    const size_t n = std::strlen(b);
    if (a.size() != n) return false;
    for (size_t i = 0; i < n; ++i)
        if (std::toupper(static_cast<unsigned char>(a[i])) != std::toupper(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}

// Group codes and numbers are often padded with blanks in DXF, so the text is trimmed before it is
// parsed.
bool parse_dxf_int(std::string_view s, int32_t& value)
{
    return read_file_integer(std::string(dxf_trimmed(s)), value);
}

bool parse_dxf_real(std::string_view s, double& value) { return read_file_real(std::string(dxf_trimmed(s)), value); }

constexpr double dxf_pi = 3.14159265358979323846;

} // namespace

// Builds the axes of an entity's own plane from its extrusion vector. Example: (0, 0, -1) gives
// the X axis (-1, 0, 0) and the Y axis (0, 1, 0), so the entity is mirrored in x when seen from
// above.
dxf_ocs dxf_ocs::of(double nx, double ny, double nz)
{
    dxf_ocs o;
    const double length = std::sqrt(nx * nx + ny * ny + nz * nz);
    // A vector without a usable length says nothing about a plane, so the entity is left in world
    // coordinates.
    if (!(length > 0) || !std::isfinite(length)) return o;
    nx /= length, ny /= length, nz /= length;
    // Pointing straight up is the usual case and needs no transformation.
    if (std::fabs(nx) <= 1e-12 && std::fabs(ny) <= 1e-12 && nz > 0) return o;
    // The arbitrary-axis rule: the object's X axis is the world's Y axis
    // (near the poles) or its Z axis, crossed with the extrusion.
    double ax[3];
    if (std::fabs(nx) < 1.0 / 64 && std::fabs(ny) < 1.0 / 64) {
        ax[0] = nz, ax[1] = 0, ax[2] = -nx;  // (0, 1, 0) x N
    } else {
        ax[0] = -ny, ax[1] = nx, ax[2] = 0;  // (0, 0, 1) x N
    }
    // Cannot be zero: near the poles nz is close to 1 in size, and otherwise nx or ny is at least
    // 1/64.
    const double la = std::sqrt(ax[0] * ax[0] + ax[1] * ax[1] + ax[2] * ax[2]);
    for (double& v : ax) v /= la;
    // Y = N x X.
    const double ay[3] = {ny * ax[2] - nz * ax[1], nz * ax[0] - nx * ax[2], nx * ax[1] - ny * ax[0]};
    o.identity = false;
    // Still set for an extrusion straight down, where the plane is mirrored but not tilted, so a
    // circle stays a circle.
    o.flat = std::fabs(nx) <= 1e-12 && std::fabs(ny) <= 1e-12;
    std::copy(ax, ax + 3, o.x_axis);
    std::copy(ay, ay + 3, o.y_axis);
    o.z_axis[0] = nx, o.z_axis[1] = ny, o.z_axis[2] = nz;
    return o;
}

// The plan view of a point: the world z is dropped. The entity's own z still counts, because in a
// tilted plane the elevation shifts the point sideways.
xy_point dxf_ocs::world(double x, double y, double z) const
{
    if (identity) return {x, y};
    return {x * x_axis[0] + y * y_axis[0] + z * z_axis[0], x * x_axis[1] + y * y_axis[1] + z * z_axis[1]};
}

// For directions, which have no position: the same turn as world() but without the elevation term.
xy_point dxf_ocs::world_direction(double dx, double dy) const
{
    if (identity) return {dx, dy};
    return {dx * x_axis[0] + dy * y_axis[0], dx * x_axis[1] + dy * y_axis[1]};
}

// Appends only the points strictly between the two ends; the caller adds the vertices. A bulge of
// 1 from (0, 0) to (2, 0) is a half circle around (1, 0) with radius 1: 180 steps, hence 179 inner
// points, passing through (1, -1). A straight segment or coinciding ends add nothing. The small
// amount taken off before rounding up keeps a sweep of 180 degrees from becoming 181 steps through
// rounding noise.
void dxf_bulge_arc(const xy_point& from, const xy_point& to, double bulge, std::vector<xy_point>& inner)
{
    const double dx = to.x - from.x, dy = to.y - from.y;
    if (!(std::fabs(bulge) > 1e-12) || !std::isfinite(bulge) || (dx == 0 && dy == 0)) return;
    // The included angle is four times the arc tangent of the bulge; the
    // centre lies off the chord's middle, to its left for a positive
    // (counter-clockwise) bulge.
    const double sweep = 4 * std::atan(bulge);
    // As a fraction of the chord: bulge 0.5 gives 0.75 / 2 = 0.375, so a chord of 2 along x has
    // its centre 0.75 above the middle and a radius of 1.25. Above a bulge of 1 the sign changes
    // and the centre moves to the other side.
    const double offset = (1 - bulge * bulge) / (4 * bulge);
    const double cx = from.x + dx / 2 - dy * offset, cy = from.y + dy / 2 + dx * offset;
    const double radius = std::hypot(from.x - cx, from.y - cy);
    const double start = std::atan2(from.y - cy, from.x - cx);
    // Steps of at most one degree, as the arcs of ARC.
    const int steps = std::max(1, static_cast<int>(std::ceil(std::fabs(sweep) * 180 / dxf_pi - 1e-9)));
    for (int i = 1; i < steps; ++i) {
        const double a = start + sweep * i / steps;
        inner.push_back({cx + radius * std::cos(a), cy + radius * std::sin(a)});
    }
}

// Starts with a temporary output name; import_dxf_file replaces it before Convert when the options
// name a plot file.
TDxf_Reader::TDxf_Reader(run_context& context) : output_file(make_temp_file_name("DXFr")), context_(context) {}

// A plot still held here was not finished (the conversion raised): it is
// dropped, so that nothing half-written is left under the output name.
TDxf_Reader::~TDxf_Reader()
{
    // Convert resets plot_ after finishing or discarding it, so this acts only when an exception
    // cut the conversion short.
    if (plot_) plot_->discard();
}

// On failure the message is shown here and open_ stays unset. Convert may still be called: it sees
// failed and returns without a second message.
void TDxf_Reader::Open(const std::string& file_name)
{
    file_name_ = file_name;
    context_.status("Opening " + file_name);
    std::string bytes;
    if (file_name.empty() || !read_whole_file(file_name, bytes)) {
        failure_text = "Unable to open [" + file_name + "]";
        context_.error(failure_text);
        failed = true;
        return;
    }
    text_ = decode_file_text(bytes);
    lines_.clear();
    size_t from = 0;
    // The entries of lines_ are views into text_, so text_ must stay unchanged for as long as the
    // lines are in use.
    const std::string_view all = text_;
    // A line end at the very end of the text adds no empty line after it.
    while (from < all.size()) {
        const size_t end = find_line_end(all, from);
        lines_.push_back(all.substr(from, end - from));
        if (end >= all.size()) break;
        from = end + line_end_length(all, end);
    }
    next_line_ = 0;
    open_ = true;
}

void TDxf_Reader::Close()
{
    if (!open_) return;
    open_ = false;
    // The views go before the text they point into.
    lines_.clear();
    text_.clear();
    context_.status("Done reading " + file_name_ + " ...");
}

// Folds the colour index into eight plot colours by range: index 25 lies in 10 to 29 and gives
// 255, the same as index 1. Indexes outside the listed ranges, negative ones and text that is no
// integer give 0.
int32_t TDxf_Reader::colour_of_index(const std::string& value)
{
    int32_t i = 0;
    if (!parse_dxf_int(value, i)) return 0;
    if (i == 1 || (i >= 10 && i <= 29) || (i >= 230 && i <= 249)) return 255;
    if (i == 2 || (i >= 50 && i <= 59)) return 65535;
    if (i == 3 || (i >= 60 && i <= 119)) return 32768;
    if (i == 4 || (i >= 120 && i <= 139)) return 16776960;
    if (i == 5 || (i >= 140 && i <= 189)) return 16711680;
    if (i == 6 || (i >= 190 && i <= 229)) return 8388736;
    if (i >= 30 && i <= 49) return 33023;
    return 0;
}

// Turns a width in drawing units into a pen width. At 96 pixels per inch a width of 0.5 gives 96 *
// 0.5 / 8 = 6 and returns 7; a width that rounds to 0, is negative or is NaN returns 0.
int32_t TDxf_Reader::line_width(double width) const
{
    const double w = std::nearbyint(screen_pixels_per_inch() * width / 8);
    if (!(w > 0)) return 0;
    // Tested before the cast, since converting a double too large for an int32_t is undefined.
    if (w > 1000) return 1001;  // a width beyond any pen stays finite
    return static_cast<int32_t>(w) + 1;
}

// Moves to the next pair of lines. Running out of lines before a code is a normal end and sets
// only exhausted_; a bad code, or a code without a value line, is a failure and is told at once.
bool TDxf_Reader::read_group()
{
    if (at_end()) {
        exhausted_ = true;
        return false;
    }
    const std::string_view code_line = lines_[next_line_++];
    if (!parse_dxf_int(code_line, code_) || at_end()) {
        error_ = error_kind::group_code;
        failed = true;
        // The counter holds the lines of complete groups only, so the code just tried stands on
        // the line after it.
        failure_text = "Invalid or missing DXF Group Code on line " + std::to_string(line_count_ + 1);
        context_.error(failure_text);
        return false;
    }
    std::string_view value = lines_[next_line_++];
    // Only a carriage return is removed: blanks stay because the value may be a text to be
    // plotted. Callers that compare names trim them first.
    if (!value.empty() && value.back() == '\r') value.remove_suffix(1);
    value_.assign(value);
    line_count_ += 2;
    return true;
}

// Only notes the failure. No further group is read once failed is set, so value_ and line_count_
// still describe the bad group when report_failure builds the message.
bool TDxf_Reader::read_real(double& value)
{
    if (parse_dxf_real(value_, value)) return true;
    error_ = error_kind::real;
    failed = true;
    return false;
}

bool TDxf_Reader::read_int(int32_t& value)
{
    if (parse_dxf_int(value_, value)) return true;
    error_ = error_kind::integer;
    failed = true;
    return false;
}

// Writes a layer record the first time a name is met, so plot_ must exist before any handler runs.
// Later uses find the number in the map, which keeps it to one record per name. Layer "0", or the
// option switched off, maps to 0.
int32_t TDxf_Reader::LayerOf(const std::string& dxf_layer)
{
    if (!dxf_layers || dxf_layer == "0") return 0;
    const auto found = layers_.find(dxf_layer);
    if (found != layers_.end()) return found->second;
    const int32_t id = plot_->write_layer(dxf_layer, true, 0, -1);
    layers_.emplace(dxf_layer, id);
    return id;
}

// Calls visit for each group of the current entity and stops at the next code 0, which stays in
// code_ and value_ as the start of what follows. It also returns at the end of the file and on
// failure, so handlers test failed before they write anything.
template <typename Visitor>
void TDxf_Reader::entity_groups(Visitor&& visit)
{
    while (!failed && read_group()) {
        if (code_ == 0) return;
        visit();
    }
}

// Each pass of the loop looks at the current group and must either read another one or let a
// handler do so, otherwise the loop would stand still. The plot is finished only if no failure was
// noted.
void TDxf_Reader::Convert()
{
    if (failed || !open_ || lines_.empty()) {
        failed = true;
        if (failure_text.empty()) {
            failure_text = file_name_ + " is empty or not open.";
            // The text is still empty only if Open did not fail, so a message already shown is not
            // repeated.
            context_.error(failure_text);
        }
        return;
    }
    plot_ = std::make_unique<diagram_object>(1, output_file);

    bool have_group = read_group();
    bool ended = false;
    int64_t reported = 0;
    uint32_t polls = 0;
    while (have_group && !failed) {
        if (code_ == 0 && dxf_same_text(dxf_trimmed(value_), "EOF")) {
            ended = true;
            break;
        }
        const std::string name(dxf_trimmed(value_));
        // The section is recognised by its name group alone; the SECTION group in front of it is
        // passed like any other.
        if (code_ == 2 && dxf_same_text(name, "ENTITIES")) {
            in_entities_ = true;
            have_group = read_group();
        } else if (!in_entities_ || code_ != 0) {
            // Everything outside the section is skipped group by group. Inside it, this branch
            // also passes the groups of an unsupported entity until the next code 0.
            have_group = read_group();
        } else if (dxf_same_text(name, "ENDSEC")) {
            in_entities_ = false;
            have_group = read_group();
        } else {
            struct handler {
                const char* name;
                void (TDxf_Reader::*read)();
            };
            // VERTEX and SEQEND appear here because DXF stores the points of a POLYLINE as
            // entities of their own that follow it.
            static const handler handlers[] = {
                {"LINE", &TDxf_Reader::read_line},         {"CIRCLE", &TDxf_Reader::read_circle},
                {"ARC", &TDxf_Reader::read_arc},           {"SOLID", &TDxf_Reader::read_solid},
                {"POLYLINE", &TDxf_Reader::read_polyline}, {"VERTEX", &TDxf_Reader::read_vertex},
                {"SEQEND", &TDxf_Reader::read_seqend},     {"LWPOLYLINE", &TDxf_Reader::read_lwpolyline},
                {"TEXT", &TDxf_Reader::read_text},         {"MTEXT", &TDxf_Reader::read_mtext},
            };
            const handler* found = nullptr;
            for (const handler& h : handlers)
                if (dxf_same_text(name, h.name)) found = &h;
            if (found != nullptr) {
                (this->*found->read)();
            } else {
                if (show_warnings) {
                    // Ignore skips this entity and asks again at the next one, All switches the
                    // question off for the rest of the import, and Abort ends it as a failure.
                    const dialog_result answer = message_dialog(
                        dialog_kind::warning,
                        "This program does not recognize " + name + "'s.\nIt only can read LINE, POLYLINE, "
                            "LWPOLYLINE, ARC, CIRCLE, MTEXT and TEXT entities.\n\nAbort, Ignore or Ignore All?",
                        dialog_button::abort | dialog_button::ignore | dialog_button::all, dialog_result::ignore);
                    if (answer == dialog_result::abort) {
                        failed = true;
                        error_ = error_kind::aborted;
                    } else if (answer == dialog_result::all) {
                        show_warnings = false;
                    }
                }
                // One step is enough to leave the entity's name; its remaining groups have codes
                // other than 0 and are passed by the branch above.
                if (!failed) read_group();
            }
            // Every handler leaves the next entity's group current, or the
            // end of the file.
            have_group = !failed && !exhausted_;
        }
        // Events and the cancel state are looked at only once in 256 passes, to keep the cost per
        // group small.
        if ((++polls & 255u) == 0) {
            pump_events();
            if (context_.cancelled()) {
                failed = true;
                error_ = error_kind::aborted;
            }
        }
        if (line_count_ / 1000 > reported) {
            reported = line_count_ / 1000;
            context_.status("Line = " + int_to_text_grouped(reported * 1000));
        }
    }
    // Running out of lines is accepted outside the section. Inside it, ENDSEC or EOF must have
    // been met, since otherwise the drawing may be cut off.
    if (!failed && !ended && in_entities_) {
        failed = true;
        error_ = error_kind::unterminated;
    }

    if (failed) {
        // Nothing of a failed import is kept under the output name.
        plot_->discard();
        plot_.reset();
        report_failure();
        return;
    }
    // A drawing without an entity the plot takes keeps no empty range
    // (1e27 above -1e27) in its extents: it is a plot of no size at the
    // origin.
    plot_extents_payload& e = plot_->extents;
    if (e.x_min > e.x_max || e.y_min > e.y_max) e.x_min = e.x_max = e.y_min = e.y_max = 0;
    plot_->finish(true, false, 1.0);
    plot_.reset();
}

// Turns the noted error kind into the message. A stop by the user goes to the status line, while
// the other kinds are told as errors.
void TDxf_Reader::report_failure()
{
    const std::string line = std::to_string(line_count_);
    switch (error_) {
    case error_kind::integer:
        failure_text = "Invalid integer on line " + line + ": " + value_;
        context_.error(failure_text);
        break;
    case error_kind::real:
        failure_text = "Invalid real number on line " + line + ": " + value_;
        context_.error(failure_text);
        break;
    case error_kind::unterminated:
        failure_text = "The ENTITIES section of " + file_name_ + " is not ended before the end of the file (line " +
                       line + ").";
        context_.error(failure_text);
        break;
    case error_kind::aborted:
        failure_text = "The import of " + file_name_ + " was stopped at line " + line + ".";
        context_.status(failure_text);
        break;
    case error_kind::group_code:
        // Shown when it was read; the closing line names where it stopped.
        context_.error("Invalid " + line + ": " + value_);
        break;
    case error_kind::none:
        break;
    }
}

// Entities

void TDxf_Reader::read_line()
{
    // All four coordinates must be present; a line that lacks one is left out without a message.
    double v[4] = {};
    bool have[4] = {};
    int32_t layer = 0, colour = 0;
    entity_groups([&] {
        switch (code_) {
        case 8: layer = LayerOf(value_); break;
        case 62: colour = colour_of_index(value_); break;
        case 10: have[0] = read_real(v[0]); break;
        case 20: have[1] = read_real(v[1]); break;
        case 11: have[2] = read_real(v[2]); break;
        case 21: have[3] = read_real(v[3]); break;
        default: break;
        }
    });
    if (failed || !(have[0] && have[1] && have[2] && have[3])) return;
    // Both differences must be small, so a short line along one axis only is judged by its longer
    // extent.
    if (std::fabs(v[2] - v[0]) <= dxf_same && std::fabs(v[3] - v[1]) <= dxf_same) return;
    plot_->write_line(layer, TLineTypeRec{0, 0, colour}, v[0], v[1], v[2], v[3], true);
}

// True means that the group belonged to the extrusion and the caller is done with it. That holds
// for an unreadable number too, which has already set failed.
bool TDxf_Reader::extrusion_group(double (&extrusion)[3])
{
    switch (code_) {
    case 210: read_real(extrusion[0]); return true;
    case 220: read_real(extrusion[1]); return true;
    case 230: read_real(extrusion[2]); return true;
    default: return false;
    }
}

void TDxf_Reader::read_circle()
{
    double x = 0, y = 0, z = 0, r = 0, thickness = 0;
    double extrusion[3] = {0, 0, 1};
    bool have_x = false, have_y = false, have_r = false;
    int32_t layer = 0, colour = 0;
    entity_groups([&] {
        double v = 0;
        if (extrusion_group(extrusion)) return;
        switch (code_) {
        case 8: layer = LayerOf(value_); break;
        case 62: colour = colour_of_index(value_); break;
        case 10:
            // The first centre coordinate is kept and later ones are ignored, though they must
            // still be readable. The radius works the other way: the last one counts, without its
            // sign.
            if (read_real(v) && !have_x) x = v, have_x = true;
            break;
        case 20:
            if (read_real(v) && !have_y) y = v, have_y = true;
            break;
        case 30: read_real(z); break;
        case 40:
            if (read_real(v)) r = std::fabs(v), have_r = true;
            break;
        case 39: read_real(thickness); break;
        default: break;
        }
    });
    if (failed || !have_x || !have_y || !have_r || !(r > 0)) return;
    const dxf_ocs ocs = dxf_ocs::of(extrusion[0], extrusion[1], extrusion[2]);
    // The entity's thickness sets the width of the pen.
    const TLineTypeRec pen{0, line_width(thickness), colour};
    if (!ocs.flat) {
        // A circle in a tilted plane is seen as an ellipse: its points in
        // steps of one degree.
        TxyList& points = plot_->points;
        points.Clear();
        for (int i = 0; i <= 360; ++i) {
            // The remainder makes the last point use angle 0 again, so it equals the first one
            // exactly and the outline closes without a rounding gap.
            const double a = (i % 360) * dxf_pi / 180;
            points.Add(ocs.world(x + r * std::cos(a), y + r * std::sin(a), z));
        }
        plot_->write_polyline(layer, pen, imported_polyline_fields(0.0), true);
        points.Clear();
        return;
    }
    circle_fields c;
    c.Radius = r;
    c.Filled = false;
    c.Border = true;
    c.BorderStyle = pen;
    // In a flat plane only the centre needs converting: with the extrusion downwards a centre at x
    // = 5 is drawn at x = -5.
    plot_->write_circle(layer, ocs.world(x, y, z), c, dxf_plot_white, true);
}

void TDxf_Reader::read_arc()
{
    double x = 0, y = 0, r = 0, start = -1, end = -1, thickness = 0, z = 0;
    double extrusion[3] = {0, 0, 1};
    bool have_x = false, have_y = false, have_r = false, have_start = false, have_end = false;
    int32_t layer = 0, colour = 0;
    entity_groups([&] {
        double v = 0;
        if (extrusion_group(extrusion)) return;
        switch (code_) {
        case 8: layer = LayerOf(value_); break;
        case 62: colour = colour_of_index(value_); break;
        case 10:
            if (read_real(v) && !have_x) x = v, have_x = true;
            break;
        case 20:
            if (read_real(v) && !have_y) y = v, have_y = true;
            break;
        case 40:
            if (read_real(v)) r = std::fabs(v), have_r = true;
            break;
        case 50: have_start = read_real(start); break;
        case 51: have_end = read_real(end); break;
        case 39: read_real(thickness); break;
        case 30: read_real(z); break;
        default: break;
        }
    });
    // An arc is written only when centre, radius and both angles were given; otherwise it is left
    // out silently.
    if (failed || !have_x || !have_y || !have_r || !(r > 0) || !have_start || !have_end || start < 0 || end < 0)
        return;
    const dxf_ocs ocs = dxf_ocs::of(extrusion[0], extrusion[1], extrusion[2]);
    // Angles are taken modulo 360 first, so that no angle, however large,
    // makes the sweep longer than a turn.
    start = std::fmod(start, 360.0);
    // Arcs run counter-clockwise, so an end below the start lies in the next turn. From 350 to 10
    // the end becomes 370: the loop adds 350 to 369, and the end point makes it 21 points.
    end = std::fmod(end, 360.0);
    while (end < start) end += 360;
    // This list belongs to the plot and is shared by the handlers, so it is emptied before use and
    // again after the record is written.
    TxyList& points = plot_->points;
    points.Clear();
    const double to_radians = dxf_pi / 180;
    for (int i = 0; start + i < end; ++i) {
        const double a = (start + i) * to_radians;
        points.Add(ocs.world(x + r * std::cos(a), y + r * std::sin(a), z));
    }
    // Added apart from the loop so that the arc ends at its exact angle: from 0 to 45.5 the loop
    // stops at 45 and this adds 45.5.
    points.Add(ocs.world(x + r * std::cos(end * to_radians), y + r * std::sin(end * to_radians), z));
    plot_->write_polyline(layer, TLineTypeRec{0, line_width(thickness), colour}, imported_polyline_fields(z), true);
    points.Clear();
}

void TDxf_Reader::read_solid()
{
    // Corners 1 and 2 from their first groups, 3 and 4 from their last.
    double v[8] = {};
    // One mark per coordinate: a solid is drawn only if all eight were given.
    bool have[8] = {};
    double z = 0;
    double extrusion[3] = {0, 0, 1};
    int32_t layer = 0, colour = 0;
    entity_groups([&] {
        int slot = -1;
        if (extrusion_group(extrusion)) return;
        switch (code_) {
        case 8: layer = LayerOf(value_); return;
        case 62: colour = colour_of_index(value_); return;
        case 30: read_real(z); return;
        case 10: slot = 0; break;
        case 20: slot = 1; break;
        case 11: slot = 2; break;
        case 21: slot = 3; break;
        case 12: slot = 4; break;
        case 22: slot = 5; break;
        case 13: slot = 6; break;
        case 23: slot = 7; break;
        default: return;
        }
        double value = 0;
        if (!read_real(value)) return;
        // Slots 0 to 3 are corners 1 and 2, which keep their first value; the later slots are
        // overwritten.
        if (slot < 4 && have[slot]) return;
        v[slot] = value;
        have[slot] = true;
    });
    if (failed || !std::all_of(std::begin(have), std::end(have), [](bool b) { return b; })) return;
    const dxf_ocs ocs = dxf_ocs::of(extrusion[0], extrusion[1], extrusion[2]);
    // Converts the corners in place, x and y together, after the whole entity has been read,
    // because the extrusion groups may follow the coordinates.
    for (int k = 0; k < 8; k += 2) {
        const xy_point p = ocs.world(v[k], v[k + 1], z);
        v[k] = p.x, v[k + 1] = p.y;
    }
    // DXF marks a triangle by repeating corner 3 as corner 4. A true quad is stored in zigzag
    // order, so corner 4 is written before corner 3: (0,0), (1,0), (0,1), (1,1) goes out as (0,0),
    // (1,0), (1,1), (0,1), which runs round the square instead of crossing it.
    if (std::fabs(v[4] - v[6]) <= dxf_same && std::fabs(v[5] - v[7]) <= dxf_same)
        plot_->write_triangle_fill(colour, layer, v[0], v[1], v[2], v[3], v[4], v[5]);
    else
        plot_->write_quad_fill(colour, layer, v[0], v[1], v[2], v[3], v[6], v[7], v[4], v[5]);
}

// Reads only the heading of the line. The members set here are filled further by read_vertex and
// used up by read_seqend. They are reset first, so vertices left from a POLYLINE without a SEQEND
// are dropped.
void TDxf_Reader::read_polyline()
{
    polyline_open_ = true;
    polyline_closed_ = false;
    polyline_points_.clear();
    polyline_bulges_.clear();
    polyline_colour_ = 0;
    polyline_width_ = 0;
    polyline_layer_ = 0;
    polyline_elevation_ = 0;
    double extrusion[3] = {0, 0, 1};
    bool world = false;
    entity_groups([&] {
        int32_t flags = 0;
        if (extrusion_group(extrusion)) return;
        switch (code_) {
        case 8: polyline_layer_ = LayerOf(value_); break;
        case 62: polyline_colour_ = colour_of_index(value_); break;
        case 30: read_real(polyline_elevation_); break;
        case 40:
        // Start and end width share one member, so the last one read gives the pen.
        case 41: read_real(polyline_width_); break;
        case 70:
            if (read_int(flags)) {
                // Bit 1 closes the line, and a polyface mesh (64) is treated as closed too. Flags
                // of 9, which is 8 + 1, mean a closed 3D polyline.
                polyline_closed_ = (flags & 1) != 0 || (flags & 64) != 0;
                // A 3D polyline or mesh holds world coordinates.
                world = (flags & (8 | 16 | 64)) != 0;
            }
            break;
        default: break;
        }
    });
    // Decided after all groups are in, since the flags and the extrusion may come in either order.
    polyline_ocs_ = world ? dxf_ocs{} : dxf_ocs::of(extrusion[0], extrusion[1], extrusion[2]);
    if (world) polyline_elevation_ = 0;
}

void TDxf_Reader::read_vertex()
{
    double x = 0, y = 0, bulge = 0;
    bool have_x = false, have_y = false;
    int32_t flags = 0;
    entity_groups([&] {
        switch (code_) {
        case 10: have_x = read_real(x); break;
        case 20: have_y = read_real(y); break;
        case 42: read_real(bulge); break;
        case 70: read_int(flags); break;
        default: break;
        }
    });
    // A vertex outside an open POLYLINE is ignored. Flags of exactly 128 mark a face record of a
    // polyface mesh, which lists vertex numbers instead of a position; real mesh points carry 64
    // as well, making 192, and are kept.
    if (failed || !polyline_open_ || !have_x || !have_y || flags == 128) return;
    polyline_points_.push_back({x, y});
    // Pushed together with the point, so that a bulge and its vertex share one index.
    polyline_bulges_.push_back(bulge);
}

// Writing happens here, so a POLYLINE that is not closed off by a SEQEND does not reach the plot.
void TDxf_Reader::read_seqend()
{
    // The groups of SEQEND hold nothing of use, but reading them brings the next entity up for the
    // main loop.
    entity_groups([] {});
    if (failed || !polyline_open_) return;
    polyline_open_ = false;
    end_polyline(polyline_points_, polyline_bulges_, polyline_ocs_, polyline_elevation_, polyline_closed_,
                 polyline_closed_, polyline_width_, polyline_colour_, polyline_width_, polyline_layer_);
    polyline_points_.clear();
    polyline_bulges_.clear();
}

// Here one entity holds the complete line: group 10 starts a vertex, and the 20 and 42 that follow
// belong to it. A 20 or 42 before the first vertex is ignored.
void TDxf_Reader::read_lwpolyline()
{
    std::vector<xy_point> vertices;
    std::vector<double> bulges;
    double width = 0, constant_width = 0, elevation = 0;
    double extrusion[3] = {0, 0, 1};
    int32_t flags = 0, layer = 0, colour = 0;
    entity_groups([&] {
        double v = 0;
        if (extrusion_group(extrusion)) return;
        switch (code_) {
        case 8: layer = LayerOf(value_); break;
        case 62: colour = colour_of_index(value_); break;
        case 10:
            if (read_real(v)) {
                vertices.push_back({v, 0});
                // Starts straight; a later group 42 replaces the value. This keeps the two lists
                // equally long.
                bulges.push_back(0);
            }
            break;
        case 20:
            if (read_real(v) && !vertices.empty()) vertices.back().y = v;
            break;
        // A bulge belongs to the vertex before it.
        case 42:
            if (read_real(v) && !bulges.empty()) bulges.back() = v;
            break;
        case 38: read_real(elevation); break;
        case 40:
        case 41: read_real(width); break;
        case 43: read_real(constant_width); break;
        case 70: read_int(flags); break;
        default: break;
        }
    });
    if (failed) return;
    end_polyline(vertices, bulges, dxf_ocs::of(extrusion[0], extrusion[1], extrusion[2]), elevation,
                 (flags & 1) != 0, flags == 1, constant_width, colour, width, layer);
}

// Common end of both polyline kinds: writes a filled circle, an outline or, with fewer than two
// vertices, nothing.
void TDxf_Reader::end_polyline(const std::vector<xy_point>& vertices, const std::vector<double>& bulges,
                               const dxf_ocs& ocs, double elevation, bool closed, bool circle_candidate,
                               double circle_width, int32_t colour, double width, int32_t layer)
{
    // A filled dot is commonly drawn as two vertices joined by wide arcs. With vertices (0, 0) and
    // (2, 0) and width 2 the middle line has radius 1 and half the width lies outside it, so the
    // outer edge is a circle of radius 2 around (1, 0). That is why the width itself serves as the
    // radius.
    if (circle_candidate && ocs.identity && vertices.size() == 2 &&
        std::fabs(vertices[1].y - vertices[0].y) <= dxf_same &&
        std::fabs(std::fabs(vertices[1].x - vertices[0].x) - circle_width) < 1 && circle_width > 0) {
        circle_fields c;
        c.Radius = circle_width;
        c.Filled = true;
        c.Border = true;
        c.BorderStyle = TLineTypeRec{0, 0, colour};
        plot_->write_circle(layer, {(vertices[0].x + vertices[1].x) / 2, vertices[0].y}, c, colour, true);
        return;
    }
    if (vertices.size() < 2) return;
    // The vertices with the arcs of their bulged segments, in the object's
    // plane, then in world coordinates.
    std::vector<xy_point> outline;
    const size_t n = vertices.size();
    // A closed line has one more segment, from the last vertex back to the first: four vertices
    // give 4 segments instead of 3, and the index below wraps round to 0.
    const size_t segments = closed ? n : n - 1;
    for (size_t i = 0; i < n; ++i) {
        outline.push_back(vertices[i]);
        if (i < segments && i < bulges.size()) dxf_bulge_arc(vertices[i], vertices[(i + 1) % n], bulges[i], outline);
    }
    // The polyline is closed by repeating its first point.
    if (closed) outline.push_back(vertices.front());
    TxyList& points = plot_->points;
    points.Clear();
    // Converted last because a bulge describes a circular arc only in the object's own plane; in a
    // tilted plane the projected arc is no longer circular.
    for (const xy_point& p : outline) points.Add(ocs.world(p.x, p.y, elevation));
    plot_->write_polyline(layer, TLineTypeRec{0, line_width(width), colour}, imported_polyline_fields(0.0), true);
    points.Clear();
}

// Collects the groups, then settles in turn the world position, the justification with its anchor,
// and the bearing. The order matters, because turning the text in the bearing step changes the
// justification chosen before it.
void TDxf_Reader::read_text()
{
    std::string text;
    double x = 0, y = 0, z = 0, x2 = 0, y2 = 0, z2 = 0, height = 0, angle = 0;
    double extrusion[3] = {0, 0, 1};
    bool have_text = false, have_x = false, have_y = false, have_height = false, have_angle = false;
    bool have_x2 = false, have_y2 = false;
    int32_t h_just = 0, v_just = 0, layer = 0, colour = 0;
    entity_groups([&] {
        if (extrusion_group(extrusion)) return;
        switch (code_) {
        case 8: layer = LayerOf(value_); break;
        case 62: colour = colour_of_index(value_); break;
        case 1:
            text = value_;
            have_text = true;
            break;
        case 10: have_x = read_real(x); break;
        case 20: have_y = read_real(y); break;
        case 30: read_real(z); break;
        case 11: have_x2 = read_real(x2); break;
        case 21: have_y2 = read_real(y2); break;
        case 31: read_real(z2); break;
        case 40: have_height = read_real(height); break;
        case 50: have_angle = read_real(angle); break;
        case 72: read_int(h_just); break;
        case 73: read_int(v_just); break;
        default: break;
        }
    });
    // Text, position and height are required; rotation and alignment point are optional, and their
    // marks steer the choices below.
    if (failed || !have_text || !have_x || !have_y || !have_height) return;
    const dxf_ocs ocs = dxf_ocs::of(extrusion[0], extrusion[1], extrusion[2]);
    if (!ocs.identity) {
        // The points and the rotation in world coordinates.
        const xy_point p = ocs.world(x, y, z), p2 = ocs.world(x2, y2, z2);
        x = p.x, y = p.y, x2 = p2.x, y2 = p2.y;
        const double a = angle * dxf_pi / 180;
        // The rotation is carried over as a unit vector. With the extrusion (0, 0, -1) a text at
        // angle 0 points to (-1, 0), which gives 180 degrees.
        const xy_point d = ocs.world_direction(std::cos(a), std::sin(a));
        angle = std::atan2(d.y, d.x) * 180 / dxf_pi;
        have_angle = true;
    }
    const double plot_height = 2 * height;
    const bool have_alignment = have_x2 || have_y2;
    double ax = x, ay = y;
    // The text record holds left, centre and right, over a top, middle or
    // base line. Aligned (3) and fit (5) texts run from the first point to
    // the alignment point: centred between them, along them, on the base
    // line. A middle text (4) is centred on the alignment point both ways.
    if (h_just == 3 || h_just == 5) {
        h_just = 1;
        v_just = 0;
        if (have_alignment) {
            // Aligned text from (0, 0) to (4, 4) is anchored at (2, 2) with an angle of 45. If the
            // points coincide, the angle given in the file stays in use.
            ax = (x + x2) / 2, ay = (y + y2) / 2;
            if (std::fabs(x2 - x) > dxf_same || std::fabs(y2 - y) > dxf_same) {
                angle = std::atan2(y2 - y, x2 - x) * 180 / dxf_pi;
                have_angle = true;
            }
        }
    } else {
        if (h_just == 4) {
            h_just = 1;
            v_just = 2;
        } else if (h_just < 0 || h_just > 2) {
            // An unknown horizontal code falls back to left.
            h_just = 0;
        }
        // The alignment point anchors a justified text.
        if (have_alignment && (h_just != 0 || v_just != 0)) ax = x2, ay = y2;
    }
    double bearing = 90;
    if (have_angle) {
        // DXF angles run counter-clockwise from the x axis and bearings clockwise from north, so
        // an angle of 30 is a bearing of 60.
        bearing = 90 - angle;
        // Bearings in this range would read from right to left, so the text is turned by half a
        // turn. Left justified text then has to end at its anchor: angle 180 gives -90, which
        // becomes 90, and justification 0 becomes 2.
        if (bearing > -180 && bearing < 0) {
            bearing += 180;
            if (h_just == 0) h_just = 2;
            else if (h_just == 2) h_just = 1;
        }
    } else if (have_alignment) {
        // Without a rotation group the direction from the first point to the alignment point gives
        // the bearing; if they coincide, 90 stays, which is horizontal.
        ax = x2, ay = y2;
        if (std::fabs(x2 - x) > dxf_same || std::fabs(y2 - y) > dxf_same)
            bearing = azimuth_between_points(x, y, x2, y2);
    }
    // The label's codes count downwards from the top: 0 top, 1 middle, 2 base. DXF counts upwards,
    // so its 3 (top) becomes 0.
    int32_t v_code = 2;
    switch (v_just) {
    case 2: v_code = 1; break;
    case 3: v_code = 0; break;
    default: break;  // base line and bottom, and codes the format lacks
    }
    plot_->write_label(layer, h_just, ax, ay, bearing, plot_height, v_code, colour, false, dxf_plot_white, text);
}

// Joins the text chunks, works out bearing, attachment and the step between lines, and then writes
// one label for each line of the text.
void TDxf_Reader::read_mtext()
{
    std::string text;
    double x = 0, y = 0, dx = 0, dy = 0, height = 0, angle = 0;
    bool have_text = false, have_x = false, have_y = false, have_height = false, have_angle = false;
    bool have_direction = false;
    // From group 101 on, an embedded object (release 2018) repeats the
    // entity's point, direction and sizes for its columns: the entity's
    // own are those before it.
    bool embedded = false;
    int32_t attachment = 1, layer = 0, colour = 0;
    entity_groups([&] {
        if (code_ == 101) embedded = true;
        if (embedded && code_ != 1 && code_ != 3 && code_ != 8 && code_ != 62) return;
        switch (code_) {
        case 8: layer = LayerOf(value_); break;
        case 62: colour = colour_of_index(value_); break;
        case 1:
        case 3:
            // Long texts arrive in several chunks, which are joined in file order. Each gives at
            // most 255 characters, and the whole is cut at 4095.
            if (text.size() < 4095) text += value_.substr(0, 255);
            if (text.size() > 4095) text.resize(4095);
            have_text = true;
            break;
        case 10: have_x = read_real(x); break;
        case 20: have_y = read_real(y); break;
        case 11:
            if (read_real(dx)) have_direction = true;
            break;
        case 21:
            if (read_real(dy)) have_direction = true;
            break;
        case 40: have_height = read_real(height); break;
        case 50: have_angle = read_real(angle); break;
        case 71: read_int(attachment); break;
        default: break;
        }
    });
    if (failed || !have_text || !have_x || !have_y || !have_height) return;
    double bearing = 90;
    // A direction vector takes precedence over a rotation angle, whichever of them came first in
    // the file.
    if (have_direction) bearing = azimuth_from_deltas(dx, dy);
    else if (have_angle) bearing = 90 - angle;
    if (!have_direction && bearing > -180 && bearing < 0) {
        bearing += 180;
        if (attachment >= 1 && attachment <= 3) attachment += 6;
        else if (attachment >= 7 && attachment <= 9) attachment -= 6;
    }
    int32_t h_code = 0, v_code = 0;
    // The nine attachment points are numbered by rows from the top left: 6 gives column 5 % 3 = 2
    // and row 5 / 3 = 1, right and middle. A number outside 1 to 9 is treated like 1.
    if (attachment >= 1 && attachment <= 9) {
        h_code = (attachment - 1) % 3;
        v_code = (attachment - 1) / 3;
    }
    double step_x, step_y;
    if (have_direction) {
        // The direction turned a quarter clockwise, which leads to the line below: direction (1,
        // 0) with height 2 steps by (0, -2). The step also scales with the vector, so it equals
        // the height for a unit vector.
        step_x = height * dy;
        step_y = -height * dx;
    } else if (bearing == 90 || bearing == 180) {
        step_x = 0;
        step_y = -height;
    } else if (bearing == 0) {
        step_x = height;
        step_y = 0;
    } else {
        // The same step from the bearing: for 60 degrees and height 2 it is about (1, -1.73), at
        // right angles to text that rises by 30 degrees.
        const double b = bearing * dxf_pi / 180;
        step_x = height * std::cos(b);
        step_y = -height * std::sin(b);
    }
    double px = x, py = y;
    size_t from = 0;
    while (from <= text.size()) {
        size_t end = text.find("\\P", from);
        if (end == std::string::npos) end = text.size();
        // Behind the last line the next start is set past the end, which stops the loop; otherwise
        // it skips the two characters of the break. In "A\PB" the first line ends at 1 and the
        // second starts at 3.
        size_t next = end == text.size() ? text.size() + 1 : end + 2;
        // A line longer than 255 characters is cut, and its remainder goes on as a further line.
        if (end - from > 255) {
            end = from + 255;
            next = end;
        }
        const std::string line = text.substr(from, end - from);
        if (!line.empty())
            plot_->write_label(layer, h_code, px, py, bearing, height, v_code, colour, false, dxf_plot_white, line);
        // Taken for empty lines too, so blank lines in the text keep their space although they
        // write no label.
        px += step_x;
        py += step_y;
        from = next;
        // A break at the very end of the text starts no further line.
        if (from == text.size()) break;
    }
}

// DXFIMPORT

io_result<std::string> import_dxf_file(const dxf_import_options& options, run_context& context)
{
    // Paired with end_busy below, which is reached after a std::exception as well because the
    // catch does not rethrow.
    begin_busy();
    std::string result;
    try {
        // Lives inside the try block, so an exception destroys it, and with it the half-written
        // plot, before the catch runs.
        TDxf_Reader reader(context);
        reader.dxf_layers = options.dxf_layers;
        reader.show_warnings = options.show_warnings;
        reader.Open(options.dxf_file);
        // Set before Convert, which creates the plot under this name. Without a name in the
        // options the temporary one stays and is returned.
        if (!options.plot_file.empty()) reader.output_file = options.plot_file;
        reader.Convert();
        reader.Close();
        // An empty result stands for failure from here on, so the name is taken over only after a
        // good conversion.
        if (!reader.failed) result = reader.output_file;
    } catch (const std::exception& e) {
        // A missing pattern or symbol library, or a plot that cannot be
        // written.
        context.error(e.what());
        result.clear();
    }
    end_busy();
    // By now the reader or the catch above has told the reason through the context.
    if (result.empty()) return told_failure();
    return result;
}

std::string import_dxf_file(const std::string& dxf_file, const std::string& plot_file)
{
    // The stored options supply the layer and warning settings; only the two file names come from
    // the caller.
    dxf_import_options options = read_dxf_import_options();
    options.dxf_file = dxf_file;
    options.plot_file = plot_file;
    const io_result<std::string> plot = import_dxf_file(options, program_run_context());
    status_done();
    return plot.value;
}
