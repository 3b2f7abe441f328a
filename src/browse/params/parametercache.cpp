#include "browse/params/parametercache.h"

#include "store/sqlite.h"

namespace sv::browse {

ScriptParameters readScriptParameters(store::Connection& connection, const QString& script) {
    store::Statement select(
        connection, QStringLiteral("SELECT Id, Test, ScriptBlob FROM Reports WHERE Script = ?1 ORDER BY Id"));
    select.bindText(1, script);
    ParameterExtractor extractor;
    while (select.step())
        extractor.addReport(select.columnInt(0), qint32(select.columnInt(1)), select.columnUtf8(2));
    return extractor.result();
}

const ScriptParameters& ParameterCache::parameters(store::Connection& connection, const QString& script) {
    auto found = m_scripts.find(script);
    if (found == m_scripts.end())
        found = m_scripts.insert(script, readScriptParameters(connection, script));
    return *found;
}

} // namespace sv::browse
