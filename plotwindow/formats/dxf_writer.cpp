/*
 * Replays a plot as the text of a DXF drawing. export_plot_to_dxf drives one writer in a fixed
 * order: BeginDrawing opens the plot, settles scales and sizes and writes the sections before the
 * entities, replay calls the draw_ overrides, and EndDrawing finishes the file. The overrides
 * depend on the scales BeginDrawing set, so they must not run before it. Their output goes through
 * group, which collects code and value lines in buffer_, and flush moves these to the temporary
 * file. A failed write is only remembered there and becomes an error in EndDrawing.
 */
#include "plotwindow/formats/dxf_writer.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <type_traits>

#include "core/error_object.h"
#include "core/error_report.h"
#include "core/general_routines.h"
#include "core/global_obj.h"
#include "core/run_context.h"
#include "core/status.h"
#include "plotfile/pattern_library.h"
#include "plotfile/plot_services.h"
#include "plotfile/polygon_triangulation.h"
#include "plotfile/symbol_library.h"

namespace {

constexpr int32_t dxf_white = 16777215;

// a * b / c rounded to the nearest, halves away from zero.
int dxf_mul_div(int a, int b, int c)
{
    if (c == 0) return -1;
    const int64_t product = int64_t(a) * b;
    int64_t q = product / c;
    const int64_t r = product % c;
    // The division truncates towards zero, so a remainder of at least half the divisor moves q one
    // step away from zero: 7/2 gives 3 remainder 1 and becomes 4, -7/2 becomes -4.
    if (2 * (r < 0 ? -r : r) >= (c < 0 ? -int64_t(c) : int64_t(c))) q += ((product < 0) != (c < 0)) ? -1 : 1;
    return static_cast<int>(q);
}

// In a DXF text a caret introduces a control character, and a caret followed by a blank stands for
// the caret itself, so A^B is written as A^ B.
std::string dxf_caret_escaped(const std::string& text)
{
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        out += c;
        if (c == '^') out += ' ';
    }
    return out;
}

// A group value is one line: line breaks inside a text would start a
// new group.
std::string dxf_one_line(const std::string& text)
{
    std::string out = text;
    for (char& c : out)
        if (c == '\r' || c == '\n') c = ' ';
    return out;
}

// The names must match those in the LTYPE table of BeginDrawing, since a POLYLINE refers to its
// line type by name.
const char* dxf_line_type_name(uint8_t style)
{
    switch (style) {
    case 1: return "DASHED";
    case 2: return "DOTTED";
    case 3: return "DASHDOT";
    case 4: return "DOTDASHDOT";
    default: return "CONTINUOUS";
    }
}

} // namespace

// Works out hue, saturation and value and picks the nearest of 24 palette hues, 15 degrees apart
// from index 10 on. Pure red has hue 0 and gives 10, green has hue 120 and gives 90, blue has hue
// 240 and gives 170. Dark or nearly grey colours have no usable hue and take 7.
int TDXF_Obj::colour_index(int32_t colour)
{
    const int r = colour & 255, g = (colour >> 8) & 255, b = (colour >> 16) & 255;
    const int v = std::max({r, g, b});
    const int d = v - std::min({r, g, b});
    const int s = v == 0 ? 0 : dxf_mul_div(d, 255, v);
    int h = 0;
    if (s != 0) {
        if (r == v) h = dxf_mul_div(g - b, 60, d);
        else if (g == v) h = dxf_mul_div(b - r, 60, d) + 120;
        else h = dxf_mul_div(r - g, 60, d) + 240;
        if (h < 0) h += 360;
    }
    if (v < 70 || s <= 9) return 7;
    // Hue 353 gives about 23.5, rounded to 24, and the remainder brings it back to 0, the reds.
    // Saturation below 128 takes the odd index, the paler form of the hue.
    const int k = static_cast<int>(std::nearbyint(h * 2.0 / 30.0)) % 24;
    return 10 * k + 10 + (s < 128 ? 1 : 0);
}

