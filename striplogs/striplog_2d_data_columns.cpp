// The 2D striplog's data columns: the I-Data bargraphs and their texts,
// the P-Data curves and ribbons, the fracture and vector tadpoles with
// their labels, the aquifer intervals and labels, the raster images, the
// pattern intervals and the symbols with their comments.
#include <QDateTime>
#include <QLocale>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <vector>

#include "boreholedb/data_module.h"
#include "core/date_text.h"
#include "core/geometry.h"
#include "core/global_obj.h"
#include "core/number_text.h"
#include "core/raster/raster.h"
#include "core/run_context.h"
#include "platform/record_set.h"
#include "plotfile/diagram_writer.h"
#include "striplogs/scaling_table.h"
#include "striplogs/striplog_2d.h"
#include "striplogs/track_extraction.h"

namespace {

// The shortest text that reads back as the stored number, with the
// locale's decimal separator.
std::string log2d_columns_number_text(const db_field& field)
{
    if (field.is_null()) return "";
    return format_real_shortest(field.as_real());
}

// A stored date in the locale's short date form; a text that is no date
// shows as stored.
std::string log2d_columns_date_text(const db_field& field)
{
    const std::string stored = field.as_text();
    QDateTime when;
    if (stored.empty() || !read_date_time_text(stored, when)) return stored;
    return QLocale().toString(when.date(), QLocale::ShortFormat).toStdString();
}

TLineTypeRec log2d_columns_solid(int32_t width, int32_t colour) { return TLineTypeRec{0, width, colour}; }

// Each of a borehole's rows of a per-borehole query, which is closed
// afterwards.
template <class each_row>
void log2d_columns_each_row(db_record_set& rows, int64_t borehole, const each_row& each)
{
    // When the query opens for no borehole rows, the visitor never runs, and the query is closed
    // either way. A return inside the visitor skips only the current row, which is how the drawers
    // below pass over hidden records. A column and its text column share one query, so each drawer
    // has to open it afresh.
    if (dm->OpenForBorehole(rows, borehole))
        for (rows.first(); !rows.eof(); rows.next()) each();
    rows.close();
}

} // namespace

void complete_degenerate_range(double& minimum, double& maximum)
{
    // The sign of the maximum decides which end moves: 5 to 5 becomes 0 to 5, -3 to -3 becomes -3
    // to 0, and 0 to 0 becomes 0 to 1. A maximum such as 1e-8 still leaves a negligible range, so
    // code that divides by the range has to test it again.
    if (!is_negligible(maximum - minimum)) return;
    if (maximum > 0) minimum = 0;
    else if (maximum < 0) maximum = 0;
    else maximum = 1;
}

double bar_length(int scale_type, bool clip, double minimum, double maximum, double width,
                  const bargraph_scaling_table* table, double value)
{
    if (scale_type == 0 || scale_type == 1) {
        // With a range of 0 to 50 and a width of 10, a value of 60 gives 10 when clipped and 12
        // when not, while -5 gives -1 in both cases because only the upper end is held.
        if (clip && value > maximum) value = maximum;
        const double range = maximum - minimum;
        // This keeps the division below away from a range that stayed near zero even after
        // completion.
        if (is_negligible(range)) return 0;
        return (value - minimum) / range * width;
    }
    if (scale_type == 2) {
        // An entry of 25 per cent in a column 8 wide gives a bar of 2.
        double percent = 0;
        if (!table || !table->percent_for(value, percent)) return 0;
        return 0.01 * percent * width;
    }
    return 0;
}

// ---- I-Data and P-Data tracks ----

