/*
 * Makes four whole-plot conversions callable by routine id, wrapping each in a lambda that fits
 * its result to what the routine's callers expect.
 */
#include "plotwindow/convert/conversion_routines.h"

#include <string>

#include "commands/command_table.h"
#include "core/run_context.h"
#include "core/status.h"
#include "diagramprograms/routine_ids.h"
#include "plotfile/plot_clipper.h"
#include "plotfile/plot_transforms.h"
#include "plotwindow/formats/dxf_reader.h"
#include "plotwindow/formats/dxf_writer.h"
#include "plotwindow/routine_ids.h"

void register_plot_conversion_routines()
{
    namespace R = routine;
    // Ten parameters of few types follow each other here, so a changed order would still compile;
    // it has to match both transform_plot_file and the call in the rescale command.
    register_routine(R::transform_plot_file,
                     [](const std::string& input, const std::string& output, bool scale_based, double x_origin,
                        double x_scaler, double y_origin, double y_scaler, double x_min, double y_min, double x_max,
                        double y_max) {
                         return transform_plot_file(input, output, scale_based, x_origin, x_scaler, y_origin,
                                                    y_scaler, x_min, y_min, x_max, y_max);
                     });
    register_routine(R::clip_plot_file, [](const std::string& input, const std::string& output, double x_min,
                                           double y_min, double x_max, double y_max) {
        // The clipper returns a string that is empty on failure, and the routine reports this as
        // false.
        return !clip_plot_to_rectangle(input, x_min, y_min, x_max, y_max, output).empty();
    });
    register_routine(R::plot_file_to_dxf, [](const dxf_export_options& options, run_context& context) {
        return export_plot_to_dxf(options, context);
    });
    register_routine(R::e1_object::dxf_import, [](run_context& context) {
        // The import's result also carries a string, which is dropped: the routine's callers
        // receive just the error.
        const io_result<std::string> plot = import_dxf_file(read_dxf_import_options(), context);
        return plot.error;
    });
}
