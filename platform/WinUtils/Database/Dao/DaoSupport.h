#pragma once

#include "platform/WinUtils/Database/SQLiteConnection.h"
#include "platform/WinUtils/Database/Table.h"

#include <cstdint>
#include <optional>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

namespace Veltrix::WinUtils::Database::Dao {

// A data-access object over the table of row class T (see Table.h for the mapping), whose
// primary key has type K. Every operation takes the open connection first and runs one
// statement with bound values; SQLite errors, and stored values that do not fit the row
// class's members, reach the caller as SQLiteException.
template <typename T, typename K>
class DaoSupport {
public:
    virtual ~DaoSupport() = default;

    // Creates T's table unless it exists. An integer key that may be empty in memory is
    // assigned by the database, always above every key it assigned before.
    static void CreateTable(SQLiteConnection& db)
    {
        std::string columns;
        ForEachColumn([&](const auto& column) {
            using Member = std::remove_cvref_t<decltype(std::declval<T&>().*column.Field)>;
            constexpr std::string_view type = Database::Detail::SqlType<Member>();
            columns += (columns.empty() ? "" : ", ") + Database::Detail::Quoted(column.Name) + " " + std::string(type);
            if (!column.IsPrimaryKey)
                return;
            if (type == "INTEGER" && Database::Detail::IsOptional<Member>::value)
                columns += " PRIMARY KEY AUTOINCREMENT";
            else
                columns += " PRIMARY KEY NOT NULL";
        });
        db.Execute("CREATE TABLE IF NOT EXISTS " + TableName() + " (" + columns + ")");
    }

    int32_t CountAll(SQLiteConnection& db) const
    {
        int32_t count = 0;
        Database::Detail::FromSql(db.ExecuteScalar("SELECT COUNT(*) FROM " + TableName()), count, "COUNT(*)");
        return count;
    }

    // The row whose key is `id`, or none.
    std::optional<T> Load(SQLiteConnection& db, const K& id) const
    {
        const auto rows = db.Query(SelectAll() + " WHERE " + KeyName() + " = ?", {Database::Detail::ToSql(id)});
        if (rows.empty())
            return std::nullopt;
        return ReadRow(rows.front());
    }

    // Every row, in key order.
    std::vector<T> LoadAll(SQLiteConnection& db) const
    {
        std::vector<T> result;
        for (const SqlRow& row : db.Query(SelectAll() + " ORDER BY " + KeyName()))
            result.push_back(ReadRow(row));
        return result;
    }

    // Inserts the row, or replaces the row with the same key; true when a row was written.
    // An empty integer key is assigned by the database and written back into `dto`.
    bool Save(SQLiteConnection& db, T& dto) const
    {
        std::string names;
        std::string placeholders;
        SqlRow values;
        ForEachColumn([&](const auto& column) {
            names += (names.empty() ? "" : ", ") + Database::Detail::Quoted(column.Name);
            placeholders += placeholders.empty() ? "?" : ", ?";
            values.push_back(Database::Detail::ToSql(dto.*column.Field));
        });
        const int changed =
            db.Execute("INSERT OR REPLACE INTO " + TableName() + " (" + names + ") VALUES (" + placeholders + ")", values);
        if (changed > 0)
            TakeAssignedKey(db, dto);
        return changed > 0;
    }

    // True when a row was deleted.
    bool Delete(SQLiteConnection& db, const K& id) const
    {
        return db.Execute("DELETE FROM " + TableName() + " WHERE " + KeyName() + " = ?", {Database::Detail::ToSql(id)}) > 0;
    }

    void DeleteAll(SQLiteConnection& db) const { db.Execute("DELETE FROM " + TableName()); }

private:
    template <typename F>
    static void ForEachColumn(F&& f)
    {
        std::apply([&](const auto&... column) { (f(column), ...); }, T::Table.Columns);
    }

    static std::string TableName() { return Database::Detail::Quoted(T::Table.Name); }

    static std::string KeyName()
    {
        std::string name;
        ForEachColumn([&](const auto& column) {
            if (column.IsPrimaryKey)
                name = Database::Detail::Quoted(column.Name);
        });
        return name;
    }

    static std::string SelectAll()
    {
        std::string names;
        ForEachColumn([&](const auto& column) { names += (names.empty() ? "" : ", ") + Database::Detail::Quoted(column.Name); });
        return "SELECT " + names + " FROM " + TableName();
    }

    static T ReadRow(const SqlRow& values)
    {
        T row{};
        size_t index = 0;
        ForEachColumn([&](const auto& column) {
            Database::Detail::FromSql(values.at(index++), row.*column.Field,
                                      std::string(T::Table.Name) + "." + std::string(column.Name));
        });
        return row;
    }

    static void TakeAssignedKey(SQLiteConnection& db, T& dto)
    {
        ForEachColumn([&](const auto& column) {
            using Member = std::remove_cvref_t<decltype(dto.*column.Field)>;
            if constexpr (Database::Detail::IsOptional<Member>::value) {
                if constexpr (std::is_integral_v<typename Member::value_type>) {
                    if (column.IsPrimaryKey && !(dto.*column.Field))
                        dto.*column.Field = static_cast<typename Member::value_type>(db.LastInsertRowId());
                }
            }
        });
    }
};

} // namespace Veltrix::WinUtils::Database::Dao
