/*
 * Sorts a copy of the measurements for the median and checks goals; with no measurements, every
 * statistic is 0.
 */
#include "Figure.h"

#include <algorithm>

double Samples::median() const
{
    if (m_values.empty())
        return 0;
    std::vector<double> sorted = m_values;
    std::sort(sorted.begin(), sorted.end());
    const size_t mid = sorted.size() / 2;
    return sorted.size() % 2 ? sorted[mid] : (sorted[mid - 1] + sorted[mid]) / 2;
}

double Samples::minimum() const
{
    return m_values.empty() ? 0 : *std::min_element(m_values.begin(), m_values.end());
}

double Samples::maximum() const
{
    return m_values.empty() ? 0 : *std::max_element(m_values.begin(), m_values.end());
}

bool Goal::metBy(double value, double baseline) const
{
    // A baseline of 0 fails a ratio goal; with ratio 1.3 and baseline 2, values up to 2.6 pass.
    if (ratio && !(baseline > 0 && value <= *ratio * baseline))
        return false;
    if (limit && value > *limit)
        return false;
    return true;
}
