// The solid model's operations that run on the gridding layer: smoothing
// (layers computed on the gridding threads) and the octant search over the
// control-point array.
#include "core/solid_model.h"

#include <algorithm>
#include <cstdint>
#include <vector>

#include "core/geometry.h"
#include "core/number_text.h"
#include "core/settings_store.h"
#include "core/run_context.h"
#include "gridding/control_points.h"
#include "gridding/grid_operations.h"

// Takes the null handling from the settings and the context from the program; the work is in the
// overload below.
int32_t solid_model_object::smooth(int32_t h, int32_t v, int32_t passes)
{
    return smooth(h, v, passes, read_setting_boolean("SOLID_SMOOTH", "REPLACE_NULLS"), program_run_context());
}

// Replaces each voxel by the mean of the defined voxels in a box around it, cut off at the model's
// faces. With h and v of 1 the box holds 27 nodes inside the model and 8 at a corner. The result
// is 1 on both return paths.
int32_t solid_model_object::smooth(int32_t h, int32_t v, int32_t passes, bool replace_nulls, run_context& context)
{
    context.status("Smoothing model ...");
    if (voxels.empty()) return 1;
    h = std::max(h, 0);
    v = std::max(v, 0);
    // A pass reads voxels and writes next, so no node sees a neighbour already smoothed in that
    // pass, and the threads working on other layers only read shared data.
    std::vector<float> next(voxels.size());
    for (int32_t p = 1; p <= passes; ++p) {
        context.status("Pass #" + int_to_text_grouped(p) + "...");
        compute_columns_in_parallel(nz, context, [&](int32_t k) {
            for (int32_t j = 0; j < ny; ++j)
                for (int32_t i = 0; i < nx; ++i) {
                    const std::size_t at = index_of(i, j, k);
                    if (!replace_nulls && is_null_value(voxels[at])) {
                        next[at] = static_cast<float>(null_value);
                        continue;
                    }
                    double sum = 0;
                    int64_t count = 0;
                    for (int32_t kk = std::max(k - v, 0); kk <= std::min(k + v, nz - 1); ++kk)
                        for (int32_t jj = std::max(j - h, 0); jj <= std::min(j + h, ny - 1); ++jj)
                            for (int32_t ii = std::max(i - h, 0); ii <= std::min(i + h, nx - 1); ++ii) {
                                const float w = voxels[index_of(ii, jj, kk)];
                                if (is_null_value(w)) continue;
                                sum += w;
                                ++count;
                            }
                    // A node with no defined voxel in its box stays null even when nulls are being
                    // replaced.
                    next[at] = static_cast<float>(count > 0 ? sum / double(count) : null_value);
                }
        });
        // The next pass starts from this pass's result.
        voxels.swap(next);
    }
    return 1;
}

// Records the nearest point of each sector in the table. The table is overwritten by each call, so
// threads must not share one. When the result is false, g has not been set.
bool solid_model_object::sector_search(const std::vector<xyzg_point>& points, search_sector_table& table, double& g,
                                       double x, double y, double z) const
{
    table.reset();
    const double half_z = z_spacing / 2;
    for (std::size_t n = 0; n < points.size(); ++n) {
        const xyzg_point& p = points[n];
        double azimuth = 0, inclination = 0, length = 0;
        azimuth_inclination_length(p.x - x, p.y - y, p.z - z, azimuth, inclination, length);
        // Closer than half a layer, the first such point in array order gives its value directly:
        // with z_spacing 2, a point 0.9 away ends the search.
        if (half_z > length) {
            g = p.g;
            return true;
        }
        int32_t a = 0, b = 0;
        if (!table.sector_of(azimuth, inclination, a, b)) continue;
        search_sector& s = table.sectors[a][b];
        if (length < s.distance) {
            s.distance = length;
            s.point_index = static_cast<int32_t>(n);
        }
    }
    return false;
}

