#pragma once
class run_context;
struct hanging_section_options;

// The routines of the contact-joining fences, the correlated and hung log
// sections and the shapefile fences registered under their ids
// (STRAT_XFENCE, STRAT_XSECT, STRAT_EXFENCE, STRAT_EFENCE, LOG_SECTION):
// each makes the diagram program object, runs its routine and frees it.
void register_contact_sections();

// The warning of a hanging section, in interactive runs with HANG
// ACTIVATED only: with any perimeter option on (PROFILE_BORDER
// INCLUDE_BORDER or one of the PROFILE_OPTIONS plot switches), that they
// should be off or the border automatic when DIMENSION_METHOD is not 1,
// else, with the border included, that its labels show relative
// elevations.
void warn_hanging_section(const hanging_section_options& options, run_context& context);
