/*
 * Turns datasheet rows, text files and borehole records into arrays of points with the ranges of
 * their coordinates. The functions returning io_result do the extraction with the options and run
 * context they are given; the bool functions around them move the result into the caller's arrays
 * and report errors, and their shorter overloads read the options at the time of the call.
 * Database extractions walk the enabled boreholes, turn depths into positions along each path and,
 * for XYZG points, pass them through the filters of data_to_xyzg_object. They share the data
 * module dm and move its queries as they go.
 */
#include "striplogs/point_extractors.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <fstream>
#include <limits>
#include <map>
#include <tuple>
#include <stdexcept>
#include <sstream>
#include <vector>

#include <QDateTime>

#include "boreholedb/borehole_path.h"
#include "boreholedb/data_module.h"
#include "commands/declared_options.h"
#include "core/date_text.h"
#include "core/error_object.h"
#include "core/error_report.h"
#include "core/geometry.h"
#include "core/number_text.h"
#include "core/project_dimensions.h"
#include "core/run_context.h"
#include "gridding/control_points.h"
#include "gridding/solid_modelling.h"
#include "core/grid_object.h"
#include "platform/record_set.h"

namespace {

using range_filter_row = option_field<xyzg_range_filter>;
// The switch has a table of its own because it is read first and decides whether the limits are
// read.
constexpr range_filter_row range_switch_field[] = {{"FILTER", &xyzg_range_filter::filter}};
constexpr range_filter_row range_limit_fields[] = {
    {"X_FILTER", &xyzg_range_filter::x_filter}, {"Y_FILTER", &xyzg_range_filter::y_filter},
    {"Z_FILTER", &xyzg_range_filter::z_filter}, {"G_FILTER", &xyzg_range_filter::g_filter},
    {"X_MIN", &xyzg_range_filter::x_min},       {"X_MAX", &xyzg_range_filter::x_max},
    {"Y_MIN", &xyzg_range_filter::y_min},       {"Y_MAX", &xyzg_range_filter::y_max},
    {"Z_MIN", &xyzg_range_filter::z_min},       {"Z_MAX", &xyzg_range_filter::z_max},
    {"G_MIN", &xyzg_range_filter::g_min},       {"G_MAX", &xyzg_range_filter::g_max},
};
const char* const range_section = "XYZG_FILTER";

using filter_switch_row = option_field<xyzg_filter_options>;
// These rows carry their own section names, since one table spans several sections; the range
// tables above get theirs as an argument.
constexpr filter_switch_row filter_switch_fields[] = {
    {"DUPECHECK", "ACTIVE", &xyzg_filter_options::duplicate_check},
    {"SHOWFILTER", "ACTIVE", &xyzg_filter_options::show_filter},
    {"STRATABOUND", "IGNORE_POINTS", &xyzg_filter_options::ignore_points},
};
// Read only when IGNORE_POINTS is on.
constexpr filter_switch_row strata_switch_fields[] = {
    {"STRATABOUND", "UPPER_FILTER", &xyzg_filter_options::upper_filter},
    {"STRATABOUND", "LOWER_FILTER", &xyzg_filter_options::lower_filter},
};
// The two grid names have separate tables so that each is read only when its own filter is on.
constexpr filter_switch_row superface_field[] = {{"STRATABOUND", "SUPERFACE_GRID", &xyzg_filter_options::superface_grid}};
constexpr filter_switch_row subface_field[] = {{"STRATABOUND", "SUBFACE_GRID", &xyzg_filter_options::subface_grid}};

using aquifer_date_row = option_field<aquifer_date_options>;
// EXACT_DATE decides which of the others count: TARGET when it is on, MIN_DATE and MAX_DATE when
// it is off. water_points checks only those in use.
constexpr aquifer_date_row aquifer_date_fields[] = {
    {"AQ_DATES", "EXACT_DATE", &aquifer_date_options::exact_date},
    {"AQ_DATES", "TARGET", &aquifer_date_options::target},
    {"AQ_DATES", "MIN_DATE", &aquifer_date_options::min_date},
    {"AQ_DATES", "MAX_DATE", &aquifer_date_options::max_date},
};

// A namespace-scope object, so the registration happens during static initialisation. A table
// added above has to be appended here too, or its keys stay undeclared.
const option_table_registration point_extractor_tables("point extractors", [] {
    std::vector<declared_key> keys;
    append_declared_keys(keys, range_switch_field, range_section);
    append_declared_keys(keys, range_limit_fields, range_section);
    append_declared_keys(keys, filter_switch_fields);
    append_declared_keys(keys, strata_switch_fields);
    append_declared_keys(keys, superface_field);
    append_declared_keys(keys, subface_field);
    append_declared_keys(keys, aquifer_date_fields);
    return keys;
});

} // namespace

xyzg_range_filter read_xyzg_range_filter()
{
    xyzg_range_filter f;
    read_options(f, range_switch_field, range_section);
    // With the filter off the limits keep the defaults of the struct; rejects returns before it
    // looks at them.
    if (f.filter) read_options(f, range_limit_fields, range_section);
    return f;
}

// The steps run in this order because each tests a switch that an earlier step has read:
// IGNORE_POINTS, then the two surface filters, then the grid name of each.
xyzg_filter_options read_xyzg_filter_options()
{
    xyzg_filter_options o;
    o.range = read_xyzg_range_filter();
    read_options(o, filter_switch_fields);
    if (o.ignore_points) read_options(o, strata_switch_fields);
    if (o.upper_filter) read_options(o, superface_field);
    if (o.lower_filter) read_options(o, subface_field);
    return o;
}

aquifer_date_options read_aquifer_date_options() { return read_table(aquifer_date_fields); }

// One switched-on axis outside its limits is enough to reject the point. The limits themselves are
// inside: with X from 0 to 100, an x of 100 stays and 100.5 goes.
bool xyzg_range_filter::rejects(double x, double y, double z, double g) const
{
    if (!filter) return false;
    auto outside = [](bool on, double v, double lo, double hi) { return on && (v < lo || v > hi); };
    return outside(x_filter, x, x_min, x_max) || outside(y_filter, y, y_min, y_max) ||
           outside(z_filter, z, z_min, z_max) || outside(g_filter, g, g_min, g_max);
}

