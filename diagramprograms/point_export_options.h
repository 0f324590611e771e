#pragma once
// The options of AQ_EXPORT and EXTRACT_IDATA, each a struct read by its
// command when it starts and handed to the routine, which reads no
// setting itself.
#include <cstdint>
#include <string>

#include "commands/declared_options.h"
#include "striplogs/point_extractors.h"

// AQ_EXPORT: the water points of METHOD (1 the depth to water, 2 the
// elevation of the top, 3 of the base, 4 the thickness) on the AQ_DATES
// date or range, into FILE_NAME with DECIMALS fixed decimals; EDIT_FILE
// opens it afterwards.
struct aquifer_export_options {
    aquifer_date_options dates;
    int32_t method = 0;
    int32_t decimals = 0;
    std::string file;
    bool edit_file = false;
};
aquifer_export_options read_aquifer_export_options();

// EXTRACT_IDATA: the I-Data intervals of TRACK between the two grid
// surfaces, with DECIMALS decimals.
struct extract_idata_options {
    int32_t track = 0;
    std::string upper_surface_grid, lower_surface_grid;
    int32_t decimals = 0;
};
inline constexpr option_field<extract_idata_options> extract_idata_fields[] = {
    {"EXTRACT_IDATA", "TRACK", &extract_idata_options::track},
    {"EXTRACT_IDATA", "UPPER_SURFACE_GRID", &extract_idata_options::upper_surface_grid},
    {"EXTRACT_IDATA", "LOWER_SURFACE_GRID", &extract_idata_options::lower_surface_grid},
    {"EXTRACT_IDATA", "DECIMALS", &extract_idata_options::decimals},
};
// Inline: EXTRACT_IDATA's command is the datasheet's, which reaches the
// program only through the routine registry.
inline extract_idata_options read_extract_idata_options()
{
    extract_idata_options o;
    read_options(o, extract_idata_fields);
    return o;
}
