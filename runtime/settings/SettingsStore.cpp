#include "runtime/settings/SettingsStore.h"

#include "runtime/Exceptions.h"
#include "runtime/clock/Clock.h"
#include "runtime/storage/StorageRoots.h"

#include <sqlite3.h>

#include <cmath>
#include <cstring>
#include <ctime>
#include <limits>
#include <system_error>

namespace Runtime {

namespace {

constexpr int64_t LocalRootId = 1;
constexpr int64_t RoamingRootId = 2;

// Containers form a tree under the two roots (parent NULL); deleting one cascades to
// its values and its nested containers. A value's SQL type follows its SettingType:
// INTEGER for the integers, bool and date-time, REAL for double (NULL for NaN, which
// SQLite cannot store), TEXT for text, BLOB for a string array.
constexpr const char* Schema = R"sql(
CREATE TABLE IF NOT EXISTS containers(
    id INTEGER PRIMARY KEY,
    parent INTEGER REFERENCES containers(id) ON DELETE CASCADE,
    name TEXT NOT NULL,
    UNIQUE(parent, name));
CREATE TABLE IF NOT EXISTS setting_values(
    container INTEGER NOT NULL REFERENCES containers(id) ON DELETE CASCADE,
    key TEXT NOT NULL,
    type INTEGER NOT NULL,
    value,
    PRIMARY KEY(container, key)) WITHOUT ROWID;
INSERT OR IGNORE INTO containers(id, parent, name) VALUES(1, NULL, 'Local'), (2, NULL, 'Roaming');
)sql";

// WAL with synchronous=FULL syncs the WAL at every commit, so a write that returned
// survives a killed process and a power cut; NORMAL would survive only the former.
constexpr const char* Pragmas = "PRAGMA journal_mode=WAL; PRAGMA synchronous=FULL; PRAGMA foreign_keys=ON;";

constexpr int BusyTimeoutMs = 5000; // another instance of the app writing at the same moment

// The database file is damaged: the store puts it aside and starts afresh.
class DamagedFileError : public PlatformException {
public:
    explicit DamagedFileError(const std::string& message) : PlatformException(HResults::InvalidData, message) {}
};

// The disk refused a write or a read: full, read-only, gone or failing.
class DiskError : public PlatformException {
public:
    explicit DiskError(const std::string& message) : PlatformException(HResults::Fail, message) {}
};

[[noreturn]] void ThrowSqlite(sqlite3* db, int rc, const char* what)
{
    if (rc == SQLITE_CONSTRAINT_FOREIGNKEY)
        throw InvalidOperationException("The settings container was deleted.");
    const std::string message = std::string("settings store: ") + what + ": " + sqlite3_errmsg(db);
    switch (rc & 0xFF) {
    case SQLITE_CORRUPT:
    case SQLITE_NOTADB: throw DamagedFileError(message);
    case SQLITE_FULL:
    case SQLITE_IOERR:
    case SQLITE_READONLY:
    case SQLITE_CANTOPEN:
    case SQLITE_PERM: throw DiskError(message);
    default: throw PlatformException(HResults::Fail, message);
    }
}

void Exec(sqlite3* db, const char* sql, const char* what)
{
    if (const int rc = sqlite3_exec(db, sql, nullptr, nullptr, nullptr); rc != SQLITE_OK)
        ThrowSqlite(db, rc, what);
}

struct DatabaseCloser {
    void operator()(sqlite3* db) const { sqlite3_close_v2(db); }
};

class Statement {
public:
    Statement(sqlite3* db, const char* sql)
    {
        if (const int rc = sqlite3_prepare_v3(db, sql, -1, SQLITE_PREPARE_PERSISTENT, &m_statement, nullptr); rc != SQLITE_OK)
            ThrowSqlite(db, rc, "prepare");
    }
    ~Statement() { sqlite3_finalize(m_statement); }
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;
    sqlite3_stmt* Get() const { return m_statement; }

private:
    sqlite3_stmt* m_statement = nullptr;
};

// One run of a prepared statement: parameters bound in order, rows stepped through, the
// statement reset for its next use when the run ends. Text is bound without a copy, so
// the caller's text must outlive the run.
class Run {
public:
    Run(sqlite3* db, const Statement& statement, const char* what)
        : m_db(db), m_statement(statement.Get()), m_what(what) {}
    ~Run()
    {
        sqlite3_reset(m_statement);
        sqlite3_clear_bindings(m_statement);
    }
    Run(const Run&) = delete;
    Run& operator=(const Run&) = delete;

