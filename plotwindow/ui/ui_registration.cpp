#include "plotwindow/ui/ui_registration.h"

#include <QPainter>
#include <exception>
#include <string>

#include "boreholedb/db_sheets.h"
#include "commands/program_routines.h"
#include "commands/ui/ui_services.h"
#include "core/settings_store.h"
#include "core/status.h"
#include "core/ui/main_window.h"
#include "plotfile/pattern_library.h"
#include "plotfile/plot_services.h"
#include "plotfile/symbol_library.h"
#include "plotwindow/line_type_sample.h"
#include "plotwindow/plot_window_tools.h"
#include "plotwindow/routine_ids.h"
#include "plotwindow/ui/imagery_forms.h"
#include "plotwindow/ui/line_type_dialog.h"
#include "plotwindow/ui/pattern_dialog.h"
#include "plotwindow/ui/plot_window.h"
#include "plotwindow/ui/symbol_dialog.h"

namespace {

// The line-type, pattern and symbol pickers of option items and database
// sheets, and how their value boxes are drawn.
void register_style_pickers()
{
    option_item_services& pickers = commands_ui_hooks().pickers;
    pickers.line_type = &show_line_type_dialog;
    pickers.pattern = [](std::string& library, TPatternFillRec& fill) {
        return show_pattern_dialog(library, fill, nullptr, QRect());
    };
    pickers.symbol = &show_symbol_dialog;
    value_box_painters& painters = commands_ui_hooks().painters;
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
    db_sheet_services& sheets = db_sheet_hooks();
    sheets.show_symbol_dialog = [](std::string& library, int32_t& symbol, int32_t& colour) {
        return show_symbol_dialog(library, symbol, colour, true);
    };
    sheets.show_pattern_dialog = [](std::string& library, TPatternFillRec& fill) {
        return show_pattern_dialog_plain(library, fill);
    };
}

// The plot window's Find Closest Point and Borehole: the main window comes
// forward in the mode.
void register_plot_data()
{
    plot_data_services& plot_data = plot_data_hooks();
    static const auto bring_forward = [] {
        TOV* window = main_window();
        if (!window) return;
        if (window->isMinimized()) window->showNormal();
        window->raise();
        window->activateWindow();
    };
    plot_data.show_utilities = [] {
        bring_forward();
        if (TOV* window = main_window()) window->switch_to_quenmark_utilities();
    };
    plot_data.show_borehole_manager = [] {
        bring_forward();
        if (TOV* window = main_window()) window->switch_to_borehole_manager();
    };
}

} // namespace

void register_plotwindow_ui()
{
    // The 2D plot window: the dispatcher's commands and the main window's
    // empty window find it as a routine, the diagram writers as a hook.
    register_plot_window();
    plot_hooks().show_plot_window = &show_plot_file;
    // The imagery tools: the slide show reads the sheet's cells, the
    // calibrator serves the main window, the raster viewer the utilities.
    register_routine(routine::show_picture_slide_show, [](datasheet_grid& sheet) {
        show_picture_slide_show([&sheet] { return sheet.RowCount(); },
                                [&sheet](int column, int row) {
                                    return column >= 0 && row >= 0 && row < sheet.RowCount()
                                               ? sheet.Cell(column, row)
                                               : std::string();
                                });
    });
    register_imagery_tools();
    register_style_pickers();
    register_plot_data();
}
