#pragma once

#include "network/Mail/IEmailComposer.h"

#include <QStringList>

namespace Veltrix::Gleamnet::Mail {

// The composer of the user's desktop, through "xdg-email" run with an argument list (no
// shell reads any of the message's texts). Any thread.
class XdgEmailComposer final : public IEmailComposer {
public:
    bool Compose(const EmailMessage& message) override;

    // The program's arguments for `message`.
    static QStringList Arguments(const EmailMessage& message);
};

} // namespace Veltrix::Gleamnet::Mail
