/*
 * Formats a product action and its transaction id as one bracketed text for logging.
 */
#include "network/Analytics/Google/Ecommerce/ProductAction.h"

#include "runtime/Format.h"

namespace Veltrix::Gleamnet::Analytics::Google::Ecommerce {

std::string ProductAction::ToString() const
{
    return Runtime::Format("[ProductAction: Action={0}, TransactionId={1}]", Action, TransactionId);
}

} // namespace Veltrix::Gleamnet::Analytics::Google::Ecommerce
