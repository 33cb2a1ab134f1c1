// The record button's states and the clip preview on the generated package, drawn in a
// phone-sized and a desktop-sized window (saved as pictures when MIMBLET_SCREENSHOT_DIR is
// set): the preview shows the engine's own picture of a recorded frame.

#include "RecordingTestSupport.h"
#include "ScreenSizes.h"

#include "engine/Animations/AnimationBase.h"
#include "engine/EngineImpl.h"
#include "engine/Libvpx/VP8Decoder.h"
#include "recording/Recording/VideoFrameInfo.h"
#include "recording/UI/RecordButton.h"
#include "recording/XAML/RecorderVideoPreview.h"
#include "runtime/xaml/Element.h"
#include "tests/support/UiTestFixture.h"

#include <algorithm>
#include <string>

namespace RecordingTests {
namespace {

using namespace std::chrono_literals;
using Runtime::Xaml::Element;
using Veltrix::UI::RecordButton;
using Veltrix::XAML::RecorderVideoPreview;

class RecordingScreensTest : public TestSupport::UiTestFixture {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(data.isValid());
        Runtime::StorageRoots::SetAppDataFolder(data.path().toStdString());
        UiTestFixture::SetUp();
        Veltrix::Core::Engine::SetInstance(engine);
        Veltrix::Core::Recorder::SetInstance(recorder);
        Veltrix::Core::AppConfiguration::SetVideoDuration(45000);
    }
    void TearDown() override
    {
        recorder->Stop();
        Veltrix::Core::Recorder::SetInstance(nullptr);
        Veltrix::Core::Engine::SetInstance(nullptr);
        UiTestFixture::TearDown();
        Runtime::StorageRoots::SetAppDataFolder({});
    }

    void Tick()
    {
        Advance(std::chrono::milliseconds(RecordButton::TimerIntervalMilliseconds));
        ASSERT_TRUE(Runtime::ThreadPool::WaitForIdle(2s));
        Runtime::RunPendingUiActions();
    }

    QTemporaryDir data;
    std::shared_ptr<FakeEngine> engine = std::make_shared<FakeEngine>();
    std::shared_ptr<Veltrix::Core::Recorder> recorder = std::make_shared<Veltrix::Core::Recorder>();
};

// As the main page places it: bottom left, over the game's backdrop.
TEST_F(RecordingScreensTest, RecordButtonStates)
{
    for (const auto& size : ScreenSizes) {
        SCOPED_TRACE(size.name);
        Resize(size.width, size.height);
        auto button = std::make_shared<RecordButton>(true);
        button->setWidth(96);
        button->setHeight(96);
        Element::SetHorizontalAlignment(button.get(), Element::Start);
        Element::SetVerticalAlignment(button.get(), Element::End);
        Element::SetMargin(button.get(), Runtime::Xaml::Thickness::Uniform(24));
        button->SetSource("ms-appx:///Assets/Buttons/button_rec0.png");
        button->SetSourceRecordState1("ms-appx:///Assets/Buttons/button_rec1.png");
        button->SetSourceRecordState2("ms-appx:///Assets/Buttons/button_rec2.png");
        Show(button);
        SaveScreenshot(std::string("record_button_idle_") + size.name);

        Click(button.get(), {48, 48});
        engine->Play(1);
        Tick();
        SaveScreenshot(std::string("record_button_blink2_") + size.name);
        Tick();
        SaveScreenshot(std::string("record_button_blink1_") + size.name);
        recorder->SetVideoDuration(35001);
        Tick();
        EXPECT_EQ(button->TimerText(), "9");
        const QImage shot = Grab();
        SaveScreenshot(std::string("record_button_countdown_") + size.name);
        // The count-down label sits over the button's top edge, inside the window.
        auto* label = button->FindName<QQuickItem>("timerRootElement");
        const QRectF onScreen = label->mapRectToScene(QRectF(0, 0, label->width(), label->height()));
        EXPECT_TRUE(QRectF(0, 0, size.width, size.height).contains(onScreen)) << onScreen.x() << "," << onScreen.y();
        button->StopRecording();
        Element::RemoveFromParent(button.get());
    }
}

// The preview of a recorded clip: the real engine draws the recorded frame into the
// preview's canvas.
TEST_F(RecordingScreensTest, ClipPreview)
{
    Libvpx::VP8Decoder decoder;
    auto real = std::make_shared<Veltrix::Core::EngineImpl>(decoder);
    Veltrix::Core::Engine::SetInstance(real);
    real->Setup("ms-appx:///Assets/index.txt", "ms-appx:///Assets/animation.vp8");
    Veltrix::Core::Animations::AnimationBase animation("talk02_DC");
    animation.AddImagesFromAnimation("talk02_DC");
    ASSERT_GT(animation.AnimationElements().size(), 10u);

    for (const auto& size : ScreenSizes) {
        SCOPED_TRACE(size.name);
        Resize(size.width, size.height);
        Veltrix::Core::Recording::VideoData clip;
        clip.VideoFrames = std::vector<std::shared_ptr<Veltrix::Core::Recording::IFrameInfo>>{
            std::make_shared<Veltrix::Core::Recording::VideoFrameInfo>(animation.AnimationElements()[10], 100),
            std::make_shared<Veltrix::Core::Recording::VideoFrameInfo>(animation.AnimationElements()[11], 100)};
        auto preview = std::make_shared<RecorderVideoPreview>(clip);
        preview->HideWhenCompleted = false;
        Show(preview);
        auto playback = preview->PlayDefault(real);
        ASSERT_TRUE(RuntimeTests::PumpUntil([&] { return !preview->EngineCanvas()->childItems().isEmpty(); }));
        // The recorded picture fills the window's height: once its first frame is drawn, the
        // backdrop (dark, nearly opaque over the window's white) shows neither in the middle
        // nor at the bottom.
        QImage shot;
        const auto backdropAt = [&](int y) {
            const QColor c = shot.pixelColor(shot.width() / 2, y);
            return std::max({c.red(), c.green(), c.blue()}) < 48;
        };
        RuntimeTests::PumpUntil([&] {
            shot = Grab();
            return !backdropAt(shot.height() / 2) && !backdropAt(shot.height() - 4);
        });
        SaveScreenshot(std::string("clip_preview_") + size.name);
        EXPECT_FALSE(backdropAt(shot.height() / 2)) << "in the middle";
        EXPECT_FALSE(backdropAt(shot.height() - 4)) << "at the bottom";

        Click(preview->FindName<QQuickItem>("stopButton"), {36, 36});
        ASSERT_TRUE(RuntimeTests::PumpUntil([&] { return playback.isReady(); }));
        EXPECT_NE(real->ContentElement(), preview->EngineCanvas()) << "the engine's own canvas is back";
        Element::RemoveFromParent(preview.get());
    }
}

} // namespace
} // namespace RecordingTests
