#pragma once
// The log programs' routines registered under their ids (LOG_FENCE,
// LOG_PROFILE, STRIPLOG_2D and STRIPLOG_3D): each makes the diagram program object, runs its routine
// and frees it.
void register_log_programs();