// to_chars ignores the locale, so the decimal point stays a point. Its exponent has two or three
// digits and is rewritten with four: 12.5 comes out as 1.25000000000000e+01 and is returned as
// 1.25000000000000E+0001 after a leading blank.
std::string TDXF_Obj::real_text(double value)
{
    if (!std::isfinite(value)) value = 0;
    char digits[64];
    const auto result = std::to_chars(digits, digits + sizeof digits, value, std::chars_format::scientific, 14);
    std::string text(digits, result.ptr);  // [-]d.ddddddddddddddde[+-]xx
    const bool negative = !text.empty() && text[0] == '-';
    if (negative) text.erase(0, 1);
    const size_t e = text.find('e');
    const std::string mantissa = text.substr(0, e);
    const int exponent = std::atoi(text.c_str() + e + 1);
    char exp_text[16];
    std::snprintf(exp_text, sizeof exp_text, "%c%04d", exponent < 0 ? '-' : '+', std::abs(exponent));
    return std::string(negative ? "-" : " ") + mantissa + "E" + exp_text;
}

TDXF_Obj::TDXF_Obj(const dxf_export_options& o, run_context& context)
    : g_primal_object(o.tables.pattern_table, o.tables.symbol_table), context_(&context)
{
    input_file = o.input_file;
    output_file = o.output_file;
    rescale = o.rescale;
    horizontal_scale = o.horizontal_scale;
    vertical_scale = o.vertical_scale;
    x_origin = o.x_origin;
    y_origin = o.y_origin;
    exaggeration = o.exaggeration;
    export_elevations = o.export_elevations;
    default_elevation = o.default_elevation;
    layer_mode = o.layer_mode;
    layer_name = o.layer_name;
    root_name = o.root_name;
    export_comments = o.export_comments;
    export_extents = o.export_extents;
    // The kinds are copied by index, so the options must hold them in the order of the kind
    // enumeration; the assertion catches only a difference in number.
    static_assert(std::extent_v<decltype(dxf_export_options::kinds)> == kind_count);
    for (int k = 0; k < kind_count; ++k) {
        export_kind[k] = o.kinds[k].exported;
        kind_layer[k] = o.kinds[k].layer;
    }
    const std::string folder = project_folder();
    if (!folder.empty()) std::ofstream((std::filesystem::path(folder) / "DXF Errors.Txt").string(), std::ios::trunc);
}

TDXF_Obj::TDXF_Obj() : TDXF_Obj(read_dxf_export_options(), program_run_context()) {}

// A drawing that was begun but not ended (the replay raised) is
// abandoned: its temporary is removed and an older drawing stays.
TDXF_Obj::~TDXF_Obj()
{
    // file_ is set only between the open in BeginDrawing and the close in EndDrawing, so a
    // finished drawing is left alone. Text still in buffer_ is dropped.
    if (file_ == nullptr) return;
    std::fclose(file_);
    file_ = nullptr;
    replacement_.reset();
}

// Without force, writes only once a mebibyte has gathered, so small groups do not each cost a file
// write. The buffer is cleared even after a short write: memory stays bounded, and write_failed_
// makes EndDrawing refuse the result.
void TDXF_Obj::flush(bool force)
{
    if (file_ == nullptr || (!force && buffer_.size() < (1u << 20))) return;
    if (!buffer_.empty() && std::fwrite(buffer_.data(), 1, buffer_.size(), file_) != buffer_.size())
        write_failed_ = true;
    buffer_.clear();
}

// A DXF file is a sequence of pairs, the group code on one line and its value on the next. The
// value is written as it stands, so callers must keep line breaks out of it.
void TDXF_Obj::group(int code, const std::string& value)
{
    char code_text[16];
    const auto r = std::to_chars(code_text, code_text + sizeof code_text, code);
    buffer_.append(code_text, r.ptr);
    buffer_ += '\n';
    buffer_ += value;
    buffer_ += '\n';
    flush(false);
}

void TDXF_Obj::group(int code, int value) { group(code, std::to_string(value)); }
void TDXF_Obj::real(int code, double value) { group(code, real_text(value)); }

void TDXF_Obj::elevation(int code, double z)
{
    if (export_elevations) real(code, z);
}

void TDXF_Obj::comment(const std::string& text)
{
    if (!export_comments) return;
    std::string line = "--- " + text + " ";
    if (line.size() < 80) line.append(80 - line.size(), '-');
    group(999, line);
}

// Mode 0 puts everything on one layer, mode 1 splits by kind, and otherwise the plot's own layer
// name is used. The first recorded layer with the id wins; an id draw_layer did not record falls
// to layer 0.
std::string TDXF_Obj::layer_of(kind k, int32_t layer_id) const
{
    if (layer_mode == 0) return layer_name;
    if (layer_mode == 1) return root_name + "-" + kind_layer[k];
    for (const auto& [name, id] : plot_layers_)
        if (id == layer_id) return name;
    return "0";
}

