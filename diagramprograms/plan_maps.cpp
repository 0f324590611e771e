// The plan and surface maps: the discrete map of a type-coded grid,
// LITH_PLAN (a horizontal slice of the lithology model), LITH_SURFACE (the
// model where a surface grid cuts it), ISOPACH (the thickness between two
// units as a grid map) and ISOPACH_3D (the solid between them in a scene).
#include "diagramprograms/plan_maps.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <functional>
#include <system_error>
#include <memory>
#include <string>
#include <vector>

#include "boreholedb/data_module.h"
#include "core/error_object.h"
#include "core/general_routines.h"
#include "core/geometry.h"
#include "core/global_obj.h"
#include "core/grid_object.h"
#include "core/number_text.h"
#include "core/run_context.h"
#include "core/solid_model.h"
#include "diagramprograms/e1_object.h"
#include "diagramprograms/map_options.h"
#include "diagramprograms/routine_ids.h"
#include "diagramprograms/strat_model.h"
#include "gridding/control_points.h"
#include "gridding/engine_options.h"
#include "gridding/grid_dimensions.h"
#include "gridding/grid_map.h"
#include "gridding/grid_operations.h"
#include "gridding/make_grid.h"
#include "gridding/solid_slices.h"
#include "platform/record_set.h"
#include "plotfile/diagram_writer.h"
#include "scene/scene_writer.h"
#include "striplogs/point_extractors.h"

