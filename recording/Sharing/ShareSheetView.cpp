/*
 * Builds the share sheet's popup from a filled package and runs its actions. The constructor
 * themes the controls, shows only the buttons the package's content allows and wires each press.
 * Most presses go through Run, which sets m_busy for the action's length and, on an empty Outcome,
 * sets m_closing and raises Finished. SaveCopy keeps its own busy state and never closes the
 * sheet. Every coroutine keeps a QPointer to the view and stops touching it if the view was
 * destroyed while it waited.
 */
#include "recording/Sharing/ShareSheetView.h"

#include "Parlora/Veltrix/UI/ImageButton.h"
#include "Parlora/Veltrix/UI/NinePatchButton.h"
#include "Parlora/Veltrix/UI/NinePatchImage.h"
#include "Parlora/Veltrix/UI/Themes/UITheme.h"
#include "Parlora/Veltrix/XAML/PopupFade.h"
#include "Parlora/Veltrix/XAML/ProgressView.h"
#include "network/Mail/EmailComposer.h"
#include "platform/Utils/CommonUtils.h"
#include "platform/WinUtils/Log/Logger.h"
#include "recording/Sharing/FileManager.h"
#include "recording/Sharing/FolderDialogPicker.h"
#include "recording/Sharing/PortalFolderPicker.h"
#include "recording/Sharing/SharingHelper.h"
#include "runtime/Exceptions.h"
#include "runtime/storage/SystemError.h"
#include "runtime/tasks/RunOnPool.h"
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

constexpr const char* ShareSheetViewTag = "ShareSheet";
constexpr const char* ShowInFolderText = "Show in folder";

QString Q(const std::string& text) { return QString::fromStdString(text); }

// Replaced by tests. UI thread only.
struct Installed {
    // Empty unless SetFolderPicker installed one; PickFolder then uses PortalFolderPicker instead.
    std::shared_ptr<IFolderPicker> picker;
    // Empty unless SetEmailComposer installed one. The constructor then shows the e-mail button
    // only after a handler is found, and Email builds an EmailComposer.
    std::shared_ptr<Gleamnet::Mail::IEmailComposer> composer;
};

Installed& TheInstalled()
{
    // A function-local static, built on first use and shared by every sheet for the life of the
    // process.
    static Installed installed;
    return installed;
}

} // namespace

