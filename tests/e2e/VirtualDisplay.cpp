/*
 * Starts a private Xvfb server with one 24-bit screen of the given size, reads the display number
 * it picks from its output, and keeps one Xlib connection to it. The constructor throws if the
 * server does not start, names no display, or cannot be opened. Every later call goes through that
 * connection: RequestClose sends a window a WM_DELETE_WINDOW message, SetIconic and Minimise set a
 * window's ICCCM state, Shows tells whether it is viewable, and Grab copies a screen area from the
 * root window. The destructor closes the connection, then ends the server.
 */
#include "tests/e2e/VirtualDisplay.h"

#include "tests/support/EndsWithTestProgram.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <chrono>
#include <stdexcept>

namespace E2E {

namespace {

Display* Dpy(void* display) { return static_cast<Display*>(display); }

} // namespace

VirtualDisplay::VirtualDisplay(int width, int height)
{
    // For example 2560 and 1200 give "2560x1200x24": screen 0 at 24-bit depth.
    const std::string screen = std::to_string(width) + "x" + std::to_string(height) + "x24";
    auto server = std::make_unique<QProcess>();
    // The server shares this program's error output: if this program dies without its
    // destructors, the server must end too, or whoever reads that output waits for ever.
    server->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    TestSupport::EndWithTestProgram(*server);
    // The server claims a free display number itself (test programs run side by side) and
    // writes it on its output once it takes connections.
    server->start("Xvfb", {"-displayfd", "1", "-screen", "0", QString::fromStdString(screen), "-nolisten", "tcp", "-noreset"});
    if (!server->waitForStarted(5000))
        throw std::runtime_error("Xvfb does not start (is the xvfb package installed?)");
    // Polls in 100 ms steps for up to 20 s. If the server exits first, the readLine below finds no
    // number and the constructor throws.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!server->canReadLine() && server->state() == QProcess::Running && std::chrono::steady_clock::now() < deadline)
        server->waitForReadyRead(100);
    bool isNumber = false;
    // trimmed drops the line's newline, so "99\n" gives 99 and the name ":99".
    const int number = server->readLine().trimmed().toInt(&isNumber);
    if (!isNumber)
        throw std::runtime_error("Xvfb names no display");
    m_name = ":" + std::to_string(number);
    m_display = XOpenDisplay(m_name.c_str());
    if (!m_display)
        throw std::runtime_error("Xvfb's display " + m_name + " cannot be opened");
    // The server is stored only once its display is open; on any earlier throw the unique_ptr
    // destroys the QProcess.
    m_server = std::move(server);
    m_environment.Set("DISPLAY", m_name);
}

VirtualDisplay::~VirtualDisplay()
{
    // The connection is closed while the server still runs.
    if (m_display)
        XCloseDisplay(Dpy(m_display));
    if (m_server) {
        m_server->terminate();
        // Waits 3 s for a clean end after the terminate signal, then kills the server.
        if (!m_server->waitForFinished(3000)) {
            m_server->kill();
            m_server->waitForFinished();
        }
    }
}

void VirtualDisplay::RequestClose(unsigned long window) const
{
    Display* display = Dpy(m_display);
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
    event.xclient.format = 32;
    // l[0] carries the protocol atom and l[1] its timestamp, as WM_PROTOCOLS messages do.
    event.xclient.data.l[0] = static_cast<long>(XInternAtom(display, "WM_DELETE_WINDOW", False));
    event.xclient.data.l[1] = CurrentTime;
    // With an empty event mask, the event goes to the client that created the window.
    XSendEvent(display, window, False, NoEventMask, &event);
    XFlush(display);
}

void VirtualDisplay::SetIconic(unsigned long window, bool iconic) const
{
    // ICCCM's WM_STATE: the state (1 normal, 3 iconic) and no icon window.
    Display* display = Dpy(m_display);
    const Atom state = XInternAtom(display, "WM_STATE", False);
    const long data[2] = {iconic ? 3L : 1L, 0L};
    XChangeProperty(display, window, state, state, 32, PropModeReplace, reinterpret_cast<const unsigned char*>(data), 2);
    XFlush(display);
}

void VirtualDisplay::Minimise(unsigned long window) const
{
    // The window is unmapped first, then marked iconic.
    XUnmapWindow(Dpy(m_display), window);
    SetIconic(window, true);
}

bool VirtualDisplay::Shows(unsigned long window) const
{
    XWindowAttributes attributes{};
    // A failed attribute query returns zero, so an unknown window reads as not shown.
    return XGetWindowAttributes(Dpy(m_display), window, &attributes) && attributes.map_state == IsViewable;
}

QImage VirtualDisplay::Grab(QRect area) const
{
    Display* display = Dpy(m_display);
    XImage* image = XGetImage(display, DefaultRootWindow(display), area.x(), area.y(), static_cast<unsigned>(area.width()),
                              static_cast<unsigned>(area.height()), AllPlanes, ZPixmap);
    // A failed grab returns a null QImage.
    if (!image)
        return {};
    QImage result(area.size(), QImage::Format_RGB32);
    for (int y = 0; y < area.height(); ++y)
        for (int x = 0; x < area.width(); ++x)
            result.setPixel(x, y, static_cast<QRgb>(XGetPixel(image, x, y)) | 0xff000000u);
    XDestroyImage(image);
    return result;
}

} // namespace E2E
