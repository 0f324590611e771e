/*
 * Turns azimuth readings into a rose: filtered, rotated and binned into sectors, summarised as
 * circular statistics, then drawn through a diagram writer. run_rose checks the columns,
 * read_rose_readings collects the readings, and plot_rose runs compute before it creates the plot
 * that draw fills. The rose_statistics record carries everything from compute to draw and
 * legend_rows, so the object's options must stay unchanged between those calls. Azimuths run
 * clockwise from north in degrees, and radii are fractions of the total scaled so that the longest
 * petal reaches the rim.
 */
#include "diagrams/rose_diagram.h"

#include <algorithm>
#include <cmath>

#include "core/geometry.h"
#include "core/number_text.h"
#include "core/project_dimensions.h"
#include "core/run_context.h"
#include "core/status.h"
#include "core/general_routines.h"
#include "plotfile/compound_writer.h"
#include "plotfile/diagram_writer.h"

namespace {

// The degree factor of the statistics, as the diagrams have always used it.
constexpr double rose_radians = 0.01745329;
// Centre and radius in plot units: the rose fills 0 to 1000 in both directions, and the mean ray,
// its arc and the title reach beyond that.
constexpr double rose_centre = 500;
constexpr double rose_radius = 500;

TLineTypeRec rose_line(int32_t colour, int32_t width)
{
    TLineTypeRec line;
    line.style = 0;
    line.width = width;
    line.colour = colour;
    return line;
}

// Halves go to the even neighbour in the default rounding mode: 2.5 becomes 2 and 3.5 becomes 4.
double rose_round(double v) { return std::nearbyint(v); }

xy_point rose_point(double azimuth, double radius)
{
    // Sine goes to x and cosine to y because bearings start at north and run clockwise: bearing 90
    // lands due east of the centre.
    const double a = azimuth * M_PI / 180;
    return {rose_centre + radius * std::sin(a), rose_centre + radius * std::cos(a)};
}

// The inverse of A(k) = I1(k) / I0(k) by bisection.
double rose_inverse_bessel_ratio(double r)
{
    if (r <= 0) return 0;
    // The ratio rises steadily with k, which is what bisection needs. At 700 both Bessel values
    // still fit in a double; much beyond that they overflow and the quotient is lost.
    double lo = 0, hi = 700;
    for (int i = 0; i < 200; ++i) {
        const double mid = (lo + hi) / 2;
        const double a = std::cyl_bessel_i(1.0, mid) / std::cyl_bessel_i(0.0, mid);
        (a < r ? lo : hi) = mid;
    }
    return (lo + hi) / 2;
}

double five_significant_figures(double v)
{
    // Zero has no logarithm, so it is returned before the magnitude is taken. For 12.3456 the
    // magnitude is 1 and the scale 1000, which gives 12.346.
    if (v == 0) return 0;
    const double magnitude = std::floor(std::log10(std::fabs(v)));
    const double scale = std::pow(10.0, 4 - magnitude);
    return std::nearbyint(v * scale) / scale;
}

// A status line through the rose's context, when it has one.
void rose_status(run_context* context, const std::string& text)
{
    if (context) context->status(text);
}

std::string degrees_text(double v, int decimals) { return format_real(decimals, v) + " Degrees"; }

} // namespace

const std::array<double, 100>& rose_concentration_table()
{
    // Built once, on the first call; later calls return the same array, so the 200-step bisections
    // are not repeated.
    static const std::array<double, 100> table = [] {
        std::array<double, 100> t{};
        for (int i = 0; i < 100; ++i) t[i] = five_significant_figures(rose_inverse_bessel_ratio(i / 100.0));
        // The entries the diagrams were published with.
        t[0] = 0;
        // These assignments must follow the loop, since they replace computed values.
        t[1] = 0.02;
        t[10] = 0.20101;
        t[25] = 0.51649;
        t[50] = 1.15932;
        t[75] = 2.3693;
        t[90] = 5.3047;
        t[95] = 10.2716;
        t[98] = 25.2522;
        t[99] = 50.2421;
        return t;
    }();
    return table;
}

int rose_sector_count(int cell_width)
{
    // Each listed width divides 360 without remainder. The 0 for other widths is what compute and
    // plot_rose test to refuse the rose.
    switch (cell_width) {
    case 1: return 360;
    case 2: return 180;
    case 5: return 72;
    case 10: return 36;
    case 15: return 24;
    case 20: return 18;
    case 30: return 12;
    case 40: return 9;
    case 45: return 8;
    default: return 0;
    }
}

