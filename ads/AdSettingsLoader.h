#pragma once

#include "ads/AdSettings.h"
#include "platform/WinUtils/IStorageManager.h"

#include <QCoro/QCoroTask>
#include <nlohmann/json_fwd.hpp>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

namespace Veltrix::Ads {

// Reads, merges and writes "AdSettings.xml". The package's copy (at the top of the
// install folder) is the default; the local folder's copy overrides it and receives what
// the grid and the interstitial manager change.
//
// Loads and saves of the file are serialised across the process, and Update runs a
// load, a change and a save as one step, so two read-change-write sequences never lose
// each other's change. Saves replace the file atomically: a crash leaves the old file or
// the new one.
//
// The blocking forms (Load, Save, Update) run on any thread but the UI thread's event
// loop should not wait for them; the ...Settings/...Json forms run them on the pool and
// complete on the UI thread.
class AdSettingsLoader {
public:
    static constexpr std::string_view Tag = "AdSettingsLoader";
    static constexpr std::string_view SETTINGS_FILE_NAME = "AdSettings.xml";
    static constexpr std::string_view FormatErrorMessage = "Config file was not in the expected format or not found";
    // Namespaces the root declares, and the one of the interstitial provider's children.
    static constexpr std::string_view XsiNamespace = "http://www.w3.org/2001/XMLSchema-instance";
    static constexpr std::string_view XsdNamespace = "http://www.w3.org/2001/XMLSchema";
    static constexpr std::string_view InterstitialsNamespace = "Veltrix.WP8.Ads.Interstitials";

    // `storage` null: the process's storage manager.
    explicit AdSettingsLoader(std::shared_ptr<WinUtils::IStorageManager> storage = nullptr);

    // The document's text: an XML declaration naming UTF-16 (the text itself is UTF-8
    // when stored) and the settings indented by two blanks. Throws
    // Runtime::InvalidOperationException for a provider of a class the document has no
    // element for.
    static std::string Serialize(const AdSettings& settings);
    // Throws Runtime::FormatException (FormatErrorMessage) when the text is not such a
    // document.
    static std::shared_ptr<AdSettings> Deserialize(std::string_view input);
    // Merges the grid's ad keys into `settings` (each key on its own; a key of the wrong
    // kind is logged and skipped).
    static void MergeGrid(AdSettings& settings, const nlohmann::json& gridData);

    // The local copy when it reads, else the package's, else none. Failures are logged.
    std::shared_ptr<AdSettings> Load() const;
    // Throws on a write failure (the old file then stays).
    void Save(const AdSettings& settings) const;
    // Loads, lets `change` change the settings, saves them, and returns them; none (and
    // nothing saved) when no settings file reads.
    std::shared_ptr<AdSettings> Update(const std::function<void(AdSettings&)>& change) const;

    QCoro::Task<std::shared_ptr<AdSettings>> LoadLocalSettings() const;
    QCoro::Task<> SaveLocalSettings(std::shared_ptr<const AdSettings> settings) const;
    // The stored settings with the grid's keys merged in and saved; none (nothing saved)
    // when no settings file reads or the grid is null.
    QCoro::Task<std::shared_ptr<AdSettings>> GetSettingsFromJson(std::shared_ptr<const nlohmann::json> gridData) const;

    std::shared_ptr<WinUtils::IStorageManager> Storage() const { return m_storage; }

private:
    std::shared_ptr<AdSettings> LoadUnlocked() const;
    static std::shared_ptr<AdSettings> ReadFile(const std::filesystem::path& file);

    std::shared_ptr<WinUtils::IStorageManager> m_storage;
};

} // namespace Veltrix::Ads
