/*
 * Carries control points from the database into text files or the datasheet, and passes XYZG
 * loading on to the extractors. The text exports share one path: an extractor gives the points,
 * export_lines formats them, write_export_file stores them, and the file is opened only after a
 * successful write. An extraction failure is told to the run context and does not stop the export,
 * so the returned error concerns the writing alone. The sheet export differs: it writes cells
 * while it walks the boreholes, reading through the shared data module dm, and returns grid and
 * database failures.
 */
#include "diagramprograms/point_exports.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "boreholedb/borehole_path.h"
#include "boreholedb/data_module.h"
#include "commands/declared_options.h"
#include "commands/program_routines.h"
#include "core/error_report.h"
#include "core/globals.h"
#include "core/number_text.h"
#include "core/run_context.h"
#include "striplogs/point_extractors.h"
#include "diagramprograms/point_export_options.h"
#include "diagramprograms/routine_ids.h"
#include "gridding/control_points.h"
#include "gridding/grid_dimensions.h"
#include "core/grid_object.h"
#include "gridtools/sheet_access.h"
#include "platform/record_set.h"
#include "platform/safe_file_write.h"

namespace {

// Writes the lines (each ended by CR LF) to a temporary name beside the
// file and renames it over the file, so that a failure keeps the old one.
io_error write_export_file(const std::string& file, const std::string& text)
{
    // The answer is a text, empty on success; otherwise it becomes the second half of the error
    // message.
    const std::string failure = write_file_safely(file, text);
    if (failure.empty()) return {};
    return {io_error_code::cannot_write, "Unable to create " + file + ". " + failure};
}

void open_export(const std::string& file)
{
    // The hook can be unset; then nothing is opened and no error is raised.
    if (gridding_hooks().open_document) gridding_hooks().open_document(file);
}

// The points' values as TAB-separated lines. A point holding a value that
// is not finite is left out (no reader takes "NAN" or "INF" for a number),
// and the log says how many were and which was the first.
template <class Point, class Values>
std::string export_lines(const std::vector<Point>& points, int decimals, const std::string& output_file,
                         run_context& context, Values values_of)
{
    // The first bad point is kept as a number counted from 1, hence k + 1. If the points at index
    // 2 and 6 are bad, the log says that 2 were left out, the first being point 3.
    std::string text;
    std::size_t left_out = 0, first_left_out = 0;
    for (std::size_t k = 0; k < points.size(); ++k) {
        // The lambda gives an array whose size sets the number of columns, so one loop serves both
        // the three-value and the four-value points.
        const auto values = values_of(points[k]);
        // One bad value drops the whole point; leaving out just that value would move the later
        // ones into the wrong columns.
        if (!std::all_of(values.begin(), values.end(), [](double v) { return std::isfinite(v); })) {
            if (left_out++ == 0) first_left_out = k + 1;
            continue;
        }
        // The TAB goes before each value but the first, so no line ends in one: 1, 2.5 and 3 with
        // two decimals give 1.00, 2.50 and 3.00 with two TABs between them.
        for (std::size_t i = 0; i < values.size(); ++i)
            text += (i > 0 ? "\t" : "") + format_file_fixed(decimals, values[i]);
        text += "\r\n";
    }
    if (left_out > 0)
        context.status(output_file + ": left out " + std::to_string(left_out) +
                       " point(s) holding a value that is not a number, the first being point " +
                       std::to_string(first_left_out) + ".");
    return text;
}

// The extracted points as x, y and z lines into the file; with view the
// file is opened afterwards. An extraction that found none has told why,
// and the file is written empty.
io_error write_xyz_points_file(const io_result<xyz_point_set>& extracted, const std::string& output_file,
                               int decimals, bool view, run_context& context)
{
    // There is no return after this: the value beside the error is used all the same, and an empty
    // set gives an empty text that replaces an earlier export.
    context.error(extracted.error);
    context.status("Creating " + output_file);
    const std::string text = export_lines(extracted.value.points, decimals, output_file, context,
                                          [](const xyz_point& p) { return std::array<double, 3>{p.x, p.y, p.z}; });
    const io_error written = write_export_file(output_file, text);
    // An io_error tests true when it holds a failure, so a file that could not be written is not
    // opened.
    if (!written && view) open_export(output_file);
    return written;
}

} // namespace

