/*
 * Turns the lag classes of a variolag file into variogram panels, a gridded variogram model, a 3D
 * scene and a kriged grid. The classes form a tree by index ranges: an inclination spans bearings,
 * and a bearing spans distance classes. build_variogram_model mirrors the 2D classes into a rose
 * grid, saves it and stores the largest lag centre in the options. The scene surface and
 * grid_variogram_data read that saved grid, so the model file must exist first, and both use the
 * stored distance. Errors go to the run context, and the bool steps return false to stop the
 * command.
 */
#include "gridding/variogram_plots.h"

#include <cmath>
#include <filesystem>

#include "core/file_routines.h"
#include "core/general_routines.h"
#include "core/number_text.h"
#include "core/services.h"
#include "core/settings_store.h"
#include "gridding/control_points.h"
#include "gridding/engine_options.h"
#include "gridding/grid_dimensions.h"
#include "gridding/grid_map.h"
#include "core/grid_object.h"
#include "gridding/grid_operations.h"
#include "gridding/routine_ids.h"
#include "gridding/variogram_files.h"
#include "gridding/variogram_geostat.h"
#include "gridding/variogram_lags.h"
#include "gridding/variogram_statistics.h"
#include "plotfile/diagram_writer.h"
#include "scene/scene_writer.h"

namespace {

// The variogram scene of GEOSTAT_2D written through the 3D scene writer.
class variogram_scene_writer : public variogram_scene_sink {
public:
    variogram_scene_writer() { g_scene_writer = &scene_; }
    void begin_group(const std::string& name) override { scene_.begin_group(name); }
    void end_group(const std::string& name) override { scene_.end_group(name); }
    void begin_text(const std::string& name, const TFont3DRec& font) override { scene_.begin_text(name, font, false); }
    void write_text_item(const std::string& caption, const xyz_point& position, const xyz_point& anchor) override
    {
        scene_.write_text_item(caption, position, anchor);
    }
    void end_text(const std::string& name) override { scene_.end_text(name); }
    void write_sphere(const xyz_point& centre, int32_t colour, double radius, const std::string& name) override
    {
        // A sphere is written as an oblate object whose two radii are equal.
        scene_.write_oblate_object(centre, colour, radius, radius, name);
    }
    void write_line(const std::string& name, int32_t colour, int32_t width, const xyz_point& a,
                    const xyz_point& b) override
    {
        scene_.write_line(name, colour, width, a, b);
    }
    void begin_polyline(const std::string& name, const TLineTypeRec& line) override
    {
        scene_.begin_polyline(name, line);
    }
    void write_vertex(const xyz_point& p) override { scene_.write_vertex(p); }
    void end_polyline(const std::string& name) override { scene_.end_polyline(name); }
    void write_surface(const std::string& name, const std::string& grid_file, bool flat, double minimum,
                       double maximum) override
    {
        grid_surface_element e;
        e.name = name;
        e.grid_file = grid_file;
        e.flat = flat;
        e.minimum = minimum;
        e.maximum = maximum;
        // Only the first surface failure is kept. write_surface returns nothing, so the text waits
        // in failure_ until finish hands it over.
        if (const io_error failed = scene_.write_grid_surface(e); failed && failure_.empty()) failure_ = failed.text;
    }
    std::string finish() override
    {
        // The scene is finished even after a surface failure, and the earlier failure wins over
        // one from finishing. An empty result means success.
        const io_error finished = scene_.finish();
        return failure_.empty() ? finished.text : failure_;
    }

private:
    v3d_object scene_;
    std::string failure_;
};

} // namespace

namespace {

constexpr int32_t black = 0;
constexpr int32_t white_colour = 16777215;
// 192 in each of the three colour bytes, which gives 12632256; with equal bytes the channel order
// does not matter.
constexpr int32_t silver = 192 | (192 << 8) | (192 << 16);

// Keeps divisors above zero: 0, a negative value and NaN all fail the test and give 1.
double positive_or_one(double v) { return v > 0 ? v : 1.0; }

} // namespace

