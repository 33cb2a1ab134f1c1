#pragma once

#include "runtime/Exceptions.h"

#include <functional>
#include <string>

namespace ComponentsTest {

// What a call threw, as the most specific of the kinds callers tell apart: "none",
// "out of range", "argument", "invalid operation", "invalid data" (a PlatformException
// with HResults::InvalidData) or "platform <code>".
inline std::string ErrorKind(const std::function<void()>& call)
{
    try {
        call();
    } catch (const Runtime::ArgumentOutOfRangeException&) {
        return "out of range";
    } catch (const Runtime::ArgumentException&) {
        return "argument";
    } catch (const Runtime::InvalidOperationException&) {
        return "invalid operation";
    } catch (const Runtime::PlatformException& e) {
        return e.HResult() == Runtime::HResults::InvalidData ? "invalid data" : "platform " + std::to_string(e.HResult());
    }
    return "none";
}

} // namespace ComponentsTest