template <class handler, class options>
void borehole_object_2d::extract_track(handler& h, const options& t, const std::string& key)
{
    // The template sets the same field names on the I-Data and the P-Data handler, so a field
    // renamed in one of them must be renamed in both. Callers pass a new handler and afterwards
    // read its records.
    h.single_log = true;
    h.log_name = borehole_.Name;
    h.track = t.track;
    h.resample = t.resample;
    h.resample_interval = t.resample_interval;
    h.weighted_average = t.weighted_average;
    // The handler's filter_data switches the elevation window on and works with filter_z, z_min
    // and z_max. It is not the track option of the same name.
    h.filter_data = clip_window_active;
    h.filter_x = h.filter_y = h.filter_g = false;
    h.filter_z = clip_window_active;
    h.z_min = base_elevation;
    h.z_max = top_elevation;
    // The track's own filter_data option lands here and goes with the low and high cutoffs below,
    // so the two similar names must not be swapped.
    h.truncate_data = t.filter_data;
    h.minimum_filter = t.remove_lows;
    h.minimum_cutoff = t.low_cutoff;
    h.minimum_replacement = t.low_replacement;
    h.maximum_filter = t.remove_highs;
    h.maximum_cutoff = t.high_cutoff;
    h.maximum_replacement = t.high_replacement;
    // By BhId, so that boreholes sharing a name each show their own data
    // and the borehole list keeps its row. A resampling interval that
    // would never move on gives no records and is refused, as the track
    // exports refuse it.
    if (h.resample && !(h.resample_interval > 0)) {
        // The list lives as long as the object, so a bad interval is reported once and not again
        // for every borehole. A bargraph and its text column pass the same key and therefore share
        // one message.
        if (std::find(refused_interval_keys_.begin(), refused_interval_keys_.end(), key) == refused_interval_keys_.end()) {
            refused_interval_keys_.push_back(key);
            context_->error("The resampling interval (LOG2D " + key +
                            "_RESAMPLE_INTERVAL) must be greater than zero; the column shows no values.");
        }
        return;
    }
    h.extract_borehole(borehole_.BhId, borehole_.TotalDepth);
}

// Draws one bar for each extracted interval, with its thickness along the path and its length
// across the column. The frame and a background grid come before the extraction, so a track
// without records still shows an empty column.
void borehole_object_2d::draw_idata_track(int n)
{
    // Bars and texts alternate, so track 2 draws its bars in slot 14 and its texts in slot 15.
    const int slot = slot_idata_1 + 2 * n;
    const log_column& c = columns[size_t(slot)];
    const idata_track_options& t = idata_tracks[size_t(n)];
    draw_column_frame(slot);
    if (c.grid && !c.grid_foreground) draw_column_grid(slot);
    idata_handler_object handler;
    extract_track(handler, t, "IDATA_" + std::to_string(n + 1));
    if (handler.records.empty()) return;
    bargraph_scaling_table table;
    if (t.scale_type == 2) {
        std::error_code error;
        // The overload with an error code returns false for a missing or unreadable path where the
        // other one could throw, so a wrong table name ends in the message and not in an
        // exception.
        if (!std::filesystem::is_regular_file(t.scale_table, error)) {
            context_->error("Error: Unable to locate bargraph scaling table (" + t.scale_table + ").");
            return;
        }
        table.load(t.scale_table);
    }
    double minimum = t.minimum, maximum = t.maximum;
    // Works on copies, so the options stay as they are; a range that was already completed passes
    // through unchanged.
    complete_degenerate_range(minimum, maximum);
    const double range = maximum - minimum;
    // Fill style 1 (and any other but 2, 3 and 4) draws no bars.
    if (t.fill_style >= 2 && t.fill_style <= 4) {
        for (const interval_record& r : handler.records) {
            // An interval without thickness would give a band with no area.
            if (is_negligible(r.depth1 - r.depth2)) continue;
            polyfill_fields fill;
            fill.Border = t.border;
            if (t.fill_style == 2) {
                fill.FillBackground = true;
                fill.BackgroundColour = t.fill_colour;
            } else if (t.fill_style == 3) {
                fill.FillBackground = true;
                // The colour follows the value's place in the range. The value is capped at the
                // maximum here whether or not the track clips its bars, so an unclipped bar can
                // run past the column while its colour stays at the top of the spectrum.
                fill.BackgroundColour = spectrum_colour(std::min(r.g, maximum), minimum, range);
            } else {
                // With a white background the pattern is drawn without a fill beneath it; the
                // background colour is still set but the fill is switched off.
                fill.FillBackground = !t.white_background;
                fill.BackgroundColour = t.pattern.background;
                fill.PatternFill = true;
                fill.PatternNumber = static_cast<int16_t>(t.pattern.number);
                fill.PatternLineType = log2d_columns_solid(t.pattern.thickness, t.pattern.foreground);
                fill.PatternSize = t.pattern.density;
            }
            // The table is handed over even when none was loaded, because bar_length looks at it
            // only for scale type 2.
            const double length = bar_length(t.scale_type, t.clip, minimum, maximum, c.width, &table, r.g);
            // Bars grow from the edge that stands for the minimum. In a column from 10 to 20, a
            // length of 3 covers 10 to 13 from left to right, and 20 to 17 otherwise. A negative
            // length falls outside the column on the side of that edge.
            if (t.left_to_right) outline_log_band(r.depth1, r.depth2, c.left, c.left + length);
            else outline_log_band(r.depth1, r.depth2, c.right, c.right - length);
            writer_->write_polyfill(0, t.border ? t.border_style : default_line_type, fill, true);
            // The point list belongs to the writer and is shared by all drawers, so it is emptied
            // before the next band is outlined.
            writer_->points.Clear();
        }
    }
    if (c.grid && c.grid_foreground) draw_column_grid(slot);
}

