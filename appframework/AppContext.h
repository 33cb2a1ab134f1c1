#pragma once

#include <atomic>
#include <memory>
#include <mutex>
#include <string_view>
#include <utility>

namespace Veltrix::Core {
class VideoClipProvider;
}
namespace Veltrix::Gleamnet::Analytics::BigQuery {
class BigQueryTracker;
}
namespace Veltrix::Gleamnet::Analytics::Google {
class GoogleAnalyticsTracker;
}
namespace Veltrix::Gleamnet::Data {
class AppData;
class EventingAppSession;
class UserData;
} // namespace Veltrix::Gleamnet::Data
namespace Veltrix::Gleamnet::Promo::Grid {
class GridManager;
}
namespace Veltrix::Gleamnet::Promo::GridHtml {
class GridHtmlManager;
}
namespace Veltrix::Gleamnet::Promo::News {
class NewsManager;
}
namespace Veltrix::Gleamnet::Settings {
class AppSettings;
}
namespace Veltrix::Parlora::Events {
class IEventTracker;
class IPushNotificationManager;
} // namespace Veltrix::Parlora::Events

namespace Veltrix::Core {

// The holder of the app-wide service objects of the network library and the app
// framework: it creates them in a fixed order, wires them to each other once
// (ApplyProperties), initialises them once (InitObjects) and passes the app's start,
// resume, suspend and network-available moments on to them. The app makes the one
// instance at start-up and installs it as Instance.
//
// The event tracker, push manager and clip provider are the process-wide instances of
// their classes; the context only refers to them. When no event tracker was installed
// before (EventTracker::Instance still the do-nothing default), the context makes the
// app's tracker and installs it once construction has succeeded.
//
// Threads: construction, ApplyProperties and InitObjects run on the UI thread; the
// services are read-only afterwards. The hooks run on any thread and may overlap: the
// services do their own locking. The setters exist for the app's set-up and for tests.
class AppContext {
public:
    static constexpr std::string_view Tag = "AppContext";

    // The app's context; null until the app installs it.
    static std::shared_ptr<AppContext> Instance();
    static void SetInstance(std::shared_ptr<AppContext> context);

    // Creates the services. Throws Runtime::InvalidOperationException when
    // AppConfiguration::ApplicationId is not set; nothing is installed then.
    AppContext();
    ~AppContext();
    AppContext(const AppContext&) = delete;
    AppContext& operator=(const AppContext&) = delete;

    // Once per process; the caller guards the call with PropertiesApplied under Lock.
    void ApplyProperties();
    // Once per process, after ApplyProperties; guarded with Initialized under Lock.
    void InitObjects();

    void OnAppStart();
    void OnAppResume();
    void OnAppSuspend();
    void OnNetworkAvailable();

    // Held by the app framework while it tests and sets the two flags below.
    std::mutex& Lock() { return m_lock; }
    bool PropertiesApplied() const { return m_propertiesApplied.load(); }
    void SetPropertiesApplied(bool value) { m_propertiesApplied.store(value); }
    bool Initialized() const { return m_initialized.load(); }
    void SetInitialized(bool value) { m_initialized.store(value); }