namespace {

// Appends the point and widens the ranges together, so that the ranges describe exactly the points
// in the list. Filters therefore have to run before this call.
void add_point(const xyzg_point& p, std::vector<xyzg_point>& points, xyzg_ranges& r)
{
    update_min_max(r.xmin, r.xmax, p.x);
    update_min_max(r.ymin, r.ymax, p.y);
    update_min_max(r.zmin, r.zmax, p.z);
    update_min_max(r.gmin, r.gmax, p.g);
    points.push_back(p);
}

// The loaders' failure: too few points (or an unreadable file).
io_error too_few_xyzg_points() { return {io_error_code::bad_value, error_screen_text(1060, "")}; }

// Closes the datasheet and text file loaders. One point or none is a failure, but the points found
// stay in the result beside the error.
io_result<xyzg_point_set> finish(xyzg_point_set&& found, bool from_sheet, run_context& context)
{
    found.points.shrink_to_fit();
    context.status(int_to_text_grouped(int64_t(found.points.size())) + " points loaded into memory.");
    if (found.points.size() > 1 && from_sheet) context.status("XYZG data has been extracted from spreadsheet.");
    // The set is moved into the result here, so the count below is taken from the result and no
    // longer from found.
    io_result<xyzg_point_set> out(std::move(found));
    if (out.value.points.size() <= 1) out.error = too_few_xyzg_points();
    return out;
}

} // namespace

// The sampling interval counts sheet rows, not usable points: an interval of 5 looks at rows 1, 6,
// 11 and so on, and a row that cannot be read is not replaced by the next one.
io_result<xyzg_point_set> xyzg_datasheet_points(const datasheet_cells& sheet, int x_column, int y_column,
                                                int z_column, int g_column, int sampling_interval,
                                                const xyzg_range_filter& filter, run_context& context)
{
    context.status("Scanning data grid to determine range of xyz data ...");
    xyzg_point_set found;
    // An interval of zero or less counts as 1; a step of zero would keep the loop on the same row.
    const int step = std::max(1, sampling_interval);
    // A sheet without a cell function ends the loop at once and so leads to the failure for too
    // few points.
    for (int row = 1; row < sheet.row_count && sheet.cell; row += step) {
        xyzg_point p{};
        // All four cells have to be numbers, so heading and half-filled rows drop out here without
        // a message.
        if (!parse_coordinate_text(sheet.cell(x_column, row), p.x) ||
            !parse_coordinate_text(sheet.cell(y_column, row), p.y) ||
            !parse_coordinate_text(sheet.cell(z_column, row), p.z) ||
            !parse_coordinate_text(sheet.cell(g_column, row), p.g))
            continue;
        if (filter.rejects(p.x, p.y, p.z, p.g)) continue;
        add_point(p, found.points, found.ranges);
    }
    return finish(std::move(found), true, context);
}

bool extract_xyzg_datasheet_points(const datasheet_cells& sheet, int x_column, int y_column, int z_column,
                                   int g_column, int sampling_interval, std::vector<xyzg_point>& points,
                                   xyzg_ranges& ranges, const xyzg_range_filter& filter, run_context& context)
{
    return hand_to_xyzg_points(
        xyzg_datasheet_points(sheet, x_column, y_column, z_column, g_column, sampling_interval, filter, context),
        points, ranges, context, true);
}

bool extract_xyzg_datasheet_points(const datasheet_cells& sheet, int x_column, int y_column, int z_column,
                                   int g_column, int sampling_interval, std::vector<xyzg_point>& points,
                                   xyzg_ranges& ranges)
{
    return extract_xyzg_datasheet_points(sheet, x_column, y_column, z_column, g_column, sampling_interval, points,
                                         ranges, read_xyzg_range_filter(), program_run_context());
}

// Column numbers count from 1. Delimiter kind 2 splits at spaces and every other kind at tabs.
io_result<xyzg_point_set> xyzg_ascii_points(const std::string& file, int x_column, int y_column, int z_column,
                                            int g_column, int delimiter_kind, int row_step,
                                            const xyzg_range_filter& filter, run_context& context)
{
    context.status("Loading " + file + " file into memory ...");
    xyzg_point_set found;
    // Opened in binary so that line ends arrive unchanged on every platform; the carriage return
    // of a CR LF pair is cut off below.
    std::ifstream in(file, std::ios::binary);
    // A file that cannot be opened gives the same failure as one with too few points.
    if (!in) return too_few_xyzg_points();
    std::vector<std::string> lines;
    // The whole file is read before parsing, so the number of lines is known for the progress.
    for (std::string line; std::getline(in, line);) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        lines.push_back(std::move(line));
    }
    context.status("Parsing " + int_to_text(int64_t(lines.size())) + " lines of text ...");
    context.status("Extracting XYZG data ...");
    // Fields after the last column wanted are not split off.
    const int last_field = std::max({x_column, y_column, z_column, g_column});
    const char separator = delimiter_kind == 2 ? ' ' : '\t';
    const size_t step = size_t(std::max(1, row_step));
    for (size_t n = 0; n < lines.size(); n += step) {
        std::string text = lines[n];
        trim_text(text);
        // Runs of spaces shrink to one, as in "1  2   3" becoming "1 2 3". Otherwise each extra
        // space would separate an empty field and shift the columns after it.
        if (delimiter_kind == 2) {
            std::string reduced;
            for (const char c : text)
                if (c != ' ' || reduced.empty() || reduced.back() != ' ') reduced += c;
            text = reduced;
        }
        double v[4] = {};
        bool read[4] = {};
        // Fields are numbered from 1, so a column number below 1 matches none, and no line then
        // yields a point.
        for (int field = 1; field <= last_field && !text.empty(); ++field) {
            std::string token;
            take_token(text, separator, token);
            const int columns[4] = {x_column, y_column, z_column, g_column};
            for (int k = 0; k < 4; ++k) {
                if (field != columns[k]) continue;
                // The numbers of a point file: the file form whatever
                // the locale.
                read[k] = read_file_coordinate(token, v[k]);
                break;
            }
        }
        // A line with too few fields leaves at least one of the read flags false and is passed
        // over.
        if (read[0] && read[1] && read[2] && read[3] && !filter.rejects(v[0], v[1], v[2], v[3]))
            add_point({v[0], v[1], v[2], v[3]}, found.points, found.ranges);
        if (!lines.empty()) context.progress(double(n) / double(lines.size()));
    }
    return finish(std::move(found), false, context);
}