// Extracts the track a second time with the same settings as the bars, so the texts show the same
// filtered and resampled values. The labels are gathered first and drawn in one call, because
// spreading them apart needs the whole set.
void borehole_object_2d::draw_idata_text(int n)
{
    const int slot = slot_idata_1 + 2 * n + 1;
    const log_column& c = columns[size_t(slot)];
    const idata_track_options& t = idata_tracks[size_t(n)];
    draw_column_frame(slot);
    idata_handler_object handler;
    extract_track(handler, t, "IDATA_" + std::to_string(n + 1));
    const int d = t.text_decimals;
    std::vector<interval_label> labels;
    for (const interval_record& r : handler.records) {
        // Values below 0.001, negative ones included, get no label although their bars may be
        // drawn. The negated test also drops a value that is not a number.
        if (!(r.g >= 0.001)) continue;
        std::string text;
        // With all three parts on and one decimal, an interval from 2 to 5.5 holding 12.3 reads
        // "2.0-5.5: 3.5: 12.3".
        if (t.text.plot_depths) text += format_real(d, r.depth1) + "-" + format_real(d, r.depth2) + ": ";
        if (t.text.plot_thicknesses) text += format_real(d, std::fabs(r.depth1 - r.depth2)) + ": ";
        if (t.text.plot_keywords) text += format_real(d, r.g);
        labels.push_back({r.depth1, r.depth2, text});
    }
    draw_interval_labels(t.text.plot_borders, labels, t.text.font, c.left, c.right);
}

