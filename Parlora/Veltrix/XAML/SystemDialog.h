#pragma once

#include <QCoro/QCoroTask>

#include <cstdint>
#include <string>
#include <vector>

namespace Veltrix::XAML {

// The plain dialog of the system: a title, a message and text buttons. So far only the
// call that asks the question; until the dialog's page exists it logs the question at
// Info and answers -1, as a dialog closed without a button press does. UI thread.
class SystemDialog {
public:
    static constexpr const char* TAG = "SystemDialog";

    // The index of the button the user pressed; -1 when closed without one.
    static QCoro::Task<std::int32_t> ShowAsync(std::string title, std::string message, std::vector<std::string> buttonTexts);
};

} // namespace Veltrix::XAML
