// The down-hole survey station table.
#include "scene/survey_stations.h"

#include <cmath>

#include "core/number_text.h"
#include "core/run_context.h"
#include "platform/safe_file_write.h"
#include "platform/text_encoding.h"
#include "core/table_numbers.h"

namespace {

// Station counts are reached by adding the step as the depths are, so the
// count and the last depth agree even where the sum drifts from i * step.
long survey_station_count(double total_depth, double step)
{
    // Needs a step above 0 and a finite total depth, which the build checks before calling. Depth
    // 0 counts too, so a total of 10 with step 3 gives 0, 3, 6, 9 and a count of 4; a negative
    // total gives 0.
    long count = 0;
    for (double sum = 0; sum <= total_depth; sum += step) {
        // The cap also bounds the loop when the step is tiny against the total depth. The caller
        // takes -1 the same way as 0: no stations.
        if (++count > max_survey_stations) return -1;
    }
    return count;
}

// True from about -90.5 to -89.5, so a hole within half a degree of straight down counts as
// vertical. Straight up (+90) does not.
bool survey_vertical(double inclination) { return std::nearbyint(inclination + 90.0) == 0; }

xyz_point survey_point(const survey_station& s) { return {s.x, s.y, s.z}; }

} // namespace

void survey_orientation_at_depth(const std::vector<survey_record>& records, double depth, double& bearing,
                                 double& inclination)
{
    if (records.empty()) {
        bearing = 0;
        inclination = -90;
        return;
    }
    if (records.size() == 1) {
        bearing = records[0].bearing;
        inclination = records[0].inclination;
        return;
    }
    const survey_record* upper = nullptr;
    const survey_record* lower = nullptr;
    // With ascending depths this leaves upper at the deepest record not below the depth and lower
    // at the first one beyond it. A record exactly at the depth is upper.
    for (const survey_record& r : records) {
        if (r.depth <= depth) upper = &r;
        else if (lower == nullptr) lower = &r;
    }
    // The depth lies outside the surveyed range, so the nearest end record holds unchanged. Each
    // record sets one of the pointers, so both cannot be null here.
    if (upper == nullptr || lower == nullptr) {
        const survey_record& only = upper != nullptr ? *upper : *lower;
        bearing = only.bearing;
        inclination = only.inclination;
        return;
    }
    const double u = depth - upper->depth;
    const double t = depth - lower->depth;
    double b1 = upper->bearing;
    double b2 = lower->bearing;
    // Bearings either side of north are averaged across it.
    if (std::fabs(b1 - b2) > 180.0) {
        // For 350 and 10 the second becomes 370, so the blend covers the 20 degrees through north
        // and not the 340 the other way. The result may pass 360, hence the normalizing below.
        if (b1 < b2) b1 += 360.0;
        else b2 += 360.0;
    }
    bearing = inverse_square_blend(b1, b2, u, t);
    normalize_azimuth(bearing);
    inclination = inverse_square_blend(upper->inclination, lower->inclination, u, t);
}

io_error read_survey_file(const std::string& file_name, std::vector<survey_record>& records)
{
    // Cleared before the read, so a failed read leaves the caller an empty list and not the
    // records of an earlier file.
    records.clear();
    std::string bytes;
    if (!read_whole_file(file_name, bytes))
        return {io_error_code::cannot_read, "The survey file " + file_name + " cannot be read."};
    const std::string text = decode_file_text(bytes);
    std::size_t from = 0;
    while (from < text.size()) {
        std::size_t end = text.find('\n', from);
        if (end == std::string::npos) end = text.size();
        std::string line = text.substr(from, end - from);
        // On a last line without a newline this goes past the end of the text, which ends the
        // loop.
        from = end + 1;
        if (!line.empty() && line.back() == '\r') line.pop_back();
        double fields[3];
        bool numbers = true;
        // All three fields are read even after one fails; anything after the third is not looked
        // at.
        for (double& field : fields) {
            std::string token;
            take_tab_token(line, token);
            // The file form of numbers whatever the locale ("88.5"), or a
            // number an older editor wrote as typed where it reads one way.
            numbers = read_table_number_field(token, field) == table_number_field::number && numbers;
        }
        // Records stay in file order. The orientation lookup counts on ascending depths, so the
        // file has to list them that way.
        if (numbers) records.push_back({fields[0], fields[1], fields[2]});
    }
    return {};
}