bool extract_xyzg_ascii_points(const std::string& file, int x_column, int y_column, int z_column, int g_column,
                               int delimiter_kind, std::vector<xyzg_point>& points, xyzg_ranges& ranges, int row_step,
                               const xyzg_range_filter& filter, run_context& context)
{
    return hand_to_xyzg_points(
        xyzg_ascii_points(file, x_column, y_column, z_column, g_column, delimiter_kind, row_step, filter, context),
        points, ranges, context, true);
}

bool extract_xyzg_ascii_points(const std::string& file, int x_column, int y_column, int z_column, int g_column,
                               int delimiter_kind, std::vector<xyzg_point>& points, xyzg_ranges& ranges, int row_step)
{
    return extract_xyzg_ascii_points(file, x_column, y_column, z_column, g_column, delimiter_kind, points, ranges,
                                     row_step, read_xyzg_range_filter(), program_run_context());
}

// ---- Control points from the borehole database ----

data_to_xyzg_object::data_to_xyzg_object() : data_to_xyzg_object(read_xyzg_filter_options(), program_run_context())
{
}

// A strata filter takes effect only when IGNORE_POINTS is on as well. The context is kept by
// address and used again in the destructor, so it has to outlive this object.
data_to_xyzg_object::data_to_xyzg_object(const xyzg_filter_options& options, run_context& context)
    : range_filter(options.range), duplicate_check(options.duplicate_check), show_filter(options.show_filter),
      upper_filter(options.ignore_points && options.upper_filter),
      lower_filter(options.ignore_points && options.lower_filter), context_(&context)
{
    // A strata grid that does not load leaves its filter without nodes:
    // every lookup then reads 0.
    const auto load = [&context](const std::string& file) {
        auto g = std::make_unique<grid_object>();
        // A load error is reported but does not stop the construction. The grid object is kept, so
        // the strata test stays in force for the points that follow.
        context.error(g->load_from_file(file));
        return g;
    };
    if (upper_filter) upper_ = load(superface_grid = options.superface_grid);
    if (lower_filter) lower_ = load(subface_grid = options.subface_grid);
}

data_to_xyzg_object::~data_to_xyzg_object()
{
    // The summary comes at destruction, when the counts are final, and so also after an extraction
    // that failed. It uses the counters, because the points themselves may have been moved out by
    // then.
    if (show_filter) context_->inform(filter_summary());
}

namespace {

// Takes the single node at the column and row of the position, without interpolating between nodes
// here.
double strata_node(grid_object& g, double x, double y)
{
    return g.get_node(g.column_of_x(x), g.row_of_y(y));
}

} // namespace

// The filters run in the order strata, range, duplicates, and a rejected point counts only under
// the first that refuses it. Duplicates are sought among accepted points alone, so of two equal
// points the first one stays.
void data_to_xyzg_object::add_point(double x, double y, double z, double g, const std::string& borehole)
{
    // A point on the superface stays: with a node of 50, a z of 50 passes and 51 is rejected. The
    // negated form also rejects the point when the node is NaN.
    if (upper_ && !(strata_node(*upper_, x, y) >= z)) {
        ++strata_rejected;
        return;
    }
    // A point on the subface stays as well; only those below it are counted as rejected.
    if (lower_ && z < strata_node(*lower_, x, y)) {
        ++strata_rejected;
        return;
    }
    if (range_filter.rejects(x, y, z, g)) {
        ++range_rejected;
        return;
    }
    if (duplicate_check && is_duplicate(x, y, z)) {
        ++duplicates;
        context_->status("Duplicate Point Removed: Borehole ID = " + borehole);
        return;
    }
    ::add_point({x, y, z, g}, points, ranges);
    // This has to follow the append, since the index handed over is that of the last point in the
    // list.
    if (duplicate_check) remember(x, y, z, points.size() - 1);
    ++accepted;
}

namespace {

// Points closer than this are duplicates.
constexpr double duplicate_distance = 1e-6;
// The lookup's cells are four distances wide, so that the neighbourhood
// of a point (a little more than the distance either way, which no
// rounding can miss) touches one or two cells along each axis: on
// average 3.4 cells to look at rather than 27.
constexpr double duplicate_cell_size = 4 * duplicate_distance;
// The searched span is 2.02 distances wide in cells of 4, so it crosses a cell border in about
// half the cases: 1.505 cells per axis on average, and 1.505 cubed is the 3.4 given above.
constexpr double duplicate_reach = 1.01 * duplicate_distance;

// The floor keeps cells equally wide across zero: 0.00001 divided by the cell size is 2.5 and
// falls in cell 2, while -0.000001 gives -0.25 and falls in cell -1. Truncation would put -0.25 in
// cell 0.
int64_t duplicate_cell(double v)
{
    const double c = std::floor(v / duplicate_cell_size);
    // Converting a double outside the range of int64_t is undefined, so the ends are cut off
    // before the cast. The negated test catches NaN as well.
    if (!(c > -9e18)) return std::numeric_limits<int64_t>::min();
    if (c > 9e18) return std::numeric_limits<int64_t>::max();
    return int64_t(c);
}

} // namespace

