#pragma once

#include <boost/signals2/signal.hpp>
#include <nlohmann/json.hpp>

#include <string>

namespace Veltrix::Gleamnet::Social {

// The social login's events without a login behind them: nothing raises them.
class WinRtFacebookManager {
public:
    boost::signals2::signal<void()> OnInitComplete;
    boost::signals2::signal<void()> OnLogInSuccess;
    boost::signals2::signal<void(const std::string& reason)> OnLogInFailure;
    boost::signals2::signal<void(const nlohmann::json& friends)> OnFriendsFetchSuccess;
    boost::signals2::signal<void(const std::string& reason)> OnFriendsFetchFailure;
};

} // namespace Veltrix::Gleamnet::Social
