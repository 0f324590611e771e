/*
 * Loads a bargraph scaling table from a text file and finds the bar percent for a value. load()
 * takes in the bytes up to a limit, turns down oversized or binary input before it parses
 * anything, and then builds entries from the TAB-separated fields. percent_for() searches these
 * entries from the back. A refused file leaves no entries and a reason in problem_.
 */
#include "striplogs/scaling_table.h"

#include <algorithm>
#include <fstream>
#include <sstream>

#include "core/number_text.h"
#include "core/table_numbers.h"

namespace {

std::string scaling_problem(const std::string& path, int64_t line, const std::string& what)
{
    return "Error: the bargraph scaling table (" + path + "), line " + std::to_string(line) + ": " + what;
}

} // namespace

bool bargraph_scaling_table::load(const std::string& path, scaling_line_rule rule)
{
    entries_.clear();
    problem_.clear();
    std::ifstream file(path, std::ios::binary);
    if (!file) {
        problem_ = "Error: Unable to open bargraph scaling table (" + path + ").";
        return false;
    }
    // The whole text, read no further than the limit, is checked first.
    std::string text;
    char chunk[1 << 16];
    // A file of exactly 1 MiB goes round once more and reads nothing, so it passes; a longer one
    // stops at most one 64 KiB chunk past the limit.
    while (file && static_cast<int64_t>(text.size()) <= largest_file) {
        file.read(chunk, sizeof chunk);
        text.append(chunk, static_cast<size_t>(file.gcount()));
    }
    const auto line_at = [&text](size_t offset) {
        return 1 + std::count(text.begin(), text.begin() + static_cast<std::ptrdiff_t>(offset), '\n');
    };
    if (static_cast<int64_t>(text.size()) > largest_file) {
        problem_ = scaling_problem(path, line_at(text.size() - 1), "the table is longer than 1 MiB.");
        return false;
    }
    if (const size_t nul = text.find('\0'); nul != std::string::npos) {
        problem_ = scaling_problem(path, line_at(nul), "the file is not text.");
        return false;
    }

    std::istringstream in(text);
    using traits = std::istream::traits_type;
    bool end_of_file = traits::eq_int_type(in.peek(), traits::eof());
    while (!end_of_file) {
        std::string field[3];
        bool end_of_line = false;
        for (std::string& f : field) {
            // The fields left over stay empty and become undefined_value; under the other rule
            // reading goes on into the next line.
            if (end_of_line && rule == scaling_line_rule::three_on_each_line) break;
            read_tab_field(in, f, end_of_line, end_of_file);
        }
        if (!end_of_line) skip_text_line(in, end_of_file);
        // Looking ahead keeps a final newline from adding an entry of empty fields.
        end_of_file = end_of_file || traits::eq_int_type(in.peek(), traits::eof());
        // The file form of numbers whatever the locale ("0.5"), or a number
        // an older editor wrote as typed where it reads one way.
        const auto number = [](const std::string& text) {
            double v = undefined_value;
            return read_table_number_field(text, v) == table_number_field::number ? v : undefined_value;
        };
        entries_.push_back({number(field[0]), number(field[1]), number(field[2])});
    }
    if (entries_.empty()) problem_ = scaling_problem(path, 1, "the table holds no entries.");
    return true;
}

bool bargraph_scaling_table::percent_for(double value, double& percent) const
{
    // Searching backwards lets later entries win: after 0 to 10 and then 5 to 20, the value 7
    // takes the second percent.
    for (auto e = entries_.rbegin(); e != entries_.rend(); ++e) {
        if (e->from <= value && value <= e->to) {
            percent = e->percent;
            return true;
        }
    }
    return false;
}
