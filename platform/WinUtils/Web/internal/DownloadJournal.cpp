#include "platform/WinUtils/Web/internal/DownloadJournal.h"

#include "platform/Utils/FileUtils.h"
#include "platform/WinUtils/Log/Logger.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <filesystem>
#include <fstream>

namespace Veltrix::WinUtils::Web::Internal {

std::vector<DownloadJournal::Entry> DownloadJournal::Entries() const
{
    std::lock_guard lock(m_mutex);
    return Read();
}

void DownloadJournal::Add(const Entry& entry)
{
    std::lock_guard lock(m_mutex);
    auto entries = Read();
    // A new download into a file replaces any earlier one into it (which would otherwise be
    // resumed as well at the next start).
    std::erase_if(entries, [&](const Entry& e) { return e.Guid == entry.Guid || e.ResultFile == entry.ResultFile; });
    entries.push_back(entry);
    Write(entries);
}

void DownloadJournal::Remove(const std::string& guid)
{
    std::lock_guard lock(m_mutex);
    auto entries = Read();
    if (std::erase_if(entries, [&](const Entry& e) { return e.Guid == guid; }) > 0)
        Write(entries);
}

std::vector<DownloadJournal::Entry> DownloadJournal::Read() const
{
    std::vector<Entry> entries;
    std::ifstream file(m_file, std::ios::binary);
    if (!file)
        return entries;
    try {
        for (const auto& item : nlohmann::json::parse(file))
            entries.push_back({item.at("Guid").get<std::string>(), item.at("Uri").get<std::string>(),
                               std::filesystem::path(item.at("ResultFile").get<std::string>())});
    } catch (const std::exception& e) {
        Log::Logger::WarnT("BackgroundDownloader", e, "Unreadable download journal {0}", m_file.string());
        entries.clear();
    }
    return entries;
}

void DownloadJournal::Write(const std::vector<Entry>& entries) const
{
    nlohmann::json json = nlohmann::json::array();
    for (const Entry& entry : entries)
        json.push_back({{"Guid", entry.Guid}, {"Uri", entry.Uri}, {"ResultFile", entry.ResultFile.string()}});
    std::filesystem::create_directories(m_file.parent_path());
    // Durable before a download relies on it: a power loss keeps the old list or the new.
    Veltrix::Utils::FileUtils::ReplaceFileContents(m_file, json.dump());
}

} // namespace Veltrix::WinUtils::Web::Internal
