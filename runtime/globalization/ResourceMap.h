#pragma once

#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace Runtime {

// The app's string resources: named texts, each in one translation per language.
//
// On disk, under a strings folder (the package's "Assets/Strings"), one folder per
// language named by its tag ("en-US", "pt-BR") holds JSON files of flat objects from
// key to text. A resource name is the file's path below the language folder without
// ".json", then "/", then the key: "Parlora/Resources/Ok" is the key "Ok" of
// "<language>/Parlora/Resources.json".
//
// The map is read once when it is made and never changes; it is safe from any thread.
class ResourceMap {
public:
    struct Candidate {
        std::string Value;
        std::string Language;   // the tag of the translation's folder, as spelled on disk
    };

    // Reads every language folder below `stringsFolder`; a missing folder gives an empty
    // map. A file that is not a JSON object of texts is skipped with a log line.
    explicit ResourceMap(const std::filesystem::path& stringsFolder,
                         std::string defaultLanguage = "en-US");

    // The translation for the first of `languages` that has one: the same tag, else a
    // more general or more specific form of it ("en" for "en-US" and the reverse), else
    // another region of the same language. When none of them has one, the default
    // language's translation, else any. Tags compare without regard to case.
    // nullopt when no language has the resource.
    std::optional<Candidate> Lookup(std::string_view name, const std::vector<std::string>& languages) const;

    // The map of the package ("Assets/Strings" in the package folder), read on first
    // use, unless a test installed another.
    static std::shared_ptr<const ResourceMap> Current();
    // Installs `map` (null: the package's map is read again on next use).
    static void SetCurrent(std::shared_ptr<const ResourceMap> map);

private:
    // name -> (lower-cased language tag -> candidate)
    std::map<std::string, std::map<std::string, Candidate>, std::less<>> m_resources;
    std::string m_defaultLanguage;   // lower-cased
};

} // namespace Runtime
