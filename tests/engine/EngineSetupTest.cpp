#include "engine/Animations/AnimationElement.h"
#include "engine/Engine.h"
#include "engine/EngineImpl.h"
#include "engine/Libvpx/VP8Decoder.h"
#include "engine/MemUtils.h"
#include "engine/Sound/Listener.h"
#include "platform/WinUtils/Log/FileLogger.h"
#include "platform/WinUtils/StorageManager.h"
#include "runtime/Exceptions.h"
#include "runtime/storage/StorageRoots.h"
#include "tests/components/support/TestVideo.h"
#include "tests/engine/EngineImplTestAccess.h"

#include <QColor>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

using Veltrix::Core::Engine;
using Veltrix::Core::EngineImpl;
using Veltrix::Core::Animations::AnimationElement;
using Veltrix::Core::Animations::BitmapProxy;
using Veltrix::WinUtils::Log::FileLogger;
namespace fs = std::filesystem;

namespace {

const fs::path BuiltAssets = MIMBLET_ASSETS_DIR;
constexpr char IndexUri[] = "ms-appx:///Assets/index.txt";
constexpr char VideoUri[] = "ms-appx:///Assets/animation.vp8";

// The 54-byte file of one key frame's header announcing the largest picture VP8 can name.
std::string HugePictureVideo()
{
    const auto bytes = ComponentsTest::KeyFrameHeaderOnlyVideo(16383, 16383);
    return std::string(bytes.begin(), bytes.end());
}

QRgb PixelAt(const std::vector<uint8_t>& bgra, int width, int x, int y)
{
    const auto* p = &bgra[(static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)) * 4];
    return qRgba(p[2], p[1], p[0], p[3]);
}

} // namespace

// A package folder of its own per test, the log in a data folder of its own, and an engine
// over a decoder of its own (the process-wide one keeps the index it is given).
class EngineSetupTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(root.isValid());
        fs::create_directories(Assets());
        Runtime::StorageRoots::SetPackageFolder(Package());
        Runtime::StorageRoots::SetAppDataFolder(fs::path(root.path().toStdString()) / "data");
        Veltrix::WinUtils::StorageManager::SetCurrent(nullptr);
        FileLogger::Stop();
    }

    void TearDown() override
    {
        FileLogger::Stop();
        Engine::SetInstance(nullptr);
        Runtime::StorageRoots::SetPackageFolder({});
        Runtime::StorageRoots::SetAppDataFolder({});
        Veltrix::WinUtils::StorageManager::SetCurrent(nullptr);
    }

    fs::path Package() const { return fs::path(root.path().toStdString()) / "package"; }
    fs::path Assets() const { return Package() / "Assets"; }

    void CopyGenerated(const char* name) { fs::copy_file(BuiltAssets / name, Assets() / name); }
    void Write(const char* name, const std::string& bytes) { std::ofstream(Assets() / name, std::ios::binary) << bytes; }

    std::shared_ptr<EngineImpl> SetUpEngine()
    {
        auto engine = std::make_shared<EngineImpl>(decoder);
        engine->Setup(IndexUri, VideoUri);
        return engine;
    }

    static std::string LogText() { return FileLogger::ReadLog(); }

    QTemporaryDir root;
    Libvpx::VP8Decoder decoder;
};

