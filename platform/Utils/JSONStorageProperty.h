#pragma once

#include "platform/WinUtils/Storage/IsolatedStorageProperty.h"
#include "platform/WinUtils/Utils/Detail/Nullable.h"

#include <nlohmann/json.hpp>

#include <mutex>
#include <string>
#include <utility>

namespace Veltrix::Utils {

// An object of type T kept as JSON text under one key of the local settings.
//
// T converts to and from JSON through nlohmann::json: the library's own conversions
// (numbers, texts, containers) or to_json/from_json functions found beside T by
// argument-dependent lookup. T may be std::optional<U> of such a U: no value is stored as
// the text "null".
//
// Construction reads the stored text. When the key is absent or holds "" or "null", the
// default's JSON text is written at once. Stored text that is not JSON for T (malformed,
// or of another shape) gives the default; it is logged and left as it is until the next
// write, never thrown: a bad value must not stop the app at every start.
//
// Value gives the object last read or written. Any thread: the object and its stored
// text are updated together under one lock, so they never disagree.
template <typename T>
class JSONStorageProperty : public WinUtils::Storage::IsolatedStorageProperty<std::string> {
    using Base = WinUtils::Storage::IsolatedStorageProperty<std::string>;

public:
    JSONStorageProperty(std::string name, T defaultValue)
        : Base(std::move(name), std::string()), m_deserializedValue(ReadStored(std::move(defaultValue))) {}

    T Value() const
    {
        std::lock_guard lock(m_mutex);
        return m_deserializedValue;
    }

    // Stores the value's JSON text; a value that has no JSON text (a text that is not
    // UTF-8) throws nlohmann::json::exception and changes nothing.
    void SetValue(T value)
    {
        const std::string text = Serialize(value);
        std::lock_guard lock(m_mutex);
        Base::SetValue(text);
        m_deserializedValue = std::move(value);
    }

private:
    static std::string Serialize(const T& value)
    {
        if constexpr (WinUtils::Utils::Detail::IsOptional<T>::value) {
            if (!value)
                return "null";
            return nlohmann::json(*value).dump();
        } else {
            return nlohmann::json(value).dump();
        }
    }

    // Text other than "null" (which reads as absent).
    static T Deserialize(const std::string& text)
    {
        if constexpr (WinUtils::Utils::Detail::IsOptional<T>::value)
            return nlohmann::json::parse(text).template get<typename T::value_type>();
        else
            return nlohmann::json::parse(text).template get<T>();
    }

    // Runs during construction, before any other thread can see the property.
    T ReadStored(T defaultValue)
    {
        const std::string text = Base::Value();
        if (text.empty() || text == "null") {
            Base::SetValue(Serialize(defaultValue));
            return defaultValue;
        }
        try {
            return Deserialize(text);
        } catch (const std::exception& e) {
            // The parser's and the converters' errors alike (a from_json of T may throw
            // its own): the text is not a T.
            WinUtils::Storage::Detail::ReportUnreadableValue("JSONStorageProperty", Name(), e);
        }
        return defaultValue;
    }

    mutable std::mutex m_mutex;
    T m_deserializedValue;
};

} // namespace Veltrix::Utils