namespace {

// The cells of the fourteen cases, in the order their conditions are
// tested (see bevel_cell_of).
const bevel_cell* bevel_cell_table()
{
    // These numbers are also the indices of the point array in draw_discrete_map, and the first
    // four those of its corner values; the orders must change together.
    enum vertex { SW, NW, NE, SE, W, N, E, S, M };
    // Each entry lists its polygons, each with the corner that supplies the value, and then the
    // border segments. The position in the table is the row number bevel_cell_of computes. In
    // entry 1 only SE differs, so the triangle S, E, SE is cut off and the other five vertices
    // take the value of NW. Being static, the table outlives every reference handed out.
    static const bevel_cell cells[14] = {
        {{{{SW, NW, NE, SE}, SW}}, {}},
        {{{{SW, NW, NE, E, S}, NW}, {{S, E, SE}, SE}}, {{S, E}}},
        {{{{SW, NW, N, S}, SW}, {{N, NE, SE, S}, SE}}, {{S, N}}},
        {{{{SW, NW, N, E, SE}, SW}, {{N, NE, E}, NE}}, {{N, E}}},
        {{{{SW, NW, N, E, S}, SW}, {{N, NE, E}, NE}, {{S, E, SE}, SE}}, {{N, E}, {S, E}}},
        {{{{SW, W, S}, SW}, {{W, NW, NE, SE, S}, NE}}, {{W, S}}},
        {{{{SW, W, E, SE}, SW}, {{W, NW, NE, E}, NE}}, {{W, E}}},
        {{{{SW, W, S}, SW}, {{W, NW, NE, E, S}, NW}, {{S, E, SE}, SE}}, {{W, S}, {E, S}}},
        {{{{SW, W, N, NE, SE}, SW}, {{W, NW, N}, NW}}, {{W, N}}},
        {{{{SW, W, S}, SW}, {{W, NW, N}, NW}, {{W, N, NE, SE, S}, NE}}, {{W, N}, {W, S}}},
        {{{{SW, W, N, E, SE}, SW}, {{W, NW, N}, NW}, {{N, NE, E}, NE}}, {{W, N}, {E, N}}},
        {{{{SW, W, S}, SW}, {{N, NE, E}, NE}, {{S, W, NW, N, E, SE}, SE}}, {{W, S}, {E, N}}},
        {{{{SW, W, N, NE, E, S}, SW}, {{W, NW, N}, NW}, {{S, E, SE}, SE}}, {{W, N}, {S, E}}},
        {{{{SW, W, M, S}, SW}, {{W, NW, N, M}, NW}, {{M, N, NE, E}, NE}, {{S, M, E, SE}, SE}},
         {{W, N}, {E, N}, {W, S}, {E, S}}},
    };
    return cells;
}

// Exact comparison suffices because draw_discrete_map rounds the corners first. Missing corners
// are settled before the comparison, so two of them join into one piece, which write_cell_piece
// then leaves blank.
bool same_corner(double a, double b)
{
    const bool missing_a = is_null_value(a), missing_b = is_null_value(b);
    if (missing_a || missing_b) return missing_a && missing_b;
    return a == b;
}

// One row of the type data set.
struct map_type_row {
    // False for a null G-Value; such a row is skipped in matching, so whatever number was read for
    // it cannot colour a cell.
    bool has_value = false;
    double g_value = 0;
    int32_t background = 0, foreground = 0, pattern = 1, thickness = 1;
    double size = 0;
};

// Copies the rows into memory because they are scanned again for each polygon of the map. The
// record set's order is kept, and with it the painting order of rows sharing a G-Value.
std::vector<map_type_row> read_map_types(db_record_set& types)
{
    std::vector<map_type_row> rows;
    for (types.first(); !types.eof(); types.next()) {
        map_type_row r;
        const db_field g = types.field("G-Value");
        r.has_value = !g.is_null();
        r.g_value = g.as_real();
        r.background = int32_t(types.field("Background").as_integer());
        r.foreground = int32_t(types.field("Foreground").as_integer());
        r.pattern = int32_t(types.field("PatternTypeId").as_integer());
        r.thickness = int32_t(types.field("PatternThick").as_integer());
        r.size = types.field("PatternSize").as_real();
        rows.push_back(r);
    }
    return rows;
}

// Writes the polygon in the diagram's point list once per type row whose
// G-Value lies within 0.0001 of the value.
void write_cell_piece(diagram_object& diagram, const std::vector<xy_point>& polygon, double value,
                      const std::vector<map_type_row>& types, const discrete_map_options& o)
{
    if (is_null_value(value)) return;
    for (const map_type_row& t : types) {
        // A value of 3.00005 still matches type 3, while 3.4 matches nothing and stays unpainted.
        // The negated comparison also rejects a result that is not a number.
        if (!t.has_value || !(std::fabs(t.g_value - value) < 0.0001)) continue;
        diagram.points.Clear();
        for (const xy_point& p : polygon) diagram.points.Add(p);
        // Repeats the first point to close the ring; the polygon must therefore hold at least one
        // point.
        diagram.points.Add(polygon.front());
        polyfill_fields fill;
        fill.FillBackground = o.plot_background;
        fill.BackgroundColour = t.background;
        fill.Border = false;
        fill.PatternFill = o.plot_patterns;
        fill.PatternNumber = int16_t(t.pattern);
        // Over a painted background the pattern takes the foreground colour; without one it takes
        // the background colour, so the type's main colour still shows.
        fill.PatternLineType = make_line_type(o.plot_background ? t.foreground : t.background, t.thickness, 0);
        fill.PatternSize = t.size;
        diagram.write_polyfill(0, default_line_type, fill, true);
    }
    // The point list belongs to the diagram and is shared by its drawing calls, so no leftover
    // outline may remain in it.
    diagram.points.Clear();
}

// A type map: the discrete map of the grid with the lithology types (by
// Name) or the stratigraphic units (by G-Value), the map border and the
// matching legend block, finished at scale 1. False when the map was
// aborted.
bool draw_type_map(e1_object& e1, const std::string& grid_file, const std::string& diagram_name, bool stratigraphy,
                   const discrete_map_options& options, run_context& context)
{
    if (!dm) return false;
    std::unique_ptr<db_record_set> types =
        stratigraphy ? dm->OpenStratTypes(1, "G-Value") : dm->OpenLithTypes(1, "Name");
    if (!types) return false;
    diagram_object diagram(1, diagram_name);
    context.status(stratigraphy ? "Generating stratigraphy map ..." : "Generating lithology map ...");
    // An abort leaves before the border, the legend and finish, so those steps run only for a map
    // whose cells were all visited.
    if (!e1.draw_discrete_map(grid_file, *types, diagram, options, context)) return false;
    types.reset();
    diagram.write_map_border();
    if (stratigraphy) diagram.write_stratigraphy_legend_block();
    else diagram.write_lithology_legend_block();
    diagram.finish(true, true, 1.0);
    return true;
}

// A temporary stratigraphic model, filled, removed again when done.
class temporary_strat_model {
public:
    temporary_strat_model() : file_(make_temp_file_name("STRATMOD")) {}
    ~temporary_strat_model()
    {
        // The error_code form does not throw on a file system failure, as a destructor requires,
        // and a file that was never built is no error.
        std::error_code ec;
        std::filesystem::remove(file_, ec);
    }
    // Two copies would hold the same file name, and the first one destroyed would delete the model
    // under the other.
    temporary_strat_model(const temporary_strat_model&) = delete;
    temporary_strat_model& operator=(const temporary_strat_model&) = delete;
    io_error build(const strat_modeling_options& options, run_context& context)
    {
        return strat_model_builder::build_strat_model(true, file_, options, context);
    }
    const std::string& file() const { return file_; }

private:
    std::string file_;
};

// Too few contacts of a face for a surface.
bool isopach_points_enough(run_context& context, const std::string& name, const char* face, int64_t n,
                           const char* after)
{
    // Three points are the fewest that can define a plane. Called before and after declustering,
    // with the text in after telling the user which count fell short.
    if (n >= 3) return true;
    context.inform("Unable to generate surface for " + name + " " + face + ".  Only " +
                         int_to_text_grouped(n) + " point(s)" + after + ".");
    return false;
}

// The contacts of one face of the type (mode 2 tops, 3 bases) gridded into
// the file over dims; with set_dimensions dims first come from the
// contacts' extents.
bool grid_isopach_face(run_context& context, int64_t type, int mode, const char* face, const std::string& file,
                       grid_dimensions& dims, bool set_dimensions)
{
    std::string name;
    if (dm && dm->LocateStratType(type)) name = dm->qStratTypeValues.field("Name").as_text();
    context.status("Extracting xyz data for " + name + " " + face + " ...");
    point_extents extents;
    // The control points are shared state, so a failed extraction must empty them; otherwise
    // points left from an earlier face would be counted and gridded as this one.
    if (!extract_strat_points(type, mode, extents)) control_points.clear();
    const auto n = int64_t(control_points.size());
    context.status(name + " population = " + int_to_text_grouped(n));
    if (!isopach_points_enough(context, name, face, n, "")) return false;
    // Declustering can reduce the points, which is why the count is tested a second time before
    // gridding.
    decluster_points(control_points, read_decluster_switch_options(), context);
    if (!isopach_points_enough(context, name, face, int64_t(control_points.size()), " after declustering"))
        return false;
    if (set_dimensions) {
        // The extents come from the extraction and so describe the contacts before declustering.
        // They are copied to locals, leaving the extracted ones untouched by the call.
        double xmin = extents.xmin, xmax = extents.xmax, ymin = extents.ymin, ymax = extents.ymax;
        const std::optional<grid_dimensions> chosen =
            set_grid_dimensions(read_grid_size_options(), context, control_points, xmin, xmax, ymin, ymax);
        if (!chosen) return false;
        // Handed back through the reference, so that the caller can grid the second face on the
        // same lattice.
        dims = *chosen;
    }
    return make_grid(file, dims);
}

} // namespace

