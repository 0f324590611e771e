#pragma once
// What the datasheet's forms hand the layers below them: the utilities
// frame the main window hosts, and the import, template, column
// computation, grid operation and digitizing forms of the datasheet
// commands.
void register_datasheet_ui();
