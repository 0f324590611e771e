/*
 * Rewrites a plot into a second file while changing its coordinates. The converter is itself the
 * source diagram and owns the destination diagram; replaying the source calls the draw handlers,
 * which pass positions through transform_point and lengths through the two distance hooks, then
 * write the same kind of object to the destination. Subclasses supply the mapping: a linear
 * rescale, UTM to degrees, or degrees to UTM. The functions at the end build a converter, replay
 * it, and finish the destination only once the replay has succeeded. Point, triangle, legend and
 * table lists live on the diagram objects, so they are carried over before the matching write
 * call.
 */
#include "plotfile/plot_transforms.h"

#include <cmath>

#include "core/error_object.h"
#include "core/error_report.h"
#include "core/map_projections.h"
#include "core/settings_store.h"
#include "core/status.h"

TGConvert::TGConvert(const std::string& source_file, const std::string& destination_file)
    : diagram_object(0, source_file), destination_(std::make_unique<diagram_object>(1, destination_file))
{
}

// A destination that was not finished (a failed or abandoned conversion)
// is dropped, so that no half-written plot is left under its name.
TGConvert::~TGConvert() { destination_->discard(); }

// The base hooks leave values alone, so a plain TGConvert hands coordinates on unchanged.
// Positions and lengths need separate hooks because a position takes part in a shift of origin and
// a length must not.
void TGConvert::transform_point(double&, double&) {}
void TGConvert::transform_y_distance(double&) {}
void TGConvert::transform_x_distance(double&) {}

// The records arrive as const references, so the handler transforms local copies and the source's
// data keeps its own coordinates. The radius is scaled by the y hook alone, so a circle stays a
// circle even when the axes scale differently: with y_factor 5 a radius of 10 becomes 2, whatever
// x_factor is.
void TGConvert::draw_circle(int32_t layer, const xy_point& centre, const circle_fields& circle, int32_t fill_colour)
{
    xy_point c = centre;
    circle_fields f = circle;
    transform_point(c.x, c.y);
    transform_y_distance(f.Radius);
    destination_->write_circle(layer, c, f, fill_colour, true);
}

void TGConvert::draw_color_legend(const plot_color_legend_payload& legend)
{
    plot_color_legend_payload r = legend;
    transform_point(r.x_min, r.y_min);
    transform_point(r.x_max, r.y_max);
    destination_->write_color_legend(r, true);
}

void TGConvert::draw_color_fill(int32_t layer, const colour_scale_fields& scale)
{
    // The destination's list is reused for each fill, so it is emptied first; otherwise triangles
    // of an earlier fill would be written again with this one.
    TTriangleList& out = destination_->triangles;
    out.Clear();
    const int64_t n = triangles.Count();
    for (int64_t i = 0; i < n; ++i) {
        TTriangleRec t = triangles.GetTriangle(i);
        // Only x and y are positions. The third value of each corner passes through untouched, so
        // the colour scale, which is also passed on unchanged, still fits it.
        for (xyz_point* p : {&t.p1, &t.p2, &t.p3}) transform_point(p->x, p->y);
        out.AddTriangle(t.p1, t.p2, t.p3);
    }
    destination_->write_color_fill(layer, scale, true);
}

void TGConvert::draw_grid(int32_t layer, double x_min, double x_max, double y_min, double y_max,
                          const grid_fields& grid)
{
    // Spacings are lengths and go through the distance hooks. With an x_factor of 5, a spacing of
    // 50 becomes 10, with no origin added as there would be for a corner.
    grid_fields g = grid;
    transform_point(x_min, y_min);
    transform_point(x_max, y_max);
    transform_x_distance(g.XMinorSpacing);
    transform_x_distance(g.XMajorSpacing);
    transform_y_distance(g.YMinorSpacing);
    transform_y_distance(g.YMajorSpacing);
    destination_->write_grid(layer, x_min, x_max, y_min, y_max, g, true);
}

void TGConvert::draw_line(int32_t layer, const TLineTypeRec& line_type, double x1, double y1, double x2, double y2)
{
    transform_point(x1, y1);
    transform_point(x2, y2);
    destination_->write_line(layer, line_type, x1, y1, x2, y2, true);
}

void TGConvert::draw_pattern_legend(const plot_pattern_legend_payload& legend)
{
    // The payload holds the box of the legend, while its entries are in a list on the diagram
    // object. That list must be copied before the write, or the destination would still hold the
    // entries of an earlier legend or none.
    plot_pattern_legend_payload r = legend;
    transform_point(r.x_min, r.y_min);
    transform_point(r.x_max, r.y_max);
    destination_->legend_entries.CopyFrom(legend_entries);
    destination_->write_pattern_legend(r, true);
}

