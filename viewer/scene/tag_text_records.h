#pragma once
// The frame of one record of the tag-text scene format and the values of
// its field and item lines: a head line "<TAG> <ON> name", field lines of
// one value each one tab deeper, and the end line "</TAG>" at the field
// indentation. Lines end with CR LF; reals use the current number format.
#include <iosfwd>
#include <string>

#include "viewer/window/draw_base.h"

// max(0, level - 2) tabs for a node at tree depth level.
std::string record_indent(int level);
void write_record_head(std::ostream& file, int level, const std::string& tag, bool enabled, const std::string& name);
void write_record_field(std::ostream& file, int level, const std::string& value);
void write_record_end(std::ostream& file, int level, const std::string& tag);

// Values of item lines, tab-separated.
std::string join_item_values(std::initializer_list<std::string> values);
// The next token as a real in the current number format; a token that is
// no number throws scene_error naming it.
double next_strict_real(std::string& rest);
// The next three tokens as X, Y, Z (easting, northing, elevation).
TVertex3d next_strict_vertex(std::string& rest);
// The next token as a packed colour (the no-colour value when it is none).
TColor4f next_item_color(std::string& rest);
