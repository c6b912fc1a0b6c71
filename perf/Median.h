#pragma once

#include <algorithm>
#include <cstddef>
#include <vector>

// The median of a benchmark's runs: the figure to quote on a noisy machine.
inline double Median(std::vector<double> values)
{
    if (values.empty())
        return 0.0;
    std::sort(values.begin(), values.end());
    const std::size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}
