#include "network/Promo/GridHtml/GridHtmlManager.h"

#include "network/Data/AppData.h"
#include "network/Promo/Grid/GridManager.h"
#include "network/Promo/GridHtml/GridButtonCacheHelper.h"
#include "platform/WinUtils/Log/Logger.h"
#include "platform/WinUtils/Web/RequestFailure.h"
#include "platform/WinUtils/Web/RestCall.h"
#include "runtime/threading/ThreadPool.h"

namespace Veltrix::Gleamnet::Promo::GridHtml {

using WinUtils::Log::Logger;
using WinUtils::Web::RequestFailure;
using WinUtils::Web::RestCall;
using WinUtils::Web::RestResponse;
using WinUtils::Web::Url;

namespace {

std::string ReplaceAll(std::string text, std::string_view from, std::string_view to)
{
    for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
    return text;
}

constexpr std::string_view NoButton = "no promotion button is shown";

// An entry that is not there, or null, is missing; one of another kind cannot be used.
bool Absent(const nlohmann::json& object, const nlohmann::json::const_iterator& member)
{
    return member == object.end() || member->is_null();
}

void Missing(Grid::GridOrigin origin, std::string_view entry)
{
    Grid::LogMissingGridEntry(GridHtmlManager::Tag, origin, entry, NoButton);
}

void Unusable(Grid::GridOrigin origin, std::string_view entry, std::string_view problem)
{
    Grid::LogUnusableGridEntry(GridHtmlManager::Tag, origin, entry, problem, NoButton);
}

// The promotion page's address ("grid" object, "fullScreenNewsHtmlUrl"), or none (said)
// when the grid lacks it or holds one that cannot be used.
std::optional<std::string> PageAddress(const nlohmann::json& grid, Grid::GridOrigin origin)
{
    const auto member = grid.is_object() ? grid.find("grid") : grid.end();
    if (Absent(grid, member)) {
        Missing(origin, "promotion page (\"grid\")");
        return std::nullopt;
    }
    if (!member->is_object()) {
        Unusable(origin, "the promotion page (\"grid\")", "is not an object");
        return std::nullopt;
    }
    const auto page = member->find("fullScreenNewsHtmlUrl");
    if (Absent(*member, page) || (page->is_string() && page->get_ref<const std::string&>().empty())) {
        Missing(origin, "promotion page address (grid.fullScreenNewsHtmlUrl)");
        return std::nullopt;
    }
    if (!page->is_string()) {
        Unusable(origin, "the promotion page address (grid.fullScreenNewsHtmlUrl)", "is not a text");
        return std::nullopt;
    }
    const std::string& uri = page->get_ref<const std::string&>();
    // The page opens in the app's web view: only an http(s) address, never a local file
    // or a script address.
    if (!Url::IsWebPageAddress(uri)) {
        Unusable(origin, "the promotion page address (grid.fullScreenNewsHtmlUrl)",
                 "is no web page address (" + RequestFailure::Excerpt(uri) + ")");
        return std::nullopt;
    }
    return uri;
}

// The address of the first of the promotion button's images in the grid's "grid" object,
// or none (said) when it lacks one or holds one that cannot be used.
std::optional<std::string> FirstButtonAddress(const nlohmann::json& data, Grid::GridOrigin origin)
{
    const auto buttons = data.find("buttons");
    if (Absent(data, buttons) || (buttons->is_array() && buttons->empty())) {
        Missing(origin, "promotion button image (grid.buttons)");
        return std::nullopt;
    }
    if (!buttons->is_array()) {
        Unusable(origin, "the promotion button images (grid.buttons)", "are not a list");
        return std::nullopt;
    }
    const nlohmann::json& first = buttons->front();
    constexpr std::string_view firstEntry = "the address of its first promotion button image (grid.buttons[0])";
    if (!first.is_null() && !first.is_string()) {
        Unusable(origin, firstEntry, "is not a text");
        return std::nullopt;
    }
    if (first.is_null() || first.get_ref<const std::string&>().empty()) {
        Missing(origin, "address of its first promotion button image (grid.buttons[0])");
        return std::nullopt;
    }
    const std::string& address = first.get_ref<const std::string&>();
    // Pictures come only from the web: an address of another scheme (a local file, an
    // app-data address) is refused before any request.
    if (!Url::IsWebPageAddress(address)) {
        Unusable(origin, firstEntry, "is no http or https address (" + RequestFailure::Excerpt(address) + ")");
        return std::nullopt;
    }
    return address;
}

} // namespace

void GridHtmlManager::Init()
{
    Logger::InfoT(Tag, "Init()");
    if (m_appData && m_appData->IsUpdateState())
        DeleteCache();
    if (!m_gridManager)
        return;
    // The grid manager raises its events, so it lives while a handler runs.
    const auto handler = [weak = weak_from_this(), owner = m_gridManager.get()](const nlohmann::json& grid, auto) {
        if (auto self = weak.lock())
            self->InitGridViewData(grid, owner->Origin());
    };
    m_gridLoadConnection = m_gridManager->OnGridDataLoad.connect(handler);
    m_freshGridConnection = m_gridManager->OnFreshGridDataDownload.connect(handler);
}

std::optional<std::string> GridHtmlManager::GridHtmlUri() const
{
    std::lock_guard lock(m_lock);
    return m_gridHtmlUri;
}

std::optional<std::string> GridHtmlManager::GridButtonUri() const
{
    std::lock_guard lock(m_lock);
    return m_gridButtonUri;
}

void GridHtmlManager::InitGridViewData(const nlohmann::json& grid, Grid::GridOrigin origin)
{
    const bool fromCache = origin != Grid::GridOrigin::Downloaded;
    Logger::InfoT(Tag, "InitGridViewData(fromCache={0})", fromCache);
    std::uint64_t generation = 0;
    {
        std::lock_guard lock(m_lock);
        generation = ++m_generation;
    }
    // Without a page and its button image nothing is published, and the button stays hidden.
    const std::optional<std::string> pageUri = PageAddress(grid, origin);
    if (!pageUri) {
        DeleteCache();
        return;
    }
    Logger::InfoT(Tag, "Got grid HTML URL: {0}", *pageUri);
    if (fromCache) {
        Logger::InfoT(Tag, "Loading grid button image from cache...");
        std::optional<std::string> cached;
        {
            std::lock_guard lock(m_lock);
            cached = GridButtonCacheHelper::GetGridButtonUri();
        }
        if (cached) {
            Logger::InfoT(Tag, "Grid button found in cache: {0}", *cached);
            Publish(*pageUri, cached);
            return;
        }
    }
    const std::optional<std::string> firstUrl = FirstButtonAddress(grid.at("grid"), origin);
    if (!firstUrl) {
        DeleteCache();
        return;
    }
    // Grid events hold the grid manager's lock: the download runs on its own.
    Runtime::ThreadPool::Post([self = shared_from_this(), pageUri = *pageUri, imageUrl = ReplaceAll(*firstUrl, "60.png", "120.png"), generation] {
        self->DownloadButton(pageUri, imageUrl, generation);
    });
}

// Pool thread.
void GridHtmlManager::DownloadButton(const std::string& page, const std::string& imageUrl, std::uint64_t generation)
{
    Logger::InfoT(Tag, "Downloading grid button image from {0}...", imageUrl);
    // Capped while it arrives: a larger reply is not read further.
    const RestResponse response =
        RestCall::GetStream(Url("{0}", imageUrl), m_appData ? m_appData->UserAgent() : std::string(), MaxButtonImageBytes);
    const bool answered = !response.Exception && response.StatusCode && *response.StatusCode >= 200 && *response.StatusCode < 300;
    const bool success = answered && response.ResponseStream && response.ResponseStream->Size() > 0;
    // Checked once as it arrives: a body that is no picture is never stored or shown.
    const std::optional<std::string> notPicture = success ? GridButtonCacheHelper::PictureProblem(*response.ResponseStream) : std::nullopt;
    std::optional<std::string> path;
    {
        // A grid read while the image arrived decided anew (and may have deleted the
        // cache): this download no longer speaks for the current grid.
        std::lock_guard lock(m_lock);
        if (generation != m_generation) {
            Logger::InfoT(Tag, "A newer grid arrived; the grid button image from {0} is dropped", imageUrl);
            return;
        }
        if (success && !notPicture)
            path = GridButtonCacheHelper::SaveGridButton(*response.ResponseStream);
    }
    if (notPicture) {
        Logger::WarnT(Tag, "The grid button image from {0} is not a picture ({1}): no promotion button is shown", imageUrl, *notPicture);
        DeleteCache(generation);
        return;
    }
    if (!success) {
        if (answered)
            Logger::WarnT(Tag, "Loading the grid button image failed: the reply is empty");
        else
            WinUtils::Web::RequestFailure::Log(Tag, response, "Loading the grid button image");
        DeleteCache(generation);
        return;
    }
    // A picture that could not be stored was said by the cache.
    if (!path) {
        DeleteCache(generation);
        return;
    }
    Publish(page, path, generation);
    Logger::InfoT(Tag, "Grid button downloaded and cached to: {0}", *path);
}

void GridHtmlManager::Publish(const std::optional<std::string>& page, const std::optional<std::string>& button,
                              std::optional<std::uint64_t> generation)
{
    {
        std::lock_guard lock(m_lock);
        if ((generation && *generation != m_generation) || (page == m_gridHtmlUri && button == m_gridButtonUri))
            return;
        m_gridHtmlUri = page;
        m_gridButtonUri = button;
    }
    OnGridHtmlReady(page.value_or(""), button);
}

void GridHtmlManager::DeleteCache(std::optional<std::uint64_t> generation)
{
    {
        std::lock_guard lock(m_lock);
        if (generation && *generation != m_generation)
            return;
        GridButtonCacheHelper::DeleteGridButton();
    }
    Publish(std::nullopt, std::nullopt, generation);
}

} // namespace Veltrix::Gleamnet::Promo::GridHtml
