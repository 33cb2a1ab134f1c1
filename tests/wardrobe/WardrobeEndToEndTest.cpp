// The wardrobe end to end with add-ons switched on: the catalogue, icons, previews and the
// add-on's package come from a fake back end on 127.0.0.1; the process-wide add-on manager
// with its real downloaders and gold coins run under the page the app's opener shows; the
// engine draws the character into a canvas under the page.

#include "DiscPicture.h"

#include "economy/Addons/AddOnManager.h"
#include "economy/Addons/StoreInventory.h"
#include "economy/VirtualCurrency/GoldCoins/GoldCoinsPurchaseHelper.h"
#include "economy/VirtualCurrency/GoldCoins/GoldCoinsSaveStateHelper.h"
#include "economy/VirtualCurrency/VcaManager.h"
#include "economy/Wardrobe/View/WardrobeAddOnPreviewPageView.h"
#include "economy/Wardrobe/View/WardrobeAddOnPreviewView.h"
#include "economy/Wardrobe/View/WardrobeAddOnsView.h"
#include "economy/Wardrobe/View/WardrobeCategoriesView.h"
#include "economy/Wardrobe/View/WardrobeItemButtonsControl.h"
#include "economy/Wardrobe/View/WardrobeItemView.h"
#include "economy/Wardrobe/View/WardrobeOpener.h"
#include "economy/Wardrobe/View/WardrobePage.h"
#include "economy/Wardrobe/View/WardrobeScreens.h"
#include "economy/Wardrobe/View/WardrobeXlargeMainView.h"
#include "engine/Engine.h"
#include "engine/EngineImpl.h"
#include "engine/Gamelogic/StateManager.h"
#include "engine/Libvpx/VP8Decoder.h"
#include "platform/Core/AppConfiguration.h"
#include "platform/Navigation/NavigationManager.h"
#include "platform/Parlora/Events/EventBus.h"
#include "platform/Utils/PopupHost.h"
#include "platform/WinUtils/Web/RestCall.h"
#include "runtime/globalization/ResourceMap.h"
#include "runtime/settings/SettingsStore.h"
#include "runtime/storage/StorageRoots.h"
#include "runtime/threading/UiThread.h"
#include "runtime/xaml/Grid.h"
#include "tests/economy/AddonTestArchive.h"
#include "tests/engine/EngineImplTestAccess.h"
#include "tests/engine/IdlingState.h"
#include "tests/engine/MagentaPixels.h"
#include "tests/platform/TempSettings.h"
#include "tests/runtime/TaskTestSupport.h"
#include "tests/support/FakeBackEnd.h"
#include "tests/support/UiTestFixture.h"

#include <QBuffer>
#include <QQuickItem>
#include <nlohmann/json.hpp>

#include <filesystem>
#include <fstream>
#include <sstream>

using namespace std::chrono_literals;
using namespace Veltrix::Parlora;
using Addons::AddOnManager;
using Addons::AddOnState;
using Addons::StoreInventory;
using TestSupport::FakeBackEnd;
using TestSupport::FakeReply;
using Veltrix::Core::AppConfiguration;
using Veltrix::Core::Engine;
using Veltrix::Core::EngineImpl;
using Veltrix::Core::EngineImplTestAccess;
using Veltrix::Navigation::NavigationManager;
using Wardrobe::View::WardrobeOpener;
namespace fs = std::filesystem;

