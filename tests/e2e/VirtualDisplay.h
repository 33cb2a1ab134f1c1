#pragma once

// A private X display (Xvfb) for one test program, with the few X operations the test
// needs that xdotool lacks: a window manager's close request and minimising, and the
// screen's pixels.

#include "tests/support/ScopedEnvironment.h"

#include <QImage>
#include <QProcess>
#include <QRect>

#include <memory>
#include <string>

namespace E2E {

class VirtualDisplay {
public:
    // Starts Xvfb on a free display number and sets DISPLAY; throws when it cannot.
    VirtualDisplay(int width, int height);
    ~VirtualDisplay();

    const std::string& Name() const { return m_name; }
    // Asks the window to close as a window manager's close button does (WM_DELETE_WINDOW).
    void RequestClose(unsigned long window) const;
    // Minimises or restores the window as a window manager would, by its WM_STATE (the
    // display runs no window manager, so a client's request to minimise goes nowhere).
    void SetIconic(unsigned long window, bool iconic) const;
    // Minimises the window as a window manager does: unmaps it and marks it iconic. The
    // app brings it back by mapping it again (which, with no manager, nothing redirects).
    void Minimise(unsigned long window) const;
    bool Shows(unsigned long window) const;
    // The screen's pixels in `area` (root coordinates).
    QImage Grab(QRect area) const;

private:
    std::string m_name;
    std::unique_ptr<QProcess> m_server;
    void* m_display = nullptr;   // Display*
    TestSupport::ScopedEnvironment m_environment;   // DISPLAY while the display lives
};

} // namespace E2E
