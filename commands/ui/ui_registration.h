#pragma once
// What the command framework's forms hand the layers below them: the main
// window's menu commands, the shell routines that commands run, the
// command-file processor's progress window and the options dialogs.
void register_commands_ui();
