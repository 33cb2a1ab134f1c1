#pragma once

#include "platform/Utils/FileUtils.h"
#include "platform/WinUtils/Log/Logger.h"
#include "runtime/Exceptions.h"
#include "runtime/storage/StorageAddress.h"
#include "runtime/storage/StorageRoots.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace Veltrix::Utils {

// A list of T kept in one JSON file (an array) in the local folder. T converts to and
// from JSON through nlohmann's to_json/from_json. Each commit replaces the whole file
// atomically (FileUtils::ReplaceFileContents): a crash leaves the list of the last commit
// or of the one before, never a torn file. A file that cannot be read as a list of T is
// logged and the list starts empty. One thread at a time.
template <typename T>
class JSONFileStorage {
public:
    static constexpr std::string_view Tag = "JSONFileStorage";

    // filename: a file name or "/"-separated path below the local folder.
    explicit JSONFileStorage(std::string filename)
        : filename(std::move(filename)), path(Runtime::StorageAddress::Combine(Runtime::StorageRoots::LocalFolder(), this->filename))
    {
        Load();
    }

    void CommitChanges() { FileUtils::ReplaceFileContents(path, nlohmann::json(items).dump()); }
    // Empties the list and commits.
    void Clear()
    {
        items.clear();
        CommitChanges();
    }

    size_t Count() const { return items.size(); }
    const T& operator[](size_t index) const { return items.at(index); }
    void Set(size_t index, T item, bool commit = true)
    {
        items.at(index) = std::move(item);
        Committed(commit);
    }
    void Add(T item, bool commit = true)
    {
        items.push_back(std::move(item));
        Committed(commit);
    }
    void Insert(size_t index, T item, bool commit = true)
    {
        if (index > items.size())
            throw Runtime::ArgumentOutOfRangeException("index");
        items.insert(items.begin() + static_cast<std::ptrdiff_t>(index), std::move(item));
        Committed(commit);
    }
    void RemoveAt(size_t index, bool commit = true)
    {
        if (index >= items.size())
            throw Runtime::ArgumentOutOfRangeException("index");
        items.erase(items.begin() + static_cast<std::ptrdiff_t>(index));
        Committed(commit);
    }
    // Removes the first equal item; false when there is none.
    bool Remove(const T& item, bool commit = true)
    {
        const auto found = std::find(items.begin(), items.end(), item);
        if (found == items.end())
            return false;
        items.erase(found);
        Committed(commit);
        return true;
    }
    bool Contains(const T& item) const { return std::find(items.begin(), items.end(), item) != items.end(); }
    // -1 when absent.
    int IndexOf(const T& item) const
    {
        const auto found = std::find(items.begin(), items.end(), item);
        return found == items.end() ? -1 : static_cast<int>(found - items.begin());
    }
    void CopyTo(std::vector<T>& array, size_t arrayIndex) const
    {
        if (arrayIndex > array.size() || array.size() - arrayIndex < items.size())
            throw Runtime::ArgumentException("Destination array is not long enough.", "array");
        std::copy(items.begin(), items.end(), array.begin() + static_cast<std::ptrdiff_t>(arrayIndex));
    }
    auto begin() const { return items.begin(); }
    auto end() const { return items.end(); }

private:
    void Committed(bool commit)
    {
        if (commit)
            CommitChanges();
    }

    void Load()
    {
        std::ifstream in(path, std::ios::binary);
        if (!in)
            return;
        const std::string text(std::istreambuf_iterator<char>(in), {});
        try {
            items = nlohmann::json::parse(text).get<std::vector<T>>();
        } catch (const std::exception& e) {
            WinUtils::Log::Logger::ErrorT(Tag, e, "{0} is not a list; starting empty", filename);
        }
    }

    const std::string filename;
    const std::filesystem::path path;
    std::vector<T> items;
};

} // namespace Veltrix::Utils