// The order of the steps per reading matters: fold, length limits, frequency weight, azimuth
// filters, rotation, then wrapping into 0..359. An unknown class interval returns before st is
// reset; the other failure leaves st reset and partly filled.
bool rose_object::compute(const std::vector<orientation_record>& input, rose_statistics& st) const
{
    const int sectors = rose_sector_count(cell_width);
    if (sectors == 0) return false;
    rose_status(context, "Scanning data ...");
    std::vector<orientation_record> accepted;
    st = {};
    for (orientation_record r : input) {
        double azimuth = r.azimuth;
        // Folded before the filters, so they see a bidirectional reading of 250 as 70. Exactly 180
        // passes unchanged here and becomes 0 further down.
        if (bidirectional && azimuth > 180) azimuth -= 180;
        // Length limits apply to end-point data only; strike readings all carry the length 1.0.
        if (endpoint) {
            if (min_length_on && r.length < min_length) continue;
            if (max_length_on && r.length > max_length) continue;
        }
        // Comes after the length limits, which need the real length. With each length 1,
        // total_length equals n and the fractions become shares of the count.
        if (frequency) r.length = 1.0;
        if (!azimuth_passes_filter(bidirectional, filter1, filter2, azimuth, filter1_min, filter1_max, filter2_min,
                                   filter2_max))
            continue;
        // The filters have already run, so they refer to bearings before rotation. For example 350
        // rotated by 25 gives 375, then 15.
        if (rotate) azimuth = rose_round(azimuth + rotation);
        // One turn is added or removed at most, which is enough while azimuth plus rotation stays
        // within -360..720.
        if (azimuth > 360) azimuth -= 360;
        if (azimuth < 0) azimuth += 360;
        // A bearing of 360 is north, the first sector's start.
        if (azimuth == 360) azimuth = 0;
        // Rotation can carry a folded reading out of the half circle again: 170 + 25 = 195 becomes
        // 15.
        if (bidirectional && azimuth >= 180) azimuth -= 180;
        r.azimuth = static_cast<int32_t>(azimuth);
        accepted.push_back(r);
        ++st.n;
        st.total_length += r.length;
    }
    // The total is a divisor below, so readings that all have zero length count as no data.
    if (st.n == 0 || st.total_length <= 0) return false;

    rose_status(context, "Calculating statistics ...");
    // Sectors are counted from 1, so element 0 stays unused.
    std::vector<double> v(static_cast<size_t>(sectors) + 2, 0.0);
    const auto add = [&](double azimuth, double length) {
        // A sector includes its lower bound and excludes its upper: with width 10, azimuth 47
        // gives 5 (40 to 50) and azimuth 50 gives 6.
        const int k = static_cast<int>(std::trunc(azimuth / cell_width + 1));
        if (k >= 1 && k <= sectors) v[static_cast<size_t>(k)] += length;
    };
    for (const orientation_record& r : accepted) {
        add(r.azimuth, r.length);
        // The opposite end is counted too, but total_length holds the reading once. The fractions
        // of a bidirectional rose therefore add up to 2: one of four equal readings shows as 25
        // per cent at both ends.
        if (bidirectional) add(r.azimuth + 180, r.length);
    }

    rose_status(context, frequency ? "Calculating frequency statistics ..." : "Calculating length-based statistics ...");
    double c = 0, s = 0;
    for (const orientation_record& r : accepted) {
        const double a = r.azimuth * rose_radians;
        const double w = frequency ? 1.0 : r.length;
        c += w * std::cos(a);
        s += w * std::sin(a);
    }
    const double resultant = std::sqrt(c * c + s * s);
    // Readings that cancel (opposite bearings) leave a resultant of the
    // degree factor's error only (about 1e-6 a reading): no mean then.
    st.has_mean = resultant > 1e-5 * (frequency ? st.n : st.total_length);
    double mean = 0;
    if (st.has_mean) {
        mean = arccos(c / resultant);
        // The cosine alone cannot tell 60 from 300 degrees; a negative sine sum picks the western
        // one.
        if (s / resultant < 0) mean = 6.283185307179586 - mean;
    }
    st.rbar = frequency ? resultant / st.n : resultant / st.total_length;
    // rbar runs from 0 to 1 in steps of 0.01 here; a value of 1, all readings alike, would give
    // 100 and is held at the last entry.
    const int index = std::min(99, static_cast<int>(rose_round(st.rbar * 100)));
    // The standard error is 1 / sqrt(n * rbar * concentration) radians. For 25 readings with rbar
    // 0.9 the table gives 5.3047, the root is about 10.93 and the error about 5.24 degrees; at the
    // 1.96 deviate the confidence is about 10.3 degrees.
    double x = std::sqrt(st.n * st.rbar * rose_concentration_table()[static_cast<size_t>(std::max(0, index))]);
    // An rbar that rounds to 0.00 takes the table's 0, which would divide by zero; 1 stands in and
    // makes the error one radian.
    if (x == 0) x = 1;
    st.standard_error = (1 / x) / rose_radians;
    st.confidence = st.standard_error * rose_normal_deviates[std::clamp(confidence_level, 0, 4)];
    mean /= rose_radians;
    if (bidirectional) {
        // A mean of 120 becomes 300, its northern end, and stays there when counting by frequency.
        // By length the last of these tests turns it back to 120.
        if (mean > 90 && mean < 180) mean += 180;
        if (mean > 180 && mean < 270) mean -= 180;
        if (!frequency && mean > 180) mean -= 180;
    }
    st.vector_mean = mean;

    // Mean and deviation cover occupied sectors only; empty ones do not pull the mean down.
    // Fractions 0.5, 0.3 and 0.2 give a mean of 33.3 and a deviation of about 15.3 per cent.
    int occupied = 0;
    double sum = 0, squares = 0;
    for (int k = 1; k <= sectors; ++k) {
        const double f = v[static_cast<size_t>(k)] / st.total_length;
        st.fractions.push_back(f);
        if (f > 0) ++occupied;
        sum += f;
        squares += f * f;
        st.largest_fraction = std::max(st.largest_fraction, f);
    }
    // One occupied sector has no spread, and occupied - 1 would be a zero divisor.
    if (occupied < 2) {
        st.sd_percent = 0;
        st.mean_percent = 100;
        st.max_percent = 100;
    } else {
        st.mean_percent = sum / occupied * 100;
        const double variance = (squares - sum * sum / occupied) / (occupied - 1);
        // Equal fractions can leave a tiny negative variance from rounding, whose root would be
        // NaN.
        st.sd_percent = variance < 0 ? 0 : std::sqrt(variance) * 100;
        st.max_percent = st.largest_fraction * 100;
    }
    return true;
}

