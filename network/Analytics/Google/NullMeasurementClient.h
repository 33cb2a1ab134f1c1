#pragma once

#include "network/Analytics/Google/IMeasurementClient.h"

namespace Veltrix::Gleamnet::Analytics::Google {

// A measurement client that keeps and sends nothing: the app reports usage to no third
// party. Thread-safe (it has no state).
class NullMeasurementClient final : public IMeasurementClient {
public:
    void SetAppId(const std::string&) override {}
    void SetAppName(const std::string&) override {}
    void SetAppVersion(const std::string&) override {}
    void SetUserId(const std::string&) override {}
    void SetScreenName(const std::string&) override {}
    void Send(const HitParameters&) override {}
    void Dispatch() override {}
};

} // namespace Veltrix::Gleamnet::Analytics::Google
