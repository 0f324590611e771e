/*
 * Reduces survey shots to station coordinates and delivers them as a datasheet, a 2D plot or a 3D
 * scene. reduce() runs the steps in a fixed order: control points give the first known stations,
 * the from and to columns add the others, two sweeps over the shots carry coordinates from known
 * to unknown stations, and the extents set decimals and sizes. The steps share the station map,
 * keyed by station number, and the lists of shots, panels and skipped rows. The output methods
 * read these results, so they must come last.
 */
#include "hydrosurvey/survey.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <fstream>

#include "commands/program_routines.h"
#include "core/general_routines.h"
#include "core/geometry.h"
#include "core/number_text.h"
#include "core/run_context.h"
#include "core/datasheet_grid.h"
#include "datasheet/layouts.h"
#include "hydrosurvey/routine_ids.h"
#include "plotfile/diagram_writer.h"
#include "scene/scene_writer.h"

namespace {

bool survey_number(const std::string& text, double& value) { return parse_coordinate_text(text, value); }

// Little-endian bytes of a double into a record.
void put_double(std::string& record, size_t offset, double v) { std::memcpy(&record[offset], &v, 8); }
void put_int32(std::string& record, size_t offset, int32_t v) { std::memcpy(&record[offset], &v, 4); }

// A station as its 128-byte record.
std::string station_record(const survey_station& s)
{
    // The zero fill covers the gaps between fields and the tail of the text. The description is a
    // length byte at 40 followed by at most 80 characters from 41, so it ends by byte 120 of 128.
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

// The bearing and inclination shown are those solve_pass stored, with the declination added and
// the inclination measured from the horizontal, so they can differ from the sheet's own values.
std::string shot_label(const survey_shot& s)
{
    return "A=" + format_real(1, s.bearing) + " I=" + format_real(1, s.inclination) + " D=" + format_real(1, s.distance);
}

} // namespace

survey_object::survey_object(datasheet_grid& grid, survey_options options, run_context& context)
    : grid_(grid), o_(options), context_(context)
{
}

// Returns 0, meaning no station, for an empty cell or one that is no integer. Callers skip such
// rows, so valid station numbers start at 1.
int survey_object::station_number(int column, int row) const
{
    const std::string& cell = grid_.Cell(column, row);
    return cell.empty() ? 0 : str_to_int_def(cell, 0);
}

// The result is the highest number in the control, from and to columns, not a count of different
// stations: 1, 2 and 50 give 50. write_xyz later uses it as the number of rows to fill. Panel
// columns do not raise it.
int survey_object::allocate_stations()
{
    station_count = 0;
    for (int row = 1; row < grid_.RowCount(); ++row)
        for (int column : {o_.control, o_.from, o_.to}) station_count = std::max(station_count, station_number(column, row));
    stations.clear();
    if (station_count == 0) return 0;
    context_.status("Allocating memory for " + int_to_text_grouped(station_count) + " points.");
    return station_count;
}

// Enters the stations whose coordinates are given, from which all others are derived. It must run
// before read_station_descriptions, which keeps the symbol and colour of the entries it finds
// here.
void survey_object::load_control_points()
{
    context_.status("Loading control points ...");
    for (int row = 1; row < grid_.RowCount(); ++row) {
        const int n = station_number(o_.control, row);
        if (n <= 0) continue;
        survey_station s;
        // All three coordinates are needed. A row lacking one is noted for the warning in
        // reduce(), and the station can then be located only by a shot.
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
        // Assignment replaces an earlier entry, so the last valid row for a control station wins.
        stations[n] = s;
    }
}

// Gives every station named in a from or to column an entry in the map, located or not, which
// solve_pass then relies on, and gathers its texts.
void survey_object::read_station_descriptions()
{
    context_.status("Reading station descriptions ...");
    auto station = [this](int n) -> survey_station& {
        // try_emplace leaves an existing entry alone, so only stations new to the map get the
        // ordinary station symbol and control points keep theirs.
        auto [it, added] = stations.try_emplace(n);
        if (added) it->second.symbol = o_.station_symbol.number, it->second.colour = o_.station_symbol.colour;
        return it->second;
    };
    for (int row = 1; row < grid_.RowCount(); ++row) {
        for (auto [column, text_column] : {std::pair{o_.from, o_.from_description}, std::pair{o_.to, o_.to_description}}) {
            const int n = station_number(column, row);
            if (n <= 0) continue;
            survey_station& s = station(n);
            // Texts from several rows are joined in sheet order without a separator and cut at 80
            // characters: "Gate" and then " north post" give "Gate north post".
            s.description = (s.description + grid_.Cell(text_column, row)).substr(0, 80);
        }
    }
}

// One sweep over the shots in sheet order. A shot is usable when exactly one of its ends is known;
// the other end is computed and counts as known for the rows that follow.
void survey_object::solve_pass()
{
    for (int row = 1; row < grid_.RowCount(); ++row) {
        const int from = station_number(o_.from, row), to = station_number(o_.to, row);
        if (from <= 0 || to <= 0) continue;
        context_.status("Station " + int_to_text_grouped(from) + " to Station " + int_to_text_grouped(to));
        survey_station& a = stations[from];
        survey_station& b = stations[to];
        // Two known ends mean the shot has nothing to add or was solved in the earlier sweep, so
        // no shot is stored twice. Two unknown ends must wait for the next sweep. A row from a
        // station to itself also stops here.
        if (a.located == b.located) continue;
        double bearing = 0, inclination = 0, d = 0, hi = 0, ht = 0;
        if (!survey_number(grid_.Cell(o_.bearing, row), bearing) || !survey_number(grid_.Cell(o_.inclination, row), inclination) ||
            !survey_number(grid_.Cell(o_.distance, row), d)) {
            const std::string why = "row " + std::to_string(row) + " (shot " + std::to_string(from) + " to " +
                                    std::to_string(to) + ": bearing, inclination or distance is no number)";
            // Both sweeps can meet the same unreadable row, so the message is added only once.
            if (std::find(skipped.begin(), skipped.end(), why) == skipped.end()) skipped.push_back(why);
            continue;
        }
        bearing += o_.declination;
        // Without normal_inclination the angle is taken from the vertical: a reading of 90 becomes
        // 0, a level shot, and 80 becomes 10 degrees upward.
        if (!o_.normal_inclination) inclination = 90 - inclination;
        // Unlike the bearing or distance, an unreadable instrument or target height does not drop
        // the shot; it counts as 0.
        if (o_.include_instrument_height && !survey_number(grid_.Cell(o_.instrument_height, row), hi)) hi = 0;
        if (o_.include_target_height && !survey_number(grid_.Cell(o_.target_height, row), ht)) ht = 0;
        const double i = degrees_to_radians(inclination), az = degrees_to_radians(bearing);
        if (a.located) {
            // Splits the slope distance into a vertical and a horizontal part. With distance 100,
            // inclination 30 and bearing 90, v is 50 and h is 86.6, so b lies 86.6 east of a and
            // 50 higher, before the instrument height is added and the target height taken off.
            const double v = std::sin(i) * d, h = std::cos(i) * d;
            b.x = a.x + h * std::sin(az);
            b.y = a.y + h * std::cos(az);
            b.z = a.z + hi + v - ht;
            b.located = true;
        } else {
            // A back-sight: the from-station lies behind the known one.
            const double v = std::sin(-i) * d, h = std::cos(-i) * d;
            // Reversing the bearing and negating the inclination undoes the forward formula, with
            // the two heights changing signs. For the same shot of 100 at 30 degrees and bearing
            // 90, a lies 86.6 west of b and 50 lower.
            const double back = degrees_to_radians(bearing - 180);
            a.x = b.x + h * std::sin(back);
            a.y = b.y + h * std::cos(back);
            a.z = b.z + ht + v - hi;
            a.located = true;
        }
        // Stored only once both ends are known, and always from a to b even for a back-sight, so
        // labels and lines keep the direction of the sheet.
        shots.push_back({bearing, inclination, d, a.x, a.y, a.z, b.x, b.y, b.z});
    }
}

// Solves the shots, then writes them to a temporary file and builds the panels, which need the
// located stations.
void survey_object::reduce_shots()
{
    context_.status("Reading survey measurements ...");
    shots.clear();
    // The second sweep picks up shots listed before the one that locates their station. With
    // station 1 known and rows 2 to 3, then 1 to 2, the first sweep finds station 2 and the second
    // finds 3. Stations still unknown afterwards are marked by write_xyz and left out of the
    // plots.
    for (int pass = 1; pass <= 2; ++pass) {
        context_.status("Pass #" + std::to_string(pass));
        solve_pass();
    }
    std::ofstream out(make_temp_file_name("TVR"), std::ios::binary);
    for (const survey_shot& s : shots) {
        // Each record is nine doubles of 8 bytes: three measurements, then the coordinates of both
        // ends.
        std::string r(72, '\0');
        const double v[9] = {s.bearing, s.inclination, s.distance, s.x1, s.y1, s.z1, s.x2, s.y2, s.z2};
        for (int k = 0; k < 9; ++k) put_double(r, 8 * k, v[k]);
        out << r;
    }
    build_panel_list();
}

// Collects the panels whose corners are all located, both in the list plot_3d draws and as records
// in a temporary file.
void survey_object::build_panel_list()
{
    context_.status("Building panel list ...");
    panels.clear();
    std::ofstream out(make_temp_file_name("PAN"), std::ios::binary);
    for (int row = 1; row < grid_.RowCount(); ++row) {
        if (grid_.Cell(o_.panel[0], row).empty() || grid_.Cell(o_.panel[1], row).empty() ||
            grid_.Cell(o_.panel[2], row).empty())
            continue;
        int p[4];
        for (int k = 0; k < 3; ++k) p[k] = station_number(o_.panel[k], row);
        // The fourth corner is optional. When blank it repeats the third, so 4, 5, 6 becomes the
        // triangle 4/5/6/6.
        p[3] = grid_.Cell(o_.panel[3], row).empty() ? p[2] : station_number(o_.panel[3], row);
        bool usable = true;
        for (int k = 0; k < 4; ++k) {
            // find is used instead of indexing so that an unknown corner number adds no station to
            // the map.
            const auto it = stations.find(p[k]);
            usable = usable && p[k] != 0 && it != stations.end() && it->second.located;
        }
        if (!usable) continue;
        survey_panel panel;
        panel.name = std::to_string(p[0]) + "/" + std::to_string(p[1]) + "/" + std::to_string(p[2]) + "/" +
                     std::to_string(p[3]);
        // The 600 bytes are a length byte, up to 80 characters of name, zero fill up to 88, and
        // four station records of 128 bytes: 88 + 4 x 128 = 600.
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

// Finds the ranges of the located stations, the decimals for printing coordinates, and the
// diagonal to which the plots' percentage sizes refer.
void survey_object::compute_extents(bool plan)
{
    context_.status("Computing point statistics ...");
    bool any = false;
    for (const auto& [n, s] : stations) {
        if (!s.located) continue;
        // The first located station sets all six limits, so values left from before cannot widen
        // the range.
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
    // A plan ignores the heights: ranges of 300, 400 and 1200 give a diagonal of 500 in plan and
    // 1300 in space.
    diagonal = plan ? std::hypot(x_max - x_min, y_max - y_min)
                    : std::sqrt((x_max - x_min) * (x_max - x_min) + (y_max - y_min) * (y_max - y_min) +
                                (z_max - z_min) * (z_max - z_min));
}

// Writes the results over the survey datasheet. This can follow only after the observations have
// been read, since the grid is the same one they came from.
bool survey_object::write_xyz()
{
    if (!setup_datasheet_layout(grid_, "SURVEY")) return false;
    context_.status("Saving xyz data ...");
    // Row 0 is not used for stations, so station_count stations need one row more. The sheet is
    // only ever enlarged here.
    if (station_count >= grid_.RowCount()) grid_.SetRowCount(station_count + 1);
    if (grid_.ColCount() < 7) grid_.SetColCount(7);
    for (int k = 1; k <= station_count; ++k) {
        grid_.SetCell(1, k, int_to_text_grouped(k));
        // Station k goes to row k. A number that occurs nowhere in the survey still gets its row,
        // with the error text in place of a description.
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
    return true;
}

// Draws the plan from x and y. Symbol and text sizes are percentages of the diagonal: 2 percent of
// a diagonal of 500 is 10 map units.
io_error survey_object::plot_2d()
{
    const survey_2d_options& p = plan;
    const bool symbols = p.symbols;
    const double size = p.symbol_size / 100 * diagonal;
    const bool numbers = p.station_numbers;
    const TFont2DRec &number_font = p.number_font, &elevation_font = p.elevation_font,
                     &observation_font = p.observation_font, &coordinate_font = p.coordinate_font,
                     &traverse_font = p.traverse_font;
    const double h = number_font.height / 100 * diagonal;
    const double traverse_h = traverse_font.height / 100 * diagonal;
    diagram_object plot(1, "Survey");
    if (!plot.has_plot()) return told_failure();
    auto text = [&](double x, double y, double angle, double height, int32_t colour, const std::string& caption) {
        text_fields f;
        f.TextHeight = height;
        f.Angle = angle;
        f.Foreground = colour;
        f.Text = caption;
        double l = 0, t = 0, r = 0, b = 0;
        plot.write_text(0, {x, y}, f, l, t, r, b, true);
    };
    if (p.traverse_lines) {
        context_.status("Plotting traverse lines ...");
        for (const survey_shot& s : shots) plot.write_line(0, p.traverse_line, s.x1, s.y1, s.x2, s.y2, true);
        if (p.traverse_labels) {
            context_.status("Plotting azimuths, inclinations, & distances ...");
            for (const survey_shot& s : shots) {
                const std::string label = shot_label(s);
                double width = 0, cap = 0;
                plot.text_size(label, traverse_h, width, cap);
                const double a = azimuth_between_points(s.x1, s.y1, s.x2, s.y2);
                const double mx = (s.x1 + s.x2) / 2, my = (s.y1 + s.y2) / 2;
                double x = 0, y = 0;
                // The label is centred on the middle of the shot and turned to stay readable. At
                // azimuth 270 it starts half its width west of the middle and is written at 90, so
                // it runs back across the middle; at azimuth 90 it starts half its width behind
                // the middle and runs forward.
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
    context_.status("Plotting stations ...");
    // A label starts offset x s from the station along the font's angle;
    // past 180 it moves on by its width and turns back by 180.
    auto station_label = [&](const survey_station& st, const TFont2DRec& font, double offset_sizes,
                             const std::string& caption) {
        // Offsets are given in symbol sizes, so labels keep clear of the symbol when its size
        // changes.
        const double offset = offset_sizes * size;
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
            // Clamping before the cast keeps a negative number from wrapping round to a large
            // unsigned index.
            sym.Index = static_cast<uint16_t>(std::clamp(st.symbol, 0, 325));
            sym.Line = {0, 1, st.colour};
            sym.Width = sym.Height = size;
            plot.write_symbol(0, {st.x, st.y}, sym, true);
        }
        // Turning station numbers off also leaves out the elevation, coordinate and observation
        // labels below.
        if (!numbers) continue;
        station_label(st, number_font, p.number_offset, std::to_string(n));
        if (p.elevation_labels) station_label(st, elevation_font, p.elevation_offset, format_real(z_decimals, st.z));
        if (p.coordinate_labels)
            station_label(st, coordinate_font, p.coordinate_offset,
                          "(" + format_real(x_decimals, st.x) + "," + format_real(y_decimals, st.y) + ")");
        if (p.observation_labels) station_label(st, observation_font, p.observation_offset, st.description);
    }
    plot.finish(true, true, 1.0);
    return {};
}

// Builds the scene from the same stations, shots and panels. Radii and label offsets are
// percentages of the diagonal, and each kind of object is written between its own begin and end
// calls.
io_error survey_object::plot_3d()
{
    const survey_3d_options& o = scene;
    auto world = [&](double percent) { return percent / 100 * diagonal; };
    auto offset = [&](const survey_3d_labels& set) {
        return xyz_point{world(set.x_offset), world(set.y_offset), world(set.z_offset)};
    };
    v3d_object scene_file;
    if (!scene_file.is_open()) return scene_file.error();
    if (o.traverse_lines) {
        context_.status("Plotting lines ...");
        const double r = world(o.traverse_radius);
        scene_file.begin_cylinders("Traverse Lines", false);
        for (const survey_shot& s : shots)
            scene_file.write_cylinder(o.traverse_colour, {s.x1, s.y1, s.z1}, {s.x2, s.y2, s.z2}, r);
        scene_file.end_cylinders("Traverse Lines");
    }
    if (o.traverse.plot) {
        context_.status("Plotting azimuths, inclinations, & distances ...");
        const xyz_point off = offset(o.traverse);
        scene_file.begin_text("Traverse Labels", o.traverse.font, o.leaders);
        for (const survey_shot& s : shots) {
            const xyz_point mid{(s.x1 + s.x2) / 2, (s.y1 + s.y2) / 2, (s.z1 + s.z2) / 2};
            // The text stands at the shifted position, while the middle of the shot is passed as
            // the point it belongs to.
            scene_file.write_text_item(shot_label(s), {mid.x + off.x, mid.y + off.y, mid.z + off.z}, mid);
        }
        scene_file.end_text("Traverse Labels");
    }
    if (o.spheres) {
        context_.status("Plotting points ...");
        const double r = world(o.sphere_radius);
        scene_file.begin_oblates("Points");
        for (const auto& [n, st] : stations)
            if (st.located) scene_file.write_oblate({st.x, st.y, st.z}, st.colour, r, r);
        scene_file.end_oblates("Points");
    }
    struct label_set {
        const char *status, *name;
    };
    // The order must match that of the options' labels and the kind tests in the caption below,
    // since one index serves all three.
    const label_set sets[4] = {{"Plotting elevations ...", "Elevations"},
                               {"Plotting coordinates ...", "Coordinates"},
                               {"Plotting station numbers ...", "Station Numbers"},
                               {"Plotting observations ...", "Observations"}};
    for (int kind = 0; kind < 4; ++kind) {
        const survey_3d_labels& set = o.labels[kind];
        if (!set.plot) continue;
        context_.status(sets[kind].status);
        const xyz_point off = offset(set);
        scene_file.begin_text(sets[kind].name, set.font, o.leaders);
        for (const auto& [n, st] : stations) {
            if (!st.located) continue;
            const std::string caption =
                kind == 0   ? format_real(z_decimals, st.z)
                : kind == 1 ? "(" + format_real(x_decimals, st.x) + "," + format_real(y_decimals, st.y) + ")"
                : kind == 2 ? int_to_text_grouped(n)
                            : st.description;
            scene_file.write_text_item(caption, {st.x + off.x, st.y + off.y, st.z + off.z}, {st.x, st.y, st.z});
        }
        scene_file.end_text(sets[kind].name);
    }
    if (o.panels) {
        scene_file.begin_group("Panels");
        for (const survey_panel& panel : panels) {
            const survey_station* q = panel.points;
            scene_file.write_quad(panel.name, o.panel_colour, 1, true, {q[0].x, q[0].y, q[0].z},
                                  {q[1].x, q[1].y, q[1].z}, {q[2].x, q[2].y, q[2].z}, {q[3].x, q[3].y, q[3].z});
        }
        scene_file.end_group("Panels");
    }
    return {};
}

// Runs the whole reduction and then the outputs asked for. Without any station number it reports
// an error and stops before touching the sheet.
io_error survey_object::reduce(bool write_xyz_output, bool plot_2d_output, bool plot_3d_output)
{
    if (allocate_stations() == 0) {
        context_.numbered_error(1053, "");
        return told_failure();
    }
    // Cleared before the control points are loaded, because both that step and solve_pass add to
    // the list.
    skipped.clear();
    load_control_points();
    read_station_descriptions();
    reduce_shots();
    if (!skipped.empty()) {
        std::string list;
        // At most ten rows are named to keep the message short, while the count in front covers
        // them all: with 14 skipped, ten are listed, followed by dots.
        for (size_t k = 0; k < skipped.size() && k < 10; ++k) list += "\n" + skipped[k];
        context_.warn(std::to_string(skipped.size()) + " rows of the survey are left out:" + list +
                      (skipped.size() > 10 ? "\n..." : ""));
    }
    // Must come after the shots are solved and before the outputs, which use its decimals and
    // diagonal.
    compute_extents(plot_2d_output);
    // Each registered routine asks for a single output, so this holds that output's result.
    io_error failure;
    if (write_xyz_output && !write_xyz()) failure = told_failure();
    if (plot_2d_output) failure = plot_2d();
    if (plot_3d_output) failure = plot_3d();
    stations.clear();
    return failure;
}

void register_survey_routines()
{
    register_routine(routine::run_survey_to_xyz,
                     [](const survey_run_options& options, datasheet_grid& grid, run_context& context) {
                         return survey_object(grid, options.survey, context).reduce(true, false, false);
                     });
    register_routine(routine::run_survey_2d,
                     [](const survey_run_options& options, datasheet_grid& grid, run_context& context) {
                         survey_object survey(grid, options.survey, context);
                         // The plot options must be in place before reduce(), since plot_2d reads
                         // them from the object; the 3D routine does the same with its scene.
                         survey.plan = options.plan;
                         return survey.reduce(false, true, false);
                     });
    register_routine(routine::run_survey_3d,
                     [](const survey_run_options& options, datasheet_grid& grid, run_context& context) {
                         survey_object survey(grid, options.survey, context);
                         survey.scene = options.scene;
                         return survey.reduce(false, false, true);
                     });
}
