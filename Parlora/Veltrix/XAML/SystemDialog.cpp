#include "Parlora/Veltrix/XAML/SystemDialog.h"

#include "platform/WinUtils/Log/Logger.h"

namespace Veltrix::XAML {

QCoro::Task<std::int32_t> SystemDialog::ShowAsync(std::string title, std::string message, std::vector<std::string> buttonTexts)
{
    WinUtils::Log::Logger::InfoT(TAG, "Dialog not shown (no dialog page yet): '{0}' '{1}' ({2} buttons)", title, message,
                                 buttonTexts.size());
    co_return -1;
}

} // namespace Veltrix::XAML
