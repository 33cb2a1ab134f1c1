#pragma once

#include "Parlora/Veltrix/UI/ImageButton.h"
#include "ads/BannerLayoutChangedEventArgs.h"
#include "game/IMainPage.h"
#include "platform/Navigation/PageType.h"
#include "platform/Parlora/SettingsProperty.h"
#include "runtime/tasks/AsyncSemaphore.h"
#include "runtime/xaml/UserControl.h"

#include <QCoro/QCoroTask>
#include <boost/signals2/connection.hpp>
#include <nlohmann/json.hpp>

#include <array>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class QQuickItem;

namespace Runtime::Xaml {
class Grid;
class StackPanel;
} // namespace Runtime::Xaml

namespace Veltrix::UI {
class InfoButton;
class RecordButton;
class VideoGalleryButton;
} // namespace Veltrix::UI

namespace Veltrix::XAML {
class ChildModeOff;
class SplashScreen;
} // namespace Veltrix::XAML

namespace Veltrix::Core {
class EngineImpl;
}

namespace Veltrix::Mimblet::XAML {
class CardboardControl;
class FoodTrayControl;
class SoundOffNotice;
} // namespace Veltrix::Mimblet::XAML

namespace Veltrix::Mimblet {

class Main;

// The one page of the game: the character's canvas scaled to the window, the buttons
// around it and the start-up steps of the app framework in their order. Init holds the
// app's one-time set-up (configuration, app context, theme). UI thread only.
class MainPage : public Runtime::Xaml::UserControl, public IMainPage {
    Q_OBJECT

public:
    static constexpr const char* Reason = "MainPage";
    static constexpr std::chrono::milliseconds FirstLoadDelay{3000};
    static constexpr double BaseSceneWidth = 320.0;
    static constexpr double BaseSceneHeight = 480.0;
    static constexpr double MaxBannerWidth = 500.0;

    // The record button's three pictures and its style for a grid document (none: plain).
    struct RecordButtonLook {
        std::array<std::string, 3> Sources;   // Source, SourceRecordState1, SourceRecordState2
        std::string Style;
        bool operator==(const RecordButtonLook&) const = default;
    };

    MainPage();
    ~MainPage() override;

    // The app's one-time set-up; does its work once per process.
    static void Init();
    // The configuration values of Init for a phone or a desktop (tests run both).
    static void ConfigureApp(bool isPhone);
    // Takes the rows the app does not offer off the settings menu: child mode (left only
    // through the info menu's switch, behind the child lock), the login data and the
    // recorded videos, and the push row where push is not allowed.
    static void ConfigureSettingsMenu();
    // The theme's colours, pictures and fonts.
    static void ApplyTheme();

    static MainPage* Instance();
    // The first-load steps ran (the 3000 ms wait and the game's cold start).
    static bool FirstLoadDone();

    // The record button's look: branded when the grid has "ext.rBQv" true.
    static RecordButtonLook RecordButtonLookFor(const nlohmann::json* grid, bool landscape);
    // The banner's width: on a phone or above the ratio 0.75 at most 500, else the root's.
    static double BannerWidth(bool isPhone, double screenRatio, double rootWidth);
    // The main scene's record and gallery buttons show only after a passed age gate and
    // outside child mode.
    static bool SceneButtonsAllowed();

    // How far a shown banner pushes things down: the top row's margin in scene units,
    // the child-mode control's and the app-update dialog's top offsets in pixels. All 0
    // while no banner shows.
    struct BannerOffsets {
        double TopRowMargin = 0;
        double ChildModeTopOffset = 0;
        double AppUpdateTopRowOffset = 0;
        bool operator==(const BannerOffsets&) const = default;
    };
    static BannerOffsets BannerOffsetsFor(const Veltrix::Ads::BannerLayoutChangedEventArgs& e, double rootHeight);
    // The ad steps of a load around the framework's BeforeMainLoadedContinue: with banners
    // or interstitials allowed, the ad manager registers for grid data before it and is
    // started after it (once per process); with both off nothing of ads runs.
    static void StartAds(const std::function<void()>& beforeMainLoadedContinue);
    // The framework's hook that stops the record button's recording. Any thread: the
    // button is stopped on the UI thread (at once when called there).
    static void StopRecordingOnUiThread();

    QQuickItem* RootLayout() const { return m_rootLayout; }
    QQuickItem* RootScene() const { return m_scaledScene; }
    QQuickItem* EngineCanvas() const { return m_engineCanvas; }
    Runtime::Xaml::Grid* ButtonGrid() const { return m_buttonGrid; }
    XAML::FoodTrayControl* FoodButton() const { return m_foodButton.get(); }
    XAML::CardboardControl* CardboardSign() const { return m_cardboardSign; }
    QQuickItem* TopRowButtonsStackPanel() const { return m_topRowButtonsStackPanel; }
    Veltrix::XAML::ChildModeOff* ChildModeControl() const { return m_childModeControl.get(); }
    UI::InfoButton* InfoButton() const { return m_infoButton.get(); }
    UI::ImageButton* FartButton() const override { return m_fartButton.get(); }
    UI::ImageButton* ScratchButton() const override { return m_scratchButton.get(); }
    UI::ImageButton* GridButton() const override { return m_gridButton.get(); }
    QQuickItem* VideoGalleryButton() const override;
    UI::RecordButton* RecorderButton() const { return m_recorderButton.get(); }
    QQuickItem* RecordButtonCanvas() const { return m_recordButtonCanvas.get(); }
    QQuickItem* FoodItemButton(int index) const override;
    QQuickItem* SceneCanvas() const override { return m_scaledScene; }
    const std::shared_ptr<Main>& App() const { return m_app; }

