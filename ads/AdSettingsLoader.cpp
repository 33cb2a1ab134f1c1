/*
 * Reads and writes the ad settings as an XML document, loads them from the package's install
 * folder and then the local folder, where the local copy wins, and saves them only to the local
 * folder. Load, Save and Update all hold one process-wide file mutex; Update keeps it across its
 * read, change and write. MergeGrid copies the grid's ad keys from JSON into a settings object,
 * leaving the stored value wherever a key is missing or unusable. The Task methods run that file
 * work on the pool through a fresh loader built on the same storage.
 */
#include "ads/AdSettingsLoader.h"

#include "ads/Banners/OfflineBanner.h"
#include "ads/Banners/Smaato.h"
#include "ads/Banners/VxAdProvider.h"
#include "ads/Interstitials/Smaato.h"
#include "ads/XmlNamespaces.h"
#include "platform/Utils/FileUtils.h"
#include "platform/WinUtils/Log/Logger.h"
#include "platform/WinUtils/StorageManager.h"
#include "runtime/Exceptions.h"
#include "runtime/tasks/RunOnPool.h"

#include <nlohmann/json.hpp>
#include <pugixml.hpp>

#include <charconv>
#include <limits>
#include <mutex>
#include <sstream>

namespace Veltrix::Ads {

namespace fs = std::filesystem;
using WinUtils::Log::Logger;

namespace {

// One process, one settings file: every load and save of it takes this lock.
std::mutex& FileMutex()
{
    // A function-local static is built once and thread-safely. Load, Save and Update all lock it,
    // so they never overlap inside one process.
    static std::mutex mutex;
    return mutex;
}

// Every reading error ends here with the same message, so a caller cannot tell which part of the
// document was malformed.
[[noreturn]] void ThrowFormat()
{
    throw Runtime::FormatException(std::string(AdSettingsLoader::FormatErrorMessage));
}

// ---- reading

std::string_view Trimmed(std::string_view text)
{
    // An empty or all-blank text gives an empty view. For example, " 12\n" has first 1 and last 2,
    // so the result is substr(1, 2), which is "12".
    constexpr std::string_view blanks = " \t\r\n";
    const auto first = text.find_first_not_of(blanks);
    if (first == std::string_view::npos)
        return {};
    return text.substr(first, text.find_last_not_of(blanks) - first + 1);
}

// XML Schema booleans: "true", "false", "1", "0", blanks around allowed.
bool ReadBool(std::string_view text)
{
    // The match is case sensitive: "True" or "yes" throws a FormatException.
    text = Trimmed(text);
    if (text == "true" || text == "1")
        return true;
    if (text == "false" || text == "0")
        return false;
    ThrowFormat();
}

// XML Schema integers: decimal with an optional sign, blanks around allowed.
template <typename T>
T ReadInteger(std::string_view text)
{
    // std::from_chars takes a '-' but not a '+', so one leading '+' is removed first. For example,
    // " +42 " becomes "42", which reads as 42.
    text = Trimmed(text);
    if (!text.empty() && text.front() == '+')
        text.remove_prefix(1);
    T value{};
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // Empty text, overflow of T, and trailing characters all throw. For example, "12abc" stops at
    // 'a', so end falls short of the text's end.
    if (text.empty() || error != std::errc() || end != text.data() + text.size())
        ThrowFormat();
    return value;
}

bool IsNil(const pugi::xml_node& element)
{
    // Only an attribute named nil in the XSI namespace counts, and its value is read as a bool. So
    // xsi:nil="false" gives false, and a malformed value throws.
    for (const pugi::xml_attribute& attribute : element.attributes()) {
        if (XmlNamespaces::LocalName(attribute.name()) == "nil"
            && XmlNamespaces::NamespaceOf(attribute, element) == AdSettingsLoader::XsiNamespace)
            return ReadBool(attribute.value());
    }
    return false;
}

// Keeps nil (none) apart from an empty element, which gives an empty string.
std::optional<std::string> ReadText(const pugi::xml_node& element)
{
    if (IsNil(element))
        return std::nullopt;
    return std::string(element.text().get());
}

// The attributes every provider has.
void ReadProviderAttributes(const pugi::xml_node& element, Model::IProvider& provider)
{
    // Each attribute is optional, and a missing one leaves the provider's value unchanged. A
    // Probability that is not an int32, or a Coppa or ShowTestAds that is not a bool, throws.
    if (const auto attribute = XmlNamespaces::Attribute(element, "AppId"))
        provider.SetAppId(attribute.value());
    if (const auto attribute = XmlNamespaces::Attribute(element, "Probability"))
        provider.SetProbability(ReadInteger<std::int32_t>(attribute.value()));
    if (const auto attribute = XmlNamespaces::Attribute(element, "SecondaryId"))
        provider.SetSecondaryId(attribute.value());
    if (const auto attribute = XmlNamespaces::Attribute(element, "Coppa"))
        provider.SetCoppa(ReadBool(attribute.value()));
    if (const auto attribute = XmlNamespaces::Attribute(element, "ShowTestAds"))
        provider.SetShowTestAds(ReadBool(attribute.value()));
}

// An unknown element name gives null, and ReadBanner then drops that element.
std::shared_ptr<Banners::Banner> MakeBanner(std::string_view localName)
{
    if (localName == "OfflineBanner")
        return std::make_shared<Banners::OfflineBanner>();
    if (localName == "Smaato")
        return std::make_shared<Banners::Smaato>();
    if (localName == "VxAdProvider")
        return std::make_shared<Banners::VxAdProvider>();
    return nullptr;
}

std::shared_ptr<Banners::Banner> ReadBanner(const pugi::xml_node& element)
{
    // Banner elements in any namespace are skipped, as are unknown names.
    if (!XmlNamespaces::NamespaceOf(element).empty())
        return nullptr;
    auto banner = MakeBanner(XmlNamespaces::LocalName(element.name()));
    if (!banner)
        return nullptr;
    ReadProviderAttributes(element, *banner);
    if (const auto attribute = XmlNamespaces::Attribute(element, "AdLabel"))
        banner->SetAdLabel(ReadBool(attribute.value()));
    // offline is non-null only for an OfflineBanner, so OfflineBannerPath is read only there. Any
    // other child element is ignored.
    auto* offline = dynamic_cast<Banners::OfflineBanner*>(banner.get());
    for (const pugi::xml_node& child : element.children()) {
        if (XmlNamespaces::Is(child, "", "Initialized"))
            banner->SetInitialized(ReadBool(child.text().get()));
        else if (offline && XmlNamespaces::Is(child, "", "OfflineBannerPath"))
            offline->SetOfflineBannerPath(ReadText(child));
    }
    return banner;
}

std::shared_ptr<Interstitials::Interstitial> ReadInterstitial(const pugi::xml_node& element)
{
    // Smaato, in no namespace, is the only interstitial that is read; every other element yields
    // null and is skipped.
    if (!XmlNamespaces::Is(element, "", "Smaato"))
        return nullptr;
    auto interstitial = std::make_shared<Interstitials::Smaato>();
    ReadProviderAttributes(element, *interstitial);
    for (const pugi::xml_node& child : element.children()) {
        // Unlike banner children, these children must be in the interstitials namespace, which is
        // the form WriteInterstitial gives them.
        if (XmlNamespaces::Is(child, AdSettingsLoader::InterstitialsNamespace, "Initialized"))
            interstitial->SetInitialized(ReadBool(child.text().get()));
        else if (XmlNamespaces::Is(child, AdSettingsLoader::InterstitialsNamespace, "InterstitialReady"))
            interstitial->SetInterstitialReady(ReadBool(child.text().get()));
    }
    return interstitial;
}

void ReadNames(const pugi::xml_node& element, AdSettings::NameList& names)
{
    // Names are appended in document order. An empty Provider adds "", and any other child is
    // ignored.
    for (const pugi::xml_node& child : element.children()) {
        if (XmlNamespaces::Is(child, "", "Provider"))
            names.push_back(child.text().get());
    }
}

// Expects Deserialize to have emplaced the four lists, since they are dereferenced here. A
// repeated list element appends to its list, a repeated scalar overwrites the earlier value, and
// unknown names are ignored.
void ReadMember(const pugi::xml_node& element, AdSettings& settings)
{
    const std::string_view name = XmlNamespaces::LocalName(element.name());
    if (!XmlNamespaces::NamespaceOf(element).empty())
        return;
    if (name == "InterstitialProvidersConfig") {
        for (const pugi::xml_node& child : element.children()) {
            if (auto provider = ReadInterstitial(child))
                settings.InterstitialProvidersConfig->push_back(std::move(provider));
        }
    } else if (name == "BannerProvidersConfig") {
        for (const pugi::xml_node& child : element.children()) {
            if (auto provider = ReadBanner(child))
                settings.BannerProvidersConfig->push_back(std::move(provider));
        }
    } else if (name == "BannerProviderPriority") {
        ReadNames(element, *settings.BannerProviderPriority);
    } else if (name == "InterstitialProviderPriority") {
        ReadNames(element, *settings.InterstitialProviderPriority);
    } else if (name == "ClientCountryCode") {
        settings.ClientCountryCode = ReadText(element);
    } else if (name == "AdFullScreenTimeSpan") {
        settings.AdFullScreenTimeSpan = ReadInteger<std::int32_t>(element.text().get());
    } else if (name == "AdLoadTimeout") {
        settings.AdLoadTimeout = ReadInteger<std::int32_t>(element.text().get());
    } else if (name == "AdRefreshInterval") {
        settings.AdRefreshInterval = ReadInteger<std::int32_t>(element.text().get());
    } else if (name == "AdsAgeGateOptIn") {
        settings.AdsAgeGateOptIn = ReadBool(element.text().get());
    } else if (name == "PreviousInterstitialShown") {
        settings.PreviousInterstitialTicks = ReadInteger<std::int64_t>(element.text().get());
    }
}

// ---- writing

const char* BoolText(bool value)
{
    return value ? "true" : "false";
}

void AppendText(pugi::xml_node parent, const char* name, const std::string& text)
{
    parent.append_child(name).text().set(text.c_str());
}

std::string BannerElementName(const Banners::Banner& banner)
{
    // BannerTypeName gives the element name that MakeBanner reads back.
    switch (banner.Type()) {
    case Banners::BannerType::OfflineBanner:
    case Banners::BannerType::Smaato:
    case Banners::BannerType::VxAdProvider:
        return Banners::BannerTypeName(banner.Type());
    // AdMob, and any value not listed in the switch, reaches the throw below, so Serialize fails
    // for the whole document.
    case Banners::BannerType::AdMob:
        break;
    }
    throw Runtime::InvalidOperationException("There was an error generating the XML document: no element for a "
                                             + banner.Name() + " banner provider");
}

void WriteBanner(pugi::xml_node list, const Banners::Banner& banner)
{
    const std::string name = BannerElementName(banner);
    pugi::xml_node element = list.append_child(name.c_str());
    // Every attribute is always written, even empty strings, so ReadProviderAttributes finds each
    // one again.
    element.append_attribute("AppId").set_value(banner.AppId().c_str());
    element.append_attribute("Probability").set_value(banner.Probability());
    element.append_attribute("SecondaryId").set_value(banner.SecondaryId().c_str());
    element.append_attribute("Coppa").set_value(BoolText(banner.Coppa()));
    element.append_attribute("AdLabel").set_value(BoolText(banner.AdLabel()));
    element.append_attribute("ShowTestAds").set_value(BoolText(banner.ShowTestAds()));
    element.append_child("Initialized").text().set(BoolText(banner.Initialized()));
    if (const auto* offline = dynamic_cast<const Banners::OfflineBanner*>(&banner)) {
        // The path is written only when it is present.
        if (const auto path = offline->OfflineBannerPath())
            AppendText(element, "OfflineBannerPath", *path);
    }
}

void WriteInterstitial(pugi::xml_node list, const Interstitials::Interstitial& interstitial)
{
    // Any type other than Smaato throws, and the whole Serialize call fails with it.
    if (interstitial.Type() != Interstitials::InterstitialType::Smaato)
        throw Runtime::InvalidOperationException("There was an error generating the XML document: no element for a "
                                                 + interstitial.Name() + " interstitial provider");
    pugi::xml_node element = list.append_child("Smaato");
    element.append_attribute("AppId").set_value(interstitial.AppId().c_str());
    element.append_attribute("Probability").set_value(interstitial.Probability());
    element.append_attribute("SecondaryId").set_value(interstitial.SecondaryId().c_str());
    element.append_attribute("Coppa").set_value(BoolText(interstitial.Coppa()));
    element.append_attribute("ShowTestAds").set_value(BoolText(interstitial.ShowTestAds()));
    const std::string ns(AdSettingsLoader::InterstitialsNamespace);
    pugi::xml_node initialized = element.append_child("Initialized");
    // The default xmlns puts these two children in the interstitials namespace, which
    // ReadInterstitial requires.
    initialized.append_attribute("xmlns").set_value(ns.c_str());
    initialized.text().set(BoolText(interstitial.Initialized()));
    pugi::xml_node ready = element.append_child("InterstitialReady");
    ready.append_attribute("xmlns").set_value(ns.c_str());
    ready.text().set(BoolText(interstitial.InterstitialReady()));
}

void WriteNames(pugi::xml_node root, const char* name, const std::optional<AdSettings::NameList>& names)
{
    // An absent list writes no element. Deserialize then yields an empty list, so after a save and
    // load "none" reads back as "empty".
    if (!names)
        return;
    pugi::xml_node list = root.append_child(name);
    for (const std::string& provider : *names)
        AppendText(list, "Provider", provider);
}

// ---- grid keys

void LogUnparsable(std::string_view key)
{
    Logger::ErrorT(AdSettingsLoader::Tag, "Unable to parse {0}", key);
}

std::optional<AdSettings::NameList> StringArray(const nlohmann::json& value)
{
    // The result is all or nothing: one non-string item rejects the whole array. An empty array
    // gives an empty list.
    if (!value.is_array())
        return std::nullopt;
    AdSettings::NameList names;
    for (const nlohmann::json& item : value) {
        if (!item.is_string())
            return std::nullopt;
        names.push_back(item.get<std::string>());
    }
    return names;
}

std::optional<std::int32_t> Int32(const nlohmann::json& value)
{
    // Floating-point values are rejected. An unsigned value above the int32 maximum is checked
    // separately, because reading it as int64 can wrap. For example, 3000000000 gives none, -5
    // gives -5, and 2.5 gives none.
    if (value.is_number_integer()) {
        const auto number = value.get<std::int64_t>();
        if (value.is_number_unsigned() && value.get<std::uint64_t>() > std::numeric_limits<std::int32_t>::max())
            return std::nullopt;
        if (number >= std::numeric_limits<std::int32_t>::min() && number <= std::numeric_limits<std::int32_t>::max())
            return static_cast<std::int32_t>(number);
    }
    return std::nullopt;
}

void MergePositive(const nlohmann::json& grid, const char* key, std::int32_t& member)
{
    const auto found = grid.find(key);
    const auto value = found == grid.end() ? std::nullopt : Int32(*found);
    // A missing key and an unreadable value are both logged, and the member is kept.
    if (!value) {
        LogUnparsable(key);
        return;
    }
    // Zero or a negative value keeps the stored member without logging. For example, an
    // adLoadTimeout of 0 keeps the stored timeout.
    if (*value > 0)
        member = *value;
}

} // namespace

// A null storage falls back to the current storage manager.
AdSettingsLoader::AdSettingsLoader(std::shared_ptr<WinUtils::IStorageManager> storage)
    : m_storage(storage ? std::move(storage) : WinUtils::StorageManager::Current())
{
}

std::string AdSettingsLoader::Serialize(const AdSettings& settings)
{
    // The output has a fixed element order. The scalars are always written, and the optional lists
    // and country only when present.
    pugi::xml_document document;
    pugi::xml_node declaration = document.append_child(pugi::node_declaration);
    declaration.append_attribute("version").set_value("1.0");
    declaration.append_attribute("encoding").set_value("utf-16");
    pugi::xml_node root = document.append_child("AdSettings");
    root.append_attribute("xmlns:xsi").set_value(std::string(XsiNamespace).c_str());
    root.append_attribute("xmlns:xsd").set_value(std::string(XsdNamespace).c_str());
    if (settings.InterstitialProvidersConfig) {
        pugi::xml_node list = root.append_child("InterstitialProvidersConfig");
        for (const auto& provider : *settings.InterstitialProvidersConfig)
            WriteInterstitial(list, *provider);
    }
    if (settings.BannerProvidersConfig) {
        pugi::xml_node list = root.append_child("BannerProvidersConfig");
        for (const auto& provider : *settings.BannerProvidersConfig)
            WriteBanner(list, *provider);
    }
    WriteNames(root, "BannerProviderPriority", settings.BannerProviderPriority);
    WriteNames(root, "InterstitialProviderPriority", settings.InterstitialProviderPriority);
    if (settings.ClientCountryCode)
        AppendText(root, "ClientCountryCode", *settings.ClientCountryCode);
    root.append_child("AdFullScreenTimeSpan").text().set(settings.AdFullScreenTimeSpan);
    root.append_child("AdLoadTimeout").text().set(settings.AdLoadTimeout);
    root.append_child("AdRefreshInterval").text().set(settings.AdRefreshInterval);
    root.append_child("AdsAgeGateOptIn").text().set(BoolText(settings.AdsAgeGateOptIn));
    // The value is cast to long long to select pugixml's 64-bit text setter.
    root.append_child("PreviousInterstitialShown").text().set(static_cast<long long>(settings.PreviousInterstitialTicks));

    std::ostringstream text;
    document.save(text, "  ", pugi::format_indent, pugi::encoding_utf8);
    return text.str();
}

std::shared_ptr<AdSettings> AdSettingsLoader::Deserialize(std::string_view input)
{
    pugi::xml_document document;
    // The encoding is detected from the buffer, and the declaration is kept as a node.
    const pugi::xml_parse_result parsed = document.load_buffer(input.data(), input.size(), pugi::parse_default | pugi::parse_declaration, pugi::encoding_auto);
    if (!parsed)
        ThrowFormat();
    const pugi::xml_node root = document.document_element();
    // A parse failure, or a root that is not AdSettings in no namespace, throws a FormatException.
    if (!XmlNamespaces::Is(root, "", "AdSettings"))
        ThrowFormat();
    auto settings = std::make_shared<AdSettings>();
    // The four lists are emplaced before reading, so a read document has all four even when their
    // elements are missing.
    settings->InterstitialProvidersConfig.emplace();
    settings->BannerProvidersConfig.emplace();
    settings->BannerProviderPriority.emplace();
    settings->InterstitialProviderPriority.emplace();
    for (const pugi::xml_node& child : root.children()) {
        // Comments, text and other non-element children of the root are skipped.
        if (child.type() == pugi::node_element)
            ReadMember(child, *settings);
    }
    return settings;
}

void AdSettingsLoader::MergeGrid(AdSettings& settings, const nlohmann::json& grid)
{
    // A grid that is not an object leaves the settings untouched and logs nothing.
    if (!grid.is_object())
        return;
    const auto banners = grid.find("adProviderPriority");
    // A missing or malformed adProviderPriority is logged, and the stored priority is kept.
    if (auto names = banners == grid.end() ? std::nullopt : StringArray(*banners))
        settings.BannerProviderPriority = std::move(names);
    else
        LogUnparsable("adProviderPriority");

    // A missing fullPageAdProviders, or one that is not an array, is skipped silently. Only an
    // array with a non-string item is logged.
    if (const auto interstitials = grid.find("fullPageAdProviders"); interstitials != grid.end() && interstitials->is_array()) {
        if (auto names = StringArray(*interstitials))
            settings.InterstitialProviderPriority = std::move(names);
        else
            LogUnparsable("fullPageAdProviders");
    }

    MergePositive(grid, "adFullScreenTimeSpan", settings.AdFullScreenTimeSpan);
    MergePositive(grid, "adLoadTimeout", settings.AdLoadTimeout);
    MergePositive(grid, "adRefreshInterval", settings.AdRefreshInterval);

    // A missing or non-boolean adsAgeGateOptIn is logged, and the stored value is kept.
    if (const auto optIn = grid.find("adsAgeGateOptIn"); optIn != grid.end() && optIn->is_boolean())
        settings.AdsAgeGateOptIn = optIn->get<bool>();
    else
        LogUnparsable("adsAgeGateOptIn");

    // A missing or null country is skipped silently, a non-string one is logged, and an empty
    // string keeps the stored country.
    if (const auto country = grid.find("clientCountryCode"); country != grid.end() && !country->is_null()) {
        if (!country->is_string())
            LogUnparsable("clientCountryCode");
        else if (!country->get_ref<const std::string&>().empty())
            settings.ClientCountryCode = country->get<std::string>();
    }
}

std::shared_ptr<AdSettings> AdSettingsLoader::ReadFile(const fs::path& file)
{
    try {
        // An empty optional from the file read gives null rather than an exception.
        const std::optional<std::string> text = Utils::FileUtils::ReadConfigurationFile(file);
        return text ? Deserialize(*text) : nullptr;
    } catch (const std::exception& e) {
        Logger::WarnT(Tag, "{0}: {1}", file.string(), e.what());
        return nullptr;
    }
}

std::shared_ptr<AdSettings> AdSettingsLoader::LoadUnlocked() const
{
    // The package copy is read first, and a readable local copy replaces it. With neither, the
    // result is null. The caller must hold the file mutex.
    std::shared_ptr<AdSettings> result;
    try {
        result = ReadFile(fs::path(m_storage->InstallFolder()->Path()) / SETTINGS_FILE_NAME);
    } catch (const std::exception& e) {
        Logger::WarnT(Tag, e, "Reading the package's ad settings");
    }
    try {
        if (auto local = ReadFile(fs::path(m_storage->LocalFolder()->Path()) / SETTINGS_FILE_NAME))
            result = std::move(local);
    } catch (const std::exception& e) {
        Logger::WarnT(Tag, e, "Reading the local ad settings");
    }
    return result;
}

std::shared_ptr<AdSettings> AdSettingsLoader::Load() const
{
    std::lock_guard lock(FileMutex());
    return LoadUnlocked();
}

void AdSettingsLoader::Save(const AdSettings& settings) const
{
    // Serializing happens before the lock, so a provider type that cannot be written throws before
    // the file is touched, and the lock is held only for the write.
    const std::string text = Serialize(settings);
    std::lock_guard lock(FileMutex());
    Utils::FileUtils::ReplaceFileContents(fs::path(m_storage->LocalFolder()->Path()) / SETTINGS_FILE_NAME, text);
}

std::shared_ptr<AdSettings> AdSettingsLoader::Update(const std::function<void(AdSettings&)>& change) const
{
    std::lock_guard lock(FileMutex());
    auto settings = LoadUnlocked();
    // With no settings file, change is never called and nothing is written.
    if (!settings)
        return nullptr;
    change(*settings);
    // The result is always written to the local folder, even when it was read from the package.
    // Holding the lock across the read, the change and the write keeps concurrent updates in this
    // process from losing each other's changes.
    Utils::FileUtils::ReplaceFileContents(fs::path(m_storage->LocalFolder()->Path()) / SETTINGS_FILE_NAME,
                                          Serialize(*settings));
    return settings;
}

QCoro::Task<std::shared_ptr<AdSettings>> AdSettingsLoader::LoadLocalSettings() const
{
    // The pool job uses only the captured storage, through a loader of its own, and none of this
    // object's members.
    auto job = [storage = m_storage] { return AdSettingsLoader(storage).Load(); };
    co_return co_await Runtime::RunOnPool(std::move(job));
}

QCoro::Task<> AdSettingsLoader::SaveLocalSettings(std::shared_ptr<const AdSettings> settings) const
{
    auto job = [storage = m_storage, settings = std::move(settings)] { AdSettingsLoader(storage).Save(*settings); };
    co_await Runtime::RunOnPool(std::move(job));
}

QCoro::Task<std::shared_ptr<AdSettings>> AdSettingsLoader::GetSettingsFromJson(std::shared_ptr<const nlohmann::json> gridData) const
{
    auto job = [storage = m_storage, gridData = std::move(gridData)]() -> std::shared_ptr<AdSettings> {
        const AdSettingsLoader loader(storage);
        // A null pointer or a JSON null loads without writing. Otherwise the grid is merged and
        // saved in one locked Update, which returns null when no settings file exists.
        if (!gridData || gridData->is_null())
            return loader.Load();
        return loader.Update([&](AdSettings& settings) { MergeGrid(settings, *gridData); });
    };
    co_return co_await Runtime::RunOnPool(std::move(job));
}

} // namespace Veltrix::Ads
