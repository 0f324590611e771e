#pragma once
// The program's help: the HTML pages of the Help folder in a browser window.
#include <string>

// The table of contents page of the help (help_folder() + "index.htm").
std::string help_contents_file();
// Opens the help window on its table of contents, or on a topic page of
// the Help folder; nothing is shown where nobody can see a window.
void show_help_contents();
void show_help_topic(const std::string& topic_file);
