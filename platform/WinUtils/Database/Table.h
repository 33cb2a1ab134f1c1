#pragma once

// The mapping of a row class to its table, written once in the row class as a
// compile-time constant:
//
//     struct Note {
//         std::optional<int32_t> Id;   // empty until the database assigns it
//         std::string Text;
//         static constexpr auto Table = Database::MakeTable("Note",
//             Database::PrimaryKey("Id", &Note::Id), Database::Field("Text", &Note::Text));
//     };
//
// Table and column names are checked while compiling (letters, digits and "_", not
// starting with a digit) and are the only names that reach SQL text; every value goes
// through a bound parameter. Member types: int32_t, int64_t, bool, double, std::string,
// a point in time (std::chrono::system_clock::time_point, stored as INTEGER ticks, see
// Utils::TimeUtils::ToTicks), and std::optional of them for columns that may be NULL.
// An integer primary key that is an empty std::optional when the row is saved is
// assigned by the database.
//
// Reading checks what is stored: a value whose type does not fit the member (text in
// a number, a fraction in an integer, a number beyond the member's range, NULL in a
// member that is not optional) is an SQLiteException (DataTypeMismatch) naming the
// column, never read as 0 or cut down.

#include "platform/WinUtils/Database/SQLiteConnection.h"
#include "platform/WinUtils/Database/SQLiteException.h"
#include "platform/WinUtils/Utils/TimeUtils.h"
#include "runtime/Ascii.h"
#include "runtime/Exceptions.h"

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>

