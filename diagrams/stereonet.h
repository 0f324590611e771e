#pragma once
// STEREO: orientation data of the utilities datasheet on a lower-hemisphere
// equal-area (Schmidt) or equal-angle (Wulff) net: poles and great circles
// of planes, lines, or lines given by their rake in a plane; the background
// net, the density fill and contours, the mean lineation and the best-fit
// great circle, point symbols and labels, a colour legend, the statistics
// report, a title, the legend block's symbol index and an overlay.
#include <string>
#include <vector>

#include "core/io_error.h"
#include "core/style_records.h"
#include "diagrams/point_map.h"
#include "diagrams/stereonet_statistics.h"
#include "diagrams/structural_options.h"

class g_object;
struct datasheet_cells;
class run_context;

// The plot point of a direction on the net (colatitude and azimuth in
// radians).
xy_point stereo_project(bool equal_area, double colatitude, double azimuth);
// A plane's dip direction and dip and the rake of a line in it (radians)
// become the line's trend and colatitude.
void rake_to_line(double& azimuth, double& dip, double rake);
// The great circle of the dip (radians) and strike (degrees).
void draw_great_circle(g_object& w, bool equal_area, const TLineTypeRec& line, double dip, double strike);
// The plot of the graphics command file appended to the writer; false
// when the file did not compile or its plot could not be added, told
// through the context.
bool append_agl_file(g_object& w, const std::string& file_name, const plot_library_tables& libraries,
                     run_context& context);

struct stereo_record {
    double azimuth = 0, colatitude = 0;  // radians
    TLineTypeRec line;
};

class stereo_point_plotting_object : public pointmap_object {
public:
    stereo_point_plotting_object(const pointmap_options& options, run_context& context)
        : pointmap_object(options, context)
    {
    }
    void transform_point(double& x, double& y, double& z) override;
    int data_type = 1;
    bool right_hand_rule = true;
    bool equal_area = true;
};

// The stereonet of the datasheet over its options; the status lines and
// warnings go through the context.
class stereo_object : public stereo_options {
public:
    stereo_object(const stereo_options& options, run_context& context)
        : stereo_options(options), context_(&context)
    {
    }
    // Loads the rows, then draws the plot "Stereonet". A data type outside
    // 1 to 3, a used column without a number or an overlay that does not
    // compile is told and fails; nothing is drawn for the first two.
    io_error run();
    // The records of the datasheet by data type; rows with an empty
    // required cell, or a dip, plunge or rake that is not a number, are
    // left out.
    std::vector<stereo_record> load() const;

    const datasheet_cells* grid = nullptr;

private:
    void background(g_object& w) const;
    run_context* context_;
};

// STEREO over the datasheet.
io_error run_stereonet(const datasheet_cells& sheet, const stereo_options& options, run_context& context);
