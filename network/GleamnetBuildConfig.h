#pragma once

namespace Veltrix::Gleamnet {

// The network library's build flags: it is always built as a release library.
struct GleamnetBuildConfig {
    static constexpr bool IsRelease = true;
    static constexpr bool IsDevel = false;
    static constexpr bool IsProd = false;
    static constexpr bool IsProdOrDevel = false;
};

// The network library's version, sent with grid requests.
struct GleamnetVersion {
    static constexpr const char* Version = "2.8.2.0";
};

} // namespace Veltrix::Gleamnet
