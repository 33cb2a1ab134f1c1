#pragma once

#include "platform/PCL/Display/Size.h"
#include "platform/WinUtils/Device/MemoryUsageLevel.h"
#include "platform/WinUtils/Device/ProcArchitecture.h"
#include "platform/WinUtils/Device/Resolution.h"
#include "platform/WinUtils/Device/WinFramework.h"
#include "platform/WinUtils/Device/WinType.h"
#include "runtime/Version.h"

#include <QUuid>

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace Veltrix::WinUtils {

// The device service: what the rest of the app asks about the machine, its screen, its
// network and this process, the device identifiers, the maker's other apps, and the ways
// onto the UI thread. Reached through DeviceManager::Current(). Unless a method says
// otherwise it may be called from any thread.
class IDeviceManager {
public:
    virtual ~IDeviceManager() = default;

    // Takes the screen, device and network information. Once, on the UI thread, at start.
    virtual void Initialize() = 0;

    // The user id the back end knows the device by; stable across runs.
    virtual std::string UID() = 0;

    virtual Runtime::Version OSVersion() = 0;
    virtual Device::WinFramework OSFramework() = 0;
    virtual Device::WinType OSType() = 0;
    // Product name and maker of the machine; ArgumentNullException ("deviceInfo") before
    // Initialize.
    virtual std::string DeviceModel() = 0;
    virtual Device::ProcArchitecture DeviceProcArchitecture() = 0;
    virtual std::string DeviceManufacturer() = 0;
    virtual std::string DeviceHardwareVersion() = 0;
    virtual std::string DeviceFirmwareVersion() = 0;
    // ISO 639-1 language and ISO 3166 region of the user's locale ("en", "US").
    virtual std::string TwoLetterLanguage() = 0;
    virtual std::string TwoLetterRegion() = 0;

    // Connected to the internet through a wired, wireless or IEEE 1394 adapter.
    virtual bool FastInternetConnection() = 0;
    // Connected to the internet at all.
    virtual bool IsNetworkAvaliable() = 0;
    virtual bool IsInKidsCornerMode() = 0;

    // Physical pixels per view pixel; 0 until Initialize or the first resolution query.
    virtual double ScaleFactor() = 0;
    virtual Device::Resolution ScreenResolutionType() = 0;
    // The screen's size in physical pixels, taken once.
    virtual PlatformPCL::Display::Size PhysicalScreenResolution() = 0;
    virtual int64_t CurrentUnixTimeInMs() = 0;

    // False while the app keeps the screen from going idle.
    virtual bool IdleModeEnabled() = 0;
    // Lets the screen go idle (true) or keeps it on (false); runs on the UI thread.
    virtual void SetIdleMode(bool enabled) = 0;
    // Restarts the system's idle timer (keeps the screen on once, then lets it go).
    virtual void ResetSleepIdleTimer() = 0;
    virtual float VolumeLevel() = 0;

    // The memory the app may use and the memory it uses now, in bytes.
    virtual uint64_t AppTotalMemoryUsage() = 0;
    virtual uint64_t AppCurrentMemoryUsage() = 0;
    virtual Device::MemoryUsageLevel AppCurrentMemoryUsageLevel() = 0;
    // The app's local folder.
    virtual std::string InternalStoragePath() = 0;

    // The maker's apps installed on this device, or nullopt where the device cannot tell.
    virtual std::optional<std::vector<QUuid>> FindOurInstalledAppGuids() = 0;
    virtual bool IsAppInstalled(const QUuid& appGuid) = 0;
    // A text that is not a GUID names no installed app.
    virtual bool IsAppInstalled(const std::string& appGuid) = 0;
    // Launches the installed app through `launchUriFormat` filled with its GUID
    // (DeviceManager::VxLaunchUriFormat); false when it is not installed or the launch
    // failed (logged).
    virtual bool OpenApp(const QUuid& appGuid, const std::string& launchUriFormat) = 0;
    virtual bool OpenApp(const std::string& appGuid, const std::string& launchUriFormat) = 0;

    virtual bool IsUiThread() = 0;
    // InvalidOperationException "Not running on UI thread" / "Running on UI thread".
    virtual void EnsureUiThread() = 0;
    virtual void EnsureNotUiThread() = 0;
    // Runs `action` at once on the UI thread, else queues it there and returns.
    virtual void CallOnUI(std::function<void()> action) = 0;
};

} // namespace Veltrix::WinUtils
