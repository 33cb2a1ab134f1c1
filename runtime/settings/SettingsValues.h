#pragma once

#include "runtime/settings/SettingValue.h"

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace Runtime {

class SettingsStore;

// The values of one settings container: a map of text keys (any text, compared exactly)
// to typed values, read and written straight through to settings.db.
//
// Every write is committed durably before it returns. Reads report problems, never
// crash: an absent key reads as std::nullopt; a value asked for as another type than
// it was stored with throws InvalidCastException; a stored row that cannot be read at
// all (damaged outside the app) throws FormatException. A container deleted meanwhile
// reads as empty, and writing to it throws InvalidOperationException. Database failures
// (disk full, I/O) throw PlatformException. A small handle: copy it freely.
// Thread-safe: any thread.
class SettingsValues {
public:
    std::optional<SettingValue> Lookup(std::string_view key) const;

    template <typename T>
    std::optional<T> TryLookup(std::string_view key) const
    {
        auto value = Lookup(key);
        if (!value)
            return std::nullopt;
        if (!value->Is<T>())
            ThrowTypeMismatch(key, value->Type(), SettingValue(T {}).Type());
        return value->As<T>();
    }

    // Adds or replaces the value under key, with the value's type.
    void Insert(std::string_view key, const SettingValue& value);
    // Adds or replaces several values in one transaction: a crash keeps all of them or
    // none. A key given twice keeps its last value.
    void InsertAll(const std::vector<std::pair<std::string, SettingValue>>& values);
    bool HasKey(std::string_view key) const;
    // Whether there was a value to remove.
    bool Remove(std::string_view key);
    // The keys in ascending byte order.
    std::vector<std::string> Keys() const;
    size_t Size() const;
    void Clear();

private:
    friend class SettingsContainer;
    SettingsValues(std::shared_ptr<SettingsStore> store, int64_t containerId)
        : m_store(std::move(store)), m_containerId(containerId) {}

    [[noreturn]] static void ThrowTypeMismatch(std::string_view key, SettingType stored, SettingType asked);

    std::shared_ptr<SettingsStore> m_store;
    int64_t m_containerId = 0;
};

} // namespace Runtime
