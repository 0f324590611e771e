#include "hydrosurvey/survey.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <fstream>

#include "commands/program_routines.h"
#include "core/error_report.h"
#include "core/general_routines.h"
#include "core/geometry.h"
#include "core/message_box.h"
#include "core/number_text.h"
#include "core/settings_store.h"
#include "core/status.h"
#include "core/datasheet_grid.h"
#include "datasheet/layouts.h"
#include "hydrosurvey/routine_ids.h"
#include "plotfile/diagram_writer.h"
#include "scene/scene_writer.h"

namespace {

const char* const survey_section = "SURVEY";

bool survey_number(const std::string& text, double& value) { return parse_coordinate_text(text, value); }

// Little-endian bytes of a double into a record.
void put_double(std::string& record, size_t offset, double v) { std::memcpy(&record[offset], &v, 8); }
void put_int32(std::string& record, size_t offset, int32_t v) { std::memcpy(&record[offset], &v, 4); }

// A station as its 128-byte record.
std::string station_record(const survey_station& s)
{
    std::string r(128, '\0');
    put_int32(r, 0, s.located ? 1 : 0);
    put_int32(r, 4, s.symbol);
    put_int32(r, 8, s.colour);
    put_double(r, 16, s.x);
    put_double(r, 24, s.y);
    put_double(r, 32, s.z);
    const std::string d = s.description.substr(0, 80);
    r[40] = static_cast<char>(d.size());
    std::memcpy(&r[41], d.data(), d.size());
    return r;
}

std::string shot_label(const survey_shot& s)
{
    return "A=" + format_real(1, s.bearing) + " I=" + format_real(1, s.inclination) + " D=" + format_real(1, s.distance);
}

} // namespace

survey_options read_survey_options()
{
    survey_options o;
    auto col = [](const char* key) { return read_setting_integer(survey_section, key); };
    o.control = col("CONTROL_COLUMN");
    o.x = col("X_COLUMN");
    o.y = col("Y_COLUMN");
    o.z = col("Z_COLUMN");
    o.from = col("FROM_COLUMN");
    o.to = col("TO_COLUMN");
    o.bearing = col("BEARING_COLUMN");
    o.inclination = col("INCLINATION_COLUMN");
    o.distance = col("DISTANCE_COLUMN");
    o.instrument_height = col("INSTRUMENT_HEIGHT_COLUMN");
    o.target_height = col("TARGET_HEIGHT_COLUMN");
    o.from_description = col("FROM_DESCRIPTION_COLUMN");
    o.to_description = col("TO_DESCRIPTION_COLUMN");
    const char* panel_keys[4] = {"PANEL_POINT_1_COLUMN", "PANEL_POINT_2_COLUMN", "PANEL_POINT_3_COLUMN",
                                 "PANEL_POINT_4_COLUMN"};
    for (int k = 0; k < 4; ++k) o.panel[k] = col(panel_keys[k]);
    o.declination = read_setting_real(survey_section, "DECLINATION");
    o.normal_inclination = read_setting_boolean(survey_section, "NORMAL_INCLINATION");
    o.include_instrument_height = read_setting_boolean(survey_section, "INCLUDE_INSTRUMENT_HEIGHT");
    o.include_target_height = read_setting_boolean(survey_section, "INCLUDE_TARGET_HEIGHT");
    o.manual_decimals = read_setting_boolean(survey_section, "MANUAL_DECIMALS");
    o.xy_decimals = col("XY_DECIMALS");
    o.z_decimals = col("Z_DECIMALS");
    read_setting_symbol(survey_section, "CONTROL_SYMBOL", o.control_symbol);
    read_setting_symbol(survey_section, "STATION_SYMBOL", o.station_symbol);
    return o;
}

survey_object::survey_object(datasheet_grid& grid, survey_options options) : grid_(grid), o_(options) {}

