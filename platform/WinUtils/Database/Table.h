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
// and std::optional of them for columns that may be NULL. An integer primary key that is
// an empty std::optional when the row is saved is assigned by the database.

#include "platform/WinUtils/Database/SQLiteConnection.h"
#include "runtime/Ascii.h"

#include <algorithm>
#include <cstdint>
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

template <typename T>
concept StoredScalar = std::same_as<T, int32_t> || std::same_as<T, int64_t> || std::same_as<T, bool>
                       || std::same_as<T, double> || std::same_as<T, std::string>;

template <StoredScalar T>
SqlValue ToSql(const T& value)
{
    if constexpr (std::is_same_v<T, std::string>)
        return value;
    else if constexpr (std::is_same_v<T, double>)
        return value;
    else
        return static_cast<int64_t>(value);
}

template <StoredScalar T>
SqlValue ToSql(const std::optional<T>& value)
{
    return value ? ToSql(*value) : SqlValue(nullptr);
}

// NULL reads as the type's default value; numbers convert between INTEGER and REAL.
template <StoredScalar T>
void FromSql(const SqlValue& value, T& out)
{
    if constexpr (std::is_same_v<T, std::string>) {
        const auto* text = std::get_if<std::string>(&value);
        out = text ? *text : std::string();
    } else if (const auto* integer = std::get_if<int64_t>(&value)) {
        out = static_cast<T>(*integer);
    } else if (const auto* real = std::get_if<double>(&value)) {
        out = static_cast<T>(*real);
    } else {
        out = T{};
    }
}

template <StoredScalar T>
void FromSql(const SqlValue& value, std::optional<T>& out)
{
    if (std::holds_alternative<std::nullptr_t>(value)) {
        out.reset();
        return;
    }
    T scalar{};
    FromSql(value, scalar);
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
