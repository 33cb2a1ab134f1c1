#pragma once

#include <QCoro/QCoroTask>

#include <functional>
#include <optional>
#include <string>
#include <utility>

namespace Veltrix::XAML {

// The web page of the grid's promotion and of the news: shows the page (NewsPopup) and
// tells the caller which link the user followed out of it. A presenter installed with
// SetPresenter shows it instead (tests of the callers).
class NewsControl {
public:
    // Shows the page and completes when it is closed, after setting ClickedUri when the
    // user tapped a link.
    using Presenter = std::function<QCoro::Task<>(NewsControl&)>;

    explicit NewsControl(std::string newsUri) : m_newsUri(std::move(newsUri)) {}

    const std::string& NewsUri() const { return m_newsUri; }
    // The link the page asked to open; none when the user only closed it.
    const std::optional<std::string>& ClickedUri() const { return m_clickedUri; }
    void SetClickedUri(std::optional<std::string> uri) { m_clickedUri = std::move(uri); }

    // Shows the page as a popup and completes when it closes. UI thread.
    QCoro::Task<> ShowAsPopupAsync();

    static void SetPresenter(Presenter presenter);

private:
    std::string m_newsUri;
    std::optional<std::string> m_clickedUri;
};

} // namespace Veltrix::XAML