int survey_object::station_number(int column, int row) const
{
    const std::string& cell = grid_.Cell(column, row);
    return cell.empty() ? 0 : str_to_int_def(cell, 0);
}

int survey_object::allocate_stations()
{
    station_count = 0;
    for (int row = 1; row < grid_.RowCount(); ++row)
        for (int column : {o_.control, o_.from, o_.to}) station_count = std::max(station_count, station_number(column, row));
    stations.clear();
    if (station_count == 0) return 0;
    status_message("Allocating memory for " + int_to_text_grouped(station_count) + " points.");
    return station_count;
}

void survey_object::load_control_points()
{
    status_message("Loading control points ...");
    for (int row = 1; row < grid_.RowCount(); ++row) {
        const int n = station_number(o_.control, row);
        if (n <= 0) continue;
        survey_station s;
        if (!survey_number(grid_.Cell(o_.x, row), s.x) || !survey_number(grid_.Cell(o_.y, row), s.y) ||
            !survey_number(grid_.Cell(o_.z, row), s.z)) {
            skipped.push_back("row " + std::to_string(row) + " (control station " + std::to_string(n) +
                              ": X, Y or Z is no number)");
            continue;
        }
        s.located = true;
        s.symbol = o_.control_symbol.number;
        s.colour = o_.control_symbol.colour;
        s.description = grid_.Cell(o_.from_description, row).substr(0, 80);
        stations[n] = s;
    }
}

void survey_object::read_station_descriptions()
{
    status_message("Reading station descriptions ...");
    auto station = [this](int n) -> survey_station& {
        auto [it, added] = stations.try_emplace(n);
        if (added) it->second.symbol = o_.station_symbol.number, it->second.colour = o_.station_symbol.colour;
        return it->second;
    };
    for (int row = 1; row < grid_.RowCount(); ++row) {
        for (auto [column, text_column] : {std::pair{o_.from, o_.from_description}, std::pair{o_.to, o_.to_description}}) {
            const int n = station_number(column, row);
            if (n <= 0) continue;
            survey_station& s = station(n);
            s.description = (s.description + grid_.Cell(text_column, row)).substr(0, 80);
        }
    }
}

void survey_object::solve_pass()
{
    for (int row = 1; row < grid_.RowCount(); ++row) {
        const int from = station_number(o_.from, row), to = station_number(o_.to, row);
        if (from <= 0 || to <= 0) continue;
        status_message("Station " + int_to_text_grouped(from) + " to Station " + int_to_text_grouped(to));
        survey_station& a = stations[from];
        survey_station& b = stations[to];
        if (a.located == b.located) continue;
        double bearing = 0, inclination = 0, d = 0, hi = 0, ht = 0;
        if (!survey_number(grid_.Cell(o_.bearing, row), bearing) || !survey_number(grid_.Cell(o_.inclination, row), inclination) ||
            !survey_number(grid_.Cell(o_.distance, row), d)) {
            const std::string why = "row " + std::to_string(row) + " (shot " + std::to_string(from) + " to " +
                                    std::to_string(to) + ": bearing, inclination or distance is no number)";
            if (std::find(skipped.begin(), skipped.end(), why) == skipped.end()) skipped.push_back(why);
            continue;
        }
        bearing += o_.declination;
        if (!o_.normal_inclination) inclination = 90 - inclination;
        if (o_.include_instrument_height && !survey_number(grid_.Cell(o_.instrument_height, row), hi)) hi = 0;
        if (o_.include_target_height && !survey_number(grid_.Cell(o_.target_height, row), ht)) ht = 0;
        const double i = degrees_to_radians(inclination), az = degrees_to_radians(bearing);
        if (a.located) {
            const double v = std::sin(i) * d, h = std::cos(i) * d;
            b.x = a.x + h * std::sin(az);
            b.y = a.y + h * std::cos(az);
            b.z = a.z + hi + v - ht;
            b.located = true;
        } else {
            // A back-sight: the from-station lies behind the known one.
            const double v = std::sin(-i) * d, h = std::cos(-i) * d;
            const double back = degrees_to_radians(bearing - 180);
            a.x = b.x + h * std::sin(back);
            a.y = b.y + h * std::cos(back);
            a.z = b.z + ht + v - hi;
            a.located = true;
        }
        shots.push_back({bearing, inclination, d, a.x, a.y, a.z, b.x, b.y, b.z});
    }
}

