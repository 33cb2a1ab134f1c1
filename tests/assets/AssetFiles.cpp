/*
 * Reads the generated package files for tests: raw bytes, the ':'-separated animation index, IVF
 * containers and VP8 frames decoded through libvpx. Every failure is reported as
 * std::runtime_error. ParseIndex builds IndexEntry values with Split and ParseInt, carrying a
 * running start frame. ReadIvf walks the container with LE. Vp8Decoder keeps one libvpx context in
 * its Impl across Decode calls, so a frame that refers to earlier ones decodes only after them.
 */
#include "tests/assets/AssetFiles.h"

#include <vpx/vp8dx.h>
#include <vpx/vpx_decoder.h>

#include <algorithm>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace AssetTests {

namespace {

std::vector<std::string> Split(const std::string& line)
{
    std::vector<std::string> fields;
    std::string field;
    std::istringstream in(line);
    while (std::getline(in, field, ':'))
        fields.push_back(field);
    // getline yields no field after a final ':', so "a:12:" would give two fields without this;
    // with it, it gives "a", "12", "".
    if (!line.empty() && line.back() == ':')
        fields.emplace_back();
    return fields;
}

int ParseInt(const std::string& text)
{
    size_t used = 0;
    int value = 0;
    try {
        value = std::stoi(text, &used);
    } catch (const std::exception&) {
        used = 0;
    }
    // stoi skips leading spaces and stops at the first non-digit, so "12x" (used 2 of 3) is
    // rejected here; empty or out-of-range text throws inside stoi and lands here too.
    if (used == 0 || used != text.size())
        throw std::runtime_error("not a number: " + text);
    return value;
}

void CopyPlane(const uint8_t* source, int stride, int width, int height, std::vector<uint8_t>& out)
{
    // The output is packed: stride padding at the end of each source row is dropped.
    out.resize(size_t(width) * height);
    for (int row = 0; row < height; ++row)
        std::copy_n(source + size_t(row) * stride, width, out.begin() + size_t(row) * width);
}

} // namespace

uint32_t LE(const std::vector<uint8_t>& bytes, size_t at, int size)
{
    if (at + size_t(size) > bytes.size())
        throw std::runtime_error("truncated file");
    uint32_t value = 0;
    // Builds the value from the last byte down. For example, bytes 34 12 with size 2 give 0x1234.
    for (int i = size - 1; i >= 0; --i)
        value = (value << 8) | bytes[at + size_t(i)];
    return value;
}

std::filesystem::path AssetsFolder()
{
    return MIMBLET_ASSETS_DIR;
}

std::vector<uint8_t> ReadBytes(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        throw std::runtime_error("cannot open " + path.string());
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::vector<IndexEntry> ParseIndex(const std::string& text)
{
    std::vector<IndexEntry> entries;
    std::istringstream in(text);
    std::string line;
    int start = 0;
    while (std::getline(in, line)) {
        if (line.empty())
            throw std::runtime_error("empty index line");
        const auto fields = Split(line);
        if (fields.size() < 2)
            throw std::runtime_error("Index parse error.");
        // StartFrame is the sum of the earlier entries' counts; with "a:12" first, the next entry
        // starts at 12.
        IndexEntry entry{fields[0], ParseInt(fields[1]), start, fields.size(), {}};
        // Field 2 is the file and field 3 its frame. A 5- or 7-field line keeps only this pair.
        if (fields.size() >= 4)
            entry.Sounds[ParseInt(fields[3])] = fields[2];
        if (fields.size() == 6)
            entry.Sounds[ParseInt(fields[5])] = fields[4];
        start += entry.FrameCount;
        entries.push_back(entry);
    }
    return entries;
}

IvfFile ReadIvf(const std::filesystem::path& path)
{
    const auto bytes = ReadBytes(path);
    if (bytes.size() < 32 || std::string(bytes.begin(), bytes.begin() + 4) != "DKIF")
        throw std::runtime_error("not an IVF file");
    IvfFile file;
    file.FourCc = std::string(bytes.begin() + 8, bytes.begin() + 12);
    file.Width = int(LE(bytes, 12, 2));
    file.Height = int(LE(bytes, 14, 2));
    file.HeaderFrameCount = LE(bytes, 24, 4);
    // The first frame starts at the header length stored in bytes 6–7. Each frame has a 12-byte
    // header whose first 4 bytes give its size. HeaderFrameCount is not used to stop.
    for (size_t at = LE(bytes, 6, 2); at < bytes.size();) {
        const uint32_t size = LE(bytes, at, 4);
        at += 12;
        if (at + size > bytes.size())
            throw std::runtime_error("truncated frame");
        file.Frames.emplace_back(bytes.begin() + long(at), bytes.begin() + long(at + size));
        at += size;
    }
    return file;
}

struct Vp8Decoder::Impl
{
    vpx_codec_ctx_t codec{};
};

Vp8Decoder::Vp8Decoder() : impl(std::make_unique<Impl>())
{
    vpx_codec_dec_cfg_t config{};
    // Decodes on a single thread.
    config.threads = 1;
    if (vpx_codec_dec_init(&impl->codec, vpx_codec_vp8_dx(), &config, 0) != VPX_CODEC_OK)
        throw std::runtime_error("vpx_codec_dec_init failed");
}

Vp8Decoder::~Vp8Decoder()
{
    vpx_codec_destroy(&impl->codec);
}

DecodedFrame Vp8Decoder::Decode(const std::vector<uint8_t>& frame)
{
    if (vpx_codec_decode(&impl->codec, frame.data(), unsigned(frame.size()), nullptr, 0) != VPX_CODEC_OK)
        throw std::runtime_error(std::string("vpx_codec_decode: ") + vpx_codec_error(&impl->codec));
    vpx_codec_iter_t iter = nullptr;
    const vpx_image_t* image = vpx_codec_get_frame(&impl->codec, &iter);
    // Exactly one picture per input frame is required; none or a second throws.
    if (image == nullptr || vpx_codec_get_frame(&impl->codec, &iter) != nullptr)
        throw std::runtime_error("a frame did not decode to exactly one picture");
    if (image->fmt != VPX_IMG_FMT_I420)
        throw std::runtime_error("unexpected picture format");
    DecodedFrame out;
    out.Width = int(image->d_w);
    out.Height = int(image->d_h);
    CopyPlane(image->planes[VPX_PLANE_Y], image->stride[VPX_PLANE_Y], out.Width, out.Height, out.Y);
    // Chroma planes are half size, rounded up: a width of 5 gives 3.
    CopyPlane(image->planes[VPX_PLANE_U], image->stride[VPX_PLANE_U], (out.Width + 1) / 2, (out.Height + 1) / 2, out.U);
    CopyPlane(image->planes[VPX_PLANE_V], image->stride[VPX_PLANE_V], (out.Width + 1) / 2, (out.Height + 1) / 2, out.V);
    return out;
}

} // namespace AssetTests
