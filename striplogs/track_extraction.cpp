#include "striplogs/track_extraction.h"

#include <cmath>
#include <functional>
#include <memory>
#include <stdexcept>

#include "boreholedb/borehole_path.h"
#include "boreholedb/data_module.h"
#include "core/datasheet_grid.h"
#include "core/error_report.h"
#include "core/message_box.h"
#include "core/number_text.h"
#include "core/settings_store.h"
#include "core/status.h"
#include "core/utilities_datasheet.h"
#include "gridding/grid_dimensions.h"
#include "gridtools/export_file.h"
#include "gridtools/sheet_access.h"
#include "platform/record_set.h"
#include "platform/safe_file_write.h"

namespace {

// Keeps the borehole list's current row over an extraction: the paths
// are built by locating each borehole in the list.
class borehole_list_kept {
public:
    borehole_list_kept()
    {
        if (dm && dm->qLocation.active() && dm->qLocation.row_index() >= 0) {
            kept_ = true;
            bookmark_ = dm->qLocation.bookmark();
        }
    }
    ~borehole_list_kept()
    {
        if (kept_ && dm && dm->qLocation.active()) dm->qLocation.goto_bookmark(bookmark_);
    }
    borehole_list_kept(const borehole_list_kept&) = delete;
    borehole_list_kept& operator=(const borehole_list_kept&) = delete;

private:
    bool kept_ = false;
    int64_t bookmark_ = 0;
};

} // namespace

track_handler_fields::track_handler_fields(const std::string& s, bool with_verbose, int32_t size)
{
    single_log = read_setting_boolean(s, "SINGLE_LOG");
    log_name = read_setting_string(s, "LOG_NAME");
    track = read_setting_integer(s, "TRACK");
    resample = read_setting_boolean(s, "RESAMPLE");
    resample_interval = read_setting_real(s, "RESAMPLE_INTERVAL");
    weighted_average = read_setting_boolean(s, "WEIGHTED_AVERAGE");
    filter_data = read_setting_boolean(s, "FILTER_DATA");
    filter_x = read_setting_boolean(s, "FILTER_X");
    x_min = read_setting_real(s, "X_MIN_FILTER");
    x_max = read_setting_real(s, "X_MAX_FILTER");
    filter_y = read_setting_boolean(s, "FILTER_Y");
    y_min = read_setting_real(s, "Y_MIN_FILTER");
    y_max = read_setting_real(s, "Y_MAX_FILTER");
    filter_z = read_setting_boolean(s, "FILTER_Z");
    z_min = read_setting_real(s, "Z_MIN_FILTER");
    z_max = read_setting_real(s, "Z_MAX_FILTER");
    filter_g = read_setting_boolean(s, "FILTER_G");
    g_min = read_setting_real(s, "G_MIN_FILTER");
    g_max = read_setting_real(s, "G_MAX_FILTER");
    truncate_data = read_setting_boolean(s, "TRUNCATE_DATA");
    minimum_filter = read_setting_boolean(s, "MINIMUM_FILTER");
    minimum_cutoff = read_setting_real(s, "MINIMUM_CUTOFF");
    minimum_replacement = read_setting_real(s, "MINIMUM_REPLACEMENT");
    maximum_filter = read_setting_boolean(s, "MAXIMUM_FILTER");
    maximum_cutoff = read_setting_real(s, "MAXIMUM_CUTOFF");
    maximum_replacement = read_setting_real(s, "MAXIMUM_REPLACEMENT");
    if (with_verbose) verbose = read_setting_boolean(s, "VERBOSE");
    decimals = read_setting_integer(s, "DECIMALS");
    output_type = read_setting_integer(s, "OUTPUT_TYPE");
    report_name = read_setting_string(s, "REPORT_NAME");
    delimiter = read_setting_integer(s, "DELIMITER");
    include_titles = read_setting_boolean(s, "INCLUDE_TITLES");
    edit_file = read_setting_boolean(s, "EDIT_FILE");
    grid = &utilities_datasheet();
    record_size = size;
}

bool track_handler_fields::in_windows(double x, double y, double z, double g) const
{
    if (!filter_data) return true;
    const auto inside = [](bool on, double v, double lo, double hi) { return !on || (lo <= v && v <= hi); };
    return inside(filter_x, x, x_min, x_max) && inside(filter_y, y, y_min, y_max) && inside(filter_z, z, z_min, z_max) &&
           inside(filter_g, g, g_min, g_max);
}