// Compares the four edges in the order west, north, east, south, and tests the cases with more
// equal edges first, since a later condition would also accept them. Diagonals count only when no
// edge is equal. For corners 1, 2, 1, 2 (SW, NW, NE, SE) both diagonals match and row 11 wins: NW
// and SE are joined across the centre, and SW and NE become triangles.
const bevel_cell& bevel_cell_of(double sw, double nw, double ne, double se)
{
    // Equality carries round the cell: three equal edges imply the fourth, so row 0 need not test
    // d.
    const bool a = same_corner(sw, nw), b = same_corner(nw, ne), c = same_corner(ne, se), d = same_corner(se, sw);
    int row = 13;
    if (a && b && c) row = 0;
    else if (a && b) row = 1;
    else if (a && c) row = 2;
    else if (a && d) row = 3;
    else if (a) row = 4;
    else if (b && c) row = 5;
    else if (b && d) row = 6;
    else if (b) row = 7;
    else if (c && d) row = 8;
    else if (c) row = 9;
    else if (d) row = 10;
    else if (same_corner(se, nw)) row = 11;
    else if (same_corner(sw, ne)) row = 12;
    return bevel_cell_table()[row];
}

bool cut_model_at_surface(const solid_model_object& model, const grid_object& surface, grid_object& output,
                          surface_cut_rule rule)
{
    return cut_model_at_surface(model, surface, output, rule, program_run_context());
}

