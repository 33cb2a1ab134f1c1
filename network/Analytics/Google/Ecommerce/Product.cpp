/*
 * Formats an e-commerce product with all seven fields, in declaration order, as one bracketed text
 * for logging.
 */
#include "network/Analytics/Google/Ecommerce/Product.h"

#include "runtime/Format.h"

namespace Veltrix::Gleamnet::Analytics::Google::Ecommerce {

std::string Product::ToString() const
{
    return Runtime::Format("[Product: Id={0}, Category={1}, Name={2}, Position={3}, Price={4}, CurrencyId={5}, Quantity={6}]", Id,
                           Category, Name, Position, Price, CurrencyId, Quantity);
}

} // namespace Veltrix::Gleamnet::Analytics::Google::Ecommerce
