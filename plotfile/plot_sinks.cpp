// The compound sinks of the plot writer: map grids, polylines with their
// captions and embellishments, scale bars, the two legends and text
// tables, each broken into calls of the primitive sinks.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "core/geometry.h"
#include "core/number_text.h"
#include "core/status.h"
#include "plotfile/plot_writer.h"

namespace {

// A family of grid lines, ticks or legend levels with more members than
// this is not drawn: no plot can show them apart, and a damaged record
// must not keep the drawing busy.
constexpr int64_t max_steps = 100000;

// Smoothing passes beyond this change nothing that can be seen.
constexpr int32_t max_smoothing_passes = 1000;
// Captions along one line: each takes the caption's width of the line, so
// a tiny caption on a long line with no spacing would be drawn millions of
// times; past this many the rest of the line goes on without captions.
constexpr int64_t max_captions_per_line = 10000;

// Text heights are fitted by steps of 0.95 at most this often (to
// 0.95^300, about 2e-7 of the start).
constexpr int max_fit_steps = 300;


// The multiples of step from the smallest that is not below lo, while
// they do not exceed hi; the first is given even when it exceeds hi.
// False for a step of 0 or less, for values that are not numbers and for
// more than max_steps multiples.
bool multiples(double lo, double hi, double step, double& first, int64_t& count)
{
    if (!(step > 0) || !std::isfinite(step) || !std::isfinite(lo) || !std::isfinite(hi)) return false;
    double q = std::trunc(lo / step) * step;
    for (int i = 0; i < 4 && q > lo; ++i) q -= step;
    for (int i = 0; i < 4 && q < lo; ++i) q += step;
    // A step below the spacing of doubles at these values does not move
    // them: its multiples cannot be told apart (nor counted).
    if (q + step == q || hi + step == hi) return false;
    const double span = (hi - q) / step;
    if (!(span < static_cast<double>(max_steps))) return false;
    int64_t n = span < 0 ? 1 : static_cast<int64_t>(std::floor(span)) + 1;
    while (q + static_cast<double>(n) * step <= hi)
        if (++n > max_steps) return false;
    while (n > 1 && q + static_cast<double>(n - 1) * step > hi) --n;
    first = q;
    count = n;
    return true;
}

xy_point toward(const xy_point& p, double azimuth, double distance)
{
    xy_point r;
    point_at_azimuth(r.x, r.y, p.x, p.y, azimuth, distance);
    return r;
}

double wrap_360(double a)
{
    if (a >= 360) a -= 360;
    if (a < 0) a += 360;
    return a;
}

// The text angle of a direction, turned so that text never runs upside down.
double readable(double azimuth) { return azimuth >= 180 ? azimuth - 180 : azimuth; }

std::string padded(const std::string& text) { return " " + text + " "; }

std::string trimmed(const std::string& text)
{
    const size_t b = text.find_first_not_of(' ');
    if (b == std::string::npos) return {};
    const size_t e = text.find_last_not_of(' ');
    return text.substr(b, e - b + 1);
}

TLineTypeRec solid(int32_t width, int32_t colour)
{
    TLineTypeRec t;
    t.style = 0;
    t.width = width;
    t.colour = colour;
    return t;
}

// Keeps a list's contents while a drawing uses the list for its own
// primitives, and gives them back afterwards.
template <typename L>
class list_keeper {
public:
    explicit list_keeper(L& list) : list_(list), bytes_(list.data(), list.data() + list.size()) { list_.Clear(); }
    ~list_keeper() { list_.assign(bytes_.data(), static_cast<int64_t>(bytes_.size())); }

private:
    L& list_;
    std::vector<uint8_t> bytes_;
};

} // namespace

// Text fitting

double g_primal_object::text_width_at(const std::string& text, double height) const
{
    double width = 0, cap = 0;
    text_size(text, height, width, cap);
    return width;
}

double g_primal_object::fit_text_height(const std::string& text, double start, double limit) const
{
    double h = start;
    for (int i = 0; i < max_fit_steps && !(text_width_at(text, h) < limit); ++i) h *= 0.95;
    return h;
}

// Map grid