io_error TDXF_Obj::BeginDrawing()
{
    file_name = input_file;
    if (io_error failure = open_plot(input_file)) return failure;
    // Positions are divided by the scale and then shifted: with a horizontal scale of 100 and an
    // origin of 50, x = 200 is written as 52. The factors are for sizes, which must not take the
    // origin.
    if (rescale) {
        h_scale_ = horizontal_scale;
        v_scale_ = vertical_scale;
        x_origin_ = x_origin;
        y_origin_ = y_origin;
        h_factor_ = 1 / horizontal_scale;
        v_factor_ = 1 / vertical_scale;
    } else {
        h_scale_ = 1;
        // An exaggeration of 10 makes v_scale_ 0.1, so y = 3 is written as 30. v_factor_ stays 1,
        // so text heights are not stretched along with the positions.
        v_scale_ = 1 / exaggeration;
        x_origin_ = 0;
        y_origin_ = 0;
        h_factor_ = 1;
        v_factor_ = 1;
    }
    // x_group and y_group divide by these scales, so zero and NaN are refused here, before a file
    // is created.
    if (!std::isfinite(1 / h_scale_) || !std::isfinite(1 / v_scale_) || h_scale_ == 0 || v_scale_ == 0)
        return {io_error_code::bad_format, "The DXF scales of " + input_file + " must not be zero."};
    plot_width_ = extents.x_max - extents.x_min;
    plot_height_ = extents.y_max - extents.y_min;
    width_unit_ = plot_width_ * h_factor_ / 8;
    // A tenth of the drawing's width, so dashes keep their proportion to the plot: a width of 1000
    // gives 100, and DASHED gets a dash of 12.5 and a gap of 6.25. Negative elements are gaps.
    pattern_unit_ = h_factor_ * plot_width_ * 0.1;
    context_->status("Creating " + output_file + " ...");

    replacement_.emplace(output_file);
    if (replacement_->ready()) file_ = std::fopen(replacement_->temporary().c_str(), "wb");
    // file_ stays null both when the temporary was not ready and when it could not be opened, so
    // one test covers both cases.
    if (file_ == nullptr) {
        replacement_.reset();
        return {io_error_code::cannot_open, "Cannot create the DXF file " + output_file + "."};
    }
    write_failed_ = false;

    comment("HEADER SECTION");
    group(0, "SECTION");
    group(2, "HEADER");
    if (export_extents) {
        group(9, "$EXTMIN");
        x_group(10, extents.x_min);
        y_group(20, extents.y_min);
        group(9, "$EXTMAX");
        x_group(10, extents.x_max);
        y_group(20, extents.y_max);
        group(9, "$LIMMIN");
        x_group(10, extents.x_min);
        y_group(20, extents.y_min);
        group(9, "$LIMMAX");
        x_group(10, extents.x_max);
        y_group(20, extents.y_max);
    }
    group(0, "ENDSEC");

    comment("TABLES SECTION");
    group(0, "SECTION");
    group(2, "TABLES");
    group(0, "TABLE");
    group(2, "LAYER");
    group(70, 2);
    auto layer_entry = [this](const std::string& name) {
        group(0, "LAYER");
        group(2, name);
        group(62, 7);
        group(6, "CONTINUOUS");
        group(70, 0);
    };
    if (layer_mode == 0) layer_entry(layer_name);
    else if (layer_mode == 1)
        for (int k = 0; k < kind_count; ++k)
            if (export_kind[k]) layer_entry(root_name + "-" + kind_layer[k]);
    group(0, "ENDTAB");

    group(0, "TABLE");
    group(2, "STYLE");
    group(70, 1);
    group(0, "STYLE");
    group(2, "TXT");
    group(70, 0);
    real(40, plot_height_ * 0.02);
    real(41, 1.0);
    real(50, 0.0);
    group(71, 0);
    real(42, 0.2);
    group(3, "TXT");
    group(4, "");
    group(0, "ENDTAB");

    group(0, "TABLE");
    group(2, "LTYPE");
    group(70, 3);
    struct ltype {
        const char* name;
        double total;
        std::vector<double> elements;
    };
    const ltype ltypes[] = {
        {"DASHED", 0.1875, {0.125, -0.0625}},
        {"DASHDOT", 0.14, {0.125, -0.05, 0.005, -0.05}},
        {"DOTDASHDOT", 0.24, {0.005, -0.05, 0.125, -0.05, 0.005, -0.05}},
        {"DOTTED", 0.055, {0.005, -0.05}},
    };
    for (const ltype& t : ltypes) {
        group(0, "LTYPE");
        group(2, t.name);
        group(70, 64);
        group(3, t.name);
        group(72, 65);
        group(73, static_cast<int>(t.elements.size()));
        real(40, t.total * pattern_unit_);
        for (double e : t.elements) real(49, e * pattern_unit_);
    }
    group(0, "ENDTAB");
    group(0, "ENDSEC");

    comment("BLOCKS SECTION");
    group(0, "SECTION");
    group(2, "BLOCKS");
    group(0, "ENDSEC");

    group(0, "SECTION");
    comment("ENTITIES SECTION");
    group(2, "ENTITIES");
    return {};
}

