#pragma once
// The igneous rock key: yes/no questions about the texture and mineral
// content of a hand specimen lead to one of 13 rock families and one of
// its four names, with the family's accessory minerals, its mode of
// occurrence and its typical chemistry.
#include <functional>
#include <string>
#include <vector>

struct igneous_question {
    int number;
    const char* question;
    const char* note;  // empty: none
    const char* yes_line;
    const char* no_line;
};
// The question of that number; null for a number the key has none of (5).
const igneous_question* igneous_question_of(int number);

struct igneous_identification {
    bool complete = false;  // false: the user cancelled a question
    int family = 0;         // 1..13
    int name = 0;           // 1..4
    int accessory_group = 0;
};

// Runs the key. ask(question number) gives 1 for Yes, 0 for No and -1 for
// Cancel, which ends the key at once; log receives each answer's line
// and the glass line in their order.
igneous_identification identify_igneous_rock(const std::function<int(int)>& ask,
                                             const std::function<void(const std::string&)>& log);

std::string igneous_rock_name(const igneous_identification& rock);
std::string igneous_accessories(const igneous_identification& rock);
std::string igneous_occurrence(const igneous_identification& rock);
// Eight lines "SiO2  = 71.5%" ... or the one line of the glasses.
std::vector<std::string> igneous_chemistry(const igneous_identification& rock);
