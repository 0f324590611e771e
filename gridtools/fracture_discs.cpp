/*
 * Turns datasheet rows into discs and fills a solid model with each voxel's distance to the
 * nearest one. run_disc_model leads: it extracts the discs, creates the model file over their
 * extent, interpolates, negates if asked and shows the scene if asked. The steps hand the model on
 * through the file on disk, each loading what the one before saved, so their order matters. A
 * step's failure ends the run and is returned.
 */
#include "gridtools/fracture_discs.h"

#include <algorithm>
#include <cmath>

#include "core/error_object.h"
#include "core/disc_distance.h"
#include "core/geometry.h"
#include "core/number_text.h"
#include "core/project_dimensions.h"
#include "core/run_context.h"
#include "gridding/control_points.h"
#include "core/solid_model.h"
#include "gridding/solid_slices.h"
#include "gridtools/solid_operations.h"
#include "scene/scene_writer.h"

std::vector<fracture_point> extract_disc_rows(const datasheet_cells& sheet, const disc_columns& c)
{
    std::vector<fracture_point> discs;
    if (!sheet.cell) return discs;
    // Row 0 is passed over. The inner loop stops at the first cell that does not parse, and all
    // then keeps the partly filled v out of the list.
    for (int row = 1; row < sheet.row_count; ++row) {
        double v[6];
        const int columns[6] = {c.x, c.y, c.z, c.direction, c.dip, c.radius};
        bool all = true;
        for (int n = 0; n < 6 && all; ++n) all = parse_coordinate_text(sheet.cell(columns[n], row), v[n]);
        if (all) discs.push_back({v[0], v[1], v[2], v[3], v[4], v[5], 0});
    }
    return discs;
}

io_error interpolate_disc_model(const std::string& model_file, std::vector<fracture_point> discs)
{
    return interpolate_disc_model(model_file, std::move(discs), program_run_context());
}

io_error interpolate_disc_model(const std::string& model_file, std::vector<fracture_point> fractures,
                                run_context& context)
{
    // Each disc's turns are worked out once; the Fracture table's and the
    // datasheet's inclination tilts the disc down its dip direction.
    std::vector<disc_distance> discs;
    discs.reserve(fractures.size());
    for (const fracture_point& d : fractures) discs.emplace_back(d.x, d.y, d.z, d.azimuth, -d.inclination, d.radius);
    fractures = {};
    solid_model_object m;
    if (io_error e = m.load_from_file(model_file)) return e;
    if (!m.has_voxels()) return {io_error_code::bad_format, "The solid model file " + model_file + " holds no voxels."};
    context.status("Interpolating model based on fracture discs ...");
    const int32_t nx = m.nx, ny = m.ny, nz = m.nz;
    float* voxels = m.voxels.data();
    // X slices in parallel, a batch at a time, so that the progress is
    // posted from this thread between batches.
    const int32_t batch = 16;
    // With nx 40 the batches are 0 to 15, 16 to 31 and 32 to 39, and progress reads 0.4, 0.8 and
    // 1.
    for (int32_t first = 0; first < nx; first += batch) {
        const int32_t last = std::min(nx, first + batch);
#pragma omp parallel for schedule(dynamic)
        for (int32_t i = first; i < last; ++i) {
            const double x = m.x_of_column(i);
            for (int32_t j = 0; j < ny; ++j) {
                const double y = m.y_of_row(j);
                // Layers vary fastest, then rows, then columns: with ny 10 and nz 5, column 2 and
                // row 3 start at (2 * 10 + 3) * 5 = 115. The casts keep the product out of 32-bit
                // arithmetic. Each thread writes only the slices of its own i, so no lock is
                // needed.
                float* column = voxels + (std::size_t(i) * std::size_t(ny) + std::size_t(j)) * std::size_t(nz);
                for (int32_t k = 0; k < nz; ++k) {
                    const double z = m.z_of_layer(k);
                    // A voxel on a disc is at distance 0 from it; with no
                    // disc the voxel has no value.
                    double nearest = -1;
                    for (const disc_distance& disc : discs) {
                        const double distance = disc(x, y, z);
                        // The starting -1 means that no disc has been measured yet; it works
                        // because a distance is not negative.
                        if (nearest < 0 || distance < nearest) nearest = distance;
                    }
                    column[k] = nearest < 0 ? -1e27f : float(nearest);
                }
            }
        }
        context.progress(double(last) / nx);
    }
    return m.save_to_file(model_file);
}

io_error show_disc_scene(const disc_scene_request& r)
{
    v3d_object scene;
    if (scene.error().failed()) return scene.finish();
    solid_model_element model;
    model.model_file = r.model_file;
    model.name = r.title;
    model.isosurface = r.isosurface;
    model.model_type = r.voxel_style;
    model.scheme_code = 2;
    model.minimum = r.minimum;
    model.maximum = r.maximum;
    model.filter = false;
    model.filter_minimum = r.minimum;
    model.filter_maximum = r.maximum;
    // The scene is finished even when the model was not written, and the model's failure is then
    // the one returned, since it came first.
    const io_error written = scene.write_solid_model(model);
    if (r.include_legend) scene.write_model_legend(r.legend_title, 2, "", r.minimum, r.maximum, 33);
    const io_error finished = scene.finish();
    return written.failed() ? written : finished;
}

io_error run_disc_model(const disc_model_options& o, const datasheet_cells& sheet, run_context& context)
{
    const std::string& model_file = o.solid_name;
    std::vector<fracture_point> discs = extract_disc_rows(sheet, o.columns());
    if (discs.empty()) return {io_error_code::bad_value, "Unable to extract any discs."};
    // The extent covers the disc centres, not their radii. The list is not empty here, so the
    // start values give way to real coordinates.
    double x_min = 1e27, x_max = -1e27, y_min = 1e27, y_max = -1e27, z_min = 1e27, z_max = -1e27;
    for (const fracture_point& d : discs) {
        x_min = std::min(x_min, d.x), x_max = std::max(x_max, d.x);
        y_min = std::min(y_min, d.y), y_max = std::max(y_max, d.y);
        z_min = std::min(z_min, d.z), z_max = std::max(z_max, d.z);
    }
    // The lattice's own failure has been told where it was made.
    if (!init_solid_model_file(model_file, {x_min, x_max, y_min, y_max, z_min, z_max}, 0, o.lattice, context))
        return told_failure();
    if (io_error e = interpolate_disc_model(model_file, std::move(discs), context)) return e;
    // This works on the saved file, so it must follow the interpolation.
    if (o.negate_nodes)
        if (io_error e = solid_constant_math(3, model_file, model_file, -1, context)) return e;
    if (!o.create_diagram) return {};
    // Loaded again so that the range matches the file as it now stands: distances 0 to 50 give -50
    // to 0 after negation.
    solid_model_object m;
    if (io_error e = m.load_from_file(model_file)) return e;
    disc_scene_request request;
    request.model_file = model_file;
    request.title = o.diagram_title;
    request.isosurface = o.isosurface;
    request.voxel_style = o.voxel_style;
    m.scan_g_range(request.minimum, request.maximum);
    request.include_legend = o.include_legend;
    request.legend_title = o.legend_title;
    return show_disc_scene(request);
}
