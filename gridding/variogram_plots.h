#pragma once
// The later steps of GEOSTAT_3D and GEOSTAT_2D, all from the lag file:
// the variogram panels (3D with the fitted range, sill and nugget), the
// 2D variogram model grid of semivariance by bearing and distance, its 3D
// scene, and the grid interpolated with exponents taken from the model.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/geometry.h"
#include "core/run_context.h"
#include "core/style_records.h"

struct geostat_2d_options;
struct geostat_3d_options;
struct variogram_plot_options;
struct lag_classes;
class g_object;
class grid_object;

// Where one panel lies and what it shows.
struct variogram_panel {
    double left = 0, bottom = 0;
    std::string title, subtitle;
    int32_t bearing_class = -1;  // -1: the omnidirectional panel
};
// The panels of the plot step: the omnidirectional one, or one per
// bearing class (in 3D within each inclination class), placed
// max_columns to a row.
std::vector<variogram_panel> variogram_panels(const lag_classes& classes, const variogram_plot_options& o);
// Draws the panels into the plot; with fit (3D) each gets its envelope
// curve with range, sill and nugget.
void draw_variogram_panels(g_object& plot, lag_classes& classes, const variogram_plot_options& o,
                           double max_distance, bool fit);

// Each step tells its failure through the context and gives false.
bool plot_variograms_3d(const geostat_3d_options& o, run_context& context = program_run_context());
bool plot_variograms_2d(const geostat_2d_options& o, run_context& context = program_run_context());

// The model grid: 101 by 101 nodes centred on the origin, the lag means
// at their bearings (and the opposite ones) by inverse distance, monotone
// along rays, -1e-7 outside the largest distance class centre, which
// becomes the options' maximum distance for the later steps.
bool build_variogram_model(geostat_2d_options& o, run_context& context = program_run_context());

// The scene elements the 2D scene step writes: write_variogram_scene(o)
// writes them through the 3D scene writer.
class variogram_scene_sink {
public:
    virtual ~variogram_scene_sink() = default;
    virtual void begin_group(const std::string& name) = 0;
    virtual void end_group(const std::string& name) = 0;
    virtual void begin_text(const std::string& name, const TFont3DRec& font) = 0;
    virtual void write_text_item(const std::string& caption, const xyz_point& position, const xyz_point& anchor) = 0;
    virtual void end_text(const std::string& name) = 0;
    virtual void write_sphere(const xyz_point& centre, int32_t colour, double radius, const std::string& name) = 0;
    virtual void write_line(const std::string& name, int32_t colour, int32_t width, const xyz_point& a,
                            const xyz_point& b) = 0;
    virtual void begin_polyline(const std::string& name, const TLineTypeRec& line) = 0;
    virtual void write_vertex(const xyz_point& p) = 0;
    virtual void end_polyline(const std::string& name) = 0;
    virtual void write_surface(const std::string& name, const std::string& grid_file, bool flat, double minimum,
                               double maximum) = 0;
    // Completes the scene (and starts the viewer); its failure text.
    virtual std::string finish() = 0;
};
bool write_variogram_scene(const geostat_2d_options& o, run_context& context = program_run_context());
// Writes the scene of the loaded classes into the sink.
void write_variogram_scene(variogram_scene_sink& scene, const lag_classes& classes, const geostat_2d_options& o,
                           double max_distance, run_context& context = program_run_context());

// The exponent-weighted grid of the data over the gridding dimensions.
bool grid_variogram_data(const geostat_2d_options& o, run_context& context = program_run_context());
// The plain value at (x, y): inverse distance over the points within
// max_distance, each with the exponent of the model node at its offset.
// no_weight is set when no point took part (the value is then 0).
double plain_weighted_value(const std::vector<xyz_point>& points, double x, double y, grid_object& exponents,
                            double max_distance, bool& no_weight);
