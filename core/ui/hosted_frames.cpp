/*
 * Keeps one program-wide set of frame factories, replaced whole at registration.
 */
#include "core/ui/hosted_frames.h"

static main_window_frames g_frames;

void set_main_window_frames(main_window_frames frames) { g_frames = std::move(frames); }
const main_window_frames& registered_main_window_frames() { return g_frames; }
