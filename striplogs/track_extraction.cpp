/*
 * Extracts one track of interval (I-Data) or point (P-Data) values from the chosen boreholes,
 * places each value in space along its hole's path and writes the rows to a text file or the
 * datasheet. Both handlers follow the shared steps of their base: write_output calls extract,
 * which visits the boreholes, reads the database rows and resamples them if asked. On the way in,
 * each record passes the filter windows first and the truncation second. The records are kept only
 * until the rows are written.
 */
#include "striplogs/track_extraction.h"

#include <cmath>
#include <functional>
#include <memory>
#include <stdexcept>

#include "boreholedb/borehole_path.h"
#include "boreholedb/data_module.h"
#include "commands/declared_options.h"
#include "core/datasheet_grid.h"
#include "core/error_report.h"
#include "core/number_text.h"
#include "core/run_context.h"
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
    // A list that is closed, or open without a current row, gives nothing to go back to; kept_
    // then stays false and the destructor leaves the list alone.
    borehole_list_kept()
    {
        if (dm && dm->qLocation.active() && dm->qLocation.row_index() >= 0) {
            kept_ = true;
            bookmark_ = dm->qLocation.bookmark();
        }
    }
    // Being a destructor, it also runs when an extraction throws. The list is tested again because
    // it may have been closed since the bookmark was taken.
    ~borehole_list_kept()
    {
        if (kept_ && dm && dm->qLocation.active()) dm->qLocation.goto_bookmark(bookmark_);
    }
    // A copy would move the list back a second time.
    borehole_list_kept(const borehole_list_kept&) = delete;
    borehole_list_kept& operator=(const borehole_list_kept&) = delete;

private:
    bool kept_ = false;
    int64_t bookmark_ = 0;
};

} // namespace

namespace {

using track_export_row = option_field<track_export_options>;
// The keys before VERBOSE, VERBOSE, and those after it.
constexpr track_export_row track_export_head_fields[] = {
    {"SINGLE_LOG", &track_export_options::single_log},
    {"LOG_NAME", &track_export_options::log_name},
    {"TRACK", &track_export_options::track},
    {"RESAMPLE", &track_export_options::resample},
    {"RESAMPLE_INTERVAL", &track_export_options::resample_interval},
    {"WEIGHTED_AVERAGE", &track_export_options::weighted_average},
    {"FILTER_DATA", &track_export_options::filter_data},
    {"FILTER_X", &track_export_options::filter_x},
    {"X_MIN_FILTER", &track_export_options::x_min},
    {"X_MAX_FILTER", &track_export_options::x_max},
    {"FILTER_Y", &track_export_options::filter_y},
    {"Y_MIN_FILTER", &track_export_options::y_min},
    {"Y_MAX_FILTER", &track_export_options::y_max},
    {"FILTER_Z", &track_export_options::filter_z},
    {"Z_MIN_FILTER", &track_export_options::z_min},
    {"Z_MAX_FILTER", &track_export_options::z_max},
    {"FILTER_G", &track_export_options::filter_g},
    {"G_MIN_FILTER", &track_export_options::g_min},
    {"G_MAX_FILTER", &track_export_options::g_max},
    {"TRUNCATE_DATA", &track_export_options::truncate_data},
    {"MINIMUM_FILTER", &track_export_options::minimum_filter},
    {"MINIMUM_CUTOFF", &track_export_options::minimum_cutoff},
    {"MINIMUM_REPLACEMENT", &track_export_options::minimum_replacement},
    {"MAXIMUM_FILTER", &track_export_options::maximum_filter},
    {"MAXIMUM_CUTOFF", &track_export_options::maximum_cutoff},
    {"MAXIMUM_REPLACEMENT", &track_export_options::maximum_replacement},
};
// Apart from the others because only the IDATA_EXPORT section has this key.
constexpr track_export_row track_export_verbose_field[] = {{"VERBOSE", &track_export_options::verbose}};
constexpr track_export_row track_export_tail_fields[] = {
    {"DECIMALS", &track_export_options::decimals},
    {"OUTPUT_TYPE", &track_export_options::output_type},
    {"REPORT_NAME", &track_export_options::report_name},
    {"DELIMITER", &track_export_options::delimiter},
    {"INCLUDE_TITLES", &track_export_options::include_titles},
    {"EDIT_FILE", &track_export_options::edit_file},
};

// Declares the keys of both sections from the tables they are read with. PDATA_EXPORT goes without
// VERBOSE, so its reader has to pass false for with_verbose.
const option_table_registration track_export_tables("track export", [] {
    std::vector<declared_key> keys;
    append_declared_keys(keys, track_export_head_fields, "IDATA_EXPORT");
    append_declared_keys(keys, track_export_verbose_field, "IDATA_EXPORT");
    append_declared_keys(keys, track_export_tail_fields, "IDATA_EXPORT");
    append_declared_keys(keys, track_export_head_fields, "PDATA_EXPORT");
    append_declared_keys(keys, track_export_tail_fields, "PDATA_EXPORT");
    return keys;
});

track_export_options read_track_export_options(const std::string& section, bool with_verbose)
{
    track_export_options o;
    read_options(o, track_export_head_fields, section);
    if (with_verbose) read_options(o, track_export_verbose_field, section);
    read_options(o, track_export_tail_fields, section);
    return o;
}

} // namespace

