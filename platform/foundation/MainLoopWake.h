#pragma once

#include <functional>

// A host that waits on events of its own (a window's) instead of the main loop's queue learns here that the main
// loop has new work: `hook` runs after each task posted and each timer or delayed call scheduled on the main loop,
// on the thread that did it, outside the loop's lock. It must be cheap and thread-safe (push a wake-up event).
// Null removes it. Any thread.

namespace ns {

void setMainLoopWakeHook(std::function<void()> hook);

} // namespace ns
