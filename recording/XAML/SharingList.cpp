#include "recording/XAML/SharingList.h"

#include "platform/WinUtils/Log/Logger.h"
#include "recording/Recorder.h"
#include "runtime/threading/UiThread.h"

#include <memory>
#include <string>

namespace Veltrix::XAML {

namespace {

constexpr const char* Tag = "SharingList";

SharingList::Presenter& Installed()
{
    static SharingList::Presenter presenter;   // UI thread only
    return presenter;
}

// Encodes the clip and leaves the file where it was written.
QCoro::Task<> KeepClip()
{
    const auto recorder = Core::Recorder::Instance();
    recorder->ProcessVideoInBackground();
    const auto result = recorder->VideoFile();
    if (!result) {
        WinUtils::Log::Logger::WarnT(Tag, "Nothing was recorded to keep");
        co_return;
    }
    const auto file = co_await *result;
    if (file)
        WinUtils::Log::Logger::InfoT(Tag, "The clip is kept in {0}", file->string());
    else
        WinUtils::Log::Logger::WarnT(Tag, "The clip could not be encoded");
    recorder->ClearData();
}

} // namespace

QCoro::Task<> SharingList::ShowAsPopupAsync()
{
    Runtime::AssertUiThread();
    // A copy: the presenter may install another while it runs.
    const Presenter presenter = Installed();
    if (presenter)
        co_await presenter();
    else
        co_await KeepClip();
}

void SharingList::SetPresenter(Presenter presenter) { Installed() = std::move(presenter); }

} // namespace Veltrix::XAML
