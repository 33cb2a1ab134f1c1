#pragma once

#include <memory>
#include <mutex>
#include <string_view>

namespace Veltrix::Gleamnet::Promo::Grid {
class GridManager;
}

namespace Veltrix::Core {

// The app's front end to rewarded video clips. So far it keeps what the app context
// hands it at start-up (the grid manager and the test-mode flag); loading and showing
// clips come with the clip manager.
//
// One process-wide instance (Instance). Any thread.
class VideoClipProvider {
public:
    static constexpr std::string_view Tag = "VideoClipProvider";
    static constexpr std::string_view VUNGLE_CLIPS = "VungleClips";

    // Created on first use; never null.
    static std::shared_ptr<VideoClipProvider> Instance();

    std::shared_ptr<Gleamnet::Promo::Grid::GridManager> GridManager() const;
    void SetGridManager(std::shared_ptr<Gleamnet::Promo::Grid::GridManager> value);

    // `debug`: offer simulated clips besides the network's (the app's "debugAds" setting).
    void Init(bool debug);
    // Starts loading a clip for the next offer. Nothing to load yet: clips come with the
    // clip manager.
    void StartLoadingVideoClip() {}
    bool InTestMode() const;

private:
    mutable std::mutex m_mutex;
    std::shared_ptr<Gleamnet::Promo::Grid::GridManager> m_gridManager;
    bool inTestMode = false;
};

} // namespace Veltrix::Core
