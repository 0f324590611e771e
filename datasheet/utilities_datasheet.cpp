/*
 * Registers the utilities datasheet's operations under routine ids, so callers elsewhere can reach
 * the one shared grid and its column kinds. Handlers for that sheet fetch it at each call and
 * repaint it after changing its rows. Export and layout setup take the grid from the caller
 * instead.
 */
#include "datasheet/utilities_datasheet.h"

#include "core/run_context.h"
#include "core/utilities_datasheet.h"
#include "datasheet/datasheet_file.h"
#include "datasheet/layouts.h"
#include "datasheet/routine_ids.h"
#include "datasheet/text_export.h"

void refresh_datasheet_view(datasheet_grid& grid)
{
    // Compared by address: another grid, even one with equal contents, causes no repaint here.
    if (&grid == &utilities_datasheet()) repaint_utilities_datasheet();
}

void register_utilities_datasheet_routines()
{
    // The spelled-out return type matters, as a lambda without it would return a copy and changes
    // would miss the shared grid.
    register_routine(routine::TQU::Grid, [] () -> datasheet_grid& { return utilities_datasheet(); });
    register_routine(routine::TQU::column_kinds, [] () -> datasheet_column_kinds& { return utilities_column_kinds(); });
    namespace Q = routine::TQU;
    register_routine(Q::new_datasheet, [](int flag) {
        new_datasheet(utilities_datasheet(), flag);
        // The kinds are decoded once the new sheet is in place, and the repaint comes last so it
        // shows both.
        decode_column_types(utilities_column_kinds());
        repaint_utilities_datasheet();
    });
    register_routine(Q::clear_rows, [] {
        clear_rows(utilities_datasheet());
        repaint_utilities_datasheet();
    });
    register_routine(Q::decode_column_types, [] { decode_column_types(utilities_column_kinds()); });
    register_routine(Q::encode_column_types, [] { encode_column_types(utilities_column_kinds()); });
    register_routine(Q::set_modified_flag, [](int flag) { utilities_datasheet().Tag = flag; });
    register_routine(Q::load_datasheet, [](const datasheet_file_options& options, run_context& context) {
        const io_error failure = load_datasheet_file(utilities_datasheet(), options, false, context);
        context.error(failure);
        const bool loaded = !failure;
        // Done after a failed load too, so the kinds and the display follow whatever the grid then
        // holds; the result tells the caller about the failure.
        decode_column_types(utilities_column_kinds());
        repaint_utilities_datasheet();
        return loaded;
    });
    register_routine(routine::datasheet_to_text,
                     [](const text_export_options& options, datasheet_grid& grid, run_context& context) {
                         datasheet_write_report report;
                         // A failure leaves at once, without warning or repaint. A warning does
                         // not count as failure: the empty error is still returned.
                         if (io_error e = export_datasheet_text(grid, options, report, context)) return e;
                         if (const std::string w = report.warning(); !w.empty()) context.warn(w);
                         if (&grid == &utilities_datasheet()) repaint_utilities_datasheet();
                         return io_error{};
                     });
    register_routine(routine::setup_datasheet_layout,
                     [](datasheet_grid& grid, const std::string& layout, run_context& context) {
                         return setup_datasheet_layout(grid, layout, context);
                     });
}
