/*
 * Hosts a QML ring of dots as the control's inner item and ties it to the control's state. The
 * ring's colour follows the control's Foreground, or mid grey when Foreground is invalid. isActive
 * is stored only as the inner item's running property, which also drives the ring's visibility and
 * its rotation.
 */
#include "runtime/xaml/ProgressRing.h"

#include <QColor>

namespace Runtime::Xaml {

namespace {

// Eight dots on a circle, fading from the head round to the tail, turning once a second.
// Drawn in full from the first frame: a fade-in would leave a freshly shown ring faint.
constexpr const char* RingQml = R"(import QtQuick
Item {
    id: ring
    property bool running: false
    property color color: "#808080"
    implicitWidth: 48
    implicitHeight: 48
    visible: running
    Item {
        id: dots
        anchors.centerIn: parent
        width: Math.min(ring.width, ring.height)
        height: width
        Repeater {
            model: 8
            Rectangle {
                required property int index
                width: dots.width * 0.2
                height: width
                radius: width / 2
                color: ring.color
                opacity: 1.0 - index * 0.1
                x: (dots.width - width) / 2 + Math.cos(-index * Math.PI / 4) * (dots.width - width) / 2
                y: (dots.height - height) / 2 + Math.sin(-index * Math.PI / 4) * (dots.height - height) / 2
            }
        }
        // Turns only while the ring shows: one left active in a collapsed panel would keep
        // the window drawing frames for nothing.
        RotationAnimator on rotation {
            from: 0
            to: 360
            duration: 1000
            loops: Animation.Infinite
            running: ring.running && ring.visible
        }
    }
}
)";

// The same grey as the QML default "#808080" (0x80 is 128), so an unset foreground looks like the
// ring's own default.
const QColor DefaultColor(128, 128, 128);

} // namespace

ProgressRing::ProgressRing(QQuickItem* parent) : QuickControl(parent)
{
    // Host must come first, because SetInner before it finds no inner item and does nothing.
    Host(RingQml);
    // Applied once now and again on each AppearanceChanged, so a later foreground change reaches
    // the ring.
    const auto applyColor = [this] { SetInner("color", Foreground().isValid() ? Foreground() : DefaultColor); };
    applyColor();
    connect(this, &Control::AppearanceChanged, this, applyColor);
}

// No separate field is kept. Before an inner item exists, the invalid QVariant reads as false.
bool ProgressRing::IsActive() const { return InnerValue("running").toBool(); }

void ProgressRing::SetActive(bool active)
{
    // Skips the signal when nothing changes, e.g. markup setting isActive: false on a fresh ring.
    if (active == IsActive())
        return;
    SetInner("running", active);
    emit ActiveChanged();
}

} // namespace Runtime::Xaml