// Places each record as two plot points, one on the column's base edge and one at the scaled
// value, then draws the ribbon between them, the curve, or both. The ribbon is written before the
// curve so that the line comes after the fill it borders.
void borehole_object_2d::draw_pdata_track(int n)
{
    const int slot = slot_pdata_1 + n;
    const log_column& c = columns[size_t(slot)];
    const pdata_track_options& t = pdata_tracks[size_t(n)];
    draw_column_frame(slot);
    if (c.grid && !c.grid_foreground) draw_column_grid(slot);
    pdata_handler_object handler;
    extract_track(handler, t, "PDATA_" + std::to_string(n + 1));
    if (handler.records.empty()) return;
    double minimum = t.minimum, maximum = t.maximum;
    complete_degenerate_range(minimum, maximum);
    const double range = maximum - minimum;
    const double w = c.width;
    // Nothing is clipped here: for 0 to 200 in a width of 8, a value of 50 gives 2 and a value of
    // 250 gives 10, which lies beyond the column.
    auto curve_offset = [&](double value) { return is_negligible(range) ? 0.0 : (value - minimum) / range * w; };
    const double increment = path_increment();

    // The base and curve points of a point, false when it is not used.
    auto place = [&](const point_record& r, xy_point& base, xy_point& curve) {
        // The second station, one increment farther along, serves only to find the direction of
        // the path in the plot. The window and profile tests look at the first station alone.
        TPathStation s1, s2;
        path_->PositionAtDepth(s1, r.depth);
        path_->PositionAtDepth(s2, r.depth + increment);
        if (!in_elevation_window(s1.Z) || is_clipped_by_profile(s1.X, s1.Y)) return false;
        bool accepted1 = false, accepted2 = false;
        const log_point p1 = project_on_section(s1, accepted1);
        const log_point p2 = project_on_section(s2, accepted2);
        // Both projections must be accepted, since the direction cannot be taken from one point.
        // In mode 2 this drops points whose foot lies beyond the section segment.
        if (!accepted1 || !accepted2) return false;
        // Turns the path's direction into the one across it. On a vertical hole the path runs down
        // the plot at azimuth 180, so a is 90 and positive offsets go to the right.
        const double a = azimuth_from_deltas(p2.x - p1.x, p2.y - p1.y) - 90;
        const double from = t.left_to_right ? c.left : c.right;
        const double to = t.left_to_right ? c.left + curve_offset(r.g) : c.right - curve_offset(r.g);
        point_at_azimuth(base.x, base.y, p1.x, p1.y, a, from);
        point_at_azimuth(curve.x, curve.y, p1.x, p1.y, a, to);
        return true;
    };

    if (t.fill) {
        // Each used point is joined to the last used one by a four-sided piece. A point that place
        // refuses is passed over without resetting the earlier pair, so the next piece spans the
        // gap.
        bool have_earlier = false;
        xy_point earlier_base{}, earlier_curve{};
        polyfill_fields fill;
        fill.FillBackground = true;
        fill.BackgroundColour = t.fill_colour;
        fill.Border = false;
        fill.PatternFill = false;
        for (const point_record& r : handler.records) {
            xy_point base{}, curve{};
            if (!place(r, base, curve)) continue;
            if (have_earlier) {
                writer_->points.Clear();
                // The corners go round the piece: out along the earlier value, across to the new
                // value and back to the base. Another order would make the sides cross.
                writer_->points.Add(earlier_base);
                writer_->points.Add(earlier_curve);
                writer_->points.Add(curve);
                writer_->points.Add(base);
                writer_->write_polyfill(0, default_line_type, fill, true);
                writer_->points.Clear();
            }
            earlier_base = base;
            earlier_curve = curve;
            have_earlier = true;
        }
    }
    if (t.line) {
        writer_->points.Clear();
        auto flush = [&] {
            // A single point stays and joins the next piece.
            if (writer_->points.Count() >= 2) write_point_list(t.line_type);
        };
        for (const point_record& r : handler.records) {
            TPathStation s1;
            path_->PositionAtDepth(s1, r.depth);
            // A point outside the elevation window is left out without ending the piece, whereas a
            // point beyond the profile clip ends it.
            if (!in_elevation_window(s1.Z)) continue;
            if (is_clipped_by_profile(s1.X, s1.Y)) {
                flush();
                continue;
            }
            xy_point base{}, curve{};
            // The window and clip tests have already passed for this depth, so place can refuse
            // here only because a projection was not accepted.
            if (place(r, base, curve)) writer_->points.Add(curve);
        }
        flush();
        // Drops a single point left over by the last flush, which would otherwise become part of
        // the next outline.
        writer_->points.Clear();
    }
    if (c.grid && c.grid_foreground) draw_column_grid(slot);
}

// ---- Fractures and vectors ----