double track_handler_fields::truncated(double g) const
{
    if (!truncate_data) return g;
    if (minimum_filter && g < minimum_cutoff) g = minimum_replacement;
    if (maximum_filter && g > maximum_cutoff) g = maximum_replacement;
    return g;
}

bool track_handler_fields::resampling_interval_usable() const
{
    if (!resample || resample_interval > 0) return true;
    message_box(dialog_kind::error, "The resampling interval (RESAMPLE_INTERVAL) must be greater than zero.");
    return false;
}

std::vector<enabled_borehole> track_handler_fields::boreholes_to_extract() const
{
    std::vector<enabled_borehole> list = listed_boreholes();
    if (single_log) {
        for (const enabled_borehole& b : list)
            if (same_text_ci(b.name, log_name)) return {b};
        return {};
    }
    std::erase_if(list, [](const enabled_borehole& b) { return !b.enabled; });
    return list;
}

std::vector<double> track_handler_fields::sample_depths(double total_depth) const
{
    std::vector<double> depths;
    const double h = resample_interval / 2;
    for (int64_t n = 0;; ++n) {
        const double p = h + double(n) * resample_interval;
        if (!(p <= total_depth)) break;
        depths.push_back(p);
    }
    return depths;
}

bool track_handler_fields::extract_boreholes(const std::string& kind,
                                             const std::function<void(const enabled_borehole& borehole)>& one)
{
    status_message("Extracting " + kind + " for track # " + int_to_text(track));
    if (!resampling_interval_usable()) return false;
    const borehole_list_kept kept;
    for (const enabled_borehole& b : boreholes_to_extract()) one(b);
    return true;
}

bool track_handler_fields::write_output(bool to_sheet, const std::function<bool()>& extract,
                                        const std::vector<std::string>& titles,
                                        const std::function<std::vector<std::vector<double>>()>& rows,
                                        const std::function<void()>& release)
{
    if (!extract()) return false;
    bool written = true;
    if (to_sheet)
        write_sheet(titles, rows());
    else
        written = write_report_file(titles, rows());
    release();
    status_done();
    return written;
}

namespace {

// The field separator: the character of the code (codes 128 to 255 as
// their Latin-1 characters in UTF-8); a code outside 1 to 255 is a TAB.
std::string delimiter_text(int32_t code)
{
    if (code < 1 || code > 255) code = 9;
    if (code < 128) return std::string(1, char(code));
    return {char(0xC0 | (code >> 6)), char(0x80 | (code & 0x3F))};
}

} // namespace

bool track_handler_fields::write_report_file(const std::vector<std::string>& titles,
                                             const std::vector<std::vector<double>>& rows) const
{
    const std::string separator = delimiter_text(delimiter);
    std::string text;
    if (include_titles) {
        for (size_t c = 0; c < titles.size(); ++c) text += (c ? separator : "") + titles[c];
        text += "\r\n";
    }
    for (const std::vector<double>& row : rows) {
        for (size_t c = 0; c < row.size(); ++c) text += (c ? separator : "") + export_fixed(row[c], decimals);
        text += "\r\n";
    }
    if (const std::string failure = write_file_safely(report_name, text); !failure.empty()) {
        message_box(dialog_kind::error, "Unable to create " + report_name + ": " + failure);
        return false;
    }
    if (edit_file && gridding_hooks().open_document) gridding_hooks().open_document(report_name);
    return true;
}

void track_handler_fields::write_sheet(const std::vector<std::string>& titles,
                                       const std::vector<std::vector<double>>& rows) const
{
    datasheet_grid& sheet = *grid;
    sheet.SetRowCount(1000);
    sheet.SetColCount(int(titles.size()) + 1);
    for (size_t c = 0; c < titles.size(); ++c) sheet.SetCell(int(c) + 1, 0, titles[c]);
    int row = 1;
    for (const std::vector<double>& values : rows) {
        for (size_t c = 0; c < values.size(); ++c) write_sheet_cell(sheet, int(c) + 1, row, format_real(decimals, values[c]));
        ++row;
    }
    mark_sheet_changed(sheet);
}

