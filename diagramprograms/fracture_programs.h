#pragma once
// The fracture programs: the fracture disc model and its six diagrams
// (FRAC_FENCE, FRAC_MODEL, FRAC_PROFILE, FRAC_SECTION, FRAC_PLAN and
// FRAC_SURFACE, e2_object routines in fracture_programs.cpp), the export
// of the fracture rows into the utilities datasheet (FRAC2GU) and of the
// fracture points into a delimited text file (FRAC2TXT). Each takes its
// options (aquifer_fracture_options.h), read by its command, and gives
// back its failure for the command to show.
#include <optional>
#include <string>

struct fracture_point;

// The field separator of FRAC2TXT's DELIMITER, a character code: the
// character as UTF-8; none for 0, a line end or a code beyond Unicode.
std::optional<std::string> fracture_delimiter_text(int code);

// One FRAC2TXT line without its line end: x, y, z, azimuth, inclination,
// radius and aperture in fixed-point notation with the decimals, joined
// by the delimiter.
std::string fracture_text_line(const fracture_point& point, const std::string& delimiter, int decimals);

// Registers the fracture programs' routines under their ids.
void register_fracture_programs();
