/*
 * Translates a text file of plot commands into a plot file. compile_kgl opens the reader and the
 * writer, and the compiler's loop takes the first field of a line, matches it to a keyword and
 * hands over to one handler, which reads its arguments and writes one plot item. Handlers share a
 * pen (colour, width, style) that two of the commands change and later items pick up, and they
 * fill the writer's own point, triangle and row lists before the write call that uses them. Each
 * handler leaves the reader on the line where the next command is looked for, unless it has
 * flagged an invalid entry, which ends the loop.
 */
#include "plotwindow/kgl_compiler.h"

#include <cstdio>
#include <filesystem>
#include <stdexcept>
#include <string_view>
#include <system_error>

#include "core/error_object.h"
#include "core/geometry.h"
#include "core/global_obj.h"
#include "core/run_context.h"
#include "core/settings_store.h"
#include "core/status.h"
#include "core/text_file_reader.h"
#include "plotfile/compound_writer.h"

namespace {

enum class kgl_keyword {
    circle, color, color_legend, grid, label, line, linestyle, lith_legend, polyfill, polygon, polyline, quadfill,
    raster, scalebar, strat_legend, symbol, text_table, tricolor, trifill, none
};

// In the order they are tested: the first keyword the field begins with
// wins. COLOR_LEGEND is tested without its colon.
struct kgl_keyword_entry {
    const char* text;
    kgl_keyword keyword;
};
// The colon keeps similar keywords apart whatever their order: "COLOR_LEGEND" does not begin with
// "COLOR:" because its sixth character is '_', and "LINESTYLE:" does not begin with "LINE:". A new
// entry without a colon must stand after any longer keyword that it is a prefix of.
constexpr kgl_keyword_entry kgl_keyword_table[] = {
    {"CIRCLE:", kgl_keyword::circle},
    {"COLOR:", kgl_keyword::color},
    {"COLOR_LEGEND", kgl_keyword::color_legend},
    {"GRID:", kgl_keyword::grid},
    {"LABEL:", kgl_keyword::label},
    {"LINE:", kgl_keyword::line},
    {"LINESTYLE:", kgl_keyword::linestyle},
    {"LITH_LEGEND:", kgl_keyword::lith_legend},
    {"POLYFILL:", kgl_keyword::polyfill},
    {"POLYGON:", kgl_keyword::polygon},
    {"POLYLINE:", kgl_keyword::polyline},
    {"QUADFILL:", kgl_keyword::quadfill},
    {"RASTER:", kgl_keyword::raster},
    {"SCALEBAR:", kgl_keyword::scalebar},
    {"STRAT_LEGEND:", kgl_keyword::strat_legend},
    {"SYMBOL:", kgl_keyword::symbol},
    {"TEXT_TABLE:", kgl_keyword::text_table},
    {"TRICOLOR:", kgl_keyword::tricolor},
    {"TRIFILL:", kgl_keyword::trifill},
};

// The comparison is case-sensitive against upper-case texts, so the field must arrive upper-cased,
// as read_field_upper supplies it. Only the beginning has to match; whatever follows the keyword
// within the field is ignored.
kgl_keyword kgl_keyword_of(const std::string& field)
{
    for (const kgl_keyword_entry& e : kgl_keyword_table)
        if (std::string_view(field).starts_with(e.text)) return e.keyword;
    return kgl_keyword::none;
}

// White and silver have equal red, green and blue parts (0xFFFFFF and 0xC0C0C0), so they read the
// same in either byte order.
constexpr int32_t kgl_white = 16777215;
constexpr int32_t kgl_silver = 12632256;
constexpr uint8_t kgl_style_solid = 0;

// The first count characters (UTF-8 sequences) of the text.
std::string kgl_first_characters(std::string_view text, size_t count)
{
    size_t at = 0;
    for (size_t n = 0; at < text.size() && n < count; ++n) {
        // Takes one byte, then its continuation bytes (10xxxxxx), so a cut never falls inside a
        // character. For "aéb" (bytes 61 C3 A9 62) and a count of 2, the first round stops at 1,
        // the second steps to 2 and over A9 to 3, and three bytes are returned.
        ++at;
        while (at < text.size() && (static_cast<unsigned char>(text[at]) & 0xC0) == 0x80) ++at;
    }
    return std::string(text.substr(0, at));
}

std::string kgl_without_leading_blanks(std::string_view text)
{
    // Only spaces count as blanks here: a leading tab stays. A text of nothing but spaces becomes
    // empty.
    const size_t first = text.find_first_not_of(' ');
    return first == std::string_view::npos ? std::string() : std::string(text.substr(first));
}

// Holds references only, so the reader, the writer, the flag and the context must outlive it. The
// flag has to be the same variable that the reader's error callback sets, otherwise bad numbers go
// unnoticed.
class kgl_compiler {
public:
    kgl_compiler(askii_object& reader, g_object& writer, bool& read_failed, run_context& context)
        : reader_(reader), writer_(writer), read_failed_(read_failed), context_(context)
    {
    }

