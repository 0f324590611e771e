#pragma once
// The program's own window of a text report (a borehole summary, a
// database check): the report's text, read-only in a fixed-width font,
// with the file that keeps it named in the caption. The window is not
// modal and closes with the program.
#include <string>

class QDialog;

// Shows the file's text in a new report window and gives the window
// (null when the file cannot be read, which is reported).
QDialog* show_text_report(const std::string& title, const std::string& file);
