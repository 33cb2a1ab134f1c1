#pragma once

#include "runtime/settings/SettingsContainer.h"

#include <boost/signals2/signal.hpp>

#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace Runtime {

// The app's settings containers, kept in one SQLite database (settings.db in the app
// data folder, see StorageRoots): two root containers, the local and the roaming
// settings, each with typed values and nested containers.
//
// Durability: the database runs in WAL mode with synchronous=FULL, and every write is
// one transaction, committed (the WAL synced to disk) before the call returns. A killed
// process or a power cut therefore keeps every write that returned, and a value is
// never torn: it is there whole or, for a write that had not returned, not at all.
//
// Damage: a file that SQLite cannot read as a database, that fails SQLite's integrity
// check, or that is empty although it was there before the open (SQLite would take it
// for a new database) is kept beside it under a dated name, with its write-ahead log,
// and the store starts afresh; ReplacedDamagedFile() says where the copy went.
//
// One connection per store, guarded by one mutex; statements are prepared once. Keys,
// names and values are always bound parameters, never SQL text.
// Thread-safe: any thread.
class SettingsStore : public std::enable_shared_from_this<SettingsStore> {
public:
    // What an open found damaged and put aside.
    struct Replacement {
        std::filesystem::path damagedCopy;
        std::string reason;
    };

    // Opens (creating when missing) the database file, replacing a damaged one (see the
    // class comment); throws PlatformException when it cannot be opened, or a damaged
    // file cannot be put aside.
    static std::shared_ptr<SettingsStore> Open(const std::filesystem::path& file);

    // The process's store: StorageRoots::SettingsFile(), opened on first use.
    static std::shared_ptr<SettingsStore> Current();
    // Tests install their own store (nullptr: the next Current() opens the default again).
    static void SetCurrent(std::shared_ptr<SettingsStore> store);

    // Only Open() can make the key; use Open().
    class Key {
        friend class SettingsStore;
        Key() = default;
    };
    SettingsStore(Key, std::filesystem::path file, std::optional<Replacement> replaced = std::nullopt);
    ~SettingsStore();
    SettingsStore(const SettingsStore&) = delete;
    SettingsStore& operator=(const SettingsStore&) = delete;

    const std::filesystem::path& File() const { return m_file; }
    // The damaged file this store's open replaced, if it did.
    const std::optional<Replacement>& ReplacedDamagedFile() const { return m_replaced; }
    SettingsContainer LocalSettings();
    SettingsContainer RoamingSettings();
    // Deletes every value and every nested container of both roots, in one transaction.
    void Clear();

    // Raised when the disk refuses a write (full, read-only, failing), with SQLite's
    // reason; the write itself throws as before. On the writing thread, without the lock.
    boost::signals2::signal<void(const std::string& reason)> WriteFailed;

private:
    struct Connection;
    friend class SettingsValues;
    friend class SettingsContainer;

    std::optional<SettingValue> ReadValue(int64_t container, std::string_view key);
    void WriteValue(int64_t container, std::string_view key, const SettingValue& value);
    void WriteValues(int64_t container, const std::vector<std::pair<std::string, SettingValue>>& values);
    bool HasValue(int64_t container, std::string_view key);
    bool RemoveValue(int64_t container, std::string_view key);
    std::vector<std::string> ValueKeys(int64_t container);
    void ClearValues(int64_t container);

    std::optional<int64_t> FindContainer(int64_t parent, std::string_view name);
    int64_t CreateContainer(int64_t parent, std::string_view name);
    void DeleteContainer(int64_t parent, std::string_view name);
    std::vector<std::string> ContainerNames(int64_t parent);

    // Runs `write` on the connection under the lock; a write the disk refused raises
    // WriteFailed once the lock is released, then its failure goes on to the caller.
    template <typename Write>
    auto Writing(Write&& write);

    const std::filesystem::path m_file;
    const std::optional<Replacement> m_replaced;
    std::mutex m_mutex;
    std::unique_ptr<Connection> m_connection;
};

} // namespace Runtime