void g_primal_object::draw_grid(int32_t layer, double x_min, double x_max, double y_min, double y_max,
                                const grid_fields& grid)
{
    double minor_x_spacing = grid.XMinorSpacing, major_x_spacing = grid.XMajorSpacing;
    double minor_y_spacing = grid.YMinorSpacing, major_y_spacing = grid.YMajorSpacing;
    if (grid.AutoIntervals) {
        choose_axis_intervals(50, minor_x_spacing, major_x_spacing, x_min, x_max);
        choose_axis_intervals(50, minor_y_spacing, major_y_spacing, y_min, y_max);
    }
    auto family = [&](bool enabled, bool vertical, double spacing, const TLineTypeRec& type) {
        if (!enabled) return;
        const double lo = vertical ? x_min : y_min;
        const double hi = vertical ? x_max : y_max;
        double first = 0;
        int64_t count = 0;
        if (!multiples(lo, hi, spacing, first, count)) {
            status_message("Map grid: lines at a spacing of " + format_real(6, spacing) + " from " +
                           format_real(6, lo) + " to " + format_real(6, hi) + " cannot be drawn.");
            return;
        }
        for (int64_t k = 0; k < count; ++k) {
            const double v = first + static_cast<double>(k) * spacing;
            if (vertical) emit_line(layer, type, v, y_min, v, y_max);
            else emit_line(layer, type, x_min, v, x_max, v);
        }
    };
    family(grid.PlotMinorVert, true, minor_x_spacing, grid.VertMinorLineType);
    family(grid.PlotMajorVert, true, major_x_spacing, grid.VertMajorLineType);
    family(grid.PlotMinorHorz, false, minor_y_spacing, grid.HorzMinorLineType);
    family(grid.PlotMajorHorz, false, major_y_spacing, grid.HorzMajorLineType);
}

// Polyline

void g_primal_object::draw_polyline(int32_t layer, const TLineTypeRec& line_type, const polyline_fields& line)
{
    int64_t n = points.Count();
    if (n < 2) return;
    std::vector<xy_point> p(static_cast<size_t>(n));
    std::memcpy(p.data(), points.data(), static_cast<size_t>(n) * sizeof(xy_point));

    // 1. Smoothing: each inner point becomes the mean of itself and its
    // neighbours of the previous pass.
    const int32_t passes = std::clamp(line.Smoothing, 0, max_smoothing_passes);
    if (passes > 0 && n > 2) {
        std::vector<xy_point> next = p;
        for (int32_t pass = 0; pass < passes; ++pass) {
            for (int64_t i = 1; i + 1 < n; ++i) {
                next[i].x = (p[i - 1].x + p[i].x + p[i + 1].x) / 3;
                next[i].y = (p[i - 1].y + p[i].y + p[i + 1].y) / 3;
            }
            std::swap(p, next);
        }
    }

    // 2, 3. The pieces of line between the captions. A caption moves the
    // vertex at the end of its chord or adds one there; the line is
    // copied into out as it is walked, so each vertex is copied once. The
    // walk reads vertex k of the line as it stands: out[k] for the
    // vertices already copied, then the rest of p from p[next].
    std::vector<std::pair<int64_t, int64_t>> pieces;
    std::vector<xy_point> out;
    if (!line.Caption.empty() && line.CaptionFontSize > 0 && std::isfinite(line.CaptionFontSize)) {
        const std::string text = padded(line.Caption);
        const double w = text_width_at(text, line.CaptionFontSize);
        int64_t next = 0;  // the first vertex of p not yet in out
        auto at = [&](int64_t k) -> const xy_point& {
            const auto copied = static_cast<int64_t>(out.size());
            return k < copied ? out[static_cast<size_t>(k)] : p[static_cast<size_t>(next + k - copied)];
        };
        int64_t piece_start = 0;
        double run = 0;  // along the line since the last caption
        int64_t i = 0;
        if (w > 0 && std::isfinite(w)) {
            // Room for a vertex added by every eighth vertex's caption
            // before the vector has to move.
            out.reserve(static_cast<size_t>(n + n / 8 + 1));
            int64_t captions = 0;
            while (i < n - 1) {
                if (run >= line.CaptionSpacing && captions < max_captions_per_line) {
                    // The stretch from vertex i until its length reaches w.
                    double length = 0, az_lo = 1e9, az_hi = -1e9;
                    int64_t j = i;
                    while (j < n - 1 && length < w) {
                        const xy_point& a0 = at(j);
                        const xy_point& a1 = at(j + 1);
                        double a = azimuth_between_points(a0.x, a0.y, a1.x, a1.y);
                        if (a < 180) a += 360;
                        az_lo = std::min(az_lo, a);
                        az_hi = std::max(az_hi, a);
                        length += distance_2d(a0.x, a0.y, a1.x, a1.y);
                        ++j;
                    }
                    if (length < w) break;  // the rest of the line is shorter than the caption
                    if (az_hi - az_lo <= 20) {
                        // The caption takes the chord from vertex i to the
                        // point at distance w towards vertex j. When vertex j
                        // lies beyond that point the line goes on from there
                        // through vertex j; otherwise vertex j moves onto it.
                        const xy_point start = at(i), end = at(j);
                        const double chord = azimuth_between_points(start.x, start.y, end.x, end.y);
                        const xy_point chord_end = toward(start, chord, w);
                        // Vertices up to j - 1 are final: copy them.
                        while (static_cast<int64_t>(out.size()) < j) out.push_back(p[static_cast<size_t>(next++)]);
                        out.push_back(chord_end);
                        if (distance_2d(start.x, start.y, end.x, end.y) > w) ++n;
                        else ++next;  // vertex j is replaced
                        const xy_point& anchor = chord >= 180 ? chord_end : start;
                        emit_text(layer, 0, anchor.x, anchor.y, line.CaptionFontSize, readable(chord), 1,
                                  line.CaptionFontColour, line.CaptionOpaque, line.CaptionBackground, text);
                        pieces.emplace_back(piece_start, i);
                        piece_start = j;
                        i = j;
                        run = 0;
                        ++captions;
                        continue;
                    }
                }
                const xy_point& a0 = at(i);
                const xy_point& a1 = at(i + 1);
                run += distance_2d(a0.x, a0.y, a1.x, a1.y);
                ++i;
            }
        }
        pieces.emplace_back(piece_start, n - 1);
        if (out.empty()) out = std::move(p);
        else out.insert(out.end(), p.begin() + static_cast<std::ptrdiff_t>(next), p.end());
    } else {
        pieces.emplace_back(0, n - 1);
        out = std::move(p);
    }

    points.assign(out.data(), n * TxyList::record_bytes);
    for (const auto& [first, last] : pieces) {
        if (last <= first) continue;
        draw_point_run(line_type, first, last);
        if (line.AppendageType != embellish_none)
            embellish_polyline(layer, line_type, out, first, last, line.AppendageType, line.AppendageSize,
                               line.AppendageSpacing, line.SymbolNumber);
    }
}

