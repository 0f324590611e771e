/*
 * Colours a grid either as one square per node or as triangles gathered in the plot's shared list
 * and written as a single record. draw picks the way by the colour scheme. On the triangle way
 * each cell is first offered to add_cut_triangles, which handles cells split by a fault, and
 * otherwise goes to add_plain_triangles. The z range is taken from the grid object only when the
 * record is written, so draw_grid_color_fill can replace it between loading and drawing.
 */
#include "gridtools/colour_fill_layer.h"

#include <initializer_list>

#include "core/geometry.h"
#include "core/run_context.h"
#include "gridtools/grid_tool_options.h"
#include "plotfile/compound_writer.h"

namespace {

constexpr int32_t boolean_scheme = 8;
// White means "no fill" for the squares of a Boolean grid.
constexpr int32_t white_fill = 16777215;

xyz_point crossing_at(const xy_point& p, double z) { return {p.x, p.y, z}; }

// The value at a fault crossing for one part of a cut cell: the mean of
// the part's corners weighted by 1 / squared distance. Null corners take
// no part; a part with none defined gives the null value.
double crossing_value(const xy_point& at, std::initializer_list<const xyz_point*> corners)
{
    // With a corner of value 10 at distance 1 and one of value 20 at distance 2, sum is 10 + 20 /
    // 4 = 15 and weights is 1 + 1 / 4 = 1.25, which gives 12.
    double sum = 0, weights = 0;
    for (const xyz_point* c : corners) {
        if (is_null_value(c->z)) continue;
        const double dx = c->x - at.x, dy = c->y - at.y;
        const double d2 = dx * dx + dy * dy;
        // A corner lying on the crossing point would divide by zero below, so its value is taken
        // as it is.
        if (d2 == 0) return c->z;
        sum += c->z / d2;
        weights += 1 / d2;
    }
    return weights > 0 ? sum / weights : NULL_NODE;
}

} // namespace

bool color_contour_object::draw(g_object& plot, const colour_fill_options& o, run_context& context)
{
    return o.colour_scheme == boolean_scheme ? draw_boolean(plot, o, context) : draw_triangles(plot, o, context);
}

bool color_contour_object::draw_boolean(g_object& plot, const colour_fill_options& o, run_context& context)
{
    const int32_t true_colour = o.true_colour;
    const int32_t false_colour = o.false_colour;
    context.status("Colorizing boolean grid ...");
    for (int32_t i = 0; i < ncols; ++i) {
        const double x = x_of_column(i);
        for (int32_t j = 0; j < nrows; ++j) {
            // A null node is far below 0.5 and so takes the false colour like a zero.
            const int32_t colour = nodes[i][j] > 0.5 ? true_colour : false_colour;
            if (colour != white_fill) {
                // Two cells wide: the squares overlap, later nodes on top.
                const double y = y_of_row(j);
                // The point list belongs to the plot and is reused for each square, so it has to
                // be emptied first.
                plot.points.Clear();
                plot.points.Add({x - xspacing, y - yspacing});
                plot.points.Add({x - xspacing, y + yspacing});
                plot.points.Add({x + xspacing, y + yspacing});
                plot.points.Add({x + xspacing, y - yspacing});
                plot.write_point_list_fill(-1, colour);
            }
            // Asked for each node, also for those left white. Squares written before the abort
            // stay in the plot.
            if (context.cancelled()) return false;
        }
        context.progress(static_cast<double>(i) / ncols);
    }
    return true;
}

