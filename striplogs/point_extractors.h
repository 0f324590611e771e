#pragma once
// The XYZG point extractors that gridding and solid modelling call: four
// columns of a datasheet or of a delimited text file, or the I-Data
// intervals of the borehole database, into the points the caller keeps,
// through the XYZG_FILTER range filter.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "core/io_error.h"
#include "gridding/control_points.h"

struct datasheet_cells;
class run_context;

struct enabled_borehole {
    int64_t id = 0;
    std::string name;
    double total_depth = 0;
    bool enabled = true;
};
// Every borehole of the project's borehole list, in its order (by name),
// with its Enabled flag; empty without an open project. The list's
// current row is kept.
std::vector<enabled_borehole> listed_boreholes();
// The enabled ones among them.
std::vector<enabled_borehole> enabled_boreholes();

class TWorm;
// Runs visit for each enabled borehole in list order with its path (with
// announce, after the status "Processing " + Name + " ..."); a borehole
// whose path cannot be built is passed over with a status warning.
void for_each_enabled_path(const std::function<void(const enabled_borehole& borehole, TWorm& path)>& visit,
                           bool announce, run_context& context);
// The same reporting through the program's context.
void for_each_enabled_path(const std::function<void(const enabled_borehole& borehole, TWorm& path)>& visit,
                           bool announce);

// The x, y, z and g ranges of the points loaded (empty: 1e27 and -1e27).
struct xyzg_ranges {
    double xmin = 1e27, xmax = -1e27, ymin = 1e27, ymax = -1e27;
    double zmin = 1e27, zmax = -1e27, gmin = 1e27, gmax = -1e27;
};

// The XYZG_FILTER settings, read when the command starts
// (read_xyzg_range_filter: FILTER, and the limits only when it is on).
struct xyzg_range_filter {
    bool filter = false, x_filter = false, y_filter = false, z_filter = false, g_filter = false;
    double x_min = 0, x_max = 0, y_min = 0, y_max = 0, z_min = 0, z_max = 0, g_min = 0, g_max = 0;
    // Limits are included.
    bool rejects(double x, double y, double z, double g) const;
};
xyzg_range_filter read_xyzg_range_filter();

// What the borehole XYZG extractors filter by: the range filter, the
// duplicate filter (DUPECHECK), the filter summary (SHOWFILTER) and the
// strata filters (STRATABOUND: its switches only with IGNORE_POINTS, a
// grid only with its switch on).
struct xyzg_filter_options {
    xyzg_range_filter range;
    bool duplicate_check = false, show_filter = false;
    bool ignore_points = false, upper_filter = false, lower_filter = false;
    std::string superface_grid, subface_grid;
};
xyzg_filter_options read_xyzg_filter_options();

// Points an extractor found, with their ranges. An extraction gives them
// back as an io_result: a failure carries the text to show (and, for the
// XYZG loaders, the single point found, if any).
struct xyzg_point_set {
    std::vector<xyzg_point> points;
    xyzg_ranges ranges;
};
struct xyz_point_set {
    std::vector<xyz_point> points;
    point_extents extents;
};
struct fracture_point_set {
    std::vector<fracture_point> points;
    point_extents extents;
};

// The points of data rows 1 on, the first and then every
// sampling_interval-th row (below 1 counts as 1), whose four cells read as
// coordinates (a trailing N or E dropped, S or W negative) and pass the
// range filter. More than one point is a success; otherwise the failure
// is the text of the extended error 1060, with the points found.
io_result<xyzg_point_set> xyzg_datasheet_points(const datasheet_cells& sheet, int x_column, int y_column,
                                                int z_column, int g_column, int sampling_interval,
                                                const xyzg_range_filter& filter, run_context& context);
// The same from the lines of a text file; columns are fields counted from
// 1; delimiter kind 2: runs of blanks, any other kind TAB; the first and
// then every row_step-th line (below 1 counts as 1). A file that cannot
// be read is the same failure.
io_result<xyzg_point_set> xyzg_ascii_points(const std::string& file, int x_column, int y_column, int z_column,
                                            int g_column, int delimiter_kind, int row_step,
                                            const xyzg_range_filter& filter, run_context& context);

// ---- The points handed to the caller's arrays ----

