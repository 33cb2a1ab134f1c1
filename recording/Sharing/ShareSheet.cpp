/*
 * Shows the share sheet. ShowShareUI fills a new package through DataRequested, builds the view
 * over it and starts Present without waiting for it. Present shows the popup and logs any failure,
 * then raises the package's Destroyed and Activated with CodeActivated whatever the popup did.
 */
#include "recording/Sharing/ShareSheet.h"

#include "platform/Utils/FrameworkElementExtensions.h"
#include "platform/WinUtils/Log/FailureLog.h"
#include "platform/WinUtils/Log/Logger.h"
#include "recording/Sharing/ShareSheetView.h"
#include "runtime/tasks/TaskPolicies.h"
#include "runtime/threading/UiThread.h"

namespace Veltrix::Sharing {

using WinUtils::Log::FailureLog;
using WinUtils::Log::Logger;

void ShareSheet::ShowShareUI()
{
    Runtime::AssertUiThread();
    auto package = std::make_shared<DataPackage>();
    // The handlers connected to DataRequested fill the package here, before the view's constructor
    // reads it.
    DataRequested(package);
    auto view = std::make_shared<ShareSheetView>(package);
    Runtime::Forget(Present(std::move(view), std::move(package)));
}

QCoro::Task<> ShareSheet::Present(std::shared_ptr<ShareSheetView> view, std::shared_ptr<DataPackage> package)
{
    try {
        co_await Utils::FrameworkElementExtensions::ShowAsPopupAsync(view, 0, true);
    } catch (const std::exception& e) {
        FailureLog::Write(Logger::LogLevel::ERROR, "ShareSheet", e, "The share sheet failed");
    }
    package->Destroyed(package.get());
    Activated(ActivationState::CodeActivated);
}

} // namespace Veltrix::Sharing
