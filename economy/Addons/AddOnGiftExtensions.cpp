/*
 * Splits an archive address's path into segments, to tell gift archives apart and to get the file
 * name.
 */
#include "economy/Addons/AddOnGiftExtensions.h"

#include "economy/Addons/AddOnGift.h"

#include <QUrl>

#include <vector>

namespace Veltrix::Parlora::Addons {

namespace {

std::vector<std::string> Segments(const std::string& url)
{
    const std::string path = QUrl(QString::fromStdString(url)).path(QUrl::FullyEncoded).toStdString();
    std::vector<std::string> segments;
    std::size_t start = 0;
    // Splits on every slash and keeps empty pieces: "/x/gifts/3.zip" gives "", "x", "gifts",
    // "3.zip". A trailing slash or an empty path adds an empty segment.
    while (start <= path.size()) {
        const auto slash = path.find('/', start);
        segments.push_back(path.substr(start, slash == std::string::npos ? std::string::npos : slash - start));
        if (slash == std::string::npos)
            break;
        start = slash + 1;
    }
    return segments;
}

} // namespace

bool AddOnGiftExtensions::IsGiftUri(const std::string& url)
{
    const auto segments = Segments(url);
    // The gifts folder must be the segment directly before the last one.
    return segments.size() >= 2 && segments[segments.size() - 2] == AddOnGift::GIFT_URL_FOLDER;
}

std::string AddOnGiftExtensions::LastSegment(const std::string& url)
{
    const auto segments = Segments(url);
    return segments.empty() ? std::string() : segments.back();
}

} // namespace Veltrix::Parlora::Addons
