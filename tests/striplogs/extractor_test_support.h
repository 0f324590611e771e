#pragma once
// What the tests of the borehole control-point extractors share: the
// settings that leave every point through (no strata, range or duplicate
// filter, no summary) and a path resolution of one depth unit, and SQL
// run on the project with the data module refreshed after it.
#include <gtest/gtest.h>

#include <string>

#include "boreholedb/data_module.h"
#include "core/ini_store.h"

namespace extractor_test {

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

} // namespace extractor_test
