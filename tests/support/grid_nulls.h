#pragma once
// The null values of grids and solid models, under short names so that
// tables of nodes and voxels read as tables.
#include "core/grid_object.h"

namespace grid_nulls {

// A null grid node.
inline constexpr double N = NULL_NODE;
// A null voxel of a solid model (the models keep their voxels as floats).
inline constexpr float null_voxel = -1e27f;

} // namespace grid_nulls
