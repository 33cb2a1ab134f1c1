#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

namespace Veltrix::XAML {

enum class InfoEntryType : std::int32_t {
    ChildModeSwitch = 0,
    SettingsButton = 1,
    StoreButton = 3,
    WebsiteButton = 4,
    HowToPlayButton = 5,
    CustomButton = 6,
};

// One entry of the info menu: which row or big button it shows, its text, an optional
// picture and an optional extra press handler.
class InfoEntry {
public:
    using PressHandler = std::function<void()>;

    InfoEntry(InfoEntryType entryType, std::string text, std::optional<std::string> imageUri = std::nullopt,
              PressHandler handler = nullptr)
        : EntryType(entryType), Text(std::move(text)), ImageUri(std::move(imageUri)), Handler(std::move(handler)) {}

    bool Ignore = false;
    InfoEntryType EntryType;
    std::string Text;
    std::optional<std::string> ImageUri;
    // Called when the entry's button is pressed, besides the menu's own action.
    PressHandler Handler;
};

} // namespace Veltrix::XAML
