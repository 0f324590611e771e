#pragma once
// The bargraph scaling table of the I-Data columns of both striplogs
// (scale type 2): a text file of entries "from TAB to TAB percent". A
// value's bar is the percent of the column width given by the last entry
// whose range holds it.
#include <string>
#include <vector>

struct scaling_entry {
    double from = 0.0;
    double to = 0.0;
    double percent = 0.0;
};

class bargraph_scaling_table {
public:
    // Reads the file to its end as a sequence of entries, each the next
    // three fields (a field ends at a TAB or at the end of a line, so a
    // short line lends its fields to the next); a field that is not a
    // number is -1.7e308; when the third field did not end its line the
    // rest of that line is skipped. False, with no entries, when the file
    // cannot be opened.
    bool load(const std::string& path);
    // The percent of the last entry with from <= value <= to; false when
    // no entry holds the value.
    bool percent_for(double value, double& percent) const;
    const std::vector<scaling_entry>& entries() const { return entries_; }

private:
    std::vector<scaling_entry> entries_;
};
