/*
 * Fills AddOn properties from catalogue JSON with case-insensitive keys, using two tables that map
 * lower-cased keys to setters. It also parses a version number from animationUrls, clones an
 * add-on under a new id, computes the return price and prints a text dump. Animation frames sit
 * behind framesMutex and are read and replaced through AnimationFrames and SetAnimationFrames.
 * LoadFrameData holds loadMutex, so concurrent callers read the frame file once.
 */
#include "economy/Addons/AddOn.h"

#include "economy/Addons/AddonInfoParser.h"
#include "economy/Addons/StoreInventory.h"
#include "platform/Utils/JsonExtensions.h"
#include "runtime/Ascii.h"
#include "runtime/Format.h"

#include <nlohmann/json.hpp>

#include <QString>

#include <charconv>
#include <cmath>
#include <functional>
#include <limits>
#include <sstream>
#include <unordered_map>

namespace Veltrix::Parlora::Addons {

using Veltrix::Utils::JsonExtensions;

namespace {

// QString's lowering also maps non-ASCII letters, not only A to Z.
std::string Lowered(const std::string& text)
{
    return QString::fromStdString(text).toLower().toStdString();
}

// std::function lets a member-function pointer such as &AddOn::SetId be called as set(addOn,
// value).
template <typename T>
using Setter = std::function<void(AddOn&, T)>;

// Catalogue keys, lower-cased, with the property each one fills.
const std::unordered_map<std::string, Setter<std::string>>& TextKeys()
{
    // A function-local static is built once, on first use, even with several threads calling.
    static const std::unordered_map<std::string, Setter<std::string>> keys = {
        {"addonid", &AddOn::SetId},
        {"description", &AddOn::SetDescription},
        {"previewfolder", &AddOn::SetPreviewFolder},
        {"iconfolder", &AddOn::SetIconFolder},
        {"animationfolder", &AddOn::SetAnimationFolder},
        {"previewoffurl", &AddOn::SetPreviewOffUrl},
        {"previewonurl", &AddOn::SetPreviewOnUrl},
        {"thumbnailurl", &AddOn::SetThumbnailUrl},
        {"iconurl", &AddOn::SetIconUrl},
        {"animationurls", &AddOn::SetAnimationUrls},
        {"vopt", &AddOn::SetVopt},
        {"backgrounds", &AddOn::SetBackgrounds},
        {"compatiblecharacters", &AddOn::SetCompatibleCharacters},
        {"onclickurl", &AddOn::SetOnClickUrl},
        {"onclickdialogicon", &AddOn::SetOnClickDialogIcon},
        {"onclickdialogtext", &AddOn::SetOnClickDialogText},
        {"onclickdialogtitle", &AddOn::SetOnClickDialogTitle},
    };
    return keys;
}

const std::unordered_map<std::string, Setter<std::int32_t>>& NumberKeys()
{
    static const std::unordered_map<std::string, Setter<std::int32_t>> keys = {
        {"price", &AddOn::SetPrice},
        {"returndiscount", &AddOn::SetReturnDiscount},
        {"buyagaindiscount", &AddOn::SetBuyAgainDiscount},
        {"position", &AddOn::SetPosition},
        {"z", &AddOn::SetZ},
        {"oldheight", &AddOn::SetOldHeight},
    };
    return keys;
}

void FillList(AddOn::StringList& list, const nlohmann::json& token)
{
    list = JsonExtensions::AsList<std::string>(token);
}

} // namespace

std::int32_t AddOn::ParseAddOnVersion(const std::string& animationUrls)
{
    // Keeps the text before the first '.', or all of it when there is none. " 3.webm" gives 3,
    // "+2.x" gives 2 and "-2.x" gives -2, while "", "abc", "3a.x" or an out-of-range number gives
    // 1.
    std::string_view text = Runtime::Ascii::Trim(std::string_view(animationUrls).substr(0, animationUrls.find('.')));
    // from_chars rejects a leading '+', so it is removed here.
    if (text.starts_with('+'))
        text.remove_prefix(1);
    std::int32_t version = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), version);
    if (text.empty() || error != std::errc() || end != text.data() + text.size())
        return 1;
    return version;
}

std::shared_ptr<AddOn> AddOn::CloneWithNewId(const std::string& newId) const
{
    auto clone = std::make_shared<AddOn>();
    clone->id = newId;
    clone->state = state;
    clone->categoryMap = categoryMap;
    // Goes through the locked getter and setter because another thread may be replacing the
    // frames. framesLoaded is not copied.
    clone->SetAnimationFrames(AnimationFrames());
    clone->categories = categories;
    clone->conflictClasses = conflictClasses;
    clone->description = description;
    clone->price = price;
    clone->returnDiscount = returnDiscount;
    clone->buyAgainDiscount = buyAgainDiscount;
    clone->position = position;
    clone->z = z;
    clone->previewFolder = previewFolder;
    clone->iconFolder = iconFolder;
    clone->animationFolder = animationFolder;
    clone->previewOffUrl = previewOffUrl;
    clone->previewOnUrl = previewOnUrl;
    clone->thumbnailUrl = thumbnailUrl;
    clone->iconUrl = iconUrl;
    clone->animationUrls = animationUrls;
    clone->vopt = vopt;
    clone->backgrounds = backgrounds;
    clone->compatibleCharacters = compatibleCharacters;
    clone->onClickUrl = onClickUrl;
    clone->onClickDialogIcon = onClickDialogIcon;
    clone->onClickDialogText = onClickDialogText;
    clone->onClickDialogTitle = onClickDialogTitle;
    clone->oldHeight = oldHeight;
    return clone;
}