bool color_contour_object::draw_triangles(g_object& plot, const colour_fill_options& o, run_context& context)
{
    colour_scale_fields scale;
    scale.ColorScheme = o.colour_scheme;
    scale.TrueColor = o.true_colour;
    scale.FalseColor = o.false_colour;
    // Without the skip the cutoff is the null value itself, and since a corner must be above the
    // cutoff, just the null corners are left out.
    const double low_cutoff = o.skip_low_values ? o.low_cutoff : NULL_NODE;
    scale.ContourInterval = o.contour_interval;
    scale.TableName = o.table_name;
    context.status("Colorizing grid ...");
    plot.triangles.Clear();
    for (int32_t i = 0; i + 1 < ncols; ++i) {
        for (int32_t j = 0; j + 1 < nrows; ++j) {
            // add_cut_triangles returns false before it has added anything, so falling back to the
            // plain triangles cannot cover a cell twice.
            if (!has_faults || !add_cut_triangles(plot, i, j)) add_plain_triangles(plot, i, j, low_cutoff);
            if (context.cancelled()) {
                // Nothing has been written yet at this point. The half-filled list is emptied so
                // that it does not stay behind in the plot.
                plot.triangles.Clear();
                return false;
            }
        }
        context.progress(static_cast<double>(i) / ncols);
    }
    scale.ZMin = zmin;
    scale.ZMax = zmax;
    plot.write_color_fill(-1, scale, true);
    return true;
}

void color_contour_object::add_plain_triangles(g_object& plot, int32_t i, int32_t j, double low_cutoff)
{
    const double x0 = x_of_column(i), x1 = x_of_column(i + 1);
    const double y0 = y_of_row(j), y1 = y_of_row(j + 1);
    const xyz_point sw{x0, y0, nodes[i][j]}, nw{x0, y1, nodes[i][j + 1]};
    const xyz_point ne{x1, y1, nodes[i + 1][j + 1]}, se{x1, y0, nodes[i + 1][j]};
    const bool dsw = sw.z > low_cutoff, dnw = nw.z > low_cutoff, dne = ne.z > low_cutoff, dse = se.z > low_cutoff;
    double sum = 0;
    int defined = 0;
    for (const xyz_point* c : {&sw, &nw, &ne, &se})
        if (c->z > low_cutoff) {
            sum += c->z;
            ++defined;
        }
    // Also keeps the mean below from dividing by zero.
    if (defined == 0) return;
    // With SW undefined and NW, NE, SE at 10, 20 and 30 the centre gets 20, and just the north and
    // east triangles are added, as the other two sides touch SW.
    const xyz_point centre{(x0 + x1) / 2, (y0 + y1) / 2, sum / defined};
    TTriangleList& t = plot.triangles;
    if (dnw && dsw) t.AddTriangle(centre, nw, sw);
    if (dne && dnw) t.AddTriangle(centre, ne, nw);
    if (dse && dne) t.AddTriangle(centre, se, ne);
    if (dsw && dse) t.AddTriangle(centre, sw, se);
}

