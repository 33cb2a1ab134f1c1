#pragma once

#include "platform/Parlora/Events/IEventTracker.h"

#include <cstddef>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

namespace Veltrix::Gleamnet::Analytics::BigQuery {
class BigQueryTracker;
}

namespace Veltrix::Parlora::Events {

// The app's analytics tracker: every report becomes a back-end analytics event stamped
// with the app session's number, stored by the event queue; the queue is sent at every
// start and on a resume that finds at least 10 events waiting. The app context installs
// it as EventTracker::Instance, sets the app session and calls Init. Reports made before
// Init (up to MaxEarlyReports) are kept and stored by Init, in their order, stamped with
// the session they were made in.
//
// Any thread: a report builds the event on the caller's thread and posts its storage to
// the queue's own thread; it never waits for the database.
class WinRTEventTracker final : public IEventTracker {
public:
    static constexpr std::string_view Tag = "WinRTEventTracker";
    static constexpr std::size_t MaxEarlyReports = 200;

    std::shared_ptr<Gleamnet::Data::EventingAppSession> AppSession() const override;
    void SetAppSession(std::shared_ptr<Gleamnet::Data::EventingAppSession> session) override;

    // Creates the event queue and wires it and the context's back-end tracker to the
    // context's identity and grid manager and to this tracker's app session.
    void Init(Core::AppContext& appContext) override;
    void OnAppStart() override;
    void OnAppResume() override;
    void OnAppSuspend() override;

    void AddCurrencyEvent(const std::string& eventId, const std::string& itemId, const std::string& currencyId,
                          std::int32_t amount, std::int32_t balance) override;
    void AddEvent(const std::string& groupId, const std::string& eventId, const std::string& param1,
                  const std::string& param2, std::optional<std::int64_t> param3, std::optional<std::int64_t> param4,
                  const std::string& param5, const std::string& customData, bool forceActive) override;
    void AddEvent(const std::string& groupId, const std::string& eventId, std::chrono::milliseconds elapsedTime,
                  const std::string& param1, const std::string& param2, std::optional<std::int64_t> param3,
                  std::optional<std::int64_t> param4, const std::string& param5, const std::string& customData,
                  bool forceActive) override;

private:
    using Report = std::function<void(Gleamnet::Analytics::BigQuery::BigQueryTracker&)>;

    std::shared_ptr<Gleamnet::Analytics::BigQuery::BigQueryTracker> EventTrackerOrLog() const;
    // Hands the report to the back-end tracker, or keeps it until Init when that has not run.
    void Submit(Report report);

    mutable std::mutex m_mutex;
    bool m_initialized = false;
    std::vector<Report> m_earlyReports;
    std::shared_ptr<Gleamnet::Analytics::BigQuery::BigQueryTracker> m_eventTracker;
    std::shared_ptr<Gleamnet::Data::EventingAppSession> m_appSession;
};

} // namespace Veltrix::Parlora::Events
