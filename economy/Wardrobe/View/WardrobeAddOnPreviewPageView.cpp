/*
 * Builds one preview page from its markup. It places a button row into the buttonsHost element,
 * shows an add-on's title and local preview picture, and turns taps inside the picture frame into
 * the add-on's click action. UpdateView stores the add-on, passes it to the buttons, sets the
 * title and picture, and activates the page. m_pictureUrl holds the preview path currently shown,
 * so an unchanged picture is not loaded again.
 */
#include "economy/Wardrobe/View/WardrobeAddOnPreviewPageView.h"

#include "economy/Addons/StoreInventory.h"
#include "economy/Wardrobe/View/WardrobeAddOnPreviewLogic.h"
#include "economy/Wardrobe/View/WardrobeItemButtonsControl.h"
#include "runtime/xaml/PointerEvents.h"

#include <QImageReader>
#include <QUrl>

namespace Veltrix::Parlora::Wardrobe::View {

WardrobeAddOnPreviewPageView::WardrobeAddOnPreviewPageView(IWardrobeDialogs& dialogs, QQuickItem* parent)
    : UserControl("ms-appx:///Parlora/Veltrix/Parlora/Wardrobe/View/WardrobeAddOnPreviewPageView.xaml", parent),
      m_dialogs(dialogs), m_buttons(std::make_shared<WardrobeItemButtonsControl>(dialogs))
{
    auto* host = GetElement<QQuickItem>("buttonsHost");
    m_buttons->setParentItem(host);
    // The button row follows the host's size. Only width changes are connected, and fit runs once
    // here for the first size.
    const auto fit = [this, host] {
        m_buttons->setWidth(host->width());
        m_buttons->setHeight(host->height());
    };
    connect(host, &QQuickItem::widthChanged, this, fit);
    fit();
    PointerPressed.connect([this](Control*, Runtime::Xaml::PointerRoutedEventArgs& e) {
        const auto* frame = GetElement<QQuickItem>("pictureFrame");
        // Ignores taps already handled, taps before an add-on is set, and taps outside the picture
        // frame. The tap position is mapped from this control into the frame.
        if (!e.Handled() && m_item && frame->contains(frame->mapFromItem(this, e.GetPosition(this))))
            WardrobeAddOnPreviewLogic::OnPictureTapped(*m_item, m_dialogs);
    });
}

WardrobeAddOnPreviewPageView::~WardrobeAddOnPreviewPageView() = default;

void WardrobeAddOnPreviewPageView::Init(UI::State::UiStateManager* stateManager)
{
    // Clearing the path makes the next UpdateBackgroundImage load the picture even if the path is
    // the same.
    m_pictureUrl.clear();
    m_buttons->Logic().SetStateManager(stateManager);
}

void WardrobeAddOnPreviewPageView::UpdateView(const std::shared_ptr<WardrobeAddOnItem>& item)
{
    m_item = item;
    // This page shows the full button row, not only the on/off button.
    m_buttons->Logic().SetShowOnOffButtonOnly(false);
    m_buttons->UpdateView(item);
    GetElement<QQuickItem>("itemTitleTextBlock")->setProperty("text", QString::fromStdString(item ? item->Title() : ""));
    UpdateBackgroundImage();
    Activate();
}

// A picture that cannot be read (not downloaded yet) shows the default look; the next
// update tries again.
void WardrobeAddOnPreviewPageView::UpdateBackgroundImage()
{
    const std::string url = m_item ? m_item->PreviewImageUrl() : std::string();
    // An unchanged path is not loaded again. A path that failed earlier was cleared by
    // SetDefaultBackgroundImage, so it differs here and is tried again.
    if (url == m_pictureUrl)
        return;
    const auto file = url.empty() ? std::nullopt : Addons::StoreInventory::LocalImageFile(url);
    const auto path = file ? QString::fromStdString(file->string()) : QString();
    if (!file || !QImageReader(path).canRead()) {
        SetDefaultBackgroundImage();
        return;
    }
    // The path is recorded only after the file has been shown to be readable.
    m_pictureUrl = url;
    GetElement<QQuickItem>("backgroundImage")->setProperty("source", QUrl::fromLocalFile(path));
}

void WardrobeAddOnPreviewPageView::SetDefaultBackgroundImage()
{
    m_pictureUrl.clear();
    GetElement<QQuickItem>("backgroundImage")->setProperty("source", QUrl());
}

void WardrobeAddOnPreviewPageView::Activate()
{
    setEnabled(true);
    m_buttons->Logic().Activate();
}

} // namespace Veltrix::Parlora::Wardrobe::View
