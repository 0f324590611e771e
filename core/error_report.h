#pragma once
// Error reporting: the error screen, the plain error box and the
// error-description table Tables/Orvane.Err beside the program.
//
// The table: an entry starts at a line containing "#" + code + " "; its
// title is the rest of that line after the first blank; its description
// is the following lines up to a line beginning with "=" or the end of
// the file. An empty line is a paragraph break.
#include <string>

// The table's path: program_folder + "Tables/Orvane.Err", each part of it
// matched without regard to case; the path as spelled when none exists.
std::string error_table_path();

// Title ("Undefined Error" unless found) and description of a numbered
// error for dialogs and the log: the entry's lines each followed by a
// carriage return, then "  " + text. Code 0 or below: the text alone.
// A code missing from the table, or a missing table, gives a description
// that says so and keeps the text.
void lookup_error_text(int code, const std::string& text, std::string& title, std::string& description);

// The text of the error screen for a numbered error: the title, ":" and
// the description as one flowing paragraph, then "  " + text; at most
// 1000 characters. When the entry is longer, the first character that
// did not fit is reported in a "File Corrupted" box.
std::string error_screen_text(int code, const std::string& text);

// code -1: an information box with the text; code 0: an error box; any
// other code: the numbered error's description followed by the text, in
// a box captioned "Error". The screen cursor becomes the arrow first.
void show_error_screen(int code, const std::string& text);

// An error box with the text, after the cursor becomes the arrow.
void error_message_box(const std::string& text);