void g_primal_object::embellish_polyline(int32_t layer, const TLineTypeRec& line_type,
                                         const std::vector<xy_point>& p, int64_t first, int64_t last, int32_t kind,
                                         double size, double spacing, int32_t symbol_number)
{
    if (kind < embellish_hatchures_left || kind > embellish_symbols || !std::isfinite(size)) return;
    const double s = size;
    double run = 0;
    for (int64_t k = first + 1; k <= last; ++k) {
        run += distance_2d(p[k - 1].x, p[k - 1].y, p[k].x, p[k].y);
        if (!(run >= spacing)) continue;
        run = 0;
        const double a = azimuth_between_points(p[k - 1].x, p[k - 1].y, p[k].x, p[k].y);
        const xy_point& at = p[k];
        auto fill = [&](const xy_point& q1, const xy_point& q2, const xy_point& q3) {
            draw_triangle_fill(line_type.colour, layer, q1.x, q1.y, q2.x, q2.y, q3.x, q3.y);
        };
        switch (kind) {
        case embellish_hatchures_left:
        case embellish_hatchures_right: {
            const xy_point e = toward(at, kind == embellish_hatchures_left ? a - 90 : a + 90, s);
            emit_line(layer, line_type, at.x, at.y, e.x, e.y);
            break;
        }
        case embellish_hatchures_centred: {
            const xy_point l = toward(at, a - 90, s), r = toward(at, a + 90, s);
            emit_line(layer, line_type, l.x, l.y, r.x, r.y);
            break;
        }
        case embellish_triangles_left:
        case embellish_triangles_right:
            fill(toward(at, a, s / 2), toward(at, a - 180, s / 2),
                 toward(at, kind == embellish_triangles_left ? a - 90 : a + 90, s));
            break;
        case embellish_triangles_forward:
        case embellish_triangles_reverse: {
            const bool forward = kind == embellish_triangles_forward;
            const xy_point base = toward(at, forward ? a - 180 : a, s / 2);
            const xy_point apex = toward(at, forward ? a : a - 180, s / 2);
            fill(toward(base, a - 90, s / 2), toward(base, a + 90, s / 2), apex);
            break;
        }
        case embellish_symbols:
            draw_symbol(layer, line_type, at.x, at.y, symbol_number, s, s, a, true);
            break;
        }
    }
}

// Scale bar

