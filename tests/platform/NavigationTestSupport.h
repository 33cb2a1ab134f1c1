/*
 * UI fixture for the navigation tests. SetUp shows a Frame in the window, navigates it to PageA,
 * and connects the manager's signals so each event appends a readable entry to m_log. The log is
 * then cleared, so tests see only their own events. Test pages register with the manager in their
 * constructor, so a page becomes current only when the frame builds it. History and LetterOf
 * render the manager's stack as letters. TearDown disconnects the handlers first, then restores
 * the previous exit hook and resets the manager.
 */
#pragma once

// The UI fixture with the app's root frame in the window and a first page shown, test
// pages that register themselves, and a record of the navigation manager's events.

#include "platform/Navigation/Frame.h"
#include "platform/Navigation/NavigationManager.h"
#include "runtime/threading/UiThread.h"
#include "runtime/xaml/Grid.h"
#include "tests/support/UiTestFixture.h"

#include <memory>
#include <string>
#include <vector>

namespace NavigationTests {

using Veltrix::Navigation::NavigationManager;
using Veltrix::Navigation::PageType;

// A page that is its own root panel for modal views.
template <char Name>
class TestPage : public Runtime::Xaml::Grid {
public:
    // Registering the page as both page and panel makes modal views shown on it become its
    // children.
    TestPage() { NavigationManager::RegisterPage(this, this); }
    static constexpr char Letter = Name;
};
using PageA = TestPage<'A'>;
using PageB = TestPage<'B'>;
using PageC = TestPage<'C'>;
using PageD = TestPage<'D'>;
using PageE = TestPage<'E'>;

// Maps a page type back to its letter. Any other type gives "?", so log entries and history
// strings stay readable.
inline std::string LetterOf(const PageType& type)
{
    for (const auto& [page, letter] : {std::pair{PageType::Of<PageA>(), 'A'}, {PageType::Of<PageB>(), 'B'},
                                       {PageType::Of<PageC>(), 'C'}, {PageType::Of<PageD>(), 'D'},
                                       {PageType::Of<PageE>(), 'E'}})
        if (page == type)
            return std::string(1, letter);
    return "?";
}

class NavigationTest : public TestSupport::UiTestFixture {
protected:
    void SetUp() override
    {
        UiTestFixture::SetUp();
        NavigationManager::Reset();
        // Replaces the exit action so that going back from the last page logs "exit" instead of
        // leaving. The old action is kept for TearDown.
        m_previousExit = NavigationManager::SetExitApplication([this] { m_log.push_back("exit"); });
        m_connections.emplace_back(NavigationManager::ApplicationClosing.Connect([this] { m_log.push_back("closing"); }));
        m_connections.emplace_back(NavigationManager::GoBackCalled.connect([this] { m_log.push_back("back called"); }));
        m_connections.emplace_back(NavigationManager::PageEnter.connect(
            [this](const PageType& type) { m_log.push_back("enter " + LetterOf(type)); }));
        m_connections.emplace_back(NavigationManager::PageExit.connect(
            [this](const PageType& type) { m_log.push_back("exit " + LetterOf(type)); }));
        m_connections.emplace_back(NavigationManager::ModalViewDismissed.connect(
            [this](QQuickItem* view) { m_log.push_back("dismissed " + view->objectName().toStdString()); }));
        // The frame goes into the window before it navigates. The log is then cleared to drop A's
        // entry.
        Show(m_frame);
        m_frame->Navigate(PageType::Of<PageA>());
        m_log.clear();
    }
    void TearDown() override
    {
        // Disconnecting first means nothing done while restoring and resetting is recorded.
        m_connections.clear();
        NavigationManager::SetExitApplication(m_previousExit);
        NavigationManager::Reset();
        UiTestFixture::TearDown();
    }

    // Navigates and lets the frame make the new page.
    template <typename Page>
    void Visit()
    {
        NavigationManager::NavigateTo<Page>();
        // NavigateTo only queues the change. Running the pending UI actions lets the frame build
        // the page, which then registers.
        Runtime::RunPendingUiActions();
    }

    std::string History() const
    {
        std::string letters;
        for (const auto& type : NavigationManager::PageStack())
            letters += LetterOf(type);
        return letters;
    }

    std::shared_ptr<Runtime::Xaml::Grid> View(const char* name)
    {
        auto view = std::make_shared<Runtime::Xaml::Grid>();
        view->setObjectName(name);
        return view;
    }

    std::shared_ptr<Veltrix::Navigation::Frame> m_frame = std::make_shared<Veltrix::Navigation::Frame>();
    std::vector<std::string> m_log;
    std::vector<boost::signals2::scoped_connection> m_connections;
    std::function<void()> m_previousExit;
};

} // namespace NavigationTests
