// LITH_PROFILE, LITH_SECTION, LITH_FENCE and LITH_MODEL: the lithology
// solid model as a profile or section of cells coloured by their
// lithology types' Background colours, as fence panels in a scene, or as
// a voxel model. Where the corners of a cell belong to different types
// the cell is split along its midlines, so that contacts run through the
// middle of the cells.
#include <algorithm>
#include <cmath>
#include <exception>
#include <memory>

#include "boreholedb/data_module.h"
#include "commands/program_routines.h"
#include "core/geometry.h"
#include "core/project_dimensions.h"
#include "core/run_context.h"
#include "core/solid_model.h"
#include "diagramprograms/e1_object.h"
#include "diagramprograms/e2_object.h"
#include "diagramprograms/model_slices.h"
#include "diagramprograms/routine_ids.h"
#include "diagramprograms/section_locator.h"
#include "platform/record_set.h"
#include "plotfile/diagram_writer.h"
#include "scene/scene_writer.h"

namespace {

// Null nodes take a colour like the others, so lithology_cell_polygons cuts and fills them as
// white areas instead of leaving gaps.
constexpr int32_t lithology_null_white = 0xFFFFFF;
// The scene's colour scheme code of lithology G-Values.
constexpr int lithology_scene_scheme = 4;

// Every lithology type in Name order with its G-Value and Background.
std::vector<std::pair<double, int32_t>> lithology_types_by_name(run_context& context)
{
    // With no data module, or after a failed read, the caller gets an empty or partial list and
    // goes on drawing. Values without a type then pass through lithology_colour_index::colour_of
    // unchanged and are used as colour codes themselves.
    std::vector<std::pair<double, int32_t>> types;
    if (!dm) return types;
    try {
        std::unique_ptr<db_record_set> rows = dm->OpenLithTypes(1, "Name");
        if (!rows) return types;
        // The Name order of the rows must survive in the vector, because lithology_colour_index
        // takes the position as the rank that settles ties between close G-Values.
        for (rows->first(); !rows->eof(); rows->next())
            types.emplace_back(rows->field("G-Value").as_real(),
                               static_cast<int32_t>(rows->field("Background").as_integer()));
    } catch (const std::exception& e) {
        context.error(std::string("Error: The lithology types could not be read: ") + e.what());
    }
    return types;
}

} // namespace

int32_t lithology_colour_code(double value)
{
    if (is_null_value(value)) return lithology_null_white;
    // Rounding comes before the range test, so the cast below only sees a whole number that fits.
    // The test is negated so that a NaN reaching it fails both comparisons and gives 0 instead of
    // an undefined cast.
    const double r = std::nearbyint(value);
    // A value beyond the integers cannot be a colour: it is drawn black.
    if (!(r >= -2147483648.0 && r <= 2147483647.0)) return 0;
    return static_cast<int32_t>(r);
}

