// The order in which the user expects names to be sorted: the user locale's
// ordering with letter case ignored (CompareStringEx on Windows; natively a
// plain comparison with ASCII letter case folded).
#pragma once

#include <functional>
#include <string_view>

namespace qv {

// Negative, zero or positive as a sorts before, with or after b (UTF-8 texts).
int CompareTextUserLocale(std::string_view a, std::string_view b);

using TTextCompare = std::function<int(std::string_view, std::string_view)>;

} // namespace qv