// Lays the panels out row by row, each 100 units wide, growing downwards from y = 0. Panels carry
// an index into c.bearings rather than a pointer, so the same classes must be used when drawing.
std::vector<variogram_panel> variogram_panels(const lag_classes& c, const variogram_plot_options& o)
{
    std::vector<variogram_panel> panels;
    const double height = o.diagram_height;
    auto place = [&](variogram_panel p) {
        const int32_t columns = o.max_columns > 0 ? o.max_columns : 1;
        const size_t k = panels.size();
        // The panel's index is the count so far, taken before it is added. With 3 columns, height
        // 50 and spacings of 20 and 30, panel 4 falls in column 1 of row 1: left = 120 and bottom
        // = -50 - 80 = -130.
        p.left = double(k % size_t(columns)) * (100 + o.horizontal_spacing);
        p.bottom = -height - double(k / size_t(columns)) * (height + o.vertical_spacing);
        panels.push_back(std::move(p));
    };
    if (o.omnigram) {
        // Class -1 marks the single panel that takes its points from every bearing.
        place({0, 0, "Omnidirectional Semivariogram", "", -1});
        return panels;
    }
    auto r1 = [](double v) { return format_real(1, v); };
    if (c.three_d) {
        for (const parent_class& ic : c.inclinations)
            for (int32_t b = ic.first; b <= ic.last; ++b) {
                // b indexes the whole bearing list, not the bearings within one inclination, so it
                // can be stored in the panel as it is.
                const parent_class& bc = c.bearings[size_t(b)];
                place({0, 0, "Inclination = " + r1(ic.centre) + " , Bearing = " + r1(bc.centre),
                       "( " + r1(ic.lower) + " to " + r1(ic.upper) + " , " + r1(bc.lower) + " to " + r1(bc.upper) +
                           " )",
                       b});
            }
    } else {
        for (size_t b = 0; b < c.bearings.size(); ++b)
            place({0, 0, "Bearing = " + r1(c.bearings[b].centre), "", int32_t(b)});
    }
    return panels;
}

