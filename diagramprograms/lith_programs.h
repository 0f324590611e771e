#pragma once
// The lithology programs' routines registered under their ids
// (LITH_PROFILE, LITH_SECTION, LITH_FENCE and LITH_MODEL): each makes the
// diagram program object, runs its routine and frees it.
void register_lith_programs();
