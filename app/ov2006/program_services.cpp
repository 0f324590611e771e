/*
 * Connects the program's modules with one another at run time, by filling their hook records and
 * registering routines under identifiers. The constructor of program_services does the wiring,
 * partly itself and partly through the wire_ functions, and the destructor empties hook records
 * again. Most hooks are small lambdas that turn one module's request into another module's types:
 * a datasheet becomes a datasheet_cells view, a scene request becomes calls on a v3d_object that
 * end with finish(). The project database dm and the main window may be absent when a hook runs,
 * so the hooks that use them look at that moment, not at wiring time.
 */
#include "app/ov2006/program_services.h"

#include <QApplication>
#include <QThread>

#include "app/ov2006/command_registrations.h"
#include "boreholedb/borehole_queries.h"
#include "boreholedb/computed_coordinates.h"
#include "boreholedb/data_dictionary.h"
#include "boreholedb/data_module.h"
#include "boreholedb/project_dimensions.h"
#include "boreholemanager/ui/bh_file_import_dialog.h"
#include "boreholemanager/ui/borehole_manager_frame.h"
#include "commands/command_services.h"
#include "exchange/manager_runs.h"
#include "exchange/las_bulk_import.h"
#include "exchange/import_block_mapper_dialog.h"
#include "exchange/las_import_dialog.h"
#include "exchange/ui/sx_export_dialog.h"
#include "exchange/ui/sx_import_wizard.h"
#include "exchange/xls_locations_form.h"
#include "datasheet/ui/ov99_import_form.h"
#include "commands/dispatcher.h"
#include "commands/kcl_processor.h"
#include "commands/program_routines.h"
#include "commands/ui/main_window_commands.h"
#include "commands/ui/option_item_editors.h"
#include "commands/ui/tree_form.h"
#include "commands/ui/ui_services.h"
#include "core/error_object.h"
#include "core/message_box.h"
#include "core/number_text.h"
#include "core/project_dimensions.h"
#include "core/services.h"
#include "core/settings_store.h"
#include "core/startup.h"
#include "core/status.h"
#include "core/ui/hosted_frames.h"
#include "core/ui/main_window.h"
#include "core/ui/project_dimensions_frame.h"
#include "core/ui/shell_open.h"
#include "core/ui/status_form.h"
#include "core/ui/tables_frame.h"
#include "core/ui/topic_browser.h"
#include "widgets/ui_platform.h"
#include "core/ui/ui_services.h"
#include "core/variable_table.h"
#include "datasheet/datasheet_grid.h"
#include "plotwindow/plot_window_tools.h"
#include "datasheet/routine_ids.h"
#include "datasheet/ui/column_computation_forms.h"
#include "datasheet/ui/dbf_exchange_forms.h"
#include "datasheet/ui/template_import_form.h"
#include "datasheet/ui/grid_dialogs.h"
#include "datasheet/ui/map_digitizer_window.h"
#include "datasheet/ui/setup_template_form.h"
#include "datasheet/ui/utilities_frame.h"
#include "datasheet/ui/wex_frame.h"
#include "diagrams/fracture_rose.h"
#include "diagrams/histogram.h"
#include "diagrams/lineation_grid.h"
#include "diagrams/lineation_map.h"
#include "diagrams/polylines_to_planes.h"
#include "diagrams/sphere_plot.h"
#include "diagrams/ternary.h"
#include "diagrams/point_map.h"
#include "diagrams/routine_ids.h"
#include "diagrams/polynomial_regression.h"
#include "diagrams/rose_diagram.h"
#include "diagrams/scattergram.h"
#include "diagrams/stereonet.h"
#include "diagrams/three_point.h"
#include "diagrams/univariate_statistics.h"
#include "datasheet/layouts.h"
#include "datasheet/utilities_datasheet.h"
#include "gridding/grid_map.h"
#include "gridding/grid_statistics.h"
#include "gridding/ui/grid_editor_view.h"
#include "gridding/ui/grid_size_dialog.h"
#include "gridding/ui/solid_slice_dialogs.h"
#include "diagramprograms/point_extractors.h"
#include "gridding/variogram_plots.h"
#include "gridding/variogram_statistics.h"
#include "gridtools/grid_map_layers.h"
#include "gridtools/trimap.h"
#include "gridtools/sheet_access.h"
#include "gridtools/drainage.h"
#include "plotwindow/routine_ids.h"
#include "gridtools/ui/contour_options_dialog.h"
#include "gridtools/ui/bench_cutout.h"
#include "hydrosurvey/land_grid_files.h"
#include "hydrosurvey/ui/drawdown_form.h"
#include "hydrosurvey/ui/get_lines_form.h"
#include "gridtools/solid_statistics.h"
#include "gridtools/fracture_discs.h"
#include "boreholedb/edit_grid.h"
#include "boreholedb/routine_ids.h"
#include "boreholedb/lookup_sheets.h"
#include "boreholedb/ui/db_sheet_forms.h"
#include "boreholemanager/ui/raster_log_calibrator.h"
#include "boreholemanager/ui/status_map.h"
#include "exchange/load_data_module.h"

#include "gridtools/pit_extraction.h"
#include "gridtools/reserves.h"
#include "gridtools/solid_morph.h"
#include "gridtools/solid_export.h"
#include "plotfile/compound_writer.h"
#include "plotfile/pattern_library.h"
#include "plotfile/plot_services.h"
#include "plotfile/stream_lists.h"
#include "plotfile/symbol_library.h"
#include "plotfile/ui/property_dialog.h"
#include "plotfile/ui/ui_services.h"
#include "plotfile/xy_readers.h"
#include "plotwindow/line_type_sample.h"
#include "plotwindow/plot_drawing.h"
#include "plotwindow/plot_editing.h"
#include "plotwindow/ui/imagery_forms.h"
#include "plotwindow/ui/line_type_dialog.h"
#include "plotwindow/ui/pattern_dialog.h"
#include "plotwindow/ui/plot_window.h"
#include "plotwindow/ui/symbol_dialog.h"
#include "striplogs/scene_writer.h"
#include "toolbox/ui/reference_table_editor.h"
#include "toolbox/ui/toolbox_frame.h"

