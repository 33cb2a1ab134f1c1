#pragma once

#include "runtime/Exceptions.h"

#include <chrono>
#include <cstdint>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace Runtime {

// The kinds of value a settings container keeps. The numbers are stored in settings.db:
// never renumber one.
enum class SettingType : int32_t {
    Int32 = 1,
    Int64 = 2,
    Double = 3,
    Bool = 4,
    String = 5,
    DateTime = 6,    // a point in time, milliseconds since the Unix epoch
    StringArray = 7,
};

// One typed value of a settings container. Its type is kept with it, so a value read
// back has the type it was written with. Construction picks the type from the C++ type:
// int -> Int32, int64_t -> Int64, double, bool, text (std::string, std::string_view or a
// string literal), DateTime, StringArray. Other integer types (unsigned, long long) do not
// convert implicitly: say which width is meant.
class SettingValue {
public:
    using DateTime = std::chrono::sys_time<std::chrono::milliseconds>;
    using StringArray = std::vector<std::string>;

    SettingValue(int32_t value) : m_value(value) {}
    SettingValue(int64_t value) : m_value(value) {}
    SettingValue(double value) : m_value(value) {}
    SettingValue(bool value) : m_value(value) {}
    SettingValue(std::string value) : m_value(std::move(value)) {}
    SettingValue(const char* value) : m_value(std::string(value)) {}
    SettingValue(std::string_view value) : m_value(std::string(value)) {}
    SettingValue(DateTime value) : m_value(value) {}
    SettingValue(StringArray value) : m_value(std::move(value)) {}

    SettingType Type() const { return static_cast<SettingType>(m_value.index() + 1); }

    template <typename T>
    bool Is() const
    {
        return std::holds_alternative<T>(m_value);
    }

    // The value as T; a value of another type throws InvalidCastException (no conversion
    // between types, not even between the two integer widths).
    template <typename T>
    const T& As() const
    {
        if (const T* value = std::get_if<T>(&m_value))
            return *value;
        ThrowInvalidCast(Type(), SettingValue(T {}).Type());
    }

    static const char* TypeName(SettingType type);

    bool operator==(const SettingValue&) const = default;

private:
    [[noreturn]] static void ThrowInvalidCast(SettingType stored, SettingType asked);

    // Order matches SettingType.
    std::variant<int32_t, int64_t, double, bool, std::string, DateTime, StringArray> m_value;
};

} // namespace Runtime