    Run& Bind(int64_t value) { return Check(sqlite3_bind_int64(m_statement, ++m_parameter, value)); }
    Run& Bind(double value) { return Check(sqlite3_bind_double(m_statement, ++m_parameter, value)); }
    Run& Bind(std::string_view text)
    {
        // A non-null pointer even for "": a null one would bind NULL.
        return Check(sqlite3_bind_text64(m_statement, ++m_parameter, text.empty() ? "" : text.data(), text.size(), SQLITE_STATIC, SQLITE_UTF8));
    }
    Run& BindBlob(const std::string& bytes)
    {
        return Check(sqlite3_bind_blob64(m_statement, ++m_parameter, bytes.data(), bytes.size(), SQLITE_TRANSIENT));
    }

    // True while there is a row to read.
    bool Step()
    {
        const int rc = sqlite3_step(m_statement);
        if (rc == SQLITE_ROW)
            return true;
        if (rc != SQLITE_DONE)
            ThrowSqlite(m_db, rc, m_what);
        return false;
    }

    int64_t Integer(int column) const { return sqlite3_column_int64(m_statement, column); }
    std::string Text(int column) const
    {
        const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(m_statement, column));
        return text ? std::string(text, static_cast<size_t>(sqlite3_column_bytes(m_statement, column))) : std::string();
    }
    sqlite3_stmt* Raw() const { return m_statement; }

private:
    Run& Check(int rc)
    {
        if (rc != SQLITE_OK)
            ThrowSqlite(m_db, rc, m_what);
        return *this;
    }

    sqlite3* m_db;
    sqlite3_stmt* m_statement;
    const char* m_what;
    int m_parameter = 0;
};

// A transaction of several statements: committed by Commit(), rolled back otherwise.
class Transaction {
public:
    explicit Transaction(sqlite3* db) : m_db(db) { Exec(db, "BEGIN IMMEDIATE", "begin"); }
    ~Transaction()
    {
        if (!m_committed)
            sqlite3_exec(m_db, "ROLLBACK", nullptr, nullptr, nullptr);
    }
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;
    void Commit()
    {
        Exec(m_db, "COMMIT", "commit");
        m_committed = true;
    }

private:
    sqlite3* m_db;
    bool m_committed = false;
};

// A string array as one blob: per string a 4-byte little-endian length, then its bytes.
std::string EncodeStringArray(const SettingValue::StringArray& strings)
{
    std::string bytes;
    for (const auto& s : strings) {
        const auto size = static_cast<uint32_t>(s.size());
        for (int shift = 0; shift < 32; shift += 8)
            bytes += static_cast<char>((size >> shift) & 0xFF);
        bytes += s;
    }
    return bytes;
}

std::optional<SettingValue::StringArray> DecodeStringArray(const unsigned char* bytes, size_t size)
{
    SettingValue::StringArray strings;
    size_t at = 0;
    while (at < size) {
        if (size - at < 4)
            return std::nullopt;
        uint32_t length = 0;
        for (int i = 0; i < 4; ++i)
            length |= static_cast<uint32_t>(bytes[at + i]) << (8 * i);
        at += 4;
        if (size - at < length)
            return std::nullopt;
        strings.emplace_back(reinterpret_cast<const char*>(bytes + at), length);
        at += length;
    }
    return strings;
}

