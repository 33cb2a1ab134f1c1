#pragma once

#include <QImage>

#include <string>
#include <vector>

namespace AssetGen {

// The pictures of the game's page and theme: the round action buttons, the six foods
// and their tray, the record buttons (plain and branded), the cardboard sign, the food
// offer's header pictures, the theme's dialog, button and input nine-patches, the app
// icon in the desktop's sizes and the tile pictures. All drawn here; no photographs.
class MainPageImageAssets
{
public:
    struct Picture {
        std::string File;   // under Assets, with its folder ("Buttons/btnfood.png")
        QImage Image;
    };

    // Every picture, in a fixed order.
    static std::vector<Picture> All();
    // The app icon at `size` pixels square.
    static QImage Icon(int size);
};

} // namespace AssetGen
