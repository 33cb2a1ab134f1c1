#include "platform/Navigation/ClosingSignal.h"

#include <memory>
#include <utility>

namespace Veltrix::Navigation {

void ClosingSignal::operator()()
{
    // Counted before it is marked begun: a late hook that sees the mark also sees this raise.
    const std::uint64_t raise = ++m_raises;
    m_begun = true;
    m_signal(raise);
}

boost::signals2::connection ClosingSignal::Connect(Slot slot, boost::signals2::connect_position position)
{
    // The raise the hook heard last: connected while a raise is delivered on another thread,
    // it may be reached both by that delivery and by the late run below, and runs once.
    auto heard = std::make_shared<std::atomic<std::uint64_t>>(0);
    auto hook = [slot = std::move(slot), heard](std::uint64_t raise) {
        if (heard->exchange(raise) != raise)
            slot();
    };
    const boost::signals2::connection connection = m_signal.connect(hook, position);
    if (m_begun)
        hook(m_raises.load());
    return connection;
}

} // namespace Veltrix::Navigation