io_error TDXF_Obj::EndDrawing()
{
    if (file_ == nullptr) return {};
    group(0, "ENDSEC");
    group(0, "EOF");
    flush(true);
    const bool closed = std::fclose(file_) == 0;
    file_ = nullptr;
    // commit runs only when the writes and the close succeeded, and an empty text from it means
    // success.
    const std::string why = write_failed_ || !closed ? std::string("the writing failed") : replacement_->commit();
    replacement_.reset();
    if (!why.empty()) return {io_error_code::cannot_write, "Cannot write the DXF file " + output_file + ". " + why};
    return {};
}

// Entities

void TDXF_Obj::polyline_header(const std::string& layer, const TLineTypeRec& type, bool closed, double z)
{
    group(0, "POLYLINE");
    group(8, layer);
    group(62, colour_index(type.colour));
    real(10, 0.0);
    real(20, 0.0);
    // Flag 1 closes the polyline; 128 runs the dash pattern on through the vertices instead of
    // restarting it at each one.
    group(70, closed ? 129 : 128);
    elevation(30, z);
    group(6, dxf_line_type_name(type.style));
    // Pens of width 0 or 1 get zero width. At 96 pixels per inch and a drawing 800 units wide,
    // width_unit_ is 100 and a pen of 4 gives 4 * 100 / 192, about 2.08.
    const double width = type.width > 1 ? type.width * width_unit_ / (2.0 * screen_pixels_per_inch()) : 0.0;
    real(40, width);
    real(41, width);
    // Announces that VERTEX entities follow, so a caller must write them and then a SEQEND.
    group(66, 1);
}

void TDXF_Obj::vertex(const std::string& layer, double x, double y, double z)
{
    group(0, "VERTEX");
    group(8, layer);
    x_group(10, x);
    y_group(20, y);
    elevation(30, z);
}

void TDXF_Obj::segment(const std::string& layer, const std::string& vertex_layer, const TLineTypeRec& type, double x1,
                       double y1, double x2, double y2, double z)
{
    polyline_header(layer, type, false, z);
    vertex(vertex_layer, x1, y1, z);
    vertex(vertex_layer, x2, y2, z);
    group(0, "SEQEND");
}

void TDXF_Obj::draw_layer(const std::string& name, bool visible, uint8_t, int32_t id)
{
    if (visible) plot_layers_.emplace_back(name, id);
}

void TDXF_Obj::draw_circle(int32_t layer, const xy_point& centre, const circle_fields& circle, int32_t fill_colour)
{
    if (!exported(arcs)) return;
    const std::string name = layer_of(arcs, layer);
    const double r = circle.Radius;
    // A filled circle becomes a closed polyline of two half circles whose width covers the disc.
    // For r = 10 the vertices lie at -5 and 5 from the centre, the path has radius 5, and its
    // width of 10 reaches from the centre to the rim.
    if (circle.Filled) {
        group(0, "POLYLINE");
        group(8, name);
        group(62, colour_index(fill_colour));
        real(10, 0.0);
        real(20, 0.0);
        group(70, 1);
        real(40, r / h_scale_);
        real(41, r / h_scale_);
        group(66, 1);
        for (double dx : {-r / 2, r / 2}) {
            vertex(layer_of(polylines, layer), centre.x + dx, centre.y, default_elevation);
            // The bulge belongs to the vertex just written, whose groups run on until the next
            // code 0; a bulge of 1 is a half circle.
            real(42, 1.0);
        }
        group(0, "SEQEND");
    } else {
        group(0, "CIRCLE");
        group(8, name);
        group(62, colour_index(circle.BorderStyle.colour));
        x_group(10, centre.x);
        y_group(20, centre.y);
        elevation(30, default_elevation);
        group(6, "CONTINUOUS");
        // The radius uses the horizontal scale alone, so a circle stays round under vertical
        // exaggeration and only its centre moves.
        real(40, r / h_scale_);
        real(39, circle.BorderStyle.width > 1 ? pattern_unit_ * 0.01 : 0.0);
    }
}

