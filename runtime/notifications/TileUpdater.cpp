/*
 * Keeps the tile's queue flag, shown notifications and schedule in memory and mirrors them into
 * the settings store as one JSON object under StateKey. Each member that reads or changes this
 * state takes the mutex and calls LoadOnce, so the stored object is read by whichever of them runs
 * first. Each one that changes it then calls Save, which writes the whole object back. The enabled
 * flag is held only in memory: it takes the mutex but is neither loaded nor stored.
 */
#include "runtime/notifications/TileUpdater.h"

#include "runtime/ServiceSlot.h"
#include "runtime/notifications/NotificationState.h"

#include <QtGlobal>

#include <algorithm>

namespace Runtime {

namespace {

ServiceSlot<TileUpdater>& UpdaterSlot()
{
    static ServiceSlot<TileUpdater> slot;
    return slot;
}

nlohmann::json ToJson(const TileContent& content)
{
    // The keys here must match those TileFromJson reads back.
    return {{"template", content.TemplateType}, {"src", content.ImageSrc}, {"branding", content.Branding}};
}

TileContent TileFromJson(const nlohmann::json& json)
{
    // Missing keys fall back to the TileContent defaults (template 0, empty picture, branding
    // "none"); value throws a type error when the element is not an object, which LoadOnce
    // catches.
    return {json.value("template", 0), json.value("src", std::string()), json.value("branding", std::string("none"))};
}

} // namespace

std::shared_ptr<TileUpdater> TileUpdater::ForApplication() { return UpdaterSlot().GetOrCreate(); }

void TileUpdater::SetForApplication(std::shared_ptr<TileUpdater> updater) { UpdaterSlot().Set(std::move(updater)); }

bool TileUpdater::IsEnabled() const
{
    std::lock_guard lock(m_mutex);
    return m_enabled;
}

void TileUpdater::SetEnabled(bool enabled)
{
    std::lock_guard lock(m_mutex);
    m_enabled = enabled;
}

void TileUpdater::Clear()
{
    std::lock_guard lock(m_mutex);
    LoadOnce();
    m_shown.clear();
    qInfo("Tile cleared");
    Save();
}

void TileUpdater::EnableNotificationQueue(bool enable)
{
    std::lock_guard lock(m_mutex);
    LoadOnce();
    m_queueEnabled = enable;
    Save();
}

bool TileUpdater::IsQueueEnabled() const
{
    std::lock_guard lock(m_mutex);
    LoadOnce();
    return m_queueEnabled;
}

void TileUpdater::Update(const TileContent& content)
{
    std::lock_guard lock(m_mutex);
    LoadOnce();
    // Without the queue the new notification replaces all others, so Shown then holds exactly one.
    if (!m_queueEnabled)
        m_shown.clear();
    m_shown.push_back(content);
    // With the queue, five shown plus one pushed makes six, more than QueueLength, so the oldest
    // at the front is erased and five remain.
    if (m_shown.size() > QueueLength)
        m_shown.erase(m_shown.begin());
    qInfo("Tile shows template %d, image %s, branding %s", content.TemplateType, content.ImageSrc.c_str(),
          content.Branding.c_str());
    Save();
}

std::vector<TileContent> TileUpdater::Shown() const
{
    std::lock_guard lock(m_mutex);
    LoadOnce();
    return m_shown;
}

std::uint64_t TileUpdater::AddToSchedule(const TileContent& content, std::chrono::system_clock::time_point deliveryTime)
{
    std::lock_guard lock(m_mutex);
    LoadOnce();
    // Ids only grow within this process; they are not stored, and LoadOnce numbers stored entries
    // from 1 again on each run.
    const auto id = m_nextId++;
    m_scheduled.push_back({id, content, deliveryTime});
    Save();
    return id;
}

std::vector<ScheduledTileNotification> TileUpdater::GetScheduledTileNotifications() const
{
    std::lock_guard lock(m_mutex);
    LoadOnce();
    return m_scheduled;
}

void TileUpdater::RemoveFromSchedule(std::uint64_t id)
{
    std::lock_guard lock(m_mutex);
    LoadOnce();
    // An unknown id removes nothing, but the state is still written.
    std::erase_if(m_scheduled, [id](const auto& entry) { return entry.Id == id; });
    Save();
}

// Under m_mutex.
void TileUpdater::LoadOnce() const
{
    if (m_loaded)
        return;
    // Set before reading, so an absent or unreadable state is not read again on every later call.
    m_loaded = true;
    const auto state = NotificationState::Load(StateKey);
    // A missing state or one that is not an object leaves the empty defaults in place.
    if (!state || !state->is_object())
        return;
    try {
        m_queueEnabled = state->value("queue", false);
        for (const auto& tile : state->value("shown", nlohmann::json::array()))
            m_shown.push_back(TileFromJson(tile));
        for (const auto& entry : state->value("scheduled", nlohmann::json::array())) {
            // An entry without "at" gets FromMs(0), the epoch.
            m_scheduled.push_back({m_nextId++, TileFromJson(entry.value("content", nlohmann::json::object())),
                                   NotificationState::FromMs(entry.value("at", std::int64_t{0}))});
        }
    } catch (const nlohmann::json::exception& e) {
        qWarning("Stored tile state ignored: %s", e.what());
        // A malformed element drops the tiles and schedule entries read so far, so none of the
        // stored lists is taken.
        m_shown.clear();
        m_scheduled.clear();
    }
}

// Under m_mutex.
void TileUpdater::Save() const
{
    nlohmann::json shown = nlohmann::json::array();
    for (const auto& tile : m_shown)
        shown.push_back(ToJson(tile));
    nlohmann::json scheduled = nlohmann::json::array();
    for (const auto& entry : m_scheduled)
        scheduled.push_back({{"content", ToJson(entry.Content)}, {"at", NotificationState::ToMs(entry.DeliveryTime)}});
    // The stored object always has all three keys, even when the lists are empty.
    NotificationState::Save(StateKey, {{"queue", m_queueEnabled}, {"shown", shown}, {"scheduled", scheduled}});
}

} // namespace Runtime
