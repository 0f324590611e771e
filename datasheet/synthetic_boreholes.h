#pragma once
// BOGUS_SAND_GRAVEL: synthetic logs for every enabled borehole of the
// project. A stratigraphy of 16 formations whose contacts rise with the
// distance from a diagonal across the project, six hydrostratigraphic
// units, soil, sand, gravel and clay lithology with lenses, and the sand,
// gravel and clay percentages as interval values. Every draw comes from
// the program's shared generator (core/random_generator.h), so a run
// continues the sequence that earlier commands left.
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "core/io_error.h"
#include "core/run_context.h"

// The generator's parameters in the order the dispatcher passes them.
struct sand_gravel_parameters {
    int smoothing_passes = 3;
    double centre_x = 0, centre_y = 0;
    double step = 5;
    double clay_min = 50, clay_max = 100;
    double sand_lens_min = 5, sand_lens_max = 50;
    double sand_min = 40, sand_max = 100;
    double gravel_lens_min = 5, gravel_lens_max = 50;
    double gravel_min = 40, gravel_max = 100;

    // passes, centre and the eleven values: step, clay, sand-lens
    // thickness, sand, gravel-lens thickness, gravel (minimum, maximum).
    static sand_gravel_parameters from_layout(int passes, double centre_x, double centre_y,
                                              const std::array<double, 11>& layout);
};

struct synthetic_project_box {
    double xmin = 0, xmax = 0, ymin = 0, ymax = 0;
    double diagonal() const;
};

struct synthetic_borehole {
    int64_t id = 0;
    std::string name;
    bool enabled = true;
    double easting = 0, northing = 0, total_depth = 0;
};

struct synthetic_layer {
    std::string name, comment;
    double depth1 = 0, depth2 = 0;
};

// One step of the lithology column.
struct synthetic_interval {
    double top = 0, base = 0;
    int32_t sand = 0, gravel = 0, clay = 0;
    std::string name, description;
};

struct synthetic_log {
    std::array<double, 15> contacts{};  // b1 .. b15
    std::vector<synthetic_layer> stratigraphy, hydrostratigraphy, lithology;
    std::vector<synthetic_interval> intervals;
};

// low + r * |high - low| / 10000 with r a draw below 10000; low itself,
// without a draw, when the two are equal.
double random_between(double low, double high);

// The lithology name and description of the percentages.
void describe_sand_gravel_clay(int sand, int gravel, int clay, std::string& name, std::string& description);

// The distances of the enabled boreholes from the centre as shares of
// the project diagonal: their minimum and range.
struct centre_ratio_range {
    double minimum = 0, range = 0;
};
centre_ratio_range centre_ratios(const std::vector<synthetic_borehole>& boreholes,
                                 const sand_gravel_parameters& parameters, const synthetic_project_box& box);

// The log of one enabled borehole, drawing in the order of the run.
synthetic_log generate_sand_gravel_log(const synthetic_borehole& borehole, const sand_gravel_parameters& parameters,
                                       const synthetic_project_box& box, const centre_ratio_range& ratios);

// What the run needs of the project before it deletes anything: the
// failure text, or empty when it can go on.
std::string check_sand_gravel_run(const std::vector<synthetic_borehole>& boreholes,
                                  const sand_gravel_parameters& parameters, const synthetic_project_box& box,
                                  const std::array<int64_t, 3>& type_ids);

// Replaces the lithology, stratigraphy and hydrostratigraphy of every
// borehole and the values of the three interval types (SAND, GRAVEL,
// CLAY ids) in the database file with generated logs. With one
// transaction a failure leaves the file as it was; without, every row is
// its own commit (kept for comparison).
io_error write_sand_gravel_logs(const std::string& database_file, const std::vector<synthetic_borehole>& boreholes,
                                const sand_gravel_parameters& parameters, const synthetic_project_box& box,
                                const std::array<int64_t, 3>& type_ids, run_context& context,
                                bool one_transaction = true);

// The command on the open project: the question, the backup, the run,
// then the coordinates of every borehole recomputed. Without an open
// database, or when the run is refused, the reason is warned about and
// the command fails; No to the question ends it without a failure.
io_error run_bogus_sand_gravel(int passes, double centre_x, double centre_y, const std::array<double, 11>& layout,
                               run_context& context);

void register_synthetic_borehole_routine();
