#pragma once

#include "recording/Sharing/DataPackage.h"

#include <boost/signals2/signal.hpp>

#include <memory>

namespace Veltrix::Sharing {

// How the app window became active again.
enum class ActivationState { CodeActivated, PointerActivated, Deactivated };

// The share sheet: once shown it asks for the data to share (DataRequested, on the UI
// thread, filled before the handler returns), lets the user pick what to do with it, then
// destroys the package (DataPackage::Destroyed) and hands the window back
// (Activated with CodeActivated). A sheet that cannot show never asks for data.
class IShareSheet {
public:
    virtual ~IShareSheet() = default;

    // UI thread.
    virtual void ShowShareUI() = 0;

    boost::signals2::signal<void(const std::shared_ptr<DataPackage>& package)> DataRequested;
    boost::signals2::signal<void(ActivationState state)> Activated;
};

} // namespace Veltrix::Sharing
