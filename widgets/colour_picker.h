#pragma once
// The colour dialog with the program's custom colours, which are kept
// in "CustColor.Txt" in the user folder.
#include <cstdint>
#include <functional>

class QColorDialog;

// Shows the colour dialog with colour (a Windows colour value, red in
// the lowest byte) selected and the custom colours loaded from the
// custom-colour file when it exists. On OK colour becomes the chosen
// one and the custom colours are saved; on Cancel nothing changes. In
// batch mode, and where nobody can see a window, no dialog is shown and
// colour stays.
void pick_colour(int32_t& colour);

// pick_colour with the dialog run by run, which returns whether the
// user chose OK (tests drive the dialog through it).
void pick_colour_with(int32_t& colour, const std::function<bool(QColorDialog&)>& run);
