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
#include "recording/Sharing/PortalFolderPicker.h"
#include "recording/Sharing/SharingHelper.h"
#include "runtime/tasks/TaskPolicies.h"
#include "runtime/xaml/Element.h"
#include "runtime/xaml/QmlTypes.h"
#include "runtime/xaml/TextBlock.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>
#include <QPointer>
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

std::shared_ptr<IFolderPicker>& InstalledPicker()
{
    static std::shared_ptr<IFolderPicker> picker; // UI thread only
    return picker;
}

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
    for (const char* name : {"SaveCopyButton", "ShowInFolderButton", "CopyFileButton", "CopyLinkButton", "EmailButton"})
        GetElement<UI::NinePatchButton>(name)->SetSource("ms-appx:///Assets/UI/button_background.9.png");

    const bool hasFile = !m_package->StorageItems.empty();
    const bool hasLink = m_package->WebLink.has_value();
    GetElement<Runtime::Xaml::TextBlock>("TitleText")->SetText(Q(m_package->Title.value_or("")));
    GetElement<Runtime::Xaml::TextBlock>("DescriptionText")->SetText(Q(m_package->Description));
    const auto show = [this](const char* name, bool shown) {
        Element::SetVisibility(GetElement<QQuickItem>(name), shown ? Visibility::Visible : Visibility::Collapsed);
    };
    show("MissingText", m_package->ItemMissing);
    show("StatusText", false);
    show("SaveCopyButton", hasFile);
    show("ShowInFolderButton", hasFile);
    show("CopyFileButton", hasFile);
    show("CopyLinkButton", hasLink);
    show("EmailButton", hasFile || hasLink || m_package->Text);
    GetElement<Runtime::Xaml::TextBlock>("MissingText")->SetText("The file to share is no longer there.");
    GetElement<UI::NinePatchButton>("SaveCopyButton")->SetText("Save a copy…");
    GetElement<UI::NinePatchButton>("ShowInFolderButton")->SetText("Show in folder");
    GetElement<UI::NinePatchButton>("CopyFileButton")->SetText("Copy file");
    GetElement<UI::NinePatchButton>("CopyLinkButton")->SetText("Copy link");
    GetElement<UI::NinePatchButton>("EmailButton")->SetText("E-mail");

    // The sheet stays on screen while it fades out: a second press then (the second click
    // of a double click) must not open another folder window or e-mail.
    const auto on = [this](const char* name, void (ShareSheetView::*action)()) {
        GetElement<UI::NinePatchButton>(name)->Pressed.connect([this, action](auto*, UI::PressedEventArgs& e) {
            e.SetHandled(true);
            if (m_saving || std::exchange(m_closing, true))
                return;
            (this->*action)();
            Finished();
        });
    };
    on("ShowInFolderButton", &ShareSheetView::ShowInFolder);
    on("CopyFileButton", &ShareSheetView::CopyFile);
    on("CopyLinkButton", &ShareSheetView::CopyLink);
    on("EmailButton", &ShareSheetView::Email);
    GetElement<UI::NinePatchButton>("SaveCopyButton")->Pressed.connect([this](auto*, UI::PressedEventArgs& e) {
        e.SetHandled(true);
        Runtime::Forget(SaveCopy());
    });
    GetElement<UI::ImageButton>("CloseButton")->Pressed.connect([this](auto*, UI::PressedEventArgs& e) {
        e.SetHandled(true);
        if (m_saving)
            return;
        m_closing = true;
        Finished();
    });
    connect(this, &QQuickItem::widthChanged, this, &ShareSheetView::OnSizeChanged);
    connect(this, &QQuickItem::heightChanged, this, &ShareSheetView::OnSizeChanged);
    OnSizeChanged();
}

// A sheet closed (the back key, leaving the page) while its folder chooser is open takes
// the chooser with it: a folder picked afterwards would save nothing.
ShareSheetView::~ShareSheetView()
{
    if (m_saving && m_picker)
        m_picker->Cancel();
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

void ShareSheetView::SetFolderPicker(std::shared_ptr<IFolderPicker> picker) { InstalledPicker() = std::move(picker); }

QCoro::Task<> ShareSheetView::SaveCopy()
{
    if (m_closing || m_saving || m_package->StorageItems.empty())
        co_return;
    m_saving = true;
    QPointer<ShareSheetView> self(this);
    if (!m_picker)
        m_picker = InstalledPicker() ? InstalledPicker() : std::make_shared<PortalFolderPicker>();
    // The sheet's own references: the picker and the package stay while it waits.
    const auto picker = m_picker;
    const auto package = m_package;
    std::optional<std::filesystem::path> folder;
    bool chooserFailed = false;
    try {
        folder = co_await picker->PickFolder("Save a copy");
    } catch (const std::exception& e) {
        Logger::ErrorT(Tag, e, "The folder chooser failed");
        chooserFailed = true;
    }
    if (!self)
        co_return;
    if (chooserFailed)
        ShowStatus("No folder could be chosen for the copy.");
    if (!folder) {
        m_saving = false;
        co_return;
    }
    QString status;
    try {
        const auto copy = co_await SharingHelper::SaveFileToFolder(package->StorageItems.front(), *folder);
        status = QStringLiteral("Saved as \"%1\" in %2").arg(Q(copy->Name()), Q(folder->string()));
    } catch (const std::exception& e) {
        // The helper has taken away any partial copy.
        Logger::ErrorT(Tag, e, "The copy was not saved in {0}", folder->string());
        status = QStringLiteral("The copy could not be saved in %1.").arg(Q(folder->string()));
    }
    if (!self)
        co_return;
    ShowStatus(status);
    m_saving = false;
}

void ShareSheetView::ShowStatus(const QString& status)
{
    auto* text = GetElement<Runtime::Xaml::TextBlock>("StatusText");
    text->SetText(status);
    Element::SetVisibility(text, Visibility::Visible);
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
