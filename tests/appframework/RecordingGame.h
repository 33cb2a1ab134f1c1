/*
 * Gives tests a fake game that turns each app framework callback into one text entry in a CallLog,
 * so a test can check which calls arrived and in what order. RecordingGame implements both
 * IApplication and IGridDataConsumer, and each override only appends a string, folding any bool or
 * optional argument into its text. The log is held through a shared_ptr so fake screens can append
 * to the same log. CallLog's mutex lets callbacks on several threads append while a test drains
 * the log with Take.
 */
#pragma once

// A game object that records what the app framework asks of it, in order, into a log it
// may share with fake screens.

#include "appframework/IApplication.h"
#include "appframework/IGridDataConsumer.h"

#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

namespace AppFrameworkTests {

class CallLog {
public:
    void Add(std::string entry)
    {
        std::lock_guard lock(m_mutex);
        m_entries.push_back(std::move(entry));
    }
    // The entries since the last Take.
    std::vector<std::string> Take()
    {
        std::lock_guard lock(m_mutex);
        // The swap happens under the lock, so each entry is returned by exactly one Take, and
        // entries added later start the next batch.
        return std::exchange(m_entries, {});
    }

private:
    std::mutex m_mutex;
    std::vector<std::string> m_entries;
};

class RecordingGame final : public Veltrix::Core::IApplication, public Veltrix::Core::IGridDataConsumer {
public:
    // Passing another object's log makes both write into one ordered sequence.
    explicit RecordingGame(std::shared_ptr<CallLog> log = std::make_shared<CallLog>()) : Log(std::move(log)) {}

    void Start() override { Log->Add("Start"); }
    void Stop() override { Log->Add("Stop"); }
    void Pause() override { Log->Add("Pause"); }
    void Resume() override { Log->Add("Resume"); }
    void StopTouchProcessing() override { Log->Add("StopTouchProcessing"); }
    void StartTouchProcessing() override { Log->Add("StartTouchProcessing"); }
    void RefreshSize() override { Log->Add("RefreshSize"); }
    void UpdateGridButtonState(bool visible) override { Log->Add(visible ? "GridButton:visible" : "GridButton:hidden"); }
    void UpdateGridButtonUri(const std::optional<std::string>& image) override { Log->Add("GridButtonUri:" + image.value_or("none")); }
    void OnPopupClosing() override { Log->Add("OnPopupClosing"); }
    void OnPushNotificationSubscriptionChanged(bool subscribed) override { Log->Add(subscribed ? "Push:on" : "Push:off"); }
    void OnNewSession() override { Log->Add("OnNewSession"); }
    void OnGridDataAvailable(const nlohmann::json&) override { Log->Add("OnGridDataAvailable"); }
    void OnNewGridDownloaded(const nlohmann::json&) override { Log->Add("OnNewGridDownloaded"); }

    std::shared_ptr<CallLog> Log;
};

} // namespace AppFrameworkTests
