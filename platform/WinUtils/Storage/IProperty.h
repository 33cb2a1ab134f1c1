#pragma once

#include "runtime/settings/SettingValue.h"

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace Veltrix::WinUtils::Storage {

// The values of a settings container: text keys (compared exactly) mapped to typed
// values (Runtime::SettingValue: booleans, 32- and 64-bit integers, doubles, texts,
// points in time, text lists). Every write is stored durably before it returns.
// Thread-safe: any thread.
class IProperty {
public:
    virtual ~IProperty() = default;

    // The value under key; an absent key gives std::nullopt, never a failure. A stored
    // value that cannot be read at all (damaged outside the app) throws
    // Runtime::FormatException.
    virtual std::optional<Runtime::SettingValue> GetItem(std::string_view key) const = 0;
    // Adds the value or replaces the one under key (with the new value's type).
    virtual void SetItem(std::string_view key, const Runtime::SettingValue& value) = 0;
    // Adds or replaces several values at once: a crash keeps all of them or none.
    virtual void SetItems(const std::vector<std::pair<std::string, Runtime::SettingValue>>& items) = 0;
    virtual bool Contains(std::string_view key) const = 0;
    // Whether there was a value to remove.
    virtual bool Remove(std::string_view key) = 0;
};

} // namespace Veltrix::WinUtils::Storage