void borehole_object_2d::draw_tadpole(const tadpole_options& o, double left, double width, double depth,
                                      double azimuth, double inclination)
{
    TPathStation s;
    path_->PositionAtDepth(s, depth);
    if (!in_elevation_window(s.Z)) return;
    // The sign of the inclination is ignored. In a column starting at 10 with a width of 6, both
    // 30 and -30 put the disc at 12; more than 90 puts it past the right edge.
    const double x = left + std::fabs(inclination / 90) * width;
    const log_point p = map_log_point(depth, x);
    if (!p.visible) return;
    double tx = 0, ty = 0;
    // The azimuth is used directly as a direction in the plot, 0 pointing up and 90 to the right,
    // whatever the direction of the section line.
    point_at_azimuth(tx, ty, p.x, p.y, azimuth, 3 * o.radius);
    // The tail starts at the disc's centre and is written first, so the filled disc drawn after it
    // covers the first of its three radii.
    writer_->write_line(0, o.tail_line_type, p.x, p.y, tx, ty, true);
    circle_fields disc;
    disc.Radius = o.radius;
    disc.Filled = true;
    disc.Border = true;
    disc.BorderStyle = o.border_line_type;
    writer_->write_circle(0, {p.x, p.y}, disc, o.fill_colour, true);
}

// Serves fractures and vectors alike; they differ only in slot, query and style. The frame and
// grid stand outside the row loop, so they appear even for a borehole without readings.
void borehole_object_2d::draw_orientation_column(int slot, db_record_set& rows, const tadpole_options& tadpoles)
{
    const log_column& c = columns[size_t(slot)];
    draw_column_frame(slot);
    if (c.grid && !c.grid_foreground) draw_column_grid(slot);
    log2d_columns_each_row(rows, borehole_.BhId, [&] {
        draw_tadpole(tadpoles, c.left, c.width, rows.field("Depth").as_real(), rows.field("Azimuth").as_real(),
                     rows.field("Inclination").as_real());
    });
    if (c.grid && c.grid_foreground) draw_column_grid(slot);
}

void borehole_object_2d::draw_orientation_text(int slot, db_record_set& rows, const orientation_label_options& o)
{
    const double left = columns[size_t(slot)].left;
    draw_column_frame(slot);
    log2d_columns_each_row(rows, borehole_.BhId, [&] {
        const double depth = rows.field("Depth").as_real();
        TPathStation s;
        path_->PositionAtDepth(s, depth);
        // Visibility is tested at the label's own anchor, the left edge of this column, so near
        // the profile clip a label and its tadpole can be judged differently.
        if (!in_elevation_window(s.Z) || !map_log_point(depth, left).visible) return;
        // With the prefixes "A" and "I" and the separator "/", 120 and 45.5 read "A120/I45.5"
        // where the decimal separator is a point. A null reading leaves its prefix with nothing
        // after it.
        const std::string text = o.azimuth_prefix + log2d_columns_number_text(rows.field("Azimuth")) +
                                 o.separator + o.inclination_prefix +
                                 log2d_columns_number_text(rows.field("Inclination"));
        draw_log_label(text, o.font, 0, depth, left, 1);
    });
}

void borehole_object_2d::draw_fractures()
{
    draw_orientation_column(slot_fractures, dm->qFractureValues, fracture_tadpoles);
}
void borehole_object_2d::draw_fracture_text()
{
    draw_orientation_text(slot_fracture_text, dm->qFractureValues, fracture_labels);
}
void borehole_object_2d::draw_vectors() { draw_orientation_column(slot_vectors, dm->qVectorValues, vector_tadpoles); }
void borehole_object_2d::draw_vector_text()
{
    draw_orientation_text(slot_vector_text, dm->qVectorValues, vector_labels);
}

// ---- Aquifers ----

bool borehole_object_2d::aquifer_interval(db_record_set& rows, double& top, double& bottom, TPathStation& s1,
                                          TPathStation& s2) const
{
    top = rows.field("Depth1").as_real();
    bottom = rows.field("Depth2").as_real();
    // A row from -2 to 5 is drawn from 0 to 5, and one from -3 to 0 is dropped. Only top is
    // changed; cutting to the elevation window affects the stations and not these depths.
    if (clip_aquifers && top < 0) {
        if (bottom <= 0) return false;
        top = 0;
    }
    return interval_stations(top, bottom, s1, s2);
}

