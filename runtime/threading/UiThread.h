#pragma once

// The UI thread is the thread of the Qt application object, which runs the event loop.
// These are the ways onto it from anywhere; they exist only while the application object
// does (without one, no thread is the UI thread and nothing can be posted).

#include <functional>
#include <source_location>

namespace Runtime {

bool IsUiThread();

// InvalidOperationException "Not running on UI thread" off the UI thread.
void EnsureUiThread();
// InvalidOperationException "Running on UI thread" on the UI thread.
void EnsureNotUiThread();
// Debug builds stop with the caller's location when not on the UI thread; release
// builds check nothing. For code that is UI-thread-only by design.
void AssertUiThread(std::source_location where = std::source_location::current());

// Queues `action` on the UI thread's event loop at normal priority and returns at once;
// never runs it inline, also on the UI thread. Actions run in the order posted; one that
// throws is reported as an unhandled exception. False (and the action is dropped) when
// there is no application object. Any thread.
bool PostToUiThread(std::function<void()> action);

// Runs `action` at once on the UI thread, otherwise posts it as PostToUiThread does.
void CallOnUiThread(std::function<void()> action);

// Runs `action` at once on the UI thread (never deadlocks there); from any other thread
// posts it and blocks until it has run, then rethrows what it threw. Fails with
// InvalidOperationException when the UI thread goes away without running it. Never call
// it from a thread that the UI thread may be waiting for.
void RunOnUiThread(const std::function<void()>& action);

// Runs, on the UI thread, the actions posted so far and those they post in turn, without
// waiting for the event loop to reach them (the virtual clock uses it); true when it ran
// any. UI thread only.
bool RunPendingUiActions();

// For the end of the program, once its event loop has returned and before the application
// object goes: delivers what is posted to the UI thread (Qt's events and queued calls, the
// actions above, deferred deletes), round by round, each round what was posted before it,
// until a round delivers nothing. Qt's own clean-up would destroy what is left, and what it
// holds, under the lock of its event queue, where an object that posts as it goes (a
// running animation) waits on itself. What is still posted after a bounded number of
// rounds (work that posts itself for ever) is dropped, with a warning, outside that lock.
// UI thread only.
void RunPostedWorkToTheEnd();

} // namespace Runtime
