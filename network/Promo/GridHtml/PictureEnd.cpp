#include "network/Promo/GridHtml/PictureEnd.h"

#include <cstdint>
#include <cstdlib>

namespace Veltrix::Gleamnet::Promo::GridHtml {

namespace {

enum class Reach { End, CutShort, Corrupt };

unsigned ByteAt(std::string_view bytes, std::size_t at) { return static_cast<unsigned char>(bytes[at]); }

// The unsigned number of `size` bytes at `at`, least significant first (BMP's order).
std::uint32_t LittleEndian(std::string_view bytes, std::size_t at, std::size_t size)
{
    std::uint32_t value = 0;
    for (std::size_t i = size; i-- > 0;)
        value = (value << 8) | ByteAt(bytes, at + i);
    return value;
}

// PNG: its end chunk (IEND, with its fixed CRC) follows the signature somewhere.
Reach PngReach(std::string_view bytes)
{
    constexpr std::string_view signature("\x89PNG\r\n\x1a\n", 8);
    constexpr std::string_view end("\0\0\0\0IEND\xae\x42\x60\x82", 12);
    return bytes.find(end, signature.size()) == std::string_view::npos ? Reach::CutShort : Reach::End;
}

// A restart marker (RST0 to RST7), which stands inside a scan's entropy-coded data.
bool IsRestart(unsigned marker) { return marker >= 0xD0 && marker <= 0xD7; }

// Where the entropy-coded data from `at` ends: at the next marker that is no restart. A
// 0xFF byte of the data itself is followed by a stuffed 0x00.
std::size_t ScanDataEnd(std::string_view bytes, std::size_t at)
{
    for (; at + 1 < bytes.size(); ++at) {
        const unsigned next = ByteAt(bytes, at + 1);
        if (ByteAt(bytes, at) == 0xFF && next != 0x00 && !IsRestart(next))
            return at;
    }
    return bytes.size();
}

// JPEG: from the start-of-image marker, marker after marker up to end-of-image (FF D9).
// Each marker's segment gives its own length, so a thumbnail inside one (with an end
// marker of its own) is stepped over; each start-of-scan segment is followed by its
// entropy-coded data.
Reach JpegReach(std::string_view bytes)
{
    constexpr unsigned EndOfImage = 0xD9, StartOfScan = 0xDA, Temporary = 0x01;
    std::size_t at = 2;   // past the start-of-image marker
    while (at + 2 <= bytes.size()) {
        if (ByteAt(bytes, at) != 0xFF)
            return Reach::Corrupt;
        const unsigned marker = ByteAt(bytes, at + 1);
        if (marker == 0xFF) {   // a fill byte before a marker
            ++at;
            continue;
        }
        at += 2;
        if (marker == EndOfImage)
            return Reach::End;
        if (marker == Temporary || IsRestart(marker))   // markers without a segment
            continue;
        if (at + 2 > bytes.size())
            return Reach::CutShort;
        const std::size_t length = (ByteAt(bytes, at) << 8) | ByteAt(bytes, at + 1);   // big-endian, itself included
        if (length < 2)
            return Reach::Corrupt;
        at += length;
        if (marker == StartOfScan)
            at = ScanDataEnd(bytes, at);
    }
    return Reach::CutShort;
}

// The bytes of a GIF colour table that a packed field announces (its top bit), of
// 2^(N+1) colours of three bytes for its low three bits N.
std::size_t ColourTableBytes(unsigned packed) { return (packed & 0x80) ? std::size_t{3} << ((packed & 0x07) + 1) : 0; }

// Where a GIF run of data sub-blocks from `at` ends: past the empty sub-block that closes
// it, or the end of the bytes when it is cut short.
std::size_t SubBlocksEnd(std::string_view bytes, std::size_t at)
{
    while (at < bytes.size()) {
        const std::size_t size = ByteAt(bytes, at++);
        if (size == 0)
            return at;
        at += size;
    }
    return bytes.size();
}

// GIF: past the header and the global colour table, block after block up to the trailer
// (0x3B): an extension (0x21, its label, its sub-blocks) or an image (0x2C, its
// descriptor, its local colour table, its code size, its sub-blocks).
Reach GifReach(std::string_view bytes)
{
    constexpr std::size_t Header = 13, ImageDescriptor = 10;   // signature, version and screen; separator and fields
    constexpr unsigned Extension = 0x21, Image = 0x2C, Trailer = 0x3B;
    if (bytes.size() < Header)
        return Reach::CutShort;
    std::size_t at = Header + ColourTableBytes(ByteAt(bytes, 10));
    while (at < bytes.size()) {
        const unsigned block = ByteAt(bytes, at);
        if (block == Trailer)
            return Reach::End;
        if (block == Extension) {
            at = SubBlocksEnd(bytes, at + 2);
        } else if (block == Image) {
            if (at + ImageDescriptor > bytes.size())
                return Reach::CutShort;
            at = SubBlocksEnd(bytes, at + ImageDescriptor + ColourTableBytes(ByteAt(bytes, at + 9)) + 1);
        } else {
            return Reach::Corrupt;
        }
    }
    return Reach::CutShort;
}

// A BMP's pixel array as its bitmap header describes it: `rows` of `rowBytes` (0: not
// stated).
struct BmpPixelArray {
    std::uint64_t rowBytes = 0;
    std::uint64_t rows = 0;
};

constexpr std::uint32_t BmpCoreHeader = 12, BmpInfoHeader = 40;

// A width or height of a Windows bitmap header, which is signed (a negative height: rows
// from the top).
std::uint64_t Magnitude(std::uint32_t field) { return static_cast<std::uint64_t>(std::abs(std::int64_t{static_cast<std::int32_t>(field)})); }

// Rows are padded to whole four-byte words.
std::uint64_t PaddedRowBytes(std::uint64_t width, std::uint64_t depth) { return (width * depth + 31) / 32 * 4; }

BmpPixelArray PixelArrayOf(std::string_view bytes, std::uint32_t headerSize)
{
    if (headerSize == BmpCoreHeader)   // OS/2's: 16-bit sizes, never compressed
        return {PaddedRowBytes(LittleEndian(bytes, 18, 2), LittleEndian(bytes, 24, 2)), LittleEndian(bytes, 20, 2)};
    constexpr std::uint32_t Rgb = 0, BitFields = 3, AlphaBitFields = 6;
    const std::uint32_t compression = LittleEndian(bytes, 30, 4);
    if (compression == Rgb || compression == BitFields || compression == AlphaBitFields)
        return {PaddedRowBytes(Magnitude(LittleEndian(bytes, 18, 4)), LittleEndian(bytes, 28, 2)), Magnitude(LittleEndian(bytes, 22, 4))};
    return {LittleEndian(bytes, 34, 4), 1};   // compressed (RLE): the size the header states, if any
}

// BMP: the pixel array runs from where the file header says it starts for as long as the
// bitmap header makes it. A header of another size than the decoder's own is left to it.
Reach BmpReach(std::string_view bytes)
{
    constexpr std::size_t FileHeader = 14;
    if (bytes.size() < FileHeader + 4)
        return Reach::CutShort;
    const std::uint32_t headerSize = LittleEndian(bytes, 14, 4);
    if (headerSize != BmpCoreHeader && headerSize < BmpInfoHeader)
        return Reach::End;
    const std::uint64_t offset = LittleEndian(bytes, 10, 4);
    if (bytes.size() < FileHeader + headerSize || bytes.size() < offset)
        return Reach::CutShort;
    const BmpPixelArray array = PixelArrayOf(bytes, headerSize);
    // rows * rowBytes <= what follows the offset, without the product: a header may claim any size
    return array.rowBytes == 0 || array.rows <= (bytes.size() - offset) / array.rowBytes ? Reach::End : Reach::CutShort;
}

// XBM: C source, an array whose initialiser closes with a brace.
Reach XbmReach(std::string_view bytes)
{
    const std::size_t open = bytes.find('{');
    return open != std::string_view::npos && bytes.find('}', open) != std::string_view::npos ? Reach::End : Reach::CutShort;
}

// The formats whose end is read here, as the image reader names them and a message names
// their pictures.
struct Format {
    std::string_view name;
    std::string_view picture;
    Reach (*reach)(std::string_view bytes);
};
constexpr Format Formats[] = {
    {"png", "a PNG picture", PngReach}, {"jpeg", "a JPEG picture", JpegReach}, {"gif", "a GIF picture", GifReach},
    {"bmp", "a BMP picture", BmpReach}, {"xbm", "an XBM picture", XbmReach},
};

} // namespace

std::optional<std::string> PictureEnd::Problem(std::string_view format, std::string_view bytes)
{
    for (const Format& known : Formats) {
        if (known.name != format)
            continue;
        switch (known.reach(bytes)) {
        case Reach::End: return std::nullopt;
        case Reach::CutShort: return std::string(known.picture) + " cut short";
        case Reach::Corrupt: return std::string(known.picture) + " with a corrupt structure";
        }
    }
    return std::nullopt;
}

} // namespace Veltrix::Gleamnet::Promo::GridHtml
