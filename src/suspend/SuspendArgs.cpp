/*
 * Maps the number of command-line arguments to a suspend request and carries it out through the
 * given callback.
 */
#include "suspend/SuspendArgs.h"

namespace qv {

TSuspendRequest SuspendRequestFor(int argumentCount) {
    switch (argumentCount) {
    case 0:
        return TSuspendRequest::Sleep;
    case 1:
        return TSuspendRequest::Hibernate;
    default:
        return TSuspendRequest::Nothing;
    }
}

int RunSuspend(int argumentCount, const std::function<void(bool hibernate)>& suspend) {
    TSuspendRequest request = SuspendRequestFor(argumentCount);
    // For Nothing the callback is not called; the exit code is 0 either way.
    if (request != TSuspendRequest::Nothing) suspend(request == TSuspendRequest::Hibernate);
    return 0;
}

} // namespace qv