void TDXF_Obj::draw_line(int32_t layer, const TLineTypeRec& line_type, double x1, double y1, double x2, double y2)
{
    if (!exported(lines)) return;
    segment(layer_of(lines, layer), layer_of(polylines, layer), line_type, x1, y1, x2, y2, default_elevation);
}

void TDXF_Obj::draw_polyfill(int32_t layer, const TLineTypeRec& outline_type, const polyfill_fields& fill)
{
    if (!exported(patterns_kind) || points.Count() == 0) return;
    std::vector<xy_point> polygon(static_cast<size_t>(points.Count()));
    for (size_t i = 0; i < polygon.size(); ++i) polygon[i] = points.Get(static_cast<int64_t>(i));
    comment("POLYFILL");
    if (fill.FillBackground) {
        const size_t n = polygon.size();
        if (n == 3) {
            draw_triangle_fill(fill.BackgroundColour, layer, polygon[0].x, polygon[0].y, polygon[1].x, polygon[1].y,
                               polygon[2].x, polygon[2].y);
        } else if (n == 4) {
            draw_quad_fill(fill.BackgroundColour, layer, polygon[0].x, polygon[0].y, polygon[1].x, polygon[1].y,
                           polygon[2].x, polygon[2].y, polygon[3].x, polygon[3].y);
        } else if (n > 4) {
            TfTriList triangles;
            TfPolyToTri().Triangulate(polygon, triangles);
            for (size_t i = 0; i + 2 < triangles.size(); i += 3)
                draw_triangle_fill(fill.BackgroundColour, layer, triangles[i].x, triangles[i].y, triangles[i + 1].x,
                                   triangles[i + 1].y, triangles[i + 2].x, triangles[i + 2].y);
        }
    }
    const std::string line_layer = layer_of(polylines, layer);
    if (fill.PatternFill)
        hatch(layer_mode == 2 ? line_layer : layer_of(patterns_kind, layer), line_layer, fill, polygon);
    if (fill.Border) {
        polyline_header(line_layer, outline_type, true, 0.0);
        for (const xy_point& p : polygon) vertex(line_layer, p.x, p.y, 0.0);
        group(0, "SEQEND");
    }
}

