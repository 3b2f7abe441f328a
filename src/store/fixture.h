#pragma once

#include <QString>

namespace sv::store {

class DatabaseFolder;

// Fills a new database with `count` made-up but realistic reports (both kinds, many scripts and
// symbols, performance tables, trades, equity, scripts with notes), deterministic for a seed.
// Used by the sv-fixture tool, tests and benchmarks.
void writeFixtureDatabase(const DatabaseFolder& database, const QString& name, const QString& dictionaryPath,
                          int count, quint32 seed);

} // namespace sv::store
