#pragma once
// The rules of the Borehole Manager frame that need no window: where the
// optional Location field editors go, the borehole count caption, which
// grid columns follow the Show XYZ Values check, and the current
// borehole's id that the frame keeps for the whole program.
#include <cstdint>
#include <string>
#include <vector>

// The BhId of the current borehole (the current row of the borehole
// list), written by the frame whenever it changes.
extern int32_t g_current_bh_id;

// A Location field of the data dictionary.
struct location_field_definition {
    std::string FieldName;
    std::string ShortDesc;
    bool IsRequired = false;
    bool IsOV = false;
    bool IsDisplayed = true;
    bool IsEditable = true;
};

// One label and edit pair: the label at (left, top), the edit 16 pixels
// below it.
struct optional_field_place {
    std::string field_name;
    std::string caption;
    int left = 0;
    int top = 0;
};

// Whether the Location page's Required Fields box edits the field (Name,
// Easting, Northing, Elevation, TotalDepth; names compared without regard
// to case): no optional editor or list item shows it a second time.
bool required_box_field(const std::string& field_name);

// The editors of the optional fields, two a row on the 128-pixel columns
// and 40-pixel rows of the Location page: a required field of the maker's
// own and a field of the Required Fields box are skipped, a field must be
// displayed and editable and a column of
// the borehole list (names compared without regard to case). group_height
// grows by 40 for every row begun.
std::vector<optional_field_place> place_optional_fields(const std::vector<location_field_definition>& fields,
                                                        const std::vector<std::string>& location_columns,
                                                        int& group_height);

// "Borehole Data Manager (N boreholes)", singular for exactly one.
std::string borehole_count_caption(int count);

// A column of fewer than 3 characters that begins with X, Y or Z (either
// case): one of the computed coordinates.
bool is_xyz_column(const std::string& field_name);
