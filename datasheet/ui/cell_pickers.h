#pragma once
// The typed cells of a datasheet: colour, line-type, pattern and symbol
// values kept as text in a cell, edited through their picker dialogs and
// drawn as a picture in the cell rectangle.
//
// The editors take the cell's text and rewrite it in its canonical form
// when the picker is closed with OK (the result is then true); Cancel, or
// no window to show a picker in, leaves the text as it was.
#include <string>

class QPainter;
class QRect;

// An integer colour (red in the lowest byte) through the colour dialog.
bool edit_color_cell(std::string& cell);
// "style/width/colour" through the line-type dialog.
bool edit_line_type_cell(std::string& cell);
// The pattern text through the pattern library of TABLES/PATTERN_TABLE;
// the library the dialog ends on is written back to that setting. With a
// canvas the chosen pattern is drawn into rect at once.
bool edit_pattern_cell(std::string& cell, QPainter* canvas, const QRect& rect);
// "number/colour" through the symbol library of TABLES/SYMBOL_TABLE with
// its colour panel; the library is written back to that setting.
bool edit_symbol_cell(std::string& cell);

// The painters draw nothing for an empty cell. A pattern or symbol
// library that cannot be read draws nothing and says so on the status
// line.
void paint_color_cell(const std::string& cell, QPainter& canvas, const QRect& rect);
void paint_line_type_cell(const std::string& cell, QPainter& canvas, const QRect& rect);
void paint_pattern_cell(const std::string& cell, QPainter& canvas, const QRect& rect);
void paint_symbol_cell(const std::string& cell, QPainter& canvas, const QRect& rect);
