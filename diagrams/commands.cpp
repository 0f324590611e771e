/*
 * Connects the diagram code to the rest of the program at start-up through three kinds of table.
 * Routine ids are bound to functions, many of them small lambdas that turn the utilities datasheet
 * into cells first. Hook structs of the gridding and triangulation code are filled with lambdas
 * that build diagram objects on demand. Command names are paired with a routine id and the reader
 * of its settings, so a command reads its options first and then runs the routine behind the id.
 * Hooks receive no run context, so those that need one use the program-wide context.
 */
#include "diagrams/commands.h"

#include <memory>
#include <string>
#include <vector>

#include "commands/command_table.h"
#include "core/run_context.h"
#include "core/utilities_datasheet.h"
#include "diagrams/borehole_track_statistics.h"
#include "diagrams/fracture_rose.h"
#include "diagrams/histogram.h"
#include "diagrams/legend_block.h"
#include "diagrams/lineation_grid.h"
#include "diagrams/lineation_map.h"
#include "diagrams/point_map.h"
#include "diagrams/polylines_to_planes.h"
#include "diagrams/polynomial_regression.h"
#include "diagrams/rose_diagram.h"
#include "diagrams/routine_ids.h"
#include "diagrams/scattergram.h"
#include "diagrams/sphere_plot.h"
#include "diagrams/stereonet.h"
#include "diagrams/ternary.h"
#include "diagrams/three_point.h"
#include "diagrams/univariate_statistics.h"
#include "gridding/grid_map.h"
#include "gridding/grid_statistics.h"
#include "gridding/variogram_statistics.h"
#include "gridtools/trimap.h"
#include "plotfile/diagram_writer.h"
#include "plotfile/plot_format.h"
#include "plotfile/stream_lists.h"

namespace R = routine;

