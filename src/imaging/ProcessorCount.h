// The processor count the system reports: the size owners give their pools.
#pragma once

#include <cstdint>

namespace qv {

// At least 1.
int32_t SystemProcessorCount();

} // namespace qv