// Draws every panel on the same two scales, taken from max_distance and the largest mean of all
// classes, so heights compare between panels. With fit set, each bearing panel also gets a fitted
// curve with its range, sill and nugget.
void draw_variogram_panels(g_object& plot, lag_classes& c, const variogram_plot_options& options, double max_distance,
                           bool fit)
{
    // A copy, because the automatic intervals below are written into it.
    variogram_plot_options o = options;
    const double largest = positive_or_one(c.largest_mean);
    const double height = o.diagram_height;
    const double dmax = positive_or_one(max_distance);
    if (o.h_axis_auto_interval) {
        o.h_axis_tick_interval = max_distance / 10;
        o.h_axis_label_interval = max_distance / 5;
    }
    if (o.v_axis_auto_interval) {
        o.v_axis_tick_interval = c.largest_mean / 10;
        o.v_axis_label_interval = c.largest_mean / 5;
    }
    const double spread = c.largest_mean - c.smallest_mean;
    for (const variogram_panel& panel : variogram_panels(c, o)) {
        // Maps data to the page. With dmax 200 and left 120, distance 50 gives 25 + 120 = 145.
        // With largest 8, height 50 and bottom -130, mean 2 gives 12.5 - 130 = -117.5. Nothing is
        // clipped: a centre beyond dmax lands right of the frame.
        auto px = [&](double d) { return d / dmax * 100 + panel.left; };
        auto py = [&](double v) { return v / largest * height + panel.bottom; };
        const double top = panel.bottom + height;

        // The frame: both scale bars, the title and the subtitle.
        scalebar_fields bar;
        bar.Value1 = 0;
        bar.Value2 = max_distance;
        bar.Title = o.h_axis_title;
        bar.TickSize = o.tick_size;
        bar.CharSize = o.label_size;
        bar.TitleCharSize = o.title_size;
        bar.TickInterval = o.h_axis_tick_interval;
        bar.LabelInterval = o.h_axis_label_interval;
        bar.LabelsRight = false;
        plot.write_scalebar(0, {panel.left, panel.bottom}, {panel.left + 100, panel.bottom}, bar, true);
        // The same record serves the vertical bar, so the start value and the text sizes set above
        // carry over; only what differs is changed.
        bar.Value2 = c.largest_mean;
        bar.Title = o.v_axis_title;
        bar.TickInterval = o.v_axis_tick_interval;
        bar.LabelInterval = o.v_axis_label_interval;
        bar.LabelsRight = false;
        plot.write_scalebar(0, {panel.left, panel.bottom}, {panel.left, top}, bar, true);
        plot.write_label(0, 1, panel.left + 50, top, 0, o.caption_size, 0, black, false, white_colour, panel.title);
        if (!panel.subtitle.empty())
            plot.write_label(0, 1, panel.left + 50, top - 1.5 * o.caption_size, 0, o.caption_size, 0, black, false,
                             white_colour, panel.subtitle);

        circle_fields circle;
        circle.Radius = o.symbol_size;
        circle.Border = o.symbol_perimeter;
        if (panel.bearing_class < 0) {
            // Every class with at least two pairs, coloured by its mean.
            for (const distance_class& d : c.distances)
                if (d.count >= 2) {
                    // Colour runs over the span of the means: with means from 2 to 10, 10 gives 0,
                    // 6 gives 0.5 and 2 gives 1. Equal means leave no spread, and 0 avoids the
                    // division.
                    const double f = spread > 0 ? (c.largest_mean - d.mean) / spread : 0.0;
                    plot.write_circle(0, {px(d.centre), py(d.mean)}, circle, spectrum_colour(f, 0, 1), true);
                }
            // The omnidirectional panel ends here: it belongs to no single bearing, so it gets no
            // curve and no fit.
            continue;
        }
        const parent_class& bc = c.bearings[size_t(panel.bearing_class)];
        std::vector<xy_point> points, line;
        for (int32_t k = bc.first; k <= bc.last; ++k) {
            const distance_class& d = c.distances[size_t(k)];
            if (d.count <= 0) continue;
            points.push_back({px(d.centre), py(d.mean)});
            // The curve follows the monotone means while the circles show the measured ones, so
            // the two need not meet.
            if (o.plot_curve) line.push_back({px(d.centre), py(d.monotone_mean)});
        }
        if (o.plot_curve && line.size() >= 2) {
            // write_polyline takes no vertices as an argument; they travel in plot.points, which
            // must be emptied first or vertices of an earlier line would join this one.
            plot.points.Clear();
            for (const xy_point& p : line) plot.points.Add(p);
            polyline_fields f;
            f.Smoothing = o.smoothing_factor;
            plot.write_polyline(0, o.curve_ltype, f, true);
        }
        if (o.plot_points)
            for (const xy_point& p : points) {
                // Works out to 1 - mean / largest, so colour here follows height in the frame, not
                // the span used by the omnidirectional panel: mean 2 with largest 8 gives 0.75.
                const double f = height > 0 ? (top - p.y) / height : 0.0;
                plot.write_circle(0, p, circle, spectrum_colour(f, 0, 1), true);
            }
        if (!fit) continue;
        TxyList pairs, curve;
        for (int32_t k = bc.first; k <= bc.last; ++k)
            pairs.Add({c.distances[size_t(k)].centre, c.distances[size_t(k)].mean});
        double range = 0, sill = 0, nugget = 0;
        // Sets range, sill, nugget and the curve through its reference arguments. The line below
        // marks the range with an upright from the axis to the sill.
        fit_envelope_curve(pairs, range, sill, curve, nugget, max_distance);
        plot.write_line(0, TLineTypeRec{0, 1, silver}, px(range), py(0), px(range), py(sill), true);
        plot.points.Clear();
        for (int64_t k = 1; k < curve.Count(); ++k) {
            const xy_point p = curve.Get(k);
            plot.points.seek(plot.points.size());
            plot.points.Add({px(p.x), py(p.y)});
        }
        plot.write_polyline(0, TLineTypeRec{0, 1, black}, polyline_fields{}, true);
        plot.points.Clear();
        const double centre = panel.left + 50;
        // The three results stand 1.5 caption sizes apart, below the subtitle. With top -80 and
        // caption size 4 the subtitle is at -86 and these are at -94, -100 and -106.
        plot.write_label(0, 1, centre, top - 3.5 * o.caption_size, 0, o.caption_size, 0, black, false, white_colour,
                         "Range = " + format_real(6, range));
        plot.write_label(0, 1, centre, top - 5 * o.caption_size, 0, o.caption_size, 0, black, false, white_colour,
                         "Sill = " + format_real(6, sill));
        plot.write_label(0, 1, centre, top - 6.5 * o.caption_size, 0, o.caption_size, 0, black, false, white_colour,
                         "Nugget = " + format_real(6, nugget));
    }
}