bool cut_model_at_surface(const solid_model_object& model, const grid_object& surface, grid_object& output,
                          surface_cut_rule rule, run_context& context)
{
    // The surface node nearest each model column and row, found once.
    const std::size_t columns = std::size_t(std::max(model.nx, 0)), rows = std::size_t(std::max(model.ny, 0));
    // Both arrays are flat and stored column by column, node (i, j) at i * rows + j. The inside
    // flag tells a node read from the surface from one that lies beyond it.
    std::vector<double> s(columns * rows, NULL_NODE);
    std::vector<char> inside(columns * rows, 0);
    for (std::size_t i = 0; i < columns; ++i) {
        const int32_t c = surface.column_of_x(model.x_of_column(double(i)));
        for (std::size_t j = 0; j < rows; ++j) {
            const int32_t r = surface.row_of_y(model.y_of_row(double(j)));
            // The negative tests come first because the casts to an unsigned type would turn -1
            // into a huge index. The array sizes are checked as well as ncols and nrows, so a grid
            // with fewer stored nodes than it declares is not read past its end.
            if (c < 0 || r < 0 || c >= surface.ncols || r >= surface.nrows || std::size_t(c) >= surface.nodes.size() ||
                std::size_t(r) >= surface.nodes[std::size_t(c)].size())
                continue;
            s[i * rows + j] = surface.nodes[std::size_t(c)][std::size_t(r)];
            inside[i * rows + j] = 1;
        }
    }
    for (int32_t k = 0; k < model.nz; ++k) {
        const double z = model.z_of_layer(k);
        // The band is one and a half layers high, so neighbouring bands overlap. With a spacing of
        // 2, layers at 12 and 14 cover 11 to 14 and 13 to 16; a surface at 13.5 lies in both, and
        // the upper layer, written later, stays.
        const double low = z - model.z_spacing / 2, high = z + model.z_spacing;
        for (std::size_t j = 0; j < rows; ++j)
            for (std::size_t i = 0; i < columns; ++i) {
                const double v = s[i * rows + j];
                // For a surface at 14.5 and layers at 10, 12, 14 and 16, band takes the layer at
                // 14 (13 to 16), while the other rule accepts 10 and 12 and ends with 12, since 14
                // would need a surface at 16.
                const bool taken = rule == surface_cut_rule::band ? v >= low && v <= high : v >= high;
                if (inside[i * rows + j] && taken)
                    output.set_node(int32_t(i), int32_t(j), model.get_node(int32_t(i), int32_t(j), k));
            }
        context.progress(double(k) / double(model.nz));
        // Cancelling is noticed between layers, after the current one has been written in full.
        if (context.cancelled()) return false;
    }
    return true;
}

