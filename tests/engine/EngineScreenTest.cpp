#include "economy/Addons/AddOn.h"
#include "economy/Addons/AddonInfoParser.h"
#include "economy/Addons/AddonZipHelper.h"
#include "economy/Addons/StoreInventory.h"
#include "engine/Animations/AnimationBase.h"
#include "engine/Engine.h"
#include "engine/EngineImpl.h"
#include "engine/Gamelogic/StateManager.h"
#include "engine/Libvpx/VP8Decoder.h"
#include "runtime/storage/StorageRoots.h"
#include "runtime/xaml/BitmapItem.h"
#include "tests/economy/AddonTestArchive.h"
#include "tests/engine/EngineImplTestAccess.h"
#include "tests/engine/IdlingState.h"
#include "tests/engine/MagentaPixels.h"
#include "tests/platform/TempSettings.h"
#include "tests/support/UiTestFixture.h"

#include <QBuffer>
#include <nlohmann/json.hpp>

#include <QQuickItem>
#include <QQuickWindow>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <filesystem>

using namespace std::chrono_literals;
using Veltrix::Core::Engine;
using Veltrix::Core::EngineImpl;
using Veltrix::Core::EngineImplTestAccess;
using Veltrix::Core::Animations::AnimationBase;
using Veltrix::Core::Animations::AnimationElement;
using Veltrix::Core::Animations::BitmapProxy;
using Veltrix::Core::Gamelogic::StateManager;
using Runtime::Xaml::BitmapItem;
using TestSupport::MagentaPixels;
namespace fs = std::filesystem;

namespace {

const fs::path GeneratedAssets = MIMBLET_ASSETS_DIR;
// Mean difference per colour channel below which a window shows an expected frame.
constexpr double MatchLimit = 6.0;

class HeadPoke : public AnimationBase {
public:
    HeadPoke() : AnimationBase("pokeHead") { AddImagesFromAnimation("pokeHead", -1, -1, false); }
};

// A head poke with an add-on of its own laid over every frame.
class HattedPoke : public AnimationBase {
public:
    explicit HattedPoke(std::shared_ptr<Veltrix::Parlora::Addons::AddOn> hat) : AnimationBase("pokeHead")
    {
        SetAnimationAddOn(std::move(hat));
        AddImagesFromAnimation("pokeHead", -1, -1, false);
    }
};

// Mean absolute difference per colour channel of `actual` against `expected` placed at `at`.
double MeanDifference(const QImage& actual, const QImage& expected, QPoint at)
{
    const QImage a = actual.convertToFormat(QImage::Format_ARGB32);
    const QImage e = expected.convertToFormat(QImage::Format_ARGB32);
    double sum = 0;
    int64_t count = 0;
    for (int y = 0; y < e.height(); ++y) {
        for (int x = 0; x < e.width(); ++x) {
            if (!a.valid(x + at.x(), y + at.y()))
                continue;
            const QRgb p = a.pixel(x + at.x(), y + at.y());
            const QRgb q = e.pixel(x, y);
            sum += std::abs(qRed(p) - qRed(q)) + std::abs(qGreen(p) - qGreen(q)) + std::abs(qBlue(p) - qBlue(q));
            count += 3;
        }
    }
    return count ? sum / static_cast<double>(count) : 255;
}

} // namespace

// The engine on the generated package, drawing into a canvas that fills an offscreen window.
class EngineScreenTest : public TestSupport::UiTestFixture {
protected:
    void SetUp() override
    {
        UiTestFixture::SetUp();
        Runtime::StorageRoots::SetPackageFolder(GeneratedAssets.parent_path());
        canvas = std::make_shared<QQuickItem>();
        Show(canvas);
        engine = std::make_shared<EngineImpl>(decoder);
        Engine::SetInstance(engine);
        engine->Setup("ms-appx:///Assets/index.txt", "ms-appx:///Assets/animation.vp8");
        // The test fires the ticks; the clock is virtual anyway.
        EngineImplTestAccess::StopTimer(*engine);
    }

    void TearDown() override
    {
        engine->Stop();
        Advance(200ms);
        engine->SetContentElement(nullptr);
        Engine::SetInstance(nullptr);
        StateManager::Instance().Reset();
        Runtime::StorageRoots::SetPackageFolder({});
        UiTestFixture::TearDown();
    }

    // Moves the clock, then runs one tick to its end.
    void TickAfter(std::chrono::milliseconds after)
    {
        Advance(after);
        auto tick = EngineImplTestAccess::Tick(*engine);
        for (int i = 0; i < 100 && !tick.isReady(); ++i)
            Advance(1ms);
        ASSERT_TRUE(tick.isReady());
    }

