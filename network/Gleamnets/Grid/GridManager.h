#pragma once

#include "network/Promo/Grid/GridOrigin.h"

#include <nlohmann/json.hpp>

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

namespace Veltrix::Gleamnets::Grid {

// The app's reader of the general grid keys: info and gallery links, the music video, the
// age gate switch, the privacy-policy notice, the crash-report address and the sharing
// texts. ParseJson runs whenever a grid is loaded or downloaded (on that pool thread);
// pages read the values from any thread.
//
// A key of the wrong type reads as its default and is logged; so is a privacy-policy
// address that is not absolute; so is a grid without currency packs. Each as one line of
// bad or missing grid data, whose level follows the grid's origin (LogUnusableGridEntry,
// LogMissingGridEntry).
class GridManager {
public:
    using ShareTexts = std::map<std::string, std::string>;

    static constexpr std::string_view Tag = "GridManager";

    static GridManager& Instance();

    using GridOrigin = Gleamnet::Promo::Grid::GridOrigin;

    void ParseJson(const nlohmann::json& json, GridOrigin origin = GridOrigin::Downloaded);
    // The grid as text; a text that is not a JSON object, or is beyond the document
    // limits (checked before it is parsed), is logged and changes nothing.
    void ParseJson(std::string_view json);
    // Hands the grid to the currency packs and the add-on store.
    void SetupAccountData(const nlohmann::json& json, GridOrigin origin = GridOrigin::Downloaded);

    bool FirstInstall() const;
    std::optional<std::string> InfoShopUrl() const;
    std::optional<std::string> InfoWebsiteUrl() const;
    std::optional<std::string> VideoGalleryRedirectUrl() const;
    std::optional<std::string> MusicVideoName() const;
    std::optional<std::string> MusicVideoFullVersionUrl() const;
    std::int32_t PrivacyPolicyVersion() const;
    std::optional<std::string> PrivacyPolicyMessage() const;
    // An absolute address, or none.
    std::optional<std::string> PrivacyPolicyUri() const;
    std::string CrashLogEmailAddress() const;
    // Always true on development builds; otherwise the grid's "ageScreen".
    bool ShouldShowAgeGate() const;

    // The sharing text for `service` under `shareType` (none: "default"), falling back to
    // the "default" entries; none when there is no such text.
    std::optional<std::string> GetShareText(const std::optional<std::string>& shareType,
                                            const std::optional<std::string>& service) const;
    // The texts listed under `name` in "sharingPromoText"; the first entry of an id wins.
    ShareTexts ParseShareText(std::string_view name) const;
    // Adds one {"id", "text"} entry to `dictionary` unless its id is there already.
    static void ParseSharingText(const nlohmann::json& shareText, ShareTexts& dictionary);

private:
    struct Values {
        bool gridEnableAgeGate = false;
        std::shared_ptr<const nlohmann::json> gridJObject;
        bool FirstInstall = false;
        std::optional<std::string> InfoShopUrl;
        std::optional<std::string> InfoWebsiteUrl;
        std::optional<std::string> VideoGalleryRedirectUrl;
        std::optional<std::string> MusicVideoName;
        std::optional<std::string> MusicVideoFullVersionUrl;
        std::int32_t PrivacyPolicyVersion = 0;
        std::optional<std::string> PrivacyPolicyMessage;
        std::optional<std::string> PrivacyPolicyUri;
        std::string CrashLogEmailAddress;
    };

    Values Snapshot() const;

    mutable std::mutex m_mutex;
    Values m_values;
};

} // namespace Veltrix::Gleamnets::Grid