bool inverse_square_mean(const std::vector<double>& depths, const std::vector<double>& values, double at,
                         double& mean)
{
    if (depths.empty()) return false;
    double weighted = 0, weights = 0;
    for (size_t k = 0; k < depths.size(); ++k) {
        const double d2 = (at - depths[k]) * (at - depths[k]);
        const double w = 1 / (d2 == 0 ? 1e-6 : d2);
        weighted += values[k] * w;
        weights += w;
    }
    mean = weighted / weights;
    return true;
}

namespace {

// Runs one borehole's extraction with its path; a borehole whose path
// cannot be built is passed over with a status warning. The path and the
// query are released also when the run is interrupted.
template <class Visit>
void with_borehole_path(int64_t bh_id, Visit visit)
{
    if (!dm) return;
    std::unique_ptr<TWorm> path;
    try {
        path = CreateBoreholePath(*dm, bh_id);
    } catch (const std::runtime_error& e) {
        status_message(std::string("Warning: ") + e.what());
        return;
    }
    visit(*path);
}

TPathStation station_at(TWorm& path, double depth)
{
    TPathStation at;
    path.PositionAtDepth(at, depth);
    return at;
}

interval_record interval_at(TWorm& path, double depth1, double depth2, double g)
{
    const TPathStation a = station_at(path, depth1), b = station_at(path, depth2);
    return {depth1, a.X, a.Y, a.Z, depth2, b.X, b.Y, b.Z, (depth1 + depth2) / 2, (a.X + b.X) / 2, (a.Y + b.Y) / 2,
            (a.Z + b.Z) / 2, g};
}

// A resampled interval around the sample depth p: its ends at p - h and
// p + h, its middle the path position at p.
interval_record sample_interval_at(TWorm& path, double p, double h, double g)
{
    interval_record r = interval_at(path, p - h, p + h, g);
    const TPathStation m = station_at(path, p);
    r.mid_depth = p, r.xm = m.X, r.ym = m.Y, r.zm = m.Z;
    return r;
}

} // namespace

// ---- I-Data ----

idata_handler_object::idata_handler_object() : track_handler_fields("IDATA_EXPORT", true, 104) {}

bool idata_handler_object::extract()
{
    records.clear();
    const bool done = extract_boreholes("I-Data", [this](const enabled_borehole& b) { extract_borehole(b.id, b.total_depth); });
    count = int32_t(records.size());
    return done;
}

void idata_handler_object::extract_borehole(int64_t bh_id, double total_depth)
{
    with_borehole_path(bh_id, [&](TWorm& path) {
        std::vector<interval_record> source;
        {
            const std::unique_ptr<db_record_set> rows = dm->OpenIntervalValues(bh_id, track);
            if (!rows) return;
            for (rows->first(); !rows->eof(); rows->next()) {
                const db_field value = rows->field("Value"), d1 = rows->field("Depth1"), d2 = rows->field("Depth2");
                if (value.is_null() || d1.is_null() || d2.is_null()) continue;
                source.push_back(interval_at(path, d1.as_real(), d2.as_real(), value.as_real()));
            }
        }
        if (!resample)
            for (const interval_record& r : source) store_record(r);
        else if (weighted_average)
            resample_weighted(source, total_depth, path);
        else
            resample_containing(source, total_depth, path);
    });
}

void idata_handler_object::store_record(interval_record r)
{
    if (!in_windows(r.xm, r.ym, r.zm, r.g)) return;
    r.g = truncated(r.g);
    records.push_back(r);
}

void idata_handler_object::resample_weighted(const std::vector<interval_record>& source, double total_depth,
                                             TWorm& path)
{
    std::vector<double> depths, values;
    for (const interval_record& r : source) depths.push_back(r.mid_depth), values.push_back(r.g);
    const double h = resample_interval / 2;
    for (const double p : sample_depths(total_depth)) {
        double g = 0;
        if (!inverse_square_mean(depths, values, p, g)) continue;
        store_record(sample_interval_at(path, p, h, g));
    }
}

void idata_handler_object::resample_containing(const std::vector<interval_record>& source, double total_depth,
                                               TWorm& path)
{
    const double h = resample_interval / 2;
    for (const double p : sample_depths(total_depth))
        for (const interval_record& s : source)
            if (s.depth1 <= p && p <= s.depth2) {
                store_record(sample_interval_at(path, p, h, s.g));
                break;
            }
}

