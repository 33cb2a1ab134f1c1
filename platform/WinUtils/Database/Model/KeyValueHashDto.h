#pragma once

#include "platform/WinUtils/Database/Table.h"

#include <optional>
#include <string>

namespace Veltrix::WinUtils::Database::Model {

// A text value under a text key, with the hash that KeyValueHashDao checks it against.
struct KeyValueHashDto {
    std::string Key;
    std::optional<std::string> Value;
    std::optional<std::string> Hash;

    // "[KeyValueHashDto: Key=..., Value=..., Hash=...]"; a missing value prints empty.
    std::string ToString() const;

    static constexpr auto Table = MakeTable("KeyValueHashDto", PrimaryKey("Key", &KeyValueHashDto::Key),
                                            Field("Value", &KeyValueHashDto::Value),
                                            Field("Hash", &KeyValueHashDto::Hash));
};

} // namespace Veltrix::WinUtils::Database::Model
