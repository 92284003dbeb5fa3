/*
 * Moves work to a worker thread and keeps the window thread answering sent messages until an event
 * says the work is done.
 */
#include "host/win32/SentMessageWait.h"

#include <windows.h>

#include <exception>
#include <thread>

namespace qv {

void RunAnsweringSentMessages(const std::function<void()>& work) {
    HANDLE done = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    // Without the event the work runs here, and sent messages wait until it returns.
    if (!done) {
        work();
        return;
    }
    std::exception_ptr failure;
    std::thread worker([&] {
        try {
            work();
        } catch (...) {
            failure = std::current_exception();
        }
        SetEvent(done);
    });
    // PeekMessage handles the sent messages inside and removes nothing.
    while (MsgWaitForMultipleObjects(1, &done, FALSE, INFINITE, QS_SENDMESSAGE) ==
           WAIT_OBJECT_0 + 1) {
        MSG msg;
        PeekMessageW(&msg, nullptr, 0, 0, PM_NOREMOVE | PM_QS_SENDMESSAGE);
    }
    worker.join();
    CloseHandle(done);
    // The exception surfaces only after the thread is joined and the event closed.
    if (failure) std::rethrow_exception(failure);
}

} // namespace qv
