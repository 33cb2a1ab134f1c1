#pragma once

#include "ads/Interstitials/Interstitial.h"

#include <string>

namespace AdsTests {

// An interstitial provider the test answers for: it counts the loads it was asked for
// and fills, fails, or closes when told.
class ScriptedInterstitial final : public Veltrix::Ads::Interstitials::Interstitial {
public:
    explicit ScriptedInterstitial(std::string name) : m_name(std::move(name)) {}

    Veltrix::Ads::Interstitials::InterstitialType Type() const override { return Veltrix::Ads::Interstitials::InterstitialType::Smaato; }
    std::string Name() const override { return m_name; }
    void Initialize() override
    {
        SetInitialized(true);
        ++Asked;
    }
    void ShowInterstitial() override { ++Shown; }

    void Fill()
    {
        SetInterstitialReady(true);
        OnAdRecieved();
    }
    void Fail() { OnAdError("no fill"); }
    void Close()
    {
        SetInterstitialReady(false);
        OnAdClosed();
    }
    void Tap() { OnAdEngaged(); }

    int Asked = 0;
    int Shown = 0;

private:
    std::string m_name;
};

} // namespace AdsTests
