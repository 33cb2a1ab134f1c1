#pragma once

#include "tests/support/ScopedEnvironment.h"

#include <QTemporaryDir>

#include <filesystem>
#include <fstream>

namespace TestSupport {

// The desktop's Videos folder (XDG_VIDEOS_DIR in the desktop's user-dirs file, which Qt's
// standard paths read) set to `folder` for the object's life.
class DesktopVideosFolder {
public:
    explicit DesktopVideosFolder(const std::filesystem::path& folder)
    {
        std::ofstream(m_config.filePath("user-dirs.dirs").toStdString()) << "XDG_VIDEOS_DIR=\"" << folder.string() << "\"\n";
        m_environment.Set("XDG_CONFIG_HOME", m_config.path().toStdString());
    }

private:
    QTemporaryDir m_config;
    ScopedEnvironment m_environment;
};

} // namespace TestSupport