// An extraction's points into points (also the points a failure holds),
// its ranges into ranges; a failure is reported as an error to the
// context, followed by an empty status line when clear_status is set.
// False for a failure.
bool hand_to_xyzg_points(io_result<xyzg_point_set>&& extracted, std::vector<xyzg_point>& points, xyzg_ranges& ranges,
                         run_context& context, bool clear_status = false);
// The same into control_points, with the extents, and into the discs
// the caller keeps.
bool hand_to_control_points(io_result<xyz_point_set>&& extracted, point_extents& extents, run_context& context);
bool hand_to_fracture_points(io_result<fracture_point_set>&& extracted, std::vector<fracture_point>& discs,
                             point_extents& extents, run_context& context);

// The XYZG loaders handing their points to points: with the filter
// handed in, or read now with the program's context (the callers in
// other folders). True with more than one point.
bool extract_xyzg_datasheet_points(const datasheet_cells& sheet, int x_column, int y_column, int z_column,
                                   int g_column, int sampling_interval, std::vector<xyzg_point>& points,
                                   xyzg_ranges& ranges, const xyzg_range_filter& filter, run_context& context);
bool extract_xyzg_ascii_points(const std::string& file, int x_column, int y_column, int z_column, int g_column,
                               int delimiter_kind, std::vector<xyzg_point>& points, xyzg_ranges& ranges, int row_step,
                               const xyzg_range_filter& filter, run_context& context);
bool extract_xyzg_datasheet_points(const datasheet_cells& sheet, int x_column, int y_column, int z_column,
                                   int g_column, int sampling_interval, std::vector<xyzg_point>& points,
                                   xyzg_ranges& ranges);
bool extract_xyzg_ascii_points(const std::string& file, int x_column, int y_column, int z_column, int g_column,
                               int delimiter_kind, std::vector<xyzg_point>& points, xyzg_ranges& ranges,
                               int row_step = 1);

// ---- Control points from the borehole database ----

class grid_object;

// What the borehole XYZG extractors share: the strata filters, the range
// filter, the duplicate filter and the filter summary of the options; the
// object keeps the points it accepts (points). Freeing the object with the
// summary on reports it as information to the context.
class data_to_xyzg_object {
public:
    data_to_xyzg_object(const xyzg_filter_options& options, run_context& context);
    // The options read now and the program's context.
    data_to_xyzg_object();
    ~data_to_xyzg_object();
    data_to_xyzg_object(const data_to_xyzg_object&) = delete;
    data_to_xyzg_object& operator=(const data_to_xyzg_object&) = delete;

    // The filters in order (upper strata, lower strata, range,
    // duplicates); the first that rejects ends the call. An accepted point
    // widens the ranges and is stored. The name is the borehole's, for
    // the duplicate message.
    void add_point(double x, double y, double z, double g, const std::string& borehole);
    // The summary text shown on freeing.
    std::string filter_summary() const;

    std::vector<xyzg_point> points;
    xyzg_ranges ranges;
    int64_t accepted = 0, range_rejected = 0, strata_rejected = 0, duplicates = 0;
    xyzg_range_filter range_filter;
    bool duplicate_check = false, show_filter = false;
    bool upper_filter = false, lower_filter = false;
    std::string superface_grid, subface_grid;

private:
    run_context* context_;
    bool is_duplicate(double x, double y, double z) const;
    void remember(double x, double y, double z, size_t index);

    std::unique_ptr<grid_object> upper_, lower_;
    // The accepted points by cells a few duplicate distances wide, so that
    // a new point is compared only with those of the cells its
    // neighbourhood touches: each cell holds the index of its last point,
    // next_in_cell_ the point before it in the same cell.
    struct cell_key {
        int64_t i, j, k;
        bool operator==(const cell_key&) const = default;
    };
    struct cell_hash {
        size_t operator()(const cell_key& c) const;
    };
    static constexpr size_t no_point = size_t(-1);
    std::unordered_map<cell_key, size_t, cell_hash> cells_;
    std::vector<size_t> next_in_cell_;
};

// The I-Data intervals of one track (IntervalType id) of the enabled
// boreholes, in name order: one point an interval with a value, at the
// mean of the path positions at its two depths, or with resampling one
// at every multiple of the interval from 0 to the total depth that lies
// in [Depth1, Depth2). A success holds at least one point; none is the
// failure "No points located for i-data ...".
io_result<xyzg_point_set> idata_points(int64_t track, bool resample, double resample_interval,
                                       const xyzg_filter_options& filters, run_context& context);

