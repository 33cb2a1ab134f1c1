#pragma once

#include "platform/WinUtils/Storage/IsolatedStorageProperty.h"

namespace Veltrix::Gleamnet::Data {

// The user flags that back-end requests report. Any thread.
class UserData {
public:
    bool IsPassedAgeGate() const { return m_passedAgeGate.Value(); }
    void SetIsPassedAgeGate(bool value) { m_passedAgeGate.SetValue(value); }

private:
    WinUtils::Storage::IsolatedStorageProperty<bool> m_passedAgeGate{"UserPassedAgeGate", false};
};

} // namespace Veltrix::Gleamnet::Data
