/*
 * Reads every report of one script from the Reports table in Id order and feeds each to a
 * ParameterExtractor. If a ParameterReadScope has a current listener, it gets progress from 0 to a
 * counted total. ParameterCache keeps the result per script and reads a script only when it is not
 * yet held.
 */
#include "browse/params/parametercache.h"

#include "browse/params/parameterprogress.h"
#include "store/sqlite.h"

#include <algorithm>

namespace sv::browse {

ScriptParameters readScriptParameters(store::Connection& connection, const QString& script) {
    store::Statement select(
        connection, QStringLiteral("SELECT Id, Test, ScriptBlob FROM Reports WHERE Script = ?1 ORDER BY Id"));
    select.bindText(1, script);
    // Only a listener needs the count, so a read nobody watches costs no extra query.
    ParameterReadListener* listener = ParameterReadScope::current();
    int total = 0;
    if (listener) {
        store::Statement count(connection, QStringLiteral("SELECT COUNT(*) FROM Reports WHERE Script = ?1"));
        count.bindText(1, script);
        // The total comes from a separate COUNT query, so the rows actually read may fall short of
        // it.
        total = count.step() ? int(count.columnInt(0)) : 0;
        listener->progressed(script, 0, total);
    }
    ParameterExtractor extractor;
    int done = 0;
    while (select.step()) {
        extractor.addReport(select.columnInt(0), qint32(select.columnInt(1)), select.columnUtf8(2));
        if (listener)
            listener->progressed(script, std::min(++done, total), total);
    }
    if (listener && done < total)
        listener->progressed(script, total, total);
    return extractor.result();
}

const ScriptParameters& ParameterCache::parameters(store::Connection& connection, const QString& script) {
    auto found = m_scripts.find(script);
    // Only a script not yet held is read from the database; later calls return the stored result.
    if (found == m_scripts.end())
        found = m_scripts.insert(script, readScriptParameters(connection, script));
    return *found;
}

} // namespace sv::browse
