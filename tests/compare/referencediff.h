#pragma once

#include "compare/diff.h"

#include <optional>
#include <span>
#include <vector>

namespace sv::compare::reference {

// The engine's search as it was first written, kept frozen apart from the engine: the engine must
// give exactly these records for every pair of lists. Empty when the comparison fails.
[[nodiscard]] std::optional<std::vector<TDiffChange>> compareLists(std::span<const quint32> hashes1,
                                                                   std::span<const quint32> hashes2);

} // namespace sv::compare::reference
