#pragma once
// A project lattice of real size for the form tests and pictures: UTM
// coordinates with six decimals, 197 x 236 x 287 nodes.
#include "core/project_dimensions.h"

namespace test_env {
inline project_dimension_values utm_sample_project()
{
    project_dimension_values d;
    d.Xmin = 512345.123456;
    d.Xmax = 517345.654321;
    d.Xspacing = 25.5;
    d.Ymin = 5012345.123456;
    d.Ymax = 5018345.987654;
    d.Yspacing = 25.5;
    d.Zmin = -1234.56;
    d.Zmax = 2345.678901;
    d.Zspacing = 12.5;
    return d;
}
} // namespace test_env
