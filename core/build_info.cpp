/*
 * Serves the version and date compiled in as OV_VERSION and OV_BUILD_DATE; a date that does not
 * parse gives "0.0.0".
 */
#include "core/build_info.h"

#include <cstdio>

std::string program_version() { return OV_VERSION; }
std::string program_build_date() { return OV_BUILD_DATE; }

std::string program_revision_text()
{
    int y = 0, m = 0, d = 0;
    if (std::sscanf(OV_BUILD_DATE, "%d-%d-%d", &y, &m, &d) != 3)
        return "0.0.0";
    return std::to_string(y - 2000) + "." + std::to_string(m) + "." + std::to_string(d);
}
