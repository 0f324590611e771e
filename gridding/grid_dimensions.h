#pragma once
// The gridding dimensions: where the nodes of the next grid lie, chosen
// from the GRIDSIZE and PROJECT settings and the control points, and the
// state of the dialog that confirms them.
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "core/geometry.h"
#include "core/grid_object.h"

// The dimensions the last gridding settled on in this run of the program
// (set_grid_dimensions, or a solid model's lattice), and the points
// set_grid_dimensions chose them from. They outlive the command that chose
// them on purpose: DIMENSIONING_METHOD 3 sizes the next grid over them,
// GRID_INIT (which extracts no points) and the grid editor's New start
// from them, with DIMENSIONING_METHOD 1 over those points, and
// GEOSTAT_2D's densification takes their x spacing. Every other step gets
// its points and dimensions handed to it.
const grid_dimensions& last_grid_dimensions();
const std::vector<xyz_point>& last_gridding_points();
// A solid model's lattice: its x and y become the last dimensions; the
// points stay.
void remember_grid_dimensions(const grid_dimensions& dims);

// The gridding dimensions from the project dimensions (PROJECT
// HARDWIRE_DIMENSIONS) or from one spacing chosen by GRIDSIZE
// DIMENSIONING_METHOD (1: the average minimum distance of the points
// given times AVE_MIN_DISTANCE_SCALER; 2: the larger of the caller's x
// and y extents divided by NODE_DENSITY - 1; 3: the same over the last
// gridding dimensions), stepping the maxima from the minima by that
// spacing until they reach the caller's maxima. With PROJECT
// CONFIRM_DIMENSIONS the values are shown for confirmation first. The node
// counts follow, the minima and maxima are written back into the
// arguments, and the result is remembered as the last dimensions.
// Nothing when the dialog is cancelled, or, with a message naming the
// setting, when a spacing would be zero, negative or not finite or the
// counts would not fit; the last dimensions then stay as they were.
// The refusals go to the context's errors.
struct grid_size_options {
    double scaler = 1;              // GRIDSIZE AVE_MIN_DISTANCE_SCALER
    int32_t density = 50;           // GRIDSIZE NODE_DENSITY
    int32_t method = 1;             // GRIDSIZE DIMENSIONING_METHOD
    bool confirm = false;           // PROJECT CONFIRM_DIMENSIONS
    bool hardwire = false;          // PROJECT HARDWIRE_DIMENSIONS
};
class run_context;
std::optional<grid_dimensions> set_grid_dimensions(const grid_size_options& options, run_context& context,
                                                   const std::vector<xyz_point>& points, double& xmin,
                                                   double& xmax, double& ymin, double& ymax);

// The state of the "Grid Dimensions" dialog: the six edit texts and the
// node counts shown for them.
class grid_size_form {
public:
    // The texts of the values, each with 6 decimals in the locale's form.
    void set_values(const grid_dimensions& dims);
    // The six texts read back (anything that is not a number becomes
    // -1.7e308); the counts are not touched.
    void get_values(grid_dimensions& dims) const;
    // Recomputes the node counts shown: round((max - min) / spacing) + 1
    // per axis in grouped digits, 0 when a text is no number or the
    // spacing is 0, and their product.
    void update_form();

    std::string Xmin = "0", Xmax = "0", Xspacing = "0";
    std::string Ymin = "0", Ymax = "0", Yspacing = "0";
    std::string Xnodes, Ynodes, TotalNodes;
    bool accepted = false;
};

// What the gridding layer is handed at start-up; reset_services()
// (core/services.h) empties it.
struct gridding_services {
    // Shows the dialog modally over the form's values; true when the user
    // accepts (the form then holds the edited texts). Without it the
    // values are taken as they are, as in an unattended run.
    std::function<bool(grid_size_form& form)> confirm_dimensions;
    // Opens a report file the gridding wrote (the shell's open action);
    // without it the file is only written.
    std::function<void(const std::string& file)> open_document;
};
gridding_services& gridding_hooks();
