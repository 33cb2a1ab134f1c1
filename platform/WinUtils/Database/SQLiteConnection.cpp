/*
 * Wraps one sqlite3 handle. Each call prepares exactly one statement, binds positional values,
 * steps it to the end and finalizes it; failures reported by SQLite become SQLiteException with
 * the extended result code. Execute, Query and ExecuteScalar differ only in what they keep from
 * the rows. Transactions are built from numbered savepoints: Release accepts a name by its shape,
 * and RollbackAll ends the whole transaction.
 */
#include "platform/WinUtils/Database/SQLiteConnection.h"

#include "platform/WinUtils/Database/SQLiteException.h"

#include <sqlite3.h>

#include <memory>

namespace Veltrix::WinUtils::Database {

// SQLiteException's named codes are compared with raw SQLite results elsewhere, so they must equal
// SQLite's own values.
static_assert(SQLiteException::DataTypeMismatch == SQLITE_MISMATCH);
static_assert(SQLiteException::Corrupt == SQLITE_CORRUPT && SQLiteException::NotADatabase == SQLITE_NOTADB);

namespace {

[[noreturn]] void Throw(sqlite3* handle, int result, std::string_view call)
{
    // With a handle, the connection's last error text and extended code are used; without one, as
    // after a failed open, only the generic text for the result code is used.
    const char* message = handle ? sqlite3_errmsg(handle) : sqlite3_errstr(result);
    throw SQLiteException(handle ? sqlite3_extended_errcode(handle) : result, std::string(call) + ": " + message);
}

struct StatementFinalizer {
    void operator()(sqlite3_stmt* statement) const { sqlite3_finalize(statement); }
};
using Statement = std::unique_ptr<sqlite3_stmt, StatementFinalizer>;

void Bind(sqlite3* handle, sqlite3_stmt* statement, int index, const SqlValue& value)
{
    int result = SQLITE_OK;
    if (std::holds_alternative<std::nullptr_t>(value))
        result = sqlite3_bind_null(statement, index);
    else if (const auto* integer = std::get_if<int64_t>(&value))
        result = sqlite3_bind_int64(statement, index, *integer);
    else if (const auto* real = std::get_if<double>(&value))
        result = sqlite3_bind_double(statement, index, *real);
    else {
        const std::string& text = std::get<std::string>(value);
        // SQLITE_TRANSIENT makes SQLite copy the bytes, so the string need not outlive the call;
        // passing the length keeps embedded zero bytes.
        result = sqlite3_bind_text64(statement, index, text.data(), text.size(), SQLITE_TRANSIENT, SQLITE_UTF8);
    }
    if (result != SQLITE_OK)
        Throw(handle, result, "sqlite3_bind");
}

Statement Prepare(sqlite3* handle, std::string_view sql, const SqlRow& args)
{
    sqlite3_stmt* raw = nullptr;
    const char* tail = nullptr;
    const int result = sqlite3_prepare_v2(handle, sql.data(), static_cast<int>(sql.size()), &raw, &tail);
    Statement statement(raw);
    if (result != SQLITE_OK)
        Throw(handle, result, "sqlite3_prepare_v2");
    // Text holding only white space or comments prepares successfully but yields no statement.
    if (!statement)
        throw SQLiteException(SQLITE_MISUSE, "sqlite3_prepare_v2: no statement in the text");
    // One statement per call: a second one after ";" would otherwise be ignored silently.
    if (tail && tail != sql.data() + sql.size() && std::string_view(tail).find_first_not_of(" \t\r\n;") != std::string_view::npos)
        throw SQLiteException(SQLITE_MISUSE, "sqlite3_prepare_v2: more than one statement in the text");
    // The count must match exactly, because SQLite would otherwise bind a missing value as NULL
    // rather than fail. For example, "WHERE Key = ?" with no values is rejected here.
    if (static_cast<int>(args.size()) != sqlite3_bind_parameter_count(statement.get()))
        throw SQLiteException(SQLITE_RANGE, "sqlite3_bind: the statement takes " +
                                                std::to_string(sqlite3_bind_parameter_count(statement.get())) +
                                                " values, " + std::to_string(args.size()) + " given");
    // SQLite numbers parameters from 1.
    for (size_t i = 0; i < args.size(); ++i)
        Bind(handle, statement.get(), static_cast<int>(i + 1), args[i]);
    return statement;
}

SqlValue ColumnValue(sqlite3_stmt* statement, int index)
{
    switch (sqlite3_column_type(statement, index)) {
    case SQLITE_NULL:
        return nullptr;
    case SQLITE_INTEGER:
        return static_cast<int64_t>(sqlite3_column_int64(statement, index));
    case SQLITE_FLOAT:
        return sqlite3_column_double(statement, index);
    // TEXT and BLOB both come back as std::string. The length is read after the text, so it counts
    // the bytes of that text.
    default: {
        const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(statement, index));
        return std::string(text, static_cast<size_t>(sqlite3_column_bytes(statement, index)));
    }
    }
}

// Steps through every row, handing each to onRow.
template <typename OnRow>
void Run(sqlite3* handle, sqlite3_stmt* statement, OnRow&& onRow)
{
    for (;;) {
        const int result = sqlite3_step(statement);
        if (result == SQLITE_DONE)
            return;
        if (result != SQLITE_ROW)
            Throw(handle, result, "sqlite3_step");
        onRow(statement);
    }
}

} // namespace

