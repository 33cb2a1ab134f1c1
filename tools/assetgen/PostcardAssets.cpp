/*
 * Draws the pager's two arrow buttons and synthesises its flash sound with SoundSynth. Pictures
 * returns the images with their file names for the caller to save. WriteSound renders the sound to
 * 16-bit samples, writes them as a WAV file below packageFolder and returns the file's size.
 */
#include "tools/assetgen/PostcardAssets.h"

#include "tools/assetgen/SoundSynth.h"
#include "tools/assetgen/WavFile.h"

#include <QPainter>
#include <QPainterPath>

namespace AssetGen {

namespace {

constexpr int Size = 96;

// A white chevron on a round, half-dark button, pointing left or right.
QImage Arrow(bool left)
{
    QImage image(Size, Size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0, 0, 0, 110));
    p.drawEllipse(QRectF(4, 4, Size - 8, Size - 8));
    p.setPen(QPen(Qt::white, 10, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    // The chevron's middle point sits at the tip's x and both ends at back's x. So left puts the
    // tip at 34 with the ends at 58 and points left, while right mirrors it about x = 48 (96 - 34
    // = 62, 96 - 58 = 38).
    const double tip = left ? 34 : 62;
    const double back = left ? 58 : 38;
    p.drawPolyline(QPolygonF({QPointF(back, 26), QPointF(tip, 48), QPointF(back, 70)}));
    return image;
}

} // namespace

std::vector<PostcardAssets::Picture> PostcardAssets::Pictures()
{
    return {{"postcard_arrow_left.png", Arrow(true)}, {"postcard_arrow_right.png", Arrow(false)}};
}

std::vector<int16_t> PostcardAssets::FlashSound()
{
    SoundSynth s(0.45, 7101);
    // The shutter: two dry clicks close together, then the flash's rising whine dying away.
    s.Noise(0.0, 0.025, Curve(3200), 1.5, Curve{{0, 1.0}, {1, 0.0}});
    s.Noise(0.06, 0.03, Curve(2400), 1.5, Curve{{0, 0.8}, {1, 0.0}});
    s.Tone(0.02, 0.4, Curve{{0, 2800}, {1, 5200}}, Curve{{0, 0.0}, {0.1, 0.12}, {1, 0.0}});
    s.Noise(0.05, 0.35, Curve(7000), 0.8, Curve{{0, 0.35}, {1, 0.0}});
    return s.ToPcm(0.8);
}

std::uintmax_t PostcardAssets::WriteSound(const std::filesystem::path& packageFolder)
{
    const auto sound = packageFolder / "Parlora" / "Assets" / FlashSoundFile;
    std::filesystem::create_directories(sound.parent_path());
    const auto samples = FlashSound();
    WavFile::Write(sound, samples, SoundSynth::SampleRate);
    return std::filesystem::file_size(sound);
}

} // namespace AssetGen
