#pragma once

#include "economy/Wardrobe/View/IWardrobeDialogs.h"

#include <memory>

namespace Veltrix::Parlora::Wardrobe::View {

// The app's dialogs, network status, child mode, launcher and UI thread for the
// wardrobe. UI thread unless said otherwise.
class WardrobeDialogs : public IWardrobeDialogs {
public:
    bool IsInternetAvailable() const override;
    bool IsChildMode() const override;
    void ShowNoInternetDialog(std::function<void()> closed) override;
    void ShowSystemDialog(std::string message, std::vector<std::string> buttons,
                          std::function<void(std::int32_t)> closed) override;
    void LaunchUri(const std::string& uri) override;
    // Any thread.
    void RunOnUiThread(std::function<void()> action) override;

private:
    std::shared_ptr<void> m_alive = std::make_shared<int>(0);
};

} // namespace Veltrix::Parlora::Wardrobe::View
