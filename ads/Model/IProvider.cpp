/*
 * Configuration accessors, each holding m_configMutex for one read or write only, so each value is
 * consistent on its own but not as a group.
 */
#include "ads/Model/IProvider.h"

#include <utility>

namespace Veltrix::Ads::Model {

// The string is copied while the lock is held, so the caller never shares storage that a later
// setter could change.
std::string IProvider::AppId() const
{
    std::lock_guard lock(m_configMutex);
    return m_appId;
}

// Setters take the value by value and move it in, so the lock is held only for the move.
void IProvider::SetAppId(std::string value)
{
    std::lock_guard lock(m_configMutex);
    m_appId = std::move(value);
}

std::string IProvider::SecondaryId() const
{
    std::lock_guard lock(m_configMutex);
    return m_secondaryId;
}

void IProvider::SetSecondaryId(std::string value)
{
    std::lock_guard lock(m_configMutex);
    m_secondaryId = std::move(value);
}

bool IProvider::Coppa() const
{
    std::lock_guard lock(m_configMutex);
    return m_coppa;
}

void IProvider::SetCoppa(bool value)
{
    std::lock_guard lock(m_configMutex);
    m_coppa = value;
}

std::int32_t IProvider::Probability() const
{
    std::lock_guard lock(m_configMutex);
    return m_probability;
}

void IProvider::SetProbability(std::int32_t value)
{
    std::lock_guard lock(m_configMutex);
    m_probability = value;
}

bool IProvider::ShowTestAds() const
{
    std::lock_guard lock(m_configMutex);
    return m_showTestAds;
}

void IProvider::SetShowTestAds(bool value)
{
    std::lock_guard lock(m_configMutex);
    m_showTestAds = value;
}

bool IProvider::Initialized() const
{
    std::lock_guard lock(m_configMutex);
    return m_initialized;
}

void IProvider::SetInitialized(bool value)
{
    std::lock_guard lock(m_configMutex);
    m_initialized = value;
}

} // namespace Veltrix::Ads::Model
