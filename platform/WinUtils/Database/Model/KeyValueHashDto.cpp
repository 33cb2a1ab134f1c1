/*
 * Formats a row for logs; an absent Value or Hash prints as empty text, the same as an empty
 * string.
 */
#include "platform/WinUtils/Database/Model/KeyValueHashDto.h"

#include "runtime/Format.h"

namespace Veltrix::WinUtils::Database::Model {

std::string KeyValueHashDto::ToString() const
{
    return Runtime::Format("[KeyValueHashDto: Key={0}, Value={1}, Hash={2}]", Key, Value.value_or(""), Hash.value_or(""));
}

} // namespace Veltrix::WinUtils::Database::Model
