#pragma once
// The six point-symbol maps of the datasheet: every usable row becomes
// one composite symbol at its X, Y position in a new 2D plot. ARROW_MAP
// arrows between two points, BARMAP groups of bars, BURSTMAP star-bursts
// of sectors, PIEMAP pie charts, SPIDERMAP spider polygons and SD_MAP
// strike-and-dip symbols. Each reads its own section (the command's
// name; BARMAP the section BARCHART_MAP that its options dialog edits)
// when it runs.
#include <string>

class datasheet_grid;

// Each draws its plot and finishes it (saved and shown); the plot file's
// name, or empty when the map was refused with a message.
std::string run_arrow_map(const datasheet_grid& grid);
std::string run_barmap(const datasheet_grid& grid);
std::string run_burstmap(const datasheet_grid& grid);
std::string run_piemap(const datasheet_grid& grid);
std::string run_spidermap(const datasheet_grid& grid);
std::string run_sd_map(const datasheet_grid& grid);

void register_point_symbol_map_routines();
