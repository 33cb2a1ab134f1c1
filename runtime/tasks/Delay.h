#pragma once

#include <QCoro/QCoroTask>

#include <chrono>
#include <stop_token>

namespace Runtime {

// Completes once `delay` has passed on the current clock (Clock::Current(), so virtual
// time completes it in tests), continuing on the UI thread. A zero delay completes at
// once. A negative delay fails with ArgumentOutOfRangeException. A stop request on
// `cancel`, before or during the wait, ends it with OperationCanceledException, as does the
// end of the clock it waits on (a test's virtual clock) before its time has come.
QCoro::Task<> Delay(std::chrono::milliseconds delay, std::stop_token cancel = {});

} // namespace Runtime
