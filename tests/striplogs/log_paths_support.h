#pragma once
// Borehole paths that the striplog tests draw along: vertical and
// straight holes with a chosen increment.
#include <memory>

#include "boreholedb/borehole_path.h"

namespace log_paths {

inline std::unique_ptr<TWorm> vertical_path(double e, double n, double elevation, double total, double increment = 1)
{
    auto w = std::make_unique<TWorm>(increment, e, n, elevation, total);
    w->Resample();
    return w;
}

// A straight hole from the collar along the azimuth at the inclination.
inline std::unique_ptr<TWorm> straight_path(double e, double n, double elevation, double total, double azimuth,
                                            double inclination, double increment = 1)
{
    auto w = std::make_unique<TWorm>(increment, e, n, elevation, total);
    w->AddSurvey(0, azimuth, inclination);
    w->Resample();
    return w;
}

} // namespace log_paths