    BitmapItem* VideoImage() const
    {
        for (auto* child : canvas->childItems()) {
            if (auto* item = dynamic_cast<BitmapItem*>(child); item && item->Source() && item->Source()->width() == 640)
                return item;
        }
        return nullptr;
    }

    // The stream frame `frame` of `animation` as it should appear: the scene's height
    // filling the window's, centred.
    QImage Expected(const std::string& animation, int32_t frame, QRect& area) const
    {
        const auto description = engine->GetAnimationDescription(animation);
        const auto bytes = engine->DecodeFrame(animation, description->StartFrame() + frame);
        const QImage decoded(bytes.data(), 640, 960, QImage::Format_ARGB32);
        const QSize window = NativeWindowSize();
        const int height = window.height();
        const int width = height * 2 / 3;
        area = QRect((window.width() - width) / 2, 0, width, height);
        return decoded.scaled(width, height, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    }

    QSize NativeWindowSize() const { return const_cast<EngineScreenTest*>(this)->NativeWindow().size(); }

    std::shared_ptr<QQuickItem> canvas;
    Libvpx::VP8Decoder decoder;
    std::shared_ptr<EngineImpl> engine;
};

TEST_F(EngineScreenTest, IdleThenHeadPoke_OnScreenAtTheScenesPlaceAndScale)
{
    for (const QSize window : {QSize(400, 600), QSize(640, 360)}) {
        SCOPED_TRACE(window.width());
        // Given the engine drawing into a canvas that fills a 2:3 or a 16:9 window
        Resize(window.width(), window.height());
        engine->SetAutoSizeContentToFitScreen(true);
        engine->SetContentElement(canvas.get());
        StateManager::Instance().SetCurrentState(std::make_shared<TestSupport::IdlingState>());
        engine->Start();

        // When the idle animation plays
        TickAfter(100ms);
        QRect area;
        const QImage idle = Expected("talk02_DC", 0, area);
        const QImage idleShot = Grab();

        // Then the window shows its frame, scene height to window height, centred (the
        // window's bilinear scaling differs a little from the expected frame's smooth one)
        const double idleDifference = MeanDifference(idleShot, idle, area.topLeft());
        EXPECT_LT(idleDifference, MatchLimit);
        // (a few pixels off would not match)
        EXPECT_GT(MeanDifference(idleShot, idle, area.topLeft() + QPoint(6, 0)), 2 * idleDifference);
        EXPECT_GT(MeanDifference(idleShot, idle, area.topLeft() + QPoint(0, 6)), 2 * idleDifference);
        if (area.left() > 0) {
            EXPECT_EQ(idleShot.pixel(area.left() / 2, window.height() / 2), NativeWindow().color().rgba());
            EXPECT_EQ(idleShot.pixel(area.right() + area.left() / 2, window.height() / 2), NativeWindow().color().rgba());
        }

        // When a head poke plays four frames
        ASSERT_TRUE(engine->PlayAnimation(std::make_shared<HeadPoke>(), false));
        for (int i = 0; i < 4; ++i)
            TickAfter(100ms);

        // Then its fourth frame is on screen
        const QImage poke = Expected("pokeHead", 3, area);
        const QImage pokeShot = Grab();
        EXPECT_LT(MeanDifference(pokeShot, poke, area.topLeft()), MatchLimit);
        EXPECT_GT(MeanDifference(pokeShot, idle, area.topLeft()), MeanDifference(pokeShot, poke, area.topLeft()));
        SaveScreenshot("engine-" + std::to_string(window.width()) + "x" + std::to_string(window.height()));

        engine->Stop();
        engine->SetContentElement(nullptr);
    }
}

TEST_F(EngineScreenTest, UnchangedFrame_IsNeitherDecodedNorUploadedAgain)
{
    // Given the idle frame on screen
    engine->SetContentElement(canvas.get());
    StateManager::Instance().SetCurrentState(std::make_shared<TestSupport::IdlingState>());
    engine->Start();
    TickAfter(100ms);
    Grab();
    auto* image = VideoImage();
    ASSERT_TRUE(image);
    const int uploads = image->UploadCount();

    // When the same frame plays on
    for (int i = 0; i < 5; ++i)
        TickAfter(100ms);
    Grab();

    // Then nothing went to the window again, until a frame differs
    EXPECT_EQ(image->UploadCount(), uploads);
    ASSERT_TRUE(engine->PlayAnimation(std::make_shared<HeadPoke>(), false));
    TickAfter(100ms);
    TickAfter(100ms);
    Grab();
    EXPECT_GT(image->UploadCount(), uploads);
}

TEST_F(EngineScreenTest, ContentElement_SameTwiceCropClearAndPooledOverlays)
{
    // Given a canvas set twice
    engine->SetContentElement(canvas.get());
    engine->SetContentElement(canvas.get());
    EXPECT_EQ(canvas->childItems().size(), 1);

    // Then the crop follows the window: none at 2:3, equal sides otherwise
    for (const auto& [size, offset] : {std::pair{QSize(400, 600), 0}, {QSize(360, 640), 25}, {QSize(640, 360), 266}}) {
        Resize(size.width(), size.height());
        EXPECT_EQ(engine->SceneXOffset(), offset) << size.width();
    }

    // And overlay images are reused: two, then one (the other hidden), then two again
    const QUrl picture("ms-appx:///Assets/Listen200x200.png");
    const auto frame = *engine->GetAnimationDescription("talk02_DC")->CreateProxyForFrame(0);
    auto withOverlays = [&](int n) {
        auto element = std::make_shared<AnimationElement>(frame);
        for (int i = 0; i < n; ++i) {
            BitmapProxy overlay(picture);
            overlay.X = 10 * i;
            element->Bitmaps().push_back(overlay);
        }
        return element;
    };
    std::vector<int> children;
    std::vector<int> shown;
    for (int n : {2, 1, 2}) {
        engine->RenderFrame(withOverlays(n));
        children.push_back(static_cast<int>(canvas->childItems().size()));
        int visible = 0;
        for (auto* child : canvas->childItems())
            visible += dynamic_cast<BitmapItem*>(child)->Source() ? 1 : 0;
        shown.push_back(visible);
    }
    EXPECT_EQ(children, (std::vector<int>{3, 3, 3}));
    EXPECT_EQ(shown, (std::vector<int>{3, 2, 3}));

    // When the canvas is cleared, the character leaves it
    engine->SetContentElement(nullptr);
    EXPECT_EQ(engine->SceneXOffset(), 0);
    EXPECT_TRUE(canvas->childItems().isEmpty());
}

TEST_F(EngineScreenTest, AddOnFromADownloadedArchive_IsDrawnOverTheCharacter)
{
    // Given an add-on archive with a magenta frame for every frame of the head poke,
    // unpacked and recorded as the installer does
    Tests::TempSettings settings;
    Runtime::StorageRoots::SetPackageFolder(GeneratedAssets.parent_path());
    // The store names the add-on's files after the running engine's frame height
    auto& inventory = Veltrix::Parlora::Addons::StoreInventory::Instance();
    inventory.Setup(nlohmann::json::object());
    EXPECT_EQ(inventory.Height(), 960);
    QImage frame(96, 96, QImage::Format_ARGB32);
    frame.fill(QColor(255, 0, 255));
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    frame.save(&buffer, "PNG");
    std::string coords;
    for (int i = 0; i < 20; ++i)
        coords += "443,300,96,96\n"; // 400 units right of the scene's left edge, 300 down
    const fs::path archive = Runtime::StorageRoots::AppDataFolder() / "download" / "hat.960.a.1.zip";
    Tests::WriteArchive(archive, {{"pokeHead/hat/hat_0000.png", png.toStdString(), std::nullopt},
                                  {"pokeHead/hat/coordsIpad.csv", coords, std::nullopt}});
    Veltrix::Parlora::Addons::AddonZipHelper::UnZipFile(
        "http://127.0.0.1/anims/hat.960.a.1.zip", archive, Veltrix::Parlora::Addons::AddonInfoParser::ExtractedAddonsFolder(),
        nullptr);
    auto hat = std::make_shared<Veltrix::Parlora::Addons::AddOn>();
    hat->SetId("hat");
    hat->SetAnimationUrls("1.zip");
    hat->LoadFrameData();

    // When the head poke plays with it in a 400x600 window
    Resize(400, 600);
    engine->SetAutoSizeContentToFitScreen(true);
    engine->SetContentElement(canvas.get());
    StateManager::Instance().SetCurrentState(std::make_shared<TestSupport::IdlingState>());
    engine->Start();
    TickAfter(100ms);
    QRect bounds;
    EXPECT_EQ(MagentaPixels(Grab(), bounds), 0);
    ASSERT_TRUE(engine->PlayAnimation(std::make_shared<HattedPoke>(hat), false));
    for (int i = 0; i < 3; ++i)
        TickAfter(100ms);

    // Then the frame is on screen as a square at its place, scaled with the scene
    // (1024 units of height are the window's 600 pixels)
    const QImage shot = Grab();
    SaveScreenshot("engine-addon-overlay");
    EXPECT_GT(MagentaPixels(shot, bounds), 1000);
    const double scale = 600.0 / 1024.0;
    EXPECT_NEAR(bounds.left(), 400 * scale, 3);
    EXPECT_NEAR(bounds.top(), 300 * scale, 3);
    EXPECT_NEAR(bounds.width(), bounds.height(), 3);
    engine->Stop();
    engine->SetContentElement(nullptr);
    inventory.SetHeight(0);
}