void borehole_object_2d::draw_aquifers()
{
    const log_column& c = columns[slot_aquifers];
    draw_column_frame(slot_aquifers);
    db_record_set& rows = dm->qAquiferValues;
    log2d_columns_each_row(rows, borehole_.BhId, [&] {
        double top = 0, bottom = 0;
        TPathStation s1, s2;
        // Intervals with no height left after the window get no band. The text column has no such
        // test, so an aquifer of zero thickness can still have a label.
        if (!aquifer_interval(rows, top, bottom, s1, s2) || is_negligible(s1.Z - s2.Z)) return;
        outline_log_band(top, bottom, c.left, c.right);
        polyfill_fields fill;
        fill.FillBackground = true;
        fill.BackgroundColour = aquifer_colour;
        fill.Border = true;
        fill.PatternFill = false;
        writer_->write_polyfill(0, default_line_type, fill, true);
        writer_->points.Clear();
    });
}

void borehole_object_2d::draw_aquifer_text()
{
    const log_column& c = columns[slot_aquifer_text];
    const double L = c.left, h = aquifer_font.height;
    draw_column_frame(slot_aquifer_text);
    db_record_set& rows = dm->qAquiferValues;
    log2d_columns_each_row(rows, borehole_.BhId, [&] {
        double top = 0, bottom = 0;
        TPathStation s1, s2;
        if (!aquifer_interval(rows, top, bottom, s1, s2)) return;
        if (aquifer_rectangles) {
            // The stored depths, before CLIP_AQUIFERS.
            outline_log_band(rows.field("Depth1").as_real(), rows.field("Depth2").as_real(), L, c.right);
            write_point_list(default_line_type);
        }
        // For an aquifer from 10 to 16 the label stands at 13 when centred and at 10 otherwise.
        const double label_depth = centre_aquifer_labels ? (top + bottom) / 2 : top;
        const double label_offset = aquifer_leader_lines ? L + 1.5 * h : L;
        draw_log_label(log2d_columns_date_text(rows.field("Date")), aquifer_font, 0, label_depth, label_offset, 1);
        if (aquifer_leader_lines) {
            // The leaders run from both ends of the interval at the left edge to one point at the
            // label's depth, then a short stub leads to the text. With L at 10 and a font height
            // of 2 they meet at 12, and the stub ends at 13, where the label is anchored.
            draw_log_line(default_line_type, top, L, label_depth, L + h);
            draw_log_line(default_line_type, bottom, L, label_depth, L + h);
            draw_log_line(default_line_type, label_depth, L + h, label_depth, L + 1.5 * h);
        }
    });
}

// ---- Images, patterns and symbols ----