// One stratigraphic unit's contacts of the enabled boreholes, in name
// order: mode 1 the measured depth of the top, 2 the elevation of the
// top, 3 the elevation of the base, 4 the thickness (both elevations
// apart) at the top's plan position. One point for each occurrence of the
// unit whose needed depths are present. None is the failure "No points
// located for <unit> stratigraphy.".
io_result<xyz_point_set> strat_points(int64_t unit, int mode, run_context& context);

// The lithology G-Values of the enabled boreholes, in name order, through
// the filters of data_to_xyzg_object: one point at the mid-depth of each
// interval, or with resampling one at every multiple of the interval from
// 0 to the deepest interval end, from the first interval holding that
// depth (both ends included). None is the failure "No points located for
// lith data ...".
io_result<xyzg_point_set> lith_points(bool resample, double resample_interval, const xyzg_filter_options& filters,
                                      run_context& context);

// The P-Data samples of one track (PointType id) of the enabled
// boreholes, in name order: one point a sample with a value (and a
// depth), at the path position at its depth, g the value, through the
// filters of data_to_xyzg_object. None is the failure "No points located
// for p-data ...".
io_result<xyzg_point_set> pdata_points(int64_t track, const xyzg_filter_options& filters, run_context& context);

// 0 when the two date-time texts (ISO 8601 or the locale's short date,
// optionally with a time) denote the same moment, 1 when a is later, -1
// when it is earlier. A text that is no date raises
// std::invalid_argument naming it.
int compare_date_texts(const std::string& a, const std::string& b);
// True when date lies between the earlier and the later of the two
// bounds, both included; raises as compare_date_texts.
bool date_text_in_range(const std::string& first, const std::string& second, const std::string& date);

// The AQ_DATES settings, read when the command starts.
struct aquifer_date_options {
    bool exact_date = false;
    std::string target, min_date, max_date;
};
aquifer_date_options read_aquifer_date_options();

// The aquifer rows of the enabled boreholes, in name order: with AQ_DATES
// EXACT_DATE the rows dated TARGET, otherwise those dated from MIN_DATE to
// MAX_DATE; mode 1 the depth to water, 2 the elevation of the top, 3 of
// the base, 4 the thickness, as strat_points. A row without a readable
// date is passed over with a status line; an AQ_DATES value in use that
// is no date is a failure naming it. None is the failure "No points
// located for "TARGET" date.".
io_result<xyz_point_set> water_points(int mode, const aquifer_date_options& dates, run_context& context);

// The fractures of the enabled boreholes, in name order and by depth, at
// the path position of their depth. None is the failure "No fractures in
// drill hole files.".
io_result<fracture_point_set> fracture_points_of_boreholes(run_context& context);

// The extractors handing their points to the array the caller keeps
// (the XYZG points and the fracture discs) or to control_points for the
// routines that read them: True with at least one point, and then the
// ranges or extents are set; a failure is reported as an error to the
// context and leaves the array empty.
bool extract_idata_points(int64_t track, std::vector<xyzg_point>& points, bool resample, double resample_interval,
                          xyzg_ranges& ranges, const xyzg_filter_options& filters, run_context& context);
bool extract_strat_points(int64_t unit, int mode, point_extents& extents, run_context& context);
bool extract_lith_points(bool resample, double resample_interval, std::vector<xyzg_point>& points,
                         xyzg_ranges& ranges, const xyzg_filter_options& filters, run_context& context);
bool extract_pdata_points(int64_t track, std::vector<xyzg_point>& points, xyzg_ranges& ranges,
                          const xyzg_filter_options& filters, run_context& context);
bool extract_water_points(int mode, point_extents& extents, const aquifer_date_options& dates,
                          run_context& context);
bool extract_fracture_points(std::vector<fracture_point>& discs, point_extents& extents, run_context& context);

// The same with their options read now and the program's context.
bool extract_idata_points(int64_t track, std::vector<xyzg_point>& points, bool resample, double resample_interval,
                          xyzg_ranges& ranges);
bool extract_strat_points(int64_t unit, int mode, point_extents& extents);
bool extract_lith_points(bool resample, double resample_interval, std::vector<xyzg_point>& points,
                         xyzg_ranges& ranges);
bool extract_pdata_points(int64_t track, std::vector<xyzg_point>& points, xyzg_ranges& ranges);
bool extract_water_points(int mode, point_extents& extents);
bool extract_fracture_points(std::vector<fracture_point>& discs, point_extents& extents);
