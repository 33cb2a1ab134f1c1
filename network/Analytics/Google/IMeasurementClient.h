#pragma once

#include <map>
#include <string>

namespace Veltrix::Gleamnet::Analytics::Google {

// The usage-analytics measurement client: it queues hits (parameter maps in the
// measurement protocol's names) and sends them. Implementations are thread-safe.
class IMeasurementClient {
public:
    using HitParameters = std::map<std::string, std::string>;

    virtual ~IMeasurementClient() = default;

    virtual void SetAppId(const std::string& appId) = 0;
    virtual void SetAppName(const std::string& appName) = 0;
    virtual void SetAppVersion(const std::string& appVersion) = 0;
    virtual void SetUserId(const std::string& userId) = 0;
    virtual void SetScreenName(const std::string& screenName) = 0;
    // Queues one hit.
    virtual void Send(const HitParameters& parameters) = 0;
    // Sends the queued hits now.
    virtual void Dispatch() = 0;
};

} // namespace Veltrix::Gleamnet::Analytics::Google