void g_primal_object::draw_scalebar(int32_t layer, const xy_point& from, const xy_point& to,
                                    const scalebar_fields& bar)
{
    // What the drawing changes: the ends and values are put in increasing
    // order, the intervals may be chosen automatically.
    double start_x = from.x, start_y = from.y, end_x = to.x, end_y = to.y;
    double start_value = bar.Value1, end_value = bar.Value2;
    bool labels_right = bar.LabelsRight;
    double tick_interval = bar.TickInterval, label_interval = bar.LabelInterval;
    // 1. The axis.
    emit_line(layer, bar.AxisLineType, start_x, start_y, end_x, end_y);
    // 2. Values always grow from the start.
    if (start_value > end_value) {
        std::swap(start_x, end_x);
        std::swap(start_y, end_y);
        std::swap(start_value, end_value);
        labels_right = !labels_right;
    }
    // 3. Directions and scale.
    const xy_point start{start_x, start_y}, end{end_x, end_y};
    const double axis = azimuth_between_points(start_x, start_y, end_x, end_y);
    const double side = wrap_360(labels_right ? axis + 90 : axis - 90);
    const double length = distance_2d(start_x, start_y, end_x, end_y);
    const double value_range = end_value - start_value;
    const double per_value = value_range != 0 ? length / value_range : 1;
    auto axis_point = [&](double v) { return toward(start, axis, (v - start_value) * per_value); };

    // 4. Decimals and the widest end label.
    const int dec = bar.ManualDecimals ? bar.Decimals : decimals_for_range(start_value, end_value);
    const double w = std::max(text_width_at(format_real(dec, start_value), bar.CharSize),
                              text_width_at(format_real(dec, end_value), bar.CharSize));
    // 5. Automatic intervals, for this drawing only.
    if (!bar.ManualIntervals) {
        const double labels_fit = w > 0 ? std::nearbyint(length / w) : 0;
        const double n = std::isfinite(labels_fit) ? std::min(labels_fit, 1e6) : 0;
        const int divisions = n == 0 ? 10 : static_cast<int>(std::nearbyint(n * 1.5));
        choose_axis_intervals(divisions, tick_interval, label_interval, start_value, end_value);
    }

    // A tick of the given length at the axis point by the tick style; its
    // end on the label side (the axis point for style 1).
    auto tick = [&](const xy_point& at, double size) {
        xy_point from = at, to = at, outer = at;
        if (bar.TickStyle == 2) {
            to = toward(at, side, size);
            outer = to;
        } else if (bar.TickStyle == 3) {
            from = toward(at, side + 180, size / 2);
            to = toward(at, side, size / 2);
            outer = to;
        } else {
            to = toward(at, side + 180, size);
        }
        emit_line(layer, bar.AxisLineType, from.x, from.y, to.x, to.y);
        return outer;
    };

    // 6. Ticks.
    double first = 0;
    int64_t count = 0;
    if (multiples(start_value, end_value, tick_interval, first, count)) {
        for (int64_t k = 0; k < count; ++k) tick(axis_point(first + static_cast<double>(k) * tick_interval), bar.TickSize);
    }

    // 7. Labels.
    double widest = 0;
    if (bar.PlotLabels && multiples(start_value, end_value, label_interval, first, count)) {
        for (int64_t k = 0; k < count; ++k) {
            const double v = first + static_cast<double>(k) * label_interval;
            const xy_point at = toward(tick(axis_point(v), 1.5 * bar.TickSize), side, 0.5 * bar.TickSize);
            const std::string text = format_real(dec, v);
            const double width = text_width_at(text, bar.CharSize);
            if (bar.LabelsParallel) {
                const int32_t v_align = labels_right ? (axis >= 180 ? 2 : 0) : (axis >= 180 ? 0 : 2);
                const double along = (v - start_value) * per_value;
                if (bar.Clip && (along - width / 2 < 0 || along + width / 2 > length)) continue;
                emit_text(layer, 1, at.x, at.y, bar.CharSize, readable(axis), v_align, bar.LabelFG, bar.LabelOpaque,
                          bar.LabelBG, text);
            } else {
                widest = std::max(widest, width);
                emit_text(layer, side >= 180 ? 2 : 0, at.x, at.y, bar.CharSize, readable(side), 1, bar.LabelFG,
                          bar.LabelOpaque, bar.LabelBG, text);
            }
        }
    }

    // 8. The end caption at both ends, running away from the bar.
    if (!bar.EndCaption.empty()) {
        const xy_point past_end = toward(end, axis, 0.25 * bar.CharSize);
        const xy_point before_start = toward(start, axis + 180, 0.25 * bar.CharSize);
        emit_text(layer, axis >= 180 ? 2 : 0, past_end.x, past_end.y, bar.CharSize, readable(axis), 1, bar.LabelFG,
                  bar.LabelOpaque, bar.LabelBG, bar.EndCaption);
        emit_text(layer, axis >= 180 ? 0 : 2, before_start.x, before_start.y, bar.CharSize, readable(axis), 1,
                  bar.LabelFG, bar.LabelOpaque, bar.LabelBG, bar.EndCaption);
    }

    // 9. The title beyond the ticks and labels.
    if (!bar.Title.empty()) {
        const double tick_extent = bar.TickStyle == 2 ? 1.5 * bar.TickSize : bar.TickStyle == 3 ? 0.75 * bar.TickSize : 0;
        const double label_extent = !bar.PlotLabels ? 0 : bar.LabelsParallel ? bar.CharSize : widest;
        xy_point mid;
        midpoint(mid.x, mid.y, start_x, start_y, end_x, end_y);
        const xy_point at = toward(mid, side, 0.25 * bar.CharSize + tick_extent + label_extent + 0.5 * bar.TitleCharSize);
        if (bar.TitleParallel)
            emit_text(layer, 1, at.x, at.y, bar.TitleCharSize, readable(axis), 1, bar.TitleFG, bar.TitleOpaque,
                      bar.TitleBG, bar.Title);
        else
            emit_text(layer, side >= 180 ? 2 : 0, at.x, at.y, bar.TitleCharSize, readable(side), 1, bar.TitleFG,
                      bar.TitleOpaque, bar.TitleBG, bar.Title);
    }
}

