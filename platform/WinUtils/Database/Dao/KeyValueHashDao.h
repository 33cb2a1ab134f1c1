#pragma once

#include "platform/WinUtils/Database/Dao/DaoSupport.h"
#include "platform/WinUtils/Database/Model/KeyValueHashDto.h"
#include "platform/WinUtils/Utils/CryptoUtils.h"
#include "platform/WinUtils/Utils/StringUtils.h"

#include <concepts>
#include <optional>
#include <string>
#include <utility>

namespace Veltrix::WinUtils::Database::Dao {

// Text values under text keys, each stored with the SHA-1 of the value followed by a
// suffix, so that a value changed outside Put is noticed on Load.
template <typename T = Model::KeyValueHashDto>
    requires std::derived_from<T, Model::KeyValueHashDto>
class KeyValueHashDao : public DaoSupport<T, std::string> {
public:
    explicit KeyValueHashDao(std::string hashSuffix) : m_hashSuffix(std::move(hashSuffix)) {}

    // None for a missing, empty or white-space value; else SHA-1 of value + suffix.
    std::optional<std::string> CreateHash(const std::optional<std::string>& value) const
    {
        if (!value || !Utils::StringUtils::HasText(*value))
            return std::nullopt;
        return Utils::CryptoUtils::Sha1(*value + m_hashSuffix);
    }

    bool Put(SQLiteConnection& db, const std::string& key, const std::optional<std::string>& value)
    {
        T row{};
        row.Key = key;
        row.Value = value;
        row.Hash = CreateHash(value);
        return this->Save(db, row);
    }

    using DaoSupport<T, std::string>::Load;

    // The row under `key` (none when there is none) and, when checkHash, whether its hash
    // matches: a missing, empty or white-space value always does.
    std::optional<std::pair<T, std::optional<bool>>> Load(SQLiteConnection& db, const std::string& key, bool checkHash) const
    {
        std::optional<T> row = Load(db, key);
        if (!row)
            return std::nullopt;
        std::optional<bool> valid;
        if (checkHash)
            valid = !row->Value || !Utils::StringUtils::HasText(*row->Value) || CreateHash(row->Value) == row->Hash;
        return std::pair<T, std::optional<bool>>(std::move(*row), valid);
    }

private:
    std::string m_hashSuffix;
};

} // namespace Veltrix::WinUtils::Database::Dao
