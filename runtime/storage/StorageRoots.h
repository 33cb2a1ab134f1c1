#pragma once

#include <filesystem>

namespace Runtime {

// The app's storage roots on disk.
//
// App data folder: $MIMBLET_DATA_DIR when set (the folder itself, not a parent), else
// $XDG_DATA_HOME/mimblet when XDG_DATA_HOME is an absolute path, else
// $HOME/.local/share/mimblet. It holds:
//   LocalState/    the local folder (logs, caches, downloads, databases)
//   TempState/     the temporary folder, only when the data folder was chosen (the
//                  variable or the setter); otherwise it is $XDG_CACHE_HOME/mimblet/TempState
//                  (or $HOME/.cache/mimblet/TempState)
//   RoamingState/  the roaming folder (nothing roams on this platform; kept apart only
//                  so that code written for the three localities keeps them apart)
//   settings.db    the settings containers (SettingsStore)
// Package folder: $MIMBLET_PACKAGE_DIR when set, else the folder of the running
// executable; it holds Assets/ and the markup, and is only read.
//
// The data folders are created when asked for (a missing one is made again), readable by
// the user alone (0700): they hold the settings, sign-in tokens and capability addresses.
// Missing parents of them that are not the app's own get the default mode. A relative
// override is taken relative to the current folder at the time of the call.
// Thread-safe; tests point the roots at folders of their own with the setters.
class StorageRoots {
public:
    static std::filesystem::path AppDataFolder();
    static std::filesystem::path LocalFolder();
    static std::filesystem::path TemporaryFolder();
    static std::filesystem::path RoamingFolder();
    // The settings database file (its folder is created, the file is not).
    static std::filesystem::path SettingsFile();
    static std::filesystem::path PackageFolder();

    // Creates the data folders (local, temporary, roaming, the app data folder and the
    // app's cache folder) and takes the group's and others' rights off each, also off
    // folders an older version made with wider ones. Throws Runtime::PlatformException
    // when one cannot be made or changed.
    static void RestrictFolders();

    // An empty path returns to the environment's choice.
    static void SetAppDataFolder(std::filesystem::path folder);
    static void SetPackageFolder(std::filesystem::path folder);
};

} // namespace Runtime
