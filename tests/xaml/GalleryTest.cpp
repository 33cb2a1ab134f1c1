#include "tests/xaml/XamlTestSupport.h"

#include "runtime/xaml/ImageProvider.h"
#include "runtime/xaml/TextBlock.h"

#include <QColor>
#include <QImage>

namespace XamlTests {
namespace {

using namespace Runtime::Xaml;
using namespace std::chrono_literals;

class GalleryTest : public XamlTest {
protected:
    void SetUp() override
    {
        XamlTest::SetUp();
        m_previousResolver = ImageProvider::SetResolver([](const std::string& key) {
            QImage coin(40, 40, QImage::Format_ARGB32);
            coin.fill(key == "coin" ? QColor("#e0a000") : QColor(Qt::transparent));
            return coin;
        });
    }
    void TearDown() override
    {
        ImageProvider::SetResolver(m_previousResolver);
        XamlTest::TearDown();
    }

private:
    ImageProvider::Resolver m_previousResolver;
};

// The page of standard controls at a phone's and a desktop's window size, and right to
// left; with MIMBLET_SCREENSHOT_DIR set the pictures are kept for a person to look at.
// Every control lies inside the window, the body text wraps within a phone's width, and
// right to left the first column is on the right.
TEST_F(GalleryTest, StandardControls_AtPhoneAndDesktopSizes_AndRightToLeft)
{
    auto page = std::make_shared<UserControl>("Samples/Gallery.qml");
    Show(page);
    const struct {
        const char* name;
        int width;
        int height;
        FlowDirection flow;
    } sizes[] = {{"gallery-phone", 400, 700, FlowDirection::LeftToRight},
                 {"gallery-desktop", 1024, 768, FlowDirection::LeftToRight},
                 {"gallery-phone-rtl", 400, 700, FlowDirection::RightToLeft},
                 {"gallery-desktop-rtl", 1024, 768, FlowDirection::RightToLeft}};
    for (const auto& size : sizes) {
        SCOPED_TRACE(size.name);
        Element::SetFlowDirection(page.get(), size.flow);
        Resize(size.width, size.height);
        Advance(500ms);
        UpdateLayout();
        const QImage shot = Grab();
        SaveScreenshot(size.name);
        ASSERT_EQ(shot.width(), size.width);
        for (const char* name : {"Title", "Body", "NameBox", "OkButton", "MuteBox", "LanguageBox", "AlarmPicker", "Busy"}) {
            SCOPED_TRACE(name);
            auto* element = page->GetElement(name);
            const QRectF bounds = element->mapRectToScene(QRectF(0, 0, element->width(), element->height()));
            EXPECT_GT(bounds.width(), 0);
            EXPECT_GE(bounds.left(), 0);
            EXPECT_LE(bounds.right(), size.width);
            EXPECT_LE(bounds.bottom(), size.height);
        }
        if (size.width < 500) {
            EXPECT_GE(page->GetElement<TextBlock>("Body")->Content()->property("lineCount").toInt(), 2);
        }
        auto* ok = page->GetElement("OkButton");
        const double okCentre = ok->mapToScene({ok->width() / 2, 0}).x();
        if (size.flow == FlowDirection::RightToLeft)
            EXPECT_GT(okCentre, size.width / 2.0) << "the first column on the right";
        else
            EXPECT_LT(okCentre, size.width / 2.0);
    }
}

} // namespace
} // namespace XamlTests
