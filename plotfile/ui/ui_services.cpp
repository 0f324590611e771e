/*
 * Returns a reference, so assigning to its member installs the factory.
 */
#include "plotfile/ui/ui_services.h"

#include "core/services.h"

plotfile_ui_services& plotfile_ui_hooks() { return layer_services<plotfile_ui_services>(); }
