#pragma once

#include <any>
#include <cstddef>
#include <type_traits>

namespace Veltrix::Parlora::Events {

// The payload of an event-bus notification: one value of any copyable type, or null.
//
// Each event id carries one payload type by convention (CommonEvents lists them), so a
// listener reads it with As<T>(), which yields a pointer to the value when the payload
// holds exactly a T and nullptr otherwise (null payload or another type): a payload of
// an unexpected type is skipped by the listener instead of being misread.
//
//   bus.FireEvent(CommonEvents::PUSH_REGISTRATION, true);
//   if (const bool* registered = data.As<bool>()) ...
//
// Objects travel as std::shared_ptr<T> (the add-on of ADDONS_ADDED), plain records by
// value (VcaBalanceChangeEvent, a std::vector of AddOnChangeEvent). Raw pointers are
// refused at compile time, since a posted event may outlive what they point to; a
// literal nullptr makes a null payload, as does a default-constructed EventData.
// The payload is shared read-only by every listener of one delivery.
class EventData {
public:
    EventData() noexcept = default;
    EventData(std::nullptr_t) noexcept {}

    template <typename T>
        requires(!std::is_same_v<std::decay_t<T>, EventData> && !std::is_pointer_v<std::decay_t<T>> &&
                 !std::is_null_pointer_v<std::decay_t<T>>)
    EventData(T&& value) : m_value(std::forward<T>(value))
    {
    }

    bool IsNull() const noexcept { return !m_value.has_value(); }

    template <typename T>
    const T* As() const noexcept
    {
        return std::any_cast<T>(&m_value);
    }

private:
    std::any m_value;
};

} // namespace Veltrix::Parlora::Events