namespace {

const fs::path GeneratedAssets = MIMBLET_ASSETS_DIR;
const QColor HatColour(255, 0, 255);

// Where the hat sits on the character's idle frame, in the add-on's 1024-high units.
constexpr int HatX = 235;
constexpr int HatY = 70;
constexpr int HatSize = 200;

QByteArray Png(const QImage& image)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

QByteArray Picture(int size, QColor colour, const QString& letter)
{
    return Png(WardrobeTest::DiscPicture(size, colour, letter));
}

std::string ArchiveBytes(const std::vector<Tests::ArchiveEntry>& entries)
{
    const fs::path path = fs::temp_directory_path() / ("mimblet-wardrobe-" + std::to_string(::getpid()) + ".zip");
    Tests::WriteArchive(path, entries);
    std::ifstream file(path, std::ios::binary);
    std::stringstream bytes;
    bytes << file.rdbuf();
    fs::remove(path);
    return bytes.str();
}

// The most common opaque colour inside `area` of the picture.
QRgb MainColour(const QImage& shot, QRect area)
{
    std::map<QRgb, int> counts;
    const QImage image = shot.convertToFormat(QImage::Format_RGB32);
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            ++counts[image.pixel(x, y) | 0xff000000u];
    return std::max_element(counts.begin(), counts.end(), [](auto& a, auto& b) { return a.second < b.second; })->first;
}

bool Near(QRgb a, QColor b)
{
    return std::abs(qRed(a) - b.red()) < 12 && std::abs(qGreen(a) - b.green()) < 12 && std::abs(qBlue(a) - b.blue()) < 12;
}

// The page the app's modal views sit on.
class HostPage : public Runtime::Xaml::Grid {};

class WardrobeEndToEnd : public TestSupport::UiTestFixture {
protected:
    void SetUp() override
    {
        UiTestFixture::SetUp();
        Runtime::StorageRoots::SetPackageFolder(GeneratedAssets.parent_path());
        Runtime::ResourceMap::SetCurrent(std::make_shared<Runtime::ResourceMap>(MIMBLET_SOURCE_STRINGS));
        // 150 gold coins from an earlier session, nothing owned yet.
        auto values = Runtime::SettingsStore::Current()->LocalSettings().Values();
        using VirtualCurrency::GoldCoinsSaveStateHelper;
        values.Insert(std::string(GoldCoinsSaveStateHelper::AccountKey), std::string(R"({"OnlineAccount":false,"Balance":150})"));
        values.Insert(std::string(GoldCoinsSaveStateHelper::StockKey), std::string("[]"));
        AppConfiguration::SetHasAddons(true);
        Veltrix::Utils::PopupHost::Calls calls;
        calls.preventGamePlayback = [this](const std::string& reason) { playback.push_back("prevent " + reason); };
        calls.allowGamePlayback = [this](const std::string& reason) { playback.push_back("allow " + reason); };
        Veltrix::Utils::PopupHost::Install(std::move(calls));

        Resize(1280, 800);
        NavigationManager::Reset();
        Show(host);
        NavigationManager::RegisterPage(host.get(), host.get(), Veltrix::Navigation::PageType::Of<HostPage>());
        canvas = std::make_shared<QQuickItem>();
        Runtime::Xaml::Element::AppendChild(host.get(), canvas);
        canvas->setSize(QSizeF(1280, 800));

        engine = std::make_shared<EngineImpl>(decoder);
        Engine::SetInstance(engine);
        engine->Setup("ms-appx:///Assets/index.txt", "ms-appx:///Assets/animation.vp8");
        EngineImplTestAccess::StopTimer(*engine);
        ServeCatalogue();
    }

    void TearDown() override
    {
        // A page that a failed check left open is closed as leaving the page would, so
        // that the opener's one-page mark does not carry over to the next test.
        if (WardrobeOpener::IsOpen()) {
            Settle(300ms);
            NavigationManager::PageExit(Veltrix::Navigation::PageType::Of<HostPage>());
            Settle(600ms);
        }
        engine->Stop();
        Advance(200ms);
        engine->SetContentElement(nullptr);
        Engine::SetInstance(nullptr);
        Veltrix::Core::Gamelogic::StateManager::Instance().Reset();
        Veltrix::Utils::PopupHost::Install({});
        NavigationManager::Reset();
        Events::EventBus::Instance().RemoveAllListeners();
        StoreInventory::Instance().SetHeight(0);
        StoreInventory::Instance().SetDlBaseUrl(std::nullopt);
        AppConfiguration::SetHasAddons(false);
        Runtime::ResourceMap::SetCurrent(nullptr);
        Runtime::StorageRoots::SetPackageFolder({});
        UiTestFixture::TearDown();
    }

