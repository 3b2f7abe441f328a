#pragma once

#include "browse/params/parameterextractor.h"

#include <QHash>
#include <QString>

namespace sv::store {
class Connection;
}

namespace sv::browse {

// The parameters of the reports of one script (of either kind) in a report table, reports in Id
// order; the lowest Id's text is the base.
[[nodiscard]] ScriptParameters readScriptParameters(store::Connection& connection, const QString& script);

// Parameters by script, read once and kept until a report of that script is added or deleted.
class ParameterCache {
public:
    [[nodiscard]] const ScriptParameters& parameters(store::Connection& connection, const QString& script);
    [[nodiscard]] bool contains(const QString& script) const { return m_scripts.contains(script); }
    void invalidate(const QString& script) { m_scripts.remove(script); }
    void clear() { m_scripts.clear(); }

private:
    QHash<QString, ScriptParameters> m_scripts;
};

} // namespace sv::browse