void BindValue(Run& run, const SettingValue& value)
{
    switch (value.Type()) {
    case SettingType::Int32: run.Bind(int64_t {value.As<int32_t>()}); return;
    case SettingType::Int64: run.Bind(value.As<int64_t>()); return;
    case SettingType::Double: run.Bind(value.As<double>()); return;
    case SettingType::Bool: run.Bind(int64_t {value.As<bool>() ? 1 : 0}); return;
    case SettingType::String: run.Bind(std::string_view(value.As<std::string>())); return;
    case SettingType::DateTime: run.Bind(int64_t {value.As<SettingValue::DateTime>().time_since_epoch().count()}); return;
    case SettingType::StringArray: run.BindBlob(EncodeStringArray(value.As<SettingValue::StringArray>())); return;
    }
}

// The stored value of the given type at the column, or nullopt when the row does not
// hold what its type says (written by something else than this store).
std::optional<SettingValue> DecodeValue(const Run& run, int64_t type, int column)
{
    if (type < static_cast<int64_t>(SettingType::Int32) || type > static_cast<int64_t>(SettingType::StringArray))
        return std::nullopt;
    sqlite3_stmt* s = run.Raw();
    const int sqlType = sqlite3_column_type(s, column);
    const bool isInteger = sqlType == SQLITE_INTEGER;
    // Read as an integer only when it is one: a conversion would change the column type.
    const int64_t integer = isInteger ? sqlite3_column_int64(s, column) : 0;
    switch (static_cast<SettingType>(type)) {
    case SettingType::Int32:
        if (isInteger && integer >= std::numeric_limits<int32_t>::min() && integer <= std::numeric_limits<int32_t>::max())
            return SettingValue(static_cast<int32_t>(integer));
        return std::nullopt;
    case SettingType::Int64:
        return isInteger ? std::optional<SettingValue>(integer) : std::nullopt;
    case SettingType::Double:
        if (sqlType == SQLITE_NULL)
            return SettingValue(std::numeric_limits<double>::quiet_NaN());
        return sqlType == SQLITE_FLOAT ? std::optional<SettingValue>(sqlite3_column_double(s, column)) : std::nullopt;
    case SettingType::Bool:
        return isInteger && (integer == 0 || integer == 1) ? std::optional<SettingValue>(integer == 1) : std::nullopt;
    case SettingType::String:
        return sqlType == SQLITE_TEXT ? std::optional<SettingValue>(run.Text(column)) : std::nullopt;
    case SettingType::DateTime:
        return isInteger ? std::optional<SettingValue>(SettingValue::DateTime(std::chrono::milliseconds(integer))) : std::nullopt;
    case SettingType::StringArray: {
        if (sqlType != SQLITE_BLOB)
            return std::nullopt;
        const auto* bytes = static_cast<const unsigned char*>(sqlite3_column_blob(s, column));
        auto strings = DecodeStringArray(bytes, static_cast<size_t>(sqlite3_column_bytes(s, column)));
        return strings ? std::optional<SettingValue>(std::move(*strings)) : std::nullopt;
    }
    }
    return std::nullopt;
}

void CheckContainerName(std::string_view name)
{
    if (name.empty())
        throw ArgumentException("The container name cannot be empty.", "containerName");
}

// An empty file where the database should be: SQLite would take it for a new database,
// though only a damaged one is left empty (SQLite writes its first page at the open).
bool IsEmptyFile(const std::filesystem::path& file)
{
    std::error_code error;
    return std::filesystem::is_regular_file(file, error) && std::filesystem::file_size(file, error) == 0 && !error;
}

// Throws DamagedFileError with SQLite's first finding when the database is not whole.
void CheckIntegrity(sqlite3* db)
{
    const Statement check(db, "PRAGMA integrity_check(1)");
    Run run(db, check, "check integrity");
    const std::string finding = run.Step() ? run.Text(0) : std::string("no answer");
    if (finding != "ok")
        throw DamagedFileError("settings store: integrity check: " + finding);
}