    // IMainPage
    void SetMainSceneElementVisible(bool visible) override;
    void ResetButtonStates() override;
    void HideFoodTray() override;
    void ShowFoodPurchaseControl() override;
    bool FoodPurchaseControlOpen() const override;
    void OnAnimationStarted() override;
    void OnIdleAnimationFinished() override;
    void OnHungryAnimationFinished() override;
    void GridDataAvailable(const nlohmann::json& grid) override;
    void RefreshSize() override;
    void SetGridButtonImage(const std::optional<std::string>& uri) override;
    void SetGridButtonVisible(bool visible) override;
    // The six food buttons in tray order (chili, sandwich, bubbles, cake, ice cream, melon).
    const std::vector<std::shared_ptr<UI::ImageButton>>& FoodButtons() const { return m_foodButtons; }
    bool GuiCreated() const { return m_guiCreated; }
    bool ResizingDisabled() const { return m_resizingDisabled; }
    void SetResizingDisabled(bool value) { m_resizingDisabled = value; }

    void OnNavigatedTo();
    void OnNavigatingFrom();
    void OnWindowSizeChanged();
    void SetStyles(const std::string& suffix);
    void UpdateMainSceneButtons() override;
    void UpdateChildModeControl();
    void FoodAmountChanged();
    // The ad manager's banner appeared, moved or went: the top row makes room for it.
    void OnBannerLayoutChanged(const Veltrix::Ads::BannerLayoutChangedEventArgs& e);
    // Grid data arrived (any thread): the work runs on the UI thread.
    void AfterGridDataUpdated();
    void CleanUp();

private:
    QCoro::Task<> OnLoadedAsync();
    QCoro::Task<> LoadStepsAsync();
    void CreateGUI();
    void CreateRecordButton();
    void CreateInfoButton();
    void CreateActionButtons();
    void CreateFoodTray();
    void CreateSoundOffNotice();
    void ShowSplashOnce();
    void InitializeEngineOnce();
    void SettingsChanged(Parlora::SettingsProperty property);
    void PageExited(const Navigation::PageType& page);
    void UpdateRecordButton();
    void UpdateRecordButtonLayout(const std::string& suffix);
    void AddToGrid(std::shared_ptr<QQuickItem> element, QQuickItem* grid, int row, int column);
    std::shared_ptr<UI::ImageButton> CreateActionButton(const std::string& imageName, bool narrow,
                                                        const std::optional<std::string>& folder);
    std::shared_ptr<UI::ImageButton> CreateImageButton(const std::string& imageName, const std::optional<std::string>& folder,
                                                       const std::string& style);
    std::string OrientationSuffix() const;

    std::shared_ptr<Veltrix::XAML::SplashScreen> m_splash;
    bool m_guiCreated = false;
    std::shared_ptr<Core::EngineImpl> m_engine;
    std::shared_ptr<Main> m_app;
    bool m_resizingDisabled = false;

    std::shared_ptr<Veltrix::XAML::ChildModeOff> m_childModeControl;
    std::shared_ptr<QQuickItem> m_recordButtonCanvas;
    std::shared_ptr<UI::RecordButton> m_recorderButton;
    std::shared_ptr<UI::VideoGalleryButton> m_videoGalleryButton;
    std::shared_ptr<Runtime::Xaml::Grid> m_infoButtonContainer;
    std::shared_ptr<UI::InfoButton> m_infoButton;
    std::shared_ptr<UI::ImageButton> m_gridButton;
    std::shared_ptr<UI::ImageButton> m_fartButton;
    std::shared_ptr<UI::ImageButton> m_scratchButton;
    std::vector<std::shared_ptr<UI::ImageButton>> m_foodButtons;
    std::shared_ptr<XAML::FoodTrayControl> m_foodButton;
    std::shared_ptr<XAML::SoundOffNotice> m_soundOffNotice;

    QQuickItem* m_rootLayout = nullptr;
    QQuickItem* m_scaledScene = nullptr;
    QQuickItem* m_bannerGrid = nullptr;
    QQuickItem* m_engineCanvas = nullptr;
    Runtime::Xaml::Grid* m_buttonGrid = nullptr;
    QQuickItem* m_topRowButtonsStackPanel = nullptr;
    XAML::CardboardControl* m_cardboardSign = nullptr;
    Runtime::Xaml::Grid* m_buttonGridBaseRow = nullptr;

    boost::signals2::scoped_connection m_loaded;
    boost::signals2::scoped_connection m_pageExit;
    boost::signals2::scoped_connection m_windowSize;
    boost::signals2::scoped_connection m_settingsChanged;
    boost::signals2::scoped_connection m_childModePress;
    boost::signals2::scoped_connection m_foodAmount;
    boost::signals2::scoped_connection m_firstFrame;
    boost::signals2::scoped_connection m_bannerLayout;
    std::vector<boost::signals2::scoped_connection> m_buttonConnections;
};

} // namespace Veltrix::Mimblet