namespace {

// Shared by the 2D and 3D commands. three_d selects how the lag file is read and also switches on
// the curve fit, so 2D panels never show range, sill or nugget.
bool plot_step(const std::string& lag_file, bool three_d, const variogram_plot_options& o, double max_distance,
               run_context& context)
{
    context.status("Creating variograms ...");
    lag_classes classes;
    if (told(context, load_lag_file(lag_file, three_d, classes, context))) return false;
    // Exceptions raised while the diagram is opened, drawn or finished end here as an error
    // message and a false result, not in the caller.
    try {
        diagram_object plot(1, "Vario1");
        draw_variogram_panels(plot, classes, o, max_distance, three_d);
        plot.finish(true, true, 1.0);
    } catch (const std::exception& e) {
        context.error(e.what());
        return false;
    }
    return true;
}

} // namespace

bool plot_variograms_3d(const geostat_3d_options& o, run_context& context)
{
    return plot_step(o.variolag_file_name, true, o.plots, o.max_distance, context);
}

bool plot_variograms_2d(const geostat_2d_options& o, run_context& context)
{
    return plot_step(o.variolag_file_name, false, o.plots, o.max_distance, context);
}

// ---- The variogram model ----

namespace {

// Counts classes without pairs too. An empty list gives 0, which build_variogram_model refuses.
double largest_centre(const lag_classes& c)
{
    double m = 0;
    for (const distance_class& d : c.distances) m = std::max(m, d.centre);
    return m;
}

} // namespace

// Builds the rose grid, in which a node's offset from the origin is a lag vector and its value the
// semivariance. Each stage passes its result on through the variomodel file, so a failure midway
// can leave that file from an earlier stage.
bool build_variogram_model(geostat_2d_options& o, run_context& context)
{
    lag_classes classes;
    if (told(context, load_lag_file(o.variolag_file_name, false, classes, context))) return false;
    const double max_distance = largest_centre(classes);
    if (!(max_distance > 0)) {
        context.error("Error: " + o.variolag_file_name + " has no distance class beyond 0.");
        return false;
    }
    // Replaces the user's distance. The plot, scene and kriging steps take max_distance from this
    // record and so match the extent of the model if they run afterwards.
    o.max_distance = max_distance;
    std::string text;
    for (const parent_class& b : classes.bearings)
        for (int32_t k = b.first; k <= b.last; ++k) {
            const distance_class& d = classes.distances[size_t(k)];
            // Swapping the two points of a pair turns its bearing by 180 degrees but leaves its
            // semivariance alone, so each class is entered on both sides. Bearing 0 points along
            // +y and 90 along +x: bearing 30 at distance 100 gives (50, 86.6) and (-50, -86.6).
            for (const double bearing : {b.centre, b.centre + 180}) {
                const double a = degrees_to_radians(bearing);
                text += fixed_6(d.centre * std::sin(a)) + " " + fixed_6(d.centre * std::cos(a)) + " " +
                        fixed_6(d.mean) + "\n";
            }
        }
    const std::string points_file = make_temp_file_name("XYZ");
    point_extents extents;
    // Both calls report failure as true, hence the negations, and extraction is skipped when
    // writing failed. It fills the global control_points, replacing the points held there; the
    // interpolation call below is given no point list.
    const bool read = !write_text_file(points_file, text) && !extract_ascii_points(points_file, 1, 2, 3, 2, control_points, extents, context);
    std::error_code ignored;
    // Runs whether or not reading worked, so the temporary file does not stay behind. The
    // error_code form keeps a failed removal from throwing.
    std::filesystem::remove(points_file, ignored);
    if (!read) {
        context.error("Error: Unable to extract sector points.");
        return false;
    }
    grid_object model;
    model.ncols = model.nrows = 101;
    model.xmin = model.ymin = -max_distance;
    model.xspacing = model.yspacing = 2 * max_distance / 101;
    context.status("Gridding variogram model ...");
    const io_result<bool> gridded =
        model.interpolate_inverse_distance(o.variomodel_file_name, true, 6, 1, 2.0, o.idw_faults, context);
    // The step also stops when there is no error but the value is false.
    if (told(context, gridded.error) || !gridded.value) return false;
    if (o.smooth_variomodel &&
        told(context, grid_smooth_file(o.variomodel_file_name, o.variomodel_file_name, o.smoothing_size,
                                           o.smoothing_passes, nullptr, context)))
        return false;
    context.status("Tweaking variogram grid ...");
    // Smoothing worked on the file, not on this object, so the grid must be loaded again before it
    // is changed.
    if (told(context, model.load_from_file(o.variomodel_file_name))) return false;
    raise_along_rays(model, max_distance);
    if (told(context, model.save_to_file(o.variomodel_file_name))) return false;
    context.status("Removing points from rose grid ...");
    if (told(context, model.load_from_file(o.variomodel_file_name))) return false;
    // The grid is square but the lags reach only max_distance, so the corners lie beyond the data
    // and are cut away.
    if (!clip_outside_circle(model, max_distance, -1e-7, context)) return false;
    if (told(context, model.save_to_file(o.variomodel_file_name))) return false;
    return true;
}

