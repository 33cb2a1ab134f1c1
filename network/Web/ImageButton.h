#pragma once

#include "runtime/xaml/UserControl.h"

#include <boost/signals2/connection.hpp>
#include <boost/signals2/signal.hpp>

#include <string>
#include <vector>

namespace Veltrix::Gleamnet::Web {

// A picture that acts as a button, for the network library's web pages: Source is shown
// normally, PressedSource while a pointer is held down on it. The pointer leaving it
// shows Source again; a release on it shows Source and raises Click. Sources are picture
// addresses ("ms-appx:///Assets/x.png"). UI thread only.
class ImageButton : public Runtime::Xaml::UserControl {
    Q_OBJECT

public:
    explicit ImageButton(QQuickItem* parent = nullptr);
    ~ImageButton() override;

    const std::string& Source() const { return m_source; }
    void SetSource(std::string source);
    const std::string& PressedSource() const { return m_pressedSource; }
    void SetPressedSource(std::string source) { m_pressedSource = std::move(source); }
    // The picture the button shows now.
    const std::string& ShownSource() const { return m_shown; }

    boost::signals2::signal<void(ImageButton& sender)> Click;

private:
    void Show(const std::string& source);

    std::string m_source;
    std::string m_pressedSource;
    std::string m_shown;
    std::vector<boost::signals2::scoped_connection> m_connections;
};

} // namespace Veltrix::Gleamnet::Web