ShareSheetView::ShareSheetView(std::shared_ptr<DataPackage> package, QQuickItem* parent)
    : UserControl(parent), m_package(std::move(package))
{
    // Registered before InitializeComponent so that the markup can create these element types.
    Runtime::Xaml::QmlTypes::RegisterControl<UI::ImageButton>("ImageButton");
    Runtime::Xaml::QmlTypes::RegisterControl<UI::NinePatchButton>("NinePatchButton");
    Runtime::Xaml::QmlTypes::RegisterControl<UI::NinePatchImage>("NinePatchImage");
    InitializeComponent("ms-appx:///Parlora/Veltrix/Sharing/ShareSheetView.xaml");
    const auto& theme = UITheme::Values();
    auto* panel = GetElement<UI::NinePatchImage>("PanelBackground");
    panel->SetSource("ms-appx:///Assets/UI/dialog_background.9.png");
    // The asset default is set first; AssignSource then applies the theme's value to the same
    // element.
    UITheme::AssignSource(panel, theme.DefaultModalViewBackgroundUri);
    auto* close = GetElement<UI::ImageButton>("CloseButton");
    close->SetSource("ms-appx:///Assets/UI/close_button.png");
    UITheme::AssignSource(close, theme.DefaultCloseButtonUri);
    for (const char* name : {"SaveCopyButton", "ShowInFolderButton", "CopyFileButton", "CopyLinkButton", "EmailButton"})
        GetElement<UI::NinePatchButton>(name)->SetSource("ms-appx:///Assets/UI/button_background.9.png");

    // When the file is gone, the package's handler leaves StorageItems empty and sets ItemMissing,
    // so the three file buttons hide and MissingText shows.
    const bool hasFile = !m_package->StorageItems.empty();
    const bool hasLink = m_package->WebLink.has_value();
    // Text counts once it holds a value, even an empty one: an e-mail can carry a file, a link or
    // text alone.
    const bool hasMail = hasFile || hasLink || m_package->Text;
    GetElement<Runtime::Xaml::TextBlock>("TitleText")->SetText(Q(m_package->Title.value_or("")));
    GetElement<Runtime::Xaml::TextBlock>("DescriptionText")->SetText(Q(m_package->Description));
    const auto show = [this](const char* name, bool shown) {
        Element::SetVisibility(GetElement<QQuickItem>(name), shown ? Visibility::Visible : Visibility::Collapsed);
    };
    show("DescriptionText", !m_package->Description.empty());
    show("MissingText", m_package->ItemMissing);
    // StatusText starts hidden; ShowStatus reveals it on the first outcome.
    show("StatusText", false);
    show("SaveCopyButton", hasFile);
    show("ShowInFolderButton", hasFile);
    show("CopyFileButton", hasFile);
    show("CopyLinkButton", hasLink);
    // Without an e-mail program the action could only fail.
    show("EmailButton", hasMail && TheInstalled().composer);
    // The button starts collapsed and is shown later only if the pool finds a handler, so the
    // constructor never waits for that check.
    if (hasMail && !TheInstalled().composer)
        Runtime::Forget(OfferEmailWhereAProgramTakesIt());
    GetElement<Runtime::Xaml::TextBlock>("MissingText")->SetText("The file to share is no longer there.");
    GetElement<UI::NinePatchButton>("SaveCopyButton")->SetText("Save a copy…");
    GetElement<UI::NinePatchButton>("ShowInFolderButton")->SetText(ShowInFolderText);
    GetElement<UI::NinePatchButton>("CopyFileButton")->SetText("Copy file");
    GetElement<UI::NinePatchButton>("CopyLinkButton")->SetText("Copy link");
    GetElement<UI::NinePatchButton>("EmailButton")->SetText("E-mail");

    // The sheet stays on screen while an action runs and while it fades out: a second
    // press then (the second click of a double click) must not open another folder
    // window or e-mail.
    const auto on = [this](const char* name, Action action) {
        // Each press is marked handled and starts Run without awaiting it. Run's m_busy and
        // m_closing checks drop the repeated presses.
        GetElement<UI::NinePatchButton>(name)->Pressed.connect([this, action](auto*, UI::PressedEventArgs& e) {
            e.SetHandled(true);
            Runtime::Forget(Run(action));
        });
    };
    on("ShowInFolderButton", &ShareSheetView::ShowInFolder);
    on("CopyFileButton", &ShareSheetView::CopyFile);
    on("CopyLinkButton", &ShareSheetView::CopyLink);
    on("EmailButton", &ShareSheetView::Email);
    // Save is wired on its own because it returns no Outcome: it reports in StatusText itself and
    // leaves the sheet open.
    GetElement<UI::NinePatchButton>("SaveCopyButton")->Pressed.connect([this](auto*, UI::PressedEventArgs& e) {
        e.SetHandled(true);
        Runtime::Forget(SaveCopy());
    });
    GetElement<UI::ImageButton>("CloseButton")->Pressed.connect([this](auto*, UI::PressedEventArgs& e) {
        e.SetHandled(true);
        // Close is refused while an action runs, so this button cannot take the sheet away under a
        // save or an open chooser.
        if (m_busy)
            return;
        // Set before Finished so that presses during the fade-out fail the checks in Run and
        // SaveCopy.
        m_closing = true;
        Finished();
    });
    // A change in either dimension picks the layout state again; the call below sets it for the
    // starting size.
    connect(this, &QQuickItem::widthChanged, this, &ShareSheetView::OnSizeChanged);
    connect(this, &QQuickItem::heightChanged, this, &ShareSheetView::OnSizeChanged);
    OnSizeChanged();
}