void TDXF_Obj::hatch(const std::string& layer, const std::string& vertex_layer, const polyfill_fields& fill,
                     const std::vector<xy_point>& polygon)
{
    const double diagonal = std::hypot(plot_width_, plot_height_);
    // Pattern units follow the plot's diagonal: PatternSize 5 on a diagonal of 1000 gives cw = 10.
    // Without rescaling, y_group multiplies heights by the exaggeration, so ch is divided by it
    // first: at 10, ch is 1 and is written as 10, which keeps the pattern's shape.
    const double cw = fill.PatternSize * 0.002 * diagonal;
    const double ch = cw / exaggeration;
    double lo_x = polygon[0].x, hi_x = lo_x, lo_y = polygon[0].y, hi_y = lo_y;
    double area2 = 0;
    for (size_t i = 0; i < polygon.size(); ++i) {
        const xy_point& a = polygon[i];
        const xy_point& b = polygon[(i + 1) % polygon.size()];
        area2 += a.x * b.y - b.x * a.y;
        lo_x = std::min(lo_x, a.x), hi_x = std::max(hi_x, a.x);
        lo_y = std::min(lo_y, a.y), hi_y = std::max(hi_y, a.y);
    }
    // A polygon with less area than one cw by ch unit gets no hatch. The negated comparison also
    // turns away a NaN area, which a plain less-than would let through.
    if (!(std::fabs(area2) / 2 >= cw * ch) || fill.PatternNumber < 0 || fill.PatternNumber > 250) return;
    this->patterns().load_pattern(fill.PatternNumber);
    const TPatternRec& pattern = this->patterns().pattern;
    if (pattern.segment_count == 0) return;
    const double step_x = pattern.cell_width * cw, step_y = pattern.cell_height * ch;
    if (!(step_x > 0) || !(step_y > 0)) return;
    // A pattern far finer than the polygon would write without end; such
    // a hatch is given up as the canvas gives it up.
    const double cells = ((hi_x - lo_x) / step_x + 2) * ((hi_y - lo_y) / step_y + 2);
    if (!(cells * pattern.segment_count * static_cast<double>(polygon.size()) < 5e8)) return;
    const int count = std::min<int>(pattern.segment_count, library_max_segments);
    TxyList ring;
    for (const xy_point& p : polygon) ring.Add(p);
    ring.RecomputeRanges();
    // Counted steps: at coordinates far larger than a step, adding the
    // step would not move on.
    const double y0 = lo_y - 0.51 * step_y, x0 = lo_x - 0.51 * step_x;
    // The grid starts just over half a cell outside the lower bounds. With lo_x = 0, hi_x = 10 and
    // a step of 4, x0 is -2.04 and there are 4 columns, at -2.04, 1.96, 5.96 and 9.96.
    const int64_t rows = static_cast<int64_t>(std::floor((hi_y - y0) / step_y)) + 1;
    const int64_t columns = static_cast<int64_t>(std::floor((hi_x - x0) / step_x)) + 1;
    for (int64_t row = 0; row < rows; ++row)
        for (int64_t column = 0; column < columns; ++column)
            for (int i = 0; i < count; ++i) {
                const double x = x0 + column * step_x, y = y0 + row * step_y;
                const TSegmentRec& s = pattern.segments[i];
                xy_point a{x + cw * s.x1, y + ch * s.y1}, b{x + cw * s.x2, y + ch * s.y2};
                if (ring.ClipSegment(a, b))
                    segment(layer, vertex_layer, fill.PatternLineType, a.x, a.y, b.x, b.y, 0.0);
            }
}

void TDXF_Obj::draw_polyline(int32_t layer, const TLineTypeRec& line_type, const polyline_fields& line)
{
    if (!exported(polylines)) return;
    // Copied before the base-class call, so nothing that call does to points can change the
    // vertices written here.
    std::vector<xy_point> vertices(static_cast<size_t>(points.Count()));
    for (size_t i = 0; i < vertices.size(); ++i) vertices[i] = points.Get(static_cast<int64_t>(i));
    // Captions and appendage symbols reach the other sinks.
    g_primal_object::draw_polyline(layer, line_type, line);
    if (vertices.size() < 2) return;
    const std::string name = layer_of(polylines, layer);
    polyline_header(name, line_type, false, line.Z);
    for (const xy_point& p : vertices) vertex(name, p.x, p.y, line.Z);
    group(0, "SEQEND");
}

void TDXF_Obj::draw_quad_fill(int32_t colour, int32_t layer, double x1, double y1, double x2, double y2, double x3,
                              double y3, double x4, double y4)
{
    if (!exported(solids) || colour == dxf_white) return;
    // The four triangles meet at the mean of the corners, (2,1) for (0,0), (4,0), (4,2) and (0,2),
    // so the corners must come in order around the outline.
    const double cx = (x1 + x2 + x3 + x4) / 4, cy = (y1 + y2 + y3 + y4) / 4;
    draw_triangle_fill(colour, layer, x1, y1, x2, y2, cx, cy);
    draw_triangle_fill(colour, layer, x2, y2, x3, y3, cx, cy);
    draw_triangle_fill(colour, layer, x3, y3, x4, y4, cx, cy);
    draw_triangle_fill(colour, layer, x4, y4, x1, y1, cx, cy);
}

