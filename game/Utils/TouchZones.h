#pragma once

#include "platform/PCL/Display/Rectangle.h"

namespace Veltrix::Utils {

// The character's six touch rectangles in scene pixels. The set is chosen on first use:
// the landscape set when the app is configured for a landscape layout then, else the
// portrait set. Any thread.
class TouchZones {
public:
    using Rectangle = PlatformPCL::Display::Rectangle;

    TouchZones() = delete;

    static const Rectangle& HEAD();
    static const Rectangle& BELLY();
    static const Rectangle& LEFT_FOOT();
    static const Rectangle& RIGHT_FOOT();
    static const Rectangle& TAIL();
    static const Rectangle& DUMPSTER();

    struct Set {
        Rectangle head, belly, leftFoot, rightFoot, tail, dumpster;
    };
    static const Set& Portrait();
    static const Set& Landscape();

private:
    static const Set& Current();
};

} // namespace Veltrix::Utils
