/*
 * Turns a grid document into a snapshot of values that other code reads. The text overload checks
 * size limits and parses; the object overload reads each key with type-tolerant defaults, swaps
 * the new Values in under the mutex, then hands the grid to the pack manager and the store
 * inventory. Readers copy the snapshot under the same mutex, so each copy comes whole from a
 * single grid. Share texts are looked up on demand in the kept grid document, falling back from
 * the requested type and service to "default".
 */
#include "network/Gleamnets/Grid/GridManager.h"

#include "economy/Addons/StoreInventory.h"
#include "economy/VirtualCurrency/IapPackManager.h"
#include "network/Utils/JsonUtils.h"
#include "platform/Core/AppConfiguration.h"
#include "platform/Parlora/ParloraSettings.h"
#include "platform/Utils/JsonExtensions.h"
#include "platform/WinUtils/Log/Logger.h"

#include <QUrl>

namespace Veltrix::Gleamnets::Grid {

using Veltrix::Utils::JsonExtensions;
using WinUtils::Log::Logger;

namespace {

using Gleamnet::Promo::Grid::LogMissingGridEntry;
using Gleamnet::Promo::Grid::LogUnusableGridData;
using Gleamnet::Promo::Grid::LogUnusableGridEntry;

// The value at `path`, or `defaultValue` when it is absent or of another type (logged).
template <typename T>
T Read(const nlohmann::json& grid, GridManager::GridOrigin origin, std::string_view path, T defaultValue = T{})
{
    // A missing key gives defaultValue; a key of the wrong type throws, is logged with the grid's
    // origin, and yields T{}.
    try {
        return JsonExtensions::ParseProperty<T>(grid, path, std::move(defaultValue));
    } catch (const std::exception&) {
        LogUnusableGridEntry(GridManager::Tag, origin, "\"" + std::string(path) + "\"", "has an unexpected type",
                             "its default is used");
        return T{};
    }
}

std::optional<std::string> AbsoluteUri(const std::optional<std::string>& text, GridManager::GridOrigin origin)
{
    // An absent or empty address means no link and is not logged.
    if (!text || text->empty())
        return std::nullopt;
    const QUrl url(QString::fromStdString(*text), QUrl::StrictMode);
    // Strict mode rejects malformed text; a relative value such as "privacy.html" parses as valid
    // but has no scheme, so it is dropped too.
    if (!url.isValid() || url.isRelative()) {
        LogUnusableGridEntry(GridManager::Tag, origin, "the privacy notice's address (\"nUB.u\")", "is not an absolute address",
                             "the notice shows no link");
        return std::nullopt;
    }
    return text;
}

} // namespace

GridManager& GridManager::Instance()
{
    // A function-local static is constructed once, on the first call, and that construction is
    // thread-safe.
    static GridManager instance;
    return instance;
}

void GridManager::ParseJson(std::string_view json)
{
    // CheckLimits returns a description of the exceeded limit, or nothing; oversized text is
    // rejected before any parsing.
    if (const auto beyond = Gleamnet::Utils::JsonUtils::CheckLimits(json)) {
        LogUnusableGridData(Tag, GridOrigin::Downloaded, "it is beyond what a grid can be (" + *beyond + ")");
        return;
    }
    // With exceptions off, unparsable text becomes a discarded value, which is not an object and
    // so takes the branch below.
    const nlohmann::json grid = nlohmann::json::parse(json, nullptr, false);
    if (!grid.is_object()) {
        LogUnusableGridData(Tag, GridOrigin::Downloaded, "it is not a JSON object");
        return;
    }
    ParseJson(grid);
}

void GridManager::ParseJson(const nlohmann::json& json, GridOrigin origin)
{
    // Built outside the lock so readers wait only for the swap.
    Values values;
    values.gridJObject = std::make_shared<const nlohmann::json>(json);
    values.FirstInstall = Read<bool>(json, origin, "firstInstall");
    values.InfoShopUrl = Read<std::optional<std::string>>(json, origin, "infoShopUrl");
    values.InfoWebsiteUrl = Read<std::optional<std::string>>(json, origin, "infoWebsiteUrl");
    values.VideoGalleryRedirectUrl = Read<std::optional<std::string>>(json, origin, "videoGalleryRedirectUrl");
    values.MusicVideoName = Read<std::optional<std::string>>(json, origin, "musicVideoName");
    values.MusicVideoFullVersionUrl = Read<std::optional<std::string>>(json, origin, "musicVideoFullVersionUrl");
    values.gridEnableAgeGate = Read<bool>(json, origin, "ageScreen");
    values.CrashLogEmailAddress = Read<std::string>(json, origin, "sendCrashReport");
    values.PrivacyPolicyVersion = Read<std::int32_t>(json, origin, "nUB.id");
    values.PrivacyPolicyMessage = Read<std::optional<std::string>>(json, origin, "nUB.t");
    values.PrivacyPolicyUri = AbsoluteUri(Read<std::optional<std::string>>(json, origin, "nUB.u"), origin);
    // Copied before values is moved into m_values.
    const std::string email = values.CrashLogEmailAddress;
    {
        std::lock_guard lock(m_mutex);
        m_values = std::move(values);
    }
    // An empty or missing address leaves the logger's earlier address in place.
    if (!email.empty())
        Logger::SetEmailAddress(email);
    // Runs after the swap and outside the lock, so grid readers are not blocked while packs and
    // inventory are set up.
    SetupAccountData(json, origin);
}

void GridManager::SetupAccountData(const nlohmann::json& json, GridOrigin origin)
{
    // Said here, where the grid's origin is known; the pack manager says only what is wrong
    // inside a list. A null is no list at all, as for the other keys.
    constexpr std::string_view noPacks = "no currency pack is given or sold";
    // A grid that is not an object is treated as lacking the key.
    const auto packs = json.is_object() ? json.find("iapuPacks") : json.end();
    if (packs == json.end() || packs->is_null())
        LogMissingGridEntry(Tag, origin, "iapuPacks list", noPacks);
    else if (!packs->is_array())
        LogUnusableGridEntry(Tag, origin, "\"iapuPacks\"", "is not a list", noPacks);
    // Called even when the list is missing or malformed; the log level for unusable entries
    // follows the grid's origin.
    Parlora::VirtualCurrency::IapPackManager::Instance().Setup(json, Gleamnet::Promo::Grid::UnusableGridEntryLevel(origin));
    auto& inventory = Parlora::Addons::StoreInventory::Instance();
    // A configured size of zero or below keeps the inventory's current icon size.
    if (const std::int32_t iconSize = Core::AppConfiguration::AddonIconSize(); iconSize > 0)
        inventory.SetIconSize(iconSize);
    inventory.Setup(json);
}

GridManager::Values GridManager::Snapshot() const
{
    // Copies the whole Values, so every accessor below takes its own copy; two calls may see
    // different grids if one is applied between them.
    std::lock_guard lock(m_mutex);
    return m_values;
}

bool GridManager::FirstInstall() const { return Snapshot().FirstInstall; }
std::optional<std::string> GridManager::InfoShopUrl() const { return Snapshot().InfoShopUrl; }
std::optional<std::string> GridManager::InfoWebsiteUrl() const { return Snapshot().InfoWebsiteUrl; }
std::optional<std::string> GridManager::VideoGalleryRedirectUrl() const { return Snapshot().VideoGalleryRedirectUrl; }
std::optional<std::string> GridManager::MusicVideoName() const { return Snapshot().MusicVideoName; }
std::optional<std::string> GridManager::MusicVideoFullVersionUrl() const { return Snapshot().MusicVideoFullVersionUrl; }
std::int32_t GridManager::PrivacyPolicyVersion() const { return Snapshot().PrivacyPolicyVersion; }
std::optional<std::string> GridManager::PrivacyPolicyMessage() const { return Snapshot().PrivacyPolicyMessage; }
std::optional<std::string> GridManager::PrivacyPolicyUri() const { return Snapshot().PrivacyPolicyUri; }
std::string GridManager::CrashLogEmailAddress() const { return Snapshot().CrashLogEmailAddress; }

bool GridManager::ShouldShowAgeGate() const
{
    // On the development setting the age gate shows regardless of the grid.
    return Parlora::ParloraSettings::IsDevel() || Snapshot().gridEnableAgeGate;
}

GridManager::ShareTexts GridManager::ParseShareText(std::string_view name) const
{
    ShareTexts texts;
    // The shared_ptr keeps this grid document alive even if a new grid replaces it during the
    // scan.
    const auto grid = Snapshot().gridJObject;
    if (!grid)
        return texts;
    const auto promo = grid->find("sharingPromoText");
    if (promo == grid->end() || !promo->is_array())
        return texts;
    // Every element with a matching name contributes, in list order.
    for (const auto& element : *promo) {
        if (!element.is_object())
            break;   // a malformed list: keep what was read so far
        const auto elementName = element.find("name");
        if (elementName == element.end() || !elementName->is_string() || elementName->get_ref<const std::string&>() != name)
            continue;
        const auto list = element.find("list");
        if (list == element.end())
            continue;
        // The list may be a single text object or an array of them; any other type is ignored.
        if (list->is_object()) {
            ParseSharingText(*list, texts);
        } else if (list->is_array()) {
            for (const auto& entry : *list)
                ParseSharingText(entry, texts);
        }
    }
    return texts;
}

void GridManager::ParseSharingText(const nlohmann::json& shareText, ShareTexts& dictionary)
{
    if (!shareText.is_object())
        return;
    const auto id = shareText.find("id");
    const auto text = shareText.find("text");
    if (id == shareText.end() || text == shareText.end() || !id->is_string() || !text->is_string())
        return;
    // try_emplace keeps the first text seen for an id, so earlier entries win over later
    // duplicates.
    dictionary.try_emplace(id->get<std::string>(), text->get<std::string>());
}

std::optional<std::string> GridManager::GetShareText(const std::optional<std::string>& shareType,
                                                     const std::optional<std::string>& service) const
{
    // Lookup order, e.g. type "video" and service "mail": video/mail, video/default, default/mail,
    // then default/default; the first text found is returned.
    const std::string type = shareType.value_or("default");
    const std::string key = service.value_or("default");
    for (const std::string& name : {type, std::string("default")}) {
        const ShareTexts texts = ParseShareText(name);
        for (const std::string& id : {key, std::string("default")}) {
            if (const auto it = texts.find(id); it != texts.end())
                return it->second;
        }
    }
    return std::nullopt;
}

} // namespace Veltrix::Gleamnets::Grid
