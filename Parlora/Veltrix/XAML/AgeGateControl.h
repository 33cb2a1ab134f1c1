#pragma once

#include <cstdint>

namespace Veltrix::XAML {

// The age gate. So far only its stored answer, which the app context reads at start-up;
// the gate's page comes with the UI framework's dialogs.
class AgeGateControl {
public:
    // The stored answer (an AgeGateResult value): -1 (Unknown) when none is stored. Never
    // shows anything. Any thread.
    static std::int32_t CurrentAgeGateResult();
};

} // namespace Veltrix::XAML
