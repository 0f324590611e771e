#pragma once
// What the diagram programs' forms hand the engine below them: the
// section locator's map form.
void register_diagramprograms_ui();
