#pragma once
// SECTION_MAP and LEASE_MAP: the land-grid table drawn as sections with
// township borders and labels in the output units of the locators
// (SPOT/OUTPUT_UNITS), and lease polygons from the four corners of the
// datasheet with their patterns and captions ("^" separates lines).
#include <string>

#include "core/io_error.h"
#include "core/style_records.h"
#include "core/datasheet_grid.h"
#include "hydrosurvey/land_grid.h"

class diagram_object;

class land_map_object {
public:
    // Loads the table (TABLES/LAND_GRID_TABLE) into a hidden grid and reads
    // the LAND_MAP, SPOT, GENERAL and LAND options.
    land_map_object();
    void plot();
    // Longitude and latitude to the output units (the automatic zone is
    // taken from the first converted longitude and kept).
    void to_output_units(double& x, double& y);
    // "12&1/2W,3N" and the like; "R" and "T" with the verbose option, range
    // first with Wyoming-style labels.
    std::string township_label_text(double range, double township) const;

    datasheet_grid sheet;
    io_error load_error;
    bool township_borders = false, township_labels = false, verbose_townships = false, township_bg = false;
    bool section_borders = false, section_labels = false, verbose_sections = false, acreages = false;
    bool section_bg = false, wyoming = false, filter = false, automatic_zone = true;
    TLineTypeRec township_line, section_line;
    int township_colour = 0, township_bg_colour = 0, section_colour = 0, section_bg_colour = 0;
    double township_size = 0, section_size = 0, section_height = 0, township_height = 0;
    int units = 1, datum = 23, zone = 0;
    double x_offset = 0, y_offset = 0;
    land_limits limits;

private:
    struct label_box {
        double x0 = 0, x1 = 0, y0 = 0, y1 = 0;
        bool started = false;
        void widen(double x, double y);
    };
    bool row_values(int row, double& range, double& township, int& section, double c[8]) const;
    bool compute_extents();
    void draw_land_segment(diagram_object& plot, const TLineTypeRec& line, double x1, double y1, double x2,
                           double y2, label_box& box);
    bool zone_fixed = false;
};

void run_section_map();

struct lease_map_options {
    int corner[8] = {5, 6, 7, 8, 9, 10, 11, 12};
    int pattern_column = 13, caption_column = 14;
    bool fill = true, patterns = true, captions = true;
    double text_size = 1;
    int text_colour = 0;
};
lease_map_options read_lease_map_options();
// False when no row holds four corners (nothing is drawn).
bool plot_leases(const datasheet_grid& grid, const lease_map_options& options);
void run_lease_map(datasheet_grid& grid);

void register_land_map_routines();
