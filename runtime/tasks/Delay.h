#pragma once

#include <QCoro/QCoroTask>

#include <chrono>
#include <stop_token>

namespace Runtime {

// Completes once `delay` has passed on the current clock (Clock::Current(), so virtual
// time completes it in tests), continuing on the UI thread. A zero delay completes at
// once. A negative delay fails with ArgumentOutOfRangeException. A stop request on
// `cancel`, before or during the wait, ends it with OperationCanceledException.
QCoro::Task<> Delay(std::chrono::milliseconds delay, std::stop_token cancel = {});

} // namespace Runtime
