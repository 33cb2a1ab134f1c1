#pragma once

#include "platform/Parlora/Events/IEventTracker.h"

#include <mutex>

namespace Veltrix::Parlora::Events {

// A tracker that keeps nothing: every report and lifecycle call is ignored; only the app
// session is stored and returned. EventTracker::Instance holds one until the app
// installs the tracker that feeds the back-end event pipeline. Thread-safe.
class DummyEventTracker final : public IEventTracker {
public:
    std::shared_ptr<Gleamnet::Data::EventingAppSession> AppSession() const override;
    void SetAppSession(std::shared_ptr<Gleamnet::Data::EventingAppSession> session) override;

    void Init(Core::AppContext&) override {}
    void OnAppStart() override {}
    void OnAppResume() override {}
    void OnAppSuspend() override {}

    void AddCurrencyEvent(const std::string&, const std::string&, const std::string&, std::int32_t,
                          std::int32_t) override
    {
    }
    void AddEvent(const std::string&, const std::string&, const std::string&, const std::string&,
                  std::optional<std::int64_t>, std::optional<std::int64_t>, const std::string&, const std::string&,
                  bool) override
    {
    }
    void AddEvent(const std::string&, const std::string&, std::chrono::milliseconds, const std::string&,
                  const std::string&, std::optional<std::int64_t>, std::optional<std::int64_t>, const std::string&,
                  const std::string&, bool) override
    {
    }

private:
    mutable std::mutex m_mutex;
    std::shared_ptr<Gleamnet::Data::EventingAppSession> m_appSession;
};

} // namespace Veltrix::Parlora::Events