    // The command loop; false when an entry was invalid.
    bool run();
    int32_t line_counter() const { return line_counter_; }

private:
    // Handlers move on through this method rather than calling the reader directly, which keeps
    // the counter in step with the line the reader is on; the error message relies on it.
    void next_line()
    {
        reader_.read_line();
        ++line_counter_;
    }
    // A point list ends at the end of the file, a blank line or a line
    // holding ':' (the next command).
    bool list_ended() const
    {
        const std::string_view line = reader_.current_line();
        return reader_.end_of_file() || line.find_first_not_of(' ') == std::string_view::npos ||
               line.find(':') != std::string_view::npos;
    }
    // The callback only ever sets the flag, so it is cleared before each read. ok is only ever
    // turned false, which lets a caller pass the same variable through several reads and test it
    // once at the end.
    double real(bool& ok)
    {
        read_failed_ = false;
        const double v = reader_.read_real();
        if (read_failed_) ok = false;
        return v;
    }
    // For arguments whose failure does not stop the command: the value read_real returned is used
    // as it is.
    double real()
    {
        bool ignored = true;
        return real(ignored);
    }
    int32_t integer(bool& ok)
    {
        read_failed_ = false;
        const int32_t v = reader_.read_integer();
        if (read_failed_) ok = false;
        return v;
    }
    // The rest of the line as a text argument: leading blanks off, at most
    // 255 characters.
    std::string rest_text(size_t limit = 255)
    {
        // Blanks go before the count, so they do not use up the limit; label() does it the other
        // way round.
        return kgl_first_characters(kgl_without_leading_blanks(reader_.current_line()), limit);
    }
    // Both coordinates are read even when the first fails. On false the point may be half filled
    // and must not be added to a list.
    bool read_vertex(xy_point& p)
    {
        bool ok = true;
        p.x = real(ok);
        p.y = real(ok);
        return ok;
    }
    // A snapshot of the pen at the moment of the call; a later COLOR or LINESTYLE does not alter
    // items already written.
    TLineTypeRec line_type() const { return make_line_type(colour_, width_, style_); }

    void circle();
    void color();
    void color_legend();
    void grid();
    void label();
    void line();
    void linestyle();
    void legend(project_legend which);
    void polyfill();
    void polygon();
    void polyline();
    void quadfill();
    void raster();
    void scalebar();
    void symbol();
    void text_table();
    void tricolor();
    void trifill();

