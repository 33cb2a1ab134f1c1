#pragma once

#include "runtime/diagnostics/ExceptionTrace.h"

#include <stdexcept>
#include <string>

namespace Veltrix::WinUtils::Database {

// A failed SQLite call: the call, SQLite's message, and its (extended) result code.
class SQLiteException : public std::runtime_error, public Runtime::ExceptionTrace {
public:
    // SQLite's code for a value of the wrong type (SQLITE_MISMATCH), also used when a
    // stored value does not fit the member it is read into.
    static constexpr int DataTypeMismatch = 20;
    // SQLite's codes for a damaged file (SQLITE_CORRUPT) and for one that is no database
    // at all (SQLITE_NOTADB); ResultCode may carry them extended (IsDamagedFile tells).
    static constexpr int Corrupt = 11;
    static constexpr int NotADatabase = 26;

    SQLiteException(int resultCode, const std::string& message) : std::runtime_error(message), m_resultCode(resultCode) {}
    int ResultCode() const noexcept { return m_resultCode; }
    bool IsDamagedFile() const noexcept
    {
        const int primary = m_resultCode & 0xff;
        return primary == Corrupt || primary == NotADatabase;
    }

private:
    int m_resultCode;
};

} // namespace Veltrix::WinUtils::Database