void survey_object::reduce_shots()
{
    status_message("Reading survey measurements ...");
    shots.clear();
    for (int pass = 1; pass <= 2; ++pass) {
        status_message("Pass #" + std::to_string(pass));
        solve_pass();
    }
    std::ofstream out(make_temp_file_name("TVR"), std::ios::binary);
    for (const survey_shot& s : shots) {
        std::string r(72, '\0');
        const double v[9] = {s.bearing, s.inclination, s.distance, s.x1, s.y1, s.z1, s.x2, s.y2, s.z2};
        for (int k = 0; k < 9; ++k) put_double(r, 8 * k, v[k]);
        out << r;
    }
    build_panel_list();
}

void survey_object::build_panel_list()
{
    status_message("Building panel list ...");
    panels.clear();
    std::ofstream out(make_temp_file_name("PAN"), std::ios::binary);
    for (int row = 1; row < grid_.RowCount(); ++row) {
        if (grid_.Cell(o_.panel[0], row).empty() || grid_.Cell(o_.panel[1], row).empty() ||
            grid_.Cell(o_.panel[2], row).empty())
            continue;
        int p[4];
        for (int k = 0; k < 3; ++k) p[k] = station_number(o_.panel[k], row);
        p[3] = grid_.Cell(o_.panel[3], row).empty() ? p[2] : station_number(o_.panel[3], row);
        bool usable = true;
        for (int k = 0; k < 4; ++k) {
            const auto it = stations.find(p[k]);
            usable = usable && p[k] != 0 && it != stations.end() && it->second.located;
        }
        if (!usable) continue;
        survey_panel panel;
        panel.name = std::to_string(p[0]) + "/" + std::to_string(p[1]) + "/" + std::to_string(p[2]) + "/" +
                     std::to_string(p[3]);
        std::string r(600, '\0');
        r[0] = static_cast<char>(std::min<size_t>(panel.name.size(), 80));
        std::memcpy(&r[1], panel.name.data(), std::min<size_t>(panel.name.size(), 80));
        for (int k = 0; k < 4; ++k) {
            panel.points[k] = stations[p[k]];
            const std::string s = station_record(panel.points[k]);
            std::memcpy(&r[88 + 128 * static_cast<size_t>(k)], s.data(), 128);
        }
        out << r;
        panels.push_back(panel);
    }
}

void survey_object::compute_extents(bool plan)
{
    status_message("Computing point statistics ...");
    bool any = false;
    for (const auto& [n, s] : stations) {
        if (!s.located) continue;
        if (!any) x_min = x_max = s.x, y_min = y_max = s.y, z_min = z_max = s.z, any = true;
        x_min = std::min(x_min, s.x), x_max = std::max(x_max, s.x);
        y_min = std::min(y_min, s.y), y_max = std::max(y_max, s.y);
        z_min = std::min(z_min, s.z), z_max = std::max(z_max, s.z);
    }
    if (o_.manual_decimals) {
        x_decimals = y_decimals = o_.xy_decimals;
        z_decimals = o_.z_decimals;
    } else {
        x_decimals = decimals_for_range(x_min, x_max);
        y_decimals = decimals_for_range(y_min, y_max);
        z_decimals = decimals_for_range(z_min, z_max);
    }
    diagonal = plan ? std::hypot(x_max - x_min, y_max - y_min)
                    : std::sqrt((x_max - x_min) * (x_max - x_min) + (y_max - y_min) * (y_max - y_min) +
                                (z_max - z_min) * (z_max - z_min));
}

