#pragma once

#include <map>
#include <mutex>
#include <string>

namespace Veltrix::Core {

// A switch that is on while any of its reasons is on: each caller turns its own reason on
// and off, and the switch goes off only when the last reason is off. Any thread.
class MultiSwitch {
public:
    // Turns the reason on (adding it when missing).
    void Set(const std::string& reason);
    // Turns the reason off (adding it when missing).
    void Reset(const std::string& reason);
    // Some reason is on.
    bool IsSet() const;
    // Adds the reason, off, when missing.
    void EnsureKeyExists(const std::string& reason);

private:
    mutable std::mutex m_mutex;
    std::map<std::string, bool> m_callerFlags;
};

} // namespace Veltrix::Core
