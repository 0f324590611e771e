#pragma once
// The option readers of GEOSTAT_2D and GEOSTAT_3D (their structs are the
// routine records of gridding/routine_ids.h), each from its command's
// section with the VGRAM plot options; read when the command starts.
#include "gridding/routine_ids.h"

geostat_2d_options read_geostat_2d_options();
geostat_3d_options read_geostat_3d_options();
