#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

namespace Veltrix::Core {
class AppContext;
}
namespace Veltrix::Gleamnet::Data {
class EventingAppSession;
}

namespace Veltrix::Parlora::Events {

// The analytics tracker every part of the app reports through (EventTracker::Instance).
// Reports may come from any thread; they return at once and report nothing back.
//
// Text parameters left empty are absent from the event; param3 and param4 are absent
// when empty. With forceActive false an event of a group that the server configuration
// does not list as active is dropped; true records it anyway. The defaults below belong
// to the interface: implementations do not restate them.
class IEventTracker {
public:
    virtual ~IEventTracker() = default;

    // The app session whose session number stamps every event.
    virtual std::shared_ptr<Gleamnet::Data::EventingAppSession> AppSession() const = 0;
    virtual void SetAppSession(std::shared_ptr<Gleamnet::Data::EventingAppSession> session) = 0;

    // Wires the tracker to the app context's services; called once, before any report.
    virtual void Init(Core::AppContext& appContext) = 0;
    virtual void OnAppStart() = 0;
    virtual void OnAppResume() = 0;
    virtual void OnAppSuspend() = 0;

    // A virtual-currency change, e.g. ("addon-p", add-on id, "gc", price, new balance).
    virtual void AddCurrencyEvent(const std::string& eventId, const std::string& itemId,
                                  const std::string& currencyId, std::int32_t amount, std::int32_t balance) = 0;

    // An event without an elapsed time.
    virtual void AddEvent(const std::string& groupId, const std::string& eventId, const std::string& param1 = {},
                          const std::string& param2 = {}, std::optional<std::int64_t> param3 = std::nullopt,
                          std::optional<std::int64_t> param4 = std::nullopt, const std::string& param5 = {},
                          const std::string& customData = {}, bool forceActive = false) = 0;

    // An event carrying an elapsed time. The time has its own type so that a call such
    // as AddEvent(group, event, {}, "text") cannot pass an empty param1 as a time.
    virtual void AddEvent(const std::string& groupId, const std::string& eventId,
                          std::chrono::milliseconds elapsedTime, const std::string& param1 = {}, const std::string& param2 = {},
                          std::optional<std::int64_t> param3 = std::nullopt,
                          std::optional<std::int64_t> param4 = std::nullopt, const std::string& param5 = {},
                          const std::string& customData = {}, bool forceActive = false) = 0;
};

} // namespace Veltrix::Parlora::Events
