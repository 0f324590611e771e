#pragma once
// The XYZG point extractors that gridding and solid modelling call: four
// columns of a datasheet or of a delimited text file into the
// program-wide xyzg_points array, through the XYZG_FILTER range filter.
#include <string>

struct datasheet_cells;

// The x, y, z and g ranges of the points loaded (empty: 1e27 and -1e27).
struct xyzg_ranges {
    double xmin = 1e27, xmax = -1e27, ymin = 1e27, ymax = -1e27;
    double zmin = 1e27, zmax = -1e27, gmin = 1e27, gmax = -1e27;
};

// The XYZG_FILTER settings, read when an extraction starts.
struct xyzg_range_filter {
    bool filter = false, x_filter = false, y_filter = false, z_filter = false, g_filter = false;
    double x_min = 0, x_max = 0, y_min = 0, y_max = 0, z_min = 0, z_max = 0, g_min = 0, g_max = 0;
    static xyzg_range_filter from_settings();
    // Limits are included.
    bool rejects(double x, double y, double z, double g) const;
};

// Fills xyzg_points from data rows 1 on, the first and then every
// sampling_interval-th row (below 1 counts as 1), whose four cells read as
// coordinates (a trailing N or E dropped, S or W negative) and pass the
// range filter. True with more than one point; otherwise the extended
// error 1060 and false. The array holds exactly the points found.
bool extract_xyzg_datasheet_points(const datasheet_cells& sheet, int x_column, int y_column, int z_column,
                                   int g_column, int sampling_interval, xyzg_ranges& ranges);
// The same from the lines of a text file; columns are fields counted from
// 1; delimiter kind 2: runs of blanks, any other kind TAB. A file that
// cannot be read gives the error and false.
bool extract_xyzg_ascii_points(const std::string& file, int x_column, int y_column, int z_column, int g_column,
                               int delimiter_kind, xyzg_ranges& ranges);