namespace Veltrix::WinUtils::Database {

template <typename Class, typename Member>
struct Column {
    std::string_view Name;
    Member Class::*Field;
    bool IsPrimaryKey = false;
};

template <typename... ColumnTypes>
struct Table {
    std::string_view Name;
    std::tuple<ColumnTypes...> Columns;
};

namespace Detail {

consteval bool IsPlainIdentifier(std::string_view name)
{
    if (name.empty() || Runtime::Ascii::IsDigit(name[0]))
        return false;
    return std::ranges::all_of(name, [](char c) { return Runtime::Ascii::IsAlphaNumeric(c) || c == '_'; });
}

// Throwing in a constant evaluation makes it a compile error with this function's name.
consteval void RequireIdentifier(std::string_view name)
{
    if (!IsPlainIdentifier(name))
        throw "table and column names are letters, digits and '_'";
}

} // namespace Detail

template <typename Class, typename Member>
consteval Column<Class, Member> PrimaryKey(std::string_view name, Member Class::*field)
{
    Detail::RequireIdentifier(name);
    return {name, field, true};
}

template <typename Class, typename Member>
consteval Column<Class, Member> Field(std::string_view name, Member Class::*field)
{
    Detail::RequireIdentifier(name);
    return {name, field, false};
}

template <typename... ColumnTypes>
consteval Table<ColumnTypes...> MakeTable(std::string_view name, ColumnTypes... columns)
{
    Detail::RequireIdentifier(name);
    if ((static_cast<int>(columns.IsPrimaryKey) + ... + 0) != 1)
        throw "a table has exactly one primary key";
    return Table<ColumnTypes...>{name, std::tuple<ColumnTypes...>(columns...)};
}

namespace Detail {

template <typename T>
struct IsOptional : std::false_type {
    using Value = T;
};
template <typename T>
struct IsOptional<std::optional<T>> : std::true_type {
    using Value = T;
};

using DateTime = Utils::TimeUtils::DateTime;

template <typename T>
concept StoredScalar = std::same_as<T, int32_t> || std::same_as<T, int64_t> || std::same_as<T, bool>
                       || std::same_as<T, double> || std::same_as<T, std::string> || std::same_as<T, DateTime>;

template <StoredScalar T>
SqlValue ToSql(const T& value)
{
    if constexpr (std::is_same_v<T, std::string>)
        return value;
    else if constexpr (std::is_same_v<T, double>)
        return value;
    else if constexpr (std::is_same_v<T, DateTime>)
        return Utils::TimeUtils::ToTicks(value);
    else
        return static_cast<int64_t>(value);
}

template <StoredScalar T>
SqlValue ToSql(const std::optional<T>& value)
{
    return value ? ToSql(*value) : SqlValue(nullptr);
}

inline std::string_view StoredTypeName(const SqlValue& value)
{
    constexpr std::string_view names[] = {"NULL", "INTEGER", "REAL", "TEXT"};
    return names[value.index()];
}

[[noreturn]] inline void ThrowMismatch(std::string_view column, const SqlValue& value, std::string_view expected)
{
    throw SQLiteException(SQLiteException::DataTypeMismatch, "column " + std::string(column) + " holds "
                                                                 + std::string(StoredTypeName(value)) + " where "
                                                                 + std::string(expected) + " was expected");
}

// The stored integer when it lies in [low, high].
inline std::optional<int64_t> IntegerIn(const SqlValue& value, int64_t low, int64_t high)
{
    const auto* integer = std::get_if<int64_t>(&value);
    return integer && *integer >= low && *integer <= high ? std::optional(*integer) : std::nullopt;
}

// Reads the stored value of `column` (its name, for the error) into `out`; a value that
// does not fit is an SQLiteException (DataTypeMismatch). A REAL column may hold INTEGER
// values (SQLite stores whole numbers so); no other conversion is made.
template <StoredScalar T>
void FromSql(const SqlValue& value, T& out, std::string_view column)
{
    if constexpr (std::is_same_v<T, std::string>) {
        const auto* text = std::get_if<std::string>(&value);
        if (!text)
            ThrowMismatch(column, value, "TEXT");
        out = *text;
    } else if constexpr (std::is_same_v<T, double>) {
        if (const auto* real = std::get_if<double>(&value))
            out = *real;
        else if (const auto* integer = std::get_if<int64_t>(&value))
            out = static_cast<double>(*integer);
        else
            ThrowMismatch(column, value, "REAL");
    } else if constexpr (std::is_same_v<T, DateTime>) {
        const auto* ticks = std::get_if<int64_t>(&value);
        if (!ticks)
            ThrowMismatch(column, value, "INTEGER ticks");
        try {
            out = Utils::TimeUtils::FromTicks(*ticks);
        } catch (const Runtime::ArgumentOutOfRangeException&) {
            ThrowMismatch(column, value, "ticks within the years 1678 to 2261");
        }
    } else if constexpr (std::is_same_v<T, bool>) {
        const auto flag = IntegerIn(value, 0, 1);
        if (!flag)
            ThrowMismatch(column, value, "INTEGER 0 or 1");
        out = *flag == 1;
    } else {
        const auto integer = IntegerIn(value, std::numeric_limits<T>::min(), std::numeric_limits<T>::max());
        if (!integer)
            ThrowMismatch(column, value, sizeof(T) == 4 ? "INTEGER within 32 bits" : "INTEGER");
        out = static_cast<T>(*integer);
    }
}

// NULL reads as an empty optional; anything else as T does.
template <StoredScalar T>
void FromSql(const SqlValue& value, std::optional<T>& out, std::string_view column)
{
    if (std::holds_alternative<std::nullptr_t>(value)) {
        out.reset();
        return;
    }
    T scalar{};
    FromSql(value, scalar, column);
    out = std::move(scalar);
}

template <typename Member>
constexpr std::string_view SqlType()
{
    using T = typename IsOptional<Member>::Value;
    if constexpr (std::is_same_v<T, std::string>)
        return "TEXT";
    else if constexpr (std::is_same_v<T, double>)
        return "REAL";
    else
        return "INTEGER";
}

inline std::string Quoted(std::string_view identifier)
{
    return "\"" + std::string(identifier) + "\"";
}

} // namespace Detail

} // namespace Veltrix::WinUtils::Database
