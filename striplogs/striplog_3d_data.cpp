// The I-Data and P-Data columns of the 3D striplog: one measurement track
// of the borehole each, extracted by the track handlers with the column's
// resampling and cutoffs and the clip window as a Z window, every value
// then scaled into the column's width.
#include <algorithm>
#include <cmath>
#include <filesystem>

#include "boreholedb/borehole_path.h"
#include "core/geometry.h"
#include "core/number_text.h"
#include "core/run_context.h"
#include "scene/scene_writer.h"
#include "striplogs/striplog_3d.h"
#include "striplogs/track_extraction.h"

namespace {

// Turns one interval track or one point track of the borehole into scene elements inside a
// striplog column. The column's options are copied into a handler, the records of one borehole id
// are extracted, and the value range is fixed before anything is scaled. Interval records become
// tubes, cylinders, spheres or oblates; point records feed a filled curve, a trace line and discs,
// which share one set of records and one range. Scale type 2 also needs its scaling table loaded
// before the first bar.
xyz_point ldata_xyz(const TPathStation& s) { return {s.X, s.Y, s.Z}; }

// The handler options a striplog column sets; the export sections are
// not read.
template <class Handler, class Data>
void ldata_set_up(Handler& h, const Data& d, const std::string& name, bool clip, double base, double top)
{
    h.single_log = true;
    h.log_name = name;
    h.track = d.track;
    h.resample = d.resample;
    h.resample_interval = d.resample_interval;
    h.weighted_average = d.weighted_average;
    // Two switches of the same name meet here: the handler's filter_data turns on the Z window,
    // while the column's own filter_data goes to truncate_data below and governs the cutoffs. X
    // and Y stay off, so position in plan drops nothing.
    h.filter_data = clip;
    h.filter_x = false;
    h.filter_y = false;
    h.filter_z = true;
    h.z_min = base;
    h.z_max = top;
    h.filter_g = false;
    h.truncate_data = d.filter_data;
    h.minimum_filter = d.remove_lows;
    h.minimum_cutoff = d.low_cutoff;
    h.minimum_replacement = d.low_replacement;
    h.maximum_filter = d.remove_highs;
    h.maximum_cutoff = d.high_cutoff;
    h.maximum_replacement = d.high_replacement;
}

// The handlers extract the borehole being drawn by its BhId (two
// boreholes may share a name), after the same refusal of a resampling
// interval that would never move on as a whole extraction makes.
template <class Handler>
struct ldata_track : Handler {
    // The column sets every option extract_borehole uses.
    explicit ldata_track(run_context& context) : Handler(track_export_options{}, context) {}

    // Gives false with records left empty when the resampling interval is refused. Both callers
    // ignore the result and look at records, so clearing them first is what makes a refusal
    // visible.
    bool extract_one(int64_t bh_id, double total_depth)
    {
        this->records.clear();
        if (!this->resampling_interval_usable()) return false;
        this->extract_borehole(bh_id, total_depth);
        this->count = int32_t(this->records.size());
        return true;
    }
};

} // namespace

// One extraction with its value range, handed to the three drawing methods so that curve, line and
// discs agree on one scale.
struct borehole_object_3d::pdata_track {
    std::vector<point_record> records;
    data_range range;
};

// Widens a span of nearly zero so that dividing by the range has a result: 5 to 5 becomes 0 to 5,
// 0 to 0 becomes 0 to 1, and -3 to -3 becomes -3 to 0. Other limits pass unchanged.
data_range borehole_object_3d::column_range(double min, double max)
{
    data_range r{min, max, 0};
    if (is_negligible(r.max - r.min)) {
        if (r.max > 0)
            r.min = 0;
        else if (r.max == 0)
            r.max = 1;
        else
            r.max = 0;
    }
    r.range = r.max - r.min;
    return r;
}

bool borehole_object_3d::load_scale_table(const idata_column& c)
{
    const std::string& file = c.data.scale_table;
    std::error_code ec;
    if (file.empty() || !std::filesystem::is_regular_file(file, ec)) {
        context_->error("Error: Unable to locate bargraph scaling table (" + file + ").");
        return false;
    }
    const bool loaded = scale_table_.load(file, scaling_line_rule::three_on_each_line);
    if (!scale_table_.problem().empty()) context_->error(scale_table_.problem());
    return loaded;
}

