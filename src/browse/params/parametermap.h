#pragma once

#include "browse/params/parameterextractor.h"

#include <functional>
#include <limits>
#include <vector>

namespace sv::browse {

// One figure of a script's reports laid over one or two of its parameters: a column per value of
// the first, a row per value of the second (one row without it). A cell holds the reports with
// those values; where several do, it shows the highest figure and opens that report. Reports that
// lack a chosen parameter are left out.
class ParameterMap {
public:
    struct Cell {
        double figure = std::numeric_limits<double>::quiet_NaN(); // NaN: no report or no figure
        qint64 reportId = 0;                                      // 0: no report
        int reportCount = 0;
    };

    ParameterMap() = default;
    // `figure` gives a report's figure by Id, NaN when it is undefined. `yParameter` -1: one row.
    ParameterMap(const ScriptParameters& parameters, int xParameter, int yParameter,
                 const std::function<double(qint64 id)>& figure);

    // Values of the parameters, ascending.
    [[nodiscard]] const std::vector<double>& columnValues() const { return m_columns; }
    [[nodiscard]] const std::vector<double>& rowValues() const { return m_rows; }
    [[nodiscard]] int columnCount() const { return int(m_columns.size()); }
    [[nodiscard]] int rowCount() const { return int(m_rows.size()); }
    [[nodiscard]] const Cell& cell(int row, int column) const {
        return m_cells[size_t(row) * m_columns.size() + size_t(column)];
    }

    // Lowest and highest defined figure of the cells; NaN when there is none.
    [[nodiscard]] double lowest() const { return m_lowest; }
    [[nodiscard]] double highest() const { return m_highest; }
    // Where a figure stands from the lowest (0) to the highest (1); 0.5 when they are equal.
    [[nodiscard]] double shade(double figure) const;

private:
    std::vector<double> m_columns;
    std::vector<double> m_rows;
    std::vector<Cell> m_cells;
    double m_lowest = std::numeric_limits<double>::quiet_NaN();
    double m_highest = std::numeric_limits<double>::quiet_NaN();
};

} // namespace sv::browse