namespace {

// The finaliser of splitmix64: every input bit moves every output bit.
uint64_t mix_bits(uint64_t h)
{
    h ^= h >> 30;
    h *= 0xBF58476D1CE4E5B9ULL;
    h ^= h >> 27;
    h *= 0x94D049BB133111EBULL;
    return h ^ (h >> 31);
}

} // namespace

size_t data_to_xyzg_object::cell_hash::operator()(const cell_key& c) const
{
    // Each coordinate is mixed in after the previous ones, so their order matters. A plain
    // exclusive or of the three would give (1, 2, 3) and (3, 2, 1) the same hash.
    return size_t(mix_bits(mix_bits(mix_bits(uint64_t(c.i)) ^ uint64_t(c.j)) ^ uint64_t(c.k)));
}

// Looks through the cells around the position and measures the distance to each point remembered
// there. It sees only points that went through remember.
bool data_to_xyzg_object::is_duplicate(double x, double y, double z) const
{
    // For an x of 0.0000035 the span runs from 0.00000249 to 0.00000451, which is cells 0 and 1. A
    // neighbour just across the border at 0.000004 is found that way.
    const int64_t i0 = duplicate_cell(x - duplicate_reach), i1 = duplicate_cell(x + duplicate_reach);
    const int64_t j0 = duplicate_cell(y - duplicate_reach), j1 = duplicate_cell(y + duplicate_reach);
    const int64_t k0 = duplicate_cell(z - duplicate_reach), k1 = duplicate_cell(z + duplicate_reach);
    for (int64_t i = i0; i <= i1; ++i)
        for (int64_t j = j0; j <= j1; ++j)
            for (int64_t k = k0; k <= k1; ++k) {
                // A lookup with find adds no empty cells, which the const method could not do
                // anyway.
                const auto found = cells_.find({i, j, k});
                if (found == cells_.end()) continue;
                // The map gives the newest point of the cell, and next_in_cell_ leads from each
                // point to the one remembered before it, until no_point.
                for (size_t n = found->second; n != no_point; n = next_in_cell_[n]) {
                    const xyzg_point& p = points[n];
                    if (distance_3d({p.x, p.y, p.z}, {x, y, z}) < duplicate_distance) return true;
                }
            }
    return false;
}

// Files an accepted point under its cell. The points of a cell form a linked list of indices:
// cells_ holds its head, and next_in_cell_ runs parallel to points.
void data_to_xyzg_object::remember(double x, double y, double z, size_t index)
{
    if (next_in_cell_.size() <= index) next_in_cell_.resize(index + 1, no_point);
    // The index is stored only when the cell is new; otherwise slot refers to the existing head.
    const auto [slot, fresh] = cells_.try_emplace({duplicate_cell(x), duplicate_cell(y), duplicate_cell(z)}, index);
    if (!fresh) {
        // The old head has to be saved before it is overwritten, or the older points of the cell
        // would be lost. With points 3 and 8 in one cell, 8 links to 3 and becomes the head, so
        // the search visits 8, then 3.
        next_in_cell_[index] = slot->second;
        slot->second = index;
    }
}

// A filter's line appears only when that filter is on. Both strata surfaces share one count.
std::string data_to_xyzg_object::filter_summary() const
{
    std::string t = "Filter Results:\r\r   " + int_to_text_grouped(accepted) +
                    " points will be included in the subsequent computation.\r";
    if (range_filter.filter)
        t += "   " + int_to_text_grouped(range_rejected) + " points have been removed by the range filter.\r";
    if (upper_filter || lower_filter)
        t += "   " + int_to_text_grouped(strata_rejected) + " points have been removed by the strata filter.\r";
    if (duplicate_check)
        t += "   " + int_to_text_grouped(duplicates) + " points have been removed by the duplicate point filter.";
    return t;
}

std::vector<enabled_borehole> listed_boreholes()
{
    std::vector<enabled_borehole> list;
    // Without a data module or an open location query the list is empty, so callers have no
    // boreholes to walk.
    if (!dm || !dm->qLocation.active()) return list;
    db_record_set& q = dm->qLocation;
    // The query is shared and the loop below moves it, so its current row is kept as a bookmark
    // and restored afterwards. With no current row there is nothing to go back to.
    const bool positioned = q.row_index() >= 0;
    const int64_t current = positioned ? q.bookmark() : 0;
    for (q.first(); !q.eof(); q.next())
        list.push_back({q.field("BhId").as_integer(), q.field("Name").as_text(), q.field("TotalDepth").as_real(),
                        q.field("Enabled").as_boolean()});
    if (positioned) q.goto_bookmark(current);
    return list;
}

std::vector<enabled_borehole> enabled_boreholes()
{
    std::vector<enabled_borehole> list = listed_boreholes();
    std::erase_if(list, [](const enabled_borehole& b) { return !b.enabled; });
    return list;
}

void for_each_enabled_path(const std::function<void(const enabled_borehole& borehole, TWorm& path)>& visit,
                           bool announce, run_context& context)
{
    // The list is a finished copy before the first visit, so a visit may move the module's queries
    // without upsetting this loop.
    for (const enabled_borehole& b : enabled_boreholes()) {
        if (announce) context.status("Processing " + b.name + " ...");
        std::unique_ptr<TWorm> path;
        try {
            // Reading through dm is possible here because the list is empty when there is no
            // module.
            path = CreateBoreholePath(*dm, b.id);
        } catch (const std::runtime_error& e) {
            // A borehole whose path cannot be built is left out with a warning, and the walk goes
            // on to the next.
            context.status(std::string("Warning: ") + e.what());
            continue;
        }
        // The visit stands outside the try block, so an error thrown by it ends the whole walk
        // instead of skipping one borehole.
        visit(b, *path);
    }
}

void for_each_enabled_path(const std::function<void(const enabled_borehole& borehole, TWorm& path)>& visit,
                           bool announce)
{
    for_each_enabled_path(visit, announce, program_run_context());
}

