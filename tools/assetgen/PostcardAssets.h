#pragma once

#include <QImage>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace AssetGen {

// What the postcard pager needs beside the character: its left and right arrows and the
// camera-flash sound it opens with. Both live in the package's framework folders
// ("Parlora/Images", "Parlora/Assets").
class PostcardAssets
{
public:
    struct Picture {
        std::string File;   // under Parlora/Images
        QImage Image;
    };

    static constexpr const char* FlashSoundFile = "camera_flash.wav";   // under Parlora/Assets

    static std::vector<Picture> Pictures();
    // A shutter click and a short bright hiss, 48000 Hz mono.
    static std::vector<int16_t> FlashSound();
    // Writes the sound below packageFolder (the generator saves the pictures with the
    // others); returns the bytes written.
    static std::uintmax_t WriteSound(const std::filesystem::path& packageFolder);
};

} // namespace AssetGen