namespace {

// The source's point list, transformed, as the destination's point list.
template <typename Converter>
void copy_transformed_points(Converter& c, TxyList& from, TxyList& to)
{
    // The two lists must be different objects, since clearing the target first would empty a
    // shared one before it was read. An empty source gives an empty target.
    to.Clear();
    const int64_t n = from.Count();
    for (int64_t i = 0; i < n; ++i) {
        xy_point p = from.Get(i);
        c.transform_point(p.x, p.y);
        to.Add(p);
    }
}

} // namespace

void TGConvert::draw_polyfill(int32_t layer, const TLineTypeRec& outline_type, const polyfill_fields& fill)
{
    copy_transformed_points(*this, points, destination_->points);
    destination_->write_polyfill(layer, outline_type, fill, true);
}

void TGConvert::draw_polyline(int32_t layer, const TLineTypeRec& line_type, const polyline_fields& line)
{
    // The elevation is a data value rather than a map distance, so it stays as it is. The vertices
    // travel separately, through the destination's point list, which has to be filled before the
    // write.
    polyline_fields f = line;
    // Every size of the line but its elevation is a length along x.
    transform_x_distance(f.CaptionFontSize);
    transform_x_distance(f.CaptionSpacing);
    transform_x_distance(f.AppendageSize);
    transform_x_distance(f.AppendageSpacing);
    copy_transformed_points(*this, points, destination_->points);
    destination_->write_polyline(layer, line_type, f, true);
    destination_->points.Clear();
}

void TGConvert::draw_quad_fill(int32_t colour, int32_t layer, double x1, double y1, double x2, double y2, double x3,
                               double y3, double x4, double y4)
{
    transform_point(x1, y1);
    transform_point(x2, y2);
    transform_point(x3, y3);
    transform_point(x4, y4);
    destination_->write_quad_fill(colour, layer, x1, y1, x2, y2, x3, y3, x4, y4);
}

void TGConvert::draw_raster(int32_t layer, double x_min, double y_min, double x_max, double y_max,
                            const raster_fields& raster)
{
    // Only the two corners move. The picture data is passed on as the source's own stream, with no
    // resampling here, so the image is stretched or shrunk by its new rectangle.
    transform_point(x_min, y_min);
    transform_point(x_max, y_max);
    destination_->write_raster_stream(layer, x_min, y_min, x_max, y_max, raster, &raster_stream, true);
}

void TGConvert::draw_rectangle(int32_t layer, double x_min, double y_min, double x_max, double y_max,
                               const rectangle_fields& rect)
{
    transform_point(x_min, y_min);
    transform_point(x_max, y_max);
    destination_->write_rectangle(layer, x_min, y_min, x_max, y_max, rect, true);
}

void TGConvert::draw_scalebar(int32_t layer, const xy_point& start, const xy_point& end, const scalebar_fields& bar)
{
    xy_point a = start, b = end;
    scalebar_fields f = bar;
    transform_point(a.x, a.y);
    transform_point(b.x, b.y);
    // The drawn sizes of the bar; its values and intervals are labels.
    transform_x_distance(f.CharSize);
    transform_x_distance(f.TickSize);
    transform_x_distance(f.TitleCharSize);
    destination_->write_scalebar(layer, a, b, f, true);
}

void TGConvert::draw_symbol(int32_t layer, const TLineTypeRec& line_type, double x, double y, int32_t number,
                            double width, double height, double rotation, bool)
{
    // The symbol arrives as loose arguments and is gathered into a record for the writer. Width
    // and height follow their own axes, so unequal scales change the symbol's proportions, while
    // the rotation is kept.
    symbol_fields f;
    f.Index = static_cast<uint16_t>(number);
    f.Line = line_type;
    f.Width = width;
    f.Height = height;
    f.Angle = rotation;
    xy_point at{x, y};
    transform_point(at.x, at.y);
    transform_x_distance(f.Width);
    transform_y_distance(f.Height);
    destination_->write_symbol(layer, at, f, true);
}

void TGConvert::draw_text(int32_t layer, int32_t h_align, double x, double y, double height, double angle,
                          int32_t v_align, int32_t colour, bool opaque, int32_t background, const std::string& text)
{
    // The text height is scaled by the x hook, not the y hook. Note that write_label takes the
    // angle before the height, the reverse of the order in this handler's parameters.
    transform_point(x, y);
    transform_x_distance(height);
    destination_->write_label(layer, h_align, x, y, angle, height, v_align, colour, opaque, background, text);
}

