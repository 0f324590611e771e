#pragma once
// SECTION_MAP and LEASE_MAP: the land-grid table drawn as sections with
// township borders and labels in the output units of the locators
// (SPOT/OUTPUT_UNITS), and lease polygons from the four corners of the
// datasheet with their patterns and captions ("^" separates lines).
#include <string>

#include "core/io_error.h"
#include "core/style_records.h"
#include "core/datasheet_grid.h"
#include "hydrosurvey/hydro_options.h"
#include "hydrosurvey/land_grid.h"

class diagram_object;
class run_context;

class land_map_object : public land_map_options {
public:
    // Loads the options' table into a hidden grid.
    explicit land_map_object(const land_map_options& options = {});
    // The plot "LandGrid"; a table that does not load fails with its
    // error, one without a section to draw fails after a status line.
    io_error plot(run_context& context);
    // Longitude and latitude to the output units (the automatic zone is
    // taken from the first converted longitude and kept).
    void to_output_units(double& x, double& y);
    // "12&1/2W,3N" and the like; "R" and "T" with the verbose option, range
    // first with Wyoming-style labels.
    std::string township_label_text(double range, double township) const;

    datasheet_grid sheet;
    io_error load_error;
    double section_height = 0, township_height = 0;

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

io_error run_section_map(const land_map_options& options, run_context& context);

// A failure (after a status line) when no row holds four corners: nothing
// is drawn.
io_error plot_leases(const datasheet_grid& grid, const lease_map_options& options, run_context& context);

void register_land_map_routines();