// Cuts one cell into polygons that cover it without overlap. The corners run round the cell: b
// near bottom, d near top, f far top, h far bottom. They are compared by colour code, so two types
// sharing a Background merge. For x 0 to 10, z 100 to 102 and only h different, h gets the
// triangle (5,100), (10,101), (10,100) and the other colour the remaining pentagon.
std::vector<lithology_polygon> lithology_cell_polygons(int32_t b, int32_t d, int32_t f, int32_t h, double x_near,
                                                       double x_far, double z_bottom, double z_top)
{
    // The cuts meet the edges only at these midpoints. Neighbouring cells that share two corners
    // therefore meet the contact at the same point.
    const double xm = (x_near + x_far) / 2, zm = (z_bottom + z_top) / 2;
    const xy_point NB{x_near, z_bottom}, NT{x_near, z_top}, FT{x_far, z_top}, FB{x_far, z_bottom};
    const xy_point MB{xm, z_bottom}, MT{xm, z_top}, NM{x_near, zm}, FM{x_far, zm}, C{xm, zm};
    using P = lithology_polygon;
    // The tests are nested so that each return relies on the inequalities already settled above
    // it; reordering them would change which shape a combination gets.
    if (b == d) {
        if (d == f) {
            if (f == h) return {P{d, {NB, NT, FT, FB}}};
            return {P{d, {NB, NT, FT, FM, MB}}, P{h, {MB, FM, FB}}};
        }
        // Here h may still equal d. The corner triangle then has the colour of the large piece
        // beside it, so the picture is that of a single odd corner at f.
        if (f != h) return {P{d, {NB, NT, MT, FM, MB}}, P{f, {MT, FT, FM}}, P{h, {MB, FM, FB}}};
        // Near side against far side: a vertical contact at the middle of the cell.
        return {P{d, {NB, NT, MT, MB}}, P{h, {MB, MT, FT, FB}}};
    }
    if (d == f) {
        if (f == h) return {P{b, {NB, NM, MB}}, P{f, {NM, NT, FT, FB, MB}}};
        // Top against bottom: a horizontal contact at mid height.
        if (b == h) return {P{d, {NM, NT, FT, FM}}, P{b, {NB, NM, FM, FB}}};
        return {P{d, {NM, NT, FT, FM, MB}}, P{b, {NB, NM, MB}}, P{h, {MB, FM, FB}}};
    }
    // b may equal f here, leaving d as the only odd corner; the two pieces of equal colour then
    // join visually.
    if (f == h) return {P{b, {NB, NM, MB}}, P{d, {NM, NT, MT}}, P{f, {NM, MT, FT, FB, MB}}};
    if (b == h) return {P{d, {NM, NT, MT}}, P{f, {MT, FT, FM}}, P{b, {NB, NM, MT, FM, FB}}};
    // No two adjacent corners agree, so each takes its quarter around the centre. Equal colours on
    // a diagonal are not joined.
    return {P{b, {NB, NM, C, MB}}, P{d, {NM, NT, MT, C}}, P{f, {C, MT, FT, FM}}, P{h, {MB, C, FM, FB}}};
}

lithology_colour_index::lithology_colour_index(const std::vector<std::pair<double, int32_t>>& types)
{
    by_value_.reserve(types.size());
    // The original position is stored with each entry because sorting by G-Value loses the Name
    // order.
    for (std::size_t i = 0; i < types.size(); ++i) by_value_.push_back({types[i].first, i, types[i].second});
    std::sort(by_value_.begin(), by_value_.end(), [](const entry& a, const entry& b) {
        return a.g_value < b.g_value || (a.g_value == b.g_value && a.order < b.order);
    });
}

// Returns the Background of the matching type, or the value itself when none lies within 0.001.
// The binary search finds the start of that window, and the scan ends at the first G-Value above
// it.
double lithology_colour_index::colour_of(double value) const
{
    // Of the types within 0.001, the one that comes first by Name.
    auto it = std::lower_bound(by_value_.begin(), by_value_.end(), value - 0.001,
                               [](const entry& e, double v) { return e.g_value < v; });
    const entry* best = nullptr;
    // The whole window is scanned, since the nearest or first entry need not win. For 2.0002,
    // types at 2.0 (rank 3) and 2.0005 (rank 1) both match, and rank 1 is taken.
    for (; it != by_value_.end() && it->g_value <= value + 0.001; ++it)
        if (std::abs(value - it->g_value) <= 0.001 && (!best || it->order < best->order)) best = &*it;
    return best ? double(best->background) : value;
}

