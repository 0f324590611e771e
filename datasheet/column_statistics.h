#pragma once
// Line statistics, the nearest-point search and the univariate report of
// a datasheet column.
#include <cstdint>

class datasheet_grid;

// LINESTAT options (section LINESTAT).
class linestat_object {
public:
    // Reads LINESTAT.
    linestat_object();
    int32_t x1_column = 0, y1_column = 0, x2_column = 0, y2_column = 0;
    int32_t bearing_column = 0;
    int32_t length_column = 0;
    int32_t midpoint_x_column = 0, midpoint_y_column = 0;
    bool compute_bearings = false, compute_lengths = false, compute_midpoints = false;

    // For every row whose four end-point cells read as numbers: the
    // bearing (degrees clockwise from north), the length and the midpoint
    // of the segment, each enabled value written with 2 decimals. Marks
    // the sheet modified when a cell was written.
    void run(datasheet_grid& grid);
};
void run_linestat(datasheet_grid& grid);

// Makes the row whose X and Y cells lie nearest to (easting, northing)
// the current row and selects it whole (the first of equal distances);
// row 0 when no row has both cells filled.
void locate_point(datasheet_grid& grid, int x_column, int y_column, double easting, double northing);

// The univariate statistics of a column written to "Untitled.txt" in
// the project folder with the IDATA_STATS titles, then opened; the
// filters come from UNIVARIATE. Nothing when the column holds no number.
void univariate_of_column(datasheet_grid& grid, int column);
// UNIVARIATE: univariate_of_column of UNIVARIATE/INPUT_COLUMN.
void run_univariate(datasheet_grid& grid);
