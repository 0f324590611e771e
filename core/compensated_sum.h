#pragma once
// A running sum that carries the rounding error of each addition
// (Neumaier's form of compensated summation), so that long sums of values
// far from zero keep the digits a plain running sum loses.
#include <cmath>

struct compensated_sum {
    double sum = 0;
    double compensation = 0;

    void add(double v)
    {
        const double t = sum + v;
        if (std::fabs(sum) >= std::fabs(v))
            compensation += (sum - t) + v;
        else
            compensation += (v - t) + sum;
        sum = t;
    }
    double value() const { return sum + compensation; }
};
