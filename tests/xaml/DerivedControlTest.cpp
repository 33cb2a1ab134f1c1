/*
 * Checks that markup loaded by a user control can bind a Qt property declared on the derived class
 * itself. The constructor loads the markup, and the Label element's text then follows Greeting
 * through the GreetingChanged notify signal. Loading markup a second time on the same control is
 * expected to throw.
 */
#include "tests/xaml/XamlTestSupport.h"

#include "runtime/Exceptions.h"

#include <gtest/gtest.h>

namespace XamlTests {
namespace {

// A user control whose markup binds a property of its own class.
class GreetingControl : public Runtime::Xaml::UserControl {
    Q_OBJECT
    Q_PROPERTY(QString greeting READ Greeting NOTIFY GreetingChanged)

public:
    GreetingControl() { InitializeComponent("ms-appx:///Samples/Greeting.xaml"); }

    QString Greeting() const { return m_greeting; }
    void SetGreeting(const QString& greeting)
    {
        m_greeting = greeting;
        // The binding rereads Greeting only when this signal fires, so without it the label would
        // keep the old text.
        emit GreetingChanged();
    }
    void LoadAgain() { InitializeComponent("Samples/Greeting.qml"); }

signals:
    void GreetingChanged();

private:
    QString m_greeting = QStringLiteral("hello");
};

class DerivedControlTest : public XamlTest {};

TEST_F(DerivedControlTest, Markup_BindsThePropertiesOfTheDerivedClass)
{
    GreetingControl control;
    auto* label = control.GetElement("Label");
    EXPECT_EQ(label->property("text").toString(), "hello");

    control.SetGreeting("bye");
    EXPECT_EQ(label->property("text").toString(), "bye");
    EXPECT_THROW(control.LoadAgain(), Runtime::InvalidOperationException);
}

} // namespace
} // namespace XamlTests

#include "DerivedControlTest.moc"
