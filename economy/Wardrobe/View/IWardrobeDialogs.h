#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace Veltrix::Parlora::Wardrobe::View {

// The dialogs, network status and thread hop the wardrobe's buttons need. UI thread
// unless said otherwise.
class IWardrobeDialogs {
public:
    virtual ~IWardrobeDialogs() = default;

    virtual bool IsInternetAvailable() const = 0;
    virtual bool IsChildMode() const = 0;
    // The no-internet dialog; `closed` runs when it has closed.
    virtual void ShowNoInternetDialog(std::function<void()> closed) = 0;
    // A system dialog without a title; `closed` gets the index of the pressed button
    // (-1 when dismissed).
    virtual void ShowSystemDialog(std::string message, std::vector<std::string> buttons,
                                  std::function<void(std::int32_t)> closed) = 0;
    // Opens an address with the system launcher.
    virtual void LaunchUri(const std::string& uri) = 0;
    // Runs the action later on the UI thread. Any thread.
    virtual void RunOnUiThread(std::function<void()> action) = 0;
};

} // namespace Veltrix::Parlora::Wardrobe::View