std::vector<std::pair<std::string, std::string>> rose_object::legend_rows(const rose_statistics& st) const
{
    const auto on_off = [](bool on) { return std::string(on ? "Activated" : "Deactivated"); };
    // Rows appear in the order they are added. Limits and rotation get a row only when switched
    // on, so the number of rows varies with the options.
    std::vector<std::pair<std::string, std::string>> rows;
    rows.emplace_back("Calculation Method:", frequency ? "Frequency" : "Length");
    rows.emplace_back("Class Interval:", int_to_text_grouped(cell_width) + " Degrees");
    rows.emplace_back("Min.Length Filtering:", on_off(min_length_on));
    if (min_length_on) rows.emplace_back("Minimum Length:", format_real(6, min_length));
    rows.emplace_back("Max.Length Filtering:", on_off(max_length_on));
    if (max_length_on) rows.emplace_back("Maximum Length:", format_real(6, max_length));
    rows.emplace_back("Azimuth Filtering:", on_off(filter1 || filter2));
    if (filter1) {
        rows.emplace_back("Minimum Azimuth #1:", degrees_text(filter1_min, 6));
        rows.emplace_back("Maximum Azimuth #1:", degrees_text(filter1_max, 6));
    }
    if (filter2) {
        rows.emplace_back("Minimum Azimuth #2:", degrees_text(filter2_min, 6));
        rows.emplace_back("Maximum Azimuth #2:", degrees_text(filter2_max, 6));
    }
    rows.emplace_back("Data Type:", bidirectional ? "Bidirectional" : "Unidirectional");
    if (rotate) rows.emplace_back("Rotation Amount:", degrees_text(rotation, 1));
    rows.emplace_back("Population:", int_to_text_grouped(st.n));
    rows.emplace_back("Maximum Percentage:", format_real(1, st.max_percent) + " Percent");
    rows.emplace_back("Mean Percentage:", format_real(1, st.mean_percent) + " Percent");
    rows.emplace_back("Standard Deviation:", format_real(2, st.sd_percent) + " Percent");
    rows.emplace_back("Vector Mean:", st.has_mean ? degrees_text(st.vector_mean, 2) : "n/a");
    rows.emplace_back("Confidence Interval:", st.has_mean ? degrees_text(st.confidence, 2) : "n/a");
    rows.emplace_back("R-mag:", format_real(2, st.rbar));
    return rows;
}

