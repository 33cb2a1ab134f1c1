#pragma once

#include <cstdint>
#include <optional>

namespace Veltrix::WinUtils::Database::Model {

// The base of rows keyed by an integer that the database assigns: Id stays empty until
// the row is first saved. A row class deriving from it maps Id as its primary key.
struct IdentityDto {
    std::optional<int32_t> Id;
};

} // namespace Veltrix::WinUtils::Database::Model
