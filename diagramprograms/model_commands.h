#pragma once
// The command branches of the model and unit programs: each reads its
// options as the command starts, runs its routine with them and the
// program's run context, and shows the failure the routine gives back.

// Registers the branches under their command names.
void register_model_commands();
