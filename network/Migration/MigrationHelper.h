#pragma once

#include "runtime/settings/SettingValue.h"

#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace Veltrix::Gleamnet::Migration {

// Carries the settings of an older version of the app (its user and device identifiers,
// its push choice, ...) over from its settings file ("__ApplicationSettings" in the local
// folder) into the local settings, once: before this version has stored an identifier.
//
// The old file is a first line of type names separated by NUL characters, then a
// data-contract XML dictionary of keys and typed values. Only a fixed list of value
// types is read (text, 32- and 64-bit integers, booleans, doubles, points in time and
// GUIDs); the type names in the file only select among those, never code. A file that
// names any other type, or holds a value that does not read as its type, is refused whole.
// Every value is copied under its key, replacing what is there; an empty (nil) value is
// skipped.
//
// Blocking file and settings I/O: call it on a pool thread. Nothing in start-up calls it.
class MigrationHelper {
public:
    MigrationHelper() = delete;

    static constexpr std::string_view Tag = "MigrationHelper";
    static constexpr std::string_view AppSettingsFileName = "__ApplicationSettings";

    // A value of the old file: a SettingValue of its type, or none for an xsi:nil value.
    using SettingsData = std::map<std::string, std::optional<Runtime::SettingValue>>;

    // True when values were copied. False without copying when the local settings
    // already hold an identifier or the file is missing. A file that cannot be read is
    // logged and copies nothing (false).
    static bool CheckAndMigrateLocalSettingsData();

    // Reads the old file. Throws Runtime::FormatException when the file is not of that
    // form or names a type outside the list.
    static SettingsData GetApplicationSettingsData(const std::filesystem::path& appSettingsFile);
    static SettingsData ParseApplicationSettingsData(std::string_view content);
};

} // namespace Veltrix::Gleamnet::Migration