plot_rect statistics_legend_box(g_object& writer, const statistics_legend_options& options)
{
    return writer.extent_box_percent(options.width, options.height, options.x_offset, options.y_offset);
}

void write_statistics_legend(g_object& writer, const statistics_legend_options& options, const plot_rect& box,
                             const std::vector<std::pair<std::string, std::string>>& rows)
{
    // The rows belong to the writer and outlast a call, so those of an earlier table are cleared
    // first.
    writer.table_rows.Clear();
    for (const auto& [left, right] : rows) writer.table_rows.AddRow(left, right);
    const text_table_fields& t = options;
    writer.write_text_table(0, box.x_min, box.y_min, box.x_max, box.y_max, t, true);
}

bool rose_object::plot(const std::vector<orientation_record>& input)
{
    rose_statistics st;
    // Nothing reaches the writer until compute has succeeded.
    if (!compute(input, st)) return false;
    draw(st);
    return true;
}

// st must come from compute with the same cell_width, because the petals index st.fractions by the
// sector count worked out again here.
void rose_object::draw(const rose_statistics& st)
{
    // Returns before begin_busy, so each begin_busy is matched by the end_busy at the end.
    if (writer == nullptr) return;
    begin_busy();
    g_object& w = *writer;
    const int sectors = rose_sector_count(cell_width);
    rose_status(context, "Creating diagram ...");

    rose_status(context, "Computing background circle spacing ...");
    // The thresholds fall, so the last test that holds decides. A largest fraction of 0.15 gives 2
    // per cent, which puts seven circles within the rose, at 2 to 14, when there is no empty
    // centre. The choice is stored in spacing and stays in the object.
    if (!manual_spacing) {
        const double f = st.largest_fraction;
        double chosen = 10;
        if (f < 0.5) chosen = 5;
        if (f < 0.2) chosen = 2;
        if (f < 0.1) chosen = 1;
        if (f < 0.05) chosen = 0.5;
        if (f < 0.02) chosen = 0.2;
        spacing = chosen;
    }
    rose_status(context, "Computing scales ...");
    // Plot units per unit of fraction: a maximum of 25 per cent gives 2000, so a 10 per cent petal
    // is 200 long. The empty centre, minimum_radius, is a percentage on the same scale.
    const double scale = rose_radius / (st.max_percent / 100);
    const double inner = rose_round(minimum_radius / 100 * scale);

    // The circles: the first at or beyond the inner radius, then every
    // spacing while within the rose.
    std::vector<std::pair<double, double>> rings;  // radius, per cent
    if (spacing > 0) {
        const double step = spacing / 100 * scale;
        int k = 1;
        while (k * step < inner) ++k;
        // The j == k test lets the first circle through even when it lies outside the rose, as
        // with a manual spacing wider than the largest petal. Labels use the same list, so they
        // match the circles.
        for (int j = k; j == k || j * step <= rose_radius; ++j) rings.emplace_back(j * step, j * spacing);
    }
    if (circles)
        for (const auto& ring : rings) {
            if (full) {
                w.write_arc(0, rose_line(circle_colour, 1), rose_centre, rose_centre, ring.first, 0, 360, 1);
            } else {
                // The northern half passes through north, where bearings restart at 0, so it is
                // drawn as two quarter arcs.
                w.write_arc(0, rose_line(circle_colour, 1), rose_centre, rose_centre, ring.first, 270, 360, 1);
                w.write_arc(0, rose_line(circle_colour, 1), rose_centre, rose_centre, ring.first, 0, 90, 1);
            }
        }
    if (rays && ray_spacing > 0) {
        rose_status(context, "Plotting sector divider lines ...");
        const auto ray = [&](int bearing) {
            w.write_radial_line(rose_line(ray_colour, 1), rose_centre, rose_centre, bearing, inner, rose_radius);
        };
        if (full) {
            for (int b = 0; b < 360; b += ray_spacing) ray(b);
        } else {
            // Each quarter starts its own count: a spacing of 40 gives 270, 310, 350 and then 0,
            // 40, 80.
            for (int b = 270; b < 360; b += ray_spacing) ray(b);
            for (int b = 0; b <= 90; b += ray_spacing) ray(b);
        }
    }
    if (axis_labels)
        for (const auto& [r, percent] : rings) {
            // Without percent labels the circle shows the same share of the population: 5 per cent
            // of 40 readings is 2. Values below 1 keep one decimal so they do not round away.
            const double value = percent_labels ? percent : percent / 100 * st.n;
            const std::string text = format_real(value < 1 ? 1 : 0, value);
            // The southern position comes last, so the half rose leaves it out by stopping at
            // three.
            const xy_point at[4] = {{rose_centre - r, rose_centre},
                                    {rose_centre, rose_centre + r},
                                    {rose_centre + r, rose_centre},
                                    {rose_centre, rose_centre - r}};
            for (int i = 0; i < (full ? 4 : 3); ++i)
                w.write_label(0, 1, at[i].x, at[i].y, 90, axis_label_size, 1, axis_label_colour, false, colour_white,
                              text);
        }
    if (ray_labels && ray_label_spacing > 0) {
        rose_status(context, "Plotting ray labels ...");
        for (int b = 0; b < 360; b += ray_label_spacing) {
            if (!full && b > 90 && b < 270) continue;
            const xy_point at = rose_point(b, rose_radius);
            w.write_bearing_tick(0, ray_label_font, at.x, at.y, b, ray_label_font.height / 2, false, colour_white,
                                 format_real(0, b), radial_ray_labels);
        }
    }

    if (petals) {
        rose_status(context, full ? "Plotting rose petals ..." : "Plotting rose petals (northern half) ...");
        for (int k = 1; k <= sectors; ++k) {
            double a0 = (k - 1) * cell_width, a1 = k * cell_width;
            const double outer = st.fractions[static_cast<size_t>(k - 1)] * scale;
            // An empty sector, or one inside the empty centre, has no petal.
            if (outer <= inner) continue;
            // Sectors that cross the edge of the half rose are cut there: with width 40, 80 to 120
            // becomes 80 to 90, and 240 to 280 becomes 270 to 280.
            if (!full) {
                if (a0 <= 90) a1 = std::min(a1, 90.0);
                else if (a1 >= 270) a0 = std::max(a0, 270.0);
                else continue;
            }
            // A sector that only touches the edge, such as one starting at 90, is left with no
            // width after the cut.
            if (a1 - a0 < 0.001) continue;
            w.write_sector(0, !transparent_petals, rose_centre, rose_centre, inner, outer, a0, a1, fill_colour, true,
                           rose_line(petal_outline_colour, petal_outline_thickness), false, 1, rose_line(0, 1), 3.0);
        }
    }

    if (st.has_mean) {
        double m = st.vector_mean;
        // Moves the mean to whichever end lies in the northern half: 200 becomes 20 and 120
        // becomes 300.
        if (!full) {
            if (m > 180) m -= 180;
            if (m > 90) m += 180;
        }
        // The half rose has room for one end only, so the opposite ray and arc need the full
        // circle.
        const bool twice = full && bidirectional;
        if (mean_ray) {
            const TLineTypeRec line = rose_line(mean_ray_colour, mean_ray_thickness);
            w.write_radial_line(line, rose_centre, rose_centre, m, inner, 525);
            if (twice) w.write_radial_line(line, rose_centre, rose_centre, m + 180, inner, 525);
        }
        if (mean_arc) {
            const TLineTypeRec line = rose_line(mean_arc_colour, mean_arc_thickness);
            const auto arc = [&](double centre) {
                double lo = centre - st.confidence, hi = centre + st.confidence;
                normalize_azimuth(lo);
                normalize_azimuth(hi);
                // An interval across north has its lower bound above its upper, such as 355 and
                // 15; taking a turn off makes it -5 to 15, so the arc runs the short way.
                if (lo > hi) lo -= 360;
                w.write_arc(0, line, rose_centre, rose_centre, 525, lo, hi, 1);
                w.write_radial_line(line, rose_centre, rose_centre, lo, 515, 535);
                w.write_radial_line(line, rose_centre, rose_centre, hi, 515, 535);
            };
            arc(m);
            if (twice) arc(m + 180);
        }
    }

    // The legend's box is fixed from the extents of the rose itself; the
    // title stands above it.
    plot_rect box{rose_centre, 1060, rose_centre, 1060};
    if (legend) box = statistics_legend_box(w, legend_block);
    if (title) {
        text_fields text;
        // The title height is a percentage of the diameter: 2 gives 2 * 2 * 500 / 100 = 20 plot
        // units.
        text.TextHeight = title_font.height * 2 * rose_radius / 100;
        text.Angle = 90;
        text.HAlign = 1;
        text.VAlign = 2;
        text.Foreground = title_font.colour;
        text.Opaque = false;
        text.Background = colour_white;
        text.Text = title_text;
        double left, top, right, bottom;
        w.write_text(0, {(box.x_min + box.x_max) / 2, box.y_max + text.TextHeight}, text, left, top, right, bottom,
                     true);
    }
    // Uses the box measured before the title was written, so the title does not affect the
    // legend's place.
    if (legend) write_statistics_legend(w, legend_block, box, legend_rows(st));
    end_busy();
}