namespace {

// The deepest depth a sampled extraction takes: ten thousand kilometres
// or miles, beyond any hole, in whatever unit the project keeps. A depth
// that is no finite number, or one far beyond any hole, would have the
// sampling run without end.
constexpr double most_sample_depth = 1e7;

// Throws, naming the borehole, when depth is no usable depth of kind
// ("a lithology depth") for an extraction of what ("lithology").
void require_sample_depth(const std::string& borehole, const std::string& kind, const std::string& what,
                          double depth)
{
    // NaN and infinity fail the first test. The limit applies to the size of the depth, so a
    // negative depth within it is accepted.
    if (std::isfinite(depth) && std::fabs(depth) <= most_sample_depth) return;
    throw std::runtime_error("Borehole " + borehole + " has " + kind + " of " + format_real_significant(8, depth) +
                             ", which is no usable depth (a finite number of at most " +
                             format_real_significant(8, most_sample_depth) + "); no " + what +
                             " points were extracted.");
}

// Runs an extraction over the database: a database error (or a stop)
// is the failure, with its text.
io_error walk_guarded(const std::function<void()>& walk)
{
    // Only runtime errors become a result. The std::invalid_argument of moment_of_date_text is a
    // logic error and passes through, so dates have to be checked before they are compared inside
    // a walk.
    try {
        walk();
        // The empty error stands for success; callers test it as a condition.
        return {};
    } catch (const std::runtime_error& e) {
        return {io_error_code::bad_value, e.what()};
    }
}

// The end of an XYZG extraction: none found is the failure none;
// otherwise the points, cut to their number, and their ranges.
io_result<xyzg_point_set> finish_xyzg_extraction(data_to_xyzg_object& found, const std::string& none)
{
    if (found.points.empty()) return io_error{io_error_code::not_found, none};
    found.points.shrink_to_fit();
    // The points are moved out while found still exists. Its destructor runs later, in the caller,
    // and shows the filter summary there.
    return xyzg_point_set{std::move(found.points), found.ranges};
}

// The same for the XYZ arrays.
template <class Set>
io_result<Set> finish_xyz_extraction(Set&& found, const std::string& none)
{
    if (found.points.empty()) return io_error{io_error_code::not_found, none};
    found.points.shrink_to_fit();
    // Callers pass a temporary or a moved set, which makes Set a plain type. The move is written
    // out because found is a named reference here and would otherwise be copied.
    return std::move(found);
}

void widen(point_extents& e, double x, double y, double z)
{
    update_min_max(e.xmin, e.xmax, x);
    update_min_max(e.ymin, e.ymax, y);
    update_min_max(e.zmin, e.zmax, z);
}

// Opens the module's query for each enabled borehole and hands its rows
// over one by one; afterwards the query shows the current borehole again.
// A database error is the failure.
io_error walk_borehole_rows(db_record_set& q, const std::function<void(const enabled_borehole&, TWorm&)>& row,
                            run_context& context)
{
    // The row function gets no row argument: it reads the fields of q itself, which this loop has
    // placed on the row. It therefore has to leave q where it is.
    const auto walk = [&] {
        for_each_enabled_path(
            [&](const enabled_borehole& b, TWorm& path) {
                // A borehole for which the query does not open adds no rows, and the walk
                // continues.
                if (!dm->OpenForBorehole(q, b.id)) return;
                for (q.first(); !q.eof(); q.next()) row(b, path);
            },
            false, context);
        dm->OpenForBorehole(q, -1);
    };
    return walk_guarded(walk);
}

} // namespace

namespace {

io_error unusable_resampling_interval()
{
    return {io_error_code::bad_value, "The resampling interval must be greater than zero."};
}

} // namespace

// Without resampling each interval gives one point at its middle; with resampling it gives one at
// each multiple of the interval that falls inside it, all with the same value.
io_result<xyzg_point_set> idata_points(int64_t track, bool resample, double resample_interval,
                                       const xyzg_filter_options& filters, run_context& context)
{
    data_to_xyzg_object points(filters, context);
    context.status("Loading geochem data into memory ...");
    // Resampling needs a step that moves on.
    if (resample && !(resample_interval > 0)) return unusable_resampling_interval();
    const auto visit = [&](const enabled_borehole& b, TWorm& path) {
        const std::unique_ptr<db_record_set> rows = dm->OpenIntervalValues(b.id, track);
        if (!rows) return;
        for (rows->first(); !rows->eof(); rows->next()) {
            const db_field value = rows->field("Value");
            // A row without a value gives no point, instead of one with a made-up number.
            if (value.is_null()) continue;
            const double g = value.as_real();
            const double depth1 = rows->field("Depth1").as_real(), depth2 = rows->field("Depth2").as_real();
            // The middle is taken between the positions of the two ends, not at the middle depth.
            // On a curved path this point can lie off the hole, unlike the lithology points.
            if (!resample) {
                TPathStation top, bottom;
                path.PositionAtDepth(top, depth1);
                path.PositionAtDepth(bottom, depth2);
                points.add_point((top.X + bottom.X) / 2, (top.Y + bottom.Y) / 2, (top.Z + bottom.Z) / 2, g, b.name);
                continue;
            }
            // These checks have to come before the sampling: a NaN depth makes the comparisons
            // that end the loop false. The exception ends the extraction for all boreholes.
            require_sample_depth(b.name, "a total depth", "i-data", b.total_depth);
            require_sample_depth(b.name, "an i-data depth", "i-data", depth1);
            require_sample_depth(b.name, "an i-data depth", "i-data", depth2);
            // The depths are multiples of the interval counted from the
            // collar (not summed, so that they do not drift), from the one
            // below the interval's top (the quotient may round up by one).
            const double first = std::max(0.0, std::floor(depth1 / resample_interval) - 1);
            // For an interval from 10 to 20 sampled every 3, counting starts at 2. Depths 6 and 9
            // are skipped, 12, 15 and 18 give points, and 21 ends the loop.
            for (int64_t n = int64_t(first);; ++n) {
                const double d = double(n) * resample_interval;
                // The top belongs to the interval and the base does not, so a sample at 20 between
                // intervals 10 to 20 and 20 to 30 is taken once, with the value of the second.
                if (d > b.total_depth || d >= depth2) break;
                // The stop request is looked at once in 65536 samples to keep the loop quick. The
                // exception becomes the failure text through walk_guarded.
                if (n % 65536 == 65535 && modelling_cancelled())
                    throw std::runtime_error("The i-data points were not extracted: the run was stopped.");
                if (d < depth1) continue;
                TPathStation at;
                path.PositionAtDepth(at, d);
                points.add_point(at.X, at.Y, at.Z, g, b.name);
            }
        }
    };
    if (io_error e = walk_guarded([&] { for_each_enabled_path(visit, true, context); })) return e;
    return finish_xyzg_extraction(points, "No points located for i-data ...");
}

