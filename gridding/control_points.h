#pragma once
// The control points that every 2D gridding method reads, their
// extraction from the utilities datasheet or a delimited text file, the
// spacing estimate from their distances, and the declustering pass.
#include <string>
#include <vector>

#include "core/geometry.h"
#include "core/io_error.h"

struct datasheet_cells;
class run_context;

// The control points the gridding steps not yet handed their points read:
// a point extractor fills them just before a command grids; declustering
// replaces them.
extern std::vector<xyz_point> control_points;
// A fracture disc: centre, azimuth (dip direction), inclination (dip)
// and radius in degrees and units; the aperture is kept for the callers
// that use it.
struct fracture_point {
    double x = 0, y = 0, z = 0, azimuth = 0, inclination = 0, radius = 0, aperture = 0;
};

// The x, y and z ranges of the points read (empty: 1e27 and -1e27).
struct point_extents {
    double xmin = 1e27, xmax = -1e27;
    double ymin = 1e27, ymax = -1e27;
    double zmin = 1e27, zmax = -1e27;
};

// Fills points from datasheet rows 1 on whose X and Y cells (and Z cell
// when z_column is not -1) read as coordinates (a trailing N or E
// dropped, S or W negative), in row order; without a Z column z is 0 and
// its range stays empty. The utilities datasheet comes from the core's
// services; the second form reads the sheet given. No readable row gives
// the error "Not enough readable data has been found.\rThis program
// requires at least 1 point." and leaves points empty.
// The reading's stages go to the context's status line.
io_error extract_datasheet_points(int x_column, int y_column, int z_column, std::vector<xyz_point>& points,
                                  point_extents& extents, run_context& context);
io_error extract_datasheet_points(const datasheet_cells& sheet, int x_column, int y_column, int z_column,
                                  std::vector<xyz_point>& points, point_extents& extents, run_context& context);

// Fills points from a text file, read once, in file order; columns count
// from 1. Delimiter kind 2: fields separated by runs of blanks; any other
// kind: TAB-separated fields. A line counts only when its X, Y and Z
// fields all read as coordinates (thousand separators and blanks removed,
// N/E/S/W suffixes). A file that cannot be opened, or one without a
// readable line, gives an error and no points.
io_error extract_ascii_points(const std::string& file_name, int x_column, int y_column, int z_column,
                              int delimiter_kind, std::vector<xyz_point>& points, point_extents& extents,
                              run_context& context);

// The sum over the points of the planar distance to the nearest later
// point, divided by the point count (the last point adds nothing but is
// counted); 0 for fewer than two points. aborted, when given, tells
// whether Cancel stopped the walk early.
double average_minimum_point_distance(const std::vector<xyz_point>& points, run_context& context,
                                      bool* aborted = nullptr);

// The DECLUSTER section.
struct decluster_options {
    bool decluster = false;
    int32_t resolution = 100;
    bool show_stats = false;
};

// Runs grid_object::decluster over the points with the resolution and the
// counts switch when options.decluster is set, replacing them by the
// declustered ones; false when the pass refused (the reason told through
// the context, the points left as they were).
bool decluster_points(std::vector<xyz_point>& points, const decluster_options& options, run_context& context);
