#include "runtime/xaml/web/PackageSchemeHandler.h"

#include "runtime/storage/StorageAddress.h"

#include <QBuffer>
#include <QFile>
#include <QMimeDatabase>
#include <QWebEngineUrlRequestJob>
#include <QWebEngineUrlScheme>
#include <QtWebEngineQuick/QQuickWebEngineProfile>

#include <exception>

namespace Runtime::Xaml {

void PackageSchemeHandler::RegisterScheme()
{
    QWebEngineUrlScheme scheme(Scheme);
    scheme.setSyntax(QWebEngineUrlScheme::Syntax::Path);
    // Secure like https; no local access: the pages reach no file outside this scheme.
    scheme.setFlags(QWebEngineUrlScheme::SecureScheme);
    QWebEngineUrlScheme::registerScheme(scheme);
}

void PackageSchemeHandler::InstallOnce()
{
    auto* profile = QQuickWebEngineProfile::defaultProfile();
    if (profile->urlSchemeHandler(Scheme))
        return;
    profile->installUrlSchemeHandler(Scheme, new PackageSchemeHandler(profile));   // the profile owns it
}

void PackageSchemeHandler::requestStarted(QWebEngineUrlRequestJob* job)
{
    if (job->requestMethod() != "GET") {
        job->fail(QWebEngineUrlRequestJob::RequestDenied);
        return;
    }
    const QUrl url = job->requestUrl();
    std::filesystem::path path;
    try {
        path = StorageAddress::ToPath("ms-appx:///" + url.path(QUrl::FullyEncoded).mid(1).toStdString());
    } catch (const std::exception&) {
        job->fail(QWebEngineUrlRequestJob::UrlInvalid);
        return;
    }
    QFile file(QString::fromStdString(path.string()));
    if (!file.open(QIODevice::ReadOnly)) {
        job->fail(QWebEngineUrlRequestJob::UrlNotFound);
        return;
    }
    auto* body = new QBuffer(job);   // the job owns the answer
    body->setData(file.readAll());
    body->open(QIODevice::ReadOnly);
    const QByteArray type = QMimeDatabase().mimeTypeForFile(file.fileName(), QMimeDatabase::MatchExtension).name().toUtf8();
    job->reply(type, body);
}

} // namespace Runtime::Xaml
