#pragma once

#include <filesystem>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace Veltrix::WinUtils::Web::Internal {

// The downloads that have not ended, kept in a JSON file so that a later run finds them
// again. The file is replaced whole and durably on every change (Utils::FileUtils::
// ReplaceFileContents); a file that cannot be read counts as empty. Any thread.
class DownloadJournal {
public:
    struct Entry {
        std::string Guid;
        std::string Uri;
        std::filesystem::path ResultFile;
        // What identifies the version of the file the partial file holds: the strong ETag
        // or the Last-Modified date of the reply it came from; empty when none was sent.
        std::string Validator;
    };

    explicit DownloadJournal(std::filesystem::path file) : m_file(std::move(file)) {}

    std::vector<Entry> Entries() const;
    void Add(const Entry& entry);
    void Remove(const std::string& guid);
    std::optional<Entry> Find(const std::string& guid) const;
    // Records the validator of the entry of that id (none: nothing happens).
    void SetValidator(const std::string& guid, const std::string& validator);

private:
    std::vector<Entry> Read() const;
    void Write(const std::vector<Entry>& entries) const;

    const std::filesystem::path m_file;
    mutable std::mutex m_mutex;
};

} // namespace Veltrix::WinUtils::Web::Internal
