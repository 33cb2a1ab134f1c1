/*
 * Serves package-scheme requests. A request that is not GET is denied. Otherwise the reader's
 * reply either fails the job (Invalid as an invalid URL, any other miss as not found) or has its
 * bytes answered as a read-only buffer with the reply's MIME type.
 */
#include "runtime/webhost/PackageRequestHandler.h"

#include <QBuffer>
#include <QWebEngineUrlRequestJob>

namespace Runtime::Xaml {

void PackageRequestHandler::requestStarted(QWebEngineUrlRequestJob* job)
{
    if (job->requestMethod() != "GET") {
        job->fail(QWebEngineUrlRequestJob::RequestDenied);
        return;
    }
    auto reply = m_reader(job->requestUrl());
    using Outcome = IWebEngineHost::PackageReply::Outcome;
    if (reply.Result != Outcome::Found) {
        job->fail(reply.Result == Outcome::Invalid ? QWebEngineUrlRequestJob::UrlInvalid : QWebEngineUrlRequestJob::UrlNotFound);
        return;
    }
    auto* body = new QBuffer(job);   // the job owns the answer
    body->setData(std::move(reply.Body));
    body->open(QIODevice::ReadOnly);
    job->reply(reply.MimeType, body);
}

} // namespace Runtime::Xaml
