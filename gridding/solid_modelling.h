#pragma once
// Solid modelling: the entry routines that turn XYZG points into a solid
// model file, resample one model onto the project dimensions and import
// an ASCII XYZG file, and the pieces of the interpolation that the tests
// and the benchmark reach directly. The modelling runs themselves are
// methods of solid_model_object (gridding/solid_model.h).
#include <cstdint>
#include <string>
#include <vector>

#include "core/geometry.h"
#include "core/io_error.h"
#include "core/run_context.h"
#include "gridding/solid_options.h"

class solid_model_object;

// Creates a model object and runs make_model over the points with the
// options; false when the run failed (told through the context).
bool make_solid_model(const std::string& model_file, std::vector<xyzg_point> points, int32_t algorithm_code,
                      bool logarithmic, const solid_modelling_options& options, run_context& context);
// The same with the options read now, under the program's context (the
// model programs of diagramprograms/ call it).
bool make_solid_model(const std::string& model_file, std::vector<xyzg_point> points, int32_t algorithm_code,
                      bool logarithmic);
// Loads the model file and scans its range; false (told) when it does
// not load. The form without a context tells the program's.
bool scan_solid_file_g_range(const std::string& model_file, double& g_min, double& g_max, run_context& context);
bool scan_solid_file_g_range(const std::string& model_file, double& g_min, double& g_max);
// SOLID_RESAMPLE: INPUT_FILE onto the project dimensions as OUTPUT_FILE:
// every defined voxel is a point, and every new node is the
// inverse-distance mean of the nearest point of each azimuth quadrant. A
// failure is told; nothing is written.
bool resample_solid_file(const solid_resample_options& options, run_context& context);
// The SOLID_IMPORT command: with FORMAT 1 the ASCII XYZG import of
// INPUT_FILE into OUTPUT_FILE with DEFAULT_G; other formats do nothing.
// False when the import failed (told, with the file and line).
bool import_solid_model(const solid_import_options& options, run_context& context);

// The user's Cancel (the flag or the status monitor) or a request to end
// the program: what the lithology model's loops poll.
bool modelling_cancelled();
// A command's context for a lithology model run: what the run says goes
// to the command's context, and it stops also when modelling_cancelled.
class modelling_run_context final : public run_context {
public:
    explicit modelling_run_context(run_context& command) : command_(command) {}
    void report(report_severity severity, const std::string& text) override { command_.report(severity, text); }
    void progress(double fraction) override { command_.progress(fraction); }
    bool cancelled() const override { return command_.cancelled() || modelling_cancelled(); }
    void numbered_error(int code, const std::string& text) override { command_.numbered_error(code, text); }

private:
    run_context& command_;
};
// The lithology growth's neighbour distances: for each point the length
// to its nearest other point on a line less than 5 degrees from the
// horizontal (as azimuth_inclination_length measures them), -1 where
// there is none. Points in parallel blocks; false when the run was
// cancelled (the distances are then incomplete).
bool level_neighbour_distances(const std::vector<xyzg_point>& points, std::vector<double>& distances,
                               run_context& context);
// Fills the undefined voxels of layer k from the nearest defined voxel of
// the layer (in node indices; the first in column-then-row order on a
// tie), all from the layer as it was before. Layers may be filled on
// several threads at once.
void fill_layer_outliers(solid_model_object& m, int32_t k);

// Algorithm 6 at one node, in double precision: every point by 1 / d2, a
// point within d2 <= 1e-7 giving its value; null without points.
double inverse_distance_value(const std::vector<xyzg_point>& points, double x, double y, double z);

// One directional-weighting sector of algorithm 2: azimuths from <= a <
// to, its exponent.
struct dweight_sector {
    int32_t azimuth_from = 0, azimuth_to = 0;
    double exponent = 2;
};
// The sectors of DWEIGHT_DIRECTION and DWEIGHT_STRENGTH (1 to 3), each
// run of equal weighting over degrees 1 .. 179 once and again 180 degrees
// on. Empty for a strength outside 1 to 3.
std::vector<dweight_sector> build_dweight_sectors(int32_t direction, int32_t strength);

// One row of the algorithm 4 table: inclination range, azimuth range and
// the maximum distance (already multiplied).
struct idwtb_row {
    double inclination_from = 0, inclination_to = 0;
    double azimuth_from = 0, azimuth_to = 0;
    double maximum_distance = 0;
};
// Reads the tab-separated table (five numbers a line, blank lines
// skipped, more fields ignored); the fifth is multiplied by multiplier.
// A line with fewer than five numbers is refused with its file and line.
io_error read_idwtb_table(const std::string& file_name, double multiplier, std::vector<idwtb_row>& rows);
io_error parse_idwtb_table(std::string_view text, const std::string& file_name, double multiplier,
                           std::vector<idwtb_row>& rows);
