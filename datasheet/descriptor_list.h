#pragma once
// The pick list of the description builder: an indented text file of
// phrases from which the text of a description cell is put together.
//
// One node per line, in tree order. The leading blanks give the level
// (none: level 1, up to eight: level 9); a line with nine or more is
// refused and skipped. A level-k line (k > 1) becomes the last child of
// the most recent level k-1 line read so far, or a top node when none
// was read yet. After the indentation the line holds caption, phrase and
// help anchor separated by TABs; with one TAB the phrase is empty and the
// anchor is the rest; without a TAB only the anchor is given. Fields are
// trimmed of blanks and control characters. Empty lines are skipped.
#include <string>
#include <string_view>
#include <vector>

inline constexpr int descriptor_max_level = 9;

struct descriptor_node {
    int level = 1;
    int parent = -1;  // index of the parent node; -1 for a top node
    std::string caption, phrase, anchor;
    // A node with a phrase can be ticked; the others are headings.
    bool checkable() const { return !phrase.empty(); }
};

struct descriptor_list {
    std::vector<descriptor_node> nodes;  // in file order
    std::vector<int> refused_lines;      // line numbers (from 1) indented too deep
};

descriptor_list read_descriptor_text(std::string_view bytes);

// The message for a line indented too deep.
inline constexpr const char* descriptor_too_deep_message = "Error: Max tree limbs exceeded.";

// The help page beside a descriptor file: its extension replaced by ".htm".
std::string descriptor_help_page(const std::string& descriptor_file);

// Editing the description: ticking appends a blank and the phrase,
// unticking removes the phrase's first occurrence (the blank before it
// stays), and the finished text has a final comma made a full stop.
void tick_phrase(std::string& description, const std::string& phrase);
void untick_phrase(std::string& description, const std::string& phrase);
std::string finished_description(std::string description);
