#pragma once
// What the core's forms hand the core below them: the main window's hint
// line and dimensions panel and the shell's document viewer.
void register_core_ui();