SQLiteConnection::SQLiteConnection(std::string databasePath) : m_path(std::move(databasePath))
{
    // FULLMUTEX makes SQLite serialise use of the handle across threads.
    const int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_FULLMUTEX;
    const int result = sqlite3_open_v2(m_path.c_str(), &m_handle, flags, nullptr);
    if (result != SQLITE_OK) {
        const std::string message = m_handle ? sqlite3_errmsg(m_handle) : sqlite3_errstr(result);
        // sqlite3_open_v2 may hand back a handle even when it fails, and that handle must still be
        // closed.
        sqlite3_close_v2(m_handle);
        throw SQLiteException(result, "sqlite3_open_v2: " + message + " (" + m_path + ")");
    }
    // With extended codes on, Throw reports the specific kind of error (a particular I/O or
    // constraint failure) rather than only the primary code.
    sqlite3_extended_result_codes(m_handle, 1);
    // Another connection's short lock on the file (a second reader, say) is waited for
    // instead of failing the statement.
    sqlite3_busy_timeout(m_handle, 5000);
}

SQLiteConnection::~SQLiteConnection()
{
    // An open transaction is rolled back by the close.
    sqlite3_close_v2(m_handle);
}

int SQLiteConnection::Execute(std::string_view sql, const SqlRow& args)
{
    const Statement statement = Prepare(m_handle, sql, args);
    Run(m_handle, statement.get(), [](sqlite3_stmt*) {});
    // This is the number of rows changed by the most recent INSERT, UPDATE or DELETE on this
    // connection. DaoSupport treats a positive count as a row written.
    return sqlite3_changes(m_handle);
}

std::vector<SqlRow> SQLiteConnection::Query(std::string_view sql, const SqlRow& args)
{
    const Statement statement = Prepare(m_handle, sql, args);
    std::vector<SqlRow> rows;
    Run(m_handle, statement.get(), [&rows](sqlite3_stmt* current) {
        SqlRow& row = rows.emplace_back();
        const int columns = sqlite3_column_count(current);
        for (int i = 0; i < columns; ++i)
            row.push_back(ColumnValue(current, i));
    });
    return rows;
}

SqlValue SQLiteConnection::ExecuteScalar(std::string_view sql, const SqlRow& args)
{
    const Statement statement = Prepare(m_handle, sql, args);
    SqlValue value = nullptr;
    bool first = true;
    // Only the first column of the first row is kept. Every later row is still stepped, so a later
    // step's error still reaches the caller; with no rows, the result stays null.
    Run(m_handle, statement.get(), [&](sqlite3_stmt* current) {
        if (first && sqlite3_column_count(current) > 0)
            value = ColumnValue(current, 0);
        first = false;
    });
    return value;
}

int64_t SQLiteConnection::LastInsertRowId() const
{
    return sqlite3_last_insert_rowid(m_handle);
}

bool SQLiteConnection::IsInTransaction() const
{
    // SQLite is in autocommit mode exactly when no transaction is open.
    return sqlite3_get_autocommit(m_handle) == 0;
}

std::string SQLiteConnection::SaveTransactionPoint()
{
    // Names are ours alone (a counter), so they can be part of the statement text.
    std::string name = "S" + std::to_string(++m_savepointCount);
    // A SAVEPOINT outside a transaction starts one, and releasing that outermost savepoint commits
    // it.
    Execute("SAVEPOINT " + name);
    return name;
}

void SQLiteConnection::Release(const std::string& savepoint)
{
    // Only names shaped like SaveTransactionPoint's, "S" followed by digits, are pasted into the
    // statement text.
    const bool ours = savepoint.size() > 1 && savepoint[0] == 'S'
                      && savepoint.find_first_not_of("0123456789", 1) == std::string::npos;
    if (!ours)
        throw SQLiteException(SQLITE_MISUSE, "Release: '" + savepoint + "' is not a savepoint of this connection");
    Execute("RELEASE SAVEPOINT " + savepoint);
}

void SQLiteConnection::RollbackAll()
{
    // ROLLBACK with no open transaction is an SQLite error, hence the check.
    if (IsInTransaction())
        Execute("ROLLBACK");
}

} // namespace Veltrix::WinUtils::Database
