#pragma once
// The window's fonts behind the scene's text objects: extruded and bitmap
// faces made once per face and size and kept for the run (each rebuilds
// its lists when the rendering context changes).
void install_flat_text_drawers();
