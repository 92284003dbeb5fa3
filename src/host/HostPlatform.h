// The OS pieces THost creates: the viewer platform (Windows: the real
// TVTest windows and the shared block; elsewhere a system without TVTest)
// and the monitor's wake-up.
#pragma once

#include <memory>

#include "host/ViewerPlatform.h"

namespace qv {

std::unique_ptr<IViewerPlatform> CreateViewerPlatform();
// Switches the monitor on through a window of the calling (main) thread.
void WakeMonitor();

} // namespace qv
