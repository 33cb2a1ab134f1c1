#pragma once

#include "tools/assetgen/Pose.h"

#include <QImage>

class QPainter;

namespace AssetGen {

// Draws the cat in a pose on the alley backdrop (wall, floor, dumpster on the right).
// Frames are 640 x 960: the 320 x 480 scene at twice its size, so the touch zones of the
// scene fall on the head, belly, feet, tail and dumpster. Rendering is deterministic and
// const: one renderer may draw frames on several threads at once.
class PuppetRenderer
{
public:
    static constexpr int Width = 640;
    static constexpr int Height = 960;
    static constexpr double SceneScale = 2.0;

    PuppetRenderer();

    // One video frame (Format_RGB32, Width x Height).
    QImage Render(const Pose& pose) const;
    // The same into `frame`, reusing its memory when it already has the frame's size.
    void Render(const Pose& pose, QImage& frame) const;

    // The backdrop alone (Format_RGB32, Width x Height).
    const QImage& Backdrop() const { return backdrop; }

    // Paints the character and its effects in scene units onto a painter whose
    // transform maps the scene; used for pictures other than video frames.
    static void PaintCharacter(QPainter& painter, const Pose& pose);

private:
    QImage backdrop;
};

} // namespace AssetGen
