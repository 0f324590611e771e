#pragma once
// The programs over unit grids that the user lists in the utilities
// datasheet (grid_strat_programs.cpp): GRIDS_2_FENCE, GRIDS_2_STACK,
// GRIDS_2_STRAT and GRIDS_2_LOGS; and the contact and structure maps
// gridded from the picked contacts (contact_maps.cpp): 3D_CONTACTS,
// 2D_STRUCTURE and 3D_STRUCTURE. The programs are e1_object methods.
#include <string>

class datasheet_grid;
class run_context;

// The file a grid cell names inside the project folder. Empty, after a
// warning through the context naming the row and the cell's column, when
// the cell names a file outside the folder (an absolute path or one that
// climbs out). An empty cell gives empty without a message.
std::string sheet_grid_file(const datasheet_grid& grid, int column, int row, run_context& context);

// The "_offset.grd" companion of a grid file: the file's name without its
// extension, then "_offset.grd", in the same folder.
std::string offset_grid_name(const std::string& grid_file);

// Registers GRIDS_2_FENCE, GRIDS_2_STACK, GRIDS_2_STRAT and GRIDS_2_LOGS.
void register_grid_strat_programs();
// Registers 3D_CONTACTS, 2D_STRUCTURE and 3D_STRUCTURE.
void register_contact_maps();
