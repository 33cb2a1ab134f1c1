#pragma once

#include "network/Analytics/Google/AbstractHitParams.h"
#include "network/Analytics/Google/IMeasurementClient.h"
#include "platform/WinUtils/Storage/IsolatedStorageProperty.h"

#include <boost/signals2/connection.hpp>
#include <nlohmann/json.hpp>

#include <chrono>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

namespace Veltrix::Gleamnet::Data {
class AppData;
class UserData;
} // namespace Veltrix::Gleamnet::Data
namespace Veltrix::Gleamnet::Promo::Grid {
class GridManager;
}

namespace Veltrix::Gleamnet::Analytics::Google {

// The usage-analytics tracker over a measurement client. Once initialised, the grid
// switches tracking on ("ga"."trackAll"), the first grid load and each new A/B
// experiment are reported as events, and sessions as screen views.
//
// Nothing in this app calls Init and the measurement client is the do-nothing one, so
// the tracker tracks nothing: IsTrackAll is false and SendHit sends nothing; no data goes
// to a third party. Thread-safe: any thread (grid events arrive on pool threads).
class GoogleAnalyticsTracker : public std::enable_shared_from_this<GoogleAnalyticsTracker> {
public:
    using HitParameters = std::map<std::string, std::string>;

    static constexpr std::string_view Tag = "GoogleAnalyticsTracker";
    static constexpr std::string_view FirstEventDoneKey = "GA.firstEvent.done";
    static constexpr std::string_view LastExperimentIdKey = "GA.experimentId.last";

    GoogleAnalyticsTracker();
    virtual ~GoogleAnalyticsTracker();

    // Initialised, the grid read, and the grid's "ga"."trackAll" set.
    virtual bool IsTrackAll() const;
    // Sends one hit when initialised and the grid was read; otherwise nothing.
    virtual void SendHit(const HitParameters& parameters);
    // Asks the client to send its queued hits now, when initialised.
    void Dispatch();

    // Init("_Init_").
    void Init();
    // Throws Runtime::ArgumentException "HitParams must not be null" without HitParams.
    void Init(const std::string& startScreenName);

    void CreateFirstGridLoadEvent(const nlohmann::json& gridData);
    void CreateAbTestEvent(const std::string& experimentId);
    void InitGrid(const nlohmann::json& data, std::chrono::system_clock::time_point time);

    void SetAppData(std::shared_ptr<Data::AppData> value);
    void SetUserData(std::shared_ptr<Data::UserData> value);
    void SetGridManager(std::shared_ptr<Promo::Grid::GridManager> value);
    void SetHitParams(std::shared_ptr<AbstractHitParams> value);
    // The client hits go to; null puts back the do-nothing client.
    void SetMeasurementClient(std::shared_ptr<IMeasurementClient> value);

private:
    std::shared_ptr<IMeasurementClient> Client() const;

    mutable std::recursive_mutex m_mutex;
    std::shared_ptr<IMeasurementClient> m_client;
    std::shared_ptr<Data::AppData> m_appData;
    std::shared_ptr<Data::UserData> m_userData;
    std::shared_ptr<Promo::Grid::GridManager> m_gridManager;
    std::shared_ptr<AbstractHitParams> m_hitParams;
    std::string m_screenName;
    bool m_inited = false;
    bool m_gridInited = false;
    bool m_trackAll = false;
    boost::signals2::scoped_connection m_gridLoadConnection;
    boost::signals2::scoped_connection m_freshGridConnection;

    WinUtils::Storage::IsolatedStorageProperty<bool> m_firstEventDone{std::string(FirstEventDoneKey), false};
    WinUtils::Storage::IsolatedStorageProperty<std::optional<std::string>> m_lastExperimentId{std::string(LastExperimentIdKey), std::nullopt};
};

} // namespace Veltrix::Gleamnet::Analytics::Google