TEST_F(EngineSetupTest, Setup_GeneratedAssets_SizesDescriptionsAndFramesFromTheVideo)
{
    // Given the generated video and index
    CopyGenerated("animation.vp8");
    CopyGenerated("index.txt");
    auto engine = std::make_shared<EngineImpl>(decoder);

    // Then before set-up the scene is 320 x 480 with no video, so nothing scales
    EXPECT_EQ(engine->SceneWidth(), 320);
    EXPECT_EQ(engine->SceneHeight(), 480);
    EXPECT_EQ(engine->VideoWidth(), 0);
    EXPECT_EQ(engine->VideoHeight(), 0);
    EXPECT_EQ(engine->VideoToSceneScale(), 1.0f);

    // When it is set up
    engine->Setup(IndexUri, VideoUri);

    // Then the video gives the frame size and the scales, and the index its animations
    EXPECT_EQ(engine->VideoWidth(), 640);
    EXPECT_EQ(engine->VideoHeight(), 960);
    EXPECT_EQ(engine->VideoToSceneScale(), 0.5f);
    EXPECT_EQ(engine->SceneSpaceToVideoSpaceRatio(), PlatformPCL::Display::Size(2, 2));
    EXPECT_EQ(engine->GetFPS(), 10);
    EXPECT_TRUE(engine->DefaultListener());
    EXPECT_EQ(engine->GetAnimationDescription("no such animation"), nullptr);
    const auto poke = engine->GetAnimationDescription("pokeHead");
    ASSERT_TRUE(poke);
    EXPECT_EQ(engine->GetAnimationDescriptions().at("pokeHead"), poke);
    EXPECT_EQ(poke->Sounds().at(7), "pokeHead_F-07.wav");

    // And the three ways of decoding a frame and drawing it off screen agree
    const auto proxy = *poke->CreateProxyForFrame(3);
    const auto bytes = engine->DecodeFrame(proxy.AnimationName, proxy.FrameIndex);
    ASSERT_EQ(bytes.size(), 640u * 960u * 4u);
    QImage image(640, 960, QImage::Format_ARGB32_Premultiplied);
    engine->DecodeFrame(proxy.AnimationName, proxy.FrameIndex, image);
    EXPECT_EQ(std::memcmp(image.constBits(), bytes.data(), bytes.size()), 0);
    std::vector<uint32_t> pixels(640u * 960u);
    engine->DecodeFrame(proxy.AnimationName, proxy.FrameIndex, pixels);
    EXPECT_EQ(std::memcmp(pixels.data(), bytes.data(), bytes.size()), 0);
    std::vector<uint8_t> rendered(bytes.size());
    engine->RenderFrameTo(std::make_shared<AnimationElement>(proxy), rendered);
    EXPECT_EQ(rendered, bytes);
    EXPECT_NE(engine->DecodeFrame(proxy.AnimationName, poke->StartFrame()), bytes);

    // And a picture handed over as bytes is shown as it is
    std::vector<uint8_t> picture(bytes.size(), 0x40);
    engine->RenderVideoFrameFromByteArray(picture);
    const QImage* shown = Veltrix::Core::EngineImplTestAccess::ShownImage(*engine);
    ASSERT_TRUE(shown);
    EXPECT_EQ(std::memcmp(shown->constBits(), picture.data(), picture.size()), 0);
}