void TGConvert::draw_text_table(int32_t layer, double x_min, double y_min, double x_max, double y_max,
                                const text_table_fields& table)
{
    transform_point(x_min, y_min);
    transform_point(x_max, y_max);
    // As with the pattern legend, the rows are held outside the record passed in and must be in
    // the destination before the table is written.
    destination_->table_rows.CopyFrom(table_rows);
    destination_->write_text_table(layer, x_min, y_min, x_max, y_max, table, true);
}

void TGConvert::draw_triangle_fill(int32_t colour, int32_t layer, double x1, double y1, double x2, double y2,
                                   double x3, double y3)
{
    transform_point(x1, y1);
    transform_point(x2, y2);
    transform_point(x3, y3);
    destination_->write_triangle_fill(colour, layer, x1, y1, x2, y2, x3, y3);
}

// TGTransForm

void TGTransForm::transform_point(double& x, double& y)
{
    // The lower left corner of the source extents lands on the origin, and the factors are source
    // units per destination unit. With x_min 100, x_factor 0.5 and x_origin 10, an x of 150
    // becomes 50 / 0.5 + 10 = 110. The factors must not be zero, which rescale_plot_file checks
    // before the replay.
    x = (x - extents.x_min) / x_factor + x_origin;
    y = (y - extents.y_min) / y_factor + y_origin;
}

void TGTransForm::transform_y_distance(double& value) { value /= y_factor; }
void TGTransForm::transform_x_distance(double& value) { value /= x_factor; }

// TGUTM2LL

TGUTM2LL::TGUTM2LL(const std::string& source_file, const std::string& destination_file)
    : TGConvert(source_file, destination_file)
{
    // The settings are read once, here, so the whole plot is converted with the same hemisphere,
    // ellipsoid and zone.
    northern_hemisphere = read_setting_boolean("GENERAL", "NORTHERN_HEMISPHERE");
    ellipsoid_code = read_setting_integer("GENERAL", "UTM_DATUM");
    zone = read_setting_integer("GENERAL", "UTM_ZONE");
}

void TGUTM2LL::transform_point(double& x, double& y)
{
    // The results go to locals first, so a point that cannot be converted keeps both of its old
    // coordinates instead of a mix.
    double longitude = 0, latitude = 0;
    if (utm_to_latlon(ellipsoid_code, zone, northern_hemisphere, x, y, true, longitude, latitude)) {
        x = longitude;
        y = latitude;
    }
}

// One constant serves both axes, although a degree of longitude shrinks towards the poles. Sizes
// such as text heights therefore do not depend on where on the map they are drawn.
void TGUTM2LL::transform_y_distance(double& value) { value /= metres_per_degree; }
void TGUTM2LL::transform_x_distance(double& value) { value /= metres_per_degree; }

// TGLL2UTM

TGLL2UTM::TGLL2UTM(const std::string& source_file, const std::string& destination_file)
    : TGConvert(source_file, destination_file)
{
    ellipsoid_code = read_setting_integer("GENERAL", "UTM_DATUM");
    automatic_zone = read_setting_boolean("GENERAL", "UTM_AUTOZONE");
    // The value -99 marks a zone not yet chosen; transform_point replaces it at the first point it
    // converts.
    zone = automatic_zone ? -99 : read_setting_integer("GENERAL", "UTM_ZONE");
    metric = read_setting_boolean("GENERAL", "UTM_METRIC");
}

void TGLL2UTM::transform_point(double& x, double& y)
{
    // The zone is taken from the first longitude and then kept, because eastings of different
    // zones do not share an origin and would tear the plot apart. In the usual numbering a first
    // point at 5 degrees east gives zone 31, and a later one at 7 degrees is still expressed in
    // zone 31. This must run while x still holds the longitude.
    if (zone == -99) zone = utm_zone_from_longitude(x);
    double easting = 0, northing = 0;
    std::string band;
    int out_zone = 0, central_meridian = 0;
    if (latlon_to_utm(ellipsoid_code, false, zone, x, y, metric, easting, northing, band, out_zone,
                      central_meridian)) {
        x = easting;
        y = northing;
    }
}

void TGLL2UTM::transform_y_distance(double& value)
{
    // Degrees become metres, and then US survey feet when metric is off, so that lengths stay in
    // the same unit as the coordinates, which are converted under the same flag.
    value *= metres_per_degree;
    if (!metric) value *= us_survey_feet_per_metre;
}

void TGLL2UTM::transform_x_distance(double& value) { transform_y_distance(value); }

// Whole conversions

