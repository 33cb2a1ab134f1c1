/*
 * Shows the splash picture as a top-most modal until Hide fades it away. LoadSplash decodes the
 * picture and sets both the main image and a two-column edge strip. It and every size change then
 * pick the fill mode from the picture's and the window's aspect ratios. Show and Hide share
 * m_isVisible and the counter m_showing. Each Show raises the counter, and a Hide coroutine that
 * finds the counter changed after one of its waits gives up, so the newer showing stays on screen.
 */
#include "Parlora/Veltrix/XAML/SplashScreen.h"

#include "Parlora/Veltrix/UI/Themes/UITheme.h"
#include "platform/Navigation/NavigationManager.h"
#include "platform/UI/Animations/AnimationHelper.h"
#include "platform/Utils/ImageUtils.h"
#include "runtime/Exceptions.h"
#include "runtime/tasks/Delay.h"
#include "runtime/xaml/Canvas.h"
#include "runtime/xaml/Grid.h"
#include "runtime/xaml/ImageSource.h"
#include "runtime/xaml/Storyboard.h"

#include <QImage>
#include <QPainter>

#include <chrono>

namespace Veltrix::XAML {

using Navigation::NavigationManager;
using UI::Animations::AnimationHelper;
using UI::Animations::EasingFunction;

namespace {

// Values of the picture's fill mode (QQuickImage::FillMode).
constexpr int PreserveAspectFit = 1;
constexpr int PreserveAspectCrop = 2;

} // namespace

SplashScreen::SplashScreen(QQuickItem* parent)
    : UserControl(parent)
{
    InitializeComponent("ms-appx:///Parlora/Veltrix/XAML/SplashScreen.xaml");
    m_splashImage = GetElement<QQuickItem>("SplashImage");
    m_splashEdges = GetElement<QQuickItem>("SplashEdges");
    UI::Themes::UITheme::AssignBackgroundColor(GetElement<Runtime::Xaml::Grid>("Root"),
                                               UI::Themes::UITheme::Values().SplashBackgroundColor);
    connect(this, &QQuickItem::widthChanged, this, &SplashScreen::OnSizeChanged);
    connect(this, &QQuickItem::heightChanged, this, &SplashScreen::OnSizeChanged);
}

void SplashScreen::LoadSplash(const std::string& uri)
{
    // A null result (missing or undecodable picture) clears both images, and a later Show will
    // throw.
    m_picture = Utils::ImageUtils::GetWriteableBitmap(uri);
    if (m_picture) {
        Runtime::Xaml::ImageSource::SetPicture(m_splashImage, m_picture);
        // The edge strip is cut from the same picture, so both images always come from the same
        // load.
        Runtime::Xaml::ImageSource::SetPicture(m_splashEdges, std::make_shared<const QImage>(EdgeColumns(*m_picture)));
    } else {
        Runtime::Xaml::ImageSource::Clear(m_splashImage);
        Runtime::Xaml::ImageSource::Clear(m_splashEdges);
    }
    // Picks the fill mode again for the new picture's aspect ratio.
    OnSizeChanged();
}

QImage SplashScreen::EdgeColumns(const QImage& picture)
{
    // An empty picture yields a null QImage.
    if (picture.width() < 1 || picture.height() < 1)
        return {};
    // Column 0 receives the picture's leftmost column and column 1 its rightmost, at full height;
    // a 1080×1920 picture gives a 2×1920 strip.
    QImage edges(2, picture.height(), QImage::Format_ARGB32_Premultiplied);
    edges.fill(Qt::transparent);
    QPainter painter(&edges);
    painter.drawImage(QRect(0, 0, 1, picture.height()), picture, QRect(0, 0, 1, picture.height()));
    painter.drawImage(QRect(1, 0, 1, picture.height()), picture, QRect(picture.width() - 1, 0, 1, picture.height()));
    return edges;
}

SplashScreen::Stretch SplashScreen::StretchFor(double pictureWidth, double pictureHeight, double width, double height)
{
    // A zero or negative height fills the window and avoids dividing by zero.
    if (pictureHeight <= 0 || height <= 0)
        return Stretch::UniformToFill;
    // A 1080×1920 picture (0.5625) in a 1920×1080 window (1.78) is narrower, so it is Uniform:
    // shown whole. A 1920×1080 picture in a 1280×720 window has an equal ratio and gets
    // UniformToFill.
    return pictureWidth / pictureHeight < width / height ? Stretch::Uniform : Stretch::UniformToFill;
}

SplashScreen::Stretch SplashScreen::CurrentStretch() const
{
    return m_splashImage->property("fillMode").toInt() == PreserveAspectFit ? Stretch::Uniform : Stretch::UniformToFill;
}

void SplashScreen::OnSizeChanged()
{
    // With no picture, QSize() gives -1×-1, so StretchFor's height check chooses UniformToFill.
    const QSize picture = m_picture ? m_picture->size() : QSize();
    const Stretch stretch = StretchFor(picture.width(), picture.height(), width(), height());
    m_splashImage->setProperty("fillMode", stretch == Stretch::Uniform ? PreserveAspectFit : PreserveAspectCrop);
}

void SplashScreen::Show()
{
    if (m_isVisible)
        return;
    // It throws before any state changes, so a failed Show leaves the splash exactly as it was.
    if (!m_picture)
        throw Runtime::ArgumentException("Cannot show splash when there is no image!");
    m_isVisible = true;
    // A new showing. A Hide still running has kept the old count and stops after its next wait.
    ++m_showing;
    // Opaque again: a hide under way stops, and one that ended left both faded out.
    StopHiding();
    // A parent means the splash is still in the modal layer from an unfinished hide, whose
    // back-key hook is still connected; adding it again would duplicate both.
    if (parentItem())   // still on screen from a hide that has not ended
        return;
    // shared_from_this needs the splash to be owned by a shared_ptr; otherwise it throws
    // std::bad_weak_ptr.
    NavigationManager::ShowAsModal(shared_from_this());
    // Nothing is under it to go back to: the back key does nothing while it shows (the
    // window's close button ends the app).
    m_backPressed = NavigationManager::BackPressed.connect([](bool& cancel) { cancel = true; });
    Runtime::Xaml::Canvas::SetZIndex(this, 10000);
}

QCoro::Task<bool> SplashScreen::Hide()
{
    // When not shown, it answers false without starting any fade.
    if (!m_isVisible)
        co_return false;
    m_isVisible = false;
    // Holds a strong reference to the splash across the waits, so it is not destroyed mid-hide.
    const auto self = shared_from_this();
    const auto showing = m_showing;
    // The fades are kept in members so that StopHiding can stop them when Show runs during the
    // hide.
    m_pictureFade = AnimationHelper::CreateOpacityAnimation(m_splashImage, 1.0F, 0.0F, FadeMilliseconds, EasingFunction::SineEaseIn, false);
    m_wholeFade = AnimationHelper::CreateOpacityAnimation(this, 1.0F, 0.0F, FadeMilliseconds, EasingFunction::SineEaseIn, false);
    m_pictureFade->Begin();
    // The wait matches the fade's length instead of waiting on the animation itself.
    co_await Runtime::Delay(std::chrono::milliseconds(FadeMilliseconds));
    if (showing != m_showing)
        co_return false;   // shown again meanwhile: that showing stays
    m_wholeFade->Begin();
    co_await Runtime::Delay(std::chrono::milliseconds(FadeMilliseconds));
    if (showing != m_showing)
        co_return false;
    // Only the hide of the latest showing gets here. It removes the modal and releases the back
    // key.
    NavigationManager::HideModalUserControl(this, false);
    m_backPressed.disconnect();
    co_return true;
}

void SplashScreen::StopHiding()
{
    for (const auto& fade : {m_pictureFade, m_wholeFade})
        if (fade)
            fade->Stop();
    // Opacity is reset by hand, because a fade that has already finished leaves both items at 0.
    m_splashImage->setOpacity(1.0);
    setOpacity(1.0);
}

} // namespace Veltrix::XAML
