#pragma once
// The six point-symbol maps of the datasheet: every usable row becomes
// one composite symbol at its X, Y position in a new 2D plot. ARROW_MAP
// arrows between two points, BARMAP groups of bars, BURSTMAP star-bursts
// of sectors, PIEMAP pie charts, SPIDERMAP spider polygons and SD_MAP
// strike-and-dip symbols. Each takes its options
// (datasheet/point_map_options.h) and the run context, and reads no
// setting itself.
#include <string>

#include "core/io_error.h"
#include "datasheet/point_map_options.h"

class datasheet_grid;
class run_context;

// The plot drawn and finished (saved and shown), or the map refused: the
// reason told through the context, a failure and no file.
struct symbol_map_outcome {
    io_error failure;
    std::string file;
};

symbol_map_outcome run_arrow_map(const arrow_map_options& options, const datasheet_grid& grid, run_context& context);
symbol_map_outcome run_barmap(const barmap_options& options, const datasheet_grid& grid, run_context& context);
symbol_map_outcome run_burstmap(const burstmap_options& options, const datasheet_grid& grid, run_context& context);
symbol_map_outcome run_piemap(const piemap_options& options, const datasheet_grid& grid, run_context& context);
symbol_map_outcome run_spidermap(const spidermap_options& options, const datasheet_grid& grid, run_context& context);
symbol_map_outcome run_sd_map(const sd_map_options& options, const datasheet_grid& grid, run_context& context);

void register_point_symbol_map_routines();
