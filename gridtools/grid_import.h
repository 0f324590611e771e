#pragma once
// GRID_IMPORT: one file of an outside grid format turned into a grid
// model file, then shown as a map. The readers work on the file's bytes
// and build the grid in the object; every count a file gives is checked
// against what remains of the file before nodes are allocated, every node
// write is bound-checked, and a failure names the file and the line (text
// formats) or byte offset (binary formats). After a failure nothing is
// saved and no map is made.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "core/io_error.h"
#include "core/grid_object.h"

class datasheet_grid;
class run_context;

// The format codes of GRID_IMPORT INPUT_FORMAT.
namespace grid_import_format {
inline constexpr int32_t ascii_xyz = 2;
inline constexpr int32_t bitmap = 7;
inline constexpr int32_t dem = 9;
inline constexpr int32_t gxf = 16;
inline constexpr int32_t ov7 = 20;
inline constexpr int32_t surfer_6 = 24;
inline constexpr int32_t surfer_7 = 25;
inline constexpr int32_t surfer_ascii = 26;
inline constexpr int32_t esri_ascii = 37;
} // namespace grid_import_format

// Sections GRID_IMPORT and RECTANGLE_DIMENSIONS, and GRIDMAP 2D for the
// map of the imported grid.
struct grid_import_options {
    std::string input_file;
    std::string output_file;
    int32_t input_format = 0;
    double x_min = 0, x_max = 0, y_min = 0, y_max = 0;
    bool normalize = false;
    double normalize_min = 0, normalize_max = 0;
    int32_t dem_type = 0;
    bool dem_metric_output = false;
    int32_t dem_default_method = 0;
    double default_z = 0;
    int32_t two_d = 0;  // the menu's choice: 1 a 2D map, 0 a 3D surface
};
grid_import_options read_grid_import_options();

class grid_import_object : public grid_import_options {
public:
    explicit grid_import_object(const grid_import_options& options);
    // Fields left at their defaults, for callers that set them.
    struct no_settings {};
    explicit grid_import_object(no_settings);

    // The command: checks the file names, runs the reader of the format,
    // saves the grid and makes the map over the datasheet grid; its status
    // lines and progress go to the context. The refusals, a reader's and
    // the save's failure are returned (the command shows them on the error
    // screen); a map that is not made fails it too (the map has said why),
    // declined contour intervals do not.
    io_error run(datasheet_grid* sheet, run_context& context);

    // Runs the reader of the format over the input file (or, for the
    // formats read from bytes, the bytes given). The grid is left in the
    // object on success; an error (its text what the user reads) leaves
    // no grid. format_unknown is an error too.
    io_error read_input();
    io_error read_bytes(int32_t format, std::string_view bytes);

    // Stores the node when it lies inside the grid; a defined value widens
    // the grid's z range (the first one sets both ends).
    void set_node_tracked(int32_t column, int32_t row, double value);

    // The readers of the formats (bytes: the whole input file).
    io_error import_ascii_xyz(std::string_view bytes);
    io_error import_bitmap();
    io_error import_esri(std::string_view bytes);
    io_error import_ov7(std::string_view bytes);
    io_error import_surfer_6(std::string_view bytes);
    io_error import_surfer_7(std::string_view bytes);
    // grid_import_dem.cpp, grid_import_gxf.cpp.
    io_error import_dem(std::string_view bytes);
    io_error import_gxf(std::string_view bytes);

    std::unique_ptr<grid_object> grid;
    bool first_value = false;

protected:
    // Where the readers report; the program's run context until a run
    // names another.
    run_context* context_;
};

// GRID_IMPORT over the datasheet grid.
// GRID_IMPORT: the import of the options, its failure shown on the error
// screen. False when it failed.
bool run_grid_import(datasheet_grid* sheet, const grid_import_options& options);
void register_grid_import_routine();