// Draws in one of two ways. Without bevelled edges each node is the centre of its own rectangle;
// with them each cell spans four nodes, is split where its corners differ, and there is one cell
// fewer in each direction. Returns false only when cancelled.
bool e1_object::draw_discrete_map(const std::string& grid_file, db_record_set& types, diagram_object& diagram,
                                  const discrete_map_options& o, run_context& context)
{
    const std::vector<map_type_row> rows = read_map_types(types);

    grid_object grid;
    if (io_error e = grid.load_from_file(grid_file)) context.error(e);
    context.status("Creating discrete map ...");
    // Answers the null value for a node that is not stored, so a short column leaves blanks
    // instead of reading out of range.
    const auto node = [&](int32_t i, int32_t j) {
        return std::size_t(i) < grid.nodes.size() && std::size_t(j) < grid.nodes[std::size_t(i)].size()
                   ? grid.nodes[std::size_t(i)][std::size_t(j)]
                   : NULL_NODE;
    };
    // An empty grid is not an abort: the result is true, and draw_type_map goes on to the border
    // and legend.
    if (grid.nodes.empty()) return true;

    for (int32_t i = 0; i < grid.ncols; ++i) {
        if (!o.bevel_edges) {
            for (int32_t j = 0; j < grid.nrows; ++j) {
                // The node sits in the middle: at x 100 with a spacing of 10 the rectangle runs
                // from 95 to 105, so the map reaches half a cell beyond the outer nodes.
                const double x0 = grid.x_of_column(i) - grid.xspacing / 2, x1 = x0 + grid.xspacing;
                const double y0 = grid.y_of_row(j) - grid.yspacing / 2, y1 = y0 + grid.yspacing;
                const std::vector<xy_point> rect = {{x0, y0}, {x0, y1}, {x1, y1}, {x1, y0}};
                // The node value goes in unrounded here, unlike in the bevelled branch: 2.4
                // matches no type, whereas a bevelled corner of 2.4 counts as type 2.
                write_cell_piece(diagram, rect, node(i, j), rows, o);
                // Outlines each rectangle, even one left unpainted, and after its fill so that the
                // fill does not cover the line.
                if (o.plot_borders) {
                    diagram.points.Clear();
                    for (const xy_point& p : rect) diagram.points.Add(p);
                    diagram.points.Add(rect.front());
                    diagram.write_polyline(0, o.border_style, bare_polyline_fields(), true);
                    diagram.points.Clear();
                }
            }
        } else if (i + 1 < grid.ncols) {
            for (int32_t j = 0; j + 1 < grid.nrows; ++j) {
                const double x0 = grid.x_of_column(i), x1 = grid.x_of_column(i + 1);
                const double y0 = grid.y_of_row(j), y1 = grid.y_of_row(j + 1);
                const double xm = (x0 + x1) / 2, ym = (y0 + y1) / 2;
                // Laid out in the vertex order of bevel_cell_table: four corners, the midpoints W,
                // N, E, S, then the centre.
                const xy_point at[9] = {{x0, y0}, {x0, y1}, {x1, y1}, {x1, y0}, {x0, ym},
                                        {xm, y1}, {x1, ym}, {xm, y0}, {xm, ym}};
                // Whole type numbers, halves to even; a missing corner
                // stays missing and matches no type.
                const auto corner = [](double v) { return is_null_value(v) ? NULL_NODE : std::nearbyint(v); };
                // In the order SW, NW, NE, SE, because piece.corner indexes this array. Rounding
                // lets nearly equal corners join into one piece; 2.5 becomes 2 and 3.5 becomes 4.
                const double value[4] = {corner(node(i, j)), corner(node(i, j + 1)), corner(node(i + 1, j + 1)),
                                         corner(node(i + 1, j))};
                const bevel_cell& cell = bevel_cell_of(value[0], value[1], value[2], value[3]);
                for (const bevel_piece& piece : cell.pieces) {
                    std::vector<xy_point> polygon;
                    for (const int v : piece.vertices) polygon.push_back(at[v]);
                    write_cell_piece(diagram, polygon, value[piece.corner], rows, o);
                }
                // Lines come from the cell's border list, so a cell with four equal corners gets
                // none; the result traces changes of type, not the lattice.
                if (o.plot_borders)
                    for (const auto& [p, q] : cell.borders)
                        diagram.write_line(0, o.border_style, at[p].x, at[p].y, at[q].x, at[q].y, true);
            }
        }
        context.progress(double(i) / double(grid.ncols));
        if (context.cancelled()) return false;
    }
    return true;
}