bool survey_object::write_xyz()
{
    if (!setup_datasheet_layout(grid_, "SURVEY")) return false;
    status_message("Saving xyz data ...");
    if (station_count >= grid_.RowCount()) grid_.SetRowCount(station_count + 1);
    if (grid_.ColCount() < 7) grid_.SetColCount(7);
    for (int k = 1; k <= station_count; ++k) {
        grid_.SetCell(1, k, int_to_text_grouped(k));
        const auto it = stations.find(k);
        if (it != stations.end() && it->second.located) {
            const survey_station& s = it->second;
            grid_.SetCell(2, k, std::to_string(s.symbol) + "/" + std::to_string(s.colour));
            grid_.SetCell(3, k, format_real(x_decimals, s.x));
            grid_.SetCell(4, k, format_real(y_decimals, s.y));
            grid_.SetCell(5, k, format_real(z_decimals, s.z));
            grid_.SetCell(6, k, s.description);
        } else {
            grid_.SetCell(6, k, "Error: Unable to compute XYZ for this point.");
        }
    }
    reset_datasheet_file_name();
    grid_.Tag = 1;
    status_done();
    return true;
}

void survey_object::plot_2d()
{
    const char* s2 = "SURVEY_2D";
    const bool symbols = read_setting_boolean(s2, "PLOT_SYMBOLS");
    const double size = read_setting_real(s2, "SYMBOL_SIZE") / 100 * diagonal;
    const bool numbers = read_setting_boolean(s2, "PLOT_STATION_NUMBERS");
    TFont2DRec number_font, elevation_font, observation_font, coordinate_font, traverse_font;
    read_setting_font_2d(s2, "STATION_NUMBER_FONT", number_font);
    read_setting_font_2d(s2, "ELEVATION_LABEL_FONT", elevation_font);
    read_setting_font_2d(s2, "OBSERVATION_LABEL_FONT", observation_font);
    read_setting_font_2d(s2, "COORDINATE_LABEL_FONT", coordinate_font);
    read_setting_font_2d(s2, "TRAVERSE_LABEL_FONT", traverse_font);
    const double h = number_font.height / 100 * diagonal;
    const double traverse_h = traverse_font.height / 100 * diagonal;
    diagram_object plot(1, "Survey");
    if (!plot.has_plot()) return;
    auto text = [&](double x, double y, double angle, double height, int32_t colour, const std::string& caption) {
        text_fields f;
        f.TextHeight = height;
        f.Angle = angle;
        f.Foreground = colour;
        f.Text = caption;
        double l = 0, t = 0, r = 0, b = 0;
        plot.write_text(0, {x, y}, f, l, t, r, b, true);
    };
    if (read_setting_boolean(s2, "PLOT_TRAVERSE_LINES")) {
        status_message("Plotting traverse lines ...");
        TLineTypeRec line;
        read_setting_line_type(s2, "TRAVERSE_LINE_STYLE", line);
        for (const survey_shot& s : shots) plot.write_line(0, line, s.x1, s.y1, s.x2, s.y2, true);
        if (read_setting_boolean(s2, "PLOT_TRAVERSE_LABELS")) {
            status_message("Plotting azimuths, inclinations, & distances ...");
            for (const survey_shot& s : shots) {
                const std::string label = shot_label(s);
                double width = 0, cap = 0;
                plot.text_size(label, traverse_h, width, cap);
                const double a = azimuth_between_points(s.x1, s.y1, s.x2, s.y2);
                const double mx = (s.x1 + s.x2) / 2, my = (s.y1 + s.y2) / 2;
                double x = 0, y = 0;
                if (a > 181) {
                    point_at_azimuth(x, y, mx, my, a, width / 2);
                    text(x, y, a - 180, traverse_h, traverse_font.colour, label);
                } else {
                    point_at_azimuth(x, y, mx, my, a, -width / 2);
                    text(x, y, a, traverse_h, traverse_font.colour, label);
                }
            }
        }
    }
    status_message("Plotting stations ...");
    // A label starts offset x s from the station along the font's angle;
    // past 180 it moves on by its width and turns back by 180.
    auto station_label = [&](const survey_station& st, const TFont2DRec& font, const char* offset_key,
                             const std::string& caption) {
        const double offset = read_setting_real(s2, offset_key) * size;
        double angle = font.angle, x = 0, y = 0;
        point_at_azimuth(x, y, st.x, st.y, angle, offset);
        if (angle > 180) {
            double width = 0, cap = 0;
            plot.text_size(caption, h, width, cap);
            point_at_azimuth(x, y, x, y, angle, width);
            angle -= 180;
        }
        text(x, y, angle, h, font.colour, caption);
    };
    for (const auto& [n, st] : stations) {
        if (!st.located) continue;
        if (symbols) {
            symbol_fields sym;
            sym.Index = static_cast<uint16_t>(std::clamp(st.symbol, 0, 325));
            sym.Line = {0, 1, st.colour};
            sym.Width = sym.Height = size;
            plot.write_symbol(0, {st.x, st.y}, sym, true);
        }
        if (!numbers) continue;
        station_label(st, number_font, "STATION_NUMBER_OFFSET", std::to_string(n));
        if (read_setting_boolean(s2, "PLOT_ELEVATION_LABELS"))
            station_label(st, elevation_font, "ELEVATION_LABEL_OFFSET", format_real(z_decimals, st.z));
        if (read_setting_boolean(s2, "PLOT_COORDINATE_LABELS"))
            station_label(st, coordinate_font, "COORDINATE_LABEL_OFFSET",
                          "(" + format_real(x_decimals, st.x) + "," + format_real(y_decimals, st.y) + ")");
        if (read_setting_boolean(s2, "PLOT_OBSERVATION_LABELS"))
            station_label(st, observation_font, "OBSERVATION_LABEL_OFFSET", st.description);
    }
    plot.finish(true, true, 1.0);
}

