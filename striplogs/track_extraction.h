#pragma once
// Interval and point track extraction: one I-Data track (the interval
// values of one IntervalType) or one P-Data track (the point values of one
// PointType) of one borehole or of every enabled borehole, as a list of
// records positioned on the borehole path, optionally resampled at a
// fixed depth interval, dropped by X, Y, Z and value windows and truncated
// at a low and a high cutoff. IDATA_EXPORT and PDATA_EXPORT write the list
// as a delimited report or into the utilities datasheet; the striplog
// track columns create the same handlers, overwrite the fields and draw
// from the list.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "striplogs/point_extractors.h"

class TWorm;
class datasheet_grid;
class run_context;

#pragma pack(push, 1)
// The three positions are points of the borehole path at Depth1, Depth2
// and the mid depth; g is the value.
struct interval_record {
    double depth1, x1, y1, z1, depth2, x2, y2, z2, mid_depth, xm, ym, zm, g;
};
struct point_record {
    double depth, x, y, z, g;
};
#pragma pack(pop)
static_assert(sizeof(interval_record) == 104);
static_assert(sizeof(point_record) == 40);

// The options of IDATA_EXPORT and PDATA_EXPORT, in the sections' key
// order, read when the command starts (read_idata_export_options,
// read_pdata_export_options) and handed to the handler.
struct track_export_options {
    bool single_log = false;
    std::string log_name;
    int32_t track = 0;
    bool resample = false;
    double resample_interval = 0;
    bool weighted_average = false;
    bool filter_data = false;
    bool filter_x = false;
    double x_min = 0, x_max = 0;
    bool filter_y = false;
    double y_min = 0, y_max = 0;
    bool filter_z = false;
    double z_min = 0, z_max = 0;
    bool filter_g = false;
    double g_min = 0, g_max = 0;
    bool truncate_data = false;
    bool minimum_filter = false;
    double minimum_cutoff = 0, minimum_replacement = 0;
    bool maximum_filter = false;
    double maximum_cutoff = 0, maximum_replacement = 0;
    // I-Data only: report both ends of each interval instead of its mid.
    bool verbose = false;
    int32_t decimals = 0;
    // 1: the datasheet; any other value: the report file.
    int32_t output_type = 0;
    std::string report_name;
    // The character code of the report's field separator.
    int32_t delimiter = 0;
    bool include_titles = false;
    bool edit_file = false;
};

// IDATA_EXPORT (with VERBOSE) and PDATA_EXPORT.
track_export_options read_idata_export_options();
track_export_options read_pdata_export_options();

// What both handlers share: their options (the striplog track columns
// overwrite them), the run context they report through, and the records'
// bookkeeping.
class track_handler_fields : public track_export_options {
public:
    // The utilities datasheet, taken at construction.
    datasheet_grid* grid = nullptr;
    // Bytes of one record, and the records after extract.
    int32_t record_size = 0;
    int32_t count = 0;

protected:
    track_handler_fields(const track_export_options& options, run_context& context, int32_t size);
    run_context& context() const { return *context_; }
    // The windows of store_record: each enabled one keeps what lies in
    // [min, max], both ends included.
    bool in_windows(double x, double y, double z, double g) const;
    // The cutoffs of store_record: the minimum first, then the maximum,
    // which sees the replaced value.
    double truncated(double g) const;
    // False, with a message naming the setting, when resampling is on with
    // an interval that would never move on.
    bool resampling_interval_usable() const;
    // The boreholes extract visits, by BhId, with their Name and
    // TotalDepth: the first whose Name equals log name ignoring case, or
    // every enabled one, in the list's order. The list is not moved.
    std::vector<enabled_borehole> boreholes_to_extract() const;
    // The sample depths of one borehole: h, h + interval, ... while not
    // past the total depth (h = interval / 2), counted, not summed.
    std::vector<double> sample_depths(double total_depth) const;
    // The report: the titles (with include titles) and the lines of
    // values, joined by the delimiter character, each line ended by CR LF;
    // the reals in fixed notation with "." and the decimals. Written
    // through the safe file replacement; with edit file opened afterwards.
    bool write_report_file(const std::vector<std::string>& titles,
                           const std::vector<std::vector<double>>& rows) const;
    // The datasheet: 1000 rows and titles.size() + 1 columns, titles in
    // row 0 from column 1, the values from row 1 by format_real.
    void write_sheet(const std::vector<std::string>& titles, const std::vector<std::vector<double>>& rows) const;
    // The walk of extract: the status line, the refusal of the resampling
    // interval (false), then one call per borehole; the borehole list
    // keeps its current row.
    bool extract_boreholes(const std::string& kind, const std::function<void(const enabled_borehole& borehole)>& one);
    // write_report and write_datasheet: extract, the sheet or the report
    // of the rows, then the records released.
    bool write_output(bool to_sheet, const std::function<bool()>& extract, const std::vector<std::string>& titles,
                      const std::function<std::vector<std::vector<double>>()>& rows,
                      const std::function<void()>& release);

private:
    run_context* context_;
};

class idata_handler_object : public track_handler_fields {
public:
    // Reads the IDATA_EXPORT keys and reports through the program's
    // context.
    idata_handler_object();
    idata_handler_object(const track_export_options& options, run_context& context);

    // Builds the records of the current fields; false (no records) when
    // the resampling interval is refused.
    bool extract();
    // extract, then the report file or the datasheet; the records are
    // released afterwards.
    bool write_report();
    bool write_datasheet();

    std::vector<interval_record> records;
    interval_record current_record{};

    // Internal steps, reachable for the striplog columns and the tests.
    void extract_borehole(int64_t bh_id, double total_depth);
    void store_record(interval_record r);
    // Inverse-distance weights 1 / d^2 (0 counting as 1e-6) over every
    // source interval's mid depth; no source: no record.
    void resample_weighted(const std::vector<interval_record>& source, double total_depth, TWorm& path);
    // The first source interval with Depth1 <= p <= Depth2; none: no record.
    void resample_containing(const std::vector<interval_record>& source, double total_depth, TWorm& path);

private:
    std::vector<std::vector<double>> value_rows() const;
    std::vector<std::string> titles() const;
};

class pdata_handler_object : public track_handler_fields {
public:
    // Reads the PDATA_EXPORT keys and reports through the program's
    // context.
    pdata_handler_object();
    pdata_handler_object(const track_export_options& options, run_context& context);

    bool extract();
    bool write_report();
    bool write_datasheet();

    std::vector<point_record> records;
    point_record current_record{};

    void extract_borehole(int64_t bh_id, double total_depth);
    void store_record(point_record r);
    // Inverse-distance weights over every source point's depth.
    void resample_weighted(const std::vector<point_record>& source, double total_depth, TWorm& path);
    // The source point with the smallest |p - Depth|; on a tie the earlier.
    void resample_nearest(const std::vector<point_record>& source, double total_depth, TWorm& path);

private:
    std::vector<std::vector<double>> value_rows() const;
};

// The weighted mean of the values by 1 / d^2 of their depths' distances
// to the sample depth, a d^2 of exactly 0 counting as 1e-6; false without
// values.
bool inverse_square_mean(const std::vector<double>& depths, const std::vector<double>& values, double at,
                         double& mean);
