#include "plotfile/ui/property_dialog.h"

void register_table_object_dialogs() {}
