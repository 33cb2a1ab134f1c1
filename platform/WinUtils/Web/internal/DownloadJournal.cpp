/*
 * Keeps the list of downloads, each a guid, a source address, a result file and an optional
 * validator, in a JSON file that every call reads afresh. Every public method takes the mutex,
 * reads the whole file, changes the list and writes it whole again, so callers on different
 * threads see each other's changes in order. A missing or unreadable file reads as an empty list,
 * and the methods that change nothing skip the write.
 */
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
    Entry added = entry;
    for (const Entry& earlier : entries) {
        // The partial file it left is continued: it stays tied to the version it holds.
        if (added.Validator.empty() && earlier.ResultFile == entry.ResultFile && earlier.Uri == entry.Uri)
            added.Validator = earlier.Validator;
    }
    // Keeps at most one entry per guid and per file: with A into x and B into y, adding C into x
    // leaves B and C.
    std::erase_if(entries, [&](const Entry& e) { return e.Guid == entry.Guid || e.ResultFile == entry.ResultFile; });
    entries.push_back(std::move(added));
    Write(entries);
}

void DownloadJournal::Remove(const std::string& guid)
{
    std::lock_guard lock(m_mutex);
    auto entries = Read();
    // The file is rewritten only when an entry was actually removed.
    if (std::erase_if(entries, [&](const Entry& e) { return e.Guid == guid; }) > 0)
        Write(entries);
}

std::optional<DownloadJournal::Entry> DownloadJournal::Find(const std::string& guid) const
{
    std::lock_guard lock(m_mutex);
    // Read returns a temporary that lives for the whole loop, so the match can be moved out.
    for (Entry& entry : Read()) {
        if (entry.Guid == guid)
            return std::move(entry);
    }
    return std::nullopt;
}

void DownloadJournal::SetValidator(const std::string& guid, const std::string& validator)
{
    std::lock_guard lock(m_mutex);
    auto entries = Read();
    const auto found = std::ranges::find(entries, guid, &Entry::Guid);
    // An unknown guid or an unchanged validator writes nothing.
    if (found == entries.end() || found->Validator == validator)
        return;
    found->Validator = validator;
    Write(entries);
}

std::vector<DownloadJournal::Entry> DownloadJournal::Read() const
{
    std::vector<Entry> entries;
    std::ifstream file(m_file, std::ios::binary);
    if (!file)
        return entries;
    try {
        // An item without Guid, Uri or ResultFile makes at() throw, and the whole list is then
        // dropped; Validator may be absent.
        for (const auto& item : nlohmann::json::parse(file))
            entries.push_back({item.at("Guid").get<std::string>(), item.at("Uri").get<std::string>(),
                               std::filesystem::path(item.at("ResultFile").get<std::string>()),
                               item.value("Validator", std::string())});
    } catch (const std::exception& e) {
        Log::Logger::WarnT("BackgroundDownloader", e, "Unreadable download journal {0}", m_file.string());
        entries.clear();
    }
    return entries;
}

void DownloadJournal::Write(const std::vector<Entry>& entries) const
{
    nlohmann::json json = nlohmann::json::array();
    for (const Entry& entry : entries) {
        json.push_back({{"Guid", entry.Guid}, {"Uri", entry.Uri}, {"ResultFile", entry.ResultFile.string()}});
        // An empty validator is left out, which Read turns back into an empty one.
        if (!entry.Validator.empty())
            json.back()["Validator"] = entry.Validator;
    }
    std::filesystem::create_directories(m_file.parent_path());
    // Durable before a download relies on it: a power loss keeps the old list or the new.
    Veltrix::Utils::FileUtils::ReplaceFileContents(m_file, json.dump());
}

} // namespace Veltrix::WinUtils::Web::Internal