// Draws the model along one line, starting at x_offset on the diagram, and moves x_offset on by
// the line's length. A false return leaves x_offset unchanged; the calling program reports it
// through cells_not_cut.
bool e2_object::draw_lithology_slice(double& x_offset, double x1, double y1, double x2, double y2)
{
    if (!model || !diagram) return false;
    const solid_model_object& m = *model;
    double length = 0, step = 0, step_x = 0, step_y = 0;
    if (!plan_slice(length, step, m.x_spacing, m.y_spacing, x1, y1, x2, y2, step_x, step_y)) return false;
    context().status("Interpolating Profile");
    // The types are read once for each line, not for each cell, as this queries the database.
    const lithology_colour_index types(lithology_types_by_name(context()));
    double s = 0, x = x1, y = y1;
    do {
        const int32_t near_i = m.column_of_x(x), near_j = m.row_of_y(y);
        const int32_t far_i = m.column_of_x(x + step_x), far_j = m.row_of_y(y + step_y);
        // The tolerance keeps the last column when summed steps overshoot slightly: length 100 and
        // step 25 give columns at 0, 25, 50 and 75. The loop body runs at least once, so this test
        // also keeps out a first step longer than the line.
        if (s + step <= length + 1e-6) {
            // A cell spans two neighbouring layers, so nz layers give nz - 1 cells and a single
            // layer draws nothing.
            for (int32_t i = 0; i + 1 < m.nz; ++i) {
                const int32_t b = lithology_colour_code(types.colour_of(m.get_node(near_i, near_j, i)));
                const int32_t d = lithology_colour_code(types.colour_of(m.get_node(near_i, near_j, i + 1)));
                const int32_t f = lithology_colour_code(types.colour_of(m.get_node(far_i, far_j, i + 1)));
                const int32_t h = lithology_colour_code(types.colour_of(m.get_node(far_i, far_j, i)));
                for (const lithology_polygon& p : lithology_cell_polygons(
                         b, d, f, h, x_offset + s, x_offset + s + step, m.z_of_layer(i), m.z_of_layer(i + 1))) {
                    // The diagram's point list is shared by successive fills; without clearing, a
                    // polygon would include the corners of the one before.
                    diagram->points.Clear();
                    for (const xy_point& q : p.points) diagram->points.Add(q);
                    diagram->write_point_list_fill(0, p.colour);
                }
            }
        }
        s += step;
        x += step_x;
        y += step_y;
        context().progress(s / length);
    } while (s + step <= length + 1e-7);
    // The full length is added, not the distance stepped, so rounding in the steps does not shift
    // the next panel.
    x_offset += distance_2d(x1, y1, x2, y2);
    return true;
}

// On failure the reader's reason stays in model_failure, which lith_profile and lith_section
// return to the command.
bool e2_object::load_lith_model_file(const std::string& file, const std::string& status_caption)
{
    model_failure = {};
    model_file = file;
    context().status(status_caption + " (" + model_file + ") ...");
    model_failure = read_model();
    return !model_failure.failed();
}

namespace {

// Why a program drew nothing after its cells could not be cut.
io_error cells_not_cut(const char* what)
{
    return {io_error_code::bad_value, std::string(what) + " could not be cut through the model."};
}

} // namespace

io_error e2_object::lith_profile(lith_program_options& options, const project_dimension_values& box)
{
    // Over the project extents, with the flags of the locator's table.
    if (io_error e = locate_lines_for("LITH_PROFILE", options.locator, context())) return e;
    std::string name;
    if (!lith_model_source(options.source, box, context(), name)) return told_failure();
    if (!load_lith_model_file(name, "Creating lithology profile from solid model")) return model_failure;
    profile_program program = model_profile_program("LithProfile");
    // The callback reorders its arguments for draw_lithology_slice and passes x_offset by
    // reference, so the advance reaches the caller.
    program.draw_cells = [this](double x1, double y1, double x2, double y2, double& x_offset) {
        return draw_lithology_slice(x_offset, x1, y1, x2, y2);
    };
    program.add_logs = [this](double, double, double, double) { add_profile_logs(); };
    program.draw_legend = [this] { diagram->write_lithology_legend_block(); };
    if (!run_profile(program)) return cells_not_cut("The profile line");
    return {};
}

io_error e2_object::lith_section(lith_program_options& options, const project_dimension_values& box)
{
    // Over the project extents, with the flags of the locator's table.
    if (io_error e = locate_lines_for("LITH_SECTION", options.locator, context())) return e;
    std::string name;
    if (!lith_model_source(options.source, box, context(), name)) return told_failure();
    if (!load_lith_model_file(name, "Creating lithology section from solid model")) return model_failure;
    section_program program = model_section_program("LithSection");
    // Panels join end to end through x_offset: lengths of 100 and 50 starting at 0 occupy 0 to 100
    // and 100 to 150.
    program.draw_cells = [this](double xp, double yp, double x, double y, double& x_offset) {
        return draw_lithology_slice(x_offset, xp, yp, x, y);
    };
    program.add_logs = [this] { add_section_logs(); };
    program.draw_legend = [this] { diagram->write_lithology_legend_block(); };
    if (!run_section(program)) return cells_not_cut("A panel of the section");
    return {};
}

