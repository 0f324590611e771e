/*
 * Measures grid files and draws what it finds: a text report of node statistics, histograms, a
 * scattergram of sheet values against grid nodes, and a count of strike classes. It also builds
 * new grids that are flat or a dipping plane. The file-level functions load a grid_object, hand it
 * to a function that works in memory, then write or draw the result; a load error is returned
 * before any output is made. Slope, aspect and strike come from attitude_of_node, while the fabric
 * counts use the triangles of cell_strike_classes. Summaries and charts are drawn through the
 * services in grid_statistics_hooks, each tested before it is called.
 */
#include "gridding/grid_statistics.h"

#include <cmath>
#include <exception>

#include "core/datasheet_grid.h"
#include "core/error_object.h"
#include "core/geometry.h"
#include "core/global_obj.h"
#include "core/globals.h"
#include "core/number_text.h"
#include "core/project_dimensions.h"
#include "core/services.h"
#include "core/run_context.h"
#include "core/utilities_datasheet.h"
#include "gridding/engine_options.h"
#include "gridding/grid_dimensions.h"
#include "core/grid_object.h"
#include "plotfile/diagram_writer.h"
#include "platform/safe_file_write.h"
#include "core/structural_trig.h"

// The reference gives access to the shared service object, so a service set through it is seen by
// the later calls here. An unset service gives "n/a" or a message in the plot, not an error.
grid_statistics_services& grid_statistics_hooks()
{
    return layer_services<grid_statistics_services>();
}

namespace {

constexpr double pi_value = 3.14159265358979323846;

std::string unavailable_text(const std::string& what)
{
    return what + " is not available in this build.";
}


// The caller appends a file name directly, so the result has to end with a slash. One is added to
// the project folder where it lacks it; user_folder is returned as it stands.
std::string report_folder()
{
    const std::string folder = project_folder();
    if (folder.empty()) return user_folder;
    return folder.back() == '/' ? folder : folder + "/";
}

// Parallel lists: entry k of all three belongs to the same node. Nodes without an attitude leave
// no entry, so k is not a node number.
struct attitude_lists {
    std::vector<double> slope, aspect, strike;
};

// Walks the grid column by column and keeps the nodes for which attitude_of_node finds a plane.
// Values at or below null_limit count as null there, so the caller's limit decides which nodes
// drop out.
attitude_lists collect_attitudes(grid_object& grid, double null_limit, run_context& context)
{
    attitude_lists lists;
    for (int32_t i = 0; i < grid.ncols; ++i) {
        for (int32_t j = 0; j < grid.nrows; ++j) {
            node_attitude a;
            if (!attitude_of_node(grid, i, j, null_limit, a)) continue;
            lists.slope.push_back(a.slope);
            lists.aspect.push_back(a.aspect);
            lists.strike.push_back(a.strike);
        }
        context.progress(static_cast<double>(i + 1) / grid.ncols);
    }
    return lists;
}

void add_line(std::string& text, const char* label, const std::string& value)
{
    text += label;
    text += value;
    text += '\n';
}

// When the univariate service is unset or returns false, all seven lines show "n/a" and the layout
// of the block stays the same.
void add_attitude_block(std::string& text, const char* title, const std::vector<double>& values, bool blank_after)
{
    univariate_summary s;
    // The short-circuit keeps an unset service from being called, which for an empty std::function
    // would throw.
    const bool have = grid_statistics_hooks().univariate && grid_statistics_hooks().univariate(values, s);
    auto value = [have](int decimals, double v) { return have ? format_real(decimals, v) : std::string("n/a"); };
    text += title;
    text += "\n\n";
    add_line(text, "      Minimum ................................ ", value(1, s.minimum));
    add_line(text, "      Maximum ................................ ", value(1, s.maximum));
    add_line(text, "      Mean ................................... ", value(1, s.mean));
    add_line(text, "      Standard Deviation ..................... ", value(1, s.std_dev));
    add_line(text, "      Median ................................. ", value(1, s.median));
    add_line(text, "      Skewness ............................... ", value(2, s.skewness));
    add_line(text, "      Kurtosis ............................... ", value(2, s.kurtosis));
    if (blank_after) text += '\n';
}

// Finishes and shows the plot; a writer that cannot start fails with its
// reason.
template <class Draw>
io_error make_plot(const std::string& name, Draw draw)
{
    // The try also covers draw and finish, so a std::exception thrown by a chart service inside
    // draw comes back as cannot_write with its text.
    try {
        diagram_object plot(1, name);
        draw(plot);
        plot.finish(true, true, 1.0);
    } catch (const std::exception& e) {
        return {io_error_code::cannot_write, e.what()};
    }
    return {};
}

// The rows (row 0 the titles) into columns 1 onward of the sheet, which
// grows while it is shorter; the sheet is marked as changed.
void fill_sheet(datasheet_grid& sheet, const std::vector<std::vector<std::string>>& rows)
{
    while (sheet.RowCount() < static_cast<int>(rows.size())) grow_datasheet_rows(sheet);
    // Column c of a row goes to sheet column c + 1, so sheet column 0 is left alone. Cells beyond
    // the given rows keep their old contents.
    for (size_t r = 0; r < rows.size(); ++r)
        for (size_t c = 0; c < rows[r].size(); ++c)
            sheet.SetCell(static_cast<int>(c) + 1, static_cast<int>(r), rows[r][c]);
    sheet.Tag = 1;
    repaint_utilities_datasheet();
}

} // namespace

