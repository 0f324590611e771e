// The solid-model engines of e2_object: the model loaded with its value
// range, one straight cut colour-filled and contoured from triangles of
// the slice cells, and the profile, section and fence programs over them.
#include "diagramprograms/model_slices.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include "core/io_error.h"
#include "core/error_object.h"
#include "core/number_text.h"
#include "core/project_dimensions.h"
#include "core/settings_store.h"
#include "core/solid_model.h"
#include "core/run_context.h"
#include "diagramprograms/e2_object.h"
#include "gridding/grid_map.h"
#include "gridtools/trimap.h"
#include "plotfile/diagram_writer.h"
#include "plotfile/xy_readers.h"

// Cuts straight slices through a solid model and draws them as profiles, sections and fence
// panels. The program methods load the model, then give run_profile or run_section the callbacks
// that draw, or go through the fence panels directly. For each cut draw_model_slice plans the
// steps, walk_model_slice makes a cell of each step and layer pair, and split_slice_cell breaks
// the cell into triangles for the colour fill and the contours. The model and its range g_min to
// g_max are members shared by these methods, so the load has to succeed before a slice is drawn.
void split_slice_cell(const xyz_point& c1, const xyz_point& c2, const xyz_point& c3, const xyz_point& c4,
                      double cutoff, std::vector<triangle_record>& out)
{
    // The test is strict, so a corner exactly at the cutoff counts as outside.
    const bool in1 = c1.z > cutoff, in2 = c2.z > cutoff, in3 = c3.z > cutoff, in4 = c4.z > cutoff;
    double sum = 0;
    int inside = 0;
    for (const xyz_point* c : {&c1, &c2, &c3, &c4})
        if (c->z > cutoff) {
            sum += c->z;
            ++inside;
        }
    // Also keeps the mean below from dividing by zero.
    if (inside == 0) return;
    // With cutoff 2 and corner values 4, 6, 8 and 1 the centre gets 18 / 3 = 6, and the sides
    // c1-c2 and c2-c3 give two triangles. One corner inside, or two opposite ones, gives none,
    // because no side has both its ends inside.
    const xyz_point centre{(c1.x + c4.x) / 2, (c1.y + c2.y) / 2, sum / inside};
    if (in1 && in2) out.push_back({c1, c2, centre});
    if (in2 && in3) out.push_back({c2, c3, centre});
    if (in3 && in4) out.push_back({c3, c4, centre});
    if (in1 && in4) out.push_back({c1, c4, centre});
}

void walk_model_slice(const solid_model_object& model, double x1, double y1, double length, double step,
                      double step_x, double step_y, double x_offset, double cutoff,
                      std::vector<triangle_record>& out, run_context& context)
{
    // Written as negated comparisons so that a NaN is turned away too; a step of zero would never
    // reach the length and the loop would not end.
    if (!(step > 0) || !(length > 0)) return;
    // With nodes at 10 and 12 and a spacing of 2, the cell between them is drawn from 9 to 11.
    const double half = model.z_spacing / 2;
    double d = 0, x = x1, y = y1;
    for (;;) {
        const double d2 = d + step;
        const double x2 = x + step_x, y2 = y + step_y;
        const int32_t near_i = model.column_of_x(x), near_j = model.row_of_y(y);
        const int32_t far_i = model.column_of_x(x2), far_j = model.row_of_y(y2);
        // The right edge is held to the length, so rounding in the summed steps cannot push the
        // last cell into the next slice.
        const double left = x_offset + d, right = x_offset + std::min(d2, length);
        // A cell needs two layers, so nz layers give nz - 1 cells in a column and a model of one
        // layer gives none.
        for (int32_t i = 0; i + 1 < model.nz; ++i) {
            const double z_low = model.z_of_layer(i) - half, z_high = model.z_of_layer(i + 1) - half;
            split_slice_cell({left, z_low, model.get_node(near_i, near_j, i)},
                             {left, z_high, model.get_node(near_i, near_j, i + 1)},
                             {right, z_high, model.get_node(far_i, far_j, i + 1)},
                             {right, z_low, model.get_node(far_i, far_j, i)}, cutoff, out);
        }
        d = d2;
        x = x2;
        y = y2;
        context.progress(d / length);
        // The steps are equal parts of the length: the last one reaches it
        // but for the rounding of the sum.
        if (d2 + 1e-7 >= length) break;
    }
}

io_error e2_object::read_model()
{
    model = std::make_unique<solid_model_object>();
    if (io_error e = model->load_from_file(model_file)) {
        // The half-loaded model is dropped so that later methods, which test the pointer, see that
        // there is none.
        model.reset();
        return e;
    }
    model->scan_g_range(g_min, g_max);
    // Colours and contours need a spread of values. The limit is absolute, so a model whose values
    // differ by less than 0.000001 in all is refused whatever their size.
    if (std::abs(g_max - g_min) < 1e-6) {
        model.reset();
        return {io_error_code::bad_value,
                "All of the g-values within the solid model are equal to " + format_real(6, g_min) + "."};
    }
    return {};
}

// read_model only returns its error; this wrapper shows it and reduces it to a bool for the
// program methods.
bool e2_object::load_model()
{
    const io_error e = read_model();
    if (e.failed()) context().error(e.text);
    return !e.failed();
}