QCoro::Task<> ShareSheetView::OfferEmailWhereAProgramTakesIt()
{
    // The pool check can outlast the sheet; on return, the pointer tells whether the sheet still
    // exists.
    QPointer<ShareSheetView> self(this);
    const bool available = co_await Runtime::RunOnPool([] { return Gleamnet::Mail::EmailComposer::HandlerAvailable(); });
    if (self && available)
        Element::SetVisibility(GetElement<QQuickItem>("EmailButton"), Visibility::Visible);
}

// A sheet closed (the back key, leaving the page) while its folder chooser is open takes
// the chooser with it: a folder picked afterwards would save nothing.
ShareSheetView::~ShareSheetView()
{
    // m_picker is set only by PickFolder. Cancel is called only while an action runs and a chooser
    // has been made.
    if (m_busy && m_picker)
        m_picker->Cancel();
}

QCoro::Task<bool> ShareSheetView::ShowAsync()
{
    // Fades Root from transparent to opaque over FadeMilliseconds and passes the fade's result on.
    const bool shown = co_await XAML::PopupFade::Run(GetElement<QQuickItem>("Root"), 0.0F, 1.0F, FadeMilliseconds,
                                                     UI::Animations::EasingFunction::SineEaseInOut);
    Logger::InfoT(ShareSheetViewTag, "The share sheet has faded in");
    co_return shown;
}

QCoro::Task<bool> ShareSheetView::HideAsync()
{
    return XAML::PopupFade::Run(GetElement<QQuickItem>("Root"), 1.0F, 0.0F, FadeMilliseconds, UI::Animations::EasingFunction::SineEaseInOut);
}

void ShareSheetView::OnSizeChanged()
{
    // Picks the layout state from the device kind and the current width and height.
    GoToState(XAML::ProgressView::DeviceTypeFor(Utils::CommonUtils::IsPhone(), width(), height()), false);
}

// A sheet takes the installed picker the first time it saves and keeps it from then on.
void ShareSheetView::SetFolderPicker(std::shared_ptr<IFolderPicker> picker) { TheInstalled().picker = std::move(picker); }

// Read by the constructor for the button's visibility and again by Email at each send.
void ShareSheetView::SetEmailComposer(std::shared_ptr<Gleamnet::Mail::IEmailComposer> composer)
{
    TheInstalled().composer = std::move(composer);
}

Gleamnet::Mail::EmailMessage ShareSheetView::EmailOf(const DataPackage& package)
{
    // Example: Text "Look" with link L gives the body "Look\nL". With no Text the body is just
    // "L", with no newline before it.
    Gleamnet::Mail::EmailMessage message;
    message.Subject = package.Title.value_or("");
    message.Body = package.Text.value_or("");
    if (package.WebLink)
        message.Body += (message.Body.empty() ? "" : "\n") + *package.WebLink;
    // Each file is attached by its path string.
    for (const auto& item : package.StorageItems)
        message.Attachments.push_back(item.string());
    return message;
}

QCoro::Task<> ShareSheetView::Run(Action action)
{
    // A press while another action runs, or after the sheet began to close, does nothing.
    if (m_busy || m_closing)
        co_return;
    m_busy = true;
    // The action may outlast the view; afterwards the QPointer tells whether this may still be
    // touched.
    QPointer<ShareSheetView> self(this);
    Outcome outcome;
    try {
        // Calls the chosen member function on this sheet. Any exception it throws becomes a
        // generic failed Outcome, so the sheet stays open and says so.
        outcome = co_await (this->*action)();
    } catch (const std::exception& e) {
        Logger::WarnT(ShareSheetViewTag, "A share action failed: {0}", e.what());
        outcome = {QStringLiteral("That did not work."), true};
    }
    // If the view was destroyed during the wait, nothing of it is touched, m_busy included.
    if (!self)
        co_return;
    m_busy = false;
    // A message keeps the sheet open with its status; an empty message means done, and the sheet
    // closes.
    if (!outcome.message.isEmpty()) {
        ShowStatus(outcome.message, outcome.failed);
        co_return;
    }
    m_closing = true;
    Finished();
}

