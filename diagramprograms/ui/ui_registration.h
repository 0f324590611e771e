#pragma once
// What the diagram programs' forms hand the engine below them: the
// section locator's map form and the contact picker.
void register_diagramprograms_ui();
