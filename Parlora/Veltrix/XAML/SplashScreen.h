#pragma once

#include "runtime/xaml/UserControl.h"

#include <QCoro/QCoroTask>
#include <boost/signals2/connection.hpp>

#include <memory>
#include <string>

class QQuickImage;

namespace Veltrix::XAML {

// The start-up splash: the splash picture above everything until the main page has
// loaded. A picture narrower than the window is shown whole over the background colour;
// any other fills the window. The back key ends the application while it shows. UI
// thread only.
class SplashScreen : public Runtime::Xaml::UserControl, public std::enable_shared_from_this<SplashScreen> {
    Q_OBJECT

public:
    enum class Stretch { Uniform, UniformToFill };
    static constexpr int FadeMilliseconds = 300;

    explicit SplashScreen(QQuickItem* parent = nullptr);

    void LoadSplash(const std::string& uri);
    // ArgumentException when no picture was loaded; nothing when shown already.
    void Show();
    // Fades the picture, then the whole splash, and leaves; false when not shown.
    QCoro::Task<bool> Hide();
    bool IsVisible() const { return m_isVisible; }

    static Stretch StretchFor(double pictureWidth, double pictureHeight, double width, double height);
    Stretch CurrentStretch() const;

private:
    void OnSizeChanged();

    bool m_isVisible = false;
    QQuickItem* m_splashImage;
    boost::signals2::scoped_connection m_backPressed;
};

} // namespace Veltrix::XAML
