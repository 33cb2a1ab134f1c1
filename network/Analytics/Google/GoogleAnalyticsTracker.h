#pragma once

#include <map>
#include <string>

namespace Veltrix::Gleamnet::Analytics::Google {

// The usage-analytics tracker. Nothing initialises it in this app, so it tracks nothing:
// IsTrackAll is false and SendHit sends nothing. Any thread.
class GoogleAnalyticsTracker {
public:
    using HitParameters = std::map<std::string, std::string>;

    virtual ~GoogleAnalyticsTracker() = default;

    // Initialised, the grid read, and the grid's "ga"."trackAll" set.
    virtual bool IsTrackAll() const { return false; }
    // Sends one hit when initialised and the grid was read; otherwise nothing.
    virtual void SendHit(const HitParameters& parameters) { (void)parameters; }
};

} // namespace Veltrix::Gleamnet::Analytics::Google