namespace {

// The map's outcome: a map that was not drawn (aborted, no database) has
// been told or needs no word.
io_error type_map_outcome(bool drawn) { return drawn ? io_error{} : reported_failure(); }

} // namespace

// The slice goes through the file options.grid_name: the extraction writes it and draw_type_map
// loads it again, so the map may be drawn only after the slice has succeeded.
io_error e1_object::lith_plan(const type_map_options& options, run_context& context)
{
    std::string model_file;
    if (!get_lith_model(model_file)) return reported_failure();
    // No slice taken (cancelled, or unattended): no map of an older file.
    if (!extract_solid_slice_to_grid(model_file, options.grid_name, 1)) return reported_failure();
    return type_map_outcome(draw_type_map(*this, options.grid_name, "LithMap", false, options.map, context));
}

// Turns the outcome into a bool for callers without a run context, after handing the failure to
// the program's own.
bool cut_model_file_at_surface(const std::string& model_file, const std::string& surface_file,
                               const std::string& grid_name, surface_cut_rule rule)
{
    run_context& context = program_run_context();
    const io_error failure = cut_model_file_at_surface(model_file, surface_file, grid_name, rule, context);
    context.error(failure);
    return !failure.failed();
}

io_error cut_model_file_at_surface(const std::string& model_file, const std::string& surface_file,
                                   const std::string& grid_name, surface_cut_rule rule, run_context& context)
{
    grid_object output;
    {
        // Model and surface live only in this inner block, so their memory is released before the
        // output grid is saved.
        solid_model_object model;
        if (io_error e = model.load_from_file(model_file)) return e;
        grid_object surface;
        if (io_error e = surface.load_from_file(surface_file)) return e;
        // The last node lies one spacing short of count times spacing: from 0 with spacing 10 and
        // 5 columns the grid ends at 40. Sharing the model's lattice lets the cut use the same
        // column and row numbers for both.
        output.set_dimensions({model.x_min, model.x_min + (model.nx - 1) * model.x_spacing, model.x_spacing, model.nx,
                               model.y_min, model.y_min + (model.ny - 1) * model.y_spacing, model.y_spacing,
                               model.ny});
        output.initialize(0.0);
        context.status("Clipping model ...");
        context.progress(0);
        if (!cut_model_at_surface(model, surface, output, rule, context)) return reported_failure();
    }
    return output.save_to_file(grid_name);
}

io_error e1_object::lith_surface(const type_map_options& options, run_context& context)
{
    std::string model_file;
    if (!get_lith_model(model_file)) return reported_failure();
    // The cut must be saved before drawing, since the map reads the grid back from this file.
    if (io_error e = cut_model_file_at_surface(model_file, options.surface_grid, options.grid_name,
                                               surface_cut_rule::band, context))
        return e;
    return type_map_outcome(draw_type_map(*this, options.grid_name, "Map", false, options.map, context));
}

io_error e1_object::strat_plan(const type_map_options& options, run_context& context)
{
    {
        // The model is needed only until the slice is in its grid file; leaving the block deletes
        // the temporary file before drawing starts, and also on each early return.
        temporary_strat_model model;
        if (io_error e = model.build(options.modeling, context)) return e;
        // No slice taken (cancelled, or unattended): no map of an older
        // file of that name.
        if (!extract_solid_slice_to_grid(model.file(), options.grid_name, 1)) return reported_failure();
    }
    return type_map_outcome(draw_type_map(*this, options.grid_name, "StratPlan", true, options.map, context));
}