void borehole_object_2d::draw_bitmaps()
{
    const log_column& c = columns[slot_bitmaps];
    draw_column_frame(slot_bitmaps);
    db_record_set& rows = dm->qBitmapValues;
    log2d_columns_each_row(rows, borehole_.BhId, [&] {
        if (!rows.field("DataOk").as_boolean()) return;
        std::string folder = project_folder();
        // The separator is added only to a folder name that lacks one; with no project folder the
        // stored file name is used as it is.
        if (!folder.empty() && folder.back() != '/') folder += '/';
        const std::string file = folder + rows.field("Filename").as_text();
        context_->status("Plotting " + file + " (bitmap)...");
        const double depth1 = rows.field("Depth1Adj").as_real(), depth2 = rows.field("Depth2Adj").as_real();
        TPathStation s1, s2;
        path_->PositionAtDepth(s1, depth1);
        path_->PositionAtDepth(s2, depth2);
        if (is_clipped_by_profile(s1.X, s1.Y) || is_clipped_by_profile(s2.X, s2.Y)) return;
        bool accepted = false;
        const log_point p1 = project_on_section(s1, accepted), p2 = project_on_section(s2, accepted);
        // The offsets are added horizontally, not across the path, because the image is an upright
        // rectangle. Its left side comes from the upper station and its right side from the lower
        // one, so a slanting hole changes its width.
        const double x1 = p1.x + c.left, x2 = p2.x + c.right;
        // The image spans its depths as on a vertical hole.
        double z_top = borehole_.Elevation - depth1, z_bottom = borehole_.Elevation - depth2;
        raster_fields raster;
        raster.FileName = file;
        raster.Border = false;
        raster.BorderLineType = default_line_type;
        raster.Stretch = true;
        raster.Clipped = false;
        if (clip_window_active) {
            int width = static_cast<int>(rows.field("BitmapWidth").as_integer());
            int height = static_cast<int>(rows.field("BitmapHeight").as_integer());
            if (!get_picture_size(file, width, height)) {
                context_->status("Unable to read " + file + " (bitmap)");
                return;
            }
            // Picture rows per unit of elevation, taken before the ends move. For 1000 rows from
            // 100 down to 50 this is 20, so a window from 90 to 60 crops rows 200 to 800.
            const double per_unit = height / (z_top - z_bottom);
            plot_clip_rect crop{0, 0, width, height};
            if (z_top > top_elevation) {
                crop.top = static_cast<int32_t>(std::nearbyint((z_top - top_elevation) * per_unit));
                // The rectangle's end moves together with the crop, so the rows that remain keep
                // their scale and elevation.
                z_top = top_elevation;
            }
            if (z_bottom < base_elevation) {
                crop.bottom -= static_cast<int32_t>(std::nearbyint((base_elevation - z_bottom) * per_unit));
                z_bottom = base_elevation;
            }
            // An image wholly outside the window ends up with its ends touching or reversed. One
            // from 120 to 95 under a window top of 90 gets a top of 90 below its bottom of 95 and
            // is skipped.
            if (z_bottom >= z_top) return;
            raster.Clipped = true;
            raster.ClippingRect = crop;
        }
        try {
            writer_->write_raster_file(0, x1, z_bottom, x2, z_top, raster, true);
        } catch (const std::exception&) {
            // A picture that cannot be written costs only itself: the failure goes to the status
            // line and the remaining rows are still drawn.
            context_->status("Unable to read " + file + " (bitmap)");
        }
    });
}

bool borehole_object_2d::interval_stations(double top, double bottom, TPathStation& s1, TPathStation& s2) const
{
    path_->PositionAtDepth(s1, top);
    path_->PositionAtDepth(s2, bottom);
    // Copies of the full interval's ends are kept because the window call may move s1 and s2. The
    // profile test uses these copies, so an interval is dropped when an original end lies beyond
    // the clip, even if the window would have cut that end away.
    const TPathStation a = s1, b = s2;
    if (!clip_interval_to_window(s1, s2)) return false;
    return !is_clipped_by_profile(a.X, a.Y) && !is_clipped_by_profile(b.X, b.Y);
}

// Each row carries its own pattern style, so unlike the aquifers nothing but the column's place
// comes from the options. The stations only decide whether the row is drawn; the band itself is
// outlined from the stored depths.
void borehole_object_2d::draw_patterns()
{
    const log_column& c = columns[slot_patterns];
    draw_column_frame(slot_patterns);
    db_record_set& rows = dm->qPatternValues;
    log2d_columns_each_row(rows, borehole_.BhId, [&] {
        const double d1 = rows.field("Depth1").as_real(), d2 = rows.field("Depth2").as_real();
        TPathStation s1, s2;
        if (!interval_stations(d1, d2, s1, s2) || is_negligible(s1.Z - s2.Z)) return;
        outline_log_band(d1, d2, c.left, c.right);
        polyfill_fields fill;
        fill.FillBackground = true;
        fill.BackgroundColour = static_cast<int32_t>(rows.field("Background").as_integer());
        fill.Border = true;
        fill.PatternFill = true;
        fill.PatternNumber = static_cast<int16_t>(rows.field("PatternTypeId").as_integer());
        fill.PatternLineType = log2d_columns_solid(static_cast<int32_t>(rows.field("PatternThick").as_integer()),
                                                   static_cast<int32_t>(rows.field("Foreground").as_integer()));
        fill.PatternSize = rows.field("PatternSize").as_real();
        writer_->write_polyfill(0, default_line_type, fill, true);
        writer_->points.Clear();
    });
}