// Takes the plane through the node, its neighbour in the next column and its neighbour in the next
// row. Returns false and leaves result untouched when the grid has fewer than two columns or rows,
// or when one of the three nodes is null.
bool attitude_of_node(grid_object& grid, int32_t i, int32_t j, double null_limit, node_attitude& result)
{
    if (grid.ncols < 2 || grid.nrows < 2) return false;
    // The last column and row have no next neighbour and use the one before: with 10 columns, i =
    // 9 pairs with column 8. The size test above guarantees that this neighbour exists.
    const int32_t ib = i + 1 < grid.ncols ? i + 1 : i - 1;
    const int32_t jc = j + 1 < grid.nrows ? j + 1 : j - 1;
    const double za = grid.get_node(i, j), zb = grid.get_node(ib, j), zc = grid.get_node(i, jc);
    if (za <= null_limit || zb <= null_limit || zc <= null_limit) return false;
    double dip = 0, direction = 0;
    plane_from_three_points({grid.x_of_column(i), grid.y_of_row(j), za}, {grid.x_of_column(ib), grid.y_of_row(j), zb},
                            {grid.x_of_column(i), grid.y_of_row(jc), zc}, dip, direction);
    // A strike line has no sense of direction, so bearings 180 degrees apart are folded together.
    // A direction of 300 gives 390, then 210, then 30; a direction of 90 gives 180, which stays.
    double strike = direction + 90;
    while (strike > 180) strike -= 180;
    result = {dip, direction, strike};
    return true;
}

// Splits the cell between nodes (i, j) and (i + 1, j + 1) into four triangles that meet at its
// centre and gives each a class of 0 to 179, or -1 when it is skipped. The caller must keep i + 1
// and j + 1 inside the grid.
std::array<int32_t, 4> cell_strike_classes(grid_object& grid, int32_t i, int32_t j)
{
    const xyz_point sw{grid.x_of_column(i), grid.y_of_row(j), grid.get_node(i, j)};
    const xyz_point se{grid.x_of_column(i + 1), grid.y_of_row(j), grid.get_node(i + 1, j)};
    const xyz_point nw{grid.x_of_column(i), grid.y_of_row(j + 1), grid.get_node(i, j + 1)};
    const xyz_point ne{grid.x_of_column(i + 1), grid.y_of_row(j + 1), grid.get_node(i + 1, j + 1)};
    // The centre height is the mean of the corners, so one null corner spoils the whole cell: a
    // single -1e27 among ordinary values gives about -2.5e26, below the -1e26 limit, and all four
    // triangles are skipped.
    const xyz_point centre{0.5 * (sw.x + ne.x), 0.5 * (sw.y + ne.y), 0.25 * (sw.z + se.z + nw.z + ne.z)};
    // The triangles on the west, north, east and south sides, in that order. Passed on as second,
    // first, centre, each one runs clockwise, so the four planes are computed with the same
    // orientation.
    const xyz_point corners[4][2] = {{nw, sw}, {ne, nw}, {se, ne}, {sw, se}};
    std::array<int32_t, 4> classes{-1, -1, -1, -1};
    for (int t = 0; t < 4; ++t) {
        const xyz_point& first = corners[t][0];
        const xyz_point& second = corners[t][1];
        if (first.z < -1e26 || second.z < -1e26 || centre.z < -1e26) continue;
        double dip = 0, direction = 0;
        plane_attitude_from_points(second, first, centre, dip, direction);
        // On a nearly level triangle tiny height differences decide the direction, so it would add
        // noise to the classes.
        if (dip < 5) continue;
        while (direction > 180) direction -= 180;
        // Whole-degree classes, where 180 is the same line as 0: a direction of 359.7 folds to
        // 179.7, rounds to 180 and becomes class 0. Without this step k could index past the 180
        // counters.
        int32_t k = static_cast<int32_t>(std::nearbyint(direction));
        if (k >= 180) k = 0;
        if (k < 0) k = 0;
        classes[static_cast<size_t>(t)] = k;
    }
    return classes;
}

