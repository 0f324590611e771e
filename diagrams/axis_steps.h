#pragma once
// The tick positions of the diagrams' linear axes, counted rather than
// accumulated so that rounding never adds or drops a tick at either end.
#include <cmath>
#include <vector>

// The multiples of step from the first one not below lo up to hi.
inline std::vector<double> axis_multiples(double lo, double hi, double step)
{
    std::vector<double> out;
    if (!(step > 0) || !std::isfinite(lo) || !std::isfinite(hi)) return out;
    for (double k = std::ceil(lo / step - 1e-9); k <= std::floor(hi / step + 1e-9); k += 1) out.push_back(k * step);
    return out;
}

// start, start + step, ... while the value is at most end.
inline std::vector<double> axis_steps(double start, double end, double step)
{
    std::vector<double> out;
    if (!(step > 0) || !std::isfinite(start) || !std::isfinite(end)) return out;
    const double count = std::floor((end - start) / step + 1e-9);
    for (double k = 0; k <= count; k += 1) out.push_back(start + k * step);
    return out;
}
