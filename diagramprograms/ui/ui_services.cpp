/*
 * Fetches this layer's hook struct from layer_services and returns it by reference.
 */
#include "diagramprograms/ui/ui_services.h"

#include "core/services.h"

diagramprograms_ui_services& diagramprograms_ui_hooks() { return layer_services<diagramprograms_ui_services>(); }
