#pragma once

namespace Veltrix::WinUtils {

// Which configuration the platform library was built in; constant for a build (the whole
// project is built with one build type). A Debug build is the development configuration,
// every other build type the release one; there is no production-test build type.
class WinUtilsBuildConfig {
public:
    WinUtilsBuildConfig() = delete;

    static constexpr bool IsDevel()
    {
#ifdef NDEBUG
        return false;
#else
        return true;
#endif
    }
    static constexpr bool IsProd() { return false; }
    static constexpr bool IsProdOrDevel() { return IsDevel() || IsProd(); }
    static constexpr bool IsRelease() { return !IsProdOrDevel(); }
};

} // namespace Veltrix::WinUtils
