#pragma once
// Samples of line types as the pickers, option trees and grids show them.
#include "core/style_records.h"

class QImage;
class QPainter;
class QRect;


// Draws the line type inside the rectangle of a canvas: a white cell
// framed in black (the caller's pen style and width), then the line
// across its middle, inset by half the line's width so that a wide pen
// stays inside. Nothing at all when the rectangle is lower than the
// line is wide. The canvas pen comes back as it was; the brush is left
// solid white.
void draw_line_type_cell(const TLineTypeRec& line_type, const QRect& rect, QPainter& canvas);

// Draws the line type across the middle of the image on a white field
// with a black one-pixel frame.
void draw_line_type_sample(const TLineTypeRec& line_type, QImage& image);
