/*
 * Builds transaction records, formats them for logs and maps them to and from JSON. The
 * constructor stamps each record with the clock's current wall time in milliseconds and leaves Id
 * at EmptyId. to_json writes the members in a fixed order and writes a missing balance as JSON
 * null. from_json fills absent members with defaults and treats a null or absent "Balance" as
 * none.
 */
#include "economy/VirtualCurrency/VcaTransaction.h"

#include "economy/VirtualCurrency/JsonFields.h"
#include "runtime/clock/Clock.h"

namespace Veltrix::Parlora::VirtualCurrency {

VcaTransaction::VcaTransaction(std::string type, std::string vcaId, std::int32_t price, std::optional<std::int32_t> balance)
    : Type(std::move(type))
    , VcaId(std::move(vcaId))
    , Price(price)
    , Timestamp(Runtime::Clock::Current()->WallTimeMs())
    , Balance(balance)
{
}

std::string VcaTransaction::ToString() const
{
    // A missing balance prints as nothing after "balance=", not as "null".
    return "VcaTransaction [type=" + Type + ", vcaId=" + VcaId + ", price=" + std::to_string(Price)
        + ", balance=" + (Balance ? std::to_string(*Balance) : std::string()) + ", timestamp=" + std::to_string(Timestamp) + "]";
}

void to_json(nlohmann::ordered_json& json, const VcaTransaction& transaction)
{
    json = nlohmann::ordered_json::object();
    json["Type"] = transaction.Type;
    json["Id"] = transaction.Id;
    json["id"] = transaction.VcaId;
    json["Price"] = transaction.Price;
    json["ts"] = transaction.Timestamp;
    json["Balance"] = transaction.Balance ? nlohmann::ordered_json(*transaction.Balance) : nlohmann::ordered_json();
}

void from_json(const nlohmann::json& json, VcaTransaction& transaction)
{
    JsonFields::RequireObject(json, "transaction");
    VcaTransaction read;
    read.Type = JsonFields::Read(json, "Type", std::string());
    read.Id = JsonFields::Read(json, "Id", std::string(VcaTransaction::EmptyId));
    read.VcaId = JsonFields::Read(json, "id", std::string());
    read.Price = JsonFields::Read(json, "Price", std::int32_t {0});
    read.Timestamp = JsonFields::Read(json, "ts", std::int64_t {0});
    // A null balance stays none instead of being read as a number.
    if (const auto it = json.find("Balance"); it != json.end() && !it->is_null())
        read.Balance = JsonFields::As<std::int32_t>(*it, "Balance");
    // The record is filled in a fresh object and assigned only at the end, so a read that throws
    // leaves the target as it was.
    transaction = std::move(read);
}

} // namespace Veltrix::Parlora::VirtualCurrency
