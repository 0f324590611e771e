#pragma once
// The Borehole Manager's data checks that need no window: the total-depth
// check and adjustment over the borehole list, the reference point of the
// closest-borehole search, and the optional fields the borehole summary
// lists. The texts are the report lines the user reads.
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "boreholemanager/frame_rules.h"

class Tdm;

// A table shown on a data tab, and whether its sheet's data set has a
// field named Depth.
struct total_depth_sheet {
    std::string table;
    bool has_depth_field = false;
};
// Interval is read with two depths, Point with one, any other table with
// two exactly when it has no Depth field.
bool reads_two_depths(const total_depth_sheet& sheet);

// A borehole whose data reach below its total depth.
struct total_depth_change {
    int64_t bh_id = 0;
    std::string name;
    double total_depth = 0;  // as stored before the check
    double data_depth = 0;   // the deepest depth of its rows
};

// The deepest depth of every borehole's rows in the sheets' tables (a
// table the database lacks, or one without the depth columns, adds a
// line to problems and is skipped), against each Location row's
// TotalDepth. The borehole list keeps its position and its controls are
// disabled meanwhile. With fix every deeper value is written into
// TotalDepth; a depth is never lowered. Rows of a BhId above Max(BhId) of
// Location are ignored; a null maximum counts as 0. Raises
// std::runtime_error when the database refuses the Location queries.
std::vector<total_depth_change> check_total_depths(Tdm& data, const std::vector<total_depth_sheet>& sheets, bool fix,
                                                   std::vector<std::string>& problems);

// "Borehole '%s': Total Depth is set to %g, data extends to %g."
std::string total_depth_report_line(const total_depth_change& change);
// "Borehole '%s': Total Depth was updated from %g to %g."
std::string total_depth_update_line(const total_depth_change& change);

// What an edit of the reference point shows: the shortest decimal form
// when the value is at least 1, else "0".
std::string reference_edit_text(double value);
// Both texts read as numbers (the locale's separators); false when one
// is not a number.
bool read_reference_point(const std::string& east_text, const std::string& north_text, double& east, double& north);

// The (field name, short description) pairs of the Location fields that
// are displayed and editable, without those both required and the
// maker's own.
std::vector<std::pair<std::string, std::string>> summary_fields(const std::vector<location_field_definition>& fields);

// The Location fields of the data dictionary, in its order; empty when
// the dictionary cannot be read (the reason goes to the status line).
std::vector<location_field_definition> location_field_definitions();