// x_offset is the slice's left edge on entry and its right edge on success, so that slices join
// up: from 100 with a length of 50 the cells run from 100 to 150 and the next slice starts at 150.
// It does not move when there is no model or diagram, or when plan_slice fails.
bool e2_object::draw_model_slice(double& x_offset, double x1, double y1, double x2, double y2)
{
    if (!model || !diagram) return false;
    double length = 0, step = 0, step_x = 0, step_y = 0;
    if (!plan_slice(length, step, model->x_spacing, model->y_spacing, x1, y1, x2, y2, step_x, step_y)) return false;
    if (frame_options.include_colorfill) {
        std::vector<triangle_record> cells;
        walk_model_slice(*model, x1, y1, length, step, step_x, step_y, x_offset, colorfill_cutoff, cells, context());
        // The diagram's triangle list is used again for each slice; without the clear, the cells
        // of the slice before would be filled again.
        diagram->triangles.Clear();
        for (const triangle_record& t : cells) diagram->triangles.AddTriangle(t.p1, t.p2, t.p3);
        diagram->write_color_fill(0, colorfill_scale(g_min, g_max), true);
    }
    if (frame_options.include_contours) {
        // Record 0 of a triangle stream is the placeholder its readers skip.
        triangle_stream stream(1);
        // The slice is walked a second time because the contours have their own cutoff and may
        // take in other corners than the fill.
        walk_model_slice(*model, x1, y1, length, step, step_x, step_y, x_offset, contour_cutoff, stream, context());
        const io_result<bool> traced = contour_triangle_network(stream, *diagram);
        // A failed contour trace is shown, but the slice still counts as drawn and the offset
        // moves on.
        if (!traced.ok()) context().error(traced.error);
    }
    x_offset += length;
    return true;
}

void e2_object::draw_model_color_legend()
{
    // Takes the same range as the colour fill, so that the legend matches the slices.
    if (diagram) write_map_color_legend(*diagram, g_min, g_max);
}

profile_program e2_object::model_profile_program(const std::string& plot_name) const
{
    profile_program program;
    program.plot_name = plot_name;
    // Without a model the program carries just its plot name, and the data limits keep their
    // defaults.
    if (!model) return program;
    program.data_x_min = model->x_min;
    program.data_x_max = model->x_max;
    program.data_y_min = model->y_min;
    program.data_y_max = model->y_max;
    return program;
}

section_program e2_object::model_section_program(const std::string& plot_name) const
{
    section_program program;
    program.plot_name = plot_name;
    if (!model) return program;
    // One Z spacing above the top layer.
    program.z_bottom = model->z_min;
    // Five layers from 0 at a spacing of 2 give a top of 10.
    program.z_top = model->z_min + model->nz * model->z_spacing;
    return program;
}

bool e2_object::model_profile()
{
    context().status("Creating profile from solid model (" + model_file + ") ...");
    if (!load_model()) return false;
    profile_program program = model_profile_program("Profile");
    // The callback gets the offset last, while draw_model_slice takes it first. The callbacks
    // capture this, so they must not outlive the object.
    program.draw_cells = [this](double x1, double y1, double x2, double y2, double& x_offset) {
        return draw_model_slice(x_offset, x1, y1, x2, y2);
    };
    program.add_logs = [this](double, double, double, double) { add_profile_logs(); };
    program.draw_legend = [this] {
        if (frame_options.color_legend_active) draw_model_color_legend();
    };
    return run_profile(program);
}

bool e2_object::model_section()
{
    context().status("Creating section from solid model (" + model_file + ") ...");
    if (!load_model()) return false;
    section_program program = model_section_program("Section");
    program.draw_cells = [this](double xp, double yp, double x, double y, double& x_offset) {
        return draw_model_slice(x_offset, xp, yp, x, y);
    };
    program.add_logs = [this] { add_section_logs(); };
    program.draw_legend = [this] {
        if (frame_options.color_legend_active) draw_model_color_legend();
    };
    return run_section(program);
}

bool e2_object::model_fence()
{
    context().status("Creating fence diagram from solid model (" + model_file + ") ...");
    if (!load_model()) return false;
    run_model_fence_panels(false);
    // The model is released before the location map is plotted, so the map cannot draw on it.
    model.reset();
    if (frame_options.include_location_map) plot_fence_location_map();
    return true;
}

// The model is used without a test for null, so the caller must have loaded it, as model_fence
// does.
void e2_object::run_model_fence_panels(bool lithology)
{
    // The panels stay inside the project's box and the model, so that a
    // row far outside both cannot make a panel grid and scene of any size.
    double x_min = model->x_min, x_max = model->x_max, y_min = model->y_min, y_max = model->y_max;
    // The limits are widened to cover both boxes: a model from 0 to 100 and a project from 50 to
    // 200 allow 0 to 200. With no current project the model's own extents stand.
    if (const project_dimension_values* box = current_project_dimensions()) {
        x_min = std::min(x_min, box->Xmin), x_max = std::max(x_max, box->Xmax);
        y_min = std::min(y_min, box->Ymin), y_max = std::max(y_max, box->Ymax);
    }
    xy_pair_object fences;
    load_fence_panels(fences, x_min, x_max, y_min, y_max);
    fences.rewind();
    // The panel frame numbers each panel's grid file and moves the counter
    // on past it; a panel of no length is skipped.
    int32_t panel_counter = 0;
    xy_pair p;
    while (fences.next_pair(p)) model_fence_panel(p.x1, p.y1, p.x2, p.y2, panel_counter, lithology);
}