// ---- GRID_STATS ----

std::string grid_statistics_text(grid_object& grid, const std::string& grid_name, bool compute_deviation,
                                 bool directional_analyses, run_context& context)
{
    // Widened before multiplying, so that the node count of a large grid does not overflow 32
    // bits.
    const int64_t nodes = static_cast<int64_t>(grid.ncols) * grid.nrows;
    const double cell_area = grid.xspacing * grid.yspacing;
    double cx = -1.7e308, cy = -1.7e308;
    // Both coordinates go back to the marker value when there is no centroid, and the report then
    // prints "n/a" for the pair.
    if (!grid.centroid(cx, cy)) cx = cy = -1.7e308;

    // The extremes start beyond ordinary node values, so the first defined node replaces them.
    // smallest_positive still at 1e27 after the loop means that no positive node was found.
    double sum = 0, volume = 0, minimum = 1e27, maximum = -1e27, smallest_positive = 1e27, non_zero_area = 0;
    int64_t nulls = 0, non_zero = 0;
    for (int32_t i = 0; i < grid.ncols; ++i) {
        for (int32_t j = 0; j < grid.nrows; ++j) {
            const double v = grid.nodes[static_cast<size_t>(i)][static_cast<size_t>(j)];
            // Null nodes are counted and skipped before any sum; a single -1e27 would swamp the
            // total and the volume.
            if (v < -1e26) {
                ++nulls;
                continue;
            }
            sum += v;
            volume += v * cell_area;
            minimum = std::min(minimum, v);
            maximum = std::max(maximum, v);
            // Non-zero has a tolerance that the smallest positive value does not: a node of 5e-9
            // is not counted as non-zero but can still be the smallest positive value.
            if (std::fabs(v) > 1e-8) {
                ++non_zero;
                non_zero_area += cell_area;
            }
            if (v > 0 && v < smallest_positive) smallest_positive = v;
        }
    }
    // The mean and deviation are over the defined nodes.
    const int64_t defined = nodes - nulls;
    const double mean = defined > 0 ? sum / static_cast<double>(defined) : 0;
    double deviation = 0;
    // A second pass, because the squares need the finished mean. It is the sample deviation: nodes
    // 2, 4 and 6 have mean 4 and squares 8, and 8 / 2 gives a deviation of 2. With fewer than two
    // defined nodes it stays 0.
    if (compute_deviation) {
        context.status("Computing standard deviation ...");
        double squares = 0;
        for (const auto& column : grid.nodes)
            for (double v : column)
                if (v >= -1e26) squares += (v - mean) * (v - mean);
        if (defined > 1) deviation = std::sqrt(std::fabs(squares) / static_cast<double>(defined - 1));
    }
    attitude_lists lists;
    if (directional_analyses) {
        context.status("Evaluating slope/aspect ...");
        lists = collect_attitudes(grid, -9.99999e26, context);
    }
    context.status("Generating report ...");

    auto r = [](double v) { return format_real(6, v); };
    std::string t;
    t += "Grid Model Statistics\n---------------------\n\n";
    add_line(t, "   Grid Name ................................. ", grid_name);
    t += "\n   Dimensions:\n\n";
    add_line(t, "      X-Minimum (western-most node) .......... ", r(grid.xmin));
    add_line(t, "      X-Maximum (eastern-most node) .......... ", r(grid.xmax));
    add_line(t, "      X-Spacing (east/west node spacing) ..... ", r(grid.xspacing));
    add_line(t, "      X-Nodes (east/west points) ............. ", int_to_text_grouped(grid.ncols));
    t += '\n';
    add_line(t, "      Y-Minimum (southern-most node) ......... ", r(grid.ymin));
    add_line(t, "      Y-Maximum (northern-most node) ......... ", r(grid.ymax));
    add_line(t, "      Y-Spacing (north/south node spacing) ... ", r(grid.yspacing));
    add_line(t, "      Y-Nodes (north/south points) ........... ", int_to_text_grouped(grid.nrows));
    t += "\n   Node Statistics:\n\n";
    add_line(t, "      Total Nodes ............................ ", int_to_text_grouped(nodes));
    // A grid without a defined node has no extremes.
    const std::string none = "n/a";
    add_line(t, "      Minimum node value ..................... ", defined > 0 ? r(minimum) : none);
    add_line(t, "      Maximum node value ..................... ", defined > 0 ? r(maximum) : none);
    add_line(t, "      Minimum node value > 0 ................. ",
             smallest_positive < 1e27 ? r(smallest_positive) : none);
    add_line(t, "      Mean node value ........................ ", r(mean));
    if (compute_deviation) add_line(t, "      Standard deviation of node values ...... ", r(deviation));
    add_line(t, "      Non-zero nodes ......................... ", int_to_text_grouped(non_zero));
    add_line(t, "      Sum of all node values ................. ", r(sum));
    add_line(t, "      Center of Mass (x,y) ................... ",
             cx == -1.7e308 || cy == -1.7e308 ? none : r(cx) + "  " + r(cy));
    add_line(t, "      Null Values (z = -1.0e27) .............. ", int_to_text(nulls));
    t += "\n   Area/Volume:\n\n";
    add_line(t, "      Cell Area .............................. ", r(cell_area));
    // The map area runs from the first node to the last, while the grid area below gives every
    // node, null ones too, a full cell. With 11 x 11 nodes spaced 10 apart these are 10,000 and
    // 12,100.
    add_line(t, "      Map Area (X*Y) ......................... ", r((grid.xmax - grid.xmin) * (grid.ymax - grid.ymin)));
    add_line(t, "      Grid Area (Sum(Cell Area)).............. ", r(static_cast<double>(nodes) * cell_area));
    add_line(t, "      Model Volume (Sum(Cell Area*Z)) ........ ", r(volume));
    add_line(t, "      Non-Zero node area ..................... ", r(non_zero_area));
    t += '\n';
    if (directional_analyses) {
        add_attitude_block(t, "   Slope:", lists.slope, true);
        add_attitude_block(t, "   Aspect:", lists.aspect, true);
        add_attitude_block(t, "   Strike:", lists.strike, false);
    }
    return t;
}

