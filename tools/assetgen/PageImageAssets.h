#pragma once

#include <QImage>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace AssetGen {

// The framework pictures of the pack purchase and how-to-play pages that no theme value
// names: the balance header's nine-patch and coin, and the privacy seal button. They
// live under the package's "Parlora/Images".
class PageImageAssets
{
public:
    struct Picture {
        std::string File;   // under Parlora/Images
        QImage Image;
    };

    static std::vector<Picture> All();
    // Writes every picture below packageFolder/Parlora/Images; returns the bytes written.
    static std::uintmax_t Write(const std::filesystem::path& packageFolder);
};

} // namespace AssetGen