io_error e1_object::strat_surface(const type_map_options& options, run_context& context)
{
    {
        // As in strat_plan, the temporary model is gone by the time the map is drawn from the
        // saved cut.
        temporary_strat_model model;
        if (io_error e = model.build(options.modeling, context)) return e;
        if (io_error e = cut_model_file_at_surface(model.file(), options.surface_grid, options.grid_name,
                                                   surface_cut_rule::band, context))
            return e;
    }
    return type_map_outcome(draw_type_map(*this, options.grid_name, "StratMap", true, options.map, context));
}

io_error e1_object::isopach(const isopach_options& options, run_context& context)
{
    // A grid file is written even when the user does not keep one, because show_grid_map displays
    // from a file; that name is fixed per project, so each such run replaces the last.
    const std::string output = options.save_grid ? options.grid_name : project_folder() + "/isopach.grd";
    const std::string top_file = make_temp_file_name("TOP"), base_file = make_temp_file_name("BASE");
    std::optional<grid_dimensions> dims = strat_model_builder::prepare_borehole_gridding(context);
    if (!dims) return reported_failure();
    // The superface must come first: it sets dims from its contacts, and the subface is then
    // gridded over the same dims so that the two grids match node for node.
    if (!grid_isopach_face(context, options.superface, 2, "superface", top_file, *dims, true))
        return reported_failure();
    if (!grid_isopach_face(context, options.subface, 3, "subface", base_file, *dims, false))
        return reported_failure();
    if (io_error e = grid_grid_math(2, top_file, base_file, output)) return e;
    show_grid_map(nullptr, true, output);
    return {};
}

io_error e1_object::isopach_3d(const isopach_3d_options& options, run_context& context)
{
    const std::optional<grid_dimensions> dims = strat_model_builder::prepare_borehole_gridding(context);
    if (!dims) return reported_failure();
    // Freeing the writer finishes the scene and hands it to the viewer.
    v3d_object scene;
    if (!scene.is_open()) return scene.finish();
    std::unique_ptr<db_record_set> types = dm ? dm->OpenStratTypes(1, "Name") : nullptr;
    if (!types) return told_failure();
    // Too few contacts for either surface, or a cancelled dimensions
    // dialog, has been told; the scene stays empty.
    // The baseplate plays no part: the two faces come from their contacts.
    const io_result<bool> faces = strat_model_builder::grid_unit_surfaces(
        options.superface, options.subface, *types, strat_modeling_options{}, false, *dims, context);
    // Two outcomes end here: a failed call, and a call that succeeded but made no surfaces. The
    // value is looked at only when the call was ok.
    if (!faces.ok() || !faces.value) return reported_failure();
    // The return value is worked out before the locals are destroyed, so the solid is in the scene
    // by the time the writer is freed and finishes it.
    return write_unit_solid(options.superface, options.subface, *types, options.remove_thin_parts, options.cutoff,
                            context)
        .error;
}

void register_plan_maps()
{
    namespace E = routine::e1_object;
    // Builds one handler from a member function pointer, as the four type maps share a signature.
    // The pointer is captured by value because the handler outlives this call, and each run works
    // on a fresh e1_object.
    const auto type_map = [](io_error (e1_object::*map)(const type_map_options&, run_context&)) {
        return [map](const type_map_options& options, run_context& context) { return (e1_object().*map)(options, context); };
    };
    register_routine(E::lith_plan, type_map(&e1_object::lith_plan));
    register_routine(E::lith_surface, type_map(&e1_object::lith_surface));
    register_routine(E::strat_plan, type_map(&e1_object::strat_plan));
    register_routine(E::strat_surface, type_map(&e1_object::strat_surface));
    // The two isopach routines take option types of their own, so they cannot go through type_map.
    register_routine(E::isopach, [](const isopach_options& options, run_context& context) {
        return e1_object().isopach(options, context);
    });
    register_routine(E::isopach_3d, [](const isopach_3d_options& options, run_context& context) {
        return e1_object().isopach_3d(options, context);
    });
}
