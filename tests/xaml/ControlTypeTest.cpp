#include "tests/xaml/XamlTestSupport.h"

#include "runtime/xaml/Element.h"
#include "runtime/xaml/ElementEvents.h"
#include "runtime/xaml/Markup.h"
#include "runtime/xaml/QmlTypes.h"

#include <QColor>
#include <QFont>
#include <gtest/gtest.h>

namespace XamlTests {
namespace {

using namespace Runtime::Xaml;

// A control of the kind the UI registers for its markup (a switch, a progress bar).
class ToggleSample : public TemplatedControl {
public:
    explicit ToggleSample(QQuickItem* parent = nullptr) : TemplatedControl(parent) { SetDefaultStyleKey("ToggleSample"); }
};

// A control that gives itself element values in its constructor, as the game's controls
// subscribe to their own pointer events there.
class SelfSubscribingSample : public TemplatedControl {
public:
    explicit SelfSubscribingSample(QQuickItem* parent = nullptr) : TemplatedControl(parent)
    {
        Element::Events(this);
        Element::Properties(this).SetColumn(2);
    }
};

class ControlTypeTest : public XamlTest {};

TEST_F(ControlTypeTest, ARegisteredControl_IsCreatedFromMarkupAndItsTemplateBindsTheVocabulary)
{
    QmlTypes::RegisterControl<ToggleSample>("ToggleSample");
    QmlTypes::RegisterControl<ToggleSample>("ToggleSample");   // a second registration changes nothing
    auto page = Markup::CreateInline(R"(
import QtQuick
import Runtime.Xaml 1.0
XGrid {
    ToggleSample {
        objectName: "toggle"
        foreground: "#ff0000"; background: "#202020"; fontSize: 20; fontWeight: Font.Bold
        padding: 6; horizontalContentAlignment: Xaml.Center
    }
})");
    std::shared_ptr<QQuickItem> root(qobject_cast<QQuickItem*>(page.release()));
    Show(root);
    auto* toggle = root->findChild<ToggleSample*>("toggle");
    ASSERT_NE(toggle, nullptr);
    auto* label = toggle->GetElement("Label");

    EXPECT_EQ(label->property("color").value<QColor>(), QColor("#ff0000"));
    EXPECT_EQ(toggle->GetElement<Grid>("RootGrid")->Background(), QColor("#202020"));
    const QFont font = label->property("font").value<QFont>();
    EXPECT_EQ(font.pixelSize(), 20);
    EXPECT_EQ(font.weight(), QFont::Bold);
    EXPECT_EQ(label->y(), 6) << "the padding";
    EXPECT_DOUBLE_EQ(label->x(), 6 + (toggle->width() - 6 - label->width()) / 2) << "centred inside the padding";

    toggle->SetForeground(Qt::green);   // a theme assigning the shared vocabulary
    EXPECT_EQ(label->property("color").value<QColor>(), QColor(Qt::green));
}

TEST_F(ControlTypeTest, ValuesAControlGivesItselfWhileMarkupCreatesIt_AreTheOnesMarkupSets)
{
    QmlTypes::RegisterControl<SelfSubscribingSample>("SelfSubscribingSample");
    const auto page = Markup::CreateInline(R"(
import QtQuick
import Runtime.Xaml 1.0
XGrid {
    SelfSubscribingSample { objectName: "sample"; Xaml.row: 1 }
})");
    auto* sample = page->findChild<SelfSubscribingSample*>("sample");
    ASSERT_NE(sample, nullptr);

    // One set of element values, seen alike by markup and by code (and nothing of Qt's
    // left behind for the leak check at exit)
    EXPECT_EQ(sample->findChildren<ElementAttached*>(QString(), Qt::FindDirectChildrenOnly).size(), 1);
    EXPECT_EQ(Element::Properties(sample).Row(), 1);
    EXPECT_EQ(Element::Properties(sample).Column(), 2);
    EXPECT_EQ(Element::FindEvents(sample), &Element::Events(sample));
}

} // namespace
} // namespace XamlTests