TEST_F(EngineSetupTest, Setup_UnreadableVideoOrIndex_GoesOnWithWhatWasReadAndLogs)
{
    struct Case {
        const char* Name;
        bool GoodVideo;
        std::optional<std::string> Video;   // written as the video when not the generated one
        std::optional<std::string> Index;   // absent: no index file
        size_t Descriptions;                // without an index: the video's first frame alone
        const char* Logged;
    };
    const Case cases[] = {
        {"missing video", false, std::nullopt, "idle:2\npoke:3\n", 2, "Cannot read the character video"},
        {"corrupt video", false, std::string(4096, '\x5a'), "idle:2\npoke:3\n", 2, "the character is not drawn"},
        {"video announcing a 16383x16383 picture", false, HugePictureVideo(), "idle:2\npoke:3\n", 2,
         "announces a 16383x16383 picture"},
        {"line without ':'", true, std::nullopt, "idle:2\nnot an index line\npoke:3\n", 1, "Index parse error."},
        {"count not a number", true, std::nullopt, "idle:2\npoke:three\n", 1, "Index parse error."},
        {"missing index", true, std::nullopt, std::nullopt, 1, "stands still on the video's first frame"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        fs::remove_all(Assets());
        fs::create_directories(Assets());
        FileLogger::Clear();
        if (c.GoodVideo)
            CopyGenerated("animation.vp8");
        else if (c.Video)
            Write("animation.vp8", *c.Video);
        if (c.Index)
            Write("index.txt", *c.Index);
        Libvpx::VP8Decoder ownDecoder;
        auto engine = std::make_shared<EngineImpl>(ownDecoder);

        // When it is set up
        engine->Setup(IndexUri, VideoUri);

        // Then set-up finished with what could be read, and the failure is in the log
        EXPECT_EQ(engine->GetAnimationDescriptions().size(), c.Descriptions);
        if (c.Index) {
            EXPECT_EQ(engine->GetAnimationDescription("idle")->FrameCount(), 2);
        }
        EXPECT_EQ(engine->VideoHeight() > 0, c.GoodVideo);
        const auto log = LogText();
        EXPECT_NE(log.find("ERROR"), std::string::npos) << log;
        EXPECT_NE(log.find(c.Logged), std::string::npos) << log;
        // And drawing without a video draws nothing rather than failing
        if (!c.GoodVideo) {
            EXPECT_NO_THROW(engine->RenderFrame(std::make_shared<AnimationElement>(BitmapProxy("idle", 0))));
        }
    }
}

TEST_F(EngineSetupTest, RenderFrameTo_OverlaysBlendInZOrderAtTheirSpaceScale)
{
    // Given the generated video and three opaque 10 x 10 pictures
    CopyGenerated("animation.vp8");
    CopyGenerated("index.txt");
    for (const auto& [name, colour] : {std::pair{"red.png", Qt::red}, {"green.png", Qt::green}, {"blue.png", Qt::blue}}) {
        QImage picture(10, 10, QImage::Format_ARGB32);
        picture.fill(colour);
        ASSERT_TRUE(picture.save(QString::fromStdString((Assets() / name).string())));
    }
    const auto engine = SetUpEngine();
    const auto poke = engine->GetAnimationDescription("pokeHead");
    auto element = std::make_shared<AnimationElement>(*poke->CreateProxyForFrame(0));
    // red in video pixels at (100, 200); green above it (higher z, listed first)
    BitmapProxy green(QUrl("ms-appx:///Assets/green.png"));
    green.VideoSpace = true;
    green.X = 105;
    green.Y = 200;
    green.ZIndex = 2;
    BitmapProxy red(QUrl("ms-appx:///Assets/red.png"));
    red.VideoSpace = true;
    red.X = 100;
    red.Y = 200;
    red.ZIndex = 1;
    // blue in scene pixels at (20.7, 30), 5 wide: video (41, 60), 10 x 20
    BitmapProxy blue(QUrl("ms-appx:///Assets/blue.png"));
    blue.X = 20.7;
    blue.Y = 30;
    blue.Width = 5;
    element->Bitmaps().push_back(green);
    element->Bitmaps().push_back(red);
    element->Bitmaps().push_back(blue);

    // When it is drawn off screen
    std::vector<uint8_t> output(640u * 960u * 4u);
    engine->RenderFrameTo(element, output);

    // Then each picture lies where its space puts it, the higher z on top, the video elsewhere
    const auto video = engine->DecodeFrame("pokeHead", poke->StartFrame());
    EXPECT_EQ(PixelAt(output, 640, 101, 201), QColor(Qt::red).rgba());
    EXPECT_EQ(PixelAt(output, 640, 106, 201), QColor(Qt::green).rgba());
    EXPECT_EQ(PixelAt(output, 640, 114, 209), QColor(Qt::green).rgba());
    EXPECT_EQ(PixelAt(output, 640, 41, 60), QColor(Qt::blue).rgba());
    EXPECT_EQ(PixelAt(output, 640, 50, 79), QColor(Qt::blue).rgba());
    for (const auto& [x, y] : {std::pair{40, 60}, {51, 60}, {41, 80}, {115, 200}, {99, 205}})
        EXPECT_EQ(PixelAt(output, 640, x, y), PixelAt(video, 640, x, y)) << x << "," << y;
}

TEST_F(EngineSetupTest, Initialize_SecondCall_IsRefused)
{
    // Given the process's engine initialised once (on an empty package: the process-wide
    // decoder keeps every index line it is given, and other tests of this process use it)
    const auto engine = EngineImpl::Initialize(IndexUri, VideoUri);
    EXPECT_EQ(Engine::Instance(), engine);

    // Then a second initialisation is refused
    try {
        EngineImpl::Initialize(IndexUri, VideoUri);
        FAIL() << "no exception";
    } catch (const Runtime::InvalidOperationException& e) {
        EXPECT_STREQ(e.what(), "Trying to initialize Engine for the second time!");
    }
    EXPECT_EQ(Engine::Instance(), engine);
}

TEST(MemUtils, AsksTheDecoderComponentsProbe)
{
    // A small request is always available; an absurd one never is.
    EXPECT_EQ(Veltrix::MemUtils::TryAllocateMemory(4096), 4096);
    EXPECT_TRUE(Veltrix::MemUtils::IsMemoryAvailable(4096));
    EXPECT_FALSE(Veltrix::MemUtils::IsMemoryAvailable(int64_t{1} << 60));
}

TEST_F(EngineSetupTest, StartPauseResumeStop_DriveTheListener)
{
    CopyGenerated("animation.vp8");
    CopyGenerated("index.txt");
    const auto engine = SetUpEngine();
    const auto listener = engine->DefaultListener();
    ASSERT_TRUE(listener);

    // Initialising the listener while stopped leaves it off; later calls do nothing
    listener->StopListener();
    QCoro::waitFor(engine->InitializeListenerAsync());
    EXPECT_TRUE(listener->IsPaused());
    engine->Start();
    EXPECT_FALSE(listener->IsPaused());
    engine->Pause();
    EXPECT_TRUE(listener->IsPaused());
    engine->Resume();
    EXPECT_FALSE(listener->IsPaused());
    engine->Stop();
    EXPECT_TRUE(listener->IsPaused());
    engine->Start();
    listener->StopListener();
    QCoro::waitFor(engine->InitializeListenerAsync());
    EXPECT_TRUE(listener->IsPaused());
}
