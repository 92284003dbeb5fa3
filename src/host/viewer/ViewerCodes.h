// What the host says to TVTest: the protocol shared with the plug-in, and
// the one name of the host's own that goes with it.
#pragma once

#include "protocol/HalvexaProtocol.h"

namespace qv {

using namespace halvexa;

// The BonDriver that plays files, named bare so TVTest looks it up itself.
constexpr const char* PipeDriverName = "BonDriver_pipe.dll";

} // namespace qv
