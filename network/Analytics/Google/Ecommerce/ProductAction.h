#pragma once

#include <string>
#include <string_view>

namespace Veltrix::Gleamnet::Analytics::Google::Ecommerce {

// What was done with the products of an e-commerce hit.
struct ProductAction {
    static constexpr std::string_view ViewAction = "detail";
    static constexpr std::string_view CheckoutAction = "checkout";
    static constexpr std::string_view PurchaseAction = "purchase";

    std::string Action;
    std::string TransactionId;

    std::string ToString() const;
};

} // namespace Veltrix::Gleamnet::Analytics::Google::Ecommerce