// Returns the path of the written report. The file name is fixed, so each report replaces the one
// before it in the same folder.
io_result<std::string> grid_statistics_report(const std::string& grid_file, bool compute_deviation,
                                              bool directional_analyses, run_context& context)
{
    context.status("Evaluating " + grid_file + " grid statistics...");
    grid_object grid;
    if (io_error e = grid.load_from_file(grid_file)) return e;
    const std::string text = grid_statistics_text(grid, grid_file, compute_deviation, directional_analyses, context);
    const std::string file = report_folder() + "Untitled.Txt";
    // An empty text means the write succeeded; otherwise it holds the reason, which is added to
    // the error. The document is opened only after a successful write.
    const std::string failure = write_file_safely(file, text);
    if (!failure.empty())
        return io_error{io_error_code::cannot_write, "Cannot create file \"" + file + "\". " + failure};
    if (gridding_hooks().open_document) gridding_hooks().open_document(file);
    return file;
}

// ---- GRID_HIST ----

std::vector<double> grid_histogram_values(grid_object& grid, int32_t data_type, run_context& context)
{
    // Type 1 takes the defined node values themselves; 2, 3 and 4 take slope, aspect and strike.
    // Other codes give an empty list, which is why run_grid_histogram checks the range first.
    if (data_type == 1) {
        std::vector<double> values;
        for (const auto& column : grid.nodes)
            for (double v : column)
                if (v > -1e26) values.push_back(v);
        return values;
    }
    attitude_lists lists = collect_attitudes(grid, -1e26, context);
    if (data_type == 2) return lists.slope;
    if (data_type == 3) return lists.aspect;
    if (data_type == 4) return lists.strike;
    return {};
}

