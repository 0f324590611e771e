#pragma once
// The stratigraphic model builder: two grid surfaces per stratigraphic
// unit (its top, the superface, and its base, the subface) gridded from
// the contacts of the enabled boreholes, the modelling rules over them (a
// flat baseplate under one unit, truncation, onlap) and, on request, a
// solid model filled with each unit's G-Value.
//
// The unit list is the StratType table with every type, ordered by
// G-Value: each unit lies above the next one. The unit grid files live in
// the project folder and are the input of every stratigraphic diagram.
#include <cstdint>
#include <optional>
#include <string>

#include "core/grid_object.h"
#include "core/io_error.h"
#include "diagramprograms/strat_model_options.h"

class db_record_set;
class run_context;

namespace strat_model_builder {

// The grid file of a unit's surface in the project folder: its name, an
// underscore, the word ("Top" or "Base") and ".grd", less the characters
// a file name cannot hold. When a file of that name in another case is
// already there (readers write "top" and "base"), that file is the one.
// Names that would share one file (they differ only in the removed
// characters or in case) are made unique: in the order of StratTypeId the
// first keeps its name, each later one takes "_2", "_3", ... after it.
std::string unit_grid_file(const std::string& unit_name, const std::string& word);
// The name part of the unit's grid files (see unit_grid_file).
std::string unit_file_part(const std::string& unit_name);

// The gridding dimensions over the project's x and y extents, with the
// collars of the enabled boreholes (in the order of the borehole list) as
// the points they are sized from. Nothing when the grid-dimensions dialog
// was cancelled or the dimensions were refused (told).
std::optional<grid_dimensions> prepare_borehole_gridding(run_context& context);

// Every step reports through the run context: its status lines, and a
// grid file that does not read or write as an error naming it. A step
// over one unit gives back whether it was done, or its failure (a unit
// grid that did not read or write, told already).

// Grids the top of the upper unit and the base of the lower unit (a single
// unit passes its own id twice). With baseplate allowed, the options'
// baseplate active and the lower unit being its unit, the base is the top
// grid's lattice flat at the baseplate elevation. Fewer than 3 contacts,
// before or after declustering, is posted on the status line. Done when
// both grids were written.
io_result<bool> grid_unit_surfaces(int64_t upper_type, int64_t lower_type, db_record_set& units,
                                   const strat_modeling_options& options, bool baseplate_allowed,
                                   const grid_dimensions& dims, run_context& context);

// Where the unit's top lies below its base, the base rises to the top
// (a missing top makes the base missing). Not done when the unit or one
// of its grid files is missing.
io_result<bool> truncate_unit(int64_t type, db_record_set& units, run_context& context);

// Lays the unit onto the top of the unit below: its base becomes that top
// everywhere, and its top rises to it where it lies higher. Not done for
// the last unit or when a grid file is missing; grids on different
// lattices are told as an error and left alone, and the step is done.
io_result<bool> onlap_unit(int64_t type, db_record_set& units, run_context& context);

// Grids every unit, truncates every unit and, with the options' onlap,
// onlaps from the deepest unit up. A unit without enough contacts is
// passed over (its status line says so); the outcome fails, its reasons
// told as errors, when a unit grid did not read or write (the other
// units are modelled all the same).
io_error apply_strat_modeling(const strat_modeling_options& options, bool baseplate_allowed, db_record_set& units,
                              const grid_dimensions& dims, run_context& context);

// The whole build: the model file over the extents of every unit's top
// contacts (in the project folder when its own folder does not exist),
// the modelling rules, and with fill_solid each voxel given the G-Value
// of the unit that holds it (the upper unit where two meet). Fails when
// the model file could not be made (a cancelled dimensions dialog), when
// the modelling failed (the fill is done all the same) or when the model
// or a unit grid did not read or write (told as errors).
io_error build_strat_model(bool fill_solid, const std::string& model_file, const strat_modeling_options& options,
                           run_context& context);

} // namespace strat_model_builder
