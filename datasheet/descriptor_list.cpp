/*
 * Turns the indented phrase text into a flat list of nodes and edits the description built from
 * their phrases. read_descriptor_text makes one pass over the lines and links each node to its
 * parent by index, so a parent always stands before its children in the list. The tick functions
 * work on the plain description string and keep no record of what was ticked.
 */
#include "datasheet/descriptor_list.h"

#include <array>
#include <filesystem>

#include "platform/text_encoding.h"

namespace {
std::string trimmed_field(std::string_view s)
{
    std::size_t b = 0, e = s.size();
    while (b < e && static_cast<unsigned char>(s[b]) <= ' ') ++b;
    while (e > b && static_cast<unsigned char>(s[e - 1]) <= ' ') --e;
    return std::string(s.substr(b, e - b));
}
}  // namespace

descriptor_list read_descriptor_text(std::string_view bytes)
{
    descriptor_list out;
    std::vector<std::string> lines = split_lines(decode_file_text(bytes));
    // A byte order mark left in front would hide the first line's indentation and end up in its
    // first field.
    if (!lines.empty() && lines[0].rfind("\xEF\xBB\xBF", 0) == 0) lines[0].erase(0, 3);
    // The most recent node of each level read so far (index 1..9).
    std::array<int, descriptor_max_level + 1> last_at_level;
    last_at_level.fill(-1);
    for (std::size_t i = 0; i < lines.size(); ++i) {
        std::string_view line = lines[i];
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        // Comes before the depth check, so a line of twelve blanks is skipped rather than refused.
        if (trimmed_field(line).empty()) continue;
        std::size_t blanks = 0;
        while (blanks < line.size() && line[blanks] == ' ') ++blanks;
        if (blanks >= std::size_t(descriptor_max_level)) {
            out.refused_lines.push_back(int(i + 1));
            continue;
        }
        descriptor_node node;
        node.level = int(blanks) + 1;
        const std::string_view rest = line.substr(blanks);
        const std::size_t tab1 = rest.find('\t');
        if (tab1 == std::string_view::npos) {
            node.anchor = trimmed_field(rest);
        } else {
            node.caption = trimmed_field(rest.substr(0, tab1));
            const std::string_view after = rest.substr(tab1 + 1);
            const std::size_t tab2 = after.find('\t');
            if (tab2 == std::string_view::npos) {
                node.anchor = trimmed_field(after);
            } else {
                node.phrase = trimmed_field(after.substr(0, tab2));
                const std::string_view third = after.substr(tab2 + 1);
                // A table written with a TAB after every field ends the
                // anchor with one more.
                node.anchor = trimmed_field(third.substr(0, third.find('\t')));
            }
        }
        // Deeper levels are not forgotten when a shallower line comes: for lines of levels 1, 2,
        // 1, 3 the last one gets node 1 as its parent, not node 2.
        node.parent = node.level > 1 ? last_at_level[node.level - 1] : -1;
        // Taken before the push, when the size is still the index the new node will have.
        last_at_level[node.level] = int(out.nodes.size());
        out.nodes.push_back(std::move(node));
    }
    return out;
}

std::string descriptor_help_page(const std::string& descriptor_file)
{
    return std::filesystem::path(descriptor_file).replace_extension(".htm").string();
}

void tick_phrase(std::string& description, const std::string& phrase) { description += " " + phrase; }

void untick_phrase(std::string& description, const std::string& phrase)
{
    if (phrase.empty()) return;
    if (const std::size_t at = description.find(phrase); at != std::string::npos) description.erase(at, phrase.size());
}

std::string finished_description(std::string description)
{
    // Only the very last character is looked at: "grey, fine," becomes "grey, fine." and the inner
    // comma stays.
    if (!description.empty() && description.back() == ',') description.back() = '.';
    return description;
}
