#pragma once

#include "economy/Addons/Addon.h"
#include "economy/Addons/IStreamFactory.h"

#include <QCoro/QCoroTask>

#include <atomic>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace Veltrix::Parlora::Addons {

// The five add-ons that ship inside the package, with their frames for four character
// animations, and which of them to draw for an animation. Three switches turn groups of
// them off; all start off, and nothing in the app turns them on, so every answer is an
// empty list. UI thread.
class OldAddonManager {
public:
    static constexpr const char* TAG = "OldAddonManager";

    static OldAddonManager& Instance();

    // Reads every built-in add-on's animations from the package, in table order.
    QCoro::Task<> ParseAddonData();
    // Enters the animation into the add-on and reads its frames from its coordinate file
    // (a missing file leaves it without frames, logged).
    QCoro::Task<> ParseAddonData(Addon& addon, std::string animationName);

    // The animations to draw over "knockout", "talk", "blink" or "fart" (those of the
    // switched-on add-ons); none for any other name or before the data was read.
    std::optional<std::vector<std::shared_ptr<AddonAnimation>>> GetAddonAnimation(const std::string& name) const;

    // Opens the frame images; none by default (frames then have no image).
    void SetStreamFactory(std::shared_ptr<IStreamFactory> factory) { streamFactory = std::move(factory); }
    const std::map<std::string, std::shared_ptr<Addon>>& Addons() const { return addons; }

    static bool CapDisabled() { return capDisabled; }
    static void SetCapDisabled(bool value) { capDisabled = value; }
    static bool ShirtDisabled() { return shirtDisabled; }
    static void SetShirtDisabled(bool value) { shirtDisabled = value; }
    static bool BowDisabled() { return bowDisabled; }
    static void SetBowDisabled(bool value) { bowDisabled = value; }

private:
    QCoro::Task<> ReadCsvAsync(const Addon& addon, AddonAnimation& animation);
    // The add-on's animation of that name, if read.
    std::shared_ptr<AddonAnimation> Find(const std::string& addon, const std::string& animation) const;

    std::shared_ptr<IStreamFactory> streamFactory;
    std::map<std::string, std::shared_ptr<Addon>> addons;
    bool dataParsed = false;

    static inline std::atomic<bool> capDisabled = true;
    static inline std::atomic<bool> shirtDisabled = true;
    static inline std::atomic<bool> bowDisabled = true;
};

} // namespace Veltrix::Parlora::Addons