namespace {

// The top and base stations of a stratigraphy or aquifer row as the
// point of a mode: 1 the depth of the top, 2 the elevation of the top, 3
// the elevation of the base, 4 the thickness at the top station. False
// when the mode needs a depth that is missing, or for another mode.
bool contact_point(TWorm& path, const db_field& depth1, const db_field& depth2, int mode, xyz_point& out)
{
    // A station is filled only when its depth is present, so each mode checks the depths it needs
    // before using them.
    TPathStation top, base;
    if (!depth1.is_null()) path.PositionAtDepth(top, depth1.as_real());
    if (!depth2.is_null()) path.PositionAtDepth(base, depth2.as_real());
    switch (mode) {
    case 1:
        if (depth1.is_null()) return false;
        // Mode 1 puts the depth itself in the Z place, not an elevation.
        out = {top.X, top.Y, depth1.as_real()};
        return true;
    case 2:
        if (depth1.is_null()) return false;
        out = {top.X, top.Y, top.Z};
        return true;
    case 3:
        if (depth2.is_null()) return false;
        out = {base.X, base.Y, base.Z};
        return true;
    case 4:
        if (depth1.is_null() || depth2.is_null()) return false;
        // The thickness is the difference in elevation, not the length along the hole: a top at 80
        // and a base at 65 give 15, however inclined the hole is.
        out = {top.X, top.Y, std::abs(top.Z - base.Z)};
        return true;
    default: return false;
    }
}

// The point of the query's current row in the mode, when it has one,
// into the set.
void add_contact_point(TWorm& path, db_record_set& q, int mode, xyz_point_set& found)
{
    xyz_point p;
    if (!contact_point(path, q.field("Depth1"), q.field("Depth2"), mode, p)) return;
    // The extents widen only for a point that is kept, so rows without the needed depth do not
    // affect them.
    widen(found.extents, p.x, p.y, p.z);
    found.points.push_back(p);
}

} // namespace

io_result<xyz_point_set> strat_points(int64_t unit, int mode, run_context& context)
{
    const char* words[] = {"??", "depth", "top", "base", "thickness"};
    const char* word = mode >= 1 && mode <= 4 ? words[mode] : words[0];
    context.status("Saving xyz points for Stratigraphy target = " + std::to_string(unit) + ", extracting " + word +
                   ". ");
    xyz_point_set found;
    if (dm) {
        db_record_set& q = dm->qStratValues;
        const auto row = [&](const enabled_borehole&, TWorm& path) {
            // The walk covers the borehole's rows of all units, and the unit wanted is picked out
            // here.
            if (q.field("StratTypeId").as_integer() == unit) add_contact_point(path, q, mode, found);
        };
        if (io_error e = walk_borehole_rows(q, row, context)) return e;
    }
    std::string name;
    // The unit's name is needed only for the failure text, so it is looked up only when nothing
    // was found.
    if (found.points.empty() && dm && dm->LocateStratType(unit)) name = dm->qStratTypeValues.field("Name").as_text();
    return finish_xyz_extraction(std::move(found), "No points located for " + name + " stratigraphy.");
}

io_result<xyzg_point_set> lith_points(bool resample, double resample_interval, const xyzg_filter_options& filters,
                                      run_context& context)
{
    // Declared outside the try block because the points are still needed after it.
    data_to_xyzg_object points(filters, context);
    context.status("Loading lithology data into memory ...");
    // Written as a negation so that a NaN interval is refused along with zero and negative ones.
    if (resample && !(resample_interval > 0)) return unusable_resampling_interval();
    struct lith_row {
        double depth1, depth2, g;
    };
    try {
        // Every lithology row of the project with its type's G-Value,
        // grouped by borehole.
        std::map<int64_t, std::vector<lith_row>> by_borehole;
        if (dm) {
            // One query serves all boreholes, and the map then gives each visit its own rows.
            const std::unique_ptr<db_record_set> rows = dm->OpenLithologyIntervals(-1);
            if (rows)
                for (rows->first(); !rows->eof(); rows->next())
                    by_borehole[rows->field("BhId").as_integer()].push_back(
                        {rows->field("Depth1").as_real(), rows->field("Depth2").as_real(),
                         rows->field("G-Value").as_real()});
        }
        // Zero without a data module or an open location query; the progress is then left out,
        // since it divides by this number.
        const int listed = dm && dm->qLocation.active() ? dm->qLocation.record_count() : 0;
        int visited = 0;
        for_each_enabled_path(
            [&](const enabled_borehole& b, TWorm& path) {
                ++visited;
                if (listed > 0) context.progress(double(visited) / double(listed));
                const auto found = by_borehole.find(b.id);
                if (found == by_borehole.end()) return;
                const std::vector<lith_row>& rows = found->second;
                // All rows of the borehole are checked before its first point is added, with or
                // without resampling. One unusable depth ends the whole extraction.
                for (const lith_row& r : rows)
                    for (const double depth : {r.depth1, r.depth2})
                        require_sample_depth(b.name, "a lithology depth", "lithology", depth);
                if (!resample) {
                    for (const lith_row& r : rows) {
                        TPathStation at;
                        // The middle depth is taken along the path, so the point lies on the hole
                        // even where it bends.
                        path.PositionAtDepth(at, (r.depth1 + r.depth2) / 2);
                        points.add_point(at.X, at.Y, at.Z, r.g, b.name);
                    }
                    return;
                }
                double bottom = 0;
                // Sampling ends at the deepest base among the rows and not at the hole's total
                // depth.
                for (const lith_row& r : rows) bottom = std::max(bottom, r.depth2);
                // Multiples of the interval, counted so that they do not drift.
                for (int64_t n = 0;; ++n) {
                    const double d = double(n) * resample_interval;
                    // The last depth is included: with a bottom of 10 and an interval of 5 the
                    // samples fall at 0, 5 and 10.
                    if (d > bottom) break;
                    if (n % 65536 == 65535) {
                        if (listed > 0) context.progress(double(visited) / double(listed));
                        if (modelling_cancelled())
                            throw std::runtime_error("The lithology points were not extracted: the run was stopped.");
                    }
                    // Both ends belong to a row, so a depth of 10 between rows 0 to 10 and 10 to
                    // 20 goes to whichever comes first in the query's order. Overlapping rows are
                    // settled the same way.
                    const auto r = std::find_if(rows.begin(), rows.end(),
                                                [d](const lith_row& x) { return x.depth1 <= d && d <= x.depth2; });
                    // A gap between rows gives no point but does not end the sampling, as deeper
                    // rows may follow.
                    if (r == rows.end()) continue;
                    TPathStation at;
                    path.PositionAtDepth(at, d);
                    points.add_point(at.X, at.Y, at.Z, r->g, b.name);
                }
            },
            false, context);
    } catch (const std::runtime_error& e) {
        return io_error{io_error_code::bad_value, e.what()};
    }
    return finish_xyzg_extraction(points, "No points located for lith data ...");
}

