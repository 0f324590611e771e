#include "diagrams/rose_diagram.h"

#include <algorithm>
#include <cmath>

#include "core/geometry.h"
#include "core/message_box.h"
#include "core/number_text.h"
#include "core/project_dimensions.h"
#include "core/settings_store.h"
#include "core/status.h"
#include "core/general_routines.h"
#include "plotfile/compound_writer.h"
#include "plotfile/diagram_writer.h"

namespace {

// The degree factor of the statistics, as the diagrams have always used it.
constexpr double rose_radians = 0.01745329;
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

double rose_round(double v) { return std::nearbyint(v); }

xy_point rose_point(double azimuth, double radius)
{
    const double a = azimuth * M_PI / 180;
    return {rose_centre + radius * std::sin(a), rose_centre + radius * std::cos(a)};
}

// The inverse of A(k) = I1(k) / I0(k) by bisection.
double rose_inverse_bessel_ratio(double r)
{
    if (r <= 0) return 0;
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
    if (v == 0) return 0;
    const double magnitude = std::floor(std::log10(std::fabs(v)));
    const double scale = std::pow(10.0, 4 - magnitude);
    return std::nearbyint(v * scale) / scale;
}

std::string degrees_text(double v, int decimals) { return format_real(decimals, v) + " Degrees"; }

} // namespace