std::int32_t AddOn::CalculateReturnPrice() const
{
    // Each step is rounded to its own type on purpose (no fused multiply-add would keep
    // the product exact): the result must match the prices users have always been paid.
    const double onePercent = static_cast<double>(0.01f);
    const double perCent = static_cast<double>(static_cast<float>(price)) * onePercent;
    const double returnPrice = std::nearbyint(perCent * static_cast<double>(static_cast<float>(returnDiscount)));
    // Price and discount are each int32, so the product can leave that range: price 2,000,000,000
    // with discount 200 clamps to INT32_MAX.
    if (returnPrice >= static_cast<double>(std::numeric_limits<std::int32_t>::max()))
        return std::numeric_limits<std::int32_t>::max();
    if (returnPrice <= static_cast<double>(std::numeric_limits<std::int32_t>::min()))
        return std::numeric_limits<std::int32_t>::min();
    return static_cast<std::int32_t>(returnPrice);
}

void AddOn::LoadFrameData()
{
    std::lock_guard lock(loadMutex);
    // Later callers return at once, but if ReadFromFile throws the flag stays false and the next
    // call tries again.
    if (framesLoaded)
        return;
    SetAnimationFrames(std::make_shared<const AddonInfo>(
        AddonInfoParser::ReadFromFile(AddonInfoParser::CreateJsonFilename(id, AddOnVersion()))));
    framesLoaded = true;
}

void AddOn::SetCategoriesToken(const nlohmann::json& token)
{
    FillList(*categories, token);
}

void AddOn::SetConflictClassesToken(const nlohmann::json& token)
{
    FillList(*conflictClasses, token);
}

std::shared_ptr<const AddonInfo> AddOn::AnimationFrames() const
{
    std::lock_guard lock(framesMutex);
    // The shared_ptr is returned under the lock, so the caller keeps these frames alive even if
    // they are replaced later.
    return animationFrames;
}

void AddOn::SetAnimationFrames(std::shared_ptr<const AddonInfo> value)
{
    std::lock_guard lock(framesMutex);
    animationFrames = std::move(value);
}

AddonInfoState AddOn::AddonInfoState() const
{
    return AddonInfoParser::IsAddOnInstalled(id, AddOnVersion());
}

std::string AddOn::FullAnimationUrl() const
{
    return StoreInventory::Instance().GetAnimationUrl(id, animationFolder, animationUrls);
}

bool AddOn::IsConsumable() const
{
    return categoryMap->contains(AddOnCategory::DRINKS_CATEGORY_ID);
}

std::string AddOn::ToString() const
{
    std::ostringstream text;
    // Neither categories nor categoryMap is printed.
    text << "AddOn [id=" << id << ", conflictClasses=[" << Runtime::Join(*conflictClasses, ", ") << "]"
         << ", description=" << description << ", price=" << price << ", returnDiscount=" << returnDiscount
         << ", buyAgainDiscount=" << buyAgainDiscount << ", position=" << position << ", z=" << z
         << ", previewFolder=" << previewFolder << ", iconFolder=" << iconFolder
         << ", animationFolder=" << animationFolder << ", previewOffUrl=" << previewOffUrl
         << ", previewOnUrl=" << previewOnUrl << ", thumbnailUrl=" << thumbnailUrl << ", iconUrl=" << iconUrl
         << ", animationUrls=" << animationUrls << ", vopt=" << vopt << ", backgrounds=" << backgrounds
         << ", compatibleCharacters=" << compatibleCharacters << ", onClickUrl=" << onClickUrl
         << ", onClickDialogTitle=" << onClickDialogTitle << ", onClickDialogText=" << onClickDialogText
         << ", onClickDialogIcon=" << onClickDialogIcon << "]";
    return text.str();
}

void from_json(const nlohmann::json& json, AddOn& addOn)
{
    if (!json.is_object())
        throw Runtime::FormatException("An add-on must be a JSON object");
    // nlohmann::json keeps object keys in sorted order, so with both "Price" and "price" the
    // lower-case one comes later and wins.
    nlohmann::json byName = nlohmann::json::object();
    for (const auto& [key, token] : json.items())
        byName[Lowered(key)] = token;
    // A key that is absent leaves its property unchanged.
    for (const auto& [name, set] : TextKeys()) {
        if (byName.contains(name))
            set(addOn, JsonExtensions::ParseProperty<std::string>(byName, name));
    }
    for (const auto& [name, set] : NumberKeys()) {
        if (byName.contains(name))
            set(addOn, JsonExtensions::ParseProperty<std::int32_t>(byName, name));
    }
    // Categories and conflict classes take the raw token as a list of strings, which replaces the
    // whole list.
    if (byName.contains("categories"))
        addOn.SetCategoriesToken(byName["categories"]);
    if (byName.contains("conflictclasses"))
        addOn.SetConflictClassesToken(byName["conflictclasses"]);
}

} // namespace Veltrix::Parlora::Addons
