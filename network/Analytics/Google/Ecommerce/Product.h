#pragma once

#include <cstdint>
#include <string>

namespace Veltrix::Gleamnet::Analytics::Google::Ecommerce {

// A product of an e-commerce hit.
struct Product {
    std::string Id;
    std::string Category;
    std::string Name;
    std::int32_t Position = 0;
    double Price = 0;
    std::string CurrencyId;
    std::int32_t Quantity = 0;

    std::string ToString() const;
};

} // namespace Veltrix::Gleamnet::Analytics::Google::Ecommerce
