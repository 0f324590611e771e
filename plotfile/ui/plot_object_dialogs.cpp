/*
 * Runs the three group registrations that together install the property dialogs.
 */
#include "plotfile/ui/property_dialog.h"

void register_plot_object_dialogs()
{
    register_line_object_dialogs();
    register_shape_object_dialogs();
    register_table_object_dialogs();
}