    const std::shared_ptr<Gleamnet::Settings::AppSettings>& AppSettings() const { return m_appSettings; }
    void SetAppSettings(std::shared_ptr<Gleamnet::Settings::AppSettings> value) { m_appSettings = std::move(value); }
    const std::shared_ptr<Gleamnet::Data::AppData>& AppData() const { return m_appData; }
    void SetAppData(std::shared_ptr<Gleamnet::Data::AppData> value) { m_appData = std::move(value); }
    const std::shared_ptr<Gleamnet::Data::EventingAppSession>& AppSession() const { return m_appSession; }
    void SetAppSession(std::shared_ptr<Gleamnet::Data::EventingAppSession> value) { m_appSession = std::move(value); }
    const std::shared_ptr<Gleamnet::Data::UserData>& UserData() const { return m_userData; }
    void SetUserData(std::shared_ptr<Gleamnet::Data::UserData> value) { m_userData = std::move(value); }
    const std::shared_ptr<Gleamnet::Analytics::Google::GoogleAnalyticsTracker>& GoogleAnalyticsTracker() const { return m_googleAnalyticsTracker; }
    void SetGoogleAnalyticsTracker(std::shared_ptr<Gleamnet::Analytics::Google::GoogleAnalyticsTracker> value) { m_googleAnalyticsTracker = std::move(value); }
    const std::shared_ptr<Gleamnet::Analytics::BigQuery::BigQueryTracker>& BigQueryTracker() const { return m_bigQueryTracker; }
    void SetBigQueryTracker(std::shared_ptr<Gleamnet::Analytics::BigQuery::BigQueryTracker> value) { m_bigQueryTracker = std::move(value); }
    const std::shared_ptr<Parlora::Events::IEventTracker>& EventTracker() const { return m_eventTracker; }
    void SetEventTracker(std::shared_ptr<Parlora::Events::IEventTracker> value) { m_eventTracker = std::move(value); }
    const std::shared_ptr<Parlora::Events::IPushNotificationManager>& PushNotificationManager() const { return m_pushNotificationManager; }
    void SetPushNotificationManager(std::shared_ptr<Parlora::Events::IPushNotificationManager> value) { m_pushNotificationManager = std::move(value); }
    const std::shared_ptr<Gleamnet::Promo::Grid::GridManager>& GridManager() const { return m_gridManager; }
    void SetGridManager(std::shared_ptr<Gleamnet::Promo::Grid::GridManager> value) { m_gridManager = std::move(value); }
    const std::shared_ptr<Gleamnet::Promo::GridHtml::GridHtmlManager>& GridHtmlManager() const { return m_gridHtmlManager; }
    void SetGridHtmlManager(std::shared_ptr<Gleamnet::Promo::GridHtml::GridHtmlManager> value) { m_gridHtmlManager = std::move(value); }
    const std::shared_ptr<Gleamnet::Promo::News::NewsManager>& NewsManager() const { return m_newsManager; }
    void SetNewsManager(std::shared_ptr<Gleamnet::Promo::News::NewsManager> value) { m_newsManager = std::move(value); }
    const std::shared_ptr<Core::VideoClipProvider>& VideoClipProvider() const { return m_videoClipProvider; }
    void SetVideoClipProvider(std::shared_ptr<Core::VideoClipProvider> value) { m_videoClipProvider = std::move(value); }

private:
    void InstantiateObjects();

    std::mutex m_lock;
    std::atomic<bool> m_propertiesApplied = false;
    std::atomic<bool> m_initialized = false;

    std::shared_ptr<Gleamnet::Settings::AppSettings> m_appSettings;
    std::shared_ptr<Gleamnet::Data::AppData> m_appData;
    std::shared_ptr<Gleamnet::Data::EventingAppSession> m_appSession;
    std::shared_ptr<Gleamnet::Data::UserData> m_userData;
    std::shared_ptr<Gleamnet::Analytics::Google::GoogleAnalyticsTracker> m_googleAnalyticsTracker;
    std::shared_ptr<Gleamnet::Analytics::BigQuery::BigQueryTracker> m_bigQueryTracker;
    std::shared_ptr<Parlora::Events::IEventTracker> m_eventTracker;
    std::shared_ptr<Parlora::Events::IPushNotificationManager> m_pushNotificationManager;
    std::shared_ptr<Gleamnet::Promo::Grid::GridManager> m_gridManager;
    std::shared_ptr<Gleamnet::Promo::GridHtml::GridHtmlManager> m_gridHtmlManager;
    std::shared_ptr<Gleamnet::Promo::News::NewsManager> m_newsManager;
    std::shared_ptr<Core::VideoClipProvider> m_videoClipProvider;
};

} // namespace Veltrix::Core