// Legends and text tables

void g_primal_object::draw_legend_frame(int32_t layer, double x_min, double y_min, double x_max, double y_max,
                                        const TLineTypeRec& border_type)
{
    draw_cell(layer, x_min, y_min, x_max, y_max, true, colour_white, true, border_type, false, 0, solid(1, colour_black), 3.0);
}

void g_primal_object::draw_cell(int32_t layer, double x_min, double y_min, double x_max, double y_max, bool fill,
                                int32_t fill_colour, bool outline, const TLineTypeRec& outline_type, bool pattern,
                                int16_t pattern_number, const TLineTypeRec& pattern_type, double pattern_density)
{
    list_keeper keep(points);
    points.Add({x_min, y_min});
    points.Add({x_min, y_max});
    points.Add({x_max, y_max});
    points.Add({x_max, y_min});
    draw_polyfill(layer, outline_type, polyfill_fields{.FillBackground = fill, .BackgroundColour = fill_colour,
                  .Border = outline, .PatternFill = pattern, .PatternNumber = pattern_number,
                  .PatternLineType = pattern_type, .PatternSize = pattern_density});
}

void g_primal_object::draw_cell_outline(int32_t layer, const TLineTypeRec& type, double x_min, double y_min,
                                        double x_max, double y_max)
{
    emit_line(layer, type, x_min, y_min, x_min, y_max);
    emit_line(layer, type, x_min, y_max, x_max, y_max);
    emit_line(layer, type, x_max, y_max, x_max, y_min);
    emit_line(layer, type, x_max, y_min, x_min, y_min);
}

namespace {

// The dimensions of a legend in diagram units: widths in per cent of the
// box's width, the title height and the cell spacing in per cent of its
// height.
struct legend_layout {
    double title_width, title_height, cell_width, cell_spacing, centre_margin;
    double cell_left;     // the cells' left edge, one left margin in
    double label_column;  // the width left for the labels

    // L: a legend record, its corners and legend_fields.
    template <class L>
    explicit legend_layout(const L& l)
    {
        const double width = l.x_max - l.x_min, height = l.y_max - l.y_min;
        title_width = l.TitleWidth / 100 * width;
        title_height = l.TitleHeight / 100 * height;
        cell_width = l.CellWidth / 100 * width;
        cell_spacing = l.CellSpacing / 100 * height;
        centre_margin = l.CenterMargin / 100 * width;
        const double left_margin = l.LeftMargin / 100 * width, right_margin = l.RightMargin / 100 * width;
        cell_left = l.x_min + left_margin;
        label_column = width - left_margin - cell_width - centre_margin - right_margin;
    }
    double cell_right() const { return cell_left + cell_width; }
    double label_x() const { return cell_right() + centre_margin; }
};

} // namespace

