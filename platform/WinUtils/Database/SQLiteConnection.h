#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

struct sqlite3;

namespace Veltrix::WinUtils::Database {

// A value as SQLite stores it: NULL, INTEGER, REAL or TEXT.
using SqlValue = std::variant<std::nullptr_t, int64_t, double, std::string>;
using SqlRow = std::vector<SqlValue>;

// One open SQLite database file. Statements take their values only as bound parameters
// ("?" in the text, `args` in order); the SQL text itself is the caller's constant.
// Every failure is an SQLiteException.
//
// The connection is opened in serialized mode, so calls from different threads do not
// corrupt it; its owner still runs one unit of work at a time (a savepoint belongs to the
// connection, not to a thread).
class SQLiteConnection {
public:
    // Opens the file for reading and writing, creating it when missing.
    explicit SQLiteConnection(std::string databasePath);
    ~SQLiteConnection();

    SQLiteConnection(const SQLiteConnection&) = delete;
    SQLiteConnection& operator=(const SQLiteConnection&) = delete;

    const std::string& DatabasePath() const { return m_path; }

    // Runs the statement to its end; returns the number of rows it inserted, changed or
    // deleted.
    int Execute(std::string_view sql, const SqlRow& args = {});
    // Every row of the query, each with its columns in select order.
    std::vector<SqlRow> Query(std::string_view sql, const SqlRow& args = {});
    // The first column of the first row; NULL when there is no row.
    SqlValue ExecuteScalar(std::string_view sql, const SqlRow& args = {});
    // The rowid of the last row inserted on this connection.
    int64_t LastInsertRowId() const;

    // Whether a transaction (or savepoint) is open.
    bool IsInTransaction() const;
    // Opens a savepoint with a name unique on this connection, nested in any open one;
    // returns the name for Release.
    std::string SaveTransactionPoint();
    // Releases a savepoint that SaveTransactionPoint opened: its changes join the enclosing transaction, or are
    // committed when it was the outermost.
    void Release(const std::string& savepoint);
    // Rolls back the whole transaction with every savepoint in it; nothing when none is open.
    void RollbackAll();

private:
    sqlite3* m_handle = nullptr;
    std::string m_path;
    uint64_t m_savepointCount = 0;
};

} // namespace Veltrix::WinUtils::Database
