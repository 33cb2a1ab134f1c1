/*
 * Keeps one on/off flag per reason in a map under one mutex; the switch reads as on while any
 * stored flag is true.
 */
#include "appframework/MultiSwitch.h"

#include <algorithm>

namespace Veltrix::Core {

void MultiSwitch::Set(const std::string& reason)
{
    std::lock_guard lock(m_mutex);
    m_callerFlags[reason] = true;
}

void MultiSwitch::Reset(const std::string& reason)
{
    std::lock_guard lock(m_mutex);
    m_callerFlags[reason] = false;
}

bool MultiSwitch::IsSet() const
{
    std::lock_guard lock(m_mutex);
    // An empty map, or one holding only reset reasons, gives false.
    return std::any_of(m_callerFlags.begin(), m_callerFlags.end(), [](const auto& entry) { return entry.second; });
}

void MultiSwitch::EnsureKeyExists(const std::string& reason)
{
    std::lock_guard lock(m_mutex);
    m_callerFlags.try_emplace(reason, false);
}

} // namespace Veltrix::Core
