#pragma once

#include "platform/WinUtils/Device/SystemFacts.h"
#include "platform/WinUtils/IDeviceManager.h"
#include "runtime/display/DisplayRequest.h"

#include <QRectF>

#include <atomic>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

class QObject;

namespace Veltrix::WinUtils {

// The device service of this platform. Device facts come from the machine itself (see
// SystemFacts), the physical resolution from the app's window (Runtime::Xaml::Window) at
// Initialize times its pixel ratio (at the first query after Initialize when there was
// no window yet), the network state from QNetworkInformation when a backend is
// available (else from the default route), the identifiers from the local settings. The identity texts the back end keys on (OS type
// and framework) keep the values it knows. A desktop is never a phone: the phone-only
// answers (installed sibling apps) are those of a desktop.
//
// The protected virtuals are the seams to the platform; test doubles override them.
// Thread-safe: any thread, except Initialize (UI thread).
class WinRTDeviceManager : public IDeviceManager, public std::enable_shared_from_this<WinRTDeviceManager> {
public:
    static constexpr const char* UNDEFINED_ID = "Undefined";
    static constexpr const char* UNDEFINED_NUMBER = "00000000";

    // `systemRoot` is where the system's files are read (tests pass a folder laid out
    // like "/").
    explicit WinRTDeviceManager(std::filesystem::path systemRoot = "/");
    ~WinRTDeviceManager() override;

    void Initialize() override;

    // Created once (under a lock, whichever thread asks first) and stored in the local
    // settings, so every later call and every later run gives the same text: the stored
    // "udidAdv", else the stored "udidGuid", else a new random GUID (lower-case,
    // hyphenated) stored under "udidGuid".
    std::string UDID();
    // The stored "uidSL", else the UDID scrambled by UserIdConverter (not stored);
    // InvalidOperationException "UDID data is not defined" when the UDID is "00000000".
    std::string UID() override;

    Runtime::Version OSVersion() override;
    Device::WinFramework OSFramework() override { return Device::WinFramework::WinRT; }
    Device::WinType OSType() override { return Device::WinType::Windows; }
    std::string DeviceModel() override;
    Device::ProcArchitecture DeviceProcArchitecture() override;
    std::string DeviceManufacturer() override;
    std::string DeviceHardwareVersion() override;
    std::string DeviceFirmwareVersion() override;
    std::string TwoLetterLanguage() override;
    std::string TwoLetterRegion() override;
    bool FastInternetConnection() override;
    bool IsNetworkAvaliable() override;
    bool IsInKidsCornerMode() override { return false; }
    double ScaleFactor() override;
    Device::Resolution ScreenResolutionType() override;
    PlatformPCL::Display::Size PhysicalScreenResolution() override;
    // The physical resolution with the shorter side as width.
    PlatformPCL::Display::Size PortraitResolutionSize();
    int64_t CurrentUnixTimeInMs() override;
    bool IdleModeEnabled() override { return !m_displayActive; }
    void SetIdleMode(bool enabled) override;
    void ResetSleepIdleTimer() override;
    float VolumeLevel() override { return 0.5f; }
    uint64_t AppTotalMemoryUsage() override;
    uint64_t AppCurrentMemoryUsage() override;
    Device::MemoryUsageLevel AppCurrentMemoryUsageLevel() override { return Device::MemoryUsageLevel::Unknown; }
    std::string InternalStoragePath() override;
    std::optional<std::vector<QUuid>> FindOurInstalledAppGuids() override;
    bool IsAppInstalled(const QUuid& appGuid) override;
    bool IsAppInstalled(const std::string& appGuid) override;
    bool OpenApp(const QUuid& appGuid, const std::string& launchUriFormat) override;
    bool OpenApp(const std::string& appGuid, const std::string& launchUriFormat) override;
    bool IsUiThread() override;
    void EnsureUiThread() override;
    void EnsureNotUiThread() override;
    void CallOnUI(std::function<void()> action) override;

    // The resolution classes: short side x long side of the physical resolution exactly.
    bool IsWVGA();
    bool IsFWVGA();
    bool IsQHD();
    bool IsXGA();
    bool IsWXGA();
    bool Is720p();
    bool Is1080p();
    bool IsWQHD();
    bool IsWinRTSmall();
    // The class of a portrait size (shorter side first); never FWVGA.
    static Device::Resolution ClassifyResolution(const PlatformPCL::Display::Size& portrait);

protected:
    struct ScreenInfo {
        QRectF bounds;      // the app window's, in view pixels; empty without a window
        double scale = 0;   // physical pixels per view pixel
        float rawDpiX = 0;
        float rawDpiY = 0;
    };
    // The app's window and its screen (the primary screen before there is a window); UI
    // thread only.
    virtual ScreenInfo ReadScreen();
    virtual std::unique_ptr<Runtime::DisplayRequest> CreateDisplayRequest();

private:
    // Online or not, when the network backend can tell; any thread.
    std::optional<bool> KnownReachability() const;

    struct DeviceInfo {
        std::string manufacturer;
        std::string productName;
    };

    void ApplyScreen(const ScreenInfo& screen);   // with m_mutex held
    bool IsResolution(Device::Resolution kind);
    void ApplyIdleMode(bool enabled);   // UI thread
    void WatchNetwork();                // UI thread

    const Device::SystemFacts m_facts;

    std::mutex m_mutex;   // guards the fields down to m_size
    std::optional<DeviceInfo> m_deviceInfo;
    QRectF m_displayBounds;
    double m_scale = 0;
    float m_rawDpiX = 0;
    float m_rawDpiY = 0;
    std::optional<PlatformPCL::Display::Size> m_size;

    // Guarded by one lock that all managers share (they share the settings store).
    std::optional<std::string> m_deviceUDID;
    std::optional<std::string> m_deviceUID;

    std::atomic<uint64_t> m_totalMemory{0};   // 0 until first read

    // The network state as QNetworkInformation last reported it (its enumerations'
    // values), or -1 without a backend. Written on the UI thread.
    std::atomic<int> m_reachability{-1};
    std::atomic<int> m_transportMedium{-1};
    std::unique_ptr<QObject> m_networkWatch;   // UI thread; ends the subscriptions

    // UI thread only.
    std::unique_ptr<Runtime::DisplayRequest> m_displayRequest;
    std::atomic<bool> m_displayActive{false};
};

} // namespace Veltrix::WinUtils
