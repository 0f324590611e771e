/*
 * Gives access to the single plot_services struct held by core/services.h.
 */
#include "plotfile/plot_services.h"

#include "core/services.h"

plot_services& plot_hooks() { return layer_services<plot_services>(); }
