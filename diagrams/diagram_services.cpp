// The services struct of the diagrams layer (see diagram_services.h).
#include "diagrams/diagram_services.h"

#include "core/services.h"

diagrams_services& diagrams_hooks() { return layer_services<diagrams_services>(); }