// ---- The scene ----

void write_variogram_scene(variogram_scene_sink& scene, const lag_classes& c, const geostat_2d_options& o,
                           double max_distance, run_context& context)
{
    const double limit = o.full_variosurface ? 360 : 180;
    const double largest = positive_or_one(c.largest_mean);
    const double radius = 0.005 * max_distance;
    auto at = [](double bearing, double distance, double height) {
        const double a = degrees_to_radians(bearing);
        return xyz_point{distance * std::sin(a), distance * std::cos(a), height};
    };
    // Lifts values so that the largest mean stands at half of max_distance: with largest 8 and
    // max_distance 200, mean 2 rises to 25. A single pair may exceed the largest mean and stand
    // higher.
    auto scaled = [&](double v) { return v / largest * max_distance * 0.5; };
    // An increment of 0 or less would keep the loop below from ending.
    if (o.plot_spoke_labels && o.azimuth_increment > 0) {
        scene.begin_text("Spoke Labels", o.spoke_font);
        // The angle is multiplied out afresh each time, so rounding does not build up. The limit
        // itself is left out: an increment of 45 labels 0, 45, 90 and 135 on a half circle, and on
        // a full one 360 does not print over 0.
        for (int64_t k = 0; double(k) * o.azimuth_increment < limit; ++k) {
            const double b = double(k) * o.azimuth_increment;
            scene.write_text_item(format_real(1, b), at(b, 1.05 * max_distance, 0), at(b, max_distance, 0));
        }
        scene.end_text("Spoke Labels");
    }
    if (o.plot_pair_spheres) {
        std::vector<pair_2d> pairs;
        const io_error read =
            read_records_file<pair_2d>(o.variopair_file_name, [&pairs](const pair_2d& p) { pairs.push_back(p); });
        // An unreadable pair file costs only the pair spheres; the spokes and the surface are
        // still written.
        if (!told(context, read)) {
            // Names the number of pairs read, not drawn: 1000 pairs at an interval of 10 give
            // "1000 Pairs" with 100 spheres.
            const std::string name = int_to_text(int64_t(pairs.size())) + " Pairs";
            scene.begin_group(name);
            // At least 1, since a step of 0 would never advance and a negative one would turn into
            // a huge size_t.
            const size_t step = size_t(std::max(1, o.pair_sphere_interval));
            for (size_t k = 0; k < pairs.size(); k += step) {
                const pair_2d& p = pairs[k];
                const int32_t colour = spectrum_colour(p.bearing, 0, 180);
                scene.write_sphere(at(p.bearing, p.distance, scaled(p.semivariance)), colour, radius, "Pair");
                if (o.full_variosurface)
                    scene.write_sphere(at(p.bearing + 180, p.distance, scaled(p.semivariance)), colour, radius,
                                       "Pair");
            }
            scene.end_group(name);
        }
    }
    // The second round draws each spoke again on the opposite side, 180 degrees on.
    const int rounds = o.full_variosurface ? 2 : 1;
    for (int round = 0; round < rounds; ++round)
        for (const parent_class& b : c.bearings) {
            const double centre = b.centre + 180.0 * round;
            // Folded back below 180 so that both halves of a spoke share a colour: 210 is coloured
            // as 30.
            const int32_t colour = spectrum_colour(centre >= 180 ? centre - 180 : centre, 0, 180);
            const std::string name = format_real(1, centre);
            scene.begin_group(name);
            scene.write_line("Spoke Axis", colour, 1, {0, 0, 0}, at(centre, max_distance, 0));
            std::vector<xyz_point> means, monotone;
            for (int32_t k = b.first; k <= b.last; ++k) {
                const distance_class& d = c.distances[size_t(k)];
                // Classes without pairs have no mean to show. Skipping them here keeps them out of
                // the spheres, lines and curve alike.
                if (d.count <= 0) continue;
                means.push_back(at(centre, d.centre, scaled(d.mean)));
                monotone.push_back(at(centre, d.centre, scaled(d.monotone_mean)));
            }
            if (o.plot_lag_spheres) {
                scene.begin_group("Observered Semivariogram Points");
                for (const xyz_point& p : means) scene.write_sphere(p, colour, radius, "Lag");
                scene.end_group("Observed Semivariogram Points");
            }
            if (o.plot_lag_lines) {
                scene.begin_group("Observered Semivariogram Lines");
                for (const xyz_point& p : means) scene.write_line("Lag", colour, 1, {p.x, p.y, 0}, p);
                scene.end_group("Observed Semivariogram Lines");
            }
            // The check for an empty list also guards back() below, which needs at least one
            // vertex.
            if (o.plot_adjusted_variograms && !monotone.empty()) {
                scene.begin_polyline("Modeled Variogram", TLineTypeRec{0, 1, colour});
                for (const xyz_point& p : monotone) scene.write_vertex(p);
                scene.end_polyline("Modeled Variogram");
                const xyz_point& last = monotone.back();
                // Drops an upright from the end of the curve to the base plane.
                scene.write_line("Modeled Variogram", colour, 1, last, {last.x, last.y, 0});
            }
            scene.end_group(name);
        }
    if (o.plot_variogram_surface) {
        if (o.flat_variosurface) {
            // The user's grid is replaced whole or not at all.
            if (copy_file(o.variomodel_file_name, o.variogram_surface_grid)) {
                context.error("Cannot copy \"" + o.variomodel_file_name + "\" to \"" + o.variogram_surface_grid +
                              "\".");
                return;
            }
            // The flat surface keeps the model's own values, so its range is 0 to the largest
            // mean. The raised one below is rescaled to 0 to half of max_distance, the same
            // heights that scaled gives the lag means, so the two line up.
            scene.write_surface("Surface", o.variogram_surface_grid, true, 0, c.largest_mean);
        } else {
            grid_object g;
            // Returning here leaves out the surface element, so the scene never names a grid that
            // could not be prepared. The groups are already closed by this point.
            if (told(context, g.normalize_file(o.variomodel_file_name, o.variogram_surface_grid, 0, 0.5 * max_distance)))
                return;
            scene.write_surface("Surface", o.variogram_surface_grid, false, 0, 0.5 * max_distance);
        }
    }
}

