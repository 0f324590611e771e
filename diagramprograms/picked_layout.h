#pragma once
// The picked boreholes prepared for a log section or a contact fence: laid
// out on one straight line, hung from a stratigraphic datum, and their
// missing contact depths filled from the neighbouring intervals. Each
// works on the detached copies of the picked locations and the picked
// stratigraphy (Tdm.OpenPickedLocations, Tdm.OpenPickedStratigraphy):
// their edits stay in memory and never reach the database.
//
// Plain functions, so that every section program and the contact picker
// can call them.

#include <cstdint>

class db_record_set;

// The picked boreholes on the line Northing 0, in pick order: the first at
// 0, each later one at the previous position plus the spacing. Spacing
// kind 0 is the plan distance between the two boreholes' collars as read
// before the layout; kind 1 three times the largest TotalDepth (at least
// 0), divided by the row count less one when there is more than one row;
// kind 2 the fixed spacing. A pick not in the data set is passed over.
// With zero_elevations every laid-out Elevation becomes 0. The extent of
// the layout goes out: (0, 0) to (the last position, 0). Always true.
bool lay_out_picked_boreholes(bool zero_elevations, double& x_min, double& y_min, double& x_max, double& y_max,
                              int spacing_kind, double fixed_spacing, db_record_set& locations);

// With HANG ACTIVATED, every borehole holding the unit HANG_INDEX takes
// that unit's top depth (Depth1) as its Elevation (the last such row of
// the borehole wins), so that the unit's top lies at elevation 0 where
// contacts are drawn at Elevation - depth; the others keep theirs.
// Nothing without the setting. Always true.
// The unit is hung from only when `hang` is set; the form without them
// reads HANG now.
bool apply_hang_datum(db_record_set& stratigraphy, db_record_set& locations, bool hang, int64_t datum_unit);
bool apply_hang_datum(db_record_set& stratigraphy, db_record_set& locations);

// With FILL_GAPS ACTIVATED, borehole by borehole in row order: a missing
// Depth1 of a row that is not its borehole's first takes the previous
// row's Depth2 when present; then a missing Depth2 takes the next row's
// Depth1 (as it was before its own fill) when that row belongs to the
// same borehole and holds one. Nothing without the setting. Always true.
// The gaps are filled only when `fill` is set; the form without it reads
// FILL_GAPS ACTIVATED now.
bool fill_strat_gaps(db_record_set& stratigraphy, bool fill);
bool fill_strat_gaps(db_record_set& stratigraphy);