namespace {

// The diagram commands that run over the utilities datasheet.
void register_sheet_diagrams()
{
    // The lambdas adapt between two shapes: the command side hands over a live datasheet, while
    // the diagram functions work on the cells taken from it by cells_of_sheet.
    register_routine(R::make_scattergram,
                     [](const scattergram_options& options, datasheet_grid& sheet, run_context& context) {
                         return make_scattergram(cells_of_sheet(sheet), options, context);
                     });
    register_routine(R::run_rose_diagram,
                     [](const rose_command_options& options, datasheet_grid& sheet, run_context& context) {
                         return run_rose(cells_of_sheet(sheet), options, context);
                     });
    register_routine(R::run_stereonet, [](const stereo_options& options, datasheet_grid& sheet, run_context& context) {
        return run_stereonet(cells_of_sheet(sheet), options, context);
    });
    register_routine(R::run_lineation_map,
                     [](const lineation_map_options& options, datasheet_grid& sheet, run_context& context) {
                         return run_lineation_map(cells_of_sheet(sheet), options, context);
                     });
    register_routine(R::run_lineation_grid,
                     [](const lineation_grid_options& options, datasheet_grid& sheet, run_context& context) {
                         // This routine gets the sheet itself as well as its cells, unlike its
                         // neighbours, which see the cells alone.
                         return run_lineation_grids(cells_of_sheet(sheet), &sheet, options, context);
                     });
    register_routine(R::planes_from_polylines,
                     [](const polypro_options& options, datasheet_grid& sheet, run_context& context) {
                         // The three callbacks are the only way make_polypro reaches the sheet.
                         // They capture it by reference, so rows must not be kept beyond this
                         // call.
                         polypro_sheet rows;
                         rows.row_count = [&sheet] { return sheet.RowCount(); };
                         rows.set_row_count = [&sheet](int count) { sheet.SetRowCount(count); };
                         rows.set_cell = [&sheet](int column, int row, const std::string& text) {
                             sheet.SetCell(column, row, text);
                         };
                         // Filled in by make_polypro even when it fails, which is why it is tested
                         // separately from the outcome.
                         int written = 0;
                         const io_error outcome = make_polypro(rows, options, context, written);
                         // The rows written before a failure stay.
                         if (written > 0) {
                             // The tag and the repaint depend on rows having been written, not on
                             // success: a run that writes 4 rows and then fails still shows those
                             // 4 and returns the failure.
                             sheet.Tag = 1;
                             repaint_utilities_datasheet();
                         }
                         return outcome;
                     });
    register_routine(R::run_sphere_2d,
                     [](const sphere_2d_options& options, datasheet_grid& sheet, run_context& context) {
                         return run_sphere_2d(cells_of_sheet(sheet), options, context);
                     });
    register_routine(R::run_sphere_3d,
                     [](const sphere_3d_options& options, datasheet_grid& sheet, run_context& context) {
                         return run_sphere_3d(cells_of_sheet(sheet), options, context);
                     });
    register_routine(R::run_ternary, [](const ternary_options& options, datasheet_grid& sheet, run_context& context) {
        return run_ternary(cells_of_sheet(sheet), options, context);
    });
    register_routine(R::run_three_point,
                     [](const three_point_options& options, datasheet_grid& sheet, run_context&) -> io_error {
                         threepoint_object solver;
                         // The solver reads the cells and writes its answers back to the same
                         // sheet through the callback, so input and output share one grid.
                         const int rows = solver.compute(cells_of_sheet(sheet), options,
                                                         [&sheet](int column, int row, const std::string& text) {
                                                             sheet.SetCell(column, row, text);
                                                         });
                         if (rows > 0) {
                             sheet.Tag = 1;
                             repaint_utilities_datasheet();
                         }
                         // The command reports success even when no row was computed; in that case
                         // the sheet is neither tagged nor repainted.
                         return {};
                     });
    // These three take no datasheet, so their functions are registered directly, without a lambda
    // in between.
    register_routine(R::run_three_point_contour, run_three_point_contour);
    register_routine(R::logs_to_rose, run_fracture_rose);
    register_routine(R::run_rose_map, run_rose_map);
}

// The statistics, histogram, cross-plot, polynomial fit and point layers
// that the grid statistics, variograms and grid maps below draw with.
void register_grid_diagrams()
{
    // A reference to the shared hooks struct, so the assignments below take effect for later
    // callers; a copy would be lost on return.
    grid_statistics_services& hooks = grid_statistics_hooks();
    // The statistics and histogram objects read a TRealList through a pointer, while the hooks are
    // given a vector. The caller owns the new list and must keep it until the object using it is
    // done.
    const auto real_list = [](const std::vector<double>& values) {
        auto list = std::make_unique<TRealList>();
        for (double v : values) list->Add(v);
        return list;
    };
    hooks.univariate = [real_list](const std::vector<double>& values, univariate_summary& result) {
        const std::unique_ptr<TRealList> list = real_list(values);
        univar_object u;
        u.values = list.get();
        // The hook has no run context of its own to hand over.
        if (!u.compute(program_run_context())) return false;
        // Positional initialisation: the order here has to follow the member order of
        // univariate_summary, or values of the same type would change places without a compile
        // error.
        result = {u.minimum, u.maximum, u.mean, u.std_dev, u.median, u.skewness, u.kurtosis};
        return true;
    };
    // The default constructor takes the histogram settings as they are stored when the hook runs.
    // The plot belongs to the caller, who also has to finish it.
    hooks.histogram = [real_list](const std::vector<double>& values, diagram_object& plot) {
        const std::unique_ptr<TRealList> list = real_list(values);
        histogram_object h;
        h.values = list.get();
        h.diagram = &plot;
        return h.plot();
    };
    hooks.scattergram = [](const datasheet_cells& table, diagram_object& plot, const kgram_symbol& symbol,
                           const std::string& subtitle) {
        // The stored scattergram settings serve as the base, and the assignments below override
        // what a statistics plot needs fixed: columns 1 and 2, linear axes, one given symbol, and
        // no labels, connectors or fitted curves. Settings not named here still follow the user's
        // choice.
        scattergram_object s(read_scattergram_options(), program_run_context());
        s.grid = &table;
        s.diagram = &plot;
        s.x_column = 1;
        s.y_column = 2;
        s.log_x = s.log_y = false;
        s.fixed_symbols = true;
        s.plot_symbols = true;
        s.plot_labels = false;
        s.symbol_number = symbol.number;
        s.symbol_color = symbol.colour;
        s.symbol_size = symbol.size;
        s.plot_connectors = s.plot_smoothie = s.plot_polynomial = false;
        if (!s.plot()) return false;
        // Read after the plot has been drawn, because the subtitle is placed from what is on it.
        // With x from 0 to 10, a top of 5 and a diagram width of 10, the text height is 0.3 and
        // the label goes to (5, 5.3).
        const plot_extents_payload e = plot.extents;
        const double height = 0.03 * s.diagram_width;
        plot.write_label(0, 1, (e.x_min + e.x_max) / 2, e.y_max + height, 0, height, 0, 0, false, 16777215,
                         subtitle);
        return true;
    };
    variogram_hooks().fit_polynomial = [](TxyList& points, TxyList& curve, int order, double x_min, double x_max,
                                          double y_min, double y_max) {
        // fit_polynomial_curve requires somewhere to put the error and the equation; this hook has
        // no use for them, so they are dropped and only the curve and the success flag go back.
        double standard_error = 0;
        std::string equation;
        return fit_polynomial_curve(points, curve, order, x_min, x_max, y_min, y_max, standard_error, equation,
                                    program_run_context());
    };
    grid_map_hooks().point_layer = [](datasheet_grid& sheet, g_object& plot, int x_column, int y_column) {
        // Declared before the point map, which keeps a pointer to these cells until plot_points
        // returns.
        const datasheet_cells cells = cells_of_sheet(sheet);
        pointmap_object points(read_pointmap_options(), program_run_context());
        points.grid = &cells;
        points.writer = &plot;
        points.x_column = x_column;
        points.y_column = y_column;
        return points.plot_points();
    };
    // EZMAP's points, sized from the extent its BORDER DIMENSIONING picks.
    trimap_hooks().point_layer = [](const datasheet_cells& cells, g_object& plot, int x_column, int y_column,
                                    double diagonal) {
        pointmap_object points(read_pointmap_options(), program_run_context());
        points.grid = &cells;
        points.writer = &plot;
        points.x_column = x_column;
        points.y_column = y_column;
        // Tells the point map to size its symbols from the diagonal passed in. The flag and the
        // value belong together, and the grid map hook above sets neither.
        points.size_reference_set = true;
        points.diagonal = diagonal;
        return points.plot_points();
    };
}

} // namespace