// Whether `name` is taken; PlatformException when the file system cannot tell (the name
// too long, a folder that cannot be searched), before anything was moved.
bool NameTaken(const std::filesystem::path& name)
{
    std::error_code error;
    const bool taken = std::filesystem::exists(name, error);
    if (error)
        throw PlatformException(HResults::Fail, "settings store: cannot look for " + name.string() + ": " + error.message());
    return taken;
}

// "settings-damaged-20240501-120000.db" beside "settings.db" (numbered when taken).
std::filesystem::path DamagedCopyName(const std::filesystem::path& file)
{
    const std::time_t now = std::chrono::system_clock::to_time_t(Clock::Current()->WallTime());
    std::tm local {};
    localtime_r(&now, &local);
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &local);
    const std::string base = (file.parent_path() / file.stem()).string() + "-damaged-" + stamp;
    std::filesystem::path name = base + file.extension().string();
    for (int n = 2; NameTaken(name) || NameTaken(name.string() + "-wal"); ++n)
        name = base + "-" + std::to_string(n) + file.extension().string();
    return name;
}

// Moves the damaged file and its write-ahead log (which would otherwise be replayed into
// the new database) to a dated name beside it; the shared-memory index goes. Returns the
// copy's path; throws PlatformException when the file or its log cannot be moved.
std::filesystem::path KeepDamagedFile(const std::filesystem::path& file)
{
    const std::filesystem::path copy = DamagedCopyName(file);
    const auto move = [](const std::filesystem::path& from, const std::filesystem::path& to) {
        std::error_code error;
        std::filesystem::rename(from, to, error);
        if (error && error != std::errc::no_such_file_or_directory)
            throw PlatformException(HResults::Fail,
                                    "settings store: cannot move the damaged " + from.string() + " aside: " + error.message());
    };
    move(file, copy);
    move(file.string() + "-wal", copy.string() + "-wal");
    std::error_code ignored;
    std::filesystem::remove(file.string() + "-shm", ignored);
    return copy;
}

} // namespace

struct SettingsStore::Connection {
    explicit Connection(const std::filesystem::path& file) : db(OpenDatabase(file)) {}

    // Throws DamagedFileError for a damaged file (see the class comment).
    static sqlite3* OpenDatabase(const std::filesystem::path& file)
    {
        if (IsEmptyFile(file))
            throw DamagedFileError("settings store: " + file.string() + " is empty");
        sqlite3* raw = nullptr;
        const int rc = sqlite3_open_v2(file.c_str(), &raw, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, nullptr);
        std::unique_ptr<sqlite3, DatabaseCloser> guard(raw);
        if (rc != SQLITE_OK)
            throw PlatformException(HResults::Fail, "settings store: cannot open " + file.string() + ": " + (raw ? sqlite3_errmsg(raw) : sqlite3_errstr(rc)));
        sqlite3_extended_result_codes(raw, 1);
        sqlite3_busy_timeout(raw, BusyTimeoutMs);
        Exec(raw, Pragmas, "configure");
        CheckIntegrity(raw);
        Transaction transaction(raw);
        Exec(raw, Schema, "create schema");
        transaction.Commit();
        return guard.release();
    }

    // Declared first, so that the statements are finalised before it is closed.
    std::unique_ptr<sqlite3, DatabaseCloser> db;

    Statement readValue {db.get(), "SELECT type, value FROM setting_values WHERE container = ?1 AND key = ?2"};
    Statement writeValue {db.get(),
                          "INSERT INTO setting_values(container, key, type, value) VALUES(?1, ?2, ?3, ?4) "
                          "ON CONFLICT(container, key) DO UPDATE SET type = excluded.type, value = excluded.value"};
    Statement hasValue {db.get(), "SELECT 1 FROM setting_values WHERE container = ?1 AND key = ?2"};
    Statement removeValue {db.get(), "DELETE FROM setting_values WHERE container = ?1 AND key = ?2"};
    Statement valueKeys {db.get(), "SELECT key FROM setting_values WHERE container = ?1 ORDER BY key"};
    Statement clearValues {db.get(), "DELETE FROM setting_values WHERE container = ?1"};
    Statement findContainer {db.get(), "SELECT id FROM containers WHERE parent = ?1 AND name = ?2"};
    Statement createContainer {db.get(), "INSERT INTO containers(parent, name) VALUES(?1, ?2) ON CONFLICT(parent, name) DO NOTHING RETURNING id"};
    Statement deleteContainer {db.get(), "DELETE FROM containers WHERE parent = ?1 AND name = ?2"};
    Statement containerNames {db.get(), "SELECT name FROM containers WHERE parent = ?1 ORDER BY name"};
};