io_result<xyzg_point_set> pdata_points(int64_t track, const xyzg_filter_options& filters, run_context& context)
{
    data_to_xyzg_object points(filters, context);
    context.status("Loading elog data into memory ...");
    const auto visit = [&](const enabled_borehole& b, TWorm& path) {
        const std::unique_ptr<db_record_set> rows = dm->OpenPointValues(b.id, track);
        if (!rows) return;
        for (rows->first(); !rows->eof(); rows->next()) {
            const db_field value = rows->field("Value"), depth = rows->field("Depth");
            // A point needs both its value and its depth, so a row lacking either is passed over.
            if (value.is_null() || depth.is_null()) continue;
            TPathStation at;
            path.PositionAtDepth(at, depth.as_real());
            points.add_point(at.X, at.Y, at.Z, value.as_real(), b.name);
        }
    };
    if (io_error e = walk_guarded([&] { for_each_enabled_path(visit, true, context); })) return e;
    return finish_xyzg_extraction(points, "No points located for p-data ...");
}

namespace {

// The moment a date text denotes, as a day number (calendar arithmetic,
// so an ISO text and a locale text of the same day and time agree).
double moment_of_date_text(const std::string& text)
{
    QDateTime when;
    // Throws on a text that is no date, so callers that want a readable failure test the text with
    // read_date_time_text first.
    if (!read_date_time_text(text, when)) throw std::invalid_argument("\"" + text + "\" is not a date.");
    return date_time_to_days(when);
}

} // namespace

// Returns 1 when the first text is the later moment, -1 when it is the earlier and 0 when they are
// equal, whatever form each is written in.
int compare_date_texts(const std::string& a, const std::string& b)
{
    const double ta = moment_of_date_text(a), tb = moment_of_date_text(b);
    return ta == tb ? 0 : ta > tb ? 1 : -1;
}

bool date_text_in_range(const std::string& first, const std::string& second, const std::string& date)
{
    const double a = moment_of_date_text(first), b = moment_of_date_text(second), t = moment_of_date_text(date);
    // The two limits may come in either order, and both belong to the range.
    return std::min(a, b) <= t && t <= std::max(a, b);
}

io_result<xyz_point_set> water_points(int mode, const aquifer_date_options& dates, run_context& context)
{
    const bool exact = dates.exact_date;
    const std::string& target = dates.target;
    const std::string& min_date = dates.min_date;
    const std::string& max_date = dates.max_date;
    // A date in use that is no date stops here.
    for (const auto& [key, text] : {std::pair{"TARGET", &target}, std::pair{"MIN_DATE", &min_date},
                                    std::pair{"MAX_DATE", &max_date}}) {
        // With an exact date only TARGET passes this line; otherwise only MIN_DATE and MAX_DATE
        // do. A date that is not in use may therefore hold anything.
        if (exact != (std::string(key) == "TARGET")) continue;
        QDateTime when;
        if (!read_date_time_text(*text, when))
            return io_error{io_error_code::bad_value,
                            "The AQ_DATES " + std::string(key) + " value \"" + *text + "\" is not a date."};
    }
    xyz_point_set found;
    if (dm) {
        db_record_set& q = dm->qAquiferValues;
        const auto row = [&](const enabled_borehole& b, TWorm& path) {
            const std::string date = q.field("Date").as_text();
            QDateTime when;
            // A row with an unreadable date is passed over with a message. Without this test the
            // comparison below would throw and end the extraction.
            if (!read_date_time_text(date, when)) {
                context.status("Aquifer row of " + b.name + " without a readable date passed over.");
                return;
            }
            // An exact date has to be the same moment, time of day included.
            if (exact ? compare_date_texts(date, target) == 0 : date_text_in_range(min_date, max_date, date))
                add_contact_point(path, q, mode, found);
        };
        if (io_error e = walk_borehole_rows(q, row, context)) return e;
    }
    return finish_xyz_extraction(std::move(found), "No points located for \"" + target + "\" date.");
}