double g_primal_object::draw_legend_title(int32_t layer, double x_min, double x_max, double y_max, bool border,
                                          const TLineTypeRec& border_type, const std::string& title,
                                          double title_width, double title_height)
{
    const double h = fit_text_height(title, 0.8 * title_height * vertical_exaggeration, title_width);
    emit_text(layer, 1, (x_min + x_max) / 2, y_max - title_height / 2, h, 90, 1, colour_black, false, colour_white, title);
    if (border) emit_line(layer, border_type, x_min, y_max - title_height, x_max, y_max - title_height);
    return h;
}

void g_primal_object::draw_color_legend(const plot_color_legend_payload& legend)
{
    const plot_color_legend_payload& l = legend;
    const int32_t layer = l.layer;
    const double x_min = l.x_min, y_min = l.y_min, x_max = l.x_max, y_max = l.y_max;
    double z_min = l.ZMin, z_max = l.ZMax;
    int32_t scheme = l.ColorScheme;
    const legend_layout d(l);
    const double ve = vertical_exaggeration != 0 ? vertical_exaggeration : 1.0;
    // The labels start at the cells' height as drawn across. Above VE 1
    // text goes by the horizontal scale and keeps its size while the
    // exaggeration stretches the cells, so the labels start at the height
    // they have at VE 1; below it they shrink with the cells.
    const double label_ve = std::min(ve, 1.0);
    if (l.PlotBorder) draw_legend_frame(layer, x_min, y_min, x_max, y_max, l.BorderLtype);
    double th = 0;
    if (l.PlotTitle) {
        draw_legend_title(layer, x_min, x_max, y_max, l.PlotBorder, l.BorderLtype, l.Title, d.title_width,
                          d.title_height);
        th = d.title_height;
    }
    const double body_top = y_max - th;
    const double body_height = body_top - y_min;
    const int dec = l.ManualDecimals ? l.Decimals : 6;
    double cs = d.cell_spacing;

    auto tick_at = [&](double y) {
        if (l.PlotTicks) emit_line(layer, l.TickLtype, d.cell_right(), y, d.cell_right() + d.centre_margin / 2, y);
    };
    auto label_at = [&](double y, double height, const std::string& text) {
        emit_text(layer, 0, d.label_x(), y, height, 90, 1, colour_black, false, colour_white, text);
        tick_at(y);
    };
    auto widest_of = [&](const std::vector<std::string>& labels, double height) {
        std::string widest;
        double most = -1;
        for (const std::string& l : labels) {
            const double w = text_width_at(l, height);
            if (w > most) {
                most = w;
                widest = l;
            }
        }
        return widest;
    };

    texts.Clear();
    colour_table table;
    std::string table_file = l.TableName;
    if (scheme == color_scheme_table) {
        if (find_colour_table_file(table_file)) table = load_colour_table_file(table_file);
        else scheme = color_scheme_cold_to_hot;
    }

    if (scheme == color_scheme_table) {
        const int64_t n = static_cast<int64_t>(table.size());
        if (n == 0) return;
        std::vector<std::string> labels;
        for (const colour_table_entry& e : table) {
            labels.push_back(format_real(dec, e.low) + " - " + format_real(dec, e.high));
            texts.Add(labels.back());
        }
        const double ch = (body_height - static_cast<double>(n + 1) * cs) / static_cast<double>(n);
        const double lh = fit_text_height(widest_of(labels, ch * label_ve), ch * label_ve, d.label_column);
        for (int64_t i = 0; i < n; ++i) {
            const double top = body_top - cs - static_cast<double>(i) * (ch + cs);
            const double bottom = top - ch;
            draw_quad_fill(table[static_cast<size_t>(i)].colour, layer, d.cell_left, bottom, d.cell_left, top,
                           d.cell_right(), top, d.cell_right(), bottom);
            if (l.PlotRectangles) draw_cell_outline(layer, l.RectangleLtype, d.cell_left, bottom, d.cell_right(), top);
            label_at((top + bottom) / 2, lh, texts.Get(i));
        }
        return;
    }

    if (scheme == color_scheme_logical) {
        const char* const names[2] = {"True (1)", "False (0)"};
        const int32_t colours[2] = {l.TrueColor, l.FalseColor};
        texts.Add(names[0]);
        texts.Add(names[1]);
        const double ch = (body_height - 3 * cs) / 2;
        const double lh = fit_text_height("False (1)", ch * label_ve, d.label_column);
        for (int i = 0; i < 2; ++i) {
            const double top = body_top - cs - i * (ch + cs);
            const double bottom = top - ch;
            draw_quad_fill(colours[i], layer, d.cell_left, bottom, d.cell_left, top, d.cell_right(), top,
                           d.cell_right(), bottom);
            if (l.PlotRectangles) draw_cell_outline(layer, l.RectangleLtype, d.cell_left, bottom, d.cell_right(), top);
            label_at((top + bottom) / 2, lh, texts.Get(i));
        }
        return;
    }

    // Continuous schemes: the labels from z max down in steps of the interval.
    const double interval = std::fabs(l.ContourInterval);
    if (!(interval > 0) || !std::isfinite(interval) || !std::isfinite(z_min) || !std::isfinite(z_max)) {
        status_message("Color legend: the contour interval " + format_real(6, l.ContourInterval) +
                       " gives no levels.");
        return;
    }
    if (z_min > z_max) std::swap(z_min, z_max);
    round_range_to_interval(z_min, z_max, interval);
    const double levels = (z_max - z_min) / interval;
    if (!(levels < static_cast<double>(max_steps))) {
        status_message("Color legend: " + format_real(0, levels) + " levels are too many to label.");
        return;
    }
    std::vector<std::string> labels;
    for (int64_t k = 0;; ++k) {
        const double v = z_max - static_cast<double>(k) * interval;
        // The count bounds the labels also where the interval is too small
        // to move values of this size.
        if (v < z_min - interval / 2 || static_cast<double>(k) > levels + 1) break;
        labels.push_back(format_real(dec, v));
        texts.Add(labels.back());
    }
    const int64_t n = static_cast<int64_t>(labels.size());
    const double ch = (body_height - static_cast<double>(n + 1) * cs) / static_cast<double>(n);
    const std::string widest = widest_of(labels, ch * label_ve);
    const double lh = fit_text_height(widest, ch * label_ve, d.label_column);
    double width = 0, cap = 0;
    text_size(widest, lh, width, cap);
    cs = std::max(cs, cap);
    const double column_top = body_top - cs / ve;
    const double column_bottom = y_min + cs / ve;
    {
        list_keeper keep(triangles);
        triangles.AddTriangle({d.cell_left, column_bottom, z_min}, {d.cell_right(), column_bottom, z_min},
                              {d.cell_right(), column_top, z_max});
        triangles.AddTriangle({d.cell_left, column_bottom, z_min}, {d.cell_right(), column_top, z_max},
                              {d.cell_left, column_top, z_max});
        draw_color_fill(layer, colour_scale_fields{.ZMin = z_min, .ZMax = z_max, .ColorScheme = scheme,
                                                   .ContourInterval = interval, .FalseColor = l.FalseColor,
                                                   .TrueColor = l.TrueColor, .TableName = l.TableName});
    }
    auto label_y = [&](int64_t k) {
        if (n == 1) return (column_top + column_bottom) / 2;
        return column_top - static_cast<double>(k) * (column_top - column_bottom) / static_cast<double>(n - 1);
    };
    if (l.PlotRectangles)
        for (int64_t k = 0; k + 1 < n; ++k)
            draw_cell_outline(layer, l.RectangleLtype, d.cell_left, label_y(k + 1), d.cell_right(), label_y(k));
    for (int64_t k = 0; k < n; ++k) label_at(label_y(k), lh, texts.Get(k));
}