    // The grid with two categories and three hats, their pictures, and the top hat's package.
    void ServeCatalogue()
    {
        nlohmann::json addOns = nlohmann::json::array();
        const struct {
            const char* id;
            const char* description;
            int price;
            QColor colour;
        } hats[] = {{"tophat", "Top hat", 150, QColor("#e4572e")},
                    {"cap", "Baseball cap", 120, QColor("#29335c")},
                    {"crown", "Golden crown", 900, QColor("#f3a712")}};
        int position = 0;
        for (const auto& hat : hats) {
            addOns.push_back({{"addOnId", hat.id},
                              {"description", hat.description},
                              {"categories", {"hats"}},
                              {"price", hat.price},
                              {"position", ++position},
                              {"z", 5},
                              {"iconFolder", "icons"},
                              {"iconUrl", "png"},
                              {"previewFolder", "previews"},
                              {"previewOnUrl", "png"},
                              {"animationFolder", "anims"},
                              {"animationUrls", "1.zip"}});
            const QString letter = QString(hat.description).left(1);
            server.On("GET", std::string("/icons/") + hat.id + ".148.png")
                .Reply(FakeReply(200, Picture(148, hat.colour, letter).toStdString(), "image/png"));
            server.On("GET", std::string("/previews/") + hat.id + ".on.960.a.png")
                .Reply(FakeReply(200, Picture(480, hat.colour, letter).toStdString(), "image/png"));
        }
        server.On("GET", "/icons/hats.148.png").Reply(FakeReply(200, Picture(148, QColor("#669bbc"), "H").toStdString(), "image/png"));
        server.On("GET", "/icons/myitems.148.png").Reply(FakeReply(200, Picture(148, QColor("#8a5a44"), "M").toStdString(), "image/png"));
        const nlohmann::json grid = {
            {"storeInventory",
             {{"dlBaseUrl", server.Url("/")},
              {"addOnNumberLimit", 2},
              {"categories",
               {{{"categoryId", "myitems"}, {"description", "My items"}, {"position", 1}, {"categoryFolder", "icons"}, {"iconUrl", "png"}},
                {{"categoryId", "hats"}, {"description", "Hats"}, {"position", 2}, {"categoryFolder", "icons"}, {"iconUrl", "png"}}}},
              {"addOns", addOns}}}};
        server.On("GET", "/grid").Reply(FakeReply(200, grid.dump(), "application/json"));

        // The top hat's package: one magenta square over the idle frame.
        QImage frame(HatSize, HatSize, QImage::Format_ARGB32);
        frame.fill(HatColour);
        std::string coords;
        for (int i = 0; i < 4; ++i)
            coords += std::to_string(HatX + 43) + "," + std::to_string(HatY) + "," + std::to_string(HatSize) + ","
                      + std::to_string(HatSize) + "\n";
        server.On("GET", "/anims/tophat.960.a.1.zip")
            .Reply(FakeReply(200,
                             ArchiveBytes({{"talk02_DC/tophat/tophat_0000.png", Png(frame).toStdString(), std::nullopt},
                                           {"talk02_DC/tophat/coordsIpad.csv", coords, std::nullopt}}),
                             "application/zip"));
    }

    // Fetches the grid and hands it to the store as the app's grid consumers do.
    AddOnManager& SetUpCatalogue()
    {
        const auto response = Veltrix::WinUtils::Web::RestCall::GetString(Veltrix::WinUtils::Web::Url("{0}", server.Url("/grid")), "test");
        const auto grid = nlohmann::json::parse(response.ResponseData.value_or("{}"));
        StoreInventory::Instance().Setup(grid);
        auto* manager = AddOnManager::Instance();
        EXPECT_TRUE(manager);
        manager->SetupAddOns(grid);
        return *manager;
    }

    // The grid, then every icon and preview through the image downloader.
    AddOnManager& LoadCatalogue()
    {
        auto& manager = SetUpCatalogue();
        EXPECT_TRUE(RuntimeTests::PumpUntil([&] { return manager.IsReady(); }));
        EXPECT_EQ(manager.GetAllAddOns().size(), 3u);
        const fs::path cache = Runtime::StorageRoots::LocalFolder();
        EXPECT_TRUE(RuntimeTests::PumpUntil([&] {
            for (const auto& [id, addOn] : manager.GetAllAddOns())
                if (!fs::exists(cache / StoreInventory::Instance().GetIconFilepath(*addOn))
                    || !fs::exists(cache / StoreInventory::Instance().GetPreviewOnFilepath(*addOn)))
                    return false;
            return true;
        }));
        return manager;
    }

    Wardrobe::View::WardrobePage* ShownPage() const
    {
        Wardrobe::View::WardrobePage* found = nullptr;
        for (auto* child : host->childItems()) {
            if (auto* page = dynamic_cast<Wardrobe::View::WardrobePage*>(child)) {
                EXPECT_FALSE(found) << "a second wardrobe page";
                found = page;
            }
        }
        return found;
    }

    void Settle(std::chrono::milliseconds by)
    {
        Runtime::RunPendingUiActions();
        Advance(by);
        Runtime::RunPendingUiActions();
        UpdateLayout();
    }

    // Moves the clock, then runs one engine tick to its end.
    void TickAfter(std::chrono::milliseconds after)
    {
        Advance(after);
        auto tick = EngineImplTestAccess::Tick(*engine);
        for (int i = 0; i < 100 && !tick.isReady(); ++i)
            Advance(1ms);
        ASSERT_TRUE(tick.isReady());
    }