track_export_options read_idata_export_options() { return read_track_export_options("IDATA_EXPORT", true); }
track_export_options read_pdata_export_options() { return read_track_export_options("PDATA_EXPORT", false); }

// The options are copied into the base part, so names such as track and filter_x below are the
// handler's own values. The context is kept by address and must outlive the handler.
track_handler_fields::track_handler_fields(const track_export_options& options, run_context& context, int32_t size)
    : track_export_options(options), context_(&context)
{
    grid = &utilities_datasheet();
    record_size = size;
}

// A window that is switched off lets everything through, and both bounds belong to the window: 100
// to 200 keeps 200. NaN fails any window that is on, and a minimum above its maximum keeps
// nothing.
bool track_handler_fields::in_windows(double x, double y, double z, double g) const
{
    if (!filter_data) return true;
    const auto inside = [](bool on, double v, double lo, double hi) { return !on || (lo <= v && v <= hi); };
    return inside(filter_x, x, x_min, x_max) && inside(filter_y, y, y_min, y_max) && inside(filter_z, z, z_min, z_max) &&
           inside(filter_g, g, g_min, g_max);
}

// The maximum is tested on the value the minimum step may just have replaced. With values below 0
// replaced by 500 and values above 100 replaced by 100, -5 becomes 500 and then 100. A value equal
// to a cutoff stays as it is.
double track_handler_fields::truncated(double g) const
{
    if (!truncate_data) return g;
    if (minimum_filter && g < minimum_cutoff) g = minimum_replacement;
    if (maximum_filter && g > maximum_cutoff) g = maximum_replacement;
    return g;
}

// Has to pass before sample_depths is used, whose loop would not end with an interval of zero.
// Without resampling the interval is not looked at.
bool track_handler_fields::resampling_interval_usable() const
{
    if (!resample || resample_interval > 0) return true;
    context_->error("The resampling interval (RESAMPLE_INTERVAL) must be greater than zero.");
    return false;
}

// In single-log mode the enabled flag is not asked: the first borehole whose name matches,
// whatever the case, is taken even if it is disabled. A name that is not found gives an empty
// list, and the extraction then succeeds with no records.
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

// The middles of consecutive intervals from the top of the hole: interval 3 and total depth 10
// give 1.5, 4.5 and 7.5, while 10.5 is too deep. Each is worked out from n, so rounding does not
// add up.
std::vector<double> track_handler_fields::sample_depths(double total_depth) const
{
    std::vector<double> depths;
    const double h = resample_interval / 2;
    for (int64_t n = 0;; ++n) {
        const double p = h + double(n) * resample_interval;
        // The negated form also stops at once when the total depth is NaN.
        if (!(p <= total_depth)) break;
        depths.push_back(p);
    }
    return depths;
}

// Checks the interval before any borehole is touched; an unusable one is the only case that
// returns false.
bool track_handler_fields::extract_boreholes(const std::string& kind,
                                             const std::function<void(const enabled_borehole& borehole)>& one)
{
    context_->status("Extracting " + kind + " for track # " + int_to_text(track));
    if (!resampling_interval_usable()) return false;
    // Has to live to the end of the method, since its destructor puts the list back on its row.
    const borehole_list_kept kept;
    for (const enabled_borehole& b : boreholes_to_extract()) one(b);
    return true;
}

// The rows come as a function because the records do not exist until extract has run. If that
// fails, neither the file nor the sheet is touched. The records are released whether or not the
// file could be written.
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
    return written;
}

namespace {

// The field separator: the character of the code (codes 128 to 255 as
// their Latin-1 characters in UTF-8); a code outside 1 to 255 is a TAB.
std::string delimiter_text(int32_t code)
{
    if (code < 1 || code > 255) code = 9;
    if (code < 128) return std::string(1, char(code));
    // The two-byte UTF-8 form: code 167 (0xA7) gives 0xC0 | 2 = 0xC2 and 0x80 | 0x27 = 0xA7.
    return {char(0xC0 | (code >> 6)), char(0x80 | (code & 0x3F))};
}

} // namespace

