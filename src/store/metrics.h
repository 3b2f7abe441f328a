#pragma once

#include "store/metrictable.h"

#include <QString>

#include <string_view>

namespace sv::store {

// One of the table's names (all ASCII) as Qt text.
[[nodiscard]] inline QString metricText(std::string_view name) {
    return QString::fromLatin1(name.data(), qsizetype(name.size()));
}

} // namespace sv::store
