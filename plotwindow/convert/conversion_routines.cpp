#include "plotwindow/convert/conversion_routines.h"

#include <string>

#include "core/settings_store.h"
#include "diagramprograms/routine_ids.h"
#include "plotfile/plot_clipper.h"
#include "plotfile/plot_transforms.h"
#include "plotwindow/formats/dxf_reader.h"
#include "plotwindow/formats/dxf_writer.h"
#include "plotwindow/routine_ids.h"

void register_plot_conversion_routines()
{
    namespace R = routine;
    register_routine(R::transform_plot_file,
                     [](const std::string& input, const std::string& output, bool scale_based, double x_origin,
                        double x_scaler, double y_origin, double y_scaler, double x_min, double y_min, double x_max,
                        double y_max) {
                         return transform_plot_file(input, output, scale_based, x_origin, x_scaler, y_origin,
                                                    y_scaler, x_min, y_min, x_max, y_max);
                     });
    register_routine(R::clip_plot_file, [](const std::string& input, const std::string& output, double x_min,
                                           double y_min, double x_max, double y_max) {
        clip_plot_to_rectangle(input, x_min, y_min, x_max, y_max, output);
    });
    register_routine(R::plot_file_to_dxf, [] { export_plot_to_dxf(); });
    register_routine(R::e1_object::dxf_import, [] {
        import_dxf_file(read_setting_string("DXF_IMPORT", "FILE_NAME"), read_setting_string("DXF_IMPORT", "VSK_FILE"));
    });
}
