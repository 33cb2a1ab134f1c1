#pragma once

#include <cstdint>

namespace Veltrix::WinUtils::Storage {

// What creating an item does when its name is taken.
enum class CreationCollisionOption : int32_t {
    GenerateUniqueName = 0, // "name (2).ext", "name (3).ext", ...
    ReplaceExisting = 1,
    FailIfExists = 2,
    OpenIfExists = 3,
};

// What renaming or moving an item does when the new name is taken.
enum class NameCollisionOption : int32_t {
    GenerateUniqueName = 0,
    ReplaceExisting = 1,
    FailIfExists = 2,
};

enum class FileAccess : int32_t {
    Read = 0,
    ReadAndWrite = 1,
};

enum class ExistenceCheck : int32_t {
    NotFound = 0,
    FileExists = 1,
    FolderExists = 2,
};

} // namespace Veltrix::WinUtils::Storage
