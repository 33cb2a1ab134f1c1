/*
 * Keeps one process-wide registry object behind a mutex and serves the storage and sound
 * implementations stored in it. Instance and SetInstance read and replace the registry pointer.
 * Every other accessor first goes through Extended, which throws the missing-extension error while
 * no registry is set, and then reads or writes the registry's field under the same mutex.
 */
#include "platform/PCL/Platform.h"

#include "runtime/Exceptions.h"
#include "runtime/Format.h"

#include <mutex>

namespace PlatformPCL {

namespace {

std::mutex registryMutex;
std::shared_ptr<Platform> instance;

} // namespace

// The text is built on the first call, reused after that, and {0}, {1} and {2} are filled with the
// library name, its extension pattern and the call to make.
std::string Platform::MissingExtensionMessage()
{
    // The line break and the 16 blanks before "and ensure" are part of the message.
    static const std::string message = Runtime::Format(
        "The {0} extension for the current platform is missing. Ensure that the current project references both {0} "
        "and the platform-specific extension {1} \r\n                and ensure that you call {2} to extend the {0} "
        "with its platform specific implementation.",
        "PlatformPCL", Runtime::Format("{0}.Ext.<Platform Name>", "PlatformPCL"), "PlatformExt.Extend()");
    return message;
}

std::shared_ptr<Platform> Platform::Instance()
{
    std::lock_guard lock(registryMutex);
    return instance;
}

void Platform::SetInstance(std::shared_ptr<Platform> value)
{
    std::lock_guard lock(registryMutex);
    instance = std::move(value);
}

std::shared_ptr<Platform> Platform::Extended()
{
    auto current = Instance();
    if (!current)
        throw Runtime::InvalidOperationException(MissingExtensionMessage());
    return current;
}

std::shared_ptr<Storage::IPlatformStorage> Platform::PlatformStorage()
{
    // Extended runs before the lock is taken because it locks the same non-recursive mutex through
    // Instance; locking first would deadlock.
    auto registry = Extended();
    std::lock_guard lock(registryMutex);
    return registry->platformStorage;
}

void Platform::SetPlatformStorage(std::shared_ptr<Storage::IPlatformStorage> storage)
{
    auto registry = Extended();
    std::lock_guard lock(registryMutex);
    registry->platformStorage = std::move(storage);
}

std::shared_ptr<Sound::IPlatformSound> Platform::PlatformSound()
{
    auto registry = Extended();
    std::lock_guard lock(registryMutex);
    return registry->platformSound;
}

void Platform::SetPlatformSound(std::shared_ptr<Sound::IPlatformSound> sound)
{
    auto registry = Extended();
    std::lock_guard lock(registryMutex);
    registry->platformSound = std::move(sound);
}

} // namespace PlatformPCL
