#pragma once
// Model text files for the solid-kind tests: the twelve header lines and
// the values, x fastest and z slowest, as the main program writes them.
#include <cstdio>
#include <functional>
#include <string>

namespace model_test {

struct axis {
    double minimum, spacing;
    int count;   // highest node index
};

inline std::string real(double v)
{
    char text[40];
    std::snprintf(text, sizeof text, "%.17g", v);
    return text;
}

// value(i, j, k) gives node [i][j][k].
inline std::string model_text(const axis& x, const axis& y, const axis& z,
                              const std::function<double(int, int, int)>& value)
{
    std::string s;
    for (const axis* a : {&x, &y, &z})
        s += real(a->minimum) + "\n" + real(a->minimum + a->count * a->spacing) + "\n" + real(a->spacing) + "\n" +
             std::to_string(a->count) + "\n";
    for (int k = 0; k <= z.count; ++k)
        for (int j = 0; j <= y.count; ++j)
            for (int i = 0; i <= x.count; ++i) s += real(value(i, j, k)) + "\n";
    return s;
}

} // namespace model_test