// Types 0 and 1 scale linearly: with a range of 0 to 200 and a radius of 0.5, a value of 150 gives
// 0.375, and 250 gives 0.5 with clip on but 0.625 with it off. Type 2 takes a percentage of the
// radius from the loaded table, or 0 if the table has no answer.
double borehole_object_3d::idata_bar_length(const idata_column& c, const data_range& range, double g) const
{
    const double r = c.column.radius;
    if (c.data.scale_type == 0 || c.data.scale_type == 1) {
        if (c.data.clip && g > range.max) g = range.max;
        if (range.range <= 1e-7) return 0;
        return (g - range.min) / range.range * r;
    }
    if (c.data.scale_type == 2) {
        double percent = 0;
        return scale_table_.percent_for(g, percent) ? percent * 0.01 * r : 0.0;
    }
    return 0;
}

// Fill style 2 is one fixed colour. Otherwise values above the maximum take the maximum's colour,
// even when clip is off and the bar itself grows past the radius.
int32_t borehole_object_3d::idata_colour(const idata_column& c, const data_range& range, double g) const
{
    if (c.data.fill_style == 2) return c.data.fill_colour;
    return spectrum_colour(std::min(g, range.max), range.min, range.range);
}

double borehole_object_3d::pdata_scaled(const data_range& range, double radius, double g)
{
    if (range.range <= 1e-7) return 0;
    return (g - range.min) / range.range * radius;
}

void borehole_object_3d::write_idata_column(const std::string& group, const idata_column& c)
{
    const idata_type& d = c.data;
    const log_type& column = c.column;
    if (d.scale_type == 2 && !load_scale_table(c)) return;
    // idata_bar_length reads the member table, so it has to stay loaded until the last bar is
    // written. The destructor empties it on leaving, and the next column starts without this one's
    // table.
    struct release_table {
        bargraph_scaling_table& table;
        ~release_table() { table = bargraph_scaling_table(); }
    } release{scale_table_};
    const data_range range = column_range(d.min, d.max);

    v3d_object& out = scene();
    out.begin_group(group);
    write_column_frame(column, true, true);
    const bool oblates = d.shape == 3 || d.shape == 4;
    const char* element = d.shape == 1 ? "Tubes" : d.shape == 2 ? "Cylinders" : d.shape == 3 ? "Spheres" : "Oblates";
    const bool has_element = d.shape >= 1 && d.shape <= 4;
    if (has_element) {
        if (oblates)
            out.begin_oblates(element);
        else
            out.begin_cylinders(element, true);
    }

    ldata_track<idata_handler_object> track(*context_);
    ldata_set_up(track, d, borehole_.Name, log_clip_active, base_elevation, top_elevation);
    track.extract_one(borehole_.BhId, borehole_.TotalDepth);
    // A scale type without a rule for the bar's length draws no items.
    const bool scaled = d.scale_type >= 0 && d.scale_type <= 2;

    for (const interval_record& rec : track.records) {
        if (!scaled || !has_element) break;
        TPathStation a = station_at(rec.depth1), b = station_at(rec.depth2);
        if (!clip_interval(a, b)) continue;
        // The middle of the two stations, facing sideways from the lower.
        TPathStation m = a;
        m.X = (a.X + b.X) / 2;
        m.Y = (a.Y + b.Y) / 2;
        m.Z = (a.Z + b.Z) / 2;
        // The column's direction turns the azimuth and 90 more degrees turn the inclination, so
        // that moved steps out sideways from the hole instead of along it.
        m.Azimuth = a.Azimuth + column.offset_direction;
        m.Inclination = a.Inclination + 90;
        const double length = idata_bar_length(c, range, rec.g);
        const int32_t colour = idata_colour(c, range, rec.g);
        switch (d.shape) {
        case 1: {
            // The tube starts at one edge and is twice the bar length, so a full bar covers two
            // radii. Its own radius is half the depth interval: 10 to 12 gives 1.
            const double from = d.tube_left_to_right ? column.inner_edge : column.outer_edge;
            const double to = d.tube_left_to_right ? from + 2 * length : from - 2 * length;
            out.write_cylinder(colour, ldata_xyz(moved(m, from)), ldata_xyz(moved(m, to)),
                               std::fabs(rec.depth2 - rec.depth1) / 2);
            break;
        }
        case 2:
            write_interval(column, colour, rec.depth1, rec.depth2, length, 1, false, "");
            break;
        default: {
            // Shape 4 takes its height from the distance between the two stations after clipping;
            // shape 3 uses the bar length both ways and stays round.
            const double vertical = d.shape == 4 ? distance_3d(ldata_xyz(a), ldata_xyz(b)) : length;
            out.write_oblate(ldata_xyz(moved(m, column.offset_distance)), colour, length, vertical);
            break;
        }
        }
    }
    if (has_element) {
        if (oblates)
            out.end_oblates(element);
        else
            out.end_cylinders(element);
    }

    if (column.label_intervals && scaled) {
        const int side = d.shape == 1 ? (d.tube_left_to_right ? 0 : 2) : 1;
        out.begin_group("Interval Labels");
        for (const interval_record& rec : track.records)
            write_entity_label(column, side, format_file_real(d.decimals, rec.g), rec.depth1, rec.depth1);
        out.end_group("Interval Labels");
    }
    out.end_group(group);
}