const std::array<double, 100>& rose_concentration_table()
{
    static const std::array<double, 100> table = [] {
        std::array<double, 100> t{};
        for (int i = 0; i < 100; ++i) t[i] = five_significant_figures(rose_inverse_bessel_ratio(i / 100.0));
        // The entries the diagrams were published with.
        t[0] = 0;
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

void rose_object::read_settings(bool endpoint_from_settings)
{
    endpoint = endpoint_from_settings && read_setting_boolean("ROSE", "ENDPOINT_BASED");
    frequency = read_setting_boolean("ROSE", "FREQUENCY_DIAGRAM");
    full = read_setting_boolean("ROSE", "FULL_DIAGRAM");
    filter1 = read_setting_boolean("AZIMUTH_FILTER", "FILTER_1");
    filter1_min = read_setting_real("AZIMUTH_FILTER", "FILTER_1_MIN");
    filter1_max = read_setting_real("AZIMUTH_FILTER", "FILTER_1_MAX");
    filter2 = read_setting_boolean("AZIMUTH_FILTER", "FILTER_2");
    filter2_min = read_setting_real("AZIMUTH_FILTER", "FILTER_2_MIN");
    filter2_max = read_setting_real("AZIMUTH_FILTER", "FILTER_2_MAX");
    min_length_on = read_setting_boolean("LENGTH_FILTER", "MIN_LENGTH_FILTER");
    min_length = read_setting_real("LENGTH_FILTER", "MIN_LENGTH");
    max_length_on = read_setting_boolean("LENGTH_FILTER", "MAX_LENGTH_FILTER");
    max_length = read_setting_real("LENGTH_FILTER", "MAX_LENGTH");
    rotate = read_setting_boolean("ROSE", "ROTATE_DATA");
    rotation = read_setting_integer("ROSE", "ROTATION_AMOUNT");
    bidirectional = read_setting_boolean("ROSE", "BIDIRECTIONAL");
    circles = read_setting_boolean("ROSE", "PLOT_CIRCLES");
    circle_colour = read_setting_integer("ROSE", "CIRCLE_COLOR");
    manual_spacing = read_setting_boolean("ROSE", "MANUAL_CIRCLE_SPACING");
    spacing = read_setting_real("ROSE", "CIRCLE_SPACING");
    axis_labels = read_setting_boolean("ROSE", "PLOT_AXIS_LABELS");
    axis_label_colour = read_setting_integer("ROSE", "AXIS_LABEL_COLOR");
    axis_label_size = read_setting_real("ROSE", "AXIS_LABEL_SIZE");
    percent_labels = read_setting_boolean("ROSE", "PERCENT_LABELS");
    rays = read_setting_boolean("ROSE", "PLOT_RAYS");
    ray_colour = read_setting_integer("ROSE", "RAY_COLOR");
    ray_spacing = read_setting_integer("ROSE", "RAY_SPACING");
    ray_labels = read_setting_boolean("ROSE", "PLOT_RAY_LABELS");
    radial_ray_labels = read_setting_boolean("ROSE", "RADIAL_RAY_LABELS");
    read_setting_font_2d("ROSE", "RAY_LABEL_FONT", ray_label_font);
    ray_label_spacing = read_setting_integer("ROSE", "RAY_LABEL_SPACING");
    petals = read_setting_boolean("ROSE", "PLOT_PETALS");
    petal_outline_colour = read_setting_integer("ROSE", "PETAL_OUTLINE_COLOR");
    petal_outline_thickness = read_setting_integer("ROSE", "PETAL_OUTLINE_THICKNESS");
    transparent_petals = read_setting_boolean("ROSE", "TRANSPARENT_PETALS");
    fill_colour = read_setting_integer("ROSE", "FILL_COLOR");
    cell_width = read_setting_integer("ROSE", "CELL_WIDTH");
    mean_ray = read_setting_boolean("ROSE", "PLOT_MEAN_RAY");
    mean_ray_colour = read_setting_integer("ROSE", "MEAN_RAY_COLOR");
    mean_ray_thickness = read_setting_integer("ROSE", "MEAN_RAY_THICKNESS");
    mean_arc = read_setting_boolean("ROSE", "PLOT_MEAN_ARC");
    mean_arc_colour = read_setting_integer("ROSE", "MEAN_ARC_COLOR");
    mean_arc_thickness = read_setting_integer("ROSE", "MEAN_ARC_THICKNESS");
    confidence_level = read_setting_integer("ROSE", "CONFIDENCE_INTERVAL");
    title = read_setting_boolean("ROSE", "PLOT_TITLE");
    title_text = read_setting_string("ROSE", "TITLE");
    read_setting_font_2d("ROSE", "TITLE_FONT", title_font);
    minimum_radius = read_setting_real("ROSE", "MINIMUM_RADIUS");
    legend = read_setting_boolean("ROSE", "PLOT_LEGEND");
}

bool rose_object::compute(const std::vector<orientation_record>& input, rose_statistics& st) const
{
    const int sectors = rose_sector_count(cell_width);
    if (sectors == 0) return false;
    status_message("Scanning data ...");
    std::vector<orientation_record> accepted;
    st = {};
    for (orientation_record r : input) {
        double azimuth = r.azimuth;
        if (bidirectional && azimuth > 180) azimuth -= 180;
        if (endpoint) {
            if (min_length_on && r.length < min_length) continue;
            if (max_length_on && r.length > max_length) continue;
        }
        if (frequency) r.length = 1.0;
        if (!azimuth_passes_filter(bidirectional, filter1, filter2, azimuth, filter1_min, filter1_max, filter2_min,
                                   filter2_max))
            continue;
        if (rotate) azimuth = rose_round(azimuth + rotation);
        if (azimuth > 360) azimuth -= 360;
        if (azimuth < 0) azimuth += 360;
        // A bearing of 360 is north, the first sector's start.
        if (azimuth == 360) azimuth = 0;
        if (bidirectional && azimuth >= 180) azimuth -= 180;
        r.azimuth = static_cast<int32_t>(azimuth);
        accepted.push_back(r);
        ++st.n;
        st.total_length += r.length;
    }
    if (st.n == 0 || st.total_length <= 0) return false;

    status_message("Calculating statistics ...");
    std::vector<double> v(static_cast<size_t>(sectors) + 2, 0.0);
    const auto add = [&](double azimuth, double length) {
        const int k = static_cast<int>(std::trunc(azimuth / cell_width + 1));
        if (k >= 1 && k <= sectors) v[static_cast<size_t>(k)] += length;
    };
    for (const orientation_record& r : accepted) {
        add(r.azimuth, r.length);
        if (bidirectional) add(r.azimuth + 180, r.length);
    }

    status_message(frequency ? "Calculating frequency statistics ..." : "Calculating length-based statistics ...");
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
        if (s / resultant < 0) mean = 6.283185307179586 - mean;
    }
    st.rbar = frequency ? resultant / st.n : resultant / st.total_length;
    const int index = std::min(99, static_cast<int>(rose_round(st.rbar * 100)));
    double x = std::sqrt(st.n * st.rbar * rose_concentration_table()[static_cast<size_t>(std::max(0, index))]);
    if (x == 0) x = 1;
    st.standard_error = (1 / x) / rose_radians;
    st.confidence = st.standard_error * rose_normal_deviates[std::clamp(confidence_level, 0, 4)];
    mean /= rose_radians;
    if (bidirectional) {
        if (mean > 90 && mean < 180) mean += 180;
        if (mean > 180 && mean < 270) mean -= 180;
        if (!frequency && mean > 180) mean -= 180;
    }
    st.vector_mean = mean;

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
    if (occupied < 2) {
        st.sd_percent = 0;
        st.mean_percent = 100;
        st.max_percent = 100;
    } else {
        st.mean_percent = sum / occupied * 100;
        const double variance = (squares - sum * sum / occupied) / (occupied - 1);
        st.sd_percent = variance < 0 ? 0 : std::sqrt(variance) * 100;
        st.max_percent = st.largest_fraction * 100;
    }
    return true;
}

std::vector<std::pair<std::string, std::string>> rose_object::legend_rows(const rose_statistics& st) const
{
    const auto on_off = [](bool on) { return std::string(on ? "Activated" : "Deactivated"); };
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

plot_rect statistics_legend_box(g_object& writer, const std::string& section)
{
    return writer.extent_box_percent(read_setting_real(section, "LEGEND_WIDTH"),
                                     read_setting_real(section, "LEGEND_HEIGHT"),
                                     read_setting_real(section, "LEGEND_X_OFFSET"),
                                     read_setting_real(section, "LEGEND_Y_OFFSET"));
}

void write_statistics_legend(g_object& writer, const std::string& section, const plot_rect& box,
                             const std::vector<std::pair<std::string, std::string>>& rows)
{
    writer.table_rows.Clear();
    for (const auto& [left, right] : rows) writer.table_rows.AddRow(left, right);
    text_table_fields t;
    read_setting_line_type(section, "LEGEND_BORDER_LTYPE", t.BorderLtype);
    t.PlotTitle = read_setting_boolean(section, "LEGEND_PLOT_TITLE");
    t.Title = read_setting_string(section, "LEGEND_TITLE");
    t.TitleColor = read_setting_integer(section, "LEGEND_TITLE_COLOR");
    t.PlotHorzDividers = read_setting_boolean(section, "LEGEND_PLOT_HOR_DIVIDERS");
    read_setting_line_type(section, "LEGEND_HOR_DIVIDER_LTYPE", t.HorzDividerLtype);
    t.PlotVertDividers = read_setting_boolean(section, "LEGEND_PLOT_VERT_DIVIDER");
    read_setting_line_type(section, "LEGEND_VERT_DIVIDER_LTYPE", t.VertDividerLtype);
    t.LeftJustify = read_setting_integer(section, "LEFT_JUSTIFICATION");
    t.LeftColor = read_setting_integer(section, "LEFT_COLOR");
    t.RightJustify = read_setting_integer(section, "RIGHT_JUSTIFICATION");
    t.RightColor = read_setting_integer(section, "RIGHT_COLOR");
    t.PlotBorder = read_setting_boolean(section, "LEGEND_PLOT_BORDER");
    writer.write_text_table(0, box.x_min, box.y_min, box.x_max, box.y_max, t, true);
}

bool rose_object::plot(const std::vector<orientation_record>& input)
{
    rose_statistics st;
    if (!compute(input, st)) return false;
    draw(st);
    return true;
}

void rose_object::draw(const rose_statistics& st)
{
    if (writer == nullptr) return;
    begin_busy();
    g_object& w = *writer;
    const int sectors = rose_sector_count(cell_width);
    status_message("Creating diagram ...");

    status_message("Computing background circle spacing ...");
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
    status_message("Computing scales ...");
    const double scale = rose_radius / (st.max_percent / 100);
    const double inner = rose_round(minimum_radius / 100 * scale);

    // The circles: the first at or beyond the inner radius, then every
    // spacing while within the rose.
    std::vector<std::pair<double, double>> rings;  // radius, per cent
    if (spacing > 0) {
        const double step = spacing / 100 * scale;
        int k = 1;
        while (k * step < inner) ++k;
        for (int j = k; j == k || j * step <= rose_radius; ++j) rings.emplace_back(j * step, j * spacing);
    }
    if (circles)
        for (const auto& ring : rings) {
            if (full) {
                w.write_arc(0, rose_line(circle_colour, 1), rose_centre, rose_centre, ring.first, 0, 360, 1);
            } else {
                w.write_arc(0, rose_line(circle_colour, 1), rose_centre, rose_centre, ring.first, 270, 360, 1);
                w.write_arc(0, rose_line(circle_colour, 1), rose_centre, rose_centre, ring.first, 0, 90, 1);
            }
        }
    if (rays && ray_spacing > 0) {
        status_message("Plotting sector divider lines ...");
        const auto ray = [&](int bearing) {
            w.write_radial_line(rose_line(ray_colour, 1), rose_centre, rose_centre, bearing, inner, rose_radius);
        };
        if (full) {
            for (int b = 0; b < 360; b += ray_spacing) ray(b);
        } else {
            for (int b = 270; b < 360; b += ray_spacing) ray(b);
            for (int b = 0; b <= 90; b += ray_spacing) ray(b);
        }
    }
    if (axis_labels)
        for (const auto& [r, percent] : rings) {
            const double value = percent_labels ? percent : percent / 100 * st.n;
            const std::string text = format_real(value < 1 ? 1 : 0, value);
            const xy_point at[4] = {{rose_centre - r, rose_centre},
                                    {rose_centre, rose_centre + r},
                                    {rose_centre + r, rose_centre},
                                    {rose_centre, rose_centre - r}};
            for (int i = 0; i < (full ? 4 : 3); ++i)
                w.write_label(0, 1, at[i].x, at[i].y, 90, axis_label_size, 1, axis_label_colour, false, colour_white,
                              text);
        }
    if (ray_labels && ray_label_spacing > 0) {
        status_message("Plotting ray labels ...");
        for (int b = 0; b < 360; b += ray_label_spacing) {
            if (!full && b > 90 && b < 270) continue;
            const xy_point at = rose_point(b, rose_radius);
            w.write_bearing_tick(0, ray_label_font, at.x, at.y, b, ray_label_font.height / 2, false, colour_white,
                                 format_real(0, b), radial_ray_labels);
        }
    }

    if (petals) {
        status_message(full ? "Plotting rose petals ..." : "Plotting rose petals (northern half) ...");
        for (int k = 1; k <= sectors; ++k) {
            double a0 = (k - 1) * cell_width, a1 = k * cell_width;
            const double outer = st.fractions[static_cast<size_t>(k - 1)] * scale;
            // An empty sector, or one inside the empty centre, has no petal.
            if (outer <= inner) continue;
            if (!full) {
                if (a0 <= 90) a1 = std::min(a1, 90.0);
                else if (a1 >= 270) a0 = std::max(a0, 270.0);
                else continue;
            }
            if (a1 - a0 < 0.001) continue;
            w.write_sector(0, !transparent_petals, rose_centre, rose_centre, inner, outer, a0, a1, fill_colour, true,
                           rose_line(petal_outline_colour, petal_outline_thickness), false, 1, rose_line(0, 1), 3.0);
        }
    }

    if (st.has_mean) {
        double m = st.vector_mean;
        if (!full) {
            if (m > 180) m -= 180;
            if (m > 90) m += 180;
        }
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
    if (legend) box = statistics_legend_box(w, "ROSE");
    if (title) {
        read_setting_font_2d("ROSE", "TITLE_FONT", title_font);
        text_fields text;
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
    if (legend) write_statistics_legend(w, "ROSE", box, legend_rows(st));
    end_busy();
    status_done();
}

std::vector<orientation_record> read_rose_readings(const datasheet_cells& sheet)
{
    std::vector<orientation_record> out;
    if (!sheet.cell) return out;
    if (read_setting_boolean("ROSE", "ENDPOINT_BASED")) {
        const int x1c = read_setting_integer("ROSE", "X1_COLUMN"), y1c = read_setting_integer("ROSE", "Y1_COLUMN");
        const int x2c = read_setting_integer("ROSE", "X2_COLUMN"), y2c = read_setting_integer("ROSE", "Y2_COLUMN");
        for (int row = 1; row < sheet.row_count; ++row) {
            double x1, y1, x2, y2;
            if (!parse_coordinate_text(sheet.cell(x1c, row), x1) || !parse_coordinate_text(sheet.cell(y1c, row), y1) ||
                !parse_coordinate_text(sheet.cell(x2c, row), x2) || !parse_coordinate_text(sheet.cell(y2c, row), y2))
                continue;
            out.push_back({static_cast<int32_t>(rose_round(azimuth_from_deltas(x2 - x1, y2 - y1))),
                           distance_2d(x1, y1, x2, y2)});
        }
    } else {
        const int column = read_setting_integer("ROSE", "STRIKE_COLUMN");
        for (int row = 1; row < sheet.row_count; ++row) {
            const std::string text = sheet.cell(column, row);
            if (text.empty()) continue;
            double azimuth = 0;
            parse_azimuth(text, azimuth);
            out.push_back({static_cast<int32_t>(rose_round(azimuth)), 1.0});
        }
    }
    return out;
}

void run_rose(const datasheet_cells& sheet)
{
    const bool endpoints = read_setting_boolean("ROSE", "ENDPOINT_BASED");
    const std::vector<number_column_use> used =
        endpoints ? std::vector<number_column_use>{{read_setting_integer("ROSE", "X1_COLUMN"), "X1 Column"},
                                                   {read_setting_integer("ROSE", "Y1_COLUMN"), "Y1 Column"},
                                                   {read_setting_integer("ROSE", "X2_COLUMN"), "X2 Column"},
                                                   {read_setting_integer("ROSE", "Y2_COLUMN"), "Y2 Column"}}
                  : std::vector<number_column_use>{{read_setting_integer("ROSE", "STRIKE_COLUMN"), "Strike or Azimuth Column", true}};
    if (!number_columns_usable(sheet, used, " The rose diagram was not drawn.")) return;
    const std::vector<orientation_record> readings = read_rose_readings(sheet);
    if (readings.empty()) {
        message_box(dialog_kind::warning, "Uable to create diagram - insufficient data.");
        return;
    }
    rose_object rose;
    rose.read_settings(true);
    if (rose_sector_count(rose.cell_width) == 0) {
        message_box(dialog_kind::warning,
                    "The class interval must be one of 1, 2, 5, 10, 15, 20, 30, 40 or 45 degrees.");
        return;
    }
    // Every reading filtered out: no diagram either.
    rose_statistics stats;
    if (!rose.compute(readings, stats)) {
        message_box(dialog_kind::warning, "Uable to create diagram - insufficient data.");
        return;
    }
    diagram_object plot(1, "Rose");
    rose.writer = &plot;
    rose.draw(stats);
    plot.finish(true, true, 1.0);
}
