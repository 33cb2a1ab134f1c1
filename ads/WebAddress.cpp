/*
 * Accepts an address only if QUrl's strict parser finds it valid, with an http or https scheme and
 * a non-empty host.
 */
#include "ads/WebAddress.h"

#include <QString>
#include <QUrl>

namespace Veltrix::Ads {

bool IsWebAddress(const std::string& address)
{
    const QUrl url(QString::fromStdString(address), QUrl::StrictMode);
    return url.isValid() && (url.scheme() == "http" || url.scheme() == "https") && !url.host().isEmpty();
}

} // namespace Veltrix::Ads
