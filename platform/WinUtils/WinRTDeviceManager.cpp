/*
 * Answers questions about the device and its surroundings: identifiers kept in local settings,
 * hardware facts read through m_facts, locale codes from Qt, network state from
 * QNetworkInformation, screen size and resolution class, keeping the screen awake, and launching
 * the maker's other apps. Initialize must run on the UI thread before DeviceModel or
 * DeviceManufacturer, which assert that m_deviceInfo is set. Screen values and device info are
 * shared under m_mutex, while identifiers use one process-wide mutex. Qt signals keep
 * m_reachability and m_transportMedium current once WatchNetwork has connected them, and the
 * network answers prefer those values over the default route.
 */
#include "platform/WinUtils/WinRTDeviceManager.h"

#include "platform/WinUtils/Launcher.h"
#include "platform/WinUtils/Log/Logger.h"
#include "platform/WinUtils/UserIdConverter.h"
#include "platform/WinUtils/Utils/Assert.h"
#include "platform/WinUtils/Utils/TimeUtils.h"
#include "runtime/Exceptions.h"
#include "runtime/Format.h"
#include "runtime/settings/SettingsStore.h"
#include "runtime/storage/StorageRoots.h"
#include "runtime/threading/UiThread.h"
#include "runtime/xaml/Window.h"

#include <QGuiApplication>
#include <QLocale>
#include <QNetworkInformation>
#include <QQuickWindow>
#include <QScreen>

#include <algorithm>
#include <cmath>
#include <iterator>