QCoro::Task<std::optional<std::filesystem::path>> ShareSheetView::PickFolder()
{
    // The chooser is picked once per sheet: the installed one, else the portal chooser. Later
    // saves reuse it, including a FolderDialogPicker that replaced it.
    if (!m_picker)
        m_picker = TheInstalled().picker ? TheInstalled().picker : std::make_shared<PortalFolderPicker>();
    // The sheet's own reference: the chooser stays while it waits.
    auto picker = m_picker;
    QPointer<ShareSheetView> self(this);
    try {
        // A NotSupportedException from this chooser falls through to the fallback below; any other
        // exception goes on to SaveCopy.
        co_return co_await picker->PickFolder("Save a copy", "Save here");
    } catch (const Runtime::NotSupportedException&) {
        // The desktop has no chooser: the app's own stands in, below.
    }
    // The fallback is not tried when it is already the chooser that failed, or when the view was
    // destroyed during the wait.
    if (!self || dynamic_cast<FolderDialogPicker*>(picker.get()))
        throw Runtime::NotSupportedException("No folder chooser can be shown");
    Logger::WarnT(ShareSheetViewTag, "The desktop has no folder chooser: the app's own is shown");
    // Kept in m_picker so that the destructor can cancel it and FolderPicker reports it.
    m_picker = picker = std::make_shared<FolderDialogPicker>();
    co_return co_await picker->PickFolder("Save a copy", "Save here");
}

QCoro::Task<> ShareSheetView::SaveCopy()
{
    // SaveCopy bypasses Run, so it repeats Run's checks itself and also ignores a package with no
    // file.
    if (m_closing || m_busy || m_package->StorageItems.empty())
        co_return;
    m_busy = true;
    QPointer<ShareSheetView> self(this);
    // The sheet's own reference: the package stays while it waits.
    const auto package = m_package;
    std::optional<std::filesystem::path> folder;
    // Kept apart from an empty result: a chooser that failed is shown to the user, while a
    // cancelled one is only logged.
    bool chooserFailed = false;
    try {
        folder = co_await PickFolder();
    } catch (const std::exception& e) {
        Logger::WarnT(ShareSheetViewTag, "No folder could be chosen for the copy: {0}", e.what());
        chooserFailed = true;
    }
    if (!self)
        co_return;
    if (chooserFailed)
        ShowStatus("No folder could be chosen for the copy.", true);
    else if (!folder)
        Logger::WarnT(ShareSheetViewTag, "No folder was chosen: no copy was saved");
    // A cancel and a chooser failure both end the save here and release m_busy.
    if (!folder) {
        m_busy = false;
        co_return;
    }
    QString status;
    bool saved = false;
    bool stopped = false;
    try {
        // Only the first storage item is copied. RunCopy in the helper stops the copy once the app
        // begins to close.
        const auto copy = co_await SharingHelper::SaveFileToFolder(package->StorageItems.front(), *folder);
        status = QStringLiteral("Saved as \"%1\" in %2").arg(Q(copy->Name()), Q(folder->string()));
        saved = true;
    } catch (const Runtime::OperationCanceledException&) {
        // The app's close stopped the copy, which left nothing behind: no failure.
        Logger::InfoT(ShareSheetViewTag, "The copy into {0} was stopped as the app closes", folder->string());
        stopped = true;
    } catch (const std::exception& e) {
        // The helper has taken away any partial copy. Trying again cannot help a full disk:
        // the user is told where to make room.
        const bool noRoom = Runtime::IsNoRoomFailure(e);
        Logger::WarnT(ShareSheetViewTag, "The copy was not saved in {0}: {1}{2}", folder->string(),
                      noRoom ? "no room left on the disk: " : "", e.what());
        // A full disk gets the localized no-room text naming the folder; any other failure names
        // only the folder.
        status = noRoom ? Q(SharingHelper::NoRoomText(*folder)) : QStringLiteral("The copy could not be saved in %1.").arg(Q(folder->string()));
    }
    if (!self)
        co_return;
    // A stopped copy shows nothing because the app is closing. Any other result is shown, in the
    // error colour unless the copy was saved.
    if (!stopped)
        ShowStatus(status, !saved);
    // The sheet stays open after a save whatever the result; only the busy flag is released.
    m_busy = false;
}

