// Fuzz target of TIME_MERGE's position-file reader: the bytes are the
// file. Every fix read holds finite numbers, each line is at most one fix
// or one warning, and the sorted fixes give positions at any time without
// leaving the range of the fixes' coordinates.
#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "hydrosurvey/survey_setup.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string text(reinterpret_cast<const char*>(data), size);
    std::vector<std::string> warnings;
    std::vector<position_fix> fixes = parse_position_fixes(text, "fixes.txt", warnings);
    const size_t lines = 1 + std::count(text.begin(), text.end(), '\n');
    if (fixes.size() + warnings.size() > lines) std::abort();
    double x0 = 0, x1 = 0;
    for (size_t k = 0; k < fixes.size(); ++k) {
        if (!std::isfinite(fixes[k].time) || !std::isfinite(fixes[k].x) || !std::isfinite(fixes[k].y)) std::abort();
        x0 = k ? std::min(x0, fixes[k].x) : fixes[k].x;
        x1 = k ? std::max(x1, fixes[k].x) : fixes[k].x;
    }
    std::stable_sort(fixes.begin(), fixes.end(),
                     [](const position_fix& a, const position_fix& b) { return a.time < b.time; });
    for (const position_fix& f : fixes) {
        double x = 0, y = 0;
        for (double t : {f.time, f.time + 1e-4, f.time - 1e-4})
            if (position_at_time(fixes, t, x, y) && std::isfinite(x) &&
                (x < x0 - 1e-6 * (1 + std::fabs(x0)) || x > x1 + 1e-6 * (1 + std::fabs(x1))))
                std::abort();
    }
    return 0;
}