namespace Veltrix::WinUtils {

using Device::Resolution;
using Log::Logger;
using PlatformPCL::Display::Size;

namespace {

constexpr std::string_view Tag = "WinRTDeviceManager";

// Settings keys of the identifiers.
constexpr std::string_view UdidAdvKey = "udidAdv";
// UDID() reads udidAdv first and falls back to udidGuid; only udidGuid is ever written here,
// holding a generated GUID.
constexpr std::string_view UdidGuidKey = "udidGuid";
// UID() only reads this key: a UID converted from the UDID is cached in memory but never stored.
constexpr std::string_view UidSLKey = "uidSL";

// One lock for every manager of the process: they share one settings store, and two
// callers must never each create and store a different identifier.
std::mutex identityMutex;

// A named portrait size, short side as width and long side as height; one kind can have several
// entries, as WXGA has three.
struct ResolutionClass {
    Resolution kind;
    int shortSide;
    int longSide;
};

// In the order the classification tries them. FWVGA is last: it only answers IsFWVGA,
// the classification never reports it.
constexpr ResolutionClass resolutionClasses[] = {
    {Resolution::WQHD, 1440, 2560},   {Resolution::HD1080p, 1080, 1920}, {Resolution::HD720p, 720, 1280},
    {Resolution::WXGA, 768, 1280},    {Resolution::WXGA, 768, 1366},     {Resolution::WXGA, 800, 1280},
    {Resolution::XGA, 768, 1024},     {Resolution::QHD, 540, 960},       {Resolution::WVGA, 480, 800},
    {Resolution::WinRTSmall, 857, 1317}, {Resolution::FWVGA, 480, 854},
};

// Exact pixel equality, so 1080x1920 matches HD1080p but 1920x1080 does not; callers pass the size
// from PortraitResolutionSize.
bool Matches(const ResolutionClass& resolution, const Size& portrait)
{
    return portrait.Width == resolution.shortSide && portrait.Height == resolution.longSide;
}

// Read afresh on each call from whatever settings store is current.
Runtime::SettingsValues LocalSettings()
{
    return Runtime::SettingsStore::Current()->LocalSettings().Values();
}

// The non-empty text stored under `key`, if any. A value that cannot be read as text is
// logged and counts as absent.
std::optional<std::string> StoredText(const Runtime::SettingsValues& values, std::string_view key)
{
    try {
        // A stored empty string counts as absent, so an empty udidGuid makes UDID() generate and
        // store a new GUID over it.
        auto text = values.TryLookup<std::string>(key);
        if (text && !text->empty())
            return text;
    } catch (const std::exception& e) {
        Logger::ErrorT(Tag, e, "Cannot read the setting {0}", key);
    }
    return std::nullopt;
}

// A failure to store is logged: the identifier still serves this run.
void Store(Runtime::SettingsValues& values, std::string_view key, const std::string& text)
{
    try {
        values.Insert(key, text);
    } catch (const std::exception& e) {
        Logger::ErrorT(Tag, e, "Cannot store the setting {0}", key);
    }
}

// Braces are dropped, giving the plain hyphenated GUID text, both for stored UDIDs and for the
// launch address.
std::string GuidText(const QUuid& guid)
{
    return guid.toString(QUuid::WithoutBraces).toStdString();
}

} // namespace

// m_facts reads the hardware, firmware, memory and route facts under this system root.
WinRTDeviceManager::WinRTDeviceManager(std::filesystem::path systemRoot) : m_facts(std::move(systemRoot)) {}

WinRTDeviceManager::~WinRTDeviceManager() = default;

void WinRTDeviceManager::Initialize()
{
    Runtime::AssertUiThread();
    // The screen is read before the lock is taken, so m_mutex is held only while the results are
    // copied in.
    DeviceInfo info{m_facts.SystemVendor(), m_facts.ProductName()};
    const ScreenInfo screen = ReadScreen();
    {
        std::lock_guard lock(m_mutex);
        m_deviceInfo = std::move(info);
        ApplyScreen(screen);
    }
    // Runs after the screen setup; without a network backend it returns early and the network
    // answers fall back to the default route.
    WatchNetwork();
}

// Identifiers

std::string WinRTDeviceManager::UDID()
{
    // Held across lookup, generation and storing, so two managers never each create and store a
    // different GUID.
    std::lock_guard lock(identityMutex);
    if (m_deviceUDID)
        return *m_deviceUDID;
    auto values = LocalSettings();
    auto udid = StoredText(values, UdidAdvKey);
    if (!udid)
        udid = StoredText(values, UdidGuidKey);
    // Neither key holds text: a fresh GUID is stored under udidGuid and is read back on later
    // runs.
    if (!udid) {
        // This platform has no advertising identifier: the UDID is a random GUID.
        udid = GuidText(QUuid::createUuid());
        Store(values, UdidGuidKey, *udid);
    }
    // Cached even when storing failed, so this run keeps one UDID.
    m_deviceUDID = udid;
    return *udid;
}

std::string WinRTDeviceManager::UID()
{
    {
        // The lock is released before UDID() is called, because UDID() takes the same
        // non-recursive mutex and would deadlock.
        std::lock_guard lock(identityMutex);
        if (m_deviceUID)
            return *m_deviceUID;
        if (auto stored = StoredText(LocalSettings(), UidSLKey)) {
            m_deviceUID = stored;
            return *stored;
        }
    }
    const std::string udid = UDID();
    // A stored UDID equal to UNDEFINED_NUMBER cannot be converted and is refused.
    if (udid == UNDEFINED_NUMBER)
        throw Runtime::InvalidOperationException("UDID data is not defined");
    std::string uid = UserIdConverter::UdidToUid(udid);
    // Two callers can get here at once; whichever finishes last sets m_deviceUID.
    std::lock_guard lock(identityMutex);
    m_deviceUID = uid;
    return uid;
}

// Device facts

Runtime::Version WinRTDeviceManager::OSVersion()
{
    return m_facts.OsVersion();
}

std::string WinRTDeviceManager::DeviceModel()
{
    std::lock_guard lock(m_mutex);
    // Throws via the assertion when Initialize has not yet run.
    Utils::Assert::NotNull(m_deviceInfo, "deviceInfo");
    return m_deviceInfo->productName;
}

std::string WinRTDeviceManager::DeviceManufacturer()
{
    std::lock_guard lock(m_mutex);
    Utils::Assert::NotNull(m_deviceInfo, "deviceInfo");
    return m_deviceInfo->manufacturer;
}

Device::ProcArchitecture WinRTDeviceManager::DeviceProcArchitecture()
{
#if defined(__x86_64__)
    return Device::ProcArchitecture::x64;
#elif defined(__i386__)
    return Device::ProcArchitecture::X86;
#elif defined(__arm__)
    return Device::ProcArchitecture::ARM;
#else
    return Device::ProcArchitecture::Unknown;   // 64-bit ARM among others: no value for it
#endif
}

std::string WinRTDeviceManager::DeviceHardwareVersion()
{
    std::string version = m_facts.ProductVersion();
    // Empty means the fact could not be read, reported as UNDEFINED_NUMBER; the firmware version
    // below works the same way.
    return version.empty() ? UNDEFINED_NUMBER : version;
}

std::string WinRTDeviceManager::DeviceFirmwareVersion()
{
    std::string version = m_facts.BiosVersion();
    return version.empty() ? UNDEFINED_NUMBER : version;
}

// The C locale (LANG=C) follows the conventions of US English, so it reads as "en" and "US".
std::string WinRTDeviceManager::TwoLetterLanguage()
{
    // The default QLocale, which follows the process's locale settings.
    const QLocale locale;
    if (locale.language() == QLocale::C)
        return "en";
    return QLocale::languageToCode(locale.language()).toStdString();
}

std::string WinRTDeviceManager::TwoLetterRegion()
{
    const QLocale locale;
    // A locale without a territory also reads as "US", as does the C locale.
    if (locale.language() == QLocale::C || locale.territory() == QLocale::AnyTerritory)
        return "US";
    return QLocale::territoryToCode(locale.territory()).toStdString();
}

uint64_t WinRTDeviceManager::AppTotalMemoryUsage()
{
    // The machine's memory does not change while the app runs.
    uint64_t total = m_totalMemory.load(std::memory_order_relaxed);
    // Zero marks "not read yet", so a machine whose memory reads as 0 is asked again on every
    // call. Relaxed order suffices because no other data is published with the number.
    if (total == 0) {
        total = m_facts.PhysicalMemoryBytes();
        m_totalMemory.store(total, std::memory_order_relaxed);
    }
    return total;
}

uint64_t WinRTDeviceManager::AppCurrentMemoryUsage()
{
    return m_facts.ProcessResidentBytes();
}

std::string WinRTDeviceManager::InternalStoragePath()
{
    return Runtime::StorageRoots::LocalFolder().string();
}

int64_t WinRTDeviceManager::CurrentUnixTimeInMs()
{
    return Utils::TimeUtils::CurrentTimeMillis();
}

// Network

void WinRTDeviceManager::WatchNetwork()
{
    // Without a backend, m_networkWatch stays null and the reachability and medium values keep
    // their initial state.
    if (!QNetworkInformation::instance() && !QNetworkInformation::loadDefaultBackend())
        return;
    QNetworkInformation* info = QNetworkInformation::instance();
    // The context object for both connections: it is destroyed with the manager, which disconnects
    // the lambdas that capture this.
    m_networkWatch = std::make_unique<QObject>();
    m_reachability = static_cast<int>(info->reachability());
    m_transportMedium = static_cast<int>(info->transportMedium());
    QObject::connect(info, &QNetworkInformation::reachabilityChanged, m_networkWatch.get(),
                     [this](QNetworkInformation::Reachability reachability) { m_reachability = static_cast<int>(reachability); });
    QObject::connect(info, &QNetworkInformation::transportMediumChanged, m_networkWatch.get(),
                     [this](QNetworkInformation::TransportMedium medium) { m_transportMedium = static_cast<int>(medium); });
}

std::optional<bool> WinRTDeviceManager::KnownReachability() const
{
    using Reachability = QNetworkInformation::Reachability;
    const int reachability = m_reachability;
    // Values above Unknown are known answers: only Online gives true, while Disconnected, Local
    // and Site give false.
    if (reachability > static_cast<int>(Reachability::Unknown))
        return reachability == static_cast<int>(Reachability::Online);
    return std::nullopt;
}

bool WinRTDeviceManager::IsNetworkAvaliable()
{
    // A known reachability wins over the route check.
    if (const auto known = KnownReachability())
        return *known;
    // No backend, or one that cannot tell: a default route is the best sign of internet.
    return m_facts.DefaultRouteInterface().has_value();
}

bool WinRTDeviceManager::FastInternetConnection()
{
    using Medium = QNetworkInformation::TransportMedium;
    const int medium = m_transportMedium;
    // A known medium is fast only when it is Ethernet or WiFi and the network is reachable;
    // Cellular or Bluetooth give false.
    if (medium > static_cast<int>(Medium::Unknown))
        return IsNetworkAvaliable() && (medium == static_cast<int>(Medium::Ethernet) || medium == static_cast<int>(Medium::WiFi));
    // Without a known medium the default route answers both questions: it is read once.
    const auto route = m_facts.DefaultRouteInterface();
    // value_or(true): an unknown reachability does not veto the route, but a known offline state
    // returns false.
    if (!route || !KnownReachability().value_or(true))
        return false;
    return m_facts.IsFastInterface(*route);
}

// Screen

WinRTDeviceManager::ScreenInfo WinRTDeviceManager::ReadScreen()
{
    // Outside a GUI application there is no screen: the default ScreenInfo leaves bounds empty and
    // the scale at its default.
    if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        return {};
    // The bounds are the app's window's; before there is one only the screen is known.
    const Runtime::Xaml::Window* window = Runtime::Xaml::Window::Current();
    const QScreen* screen = window ? window->Native().screen() : QGuiApplication::primaryScreen();
    if (!screen)
        return {};
    // Without a window the bounds stay empty, so PhysicalScreenResolution yields 0x0 and does not
    // cache it.
    const QRectF bounds = window ? QRectF(window->Native().geometry()) : QRectF();
    const double scale = window ? window->Native().devicePixelRatio() : screen->devicePixelRatio();
    return {bounds, scale, static_cast<float>(screen->physicalDotsPerInchX()), static_cast<float>(screen->physicalDotsPerInchY())};
}

// Callers hold m_mutex, since these fields are read under it.
void WinRTDeviceManager::ApplyScreen(const ScreenInfo& screen)
{
    m_displayBounds = screen.bounds;
    m_scale = screen.scale;
    m_rawDpiX = screen.rawDpiX;
    m_rawDpiY = screen.rawDpiY;
}

double WinRTDeviceManager::ScaleFactor()
{
    std::lock_guard lock(m_mutex);
    return m_scale;
}

Size WinRTDeviceManager::PhysicalScreenResolution()
{
    // A unique_lock, so it can be released around ReadScreen, which touches the window and must
    // not run under m_mutex.
    std::unique_lock lock(m_mutex);
    if (m_size)
        return *m_size;
    // Not initialised yet, or without a window then: the window can only be asked on the
    // UI thread.
    if ((m_scale <= 0 || m_displayBounds.isEmpty()) && Runtime::IsUiThread()) {
        lock.unlock();
        const ScreenInfo screen = ReadScreen();
        lock.lock();
        ApplyScreen(screen);
    }
    // Logical bounds times scale, floored: a 1280x720 window at scale 1.5 gives 1920x1080.
    const Size size(std::floor(m_displayBounds.width() * m_scale), std::floor(m_displayBounds.height() * m_scale));
    // Taken once; a size from before the screen was known is not kept.
    if (size.Width > 0 && size.Height > 0)
        m_size = size;
    return size;
}

Size WinRTDeviceManager::PortraitResolutionSize()
{
    const Size size = PhysicalScreenResolution();
    // Landscape sizes are swapped to portrait, so 1920x1080 becomes 1080x1920 for the resolution
    // table.
    return size.Width > size.Height ? Size(size.Height, size.Width) : size;
}

Resolution WinRTDeviceManager::ClassifyResolution(const Size& portrait)
{
    // The first match in table order wins; FWVGA is skipped, so 480x854 classifies as Unknown even
    // though IsFWVGA is true.
    for (const auto& resolution : resolutionClasses) {
        if (resolution.kind != Resolution::FWVGA && Matches(resolution, portrait))
            return resolution.kind;
    }
    return Resolution::Unknown;
}

Resolution WinRTDeviceManager::ScreenResolutionType()
{
    return ClassifyResolution(PortraitResolutionSize());
}

bool WinRTDeviceManager::IsResolution(Resolution kind)
{
    const Size portrait = PortraitResolutionSize();
    // Checks every entry of the kind, so IsWXGA is true for any of the three WXGA sizes.
    return std::any_of(std::begin(resolutionClasses), std::end(resolutionClasses),
                       [&](const ResolutionClass& resolution) { return resolution.kind == kind && Matches(resolution, portrait); });
}

bool WinRTDeviceManager::IsWVGA() { return IsResolution(Resolution::WVGA); }
bool WinRTDeviceManager::IsFWVGA() { return IsResolution(Resolution::FWVGA); }
bool WinRTDeviceManager::IsQHD() { return IsResolution(Resolution::QHD); }
bool WinRTDeviceManager::IsXGA() { return IsResolution(Resolution::XGA); }
bool WinRTDeviceManager::IsWXGA() { return IsResolution(Resolution::WXGA); }
bool WinRTDeviceManager::Is720p() { return IsResolution(Resolution::HD720p); }
bool WinRTDeviceManager::Is1080p() { return IsResolution(Resolution::HD1080p); }
bool WinRTDeviceManager::IsWQHD() { return IsResolution(Resolution::WQHD); }
bool WinRTDeviceManager::IsWinRTSmall() { return IsResolution(Resolution::WinRTSmall); }

// Idle mode

void WinRTDeviceManager::SetIdleMode(bool enabled)
{
    // The weak pointer lets a manager destroyed before the UI runs the action be skipped instead
    // of used.
    CallOnUI([weak = weak_from_this(), enabled] {
        if (const auto self = weak.lock())
            self->ApplyIdleMode(enabled);
    });
}

void WinRTDeviceManager::ResetSleepIdleTimer()
{
    // Keeping the screen on and letting it go again restarts the system's idle timer.
    SetIdleMode(false);
    // Activating and then releasing: the order matters, since the last call leaves the screen free
    // to sleep.
    SetIdleMode(true);
}

void WinRTDeviceManager::ApplyIdleMode(bool enabled)
{
    try {
        // Created once, lazily, on the UI thread, and reused for every later change.
        if (!m_displayRequest) {
            m_displayRequest = CreateDisplayRequest();
            // The desktop answers later; a refused request leaves the screen free to sleep.
            m_displayRequest->Failed.connect([this](const Runtime::PlatformException& e) {
                Logger::ErrorT(Tag, e, "Error creating DisplayRequest");
                // Brings the flag back in line with the request's real state, so the next call
                // tries again.
                m_displayActive = m_displayRequest->IsActive();
            });
        }
        // Only changes of state reach the request, so repeated calls with the same value do
        // nothing.
        if (enabled && m_displayActive) {
            m_displayRequest->RequestRelease();
            m_displayActive = false;
        } else if (!enabled && !m_displayActive) {
            m_displayRequest->RequestActive();
            m_displayActive = true;
        }
    } catch (const std::exception& e) {
        Logger::ErrorT(Tag, e, "Error creating DisplayRequest");
    }
}

std::unique_ptr<Runtime::DisplayRequest> WinRTDeviceManager::CreateDisplayRequest()
{
    return std::make_unique<Runtime::DisplayRequest>();
}

// The maker's other apps

std::optional<std::vector<QUuid>> WinRTDeviceManager::FindOurInstalledAppGuids()
{
    // Only a phone lists the apps of its publisher; a desktop cannot tell.
    return std::nullopt;
}

bool WinRTDeviceManager::IsAppInstalled(const QUuid& appGuid)
{
    const auto installed = FindOurInstalledAppGuids();
    // No list (nullopt) counts as not installed, so the answer is false whenever the publisher's
    // apps cannot be listed.
    return installed && std::find(installed->begin(), installed->end(), appGuid) != installed->end();
}

bool WinRTDeviceManager::IsAppInstalled(const std::string& appGuid)
{
    // Text that does not parse gives a null QUuid, which counts as not installed.
    const QUuid guid = QUuid::fromString(QString::fromStdString(appGuid));
    return !guid.isNull() && IsAppInstalled(guid);
}

bool WinRTDeviceManager::OpenApp(const QUuid& appGuid, const std::string& launchUriFormat)
{
    if (!IsAppInstalled(appGuid))
        return false;
    // Starts as the format itself, so the log shows something even when Format throws.
    std::string uri = launchUriFormat;
    try {
        // The format's {0} receives the GUID text without braces.
        uri = Runtime::Format(launchUriFormat, GuidText(appGuid));
        if (!Launcher::LaunchUri(uri))
            throw Runtime::InvalidOperationException("The desktop did not open the address");
        return true;
    } catch (const std::exception& e) {
        Logger::ErrorT(Tag, e, "Cannot launch URI {0}", uri);
        return false;
    }
}

bool WinRTDeviceManager::OpenApp(const std::string& appGuid, const std::string& launchUriFormat)
{
    const QUuid guid = QUuid::fromString(QString::fromStdString(appGuid));
    return !guid.isNull() && OpenApp(guid, launchUriFormat);
}

// UI thread

bool WinRTDeviceManager::IsUiThread() { return Runtime::IsUiThread(); }
void WinRTDeviceManager::EnsureUiThread() { Runtime::EnsureUiThread(); }
void WinRTDeviceManager::EnsureNotUiThread() { Runtime::EnsureNotUiThread(); }
void WinRTDeviceManager::CallOnUI(std::function<void()> action) { Runtime::CallOnUiThread(std::move(action)); }

} // namespace Veltrix::WinUtils
