#pragma once
// The daily product-tree reload as the clock runs it: RefreshProductTree
// without a callback, on a thread of a timer queue.

#include "platform/sync/Event.h"
#include "platform/timer/TimerQueue.h"
#include "startup/ProductTree.h"

namespace testsupport {

// Starts it at once; `ended` is set when it has returned. The one-shot timer
// goes to `timer`, for the test to delete waiting for it.
inline bool StartClockThreadReload(HANDLE queue, HANDLE ended, HANDLE& timer) {
    return CreateTimerQueueTimer(
               &timer, queue,
               [](PVOID event, BOOLEAN) {
                   RefreshProductTree(nullptr);
                   SetEvent(event);
               },
               ended, 0, 0, WT_EXECUTEONLYONCE) != FALSE;
}

}  // namespace testsupport
