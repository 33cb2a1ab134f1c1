/*
 * Converts a receipt to and from a JSON object. Reading fills a fresh receipt and assigns it only
 * at the end, so a member that throws leaves the target unchanged; a missing Id becomes EmptyId.
 */
#include "economy/VirtualCurrency/VcaReceipt.h"

#include "economy/VirtualCurrency/JsonFields.h"

namespace Veltrix::Parlora::VirtualCurrency {

void to_json(nlohmann::ordered_json& json, const VcaReceipt& receipt)
{
    json = nlohmann::ordered_json::object();
    json["Id"] = receipt.Id;
    json["ReceiptData"] = receipt.ReceiptData;
}

void from_json(const nlohmann::json& json, VcaReceipt& receipt)
{
    JsonFields::RequireObject(json, "receipt");
    VcaReceipt read;
    read.Id = JsonFields::Read(json, "Id", std::string(VcaTransaction::EmptyId));
    read.ReceiptData = JsonFields::Read(json, "ReceiptData", std::string());
    receipt = std::move(read);
}

} // namespace Veltrix::Parlora::VirtualCurrency