void survey_object::plot_3d()
{
    const char* s3 = "SURVEY_3D";
    auto flag = [&](const char* key) { return read_setting_boolean(s3, key); };
    auto world = [&](const char* key) { return read_setting_real(s3, key) / 100 * diagonal; };
    auto font = [&](const char* key) {
        TFont3DRec f;
        read_setting_font_3d(s3, key, f);
        return f;
    };
    const bool leaders = flag("PLOT_LEADER_LINES");
    v3d_object scene;
    if (!scene.is_open()) {
        show_io_error(scene.error());
        return;
    }
    if (flag("PLOT_TRAVERSE_LINES")) {
        status_message("Plotting lines ...");
        const int32_t colour = read_setting_integer(s3, "TRAVERSE_LINE_COLOR");
        const double r = world("TRAVERSE_LINE_RADIUS");
        scene.begin_cylinders("Traverse Lines", false);
        for (const survey_shot& s : shots) scene.write_cylinder(colour, {s.x1, s.y1, s.z1}, {s.x2, s.y2, s.z2}, r);
        scene.end_cylinders("Traverse Lines");
    }
    if (flag("PLOT_TRAVERSE_LABELS")) {
        status_message("Plotting azimuths, inclinations, & distances ...");
        const xyz_point off{world("TRAVERSE_X_OFFSET"), world("TRAVERSE_Y_OFFSET"), world("TRAVERSE_Z_OFFSET")};
        scene.begin_text("Traverse Labels", font("TRAVERSE_FONT"), leaders);
        for (const survey_shot& s : shots) {
            const xyz_point mid{(s.x1 + s.x2) / 2, (s.y1 + s.y2) / 2, (s.z1 + s.z2) / 2};
            scene.write_text_item(shot_label(s), {mid.x + off.x, mid.y + off.y, mid.z + off.z}, mid);
        }
        scene.end_text("Traverse Labels");
    }
    if (flag("PLOT_SPHERES")) {
        status_message("Plotting points ...");
        const double r = world("SPHERE_RADIUS");
        scene.begin_oblates("Points");
        for (const auto& [n, st] : stations)
            if (st.located) scene.write_oblate({st.x, st.y, st.z}, st.colour, r, r);
        scene.end_oblates("Points");
    }
    struct label_set {
        const char *flag, *status, *name, *font, *prefix;
        int kind;
    };
    const label_set sets[] = {{"PLOT_ELEVATIONS", "Plotting elevations ...", "Elevations", "ELEVATION_FONT", "ELEVATION", 0},
                              {"PLOT_COORDINATES", "Plotting coordinates ...", "Coordinates", "COORDINATE_FONT", "COORDINATE", 1},
                              {"PLOT_STATION_NUMBERS", "Plotting station numbers ...", "Station Numbers", "STATION_FONT", "STATION", 2},
                              {"PLOT_OBSERVATIONS", "Plotting observations ...", "Observations", "OBSERVATION_FONT", "OBSERVATION", 3}};
    for (const label_set& set : sets) {
        if (!flag(set.flag)) continue;
        status_message(set.status);
        const std::string p = set.prefix;
        const xyz_point off{world((p + "_X_OFFSET").c_str()), world((p + "_Y_OFFSET").c_str()),
                            world((p + "_Z_OFFSET").c_str())};
        scene.begin_text(set.name, font(set.font), leaders);
        for (const auto& [n, st] : stations) {
            if (!st.located) continue;
            const std::string caption =
                set.kind == 0   ? format_real(z_decimals, st.z)
                : set.kind == 1 ? "(" + format_real(x_decimals, st.x) + "," + format_real(y_decimals, st.y) + ")"
                : set.kind == 2 ? int_to_text_grouped(n)
                                : st.description;
            scene.write_text_item(caption, {st.x + off.x, st.y + off.y, st.z + off.z}, {st.x, st.y, st.z});
        }
        scene.end_text(set.name);
    }
    if (flag("PLOT_PANELS")) {
        const int32_t colour = read_setting_integer(s3, "PANEL_COLOR");
        scene.begin_group("Panels");
        for (const survey_panel& panel : panels) {
            const survey_station* q = panel.points;
            scene.write_quad(panel.name, colour, 1, true, {q[0].x, q[0].y, q[0].z}, {q[1].x, q[1].y, q[1].z},
                             {q[2].x, q[2].y, q[2].z}, {q[3].x, q[3].y, q[3].z});
        }
        scene.end_group("Panels");
    }
}