    askii_object& reader_;
    g_object& writer_;
    bool& read_failed_;
    run_context& context_;
    int32_t colour_ = 0;
    int32_t width_ = 1;
    uint8_t style_ = kgl_style_solid;
    int32_t line_counter_ = 0;
    // Set by a handler to end the command loop. The handler must then leave the reader on the
    // offending line, since compile_kgl quotes that line and its number.
    bool error_ = false;
};

bool kgl_compiler::run()
{
    next_line();
    colour_ = 0;
    width_ = 1;
    style_ = kgl_style_solid;
    // The first line is already loaded at this point and is number 1.
    line_counter_ = 1;
    long commands = 0;
    // Every handler has to advance at least one line or set error_, or this loop would not end.
    // Handlers with a list stop on the line that ended it and do not skip it, because it may hold
    // the next command.
    while (!error_ && !reader_.end_of_file()) {
        std::string field;
        reader_.read_field_upper(field);
        // The status line (and the log behind it) hears of the first
        // commands and then of every thousandth, so that a long file does
        // not write a log line per command.
        if (commands < 100 || commands % 1000 == 0) context_.status("Processing " + field);
        ++commands;
        switch (kgl_keyword_of(field)) {
        case kgl_keyword::circle: circle(); break;
        case kgl_keyword::color: color(); break;
        case kgl_keyword::color_legend: color_legend(); break;
        case kgl_keyword::grid: grid(); break;
        case kgl_keyword::label: label(); break;
        case kgl_keyword::line: line(); break;
        case kgl_keyword::linestyle: linestyle(); break;
        case kgl_keyword::lith_legend: legend(project_legend::lithology); break;
        case kgl_keyword::polyfill: polyfill(); break;
        case kgl_keyword::polygon: polygon(); break;
        case kgl_keyword::polyline: polyline(); break;
        case kgl_keyword::quadfill: quadfill(); break;
        case kgl_keyword::raster: raster(); break;
        case kgl_keyword::scalebar: scalebar(); break;
        case kgl_keyword::strat_legend: legend(project_legend::stratigraphy); break;
        case kgl_keyword::symbol: symbol(); break;
        case kgl_keyword::text_table: text_table(); break;
        case kgl_keyword::tricolor: tricolor(); break;
        case kgl_keyword::trifill: trifill(); break;
        // A blank line or an unknown command is skipped without a message and is not an invalid
        // entry.
        case kgl_keyword::none: next_line(); break;
        }
    }
    return !error_;
}

void kgl_compiler::circle()
{
    // Declarators are evaluated from left to right, so the numbers are taken in the order they
    // stand on the line. Calls to real() placed directly among function arguments would have no
    // guaranteed order.
    const double x = real(), y = real(), radius = real();
    circle_fields fields{.Radius = radius, .Filled = false, .Border = true, .BorderStyle = line_type()};
    writer_.write_circle(0, {x, y}, fields, 0, true);
    next_line();
}

void kgl_compiler::color()
{
    std::string field;
    reader_.read_field(field);
    colour_ = colour_from_name(field);
    next_line();
}

// The line supplies the box, the Z range, the interval and the title; the layout is fixed here,
// and borders and ticks use the default line type, not the current pen.
void kgl_compiler::color_legend()
{
    plot_color_legend_payload legend;
    legend.layer = 0;
    legend.x_min = real();
    legend.y_min = real();
    legend.x_max = real();
    legend.y_max = real();
    legend.ZMin = real();
    legend.ZMax = real();
    legend.ContourInterval = real();
    // Has to come after the seven numbers, since it takes whatever they left on the line.
    legend.Title = rest_text();
    legend.PlotBorder = true;
    legend.BorderLtype = default_line_type;
    legend.PlotTitle = true;
    legend.TitleWidth = 90;
    legend.TitleHeight = 20;
    legend.CellWidth = 25;
    legend.CellSpacing = 5;
    legend.LeftMargin = 5;
    legend.CenterMargin = 5;
    legend.RightMargin = 5;
    legend.ColorScheme = 2;
    legend.FalseColor = kgl_white;
    legend.TrueColor = 255;
    legend.TableName.clear();
    legend.PlotRectangles = true;
    legend.RectangleLtype = default_line_type;
    legend.PlotTicks = true;
    legend.TickLtype = default_line_type;
    legend.ManualDecimals = false;
    legend.Decimals = 0;
    writer_.write_color_legend(legend, true);
    next_line();
}

void kgl_compiler::grid()
{
    const double x_min = real(), y_min = real(), x_max = real(), y_max = real();
    grid_fields g;
    g.XMajorSpacing = real();
    g.YMajorSpacing = real();
    g.XMinorSpacing = real();
    g.YMinorSpacing = real();
    g.PlotMajorHorz = g.PlotMinorHorz = g.PlotMajorVert = g.PlotMinorVert = true;
    // Grid lines ignore the current pen: minor ones are silver and one wide, major ones colour 0
    // and two wide.
    g.VertMinorLineType = make_line_type(kgl_silver, 1, kgl_style_solid);
    g.VertMajorLineType = make_line_type(0, 2, kgl_style_solid);
    g.HorzMinorLineType = make_line_type(kgl_silver, 1, kgl_style_solid);
    g.HorzMajorLineType = make_line_type(0, 2, kgl_style_solid);
    g.AutoIntervals = false;
    // The line gives x_min, y_min, x_max, y_max, but write_grid takes both x limits first and then
    // both y limits.
    writer_.write_grid(0, x_min, x_max, y_min, y_max, g, true);
    next_line();
}

void kgl_compiler::label()
{
    const double x = real(), y = real(), size = real();
    // The caption is the first 60 characters of the rest of the line,
    // counted before its leading blanks go.
    const std::string caption = kgl_without_leading_blanks(kgl_first_characters(reader_.current_line(), 60));
    writer_.write_label(0, 0, x, y, 90, size, 2, colour_, false, kgl_white, caption);
    next_line();
}

void kgl_compiler::line()
{
    const double x1 = real(), y1 = real(), x2 = real(), y2 = real();
    writer_.write_line(0, line_type(), x1, y1, x2, y2, true);
    next_line();
}

// One number sets both width and style. 5 gives a solid line of width 5, -3 gives style 3 with
// width 0, and -7 gives a warning and a solid line of width 0. The pen keeps this until the next
// LINESTYLE.
void kgl_compiler::linestyle()
{
    bool ok = true;
    const int32_t n = integer(ok);
    if (!ok) {
        // Returning without next_line keeps the bad line current for the error message.
        error_ = true;
        return;
    }
    if (n >= 0) {
        style_ = kgl_style_solid;
        width_ = n;
    } else if (n >= -4) {
        // The branch limits n to -4..-1, so the style is 1..4 and the cast loses nothing.
        style_ = static_cast<uint8_t>(-n);
        width_ = 0;
    } else {
        // Only a warning: compilation goes on with the next line.
        context_.error("WARNING: Invalid linestyle!");
        style_ = kgl_style_solid;
        width_ = 0;
    }
    next_line();
}

// Serves both LITH_LEGEND and STRAT_LEGEND, which differ only in the legend passed on to the
// writer.
void kgl_compiler::legend(project_legend which)
{
    plot_rect box;
    box.x_min = real();
    box.y_min = real();
    box.x_max = real();
    box.y_max = real();
    writer_.write_legend(which, box);
    next_line();
}

void kgl_compiler::polyfill()
{
    bool ok = true;
    const int32_t pattern = integer(ok);
    const double density = real();
    next_line();
    // The writer's point list is shared by the polygon, polyline and fill commands, so it is
    // emptied before vertices are added.
    writer_.points.Clear();
    polyfill_fields fill{.FillBackground = false,
                         .BackgroundColour = kgl_white,
                         .Border = true,
                         .PatternFill = true,
                         .PatternNumber = static_cast<int16_t>(pattern),
                         .PatternLineType = line_type(),
                         .PatternSize = density};
    // An empty list counts as an invalid entry here, unlike in polygon() and polyline().
    bool vertices_ok = !list_ended();
    while (vertices_ok) {
        xy_point p;
        if (!read_vertex(p)) {
            vertices_ok = false;
            break;
        }
        writer_.points.Add(p);
        next_line();
        if (list_ended()) break;
    }
    // Written even after a bad vertex, with the vertices read before it; only then is the error
    // raised. The reader still stands on the bad line, as the message needs.
    writer_.write_polyfill(0, line_type(), fill, true);
    if (!vertices_ok) error_ = true;
}

void kgl_compiler::polygon()
{
    writer_.points.Clear();
    next_line();
    if (list_ended()) return;
    xy_point first{};
    bool have_first = false;
    for (;;) {
        xy_point p;
        if (!read_vertex(p)) {
            // One bad vertex drops the whole polygon without an error. The loop in run() then goes
            // on from this line and skips remaining vertex lines as unknown commands.
            writer_.points.Clear();
            return;
        }
        if (!have_first) {
            first = p;
            have_first = true;
        }
        writer_.points.Add(p);
        next_line();
        if (list_ended()) break;
    }
    // Closes the outline by repeating the first vertex: three vertices in the file give four
    // points.
    writer_.points.Add(first);
    writer_.write_polyline(0, line_type(), imported_polyline_fields(), true);
    writer_.points.Clear();
}

void kgl_compiler::polyline()
{
    writer_.points.Clear();
    next_line();
    while (!list_ended()) {
        xy_point p;
        // A bad vertex merely ends the list, and the points before it are still drawn.
        if (!read_vertex(p)) break;
        writer_.points.Add(p);
        next_line();
    }
    writer_.write_polyline(0, line_type(), imported_polyline_fields(), true);
    writer_.points.Clear();
}

void kgl_compiler::quadfill()
{
    double v[8];
    // Reading into an array first fixes the order of the eight numbers before they become
    // arguments.
    for (double& d : v) d = real();
    writer_.write_quad_fill(colour_, 0, v[0], v[1], v[2], v[3], v[4], v[5], v[6], v[7]);
    next_line();
}

void kgl_compiler::raster()
{
    const double x_min = real(), y_min = real(), x_max = real(), y_max = real();
    const std::string name = rest_text();
    // A relative name is taken from the project folder; a full path is
    // used as it stands.
    std::string file = name;
    // With the project folder "data", "map.png" becomes "data/map.png"; the slash is added only
    // when the folder lacks one. An empty project folder leaves the name relative, and an empty
    // name stays empty.
    if (!name.empty() && !std::filesystem::path(name).is_absolute()) {
        std::string folder = project_folder();
        if (!folder.empty() && folder.back() != '/') folder += '/';
        file = folder + name;
    }
    raster_fields r;
    r.FileName = file;
    r.Clipped = false;
    r.ClippingRect = plot_clip_rect{};
    r.Border = false;
    r.BorderLineType = default_line_type;
    r.Stretch = true;
    // A picture that cannot be written costs only itself: the message goes to the status line and
    // the remaining commands are still compiled. Without this catch the exception would end the
    // whole plot.
    try {
        writer_.write_raster_file(0, x_min, y_min, x_max, y_max, r, true);
    } catch (const std::exception& e) {
        context_.status(std::string("RASTER: ") + e.what());
    }
    next_line();
}

void kgl_compiler::scalebar()
{
    const double x1 = real(), y1 = real(), x2 = real(), y2 = real();
    scalebar_fields bar;
    bar.Value1 = real();
    bar.Value2 = real();
    const double increment = real();
    bar.Title = rest_text();
    const plot_extents_payload& e = writer_.extents;
    // The diagonal of the writer's extents as they stand when the command is reached: from (0, 0)
    // to (30, 40) it is 50.
    bar.ReferenceLength = distance_2d(e.x_min, e.y_min, e.x_max, e.y_max);
    bar.AxisLineType = line_type();
    bar.LabelFG = colour_;
    bar.LabelOpaque = false;
    bar.LabelBG = kgl_white;
    bar.LabelsRight = true;
    bar.EndCaption.clear();
    // The increment sets the size of all the lettering, and a tenth of it the ticks: an increment
    // of 5 gives characters of 5 and ticks of 0.5.
    bar.CharSize = increment;
    bar.LabelsParallel = true;
    bar.TickSize = increment * 0.1;
    bar.ManualIntervals = false;
    bar.TickInterval = 1.0;
    bar.LabelInterval = 1.0;
    bar.TitleFG = 0;
    bar.TitleOpaque = false;
    bar.TitleBG = kgl_white;
    bar.TitleCharSize = increment;
    bar.TitleParallel = true;
    bar.PlotLabels = true;
    bar.ManualDecimals = false;
    bar.Decimals = 1;
    bar.Clip = false;
    bar.TickStyle = 2;
    writer_.write_scalebar(0, {x1, y1}, {x2, y2}, bar, true);
    next_line();
}

void kgl_compiler::symbol()
{
    const double x = real(), y = real(), size = real();
    bool ok = true;
    const int32_t number = integer(ok);
    if (!ok) {
        // A number that cannot be read ends the compilation with this line still current, whereas
        // a readable one out of range is passed over.
        error_ = true;
        return;
    }
    // Numbers outside the library (0..325) write nothing.
    if (number >= 0 && number <= 325) {
        symbol_fields s{.Index = static_cast<uint16_t>(number), .Line = line_type(), .Height = size, .Width = size,
                        .Angle = 0};
        writer_.write_symbol(0, {x, y}, s, true);
    }
    next_line();
}

void kgl_compiler::text_table()
{
    const double x_min = real(), y_min = real(), x_max = real(), y_max = real();
    text_table_fields t;
    t.PlotBorder = true;
    t.BorderLtype = default_line_type;
    t.PlotTitle = true;
    t.Title = rest_text();
    t.TitleColor = 0;
    t.PlotHorzDividers = true;
    t.HorzDividerLtype = default_line_type;
    t.PlotVertDividers = true;
    t.VertDividerLtype = default_line_type;
    t.LeftJustify = 2;
    t.LeftColor = 0;
    t.RightJustify = 0;
    t.RightColor = 0;
    writer_.table_rows.Clear();
    next_line();
    // A row containing ':' ends the table, as in the other lists: "Scale 1:500" would be taken as
    // the next command line.
    while (!list_ended()) {
        std::string left, right;
        reader_.read_field(left);
        reader_.read_field(right);
        // A row needs both fields. One with a missing field ends the table, and the rows before it
        // are still written.
        if (left.empty() || right.empty()) break;
        writer_.table_rows.AddRow(kgl_first_characters(left, 255), kgl_first_characters(right, 255));
        next_line();
    }
    writer_.write_text_table(0, x_min, y_min, x_max, y_max, t, true);
    writer_.table_rows.Clear();
}

// Fills triangles by a colour scale over Z, ignoring the current colour. The command line holds
// the scale, and each following line holds one triangle as nine numbers, x y z per corner.
void kgl_compiler::tricolor()
{
    colour_scale_fields scale;
    scale.ZMin = real();
    scale.ZMax = real();
    scale.ContourInterval = real();
    scale.ColorScheme = 2;
    scale.FalseColor = 255;
    scale.TrueColor = kgl_white;
    scale.TableName.clear();
    next_line();
    writer_.triangles.Clear();
    while (!list_ended()) {
        bool ok = true;
        xyz_point p[3];
        for (xyz_point& c : p) {
            c.x = real(ok);
            c.y = real(ok);
            c.z = real(ok);
        }
        // ok has gathered the result of all nine reads, so a triangle with any bad number is left
        // out. It also ends the list, but the earlier triangles are written.
        if (!ok) break;
        writer_.triangles.AddTriangle(p[0], p[1], p[2]);
        next_line();
    }
    writer_.write_color_fill(0, scale, true);
    writer_.triangles.Clear();
}

// One triangle in the current colour, with all six numbers on the command line.
void kgl_compiler::trifill()
{
    double v[6];
    for (double& d : v) d = real();
    writer_.write_triangle_fill(colour_, 0, v[0], v[1], v[2], v[3], v[4], v[5]);
    next_line();
}

} // namespace

