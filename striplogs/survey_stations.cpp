/*
 * Reads down-hole survey records, turns them into stations at a fixed depth step and draws the
 * hole as a tube. The stations live in one global table: the build step clears and refills it, and
 * the drawing step reads it straight afterwards. Reading reports failure by its result and
 * building by an exception; the plotting function shows either in a message box and returns false.
 */
#include "striplogs/survey_stations.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <stdexcept>
#include <system_error>
#include <filesystem>

#include "core/geometry.h"
#include "core/message_box.h"
#include "core/number_text.h"
#include "core/status.h"
#include "striplogs/scene_writer.h"

std::vector<TPathStation> survey_stations;

bool read_survey_file(const std::string& file_name, std::vector<survey_record>& records, std::string& failure)
{
    records.clear();
    std::error_code ec;
    std::ifstream in;
    // Some platforms open a directory as a stream, which would then pass for a file without
    // records.
    if (!file_name.empty() && !std::filesystem::is_directory(file_name, ec)) in.open(file_name, std::ios::binary);
    if (!in.is_open()) {
        failure = "Cannot open file \"" + file_name + "\".";
        return false;
    }
    for (std::string line; std::getline(in, line);) {
        // Binary mode keeps the CR of CRLF lines, which would otherwise stick to the inclination.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        std::string depth, bearing, inclination;
        take_tab_token(line, depth);
        take_tab_token(line, bearing);
        take_tab_token(line, inclination);
        survey_record r;
        if (!try_str_to_real(depth, r.depth) || !try_str_to_real(bearing, r.bearing) ||
            !try_str_to_real(inclination, r.inclination))
            continue;
        records.push_back(r);
    }
    return true;
}

void build_survey_stations(const std::vector<survey_record>& records, double collar_x, double collar_y,
                           double collar_z, double total_depth, double increment)
{
    // Cleared before the checks, so a refused increment leaves an empty table and not the previous
    // hole.
    survey_stations.clear();
    // Written as a negation so that NaN is refused too.
    if (!(increment > 0) || !std::isfinite(increment)) throw std::runtime_error("The value of the increment is too small");
    if (std::isfinite(total_depth) && total_depth / increment > survey_station_limit)
        throw std::runtime_error("The value of the increment is too small");
    TWorm worm(increment, collar_x, collar_y, collar_z, total_depth);
    // The path is interpolated between records by depth, whatever order
    // the file gives them in.
    std::vector<survey_record> sorted = records;
    // Stable, so records of equal depth keep their file order.
    std::stable_sort(sorted.begin(), sorted.end(),
                     [](const survey_record& a, const survey_record& b) { return a.depth < b.depth; });
    for (const survey_record& r : sorted) worm.AddSurvey(r.depth, r.bearing, r.inclination);
    worm.Resample();
    // A depth within a millionth of an increment of a station is that
    // station, so that rounding in k * increment adds no extra one.
    const double slack = increment * 1e-6;
    // A total depth that is negative or not finite counts as 0 and gives one station at the
    // collar.
    const double depth = std::isfinite(total_depth) && total_depth > 0 ? total_depth : 0;
    auto add = [&](double d) {
        TPathStation s;
        worm.PositionAtDepth(s, d);
        s.Depth = d;
        survey_stations.push_back(s);
    };
    int64_t k = 0;
    // Depths are multiplied out, not summed, so rounding does not build up. Depth 25 at increment
    // 10 gives 0, 10 and 20 here and 25 below; depth 30 gives 0 to 30 and no extra station.
    for (; static_cast<double>(k) * increment <= depth + slack; ++k) add(static_cast<double>(k) * increment);
    const double last = static_cast<double>(k - 1) * increment;
    if (depth - last > slack) add(depth);
    status_message("Total Interpolated Points = " + int_to_text_grouped(static_cast<int64_t>(survey_stations.size())));
}

bool plot_survey_tube(v3d_object& scene, const xyz_point& collar, const std::string& survey_file, double total_depth,
                      double increment, double tube_width)
{
    std::vector<survey_record> records;
    std::string failure;
    if (!read_survey_file(survey_file, records, failure)) {
        message_box(dialog_kind::error, failure);
        return false;
    }
    try {
        build_survey_stations(records, collar.x, collar.y, collar.z, total_depth, increment);
    } catch (const std::runtime_error& e) {
        message_box(dialog_kind::error, e.what());
        return false;
    }
    const std::string name = "Borehole Survey";
    scene.begin_cylinders(name, true);
    // Starts at the second station, as each cylinder needs a pair; a lone station draws none.
    for (size_t k = 1; k < survey_stations.size(); ++k) {
        const TPathStation& a = survey_stations[k - 1];
        const TPathStation& b = survey_stations[k];
        const xyz_point p{a.X, a.Y, a.Z}, q{b.X, b.Y, b.Z};
        scene.widen_extents(p);
        scene.widen_extents(q);
        scene.write_cylinder(v3d_object::red, p, q, tube_width / 2);
    }
    scene.end_cylinders(name);
    return true;
}
