#pragma once

#include <QString>

namespace sv::store {
class DatabaseFolder;
}

namespace sv::standin {

// Fills a new database with `count` reports made the way a capture makes them: the stand-in's
// backtest engine runs each script (several strategies, symbols and parameter sets, ChartScript and
// Simulator), the host's texts are written in the en-US host format, and the capture's own parsers
// turn them into the stored row. Every report's figures, trades, equity and script agree. The same
// count always gives the same reports.
void writeDemoDatabase(const store::DatabaseFolder& folder, const QString& name,
                       const QString& dictionaryPath, int count);

} // namespace sv::standin