bool write_variogram_scene(const geostat_2d_options& o, run_context& context)
{
    lag_classes classes;
    if (told(context, load_lag_file(o.variolag_file_name, false, classes, context))) return false;
    variogram_scene_writer scene;
    write_variogram_scene(scene, classes, o, o.max_distance, context);
    // Surface failures come to light only here, because the sink holds them back until finish.
    const std::string failure = scene.finish();
    if (!failure.empty()) {
        context.error(failure);
        return false;
    }
    return true;
}

// ---- The exponent-weighted grid ----

double plain_weighted_value(const std::vector<xyz_point>& points, double x, double y, grid_object& exponents,
                            double max_distance, bool& no_weight)
{
    double weighted = 0, weights = 0;
    bool any = false;
    for (const xyz_point& p : points) {
        const double d = distance_2d(x, y, p.x, p.y);
        if (d > max_distance) continue;
        // A point on the node gives its own value at once; a distance of 0 would otherwise divide
        // by zero. Sums gathered so far are dropped.
        if (d < 1e-8) {
            no_weight = false;
            return p.z;
        }
        // The direction runs from the node to the point, which matches the exponent grid, where
        // the node sits at the origin.
        const double a = degrees_to_radians(azimuth_from_deltas(p.x - x, p.y - y));
        double e = 0;
        // Points whose lag has no node value, or whose exponent is not above 0, take no part.
        if (!nearest_node_value(exponents, d * std::sin(a), d * std::cos(a), e) || !(e > 0)) continue;
        const double w = 1.0 / std::pow(d, e);
        weighted += p.z * w;
        weights += w;
        any = true;
    }
    // The flag tells a node that no point reached from one whose estimate really is 0, as both
    // return 0.
    no_weight = !any;
    return any ? weighted / weights : 0.0;
}

