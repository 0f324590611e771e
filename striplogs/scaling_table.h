#pragma once
// The bargraph scaling table of the I-Data columns of both striplogs
// (scale type 2): a text file of entries "from TAB to TAB percent". A
// value's bar is the percent of the column width given by the last entry
// whose range holds it.
#include <cstdint>
#include <string>
#include <vector>

struct scaling_entry {
    double from = 0.0;
    double to = 0.0;
    double percent = 0.0;
};

// How a line short of three fields is read.
enum class scaling_line_rule {
    // The entry takes the next line's fields (the 2D striplog).
    fields_across_lines,
    // Every line is one entry; its missing fields are no numbers (the 3D
    // striplog), so an empty line gives an entry that holds no value.
    three_on_each_line,
};

class bargraph_scaling_table {
public:
    // The largest file read; a longer one is refused.
    static constexpr int64_t largest_file = 1 << 20;

    // Reads the file to its end as a sequence of entries; a field ends at
    // a TAB or at the end of a line and one that is not a number is
    // -1.7e308; when the third field did not end its line the rest of that
    // line is skipped. False, with no entries, when the file cannot be
    // opened, is longer than largest_file or holds a NUL byte (no text);
    // problem() then names the file and the line. A file without entries
    // loads (no value gets a bar) with problem() saying so.
    bool load(const std::string& path, scaling_line_rule rule = scaling_line_rule::fields_across_lines);
    // The percent of the last entry with from <= value <= to; false when
    // no entry holds the value.
    bool percent_for(double value, double& percent) const;
    const std::vector<scaling_entry>& entries() const { return entries_; }
    // Why the last load failed or found no entries; empty otherwise.
    const std::string& problem() const { return problem_; }

private:
    std::vector<scaling_entry> entries_;
    std::string problem_;
};
