/*
 * Declares a test double for the analytics tracker interface that keeps every event, currency
 * event and lifecycle call, plus the app session it is given. Both record structs use defaulted
 * member-by-member equality, so a test can compare a whole recorded list with an expected one.
 * Event's stream operator lets such a mismatch print readably. All stored state sits behind one
 * mutex, and readers get copies.
 */
#pragma once

#include "platform/Parlora/Events/IEventTracker.h"

#include <mutex>
#include <ostream>
#include <vector>

namespace Tests {

// An analytics tracker that records every call, for tests that check what a component
// reports. Install it with EventTracker::SetInstance and put back the default with
// SetInstance(nullptr) when done. Thread-safe.
class RecordingEventTracker final : public Veltrix::Parlora::Events::IEventTracker {
public:
    // One AddEvent call; elapsedTime is set by the form that carries one.
    struct Event {
        std::string groupId;
        std::string eventId;
        // Empty for the AddEvent form without a duration; the other form always sets it, possibly
        // to zero.
        std::optional<std::chrono::milliseconds> elapsedTime;
        std::string param1;
        std::string param2;
        // param3 and param4 keep the caller's optional as given, so nullopt and 0 are different
        // expectations.
        std::optional<std::int64_t> param3;
        std::optional<std::int64_t> param4;
        std::string param5;
        std::string customData;
        bool forceActive = false;

        // Compares every field in declaration order, elapsedTime and forceActive included, so an
        // expected Event must match the AddEvent form that produced it.
        bool operator==(const Event&) const = default;
        friend std::ostream& operator<<(std::ostream& out, const Event& event);
    };

    // Filled by brace initialisation from AddCurrencyEvent's arguments in declaration order, so
    // reordering these fields changes which argument lands in which field.
    struct CurrencyEvent {
        std::string eventId;
        std::string itemId;
        std::string currencyId;
        std::int32_t amount = 0;
        std::int32_t balance = 0;

        bool operator==(const CurrencyEvent&) const = default;
    };

    // Each accessor returns a copy taken under the mutex; a later call also sees records made
    // since the last one.
    std::vector<Event> Events() const;
    std::vector<CurrencyEvent> CurrencyEvents() const;
    // Names of the lifecycle operations in call order: "Init", "OnAppStart",
    // "OnAppResume", "OnAppSuspend".
    std::vector<std::string> LifecycleCalls() const;

    // The session is only stored and handed back; nothing in this class reads it.
    std::shared_ptr<Veltrix::Gleamnet::Data::EventingAppSession> AppSession() const override;
    void SetAppSession(std::shared_ptr<Veltrix::Gleamnet::Data::EventingAppSession> session) override;
    void Init(Veltrix::Core::AppContext& appContext) override;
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
    // Record and RecordCall are the only writers of m_events and m_lifecycleCalls, and each holds
    // m_mutex while appending.
    void Record(Event event);
    void RecordCall(std::string name);

    // Mutable so the const accessors can lock it; it guards the four members below.
    mutable std::mutex m_mutex;
    std::vector<Event> m_events;
    std::vector<CurrencyEvent> m_currencyEvents;
    std::vector<std::string> m_lifecycleCalls;
    std::shared_ptr<Veltrix::Gleamnet::Data::EventingAppSession> m_appSession;
};

} // namespace Tests
