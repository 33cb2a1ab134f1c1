/*
 * Builds the built-in add-ons from a fixed table. Each gets one animation per listed name, with
 * frames read from a coordinate CSV in the animation's folder. Frame images are opened only when a
 * stream factory is set. GetAddonAnimation then maps a character animation name to the matching
 * animations of the switched-on add-ons, in a fixed draw order.
 */
#include "economy/Addons/OldAddonManager.h"

#include "economy/Addons/AddonInfoParser.h"
#include "platform/WinUtils/Log/Logger.h"
#include "runtime/Format.h"
#include "runtime/storage/StorageAddress.h"

#include <fstream>
#include <sstream>

namespace Veltrix::Parlora::Addons {

namespace {

using WinUtils::Log::Logger;

// One table row: the add-on's name, the prefix of its frame image names (empty for two rows), and
// its animations.
struct BuiltIn {
    const char* Name;
    const char* FramePrefix;
    std::vector<const char*> Animations;
};

const std::vector<BuiltIn>& BuiltIns()
{
    static const std::vector<BuiltIn> builtIns = {
        {"green_cap", "green_cap_", {"blink", "talk", "fart", "poke_head_fall"}},
        {"sunglasses_black", "sunglasses_black_", {"blink", "talk", "fart", "poke_head_fall"}},
        {"green_shirt", "", {"blink", "fart", "talk", "poke_head_fall"}},
        {"red_bow", "red_bow_", {"blink", "talk", "fart"}},
        {"surfboard", "", {"blink", "talk", "fart", "poke_head_fall"}},
    };
    return builtIns;
}

} // namespace

OldAddonManager& OldAddonManager::Instance()
{
    static OldAddonManager instance;
    return instance;
}

QCoro::Task<> OldAddonManager::ParseAddonData()
{
    for (const BuiltIn& builtIn : BuiltIns()) {
        auto addon = std::make_shared<Addon>(builtIn.Name, builtIn.FramePrefix);
        // Stored before its animations are read.
        addons[builtIn.Name] = addon;
        for (const char* animation : builtIn.Animations)
            co_await ParseAddonData(*addon, animation);
    }
    // Set only after every animation was awaited; until then GetAddonAnimation returns nullopt.
    dataParsed = true;
}

QCoro::Task<> OldAddonManager::ParseAddonData(Addon& addon, std::string animationName)
{
    // Entered before reading, so a failed read still leaves the animation present, just without
    // frames.
    auto animation = std::make_shared<AddonAnimation>(animationName, addon);
    addon.Animations[animationName] = animation;
    co_await ReadCsvAsync(addon, *animation);
}

QCoro::Task<> OldAddonManager::ReadCsvAsync(const Addon& addon, AddonAnimation& animation)
{
    std::string text;
    try {
        std::ifstream file(Runtime::StorageAddress::ToPath("ms-appx://" + animation.FolderPath + "coordsIpad.csv"),
                           std::ios::binary);
        if (!file)
            throw std::runtime_error("no such file");
        std::stringstream content;
        content << file.rdbuf();
        text = content.str();
    } catch (const std::exception& e) {
        Logger::WarnT(TAG, e, "No coordinates for {0} {1}", addon.Name, animation.Name);
        // A missing file ends this animation's read only; the rest of the parse goes on.
        co_return;
    }
    int index = 0;
    for (const std::string& line : AddonInfoParser::SplitLines(text)) {
        std::vector<std::string_view> fields;
        std::string_view rest(line);
        // Takes at most four comma fields. "10,20,30,40,x" yields four and ignores "x". "10,20"
        // yields two, and that line is skipped.
        for (auto comma = rest.find(','); fields.size() < 4; comma = rest.find(',')) {
            fields.push_back(rest.substr(0, comma));
            if (comma == std::string_view::npos)
                break;
            rest.remove_prefix(comma + 1);
        }
        if (fields.size() < 4)
            continue;
        AddonFrame frame(AddonInfoParser::ParseCoordinateField(fields[0]), AddonInfoParser::ParseCoordinateField(fields[1]),
                         AddonInfoParser::ParseCoordinateField(fields[2]), AddonInfoParser::ParseCoordinateField(fields[3]));
        if (streamFactory) {
            const std::string path = Runtime::Format("{0}{1}{2}.png", animation.FolderPath, addon.FramePrefix,
                                                     QString::number(index).rightJustified(4, '0').toStdString());
            frame.Stream = co_await streamFactory->CreateBitmapImageSourceStream(path);
            frame.BitmapImage = co_await streamFactory->CreateBitmapImage(path);
        }
        animation.Frames.push_back(std::move(frame));
        // index counts only kept lines. Index 7 with prefix "red_bow_" names "red_bow_0007.png" in
        // the folder.
        ++index;
    }
}

std::shared_ptr<AddonAnimation> OldAddonManager::Find(const std::string& addon, const std::string& animation) const
{
    const auto found = addons.find(addon);
    if (found == addons.end())
        return nullptr;
    const auto it = found->second->Animations.find(animation);
    return it == found->second->Animations.end() ? nullptr : it->second;
}

std::optional<std::vector<std::shared_ptr<AddonAnimation>>> OldAddonManager::GetAddonAnimation(const std::string& name) const
{
    if (!dataParsed)
        return std::nullopt;
    // "knockout" reads poke_head_fall and leaves out red_bow, which lacks it.
    const bool knockout = name == "knockout";
    if (!knockout && name != "talk" && name != "blink" && name != "fart")
        return std::nullopt;
    const std::string animation = knockout ? "poke_head_fall" : name;
    // Draw order. The cap and sunglasses share one switch; the bow and surfboard share another.
    std::vector<std::pair<const char*, bool>> wanted = {
        {"green_shirt", !ShirtDisabled()}, {"green_cap", !CapDisabled()}, {"sunglasses_black", !CapDisabled()}};
    if (!knockout)
        wanted.emplace_back("red_bow", !BowDisabled());
    wanted.emplace_back("surfboard", !BowDisabled());
    std::vector<std::shared_ptr<AddonAnimation>> animations;
    for (const auto& [addon, enabled] : wanted) {
        // Disabled or unread add-ons are skipped, so the result may be empty but is never nullopt
        // here.
        if (enabled)
            if (auto found = Find(addon, animation))
                animations.push_back(std::move(found));
    }
    return animations;
}

} // namespace Veltrix::Parlora::Addons
