#include "plotfile/ui/property_dialog.h"

void register_shape_object_dialogs() {}