io_error run_grid_histogram(const grid_histogram_options& options, run_context& context)
{
    // Checked before loading, so a wrong type is refused without reading the grid file.
    if (options.data_type < 1 || options.data_type > 4)
        return {io_error_code::bad_value,
                "GRID_HISTOGRAM DATA_TYPE must be 1 to 4 (it is " + int_to_text(options.data_type) + ")."};
    grid_object grid;
    if (io_error e = grid.load_from_file(options.input_file)) return e;
    const std::vector<double> values = grid_histogram_values(grid, options.data_type, context);
    return draw_histogram_plot("HIST", values);
}

// An unset histogram service still produces a plot, holding a message, and the call counts as a
// success. Capturing values by reference is enough because make_plot runs the drawing before it
// returns.
io_error draw_histogram_plot(const std::string& plot_name, const std::vector<double>& values)
{
    return make_plot(plot_name, [&values](diagram_object& plot) {
        if (grid_statistics_hooks().histogram) grid_statistics_hooks().histogram(values, plot);
        else plot.write_message(unavailable_text("The histogram"));
    });
}

// ---- GRID_KGRAM ----

kgram_pairs grid_kgram_pairs(grid_object& grid, const datasheet_cells& sheet, int32_t x_column, int32_t y_column,
                             int32_t z_column)
{
    kgram_pairs out;
    // Row 0 holds the titles. A row is left out when one of its three cells is not a number, its
    // point falls off the grid or the node there is null, so pairs can be fewer than rows.
    for (int row = 1; row < sheet.row_count; ++row) {
        double x = 0, y = 0, z = 0;
        if (!try_str_to_real(sheet.cell(x_column, row), x) || !try_str_to_real(sheet.cell(y_column, row), y) ||
            !try_str_to_real(sheet.cell(z_column, row), z))
            continue;
        const int32_t i = grid.column_of_x(x), j = grid.row_of_y(y);
        if (i < 0 || i >= grid.ncols || j < 0 || j >= grid.nrows) continue;
        const double m = grid.get_node(i, j);
        if (m <= -9.99999e26) continue;
        // The sheet value comes first and the grid value second; draw_kgram_plot relies on this
        // order for its Observed and Modelled columns.
        out.pairs.push_back({z, m});
    }
    kgram_correlation(out.pairs, out.correlation);
    return out;
}

// Pearson correlation from running sums, in one pass. For (1,2), (2,4), (3,6) the numerator is 28
// - 6 x 12 / 3 = 4 and d is 2 x 8 = 16, so the result is 4 / 4 = 1. On false, correlation keeps
// the value it had.
bool kgram_correlation(const std::vector<std::array<double, 2>>& pairs, double& correlation)
{
    double so = 0, sm = 0, som = 0, soo = 0, smm = 0;
    for (const auto& [o, m] : pairs) {
        so += o;
        sm += m;
        som += o * m;
        soo += o * o;
        smm += m * m;
    }
    const double n = static_cast<double>(pairs.size());
    if (n < 2) return false;
    const double d = (soo - so * so / n) * (smm - sm * sm / n);
    // No spread in one of the columns makes d zero and would divide by zero. Written as a
    // negation, the test also refuses a NaN.
    if (!(d > 0)) return false;
    correlation = (som - so * sm / n) / std::sqrt(d);
    return true;
}

// Presents the pairs as a small sheet, titles in row 0 and data in columns 1 and 2, because the
// scattergram service reads datasheet cells. The numbers pass through text, so it sees them
// rounded to six decimals.
io_error draw_kgram_plot(const std::string& plot_name, const std::vector<std::array<double, 2>>& pairs,
                         const kgram_symbol& look, const std::string& subtitle)
{
    std::vector<std::array<std::string, 2>> texts;
    texts.reserve(pairs.size());
    for (const auto& p : pairs) texts.push_back({format_real(6, p[0]), format_real(6, p[1])});
    datasheet_cells table;
    table.row_count = static_cast<int>(texts.size()) + 1;
    // The callback refers to texts, which must outlive the drawing. Cells outside the table read
    // as empty instead of indexing past the vector.
    table.cell = [&texts](int column, int row) -> std::string {
        if (row == 0) return column == 1 ? "Observed" : column == 2 ? "Modelled" : "";
        if (column < 1 || column > 2 || row < 1 || row > static_cast<int>(texts.size())) return "";
        return texts[static_cast<size_t>(row - 1)][static_cast<size_t>(column - 1)];
    };
    return make_plot(plot_name, [&](diagram_object& plot) {
        if (grid_statistics_hooks().scattergram) grid_statistics_hooks().scattergram(table, plot, look, subtitle);
        else plot.write_message(unavailable_text("The scattergram"));
    });
}