void register_diagrams_commands()
{
    register_borehole_track_routines();
    register_routine(R::add_legend_to_diagram, [](g_object& diagram) { append_legend(diagram); });
    register_sheet_diagrams();
    register_grid_diagrams();
    // The wrapper has to match the routine's signature: options_grid_command for routines that
    // also take the datasheet, options_command for those that take only options and a context. The
    // settings reader must return the option type the routine expects.
    register_command_routines({
        {"3POINT", options_grid_command(R::run_three_point, &three_point_options::from_settings)},
        {"3POINT_CONTOUR", options_command(R::run_three_point_contour, read_three_point_contour_options)},
        {"HISTOGRAM", options_grid_command(R::run_histogram, read_histogram_command_options)},
        {"IDATA_HISTGRM", options_command(R::idata_histogram, read_idata_histogram_options)},
        {"IDATA_STATS", options_command(R::idata_statistics, read_idata_statistics_options)},
        {"LINGRID", options_grid_command(R::run_lineation_grid, read_lineation_grid_options)},
        {"LINMAP", options_grid_command(R::run_lineation_map, read_lineation_map_options)},
        {"LOGS2ROSE", options_command(R::logs_to_rose, read_fracture_rose_options)},
        {"MULTIHIST", options_grid_command(R::run_multi_histogram, read_multihist_options)},
        {"PDATA_HISTGRM", options_command(R::pdata_histogram, read_pdata_histogram_options)},
        {"PDATA_STATS", options_command(R::pdata_statistics, read_pdata_statistics_options)},
        {"ROSE", options_grid_command(R::run_rose_diagram, read_rose_command_options)},
        {"ROSE_MAP", options_command(R::run_rose_map, read_rose_map_options)},
        {"SCATTERGRAM", options_grid_command(R::make_scattergram, read_scattergram_options)},
        {"SPHERE2D", options_grid_command(R::run_sphere_2d, read_sphere_2d_options)},
        {"SPHERE3D", options_grid_command(R::run_sphere_3d, read_sphere_3d_options)},
        {"STEREO", options_grid_command(R::run_stereonet, read_stereo_options)},
        {"TERNARY", options_grid_command(R::run_ternary, read_ternary_options)},
    });
}
