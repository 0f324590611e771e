#pragma once
// The catalogue of the toolbox tree: every node in the order it is added,
// with its level, picture, page and help topic.
#include <string>
#include <vector>

struct toolbox_entry {
    const char* caption;
    int level;           // 0 group or stand-alone item, 1 item, 2 sub-item
    int image;           // index into the tree's pictures
    const char* page;    // the page it shows; "BlankPage" for groups
    const char* frame;   // the calculator frame on that page; "" for none
    const char* topic;   // anchor in trevkit.htm
};

const std::vector<toolbox_entry>& toolbox_catalogue();
// The entry whose caption equals the text exactly, or null.
const toolbox_entry* find_toolbox_entry(const std::string& caption);
