/*
 * Builds the ad debug panel from its markup: a log list, a minimize handle, a testing toggle and a
 * provider picker. The picker serves the banner manager or the interstitial manager of the owning
 * ad manager. It lists every provider the chosen manager knows, checks those in its current list
 * and keeps only one box checked. On OK it writes the checked names back as the provider list. The
 * owner is held weakly and looked up on each use.
 */
#include "ads/DebugControl.h"

#include "ads/BannerManager.h"
#include "ads/InterstitialManager.h"
#include "runtime/xaml/Button.h"
#include "runtime/xaml/CheckBox.h"
#include "runtime/xaml/ElementEvents.h"
#include "runtime/xaml/RenderTransform.h"
#include "runtime/threading/UiThread.h"

#include <QDateTime>
#include <QMetaObject>

#include <algorithm>

namespace Veltrix::Ads {

using Runtime::Xaml::Element;
using Runtime::Xaml::Visibility;

namespace {

constexpr std::string_view Markup = "ms-appx:///ads/DebugControl.xaml";

// Returns null when the ad manager is gone or has no manager of the chosen kind; callers then do
// nothing.
Model::Manager* ManagerOf(const std::weak_ptr<AdManager>& owner, bool banners)
{
    const auto adManager = owner.lock();
    if (!adManager)
        return nullptr;
    if (banners)
        return adManager->GetBannerManager().get();
    return adManager->GetInterstitialManager().get();
}

} // namespace

DebugControl::DebugControl(std::weak_ptr<AdManager> adManager) : m_adManager(std::move(adManager))
{
    InitializeComponent(Markup);
    m_layoutRoot = GetElement<QQuickItem>("LayoutRoot");
    m_log = GetElement<QQuickItem>("lbxLog");
    m_providers = GetElement<QQuickItem>("griProviders");
    m_providerBoxes = GetElement<QQuickItem>("stpProviders");
    m_bannerProviders = GetElement<Runtime::Xaml::Button>("btnBannerProviders");
    m_interstitialProviders = GetElement<Runtime::Xaml::Button>("btnInterstitialProviders");
    // The picker starts hidden; ProvidersPickerOpen reads this visibility.
    Element::SetVisibility(m_providers, Visibility::Collapsed);
    // A fixed height: the list fills what the buttons leave.
    setHeight(PanelHeight);

    const auto onTap = [this](QQuickItem*, auto&) { Minimize(); };
    m_connections.emplace_back(Element::Events(GetElement<QQuickItem>("gridMinimize")).Tapped.connect(onTap));
    m_connections.emplace_back(GetElement<Runtime::Xaml::Button>("btnMinimize")->Click.connect([this](auto&) { Minimize(); }));
    m_connections.emplace_back(m_bannerProviders->Click.connect([this](auto&) { OpenProviders(true); }));
    m_connections.emplace_back(m_interstitialProviders->Click.connect([this](auto&) { OpenProviders(false); }));
    m_connections.emplace_back(GetElement<Runtime::Xaml::Button>("btnProvidersOk")->Click.connect([this](auto&) { ConfirmProviders(); }));
    m_connections.emplace_back(GetElement<Runtime::Xaml::Button>("btnProvidersCancel")->Click.connect([this](auto&) { CloseProviders(); }));
    auto* testing = GetElement<Runtime::Xaml::CheckBox>("tglTesting");
    m_connections.emplace_back(testing->Checked.connect([this](auto&) { SetTesting(true); }));
    m_connections.emplace_back(testing->Unchecked.connect([this](auto&) { SetTesting(false); }));
    if (const auto owner = m_adManager.lock()) {
        // The handler moves the work to the UI thread, and the QPointer turns it into nothing if
        // the panel is destroyed first.
        m_connections.emplace_back(owner->OnAdManagersInitialized.connect([weak = QPointer<DebugControl>(this)](auto&, bool) {
            Runtime::CallOnUiThread([weak] {
                if (weak)
                    weak->OnManagersInitialized();
            });
        }));
    }
}

DebugControl::~DebugControl() = default;

// Default and any value not listed give white.
QColor DebugControl::ColorOf(AdManager::DebugColor color)
{
    switch (color) {
    case AdManager::DebugColor::Yellow:
        return QColor(255, 255, 0);
    case AdManager::DebugColor::Blue:
        return QColor(80, 160, 255);
    case AdManager::DebugColor::Green:
        return QColor(0, 255, 0);
    case AdManager::DebugColor::Red:
        return QColor(255, 64, 64);
    case AdManager::DebugColor::Default:
        break;
    }
    return Qt::white;
}

void DebugControl::OnManagersInitialized()
{
    // Once initialization is reported, each provider button is enabled only if its manager exists.
    m_bannerProviders->setEnabled(ManagerOf(m_adManager, true) != nullptr);
    m_interstitialProviders->setEnabled(ManagerOf(m_adManager, false) != nullptr);
}

void DebugControl::Log(std::string_view tag, std::string_view logMessage)
{
    Log(tag, logMessage, Qt::white);
}

void DebugControl::Log(std::string_view tag, std::string_view logMessage, QColor color)
{
    DebugMessage message;
    // Each entry is stamped with the local time of day, from hours to seconds.
    message.DebugMessageCreated = QDateTime::currentDateTime().toString(QStringLiteral("HH:mm:ss")).toStdString();
    message.DebugMessageTag = std::string(tag);
    message.DebugMessageText = std::string(logMessage);
    message.DebugMessageBrush = color;
    m_messages.Add(std::move(message));
    // While testing, the list stays where it is instead of following new entries.
    if (!m_testing)
        ScrollToEnd();
}

void DebugControl::ScrollToEnd()
{
    // Calls the list's positionViewAtEnd by name through Qt's meta-object system.
    QMetaObject::invokeMethod(m_log, "positionViewAtEnd");
}

void DebugControl::Minimize()
{
    m_minimized = !m_minimized;
    // When minimized, the panel moves down so only MinimizedHandle of its height stays visible.
    // E.g. a height of 300 and a handle of 40 give an offset of 260; a panel shorter than the
    // handle gives 0.
    const double offset = m_minimized ? std::max(0.0, m_layoutRoot->height() - MinimizedHandle) : 0.0;
    Runtime::Xaml::RenderTransform::SetTranslate(m_layoutRoot, 0, offset);
}

void DebugControl::SetTesting(bool on)
{
    // Returning on an unchanged state stops the checkbox sync below from starting a loop through
    // the Checked and Unchecked handlers.
    if (on == m_testing)
        return;
    m_testing = on;
    // Syncs the checkbox when the change came from code rather than from the box itself.
    if (auto* toggle = FindName<Runtime::Xaml::CheckBox>("tglTesting"); toggle && toggle->IsChecked() != on)
        toggle->SetChecked(on);
    OnTestingToggle(*this, m_testing);
}

bool DebugControl::ProvidersPickerOpen() const
{
    return Element::GetVisibility(m_providers) == Visibility::Visible;
}

std::vector<std::pair<std::string, bool>> DebugControl::ProviderChoices() const
{
    std::vector<std::pair<std::string, bool>> choices;
    for (const auto& box : m_boxes)
        choices.emplace_back(box->ContentText().toStdString(), box->IsChecked());
    return choices;
}

void DebugControl::OpenProviders(bool banners)
{
    Model::Manager* manager = ManagerOf(m_adManager, banners);
    if (!manager)
        return;
    Element::SetVisibility(m_providers, Visibility::Visible);
    // The boxes are rebuilt on each opening, so their old connections are cleared together with
    // the old boxes.
    Element::ClearChildren(m_providerBoxes);
    m_boxConnections.clear();
    m_boxes.clear();
    const auto& current = manager->ProviderList();
    for (const auto& provider : manager->AllProvidersData()) {
        const std::string name = provider->Name();
        auto box = std::make_shared<Runtime::Xaml::CheckBox>();
        box->SetContentText(QString::fromStdString(name));
        // A box starts checked when the provider's name is in the manager's current list.
        box->SetChecked(std::find(current.begin(), current.end(), name) != current.end());
        m_boxConnections.emplace_back(box->Checked.connect([this](Runtime::Xaml::CheckBox& sender) { OnBoxChecked(sender); }));
        Element::AppendChild(m_providerBoxes, box);
        m_boxes.push_back(std::move(box));
    }
    // ConfirmProviders uses this choice to look up the same manager again.
    m_selectBannerProviders = banners;
}

void DebugControl::OnBoxChecked(Runtime::Xaml::CheckBox& sender)
{
    // One provider at a time.
    for (const auto& box : m_boxes) {
        // Only Checked is connected, so unchecking the other boxes does not call back into this
        // method.
        if (box.get() != &sender)
            box->SetChecked(false);
    }
}

void DebugControl::ConfirmProviders()
{
    std::vector<std::string> names;
    for (const auto& box : m_boxes) {
        if (box->IsChecked())
            names.push_back(box->ContentText().toStdString());
    }
    // The manager is looked up again, so one that is gone since opening is skipped and the picker
    // still closes.
    if (Model::Manager* manager = ManagerOf(m_adManager, m_selectBannerProviders))
        manager->SetProviderList(names);
    CloseProviders();
}

void DebugControl::CloseProviders()
{
    Element::SetVisibility(m_providers, Visibility::Collapsed);
    // A fixed height: the list fills what the buttons leave.
    setHeight(PanelHeight);
}

} // namespace Veltrix::Ads