// Puts the whole text together in memory and writes it in one call, so a failure is reported once,
// with the reason that call returns.
bool track_handler_fields::write_report_file(const std::vector<std::string>& titles,
                                             const std::vector<std::vector<double>>& rows) const
{
    const std::string separator = delimiter_text(delimiter);
    std::string text;
    if (include_titles) {
        // The separator goes before each title but the first, so none is left at the end of the
        // line; the rows below do the same.
        for (size_t c = 0; c < titles.size(); ++c) text += (c ? separator : "") + titles[c];
        text += "\r\n";
    }
    for (const std::vector<double>& row : rows) {
        for (size_t c = 0; c < row.size(); ++c) text += (c ? separator : "") + export_fixed(row[c], decimals);
        text += "\r\n";
    }
    if (const std::string failure = write_file_safely(report_name, text); !failure.empty()) {
        context_->error("Unable to create " + report_name + ": " + failure);
        return false;
    }
    // Reached only after a successful write, and the hook may be unset.
    if (edit_file && gridding_hooks().open_document) gridding_hooks().open_document(report_name);
    return true;
}

void track_handler_fields::write_sheet(const std::vector<std::string>& titles,
                                       const std::vector<std::vector<double>>& rows) const
{
    datasheet_grid& sheet = *grid;
    sheet.SetRowCount(1000);
    // One more than the titles because column 0 is not written: titles go to row 0 and values to
    // row 1 onwards, both from column 1.
    sheet.SetColCount(int(titles.size()) + 1);
    for (size_t c = 0; c < titles.size(); ++c) sheet.SetCell(int(c) + 1, 0, titles[c]);
    int row = 1;
    for (const std::vector<double>& values : rows) {
        for (size_t c = 0; c < values.size(); ++c) write_sheet_cell(sheet, int(c) + 1, row, format_real(decimals, values[c]));
        ++row;
    }
    mark_sheet_changed(sheet);
}