void TDXF_Obj::draw_symbol(int32_t layer, const TLineTypeRec& line_type, double x, double y, int32_t number,
                           double width, double height, double, bool)
{
    if (!exported(symbols_kind) || number < 0 || number > symbol_library_max_number) return;
    comment("SYMBOL");
    // A symbol number is loaded once per writer and copied into the map, so later loads cannot
    // change it.
    auto found = symbol_cache_.find(number);
    if (found == symbol_cache_.end()) {
        this->symbols().load_symbol(number);
        found = symbol_cache_.emplace(number, this->symbols().symbol).first;
    }
    const TSymbolRec& symbol = found->second;
    const std::string name = layer_of(symbols_kind, layer), vertex_layer = layer_of(polylines, layer);
    const int count = std::min<int>(symbol.segment_count, library_max_segments);
    for (int i = 0; i < count; ++i) {
        const TSegmentRec& s = symbol.segments[i];
        // Symbol coordinates are tenths of the symbol's size: x1 = 5 with a width of 2 lies 1 to
        // the right of x.
        segment(name, vertex_layer, line_type, x + width * s.x1 / 10, y + height * s.y1 / 10, x + width * s.x2 / 10,
                y + height * s.y2 / 10, default_elevation);
    }
}

void TDXF_Obj::draw_text(int32_t layer, int32_t h_align, double x, double y, double height, double angle,
                         int32_t v_align, int32_t colour, bool, int32_t, const std::string& text)
{
    // this-> reaches the kind named text, which the string parameter of that name hides.
    if (!exported(this->text)) return;
    const int bearing = whole_degrees(angle);
    // Turns a bearing, clockwise from north, into the DXF angle, counter-clockwise from east: 0
    // becomes 450 and then 90, 90 becomes 360 and then 0, and 100 stays at 350.
    int a = 450 - bearing;
    if (a >= 360) a = 90 - bearing;
    // In DXF 3 is top, 2 is middle and 0 is the baseline, so v_align values other than 0 and 1
    // mean the baseline.
    const int v = v_align == 0 ? 3 : v_align == 1 ? 2 : 0;
    group(0, "TEXT");
    group(8, layer_of(this->text, layer));
    group(62, colour_index(colour));
    const double mx = x / h_scale_ + x_origin_, my = y / v_scale_ + y_origin_;
    const double radians = a * 3.14159265358979323846 / 180;
    // With any alignment but left on the baseline, DXF places the text by the second point, codes
    // 11 and 21. The first is put one unit back along the text direction: at angle 0, mx - 1.
    if (h_align != 0 || v != 0) {
        real(10, mx - std::cos(radians));
        real(20, my - std::sin(radians));
        elevation(30, default_elevation);
        real(11, mx);
        real(21, my);
        elevation(31, default_elevation);
    } else {
        real(10, mx);
        real(20, my);
        elevation(30, default_elevation);
    }
    real(40, height * v_factor_ / 2);
    group(1, dxf_caret_escaped(dxf_one_line(text)));
    if (a != 0) real(50, a);
    group(72, h_align);
    group(73, v);
}

void TDXF_Obj::draw_triangle_fill(int32_t colour, int32_t layer, double x1, double y1, double x2, double y2, double x3,
                                  double y3)
{
    if (!exported(solids) || colour == dxf_white) return;
    group(0, "SOLID");
    group(8, layer_of(layer_mode == 2 ? polylines : solids, layer));
    group(62, colour_index(colour));
    x_group(10, x1);
    y_group(20, y1);
    elevation(30, default_elevation);
    x_group(11, x2);
    y_group(21, y2);
    elevation(31, default_elevation);
    x_group(12, x3);
    y_group(22, y3);
    elevation(32, default_elevation);
    // A SOLID has four corners; repeating the third as the fourth makes it a triangle.
    x_group(13, x3);
    y_group(23, y3);
    elevation(33, default_elevation);
}

io_error export_plot_to_dxf(const dxf_export_options& options, run_context& context)
{
    begin_busy();
    io_error failure;
    try {
        // The writer lives inside the try block, so its destructor has run before end_busy and
        // before the finished drawing is opened below.
        TDXF_Obj writer(options, context);
        failure = writer.BeginDrawing();
        if (!failure) failure = writer.replay();
        // A drawing cut short is abandoned by the writer's destructor and
        // never reaches the output name.
        if (!failure) failure = writer.EndDrawing();
    } catch (const std::exception& e) {
        failure = {io_error_code::bad_format, e.what()};
    }
    end_busy();
    if (failure) return failure;
    if (options.process_output && plot_hooks().open_document) plot_hooks().open_document(options.output_file);
    return {};
}

void export_plot_to_dxf()
{
    run_context& context = program_run_context();
    const io_error failure = export_plot_to_dxf(read_dxf_export_options(), context);
    status_done();
    context.error(failure);
}
