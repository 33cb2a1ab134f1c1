#pragma once

#include "runtime/xaml/UserControl.h"

#include <QCoro/QCoroTask>
#include <QImage>
#include <boost/signals2/connection.hpp>

#include <cstdint>
#include <memory>
#include <string>

class QImage;

namespace Runtime::Xaml {
class Storyboard;
}

namespace Veltrix::XAML {

// The start-up splash: the splash picture above everything until the main page has
// loaded. A picture narrower than the window is shown whole, its outermost columns
// stretched to the window's sides (no bars of the background colour); any other fills
// the window. The back key does nothing while it shows. UI thread only.
class SplashScreen : public Runtime::Xaml::UserControl, public std::enable_shared_from_this<SplashScreen> {
    Q_OBJECT

public:
    enum class Stretch { Uniform, UniformToFill };
    static constexpr int FadeMilliseconds = 300;

    explicit SplashScreen(QQuickItem* parent = nullptr);

    // Decodes the picture at the address ("ms-appx:///Assets/splash_screen.png") and
    // shows it; a picture that is missing or does not decode leaves the splash without
    // one (logged), so that Show fails.
    void LoadSplash(const std::string& uri);
    // The same: the address of the picture the caller made a bitmap from.
    void SetImageUri(const std::string& uri) { LoadSplash(uri); }
    bool HasPicture() const { return m_picture != nullptr; }

    // Puts the splash above everything, fully opaque. Nothing when it shows already; shown
    // again while it hides, it stops hiding and stays.
    //
    // Without a picture (none loaded, or the picture is missing or broken) it throws
    // Runtime::ArgumentException "Cannot show splash when there is no image!" and stays
    // as it was: not on screen, IsVisible false, Hide answers false. The app cannot start
    // without its splash, so the start-up road catches this exception where it calls
    // Show (it must not leave that handler: exceptions never cross the event loop), logs
    // it and ends start-up; a later LoadSplash with a good picture makes Show work.
    void Show();
    // Fades the picture, then the whole splash (300 ms each), and leaves; true then.
    // False when not shown, and when shown again before the fades ended (it stays).
    QCoro::Task<bool> Hide();
    bool IsVisible() const { return m_isVisible; }

    static Stretch StretchFor(double pictureWidth, double pictureHeight, double width, double height);
    // A picture two pixels wide: the picture's left and right columns.
    static QImage EdgeColumns(const QImage& picture);
    Stretch CurrentStretch() const;

private:
    void OnSizeChanged();
    void StopHiding();

    bool m_isVisible = false;
    std::uint64_t m_showing = 0;   // counts showings; a hide acts only on its own
    std::shared_ptr<QImage> m_picture;
    std::shared_ptr<Runtime::Xaml::Storyboard> m_pictureFade;
    std::shared_ptr<Runtime::Xaml::Storyboard> m_wholeFade;
    QQuickItem* m_splashImage;
    QQuickItem* m_splashEdges;
    boost::signals2::scoped_connection m_backPressed;
};

} // namespace Veltrix::XAML
