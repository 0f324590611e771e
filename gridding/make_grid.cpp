#include "gridding/make_grid.h"

#include "core/message_box.h"

bool make_grid(const std::string& output_file) {
    (void)output_file;
    message_box(dialog_kind::error, "Gridding is not available in this build.");
    return false;
}