std::shared_ptr<SettingsStore> SettingsStore::Open(const std::filesystem::path& file)
{
    try {
        return std::make_shared<SettingsStore>(Key {}, file);
    } catch (const DamagedFileError& damage) {
        // The failed open has closed its connection: the file can move.
        Replacement replaced {KeepDamagedFile(file), damage.what()};
        return std::make_shared<SettingsStore>(Key {}, file, std::move(replaced));
    }
}

namespace {

struct CurrentStore {
    std::mutex mutex;
    std::shared_ptr<SettingsStore> store;
    // Held while the store opens. Recursive: an open that fails and that nothing catches
    // ends in the crash report, which asks for the store again on the same thread.
    std::recursive_mutex opening;
};

CurrentStore& TheCurrentStore()
{
    static CurrentStore current;
    return current;
}

} // namespace

std::shared_ptr<SettingsStore> SettingsStore::Current()
{
    auto& current = TheCurrentStore();
    const auto kept = [&current] {
        std::lock_guard lock(current.mutex);
        return current.store;
    };
    if (auto store = kept())
        return store;
    // One thread opens at a time: two connections setting up a new file at once fail each
    // other's switch to the write-ahead log ("disk I/O error"); a thread that waited takes
    // the store the first one opened.
    std::lock_guard opening(current.opening);
    if (auto store = kept())
        return store;
    auto opened = Open(StorageRoots::SettingsFile());
    std::lock_guard lock(current.mutex);
    if (!current.store)   // unless a store was installed meanwhile
        current.store = std::move(opened);
    return current.store;
}

void SettingsStore::SetCurrent(std::shared_ptr<SettingsStore> store)
{
    auto& current = TheCurrentStore();
    std::lock_guard lock(current.mutex);
    current.store = std::move(store);
}

SettingsStore::SettingsStore(Key, std::filesystem::path file, std::optional<Replacement> replaced)
    : m_file(std::move(file)), m_replaced(std::move(replaced)), m_connection(std::make_unique<Connection>(m_file))
{
}

template <typename Write>
auto SettingsStore::Writing(Write&& write)
{
    try {
        std::lock_guard lock(m_mutex);
        return write(m_connection->db.get());
    } catch (const DiskError& e) {
        WriteFailed(e.what());
        throw;
    }
}

SettingsStore::~SettingsStore() = default;

SettingsContainer SettingsStore::LocalSettings() { return SettingsContainer(shared_from_this(), LocalRootId, "Local"); }

SettingsContainer SettingsStore::RoamingSettings() { return SettingsContainer(shared_from_this(), RoamingRootId, "Roaming"); }

void SettingsStore::Clear()
{
    Writing([](sqlite3* db) {
        Transaction transaction(db);
        Exec(db, "DELETE FROM setting_values; DELETE FROM containers WHERE parent IS NOT NULL;", "clear");
        transaction.Commit();
    });
}

std::optional<SettingValue> SettingsStore::ReadValue(int64_t container, std::string_view key)
{
    std::lock_guard lock(m_mutex);
    Run run(m_connection->db.get(), m_connection->readValue, "read value");
    run.Bind(container).Bind(key);
    if (!run.Step())
        return std::nullopt;
    auto value = DecodeValue(run, run.Integer(0), 1);
    if (!value)
        throw FormatException("The setting '" + std::string(key) + "' holds a value that cannot be read.");
    return value;
}

