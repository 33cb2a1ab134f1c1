// assetgen: writes the generated package files, or preview pictures of chosen frames.
//
//   assetgen --out DIR                     everything into DIR (the package's Assets)
//   assetgen --png-out DIR [entry:frame...] frames as PNG (default: idle, head poke,
//                                          knockout, eating, a talk frame)

#include "tools/assetgen/Generator.h"

#include <QGuiApplication>

#include <cstdio>
#include <exception>
#include <string>
#include <vector>

namespace {

int Usage()
{
    std::fprintf(stderr, "usage: assetgen --out DIR | --png-out DIR [entry:frame ...]\n");
    return 2;
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const std::vector<std::string> args(argv + 1, argv + argc);
    if (args.size() < 2)
        return Usage();
    try {
        if (args[0] == "--out" && args.size() == 2) {
            const auto report = AssetGen::Generator(args[1]).WriteAll();
            std::printf("assetgen: %d frames (%d key) in %.1f s (video %.1f s); video %ju bytes, sounds %ju bytes, images %ju bytes\n",
                        report.Frames, report.KeyFrames, report.Seconds, report.VideoSeconds, report.VideoBytes, report.SoundBytes,
                        report.ImageBytes);
            return 0;
        }
        if (args[0] == "--png-out") {
            std::vector<std::string> frames(args.begin() + 2, args.end());
            if (frames.empty())
                frames = AssetGen::Generator::DefaultPreviewFrames();
            for (const auto& path : AssetGen::Generator::WritePreviews(args[1], frames))
                std::printf("%s\n", path.c_str());
            return 0;
        }
    } catch (const std::exception& error) {
        std::fprintf(stderr, "assetgen: %s\n", error.what());
        return 1;
    }
    return Usage();
}
