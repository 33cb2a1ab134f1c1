#pragma once

#include "platform/WinUtils/Storage/IProperty.h"
#include "runtime/Exceptions.h"

#include <atomic>
#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>

namespace Veltrix::WinUtils::Storage {

namespace Detail {

// The types a setting is stored as (Runtime::SettingValue's alternatives).
template <typename T>
concept StoredSettingType = std::same_as<T, bool> || std::same_as<T, std::int32_t> || std::same_as<T, std::int64_t>
    || std::same_as<T, double> || std::same_as<T, std::string> || std::same_as<T, Runtime::SettingValue::DateTime>
    || std::same_as<T, Runtime::SettingValue::StringArray>;

// How a property's type T is stored: T itself, or for std::optional<U> a U, with no
// value meaning an absent key.
template <typename T>
struct SettingRepresentation {
    using Stored = T;
};
template <typename U>
struct SettingRepresentation<std::optional<U>> {
    using Stored = U;
};

// The values of the storage manager's local settings (StorageManager::Current()).
std::shared_ptr<IProperty> LocalSettingsValues();
// Logs (under tag) that the value stored under key cannot be read as its property's type.
void ReportUnreadableValue(std::string_view tag, std::string_view key, const std::exception& error);
// Runs a write of key's value. A store that refuses it (the disk full, read-only or
// failing) has told the user that progress is not saved (SettingsStore::WriteFailed), so
// the refusal is logged and the app goes on with the value unsaved.
void WriteOrReport(std::string_view key, const std::function<void()>& write);

} // namespace Detail

// One typed value under one key of the local settings, with a default.
//
// T is bool, std::int32_t, std::int64_t, double, std::string, a point in time
// (Runtime::SettingValue::DateTime), a text list (Runtime::SettingValue::StringArray), or
// std::optional of one of those (no value: the key is absent). The value is stored with
// its own type, so it reads back as T after a restart.
//
// An absent key reads as the default, and the default is never written implicitly. A
// stored value that cannot be read as T (stored with another type, or damaged outside the
// app) also reads as the default; it is logged once (again after a write), left as it is
// until the next write, and never thrown at the reader: a bad value must not stop the app
// at every start. A write the store refuses (disk full, I/O) is logged and leaves the
// stored value as it was: the store tells the user, and no caller has to.
//
// No lock and no cache: every read and write goes straight to the store, which any thread
// may use. Not copyable.
template <typename T>
class IsolatedStorageProperty {
    using Stored = typename Detail::SettingRepresentation<T>::Stored;
    static_assert(Detail::StoredSettingType<Stored>, "a setting is stored as a SettingValue alternative");

public:
    IsolatedStorageProperty(std::string name, T defaultValue)
        : m_name(std::move(name)), m_defaultValue(std::move(defaultValue)), m_data(Detail::LocalSettingsValues()) {}
    IsolatedStorageProperty(const IsolatedStorageProperty&) = delete;
    IsolatedStorageProperty& operator=(const IsolatedStorageProperty&) = delete;

    const std::string& Name() const { return m_name; }
    const T& DefaultValue() const { return m_defaultValue; }
    // The local settings' values, taken at construction.
    const std::shared_ptr<IProperty>& Data() const { return m_data; }

    bool Exists() const { return m_data->Contains(m_name); }

    T Value() const
    {
        try {
            const std::optional<Runtime::SettingValue> stored = m_data->GetItem(m_name);
            if (!stored)
                return m_defaultValue;
            return stored->As<Stored>();
        } catch (const Runtime::InvalidCastException& e) {
            ReportUnreadable(e);
        } catch (const Runtime::FormatException& e) {
            ReportUnreadable(e);
        }
        return m_defaultValue;
    }

    void SetValue(const T& value)
    {
        Detail::WriteOrReport(m_name, [&] {
            if constexpr (std::is_same_v<T, Stored>) {
                m_data->SetItem(m_name, value);
            } else {
                if (value)
                    m_data->SetItem(m_name, *value);
                else
                    m_data->Remove(m_name);
            }
        });
        m_unreadableReported.store(false, std::memory_order_relaxed);
    }

    // Removes the key; Value gives the default again.
    void Clear()
    {
        Detail::WriteOrReport(m_name, [&] { m_data->Remove(m_name); });
        m_unreadableReported.store(false, std::memory_order_relaxed);
    }

private:
    void ReportUnreadable(const std::exception& error) const
    {
        if (!m_unreadableReported.exchange(true, std::memory_order_relaxed))
            Detail::ReportUnreadableValue("IsolatedStorageProperty", m_name, error);
    }

    const std::string m_name;
    const T m_defaultValue;
    const std::shared_ptr<IProperty> m_data;
    mutable std::atomic<bool> m_unreadableReported = false;
};

} // namespace Veltrix::WinUtils::Storage
