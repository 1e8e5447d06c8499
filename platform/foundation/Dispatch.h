#pragma once

#include <functional>
#include <string>

// Handing work between threads.
// - dispatchAsyncMain: any thread; fn runs on the main loop after the current event (FIFO with RunLoop::post).
// - dispatchSyncMain: any thread; runs fn inline when the caller is the main thread, otherwise posts it and blocks
//   until it ran. Never call it holding a lock the main thread can take, nor while the main thread waits for the
//   caller. Answers false only when the main loop dropped the task (reset) instead of running it.
// - dispatchAfterMain: any thread; fn runs on the main loop after `delay` seconds of its clock, in every mode.
// - dispatchGlobal: any thread; fn runs on a thread of one shared pool that grows while its threads are busy, so
//   blocking work does not starve other work. Higher priorities are taken first.
// - Thread::detach: a new thread of its own, detached.

namespace ns {

enum class DispatchPriority { High, Default, Low, Background };

void dispatchAsyncMain(std::function<void()> fn);
bool dispatchSyncMain(const std::function<void()>& fn);
void dispatchAfterMain(double delay, std::function<void()> fn);
void dispatchGlobal(DispatchPriority priority, std::function<void()> fn);

class Thread {
public:
    // `name` (at most 15 bytes are kept) shows in debuggers.
    static void detach(std::function<void()> fn, const std::string& name = {});
    static bool isMainThread();
};

} // namespace ns