void g_primal_object::draw_pattern_legend(const plot_pattern_legend_payload& legend)
{
    const int64_t n = legend_entries.Count();
    if (n == 0) return;
    const plot_pattern_legend_payload& l = legend;
    const int32_t layer = l.layer;
    const double x_min = l.x_min, y_min = l.y_min, x_max = l.x_max, y_max = l.y_max;
    const legend_layout d(l);
    const double cs = d.cell_spacing;
    if (l.PlotBorder) draw_legend_frame(layer, x_min, y_min, x_max, y_max, l.BorderLtype);
    double th = cs;
    double title_text = -1;
    if (l.PlotTitle) {
        title_text = draw_legend_title(layer, x_min, x_max, y_max, l.PlotBorder, l.BorderLtype, l.Title,
                                       d.title_width, d.title_height);
        th = d.title_height;
    }
    const double body_top = y_max - th;
    const double ch = (body_top - y_min - static_cast<double>(n + 1) * cs) / static_cast<double>(n);

    std::vector<TPatLegendRec> entries(static_cast<size_t>(n));
    std::memcpy(entries.data(), legend_entries.data(), static_cast<size_t>(n) * sizeof(TPatLegendRec));
    std::string widest;
    double most = -1;
    for (const TPatLegendRec& e : entries) {
        const std::string name = trimmed(e.name.str());
        const double w = text_width_at(name, 1.0);
        if (w > most) {
            most = w;
            widest = name;
        }
    }
    const double start = title_text >= 0 ? std::min(ch, title_text) : ch;
    const double lh = fit_text_height(widest, start, d.label_column);

    for (int64_t i = 0; i < n; ++i) {
        const TPatLegendRec& e = entries[static_cast<size_t>(i)];
        const double top = body_top - cs - static_cast<double>(i) * (ch + cs);
        const double bottom = top - ch;
        const int16_t number = static_cast<int16_t>(std::clamp<int32_t>(e.pattern, INT16_MIN, INT16_MAX));
        draw_cell(layer, d.cell_left, bottom, d.cell_right(), top, l.FillBG, e.background, l.PlotBorder,
                  l.BorderLtype, l.PlotPatterns, number, solid(e.line_width, e.foreground), e.density);
        if (l.PlotDividers && i + 1 < n) emit_line(layer, l.BorderLtype, x_min, bottom - cs / 2, x_max, bottom - cs / 2);
        emit_text(layer, 0, d.label_x(), (top + bottom) / 2, lh, 90, 1, colour_black, false, colour_white, e.name.str());
    }
}

