#include "runtime/xaml/web/PackageSchemeHandler.h"

#include "runtime/storage/StorageAddress.h"

#include <QFile>
#include <QMimeDatabase>

#include <exception>

namespace Runtime::Xaml {

IWebEngineHost::PackageReply PackageSchemeHandler::Answer(const QUrl& url)
{
    using Outcome = IWebEngineHost::PackageReply::Outcome;
    std::filesystem::path path;
    try {
        path = StorageAddress::ToPath("ms-appx:///" + url.path(QUrl::FullyEncoded).mid(1).toStdString());
    } catch (const std::exception&) {
        return {Outcome::Invalid, {}, {}};
    }
    QFile file(QString::fromStdString(path.string()));
    if (!file.open(QIODevice::ReadOnly))
        return {Outcome::NotFound, {}, {}};
    // The MIME type comes from the file's extension only.
    const QByteArray type = QMimeDatabase().mimeTypeForFile(file.fileName(), QMimeDatabase::MatchExtension).name().toUtf8();
    return {Outcome::Found, type, file.readAll()};
}

} // namespace Runtime::Xaml