namespace {
// Ends the program with a failure status once its message loop runs. The
// status lines before it let queued events through as well; there the
// request waits for the loop.
void exit_with_failure_when_running()
{
    // The queued connection posts the lambda to the application object, so this function returns
    // at once and the caller finishes its own work before the exit is tried.
    QMetaObject::invokeMethod(
        qApp,
        [] {
            // Level 0 means that the event was delivered by a processEvents call with no loop
            // running. QCoreApplication::exit has no effect then, so the request posts itself
            // again until exec() has started.
            if (QThread::currentThread()->loopLevel() == 0) {
                exit_with_failure_when_running();
                return;
            }
            // The window's close, which would delete them, does not run.
            delete_temp_files();
            // Ends the loop, so that exec() returns EXIT_FAILURE and the callers above it still
            // unwind normally.
            QCoreApplication::exit(EXIT_FAILURE);
        },
        Qt::QueuedConnection);
}

// The command-file processor: run by the KCL command and, with a command
// file on the command line, by the main window at its creation.
void wire_command_file_processor()
{
    kcl_services& kcl = command_hooks().kcl;
    // The form is handed over as the last member of the returned window and shared by it. The
    // three callbacks hold only the plain pointer f, so they may be called just as long as that
    // window, or another owner of the form, exists.
    kcl.make_status_window = [] {
        auto form = std::make_shared<TStatusForm>();
        form->show();
        TStatusForm* f = form.get();
        return kcl_status_window{[f](const std::string& text) { f->SetStatusText(text); },
                                 [f](double fraction) { f->SetStatusProgress(fraction); },
                                 [f] { return f->result() == TStatusForm::cancel_result::abort; }, form};
    };
    kcl.show_menu_options = [](const std::string& menu) { return show_menu_options(menu); };
    // Without a project database the statement fails with a message of its own, so a command file
    // gets the same kind of answer as for a failed statement.
    kcl.execute_sql = [](const std::string& sql, std::string& message) {
        if (dm) return dm->ExecuteSql(sql, message);
        message = "no project database is open";
        return false;
    };
    // The routine is looked up at each call, so it may be registered after this wiring. An
    // unregistered routine counts as a failed load.
    kcl.load_datasheet = [] {
        const auto* load = find_routine(routine::TQU::load_datasheet);
        return load && (*load)();
    };
    // Nothing happens without a database. A failed backup is reported here, because this hook
    // passes no result back to the command file.
    kcl.backup_database = [] {
        if (dm) report_io_error(dm->BackupDatabase(""), TErrorSeverity::error);
    };
    register_routine(routine::run_kcl_command_file,
                     [](const std::string& file, bool ignore_prompts) { run_kcl_command_file(file, ignore_prompts); });
    // The main window has no caller to pass an error on to: it is shown here.
    // Started with /HIDE nobody would see the program that stays open
    // after a file that could not be read: it ends with a failure status
    // once its message loop starts.
    core_ui_hooks().run_command_file = [](const std::string& file, bool ignore_prompts) {
        // The handler for kcl_file_error comes first because that error alone can end the program.
        // Other exceptions are shown and the program stays open, with or without a status window.
        try {
            run_kcl_command_file(file, ignore_prompts);
        } catch (const kcl_file_error& e) {
            message_box(dialog_kind::error, e.what());
            if (!kcl_status_window_wanted()) {
                status_message("The command file could not be run; the program ends.");
                exit_with_failure_when_running();
            }
        } catch (const std::exception& e) {
            message_box(dialog_kind::error, e.what());
        }
    };
}

// The grid map maker's point layer and scene surface, and the cells of a
// datasheet grid for its point extraction.
datasheet_cells cells_of_sheet(datasheet_grid& sheet)
{
    // The view keeps a reference to the sheet and must not outlive it. The two counts are taken
    // now and stay as they are when the sheet grows later, while cell() reads the sheet at each
    // call and so sees new text.
    datasheet_cells cells;
    cells.row_count = sheet.RowCount();
    cells.column_count = sheet.ColCount();
    cells.cell = [&sheet](int column, int row) { return sheet.Cell(column, row); };
    return cells;
}

void wire_grid_map()
{
    register_grid_map_layers();
    grid_map_services& hooks = grid_map_hooks();
    hooks.sheet_cells = &cells_of_sheet;
    // The object receives plain pointers to the local view and to the caller's plot. That is
    // enough because the points are plotted before the lambda returns.
    hooks.point_layer = [](datasheet_grid& sheet, g_object& plot, int x_column, int y_column) {
        const datasheet_cells cells = cells_of_sheet(sheet);
        pointmap_object points;
        points.grid = &cells;
        points.writer = &plot;
        points.x_column = x_column;
        points.y_column = y_column;
        return points.plot_points();
    };
    hooks.write_surface = [](const grid_map_surface& s) {
        v3d_object scene;
        g_scene_writer = &scene;
        grid_surface_element e;
        e.name = s.name;
        e.grid_file = s.grid_file;
        e.flat = s.flat;
        e.elevation = s.flat_elevation;
        e.boolean_colours = s.boolean_colours;
        e.false_colour = s.false_colour;
        e.true_colour = s.true_colour;
        e.fill_code = s.fill_code;
        e.scheme_code = s.scheme_code;
        e.colour_table_file = s.colour_table_file;
        e.colour1 = s.colour;
        e.minimum = s.z_min;
        e.maximum = s.z_max;
        e.skirt = s.skirt;
        e.perimeter = s.perimeter;
        // The scene is finished even after a failed write. The write's error goes first in the
        // result since it came first: a failed write with a good finish still returns the failure.
        const io_error written = scene.write_grid_surface(e);
        const io_error finished = scene.finish();
        return written ? written : finished;
    };
    // EZMAP's points, sized from the extent its BORDER DIMENSIONING picks.
    trimap_hooks().point_layer = [](const datasheet_cells& cells, g_object& plot, int x_column, int y_column,
                                    double diagonal) {
        pointmap_object points;
        points.grid = &cells;
        points.writer = &plot;
        points.x_column = x_column;
        points.y_column = y_column;
        // Here the caller supplies the diagonal that symbol sizes refer to; the grid map's point
        // layer above leaves both fields at their defaults.
        points.size_reference_set = true;
        points.diagonal = diagonal;
        return points.plot_points();
    };
}

// The variogram scene of GEOSTAT_2D written through the 3D scene writer.
class variogram_scene_writer : public variogram_scene_sink {
public:
    // The global writer gets the address of a member, so this object must stay where it is while
    // the scene is written. open_scene hands it out through a unique_ptr, which moves the pointer
    // and not the object.
    variogram_scene_writer() { g_scene_writer = &scene_; }
    void begin_group(const std::string& name) override { scene_.begin_group(name); }
    void end_group(const std::string& name) override { scene_.end_group(name); }
    void begin_text(const std::string& name, const TFont3DRec& font) override { scene_.begin_text(name, font, false); }
    void write_text_item(const std::string& caption, const xyz_point& position, const xyz_point& anchor) override
    {
        scene_.write_text_item(caption, position, anchor);
    }
    void end_text(const std::string& name) override { scene_.end_text(name); }
    void write_sphere(const xyz_point& centre, int32_t colour, double radius, const std::string& name) override
    {
        // An oblate object with two equal radii is a sphere, so the one radius is passed twice.
        scene_.write_oblate_object(centre, colour, radius, radius, name);
    }
    void write_line(const std::string& name, int32_t colour, int32_t width, const xyz_point& a,
                    const xyz_point& b) override
    {
        scene_.write_line(name, colour, width, a, b);
    }
    void begin_polyline(const std::string& name, const TLineTypeRec& line) override
    {
        scene_.begin_polyline(name, line);
    }
    void write_vertex(const xyz_point& p) override { scene_.write_vertex(p); }
    void end_polyline(const std::string& name) override { scene_.end_polyline(name); }
    void write_surface(const std::string& name, const std::string& grid_file, bool flat, double minimum,
                       double maximum) override
    {
        grid_surface_element e;
        e.name = name;
        e.grid_file = grid_file;
        e.flat = flat;
        e.minimum = minimum;
        e.maximum = maximum;
        // The sink's write_surface returns nothing, so the text of a failure is kept for finish().
        // Only the first one is kept: when two surfaces fail, the caller learns of the one that
        // failed earlier.
        if (const io_error failed = scene_.write_grid_surface(e); failed && failure_.empty()) failure_ = failed.text;
    }
    std::string finish() override
    {
        // The scene is closed in any case, and only then is the result chosen. A remembered
        // surface failure takes precedence over an error of the closing itself; with neither, the
        // text of the finish result is returned.
        const io_error finished = scene_.finish();
        return failure_.empty() ? finished.text : failure_;
    }

private:
    v3d_object scene_;
    std::string failure_;
};

// The grid statistics' univariate statistics, histogram, cross-plot and
// the fabric table in the datasheet.
void wire_grid_statistics()
{
    grid_statistics_services& hooks = grid_statistics_hooks();
    // The statistics and histogram objects take a pointer to a TRealList, so the values are copied
    // into one. The unique_ptr owns the copy, and the caller must keep it until the object has
    // done its work.
    const auto real_list = [](const std::vector<double>& values) {
        auto list = std::make_unique<TRealList>();
        for (double v : values) list->Add(v);
        return list;
    };
    // The helper is captured by value because the hook is called long after this function has
    // returned.
    hooks.univariate = [real_list](const std::vector<double>& values, univariate_summary& result) {
        const std::unique_ptr<TRealList> list = real_list(values);
        univar_object u;
        u.values = list.get();
        if (!u.compute()) return false;
        // The values are matched to the members of univariate_summary by position, so this order
        // must follow its declaration. When compute() fails, the caller's result is left
        // untouched.
        result = {u.minimum, u.maximum, u.mean, u.std_dev, u.median, u.skewness, u.kurtosis};
        return true;
    };
    hooks.histogram = [real_list](const std::vector<double>& values, diagram_object& plot) {
        const std::unique_ptr<TRealList> list = real_list(values);
        histogram_object h;
        h.values = list.get();
        h.diagram = &plot;
        return h.plot();
    };
    hooks.scattergram = [](const datasheet_cells& table, diagram_object& plot, const kgram_symbol& symbol,
                           const std::string& subtitle) {
        scattergram_object s;
        s.grid = &table;
        s.diagram = &plot;
        // The table must bring its x values in column 1 and its y values in column 2; the settings
        // of the interactive scattergram are not consulted for this.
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
        // Read after plot(), so that the label is placed by the extents of the finished diagram.
        const plot_extents_payload e = plot.extents;
        // The text height is 3 percent of the diagram width, and the label sits one height above
        // the top edge in the middle of the x range. With a width of 10, x from 0 to 10 and a top
        // of 8, that is height 0.3 at (5, 8.3).
        const double height = 0.03 * s.diagram_width;
        plot.write_label(0, 1, (e.x_min + e.x_max) / 2, e.y_max + height, 0, height, 0, 0, false, 16777215,
                         subtitle);
        return true;
    };
    // The sheet only grows here. A sheet with more rows than the table keeps them, with their
    // contents.
    hooks.fill_sheet = [](datasheet_grid& sheet, const std::vector<std::vector<std::string>>& rows) {
        while (sheet.RowCount() < static_cast<int>(rows.size())) grow_datasheet_rows(sheet);
        // Texts go one column to the right of their index, so column 0 is left alone: a table of 3
        // rows with 2 texts each fills columns 1 and 2 of rows 0 to 2.
        for (size_t r = 0; r < rows.size(); ++r)
            for (size_t c = 0; c < rows[r].size(); ++c)
                sheet.SetCell(static_cast<int>(c) + 1, static_cast<int>(r), rows[r][c]);
        // A Tag of 1 marks the sheet as changed. SetCell is not relied on for that, nor for the
        // repaint, so both follow once after the whole table.
        sheet.Tag = 1;
        repaint_utilities_datasheet();
    };
    disc_model_hooks().show_scene = [](const disc_scene_request& r) -> io_error {
        v3d_object scene;
        // A scene that failed at its creation is given back at once, before anything is written or
        // finished.
        if (scene.error().failed()) return scene.error();
        solid_model_element model;
        model.model_file = r.model_file;
        model.name = r.title;
        model.isosurface = r.isosurface;
        model.model_type = r.voxel_style;
        model.scheme_code = 2;
        model.minimum = r.minimum;
        model.maximum = r.maximum;
        // The filter is off, so the model is shown unfiltered; its two limits are still filled
        // with the range of the request.
        model.filter = false;
        model.filter_minimum = r.minimum;
        model.filter_maximum = r.maximum;
        const io_error written = scene.write_solid_model(model);
        // The legend gets the same scheme code and the same range as the model above. Change them
        // together, or the legend no longer describes the colours shown.
        if (r.include_legend) scene.write_model_legend(r.legend_title, 2, "", r.minimum, r.maximum, 33);
        const io_error finished = scene.finish();
        // An error in writing the model comes before one in finishing the scene, as the earlier of
        // the two.
        return written.failed() ? written : finished;
    };
    // MORPH_SOLIDS: the element's fixed lines between the writer's own
    // elements, the model names through its escaping.
    solid_morph_hooks().write_scene = [](const morph_model_scene& s) -> io_error {
        v3d_object scene;
        if (scene.error().failed()) return scene.error();
        // The element must be closed under the same name after its lines, and before finish()
        // completes the scene.
        scene.open_element("MORPH_MODEL", "Enabled=\"y\"");
        scene.write_text_element("NAME", s.group_name);
        for (const std::string& line : morph_model_lines(s, &v3d_object::escape_xml)) scene.write_raw_line(line);
        scene.close_element("MORPH_MODEL");
        return scene.finish();
    };
    // Marks and repaints at every single cell, unlike the sheet access hooks below, where the
    // caller does that once through mark_changed.
    solid_tool_hooks().set_cell = [](datasheet_grid& sheet, int column, int row, const std::string& text) {
        sheet.SetCell(column, row, text);
        sheet.Tag = 1;
        repaint_utilities_datasheet();
    };
}

// The diagram commands that run over the utilities datasheet.
void wire_diagrams()
{
    register_routine(routine::make_scattergram, [](datasheet_grid& sheet) {
        const datasheet_cells cells = cells_of_sheet(sheet);
        make_scattergram(cells);
    });
    // The view is a temporary that ends with this statement, so the run may use it only until it
    // returns. The same holds for the other diagram routines that pass cells_of_sheet directly.
    register_routine(routine::run_rose_diagram, [](datasheet_grid& sheet) { run_rose(cells_of_sheet(sheet)); });
    register_routine(routine::run_stereonet, [](datasheet_grid& sheet) { run_stereonet(cells_of_sheet(sheet)); });
    register_routine(routine::run_lineation_map,
                     [](datasheet_grid& sheet) { run_lineation_map(cells_of_sheet(sheet)); });
    // The view can only be read, so the run is given the sheet itself as well.
    register_routine(routine::run_lineation_grid,
                     [](datasheet_grid& sheet) { run_lineation_grids(cells_of_sheet(sheet), &sheet); });
    // The routine works through three callbacks instead of the grid type. The sheet is marked and
    // repainted only when planes were made; a result of 0 leaves its changed state as it was.
    register_routine(routine::planes_from_polylines, [](datasheet_grid& sheet) {
        polypro_sheet rows;
        rows.row_count = [&sheet] { return sheet.RowCount(); };
        rows.set_row_count = [&sheet](int count) { sheet.SetRowCount(count); };
        rows.set_cell = [&sheet](int column, int row, const std::string& text) { sheet.SetCell(column, row, text); };
        if (make_polypro(rows) > 0) {
            sheet.Tag = 1;
            repaint_utilities_datasheet();
        }
    });
    register_routine(routine::run_sphere_2d, [](datasheet_grid& sheet) { run_sphere_2d(cells_of_sheet(sheet)); });
    register_routine(routine::run_sphere_3d, [](datasheet_grid& sheet) { run_sphere_3d(cells_of_sheet(sheet)); });
    register_routine(routine::run_ternary, [](datasheet_grid& sheet) { run_ternary(cells_of_sheet(sheet)); });
    register_routine(routine::run_three_point, [](datasheet_grid& sheet) {
        threepoint_object solver;
        // The solver reads and writes the same sheet. The view's row count is the one from before
        // the run, but a cell the solver has already written reads back with its new text.
        const int rows = solver.compute(cells_of_sheet(sheet), three_point_options::from_settings(),
                                        [&sheet](int column, int row, const std::string& text) {
                                            sheet.SetCell(column, row, text);
                                        });
        if (rows > 0) {
            sheet.Tag = 1;
            repaint_utilities_datasheet();
        }
    });
    register_routine(routine::run_three_point_contour, [] { run_three_point_contour(); });
    register_routine(routine::logs_to_rose, [] { run_fracture_rose(); });
    register_routine(routine::run_rose_map, [] { run_rose_map(); });
}

// The grid utilities' access to the cells of a datasheet grid, its
// layouts and the slide show of its pictures.
void wire_sheet_access()
{
    sheet_access_services& hooks = sheet_access_hooks();
    hooks.row_count = [](datasheet_grid& sheet) { return sheet.RowCount(); };
    hooks.cell = [](datasheet_grid& sheet, int column, int row) { return sheet.Cell(column, row); };
    // Grows until the row exists: writing to row 12 of a sheet with 10 rows needs a RowCount of at
    // least 13. The change is not marked here, so a caller that writes many cells follows them
    // with one mark_changed.
    hooks.set_cell = [](datasheet_grid& sheet, int column, int row, const std::string& text) {
        while (sheet.RowCount() <= row) grow_datasheet_rows(sheet);
        sheet.SetCell(column, row, text);
    };
    hooks.mark_changed = [](datasheet_grid& sheet) {
        sheet.Tag = 1;
        repaint_utilities_datasheet();
    };
    hooks.setup_layout = [](datasheet_grid& sheet, const std::string& layout) {
        return setup_datasheet_layout(sheet, layout);
    };
    hooks.slide_show = [](datasheet_grid& sheet) {
        // Looked up when the show is asked for, so the order of registration does not matter, and
        // a program without the routine gives a message.
        if (const auto* show = find_routine(routine::show_picture_slide_show))
            (*show)(sheet);
        else
            report_not_available("The slide show");
    };
}

// The 3D drainage diagram's scene: one group of flow-path polylines.
void wire_drainage_scene()
{
    // Begin and end calls must nest: the group encloses the polylines, and a polyline encloses its
    // own vertices. Each path has its own colour and width, hence a line type for each. An empty
    // list still writes the group, with nothing in it.
    drainage_hooks().write_scene = [](const std::vector<drainage_path>& paths) {
        v3d_object scene;
        g_scene_writer = &scene;
        scene.begin_group("Drainage");
        for (const drainage_path& path : paths) {
            scene.begin_polyline("Path", make_line_type(path.colour, path.width, 0));
            for (const xyz_point& p : path.vertices) scene.write_vertex(p);
            scene.end_polyline("Path");
        }
        scene.end_group("Drainage");
        return scene.finish();
    };
}

// BM_LOC_2_GU: the borehole locations copied into the utilities datasheet.
void wire_database_sheets()
{
    register_routine(routine::TfrmEditGrid::load_locations,
                     [](datasheet_grid& grid, datasheet_column_kinds& kinds, int max_columns) {
                         const location_cells cells = copy_locations_to_datasheet(max_columns);
                         // The width is taken from the first row, so that row has to be as wide as
                         // the widest one. With no rows at all one column is asked for.
                         const int columns = cells.rows.empty() ? 1 : static_cast<int>(cells.rows[0].size());
                         // Columns are only added, but the row count is set outright, with 2 as
                         // the least. For 5 locations of 8 columns, a grid of 20 columns keeps 20
                         // and gets 5 rows; with no locations it gets 2 rows.
                         if (grid.ColCount() < columns) grid.SetColCount(columns);
                         grid.SetRowCount(std::max(2, static_cast<int>(cells.rows.size())));
                         for (size_t r = 0; r < cells.rows.size(); ++r)
                             for (size_t c = 0; c < cells.rows[r].size(); ++c)
                                 grid.SetCell(static_cast<int>(c), static_cast<int>(r), cells.rows[r][c]);
                         // Symbol columns get their own column kind. An index past the end of
                         // kinds is passed over, since the caller's list is not enlarged here.
                         for (int c : cells.symbol_columns)
                             if (c < static_cast<int>(kinds.size())) kinds[static_cast<size_t>(c)] = 5;
                         grid.Tag = 1;
                     });
}

// The pickers and the exchange commands of the database sheets and the
// lookup editor.
void wire_sheet_pickers()
{
    register_database_sheet_forms();
    db_sheet_services& sheets = db_sheet_hooks();
    sheets.show_symbol_dialog = [](std::string& library, int32_t& symbol, int32_t& colour) {
        return show_symbol_dialog(library, symbol, colour, true);
    };
    sheets.show_pattern_dialog = [](std::string& library, TPatternFillRec& fill) {
        return show_pattern_dialog_plain(library, fill);
    };
    sheets.raster_calibrator = [](const std::string& file, double& top, double& base, int& header, int& footer) {
        return show_raster_log_calibrator(file, false, top, base, header, footer);
    };
    // The type table of a lookup editor in the exchange module's terms.
    static const auto type_table = [](const std::string& table, load_type_table& kind) {
        // The name is compared without regard to case, and the first match is taken. On a false
        // return kind has not been set, so a caller must not read it.
        for (load_type_table t : {load_type_table::lith, load_type_table::strat, load_type_table::hydro_strat,
                                  load_type_table::well_const, load_type_table::interval, load_type_table::point})
            if (same_text_ci(load_type_table_name(t), table)) {
                kind = t;
                return true;
            }
        message_box(dialog_kind::error, "The table " + table + " is not a type table of the exchange module.");
        return false;
    };
    // Static, like type_table, so that the hooks below can use it without capturing it after this
    // function has ended. The test for a database comes first, so without one nothing happens and
    // no message about the table appears.
    static const auto with_module = [](const std::string& table, const std::function<void(TdmLoad&, load_type_table)>& run) {
        load_type_table kind;
        if (!dm || !type_table(table, kind)) return;
        // A load module is made for each operation and gets the connection string of the project
        // database, so it goes away with the operation and dm itself is not handed to it.
        TdmLoad module;
        module.set_connection_string(dm->ConnectionString());
        // The editor's hooks return nothing, so an exception is turned into a message here and
        // does not pass into the editor.
        try {
            run(module, kind);
        } catch (const std::exception& e) {
            message_box(dialog_kind::error, e.what());
        }
    };
    lookup_editor_services& lookups = lookup_editor_hooks();
    lookups.import_from_database = [](const std::string& table) {
        // The inner lambda may hold table by reference because with_module runs it before it
        // returns. The same goes for file in the three hooks that follow.
        with_module(table, [&table](TdmLoad& m, load_type_table kind) { m.ImportTypesFromDatabase(table, kind); });
    };
    lookups.import_from_tab = [](const std::string& file, const std::string& table) {
        with_module(table, [&file](TdmLoad& m, load_type_table kind) { m.ImportTypesFromTab(file, kind, true); });
    };
    lookups.import_from_key_file = [](const std::string& file, const std::string& table) {
        with_module(table, [&file](TdmLoad& m, load_type_table kind) { m.ImportTypesFromKeyFile(file, kind); });
    };
    lookups.export_to_tab = [](const std::string& file, const std::string& table) {
        with_module(table, [&file](TdmLoad& m, load_type_table kind) { m.ExportTypesToTab(file, kind); });
    };
}

// The solid "Solid" of the pit and ore scenes.
solid_model_element scene_solid(const std::string& file, bool isosurface, int style, int scheme, double minimum,
                                double maximum)
{
    // Sets only what the pit and ore scenes share. The filter fields keep their defaults unless
    // the caller sets them afterwards, as show_pit does.
    solid_model_element model;
    model.model_file = file;
    model.name = "Solid";
    model.isosurface = isosurface;
    model.model_type = style;
    model.scheme_code = scheme;
    model.minimum = minimum;
    model.maximum = maximum;
    return model;
}

// The pit's scene (the output model and the excavation surface) and the
// ore isosurface of IDATA_VOLUME.
void wire_pit_scenes()
{
    pit_scene_hooks().show_pit = [](const pit_scene_request& r) -> io_error {
        v3d_object scene;
        g_scene_writer = &scene;
        if (scene.error().failed()) return scene.error();
        solid_model_element model =
            scene_solid(r.model_file, r.isosurface, r.voxel_style, 2, r.threshold_min, r.threshold_max);
        // The filter belongs to the voxel display only; an isosurface is cut by its thresholds.
        // For voxels the range is 0.1 to 1.0, so a cell of value 0 lies outside it.
        model.filter = !r.isosurface;
        model.filter_minimum = 0.1;
        model.filter_maximum = 1.0;
        const io_error written = scene.write_solid_model(model);
        // Stays without an error when the request names no excavation grid, so the choice of
        // result below works with and without a surface.
        io_error surface_written;
        if (!r.excavation_grid.empty()) {
            scene.begin_group("Excavation");
            grid_surface_element e;
            e.name = "Excavation";
            e.grid_file = r.excavation_grid;
            e.perimeter = false;
            e.skirt = r.skirt;
            e.scheme_code = 1;
            e.colour1 = 8421376;
            e.minimum = 0;
            e.maximum = 0;
            surface_written = scene.write_grid_surface(e);
            // The group is closed even when the surface failed, so that begin and end stay paired
            // in the scene.
            scene.end_group("Excavation");
        }
        const io_error finished = scene.finish();
        // The errors are ranked in the order of the steps: model, excavation surface, finish.
        return written.failed() ? written : surface_written.failed() ? surface_written : finished;
    };
    pit_scene_hooks().show_ore = [](const ore_scene_request& r) -> io_error {
        v3d_object scene;
        g_scene_writer = &scene;
        if (scene.error().failed()) return scene.error();
        // The ore is drawn as an isosurface over the range 0.5 to 1 whatever the request says; the
        // request supplies only the file and the voxel style.
        const io_error written = scene.write_solid_model(scene_solid(r.model_file, true, r.voxel_style, 1, 0.5, 1));
        const io_error finished = scene.finish();
        return written.failed() ? written : finished;
    };
    reserves_hooks().extract_idata_points = [](int64_t track, int32_t& count, bool resample, double interval) {
        // The extraction needs a place for the ranges, but the hook has no parameter to pass them
        // on: the caller gets the points and the count.
        xyzg_ranges ranges;
        return extract_idata_points(track, count, resample, interval, ranges);
    };
}

} // namespace