bool survey_object::reduce(bool write_xyz_output, bool plot_2d_output, bool plot_3d_output)
{
    if (allocate_stations() == 0) {
        show_error_screen(1053, "");
        return false;
    }
    skipped.clear();
    load_control_points();
    read_station_descriptions();
    reduce_shots();
    if (!skipped.empty()) {
        std::string list;
        for (size_t k = 0; k < skipped.size() && k < 10; ++k) list += "\n" + skipped[k];
        message_box(dialog_kind::warning, std::to_string(skipped.size()) +
                                              " rows of the survey are left out:" + list +
                                              (skipped.size() > 10 ? "\n..." : ""));
    }
    compute_extents(plot_2d_output);
    if (write_xyz_output) write_xyz();
    if (plot_2d_output) plot_2d();
    if (plot_3d_output) plot_3d();
    stations.clear();
    return true;
}

void register_survey_routines()
{
    register_routine(routine::run_survey_to_xyz, [](datasheet_grid& grid) {
        survey_object(grid, read_survey_options()).reduce(true, false, false);
    });
    register_routine(routine::run_survey_2d, [](datasheet_grid& grid) {
        survey_object(grid, read_survey_options()).reduce(false, true, false);
    });
    register_routine(routine::run_survey_3d, [](datasheet_grid& grid) {
        survey_object(grid, read_survey_options()).reduce(false, false, true);
    });
}