bool color_contour_object::add_cut_triangles(g_object& plot, int32_t i, int32_t j)
{
    const double x0 = x_of_column(i), x1 = x_of_column(i + 1);
    const double y0 = y_of_row(j), y1 = y_of_row(j + 1);
    const xyz_point sw{x0, y0, nodes[i][j]}, nw{x0, y1, nodes[i][j + 1]};
    const xyz_point ne{x1, y1, nodes[i + 1][j + 1]}, se{x1, y0, nodes[i + 1][j]};
    xy_point W, N, E, S;
    const bool w = crosses_fault(sw.x, sw.y, nw.x, nw.y, W.x, W.y);
    const bool n = crosses_fault(nw.x, nw.y, ne.x, ne.y, N.x, N.y);
    const bool e = crosses_fault(se.x, se.y, ne.x, ne.y, E.x, E.y);
    const bool s = crosses_fault(sw.x, sw.y, se.x, se.y, S.x, S.y);
    // Tested ahead of the first AddTriangle, because the caller draws the plain triangles when
    // this returns false.
    if (int(w) + int(n) + int(e) + int(s) != 2) return false;

    TTriangleList& t = plot.triangles;
    // A crossing point with the value of the corners of one part.
    const auto cut = [](const xy_point& p, std::initializer_list<const xyz_point*> corners) {
        return crossing_at(p, crossing_value(p, corners));
    };
    if (w && s) {
        // The part cut off holds a single corner, so both crossing points take that corner's value
        // and the triangle is level. The next three cases treat their lone corner the same way.
        t.AddTriangle(crossing_at(S, sw.z), crossing_at(W, sw.z), sw);
        // The same two points get second values from the other three corners. This gives the
        // surface its step at the fault. The remaining five-sided part is then split into three
        // triangles.
        const xyz_point s2 = cut(S, {&nw, &ne, &se}), w2 = cut(W, {&nw, &ne, &se});
        t.AddTriangle(s2, nw, w2);
        t.AddTriangle(se, nw, s2);
        t.AddTriangle(ne, nw, se);
    } else if (w && n) {
        t.AddTriangle(crossing_at(N, nw.z), crossing_at(W, nw.z), nw);
        const xyz_point n2 = cut(N, {&sw, &ne, &se}), w2 = cut(W, {&sw, &ne, &se});
        t.AddTriangle(sw, n2, w2);
        t.AddTriangle(ne, n2, sw);
        t.AddTriangle(se, ne, sw);
    } else if (n && e) {
        t.AddTriangle(crossing_at(E, ne.z), crossing_at(N, ne.z), ne);
        const xyz_point e2 = cut(E, {&sw, &nw, &se}), n2 = cut(N, {&sw, &nw, &se});
        t.AddTriangle(se, nw, sw);
        t.AddTriangle(n2, nw, se);
        t.AddTriangle(e2, n2, se);
    } else if (e && s) {
        t.AddTriangle(crossing_at(E, se.z), crossing_at(S, se.z), se);
        const xyz_point e2 = cut(E, {&sw, &nw, &ne}), s2 = cut(S, {&sw, &nw, &ne});
        t.AddTriangle(ne, nw, sw);
        t.AddTriangle(s2, ne, sw);
        t.AddTriangle(e2, ne, s2);
    } else if (w && e) {
        // Opposite sides leave two four-sided parts of two corners each, and each part is split
        // into two triangles. The crossing points are valued once per part here too.
        const xyz_point wn = cut(W, {&nw, &ne}), en = cut(E, {&nw, &ne});
        t.AddTriangle(ne, nw, wn);
        t.AddTriangle(en, ne, wn);
        const xyz_point ws = cut(W, {&sw, &se}), es = cut(E, {&sw, &se});
        t.AddTriangle(es, ws, sw);
        t.AddTriangle(se, es, sw);
    } else {  // north and south
        // Two crossed sides can pair up in six ways and five are handled above, so this branch is
        // reached with north and south alone.
        const xyz_point nw2 = cut(N, {&sw, &nw}), sw2 = cut(S, {&sw, &nw});
        t.AddTriangle(nw2, nw, sw);
        t.AddTriangle(sw2, nw2, sw);
        const xyz_point ne2 = cut(N, {&se, &ne}), se2 = cut(S, {&se, &ne});
        t.AddTriangle(ne, ne2, se2);
        t.AddTriangle(se, ne, se2);
    }
    return true;
}

bool draw_grid_color_fill(const std::string& grid_file, const colour_fill_options& options, g_object& plot,
                          run_context& context, const double* z_min, const double* z_max)
{
    color_contour_object grid;
    if (const io_error e = grid.load_from_file(grid_file)) {
        context.error(e);
        grid = color_contour_object{};  // no cells, whatever the loader had read
    }
    // Applied after loading, which sets the grid's own range, and also after a failed load. A null
    // pointer leaves that end of the range as it is.
    if (z_min) grid.zmin = *z_min;
    if (z_max) grid.zmax = *z_max;
    return grid.draw(plot, options, context);
}

bool draw_grid_color_fill(const std::string& grid_file, g_object& plot)
{
    return draw_grid_color_fill(grid_file, read_colour_fill_options(), plot, program_run_context());
}

bool draw_grid_color_fill_range(const std::string& grid_file, g_object& plot, double z_min, double z_max)
{
    // The addresses are those of this function's own parameters, which live until the call
    // returns.
    return draw_grid_color_fill(grid_file, read_colour_fill_options(), plot, program_run_context(), &z_min, &z_max);
}
