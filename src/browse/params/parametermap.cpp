/*
 * Builds the grid for ParameterMap. The sorted distinct values of each chosen parameter give the
 * rows and columns. Each report is dropped into the cell matching its values, and each cell keeps
 * one representative report. The range of the kept figures then sets lowest and highest, which
 * shade uses to place a figure between them.
 */
#include "browse/params/parametermap.h"

#include <algorithm>
#include <cmath>

namespace sv::browse {

namespace {

// Returns the distinct values, ascending, that reports have for a parameter; reports lacking it
// (NaN) add nothing.
std::vector<double> distinctValues(const ScriptParameters& parameters, int parameter) {
    std::vector<double> values;
    for (int r = 0; r < parameters.reportCount(); ++r)
        if (const double v = parameters.value(r, parameter); !std::isnan(v))
            values.push_back(v);
    std::sort(values.begin(), values.end());
    values.erase(std::unique(values.begin(), values.end()), values.end());
    return values;
}

int indexOf(const std::vector<double>& values, double value) {
    // The values come from the same doubles, so lower_bound lands on the exact match.
    return int(std::lower_bound(values.begin(), values.end(), value) - values.begin());
}

} // namespace

ParameterMap::ParameterMap(const ScriptParameters& parameters, int xParameter, int yParameter,
                           const std::function<double(qint64 id)>& figure) {
    m_columns = distinctValues(parameters, xParameter);
    // Without a second parameter there is a single NaN row; y is then 0, so that the NaN check
    // below drops only reports lacking x.
    m_rows = yParameter >= 0 ? distinctValues(parameters, yParameter)
                             : std::vector<double>{std::numeric_limits<double>::quiet_NaN()};
    m_cells.resize(m_rows.size() * m_columns.size());
    for (int r = 0; r < parameters.reportCount(); ++r) {
        const double x = parameters.value(r, xParameter);
        const double y = yParameter >= 0 ? parameters.value(r, yParameter) : 0;
        if (std::isnan(x) || std::isnan(y))
            continue;
        Cell& cell = m_cells[size_t(yParameter >= 0 ? indexOf(m_rows, y) : 0) * m_columns.size() +
                             size_t(indexOf(m_columns, x))];
        const qint64 id = parameters.reports()[size_t(r)].id;
        const double value = figure(id);
        ++cell.reportCount;
        // The first report always fills the cell, even with a NaN figure; a later one replaces it
        // only with a larger defined figure, so ties keep the earlier report. Figures NaN, 3, 5, 4
        // leave 5 with its report and reportCount 4.
        if (cell.reportId == 0 || (!std::isnan(value) && (std::isnan(cell.figure) || value > cell.figure))) {
            cell.reportId = id;
            cell.figure = value;
        }
    }
    // Only the figures cells show count toward the range; figures of reports that were not kept
    // are ignored.
    for (const Cell& cell : m_cells) {
        if (std::isnan(cell.figure))
            continue;
        m_lowest = std::isnan(m_lowest) ? cell.figure : std::min(m_lowest, cell.figure);
        m_highest = std::isnan(m_highest) ? cell.figure : std::max(m_highest, cell.figure);
    }
}

double ParameterMap::shade(double figure) const {
    if (std::isnan(figure) || std::isnan(m_lowest))
        return std::numeric_limits<double>::quiet_NaN();
    if (m_highest == m_lowest)
        return 0.5;
    // For lowest 2 and highest 6, a figure of 5 gives 0.75; figures outside the range clamp to 0
    // or 1.
    return std::clamp((figure - m_lowest) / (m_highest - m_lowest), 0.0, 1.0);
}

} // namespace sv::browse
