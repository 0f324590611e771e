#include "plotwindow/ui/print_scaling_dialog.h"

#include "core/message_box.h"

void show_print_scaling_dialog(const std::string& plot_file, bool equal_scales) {
    (void)plot_file;
    (void)equal_scales;
    message_box(dialog_kind::information, "Printing is not available in this build.");
}
