#include "plotfile/ui/property_dialog.h"

void register_line_object_dialogs() {}