namespace {

void InsertValue(sqlite3* db, const Statement& writeValue, int64_t container, std::string_view key, const SettingValue& value)
{
    Run run(db, writeValue, "write value");
    run.Bind(container).Bind(key).Bind(int64_t {static_cast<int32_t>(value.Type())});
    BindValue(run, value);
    run.Step();
}

} // namespace

void SettingsStore::WriteValue(int64_t container, std::string_view key, const SettingValue& value)
{
    Writing([&](sqlite3* db) { InsertValue(db, m_connection->writeValue, container, key, value); });
}

void SettingsStore::WriteValues(int64_t container, const std::vector<std::pair<std::string, SettingValue>>& values)
{
    Writing([&](sqlite3* db) {
        Transaction transaction(db);
        for (const auto& [key, value] : values)
            InsertValue(db, m_connection->writeValue, container, key, value);
        transaction.Commit();
    });
}

bool SettingsStore::HasValue(int64_t container, std::string_view key)
{
    std::lock_guard lock(m_mutex);
    Run run(m_connection->db.get(), m_connection->hasValue, "find value");
    run.Bind(container).Bind(key);
    return run.Step();
}

bool SettingsStore::RemoveValue(int64_t container, std::string_view key)
{
    return Writing([&](sqlite3* db) {
        Run run(db, m_connection->removeValue, "remove value");
        run.Bind(container).Bind(key);
        run.Step();
        return sqlite3_changes(db) > 0;
    });
}

std::vector<std::string> SettingsStore::ValueKeys(int64_t container)
{
    std::lock_guard lock(m_mutex);
    Run run(m_connection->db.get(), m_connection->valueKeys, "list values");
    run.Bind(container);
    std::vector<std::string> keys;
    while (run.Step())
        keys.push_back(run.Text(0));
    return keys;
}

void SettingsStore::ClearValues(int64_t container)
{
    Writing([&](sqlite3* db) {
        Run run(db, m_connection->clearValues, "clear values");
        run.Bind(container);
        run.Step();
    });
}

std::optional<int64_t> SettingsStore::FindContainer(int64_t parent, std::string_view name)
{
    CheckContainerName(name);
    std::lock_guard lock(m_mutex);
    Run run(m_connection->db.get(), m_connection->findContainer, "find container");
    run.Bind(parent).Bind(name);
    return run.Step() ? std::optional<int64_t>(run.Integer(0)) : std::nullopt;
}

int64_t SettingsStore::CreateContainer(int64_t parent, std::string_view name)
{
    if (auto id = FindContainer(parent, name))
        return *id;
    const auto created = Writing([&](sqlite3* db) -> std::optional<int64_t> {
        Run run(db, m_connection->createContainer, "create container");
        run.Bind(parent).Bind(name);
        if (!run.Step())
            return std::nullopt;
        const int64_t id = run.Integer(0);
        run.Step(); // runs the statement to its end, which commits it
        return id;
    });
    if (created)
        return *created;
    // No row: another instance of the app created it after the look-up above.
    if (auto id = FindContainer(parent, name))
        return *id;
    throw InvalidOperationException("The settings container '" + std::string(name) + "' was deleted while it was created.");
}

void SettingsStore::DeleteContainer(int64_t parent, std::string_view name)
{
    CheckContainerName(name);
    Writing([&](sqlite3* db) {
        Run run(db, m_connection->deleteContainer, "delete container");
        run.Bind(parent).Bind(name);
        run.Step();
    });
}

std::vector<std::string> SettingsStore::ContainerNames(int64_t parent)
{
    std::lock_guard lock(m_mutex);
    Run run(m_connection->db.get(), m_connection->containerNames, "list containers");
    run.Bind(parent);
    std::vector<std::string> names;
    while (run.Step())
        names.push_back(run.Text(0));
    return names;
}

} // namespace Runtime
