#pragma once

#include <memory>
#include <string>

namespace PlatformPCL::Sound {
class IPlatformSound;
}
namespace PlatformPCL::Storage {
class IPlatformStorage;
}

namespace PlatformPCL {

// The registry of the portable services' platform implementations, filled once at
// start-up by PlatformExt::Extend. Every accessor fails with the missing-extension error
// (InvalidOperationException with MissingExtensionMessage()) until then. Thread-safe.
class Platform {
public:
    static std::shared_ptr<Platform> Instance();
    static void SetInstance(std::shared_ptr<Platform> instance);

    // Null when never assigned.
    static std::shared_ptr<Storage::IPlatformStorage> PlatformStorage();
    static void SetPlatformStorage(std::shared_ptr<Storage::IPlatformStorage> storage);
    static std::shared_ptr<Sound::IPlatformSound> PlatformSound();
    static void SetPlatformSound(std::shared_ptr<Sound::IPlatformSound> sound);

    static std::string MissingExtensionMessage();

private:
    // The registry, or the missing-extension error.
    static std::shared_ptr<Platform> Extended();

    std::shared_ptr<Sound::IPlatformSound> platformSound;
    std::shared_ptr<Storage::IPlatformStorage> platformStorage;
};

} // namespace PlatformPCL
