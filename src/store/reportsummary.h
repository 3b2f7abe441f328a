#pragma once

#include "store/metrics.h"

#include <QString>

#include <array>

namespace sv::store {

// What the reports tree shows of one report: its place (kind, script, symbol, test), its Id, its
// figures and whether it carries a note. A capture hands the same record to the tree.
struct ReportSummary {
    bool simulator = false;
    QString script;     // as stored: at most 50 characters
    QString symbolName; // as stored: at most 50 characters
    qint32 test = 0;
    qint64 id = 0;
    std::array<double, kMetricCount> metrics{}; // NaN: the host gave no value ("N/A")
    bool hasNote = false;
};

} // namespace sv::store
