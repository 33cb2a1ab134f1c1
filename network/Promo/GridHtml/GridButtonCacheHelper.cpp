/*
 * Keeps a single cached promotion-button image file in the local storage folder and hands it out
 * by its app-data address. Reading the file back and checking a downloaded stream both go through
 * DecodeProblem. DecodeProblem first asks PictureEnd whether the bytes reach their format's end,
 * and only then decodes the whole image with Qt. A cached file that fails this check is removed,
 * so later calls find no image. Saving replaces the file's contents and returns the same address
 * that a read would give.
 */
#include "network/Promo/GridHtml/GridButtonCacheHelper.h"

#include "network/Promo/GridHtml/PictureEnd.h"
#include "platform/Utils/FileUtils.h"
#include "platform/WinUtils/Log/FailureLog.h"
#include "platform/WinUtils/Log/Logger.h"
#include "runtime/storage/StorageRoots.h"

#include <QBuffer>
#include <QByteArray>
#include <QFile>
#include <QImageReader>

#include <filesystem>

namespace Veltrix::Gleamnet::Promo::GridHtml {

using WinUtils::Log::Logger;

namespace {

std::filesystem::path CacheFile() { return Runtime::StorageRoots::LocalFolder() / GridButtonCacheHelper::GridButtonFileName; }

// CacheFile and CacheAddress are both built from GridButtonFileName, so the address returned after
// a save names the very file that was written.
std::string CacheAddress() { return "ms-appdata:///local/" + std::string(GridButtonCacheHelper::GridButtonFileName); }

// Decodes the whole picture, not only its header: a body cut short is no picture either,
// which its format's own structure tells before it is decoded (see PictureEnd).
std::optional<std::string> DecodeProblem(QByteArray bytes)
{
    // `bytes` is taken by value, so the buffer reads a local copy that lives until the function
    // returns, as long as the reader needs it.
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    // reader.format() is the reader's guess from the content, for example "png". PictureEnd
    // answers none for a name it does not know, which leaves the verdict to the decoder below.
    const std::string_view view(bytes.constData(), static_cast<std::size_t>(bytes.size()));
    if (auto cutShort = PictureEnd::Problem(reader.format().toStdString(), view))
        return cutShort;
    // A null image means decoding failed, and errorString then holds the decoder's reason.
    if (!reader.read().isNull())
        return std::nullopt;
    return reader.errorString().toStdString();
}

} // namespace

std::optional<std::string> GridButtonCacheHelper::GetGridButtonUri()
{
    std::error_code error;
    const auto file = CacheFile();
    // With the error_code overload, a missing folder or an unreadable status gives false instead
    // of throwing, so a missing file simply yields none.
    if (!std::filesystem::is_regular_file(file, error))
        return std::nullopt;
    QFile cached(QString::fromStdString(file.string()));
    // A file that exists but cannot be opened yields none and is kept as it is.
    if (!cached.open(QIODevice::ReadOnly))
        return std::nullopt;
    if (const auto problem = DecodeProblem(cached.readAll())) {
        Logger::InfoT(Tag, "The cached grid button image is not a picture ({0}): it is deleted", *problem);
        // Deleting here makes the next call return none at once instead of decoding the same bad
        // bytes again.
        DeleteGridButton();
        return std::nullopt;
    }
    return CacheAddress();
}

std::optional<std::string> GridButtonCacheHelper::PictureProblem(Runtime::IRandomAccessStream& stream)
{
    return DecodeProblem(QByteArray::fromStdString(Runtime::ReadToEnd(stream)));
}

std::optional<std::string> GridButtonCacheHelper::SaveGridButton(Runtime::IRandomAccessStream& stream)
{
    const auto file = CacheFile();
    try {
        // Creates the storage folder if it does not exist yet; if it already exists, nothing
        // changes.
        std::filesystem::create_directories(file.parent_path());
        Veltrix::Utils::FileUtils::ReplaceFileContents(file, stream);
        return CacheAddress();
    } catch (const std::exception& e) {
        // A disk without room is a condition of the machine (a warning); anything else a fault.
        WinUtils::Log::FailureLog::Write(Logger::LogLevel::ERROR, Tag, e, "Cannot store the grid button image: no promotion button is shown");
        // Any exception from creating the folder or from writing ends here, and the caller gets no
        // address.
        return std::nullopt;
    }
}

void GridButtonCacheHelper::DeleteGridButton()
{
    std::error_code error;
    // With the error_code overload, a file that is already gone or cannot be removed is passed
    // over silently.
    std::filesystem::remove(CacheFile(), error);
}

} // namespace Veltrix::Gleamnet::Promo::GridHtml
