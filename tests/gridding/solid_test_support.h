#pragma once
// What the solid model tests share: the ten options every model object
// reads when it is made, and a small model whose voxels name their node.
#include <string>

#include "core/ini_store.h"
#include "core/solid_model.h"

namespace solid_test {

// The MOD and SOLID_RESOLUTION options of creation, all present.
inline void write_creation_options(ini_store& store)
{
    for (const char* key : {"ALGORITHM", "DWEIGHT_DIRECTION", "DWEIGHT_STRENGTH", "IDW_HOR_INCREMENT",
                            "IDW_VERT_INCREMENT", "IDW_HORIZONTAL_EXPONENT", "IDW_VERTICAL_EXPONENT"})
        store.write_integer("MOD", key, 0);
    store.write_bool("MOD", "IDW_ALL_POINTS", false);
    store.write_integer("SOLID_RESOLUTION", "HORIZONTAL_DENSITY", 10);
    store.write_integer("SOLID_RESOLUTION", "VERTICAL_DENSITY", 5);
}

// A 4 x 5 x 6 model file with voxel (i, j, k) = 100 i + 10 j + k over the
// lattice from (x_min, y_min, z_min) with the spacings given.
inline bool write_model_456(const std::string& file, double x_min = 0, double x_spacing = 1, double y_min = 0,
                            double y_spacing = 1, double z_min = 0, double z_spacing = 1)
{
    solid_model_object m;
    m.x_min = x_min, m.x_spacing = x_spacing, m.nx = 4, m.x_max = x_min + 3 * x_spacing;
    m.y_min = y_min, m.y_spacing = y_spacing, m.ny = 5, m.y_max = y_min + 4 * y_spacing;
    m.z_min = z_min, m.z_spacing = z_spacing, m.nz = 6, m.z_max = z_min + 5 * z_spacing;
    if (m.initialize(0)) return false;
    for (int32_t i = 0; i < 4; ++i)
        for (int32_t j = 0; j < 5; ++j)
            for (int32_t k = 0; k < 6; ++k) m.set_node(i, j, k, float(100 * i + 10 * j + k));
    return !m.save_to_file(file);
}

} // namespace solid_test