    Tests::TempSettings settings;
    FakeBackEnd server;
    std::vector<std::string> playback;
    std::shared_ptr<HostPage> host = std::make_shared<HostPage>();
    std::shared_ptr<QQuickItem> canvas;
    Libvpx::VP8Decoder decoder;
    std::shared_ptr<EngineImpl> engine;
};

} // namespace

TEST_F(WardrobeEndToEnd, OpensOnceShowsTheServedCatalogueBuysWearsAndTheCharacterWearsIt)
{
    // The add-on manager and gold coins live as long as the process: a second run in one
    // process (a repeated test run) would start with this run's catalogue and purchases.
    ASSERT_TRUE(AddOnManager::Instance()->GetAllAddOns().empty()) << "this test runs once per process";

    // Before the catalogue is in, the opener opens nothing
    WardrobeOpener::OpenWardrobe();
    Settle(300ms);
    EXPECT_FALSE(ShownPage());
    EXPECT_FALSE(WardrobeOpener::IsOpen());

    auto& manager = LoadCatalogue();

    // In the app's own 480x720 window, two quick requests open one page, after the
    // opener's delay, and stop the game
    Resize(480, 720);
    WardrobeOpener::OpenWardrobe();
    WardrobeOpener::OpenWardrobe();
    Settle(100ms);
    EXPECT_FALSE(ShownPage());
    Settle(100ms);
    Settle(600ms);
    Wardrobe::View::WardrobePage* page = ShownPage();
    ASSERT_TRUE(page);
    EXPECT_EQ(playback, (std::vector<std::string>{"prevent Wardrobe"}));
    WardrobeOpener::OpenWardrobe();
    Settle(300ms);
    EXPECT_EQ(ShownPage(), page);

    // The wide page is scaled down whole: the add-ons stay inside the window and the
    // header's buttons leave the balance readable
    {
        auto& main = *page->Screens().XLargeMainView();
        Click(main.CategoriesView().ItemViews().at(1).get(), {200, 30});
        Settle(100ms);
        ASSERT_EQ(main.AddOnsView().ItemViews().size(), 3u);
        SaveScreenshot("wardrobe_e2e_app_window");
        const auto inScene = [](const QQuickItem* item) { return item->mapRectToScene(QRectF(0, 0, item->width(), item->height())); };
        for (const auto& item : main.AddOnsView().ItemViews())
            EXPECT_LE(inScene(item.get()).right(), 480.5) << item->Text();
        auto& header = main.HeaderView();
        const auto* balance = header.GetElement<QQuickItem>("balanceText");
        const auto* getMore = header.GetElement<QQuickItem>("getMoreButton");
        const double toScene = inScene(balance).width() / balance->width();
        EXPECT_LT(inScene(balance).left() + balance->property("contentWidth").toDouble() * toScene, inScene(getMore).left());
    }

    // The back key closes it and the game plays again; opened again in a wide window
    bool cancel = false;
    NavigationManager::BackPressed(cancel);
    Settle(600ms);
    EXPECT_FALSE(ShownPage());
    EXPECT_EQ(playback, (std::vector<std::string>{"prevent Wardrobe", "allow Wardrobe"}));
    playback.clear();
    Resize(1280, 800);
    WardrobeOpener::OpenWardrobe();
    Settle(200ms);
    Settle(600ms);
    page = ShownPage();
    ASSERT_TRUE(page);

    // The wide page: my items (empty) and hats, with 150 coins
    EXPECT_EQ(VirtualCurrency::GoldCoinsPurchaseHelper::Instance().VcaManager().Balance(), 150);
    auto& main = *page->Screens().XLargeMainView();
    ASSERT_EQ(page->Screens().CurrentView(), &main);
    ASSERT_EQ(main.CategoriesView().ItemViews().size(), 2u);
    const auto hats = main.CategoriesView().ItemViews()[1];
    EXPECT_EQ(hats->Text(), "Hats");
    Click(hats.get(), {200, 30});
    Settle(100ms);
    ASSERT_EQ(main.AddOnsView().ItemViews().size(), 3u);
    const auto topHat = main.AddOnsView().ItemViews()[0];
    EXPECT_EQ(topHat->Text(), "Top hat");
    const QImage wide = Grab();
    SaveScreenshot("wardrobe_e2e_wide_page");
    // The served icons are on the items: the top hat's is mostly its orange
    const QRectF iconArea = topHat->mapRectToScene(QRectF(0, 0, topHat->height(), topHat->height()));
    EXPECT_TRUE(Near(MainColour(wide, iconArea.toRect().adjusted(30, 30, -30, -30)), QColor("#e4572e")));
    const QRectF categoryIcon = hats->mapRectToScene(QRectF(0, 0, hats->height(), hats->height()));
    EXPECT_TRUE(Near(MainColour(wide, categoryIcon.toRect().adjusted(30, 30, -30, -30)), QColor("#669bbc")));
    {
        const QRect item = topHat->mapRectToScene(QRectF(0, 0, topHat->width(), topHat->height())).toAlignedRect();
        if (const char* dir = std::getenv("MIMBLET_SCREENSHOT_DIR"); dir && *dir)
            wide.copy(item).save(QString::fromStdString((fs::path(dir) / "wardrobe_e2e_item.png").string()));
    }

    // The preview of the top hat, bought at exactly the balance
    Click(topHat.get(), {200, 30});
    Settle(600ms);
    auto& preview = *page->Screens().PreviewView();
    ASSERT_EQ(page->Screens().CurrentView(), &preview);
    SaveScreenshot("wardrobe_e2e_preview");
    auto shown = std::dynamic_pointer_cast<Wardrobe::View::WardrobeAddOnPreviewPageView>(
        preview.Logic().GetPreviewPageForItem(preview.Logic().CurrentItem(), false));
    ASSERT_TRUE(shown);
    const auto* buy = shown->Buttons().GetElement<QQuickItem>("buyButton");
    ASSERT_TRUE(buy && buy->isVisible());
    Click(buy, {buy->width() / 2, buy->height() / 2});
    Settle(100ms);
    EXPECT_EQ(VirtualCurrency::GoldCoinsPurchaseHelper::Instance().VcaManager().Balance(), 0);

    // The package comes from the back end, installs, and the hat is put on
    const auto hat = manager.GetAddOn("tophat");
    ASSERT_TRUE(RuntimeTests::PumpUntil([&] {
        Runtime::RunPendingUiActions();
        return hat->State() == AddOnState::ENABLED || hat->State() == AddOnState::INSTALL_ERROR;
    })) << static_cast<int>(hat->State());
    ASSERT_EQ(hat->State(), AddOnState::ENABLED);
    Settle(100ms);
    SaveScreenshot("wardrobe_e2e_preview_worn");

    // Back twice closes the page; the game plays again
    cancel = false;
    NavigationManager::BackPressed(cancel);
    Settle(600ms);
    cancel = false;
    NavigationManager::BackPressed(cancel);
    Settle(600ms);
    EXPECT_FALSE(ShownPage());
    EXPECT_FALSE(WardrobeOpener::IsOpen());
    EXPECT_EQ(playback, (std::vector<std::string>{"prevent Wardrobe", "allow Wardrobe"}));

    // The character idles with the hat on: the square at its place in the centred 2:3
    // scene (1024 units of height are the window's 800 pixels), its picture as large as
    // in the 960-pixel video
    engine->SetAutoSizeContentToFitScreen(true);
    engine->SetContentElement(canvas.get());
    Veltrix::Core::Gamelogic::StateManager::Instance().SetCurrentState(std::make_shared<TestSupport::IdlingState>());
    engine->Start();
    TickAfter(100ms);
    TickAfter(100ms);
    const QImage worn = Grab();
    SaveScreenshot("wardrobe_e2e_character_worn");
    QRect bounds;
    ASSERT_GT(TestSupport::MagentaPixels(worn, bounds), 10000);
    const double sceneLeft = (1280 - 800 * 2 / 3.0) / 2;
    EXPECT_NEAR(bounds.left(), sceneLeft + HatX * 800 / 1024.0, 3);
    EXPECT_NEAR(bounds.top(), HatY * 800 / 1024.0, 3);
    EXPECT_NEAR(bounds.width(), HatSize * 800 / 960.0, 3);
    EXPECT_NEAR(bounds.height(), HatSize * 800 / 960.0, 3);
}

// With the add-on switch off (as the app ships) the app's opener opens nothing.
TEST_F(WardrobeEndToEnd, WithoutAddOnsTheOpenerOpensNothing)
{
    AppConfiguration::SetHasAddons(false);
    WardrobeOpener::OpenWardrobe();
    Settle(300ms);
    Settle(600ms);
    EXPECT_FALSE(ShownPage());
    EXPECT_FALSE(WardrobeOpener::IsOpen());
    EXPECT_TRUE(playback.empty());
    EXPECT_FALSE(AddOnManager::Instance());
}

