#pragma once
// Stratigraphic fence panels as 3D polygons in an ESRI shapefile: the two
// list files that carry the units and the panels from the command to the
// writer (GridList.tmp and PanelList.tmp in the project folder), and a
// shapefile set written under temporary names and put in place whole.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "core/io_error.h"
#include "core/shapefile_writer.h"

// One unit of GridList.tmp: seven lines, the name, the Background colour
// as a decimal integer, the top and the base grid file's full paths and
// three empty lines.
struct grid_list_entry {
    std::string name;
    int32_t colour = 0;
    std::string top_path;
    std::string base_path;
};

// One panel of PanelList.tmp: five lines, the panel name, then x1, y1, x2
// and y2 one a line in the 23-character real form.
struct panel_list_entry {
    std::string name;
    double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
};

// The longest line either reader takes.
inline constexpr std::size_t fence_list_line_limit = 4096;

// The texts of the two files, CR LF line ends.
std::string grid_list_text(const std::vector<grid_list_entry>& entries);
std::string panel_list_text(const std::vector<panel_list_entry>& entries);
// The panel name of a segment: "x1,y1 to x2,y2", each coordinate with 3
// decimals and no padding.
std::string panel_list_name(double x1, double y1, double x2, double y2);

// The readers, over the file's bytes (LF or CR LF): a record cut short, a
// colour or coordinate that is no number, or a line longer than
// fence_list_line_limit is an error naming the file (as given) and the
// line; nothing is then handed out. A grid record may lack its three
// empty lines at the end of the file.
io_error parse_grid_list(std::string_view bytes, const std::string& file, std::vector<grid_list_entry>& entries);
io_error parse_panel_list(std::string_view bytes, const std::string& file, std::vector<panel_list_entry>& entries);

// The fields of a fence shapefile: the two names, character fields of
// width 20 without decimals.
TShapeDBFHeader fence_shape_fields(const std::string& first, const std::string& second);

// The grid name of a GridList.tmp unit: the top grid's file name without
// its folder, cut before its first ".".
std::string upper_grid_name(const std::string& top_path);

// Registers STRAT_EFENCE's program routine: each call makes the program
// object, runs STRAT_EFENCE with the options handed in and gives back its
// outcome.
void register_shape_fences();
