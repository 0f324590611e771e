#include "gridtools/fracture_discs.h"

#include <algorithm>
#include <cmath>

#include "core/error_object.h"
#include "core/disc_distance.h"
#include "core/geometry.h"
#include "core/message_box.h"
#include "core/number_text.h"
#include "core/project_dimensions.h"
#include "core/settings_store.h"
#include "core/status.h"
#include "gridding/control_points.h"
#include "core/solid_model.h"
#include "gridding/solid_slices.h"
#include "gridtools/solid_operations.h"
#include "scene/scene_writer.h"

std::vector<fracture_point> extract_disc_rows(const datasheet_cells& sheet, const disc_columns& c)
{
    std::vector<fracture_point> discs;
    if (!sheet.cell) return discs;
    for (int row = 1; row < sheet.row_count; ++row) {
        double v[6];
        const int columns[6] = {c.x, c.y, c.z, c.direction, c.dip, c.radius};
        bool all = true;
        for (int n = 0; n < 6 && all; ++n) all = parse_coordinate_text(sheet.cell(columns[n], row), v[n]);
        if (all) discs.push_back({v[0], v[1], v[2], v[3], v[4], v[5], 0});
    }
    return discs;
}

io_error interpolate_disc_model(const std::string& model_file)
{
    // Each disc's turns are worked out once; the Fracture table's and the
    // datasheet's inclination tilts the disc down its dip direction.
    std::vector<disc_distance> discs;
    discs.reserve(fracture_points.size());
    for (const fracture_point& d : fracture_points)
        discs.emplace_back(d.x, d.y, d.z, d.azimuth, -d.inclination, d.radius);
    fracture_points.clear();
    fracture_points.shrink_to_fit();
    solid_model_object m;
    if (io_error e = m.load_from_file(model_file)) return e;
    if (!m.has_voxels()) return {io_error_code::bad_format, "The solid model file " + model_file + " holds no voxels."};
    status_message("Interpolating model based on fracture discs ...");
    const int32_t nx = m.nx, ny = m.ny, nz = m.nz;
    float* voxels = m.voxels.data();
    // X slices in parallel, a batch at a time, so that the progress is
    // posted from this thread between batches.
    const int32_t batch = 16;
    for (int32_t first = 0; first < nx; first += batch) {
        const int32_t last = std::min(nx, first + batch);
#pragma omp parallel for schedule(dynamic)
        for (int32_t i = first; i < last; ++i) {
            const double x = m.x_of_column(i);
            for (int32_t j = 0; j < ny; ++j) {
                const double y = m.y_of_row(j);
                float* column = voxels + (std::size_t(i) * std::size_t(ny) + std::size_t(j)) * std::size_t(nz);
                for (int32_t k = 0; k < nz; ++k) {
                    const double z = m.z_of_layer(k);
                    // A voxel on a disc is at distance 0 from it; with no
                    // disc the voxel has no value.
                    double nearest = -1;
                    for (const disc_distance& disc : discs) {
                        const double distance = disc(x, y, z);
                        if (nearest < 0 || distance < nearest) nearest = distance;
                    }
                    column[k] = nearest < 0 ? -1e27f : float(nearest);
                }
            }
        }
        status_progress(double(last) / nx);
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
    const io_error written = scene.write_solid_model(model);
    if (r.include_legend) scene.write_model_legend(r.legend_title, 2, "", r.minimum, r.maximum, 33);
    const io_error finished = scene.finish();
    return written.failed() ? written : finished;
}

void run_disc_model(const datasheet_cells& sheet)
{
    const std::string s = "DISCMOD";
    const disc_columns columns{read_setting_integer(s, "X_COLUMN"),         read_setting_integer(s, "Y_COLUMN"),
                               read_setting_integer(s, "Z_COLUMN"),         read_setting_integer(s, "DIRECTION_COLUMN"),
                               read_setting_integer(s, "DIP_COLUMN"),       read_setting_integer(s, "RADIUS_COLUMN")};
    const std::string model_file = read_setting_string(s, "SOLID_NAME");
    std::vector<fracture_point> discs = extract_disc_rows(sheet, columns);
    if (discs.empty()) {
        message_box(dialog_kind::error, "Unable to extract any discs.");
        return;
    }
    double x_min = 1e27, x_max = -1e27, y_min = 1e27, y_max = -1e27, z_min = 1e27, z_max = -1e27;
    for (const fracture_point& d : discs) {
        x_min = std::min(x_min, d.x), x_max = std::max(x_max, d.x);
        y_min = std::min(y_min, d.y), y_max = std::max(y_max, d.y);
        z_min = std::min(z_min, d.z), z_max = std::max(z_max, d.z);
    }
    if (!init_solid_model_file(model_file, x_min, x_max, y_min, y_max, z_min, z_max, 0)) {
        status_done();
        return;
    }
    fracture_points = std::move(discs);
    if (io_error e = interpolate_disc_model(model_file)) {
        show_io_error(e);
        status_done();
        return;
    }
    if (read_setting_boolean(s, "NEGATE_NODES"))
        if (io_error e = solid_constant_math(3, model_file, model_file, -1)) {
            show_io_error(e);
            status_done();
            return;
        }
    if (read_setting_boolean(s, "CREATE_DIAGRAM")) {
        solid_model_object m;
        if (io_error e = m.load_from_file(model_file)) {
            show_io_error(e);
            status_done();
            return;
        }
        disc_scene_request request;
        request.model_file = model_file;
        request.title = read_setting_string(s, "DIAGRAM_TITLE");
        request.isosurface = read_setting_boolean(s, "ISOSURFACE");
        request.voxel_style = read_setting_integer(s, "VOXEL_STYLE");
        m.scan_g_range(request.minimum, request.maximum);
        request.include_legend = read_setting_boolean(s, "INCLUDE_LEGEND");
        request.legend_title = read_setting_string(s, "LEGEND_TITLE");
        if (io_error e = show_disc_scene(request)) show_io_error(e);
    }
    status_done();
}
