#pragma once

#include "ads/Model/AdEventArgs.h"

#include <boost/signals2/signal.hpp>

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>

namespace Veltrix::Ads::Model {

// An ad provider of the rotation: its network ids and flags as the ad settings file
// holds them, and the events of its loads. The configuration members are guarded, so
// the settings reader, the rotation and the provider's own network completions may use
// them from any thread.
class IProvider : public std::enable_shared_from_this<IProvider> {
public:
    virtual ~IProvider() = default;

    // The provider's type name ("Smaato", "OfflineBanner", ...).
    virtual std::string Name() const = 0;
    // Drops the provider's client and view; it may be asked again afterwards.
    virtual void Clean() = 0;

    std::string AppId() const;
    void SetAppId(std::string value);
    std::string SecondaryId() const;
    void SetSecondaryId(std::string value);
    bool Coppa() const;
    void SetCoppa(bool value);
    std::int32_t Probability() const;
    void SetProbability(std::int32_t value);
    bool ShowTestAds() const;
    void SetShowTestAds(bool value);
    // Set when the provider was asked for an ad, cleared by Clean.
    bool Initialized() const;
    void SetInitialized(bool value);

    boost::signals2::signal<void(const AdEventArgs&)> AdReceived;
    boost::signals2::signal<void(const AdErrorEventArgs&)> AdError;

protected:
    mutable std::mutex m_configMutex;

private:
    std::string m_appId;
    std::string m_secondaryId;
    bool m_coppa = false;
    std::int32_t m_probability = 0;
    bool m_showTestAds = false;
    bool m_initialized = false;
};

} // namespace Veltrix::Ads::Model