namespace binary_to_ascii_object {

// Takes the same steps as write_xyz_points_file, written out because these points carry a fourth
// value; a change to the order of steps there belongs here too.
io_error lith_to_text(bool resample, int decimals, double interval, const std::string& output_file, bool edit_file,
                      const xyzg_filter_options& filters, run_context& context)
{
    // No points: the reason is told and the file is written empty.
    const io_result<xyzg_point_set> extracted = lith_points(resample, interval, filters, context);
    context.error(extracted.error);
    context.status("Creating " + output_file);
    const std::string text = export_lines(extracted.value.points, decimals, output_file, context,
                                          [](const xyzg_point& p) {
                                              return std::array<double, 4>{p.x, p.y, p.z, p.g};
                                          });
    const io_error written = write_export_file(output_file, text);
    if (!written && edit_file) open_export(output_file);
    return written;
}

io_error strat_to_text(int64_t unit, int data_type, bool view, const std::string& output_file, int decimals,
                       run_context& context)
{
    // The points are extracted as an argument, hence before the callee's body runs, so what the
    // extraction reports comes ahead of the "Creating" status.
    return write_xyz_points_file(strat_points(unit, data_type, context), output_file, decimals, view, context);
}

} // namespace binary_to_ascii_object

namespace {

using lith_export_row = option_field<lith_export_options>;
// Each row names its own section, so the reading and the declaring below pass none.
constexpr lith_export_row lith_export_fields[] = {
    {"LITH_EXPORT", "REGULAR_INTERVALS", &lith_export_options::resample},
    {"LITH_EXPORT", "SAMPLE_INTERVAL", &lith_export_options::interval},
    {"LITH_EXPORT", "DECIMALS", &lith_export_options::decimals},
    {"LITH_EXPORT", "OUTPUT_FILE", &lith_export_options::file},
    {"LITH_EXPORT", "EDIT_FILE", &lith_export_options::edit_file},
};

using strat_export_row = option_field<strat_export_options>;
constexpr strat_export_row strat_export_fields[] = {
    {"STRAT2ASCII", "TARGET", &strat_export_options::unit},
    {"STRAT2ASCII", "DATA_TYPE", &strat_export_options::data_type},
    {"STRAT2ASCII", "DECIMALS", &strat_export_options::decimals},
    {"STRAT2ASCII", "REPORT_NAME", &strat_export_options::file},
    {"STRAT2ASCII", "VIEW_IN_EDITOR", &strat_export_options::view},
};

const option_table_registration point_export_tables("point exports", [] {
    std::vector<declared_key> keys;
    append_declared_keys(keys, lith_export_fields);
    append_declared_keys(keys, strat_export_fields);
    return keys;
});

} // namespace

lith_export_options read_lith_export_options()
{
    lith_export_options o;
    read_options(o, lith_export_fields);
    // The filters have no rows in lith_export_fields and are read by the reader that belongs to
    // them.
    o.filters = read_xyzg_filter_options();
    return o;
}

// One call is enough here, because every member of strat_export_options has its row in the table.
strat_export_options read_strat_export_options() { return read_table(strat_export_fields); }

io_error lith_2_text(const lith_export_options& o, run_context& context)
{
    return binary_to_ascii_object::lith_to_text(o.resample, o.decimals, o.interval, o.file, o.edit_file, o.filters,
                                                context);
}

io_error strat_2_text(const strat_export_options& o, run_context& context)
{
    // The order differs from lith_to_text: the view flag stands before the file and the decimals
    // after it. Flags and numbers convert into each other silently, so a mix-up among them can
    // still compile.
    return binary_to_ascii_object::strat_to_text(o.unit, o.data_type, o.view, o.file, o.decimals, context);
}

// The flag batch_mode is combined with the option here, since write_xyz_points_file sees only the
// resulting view argument.
io_error aquifer_export(const aquifer_export_options& o, run_context& context)
{
    // Unattended nothing is opened.
    return write_xyz_points_file(water_points(o.method, o.dates, context), o.file, o.decimals,
                                 o.edit_file && !batch_mode, context);
}

bool load_xyzg_from_grid(const datasheet_cells& grid, int x_column, int y_column, int z_column, int g_column,
                         int row_step, std::vector<xyzg_point>& points, xyzg_ranges& ranges)
{
    return extract_xyzg_datasheet_points(grid, x_column, y_column, z_column, g_column, row_step, points, ranges);
}

bool load_xyzg_from_file(const std::string& file, int x_column, int y_column, int z_column, int g_column,
                         int delimiter_kind, int row_step, std::vector<xyzg_point>& points, xyzg_ranges& ranges)
{
    // The extractor takes the row step last, after the points and ranges, while this function has
    // it right beside delimiter_kind; both are plain ints, so the compiler would not notice a
    // swap.
    return extract_xyzg_ascii_points(file, x_column, y_column, z_column, g_column, delimiter_kind, points, ranges,
                                     row_step);
}

