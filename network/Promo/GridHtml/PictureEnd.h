#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace Veltrix::Gleamnet::Promo::GridHtml {

// Whether a picture's bytes reach the end that its format marks, read from the format's
// own structure without decoding it. The image decoders make up for a picture cut short
// rather than refuse it: Qt's JPEG decoder ends one with a made-up end marker, its BMP,
// GIF and XBM decoders stop at the last byte, and what is missing shows grey or black.
// The PNG decoder does refuse one, but writes its complaint straight onto stderr first.
// Any thread.
class PictureEnd {
public:
    PictureEnd() = delete;

    // Why the bytes of a picture in `format` (the image reader's name for it: "png",
    // "jpeg", "gif", "bmp", "xbm") stop short of its end ("a JPEG picture cut short") or
    // break its structure on the way there ("a GIF picture with a corrupt structure"); none when they reach
    // it, and for another format, whose decoder refuses a picture cut short itself.
    static std::optional<std::string> Problem(std::string_view format, std::string_view bytes);
};

} // namespace Veltrix::Gleamnet::Promo::GridHtml