std::vector<orientation_record> read_rose_readings(const datasheet_cells& sheet, const rose_command_options& options)
{
    std::vector<orientation_record> out;
    if (!sheet.cell) return out;
    if (options.rose.endpoint) {
        const int x1c = options.x1_column, y1c = options.y1_column;
        const int x2c = options.x2_column, y2c = options.y2_column;
        // Row 0 is not read. A row in which any of the four coordinates fails to parse is dropped
        // whole.
        for (int row = 1; row < sheet.row_count; ++row) {
            double x1, y1, x2, y2;
            if (!parse_coordinate_text(sheet.cell(x1c, row), x1) || !parse_coordinate_text(sheet.cell(y1c, row), y1) ||
                !parse_coordinate_text(sheet.cell(x2c, row), x2) || !parse_coordinate_text(sheet.cell(y2c, row), y2))
                continue;
            out.push_back({static_cast<int32_t>(rose_round(azimuth_from_deltas(x2 - x1, y2 - y1))),
                           distance_2d(x1, y1, x2, y2)});
        }
    } else {
        for (int row = 1; row < sheet.row_count; ++row) {
            const std::string text = sheet.cell(options.strike_column, row);
            if (text.empty()) continue;
            double azimuth = 0;
            parse_azimuth(text, azimuth);
            // Strikes have no length, so each weighs 1.0 and both calculation methods sum the same
            // weights.
            out.push_back({static_cast<int32_t>(rose_round(azimuth)), 1.0});
        }
    }
    return out;
}