// The grid is loaded before the sheet is read, so a grid that fails to load ends the run without a
// plot.
io_error run_grid_kgram(const grid_kgram_options& options, const datasheet_cells& sheet)
{
    const kgram_symbol look{options.symbol.number, options.symbol.colour, options.symbol_size};
    grid_object grid;
    if (io_error e = grid.load_from_file(options.grid_name)) return e;
    const kgram_pairs result = grid_kgram_pairs(grid, sheet, options.x_column, options.y_column, options.z_column);
    return draw_kgram_plot("GridHist", result.pairs, look,
                           "Correlation Coefficient = " + format_real(6, result.correlation));
}

// For callers that take no result: the outcome of the drawing, success or failure, is passed to
// the program's run context.
void show_histogram_plot(const std::string& plot_name, const std::vector<double>& values)
{
    program_run_context().error(draw_histogram_plot(plot_name, values));
}

void show_kgram_plot(const std::string& plot_name, const std::vector<std::array<double, 2>>& pairs,
                     const kgram_symbol& look, const std::string& subtitle)
{
    program_run_context().error(draw_kgram_plot(plot_name, pairs, look, subtitle));
}

// ---- FABRIC_ANALYSIS ----

fabric_result grid_fabric_counts(grid_object& grid, run_context& context)
{
    fabric_result out;
    // Stops one short of the last column and row, since a cell needs the nodes after it. Each cell
    // adds between none and four counts.
    for (int32_t i = 0; i + 1 < grid.ncols; ++i) {
        for (int32_t j = 0; j + 1 < grid.nrows; ++j)
            for (int32_t k : cell_strike_classes(grid, i, j))
                if (k >= 0) ++out.counts[static_cast<size_t>(k)];
        context.progress(static_cast<double>(i + 1) / grid.ncols);
    }
    double mean = 0;
    for (int32_t c : out.counts) mean += c;
    // The mean is over all 180 classes, empty ones included, and the deviation below divides by
    // 180 - 1.
    mean /= 180.0;
    double squares = 0;
    for (int32_t c : out.counts) squares += (c - mean) * (c - mean);
    // A weight is the distance from the mean in deviations, without its sign. If one class holds
    // all of 180 counts, the mean is 1 and the deviation about 13.42, so that class weighs about
    // 13.34 and the others about 0.07.
    const double deviation = std::sqrt(squares / 179.0);
    // Every counter equal: no class stands out, all weights are 0.
    if (deviation > 0)
        for (size_t k = 0; k < 180; ++k) out.weights[k] = std::fabs(out.counts[k] - mean) / deviation;
    return out;
}

// Goes over the cells twice: the weights need the complete counts, so the symbols can be placed
// only in a second pass. The sheet is filled before the plot starts and keeps its rows if the plot
// fails.
io_error grid_fabric_analysis(const std::string& grid_file, datasheet_grid& sheet, run_context& context)
{
    context.status("Evaluating " + grid_file + " grid statistics...");
    grid_object grid;
    if (io_error e = grid.load_from_file(grid_file)) return e;
    context.status("Evaluating slope and aspect ...");
    const fabric_result fabric = grid_fabric_counts(grid, context);

    std::vector<std::vector<std::string>> rows;
    rows.push_back({"Strike", "Weight"});
    for (size_t k = 0; k < 180; ++k)
        rows.push_back({int_to_text(static_cast<int64_t>(k)), format_real(2, fabric.weights[k])});
    fill_sheet(sheet, rows);

    context.status("Creating diagram ...");
    return make_plot("FabricMap", [&grid, &fabric](diagram_object& plot) {
        const symbol_fields mark{.Index = 14, .Line = TLineTypeRec{0, 1, 255}, .Height = grid.xspacing,
                                 .Width = grid.xspacing, .Angle = 0};
        for (int32_t i = 0; i + 1 < grid.ncols; ++i)
            for (int32_t j = 0; j + 1 < grid.nrows; ++j) {
                // The symbol sits at the cell centre, so several qualifying triangles of one cell
                // draw on the same spot.
                const double x = grid.x_of_column(i) + 0.5 * grid.xspacing;
                const double y = grid.y_of_row(j) + 0.5 * grid.yspacing;
                // The classes are computed again instead of being stored from the first pass. The
                // k >= 0 test has to come first, because -1 cast to size_t would index far outside
                // the weights.
                for (int32_t k : cell_strike_classes(grid, i, j))
                    if (k >= 0 && fabric.weights[static_cast<size_t>(k)] >= 7)
                        plot.write_symbol(0, {x, y}, mark, true);
            }
    });
}