io_error e2_object::lith_fence(lith_program_options& options, const project_dimension_values& box)
{
    // Over the project extents, with the flags of the locator's table.
    if (io_error e = locate_lines_for("LITH_FENCE", options.locator, context())) return e;
    std::string name;
    if (!lith_model_source(options.source, box, context(), name)) return told_failure();
    model_file = name;
    if (io_error e = read_model()) return e;
    {
        // Freeing the writer finishes the scene and hands it to the viewer.
        v3d_object scene(options.scene, context());
        if (!scene.is_open()) {
            // The writer says why when it is freed.
            model.reset();
            return told_failure();
        }
        const std::string group = "Lithology Fence";
        scene.begin_group(group);
        // The pointer borrows the caller's options only while the panels are drawn, and is cleared
        // so that it cannot outlive them.
        surface_fence_ = &options.surface_fence;
        run_model_fence_panels(true);
        surface_fence_ = nullptr;
        scene.end_group(group);
        add_3d_logs();
        context().error(scene.write_lithology_volumetrics(model_file));
        scene.write_lithology_legend();
    }
    // The model is released only after the inner block has closed the scene, and the location map
    // follows both.
    model.reset();
    if (frame_options.include_location_map) plot_fence_location_map();
    return {};
}

io_error e2_object::lith_model(const lith_program_options& options, const project_dimension_values& box)
{
    std::string name;
    if (!lith_model_source(options.source, box, context(), name)) return told_failure();
    model_file = name;
    // The model source is settled before this return, so a run without a diagram still reports a
    // failure there.
    if (!options.create_diagram) return {};
    // Nothing is drawn after this scene, so it needs no inner block: it is finished on return,
    // after the legend.
    v3d_object scene(options.scene, context());
    // A writer that could not start says why when it is freed.
    if (!scene.is_open()) return told_failure();
    solid_model_element element;
    element.model_file = name;
    element.name = "Lithology Model";
    element.isosurface = false;
    element.model_type = options.voxel_style;
    element.scheme_code = lithology_scene_scheme;
    // The colour range is fixed and not taken from the model's own values; the equal filter limits
    // below are set with filtering off.
    element.minimum = 0;
    element.maximum = 20;
    element.filter = false;
    element.filter_minimum = 0;
    element.filter_maximum = 20;
    element.null_value = -1e27;
    context().error(scene.write_solid_model(element));
    add_3d_logs();
    context().error(scene.write_lithology_volumetrics(name));
    scene.write_lithology_legend();
    return {};
}

// Each run builds a temporary e2_object that is destroyed when the routine returns, so no model or
// diagram carries over to the next command.
void register_lith_programs()
{
    namespace E = routine::e2_object;
    // Each program's outcome goes to its command: a model file that could
    // not be loaded fails it with the reader's reason.
    register_routine(E::lith_profile, [](lith_program_options& options, const project_dimension_values& box,
                                         run_context& context) {
        return e2_object(options.frame, box, context).lith_profile(options, box);
    });
    register_routine(E::lith_section, [](lith_program_options& options, const project_dimension_values& box,
                                         run_context& context) {
        return e2_object(options.frame, box, context).lith_section(options, box);
    });
    register_routine(E::lith_fence, [](lith_program_options& options, const project_dimension_values& box,
                                       run_context& context) {
        return e2_object(options.frame, box, context).lith_fence(options, box);
    });
    register_routine(E::lith_model, [](lith_program_options& options, const project_dimension_values& box,
                                       run_context& context) {
        return e2_object(options.frame, box, context).lith_model(options, box);
    });
}