void ShareSheetView::ShowStatus(const QString& status, bool error)
{
    auto* text = GetElement<Runtime::Xaml::TextBlock>("StatusText");
    text->SetText(status);
    // Both colours are hex strings that QColor parses.
    text->SetForeground(QColor(error ? ErrorColor : StatusColor));
    Element::SetVisibility(text, Visibility::Visible);
}

QCoro::Task<ShareSheetView::Outcome> ShareSheetView::ShowInFolder()
{
    // The file manager may take seconds to answer: the sheet says what it waits for.
    auto* button = GetElement<UI::NinePatchButton>("ShowInFolderButton");
    // Shown before the await, so the user sees that something is happening while the file manager
    // starts.
    ShowStatus(QStringLiteral("Opening the folder…"), false);
    button->SetText("Opening…");
    // Copied before the await so the path survives the wait. The button is shown only when
    // StorageItems is non-empty.
    const std::filesystem::path file = m_package->StorageItems.front();
    QPointer<ShareSheetView> self(this);
    const bool shown = co_await FileManager::ShowItem(file);
    // The label is put back only if the view survived. The Outcome is returned either way, and Run
    // checks the view itself.
    if (self)
        button->SetText(ShowInFolderText);
    if (shown)
        co_return Outcome {};
    // Example: for /a/b/clip.mp4 the message names the folder /a/b.
    co_return Outcome {QStringLiteral("The folder \"%1\" could not be opened.").arg(Q(file.parent_path().string())), true};
}

QCoro::Task<ShareSheetView::Outcome> ShareSheetView::CopyFile()
{
    QList<QUrl> urls;
    QByteArray copied = "copy";
    for (const auto& item : m_package->StorageItems) {
        std::error_code error;
        // The error_code form keeps a vanished file from throwing. Any missing item ends the
        // action before the clipboard is touched.
        if (!std::filesystem::is_regular_file(item, error))
            co_return Outcome {QStringLiteral("The file to copy is no longer there."), true};
        urls << QUrl::fromLocalFile(QString::fromStdString(item.string()));
        copied += "\n" + urls.back().toEncoded();
    }
    auto data = std::make_unique<QMimeData>();
    data->setUrls(urls);
    // The form the GNOME file managers paste from.
    data->setData(QStringLiteral("x-special/gnome-copied-files"), copied);
    // The clipboard takes ownership of the data, hence the release.
    QGuiApplication::clipboard()->setMimeData(data.release());
    Logger::InfoT(ShareSheetViewTag, "The clip's file was copied to the clipboard");
    // Nothing on screen changes with a copy: the sheet says it was done.
    co_return Outcome {QStringLiteral("Copied"), false};
}

QCoro::Task<ShareSheetView::Outcome> ShareSheetView::CopyLink()
{
    // An absent link copies an empty string; the button is shown only when a link exists.
    QGuiApplication::clipboard()->setText(Q(m_package->WebLink.value_or("")));
    co_return Outcome {};
}

QCoro::Task<ShareSheetView::Outcome> ShareSheetView::Email()
{
    // Read at each send, so a composer installed after the sheet opened is used. With none, a
    // desktop composer is built for this one message.
    std::shared_ptr<Gleamnet::Mail::IEmailComposer> composer = TheInstalled().composer;
    if (!composer)
        composer = std::make_shared<Gleamnet::Mail::EmailComposer>();
    // A false result keeps the sheet open with an error instead of closing it.
    const bool composed = co_await composer->Compose(EmailOf(*m_package));
    if (composed)
        co_return Outcome {};
    co_return Outcome {QStringLiteral("No e-mail program could be opened."), true};
}

} // namespace Veltrix::Sharing
