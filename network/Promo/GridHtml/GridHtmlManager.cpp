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
    const auto missing = [this, origin](std::string_view entry) {
        Grid::LogMissingGridEntry(Tag, origin, entry, "no promotion button is shown");
        DeleteCache();
    };
    const auto member = grid.is_object() ? grid.find("grid") : grid.end();
    if (member == grid.end() || !member->is_object()) {
        missing("promotion page (\"grid\")");
        return;
    }
    const nlohmann::json& data = *member;
    const auto page = data.find("fullScreenNewsHtmlUrl");
    if (page == data.end() || !page->is_string() || page->get<std::string>().empty()) {
        missing("promotion page address (grid.fullScreenNewsHtmlUrl)");
        return;
    }
    const std::string pageUri = page->get<std::string>();
    // The page opens in the app's web view: only an http(s) address, never a local file
    // or a script address.
    if (!Url::IsWebPageAddress(pageUri)) {
        Grid::LogUnusableGridEntry(Tag, origin, "the promotion page address (grid.fullScreenNewsHtmlUrl)",
                                   "is no web page address (" + pageUri + ")", "no promotion button is shown");
        DeleteCache();
        return;
    }
    Logger::InfoT(Tag, "Got grid HTML URL: {0}", pageUri);
    if (fromCache) {
        Logger::InfoT(Tag, "Loading grid button image from cache...");
        std::optional<std::string> cached;
        {
            std::lock_guard lock(m_lock);
            cached = GridButtonCacheHelper::GetGridButtonUri();
        }
        if (cached) {
            Logger::InfoT(Tag, "Grid button found in cache: {0}", *cached);
            Publish(pageUri, cached);
            return;
        }
    }
    const auto buttons = data.find("buttons");
    if (buttons == data.end() || !buttons->is_array() || buttons->empty()) {
        missing("promotion button image (grid.buttons)");
        return;
    }
    const nlohmann::json& first = buttons->front();
    const std::string firstUrl = first.is_string() ? first.get<std::string>() : std::string();
    if (firstUrl.empty()) {
        missing("address of its first promotion button image (grid.buttons[0])");
        return;
    }
    // Pictures come only from the web: an address of another scheme (a local file, an
    // app-data address) is refused before any request.
    if (!Url::IsWebPageAddress(firstUrl)) {
        Grid::LogUnusableGridEntry(Tag, origin, "the address of its first promotion button image (grid.buttons[0])",
                                   "is no http or https address (" + firstUrl + ")", "no promotion button is shown");
        DeleteCache();
        return;
    }
    // Grid events hold the grid manager's lock: the download runs on its own.
    Runtime::ThreadPool::Post([self = shared_from_this(), pageUri, imageUrl = ReplaceAll(firstUrl, "60.png", "120.png"), generation] {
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
    if (!path) {
        Logger::ErrorT(Tag, "Error while reading grid button from download stream");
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
