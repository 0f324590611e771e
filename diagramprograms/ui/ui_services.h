#pragma once
// What the layers above hand the diagram programs' forms at start-up, in
// one struct reached through diagramprograms_ui_hooks(). reset_services()
// (core/services.h) empties it with every other layer's.
#include "plotfile/ui/table_dialogs.h"

struct diagramprograms_ui_services {
    // Makes the contact picker's pick grid (the datasheet's embedded
    // frame); without it the picker shows no grid and keeps its picks in
    // its own state.
    text_rows_sheet_factory pick_grid;
};
diagramprograms_ui_services& diagramprograms_ui_hooks();
