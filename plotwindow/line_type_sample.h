#pragma once
// Samples of line types as the pickers and option trees show them.
#include "core/style_records.h"

class QPainter;
class QRect;

// Draws the line type across the middle of the rectangle; nothing when
// the rectangle is thinner than the line.
void draw_line_type_cell(const TLineTypeRec& line_type, const QRect& rect, QPainter& canvas);
// The pen that draws a line type: style, width and Windows colour.
class QPen;
QPen line_type_pen(const TLineTypeRec& line_type);