void borehole_object_2d::draw_pattern_text()
{
    const log_column& c = columns[slot_pattern_text];
    draw_column_frame(slot_pattern_text);
    db_record_set& rows = dm->qPatternValues;
    log2d_columns_each_row(rows, borehole_.BhId, [&] {
        const double d1 = rows.field("Depth1").as_real(), d2 = rows.field("Depth2").as_real();
        TPathStation s1, s2;
        if (!interval_stations(d1, d2, s1, s2)) return;
        if (pattern_borders) {
            outline_log_band(d1, d2, c.left, c.right);
            write_point_list(default_line_type);
        }
        // The comment is placed at the middle of the stored interval, not of its visible part.
        // When the window cuts an interval so that its middle is hidden, the border can be drawn
        // without the comment.
        const double m = (d1 + d2) / 2;
        TPathStation s;
        path_->PositionAtDepth(s, m);
        if (in_elevation_window(s.Z)) draw_log_label(rows.field("Comment").as_text(), pattern_font, 0, m, c.left, 1);
    });
}

void borehole_object_2d::draw_symbols()
{
    const log_column& c = columns[slot_symbols];
    draw_column_frame(slot_symbols);
    // Half the column's width leaves a quarter free on each side of a symbol standing at the
    // centre.
    const double size = c.width / 2;
    db_record_set& rows = dm->qSymbolValues;
    log2d_columns_each_row(rows, borehole_.BhId, [&] {
        const double depth = rows.field("Depth").as_real();
        TPathStation s;
        path_->PositionAtDepth(s, depth);
        if (!in_elevation_window(s.Z)) return;
        const log_point p1 = map_log_point(depth, c.centre);
        if (!p1.visible) return;
        // Used only for the direction of the path, so its visibility does not matter.
        const log_point p2 = map_log_point(depth + path_increment(), c.centre);
        const double a = azimuth_from_deltas(p2.x - p1.x, p2.y - p1.y);
        symbol_fields symbol;
        symbol.Index = static_cast<uint16_t>(rows.field("SymbolTypeId").as_integer());
        symbol.Line = log2d_columns_solid(1, static_cast<int32_t>(rows.field("Color").as_integer()));
        symbol.Width = size;
        symbol.Height = size;
        // Turns the symbol with the path. A vertical hole has azimuth 180 and gives an angle of 0;
        // a path descending to the right at 135 gives 45.
        symbol.Angle = 180 - a;
        writer_->write_symbol(0, {p1.x, p1.y}, symbol, true);
    });
}

void borehole_object_2d::draw_symbol_text()
{
    const double L = columns[slot_symbol_text].left;
    // Taken from the symbols' column, not this one, so that a leader starts where draw_symbols
    // puts the symbol.
    const double centre = columns[slot_symbols].centre;
    draw_column_frame(slot_symbol_text);
    db_record_set& rows = dm->qSymbolValues;
    log2d_columns_each_row(rows, borehole_.BhId, [&] {
        const double depth = rows.field("Depth").as_real();
        TPathStation s;
        path_->PositionAtDepth(s, depth);
        if (!in_elevation_window(s.Z)) return;
        const log_point label = map_log_point(depth, L);
        if (symbol_leaders) {
            const log_point from = map_log_point(depth, centre);
            // With leaders on, a hidden symbol takes its comment with it. Without them the comment
            // depends only on its own anchor.
            if (!from.visible) return;
            writer_->write_line(0, log2d_columns_solid(1, symbol_leader_colour), from.x, from.y, label.x, label.y,
                                true);
        }
        if (label.visible) draw_log_label(rows.field("Comment").as_text(), symbol_text_font, 0, depth, L, 1);
    });
}