io_result<fracture_point_set> fracture_points_of_boreholes(run_context& context)
{
    fracture_point_set found;
    if (dm) {
        db_record_set& q = dm->qFractureValues;
        const auto row = [&](const enabled_borehole&, TWorm& path) {
            const db_field depth = q.field("Depth");
            // Without a depth the fracture has no place along the path, so the row is passed over.
            if (depth.is_null()) return;
            TPathStation at;
            path.PositionAtDepth(at, depth.as_real());
            widen(found.extents, at.X, at.Y, at.Z);
            // The values go in by position: the place first, then azimuth, inclination, radius and
            // aperture.
            found.points.push_back({at.X, at.Y, at.Z, q.field("Azimuth").as_real(), q.field("Inclination").as_real(),
                                       q.field("Radius").as_real(), q.field("Aperture").as_real()});
        };
        if (io_error e = walk_borehole_rows(q, row, context)) return e;
    }
    return finish_xyz_extraction(std::move(found), "No fractures in drill hole files.");
}

// ---- The points handed to the caller's arrays ----

bool hand_to_xyzg_points(io_result<xyzg_point_set>&& extracted, std::vector<xyzg_point>& points, xyzg_ranges& ranges,
                         run_context& context, bool clear_status)
{
    // Points and ranges go out before the error is looked at, so after a failure the caller holds
    // whatever was found, such as a single point. hand_xyzg_extraction differs in this.
    points = std::move(extracted.value.points);
    ranges = extracted.value.ranges;
    if (extracted.ok()) return true;
    context.error(extracted.error);
    if (clear_status) context.status("");
    return false;
}

namespace {

// A failure leaves the array empty; the extents go out only with points.
template <class Set, class Point>
bool hand_to_array(io_result<Set>&& extracted, std::vector<Point>& array, point_extents& extents,
                   run_context& context)
{
    // The array is replaced even on failure, so that no points of an earlier extraction remain in
    // it.
    array = std::move(extracted.value.points);
    if (!extracted.ok()) {
        context.error(extracted.error);
        return false;
    }
    extents = extracted.value.extents;
    return true;
}

// An XYZG extraction into the caller's points: a failure leaves them
// empty and the ranges as they were.
bool hand_xyzg_extraction(io_result<xyzg_point_set>&& extracted, std::vector<xyzg_point>& points,
                          xyzg_ranges& ranges, run_context& context)
{
    // The old points are cleared here, because the failed result is not moved over them.
    if (!extracted.ok()) {
        points.clear();
        context.error(extracted.error);
        return false;
    }
    points = std::move(extracted.value.points);
    ranges = extracted.value.ranges;
    return true;
}

} // namespace

// The points go into the shared control_points array and replace what it held, while the extents
// go back to the caller.
bool hand_to_control_points(io_result<xyz_point_set>&& extracted, point_extents& extents, run_context& context)
{
    return hand_to_array(std::move(extracted), control_points, extents, context);
}

bool hand_to_fracture_points(io_result<fracture_point_set>&& extracted, std::vector<fracture_point>& discs,
                             point_extents& extents, run_context& context)
{
    return hand_to_array(std::move(extracted), discs, extents, context);
}

bool extract_idata_points(int64_t track, std::vector<xyzg_point>& points, bool resample, double resample_interval,
                          xyzg_ranges& ranges, const xyzg_filter_options& filters, run_context& context)
{
    return hand_xyzg_extraction(idata_points(track, resample, resample_interval, filters, context), points, ranges,
                                context);
}

// The points do not come back through an argument: they are left in control_points, where the
// water points go as well, so a later extraction of either kind replaces them.
bool extract_strat_points(int64_t unit, int mode, point_extents& extents, run_context& context)
{
    return hand_to_control_points(strat_points(unit, mode, context), extents, context);
}

bool extract_lith_points(bool resample, double resample_interval, std::vector<xyzg_point>& points,
                         xyzg_ranges& ranges, const xyzg_filter_options& filters, run_context& context)
{
    return hand_xyzg_extraction(lith_points(resample, resample_interval, filters, context), points, ranges, context);
}

bool extract_pdata_points(int64_t track, std::vector<xyzg_point>& points, xyzg_ranges& ranges,
                          const xyzg_filter_options& filters, run_context& context)
{
    return hand_xyzg_extraction(pdata_points(track, filters, context), points, ranges, context);
}

bool extract_water_points(int mode, point_extents& extents, const aquifer_date_options& dates,
                          run_context& context)
{
    return hand_to_control_points(water_points(mode, dates, context), extents, context);
}

bool extract_fracture_points(std::vector<fracture_point>& discs, point_extents& extents, run_context& context)
{
    return hand_to_fracture_points(fracture_points_of_boreholes(context), discs, extents, context);
}

// ---- The extractors with their options read now ----

bool extract_idata_points(int64_t track, std::vector<xyzg_point>& points, bool resample, double resample_interval,
                          xyzg_ranges& ranges)
{
    // The filter options are read afresh at each call, so a change made between two extractions
    // takes effect in the second.
    return extract_idata_points(track, points, resample, resample_interval, ranges, read_xyzg_filter_options(),
                                program_run_context());
}

bool extract_strat_points(int64_t unit, int mode, point_extents& extents)
{
    return extract_strat_points(unit, mode, extents, program_run_context());
}

bool extract_lith_points(bool resample, double resample_interval, std::vector<xyzg_point>& points,
                         xyzg_ranges& ranges)
{
    return extract_lith_points(resample, resample_interval, points, ranges, read_xyzg_filter_options(),
                               program_run_context());
}

bool extract_pdata_points(int64_t track, std::vector<xyzg_point>& points, xyzg_ranges& ranges)
{
    return extract_pdata_points(track, points, ranges, read_xyzg_filter_options(), program_run_context());
}

bool extract_water_points(int mode, point_extents& extents)
{
    // The dates are read at this call and checked in water_points before any row is read.
    return extract_water_points(mode, extents, read_aquifer_date_options(), program_run_context());
}

bool extract_fracture_points(std::vector<fracture_point>& discs, point_extents& extents)
{
    return extract_fracture_points(discs, extents, program_run_context());
}
