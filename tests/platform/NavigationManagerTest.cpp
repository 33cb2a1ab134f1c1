/*
 * Tests of the navigation manager, run through the fixture in NavigationTestSupport.h. Each test
 * drives the history, the window's back key or the stack of modal views, then compares the history
 * letters, the current page and the fixture's event log. NavigateTo only records the new page. The
 * frame builds it, and the page registers, once Runtime::RunPendingUiActions runs. Several tests
 * check that gap: a second NavigateTo, or any back step made before the page registers, throws and
 * leaves the history and the transition arguments as they were.
 */
#include "runtime/Exceptions.h"
#include "runtime/xaml/Element.h"
#include "runtime/xaml/Window.h"
#include "tests/platform/NavigationTestSupport.h"

#include <gtest/gtest.h>

using namespace NavigationTests;
using Runtime::Xaml::Element;

namespace {

using Strings = std::vector<std::string>;

TEST_F(NavigationTest, BackKeyOnTheOnlyPage_DoesNothing_AGoBackThereClosesTheApp)
{
    // The desktop's back key: the window closes from its title bar, never from the key.
    const bool handled = AppWindow().RequestBack();

    // On the only page the back key is reported handled but logs nothing: no closing, no exit, no
    // back event.
    EXPECT_TRUE(handled);
    EXPECT_TRUE(m_log.empty());

    // A GoBack on the only page closes the app instead. It raises ApplicationClosing, then the
    // exit hook the fixture installed, then GoBackCalled, in that order.
    NavigationManager::GoBack();
    EXPECT_EQ(m_log, (Strings{"closing", "exit", "back called"}));
}

TEST_F(NavigationTest, CancellingBackListener_StopsTheDefaultAndLaterListenersSeeIt)
{
    std::vector<bool> seen;
    // Both listeners receive the same bool, in connection order. The first sees false and sets it,
    // so the second sees true.
    boost::signals2::scoped_connection first = NavigationManager::BackPressed.connect([&](bool& cancel) {
        seen.push_back(cancel);
        cancel = true;
    });
    boost::signals2::scoped_connection second = NavigationManager::BackPressed.connect([&](bool& cancel) { seen.push_back(cancel); });

    AppWindow().RequestBack();

    EXPECT_EQ(seen, (std::vector<bool>{false, true}));
    // With cancel set, the default back handling never runs, so no page event is logged.
    EXPECT_TRUE(m_log.empty());
}

TEST_F(NavigationTest, NavigateAndGoBack_LeaveEnterAndRestoreTheHistory)
{
    Visit<PageB>();
    EXPECT_EQ(History(), "AB");
    EXPECT_NE(dynamic_cast<PageB*>(m_frame->CurrentPage()), nullptr);

    NavigationManager::GoBack();
    Runtime::RunPendingUiActions();

    EXPECT_EQ(History(), "A");
    EXPECT_NE(dynamic_cast<PageA*>(m_frame->CurrentPage()), nullptr);
    // Visit logs "exit A" and "enter B". GoBack logs "exit B" and "back called" before the
    // restored page A is entered.
    EXPECT_EQ(m_log, (Strings{"exit A", "enter B", "exit B", "back called", "enter A"}));
}

TEST_F(NavigationTest, NavigateToBeforeTheNewPageRegistered_IsRefusedAndChangesNothing)
{
    // Without running the UI actions, PageB is recorded in the history but not built, so no page
    // is current yet.
    NavigationManager::NavigateTo<PageB>();

    EXPECT_EQ(NavigationManager::CurrentPage(), nullptr);
    try {
        NavigationManager::NavigateTo<PageC>();
        FAIL() << "no error";
    } catch (const Runtime::InvalidOperationException& error) {
        // rfind at position 0 returns 0 only when the message starts with this text, so more
        // detail may follow it.
        EXPECT_EQ(std::string(error.what()).rfind("Navigation manager error. CurrentPage is null!", 0), 0u);
    }
    Runtime::RunPendingUiActions();
    // The refused PageC leaves no trace. Once B is built, the history is just A then B.
    EXPECT_EQ(History(), "AB");
}

TEST_F(NavigationTest, GoBackToPageAndNPages_TrimTheHistory)
{
    // after is the history letters once the step has run, and current is the letter of the last
    // stack entry.
    struct Case {
        const char* name;
        std::function<bool()> step;
        std::string after;
        std::string current;
    };
    // Starting from ABCDE, GoBackNPages(2) pops two pages to ABC. Both 0 and 10 (more than the
    // history holds) pop just one, to ABCD. Every step returns true.
    const Case cases[] = {
        {"to page B", [] { return NavigationManager::GoBackToPage(PageType::Of<PageB>()); }, "AB", "B"},
        {"two pages", [] { return NavigationManager::GoBackNPages(2); }, "ABC", "C"},
        {"zero pages", [] { return NavigationManager::GoBackNPages(0); }, "ABCD", "D"},
        {"more than the history", [] { return NavigationManager::GoBackNPages(10); }, "ABCD", "D"},
    };
    for (const auto& c : cases) {
        // Reset empties the manager's history, so the frame is navigated to A again directly to
        // rebuild the same first page for each case.
        NavigationManager::Reset();
        m_frame->Navigate(PageType::Of<PageA>());
        Visit<PageB>();
        Visit<PageC>();
        Visit<PageD>();
        Visit<PageE>();

        EXPECT_TRUE(c.step()) << c.name;
        Runtime::RunPendingUiActions();

        EXPECT_EQ(History(), c.after) << c.name;
        // The last entry of PageStack is the current page's type.
        EXPECT_EQ(LetterOf(NavigationManager::PageStack().back()), c.current) << c.name;
    }
}

TEST_F(NavigationTest, BackStepsBeforeTheNewPageRegistered_AreRefusedAndChangeNothing)
{
    Visit<PageB>();
    Visit<PageC>();
    Visit<PageD>();
    // E is requested with a "level" argument, but the UI actions are not run, so E is still
    // unregistered when the back steps are tried.
    NavigationManager::NavigateTo<PageE>(Veltrix::Navigation::TransitionArguments{{"level", 3}});
    // Clearing the log lets the loop prove that refused steps raise no navigation events.
    m_log.clear();

    const std::pair<const char*, std::function<void()>> steps[] = {
        {"back", [] { NavigationManager::GoBack(); }},
        {"back without modal views", [] { NavigationManager::GoBack(false); }},
        {"to page B", [] { NavigationManager::GoBackToPage(PageType::Of<PageB>()); }},
        {"two pages", [] { NavigationManager::GoBackNPages(2); }},
        {"zero pages", [] { NavigationManager::GoBackNPages(0); }},
    };
    for (const auto& [name, step] : steps) {
        EXPECT_THROW(step(), Runtime::InvalidOperationException) << name;
        EXPECT_EQ(History(), "ABCD") << name;
        // The pending transition's arguments survive each refused step.
        EXPECT_EQ(NavigationManager::GetArgumentByName<int>("level"), 3) << name;
    }
    EXPECT_TRUE(m_log.empty());

    // Once the frame builds E it joins the history, and its argument is still readable.
    Runtime::RunPendingUiActions();
    EXPECT_EQ(History(), "ABCDE");
    EXPECT_EQ(NavigationManager::GetArgumentByName<int>("level"), 3);
}

TEST_F(NavigationTest, TransitionArguments_ReadByNameUntilTheNextBackStep)
{
    int payload = 7;
    // Arguments are named values of mixed types. A raw pointer is passed through as the same
    // address.
    NavigationManager::NavigateTo<PageB>(Veltrix::Navigation::TransitionArguments{{"closeButtonVisible", true}, {"userControl", &payload}});
    Runtime::RunPendingUiActions();

    EXPECT_TRUE(NavigationManager::GetArgumentByName<bool>("closeButtonVisible"));
    EXPECT_EQ(NavigationManager::GetArgumentByName<int*>("userControl"), &payload);
    // An absent name yields the type's default value: nullptr for a pointer, false for bool.
    EXPECT_EQ(NavigationManager::GetArgumentByName<int*>("missing"), nullptr);
    EXPECT_FALSE(NavigationManager::GetArgumentByName<bool>("missing"));

    // The arguments are dropped by GoBack itself, before the queued UI actions run.
    NavigationManager::GoBack();
    EXPECT_FALSE(NavigationManager::GetArgumentByName<bool>("closeButtonVisible"));
    // Lets the frame finish the back step that GoBack queued.
    Runtime::RunPendingUiActions();
}

TEST_F(NavigationTest, HideWithChildren_RemovesTheViewAndEverythingAboveItTopFirst)
{
    auto* page = NavigationManager::CurrentPage();
    // Each view becomes a child of the current page, which is its own modal root. Index 0 is
    // therefore the first one shown, "lower".
    for (const char* name : {"lower", "middle", "upper"})
        NavigationManager::ShowAsModal(View(name));
    QQuickItem* lower = Element::Children(page).at(0);

    // Passing true also hides every view shown after lower. The log shows they are dismissed top
    // first.
    NavigationManager::HideModalUserControl(lower, true);

    EXPECT_EQ(m_log, (Strings{"dismissed upper", "dismissed middle", "dismissed lower"}));
    EXPECT_TRUE(Element::Children(page).empty());
    EXPECT_EQ(NavigationManager::RootPopup(), nullptr);
}

TEST_F(NavigationTest, BackKeyWithAModalView_ClosesTheViewNotThePage)
{
    auto view = View("modal");
    NavigationManager::ShowAsModal(view);
    EXPECT_EQ(NavigationManager::RootPopup(), view.get());

    // The back key with a modal view open dismisses the view and raises GoBackCalled, but page A
    // stays current.
    AppWindow().RequestBack();

    EXPECT_EQ(m_log, (Strings{"dismissed modal", "back called"}));
    EXPECT_EQ(view->parentItem(), nullptr);
    EXPECT_EQ(History(), "A");
}

TEST_F(NavigationTest, LeavingThePage_ClearsTheModalStackWithoutDismissing)
{
    NavigationManager::ShowAsModal(View("modal"));

    Visit<PageB>();
    // The log holds only the page change. Neither leaving A nor a hide with nullptr and false
    // raised ModalViewDismissed, yet the modal stack ends empty.
    NavigationManager::HideModalUserControl(nullptr, false);

    EXPECT_EQ(NavigationManager::RootPopup(), nullptr);
    EXPECT_EQ(m_log, (Strings{"exit A", "enter B"}));
}

} // namespace