// Returns an empty io_error on success. Failures come back as codes: a missing input, a read error
// during the commands, an exception from the writer, or an invalid entry with its line number and
// text.
io_error compile_kgl(const kgl_compile_options& options, run_context& context)
{
    const std::string& input_file = options.input_file;
    const std::string& output_file = options.output_file;
    std::error_code ec;
    // The error_code overload keeps the check from throwing; a path that cannot be examined counts
    // as not existing.
    if (input_file.empty() || !std::filesystem::is_regular_file(input_file, ec))
        return {io_error_code::not_found, "The input file [" + input_file + "] does not exist."};
    context.status("Opening input file [" + input_file + "]...");
    // A bad number is reported by the reader's own question; the compiler
    // only needs to know that the read failed.
    bool read_failed = false;
    // The callback holds a reference to read_failed, so the flag is declared before the reader and
    // outlives it.
    askii_object reader([&read_failed](const std::string& message) {
        read_failed = true;
        return ask_to_abort(message);
    });
    if (io_error e = reader.open_file(input_file)) return e;
    // Both settings must be in place before run() reads the first line.
    reader.set_comments(true);
    reader.set_fixed_record_mode(false);

    context.status("Creating ouput file [" + output_file + "]...");
    bool compiled = false;
    int32_t line_counter = 0;
    std::string rest;
    try {
        g_object writer(options.tables.pattern_table, options.tables.symbol_table);
        writer.begin_plot(output_file);
        context.status("Reading commands ...");
        kgl_compiler compiler(reader, writer, read_failed, context);
        try {
            compiled = compiler.run();
        } catch (const std::system_error& e) {
            // The input became unreadable: what was written is kept.
            writer.finish();
            return {io_error_code::cannot_read, e.what()};
        }
        // Copied out because the compiler is gone once the try block ends, while the message is
        // built after it.
        line_counter = compiler.line_counter();
        rest = std::string(reader.current_line());
        // Reached after an invalid entry too, so the plot is completed with what was written up to
        // that point.
        writer.finish();
    } catch (const std::exception& e) {
        return {io_error_code::cannot_write, e.what()};
    }
    if (!compiled) {
        // Only the number is formatted into the buffer, at most 37 characters and the terminator;
        // the line's text, of any length, is appended as a string.
        char head[64];
        std::snprintf(head, sizeof head, "Invalid entry on line %d:\r\n\t", static_cast<int>(line_counter));
        return {io_error_code::bad_format, head + rest};
    }
    return {};
}

// Compiles within the program's own run context, with the pattern and symbol tables read afresh on
// each call. The failure details go to the context, and the caller gets only true or false.
bool compile_kgl_file(const std::string& input_file, const std::string& output_file)
{
    run_context& context = program_run_context();
    const io_error failure = compile_kgl({input_file, output_file, read_plot_library_tables()}, context);
    status_done();
    context.error(failure);
    return !failure.failed();
}