// ---- GRID_INIT ----

io_error initialize_grid_nodes(grid_object& grid, bool horizontal, bool use_reference_point, double reference_z,
                               double reference_y, double reference_x, double dip_amount, double dip_direction,
                               double default_z, run_context& context)
{
    // A horizontal grid takes default_z everywhere; a dipping one ignores it and starts from z = 0
    // at the first node.
    if (horizontal) {
        grid.initialize(default_z);
    } else {
        // The tangent grows without bound toward 90 degrees. The test comes before the grid is
        // changed, so a refused call leaves its nodes as they were.
        if (!std::isfinite(dip_amount) || std::fabs(dip_amount) >= 90 || !std::isfinite(dip_direction))
            return {io_error_code::bad_value, "GRID_INIT DIP_AMOUNT must lie between -90 and 90 degrees and "
                                              "DIP_DIRECTION must be a number."};
        grid.initialize(0);
        // The plane falls toward the dip direction: going along a bearing,
        // z drops by the tangent of the apparent dip per unit of distance.
        const double rad = pi_value / 180.0;
        // The slope is split into a north and an east part. A dip of 45 toward 90 has an east
        // gradient of 1 and a north gradient of practically 0, so with a spacing of 10 each row
        // runs 0, -10, -20 eastward.
        const double north_gradient = std::tan(apparent_dip(dip_amount, dip_direction, 0) * rad);
        const double east_gradient = std::tan(apparent_dip(dip_amount, dip_direction, 90) * rad);
        for (int32_t r = 0; r < grid.nrows; ++r) {
            const double z0 = -north_gradient * r * grid.yspacing;
            for (int32_t c = 0; c < grid.ncols; ++c) grid.set_node(c, r, z0 - east_gradient * c * grid.xspacing);
        }
    }
    if (use_reference_point) {
        // A reference point off the grid gives a warning and no shift; the call still succeeds
        // with the plane as it was built.
        const int32_t c = grid.column_of_x(reference_x), r = grid.row_of_y(reference_y);
        if (c < 0 || c >= grid.ncols || r < 0 || r >= grid.nrows) {
            context.warn("Warning: Reference point is not within grid.");
        } else {
            // Taken once, before the loop changes the node it is read from. Adding one constant
            // keeps the dip and brings the node chosen for the reference point to reference_z; a
            // horizontal grid ends up at reference_z throughout.
            const double shift = reference_z - grid.get_node(c, r);
            for (int32_t i = 0; i < grid.ncols; ++i)
                for (int32_t j = 0; j < grid.nrows; ++j)
                    grid.set_node(i, j, grid.nodes[static_cast<size_t>(i)][static_cast<size_t>(j)] + shift);
        }
    }
    return {};
}

// Three outcomes: true when the grid is saved, false when set_grid_dimensions yields no dimensions
// and nothing is written, and an error otherwise. Saving comes last, so refused dip values leave
// an existing file alone.
io_result<bool> initialize_grid(const std::string& grid_file, bool horizontal, bool use_reference_point,
                                double reference_z, double reference_y, double reference_x, double dip_amount,
                                double dip_direction, double default_z, const grid_size_options& grid_size,
                                run_context& context)
{
    // The limits of the last grid are copied and handed to set_grid_dimensions together with the
    // last gridding points.
    const grid_dimensions& last = last_grid_dimensions();
    double xmin = last.xmin, xmax = last.xmax;
    double ymin = last.ymin, ymax = last.ymax;
    const std::optional<grid_dimensions> dims =
        set_grid_dimensions(grid_size, context, last_gridding_points(), xmin, xmax, ymin, ymax);
    if (!dims) return false;
    grid_object grid;
    // Sizing the grid can throw when the dimensions ask for too much memory; a std::exception from
    // it is returned as out_of_memory with its own text.
    try {
        grid.set_dimensions(*dims);
    } catch (const std::exception& e) {
        return io_error{io_error_code::out_of_memory, e.what()};
    }
    if (io_error e = initialize_grid_nodes(grid, horizontal, use_reference_point, reference_z, reference_y,
                                           reference_x, dip_amount, dip_direction, default_z, context))
        return e;
    if (io_error e = grid.save_to_file(grid_file)) return e;
    return true;
}
