/*
 * Plays a one-second clip, built together with the program, through MediaElement in a shown
 * fixture window, recording its opened, ended and failed signals as strings in order. A second
 * test checks that a missing file fails and leaves the element closed.
 */
#include "runtime/xaml/media/MediaElement.h"
#include "tests/support/UiTestFixture.h"

#include <QTest>

#include <memory>
#include <vector>

namespace MediaTests {
namespace {

using namespace Runtime::Xaml;
using namespace std::chrono_literals;

class MediaElementTest : public TestSupport::UiTestFixture {};

// The one-second clip made at build time opens, plays (its position moves on) and ends.
TEST_F(MediaElementTest, PlaysAGeneratedClipAndReportsItsPosition)
{
    auto media = std::make_shared<MediaElement>();
    std::vector<std::string> events;
    media->MediaOpened.connect([&](MediaElement&) { events.push_back("opened"); });
    media->MediaEnded.connect([&](MediaElement&) { events.push_back("ended"); });
    media->MediaFailed.connect([&](MediaElement&, const QString& error) { events.push_back("failed " + error.toStdString()); });
    Show(media);

    media->SetSource(QUrl::fromLocalFile(MEDIA_TEST_CLIP));
    // Waits up to 5 s for playback to start; on a timeout the recorded events are printed to show
    // whether it failed.
    ASSERT_TRUE(QTest::qWaitFor([&] { return media->CurrentState() == MediaElementState::Playing; }, 5000))
        << testing::PrintToString(events);
    EXPECT_EQ(events, std::vector<std::string>{"opened"});
    // The duration must be within 100 ms of 1000 ms.
    EXPECT_NEAR(static_cast<double>(media->NaturalDuration().count()), 1000.0, 100.0);

    ASSERT_TRUE(QTest::qWaitFor([&] { return media->Position() > 200ms; }, 5000));
    // The end arrives as the second recorded event, after which the element reports Stopped.
    ASSERT_TRUE(QTest::qWaitFor([&] { return events.size() == 2; }, 5000)) << testing::PrintToString(events);
    EXPECT_EQ(events[1], "ended");
    EXPECT_EQ(media->CurrentState(), MediaElementState::Stopped);
}

TEST_F(MediaElementTest, AMissingFileFails)
{
    auto media = std::make_shared<MediaElement>();
    std::vector<std::string> events;
    media->MediaFailed.connect([&](MediaElement&, const QString&) { events.push_back("failed"); });
    media->SetSource(QUrl::fromLocalFile("/nonexistent/clip.webm"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !events.empty(); }, 5000));
    // A failed open leaves the element Closed, not Stopped.
    EXPECT_EQ(media->CurrentState(), MediaElementState::Closed);
}

} // namespace
} // namespace MediaTests
