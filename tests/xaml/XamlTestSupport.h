#pragma once

// The UI fixture with the package folder pointed at this folder's sample markup, and
// the sample controls the tests drive.

#include "runtime/storage/StorageRoots.h"
#include "runtime/xaml/Control.h"
#include "runtime/xaml/Grid.h"
#include "runtime/xaml/TemplatedControl.h"
#include "runtime/xaml/UserControl.h"
#include "tests/support/UiTestFixture.h"

#include <string>
#include <vector>

namespace XamlTests {

class XamlTest : public TestSupport::UiTestFixture {
protected:
    void SetUp() override
    {
        Runtime::StorageRoots::SetPackageFolder(XAML_TEST_PACKAGE);
        UiTestFixture::SetUp();
    }
    void TearDown() override
    {
        UiTestFixture::TearDown();
        Runtime::StorageRoots::SetPackageFolder({});
    }
};

// A dialog that picks its layout by size: narrower than 450 or lower than 700 is a
// phone.
class SampleDialog : public Runtime::Xaml::UserControl {
public:
    SampleDialog()
        : UserControl("ms-appx:///Samples/SampleDialog.xaml"),
          Title(GetElement<QQuickItem>("TitleElement")),
          Buttons(GetElement<Runtime::Xaml::Grid>("ButtonsGridPlaceholderElement"))
    {
        SizeChanged.connect([this](Control*, Runtime::Xaml::SizeChangedEventArgs& e) {
            const bool phone = e.NewSize.width() < 450 || e.NewSize.height() < 700;
            GoToState(phone ? "phone" : "desktop", false);
        });
    }

    QQuickItem* Title;
    Runtime::Xaml::Grid* Buttons;
};

class PressTarget : public Runtime::Xaml::UserControl {
public:
    PressTarget() : UserControl("Samples/PressTarget.qml") {}
};

// A templated control that records its template applications.
class SampleButton : public Runtime::Xaml::TemplatedControl {
public:
    SampleButton() { SetDefaultStyleKey("SampleButton"); }

    int Applied = 0;
    QQuickItem* Label = nullptr;

protected:
    void OnApplyTemplate() override
    {
        ++Applied;
        Label = GetTemplateChild("Label");
    }
};

// Names of the events raised on controls, in order, as "<control>.<event>".
class EventLog {
public:
    void Track(Runtime::Xaml::Control& control, const std::string& name);
    std::vector<std::string> Entries;
    QQuickItem* LastOriginalSource = nullptr;
    QPointF LastCumulative;
};

} // namespace XamlTests