namespace {

// Guards get_node: a point beyond a grid's edge can give an index outside 0 to ncols - 1 or 0 to
// nrows - 1.
bool node_on_grid(const grid_object& g, int32_t i, int32_t j) { return i >= 0 && i < g.ncols && j >= 0 && j < g.nrows; }

} // namespace

namespace extract_idata_object {

// Rows go into the sheet as they are found, not gathered first, which is why a database error can
// leave part of the result behind.
io_error extract_to_sheet(const extract_idata_options& o, datasheet_grid& grid, run_context& context)
{
    grid_object upper, lower;
    // The pairs hold pointers, so the two grids themselves are filled, the upper one first. This
    // has to stay ahead of the titles, so that a grid that fails to load costs the sheet nothing.
    for (auto [g, file] : {std::pair{&upper, &o.upper_surface_grid}, std::pair{&lower, &o.lower_surface_grid}})
        if (io_error e = g->load_from_file(*file)) return e;
    const char* titles[] = {"X", "Y", "Z", "G"};
    // Sheet columns count from 1, so X goes to column 1 and G to column 4.
    for (int c = 0; c < 4; ++c) write_sheet_cell(grid, c + 1, 0, titles[c]);
    int row = 1;
    // Declared outside the try so that the function goes on after a database error, marks the
    // sheet and only then returns the failure.
    io_error failure;
    try {
        for_each_enabled_path(
            [&](const enabled_borehole& b, TWorm& path) {
                const std::unique_ptr<db_record_set> rows = dm->OpenIntervalValues(b.id, o.track);
                // Leaves the lambda only, so a borehole without a record set adds no rows and is
                // no error.
                if (!rows) return;
                for (rows->first(); !rows->eof(); rows->next()) {
                    const db_field value = rows->field("Value");
                    // An interval without a value has no G to write. The continue still moves to
                    // the next record, because rows->next() stands in the loop header.
                    if (value.is_null()) continue;
                    TPathStation top, bottom;
                    path.PositionAtDepth(top, rows->field("Depth1").as_real());
                    path.PositionAtDepth(bottom, rows->field("Depth2").as_real());
                    // The middle of the two positions, not the position at the middle depth; on a
                    // curved path these differ. Ends at Z 90 and 80 give z 85.
                    const double x = (top.X + bottom.X) / 2, y = (top.Y + bottom.Y) / 2, z = (top.Z + bottom.Z) / 2;
                    const int32_t ui = upper.column_of_x(x), uj = upper.row_of_y(y);
                    const int32_t li = lower.column_of_x(x), lj = lower.row_of_y(y);
                    // The surface height is that of a single node, with no interpolation here. The
                    // negated comparison also drops the point when the node is NaN, and a point
                    // exactly on the surface is kept.
                    if (!node_on_grid(upper, ui, uj) || !(upper.get_node(ui, uj) >= z)) continue;
                    // The lower grid gets its own indexes, as its layout may differ from the upper
                    // one's. With nodes at 90 above and 80 below, z 85 and z 80 are kept and z 79
                    // is dropped.
                    if (!node_on_grid(lower, li, lj) || !(z >= lower.get_node(li, lj))) continue;
                    const double values[] = {x, y, z, value.as_real()};
                    for (int c = 0; c < 4; ++c)
                        write_sheet_cell(grid, c + 1, row, format_real(o.decimals, values[c]));
                    // Counted only for rows written, so skipped intervals leave no gaps in the
                    // sheet.
                    ++row;
                }
            },
            true, context);
    } catch (const std::runtime_error& e) {
        // The rows written before the database error stay in the sheet.
        failure = {io_error_code::cannot_read, e.what()};
    }
    // Reached after a database error too, since the titles and perhaps some rows are already in
    // the sheet.
    mark_sheet_changed(grid);
    return failure;
}

} // namespace extract_idata_object

void register_point_exports()
{
    register_routine(routine::lith_to_text, lith_2_text);
    register_routine(routine::strat_to_text, strat_2_text);
    register_routine(routine::e1_object::aquifer_export, aquifer_export);
    // Registered without a wrapper, so whoever runs this id has to supply the sheet along with the
    // options and the context.
    register_routine(routine::extract_idata_object::run, extract_idata_object::extract_to_sheet);
}