void borehole_object_3d::write_pdata_column(const std::string& group, const pdata_column& c)
{
    ldata_track<pdata_handler_object> handler(*context_);
    ldata_set_up(handler, c.data, borehole_.Name, log_clip_active, base_elevation, top_elevation);
    handler.extract_one(borehole_.BhId, borehole_.TotalDepth);
    // Leaves before the group is opened. write_discs relies on this too, as it reads the first
    // record without a test.
    if (handler.records.empty()) return;
    pdata_track track{std::move(handler.records), column_range(c.data.min, c.data.max)};

    v3d_object& out = scene();
    out.begin_group(group);
    write_column_frame(c.column, true, true);
    if (c.data.fill) write_filled_curve(c, track);
    if (c.data.line) write_log_trace(c, track);
    if (c.data.discs) write_discs(c, track);
    out.end_group(group);
}

// Each record gives two vertices, the inner edge first and then the curve, and a clipped record
// drops both. With the inner edge at 1, a radius of 0.5 and a range of 0 to 100, a value of 50
// puts the curve at 1.5.
void borehole_object_3d::write_filled_curve(const pdata_column& c, const pdata_track& track)
{
    v3d_object& out = scene();
    out.begin_triangle_list("Filled Curve", c.data.fill_colour);
    for (const point_record& rec : track.records) {
        TPathStation s = station_at(rec.depth);
        if (!in_clip_window(s.Z)) continue;
        s.Azimuth += c.column.offset_direction;
        s.Inclination += 90;
        const double curve = c.column.inner_edge + 2 * pdata_scaled(track.range, c.column.radius, rec.g);
        out.write_vertex(ldata_xyz(moved(s, c.column.inner_edge)));
        out.write_vertex(ldata_xyz(moved(s, curve)));
    }
    out.end_triangle_list("Filled Curve");
}

void borehole_object_3d::write_log_trace(const pdata_column& c, const pdata_track& track)
{
    v3d_object& out = scene();
    out.begin_polyline("Log Trace", c.data.line_type);
    for (const point_record& rec : track.records) {
        const TPathStation s = station_at(rec.depth);
        if (!in_clip_window(s.Z)) continue;
        const double curve = c.column.inner_edge + 2 * pdata_scaled(track.range, c.column.radius, rec.g);
        out.write_vertex(ldata_xyz(beside(s, c.column.offset_direction, curve)));
    }
    out.end_polyline("Log Trace");
}

void borehole_object_3d::write_discs(const pdata_column& c, const pdata_track& track)
{
    v3d_object& out = scene();
    out.begin_cylinders("Discs", true);
    // Each disc reaches from the previous record's depth to its own: depths 10, 11 and 12 give 10
    // to 10, 10 to 11 and 11 to 12. The first record has no predecessor and starts at itself.
    double previous = track.records.front().depth;
    for (const point_record& rec : track.records) {
        const int32_t colour = c.data.disc_monochrome
                                   ? c.data.disc_colour
                                   : spectrum_colour(std::min(rec.g, track.range.max), track.range.min,
                                                     track.range.range);
        write_interval(c.column, colour, previous, rec.depth, pdata_scaled(track.range, c.column.radius, rec.g), 1,
                       false, "");
        previous = rec.depth;
    }
    out.end_cylinders("Discs");
}
