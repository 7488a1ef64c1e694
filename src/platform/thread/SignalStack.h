#pragma once
// Alternate signal stacks for the program's threads. A fatal signal is
// handled on the stack of the thread that raised it; a thread that ran out
// of stack can only reach its handler on a stack of its own, so every thread
// the program starts gets one.

namespace platform {

// Gives the calling thread an alternate signal stack unless it has one;
// the stack is released when the thread ends. Safe to call more than once.
void EnsureThreadSignalStack();

}  // namespace platform