void g_primal_object::draw_text_table(int32_t layer, double x_min, double y_min, double x_max, double y_max,
                                      const text_table_fields& table)
{
    const int64_t rows = table_rows.Count();
    if (rows == 0) return;
    if (table.PlotBorder) draw_legend_frame(layer, x_min, y_min, x_max, y_max, table.BorderLtype);
    const double width = x_max - x_min;
    const int64_t title_rows = table.PlotTitle ? 1 : 0;
    const double rh = (y_max - y_min) / static_cast<double>(rows + title_rows);

    double measure_height = rh;
    if (table.PlotTitle) {
        const std::string t = padded(table.Title);
        measure_height = fit_text_height(t, rh, width);
        emit_text(layer, 1, (x_min + x_max) / 2, y_max - rh / 2, measure_height, 90, 1, table.TitleColor, false,
                  colour_white, t);
        if (table.PlotBorder) emit_line(layer, table.BorderLtype, x_min, y_max - rh, x_max, y_max - rh);
    }

    std::vector<TTextTableRec> cells(static_cast<size_t>(rows));
    std::memcpy(cells.data(), table_rows.data(), static_cast<size_t>(rows) * sizeof(TTextTableRec));
    std::string widest_left, widest_right;
    double wl = -1, wr = -1;
    for (const TTextTableRec& r : cells) {
        const std::string l = padded(r.left.str()), rt = padded(r.right.str());
        const double a = text_width_at(l, measure_height), b = text_width_at(rt, measure_height);
        if (a > wl) {
            wl = a;
            widest_left = l;
        }
        if (b > wr) {
            wr = b;
            widest_right = rt;
        }
    }
    const double boundary = x_min + (wl + wr > 0 ? width * wl / (wl + wr) : width / 2);
    double h = measure_height;
    for (int i = 0; i < max_fit_steps && !(text_width_at(widest_left, h) <= boundary - x_min &&
                                           text_width_at(widest_right, h) <= x_max - boundary);
         ++i)
        h *= 0.95;

    auto column_x = [](int32_t justify, double left, double right) {
        return justify == 1 ? (left + right) / 2 : justify == 2 ? right : left;
    };
    auto align = [](int32_t justify) { return justify == 1 || justify == 2 ? justify : 0; };
    const double table_top = y_max - static_cast<double>(title_rows) * rh;
    for (int64_t k = 0; k < rows; ++k) {
        const TTextTableRec& r = cells[static_cast<size_t>(k)];
        const double y = table_top - static_cast<double>(k) * rh - rh / 2;
        emit_text(layer, align(table.LeftJustify), column_x(table.LeftJustify, x_min, boundary), y, h, 90, 1, table.LeftColor,
                  false, colour_white, padded(r.left.str()));
        emit_text(layer, align(table.RightJustify), column_x(table.RightJustify, boundary, x_max), y, h, 90, 1, table.RightColor,
                  false, colour_white, padded(r.right.str()));
    }
    if (table.PlotHorzDividers)
        for (int64_t k = 1; k < rows; ++k) {
            const double y = table_top - static_cast<double>(k) * rh;
            emit_line(layer, table.HorzDividerLtype, x_min, y, x_max, y);
        }
    if (table.PlotVertDividers) emit_line(layer, table.VertDividerLtype, boundary, y_min, boundary, table_top);
}
