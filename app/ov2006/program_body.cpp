#include "app/ov2006/program_body.h"

#include <QApplication>

#include "app/ov2006/command_registrations.h"
#include "boreholedb/data_module.h"
#include "boreholemanager/ui/borehole_manager_frame.h"
#include "commands/dispatcher.h"
#include "commands/kcl_processor.h"
#include "commands/program_routines.h"
#include "commands/ui/main_window_commands.h"
#include "commands/ui/option_item_editors.h"
#include "commands/ui/tree_form.h"
#include "core/message_box.h"
#include "core/number_text.h"
#include "core/project_dimensions.h"
#include "core/settings_store.h"
#include "core/startup.h"
#include "core/status.h"
#include "core/ui/hosted_frames.h"
#include "core/ui/main_window.h"
#include "core/ui/project_dimensions_frame.h"
#include "core/ui/shell_open.h"
#include "core/ui/splash_screen.h"
#include "core/ui/status_form.h"
#include "core/ui/tables_frame.h"
#include "core/ui/topic_browser.h"
#include "widgets/ui_platform.h"
#include "core/variable_table.h"
#include "datasheet/datasheet_grid.h"
#include "datasheet/ui/utilities_frame.h"
#include "datasheet/ui/wex_frame.h"
#include "plotfile/compound_writer.h"
#include "plotfile/pattern_library.h"
#include "plotfile/symbol_library.h"
#include "plotfile/ui/property_dialog.h"
#include "plotfile/xy_readers.h"
#include "plotwindow/line_type_sample.h"
#include "plotwindow/style_defaults.h"
#include "plotwindow/ui/line_type_dialog.h"
#include "plotwindow/ui/pattern_dialog.h"
#include "plotwindow/ui/symbol_dialog.h"
#include "toolbox/ui/reference_table_editor.h"
#include "toolbox/ui/toolbox_frame.h"

namespace {
// The command-file processor: run by the KCL command and, with a command
// file on the command line, by the main window at its creation.
void register_command_file_processor()
{
    kcl_services& kcl = kcl_hooks();
    kcl.make_status_window = [] {
        auto form = std::make_shared<TStatusForm>();
        form->show();
        TStatusForm* f = form.get();
        return kcl_status_window{[f](const std::string& text) { f->SetStatusText(text); },
                                 [f](double fraction) { f->SetStatusProgress(fraction); }, form};
    };
    kcl.show_menu_options = [](const std::string& menu) { return show_menu_options(menu); };
    kcl.project_database = []() -> db_connection* { return dm ? &dm->connection() : nullptr; };
    kcl.backup_database = [] {
        if (dm) dm->BackupDatabase("");
    };
    kcl.refresh_database = [] {
        if (dm) dm->RefreshDatabase();
    };
    register_routine(routine::run_kcl_command_file,
                     [](const std::string& file, bool ignore_prompts) { run_kcl_command_file(file, ignore_prompts); });
    // The main window has no caller to pass an error on to: it is shown here.
    set_command_file_runner([](const std::string& file, bool ignore_prompts) {
        try {
            run_kcl_command_file(file, ignore_prompts);
        } catch (const std::exception& e) {
            message_box(dialog_kind::error, e.what());
        }
    });
}

// The program's own wiring of the layers: the lower ones reach the upper
// ones only through what is registered here.
void register_services()
{
    set_global_variables_source(&datasheet_column_type_record);
    set_write_global_variables_hook([] { save_global_variables(); });
    // A new settings file gets its defaults and the variable table of the
    // command files from the same menu definitions.
    set_create_default_settings_hook([] {
        create_default_settings();
        build_variable_lookup_table();
    });
    set_import_errors_viewer([](const std::string& file) { open_document(file); });
    set_main_window_frames({
        [](QWidget* parent) -> borehole_manager_frame_host* { return new TBM(parent); },
        [](QWidget* parent) -> utilities_frame_host* { return new TQU(parent); },
        [](QWidget* parent) -> toolbox_frame_host* { return new TToolBoxFrame(parent); },
    });
    set_reference_table_editor(&edit_reference_table);
    register_available_commands({&open_with_shell, &show_topic_browser, &edit_reference_table, &show_project_dimensions,
                                 &scan_enabled_boreholes_dimensions, &scan_all_boreholes_dimensions,
                                 &scan_datasheet_dimensions});
    register_program_commands();
    project_dimensions_hooks().show_menu_options = [](const std::string& menu) { return show_menu_options(menu); };
    plot_project_hooks().database = []() -> db_connection* { return dm ? &dm->connection() : nullptr; };
    set_colour_table_dialog_hook([](const colour_table_search& search, std::string& chosen) {
        option_file_chooser chooser;
        chooser.title = "Open";
        chooser.filter = search.filter;
        chooser.file_name = search.file_name;
        chooser.start_folder = search.initial_folder;
        chooser.must_exist = search.must_exist;
        return run_file_chooser(chooser, chosen);
    });
    option_item_services& pickers = option_item_service_hooks();
    pickers.line_type = &show_line_type_dialog;
    pickers.pattern = [](std::string& library, TPatternFillRec& fill) {
        return show_pattern_dialog(library, fill, nullptr, QRect());
    };
    pickers.symbol = &show_symbol_dialog;
    register_plot_object_dialogs();
    register_wex_text_rows_sheet();
    bind_main_window_commands();
    register_command_file_processor();
    value_box_painters& painters = value_box_painter_hooks();
    painters.line_type = [](QPainter& p, const QRect& r, const TLineTypeRec& lt) { draw_line_type_cell(lt, r, p); };
    painters.pattern = [](QPainter& p, const QRect& r, const TPatternFillRec& fill) {
        try {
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
}
} // namespace

int program_body(int argc, char** argv)
{
    install_zoom_cursor();
    register_services();

    auto* splash = new TSplashScreen;
    if (display_is_visible()) splash->show();
    QCoreApplication::processEvents();

    QApplication::setApplicationName("Orvane/2006");
    QApplication::setApplicationDisplayName("Orvane/2006");

    dm = std::make_unique<Tdm>();
    int rc = 0;
    {
        auto main_window = std::make_unique<TOV>(dm.get());
        plot_defaults_store = std::make_unique<TIniDefaults>();
        TOV* window = main_window.get();
        project_dimensions_hooks().datasheet = [window] {
            datasheet_cells cells;
            if (utilities_frame_host* qu = window->QU()) {
                cells.row_count = qu->row_count();
                cells.cell = [qu](int column, int row) { return qu->cell(column, row); };
            }
            return cells;
        };
        set_utilities_title_row_source([window] {
            return window->QU() ? window->QU()->title_row() : std::vector<std::string>{};
        });
        splash->hide();
        delete splash;
        main_window->show();
        set_termination_target(main_window.get());
        rc = QApplication::exec();
        set_utilities_title_row_source(nullptr);
        project_dimensions_hooks().datasheet = nullptr;
        plot_defaults_store.reset();
    }
    dm.reset();
    return rc;
}
