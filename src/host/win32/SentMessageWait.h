// Waiting for other threads on the window thread without leaving the windows
// unanswered: a window whose thread has not looked at its messages for a few
// seconds is "not responding" to Windows and to every other program.
#pragma once

#include <functional>

namespace qv {

// Runs work on a thread of its own and waits for it on the calling (window)
// thread, handling meanwhile only the messages that other threads and
// programs send to this thread's windows (their texts, the discovery
// replies); posted messages (input, buttons, closing) stay queued until
// after. Rethrows what work threw.
void RunAnsweringSentMessages(const std::function<void()>& work);

} // namespace qv
