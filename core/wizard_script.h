#pragma once
// The configuration wizard's script: yes/no questions, each bound to one
// boolean setting, with jumps between them by the answer.
#include <string>
#include <vector>

struct wizard_question {
    std::string flag, caption, group, item, hyperlink, yes_jump, no_jump;
};

struct wizard_script {
    std::string title;
    std::vector<wizard_question> questions;
    bool truncated = false;  // the file held more than the limit
};

inline constexpr int wizard_question_limit = 101;

wizard_script parse_wizard_script(const std::string& text);

// The question after k for the given answer: the one whose flag equals the
// answer's jump label, or k + 1 when the label is empty or no question has
// it. Returns the count of questions when the wizard is done.
int wizard_next_question(const wizard_script& script, int k, bool yes);

// The example page of a question: program_folder + "Tables/" + the file,
// lower-cased, with its "#" anchor; empty when the question has none.
std::string wizard_example_address(const wizard_question& question);
