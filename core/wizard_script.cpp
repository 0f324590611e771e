/*
 * Turns the wizard's script text into a list of questions and answers two queries about it.
 * Parsing goes line by line with one open block at a time, and a question joins the list only when
 * its block closes. The caller then steps through by index, passing each answer back to get the
 * next index.
 */
#include "core/wizard_script.h"

#include "core/file_routines.h"
#include "core/globals.h"
#include "core/number_text.h"
#include "platform/text_encoding.h"

namespace {
// Removes the first key.size() characters of the line when it contains the
// key, and stores the rest in the field; returns what is left.
void take_field(std::string& line, const char* key, std::string& field)
{
    const std::string k = key;
    if (line.find(k) == std::string::npos) return;
    line = line.size() > k.size() ? line.substr(k.size()) : std::string();
    field = line;
}
} // namespace

wizard_script parse_wizard_script(const std::string& text)
{
    wizard_script script;
    bool in_block = false;
    wizard_question q;
    auto close_block = [&] {
        // Questions 1 to 101 are kept; a 102nd is dropped and only sets truncated.
        if (static_cast<int>(script.questions.size()) < wizard_question_limit) script.questions.push_back(q);
        else script.truncated = true;
        in_block = false;
    };
    for (std::string line : split_lines(text)) {
        if (!in_block) {
            if (line == "BOOLEAN:") {
                in_block = true;
                // Clears the previous block's values, so a field this block omits stays empty.
                q = {};
            } else if (line.find("TITLE:") != std::string::npos) {
                script.title = line.size() > 6 ? line.substr(6) : std::string();
            }
            continue;
        }
        if (line == "END:") {
            close_block();
            continue;
        }
        take_field(line, "FLAG:", q.flag);
        take_field(line, "CAPTION:", q.caption);
        take_field(line, "GROUP:", q.group);
        take_field(line, "ITEM:", q.item);
        take_field(line, "HYPERLINK:", q.hyperlink);
        take_field(line, "YESJUMP:", q.yes_jump);
        take_field(line, "NOJUMP:", q.no_jump);
    }
    // A last block that the text ends without END: still counts as a question.
    if (in_block) close_block();
    return script;
}

int wizard_next_question(const wizard_script& script, int k, bool yes)
{
    // k must be a valid index, as it is not checked here.
    const std::string& label = yes ? script.questions[static_cast<size_t>(k)].yes_jump
                                   : script.questions[static_cast<size_t>(k)].no_jump;
    // The first question with a matching flag wins, and it may lie before k.
    if (!label.empty())
        for (size_t i = 0; i < script.questions.size(); ++i)
            if (script.questions[i].flag == label) return static_cast<int>(i);
    return k + 1;
}

std::string wizard_example_address(const wizard_question& question)
{
    std::string link = lower_case(question.hyperlink);
    if (link.empty()) return {};
    std::string anchor;
    // The anchor is split off before the file search: "Grid.htm#Top" looks up "Tables/grid.htm",
    // then regains "#top".
    if (const auto hash = link.find('#'); hash != std::string::npos) {
        anchor = link.substr(hash + 1);
        link.resize(hash);
    }
    std::string file = find_file_ignoring_case(program_folder, "Tables/" + link);
    return anchor.empty() ? file : file + "#" + anchor;
}