io_error plot_rose(const std::vector<orientation_record>& readings, const rose_options& options,
                   const statistics_legend_options& legend, const std::string& name, run_context& context)
{
    if (readings.empty()) {
        context.warn(rose_insufficient_data_text);
        return told_failure();
    }
    rose_object rose(options);
    rose.context = &context;
    rose.legend_block = legend;
    // compute also returns false for a bad class interval; testing it first gives that case its
    // own warning.
    if (rose_sector_count(rose.cell_width) == 0) {
        context.warn(rose_class_interval_text);
        return told_failure();
    }
    // Every reading filtered out: no diagram either.
    rose_statistics stats;
    if (!rose.compute(readings, stats)) {
        context.warn(rose_insufficient_data_text);
        return told_failure();
    }
    // Created only after compute has accepted some readings, so a refused rose leaves no plot
    // behind. The rose only borrows it, and finish must follow draw.
    diagram_object plot(1, name);
    rose.writer = &plot;
    rose.draw(stats);
    plot.finish(true, true, 1.0);
    return {};
}

io_error run_rose(const datasheet_cells& sheet, const rose_command_options& options, run_context& context)
{
    // Only the columns of the chosen input kind are checked, so an unusable strike column does not
    // stop an end-point rose, nor the other way round.
    const std::vector<number_column_use> used =
        options.rose.endpoint ? std::vector<number_column_use>{{options.x1_column, "X1 Column"},
                                                               {options.y1_column, "Y1 Column"},
                                                               {options.x2_column, "X2 Column"},
                                                               {options.y2_column, "Y2 Column"}}
                              : std::vector<number_column_use>{{options.strike_column, "Strike or Azimuth Column", true}};
    if (!number_columns_usable(sheet, used, " The rose diagram was not drawn.", context)) return told_failure();
    return plot_rose(read_rose_readings(sheet, options), options.rose, options.legend, "Rose", context);
}