// A mean in which each value weighs 1 / distance squared. Depths 10 and 20 with values 1 and 5,
// asked at 12, weigh 1/4 and 1/64 and give about 1.24. Both lists must be equally long; for empty
// ones the result is false and mean is left alone.
bool inverse_square_mean(const std::vector<double>& depths, const std::vector<double>& values, double at,
                         double& mean)
{
    if (depths.empty()) return false;
    double weighted = 0, weights = 0;
    for (size_t k = 0; k < depths.size(); ++k) {
        const double d2 = (at - depths[k]) * (at - depths[k]);
        // A value exactly at the depth would divide by zero; it gets the weight 1000000 instead,
        // which outweighs distant values without shutting them out.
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
void with_borehole_path(int64_t bh_id, run_context& context, Visit visit)
{
    if (!dm) return;
    std::unique_ptr<TWorm> path;
    // Only the building of the path is inside the try, so an error raised by visit is not taken
    // for a path that cannot be built.
    try {
        path = CreateBoreholePath(*dm, bh_id);
    } catch (const std::runtime_error& e) {
        context.status(std::string("Warning: ") + e.what());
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

// The middle is halfway between the two end positions, so on a curved hole it lies on the chord
// and not on the path. The values are listed in the member order of interval_record.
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
    // Replaces the chord middle from interval_at with the true path position.
    r.mid_depth = p, r.xm = m.X, r.ym = m.Y, r.zm = m.Z;
    return r;
}

} // namespace

// ---- I-Data ----

idata_handler_object::idata_handler_object() : idata_handler_object(read_idata_export_options(), program_run_context()) {}

// 104 is the size of one record: interval_at fills 13 values of 8 bytes.
idata_handler_object::idata_handler_object(const track_export_options& options, run_context& context)
    : track_handler_fields(options, context, 104)
{
}

bool idata_handler_object::extract()
{
    // Without this a second extraction would add to the first.
    records.clear();
    const bool done = extract_boreholes("I-Data", [this](const enabled_borehole& b) { extract_borehole(b.id, b.total_depth); });
    // Taken here because write_output empties the records later; count still tells how many there
    // were.
    count = int32_t(records.size());
    return done;
}

// Reads all of the hole's intervals before resampling, since a sample may draw on any of them. A
// return inside the function given to with_borehole_path ends this borehole only.
void idata_handler_object::extract_borehole(int64_t bh_id, double total_depth)
{
    with_borehole_path(bh_id, context(), [&](TWorm& path) {
        std::vector<interval_record> source;
        {
            const std::unique_ptr<db_record_set> rows = dm->OpenIntervalValues(bh_id, track);
            if (!rows) return;
            for (rows->first(); !rows->eof(); rows->next()) {
                const db_field value = rows->field("Value"), d1 = rows->field("Depth1"), d2 = rows->field("Depth2");
                // A row needs its value and both depths to be placed; a null in one of them drops
                // the row, while a value of zero is kept.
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

// Takes the record by value so that the source list, which several samples may use, is not
// changed.
void idata_handler_object::store_record(interval_record r)
{
    // The windows look at the middle position and at the value before truncation, so a replacement
    // value may lie outside the G window.
    if (!in_windows(r.xm, r.ym, r.zm, r.g)) return;
    r.g = truncated(r.g);
    records.push_back(r);
}

// Each interval counts as a point at its middle depth, and all intervals of the hole have a share
// in every sample, however far away they are.
void idata_handler_object::resample_weighted(const std::vector<interval_record>& source, double total_depth,
                                             TWorm& path)
{
    std::vector<double> depths, values;
    for (const interval_record& r : source) depths.push_back(r.mid_depth), values.push_back(r.g);
    const double h = resample_interval / 2;
    for (const double p : sample_depths(total_depth)) {
        double g = 0;
        // Happens when the hole has no source intervals; it then gets no samples.
        if (!inverse_square_mean(depths, values, p, g)) continue;
        store_record(sample_interval_at(path, p, h, g));
    }
}

// A sample takes the value of the interval it lies in, and a depth in a gap gives no record.
void idata_handler_object::resample_containing(const std::vector<interval_record>& source, double total_depth,
                                               TWorm& path)
{
    const double h = resample_interval / 2;
    for (const double p : sample_depths(total_depth))
        for (const interval_record& s : source)
            if (s.depth1 <= p && p <= s.depth2) {
                store_record(sample_interval_at(path, p, h, s.g));
                // The first match wins. Both ends belong to an interval, so of 0 to 10 and 10 to
                // 20 a sample at 10 takes the one listed first, and only one record is stored.
                break;
            }
}

// Has to match value_rows column for column: seven with verbose, for both ends, and four without,
// for the middle.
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

// extract refills the records each time, so a report does not depend on an earlier extraction.
bool idata_handler_object::write_report()
{
    context().status("Creating " + report_name);
    return write_output(false, [this] { return extract(); }, titles(), [this] { return value_rows(); },
                        [this] { records.clear(); });
}

bool idata_handler_object::write_datasheet()
{
    return write_output(true, [this] { return extract(); }, titles(), [this] { return value_rows(); },
                        [this] { records.clear(); });
}

// ---- P-Data ----

pdata_handler_object::pdata_handler_object() : pdata_handler_object(read_pdata_export_options(), program_run_context()) {}

// 40 is the size of one record: depth, x, y, z and value at 8 bytes each.
pdata_handler_object::pdata_handler_object(const track_export_options& options, run_context& context)
    : track_handler_fields(options, context, 40)
{
}

bool pdata_handler_object::extract()
{
    records.clear();
    const bool done = extract_boreholes("P-Data", [this](const enabled_borehole& b) { extract_borehole(b.id, b.total_depth); });
    count = int32_t(records.size());
    return done;
}

void pdata_handler_object::extract_borehole(int64_t bh_id, double total_depth)
{
    with_borehole_path(bh_id, context(), [&](TWorm& path) {
        std::vector<point_record> source;
        {
            const std::unique_ptr<db_record_set> rows = dm->OpenPointValues(bh_id, track);
            if (!rows) return;
            for (rows->first(); !rows->eof(); rows->next()) {
                const db_field value = rows->field("Value"), depth = rows->field("Depth");
                // A depth is needed to find the position on the path, so a row without one is
                // dropped just like a row without a value.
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
    // As for intervals, the value is tested as it was read and truncated afterwards.
    if (!in_windows(r.x, r.y, r.z, r.g)) return;
    r.g = truncated(r.g);
    records.push_back(r);
}

// Weighs by the measured depths of the points; the position comes from the path at the sample
// depth, not from the points.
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

// There is no limit on the distance: once the hole has a point, every sample depth gets a value.
void pdata_handler_object::resample_nearest(const std::vector<point_record>& source, double total_depth,
                                            TWorm& path)
{
    for (const double p : sample_depths(total_depth)) {
        // Larger than any real depth difference, so the first point compared replaces it.
        double nearest = 1e27;
        const point_record* found = nullptr;
        for (const point_record& s : source)
            if (std::abs(p - s.depth) < nearest) {
                nearest = std::abs(p - s.depth);
                // The pointer stays good because source is not changed while it is in use. The
                // strict comparison keeps the earlier of two equally near points: at 15, between
                // 10 and 20, the one listed first.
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
    // The depth is left out, to agree with the four titles that both writers pass.
    for (const point_record& r : records) rows.push_back({r.x, r.y, r.z, r.g});
    return rows;
}

bool pdata_handler_object::write_report()
{
    context().status("Creating " + report_name);
    return write_output(false, [this] { return extract(); }, {"X", "Y", "Z", "G"}, [this] { return value_rows(); },
                        [this] { records.clear(); });
}

bool pdata_handler_object::write_datasheet()
{
    return write_output(true, [this] { return extract(); }, {"X", "Y", "Z", "G"}, [this] { return value_rows(); },
                        [this] { records.clear(); });
}
