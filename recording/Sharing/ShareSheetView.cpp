#include "recording/Sharing/ShareSheetView.h"

#include "Parlora/Veltrix/UI/ImageButton.h"
#include "Parlora/Veltrix/UI/NinePatchButton.h"
#include "Parlora/Veltrix/UI/NinePatchImage.h"
#include "Parlora/Veltrix/UI/Themes/UITheme.h"
#include "Parlora/Veltrix/XAML/PopupFade.h"
#include "Parlora/Veltrix/XAML/ProgressView.h"
#include "platform/Utils/CommonUtils.h"
#include "platform/WinUtils/Launcher.h"
#include "platform/WinUtils/Log/Logger.h"
#include "recording/Sharing/EmailComposer.h"
#include "runtime/tasks/TaskPolicies.h"
#include "runtime/xaml/Element.h"
#include "runtime/xaml/QmlTypes.h"
#include "runtime/xaml/TextBlock.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>
#include <QUrl>

#include <utility>

namespace Veltrix::Sharing {

using Runtime::Xaml::Element;
using Runtime::Xaml::Visibility;
using UI::Themes::UITheme;
using WinUtils::Log::Logger;

namespace {

constexpr const char* Tag = "ShareSheet";

QString Q(const std::string& text) { return QString::fromStdString(text); }

} // namespace

ShareSheetView::ShareSheetView(std::shared_ptr<DataPackage> package, QQuickItem* parent)
    : UserControl(parent), m_package(std::move(package))
{
    Runtime::Xaml::QmlTypes::RegisterControl<UI::ImageButton>("ImageButton");
    Runtime::Xaml::QmlTypes::RegisterControl<UI::NinePatchButton>("NinePatchButton");
    Runtime::Xaml::QmlTypes::RegisterControl<UI::NinePatchImage>("NinePatchImage");
    InitializeComponent("ms-appx:///Parlora/Veltrix/Sharing/ShareSheetView.xaml");
    const auto& theme = UITheme::Values();
    auto* panel = GetElement<UI::NinePatchImage>("PanelBackground");
    panel->SetSource("ms-appx:///Assets/UI/dialog_background.9.png");
    UITheme::AssignSource(panel, theme.DefaultModalViewBackgroundUri);
    auto* close = GetElement<UI::ImageButton>("CloseButton");
    close->SetSource("ms-appx:///Assets/UI/close_button.png");
    UITheme::AssignSource(close, theme.DefaultCloseButtonUri);
    for (const char* name : {"ShowInFolderButton", "CopyFileButton", "CopyLinkButton", "EmailButton"})
        GetElement<UI::NinePatchButton>(name)->SetSource("ms-appx:///Assets/UI/button_background.9.png");

    const bool hasFile = !m_package->StorageItems.empty();
    const bool hasLink = m_package->WebLink.has_value();
    GetElement<Runtime::Xaml::TextBlock>("TitleText")->SetText(Q(m_package->Title.value_or("")));
    GetElement<Runtime::Xaml::TextBlock>("DescriptionText")->SetText(Q(m_package->Description));
    const auto show = [this](const char* name, bool shown) {
        Element::SetVisibility(GetElement<QQuickItem>(name), shown ? Visibility::Visible : Visibility::Collapsed);
    };
    show("MissingText", m_package->ItemMissing);
    show("ShowInFolderButton", hasFile);
    show("CopyFileButton", hasFile);
    show("CopyLinkButton", hasLink);
    show("EmailButton", hasFile || hasLink || m_package->Text);
    GetElement<Runtime::Xaml::TextBlock>("MissingText")->SetText("The file to share is no longer there.");
    GetElement<UI::NinePatchButton>("ShowInFolderButton")->SetText("Show in folder");
    GetElement<UI::NinePatchButton>("CopyFileButton")->SetText("Copy file");
    GetElement<UI::NinePatchButton>("CopyLinkButton")->SetText("Copy link");
    GetElement<UI::NinePatchButton>("EmailButton")->SetText("E-mail");

    // The sheet stays on screen while it fades out: a second press then (the second click
    // of a double click) must not open another folder window or e-mail.
    const auto on = [this](const char* name, void (ShareSheetView::*action)()) {
        GetElement<UI::NinePatchButton>(name)->Pressed.connect([this, action](auto*, UI::PressedEventArgs& e) {
            e.SetHandled(true);
            if (std::exchange(m_closing, true))
                return;
            (this->*action)();
            Finished();
        });
    };
    on("ShowInFolderButton", &ShareSheetView::ShowInFolder);
    on("CopyFileButton", &ShareSheetView::CopyFile);
    on("CopyLinkButton", &ShareSheetView::CopyLink);
    on("EmailButton", &ShareSheetView::Email);
    GetElement<UI::ImageButton>("CloseButton")->Pressed.connect([this](auto*, UI::PressedEventArgs& e) {
        e.SetHandled(true);
        m_closing = true;
        Finished();
    });
    connect(this, &QQuickItem::widthChanged, this, &ShareSheetView::OnSizeChanged);
    connect(this, &QQuickItem::heightChanged, this, &ShareSheetView::OnSizeChanged);
    OnSizeChanged();
}

QCoro::Task<bool> ShareSheetView::ShowAsync()
{
    return XAML::PopupFade::Run(GetElement<QQuickItem>("Root"), 0.0F, 1.0F, FadeMilliseconds, UI::Animations::EasingFunction::SineEaseInOut);
}

QCoro::Task<bool> ShareSheetView::HideAsync()
{
    return XAML::PopupFade::Run(GetElement<QQuickItem>("Root"), 1.0F, 0.0F, FadeMilliseconds, UI::Animations::EasingFunction::SineEaseInOut);
}

void ShareSheetView::OnSizeChanged()
{
    GoToState(XAML::ProgressView::DeviceTypeFor(Utils::CommonUtils::IsPhone(), width(), height()), false);
}

void ShareSheetView::ShowInFolder()
{
    if (!WinUtils::Launcher::LaunchFile(m_package->StorageItems.front().parent_path()))
        Logger::WarnT(Tag, "The folder of the shared file was not opened");
}

void ShareSheetView::CopyFile()
{
    auto data = std::make_unique<QMimeData>();
    QList<QUrl> urls;
    for (const auto& item : m_package->StorageItems)
        urls << QUrl::fromLocalFile(QString::fromStdString(item.string()));
    data->setUrls(urls);
    QGuiApplication::clipboard()->setMimeData(data.release());
}

void ShareSheetView::CopyLink() { QGuiApplication::clipboard()->setText(Q(m_package->WebLink.value_or(""))); }

void ShareSheetView::Email()
{
    // Not awaited: the sheet closes at once; the composer outlives it.
    Runtime::Forget([](EmailComposer::Content content) -> QCoro::Task<> {
        EmailComposer composer;
        co_await composer.Compose(std::move(content));
    }(EmailComposer::Content::Of(*m_package)));
}

} // namespace Veltrix::Sharing
