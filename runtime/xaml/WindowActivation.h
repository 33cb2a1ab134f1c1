#pragma once

#include <QString>

class QWindow;

namespace Runtime::Xaml {

// The activation token a launcher gave a later start of the app, handed to the running
// app's window so that the desktop lets it come to the front at its next requestActivate
// (Wayland's xdg-activation; the other platforms take none). The token goes to the
// window itself, never through the process environment, which the libraries' own threads
// (curl, OpenAL, the sound server's) read at any time. UI thread only.
class WindowActivation {
public:
    WindowActivation() = delete;

    // Gives `window` the token. False where the window takes none (not on Wayland, no
    // platform window yet, a toolkit without the hook): the window is then activated as
    // the desktop allows without one.
    static bool UseToken(QWindow& window, const QString& token);
};

} // namespace Runtime::Xaml