std::vector<std::string> idata_handler_object::titles() const
{
    if (verbose) return {"X1", "Y1", "Z1", "X2", "Y2", "Z2", "G"};
    return {"X", "Y", "Z", "G"};
}

std::vector<std::vector<double>> idata_handler_object::value_rows() const
{
    std::vector<std::vector<double>> rows;
    rows.reserve(records.size());
    for (const interval_record& r : records)
        rows.push_back(verbose ? std::vector<double>{r.x1, r.y1, r.z1, r.x2, r.y2, r.z2, r.g}
                               : std::vector<double>{r.xm, r.ym, r.zm, r.g});
    return rows;
}

bool idata_handler_object::write_report()
{
    status_message("Creating " + report_name);
    return write_output(false, [this] { return extract(); }, titles(), [this] { return value_rows(); },
                        [this] { records.clear(); });
}

bool idata_handler_object::write_datasheet()
{
    return write_output(true, [this] { return extract(); }, titles(), [this] { return value_rows(); },
                        [this] { records.clear(); });
}

// ---- P-Data ----

pdata_handler_object::pdata_handler_object() : track_handler_fields("PDATA_EXPORT", false, 40) {}

bool pdata_handler_object::extract()
{
    records.clear();
    const bool done = extract_boreholes("P-Data", [this](const enabled_borehole& b) { extract_borehole(b.id, b.total_depth); });
    count = int32_t(records.size());
    return done;
}

void pdata_handler_object::extract_borehole(int64_t bh_id, double total_depth)
{
    with_borehole_path(bh_id, [&](TWorm& path) {
        std::vector<point_record> source;
        {
            const std::unique_ptr<db_record_set> rows = dm->OpenPointValues(bh_id, track);
            if (!rows) return;
            for (rows->first(); !rows->eof(); rows->next()) {
                const db_field value = rows->field("Value"), depth = rows->field("Depth");
                if (value.is_null() || depth.is_null()) continue;
                const TPathStation at = station_at(path, depth.as_real());
                source.push_back({depth.as_real(), at.X, at.Y, at.Z, value.as_real()});
            }
        }
        if (!resample)
            for (const point_record& r : source) store_record(r);
        else if (weighted_average)
            resample_weighted(source, total_depth, path);
        else
            resample_nearest(source, total_depth, path);
    });
}

void pdata_handler_object::store_record(point_record r)
{
    if (!in_windows(r.x, r.y, r.z, r.g)) return;
    r.g = truncated(r.g);
    records.push_back(r);
}

void pdata_handler_object::resample_weighted(const std::vector<point_record>& source, double total_depth,
                                             TWorm& path)
{
    std::vector<double> depths, values;
    for (const point_record& r : source) depths.push_back(r.depth), values.push_back(r.g);
    for (const double p : sample_depths(total_depth)) {
        double g = 0;
        if (!inverse_square_mean(depths, values, p, g)) continue;
        const TPathStation at = station_at(path, p);
        store_record({p, at.X, at.Y, at.Z, g});
    }
}

void pdata_handler_object::resample_nearest(const std::vector<point_record>& source, double total_depth,
                                            TWorm& path)
{
    for (const double p : sample_depths(total_depth)) {
        double nearest = 1e27;
        const point_record* found = nullptr;
        for (const point_record& s : source)
            if (std::abs(p - s.depth) < nearest) {
                nearest = std::abs(p - s.depth);
                found = &s;
            }
        if (!found) continue;
        const TPathStation at = station_at(path, p);
        store_record({p, at.X, at.Y, at.Z, found->g});
    }
}

std::vector<std::vector<double>> pdata_handler_object::value_rows() const
{
    std::vector<std::vector<double>> rows;
    rows.reserve(records.size());
    for (const point_record& r : records) rows.push_back({r.x, r.y, r.z, r.g});
    return rows;
}

bool pdata_handler_object::write_report()
{
    status_message("Creating " + report_name);
    return write_output(false, [this] { return extract(); }, {"X", "Y", "Z", "G"}, [this] { return value_rows(); },
                        [this] { records.clear(); });
}

bool pdata_handler_object::write_datasheet()
{
    return write_output(true, [this] { return extract(); }, {"X", "Y", "Z", "G"}, [this] { return value_rows(); },
                        [this] { records.clear(); });
}