namespace {

// Replays the converter into its destination and finishes the
// destination; a source that is no plot or a replay that fails leaves no
// new plot behind and is shown.
bool run_plot_conversion(TGConvert& converter, bool show)
{
    // The order matters: a source that did not open is reported with its open error and never
    // replayed, and finish is reached only after a complete replay. On the early returns the
    // destination stays unfinished, and the converter's destructor drops it.
    if (!converter.has_plot()) {
        show_io_error(converter.open_error());
        return false;
    }
    if (io_error failure = converter.replay()) {
        show_io_error(failure);
        return false;
    }
    converter.destination().finish(true, show, 1.0);
    return true;
}

// Coordinates are divided by the factor, so zero is refused, as are the infinities and NaN that
// arise from dividing by a zero scale or width. A negative factor passes and mirrors the axis.
bool usable_scale_factor(double f) { return std::isfinite(f) && f != 0; }

bool rescale_plot_file(const std::string& source_file, const std::string& destination_file, bool scale_based,
                       double x_origin, double x_scaler, double y_origin, double y_scaler, double x_min,
                       double y_min, double x_max, double y_max)
{
    status_message("Converting " + source_file + " to " + destination_file + " ...");
    TGTransForm converter(source_file, destination_file);
    if (scale_based) {
        converter.x_origin = x_origin;
        converter.y_origin = y_origin;
        // The scaler multiplies while the factor divides, hence the reciprocal: a scaler of 2
        // gives a factor of 0.5 and doubles every length.
        converter.x_factor = 1 / x_scaler;
        converter.y_factor = 1 / y_scaler;
    } else if (converter.has_plot()) {
        converter.x_origin = x_min;
        converter.y_origin = y_min;
        // The factor fits the source extents to the target rectangle. A source from 0 to 200 and a
        // target from 10 to 50 give 200 / 40 = 5, so x = 200 becomes 40 + 10 = 50. The extents are
        // used only when a plot was opened.
        converter.x_factor = (converter.extents.x_max - converter.extents.x_min) / (x_max - x_min);
        converter.y_factor = (converter.extents.y_max - converter.extents.y_min) / (y_max - y_min);
    }
    // An unopened source skips this test, so that run_plot_conversion can report its real open
    // error rather than a complaint about scales.
    if (converter.has_plot() && (!usable_scale_factor(converter.x_factor) || !usable_scale_factor(converter.y_factor))) {
        show_error_screen(0, "The plot " + source_file +
                                 " cannot be rescaled: a scale or the width or height of the plot or of the "
                                 "rectangle is zero.");
        return false;
    }
    return run_plot_conversion(converter, false);
}

// A file that cannot be read or a library that is missing raises; it is
// shown and the conversion gives nothing.
template <typename Run>
auto guarded_conversion(Run&& run, decltype(run()) failed)
{
    // The converter is a local of the callable, so by the time the handler shows the message it
    // has been destroyed and its unfinished destination dropped.
    try {
        return run();
    } catch (const std::exception& e) {
        show_error_screen(0, e.what());
        return failed;
    }
}

} // namespace

// With scale_based set, the origins and scalers are used and the rectangle is ignored; otherwise
// the plot is fitted to the rectangle and the origins and scalers are ignored. Returns false after
// any reported failure.
bool transform_plot_file(const std::string& source_file, const std::string& destination_file, bool scale_based,
                         double x_origin, double x_scaler, double y_origin, double y_scaler, double x_min,
                         double y_min, double x_max, double y_max)
{
    return guarded_conversion(
        [&] {
            return rescale_plot_file(source_file, destination_file, scale_based, x_origin, x_scaler, y_origin,
                                     y_scaler, x_min, y_min, x_max, y_max);
        },
        false);
}

// Returns the name held by the destination object, copied out before the converter is destroyed,
// or an empty string when the conversion failed.
std::string convert_plot_utm_to_degrees(const std::string& source_file, const std::string& word, bool show)
{
    return guarded_conversion(
        [&] {
            TGUTM2LL converter(source_file, word);
            return run_plot_conversion(converter, show) ? converter.destination().file_name : std::string();
        },
        std::string());
}

// Follows the same contract as convert_plot_utm_to_degrees. A fresh converter is built for each
// call, so an automatically chosen zone does not carry over from one plot to the next.
std::string convert_plot_degrees_to_utm(const std::string& source_file, const std::string& word, bool show)
{
    return guarded_conversion(
        [&] {
            TGLL2UTM converter(source_file, word);
            return run_plot_conversion(converter, show) ? converter.destination().file_name : std::string();
        },
        std::string());
}