survey_table build_survey_stations(const std::vector<survey_record>& records, const xyz_point& collar,
                                   double total_depth, double step, run_context& context)
{
    survey_table table;
    table.step = step;
    const long count = step > 0 && std::isfinite(step) && std::isfinite(total_depth)
                           ? survey_station_count(total_depth, step)
                           : 0;
    // Leaves out both 0 and the -1 of a table that would be too long, before the count is used as
    // a size.
    if (count > 0) {
        table.stations.reserve(std::size_t(count));
        xyz_point position = collar;
        double depth = 0;
        for (long i = 0; i < count; ++i) {
            survey_station s;
            s.depth = depth;
            survey_orientation_at_depth(records, depth, s.bearing, s.inclination);
            s.x = position.x;
            s.y = position.y;
            s.z = position.z;
            table.stations.push_back(s);
            // The station is stored first and the position moved afterwards, so station 0 sits at
            // the collar and each orientation governs the step below its station.
            position = offset_point_3d(position, s.bearing, s.inclination, step);
            // Must stay the same repeated addition as in survey_station_count, or the last depth
            // could pass the total.
            depth += step;
        }
    }
    context.status("Total Interpolated Points = " + int_to_text_grouped(int64_t(table.stations.size())));
    return table;
}

bool survey_station_at_depth(const survey_table& table, double depth, survey_station& station)
{
    const std::vector<survey_station>& s = table.stations;
    station = {};
    station.depth = depth;
    // A depth that is not finite also fails, before it can reach the index arithmetic below.
    if (s.empty() || !std::isfinite(depth)) return false;
    const std::size_t last = s.size() - 1;
    std::size_t at = 0;           // the station whose orientation is returned
    xyz_point position;
    std::size_t search_from = 1;  // where a vertical station looks for a bearing
    if (depth < 0) {
        position = survey_point(s[0]);
        if (last >= 1) {
            // f is negative here: depth -5 with step 10 gives -0.5, half of the first step
            // backwards from the collar.
            const double f = depth / table.step;
            position = {s[0].x + f * (s[1].x - s[0].x), s[0].y + f * (s[1].y - s[0].y),
                        s[0].z + f * (s[1].z - s[0].z)};
        }
    } else {
        const double nearest = std::nearbyint(depth / table.step);
        // Compared as a double before the cast, because a very large depth would not fit the index
        // type.
        at = nearest >= double(last) ? last : std::size_t(nearest);
        search_from = at + 1;
        position = survey_point(s[at]);
        // The remainder as a fraction of a step. With step 10, depth 23 picks station 2 and f =
        // 0.3; if station 4 is the last, depth 47 stays on it with f = 0.7, carried along the step
        // from station 3 to 4.
        const double f = (depth - s[at].depth) / table.step;
        if (std::fabs(f) >= 0.001 && last >= 1) {
            const survey_station& a = at == last ? s[at - 1] : s[at];
            const survey_station& b = at == last ? s[at] : s[at + 1];
            position.x += f * (b.x - a.x);
            position.y += f * (b.y - a.y);
            position.z += f * (b.z - a.z);
        }
    }
    // Orientation is copied from the chosen station, not blended as the position is.
    station.bearing = s[at].bearing;
    station.inclination = s[at].inclination;
    if (survey_vertical(station.inclination)) {
        // If the rest of the hole is vertical too, the station keeps its own bearing.
        for (std::size_t k = search_from; k <= last; ++k) {
            if (!survey_vertical(s[k].inclination)) {
                station.bearing = s[k].bearing;
                break;
            }
        }
    }
    // This turns a negative zero into plain 0 as well.
    for (double* c : {&position.x, &position.y, &position.z})
        if (std::fabs(*c) < 1e-6) *c = 0;
    station.x = position.x;
    station.y = position.y;
    station.z = position.z;
    return true;
}
