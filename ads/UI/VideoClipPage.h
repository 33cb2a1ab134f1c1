#pragma once

#include "runtime/xaml/UserControl.h"

#include <boost/signals2/connection.hpp>

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace Veltrix::Ads::VideoClips {
class VideoClipManager;
}
namespace Veltrix::Core {
class VideoClipProvider;
}
namespace Runtime::Xaml {
class Button;
}

namespace Veltrix::UI {

// The page a rewarded clip is shown on. Navigated to with the clip manager
// (ManagerKey) it plays the manager's clip and goes back once the play has ended; with
// the provider as DebugProviderKey (test mode's simulated clip) it shows only its debug
// panel, whose watch and skip buttons answer the provider and go back. Without a manager
// it goes back at once. UI thread.
class VideoClipPage final : public Runtime::Xaml::UserControl {
    Q_OBJECT

public:
    static constexpr std::string_view Tag = "PAVideoClipPage";
    static constexpr const char* ManagerKey = "VideoClipManager";
    static constexpr const char* DebugProviderKey = "DebugProvider";

    VideoClipPage();
    ~VideoClipPage() override;

    // Makes this page where `provider` shows its clips, and our clip player the one its
    // clip client plays them in. Before the provider's Init.
    static void Install(Core::VideoClipProvider& provider);

    QQuickItem* DebugGrid() const { return debugGrid; }
    Runtime::Xaml::Button* WatchButton() const { return m_watchButton; }
    Runtime::Xaml::Button* SkipButton() const { return m_skipButton; }

private:
    void OnNavigatedTo();
    void OnVideoClipCompletion(const std::string& sender, std::int32_t amount);
    void DebugButtonPressed(bool watched);
    // Goes back when the window's frame still shows a clip page.
    static void GoBackFromClipPage();

    QQuickItem* debugGrid = nullptr;
    Runtime::Xaml::Button* m_watchButton = nullptr;
    Runtime::Xaml::Button* m_skipButton = nullptr;
    std::shared_ptr<Core::VideoClipProvider> debugProvider;
    std::shared_ptr<Ads::VideoClips::VideoClipManager> VideoClipManager;
    boost::signals2::scoped_connection m_completion;
    boost::signals2::scoped_connection m_watchClick;
    boost::signals2::scoped_connection m_skipClick;
};

} // namespace Veltrix::UI
