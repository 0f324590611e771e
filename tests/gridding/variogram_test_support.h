#pragma once
// What the variogram tests share: the settings that the plot writer and
// the inverse-distance gridding of the rose and model grids read, and a
// square grid of one value centred on the origin.
#include <string>

#include "core/ini_store.h"
#include "core/grid_object.h"

inline void write_variogram_test_settings(ini_store& st, const std::string& source_dir)
{
    st.write_string("TABLES", "PATTERN_TABLE", source_dir + "/System/ov_pat.pat");
    st.write_string("TABLES", "SYMBOL_TABLE", source_dir + "/System/ov_sym.sym");
    st.write_bool("GRIDDING", "IDW_FAULTED", false);
    st.write_float("GRIDDING", "IDW_FAULT_MULTIPLIER", 1);
}

// nodes x nodes nodes from -radius, spacing 2 radius / nodes, all value.
inline grid_object centred_grid(double value, double radius, int32_t nodes)
{
    grid_object g;
    const double spacing = 2 * radius / nodes;
    const double last = -radius + (nodes - 1) * spacing;
    g.set_dimensions({-radius, last, spacing, nodes, -radius, last, spacing, nodes});
    g.initialize(value);
    return g;
}
