/*
 * Tests the application window: which inputs raise a back request, that the activation token stays
 * out of the environment, and its size and visibility events. SetUp counts each BackRequested
 * event in m_backRequests and sets Handled from m_handle, which these tests leave true. Tests send
 * keys or mouse buttons and then read the count.
 */
#include "tests/xaml/XamlTestSupport.h"

#include "runtime/xaml/Element.h"
#include "runtime/xaml/Markup.h"
#include "runtime/xaml/Window.h"
#include "runtime/xaml/WindowActivation.h"

#include <QQuickWindow>
#include <QTest>

namespace XamlTests {
namespace {

using namespace Runtime::Xaml;

class WindowTest : public XamlTest {
protected:
    int m_backRequests = 0;
    bool m_handle = true;

    void SetUp() override
    {
        XamlTest::SetUp();
        AppWindow().BackRequested.connect([this](BackRequestedEventArgs& e) {
            ++m_backRequests;
            e.Handled = m_handle;
        });
    }
};

TEST_F(WindowTest, BackKey_IsEscBackspaceAndTheMouseBackButton)
{
    KeyClick(Qt::Key_Escape);
    KeyClick(Qt::Key_Backspace);
    // The mouse back button counts as back while a letter key does not, so four inputs give three
    // requests.
    QTest::mouseClick(&NativeWindow(), Qt::BackButton, {}, {10, 10});
    KeyClick(Qt::Key_A);

    EXPECT_EQ(m_backRequests, 3);
}

TEST_F(WindowTest, Backspace_InATextFieldIsNoBackKey)
{
    // The created object is cast to QQuickItem while still owned, so the raw pointer stays usable
    // after ownership moves into the shared_ptr that Show takes.
    auto field = Markup::CreateInline("import QtQuick\nTextInput { width: 100; height: 20; text: \"abc\" }");
    auto* input = qobject_cast<QQuickItem*>(field.get());
    std::shared_ptr<QQuickItem> shown(static_cast<QQuickItem*>(field.release()));
    Show(shown);
    // Focus, with the cursor after the last of the three characters, lets Backspace delete "c"
    // inside the field instead of raising back; Escape still reaches the window.
    input->forceActiveFocus();
    input->setProperty("cursorPosition", 3);

    KeyClick(Qt::Key_Backspace);
    EXPECT_EQ(m_backRequests, 0);
    EXPECT_EQ(input->property("text").toString(), "ab");
    KeyClick(Qt::Key_Escape);
    EXPECT_EQ(m_backRequests, 1);
}

// A later start's activation token never goes through the process environment; off
// Wayland the window takes none.
TEST_F(WindowTest, ActivationToken_NeverEntersTheEnvironment)
{
    // With the variable cleared first, any value set afterwards could only come from UseToken;
    // both a real and an empty token return false here.
    qunsetenv("XDG_ACTIVATION_TOKEN");
    EXPECT_FALSE(WindowActivation::UseToken(NativeWindow(), QStringLiteral("token-1")));
    EXPECT_FALSE(WindowActivation::UseToken(NativeWindow(), QString()));
    EXPECT_FALSE(qEnvironmentVariableIsSet("XDG_ACTIVATION_TOKEN"));
}

TEST_F(WindowTest, SizeAndVisibility_AreReportedOnChange)
{
    std::vector<QSizeF> sizes;
    std::vector<bool> visibility;
    // Resizing must report exactly one size, the final 300x500. Minimising and restoring reports
    // hidden, then visible.
    AppWindow().SizeChanged.connect([&](QSizeF size) { sizes.push_back(size); });
    AppWindow().VisibilityChanged.connect([&](bool visible) { visibility.push_back(visible); });

    Resize(300, 500);
    NativeWindow().showMinimized();
    NativeWindow().showNormal();

    ASSERT_EQ(sizes.size(), 1u);
    EXPECT_EQ(sizes[0], QSizeF(300, 500));
    EXPECT_EQ(RootPanel().size(), QSizeF(300, 500));
    EXPECT_EQ(visibility, (std::vector<bool>{false, true})) << "minimised counts as hidden";
    EXPECT_EQ(Window::Current(), &AppWindow());
}

} // namespace
} // namespace XamlTests