bool grid_variogram_data(const geostat_2d_options& o, run_context& context)
{
    // Checked before any file is loaded, and only for the sector search, since the plain method
    // uses neither setting.
    if (o.sector_search && (o.search_wedges < 1 || o.search_wedges > geostat_max_wedges)) {
        context.error("Error: GEOSTAT_2D SEARCH_WEDGES must lie between 1 and " + int_to_text(geostat_max_wedges) +
                      ".");
        return false;
    }
    if (o.sector_search && (o.search_neighbors < 1 || o.search_neighbors > geostat_max_neighbors)) {
        context.error("Error: GEOSTAT_2D SEARCH_NEIGHBORS must lie between 1 and " +
                      int_to_text(geostat_max_neighbors) + ".");
        return false;
    }
    context.status("Normalizing rose grid ...");
    grid_object model;
    if (told(context, model.load_from_file(o.variomodel_file_name))) return false;
    const double max_distance = o.max_distance;
    // Changes the grid in memory only. The variomodel file keeps its semivariances, so the step
    // can be run again from the same file.
    variogram_to_exponents(model, o.minimum_exponent, o.maximum_exponent, context);
    point_extents extents;
    if (!extract_points_2d(o, extents, context)) return false;
    // A copy of the global control_points, which extract_points_2d has just filled.
    const std::vector<xyz_point> points = control_points;
    double xmin = extents.xmin, xmax = extents.xmax, ymin = extents.ymin, ymax = extents.ymax;
    const std::optional<grid_dimensions> dims =
        set_grid_dimensions(read_grid_size_options(), context, points, xmin, xmax, ymin, ymax);
    if (!dims) return false;
    context.status("Kriging grid ...");
    grid_object out;
    out.set_dimensions(*dims);
    bool unweighted = false;
    for (int32_t i = 0; i < out.ncols; ++i) {
        for (int32_t j = 0; j < out.nrows; ++j) {
            const double x = out.x_of_column(i), y = out.y_of_row(j);
            double v = 0;
            if (o.sector_search) {
                v = sector_weighted_value(points, x, y, o.search_wedges, o.search_neighbors, model, max_distance,
                                          true);
            } else {
                bool none = false;
                v = plain_weighted_value(points, x, y, model, max_distance, none);
                // Once one node has had no weight, the flag stays set for the rest of the grid.
                unweighted = unweighted || none;
            }
            out.set_node(i, j, v);
        }
        context.progress(double(i + 1) / out.ncols);
        // Cancelling is noticed after each full column, and since saving comes after the loop, no
        // partial grid is written.
        if (context.cancelled()) return false;
    }
    // One notice for the whole grid, not one per node.
    if (unweighted) context.inform("zero");
    if (told(context, out.save_to_file(o.kriged_grid_file_name))) return false;
    // Must follow the save, because the map is given the file name and not the grid in memory.
    if (o.create_diagram) show_grid_map(nullptr, o.map_2d != 0, o.kriged_grid_file_name);
    return true;
}
