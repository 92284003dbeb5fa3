// What suspend.exe does with its command line: no argument asks for sleep,
// exactly one argument (of any value) for hibernation, more for nothing.
#pragma once

#include <functional>

namespace qv {

enum class TSuspendRequest { Sleep, Hibernate, Nothing };

TSuspendRequest SuspendRequestFor(int argumentCount);

// Carries out the request through `suspend` (hibernate = true or false) and
// returns the exit code, which is 0 whatever the suspend call did.
int RunSuspend(int argumentCount, const std::function<void(bool hibernate)>& suspend);

} // namespace qv
