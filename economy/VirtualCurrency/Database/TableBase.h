#pragma once

#include "economy/VirtualCurrency/Database/ITransactional.h"
#include "platform/WinUtils/Storage/IsolatedStorageProperty.h"
#include "platform/WinUtils/Utils/Detail/Nullable.h"

#include <nlohmann/json.hpp>

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace Veltrix::Parlora::VirtualCurrency::Database {

namespace Detail {
// Logs, under the store's tag, that the text under key is not a stored table value.
void ReportUnreadableTable(std::string_view key, const std::exception& error);
} // namespace Detail

// One table of the currency store: a value of type T kept as JSON text under one key of
// the local settings, and its in-memory copy Items.
//
// T is std::vector<U> (a list table) or std::optional<U> (a single-item table, no value
// stored as "null"), with U converting to nlohmann::ordered_json and from nlohmann::json.
//
// Loading: an absent, empty or "null" text stores the default's JSON at once. Text that is
// not JSON of T (torn or edited by hand) is reported and read as the default, and stays
// as it is until the next commit: a damaged value must never stop the app at every start.
//
// Outside a transaction every RequestCommit stores Items at once. Inside one it only marks
// a commit as wanted; Commit stores, Rollback restores the value stored when the
// transaction started, and EndTransaction drops a change that was wanted but not committed.
// A failed write (disk full) leaves Items and the stored value as they were before it.
//
// Not thread-safe: the currency managers use their store from the UI thread.
template <typename T>
class TableBase : public ITransactional {
public:
    using Write = std::pair<std::string, Runtime::SettingValue>;

    TableBase(std::string key, T defaultValue)
        : m_property(std::move(key), std::string()), m_stored(Load(std::move(defaultValue)))
    {
        ReloadItems();
    }

    const std::string& Key() const { return m_property.Name(); }
    const T& Items() const { return m_items; }
    void SetItems(T items) { m_items = std::move(items); }

    // Items become the value last stored; a wanted commit is dropped.
    void ReloadItems()
    {
        m_items = m_stored;
        m_commitRequested = false;
    }

    void RequestCommit()
    {
        if (m_inTransaction)
            m_commitRequested = true;
        else
            Commit();
    }

    void StartTransaction() override
    {
        m_inTransaction = true;
        m_snapshot = m_stored;
        m_hasSnapshot = true;
    }

    void EndTransaction() override
    {
        if (m_commitRequested && m_inTransaction && m_hasSnapshot) {
            StoreSnapshot();
            m_commitRequested = false;
        }
        m_inTransaction = false;
        m_hasSnapshot = false;
    }

    void Commit() override
    {
        try {
            m_property.Data()->SetItems({PendingWrite()});
        } catch (...) {
            ReloadItems();
            throw;
        }
        Committed();
    }

    void Rollback() override
    {
        if (m_inTransaction && m_hasSnapshot)
            StoreSnapshot();
    }

    // For a store that commits several tables in one write: what Commit would write, and
    // the bookkeeping once that write has succeeded (or ReloadItems when it failed).
    Write PendingWrite() const { return {Key(), Serialize(m_items)}; }
    void Committed()
    {
        m_stored = m_items;
        m_commitRequested = false;
    }
    // The local settings the table is stored in.
    const std::shared_ptr<WinUtils::Storage::IProperty>& Data() const { return m_property.Data(); }

private:
    static std::string Serialize(const T& value)
    {
        if constexpr (WinUtils::Utils::Detail::IsOptional<T>::value)
            return value ? nlohmann::ordered_json(*value).dump() : std::string("null");
        else
            return nlohmann::ordered_json(value).dump();
    }

    static T Deserialize(const std::string& text)
    {
        if constexpr (WinUtils::Utils::Detail::IsOptional<T>::value)
            return nlohmann::json::parse(text).template get<typename T::value_type>();
        else
            return nlohmann::json::parse(text).template get<T>();
    }

    T Load(T defaultValue)
    {
        const std::string text = m_property.Value();
        if (text.empty() || text == "null") {
            m_property.SetValue(Serialize(defaultValue));
            return defaultValue;
        }
        try {
            return Deserialize(text);
        } catch (const std::exception& e) {
            // The parser's errors and the records' own (a member of the wrong type).
            Detail::ReportUnreadableTable(Key(), e);
        }
        return defaultValue;
    }

    void StoreSnapshot()
    {
        m_property.SetValue(Serialize(m_snapshot));
        m_stored = m_snapshot;
        ReloadItems();
    }

    WinUtils::Storage::IsolatedStorageProperty<std::string> m_property;
    bool m_inTransaction = false;
    bool m_commitRequested = false;
    bool m_hasSnapshot = false;
    T m_stored;
    T m_snapshot{};
    T m_items{};
};

} // namespace Veltrix::Parlora::VirtualCurrency::Database
