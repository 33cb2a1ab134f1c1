#pragma once

#include "platform/WinUtils/Log/FileLogger.h"
#include "platform/WinUtils/StorageManager.h"
#include "runtime/settings/SettingsStore.h"
#include "runtime/storage/StorageRoots.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <sqlite3.h>

#include <filesystem>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

namespace Tests {

// Points the app's data folder, and with it the local settings and the log file, at a
// temporary folder for the life of the object, with a fresh settings database.
class TempSettings {
public:
    TempSettings()
    {
        EXPECT_TRUE(m_dir.isValid());
        Veltrix::WinUtils::Log::FileLogger::Stop();
        Runtime::StorageRoots::SetAppDataFolder(m_dir.path().toStdString());
        Runtime::SettingsStore::SetCurrent(nullptr);
        Veltrix::WinUtils::StorageManager::SetCurrent(nullptr);
    }
    ~TempSettings()
    {
        Veltrix::WinUtils::Log::FileLogger::Stop();
        Runtime::SettingsStore::SetCurrent(nullptr);
        Veltrix::WinUtils::StorageManager::SetCurrent(nullptr);
        Runtime::StorageRoots::SetAppDataFolder({});
    }
    TempSettings(const TempSettings&) = delete;
    TempSettings& operator=(const TempSettings&) = delete;

    // The local settings' values as the store keeps them.
    Runtime::SettingsValues Local() const { return Runtime::SettingsStore::Current()->LocalSettings().Values(); }
    std::optional<Runtime::SettingValue> Stored(const std::string& key) const { return Local().Lookup(key); }

    // Closes the store as the end of a run does; the next use opens the file again.
    void Restart() const { Runtime::SettingsStore::SetCurrent(nullptr); }

    // The lines of the log file written since the start.
    std::vector<std::string> LogLines() const
    {
        std::vector<std::string> lines;
        std::istringstream in(Veltrix::WinUtils::Log::FileLogger::ReadLog());
        for (std::string line; std::getline(in, line);)
            lines.push_back(line);
        return lines;
    }

    // Changes the database behind the store's back, as a damaged file or another program would.
    void Tamper(const std::string& sql) const
    {
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open(Runtime::StorageRoots::SettingsFile().c_str(), &db), SQLITE_OK);
        EXPECT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
        sqlite3_close(db);
    }

private:
    QTemporaryDir m_dir;
};

} // namespace Tests
