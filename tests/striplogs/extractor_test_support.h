#pragma once
// What the tests of the borehole control-point extractors share: the
// settings that leave every point through (no strata, range or duplicate
// filter, no summary) and a path resolution of one depth unit, and SQL
// run on the project with the data module refreshed after it.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "boreholedb/data_module.h"
#include "core/ini_store.h"

namespace extractor_test {

// cos 30°, which the expected positions of both extractors' tests use.
inline const double cos30 = std::cos(30 * 3.14159265358979323846 / 180);

inline void let_every_point_through(ini_store& s)
{
    s.write_bool("LOG_OPS", "AUTOMATIC_RESOLUTION", false);
    s.write_float("LOG_OPS", "RESOLUTION", 1);
    for (const char* key : {"FILTER", "X_FILTER", "Y_FILTER", "Z_FILTER", "G_FILTER"}) s.write_bool("XYZG_FILTER", key, false);
    s.write_bool("DUPECHECK", "ACTIVE", false);
    s.write_bool("SHOWFILTER", "ACTIVE", false);
    for (const char* key : {"UPPER_FILTER", "LOWER_FILTER", "IGNORE_POINTS"}) s.write_bool("STRATABOUND", key, false);
}

inline void run_sql(const std::string& text)
{
    ASSERT_TRUE(dm->connection().execute(text)) << dm->connection().last_error();
    ASSERT_EQ(dm->RefreshDatabase(), 1);
}

// The keys of IDATA_EXPORT and PDATA_EXPORT, as the options dialog
// leaves them.
inline void write_track_handler_settings(ini_store& s, const std::string& section, const std::string& report)
{
    for (const char* key : {"SINGLE_LOG", "RESAMPLE", "WEIGHTED_AVERAGE", "FILTER_DATA", "FILTER_X", "FILTER_Y",
                            "FILTER_Z", "FILTER_G", "TRUNCATE_DATA", "MINIMUM_FILTER", "MAXIMUM_FILTER", "VERBOSE",
                            "INCLUDE_TITLES", "EDIT_FILE"})
        s.write_bool(section, key, false);
    for (const char* key : {"RESAMPLE_INTERVAL", "X_MIN_FILTER", "X_MAX_FILTER", "Y_MIN_FILTER", "Y_MAX_FILTER",
                            "Z_MIN_FILTER", "Z_MAX_FILTER", "G_MIN_FILTER", "G_MAX_FILTER", "MINIMUM_CUTOFF",
                            "MINIMUM_REPLACEMENT", "MAXIMUM_CUTOFF", "MAXIMUM_REPLACEMENT"})
        s.write_float(section, key, 0);
    s.write_string(section, "LOG_NAME", "");
    s.write_integer(section, "TRACK", 1);
    s.write_integer(section, "DECIMALS", 2);
    s.write_integer(section, "OUTPUT_TYPE", 2);
    s.write_string(section, "REPORT_NAME", report);
    s.write_integer(section, "DELIMITER", 9);
}

} // namespace extractor_test