// Several hooks and routines set here hold this and read main_window_ when they are called. The
// object may therefore be built before the main window, but it must not be moved, and it must be
// alive whenever one of them runs.
program_services::program_services()
{
    core_hooks().global_variables = &datasheet_column_type_record;
    core_hooks().write_global_variables = [] { save_global_variables(); };
    // A new settings file gets its defaults and the variable table of the
    // command files from the same menu definitions.
    core_hooks().create_default_settings = [] {
        // The two steps are reported separately, and the lookup table is built even when writing
        // the default settings failed.
        show_io_error(create_default_settings());
        show_io_error(build_variable_lookup_table());
    };
    core_hooks().view_import_errors = [](const std::string& file) { open_document(file); };
    gridding_hooks().open_document = [](const std::string& file) { open_document(file); };
    solid_export_hooks().minimise_main_window = [] {
        // The window is searched for among the top-level widgets by its type. A main window that
        // is not visible is left alone, since minimising it would bring it onto the desktop.
        for (QWidget* window : QApplication::topLevelWidgets())
            if (qobject_cast<TOV*>(window) && window->isVisible()) window->showMinimized();
    };
    variogram_hooks().fit_polynomial = [](TxyList& points, TxyList& curve, int order, double x_min, double x_max,
                                          double y_min, double y_max) {
        // The fit also delivers its standard error and equation; the variogram needs just the
        // curve, so both end here.
        double standard_error = 0;
        std::string equation;
        return fit_polynomial_curve(points, curve, order, x_min, x_max, y_min, y_max, standard_error, equation);
    };
    variogram_scene_hooks().open_scene = []() -> std::unique_ptr<variogram_scene_sink> {
        return std::make_unique<variogram_scene_writer>();
    };
    variogram_hooks().extract_xyzg_points = [](const xyzg_source& source) {
        xyzg_ranges ranges;
        // Two sources share this hook. The delimiter matters for a text file only, the sampling
        // interval for the datasheet only.
        if (!source.datasheet)
            return extract_xyzg_ascii_points(source.file, source.x_column, source.y_column, source.z_column,
                                             source.g_column, source.delimiter_kind, ranges);
        // The datasheet hook is filled further down in this constructor, which works because it is
        // read when points are extracted. If it is not set, the extraction runs over a
        // default-constructed view.
        const auto& sheet = core_hooks().project_dimensions.datasheet;
        return extract_xyzg_datasheet_points(sheet ? sheet() : datasheet_cells{}, source.x_column, source.y_column,
                                             source.z_column, source.g_column, source.sampling_interval, ranges);
    };
    // The core receives factories, so a frame is built only when it is asked for, and it sees the
    // result through the host interface instead of the concrete class.
    core_ui_hooks().frames = {
        [](QWidget* parent) -> borehole_manager_frame_host* { return new TBM(parent); },
        [](QWidget* parent) -> utilities_frame_host* { return new TQU(parent); },
        [](QWidget* parent) -> toolbox_frame_host* { return new TToolBoxFrame(parent); },
    };
    core_ui_hooks().edit_reference_table = &edit_reference_table;
    // The main window's small map picture opens the borehole status map.
    core_ui_hooks().main_menu.show_borehole_status_map = [] { show_borehole_status_map(); };
    // The exchange runs of the Borehole Manager's project and import commands.
    install_manager_exchange_runs();
    // The LAS bulk importer form's import and scan.
    install_las_manager_runs();
    // The LAS import dialog of one file.
    install_las_import_dialog();
    install_sx_export_dialog();
    install_sx_import_wizard();
    install_exchange_forms();
    install_xls_locations_form();
    install_exchange_open_dialog();
    // A new project folder that holds borehole text files offers their import.
    core_hooks().project_database.import_bh_files = import_bh_files;
    // The functions are matched by position, so their order must follow the declaration of the
    // argument's type.
    register_available_commands({&open_with_shell, &show_topic_browser, &edit_reference_table, &show_project_dimensions,
                                 &scan_enabled_boreholes_dimensions, &scan_all_boreholes_dimensions,
                                 &scan_datasheet_dimensions});
    register_program_commands();
    register_template_import_form();
    register_dbf_exchange_forms();
    register_ov99_import_form();
    install_grid_operation_hooks();
    register_setup_template_form();
    // The histogram range form and the column computations' dialogs.
    register_column_computation_forms();
    // The 2D plot window: the dispatcher's commands and the main window's
    // empty window find it as a routine, the diagram writers as a hook.
    register_plot_window();
    // The imagery tools: the slide show reads the sheet's cells, the
    // calibrator serves the main window, the raster viewer the utilities.
    register_routine(routine::show_picture_slide_show, [](datasheet_grid& sheet) {
        show_picture_slide_show([&sheet] { return sheet.RowCount(); },
                                [&sheet](int column, int row) {
                                    // A negative column or row, or a row past the end, reads as
                                    // empty text: in a sheet of 10 rows, row 10 gives an empty
                                    // string. The row count is asked at each call, so the test
                                    // holds while the sheet changes.
                                    return column >= 0 && row >= 0 && row < sheet.RowCount()
                                               ? sheet.Cell(column, row)
                                               : std::string();
                                });
    });
    register_imagery_tools();
    plot_hooks().show_plot_window = &show_plot_file;
    plot_hooks().open_document = [](const std::string& file) { open_document(file); };
    // The legends a plot window draws take the lookup rows marked
    // ShowInLegend from the project database.
    drawing_hooks().legend_rows = [](uint8_t kind) {
        // The list comes back empty for no database, for a kind without a lookup table and for a
        // table that could not be opened, so a legend needs no error path.
        std::vector<legend_row> rows;
        if (!dm) return rows;
        std::unique_ptr<db_record_set> list;
        // The kind selects both the table and its order: lithology and well construction by name,
        // the two stratigraphies by their G-Value.
        switch (kind) {
        case kind_lithology_legend: list = dm->OpenLithTypes(0, "Name"); break;
        case kind_stratigraphy_legend: list = dm->OpenStratTypes(0, "G-Value"); break;
        case kind_well_legend: list = dm->OpenWellConstructionTypes(0, "Name"); break;
        case kind_hydro_strat_legend: list = dm->OpenHydroStratTypes(0, "G-Value"); break;
        default: return rows;
        }
        if (!list) return rows;
        // The values are copied out, so the rows stay valid after the record set has closed with
        // the return. They fill legend_row by position and must keep its member order.
        for (list->first(); !list->eof(); list->next())
            rows.push_back({static_cast<int32_t>(list->field("PatternTypeId").as_integer()),
                            list->field("PatternSize").as_real(),
                            static_cast<int32_t>(list->field("PatternThick").as_integer()),
                            list->field("Name").as_text(), static_cast<int32_t>(list->field("Foreground").as_integer()),
                            static_cast<int32_t>(list->field("Background").as_integer())});
        return rows;
    };
    // main_window_ is tested at each call; while there is no window the routine does nothing.
    register_routine(routine::TOV::switch_to_quenmark_utilities, [this] {
        if (main_window_) main_window_->switch_to_quenmark_utilities();
    });
    register_routine(routine::TOV::switch_to_borehole_manager, [this] {
        if (main_window_) main_window_->switch_to_borehole_manager();
    });
    // The plot window's Find Closest Point and Borehole: the main window
    // comes forward in the mode, and the utilities datasheet's cells.
    plot_data_services& plot_data = plot_data_hooks();
    // A minimised window is restored first, because raising or activating it would not bring it
    // back onto the screen. The lambda is local, so the two hooks below keep copies of it.
    auto bring_forward = [this] {
        if (!main_window_) return;
        if (main_window_->isMinimized()) main_window_->showNormal();
        main_window_->raise();
        main_window_->activateWindow();
    };
    plot_data.show_utilities = [this, bring_forward] {
        bring_forward();
        if (main_window_) main_window_->switch_to_quenmark_utilities();
    };
    plot_data.show_borehole_manager = [this, bring_forward] {
        bring_forward();
        if (main_window_) main_window_->switch_to_borehole_manager();
    };
    // Finds the grid anew at each use and gives null while its routine is not registered. The
    // readers below turn that into 0 columns, 0 rows and empty text, so nothing has to be checked
    // by the plot window.
    auto sheet = []() -> datasheet_grid* {
        const auto* grid = find_routine(routine::TQU::Grid);
        return grid ? &(*grid)() : nullptr;
    };
    plot_data.column_count = [sheet] { return sheet() ? sheet()->ColCount() : 0; };
    plot_data.row_count = [sheet] { return sheet() ? sheet()->RowCount() : 0; };
    plot_data.cell = [sheet](int column, int row) { return sheet() ? sheet()->Cell(column, row) : std::string(); };
    plot_data.select_row = [sheet](int row) {
        datasheet_grid* grid = sheet();
        if (!grid) return;
        // The row becomes current and is selected across every data column.
        grid->Row = row;
        grid->Col = 1;
        // Runs from column 1 to the last one, so column 0 stays out: with 8 columns it covers 1 to
        // 7. The lower limit of 1 keeps the right edge from lying left of the left edge in a sheet
        // of one column.
        grid->Selection = {1, row, std::max(1, grid->ColCount() - 1), row};
        repaint_utilities_datasheet();
    };
    core_hooks().project_dimensions.show_menu_options = [](const std::string& menu) { return show_menu_options(menu); };
    core_hooks().project_dimensions.borehole_extents = [](bool all, xyz_point& min, xyz_point& max) {
        if (!dm) return;
        try {
            // The extents go into locals and are copied only after the query has succeeded, so min
            // and max are unchanged after an error as well as without a database. Mind the
            // argument order: the query takes the high corner first.
            xyz_point low, high;
            dm->GetProjectExtents(high, low, all ? 1 : 0);
            min = low;
            max = high;
        } catch (const std::exception& e) {
            show_io_error({io_error_code::cannot_read, e.what()});
        }
    };
    core_hooks().project_dimensions.borehole_locations = [] {
        // After a failed query the message has been shown and the caller goes on with an empty
        // list, the same as for a project without a database.
        try {
            return dm ? borehole_location_rows(*dm) : std::vector<borehole_location>{};
        } catch (const std::exception& e) {
            show_io_error({io_error_code::cannot_read, e.what()});
            return std::vector<borehole_location>{};
        }
    };
    plot_hooks().project.diagram_size = [] { return project_diagram_size(); };
    // The pointer refers to a part of dm and is not owned by the caller. It must be asked for
    // again at each use and not kept, since it ends with the data module.
    plot_hooks().project.database = []() -> db_connection* { return dm ? &dm->connection() : nullptr; };
    data_module_hooks().structure_faults = [](db_connection& db) { return TdmDict::StructureFaults(db); };
    data_module_hooks().choose_file = [](const database_file_dialog& dialog, std::string& chosen) {
        // Carries the database module's request over to the shared file chooser, so that module
        // needs no dialog of its own. The return value says whether chosen holds a choice.
        option_file_chooser chooser;
        chooser.title = dialog.title;
        chooser.filter = dialog.filter;
        chooser.default_extension = dialog.default_extension;
        chooser.start_folder = dialog.start_folder;
        chooser.must_exist = dialog.must_exist;
        return run_file_chooser(chooser, chosen);
    };
    // The progress window of a whole-project coordinate recomputation;
    // the status monitor's end puts the cursor back.
    xyz_calculation_hooks().show_progress_window = [](const std::string& title) {
        show_status_form(title);
        // Qt keeps override cursors on a stack, so this call needs exactly one
        // restoreOverrideCursor to match it.
        QApplication::setOverrideCursor(Qt::WaitCursor);
    };
    xyz_calculation_hooks().close_progress_window = [] { close_status_form(); };
    plot_hooks().colour_table_search = [](const colour_table_search& search, std::string& chosen) {
        option_file_chooser chooser;
        chooser.title = "Open";
        chooser.filter = search.filter;
        chooser.file_name = search.file_name;
        chooser.start_folder = search.initial_folder;
        chooser.must_exist = search.must_exist;
        return run_file_chooser(chooser, chosen);
    };
    option_item_services& pickers = commands_ui_hooks().pickers;
    pickers.line_type = &show_line_type_dialog;
    pickers.pattern = [](std::string& library, TPatternFillRec& fill) {
        return show_pattern_dialog(library, fill, nullptr, QRect());
    };
    pickers.symbol = &show_symbol_dialog;
    register_plot_object_dialogs();
    register_wex_text_rows_sheet();
    register_map_digitizer_routine();
    register_grid_size_dialog();
    register_solid_slice_dialogs();
    register_grid_editor();
    register_contour_options_dialog();
    register_cutout_form();
    register_drawdown_form();
    register_get_lines_form();
    core_ui_hooks().main_menu.run_jeff_grid = &run_jeff_grid;
    wire_grid_map();
    wire_grid_statistics();
    wire_diagrams();
    wire_sheet_access();
    wire_drainage_scene();
    wire_database_sheets();
    wire_sheet_pickers();

    wire_pit_scenes();
    bind_main_window_commands();
    // The main window may run a command file while it is being created, and a command can reach
    // any of the hooks. This constructor must therefore have finished before the window is built.
    wire_command_file_processor();
    value_box_painters& painters = commands_ui_hooks().painters;
    painters.line_type = [](QPainter& p, const QRect& r, const TLineTypeRec& lt) { draw_line_type_cell(lt, r, p); };
    painters.pattern = [](QPainter& p, const QRect& r, const TPatternFillRec& fill) {
        // Painters run inside Qt's paint events, which exceptions must not leave. An unreadable
        // pattern table therefore leaves the sample undrawn and puts a line in the status instead
        // of opening a box at every repaint.
        try {
            // The table's name is read at each painting, so a changed setting shows at the next
            // repaint.
            draw_pattern_sample(read_setting_string("TABLES", "PATTERN_TABLE"), p, fill, r.left(), r.top(),
                                r.right(), r.bottom(), false);
        } catch (const std::exception& e) {
            status_message(e.what());
        }
    };
    painters.symbol = [](QPainter& p, const QRect& r, int number, int colour) {
        try {
            draw_symbol_sample(read_setting_string("TABLES", "SYMBOL_TABLE"), number, colour, p, r.left(), r.top(),
                               r.right(), r.bottom(), 10);
        } catch (const std::exception& e) {
            status_message(e.what());
        }
    };
    // The main window's datasheet, while there is a main window.
    core_hooks().project_dimensions.datasheet = [this] {
        datasheet_cells cells;
        // Without a window or its utilities frame the view stays as default-constructed. Otherwise
        // it holds a plain pointer to the frame and a row count taken now, so it is meant for use
        // at once and not for keeping.
        if (utilities_frame_host* qu = main_window_ ? main_window_->QU() : nullptr) {
            cells.row_count = qu->row_count();
            cells.cell = [qu](int column, int row) { return qu->cell(column, row); };
        }
        return cells;
    };
    commands_ui_hooks().utilities_title_row = [this] {
        // Without a utilities frame the title list is empty, which callers must accept.
        utilities_frame_host* qu = main_window_ ? main_window_->QU() : nullptr;
        return qu ? qu->title_row() : std::vector<std::string>{};
    };
}

// Must run while the hook records still exist and when no command, plot or dialog can call a hook
// any more. Assigning an empty record drops the lambdas in it together with what they captured.
program_services::~program_services()
{
    // The layers above the core are wired here alone; of the core's and
    // its forms' services, only what was set here is cleared (the user
    // interface's own handlers stay until the program ends).
    command_hooks() = {};
    commands_ui_hooks() = {};
    plot_hooks() = {};
    plotfile_ui_hooks() = {};
    gridding_hooks() = {};
    variogram_hooks() = {};
    variogram_scene_hooks() = {};
    xyz_calculation_hooks() = {};
    grid_map_hooks() = {};
    core_services& core = core_hooks();
    core.global_variables = nullptr;
    core.write_global_variables = nullptr;
    core.create_default_settings = nullptr;
    core.view_import_errors = nullptr;
    core.project_dimensions.show_menu_options = nullptr;
    // This lambda holds the object being destroyed and would read its main_window_ afterwards, so
    // it cannot stay in the core's record.
    core.project_dimensions.datasheet = nullptr;
    core_ui_services& forms = core_ui_hooks();
    forms.frames = {};
    forms.edit_reference_table = nullptr;
    forms.run_command_file = nullptr;
    forms.main_menu = {};
}
